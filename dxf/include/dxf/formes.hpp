#pragma once
// The two forms a drawing is written in. ASCII: each group code and each value on a line of
// its own, numbers as text (dxfLignesAscii reads them); binary: codes of one or two bytes and
// values of the width their code gives, strings up to a NUL (dxfbinaire reads them).

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "dxf/entree.hpp"

// Value types of group codes in binary DXF.
enum class dxfTypeBinaire : uint8_t {
    Chaine,
    Double,
    Entier16,
    Entier32,
    Entier64,
    Booleen,
    Octets
};

namespace dxfdetail {

// Longest run of bytes skipped to find the end of a line (ASCII) or of a string (binary), and
// longest text: beyond it the input is refused rather than read to its end.
inline constexpr int64_t kSautMax = int64_t(1) << 20;

constexpr dxfTypeBinaire type_binaire_de(int32_t code) {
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

// The width of each group code's binary value, looked up once per group when it is read.
inline constexpr int32_t kDernierCodeType = 1071;
struct TableTypesBinaires {
    dxfTypeBinaire type[kDernierCodeType + 1];
    constexpr TableTypesBinaires() : type() {
        for (int32_t c = 0; c <= kDernierCodeType; ++c) type[c] = type_binaire_de(c);
    }
};
inline constexpr TableTypesBinaires kTypesBinaires;

// The real written little-endian in 8 bytes, read at once.
inline double reel_binaire(const unsigned char* p) {
    uint64_t brut;
    std::memcpy(&brut, p, sizeof brut);
    if constexpr (std::endian::native == std::endian::big) brut = __builtin_bswap64(brut);
    double d;
    std::memcpy(&d, &brut, sizeof d);
    return d;
}

// The integers written little-endian in 2 and 4 bytes.
inline int16_t entier16_binaire(const unsigned char* p) {
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}
inline int32_t entier32_binaire(const unsigned char* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | uint32_t(p[1]) << 8 |
                                uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// A real as the model keeps it: NaN and infinities refused (false), finite values beyond
// single precision clamped.
inline bool reel_en_flottant(double d, float& valeur) {
    if (!std::isfinite(d)) return false;
    if (d > FLT_MAX) d = FLT_MAX;
    if (d < -FLT_MAX) d = -FLT_MAX;
    valeur = static_cast<float>(d);
    return true;
}

}  // namespace dxfdetail

// The ASCII form, read from the input it is handed: the lines it has ended are counted, for
// messages and for the line where a read began.
class dxfLignesAscii {
public:
    static constexpr int32_t TailleJeton = 511;  // longest numeric token accepted

    void Reinitialiser() {
        Numero = 0;
        Lue = 0;
        CrSeuls = false;
    }
    // A group code; comments (group 999) are dropped wherever they stand, their text read
    // into `ligne`. The usual code line is read here, where it lies: a code is read for
    // each value.
    bool Code(dxfEntree& e, std::string& ligne, int32_t& code) {
        if (!e.AuBout()) {
            Lue = Numero + 1;
            if (code_court(e, code)) return true;
        }
        return code_general(e, ligne, code);
    }
    bool Entier(dxfEntree& e, int64_t& valeur);
    bool Reel(dxfEntree& e, double& valeur);
    // A real checked as Reel checks it, and passed over.
    bool PasserReel(dxfEntree& e);
    // The text of a line (up to a LF, a CR or a NUL) into `ligne`, the blanks before it
    // skipped when `sauterBlancs`; null at the end of the input.
    const char* Texte(dxfEntree& e, std::string& ligne, bool sauterBlancs) {
        commencer(e);
        return texte(e, ligne, sauterBlancs);
    }
    // A text checked as Texte takes it, and passed over with the rest of its line.
    bool PasserTexte(dxfEntree& e);

    // Lines ended so far.
    int64_t Lignes() const { return Numero; }
    // The line (counted from 1) on which the last read began, or the last line when it found
    // the end of the input.
    int64_t LigneLue() const { return Lue; }
    // Whether the CRs ahead are line ends of their own (a span kept as read starts so).
    bool CrSeulsAvant() const { return CrSeuls; }
    void PoserCrSeuls(bool crSeuls) { CrSeuls = crSeuls; }

private:
    // Start of a read: notes the line where its text is.
    void commencer(dxfEntree& e) {
        if (e.AuBout())
            debut_en_fin(e);
        else
            Lue = Numero + 1;
    }
    void debut_en_fin(dxfEntree& e);
    // The usual group code line: up to three blanks, one to four decimal digits (no leading
    // zero but a lone 0) and a LF or CR LF, read where it lies. Anything else, and a
    // comment's code, takes the general way, which gives the same value.
    bool code_court(dxfEntree& e, int32_t& code) {
        if (e.Disponibles() < 10 || CrSeuls) return false;
        const unsigned char* p = e.Ici();
        const unsigned char* debut = p;
        while (*p == ' ' && p - debut < 3) ++p;
        if (*p < '0' || *p > '9' || (*p == '0' && p[1] >= '0' && p[1] <= '9')) return false;
        int32_t v = 0;
        const unsigned char* chiffres = p;
        while (*p >= '0' && *p <= '9' && p - chiffres < 4) v = v * 10 + (*p++ - '0');
        if (*p == '\n') {
            ++p;
        } else if (*p == '\r' && p[1] == '\n') {
            p += 2;
        } else {
            return false;
        }
        if (v == 999) return false;
        e.AllerA(p);
        ++Numero;
        code = v;
        return true;
    }
    bool code_general(dxfEntree& e, std::string& ligne, int32_t& code);
    void sauter_blancs(dxfEntree& e);
    bool fin_de_ligne(dxfEntree& e);
    bool jeton_entier(dxfEntree& e, int64_t& valeur);
    bool jeton_reel(dxfEntree& e, double& valeur, bool convertir);
    const char* texte(dxfEntree& e, std::string& ligne, bool sauterBlancs);

    int64_t Numero = 0;    // lines ended
    int64_t Lue = 0;       // line of the last read begun
    bool CrSeuls = false;  // the CRs ahead are line ends of their own
};

// The binary form's values, read from the input they are handed at the value of a group whose
// type is `type`.
namespace dxfbinaire {

// A string up to its NUL, added to `texte` when given, in the caret notation of ASCII
// drawings: its control characters as "^J" (a line feed), its carets as "^ ". False at an
// input that ends first, or that skips more than kSautMax bytes.
bool chaine(dxfEntree& e, std::string* texte);
// The usual text (a string whose NUL is at hand, with nothing in it to put into the caret
// notation), taken where it lies, its length in n; null, nothing taken, for any other.
const char* texte_en_place(dxfEntree& e, size_t& n);
// The value as a text into `ligne`: a string in the caret notation, data as hexadecimal
// digits, a number as the shortest text that reads back as its value; null when it cannot be
// read.
const char* texte(dxfEntree& e, dxfTypeBinaire type, std::string& ligne);
// The value as a number: integers into `entier` and, widened, `reel`; a real into `reel`
// only (false without it); a string read as an ASCII number (through `ligne`).
bool nombre(dxfEntree& e, dxfTypeBinaire type, int64_t* entier, double* reel, std::string& ligne);
// The text of a number as `texte` writes it, from `texte` (room for 63 characters); its end.
char* texte_nombre(char* texte, dxfTypeBinaire type, int64_t entier, double reel);
// Data passed over: its length byte and its bytes.
bool passer_octets(dxfEntree& e);

}  // namespace dxfbinaire
