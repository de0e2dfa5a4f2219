/*
 * Reads DXF group codes and their values from an input in either the binary or the ASCII form, and
 * writes the ASCII form. dxfReader works out the form once, in commencer, when an input is
 * attached or opened. Each value must then be read after lire_code_groupe, because the current
 * code decides the binary value's type and whether a handle or a structure name is being read. A
 * code can be pushed back once and comes back on the next read. A passage holds the bytes read
 * between CommencerPassage and FinirPassage along with the detected form, so Relire can replay
 * them without detecting the form again.
 */
#include "dxf/io.hpp"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>

// ---------------------------------------------------------------- reader

dxfReader::dxfReader() {
    // Room for the usual texts (binary data of a group reads as up to 254 digits), taken
    // once rather than as they grow.
    Ligne.reserve(256);
    // Puts the reader in its starting state before any input is attached.
    Reinitialiser();
}

// Clears all state tied to one input: the form, the pushed-back code, the current code and type,
// the buffered input, the ASCII line state, the byte origin and the pending handle. Noms and
// DernierHandle are left untouched, and it always returns true.
bool dxfReader::Reinitialiser() {
    Binaire = false;
    CodesSur16Bits = false;
    CodeEstRemis = false;
    CodeRemis = 0;
    CodeCourant = 0;
    TypeBinaire = dxfTypeBinaire::Chaine;
    Entree.Vider();
    Ascii.Reinitialiser();
    OrigineOctets = 0;
    HandleEnAttente = false;
    Profondeur = 0;
    return true;
}

// Returns false only for a null stream. An ASCII input is no failure; it only leaves Binaire
// false.
bool dxfReader::Attacher(FILE* flux) {
    if (!Reinitialiser() || !flux) return false;
    // The record list is built on the input's shared memory, with room for 64, only when the input
    // first becomes ready, so attaching again keeps the list already there.
    const bool neuf = !Entree.Pret();
    Entree.Attacher(flux);
    if (neuf) RecordsLus = dxfList<dxfRecord*>(Entree.memoire_partagee().get(), 64);
    Binaire = commencer();
    return true;
}

// Unlike Attacher, this fails when the path cannot be opened.
bool dxfReader::Ouvrir(const std::string& chemin) {
    Reinitialiser();
    const bool neuf = !Entree.Pret();
    if (!Entree.Ouvrir(chemin)) return false;
    if (neuf) RecordsLus = dxfList<dxfRecord*>(Entree.memoire_partagee().get(), 64);
    Binaire = commencer();
    return true;
}

// The record list is dropped before the input's memory that it was built on.
void dxfReader::rendre_memoire() noexcept {
    RecordsLus = dxfList<dxfRecord*>(nullptr, 0);
    Entree.rendre_memoire();
}

// The form is noted at the start so the passage can be replayed with it. Relire restores these
// values instead of calling commencer again.
void dxfReader::CommencerPassage() {
    Entree.CommencerPassage();
    PassageBinaire = Binaire;
    PassageCodes16 = CodesSur16Bits;
    PassageCrSeuls = Ascii.CrSeulsAvant();
}

dxfReader::Passage dxfReader::FinirPassage() {
    Passage p;
    static_cast<dxfEntree::Octets&>(p) = Entree.FinirPassage();
    p.Binaire = PassageBinaire;
    p.CodesSur16Bits = PassageCodes16;
    p.CrSeuls = PassageCrSeuls;
    return p;
}

// Noms is cleared so no handle is noted while replaying bytes that were already read once.
void dxfReader::Relire(const Passage& passage) {
    Reinitialiser();
    Entree.Relire(passage);
    Binaire = passage.Binaire;
    CodesSur16Bits = passage.CodesSur16Bits;
    Ascii.PoserCrSeuls(passage.CrSeuls);
    Noms = nullptr;
}

