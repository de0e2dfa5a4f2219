#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "ecriture_ordonnee.hpp"

using outils::EcritureOrdonnee;

namespace {

// Piece k's text: its number, then filler of a length and a cost that vary from piece
// to piece, so that pieces are made out of order when threads are several.
std::size_t faire(const int& k, char* t) {
    const std::string debut = "[" + std::to_string(k) + ":";
    std::memcpy(t, debut.data(), debut.size());
    const std::size_t n = debut.size() + std::size_t(k * 7919 % 997);
    volatile unsigned travail = 0;
    for (int i = 0; i < (k * 31 % 17) * 2000; ++i) travail = travail + unsigned(i);
    for (std::size_t i = debut.size(); i < n; ++i) t[i] = char('a' + k % 26);
    t[n] = ']';
    return n + 1;
}

std::string attendu(int pieces) {
    std::string s;
    std::vector<char> t(2048);
    for (int k = 0; k < pieces; ++k) s.append(t.data(), faire(k, t.data()));
    return s;
}

}  // namespace

// Whatever the number of threads and whichever made a piece, the texts go out whole and
// in the order the pieces were given.
TEST(EcritureOrdonnee, PiecesGoOutInTheirOrder) {
    constexpr int kPieces = 3000;
    const std::string voulu = attendu(kPieces);
    for (unsigned fils : {1u, 2u, 4u, 8u}) {
        std::string sortie;
        EcritureOrdonnee<int> e(fils, 2048, faire, [&](const char* t, std::size_t n) {
            sortie.append(t, n);
            return true;
        });
        for (int k = 0; k < kPieces; ++k) {
            e.entree() = k;
            e.confier();
        }
        EXPECT_TRUE(e.finir());
        EXPECT_EQ(e.aides(), 0u);  // finished: its threads are gone
        EXPECT_TRUE(sortie == voulu) << fils << " threads";
    }
}

// With one thread in all, no thread is started and each piece is out before confier()
// returns.
TEST(EcritureOrdonnee, OneThreadWritesEachPieceAtOnce) {
    std::string sortie;
    EcritureOrdonnee<int> e(1, 2048, faire, [&](const char* t, std::size_t n) {
        sortie.append(t, n);
        return true;
    });
    EXPECT_EQ(e.aides(), 0u);
    for (int k = 0; k < 5; ++k) {
        e.entree() = k;
        e.confier();
        EXPECT_EQ(sortie, attendu(k + 1));
    }
    EXPECT_TRUE(e.finir());
}

// Once the output fails nothing more is written, every piece still given is dropped
// without a hang, and the failure is told.
TEST(EcritureOrdonnee, AFailedOutputStopsTheWritingAndIsTold) {
    for (unsigned fils : {1u, 4u}) {
        std::atomic<int> ecrits{0};
        EcritureOrdonnee<int> e(fils, 2048, faire, [&](const char*, std::size_t) {
            return ++ecrits < 10;  // the tenth write fails
        });
        for (int k = 0; k < 500; ++k) {
            e.entree() = k;
            e.confier();
        }
        EXPECT_FALSE(e.finir()) << fils;
        EXPECT_EQ(ecrits.load(), 10) << fils;
    }
}

// The threads a process may use are those of its affinity.
TEST(EcritureOrdonnee, ThreadsFollowTheCpuAffinity) {
    cpu_set_t avant;
    ASSERT_EQ(sched_getaffinity(0, sizeof avant, &avant), 0);
    EXPECT_EQ(outils::processeurs_permis(), unsigned(CPU_COUNT(&avant)));
    int premier = 0;
    while (!CPU_ISSET(premier, &avant)) ++premier;
    cpu_set_t un;
    CPU_ZERO(&un);
    CPU_SET(premier, &un);
    ASSERT_EQ(sched_setaffinity(0, sizeof un, &un), 0);
    EXPECT_EQ(outils::processeurs_permis(), 1u);
    EXPECT_EQ(outils::fils_ecriture(), 1u);
    ASSERT_EQ(sched_setaffinity(0, sizeof avant, &avant), 0);
}
