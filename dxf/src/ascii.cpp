#include <charconv>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dxf/formes.hpp"

// The whole token is read where it lies: the input has room for it.
static_assert(dxfLignesAscii::TailleJeton + 4 <= dxfEntree::AssurerMax);

namespace {

bool est_blanc(unsigned char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

bool est_chiffre_hexa(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The first LF or CR in [p, fin), and NUL too when `nul`; fin when there is none. Sixteen
// bytes are looked at a time: most of a drawing's bytes lie in long lines of hex digits.
const unsigned char* fin_de_ligne(const unsigned char* p, const unsigned char* fin, bool nul) {
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
    const __m128i zero = nul ? _mm_setzero_si128() : lf;
    for (; fin - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i m = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)),
                                       _mm_cmpeq_epi8(v, zero));
        if (const int bits = _mm_movemask_epi8(m)) return p + __builtin_ctz(bits);
    }
#endif
    while (p < fin && *p != '\n' && *p != '\r' && !(nul && *p == 0)) ++p;
    return p;
}

}  // namespace

bool dxfLignesAscii::code_general(dxfEntree& e, std::string& ligne, int32_t& code) {
    for (;;) {
        int64_t valeur;
        commencer(e);
        int32_t court;
        if (code_court(e, court)) {
            valeur = court;
        } else if (!jeton_entier(e, valeur) || !fin_de_ligne(e) || valeur < INT32_MIN ||
                   valeur > INT32_MAX) {
            return false;
        }
        if (valeur != 999) {
            code = static_cast<int32_t>(valeur);
            return true;
        }
        // Comments are dropped wherever they stand in ASCII files.
        if (!texte(e, ligne, false)) return false;
    }
}

// Nothing left: a read that fails here fails at the end of the file's last line.
void dxfLignesAscii::debut_en_fin(dxfEntree& e) {
    if (e.Remplir()) {
        Lue = Numero + 1;
        return;
    }
    const bool finie = e.DernierOctet() == '\n' || e.DernierOctet() == '\r';
    Lue = finie ? Numero : Numero + 1;
    if (Lue < 1) Lue = 1;
}

void dxfLignesAscii::sauter_blancs(dxfEntree& e) {
    for (;;) {
        const unsigned char* p = e.Ici();
        const unsigned char* fin = e.Fin();
        while (p < fin && est_blanc(*p)) ++p;
        e.AllerA(p);
        if (p < fin || !e.Remplir()) return;
    }
}

bool dxfLignesAscii::fin_de_ligne(dxfEntree& e) {
    // The rest of the line is skipped, whatever it holds, up to a bound no drawing
    // comes near: an input with no line end is refused rather than read to its end.
    unsigned char c;
    size_t saute = 0;
    for (;;) {
        const unsigned char* fin = e.Fin();
        const unsigned char* q = ::fin_de_ligne(e.Ici(), fin, false);
        if (q < fin) {
            e.AllerA(q);
            break;
        }
        saute += e.Disponibles();
        e.AllerA(fin);
        if (saute > static_cast<size_t>(dxfdetail::kSautMax)) return false;
        if (!e.Remplir()) return true;  // last line without a line end
    }
    c = *e.Ici();
    e.Avancer(1);
    if (c == '\r') {
        // CR LF, and CR CR LF as some programs write it, end one line. Without a LF
        // after them each CR ends a line of its own: a file with CR line ends keeps
        // its empty lines (an empty value).
        unsigned char suivant;
        if (CrSeuls) {
            // Inside a run of CRs already seen not to end in CR CR LF: one byte ahead is
            // enough (the run is not scanned again at each of its lines).
            const bool lu = e.Voir(suivant);
            CrSeuls = lu && suivant == '\r';
            if (lu && suivant == '\n') e.Avancer(1);
        } else {
            // The CRs ahead are looked at up to a few (so that a hostile run of them
            // costs neither time nor memory), then put back unless a LF follows them.
            constexpr int32_t CrMax = 64;
            int32_t suivants = 0;
            bool lu;
            while ((lu = e.Voir(suivant)) && suivant == '\r' && suivants < CrMax) {
                e.Avancer(1);
                ++suivants;
            }
            if (lu && suivant == '\n') {
                e.Avancer(1);
            } else {
                for (int32_t i = 0; i < suivants; ++i) e.Reculer();
                CrSeuls = suivants > 0;
            }
        }
    }
    ++Numero;
    return true;
}

bool dxfLignesAscii::jeton_entier(dxfEntree& e, int64_t& valeur) {
    sauter_blancs(e);
    // The whole token is in the buffer (it is refused beyond TailleJeton digits), unless
    // the input ends first: it is read where it lies.
    e.Assurer(static_cast<size_t>(TailleJeton) + 4);
    const unsigned char* p = e.Ici();
    const unsigned char* const fin = e.Fin();
    bool negatif = false;
    if (p < fin && (*p == '-' || *p == '+')) negatif = *p++ == '-';
    if (p >= fin || *p < '0' || *p > '9') return false;
    int base = 10;
    uint64_t v = 0;
    int32_t chiffres = 1;
    if (*p == '0' && p + 1 < fin && p[1] == 'x') {
        p += 2;
        base = 16;
        chiffres = 0;
    } else {
        v = *p++ - '0';
    }
    // Leading zeros are decimal: a 0 prefix does not make the number octal.
    bool depasse = false;
    for (; p < fin; ++p) {
        const unsigned char c = *p;
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && est_chiffre_hexa(c))
            d = (c | 0x20) - 'a' + 10;
        else
            break;
        if (++chiffres > TailleJeton) return false;
        if (v > (UINT64_C(1) << 40))
            depasse = true;
        else
            v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    }
    e.AllerA(p);
    if (chiffres == 0 || depasse) return false;
    valeur = negatif ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
    return true;
}

