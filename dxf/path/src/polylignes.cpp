// POLYLINE and LWPOLYLINE conversion: plain and wide 2D polylines, bulged
// segments, 3D polylines, polygon meshes and polyface meshes.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "convertisseur_outils.hpp"
#include "dxfpath/convertisseur.hpp"
#include "eclaircissement.hpp"
#include "echantillonnage.hpp"

using namespace dxfpath_outils;

// ---------------------------------------------------------------- wide segments

dxfXYZ IntersecterDroites(const dxfXYZ& a, const dxfXYZ& b, const dxfXYZ& c, const dxfXYZ& d,
                          bool& trouve) {
    // D is the cross product of the two lines' directions (b - a and c - d), up to sign. It is
    // zero when they are parallel or one has no length. Only X and Y enter it, so the lines are
    // met in plan view.
    const float D = (b.y - a.y) * (c.x - d.x) - (c.y - d.y) * (b.x - a.x);
    // Parallel lines have no single meeting point. Returning b makes two collinear edges in
    // Raccorder meet at the first one's end corner.
    if (D == 0.0f) {
        trouve = false;
        return b;
    }
    // u is where the crossing lies along a→b, 0 at a and 1 at b. For a=(0,0), b=(1,0), c=(0.5,-1),
    // d=(0.5,1), D is 2 and u is 0.5, giving (0.5,0). The result keeps a's Z.
    const float u = ((a.x - c.x) * (c.y - d.y) - (a.y - c.y) * (c.x - d.x)) / D;
    trouve = true;
    return dxfXYZ(a.x + u * (b.x - a.x), a.y + u * (b.y - a.y), a.z);
}

namespace {
// Drops the found flag: callers here take the fallback point b for parallel lines.
dxfXYZ Intersection(const dxfXYZ& a, const dxfXYZ& b, const dxfXYZ& c, const dxfXYZ& d) {
    bool trouve;
    return IntersecterDroites(a, b, c, d, trouve);
}
}  // namespace

// Clearing Etat drops the cached corners and join of any earlier use, so a reused SegmentLarge
// recomputes them. Cote is Direction turned a quarter turn counterclockwise in XY, the left side
// when looking from debut to fin. Decalage lifts a point by the thickness along Z.
void SegmentLarge::Initialiser(const dxfXYZ& debut, const dxfXYZ& fin, float largeurDebut,
                               float largeurFin, float epaisseur) {
    Etat = 0;
    Debut = debut;
    Fin = fin;
    LargeurDebut = largeurDebut;
    LargeurFin = largeurFin;
    Epaisseur = epaisseur;
    Decalage = dxfXYZ(0, 0, epaisseur);
    Direction = Moins(fin, debut);
    Direction.Normaliser();
    Cote = dxfXYZ(-Direction.y, Direction.x, 0);
    Cote.Normaliser();
}

// Corners are computed once per Initialiser. The COINS bit makes later calls from Raccorder or
// Emettre return at once.
void SegmentLarge::CalculerCoins() {
    if (Etat & COINS) return;
    Etat |= COINS;
    // The DXF width is the full width of the ribbon: each edge lies half of it
    // away from the centre line.
    const dxfXYZ d = Fois(Cote, LargeurDebut * 0.5f);
    const dxfXYZ f = Fois(Cote, LargeurFin * 0.5f);
    // With Cote pointing left, adding gives the left edge and subtracting gives the right. A start
    // width of 2 on a segment along +X puts GaucheDebut one unit above Debut and DroiteDebut one
    // unit below.
    GaucheDebut = Plus(Debut, d);
    GaucheFin = Plus(Fin, f);
    DroiteDebut = Moins(Debut, d);
    DroiteFin = Moins(Fin, f);
}

