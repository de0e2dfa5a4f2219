// Tests of the command queue and its drain.
#include <stdexcept>
#include <vector>

#include "core_fixture.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/file_commandes.hpp"

using namespace ombrix;

// Records the words the interpreter receives; a few words act like the real ones.
class FileCommandes : public CoreTest {
protected:
    // Every word the interpreter was handed, in call order.
    std::vector<std::string> mots;
    // Number of times focus was handed back to the window.
    int focus = 0;
    void SetUp() override {
        CoreTest::SetUp();
        // SET and LPT ask to keep their dialog; SET can reply "SET+:", DESS3D can queue DUPLIC
        // during the drain, and JAUGE always throws.
        ombrix::test::voisins_factices().sur_executer = [this](const std::string& mot,
                                                               std::string& reponse, bool& garder) {
            mots.push_back(mot);
            if (mot == "SET" || mot == "LPT") garder = true;
            if (mot == "SET" && changer_mode) reponse = "SET+:";
            if (mot == "DESS3D" && requeue)
                ENVOYER_COMMANDE(ombrix::test::voisins_factices().etat(), "DUPLIC");
            if (mot == "JAUGE") throw std::runtime_error("dialog failed");
        };
        ombrix::test::voisins_factices().sur_rendre_focus = [this] { ++focus; };
    }
    bool changer_mode = false, requeue = false;
    using V = std::vector<std::string>;
};

// Queuing only appends the word and a colon, duplicates and the empty word included, and runs
// nothing.
TEST_F(FileCommandes, QueuingAppendsWordAndColonOnly) {
    ENVOYER_COMMANDE(ombrix::test::voisins_factices().etat(), "RELOAD");
    ENVOYER_COMMANDE(ombrix::test::voisins_factices().etat(), "RELOAD");
    EXPECT_EQ(etat_fenetre.FILE_COMMANDES, "RELOAD:RELOAD:");
    ENVOYER_COMMANDE(ombrix::test::voisins_factices().etat(), "");
    EXPECT_EQ(etat_fenetre.FILE_COMMANDES, "RELOAD:RELOAD::");
    EXPECT_TRUE(mots.empty());
}

// Each case starts from a fresh queue: a word runs at its first place and its repeats are skipped;
// entries compare whole and case-sensitively, so 000 and OM000, or dess3D and DESS3D, are
// different words; and the queue is empty afterwards.
TEST_F(FileCommandes, DrainRunsEachWordOnceInFirstOrder) {
    struct Case {
        const char* file;
        V attendus;
    };
    for (const auto& c :
         {Case{"DESS3D:RELOAD:DESS3D:", {"DESS3D", "RELOAD"}},
          Case{"DESS3D:GRAF", {"DESS3D", "GRAF"}},  // last word without its colon
          Case{"000:OM000:DESS3D:", {"000", "OM000", "DESS3D"}},
          Case{"OM000:000:OM000:", {"OM000", "000"}},
          Case{":DESS3D::RELOAD:", {"DESS3D", "RELOAD"}},  // empty entries run nothing
          Case{"dess3D:DESS3D:", {"dess3D", "DESS3D"}}, Case{"", {}}}) {
        mots.clear();
        etat_fenetre.FILE_COMMANDES = c.file;
        VIDER_FILE_COMMANDES(ombrix::test::voisins_factices(),
                             ombrix::test::voisins_factices().etat());
        EXPECT_EQ(mots, c.attendus) << c.file;
        EXPECT_EQ(etat_fenetre.FILE_COMMANDES, "") << c.file;
    }
}

// With DRAPEAU_CLAVIER at -1 the drain runs no word and still empties the queue.
TEST_F(FileCommandes, KeyFlagDropsTheWords) {
    etat_fenetre.FILE_COMMANDES = "DESS3D:SET:";
    etat_fenetre.DRAPEAU_CLAVIER = -1;
    VIDER_FILE_COMMANDES(ombrix::test::voisins_factices(), ombrix::test::voisins_factices().etat());
    EXPECT_TRUE(mots.empty());
    EXPECT_EQ(etat_fenetre.FILE_COMMANDES, "");
}

// A reply from SET becomes the whole queue after the drain, so nothing of DESS3D is left behind
// it, and focus is handed back once.
TEST_F(FileCommandes, SettingsReplyStaysInTheQueue) {
    changer_mode = true;
    etat_fenetre.FILE_COMMANDES = "SET:DESS3D:";
    VIDER_FILE_COMMANDES(ombrix::test::voisins_factices(), ombrix::test::voisins_factices().etat());
    EXPECT_EQ(etat_fenetre.FILE_COMMANDES, "SET+:");
    EXPECT_EQ(focus, 1);
    // The next drain takes the reply as an unknown word and drops it.
    changer_mode = false;
    mots.clear();
    VIDER_FILE_COMMANDES(ombrix::test::voisins_factices(), ombrix::test::voisins_factices().etat());
    EXPECT_EQ(mots, V{"SET+"});
    EXPECT_EQ(etat_fenetre.FILE_COMMANDES, "");
    // Without a reply, SET leaves nothing behind.
    etat_fenetre.FILE_COMMANDES = "SET:";
    VIDER_FILE_COMMANDES(ombrix::test::voisins_factices(), ombrix::test::voisins_factices().etat());
    EXPECT_EQ(etat_fenetre.FILE_COMMANDES, "");
}

