#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "dxf/drawing.hpp"
#include "dxf/entities.hpp"

namespace dxfdetail {
bool ecrire_xyz(dxfWriter& e, int32_t base, const dxfXYZ& p);
bool prendre_xyz(int32_t code, int32_t base, const dxfValeur& v, dxfXYZ& p);
bool donner_xyz(int32_t code, int32_t base, const dxfXYZ& p, dxfValeur& v);
bool ecrire_reel_code(dxfWriter& e, int32_t code, float v);
bool ecrire_entier16_code(dxfWriter& e, int32_t code, int16_t v);
bool ecrire_chaine_code(dxfWriter& e, int32_t code, const char* s);
}  // namespace dxfdetail
using namespace dxfdetail;

static int16_t borne16(int32_t n) {
    return static_cast<int16_t>(n > 32767 ? 32767 : (n < 0 ? 0 : n));
}

// ---------------------------------------------------------------- VERTEX

bool dxfVertex::TraiterEnregistrement(int32_t code, const dxfValeur& v) {
    if (code == 70) {
        DrapeauxSommet = v.Entier16;
        return true;
    }
    if (code >= 71 && code <= 74) {
        Indices[code - 71] = v.Entier16;
        return true;
    }
    return prendre_xyz(code, 10, v, Position) || dxfEntity::TraiterEnregistrement(code, v);
}

bool dxfVertex::LireEnregistrement(int32_t code, dxfValeur& v, int32_t index) const {
    if (code == 70) {
        v = dxfValeur::de_entier16(DrapeauxSommet);
        return true;
    }
    if (code >= 71 && code <= 74) {
        v = dxfValeur::de_entier16(Indices[code - 71]);
        return true;
    }
    return donner_xyz(code, 10, Position, v) || dxfEntity::LireEnregistrement(code, v, index);
}

int32_t dxfVertex::NombreIndices() const {
    if ((DrapeauxSommet & 192) != 128) return 0;
    int32_t n = 0;
    while (n < 4 && Indices[n] != 0) ++n;
    return n;
}

bool dxfVertex::Ecrire(dxfWriter& e) const {
    if (!EcrireCommun(e) || !ecrire_entier16_code(e, 70, DrapeauxSommet) ||
        !ecrire_xyz(e, 10, Position))
        return false;
    for (int32_t i = 0; i < NombreIndices(); ++i)
        if (!ecrire_entier16_code(e, 71 + i, Indices[i])) return false;
    return EcrireEnregistrements(e);
}

// ---------------------------------------------------------------- POLYLINE

static void copier_sommets(const dxfList<dxfVertex*>& source, dxfList<dxfVertex*>& cible,
                           dxfPolyline* p) {
    cible.Reallouer(source.Nombre());
    for (dxfVertex* s : source) {
        auto* v = static_cast<dxfVertex*>(s->Copier());
        v->Polyligne = p;
        cible.Ajouter(v);
    }
}

dxfPolyline::dxfPolyline(const dxfPolyline& autre)
    : dxfEntiteDe(autre),
      DrapeauxPolyligne(autre.DrapeauxPolyligne),
      NombreM(autre.NombreM),
      NombreN(autre.NombreN),
      DensiteM(autre.DensiteM),
      DensiteN(autre.DensiteN),
      TypeSurface(autre.TypeSurface),
      Elevation(autre.Elevation) {
    copier_sommets(autre.SommetsCoordonnees, SommetsCoordonnees, this);
    copier_sommets(autre.SommetsFaces, SommetsFaces, this);
    copier_sommets(autre.PointsCadre, PointsCadre, this);
    FinSequence = autre.FinSequence ? autre.FinSequence->Copier() : nullptr;
}

dxfPolyline::~dxfPolyline() {
    for (dxfVertex* v : SommetsCoordonnees) delete v;
    for (dxfVertex* v : SommetsFaces) delete v;
    for (dxfVertex* v : PointsCadre) delete v;
    delete FinSequence;
}

