// Opening, activation, closing and keys of the settings dialog.
#include "fixture.hpp"

#include "ombrix/etat_config.hpp"

using namespace ombrix;
using namespace ombrix::test;
using namespace suite::forms;

TEST_F(ConfigTest, LoadFillsTheListsAndKeepsTheDesignChoices) {
    EXPECT_EQ(C().combo("CAM_FREQ").text(), "0.30 s");
    EXPECT_EQ(C().combo("LST_NB").text(), "2");
    EXPECT_EQ(C().combo("list_p").list_count(), 5);
    EXPECT_EQ(C().combo("list_pm").list(0), "(palpeur mobile)");
    EXPECT_EQ(C().tab("Tab1").tabs(), 9);
    EXPECT_EQ(C().tab("Tab1").tab_caption(2), "Limites CN");
    EXPECT_EQ(C().label("Label3", 14).caption(), "Courses");
}
