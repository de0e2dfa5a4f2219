// Converts arbitrary bytes as a G-code program, as Ombrix opens one: the file is read
// from a program folder of its own, the stock question answered with its default. The work
// allowed is a hundredth of what the file buys: an input whose repeats never end stops in a
// fraction of a second, and the fuzzer goes on to the next. FUZZ_GCODE_PART=1 allows all of
// it, as the program does: then an input that takes longer than the costliest legitimate
// program is a path the charge misses (libFuzzer's -timeout finds it).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ombrix/etat_reglages_098_310.hpp"
#include "ombrix/gcode.hpp"
#include "ombrix/lecteurs.hpp"
#include "ombrix/rapport_hote.hpp"
#include "suite/host.hpp"
#include "suite/paths.hpp"

namespace {

struct Dossier {
    std::filesystem::path chemin;
    Dossier() {
        char modele[] = "/tmp/fuzz_gcode_XXXXXX";
        if (::mkdtemp(modele)) chemin = modele;
        suite::set_program_dir(chemin);
    }
    ~Dossier() {
        std::error_code ec;
        std::filesystem::remove_all(chemin, ec);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Dossier dossier;
    static suite::SilentHost hote;
    if (dossier.chemin.empty()) return 0;
    const std::string fichier = (dossier.chemin / "programme.iso").string();
    FILE* f = std::fopen(fichier.c_str(), "wb");
    if (!f) return 0;
    const bool ecrit = std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) != 0 || !ecrit) return 0;
    suite::ScopedHost portee(hote);
    ombrix::Travail job;
    ombrix::RapportHote rapport;
    static const int64_t part = [] {
        const char* p = std::getenv("FUZZ_GCODE_PART");
        return p && *p ? std::max<int64_t>(1, std::atoll(p)) : 100;
    }();
    ombrix::BudgetIso budget(ombrix::BudgetIso::pour_fichier(size).permis() / part);
    ombrix::LIRE_ISO(job, fichier, rapport, &budget);
    return 0;
}
