// The settings file read into and written from the dialog with its handlers installed:
// what the settings reader relies on keeps working.
#include "fixture.hpp"

#include <cstdlib>

#include "ombrix/etat_fenetre.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/fenetres_reglages.hpp"
#include "ombrix/reglages.hpp"
#include "suite/numbers.hpp"
#include "suite/test_locale.hpp"
#include "suite/textfile.hpp"

namespace fs = std::filesystem;
using namespace ombrix;
using namespace ombrix::test;

namespace {

class Golden : public ConfigTest, public ::testing::WithParamInterface<const char*> {
protected:
    std::string golden() const {
        const bool c = std::string(GetParam()) == "C";
        return (fs::path(SUITE_TESTDATA).parent_path().parent_path() / "core" / "testdata" /
                (c ? "parlo_C.set" : "parlo_fr.set"))
            .string();
    }
};

// The golden record of the settings tests, read at start-up and written back byte for
// byte, with every handler of the dialog running while the reader sets the controls.
TEST_P(Golden, FileRoundTripsWithTheDialogInstalled) {
    suite::set_decimal_separator_override("");
    SUITE_USE_LOCALE_OR_SKIP(GetParam());
    etat_fenetre.DEMARRAGE = -1;
    C().combo("liste_WEBCAM").add_item("Webcam");
    C().combo("liste_WEBCAM").set_list_index(0);
    LIRE_REGLAGES(ombrix::test::voisins_factices(), golden(), true);
    LIRE_REGLAGES_CHOISIS(ombrix::test::voisins_factices(), golden());
    LIRE_REGLAGES(ombrix::test::voisins_factices(), golden(), false);
    etat_fenetre.DEMARRAGE = 0;
    EXPECT_TRUE(host_.messages().empty());
    EXPECT_EQ(C().button("BTFT").font().name, "Times New Roman");
    EXPECT_EQ(reglages.TYPE_CHARGEUR, 4) << "the changer list's handler ran";
    const std::string again = (dir_ / "AGAIN.SET").string();
    ASSERT_TRUE(ECRIRE_REGLAGES(ombrix::test::voisins_factices(), again));
    EXPECT_EQ(suite::read_file(again), suite::read_file(golden()));
}

INSTANTIATE_TEST_SUITE_P(Locales, Golden, ::testing::Values("C", "fr_FR.UTF-8"));

}  // namespace
