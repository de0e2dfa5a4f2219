// The encoder library Mosaik loads by file name: one function that writes a Windows
// bitmap of the QR code of a text. Built on libqrencode.
#include <qrencode.h>

#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "../src/utf8.hpp"

namespace {

void put16(std::string& b, uint16_t v) {
    b += char(v & 0xFF);
    b += char(v >> 8);
}
void put32(std::string& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF);
}

// A 24-bit bottom-up bitmap of `size` x `size` pixels, white with black modules.
std::string bitmap(const QRcode* code, int module, int margin) {
    const int w = code->width;
    const int size = (w + 2 * margin) * module;
    const int row_bytes = (size * 3 + 3) & ~3;
    std::string b;
    b.reserve(54 + std::size_t(row_bytes) * size);
    b += "BM";
    put32(b, uint32_t(54 + row_bytes * size));
    put32(b, 0);
    put32(b, 54);
    put32(b, 40);
    put32(b, uint32_t(size));
    put32(b, uint32_t(size));
    put16(b, 1);
    put16(b, 24);
    put32(b, 0);
    put32(b, uint32_t(row_bytes * size));
    put32(b, 3780);  // 96 dpi
    put32(b, 3780);
    put32(b, 0);
    put32(b, 0);
    for (int y = size - 1; y >= 0; --y) {
        std::string row(std::size_t(row_bytes), '\0');
        for (int x = 0; x < size; ++x) {
            int mx = x / module - margin, my = y / module - margin;
            bool black = mx >= 0 && my >= 0 && mx < w && my < w && (code->data[my * w + mx] & 1);
            char v = black ? '\0' : char(0xFF);
            row[std::size_t(x) * 3] = row[std::size_t(x) * 3 + 1] = row[std::size_t(x) * 3 + 2] = v;
        }
        b += row;
    }
    return b;
}

// The three modes a text is cut into, in the order of QRencodeMode.
constexpr int kModes = 3;
constexpr QRencodeMode kMode[kModes] = {QR_MODE_NUM, QR_MODE_AN, QR_MODE_8};

bool dans_mode(int m, unsigned char c) {
    if (m == 0) return c >= '0' && c <= '9';
    if (m == 1)
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
               (c && std::strchr(" $%*+-./:", c));
    return true;
}

struct Segment {
    int mode;
    std::size_t debut, longueur;
};

// Cuts the text into numeric, alphanumeric and 8-bit segments so that its bit stream is
// the shortest, for symbols whose character counts take the lengths of `groupe` (0:
// versions 1-9, 1: versions 10-26). Costs are counted in sixths of a bit: a digit takes
// 10/3 bits, an alphanumeric character 11/2, a byte 8.
std::vector<Segment> decouper(std::string_view t, int groupe) {
    static constexpr int kCompte[2][kModes] = {{10, 9, 8}, {12, 11, 16}};
    static constexpr int kCout[kModes] = {20, 33, 48};
    constexpr int kInfini = INT_MAX / 2;
    std::array<int, kModes> tete{};
    for (int m = 0; m < kModes; ++m) tete[m] = (4 + kCompte[groupe][m]) * 6;
    const std::size_t n = t.size();
    // precedent[i][m]: the mode of character i-1 on the best path where character i is in m.
    std::vector<std::array<int8_t, kModes>> precedent(n);
    std::array<int, kModes> cout = tete;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(t[i]);
        std::array<int, kModes> suivant;
        for (int m = 0; m < kModes; ++m) {
            suivant[m] = kInfini;
            precedent[i][m] = -1;
            if (!dans_mode(m, c)) continue;
            // Go on in the same segment, or close the previous one (whole bits) and open m.
            for (int p = 0; p < kModes; ++p) {
                if (cout[p] >= kInfini) continue;
                const int base = p == m ? cout[p] : (cout[p] + 5) / 6 * 6 + tete[m];
                const int v = (i == 0 ? tete[m] : base) + kCout[m];
                if (v < suivant[m]) suivant[m] = v, precedent[i][m] = int8_t(i == 0 ? m : p);
            }
        }
        cout = suivant;
    }
    std::vector<Segment> segments;
    if (n == 0) return segments;
    int m = 0;
    for (int k = 1; k < kModes; ++k)
        if (cout[k] < cout[m]) m = k;
    std::vector<int8_t> modes(n);
    for (std::size_t i = n; i-- > 0;) {
        modes[i] = int8_t(m);
        m = precedent[i][m];
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (segments.empty() || segments.back().mode != modes[i])
            segments.push_back({modes[i], i, 0});
        ++segments.back().longueur;
    }
    return segments;
}

QRcode* coder(std::string_view t, bool marque_utf8, int groupe, QRecLevel niveau) {
    QRinput* input = QRinput_new2(0, niveau);
    if (!input) return nullptr;
    bool ok = !marque_utf8 || QRinput_appendECIheader(input, 26) == 0;
    for (const Segment& s : decouper(t, groupe)) {
        if (!ok) break;
        ok = QRinput_append(input, kMode[s.mode], int(s.longueur),
                            reinterpret_cast<const unsigned char*>(t.data() + s.debut)) == 0;
    }
    QRcode* code = ok ? QRcode_encodeInput(input) : nullptr;
    QRinput_free(input);
    return code;
}

}  // namespace

// Writes the code of `text` as a bitmap at `bmp_path`. Returns 1 on success, -1 when the
// text does not fit a picture of 200 pixels, and 0 when it is empty or the file cannot be
// written. A UTF-8 text beyond ASCII is marked as UTF-8 (ECI 26) so that readers do not
// guess a charset; other bytes (a caller's code page) are encoded as given, unmarked.
extern "C" __attribute__((visibility("default"))) int QR_ENCODE_BMP(const char* text,
                                                                    const char* bmp_path) {
    if (!text || !bmp_path || !*text) return 0;
    const std::string_view t(text);
    bool ascii = true;
    for (char c : t)
        if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
    const bool marque_utf8 = !ascii && mosaik::utf8_valide(t);
    // Modules of at least 2 pixels (decoders miss single-pixel ones) and 4 modules of quiet
    // zone within the 200-pixel picture: level M where it fits, else L; a text that fits
    // neither is refused rather than cut.
    const int margin = 4;
    const int largeur_max = 200 / 2 - 2 * margin;
    QRcode* code = nullptr;
    for (QRecLevel niveau : {QR_ECLEVEL_M, QR_ECLEVEL_L}) {
        for (int groupe : {0, 1}) {
            QRcode* c = coder(t, marque_utf8, groupe, niveau);
            if (c && c->width <= largeur_max && (!code || c->width < code->width))
                std::swap(c, code);
            QRcode_free(c);
        }
        if (code) break;
    }
    if (!code) return -1;
    const int module = 200 / (code->width + 2 * margin);
    std::string bytes = bitmap(code, module, margin);
    QRcode_free(code);
    std::FILE* f = std::fopen(bmp_path, "wb");
    if (!f) return 0;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) std::remove(bmp_path);
    return ok ? 1 : 0;
}
