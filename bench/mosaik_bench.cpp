// Mosaik's batch beside the two programs it stands for, run the same way: for each of N
// accented texts, a batch, then qrencode (UTF-8) and zbarimg reading the picture back, in
// turn for R rounds, so that both sides meet the same load. Prints the wall time and the CPU
// time (user + system of the processes waited for) of each, and their ratios. Under X (a
// DISPLAY) the batch also leaves its clipboard keeper, whose start is part of its wall time.
//
//   bench_mosaik [N [R]]   (mosaik, libmosaikqr.so and ZBAR/ from this build's program folder)
//
// With --lecture, how many pictures of a home-made set Mosaik reads right, beside another
// established decoder (ZXingReader, Debian zxing-cpp-tools, when installed): codes of five
// kinds of text (Kanji mode among them) at two correction levels, each printed clean and
// spoilt eleven ways with ImageMagick (small, turned 17° and 45°, blurred, noisy, faded,
// in perspective, squeezed in JPEG, inverted, shaded, all at once).
//
//   bench_mosaik --lecture [--garder DIR]   (needs qrencode and convert)
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "decodeur.hpp"

extern char** environ;
namespace fs = std::filesystem;

namespace {

// Runs a program with its arguments (no shell), its output thrown away; its exit status.
int lancer(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    const int r = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (r != 0) return -1;
    int statut = 0;
    while (waitpid(pid, &statut, 0) < 0) {}
    return WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;
}

struct Code {
    const char* nom;
    std::string texte;
    bool kanji;
};

struct Abime {
    const char* nom;
    std::vector<std::string> convert;  // ImageMagick's options between input and output
};

// The width of a PNG picture, from its header.
int largeur_png(const std::string& chemin) {
    unsigned char h[24] = {};
    if (std::FILE* f = std::fopen(chemin.c_str(), "rb")) {
        if (std::fread(h, 1, sizeof h, f) != sizeof h) h[16] = h[17] = h[18] = h[19] = 0;
        std::fclose(f);
    }
    return int(h[16]) << 24 | int(h[17]) << 16 | int(h[18]) << 8 | int(h[19]);
}

// ZXingReader's bytes of the first symbol it finds; empty when it finds none.
std::string lu_par_zxing(const std::string& image) {
    const mosaik::Sortie s =
        mosaik::EXECUTER_DOS("ZXingReader", {"-format", "QRCode", "-bytes", image});
    return s.erreur.empty() ? s.texte : std::string();
}

int lecture(const fs::path& bin, const fs::path& dir) {
    const bool zxing = lancer({"sh", "-c", "command -v ZXingReader"}) == 0;
    const std::vector<Code> codes = {
        {"atelier", "OUTIL T3 S12000 F800 LOT 0042", false},
        {"accents", "Réglage été 2024 : Œuvre n°5 à 12,50 €", false},
        {"kanji", "漢字モードの試験です", true},
        {"adresse", "https://exemple.fr/atelier?piece=1234&op=7&lot=B", false},
        {"long",
         std::string(6, ' ') +
             "Programme de contournage, passe de finition, outil de "
             "6 mm, vitesse 12000 tr/min, avance 800 mm/min, profondeur 1,5 mm par passe, "
             "trois passes, lubrification par brouillard.",
         false},
    };
    const std::vector<Abime> abimes = {
        {"net", {}},
        {"petit", {"-filter", "box", "-resize", "45%"}},
        {"tourne", {"-background", "white", "-rotate", "17"}},
        {"quart", {"-background", "white", "-rotate", "45"}},
        {"flou", {"-blur", "0x1.6"}},
        {"bruit", {"-attenuate", "0.7", "+noise", "Gaussian"}},
        {"pale", {"+level", "38%,62%"}},
        {"perspective", {}},  // its corners follow the picture's size, below
        {"jpeg", {"-resize", "60%", "-quality", "12"}},
        {"inverse", {"-negate"}},
        {"ombre",
         {"(", "+clone", "-sparse-color", "Barycentric", "0,0 gray40 %w,%h white", ")", "-compose",
          "Multiply", "-composite"}},
        {"tout",
         {"-background", "white", "-rotate", "8", "-blur", "0x1", "-attenuate", "0.4", "+noise",
          "Gaussian", "-quality", "30"}},
    };
    const std::string zbar = (bin / "ZBAR" / "zbarimg").string();
    int nous = 0, eux = 0, total = 0, rates = 0;
    std::printf("%-9s %-12s %-6s %s\n", "texte", "image", "Mosaik", zxing ? "ZXing" : "");
    for (const Code& c : codes) {
        for (const char* niveau : {"L", "H"}) {
            const std::string net = (dir / (std::string(c.nom) + niveau + ".png")).string();
            std::vector<std::string> args = {"qrencode", "-l", niveau, "-s", "6", "-o", net};
            if (c.kanji) args.push_back("-k");
            args.push_back(c.texte);
            if (lancer(args) != 0) {
                ++rates;
                continue;
            }
            for (Abime a : abimes) {
                std::string image = net;
                if (std::strcmp(a.nom, "perspective") == 0) {
                    // A code photographed from the side: one edge shorter than the other.
                    const int t = largeur_png(net) + 40, q = t / 8;
                    auto pt = [](int x, int y) {
                        return std::to_string(x) + "," + std::to_string(y);
                    };
                    a.convert = {"-virtual-pixel", "white", "-distort", "Perspective",
                                 pt(0, 0) + " " + pt(q, q) + " " + pt(t, 0) + " " + pt(t, 0) + " " +
                                     pt(0, t) + " " + pt(q, t - q) + " " + pt(t, t) + " " +
                                     pt(t, t)};
                }
                if (!a.convert.empty()) {
                    image = (dir / (std::string(c.nom) + niveau + "_" + a.nom + ".jpg")).string();
                    std::vector<std::string> cv = {"convert", net,       "-bordercolor",
                                                   "white",   "-border", "20"};
                    cv.insert(cv.end(), a.convert.begin(), a.convert.end());
                    cv.push_back(image);
                    if (lancer(cv) != 0) {
                        ++rates;
                        continue;
                    }
                }
                ++total;
                const mosaik::Lecture l = mosaik::LIRE_CODES(zbar, image);
                const bool ok = !l.textes.empty() && l.textes.front() == c.texte;
                const bool ok_z = zxing && lu_par_zxing(image) == c.texte;
                nous += ok;
                eux += ok_z;
                if (ok != ok_z || !ok)
                    std::printf("%-9s %-12s %-6s %s\n", c.nom,
                                (std::string(niveau) + " " + a.nom).c_str(), ok ? "lu" : "-",
                                zxing ? (ok_z ? "lu" : "-") : "");
            }
        }
    }
    std::printf("%d pictures: Mosaik reads %d", total, nous);
    if (zxing) std::printf(", ZXingReader %d", eux);
    std::printf("%s\n", rates ? " (some pictures could not be made)" : "");
    return rates ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--lecture") == 0) {
        const bool garder = argc > 3 && std::strcmp(argv[2], "--garder") == 0;
        const fs::path dir = garder ? fs::path(argv[3])
                                    : fs::temp_directory_path() /
                                          ("bench_mosaik_lecture_" + std::to_string(getpid()));
        fs::create_directories(dir);
        const int r = lecture(fs::path(SUITE_BIN_DIR), dir);
        if (!garder) fs::remove_all(dir);
        return r;
    }
    int n = 20, rondes = 4;
    if (argc > 1) std::from_chars(argv[1], argv[1] + std::strlen(argv[1]), n);
    if (argc > 2) std::from_chars(argv[2], argv[2] + std::strlen(argv[2]), rondes);
    const fs::path bin = fs::path(SUITE_BIN_DIR);
    const fs::path dir = fs::temp_directory_path() / ("bench_mosaik_" + std::to_string(getpid()));
    fs::create_directories(dir / "ZBAR");
    fs::copy_file(bin / "libmosaikqr.so", dir / "libmosaikqr.so");
    fs::create_symlink(fs::canonical(bin / "ZBAR" / "zbarimg"), dir / "ZBAR" / "zbarimg");
    setenv("SUITE_PROGRAM_DIR", dir.c_str(), 1);
    auto texte = [](int k) { return "Pièce n°" + std::to_string(k) + " usinée à Noël, côté été"; };

