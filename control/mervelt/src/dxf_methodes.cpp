// Exchange of the current segments with DXF files.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dxf/dxf.hpp"
#include "dxfpath/convertisseur.hpp"
#include "mervelt/controle.hpp"
#include "mervelt/simplification.hpp"
#include "suite/host.hpp"
#include "suite/textfile.hpp"

namespace {

struct Fichier {
    FILE* f = nullptr;
    ~Fichier() {
        if (f) std::fclose(f);
    }
    void Fermer() {
        if (f) std::fclose(f);
        f = nullptr;
    }
};

constexpr const char* kDessinCoupe =
    "Dessin trop lourd pour sa taille : une partie n'est pas importée.";

void Message(const char* texte) { suite::host().message_box(texte, suite::MsgButtons::Ok); }

// The points an import keeps once simplified, which are the host's memory.
constexpr int64_t kGardesMax = CMerveltCtrl::PointsDxfMax;

// The thinning of what LireDxf keeps, in millimetres.
constexpr double kTolerance = 0.001;

// A converter's point as the host gets it: in millimetres (`facteur` a drawing unit).
PointChemin millimetres(PointChemin p, double facteur) {
    if (facteur != 1.0) {
        p.X *= facteur;
        p.Y *= facteur;
        p.Z *= facteur;
    }
    return p;
}

PointChemin millimetres(const dxfXYZ& s, double facteur) {
    PointChemin p;
    p.X = s.x;
    p.Y = s.y;
    p.Z = s.z;
    return millimetres(p, facteur);
}

// A point as the thinning writes those it keeps of a polyline of three or more: scaled to its
// units and back (`facteur` the drawing unit's; at 1, single precision coordinates come back as
// they were: a float's 24 bits times 10,000 are exact in a double, and so is the quotient).
PointChemin comme_garde(PointChemin p, double facteur) {
    if (facteur == 1.0) return p;
    p.X = p.X * 10000 / 10000;
    p.Y = p.Y * 10000 / 10000;
    p.Z = p.Z * 10000 / 10000;
    return p;
}

bool meme_lieu(const PointChemin& a, const PointChemin& b) {
    return std::memcmp(&a.X, &b.X, sizeof a.X) == 0 && std::memcmp(&a.Y, &b.Y, sizeof a.Y) == 0 &&
           std::memcmp(&a.Z, &b.Z, sizeof a.Z) == 0;
}

// Each run of line points thinned as soon as the converter has made it, by the same thinning as
// the rest, so that the converter's layers hold, and its points count, only what is kept. The
// run goes whole, in millimetres, into a path of its own; then each of its points is kept when it
// is the next one that path holds (equal values are the same point to the host).
class EclaircissementDxf final : public EclaircissementLignes {
public:
    explicit EclaircissementDxf(double facteur)
        : Facteur(facteur), Simplification(Sortie, kTolerance) {}
    void Points(const float* s, size_t n) override {
        if (Entres == 0) Sortie.Nombre = 0;
        for (size_t i = 0; i < n; ++i, s += 3) {
            PointChemin p = millimetres(dxfXYZ(s[0], s[1], s[2]), Facteur);
            p.Premier = Entres++ == 0 ? 1 : 0;
            Simplification.Ajouter(p);
        }
    }
    size_t Fin() override {
        Simplification.Terminer();
        Entres = 0;
        Trouves = 0;
        return static_cast<size_t>(Sortie.Nombre);
    }
    size_t Garder(const float* s, size_t n, uint32_t* gardes) override {
        size_t k = 0;
        for (size_t i = 0; i < n && Trouves < Sortie.Nombre; ++i, s += 3)
            if (meme_lieu(comme_garde(millimetres(dxfXYZ(s[0], s[1], s[2]), Facteur), Facteur),
                          Sortie.Points[Trouves])) {
                gardes[k++] = static_cast<uint32_t>(i);
                ++Trouves;
            }
        return k;
    }

private:
    double Facteur;
    CChemin Sortie;
    SimplificationSuivie Simplification;
    int64_t Entres = 0;
    int32_t Trouves = 0;
};

std::string nom_rang(int32_t rang) { return "Rang" + std::to_string(rang); }

void CreerCalqueRang(const std::string& nom, dxfDrawing& dessin, dxfTable& table) {
    auto* entree = new dxfLayerTable;
    entree->FixerNom(nom.c_str());
    entree->FixerCouleur(7);
    entree->FixerEnregistrement(6, dxfValeur::de_chaine("CONTINUOUS"));
    entree->FixerEnregistrement(70, dxfValeur::de_entier16(64));
    entree->Definition = dessin.AjouterCalque(nom.c_str(), 7);
    table.Entrees.Ajouter(entree);
}

// One LINE with the next handle of the drawing.
void AjouterLigne(dxfDrawing& dessin, dxfLayerDef* calque, float x0, float y0, float z0, float x1,
                  float y1, float z1, int16_t couleur) {
    // In the drawing's own memory, as the lines a read makes.
    auto* ligne = static_cast<dxfLine*>(dxfEntity::Creer("LINE", dessin.memoire()));
    ligne->Debut = dxfXYZ{x0, y0, z0};
    ligne->Fin = dxfXYZ{x1, y1, z1};
    ligne->FixerCalque(calque);
    ligne->Couleur = couleur;
    char handle[16];
    std::snprintf(handle, sizeof handle, "%x", static_cast<uint32_t>(++dessin.DernierHandle));
    ligne->FixerEnregistrement(5, dxfValeur::de_chaine(handle));
    dessin.AjouterEntite(ligne);
}

}  // namespace

