#include <cstring>

#include "dxf/entities.hpp"

namespace dxfdetail {
bool ecrire_xyz(dxfWriter& e, int32_t base, const dxfXYZ& p);
bool prendre_xyz(int32_t code, int32_t base, const dxfValeur& v, dxfXYZ& p);
bool donner_xyz(int32_t code, int32_t base, const dxfXYZ& p, dxfValeur& v);
float reduire_degres(float a);
float reduire_radians(float a);
bool ecrire_reel_code(dxfWriter& e, int32_t code, float v);
bool ecrire_entier16_code(dxfWriter& e, int32_t code, int16_t v);
bool ecrire_chaine_code(dxfWriter& e, int32_t code, const char* s);
}  // namespace dxfdetail
using namespace dxfdetail;

// ---------------------------------------------------------------- 3DFACE, SOLID, TRACE

bool dxf3DFace::TraiterEnregistrement(int32_t code, const dxfValeur& v) {
    if (code == 70) {
        DrapeauxAretes = v.Entier16;
        return true;
    }
    return dxfFaceEntity::TraiterEnregistrement(code, v);
}

bool dxf3DFace::LireEnregistrement(int32_t code, dxfValeur& v, int32_t index) const {
    if (code == 70) {
        v = dxfValeur::de_entier16(DrapeauxAretes);
        return true;
    }
    return dxfFaceEntity::LireEnregistrement(code, v, index);
}

bool dxf3DFace::Ecrire(dxfWriter& e) const {
    return EcrireCommun(e) && EcrireCoins(e) &&
           (DrapeauxAretes == 0 || ecrire_entier16_code(e, 70, DrapeauxAretes)) &&
           dxfRecordHolder::Ecrire(e);
}

bool dxfFaceEpaisse::TraiterEnregistrement(int32_t code, const dxfValeur& v) {
    switch (code) {
        case 39: Epaisseur = v.Reel; return true;
        case 210: Extrusion.x = v.Reel; return true;
        case 220: Extrusion.y = v.Reel; return true;
        case 230: Extrusion.z = v.Reel; return true;
        default: return dxfFaceEntity::TraiterEnregistrement(code, v);
    }
}

bool dxfFaceEpaisse::LireEnregistrement(int32_t code, dxfValeur& v, int32_t index) const {
    switch (code) {
        case 39: v = dxfValeur::de_reel(Epaisseur); return true;
        case 210: v = dxfValeur::de_reel(Extrusion.x); return true;
        case 220: v = dxfValeur::de_reel(Extrusion.y); return true;
        case 230: v = dxfValeur::de_reel(Extrusion.z); return true;
        default: return dxfFaceEntity::LireEnregistrement(code, v, index);
    }
}

bool dxfFaceEpaisse::Ecrire(dxfWriter& e) const {
    return EcrireCommun(e) && EcrireCoins(e) &&
           (Epaisseur == 0 || ecrire_reel_code(e, 39, Epaisseur)) &&
           (Extrusion.est_axe_z() || ecrire_xyz(e, 210, Extrusion)) && dxfRecordHolder::Ecrire(e);
}

// ---------------------------------------------------------------- LINE, POINT, CIRCLE

bool dxfLine::TraiterEnregistrement(int32_t code, const dxfValeur& v) {
    return prendre_xyz(code, 10, v, Debut) || prendre_xyz(code, 11, v, Fin) ||
           dxfExtrusionEntity::TraiterEnregistrement(code, v);
}

bool dxfLine::LireEnregistrement(int32_t code, dxfValeur& v, int32_t index) const {
    return donner_xyz(code, 10, Debut, v) || donner_xyz(code, 11, Fin, v) ||
           dxfExtrusionEntity::LireEnregistrement(code, v, index);
}

bool dxfLine::Ecrire(dxfWriter& e) const {
    return EcrireCommun(e) && ecrire_xyz(e, 10, Debut) && ecrire_xyz(e, 11, Fin) &&
           EcrireExtrusion(e) && dxfRecordHolder::Ecrire(e);
}

bool dxfPoint::TraiterEnregistrement(int32_t code, const dxfValeur& v) {
    return prendre_xyz(code, 10, v, Position) || dxfExtrusionEntity::TraiterEnregistrement(code, v);
}

bool dxfPoint::LireEnregistrement(int32_t code, dxfValeur& v, int32_t index) const {
    return donner_xyz(code, 10, Position, v) ||
           dxfExtrusionEntity::LireEnregistrement(code, v, index);
}