TEST_F(FileCommandes, WordsQueuedDuringTheDrainRunAndAFailingWordStopsNothing) {
    // The throw from JAUGE is caught and counted as one failed step; the words after it still run,
    // and so does DUPLIC, queued by DESS3D during the drain, which runs last.
    echecs_attendus_ = {"file_commandes.cpp: dialog failed"};
    requeue = true;
    etat_fenetre.FILE_COMMANDES = "JAUGE:DESS3D:LPT:";
    VIDER_FILE_COMMANDES(ombrix::test::voisins_factices(), ombrix::test::voisins_factices().etat());
    EXPECT_EQ(mots, (V{"JAUGE", "DESS3D", "LPT", "DUPLIC"}));
    EXPECT_EQ(etat_fenetre.FILE_COMMANDES, "");
}

TEST_F(FileCommandes, NestedDrainWhileADialogIsOpen) {
    // The timer drains again while the settings dialog is open.
    ombrix::test::voisins_factices().sur_executer = [this](const std::string& mot, std::string&,
                                                           bool& garder) {
        mots.push_back(mot);
        if (mot == "SET") {
            garder = true;
            ENVOYER_COMMANDE(ombrix::test::voisins_factices().etat(), "DESS3D");
            VIDER_FILE_COMMANDES(ombrix::test::voisins_factices(),
                                 ombrix::test::voisins_factices().etat());
        }
    };
    // Even with a drain started inside SET, each word runs once in queue order and the queue ends
    // empty.
    etat_fenetre.FILE_COMMANDES = "SET:RELOAD:";
    VIDER_FILE_COMMANDES(ombrix::test::voisins_factices(), ombrix::test::voisins_factices().etat());
    EXPECT_EQ(mots, (V{"SET", "RELOAD", "DESS3D"}));
    EXPECT_EQ(etat_fenetre.FILE_COMMANDES, "");
}

// A redraw the program asked for runs once, after the words of its drain; a word queued
// while it draws (the user's, through the events it lets through) is worked off by the same
// drain, not lost. While a modal dialog is up it waits, and the key flag drops it.
TEST_F(FileCommandes, AskedRedrawRunsOnceAfterTheWordsAndKeepsWhatArrivesMeanwhile) {
    auto& v = ombrix::test::voisins_factices();
    int redessins = 0;
    v.sur_executer = [this](const std::string& mot, std::string&, bool&) { mots.push_back(mot); };
    v.sur_executer_redessin = [&] {
        ++redessins;
        mots.push_back("redessin");
        if (redessins == 1) ENVOYER_COMMANDE(v.etat(), "LPT");
    };
    // JAUGE runs first, then the redraw; the LPT that the redraw queues runs in the same drain,
    // and the redraw does not run a second time.
    etat_fenetre.FILE_COMMANDES = "JAUGE:";
    etat_fenetre.redessin_en_attente = true;
    VIDER_FILE_COMMANDES(v, v.etat());
    EXPECT_EQ(mots, (V{"JAUGE", "redessin", "LPT"}));
    EXPECT_EQ(redessins, 1);
    EXPECT_FALSE(etat_fenetre.redessin_en_attente);
    EXPECT_EQ(etat_fenetre.FILE_COMMANDES, "");

    mots.clear();
    etat_fenetre.redessin_en_attente = true;
    // With a modal dialog up, the drain runs nothing and leaves the redraw flag set.
    etat_fenetre.DIALOGUE_MODAL_EN_COURS = true;
    VIDER_FILE_COMMANDES(v, v.etat());
    EXPECT_TRUE(mots.empty());
    EXPECT_TRUE(etat_fenetre.redessin_en_attente) << "kept for after the dialog";
    etat_fenetre.DIALOGUE_MODAL_EN_COURS = false;
    etat_fenetre.DRAPEAU_CLAVIER = -1;
    VIDER_FILE_COMMANDES(v, v.etat());
    EXPECT_TRUE(mots.empty());
    EXPECT_FALSE(etat_fenetre.redessin_en_attente) << "dropped with the words";
}

// An entry counts only with its colon: retirer_mot takes out every "A:" but not a final A without
// one, removing the empty word takes out both leading colons, and a lone "X" is neither found nor
// removed.
TEST_F(FileCommandes, WholeEntriesOnly) {
    struct Case {
        const char* file;
        const char* mot;
        const char* reste;
        bool contient;
    };
    for (auto c : {Case{"000:OM000:DESS3D:", "000", "OM000:DESS3D:", true},
                   {"OM000:DESS3D:", "000", "OM000:DESS3D:", false},
                   {"A:B:A:C", "A", "B:C", true},
                   {"A:B:A", "A", "B:A", true},
                   {"::X:", "", "X:", true},
                   {"X", "X", "X", false},
                   {"", "X", "", false}}) {
        EXPECT_EQ(retirer_mot(c.file, c.mot), c.reste) << c.file << " - " << c.mot;
        EXPECT_EQ(contient_mot(c.file, c.mot), c.contient) << c.file << " - " << c.mot;
    }
}
