// RUVO_'s small text and file helpers, the listing parser and the server settings:
// everything that needs neither the window nor a connection.
#pragma once
#include <QAbstractSocket>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ruvo {

namespace fs = std::filesystem;

// The title of the tool's message boxes.
constexpr const char* kTitreMessages = "RUVO_";

// --- text ------------------------------------------------------------------------------------
std::string trim(std::string_view s);
std::string majuscules(std::string_view s);
std::string minuscules(std::string_view s);
bool commence_par(std::string_view s, std::string_view debut);  // letter case ignored
bool finit_par(std::string_view s, std::string_view fin);       // letter case ignored

// Replaces every a by b, searching again from the start after each replacement. When b
// holds a, that search would never end: a single left-to-right pass is made instead.
std::string Remplace(std::string texte, std::string_view a, std::string_view b);
// Up to and including the last backslash (or slash); without one, the trimmed text.
std::string extract_REP(std::string_view chemin);
// After the last backslash (or slash); without one, the trimmed text.
std::string extract_NAME(std::string_view chemin);

// The tolerant number reading of the settings and listings: leading blanks skipped,
// reading stops at the first character that is not part of a number; nothing gives 0.
double nombre_tolerant(std::string_view s);

// "Envoyer (0.003 Mo)": the transfer label of SET_LBL.
std::string texte_lbl(const std::string& titre, int32_t taille, bool mo_seulement);

// Size code kept with each listed file: below 1024 bytes the byte count negated, else
// the KiB rounded half to even; and back to bytes.
int32_t code_taille(double octets);
int32_t octets_du_code(int32_t code);

// True for a name that may be joined under a local folder or sent as one server name:
// not empty, no slash or backslash, no control character, not "." or "..".
bool nom_sur(std::string_view nom);

// --- the FTP listing ----------------------------------------------------------------------------
// A listed file: its name as shown, and as the server knows it. Commands name the file in
// its own bytes: two files of a folder may show alike (a CR shown as "^M" beside a file truly
// named so, one name in Windows-1252 and another in UTF-8), they never share their bytes.
struct Entree {
    std::string nom;
    int32_t code = 0;    // size code
    int64_t octets = 0;  // the size as listed, -1 unknown
    std::string brut;    // the name's bytes, as listed
};
enum class ModeListe : int16_t { Utilisateur = 0, Banque = 1, Clients = 2 };
struct Listing {
    std::vector<std::string> clients;  // customer folders, each " NAME"
    std::vector<Entree> banque;        // update bank entries
    std::vector<Entree> fichiers;      // files of the shown folder
};
// Parses a Unix long listing as RUVO_ reads it; names that could leave a folder are
// refused. Each line is read in its own encoding (below).
Listing analyser_liste(std::string_view octets, ModeListe mode, bool expert);
// The server's bytes as text, line by line: a line of UTF-8 as it is (many servers send
// UTF-8 names without saying so), any other line as Windows-1252, the suite's code page.
std::string texte_serveur(std::string_view octets);
// The line is UTF-8 as it stands.
bool est_utf8(std::string_view octets);

// --- replies ---------------------------------------------------------------------------------------
// The control connection's bytes cut into lines (a line ends at LF; a CR before it goes),
// within bounds that no real server comes near: a line may not run past kLigneMax bytes,
// and what comes after a command (its reply, however many lines it has, and anything sent
// unasked) may not pass kReponseMaxOctets bytes nor kReponseMaxLignes lines. A server that
// goes past them is told at once, and what it sends is never held beyond them. Reading
// costs each byte a bounded number of times.
class LecteurReponses {
public:
    static constexpr std::size_t kLigneMax = 64 * 1024;
    static constexpr std::size_t kReponseMaxOctets = 1024 * 1024;
    static constexpr std::size_t kReponseMaxLignes = 10000;
    enum class Exces { Aucun, Ligne, Reponse };
    LecteurReponses() = default;
    // Other bounds, for tests.
    LecteurReponses(std::size_t ligne_max, std::size_t octets_max, std::size_t lignes_max)
        : ligne_max_(ligne_max), octets_max_(octets_max), lignes_max_(lignes_max) {}
    void ajouter(std::string_view octets);
    // The next whole line into `sortie`; false when none is whole yet or a bound was passed
    // (exces() says which: nothing more is handed out until vider()).
    bool ligne(std::string& sortie);
    Exces exces() const { return exces_; }
    void commande();  // a command was sent: its reply's count starts
    void vider();     // a new connection
    std::size_t en_attente() const { return tampon_.size() - debut_; }

private:
    std::string tampon_;
    std::size_t debut_ = 0;    // start of the next line
    std::size_t cherche_ = 0;  // where the search for its end goes on
    std::size_t octets_ = 0, lignes_ = 0;
    Exces exces_ = Exces::Aucun;
    std::size_t ligne_max_ = kLigneMax, octets_max_ = kReponseMaxOctets,
                lignes_max_ = kReponseMaxLignes;
};

