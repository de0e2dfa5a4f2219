// Tests of the readers' unit and feed texts, tool files and path helpers.
#include <array>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "fixture_lecteurs.hpp"
#include "ombrix/types_rendu.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/brut.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/formats.hpp"
#include "ombrix/rapport_hote.hpp"
#include "ombrix/reglages.hpp"
#include "ombrix/unites.hpp"
#include "suite/numbers.hpp"

using namespace ombrix;

// Tests the readers' text and tool helpers against shared global settings (reglages) and fixture
// forms: feed-unit factors, feed and dimension texts, adaptive rounding, fractions, tool magazine
// files, stock application, path helpers and program opening. The later tests check that reading
// jobs keeps state apart. Each job holds only its own program's results. A read reports to its
// sink without touching window or host state. A console read through RapportHote ends with the
// same job and settings as a window read. SetUp pins the decimal separator to "." and TearDown
// restores the unit and format settings, because reglages outlives each test.
class ReadersFormats : public LecteursTest {
protected:
    void SetUp() override {
        LecteursTest::SetUp();
        // Pinning the separator makes every expected text independent of the machine's locale;
        // FeedTexts switches to "," itself, and TearDown clears the override with an empty text.
        suite::set_decimal_separator_override(".");
    }
    void TearDown() override {
        suite::set_decimal_separator_override("");
        // The unit text alone does nothing: REGLER_UNITE_VITESSE must run after it so the derived
        // factors follow, or later tests would inherit inches or a speed factor of 1524.
        reglages.UNITE_AVANCE = "mm/min";
        REGLER_UNITE_VITESSE();
        reglages.FACTEUR_VITESSE = 1;
        reglages.MASQUE_COTE = "0.00";
        LecteursTest::TearDown();
    }
};

TEST_F(ReadersFormats, UnitSelection) {
    struct Cas {
        const char* unite;
        float vitesse;
        float unite_l;
        const char* mot;
    };
    // The "Hz" case scales by this reference factor, 0.01 × 60 = 0.6; the other units ignore it.
    reglages.FACTEUR_REF = 0.01f;
    // Expected factors per unit, e.g. m/min gives 1000 and in/s gives 25.4 × 60 = 1524, with inch
    // units also setting the length factor to 25.4 and the word "inch".
    for (const Cas& c : {Cas{"mm/s", 60, 1, "mm"},
                         {"Hz", 0.01f * 60, 1, "mm"},
                         {"mm/min", 1, 1, "mm"},
                         {"m/min", 1000, 1, "mm"},
                         {"in/min", 25.4f, 25.4f, "inch"},
                         {"in/s", 1524, 25.4f, "inch"}}) {
        reglages.UNITE_AVANCE = c.unite;
        REGLER_UNITE_VITESSE();
        EXPECT_FLOAT_EQ(reglages.FACTEUR_VITESSE, c.vitesse) << c.unite;
        EXPECT_EQ(reglages.FACTEUR_UNITE, c.unite_l) << c.unite;
        EXPECT_EQ(reglages.UNITE_LONGUEUR, c.mot) << c.unite;
    }
    // The loop ends on in/s, so the length factor is still 25.4: 25.4 mm shown with the mask
    // "0.00" reads "1.00".
    EXPECT_EQ(FORMAT_COTE(25.4), "1.00");  // in/s: inches
    // An unknown unit keeps the previous speed factor of 1524 but resets the length factor to 1,
    // and FORMAT_VITESSE then gives an empty text for it.
    reglages.UNITE_AVANCE = "furlong";
    REGLER_UNITE_VITESSE();
    EXPECT_FLOAT_EQ(reglages.FACTEUR_VITESSE, 1524);  // unchanged
    EXPECT_EQ(reglages.FACTEUR_UNITE, 1.0f);
    EXPECT_EQ(FORMAT_VITESSE(1000), "");
}

