// Tests of the text UPA reader, hostile and cut files included.
#include <cmath>
#include <fstream>

#include "fixture_lecteurs.hpp"
#include "suite/textfile.hpp"
#include "suite/upa_code.hpp"
#include "ombrix/types_rendu.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/fiche_reglages.hpp"

using namespace ombrix;

using ReadersLectureTexte = LecteursTest;

TEST_F(ReadersLectureTexte, PlainFileRecordByRecord) {
    lire(donnee("plain.upa"));
    EXPECT_EQ(job.UPA_BINAIRE, 0);
    EXPECT_EQ(job.LIGNE_TITRE, "PIECE");
    EXPECT_FLOAT_EQ(job.ETENDUE_X, 100);
    EXPECT_FLOAT_EQ(job.ETENDUE_Y, 50);
    EXPECT_FLOAT_EQ(job.ETENDUE_Z, 20);
    EXPECT_FLOAT_EQ(job.DEC_X, 12);
    EXPECT_FLOAT_EQ(job.DEC_Y, 5);
    EXPECT_FLOAT_EQ(job.COTE_ENTETE_1, 1.5f);
    EXPECT_FLOAT_EQ(job.COTE_ENTETE_2, 2.5f);
    EXPECT_EQ(job.BR_ON, -1);
    EXPECT_FLOAT_EQ(job.VITESSE_ENTETE_4, 25);
    EXPECT_EQ(job.LIBELLE_MODE, "C-XY");
    EXPECT_EQ(job.MODE_REVOL, 0);
    EXPECT_EQ(job.NB_OPERATIONS, 1);
    EXPECT_FLOAT_EQ(reglages.MARTYR_Z, 5);  // operation title ZMAR 5:ZDEG10
    EXPECT_FLOAT_EQ(reglages.Z_DEGAGEMENT, 10);
    // The caption keeps the path when the name line is "xo,yo,zo".
    EXPECT_EQ(hote_.caption, "Parlo  - " + donnee("plain.upa"));
    attendre({
        {21, 0, 0, 0, 0, 600, 90},    // tool definition, 6 mm at 90 degrees
        {88, 0, 0, 0, 0, 1, 0},       // first operation
        {0, 0, 0, 10, 0, 37000, -1},  // 40: rise to the clearance height
        {0, 10, 0, 0, 0, 1200, 7},
        {0, 0, 0, -2, 0, 1500, 0},      // feed -1: header feed 1
        {0, 25, -12.5f, 3, 0, 800, 0},  // "000": scrambled fields
        {77, 0, 0, 0, 0, 0, 5},         // tool change to tool 5 (CI and DB skipped)
        {0, 0, 0, -10, 0, 37000, -1},   // 41: descent (the null move before is dropped)
        {0, 5, 0, 0, 0, 37000, 0},      // 40 then 41 cancel; feed 0 takes header feed 3
        {0, 0, 2, 0, 0, 37000, 0},      // 37 F3 then 37 F5 cancel; feed capped
        {0, 0, 0, 0, 0, 0, 0},          // the closing move
    });
    EXPECT_EQ(job.NB_MVT_LU, 11);
    ASSERT_EQ(job.NB_OUTILS, 1);
    EXPECT_EQ(job.OUTIL_LETTRE(1), "f");
    EXPECT_FLOAT_EQ(job.OUTIL_DIAMETRE(1), 6);
    EXPECT_FLOAT_EQ(job.OUTIL_DEMI_ANGLE(1), float(90 * PI_VB / 180 / 2));
    EXPECT_EQ(job.OUTIL_NUM(1), 5);
    EXPECT_EQ(job.TYPE_PREMIER_OUTIL, 21);
    EXPECT_FLOAT_EQ(job.DIAM_OUTIL, 6);
    EXPECT_EQ(job.DRAPEAU_OUTILS, -1);
    EXPECT_EQ(ombrix::test::voisins_factices().rendu_etat.MVT_FIN, job.NB_MVT_LU);
    EXPECT_TRUE(hote_.window_enabled);
    EXPECT_FALSE(hote_.busy);
}