    // Wall time, and the CPU time of the children waited for, of one side's run.
    struct Mesure {
        double mur = 0, cpu = 0;
    };
    auto cpu_enfants = [] {
        rusage u{};
        getrusage(RUSAGE_CHILDREN, &u);
        return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
               double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    auto mesurer = [&](Mesure& m, auto&& faire) {
        const double c0 = cpu_enfants();
        const auto t0 = std::chrono::steady_clock::now();
        faire();
        m.mur += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        m.cpu += cpu_enfants() - c0;
    };
    int echecs = 0;
    Mesure nous, eux;
    const std::string png = (dir / "q.png").string();
    for (int r = 0; r < rondes; ++r)
        for (int k = 0; k < n; ++k) {
            mesurer(nous, [&] { echecs += lancer({(bin / "mosaik").string(), texte(k)}) != 0; });
            mesurer(eux, [&] {
                echecs += lancer({"qrencode", "-8", "-o", png, texte(k)}) != 0;
                echecs += lancer({"zbarimg", "-q", "--raw", "-Sbinary", png}) != 0;
            });
        }
    const double fois = double(n) * rondes;
    std::printf("%d texts x %d rounds, interleaved, per text:\n", n, rondes);
    std::printf("  mosaik            wall %.4f s  CPU %.4f s\n", nous.mur / fois, nous.cpu / fois);
    std::printf("  qrencode+zbarimg  wall %.4f s  CPU %.4f s\n", eux.mur / fois, eux.cpu / fois);
    std::printf("  ratio             wall %.2f     CPU %.2f%s\n",
                eux.mur > 0 ? nous.mur / eux.mur : 0.0, eux.cpu > 0 ? nous.cpu / eux.cpu : 0.0,
                echecs ? "  (some runs failed)" : "");
    fs::remove_all(dir);
    return echecs ? 1 : 0;
}