TEST_F(ReadersFormats, FeedTexts) {
    struct Cas {
        const char* unite;
        double v;
        const char* texte;
    };
    // FORMAT_VITESSE reads UNITE_AVANCE directly, without REGLER_UNITE_VITESSE: mm/s 300 gives 300
    // / 60 = 5 shown "5.00", m/min 1500 gives 1.5 shown "1.500", in/min 254 gives 254 / 25.4 = 10.
    for (const Cas& c : {Cas{"mm/min", 300, "300.0"},
                         {"mm/min", 301, "301"},
                         {"mm/s", 300, "5.00"},
                         {"mm/s", 600, "10.0"},
                         {"m/min", 1500, "1.500"},
                         {"in/min", 254, "10.000"},
                         {"in/s", 1524, "1.000"}}) {
        reglages.UNITE_AVANCE = c.unite;
        EXPECT_EQ(FORMAT_VITESSE(c.v), c.texte) << c.unite << " " << c.v;
    }
    // Only the separator changes: the same 300 mm/min text takes the comma.
    suite::set_decimal_separator_override(",");
    reglages.UNITE_AVANCE = "mm/min";
    EXPECT_EQ(FORMAT_VITESSE(300), "300,0");
}

TEST_F(ReadersFormats, AdaptiveRounding) {
    struct Cas {
        double v;
        double r;
    };
    // Per the table, values under 1000 keep three significant digits (0.56789 to 0.568, 123.6 to
    // 124, 0.00012345 to 0.000123), while 1000.4 and 2500.125 come back unrounded.
    for (const Cas& c : {Cas{0.56789, 0.568},
                         {-12.3456, -12.3},
                         {3, 3},
                         {2500.125, 2500.125},
                         {0, 0},
                         {0.0012345, 0.00123},
                         {0.00012345, 0.000123},
                         {123.6, 124},
                         {1000.4, 1000.4}}) {
        EXPECT_DOUBLE_EQ(FORMAT_DECIMALES(c.v), c.r) << c.v;
    }
    // The text overload marks an empty value with "---" and gives an empty text for one that is
    // not a number.
    EXPECT_EQ(FORMAT_DECIMALES(std::string_view("")), "---");
    EXPECT_EQ(FORMAT_DECIMALES(std::string_view("abc")), "");
}

TEST_F(ReadersFormats, FractionsAndFirstWord) {
    // A slash divides; a comma is a decimal mark; a zero or empty denominator gives ±99999 by the
    // numerator's sign, except 0/0, which gives 0.
    EXPECT_FLOAT_EQ(VAL_FRACTION("3/8"), 0.375f);
    EXPECT_FLOAT_EQ(VAL_FRACTION("12,5"), 12.5f);
    EXPECT_FLOAT_EQ(VAL_FRACTION("1/0"), 99999);
    EXPECT_FLOAT_EQ(VAL_FRACTION("-1/"), -99999);
    EXPECT_FLOAT_EQ(VAL_FRACTION("0/0"), 0);
    // The first word comes back in lower case, accented capitals included.
    EXPECT_EQ(PREMIER_MOT("Fraise boule"), "fraise");
    EXPECT_EQ(PREMIER_MOT("DÉTOURAGE"), "détourage");
    EXPECT_EQ(PREMIER_MOT("Foret"), "foret");
}

using ReadersOutils = LecteursTest;

TEST_F(ReadersOutils, MagazineToolFiles) {
    // The magazine file name pads the tool number to two digits (5 reads outil05.SET, 123 reads
    // outil123.SET).
    fs::create_directories(dossier_ / "MAGASIN_USER");
    // Each file has CR LF lines: a skipped first line, the diameter, the shape code, four unused
    // lines, then the angle in degrees on the eighth line.
    auto ecrire = [&](const char* nom, const char* diam, const char* forme, const char* angle) {
        std::ofstream(dossier_ / "MAGASIN_USER" / nom) << "x\r\n"
                                                       << diam << "\r\n"
                                                       << forme << "\r\n0\r\n\r\n\r\n\r\n"
                                                       << angle << "\r\n";
    };
    // Shape 7 gives letter "g" and shape 1 gives "b"; a 90° angle becomes a half angle of π/4 =
    // 0.785398 radians, and the comma diameter 6,35 reads as 6.35 for both diameters.
    ecrire("outil05.SET", "6,35", "7", "90");
    ecrire("outil123.SET", "3", "1", "0");
    job.NUMERO_OUTIL_MAGASIN = 5;
    LIRE_OUTIL_MAGASIN(job);
    EXPECT_EQ(job.LETTRE_OUTIL, "g");
    EXPECT_FLOAT_EQ(job.DIAM_OUTIL, 6.35f);
    EXPECT_FLOAT_EQ(job.DIAM_OUTIL_2, 6.35f);
    EXPECT_NEAR(job.DEMI_ANGLE_OUTIL, 0.785398, 1e-6);
    job.NUMERO_OUTIL_MAGASIN = 123;
    LIRE_OUTIL_MAGASIN(job);
    EXPECT_EQ(job.LETTRE_OUTIL, "b");
    EXPECT_FLOAT_EQ(job.DIAM_OUTIL, 3);
    job.NUMERO_OUTIL_MAGASIN = 9;  // no file: nothing changes
    LIRE_OUTIL_MAGASIN(job);
    EXPECT_EQ(job.LETTRE_OUTIL, "b");
}

