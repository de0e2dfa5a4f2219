// Tests of the window's services that run without it: gauge, recent files, prompts.
#include <fstream>

#include "core_fixture.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/fenetre_services.hpp"
#include "ombrix/fenetres_reglages.hpp"
#include "ombrix/mouvements.hpp"

namespace fs = std::filesystem;
using namespace ombrix;

// Runs on the fixture's fake window, whose job and window state the gauge, recent-file and timer
// services change.
class FenetreServices : public CoreTest {};

// The expected widths show a full bar of 2460 for a complete count, a share of it in between, and
// a smallest width of 2.46 for a count of 0 once the gauge has moved; a count above the total and
// a zero total both give the full bar.
TEST_F(FenetreServices, ProgressGauge) {
    struct Step {
        int32_t n, total;
        float largeur;
    };
    // -1 is a width no call writes, so finding it afterwards shows that a call left the bar alone.
    etat_fenetre.pres.ggv_width = -1;
    JAUGE_PROGRES(ombrix::test::voisins_factices(), ombrix::test::voisins_factices().etat(), 0, 10);
    EXPECT_EQ(etat_fenetre.pres.ggv_width, -1.f);  // the first count 0 changes nothing
    // The cases run in order on one gauge, each count differing from the one before, so every call
    // redraws: 5 of 10 gives half of 2460, which is 1230.
    for (auto s :
         {Step{5, 10, 1230}, {0, 10, 2.46f}, {20, 10, 2460}, {3, 0, 2460}, {1, 1000000, 2.46f}}) {
        JAUGE_PROGRES(ombrix::test::voisins_factices(), ombrix::test::voisins_factices().etat(),
                      s.n, s.total);
        EXPECT_FLOAT_EQ(etat_fenetre.pres.ggv_width, s.largeur) << s.n << "/" << s.total;
    }
    JAUGE_PROGRES(ombrix::test::voisins_factices(), ombrix::test::voisins_factices().etat(), 5, 10);
    // With 5 of 10 already shown, marking the bar -1 and repeating 5 of 10 shows that a call with
    // the same count as the last one skips the redraw.
    etat_fenetre.pres.ggv_width = -1;
    JAUGE_PROGRES(ombrix::test::voisins_factices(), ombrix::test::voisins_factices().etat(), 5, 10);
    EXPECT_EQ(etat_fenetre.pres.ggv_width, -1.f);  // same count again

    // JAUGE_PROGRES_0 measures against VITESSE_MAXI: 500 of 1000 gives 1230, half the bar, and a
    // negative value gives 0 where the counted gauge keeps 2.46.
    reglages.VITESSE_MAXI = 1000;
    JAUGE_PROGRES_0(ombrix::test::voisins_factices(), ombrix::test::voisins_factices().etat(), 500,
                    false);
    EXPECT_FLOAT_EQ(etat_fenetre.pres.ggv_width, 1230);
    JAUGE_PROGRES_0(ombrix::test::voisins_factices(), ombrix::test::voisins_factices().etat(), -5,
                    false);
    EXPECT_EQ(etat_fenetre.pres.ggv_width, 0.f);  // floor 0, not 1
    // RAZ_JAUGE empties the bar even from 700 with jauge0_dernier at 0.
    etat_fenetre.pres.ggv_width = 700;
    etat_fenetre.pres.jauge0_dernier = 0;
    RAZ_JAUGE(ombrix::test::voisins_factices(), ombrix::test::voisins_factices().etat());
    EXPECT_EQ(etat_fenetre.pres.ggv_width, 0.f);
}

