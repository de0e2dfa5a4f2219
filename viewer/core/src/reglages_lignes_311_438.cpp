// Settings file lines 311 to 438. Not described yet: each line's text is kept as read
// and written back unchanged (see reglages_lignes.hpp for how to describe them).
#include "ombrix/reglages_lignes.hpp"

namespace ombrix::reglages {

void lignes_311_438(std::vector<Ligne>& t) {
    for (int n = 311; n <= 438; ++n) {
        Ligne l = brute(n);
        // A file that ends before line 340 has none of the block 340..367.
        if (n == 340) l.fin_bloc = 367;
        t.push_back(l);
    }
}

}  // namespace ombrix::reglages
