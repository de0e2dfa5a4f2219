#include <cstring>

#include "dxf/entities.hpp"

namespace dxfdetail {
bool EcrireXYZ(dxfWriter& e, int32_t base, const dxfXYZ& p);
bool PrendreXYZ(int32_t code, int32_t base, const dxfValeur& v, dxfXYZ& p);
bool DonnerXYZ(int32_t code, int32_t base, const dxfXYZ& p, dxfValeur& v);
float ReduireDegres(float a);
float ReduireRadians(float a);
bool EcrireReelCode(dxfWriter& e, int32_t code, float v);
bool EcrireEntier16Code(dxfWriter& e, int32_t code, int16_t v);
bool EcrireChaineCode(dxfWriter& e, int32_t code, const char* s);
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
        v = dxfValeur::DeEntier16(DrapeauxAretes);
        return true;
    }
    return dxfFaceEntity::LireEnregistrement(code, v, index);
}

bool dxf3DFace::Ecrire(dxfWriter& e) const {
    return EcrireCommun(e) && EcrireCoins(e) &&
           (DrapeauxAretes == 0 || EcrireEntier16Code(e, 70, DrapeauxAretes)) &&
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
        case 39: v = dxfValeur::DeReel(Epaisseur); return true;
        case 210: v = dxfValeur::DeReel(Extrusion.x); return true;
        case 220: v = dxfValeur::DeReel(Extrusion.y); return true;
        case 230: v = dxfValeur::DeReel(Extrusion.z); return true;
        default: return dxfFaceEntity::LireEnregistrement(code, v, index);
    }
}

bool dxfFaceEpaisse::Ecrire(dxfWriter& e) const {
    return EcrireCommun(e) && EcrireCoins(e) &&
           (Epaisseur == 0 || EcrireReelCode(e, 39, Epaisseur)) &&
           (Extrusion.EstAxeZ() || EcrireXYZ(e, 210, Extrusion)) && dxfRecordHolder::Ecrire(e);
}

// ---------------------------------------------------------------- LINE, POINT, CIRCLE

bool dxfLine::TraiterEnregistrement(int32_t code, const dxfValeur& v) {
    return PrendreXYZ(code, 10, v, Debut) || PrendreXYZ(code, 11, v, Fin) ||
           dxfExtrusionEntity::TraiterEnregistrement(code, v);
}

bool dxfLine::LireEnregistrement(int32_t code, dxfValeur& v, int32_t index) const {
    return DonnerXYZ(code, 10, Debut, v) || DonnerXYZ(code, 11, Fin, v) ||
           dxfExtrusionEntity::LireEnregistrement(code, v, index);
}

bool dxfLine::Ecrire(dxfWriter& e) const {
    return EcrireCommun(e) && EcrireXYZ(e, 10, Debut) && EcrireXYZ(e, 11, Fin) &&
           EcrireExtrusion(e) && dxfRecordHolder::Ecrire(e);
}

bool dxfPoint::TraiterEnregistrement(int32_t code, const dxfValeur& v) {
    return PrendreXYZ(code, 10, v, Position) || dxfExtrusionEntity::TraiterEnregistrement(code, v);
}

bool dxfPoint::LireEnregistrement(int32_t code, dxfValeur& v, int32_t index) const {
    return DonnerXYZ(code, 10, Position, v) ||
           dxfExtrusionEntity::LireEnregistrement(code, v, index);
}

bool dxfPoint::Ecrire(dxfWriter& e) const {
    return EcrireCommun(e) && EcrireXYZ(e, 10, Position) && EcrireExtrusion(e) &&
           dxfRecordHolder::Ecrire(e);
}

bool dxfCircle::TraiterEnregistrement(int32_t code, const dxfValeur& v) {
    if (code == 40) {
        Rayon = v.Reel;
        return true;
    }
    return PrendreXYZ(code, 10, v, Centre) || dxfExtrusionEntity::TraiterEnregistrement(code, v);
}

bool dxfCircle::LireEnregistrement(int32_t code, dxfValeur& v, int32_t index) const {
    if (code == 40) {
        v = dxfValeur::DeReel(Rayon);
        return true;
    }
    return DonnerXYZ(code, 10, Centre, v) || dxfExtrusionEntity::LireEnregistrement(code, v, index);
}

bool dxfCircle::Ecrire(dxfWriter& e) const {
    return EcrireCommun(e) && EcrireXYZ(e, 10, Centre) && EcrireReelCode(e, 40, Rayon) &&
           EcrireExtrusion(e) && dxfRecordHolder::Ecrire(e);
}

// ---------------------------------------------------------------- ARC, ELLIPSE

bool dxfArc::TraiterEnregistrement(int32_t code, const dxfValeur& v) {
    switch (code) {
        case 40: Rayon = v.Reel; return true;
        case 50: AngleDebut = ReduireDegres(v.Reel); return true;
        case 51: AngleFin = ReduireDegres(v.Reel); return true;
        case 100:
            if (v.Chaine && std::strcmp(v.Chaine, "AcDbArc") == 0) return true;
            break;
        default: break;
    }
    return PrendreXYZ(code, 10, v, Centre) || dxfExtrusionEntity::TraiterEnregistrement(code, v);
}

bool dxfArc::LireEnregistrement(int32_t code, dxfValeur& v, int32_t index) const {
    switch (code) {
        case 40: v = dxfValeur::DeReel(Rayon); return true;
        case 50: v = dxfValeur::DeReel(AngleDebut); return true;
        case 51: v = dxfValeur::DeReel(AngleFin); return true;
        default: break;
    }
    return DonnerXYZ(code, 10, Centre, v) || dxfExtrusionEntity::LireEnregistrement(code, v, index);
}

