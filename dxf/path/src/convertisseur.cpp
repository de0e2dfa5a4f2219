/*
 * Turns DXF entities into geometry held by per-layer collectors. CollecteurPour finds or creates
 * the collector for an entity's layer and colour. The convertir_* methods then dispatch on entity
 * type and hand points, lines, triangles and quadrilaterals to that collector, while circles,
 * arcs, ellipses, splines and text go to the Courbes sampler. While EnCours is set, collectors
 * come from CollecteursContenu and transforms stay in the entity's own system; otherwise they come
 * from Collecteurs, one per layer number. facteur_unites scales drawings by their $INSUNITS header
 * variable.
 */
#include "dxfpath/convertisseur.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "contenu_bloc.hpp"
#include "convertisseur_outils.hpp"
#include "echantillonnage.hpp"

using namespace dxfpath_outils;

// ---------------------------------------------------------------- converter

void CConvertisseurDxf::liberer_collecteurs() {
    // Each slot is deleted and nulled so the next CollecteurPour creates a fresh collector instead
    // of reusing a freed one; content collectors hold EnCours's address, so it is cleared too.
    for (CCollecteurCalque*& c : Collecteurs) {
        delete c;
        c = nullptr;
    }
    for (CCollecteurCalque*& c : CollecteursContenu) {
        delete c;
        c = nullptr;
    }
    EnCours = nullptr;
}

bool CConvertisseurDxf::interrompre() {
    // The callback is asked only on every 1024th call, and only when one is set. Once it answers
    // true the answer sticks and later calls skip the callback.
    if (!Interrompu && Interrompre && ++Questions % 1024 == 0 && Interrompre()) Interrompu = true;
    return Interrompu;
}

bool CConvertisseurDxf::RemplirChemin(CChemin& chemin) {
    // Every point the layers give up is appended to chemin; nothing here can fail, so the result
    // is always true.
    ViderCalques([&chemin](const PointChemin& p) { chemin.Ajouter(p); });
    return true;
}

int32_t CConvertisseurDxf::CouleurEntite(const dxfEntity* entite) const {
    // Colour 256 (BYLAYER) takes the layer's colour, or 7 when the entity has no layer.
    if (entite->Couleur == 256) return entite->Calque ? entite->Calque->Couleur : 7;
    return entite->Couleur;
}

CCollecteurCalque* CConvertisseurDxf::CollecteurPour(const dxfEntity* entite) {
    // A VERTEX without its own colour is filed under the polyline being converted, taking its
    // layer and colour.
    if (PolyligneCourante && entite->Type() == dxfTYPE_VERTEX &&
        !(entite->Drapeaux & dxfEntity::COULEUR_PROPRE))
        entite = PolyligneCourante;
    // No layer, or a number below 1, falls to slot 1.
    int32_t n = entite->Calque ? entite->Calque->Numero : 0;
    if (n < 1) n = 1;
    // Layers beyond the 255 slots share the last one rather than being lost.
    if (n > NombreCalques) n = NombreCalques;
    int32_t c = CouleurEntite(entite);
    if (EnCours) {
        // In a block's content the layer is noted with the entity's own colour (BYBLOCK: the
        // INSERT's, which each copy gives).
        EnCours->toucher(static_cast<uint8_t>(n), c);
        // A content collector is built with a pointer to EnCours rather than to one block, so it
        // follows whichever block is being recorded.
        CCollecteurCalque*& slot = CollecteursContenu[n - 1];
        if (!slot) slot = new CCollecteurCalque(&EnCours, n, &PointsFaits);
        return slot;
    }
    // Colour 0 (BYBLOCK) outside a block's content takes the colour of the INSERT being expanded.
    if (c == 0) c = CouleurInsert;
    return collecteur_rang(n, c);
}

CCollecteurCalque* CConvertisseurDxf::collecteur_rang(int32_t n, int32_t c) {
    // The sign is dropped, so -3 becomes 3. Zero or anything above 255 is replaced by 7 with a
    // warning.
    c = std::abs(c);
    if (c < 1 || c > 255) {
        std::fprintf(stderr, "Illegal color number %d. Changed to 7 (white)\n", c);
        c = 7;
    }
    // The slot depends on the layer alone: the colour counts only when the collector is first
    // created, and later entities on that layer reuse it whatever their colour.
    CCollecteurCalque*& slot = Collecteurs[n - 1];
    if (!slot) slot = new CCollecteurCalque(c, &PointsFaits);
    return slot;
}

dxfTransform CConvertisseurDxf::repere(const dxfTransform& t, const dxfXYZ& extrusion) const {
    // With extrusion along Z the OCS is the identity, so t is returned unchanged.
    if (extrusion.est_axe_z()) return t;
    // In a block's content, the entity's system alone: each copy's transform multiplies it as
    // the walk's multiplies it here.
    if (EnCours) return CalculerMatriceOcs(extrusion);
    dxfTransform m = t;
    m.Multiplier(CalculerMatriceOcs(extrusion));
    return m;
}

