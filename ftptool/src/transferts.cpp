// A data command's life, whatever it moves: the passive data connection it asks for, the
// watches on its silence and its speed, the wait for its end reply, its failure told once,
// and its abort.
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <string>

#include "client_ftp.hpp"
#include "suite/guard.hpp"
#include "suite/host.hpp"

namespace ruvo {

void Ruvo::demander_passif() {
    // Its answer may come while the command goes.
    pasv_attendu_ = true;
    SEND_FTP("PASV");
}

void Ruvo::passif(const std::string& ligne) {
    int port = port_passif(ligne);
    // Being aborted: the answer to a PASV sent before ABOR opens nothing.
    if (abandon_) return;
    if (port < 0 || !Winsock1 || !transfert_actif_ || CMD_DATA.empty()) return;
    // The data connection goes to the control connection's peer, never to the address
    // the reply names.
    const QHostAddress pair = Winsock1->peerAddress();
    const bool envoi = commence_par(CMD_DATA, "STOR");
    QTcpSocket* s = nouveau_data(envoi);
    s->connectToHost(pair, quint16(port));
}

QTcpSocket* Ruvo::nouveau_data(bool envoi) {
    QTcpSocket*& slot = envoi ? Winsock3 : Winsock2;
    retirer(slot);
    slot = new QTcpSocket();
    QTcpSocket* s = slot;
    // Bounded, so that a disk slower than the network holds the server back rather than
    // filling the memory.
    s->setReadBufferSize(kEnAttenteMax);
    // A data connection that fails before it opens (a firewall before the server's passive
    // port) is told at once, as that: nothing would ever come on it.
    auto ouverte = std::make_shared<bool>(false);
    QObject::connect(s, &QTcpSocket::connected, s, [ouverte] { *ouverte = true; });
    QObject::connect(s, &QTcpSocket::errorOccurred, s,
                     gere([this, s, ouverte](QAbstractSocket::SocketError e) {
                         if (!*ouverte && (s == Winsock2 || s == Winsock3))
                             data_impossible(e, s->errorString().toStdString());
                     }));
    if (envoi) {
        envoi_termine_ = false;
        QObject::connect(s, &QTcpSocket::connected, s, gere([this] { envoi_connecte(); }));
        QObject::connect(s, &QTcpSocket::bytesWritten, s,
                         gere([this](qint64) { envoi_progres(); }));
    } else {
        QObject::connect(s, &QTcpSocket::connected, s, gere([this] { data_connecte(); }));
        QObject::connect(s, &QTcpSocket::readyRead, s, gere([this] { data_arrivee(); }));
        QObject::connect(s, &QTcpSocket::disconnected, s, gere([this, s] {
                             if (s == Winsock2) data_fermee();
                         }));
    }
    return s;
}

void Ruvo::data_impossible(QAbstractSocket::SocketError erreur, const std::string& texte) {
    if (!transfert_actif_ || abandon_) return;
    echec_transfert(erreur == QAbstractSocket::ConnectionRefusedError
                        ? std::string("le serveur refuse la connexion de données")
                        : "connexion de données impossible, " + raison_reseau(erreur, texte));
}

void Ruvo::debut_transfert(const std::string& nom, bool envoi) {
    ++transfert_no_;
    RECU = 0;  // the count shown is this transfer's, not the last listing's
    transfert_actif_ = true;
    commande_data_ = false;
    fin_data_ = 0;
    fin_texte_.clear();
    transfert_nom_ = nom;
    transfert_envoi_ = envoi;
    compte_ = false;
    taille_recue_ = false;
    taille_attendue_ = -1;
    envoi_termine_ = false;
    recu_dw_ = 0;
    envoye_ = 0;
    nom_temporaire_.clear();
    cible_dw_.reset();
    dernier_affichage_ms_ = -1000;
    // Also a server that never opens the data connection, or never answers PASV.
    veille();
    // A transfer that moves, but slower than a floor over a whole window, is stopped as
    // download tools do: a server that drips bytes would otherwise hold it for ever.
    debits_.clear();
    debits_.emplace_back(horloge_ms(), 0);
    if (lenteur_) lenteur_->start(std::max(20, delai_lenteur_ms / 20));
}

void Ruvo::veille() {
    if (veille_) veille_->start(std::max(1, delai_inactivite_ms));
}

void Ruvo::arreter_veilles() {
    if (veille_) veille_->stop();
    if (lenteur_) lenteur_->stop();
}

void Ruvo::inactivite() {
    if (!transfert_actif_) return;
    const std::string raison =
        "aucune donnée depuis " + std::to_string(std::max(1, delai_inactivite_ms / 1000)) + " s";
    couper_transfert(raison);
}

int64_t Ruvo::octets_transferes() const {
    if (transfert_envoi_) return envoye_ - (Winsock3 ? Winsock3->bytesToWrite() : 0);
    return cible_dw_ ? recu_dw_ : int64_t(BUF_DW.size());
}

void Ruvo::controle_debit() {
    if (!transfert_actif_) return lenteur_->stop();
    const int64_t t = horloge_ms(), n = octets_transferes();
    const int64_t fenetre = std::max(1, delai_lenteur_ms);
    debits_.emplace_back(t, n);
    // The newest count at least a window old is the one compared with.
    while (debits_.size() > 1 && debits_[1].first <= t - fenetre) debits_.pop_front();
    const auto [t0, n0] = debits_.front();
    if (t0 > t - fenetre) return;
    if ((n - n0) * 1000 >= int64_t(plancher_octets_s) * (t - t0)) return;
    const std::string plancher = plancher_octets_s % 1000 == 0
                                     ? std::to_string(plancher_octets_s / 1000) + " Ko/s"
                                     : std::to_string(plancher_octets_s) + " octets/s";
    couper_transfert("débit sous " + plancher + " depuis " + std::to_string(fenetre / 1000) + " s");
}

void Ruvo::fin_compte() {
    if (compte_) return;
    compte_ = true;
    ++transferts_finis;
}

bool Ruvo::attendre_fin_data(int numero) {
    // The server closes the data connection before it replies: the end reply may still be
    // on its way. Bounded like the other waits.
    const int64_t lignes = lignes_recues_;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < delai_reponse_ms) {
        if (numero != transfert_no_) return false;  // ended meanwhile
        if (fin_data_ != 0) return fin_data_ >= 200 && fin_data_ < 300;
        if (!connexion_ouverte()) return false;
        if (Winsock1->bytesAvailable() > 0) lire_controle();
        pomper();
        // Looks at the socket itself: inside another socket's handler its events may be
        // held back, and a server gone must be seen all the same.
        if (numero == transfert_no_ && fin_data_ == 0 && connexion_ouverte())
            Winsock1->waitForReadyRead(1);
    }
    // Not a word since the data came: the server is gone, as after any unanswered command.
    if (numero == transfert_no_ && connexion_ouverte() && lignes_recues_ == lignes) serveur_muet();
    return false;
}

