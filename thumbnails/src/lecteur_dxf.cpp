// DXF drawings: read with the DXF object model, converted by the thumbnail's own
// converter. The geometry rules (arcs, wide polylines, bulges, meshes, splines,
// marks) are those of the path converter, which does the work for each entity; the
// thumbnail's own walk leaves TEXT out, and its output keeps face runs open and
// gives every point its layer collector's colour.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "dxf/dxf.hpp"
#include "dxfpath/convertisseur.hpp"
#include "texte.hpp"
#include "vignette.hpp"

namespace vakor {

namespace {

class CConvertisseurVignette {
public:
    bool Convertir(dxfDrawing& dessin) {
        Moteur.Precision = Precision;
        Moteur.CouleurInsert = CouleurInsert;
        const bool ok = dessin.ParcourirEntites(Rappel, this);
        // A POLYLINE whose vertices came as separate entities is drawn when the next
        // entity arrives: an inactive one ends the walk the same way.
        dxfLine fin;
        fin.Actif = 0;
        dxfTraversal parcours;
        Moteur.ConvertirEntite(&fin, parcours);
        return ok;
    }

    void RemplirChemin(CCheminVignette& chemin) {
        for (int32_t k = 1; k <= CConvertisseurDxf::NombreCalques; ++k) {
            CCollecteurCalque*& c = Moteur.Collecteurs[k - 1];
            if (!c) continue;
            Remplir(*c, k, chemin);
            delete c;
            c = nullptr;
        }
    }

    float Precision = 0.1f;
    int32_t CouleurInsert = 7;

private:
    static bool Rappel(dxfTraversal& parcours, dxfEntity* entite, void* donnees) {
        // A few bytes of INSERT arrays or nested blocks can unfold into millions of entities.
        if (budget_epuise()) return false;
        auto* self = static_cast<CConvertisseurVignette*>(donnees);
        if (entite && entite->Type() == dxfTYPE_TEXT) {
            // No TEXT conversion here: the entity only ends a pending POLYLINE.
            const uint8_t actif = entite->Actif;
            entite->Actif = 0;
            const bool ok = self->Moteur.ConvertirEntite(entite, parcours);
            entite->Actif = actif;
            return ok;
        }
        return self->Moteur.ConvertirEntite(entite, parcours);
    }

    static void Remplir(const CCollecteurCalque& c, int32_t rang, CCheminVignette& chemin) {
        auto point = [&](const dxfXYZ& s, bool premier) {
            chemin.Ajouter(PointVignette{s.x, s.y, s.z, premier ? 1u : 0u, rang, c.Couleur});
        };
        // Face runs end with their first corner again; the thumbnail leaves them open.
        const auto& f = c.IndicesFaces;
        for (size_t debut = 0; debut < f.size();) {
            size_t fin = debut;
            while (fin < f.size() && f[fin] >= 0) ++fin;
            const size_t n = fin - debut > 1 ? fin - debut - 1 : fin - debut;
            for (size_t i = 0; i < n; ++i) point(c.SommetsFaces.Point(f[debut + i]), i == 0);
            debut = fin + 1;
        }
        c.SommetsLignes.Parcourir(
            [&](const dxfXYZ& s, bool premier, uint32_t) { point(s, premier); });
        for (const dxfXYZ& m : c.Marques) {
            point(m, true);
            point(dxfXYZ(m.x, m.y, m.z - 0.01f), false);
        }
    }

    CConvertisseurDxf Moteur;
};

// The DXF reader takes a stream: this one reads the file's mapping and ends in an error once
// the budget is spent, which ends the reading of the drawing with it.
struct Flux {
    Fichier& f;
    const char* p;
    bool epuise = false;

    static ssize_t lire(void* cookie, char* tampon, size_t taille) {
        auto* x = static_cast<Flux*>(cookie);
        if (!x->f.suivre(x->p)) {
            x->epuise = true;
            return -1;
        }
        const size_t n = std::min(taille, static_cast<size_t>(x->f.fin() - x->p));
        std::memcpy(tampon, x->p, n);
        x->p += n;
        return static_cast<ssize_t>(n);
    }
};

}  // namespace

bool CVakorViewerExt::ReadDxf(const std::string& chemin) {
    PointsVignette.Vider();
    auto convertisseur = std::make_unique<CConvertisseurVignette>();
    auto dessin = std::make_unique<dxfDrawing>();
    Fichier fichier(chemin);
    if (!fichier.f) return false;
    Flux flux{fichier, fichier.debut()};
    FILE* f =
        ::fopencookie(&flux, "rb", cookie_io_functions_t{Flux::lire, nullptr, nullptr, nullptr});
    if (!f) return false;
    dxfReader lecteur;
    if (!lecteur.Attacher(f)) {
        std::fclose(f);
        return false;
    }
    const bool lu = dessin->Lire(lecteur);
    std::fclose(f);
    // A drawing read only in part (budget spent, file shortened meanwhile) is no drawing.
    if (!lu || flux.epuise || !fichier.intact()) return false;
    const float facteur = facteur_unites(*dessin);
    convertisseur->Precision = 1.0f / facteur;
    if (!convertisseur->Convertir(*dessin)) return false;
    convertisseur->RemplirChemin(PointsVignette);
    for (int32_t i = 0; i < PointsVignette.Nombre; ++i) {
        PointVignette& p = PointsVignette.Points[i];
        p.X *= facteur;
        p.Y *= facteur;
        p.Z *= facteur;
    }
    Etendue& e = PointsVignette.EtendueEcartes;
    if (PointsVignette.Ecartes > 0)
        e.minX *= facteur, e.maxX *= facteur, e.minY *= facteur, e.maxY *= facteur,
            e.minZ *= facteur, e.maxZ *= facteur;
    return true;
}

}  // namespace vakor
