// Settings file lines 311 to 581 of the golden files, as the writer writes them: a table
// of line number -> text. Texts marked `loc` hold a decimal point that the French locale
// writes as a comma. Every value is a fixed point of read-then-write under both the plain
// store and the control models (indexes inside their lists, sliders inside their range,
// one option per group).
#pragma once
#include <map>
#include <string>

#include "ombrix/fiche_reglages.hpp"
#include "ombrix/reglages.hpp"
#include "ombrix/reglages_champs.hpp"
#include "suite/guard.hpp"
#include "suite/numbers.hpp"

namespace lignes_311_581 {

// One line's text as written in the C locale. loc marks the lines whose decimal point lignes()
// swaps for the current locale's separator.
struct Texte {
    std::string texte;
    bool loc = false;
};

// Built once, on first call, by the lambda below: the literal list holds the irregular lines, then
// loops fill the regular runs and overwrite nothing from the list.
inline const std::map<int, Texte>& brutes() {
    static const std::map<int, Texte> t = [] {
        std::map<int, Texte> m = {
            {311, {"-1"}},
            {312, {"0"}},
            {313, {""}},
            {314, {""}},
            {315, {" 10 "}},
            {316, {"ZYXAC"}},
            {317, {" 12.5 ", true}},
            {318, {"2"}},
            {326, {" 0 "}},
            {327, {" 0 "}},
            {328, {" 0 "}},
            {329, {" 0 "}},
            {330, {"-1"}},
            {331, {"0"}},
            {332, {" 3 "}},
            {333, {" 0 "}},
            {334, {"-1"}},
            {335, {"X+20 Y-10 MAGON"}},
            {336, {"  libre  "}},
            {337, {"0"}},
            {338, {"-1"}},
            {339, {"0"}},
            {340, {"-1"}},
            {341, {"0"}},
            {342, {"Times New Roman"}},
            {343, {" 1 "}},
            {344, {" 2 "}},
            {345, {" 0 "}},
            {346, {" 17 "}},
            {347, {" 2 "}},
            {368, {"1/200"}},
            {369, {"12000"}},
            {370, {"-1"}},
            {371, {" 1500 "}},
            {372, {" 425 "}},
            {373, {" 2500 "}},
            {374, {" 9 "}},
            {375, {" 0 "}},
            {376, {" 0 "}},
            {377, {"60"}},
            {378, {"16"}},
            {379, {" 2 "}},
            {380, {" 7 "}},
            {381, {"50"}},
            {382, {""}},
            {383, {"-1"}},
            {384, {"0"}},
            {385, {"-1"}},
            {386, {"0"}},
            {387, {"-2"}},
            {398, {"-1"}},
            {399, {"-1"}},
            {400, {" 3 "}},
            {401, {" 2 "}},
            {402, {"0"}},
            {403, {" 45.5 ", true}},
            {404, {" 3.25 ", true}},
            {405, {" 0 "}},
            {406, {" 7 "}},
            {407, {"-1.5 ", true}},
            {408, {" 2 "}},
            {409, {" 12 "}},
            {410, {""}},
            {411, {"0.25", true}},
            {412, {"(n.u)"}},
            {413, {"-1"}},
            {414, {" 2 "}},
            {415, {"0"}},
            {416, {"-1"}},
            {417, {"0"}},
            {418, {"-1"}},
            {419, {"0"}},
            {420, {""}},
            {421, {"-1"}},
            {422, {"0"}},
            {423, {" 0 "}},
            {424, {" 1 "}},
            {425, {" 7 "}},
            {426, {" 3 "}},
            {427, {" 2 "}},
            {428, {"-1"}},
            {429, {"0"}},
            {430, {"-1"}},
            {431, {" 1.5 ", true}},
            {432, {"-2.5 ", true}},
            {433, {"120"}},
            {434, {"-1"}},
            {435, {"3"}},
            {436, {" 15 "}},
            {437, {"0.5", true}},
            {438, {" 4 "}},
            {439, {"-1"}},
            {440, {"1.25", true}},
            {441, {"-3"}},
            {442, {" 0 "}},
            {443, {" 0 "}},
            {444, {"-1"}},
            {445, {"0"}},
            {446, {"5"}},
            {447, {"BON T0.5 BOFF"}},
            {448, {""}},
            {449, {"P1ON"}},
            {450, {""}},
            {451, {"MOTON"}},
            {452, {""}},
            {453, {"STOP"}},
            {454, {"0"}},
            {455, {""}},
            {456, {"10"}},
            {457, {"-10"}},
            {458, {"-1"}},
            {459, {"40"}},
            {460, {"2"}},
            {461, {" 1 "}},
            {462, {"-1"}},
            {463, {" 2 "}},
            {464, {" 120 "}},
            {465, {"0"}},
            {466, {"REM CTRL RMP"}},
            {467, {"-1"}},
            {468, {"0"}},
            {469, {"2"}},
            {470, {"-1"}},
            {471, {"0"}},
            {472, {"G28"}},
            {473, {"70"}},
            {474, {"-1"}},
            {475, {"50"}},
            {476, {""}},
            {477, {"-1"}},
            {478, {"0"}},
            {479, {"-1"}},
            {480, {"1.5", true}},
            {481, {"0"}},
            {482, {"-1"}},
            {483, {" 15132380 "}},
            {484, {"Times New Roman"}},
            {485, {" 3 "}},
            {486, {" 6 "}},
            {487, {"-3 "}},
            {488, {" 4 "}},
            {489, {""}},
            {490, {" 7 "}},
            {491, {"-1"}},
            {492, {"2"}},
            {493, {"0.02", true}},
            {494, {"100"}},
            {495, {" 250 "}},
            {496, {"0"}},
            {497, {"50"}},
            {498, {"-50"}},
            {499, {"180"}},
            {500, {"-180"}},
            {501, {"-1"}},
            {502, {"0"}},
            {503, {""}},
            {504, {""}},
            {505, {"0.2", true}},
            {506, {"-1"}},
            {507, {"5"}},
            {508, {""}},
            {509, {"0"}},
            {510, {" 12 "}},
            {511, {"-1"}},
            {512, {" 11 "}},
            {513, {" 14 "}},
            {514, {"-1"}},
            {515, {"Arial"}},
            {521, {" 255 "}},
            {522, {" 16777215 "}},
            {523, {"0"}},
            {524, {"0"}},
            {525, {"0"}},
            {526, {"-1"}},
            {527, {"0"}},
            {528, {"/home/atelier/cn"}},
            {529, {"-1"}},
            {530, {"0"}},
            {531, {"-1"}},
            {532, {"0"}},
            {545, {"C:\\INI"}},
            {546, {"-1"}},
            {547, {"0.1", true}},
            {548, {"9"}},
            {549, {"1"}},
            {550, {"0.5", true}},
            {551, {"-1"}},
            {552, {"0"}},
            {553, {"-1"}},
            {554, {"0"}},
            {555, {"0.5", true}},
            {556, {"-1.5", true}},
            {557, {"2"}},
            {558, {"0"}},
            {559, {"0"}},
            {560, {"0"}},
            {561, {"3"}},
            {567, {" 9 "}},
            {568, {" 4 "}},
            {569, {" 12 "}},
            {570, {" 5 "}},
            {571, {" 11 "}},
            {572, {" 13 "}},
            {573, {"0"}},
            {574, {"0"}},
            {575, {""}},
            {576, {""}},
            {577, {"-1"}},
            {578, {"-1"}},
            {579, {"0"}},
            {580, {"-1"}},
            {581, {"-1"}},
        };
        // The recent-file lines, each holding the "..." placeholder. The recent-files test reads
        // it as no entry and writes it back unchanged.
        for (int n = 319; n <= 325; ++n) m[n] = {"..."};
        for (int i = 0; i <= 4; ++i) {
            m[348 + 4 * i] = {" " + std::to_string(1000 + 100 * i) + " "};
            m[349 + 4 * i] = {" " + std::to_string(450 - i) + " "};
            m[350 + 4 * i] = {" " + std::to_string(2400 + i) + " "};
            m[351 + 4 * i] = {" " + std::to_string(4 + i) + " "};
        }
        // Blank runs: these lines are written as empty texts, so the table holds them as such.
        for (int n = 388; n <= 397; ++n) m[n] = {""};
        for (int n = 516; n <= 520; ++n) m[n] = {""};
        for (int n = 562; n <= 566; ++n) m[n] = {""};
        const char* points[] = {" 10.5 ", "-1 ", " 20.5 ", "-2 ", " 30.5 ", "-3 ",
                                " 40.5 ", "-4 ", " 50.5 ", "-5 ", " 60.5 ", "-6 "};
        for (int k = 0; k < 12; ++k) m[533 + k] = {points[k], true};
        return m;
    }();
    return t;
}

// The table in the current locale's number form.
inline std::map<int, std::string> lignes() {
    // The separator is read on each call, so calling lignes() after a locale switch gives that
    // locale's form.
    const std::string& sep = suite::decimal_separator();
    std::map<int, std::string> r;
    for (const auto& [n, t] : brutes()) {
        std::string s = t.texte;
        // Only the first '.' is replaced, which is enough for these one-number texts: " 12.5 "
        // becomes " 12,5 " under the French locale.
        if (t.loc) {
            auto p = s.find('.');
            if (p != std::string::npos) s.replace(p, 1, sep);
        }
        r[n] = s;
    }
    return r;
}

// Line 339 holds the raise height that the clearance computation after a read shows
// again; "0" is what it gives for a record with no travel above the origin (the whole-file
// golden record, which has one, sets its own).
// Puts the table into the record, line by line, with the view button that line 318
// describes without restoring it. (Line 423 holds the webcam list's index, which a read
// does not restore either: the table has the first webcam chosen.)
inline void remplir() {
    // Lines go to lire_ligne_reglages one at a time, in ascending line order. Where two lines hold
    // one field, such as 409 and 569, the later line's value stays.
    for (const auto& [n, s] : lignes())
        ombrix::lire_ligne_reglages(ombrix::test::voisins_factices(), n, s);
    using namespace ombrix::lignes_reglages;
    suite::step([] { ombrix::test::formes().ecrire_nombre(ctl("config", "bt_bout_2d"), -1); });
}

}  // namespace lignes_311_581
