// Hostile files (truncated, huge counts, numbers that are no numbers, controls) given
// to every reader: each request ends with a bitmap or E_FAIL, quickly, and nothing is
// read or written outside its buffers (the sanitizer build checks that).
#include <unistd.h>

#include <cstring>
#include <optional>
#include <vector>

#include "aide.hpp"
#include "dessins_blocs.hpp"
#include "dessins_travail.hpp"
#include "dxfpath/convertisseur.hpp"

using namespace vakor;
using namespace vakor_test;

namespace {

std::vector<fs::path> Corpus() {
    std::vector<fs::path> r;
    for (const char* d : {"/hostile", "/../../dxf/testdata/hostile"}) {
        const fs::path dossier = std::string(SUITE_TESTDATA) + d;
        if (!fs::exists(dossier)) continue;
        for (const auto& e : fs::directory_iterator(dossier))
            if (e.is_regular_file()) r.push_back(e.path());
    }
    std::sort(r.begin(), r.end());
    return r;
}

std::string Contenu(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The small drawings that unfold far beyond their size, written for the test.
std::vector<std::string> petits_hostiles() {
    using namespace dessins_travail;
    const std::string hostiles = std::string(SUITE_TESTDATA) + "/../../dxf/testdata/hostile/";
    return {
        hostiles + "array_bomb.dxf",
        Ecrire("tableau_inserts.dxf", dessins_blocs::tableau_inserts()),
        hostiles + "self_insert.dxf",
        Ecrire("spline_inseree.dxf", dessins_blocs::spline_inseree()),
        Ecrire("spline_seule.dxf", dessins_blocs::spline_seule()),
        Ecrire("noeuds_desordre.dxf", spline_noeuds_desordre()),
        Ecrire("eventail_tableaux.dxf", eventail(40, 20, true)),
        Ecrire("eventail_inserts.dxf", eventail(40, 20, false)),
        Ecrire("tableau_rembourre.dxf", tableau_rembourre(30000, false)),
        Ecrire("cercles_en_tableau.dxf", cercles_en_tableau()),
        Ecrire("polyligne_en_tableau.dxf", polyligne_en_tableau(40)),
        hostiles + "circle_array_bomb.dxf",
    };
}

}  // namespace

TEST(VakorHostile, EveryReaderSurvivesEveryHostileFile) {
    const auto corpus = Corpus();
    ASSERT_GE(corpus.size(), 30u);
    const char* extensions[] = {"ilo", "dxf", "cor", "dat", "plt", "stl",
                                "c3d", "upa", "grv", "vc3", "clp", "tur"};
    for (const fs::path& fichier : corpus) {
        const std::string octets = Contenu(fichier);
        for (const char* ext : extensions) {
            const std::string chemin = Ecrire("hostile." + std::string(ext), octets);
            Objet o;
            HBITMAP image = nullptr;
            const HRESULT hr = Extraire(*o.o, chemin, {64, 48}, &image);
            EXPECT_TRUE(hr == suite::com::S_OK || hr == suite::com::E_FAIL)
                << fichier << " ." << ext;
            EXPECT_EQ(hr == suite::com::S_OK, image != nullptr) << fichier << " ." << ext;
            if (image) {
                EXPECT_EQ(image->size(), QSize(64, 48));
            }
            delete image;
        }
    }
}

TEST(VakorHostile, SpecificHostileFilesGiveTheSoundResult) {
    auto dossier = std::string(SUITE_TESTDATA) + "/hostile/";
    Objet o;
    o->Budget.Debut = Tick();
    // Counts that the file cannot hold are refused.
    EXPECT_FALSE(o->ReadGrv(dossier + "grv_huge_count.grv", false, false));
    EXPECT_FALSE(o->ReadGrv(dossier + "grv_binary_huge_n.grv", false, false));
    EXPECT_EQ(o->PointsVignette.Nombre, 0);
    EXPECT_FALSE(o->ReadStl(dossier + "stl_huge_count.stl"));
    EXPECT_FALSE(o->ReadStl(dossier + "stl_tiny_records.stl"));
    EXPECT_FALSE(o->ReadC3d(dossier + "c3d_header_only.c3d"));
    EXPECT_TRUE(o->ReadC3d(dossier + "c3d_bad_indices.c3d"));
    EXPECT_EQ(o->PointsVignette.Nombre, 3);  // the triangle naming missing vertices is left out
    bool texte;
    EXPECT_FALSE(o->ReadUpa(dossier + "upa_binary_cut_move.upa", texte));
    // Numbers that are no numbers are left out of the picture, not drawn at random places.
    ASSERT_TRUE(o->ReadStl(dossier + "stl_nan_binary.stl"));
    o->TailleDemandee = {20, 20};
    auto image = o->DrawTriangles();
    ASSERT_TRUE(image);
    ASSERT_TRUE(o->ReadPlt(dossier + "plt_extremes.plt"));
    EXPECT_TRUE(o->DrawPaths(false));
}

TEST(VakorHostile, DrawingsThatUnfoldWithoutEndStopAtTheBudget) {
    // An INSERT array of 30000 x 30000 and a block inserting itself 9 x 9 times: a few hundred
    // bytes each. The array stops at the work its size allows; the block that inserts itself is
    // seen before any copy and not expanded. With the time budget taken as spent from the
    // start, neither gives a picture.
    const struct {
        const char* nom;
        bool points;
    } cas[] = {{"dxf_insert_array.dxf", true}, {"dxf_self_insert.dxf", false}};
    for (const auto& k : cas) {
        const std::string chemin = std::string(SUITE_TESTDATA) + "/hostile/" + k.nom;
        Objet o;
        o->Budget.Debut = Tick() - kBudgetMs - 1;
        EXPECT_FALSE(o->ReadDxf(chemin)) << k.nom;
        EXPECT_EQ(o->PointsVignette.Nombre, 0) << k.nom;
        // With the time to spare (the clock stands still, so that a slow build cannot end a
        // run by the time), the walk's own work ends them: the same drawing on every run.
        std::vector<int32_t> nombres;
        HorlogeEssai horloge(0, &o->Budget);
        for (int essai = 0; essai < 3; ++essai) {
            testing::internal::CaptureStderr();
            EXPECT_TRUE(o->ReadDxf(chemin)) << k.nom;
            EXPECT_NE(testing::internal::GetCapturedStderr().find("not expanded\n"),
                      std::string::npos)
                << k.nom;
            nombres.push_back(o->PointsVignette.Nombre);
        }
        EXPECT_EQ(nombres[0] > 0, k.points) << k.nom;
        EXPECT_LE(nombres[0], kPointsVignetteMax) << k.nom;
        EXPECT_EQ(nombres, std::vector<int32_t>(3, nombres[0])) << k.nom;
    }
}

// The time budget is asked inside a SPLINE's sampling too: with a clock that moves 60 ms at
// each reading, the sampling of a cubic SPLINE 100 m long that waves 20 mm either way every 10 cm
// (some 60,000 samples, of which the thumbnail keeps 20,000 points; well within its work) passes
// the budget inside the entity and the drawing gives no picture; with a clock of 1 ms a reading,
// it is drawn whole.
TEST(VakorHostile, TheDeadlineIsAskedInsideASplinesSampling) {
    dessins_travail::Ecrivain e;
    dessins_travail::debut(e);
    dessins_travail::Points vague;
    for (int i = 0; i < 4000; ++i)
        vague.emplace_back(25.0 * i, 20.0 * ((i % 4) - 1) * (i % 2 ? 0 : 1));
    dessins_travail::spline(e, 3, vague);
    const std::string chemin = Ecrire("spline_longue.dxf", dessins_travail::fin(e));
    Objet o;
    {
        HorlogeEssai horloge(60, &o->Budget);
        EXPECT_FALSE(o->ReadDxf(chemin));
        EXPECT_EQ(o->PointsVignette.Nombre, 0);
        // It stopped at the first reading past the budget.
        EXPECT_LE(HorlogeEssai::t, kBudgetMs + 3 * 60);
    }
    {
        HorlogeEssai horloge(1, &o->Budget);
        testing::internal::CaptureStderr();
        EXPECT_TRUE(o->ReadDxf(chemin));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_GT(o->PointsVignette.Nombre, 15000);
    }
}

// Small drawings that unfold without end give their thumbnail, or none: arrays of inserts, a
// block that inserts itself, the SPLINE of degree 64 alone and inserted 10 x 10, knots out of
// order, blocks nested beyond the limit, arrays after padding. Their work runs
// out and says so; on a slow build the time budget may end them first, with no picture.
// How long they take is the benchmark's (bench_dxf_blocs).
TEST(VakorHostile, SmallDrawingsThatUnfoldWithoutEndEndWithinTheBudget) {
    for (const std::string& chemin : petits_hostiles()) {
        Objet o;
        o->TailleDemandee = {128, 128};
        o->Budget.commencer();
        testing::internal::CaptureStderr();
        const bool lu = o->ReadDxf(chemin);
        const std::string dit = testing::internal::GetCapturedStderr();
        if (lu) {
            EXPECT_NE(dit.find("not "), std::string::npos) << chemin;
            EXPECT_TRUE(o->DrawPaths(false)) << chemin;
        } else {
            EXPECT_EQ(o->PointsVignette.Nombre, 0) << chemin;
        }
    }
}

// Their work, not the time, ends them: runs give the same picture, bit for bit (the clock
// stands still, so that a slow build cannot end one of them by the time). The real program's
// five runs on each are the benchmark's.
TEST(VakorHostile, SmallHostileDrawingsGiveTheSamePictureEveryRun) {
    using namespace dessins_travail;
    const std::string fichiers[] = {
        Ecrire("tableau_inserts.dxf", dessins_blocs::tableau_inserts()),
        Ecrire("eventail_inserts.dxf", eventail(40, 20, false)),
    };
    for (const std::string& chemin : fichiers) {
        std::vector<std::optional<QImage>> images;
        for (int essai = 0; essai < 3; ++essai) {
            Objet o;
            HorlogeEssai horloge(0, &o->Budget);
            o->TailleDemandee = {128, 128};
            testing::internal::CaptureStderr();
            ASSERT_TRUE(o->ReadDxf(chemin)) << chemin;
            testing::internal::GetCapturedStderr();
            images.push_back(o->DrawPaths(false));
        }
        for (const auto& image : images) EXPECT_TRUE(image == images[0]) << chemin;
    }
}