bool dxfArc::Ecrire(dxfWriter& e) const {
    return EcrireCommun(e) && EcrireXYZ(e, 10, Centre) && EcrireReelCode(e, 40, Rayon) &&
           EcrireChaineCode(e, 100, "AcDbArc") && EcrireReelCode(e, 50, AngleDebut) &&
           EcrireReelCode(e, 51, AngleFin) && EcrireExtrusion(e) && dxfRecordHolder::Ecrire(e);
}

bool dxfEllipse::TraiterEnregistrement(int32_t code, const dxfValeur& v) {
    switch (code) {
        case 40: Rapport = v.Reel; return true;
        case 41: ParamDebut = ReduireRadians(v.Reel); return true;
        case 42: ParamFin = ReduireRadians(v.Reel); return true;
        default: break;
    }
    return PrendreXYZ(code, 10, v, Centre) || PrendreXYZ(code, 11, v, GrandAxe) ||
           dxfExtrusionEntity::TraiterEnregistrement(code, v);
}

bool dxfEllipse::LireEnregistrement(int32_t code, dxfValeur& v, int32_t index) const {
    switch (code) {
        case 40: v = dxfValeur::DeReel(Rapport); return true;
        case 41: v = dxfValeur::DeReel(ParamDebut); return true;
        case 42: v = dxfValeur::DeReel(ParamFin); return true;
        default: break;
    }
    return DonnerXYZ(code, 10, Centre, v) || DonnerXYZ(code, 11, GrandAxe, v) ||
           dxfExtrusionEntity::LireEnregistrement(code, v, index);
}

bool dxfEllipse::Ecrire(dxfWriter& e) const {
    return EcrireCommun(e) && EcrireXYZ(e, 10, Centre) && EcrireXYZ(e, 11, GrandAxe) &&
           EcrireReelCode(e, 40, Rapport) && EcrireReelCode(e, 41, ParamDebut) &&
           EcrireReelCode(e, 42, ParamFin) && EcrireExtrusion(e) && dxfRecordHolder::Ecrire(e);
}

// ---------------------------------------------------------------- TEXT

void dxfText::CalculerLargeur() {
    float caracteres = static_cast<float>(0.82 * static_cast<double>(Texte.size()));
    Largeur = Hauteur * caracteres;
}

bool dxfText::TraiterEnregistrement(int32_t code, const dxfValeur& v) {
    switch (code) {
        case 1:
            Texte = v.Chaine ? v.Chaine : "";
            AChaine = true;
            CalculerLargeur();
            if (FacteurLargeur != 0) Largeur *= FacteurLargeur;
            return true;
        case 40:
            Hauteur = v.Reel;
            if (AChaine) CalculerLargeur();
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
        case 50: Rotation = ReduireDegres(v.Reel); return true;
        case 72: JustificationH = v.Entier16; return true;
        case 73: JustificationV = v.Entier16; return true;
        case 100:
            if (v.Chaine && std::strcmp(v.Chaine, "AcDbText") == 0) return true;
            break;
        case 11:
        case 21:
        case 31: SecondPoint = 1; return PrendreXYZ(code, 11, v, Point2);
        default: break;
    }
    return PrendreXYZ(code, 10, v, Point1) || dxfExtrusionEntity::TraiterEnregistrement(code, v);
}

bool dxfText::LireEnregistrement(int32_t code, dxfValeur& v, int32_t index) const {
    switch (code) {
        case 1:
            if (!AChaine) return false;
            v = dxfValeur::DeChaine(Texte.c_str());
            return true;
        case 7:
            if (!AStyle) return false;
            v = dxfValeur::DeChaine(Style.c_str());
            return true;
        case 40: v = dxfValeur::DeReel(Hauteur); return true;
        case 41:
            if (FacteurLargeur == 0) break;
            v = dxfValeur::DeReel(FacteurLargeur);
            return true;
        case 50: v = dxfValeur::DeReel(Rotation); return true;
        case 72: v = dxfValeur::DeEntier16(JustificationH); return true;
        case 73: v = dxfValeur::DeEntier16(JustificationV); return true;
        default: break;
    }
    return DonnerXYZ(code, 10, Point1, v) || DonnerXYZ(code, 11, Point2, v) ||
           dxfExtrusionEntity::LireEnregistrement(code, v, index);
}

bool dxfText::Ecrire(dxfWriter& e) const {
    return EcrireCommun(e) && EcrireChaineCode(e, 100, "AcDbText") &&
           EcrireChaineCode(e, 1, Texte.c_str()) && EcrireXYZ(e, 10, Point1) &&
           EcrireReelCode(e, 40, Hauteur) &&
           (FacteurLargeur == 0 || EcrireReelCode(e, 41, FacteurLargeur)) &&
           (Rotation == 0 || EcrireReelCode(e, 50, Rotation)) &&
           (!AStyle || EcrireChaineCode(e, 7, Style.c_str())) &&
           (JustificationH == 0 || EcrireEntier16Code(e, 72, JustificationH)) &&
           (!SecondPoint || EcrireXYZ(e, 11, Point2)) && EcrireChaineCode(e, 100, "AcDbText") &&
           (JustificationV == 0 || EcrireEntier16Code(e, 73, JustificationV)) &&
           EcrireExtrusion(e) && dxfRecordHolder::Ecrire(e);
}

// ---------------------------------------------------------------- unknown entities

bool dxfUnknownEntity::Ecrire(dxfWriter& e) const {
    return EcrireCommun(e) && dxfRecordHolder::Ecrire(e);
}
