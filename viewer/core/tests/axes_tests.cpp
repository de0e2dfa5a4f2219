// Tests of the axis factors, pulse conversions and speed bounds.
#include "core_fixture.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/axes.hpp"
#include "suite/numbers.hpp"

using namespace ombrix;

// Shares CoreTest's setup; texte and valeur set controls, and lu reads a control's text back.
class Axes : public CoreTest {};

// "1/200" is read as a fraction, 0.005; with inch units the same box gives 0.005 × 25.4 = 0.127,
// so the reference follows FACTEUR_UNITE.
TEST_F(Axes, ReferenceFactorFromAFractionAndTheUnit) {
    texte("lptav", "mmpas", -1, "1/200");
    CALCUL_FACTEURS_AXES(ombrix::test::formes(), job);
    EXPECT_FLOAT_EQ(reglages.FACTEUR_REF, 0.005f);
    reglages.FACTEUR_UNITE = 25.4f;
    CALCUL_FACTEURS_AXES(ombrix::test::formes(), job);
    EXPECT_FLOAT_EQ(reglages.FACTEUR_REF, 0.127f);
}

// With a reference of 0.01, Y's "0,02" (comma separator) and Z's "1/50" both make 100 pulses worth
// 2 mm, while X, with the reference alone, makes them worth 1 mm.
TEST_F(Axes, PulseMillimetreConversions) {
    texte("lptav", "mmpas", -1, "0.01");
    texte("lptav", "param", 11, "0,02");
    texte("lptav", "param", 12, "1/50");
    CALCUL_FACTEURS_AXES(ombrix::test::formes(), job);
    EXPECT_NEAR(PAS_VERS_MM_Y(100), 2.0, 1e-6);
    EXPECT_EQ(MM_VERS_PAS_Y(2), 100);
    EXPECT_NEAR(PAS_VERS_MM_Z(100), 2.0, 1e-6);
    EXPECT_EQ(MM_VERS_PAS_Z(2), 100);
    EXPECT_NEAR(PAS_VERS_MM_X(100), 1.0, 1e-6);

    // An empty Y box: the factor becomes 99999 with the reference's sign.
    texte("lptav", "param", 11, "");
    // An empty Y box gives 99999 as Y's factor, and 99999 pulses then come to 0.01 mm whatever the
    // reference's sign.
    CALCUL_FACTEURS_AXES(ombrix::test::formes(), job);
    EXPECT_EQ(reglages.FACTEUR_Y, 99999.f);
    EXPECT_NEAR(PAS_VERS_MM_Y(99999), 0.01, 1e-6);
    texte("lptav", "mmpas", -1, "-0.01");
    CALCUL_FACTEURS_AXES(ombrix::test::formes(), job);
    EXPECT_EQ(reglages.FACTEUR_Y, -99999.f);
    EXPECT_NEAR(PAS_VERS_MM_Y(99999), 0.01, 1e-6);

    // An empty reference: every pulse is 0 mm and mm give +-99999 pulses.
    texte("lptav", "mmpas", -1, "");
    // A zero reference makes every pulse-to-mm conversion 0, and the reverse saturates at ±99999
    // with the sign of the length.
    CALCUL_FACTEURS_AXES(ombrix::test::formes(), job);
    EXPECT_EQ(reglages.FACTEUR_REF, 0.f);
    for (auto f : {PAS_VERS_MM_X, PAS_VERS_MM_Y, PAS_VERS_MM_Z, PAS_VERS_MM_A, PAS_VERS_MM_C})
        EXPECT_EQ(f(1234), 0);
    EXPECT_EQ(MM_VERS_PAS_X(5), 99999);
    EXPECT_EQ(MM_VERS_PAS_X(-5), -99999);
}

