// Thumbnails of DXF drawings: large legitimate drawings whole, their picture the one every
// point of the drawing gives, whichever of their points the reader leaves out.
#include <QImage>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>

#include "aide.hpp"
#include "courbes_exactes.hpp"
#include "dessins_blocs.hpp"
#include "dessins_travail.hpp"

using namespace vakor;
using namespace vakor_test;

namespace {

struct Dessin {
    const char* nom;
    std::function<std::string()> texte;
};

std::ostream& operator<<(std::ostream& o, const Dessin& d) { return o << d.nom; }

class VakorDessinDxf : public testing::TestWithParam<Dessin> {};

// What the walk says it left out ("... not drawn", "... not expanded"), if anything.
std::string Coupe(const std::string& dit) {
    const bool coupe = dit.find(" not drawn") != std::string::npos ||
                       dit.find(" not expanded") != std::string::npos;
    return coupe ? dit : "";
}

std::string Contenu(const std::string& chemin) {
    std::ifstream f(chemin, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The picture of a point list at the object's size, the clock standing still.
std::optional<QImage> Dessiner(Objet& o) {
    HorlogeEssai horloge(0, &o->Budget);
    return o->DrawPaths(false);
}

}  // namespace

// Read for a picture of known size, the reader leaves out each point drawn on the pixel, at the
// grey level, of the point before it: the picture is the one all the points give, bit for bit,
// from far fewer points where the drawing is dense. Drawings with heights (grey levels), faces,
// marks, bulges, texts left out, units, and large legitimate ones: a MINSERT of 200 x 200, a
// perforated sheet of 400 x 400 holes and 1,000 contour splines of 300 control points, as
// 204b782 drew them, a hundred circles of a thousand kilometres and a car body's 100 splines,
// their curves sampled as the thumbnail keeps them; each whole (nothing said left out).
TEST_P(VakorDessinDxf, ThePictureIsTheOneEveryPointGives) {
    const std::string chemin = Ecrire(std::string(GetParam().nom) + ".dxf", GetParam().texte());
    for (const int taille : {256, 40}) {
        Objet tout, peu;
        {
            HorlogeEssai horloge(0, &tout->Budget);
            testing::internal::CaptureStderr();
            ASSERT_TRUE(tout->ReadDxf(chemin));
            EXPECT_EQ(Coupe(testing::internal::GetCapturedStderr()), "");
        }
        peu->TailleDemandee = tout->TailleDemandee = {taille, taille};
        {
            HorlogeEssai horloge(0, &peu->Budget);
            testing::internal::CaptureStderr();
            ASSERT_TRUE(peu->ReadDxf(chemin));
            EXPECT_EQ(Coupe(testing::internal::GetCapturedStderr()), "");
        }
        EXPECT_EQ(int64_t{peu->PointsVignette.Nombre} + peu->PointsVignette.Ecartes,
                  int64_t{tout->PointsVignette.Nombre});
        const auto attendue = Dessiner(tout), image = Dessiner(peu);
        ASSERT_TRUE(attendue && image);
        EXPECT_TRUE(*image == *attendue) << taille;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Dessins, VakorDessinDxf,
    testing::Values(
        Dessin{"r12_all_entities",
               [] { return Contenu(fixture("../../dxf/testdata/r12_all_entities.dxf")); }},
        Dessin{"inserts_nested",
               [] { return Contenu(fixture("../../dxf/testdata/inserts_nested.dxf")); }},
        Dessin{"reliefs",
               [] {
                   // Circles, arcs, lines, bulged polylines and faces at heights from -20 to 20.
                   dessins_travail::Ecrivain e;
                   dessins_travail::debut(e);
                   for (int i = 0; i < 300; ++i) {
                       const double x = (i * 37) % 500, y = (i * 91) % 400, z = (i % 41) - 20;
                       if (i % 3 == 0) {
                           e.g(0, "CIRCLE");
                           e.g(8, std::to_string(i % 4));
                           e.r(10, x);
                           e.r(20, y);
                           e.r(30, z);
                           e.r(40, 3 + i % 60);
                       } else if (i % 3 == 1) {
                           e.g(0, "LINE");
                           e.r(10, x);
                           e.r(20, y);
                           e.r(30, z);
                           e.r(11, y);
                           e.r(21, x);
                           e.r(31, -z);
                       } else {
                           e.g(0, "LWPOLYLINE");
                           e.g(90, 3);
                           e.g(70, 1);
                           e.r(38, z);
                           for (int k = 0; k < 3; ++k) {
                               e.r(10, x + 40 * k);
                               e.r(20, y + 25 * (k % 2));
                               e.r(42, 0.3 * (k - 1));
                           }
                       }
                   }
                   return dessins_travail::fin(e);
               }},
        Dessin{"minsert_200x200", [] { return dessins_blocs::minsert(200, 200); }},
        Dessin{"tole_perforee", [] { return dessins_travail::tole_perforee(); }},
        Dessin{"splines_contours", [] { return dessins_travail::splines_contours(1000, 300); }},
        Dessin{"cercles_geants", [] { return dessins_travail::cercles_geants(100); }},
        Dessin{"carrosserie", [] { return dessins_travail::carrosserie(100); }}),
    [](const testing::TestParamInfo<Dessin>& i) { return std::string(i.param.nom); });

// Every point a thumbnail keeps of a curve lies on it within its precision (a millimetre, and the
// rounding of its coordinates), and so does the middle of every chord: circles near and far from
// the origin, an arc, ellipses, bulges, a cubic spline and a rational one, each measured against
// its exact curve (texts give no thumbnail points).
TEST(VakorCourbes, EveryPointKeptLiesOnItsCurve) {
    for (const courbes_exactes::Courbe& k : courbes_exactes::courbes()) {
        if (k.texte) continue;
        Objet o;
        HorlogeEssai horloge(0, &o->Budget);
        ASSERT_TRUE(o->ReadDxf(Ecrire(std::string(k.nom) + ".dxf", k.dxf))) << k.nom;
        const CCheminVignette& c = o->PointsVignette;
        ASSERT_GE(c.Nombre, 3) << k.nom;
        auto proche = [&](double x, double y, const char* quoi) {
            const double tolerance = 1.0 + std::max(std::fabs(x), std::fabs(y)) * 0x1p-22;
            EXPECT_LE(k.distance(x, y), tolerance)
                << k.nom << " " << quoi << " (" << x << ", " << y << ")";
        };
        for (int32_t i = 0; i < c.Nombre; ++i) {
            const PointVignette& p = c.Points[i];
            proche(p.X, p.Y, "point");
            if (i > 0 && p.Premier == 0)
                proche((p.X + c.Points[i - 1].X) / 2.0, (p.Y + c.Points[i - 1].Y) / 2.0, "chord");
        }
    }
}
