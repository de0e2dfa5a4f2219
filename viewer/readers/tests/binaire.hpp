// Builds binary-form UPA files for tests and measurements.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

namespace binaire {

inline const std::string kMagie = "[VAKOR DATA FILE Copyright CorvANE]";

// Appends little-endian values to o. entier writes 2 bytes, long_ writes 4, and simple writes the
// float's bits through long_. Each record starts with its kind, and most follow it with their
// payload length: broche 6 (2+4), outil 22 (2+5×4), avance and inutile 4, changement 2. mouvement
// writes no length, and inconnu writes a length of 0.
struct Ecrivain {
    std::string o;
    void octet(uint8_t v) { o.push_back(char(v)); }
    void entier(int16_t v) {
        octet(uint8_t(v));
        octet(uint8_t(uint16_t(v) >> 8));
    }
    void long_(int32_t v) {
        for (int i = 0; i < 4; ++i) octet(uint8_t(uint32_t(v) >> (8 * i)));
    }
    void simple(float f) {
        uint32_t b;
        std::memcpy(&b, &f, 4);
        long_(int32_t(b));
    }
    // Header: hidden offsets at positions p[k] of the area, their bytes h[k] (value x 100).
    void entete(const std::string& magie, int16_t genre, float ex, float ey, float ez,
                const uint8_t p[4], const uint8_t h[4], float dec_x = 0, float dec_y = 0,
                float om_y = 0) {
        // entete replaces o, so it must come first.
        o = magie;
        for (int k = 0; k < 4; ++k) octet(p[k]);
        // Each p[k] must lie in 5..100 for its byte to be emitted among the 96 area bytes.
        uint8_t zone[101];
        // The filler keeps the low byte of i×7+3: i=5 gives 38, i=40 gives 283, which stores 27.
        for (int i = 5; i <= 100; ++i) zone[i] = uint8_t(i * 7 + 3);  // filler
        for (int k = 0; k < 4; ++k) zone[p[k]] = h[k];
        for (int i = 5; i <= 100; ++i) octet(zone[i]);
        entier(genre);
        entier(0);
        entier(0);
        simple(ex);
        simple(ey);
        simple(ez);
        simple(1);  // REVOL_A
        simple(2);  // REVOL_B
        simple(dec_x);
        simple(dec_y);
        simple(0);  // DEC_A
        simple(0);
        simple(om_y);
        o.append(400, '\0');
    }
    void broche(int16_t e, int32_t r) {
        entier(1);
        entier(6);
        entier(e);
        long_(r);
    }
    void avance(int32_t f) {
        entier(2);
        entier(4);
        long_(f);
    }
    void outil(int16_t code, float diam, float angle) {
        entier(3);
        entier(22);
        entier(code);
        simple(diam);
        simple(angle);
        simple(0);
        simple(0);
        simple(0);
    }
    void inutile(float v) {
        entier(4);
        entier(4);
        simple(v);
    }
    // Each component has its hidden offset h[k] added, so a test passes the same h it gave entete.
    void mouvement(float dx, float dy, float dz, float da, const float h[4]) {
        entier(5);
        simple(dx + h[0]);
        simple(dy + h[1]);
        simple(dz + h[2]);
        simple(da + h[3]);
    }
    void changement(int16_t n) {
        entier(6);
        entier(2);
        entier(n);
    }
    void inconnu(int16_t genre) {
        entier(genre);
        entier(0);
    }
};

}  // namespace binaire
