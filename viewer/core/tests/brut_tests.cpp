// Tests of the stock and clamping geometry.
#include "core_fixture.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/brut.hpp"
#include "ombrix/etat_fenetre.hpp"

using namespace ombrix;

// Each test starts with a Z travel of 1000, P24 at 100, a + limit of 1000, box 91 at "1" and box
// 62 at "0"; degagement writes box 7 and recomputes the clearance.
class Brut : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        reglages.COURSE_Z = 1000;
        reglages.BRUT_P24 = 100;
        reglages.LIMITE_Z_PLUS = 1000;
        texte("config", "param", 91, "1");
        texte("config", "param", 62, "0");
    }
    void degagement(const char* z7) {
        texte("config", "param", 7, z7);
        CALCUL_Z_DEGAGEMENT(ombrix::test::formes(), job);
    }
};

// An empty box 91 is shown back as 1. With boxes 53 and 54 set, a clearance of 4 gives an approach
// speed of 30 and a Z step of 2; a 99999 speed is cut to VITESSE_MAXI, and a clearance of 10 gives
// a step of 3.
TEST_F(Brut, ProbeEngagementAndApproachBounds) {
    texte("config", "param", 91, "");
    texte("config", "param", 53, "10");
    texte("config", "param", 54, "5");
    degagement("4");
    EXPECT_EQ(lu("config", "param", 91), "1");
    EXPECT_EQ(reglages.APPROCHE_V, 30.f);
    EXPECT_EQ(reglages.APPROCHE_DZ, 2.f);
    texte("config", "param", 53, "99999");
    degagement("10");
    EXPECT_EQ(reglages.APPROCHE_V, reglages.VITESSE_MAXI);
    EXPECT_EQ(reglages.APPROCHE_DZ, 3.f);
    texte("config", "param", 91, "0");
    degagement("10");
    EXPECT_EQ(lu("config", "param", 91), "1");

    // Highest clearance in floating-origin mode can be negative: the approach becomes 0.
    reglages.MODE_MACHINE = -1;
    reglages.DEGAGER_AU_PLUS_HAUT = -1;
    reglages.COURSE_Z = 0;
    CALCUL_Z_DEGAGEMENT(ombrix::test::formes(), job);
    EXPECT_EQ(reglages.Z_DEGAGEMENT, -5.f);
    EXPECT_EQ(reglages.APPROCHE_DZ, 0.f);
}

// Each row gives the machine mode, the fixed-probe flag, the probe height, P24 and box 7, then
// what box 62 shows and the clearance. In the first row, 34 is the part top, 10 + 20, plus the
// clearance of 4.
TEST_F(Brut, RaiseHeightPerOriginAndProbe) {
    reglages.Z_PIECE = 10;
    job.ETENDUE_Z = 20;
    reglages.HAUTEUR_PALPEUR = 0;
    struct Case {
        int32_t machine;
        int16_t fixe;
        float palpeur;
        float p24;
        const char* z7;
        const char* shown;
        float z;
    };
    for (auto c : {Case{0, 0, 0, 100, "4", "34", 4},    // clearance over the part
                   {0, 0, 50, 100, "4", "51", 4},       // mobile probe above it
                   {0, 1, 10, 100, "4", "45", 4},       // fixed probe: the clearance is added
                   {0, 1, 10, 41, "4", "40", 4},        // below the top of the Z travel
                   {0, 0, 0, 100, "2000", "99", 1000},  // clearance within the Z travel
                   {-1, 0, 0, 100, "60", "61", 60},
                   {-1, 0, 0, 100, "2000", "1000", 1000},  // floating origin: the + limit
                   {-1, 1, 10, 100, "0", "12", 0}}) {
        reglages.MODE_MACHINE = c.machine;
        reglages.PALPEUR_FIXE = c.fixe;
        reglages.HAUTEUR_PALPEUR = c.palpeur;
        reglages.BRUT_P24 = c.p24;
        texte("config", "param", 62, "0");
        degagement(c.z7);
        EXPECT_EQ(lu("config", "param", 62), c.shown) << c.z7 << " " << c.machine;
        EXPECT_EQ(reglages.Z_DEGAGEMENT, c.z) << c.z7;
    }
}

