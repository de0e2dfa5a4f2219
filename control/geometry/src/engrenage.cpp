#include "mervelt/engrenage.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <vector>

#include "dxfpath/chemin.hpp"
#include "mervelt/blocs.hpp"
#include "mervelt/points.hpp"
#include "mervelt/simplification.hpp"

namespace {

constexpr double Pi = std::numbers::pi;
// Beyond these counts a ring would not fit in memory: the ring is left empty.
constexpr int64_t PointsAnneauMax = 10'000'000;

double Radians(double degres) { return degres * Pi / 180; }

bool Fini(std::initializer_list<double> valeurs) {
    for (double v : valeurs)
        if (!std::isfinite(v)) return false;
    return true;
}

void Ajouter(CChemin& contour, double x, double y, bool premier) {
    contour.Ajouter(nouveau_point(x, y, 0, premier ? 1 : 0, 1, CouleurEngrenage));
}

CVecteur Polaire(double rayon, double degres) {
    return CVecteur(rayon * std::cos(Radians(degres)), rayon * std::sin(Radians(degres)));
}

// Circle rule: 0, 0.1, 0.2, ... degrees while the running sum stays at most 360.
void Cercle(CChemin& contour, double cx, double cy, double r) {
    bool premier = true;
    for (double a = 0; a <= 360; a += 0.1) {
        Ajouter(contour, cx + r * std::cos(Radians(a)), cy + r * std::sin(Radians(a)), premier);
        premier = false;
    }
}

double distance(const CVecteur& a, const CVecteur& b) {
    return std::sqrt((a.X - b.X) * (a.X - b.X) + (a.Y - b.Y) * (a.Y - b.Y));
}

CVecteur tourner(const CVecteur& v, double degres) {
    const double c = std::cos(Radians(degres)), s = std::sin(Radians(degres));
    return CVecteur(v.X * c - v.Y * s, v.X * s + v.Y * c);
}

// First crossing of the segment a->b with the circle of radius r about the origin.
bool croisement(const CVecteur& a, const CVecteur& b, double r, CVecteur& sortie) {
    CCercle cercle;
    cercle.Rayon = r;
    CListeVecteurs l;
    CLigne(a, b).IntersectionsCercle(cercle, l);
    if (l.empty()) return false;
    sortie = l.front();
    return true;
}

// Quarter turn clockwise about `centre`, radius c, from direction `depart`, in nf points.
void conge(CListeVecteurs& liste, const CVecteur& centre, double c, const CVecteur& depart,
           int64_t nf) {
    const double a0 = std::atan2(depart.Y, depart.X);
    for (int64_t i = 0; i < nf; ++i) {
        const double a = a0 - (Pi / 2) * double(i) / double(nf - 1);
        liste.emplace_back(centre.X + c * std::cos(a), centre.Y + c * std::sin(a));
    }
}

}  // namespace