// Computes once where this segment meets `suivant`: this one's end corners (…FinRaccord) and the
// next one's start corners (…DebutSuivant). Both are stored in this segment, and RACCORDE is set
// on it alone, so a copy of it carries the join to the next step of the polyline loops.
void SegmentLarge::Raccorder(SegmentLarge& suivant) {
    if (Etat & RACCORDE) return;
    CalculerCoins();
    suivant.CalculerCoins();
    Etat |= RACCORDE;
    // The turn between the two segments' directions, converted to degrees.
    const float angle = Direction.Angle(suivant.Direction) * (180.0f / 3.14159265f);
    // Equal widths at the joint, or a turn sharper than 28 degrees, get a mitre: each edge line is
    // extended to meet the next segment's matching edge, and both segments share those two points.
    // Parallel edges fall back to GaucheFin and DroiteFin.
    if (LargeurFin == suivant.LargeurDebut || angle > 28.0f) {
        GaucheFinRaccord = GaucheDebutSuivant =
            Intersection(GaucheDebut, GaucheFin, suivant.GaucheDebut, suivant.GaucheFin);
        DroiteFinRaccord = DroiteDebutSuivant =
            Intersection(DroiteDebut, DroiteFin, suivant.DroiteDebut, suivant.DroiteFin);
    } else {
        // Otherwise the widths differ on a gentle turn. A line through the joint along Cote +
        // suivant.Cote, the bisector of the two sides, cuts each segment's edges, so each keeps
        // its own width and the two ends meet along that line.
        const dxfXYZ& joint = Fin;
        const dxfXYZ m = Plus(Plus(joint, Cote), suivant.Cote);
        GaucheFinRaccord = Intersection(GaucheDebut, GaucheFin, joint, m);
        GaucheDebutSuivant = Intersection(suivant.GaucheDebut, suivant.GaucheFin, joint, m);
        DroiteFinRaccord = Intersection(DroiteDebut, DroiteFin, joint, m);
        DroiteDebutSuivant = Intersection(suivant.DroiteDebut, suivant.DroiteFin, joint, m);
    }
}

// Draws this segment, joined to whichever neighbours are given. A join is computed at most once:
// precedent->Raccorder(*this) returns early when the previous step already joined that segment, of
// which `precedent` is a copy.
void SegmentLarge::Emettre(SegmentLarge* precedent, SegmentLarge* suivant,
                           CCollecteurCalque& collecteur, uint32_t couleur, const dxfTransform* t) {
    const dxfXYZ& T = Decalage;
    if (LargeurDebut > 0.0f || LargeurFin > 0.0f) {
        CalculerCoins();
        // An end with no neighbour stays square at the segment's own corners.
        dxfXYZ L0 = GaucheDebut, R0 = DroiteDebut, L1 = GaucheFin, R1 = DroiteFin;
        if (precedent) {
            precedent->Raccorder(*this);
            L0 = precedent->GaucheDebutSuivant;
            R0 = precedent->DroiteDebutSuivant;
        }
        if (suivant) {
            Raccorder(*suivant);
            L1 = GaucheFinRaccord;
            R1 = DroiteFinRaccord;
        }
        collecteur.AjouterQuadrilatere(L0, L1, R1, R0, couleur, t);
        // A thickness raises the ribbon into a solid: top face, left and right sides, and end caps
        // only at the open ends, since inner ends meet the neighbouring segment's solid.
        if (Epaisseur != 0.0f) {
            collecteur.AjouterQuadrilatere(Plus(L0, T), Plus(L1, T), Plus(R1, T), Plus(R0, T),
                                           couleur, t);
            collecteur.AjouterQuadrilatere(L0, L1, Plus(L1, T), Plus(L0, T), couleur, t);
            if (!suivant)
                collecteur.AjouterQuadrilatere(L1, R1, Plus(R1, T), Plus(L1, T), couleur, t);
            collecteur.AjouterQuadrilatere(R1, R0, Plus(R0, T), Plus(R1, T), couleur, t);
            if (!precedent)
                collecteur.AjouterQuadrilatere(R0, L0, Plus(L0, T), Plus(R0, T), couleur, t);
        }
    } else if (Epaisseur == 0.0f) {
        // A zero-width segment is a plain line, or with a thickness a vertical wall from the
        // centre line up by Decalage.
        collecteur.AjouterLigne(Debut, Fin, couleur, t);
    } else {
        collecteur.AjouterQuadrilatere(Debut, Fin, Plus(Fin, T), Plus(Debut, T), couleur, t);
    }
}

// ---------------------------------------------------------------- POLYLINE

