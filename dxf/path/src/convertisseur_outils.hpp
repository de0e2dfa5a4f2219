#pragma once
// Small vector helpers and the segment emitter shared by the conversions.

#include <cstdint>

#include "dxf/dxf.hpp"
#include "dxfpath/convertisseur.hpp"

namespace dxfpath_outils {

inline dxfXYZ Plus(const dxfXYZ& a, const dxfXYZ& b) {
    return dxfXYZ(a.x + b.x, a.y + b.y, a.z + b.z);
}
inline dxfXYZ Moins(const dxfXYZ& a, const dxfXYZ& b) {
    return dxfXYZ(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline dxfXYZ Fois(const dxfXYZ& a, float k) { return dxfXYZ(a.x * k, a.y * k, a.z * k); }
inline float distance2(const dxfXYZ& a, const dxfXYZ& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}
inline dxfXYZ vectoriel(const dxfXYZ& a, const dxfXYZ& b) {
    return dxfXYZ(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// Group-38 elevation stored among the entity's records.
inline bool lire_elevation(const dxfEntity& e, float& z) {
    const dxfRecord* r = e.ChercherEnregistrement(38);
    if (!r || (r->Type() != dxfTYPE_DOUBLE_RECORD && r->Type() != dxfTYPE_FLOAT_RECORD))
        return false;
    dxfValeur v = dxfValeur::de_reel(0);
    r->LireValeur(v);
    z = v.Reel;
    return true;
}

// Writes the chords of a curve: lines, or with a thickness quadrilaterals
// (p, q, q + offset, p + offset).
struct Trait {
    Trait(CCollecteurCalque& c, uint32_t couleur, const dxfTransform* t, float epaisseur)
        : Collecteur(c),
          Couleur(couleur),
          T(t),
          Decalage(0, 0, epaisseur),
          Epais(epaisseur != 0.0f) {}
    void Segment(const dxfXYZ& p, const dxfXYZ& q) {
        if (Epais)
            Collecteur.AjouterQuadrilatere(p, q, Plus(q, Decalage), Plus(p, Decalage), Couleur, T);
        else
            Collecteur.AjouterLigne(p, q, Couleur, T);
    }
    CCollecteurCalque& Collecteur;
    uint32_t Couleur;
    const dxfTransform* T;
    dxfXYZ Decalage;
    bool Epais;
};

}  // namespace dxfpath_outils
