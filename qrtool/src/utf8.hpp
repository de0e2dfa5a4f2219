// Whether bytes are valid UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
// Shared by the encoder library, which marks such texts as UTF-8, and the decoder's reader.
#pragma once
#include <string_view>

namespace mosaik {

inline bool utf8_valide(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t suite = 0;
        char32_t min = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            suite = 1, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            suite = 2, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            suite = 3, min = 0x10000;
        } else {
            return false;
        }
        if (i + suite >= s.size()) return false;
        char32_t v = c & (0x3F >> suite);
        for (std::size_t k = 1; k <= suite; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            v = (v << 6) | (d & 0x3F);
        }
        if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
        i += suite + 1;
    }
    return true;
}

}  // namespace mosaik
