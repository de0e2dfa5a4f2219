// Uploads: the file sent from the disk as the server takes it, under a temporary name that
// becomes the real one once the server has it whole; the uploads a lost connection left
// behind, removed at the next one.
#include <QFile>
#include <QTcpSocket>

#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "client_ftp.hpp"
#include "controle.hpp"
#include "suite/paths.hpp"
#include "suite/textfile.hpp"
#include "transferts.hpp"

namespace ruvo {

namespace {
// The name an upload travels under until the server has it whole: no listing of the tool
// shows it (no program or update name, no three-letter extension), and it does not begin
// with a dot, which some servers refuse. A random mark makes it this upload's own: two
// posts of one customer sending files of the same name never share it, so the note of a
// dead upload can only name its own file.
std::string nom_temporaire(const std::string& nom) {
    uint64_t jeton = 0;
    if (getrandom(&jeton, sizeof jeton, 0) != sizeof jeton)
        jeton = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                (uint64_t(getpid()) << 32);
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(jeton));
    return "ruvo-envoi-" + std::string(hex) + "-" + nom + ".part";
}

// The uploads under way, one "folder/temporary name" a line, in the user's own files: a
// connection that dies during an upload leaves its temporary file on the server, and the
// next connection removes it (only those this user's uploads made).
std::filesystem::path fichier_envois() { return suite::user_path("RUVO_ENVOIS.TMP"); }

std::vector<std::string> envois_en_cours() {
    std::vector<std::string> l;
    const std::optional<std::string> t = suite::read_file(fichier_envois());
    if (!t) return l;
    for (std::size_t a = 0, b; a < t->size(); a = b + 1) {
        b = t->find('\n', a);
        if (b == std::string::npos) b = t->size();
        if (b > a) l.push_back(t->substr(a, b - a));
    }
    return l;
}

void ecrire_envois(const std::vector<std::string>& l) {
    if (l.empty()) {
        std::error_code ec;
        std::filesystem::remove(fichier_envois(), ec);
        return;
    }
    std::string t;
    for (const std::string& e : l) t += e + "\n";
    suite::write_file_atomic(fichier_envois(), t);
}

void noter_envoi(const std::string& entree) {
    std::vector<std::string> l = envois_en_cours();
    if (std::find(l.begin(), l.end(), entree) == l.end()) l.push_back(entree);
    ecrire_envois(l);
}

// The note of an upload under way goes once its temporary file is gone from the server.
void oublier_envoi(const std::string& entree) {
    std::vector<std::string> l = envois_en_cours();
    const auto fin = std::remove(l.begin(), l.end(), entree);
    if (fin == l.end()) return;
    l.erase(fin, l.end());
    ecrire_envois(l);
}
}  // namespace

void Transferts::nettoyer_envois() {
    // Absolute names from the account's root: without a PWD answer they wait for later.
    const std::string& pwd = controle_.racine();
    if (pwd.empty()) return;
    const std::string racine = pwd.back() == '/' ? pwd : pwd + "/";
    for (const std::string& e : envois_en_cours()) {
        controle_.SEND_FTP("DELE " + racine + e);
        controle_.WAIT_REPLY();
        if (!controle_.ouverte()) return;
        // Removed, or already gone: the note goes; any other answer keeps it for next time.
        if (succes(controle_.code()) || controle_.code() == 550) oublier_envoi(e);
    }
}

void Transferts::LOAD_DATA(const fs::path& chemin) {
    source_up_.reset();
    taille_up_ = 0;
    if (chemin.empty()) return;
    const int fd = suite::open_regular(chemin);
    if (fd < 0) return;
    auto f = std::make_unique<QFile>();
    if (!f->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return;
    }
    taille_up_ = f->size();
    source_up_ = std::move(f);
}

void Transferts::envoyer(const std::string& nom) {
    debut_transfert(nom, true);
    // Sent under another name, renamed once the server has it whole: an interrupted
    // upload never leaves a cut file under the real name.
    nom_temporaire_ = nom_temporaire(nom);
    envoi_note_ = controle_.dossier() + "/" + nom_temporaire_;
    noter_envoi(envoi_note_);
    CMD_DATA = "STOR " + nom_temporaire_;
    octets_data_ = controle_.vers_serveur(CMD_DATA);
    demander_passif();
}

