// The control connection: sending, waiting, reading each line within its bounds, the login,
// and the changes of folder on the server.
#include "controle.hpp"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <string>
#include <vector>

#include "client_ftp.hpp"
#include "suite/textfile.hpp"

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

Controle::Controle(GardeSockets& garde, Ecoute& ecoute) : garde_(garde), ecoute_(ecoute) {}

Controle::~Controle() {
    if (!Winsock1) return;
    Winsock1->disconnect();
    Winsock1->abort();
    delete Winsock1;
}

void Controle::ouvrir(const std::string& hote, uint16_t port) {
    refus_serveur_.clear();
    REPONSE.clear();
    lecteur_.vider();
    lignes_commande_ = lignes_recues_;
    octets_controle = 0;
    reponse_complete_ = false;
    code_reponse_ = 0;
    ligne_reponse_.clear();
    garde_.retirer(Winsock1);
    Winsock1 = new QTcpSocket();
    QObject::connect(Winsock1, &QTcpSocket::connected, Winsock1,
                     garde_.gere([this] { ecoute_.connectee(); }));
    QObject::connect(Winsock1, &QTcpSocket::readyRead, Winsock1, garde_.gere([this] { lire(); }));
    QObject::connect(Winsock1, &QTcpSocket::errorOccurred, Winsock1,
                     garde_.gere([this](QAbstractSocket::SocketError e) {
                         // A short wait for a reply that ends with nothing is no error; a
                         // connection attempt that timed out is.
                         if (e != QAbstractSocket::SocketTimeoutError || !ouverte())
                             ecoute_.erreur_controle();
                     }));
    // The attempt is given the tool's own delay: the socket's own runs for each address it
    // tries, and the system's for minutes.
    QTimer::singleShot(std::max(1, delai_reponse_ms), Winsock1, garde_.gere([this, s = Winsock1] {
        if (s == Winsock1 && (s->state() == QAbstractSocket::HostLookupState ||
                              s->state() == QAbstractSocket::ConnectingState))
            ecoute_.connexion_perdue(raison_reseau(QAbstractSocket::SocketTimeoutError, ""), false);
    }));
    Winsock1->connectToHost(QString::fromStdString(hote), port);
    pomper();
}

Controle::Session Controle::ouvrir_session(const Serveur& compte) {
    // The greeting first, so that each later reply answers its own command; a server that
    // says nothing, or refuses the account, leaves the tool disconnected.
    WAIT_REPLY();
    if (!Winsock1) return Session::Perdue;  // the connection's error was told
    if (code_reponse_ != 220) return Session::Refusee;
    SEND_FTP("User " + compte.utilisateur);
    WAIT_REPLY();
    if (code_reponse_ == 331 || code_reponse_ == 332) {
        SEND_FTP("Pass " + compte.mot_de_passe);
        WAIT_REPLY();
    }
    if (!Winsock1) return Session::Perdue;
    if (code_reponse_ != 230 && code_reponse_ != 202) return Session::Refusee;
    // UTF-8 names where the server offers them; otherwise names are Windows-1252 bytes.
    utf8_ = utf8_vu_ = false;
    multiligne_ = 0;
    SEND_FTP("FEAT");
    WAIT_REPLY();
    if (!Winsock1) return Session::Perdue;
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
        if (!Winsock1) return Session::Perdue;
        utf8_ = true;
    }
    SEND_FTP("Type L 8");
    WAIT_REPLY();
    if (!Winsock1) return Session::Perdue;
    SEND_FTP("PWD");
    WAIT_REPLY();
    if (!Winsock1) return Session::Perdue;
    racine_ = code_reponse_ == 257 ? chemin_pwd(ligne_reponse_) : std::string();
    return Session::Ouverte;
}

void Controle::fermer() {
    if (Winsock1) {
        if (Winsock1->state() == QAbstractSocket::ConnectedState) SEND_FTP("quit");
        garde_.retirer(Winsock1);
    }
    lecteur_.vider();
}