namespace {

// Reads a real group code into v. When the entity lacks it, v keeps its value, which callers use
// as a default (0, or the polyline's width for a vertex).
bool LireReel(const dxfEntity& e, int32_t code, float& v) {
    dxfValeur x = dxfValeur::de_reel(0);
    if (!e.LireEnregistrement(code, x, 0)) return false;
    v = x.Reel;
    return true;
}

}  // namespace

void CConvertisseurDxf::ConvertirPolyligne(const dxfPolyline& polyligne, const dxfTransform& t,
                                           CCollecteurCalque& collecteur) {
    // Converts straight away, with no cost check, from the vertex lists as given.
    VuePolyligne vue;
    vue.P = &polyligne;
    for (const dxfVertex* v : polyligne.SommetsCoordonnees) vue.Coordonnees.push_back(v);
    for (const dxfVertex* v : polyligne.SommetsFaces) vue.Faces.push_back(v);
    convertir_vue(vue, t, collecteur);
}

// Converts the polyline held in EnAttente once its vertices are in. Vertices carrying face indices
// go to the polyface list, the others to the coordinates.
void CConvertisseurDxf::terminer_polyligne_sans_sommets(dxfTraversal& parcours) {
    if (!EnAttente.Polyligne) return;
    VuePolyligne vue;
    vue.P = EnAttente.Polyligne;
    for (const dxfVertex* v : EnAttente.Sommets) {
        if (v->DrapeauxSommet & 16) continue;  // spline-frame control points are not drawn
        if (v->NombreIndices() > 0)
            vue.Faces.push_back(v);
        else
            vue.Coordonnees.push_back(v);
    }
    // The pending polyline's transform and colours are taken, and the current colour context is
    // saved. The polyline then draws with the colours it had when it was met, and the context is
    // restored at the end.
    const dxfTransform t = EnAttente.Transformation;
    const int32_t couleurInsert = CouleurInsert;
    const uint32_t couleurBloc = CouleurBloc;
    const dxfPolyline* courante = PolyligneCourante;
    CouleurInsert = EnAttente.CouleurInsert;
    CouleurBloc = EnAttente.CouleurBloc;
    PolyligneCourante = EnAttente.Polyligne;
    // Clearing EnAttente before converting makes a second call return at once.
    EnAttente = PolyligneEnAttente{};
    if (!vue.Coordonnees.empty() || !vue.Faces.empty()) {
        // Whole or not at all, as any entity.
        const CoutConversion cout = cout_vue(vue);
        // The control cost is charged whether or not the work is then accepted.
        parcours.depenser(cout.Controle);
        if (parcours.accepte(cout.Travail, cout.Points)) {
            const int64_t avant = PointsFaits;
            CCollecteurCalque& collecteur = *CollecteurPour(vue.P);
            convertir_vue(vue, t, collecteur);
            // After conversion, the sample work and the points actually produced are charged as
            // well.
            parcours.depenser(Courbes->TravailEchantillons, PointsFaits - avant);
            if (!EnCours)
                Eclaircisseur->eclaircir(Eclaircissement, collecteur, parcours.Travail, false);
        }
        // Reset even when refused, so the next entity's sample work starts from zero.
        Courbes->TravailEchantillons = 0;
    }
    CouleurInsert = couleurInsert;
    CouleurBloc = couleurBloc;
    PolyligneCourante = courante;
}

void CConvertisseurDxf::convertir_vue(const VuePolyligne& vue, const dxfTransform& t,
                                      CCollecteurCalque& collecteur) {
    // Bit 16 (polygon mesh) is tested first, then 64 (polyface), then 8 (3D polyline); any other
    // polyline is drawn as 2D. Only the polygon mesh uses the collector passed in; the others pick
    // one per vertex.
    const int16_t drapeaux = vue.P->DrapeauxPolyligne;
    if (drapeaux & 16)
        maillage_polygones(vue, t, collecteur);
    else if (drapeaux & 64)
        maillage_polyfaces(vue, t);
    else if (drapeaux & 8)
        polyligne_3d(vue, t);
    else
        polyligne_2d(vue, t);
}

