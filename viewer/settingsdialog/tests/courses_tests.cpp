// "Poursuivre": the Z travel check, conversions and bounds of the working values.
#include "fixture.hpp"

#include "ombrix/types_rendu.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/fenetres_reglages.hpp"
#include "ombrix/formats.hpp"
#include "ombrix/reglages.hpp"
#include "ombrix/voisins.hpp"
#include "suite/numbers.hpp"
#include "suite/test_locale.hpp"

using namespace ombrix;
using namespace ombrix::test;
using namespace suite::forms;

namespace {

// MODE_MACHINE = -1 selects the floating origin for every test of this fixture.
class Courses : public ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        // A floating origin (design), clearance 5, parabolic height 5.
        C().text("param", 7).set_text("5");
        C().text("param", 14).set_text("5");
        reglages.MODE_MACHINE = -1;
    }
    void boite(int k, const std::string& t) { C().text("param", k).set_text(t); }
    std::string lue(int k) { return C().text("param", k).text(); }
};

// Each case sets the parabolic option, the clearance in box 7 and the Z+ travel in box 51. When
// box 51 ends as typed no message appears; otherwise the first message names the raised travel.
TEST_F(Courses, ZTravelRaisedForTheFloatingOriginClearance) {
    struct Cas {
        bool parabolique;
        const char *d, *course, *attendu;
    };
    const Cas cas[] = {
        {false, "5", "5", "20"},   {false, "5", "6", "6"},      {true, "5", "8", "15"},
        {false, "5.7", "5", "20"}, {false, "-2.5", "-3", "12"},
    };
    for (const Cas& k : cas) {
        host_.log.clear();
        C().check("OPT", 19).set_checked(k.parabolique);
        boite(7, k.d);
        boite(51, k.course);
        D().SET_COURSES_LIMITES();
        EXPECT_EQ(lue(51), k.attendu) << k.d << " " << k.course;
        auto m = host_.messages();
        if (std::string(k.attendu) == k.course) {
            EXPECT_TRUE(m.empty());
        } else {
            ASSERT_FALSE(m.empty());
            EXPECT_EQ(m[0],
                      "Course Z+ trop faible en mode OP pour le dégagement prévu "
                      "!\n\r\n\rAjustement de la course à " +
                          std::string(k.attendu) + " mm.");
        }
    }
    // The apply step answers "ok": what it raised is kept.
    modal_.scripts.push_back([this](Form& f) {
        D().SET_COURSES_LIMITES();
        f.hide();
    });
    EXPECT_EQ(repondus_.montrer_modal("config"), RetourDialogue::ok);
}

// With the machine origin, and then with a lathe or a cutter job, box 51 keeps "1". The loop
// resets each mode to 0 so only one is set at a time.
TEST_F(Courses, NoZCheckWithMachineOriginLatheOrCutter) {
    boite(51, "1");
    C().option("opt_OM", 0).set_value(true);
    D().SET_COURSES_LIMITES();
    EXPECT_EQ(lue(51), "1");
    C().option("opt_OM", 1).set_value(true);
    for (int32_t* mode : {&job.MODE_TOUR, &job.MODE_CUT3D}) {
        *mode = -1;
        D().SET_COURSES_LIMITES();
        EXPECT_EQ(lue(51), "1");
        *mode = 0;
    }
}

// A negative travel is taken as its magnitude, 20000 is bounded to 10000, and "-12,5" is read with
// its comma as 12.5.
TEST_F(Courses, TravelsAreMagnitudesBoundedTo10000) {
    boite(5, "-50");
    boite(6, "20000");
    boite(49, "-12,5");
    boite(8, "-80");
    D().SET_COURSES_LIMITES();
    EXPECT_EQ(reglages.VALEUR_333, 50);
    EXPECT_EQ(reglages.COURSE_Y, 10000);
    EXPECT_EQ(reglages.LIMITE_X_MOINS, 12.5f);
    EXPECT_EQ(reglages.LIMITE_X_MOINS, 12.5f);
    EXPECT_EQ(reglages.COURSE_Z, 80);
}

// A floating origin without an inverted Z leaves LIMITE_Z_PLUS at 0 and box 51 untouched, while
// the inverted Z takes 60. Choosing opt_OM(0) sets MODE_MACHINE to 0 at once; 0.5 is then raised
// to Z_DEGAGEMENT, and a cutter job gives 0.
TEST_F(Courses, ZPlusTravelByOriginMode) {
    boite(51, "60");
    D().SET_COURSES_LIMITES();
    EXPECT_EQ(reglages.LIMITE_Z_PLUS, 0) << "floating origin without inv. Z";
    EXPECT_EQ(lue(51), "60");
    C().check("Opt_INV_xyz").set_checked(true);
    D().SET_COURSES_LIMITES();
    EXPECT_EQ(reglages.LIMITE_Z_PLUS, 60);
    C().check("Opt_INV_xyz").set_checked(false);
    C().option("opt_OM", 0).set_value(true);
    EXPECT_EQ(reglages.MODE_MACHINE, 0);
    boite(51, "0.5");
    D().SET_COURSES_LIMITES();
    EXPECT_EQ(reglages.LIMITE_Z_PLUS, reglages.Z_DEGAGEMENT) << "raised to the clearance height";
    job.MODE_CUT3D = -1;
    D().SET_COURSES_LIMITES();
    EXPECT_EQ(reglages.LIMITE_Z_PLUS, 0);
}

