#include "dxf/io.hpp"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>

#include <sys/stat.h>

#include "dxf/drawing.hpp"
#include "suite/large_pages.hpp"
#include "suite/textfile.hpp"

// ---------------------------------------------------------------- reader

dxfReader::dxfReader() { Reinitialiser(); }

dxfReader::~dxfReader() {
    if (FluxPropre) std::fclose(FluxPropre);
}

bool dxfReader::Reinitialiser() {
    Binaire = false;
    CodesSur16Bits = false;
    CodeEstRemis = false;
    CodeRemis = 0;
    CodeCourant = 0;
    if (FluxPropre) std::fclose(FluxPropre);
    FluxPropre = nullptr;
    Contenu.reset();
    Flux = nullptr;
    Tampon = nullptr;
    Position = 0;
    Remplissage = 0;
    Capacite = 0;
    DebutPassage = 0;
    NumeroLigne = 0;
    HandleEnAttente = false;
    Profondeur = 0;
    LigneLue = 0;
    DernierOctet = 0;
    CrSeuls = false;
    return true;
}

bool dxfReader::Attacher(FILE* flux) {
    if (!Reinitialiser() || !charger(flux)) return false;
    Binaire = DetecterBinaire();
    return true;
}

bool dxfReader::Ouvrir(const std::string& chemin) {
    FILE* f = suite::fopen_regular(chemin);
    if (!f) {
        Reinitialiser();
        return false;
    }
    if (!Attacher(f)) {
        std::fclose(f);
        return false;
    }
    FluxPropre = f;
    return true;
}

namespace {

// The bytes of an input, read into address space reserved for all of them: what is read
// never moves, and only what is read takes memory.
struct Entree {
    explicit Entree(size_t n) : Capacite(n), Octets(suite::reserve_address_space(n)) {}
    ~Entree() { suite::release_reserved(Octets, Capacite); }
    Entree(const Entree&) = delete;
    Entree& operator=(const Entree&) = delete;
    size_t Capacite;
    void* Octets;
};

// A stream of unknown length is read up to this.
constexpr size_t kCapaciteFlux = size_t(1) << 34;
// Bytes read from the stream at a time, as the reading goes on.
constexpr size_t kLecture = size_t(1) << 18;

}  // namespace

// The input is read as the reading goes, from where the stream stands, into one block where
// it stays: a regular file or a stream that can seek up to its length, another stream up
// to kCapaciteFlux.
bool dxfReader::charger(FILE* flux) {
    if (!flux) return false;
    size_t capacite = kCapaciteFlux;
    const int fd = ::fileno(flux);
    struct stat etat {};
    const long debut = std::ftell(flux);
    if (debut >= 0) {
        if (fd >= 0 && ::fstat(fd, &etat) == 0 && S_ISREG(etat.st_mode)) {
            if (etat.st_size >= debut) capacite = static_cast<size_t>(etat.st_size - debut);
        } else if (fd < 0 && std::fseek(flux, 0, SEEK_END) == 0) {
            const long fin = std::ftell(flux);
            if (std::fseek(flux, debut, SEEK_SET) != 0) return false;
            if (fin >= debut) capacite = static_cast<size_t>(fin - debut);
        }
    }
    // Where address space is counted as memory (strict overcommit), a stream of unknown
    // length gets what the system grants.
    for (;;) {
        try {
            auto entree = std::make_shared<Entree>(capacite);
            Tampon = static_cast<const unsigned char*>(entree->Octets);
            Capacite = capacite;
            Contenu = std::move(entree);
            break;
        } catch (const std::bad_alloc&) {
            if (capacite <= kLecture) return false;
            capacite /= 16;
        }
    }
    Flux = flux;
    Position = 0;
    Remplissage = 0;
    return true;
}