// Returns true for a binary input: the 18 signature bytes, then 4 more bytes that are passed over.
// On any mismatch or short read, the input is rewound to its start, or to just past a UTF-8
// byte-order mark, and is read as ASCII.
bool dxfReader::commencer() {
    static const char signature[] = "AutoCAD Binary DXF";
    for (int i = 0; i < 18; ++i) {
        unsigned char c;
        if (!Entree.Lire(c) || c != static_cast<unsigned char>(signature[i])) {
            // An ASCII drawing saved with a UTF-8 byte-order mark: the mark is no group code.
            size_t n;
            const unsigned char* premiers = Entree.Premiers(n);
            const bool bom =
                n >= 3 && premiers[0] == 0xEF && premiers[1] == 0xBB && premiers[2] == 0xBF;
            Entree.Rembobiner(bom ? 3 : 0);
            return false;
        }
    }
    unsigned char c;
    for (int i = 0; i < 4; ++i)
        if (!Entree.Lire(c)) break;
    // The bytes are counted from the file's start: the header's 22 whatever is left of it.
    OrigineOctets = 22 - Entree.Pris();
    // The next two bytes are only peeked: each byte read is stepped back over, so lire_code_groupe
    // reads the first group code from its first byte.
    unsigned char a, b;
    if (Entree.Lire(a)) {
        if (Entree.Lire(b)) {
            // 2-byte codes: the first code is 0 (00 00) or a comment, 999 (E7 03).
            CodesSur16Bits = (b == 0) || (a == 0xE7 && b == 0x03);
            Entree.Reculer();
        }
        Entree.Reculer();
    }
    return true;
}

// A binary code is one byte, or two little-endian bytes when CodesSur16Bits is set. The value 255
// means a signed 16-bit code follows in two more bytes; in 1-byte mode, FF E8 03 gives 0x03E8,
// which is 1000. Every code returned, pushed back or not, sets CodeCourant, the binary value type
// and whether a handle (group 5) is pending.
bool dxfReader::lire_code_groupe(int32_t& code) {
    if (CodeEstRemis) {
        CodeEstRemis = false;
        code = CodeRemis;
    } else if (Binaire) {
        unsigned char a, b;
        if (!Entree.Lire(a)) return false;
        int32_t valeur = a;
        if (CodesSur16Bits) {
            if (!Entree.Lire(b)) return false;
            valeur = a | (b << 8);
        }
        if (valeur == 255) {
            if (!Entree.Lire(a) || !Entree.Lire(b)) return false;
            valeur = static_cast<int16_t>(static_cast<uint16_t>(a | (b << 8)));
        }
        code = valeur;
    } else if (!Ascii.Code(Entree, Ligne, code)) {
        return false;
    }
    CodeCourant = code;
    TypeBinaire = type_binaire(code);
    HandleEnAttente = (code == 5);
    return true;
}

// There is only one slot: a second call before the next read replaces the first code.
void dxfReader::RemettreCodeGroupe(int32_t code) {
    CodeRemis = code;
    CodeEstRemis = true;
}

// Runs after every text read into Ligne.
void dxfReader::noter_chaine() {
    // Group 0 names the structure (SECTION, ENDSEC, EOF, entity names): some CAD
    // programs write it with trailing blanks, which are no part of the name.
    if (CodeCourant == 0)
        while (!Ligne.empty() && (Ligne.back() == ' ' || Ligne.back() == '\t')) Ligne.pop_back();
    if (HandleEnAttente) {
        HandleEnAttente = false;
        if (Noms) noter_handle(Ligne.data(), Ligne.size());
    }
}

// A handle's hexadecimal digits (after blanks and a 0x); a text that is none, or beyond 32
// bits, is no handle.
void dxfReader::noter_handle(const char* texte, size_t n) {
    const char* const fin = texte + n;
    while (texte < fin && (*texte == ' ' || *texte == '\t')) ++texte;
    // Example: " 0x1A3" has its blank and 0x skipped and gives 419. A text with no hexadecimal
    // digit at that point makes from_chars fail, and nothing is noted.
    if (fin - texte >= 2 && texte[0] == '0' && (texte[1] == 'x' || texte[1] == 'X')) texte += 2;
    uint64_t valeur = 0;
    auto r = std::from_chars(texte, fin, valeur, 16);
    if (r.ec != std::errc() || valeur > 0xFFFFFFFFu) return;
    const int32_t handle = static_cast<int32_t>(static_cast<uint32_t>(valeur));
    // DernierHandle keeps the largest handle noted so far.
    if (handle >= DernierHandle) DernierHandle = handle;
}

