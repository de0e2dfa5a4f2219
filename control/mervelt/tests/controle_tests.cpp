/*
 * Checks CMerveltCtrl's three point lists: the main segments, the inner list and the outer list.
 * Out-of-range reads must answer -1 and leave out-parameters alone. Appended points must read back
 * with polyline number, layer and colour. The tests also cover offsets, copies, clearing,
 * triangles, the medial axis and numbering past 16 bits. The last test runs sequences of changes
 * and reads on a fresh control each. After every step, Comparer checks each reader against
 * Recompte, which counts polyline starts straight from the CChemin lists. The fixture base
 * supplies the temporary folder `dossier` and the `hote` whose messages are checked.
 */
#include <functional>
#include <vector>

#include "mervelt/controle.hpp"
#include "outils.hpp"

namespace {

// Each test gets its own newly constructed control.
class Controle : public DossierTemporaire {
protected:
    CMerveltCtrl c;
};

// Appends five points: the first, with flag 1, starts a polyline, and the last repeats the first
// to close the ring.
void Rectangle(CMerveltCtrl& c, float x, float y, float l, float h) {
    c.AjouterPoint(x, y, 0, 1);
    c.AjouterPoint(x + l, y, 0, 0);
    c.AjouterPoint(x + l, y + h, 0, 0);
    c.AjouterPoint(x, y + h, 0, 0);
    c.AjouterPoint(x, y, 0, 0);
}
void Carre(CMerveltCtrl& c, float x, float y, float cote) { Rectangle(c, x, y, cote, cote); }

}  // namespace

TEST_F(Controle, EveryIndexedReaderAnswersMinusOneOutsideItsList) {
    float x = 5, y = 6, z = 7;
    int16_t p = 8;
    int32_t calque = 9;
    uint16_t r = 1, g = 2, b = 3;
    // The indices test 0 and 1 on empty lists, -1 just below them, and the int32 extremes, where a
    // bounds check must not overflow.
    for (int32_t i : {-1, 0, 1, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(c.LireX(i), -1);
        EXPECT_EQ(c.LireY(i), -1);
        EXPECT_EQ(c.LireZ(i), -1);
        EXPECT_EQ(c.LireSiPremier(i), -1);
        EXPECT_EQ(c.LireCalque(i), -1);
        EXPECT_EQ(c.LireRGB(i), -1);
        EXPECT_EQ(c.LireXInt(i), -1);
        EXPECT_EQ(c.LireYExt(i), -1);
        EXPECT_EQ(c.LireSiPremierInt(i), -1);
        EXPECT_EQ(c.LireSiPremierExt(i), -1);
        EXPECT_EQ(c.LirePoint(i, x, y, z, p, calque), -1);
        EXPECT_EQ(c.LirePointInterieur(i, x, y, z, p), -1);
        EXPECT_EQ(c.LirePointExterieur(i, x, y, z, p), -1);
        EXPECT_EQ(c.LireCouleur(i, r, g, b), -1);
        EXPECT_EQ(c.LireXTriangle(i, 0), -1);
        EXPECT_EQ(c.LireYTriangle(i, 2), -1);
    }
    // Out-parameters stay as they were.
    EXPECT_EQ(x, 5);
    EXPECT_EQ(p, 8);
    EXPECT_EQ(calque, 9);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(c.LireNombreSegments(), 0);
    EXPECT_EQ(c.LireNombreSegmentsInt(), 0);
    EXPECT_EQ(c.LireNombreSegmentsExt(), 0);
}

TEST_F(Controle, AppendedPointsReadBackWithPolylineNumbersLayerAndColour) {
    // Each append returns the new point count. Flag 5 starts polyline 2 just as flag 1 does, and
    // LirePoint reports 2 for it.
    EXPECT_EQ(c.AjouterPoint(0, 0, 0, 1), 1);
    EXPECT_EQ(c.AjouterPoint(1, 0, 0, 0), 2);
    EXPECT_EQ(c.AjouterPoint(2, 0, 0, 5), 3);
    EXPECT_EQ(c.AjouterPoint(3, 0.5f, -2, -1), 4);  // a negative flag continues the polyline
    EXPECT_EQ(c.LireSiPremier(0), 1);
    EXPECT_EQ(c.LireSiPremier(1), 0);
    EXPECT_EQ(c.LireSiPremier(2), 2);
    EXPECT_EQ(c.LireSiPremier(3), 0);
    EXPECT_EQ(c.LireCalque(1), 1);
    // Points added with AjouterPoint read back with layer 1 and RGB 7.
    EXPECT_EQ(c.LireRGB(1), 7);
    uint16_t r = 0, g = 9, b = 9;
    // LireCouleur returns 0 on success and puts the low byte in r. So 7 gives (7, 0, 0), and
    // 0x1234 below gives r = 0x34 and g = 0x12.
    EXPECT_EQ(c.LireCouleur(0, r, g, b), 0);
    EXPECT_EQ(r, 7);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 0);
    float x, y, z;
    int16_t p;
    int32_t calque;
    EXPECT_EQ(c.LirePoint(2, x, y, z, p, calque), 1);
    EXPECT_EQ(p, 2);
    EXPECT_EQ(c.LirePoint(3, x, y, z, p, calque), 1);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 0.5f);
    EXPECT_EQ(z, -2);
    EXPECT_EQ(p, 0);
    EXPECT_EQ(calque, 1);

    EXPECT_EQ(c.AjouterPointColore(4, 4, 0, 1, -5, 0x1234), 5);
    EXPECT_EQ(c.LireCalque(4), -5);
    EXPECT_EQ(c.LireRGB(4), 0x1234);
    EXPECT_EQ(c.LireCouleur(4, r, g, b), 0);
    EXPECT_EQ(r, 0x34);
    EXPECT_EQ(g, 0x12);
    EXPECT_EQ(c.AjouterPointColore(5, 4, 0, 0, 1, -1), 6);
    EXPECT_EQ(c.LireCouleur(5, r, g, b), 0);  // sign-extended: every byte 255
    EXPECT_EQ(b, 255);
}