bool dxfReader::Remplir() {
    if (!Flux || Remplissage >= Capacite) return false;
    const size_t voulu = std::min(kLecture, Capacite - Remplissage);
    auto* vers = const_cast<unsigned char*>(Tampon) + Remplissage;
    const size_t n = std::fread(vers, 1, voulu, Flux);
    if (n == 0) {
        Flux = nullptr;  // the end (or an error): what was read is all there is
        return false;
    }
    Remplissage += n;
    DernierOctet = Tampon[Remplissage - 1];
    return true;
}

void dxfReader::CommencerPassage() {
    DebutPassage = Position;
    PassageBinaire = Binaire;
    PassageCodes16 = CodesSur16Bits;
    PassageCrSeuls = CrSeuls;
}

dxfReader::Passage dxfReader::FinirPassage() {
    Passage p;
    p.Proprietaire = Contenu;
    p.Debut = Tampon + DebutPassage;
    p.Taille = Position > DebutPassage ? Position - DebutPassage : 0;
    p.Binaire = PassageBinaire;
    p.CodesSur16Bits = PassageCodes16;
    p.CrSeuls = PassageCrSeuls;
    return p;
}

void dxfReader::Relire(const Passage& passage) {
    Reinitialiser();
    Contenu = passage.Proprietaire;
    Tampon = passage.Debut;
    Remplissage = passage.Taille;
    if (Remplissage) DernierOctet = Tampon[Remplissage - 1];
    Binaire = passage.Binaire;
    CodesSur16Bits = passage.CodesSur16Bits;
    CrSeuls = passage.CrSeuls;
    Dessin = nullptr;
}

bool dxfReader::DetecterBinaire() {
    static const char signature[] = "AutoCAD Binary DXF";
    for (int i = 0; i < 18; ++i) {
        unsigned char c;
        if (!lire_octet(c) || c != static_cast<unsigned char>(signature[i])) {
            Position = 0;
            NumeroLigne = 0;
            // An ASCII drawing saved with a UTF-8 byte-order mark: the mark is no group code.
            if (Remplissage >= 3 && Tampon[0] == 0xEF && Tampon[1] == 0xBB && Tampon[2] == 0xBF)
                Position = 3;
            return false;
        }
    }
    unsigned char c;
    for (int i = 0; i < 4; ++i)
        if (!lire_octet(c)) break;
    NumeroLigne = 22;
    unsigned char a, b;
    if (lire_octet(a)) {
        if (lire_octet(b)) {
            // 2-byte codes: the first code is 0 (00 00) or a comment, 999 (E7 03).
            CodesSur16Bits = (b == 0) || (a == 0xE7 && b == 0x03);
            remettre_octet();
        }
        remettre_octet();
    }
    return true;
}

dxfTypeBinaire dxfReader::type_binaire(int32_t code) {
    using T = dxfTypeBinaire;
    if (code >= 10 && code <= 59) return T::Double;
    if (code >= 60 && code <= 79) return T::Entier16;
    if (code >= 90 && code <= 99) return T::Entier32;
    if (code >= 110 && code <= 149) return T::Double;
    if (code >= 160 && code <= 169) return T::Entier64;
    if (code >= 170 && code <= 179) return T::Entier16;
    if (code >= 210 && code <= 239) return T::Double;
    if (code >= 270 && code <= 289) return T::Entier16;
    if (code >= 290 && code <= 299) return T::Booleen;
    if (code >= 310 && code <= 319) return T::Octets;
    if (code >= 370 && code <= 389) return T::Entier16;
    if (code >= 400 && code <= 409) return T::Entier16;
    if (code >= 420 && code <= 429) return T::Entier32;
    if (code >= 440 && code <= 459) return T::Entier32;
    if (code >= 460 && code <= 469) return T::Double;
    if (code == 1004) return T::Octets;
    if (code >= 1010 && code <= 1059) return T::Double;
    if (code >= 1060 && code <= 1070) return T::Entier16;
    if (code == 1071) return T::Entier32;
    return T::Chaine;
}

