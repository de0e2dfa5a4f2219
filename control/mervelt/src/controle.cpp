/*
 * Keeps the control's point lists and answers the host's calls on them: the current segments, the
 * inner and outer results, the exclusion points and the triangles. Reading methods take an index
 * and return -1 when it falls outside the list. Adding methods first check that every coordinate
 * is finite. Imports go through an Importateur and geometry through a GeometrieControle, each
 * built over these lists. Three cursors, one each for the segments, the inner list and the outer
 * list, cache polyline numbering between reads. Every operation that can rewrite the lists forgets
 * the cursors before it starts.
 */
#include "mervelt/controle.hpp"

#include <cmath>
#include <initializer_list>

#include "mervelt/dlg_cremaillere.hpp"
#include "mervelt/dlg_engrenage.hpp"
#include "mervelt/geometrie_controle.hpp"
#include "mervelt/importateur.hpp"
#include "mervelt/points.hpp"

// Null unless set from outside. When set, it runs once for each control constructed.
void (*CMerveltCtrl::PreparerAffichage)() = nullptr;

namespace {

// Both a negative index and one at or past Nombre are refused, so every reader can answer -1
// without touching Points.
bool dans_liste(const CChemin& c, int32_t i) { return i >= 0 && i < c.Nombre; }

// Counts the points flagged 1 in the inclusive range from de to a. When de > a the loop does not
// run and the count is 0, which the backward and forward cases of numero_polyligne rely on.
int32_t debuts(const CChemin& c, int32_t de, int32_t a) {
    int32_t n = 0;
    for (int32_t k = de; k <= a; ++k) n += c.Points[k].Premier == 1;
    return n;
}

// Number of the polyline that starts at i (points from 0 to i whose flag is 1), kept to its
// low 16 bits as the host reads it. Counted on from where the cursor stands, forwards or
// back, or from the start when that is nearer: a host reading every point in turn pays for
// each start once.
int16_t numero_polyligne(const CChemin& c, CurseurPolylignes& k, int32_t i) {
    // The cursor is reset when it was taken on another Points array (a list reallocated or emptied
    // since) or when it stands past the current end. The reset sets Indice to -1 and Compte to 0,
    // so the forward branch then counts from point 0.
    if (k.Points != c.Points || k.Indice >= c.Nombre) k = {c.Points, -1, 0};
    int32_t n = 0;
    // Example: the cursor stands at 10 with a count of 3. Asking for 12 adds the starts at 11 and
    // 12. Asking for 7 (10-7=3 ≤ 7) subtracts the starts at 8 to 10. Asking for 2 (8 > 2) recounts
    // from 0 to 2. A start at i itself stays counted in every branch.
    if (i >= k.Indice)
        n = k.Compte + debuts(c, k.Indice + 1, i);
    else if (k.Indice - i <= i)
        n = k.Compte - debuts(c, i + 1, k.Indice);
    else
        n = debuts(c, 0, i);
    // The cursor moves to i whatever the branch, so a later read of i+1 only adds one point.
    k.Indice = i;
    k.Compte = n;
    // Only the low 16 bits are kept, then read as signed. The 65537th polyline gives 1, and the
    // 32768th gives -32768.
    return static_cast<int16_t>(static_cast<uint16_t>(n & 0xFFFF));
}

// Gives -1 out of range, 0 for a point that does not start a polyline, and otherwise the
// polyline's number counted from 1.
int16_t si_premier(const CChemin& c, CurseurPolylignes& k, int32_t i) {
    if (!dans_liste(c, i)) return -1;
    return c.Points[i].Premier == 1 ? numero_polyligne(c, k, i) : 0;
}

int16_t Point(const CChemin& c, CurseurPolylignes& k, int32_t i, float& X, float& Y, float& Z,
              int16_t& Premier) {
    // On -1 the output references are left untouched, which the dispatch layer relies on when it
    // skips writing back.
    if (!dans_liste(c, i)) return -1;
    const PointChemin& p = c.Points[i];
    X = static_cast<float>(p.X);
    Y = static_cast<float>(p.Y);
    Z = static_cast<float>(p.Z);
    // Only a non-zero flag moves the cursor. Reading inner points never disturbs it.
    Premier = p.Premier == 0 ? 0 : numero_polyligne(c, k, i);
    return 1;
}

void Ajouter(CChemin& c, float X, float Y, float Z, int16_t Premier, int32_t Rang,
             int32_t Couleur) {
    // Any positive Premier is stored as 1, and zero or a negative value as 0.
    c.Ajouter(nouveau_point(X, Y, Z, Premier > 0 ? 1 : 0, Rang, Couleur));
}

// A real argument that a method works with must be a number of finite size: a NaN or an
// infinity would reduce or scatter the points, so the method refuses it with -1 and
// changes nothing.
constexpr int32_t kRefus = -1;
// Stops at the first non-finite value. An empty list counts as finite.
bool finis(std::initializer_list<float> reels) {
    for (float r : reels)
        if (!std::isfinite(r)) return false;
    return true;
}

float Sommet(const CTriangles& t, int32_t i, int32_t sommet, bool y) {
    // The cast turns a negative vertex into a huge unsigned value, so one comparison rejects both
    // -1 and 3.
    if (i < 0 || i >= t.Nombre || static_cast<uint32_t>(sommet) > 2) return -1;
    const TrianglePlan& tr = t.Triangles[i];
    const float xs[3] = {tr.X0, tr.X1, tr.X2}, ys[3] = {tr.Y0, tr.Y1, tr.Y2};
    return y ? ys[sommet] : xs[sommet];
}

}  // namespace

