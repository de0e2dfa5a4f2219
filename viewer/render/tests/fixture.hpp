// Test fixture of the drawing code: shared state back to its start values, the
// settings store emptied, a fresh stand-in main window and an offscreen GL view.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ombrix/pres_rendu.hpp"
#include "ombrix/travail.hpp"
#include "voisins_factices.hpp"
#include "suite/forms.hpp"
#include "suite/gl/osmesa_context.hpp"

namespace ombrix::test {

constexpr int64_t rgb(int r, int g, int b) { return r + 256 * int64_t(g) + 65536 * int64_t(b); }

void reset_tout();

// The plan view, where text strokes land in the 2D modes: white on black, 10 pixels per mm,
// 100 x 100 mm with Y up.
suite::forms::PictureBox& plan_du_texte(Rendu& rendu);

class RenduTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // An offscreen view of w x h pixels bound as `vue`, with the stand-in's `vue` sized
    // to match, the lists reserved and the 3D mode on.
    void ouvrir_gl(int w = 64, int h = 48);
    // Records list n with `dessin` inside, as the display-list builder does.
    template <class F>
    void enregistrer(int n, F dessin);
    std::unique_ptr<suite::gl::OffscreenContext> gl;
    // The renderer the test draws with: a stand-in main window, and its state from start.
    Rendu rendu{ombrix::test::formes()};
    // The job the test draws, the one the fake window shows (the stand-in's camera fit
    // frames it).
    Travail& job = voisins_factices().job;
    EtatFenetre& etat_fenetre = voisins_factices().etat_fenetre;
    // The steps a test expects to fail, as "file: what" (usually none).
    std::vector<std::string> echecs_attendus_;
};

}  // namespace ombrix::test

#include "suite/gl/gl.hpp"
#include "ombrix/pres_rendu.hpp"

template <class F>
void ombrix::test::RenduTest::enregistrer(int n, F dessin) {
    glNewList(rendu.etat.GL_BASE_LISTES + uint32_t(n), GL_COMPILE);
    dessin();
    glEndList();
}
