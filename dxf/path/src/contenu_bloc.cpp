// A block's content as its entities give it: the collectors' calls kept in the block's own
// coordinates, and what one copy gives summed once they are all in.

#include <cstring>

#include "contenu_bloc.hpp"

namespace {
const dxfTransform kIdentite;

bool memes(const dxfTransform& a, const dxfTransform& b) {
    return std::memcmp(a.m, b.m, sizeof a.m) == 0;
}
bool memes(const dxfXYZ& a, const dxfXYZ& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

uint32_t ContenuBloc::repere(const dxfTransform* t) {
    if (!t || memes(*t, kIdentite)) return 0;
    if (Reperes.empty() || !memes(*t, Reperes.back())) Reperes.push_back(*t);
    return static_cast<uint32_t>(Reperes.size());
}

int64_t ContenuBloc::ligne(uint8_t rang, const dxfXYZ& p1, const dxfXYZ& p2, uint32_t couleur,
                           const dxfTransform* t) {
    const uint32_t r = repere(t);
    if (!Elements.empty()) {
        // A segment that starts where the last run ends, bit for bit, goes on with it.
        Element& e = Elements.back();
        if (e.Sorte == LIGNES && e.Rang == rang && e.Repere == r && e.Couleur == couleur &&
            memes(Points.back(), p1)) {
            Points.push_back(p2);
            ++e.Nombre;
            return 1;
        }
    }
    Elements.push_back({LIGNES, rang, r, couleur, static_cast<uint32_t>(Points.size()), 2});
    Points.push_back(p1);
    Points.push_back(p2);
    return 2;
}

int64_t ContenuBloc::points(Genre sorte, uint8_t rang, const dxfXYZ* p, uint32_t n,
                            uint32_t couleur, const dxfTransform* t) {
    const uint32_t r = repere(t);
    if (Elements.empty() || Elements.back().Sorte != sorte || Elements.back().Rang != rang ||
        Elements.back().Repere != r || Elements.back().Couleur != couleur)
        Elements.push_back({sorte, rang, r, couleur, static_cast<uint32_t>(Points.size()), 0});
    Elements.back().Nombre += n;
    Points.insert(Points.end(), p, p + n);
    return n;
}

void ContenuBloc::toucher(uint8_t rang, int32_t couleur) {
    uint64_t& mot = Touches[rang / 64];
    const uint64_t bit = uint64_t{1} << (rang % 64);
    if (mot & bit) return;
    mot |= bit;
    Calques.emplace_back(rang, couleur);
}

void ContenuBloc::inserer(const dxfInsert& insert, const ContenuBloc& contenu, int64_t copies) {
    // What the copies leave out is left out of every copy of this block.
    Laissees = somme_bornee(Laissees, produit_borne(contenu.Laissees, copies));
    SansPlace = somme_bornee(SansPlace, produit_borne(contenu.SansPlace, copies));
    if (contenu.Entrees == 0) return;
    Elements.push_back({INSERT, 0, 0, 0, static_cast<uint32_t>(Inserts.size()), 0});
    Inserts.push_back({&insert, &contenu, copies});
}

void ContenuBloc::terminer() {
    int64_t entrees = 0, copies = 0;
    for (const Element& e : Elements) {
        switch (e.Sorte) {
            case LIGNES: {
                // Each segment adds its end; the first its start too, and so does one from a
                // point that is no number, which continues nothing.
                int64_t n = e.Nombre;
                for (uint32_t k = 0; k < e.Nombre; ++k) {
                    const dxfXYZ& p = Points[e.Debut + k];
                    if (p.x != p.x || p.y != p.y || p.z != p.z) ++n;
                }
                entrees = somme_bornee(entrees, n);
                break;
            }
            case MARQUES: entrees = somme_bornee(entrees, 2 * int64_t{e.Nombre}); break;
            case TRIANGLES: entrees = somme_bornee(entrees, e.Nombre / 3 * 4); break;
            case QUADRILATERES: entrees = somme_bornee(entrees, e.Nombre / 4 * 5); break;
            case INSERT: {
                const Sous& s = Inserts[e.Debut];
                entrees = somme_bornee(entrees, produit_borne(s.Contenu->Entrees, s.Copies));
                copies = somme_bornee(copies,
                                      produit_borne(somme_bornee(s.Contenu->Copies, 1), s.Copies));
                break;
            }
        }
    }
    Entrees = entrees;
    Copies = copies;
}