// With a factor of 1, mm map to pulses one to one, so the cases show the rounding alone: 2.5 gives
// 2, 3.5 gives 4 and -2.5 gives -2.
TEST_F(Axes, WholePulsesRoundHalfToEvenAndReportOverflow) {
    reglages.FACTEUR_REF = 1;
    struct Case {
        double mm;
        int32_t pas;
    };
    for (auto c : {Case{2.5, 2}, {3.5, 4}, {-2.5, -2}, {0.49, 0}, {1e6, 1000000}})
        EXPECT_EQ(MM_VERS_PAS_X(c.mm), c.pas) << c.mm;
    reglages.FACTEUR_REF = 1e-6f;
    // 1e6 mm at 1e-6 per pulse is about 1e12 pulses, past 32 bits, so the conversion throws
    // OverflowError.
    EXPECT_THROW(MM_VERS_PAS_X(1e6), suite::OverflowError);
}

// A rotary axis gives degrees from its pulses per turn: 900 of 3600 is 90°, -100 of 400 is -90°,
// and zero pulses per turn gives 0.
TEST_F(Axes, RotaryAxesInDegrees) {
    reglages.A_ROTATIF = -1;
    reglages.PAS_TOUR_A = 3600;
    EXPECT_DOUBLE_EQ(PAS_VERS_DEG_A(900), 90);
    reglages.PAS_TOUR_A = 0;
    EXPECT_EQ(PAS_VERS_DEG_A(900), 0);
    reglages.C_ROTATIF = -1;
    reglages.PAS_TOUR_C = 400;
    EXPECT_DOUBLE_EQ(PAS_VERS_DEG_C(-100), -90);
    // Not rotary: millimetres.
    reglages.A_ROTATIF = 0;
    // Not rotary, the result follows FACTEUR_REF and FACTEUR_A as a length: 100 pulses come out as
    // 2.
    reglages.FACTEUR_REF = 0.01f;
    reglages.FACTEUR_A = 0.5f;
    EXPECT_NEAR(PAS_VERS_DEG_A(100), 2.0, 1e-6);
}

// echecs_attendus_ holds the failure text that the last case's step is expected to report.
TEST_F(Axes, SpeedBounds) {
    echecs_attendus_ = {"axes.cpp: overflow: value does not fit in 32 bits"};
    struct Case {
        int32_t courante;
        float limite, maxi;
        int16_t inactif;
        int32_t attendu;
    };
    // Each row gives the current speed, limit, maximum and idle flag. With the flag clear the
    // speed is raised to the limit and then cut to the maximum; with it set to -1 the speed stays
    // as given.
    for (auto c : {Case{5, 10, 37000, 0, 10},
                   {40000, 10, 37000, 0, 37000},
                   {500, 10, 37000, 0, 500},
                   {5, 10, 37000, -1, 5},
                   {40000, 10, 37000, -1, 40000},
                   {50, 100, 80, 0, 80},         // the maximum is applied last and wins
                   {5, 10.5f, 37000, 0, 10}}) {  // rounded half to even
        reglages.VITESSE_COURANTE = c.courante;
        reglages.VITESSE_LIMITE = c.limite;
        reglages.VITESSE_MAXI = c.maxi;
        reglages.INDIC_INACTIF = c.inactif;
        BORNER_VITESSE();
        EXPECT_EQ(reglages.VITESSE_COURANTE, c.attendu) << c.courante;
    }
    struct Lpt {
        int32_t interface;
        float limite;
        int32_t attendu;
    };
    // The interface speed is raised to 2 when the limit is 0, or to the limit when that is higher,
    // and 90000 is not capped.
    for (auto c : {Lpt{1, 0, 2}, {5, 10, 10}, {-7, 0, 2}, {90000, 10, 90000}}) {
        reglages.VITESSE_INTERFACE = c.interface;
        reglages.VITESSE_LIMITE = c.limite;
        BORNER_VITESSE_LPT();
        EXPECT_EQ(reglages.VITESSE_INTERFACE, c.attendu) << c.interface;
    }
    // A maximum beyond a Long fails its step without harm.
    reglages.VITESSE_COURANTE = 2000000000;
    reglages.VITESSE_MAXI = 1e12f;
    reglages.VITESSE_LIMITE = 3e9f;
    reglages.INDIC_INACTIF = 0;
    // A 3e9 limit does not fit in a Long, so the step fails with the listed overflow and the
    // current speed is left unchanged.
    BORNER_VITESSE();
    EXPECT_EQ(reglages.VITESSE_COURANTE, 2000000000);
}