void Controle::couper_signaux() {
    if (Winsock1) Winsock1->disconnect();
}

bool Controle::ouverte() const {
    return Winsock1 && Winsock1->state() == QAbstractSocket::ConnectedState;
}

QHostAddress Controle::pair() const { return Winsock1 ? Winsock1->peerAddress() : QHostAddress(); }

std::string Controle::raison_socket() const {
    return Winsock1 ? raison_reseau(Winsock1->error(), Winsock1->errorString().toStdString())
                    : std::string();
}

void Controle::lire_derniers_mots() {
    // A server that says why it closes (421 too many users, 500 OOPS) is quoted in its own
    // words: its last refusal is kept.
    if (!Winsock1) return;
    const QByteArray d = Winsock1->read(qint64(LecteurReponses::kLigneMax));
    lecteur_.ajouter(std::string_view(d.constData(), std::size_t(d.size())));
    for (std::string brute; lecteur_.ligne(brute);) {
        const std::string ligne = trim(depuis_serveur(brute));
        const int code = code_reponse(ligne);
        if (code >= 100 && (ligne.size() < 4 || ligne[3] != '-'))
            refus_serveur_ = code >= 400 ? ligne : std::string();
    }
}

void Controle::SEND_FTP(const std::string& commande) { envoyer(commande, vers_serveur(commande)); }

void Controle::SEND_FTP(const std::string& verbe, const Entree& fichier) {
    envoyer(verbe + " " + fichier.nom, vers_serveur(verbe + " ") + fichier.brut);
}

void Controle::envoyer(const std::string& commande, const std::string& octets) {
    REPONSE.clear();
    refus_serveur_.clear();
    reponse_complete_ = false;
    code_reponse_ = 0;
    ligne_reponse_.clear();
    const bool mot_de_passe = commence_par(commande, "Pass ");
    const std::string visible = mot_de_passe ? "Pass ********" : commande;
    commandes.push_back(visible);
    lecteur_.commande();
    lignes_commande_ = lignes_recues_;
    if (Winsock1 && Winsock1->state() == QAbstractSocket::ConnectedState) {
        Winsock1->write(QByteArray::fromStdString(octets + "\r\n"));
        Winsock1->flush();
    }
    pomper();
    ecoute_.ADD_DBG(false, visible);
}

void Controle::WAIT_REPLY() {
    // A busy server may take as long as FTP clients wait; the window keeps running meanwhile,
    // and a lost connection ends the wait.
    ++attentes_;
    QElapsedTimer t;
    t.start();
    for (;;) {
        if (Winsock1 && Winsock1->bytesAvailable() > 0) lire();
        if (reponse_complete_ || !ouverte() || t.elapsed() >= delai_reponse_ms) break;
        pomper();
        if (reponse_complete_) break;
        QThread::msleep(1);
    }
    --attentes_;
    // Each later command would wait as long again while the window says "Connecté" (after
    // an unended multi-line reply, every later reply would be taken for part of it).
    if (!reponse_complete_ && ouverte()) serveur_muet(lignes_recues_ != lignes_commande_);
}

void Controle::serveur_muet(bool reponse_commencee) {
    ecoute_.connexion_perdue(std::string(reponse_commencee ? "réponse du serveur inachevée en "
                                                           : "pas de réponse du serveur en ") +
                                 std::to_string(std::max(1, delai_reponse_ms / 1000)) + " s",
                             true);
}

void Controle::lire_si_arrive() {
    if (Winsock1 && Winsock1->bytesAvailable() > 0) lire();
}

void Controle::attendre_octets(int ms) {
    if (Winsock1) Winsock1->waitForReadyRead(ms);
}

