/*
 * Tests of CQuantificateurOctree::Quantifier on packed three-byte pixels. Pixels writes each
 * colour in blue, green, red byte order, and the palette that comes back is checked in the order
 * of the triples given to Pixels.
 */
#include <gtest/gtest.h>

#include <vector>

#include "mervelt/quantificateur.hpp"

namespace {
std::vector<uint8_t> Pixels(std::initializer_list<std::array<uint8_t, 3>> rgb, int fois = 1) {
    std::vector<uint8_t> p;
    // Each triple is written reversed, so {10, 200, 30} becomes the bytes 30, 200, 10; fois
    // repeats the whole list.
    for (int k = 0; k < fois; ++k)
        for (const auto& c : rgb) p.insert(p.end(), {c[2], c[1], c[0]});  // blue, green, red
    return p;
}
}  // namespace

TEST(ImportsQuantificateur, OneColourGivesOneEntry) {
    CQuantificateurOctree q;
    const auto p = Pixels({{10, 200, 30}}, 50);
    // The length passed is in bytes, three for each pixel.
    const auto& palette = q.Quantifier(p.data(), static_cast<int64_t>(p.size()));
    ASSERT_EQ(palette.size(), 3u);
    EXPECT_EQ(palette[0], 10);
    EXPECT_EQ(palette[1], 200);
    EXPECT_EQ(palette[2], 30);
}

TEST(ImportsQuantificateur, ColoursThatShareTheTreeAreAveragedAndRounded) {
    CQuantificateurOctree q;
    // Differ only in the lowest bit: the same leaf at depth 7.
    const auto p = Pixels({{100, 100, 100}, {101, 101, 101}});
    const auto& palette = q.Quantifier(p.data(), static_cast<int64_t>(p.size()));
    ASSERT_EQ(palette.size(), 3u);
    EXPECT_EQ(palette[0], 101);  // 100.5 + 0.5 truncated
}

TEST(ImportsQuantificateur, ManyColoursAreReducedToSixteenAtMost) {
    std::vector<uint8_t> p;
    // Steps of 8, 16 and 32 give 32 × 16 × 8 = 4096 distinct colours, 12,288 bytes.
    for (int r = 0; r < 256; r += 8)
        for (int g = 0; g < 256; g += 16)
            for (int b = 0; b < 256; b += 32)
                p.insert(p.end(), {uint8_t(b), uint8_t(g), uint8_t(r)});
    CQuantificateurOctree q;
    const auto& palette = q.Quantifier(p.data(), static_cast<int64_t>(p.size()));
    // The palette must hold between 2 and 16 colours, three bytes each.
    EXPECT_GE(q.nombre_couleurs(), 2);
    EXPECT_LE(q.nombre_couleurs(), 16);
    EXPECT_EQ(palette.size() % 3, 0u);
}

TEST(ImportsQuantificateur, EmptyPictureGivesNoColour) {
    CQuantificateurOctree q;
    EXPECT_TRUE(q.Quantifier(nullptr, 0).empty());
    // A fresh quantifier keeps the first call's result from carrying into the second.
    CQuantificateurOctree r;
    const uint8_t deux[2] = {1, 2};  // not even one whole pixel
    EXPECT_TRUE(r.Quantifier(deux, 2).empty());
}
