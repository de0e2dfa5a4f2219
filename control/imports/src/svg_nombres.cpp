// Numbers as an SVG document writes them, read as written (never through the locale), and
// those the renderer cannot read: past single precision, or below its normal numbers.
#include <QByteArray>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>

#include "svg_interne.hpp"

namespace svg {

namespace {

// Where the number written from `debut` to `fin` (its mantissa ends at `exposant`) lies when
// the doubles cannot hold it: in [10^(ordre - 1), 10^ordre); false when it is 0.
bool ordre_decimal(const char* debut, const char* exposant, const char* fin, long& ordre) {
    ordre = 0;
    const char* c = debut;
    bool significatif = false;
    for (; c < exposant && *c != '.'; ++c)
        if (significatif || *c != '0') {
            significatif = true;
            ++ordre;
        }
    if (!significatif) {
        for (c += c < exposant; c < exposant && *c == '0'; ++c) --ordre;
        if (c == exposant) return false;
    }
    long e = 0;
    if (exposant < fin) {
        const char* x = exposant + 1;
        const bool negatif = *x == '-';
        if (*x == '+' || *x == '-') ++x;
        for (; x < fin; ++x) e = std::min(e * 10 + (*x - '0'), 1'000'000L);
        if (negatif) e = -e;
    }
    ordre += e;
    return true;
}

}  // namespace

bool NombreIllisible(const char* debut, const char* exposant, const char* fin) {
    double v = 0;
    const auto [reste, erreur] = std::from_chars(debut, fin, v);
    if (erreur == std::errc()) return std::isinf(static_cast<float>(v));
    if (erreur != std::errc::result_out_of_range) return false;
    long ordre = 0;
    return ordre_decimal(debut, exposant, fin, ordre) && ordre > 0;
}

bool NombreMinuscule(const char* debut, const char* exposant, const char* fin) {
    double v = 0;
    const auto [reste, erreur] = std::from_chars(debut, fin, v);
    if (erreur == std::errc()) return v != 0 && std::fabs(v) < FLT_MIN;
    if (erreur != std::errc::result_out_of_range) return false;
    long ordre = 0;
    return ordre_decimal(debut, exposant, fin, ordre) && ordre <= 0;
}

bool nombre(const char* d, const char* f, double& v, const char*& fin) {
    const bool negatif = d < f && *d == '-';
    if (d < f && (*d == '+' || *d == '-')) ++d;
    if (d == f || !(*d == '.' || (*d >= '0' && *d <= '9'))) return false;  // no "inf", no "nan"
    const auto [reste, erreur] = std::from_chars(d, f, v);
    if (erreur == std::errc::result_out_of_range) {
        const char* e = d;
        while (e < reste && *e != 'e' && *e != 'E') ++e;
        v = NombreIllisible(d, e, reste) ? INFINITY : 0;
    } else if (erreur != std::errc()) {
        return false;
    }
    if (negatif) v = -v;
    fin = reste;
    return true;
}

Marques NombresMarques(const QByteArray& document) {
    const char* d = document.constData();
    const qsizetype n = document.size();
    auto chiffre = [&](qsizetype k) { return k < n && d[k] >= '0' && d[k] <= '9'; };
    auto lettre = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    auto mot = [&](qsizetype k) { return k < n && (lettre(d[k]) || chiffre(k) || d[k] == '_'); };
    // Path data puts a number right after its command letters.
    auto commande = [](char c) {
        return c != 0 && std::strchr("MmZzLlHhVvCcSsQqTtAa", c) != nullptr;
    };
    Marques sortie;
    qsizetype copie[2] = {0, 0};  // bytes of the document already in each output
    for (qsizetype i = 0; i < n;) {
        // No number starts inside a word: a colour or a reference after '#', a name.
        if (d[i] == '#' || d[i] == '_' || (lettre(d[i]) && !commande(d[i]))) {
            ++i;
            while (mot(i)) ++i;
            continue;
        }
        // Nor inside an embedded picture's data, which "+3e999" may well be part of.
        if (d[i] == ',' && i >= 6 && std::memcmp(d + i - 6, "base64", 6) == 0) {
            ++i;
            while (mot(i) || (i < n && d[i] != 0 && std::strchr("+/= \t\r\n", d[i]))) ++i;
            continue;
        }
        // A number: a sign, digits with at most one point, an exponent when digits follow.
        qsizetype k = i;
        if (d[k] == '+' || d[k] == '-') ++k;
        const qsizetype debut = k;
        while (chiffre(k)) ++k;
        const qsizetype entiers = k - debut;
        if (k < n && d[k] == '.') {
            ++k;
            while (chiffre(k)) ++k;
        }
        if (entiers == 0 && k - debut < 2) {
            i = std::max(k, i + 1);
            continue;
        }
        const qsizetype exposant = k;
        if (k < n && (d[k] == 'e' || d[k] == 'E')) {
            qsizetype e = k + 1;
            if (e < n && (d[e] == '+' || d[e] == '-')) ++e;
            if (chiffre(e)) {
                while (chiffre(e)) ++e;
                k = e;
            }
        }
        // Without an exponent, only 39 digits or more go past 3.4e38 or below 1.2e-38.
        if (k > exposant || exposant - debut >= 39) {
            int genre = -1;
            if (NombreIllisible(d + debut, d + exposant, d + k)) genre = 0;
            if (NombreMinuscule(d + debut, d + exposant, d + k)) genre = 1;
            if (genre >= 0) {
                QByteArray& s = genre == 0 ? sortie.loin : sortie.minuscules;
                s.append(d + copie[genre], debut - copie[genre]);
                s.append(genre == 0 ? "3" : "1.2e-38");
                copie[genre] = k;
            }
        }
        i = k;
    }
    if (copie[0] > 0) sortie.loin.append(d + copie[0], n - copie[0]);
    if (copie[1] > 0) sortie.minuscules.append(d + copie[1], n - copie[1]);
    return sortie;
}

}  // namespace svg
