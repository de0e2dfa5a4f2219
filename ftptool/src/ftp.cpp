// The FTP client: one control connection, passive data connections for listings,
// downloads and uploads, and the chain of follow-ups that the end of a transfer sets off.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "ruvo.hpp"
#include "suite/guard.hpp"
#include "suite/host.hpp"
#include "suite/numbers.hpp"
#include "suite/paths.hpp"
#include "suite/textfile.hpp"

using namespace suite::forms;

namespace ruvo {

namespace {
// Bytes moved through a fixed buffer: what a transfer holds in memory does not grow with
// the file.
constexpr qint64 kMorceau = 256 * 1024;
constexpr qint64 kEnAttenteMax = 1024 * 1024;
// What a server may send in a listing (its bytes and its lines) before the tool stops
// listening; the control connection's bounds are its reader's. No real server comes near;
// one that goes on without end would fill the memory.
constexpr std::size_t kListeMaxOctets = 16 * 1024 * 1024;
constexpr int64_t kListeMaxLignes = 100000;
// The progress shown at most this often: redrawing for every piece would cost more than
// the transfer itself.
constexpr int64_t kAffichageMs = 100;

int64_t horloge_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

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

bool succes(int code) { return code >= 200 && code < 300; }

// A size as the window shows sizes: megabytes, one decimal, the user's decimal sign.
std::string texte_mo(int64_t octets) {
    return suite::format_mask(double(octets) / 1024.0 / 1024.0, "0.0") + " Mo";
}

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

void oublier_envoi(const std::string& entree) {
    std::vector<std::string> l = envois_en_cours();
    const auto fin = std::remove(l.begin(), l.end(), entree);
    if (fin == l.end()) return;
    l.erase(fin, l.end());
    ecrire_envois(l);
}
}  // namespace

void Ruvo::nettoyer_envois() {
    // Absolute names from the account's root: without a PWD answer they wait for later.
    if (racine_.empty()) return;
    const std::string racine = racine_.back() == '/' ? racine_ : racine_ + "/";
    for (const std::string& e : envois_en_cours()) {
        SEND_FTP("DELE " + racine + e);
        WAIT_REPLY();
        if (!connexion_ouverte()) return;
        // Removed, or already gone: the note goes; any other answer keeps it for next time.
        if (succes(code_reponse_) || code_reponse_ == 550) oublier_envoi(e);
    }
}

std::string Ruvo::vers_serveur(const std::string& utf8) const {
    // A name the server listed goes back in the bytes it came in, UTF-8 or Windows-1252.
    const std::size_t blanc = utf8.find(' ');
    if (blanc != std::string::npos && !noms_bruts_.empty()) {
        std::string nom = utf8.substr(blanc + 1);
        while (!nom.empty() && (nom.back() == '\n' || nom.back() == '\r')) nom.pop_back();
        const auto b = noms_bruts_.find(nom);
        if (b != noms_bruts_.end()) return utf8.substr(0, blanc + 1) + b->second + "\r\n";
    }
    // Other names: UTF-8 where the server said so or lists its names so, else the suite's
    // code page.
    return utf8_ || utf8_vu_ ? utf8 : suite::utf8_to_cp1252(utf8);
}

std::string Ruvo::depuis_serveur(const std::string& octets) const { return texte_serveur(octets); }

// --- the sockets' lives ----------------------------------------------------------------------------

// A message box lets events run inside the handler that shows it: the connection may end
// meanwhile, and the socket whose signal called that handler must outlive it. Sockets done
// with wait until no handler of the tool's sockets runs, then go from the event loop.
template <class F>
auto Ruvo::gere(F f) {
    return [this, f](auto... a) {
        ++gestions_;
        f(a...);
        if (--gestions_ == 0 && !retires_.empty()) purger_plus_tard();
    };
}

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

// --- commands ----------------------------------------------------------------------------------------

void Ruvo::SEND_FTP(const std::string& commande) {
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
        Winsock1->write(QByteArray::fromStdString(vers_serveur(commande + "\r\n")));
        Winsock1->flush();
    }
    pomper();
    ADD_DBG(false, visible);
}