bool dxfPolyline::TraiterEnregistrement(int32_t code, const dxfValeur& v) {
    switch (code) {
        case 70: DrapeauxPolyligne = v.Entier16; return true;
        case 71: NombreM = v.Entier16; return true;
        case 72: NombreN = v.Entier16; return true;
        case 73: DensiteM = v.Entier16; return true;
        case 74: DensiteN = v.Entier16; return true;
        case 75: TypeSurface = v.Entier16; return true;
        case 66: Drapeaux |= SOMMETS_SUIVENT; return true;
        default: break;
    }
    return prendre_xyz(code, 10, v, Elevation) ||
           dxfExtrusionEntity::TraiterEnregistrement(code, v);
}

bool dxfPolyline::LireEnregistrement(int32_t code, dxfValeur& v, int32_t index) const {
    switch (code) {
        case 70: v = dxfValeur::de_entier16(DrapeauxPolyligne); return true;
        case 71: v = dxfValeur::de_entier16(NombreM); return true;
        case 72: v = dxfValeur::de_entier16(NombreN); return true;
        case 73: v = dxfValeur::de_entier16(DensiteM); return true;
        case 74: v = dxfValeur::de_entier16(DensiteN); return true;
        case 75: v = dxfValeur::de_entier16(TypeSurface); return true;
        case 66:
            v = dxfValeur::de_entier16(
                SommetsCoordonnees.Nombre() > 0 || SommetsFaces.Nombre() > 0 ? 1 : 0);
            return true;
        default: break;
    }
    return donner_xyz(code, 10, Elevation, v) ||
           dxfExtrusionEntity::LireEnregistrement(code, v, index);
}

bool dxfPolyline::Lire(dxfReader& lecteur) {
    if (!dxfEntity::Lire(lecteur)) return false;
    if (!(Drapeaux & SOMMETS_SUIVENT)) return true;
    std::vector<dxfVertex*> sommets;
    auto ranger = [&]() {
        for (dxfVertex* v : sommets) {
            if (v->DrapeauxSommet & 16)
                PointsCadre.Ajouter(v);
            else if (v->NombreIndices() > 0)
                SommetsFaces.Ajouter(v);
            else
                SommetsCoordonnees.Ajouter(v);
        }
        sommets.clear();
    };
    auto echec = [&]() {
        ranger();  // what was read stays with the polyline
        return false;
    };
    for (;;) {
        int32_t code = 0;
        if (!lecteur.LireCodeGroupe(code) || code != 0) {
            std::fprintf(stderr, "Error reading groupcode: %d\n", code);
            return echec();
        }
        const char* nom = lecteur.LireChaine();
        if (!nom) {
            std::fprintf(stderr, "Error reading groupcode: %d\n", code);
            return echec();
        }
        if (std::strcmp(nom, "SEQEND") == 0) break;
        if (std::strcmp(nom, "VERTEX") != 0) return echec();
        auto* v = new dxfVertex;
        v->Polyligne = this;
        sommets.push_back(v);
        if (!v->Lire(lecteur)) {
            std::fprintf(stderr, "error reading vertex.\n");
            return echec();
        }
    }
    dxfEntity* fin = dxfEntity::Creer("SEQEND");
    delete FinSequence;
    FinSequence = fin;
    if (!fin->Lire(lecteur)) return echec();
    ranger();
    SommetsCoordonnees.Ajuster();
    SommetsFaces.Ajuster();
    PointsCadre.Ajuster();
    return true;
}