TEST_F(ReadersLectureTexte, ScrambledFieldsFollowTheCodeInUse) {
    // The fixture was scrambled with the built-in values; a field scrambled here with
    // the same values reads back to what was written, the sign character included.
    const suite::UpaCode c = suite::upa_code();
    auto brouiller = [&](int32_t v) {
        for (int k = 0; k <= 9; ++k) {
            int64_t m = int64_t(uint32_t(int32_t(std::abs(v) + c.constant)) ^ c.mask);
            m = int64_t(int32_t(uint32_t(m))) + int64_t(k) * c.multiplier;
            if (m >= 0 && m <= 999999999) {
                char buf[16];
                std::snprintf(buf, sizeof buf, "%dx%09lld%c", k, static_cast<long long>(m),
                              v < 0 ? '-' : '+');
                return std::string(buf);
            }
        }
        return std::string();
    };
    auto lignes = *suite::read_text_lines(donnee("plain.upa"));
    for (auto& l : lignes)
        if (l.rfind("000,", 0) == 0)
            l = "000," + brouiller(-70000) + "," + brouiller(1234) + "," + brouiller(0) + ",800,0";
    const fs::path f = dossier_ / "brouille.upa";
    ASSERT_TRUE(suite::write_text_lines(f, lignes));
    lire(f.string());
    ASSERT_GE(job.NB_MVT, 6);
    EXPECT_FLOAT_EQ(job.MVT.X(6), -7.0f);
    EXPECT_FLOAT_EQ(job.MVT.Y(6), 0.1234f);
    EXPECT_FLOAT_EQ(job.MVT.Z(6), 0.0f);
}

TEST_F(ReadersLectureTexte, CutterFileReadsAAndKeepsRapidMovesAsRead) {
    lire(donnee("cutter.upa"));
    EXPECT_EQ(job.MODE_POLAIRE, -1);
    EXPECT_EQ(job.LIBELLE_MODE, "A-XZ");
    EXPECT_FLOAT_EQ(job.A_CAPTURE, 4.5f);  // A before any XY move, with a cutter blade (code 23)
    attendre({
        {23, 0, 0, 0, 0, 1000, 0},
        {0, 1, 0, 0, 2, 500, 0},  // (the move whose A went to the capture is null: not
                                  // stored); the 41 after this one is dropped
        {0, 1, 0, 0, 0, 500, 0},
        {0, 0, 0, 1, 0, 500, 0},  // 40 as read; the record after a 40 is dropped
        {0, 0, 0, 0, 0, 0, 0},
    });
    EXPECT_EQ(job.OUTIL_LETTRE(1), "c");
}

TEST_F(ReadersLectureTexte, LatheTitleReadsTheLatheHeaderAndToolDefinitions) {
    reglages.OUTIL_COURANT = 5;
    lire(donnee("tour.upa"));
    EXPECT_EQ(job.MODE_TOUR, -1);
    EXPECT_EQ(job.NOM_PROGRAMME, "TOUR.upa");  // no second extension
    EXPECT_FLOAT_EQ(job.ETENDUE_X, 12000);     // the line after a name ending in ".upa"
    EXPECT_FLOAT_EQ(job.ETENDUE_Y, 3000);
    EXPECT_EQ(job.SENS_TOUR, -1);
    EXPECT_EQ(reglages.SENS_Y, -1);
    EXPECT_FLOAT_EQ(job.SENS_TOUR_2, 1);
    EXPECT_FLOAT_EQ(reglages.Z_DEGAGEMENT, 0);
    ASSERT_EQ(job.NB_OUTILS, 1);
    EXPECT_EQ(job.OUTIL_LETTRE(1), " 301");
    EXPECT_EQ(job.OUTIL_NUM(1), 5);
    EXPECT_FLOAT_EQ(job.OUTIL_TOUR_Y(1), 0.2f);
    EXPECT_FLOAT_EQ(job.OUTIL_TOUR_Z(1), 3);  // -Z x SENS_TOUR
    EXPECT_EQ(job.OUTIL_TOUR_AVANCE(1), 150);
    EXPECT_EQ(job.OUTIL_TOUR_CYCLE(1), 1);
    EXPECT_FLOAT_EQ(job.OUTIL_DEMI_ANGLE(1), 2.0f);
    EXPECT_EQ(reglages.OUTIL_INDEX, 1);
    attendre({
        {301, 0, 0, 0, 0, 5, 1},
        {77, 0, 0, 0, 0, 0, 5},
        {0, -1, -2, -0.5f, 0, 800, 0},  // lathe feed moves: X and Y negated
        {0, 0, 0, 0, 0, 0, 0},
    });
}