int32_t CMerveltCtrl::LireDxf(const std::string& NomFichier, float Precision) {
    // A precision that is no number would drop every point of the curves: refused.
    if (!std::isfinite(Precision)) return -1;
    OublierCurseurs();
    m_Segments.Vider();
    Fichier fichier;
    // Only a regular file: a FIFO would block the read, a device would never end.
    fichier.f = suite::fopen_regular(NomFichier);
    if (!fichier.f) {
        Message("Erreur d'ouverture fichier");
        return 0;
    }
    auto lecteur = std::make_unique<dxfReader>();
    if (!lecteur->Attacher(fichier.f)) {
        Message("Erreur de lecture fichier");
        return 0;
    }
    auto dessin = std::make_unique<dxfDrawing>();
    if (!dessin->Lire(*lecteur)) {
        Message("Erreur de lecture dxf");
        return 0;
    }
    fichier.Fermer();
    // The converter's layers hold what is kept once thinned: they stop where the segments would,
    // whatever the drawing's size.
    dessin->PointsDeBase = dessin->PointsPlafond = kGardesMax;
    const float facteur = facteur_unites(*dessin);
    {
        auto eclaircissement = std::make_unique<EclaircissementDxf>(facteur);
        CConvertisseurDxf convertisseur;
        convertisseur.CouleurInsert = 7;
        convertisseur.Eclaircissement = eclaircissement.get();
        // The precision stays in millimetres whatever the drawing unit.
        convertisseur.Precision = Precision / facteur;
        // Curves are sampled as the thinning keeps them: none of its work goes to samples it
        // would drop.
        convertisseur.EcartCorde = kTolerance / facteur;
        if (!convertisseur.Convertir(*dessin)) {
            Message("Erreur pendant la conversion");
            m_Segments.Vider();
            return 0;
        }
        // The drawing is no longer needed once converted, nor the room of the thinning of runs.
        dessin.reset();
        lecteur.reset();
        convertisseur.Eclaircissement = nullptr;
        eclaircissement.reset();
        // Each polyline goes to the segments scaled to millimetres and simplified there as soon
        // as its last point is in (as SimplifierChemin simplifies each), while the converter's
        // layers give their memory back: the segments hold only what is kept, within the
        // ceiling the drawing's size buys them. The line runs were thinned in the layers already:
        // their points go as the thinning wrote them.
        SimplificationSuivie simplification(m_Segments, kTolerance,
                                            static_cast<int32_t>(kGardesMax));
        convertisseur.ViderCalques([&](const PointChemin& point, bool eclairci) {
            const PointChemin p = millimetres(point, facteur);
            if (eclairci)
                simplification.AjouterGarde(comme_garde(p, facteur));
            else
                simplification.Ajouter(p);
        });
        simplification.Terminer();
        // What the drawing's size allows was spent before its end: the host gets what was
        // drawn, and its user is told that it is not the whole drawing.
        if (convertisseur.Coupe() || simplification.Coupe) {
            if (simplification.Coupe)
                std::fprintf(stderr,
                             "Too many points to keep once simplified: the rest not imported\n");
            Message(kDessinCoupe);
        }
    }
    return m_Segments.Nombre;
}

