// RUVO_ at size.
//   bench_ruvo [MIB]   a file of MIB MiB (default 200) downloaded and uploaded through the
//                      tool, from the click to the file in place, against Debian's vsftpd on a
//                      loopback port, beside curl on the same server; and how much the tool's
//                      peak memory grew meanwhile.
//   bench_ruvo trace   the protocol trace: 1,000 then 100,000 reply lines of 63 bytes added
//                      to the shown trace, in the real window (Qt, offscreen), each count
//                      timed; beside it the whole-text rewrite each line once cost, for 500
//                      and 2,000 lines.
//   bench_ruvo serveurs [SCENARIO...]
//                      the misbehaving servers of the tests (tests/serveur_hostile.py), the
//                      trace shown: how long until the user is told (or logged in), what the
//                      tool read of the control connection, its peak memory growth, and the
//                      messages, each with its time, and whether the tool stays connected.
//                      The product's own delays (30 s silence, 60 s under 1 Ko/s; a listener
//                      that never answers is given the 30 s too).
#include <QApplication>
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
#include <vector>

#include <csignal>
#include <sys/wait.h>

#include "commun.hpp"
#include "ruvo.hpp"
#include "serveurs.hpp"
#include "suite/forms/app.hpp"
#include "suite/host.hpp"
#include "suite/paths.hpp"
#include "suite/qtforms/qtforms.hpp"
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

// The peak resident memory since remettre_pic(), in KiB.
long pic_depuis_ko() {
    std::ifstream s("/proc/self/status");
    for (std::string l; std::getline(s, l);)
        if (l.rfind("VmHWM:", 0) == 0) return std::atol(l.c_str() + 6);
    return -1;
}
void remettre_pic() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A program folder and desktop of their own, the tool's host and paths set to them.
struct Banc {
    fs::path racine;
    ruvo::Lieux lieux;
    suite::HeadlessHost host;
    explicit Banc(const std::string& nom) {
        racine = fs::temp_directory_path() / (nom + "_" + std::to_string(getpid()));
        fs::remove_all(racine);
        for (const char* d : {"prog", "Bureau"}) fs::create_directories(racine / d);
        lieux.programme = racine / "prog";
        lieux.bureau = racine / "Bureau";
        lieux.windows = racine / "prog";
        lieux.utilisateur = "atelier";
        suite::set_host(&host);
        suite::set_program_dir(lieux.programme);
    }
    ~Banc() {
        suite::set_program_dir({});
        fs::remove_all(racine);
    }
    void compte(int port) {
        std::ofstream(lieux.programme / "RUVO_FTP.SET")
            << "host=127.0.0.1\nport=" << port << "\nuser=kretmol-vasenil\npassword=x\n";
    }
};

int bench_trace() {
    Banc banc("bench_ruvo_trace");
    banc.compte(1);  // nothing listens: the start's connection fails at once
    ruvo::Ruvo r(banc.lieux);
    r.form().text("DBG").set_visible(true);
    r.form().show();
    attendre([] { return false; }, 300);
    const std::string ligne = " X" + std::string(59, '0') + "\r";
    // The window runs its events after each thousand lines, as after each 64 KiB read of a
    // long reply.
    auto ajouter = [&](int n) {
        return secondes([&] {
            for (int k = 0; k < n; ++k) {
                r.ADD_DBG(true, ligne);
                if (k % 1000 == 999) QCoreApplication::processEvents();
            }
            QCoreApplication::processEvents();
        });
    };
    auto& dbg = r.form().text("DBG");
    std::printf("trace shown in the window (Qt offscreen), lines of 63 bytes:\n");
    ajouter(20000);  // the trace full, as it stays after a few hundred KB
    const double mille = ajouter(1000), dix_mille = ajouter(10000), cent_mille = ajouter(100000);
    std::printf(
        "  appended:  1,000 lines %.4f s, 10,000 lines %.4f s, 100,000 lines %.3f s: "
        "ratio 100,000/1,000 %.0f (%.2f us a line), trace kept %zu bytes\n",
        mille, dix_mille, cent_mille, cent_mille / mille, cent_mille / 100000 * 1e6,
        dbg.text().size());
    {
        // The same lines in the trace's text alone, never shown.
        ruvo::Ruvo seul(banc.lieux);
        seul.form().text("DBG").set_visible(true);
        auto modele = [&](int n) {
            return secondes([&] {
                for (int k = 0; k < n; ++k) seul.ADD_DBG(true, ligne);
            });
        };
        modele(20000);
        const double m1 = modele(1000), m100 = modele(100000);
        std::printf(
            "  text alone: 1,000 lines %.4f s, 100,000 lines %.3f s: ratio %.0f (%.2f us "
            "a line)\n",
            m1, m100, m100 / m1, m100 / 100000 * 1e6);
    }
    // The whole text written anew at each line, as the trace once was.
    auto reecrire = [&](int n) {
        dbg.set_text("");
        return secondes([&] {
            for (int k = 0; k < n; ++k) {
                dbg.set_text(dbg.text() + "  X" + std::string(59, '0') + "\r\n");
                dbg.set_sel_start(dbg.length());
            }
            QCoreApplication::processEvents();
        });
    };
    if (std::getenv("BENCH_SANS_REECRITURE")) return 0;
    const double r1 = reecrire(500), r4 = reecrire(2000);
    std::printf("  rewritten: 500 lines %.4f s, 2,000 lines %.3f s: ratio %.0f\n", r1, r4, r4 / r1);
    r.form().unload();
    return 0;
}

