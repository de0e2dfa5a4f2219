/*
 * Thins one layer collector's line runs, or every present collector's of an array, then settles in
 * one step: dropped points return to the walk's point room, and samples kept points cannot pay are
 * charged to its work.
 */
#include "eclaircissement.hpp"

#include <algorithm>

void EclaircissementCalques::eclaircir(EclaircissementLignes* e, CCollecteurCalque& c,
                                       dxfTravail* travail, bool tout) {
    if (!e) return;
    const auto [entres, gardes] = c.SommetsLignes.Eclaircir(*e, tout);
    payer(static_cast<int64_t>(entres), static_cast<int64_t>(gardes), travail);
}

void EclaircissementCalques::eclaircir(EclaircissementLignes* e, CCollecteurCalque* const* calques,
                                       int32_t n, dxfTravail* travail, bool tout) {
    if (!e) return;
    int64_t entres = 0, gardes = 0;
    for (int32_t k = 0; k < n; ++k)
        if (CCollecteurCalque* c = calques[k]) {
            const auto [m, g] = c->SommetsLignes.Eclaircir(*e, tout);
            entres += static_cast<int64_t>(m);
            gardes += static_cast<int64_t>(g);
        }
    payer(entres, gardes, travail);
}

void EclaircissementCalques::payer(int64_t entres, int64_t gardes, dxfTravail* travail) {
    // With no work to charge, or nothing handed to the thinning, the unpaid sample count is kept
    // for the next thinning.
    if (!travail || entres == 0) return;
    travail->PointsReste += entres - gardes;
    // Kept points each pay EchantillonsParPointGarde samples: with 2 kept at 4 each, libres is 8,
    // so 10 unpaid samples charge 2 CoutEchantillon and 12 entries charge 4
    // CoutEchantillonEclairci.
    const int64_t libres = EchantillonsParPointGarde * gardes;
    travail->Reste -= std::max<int64_t>(0, EchantillonsSansTravail - libres) * CoutEchantillon +
                      std::max<int64_t>(0, entres - libres) * CoutEchantillonEclairci;
    EchantillonsSansTravail = 0;
}
