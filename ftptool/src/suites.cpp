// What the window asks of the data transfers, and what their ends set off: a listing shown
// and the chain of follow-ups after it (the staff's start-up listings, an install, an
// unpacking), a download put in place, an upload renamed, and a failure told once.
#include <algorithm>
#include <string>

#include "ruvo.hpp"
#include "suite/guard.hpp"
#include "suite/host.hpp"
#include "suite/paths.hpp"

using namespace suite::forms;

namespace ruvo {

void Ruvo::ASK_LIST() {
    if (!ZIP_BANQUE.empty()) return;
    if (!controle_.ouverte()) return remettre_au_repos(false);  // nothing would ever answer
    if (!dossier_sur()) return remettre_au_repos(true);
    T_OFF();
    SABLIER_ON();
    transferts_.lister();
}

void Ruvo::ASK_STOR(const std::string& nom) {
    // Nothing to send: no command, and the tool back to idle rather than busy for ever.
    if (!transferts_.a_envoyer()) return remettre_au_repos(controle_.ouverte());
    if (!controle_.ouverte()) return remettre_au_repos(false);  // nothing would ever answer
    if (!dossier_sur()) return remettre_au_repos(true);
    T_OFF();
    RAFRAICHIR_APRES_ENVOI = true;
    transferts_.envoyer(nom);
}

void Ruvo::ASK_RETR(const Entree& fichier) {
    const std::string& nom = fichier.nom;
    if (!controle_.ouverte()) return remettre_au_repos(false);  // nothing would ever answer
    T_OFF();
    transferts_.TRANSFERT_EN_COURS = true;
    ZIP_BANQUE.clear();
    const fs::path dossier = dossier_telechargement();
    if (finit_par(nom, ".txt") && nom != "JOURNAL.TXT") {
        // An update ticket: the archive of the same name comes from the bank (the ticket's
        // bytes end as its shown name does, in ".txt").
        Entree zip;
        zip.nom = nom.substr(0, nom.size() - 4) + ".zip";
        zip.brut = fichier.brut.substr(0, fichier.brut.size() - 4) + ".zip";
        ZIP_BANQUE = zip.nom;
        FICHIER_DW = ZIP_BANQUE;
        transferts_.debut_transfert(ZIP_BANQUE, false);
        const int numero = transferts_.numero();
        if (!CWD("_UPDATE_BANK")) {
            transferts_.sans_donnees();
            if (numero == transferts_.numero()) echec_transfert("", false);
            return;
        }
        listage_.MODE_LISTE = ModeListe::Banque;
        transferts_.recevoir(zip, FICHIER_DW, dossier, listage_, true, numero);
        return;
    }
    if (!dossier_sur()) return remettre_au_repos(true);
    transferts_.debut_transfert(nom, false);
    transferts_.recevoir(fichier, FICHIER_DW, dossier, listage_, false, transferts_.numero());
}

fs::path Ruvo::dossier_telechargement() const {
    return !dossier_dw_.empty() ? dossier_dw_ : ONGLET == 2 ? suite::data_dir() : BUREAU();
}

void Ruvo::montrer_reception() {
    const double total =
        ZIP_BANQUE.empty() ? double(SIZE_SEL()) + 1000 : double(transferts_.TAILLE) + 1000;
    suite::step([&] {
        form_->progress("BAR_UP_DOWN")
            .set_value(float(std::clamp(transferts_.RECU / total, 0.0, 1.0)));
    });
    pomper();
    SET_LBL("Charger", form_->label("Lbl_DW"), transferts_.RECU, true);
}

void Ruvo::montrer_envoi(double parti, double total) {
    suite::step([&] {
        form_->progress("BAR_UP_DOWN").set_value(float(std::clamp(parti / (total + 1), 0.0, 1.0)));
    });
    pomper();
    SET_LBL("Envoyer", form_->label("Lbl_DW"), int32_t(std::min<double>(parti, 2147483647.0)),
            true);
}

void Ruvo::donnees_finies() {
    SABLIER_OFF();
    suite::step([&] { form_->progress("BAR_UP_DOWN").set_value(0); });
}

void Ruvo::liste_recue() {
    Form& f = *form_;
    std::string& octets = transferts_.BUF_DW;
    listage_.montrer(f, octets, transferts_.RECU > 0 || !octets.empty(), EXPERT);
    octets.clear();
    if (listage_.MODE_LISTE == ModeListe::Banque) {
        suite::step([&] {
            ListBox& b = f.list("LST_BANK_FTP");
            if (b.list_count() > 0) b.set_list_index(b.list_count() - 1);
        });
        Init_REP_UpDate_FTP();
        const bool ok = CWD(f.label("NOM_USER").caption());
        listage_.MODE_LISTE = ModeListe::Utilisateur;
        if (ok) {
            // The customer's folder is being listed already: selecting the customer must
            // not start a second change of folder and listing in the middle of this one.
            CHOIX_CLIENT = true;
            ASK_LIST();
        }
        MAJ_USER();
        LISTES_DEMARRAGE = false;
    }
    if (listage_.MODE_LISTE == ModeListe::Clients) {
        // A bank the server refuses is not listed: its tickets would come from elsewhere.
        if (CWD("_UPDATE_BANK")) {
            listage_.MODE_LISTE = ModeListe::Banque;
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

void Ruvo::liste_trop_longue() {
    couper_transfert("");
    suite::host().message_box(
        "Liste du dossier trop longue (plus de " + std::to_string(kListeMaxOctets / 1024 / 1024) +
            " Mo ou de " + std::to_string(kListeMaxLignes) +
            " lignes) : elle n'est pas lue, les listes gardent ce qu'elles montraient.",
        suite::MsgButtons::Ok, kTitreMessages, suite::MsgIcon::Exclamation);
}

void Ruvo::fichier_recu() {
    ENAB(true);
    SABLIER_OFF();
    rafraichir_fichiers();
    transferts_.RECU = 0;
    if (!ZIP_BANQUE.empty()) {
        ZIP_BANQUE.clear();
        const bool retour = CWD(form_->label("NOM_USER").caption());
        listage_.MODE_LISTE = ModeListe::Utilisateur;
        if (!retour) {
            // Saved, but not installed: the step ends where the server refused.
            installer_ = false;
            remettre_au_repos(controle_.ouverte());
            return;
        }
    }
    // The update is here whole: only now is the server's old journal deleted.
    if (supprimer_journal_) {
        supprimer_journal_ = false;
        controle_.SEND_FTP("DELE JOURNAL.TXT");
        controle_.WAIT_REPLY();
    }
    // Only the customer's own update installs; the staff's page only downloads.
    INSTALLER_APRES_LISTE = installer_;
    installer_ = false;
    ASK_LIST();
}

void Ruvo::fichier_vide() {
    // Nothing is saved or installed, but the tool must not stay busy in the bank folder with
    // every later listing held back; the user is told.
    const std::string nom = FICHIER_DW;
    const bool mise_a_jour = supprimer_journal_;
    remettre_au_repos(controle_.ouverte());
    suite::host().message_box(
        mise_a_jour ? "La mise à jour " + nom + " est vide sur le serveur : rien n'a été installé."
                    : "Le fichier " + nom + " est vide sur le serveur : rien n'a été enregistré.",
        suite::MsgButtons::Ok, kTitreMessages, suite::MsgIcon::Exclamation);
}

void Ruvo::envoi_fini() {
    ENAB(true);
    SABLIER_OFF();
    suite::step([&] { form_->progress("BAR_UP_DOWN").set_value(0); });
}

bool Ruvo::echec_transfert(const std::string& raison, bool dire) {
    transferts_.arreter();
    // A connection already lost is closed here, so that its error is not told again.
    if (controle_.existe() && !controle_.ouverte()) RUVO_OFF();
    const Transferts::Bilan bilan = transferts_.nettoyer();
    // What the server refused ends here, told with this end or moot: a later close of the
    // connection has a reason of its own.
    controle_.oublier_refus();
    const bool installation = MESSAGE_INSTALLATION;
    MESSAGE_INSTALLATION = false;
    remettre_au_repos(controle_.ouverte());
    if (bilan.nom.empty()) {
        // A listing: the start-up listings end with it, and the lists keep what they showed.
        // Stopped by the tool's own rules (too slow, no data) or by the server's words, the
        // user is told, as for a file.
        LISTES_DEMARRAGE = false;
        if (!dire || raison.empty()) return false;
        suite::host().message_box("Liste du dossier interrompue (" + raison +
                                      ") : les listes gardent ce qu'elles montraient.",
                                  suite::MsgButtons::Ok, kTitreMessages,
                                  suite::MsgIcon::Exclamation);
        return true;
    }
    if (!dire) return false;
    if (bilan.envoi)
        suite::host().message_box("Envoi de " + bilan.nom + " interrompu (" + raison +
                                      ") : le fichier reste sur ce PC, à envoyer de nouveau.",
                                  suite::MsgButtons::Ok, kTitreMessages,
                                  suite::MsgIcon::Exclamation);
    else
        suite::host().message_box("Téléchargement de " + bilan.nom + " interrompu (" + raison +
                                      ") : rien n'a été remplacé sur ce PC.",
                                  suite::MsgButtons::Ok, kTitreMessages,
                                  suite::MsgIcon::Exclamation);
    // The install itself was done before its journal went up: its result still stands.
    if (installation) resultat_installation();
    return true;
}

void Ruvo::couper_transfert(const std::string& raison) {
    // The server is told to drop the transfer, so that its late answers are not taken for
    // the next command's; then the failure is told as the other interruptions are. A
    // server that does not even answer that is frozen: the connection ends too.
    const bool repond = transferts_.abor();
    if (!repond && controle_.ouverte()) {
        controle_.couper_signaux();
        RUVO_OFF();
        SABLIER_OFF();
    }
    // With no reason of its own, the caller tells the stop itself.
    if (transferts_.actif())
        echec_transfert(repond || raison.empty()
                            ? raison
                            : raison + " ; le serveur ne répond plus, connexion fermée",
                        true);
}

void Ruvo::abandon() {
    // What was on its way is dropped: nothing saved, nothing installed, an upload's
    // temporary file deleted.
    transferts_.abor();
    if (transferts_.actif())
        echec_transfert("", false);
    else
        remettre_au_repos(controle_.ouverte());
}

void Ruvo::remettre_au_repos(bool relie) {
    transferts_.repos();
    RAFRAICHIR_APRES_ENVOI = false;
    INSTALLER_APRES_LISTE = DEPLIER_DIAG_APRES_LISTE = false;
    installer_ = supprimer_journal_ = false;
    if (!ZIP_BANQUE.empty()) {
        // Back from the bank to the customer's folder, where the next commands work.
        ZIP_BANQUE.clear();
        if (relie) CWD(form_->label("NOM_USER").caption());
        listage_.MODE_LISTE = ModeListe::Utilisateur;
    }
    SABLIER_OFF();
    suite::step([&] { form_->progress("BAR_UP_DOWN").set_value(0); });
    ENAB(relie && controle_.ouverte());
}

}  // namespace ruvo
