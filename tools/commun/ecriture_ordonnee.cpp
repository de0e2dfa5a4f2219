/*
 * Counts the CPUs in this process's affinity mask, giving one when the mask cannot be read.
 */
#include "ecriture_ordonnee.hpp"

#include <sched.h>

namespace outils {

unsigned processeurs_permis() {
    cpu_set_t permis;
    CPU_ZERO(&permis);
    if (sched_getaffinity(0, sizeof permis, &permis) != 0) return 1;
    const int n = CPU_COUNT(&permis);
    return n > 0 ? unsigned(n) : 1;
}

}  // namespace outils
