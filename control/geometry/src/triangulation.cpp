// Triangulation of a polygon with holes: a top-to-bottom sweep cuts it into monotone
// pieces (the sweep status in a splay tree), then each piece is triangulated with a stack.
#include "mervelt/triangulation.hpp"

#include <suite/host.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <new>
#include <queue>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "mervelt/courbes.hpp"

// Vertex classes of the sweep, set by Initialiser from the vertex's two neighbours. NON_CLASSE
// stays on a vertex that sits at the same place as a neighbour or has a coordinate that is not a
// number, and PartitionMonotone stops on it.
enum GenreSommet : int32_t {
    NON_CLASSE = 1,
    START = 3,
    END = 4,
    MERGE = 5,
    SPLIT = 6,
    REGULAR_UP = 7,
    REGULAR_DOWN = 8,
};

// Id is the vertex's index in CPolygone::Sommets, and the copies in the queues carry it back.
// Gauche is set only in TriangulerMonotone, where it tells the two chains of a piece apart.
struct SommetPolygone {
    uint32_t Id = 0;
    double X = 0;
    double Y = 0;
    int32_t Genre = NON_CLASSE;
    bool Gauche = false;
};

namespace {

// A number as the diagnostic lines print it (six significant digits), whatever locale
// the host gave the streams.
std::string Texte(double v) {
    char t[64];
    // std::to_chars ignores the locale and writes no terminator, so the string runs from the start
    // of the buffer to the end pointer it returns.
    return std::string(t, std::to_chars(t, t + sizeof t, v, std::chars_format::general, 6).ptr);
}

// Contour edges are walked once by ChercherMonotones and then dropped. Diagonals stay, so each one
// serves the pieces on both of its sides.
enum GenreArete : int32_t { BORD = 1, DIAGONALE = 2 };

// ajouter_contour gives a contour edge the id of its start vertex. Cle is the x at which the edge
// crosses the current sweep line, refreshed at each event. Aide is the helper vertex id, and 0
// means none.
struct AretePolygone {
    uint32_t Id = 0;
    uint32_t Extremites[2] = {0, 0};  // vertex ids: start, end
    int32_t Genre = BORD;
    double Cle = 0;
    uint32_t Aide = 0;
};

// Vertex order of the sweep: higher first, then further left.
bool Dessus(const SommetPolygone& a, const SommetPolygone& b) {
    // Two vertices at the same place, or with a coordinate that is not a number, make both
    // Dessus(a, b) and Dessus(b, a) false.
    return a.Y > b.Y || (a.Y == b.Y && a.X < b.X);
}

// The event queue's order: the sweep order, made total (ids break what the coordinates
// cannot, such as values that are not numbers) so that the heap stays sound.
struct PlusBas {
    // std::priority_queue keeps on top an element that no other is greater than, so "less" here
    // means "comes later in the sweep". On equal coordinates the smaller id comes first: ids 3 and
    // 7, both at (0, 5), pop 3 and then 7.
    bool operator()(const SommetPolygone& a, const SommetPolygone& b) const {
        if (Dessus(b, a)) return true;
        if (Dessus(a, b)) return false;
        return a.Id > b.Id;
    }
};

// Thrown inside the sweep when the status cannot answer. PartitionMonotone catches it and reports
// the polygon.
struct Echec {};

// Top-down splay tree of the edges crossing the sweep line, ordered by their key.
class ArbreAretes {
public:
    // The tree owns its nodes. The edges they point to live in CPolygone::Aretes and are never
    // freed here.
    ~ArbreAretes() { Vider(); }

