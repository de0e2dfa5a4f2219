// Plot (HPGL), profile (normalised coordinate pairs) and machining (UPA) files.
#include <cctype>
#include <cstring>
#include <string_view>

#include "texte.hpp"
#include "vignette.hpp"

namespace vakor {

namespace {

bool separateur(char c) { return c == ' ' || c == '\t' || c == ','; }
bool debut_nombre(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-'; }

}  // namespace

bool CVakorViewerExt::ReadPlt(const std::string& chemin) {
    PointsVignette.Vider();
    Fichier f(chemin, Budget, Couts::OctetPas);
    if (!f.f || !f.texte()) return false;
    const char* p = f.debut();
    const char* fin = f.fin();
    while (p < fin && f.suivre(p)) {
        if (*p == '"') {
            const char* q = chercher(f, p + 1, fin, '"');
            p = q ? q + 1 : fin;
            continue;
        }
        const char c0 = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
        const char c1 =
            p + 1 < fin ? static_cast<char>(std::toupper(static_cast<unsigned char>(p[1]))) : '\0';
        if (c0 != 'P' || (c1 != 'U' && c1 != 'D')) {
            ++p;
            continue;
        }
        const bool leve = c1 == 'U';
        p += 2;
        while (f.suivre(p)) {
            float x, y;
            if (!lire_reel_c(p, fin, x)) break;
            while (p < fin && !separateur(*p) && f.suivre(p)) ++p;
            while (p < fin && separateur(*p) && f.suivre(p)) ++p;
            if (!lire_reel_c(p, fin, y)) break;
            PointsVignette.Ajouter(x * 0.1f, y * 0.1f, 0, leve);
            while (p < fin && ((*p >= '0' && *p <= '9') || *p == '-') && f.suivre(p)) ++p;
            while (p < fin && (*p == ' ' || *p == '\t') && f.suivre(p)) ++p;
            if (p >= fin || *p != ',') break;
            ++p;
        }
    }
    if (f.suivre(p) && f.intact()) return PointsVignette.Nombre > 0;
    PointsVignette.Vider();
    return false;
}

bool CVakorViewerExt::ReadProfile(const std::string& chemin) {
    PointsVignette.Vider();
    Fichier f(chemin, Budget, Couts::OctetPas);
    if (!f.f || !f.texte()) return false;
    const char* p = f.debut();
    const char* fin = f.fin();
    bool coupe = true;  // the first kept point starts a polyline
    // Every scan below moves on by one character at a time and reports to the budget.
    auto avancer = [&](auto garder) {
        while (p < fin && garder(static_cast<unsigned char>(*p)) && f.suivre(p)) ++p;
    };
    while (p < fin && f.suivre(p)) {
        avancer([](unsigned char c) { return c <= ' '; });
        avancer([](unsigned char c) { return c >= ' ' && !debut_nombre(char(c)); });
        if (p < fin && debut_nombre(*p)) {
            const float x = ParseDecimal(p);
            avancer([](unsigned char c) { return c >= ' ' && c != ' ' && c != '\t'; });
            avancer([](unsigned char c) { return c == ' ' || c == '\t'; });
            if (p < fin && debut_nombre(*p)) {
                const float y = ParseDecimal(p);
                if (x >= -1 && x <= 1 && y >= -1 && y <= 1) {
                    PointsVignette.Ajouter(x, y, 0, coupe);
                    coupe = false;
                } else {
                    coupe = true;
                }
            }
        }
        avancer([](unsigned char c) { return c >= ' '; });  // the rest of the line
    }
    if (f.suivre(p) && f.intact()) return PointsVignette.Nombre > 0;
    PointsVignette.Vider();
    return false;
}

namespace {

const char kMagie1[] = "[VAKOR DATA FILE Copyright CorvANE]";
const char kMagie2[] =
    "[VAKOR\xA0"
    "DATA FILE Copyright CorvANE]";
const char kMagie3[] =
    "[VAKOR\xA0"
    "DATA FILE Copyright CorvAne]";
static_assert(sizeof kMagie1 == 36 && sizeof kMagie2 == 36 && sizeof kMagie3 == 36);

float F32(const char* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

// Where Ombrix's reader starts the moves of a text file that has no "[Programme " line: it
// reads the header field by field (a field ends at a comma or a line end, a line read takes
// what is left of the current line), a lathe's header after its title, a milling one else.
const char* apres_entete_upa(Fichier& fichier, const char* p, const char* fin) {
    auto ligne = [&] {
        const char* debut = p;
        const char* lf = chercher(fichier, p, fin, '\n');
        p = lf ? lf + 1 : fin;
        const char* f = lf ? lf : fin;
        if (f > debut && f[-1] == '\r') --f;
        return std::string_view(debut, static_cast<size_t>(f - debut));
    };
    auto champ = [&] {
        while (p < fin && *p != ',' && *p != '\n' && fichier.suivre(p)) ++p;
        if (p < fin) ++p;
    };
    auto suivre = [&](std::string_view pas) {
        for (char c : pas) c == 'L' ? void(ligne()) : champ();
    };
    std::string_view titre = ligne();
    while (!titre.empty() && (titre.front() == ' ' || titre.front() == '\t'))
        titre.remove_prefix(1);
    while (!titre.empty() && (titre.back() == ' ' || titre.back() == '\t')) titre.remove_suffix(1);
    if (titre == "TOUR 2D" || titre == "TOUR 2D+" || titre == "TOUR 2D++") {
        // The program's name, one more line when it carries its extension, the stock's width.
        const std::string_view nom = ligne();
        bool extension = nom.size() >= 4;
        for (size_t k = 0; extension && k < 4; ++k)
            extension =
                std::tolower(static_cast<unsigned char>(nom[nom.size() - 4 + k])) == ".upa"[k];
        if (extension) ligne();
        suivre(
            "L"
            "LLLLLLLLLLLLLLLLLLLLL"
            "LL");
    } else {
        // Two lines, the kinematics, the extents, the name, the shift, four values, the
        // engraving option, two sizes, the clamps, the speeds, three lines, two fields.
        suivre(
            "LLL"
            "CCCL"
            "L"
            "L"
            "CCCC"
            "L"
            "LL"
            "CCCL"
            "CCCC"
            "CCCCCCCCCC"
            "LLL"
            "CC");
    }
    return p;
}

// The first line in [debut, fin) that begins with `mot`, looked for a slice at a time; null
// when there is none, or once the budget is spent (`f.epuise()` tells).
const char* ligne_commencant(Fichier& f, const char* debut, const char* fin, std::string_view mot) {
    if (CommencePar(debut, fin, std::string(mot).c_str())) return debut;
    const std::string motif = "\n" + std::string(mot);
    constexpr int64_t kTranche = 1 << 20;
    const int64_t n = static_cast<int64_t>(motif.size());
    for (const char* p = debut; fin - p >= n;) {
        if (!f.suivre(p)) return nullptr;
        const char* limite = fin - p > kTranche + n ? p + kTranche + n : fin;
        if (const void* q =
                ::memmem(p, static_cast<size_t>(limite - p), motif.data(), motif.size()))
            return static_cast<const char*>(q) + 1;
        if (limite == fin) break;
        p = limite - (n - 1);  // a line start cut by the end of the slice is found in the next
    }
    return nullptr;
}

// Both forms; false on a record the reader does not know, or once the budget is spent.
bool lire_upa(CCheminVignette& points, Fichier& f, bool& texte) {
    const char* d = f.debut();
    const char* fin = f.fin();
    const int64_t taille = f.taille();
    float x = 0, y = 0, z = 0;
    const bool binaire =
        taille >= 581 && (std::memcmp(d, kMagie1, 35) == 0 || std::memcmp(d, kMagie2, 35) == 0 ||
                          std::memcmp(d, kMagie3, 35) == 0);
    if (binaire) {
        f.tarif(Couts::OctetBinaire);  // records of fixed sizes, each read where it stands
        points.Ajouter(0, 0, 0, true);
        float h[3];
        for (int k = 0; k < 3; ++k)
            h[k] =
                static_cast<unsigned char>(d[34 + static_cast<unsigned char>(d[35 + k])]) / 100.0f;
        int64_t p = 581;
        while (taille - p >= 2) {
            if (!f.suivre(d + p)) return false;
            int16_t genre;
            std::memcpy(&genre, d + p, 2);
            if (genre == 5) {
                if (taille - p < 18) return false;
                x += F32(d + p + 2) - h[0];
                y += F32(d + p + 6) - h[1];
                z += F32(d + p + 10) - h[2];
                points.Ajouter(x, y, z, false);
                p += 18;
            } else if ((genre >= 1 && genre <= 4) || genre == 6) {
                if (taille - p < 4) break;  // a record cut short ends the file
                uint16_t n;
                std::memcpy(&n, d + p + 2, 2);
                p += int64_t(n) + 4;
            } else {
                return false;
            }
        }
        return true;
    }
    texte = true;
    if (!f.texte()) return false;
    points.Ajouter(0, 0, 0, true);
    // A line's end: looked for no further than a move line needs.
    auto fin_de = [&](const char* l) {
        const void* lf = std::memchr(l, '\n', static_cast<size_t>(std::min<int64_t>(fin - l, 64)));
        return lf ? static_cast<const char*>(lf) : std::min(fin, l + 64);
    };
    // The header runs up to the line beginning with "[Programme "; in a file without that
    // line, up to where Ombrix's reader starts the moves.
    const char* mouvements = nullptr;
    bool v4 = false;
    if (const char* programme = ligne_commencant(f, d, fin, "[Programme ")) {
        v4 = ligne_commencant(f, d, programme, "v4") != nullptr;
        const char* lf = chercher(f, programme, fin, '\n');
        if (!lf) return !f.epuise();  // no line after it: no move
        mouvements = lf + 1;
    }
    if (f.epuise()) return false;
    if (!mouvements) {
        mouvements = apres_entete_upa(f, d, fin);
        v4 = false;
        for (const char* l = d; l < mouvements;) {
            if (CommencePar(l, fin_de(l), "v4")) v4 = true;
            const void* lf = std::memchr(l, '\n', static_cast<size_t>(mouvements - l));
            l = lf ? static_cast<const char*>(lf) + 1 : mouvements;
        }
    }
    // Increments are in hundredths of a millimetre.
    auto deplacer = [&](float dx, float dy, float dz) {
        x += dx / 100.0f;
        y += dy / 100.0f;
        z += dz / 100.0f;
        points.Ajouter(x, y, z, false);
    };
    if (v4) {
        Lignes lignes(f, mouvements, fin);
        for (int64_t k = 1;; ++k) {
            const char* l = lignes.aller(k);
            if (!l) break;
            if (!CommencePar(l, fin_de(l), "000,") || fin_de(l) - l < 31) continue;
            auto a = decoder_nombre(l + 4), b = decoder_nombre(l + 17), c = decoder_nombre(l + 30);
            if (!a || !b || !c) continue;  // a damaged field drops its move only
            deplacer(*a, *b, *c);
        }
        return !lignes.epuise();
    }
    // Plain moves, in one pass: each line's numbers are read where they stand, then the rest of
    // the line is passed over to its end. The text ends with a zero byte, and the file has read
    // far ahead of the start of each line.
    for (const char* l = mouvements; l < fin;) {
        if (!f.suivre(l)) return false;
        const char* q = l;
        if (l[0] == '0' && (l[1] == ',' || (l[1] == '0' && l[2] == ','))) {
            int64_t v[4];
            int n = 0;
            for (; n < 4; ++n) {
                v[n] = parse_entier(q, &q);
                if (n < 3) {
                    if (*q != ',') break;
                    ++q;
                }
            }
            // Fewer than four numbers: no move.
            if (n == 4) deplacer(float(v[1]), float(v[2]), float(v[3]));
        }
        // The end of a move line is a few characters on; a longer line is searched in slices.
        const char* court = std::min(fin, q + 64);
        while (q < court && *q != '\n') ++q;
        if (q == court && q < fin) {
            q = chercher(f, q, fin, '\n');
            if (!q) return !f.epuise();
        }
        l = q + 1;
    }
    return true;
}

}  // namespace

bool CVakorViewerExt::ReadUpa(const std::string& chemin, bool& texte) {
    texte = false;
    return lire_fichier(PointsVignette, chemin, Budget,
                        [&](Fichier& f) { return lire_upa(PointsVignette, f, texte); });
}

}  // namespace vakor
