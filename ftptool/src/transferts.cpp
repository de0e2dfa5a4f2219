// A data command's life, whatever it moves: the passive data connection it asks for, the
// watches on its silence and its speed, the server's replies about it, the wait for its
// end reply, and its abort.
#include "transferts.hpp"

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
#include "controle.hpp"

namespace ruvo {

Transferts::Transferts(Controle& controle, GardeSockets& garde, Suites& suites)
    : controle_(controle),
      garde_(garde),
      suites_(suites),
      veille_(
          [this]() -> int64_t {
              if (transfert_envoi_) return envoye_ - (Winsock3 ? Winsock3->bytesToWrite() : 0);
              return cible_dw_ ? recu_dw_ : int64_t(BUF_DW.size());
          },
          [this] { return transfert_actif_; },
          [this](const std::string& raison) { suites_.couper_transfert(raison); }) {}

Transferts::~Transferts() {
    for (QTcpSocket* s : {Winsock2, Winsock3}) {
        if (!s) continue;
        s->disconnect();
        s->abort();
        delete s;
    }
}

void Transferts::debut_transfert(const std::string& nom, bool envoi) {
    ++transfert_no_;
    RECU = 0;  // the count shown is this transfer's, not the last listing's
    transfert_actif_ = true;
    commande_data_ = false;
    fin_data_ = 0;
    fin_texte_.clear();
    transfert_nom_ = nom;
    transfert_envoi_ = envoi;
    compte_ = false;
    taille_attendue_ = -1;
    envoi_termine_ = false;
    recu_dw_ = 0;
    envoye_ = 0;
    nom_temporaire_.clear();
    cible_dw_.reset();
    dernier_affichage_ms_ = -1000;
    veille_.demarrer();
}

void Transferts::lister() {
    BUF_DW.clear();
    debut_transfert("", false);
    CMD_DATA = "LIST -a";
    octets_data_ = CMD_DATA;
    demander_passif();
}

void Transferts::demander_passif() {
    // Its answer may come while the command goes.
    pasv_attendu_ = true;
    controle_.SEND_FTP("PASV");
}

void Transferts::passif(const std::string& ligne) {
    int port = port_passif(ligne);
    // Being aborted: the answer to a PASV sent before ABOR opens nothing.
    if (abandon_) return;
    if (port < 0 || !controle_.existe() || !transfert_actif_ || CMD_DATA.empty()) return;
    // The data connection goes to the control connection's peer, never to the address
    // the reply names.
    const QHostAddress pair = controle_.pair();
    const bool envoi = commence_par(CMD_DATA, "STOR");
    QTcpSocket* s = nouveau_data(envoi);
    s->connectToHost(pair, quint16(port));
}

QTcpSocket* Transferts::nouveau_data(bool envoi) {
    QTcpSocket*& slot = envoi ? Winsock3 : Winsock2;
    garde_.retirer(slot);
    slot = new QTcpSocket();
    QTcpSocket* s = slot;
    // Bounded, so that a disk slower than the network holds the server back rather than
    // filling the memory.
    s->setReadBufferSize(kEnAttenteMax);
    // A data connection that fails before it opens (a firewall before the server's passive
    // port) is told at once, as that: nothing would ever come on it.
    auto ouverte = std::make_shared<bool>(false);
    QObject::connect(s, &QTcpSocket::connected, s, [ouverte] { *ouverte = true; });
    QObject::connect(
        s, &QTcpSocket::errorOccurred, s,
        garde_.gere([this, s, ouverte](QAbstractSocket::SocketError e) {
            if (*ouverte || (s != Winsock2 && s != Winsock3) || !transfert_actif_ || abandon_)
                return;
            suites_.echec_transfert(e == QAbstractSocket::ConnectionRefusedError
                                        ? std::string("le serveur refuse la connexion de données")
                                        : "connexion de données impossible, " +
                                              raison_reseau(e, s->errorString().toStdString()),
                                    true);
        }));
    if (envoi) {
        envoi_termine_ = false;
        QObject::connect(s, &QTcpSocket::connected, s, garde_.gere([this] { envoi_connecte(); }));
        QObject::connect(s, &QTcpSocket::bytesWritten, s,
                         garde_.gere([this](qint64) { envoi_progres(); }));
    } else {
        QObject::connect(s, &QTcpSocket::connected, s, garde_.gere([this] { data_connecte(); }));
        QObject::connect(s, &QTcpSocket::readyRead, s, garde_.gere([this] { data_arrivee(); }));
        QObject::connect(s, &QTcpSocket::disconnected, s, garde_.gere([this, s] {
            if (s == Winsock2) data_fermee();
        }));
    }
    return s;
}

bool Transferts::reponse(int code, const std::string& ligne) {
    if (pasv_attendu_ && code >= 200) {
        // A data connection refused is told in the server's words as soon as it says them.
        pasv_attendu_ = false;
        if (code >= 400 && transfert_actif_ && !abandon_) {
            suites_.echec_transfert(trim(ligne), true);
            if (code > 452) return true;
        }
    }
    if (abandon_ && (code == 426 || code == 225 || code == 226)) {
        // The server's answers to ABOR: the transfer is over, the connection stays.
        abandon_repondu_ = true;
        if (code != 426) abandon_fini_ = true;
        return true;
    }
    if (commande_data_ && fin_data_ == 0 && code >= 200) {
        // The end reply of the data command: only a 2xx makes the transfer count.
        commande_data_ = false;
        fin_data_ = code;
        fin_texte_ = trim(ligne);
        if (code >= 300) {
            suites_.echec_transfert(fin_texte_, true);
            if (code < 400 || code > 452 || code == 426) return true;
        } else if (transfert_envoi_ && envoi_termine_) {
            fin_envoi();
        }
    }
    return false;
}

void Transferts::fin_compte() {
    if (compte_) return;
    compte_ = true;
    ++transferts_finis;
}

bool Transferts::attendre_fin_data(int numero) {
    // The server closes the data connection before it replies: the end reply may still be
    // on its way. Bounded like the other waits.
    const int64_t lignes = controle_.lignes_recues();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < controle_.delai_reponse_ms) {
        if (numero != transfert_no_) return false;  // ended meanwhile
        if (fin_data_ != 0) return fin_data_ >= 200 && fin_data_ < 300;
        if (!controle_.ouverte()) return false;
        controle_.lire_si_arrive();
        pomper();
        // Looks at the socket itself: inside another socket's handler its events may be
        // held back, and a server gone must be seen all the same.
        if (numero == transfert_no_ && fin_data_ == 0 && controle_.ouverte())
            controle_.attendre_octets(1);
    }
    // Not a word since the data came: the server is gone, as after any unanswered command.
    if (numero == transfert_no_ && controle_.ouverte() && controle_.lignes_recues() == lignes)
        controle_.serveur_muet();
    return false;
}

