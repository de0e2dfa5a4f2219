// Settings file lines 439 to 515. Not described yet: each line's text is kept as read
// and written back unchanged (see reglages_lignes.hpp for how to describe them).
#include "ombrix/reglages_lignes.hpp"

namespace ombrix::reglages {

void lignes_439_515(std::vector<Ligne>& t) {
    for (int n = 439; n <= 515; ++n) t.push_back(brute(n));
}

}  // namespace ombrix::reglages
