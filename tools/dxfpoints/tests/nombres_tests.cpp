/*
 * Checks dxfpoints::ecrire_reel against fixed expected texts, then against std::to_chars, which
 * gives the shortest text that reads back to the same double. Ecrit and Attendu each write into a
 * ReelMax buffer and return the result as a string, so the two can be compared directly.
 */
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "nombres.hpp"

namespace {

std::string Ecrit(double v) {
    char t[dxfpoints::ReelMax];
    // ecrire_reel returns the end of what it wrote, which marks the string's end.
    return std::string(t, dxfpoints::ecrire_reel(t, v));
}

std::string Attendu(double v) {
    char t[dxfpoints::ReelMax];
    return std::string(t, std::to_chars(t, t + sizeof t, v).ptr);
}

TEST(EcrireReel, WritesTheShortestTextThatReadsBack) {
    struct Cas {
        double v;
        const char* texte;
    };
    const Cas cas[] = {
        {1.0, "1"},
        {-2.5, "-2.5"},
        {10000.0, "10000"},
        {100000.0, "1e+05"},  // the scientific form is shorter
        {16777215.0, "16777215"},
        {static_cast<double>(111.977425f), "111.97742462158203"},
        {static_cast<double>(0.1f), "0.10000000149011612"},
        {static_cast<double>(1.1f), "1.100000023841858"},
        {static_cast<double>(1234.5f), "1234.5"},
        {8.0000152587890625, "8.000015258789062"},  // two nearest candidates: the even one
        {8.0000457763671875, "8.000045776367188"},
        {0.0, "0"},
        {-0.0, "-0"},
        {0.1, "0.1"},
        {1e300, "1e+300"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::quiet_NaN(), "-nan"},
    };
    for (const Cas& c : cas) EXPECT_EQ(Ecrit(c.v), c.texte) << c.texte;
}

TEST(EcrireReel, SameTextAsToCharsOverTheSingleFloatRange) {
    // Every 257th float from 1 to 2^24 of either sign, with the floats next to
    // each power of ten and of two, and doubles that are no float.
    const uint32_t debut = std::bit_cast<uint32_t>(1.0f),
                   fin = std::bit_cast<uint32_t>(16777216.0f);
    // Every mismatch is counted, but only the first ten are reported so a broken writer cannot
    // flood the log; the final check still fails on any count.
    int ecarts = 0;
    auto verifier = [&](double v) {
        if (Ecrit(v) != Attendu(v) && ++ecarts <= 10)
            ADD_FAILURE() << Attendu(v) << " written " << Ecrit(v);
    };
    // Positive float bit patterns increase with value, so stepping them by 257 from 1.0
    // (0x3F800000) to 2^24 (0x4B800000) takes about 783,000 evenly spread samples, each checked
    // with both signs.
    for (uint32_t b = debut; b < fin; b += 257) {
        verifier(std::bit_cast<float>(b));
        verifier(-std::bit_cast<float>(b));
    }
    for (double p = 1; p <= 16777216.0; p *= 2)
        for (float f : {std::nextafter(static_cast<float>(p), 0.0f), static_cast<float>(p),
                        std::nextafter(static_cast<float>(p), 1e9f)})
            verifier(f);
    for (double p = 1; p <= 1e8; p *= 10)
        for (float f : {std::nextafter(static_cast<float>(p), 0.0f), static_cast<float>(p),
                        std::nextafter(static_cast<float>(p), 1e9f)})
            verifier(f);
    // These need more digits than a float holds; 4503599627370497 is 2^52 + 1.
    for (double v : {1.0000000000000002, 3.141592653589793, 12345.678901234567, 4503599627370497.0})
        verifier(v);
    EXPECT_EQ(ecarts, 0);
}

}  // namespace