namespace {

// The arc of a bulge `renflement` from f to g: its centre, its radius and its start and end
// angles in degrees, as the ARC rules take them. False when there is no arc (no chord, or a
// bulge that is no number).
struct ArcRenflement {
    dxfXYZ Centre;
    float Rayon = 0;
    double Debut = 0, Fin = 0;
};

// The bulge is the tangent of a quarter of the included angle, so theta is that angle and r the
// radius, signed like the bulge. s is the sagitta, and the centre sits r - s from the chord's
// midpoint. For f=(0,0), g=(2,0) and bulge 1: c is 2, theta pi, r 1, s 1, centre (1,0), start 180
// and end 0.
bool arc_renflement(const dxfXYZ& f, const dxfXYZ& g, float renflement, ArcRenflement& arc) {
    const dxfXYZ d = Moins(g, f);
    const float c = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (!(c > 0.0f) || !std::isfinite(renflement)) return false;  // no chord, no arc
    const dxfXYZ u = Fois(d, 1.0f / c);
    const float theta = 4.0f * std::atan(renflement);
    const float r = c / (2.0f * std::sin(theta / 2.0f));
    const float s = c * renflement / 2.0f;
    dxfXYZ n = renflement > 0 ? dxfXYZ(u.y, -u.x, 0) : dxfXYZ(-u.y, u.x, 0);
    n.Normaliser();
    const float o = renflement > 0 ? r - s : s - r;
    const dxfXYZ centre = Moins(Plus(f, Fois(u, c / 2.0f)), Fois(n, o));
    // The direction of p from the centre as degrees from +X in [0, 360). A point below the centre
    // takes the angle's complement to a full turn.
    auto angle = [&](const dxfXYZ& p) {
        dxfXYZ w = Moins(p, centre);
        w.Normaliser();
        double a = dxfXYZ(1, 0, 0).Angle(w);
        if (w.y < 0) a = 2 * 3.141592653589793 - a;
        return a * 180.0 / 3.141592653589793;
    };
    const double a1 = angle(f), a2 = angle(g);
    arc.Centre = centre;
    arc.Rayon = std::fabs(r);
    // ARC angles run counterclockwise from start to end. A negative (clockwise) bulge therefore
    // swaps them, giving the same arc traced from g to f.
    arc.Debut = renflement > 0 ? a1 : a2;
    arc.Fin = renflement > 0 ? a2 : a1;
    return true;
}

}  // namespace

// A bulged segment is drawn as a zero-thickness arc; segment widths and polyline thickness are not
// applied to it.
void CConvertisseurDxf::Renflement(const dxfXYZ& f, const dxfXYZ& g, float renflement,
                                   const dxfXYZ& extrusion, uint32_t couleur, const dxfTransform& t,
                                   CCollecteurCalque& collecteur) {
    ArcRenflement arc;
    if (arc_renflement(f, g, renflement, arc))
        Arc(arc.Centre, arc.Rayon, arc.Debut, arc.Fin, extrusion, 0.0f, couleur, t, collecteur);
}

