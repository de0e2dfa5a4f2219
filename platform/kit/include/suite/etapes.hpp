// Time and count of named stages of a long piece of work (opening a program: reading,
// removal, meshing, lists, frames). A benchmark owns a ChronoEtapes and hands it to the
// work it measures; a stage given none costs one test of a pointer.
#pragma once
#include <chrono>
#include <string>
#include <vector>

namespace suite {

struct EtapeMesuree {
    std::string nom;
    double secondes = 0;  // inclusive: a stage inside another counts in both
    long fois = 0;
};

class ChronoEtapes {
public:
    // The stages seen, in the order they first ended (a stage inside another first).
    const std::vector<EtapeMesuree>& mesurees() const { return etapes_; }
    void ajouter(const char* nom, double secondes);

private:
    std::vector<EtapeMesuree> etapes_;
};

// One run of a stage, from its construction to its end, counted in `chrono` when there
// is one.
class Etape {
public:
    Etape(ChronoEtapes* chrono, const char* nom);
    ~Etape();
    Etape(const Etape&) = delete;
    Etape& operator=(const Etape&) = delete;

private:
    ChronoEtapes* chrono_;
    const char* nom_;
    std::chrono::steady_clock::time_point debut_;
};

}  // namespace suite
