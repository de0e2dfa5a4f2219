// Archives made by hand for the tests: a compression bomb of a few MB, and a spoilt entry.
#include <zlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "commun.hpp"

namespace {
// Appends the low `octets` bytes of v, least significant first: 0x0102 over 2 bytes gives 0x02
// then 0x01.
void mot(std::string& o, uint32_t v, int octets) {
    for (int k = 0; k < octets; ++k) o += char((v >> (8 * k)) & 0xFF);
}
}  // namespace

bool bombe_zip(const std::filesystem::path& p, uint32_t mio, uint32_t declare) {
    const std::vector<unsigned char> zeros(1 << 20, 0);
    z_stream z{};
    // Negative window bits give raw deflate with no zlib header or trailer, as a zip entry stores
    // it.
    if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    std::vector<unsigned char> tampon(1 << 16);
    // deflate is called again while it fills the whole 64 KiB output buffer, since a full buffer
    // may leave output pending.
    auto passe = [&](const unsigned char* d, uInt n, int mode) {
        std::string r;
        z.next_in = const_cast<unsigned char*>(d);
        z.avail_in = n;
        do {
            z.next_out = tampon.data();
            z.avail_out = uInt(tampon.size());
            deflate(&z, mode);
            r.append(reinterpret_cast<char*>(tampon.data()), tampon.size() - z.avail_out);
        } while (z.avail_out == 0);
        return r;
    };
    // The full flush ends on a byte boundary and drops the history, so copies of this block laid
    // end to end each decode to one more MiB of zeros.
    const std::string bloc = passe(zeros.data(), uInt(zeros.size()), Z_FULL_FLUSH);
    // With no input, finishing only adds the final block that closes the stream.
    const std::string fin = passe(nullptr, 0, Z_FINISH);
    deflateEnd(&z);
    const uLong crc_bloc = crc32(0, zeros.data(), uInt(zeros.size()));
    uLong crc = 0;
    // The CRC of mio MiB of zeros is combined from the one block's CRC, never computed over the
    // data.
    for (uint32_t k = 0; k < mio; ++k) crc = crc32_combine(crc, crc_bloc, z_off_t(zeros.size()));
    const uint64_t vrai = uint64_t(mio) << 20;
    const uint32_t taille = declare ? declare : uint32_t(vrai);
    // The stored size is mio copies of the block plus the closing bytes: the exact bytes written
    // between the header and the central directory.
    const uint32_t compresse = uint32_t(bloc.size() * mio + fin.size());
    const std::string nom = "ZEROS.BIN";
    // The fields the local header and the central directory share, from the version needed.
    auto communs = [&](std::string& o) {
        mot(o, 20, 2);
        mot(o, 0, 2);     // flags
        mot(o, 8, 2);     // deflate
        mot(o, 0, 2);     // time
        mot(o, 0x21, 2);  // 1980-01-01
        mot(o, uint32_t(crc), 4);
        mot(o, compresse, 4);
        mot(o, taille, 4);
        mot(o, uint32_t(nom.size()), 2);
    };
    std::string tete;
    mot(tete, 0x04034b50, 4);
    communs(tete);
    mot(tete, 0, 2);  // extra
    tete += nom;
    std::string central;
    mot(central, 0x02014b50, 4);
    mot(central, 20, 2);  // made by
    communs(central);
    for (int k = 0; k < 4; ++k) mot(central, 0, 2);  // extra, comment, disk, internal
    mot(central, 0, 4);                              // external attributes
    mot(central, 0, 4);                              // local header at 0
    central += nom;
    std::string finale;
    mot(finale, 0x06054b50, 4);
    mot(finale, 0, 2);
    mot(finale, 0, 2);
    // One entry on this disk and one in all.
    mot(finale, 1, 2);
    mot(finale, 1, 2);
    mot(finale, uint32_t(central.size()), 4);
    // The central directory starts right after the local header and the compressed data.
    mot(finale, uint32_t(tete.size() + compresse), 4);
    mot(finale, 0, 2);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary);
    f << tete;
    for (uint32_t k = 0; k < mio; ++k) f << bloc;
    f << fin << central << finale;
    // False if any write failed.
    return bool(f);
}

bool abimer_zip(const std::filesystem::path& p, const std::string& entree) {
    std::string o;
    {
        std::ifstream f(p, std::ios::binary);
        o.assign(std::istreambuf_iterator<char>(f), {});
    }
    // Reads the whole archive into memory first.
    const std::size_t nom = o.find(entree);  // the first one is in the local header
    // Gives up without writing when the entry is not found or fewer than 200 bytes follow it.
    if (nom == std::string::npos || nom + entree.size() + 200 > o.size()) return false;
    // Each byte from 20 to 199 past the name is XORed with 0x5A, so every one changes while the
    // file keeps its length.
    for (std::size_t k = nom + entree.size() + 20; k < nom + entree.size() + 200; ++k)
        o[k] = char(o[k] ^ 0x5A);
    // The whole archive is written back over the original.
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << o;
    return bool(f);
}
