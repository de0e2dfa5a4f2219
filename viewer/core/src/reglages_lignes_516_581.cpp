// Settings file lines 516 to 581. Not described yet: each line's text is kept as read
// and written back unchanged (see reglages_lignes.hpp for how to describe them).
#include "ombrix/reglages_lignes.hpp"

namespace ombrix::reglages {

void lignes_516_581(std::vector<Ligne>& t) {
    for (int n = 516; n <= 581; ++n) t.push_back(brute(n));
}

}  // namespace ombrix::reglages