// Returns a pointer into the input's own bytes instead of a copy in Ligne, with the length in n.
// It returns null for ASCII input, a pushed-back code, a non-string value, or group 0, whose name
// needs the blank trimming that only noter_chaine does on Ligne.
const char* dxfReader::TexteEnPlace(size_t& n) {
    if (!Binaire || CodeEstRemis || TypeBinaire != dxfTypeBinaire::Chaine || CodeCourant == 0)
        return nullptr;
    const char* texte = dxfbinaire::texte_en_place(Entree, n);
    if (!texte) return nullptr;
    if (HandleEnAttente) {
        HandleEnAttente = false;
        if (Noms) noter_handle(texte, n);
    }
    return texte;
}

// Writes a binary number's decimal text into the caller's buffer and returns it, with its length
// in n. It returns null, with nothing consumed, for ASCII input, a pushed-back code, a non-numeric
// type, or too few bytes at hand.
const char* dxfReader::NombreEnTexte(char* texte, size_t& n) {
    if (!Binaire || CodeEstRemis) return nullptr;
    size_t taille;
    switch (TypeBinaire) {
        case dxfTypeBinaire::Booleen: taille = 1; break;
        case dxfTypeBinaire::Entier16: taille = 2; break;
        case dxfTypeBinaire::Entier32: taille = 4; break;
        case dxfTypeBinaire::Entier64:
        case dxfTypeBinaire::Double: taille = 8; break;
        default: return nullptr;
    }
    if (Entree.Disponibles() < taille) return nullptr;
    // Its bytes are at hand: they are taken at once.
    int64_t entier = 0;
    double reel = 0;
    dxfbinaire::nombre(Entree, TypeBinaire, &entier, &reel, Ligne);
    char* fin = dxfbinaire::texte_nombre(texte, TypeBinaire, entier, reel);
    *fin = 0;
    n = static_cast<size_t>(fin - texte);
    return texte;
}

// LireChaine and LireTexte differ only in the flag passed to the ASCII reader; for binary input
// they do the same thing. Both return Ligne's text, which is valid until the next read.
const char* dxfReader::LireChaine() {
    const char* s =
        Binaire ? dxfbinaire::texte(Entree, TypeBinaire, Ligne) : Ascii.Texte(Entree, Ligne, true);
    if (!s) return nullptr;
    noter_chaine();
    return Ligne.c_str();
}

const char* dxfReader::LireTexte() {
    const char* s =
        Binaire ? dxfbinaire::texte(Entree, TypeBinaire, Ligne) : Ascii.Texte(Entree, Ligne, false);
    if (!s) return nullptr;
    noter_chaine();
    return Ligne.c_str();
}

// The value is consumed before its range is checked, so a value out of range is read past and
// false is returned.
bool dxfReader::LireEntier(int64_t& valeur, int64_t min, int64_t max) {
    if (Binaire) {
        // The usual 16- or 32-bit integer, its bytes at hand: taken where it lies.
        const unsigned char* p = Entree.Ici();
        if (TypeBinaire == dxfTypeBinaire::Entier16 && Entree.Disponibles() >= 2) {
            valeur = dxfdetail::entier16_binaire(p);
            Entree.Avancer(2);
        } else if (TypeBinaire == dxfTypeBinaire::Entier32 && Entree.Disponibles() >= 4) {
            valeur = dxfdetail::entier32_binaire(p);
            Entree.Avancer(4);
        } else if (!dxfbinaire::nombre(Entree, TypeBinaire, &valeur, nullptr, Ligne)) {
            return false;
        }
    } else if (!Ascii.Entier(Entree, valeur)) {
        return false;
    }
    return valeur >= min && valeur <= max;
}

bool dxfReader::LireEntier8(int8_t& valeur) {
    int64_t v;
    // Example: 200 fails here, even though the input has already moved past it.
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
    // Example: 4294967295 is kept as the bit pattern 0xFFFFFFFF, which is -1.
    valeur = static_cast<int32_t>(static_cast<uint32_t>(v));
    return true;
}

// In both forms the value is read as a double and then narrowed by reel_en_flottant, whose result
// is returned.
bool dxfReader::LireReel(float& valeur) {
    double d;
    if (Binaire) {
        // The usual real, its bytes at hand: taken where they lie.
        if (Entree.Disponibles() >= 8 && TypeBinaire == dxfTypeBinaire::Double) {
            d = dxfdetail::reel_binaire(Entree.Ici());
            Entree.Avancer(8);
        } else {
            int64_t entier;
            if (!dxfbinaire::nombre(Entree, TypeBinaire, &entier, &d, Ligne)) return false;
        }
    } else if (!Ascii.Reel(Entree, d)) {
        return false;
    }
    return dxfdetail::reel_en_flottant(d, valeur);
}