int bench_serveurs(std::vector<std::string> scenarios) {
    struct Cas {
        const char* scenario;
        const char* a_choisir;   // the file to download once logged in, "" for none
        std::size_t boites = 1;  // messages told: a refusal, then the connection's end
    };
    const Cas tous[] = {{"accueil_sans_fin", ""},
                        {"ligne_sans_fin", ""},
                        {"feat_sans_fin", ""},
                        {"feat_long", ""},
                        {"feat_9000", ""},
                        {"muet_apres_feat", ""},
                        {"feat_inacheve", ""},
                        {"goutte", "prog.exe"},
                        {"sans_fin", "prog.exe"},
                        {"sourd", ""},
                        {"pasv_refuse", ""},
                        {"port_ferme", ""},
                        {"port_ferme_retr", "prog.exe"},
                        {"refus_ferme", "prog.exe", 2},
                        {"liste_refus_ferme", "", 2},
                        {"oops_ferme", "", 2}};
    if (scenarios.empty())
        for (const Cas& c : tous) scenarios.push_back(c.scenario);
    std::printf("%-17s %9s %12s %10s  %s\n", "scenario", "told (s)", "read (KB)", "peak +MiB",
                "message (or state)");
    for (const std::string& nom : scenarios) {
        const Cas* c = nullptr;
        for (const Cas& k : tous)
            if (nom == k.scenario) c = &k;
        if (!c) {
            std::printf("%-17s unknown\n", nom.c_str());
            continue;
        }
        Banc banc("bench_ruvo_" + nom);
        ServeurHostile s(RUVO_TESTS_DIR, nom, banc.racine / "journal");
        if (s.port() <= 0) {
            std::printf("%-17s no server\n", nom.c_str());
            return 1;
        }
        banc.compte(s.port());
        remettre_pic();
        const long base = pic_depuis_ko();
        ruvo::Ruvo r(banc.lieux);
        r.processus_actif = [](const std::string&) { return false; };
        r.form().text("DBG").set_visible(true);
        QElapsedTimer t;
        t.start();
        r.form().load();
        const bool choisir = *c->a_choisir != 0;
        if (choisir || nom == "feat_9000")
            attendre([&] { return r.listage().listings_finis >= 1 && r.CONNECTE; }, 200000);
        if (choisir && r.CONNECTE) {
            r.form().list("LST_DW").set_list_index(0);
            r.form().button("BT_DW").user_click();
        }
        if (nom != "feat_9000") attendre([&] { return !banc.host.messages().empty(); }, 200000);
        const double s_ecoulees = double(t.elapsed()) / 1000.0;
        // Each later message, with its time; a second more for one not awaited.
        attendre([&] { return banc.host.messages().size() >= c->boites; }, 20000);
        const double s_fin = double(t.elapsed()) / 1000.0;
        attendre([] { return false; }, 1000);
        const std::vector<std::string> dits = banc.host.messages();
        const std::string dit =
            dits.empty() ? std::string(r.CONNECTE ? "(logged in)" : "(nothing)") : dits[0];
        std::printf("%-17s %9.2f %12.1f %10.1f  %s\n", nom.c_str(), s_ecoulees,
                    double(r.controle().octets_controle) / 1000.0,
                    double(pic_depuis_ko() - base) / 1024.0, dit.c_str());
        for (std::size_t k = 1; k < dits.size(); ++k)
            std::printf("%-17s %9.2f %12s %10s  %s\n", "", s_fin, "", "", dits[k].c_str());
        std::printf("%-17s %9s %12s %10s  (%s)\n", "", "", "", "",
                    r.CONNECTE ? "Connecté" : "Non connecté !");
        r.form().unload();
    }
    return 0;
}

void fichier(const fs::path& p, long mio) {
    std::ofstream o(p, std::ios::binary);
    std::string bloc(1 << 20, '\0');
    for (std::size_t k = 0; k < bloc.size(); ++k) bloc[k] = char((k * 7919) >> 3);
    for (long i = 0; i < mio; ++i) o.write(bloc.data(), std::streamsize(bloc.size()));
}
}  // namespace

int bench_transferts(long mio);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "trace" || mode == "serveurs") {
        // The real window: the Qt view shows the forms, as in the program.
        QApplication app(argc, argv);
        suite::qtforms::install();
        if (mode == "trace") return bench_trace();
        return bench_serveurs(std::vector<std::string>(argv + 2, argv + argc));
    }
    suite::forms::ensure_gui();
    return bench_transferts(argc > 1 ? std::atol(argv[1]) : 200);
}

int bench_transferts(long mio) {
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
        if (!attendre([&] { return r.listage().listings_finis >= 1 && r.CONNECTE; }, 20000)) {
            std::printf("no connection to vsftpd\n");
            code = 1;
        } else {
            auto& f = r.form();
            // From the click to the listing that follows the file put in place.
            auto cliquer = [&](const char* bouton) {
                const int listes = r.listage().listings_finis;
                return secondes([&] {
                    f.button(bouton).user_click();
                    attendre([&] { return r.listage().listings_finis > listes && r.CONNECTE; },
                             120000);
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
