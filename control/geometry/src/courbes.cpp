/*
 * Keeps closed polylines as malloc'd blocks of plain points and works out how they nest. CCourbe
 * grows its points through Agrandir, answers point-in-curve tests by crossing parity inside its
 * bounding box, and turns itself counterclockwise. CListeCourbes owns its curves and builds them
 * from a path. Its CalculerImbrication orients every curve, computes their boxes, links each curve
 * to its smallest containing curve and alternates Exterieur down from the roots. The *_selon_boite
 * tests read the box as last computed, so CalculerBoite must run after any change to the points.
 */
#include "mervelt/courbes.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "dxfpath/chemin.hpp"

namespace {

// Grows a plain-data block so that it holds one more entry: the visible capacity
// moves by `bloc`, the real block geometrically; on failure nothing changes.
template <class T>
void Agrandir(T*& bloc_, int32_t nombre, int32_t& capacite, int32_t& reelle, int32_t bloc) {
    // Example with bloc = 100: full at 400 of 400 real, the visible capacity becomes 500 and the
    // block 600, that is 1.5 times. The next growth only moves the visible capacity to 600, with
    // no realloc.
    if (nombre < capacite) return;
    // A visible capacity beyond INT32_MAX is refused before the sum can overflow.
    if (capacite > INT32_MAX - bloc) throw std::bad_alloc();
    const int32_t visible = capacite + bloc;
    if (visible > reelle) {
        int64_t voulu = std::max<int64_t>(visible, int64_t(reelle) * 3 / 2);
        // The size is rounded up to a multiple of bloc and capped at the largest such multiple
        // that fits in int32.
        voulu = std::min<int64_t>((voulu + bloc - 1) / bloc * bloc, INT32_MAX / bloc * bloc);
        // realloc moves the raw bytes, so T must be trivially copyable. On failure the old block
        // stays valid and no count is updated.
        void* nouveau = std::realloc(bloc_, sizeof(T) * size_t(voulu));
        if (!nouveau) throw std::bad_alloc();
        bloc_ = static_cast<T*>(nouveau);
        reelle = int32_t(voulu);
    }
    capacite = visible;
}

}  // namespace

CCourbe::~CCourbe() { Vider(); }

void CCourbe::Ajouter(const PointCourbe& point) {
    const PointCourbe copie = point;  // the point may lie in the block being replaced
    Agrandir(Points, Nombre, Capacite, CapaciteBloc, Bloc);
    Points[Nombre++] = copie;
}

// Both capacities are reset, so the next Ajouter allocates afresh.
void CCourbe::Vider() {
    std::free(Points);
    Points = nullptr;
    Nombre = 0;
    Capacite = 0;
    CapaciteBloc = 0;
}

void CCourbe::CalculerBoite() {
    // The box starts from ±999999 and is narrowed from there; with no points the minimum stays
    // above the maximum.
    XMin = YMin = 999999;
    XMax = YMax = -999999;
    for (int32_t i = 0; i < Nombre; ++i) {
        const PointCourbe& p = Points[i];
        if (p.X < XMin) XMin = p.X;
        if (p.Y < YMin) YMin = p.Y;
        if (p.X > XMax) XMax = p.X;
        if (p.Y > YMax) YMax = p.Y;
    }
}

bool CCourbe::contient_selon_boite(double x, double y) const {
    if (Nombre < 2) return false;
    // Strict box: a point on the box edge is outside.
    if (x <= XMin || x >= XMax || y >= YMax || y <= YMin) return false;
    bool dedans = false;
    // A ray is cast to the right of the point. Each side whose ends lie on either side of height
    // y, including the closing side from the last point, flips the answer when it crosses to the
    // right of x. For the square (0,0),(10,0),(10,10),(0,10) and the point (5,5), only the side at
    // x = 10 counts, so the point is inside.
    for (int32_t i = 0, j = Nombre - 1; i < Nombre; j = i++) {
        const PointCourbe& a = Points[i];
        const PointCourbe& b = Points[j];
        // A horizontal side never passes this test, so the division below never has a zero
        // denominator.
        if ((a.Y > y) != (b.Y > y)) {
            const double xc = (b.X - a.X) * (y - a.Y) / (b.Y - a.Y) + a.X;
            if (xc > x) dedans = !dedans;
        }
    }
    return dedans;
}

bool CCourbe::Contient(double x, double y) {
    CalculerBoite();
    return contient_selon_boite(x, y);
}

bool CCourbe::contient_courbe_selon_boites(const CCourbe& autre) const {
    // An empty curve lies within any curve.
    if (autre.Nombre == 0) return true;
    // Every vertex must lie strictly inside this box, the extreme ones included: a box
    // that does not nest strictly answers at once, as the vertex walk would.
    if (Nombre < 2) return false;
    if (!(autre.XMin > XMin && autre.XMax < XMax && autre.YMin > YMin && autre.YMax < YMax))
        return false;
    // Only the vertices are tested, against this curve's box as last computed.
    for (int32_t i = 0; i < autre.Nombre; ++i)
        if (!contient_selon_boite(autre.Points[i].X, autre.Points[i].Y)) return false;
    return true;
}

bool CCourbe::ContientCourbe(CCourbe& autre) {
    CalculerBoite();
    autre.CalculerBoite();
    return contient_courbe_selon_boites(autre);
}