void CConvertisseurDxf::polyligne_2d(const VuePolyligne& vue, const dxfTransform& t) {
    const auto& V = vue.Coordonnees;
    const int32_t nv = static_cast<int32_t>(V.size());
    if (nv == 0) return;
    const dxfPolyline& P = *vue.P;
    // A closed polyline needs at least three vertices to close. With two, only the one segment
    // between them is drawn.
    const bool ferme = (P.DrapeauxPolyligne & 1) && nv > 2;
    const int32_t segments = ferme ? nv : nv - 1;
    if (segments < 1) return;
    const float elevation = P.Elevation.z;
    // Straight segments are built in the polyline's own frame (X, Y, elevation) and mapped through
    // m. Bulges go through Renflement with t and the extrusion instead.
    const dxfTransform m = repere(t, P.Extrusion);
    const uint32_t couleur = CouleurRGB(P);
    float largeurDebutP = 0, largeurFinP = 0;
    LireReel(P, 40, largeurDebutP);
    LireReel(P, 41, largeurFinP);
    // Builds the straight segment from vertex i to the next, wrapping past the last. Widths come
    // from the starting vertex's codes 40 and 41, else the polyline's own, which default to 0.
    auto segment = [&](int32_t i) {
        const dxfVertex& f = *V[i % nv];
        const dxfVertex& g = *V[(i + 1) % nv];
        float l0 = largeurDebutP, l1 = largeurFinP;
        LireReel(f, 40, l0);
        LireReel(f, 41, l1);
        SegmentLarge s;
        s.Initialiser(dxfXYZ(f.Position.x, f.Position.y, elevation),
                      dxfXYZ(g.Position.x, g.Position.y, elevation), l0, l1, P.Epaisseur);
        return s;
    };
    // A window of three segments slides along the polyline, each built once, so the current
    // segment has its neighbours to join with. For a closed polyline, precedent starts as the
    // closing segment.
    SegmentLarge precedent, courant = segment(0), suivant;
    if (ferme) precedent = segment(nv - 1);
    for (int32_t i = 0; i < segments; ++i) {
        suivant = segment(i + 1);
        const dxfVertex& f = *V[i];
        float renflement = 0;
        LireReel(f, 42, renflement);
        // Each segment goes to the collector chosen for its starting vertex. An arc takes that
        // vertex's colour; a straight segment takes the polyline's.
        CCollecteurCalque& collecteur = *CollecteurPour(&f);
        if (renflement != 0.0f) {
            dxfXYZ a = f.Position, b = V[(i + 1) % nv]->Position;
            // Bulges are kept on an elevated polyline, drawn at its elevation.
            if (elevation != 0.0f) a.z = b.z = elevation;
            Renflement(a, b, renflement, P.Extrusion, CouleurRGB(f), t, collecteur);
        } else {
            // A closed polyline also joins its last segment to its first.
            courant.Emettre(i > 0 || ferme ? &precedent : nullptr,
                            i < segments - 1 || ferme ? &suivant : nullptr, collecteur, couleur,
                            &m);
        }
        // Copying keeps courant's join with suivant and its RACCORDE bit when courant was emitted.
        // The next segment's start corners then come from the same computation as this one's end
        // corners.
        precedent = courant;
        courant = suivant;
    }
}

// Vertices are joined in order in 3D, with no extrusion frame, elevation or width. Bit 1 adds the
// closing line.
void CConvertisseurDxf::polyligne_3d(const VuePolyligne& vue, const dxfTransform& t) {
    const auto& V = vue.Coordonnees;
    const int32_t nv = static_cast<int32_t>(V.size());
    const uint32_t couleur = CouleurRGB(*vue.P);
    for (int32_t i = 0; i + 1 < nv; ++i)
        CollecteurPour(V[i])->AjouterLigne(V[i]->Position, V[i + 1]->Position, couleur, &t);
    if ((vue.P->DrapeauxPolyligne & 1) && nv > 1)
        CollecteurPour(V[nv - 1])->AjouterLigne(V[nv - 1]->Position, V[0]->Position, couleur, &t);
}

void CConvertisseurDxf::maillage_polygones(const VuePolyligne& vue, const dxfTransform& t,
                                           CCollecteurCalque& collecteur) {
    const dxfPolyline& P = *vue.P;
    const auto& V = vue.Coordonnees;
    const int64_t nv = static_cast<int64_t>(V.size());
    // M × N control vertices, plus a smoothed grid of DensiteM × DensiteN vertices when a surface
    // type and both densities are set.
    int64_t M = P.NombreM, N = P.NombreN, Ms = 0, Ns = 0;
    if (P.TypeSurface != 0 && P.DensiteM != 0 && P.DensiteN != 0) {
        Ms = P.DensiteM;
        Ns = P.DensiteN;
    }
    int64_t S = Ms * Ns, m;
    // The vertex count picks the layout: both grids; the control grid one row short; the control
    // grid alone (smoothed dropped); or the smoothed grid alone. For M 3, N 4 and densities 5 and
    // 6, S is 30: 42 vertices take the first case, 12 the third.
    if (M * N + S == nv) {
        m = M;
    } else if ((M - 1) * N + S == nv) {
        m = M - 1;
    } else if (M * N == nv) {
        m = M;
        S = Ms = Ns = 0;
    } else if (S == nv) {
        m = N = 0;
    } else {
        std::fprintf(stderr, "Error: Unable to find polymesh dimensions.\n");
        return;
    }
    // Bit 1 closes the mesh in M (rows wrap) and bit 32 closes it in N (columns wrap). Both grids
    // use the same flags.
    const bool fermeM = P.DrapeauxPolyligne & 1, fermeN = P.DrapeauxPolyligne & 32;
    const uint32_t couleur = CouleurRGB(P);
    // Quadrilaterals over a row-major grid of lignes × colonnes vertices starting at base, with
    // one cell fewer than vertices in an open direction. A 3 × 4 grid gives 2 × 3 = 6 quads open,
    // 12 closed both ways. A grid with no rows draws nothing.
    auto grille = [&](int64_t base, int64_t lignes, int64_t colonnes) {
        const int64_t rangs = fermeM ? lignes : lignes - 1;
        const int64_t cols = fermeN ? colonnes : colonnes - 1;
        for (int64_t i = 0; i < rangs; ++i) {
            const int64_t i2 = i + 1 == lignes ? 0 : i + 1;
            for (int64_t j = 0; j < cols; ++j) {
                const int64_t j2 = j + 1 == colonnes ? 0 : j + 1;
                const int64_t k[4] = {base + i * colonnes + j, base + i * colonnes + j2,
                                      base + i2 * colonnes + j2, base + i2 * colonnes + j};
                bool dedans = true;
                for (int64_t x : k) dedans = dedans && x >= 0 && x < nv;
                if (!dedans) continue;  // negative sizes from a damaged file
                collecteur.AjouterQuadrilatere(V[k[0]]->Position, V[k[1]]->Position,
                                               V[k[2]]->Position, V[k[3]]->Position, couleur, &t);
            }
        }
    };
    // The smoothed vertices come first in the list, and the control grid follows them.
    grille(S, m, N);
    grille(0, Ms, Ns);
}