bool dxfReader::SauterReel() {
    // A binary real's width depends on its type, so it is read in full and dropped.
    if (Binaire) {
        float f;
        return LireReel(f);
    }
    return Ascii.PasserReel(Entree);
}

bool dxfReader::SauterChaine() {
    // Group 0 names what follows and a handle is noted by the drawing: their texts are read.
    if (HandleEnAttente || CodeCourant == 0) return LireChaine() != nullptr;
    // In binary, a string is passed over without being stored, binary data goes through its own
    // skipper, and any other type is decoded into Ligne and dropped.
    if (Binaire) {
        switch (TypeBinaire) {
            case dxfTypeBinaire::Chaine: return dxfbinaire::chaine(Entree, nullptr);
            case dxfTypeBinaire::Octets: return dxfbinaire::passer_octets(Entree);
            default: return dxfbinaire::texte(Entree, TypeBinaire, Ligne) != nullptr;
        }
    }
    return Ascii.PasserTexte(Entree);
}

// ---------------------------------------------------------------- texts

std::string dxfDecoderCarets(std::string_view t) {
    // Turns caret notation back into control characters. A caret followed by a character from '@'
    // to '_' gives that character minus 64, so "^J" gives a line feed. "^ " gives a lone caret.
    // Any other caret, and one at the text's end, is kept as it is.
    std::string r;
    r.reserve(t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '^' && i + 1 < t.size()) {
            const unsigned char s = static_cast<unsigned char>(t[i + 1]);
            if (s == ' ') {
                r += '^';
                ++i;
                continue;
            }
            if (s >= '@' && s <= '_') {
                r += static_cast<char>(s - '@');
                ++i;
                continue;
            }
        }
        r += c;
    }
    return r;
}

// ---------------------------------------------------------------- writer

bool dxfWriter::EcrireLigne(const char* texte, size_t longueur) {
    // Nothing is written without a stream. An empty text still writes its line end.
    if (!Flux) return false;
    if (longueur && std::fwrite(texte, 1, longueur, Flux) != longueur) return false;
    return std::fputc('\n', Flux) != EOF;
}

bool dxfWriter::EcrireCodeGroupe(int32_t code) {
    char texte[32];
    // Right-aligned in at least three columns: 8 becomes "  8", while 1000 stays "1000".
    int n = std::snprintf(texte, sizeof texte, "%3d", code);
    return EcrireLigne(texte, static_cast<size_t>(n));
}

// 8- and 16-bit values take the 32-bit path, so they give the same text.
bool dxfWriter::EcrireEntier8(int8_t valeur) { return EcrireEntier32(valeur); }

bool dxfWriter::EcrireEntier16(int16_t valeur) { return EcrireEntier32(valeur); }

bool dxfWriter::EcrireEntier32(int32_t valeur) {
    char texte[32];
    // At least six columns wide: 1 becomes "     1".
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
    // Whole values below a million get one decimal in fixed form, so 5 becomes "5.0". Every other
    // value takes the shortest text that reads back to the same float, so 0.1f becomes "0.1". A
    // NaN therefore becomes "0.0", and an infinity becomes the largest finite float of its sign.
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
    // A null text is written as an empty line.
    if (!texte) texte = "";
    const size_t n = std::strlen(texte);
    // Texts are written as they are held, in the caret notation of ASCII drawings; a line
    // end that a text was given would end its line, and takes that notation too.
    if (!std::memchr(texte, '\n', n) && !std::memchr(texte, '\r', n)) return EcrireLigne(texte, n);
    std::string t;
    t.reserve(n + 8);
    for (size_t i = 0; i < n; ++i) {
        // Example: "a\nb" is written as "a^Jb", and a carriage return as "^M"; dxfDecoderCarets
        // turns both back. Carets already in the text are written unchanged.
        if (texte[i] == '\n' || texte[i] == '\r')
            t += '^', t += static_cast<char>(texte[i] + '@');
        else
            t += texte[i];
    }
    return EcrireLigne(t.data(), t.size());
}
