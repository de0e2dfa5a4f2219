// The simplification of a path as it is filled, one polyline at a time.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>

#include "mervelt/simplification.hpp"
#include "simplification_dp.hpp"
#include "suite/large_pages.hpp"

using namespace simplification_detail;

// The run of the polyline being handed over that the radial pass keeps, its coordinates scaled as
// amincir scales them (X, Y and Z of each point in turn), in room that grows by moving its pages,
// never by copying them: a run holds at most Troncon + 1 points, however long the polyline.
struct SimplificationSuivie::Outils : Atelier {
    double* coordonnees = nullptr;
    size_t place = 0;  // doubles
    double attente[3] =
        {};             // the last point in, kept whatever its distance if it ends the polyline
    double t2 = 0;      // the square of the scaled tolerance
    bool tout = false;  // a tolerance of zero: the radial pass keeps every point
    Outils() = default;
    Outils(const Outils&) = delete;
    Outils& operator=(const Outils&) = delete;
    ~Outils() {
        if (coordonnees) suite::large_pages_free(coordonnees, place * sizeof(double));
    }
    double* agrandir(size_t doubles) {
        if (doubles > place) {
            const size_t nouvelle = std::max({doubles, 2 * place, size_t(3) << 12});
            coordonnees = static_cast<double*>(
                coordonnees ? suite::large_pages_resize(coordonnees, place * sizeof(double),
                                                        nouvelle * sizeof(double))
                            : suite::large_pages_allocate(nouvelle * sizeof(double)));
            place = nouvelle;
        }
        return coordonnees;
    }
    void garder(const double* p, int32_t& n) {
        double* v = agrandir(size_t(n + 1) * 3);
        for (int k = 0; k < 3; ++k) v[size_t(n) * 3 + k] = p[k];
        ++n;
    }
};

SimplificationSuivie::SimplificationSuivie(CChemin& chemin, double tolerance, int32_t plafond)
    : Chemin(chemin), Tolerance(tolerance), Plafond(plafond), Place(std::make_unique<Outils>()) {
    const double t = tolerance * 10000;
    Place->t2 = t * t;
    Place->tout = t == 0;
}

SimplificationSuivie::~SimplificationSuivie() = default;

// The radial pass and Douglas-Peucker run as Simplifier runs them on the whole polyline, a run of
// Troncon + 1 points at a time: the points the radial pass keeps are known as they come (a point
// is measured from the last one kept, and only the polyline's last is kept whatever its
// distance), and each run is thinned alone there too. Its rank and colour, those of its last
// point, are written once it ends.
void SimplificationSuivie::Ajouter(const PointChemin& p) {
    // A point inside a polyline that is not cut, and whose run is not full once it is in: the
    // radial pass alone, what it reads held in locals (a coordinate stored may, for all the
    // compiler knows, change a member).
    if (Entrees >= 2 && p.Premier != 1 && !Coupe && N < (Long ? Troncon : Longue - 1)) {
        Outils& o = *Place;
        double* v = o.coordonnees + size_t(N) * 3;
        const double* attente = o.attente;
        if (o.tout || distance_carree<3>(attente, v - 3) >= o.t2) {
            if (size_t(N + 1) * 3 > o.place) v = o.agrandir(size_t(N + 1) * 3) + size_t(N) * 3;
            v[0] = attente[0];
            v[1] = attente[1];
            v[2] = attente[2];
            ++N;
        }
        o.attente[0] = p.X * 10000;
        o.attente[1] = p.Y * 10000;
        o.attente[2] = p.Z * 10000;
        Rang = p.Rang;
        Couleur = p.Couleur;
        ++Entrees;
        return;
    }
    if (Entrees > 0 && p.Premier == 1) Terminer();
    if (Coupe) return;
    if (Entrees < 2) Premiers[Entrees] = p;
    const double s[3] = {p.X * 10000, p.Y * 10000, p.Z * 10000};
    if (Entrees == 0) {
        Debut = Chemin.Nombre;
        Suite = false;
        Long = false;
        N = 0;
        Place->garder(s, N);
    } else {
        if (Entrees >= 2) {
            // The point before is not the last: the radial pass keeps it or not, in space (the
            // same distance to the bit as in the plane when the heights are equal).
            const double t = Tolerance * 10000;
            const double* reference = Place->coordonnees + size_t(N - 1) * 3;
            if (t == 0 || distance_carree<3>(Place->attente, reference) >= t * t) {
                Place->garder(Place->attente, N);
                // Once the polyline is known to be long, each run as soon as it is in.
                if (N == Longue && !Long) {
                    Long = true;
                    int32_t d = 0;
                    for (; N - d >= Troncon + 1 && !Coupe; d += Troncon)
                        Vider(false, d, Troncon + 1);
                    double* v = Place->coordonnees;
                    if (!Coupe) {
                        std::copy(v + size_t(d) * 3, v + size_t(N) * 3, v);
                        N -= d;
                    }
                } else if (Long && N == Troncon + 1) {
                    Vider(false, 0, N);
                    double* v = Place->coordonnees;
                    if (!Coupe) {
                        std::copy(v + size_t(N - 1) * 3, v + size_t(N) * 3, v);
                        N = 1;
                    }
                }
                if (Coupe) return;
            }
        }
        for (int k = 0; k < 3; ++k) Place->attente[k] = s[k];
    }
    Rang = p.Rang;
    Couleur = p.Couleur;
    ++Entrees;
}