// Sums x_i (y_{i+1} - y_{i-1}), which is twice the signed area, rounding to single precision at
// each step. The square (0,0),(1,0),(1,1),(0,1) gives 2, so counterclockwise is positive.
bool CCourbe::EstPositive() const {
    float s = 0;
    for (int32_t i = 0; i < Nombre; ++i) {
        const PointCourbe& p = Points[i];
        const PointCourbe& suivant = Points[i + 1 < Nombre ? i + 1 : 0];
        const PointCourbe& precedent = Points[i > 0 ? i - 1 : Nombre - 1];
        s = float(double(s) + p.X * suivant.Y);
        s = float(double(s) - p.X * precedent.Y);
    }
    return s > 0;
}

void CCourbe::Orienter() {
    // A curve whose sum is zero counts as not positive and is reversed as well.
    if (EstPositive()) return;
    if (Nombre == 0) return;
    auto* inverse = static_cast<PointCourbe*>(std::malloc(sizeof(PointCourbe) * size_t(Nombre)));
    if (!inverse) throw std::bad_alloc();
    for (int32_t i = 0; i < Nombre; ++i) inverse[i] = Points[Nombre - 1 - i];
    std::free(Points);
    Points = inverse;
    // The new block is exactly Nombre long, so the next Ajouter grows it.
    Capacite = CapaciteBloc = Nombre;
}

// The parent is the smallest curve that contains this one: a containing curve replaces the current
// choice when the choice contains it.
void CCourbe::ChercherParent(CListeCourbes& liste) {
    Parent = nullptr;
    CalculerBoite();
    for (int32_t k = 0; k < liste.Nombre; ++k) {
        CCourbe* c = liste.Courbes[k].Courbe;
        if (c == this) continue;
        if (!c->ContientCourbe(*this)) continue;
        if (Parent == nullptr || Parent->ContientCourbe(*c)) Parent = c;
    }
    if (Parent) Parent->Enfants.push_back(this);
}

void CCourbe::FixerParite(uint8_t valeur) {
    // Walked with a stack of our own: a drawing of many nested rings must not exhaust
    // the call stack. The order of visits does not change any value set.
    std::vector<std::pair<CCourbe*, uint8_t>> pile{{this, valeur}};
    while (!pile.empty()) {
        auto [c, v] = pile.back();
        pile.pop_back();
        c->Exterieur = v;
        for (CCourbe* e : c->Enfants) pile.emplace_back(e, uint8_t(1 - v));
    }
}

CListeCourbes::~CListeCourbes() { Vider(); }

EntreeCourbe& CListeCourbes::NouvelleCourbe() {
    // The curve is made before the slot so that a failed growth can delete it and rethrow, leaving
    // the list as it was.
    auto* courbe = new CCourbe();
    try {
        Agrandir(Courbes, Nombre, Capacite, CapaciteBloc, Bloc);
    } catch (...) {
        delete courbe;
        throw;
    }
    EntreeCourbe& e = Courbes[Nombre++];
    e = EntreeCourbe{};
    e.Courbe = courbe;
    // The reference points into Courbes, which the next growth may move.
    return e;
}

void CListeCourbes::DepuisChemin(const CChemin& chemin) {
    CCourbe* courante = nullptr;
    for (int32_t i = 0; i < chemin.Nombre; ++i) {
        const PointChemin& p = chemin.Points[i];
        // Points ahead of the first polyline start form a curve of their own.
        if (p.Premier == 1 || courante == nullptr) courante = NouvelleCourbe().Courbe;
        // Only X and Y are kept.
        courante->Ajouter(PointCourbe{p.X, p.Y});
    }
}

void CListeCourbes::CalculerImbrication() {
    // Links are cleared first, so calling this again does not duplicate children.
    for (int32_t k = 0; k < Nombre; ++k) {
        CCourbe* c = Courbes[k].Courbe;
        c->Parent = nullptr;
        c->Enfants.clear();
        c->Exterieur = 1;
    }
    for (int32_t k = 0; k < Nombre; ++k) {
        Courbes[k].Courbe->Orienter();
        Courbes[k].Courbe->CalculerBoite();
    }
    // Boxes are computed once above: no curve changes during the search, so every
    // answer is that of the current vertices.
    for (int32_t k = 0; k < Nombre; ++k) {
        CCourbe* courbe = Courbes[k].Courbe;
        CCourbe* parent = nullptr;
        for (int32_t j = 0; j < Nombre; ++j) {
            CCourbe* c = Courbes[j].Courbe;
            if (c == courbe) continue;
            if (!c->contient_courbe_selon_boites(*courbe)) continue;
            // Same rule as ChercherParent: the innermost container found so far wins.
            if (parent == nullptr || parent->contient_courbe_selon_boites(*c)) parent = c;
        }
        courbe->Parent = parent;
        if (parent) parent->Enfants.push_back(courbe);
    }
    // Roots get 1, their children 0, their grandchildren 1, and so on.
    for (int32_t k = 0; k < Nombre; ++k)
        if (Courbes[k].Courbe->Parent == nullptr) Courbes[k].Courbe->FixerParite(1);
}

int32_t CListeCourbes::Profondeur(const CCourbe& courbe) const {
    int32_t n = 0;
    for (const CCourbe* p = courbe.Parent; p != nullptr; p = p->Parent)
        if (++n > Nombre) return -1;
    return n;
}

void CListeCourbes::Vider() {
    // The list owns its curves and deletes each one.
    for (int32_t k = 0; k < Nombre; ++k) delete Courbes[k].Courbe;
    std::free(Courbes);
    Courbes = nullptr;
    Nombre = 0;
    Capacite = 0;
    CapaciteBloc = 0;
}