TEST_F(Controle, OffsetsCopiesAndLiberer) {
    Carre(c, 0, 0, 10);
    c.Detourer(2, 0.1f);  // 1 outwards
    ASSERT_GT(c.LireNombreSegmentsExt(), 0);
    EXPECT_EQ(c.LireNombreSegmentsInt(), 0);
    float xmin = 1e9f;
    for (int32_t i = 0; i < c.LireNombreSegmentsExt(); ++i) xmin = std::min(xmin, c.LireXExt(i));
    // Offsetting the 0..10 square outward by 1 brings its lowest x to -1.
    EXPECT_NEAR(xmin, -1, 0.01);
    EXPECT_EQ(c.LireSiPremierExt(0), 1);
    c.CopierExterieur();
    EXPECT_EQ(c.LireNombreSegments(), c.LireNombreSegmentsExt());
    c.CopierInterieur();  // empty inner list: empty segments
    EXPECT_EQ(c.LireNombreSegments(), 0);

    // This square goes into the segment list, which CopierInterieur has just emptied.
    Carre(c, 0, 0, 10);
    ASSERT_GT(c.Trianguler(), 0);
    // A triangle's vertex index runs from 0 to 2, so 3 and -1 are both out of range.
    EXPECT_EQ(c.LireXTriangle(0, 3), -1);
    EXPECT_EQ(c.LireXTriangle(0, -1), -1);
    const float sommet = c.LireXTriangle(0, 2);
    // Every vertex of a triangulated 0..10 square has x equal to 0 or 10.
    EXPECT_TRUE(sommet == 0 || sommet == 10);
    c.AjouterPointExclusion(0, 0, 0, 1);
    c.Liberer();
    EXPECT_EQ(c.LireNombreSegments(), 0);
    EXPECT_EQ(c.LireNombreSegmentsExt(), 0);
    EXPECT_EQ(c.LireXTriangle(0, 2), sommet);  // the triangles are kept
}