CMerveltCtrl::CMerveltCtrl() {
    if (PreparerAffichage) PreparerAffichage();
}

// Empties all five lists, the triangles included, which Liberer leaves alone.
CMerveltCtrl::~CMerveltCtrl() {
    m_Segments.Vider();
    m_Interieur.Vider();
    m_Exterieur.Vider();
    m_Exclusion.Vider();
    m_Triangles.Vider();
}

// ---------------------------------------------------------------- imports

namespace {
// The cursors are forgotten because an import rewrites the segments. The importer writes into
// m_Segments and m_ContourExterieur and reads the control's settings through a pointer that lives
// no longer than the control.
Importateur importer(CMerveltCtrl& c) {
    c.OublierCurseurs();
    Importateur imp(c.m_Segments, c.m_ContourExterieur);
    imp.Reglages = &c.m_Reglages;
    return imp;
}
}  // namespace

int32_t CMerveltCtrl::LireWmf(const std::string& NomDeFichier, float Precision) {
    return importer(*this).LireWmf(NomDeFichier, Precision);
}
int32_t CMerveltCtrl::LireSvg(const std::string& NomFichier, float Precision) {
    return importer(*this).LireSvg(NomFichier, Precision);
}
// RV keeps its own rule (out of range, NaN included, gives 0.1); the spacing and the size
// must be numbers.
int32_t CMerveltCtrl::VectoriserImage(float RV, float RF, float X) {
    // The check runs before importer(*this), so a refused call keeps both the lists and the
    // cursors as they were.
    if (!finis({RF, X})) return kRefus;
    return importer(*this).VectoriserImage(RV, RF, X);
}
int32_t CMerveltCtrl::VectoriserPressePapiers(float RV, float RF, float X) {
    if (!finis({RF, X})) return kRefus;
    return importer(*this).VectoriserPressePapiers(RV, RF, X);
}
int32_t CMerveltCtrl::VectoriserTexte(float Precision, const std::string& Texte,
                                      const std::string& Police, int32_t Style, float Taille) {
    // Text and font are passed as they are; only the precision and the size are checked.
    if (!finis({Precision, Taille})) return kRefus;
    return importer(*this).VectoriserTexte(Precision, Texte, Police, Style, Taille);
}

// ---------------------------------------------------------------- reading

float CMerveltCtrl::LireX(int32_t i) {
    // Coordinates are stored wider and narrowed to float here. The -1 of an out-of-range index
    // cannot be told apart from a real -1.
    return dans_liste(m_Segments, i) ? float(m_Segments.Points[i].X) : -1;
}
float CMerveltCtrl::LireY(int32_t i) {
    return dans_liste(m_Segments, i) ? float(m_Segments.Points[i].Y) : -1;
}
float CMerveltCtrl::LireZ(int32_t i) {
    return dans_liste(m_Segments, i) ? float(m_Segments.Points[i].Z) : -1;
}
// Each readable list has its own cursor: 0 for the segments, 1 inner, 2 outer. Reading them in
// turn does not make one list's reads recount another's.
int16_t CMerveltCtrl::LireSiPremier(int32_t i) { return si_premier(m_Segments, m_Curseurs[0], i); }
int32_t CMerveltCtrl::LireNombreSegments() { return m_Segments.Nombre; }
int32_t CMerveltCtrl::LireCalque(int32_t i) {
    return dans_liste(m_Segments, i) ? m_Segments.Points[i].Rang : -1;
}