bool dxfPolyline::Ecrire(dxfWriter& e) const {
    // 66 always goes with the SEQEND that ends every written polyline, so the
    // file reads back as one entity.
    if (!EcrireCommun(e) || !ecrire_entier16_code(e, 66, 1) || !ecrire_xyz(e, 10, Elevation) ||
        !ecrire_entier16_code(e, 70, DrapeauxPolyligne) || !EcrireExtrusion(e))
        return false;
    if (DrapeauxPolyligne & 64) {
        if (!ecrire_entier16_code(e, 71, borne16(SommetsCoordonnees.Nombre())) ||
            !ecrire_entier16_code(e, 72, borne16(SommetsFaces.Nombre())))
            return false;
    } else {
        const int16_t valeurs[5] = {NombreM, NombreN, DensiteM, DensiteN, TypeSurface};
        for (int i = 0; i < 5; ++i)
            if (valeurs[i] != 0 && !ecrire_entier16_code(e, 71 + i, valeurs[i])) return false;
    }
    if (!EcrireEnregistrements(e)) return false;
    for (const dxfList<dxfVertex*>* liste : {&PointsCadre, &SommetsCoordonnees, &SommetsFaces})
        for (dxfVertex* v : *liste)
            if (!v->Ecrire(e)) return false;
    if (FinSequence) return FinSequence->Ecrire(e);
    return ecrire_chaine_code(e, 0, "SEQEND") && ecrire_chaine_code(e, 8, nom_calque());
}

void dxfPolyline::FixerCalque(dxfLayerDef* calque) {
    dxfEntity::FixerCalque(calque);
    for (const dxfList<dxfVertex*>* liste : {&PointsCadre, &SommetsCoordonnees, &SommetsFaces})
        for (dxfVertex* v : *liste) v->FixerCalque(calque);
}

bool dxfPolyline::Parcourir(dxfTraversal& parcours, dxfVisiteur& visiteur) {
    if (!visiteur.Visiter(parcours, this)) return false;
    if (parcours.Drapeaux & dxfTraversal::SOMMETS)
        for (dxfList<dxfVertex*>* liste : {&PointsCadre, &SommetsCoordonnees, &SommetsFaces})
            for (dxfVertex* v : *liste)
                if (!v->Parcourir(parcours, visiteur)) return false;
    return true;
}

dxfVertex* dxfPolyline::sommet_face(const dxfVertex& face, int32_t k) const {
    if (k < 0 || k > 3) return nullptr;
    int32_t index = face.Indices[k];
    if (index < 0) index = -index;
    if (index == 0 || index > SommetsCoordonnees.Nombre()) return nullptr;
    return SommetsCoordonnees[index - 1];
}

dxfVertex* dxfPolyline::sommet_maillage(int32_t m, int32_t n) const {
    if (m < 0 || n < 0 || m >= NombreM || n >= NombreN) return nullptr;
    int64_t index = static_cast<int64_t>(m) * NombreN + n;
    if (index >= SommetsCoordonnees.Nombre()) return nullptr;
    return SommetsCoordonnees[static_cast<int32_t>(index)];
}

// ---------------------------------------------------------------- LWPOLYLINE

int32_t dxfLWPolyline::sommets_tenus() const { return static_cast<int32_t>(X.size()); }

bool dxfLWPolyline::avec_largeurs() const {
    return !X.empty() && (Largeurs || !LargeursDebut.empty() || !LargeursFin.empty());
}