bool dxfReader::LireCodeGroupe(int32_t& code) {
    if (CodeEstRemis) {
        CodeEstRemis = false;
        code = CodeRemis;
    } else if (Binaire) {
        unsigned char a, b;
        if (!lire_octet(a)) return false;
        int32_t valeur = a;
        if (CodesSur16Bits) {
            if (!lire_octet(b)) return false;
            valeur = a | (b << 8);
        }
        if (valeur == 255) {
            if (!lire_octet(a) || !lire_octet(b)) return false;
            valeur = static_cast<int16_t>(static_cast<uint16_t>(a | (b << 8)));
        }
        code = valeur;
    } else {
        for (;;) {
            int64_t valeur;
            debut_lecture();
            if (!lire_entier_ascii(valeur) || valeur < INT32_MIN || valeur > INT32_MAX)
                return false;
            if (valeur != 999) {
                code = static_cast<int32_t>(valeur);
                break;
            }
            // Comments are dropped wherever they stand in ASCII files.
            if (!lire_chaine_ascii(false)) return false;
        }
    }
    CodeCourant = code;
    HandleEnAttente = (code == 5);
    return true;
}

int64_t dxfReader::LigneErreur() const { return Binaire ? NumeroLigne : LigneLue; }

// Nothing left: a read that fails here fails at the end of the file's last line.
void dxfReader::debut_lecture_en_fin() {
    if (Remplir()) {
        LigneLue = NumeroLigne + 1;
        return;
    }
    const bool finie = DernierOctet == '\n' || DernierOctet == '\r';
    LigneLue = finie ? NumeroLigne : NumeroLigne + 1;
    if (LigneLue < 1) LigneLue = 1;
}

void dxfReader::RemettreCodeGroupe(int32_t code) {
    CodeRemis = code;
    CodeEstRemis = true;
}

static bool est_blanc(unsigned char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

void dxfReader::sauter_blancs() {
    unsigned char c;
    while (voir_octet(c) && est_blanc(c)) prendre_octet();
}

bool dxfReader::FinDeLigne() {
    unsigned char c;
    for (;;) {
        if (!lire_octet(c)) return true;  // last line without a line end
        if (c == '\n' || c == '\r') break;
    }
    if (c == '\r') {
        // CR LF, and CR CR LF as some programs write it, end one line. Without a LF
        // after them each CR ends a line of its own: a file with CR line ends keeps
        // its empty lines (an empty value).
        unsigned char suivant;
        if (CrSeuls) {
            // Inside a run of CRs already seen not to end in CR CR LF: one byte ahead is
            // enough (the run is not scanned again at each of its lines).
            const bool lu = voir_octet(suivant);
            CrSeuls = lu && suivant == '\r';
            if (lu && suivant == '\n') prendre_octet();
        } else {
            // The CRs ahead are looked at up to a few (so that a hostile run of them
            // costs neither time nor memory), then put back unless a LF follows them.
            constexpr int32_t CrMax = 64;
            int32_t suivants = 0;
            bool lu;
            while ((lu = voir_octet(suivant)) && suivant == '\r' && suivants < CrMax) {
                prendre_octet();
                ++suivants;
            }
            if (lu && suivant == '\n') {
                prendre_octet();
            } else {
                for (int32_t i = 0; i < suivants; ++i) remettre_octet();
                CrSeuls = suivants > 0;
            }
        }
    }
    ++NumeroLigne;
    return true;
}

static bool est_chiffre_hexa(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool dxfReader::jeton_entier(int64_t& valeur) {
    sauter_blancs();
    unsigned char c;
    bool negatif = false;
    if (!voir_octet(c)) return false;
    if (c == '-' || c == '+') {
        negatif = (c == '-');
        prendre_octet();
        if (!voir_octet(c)) return false;
    }
    if (c < '0' || c > '9') return false;
    prendre_octet();
    int base = 10;
    uint64_t v = 0;
    int32_t chiffres = 1;
    if (c == '0') {
        unsigned char x;
        if (voir_octet(x) && x == 'x') {
            prendre_octet();
            base = 16;
            chiffres = 0;
        }
    } else {
        v = c - '0';
    }
    // Leading zeros are decimal: a 0 prefix does not make the number octal.
    bool depasse = false;
    while (voir_octet(c)) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && est_chiffre_hexa(c))
            d = (c | 0x20) - 'a' + 10;
        else
            break;
        prendre_octet();
        if (++chiffres > TailleJeton) return false;
        if (v > (UINT64_C(1) << 40))
            depasse = true;
        else
            v = v * base + d;
    }
    if (chiffres == 0 || depasse) return false;
    valeur = negatif ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
    return true;
}