    // The key is splayed to the root, and the root is then split around the new node. When the
    // root's key is larger, the root's left part goes under the new node; when it is smaller, its
    // right part does. The new node becomes the root.
    void Inserer(AretePolygone* arete) {
        auto* n = new Noeud{arete, nullptr, nullptr};
        if (!racine_) {
            racine_ = n;
            return;
        }
        // This loops because a nudged key may meet another key already in the tree and be nudged
        // again.
        while (true) {
            racine_ = splay(arete->Cle, racine_);
            const double cle = racine_->arete->Cle;
            if (cle > arete->Cle) {
                n->gauche = racine_->gauche;
                n->droite = racine_;
                racine_->gauche = nullptr;
                break;
            }
            if (cle < arete->Cle) {
                n->droite = racine_->droite;
                n->gauche = racine_;
                racine_->droite = nullptr;
                break;
            }
            if (!std::isfinite(arete->Cle)) {  // never equal to itself once raised: keep it apart
                delete n;
                throw Echec{};
            }
            // Equal keys are moved apart; at magnitudes where 1e-10 is lost, by one step.
            arete->Cle = std::max(arete->Cle + 1e-10, std::nextafter(arete->Cle, INFINITY));
        }
        racine_ = n;
    }

    // The caller refreshes the edge's key first, so the splay lands on the edge whenever no other
    // edge shares that key.
    void Supprimer(AretePolygone* arete) {
        if (!racine_) return;
        racine_ = splay(arete->Cle, racine_);
        if (racine_->arete == arete) {
            enlever();
            return;
        }
        // Another edge with the same key, or a key that moved: the edge is found by
        // walking, so that it never stays in the status after its lower end.
        std::vector<AretePolygone*> ordre;
        // Rebuilding from the in-order list costs time linear in the size of the status, but it
        // leaves a balanced tree.
        en_ordre(ordre);
        auto it = std::find(ordre.begin(), ordre.end(), arete);
        if (it == ordre.end()) return;
        ordre.erase(it);
        Vider();
        racine_ = Construire(ordre, 0, int64_t(ordre.size()));
    }

    // Returns the edge with the largest key strictly below x. After the splay the root is the last
    // key on the search path, so either it is below x or the answer is the rightmost node of its
    // left subtree. With keys 1, 4 and 9 and x = 4, the root is 4 and the answer is 1; an edge
    // whose key equals x is never returned.
    AretePolygone* ChercherAGauche(double x) {
        if (!racine_) return nullptr;
        racine_ = splay(x, racine_);
        if (x > racine_->arete->Cle) return racine_->arete;
        Noeud* n = racine_->gauche;
        if (!n) return nullptr;
        while (n->droite) n = n->droite;
        return n->arete;
    }

    template <class F>
    void Parcourir(F&& f) {
        // Visits the edges in no particular order. PartitionMonotone uses it to rewrite every key
        // at a new height, which leaves the tree a valid search tree only while the edges keep
        // their left-to-right order.
        std::vector<Noeud*> pile;
        if (racine_) pile.push_back(racine_);
        while (!pile.empty()) {
            Noeud* n = pile.back();
            pile.pop_back();
            f(n->arete);
            if (n->gauche) pile.push_back(n->gauche);
            if (n->droite) pile.push_back(n->droite);
        }
    }

    void Vider() {
        // Uses an explicit stack rather than recursion, so a deep, list-shaped tree does not grow
        // the call stack.
        std::vector<Noeud*> pile;
        if (racine_) pile.push_back(racine_);
        while (!pile.empty()) {
            Noeud* n = pile.back();
            pile.pop_back();
            if (n->gauche) pile.push_back(n->gauche);
            if (n->droite) pile.push_back(n->droite);
            delete n;
        }
        racine_ = nullptr;
    }

private:
    struct Noeud {
        AretePolygone* arete;
        Noeud* gauche;
        Noeud* droite;
    };

    // Top-down splay. Nodes passed on the way are hung on a left tree (through N.droite) and a
    // right tree (through N.gauche), both rooted in the local N, with a rotation when two steps go
    // the same way. The node where the search stops, a match or a key next to cle, becomes the
    // root, with the two trees as its subtrees. t must not be null.
    static Noeud* splay(double cle, Noeud* t) {
        Noeud N{nullptr, nullptr, nullptr};
        Noeud* l = &N;
        Noeud* r = &N;
        while (true) {
            if (cle < t->arete->Cle) {
                if (!t->gauche) break;
                if (cle < t->gauche->arete->Cle) {
                    Noeud* y = t->gauche;
                    t->gauche = y->droite;
                    y->droite = t;
                    t = y;
                    if (!t->gauche) break;
                }
                r->gauche = t;
                r = t;
                t = t->gauche;
            } else if (cle > t->arete->Cle) {
                if (!t->droite) break;
                if (cle > t->droite->arete->Cle) {
                    Noeud* y = t->droite;
                    t->droite = y->gauche;
                    y->gauche = t;
                    t = y;
                    if (!t->droite) break;
                }
                l->droite = t;
                l = t;
                t = t->droite;
            } else {
                break;
            }
        }
        l->droite = t->gauche;
        r->gauche = t->droite;
        t->gauche = N.droite;
        t->droite = N.gauche;
        return t;
    }