bool dxfLignesAscii::Entier(dxfEntree& e, int64_t& valeur) {
    commencer(e);
    if (!jeton_entier(e, valeur)) return false;
    return fin_de_ligne(e);
}

bool dxfLignesAscii::jeton_reel(dxfEntree& e, double& valeur, bool convertir) {
    sauter_blancs(e);
    // Read where it lies, as the integers are: the token's syntax is checked here, and its
    // text converted without a copy.
    e.Assurer(static_cast<size_t>(TailleJeton) + 4);
    const unsigned char* p = e.Ici();
    const unsigned char* const fin = e.Fin();
    auto chiffres = [&] {
        const unsigned char* d = p;
        while (p < fin && *p >= '0' && *p <= '9') ++p;
        return p - d;
    };
    const unsigned char* debut = p;
    if (p < fin && *p == '+')
        debut = ++p;  // a plus sign is no part of the number's text
    else if (p < fin && *p == '-')
        ++p;
    const auto entiers = chiffres();
    std::ptrdiff_t decimales = 0;
    if (p < fin && *p == '.') {
        ++p;
        decimales = chiffres();
    }
    if (entiers == 0 && decimales == 0) return false;
    bool exposant = false;
    if (p < fin && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < fin && (*p == '-' || *p == '+')) ++p;
        if (chiffres() == 0) return false;
        exposant = true;
    }
    const int32_t n = static_cast<int32_t>(p - debut);
    e.AllerA(p);
    if (n > TailleJeton) return false;
    // Only checked: a number without exponent and of fewer digits than a double's range
    // holds is a finite value whatever they are.
    if (!convertir && !exposant && entiers < 300) {
        valeur = 0;
        return true;
    }
    char jeton[TailleJeton + 2];
    const char* texte = reinterpret_cast<const char*>(debut);
    // Single precision is the destination: parsed as a float, one rounding only. Only
    // a value beyond a float's range goes through a double (clamped or refused later).
    float f;
    auto rf = std::from_chars(texte, texte + n, f);
    if (rf.ec == std::errc()) {
        valeur = f;
        return true;
    }
    auto r = std::from_chars(texte, texte + n, valeur);
    if (r.ec == std::errc::result_out_of_range) {
        std::memcpy(jeton, texte, static_cast<size_t>(n));
        jeton[n] = 0;
        for (int32_t i = 0; i < n; ++i)
            if (jeton[i] == 'E') jeton[i] = 'e';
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
            int64_t puissance = 0;
            for (; *p >= '0' && *p <= '9'; ++p)
                if (puissance < 100000) puissance = puissance * 10 + (*p - '0');
            magnitude += moins ? -puissance : puissance;
        }
        valeur = (significatif && magnitude > 0) ? HUGE_VAL : 0.0;
        if (jeton[0] == '-') valeur = -valeur;
        return true;
    }
    return r.ec == std::errc();
}

bool dxfLignesAscii::Reel(dxfEntree& e, double& valeur) {
    commencer(e);
    if (!jeton_reel(e, valeur, true)) return false;
    return fin_de_ligne(e);
}

bool dxfLignesAscii::PasserReel(dxfEntree& e) {
    double d;
    commencer(e);
    return jeton_reel(e, d, false) && std::isfinite(d) && fin_de_ligne(e);
}

bool dxfLignesAscii::PasserTexte(dxfEntree& e) {
    // As Texte takes it: no value at the end of the input; else the text (up to a LF, a CR
    // or a NUL) and the rest of its line go.
    commencer(e);
    if (e.AuBout() && !e.Remplir()) return false;
    return fin_de_ligne(e);
}

const char* dxfLignesAscii::texte(dxfEntree& e, std::string& ligne, bool sauterBlancs) {
    bool lu = false;
    unsigned char c;
    if (sauterBlancs) {
        while (e.Voir(c)) {
            lu = true;
            if (!est_blanc(c)) break;
            e.Avancer(1);
        }
    }
    ligne.clear();
    // The text is taken from the input a run at a time, whole, up to the bound on a line:
    // a text comes back as long as it was written.
    while (!e.AuBout() || e.Remplir()) {
        const unsigned char* debut = e.Ici();
        const unsigned char* fin = e.Fin();
        // The text ends at a LF, a CR or a NUL, whichever comes first.
        const unsigned char* p = ::fin_de_ligne(debut, fin, true);
        ligne.append(reinterpret_cast<const char*>(debut), static_cast<size_t>(p - debut));
        e.AllerA(p);
        lu = true;
        if (ligne.size() > static_cast<size_t>(dxfdetail::kSautMax)) return nullptr;
        if (p < fin) {
            if (*p == 0) e.Avancer(1);  // a NUL ends the text; a line end is read below
            break;
        }
    }
    if (!lu) return nullptr;  // end of input: no value
    if (!fin_de_ligne(e)) return nullptr;
    return ligne.c_str();
}
