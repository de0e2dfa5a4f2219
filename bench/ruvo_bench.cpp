// RUVO_'s transfers at size: a file of N MiB (default 200) downloaded and uploaded through
// the tool, from the click to the file in place, against Debian's vsftpd on a loopback port,
// beside curl on the same server; and how much the tool's peak memory grew meanwhile.
//   bench_ruvo [MIB]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "commun.hpp"
#include "ruvo.hpp"
#include "suite/forms/app.hpp"
#include "suite/host.hpp"
#include "suite/paths.hpp"
#include "vsftpd.hpp"

namespace fs = std::filesystem;

namespace {
double secondes(const std::function<void()>& f) {
    const auto a = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

long pic_ko() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void fichier(const fs::path& p, long mio) {
    std::ofstream o(p, std::ios::binary);
    std::string bloc(1 << 20, '\0');
    for (std::size_t k = 0; k < bloc.size(); ++k) bloc[k] = char((k * 7919) >> 3);
    for (long i = 0; i < mio; ++i) o.write(bloc.data(), std::streamsize(bloc.size()));
}
}  // namespace

int main(int argc, char** argv) {
    const long mio = argc > 1 ? std::atol(argv[1]) : 200;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    suite::forms::ensure_gui();
    const fs::path racine = fs::temp_directory_path() / ("bench_ruvo_" + std::to_string(getpid()));
    const fs::path srv = racine / "srv", dossier = srv / "CLIENTS" / "BANC";
    for (const fs::path& d :
         {dossier, racine / "prog", racine / "Bureau" / "RAPPORT DIAG", racine / "curl"})
        fs::create_directories(d);
    fichier(dossier / "gros.exe", mio);
    fichier(racine / "Bureau" / "RAPPORT DIAG" / "gros.zip", mio);

    // Not jailed: it runs as whoever starts the benchmark.
    ServeurVsftpd vsftpd(srv, racine, OptionsVsftpd{false, 0, false, "", false});
    if (!vsftpd.pourquoi_pas.empty()) {
        std::printf("%s\n", vsftpd.pourquoi_pas.c_str());
        fs::remove_all(racine);
        return 1;
    }
    const int port = vsftpd.port();
    const std::string url = "ftp://127.0.0.1:" + std::to_string(port) + "/CLIENTS/BANC/";

    const double curl_dw = secondes([&] {
        std::system(("curl -s -u anonymous:banc -o '" + (racine / "curl" / "gros.exe").string() +
                     "' " + url + "gros.exe")
                        .c_str());
    });
    const double curl_up = secondes([&] {
        std::system(("curl -s -u anonymous:banc -T '" + (racine / "curl" / "gros.exe").string() +
                     "' " + url + "curl.zip")
                        .c_str());
    });

    suite::HeadlessHost host;
    suite::set_host(&host);
    suite::set_program_dir(racine / "prog");
    std::ofstream(racine / "prog" / "RUVO_FTP.SET")
        << "host=127.0.0.1\nport=" << port << "\nuser=anonymous\npassword=banc\n";
    std::ofstream(racine / "prog" / "RUVO_USER.TXT") << "BANC\r\n";
    ruvo::Lieux lieux;
    lieux.programme = racine / "prog";
    lieux.bureau = racine / "Bureau";
    lieux.windows = racine / "prog";
    lieux.utilisateur = "banc";
    int code = 0;
    {
        ruvo::Ruvo r(lieux);
        r.processus_actif = [](const std::string&) { return false; };
        r.form().load();
        if (!attendre([&] { return r.listings_finis >= 1 && r.CONNECTE; }, 20000)) {
            std::printf("no connection to vsftpd\n");
            code = 1;
        } else {
            auto& f = r.form();
            // From the click to the listing that follows the file put in place.
            auto cliquer = [&](const char* bouton) {
                const int listes = r.listings_finis;
                return secondes([&] {
                    f.button(bouton).user_click();
                    attendre([&] { return r.listings_finis > listes && r.CONNECTE; }, 120000);
                });
            };
            auto entier = [&](const fs::path& p) {
                return fs::exists(p) && fs::file_size(p) == uintmax_t(mio) << 20;
            };
            const long avant_dw = pic_ko();
            f.list("LST_DW").set_list_index(0);
            const double ruvo_dw = cliquer("BT_DW");
            const long apres_dw = pic_ko();
            const bool dw_ok = entier(racine / "prog" / "gros.exe");
            f.tab("TABS").set_tab(0);
            f.file_list("File_UP").set_selected(0, true);
            f.file_list("File_UP").set_list_index(0);
            const double ruvo_up = cliquer("BT_UP");
            const long apres_up = pic_ko();
            const bool up_ok = entier(dossier / "gros.zip");
            std::printf("file: %ld MiB, vsftpd on 127.0.0.1\n", mio);
            std::printf("download: ruvo %.2f s, curl %.2f s, ratio %.2f%s\n", ruvo_dw, curl_dw,
                        ruvo_dw / curl_dw, dw_ok ? "" : " (FAILED)");
            std::printf("upload:   ruvo %.2f s, curl %.2f s, ratio %.2f%s\n", ruvo_up, curl_up,
                        ruvo_up / curl_up, up_ok ? "" : " (FAILED)");
            std::printf(
                "peak memory: %.1f MB before, +%.1f MB over the download, +%.1f MB over the "
                "upload\n",
                avant_dw / 1024.0, (apres_dw - avant_dw) / 1024.0, (apres_up - apres_dw) / 1024.0);
            for (const std::string& m : host.messages()) std::printf("message: %s\n", m.c_str());
            code = dw_ok && up_ok ? 0 : 1;
        }
        r.form().unload();
    }
    fs::remove_all(racine);
    return code;
}
