/*
 * Runs the dxfpoints binary through a shell with its messages merged into the captured output,
 * then checks the exit status. One test checks a sample drawing's exact point lines and unit
 * factor. The other checks a truncated file, a missing file and bad arguments, each of which must
 * exit non-zero with its message.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

struct Resultat {
  int code = -1;
  std::string sortie;
};

// Runs the tool with its arguments (no shell quoting needed for these fixtures).
Resultat Lancer(const std::string& arguments) {
  // Merging standard error lets the tests find the reader's messages in the same text as the
  // points.
  const std::string commande = std::string(SUITE_BIN_DIR) + "/dxfpoints " + arguments + " 2>&1";
  Resultat r;
  FILE* p = popen(commande.c_str(), "r");
  // If the process cannot be started, the result keeps code -1 and empty output.
  if (!p) return r;
  std::array<char, 4096> tampon;
  size_t n;
  while ((n = std::fread(tampon.data(), 1, tampon.size(), p)) > 0) r.sortie.append(tampon.data(), n);
  const int etat = pclose(p);
  // A tool killed by a signal reports -1, so it is never mistaken for its own exit codes 1 and 2.
  r.code = WIFEXITED(etat) ? WEXITSTATUS(etat) : -1;
  return r;
}

TEST(DxfPoints, PrintsOnePointPerLineThenTheUnitFactor) {
  const Resultat r = Lancer(std::string(SUITE_TESTDATA) + "/pieces.dxf 0.1");
  ASSERT_EQ(r.code, 0) << r.sortie;
  // Layer CADRE (number 1, green): the open LWPOLYLINE; its two block POINTs
  // (two columns 10 apart) come after the lines as marks 0.01 below.
  EXPECT_EQ(r.sortie,
            "0 0 0 1 1 65280\n"
            "2 0 0 0 1 65280\n"
            "2 1 0 0 1 65280\n"
            "6 5 0 1 1 65280\n"
            "6 5 -0.009999999776482582 0 1 65280\n"
            "16 5 0 1 1 65280\n"
            "16 5 -0.009999999776482582 0 1 65280\n"
            "25.4\n");
}

TEST(DxfPoints, UnreadableFilesExitNonZeroWithTheReadersMessage) {
  const Resultat tronque = Lancer(std::string(SUITE_TESTDATA) + "/tronque.dxf 0.1");
  EXPECT_EQ(tronque.code, 1);
  EXPECT_NE(tronque.sortie.find("Unable to read record data for groupcode: 10"), std::string::npos) << tronque.sortie;
  EXPECT_NE(tronque.sortie.find("Erreur de lecture dxf"), std::string::npos);

  const Resultat absent = Lancer(std::string(SUITE_TESTDATA) + "/absent.dxf 0.1");
  EXPECT_EQ(absent.code, 1);
  EXPECT_NE(absent.sortie.find("Erreur d'ouverture fichier"), std::string::npos);

  // "x" fails the precision parse, giving exit 2 (argument error) rather than 1 (drawing error).
  EXPECT_EQ(Lancer(std::string(SUITE_TESTDATA) + "/pieces.dxf x").code, 2);
  // With no arguments argc is 1, so the usage message is printed and the exit code is 2.
  EXPECT_EQ(Lancer("").code, 2);
}

}  // namespace
