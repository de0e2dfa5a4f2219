// Downloads, and what comes on the data connection of downloads and listings: the room on
// the disk checked before, the file written beside its target as it comes, and put in place
// only once the server's end reply and its size say it is whole.
#include <QTcpSocket>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "client_ftp.hpp"
#include "suite/guard.hpp"
#include "suite/host.hpp"
#include "suite/numbers.hpp"
#include "suite/paths.hpp"

namespace ruvo {

namespace {
// A size as the window shows sizes: megabytes, one decimal, the user's decimal sign.
std::string texte_mo(int64_t octets) {
    return suite::format_mask(double(octets) / 1024.0 / 1024.0, "0.0") + " Mo";
}
}  // namespace

void Ruvo::ASK_RETR(const Entree& fichier) {
    const std::string& nom = fichier.nom;
    if (!connexion_ouverte()) return remettre_au_repos(false);  // nothing would ever answer
    T_OFF();
    TRANSFERT_EN_COURS = true;
    ZIP_BANQUE.clear();
    if (finit_par(nom, ".txt") && nom != "JOURNAL.TXT") {
        // An update ticket: the archive of the same name comes from the bank (the ticket's
        // bytes end as its shown name does, in ".txt").
        Entree zip;
        zip.nom = nom.substr(0, nom.size() - 4) + ".zip";
        zip.brut = fichier.brut.substr(0, fichier.brut.size() - 4) + ".zip";
        ZIP_BANQUE = zip.nom;
        FICHIER_DW = ZIP_BANQUE;
        debut_transfert(ZIP_BANQUE, false);
        const int numero = transfert_no_;
        if (!CWD("_UPDATE_BANK")) {
            compte_ = true;  // no data connection was asked for
            if (numero == transfert_no_) echec_transfert("", false);
            return;
        }
        MODE_LISTE = ModeListe::Banque;
        SEND_FTP("SIZE", zip);
        WAIT_REPLY();
        if (numero != transfert_no_) return;
        // No size (no such archive in the bank, no answer): nothing will follow.
        if (code_reponse_ != 213) {
            compte_ = true;
            echec_transfert(ligne_reponse_.empty() ? "pas de réponse du serveur" : ligne_reponse_);
            return;
        }
        // A size that cannot be read is unknown: the listing's serves, where there is one.
        if (taille_213_ >= 0) {
            taille_attendue_ = taille_213_;
        } else {
            auto t = tailles_.find(zip.brut);
            taille_attendue_ = t == tailles_.end() ? -1 : t->second;
        }
        TAILLE = int32_t(std::clamp<int64_t>(taille_attendue_, 0, 2147483647));
        if (!place_suffisante()) return;
        CMD_DATA = "RETR " + ZIP_BANQUE;
        cmd_data_octets_ = vers_serveur("RETR ") + zip.brut;
        demander_passif();
        return;
    }
    if (!dossier_sur()) return remettre_au_repos(true);
    debut_transfert(nom, false);
    const int numero = transfert_no_;
    // The server's own count of the file's bytes is what the download must match; the
    // listing's size only where the server gives none.
    SEND_FTP("SIZE", fichier);
    WAIT_REPLY();
    if (numero != transfert_no_) return;
    if (!connexion_ouverte()) {
        compte_ = true;
        if (transfert_actif_) echec_transfert("pas de réponse du serveur");
        return;
    }
    if (code_reponse_ == 213 && taille_213_ >= 0) {
        taille_attendue_ = taille_213_;
    } else {
        auto t = tailles_.find(fichier.brut);
        taille_attendue_ = t == tailles_.end() ? -1 : t->second;
    }
    if (!place_suffisante()) return;
    CMD_DATA = "RETR " + nom;
    cmd_data_octets_ = vers_serveur("RETR ") + fichier.brut;
    demander_passif();
}

fs::path Ruvo::dossier_telechargement() const {
    return !dossier_dw_.empty() ? dossier_dw_ : ONGLET == 2 ? suite::data_dir() : BUREAU();
}

int64_t Ruvo::place_utilisable(const fs::path& dossier) const {
    // The folder may not be made yet: its disk is the nearest folder above it that is.
    fs::path d = dossier;
    std::error_code ec;
    while (!fs::is_directory(d, ec) && d.has_relative_path() && d != d.parent_path())
        d = d.parent_path();
    const int64_t libre = place_libre(d);
    // A tenth of the free space, 64 Mio at most, is left to the other programs.
    return libre < 0 ? INT64_MAX : libre - std::min<int64_t>(libre / 10, 64 * 1024 * 1024);
}

bool Ruvo::place_suffisante() {
    // A download announced larger than the disk can take is not begun: it would fill the
    // disk for every program before failing.
    if (taille_attendue_ < 0) return true;
    const fs::path dossier = dossier_telechargement();
    const int64_t place = place_utilisable(dossier);
    if (taille_attendue_ <= place) return true;
    const std::string nom = transfert_nom_;
    compte_ = true;  // no data connection was asked for
    echec_transfert("", false);
    suite::host().message_box("Téléchargement de " + nom +
                                  " refusé : pas assez de place sur le disque de " +
                                  dossier.string() + " (" + texte_mo(taille_attendue_) +
                                  " annoncés, " + texte_mo(std::max<int64_t>(place, 0)) +
                                  " utilisables) : rien n'a été remplacé sur ce PC.",
                              suite::MsgButtons::Ok, kTitreMessages, suite::MsgIcon::Exclamation);
    return false;
}

void Ruvo::data_connecte() {
    RECU = 0;
    recu_dw_ = 0;
    if (CMD_DATA.empty() || abandon_) return;
    if (commence_par(CMD_DATA, "RETR")) {
        // The download goes to a temporary file beside its target as it comes, and takes
        // the target's name only once it is whole.
        const fs::path dossier = dossier_telechargement();
        std::error_code ec;
        fs::create_directories(dossier, ec);
        cible_dw_ = std::make_unique<FichierRecu>();
        if (!nom_sur(FICHIER_DW) || !cible_dw_->ouvrir(dossier / FICHIER_DW)) {
            echec_transfert("écriture impossible dans " + dossier.string() +
                            (cible_dw_->erreur().empty() ? "" : " : " + cible_dw_->erreur()));
            return;
        }
        // A server that sends more than it announced is stopped there, and any download
        // before it fills the disk: a reserve of the free space is left to the other programs.
        const int64_t place = place_utilisable(dossier);
        limite_dw_ = taille_attendue_ >= 0 ? std::min(taille_attendue_, place) : place;
    }
    lignes_liste_ = 0;
    commande_data_ = true;
    fin_data_ = 0;
    envoyer(CMD_DATA, cmd_data_octets_);
    veille();
}

void Ruvo::data_arrivee() {
    if (!Winsock2) return;
    const int numero = transfert_no_;
    // Read to the end, also what came while the progress was shown: the socket raises no
    // new signal for bytes it took in meanwhile, and a full buffer takes in no more.
    for (bool encore = true; encore;) {
        bool arrive = false;
        while (Winsock2 && Winsock2->bytesAvailable() > 0) {
            const QByteArray d = Winsock2->read(kMorceau);
            if (d.isEmpty()) break;
            arrive = true;
            const int64_t avant = cible_dw_ ? recu_dw_ : int64_t(BUF_DW.size());
            if (cible_dw_) {
                // Stopped before the bytes past the limit are written: the reserve stays whole.
                if (recu_dw_ + d.size() > limite_dw_) {
                    couper_transfert(taille_attendue_ >= 0 && limite_dw_ == taille_attendue_
                                         ? "le serveur envoie plus que les " +
                                               std::to_string(taille_attendue_) + " octets annoncés"
                                         : "plus assez de place sur le disque");
                    return;
                }
                if (!cible_dw_->ecrire(d.constData(), std::size_t(d.size()))) {
                    couper_transfert("écriture impossible : " + cible_dw_->erreur());
                    return;
                }
                recu_dw_ += d.size();
            } else {
                BUF_DW.append(d.constData(), std::size_t(d.size()));
                lignes_liste_ += std::count(d.begin(), d.end(), '\n');
                if (BUF_DW.size() > kListeMaxOctets || lignes_liste_ > kListeMaxLignes) {
                    liste_trop_longue();
                    return;
                }
            }
            if (avant + d.size() <= 9999) ADD_DBG(true, depuis_serveur(d.toStdString()));
            if (numero != transfert_no_) return;
        }
        if (!arrive) {
            pomper();
            return;
        }
        veille();
        const int64_t total_recu = cible_dw_ ? recu_dw_ : int64_t(BUF_DW.size());
        RECU = int32_t(std::min<int64_t>(total_recu, 2147483647));
        const int64_t maintenant_ms = horloge_ms();
        encore = false;
        if (TRANSFERT_EN_COURS && maintenant_ms - dernier_affichage_ms_ >= kAffichageMs &&
            SIZE_SEL() > 0) {
            dernier_affichage_ms_ = maintenant_ms;
            double total = ZIP_BANQUE.empty() ? double(SIZE_SEL()) + 1000 : double(TAILLE) + 1000;
            suite::step([&] {
                form_->progress("BAR_UP_DOWN").set_value(float(std::clamp(RECU / total, 0.0, 1.0)));
            });
            pomper();
            SET_LBL("Charger", form_->label("Lbl_DW"), RECU, true);
            encore = numero == transfert_no_ && Winsock2 && Winsock2->bytesAvailable() > 0;
        }
    }
}

void Ruvo::data_fermee() {
    // Bytes that came with the close are part of the transfer.
    if (Winsock2 && Winsock2->bytesAvailable() > 0) data_arrivee();
    retirer(Winsock2);
    fin_compte();
    arreter_veilles();  // the end reply's wait has its own bound
    // A closed data connection is no proof: only the server's end reply is, and for a
    // download the size it announced.
    if (!attendre_fin_data(transfert_no_)) {
        if (!transfert_actif_) return;  // already ended and told
        std::string raison = fin_texte_;
        if (raison.empty() && Winsock1 && !connexion_ouverte())
            raison = raison_reseau(Winsock1->error(), Winsock1->errorString().toStdString());
        echec_transfert(raison.empty() ? std::string("pas de réponse du serveur") : raison);
        return;
    }
    SABLIER_OFF();
    suite::step([&] { form_->progress("BAR_UP_DOWN").set_value(0); });
    TRANSFERT_EN_COURS = false;
    if (commence_par(CMD_DATA, "RETR")) {
        const int64_t recu = recu_dw_;
        if (!cible_dw_) {
            echec_transfert("écriture impossible");
            return;
        }
        if (taille_attendue_ >= 0 && recu != taille_attendue_) {
            echec_transfert(std::to_string(recu) + " octets reçus sur " +
                            std::to_string(taille_attendue_));
            return;
        }
        if (recu == 0) {
            // Nothing came: nothing is saved or installed, but the tool must not stay
            // busy in the bank folder with every later listing held back; the user is told.
            cible_dw_.reset();
            const std::string nom = FICHIER_DW;
            const bool mise_a_jour = supprimer_journal_;
            remettre_au_repos(connexion_ouverte());
            suite::host().message_box(
                mise_a_jour
                    ? "La mise à jour " + nom + " est vide sur le serveur : rien n'a été installé."
                    : "Le fichier " + nom + " est vide sur le serveur : rien n'a été enregistré.",
                suite::MsgButtons::Ok, kTitreMessages, suite::MsgIcon::Exclamation);
            return;
        }
        // Flushed to the disk and renamed over the target in one move.
        if (!cible_dw_->valider()) {
            const std::string e = cible_dw_->erreur();
            cible_dw_.reset();
            echec_transfert("écriture impossible : " + e);
            return;
        }
        cible_dw_.reset();
        transfert_actif_ = false;
        BUF_DW.clear();
        ENAB(true);
        SABLIER_OFF();
        rafraichir_fichiers();
        RECU = 0;
        if (!ZIP_BANQUE.empty()) {
            ZIP_BANQUE.clear();
            const bool retour = CWD(form_->label("NOM_USER").caption());
            MODE_LISTE = ModeListe::Utilisateur;
            if (!retour) {
                // Saved, but not installed: the step ends where the server refused.
                installer_ = false;
                remettre_au_repos(connexion_ouverte());
                return;
            }
        }
        // The update is here whole: only now is the server's old journal deleted.
        if (supprimer_journal_) {
            supprimer_journal_ = false;
            SEND_FTP("DELE JOURNAL.TXT");
            WAIT_REPLY();
        }
        // Only the customer's own update installs; the staff's page only downloads.
        INSTALLER_APRES_LISTE = installer_;
        installer_ = false;
        ASK_LIST();
        return;
    }
    transfert_actif_ = false;
    if (commence_par(CMD_DATA, "LIST")) fin_de_liste();
}

}  // namespace ruvo
