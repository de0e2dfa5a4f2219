// Settings file lines 197 to 310. Not described yet: each line's text is kept as read
// and written back unchanged (see reglages_lignes.hpp for how to describe them).
#include "ombrix/reglages_lignes.hpp"

namespace ombrix::reglages {

void lignes_197_310(std::vector<Ligne>& t) {
    for (int n = 197; n <= 310; ++n) t.push_back(brute(n));
}

}  // namespace ombrix::reglages
