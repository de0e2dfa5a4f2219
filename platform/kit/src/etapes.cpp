/*
 * Accumulates named timings: an Etape built with a non-null ChronoEtapes reads the steady clock,
 * and on destruction adds the elapsed seconds to that chrono, which sums repeated names into one
 * entry with a count.
 */
#include "suite/etapes.hpp"

namespace suite {

void ChronoEtapes::ajouter(const char* nom, double secondes) {
    for (EtapeMesuree& e : etapes_)
        if (e.nom == nom) {
            e.secondes += secondes;
            ++e.fois;
            return;
        }
    etapes_.push_back({nom, secondes, 1});
}

Etape::Etape(ChronoEtapes* chrono, const char* nom) : chrono_(chrono), nom_(nom) {
    if (chrono_) debut_ = std::chrono::steady_clock::now();
}

Etape::~Etape() {
    if (chrono_)
        chrono_->ajouter(
            nom_, std::chrono::duration<double>(std::chrono::steady_clock::now() - debut_).count());
}

}  // namespace suite