    // Removes the root. Splaying the left subtree for the removed key, which is larger than every
    // key there, brings the largest node up with no right child, and the old right subtree hangs
    // in that empty place.
    void enlever() {
        Noeud* ancien = racine_;
        if (!ancien->gauche) {
            racine_ = ancien->droite;
        } else {
            Noeud* x = splay(ancien->arete->Cle, ancien->gauche);
            x->droite = ancien->droite;
            racine_ = x;
        }
        delete ancien;
    }

    // In-order walk with an explicit stack, so the edges come out by increasing key.
    void en_ordre(std::vector<AretePolygone*>& ordre) const {
        std::vector<Noeud*> pile;
        Noeud* n = racine_;
        while (n || !pile.empty()) {
            while (n) {
                pile.push_back(n);
                n = n->gauche;
            }
            n = pile.back();
            pile.pop_back();
            ordre.push_back(n->arete);
            n = n->droite;
        }
    }

    // Builds a balanced tree from the sorted range [a, b), with the middle element as root. For 5
    // edges, index 2 is the root over [0, 2) and [3, 5).
    static Noeud* Construire(const std::vector<AretePolygone*>& ordre, int64_t a, int64_t b) {
        if (a >= b) return nullptr;
        const int64_t m = (a + b) / 2;
        auto* n = new Noeud{ordre[size_t(m)], nullptr, nullptr};
        n->gauche = Construire(ordre, a, m);
        n->droite = Construire(ordre, m + 1, b);
        return n;
    }

    Noeud* racine_ = nullptr;
};

// A polygon with holes. ajouter_contour and Initialiser fill it, and Triangulation then cuts it
// into pieces and triangulates them. Everything is addressed by vertex and edge ids, which index
// the vectors below.
class CPolygone {
public:
    // Vertices and edges are numbered from 1; index 0 is unused.
    std::vector<SommetPolygone> Sommets{SommetPolygone{}};
    // Aretes grows in step with Sommets while contours are added. So Aretes[i] is the contour edge
    // that leaves vertex i, and Aretes[Precedent[i]] is the one that arrives at it.
    std::vector<AretePolygone> Aretes{AretePolygone{}};
    // The ring neighbours of each vertex within its own contour.
    std::vector<uint32_t> Precedent{0}, Suivant{0};
    std::vector<uint32_t> Contours;
    std::priority_queue<SommetPolygone, std::vector<SommetPolygone>, PlusBas> Evenements;
    ArbreAretes Statut;
    // For each vertex, the ids of the edges a walk in ChercherMonotones may still leave it by: its
    // own contour edge and the diagonals that touch it.
    std::vector<std::set<uint32_t>> AretesDepart;
    std::vector<uint32_t> Diagonales;
    // Each monotone piece, as the vertex ids met along its walk, in order.
    std::vector<std::vector<uint32_t>> Morceaux;
    std::vector<std::array<uint32_t, 3>> Triangles;

    // Vertices of one contour (already free of repeated points).
    void ajouter_contour(const std::vector<std::pair<double, double>>& points) {
        // An empty contour adds nothing, which keeps Sommets and Aretes in step.
        if (points.empty()) return;
        const uint32_t premier = uint32_t(Sommets.size());
        for (const auto& [x, y] : points) {
            SommetPolygone s;
            s.Id = uint32_t(Sommets.size());
            s.X = x;
            s.Y = y;
            Sommets.push_back(s);
        }
        const uint32_t dernier = uint32_t(Sommets.size() - 1);
        // The ring is closed. For points given ids 5, 6 and 7, Precedent[5] is 7 and Suivant[7] is
        // 5, and edges 5, 6 and 7 run from 5 to 6, from 6 to 7 and from 7 to 5.
        for (uint32_t i = premier; i <= dernier; ++i) {
            Precedent.push_back(i == premier ? dernier : i - 1);
            Suivant.push_back(i == dernier ? premier : i + 1);
            AretePolygone a;
            a.Id = uint32_t(Aretes.size());
            a.Extremites[0] = i;
            a.Extremites[1] = Suivant.back();
            a.Genre = BORD;
            Aretes.push_back(a);
        }
        Contours.push_back(dernier);
    }