void couronne_developpante(const ParametresEngrenage& p, CListeVecteurs& liste) {
    liste.clear();
    const double m = p.Module, z = p.NombreDents;
    const double d = z * m, ds = (z - 2.5) * m + 0.6 * m;
    const double rb = d * std::cos(Radians(p.AnglePression)) / 2, rs = ds / 2, rp = d / 2,
                 ra = (z + 2) * m / 2;
    const double c = 0.3 * m;
    // Values the dialog's clamping never lets through would give no ring or no end.
    if (!Fini({m, p.AnglePression, rb, rs, rp, ra}) || !(m > 0) || p.NombreDents < 3 ||
        p.NombreDents > 100000 || !(rb > 0) || !(rs > c))
        return;

    // 1. Flank, from the start circle to the tip, in steps of 0.05 degree of roll.
    std::vector<CVecteur> flanc;
    CVecteur P, primitif(rp, 0);
    double rhoP = 0;
    for (int64_t i = 0; i < 720000; ++i) {
        const double t = double(i) * Pi / 3600;
        CVecteur F(rb * (std::cos(t) + t * std::sin(t)), rb * (std::sin(t) - t * std::cos(t)));
        const double rho = std::sqrt(F.X * F.X + F.Y * F.Y);
        if (i == 0) {
            P = F;
            rhoP = rho;
            continue;
        }
        bool dernier = false;
        if (rho >= rs) {
            if (rs >= rhoP) croisement(P, F, rs, P);
            if (rhoP <= rp && rp <= rho) croisement(P, F, rp, primitif);
            if (rho >= ra) {
                croisement(P, F, ra, F);
                dernier = true;
            }
            flanc.push_back(P);
            if (dernier) flanc.push_back(F);
        }
        P = F;
        rhoP = rho;
        if (dernier) break;
    }
    // 2. A radial piece from the start circle up to the base circle.
    if (rb > rs) flanc.insert(flanc.begin(), CVecteur(rs, 0));
    // 3. The second flank: the first mirrored and turned about the tooth's axis.
    const double rotation = 2 * primitif.Angle() + 180 / z;
    std::vector<CVecteur> dent = flanc;
    for (auto it = flanc.rbegin(); it != flanc.rend(); ++it)
        dent.push_back(tourner(CVecteur(it->X, -it->Y), rotation));
    if (dent.empty()) return;

    // 4. to 6. The teeth joined by root fillets; a sector closes on the root circle.
    const CVecteur E0 = dent.back();
    CVecteur E = E0;
    const int32_t L = p.LimiteNombreDents == 0 ? p.NombreDents : p.LimiteNombreDents;
    const int64_t nf = 10 * std::max<int64_t>(6, int64_t(std::floor(std::sqrt(rs) * Pi / 2)));
    for (int32_t k = 0; k < p.NombreDents; ++k) {
        for (CVecteur& v : dent) v = tourner(v, 360 / z);
        if (k > L) continue;
        const CVecteur P0 = dent.front();
        const double longueur = distance(P0, E);
        const CVecteur u = longueur > 0 ? CVecteur((P0.X - E.X) / longueur, (P0.Y - E.Y) / longueur)
                                        : CVecteur(1, 0);
        const CVecteur A(E.X + c * u.X, E.Y + c * u.Y), B(P0.X - c * u.X, P0.Y - c * u.Y);
        const CVecteur N(u.Y, -u.X);
        const CVecteur D(B.X - c * N.X, B.Y - c * N.Y);
        const bool conge1 = k >= 1 || L == p.NombreDents;
        if (conge1) conge(liste, A, c, CVecteur(E.X - A.X, E.Y - A.Y), nf);
        if (k < L) {
            if (conge1) liste.push_back(D);
            conge(liste, B, c, CVecteur(D.X - B.X, D.Y - B.Y), nf);
            for (const CVecteur& v : dent) liste.push_back(v);
            E = dent.back();
        }
    }
    if (liste.empty()) return;
    if (L == p.NombreDents) {
        liste.push_back(liste.front());
        return;
    }
    auto polaire = [](const CVecteur& v) {
        double a = std::atan2(v.Y, v.X);
        if (a < 0) a += 2 * Pi;
        return a;
    };
    const double a0 = polaire(liste.back());
    double a1 = polaire(liste.front());
    if (a1 < a0) a1 += 2 * Pi;
    const double R = rs - c;
    const int64_t na = 10 * std::max<int64_t>(6, int64_t(std::floor(std::sqrt(R) * (a1 - a0))));
    for (int64_t i = 0; i < na; ++i) {
        const double a = a0 + (a1 - a0) * double(i) / double(na - 1);
        liste.emplace_back(R * std::cos(a), R * std::sin(a));
    }
}

void couronne_cliquet(const ParametresEngrenage& p, CListeVecteurs& liste) {
    liste.clear();
    const double ri = double(p.DiametreInterieurCliquet) / 2,
                 re = double(p.DiametreExterieurCliquet) / 2;
    const int32_t N = p.NombreCliquets;
    const double A = p.AngleRetrait;
    if (N > 0) {
        const double pas = 360.0 / N;
        const double s = std::floor(A / (pas / 100)) + 100;
        // The undercut is unclamped: a count that is not a number or would not fit in
        // memory gives no teeth, only the closing point.
        if (Fini({ri, re, s}) && s >= 0 && s * double(N) <= double(PointsAnneauMax)) {
            // Every tooth has the same radii: worked out once, not once per tooth.
            std::vector<double> rayons(static_cast<size_t>(s));
            for (size_t i = 0; i < rayons.size(); ++i)
                rayons[i] = std::cos(double(i) * Pi / 200) * (re - ri) + ri;
            for (int32_t k = 0; k < N; ++k)
                for (size_t i = 0; i < rayons.size(); ++i) {
                    const double theta = pas * double(i) / 100 + k * pas;
                    liste.push_back(Polaire(rayons[i], theta));
                }
        }
    }
    liste.emplace_back(re, 0);
}