TEST_F(ReadersLectureTexte, RevolutionHeaderWithZeroYExtentDoesNotDivideByZero) {
    lire(donnee("revol.upa"));
    EXPECT_EQ(job.MODE_REVOL, -1);
    EXPECT_FLOAT_EQ(job.REVOL_A, 10);
    EXPECT_FLOAT_EQ(job.REVOL_B, 20);
    ASSERT_EQ(job.NB_MVT, 2);
    EXPECT_FLOAT_EQ(job.MVT.Y(1), 0);
    EXPECT_FLOAT_EQ(job.MVT.A(1), 99999);
    EXPECT_TRUE(std::isfinite(job.MVT.A(1)));
}

TEST_F(ReadersLectureTexte, KinematicsModesComeFromEachFilesHeader) {
    lire(donnee("vide_apres_entete.upa"));
    EXPECT_EQ(job.MODE_PLA, -1);
    EXPECT_EQ(job.LIBELLE_MODE, "XY PLAT");
    // Nothing after the header: the pending record (type -999), then the closing move.
    attendre({{-999, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}});
    lire(donnee("cutter.upa"));
    EXPECT_EQ(job.MODE_PLA, 0);
    EXPECT_EQ(job.MODE_POLAIRE, -1);
    lire(donnee("plain.upa"));
    EXPECT_EQ(job.MODE_PLA, 0);
    EXPECT_EQ(job.MODE_POLAIRE, 0);
    EXPECT_EQ(job.LIBELLE_MODE, "C-XY");
}

TEST_F(ReadersLectureTexte, HeightIsKeptWhenNotAskedFor) {
    job.ETENDUE_Z = 33;
    lire(donnee("plain.upa"), false);
    EXPECT_FLOAT_EQ(job.ETENDUE_Z, 33);
    EXPECT_EQ(etat_fenetre.REDESSIN_DEMANDE, 0);
}

TEST_F(ReadersLectureTexte, BadFilesEndWithTheClosingMoveAndNoCrash) {
    for (const char* nom : {"garbage.upa", "tronque.upa", "vide.upa"}) {
        SCOPED_TRACE(nom);
        lire(donnee(nom));
        ASSERT_GE(job.NB_MVT, 1);
        EXPECT_LE(job.NB_MVT, job.NB_MVT_MAX);
        EXPECT_EQ(mvt(job.NB_MVT).type, 0);
        EXPECT_EQ(mvt(job.NB_MVT).x, 0);
        EXPECT_EQ(mvt(job.NB_MVT).fa, 0);
        EXPECT_TRUE(hote_.window_enabled);
    }
    // The truncated file keeps what it could read of its last record.
    lire(donnee("tronque.upa"));
    ASSERT_EQ(job.NB_MVT, 3);
    EXPECT_FLOAT_EQ(job.MVT.X(1), 10);
    EXPECT_FLOAT_EQ(job.MVT.X(2), 0.5f);
    EXPECT_FLOAT_EQ(job.MVT.Y(2), 0.0012f);
}