// ---------------------------------------------------------------- simple entities

void CConvertisseurDxf::convertir_simple(const dxfEntity& entite, const dxfTransform& t,
                                         CCollecteurCalque& c) {
    const uint32_t couleur = CouleurRGB(entite);
    switch (entite.Type()) {
        case dxfTYPE_POINT: {
            const auto& e = static_cast<const dxfPoint&>(entite);
            dxfXYZ p = e.Position;
            // Elevation overrides z only when a group-38 record exists; otherwise z is left as
            // read.
            lire_elevation(e, p.z);
            // A thickness of 2 along (0,0,1) from (1,1,0) gives a line to (1,1,2); zero thickness
            // gives a marker.
            if (e.Epaisseur == 0.0f)
                c.AjouterMarque(p, couleur, &t);
            else
                c.AjouterLigne(p, Plus(p, Fois(e.Extrusion, e.Epaisseur)), couleur, &t);
            break;
        }
        case dxfTYPE_LINE: {
            const auto& e = static_cast<const dxfLine&>(entite);
            dxfXYZ p1 = e.Debut, p2 = e.Fin;
            float z;
            // The elevation, when present, sets the z of both ends.
            if (lire_elevation(e, z)) p1.z = p2.z = z;
            if (e.Epaisseur == 0.0f) {
                c.AjouterLigne(p1, p2, couleur, &t);
            } else {
                // A thick line becomes the quadrilateral swept by the thickness along the
                // extrusion.
                const dxfXYZ d = Fois(e.Extrusion, e.Epaisseur);
                c.AjouterQuadrilatere(p1, p2, Plus(p2, d), Plus(p1, d), couleur, &t);
            }
            break;
        }
        case dxfTYPE_3DFACE: {
            const dxfXYZ* k = static_cast<const dxf3DFace&>(entite).Coins;
            // Equal third and fourth corners mark a three-sided face.
            if (k[2] == k[3])
                c.AjouterTriangle(k[0], k[1], k[2], couleur, &t);
            else
                c.AjouterQuadrilatere(k[0], k[1], k[2], k[3], couleur, &t);
            break;
        }
        // Every other type reaching here is read as a face entity, so callers must route only
        // those here.
        default: convertir_solide(static_cast<const dxfFaceEntity&>(entite), t, c); break;
    }
}

void CConvertisseurDxf::convertir_solide(const dxfFaceEntity& e, const dxfTransform& t,
                                         CCollecteurCalque& c) {
    dxfXYZ coins[4];
    e.LireSommets(coins[0], coins[1], coins[2], coins[3]);
    float z;
    if (lire_elevation(e, z))
        for (dxfXYZ& k : coins) k.z = z;
    // The corners are in the entity's OCS: m places them, and the thickness offset d runs along
    // local Z.
    const dxfTransform m = repere(t, e.LireExtrusion());
    const float ep = e.LireEpaisseur();
    const dxfXYZ d(0, 0, ep);
    dxfXYZ u[4];
    int k = 0;
    // Repeated corners are dropped, keeping first-seen order, so k counts distinct corners;
    // corners A, B, C, C give k = 3 and a triangle (a prism when thick).
    for (const dxfXYZ& p : coins) {
        bool vu = false;
        for (int i = 0; i < k; ++i) vu = vu || u[i] == p;
        if (!vu) u[k++] = p;
    }
    const uint32_t couleur = CouleurRGB(e);
    auto cote = [&](const dxfXYZ& a, const dxfXYZ& b) {
        c.AjouterQuadrilatere(a, b, Plus(b, d), Plus(a, d), couleur, &m);
    };
    switch (k) {
        case 1:
            if (ep == 0.0f)
                c.AjouterMarque(u[0], couleur, &m);
            else
                c.AjouterLigne(u[0], Plus(u[0], d), couleur, &m);
            break;
        case 2:
            if (ep == 0.0f)
                c.AjouterLigne(u[0], u[1], couleur, &m);
            else
                cote(u[0], u[1]);
            break;
        case 3:
            c.AjouterTriangle(u[0], u[1], u[2], couleur, &m);
            if (ep != 0.0f) {
                c.AjouterTriangle(Plus(u[0], d), Plus(u[1], d), Plus(u[2], d), couleur, &m);
                cote(u[0], u[1]);
                cote(u[1], u[2]);
                cote(u[2], u[0]);
            }
            break;
        case 4:
            // The outline runs through corners 0, 1, 3, 2; the top face and the four sides follow
            // that same order.
            c.AjouterQuadrilatere(u[0], u[1], u[3], u[2], couleur, &m);
            if (ep != 0.0f) {
                c.AjouterQuadrilatere(Plus(u[0], d), Plus(u[1], d), Plus(u[3], d), Plus(u[2], d),
                                      couleur, &m);
                cote(u[0], u[1]);
                cote(u[1], u[3]);
                cote(u[3], u[2]);
                cote(u[2], u[0]);
            }
            break;
        default: break;
    }
}

