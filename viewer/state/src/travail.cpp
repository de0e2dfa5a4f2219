// The move list's storage.
#include "ombrix/travail.hpp"

#include <algorithm>

namespace ombrix {

// The smallest upper bound of the nine arrays, so that after a growth that failed half-way it
// reports only an index that every array holds.
int32_t ListeMouvements::ubound() const {
    return std::min({type_.ubound(), attr_a_.ubound(), attr_b_.ubound(), attr_c_.ubound(),
                     x_.ubound(), y_.ubound(), z_.ubound(), a_.ubound(), c_.ubound()});
}

// Each array is resized in turn; if one throws, the ones before it are already longer, which tient
// and ubound allow for.
void ListeMouvements::redim_preserve(int32_t n) {
    for (auto* t : {&type_, &attr_a_, &attr_b_, &attr_c_}) t->redim_preserve(n);
    for (auto* t : {&x_, &y_, &z_, &a_, &c_}) t->redim_preserve(n);
}

void ListeMouvements::reserver(std::size_t n) {
    for (auto* t : {&type_, &attr_a_, &attr_b_, &attr_c_}) t->raw().reserve(n);
    for (auto* t : {&x_, &y_, &z_, &a_, &c_}) t->raw().reserve(n);
}

// Marks the second move of each foldable pair, then shifts the survivors down. Example: moves 1 to
// 4 all of type 0 with Z 0 gives x1 += x2 and x3 += x4, moves 2 and 4 dropped, and it returns 2.
// With an odd n, the last move is never paired. The second move's attributes are lost.
int32_t ListeMouvements::replier_paires(int32_t nombre) {
    auto& t = type_.raw();
    auto& x = x_.raw();
    auto& y = y_.raw();
    auto& z = z_.raw();
    auto& a = a_.raw();
    auto& c = c_.raw();
    auto& pa = attr_a_.raw();
    auto& pb = attr_b_.raw();
    auto& pc = attr_c_.raw();
    const auto n = std::size_t(nombre);
    for (std::size_t i = 2; i <= n; i += 2) {
        if (z[i] == 0 && z[i - 1] == 0 && t[i] == 0 && t[i - 1] == 0) {
            x[i - 1] += x[i];
            y[i - 1] += y[i];
            a[i - 1] += a[i];
            c[i - 1] += c[i];
            t[i] = kTypeAmincissement;
        }
    }
    // k counts the moves kept; a move is copied only once an earlier one has been dropped.
    std::size_t k = 0;
    for (std::size_t i = 1; i <= n; ++i) {
        if (t[i] == kTypeAmincissement) continue;
        ++k;
        if (k != i) {
            t[k] = t[i];
            x[k] = x[i];
            y[k] = y[i];
            z[k] = z[i];
            a[k] = a[i];
            c[k] = c[i];
            pa[k] = pa[i];
            pb[k] = pb[i];
            pc[k] = pc[i];
        }
    }
    return int32_t(k);
}

}  // namespace ombrix