void couronne_dentee(const ParametresEngrenage& p, CListeVecteurs& liste) {
    if (p.ChkCliquet)
        couronne_cliquet(p, liste);
    else
        couronne_developpante(p, liste);
}

void copier_liste(const CListeVecteurs& liste, CChemin& contour) {
    contour.Reserver(
        int32_t(std::min<int64_t>(int64_t(contour.Nombre) + int64_t(liste.size()), INT32_MAX)));
    conseiller_grandes_pages(contour.Points, size_t(contour.Capacite) * sizeof(PointChemin));
    bool premier = true;
    for (const CVecteur& v : liste) {
        // Room was made above: a dense ring is written in place, with no call per point.
        const PointChemin p = nouveau_point(v.X, v.Y, 0, premier ? 1 : 0, 1, CouleurEngrenage);
        if (contour.Nombre < contour.Capacite)
            contour.Points[contour.Nombre++] = p;
        else
            contour.Ajouter(p);
        premier = false;
    }
}

double alesage_et_clavette(const ParametresEngrenage& p, CChemin& contour) {
    const double D = p.DiametreAlesage;
    if (!(D > 0) || !std::isfinite(D)) return 0;
    const double r = D / 2, w = p.LargeurClavette, t = p.EpaisseurClavette;
    const int32_t debut = contour.Nombre;
    double angleClavette = 0;
    double a = 0;
    bool premier = true;
    if (w > 0 && w < Pi * D && t > 0 && std::isfinite(t)) {
        const CVecteur K(r, 0);
        a = w * 360 / (Pi * D);
        while (a <= 360 && distance(Polaire(r, a), K) <= w) a += 0.1;
        if (a > 360) a = 0;
        while (a >= 0 && !(distance(Polaire(r, a), K) < w)) a -= 0.01;
        if (a < 0) a = 0;
        if (a > 0) {
            const CVecteur Q = Polaire(r, a);
            const double l = distance(Q, K);
            const CVecteur v((Q.X - K.X) / l, (Q.Y - K.Y) / l), n(v.Y, -v.X);
            Ajouter(contour, K.X, K.Y, true);
            Ajouter(contour, K.X + t * n.X, K.Y + t * n.Y, false);
            Ajouter(contour, Q.X + t * n.X, Q.Y + t * n.Y, false);
            Ajouter(contour, Q.X, Q.Y, false);
            angleClavette = CVecteur((K.X + Q.X) / 2, (K.Y + Q.Y) / 2).Angle();
            premier = false;
            a += 0.1;
        } else {
            a = 0;
        }
    }
    for (; a <= 360; a += 0.1) {
        const CVecteur q = Polaire(r, a);
        Ajouter(contour, q.X, q.Y, premier);
        premier = false;
    }
    // The running angle stops short of 360 degrees (at 359.9 after a keyway): the bore
    // ends on its first point, so that it is a closed outline.
    if (contour.Nombre > debut + 1) {
        const PointChemin p0 = contour.Points[debut], pn = contour.Points[contour.Nombre - 1];
        if (p0.X != pn.X || p0.Y != pn.Y) Ajouter(contour, p0.X, p0.Y, false);
    }
    return angleClavette;
}

void Moyeu(const ParametresEngrenage& p, CChemin& contour) {
    if (p.DiametreMoyeu > 0 && std::isfinite(p.DiametreMoyeu))
        Cercle(contour, 0, 0, p.DiametreMoyeu / 2);
}

