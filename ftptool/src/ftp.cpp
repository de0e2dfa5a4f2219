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
QByteArray octets(const std::string& utf8) {
    return QByteArray::fromStdString(suite::utf8_to_cp1252(utf8));
}
}  // namespace

// --- commands ----------------------------------------------------------------------------------------

void Ruvo::SEND_FTP(const std::string& commande) {
    REPONSE.clear();
    reponse_complete_ = false;
    code_reponse_ = 0;
    ligne_reponse_.clear();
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
    for (const std::string& c :
         {std::string("CDUP"), std::string("CDUP"), std::string("CWD CLIENTS"), "CWD " + dossier}) {
        SEND_FTP(c);
        WAIT_REPLY();
    }
    MODE_LISTE = ModeListe::Utilisateur;
}

void Ruvo::ASK_LIST() {
    if (!ZIP_BANQUE.empty()) return;
    if (!connexion_ouverte()) return remettre_au_repos(false);  // nothing would ever answer
    T_OFF();
    SABLIER_ON();
    BUF_DW.clear();
    debut_transfert("", false);
    CMD_DATA = "LIST -a";
    SEND_FTP("PASV");
}

void Ruvo::ASK_STOR(const std::string& nom) {
    // Nothing to send: no command, and the tool back to idle rather than busy for ever.
    if (BUF_UP.empty()) return remettre_au_repos(connexion_ouverte());
    if (!connexion_ouverte()) return remettre_au_repos(false);  // nothing would ever answer
    T_OFF();
    debut_transfert(nom, true);
    CMD_DATA = "STOR " + nom;
    RAFRAICHIR_APRES_ENVOI = true;
    SEND_FTP("PASV");
}

void Ruvo::ASK_RETR(const std::string& nom) {
    if (!connexion_ouverte()) return remettre_au_repos(false);  // nothing would ever answer
    T_OFF();
    TRANSFERT_EN_COURS = true;
    ZIP_BANQUE.clear();
    if (finit_par(nom, ".txt") && nom != "JOURNAL.TXT") {
        // An update ticket: the archive of the same name comes from the bank.
        ZIP_BANQUE = nom.substr(0, nom.size() - 4) + ".zip";
        FICHIER_DW = ZIP_BANQUE;
        debut_transfert(ZIP_BANQUE, false);
        const int numero = transfert_no_;
        CWD("_UPDATE_BANK");
        MODE_LISTE = ModeListe::Banque;
        SEND_FTP("SIZE " + ZIP_BANQUE);
        WAIT_REPLY();
        // No size (no such archive in the bank, no answer): nothing will follow.
        if (numero == transfert_no_ && !taille_recue_) {
            compte_ = true;  // no data connection was asked for
            echec_transfert(ligne_reponse_.empty() ? "pas de réponse du serveur" : ligne_reponse_);
        }
        return;
    }
    debut_transfert(nom, false);
    auto t = tailles_.find(nom);
    taille_attendue_ = t == tailles_.end() ? -1 : t->second;
    CMD_DATA = "RETR " + nom;
    SEND_FTP("PASV");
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
}

bool Ruvo::connexion_ouverte() const {
    return Winsock1 && Winsock1->state() == QAbstractSocket::ConnectedState;
}

void Ruvo::fin_compte() {
    if (compte_) return;
    compte_ = true;
    ++transferts_finis;
}