bool dxfLWPolyline::TraiterEnregistrement(int32_t code, const dxfValeur& v) {
    uint8_t membre;
    switch (code) {
        case 38: Elevation = v.Reel; return true;
        case 43: LargeurConstante = v.Reel; return true;
        case 70: DrapeauxPolyligne = v.Entier16; return true;
        case 90: NombreSommets = v.Entier32; return true;
        case 10: membre = 1; break;
        case 20: membre = 2; break;
        case 40: membre = 4; break;
        case 41: membre = 8; break;
        case 42: membre = 16; break;
        default: return dxfExtrusionEntity::TraiterEnregistrement(code, v);
    }
    if (!Tableaux) {
        if (NombreSommets <= 0) {
            std::fprintf(stderr, "LWPOLYLINE shouldn't have any vertices, but still found one!\n");
            return true;
        }
        Tableaux = true;
        Largeurs = (LargeurConstante == 0);
        IndexCourant = 0;
        GroupesVus = 0;
        // Room for the vertices announced, within reason. Widths and bulges get an array
        // only when one comes: most polylines have none, and a drawing holds many of them.
        const size_t annonce = std::min<size_t>(static_cast<size_t>(NombreSommets), 4096);
        for (std::vector<float>* t : {&X, &Y}) t->reserve(annonce);
    }
    if ((GroupesVus & membre) && IndexCourant < NombreSommets) {
        ++IndexCourant;
        GroupesVus = 0;
    }
    if (IndexCourant >= NombreSommets) {
        if (!TropSignale) std::fprintf(stderr, "too many vertices in LWPOLYLINE!\n");
        TropSignale = true;
        return true;
    }
    if ((code == 40 || code == 41) && !Largeurs) {
        if (!IllegalSignale) std::fprintf(stderr, "illegal data found in LWPOLYLINE.\n");
        IllegalSignale = true;
        return true;
    }
    // The arrays grow with the vertices that actually come, whatever count the
    // file announces; the index is 32-bit and never wraps. A width or bulge array, once
    // it has one, holds a value (0 by default) for each vertex up to that one.
    const size_t taille = static_cast<size_t>(IndexCourant) + 1;
    if (X.size() < taille) {
        X.resize(taille, 0.0f);
        Y.resize(taille, 0.0f);
    }
    auto valeur = [&](std::vector<float>& t) -> float& {
        if (t.size() < taille) t.resize(taille, 0.0f);
        return t[IndexCourant];
    };
    switch (code) {
        case 10: X[IndexCourant] = v.Reel; break;
        case 20: Y[IndexCourant] = v.Reel; break;
        case 40: valeur(LargeursDebut) = v.Reel; break;
        case 41: valeur(LargeursFin) = v.Reel; break;
        default: valeur(Renflements) = v.Reel; break;
    }
    GroupesVus |= membre;
    return true;
}

bool dxfLWPolyline::Lire(dxfReader& lecteur) {
    bool ok = dxfEntity::Lire(lecteur);
    // The count says no more than what is held.
    NombreSommets = sommets_tenus();
    // A count that promised more than came keeps no room for it.
    if (X.capacity() > X.size())
        for (std::vector<float>* t : {&X, &Y, &LargeursDebut, &LargeursFin, &Renflements})
            t->shrink_to_fit();
    return ok;
}

bool dxfLWPolyline::LireEnregistrement(int32_t code, dxfValeur& v, int32_t index) const {
    const std::vector<float>* tableau = nullptr;
    switch (code) {
        case 38: v = dxfValeur::de_reel(Elevation); return true;
        case 43: v = dxfValeur::de_reel(LargeurConstante); return true;
        case 70: v = dxfValeur::de_entier16(DrapeauxPolyligne); return true;
        case 90: v = dxfValeur::de_entier32(NombreSommets); return true;
        case 10: tableau = &X; break;
        case 20: tableau = &Y; break;
        case 40: tableau = &LargeursDebut; break;
        case 41: tableau = &LargeursFin; break;
        case 42: tableau = &Renflements; break;
        default: return dxfExtrusionEntity::LireEnregistrement(code, v, index);
    }
    // Every vertex has a bulge, and widths where the polyline takes them: 0 unless one came.
    if (index < 0 || index >= NombreSommets || static_cast<size_t>(index) >= X.size()) return false;
    if ((code == 40 || code == 41) && !avec_largeurs()) return false;
    v = dxfValeur::de_reel(static_cast<size_t>(index) < tableau->size() ? (*tableau)[index] : 0.0f);
    return true;
}