TEST_F(Controle, MedialAxisOfNestedRingsGoesIntoTheInnerList) {
    // The rings are a 100-unit outer square, a hole at 20..80 and an island at 40..60 by 30..70
    // inside the hole. The axis should run inside the island and in the band between the outer
    // square and the hole.
    Carre(c, 0, 0, 100);
    Carre(c, 20, 20, 60);          // hole
    Rectangle(c, 40, 30, 20, 40);  // island
    c.Mediane(0.1f);
    ASSERT_GT(c.LireNombreSegmentsInt(), 0);
    bool dansIle = false, dansAnneau = false;
    for (int32_t i = 0; i < c.LireNombreSegmentsInt(); ++i) {
        const float x = c.LireXInt(i), y = c.LireYInt(i);
        if (x > 40 && x < 60 && y > 30 && y < 70) dansIle = true;
        if (x < 20 || x > 80) dansAnneau = true;
        // Only continuing points (flag 0) are checked. A polyline's first point may fall in the
        // region without failing.
        EXPECT_FALSE(x > 21 && x < 39 && y > 21 && y < 79 && c.LireSiPremierInt(i) == 0)
            << x << " " << y;  // nothing in the hole
    }
    EXPECT_TRUE(dansIle);
    EXPECT_TRUE(dansAnneau);
}

// The lists hold every polyline; only the number the reading methods give is kept to its
// low 16 bits, so polyline 32,768 reads as -32768 and polyline 65,537 as 1.
TEST_F(Controle, PolylinesPastSixteenBitsAreKeptAndNumberedInLowBits) {
    // 65,537 polylines of two points each make 131,074 points.
    const int32_t polylignes = 65537;
    for (int32_t k = 0; k < polylignes; ++k) {
        ASSERT_EQ(c.AjouterPoint(float(k), 0, 0, 1), 2 * k + 1);
        ASSERT_EQ(c.AjouterPoint(float(k), 1, 0, 0), 2 * k + 2);
    }
    ASSERT_EQ(c.LireNombreSegments(), 2 * polylignes);
    float x, y, z;
    int16_t premier;
    int32_t calque;
    const struct {
        int32_t polyligne;  // 1-based
        int16_t numero;
    } cas[] = {{32767, 32767}, {32768, -32768}, {40000, -25536}, {65536, 0}, {65537, 1}};
    for (const auto& k : cas) {
        const int32_t i = 2 * (k.polyligne - 1);
        EXPECT_EQ(c.LireSiPremier(i), k.numero) << k.polyligne;
        EXPECT_EQ(c.LirePoint(i, x, y, z, premier, calque), 1);
        EXPECT_EQ(premier, k.numero) << k.polyligne;
        EXPECT_EQ(x, float(k.polyligne - 1));
        EXPECT_EQ(c.LireSiPremier(i + 1), 0);
    }
    EXPECT_TRUE(hote.messages().empty());  // nothing to tell a host: nothing was dropped
}

