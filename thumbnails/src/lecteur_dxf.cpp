// DXF drawings: read with the DXF object model, converted by the thumbnail's own
// converter. The geometry rules (arcs, wide polylines, bulges, meshes, splines,
// marks) are those of the path converter, which does the work, TEXT left out; the
// thumbnail's output keeps face runs open and gives every point its layer collector's
// colour.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

#include "dxf/dxf.hpp"
#include "suite/textfile.hpp"
#include "dxfpath/convertisseur.hpp"
#include "vignette.hpp"

namespace vakor {

namespace {

class CConvertisseurVignette {
public:
    explicit CConvertisseurVignette(const BudgetExtraction& budget) : budget_(budget) {}

    bool Convertir(dxfDrawing& dessin) {
        Moteur.Precision = Precision;
        // The picture thins what it draws: curves are sampled as it keeps them, each chord within
        // a tenth of the precision of its curve.
        Moteur.EcartCorde = Precision / 10.0;
        Moteur.CouleurInsert = CouleurInsert;
        Moteur.Textes = false;
        // The time budget is asked now and then inside long work (a walk's entities and
        // copies, a SPLINE's samples): a few bytes of INSERT arrays or nested blocks can unfold
        // into millions of entities.
        const BudgetExtraction& budget = budget_;
        Moteur.Interrompre = [&budget] { return budget.epuise(); };
        return Moteur.Convertir(dessin);
    }

    // The layers' points into the list, in millimetres (`facteur` a drawing unit). With the
    // picture's size (W x H, both at least 1), a point the renderer would draw on the pixel, at
    // the level, of the point drawn before it is left out, its place counted in the list's
    // extent: the picture is the same, from far fewer points where a drawing is dense.
    void RemplirChemin(CCheminVignette& chemin, float facteur, int W, int H) {
        std::optional<Trame> trame;
        if (W >= 1 && H >= 1) {
            Etendue etendue;
            for (int32_t k = 1; k <= CConvertisseurDxf::NombreCalques; ++k)
                if (const CCollecteurCalque* c = Moteur.Collecteurs[k - 1])
                    Visiter(
                        *c, k, facteur, [&](const PointVignette& p) { etendue.Ajouter(p); },
                        [&](auto&& f) { c->SommetsLignes.Parcourir(f); });
            trame.emplace(etendue, W, H);
            chemin.EtendueEcartes = etendue;
        }
        // The list takes its room once, for every point the layers give.
        int64_t total = chemin.Nombre;
        for (const CCollecteurCalque* c : Moteur.Collecteurs)
            if (c)
                total += static_cast<int64_t>(c->IndicesFaces.size() + c->SommetsLignes.Nombre() +
                                              2 * c->Marques.size());
        chemin.Reserver(static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX)));
        bool pose = false;  // the last point kept is drawn, on (px, py) at level pn
        int px = 0, py = 0, pn = 0;
        auto garder = [&](const PointVignette& p) {
            if (trame) {
                int x, y, n;
                const bool place = trame->placer(p, x, y, n);
                if (place && pose && x == px && y == py && n == pn) {
                    ++chemin.Ecartes;
                    return;
                }
                pose = place;
                px = x, py = y, pn = n;
            }
            chemin.Ajouter(p);
        };
        for (int32_t k = 1; k <= CConvertisseurDxf::NombreCalques; ++k) {
            CCollecteurCalque*& c = Moteur.Collecteurs[k - 1];
            if (!c) continue;
            // The runs' memory is given back as they go into the list.
            Visiter(*c, k, facteur, garder, [c](auto&& f) { c->SommetsLignes.Consommer(f); });
            delete c;
            c = nullptr;
        }
    }