int32_t CMerveltCtrl::EcrireDxf(const std::string& NomDeFichier) {
    // The file is replaced only whole: the drawing is written aside and renamed over it.
    // Only a regular file (or a new one) is replaced: a FIFO would block, a device is no
    // drawing's place.
    std::error_code erreur;
    const std::filesystem::file_status etat = std::filesystem::status(NomDeFichier, erreur);
    if (NomDeFichier.empty() ||
        (std::filesystem::exists(etat) && !std::filesystem::is_regular_file(etat))) {
        Message("Erreur d'ouverture fichier");
        return 0;
    }
    dxfDrawing dessin;
    auto* tables = new dxfTablesSection;
    dessin.Sections.Ajouter(tables);
    auto* calques = new dxfTable;
    calques->FixerNom("LAYER");
    std::vector<int32_t> rangs;
    for (int32_t i = 0; i < m_Segments.Nombre; ++i) {
        const int32_t r = m_Segments.Points[i].Rang;
        bool vu = false;
        for (int32_t x : rangs) vu = vu || x == r;
        if (vu) continue;
        rangs.push_back(r);
        CreerCalqueRang(nom_rang(r), dessin, *calques);
    }
    tables->Tables.Ajouter(calques);
    dessin.Sections.Ajouter(new dxfEntitiesSection);

    // Simplified aside: the host sees the simplified list once the file is written.
    CChemin simplifie;
    simplifie.Copier(m_Segments);
    SimplifierChemin(simplifie, 0.001);

    const CChemin& s = simplifie;
    float px = 0, py = 0, pz = 0;
    for (int32_t i = 0; i < s.Nombre; ++i) {
        const PointChemin& p = s.Points[i];
        const float x = float(p.X), y = float(p.Y), z = float(p.Z);
        dxfLayerDef* calque = dessin.AjouterCalque(nom_rang(p.Rang).c_str(), 7);
        // A list that begins with a continuing point has no line ending there: that point
        // starts the first polyline.
        if (p.Premier == 0 && i > 0) {
            const int16_t couleur =
                p.Couleur < 256 && p.Couleur >= -32768 ? int16_t(p.Couleur) : int16_t(7);
            AjouterLigne(dessin, calque, px, py, pz, x, y, z, couleur);
        } else if (i + 1 < s.Nombre && s.Points[i + 1].Premier == 0 && s.Points[i + 1].X == p.X &&
                   s.Points[i + 1].Y == p.Y &&
                   (i + 2 == s.Nombre || s.Points[i + 2].Premier != 0)) {
            // A vertical plunge is drawn as a cross where it goes down.
            AjouterLigne(dessin, calque, x - 2, y, z, x + 2, y, z, 256);
            AjouterLigne(dessin, calque, x, y - 2, z, x, y + 2, z, 256);
            ++i;
        }
        px = x;
        py = y;
        pz = z;
    }

    // The object model writes bare line feeds; the file's lines end with CR LF.
    char* tampon = nullptr;
    size_t taille = 0;
    std::string texte;
    FILE* memoire = open_memstream(&tampon, &taille);
    if (memoire) {
        dxfWriter ecrivain;
        ecrivain.Attacher(memoire);
        dessin.Ecrire(ecrivain);
        std::fclose(memoire);
        texte.reserve(taille + taille / 8);
        for (size_t k = 0; k < taille; ++k) {
            if (tampon[k] == '\n') texte += '\r';
            texte += tampon[k];
        }
    }
    std::free(tampon);
    if (!memoire || !suite::write_file_atomic(NomDeFichier, texte)) {
        Message("Erreur d'ouverture fichier");
        return 0;
    }
    OublierCurseurs();
    m_Segments.Copier(simplifie);
    return 1;
}