// Puts a PRES form with the GGV picture box under the services, so the widths must reach that
// control itself and not only the stored state.
TEST_F(FenetreServices, ProgressGaugeMovesTheMainWindowsBar) {
    auto pres = std::make_unique<suite::forms::Form>("PRES");
    pres->add<suite::forms::Panel>("PAN_GG").add<suite::forms::PictureBox>("GGV").move(0, 0, 0,
                                                                                       300);
    auto forme = fenetres::charger_pres(std::move(pres));
    ombrix::test::voisins_factices().formes().poser_pres(forme.get());
    suite::forms::Control& barre = ombrix::test::Pres().control("GGV");
    JAUGE_PROGRES(ombrix::test::voisins_factices(), ombrix::test::voisins_factices().etat(), 5, 10);
    EXPECT_FLOAT_EQ(float(barre.width()), 1230);
    JAUGE_PROGRES(ombrix::test::voisins_factices(), ombrix::test::voisins_factices().etat(), 10,
                  10);
    EXPECT_FLOAT_EQ(float(barre.width()), 2460);
    RAZ_JAUGE(ombrix::test::voisins_factices(), ombrix::test::voisins_factices().etat());
    EXPECT_FLOAT_EQ(float(barre.width()), 0);
    // The form is freed at the end of the test, so the fake window must stop pointing at it here.
    ombrix::test::voisins_factices().formes().poser_pres(nullptr);
}

// Entries 0 to 6 of mnuselect hold the recent list; only the added path is checked on disk, so a
// and b stay in the list without files.
TEST_F(FenetreServices, RecentFiles) {
    const fs::path dir = dossier_programme();
    auto fichier = [&](const char* nom) {
        std::ofstream(dir / nom) << "x";
        return (dir / nom).string();
    };
    auto entrees = [] {
        std::vector<std::string> v;
        for (int i = 0; i <= 6; ++i)
            v.push_back(controles::texte(ombrix::test::formes(), "PRES", "mnuselect", i));
        return v;
    };
    auto remplir = [&](std::vector<std::string> v) {
        for (int i = 0; i <= 6; ++i) texte("PRES", "mnuselect", i, v[i]);
    };
    const std::string a = (dir / "a.upa").string(), b = (dir / "b.upa").string();
    const std::string B = fichier("B.UPA");
    // b.upa differs from B.UPA only by case, so adding B drops it as the same file; the "..."
    // fillers of the first six slots come out empty and hidden, while slot 6 keeps its text and
    // stays shown.
    remplir({a, b, "...", "...", "...", "...", "..."});
    MAJ_RECENTS(ombrix::test::voisins_factices(), B);
    EXPECT_EQ(entrees(), (std::vector<std::string>{B, a, "", "", "", "", "..."}));
    EXPECT_EQ(recents_visibles(ombrix::test::formes()),
              (std::array<bool, 7>{true, true, false, false, false, false, true}));

    std::vector<std::string> plein;
    for (char c = 'a'; c <= 'g'; ++c)
        plein.push_back((dir / (std::string(1, c) + ".upa")).string());
    // With all seven slots full, x goes first and the others shift down, so g, the last one, falls
    // off.
    remplir(plein);
    const std::string x = fichier("x.upa");
    MAJ_RECENTS(ombrix::test::voisins_factices(), x);
    std::vector<std::string> attendu{x};
    attendu.insert(attendu.end(), plein.begin(), plein.begin() + 6);
    EXPECT_EQ(entrees(), attendu);
    MAJ_RECENTS(ombrix::test::voisins_factices(), x);  // already first: stays first, not repeated
    EXPECT_EQ(entrees(), attendu);

    // Missing files and paths without a "." change nothing.
    fs::create_directories(dir / "nodot");
    std::ofstream(dir / "nodot" / "job") << "x";
    // A path that is not on disk, a file named without any dot and an empty path are all refused
    // before the list moves.
    MAJ_RECENTS(ombrix::test::voisins_factices(), (dir / "missing.upa").string());
    MAJ_RECENTS(ombrix::test::voisins_factices(), (dir / "nodot" / "job").string());
    MAJ_RECENTS(ombrix::test::voisins_factices(), "");
    EXPECT_EQ(entrees(), attendu);
    fs::remove_all(dir);
}

