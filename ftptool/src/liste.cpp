// The listing of the server's folder: asked for, shown in the lists, and the chain of
// follow-ups that its end sets off (the staff's start-up chain, an install, an unpacking).
#include <algorithm>
#include <string>

#include "client_ftp.hpp"
#include "suite/guard.hpp"
#include "suite/host.hpp"

using namespace suite::forms;

namespace ruvo {

void Ruvo::ASK_LIST() {
    if (!ZIP_BANQUE.empty()) return;
    if (!connexion_ouverte()) return remettre_au_repos(false);  // nothing would ever answer
    if (!dossier_sur()) return remettre_au_repos(true);
    T_OFF();
    SABLIER_ON();
    BUF_DW.clear();
    debut_transfert("", false);
    CMD_DATA = "LIST -a";
    cmd_data_octets_ = CMD_DATA;
    demander_passif();
}

void Ruvo::fin_de_liste() {
    Form& f = *form_;
    suite::step([&] { f.list("LST_DW").clear(); });
    suite::step([&] { f.list("LST_DW2").clear(); });
    fichiers_listes_.clear();
    if (MODE_LISTE == ModeListe::Banque) {
        suite::step([&] { f.list("LST_BANK_FTP").clear(); });
        banque_listee_.clear();
    }
    if (RECU > 0 || !BUF_DW.empty()) {
        Listing l = analyser_liste(BUF_DW, MODE_LISTE, EXPERT);
        // The exact sizes of the shown folder's files, which their downloads must match
        // (an archive of the bank is measured by SIZE).
        if (MODE_LISTE == ModeListe::Utilisateur) tailles_.clear();
        for (const Entree& e : l.fichiers) tailles_[e.brut] = e.octets;
        // Listed UTF-8 names mean the server takes UTF-8 for the names it has not listed too.
        for (const auto* liste : {&l.fichiers, &l.banque})
            for (const Entree& e : *liste)
                if (std::any_of(e.brut.begin(), e.brut.end(),
                                [](char c) { return (unsigned char)c >= 0x80; }) &&
                    est_utf8(e.brut))
                    utf8_vu_ = true;
        suite::step([&] {
            for (const std::string& c : l.clients) f.list("LST_USERS").add_item(c);
        });
        suite::step([&] {
            ListBox& b = f.list("LST_BANK_FTP");
            for (const Entree& e : l.banque) {
                b.add_item(e.nom);
                b.set_item_data(b.list_count() - 1, e.code);
            }
        });
        banque_listee_.insert(banque_listee_.end(), l.banque.begin(), l.banque.end());
        suite::step([&] {
            for (const char* n : {"LST_DW", "LST_DW2"}) {
                ListBox& d = f.list(n);
                for (const Entree& e : l.fichiers) {
                    d.add_item(e.nom);
                    d.set_item_data(d.list_count() - 1, e.code);
                }
            }
        });
        fichiers_listes_ = std::move(l.fichiers);
    }
    BUF_DW.clear();
    ++listings_finis;
    if (MODE_LISTE == ModeListe::Banque) {
        suite::step([&] {
            ListBox& b = f.list("LST_BANK_FTP");
            if (b.list_count() > 0) b.set_list_index(b.list_count() - 1);
        });
        Init_REP_UpDate_FTP();
        const bool ok = CWD(f.label("NOM_USER").caption());
        MODE_LISTE = ModeListe::Utilisateur;
        if (ok) {
            // The customer's folder is being listed already: selecting the customer must
            // not start a second change of folder and listing in the middle of this one.
            CHOIX_CLIENT = true;
            ASK_LIST();
        }
        MAJ_USER();
        LISTES_DEMARRAGE = false;
    }
    if (MODE_LISTE == ModeListe::Clients) {
        // A bank the server refuses is not listed: its tickets would come from elsewhere.
        if (CWD("_UPDATE_BANK")) {
            MODE_LISTE = ModeListe::Banque;
            ASK_LIST();
        }
        LISTES_DEMARRAGE = false;
    }
    if (MESSAGE_INSTALLATION) {
        MESSAGE_INSTALLATION = false;
        resultat_installation();
    }
    if (INSTALLER_APRES_LISTE) {
        INSTALLER_APRES_LISTE = false;
        MESSAGE_INSTALLATION = true;
        UN_ZIP_UpDate();
    }
    if (DEPLIER_DIAG_APRES_LISTE) {
        DEPLIER_DIAG_APRES_LISTE = false;
        UN_ZIP_DIAG();
    }
    suite::step([&] { BRILLE(INDEX_DW, f.list("LST_DW")); });
    suite::step([&] { BRILLE(INDEX_DW2, f.list("LST_DW2")); });
    suite::step([&] { BRILLE(INDEX_BANQUE, f.list("LST_BANK_FTP")); });
    if (CHOIX_CLIENT) {
        MAJ_USER();
        CHOIX_CLIENT = false;
    }
    T_ON();
}

Entree Ruvo::fichier_liste(const std::string& liste, int index) const {
    const std::vector<Entree>& listes = liste == "LST_BANK_FTP" ? banque_listee_ : fichiers_listes_;
    const ListBox& l = form_->list(liste);
    if (index >= 0 && std::size_t(index) < listes.size() && index < l.list_count() &&
        listes[std::size_t(index)].nom == l.list(index))
        return listes[std::size_t(index)];
    Entree e;
    e.nom = index >= 0 && index < l.list_count() ? l.list(index) : std::string();
    e.brut = vers_serveur(e.nom);
    e.octets = -1;
    return e;
}

void Ruvo::retirer_de_la_banque(const Entree& fichier) {
    suite::step([&] {
        ListBox& b = form_->list("LST_BANK_FTP");
        for (int k = 0; k < b.list_count(); ++k) {
            if (fichier_liste("LST_BANK_FTP", k).brut != fichier.brut) continue;
            if (std::size_t(k) < banque_listee_.size() &&
                banque_listee_[std::size_t(k)].nom == b.list(k))
                banque_listee_.erase(banque_listee_.begin() + k);
            b.remove_item(k);
            break;
        }
    });
}

void Ruvo::liste_trop_longue() {
    couper_transfert("");
    suite::host().message_box(
        "Liste du dossier trop longue (plus de " + std::to_string(kListeMaxOctets / 1024 / 1024) +
            " Mo ou de " + std::to_string(kListeMaxLignes) +
            " lignes) : elle n'est pas lue, les listes gardent ce qu'elles montraient.",
        suite::MsgButtons::Ok, kTitreMessages, suite::MsgIcon::Exclamation);
}

}  // namespace ruvo