bool dxfReader::lire_entier_ascii(int64_t& valeur) {
    if (!jeton_entier(valeur)) return false;
    return FinDeLigne();
}

bool dxfReader::jeton_reel(double& valeur) {
    sauter_blancs();
    char jeton[TailleJeton + 2];
    int32_t n = 0;
    unsigned char c;
    auto garder = [&](unsigned char ch) {
        if (n >= TailleJeton) return false;
        jeton[n++] = static_cast<char>(ch);
        return true;
    };
    // Takes the byte seen and looks at the next one.
    auto suivant = [&]() {
        prendre_octet();
        return voir_octet(c);
    };
    bool avoir = voir_octet(c);
    if (avoir && (c == '-' || c == '+')) {
        if (c == '-' && !garder(c)) return false;
        avoir = suivant();
    }
    int32_t entiers = 0, decimales = 0;
    while (avoir && c >= '0' && c <= '9') {
        if (!garder(c)) return false;
        ++entiers;
        avoir = suivant();
    }
    if (avoir && c == '.') {
        if (!garder(c)) return false;
        avoir = suivant();
        while (avoir && c >= '0' && c <= '9') {
            if (!garder(c)) return false;
            ++decimales;
            avoir = suivant();
        }
    }
    if (entiers == 0 && decimales == 0) return false;
    if (avoir && (c == 'e' || c == 'E')) {
        if (!garder('e')) return false;
        avoir = suivant();
        if (avoir && (c == '-' || c == '+')) {
            if (!garder(c)) return false;
            avoir = suivant();
        }
        int32_t exposant = 0;
        while (avoir && c >= '0' && c <= '9') {
            if (!garder(c)) return false;
            ++exposant;
            avoir = suivant();
        }
        if (exposant == 0) return false;
    }
    jeton[n] = 0;
    const char* debut = jeton;
    // Single precision is the destination: parsed as a float, one rounding only. Only
    // a value beyond a float's range goes through a double (clamped or refused later).
    float f;
    auto rf = std::from_chars(debut, jeton + n, f);
    if (rf.ec == std::errc()) {
        valeur = f;
        return true;
    }
    auto r = std::from_chars(debut, jeton + n, valeur);
    if (r.ec == std::errc::result_out_of_range) {
        // Beyond a double: the decimal magnitude tells an overflow (refused later)
        // from an underflow (zero).
        int64_t magnitude = 0;
        bool significatif = false;
        const char* p = jeton + (jeton[0] == '-' ? 1 : 0);
        for (; *p >= '0' && *p <= '9'; ++p) {
            if (*p != '0') significatif = true;
            if (significatif) ++magnitude;
        }
        if (*p == '.') {
            for (++p; *p >= '0' && *p <= '9'; ++p) {
                if (significatif) break;
                if (*p != '0')
                    significatif = true;
                else
                    --magnitude;
            }
            while (*p >= '0' && *p <= '9') ++p;
        }
        if (*p == 'e') {
            ++p;
            bool moins = (*p == '-');
            if (*p == '-' || *p == '+') ++p;
            int64_t e = 0;
            for (; *p >= '0' && *p <= '9'; ++p)
                if (e < 100000) e = e * 10 + (*p - '0');
            magnitude += moins ? -e : e;
        }
        valeur = (significatif && magnitude > 0) ? HUGE_VAL : 0.0;
        if (jeton[0] == '-') valeur = -valeur;
        return true;
    }
    return r.ec == std::errc();
}

bool dxfReader::lire_reel_ascii(double& valeur) {
    if (!jeton_reel(valeur)) return false;
    return FinDeLigne();
}

