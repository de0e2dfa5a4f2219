/*
 * Reads the values of a binary drawing from a dxfEntree and gives them back as the text an ASCII
 * drawing would hold. Strings end in a NUL, and their control characters and carets are rewritten
 * in caret notation. Byte blocks carry a one-byte length and become uppercase hex pairs. Numbers
 * are little-endian and are printed with to_chars. texte picks the path by type, chaine takes
 * strings whose NUL is not yet in the buffer, and nombre also parses numbers stored as text by
 * going through texte.
 */
#include <charconv>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dxf/formes.hpp"

namespace {

// The first byte in [p, fin) that a binary drawing's text cannot hold as it is: the NUL that
// ends it, another control character or a caret (the model holds texts in the caret
// notation of ASCII drawings); fin when there is none.
[[gnu::always_inline]] inline const unsigned char* premier_a_encoder(const unsigned char* p,
                                                                     const unsigned char* fin) {
#if defined(__SSE2__)
    // min(v, 0x1F) equals v exactly when v <= 0x1F, so this finds NUL and every other control
    // byte; the comparison is unsigned, so bytes of 0x80 and above pass as they are.
    const __m128i controle = _mm_set1_epi8(0x1F), caret = _mm_set1_epi8('^');
    for (; fin - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i m =
            _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(v, controle), v), _mm_cmpeq_epi8(v, caret));
        // Bit i of the mask is byte i, so the lowest set bit is the first byte found.
        if (const int bits = _mm_movemask_epi8(m)) return p + __builtin_ctz(bits);
    }
#endif
    while (p < fin && *p >= 0x20 && *p != '^') ++p;
    return p;
}

// The two hexadecimal digits of each byte.
struct HexaPaires {
    // Built at compile time: paire[0xA7] is {'A', '7'}.
    char paire[256][2];
    constexpr HexaPaires() : paire() {
        constexpr char chiffres[] = "0123456789ABCDEF";
        for (int o = 0; o < 256; ++o) {
            paire[o][0] = chiffres[o >> 4];
            paire[o][1] = chiffres[o & 15];
        }
    }
};
constexpr HexaPaires kHexaPaires;

}  // namespace

// It is read whole, whatever its length, up to the bound on what is skipped, in the one pass
// that finds its end.
bool dxfbinaire::chaine(dxfEntree& e, std::string* texte) {
    // lus counts the bytes taken while no NUL has been found; the string is refused once it passes
    // kSautMax.
    for (size_t lus = 0;;) {
        if (e.AuBout() && !e.Remplir()) return false;
        const unsigned char* const debut = e.Ici();
        const unsigned char* const fin = e.Fin();
        const unsigned char* nul = nullptr;
        // When only skipping, the NUL is looked for with memchr and nothing is encoded.
        if (!texte) {
            nul = static_cast<const unsigned char*>(std::memchr(debut, 0, size_t(fin - debut)));
        } else {
            for (const unsigned char* p = debut;;) {
                const unsigned char* q = premier_a_encoder(p, fin);
                texte->append(reinterpret_cast<const char*>(p), static_cast<size_t>(q - p));
                if (q == fin) break;
                if (*q == 0) {
                    nul = q;
                    break;
                }
                // The byte plus '@' gives its letter: 0x01 becomes "^A" and a tab (0x09) becomes
                // "^I". A caret itself becomes "^ ".
                const char code[2] = {'^', *q == '^' ? ' ' : static_cast<char>(*q + '@')};
                texte->append(code, 2);
                p = q + 1;
            }
        }
        if (nul) {
            // The input is left just past the NUL, which is no part of the text.
            e.AllerA(nul + 1);
            return true;
        }
        const size_t pris = static_cast<size_t>(fin - debut);
        e.AllerA(fin);
        lus += pris;
        if (lus > static_cast<size_t>(dxfdetail::kSautMax)) return false;
    }
}

// Succeeds only when the NUL is already in the buffer and nothing before it needs encoding. It
// then returns a pointer into the buffer with n not counting the NUL. Otherwise it returns nullptr
// and leaves the input unmoved, so the caller can fall back to chaine.
const char* dxfbinaire::texte_en_place(dxfEntree& e, size_t& n) {
    if (e.AuBout()) return nullptr;
    const unsigned char* debut = e.Ici();
    const unsigned char* fin = e.Fin();
    const unsigned char* q = premier_a_encoder(debut, fin);
    if (q == fin || *q != 0) return nullptr;
    n = static_cast<size_t>(q - debut);
    e.AllerA(q + 1);
    return reinterpret_cast<const char*>(debut);
}

// The caller's buffer must hold 64 chars; the returned end pointer bounds the text, and no NUL is
// written.
char* dxfbinaire::texte_nombre(char* texte, dxfTypeBinaire type, int64_t entier, double reel) {
    return (type == dxfTypeBinaire::Double ? std::to_chars(texte, texte + 63, reel)
                                           : std::to_chars(texte, texte + 63, entier))
        .ptr;
}