// ---------------------------------------------------------------- curves

void CConvertisseurDxf::convertir_courbe(const dxfEntity& entite, const dxfTransform& t,
                                         CCollecteurCalque& c) {
    switch (entite.Type()) {
        case dxfTYPE_CIRCLE: {
            const auto& e = static_cast<const dxfCircle&>(entite);
            dxfXYZ centre = e.Centre;
            lire_elevation(e, centre.z);
            // The circle is sampled in its OCS, and a nonzero thickness turns each chord into a
            // quadrilateral.
            const dxfTransform m = repere(t, e.Extrusion);
            Trait trait(c, CouleurRGB(e), &m, e.Epaisseur);
            Courbes->cercle(centre, e.Rayon, trait);
            break;
        }
        case dxfTYPE_ARC: {
            const auto& e = static_cast<const dxfArc&>(entite);
            dxfXYZ centre = e.Centre;
            lire_elevation(e, centre.z);
            Arc(centre, e.Rayon, e.AngleDebut, e.AngleFin, e.Extrusion, e.Epaisseur, CouleurRGB(e),
                t, c);
            break;
        }
        default: {
            const auto& e = static_cast<const dxfEllipse&>(entite);
            const GeometrieEllipse g = Courbes->geometrie_ellipse(e);
            // geometrie_ellipse sets N only once the axis and both parameters are finite, so
            // otherwise nothing is drawn.
            if (!(g.N > 0)) return;
            // Ellipse points are built from world-space axis vectors, so only t applies. The
            // thickness offset is set along the extrusion through Decalage rather than local Z.
            Trait trait(c, CouleurRGB(e), &t, 0.0f);
            trait.Decalage = Fois(e.Extrusion, e.Epaisseur);
            trait.Epais = e.Epaisseur != 0.0f;
            Courbes->ellipse(g, trait);
            break;
        }
    }
}

void CConvertisseurDxf::Arc(const dxfXYZ& centre, float rayon, double debut, double fin,
                            const dxfXYZ& extrusion, float epaisseur, uint32_t couleur,
                            const dxfTransform& t, CCollecteurCalque& collecteur) {
    // A non-finite start or end angle draws nothing.
    if (!std::isfinite(debut) || !std::isfinite(fin)) return;
    // balayage_arc also moves fin past debut (this local copy): start 350 and end 10 give fin 370
    // and a 20° sweep in radians.
    const double w = EchantillonneurCourbes::balayage_arc(debut, fin);
    const dxfTransform m = repere(t, extrusion);
    Trait trait(collecteur, couleur, &m, epaisseur);
    Courbes->arc(centre, rayon, debut, fin, w, trait);
}

void CConvertisseurDxf::ConvertirSpline(const dxfSpline& e, const dxfTransform& t,
                                        CCollecteurCalque& c) {
    Courbes->spline(e, t, CouleurRGB(e), c);
}

void CConvertisseurDxf::ConvertirTexte(const dxfText& e, const dxfTransform& t,
                                       CCollecteurCalque& c) {
    Courbes->texte(e, t, CouleurRGB(e), c, Parcours);
}

// The result counts as partial when conversion was cut short or any spline came out of order.
bool CConvertisseurDxf::Partiel() const { return Coupe() || Courbes->SplinesDesordre > 0; }

// ---------------------------------------------------------------- units

float facteur_unites(const dxfDrawing& dessin) {
    // Without a HEADER section the scale is 1.
    const dxfSection* s = dessin.ChercherSection("HEADER");
    if (!s || s->Type() != dxfTYPE_HEADER_SECTION) return 1.0f;
    int32_t code = 0;
    dxfValeur valeur = dxfValeur::de_entier32(0);
    if (static_cast<const dxfHeaderSection*>(s)->LireVariable("$INSUNITS", &code, &valeur, 1) != 1)
        return 1.0f;
    int32_t unite;
    // The group code decides which member of valeur holds the integer (16-, 32- or 8-bit); any
    // other code gives 1.
    if ((code >= 60 && code <= 79) || (code >= 170 && code <= 178) ||
        (code >= 1060 && code <= 1070))
        unite = valeur.Entier16;
    else if ((code >= 90 && code <= 99) || code == 1071)
        unite = valeur.Entier32;
    else if ((code >= 270 && code <= 275) || (code >= 280 && code <= 289))
        unite = valeur.Entier8;
    else
        return 1.0f;
    // Scale to millimetres by INSUNITS, so unit 1 (inches) gives 25.4; unlisted units give 1.
    switch (unite) {
        case 1: return 25.4f;
        case 2: return 304.8f;
        case 3: return 1609344.0f;
        case 5: return 10.0f;
        case 6: return 1000.0f;
        case 7: return 1000000.0f;
        case 14: return 100.0f;
        case 15: return 10000.0f;
        case 16: return 100000.0f;
        default: return 1.0f;
    }
}