// A lathe job zeroes the clearance, raises a negative P14 to at least 0 and leaves box 62's text
// untouched.
TEST_F(Brut, LatheJobHasNoClearanceAndKeepsTheRaiseBox) {
    job.MODE_TOUR = -1;
    reglages.CONFIG_P14 = -3;
    texte("config", "param", 62, "keep");
    degagement("25");
    EXPECT_EQ(reglages.Z_DEGAGEMENT, 0.f);
    EXPECT_GE(reglages.CONFIG_P14, 0.f);
    EXPECT_EQ(lu("config", "param", 62), "keep");
}

// End-of-job Z is cut to 69 and P14 to P24's 100. Opt_INV_xyz lifts the Z cut; a negative end Z
// rises to 0, and a P14 of 1 rises to the clearance of 4.
TEST_F(Brut, EndOfJobZAndP14Bounds) {
    reglages.Z_PIECE = 10;
    job.ETENDUE_Z = 20;
    reglages.Z_FIN = 80;
    reglages.CONFIG_P14 = 150;
    degagement("4");
    EXPECT_EQ(reglages.Z_FIN, 69.f);  // 100 - (10 + 1 + 20)
    EXPECT_EQ(reglages.CONFIG_P14, 100.f);
    valeur("config", "Opt_INV_xyz", -1, -1);
    reglages.Z_FIN = 80;
    degagement("4");
    EXPECT_EQ(reglages.Z_FIN, 80.f);
    reglages.Z_FIN = -2;
    reglages.CONFIG_P14 = 1;
    degagement("4");
    EXPECT_EQ(reglages.Z_FIN, 0.f);
    EXPECT_EQ(reglages.CONFIG_P14, 4.f);
}

// With posom 1, the X box's 12.5 is rewritten as -12.5, stored in BRUT_P3 and ORIGINE_X, and a
// redraw is requested.
TEST_F(Brut, OffsetSignsFollowTheMachineOrigin) {
    valeur("BRUT", "opt_etau", 0, -1);
    valeur("config", "posom", 1, -1);  // X expected negative, Y positive
    texte("BRUT", "param", 3, "12.5");
    texte("BRUT", "param", 10, "0");
    AFFICHER_BRUT(ombrix::test::formes(), ombrix::test::voisins_factices(), false);
    EXPECT_EQ(reglages.SIGNE_OM_X, -1);
    EXPECT_EQ(lu("BRUT", "param", 3), "-12.5");
    EXPECT_EQ(reglages.BRUT_P3, -12.5f);
    EXPECT_EQ(lu("BRUT", "param", 10), "0");
    EXPECT_EQ(etat_fenetre.REDESSIN_DEMANDE, -1);
    EXPECT_EQ(reglages.ORIGINE_X, -12.5f);

    // Plate-mode Y is oriented by SENS_Y; the vice-mode Y box is not.
    etat_fenetre.REDESSIN_DEMANDE = 0;
    reglages.SENS_Y = -1;
    texte("BRUT", "param", 3, "-1");
    texte("BRUT", "param", 4, "5");
    texte("BRUT", "param", 9, "5");
    AFFICHER_BRUT(ombrix::test::formes(), ombrix::test::voisins_factices(), false);
    EXPECT_EQ(lu("BRUT", "param", 4), "-5");
    EXPECT_EQ(lu("BRUT", "param", 9), "5");
    EXPECT_EQ(reglages.BRUT_P4, 5.f);
    EXPECT_EQ(reglages.BRUT_P9, 5.f);
    EXPECT_EQ(etat_fenetre.REDESSIN_DEMANDE, -1);

    // With a webcam selected nothing moves.
    reglages.INDEX_WEBCAM = 1;
    texte("BRUT", "param", 3, "7");
    AFFICHER_BRUT(ombrix::test::formes(), ombrix::test::voisins_factices(), true);
    EXPECT_EQ(lu("BRUT", "param", 3), "7");
}

// Copying back in inches: 12.345 mm / 25.4 is shown as 0.49, and BRUT_P3 takes the rounded 0.49 ×
// 25.4, while P10's exact 25.4 stays as it was.
TEST_F(Brut, CopyingBackShowsTheDisplayRounding) {
    valeur("config", "posom", 0, -1);
    reglages.BRUT_P3 = 12.345f;
    reglages.BRUT_P4 = 3;
    reglages.SENS_Y = -1;
    reglages.BRUT_P10 = 25.4f;
    reglages.FACTEUR_UNITE = 25.4f;
    AFFICHER_BRUT(ombrix::test::formes(), ombrix::test::voisins_factices(), true);
    EXPECT_EQ(lu("BRUT", "param", 3), "0.49");
    EXPECT_EQ(lu("BRUT", "param", 10), "1.00");
    EXPECT_FLOAT_EQ(reglages.BRUT_P10, 25.4f);
    EXPECT_FLOAT_EQ(reglages.BRUT_P3, 0.49f * 25.4f);
    // The box shows the Y offset oriented; SENS_Y turns it back into the setting.
    EXPECT_EQ(lu("BRUT", "param", 4), "-0.12");
}