    void Initialiser() {
        // The status holds pointers to edges: the diagonals (at most two per vertex) must
        // not move the block.
        Aretes.reserve(Aretes.size() + 2 * Sommets.size() + 2);
        // One set per vertex id; index 0 is included and left empty.
        AretesDepart.assign(Sommets.size(), {});
        for (uint32_t i = 1; i < Sommets.size(); ++i) {
            SommetPolygone& p = Sommets[i];
            const SommetPolygone& r = Sommets[Precedent[i]];
            const SommetPolygone& n = Sommets[Suivant[i]];
            // A vertex that lies between its two neighbours in sweep order is regular. It is
            // REGULAR_DOWN when its predecessor is above it and its successor below, and
            // REGULAR_UP the other way round.
            if (Dessus(p, n) && Dessus(r, p)) {
                p.Genre = REGULAR_DOWN;
            } else if (Dessus(p, r) && Dessus(n, p)) {
                p.Genre = REGULAR_UP;
            } else {
                // Both neighbours are above, or both below. A positive turn marks a convex end or
                // start; a negative or zero turn marks a merge or split.
                const double a = Orientation(r, p, n);
                if (Dessus(r, p) && Dessus(n, p))
                    p.Genre = a > 0 ? END : MERGE;
                else if (Dessus(p, r) && Dessus(p, n))
                    p.Genre = a > 0 ? START : SPLIT;
            }
            // The queue holds copies, so Genre must be set before the push.
            Evenements.push(p);
            // Edge i starts at vertex i, so this is the vertex's own contour edge.
            AretesDepart[i].insert(i);
        }
    }

    // Each step runs only if the one before it succeeds, and all of them run after Initialiser. A
    // failing step leaves Triangles empty. The time is printed in seconds, worked out from a count
    // of milliseconds.
    bool Triangulation() {
        const auto debut = std::chrono::steady_clock::now();
        if (!PartitionMonotone()) return false;
        if (!ChercherMonotones()) return false;
        for (const auto& morceau : Morceaux) TriangulerMonotone(morceau);
        const double secondes = double(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now() - debut)
                                           .count()) /
                                1000;
        std::cout << "Triangulation Time::" << Texte(secondes) << " ( s )\n";
        std::cout << "Total number of triangles:" << Triangles.size() << std::endl;
        return true;
    }

private:
    // The x at which the edge crosses height y, by linear interpolation: an edge from (0, 0) to
    // (4, 8) at y = 2 gives 4 * 2 / 8 + 0 = 1. A horizontal edge gives its left end.
    static double Cle(const AretePolygone& e, const std::vector<SommetPolygone>& s, double y) {
        const SommetPolygone& a = s[e.Extremites[0]];
        const SommetPolygone& b = s[e.Extremites[1]];
        if (a.Y == b.Y) return std::min(a.X, b.X);
        return (b.X - a.X) * (y - a.Y) / (b.Y - a.Y) + a.X;
    }

    // j is a helper vertex id, and 0 means the edge had none. The diagonal is added to both
    // vertices' sets, so a walk can leave either end by it. The reserve in Initialiser keeps this
    // push from moving the edges the status points to.
    void AjouterDiagonale(uint32_t i, uint32_t j) {
        if (j == 0 || j >= Sommets.size()) throw Echec{};  // no helper: the polygon is not simple
        AretePolygone d;
        d.Id = uint32_t(Aretes.size());
        d.Extremites[0] = i;
        d.Extremites[1] = j;
        d.Genre = DIAGONALE;
        Aretes.push_back(d);
        Diagonales.push_back(d.Id);
        AretesDepart[i].insert(d.Id);
        AretesDepart[j].insert(d.Id);
    }

