// Reading and generating the text catalogue's fixed records.
#include "ombrix/catalogue.hpp"

#include <cmath>
#include <fstream>
#include <memory>

#include "ombrix/helpers.hpp"
#include "suite/numbers.hpp"
#include "suite/paths.hpp"
#include "suite/textfile.hpp"

namespace ombrix {

namespace {
std::unique_ptr<std::ifstream> g_file;
std::string g_tampon_utf8(kCatalogueRecord, ' ');  // the last record read, in UTF-8

}  // namespace

bool ouvrir_catalogue(const std::filesystem::path& path) {
    auto f = std::make_unique<std::ifstream>(path, std::ios::binary);
    if (!*f) {
        g_file.reset();
        return false;
    }
    g_file = std::move(f);
    return true;
}

bool ouvrir_catalogue() { return ouvrir_catalogue(suite::suite_path("SYSTEM\\textes.frn")); }

void fermer_catalogue() { g_file.reset(); }

std::string TXT(double n) {
    // A record that cannot be read leaves the buffer as it was.
    try {
        int32_t rec = suite::to_int32(n);
        if (rec >= 1 && g_file) {
            std::string buf(kCatalogueRecord, ' ');
            g_file->clear();
            g_file->seekg(std::streamoff(rec - 1) * kCatalogueRecord);
            g_file->read(buf.data(), kCatalogueRecord);
            std::streamsize got = g_file->gcount();
            if (got < kCatalogueRecord) {
                // Past the end: the rest of the record reads as blanks.
                std::fill(buf.begin() + (got > 0 ? got : 0), buf.end(), ' ');
            }
            for (char& c : buf)
                if (c == '\0') c = ' ';
            g_tampon_utf8 = suite::cp1252_to_utf8(buf);
        }
    } catch (const suite::OverflowError&) {}
    return SANS_BLANCS(g_tampon_utf8);
}

const std::string& tampon_txt() { return g_tampon_utf8; }

}  // namespace ombrix