bool dxfLWPolyline::Ecrire(dxfWriter& e) const {
    int32_t n = sommets_tenus();
    // The count is a 32-bit value: written as such, it is not cut to 16 bits.
    if (!EcrireCommun(e) || !e.EcrireCodeGroupe(90) || !e.EcrireEntier32(n)) return false;
    if (DrapeauxPolyligne != 0 && !ecrire_entier16_code(e, 70, DrapeauxPolyligne)) return false;
    if (Elevation != 0 && !ecrire_reel_code(e, 38, Elevation)) return false;
    if (LargeurConstante != 0 && !ecrire_reel_code(e, 43, LargeurConstante)) return false;
    if (!EcrireExtrusion(e) || !EcrireEnregistrements(e)) return false;
    bool largeurs = avec_largeurs();
    auto valeur = [](const std::vector<float>& t, int32_t i) {
        return static_cast<size_t>(i) < t.size() ? t[i] : 0.0f;
    };
    for (int32_t i = 0; i < n; ++i) {
        if (!ecrire_reel_code(e, 10, X[i]) || !ecrire_reel_code(e, 20, valeur(Y, i))) return false;
        if (largeurs) {
            const float debut = valeur(LargeursDebut, i), fin = valeur(LargeursFin, i);
            if (debut != 0 && !ecrire_reel_code(e, 40, debut)) return false;
            if (fin != 0 && !ecrire_reel_code(e, 41, fin)) return false;
        }
        float b = valeur(Renflements, i);
        if (b != 0 && !ecrire_reel_code(e, 42, b)) return false;
    }
    return true;
}

// ---------------------------------------------------------------- SPLINE

bool dxfSpline::TraiterEnregistrement(int32_t code, const dxfValeur& v) {
    auto compte = [](int16_t n) { return n > 0 ? static_cast<int32_t>(n) : 0; };
    // A knot or weight is kept while the count announced before the first one allows.
    auto ajouter_borne = [&](std::vector<float>& valeurs, int32_t& cap, int32_t& index,
                             int16_t annonce) {
        if (cap < 0) {
            if (compte(annonce) == 0) return;
            cap = compte(annonce);
        }
        if (index < cap) {
            valeurs.push_back(v.Reel);
            ++index;
        }
    };
    switch (code) {
        case 70: DrapeauxSpline = v.Entier16; return true;
        case 71: Degre = v.Entier16; return true;
        case 72: NombreNoeuds = v.Entier16; return true;
        case 73: NombrePointsControle = v.Entier16; return true;
        case 74: NombrePointsLissage = v.Entier16; return true;
        case 42: ToleranceNoeuds = v.Reel; return true;
        case 43: TolerancePointsControle = v.Reel; return true;
        case 44: ToleranceLissage = v.Reel; return true;
        case 40: ajouter_borne(Noeuds, CapNoeuds, IndexNoeud, NombreNoeuds); return true;
        case 41: ajouter_borne(Poids, CapPoids, IndexPoids, NombrePointsControle); return true;
        case 10:
        case 20:
        case 30:
        case 11:
        case 21:
        case 31: {
            bool controle = (code % 10 == 0);
            int32_t& cap = controle ? CapControle : CapLissage;
            int32_t& index = controle ? IndexControle : IndexLissage;
            std::vector<dxfXYZ>& points = controle ? PointsControle : PointsLissage;
            if (cap < 0) {
                int32_t n = compte(controle ? NombrePointsControle : NombrePointsLissage);
                if (n == 0) return true;
                cap = n;
            }
            if (index < cap) {
                if (points.size() <= static_cast<size_t>(index))
                    points.resize(static_cast<size_t>(index) + 1);
                dxfXYZ& p = points[index];
                if (code / 10 == 1)
                    p.x = v.Reel;
                else if (code / 10 == 2)
                    p.y = v.Reel;
                else
                    p.z = v.Reel;
            }
            if (code / 10 == 3 && index < cap) ++index;
            return true;
        }
        default: return dxfEntity::TraiterEnregistrement(code, v);
    }
}