    // Adds a diagonal only when the helper h is a merge vertex; otherwise nothing is added.
    void diagonale_fusion(uint32_t v, uint32_t h) {
        if (h != 0 && h < Sommets.size() && Sommets[h].Genre == MERGE) AjouterDiagonale(v, h);
    }

    void inserer_arete(uint32_t i, double y) {
        AretePolygone& e = Aretes[i];
        e.Cle = Cle(e, Sommets, y);
        Statut.Inserer(&e);
    }

    void supprimer_arete(uint32_t i, double y) {
        AretePolygone& e = Aretes[i];
        e.Cle = Cle(e, Sommets, y);
        Statut.Supprimer(&e);
    }

    AretePolygone& a_gauche(double x) {
        AretePolygone* f = Statut.ChercherAGauche(x);
        if (!f) throw Echec{};  // nothing to the left: the polygon is not simple
        return *f;
    }

    // The topmost vertex has both neighbours below it, so it is a start or a split vertex
    // depending on its turn. A split there means the outer contour turns the other way, and the
    // sweep is refused. The sweep is also refused when there are no vertices or the top one is
    // unclassified.
    bool PartitionMonotone() {
        if (Evenements.empty() || Evenements.top().Genre != START) {
            suite::host().message_box("Controlez le polygone", suite::MsgButtons::Ok);
            return false;
        }
        try {
            while (!Evenements.empty()) {
                const SommetPolygone v = Evenements.top();
                Evenements.pop();
                const double y = v.Y;
                // Every key is recomputed at the event's height before any search, so comparisons
                // and helper lookups see the edges where they cross this line. This costs one pass
                // over the status per vertex.
                Statut.Parcourir([&](AretePolygone* e) { e->Cle = Cle(*e, Sommets, y); });
                const uint32_t id = v.Id;
                const uint32_t prec = Precedent[id];
                // prec is the contour edge arriving at v, and id is the one leaving it.
                switch (v.Genre) {
                    // START opens the leaving edge, with v as its helper.
                    case START:
                        Aretes[id].Aide = id;
                        inserer_arete(id, y);
                        break;
                    // END closes the arriving edge, first joining v to that edge's helper if the
                    // helper is a merge vertex.
                    case END:
                        diagonale_fusion(id, Aretes[prec].Aide);
                        supprimer_arete(prec, y);
                        break;
                    // SPLIT joins v to the helper of the edge just left of it, then makes v that
                    // edge's helper and opens its own leaving edge.
                    case SPLIT: {
                        AretePolygone& f = a_gauche(v.X);
                        AjouterDiagonale(id, f.Aide);
                        f.Aide = id;
                        Aretes[id].Aide = id;
                        inserer_arete(id, y);
                        break;
                    }
                    // MERGE closes the arriving edge as END does, then becomes the helper of the
                    // edge to its left, so that a vertex further down can join it by a diagonal.
                    case MERGE: {
                        diagonale_fusion(id, Aretes[prec].Aide);
                        supprimer_arete(prec, y);
                        AretePolygone& f = a_gauche(v.X);
                        diagonale_fusion(id, f.Aide);
                        f.Aide = id;
                        break;
                    }
                    // REGULAR_DOWN replaces the arriving edge with the leaving one in the status.
                    case REGULAR_DOWN:
                        diagonale_fusion(id, Aretes[prec].Aide);
                        supprimer_arete(prec, y);
                        Aretes[id].Aide = id;
                        inserer_arete(id, y);
                        break;
                    // REGULAR_UP changes nothing in the status; it only updates the helper of the
                    // edge to its left.
                    case REGULAR_UP: {
                        AretePolygone& f = a_gauche(v.X);
                        diagonale_fusion(id, f.Aide);
                        f.Aide = id;
                        break;
                    }
                    // An unclassified vertex, such as one at the same place as its neighbour.
                    default:
                        Statut.Vider();
                        suite::host().message_box("Controlez le polygone, points dupliqués",
                                                  suite::MsgButtons::Ok);
                        return false;
                }
            }
        } catch (const Echec&) {
            Statut.Vider();
            suite::host().message_box("Controlez le polygone", suite::MsgButtons::Ok);
            return false;
        }
        Statut.Vider();
        return true;
    }