// With a FACTEUR_UNITE of 25.4, box 13 "1" gives 25.4 and box 12 "2" with SENS_Y = -1 gives -50.8.
// The jog step 0.01 becomes 0.254.
TEST_F(Courses, LengthsAreMillimetresInInchMode) {
    reglages.FACTEUR_UNITE = 25.4f;
    reglages.SENS_Y = -1;
    boite(13, "1");
    boite(12, "2");
    boite(19, "0.01");
    D().SET_COURSES_LIMITES();
    EXPECT_FLOAT_EQ(reglages.POINT_OP_X, 25.4f);
    EXPECT_FLOAT_EQ(reglages.POINT_OP_Y, -50.8f);
    EXPECT_FLOAT_EQ(reglages.PAS_A_PAS, 0.254f);
}

// A jog step of 0 becomes 0.001 and 2 becomes 1. An approach of -5 becomes 0, and 100 becomes 40,
// the Z travel set in box 8. A margin of 0.2 becomes 1, while 3 stays.
TEST_F(Courses, JogStepProbeApproachAndMargin) {
    struct Cas {
        const char *pas, *approche, *marge;
        float p, a, m;
    };
    boite(8, "-40");
    for (Cas k : {Cas{"0", "-5", "0.2", 0.001f, 0, 1}, Cas{"2", "100", "3", 1, 40, 3}}) {
        boite(19, k.pas);
        boite(28, k.approche);
        boite(16, k.marge);
        D().SET_COURSES_LIMITES();
        EXPECT_EQ(reglages.PAS_A_PAS, k.p);
        EXPECT_EQ(reglages.APPROCHE_PALPEUR, k.a);
        EXPECT_EQ(reglages.CONFIG_P16, k.m);
    }
}

// The feed boxes are multiplied by FACTEUR_VITESSE. Box 9 ends at 37000, box 22 "0" gives 10, the
// spindle speed rises from 100 to 2000, and the penetration feed ends at 3000, the value given to
// VITESSE_MAXI_Z.
TEST_F(Courses, FeedsInMmPerMinuteAndTheirBounds) {
    reglages.FACTEUR_VITESSE = 60;  // mm/s
    boite(9, "1000");               // 60000 above the maximum
    boite(10, "0.1");               // 6 below the floor
    boite(24, "15");                // 900 above 600
    boite(22, "0");
    boite(45, "0.0833");  // 5 below the floor: 30, not 10
    boite(18, "2000");
    reglages.VITESSE_BROCHE = 100;
    reglages.VITESSE_PENETRATION = 99999;
    reglages.VITESSE_MAXI_Z = 3000;
    D().SET_COURSES_LIMITES();
    EXPECT_EQ(reglages.CONFIG_P9, 37000);
    EXPECT_EQ(reglages.CONFIG_P10, 10);
    EXPECT_EQ(reglages.CONFIG_P24, 600);
    EXPECT_EQ(reglages.VITESSE_MAXI_ZPLUS, 10);
    EXPECT_EQ(reglages.CONFIG_P45, 30);
    EXPECT_EQ(reglages.CONFIG_P18, 2000);
    EXPECT_EQ(reglages.VITESSE_BROCHE, 2000);
    EXPECT_EQ(reglages.VITESSE_PENETRATION, 3000);
}

// The apply hook sets the clearance during the step: 1.2 warns with the height formatted as
// "1.2mm", and 1.25 gives no message.
TEST_F(Courses, LowClearanceWarning) {
    struct Cas {
        float z;
        bool message;
    };
    for (Cas k : {Cas{1.2f, true}, Cas{1.25f, false}}) {
        host_.log.clear();
        ombrix::test::voisins_factices().sur_appliquer_brut = [&] { reglages.Z_DEGAGEMENT = k.z; };
        D().SET_COURSES_LIMITES();
        auto m = host_.messages();
        EXPECT_EQ(!m.empty(), k.message) << k.z;
        if (k.message) {
            EXPECT_EQ(m.back(), "Z DEG très faible !!! (1.2mm)");
        }
    }
}