void Ruvo::remettre_au_repos(bool relie) {
    arreter_veilles();
    CMD_DATA.clear();
    TRANSFERT_EN_COURS = false;
    transfert_actif_ = false;
    commande_data_ = false;
    BUF_DW.clear();
    RECU = 0;
    envoi_termine_ = false;
    RAFRAICHIR_APRES_ENVOI = false;
    INSTALLER_APRES_LISTE = DEPLIER_DIAG_APRES_LISTE = false;
    installer_ = supprimer_journal_ = false;
    if (!ZIP_BANQUE.empty()) {
        // Back from the bank to the customer's folder, where the next commands work.
        ZIP_BANQUE.clear();
        if (relie) CWD(form_->label("NOM_USER").caption());
        MODE_LISTE = ModeListe::Utilisateur;
    }
    SABLIER_OFF();
    suite::step([&] { form_->progress("BAR_UP_DOWN").set_value(0); });
    ENAB(relie && connexion_ouverte());
}

bool Ruvo::echec_transfert(const std::string& raison, bool dire) {
    ++transfert_no_;
    fin_compte();
    arreter_veilles();
    // A connection already lost is closed here, so that its error is not told again.
    if (Winsock1 && !connexion_ouverte()) RUVO_OFF();
    retirer(Winsock2);
    retirer(Winsock3);
    // Nothing of the transfer is kept: the partial download goes, and so does the
    // upload's temporary file on the server when the server still listens.
    cible_dw_.reset();
    source_up_.reset();
    taille_up_ = 0;
    const std::string temporaire = nom_temporaire_;
    nom_temporaire_.clear();
    // Over, for what the server's silence to the DELE below may set off.
    transfert_actif_ = false;
    if (!temporaire.empty() && connexion_ouverte()) {
        SEND_FTP("DELE " + temporaire);
        WAIT_REPLY();
        if (succes(code_reponse_)) oublier_envoi(envoi_note_);
    }
    // What the server refused ends here, told with this end or moot: a later close of the
    // connection has a reason of its own.
    refus_serveur_.clear();
    const std::string nom = transfert_nom_;
    const bool envoi = transfert_envoi_;
    const bool installation = MESSAGE_INSTALLATION;
    MESSAGE_INSTALLATION = false;
    remettre_au_repos(connexion_ouverte());
    if (nom.empty()) {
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
    if (envoi)
        suite::host().message_box("Envoi de " + nom + " interrompu (" + raison +
                                      ") : le fichier reste sur ce PC, à envoyer de nouveau.",
                                  suite::MsgButtons::Ok, kTitreMessages,
                                  suite::MsgIcon::Exclamation);
    else
        suite::host().message_box("Téléchargement de " + nom + " interrompu (" + raison +
                                      ") : rien n'a été remplacé sur ce PC.",
                                  suite::MsgButtons::Ok, kTitreMessages,
                                  suite::MsgIcon::Exclamation);
    // The install itself was done before its journal went up: its result still stands.
    if (installation) resultat_installation();
    return true;
}

bool Ruvo::abor() {
    arreter_veilles();
    retirer(Winsock2);
    retirer(Winsock3);
    if (!connexion_ouverte()) return true;
    abandon_ = true;
    abandon_fini_ = abandon_repondu_ = false;
    SEND_FTP("ABOR");
    // The server answers 426 for the cut transfer, then 226 (or 225 when none ran):
    // those replies are read here, so that the next command gets its own.
    QElapsedTimer t;
    t.start();
    while (!abandon_fini_ && connexion_ouverte() &&
           t.elapsed() < std::min(5000, delai_reponse_ms)) {
        if (Winsock1->bytesAvailable() > 0) lire_controle();
        if (abandon_fini_) break;
        pomper();
        QThread::msleep(1);
    }
    abandon_ = false;
    return abandon_repondu_ || !connexion_ouverte();
}

void Ruvo::abandon() {
    // What was on its way is dropped: nothing saved, nothing installed, an upload's
    // temporary file deleted.
    abor();
    if (transfert_actif_)
        echec_transfert("", false);
    else
        remettre_au_repos(connexion_ouverte());
}

void Ruvo::couper_transfert(const std::string& raison) {
    // The server is told to drop the transfer, so that its late answers are not taken for
    // the next command's; then the failure is told as the other interruptions are. A
    // server that does not even answer that is frozen: the connection ends too.
    const bool repond = abor();
    if (!repond && connexion_ouverte()) {
        if (Winsock1) Winsock1->disconnect();
        RUVO_OFF();
        SABLIER_OFF();
    }
    // With no reason of its own, the caller tells the stop itself.
    if (transfert_actif_)
        echec_transfert(repond || raison.empty()
                            ? raison
                            : raison + " ; le serveur ne répond plus, connexion fermée");
}

}  // namespace ruvo