TEST_F(ReadersLectureTexte, MissingFileLeavesAnEmptyList) {
    lire(donnee("plain.upa"));
    lire((dossier_ / "absent.upa").string());
    EXPECT_EQ(job.NB_MVT, 0);
    EXPECT_EQ(job.NB_MVT_LU, 0);
    EXPECT_TRUE(hote_.window_enabled);
}

TEST_F(ReadersLectureTexte, StopRequestKeepsTheStoredMovesAndDropsThePending) {
    // A large file: 3000 feed moves after the header.
    auto lignes = *suite::read_text_lines(donnee("vide_apres_entete.upa"));
    for (int i = 0; i < 3000; ++i) lignes.push_back("0,10000,0,0,1000,0");
    const fs::path f = dossier_ / "grand.upa";
    ASSERT_TRUE(suite::write_text_lines(f, lignes));
    struct HoteArret : suite::HeadlessHost {
        int pompes = 0;
        void pump_events() override {
            if (++pompes == 5) ombrix::test::voisins_factices().rendu_etat.ARRET_DEMANDE = -1;
        }
    } hote;
    suite::ScopedHost portee(hote);
    // A button still held down in a view when the read starts: the window lets it go, so
    // that its events, and the stop, are handled.
    ombrix::test::voisins_factices().rendu_etat.DRAPEAU_SOURIS = -1;
    lire(f.string());
    EXPECT_EQ(ombrix::test::voisins_factices().rendu_etat.DRAPEAU_SOURIS, 0);
    EXPECT_EQ(job.CHARGEMENT_INTERROMPU, -1);
    EXPECT_EQ(ombrix::test::voisins_factices().rendu_etat.ARRET_DEMANDE, 0);
    EXPECT_GT(job.NB_MVT, 0);
    EXPECT_LT(job.NB_MVT, 3000);
    EXPECT_EQ(job.NB_MVT % 100, 0);
    EXPECT_FLOAT_EQ(job.MVT.X(job.NB_MVT), 1);  // no closing move after a stop
    EXPECT_NE(hote.status.find(" ko..."), std::string::npos);
}

TEST_F(ReadersLectureTexte, OperationTitleKeys) {
    struct Cas {
        const char* titre;
        float martyr, zdeg, zdeca, ydeca;
        int16_t zaxea;
    };
    for (const Cas& c :
         {Cas{"ZMAR5:ZDEG10", 5, 10, 0, 0, 0}, Cas{"ZDECA2 : YDECA3", 0, 10, 2, 3, 0},
          Cas{"ZAXEA:ZMAR1,5", 1.5f, 10, 0, 0, -1}, Cas{"AUTRE:ZMAR5", 0, 10, 0, 0, 0}}) {
        SCOPED_TRACE(c.titre);
        job = Travail{};
        reglages.MARTYR_Z = 0;
        job.ZAXEA_ACTIF = 0;
        std::string t = REMPLACER(c.titre, ":", " : ");
        LIRE_CLES_ENTETE(job, t, options_lecture(ombrix::test::formes()), rapport_);
        EXPECT_FLOAT_EQ(reglages.MARTYR_Z, c.martyr);
        EXPECT_FLOAT_EQ(reglages.Z_DEGAGEMENT, c.zdeg);
        EXPECT_FLOAT_EQ(job.ZDECA_VALEUR, c.zdeca);
        EXPECT_FLOAT_EQ(job.YDECA_VALEUR, c.ydeca);
        EXPECT_EQ(job.ZAXEA_ACTIF, c.zaxea);
    }
    // ZDEG shows its value in the settings box and unticks "Dégager au plus haut".
    ombrix::test::formes().set_valeur("config", "OPT", 5, -1);
    std::string t = "ZDEG12";
    LIRE_CLES_ENTETE(job, t, options_lecture(ombrix::test::formes()), rapport_);
    EXPECT_FLOAT_EQ(reglages.Z_DEGAGEMENT, 12);
    EXPECT_EQ(controles::config_opt(ombrix::test::formes(), 5), false);
    // SYM centres the stock in Y, shifted by the options the read is given, whatever the
    // settings say meanwhile.
    ombrix::test::formes().set_texte("config", "param", 67, "3");
    OptionsLecture options;
    float centre[2];
    for (int k : {0, 1}) {
        options.decalage_sym = 7 * k;
        t = "SYM";
        LIRE_CLES_ENTETE(job, t, options, rapport_);
        centre[k] = reglages.BRUT_P4;
    }
    EXPECT_FLOAT_EQ(centre[1] - centre[0], 7);
    EXPECT_FLOAT_EQ(float(options_lecture(ombrix::test::formes()).decalage_sym), 3);
}

