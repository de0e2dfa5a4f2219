#include <cstring>

#include "champs.hpp"
#include "dxf/entities.hpp"

using namespace dxfdetail;

namespace {

constexpr dxfChamp<dxf3DFace> k3DFace[] = {entier16(70, &dxf3DFace::DrapeauxAretes, true)};
constexpr dxfChamp<dxfFaceEpaisse> kFaceEpaisse[] = {reel(39, &dxfFaceEpaisse::Epaisseur, true),
                                                     point(210, &dxfFaceEpaisse::Extrusion, true)};
constexpr dxfChamp<dxfLine> kLine[] = {point(10, &dxfLine::Debut), point(11, &dxfLine::Fin)};
constexpr dxfChamp<dxfPoint> kPoint[] = {point(10, &dxfPoint::Position)};
constexpr dxfChamp<dxfCircle> kCircle[] = {point(10, &dxfCircle::Centre),
                                           reel(40, &dxfCircle::Rayon)};
constexpr dxfChamp<dxfArc> kArc[] = {point(10, &dxfArc::Centre), reel(40, &dxfArc::Rayon),
                                     marque<dxfArc>(100, "AcDbArc"),
                                     reel(50, &dxfArc::AngleDebut, false, reduire_degres),
                                     reel(51, &dxfArc::AngleFin, false, reduire_degres)};
constexpr dxfChamp<dxfEllipse> kEllipse[] = {
    point(10, &dxfEllipse::Centre), point(11, &dxfEllipse::GrandAxe),
    reel(40, &dxfEllipse::Rapport), reel(41, &dxfEllipse::ParamDebut, false, reduire_radians),
    reel(42, &dxfEllipse::ParamFin, false, reduire_radians)};

}  // namespace

// ---------------------------------------------------------------- 3DFACE, SOLID, TRACE

bool dxf3DFace::TraiterEnregistrement(int32_t code, const dxfValeur& v) {
    return prendre(*this, k3DFace, code, v) || dxfFaceEntity::TraiterEnregistrement(code, v);
}

bool dxf3DFace::LireEnregistrement(int32_t code, dxfValeur& v, int32_t index) const {
    return donner(*this, k3DFace, code, v) || dxfFaceEntity::LireEnregistrement(code, v, index);
}

bool dxf3DFace::Ecrire(dxfWriter& e) const {
    return EcrireCommun(e) && EcrireCoins(e) && ecrire(*this, k3DFace, e) &&
           EcrireEnregistrements(e);
}

bool dxfFaceEpaisse::TraiterEnregistrement(int32_t code, const dxfValeur& v) {
    return prendre(*this, kFaceEpaisse, code, v) || dxfFaceEntity::TraiterEnregistrement(code, v);
}

bool dxfFaceEpaisse::LireEnregistrement(int32_t code, dxfValeur& v, int32_t index) const {
    return donner(*this, kFaceEpaisse, code, v) ||
           dxfFaceEntity::LireEnregistrement(code, v, index);
}

bool dxfFaceEpaisse::Ecrire(dxfWriter& e) const {
    return EcrireCommun(e) && EcrireCoins(e) && ecrire(*this, kFaceEpaisse, e) &&
           EcrireEnregistrements(e);
}

// ---------------------------------------------------------------- LINE, POINT, CIRCLE, ARC, ELLIPSE
// Each: its own codes, then those of an entity with an extrusion.

#define DXF_ENTITE_PAR_TABLE(Classe, table)                                            \
    bool Classe::TraiterEnregistrement(int32_t code, const dxfValeur& v) {             \
        return prendre(*this, table, code, v) ||                                       \
               dxfExtrusionEntity::TraiterEnregistrement(code, v);                     \
    }                                                                                  \
    bool Classe::LireEnregistrement(int32_t code, dxfValeur& v, int32_t index) const { \
        return donner(*this, table, code, v) ||                                        \
               dxfExtrusionEntity::LireEnregistrement(code, v, index);                 \
    }                                                                                  \
    bool Classe::Ecrire(dxfWriter& e) const {                                          \
        return EcrireCommun(e) && ecrire(*this, table, e) && EcrireExtrusion(e) &&     \
               EcrireEnregistrements(e);                                               \
    }