TEST_F(ReadersOutils, SmallConversions) {
    // Any nonzero value, not only -1, gives the true text "-1".
    EXPECT_EQ(BOOL_TEXTE(-1), "-1");
    EXPECT_EQ(BOOL_TEXTE(5), "-1");
    EXPECT_EQ(BOOL_TEXTE(0), "0");
    // The ratio text is "numerator/denominator|power"; the second case shows that surrounding
    // blanks are trimmed and that a text without a slash still gives its numerator.
    ombrix::test::formes().set_texte("lptav", "persoTXT3", -1, "3/4|2");
    DECODER_RAPPORT(ombrix::test::formes());
    EXPECT_EQ(reglages.RAPPORT_NUMERATEUR, "3");
    EXPECT_EQ(reglages.RAPPORT_DENOMINATEUR, "4");
    EXPECT_EQ(reglages.RAPPORT_PUISSANCE, 2);
    ombrix::test::formes().set_texte("lptav", "persoTXT3", -1, " 12 ");
    DECODER_RAPPORT(ombrix::test::formes());
    EXPECT_EQ(reglages.RAPPORT_NUMERATEUR, "12");
}

TEST_F(ReadersOutils, StockApplication) {
    ombrix::test::formes().set_valeur("BRUT", "opt_etau", 0, -1);
    ombrix::test::formes().set_valeur("config", "posom", 1, -1);
    reglages.BRUT_P3 = 10;
    reglages.BRUT_P4 = 20;
    reglages.BRUT_P29 = 30;
    reglages.MARTYR_Z = 5;
    reglages.BRUT_P24 = 100;
    job.ETENDUE_Z = 20;
    reglages.DECALAGE_Z_REGLE = 4;
    reglages.DECALAGE_Z_ACTIF = -1;
    // The fixture starts with a probe height of 10, so the zero after APPLIQUER_BRUT shows that
    // applying the stock cleared it.
    ASSERT_FLOAT_EQ(reglages.HAUTEUR_PALPEUR, 10);
    APPLIQUER_BRUT(ombrix::test::formes(), job);
    EXPECT_FLOAT_EQ(reglages.HAUTEUR_PALPEUR, 0) << "the start-up probe height ends with the stock";
    EXPECT_FLOAT_EQ(reglages.ORIGINE_X, 10);
    EXPECT_FLOAT_EQ(reglages.ORIGINE_Y, 20);
    EXPECT_FLOAT_EQ(reglages.Z_PIECE, 5);
    EXPECT_EQ(reglages.SIGNE_OM_X, -1);
    EXPECT_EQ(reglages.SIGNE_OM_Y, 1);
    EXPECT_EQ(controles::brut_param(ombrix::test::formes(), 23), suite::format_mask(75, "0.00"));
    // The applied Z shift takes the set value 4 because the active flag is -1.
    EXPECT_FLOAT_EQ(reglages.DECALAGE_Z_APPLIQUE, 4);
    // With the alternative sacrificial-board origin and MODE_MACHINE -1 the X origin drops to 0;
    // with MODE_MACHINE 0 it takes BRUT_P29, 30.
    reglages.ORIGINE_MARTYR_ALT = -1;
    reglages.MODE_MACHINE = -1;
    APPLIQUER_BRUT(ombrix::test::formes(), job);
    EXPECT_FLOAT_EQ(reglages.ORIGINE_X, 0);
    reglages.MODE_MACHINE = 0;
    APPLIQUER_BRUT(ombrix::test::formes(), job);
    EXPECT_FLOAT_EQ(reglages.ORIGINE_X, 30);
    // For a lathe job, VUE_TOUR sets the camera's elevation to 0.001 above -π/2.
    job.MODE_TOUR = -1;
    Camera camera;
    VUE_TOUR(ombrix::test::formes(), job, true, camera);
    EXPECT_NEAR(camera.VUE_ELEVATION, -PI_VB / 2 + 0.001, 1e-6);
    // Applying the stock left the vice checkbox, set to -1 above, still checked.
    EXPECT_TRUE(controles::coche(ombrix::test::formes(), "BRUT", "opt_etau", 0));
}