void Transferts::arreter() {
    ++transfert_no_;
    fin_compte();
    veille_.arreter();
}

Transferts::Bilan Transferts::nettoyer() {
    garde_.retirer(Winsock2);
    garde_.retirer(Winsock3);
    // Nothing of the transfer is kept: the partial download goes, and so does the
    // upload's temporary file on the server when the server still listens.
    cible_dw_.reset();
    source_up_.reset();
    taille_up_ = 0;
    supprimer_temporaire();
    return {transfert_nom_, transfert_envoi_};
}

void Transferts::repos() {
    veille_.arreter();
    CMD_DATA.clear();
    TRANSFERT_EN_COURS = false;
    transfert_actif_ = false;
    commande_data_ = false;
    BUF_DW.clear();
    RECU = 0;
    envoi_termine_ = false;
}

bool Transferts::abor() {
    veille_.arreter();
    garde_.retirer(Winsock2);
    garde_.retirer(Winsock3);
    if (!controle_.ouverte()) return true;
    abandon_ = true;
    abandon_fini_ = abandon_repondu_ = false;
    controle_.SEND_FTP("ABOR");
    // The server answers 426 for the cut transfer, then 226 (or 225 when none ran):
    // those replies are read here, so that the next command gets its own.
    QElapsedTimer t;
    t.start();
    while (!abandon_fini_ && controle_.ouverte() &&
           t.elapsed() < std::min(5000, controle_.delai_reponse_ms)) {
        controle_.lire_si_arrive();
        if (abandon_fini_) break;
        pomper();
        QThread::msleep(1);
    }
    abandon_ = false;
    return abandon_repondu_ || !controle_.ouverte();
}

}  // namespace ruvo