// Each face vertex lists 1-based indices into the coordinate vertices, and their sign is ignored.
// Only faces of two, three or four corners draw anything.
void CConvertisseurDxf::maillage_polyfaces(const VuePolyligne& vue, const dxfTransform& t) {
    const auto& V = vue.Coordonnees;
    const uint32_t couleur = CouleurRGB(*vue.P);
    for (const dxfVertex* face : vue.Faces) {
        CCollecteurCalque& collecteur = *CollecteurPour(face);
        const int32_t n = face->NombreIndices();
        dxfXYZ coins[4];
        bool valide = true;
        for (int32_t k = 0; k < n; ++k) {
            const int32_t i = std::abs(static_cast<int32_t>(face->Indices[k]));
            if (i < 1 || i > static_cast<int32_t>(V.size())) {
                valide = false;  // a corner naming no vertex: the face is dropped
                break;
            }
            coins[k] = V[i - 1]->Position;
        }
        if (!valide) continue;
        if (n == 4)
            collecteur.AjouterQuadrilatere(coins[0], coins[1], coins[2], coins[3], couleur, &t);
        else if (n == 3)
            collecteur.AjouterTriangle(coins[0], coins[1], coins[2], couleur, &t);
        else if (n == 2)
            collecteur.AjouterLigne(coins[0], coins[1], couleur, &t);  // a face reduced to an edge
    }
}

// ---------------------------------------------------------------- LWPOLYLINE

