#include "mervelt/simplification.hpp"

#include <cstddef>
#include <vector>

#include "dxfpath/chemin.hpp"

using std::size_t;

namespace {

// Shared by the plane and space versions: D coordinates per point.
template <int D>
double DistanceCarree(const double* a, const double* b) {
  double s = 0;
  for (int k = 0; k < D; ++k) s += (a[k] - b[k]) * (a[k] - b[k]);
  return s;
}

template <int D>
double DistanceSegment(const double* s0, const double* s1, const double* p) {
  double v[D], w[D];
  double c1 = 0;
  for (int k = 0; k < D; ++k) {
    v[k] = s1[k] - s0[k];
    w[k] = p[k] - s0[k];
    c1 += w[k] * v[k];
  }
  if (c1 <= 0) return DistanceCarree<D>(p, s0);
  double c2 = 0;
  for (int k = 0; k < D; ++k) c2 += v[k] * v[k];
  if (c2 <= c1) return DistanceCarree<D>(p, s1);
  const float ratio = float(c1) / float(c2);
  double proj[D];
  for (int k = 0; k < D; ++k) proj[k] = s0[k] + double(ratio) * v[k];
  return DistanceCarree<D>(p, proj);
}

template <int D>
bool CopieSimple(const double* debut, const double* fin, double tolerance) {
  const int64_t valeurs = fin - debut;
  return valeurs < 0 || valeurs % D != 0 || valeurs / D < 2 || tolerance == 0;
}

template <int D>
double* Copier(const double* debut, const double* fin, double* sortie) {
  for (const double* p = debut; p < fin; ++p) *sortie++ = *p;
  return sortie;
}

template <int D>
double* Radiale(const double* debut, const double* fin, double* sortie, double tolerance) {
  if (CopieSimple<D>(debut, fin, tolerance)) return Copier<D>(debut, fin, sortie);
  const double t2 = tolerance * tolerance;
  const double* dernier = fin - D;
  const double* reference = debut;
  for (int k = 0; k < D; ++k) *sortie++ = debut[k];
  for (const double* p = debut + D; p < dernier; p += D) {
    if (DistanceCarree<D>(p, reference) >= t2) {
      for (int k = 0; k < D; ++k) *sortie++ = p[k];
      reference = p;
    }
  }
  for (int k = 0; k < D; ++k) *sortie++ = dernier[k];
  return sortie;
}

template <int D>
void DouglasPeucker(const double* points, int64_t n, double tolerance, uint8_t* cles) {
  if (n < 1) return;
  const double t2 = tolerance * tolerance;
  cles[0] = cles[n - 1] = 1;
  std::vector<std::pair<int64_t, int64_t>> pile{{0, n - 1}};
  while (!pile.empty()) {
    const auto [a, b] = pile.back();
    pile.pop_back();
    double maximum = 0;
    int64_t indice = -1;
    for (int64_t i = a + 1; i < b; ++i) {
      const double d = DistanceSegment<D>(points + a * D, points + b * D, points + i * D);
      if (d >= maximum) {
        maximum = d;
        indice = i;
      }
    }
    if (indice > 0 && maximum > t2) {
      cles[indice] = 1;
      pile.emplace_back(indice, b);
      pile.emplace_back(a, indice);
    }
  }
}

template <int D>
double* Simplifier(const double* debut, const double* fin, double* sortie, double tolerance) {
  if (CopieSimple<D>(debut, fin, tolerance)) return Copier<D>(debut, fin, sortie);
  std::vector<double> reduits(size_t(fin - debut));
  const double* finReduits = Radiale<D>(debut, fin, reduits.data(), tolerance);
  const int64_t n = (finReduits - reduits.data()) / D;
  std::vector<uint8_t> cles(size_t(n), 0);
  DouglasPeucker<D>(reduits.data(), n, tolerance, cles.data());
  for (int64_t i = 0; i < n; ++i)
    if (cles[size_t(i)])
      for (int k = 0; k < D; ++k) *sortie++ = reduits[size_t(i * D + k)];
  return sortie;
}

}  // namespace

double* SimplifierPolyligne(const double* debut, const double* fin, double* sortie, double tolerance) {
  return Simplifier<2>(debut, fin, sortie, tolerance);
}
double* ReductionRadiale(const double* debut, const double* fin, double* sortie, double tolerance) {
  return Radiale<2>(debut, fin, sortie, tolerance);
}
void ApproximationDP(const double* points, int64_t nombreValeurs, double tolerance, uint8_t* cles) {
  DouglasPeucker<2>(points, nombreValeurs / 2, tolerance, cles);
}
double DistanceSegmentCarree(const double* s0, const double* s1, const double* p) {
  return DistanceSegment<2>(s0, s1, p);
}

double* SimplifierPoints3D(const double* debut, const double* fin, double* sortie, double tolerance) {
  return Simplifier<3>(debut, fin, sortie, tolerance);
}
double* ReductionRadiale3D(const double* debut, const double* fin, double* sortie, double tolerance) {
  return Radiale<3>(debut, fin, sortie, tolerance);
}
void ApproximationDP3D(const double* points, int64_t nombrePoints, double tolerance, uint8_t* cles) {
  DouglasPeucker<3>(points, nombrePoints, tolerance, cles);
}
double DistanceSegmentCarree3D(const double* s0, const double* s1, const double* p) {
  return DistanceSegment<3>(s0, s1, p);
}

void SimplifierPolyligne3D(CChemin& chemin, double tolerance) {
  // Scaled by 10000 so that millimetre data stays far from the rounding of the tests.
  std::vector<double> entree(size_t(chemin.Nombre) * 3);
  for (int32_t i = 0; i < chemin.Nombre; ++i) {
    entree[size_t(i) * 3] = chemin.Points[i].X * 10000;
    entree[size_t(i) * 3 + 1] = chemin.Points[i].Y * 10000;
    entree[size_t(i) * 3 + 2] = chemin.Points[i].Z * 10000;
  }
  std::vector<double> sortie(entree.size());
  const double* fin = SimplifierPoints3D(entree.data(), entree.data() + entree.size(), sortie.data(),
                                         tolerance * 10000);
  const int64_t n = (fin - sortie.data()) / 3;
  chemin.Vider();
  chemin.Reserver(int32_t(n));
  for (int64_t i = 0; i < n; ++i) {
    PointChemin p;
    p.X = sortie[size_t(i) * 3] / 10000;
    p.Y = sortie[size_t(i) * 3 + 1] / 10000;
    p.Z = sortie[size_t(i) * 3 + 2] / 10000;
    p.Premier = i == 0 ? 1 : 0;
    chemin.Ajouter(p);
  }
}

void SimplifierChemin(CChemin& chemin, double tolerance) {
  CChemin sortie;
  CChemin run;
  int32_t rang = 0, couleur = 0;
  auto fermer = [&] {
    if (run.Nombre == 0) return;
    if (run.Nombre > 2) SimplifierPolyligne3D(run, tolerance);
    for (int32_t i = 0; i < run.Nombre; ++i) {
      PointChemin p = run.Points[i];
      p.Rang = rang;
      p.Couleur = couleur;
      sortie.Ajouter(p);
    }
    run.Nombre = 0;  // keeps the block for the next run
  };
  for (int32_t i = 0; i < chemin.Nombre; ++i) {
    const PointChemin& p = chemin.Points[i];
    if (p.Premier == 1) fermer();
    run.Ajouter(p);
    rang = p.Rang;
    couleur = p.Couleur;
  }
  fermer();
  chemin.Copier(sortie);
}