TEST_F(ReadersOutils, PathHelpersAndWorkFileCopy) {
    // A path with a folder loses its folder and extension, but a bare name is only trimmed and
    // keeps ".UPA".
    EXPECT_EQ(NOM_FICHIER("C:\\JOBS\\PIECE.UPA"), "PIECE");
    EXPECT_EQ(NOM_FICHIER("  PIECE.UPA "), "PIECE.UPA");
    // With no backslash, the folder is the trimmed input itself.
    EXPECT_EQ(DOSSIER_FICHIER("C:\\JOBS\\PIECE.UPA"), "C:\\JOBS");
    EXPECT_EQ(DOSSIER_FICHIER(" x "), "x");
    // The copy keeps the source's date, and opening records the work file's date.
    const fs::path src = dossier_ / "src.upa";
    fs::copy_file(donnee("plain.upa"), src);
    // Backdating the source by five hours means a copy stamped with the current time would fail
    // the date comparison below.
    fs::last_write_time(src, fs::last_write_time(src) - std::chrono::hours(5));
    ASSERT_TRUE(copier_vers_fichier_travail(src.string()));
    const std::string travail = chemin_fichier_travail();
    EXPECT_EQ(fs::last_write_time(travail), fs::last_write_time(src));
    lire(src.string());
    EXPECT_EQ(reglages.DATE_UPA, date_fichier_texte(travail));
    EXPECT_FALSE(reglages.DATE_UPA.empty());
    // A failed copy leaves the old work file whole.
    EXPECT_FALSE(copier_vers_fichier_travail((dossier_ / "absent.upa").string()));
    EXPECT_TRUE(fs::exists(travail));
}

TEST_F(ReadersOutils, OpeningDispatchesByExtension) {
    const fs::path iso = dossier_ / "prog.iso";
    // The ".iso" extension sends the file to the G-code converter, which sets MODE_ISO to -1 and
    // returns the path it read.
    std::ofstream(iso) << "G0 X1\n";
    RapportNote note;
    EXPECT_EQ(ouvrir_programme(job, iso.string(), options_lecture(ombrix::test::formes()), note),
              iso.string());
    EXPECT_EQ(job.MODE_ISO, -1);
    EXPECT_TRUE(note.a_note("programme: " + iso.string()))
        << "the converter names the program it reads";
    // The same job reopened with a UPA file is reset to milling mode, with plain.upa's 11 moves.
    ouvrir_programme(job, donnee("plain.upa"), options_lecture(ombrix::test::formes()), note);
    EXPECT_EQ(job.MODE_ISO, 0);
    EXPECT_EQ(job.NB_MVT, 11);
    ouvrir_programme(job, (dossier_ / "absent.UPA").string(),
                     options_lecture(ombrix::test::formes()), note);
    EXPECT_EQ(job.MODE_ISO, 0);
    EXPECT_EQ(job.NB_MVT, 0) << "a missing machining file leaves an empty job";
    // Only a name ending in a dot followed by "upa", in any case, is a machining file; "upa" and
    // "fooupa" lack the dot, and "a.upa_" has a trailing character.
    for (const auto& [chemin, usinage] :
         std::vector<std::pair<std::string, bool>>{{"a.upa", true},
                                                   {"C:\\JOBS\\A.UPA", true},
                                                   {"/x/b.Upa", true},
                                                   {"upa", false},
                                                   {"fooupa", false},
                                                   {"a.upa_", false},
                                                   {"a.nc", false}})
        EXPECT_EQ(est_fichier_usinage(chemin), usinage) << chemin;
}