// While DEMARRAGE holds what the reset gives it, neither REGLER_TIMER nor ACTIVER_TIMER changes
// tim_enabled; once it is 0, both act.
TEST_F(FenetreServices, TimerSwitchesWaitForTheEndOfStartUp) {
    etat_fenetre.pres.tim_enabled = true;
    REGLER_TIMER(ombrix::test::voisins_factices().etat(), false);
    EXPECT_TRUE(etat_fenetre.pres.tim_enabled);
    etat_fenetre.pres.tim_enabled = false;
    ACTIVER_TIMER(ombrix::test::voisins_factices().etat());
    EXPECT_FALSE(etat_fenetre.pres.tim_enabled);
    etat_fenetre.DEMARRAGE = 0;
    ACTIVER_TIMER(ombrix::test::voisins_factices().etat());
    EXPECT_TRUE(etat_fenetre.pres.tim_enabled);
    REGLER_TIMER(ombrix::test::voisins_factices().etat(), false);
    EXPECT_FALSE(etat_fenetre.pres.tim_enabled);
}

// AIDE_MACROS overwrites its argument instead of appending to it and returns the same text; every
// line ends with "\n\r", line feed before carriage return.
TEST_F(FenetreServices, MacroHelpText) {
    std::string t = "old";
    std::string r = AIDE_MACROS(t);
    const std::string s = "\n\r";
    EXPECT_EQ(t, "MACROS disponibles...:" + s + s + "BON BOFF P1ON P1OFF P2ON P2OFF MOTON MOTOFF" +
                     s + "T(s) O(n) STOP PAUSE MEM/GOMEM(1 à 9)" + s +
                     "000 SETX0 SETY0 SETZ0 SETA0 SETC0" + s + s +
                     "OP ZOP OPRG PCO AOP COP YOP XOP PDD ZMAX ZD" + s +
                     "PALP OM OMX OMY OMZ OMA OMC" + s + "+XB -XB +YB -YB +ZB -ZB +ZMAR -ZMAR" + s +
                     s + "(ex: T5=tempo 5s, O3=chtg outil n°3)" + s);
    EXPECT_EQ(r, t);
}

TEST_F(FenetreServices, ValuePromptKeysAndMoveArrays) {
    // The returned value comes from "12,5", its comma read as the decimal point, while
    // VALEUR_SAISIE receives the second argument.
    EXPECT_DOUBLE_EQ(SAISIE_VALEUR(ombrix::test::voisins_factices().etat(), "unused", "b", "12,5"),
                     12.5);
    EXPECT_EQ(etat_fenetre.VALEUR_SAISIE, "b");
    // RAZ_TOUCHES stores the released key code and the shift state as given.
    RAZ_TOUCHES(ombrix::test::voisins_factices().etat(), 118, 1);
    EXPECT_EQ(etat_fenetre.TOUCHE_RELACHEE, 118);
    EXPECT_EQ(etat_fenetre.ETAT_MAJ_TOUCHE, 1);
    int appels = 0;
    ombrix::test::voisins_factices().sur_varip_ena = [&] { ++appels; };
    RAFRAICHIR_VARIP(ombrix::test::voisins_factices());
    EXPECT_EQ(appels, 1);

    // A Travail of its own, so resizing leaves the fixture's job alone; growing from 2000 to 4000
    // keeps the values already set, at index 2000 as well as at 7.
    Travail job;
    job.NB_MVT_MAX = 2000;
    REDIM_MVT(job);
    job.MVT.X(2000) = 1.5f;
    job.MVT.TYPE(7) = 3;
    job.NB_MVT_MAX = 4000;
    REDIM_MVT(job);
    // Indexes run from 0 to ubound inclusive, so 4000 is held and 4001 throws the suite's step
    // error.
    EXPECT_TRUE(job.MVT.tient(0));
    EXPECT_EQ(job.MVT.ubound(), 4000);
    EXPECT_EQ(job.MVT.X(2000), 1.5f);
    EXPECT_EQ(job.MVT.TYPE(7), 3);
    EXPECT_THROW(job.MVT.Y(4001), suite::StepError);
}
