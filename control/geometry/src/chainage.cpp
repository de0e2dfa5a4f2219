// Chaining of polylines whose ends meet. The choice of the next piece is the plain
// one (nearest end below 0.1, lowest piece index and first end tried on a tie); a grid
// of the piece ends only narrows the pieces looked at, so that a large drawing is not
// compared piece against piece.
#include <algorithm>
#include <cmath>
#include <deque>
#include <unordered_map>
#include <vector>

#include "dxfpath/chemin.hpp"
#include "mervelt/simplification.hpp"

namespace {

constexpr float Seuil = 0.1f;
constexpr double Cellule =
    0.25;  // wider than the threshold: neighbouring cells hold every near end

// 3D distance as the chaining compares it: square and root rounded to single precision.
float distance(const PointChemin& a, const PointChemin& b) {
    const double dx = a.X - b.X, dy = a.Y - b.Y, dz = a.Z - b.Z;
    const float d2 = float(dx * dx + dy * dy + dz * dz);
    return std::sqrt(d2);
}

struct CleCellule {
    double i, j;
    bool operator==(const CleCellule& o) const { return i == o.i && j == o.j; }
};
struct HachageCellule {
    size_t operator()(const CleCellule& c) const {
        return std::hash<double>()(c.i) * 1000003u ^ std::hash<double>()(c.j);
    }
};

class Grille {
public:
    void Ajouter(const PointChemin& p, int32_t morceau) {
        if (!std::isfinite(p.X) || !std::isfinite(p.Y)) return;  // such an end is near nothing
        cellules_[Cle(p.X, p.Y)].push_back(morceau);
    }
    // Free pieces with an end in the cells around p (a superset of those within 0.1).
    void Voisins(const PointChemin& p, const std::vector<uint8_t>& utilise,
                 std::vector<int32_t>& sortie) {
        if (!std::isfinite(p.X) || !std::isfinite(p.Y)) return;
        const CleCellule c = Cle(p.X, p.Y);
        for (double di = -1; di <= 1; ++di)
            for (double dj = -1; dj <= 1; ++dj) {
                auto it = cellules_.find(CleCellule{c.i + di, c.j + dj});
                if (it == cellules_.end()) continue;
                auto& liste = it->second;
                liste.erase(std::remove_if(liste.begin(), liste.end(),
                                           [&](int32_t m) { return utilise[size_t(m)] != 0; }),
                            liste.end());
                sortie.insert(sortie.end(), liste.begin(), liste.end());
            }
    }

private:
    static CleCellule Cle(double x, double y) {
        return {std::floor(x / Cellule), std::floor(y / Cellule)};
    }
    std::unordered_map<CleCellule, std::vector<int32_t>, HachageCellule> cellules_;
};

struct Coordonnees {
    double X, Y, Z;
};

// Builds the chains of the pieces [debuts[k], fins[k]] of `source` into `sortie`.
// A chain's coordinates may be reversed while it grows; the ranks and colours stay
// with the positions they were written at.
void chainer_morceaux(const CChemin& source, const std::vector<int32_t>& debuts,
                      const std::vector<int32_t>& fins, CChemin& sortie) {
    const int32_t m = int32_t(debuts.size());
    std::vector<uint8_t> utilise(size_t(m), 0);
    Grille grille;
    for (int32_t k = 0; k < m; ++k) {
        grille.Ajouter(source.Points[debuts[size_t(k)]], k);
        grille.Ajouter(source.Points[fins[size_t(k)]], k);
    }
    sortie.Reserver(source.Nombre);
    int32_t prochain = 0;
    std::vector<int32_t> candidats;
    std::deque<Coordonnees> chaine;
    while (true) {
        while (prochain < m && utilise[size_t(prochain)]) ++prochain;
        if (prochain >= m) break;
        const int32_t k = prochain;
        utilise[size_t(k)] = 1;
        const int32_t S = sortie.Nombre;
        for (int32_t i = debuts[size_t(k)]; i <= fins[size_t(k)]; ++i)
            sortie.Ajouter(source.Points[i]);
        chaine.clear();
        for (int32_t i = S; i < sortie.Nombre; ++i)
            chaine.push_back({sortie.Points[i].X, sortie.Points[i].Y, sortie.Points[i].Z});
        bool renverse = false;  // the chain's coordinates run from back to front
        bool joint = false;
        auto extremite = [&](bool debut) {
            const Coordonnees& c = (debut != renverse) ? chaine.front() : chaine.back();
            PointChemin p;
            p.X = c.X;
            p.Y = c.Y;
            p.Z = c.Z;
            return p;
        };
        while (true) {
            const PointChemin cs = extremite(true), ce = extremite(false);
            candidats.clear();
            grille.Voisins(cs, utilise, candidats);
            grille.Voisins(ce, utilise, candidats);
            std::sort(candidats.begin(), candidats.end());
            candidats.erase(std::unique(candidats.begin(), candidats.end()), candidats.end());
            float meilleur = 100000000.0f;
            int32_t choisi = -1;
            int cas = -1;
            for (int32_t j : candidats) {
                const PointChemin& d = source.Points[debuts[size_t(j)]];
                const PointChemin& f = source.Points[fins[size_t(j)]];
                const float essais[4] = {distance(cs, d), distance(cs, f), distance(ce, d),
                                         distance(ce, f)};
                for (int t = 0; t < 4; ++t)
                    if (essais[t] < Seuil && essais[t] < meilleur) {
                        meilleur = essais[t];
                        choisi = j;
                        cas = t;
                    }
            }
            if (choisi < 0) break;
            utilise[size_t(choisi)] = 1;
            joint = true;
            if (cas < 2)
                renverse = !renverse;  // attached at the chain's start: the chain runs backwards
            const bool qRenverse = (cas == 1 || cas == 3);
            const int32_t a = debuts[size_t(choisi)], b = fins[size_t(choisi)];
            for (int32_t n = 0; n <= b - a; ++n) {
                PointChemin p = source.Points[qRenverse ? b - n : a + n];
                p.Premier = 0;
                sortie.Ajouter(p);  // keeps its own rank and colour; coordinates set below
                const Coordonnees c{p.X, p.Y, p.Z};
                if (renverse)
                    chaine.push_front(c);
                else
                    chaine.push_back(c);
            }
        }
        if (joint) {
            for (int32_t i = S; i < sortie.Nombre; ++i) {
                const size_t n = size_t(i - S);
                const Coordonnees& c = renverse ? chaine[chaine.size() - 1 - n] : chaine[n];
                sortie.Points[i].X = c.X;
                sortie.Points[i].Y = c.Y;
                sortie.Points[i].Z = c.Z;
                sortie.Points[i].Premier = i == S ? 1 : 0;
            }
        }
    }
}

// Pieces: runs that start at a point whose Premier is 1; leading points form a run.
void decouper(const CChemin& chemin, std::vector<int32_t>& debuts, std::vector<int32_t>& fins) {
    for (int32_t i = 0; i < chemin.Nombre; ++i)
        if (i == 0 || chemin.Points[i].Premier == 1) debuts.push_back(i);
    for (size_t k = 0; k < debuts.size(); ++k)
        fins.push_back(k + 1 < debuts.size() ? debuts[k + 1] - 1 : chemin.Nombre - 1);
}

}  // namespace

void OptimiserChemin(CChemin& chemin) {
    for (int32_t i = 0; i + 1 < chemin.Nombre; ++i) {
        PointChemin& suivant = chemin.Points[i + 1];
        if (suivant.Premier == 1 && distance(chemin.Points[i], suivant) < Seuil)
            suivant.Premier = 0;
    }
    Chainer(chemin);
}

void Chainer(CChemin& chemin) {
    std::vector<int32_t> debuts, fins;
    decouper(chemin, debuts, fins);
    if (debuts.size() < 2) return;
    CChemin sortie;
    chainer_morceaux(chemin, debuts, fins, sortie);
    chemin.Copier(sortie);
}