void dxfReader::noter_chaine() {
    // Group 0 names the structure (SECTION, ENDSEC, EOF, entity names): some CAD
    // programs write it with trailing blanks, which are no part of the name.
    if (CodeCourant == 0)
        while (!Ligne.empty() && (Ligne.back() == ' ' || Ligne.back() == '\t')) Ligne.pop_back();
    if (HandleEnAttente) {
        HandleEnAttente = false;
        if (Dessin) Dessin->NoterHandle(Ligne.c_str());
    }
}

const char* dxfReader::lire_chaine_ascii(bool sauterBlancs) {
    bool lu = false;
    unsigned char c;
    if (sauterBlancs) {
        while (voir_octet(c)) {
            lu = true;
            if (!est_blanc(c)) break;
            prendre_octet();
        }
    }
    Ligne.clear();
    // The text is taken from the input a run at a time.
    while (Position < Remplissage || Remplir()) {
        const unsigned char* debut = Tampon + Position;
        const size_t place = static_cast<size_t>(TailleLigne) - Ligne.size();
        const size_t dispo = Remplissage - Position;
        const unsigned char* fin = debut + (dispo < place ? dispo : place);
        // The text ends at a LF, a CR or a NUL, whichever comes first.
        const unsigned char* p = fin;
        for (const int arret : {'\n', '\r', '\0'})
            if (const void* q = std::memchr(debut, arret, static_cast<size_t>(p - debut)))
                p = static_cast<const unsigned char*>(q);
        Ligne.append(reinterpret_cast<const char*>(debut), static_cast<size_t>(p - debut));
        Position += static_cast<size_t>(p - debut);
        lu = true;
        if (p < fin) {
            if (*p == 0) ++Position;  // a NUL ends the text; a line end is read below
            break;
        }
        if (static_cast<int32_t>(Ligne.size()) >= TailleLigne) break;
    }
    if (!lu) return nullptr;  // end of input: no value
    FinDeLigne();
    return Ligne.c_str();
}

static const char HEXA[] = "0123456789ABCDEF";

const char* dxfReader::lire_chaine_binaire() {
    Ligne.clear();
    unsigned char c;
    switch (type_binaire(CodeCourant)) {
        case dxfTypeBinaire::Chaine:
            // A binary string is read whole, whatever its length.
            for (;;) {
                if (!lire_octet(c)) return nullptr;
                if (c == 0) break;
                Ligne.push_back(static_cast<char>(c));
            }
            break;
        case dxfTypeBinaire::Octets: {
            unsigned char longueur;
            if (!lire_octet(longueur)) return nullptr;
            for (int i = 0; i < longueur; ++i) {
                if (!lire_octet(c)) return nullptr;
                Ligne.push_back(HEXA[c >> 4]);
                Ligne.push_back(HEXA[c & 15]);
            }
            break;
        }
        default: {
            int64_t entier = 0;
            double reel = 0;
            bool estReel = type_binaire(CodeCourant) == dxfTypeBinaire::Double;
            if (!lire_binaire_numerique(&entier, &reel)) return nullptr;
            char texte[64];
            auto r = estReel ? std::to_chars(texte, texte + sizeof texte, reel)
                             : std::to_chars(texte, texte + sizeof texte, entier);
            Ligne.assign(texte, r.ptr);
            break;
        }
    }
    return Ligne.c_str();
}

// ASCII files write a control character of a text as a caret and a letter ("^J" for a line
// feed) and a caret as "^ "; any other caret stays as it is.
static void decoder_carets(std::string& t) {
    if (!std::memchr(t.data(), '^', t.size())) return;
    size_t o = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '^' && i + 1 < t.size()) {
            const unsigned char s = static_cast<unsigned char>(t[i + 1]);
            if (s == ' ') {
                t[o++] = '^';
                ++i;
                continue;
            }
            if (s >= '@' && s <= '_') {
                t[o++] = static_cast<char>(s - '@');
                ++i;
                continue;
            }
        }
        t[o++] = c;
    }
    t.resize(o);
}