namespace {
// What a read leaves in a job: its moves, its tool rows, its name and kind, its
// kinematics modes, its extents and origin shifts.
struct Releve {
    // Each move keeps type, X, Y, Z, A, C and its three attributes as floats, so two records are
    // equal only when every stored field matches.
    std::vector<std::array<float, 9>> mouvements;
    std::vector<std::tuple<std::string, float, float, int>> outils;
    std::string nom, titre;
    int iso = 0, polaire = 0;
    std::array<int32_t, 4> modes{};  // lathe, cutter, CUT3D, revolution
    std::array<float, 9> cotes{};    // extents, shifts read and placed, polar centre
    bool operator==(const Releve&) const = default;
};
// Moves and tools are indexed from 1 up to their counts, as the job stores them.
Releve relever(const Travail& j) {
    Releve r;
    for (int32_t i = 1; i <= j.NB_MVT; ++i)
        r.mouvements.push_back({float(j.MVT.TYPE(i)), j.MVT.X(i), j.MVT.Y(i), j.MVT.Z(i),
                                j.MVT.A(i), j.MVT.C(i), float(j.MVT.ATTR_A(i)),
                                float(j.MVT.ATTR_B(i)), float(j.MVT.ATTR_C(i))});
    for (int16_t t = 1; t <= j.NB_OUTILS; ++t)
        r.outils.emplace_back(j.OUTIL_LETTRE(t), j.OUTIL_DIAMETRE(t), j.OUTIL_DEMI_ANGLE(t),
                              j.OUTIL_NUM(t));
    r.nom = j.NOM_PROGRAMME;
    r.titre = j.LIGNE_TITRE;
    r.iso = j.MODE_ISO;
    r.polaire = j.MODE_POLAIRE;
    r.modes = {j.MODE_TOUR, j.MODE_CUT, j.MODE_CUT3D, j.MODE_REVOL};
    r.cotes = {j.ETENDUE_X, j.ETENDUE_Y, j.ETENDUE_Z, j.DEC_X_LU, j.DEC_Y_LU,
               j.DEC_X,     j.DEC_Y,     j.DEC_OP_X,  j.DEC_OP_Y};
    return r;
}
}  // namespace

TEST_F(ReadersOutils, JobsLiveSideBySide) {
    // Two different G-code programs and three UPA jobs (milling, lathe, revolution),
    // each first read alone.
    const std::string programmes[] = {donnee("fraisage.iso"), donnee("helice_g18.iso"),
                                      donnee("plain.upa"), donnee("tour.upa"), donnee("revol.upa")};
    // A fresh Travail per program gives the reference result of each program read alone.
    std::vector<Releve> seuls;
    for (const std::string& p : programmes) {
        Travail seul;
        ouvrir_programme(seul, p, options_lecture(ombrix::test::formes()), rapport_);
        seuls.push_back(relever(seul));
    }
    // These checks make sure the reference results differ, so the equality below could not pass
    // with every job holding the same content.
    EXPECT_NE(seuls[0].mouvements, seuls[1].mouvements);
    EXPECT_EQ(seuls[1].nom, programmes[1]);
    EXPECT_EQ(seuls[2].iso, 0);
    EXPECT_NE(seuls[0].titre, seuls[2].titre);
    EXPECT_NE(seuls[0].cotes, seuls[2].cotes);
    EXPECT_NE(seuls[2].cotes, seuls[4].cotes);
    EXPECT_NE(seuls[3].modes[0], 0) << "lathe";
    EXPECT_NE(seuls[4].modes[3], 0) << "revolution";
    EXPECT_EQ(seuls[2].modes, (std::array<int32_t, 4>{})) << "milling";
    // Read one after the other into jobs that all live on: each job still holds what
    // its own program gave.
    std::vector<Travail> jobs(std::size(programmes));
    for (std::size_t k = 0; k < jobs.size(); ++k)
        ouvrir_programme(jobs[k], programmes[k], options_lecture(ombrix::test::formes()), rapport_);
    for (std::size_t k = 0; k < jobs.size(); ++k)
        EXPECT_EQ(relever(jobs[k]), seuls[k]) << programmes[k];
    EXPECT_GT(jobs[0].NB_MVT, 3);
    EXPECT_EQ(jobs[0].NB_OUTILS, 1);
    EXPECT_EQ(job.NB_MVT, 0) << "the fixture's own job was left alone";
}

