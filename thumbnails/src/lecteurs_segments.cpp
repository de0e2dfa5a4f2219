// GRV, ILO, CLP, TUR and VC3: engravings as lists of straight segments.
#include <algorithm>
#include <cstring>

#include "texte.hpp"
#include "vignette.hpp"

namespace vakor {

namespace {

void Segment(CCheminVignette& c, float x1, float y1, float x2, float y2) {
    c.Ajouter(x1, y1, 0, true);
    c.Ajouter(x2, y2, 0, false);
}

void virgules_en_points(Fichier& f) {
    std::replace(f.donnees(), f.donnees() + f.f->Taille, ',', '.');
}

// Text forms: a count line, then records of `parEnregistrement` lines whose first
// four lines hold the values named by `ordre` (0 X1, 1 Y1, 2 X2, 3 Y2).
void lire_enregistrements(CCheminVignette& c, const Fichier& f, bool brouille, int64_t ligneCompte,
                          int64_t parEnregistrement, const int (&ordre)[4]) {
    Lignes lignes(f.debut(), f.fin());
    const char* p = lignes.aller(ligneCompte);
    if (!p) return;
    int64_t compte = parse_entier(p);
    // A count beyond the lines present ends with the last complete record.
    for (int64_t base = ligneCompte + 1; compte > 0; --compte, base += parEnregistrement) {
        float v[4];
        bool valide = true;
        for (int j = 0; j < 4; ++j) {
            const char* l = lignes.aller(base + j);
            if (!l) return;
            if (brouille) {
                auto n = decoder_nombre(l);
                valide = valide && n.has_value();
                v[ordre[j]] = n.value_or(0.0f);
            } else {
                v[ordre[j]] = ParseDecimal(l);
            }
        }
        // A scrambled field that does not decode drops its segment only.
        if (valide) Segment(c, v[0], v[1], v[2], v[3]);
    }
}

constexpr int kOrdreXY[4] = {0, 1, 2, 3};
constexpr int kOrdreVc3[4] = {1, 3, 0, 2};  // Y1, Y2, X1, X2

float lire32(const char* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

bool CVakorViewerExt::ReadGrv(const std::string& chemin, bool brouille, bool enteteCourt) {
    PointsVignette.Vider();
    Fichier f(chemin);
    if (!f.f) return false;
    const int64_t taille = f.f->Taille;
    if (taille >= 8 && std::memcmp(f.debut() + 4, "v5.1", 4) == 0) {
        if (taille < 14) return true;
        int32_t n;
        std::memcpy(&n, f.debut() + 10, 4);
        const int64_t pas = 4 * (int64_t(n) + 201);
        // Only segments whose four values lie inside the file are drawn.
        for (int64_t i = 0; i < n; ++i) {
            const int64_t o = 18 + 4 * i;
            if (o + 3 * pas + 4 > taille) break;
            const char* d = f.debut();
            Segment(PointsVignette, lire32(d + o), lire32(d + o + pas), lire32(d + o + 2 * pas),
                    lire32(d + o + 3 * pas));
        }
        return true;
    }
    virgules_en_points(f);
    if (!brouille) {
        Lignes l(f.debut(), f.fin());
        const char* l3 = l.aller(3);
        brouille = l3 && CommencePar(l3, f.fin(), "v4");
    }
    lire_enregistrements(PointsVignette, f, brouille, enteteCourt ? 2 : 7, 5, kOrdreXY);
    return true;
}

bool CVakorViewerExt::ReadIlo(const std::string& chemin) {
    PointsVignette.Vider();
    Fichier f(chemin);
    if (!f.f) return false;
    if (f.f->Taille >= 20 && f.debut()[18] == 'v' && f.debut()[19] == '4')
        return ReadGrv(chemin, true, false);
    const char* fin = f.fin();
    Lignes lignes(f.debut(), fin);
    int64_t k = 1, compte = -1;
    for (const char* p; (p = lignes.aller(k)) != nullptr; ++k) {
        if (compte < 0) {
            if (*p == ' ') compte = std::max<int64_t>(parse_entier(p + 1), 0);
            continue;
        }
        if (compte == 0) break;
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c > 0x7E || fin - p < 29) continue;
        // Fixed fields, each one character further on when the previous is negative.
        const char* x1 = p;
        const char* y1 = x1 + 7 + (*x1 == '-');
        const char* x2 = y1 + 7 + (*y1 == '-');
        const char* y2 = x2 + 7 + (*x2 == '-');
        Segment(PointsVignette, parse_entier(x1) / 1000.0f, parse_entier(y1) / 1000.0f,
                parse_entier(x2) / 1000.0f, parse_entier(y2) / 1000.0f);
        --compte;
    }
    return true;
}

bool CVakorViewerExt::ReadClp(const std::string& chemin) {
    PointsVignette.Vider();
    Fichier f(chemin);
    if (!f.f) return false;
    if (f.f->Taille >= 5 && f.debut()[3] == 'v' && f.debut()[4] == '4')
        return ReadGrv(chemin, true, true);
    const char* p = f.debut();
    const char* fin = f.fin();
    while (p < fin && static_cast<unsigned char>(*p) <= ' ') ++p;
    int64_t compte = parse_entier(p, &p);
    auto virgule = [&](const char* q) -> const char* {
        const void* v = std::memchr(q, ',', static_cast<size_t>(fin - q));
        return v ? static_cast<const char*>(v) + 1 : nullptr;
    };
    while (compte > 0) {
        const void* lf = std::memchr(p, '\n', static_cast<size_t>(fin - p));
        if (!lf) break;
        p = static_cast<const char*>(lf) + 1;
        int64_t v[4];
        v[0] = parse_entier(p, &p);
        int j = 1;
        for (; j < 4; ++j) {
            const char* q = virgule(p);
            if (!q) break;
            v[j] = parse_entier(q, &p);
        }
        if (j < 4) break;
        Segment(PointsVignette, v[0] / 100.0f, v[1] / 100.0f, v[2] / 100.0f, v[3] / 100.0f);
        --compte;
    }
    return true;
}

bool CVakorViewerExt::ReadTur(const std::string& chemin) {
    PointsVignette.Vider();
    Fichier f(chemin);
    if (!f.f) return false;
    virgules_en_points(f);
    lire_enregistrements(PointsVignette, f, false, 2, 10, kOrdreXY);
    return true;
}

bool CVakorViewerExt::ReadVc3(const std::string& chemin) {
    PointsVignette.Vider();
    Fichier f(chemin);
    if (!f.f) return false;
    virgules_en_points(f);
    lire_enregistrements(PointsVignette, f, false, 7, 7, kOrdreVc3);
    return true;
}

}  // namespace vakor
