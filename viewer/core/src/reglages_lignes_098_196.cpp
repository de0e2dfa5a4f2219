// Settings file lines 98 to 196. Not described yet: each line's text is kept as read
// and written back unchanged (see reglages_lignes.hpp for how to describe them).
#include "ombrix/reglages_lignes.hpp"

namespace ombrix::reglages {

void lignes_098_196(std::vector<Ligne>& t) {
    for (int n = 98; n <= 196; ++n) {
        Ligne l = brute(n);
        // Lines 191 to 196 are not in the earlier layout.
        if (n >= 191) l.ancien_format = [] {};
        t.push_back(l);
    }
}

}  // namespace ombrix::reglages
