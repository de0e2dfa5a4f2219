// Running the window: command words and the timer's drain, keys in their two stages,
// the wheel and the mouse on the views, the command link, and a frame of the sample job.
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <cstdlib>
#include <cmath>
#include <thread>

#include "fixture.hpp"
#include "ombrix/controles.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/travail.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/pres_rendu.hpp"
#include "ombrix/fenetre_principale.hpp"
#include "ombrix/fenetre_services.hpp"
#include "ombrix/file_commandes.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/pres_rendu.hpp"
#include "suite/ddelink.hpp"

namespace ombrix::test {
namespace {

using Conduite = FenetreTest;
constexpr double P = 3.141592654;

TEST_F(Conduite, CommandWordsWaitForTheTick) {
    demarrer();
    fenetre().etat().FILE_COMMANDES.clear();
    guichet_->script([](suite::forms::Form& f) { f.hide(); });
    pres().button("bticono", 3).user_click();
    EXPECT_EQ(fenetre().etat().FILE_COMMANDES, "SET:");
    EXPECT_TRUE(guichet_->modal.empty());  // not inside the click
    ENVOYER_COMMANDE(fenetre().etat(), "OPTIM");
    tic();
    ASSERT_FALSE(guichet_->modal.empty());
    EXPECT_EQ(guichet_->modal.front(), "modal: config");
    EXPECT_TRUE(fenetre().etat().FILE_COMMANDES.empty());  // the unknown word was dropped

    // The toolbar's words and the view buttons' redraw.
    pres().button("bticono", 1).user_click();
    EXPECT_TRUE(fenetre().etat().redessin_en_attente);
    EXPECT_EQ(fenetre().etat().REDESSIN_DEMANDE, -1);
    EXPECT_TRUE(controles::config_opt(fenetre().formes(), 44));
    EXPECT_TRUE(pres().button("bticono", 1).value());
    EXPECT_FALSE(pres().button("bticono", 0).value());

    // The origin button: released means the floating origin.
    pres().button("bout_OM").set_value(true);
    pres().button("bout_OM").set_value(false);
    EXPECT_EQ(reglages.MODE_MACHINE, -1);
    EXPECT_TRUE(controles::coche(fenetre().formes(), "config", "opt_OM", 1));

    // While the timer is off (a read, the context menu) the tick does nothing.
    fenetre().etat().FILE_COMMANDES = "SET:";
    fenetre().minuterie().INHIBER_TIMER();
    tic();
    EXPECT_EQ(fenetre().etat().FILE_COMMANDES, "SET:");
}

TEST_F(Conduite, KeysInTwoStages) {
    demarrer();
    fenetre().etat().FILE_COMMANDES.clear();
    auto& f = pres();
    // F10: the window never sees it; "PALPER" at the tick, then dropped.
    EXPECT_EQ(f.type_key(121), 0);
    EXPECT_EQ(fenetre().etat().DERNIERE_TOUCHE, 9121);
    EXPECT_TRUE(fenetre().etat().FILE_COMMANDES.empty());
    fenetre().etat().DERNIERE_TOUCHE = 9121;  // the release cleared nothing of it
    fenetre().etat().TOUCHE_RELACHEE = 0;
    tic();
    EXPECT_EQ(fenetre().etat().DERNIERE_TOUCHE, 0);
    // Esc stops long loops at once.
    f.key_down(27, 0);
    EXPECT_EQ(fenetre().rendu().etat.ARRET_DEMANDE, -1);
    // H refits the views and resets the angles.
    fenetre().rendu().etat.camera.VUE_ELEVATION = 1;
    f.key_down(72, 0);
    EXPECT_NE(fenetre().rendu().etat.camera.VUE_ELEVATION, 1);
    // An arrow released before the tick is dropped; a letter is not.
    f.key_down(37, 0);
    f.key_up(37, 0);
    EXPECT_EQ(fenetre().etat().TOUCHE_RELACHEE, 37);
    tic();
    EXPECT_EQ(fenetre().etat().DERNIERE_TOUCHE, 0);
    f.key_down(82, 0);  // R: reload at the tick
    f.key_up(82, 0);
    fenetre().etat().FILE_COMMANDES.clear();
    fenetre().etat().DRAPEAU_CLAVIER =
        -1;  // keep the queue from running, to see what the tick queued
    reglages.ETAT_INTERFACE = 1;
    tic();
    EXPECT_NE(fenetre().etat().FILE_COMMANDES.find("RELOAD:"), std::string::npos);
    fenetre().etat().DRAPEAU_CLAVIER = 0;
    // Alt+4: back to the 3D mode through the settings dialog's button, as Alt+2 leaves it
    // through the plan view's; Shift+C toggles "(simulation)" and asks for a redraw.
    fenetre().formes().set_valeur("config", "bt_bout_2d", -1, -1);
    EXPECT_FALSE(fenetre().rendu().etat.choix.MODES_VUES.trois_d());
    f.key_down(52, 4);
    EXPECT_TRUE(fenetre().rendu().etat.choix.MODES_VUES.trois_d());
    EXPECT_NE(fenetre().formes().valeur("config", "BT_v3D", -1), 0);
    const bool avant = controles::config_opt(fenetre().formes(), 97);
    f.key_down(67, 1);
    EXPECT_NE(controles::config_opt(fenetre().formes(), 97), avant);
    // The mark keys act while "(simulation)" is checked: A takes the pointer's place as mark 1.
    fenetre().etat().SOURIS_X = 12;
    for (const int16_t coche : {0, -1}) {
        fenetre().formes().set_valeur("config", "OPT", 97, coche);
        fenetre().etat().MARQUE_X(1) = 0;
        f.key_down(65, 0);
        EXPECT_EQ(fenetre().etat().MARQUE_X(1), coche ? 12.f : 0.f) << coche;
    }
    // Ctrl+Enter: the question's answer lands in VALEUR_SAISIE.
    guichet_->answers.push_back(suite::MsgAnswer::Cancel);
    int16_t k = 13, s = 2;
    fenetre().minuterie().TRAITER_KD(k, s);
    EXPECT_EQ(fenetre().etat().VALEUR_SAISIE, "2");
}

// Alt+2 shows the 2D views; "Brut", already down, brings the 3D view back.
TEST_F(Conduite, TheViewButtonAlreadyDownStillActs) {
    demarrer(echantillon());
    ASSERT_TRUE(pres().button("bticono", 0).value());
    pres().key_down(50, 4);
    ASSERT_TRUE(fenetre().rendu().etat.choix.MODES_VUES.deux_d());
    fenetre().etat().FILE_COMMANDES.clear();
    pres().button("bticono", 0).user_click();
    EXPECT_TRUE(fenetre().rendu().etat.choix.MODES_VUES.trois_d());
    EXPECT_FALSE(fenetre().rendu().etat.choix.MODES_VUES.deux_d());
    EXPECT_TRUE(pres().button("bticono", 0).value());
    EXPECT_TRUE(fenetre().etat().redessin_en_attente);
}

TEST_F(Conduite, WheelAndMouseMoveTheCamera) {
    demarrer(echantillon());
    auto& v = pres().picture("vue");
    auto& nd = pres().timer("no_dess");
    nd.set_enabled(false);
    // Over the background nothing happens.
    fenetre().etat().SOURIS_SUR_VUE = 0;
    fenetre().rendu().etat.camera.VUE_DISTANCE = -3999;
    fenetre().navigation().WheelRotate(-120);
    EXPECT_FLOAT_EQ(fenetre().rendu().etat.camera.VUE_DISTANCE, -3999);
    v.user_mouse_move(0, 0, 10, 10);
    EXPECT_EQ(fenetre().etat().VUE_SURVOLEE, 2);
    fenetre().etat().FENETRE_ACTIVE = -1;
    fenetre().navigation().WheelRotate(-120);
    EXPECT_NEAR(fenetre().rendu().etat.camera.VUE_DISTANCE, -4398.9, 0.05);
    fenetre().navigation().WheelRotate(-120);  // beyond -4000: refused
    EXPECT_NEAR(fenetre().rendu().etat.camera.VUE_DISTANCE, -4398.9, 0.05);
    fenetre().rendu().etat.camera.VUE_DISTANCE = -0.26f;
    fenetre().navigation().WheelRotate(120);
    EXPECT_NEAR(fenetre().rendu().etat.camera.VUE_DISTANCE, -0.236, 0.001);
    fenetre().navigation().WheelRotate(120);
    EXPECT_NEAR(fenetre().rendu().etat.camera.VUE_DISTANCE, -0.236, 0.001);
    // "Inverser le zoom roulette": the same turns go the other way.
    fenetre().formes().set_valeur("config", "OPT", 47, -1);
    fenetre().rendu().etat.camera.VUE_DISTANCE = -150;
    fenetre().navigation().WheelRotate(120);
    EXPECT_NEAR(fenetre().rendu().etat.camera.VUE_DISTANCE, -165, 0.01);
    fenetre().navigation().WheelRotate(-120);
    EXPECT_NEAR(fenetre().rendu().etat.camera.VUE_DISTANCE, -150, 0.01);
    fenetre().formes().set_valeur("config", "OPT", 47, 0);
    fenetre().rendu().etat.camera.VUE_DISTANCE = -0.236f;
    // A rebuild in progress (no_dess on) drops the wheel.
    nd.set_enabled(true);
    fenetre().navigation().WheelRotate(120);
    EXPECT_NEAR(fenetre().rendu().etat.camera.VUE_DISTANCE, -0.236, 0.001);

    // Left drag down 10 pixels lowers the elevation by 10 half-degrees; it stops at the pole.
    fenetre().rendu().etat.camera.VUE_ELEVATION = 0;
    v.user_mouse_down(1, 0, 50, 50);
    v.user_mouse_move(1, 0, 50, 60);
    EXPECT_NEAR(fenetre().rendu().etat.camera.VUE_ELEVATION, -10 * P / 360, 1e-6);
    v.user_mouse_move(1, 0, 50, 2000);
    EXPECT_NEAR(fenetre().rendu().etat.camera.VUE_ELEVATION, -P / 2 + 0.001, 1e-6);
    v.user_mouse_up(1, 0, 50, 2000);
    EXPECT_EQ(fenetre().rendu().etat.DRAPEAU_SOURIS, 0);
    // Shift: only the dominant axis turns.
    fenetre().rendu().etat.camera.VUE_ELEVATION = 0;
    fenetre().rendu().etat.camera.VUE_AZIMUT = 0;
    v.user_mouse_down(1, 1, 100, 100);
    v.user_mouse_move(1, 1, 130, 110);
    EXPECT_EQ(fenetre().rendu().etat.camera.VUE_ELEVATION, 0);
    EXPECT_NE(fenetre().rendu().etat.camera.VUE_AZIMUT, 0);
    v.user_mouse_up(1, 1, 130, 110);
    // Right drag in perspective at -150: 1.5 per pixel.
    fenetre().rendu().etat.camera.VUE_DISTANCE = -150;
    v.user_mouse_down(2, 0, 0, 100);
    v.user_mouse_move(2, 0, 0, 100);
    v.user_mouse_move(2, 0, 0, 90);
    EXPECT_NEAR(fenetre().rendu().etat.camera.VUE_DISTANCE, -165, 1e-3);
    v.user_mouse_up(2, 0, 0, 90);
    // Ctrl drag pans.
    const float px = fenetre().rendu().etat.camera.VUE_PAN_X,
                py = fenetre().rendu().etat.camera.VUE_PAN_Y,
                pz = fenetre().rendu().etat.camera.VUE_PAN_Z;
    fenetre().rendu().etat.camera.VUE_ELEVATION = 0;
    v.user_mouse_down(1, 2, 10, 10);
    v.user_mouse_move(1, 2, 30, 20);
    EXPECT_TRUE(fenetre().rendu().etat.camera.VUE_PAN_X != px ||
                fenetre().rendu().etat.camera.VUE_PAN_Y != py ||
                fenetre().rendu().etat.camera.VUE_PAN_Z != pz);
    v.user_mouse_up(1, 2, 30, 20);
}

TEST_F(Conduite, MenuPresetsAndTwoDimensionalZoom) {
    demarrer(echantillon());
    fenetre().menu().mnu_choix_vue_Click(4);
    EXPECT_NEAR(fenetre().rendu().etat.camera.VUE_ELEVATION, -P / 2 + 0.001, 1e-6);
    const bool iso = controles::config_opt(fenetre().formes(), 40);
    fenetre().menu().mnu_choix_vue_Click(6);
    fenetre().menu().mnu_choix_vue_Click(6);
    EXPECT_EQ(controles::config_opt(fenetre().formes(), 40), iso);
    // A right click without movement on the 3D view opens the context menu.
    auto& v = pres().picture("vue");
    v.user_mouse_down(2, 0, 40, 40);
    v.user_mouse_up(2, 0, 40, 40);
    // The menu stops the timer while it is up and starts it again as it closes: under X no
    // pointer move follows its closing.
    EXPECT_TRUE(fenetre().etat().pres.tim_enabled);

    // Zoom steps in a 2D view: 1.5 mm wide halves once, then stops; 0.3 s pacing.
    auto& s = fenetre().rendu().simi(0);
    s.scale(0, 10, 1.5, 0);
    float x = 0.5f, y = 5;
    fenetre().etat().SOURIS_X = x;
    fenetre().etat().SOURIS_Y = y;
    fenetre().etat().DERNIER_ZOOM = -10;
    fenetre().navigation().Zoom_M(1, fenetre().etat().SOURIS_X, fenetre().etat().SOURIS_Y, 0);
    EXPECT_NEAR(s.scale_width(), 0.75, 1e-9);
    fenetre().navigation().Zoom_M(1, fenetre().etat().SOURIS_X, fenetre().etat().SOURIS_Y,
                                  0);  // too soon
    fenetre().etat().DERNIER_ZOOM = -10;
    fenetre().navigation().Zoom_M(1, fenetre().etat().SOURIS_X, fenetre().etat().SOURIS_Y,
                                  0);  // under 1 mm: refused
    EXPECT_NEAR(s.scale_width(), 0.75, 1e-9);
}

TEST_F(Conduite, PokedWordsReachTheLinkBox) {
    demarrer(echantillon());
    // The program's own link: each word lands in the link box, whose change handler acts.
    int recus = 0;
    pres().text("liaison").on.change = [&, avant = pres().text("liaison").on.change] {
        if (!pres().text("liaison").text().empty()) ++recus;
        if (avant) avant();
    };
    // The timer stays off: the queue keeps what the words put there.
    fenetre().minuterie().INHIBER_TIMER();
    fenetre().etat().FILE_COMMANDES.clear();
    fenetre().rendu().etat.camera.VUE_DISTANCE = -1;
    auto poker = [&](const std::string& mot) {
        const int attendus = recus + 1;
        std::thread t([&] { EXPECT_TRUE(suite::ddelink::poke(nom_lien_, mot)); });
        QElapsedTimer c;
        c.start();
        while (recus < attendus && c.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        t.join();
        QCoreApplication::processEvents();
    };
    poker("DESS3D");  // another case: ignored, and the box emptied
    EXPECT_TRUE(fenetre().etat().FILE_COMMANDES.empty());
    EXPECT_EQ(pres().text("liaison").text(), "");
    EXPECT_FALSE(fenetre().etat().redessin_en_attente);
    poker("dess3D");
    EXPECT_TRUE(fenetre().etat().redessin_en_attente);
    EXPECT_TRUE(fenetre().etat().FILE_COMMANDES.empty());
    EXPECT_EQ(pres().text("liaison").text(), "");
    poker("centrage");
    EXPECT_NE(fenetre().rendu().etat.camera.VUE_DISTANCE, -1);  // the camera is fitted at once
    EXPECT_TRUE(fenetre().etat().redessin_en_attente);
}

std::vector<int64_t> image(const suite::gl::OffscreenContext& g) {
    std::vector<int64_t> px;
    for (int y = 0; y < g.height_px(); y += 2)
        for (int x = 0; x < g.width_px(); x += 2) px.push_back(g.pixel(x, y));
    return px;
}

TEST_F(Conduite, SampleJobIsDrawnOffscreen) {
    ASSERT_TRUE(gl_->valid());
    demarrer(echantillon());
    auto& v = pres().picture("vue");
    v.move(v.left(), v.top(), 320 * 15, 240 * 15);
    ASSERT_NE(fenetre().rendu().etat.GL_BASE_LISTES, 0u);
    EXPECT_TRUE(fenetre().rendu().etat.choix.MODES_VUES.trois_d());
    // The view was resized: a new frame.
    fenetre().etat().REDESSIN_DEMANDE = -1;
    fenetre().services().demander(Demande::redessin);
    tic();
    EXPECT_EQ(fenetre().rendu().etat.DESSIN_EN_COURS, 0);
    const int64_t dessin = points_dessines(*gl_);
    EXPECT_GT(dessin, 320 * 240 / 20) << "the stock and the paths cover part of the view";
    EXPECT_LT(dessin, 320 * 240);
    if (const char* img = std::getenv("OMBRIX_TEST_IMAGE")) {
        QImage q(320, 240, QImage::Format_RGB32);
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) {
                const int64_t c = gl_->pixel(x, y);
                q.setPixel(x, y, qRgb(int(c & 255), int((c >> 8) & 255), int((c >> 16) & 255)));
            }
        q.save(img);
    }
    // The top view of the same job: the drawing changes.
    std::vector<int64_t> avant;
    for (int y = 0; y < 240; y += 4)
        for (int x = 0; x < 320; x += 4) avant.push_back(gl_->pixel(x, y));
    fenetre().menu().mnu_choix_vue_Click(4);
    std::vector<int64_t> apres;
    for (int y = 0; y < 240; y += 4)
        for (int x = 0; x < 320; x += 4) apres.push_back(gl_->pixel(x, y));
    EXPECT_NE(avant, apres);
}

// "Debug graphique" numbers the plan view's moves and marks where each starts.
TEST_F(Conduite, DebugDrawingNumbersThePlanViewsMoves) {
    demarrer(echantillon());
    fenetre().formes().set_valeur("config", "bt_bout_2d", -1, -1);
    ASSERT_TRUE(fenetre().rendu().etat.choix.MODES_VUES.deux_d());
    auto plan = [&](int16_t debug) {
        fenetre().formes().set_valeur("config", "OPT", 52, debug);
        fenetre().dessin().DESS_4D(0);
        return fenetre().rendu().simi(0).image().copy();
    };
    const QImage sans = plan(0), avec = plan(-1);
    ASSERT_EQ(sans.size(), avec.size());
    int64_t changes = 0;
    for (int y = 0; y < sans.height(); ++y)
        for (int x = 0; x < sans.width(); ++x) changes += sans.pixel(x, y) != avec.pixel(x, y);
    EXPECT_GT(changes, 100);
    EXPECT_EQ(plan(0), sans) << "unchecked again: the plain drawing";
}

// A second G-code program replaces the first in the 3D view, and the simulation's progress
// panel goes away again.
TEST_F(Conduite, ASecondGcodeProgramReplacesTheFirst) {
    demarrer();
    auto& v = pres().picture("vue");
    v.move(v.left(), v.top(), 320 * 15, 240 * 15);
    auto ouvrir = [&](const std::string& iso) {
        guichet_->inputs.push_back(std::string("10"));
        guichet_->files.push_back(donnee(iso));
        fenetre().ouverture().OUVERTURE_UPA();
        tic();
        return image(*gl_);
    };
    const auto premier = ouvrir("fraisage.iso");
    EXPECT_EQ(reglages.FICHIER_ISO, donnee("fraisage.iso"));
    EXPECT_FALSE(pres().control("PAN_GG").visible());
    const auto second = ouvrir("poche.iso");
    EXPECT_EQ(reglages.FICHIER_ISO, donnee("poche.iso"));
    EXPECT_FALSE(pres().control("PAN_GG").visible());
    EXPECT_NE(premier, second) << "the 3D view shows the second program";
}

}  // namespace
}  // namespace ombrix::test