bool dxfPoint::Ecrire(dxfWriter& e) const {
    return EcrireCommun(e) && ecrire_xyz(e, 10, Position) && EcrireExtrusion(e) &&
           dxfRecordHolder::Ecrire(e);
}

bool dxfCircle::TraiterEnregistrement(int32_t code, const dxfValeur& v) {
    if (code == 40) {
        Rayon = v.Reel;
        return true;
    }
    return prendre_xyz(code, 10, v, Centre) || dxfExtrusionEntity::TraiterEnregistrement(code, v);
}

bool dxfCircle::LireEnregistrement(int32_t code, dxfValeur& v, int32_t index) const {
    if (code == 40) {
        v = dxfValeur::de_reel(Rayon);
        return true;
    }
    return donner_xyz(code, 10, Centre, v) ||
           dxfExtrusionEntity::LireEnregistrement(code, v, index);
}

bool dxfCircle::Ecrire(dxfWriter& e) const {
    return EcrireCommun(e) && ecrire_xyz(e, 10, Centre) && ecrire_reel_code(e, 40, Rayon) &&
           EcrireExtrusion(e) && dxfRecordHolder::Ecrire(e);
}

// ---------------------------------------------------------------- ARC, ELLIPSE

bool dxfArc::TraiterEnregistrement(int32_t code, const dxfValeur& v) {
    switch (code) {
        case 40: Rayon = v.Reel; return true;
        case 50: AngleDebut = reduire_degres(v.Reel); return true;
        case 51: AngleFin = reduire_degres(v.Reel); return true;
        case 100:
            if (v.Chaine && std::strcmp(v.Chaine, "AcDbArc") == 0) return true;
            break;
        default: break;
    }
    return prendre_xyz(code, 10, v, Centre) || dxfExtrusionEntity::TraiterEnregistrement(code, v);
}

bool dxfArc::LireEnregistrement(int32_t code, dxfValeur& v, int32_t index) const {
    switch (code) {
        case 40: v = dxfValeur::de_reel(Rayon); return true;
        case 50: v = dxfValeur::de_reel(AngleDebut); return true;
        case 51: v = dxfValeur::de_reel(AngleFin); return true;
        default: break;
    }
    return donner_xyz(code, 10, Centre, v) ||
           dxfExtrusionEntity::LireEnregistrement(code, v, index);
}

bool dxfArc::Ecrire(dxfWriter& e) const {
    return EcrireCommun(e) && ecrire_xyz(e, 10, Centre) && ecrire_reel_code(e, 40, Rayon) &&
           ecrire_chaine_code(e, 100, "AcDbArc") && ecrire_reel_code(e, 50, AngleDebut) &&
           ecrire_reel_code(e, 51, AngleFin) && EcrireExtrusion(e) && dxfRecordHolder::Ecrire(e);
}

bool dxfEllipse::TraiterEnregistrement(int32_t code, const dxfValeur& v) {
    switch (code) {
        case 40: Rapport = v.Reel; return true;
        case 41: ParamDebut = reduire_radians(v.Reel); return true;
        case 42: ParamFin = reduire_radians(v.Reel); return true;
        default: break;
    }
    return prendre_xyz(code, 10, v, Centre) || prendre_xyz(code, 11, v, GrandAxe) ||
           dxfExtrusionEntity::TraiterEnregistrement(code, v);
}

bool dxfEllipse::LireEnregistrement(int32_t code, dxfValeur& v, int32_t index) const {
    switch (code) {
        case 40: v = dxfValeur::de_reel(Rapport); return true;
        case 41: v = dxfValeur::de_reel(ParamDebut); return true;
        case 42: v = dxfValeur::de_reel(ParamFin); return true;
        default: break;
    }
    return donner_xyz(code, 10, Centre, v) || donner_xyz(code, 11, GrandAxe, v) ||
           dxfExtrusionEntity::LireEnregistrement(code, v, index);
}

bool dxfEllipse::Ecrire(dxfWriter& e) const {
    return EcrireCommun(e) && ecrire_xyz(e, 10, Centre) && ecrire_xyz(e, 11, GrandAxe) &&
           ecrire_reel_code(e, 40, Rapport) && ecrire_reel_code(e, 41, ParamDebut) &&
           ecrire_reel_code(e, 42, ParamFin) && EcrireExtrusion(e) && dxfRecordHolder::Ecrire(e);
}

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
           EcrireExtrusion(e) && dxfRecordHolder::Ecrire(e);
}

// ---------------------------------------------------------------- unknown entities

bool dxfUnknownEntity::Ecrire(dxfWriter& e) const {
    return EcrireCommun(e) && dxfRecordHolder::Ecrire(e);
}