// Crossed tables clear OPT(42), a lathe job clears OPT(5) and moves the end position from
// opt_fin(1) to opt_fin(3), and changer type 3 moves pos_mag(1) to pos_mag(4). The macro is
// upper-cased.
TEST_F(Courses, CombinationsCorrected) {
    C().check("OPT", 75).set_checked(false);
    C().check("OPT", 76).set_checked(false);
    C().check("OPT", 43).set_checked(true);
    C().check("OPT", 42).set_checked(true);
    C().check("Opt_INV_xyz").set_checked(true);
    C().check("OPT", 5).set_checked(true);
    C().check("OPT", 39).set_checked(true);
    C().check("OPT", 6).set_checked(false);
    job.MODE_TOUR = -1;
    C().option("opt_fin", 1).set_value(true);
    reglages.TYPE_CHARGEUR = 3;
    C().option("pos_mag", 1).set_value(true);
    C().text("param", 59).set_text("x+20 magon");
    D().SET_COURSES_LIMITES();
    EXPECT_TRUE(C().check("OPT", 75).checked());
    EXPECT_FALSE(C().check("OPT", 42).checked());
    EXPECT_FALSE(C().check("OPT", 5).checked());
    EXPECT_TRUE(C().option("opt_fin", 3).value());
    EXPECT_TRUE(C().option("pos_mag", 4).value());
    EXPECT_EQ(rendu_.etat.choix.MODE_VUE, -1);
    EXPECT_EQ(reglages.COMPTEURS_ACTIFS, 0);
    EXPECT_EQ(C().text("param", 59).text(), "X+20 MAGON");
    // With changer type 0, no magazine position is left chosen.
    reglages.TYPE_CHARGEUR = 0;
    C().option("pos_mag", 4).set_value(false);
    D().SET_COURSES_LIMITES();
    for (int k = 0; k <= 7; ++k) EXPECT_FALSE(C().option("pos_mag", k).value());
}

// Two colour changes of opposite size leave REDESSIN_DEMANDE at 0, while a single change of 2 sets
// it to -1.
TEST_F(Courses, DisplayListsRebuiltOnlyWhenTheFingerprintChanged) {
    C().show();
    etat_fenetre.REDESSIN_DEMANDE = 0;
    reglages.COULEUR_BRUT_2D += 1;
    reglages.COULEUR_FILAIRE_3D -= 1;
    D().SET_COURSES_LIMITES();
    EXPECT_EQ(etat_fenetre.REDESSIN_DEMANDE, 0) << "two changes that cancel out";
    reglages.COULEUR_MARTYR += 2;
    D().SET_COURSES_LIMITES();
    EXPECT_EQ(etat_fenetre.REDESSIN_DEMANDE, -1);
}

// A value beyond a whole number's range stops the apply step before "ok": "SET" then
// restores the backup, and the busy pointer does not stay.
TEST_F(Courses, OverflowStopsBeforeOk) {
    // Box 9's value does not fit in 32 bits. The travel of 400 taken before the failure is
    // restored, no ok is returned, and the busy state and the pointer are reset.
    echecs_attendus_ = {"config_dialogue.cpp: overflow: value does not fit in 32 bits"};
    modal_.scripts.push_back([](Form& f) {
        f.text("param", 5).set_text("400");
        f.text("param", 9).set_text("99999999999");
        f.button("quitter").user_click();
    });
    std::string reponse;
    bool garder = false;
    EXECUTER_COMMANDE(ombrix::test::voisins_factices(), ombrix::test::voisins_factices().etat(),
                      "SET", reponse, garder);
    EXPECT_EQ(repondus_.retour, RetourDialogue::aucun);
    EXPECT_EQ(reglages.VALEUR_333, 0) << "the travel taken before the failure is restored";
    EXPECT_FALSE(host_.busy);
    EXPECT_EQ(C().mouse_pointer(), MousePointer::Arrow);
}

// A French user types decimals with a comma or a point, in a program whose process
// locale QApplication has made French: neither loses the fraction.
TEST_F(Courses, DecimalsSurviveTheFrenchLocale) {
    // The test is skipped when the French locale is missing.
    SUITE_USE_LOCALE_OR_SKIP("fr_FR.UTF-8");
    suite::set_decimal_separator_override("");
    boite(19, "0,05");
    boite(23, "12.5");
    boite(61, "0,8");
    // Both "0,05" and "12.5" keep their fractions, "0,8" stores a smoothing factor of 1, and box
    // 19 keeps the text as typed.
    D().SET_COURSES_LIMITES();
    EXPECT_FLOAT_EQ(reglages.PAS_A_PAS, 0.05f);
    EXPECT_FLOAT_EQ(reglages.PRE_AVANCE_LENTE, 12.5f);
    EXPECT_EQ(reglages.FACTEUR_LISSAGE, 1);
    EXPECT_EQ(lue(19), "0,05");
}

// 2.5 is stored as 2 and written back into box 61 as "2".
TEST_F(Courses, SmoothingFactorWrittenBack) {
    boite(61, "2.5");
    D().SET_COURSES_LIMITES();
    EXPECT_EQ(lue(61), "2");
    EXPECT_EQ(reglages.FACTEUR_LISSAGE, 2);
}

}  // namespace