// Thins the `m` points held from `debut` on as a run and writes them to the path, all but the
// last unless it ends the polyline: that one starts the next run, left in its place (what the
// run keeps is packed from its start, and reaches that place only with that very point).
void SimplificationSuivie::Vider(bool dernier, int32_t debut, int32_t m) {
    double* v = Place->coordonnees + size_t(debut) * 3;
    const uint64_t hauteur = std::bit_cast<uint64_t>(v[2]);
    bool plat = std::isfinite(v[2]);
    for (int32_t i = 1; i < m && plat; ++i)
        plat = std::bit_cast<uint64_t>(v[size_t(i) * 3 + 2]) == hauteur;
    // As amincir<2> or amincir<3>: in the plane when every point has the same height.
    const int D = plat ? 2 : 3;
    const double z = v[2];
    if (plat)
        for (int32_t i = 1; i < m; ++i) {
            v[size_t(i) * 2] = v[size_t(i) * 3];
            v[size_t(i) * 2 + 1] = v[size_t(i) * 3 + 1];
        }
    const double t = Tolerance * 10000;
    const int64_t n = t == 0 ? m
                      : plat ? (garder<2>(v, m, t, *Place, Recherche::BANDES, m) - v) / 2
                             : (garder<3>(v, m, t, *Place, Recherche::BANDES, m) - v) / 3;
    const int64_t ecrits = dernier ? n : n - 1;
    // A polyline that would take the path past its ceiling is left out, and all that follows.
    if (ecrits > int64_t(Plafond) - Chemin.Nombre) {
        Chemin.Nombre = Debut;
        Coupe = true;
        N = 0;
        return;
    }
    for (int64_t i = 0; i < ecrits; ++i) {
        PointChemin p = point_garde(v, D, i, z, Rang, Couleur);
        p.Premier = i == 0 && !Suite ? 1 : 0;
        Chemin.Ajouter(p);
    }
    Suite = true;
}

void SimplificationSuivie::AjouterGarde(const PointChemin& p) {
    if (p.Premier == 1) {
        Terminer();
        Debut = Chemin.Nombre;
    }
    if (Coupe) return;
    if (Chemin.Nombre >= Plafond) {
        Chemin.Nombre = Debut;
        Coupe = true;
        return;
    }
    Chemin.Ajouter(p);
}

void SimplificationSuivie::Terminer() {
    if (Entrees == 0 || Coupe) {
        Entrees = 0;
        return;
    }
    const int32_t avant = Debut;
    if (Entrees <= 2) {
        for (int32_t i = 0; i < Entrees; ++i) {
            PointChemin p = Premiers[i];
            p.Rang = Rang;
            p.Couleur = Couleur;
            Chemin.Ajouter(p);
        }
        if (Chemin.Nombre > Plafond) {
            Chemin.Nombre = avant;
            Coupe = true;
        }
    } else {
        Place->garder(Place->attente, N);
        // A long polyline's last run; a short one whole.
        Vider(true, 0, N);
        if (!Coupe)
            for (int32_t i = avant; i < Chemin.Nombre; ++i) {
                Chemin.Points[i].Rang = Rang;
                Chemin.Points[i].Couleur = Couleur;
            }
    }
    Entrees = 0;
    N = 0;
}