bool Ruvo::attendre_fin_data(int numero) {
    // The server closes the data connection before it replies: the end reply may still be
    // on its way. Bounded like the other waits, a little longer for a busy server.
    for (int tour = 0; tour < 10001; ++tour) {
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
    return false;
}

void Ruvo::remettre_au_repos(bool relie) {
    CMD_DATA.clear();
    TRANSFERT_EN_COURS = false;
    transfert_actif_ = false;
    commande_data_ = false;
    BUF_DW.clear();
    RECU = 0;
    envoi_termine_ = false;
    RAFRAICHIR_APRES_ENVOI = false;
    INSTALLER_APRES_LISTE = DEPLIER_DIAG_APRES_LISTE = false;
    installer_ = false;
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

bool Ruvo::echec_transfert(const std::string& raison) {
    ++transfert_no_;
    fin_compte();
    // A connection already lost is closed here, so that its error is not told again.
    if (Winsock1 && !connexion_ouverte()) RUVO_OFF();
    for (QTcpSocket** s : {&Winsock2, &Winsock3}) {
        if (!*s) continue;
        (*s)->disconnect();
        (*s)->abort();
        (*s)->deleteLater();
        *s = nullptr;
    }
    const std::string nom = transfert_nom_;
    const bool envoi = transfert_envoi_;
    const bool installation = MESSAGE_INSTALLATION;
    MESSAGE_INSTALLATION = false;
    remettre_au_repos(connexion_ouverte());
    if (nom.empty()) return false;  // a listing: the lists keep what they showed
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
    // Not while a data command waits for its end reply: a NOOP's reply would take its place.
    if (CONNECTE && !commande_data_) SEND_FTP("NOOP");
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
    reponse_complete_ = false;
    code_reponse_ = 0;
    ligne_reponse_.clear();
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
    QObject::connect(Winsock1, &QTcpSocket::errorOccurred, Winsock1,
                     [this](QAbstractSocket::SocketError e) {
                         if (e != QAbstractSocket::SocketTimeoutError) erreur_controle();
                     });
    Winsock1->connectToHost(QString::fromStdString(HOTE_FTP), serveur.port);
    pomper();
    ADD_DBG(false, "connect : " + HOTE_FTP);
}

void Ruvo::erreur_controle() {
    QString texte = Winsock1 ? Winsock1->errorString() : QString();
    // A transfer cut with the connection is told once, as that transfer's failure (which
    // may be found while RUVO_OFF lets events run); the socket's later signals go.
    const bool transfert = transfert_actif_ && !transfert_nom_.empty();
    if (Winsock1) Winsock1->disconnect();
    RUVO_OFF();
    if (transfert) {
        if (transfert_actif_) echec_transfert(texte.toStdString());
        return;
    }
    suite::host().message_box(texte.toStdString(), suite::MsgButtons::Ok, kTitreMessages,
                              suite::MsgIcon::Exclamation);
}

void Ruvo::echec_connexion() {
    const std::string raison =
        ligne_reponse_.empty() ? std::string("pas de réponse du serveur") : ligne_reponse_;
    RUVO_OFF();
    SABLIER_OFF();
    suite::host().message_box("Connexion impossible (" + raison + ").", suite::MsgButtons::Ok,
                              kTitreMessages, suite::MsgIcon::Exclamation);
}

void Ruvo::connecte() {
    SABLIER_ON();
    // The greeting first, so that each later reply answers its own command; a server that
    // says nothing, or refuses the account, leaves the tool disconnected.
    WAIT_REPLY();
    if (!Winsock1) return SABLIER_OFF();  // the connection's error was told
    if (code_reponse_ != 220) return echec_connexion();
    SEND_FTP("User " + serveur.utilisateur);
    WAIT_REPLY();
    if (code_reponse_ == 331 || code_reponse_ == 332) {
        SEND_FTP("Pass " + serveur.mot_de_passe);
        WAIT_REPLY();
    }
    if (!Winsock1) return SABLIER_OFF();
    if (code_reponse_ != 230 && code_reponse_ != 202) return echec_connexion();
    for (const char* c : {"Type L 8", "PWD"}) {
        SEND_FTP(c);
        WAIT_REPLY();
    }
    if (!Winsock1) return SABLIER_OFF();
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
    if (code >= 100) {
        reponse_complete_ = true;
        code_reponse_ = code;
        ligne_reponse_ = trim(ligne);
    }
    if (abandon_ && (code == 426 || code == 225 || code == 226)) {
        // The server's answers to ABOR: the transfer is over, the connection stays.
        if (code != 426) abandon_fini_ = true;
        return;
    }
    if (commande_data_ && fin_data_ == 0 && code >= 200) {
        // The end reply of the data command: only a 2xx makes the transfer count.
        commande_data_ = false;
        fin_data_ = code;
        fin_texte_ = trim(ligne);
        if (code >= 300) {
            echec_transfert(fin_texte_);
            if (code < 400 || code > 452 || code == 426) return;
        } else if (transfert_envoi_ && envoi_termine_) {
            fin_envoi();
        }
    }
    if (code == 226) {
        if (RAFRAICHIR_APRES_ENVOI) ASK_LIST();
        RAFRAICHIR_APRES_ENVOI = false;
    } else if (code >= 400 && code <= 452) {
        suite::step([&] { form_->button("BT_CONNECT").user_click(); });
    } else if (code == 213) {
        std::string t = trim(ligne);
        const double taille = nombre_tolerant(t.size() > 4 ? t.substr(4) : "");
        TAILLE = int32_t(std::clamp(taille, 0.0, 2147483647.0));
        taille_attendue_ = int64_t(std::clamp(taille, 0.0, 9e15));
        taille_recue_ = true;
        CMD_DATA = "RETR " + ZIP_BANQUE;
        SEND_FTP("PASV");
    }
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
    if (CMD_DATA.empty() || abandon_) return;
    commande_data_ = true;
    fin_data_ = 0;
    SEND_FTP(CMD_DATA);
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
        suite::step([&] {
            form_->progress("BAR_UP_DOWN").set_value(float(std::clamp(RECU / total, 0.0, 1.0)));
        });
        pomper();
        SET_LBL("Charger", form_->label("Lbl_DW"), RECU, true);
    }
    if (RECU <= 9999)
        ADD_DBG(true, suite::cp1252_to_utf8(std::string(d.constData(), std::size_t(n))));
}

void Ruvo::data_fermee() {
    // Bytes that came with the close are part of the transfer.
    if (Winsock2 && Winsock2->bytesAvailable() > 0) data_arrivee();
    if (Winsock2) {
        Winsock2->disconnect();
        Winsock2->abort();
        Winsock2->deleteLater();
        Winsock2 = nullptr;
    }
    fin_compte();
    // A closed data connection is no proof: only the server's end reply is, and for a
    // download the size it announced.
    if (!attendre_fin_data(transfert_no_)) {
        if (!transfert_actif_) return;  // already ended and told
        std::string raison = fin_texte_;
        if (raison.empty() && Winsock1 && !connexion_ouverte())
            raison = Winsock1->errorString().toStdString();
        echec_transfert(raison.empty() ? std::string("pas de réponse du serveur") : raison);
        return;
    }
    SABLIER_OFF();
    suite::step([&] { form_->progress("BAR_UP_DOWN").set_value(0); });
    TRANSFERT_EN_COURS = false;
    if (commence_par(CMD_DATA, "RETR")) {
        const int64_t recu = int64_t(BUF_DW.size());
        if (taille_attendue_ >= 0 && recu != taille_attendue_) {
            echec_transfert(std::to_string(recu) + " octets reçus sur " +
                            std::to_string(taille_attendue_));
            return;
        }
        if (recu == 0) {
            // Nothing came: nothing is saved or installed, but the tool must not stay
            // busy in the bank folder with every later listing held back.
            remettre_au_repos(connexion_ouverte());
            return;
        }
        const fs::path dossier = !dossier_dw_.empty() ? dossier_dw_
                                 : ONGLET == 2        ? REP_APPLI
                                                      : BUREAU();
        if (!nom_sur(FICHIER_DW) || !suite::write_file_atomic(dossier / FICHIER_DW, BUF_DW)) {
            echec_transfert("écriture impossible dans " + dossier.string());
            return;
        }
        transfert_actif_ = false;
        BUF_DW.clear();
        ENAB(true);
        SABLIER_OFF();
        rafraichir_fichiers();
        RECU = 0;
        if (!ZIP_BANQUE.empty()) {
            ZIP_BANQUE.clear();
            CWD(form_->label("NOM_USER").caption());
            MODE_LISTE = ModeListe::Utilisateur;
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

void Ruvo::fin_de_liste() {
    Form& f = *form_;
    suite::step([&] { f.list("LST_DW").clear(); });
    suite::step([&] { f.list("LST_DW2").clear(); });
    if (MODE_LISTE == ModeListe::Banque) suite::step([&] { f.list("LST_BANK_FTP").clear(); });
    if (RECU > 0 || !BUF_DW.empty()) {
        Listing l = analyser_liste(BUF_DW, MODE_LISTE, EXPERT);
        // The exact sizes of the shown folder's files, which their downloads must match
        // (an archive of the bank is measured by SIZE).
        if (MODE_LISTE == ModeListe::Utilisateur) tailles_.clear();
        for (const Entree& e : l.fichiers) tailles_[e.nom] = e.octets;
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

void Ruvo::resultat_installation() {
    if (ERREUR_ZIP)
        suite::host().message_box("Problème rencontré...", suite::MsgButtons::Ok, kTitreMessages,
                                  suite::MsgIcon::Critical);
    else
        suite::host().message_box("UpDate ZivivirAre installé...", suite::MsgButtons::Ok,
                                  kTitreMessages, suite::MsgIcon::Information);
}

// --- uploads ---------------------------------------------------------------------------------------------

void Ruvo::envoi_connecte() {
    // The STOR line ends with one line end: an extra empty line would draw an error reply
    // that the next wait would take for its own.
    commande_data_ = true;
    fin_data_ = 0;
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
    suite::step([&] {
        form_->progress("BAR_UP_DOWN")
            .set_value(float(std::clamp((total - reste) / (total + 1), 0.0, 1.0)));
    });
    pomper();
    SET_LBL("Envoyer", form_->label("Lbl_DW"),
            int32_t(std::min<double>(total - reste, 2147483647.0)), true);
    if (reste > 0 || !Winsock3) return;
    // Every byte is with the system, not yet with the server: closing the data connection
    // tells the server the file is whole, and its 226 says it has it.
    envoi_termine_ = true;
    QTcpSocket* s = Winsock3;
    Winsock3 = nullptr;
    s->disconnect();
    s->disconnectFromHost();
    QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    if (s->state() == QAbstractSocket::UnconnectedState) s->deleteLater();
    if (fin_data_ >= 200 && fin_data_ < 300) fin_envoi();
}

void Ruvo::fin_envoi() {
    fin_compte();
    transfert_actif_ = false;
    envoi_termine_ = false;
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
    // What was on its way is dropped: nothing saved, nothing installed.
    ++transfert_no_;
    if (transfert_actif_) fin_compte();
    abandon_ = true;
    abandon_fini_ = false;
    SEND_FTP("ABOR");
    // The server answers 426 for the cut transfer, then 226 (or 225 when none ran):
    // those replies are read here, so that the next command gets its own.
    for (int tour = 0; tour < 5001 && !abandon_fini_ && connexion_ouverte(); ++tour) {
        if (Winsock1->bytesAvailable() > 0) lire_controle();
        if (abandon_fini_) break;
        pomper();
        QThread::msleep(1);
    }
    abandon_ = false;
    remettre_au_repos(connexion_ouverte());
}

}  // namespace ruvo
