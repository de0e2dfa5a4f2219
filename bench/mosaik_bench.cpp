// Mosaik's batch beside the two programs it stands for, run the same way one after the
// other: N batches of accented texts, then N times qrencode (UTF-8) and zbarimg reading the
// picture back. Prints the wall time of each and their ratio.
//
//   bench_mosaik [N]      (mosaik, libmosaikqr.so and ZBAR/ from this build's program folder)
#include <spawn.h>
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

}  // namespace

int main(int argc, char** argv) {
    int n = 20;
    if (argc > 1) std::from_chars(argv[1], argv[1] + std::strlen(argv[1]), n);
    const fs::path bin = fs::path(SUITE_BIN_DIR);
    const fs::path dir = fs::temp_directory_path() / ("bench_mosaik_" + std::to_string(getpid()));
    fs::create_directories(dir / "ZBAR");
    fs::copy_file(bin / "libmosaikqr.so", dir / "libmosaikqr.so");
    fs::create_symlink(fs::canonical(bin / "ZBAR" / "zbarimg"), dir / "ZBAR" / "zbarimg");
    setenv("SUITE_PROGRAM_DIR", dir.c_str(), 1);
    auto texte = [](int k) { return "Pièce n°" + std::to_string(k) + " usinée à Noël, côté été"; };

    int echecs = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < n; ++k) echecs += lancer({(bin / "mosaik").string(), texte(k)}) != 0;
    const auto t1 = std::chrono::steady_clock::now();
    const std::string png = (dir / "q.png").string();
    for (int k = 0; k < n; ++k) {
        echecs += lancer({"qrencode", "-8", "-o", png, texte(k)}) != 0;
        echecs += lancer({"zbarimg", "-q", "--raw", "-Sbinary", png}) != 0;
    }
    const auto t2 = std::chrono::steady_clock::now();
    const double m = std::chrono::duration<double>(t1 - t0).count();
    const double q = std::chrono::duration<double>(t2 - t1).count();
    std::printf("%d batches: mosaik %.3f s, qrencode + zbarimg %.3f s, ratio %.2f%s\n", n, m, q,
                q > 0 ? m / q : 0.0, echecs ? " (some runs failed)" : "");
    fs::remove_all(dir);
    return echecs ? 1 : 0;
}
