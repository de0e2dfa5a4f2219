#include <sys/resource.h>
#include <sys/stat.h>

#include <cmath>
#include <ostream>
#include <functional>
#include <bit>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "courbes_exactes.hpp"
#include "dessins_blocs.hpp"
#include "dessins_travail.hpp"
#include "dxfpath/convertisseur.hpp"
#include "mervelt/controle.hpp"
#include "mervelt/simplification.hpp"
#include "suite/numbers.hpp"
#include "suite/textfile.hpp"
#include "outils.hpp"

namespace {

class Dxf : public DossierTemporaire {
protected:
    CMerveltCtrl c;
    std::string Sortie() { return (dossier / "sortie.dxf").string(); }
    // The LINE entities of a written file: layer, colour (256 when absent), handle, ends.
    struct Ligne {
        std::string calque, handle;
        int couleur = 256;
        float x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
    };
    static std::vector<Ligne> Lignes(const std::string& texte) {
        std::vector<std::string> l;
        std::string cur;
        for (char ch : texte) {
            if (ch == '\n') {
                if (!cur.empty() && cur.back() == '\r') cur.pop_back();
                l.push_back(cur);
                cur.clear();
            } else {
                cur += ch;
            }
        }
        std::vector<Ligne> r;
        for (size_t i = 0; i + 1 < l.size(); i += 2) {
            const int code = std::stoi(l[i]);
            const std::string& v = l[i + 1];
            if (code == 0) {
                if (v == "LINE") r.emplace_back();
                continue;
            }
            if (r.empty() || (code == 0)) continue;
            Ligne& e = r.back();
            switch (code) {
                case 8: e.calque = v; break;
                case 5: e.handle = v; break;
                case 62: e.couleur = std::stoi(v); break;
                case 10: e.x0 = float(suite::c_strtod(v.c_str(), nullptr)); break;
                case 20: e.y0 = float(suite::c_strtod(v.c_str(), nullptr)); break;
                case 30: e.z0 = float(suite::c_strtod(v.c_str(), nullptr)); break;
                case 11: e.x1 = float(suite::c_strtod(v.c_str(), nullptr)); break;
                case 21: e.y1 = float(suite::c_strtod(v.c_str(), nullptr)); break;
                case 31: e.z1 = float(suite::c_strtod(v.c_str(), nullptr)); break;
            }
        }
        return r;
    }
};

}  // namespace

TEST_F(Dxf, DrawingUnitsScaleToMillimetres) {
    const struct {
        const char* fichier;
        float longueur;
    } cas[] = {{"ligne_pouces.dxf", 25.4f}, {"ligne_metres.dxf", 1000}, {"ligne_mm.dxf", 1}};
    for (const auto& k : cas) {
        ASSERT_EQ(c.LireDxf(Donnee(k.fichier).string(), 0.1f), 2) << k.fichier;
        EXPECT_EQ(c.LireX(0), 0) << k.fichier;
        EXPECT_FLOAT_EQ(c.LireX(1), k.longueur) << k.fichier;
        EXPECT_EQ(c.LireSiPremier(0), 1);
    }
    EXPECT_TRUE(hote.messages().empty());
}

TEST_F(Dxf, ColoursAndLayersOfADrawingWithoutHeader) {
    const int32_t n = c.LireDxf(Donnee("sans_entete.dxf").string(), 0.1f);
    ASSERT_GT(n, 2);
    // Layers are numbered in the order the drawing names them: the LINE's first.
    EXPECT_EQ(c.LireCalque(0), 1);
    EXPECT_EQ(c.LireRGB(0), 255);  // colour 1, red in the lowest byte
    EXPECT_FLOAT_EQ(c.LireX(0), 2);
    EXPECT_FLOAT_EQ(c.LireX(1), 12);
    EXPECT_EQ(c.LireCalque(n - 1), 2);
    EXPECT_EQ(c.LireSiPremier(2), 2);
}