// Box 21 goes to ETAU_Z by default and to MARTYR_Z once opt_etau 0 is checked; Z_PIECE takes the
// same value in both cases.
TEST_F(Brut, ClampingHeightGoesToTheActiveMode) {
    texte("BRUT", "param", 21, "15");
    LIRE_BRUT(ombrix::test::formes(), job);
    EXPECT_EQ(reglages.ETAU_Z, 15.f);
    EXPECT_EQ(reglages.Z_PIECE, 15.f);
    valeur("BRUT", "opt_etau", 0, -1);
    LIRE_BRUT(ombrix::test::formes(), job);
    EXPECT_EQ(reglages.MARTYR_Z, 15.f);
    // The stock is applied at once: the part stands on the plate.
    reglages.Z_PIECE = 0;
    LIRE_BRUT(ombrix::test::formes(), job);
    EXPECT_EQ(reglages.Z_PIECE, 15.f);
}

// In revolution, the part Z is the A-axis height minus half the Z extent, 100 - 40 / 2 = 80, and
// the clamping height takes the same value.
TEST_F(Brut, PartZInRevolution) {
    job.MODE_REVOL = -1;
    reglages.HAUTEUR_AXE_A = 100;
    job.ETENDUE_Z = 40;
    reglages.BRUT_P24 = 250;
    CALCUL_Z_PIECE(ombrix::test::formes(), job);
    EXPECT_FLOAT_EQ(reglages.Z_PIECE, 80);
    EXPECT_FLOAT_EQ(reglages.ETAU_Z, 80);
    reglages.MODE_MACHINE = -1;
    reglages.HAUTEUR_AXE_A = 100.004f;
    valeur("BRUT", "opt_etau", 0, -1);
    CALCUL_Z_PIECE(ombrix::test::formes(), job);
    EXPECT_FLOAT_EQ(reglages.Z_PIECE, 100);  // rounded as the dialog shows it
    EXPECT_FLOAT_EQ(reglages.MARTYR_Z, 100);
    // Outside revolution the part Z is only copied to the clamping height.
    job.MODE_REVOL = 0;
    reglages.Z_PIECE = 7;
    CALCUL_Z_PIECE(ombrix::test::formes(), job);
    EXPECT_FLOAT_EQ(reglages.MARTYR_Z, 7);
}

// With duplication on, "2.9" gives 2 copies in X and "-3" gives 1 in Y. An empty count gives 1,
// and 99999 overflows 16 bits, so its step fails with the listed text and leaves 1.
TEST_F(Brut, Duplication) {
    echecs_attendus_ = {"brut.cpp: overflow: value does not fit in 16 bits"};
    texte("config", "param", 0, "2.9");
    texte("config", "param", 1, "-3");
    texte("config", "param", 2, "10,5");
    texte("config", "param", 3, "7");
    reglages.FACTEUR_UNITE = 25.4f;  // steps are millimetres whatever the unit
    LIRE_DUPLICATION(ombrix::test::formes());
    EXPECT_EQ(reglages.DUP_NX, 1);  // duplication off
    EXPECT_EQ(reglages.DUP_DX, 0.f);
    valeur("config", "OPT", 2, -1);
    LIRE_DUPLICATION(ombrix::test::formes());
    EXPECT_EQ(reglages.DUP_NX, 2);
    EXPECT_EQ(reglages.DUP_NY, 1);
    EXPECT_EQ(reglages.DUP_DX, 10.5f);
    EXPECT_EQ(reglages.DUP_DY, 7.f);
    texte("config", "param", 0, "");
    texte("config", "param", 1, "99999");
    LIRE_DUPLICATION(ombrix::test::formes());
    EXPECT_EQ(reglages.DUP_NX, 1);
    EXPECT_EQ(reglages.DUP_NY, 1);  // beyond 16 bits: one copy
}