TEST_F(ReadersLectureTexte, RotateToggleTurnsTheJob) {
    reglages.ROTATION_USINAGE = -1;
    lire(donnee("plain.upa"));
    EXPECT_FLOAT_EQ(job.ETENDUE_X, 50);
    EXPECT_FLOAT_EQ(job.ETENDUE_Y, 100);
    EXPECT_FLOAT_EQ(job.DEC_Y, 12);
    EXPECT_FLOAT_EQ(job.DEC_X, 50 - 5);
}

TEST_F(ReadersLectureTexte, NumberBeyondSinglePrecisionStopsTheReadAndSaysWhere) {
    // vide_apres_entete.upa has 31 lines: the records start on line 32.
    auto lignes = *suite::read_text_lines(donnee("vide_apres_entete.upa"));
    const std::size_t premiere = lignes.size() + 1;
    lignes.push_back("0,10000,0,0,1000,0");
    lignes.push_back("0,0,20000,0,1000,0");
    lignes.push_back("0,1" + std::string(46, '0') + ",0,0,1000,0");  // 47 digits
    lignes.push_back("0,30000,0,0,1000,0");
    const fs::path f = dossier_ / "enorme.upa";
    ASSERT_TRUE(suite::write_text_lines(f, lignes));
    lire(f.string());
    attendre({{0, 1, 0, 0, 0, 1000, 0}, {0, 0, 2, 0, 0, 1000, 0}, {0, 0, 0, 0, 0, 0, 0}});
    EXPECT_EQ(job.CHARGEMENT_INTERROMPU, -1);
    ASSERT_EQ(hote_.messages().size(), 1u);
    EXPECT_NE(hote_.messages()[0].find("nombre trop grand ligne " + std::to_string(premiere + 2)),
              std::string::npos)
        << hote_.messages()[0];
}

TEST_F(ReadersLectureTexte, NegativeStockHeightKeepsTheLastOne) {
    auto lignes = *suite::read_text_lines(donnee("plain.upa"));
    lignes[4] = "10000,5000,-2000,0";
    const fs::path f = dossier_ / "negatif.upa";
    ASSERT_TRUE(suite::write_text_lines(f, lignes));
    job.ETENDUE_Z = 33;
    lire(f.string());
    EXPECT_FLOAT_EQ(job.ETENDUE_Z, 33);
    EXPECT_FLOAT_EQ(job.ETENDUE_X, 100);
}

TEST_F(ReadersLectureTexte, FullMoveListIsSaidAndMarksTheLoadInterrupted) {
    // One more move than the list holds, none of them flat (the thinning folds nothing).
    std::string t;
    const auto entete = *suite::read_text_lines(donnee("vide_apres_entete.upa"));
    for (const auto& l : entete) t += l + "\r\n";
    for (int i = 0; i < 1000000; ++i) t += "0,0,0,10,1000,0\r\n";
    const fs::path f = dossier_ / "long.upa";
    ASSERT_TRUE(suite::write_file_atomic(f, t));
    lire(f.string());
    EXPECT_EQ(job.NB_MVT, 999999);
    EXPECT_EQ(job.CHARGEMENT_INTERROMPU, -1);
    ASSERT_EQ(hote_.messages().size(), 1u);
    EXPECT_NE(hote_.messages()[0].find("999999"), std::string::npos);
}