bool dxfSpline::Lire(dxfReader& lecteur) {
    bool ok = dxfEntity::Lire(lecteur);
    // Counts never promise more values than were read.
    NombreNoeuds = static_cast<int16_t>(Noeuds.size());
    NombrePointsControle = static_cast<int16_t>(PointsControle.size());
    NombrePointsLissage = static_cast<int16_t>(PointsLissage.size());
    return ok;
}

bool dxfSpline::LireEnregistrement(int32_t code, dxfValeur& v, int32_t index) const {
    switch (code) {
        case 70: v = dxfValeur::de_entier16(DrapeauxSpline); return true;
        case 71: v = dxfValeur::de_entier16(Degre); return true;
        case 72: v = dxfValeur::de_entier16(NombreNoeuds); return true;
        case 73: v = dxfValeur::de_entier16(NombrePointsControle); return true;
        case 74: v = dxfValeur::de_entier16(NombrePointsLissage); return true;
        case 42: v = dxfValeur::de_reel(ToleranceNoeuds); return true;
        case 43: v = dxfValeur::de_reel(TolerancePointsControle); return true;
        case 44: v = dxfValeur::de_reel(ToleranceLissage); return true;
        case 40:
            if (index < 0 || static_cast<size_t>(index) >= Noeuds.size()) return false;
            v = dxfValeur::de_reel(Noeuds[index]);
            return true;
        case 41:
            if (Poids.empty() || PointsControle.empty()) {
                v = dxfValeur::de_reel(1.0f);
                return true;
            }
            if (index < 0 || static_cast<size_t>(index) >= Poids.size()) return false;
            v = dxfValeur::de_reel(Poids[index]);
            return true;
        case 10:
        case 20:
        case 30:
        case 11:
        case 21:
        case 31: {
            const std::vector<dxfXYZ>& points = (code % 10 == 0) ? PointsControle : PointsLissage;
            if (index < 0 || static_cast<size_t>(index) >= points.size()) return false;
            const dxfXYZ& p = points[index];
            v = dxfValeur::de_reel(code / 10 == 1 ? p.x : (code / 10 == 2 ? p.y : p.z));
            return true;
        }
        default: return dxfEntity::LireEnregistrement(code, v, index);
    }
}

bool dxfSpline::EstRationnelle() const {
    size_t n = PointsControle.size() < Poids.size() ? PointsControle.size() : Poids.size();
    if (NombrePointsControle >= 0 && static_cast<size_t>(NombrePointsControle) < n)
        n = NombrePointsControle;
    for (size_t i = 0; i < n; ++i)
        if (Poids[i] != 1.0f) return true;
    return false;
}

bool dxfSpline::Ecrire(dxfWriter& e) const {
    if (!EcrireCommun(e) || !EcrireEnregistrements(e)) return false;
    if (!ecrire_entier16_code(e, 70, DrapeauxSpline) || !ecrire_entier16_code(e, 71, Degre) ||
        !ecrire_entier16_code(e, 72, NombreNoeuds) ||
        !ecrire_entier16_code(e, 73, NombrePointsControle) ||
        !ecrire_entier16_code(e, 74, NombrePointsLissage) ||
        !ecrire_reel_code(e, 42, ToleranceNoeuds) ||
        !ecrire_reel_code(e, 43, TolerancePointsControle))
        return false;
    if (NombrePointsLissage != 0 && !ecrire_reel_code(e, 44, ToleranceLissage)) return false;
    for (float k : Noeuds)
        if (!ecrire_reel_code(e, 40, k)) return false;
    if (EstRationnelle())
        for (float w : Poids)
            if (!ecrire_reel_code(e, 41, w)) return false;
    for (const dxfXYZ& p : PointsControle)
        if (!ecrire_xyz(e, 10, p)) return false;
    for (const dxfXYZ& p : PointsLissage)
        if (!ecrire_xyz(e, 11, p)) return false;
    return true;
}