void Transferts::envoi_connecte() {
    // The STOR line ends with one line end: an extra empty line would draw an error reply
    // that the next wait would take for its own.
    commande_data_ = true;
    fin_data_ = 0;
    controle_.envoyer(CMD_DATA, octets_data_);
    controle_.WAIT_REPLY();
    if (!Winsock3) return;
    envoi_progres();
}

void Transferts::envoi_progres() {
    if (!Winsock3 || envoi_termine_) return;
    veille_.activite();
    // The file goes from the disk as the server takes it: at most a few pieces wait in
    // the socket, whatever the file's size.
    while (source_up_ && !source_up_->atEnd() && Winsock3->bytesToWrite() < kEnAttenteMax) {
        const QByteArray d = source_up_->read(kMorceau);
        if (d.isEmpty()) break;
        Winsock3->write(d);
        envoye_ += d.size();
    }
    const bool lu = !source_up_ || source_up_->atEnd();
    const qint64 reste = Winsock3->bytesToWrite();
    const double total = double(std::max<int64_t>(taille_up_, envoye_));
    const double parti = double(envoye_ - reste);
    const int64_t maintenant_ms = horloge_ms();
    if (maintenant_ms - dernier_affichage_ms_ >= kAffichageMs || (lu && reste == 0)) {
        dernier_affichage_ms_ = maintenant_ms;
        suites_.montrer_envoi(parti, total);
    }
    if (!lu || reste > 0 || !Winsock3 || envoi_termine_) return;
    // Every byte is with the system, not yet with the server: closing the data connection
    // tells the server the file is whole, and its 226 says it has it.
    envoi_termine_ = true;
    QTcpSocket* s = Winsock3;
    Winsock3 = nullptr;
    s->disconnect();
    s->disconnectFromHost();
    if (s->state() == QAbstractSocket::UnconnectedState)
        garde_.enterrer(s);
    else
        QObject::connect(s, &QTcpSocket::disconnected, s,
                         garde_.gere([this, s] { garde_.enterrer(s); }));
    if (fin_data_ >= 200 && fin_data_ < 300) fin_envoi();
}

bool Transferts::renommer_envoi() {
    const std::string temporaire = nom_temporaire_;
    if (temporaire.empty()) return true;
    const int numero = transfert_no_;
    // The server's count first, where it gives one: a short file is not put in place.
    controle_.SEND_FTP("SIZE " + temporaire);
    controle_.WAIT_REPLY();
    if (numero != transfert_no_) return false;
    if (controle_.code() == 213 && controle_.taille_213() >= 0 &&
        controle_.taille_213() != envoye_) {
        suites_.echec_transfert(std::to_string(controle_.taille_213()) +
                                    " octets reçus par le serveur sur " + std::to_string(envoye_),
                                true);
        return false;
    }
    controle_.SEND_FTP("RNFR " + temporaire);
    controle_.WAIT_REPLY();
    if (numero != transfert_no_) return false;
    if (controle_.code() == 350) {
        controle_.SEND_FTP("RNTO " + transfert_nom_);
        controle_.WAIT_REPLY();
        if (numero != transfert_no_) return false;
    }
    if (!succes(controle_.code())) {
        suites_.echec_transfert(
            controle_.ligne().empty() ? "pas de réponse du serveur" : controle_.ligne(), true);
        return false;
    }
    nom_temporaire_.clear();
    oublier_envoi(envoi_note_);
    return true;
}

void Transferts::supprimer_temporaire() {
    const std::string temporaire = nom_temporaire_;
    nom_temporaire_.clear();
    // Over, for what the server's silence to the DELE below may set off.
    transfert_actif_ = false;
    if (!temporaire.empty() && controle_.ouverte()) {
        controle_.SEND_FTP("DELE " + temporaire);
        controle_.WAIT_REPLY();
        if (succes(controle_.code())) oublier_envoi(envoi_note_);
    }
}

void Transferts::fin_envoi() {
    veille_.arreter();
    if (!renommer_envoi()) return;  // told; the temporary file is gone
    source_up_.reset();
    fin_compte();
    transfert_actif_ = false;
    envoi_termine_ = false;
    suites_.envoi_fini();
    CMD_DATA.clear();
    TRANSFERT_EN_COURS = false;
}

}  // namespace ruvo
