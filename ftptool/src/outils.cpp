#include "outils.hpp"

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "suite/numbers.hpp"
#include "suite/textfile.hpp"

namespace ruvo {

std::string trim(std::string_view s) {
    std::size_t a = s.find_first_not_of(" \t");
    if (a == std::string_view::npos) return {};
    std::size_t b = s.find_last_not_of(" \t");
    return std::string(s.substr(a, b - a + 1));
}

std::string majuscules(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = char(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

std::string minuscules(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = char(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

bool commence_par(std::string_view s, std::string_view debut) {
    return s.size() >= debut.size() && minuscules(s.substr(0, debut.size())) == minuscules(debut);
}

bool finit_par(std::string_view s, std::string_view fin) {
    return s.size() >= fin.size() && minuscules(s.substr(s.size() - fin.size())) == minuscules(fin);
}

std::string Remplace(std::string texte, std::string_view a, std::string_view b) {
    if (a.empty()) return texte;
    if (b.size() < a.size()) {
        // Each replacement shortens the text: searching again from the start ends. The first
        // occurrence can only end where the text rebuilt so far ends, so the text is rebuilt
        // left to right and `a` replaced as soon as the rebuilt text ends with it, b going
        // back in front of what is left to read: the same result, each byte handled a bounded
        // number of times rather than the whole text moved at each replacement.
        const std::size_t premier = texte.find(a);
        if (premier == std::string::npos) return texte;
        std::string r = texte.substr(0, premier);
        r.reserve(texte.size());
        std::string a_lire(texte.rbegin(), texte.rend() - long(premier));  // next at the back
        while (!a_lire.empty()) {
            r.push_back(a_lire.back());
            a_lire.pop_back();
            if (r.size() >= a.size() && std::string_view(r).substr(r.size() - a.size()) == a) {
                r.resize(r.size() - a.size());
                a_lire.append(b.rbegin(), b.rend());
            }
        }
        return r;
    }
    // A replacement as long as the searched text may rebuild it across its own edges,
    // and searching again from the start would never end: one left-to-right pass.
    std::string r;
    std::size_t p = 0;
    for (std::size_t q; (q = texte.find(a, p)) != std::string::npos; p = q + a.size()) {
        r.append(texte, p, q - p);
        r.append(b);
    }
    r.append(texte, p);
    return r;
}

namespace {
std::size_t derniere_barre(std::string_view chemin) { return chemin.find_last_of("\\/"); }
}  // namespace

std::string extract_REP(std::string_view chemin) {
    std::size_t p = derniere_barre(chemin);
    if (p == std::string_view::npos) return trim(chemin);
    return std::string(chemin.substr(0, p + 1));
}

std::string extract_NAME(std::string_view chemin) {
    std::size_t p = derniere_barre(chemin);
    if (p == std::string_view::npos) return trim(chemin);
    return std::string(chemin.substr(p + 1));
}

double nombre_tolerant(std::string_view s) {
    // Blanks are skipped anywhere; the number's characters are gathered and read with
    // from_chars, which does not follow the desktop's locale.
    std::string n;
    std::size_t i = 0;
    auto blancs = [&] {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    };
    auto chiffres = [&] {
        bool vu = false;
        for (blancs(); i < s.size() && s[i] >= '0' && s[i] <= '9'; blancs()) n += s[i++], vu = true;
        return vu;
    };
    blancs();
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        if (s[i] == '-') n += '-';
        ++i;
    }
    bool vu = chiffres();
    if (i < s.size() && s[i] == '.') {
        n += '.';
        ++i;
        vu = chiffres() || vu;
    }
    if (!vu) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        const std::size_t avant_i = i, avant_n = n.size();
        n += 'e';
        ++i;
        blancs();
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) n += s[i++];
        if (!chiffres()) {
            i = avant_i;
            n.resize(avant_n);
        }
    }
    double v = 0;
    if (std::from_chars(n.data(), n.data() + n.size(), v).ec != std::errc()) return 0;
    return v;
}

std::string texte_lbl(const std::string& titre, int32_t taille, bool mo_seulement) {
    double octets = std::max<double>(taille, 1024);
    double mo = octets / 1024.0 / 1024.0;
    const char* masque = (taille > 1000000 || mo_seulement) ? "0.0" : "0.000";
    return titre + " (" + suite::format_mask(mo, masque) + " Mo)";
}

int32_t code_taille(double octets) {
    if (!(octets >= 0)) return 0;
    if (octets < 1024) return -int32_t(octets);
    double k = std::nearbyint(octets / 1024.0);
    return k > 2147483647.0 ? 2147483647 : int32_t(k);
}

int32_t octets_du_code(int32_t code) {
    if (code < 0) return -code;
    int64_t o = int64_t(code) * 1024;
    return o > 2147483647 ? 2147483647 : int32_t(o);
}

bool nom_sur(std::string_view nom) {
    if (nom.empty() || nom == "." || nom == "..") return false;
    for (char c : nom)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return true;
}

// --- listing ---------------------------------------------------------------------------------------

namespace {
// Mid$ with 1-based start; positions before 1 are cut away as the caller's arithmetic may
// fall before the line.
std::string mid(const std::string& s, long debut, long n = -1) {
    if (n == 0) return {};
    long fin = n < 0 ? long(s.size()) : debut + n - 1;
    if (debut < 1) debut = 1;
    if (debut > long(s.size()) || fin < debut) return {};
    fin = std::min<long>(fin, long(s.size()));
    return s.substr(std::size_t(debut - 1), std::size_t(fin - debut + 1));
}

// Each control character in caret notation, as text tools show it (^M a CR, ^I a TAB, ^?
// DEL): plain characters that every font draws and every file system takes.
std::string controles_visibles(const std::string& s) {
    std::string r;
    r.reserve(s.size());
    for (const char c : s) {
        const auto o = static_cast<unsigned char>(c);
        if (o < 0x20 || o == 0x7F) {
            r += '^';
            r += char(o ^ 0x40);
        } else {
            r += c;
        }
    }
    return r;
}

// Characters of a UTF-8 text: its bytes that do not go on a character begun before.
std::size_t caracteres(std::string_view utf8) {
    return std::size_t(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

char quatrieme_avant_fin(const std::string& s) { return s.size() >= 4 ? s[s.size() - 4] : '\0'; }

// The size is the field before the date (month, day, time), whatever the widths of the
// owner and group columns: servers pad them differently.
std::string champ_avant_date(const std::string& ligne, std::size_t deux_points) {
    long p = long(deux_points);
    auto passer = [&](bool blancs) {
        while (p >= 0 && (ligne[std::size_t(p)] == ' ') == blancs) --p;
    };
    passer(false);                             // the time
    for (int champ = 0; champ < 2; ++champ) {  // the day, then the month
        passer(true);
        passer(false);
    }
    passer(true);
    const long fin = p;
    passer(false);
    return fin < 0 ? std::string() : ligne.substr(std::size_t(p + 1), std::size_t(fin - p));
}

// A bank entry older than six months shows its year where the time would be: no colon
// to count from. Its name follows the eighth column and its size is the fifth.
bool par_champs(const std::string& ligne, Entree& e) {
    std::size_t p = 0;
    std::string taille;
    for (int champ = 1; champ <= 8; ++champ) {
        p = ligne.find_first_not_of(' ', p);
        if (p == std::string::npos) return false;
        std::size_t fin = ligne.find(' ', p);
        if (fin == std::string::npos) return false;
        if (champ == 5) taille = ligne.substr(p, fin - p);
        p = fin + 1;
    }
    e.nom = ligne.substr(p);
    e.octets = int64_t(std::clamp(nombre_tolerant(taille), 0.0, 9e15));
    e.code = code_taille(nombre_tolerant(taille));
    return true;
}
}  // namespace

Listing analyser_liste(std::string_view octets, ModeListe mode, bool expert) {
    Listing r;
    // Lines end at LF, a CR before it going with it: a CR inside a name stays in the name.
    // A listing without any LF ends its lines at CR.
    const bool lf = octets.find('\n') != std::string_view::npos;
    std::size_t a = 0;
    while (a <= octets.size()) {
        std::size_t b = octets.find(lf ? '\n' : '\r', a);
        if (b == std::string::npos) b = octets.size();
        std::string_view brute = octets.substr(a, b - a);
        a = b + 1;
        if (lf && !brute.empty() && brute.back() == '\r') brute.remove_suffix(1);
        if (brute.empty()) continue;
        // Each name in its own encoding: one older name among UTF-8 names garbles no other,
        // and UTF-8 names are read as such whether the server announced UTF-8 or not.
        const bool cp1252 = !est_utf8(brute);
        const std::string ligne = cp1252 ? suite::cp1252_to_utf8(brute) : std::string(brute);
        std::size_t deux_points = ligne.find(':');
        long k = deux_points == std::string::npos ? 0 : long(deux_points) + 1;
        if (expert && mode == ModeListe::Clients) {
            std::string t = trim(ligne);
            if (t.find("drwx") == std::string::npos || t.back() == '.') continue;
            std::size_t blanc = t.rfind(' ');
            if (blanc == std::string::npos || blanc == 0 || blanc + 1 == t.size()) continue;
            std::string nom = t.substr(blanc + 1);
            if (!nom_sur(nom)) continue;
            r.clients.push_back(" " + nom);
            continue;
        }
        if (quatrieme_avant_fin(ligne) != '.') continue;
        if (!(expert && mode == ModeListe::Banque) && k == 0) continue;
        Entree e;
        if (k > 0) {
            e.nom = mid(ligne, k + 4);
            const double taille = nombre_tolerant(champ_avant_date(ligne, std::size_t(k - 1)));
            e.octets = int64_t(std::clamp(taille, 0.0, 9e15));
            e.code = code_taille(taille);
        } else if (!par_champs(ligne, e)) {
            continue;
        }
        // The name goes back to the server in the bytes it came in, the line's own end (each
        // byte of a Windows-1252 line is one character of its text). Its control characters (a
        // CR, a TAB) are shown, in the lists and as the file's name on this PC: two files may
        // show alike, never share their bytes.
        e.brut = cp1252 ? std::string(brute.substr(brute.size() - caracteres(e.nom))) : e.nom;
        e.nom = controles_visibles(e.nom);
        if (!nom_sur(e.nom)) continue;
        if (expert && mode == ModeListe::Banque) {
            r.banque.push_back(e);
            continue;
        }
        bool garder = finit_par(e.nom, ".exe") || commence_par(e.nom, "update");
        if (expert) garder = garder || commence_par(e.nom, "journal") || finit_par(e.nom, ".zip");
        if (garder) r.fichiers.push_back(e);
    }
    return r;
}

bool est_utf8(std::string_view octets) {
    const QByteArray b(octets.data(), qsizetype(octets.size()));
    return QString::fromUtf8(b).toUtf8() == b;
}

std::string texte_serveur(std::string_view octets) {
    // Bytes that are not UTF-8 come from a server that said UTF-8 but kept an older name.
    std::string r;
    r.reserve(octets.size());
    std::size_t a = 0;
    while (a < octets.size()) {
        std::size_t b = octets.find('\n', a);
        b = b == std::string_view::npos ? octets.size() : b + 1;
        const std::string_view l = octets.substr(a, b - a);
        if (est_utf8(l))
            r += l;
        else
            r += suite::cp1252_to_utf8(l);
        a = b;
    }
    return r;
}

void LecteurReponses::ajouter(std::string_view octets) {
    if (exces_ != Exces::Aucun) return;
    // What was handed out goes once it is most of the buffer: each byte moves a bounded
    // number of times.
    if (debut_ > 0 && debut_ >= tampon_.size() / 2) {
        tampon_.erase(0, debut_);
        cherche_ -= debut_;
        debut_ = 0;
    }
    tampon_.append(octets);
}

bool LecteurReponses::ligne(std::string& sortie) {
    if (exces_ != Exces::Aucun) return false;
    const std::size_t lf = tampon_.find('\n', cherche_);
    if (lf == std::string::npos) {
        cherche_ = tampon_.size();
        if (tampon_.size() - debut_ > ligne_max_) exces_ = Exces::Ligne;
        return false;
    }
    std::size_t fin = lf;
    if (fin - debut_ > ligne_max_) {
        exces_ = Exces::Ligne;
        return false;
    }
    if (octets_ + (lf + 1 - debut_) > octets_max_ || lignes_ + 1 > lignes_max_) {
        exces_ = Exces::Reponse;
        return false;
    }
    octets_ += lf + 1 - debut_;
    ++lignes_;
    if (fin > debut_ && tampon_[fin - 1] == '\r') --fin;
    sortie.assign(tampon_, debut_, fin - debut_);
    debut_ = cherche_ = lf + 1;
    return true;
}

void LecteurReponses::commande() { octets_ = lignes_ = 0; }

void LecteurReponses::vider() {
    tampon_.clear();
    debut_ = cherche_ = 0;
    octets_ = lignes_ = 0;
    exces_ = Exces::Aucun;
}

int code_reponse(std::string_view ligne) {
    if (ligne.size() < 3) return 0;
    int code = 0;
    for (int i = 0; i < 3; ++i) {
        const char c = ligne[std::size_t(i)];
        if (c < '0' || c > '9') return 0;
        code = code * 10 + (c - '0');
    }
    return code >= 100 && code < 600 ? code : 0;
}

int64_t taille_annoncee(std::string_view ligne) {
    const std::string t = trim(ligne.size() > 3 ? ligne.substr(3) : std::string_view());
    // 18 digits at most: every such count fits, and no file comes near it.
    if (t.empty() || t.size() > 18) return -1;
    int64_t n = 0;
    for (const char c : t) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

std::string raison_reseau(QAbstractSocket::SocketError erreur, const std::string& texte) {
    // The socket's words tell apart what one code covers (its network errors include an
    // unreachable network, an unreachable host and a connection that timed out); they come
    // in the language Qt speaks to the user, English or its own translation.
    auto dit = [&texte](const char* mots) {
        return texte == mots ||
               texte == QCoreApplication::translate("QNativeSocketEngine", mots).toStdString();
    };
    switch (erreur) {
        case QAbstractSocket::RemoteHostClosedError: return "le serveur a fermé la connexion";
        case QAbstractSocket::ConnectionRefusedError: return "le serveur refuse la connexion";
        case QAbstractSocket::HostNotFoundError: return "serveur introuvable";
        case QAbstractSocket::SocketTimeoutError: return "délai dépassé, le serveur ne répond pas";
        // The system of this PC forbids the connection (a firewall's rule, a route).
        case QAbstractSocket::SocketAccessError: return "connexion interdite sur ce PC";
        case QAbstractSocket::NetworkError:
            if (dit("Network unreachable")) return "réseau inaccessible";
            if (dit("Host unreachable")) return "serveur injoignable";
            if (dit("Connection timed out")) return "délai dépassé, le serveur ne répond pas";
            break;
        default: break;
    }
    return texte;
}

int port_passif(std::string_view reponse) {
    std::string t(reponse);
    std::size_t c2 = t.rfind(',');
    if (c2 == std::string::npos || c2 == 0) return -1;
    std::size_t c1 = t.rfind(',', c2 - 1);
    if (c1 == std::string::npos) return -1;
    double p1 = nombre_tolerant(std::string_view(t).substr(c1 + 1, c2 - c1 - 1));
    double p2 = nombre_tolerant(std::string_view(t).substr(c2 + 1));
    // A digit run cut by the closing bracket reads as the number before it.
    if (p1 < 0 || p1 > 255 || p2 < 0 || p2 > 255) return -1;
    int port = int(p1) * 256 + int(p2);
    return port >= 1 && port <= 65535 ? port : -1;
}

std::string texte_trace(const std::string& texte, bool recu, const std::string& id_proprietaire) {
    std::string t = trim(texte);
    t = Remplace(t, "        ", " ");
    t = Remplace(t, "      ", " ");
    t = Remplace(t, "    ", " ");
    t = Remplace(t, "---", "-");
    t = Remplace(t, "users", "¤");
    t = Remplace(t, "-rw--r--", "rw");
    t = Remplace(t, "drwx-r-x", "drw");
    t = Remplace(t, id_proprietaire, " ");
    t = Remplace(t, "1   ¤", "");
    t = Remplace(t, "2   ¤", "");
    t = Remplace(t, "\n", "\n    ");
    if (recu) t = "  " + t;
    return t;
}

// --- server settings --------------------------------------------------------------------------------

Serveur lire_serveur(const fs::path& fichier, std::string* erreur) {
    Serveur s;
    auto lignes = suite::read_text_lines(fichier);
    if (!lignes) {
        if (erreur) {
            std::error_code ec;
            if (!fs::exists(fichier, ec))
                *erreur = "fichier absent";
            else if (::access(fichier.c_str(), R_OK) != 0)
                *erreur = "lecture refusée à cet utilisateur";
            else
                *erreur = "ce n'est pas un fichier lisible";
        }
        return s;
    }
    for (const std::string& brute : *lignes) {
        std::string l = trim(brute);
        if (l.empty() || l[0] == ';' || l[0] == '#') continue;
        std::size_t eg = l.find('=');
        if (eg == std::string::npos) continue;
        std::string cle = minuscules(trim(l.substr(0, eg)));
        std::string valeur = trim(l.substr(eg + 1));
        if (cle == "host")
            s.hote = valeur;
        else if (cle == "port") {
            double p = nombre_tolerant(valeur);
            if (p >= 1 && p <= 65535) s.port = uint16_t(p);
        } else if (cle == "user")
            s.utilisateur = valeur;
        else if (cle == "password")
            s.mot_de_passe = valeur;
        else if (cle == "owner_id")
            s.id_proprietaire = valeur;
    }
    if (erreur && s.hote.empty()) *erreur = "aucun serveur indiqué (host=)";
    return s;
}

// --- files ---------------------------------------------------------------------------------------------

bool FichierRecu::echec() {
    const int e = errno;
    erreur_ = std::strerror(e);
    if (e == ENOSPC || e == EDQUOT) erreur_ = "disque plein (" + erreur_ + ")";
    return false;
}

bool FichierRecu::ouvrir(const fs::path& cible) {
    annuler();
    erreur_.clear();
    cible_ = cible;
    // A file with no name until it is whole, where the system has them: a program killed
    // meanwhile leaves nothing behind. Elsewhere a hidden temporary name.
    const fs::path dossier = cible.parent_path().empty() ? fs::path(".") : cible.parent_path();
    fd_ = ::open(dossier.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd_ >= 0) return true;
    std::string modele = (dossier / ("." + cible.filename().string() + ".XXXXXX")).string();
    fd_ = ::mkostemp(modele.data(), O_CLOEXEC);
    if (fd_ < 0) return echec();
    temporaire_ = modele;
    return true;
}

bool FichierRecu::ecrire(const char* octets, std::size_t n) {
    if (fd_ < 0) return false;
    while (n > 0) {
        const ssize_t w = ::write(fd_, octets, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return echec();
        }
        octets += w;
        n -= std::size_t(w);
    }
    return true;
}

bool FichierRecu::valider() {
    if (fd_ < 0) return false;
    // The usual permissions of a new file, not the temporary file's private ones.
    const mode_t masque = ::umask(0);
    ::umask(masque);
    bool ok = ::fchmod(fd_, 0666 & ~masque) == 0 && ::fsync(fd_) == 0;
    if (!ok) echec();
    if (ok && temporaire_.empty()) {
        // The nameless file gets a hidden name beside the target, then the target's.
        const std::string fd = "/proc/self/fd/" + std::to_string(fd_);
        for (int essai = 0; ok && temporaire_.empty(); ++essai) {
            const fs::path nom =
                cible_.parent_path() / ("." + cible_.filename().string() + "." +
                                        std::to_string(::getpid()) + "." + std::to_string(essai));
            if (::linkat(AT_FDCWD, fd.c_str(), AT_FDCWD, nom.c_str(), AT_SYMLINK_FOLLOW) == 0)
                temporaire_ = nom;
            else if (errno != EEXIST || essai > 100)
                ok = echec();
        }
    }
    if (::close(fd_) != 0 && ok) ok = echec();
    fd_ = -1;
    if (ok && std::rename(temporaire_.c_str(), cible_.c_str()) != 0) ok = echec();
    if (!ok && !temporaire_.empty()) ::unlink(temporaire_.c_str());
    temporaire_.clear();
    return ok;
}

void FichierRecu::annuler() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporaire_.empty()) ::unlink(temporaire_.c_str());
    temporaire_.clear();
}

int64_t place_libre(const fs::path& dossier) {
    struct statvfs v;
    if (::statvfs(dossier.c_str(), &v) != 0) return -1;
    return int64_t(v.f_bavail) * int64_t(v.f_frsize);
}

bool EXISTE(const fs::path& chemin) {
    const std::string s = chemin.string();
    if (s.empty() || chemin.filename().string().find('.') == std::string::npos) return false;
    std::error_code ec;
    return fs::exists(chemin, ec);
}

bool DIR_EXIST(const fs::path& dossier) {
    std::error_code ec;
    return !dossier.empty() && fs::is_directory(dossier, ec);
}

void KILLER(const fs::path& chemin) {
    if (!EXISTE(chemin)) return;
    std::error_code ec;
    if (fs::is_regular_file(chemin, ec)) fs::remove(chemin, ec);
}

bool File_Copy(const fs::path& source, const fs::path& cible) {
    if (!EXISTE(source)) return false;
    if (minuscules(source.lexically_normal().string()) ==
        minuscules(cible.lexically_normal().string()))
        return false;
    auto octets = suite::read_file(source);
    if (!octets) return false;
    std::error_code ec;
    if (cible.has_parent_path()) fs::create_directories(cible.parent_path(), ec);
    return suite::write_file_atomic(cible, *octets);
}

std::string premiere_ligne(const fs::path& fichier) {
    auto lignes = suite::read_text_lines(fichier);
    if (!lignes || lignes->empty()) return {};
    return lignes->front();
}

std::string article_catalogue(const fs::path& fichier, int32_t n) {
    constexpr std::streamoff kArticle = 80;
    if (n < 1) return {};
    std::ifstream f(fichier, std::ios::binary);
    if (!f) return {};
    std::string tampon(std::size_t(kArticle), ' ');
    f.seekg(std::streamoff(n - 1) * kArticle);
    if (!f) return {};
    f.read(tampon.data(), kArticle);
    std::streamsize lu = f.gcount();
    if (lu <= 0) return {};
    tampon.resize(std::size_t(lu));
    for (char& c : tampon)
        if (c == '\0') c = ' ';
    return trim(suite::cp1252_to_utf8(tampon));
}

bool motif_correspond(std::string_view motif, std::string_view nom) {
    if (motif == "*.*" || motif == "*") return true;
    // Iterative glob with backtracking on the last star.
    std::size_t m = 0, n = 0, etoile = std::string_view::npos, retour = 0;
    auto egal = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    };
    while (n < nom.size()) {
        if (m < motif.size() && (motif[m] == '?' || egal(motif[m], nom[n]))) {
            ++m, ++n;
        } else if (m < motif.size() && motif[m] == '*') {
            etoile = m++;
            retour = n;
        } else if (etoile != std::string_view::npos) {
            m = etoile + 1;
            n = ++retour;
        } else {
            return false;
        }
    }
    while (m < motif.size() && motif[m] == '*') ++m;
    return m == motif.size();
}

int64_t ouvrir_texte(const fs::path& fichier) {
    QString programme = "xdg-open";
    if (const char* v = std::getenv("SUITE_TEXT_VIEWER"); v && *v)
        programme = QString::fromLocal8Bit(v);
    qint64 pid = -1;
    if (!QProcess::startDetached(programme, QStringList{QString::fromStdString(fichier.string())},
                                 QString(), &pid))
        return -1;
    return pid;
}

}  // namespace ruvo