// The code of a reply line: its first three characters when they are digits (100 to 599),
// else 0, a line that is no reply of its own.
int code_reponse(std::string_view ligne);

// The size of a SIZE reply ("213 1000"): the text after the code is a count of bytes, its
// digits alone; anything else ("213 -1", "213 abc", nothing) is no size, -1.
int64_t taille_annoncee(std::string_view ligne);

// --- the network's reasons ----------------------------------------------------------------------
// Why a connection failed or ended, as the user reads it inside a French message: the
// reasons users meet (closed by the server, refused, timed out, host not found, network or
// host unreachable, forbidden by this PC) in French, any other in the socket's words
// (`texte`).
std::string raison_reseau(QAbstractSocket::SocketError erreur, const std::string& texte);

// --- passive replies ------------------------------------------------------------------------------
// The data port of a "Passive Mode" reply: the last two numbers after commas; -1 when the
// text has no such pair or the port is outside 1..65535.
int port_passif(std::string_view reponse);

// --- the trace -------------------------------------------------------------------------------------
// The trace's text for one call of ADD_DBG (without the line end handling).
std::string texte_trace(const std::string& texte, bool recu, const std::string& id_proprietaire);

// --- the vendor's server --------------------------------------------------------------------------
// Read from the user's RUVO_FTP.SET: "key=value" lines (host, port, user,
// password, owner_id); ";" or "#" starts a comment. A missing file or key leaves the
// value empty (port 21), so that nothing is connected to by accident. When the file cannot
// be read, or names no host, `erreur` (when given) says why, in the user's words.
struct Serveur {
    std::string hote;
    uint16_t port = 21;
    std::string utilisateur;
    std::string mot_de_passe;  // never traced nor shown
    std::string id_proprietaire;
};
Serveur lire_serveur(const fs::path& fichier, std::string* erreur = nullptr);
constexpr const char* kFichierServeur = "RUVO_FTP.SET";

// --- a download's file --------------------------------------------------------------------------
// Written under a temporary name beside its target as the bytes come, and put in place
// whole by valider(); a failure keeps the system's own reason. Gone unless validated.
class FichierRecu {
public:
    FichierRecu() = default;
    FichierRecu(const FichierRecu&) = delete;
    FichierRecu& operator=(const FichierRecu&) = delete;
    ~FichierRecu() { annuler(); }
    bool ouvrir(const fs::path& cible);
    bool ecrire(const char* octets, std::size_t n);
    bool valider();  // flushed to the disk, then renamed over the target
    void annuler();
    // "disque plein (No space left on device)", or the system's reason alone.
    const std::string& erreur() const { return erreur_; }

private:
    bool echec();
    int fd_ = -1;
    fs::path cible_, temporaire_;
    std::string erreur_;
};
// Bytes the user may still write in a folder (statvfs); -1 when unknown.
int64_t place_libre(const fs::path& dossier);

// --- local files ------------------------------------------------------------------------------------
bool EXISTE(const fs::path& chemin);
bool DIR_EXIST(const fs::path& dossier);
void KILLER(const fs::path& chemin);
// Copies when the source exists and the two paths differ ignoring letter case; false when
// nothing was copied.
bool File_Copy(const fs::path& source, const fs::path& cible);
// The first line of a Windows-1252 text file as UTF-8; "" when it cannot be read.
std::string premiere_ligne(const fs::path& fichier);
// Record n (from 1) of a catalogue of 80-byte records, trimmed; "" when unreadable.
std::string article_catalogue(const fs::path& fichier, int32_t n);
// Wildcard match of a file name ("*.*", "*.zip", "DEBUG_V10*.TXT"), letter case ignored;
// "*.*" also matches names without a dot, as the suite's patterns expect.
bool motif_correspond(std::string_view motif, std::string_view nom);

// Starts the text viewer on a file: SUITE_TEXT_VIEWER when set, else xdg-open, with the
// path as its one argument (never through a shell). Returns the child's process id, or
// -1 when it could not be started.
int64_t ouvrir_texte(const fs::path& fichier);

}  // namespace ruvo