const char* dxfReader::LireChaine() {
    if (!Binaire) debut_lecture();
    const char* s = Binaire ? lire_chaine_binaire() : lire_chaine_ascii(true);
    if (!s) return nullptr;
    if (!Binaire) decoder_carets(Ligne);
    noter_chaine();
    return Ligne.c_str();
}

const char* dxfReader::LireTexte() {
    if (!Binaire) debut_lecture();
    const char* s = Binaire ? lire_chaine_binaire() : lire_chaine_ascii(false);
    if (!s) return nullptr;
    if (!Binaire) decoder_carets(Ligne);
    noter_chaine();
    return Ligne.c_str();
}

// Reads a binary value of the current group code's type as a number; strings
// are parsed as ASCII numbers. `reel` receives doubles (and integers, widened).
bool dxfReader::lire_binaire_numerique(int64_t* entier, double* reel) {
    unsigned char o[8];
    auto lire = [&](int n) {
        for (int i = 0; i < n; ++i)
            if (!lire_octet(o[i])) return false;
        return true;
    };
    uint64_t brut = 0;
    switch (type_binaire(CodeCourant)) {
        case dxfTypeBinaire::Booleen:
            if (!lire(1)) return false;
            if (entier) *entier = o[0];
            if (reel) *reel = o[0];
            return true;
        case dxfTypeBinaire::Entier16:
            if (!lire(2)) return false;
            if (entier) *entier = static_cast<int16_t>(static_cast<uint16_t>(o[0] | (o[1] << 8)));
            if (reel) *reel = static_cast<int16_t>(static_cast<uint16_t>(o[0] | (o[1] << 8)));
            return true;
        case dxfTypeBinaire::Entier32:
            if (!lire(4)) return false;
            for (int i = 3; i >= 0; --i) brut = (brut << 8) | o[i];
            if (entier) *entier = static_cast<int32_t>(static_cast<uint32_t>(brut));
            if (reel) *reel = static_cast<int32_t>(static_cast<uint32_t>(brut));
            return true;
        case dxfTypeBinaire::Entier64:
            if (!lire(8)) return false;
            for (int i = 7; i >= 0; --i) brut = (brut << 8) | o[i];
            if (entier) *entier = static_cast<int64_t>(brut);
            if (reel) *reel = static_cast<double>(static_cast<int64_t>(brut));
            return true;
        case dxfTypeBinaire::Double: {
            if (!lire(8)) return false;
            for (int i = 7; i >= 0; --i) brut = (brut << 8) | o[i];
            double d;
            std::memcpy(&d, &brut, sizeof d);
            if (!reel) return false;  // a real where an integer is expected
            *reel = d;
            return true;
        }
        case dxfTypeBinaire::Octets: return false;
        case dxfTypeBinaire::Chaine:
        default: {
            const char* s = lire_chaine_binaire();
            if (!s) return false;
            const char* fin = s + std::strlen(s);
            while (*s == ' ' || *s == '\t') ++s;
            if (*s == '+') ++s;
            if (entier) {
                auto r = std::from_chars(s, fin, *entier);
                if (r.ec == std::errc() && r.ptr != s) {
                    if (reel) *reel = static_cast<double>(*entier);
                    return true;
                }
                if (!reel) return false;
            }
            auto r = std::from_chars(s, fin, *reel);
            return r.ec == std::errc() && r.ptr != s;
        }
    }
}

bool dxfReader::LireEntier(int64_t& valeur, int64_t min, int64_t max) {
    if (Binaire) {
        if (!lire_binaire_numerique(&valeur, nullptr)) return false;
    } else {
        debut_lecture();
        if (!lire_entier_ascii(valeur)) return false;
    }
    return valeur >= min && valeur <= max;
}

bool dxfReader::LireEntier8(int8_t& valeur) {
    int64_t v;
    if (!LireEntier(v, -128, 127)) return false;
    valeur = static_cast<int8_t>(v);
    return true;
}

