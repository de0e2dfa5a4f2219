#pragma once
// The thinning of a conversion's layers, for a user that thins what it keeps
// (EclaircissementLignes): each layer's line runs thinned as soon as they are whole, after the
// entity (or the copies of an INSERT) that made them, what the thinning drops given back to the
// walk's points and what keeps nothing charged to its work.

#include <cstdint>

#include "dxf/dxf.hpp"
#include "dxfpath/collecteur.hpp"
#include "dxfpath/regles.hpp"

class EclaircissementCalques : public ReglesConversion {
public:
    // `echantillonsSansTravail`: the samples of the curves whose points pay them (the sampler's
    // count), which what the thinning drops of their points leaves unpaid.
    explicit EclaircissementCalques(int64_t& echantillonsSansTravail)
        : EchantillonsSansTravail(echantillonsSansTravail) {}

    // The runs of the collector `c` that are whole (every run, with `tout`) thinned by `e`, what
    // it dropped given back to `travail`'s points and what it cost charged to its work.
    void eclaircir(EclaircissementLignes* e, CCollecteurCalque& c, dxfTravail* travail, bool tout);
    // The same for every collector of `calques` (`n` slots, empty ones left).
    void eclaircir(EclaircissementLignes* e, CCollecteurCalque* const* calques, int32_t n,
                   dxfTravail* travail, bool tout);

private:
    // The points dropped are room again; a few samples a point kept are its own cost, the rest
    // (those computed by curves whose samples their points paid, and the points handed to the
    // thinning) is work that keeps nothing.
    void payer(int64_t entres, int64_t gardes, dxfTravail* travail);

    int64_t& EchantillonsSansTravail;
};