DXF_ENTITE_PAR_TABLE(dxfLine, kLine)
DXF_ENTITE_PAR_TABLE(dxfPoint, kPoint)
DXF_ENTITE_PAR_TABLE(dxfCircle, kCircle)
DXF_ENTITE_PAR_TABLE(dxfArc, kArc)
DXF_ENTITE_PAR_TABLE(dxfEllipse, kEllipse)
#undef DXF_ENTITE_PAR_TABLE

// ---------------------------------------------------------------- TEXT

void dxfText::calculer_largeur() {
    float caracteres = static_cast<float>(0.82 * static_cast<double>(Texte.size()));
    Largeur = Hauteur * caracteres;
}

bool dxfText::TraiterEnregistrement(int32_t code, const dxfValeur& v) {
    switch (code) {
        case 1:
            Texte = v.Chaine ? v.Chaine : "";
            AChaine = true;
            calculer_largeur();
            if (FacteurLargeur != 0) Largeur *= FacteurLargeur;
            return true;
        case 40:
            Hauteur = v.Reel;
            if (AChaine) calculer_largeur();
            if (FacteurLargeur != 0) Largeur *= FacteurLargeur;
            return true;
        case 41:
            FacteurLargeur = v.Reel;
            if (Largeur != 0) Largeur *= FacteurLargeur;
            return true;
        case 7:
            Style = v.Chaine ? v.Chaine : "";
            AStyle = true;
            return true;
        case 50: Rotation = reduire_degres(v.Reel); return true;
        case 72: JustificationH = v.Entier16; return true;
        case 73: JustificationV = v.Entier16; return true;
        case 100:
            if (v.Chaine && std::strcmp(v.Chaine, "AcDbText") == 0) return true;
            break;
        case 11:
        case 21:
        case 31: SecondPoint = 1; return prendre_xyz(code, 11, v, Point2);
        default: break;
    }
    return prendre_xyz(code, 10, v, Point1) || dxfExtrusionEntity::TraiterEnregistrement(code, v);
}

bool dxfText::LireEnregistrement(int32_t code, dxfValeur& v, int32_t index) const {
    switch (code) {
        case 1:
            if (!AChaine) return false;
            v = dxfValeur::de_chaine(Texte.c_str());
            return true;
        case 7:
            if (!AStyle) return false;
            v = dxfValeur::de_chaine(Style.c_str());
            return true;
        case 40: v = dxfValeur::de_reel(Hauteur); return true;
        case 41:
            if (FacteurLargeur == 0) break;
            v = dxfValeur::de_reel(FacteurLargeur);
            return true;
        case 50: v = dxfValeur::de_reel(Rotation); return true;
        case 72: v = dxfValeur::de_entier16(JustificationH); return true;
        case 73: v = dxfValeur::de_entier16(JustificationV); return true;
        default: break;
    }
    return donner_xyz(code, 10, Point1, v) || donner_xyz(code, 11, Point2, v) ||
           dxfExtrusionEntity::LireEnregistrement(code, v, index);
}

bool dxfText::Ecrire(dxfWriter& e) const {
    return EcrireCommun(e) && ecrire_chaine_code(e, 100, "AcDbText") &&
           ecrire_chaine_code(e, 1, Texte.c_str()) && ecrire_xyz(e, 10, Point1) &&
           ecrire_reel_code(e, 40, Hauteur) &&
           (FacteurLargeur == 0 || ecrire_reel_code(e, 41, FacteurLargeur)) &&
           (Rotation == 0 || ecrire_reel_code(e, 50, Rotation)) &&
           (!AStyle || ecrire_chaine_code(e, 7, Style.c_str())) &&
           (JustificationH == 0 || ecrire_entier16_code(e, 72, JustificationH)) &&
           (!SecondPoint || ecrire_xyz(e, 11, Point2)) && ecrire_chaine_code(e, 100, "AcDbText") &&
           (JustificationV == 0 || ecrire_entier16_code(e, 73, JustificationV)) &&
           EcrireExtrusion(e) && EcrireEnregistrements(e);
}

// ---------------------------------------------------------------- unknown entities

bool dxfUnknownEntity::Ecrire(dxfWriter& e) const {
    return EcrireCommun(e) && EcrireEnregistrements(e);
}