    float Precision = 0.1f;
    int32_t CouleurInsert = 7;

private:
    // The collector's points as the thumbnail takes them, in millimetres, each handed to `f`;
    // its line runs walked by `lignes` (which may give their memory back).
    template <class F, class Lignes>
    static void Visiter(const CCollecteurCalque& c, int32_t rang, float facteur, F&& f,
                        Lignes&& lignes) {
        auto point = [&](const dxfXYZ& s, bool premier) {
            f(PointVignette{s.x * facteur, s.y * facteur, s.z * facteur, premier ? 1u : 0u, rang,
                            c.Couleur});
        };
        // Face runs end with their first corner again; the thumbnail leaves them open.
        const auto& faces = c.IndicesFaces;
        for (size_t debut = 0; debut < faces.size();) {
            size_t fin = debut;
            while (fin < faces.size() && faces[fin] >= 0) ++fin;
            const size_t n = fin - debut > 1 ? fin - debut - 1 : fin - debut;
            for (size_t i = 0; i < n; ++i) point(c.SommetsFaces.Point(faces[debut + i]), i == 0);
            debut = fin + 1;
        }
        lignes([&](const dxfXYZ& s, bool premier, uint32_t) { point(s, premier); });
        for (const dxfXYZ& m : c.Marques) {
            point(m, true);
            point(dxfXYZ(m.x, m.y, m.z - 0.01f), false);
        }
    }

    CConvertisseurDxf Moteur;
    const BudgetExtraction& budget_;
};

// The DXF reader takes a stream: this one reads the file (plain reads: they cost less than first
// touches of mapped pages) and ends in an error once the budget is spent, which ends the
// reading of the drawing with it. It ends as soon as the pace of the reading shows that the
// rest cannot be read in time either: the drawing's objects would only fill memory until then,
// and take time to free.
struct Flux {
    const BudgetExtraction& budget;
    int fd;
    int64_t taille = 0, lus = 0;
    bool epuise = false, court = false;

    bool a_temps() const {
        if (budget.epuise()) return false;
        const int64_t ecoule = budget.ecoule();
        // At the pace so far, from the first tenth of a second on: it only slows down as the
        // drawing grows, so a file that does not fit now never will.
        return ecoule < 100 || lus <= 0 || ecoule + (taille - lus) * ecoule / lus <= kBudgetMs;
    }

    static ssize_t lire(void* cookie, char* tampon, size_t n) {
        auto* x = static_cast<Flux*>(cookie);
        if (!x->a_temps()) {
            x->epuise = true;
            return -1;
        }
        for (;;) {
            const ssize_t r = ::read(x->fd, tampon, n);
            if (r < 0 && errno == EINTR) continue;
            if (r > 0) x->lus += r;
            // A file shortened by another program meanwhile ends before its size.
            if (r == 0 && x->lus < x->taille) x->court = true;
            return r;
        }
    }

    static int fermer(void* cookie) { return ::close(static_cast<Flux*>(cookie)->fd); }
};

}  // namespace

bool CVakorViewerExt::ReadDxf(const std::string& chemin) {
    PointsVignette.Vider();
    auto convertisseur = std::make_unique<CConvertisseurVignette>(Budget);
    auto dessin = std::make_unique<dxfDrawing>();
    // Only a regular file: a FIFO would block, a device would never end.
    Flux flux{Budget, suite::open_regular(chemin)};
    struct stat etat {};
    if (flux.fd < 0) return false;
    if (::fstat(flux.fd, &etat) != 0 || etat.st_size <= 0) {
        ::close(flux.fd);
        return false;
    }
    flux.taille = etat.st_size;
    FILE* f = ::fopencookie(&flux, "rb",
                            cookie_io_functions_t{Flux::lire, nullptr, nullptr, Flux::fermer});
    if (!f) {
        ::close(flux.fd);
        return false;
    }
    dxfReader lecteur;
    if (!lecteur.Attacher(f)) {
        std::fclose(f);
        return false;
    }
    const bool lu = dessin->Lire(lecteur);
    std::fclose(f);
    // A drawing read only in part (budget spent, file shortened meanwhile) is no drawing.
    if (!lu || flux.epuise || flux.court) return false;
    const float facteur = facteur_unites(*dessin);
    convertisseur->Precision = 1.0f / facteur;
    // The converter's ceiling of points bounds the list: every point it gives is kept.
    PointsVignette.Limite = static_cast<int32_t>(kPointsVignetteMax);
    // A thumbnail has its budget of time in all: the work and the points of any drawing end
    // well within it, the same picture on every run, on a slow machine too.
    dessin->TravailDeBase = kTravailVignette;
    dessin->TravailPlafond = kTravailVignetteMax;
    dessin->PointsPlafond = kPointsVignetteMax;
    if (!convertisseur->Convertir(*dessin)) return false;
    dessin.reset();
    convertisseur->RemplirChemin(PointsVignette, facteur, 2 * TailleDemandee.cx,
                                 2 * TailleDemandee.cy);
    return true;
}

}  // namespace vakor