    // Chooses the edge by which to leave b after arriving along e from A. A single candidate is
    // returned as it is. Otherwise each other candidate is turned to start at b, which rewrites
    // that edge in Aretes. The left turn with the largest cosine of angle ABC is preferred; if
    // there is no left turn, the edge with the smallest cosine is taken.
    uint32_t AreteSuivante(const std::map<uint32_t, AretePolygone*>& copie,
                           const AretePolygone& e) {
        const SommetPolygone& A = Sommets[e.Extremites[0]];
        const uint32_t b = e.Extremites[1];
        const SommetPolygone& B = Sommets[b];
        const std::set<uint32_t> S = AretesDepart[b];
        if (S.size() == 1) return *S.begin();
        if (S.empty()) return 0;
        // Cosines lie in [-1, 1], so these starting values accept the first candidate on either
        // side.
        double meilleurGauche = -2, meilleurDroite = 2;
        uint32_t gauche = 0, droite = 0;
        for (uint32_t id : S) {
            if (id == e.Id) continue;
            AretePolygone& c = Aretes[id];
            if (c.Extremites[0] != b) std::swap(c.Extremites[0], c.Extremites[1]);
            const SommetPolygone& C = Sommets[c.Extremites[1]];
            // For A = (0, 1), B = (0, 0) and C = (1, 0), the turn is 1, a left turn, and the
            // cosine is 0.
            const double a = Orientation(A, B, C);
            const double cbx = C.X - B.X, cby = C.Y - B.Y, abx = A.X - B.X, aby = A.Y - B.Y;
            const double cosinus = (cbx * abx + cby * aby) /
                                   std::sqrt((cbx * cbx + cby * cby) * (abx * abx + aby * aby));
            if (a > 0 && cosinus > meilleurGauche) {
                gauche = id;
                meilleurGauche = cosinus;
            } else if (cosinus < meilleurDroite) {
                droite = id;
                meilleurDroite = cosinus;
            }
        }
        (void)copie;
        return gauche ? gauche : droite;
    }

    // Splits the edges into closed walks, one per monotone piece. copie maps each edge id still
    // usable to its edge. Contour edges leave copie once walked and diagonals never do, so the
    // loop runs until only diagonals are left. Each walk starts at the smallest remaining id and
    // follows AreteSuivante until it is back at its first vertex.
    bool ChercherMonotones() {
        std::map<uint32_t, AretePolygone*> copie;
        for (size_t i = 1; i < Aretes.size(); ++i) copie[uint32_t(i)] = &Aretes[i];
        // A walk can never be longer than every edge taken twice; a longer one goes round
        // in circles on a polygon that is not simple.
        const size_t pasMax = 2 * Aretes.size() + 2;
        while (copie.size() > Diagonales.size()) {
            AretePolygone* e = copie.begin()->second;
            const uint32_t s = e->Extremites[0];
            std::vector<uint32_t> morceau{s};
            size_t pas = 0;
            while (true) {
                const uint32_t t = e->Extremites[1];
                // A contour edge is walked once and then leaves copie and its start vertex's set.
                // A diagonal stays in both, for the piece on its other side.
                if (e->Genre != DIAGONALE) {
                    copie.erase(e->Id);
                    AretesDepart[e->Extremites[0]].erase(e->Id);
                }
                // Back at the first vertex, the piece is closed; its start is not repeated.
                if (t == s) {
                    Morceaux.push_back(std::move(morceau));
                    break;
                }
                morceau.push_back(t);
                const uint32_t suivante = AreteSuivante(copie, *e);
                auto it = copie.find(suivante);
                // The walk stops on a dead end, on an edge already walked, or on a walk longer
                // than pasMax.
                if (suivante == 0 || it == copie.end() || ++pas > pasMax) {
                    std::cout << "Please check your input polygon:\n1)orientations?\n2)with "
                                 "duplicated points?\n3)is a simple "
                                 "one?\n";
                    std::cout << "The triangulation of this polygon stopped." << std::endl;
                    return false;
                }
                e = it->second;
                // Edges are stored with either end first, so the next edge is turned to start
                // where the walk stands.
                if (e->Extremites[0] != t) std::swap(e->Extremites[0], e->Extremites[1]);
            }
        }
        return true;
    }