// Box 27 sets CONFIG_P27: 0.1 rises to 0.2, 5 falls to 1.0, and an empty or non-number box gives
// 0.2. 0.01 in inch units becomes 0.254 and is shown back as 0.25.
TEST_F(Axes, SettingP27IsBoundedAndShown) {
    struct Case {
        const char* box;
        float unite;
        float setting;
        const char* shown;
    };
    for (auto c : {Case{"0.1", 1, 0.2f, "0.2"},
                   {"5", 1, 1.0f, "1.0"},
                   {"0.555", 1, 0.555f, "0.56"},
                   {"", 1, 0.2f, "0.2"},
                   {"abc", 1, 0.2f, "0.2"},
                   {"0.01", 25.4f, 0.254f, "0.25"}}) {
        texte("config", "param", 27, c.box);
        reglages.FACTEUR_UNITE = c.unite;
        REGLE_P27(ombrix::test::formes());
        EXPECT_FLOAT_EQ(reglages.CONFIG_P27, c.setting) << c.box;
        EXPECT_EQ(lu("config", "param", 27), c.shown) << c.box;
    }
}

// Scales come from boxes 31, 30 and 29; OPT 4 turns scaling on, and opte chooses one common scale
// taken from box 31 or one scale per axis.
TEST_F(Axes, DrawingScales) {
    echecs_attendus_ = {"axes.cpp: overflow: value does not fit in a Single"};
    texte("config", "param", 31, "2");
    texte("config", "param", 30, "3");
    texte("config", "param", 29, "4");
    CALCUL_FACTEURS_AXES(ombrix::test::formes(), job);
    EXPECT_EQ(reglages.ECHELLE_X, 1.f);  // scaling off
    valeur("config", "OPT", 4, -1);
    valeur("config", "opte", 1, -1);  // one scale for XYZ
    CALCUL_FACTEURS_AXES(ombrix::test::formes(), job);
    EXPECT_EQ(reglages.ECHELLE_X, 2.f);
    EXPECT_EQ(reglages.ECHELLE_Y, 2.f);
    EXPECT_EQ(reglages.ECHELLE_Z, 2.f);
    EXPECT_EQ(reglages.ECHELLE_AUX, 1.f);
    // In CUT3D mode the auxiliary scale follows as well; with separate scales Z then takes X's
    // value instead of box 29's.
    job.MODE_CUT3D = -1;
    CALCUL_FACTEURS_AXES(ombrix::test::formes(), job);
    EXPECT_EQ(reglages.ECHELLE_AUX, 2.f);
    valeur("config", "opte", 0, -1);  // separate scales
    CALCUL_FACTEURS_AXES(ombrix::test::formes(), job);
    EXPECT_EQ(reglages.ECHELLE_Y, 3.f);
    EXPECT_EQ(reglages.ECHELLE_Z, 2.f);  // CUT3D: Z takes X
    EXPECT_EQ(reglages.ECHELLE_AUX, 3.f);
    job.MODE_CUT3D = 0;
    CALCUL_FACTEURS_AXES(ombrix::test::formes(), job);
    EXPECT_EQ(reglages.ECHELLE_Z, 4.f);
    // A box beyond a Single fails its own step only.
    texte("config", "param", 30, std::string(40, '9'));
    CALCUL_FACTEURS_AXES(ombrix::test::formes(), job);
    EXPECT_EQ(reglages.ECHELLE_X, 2.f);
    EXPECT_EQ(reglages.ECHELLE_Y, 1.f);
    EXPECT_EQ(reglages.ECHELLE_Z, 4.f);
}