void CConvertisseurDxf::ConvertirPolyligneLegere(const dxfLWPolyline& e, const dxfTransform& t,
                                                 CCollecteurCalque& collecteur) {
    const int32_t m = std::min(e.NombreSommets, e.sommets_tenus());
    if (m < 1) return;
    // Unlike POLYLINE, closing needs no third vertex: a closed two-vertex polyline draws its
    // segment out and back.
    const bool ferme = e.DrapeauxPolyligne & 1;
    const int32_t segments = ferme ? m : m - 1;
    if (segments < 1) return;
    const float elevation = e.Elevation;
    const dxfTransform mt = repere(t, e.Extrusion);
    const uint32_t couleur = CouleurRGB(e);
    // Item k of a per-vertex list, or the default when the list is shorter, so missing widths and
    // bulges count as 0.
    auto valeur = [](const auto& v, int32_t k, float defaut) {
        return k >= 0 && static_cast<size_t>(k) < v.size() ? v[static_cast<size_t>(k)] : defaut;
    };
    auto sommet = [&](int32_t k) {
        return dxfXYZ(e.X[static_cast<size_t>(k)], e.Y[static_cast<size_t>(k)], elevation);
    };
    auto segment = [&](int32_t k) {
        k %= m;
        // Per-vertex widths apply when the entity carries them; otherwise every segment takes the
        // constant width.
        const float l0 = e.avec_largeurs() ? valeur(e.LargeursDebut, k, 0) : e.LargeurConstante;
        const float l1 = e.avec_largeurs() ? valeur(e.LargeursFin, k, 0) : e.LargeurConstante;
        SegmentLarge s;
        s.Initialiser(sommet(k), sommet((k + 1) % m), l0, l1, e.Epaisseur);
        return s;
    };
    SegmentLarge precedent, courant = segment(0), suivant;
    if (ferme) precedent = segment(m - 1);
    // The same three-segment window as polyligne_2d, with one collector and one colour for every
    // segment.
    for (int32_t k = 0; k < segments; ++k) {
        suivant = segment(k + 1);
        const float renflement = valeur(e.Renflements, k, 0);
        if (renflement != 0.0f) {
            // Bulges are kept whatever the elevation, and drawn at it.
            Renflement(sommet(k), sommet((k + 1) % m), renflement, e.Extrusion, couleur, t,
                       collecteur);
        } else {
            courant.Emettre(k > 0 || ferme ? &precedent : nullptr,
                            k < segments - 1 || ferme ? &suivant : nullptr, collecteur, couleur,
                            &mt);
        }
        precedent = courant;
        courant = suivant;
    }
}

// ---------------------------------------------------------------- costs

namespace {

// What the arc a bulge draws from f to g, as Renflement gives it to Arc, costs at most: its
// samples, with the end point and a margin for the rounding of its angles, and the points it
// keeps of them (those the minimum-distance rule leaves along its length; sampled for a thinning,
// its chords).
struct ArcEstime {
    int64_t Echantillons = 0;
    int64_t Points = 0;
};

ArcEstime estimer_renflement(const EchantillonneurCourbes& c, double ecart, const dxfXYZ& f,
                             const dxfXYZ& g, float renflement) {
    // Works from the chord and bulge alone, as arc_renflement does: theta is the included angle, r
    // the radius and w the sweep in radians. A bulge of 1 on a chord of 2 gives r 1 and w pi. No
    // chord or a non-finite bulge costs nothing.
    const float corde = std::sqrt(distance2(f, g));
    const double grandeur = std::max({std::fabs(f.x), std::fabs(f.y), std::fabs(f.z),
                                      std::fabs(g.x), std::fabs(g.y), std::fabs(g.z)});
    // Only the ends' X and Y go to cordes_arc; grandeur also takes Z.
    const double proche =
        std::max({std::fabs(f.x), std::fabs(f.y), std::fabs(g.x), std::fabs(g.y)});
    ArcEstime a;
    if (!(corde > 0.0f) || !std::isfinite(renflement)) return a;
    const float theta = 4.0f * std::atan(renflement);
    const float r = std::fabs(corde / (2.0f * std::sin(theta / 2.0f)));
    const double w = std::fabs(static_cast<double>(theta));
    const int32_t segments = c.segments_arc(r, w);
    a.Echantillons = int64_t{segments} + 3;
    if (ecart > 0) {
        // Its coordinates reach at least its ends': as fine a rounding there gives at least as
        // many chords as it draws.
        a.Points = std::min<int64_t>(a.Echantillons,
                                     int64_t{c.cordes_arc(r, w, w / segments, proche)} + 3);
    } else {
        // The sweep the arc's angles give is within rounding of the bulge's. Its points are
        // computed in double precision and rounded to single: each coordinate within 2^-24 of
        // their largest, their distances within three times that.
        const double longueur = static_cast<double>(r) * w * (1 + 1e-3) + 1e-3 * corde;
        // grandeur + 2r bounds every coordinate the arc reaches, since it stays within a diameter
        // of its ends.
        const double erreur = 3 * (grandeur + 2.0 * r) * 0x1p-24;
        a.Points =
            std::min(a.Echantillons, c.points_eclaircis(longueur, erreur, a.Echantillons) + 3);
    }
    return a;
}

// Whether the samples of the arc of a polyline's bulge from f to g are paid by its points (true
// when it draws no arc), as for an ARC.
bool renflement_borne(const EchantillonneurCourbes& c, const dxfXYZ& f, const dxfXYZ& g,
                      float renflement) {
    ArcRenflement arc;
    // The arc is bounded only when both its angles are finite and arc_borne accepts its centre,
    // radius and sweep.
    if (!arc_renflement(f, g, renflement, arc)) return true;
    double fin = arc.Fin;
    return std::isfinite(arc.Debut) && std::isfinite(fin) &&
           c.arc_borne(arc.Centre, arc.Rayon, EchantillonneurCourbes::balayage_arc(arc.Debut, fin));
}

}  // namespace