    // Triangulates one piece with a stack, in sweep order. A vertex on the other chain from the
    // stack's top fans to every stacked vertex. A vertex on the same chain cuts off triangles as
    // long as the turn test allows. The lowest vertex fans to whatever is left. A piece of three
    // vertices gives one triangle, from that last fan.
    void TriangulerMonotone(const std::vector<uint32_t>& morceau) {
        if (morceau.size() < 3) return;
        std::priority_queue<SommetPolygone, std::vector<SommetPolygone>, PlusBas> file;
        for (size_t k = 0; k < morceau.size(); ++k) {
            SommetPolygone s = Sommets[morceau[k]];
            // The chain the walk goes down gets true and the chain it climbs gets false, since
            // only there is each vertex above the next one.
            s.Gauche = Dessus(s, Sommets[morceau[(k + 1) % morceau.size()]]);
            file.push(s);
        }
        std::vector<SommetPolygone> pile;
        pile.push_back(file.top());
        file.pop();
        pile.push_back(file.top());
        file.pop();
        // Stops with one vertex left, the lowest, which is handled after the loop.
        while (file.size() >= 2) {
            const SommetPolygone q = file.top();
            const SommetPolygone t = pile.back();
            // Other chain: q fans to every stacked vertex, and afterwards only the old top and q
            // remain on the stack.
            if (q.Gauche != t.Gauche) {
                while (pile.size() > 1) {
                    const SommetPolygone p1 = pile.back();
                    pile.pop_back();
                    Triangles.push_back({q.Id, p1.Id, pile.back().Id});
                }
                pile.clear();
                pile.push_back(t);
                pile.push_back(q);
            } else {
                while (pile.size() > 1) {
                    const SommetPolygone s1 = pile.back();
                    const SommetPolygone& s2 = pile[pile.size() - 2];
                    const double a = Orientation(q, s2, s1);
                    // The triangle q, s2, s1 is cut off when its turn is positive on a chain
                    // marked Gauche, or negative on the other chain. A zero turn stops the
                    // popping.
                    if ((a > 0 && s1.Gauche) || (a < 0 && !s1.Gauche)) {
                        Triangles.push_back({q.Id, s2.Id, s1.Id});
                        pile.pop_back();
                    } else {
                        break;
                    }
                }
                pile.push_back(q);
            }
            file.pop();
        }
        if (file.empty()) return;
        // The lowest vertex closes the piece by fanning to every vertex still on the stack.
        const SommetPolygone l = file.top();
        while (pile.size() > 1) {
            const SommetPolygone t = pile.back();
            pile.pop_back();
            Triangles.push_back({l.Id, t.Id, pile.back().Id});
        }
    }
};

// The first coordinate's hash is multiplied by 1000003 before the second is xored in, so (a, b)
// and (b, a) usually hash apart.
struct HachagePoint {
    size_t operator()(const std::pair<double, double>& p) const {
        return std::hash<double>()(p.first) * 1000003u ^ std::hash<double>()(p.second);
    }
};

}  // namespace

CTriangles::~CTriangles() { Vider(); }

// std::free does nothing on null, so Vider can run on an empty list, or again from the destructor.
void CTriangles::Vider() {
    std::free(Triangles);
    Triangles = nullptr;
    Nombre = 0;
    Capacite = 0;
    CapaciteBloc = 0;
}