int16_t CMerveltCtrl::LirePoint(int32_t i, float& X, float& Y, float& Z, int16_t& Premier,
                                int32_t& Calque) {
    if (Point(m_Segments, m_Curseurs[0], i, X, Y, Z, Premier) < 0) return -1;
    // The index was already checked by Point, so the layer can be read directly.
    Calque = m_Segments.Points[i].Rang;
    return 1;
}

int32_t CMerveltCtrl::LireCouleur(int32_t i, uint16_t& r, uint16_t& g, uint16_t& b) {
    if (!dans_liste(m_Segments, i)) return -1;
    // The packed colour is unpacked low byte first. For example, 0x00FF8040 gives r=0x40, g=0x80,
    // b=0xFF.
    const auto c = static_cast<uint32_t>(m_Segments.Points[i].Couleur);
    r = c & 0xFF;
    g = (c >> 8) & 0xFF;
    b = (c >> 16) & 0xFF;
    // Success is 0 here, not 1 as in LirePoint.
    return 0;
}

int32_t CMerveltCtrl::LireRGB(int32_t i) {
    return dans_liste(m_Segments, i) ? m_Segments.Points[i].Couleur : -1;
}

int32_t CMerveltCtrl::LireNombreSegmentsInt() { return m_Interieur.Nombre; }
int32_t CMerveltCtrl::LireNombreSegmentsExt() { return m_Exterieur.Nombre; }
float CMerveltCtrl::LireXInt(int32_t i) {
    return dans_liste(m_Interieur, i) ? float(m_Interieur.Points[i].X) : -1;
}
float CMerveltCtrl::LireXExt(int32_t i) {
    return dans_liste(m_Exterieur, i) ? float(m_Exterieur.Points[i].X) : -1;
}
float CMerveltCtrl::LireYInt(int32_t i) {
    return dans_liste(m_Interieur, i) ? float(m_Interieur.Points[i].Y) : -1;
}
float CMerveltCtrl::LireYExt(int32_t i) {
    return dans_liste(m_Exterieur, i) ? float(m_Exterieur.Points[i].Y) : -1;
}
int16_t CMerveltCtrl::LireSiPremierInt(int32_t i) {
    return si_premier(m_Interieur, m_Curseurs[1], i);
}
int16_t CMerveltCtrl::LireSiPremierExt(int32_t i) {
    return si_premier(m_Exterieur, m_Curseurs[2], i);
}

int16_t CMerveltCtrl::LirePointInterieur(int32_t i, float& X, float& Y, float& Z,
                                         int16_t& Premier) {
    return Point(m_Interieur, m_Curseurs[1], i, X, Y, Z, Premier);
}
int16_t CMerveltCtrl::LirePointExterieur(int32_t i, float& X, float& Y, float& Z,
                                         int16_t& Premier) {
    return Point(m_Exterieur, m_Curseurs[2], i, X, Y, Z, Premier);
}

// ---------------------------------------------------------------- appending and copying

int32_t CMerveltCtrl::AjouterPoint(float X, float Y, float Z, int16_t Premier) {
    // Plain points go on layer 1 with colour index 7.
    return AjouterPointColore(X, Y, Z, Premier, 1, 7);
}

int32_t CMerveltCtrl::AjouterPointExclusion(float X, float Y, float Z, int16_t Premier) {
    // Returns the new count of exclusion points, or -1 with nothing added.
    if (!finis({X, Y, Z})) return kRefus;
    Ajouter(m_Exclusion, X, Y, Z, Premier, 1, 7);
    return m_Exclusion.Nombre;
}

int32_t CMerveltCtrl::AjouterPointColore(float X, float Y, float Z, int16_t Premier, int16_t Rang,
                                         int16_t IdxCol) {
    if (!finis({X, Y, Z})) return kRefus;
    // No cursor reset is needed: points only go on the end, and numero_polyligne resets itself if
    // the array moved.
    Ajouter(m_Segments, X, Y, Z, Premier, Rang, IdxCol);
    return m_Segments.Nombre;
}

void CMerveltCtrl::OublierCurseurs() {
    for (CurseurPolylignes& k : m_Curseurs) k = {};
}

// Empties four lists but leaves the triangles, which the destructor alone clears.
void CMerveltCtrl::Liberer() {
    OublierCurseurs();
    m_Segments.Vider();
    m_Interieur.Vider();
    m_Exterieur.Vider();
    m_Exclusion.Vider();
}