TEST_F(Dxf, BinaryDrawingReadsLikeItsAsciiSource) {
    const int32_t n = c.LireDxf(Donnee("r2000_style.dxf").string(), 0.5f);
    ASSERT_GT(n, 0);
    std::vector<float> ascii;
    for (int32_t i = 0; i < n; ++i) ascii.push_back(c.LireX(i) + 3 * c.LireY(i));
    ASSERT_EQ(c.LireDxf(Donnee("r2000_binary.dxf").string(), 0.5f), n);
    for (int32_t i = 0; i < n; ++i) EXPECT_EQ(c.LireX(i) + 3 * c.LireY(i), ascii[size_t(i)]);
}

TEST_F(Dxf, FailuresAreShownAndLeaveNoPoints) {
    const struct {
        std::string fichier;
        const char* message;
    } cas[] = {{(dossier / "absent.dxf").string(), "Erreur d'ouverture fichier"},
               {dossier.string(), "Erreur d'ouverture fichier"},  // a folder is no file
               {Donnee("pas_dxf.txt").string(), "Erreur de lecture dxf"}};
    for (const auto& k : cas) {
        c.AjouterPoint(1, 2, 3, 1);
        hote.log.clear();
        EXPECT_EQ(c.LireDxf(k.fichier, 0.1f), 0) << k.fichier;
        EXPECT_EQ(c.LireNombreSegments(), 0);
        ASSERT_EQ(hote.messages().size(), 1u) << k.fichier;
        EXPECT_EQ(hote.messages()[0], k.message);
    }
    hote.log.clear();
    c.AjouterPoint(1, 2, 3, 1);
    EXPECT_EQ(c.EcrireDxf((dossier / "pas" / "de" / "dossier.dxf").string()), 0);
    ASSERT_EQ(hote.messages().size(), 1u);
    EXPECT_EQ(hote.messages()[0], "Erreur d'ouverture fichier");
    EXPECT_EQ(c.LireNombreSegments(), 1);
}

TEST_F(Dxf, EmptySegmentsWriteTablesAndEmptyEntities) {
    EXPECT_EQ(c.EcrireDxf(Sortie()), 1);
    const std::string t = Lire(Sortie());
    EXPECT_EQ(
        t,
        "  0\r\nSECTION\r\n  2\r\nTABLES\r\n  0\r\nTABLE\r\n  2\r\nLAYER\r\n 70\r\n     0\r\n  "
        "0\r\nENDTAB\r\n"
        "  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n");
}

TEST_F(Dxf, LinesLayersHandlesColoursAndPlungeCrosses) {
    c.AjouterPointColore(0, 0, 0, 1, 3, 255);
    c.AjouterPointColore(10, 0, 0, 0, 3, 255);
    c.AjouterPointColore(10, 10, 0, 0, 3, 255);
    c.AjouterPointColore(20, 0, 0, 1, 1, 7);
    c.AjouterPointColore(30, 0, 0, 0, 1, 7);
    c.m_Segments.Points[4].Couleur = 0x00FF00;  // a true colour is written as 7
    c.AjouterPointColore(5, 5, 0, 1, 3, 7);     // a plunge: cross, no vertical line
    c.AjouterPointColore(5, 5, -2, 0, 3, 7);
    c.AjouterPointColore(40, 40, 0, 1, 2, 7);
    c.AjouterPointColore(50, 40, 0, 0, 2, 7);
    ASSERT_EQ(c.EcrireDxf(Sortie()), 1);
    const std::string t = Lire(Sortie());
    EXPECT_EQ(t.find('\n'), t.find("\r\n") + 1);
    const size_t r3 = t.find("Rang3"), r1 = t.find("Rang1"), r2 = t.find("Rang2");
    ASSERT_NE(r3, std::string::npos);
    EXPECT_LT(r3, r1);
    EXPECT_LT(r1, r2);
    EXPECT_NE(t.find("CONTINUOUS"), std::string::npos);
    EXPECT_LT(t.find("TABLES"), t.find("ENTITIES"));
    EXPECT_EQ(t.find("HEADER"), std::string::npos);

    const auto l = Lignes(t);
    ASSERT_EQ(l.size(), 6u);
    EXPECT_EQ(l[0].handle, "1");
    EXPECT_EQ(l[1].handle, "2");
    EXPECT_EQ(l[0].calque, "Rang3");
    EXPECT_EQ(l[0].couleur, 255);
    EXPECT_EQ(l[1].couleur, 255);
    EXPECT_EQ(l[2].couleur, 7);
    EXPECT_EQ(l[1].x0, 10);
    EXPECT_EQ(l[1].y1, 10);
    EXPECT_EQ(l[2].calque, "Rang1");
    // The cross: two lines of length 4 at the plunge's top, colour by layer.
    EXPECT_EQ(l[3].x0, 3);
    EXPECT_EQ(l[3].x1, 7);
    EXPECT_EQ(l[3].y0, 5);
    EXPECT_EQ(l[4].y0, 3);
    EXPECT_EQ(l[4].y1, 7);
    EXPECT_EQ(l[4].z0, 0);
    EXPECT_EQ(l[4].couleur, 256);
    EXPECT_EQ(l[5].handle, "6");
    EXPECT_EQ(l[5].calque, "Rang2");
}

