// The main window's layout and caption, on the renderer's stand-in form.
#include <gtest/gtest.h>

#include "etat_propre.hpp"
#include "ombrix/controles.hpp"
#include "ombrix/disposition_pres.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/pres_rendu.hpp"
#include "ombrix/fenetre_services.hpp"
#include "ombrix/pres_rendu.hpp"
#include "ombrix/travail.hpp"

namespace {

using namespace ombrix;

class DispositionPres : public ::testing::Test {
protected:
    void SetUp() override { remettre(); }
    void TearDown() override { remettre(); }
    static void remettre() { ombrix::test::etat_propre(); }
    void set(const char* ctrl, int i, double v) {
        ombrix::test::formes().set_valeur("config", ctrl, i, v);
    }
    Travail job;
    EtatPres pres;                        // the window's places of its views
    Rendu rendu{ombrix::test::formes()};  // a stand-in main window and its renderer
};

TEST_F(DispositionPres, FirstViewOverTheThreeDView) {
    pres.vue = {100, 200, 3000, 4000};
    pres.simi0 = {1, 2, 3, 4};
    const RectTwips avant = pres.simi0;
    set("OPT_Z", -1, -1);
    job.MODE_TOUR = -1;
    DISPOSER_PRES(rendu, job, pres);
    EXPECT_EQ(pres.simi0, avant);  // the first call only records it
    DISPOSER_PRES(rendu, job, pres);
    EXPECT_EQ(pres.simi0, pres.vue);
    auto& s0 = rendu.simi(0);
    EXPECT_EQ(s0.left(), 100);
    EXPECT_EQ(s0.height(), 4000);
    EXPECT_EQ(rendu.etat.LARGEUR_VUE_2D_PX, 200);  // the 2D scales follow the view's new size
    pres.simi0 = avant;
    job.MODE_TOUR = 0;
    DISPOSER_PRES(rendu, job, pres);
    EXPECT_EQ(pres.simi0, avant);  // "Z" checked, no special mode, no layout yet
    pres.simi0_plan = {5, 6, 7, 8};
    DISPOSER_PRES(rendu, job, pres);
    EXPECT_EQ(pres.simi0, pres.simi0_plan);  // back beside the side view
    ombrix::test::formes().memoire.vider();
    DISPOSER_PRES(rendu, job, pres);
    EXPECT_EQ(pres.simi0, pres.vue);
}

TEST_F(DispositionPres, LayoutSharesTheViewBetweenThe2DViews) {
    auto& f = rendu.pres();
    // Off the screen's corner: a window as wide as the screen there is moved first.
    f.move(15, 15, 800 * 15, 600 * 15);
    job.ETENDUE_Y = 100, job.ETENDUE_Z = 5,
    reglages.Z_DEGAGEMENT = 5;  // flat part: the side view keeps 0.3
    set("OPT_Z", -1, -1);       // both 2D views shown: the plan view stays beside the side view
    DIMENSIONNER_PRES(rendu, job, pres);
    auto& v = rendu.vue();
    EXPECT_DOUBLE_EQ(v.top(), 42 * 15);
    EXPECT_DOUBLE_EQ(v.height(), (600 - 42) * 15);
    auto& s1 = rendu.simi(1);
    auto& s0 = rendu.simi(0);
    EXPECT_NEAR(s1.height(), v.height() * 0.3 / 1.3, 1);
    EXPECT_DOUBLE_EQ(s0.top(), s1.top() + s1.height());
    EXPECT_NEAR(s0.height(), v.height() - s1.height() - 100, 1e-6);
    EXPECT_EQ(rendu.etat.LARGEUR_VUE_2D_PX, 800);
    EXPECT_DOUBLE_EQ(f.control("PAN_GG").left(), (800 - 164 - 20) * 15);
    set("OPT", 66, -1);  // side by side: the side view on the left
    DIMENSIONNER_PRES(rendu, job, pres);
    EXPECT_DOUBLE_EQ(s1.left(), 0);
    EXPECT_DOUBLE_EQ(s0.left(), 400 * 15);

    job.NOM_PROGRAMME = "PIECE";
    TITRE_FENETRE(rendu, job);
    EXPECT_EQ(f.caption(), "Parlo  - PIECE");
}

}  // namespace