CoutConversion CConvertisseurDxf::cout_vue(const VuePolyligne& vue) const {
    const dxfPolyline& P = *vue.P;
    const auto& V = vue.Coordonnees;
    const int64_t nv = static_cast<int64_t>(V.size());
    // Entries of a straight segment at most: a ribbon's face, with a thickness its four sides
    // and top as well; of a mesh vertex, the quadrilaterals of both its grids.
    const int64_t segment = P.Epaisseur != 0.0f ? 30 : 6;
    // 3 entries for the polyline itself and 6 for each polyface face. The mesh, polyface and 3D
    // cases then add a flat amount per vertex.
    int64_t entrees = 3 + 6 * static_cast<int64_t>(vue.Faces.size());
    int64_t echantillons = 0;
    if (P.DrapeauxPolyligne & 16) {
        entrees += 12 * nv;
    } else if (P.DrapeauxPolyligne & (64 | 8)) {
        entrees += 3 * nv;
    } else {
        // Each vertex's segment to the next is counted, the wrap to the first included, so an open
        // polyline is estimated as if closed.
        for (int64_t i = 0; i < nv; ++i) {
            float renflement = 0;
            LireReel(*V[i], 42, renflement);
            dxfXYZ a = V[i]->Position, b = V[(i + 1) % nv]->Position;
            const ArcEstime arc = renflement != 0.0f
                                      ? estimer_renflement(*Courbes, EcartCorde, a, b, renflement)
                                      : ArcEstime{};
            if (arc.Echantillons > 0) {
                // Elevation is applied as polyligne_2d applies it before Renflement, so the bound
                // check sees the arc that is drawn. The estimate above used the raw positions.
                if (P.Elevation.z != 0.0f) a.z = b.z = P.Elevation.z;
                // Samples count as work only when EcartCorde is 0 and the arc is not bounded;
                // otherwise they are paid by the points.
                if (EcartCorde == 0 && !renflement_borne(*Courbes, a, b, renflement))
                    echantillons += arc.Echantillons;
            }
            entrees += arc.Echantillons > 0 ? arc.Points : segment;
        }
    }
    // Returns the unbounded samples' cost, the entry count, and one control charge per vertex plus
    // one.
    return {echantillons * CoutEchantillon, entrees, (nv + 1) * CoutControle};
}

// Mirrors cout_vue's 2D case: the same m vertices, each with its segment to the next, wrapping at
// the end.
CoutConversion CConvertisseurDxf::cout_polyligne_legere(const dxfLWPolyline& e) const {
    const int32_t m = std::min(e.NombreSommets, e.sommets_tenus());
    const int64_t segment = e.Epaisseur != 0.0f ? 30 : 6;
    int64_t entrees = 3, echantillons = 0;
    for (int32_t k = 0; k < m; ++k) {
        const size_t i = static_cast<size_t>(k), j = static_cast<size_t>((k + 1) % m);
        const float renflement = i < e.Renflements.size() ? e.Renflements[i] : 0.0f;
        // The elevation is already in a and b, so the bound check needs no adjustment here.
        const dxfXYZ a(e.X[i], e.Y[i], e.Elevation), b(e.X[j], e.Y[j], e.Elevation);
        const ArcEstime arc = renflement != 0.0f
                                  ? estimer_renflement(*Courbes, EcartCorde, a, b, renflement)
                                  : ArcEstime{};
        if (arc.Echantillons > 0 && EcartCorde == 0 &&
            !renflement_borne(*Courbes, a, b, renflement))
            echantillons += arc.Echantillons;
        entrees += arc.Echantillons > 0 ? arc.Points : segment;
    }
    return {echantillons * CoutEchantillon, entrees, (int64_t{m} + 1) * CoutControle};
}