// A read tells its sink what the window is to show and ask, and touches neither the host
// nor the settings nor the window's state: a job, a path, options and a recording sink are
// all it needs, and the moves take the clearance the sink gives.
TEST_F(ReadersOutils, AReadReportsToItsSinkAndTouchesNoWindow) {
    // The clearance control's text before any read, compared at the end.
    const std::string clearance = controles::texte(ombrix::test::formes(), "config", "param", 7);
    // The settings and the window's state a read may change, away from what it would write.
    reglages.Z_DEGAGEMENT = 3, reglages.APPROCHE_DZ = 1, reglages.APPROCHE_V = 50;
    reglages.MARTYR_Z = reglages.Z_PIECE = 4, reglages.BRUT_P4 = reglages.ORIGINE_Y = 2,
    reglages.SENS_Y = -1;
    reglages.DATE_UPA = "hier", reglages.VITESSE_BROCHE = 5, reglages.OUTIL_INDEX = 3,
    reglages.UNITE_AVANCE = "mm/s";
    ombrix::test::voisins_factices().rendu_etat.choix.MODES_VUES.vues_2d(true);
    ombrix::test::voisins_factices().rendu_etat.DRAPEAU_SOURIS = -1,
    etat_fenetre.DRAPEAU_CLAVIER = -1;
    // The snapshot turns every watched setting and window flag into text so that before and after
    // compare as a single vector.
    auto etat = [this] {
        auto t = [](float v) { return suite::single_text(v); };
        return std::vector<std::string>{
            t(reglages.Z_DEGAGEMENT),
            t(reglages.APPROCHE_DZ),
            t(reglages.APPROCHE_V),
            t(reglages.MARTYR_Z),
            t(reglages.Z_PIECE),
            t(reglages.BRUT_P4),
            t(reglages.ORIGINE_Y),
            std::to_string(reglages.SENS_Y),
            reglages.DATE_UPA,
            std::to_string(reglages.VITESSE_BROCHE),
            std::to_string(reglages.OUTIL_INDEX),
            reglages.UNITE_AVANCE,
            std::to_string(ombrix::test::voisins_factices().rendu_etat.choix.MODES_VUES.trois_d()) +
                std::to_string(ombrix::test::voisins_factices().rendu_etat.choix.MODES_VUES.iso()),
            std::to_string(ombrix::test::voisins_factices().rendu_etat.DRAPEAU_SOURIS),
            std::to_string(etat_fenetre.DRAPEAU_CLAVIER)};
    };
    const std::vector<std::string> avant = etat();

    RapportNote upa;
    // The sink answers the clearance with 7, and the third move's Z takes it, not the settings'
    // clearance of 3.
    upa.degagement_ = {7, 0, 30};
    ouvrir_programme(job, donnee("plain.upa"), options_lecture(ombrix::test::formes()), upa);
    EXPECT_EQ(job.NB_MVT, 11);
    EXPECT_FLOAT_EQ(job.MVT.Z(3), 7) << "the clearance the sink gave";
    // In this order, other notes between them.
    auto suite_de = [](const std::vector<std::string>& notes, std::vector<std::string> attendu) {
        auto p = notes.begin();
        for (const std::string& a : attendu) {
            p = std::find(p, notes.end(), a);
            if (p == notes.end()) return a;
        }
        return std::string();
    };
    EXPECT_EQ(suite_de(upa.notes,
                       {"fenetre: 0", "sens_y: 1", "date_travail", "minuterie: 0", "degagement: 20",
                        "legende: Parlo  - " + donnee("plain.upa"), "sans_compas", "redessiner",
                        "z_martyr: 5", "z_degagement: 10", "degagement: 20", "appliquer_brut: 20",
                        "outils_lus: 1", "reglages_apres_lecture", "fenetre: 1",
                        "programme_lu: 11 listes", "minuterie: 1", "usinage_ouvert: PIECE"}),
              "")
        << "missing or out of order";

    // A program long enough to be read as a long one.
    const fs::path iso = dossier_ / "prog.iso";
    {
        std::ofstream o(iso);
        o << "G0 X1\nG1 Z-2\n";
        // 150 comment lines of 81 bytes make the file about 12,150 bytes long, enough to be read
        // as a long program.
        for (int k = 0; k < 150; ++k) o << "(" << std::string(78, 'c') << ")\n";
        o << "M30\n";
    }
    RapportNote gcode;
    // The sink answers the stock-height question with 30, which ends up in ETENDUE_Z.
    gcode.reponse = "30";
    ouvrir_programme(job, iso.string(), options_lecture(ombrix::test::formes()), gcode);
    // Unlike the UPA read, the G-code notes are compared whole, in their exact order.
    EXPECT_EQ(gcode.notes,
              (std::vector<std::string>{"minuterie: 0", "lecture_longue", "clavier_libre",
                                        "programme: " + iso.string(), "hauteur_brut: 20",
                                        "appliquer_brut: 30", "fenetre: 1", "minuterie: 1"}));
    EXPECT_FLOAT_EQ(job.ETENDUE_Z, 30);

    // The host saw no message and no caption change: all went to the sink.
    EXPECT_TRUE(hote_.log.empty()) << hote_.log.front();
    EXPECT_EQ(hote_.caption, "");
    EXPECT_EQ(controles::texte(ombrix::test::formes(), "config", "param", 7), clearance);
    EXPECT_EQ(etat(), avant);
}