// When full, the visible capacity grows by one Bloc. The storage grows by at least half of itself,
// rounded up to whole Blocs and capped at the largest multiple of Bloc within int32_t. If Bloc
// were 100, with 300 visible and 300 stored: visible becomes 400, and wanted is max(400, 450) =
// 450, rounded up to 500.
void CTriangles::Agrandir() {
    if (Nombre < Capacite) return;
    // Keeps Capacite + Bloc from overflowing int32_t.
    if (Capacite > INT32_MAX - Bloc) throw std::bad_alloc();
    const int32_t visible = Capacite + Bloc;
    if (visible > CapaciteBloc) {
        int64_t voulu = std::max<int64_t>(visible, int64_t(CapaciteBloc) * 3 / 2);
        voulu = std::min<int64_t>((voulu + Bloc - 1) / Bloc * Bloc, INT32_MAX / Bloc * Bloc);
        void* nouveau = std::realloc(Triangles, sizeof(TrianglePlan) * size_t(voulu));
        if (!nouveau) throw std::bad_alloc();
        Triangles = static_cast<TrianglePlan*>(nouveau);
        CapaciteBloc = int32_t(voulu);
    }
    Capacite = visible;
}

// Agrandir returns at once while there is room.
void CTriangles::Ajouter(const TrianglePlan& t) {
    Agrandir();
    Triangles[Nombre++] = t;
}

// Twice the signed area of triangle abc, positive when a, b, c turn anticlockwise with y pointing
// up: (0, 0), (1, 0), (0, 1) gives 1.
double Orientation(double ax, double ay, double bx, double by, double cx, double cy) {
    return (ax - cx) * (by - cy) - (ay - cy) * (bx - cx);
}

double Orientation(const SommetPolygone& a, const SommetPolygone& b, const SommetPolygone& c) {
    return Orientation(a.X, a.Y, b.X, b.Y, c.X, c.Y);
}

// Each curve at an even, non-negative depth becomes an outer contour. Its children become holes
// and are read backwards, from their last point to their first. Each polygon is triangulated on
// its own, and its triangles are appended as floats.
void TriangulerCourbes(CListeCourbes& liste, CTriangles& triangles) {
    for (int32_t k = 0; k < liste.Nombre; ++k) {
        CCourbe* courbe = liste.Courbes[k].Courbe;
        const int32_t profondeur = liste.Profondeur(*courbe);
        if (profondeur < 0 || profondeur % 2 != 0) continue;

        CPolygone polygone;
        // Shared by every contour of one polygon. A point that repeats anywhere in it, even on a
        // hole, is dropped with a message where it occurs again.
        std::unordered_set<std::pair<double, double>, HachagePoint> pris;
        bool fini = true;
        auto contour = [&](const CCourbe& c, bool inverse) {
            std::vector<std::pair<double, double>> points;
            points.reserve(size_t(c.Nombre));
            for (int32_t i = 0; i < c.Nombre; ++i) {
                const PointCourbe& p = c.Points[inverse ? c.Nombre - 1 - i : i];
                if (!std::isfinite(p.X) || !std::isfinite(p.Y)) fini = false;
                // +0.0 makes -0 and 0 the same key, as they compare equal.
                if (!pris.insert({p.X + 0.0, p.Y + 0.0}).second) {
                    std::cout << "Error! I found the duplicate point!!, the point is:"
                              << "(" << Texte(p.X) << "," << Texte(p.Y) << ").\n";
                    continue;
                }
                points.emplace_back(p.X, p.Y);
            }
            polygone.ajouter_contour(points);
        };
        contour(*courbe, false);
        for (CCourbe* enfant : courbe->Enfants) contour(*enfant, true);
        if (!fini) {
            // Such a vertex can be classified as nothing; the sweep could not order it.
            suite::host().message_box("Controlez le polygone, points dupliqués",
                                      suite::MsgButtons::Ok);
            continue;
        }
        // Initialiser runs once, after every contour is in, because it sizes AretesDepart and
        // reserves edges from the vertex count.
        polygone.Initialiser();
        if (!polygone.Triangulation()) continue;
        // Triangles holds vertex ids. The coordinates are looked up and narrowed to float, the
        // three X values first and then the three Y values.
        for (const auto& t : polygone.Triangles) {
            const SommetPolygone& a = polygone.Sommets[t[0]];
            const SommetPolygone& b = polygone.Sommets[t[1]];
            const SommetPolygone& c = polygone.Sommets[t[2]];
            triangles.Ajouter(TrianglePlan{float(a.X), float(b.X), float(c.X), float(a.Y),
                                           float(b.Y), float(c.Y)});
        }
    }
}
