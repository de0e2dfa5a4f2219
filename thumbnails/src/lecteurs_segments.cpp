// GRV, ILO, CLP, TUR and VC3: engravings as lists of straight segments.
#include <algorithm>
#include <cstring>
#include <vector>

#include "texte.hpp"
#include "vignette.hpp"

namespace vakor {

namespace {

void Segment(CCheminVignette& c, float x1, float y1, float x2, float y2) {
    c.Ajouter(x1, y1, 0, true);
    c.Ajouter(x2, y2, 0, false);
}

// Text forms: a count line, then records of `parEnregistrement` lines whose first
// four lines hold the values named by `ordre` (0 X1, 1 Y1, 2 X2, 3 Y2). Decimal commas are
// points. False when the budget ran out.
bool lire_enregistrements(CCheminVignette& c, Fichier& f, bool brouille, int64_t ligneCompte,
                          int64_t parEnregistrement, const int (&ordre)[4]) {
    Lignes lignes(f);
    const char* p = lignes.aller(ligneCompte);
    if (!p) return !lignes.epuise();
    int64_t compte = parse_entier(p);
    // The fourth line of the last record starts (count - 1) records and four line ends after
    // the count line at least: a count that the rest of the file cannot hold is no count of
    // this file, refused before anything is read.
    if (compte > 0 && (f.fin() - p < 4 || compte - 1 > (f.fin() - p - 4) / parEnregistrement))
        return false;
    // A count beyond the lines present ends with the last complete record.
    for (int64_t base = ligneCompte + 1; compte > 0; --compte, base += parEnregistrement) {
        float v[4];
        bool valide = true;
        for (int j = 0; j < 4; ++j) {
            const char* l = lignes.aller(base + j);
            if (!l) return !lignes.epuise();
            if (brouille) {
                auto n = decoder_nombre(l);
                valide = valide && n.has_value();
                v[ordre[j]] = n.value_or(0.0f);
            } else {
                v[ordre[j]] = ParseDecimal(l, true);
            }
        }
        // A scrambled field that does not decode drops its segment only.
        if (valide) Segment(c, v[0], v[1], v[2], v[3]);
    }
    return true;
}

constexpr int kOrdreXY[4] = {0, 1, 2, 3};
constexpr int kOrdreVc3[4] = {1, 3, 0, 2};  // Y1, Y2, X1, X2

// The binary form: four arrays of n values (and 201 spare) one after the other. A count that
// the file cannot hold, its four arrays' values, is refused before anything else is read. The
// arrays lie a quarter of the file apart: a slice of each is read at a time into a buffer of
// our own, so that only the slices in hand are kept whatever the file's size.
bool lire_grv_binaire(CCheminVignette& c, Fichier& f, BudgetExtraction& budget) {
    if (f.taille() < 14) return true;
    int32_t n;
    std::memcpy(&n, f.debut() + 10, 4);
    if (n <= 0) return true;
    const int64_t pas = 4 * (int64_t(n) + 201);
    if (18 + 3 * pas + 4 * int64_t(n) > f.taille()) return false;
    constexpr int64_t kTranche = 8192;
    std::vector<float> v(4 * kTranche);
    for (int64_t debut = 0; debut < n; debut += kTranche) {
        const int64_t m = std::min<int64_t>(kTranche, n - debut);
        for (int64_t k = 0; k < 4; ++k)
            if (!lire_octets(f.f->Fd, reinterpret_cast<char*>(v.data() + k * kTranche), 4 * m,
                             18 + k * pas + 4 * debut))
                return false;
        budget.depenser(m * Couts::Segment);
        if (budget.epuise()) return false;
        for (int64_t i = 0; i < m; ++i)
            Segment(c, v[size_t(i)], v[size_t(kTranche + i)], v[size_t(2 * kTranche + i)],
                    v[size_t(3 * kTranche + i)]);
    }
    return true;
}

}  // namespace

bool CVakorViewerExt::ReadGrv(const std::string& chemin, bool brouille, bool enteteCourt) {
    PointsVignette.Vider();
    Fichier f(chemin, Budget, Couts::OctetLigne);
    if (!f.f) return false;
    const int64_t taille = f.taille();
    bool lu = true;
    if (taille >= 8 && std::memcmp(f.debut() + 4, "v5.1", 4) == 0) {
        lu = lire_grv_binaire(PointsVignette, f, Budget);
    } else {
        if (!f.texte()) return false;
        if (!brouille) {
            Lignes l(f);
            const char* l3 = l.aller(3);
            brouille = l3 && CommencePar(l3, f.fin(), "v4");
        }
        lu = lire_enregistrements(PointsVignette, f, brouille, enteteCourt ? 2 : 7, 5, kOrdreXY);
    }
    if (lu && f.intact()) return true;
    PointsVignette.Vider();
    return false;
}

bool CVakorViewerExt::ReadIlo(const std::string& chemin) {
    PointsVignette.Vider();
    // Long lines of fixed fields, of which the first 29 bytes are read.
    Fichier f(chemin, Budget, Couts::OctetBinaire);
    if (!f.f) return false;
    if (f.taille() >= 20 && f.debut()[18] == 'v' && f.debut()[19] == '4')
        return ReadGrv(chemin, true, false);
    if (!f.texte()) return false;
    const char* fin = f.fin();
    Lignes lignes(f);
    int64_t k = 1, compte = -1;
    for (const char* p; (p = lignes.aller(k)) != nullptr; ++k) {
        if (compte < 0) {
            if (*p != ' ') continue;
            compte = std::max<int64_t>(parse_entier(p + 1), 0);
            // The count line and each segment line but the last take two bytes at least, the
            // last one 29: a count that the rest of the file cannot hold is refused at once.
            if (compte > 0 && (fin - p < 31 || compte > (fin - p - 29) / 2)) return false;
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
    if (!lignes.epuise() && f.intact()) return true;
    PointsVignette.Vider();
    return false;
}

bool CVakorViewerExt::ReadClp(const std::string& chemin) {
    PointsVignette.Vider();
    Fichier f(chemin, Budget);
    if (!f.f) return false;
    if (f.taille() >= 5 && f.debut()[3] == 'v' && f.debut()[4] == '4')
        return ReadGrv(chemin, true, true);
    if (!f.texte()) return false;
    const char* p = f.debut();
    const char* fin = f.fin();
    while (p < fin && static_cast<unsigned char>(*p) <= ' ' && f.suivre(p)) ++p;
    int64_t compte = parse_entier(p, &p);
    // A record takes a line end and three commas at least: a count that the rest of the file
    // cannot hold is refused at once.
    if (compte > 0 && compte > (fin - p) / 4) return false;
    bool lu = true;
    while (compte > 0) {
        const char* lf = chercher(f, p, fin, '\n');
        if (!lf) break;
        p = lf + 1;
        int64_t v[4];
        v[0] = parse_entier(p, &p);
        int j = 1;
        for (; j < 4; ++j) {
            // The search for the comma crosses line ends.
            const char* q = chercher(f, p, fin, ',');
            if (!q) break;
            v[j] = parse_entier(q + 1, &p);
        }
        if (j < 4) break;
        Segment(PointsVignette, v[0] / 100.0f, v[1] / 100.0f, v[2] / 100.0f, v[3] / 100.0f);
        --compte;
    }
    lu = f.suivre(p);
    if (lu && f.intact()) return true;
    PointsVignette.Vider();
    return false;
}

namespace {

// TUR and VC3: plain text records, decimal commas taken as points.
bool lire_texte(CCheminVignette& c, const std::string& chemin, BudgetExtraction& budget,
                int64_t ligneCompte, int64_t parEnregistrement, const int (&ordre)[4]) {
    return lire_fichier(
        c, chemin, budget,
        [&](Fichier& f) {
            return f.texte() &&
                   lire_enregistrements(c, f, false, ligneCompte, parEnregistrement, ordre);
        },
        Couts::OctetLigne);
}

}  // namespace

bool CVakorViewerExt::ReadTur(const std::string& chemin) {
    return lire_texte(PointsVignette, chemin, Budget, 2, 10, kOrdreXY);
}

bool CVakorViewerExt::ReadVc3(const std::string& chemin) {
    return lire_texte(PointsVignette, chemin, Budget, 7, 7, kOrdreVc3);
}

}  // namespace vakor