namespace {
// The settings a read changes, as the settings dialogs and the views read them.
std::vector<std::string> reglages_lus() {
    // Collects both the global settings and the form controls, since a read may write to either.
    auto t = [](float v) { return suite::single_text(v); };
    return {t(reglages.Z_DEGAGEMENT),
            t(reglages.Z_PIECE),
            t(reglages.MARTYR_Z),
            t(reglages.ORIGINE_X),
            t(reglages.ORIGINE_Y),
            std::to_string(reglages.LIMITE_E),
            reglages.RAPPORT_NUMERATEUR,
            controles::texte(ombrix::test::formes(), "config", "param", 7),
            t(float(controles::valeur(ombrix::test::formes(), "config", "OPT", 5))),
            t(float(controles::valeur(ombrix::test::formes(), "config", "OPT", 51))),
            controles::brut_param(ombrix::test::formes(), 4),
            controles::brut_param(ombrix::test::formes(), 21),
            controles::brut_param(ombrix::test::formes(), 23),
            controles::brut_param(ombrix::test::formes(), 24)};
}
}  // namespace

// A console tool reports its reads to RapportHote: it gets the job and the settings the
// window gets, the window's own state aside.
TEST_F(ReadersOutils, AConsoleReadGivesTheJobAndSettingsOfTheWindow) {
    // Each read starts from a clean state with the same seeds: clearance "3", compass option on,
    // ratio "3/4|2", a feed limit of 1234 and a stock origin parameter of 7.
    auto depart = [] {
        test::etat_propre();
        // A clearance, a feed limit and a split ratio that the reads replace, and a stock
        // they apply.
        ombrix::test::formes().set_texte("config", "param", 7, "3");
        ombrix::test::formes().set_valeur("config", "OPT", 51, -1);
        ombrix::test::formes().set_texte("lptav", "persoTXT3", -1, "3/4|2");
        reglages.COURSE_Z = 200;
        reglages.LIMITE_E_INITIALE = 1234;
        reglages.BRUT_P10 = 7;
    };
    for (const char* nom : {"plain.upa", "tour.upa", "revol.upa", "cutter.upa", "fraisage.iso"}) {
        SCOPED_TRACE(nom);
        depart();
        Travail fenetre;
        ouvrir_programme(fenetre, donnee(nom), options_lecture(ombrix::test::formes()), rapport_);
        const std::vector<std::string> reglages_fenetre = reglages_lus();
        depart();
        Travail console;
        // The console sink wraps the same forms and the options come from its controls, so both
        // reads see the same input.
        RapportHote rapport(ombrix::test::formes());
        ouvrir_programme(console, donnee(nom), options_lecture(rapport.controles()), rapport);
        EXPECT_EQ(relever(console), relever(fenetre));
        EXPECT_EQ(reglages_lus(), reglages_fenetre);
        // BRUT_P10, seeded as 7, becomes the X origin in both paths.
        EXPECT_FLOAT_EQ(reglages.ORIGINE_X, 7) << "the stock is applied";
        if (est_fichier_usinage(nom)) {
            // The end of a machining file's read: the feed limit and the split ratio anew.
            EXPECT_EQ(reglages.LIMITE_E, 1234);
            EXPECT_EQ(reglages.RAPPORT_NUMERATEUR, "3");
        }
        if (std::string(nom) == "plain.upa") {
            // The header's clearance went to the settings, and from there to the moves.
            EXPECT_EQ(controles::texte(ombrix::test::formes(), "config", "param", 7), "10");
            EXPECT_FLOAT_EQ(console.MVT.Z(3), 10);
            // The compass option, set to -1 in depart, has been turned off by the read.
            EXPECT_FALSE(controles::config_opt(ombrix::test::formes(), 51)) << "the compass is off";
        }
    }
}
