// Downloads, and what comes on the data connection of downloads and listings: the room on
// the disk checked before, the file written beside its target as it comes, and put in place
// only once the server's end reply and its size say it is whole.
#include <QTcpSocket>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "client_ftp.hpp"
#include "controle.hpp"
#include "listage.hpp"
#include "suite/host.hpp"
#include "suite/numbers.hpp"
#include "transferts.hpp"

namespace ruvo {

namespace {
// A size as the window shows sizes: megabytes, one decimal, the user's decimal sign.
std::string texte_mo(int64_t octets) {
    return suite::format_mask(double(octets) / 1024.0 / 1024.0, "0.0") + " Mo";
}

// What the download's disk can take, a reserve left to the others.
int64_t place_utilisable(const fs::path& dossier) {
    // The folder may not be made yet: its disk is the nearest folder above it that is.
    fs::path d = dossier;
    std::error_code ec;
    while (!fs::is_directory(d, ec) && d.has_relative_path() && d != d.parent_path())
        d = d.parent_path();
    const int64_t libre = place_libre(d);
    // A tenth of the free space, 64 Mio at most, is left to the other programs.
    return libre < 0 ? INT64_MAX : libre - std::min<int64_t>(libre / 10, 64 * 1024 * 1024);
}
}  // namespace

void Transferts::recevoir(const Entree& fichier, const std::string& nom_local,
                          const fs::path& dossier, const Listage& listage, bool ticket,
                          int numero) {
    nom_dw_ = nom_local;
    dossier_dw_ = dossier;
    // The server's own count of the file's bytes is what the download must match; the
    // listing's size only where the server gives none.
    controle_.SEND_FTP("SIZE", fichier);
    controle_.WAIT_REPLY();
    if (numero != transfert_no_) return;
    const bool taille = controle_.code() == 213 && controle_.taille_213() >= 0;
    const int64_t taille_listee = listage.taille(fichier.brut);
    if (ticket) {
        // No size (no such archive in the bank, no answer): nothing will follow.
        if (controle_.code() != 213) {
            compte_ = true;
            suites_.echec_transfert(
                controle_.ligne().empty() ? "pas de réponse du serveur" : controle_.ligne(), true);
            return;
        }
        // A size that cannot be read is unknown: the listing's serves, where there is one.
        taille_attendue_ = taille ? controle_.taille_213() : taille_listee;
        TAILLE = int32_t(std::clamp<int64_t>(taille_attendue_, 0, 2147483647));
    } else {
        if (!controle_.ouverte()) {
            compte_ = true;
            if (transfert_actif_) suites_.echec_transfert("pas de réponse du serveur", true);
            return;
        }
        taille_attendue_ = taille ? controle_.taille_213() : taille_listee;
    }
    if (!place_suffisante()) return;
    CMD_DATA = "RETR " + fichier.nom;
    octets_data_ = controle_.vers_serveur("RETR ") + fichier.brut;
    demander_passif();
}

bool Transferts::place_suffisante() {
    // A download announced larger than the disk can take is not begun: it would fill the
    // disk for every program before failing.
    if (taille_attendue_ < 0) return true;
    const int64_t place = place_utilisable(dossier_dw_);
    if (taille_attendue_ <= place) return true;
    const std::string nom = transfert_nom_;
    compte_ = true;  // no data connection was asked for
    suites_.echec_transfert("", false);
    suite::host().message_box("Téléchargement de " + nom +
                                  " refusé : pas assez de place sur le disque de " +
                                  dossier_dw_.string() + " (" + texte_mo(taille_attendue_) +
                                  " annoncés, " + texte_mo(std::max<int64_t>(place, 0)) +
                                  " utilisables) : rien n'a été remplacé sur ce PC.",
                              suite::MsgButtons::Ok, kTitreMessages, suite::MsgIcon::Exclamation);
    return false;
}

void Transferts::data_connecte() {
    RECU = 0;
    recu_dw_ = 0;
    if (CMD_DATA.empty() || abandon_) return;
    if (commence_par(CMD_DATA, "RETR")) {
        // The download goes to a temporary file beside its target as it comes, and takes
        // the target's name only once it is whole.
        std::error_code ec;
        fs::create_directories(dossier_dw_, ec);
        cible_dw_ = std::make_unique<FichierRecu>();
        if (!nom_sur(nom_dw_) || !cible_dw_->ouvrir(dossier_dw_ / nom_dw_)) {
            suites_.echec_transfert(
                "écriture impossible dans " + dossier_dw_.string() +
                    (cible_dw_->erreur().empty() ? "" : " : " + cible_dw_->erreur()),
                true);
            return;
        }
        // A server that sends more than it announced is stopped there, and any download
        // before it fills the disk: a reserve of the free space is left to the other programs.
        const int64_t place = place_utilisable(dossier_dw_);
        limite_dw_ = taille_attendue_ >= 0 ? std::min(taille_attendue_, place) : place;
    }
    lignes_liste_ = 0;
    commande_data_ = true;
    fin_data_ = 0;
    controle_.envoyer(CMD_DATA, octets_data_);
    veille_.activite();
}

void Transferts::data_arrivee() {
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
            if (!garder(d)) return;
            if (avant + d.size() <= 9999)
                suites_.ADD_DBG(true, controle_.depuis_serveur(d.toStdString()));
            if (numero != transfert_no_) return;
        }
        if (!arrive) {
            pomper();
            return;
        }
        veille_.activite();
        const int64_t total_recu = cible_dw_ ? recu_dw_ : int64_t(BUF_DW.size());
        RECU = int32_t(std::min<int64_t>(total_recu, 2147483647));
        const int64_t maintenant_ms = horloge_ms();
        encore = false;
        if (TRANSFERT_EN_COURS && maintenant_ms - dernier_affichage_ms_ >= kAffichageMs &&
            suites_.SIZE_SEL() > 0) {
            dernier_affichage_ms_ = maintenant_ms;
            suites_.montrer_reception();
            encore = numero == transfert_no_ && Winsock2 && Winsock2->bytesAvailable() > 0;
        }
    }
}

