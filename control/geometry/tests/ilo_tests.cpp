/*
 * These tests cover the ILO text export. `texte_ilo` writes a fixed header, a segment count and
 * one line per segment, all ending in CR LF; `champ_ilo` formats a single coordinate;
 * `exporter_ilo` writes the text to a file, returns a `ResultatIlo` and tells the host of each
 * failure. Two failure paths are checked: a write failure simulated by the host suite, and a real
 * full disk made with a tmpfs mounted in a private mount namespace. Both must leave a previously
 * written file byte for byte and no stray file beside it.
 */
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <suite/host.hpp>
#include <suite/textfile.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "mervelt/ilo.hpp"
#include "outils.hpp"

namespace {

// Any text after the last CR LF is left out of the result and fails the check at the end.
std::vector<std::string> Lignes(const std::string& s) {
    std::vector<std::string> l;
    size_t debut = 0;
    for (size_t p; (p = s.find("\r\n", debut)) != std::string::npos; debut = p + 2)
        l.push_back(s.substr(debut, p - debut));
    EXPECT_EQ(debut, s.size());  // every line ends with CR LF
    return l;
}

// In `std::tm`, years count from 1900 and months from zero, so the header shows 1900 more and one
// more than the values set here.
std::tm Date() {
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 7;
    t.tm_min = 8;
    t.tm_sec = 9;
    return t;
}

TEST(Ilo, HeaderAndOneLinePerSegment) {
    CChemin c;
    c.Ajouter(Pt(56.7891, 0.0004, 0, 1));
    c.Ajouter(Pt(1, 2, 5, 0));
    const auto l = Lignes(texte_ilo(c, Date()));
    // The ASSERT stops the test before any line is indexed when the count is wrong. Six header
    // lines, the count and one segment line make 8.
    ASSERT_EQ(l.size(), 8u);
    EXPECT_EQ(l[0], "Partie de GRAVURE");
    EXPECT_EQ(l[1], "05/03/2024 07:08:09");
    EXPECT_EQ(l[2], std::string(63, '-'));
    EXPECT_EQ(l[3],
              "Format des donn\xE9"
              "es (segments)");
    EXPECT_EQ(l[4], "X1,Y1,X2,Y2 (1/100),couleur RGB,profondeur(1/100)");
    EXPECT_EQ(l[5], l[2]);
    EXPECT_EQ(l[6], " 1");
    EXPECT_EQ(l[7],
              "056789,000000,001000,002000,11001270500110,112060300450600,10000090,1010800100000,1,"
              "000100");
}

TEST(Ilo, CountsSegmentsWithinPolylinesOnly) {
    CChemin c;
    for (int k = 0; k < 400; ++k) c.Ajouter(Pt(k, 0, 0, k == 0));
    auto l = Lignes(texte_ilo(c, Date()));
    EXPECT_EQ(l[6], " 399");
    EXPECT_EQ(l.size(), 7u + 399);
    CChemin deux;
    Polyligne(deux, {{0, 0}, {1, 0}, {2, 0}});
    Polyligne(deux, {{5, 5}, {6, 5}, {7, 5}});
    l = Lignes(texte_ilo(deux, Date()));
    EXPECT_EQ(l[6], " 4");
    ASSERT_EQ(l.size(), 11u);
    EXPECT_EQ(l[9].substr(0, 14), "005000,005000,");  // from the second polyline's start
}

// Coordinates are written in thousandths with at least six digits. 56.7891 becomes 56789.1 and is
// written 056789. A value that rounds to zero loses its minus sign, and 12.5 thousandths rounds to
// the even 12.
TEST(Ilo, CoordinateFields) {
    EXPECT_EQ(champ_ilo(56.7891), "056789");
    EXPECT_EQ(champ_ilo(0.0004), "000000");
    EXPECT_EQ(champ_ilo(-0.0004), "000000");
    EXPECT_EQ(champ_ilo(-0.123), "-000123");
    EXPECT_EQ(champ_ilo(0.0125), "000012");  // halves to even
    EXPECT_EQ(champ_ilo(1000), "1000000");   // beyond the layout: the digits as they come
}

TEST(Ilo, ExportWritesNothingForAnEmptyListAndKeepsTheOldFileOnFailure) {
    suite::HeadlessHost hote;
    suite::ScopedHost portee(hote);
    // The folder name carries the process id so that concurrent runs do not collide. Anything left
    // by an earlier run is removed first.
    const auto dossier =
        std::filesystem::temp_directory_path() / ("mervelt_ilo_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dossier);
    std::filesystem::create_directories(dossier);
    const auto fichier = dossier / "roue.ilo";
    CChemin c;
    Polyligne(c, {{0, 0}, {1, 0}});
    EXPECT_EQ(exporter_ilo(fichier, c, true), ResultatIlo::RienAEcrire);
    EXPECT_FALSE(std::filesystem::exists(fichier));
    EXPECT_EQ(exporter_ilo(fichier, c, false), ResultatIlo::Ecrit);
    const auto ecrit = suite::read_file(fichier);
    ASSERT_TRUE(ecrit.has_value());
    EXPECT_NE(ecrit->find(" 1\r\n000000,000000,001000,000000,"), std::string::npos);

    // A write that stops short is a write failure, a file that cannot be made an open failure.
    suite::simulate_write_failure_after(10);
    // The failed write must leave the file exactly as the last successful export wrote it. Passing
    // -1 turns the simulation off.
    EXPECT_EQ(exporter_ilo(fichier, c, false), ResultatIlo::EchecEcriture);
    suite::simulate_write_failure_after(-1);
    EXPECT_EQ(suite::read_file(fichier), ecrit);
    // Writing into a folder that does not exist fails at opening, not at writing.
    EXPECT_EQ(exporter_ilo(dossier / "absent" / "x.ilo", c, false), ResultatIlo::EchecOuverture);
    // The host keeps one message per failure, in the order they happened.
    EXPECT_EQ(hote.messages(), (std::vector<std::string>{"Error during writing file header",
                                                         "Unable to open file for writing"}));
    std::filesystem::remove_all(dossier);
}

// A small memory file system on a folder, in a mount namespace of the calling thread (root
// only): it fills without touching the machine's disks, and goes with the test.
class DisquePlein {
public:
    // The new mount namespace is made recursively private before mounting. Otherwise the tmpfs
    // could propagate to shared mounts outside the test. On any failure, `raison` takes the
    // `errno` text and nothing is mounted.
    explicit DisquePlein(const std::filesystem::path& dossier) : dossier_(dossier) {
        if (::geteuid() != 0) {
            raison = "a file system of the test's own needs root";
        } else if (::unshare(CLONE_NEWNS) != 0 ||
                   ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                   ::mount("tmpfs", dossier.c_str(), "tmpfs", 0, "size=256k") != 0) {
            raison = std::string("no small file system here: ") + std::strerror(errno);
        } else {
            monte_ = true;
        }
    }
    ~DisquePlein() {
        // The detached unmount takes effect even while a file on the tmpfs is still open.
        if (monte_) ::umount2(dossier_.c_str(), MNT_DETACH);
    }
    // No copies are allowed, so the unmount happens at most once.
    DisquePlein(const DisquePlein&) = delete;
    DisquePlein& operator=(const DisquePlein&) = delete;
    // Fills what is left with a file of its own.
    void remplir() {
        std::ofstream f(dossier_ / "remplissage", std::ios::binary);
        const std::string bloc(4096, 'x');
        // Flushing every block makes a full disk show up as a failed write or flush inside this
        // loop, rather than only when the file is closed.
        while (f.write(bloc.data(), std::streamsize(bloc.size())) && f.flush()) {}
    }
    // `raison` is empty only when the tmpfs is mounted.
    std::string raison;

private:
    std::filesystem::path dossier_;
    bool monte_ = false;
};

TEST(Ilo, OnAFullDiskTheWriteFailureIsToldAndTheOldFileKeptByteForByte) {
    const auto dossier = std::filesystem::temp_directory_path() /
                         ("mervelt_ilo_plein_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dossier);
    std::filesystem::create_directories(dossier);
    {
        DisquePlein disque(dossier);
        if (!disque.raison.empty()) {
            std::filesystem::remove_all(dossier);
            // The folder is removed before skipping, because skipping returns from the test.
            GTEST_SKIP() << disque.raison;
        }
        suite::HeadlessHost hote;
        suite::ScopedHost portee(hote);
        const auto fichier = dossier / "roue.ilo";
        CChemin petit;
        Polyligne(petit, {{0, 0}, {1, 0}, {1, 1}});
        ASSERT_EQ(exporter_ilo(fichier, petit, false), ResultatIlo::Ecrit);
        const auto ancien = suite::read_file(fichier);
        ASSERT_TRUE(ancien.has_value());
        disque.remplir();
        // Some ten thousand segments: far more than the room left.
        CChemin grand;
        // 10000 points in one polyline give 9999 segment lines, far more than the room left on the
        // 256 kB tmpfs once it is filled.
        for (int k = 0; k < 10000; ++k) grand.Ajouter(Pt(k * 0.01, k % 7, 0, k == 0));
        EXPECT_EQ(exporter_ilo(fichier, grand, false), ResultatIlo::EchecEcriture);
        EXPECT_EQ(hote.messages(), std::vector<std::string>{"Error during writing file header"});
        EXPECT_EQ(suite::read_file(fichier), ancien);
        // Nothing else left beside it: no temporary file.
        std::vector<std::string> noms;
        for (const auto& e : std::filesystem::directory_iterator(dossier))
            noms.push_back(e.path().filename().string());
        std::sort(noms.begin(), noms.end());
        // Only the filler and the export remain, so the failed export left no temporary file
        // behind.
        EXPECT_EQ(noms, (std::vector<std::string>{"remplissage", "roue.ilo"}));
    }
    std::filesystem::remove_all(dossier);
}

}  // namespace