void Ruvo::WAIT_REPLY() {
    // Waits for the reply to the last command: one already here counts, and a reply cut
    // in pieces counts once its last line has come. A busy server may take as long as FTP
    // clients wait; the window keeps running meanwhile, and a lost connection ends the wait.
    ++attentes_;
    QElapsedTimer t;
    t.start();
    for (;;) {
        if (Winsock1 && Winsock1->bytesAvailable() > 0) lire_controle();
        if (reponse_complete_ || !connexion_ouverte() || t.elapsed() >= delai_reponse_ms) break;
        pomper();
        if (reponse_complete_) break;
        QThread::msleep(1);
    }
    --attentes_;
    // A server that said nothing to a command, or began a reply and never ended it, is gone:
    // each later command would wait as long again while the window says "Connecté" (after
    // an unended multi-line reply, every later reply would be taken for part of it).
    if (!reponse_complete_ && connexion_ouverte()) serveur_muet(lignes_recues_ != lignes_commande_);
}

void Ruvo::serveur_muet(bool reponse_commencee) {
    perdre_connexion(std::string(reponse_commencee ? "réponse du serveur inachevée en "
                                                   : "pas de réponse du serveur en ") +
                         std::to_string(std::max(1, delai_reponse_ms / 1000)) + " s",
                     true);
}

bool Ruvo::aller(const std::vector<std::string>& commandes, const std::string& dossier) {
    dossier_ok_ = false;
    for (const std::string& c : commandes) {
        SEND_FTP(c);
        WAIT_REPLY();
        if (!connexion_ouverte()) return false;  // the connection's end was told
        if (!succes(code_reponse_)) {
            dossier_refuse(dossier, ligne_reponse_);
            return false;
        }
    }
    dossier_ok_ = true;
    dossier_ = dossier;
    return true;
}

void Ruvo::dossier_refuse(const std::string& dossier, const std::string& reponse) {
    dossier_ok_ = false;
    refus_serveur_.clear();  // told here, not again as the reason of a later close
    SABLIER_OFF();
    suite::host().message_box("Dossier " + dossier + " inaccessible sur le serveur (" +
                                  (reponse.empty() ? "pas de réponse du serveur" : reponse) +
                                  ") : rien n'y est lu ni envoyé.",
                              suite::MsgButtons::Ok, kTitreMessages, suite::MsgIcon::Exclamation);
}

bool Ruvo::CWD(const std::string& dossier) {
    // Back to the account's root by its own name: two CDUPs overshoot it from CLIENTS on
    // a server that does not jail the account. Without a PWD answer, the CDUPs.
    std::vector<std::string> commandes;
    if (racine_.empty()) {
        for (int k = 0; k < 2; ++k) {
            SEND_FTP("CDUP");
            WAIT_REPLY();
        }
    } else {
        commandes.push_back("CWD " + racine_);
    }
    commandes.push_back("CWD CLIENTS");
    commandes.push_back("CWD " + dossier);
    const bool ok = aller(commandes, "CLIENTS/" + dossier);
    MODE_LISTE = ModeListe::Utilisateur;
    return ok;
}

bool Ruvo::dossier_sur() {
    // After a refused change of folder the tool is not where its lists say: it goes back
    // to the customer's folder before it lists, fetches or sends anything.
    if (dossier_ok_) return true;
    return CWD(form_->label("NOM_USER").caption());
}

void Ruvo::demander_passif() {
    // Its answer may come while the command goes.
    pasv_attendu_ = true;
    SEND_FTP("PASV");
}

void Ruvo::ASK_LIST() {
    if (!ZIP_BANQUE.empty()) return;
    if (!connexion_ouverte()) return remettre_au_repos(false);  // nothing would ever answer
    if (!dossier_sur()) return remettre_au_repos(true);
    T_OFF();
    SABLIER_ON();
    BUF_DW.clear();
    debut_transfert("", false);
    CMD_DATA = "LIST -a";
    demander_passif();
}