bool Transferts::garder(const QByteArray& d) {
    if (cible_dw_) {
        // Stopped before the bytes past the limit are written: the reserve stays whole.
        if (recu_dw_ + d.size() > limite_dw_) {
            suites_.couper_transfert(taille_attendue_ >= 0 && limite_dw_ == taille_attendue_
                                         ? "le serveur envoie plus que les " +
                                               std::to_string(taille_attendue_) + " octets annoncés"
                                         : "plus assez de place sur le disque");
            return false;
        }
        if (!cible_dw_->ecrire(d.constData(), std::size_t(d.size()))) {
            suites_.couper_transfert("écriture impossible : " + cible_dw_->erreur());
            return false;
        }
        recu_dw_ += d.size();
        return true;
    }
    BUF_DW.append(d.constData(), std::size_t(d.size()));
    lignes_liste_ += std::count(d.begin(), d.end(), '\n');
    if (BUF_DW.size() > kListeMaxOctets || lignes_liste_ > kListeMaxLignes) {
        suites_.liste_trop_longue();
        return false;
    }
    return true;
}

void Transferts::data_fermee() {
    // Bytes that came with the close are part of the transfer.
    if (Winsock2 && Winsock2->bytesAvailable() > 0) data_arrivee();
    garde_.retirer(Winsock2);
    fin_compte();
    veille_.arreter();  // the end reply's wait has its own bound
    // A closed data connection is no proof: only the server's end reply is, and for a
    // download the size it announced.
    if (!attendre_fin_data(transfert_no_)) {
        if (!transfert_actif_) return;  // already ended and told
        std::string raison = fin_texte_;
        if (raison.empty() && controle_.existe() && !controle_.ouverte())
            raison = controle_.raison_socket();
        suites_.echec_transfert(raison.empty() ? std::string("pas de réponse du serveur") : raison,
                                true);
        return;
    }
    suites_.donnees_finies();
    TRANSFERT_EN_COURS = false;
    if (commence_par(CMD_DATA, "RETR")) return fin_reception();
    transfert_actif_ = false;
    if (commence_par(CMD_DATA, "LIST")) suites_.liste_recue();
}

void Transferts::fin_reception() {
    const int64_t recu = recu_dw_;
    if (!cible_dw_) {
        suites_.echec_transfert("écriture impossible", true);
        return;
    }
    if (taille_attendue_ >= 0 && recu != taille_attendue_) {
        suites_.echec_transfert(
            std::to_string(recu) + " octets reçus sur " + std::to_string(taille_attendue_), true);
        return;
    }
    if (recu == 0) {
        // Nothing came: nothing is saved or installed, but the tool must not stay busy in
        // the bank folder with every later listing held back; the user is told.
        cible_dw_.reset();
        suites_.fichier_vide();
        return;
    }
    // Flushed to the disk and renamed over the target in one move.
    if (!cible_dw_->valider()) {
        const std::string e = cible_dw_->erreur();
        cible_dw_.reset();
        suites_.echec_transfert("écriture impossible : " + e, true);
        return;
    }
    cible_dw_.reset();
    transfert_actif_ = false;
    BUF_DW.clear();
    suites_.fichier_recu();
}

}  // namespace ruvo