void CMerveltCtrl::CopierExterieur() {
    OublierCurseurs();
    // The segments take the outer result. The cursors go first because the segments' array
    // changes.
    m_Segments.Copier(m_Exterieur);
}
void CMerveltCtrl::CopierInterieur() {
    OublierCurseurs();
    m_Segments.Copier(m_Interieur);
}

// ---------------------------------------------------------------- geometry

namespace {
// The cursors are forgotten before any geometry runs, since each operation may rewrite the
// segments, inner or outer lists.
GeometrieControle Geometrie(CMerveltCtrl& c) {
    c.OublierCurseurs();
    return GeometrieControle(c.m_Segments, c.m_Interieur, c.m_Exterieur, c.m_Exclusion,
                             c.m_Triangles);
}
}  // namespace

void CMerveltCtrl::Detourer(float Diametre, float Precision) {
    Geometrie(*this).Detourer(Diametre, Precision);
}
int32_t CMerveltCtrl::Detourage(float Offset, float Resolution, int16_t TypePassageAngle,
                                float Limite) {
    return Geometrie(*this).Detourage(Offset, Resolution, TypePassageAngle, Limite);
}
int32_t CMerveltCtrl::Offset(float Longueur, float Resolution, int16_t TypePassageAngle,
                             float Limite) {
    return Geometrie(*this).Offset(Longueur, Resolution, TypePassageAngle, Limite);
}
int32_t CMerveltCtrl::Union() { return Geometrie(*this).Union(); }
int32_t CMerveltCtrl::Difference() { return Geometrie(*this).Difference(); }
int32_t CMerveltCtrl::Intersection() { return Geometrie(*this).Intersection(); }
int32_t CMerveltCtrl::Xor() { return Geometrie(*this).Xor(); }
int32_t CMerveltCtrl::Simplifier(float Precision) {
    // A refused precision returns -1 before the cursors are touched.
    if (!finis({Precision})) return kRefus;
    return Geometrie(*this).Simplifier(Precision);
}
int32_t CMerveltCtrl::SimplifierInterieur(float Precision) {
    if (!finis({Precision})) return kRefus;
    return Geometrie(*this).SimplifierInterieur(Precision);
}
int32_t CMerveltCtrl::SimplifierExterieur(float Precision) {
    if (!finis({Precision})) return kRefus;
    return Geometrie(*this).SimplifierExterieur(Precision);
}
int32_t CMerveltCtrl::Optimisation() { return Geometrie(*this).Optimisation(); }
int32_t CMerveltCtrl::Trianguler() { return Geometrie(*this).Trianguler(); }
void CMerveltCtrl::Mediane(float Precision) {
    if (!finis({Precision})) {  // refused as the offsets are: both result lists empty
        OublierCurseurs();
        m_Interieur.Vider();
        m_Exterieur.Vider();
        return;
    }
    // Only a finite precision reaches the geometry.
    Geometrie(*this).Mediane(Precision);
}

float CMerveltCtrl::LireXTriangle(int32_t i, int32_t sommet) {
    return Sommet(m_Triangles, i, sommet, false);
}
float CMerveltCtrl::LireYTriangle(int32_t i, int32_t sommet) {
    return Sommet(m_Triangles, i, sommet, true);
}

// ---------------------------------------------------------------- dialogs

int32_t CMerveltCtrl::Engrenage() {
    // The segments are emptied before the dialog opens, so a cancelled dialog leaves an empty list
    // and the call returns 0.
    OublierCurseurs();
    m_Segments.Vider();
    {
        CDlgEngrenage dlg;
        // The dialog sits in its own block so that its destructor saves its settings before the
        // count is returned.
        if (dlg.do_modal() == CDlgEngrenage::IDOK) m_Segments.Copier(dlg.m_Contour);
    }  // destroyed here: its settings are saved
    // This is the number of outline points, or 0 when the dialog was cancelled.
    return m_Segments.Nombre;
}

int32_t CMerveltCtrl::Cremaillere() {
    OublierCurseurs();
    m_Segments.Vider();
    {
        CDlgCremaillere dlg;
        // As with the gear dialog, the outline is copied only when "Ok" closed the dialog.
        if (dlg.do_modal() == CDlgCremaillere::IDOK) m_Segments.Copier(dlg.m_Contour);
    }
    return m_Segments.Nombre;
}
