// The FTP client's control connection: connecting, logging in, the keep-alive, and its end,
// told once with its reason. Its sockets, control and data, are deleted only once no handler
// of theirs runs.
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "client_ftp.hpp"
#include "suite/guard.hpp"
#include "suite/host.hpp"

namespace ruvo {

namespace {
// The folder of a PWD reply: 257 "/a ""quoted"" folder" is the current directory.
std::string chemin_pwd(const std::string& ligne) {
    std::size_t a = ligne.find('"');
    if (a == std::string::npos) return {};
    std::string r;
    for (std::size_t i = a + 1; i < ligne.size(); ++i) {
        if (ligne[i] != '"') {
            r += ligne[i];
        } else if (i + 1 < ligne.size() && ligne[i + 1] == '"') {
            r += '"';
            ++i;
        } else {
            return r;
        }
    }
    return {};
}
}  // namespace

void Ruvo::clic_connect() {
    ZIP_BANQUE.clear();
    INSTALLER_APRES_LISTE = false;
    HOTE_FTP = serveur.hote;
    if (form_->button("BT_CONNECT").caption() != "Connection") {
        RUVO_OFF();
        return;
    }
    // Without a readable account nothing is contacted: the window says why.
    if (!lire_compte()) return;
    HOTE_FTP = serveur.hote;
    refus_serveur_.clear();
    pasv_attendu_ = false;
    en_connexion_ = true;
    REPONSE.clear();
    lecteur_.vider();
    lignes_commande_ = lignes_recues_;
    octets_controle = 0;
    reponse_complete_ = false;
    code_reponse_ = 0;
    ligne_reponse_.clear();
    suite::step([&] { form_->text("DBG").set_text(""); });
    suite::step([&] { form_->button("BT_CONNECT").set_caption("Déconnection"); });
    retirer(Winsock1);
    Winsock1 = new QTcpSocket();
    QObject::connect(Winsock1, &QTcpSocket::connected, Winsock1, gere([this] { connecte(); }));
    QObject::connect(Winsock1, &QTcpSocket::readyRead, Winsock1, gere([this] { lire_controle(); }));
    QObject::connect(Winsock1, &QTcpSocket::errorOccurred, Winsock1,
                     gere([this](QAbstractSocket::SocketError e) {
                         // A short wait for a reply that ends with nothing is no error; a
                         // connection attempt that timed out is.
                         if (e != QAbstractSocket::SocketTimeoutError || !connexion_ouverte())
                             erreur_controle();
                     }));
    // The attempt is given the tool's own delay: the socket's own runs for each address it
    // tries, and the system's for minutes.
    QTimer::singleShot(
        std::max(1, delai_reponse_ms), Winsock1, gere([this, s = Winsock1] {
            if (s == Winsock1 && (s->state() == QAbstractSocket::HostLookupState ||
                                  s->state() == QAbstractSocket::ConnectingState))
                perdre_connexion(raison_reseau(QAbstractSocket::SocketTimeoutError, ""));
        }));
    Winsock1->connectToHost(QString::fromStdString(HOTE_FTP), serveur.port);
    pomper();
    ADD_DBG(false, "connect : " + HOTE_FTP);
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
    // UTF-8 names where the server offers them; otherwise names are Windows-1252 bytes.
    utf8_ = utf8_vu_ = false;
    multiligne_ = 0;
    SEND_FTP("FEAT");
    WAIT_REPLY();
    if (!Winsock1) return SABLIER_OFF();
    bool offre_utf8 = false;
    for (std::size_t a = 0, b; a < REPONSE.size(); a = b + 1) {
        b = REPONSE.find('\n', a);
        if (b == std::string::npos) b = REPONSE.size();
        std::string l = REPONSE.substr(a, b - a);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (minuscules(trim(l)) == "utf8") offre_utf8 = true;
    }
    if (offre_utf8 && succes(code_reponse_)) {
        SEND_FTP("OPTS UTF8 ON");
        WAIT_REPLY();
        if (!Winsock1) return SABLIER_OFF();
        utf8_ = true;
    }
    SEND_FTP("Type L 8");
    WAIT_REPLY();
    if (!Winsock1) return SABLIER_OFF();
    SEND_FTP("PWD");
    WAIT_REPLY();
    if (!Winsock1) return SABLIER_OFF();
    racine_ = code_reponse_ == 257 ? chemin_pwd(ligne_reponse_) : std::string();
    nettoyer_envois();
    if (!Winsock1) return SABLIER_OFF();
    en_connexion_ = false;
    bool ok = false;
    if (EXPERT) {
        suite::step([&] { form_->list("LST_USERS").clear(); });
        MODE_LISTE = ModeListe::Clients;
        ok = aller({"CWD CLIENTS"}, "CLIENTS");
        // Nothing to list: the customer folders' clicks are not held back for ever.
        if (!ok) LISTES_DEMARRAGE = false;
    } else {
        const std::string nom = form_->label("NOM_USER").caption();
        ok = aller({"CWD CLIENTS", "CWD " + nom}, "CLIENTS/" + nom);
        MODE_LISTE = ModeListe::Utilisateur;
    }
    if (!Winsock1) return SABLIER_OFF();
    if (ok) ASK_LIST();
    ENAB(true);
}

void Ruvo::echec_connexion() {
    const std::string raison =
        ligne_reponse_.empty() ? std::string("pas de réponse du serveur") : ligne_reponse_;
    en_connexion_ = false;
    // Told here once: the server's closing the connection after its refusal is not.
    if (Winsock1) Winsock1->disconnect();
    RUVO_OFF();
    SABLIER_OFF();
    suite::host().message_box("Connexion impossible (" + raison + ").", suite::MsgButtons::Ok,
                              kTitreMessages, suite::MsgIcon::Exclamation);
}

void Ruvo::erreur_controle() {
    // A server that says why it closes (421 too many users, 500 OOPS) is quoted in its own
    // words; the socket's text only tells that the connection went.
    std::string raison =
        Winsock1 ? raison_reseau(Winsock1->error(), Winsock1->errorString().toStdString())
                 : std::string();
    if (Winsock1) {
        const QByteArray d = Winsock1->read(qint64(LecteurReponses::kLigneMax));
        lecteur_.ajouter(std::string_view(d.constData(), std::size_t(d.size())));
        for (std::string brute; lecteur_.ligne(brute);) {
            const std::string ligne = trim(depuis_serveur(brute));
            const int code = code_reponse(ligne);
            if (code >= 100 && (ligne.size() < 4 || ligne[3] != '-'))
                refus_serveur_ = code >= 400 ? ligne : std::string();
        }
    }
    // After the login, its words follow what happened to the connection.
    if (!refus_serveur_.empty())
        raison = en_connexion_ || raison.empty() ? refus_serveur_ : raison + " : " + refus_serveur_;
    perdre_connexion(raison);
}

void Ruvo::perdre_connexion(const std::string& raison, bool fermee_ici) {
    // A transfer cut with the connection is told once, as that transfer's failure (which
    // may be found while RUVO_OFF lets events run); the socket's later signals go.
    const bool transfert = transfert_actif_ && !transfert_nom_.empty();
    const bool connexion = en_connexion_;
    en_connexion_ = false;
    if (Winsock1) Winsock1->disconnect();
    // A listing under way ends with the connection, whose end is what the user is told:
    // ended first, as closing lets events run, the data connection's end among them.
    if (transfert_actif_ && !transfert) echec_transfert("", false);
    RUVO_OFF();
    SABLIER_OFF();
    if (transfert) {
        if (transfert_actif_) echec_transfert(fermee_ici ? raison + " ; connexion fermée" : raison);
        return;
    }
    suite::host().message_box(connexion    ? "Connexion impossible (" + raison + ")."
                              : fermee_ici ? "Connexion fermée (" + raison + ")."
                                           : raison,
                              suite::MsgButtons::Ok, kTitreMessages, suite::MsgIcon::Exclamation);
}

void Ruvo::RUVO_OFF() {
    suite::step([&] { form_->button("BT_CONNECT").set_caption("Connection"); });
    if (Winsock1) {
        if (Winsock1->state() == QAbstractSocket::ConnectedState) {
            SEND_FTP("quit");
        }
        retirer(Winsock1);
    }
    lecteur_.vider();
    ENAB(false);
}

bool Ruvo::connexion_ouverte() const {
    return Winsock1 && Winsock1->state() == QAbstractSocket::ConnectedState;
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
    // Not while a command waits for its reply: a NOOP's reply would take its place.
    if (CONNECTE && !commande_data_ && attentes_ == 0) SEND_FTP("NOOP");
}

// Sockets done with go once no handler counted by gere() runs.
void Ruvo::retirer(QTcpSocket*& s) {
    if (!s) return;
    QTcpSocket* r = std::exchange(s, nullptr);
    r->disconnect();
    r->abort();
    enterrer(r);
}

void Ruvo::enterrer(QTcpSocket* s) {
    retires_.push_back(s);
    if (gestions_ == 0) purger_plus_tard();
}

void Ruvo::purger_plus_tard() {
    QTimer::singleShot(0, veille_, [this] {
        if (gestions_ > 0) return;  // the handler's end asks again
        for (QTcpSocket* s : std::exchange(retires_, {})) delete s;
    });
}

}  // namespace ruvo