void Controle::lire() {
    if (!Winsock1) return;
    QTcpSocket* s = Winsock1;
    // Replies that come while a handler below lets events run raise no new signal: they
    // are read here before returning. A line cut between two arrivals waits for its end (a
    // UTF-8 name may be cut in the middle of a character); each line is taken off before it
    // is handled, so a handler that lets events run never sees it twice.
    for (;;) {
        for (std::string brute; lecteur_.ligne(brute);) {
            ++lignes_recues_;
            const std::string ligne = depuis_serveur(brute);
            REPONSE += ligne + "\n";
            traiter_ligne(ligne);
            if (Winsock1 != s) return;  // disconnected meanwhile
        }
        // A line without end, or a reply without end, is no reply: the connection ends as
        // soon as it passes its bound rather than fill the memory (or the trace) waiting.
        if (lecteur_.exces() != LecteurReponses::Exces::Aucun) {
            const bool ligne = lecteur_.exces() == LecteurReponses::Exces::Ligne;
            lecteur_.vider();
            return ecoute_.connexion_perdue(
                ligne ? "réponse du serveur trop longue, plus de " +
                            std::to_string(LecteurReponses::kLigneMax / 1024) +
                            " Kio sans fin de ligne"
                      : "réponse du serveur trop longue, plus de " +
                            std::to_string(LecteurReponses::kReponseMaxOctets / 1024 / 1024) +
                            " Mio ou de " + std::to_string(LecteurReponses::kReponseMaxLignes) +
                            " lignes",
                true);
        }
        if (Winsock1 != s || s->bytesAvailable() <= 0) return;
        const QByteArray d = s->read(qint64(LecteurReponses::kLigneMax));
        octets_controle += d.size();
        lecteur_.ajouter(std::string_view(d.constData(), std::size_t(d.size())));
    }
}

void Controle::traiter_ligne(const std::string& ligne) {
    ecoute_.ADD_DBG(true, ligne);
    if (minuscules(ligne).find("passive mode") != std::string::npos) ecoute_.passif(ligne);
    const int code = code_reponse(ligne);
    const char apres = ligne.size() > 3 ? ligne[3] : ' ';
    if (multiligne_ != 0) {
        // Inside a multi-line reply only its last line, its code and a blank, counts.
        if (code != multiligne_ || apres != ' ') return;
        multiligne_ = 0;
    } else if (code != 0 && apres == '-') {
        multiligne_ = code;
        return;
    } else if (code == 0 || apres != ' ') {
        // A reply code is three digits: a line that begins like a reply but has none is
        // no server to go on with. Other text outside a reply (a line end inside a
        // greeting) is passed over, as before.
        if (!ligne.empty() && ligne[0] >= '0' && ligne[0] <= '9')
            return ecoute_.connexion_perdue("réponse illisible du serveur : " + trim(ligne), true);
        return;
    }
    if (code >= 100) {
        reponse_complete_ = true;
        code_reponse_ = code;
        ligne_reponse_ = trim(ligne);
        // A refusal is the server's reason for closing only while it is its last word.
        refus_serveur_ = code >= 400 ? ligne_reponse_ : std::string();
    }
    // The size of the file asked for: its download must bring exactly that. A size that is
    // no count of bytes is unknown, not nothing.
    if (code == 213) taille_213_ = taille_annoncee(trim(ligne));
    ecoute_.reponse(code, ligne);
}

std::string Controle::vers_serveur(const std::string& utf8) const {
    return utf8_ || utf8_vu_ ? utf8 : suite::utf8_to_cp1252(utf8);
}

std::string Controle::depuis_serveur(const std::string& octets) const {
    return texte_serveur(octets);
}

bool Controle::aller(const std::vector<std::string>& commandes, const std::string& dossier) {
    dossier_ok_ = false;
    for (const std::string& c : commandes) {
        SEND_FTP(c);
        WAIT_REPLY();
        if (!ouverte() || !succes(code_reponse_)) return false;
    }
    dossier_ok_ = true;
    dossier_ = dossier;
    return true;
}

}  // namespace ruvo