TEST_F(Dxf, WrittenFileReadsBackAfterSimplification) {
    c.AjouterPoint(0, 0, 0, 1);
    c.AjouterPoint(5, 0, 0, 0);  // collinear: simplified away
    c.AjouterPoint(10, 0, 0, 0);
    c.AjouterPoint(10, 10, 0, 0);
    c.AjouterPoint(0, 0, 0, 0);
    ASSERT_EQ(c.EcrireDxf(Sortie()), 1);
    EXPECT_EQ(c.LireNombreSegments(), 4);  // the host sees the simplified list
    CMerveltCtrl autre;
    ASSERT_EQ(autre.LireDxf(Sortie(), 0.1f), 4);
    EXPECT_EQ(autre.LireX(1), 10);
    EXPECT_EQ(autre.LireY(2), 10);
    EXPECT_EQ(autre.LireCalque(0), 1);
}

TEST_F(Dxf, FirstPointThatContinuesStartsThePolyline) {
    c.AjouterPoint(0, 0, 0, 0);
    c.AjouterPoint(10, 0, 0, 0);
    ASSERT_EQ(c.EcrireDxf(Sortie()), 1);
    const auto l = Lignes(Lire(Sortie()));
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].x0, 0);
    EXPECT_EQ(l[0].x1, 10);
}

// (NaN and infinities are refused, with the other methods' reals.)
TEST_F(Dxf, AbsurdPrecisionsStillConvertInBoundedTime) {
    for (float p : {0.0f, -1.0f, 1e-30f, 1e30f}) {
        const int32_t n = c.LireDxf(Donnee("sans_entete.dxf").string(), p);
        EXPECT_GE(n, 2) << p;
        for (int32_t i = 0; i < n; ++i) ASSERT_TRUE(std::isfinite(c.LireX(i))) << p;
    }
}

// Every point LireDxf keeps of a curve lies on it within the precision (and the rounding of its
// coordinates to single precision), and so does the middle of every chord but a glyph's (whose
// corners the minimum-distance rule may cut): circles near and far from the origin, an arc,
// ellipses, bulges, a cubic spline, a rational one and glyphs, each measured against its exact
// curve.
TEST_F(Dxf, EveryPointKeptLiesOnItsCurve) {
    for (const courbes_exactes::Courbe& k : courbes_exactes::courbes()) {
        const auto fichier = dossier / (std::string(k.nom) + ".dxf");
        std::ofstream(fichier, std::ios::binary) << k.dxf;
        for (const float precision : {0.01f, 0.1f}) {
            const int32_t n = c.LireDxf(fichier.string(), precision);
            ASSERT_GE(n, 3) << k.nom;
            auto proche = [&](double x, double y, const char* quoi) {
                const double tolerance = precision + std::max(std::fabs(x), std::fabs(y)) * 0x1p-22;
                EXPECT_LE(k.distance(x, y), tolerance)
                    << k.nom << " " << precision << " " << quoi << " (" << x << ", " << y << ")";
            };
            for (int32_t i = 0; i < n; ++i) {
                const PointChemin& p = c.m_Segments.Points[i];
                proche(p.X, p.Y, "point");
                if (!k.texte && i > 0 && p.Premier == 0) {
                    const PointChemin& q = c.m_Segments.Points[i - 1];
                    proche((p.X + q.X) / 2, (p.Y + q.Y) / 2, "chord");
                }
            }
            EXPECT_TRUE(hote.messages().empty()) << k.nom;
        }
    }
}