namespace {

// What a reader of polyline numbers gives at i, counted from the list's start: LirePoint's
// number (`point`) or LireSiPremier's.
int16_t Recompte(const CChemin& c, int32_t i, bool point) {
    // Out-of-range indices answer -1, as the readers do.
    if (i < 0 || i >= c.Nombre) return -1;
    const uint8_t premier = c.Points[i].Premier;
    // LirePoint numbers any point with a nonzero flag, but LireSiPremier only numbers flag exactly
    // 1. With flags 1, 0, 2 at index 2, LirePoint expects 1 and LireSiPremier expects 0.
    if (point ? premier == 0 : premier != 1) return 0;
    int32_t n = 0;
    // Only flags equal to 1 count as polyline starts.
    for (int32_t k = 0; k <= i; ++k) n += c.Points[k].Premier == 1;
    // The count is cut to 16 bits and reinterpreted as signed, matching the readers' int16
    // results.
    return static_cast<int16_t>(static_cast<uint16_t>(n & 0xFFFF));
}

// Reads index i of the three lists with every reader of polyline numbers and compares each
// with the count from the start.
void Comparer(CMerveltCtrl& c, int32_t i) {
    float x = 0, y = 0, z = 0;
    const struct {
        const CChemin& liste;
        std::function<int16_t(int16_t&)> point;
        std::function<int16_t()> si_premier;
    } lecteurs[] = {
        {c.m_Segments,
         [&](int16_t& p) {
             int32_t calque = 0;
             return c.LirePoint(i, x, y, z, p, calque);
         },
         [&] { return c.LireSiPremier(i); }},
        {c.m_Interieur, [&](int16_t& p) { return c.LirePointInterieur(i, x, y, z, p); },
         [&] { return c.LireSiPremierInt(i); }},
        {c.m_Exterieur, [&](int16_t& p) { return c.LirePointExterieur(i, x, y, z, p); },
         [&] { return c.LireSiPremierExt(i); }},
    };
    for (const auto& l : lecteurs) {
        // The sentinel 12345 shows whether an out-of-range read left the out-parameter untouched.
        int16_t p = 12345;
        const int16_t attendu = Recompte(l.liste, i, true);
        // A point reader returns 1 inside its list and -1 outside it.
        EXPECT_EQ(l.point(p), attendu < 0 ? -1 : 1) << i;
        EXPECT_EQ(p, attendu < 0 ? 12345 : attendu) << i;
        EXPECT_EQ(l.si_premier(), Recompte(l.liste, i, false)) << i;
    }
}

// Reading orders, given the longest list's count n: every point and past the end, forwards,
// back, or in jumps around.
enum class Ordre { Avant, Arriere, Sauts };
void LireDansOrdre(CMerveltCtrl& c, Ordre o) {
    // The longest list sets n, so the same indices also run past the ends of the shorter lists.
    const int32_t n = std::max({c.m_Segments.Nombre, c.m_Interieur.Nombre, c.m_Exterieur.Nombre});
    std::vector<int32_t> indices;
    if (o == Ordre::Sauts) {
        // The jumps go back and forth across the list, repeat n / 2, and include -5 and n, which
        // are both out of range. For a small n, several of these indices are also negative.
        indices = {n / 2, 0, n - 1, n / 3, n / 3 + 1, n / 3 - 1, -5, n, 2 * n / 3, 1, n / 2};
    } else {
        // The range -1 through n + 1 reaches one step past each end of the list.
        for (int32_t i = -1; i <= n + 1; ++i) indices.push_back(i);
        if (o == Ordre::Arriere) std::reverse(indices.begin(), indices.end());
    }
    for (const int32_t i : indices) Comparer(c, i);
}

// Polylines of `taille` points each (a closed ring of taille - 1 sides), `nombre` of them
// side by side from x0.
void Anneaux(CMerveltCtrl& c, int nombre, int taille, float x0 = 0) {
    for (int k = 0; k < nombre; ++k)
        for (int j = 0; j < taille; ++j) {
            // Using j % (taille - 1) makes the last point return to angle 0 and close the ring.
            // For taille 5, the angles are 0, 90, 180, 270 and 0 degrees. Rings of radius 10 set
            // 30 apart never touch, while an x0 of 15 makes them overlap earlier ones.
            const double a = 2 * M_PI * (j % (taille - 1)) / (taille - 1);
            c.AjouterPoint(x0 + 30.0f * k + 10 * float(std::cos(a)), 10 * float(std::sin(a)), 0,
                           j == 0);
        }
}

}  // namespace