bool Rayons(const ParametresEngrenage& p, double angleClavette, CChemin& contour,
            std::optional<double>& largeurRayon) {
    const int32_t S = p.NombreRayons;
    if (!(p.DiametreInterieurRayons > p.DiametreAlesage) ||
        !(p.DiametreExterieurRayons > p.DiametreInterieurRayons) ||
        !(p.NombreDents * p.Module - 1 > p.DiametreExterieurRayons) || S <= 0)
        return true;
    // More spokes than the dialog allows, or values that are not numbers: nothing drawn.
    if (S > 1000 || !Fini({p.DiametreExterieurRayons, p.ProportionRayon, angleClavette,
                           p.DiametrePercageExterieur, p.DiametrePercageInterieur}))
        return true;
    const double beta = 360.0 / S, w = beta * p.ProportionRayon / 100;
    const double ri = p.DiametreInterieurRayons / 2, ro = p.DiametreExterieurRayons / 2;
    CVecteur premierOuverture0Fin;
    for (int32_t k = 0; k < S; ++k) {
        const double debut = k * beta + angleClavette + w / 2, fin = debut + beta - w;
        if (p.DiametrePercageExterieur > 0 || p.DiametrePercageInterieur > 0) {
            if (p.DiametrePercageExterieur > 0) {
                const CVecteur c = Polaire(ro, debut + beta / 2);
                Cercle(contour, c.X, c.Y, p.DiametrePercageExterieur / 2);
            }
            if (p.DiametrePercageInterieur > 0) {
                const CVecteur c = Polaire(ri, debut);
                Cercle(contour, c.X, c.Y, p.DiametrePercageInterieur / 2);
            }
            continue;
        }
        if (p.ChkAngulaire) {
            const CVecteur premier = Polaire(ri, debut);
            Ajouter(contour, premier.X, premier.Y, true);
            CVecteur q = Polaire(ro, debut);
            Ajouter(contour, q.X, q.Y, false);
            for (double a = debut + 0.1; a < fin; a += 0.1) {
                q = Polaire(ro, a);
                Ajouter(contour, q.X, q.Y, false);
            }
            q = Polaire(ro, fin);
            Ajouter(contour, q.X, q.Y, false);
            const CVecteur interieurFin = Polaire(ri, fin);
            Ajouter(contour, interieurFin.X, interieurFin.Y, false);
            for (double a = fin - 0.1; a > debut; a -= 0.1) {
                q = Polaire(ri, a);
                Ajouter(contour, q.X, q.Y, false);
            }
            Ajouter(contour, premier.X, premier.Y, false);
            if (k == 0) premierOuverture0Fin = interieurFin;
            if (k == 1) largeurRayon = distance(premier, premierOuverture0Fin);
            continue;
        }
        const CVecteur Q1 = Polaire(ro, debut), Q2 = Polaire(ro, debut - w), Q3 = Polaire(ro, fin),
                       Q4 = Polaire(ro, fin + w);
        const CVecteur d1(Q1.X - Q2.X, Q1.Y - Q2.Y), d2(Q4.X - Q3.X, Q4.Y - Q3.Y);
        // Spokes of no width have radial edges, the limit of the chord's normal as the
        // width goes to 0; the chord itself then has no direction.
        const bool radial = w == 0;
        const CVecteur n1 = radial ? Q1 : CVecteur(d1.Y, -d1.X),
                       n2 = radial ? Q3 : CVecteur(d2.Y, -d2.X);
        if (k == 0) largeurRayon = distance(Q1, Q2);
        Ajouter(contour, Q1.X, Q1.Y, true);
        for (double a = debut + 0.1; a < fin; a += 0.1) {
            const CVecteur q = Polaire(ro, a);
            Ajouter(contour, q.X, q.Y, false);
        }
        double rho = ri;
        // Inner end of an edge line: its crossing nearest to `q` with the first circle,
        // from rho outwards by 0.1, that it meets.
        auto extremite = [&](const CVecteur& q, const CVecteur& n, CVecteur& I) {
            const CLigne ligne(q, CVecteur(q.X + n.X, q.Y + n.Y));
            while (true) {
                CCercle cercle;
                cercle.Rayon = rho;
                CListeVecteurs l;
                ligne.IntersectionsDroiteCercle(cercle, l);
                if (!l.empty()) {
                    I = l.front();
                    for (const CVecteur& v : l)
                        if (distance(v, q) < distance(I, q)) I = v;
                    return true;
                }
                rho += 0.1;
                if (rho > ro) return false;
            }
        };
        CVecteur I1, I2;
        if (!extremite(Q1, n1, I1) || !extremite(Q3, n2, I2)) return false;
        double x, y;
        if (CroisementSegments(Q1, I1, Q3, I2, x, y)) {
            Ajouter(contour, Q3.X, Q3.Y, false);
            Ajouter(contour, x, y, false);
            Ajouter(contour, Q1.X, Q1.Y, false);
        } else {
            Ajouter(contour, Q3.X, Q3.Y, false);
            Ajouter(contour, I2.X, I2.Y, false);
            const double a1 = I1.Angle();
            double a2 = I2.Angle();
            if (a2 < a1) a2 += 360;
            for (double a = a2 - 0.1; a > a1; a -= 0.1) {
                const CVecteur q = Polaire(rho, a);
                Ajouter(contour, q.X, q.Y, false);
            }
            Ajouter(contour, I1.X, I1.Y, false);
            Ajouter(contour, Q1.X, Q1.Y, false);
        }
    }
    return true;
}

