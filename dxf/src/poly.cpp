/*
 * Reads, writes, copies and walks the polyline entities: POLYLINE with its VERTEX records and
 * SEQEND, LWPOLYLINE with its vertex arrays, and SPLINE with its knots, weights and points. Single
 * groups are described in constexpr field tables, passed to ecrire. Groups that repeat for each
 * vertex or point go through GroupesRepetes, whose take functions keep counters in the entity from
 * one group to the next while a record is read. After their groups are read, the LWPOLYLINE and
 * SPLINE readers set each announced count to what was actually held. A POLYLINE owns its vertices,
 * sorted into three lists by kind, and its end record.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "champs.hpp"
#include "dxf/entities.hpp"

using namespace dxfdetail;

// Clamps a count into 0..32767 for a 16-bit group: 40000 gives 32767, and -3 gives 0.
static int16_t borne16(int32_t n) {
    return static_cast<int16_t>(n > 32767 ? 32767 : (n < 0 ? 0 : n));
}

// ---------------------------------------------------------------- VERTEX

namespace {
constexpr dxfChamp<dxfVertex> kVertex[] = {
    champ(70, &dxfVertex::DrapeauxSommet),
    champ(10, &dxfVertex::Position),
    // A face record's vertex indexes: as many as it has.
    indices(
        71, &dxfVertex::Indices, +[](const dxfVertex& s) { return s.NombreIndices(); }),
};
}  // namespace

DXF_CHAMPS_PAR_TABLE(dxfVertex, dxfEntity, kVertex)

int32_t dxfVertex::NombreIndices() const {
    // Only face records hold indices, meaning flag bit 128 is set and bit 64 is clear. Counting
    // stops at the first 0, so indices {3, -5, 7, 0} give 3 and {3, 0, 7, 0} give 1.
    if ((DrapeauxSommet & 192) != 128) return 0;
    int32_t n = 0;
    while (n < 4 && Indices[n] != 0) ++n;
    return n;
}

bool dxfVertex::Ecrire(dxfWriter& e) const {
    // Common groups, then the table's groups, then the stored records; the first failure stops the
    // write.
    return EcrireCommun(e) && ecrire(*this, kVertex, e) && EcrireEnregistrements(e);
}

// ---------------------------------------------------------------- POLYLINE

static void copier_sommets(const dxfList<dxfVertex*>& source, dxfList<dxfVertex*>& cible,
                           dxfPolyline* p) {
    // Each vertex is copied on its own and pointed at the new polyline, so a copy never shares a
    // vertex with its source.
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

// The polyline owns every vertex in its three lists and its end record.
dxfPolyline::~dxfPolyline() {
    for (dxfVertex* v : SommetsCoordonnees) delete v;
    for (dxfVertex* v : SommetsFaces) delete v;
    for (dxfVertex* v : PointsCadre) delete v;
    delete FinSequence;
}

namespace {
// A polyface mesh (flag 64) writes its vertex and face counts in 71 and 72; any other
// polyline its mesh counts and densities, where they are not 0.
bool maillage_polyfaces(const dxfPolyline& p) { return (p.DrapeauxPolyligne & 64) != 0; }

constexpr dxfChamp<dxfPolyline> kPolyline[] = {
    // Vertices follow: noted in the flags, answered from the vertices held, written as 1.
    propre<dxfPolyline>(
        66,
        [](dxfPolyline& p, int32_t, const dxfValeur&) {
            p.Drapeaux |= dxfEntity::SOMMETS_SUIVENT;
            return true;
        },
        [](const dxfPolyline& p, int32_t, int32_t, dxfValeur& v) {
            v = dxfValeur::de_entier16(
                p.SommetsCoordonnees.Nombre() > 0 || p.SommetsFaces.Nombre() > 0 ? 1 : 0);
            return true;
        },
        [](const dxfPolyline&, dxfWriter& e) { return ecrire_entier16_code(e, 66, 1); }),
    champ(10, &dxfPolyline::Elevation),
    champ(70, &dxfPolyline::DrapeauxPolyligne),
    champ(71, &dxfPolyline::NombreM)
        .apres_extrusion()
        .ecrit_si([](const dxfPolyline& p) { return maillage_polyfaces(p) || p.NombreM != 0; })
        .ecrit_valeur([](const dxfPolyline& p) -> int32_t {
            // For a polyface mesh, 71 and 72 write the number of coordinate and face vertices
            // held, clamped to 16 bits, whatever NombreM and NombreN hold. Three coordinate
            // vertices and two faces write 3 and 2.
            return maillage_polyfaces(p) ? borne16(p.SommetsCoordonnees.Nombre()) : p.NombreM;
        }),
    champ(72, &dxfPolyline::NombreN)
        .apres_extrusion()
        .ecrit_si([](const dxfPolyline& p) { return maillage_polyfaces(p) || p.NombreN != 0; })
        .ecrit_valeur([](const dxfPolyline& p) -> int32_t {
            return maillage_polyfaces(p) ? borne16(p.SommetsFaces.Nombre()) : p.NombreN;
        }),
    champ(73, &dxfPolyline::DensiteM).apres_extrusion().ecrit_si([](const dxfPolyline& p) {
        // Densities and surface type belong to plain meshes; a polyface mesh never writes them.
        return !maillage_polyfaces(p) && p.DensiteM != 0;
    }),
    champ(74, &dxfPolyline::DensiteN).apres_extrusion().ecrit_si([](const dxfPolyline& p) {
        return !maillage_polyfaces(p) && p.DensiteN != 0;
    }),
    champ(75, &dxfPolyline::TypeSurface).apres_extrusion().ecrit_si([](const dxfPolyline& p) {
        return !maillage_polyfaces(p) && p.TypeSurface != 0;
    }),
};
}  // namespace

DXF_CHAMPS_PAR_TABLE(dxfPolyline, dxfExtrusionEntity, kPolyline)

bool dxfPolyline::Lire(dxfReader& lecteur) {
    if (!dxfEntity::Lire(lecteur)) return false;
    // Without the vertices-follow flag, the entity ends with its own groups.
    if (!(Drapeaux & SOMMETS_SUIVENT)) return true;
    std::vector<dxfVertex*> sommets;
    // Sorts each vertex by its flags: bit 16 goes to PointsCadre, face records to SommetsFaces,
    // and all others to SommetsCoordonnees. Each list keeps the order in which vertices were read.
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
    // Every vertex already made, including one whose own read failed, goes into the lists, where
    // the destructor frees it.
    auto echec = [&]() {
        ranger();  // what was read stays with the polyline
        return false;
    };
    for (;;) {
        int32_t code = 0;
        // Each record after the polyline must open with group 0. SEQEND ends the loop, VERTEX adds
        // a vertex, and any other name fails.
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
        // The vertex is kept before it is read, so a failing one is not lost.
        auto* v = faire<dxfVertex>(memoire());
        v->Polyligne = this;
        sommets.push_back(v);
        if (!v->Lire(lecteur)) {
            std::fprintf(stderr, "error reading vertex.\n");
            return echec();
        }
    }
    // A new end record replaces any held one and reads its own groups. The vertices are sorted
    // into their lists only after that read succeeds.
    dxfEntity* fin = dxfEntity::Creer("SEQEND", memoire());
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
    if (!EcrireCommun(e) || !ecrire(*this, kPolyline, e) || !EcrireExtrusion(e) ||
        !ecrire(*this, kPolyline, e, dxfChamp<dxfPolyline>::Place::ApresExtrusion) ||
        !EcrireEnregistrements(e))
        return false;
    // Frame points come first, then coordinate vertices, then faces, whose indices count
    // coordinate vertices from 1. Last comes the end record that was read, or a new SEQEND
    // carrying the polyline's layer.
    for (const dxfList<dxfVertex*>* liste : {&PointsCadre, &SommetsCoordonnees, &SommetsFaces})
        for (dxfVertex* v : *liste)
            if (!v->Ecrire(e)) return false;
    if (FinSequence) return FinSequence->Ecrire(e);
    return ecrire_chaine_code(e, 0, "SEQEND") && ecrire_chaine_code(e, 8, nom_calque());
}

void dxfPolyline::FixerCalque(dxfLayerDef* calque) {
    // The layer is also passed to every vertex.
    dxfEntity::FixerCalque(calque);
    for (const dxfList<dxfVertex*>* liste : {&PointsCadre, &SommetsCoordonnees, &SommetsFaces})
        for (dxfVertex* v : *liste) v->FixerCalque(calque);
}

bool dxfPolyline::Parcourir(dxfTraversal& parcours, dxfVisiteur& visiteur) {
    // The visitor sees the polyline first. Vertices follow only when the traversal asks for them,
    // in the same order as they are written, and any false answer ends the walk with false.
    if (!visiteur.Visiter(parcours, this)) return false;
    if (parcours.Drapeaux & dxfTraversal::SOMMETS)
        for (dxfList<dxfVertex*>* liste : {&PointsCadre, &SommetsCoordonnees, &SommetsFaces})
            for (dxfVertex* v : *liste)
                if (!v->Parcourir(parcours, visiteur)) return false;
    return true;
}

dxfVertex* dxfPolyline::sommet_face(const dxfVertex& face, int32_t k) const {
    // Indices count coordinate vertices from 1, and their sign is ignored: -3 gives
    // SommetsCoordonnees[2]. A k outside 0..3, an index of 0, or an index past the last vertex
    // gives null.
    if (k < 0 || k > 3) return nullptr;
    int32_t index = face.Indices[k];
    if (index < 0) index = -index;
    if (index == 0 || index > SommetsCoordonnees.Nombre()) return nullptr;
    return SommetsCoordonnees[index - 1];
}

dxfVertex* dxfPolyline::sommet_maillage(int32_t m, int32_t n) const {
    if (m < 0 || n < 0 || m >= NombreM || n >= NombreN) return nullptr;
    // Row by row: with NombreN 4, m 2 and n 1 give index 9. The product is taken in 64 bits, and
    // an index past the vertices held gives null.
    int64_t index = static_cast<int64_t>(m) * NombreN + n;
    if (index >= SommetsCoordonnees.Nombre()) return nullptr;
    return SommetsCoordonnees[static_cast<int32_t>(index)];
}

// ---------------------------------------------------------------- LWPOLYLINE, SPLINE

int32_t dxfLWPolyline::sommets_tenus() const { return static_cast<int32_t>(X.size()); }

bool dxfLWPolyline::avec_largeurs() const {
    // Largeurs is set while reading when the constant width is 0. Width arrays also count, but
    // only when there are vertices.
    return !X.empty() && (Largeurs || !LargeursDebut.empty() || !LargeursFin.empty());
}

// The groups that repeat for each vertex of an LWPOLYLINE and for each knot, weight and
// point of a SPLINE: how they are taken while reading, answered and written.
struct dxfdetail::GroupesRepetes {
    // The array of a vertex group.
    template <class P>
    static auto& tableau_sommets(P& p, int32_t code) {
        // Any code other than 10, 20, 40 and 41 selects the bulges; from the series, only 42 gets
        // there.
        switch (code) {
            case 10: return p.X;
            case 20: return p.Y;
            case 40: return p.LargeursDebut;
            case 41: return p.LargeursFin;
            default: return p.Renflements;
        }
    }
    static float valeur(const dxfTableau<float>& t, int32_t i) {
        // A vertex past the array's end reads as 0, because width and bulge arrays stop at the
        // last vertex that had one.
        return static_cast<size_t>(i) < t.size() ? t[static_cast<size_t>(i)] : 0.0f;
    }

    // Groups 10, 20, 40, 41, 42 of one vertex: a group already seen for the current vertex
    // starts the next one.
    static bool prendre_sommet(dxfLWPolyline& p, int32_t code, const dxfValeur& v) {
        const uint8_t membre = code == 10   ? 1
                               : code == 20 ? 2
                               : code == 40 ? 4
                               : code == 41 ? 8
                                            : 16;
        // The first vertex group sets up the reading. While the announced count is 0 or less,
        // every vertex group is reported and dropped. Widths are taken only when there is no
        // constant width.
        if (!p.Tableaux) {
            if (p.NombreSommets <= 0) {
                std::fprintf(stderr,
                             "LWPOLYLINE shouldn't have any vertices, but still found one!\n");
                return true;
            }
            p.Tableaux = true;
            p.Largeurs = (p.LargeurConstante == 0);
            p.IndexCourant = 0;
            p.GroupesVus = 0;
            // Room for the vertices announced, within reason. Widths and bulges get an array
            // only when one comes: most polylines have none, and a drawing holds many.
            const size_t annonce = std::min<size_t>(static_cast<size_t>(p.NombreSommets), 4096);
            for (dxfTableau<float>* t : {&p.X, &p.Y}) t->reserve(annonce);
        }
        // Example: groups 10, 20, 42, 10 put the first three on vertex 0. The second 10 was
        // already seen for that vertex, so it starts vertex 1.
        if ((p.GroupesVus & membre) && p.IndexCourant < p.NombreSommets) {
            ++p.IndexCourant;
            p.GroupesVus = 0;
        }
        // With 2 vertices announced, a third 10 moves the index to 2 and is dropped. The index
        // stays there, so every later group is dropped too, with the message given once.
        if (p.IndexCourant >= p.NombreSommets) {
            if (!p.TropSignale) std::fprintf(stderr, "too many vertices in LWPOLYLINE!\n");
            p.TropSignale = true;
            return true;
        }
        if ((code == 40 || code == 41) && !p.Largeurs) {
            if (!p.IllegalSignale) std::fprintf(stderr, "illegal data found in LWPOLYLINE.\n");
            p.IllegalSignale = true;
            return true;
        }
        // The arrays grow with the vertices that actually come, whatever count the
        // file announces; the index is 32-bit and never wraps. A width or bulge array, once
        // it has one, holds a value (0 by default) for each vertex up to that one.
        const size_t taille = static_cast<size_t>(p.IndexCourant) + 1;
        // X and Y always grow together, so every vertex held has both coordinates.
        if (p.X.size() < taille) {
            p.X.resize(taille, 0.0f);
            p.Y.resize(taille, 0.0f);
        }
        dxfTableau<float>& t = tableau_sommets(p, code);
        // Example: a first bulge on vertex 3 grows Renflements to 4 entries, with 0 for vertices 0
        // to 2.
        if (t.size() < taille) t.resize(taille, 0.0f);
        t[p.IndexCourant] = v.Reel;
        p.GroupesVus |= membre;
        return true;
    }

    // Every vertex has a bulge, and widths where the polyline takes them: 0 unless one came.
    static bool donner_sommet(const dxfLWPolyline& p, int32_t code, int32_t index, dxfValeur& v) {
        // The index must fall within both the announced count and the X array.
        if (index < 0 || index >= p.NombreSommets || static_cast<size_t>(index) >= p.X.size())
            return false;
        if ((code == 40 || code == 41) && !p.avec_largeurs()) return false;
        v = dxfValeur::de_reel(valeur(tableau_sommets(p, code), index));
        return true;
    }

    static bool ecrire_sommets(const dxfLWPolyline& p, dxfWriter& e) {
        // For each vertex, 10 and 20 are always written; 40, 41 and 42 are written only when
        // non-zero. Every vertex opens with 10, so reading the file back starts each vertex where
        // it was written.
        const bool largeurs = p.avec_largeurs();
        for (int32_t i = 0; i < p.sommets_tenus(); ++i) {
            if (!ecrire_reel_code(e, 10, p.X[i]) || !ecrire_reel_code(e, 20, valeur(p.Y, i)))
                return false;
            if (largeurs) {
                const float debut = valeur(p.LargeursDebut, i), fin = valeur(p.LargeursFin, i);
                if (debut != 0 && !ecrire_reel_code(e, 40, debut)) return false;
                if (fin != 0 && !ecrire_reel_code(e, 41, fin)) return false;
            }
            const float b = valeur(p.Renflements, i);
            if (b != 0 && !ecrire_reel_code(e, 42, b)) return false;
        }
        return true;
    }

    // A knot or weight is kept while the count announced before the first one allows.
    static void ajouter_borne(std::vector<float>& valeurs, int32_t& cap, int32_t& index,
                              int16_t annonce, float v) {
        // A negative cap means not yet fixed. The first value fixes it from the count announced at
        // that moment. A count of 0 or less drops the value and leaves the cap open. Example: with
        // 8 knots announced, the first 8 are kept and a ninth is dropped.
        if (cap < 0) {
            if (compte(annonce) == 0) return;
            cap = compte(annonce);
        }
        if (index < cap) {
            valeurs.push_back(v);
            ++index;
        }
    }
    // A negative count counts as 0.
    static int32_t compte(int16_t n) { return n > 0 ? static_cast<int32_t>(n) : 0; }

    static bool prendre_noeud(dxfSpline& s, int32_t, const dxfValeur& v) {
        ajouter_borne(s.Noeuds, s.CapNoeuds, s.IndexNoeud, s.NombreNoeuds, v.Reel);
        return true;
    }
    static bool prendre_poids(dxfSpline& s, int32_t, const dxfValeur& v) {
        // Weights are bounded by the control-point count.
        ajouter_borne(s.Poids, s.CapPoids, s.IndexPoids, s.NombrePointsControle, v.Reel);
        return true;
    }
    // A control point (10, 20, 30) or a fit point (11, 21, 31): kept while the count
    // announced before the first one allows; its Z ends it.
    static bool prendre_point(dxfSpline& s, int32_t code, const dxfValeur& v) {
        // Codes 10, 20 and 30 feed control points, and 11, 21 and 31 feed fit points; the tens
        // digit picks x, y or z.
        const bool controle = (code % 10 == 0);
        int32_t& cap = controle ? s.CapControle : s.CapLissage;
        int32_t& index = controle ? s.IndexControle : s.IndexLissage;
        std::vector<dxfXYZ>& points = controle ? s.PointsControle : s.PointsLissage;
        if (cap < 0) {
            const int32_t n = compte(controle ? s.NombrePointsControle : s.NombrePointsLissage);
            if (n == 0) return true;
            cap = n;
        }
        if (index < cap) {
            if (points.size() <= static_cast<size_t>(index))
                points.resize(static_cast<size_t>(index) + 1);
            dxfXYZ& p = points[index];
            (code / 10 == 1 ? p.x : code / 10 == 2 ? p.y : p.z) = v.Reel;
        }
        // Only the Z advances the index: 10, 20, 30, 10 fill point 0 and begin point 1. A point
        // without a 30 has its next 10 written over the same point.
        if (code / 10 == 3 && index < cap) ++index;
        return true;
    }

    static bool donner_noeud(const dxfSpline& s, int32_t, int32_t index, dxfValeur& v) {
        if (index < 0 || static_cast<size_t>(index) >= s.Noeuds.size()) return false;
        v = dxfValeur::de_reel(s.Noeuds[index]);
        return true;
    }
    // Without weights (or control points), every weight is 1.
    static bool donner_poids(const dxfSpline& s, int32_t, int32_t index, dxfValeur& v) {
        // In that case any index, even one out of range, answers 1.
        if (s.Poids.empty() || s.PointsControle.empty()) {
            v = dxfValeur::de_reel(1.0f);
            return true;
        }
        if (index < 0 || static_cast<size_t>(index) >= s.Poids.size()) return false;
        v = dxfValeur::de_reel(s.Poids[index]);
        return true;
    }
    static bool donner_point(const dxfSpline& s, int32_t code, int32_t index, dxfValeur& v) {
        const std::vector<dxfXYZ>& points = (code % 10 == 0) ? s.PointsControle : s.PointsLissage;
        if (index < 0 || static_cast<size_t>(index) >= points.size()) return false;
        const dxfXYZ& p = points[index];
        v = dxfValeur::de_reel(code / 10 == 1 ? p.x : (code / 10 == 2 ? p.y : p.z));
        return true;
    }

    static bool ecrire_noeuds(const dxfSpline& s, dxfWriter& e) {
        for (float k : s.Noeuds)
            if (!ecrire_reel_code(e, 40, k)) return false;
        return true;
    }
    // Weights are written for a rational spline only.
    static bool ecrire_poids(const dxfSpline& s, dxfWriter& e) {
        if (s.EstRationnelle())
            for (float w : s.Poids)
                if (!ecrire_reel_code(e, 41, w)) return false;
        return true;
    }
    static bool ecrire_controles(const dxfSpline& s, dxfWriter& e) {
        for (const dxfXYZ& p : s.PointsControle)
            if (!ecrire_xyz(e, 10, p)) return false;
        return true;
    }
    static bool ecrire_lissages(const dxfSpline& s, dxfWriter& e) {
        for (const dxfXYZ& p : s.PointsLissage)
            if (!ecrire_xyz(e, 11, p)) return false;
        return true;
    }
};

namespace {
using G = dxfdetail::GroupesRepetes;

constexpr dxfChamp<dxfLWPolyline> kLWPolyline[] = {
    // The count is a 32-bit value, that of the vertices held: not cut to 16 bits.
    champ(90, &dxfLWPolyline::NombreSommets).ecrit_valeur([](const dxfLWPolyline& p) {
        // The series is written last, after the stored records, as Ecrire shows.
        return p.sommets_tenus();
    }),
    champ(70, &dxfLWPolyline::DrapeauxPolyligne).sauf(0),
    champ(38, &dxfLWPolyline::Elevation).sauf(0),
    champ(43, &dxfLWPolyline::LargeurConstante).sauf(0),
    serie<dxfLWPolyline>({10, 20, 40, 41, 42}, G::prendre_sommet, G::donner_sommet,
                         G::ecrire_sommets)
        .a_la_fin(),
};

// All after the stored records.
constexpr dxfChamp<dxfSpline> kSpline[] = {
    champ(70, &dxfSpline::DrapeauxSpline),
    champ(71, &dxfSpline::Degre),
    champ(72, &dxfSpline::NombreNoeuds),
    champ(73, &dxfSpline::NombrePointsControle),
    champ(74, &dxfSpline::NombrePointsLissage),
    champ(42, &dxfSpline::ToleranceNoeuds),
    champ(43, &dxfSpline::TolerancePointsControle),
    champ(44, &dxfSpline::ToleranceLissage).ecrit_si([](const dxfSpline& s) {
        // The fit tolerance is written only when fit points are announced.
        return s.NombrePointsLissage != 0;
    }),
    serie<dxfSpline>({40}, G::prendre_noeud, G::donner_noeud, G::ecrire_noeuds),
    serie<dxfSpline>({41}, G::prendre_poids, G::donner_poids, G::ecrire_poids),
    serie<dxfSpline>({10, 20, 30}, G::prendre_point, G::donner_point, G::ecrire_controles),
    serie<dxfSpline>({11, 21, 31}, G::prendre_point, G::donner_point, G::ecrire_lissages),
};
}  // namespace

DXF_CHAMPS_PAR_TABLE(dxfLWPolyline, dxfExtrusionEntity, kLWPolyline)

bool dxfLWPolyline::Ecrire(dxfWriter& e) const {
    // Common groups, the table's groups, the extrusion, the stored records, then the vertex series
    // at the end.
    return EcrireCommun(e) && ecrire(*this, kLWPolyline, e) && EcrireExtrusion(e) &&
           EcrireEnregistrements(e) &&
           ecrire(*this, kLWPolyline, e, dxfChamp<dxfLWPolyline>::Place::Fin);
}

DXF_CHAMPS_PAR_TABLE(dxfSpline, dxfEntity, kSpline)

bool dxfSpline::Ecrire(dxfWriter& e) const {
    // Spline groups all come after the stored records, unlike the polylines.
    return EcrireCommun(e) && EcrireEnregistrements(e) && ecrire(*this, kSpline, e);
}

bool dxfLWPolyline::Lire(dxfReader& lecteur) {
    bool ok = dxfEntity::Lire(lecteur);
    // The count says no more than what is held.
    NombreSommets = sommets_tenus();
    // A count that promised more than came keeps no room for it.
    if (X.capacity() > X.size())
        for (dxfTableau<float>* t : {&X, &Y, &LargeursDebut, &LargeursFin, &Renflements})
            t->shrink_to_fit();
    return ok;
}

bool dxfSpline::Lire(dxfReader& lecteur) {
    bool ok = dxfEntity::Lire(lecteur);
    // Counts never promise more values than were read.
    NombreNoeuds = static_cast<int16_t>(Noeuds.size());
    NombrePointsControle = static_cast<int16_t>(PointsControle.size());
    NombrePointsLissage = static_cast<int16_t>(PointsLissage.size());
    return ok;
}

bool dxfSpline::EstRationnelle() const {
    // The spline is rational when a weight among the first n is not 1. n is the smallest of the
    // control-point count, the weight count and the announced count if that is not negative.
    // Weights {1, 1, 0.5} with 3 control points make it rational; {1, 1, 1} do not.
    size_t n = PointsControle.size() < Poids.size() ? PointsControle.size() : Poids.size();
    if (NombrePointsControle >= 0 && static_cast<size_t>(NombrePointsControle) < n)
        n = NombrePointsControle;
    for (size_t i = 0; i < n; ++i)
        if (Poids[i] != 1.0f) return true;
    return false;
}