bool dxfReader::LireEntier16(int16_t& valeur) {
    int64_t v;
    if (!LireEntier(v, -32768, 32767)) return false;
    valeur = static_cast<int16_t>(v);
    return true;
}

bool dxfReader::LireEntier32(int32_t& valeur) {
    int64_t v;
    // Values up to 0xFFFFFFFF are taken as their 32-bit pattern (colours written unsigned).
    if (!LireEntier(v, INT32_MIN, UINT32_MAX)) return false;
    valeur = static_cast<int32_t>(static_cast<uint32_t>(v));
    return true;
}

bool dxfReader::lire_reel_flottant(float& valeur) {
    double d;
    if (Binaire) {
        int64_t entier;
        if (!lire_binaire_numerique(&entier, &d)) return false;
    } else {
        debut_lecture();
        if (!lire_reel_ascii(d)) return false;
    }
    // NaN and infinities are refused; finite values beyond single precision are clamped.
    if (!std::isfinite(d)) return false;
    if (d > FLT_MAX) d = FLT_MAX;
    if (d < -FLT_MAX) d = -FLT_MAX;
    valeur = static_cast<float>(d);
    return true;
}

bool dxfReader::LireReel(float& valeur) { return lire_reel_flottant(valeur); }

bool dxfReader::LireDouble(float& valeur) { return lire_reel_flottant(valeur); }

// ---------------------------------------------------------------- writer

bool dxfWriter::EcrireLigne(const char* texte, size_t longueur) {
    if (!Flux) return false;
    if (longueur && std::fwrite(texte, 1, longueur, Flux) != longueur) return false;
    return std::fputc('\n', Flux) != EOF;
}

bool dxfWriter::EcrireCodeGroupe(int32_t code) {
    char texte[32];
    int n = std::snprintf(texte, sizeof texte, "%3d", code);
    return EcrireLigne(texte, static_cast<size_t>(n));
}

bool dxfWriter::EcrireEntier8(int8_t valeur) { return EcrireEntier32(valeur); }

bool dxfWriter::EcrireEntier16(int16_t valeur) { return EcrireEntier32(valeur); }

bool dxfWriter::EcrireEntier32(int32_t valeur) {
    char texte[32];
    int n = std::snprintf(texte, sizeof texte, "%6d", valeur);
    return EcrireLigne(texte, static_cast<size_t>(n));
}

std::string dxfWriter::texte_reel(float valeur) {
    // Never write a value that cannot be read back.
    if (std::isnan(valeur)) valeur = 0;
    if (std::isinf(valeur)) valeur = valeur > 0 ? FLT_MAX : -FLT_MAX;
    char texte[64];
    double d = valeur;
    std::to_chars_result r;
    if (std::fabs(d) < 1000000 && d == std::floor(d))
        r = std::to_chars(texte, texte + sizeof texte, d, std::chars_format::fixed, 1);
    else
        r = std::to_chars(texte, texte + sizeof texte, valeur);  // shortest exact text
    return std::string(texte, r.ptr);
}

bool dxfWriter::EcrireReel(float valeur) {
    std::string t = texte_reel(valeur);
    return EcrireLigne(t.data(), t.size());
}

bool dxfWriter::EcrireChaine(const char* texte) {
    if (!texte) texte = "";
    const size_t n = std::strlen(texte);
    bool brut = true;
    for (size_t i = 0; i < n && brut; ++i)
        brut = static_cast<unsigned char>(texte[i]) >= 0x20 && texte[i] != '^';
    if (brut) return EcrireLigne(texte, n);
    // A line feed in a text would end its line: control characters and carets are
    // written as an ASCII file writes them (caret notation), and read back so.
    std::string t;
    t.reserve(n + 8);
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(texte[i]);
        if (c < 0x20)
            t += '^', t += static_cast<char>(c + '@');
        else if (c == '^')
            t += "^ ";
        else
            t += static_cast<char>(c);
    }
    return EcrireLigne(t.data(), t.size());
}