namespace {

// A legitimate drawing that must come out whole through LireDxf, made when its test runs: the
// points it keeps, and those 55b81a3 kept (0 where it was cut), which it never passes.
struct Entier {
    const char* nom;
    std::function<std::string()> texte;
    float precision;
    int32_t points;
    int32_t avant;
};

std::ostream& operator<<(std::ostream& o, const Entier& e) { return o << e.nom; }

class DxfEntier : public Dxf, public testing::WithParamInterface<Entier> {};

}  // namespace

// Legitimate drawings that ask much work come out whole, no message, each in a test of its own,
// their curves sampled as the thinning keeps them, with no more points than 55b81a3 kept: nested
// blocks as CAD programs write them (three levels, handles, subclass markers; at 0.1 a PART keeps
// 325 points once simplified, its outline and four CELLs, an ASSY two PARTs, a CELL 80), grids of
// 12,000, 45,000 and 67,500 parts, MINSERTs of 200 x 200 and 245 x 245, perforated sheets of
// 400 x 400 and 490 x 490 holes of 3 mm at 0.05 and 0.03, 3,000 circles, arcs and ellipses of 20
// to 200 mm at a hundredth, flange plates of 1,500 to 6,750 such curves as CAD programs write them
// (with handles and subclass markers, and bare), a thousand splines of 300 control points at 0.05,
// 20 cubic splines 1.4 m long at 0.01 mm, 50,000 and 75,000 glyph outlines, a sign's lettering two
// and three metres high at 0.0001 and two metres high at 0.01, two lines of 5,000 and 7,500 digits
// a metre high in a binary drawing, a machine maker's drawing of blocks, with five and eight curves
// a block, a car body's outline of 100 and 400 splines of 40 to 160 control points at 0.01 (cut
// before) and an arc-fitted contour of 150,000 and 300,000 bulged vertices at 0.01 (refused
// before).
TEST_P(DxfEntier, ComesOutWhole) {
    const Entier& k = GetParam();
    const auto fichier = dossier / (std::string(k.nom) + ".dxf");
    std::ofstream(fichier, std::ios::binary) << k.texte();
    testing::internal::CaptureStderr();
    const int32_t n = c.LireDxf(fichier.string(), k.precision);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(n, k.points);
    if (k.avant > 0) EXPECT_LE(n, k.avant);
    EXPECT_TRUE(hote.messages().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Legitimes, DxfEntier,
    testing::Values(
        Entier{"grille_8000", [] { return dessins_blocs::grille(8000); }, 0.1f, 12000 * 325,
               12000 * 329},
        Entier{"grille_30000", [] { return dessins_blocs::grille(30000); }, 0.1f, 45000 * 325,
               45000 * 329},
        Entier{"grille_45000", [] { return dessins_blocs::grille(45000); }, 0.1f, 67500 * 325,
               67500 * 329},
        Entier{"minsert_200x200", [] { return dessins_blocs::minsert(200, 200); }, 0.1f, 40000 * 80,
               40000 * 81},
        Entier{"minsert_245x245", [] { return dessins_blocs::minsert(245, 245); }, 0.1f, 60025 * 80,
               60025 * 81},
        Entier{"tole_perforee", [] { return dessins_travail::tole_perforee(); }, 0.05f,
               160000 * 36 + 5, 6240005},
        Entier{"tole_perforee_490", [] { return dessins_travail::tole_perforee(490); }, 0.05f,
               240100 * 36 + 5, 9363905},
        Entier{"tole_perforee_003", [] { return dessins_travail::tole_perforee(); }, 0.03f,
               160000 * 48 + 5, 8640005},
        Entier{"tole_perforee_490_003", [] { return dessins_travail::tole_perforee(490); }, 0.03f,
               240100 * 48 + 5, 12965405},
        Entier{"courbes_3000", [] { return dessins_travail::courbes(3000); }, 0.01f, 1558831,
               2898743},
        Entier{"brides_cao_1500", [] { return dessins_travail::plaque_brides(1500, true); }, 0.01f,
               858176, 1582199},
        Entier{"brides_cao_2250", [] { return dessins_travail::plaque_brides(2250, true); }, 0.01f,
               1288364, 2399773},
        Entier{"brides_cao_3000", [] { return dessins_travail::plaque_brides(3000, true); }, 0.01f,
               1721081, 3220663},
        Entier{"brides_cao_4500", [] { return dessins_travail::plaque_brides(4500, true); }, 0.01f,
               2535260, 5352333},
        Entier{"brides_nues_1500", [] { return dessins_travail::plaque_brides(1500, false); },
               0.01f, 858176, 1582199},
        Entier{"brides_nues_2250", [] { return dessins_travail::plaque_brides(2250, false); },
               0.01f, 1288364, 2399773},
        Entier{"brides_nues_3000", [] { return dessins_travail::plaque_brides(3000, false); },
               0.01f, 1721081, 3220663},
        Entier{"brides_nues_4500", [] { return dessins_travail::plaque_brides(4500, false); },
               0.01f, 2535260, 5352333},
        Entier{"brides_cao_6750", [] { return dessins_travail::plaque_brides(6750, true); }, 0.01f,
               3587699, 9278215},
        Entier{"brides_nues_6750", [] { return dessins_travail::plaque_brides(6750, false); },
               0.01f, 3587699, 9278215},
        Entier{"splines_1000x300", [] { return dessins_travail::splines_longues(1000, 300); },
               0.05f, 2264604, 3317390},
        Entier{"splines_metre", [] { return dessins_travail::splines_metre(); }, 0.01f, 10010,
               13931},
        Entier{"splines_glyphes", [] { return dessins_travail::splines_glyphes(50000); }, 0.1f,
               4799590, 4799590},
        Entier{"splines_glyphes_75000", [] { return dessins_travail::splines_glyphes(75000); },
               0.1f, 7201803, 7201803},
        Entier{"enseigne", [] { return dessins_travail::enseigne(); }, 0.0001f, 30973, 1175744},
        Entier{"enseigne_3000", [] { return dessins_travail::enseigne(3000); }, 0.0001f, 36023,
               2387244},
        Entier{"enseigne_001", [] { return dessins_travail::enseigne(2000, true); }, 0.01f, 30973,
               133372},
        Entier{"chiffres_5000", [] { return dessins_travail::textes_chiffres_binaire(5000); }, 0.1f,
               2145737, 3273237},
        Entier{"chiffres_7500", [] { return dessins_travail::textes_chiffres_binaire(7500); }, 0.1f,
               2971571, 4879337},
        Entier{"blocs_machine", [] { return dessins_travail::blocs_machine(); }, 0.1f, 85567,
               127054},
        Entier{"blocs_machine_8", [] { return dessins_travail::blocs_machine(8); }, 0.1f, 152280,
               215811},
        Entier{"carrosserie_100", [] { return dessins_travail::carrosserie(100); }, 0.01f, 47943,
               0},
        Entier{"carrosserie_400", [] { return dessins_travail::carrosserie(400); }, 0.01f, 192622,
               0},
        Entier{"renflee_150000", [] { return dessins_travail::polyligne_renflee(150000); }, 0.01f,
               1659027, 0},
        Entier{"renflee_300000", [] { return dessins_travail::polyligne_renflee(300000); }, 0.01f,
               2460531, 0}),
    [](const testing::TestParamInfo<Entier>& i) { return std::string(i.param.nom); });

namespace {

// The path the converter gives, its curves sampled for the thinning as LireDxf asks, scaled to
// millimetres and then simplified whole: what LireDxf keeps, point for point, polyline by polyline
// as it goes.
std::vector<PointChemin> reference(const std::string& fichier, float precision) {
    dxfReader lecteur;
    dxfDrawing dessin;
    if (!lecteur.Ouvrir(fichier.c_str()) || !dessin.Lire(lecteur)) return {};
    const float facteur = facteur_unites(dessin);
    CConvertisseurDxf convertisseur;
    convertisseur.Precision = precision / facteur;
    convertisseur.EcartCorde = 0.001 / facteur;
    if (!convertisseur.Convertir(dessin)) return {};
    CChemin chemin;
    convertisseur.RemplirChemin(chemin);
    for (int32_t i = 0; i < chemin.Nombre; ++i) {
        chemin.Points[i].X *= double{facteur};
        chemin.Points[i].Y *= double{facteur};
        chemin.Points[i].Z *= double{facteur};
    }
    SimplifierChemin(chemin, 0.001);
    return std::vector<PointChemin>(chemin.Points, chemin.Points + chemin.Nombre);
}

}  // namespace

// Each polyline is simplified as it reaches the segments: the same points, to the bit, as the
// whole path simplified at the end, on drawings in inches, millimetres and metres with layers,
// faces, marks, runs that go on across entities, one-point and two-point polylines, heights
// that differ within a polyline and a binary drawing; a circle long enough to be thinned a run at
// a time at a thousandth, an arc, and a 3D polyline flat along its first half only.
TEST_F(Dxf, EachPolylineSimplifiedAsItComesKeepsThePointsOfTheWholePath) {
    std::string longues =
        "0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n8\nA\n10\n5\n20\n7\n40\n9000\n"
        "0\nARC\n8\nB\n10\n-3\n20\n1\n40\n700\n50\n10\n51\n300\n"
        "0\nPOLYLINE\n8\nC\n66\n1\n70\n8\n";
    for (int i = 0; i < 6000; ++i)
        longues += "0\nVERTEX\n8\nC\n10\n" + std::to_string(i * 0.01) + "\n20\n" +
                   std::to_string((i % 5) * 0.002) + "\n30\n" +
                   std::to_string(i < 3000 ? 0 : (i % 3) * 0.003) + "\n70\n32\n";
    longues += "0\nSEQEND\n0\nENDSEC\n0\nEOF\n";
    std::ofstream(dossier / "longues.dxf", std::ios::binary) << longues;
    const std::string fichiers[] = {
        (dossier / "longues.dxf").string(),
        Donnee("r2000_style.dxf").string(),
        Donnee("r2000_binary.dxf").string(),
        Donnee("sans_entete.dxf").string(),
        Donnee("ligne_pouces.dxf").string(),
        Donnee("ligne_metres.dxf").string(),
        std::string(SUITE_TESTDATA) + "/../../../dxf/testdata/r12_all_entities.dxf",
        std::string(SUITE_TESTDATA) + "/../../../dxf/testdata/inserts_nested.dxf",
        std::string(SUITE_TESTDATA) + "/../../../tools/dxfpoints/testdata/pieces.dxf",
    };
    for (const std::string& f : fichiers) {
        for (const float precision : {0.1f, 0.001f, 1.0f}) {
            const std::vector<PointChemin> attendu = reference(f, precision);
            ASSERT_FALSE(attendu.empty()) << f;
            testing::internal::CaptureStderr();
            const int32_t n = c.LireDxf(f, precision);
            testing::internal::GetCapturedStderr();
            ASSERT_EQ(n, static_cast<int32_t>(attendu.size())) << f << " " << precision;
            for (int32_t i = 0; i < n; ++i) {
                const PointChemin &p = attendu[static_cast<size_t>(i)], &q = c.m_Segments.Points[i];
                ASSERT_TRUE(std::bit_cast<uint64_t>(q.X) == std::bit_cast<uint64_t>(p.X) &&
                            std::bit_cast<uint64_t>(q.Y) == std::bit_cast<uint64_t>(p.Y) &&
                            std::bit_cast<uint64_t>(q.Z) == std::bit_cast<uint64_t>(p.Z) &&
                            q.Premier == p.Premier && q.Rang == p.Rang && q.Couleur == p.Couleur)
                    << f << " " << precision << " point " << i;
            }
        }
    }
}

// Small drawings that unfold far beyond their size stop at what their size allows, or at the one
// ceiling of points, and say what they left out, on standard error and to the host's user (their
// time and memory are the benchmark's, bench_dxf_blocs): a TEXT and a polyline of bulges in blocks
// placed by MINSERTs of millions of copies, a circle in a MINSERT, arrays of inserts, blocks that
// insert themselves or nest beyond the limit, a fan of blocks down to one LINE, a SPLINE of degree
// 64 whose control points zig-zag 100,000 units alone and inserted 10 x 10, an array of circles.
// A SPLINE whose knots are out of order is refused, with its message only; blocks that hold
// nothing to draw are whole, with none; so are a hundred circles of a thousand kilometres and a
// thousand of two metres at a hundredth, sampled as the thinning keeps them (9,100 and 3,143
// points each). Each in a test of its own.
namespace {

// A small drawing that unfolds far beyond its size: the message LireDxf must say ("" when it
// says none), and whether its user is told part of it was left out.
struct Hostile {
    const char* nom;
    std::function<std::string()> texte;
    float precision;
    const char* message;
    bool coupe;
};

std::ostream& operator<<(std::ostream& o, const Hostile& h) { return o << h.nom; }

class LireDxfHostile : public Dxf, public testing::WithParamInterface<Hostile> {};

std::string hostile(const char* nom) {
    std::ifstream f(std::string(SUITE_TESTDATA) + "/../../../dxf/testdata/hostile/" + nom,
                    std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

const char* const Travail = "Too much work for the size of the drawing: ";
const char* const Place = "Too many points to keep: ";

}  // namespace

TEST_P(LireDxfHostile, StopsAtOnce) {
    const Hostile& k = GetParam();
    const std::string texte = k.texte();
    ASSERT_FALSE(texte.empty());
    ASSERT_LT(texte.size(), 32768u);
    const auto fichier = dossier / (std::string(k.nom) + ".dxf");
    std::ofstream(fichier, std::ios::binary) << texte;
    testing::internal::CaptureStderr();
    const int32_t n = c.LireDxf(fichier.string(), k.precision);
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find(k.message), std::string::npos) << messages;
    if (!*k.message) {
        EXPECT_EQ(messages, "");
    }
    if (k.coupe) {
        ASSERT_EQ(hote.messages().size(), 1u);
        EXPECT_EQ(hote.messages()[0],
                  "Dessin trop lourd pour sa taille : une partie n'est pas importée.");
    } else {
        EXPECT_TRUE(hote.messages().empty());
    }
    // Every point kept within the one ceiling of every drawing.
    EXPECT_LE(n, CMerveltCtrl::PointsDxfMax);
}

INSTANTIATE_TEST_SUITE_P(
    PetitsHostiles, LireDxfHostile,
    testing::Values(
        Hostile{"texte_en_tableau", dessins_travail::texte_en_tableau, 0.1f, Place, true},
        Hostile{"polyligne_40", [] { return dessins_travail::polyligne_en_tableau(40); }, 0.1f,
                Place, true},
        Hostile{"cercles_100", [] { return dessins_travail::cercles_geants(100); }, 0.1f, "",
                false},
        Hostile{"circle_array_bomb", [] { return hostile("circle_array_bomb.dxf"); }, 0.1f, Place,
                true},
        Hostile{"tableau_inserts", dessins_blocs::tableau_inserts, 0.001f, Place, true},
        Hostile{"self_insert", [] { return hostile("self_insert.dxf"); }, 0.001f,
                "nested too deeply", true},
        Hostile{"eventail_tableaux", [] { return dessins_travail::eventail(40, 20, true); }, 0.1f,
                "nested too deeply", true},
        Hostile{"eventail_30x3", [] { return dessins_travail::eventail(30, 3, false); }, 0.1f,
                Place, true},
        Hostile{"spline_inseree", dessins_blocs::spline_inseree, 0.001f, Travail, true},
        Hostile{"cercles_deux_metres", [] { return dessins_travail::cercles_deux_metres(1000); },
                0.01f, "", false},
        Hostile{"cercles_en_tableau", dessins_travail::cercles_en_tableau, 0.1f, Place, true},
        Hostile{"noeuds_desordre", dessins_travail::spline_noeuds_desordre, 0.001f,
                "knots out of order", false},
        Hostile{"hachures_32k", [] { return dessins_travail::hachures_en_tableaux(32000); }, 0.1f,
                "", false}),
    [](const testing::TestParamInfo<Hostile>& i) { return std::string(i.param.nom); });

// More polylines than a 16-bit number counts: every one is read and written back.
TEST_F(Dxf, FortyThousandLinesSurviveReadingAndWriting) {
    const int lignes = 40000;
    const auto entree = dossier / "lignes.dxf";
    {
        std::ofstream f(entree, std::ios::binary);
        f << "0\nSECTION\n2\nENTITIES\n";
        for (int k = 0; k < lignes; ++k)
            f << "0\nLINE\n8\n0\n10\n"
              << k % 200 << "\n20\n"
              << k / 200 << "\n30\n0\n11\n"
              << k % 200 << ".5\n21\n"
              << k / 200 << "\n31\n0\n";
        f << "0\nENDSEC\n0\nEOF\n";
    }
    ASSERT_EQ(c.LireDxf(entree.string(), 0.1f), 2 * lignes);
    int32_t dernier = c.LireNombreSegments() - 1;
    while (dernier > 0 && c.LireSiPremier(dernier) == 0) --dernier;
    EXPECT_EQ(dernier, 2 * (lignes - 1));
    EXPECT_EQ(c.LireSiPremier(dernier), int16_t(lignes - 65536));
    EXPECT_FLOAT_EQ(c.LireX(dernier + 1), 199.5f);
    EXPECT_FLOAT_EQ(c.LireY(dernier + 1), 199);

    ASSERT_EQ(c.EcrireDxf(Sortie()), 1);
    const std::vector<Ligne> ecrites = Lignes(Lire(Sortie()));
    ASSERT_EQ(ecrites.size(), size_t(lignes));
    EXPECT_FLOAT_EQ(ecrites.back().x1, 199.5f);
    EXPECT_FLOAT_EQ(ecrites.back().y1, 199);
    EXPECT_TRUE(hote.messages().empty());
}

// A write that fails halfway (a full disk) leaves the old file whole, the segments as they
// were, and says so; a FIFO or a device is not replaced (a FIFO would block the writer).
TEST_F(Dxf, AFailedWriteKeepsTheOldFileAndIsReported) {
    const auto ancien = dossier / "ancien.dxf";
    std::ofstream(ancien, std::ios::binary) << "ancien";
    const auto tube = dossier / "tube.dxf";
    ASSERT_EQ(::mkfifo(tube.c_str(), 0600), 0);
    for (int k = 0; k < 100; ++k) {
        c.AjouterPoint(float(k), 0, 0, k == 0);
        c.AjouterPoint(float(k) + 0.5f, 0, 0, 0);  // collinear: the simplification drops it
    }
    suite::simulate_write_failure_after(100);
    const int32_t ecrit = c.EcrireDxf(ancien.string());
    suite::simulate_write_failure_after(-1);
    EXPECT_EQ(ecrit, 0);
    EXPECT_EQ(Lire(ancien), "ancien");
    EXPECT_EQ(c.LireNombreSegments(), 200);
    EXPECT_EQ(c.EcrireDxf(tube.string()), 0);
    EXPECT_EQ(c.EcrireDxf("/dev/null"), 0);
    EXPECT_EQ(hote.messages(), std::vector<std::string>(3, "Erreur d'ouverture fichier"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dossier),
                            std::filesystem::directory_iterator()),
              2);  // no temporary file left

    EXPECT_EQ(c.EcrireDxf(ancien.string()), 1);
    EXPECT_EQ(Lignes(Lire(ancien)).size(), 1u);
    EXPECT_EQ(c.LireNombreSegments(), 2);  // the host sees the simplified list
}