void finir_contour(CChemin& contour) {
    CChemin sortie;
    sortie.Reserver(contour.Nombre);
    // Sized once for the whole outline and left uninitialised; each polyline is scaled
    // into it while its end is looked for and thinned there in place: a dense ring's
    // millions of points are read once and written once.
    const BlocMemoire bloc(2 * size_t(std::max(contour.Nombre, 0)) * sizeof(double));
    double* const valeurs = reinterpret_cast<double*>(bloc.octets());
    double* e = valeurs;
    int32_t debut = 0;
    for (int32_t i = 0; i <= contour.Nombre; ++i) {
        if (i == contour.Nombre || (i > debut && contour.Points[i].Premier == 1)) {
            if (i - debut > 2) {
                const double* fin = SimplifierPolyligne(valeurs, e, valeurs, 10);
                const int64_t kept = (fin - valeurs) / 2;
                for (int64_t k = 0; k < kept; ++k)
                    Ajouter(sortie, valeurs[size_t(2 * k)] / 1000,
                            valeurs[size_t(2 * k + 1)] / 1000, k == 0);
            } else {
                for (int32_t k = debut; k < i; ++k) sortie.Ajouter(contour.Points[k]);
            }
            debut = i;
            e = valeurs;
        }
        if (i < contour.Nombre) {
            *e++ = contour.Points[i].X * 1000;
            *e++ = contour.Points[i].Y * 1000;
        }
    }
    if (sortie.Nombre > 0) {
        double xmin = sortie.Points[0].X, ymin = sortie.Points[0].Y;
        for (int32_t i = 0; i < sortie.Nombre; ++i) {
            xmin = std::min(xmin, sortie.Points[i].X);
            ymin = std::min(ymin, sortie.Points[i].Y);
        }
        for (int32_t i = 0; i < sortie.Nombre; ++i) {
            sortie.Points[i].X -= xmin;
            sortie.Points[i].Y -= ymin;
        }
    }
    contour.Copier(sortie);
}

bool construire_contour_engrenage(const ParametresEngrenage& p, CListeVecteurs& liste,
                                  CChemin& contour, std::optional<double>& largeurRayon) {
    liste.clear();
    contour.Vider();
    largeurRayon.reset();
    couronne_dentee(p, liste);
    // The bore, hub and spokes are drawn aside first, so that the outline is sized once
    // for all its points: a dense ring is then copied in once, not again at each growth.
    CChemin interieur;
    const double angle = alesage_et_clavette(p, interieur);
    Moyeu(p, interieur);
    const bool rayons = Rayons(p, angle, interieur, largeurRayon);
    contour.Reserver(
        int32_t(std::min<int64_t>(int64_t(liste.size()) + interieur.Nombre, INT32_MAX)));
    copier_liste(liste, contour);
    for (int32_t i = 0; i < interieur.Nombre; ++i) contour.Ajouter(interieur.Points[i]);
    if (!rayons) return false;
    finir_contour(contour);
    return true;
}
