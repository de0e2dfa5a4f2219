// File names are bytes on Linux and not always UTF-8: names written on shares by Windows
// machines are often Latin-1. The shell's interfaces carry UTF-16, so a byte that does not
// belong to a UTF-8 sequence travels as the lone surrogate U+DC80..U+DCFF and comes back
// as the same byte: every name goes there and back unchanged.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vakor {

inline std::u16string chemin_utf16(std::string_view o) {
    std::u16string r;
    r.reserve(o.size());
    auto suite = [&](size_t i) {
        return i < o.size() && (static_cast<unsigned char>(o[i]) & 0xC0) == 0x80;
    };
    for (size_t i = 0; i < o.size();) {
        const unsigned char c = static_cast<unsigned char>(o[i]);
        uint32_t cp = 0;
        size_t n = 0;
        if (c < 0x80)
            cp = c, n = 1;
        else if (c >= 0xC2 && c <= 0xDF && suite(i + 1))
            cp = c & 0x1F, n = 2;
        else if (c >= 0xE0 && c <= 0xEF && suite(i + 1) && suite(i + 2))
            cp = c & 0x0F, n = 3;
        else if (c >= 0xF0 && c <= 0xF4 && suite(i + 1) && suite(i + 2) && suite(i + 3))
            cp = c & 0x07, n = 4;
        for (size_t k = 1; k < n; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(o[i + k]) & 0x3F);
        // Overlong forms, surrogates and values past U+10FFFF are no UTF-8: taken as bytes.
        const bool valide = n == 1 || (n == 2 && cp >= 0x80) ||
                            (n == 3 && cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) ||
                            (n == 4 && cp >= 0x10000 && cp <= 0x10FFFF);
        if (!valide) {
            r += static_cast<char16_t>(0xDC00 + c);
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            r += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            r += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            r += static_cast<char16_t>(cp);
        }
        i += n;
    }
    return r;
}

inline std::string chemin_octets(std::u16string_view t) {
    std::string r;
    r.reserve(t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        uint32_t cp = t[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < t.size() && t[i + 1] >= 0xDC00 &&
            t[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (t[++i] - 0xDC00);
        } else if (cp >= 0xDC80 && cp <= 0xDCFF) {
            r += static_cast<char>(cp - 0xDC00);  // a byte that was no UTF-8
            continue;
        }
        if (cp < 0x80) {
            r += static_cast<char>(cp);
        } else if (cp < 0x800) {
            r += static_cast<char>(0xC0 | (cp >> 6));
            r += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            r += static_cast<char>(0xE0 | (cp >> 12));
            r += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            r += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            r += static_cast<char>(0xF0 | (cp >> 18));
            r += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            r += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            r += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return r;
}

}  // namespace vakor
