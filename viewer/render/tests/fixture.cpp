// The drawing code's test fixture: start state, stand-in window, offscreen GL view.
#include "fixture.hpp"

#include "etat_propre.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/contexte_gl.hpp"
#include "ombrix/pres_rendu.hpp"
#include "ombrix/pres_rendu.hpp"
#include "suite/test_locale.hpp"

namespace ombrix::test {

void reset_tout() { etat_propre(); }

void RenduTest::SetUp() {
    // Expected captions write their decimals with a point, whatever the test locale.
    suite::testing::use_number_form_of("C");
    reset_tout();
    // The fake window reads and sets the view modes of the test's renderer.
    voisins_factices().rendu_pose = &rendu.etat;
}

void RenduTest::TearDown() {
    EXPECT_EQ(suite::testing::failed_steps(), echecs_attendus_) << "failed steps";
    LIBERER_OPENGL(rendu);
    gl.reset();
    reset_tout();
}

void RenduTest::ouvrir_gl(int w, int h) {
    gl = std::make_unique<suite::gl::OffscreenContext>(w, h);
    ASSERT_TRUE(gl->valid());
    rendu.vue().move(0, 42 * 15, w * 15, h * 15);
    rendu.vue().set_visible(true);
    INIT_OPENGL(rendu, *gl);
    ASSERT_NE(rendu.etat.GL_BASE_LISTES, 0u);
    rendu.etat.choix.MODES_VUES.vue_3d(false);
}

suite::forms::PictureBox& plan_du_texte(Rendu& rendu) {
    rendu.etat.choix.MODES_VUES.avec_2d();
    auto& p = rendu.simi(0);
    p.move(0, 0, 1000 * 15, 1000 * 15);
    p.scale(0, 100, 100, 0);
    p.set_back_color(0);
    p.set_fore_color(rgb(255, 255, 255));
    return p;
}

}  // namespace ombrix::test