void Ruvo::ASK_STOR(const std::string& nom) {
    // Nothing to send: no command, and the tool back to idle rather than busy for ever.
    if (!source_up_ || taille_up_ <= 0) return remettre_au_repos(connexion_ouverte());
    if (!connexion_ouverte()) return remettre_au_repos(false);  // nothing would ever answer
    if (!dossier_sur()) return remettre_au_repos(true);
    T_OFF();
    debut_transfert(nom, true);
    // Sent under another name, renamed once the server has it whole: an interrupted
    // upload never leaves a cut file under the real name.
    nom_temporaire_ = nom_temporaire(nom);
    envoi_note_ = dossier_ + "/" + nom_temporaire_;
    noter_envoi(envoi_note_);
    CMD_DATA = "STOR " + nom_temporaire_;
    RAFRAICHIR_APRES_ENVOI = true;
    demander_passif();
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
        if (!CWD("_UPDATE_BANK")) {
            compte_ = true;  // no data connection was asked for
            if (numero == transfert_no_) echec_transfert("", false);
            return;
        }
        MODE_LISTE = ModeListe::Banque;
        SEND_FTP("SIZE " + ZIP_BANQUE);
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
            auto t = tailles_.find(ZIP_BANQUE);
            taille_attendue_ = t == tailles_.end() ? -1 : t->second;
        }
        TAILLE = int32_t(std::clamp<int64_t>(taille_attendue_, 0, 2147483647));
        if (!place_suffisante()) return;
        CMD_DATA = "RETR " + ZIP_BANQUE;
        demander_passif();
        return;
    }
    if (!dossier_sur()) return remettre_au_repos(true);
    debut_transfert(nom, false);
    const int numero = transfert_no_;
    // The server's own count of the file's bytes is what the download must match; the
    // listing's size only where the server gives none.
    SEND_FTP("SIZE " + nom);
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
        auto t = tailles_.find(nom);
        taille_attendue_ = t == tailles_.end() ? -1 : t->second;
    }
    if (!place_suffisante()) return;
    CMD_DATA = "RETR " + nom;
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