// The numbers the readers give are those a count from the list's start gives, whatever was
// read before and whatever changed the lists in between (a reading goes on from where the
// last one stood, so each change must start it afresh): sequences of reads in every order
// and of every method that changes a list, lists refilled to the same size included.
TEST_F(Controle, PolylineNumbersAreThoseOfACountFromTheStartAfterAnyChange) {
    using Pas = std::function<void(CMerveltCtrl&)>;
    // Wraps a reading order as a step so it can sit among the changes.
    auto lire = [](Ordre o) { return Pas([o](CMerveltCtrl& c) { LireDansOrdre(c, o); }); };
    const Pas avant = lire(Ordre::Avant), arriere = lire(Ordre::Arriere),
              sauts = lire(Ordre::Sauts);
    // Both files live in the fixture's temporary folder. The DXF is written by EcrireDxf and read
    // back by LireDxf.
    const std::string dxf = (dossier / "lu.dxf").string(), svg = (dossier / "lu.svg").string();
    // The SVG holds a rectangle, a circle and an open path for LireSvg to import.
    std::ofstream(svg) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)"
                          R"(<rect width="10" height="10"/><circle cx="50" cy="50" r="20"/>)"
                          R"(<path d="M0 90 L 90 90 L 90 95"/></svg>)";
    // In the refill sequence, 40 rings of 5 points, 20 of 10 and 100 of 2 each make 200 points.
    // The list size stays the same while the polyline boundaries move.
    const struct {
        const char* nom;
        std::vector<Pas> pas;
    } sequences[] = {
        {"appends between reads",
         {[](CMerveltCtrl& c) { Anneaux(c, 3, 5); }, avant,
          [](CMerveltCtrl& c) { c.AjouterPoint(1, 2, 0, 1); }, sauts,
          [](CMerveltCtrl& c) { c.AjouterPoint(3, 2, 0, 0); }, arriere,
          [](CMerveltCtrl& c) { c.AjouterPointColore(5, 2, 0, 1, 3, 4); }, avant, sauts}},
        {"refilled to the same size with other polylines",
         {[](CMerveltCtrl& c) { Anneaux(c, 40, 5); }, avant, [](CMerveltCtrl& c) { c.Liberer(); },
          avant, [](CMerveltCtrl& c) { Anneaux(c, 20, 10); }, sauts, avant,
          [](CMerveltCtrl& c) { c.Liberer(); }, [](CMerveltCtrl& c) { Anneaux(c, 100, 2); },
          arriere}},
        {"offsets and copies",
         {[](CMerveltCtrl& c) { Anneaux(c, 4, 9); }, avant,
          [](CMerveltCtrl& c) { c.Detourage(2, 0.1f, 1, 2); }, avant, sauts,
          [](CMerveltCtrl& c) { c.CopierExterieur(); }, arriere,
          [](CMerveltCtrl& c) { c.Detourage(-2, 0.1f, 0, 2); }, avant,
          [](CMerveltCtrl& c) { c.CopierInterieur(); }, sauts,
          [](CMerveltCtrl& c) { c.Detourer(3, 0.1f); }, avant,
          [](CMerveltCtrl& c) { c.SimplifierExterieur(1); }, arriere,
          [](CMerveltCtrl& c) { c.Offset(-1, 0.1f, 1, 2); }, avant}},
        {"booleans",
         {[](CMerveltCtrl& c) { Anneaux(c, 2, 17), Anneaux(c, 2, 9, 15); }, avant,
          [](CMerveltCtrl& c) { c.Union(); }, sauts, [](CMerveltCtrl& c) { Anneaux(c, 3, 7, 5); },
          avant, [](CMerveltCtrl& c) { c.Difference(); }, arriere,
          [](CMerveltCtrl& c) { Anneaux(c, 3, 7, 5); }, [](CMerveltCtrl& c) { c.Xor(); }, avant,
          [](CMerveltCtrl& c) { Anneaux(c, 3, 7, 5); }, [](CMerveltCtrl& c) { c.Intersection(); },
          sauts}},
        {"simplified, chained, medial axis, triangles",
         {[](CMerveltCtrl& c) {
              Anneaux(c, 5, 33);
              // Each piece runs from k to k + 1 at y = 100, so it ends where the next one starts.
              // Optimisation can then chain them.
              for (int k = 0; k < 6; ++k) {  // pieces to chain, ends meeting
                  c.AjouterPoint(float(k), 100, 0, 1);
                  c.AjouterPoint(float(k) + 0.5f, 100, 0, 0);
                  c.AjouterPoint(float(k) + 1, 100, 0, 0);
              }
          },
          avant, [](CMerveltCtrl& c) { c.Simplifier(0.5f); }, sauts,
          [](CMerveltCtrl& c) { c.Optimisation(); }, avant, arriere,
          [](CMerveltCtrl& c) { c.Mediane(0.1f); }, avant,
          [](CMerveltCtrl& c) { c.SimplifierInterieur(2); }, arriere,
          [](CMerveltCtrl& c) { c.Trianguler(); }, sauts}},
        {"files and text",
         {[](CMerveltCtrl& c) { Anneaux(c, 6, 5); }, avant,
          [dxf](CMerveltCtrl& c) { c.EcrireDxf(dxf); }, arriere,
          [](CMerveltCtrl& c) { Anneaux(c, 2, 3); },
          [dxf](CMerveltCtrl& c) { c.LireDxf(dxf, 0.1f); }, avant,
          [svg](CMerveltCtrl& c) { c.LireSvg(svg, 0); }, sauts, avant,
          [](CMerveltCtrl& c) { c.VectoriserTexte(0.1f, "Oui", "Liberation Sans", 0, 10); },
          arriere}},
    };
    for (const auto& s : sequences) {
        SCOPED_TRACE(s.nom);
        // Each sequence gets a new control, so no state carries from one sequence into the next.
        CMerveltCtrl controle;
        for (size_t k = 0; k < s.pas.size(); ++k) {
            // Tracing the step index makes a failure name the step that caused it.
            SCOPED_TRACE(k);
            s.pas[k](controle);
        }
    }
}
