// The encoder library Mosaik loads by file name: one function that writes a Windows
// bitmap of the QR code of a text. Built on libqrencode.
#include <qrencode.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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

}  // namespace

// Writes the code of `text` (UTF-8, the system's code page) as a bitmap at `bmp_path`. Returns 1 on success and
// 0 when the text cannot be encoded in a picture of 200 pixels or the file cannot be written.
extern "C" __attribute__((visibility("default"))) int QR_ENCODE_BMP(const char* text,
                                                                    const char* bmp_path) {
    if (!text || !bmp_path) return 0;
    // Text beyond ASCII is marked as UTF-8 (ECI 26) so that readers do not guess a charset.
    const int n = int(std::strlen(text));
    bool ascii = true;
    for (int i = 0; i < n; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80) ascii = false;
    // Modules of at least 2 pixels (decoders miss single-pixel ones) and 4 modules of quiet
    // zone within the 200-pixel picture: a text that fits at level M only with larger
    // symbols takes level L; one that fits neither is refused rather than cut.
    const int margin = 4;
    QRcode* code = nullptr;
    for (QRecLevel niveau : {QR_ECLEVEL_M, QR_ECLEVEL_L}) {
        QRinput* input = QRinput_new2(0, niveau);
        if (!input) return 0;
        if ((ascii || QRinput_appendECIheader(input, 26) == 0) &&
            QRinput_append(input, QR_MODE_8, n, reinterpret_cast<const unsigned char*>(text)) == 0)
            code = QRcode_encodeInput(input);
        QRinput_free(input);
        if (code && 2 * (code->width + 2 * margin) <= 200) break;
        QRcode_free(code);
        code = nullptr;
    }
    if (!code) return 0;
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
