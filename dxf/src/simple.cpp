/*
 * Describes the simple entities as tables that pair group codes with the members they fill, and
 * gives each class its Ecrire. Ecrire writes the common part, then any corners, then the table's
 * groups, then the extrusion where the base class has one, and the stored records last. Text also
 * keeps a computed width. The callbacks attached to groups 1, 40 and 41 recompute or scale that
 * width, so it follows whichever of those groups arrives last.
 */
#include <cstring>

#include "champs.hpp"
#include "dxf/entities.hpp"

using namespace dxfdetail;

namespace {

// Each table lists its groups in the order ecrire is handed them, and the markers (marque) sit
// among them at their place.
constexpr dxfChamp<dxf3DFace> k3DFace[] = {champ(70, &dxf3DFace::DrapeauxAretes).sauf(0)};
constexpr dxfChamp<dxfFaceEpaisse> kFaceEpaisse[] = {
    champ(39, &dxfFaceEpaisse::Epaisseur).sauf(0),
    champ(210, &dxfFaceEpaisse::Extrusion).sauf(0, 0, 1)};
constexpr dxfChamp<dxfLine> kLine[] = {champ(10, &dxfLine::Debut), champ(11, &dxfLine::Fin)};
constexpr dxfChamp<dxfPoint> kPoint[] = {champ(10, &dxfPoint::Position)};
constexpr dxfChamp<dxfCircle> kCircle[] = {champ(10, &dxfCircle::Centre),
                                           champ(40, &dxfCircle::Rayon)};
// The AcDbArc marker sits between the radius and the two angles, and both angles go through
// reduire_degres.
constexpr dxfChamp<dxfArc> kArc[] = {champ(10, &dxfArc::Centre), champ(40, &dxfArc::Rayon),
                                     marque<dxfArc>(100, "AcDbArc"),
                                     champ(50, &dxfArc::AngleDebut).ramene(reduire_degres),
                                     champ(51, &dxfArc::AngleFin).ramene(reduire_degres)};
constexpr dxfChamp<dxfEllipse> kEllipse[] = {
    champ(10, &dxfEllipse::Centre), champ(11, &dxfEllipse::GrandAxe),
    champ(40, &dxfEllipse::Rapport), champ(41, &dxfEllipse::ParamDebut).ramene(reduire_radians),
    champ(42, &dxfEllipse::ParamFin).ramene(reduire_radians)};

}  // namespace

// ---------------------------------------------------------------- 3DFACE, SOLID, TRACE

DXF_CHAMPS_PAR_TABLE(dxf3DFace, dxfFaceEntity, k3DFace)

bool dxf3DFace::Ecrire(dxfWriter& e) const {
    // The corners come before the table's groups, and the stored records come last.
    return EcrireCommun(e) && EcrireCoins(e) && ecrire(*this, k3DFace, e) &&
           EcrireEnregistrements(e);
}

DXF_CHAMPS_PAR_TABLE(dxfFaceEpaisse, dxfFaceEntity, kFaceEpaisse)

bool dxfFaceEpaisse::Ecrire(dxfWriter& e) const {
    return EcrireCommun(e) && EcrireCoins(e) && ecrire(*this, kFaceEpaisse, e) &&
           EcrireEnregistrements(e);
}

// ---------------------------------------------------------------- LINE, POINT, CIRCLE, ARC, ELLIPSE
// Each: its own codes, then those of an entity with an extrusion.

#define DXF_ENTITE_PAR_TABLE(Classe, table)                                        \
    DXF_CHAMPS_PAR_TABLE(Classe, dxfExtrusionEntity, table)                        \
    bool Classe::Ecrire(dxfWriter& e) const {                                      \
        return EcrireCommun(e) && ecrire(*this, table, e) && EcrireExtrusion(e) && \
               EcrireEnregistrements(e);                                           \
    }

// Each line here expands to the table hookup with dxfExtrusionEntity as the base, plus an Ecrire
// that puts the table's groups before the extrusion.
DXF_ENTITE_PAR_TABLE(dxfLine, kLine)
DXF_ENTITE_PAR_TABLE(dxfPoint, kPoint)
DXF_ENTITE_PAR_TABLE(dxfCircle, kCircle)
DXF_ENTITE_PAR_TABLE(dxfArc, kArc)
DXF_ENTITE_PAR_TABLE(dxfEllipse, kEllipse)

// ---------------------------------------------------------------- TEXT

void dxfText::calculer_largeur() {
    // The width is the height times 0.82 per character. For example, "ABCDE" at height 2 gives
    // 0.82 × 5 = 4.1 characters, so the width is 8.2.
    float caracteres = static_cast<float>(0.82 * static_cast<double>(Texte.size()));
    Largeur = Hauteur * caracteres;
}

namespace {
// The width follows the text, its height and its width factor as they come.
void largeur_texte(dxfText& t, int32_t) {
    t.calculer_largeur();
    // The factor is applied only when it is not zero. With a factor of 0.5, the 8.2 above becomes
    // 4.1.
    if (t.FacteurLargeur != 0) t.Largeur *= t.FacteurLargeur;
}
void largeur_hauteur(dxfText& t, int32_t) {
    // The width is recomputed only once the text has been seen, since before that there are no
    // characters to count.
    if (t.AChaine) t.calculer_largeur();
    if (t.FacteurLargeur != 0) t.Largeur *= t.FacteurLargeur;
}
void largeur_facteur(dxfText& t, int32_t) {
    // This scales a width that 1 or 40 has already computed. A width of zero is left for those
    // callbacks, which apply the factor themselves when they come later.
    if (t.Largeur != 0) t.Largeur *= t.FacteurLargeur;
}
// Once 11 has been read, Point2 is written back out even if it was read as zero.
void second_point(dxfText& t, int32_t) { t.SecondPoint = 1; }

// Group 7 is written only when a style was read or set, and group 11 only once SecondPoint is set.
// The AcDbText marker appears a second time so that 73 follows it.
constexpr dxfChamp<dxfText> kText[] = {
    marque<dxfText>(100, "AcDbText"),
    texte(1, &dxfText::Texte, &dxfText::AChaine).puis(largeur_texte),
    champ(10, &dxfText::Point1),
    champ(40, &dxfText::Hauteur).puis(largeur_hauteur),
    champ(41, &dxfText::FacteurLargeur).sauf(0).repond_seulement_ecrit().puis(largeur_facteur),
    champ(50, &dxfText::Rotation).sauf(0).ramene(reduire_degres),
    texte(7, &dxfText::Style, &dxfText::AStyle).ecrit_si([](const dxfText& t) { return t.AStyle; }),
    champ(72, &dxfText::JustificationH).sauf(0),
    champ(11, &dxfText::Point2)
        .ecrit_si([](const dxfText& t) { return t.SecondPoint != 0; })
        .puis(second_point),
    marque<dxfText>(100, "AcDbText"),
    champ(73, &dxfText::JustificationV).sauf(0),
};
}  // namespace

DXF_ENTITE_PAR_TABLE(dxfText, kText)
#undef DXF_ENTITE_PAR_TABLE

// ---------------------------------------------------------------- unknown entities

bool dxfUnknownEntity::Ecrire(dxfWriter& e) const {
    // Only the common part and the stored records are written, since an unknown entity keeps all
    // its other groups as records.
    return EcrireCommun(e) && EcrireEnregistrements(e);
}
