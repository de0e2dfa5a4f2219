// The stroke font the build writes into the program folder: one glyph file per printable
// code in the layout the label drawing reads, accented letters included, and labels drawn
// with it through the real reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <optional>
#include <vector>

#include "fixture.hpp"
#include "ombrix/pres_rendu.hpp"
#include "ombrix/police.hpp"
#include "ombrix/pres_rendu.hpp"
#include "suite/paths.hpp"
#include "suite/textfile.hpp"

namespace fs = std::filesystem;
using namespace ombrix;
using ombrix::test::rgb;

namespace {

using Segment = std::array<long, 4>;

const fs::path kPolices = fs::path(SUITE_BIN_DIR) / "SYSTEM" / "polices";

// A glyph file as the layout gives it: a first line, the count, then the count's segments.
std::optional<std::vector<Segment>> lire(unsigned code) {
    char nom[16];
    std::snprintf(nom, sizeof nom, "ISO.%03u", code);
    auto texte = suite::read_file(kPolices / nom);
    if (!texte) return std::nullopt;
    auto lignes = suite::split_lines(*texte);
    if (lignes.size() < 2) return std::nullopt;
    long n = -1;
    std::from_chars(lignes[1].data(), lignes[1].data() + lignes[1].size(), n);
    std::vector<Segment> r;
    for (std::size_t k = 2; k < lignes.size(); ++k) {
        if (lignes[k].empty()) continue;
        Segment s{};
        const char* p = lignes[k].data();
        const char* fin = p + lignes[k].size();
        for (long& v : s) {
            auto res = std::from_chars(p, fin, v);
            if (res.ec != std::errc()) return std::nullopt;
            p = res.ptr == fin ? fin : res.ptr + 1;  // past the comma
        }
        r.push_back(s);
    }
    if (long(r.size()) != n) return std::nullopt;
    return r;
}

long plus_haut(const std::vector<Segment>& g) {
    long m = -100000;
    for (const Segment& s : g) m = std::max({m, s[1], s[3]});
    return m;
}
long plus_bas(const std::vector<Segment>& g) {
    long m = 100000;
    for (const Segment& s : g) m = std::min({m, s[1], s[3]});
    return m;
}

class Polices : public ombrix::test::RenduTest {
protected:
    void SetUp() override {
        RenduTest::SetUp();
        suite::set_program_dir(SUITE_BIN_DIR);
    }
    void TearDown() override {
        suite::set_program_dir({});
        RenduTest::TearDown();
    }
};

}  // namespace

TEST_F(Polices, EveryPrintableCodeHasAGlyphInTheReadersLayout) {
    for (unsigned code = 33; code <= 126; ++code) {
        auto g = lire(code);
        ASSERT_TRUE(g) << "glyph " << code;
        EXPECT_FALSE(g->empty()) << "glyph " << code << " draws nothing";
        for (const Segment& s : *g) EXPECT_GE(std::min(s[0], s[2]), 0) << "glyph " << code;
    }
    // Capitals and digits fill the 500-unit body from the baseline; descenders go below it.
    for (unsigned code : {unsigned('A'), unsigned('H'), unsigned('1')}) {
        auto g = lire(code);
        ASSERT_TRUE(g);
        EXPECT_EQ(plus_bas(*g), 0) << char(code);
        EXPECT_NEAR(plus_haut(*g), 500, 2) << char(code);
    }
    EXPECT_LT(plus_bas(*lire('g')), -100);
    EXPECT_LT(plus_haut(*lire('x')), 400);
}

TEST_F(Polices, AccentedLettersAreTheBaseLetterWithItsAccent) {
    struct Cas {
        unsigned code;
        char base;
        bool dessous;  // the cedilla hangs below the letter
    };
    const Cas cas[] = {{0xE9, 'e', false}, {0xE8, 'e', false}, {0xEA, 'e', false},
                       {0xEB, 'e', false}, {0xE0, 'a', false}, {0xE7, 'c', true},
                       {0xF4, 'o', false}, {0xF9, 'u', false}, {0xC9, 'E', false},
                       {0xC0, 'A', false}, {0xC7, 'C', true},  {0xD1, 'N', false},
                       {0x8A, 'S', false}, {0xFF, 'y', false}};
    for (const Cas& c : cas) {
        auto accentue = lire(c.code);
        auto base = lire(unsigned(c.base));
        ASSERT_TRUE(accentue && base) << c.code;
        EXPECT_GT(accentue->size(), base->size()) << c.code;
        if (c.dessous)
            EXPECT_LT(plus_bas(*accentue), plus_bas(*base)) << c.code;
        else
            EXPECT_GT(plus_haut(*accentue), plus_haut(*base) + 50) << c.code;
    }
    // An accented i has no dot under its accent: no stroke between the stem's top and the accent.
    auto i = lire('i'), i_aigu = lire(0xED);
    ASSERT_TRUE(i && i_aigu);
    const long haut_fut = 9 * 500 / 21;  // the x-height
    auto points_au_dessus = [&](const std::vector<Segment>& g) {
        return std::count_if(g.begin(), g.end(), [&](const Segment& s) {
            return std::min(s[1], s[3]) > haut_fut + 20;
        });
    };
    EXPECT_GT(points_au_dessus(*i), 0);
    EXPECT_EQ(points_au_dessus(*i_aigu), 1);  // the acute's one stroke
}

TEST_F(Polices, LabelsAreDrawnWithTheGeneratedFont) {
    auto& p0 = ombrix::test::plan_du_texte(rendu);
    // "I" at size 3 is one stroke at the glyph's left edge, 2.4 mm high.
    TRACER_TEXTE(rendu, job, 10, 10, 0, "I", 3, true);
    EXPECT_EQ(p0.point(10, 11.2), rgb(255, 255, 255));
    EXPECT_EQ(p0.point(10, 13.5), 0);
    // "É" is drawn with its accent above the capital's height.
    p0.cls();
    TRACER_TEXTE(rendu, job, 10, 10, 0, "É", 3, true);
    bool accent = false;
    for (double x = 10; x < 13 && !accent; x += 0.05)
        for (double y = 12.6; y < 13.4 && !accent; y += 0.05)
            accent = p0.point(x, y) == rgb(255, 255, 255);
    EXPECT_TRUE(accent);
}
