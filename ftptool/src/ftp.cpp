// The FTP client: one control connection, passive data connections for listings,
// downloads and uploads, and the chain of follow-ups that the end of a transfer sets off.
#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>

#include "ruvo.hpp"
#include "suite/guard.hpp"
#include "suite/host.hpp"
#include "suite/textfile.hpp"

using namespace suite::forms;

namespace ruvo {

namespace {
// What the server receives: commands are plain bytes of the suite's code page.
QByteArray octets(const std::string& utf8) { return QByteArray::fromStdString(suite::utf8_to_cp1252(utf8)); }
}  // namespace

// --- commands ----------------------------------------------------------------------------------------

void Ruvo::SEND_FTP(const std::string& commande) {
    REPONSE.clear();
    reponse_complete_ = false;
    const bool mot_de_passe = commence_par(commande, "Pass ");
    const std::string visible = mot_de_passe ? "Pass ********" : commande;
    commandes.push_back(visible);
    if (Winsock1 && Winsock1->state() == QAbstractSocket::ConnectedState) {
        Winsock1->write(octets(commande + "\r\n"));
        Winsock1->flush();
    }
    pomper();
    ADD_DBG(false, visible);
}

void Ruvo::WAIT_REPLY() {
    // Waits for the reply to the last command: one already here counts, and a reply cut
    // in pieces counts once its last line has come.
    for (int tour = 0; tour < 5001 && !reponse_complete_; ++tour) {
        if (Winsock1 && Winsock1->bytesAvailable() > 0) lire_controle();
        if (reponse_complete_) break;
        pomper();
        if (reponse_complete_) break;
        QThread::msleep(1);
    }
}

void Ruvo::CWD(const std::string& dossier) {
    for (const std::string& c : {std::string("CDUP"), std::string("CDUP"), std::string("CWD CLIENTS"), "CWD " + dossier}) {
        SEND_FTP(c);
        WAIT_REPLY();
    }
    MODE_LISTE = ModeListe::Utilisateur;
}

void Ruvo::ASK_LIST() {
    if (!ZIP_BANQUE.empty()) return;
    T_OFF();
    SABLIER_ON();
    BUF_DW.clear();
    CMD_DATA = "LIST -a";
    SEND_FTP("PASV");
}

void Ruvo::ASK_STOR(const std::string& nom) {
    if (BUF_UP.empty()) return;
    T_OFF();
    CMD_DATA = "STOR " + nom;
    RAFRAICHIR_APRES_ENVOI = true;
    SEND_FTP("PASV");
}

void Ruvo::ASK_RETR(const std::string& nom) {
    T_OFF();
    TRANSFERT_EN_COURS = true;
    ZIP_BANQUE.clear();
    if (finit_par(nom, ".txt") && nom != "JOURNAL.TXT") {
        // An update ticket: the archive of the same name comes from the bank.
        ZIP_BANQUE = nom.substr(0, nom.size() - 4) + ".zip";
        FICHIER_DW = ZIP_BANQUE;
        CWD("_UPDATE_BANK");
        MODE_LISTE = ModeListe::Banque;
        SEND_FTP("SIZE " + ZIP_BANQUE);
        WAIT_REPLY();
        return;
    }
    CMD_DATA = "RETR " + nom;
    SEND_FTP("PASV");
}

void Ruvo::LOAD_DATA(const fs::path& chemin) {
    auto o = suite::read_file(chemin);
    BUF_UP = o ? *o : std::string();
}

void Ruvo::SAVE_DATA(const fs::path& chemin) {
    // The new bytes replace the file in one move: a failed write keeps the old file.
    suite::write_file_atomic(chemin, BUF_DW);
}

void Ruvo::RUVO_OFF() {
    suite::step([&] { form_->button("BT_CONNECT").set_caption("Connection"); });
    if (Winsock1) {
        if (Winsock1->state() == QAbstractSocket::ConnectedState) {
            SEND_FTP("quit");
        }
        if (Winsock1) {
            Winsock1->disconnect();
            Winsock1->abort();
            Winsock1->deleteLater();
            Winsock1 = nullptr;
        }
    }
    reste_.clear();
    ENAB(false);
}

void Ruvo::T_OFF() {
    suite::step([&] { form_->timer("Timer1").set_enabled(true); });
}

void Ruvo::T_ON() {
    suite::step([&] {
        form_->timer("Timer1").set_enabled(false);
        form_->timer("Timer1").set_enabled(true);
    });
}

void Ruvo::keep_alive() {
    if (CONNECTE) SEND_FTP("NOOP");
}

void Ruvo::ADD_DBG(bool recu, const std::string& texte) {
    suite::step([&] {
        TextBox& dbg = form_->text("DBG");
        if (!dbg.visible()) return;
        std::string t = texte_trace(texte, recu, serveur.id_proprietaire);
        if (t.empty() || t.back() != '\n') t += "\r\n";
        dbg.set_text(dbg.text() + t);
        dbg.set_sel_start(dbg.length());
    });
}

// --- the control connection ----------------------------------------------------------------------------

void Ruvo::clic_connect() {
    ZIP_BANQUE.clear();
    INSTALLER_APRES_LISTE = false;
    HOTE_FTP = serveur.hote;
    if (form_->button("BT_CONNECT").caption() != "Connection") {
        RUVO_OFF();
        return;
    }
    REPONSE.clear();
    reste_.clear();
    suite::step([&] { form_->text("DBG").set_text(""); });
    suite::step([&] { form_->button("BT_CONNECT").set_caption("Déconnection"); });
    if (Winsock1) {
        Winsock1->disconnect();
        Winsock1->abort();
        Winsock1->deleteLater();
    }
    Winsock1 = new QTcpSocket();
    QObject::connect(Winsock1, &QTcpSocket::connected, Winsock1, [this] { connecte(); });
    QObject::connect(Winsock1, &QTcpSocket::readyRead, Winsock1, [this] { lire_controle(); });
    QObject::connect(Winsock1, &QTcpSocket::errorOccurred, Winsock1, [this](QAbstractSocket::SocketError e) {
        if (e != QAbstractSocket::SocketTimeoutError) erreur_controle();
    });
    Winsock1->connectToHost(QString::fromStdString(HOTE_FTP), serveur.port);
    pomper();
    ADD_DBG(false, "connect : " + HOTE_FTP);
}

void Ruvo::erreur_controle() {
    QString texte = Winsock1 ? Winsock1->errorString() : QString();
    RUVO_OFF();
    suite::host().message_box(texte.toStdString(), suite::MsgButtons::Ok, kTitreMessages, suite::MsgIcon::Exclamation);
}

void Ruvo::connecte() {
    SABLIER_ON();
    for (const std::string& c : {"User " + serveur.utilisateur, "Pass " + serveur.mot_de_passe, std::string("Type L 8"),
                                 std::string("PWD")}) {
        SEND_FTP(c);
        WAIT_REPLY();
    }
    if (EXPERT) {
        suite::step([&] { form_->list("LST_USERS").clear(); });
        MODE_LISTE = ModeListe::Clients;
        SEND_FTP("CWD CLIENTS");
        WAIT_REPLY();
    } else {
        SEND_FTP("CWD CLIENTS");
        WAIT_REPLY();
        SEND_FTP("CWD " + form_->label("NOM_USER").caption());
        WAIT_REPLY();
        MODE_LISTE = ModeListe::Utilisateur;
    }
    ASK_LIST();
    ENAB(true);
}

void Ruvo::lire_controle() {
    if (!Winsock1) return;
    QTcpSocket* s = Winsock1;
    // Replies that come while a handler below lets events run raise no new signal: they
    // are read here before returning.
    while (Winsock1 == s && s->bytesAvailable() > 0) {
        QByteArray d = s->readAll();
        std::string texte = suite::cp1252_to_utf8(d.toStdString());
        REPONSE += texte;
        // A line cut between two arrivals waits for its end; each line is taken off
        // before it is handled, so a handler that lets events run never sees it twice.
        reste_ += texte;
        std::size_t lf;
        while ((lf = reste_.find('\n')) != std::string::npos) {
            std::string ligne = reste_.substr(0, lf);
            reste_.erase(0, lf + 1);
            if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
            traiter_ligne(ligne);
            if (Winsock1 != s) return;  // disconnected meanwhile
        }
    }
}

void Ruvo::traiter_ligne(const std::string& ligne) {
    ADD_DBG(true, ligne);
    if (minuscules(ligne).find("passive mode") != std::string::npos) passif(ligne);
    if (ligne.size() >= 4 && ligne[3] == '-') return;
    int code = int(nombre_tolerant(ligne.substr(0, std::min<std::size_t>(3, ligne.size()))));
    if (code >= 100) reponse_complete_ = true;
    if (code == 226) {
        if (RAFRAICHIR_APRES_ENVOI) ASK_LIST();
        RAFRAICHIR_APRES_ENVOI = false;
    } else if (code >= 400 && code <= 452) {
        suite::step([&] { form_->button("BT_CONNECT").user_click(); });
    } else if (code == 213) {
        std::string t = trim(ligne);
        TAILLE = int32_t(std::clamp(nombre_tolerant(t.size() > 4 ? t.substr(4) : ""), 0.0, 2147483647.0));
        CMD_DATA = "RETR " + ZIP_BANQUE;
        SEND_FTP("PASV");
    }
}

void Ruvo::passif(const std::string& ligne) {
    int port = port_passif(ligne);
    if (port < 0 || !Winsock1) return;
    // The data connection goes to the control connection's peer, never to the address
    // the reply names.
    const QHostAddress pair = Winsock1->peerAddress();
    const bool envoi = commence_par(CMD_DATA, "STOR");
    QTcpSocket* s = nouveau_data(envoi);
    s->connectToHost(pair, quint16(port));
}

QTcpSocket* Ruvo::nouveau_data(bool envoi) {
    QTcpSocket*& slot = envoi ? Winsock3 : Winsock2;
    if (slot) {
        slot->disconnect();
        slot->abort();
        slot->deleteLater();
    }
    slot = new QTcpSocket();
    QTcpSocket* s = slot;
    if (envoi) {
        envoi_termine_ = false;
        QObject::connect(s, &QTcpSocket::connected, s, [this] { envoi_connecte(); });
        QObject::connect(s, &QTcpSocket::bytesWritten, s, [this](qint64) { envoi_progres(); });
    } else {
        QObject::connect(s, &QTcpSocket::connected, s, [this] { data_connecte(); });
        QObject::connect(s, &QTcpSocket::readyRead, s, [this] { data_arrivee(); });
        QObject::connect(s, &QTcpSocket::disconnected, s, [this, s] {
            if (s == Winsock2) data_fermee();
        });
    }
    return s;
}

// --- downloads and listings ---------------------------------------------------------------------------

void Ruvo::data_connecte() {
    RECU = 0;
    if (!CMD_DATA.empty()) SEND_FTP(CMD_DATA);
}

void Ruvo::data_arrivee() {
    if (!Winsock2) return;
    QByteArray d = Winsock2->readAll();
    const qint64 n = d.size();
    if (n <= 0) {
        pomper();
        return;
    }
    BUF_DW.append(d.constData(), std::size_t(n));
    RECU = int32_t(std::min<std::size_t>(BUF_DW.size(), 2147483647u));
    if (TRANSFERT_EN_COURS && SIZE_SEL() > 0) {
        double total = ZIP_BANQUE.empty() ? double(SIZE_SEL()) + 1000 : double(TAILLE) + 1000;
        suite::step([&] { form_->progress("BAR_UP_DOWN").set_value(float(std::clamp(RECU / total, 0.0, 1.0))); });
        pomper();
        SET_LBL("Charger", form_->label("Lbl_DW"), RECU, true);
    }
    if (RECU <= 9999) ADD_DBG(true, suite::cp1252_to_utf8(std::string(d.constData(), std::size_t(n))));
}

void Ruvo::data_fermee() {
    // Bytes that came with the close are part of the transfer.
    if (Winsock2 && Winsock2->bytesAvailable() > 0) data_arrivee();
    SABLIER_OFF();
    suite::step([&] { form_->progress("BAR_UP_DOWN").set_value(0); });
    TRANSFERT_EN_COURS = false;
    if (Winsock2) {
        Winsock2->disconnect();
        Winsock2->abort();
        Winsock2->deleteLater();
        Winsock2 = nullptr;
    }
    ++transferts_finis;
    if (commence_par(CMD_DATA, "RETR")) {
        if (RECU == 0 && BUF_DW.empty()) {
            // Nothing came: nothing is saved or installed, but the tool must not stay
            // busy in the bank folder with every later listing held back.
            if (!ZIP_BANQUE.empty()) {
                ZIP_BANQUE.clear();
                CWD(form_->label("NOM_USER").caption());
            }
            INSTALLER_APRES_LISTE = DEPLIER_DIAG_APRES_LISTE = false;
            ENAB(true);
            return;
        }
        if (nom_sur(FICHIER_DW)) SAVE_DATA(ONGLET == 2 ? REP_APPLI / FICHIER_DW : BUREAU() / FICHIER_DW);
        BUF_DW.clear();
        ENAB(true);
        SABLIER_OFF();
        rafraichir_fichiers();
        RECU = 0;
        if (!ZIP_BANQUE.empty()) {
            ZIP_BANQUE.clear();
            CWD(form_->label("NOM_USER").caption());
            MODE_LISTE = ModeListe::Utilisateur;
            INSTALLER_APRES_LISTE = true;
        }
        ASK_LIST();
        return;
    }
    if (commence_par(CMD_DATA, "LIST")) fin_de_liste();
}

void Ruvo::fin_de_liste() {
    Form& f = *form_;
    suite::step([&] { f.list("LST_DW").clear(); });
    suite::step([&] { f.list("LST_DW2").clear(); });
    if (MODE_LISTE == ModeListe::Banque) suite::step([&] { f.list("LST_BANK_FTP").clear(); });
    if (RECU > 0 || !BUF_DW.empty()) {
        Listing l = analyser_liste(BUF_DW, MODE_LISTE, EXPERT);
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
        suite::step([&] {
            for (const char* n : {"LST_DW", "LST_DW2"}) {
                ListBox& d = f.list(n);
                for (const Entree& e : l.fichiers) {
                    d.add_item(e.nom);
                    d.set_item_data(d.list_count() - 1, e.code);
                }
            }
        });
    }
    BUF_DW.clear();
    ++listings_finis;
    if (MODE_LISTE == ModeListe::Banque) {
        suite::step([&] {
            ListBox& b = f.list("LST_BANK_FTP");
            if (b.list_count() > 0) b.set_list_index(b.list_count() - 1);
        });
        Init_REP_UpDate_FTP();
        CWD(f.label("NOM_USER").caption());
        MODE_LISTE = ModeListe::Utilisateur;
        // The customer's folder is being listed already: selecting the customer must not
        // start a second change of folder and listing in the middle of this one.
        CHOIX_CLIENT = true;
        ASK_LIST();
        MAJ_USER();
        LISTES_DEMARRAGE = false;
    }
    if (MODE_LISTE == ModeListe::Clients) {
        CWD("_UPDATE_BANK");
        MODE_LISTE = ModeListe::Banque;
        ASK_LIST();
        LISTES_DEMARRAGE = false;
    }
    if (MESSAGE_INSTALLATION) {
        MESSAGE_INSTALLATION = false;
        if (ERREUR_ZIP)
            suite::host().message_box("Problème rencontré...", suite::MsgButtons::Ok, kTitreMessages,
                                      suite::MsgIcon::Critical);
        else
            suite::host().message_box("UpDate ZivivirAre installé...", suite::MsgButtons::Ok, kTitreMessages,
                                      suite::MsgIcon::Information);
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

// --- uploads ---------------------------------------------------------------------------------------------

void Ruvo::envoi_connecte() {
    // The STOR line ends with one line end: an extra empty line would draw an error reply
    // that the next wait would take for its own.
    SEND_FTP(CMD_DATA);
    WAIT_REPLY();
    if (!Winsock3) return;
    if (BUF_UP.empty()) {
        envoi_progres();
        return;
    }
    Winsock3->write(BUF_UP.data(), qint64(BUF_UP.size()));
    pomper();
}

void Ruvo::envoi_progres() {
    if (!Winsock3 || envoi_termine_) return;
    const qint64 reste = Winsock3->bytesToWrite();
    const double total = double(BUF_UP.size());
    suite::step([&] { form_->progress("BAR_UP_DOWN").set_value(float(std::clamp((total - reste) / (total + 1), 0.0, 1.0))); });
    pomper();
    SET_LBL("Envoyer", form_->label("Lbl_DW"), int32_t(std::min<double>(total - reste, 2147483647.0)), true);
    if (reste > 0 || !Winsock3) return;
    envoi_termine_ = true;
    ++transferts_finis;
    QTcpSocket* s = Winsock3;
    Winsock3 = nullptr;
    s->disconnect();
    s->disconnectFromHost();
    QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    if (s->state() == QAbstractSocket::UnconnectedState) s->deleteLater();
    ENAB(true);
    SABLIER_OFF();
    suite::step([&] { form_->progress("BAR_UP_DOWN").set_value(0); });
    CMD_DATA.clear();
    TRANSFERT_EN_COURS = false;
}

void Ruvo::abandon() {
    for (QTcpSocket** s : {&Winsock2, &Winsock3}) {
        if (!*s) continue;
        (*s)->disconnect();
        (*s)->abort();
        (*s)->deleteLater();
        *s = nullptr;
    }
    SEND_FTP("ABOR");
    ENAB(true);
    SABLIER_OFF();
    suite::step([&] { form_->progress("BAR_UP_DOWN").set_value(0); });
}

}  // namespace ruvo