const char* dxfbinaire::texte(dxfEntree& e, dxfTypeBinaire type, std::string& ligne) {
    switch (type) {
        case dxfTypeBinaire::Chaine: {
            // The usual text, its NUL at hand and nothing in it to put into the caret
            // notation: taken at once.
            const unsigned char* debut = e.Ici();
            const unsigned char* fin = e.Fin();
            // At the end of the buffer q is fin, so the fast path is skipped and chaine refills
            // the input.
            const unsigned char* q = !e.AuBout() ? premier_a_encoder(debut, fin) : fin;
            if (q < fin && *q == 0) {
                const size_t n = static_cast<size_t>(q - debut);
                ligne.clear();
                ligne.append(reinterpret_cast<const char*>(debut), n);
                e.AllerA(q + 1);
                break;
            }
            ligne.clear();
            // Nothing was consumed above, so chaine starts again from the same byte.
            if (!chaine(e, &ligne)) return nullptr;
            break;
        }
        case dxfTypeBinaire::Octets: {
            ligne.clear();
            unsigned char longueur;
            // The length is one byte, so a block holds at most 255 bytes, written as 510 digits.
            if (!e.Lire(longueur)) return nullptr;
            // Makes all longueur bytes lie together at Ici, so the reads of o[i] below stay in the
            // buffer.
            if (!e.Assurer(longueur)) return nullptr;
            ligne.resize(2 * static_cast<size_t>(longueur));
            // Written a byte's two digits at a time: a drawing's binary data (its preview,
            // proxy graphics) runs to many kilobytes.
            char* d = ligne.data();
            const unsigned char* o = e.Ici();
            size_t i = 0;
#if defined(__SSE2__)
            // Sixteen bytes at a time: each nibble becomes '0' + n, and 7 more past 9.
            const __m128i quinze = _mm_set1_epi8(0x0F), neuf = _mm_set1_epi8(9),
                          zero = _mm_set1_epi8('0'), sept = _mm_set1_epi8(7);
            // Nibble 11 gives 11 + '0' = 0x3B, plus 7 = 'B'; nibble 9 gives '9' with nothing
            // added.
            auto chiffres = [&](__m128i n) {
                return _mm_add_epi8(_mm_add_epi8(n, zero),
                                    _mm_and_si128(_mm_cmpgt_epi8(n, neuf), sept));
            };
            for (; i + 16 <= longueur; i += 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(o + i));
                // The 16-bit shift pulls bits in from the next byte; the mask with 0x0F keeps only
                // this byte's high nibble.
                const __m128i hauts = _mm_and_si128(_mm_srli_epi16(v, 4), quinze);
                const __m128i bas = _mm_and_si128(v, quinze);
                // The unpack puts each byte's high nibble before its low one, so 8 input bytes
                // give 16 digits in order.
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * i),
                                 chiffres(_mm_unpacklo_epi8(hauts, bas)));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * i + 16),
                                 chiffres(_mm_unpackhi_epi8(hauts, bas)));
            }
#endif
            for (; i < longueur; ++i) std::memcpy(d + 2 * i, kHexaPaires.paire[o[i]], 2);
            e.Avancer(longueur);
            break;
        }
        default: {
            ligne.clear();
            int64_t entier = 0;
            double reel = 0;
            if (!nombre(e, type, &entier, &reel, ligne)) return nullptr;
            char texte[64];
            ligne.assign(texte, texte_nombre(texte, type, entier, reel));
            break;
        }
    }
    return ligne.c_str();
}

bool dxfbinaire::nombre(dxfEntree& e, dxfTypeBinaire type, int64_t* entier, double* reel,
                        std::string& ligne) {
    unsigned char o[8];
    auto lire = [&](int n) {
        // Taken at once where they lie, or byte by byte across the end of what was read.
        if (e.Disponibles() >= static_cast<size_t>(n)) {
            std::memcpy(o, e.Ici(), static_cast<size_t>(n));
            e.Avancer(static_cast<size_t>(n));
            return true;
        }
        for (int i = 0; i < n; ++i)
            if (!e.Lire(o[i])) return false;
        return true;
    };
    uint64_t brut = 0;
    switch (type) {
        case dxfTypeBinaire::Booleen:
            if (!lire(1)) return false;
            if (entier) *entier = o[0];
            if (reel) *reel = o[0];
            return true;
        case dxfTypeBinaire::Entier16:
            if (!lire(2)) return false;
            // Little-endian: o[0] is the low byte, and going through uint16_t to int16_t keeps the
            // sign, so FF FF gives -1.
            if (entier) *entier = static_cast<int16_t>(static_cast<uint16_t>(o[0] | (o[1] << 8)));
            if (reel) *reel = static_cast<int16_t>(static_cast<uint16_t>(o[0] | (o[1] << 8)));
            return true;
        case dxfTypeBinaire::Entier32:
            if (!lire(4)) return false;
            // o[3] is shifted in first, so o[0] ends up as the lowest byte.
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
            const double d = dxfdetail::reel_binaire(o);
            // The eight bytes are consumed even when the value is refused.
            if (!reel) return false;  // a real where an integer is expected
            *reel = d;
            return true;
        }
        case dxfTypeBinaire::Octets: return false;
        case dxfTypeBinaire::Chaine:
        default: {
            const char* s = texte(e, type, ligne);
            if (!s) return false;
            const char* fin = s + std::strlen(s);
            while (*s == ' ' || *s == '\t') ++s;
            if (*s == '+') ++s;
            if (entier) {
                // An integer is tried first; the text is read as a real only when no integer is
                // wanted or none parses.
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

// Skips a block the way texte reads one: a length byte, then that many bytes, which must all be
// present.
bool dxfbinaire::passer_octets(dxfEntree& e) {
    unsigned char longueur;
    if (!e.Lire(longueur) || !e.Assurer(longueur)) return false;
    e.Avancer(longueur);
    return true;
}