void Ruvo::arreter_veilles() {
    if (veille_) veille_->stop();
    if (lenteur_) lenteur_->stop();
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

void Ruvo::LOAD_DATA(const fs::path& chemin) {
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

void Ruvo::ADD_DBG(bool recu, const std::string& texte) {
    suite::step([&] {
        TextBox& dbg = form_->text("DBG");
        if (!dbg.visible()) return;
        std::string t = texte_trace(texte, recu, serveur.id_proprietaire);
        if (t.empty() || t.back() != '\n') t += "\r\n";
        // At the end, the caret with it: the cost of this line, however long the trace.
        dbg.append(t);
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
    noms_bruts_.clear();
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

void Ruvo::lire_controle() {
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
            return perdre_connexion(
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

void Ruvo::traiter_ligne(const std::string& ligne) {
    ADD_DBG(true, ligne);
    if (minuscules(ligne).find("passive mode") != std::string::npos) passif(ligne);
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
            return perdre_connexion("réponse illisible du serveur : " + trim(ligne), true);
        return;
    }
    if (code >= 100) {
        reponse_complete_ = true;
        code_reponse_ = code;
        ligne_reponse_ = trim(ligne);
        // A refusal is the server's reason for closing only while it is its last word.
        refus_serveur_ = code >= 400 ? ligne_reponse_ : std::string();
    }
    if (pasv_attendu_ && code >= 200) {
        // A data connection refused is told in the server's words as soon as it says them.
        pasv_attendu_ = false;
        if (code >= 400 && transfert_actif_ && !abandon_) {
            echec_transfert(trim(ligne));
            if (code > 452) return;
        }
    }
    if (abandon_ && (code == 426 || code == 225 || code == 226)) {
        // The server's answers to ABOR: the transfer is over, the connection stays.
        abandon_repondu_ = true;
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
        // During the login its own checks tell the refusal. A server that closes the
        // connection (421) says why: told as the connection's end, unless a transfer's
        // failure told it already.
        if (en_connexion_) return;
        if (code == 421 && !refus_serveur_.empty())
            return perdre_connexion(raison_reseau(QAbstractSocket::RemoteHostClosedError, "") +
                                    " : " + refus_serveur_);
        suite::step([&] { form_->button("BT_CONNECT").user_click(); });
    } else if (code == 213) {
        // The size of the file asked for: its download must bring exactly that. A size
        // that is no count of bytes is unknown, not nothing.
        taille_213_ = taille_annoncee(trim(ligne));
        taille_recue_ = true;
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

// --- downloads and listings ---------------------------------------------------------------------------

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
    SEND_FTP(CMD_DATA);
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
        // Names go back to the server in their own bytes; UTF-8 names mean the server
        // takes UTF-8 for the names it has not listed too.
        for (const auto* liste : {&l.fichiers, &l.banque})
            for (const Entree& e : *liste) {
                const bool ascii = std::all_of(e.nom.begin(), e.nom.end(),
                                               [](char c) { return (unsigned char)c < 0x80; });
                if (ascii && e.brut.empty()) continue;
                noms_bruts_[e.nom] = e.brut.empty() ? e.nom : e.brut;
                if (e.brut.empty()) utf8_vu_ = true;
            }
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
        const bool ok = CWD(f.label("NOM_USER").caption());
        MODE_LISTE = ModeListe::Utilisateur;
        if (ok) {
            // The customer's folder is being listed already: selecting the customer must
            // not start a second change of folder and listing in the middle of this one.
            CHOIX_CLIENT = true;
            ASK_LIST();
        }
        MAJ_USER();
        LISTES_DEMARRAGE = false;
    }
    if (MODE_LISTE == ModeListe::Clients) {
        // A bank the server refuses is not listed: its tickets would come from elsewhere.
        if (CWD("_UPDATE_BANK")) {
            MODE_LISTE = ModeListe::Banque;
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
    envoi_progres();
}

void Ruvo::envoi_progres() {
    if (!Winsock3 || envoi_termine_) return;
    veille();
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
        suite::step([&] {
            form_->progress("BAR_UP_DOWN")
                .set_value(float(std::clamp(parti / (total + 1), 0.0, 1.0)));
        });
        pomper();
        SET_LBL("Envoyer", form_->label("Lbl_DW"), int32_t(std::min<double>(parti, 2147483647.0)),
                true);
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
        enterrer(s);
    else
        QObject::connect(s, &QTcpSocket::disconnected, s, gere([this, s] { enterrer(s); }));
    if (fin_data_ >= 200 && fin_data_ < 300) fin_envoi();
}

bool Ruvo::renommer_envoi() {
    const std::string temporaire = nom_temporaire_;
    if (temporaire.empty()) return true;
    const int numero = transfert_no_;
    // The server's count first, where it gives one: a short file is not put in place.
    SEND_FTP("SIZE " + temporaire);
    WAIT_REPLY();
    if (numero != transfert_no_) return false;
    if (code_reponse_ == 213 && taille_213_ >= 0 && taille_213_ != envoye_) {
        echec_transfert(std::to_string(taille_213_) + " octets reçus par le serveur sur " +
                        std::to_string(envoye_));
        return false;
    }
    SEND_FTP("RNFR " + temporaire);
    WAIT_REPLY();
    if (numero != transfert_no_) return false;
    if (code_reponse_ == 350) {
        SEND_FTP("RNTO " + transfert_nom_);
        WAIT_REPLY();
        if (numero != transfert_no_) return false;
    }
    if (!succes(code_reponse_)) {
        echec_transfert(ligne_reponse_.empty() ? "pas de réponse du serveur" : ligne_reponse_);
        return false;
    }
    nom_temporaire_.clear();
    oublier_envoi(envoi_note_);
    return true;
}

void Ruvo::fin_envoi() {
    arreter_veilles();
    if (!renommer_envoi()) return;  // told; the temporary file is gone
    source_up_.reset();
    fin_compte();
    transfert_actif_ = false;
    envoi_termine_ = false;
    ENAB(true);
    SABLIER_OFF();
    suite::step([&] { form_->progress("BAR_UP_DOWN").set_value(0); });
    CMD_DATA.clear();
    TRANSFERT_EN_COURS = false;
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

void Ruvo::inactivite() {
    if (!transfert_actif_) return;
    const std::string raison =
        "aucune donnée depuis " + std::to_string(std::max(1, delai_inactivite_ms / 1000)) + " s";
    couper_transfert(raison);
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

void Ruvo::liste_trop_longue() {
    couper_transfert("");
    suite::host().message_box(
        "Liste du dossier trop longue (plus de " + std::to_string(kListeMaxOctets / 1024 / 1024) +
            " Mo ou de " + std::to_string(kListeMaxLignes) +
            " lignes) : elle n'est pas lue, les listes gardent ce qu'elles montraient.",
        suite::MsgButtons::Ok, kTitreMessages, suite::MsgIcon::Exclamation);
}

}  // namespace ruvo
