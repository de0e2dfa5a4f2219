// The G-code converter's record writer, and the motions and arcs of executed lines.
#include <algorithm>
#include <cmath>
#include <string>

#include "gcode_conversion.hpp"
#include "ombrix/gcode_arc.hpp"
#include "ombrix/mouvements.hpp"

namespace ombrix::detail {

// ---- Record writer ------------------------------------------------------------------

// A record stored at `index` counts in the stock extents and may be the first height change.
void suivre(Travail& job, ConversionIso& cv, int32_t index, int32_t type, float dx, float dy,
            float dz) {
    if (type == 0) {
        cv.suivi_x += dx;
        cv.suivi_y += dy;
    }
    cv.max_x = std::max(cv.max_x, cv.suivi_x);
    cv.max_y = std::max(cv.max_y, cv.suivi_y);
    if (dz != 0 && !cv.z_note) [[unlikely]] {
        cv.z_note = true;
        job.MVT_DEC_Z = index;
    }
}

// Every level stops, the load is marked cut short, and the reason is said.
void abandonner(ConversionIso& cv, const std::string& texte) {
    cv.abandon = true;
    cv.interrompue = true;
    signaler(cv, texte);
}

namespace {

// The list is full: what follows could never be shown, so the conversion stops.
void liste_pleine(Travail& job, const Niveau& n) {
    abandonner(*n.conv, "Programme ISO trop long : lecture arrêtée à " +
                            std::to_string(job.NB_MVT) + " mouvements, ligne " +
                            std::to_string(n.numero_ligne) + " :\n" + n.conv->fichier);
}

}  // namespace

void ecrire(Travail& job, Niveau& n, int32_t type, float dx, float dy, float dz, int32_t attr_a,
            int32_t attr_b) {
    n.attente_b = 0;
    if (n.conv->ISO_FIN != 0 || n.conv->abandon) return;
    if (attr_a > 37000) attr_a = 37000;
    // The running values only matter on a polar machine, which a G-code program never is.
    PositionCourante pos;
    if (n.conv->ISO_ABSOLU == 0) pos = {.x = *n.x, .y = *n.y, .v3 = *n.z};
    bool continuer = true;
    Mouvement m{.type = type,
                .dX = dx,
                .dY = dy,
                .dZ = dz,
                .attrA = attr_a,
                .attrB = attr_b,
                .attrC = n.bloc};
    AJOUTER_MVT(job, continuer, m, pos);
    if (!continuer) {
        liste_pleine(job, n);
        return;
    }
    suivre(job, *n.conv, job.NB_MVT, type, dx, dy, dz);
    n.conv->budget->enregistrement();
}

void ecrire_code_m(Travail& job, Niveau& n, int32_t code, int32_t second) {
    n.registre = code;
    ecrire(job, n, 37, 0, 0, 0, entier(n.registre), second);
}

namespace {

// ---- Arcs ---------------------------------------------------------------------------

// The arc plane selected by G17, G18 or G19: its two axes (u, v) with their centre
// words, and the third axis w along which a helix climbs. Axes: 0 X, 1 Y, 2 Z.
struct Plan {
    int u, v, w;
    char centre_u, centre_v;
};
constexpr Plan kPlans[3] = {{0, 1, 2, 'I', 'J'}, {2, 0, 1, 'K', 'I'}, {1, 2, 0, 'J', 'K'}};

// An arc to cut: its chords, from (px, py) to (ex, ey) in its plane, with the step of a
// helix along the third axis.
struct ArcACouper {
    CoupeArc coupe;
    Plan plan;
    double pas_w;
    float px, py, ex, ey;
};

// The chords of an arc along X, Y and Z, taken in order, the closing chord last; a
// helix spreads its step over all of them.
class CordesArc {
public:
    explicit CordesArc(const ArcACouper& a) : a_(a), suite_(a.coupe) {}
    // Chord k (0 <= k < cordes), after chord k - 1.
    void corde(int64_t k, float (&d)[3]) {
        float du, dv;
        suite_.corde(k, du, dv);
        su_ += du;
        sv_ += dv;
        placer(du, dv, k, d);
    }
    // The closing chord, to the end point.
    void fermeture(float (&d)[3]) {
        placer(float(double(a_.ex) - (double(a_.px) + su_)),
               float(double(a_.ey) - (double(a_.py) + sv_)), a_.coupe.cordes, d);
    }

private:
    void placer(float du, float dv, int64_t k, float (&d)[3]) {
        float dw = 0;
        if (a_.pas_w != 0) {
            const int64_t total = a_.coupe.cordes + 1;
            const double cible =
                k + 1 == total ? a_.pas_w : a_.pas_w * double(k + 1) / double(total);
            dw = float(cible - sw_);
            sw_ += dw;
        }
        d[a_.plan.u] = du, d[a_.plan.v] = dv, d[a_.plan.w] = dw;
    }
    const ArcACouper& a_;
    SuiteCordesIso suite_;
    double su_ = 0, sv_ = 0, sw_ = 0;
};

// ---- Motions (type-0 records) -------------------------------------------------------

// A displacement that does not fit a Single stops the level like any number too large.
[[noreturn, gnu::noinline, gnu::cold]] void deborde() {
    throw suite::OverflowError("overflow: move does not fit in a Single");
}
void fini(float v) {
    if (!std::isfinite(v)) [[unlikely]]
        deborde();
}

// The first attribute of a motion: 37000 for a rapid, else the feed (kept within 10 to
// 37000) as a whole number.
int32_t attribut_avance(Niveau& n) {
    if (n.avance > 37000) n.avance = 37000;
    if (n.avance < 10) n.avance = 10;
    if (!n.rapide && n.avance != n.avance_vue) {
        // The feed changes seldom: its whole value is worked out once for it.
        n.avance_entiere = entier(n.avance);
        n.avance_vue = n.avance;
    }
    return n.rapide ? 37000 : n.avance_entiere;
}

void mouvement(Travail& job, Niveau& n, float dx, float dy, float dz) {
    fini(dx), fini(dy), fini(dz);
    ecrire(job, n, 0, dx, dy, dz, attribut_avance(n), n.broche);
    n.attente_b = n.broche;
}

float mot_centre(const Mots& m, char lettre) {
    return lettre == 'I' ? m.I : lettre == 'J' ? m.J : m.K;
}

}  // namespace

template <class Ligne>
void arc(Travail& job, Niveau& n, const Ligne& c) {
    const Plan& plan = kPlans[n.conv->plan];
    const bool i = c.lettre('I'), j = c.lettre('J'), k = c.lettre('K');
    const bool deux = (i && j) || (j && k) || (k && i);
    const bool un_centre = c.lettre(plan.centre_u) || c.lettre(plan.centre_v);
    // An arc given by its radius alone: the same lines as a straight move qualify.
    const bool rayon = n.r_ligne && !c.a(kG59) && !c.a(kG45) && !c.contient(Codes::XOFF) &&
                       !c.contient(Codes::DEC) && !c.contient(Codes::BRUT);
    if (!deux && !un_centre && !rayon) return;

    n.rapide = false;
    float* pos[3] = {n.x, n.y, n.z};
    const float mem[3] = {n.mots.X, n.mots.Y, n.mots.Z};
    const char lettres[3] = {'X', 'Y', 'Z'};
    // End point: an axis not written stays where it is, in either mode.
    float fin[3];
    for (int a = 0; a < 3; ++a) {
        const bool ecrit = c.lettre(lettres[a]);
        if (n.conv->ISO_ABSOLU != 0)
            fin[a] = ecrit ? mem[a] : *pos[a];
        else
            fin[a] = *pos[a] + (ecrit ? mem[a] : 0.0f);
        fini(fin[a]);
    }
    // Centre: absolute coordinates under G90.1, or under G90 without G91.1 (a word left
    // out keeps its last value); offsets from the start under G91.1, or under G91 without
    // G90.1 (a word left out is 0).
    const bool centre_absolu =
        n.conv->centres == Centres::Absolus ||
        (n.conv->centres == Centres::CommeLesPositions && n.conv->ISO_ABSOLU != 0);
    auto centre = [&](char lettre, int axe) {
        if (centre_absolu) return mot_centre(n.mots, lettre);
        return *pos[axe] + (c.lettre(lettre) ? mot_centre(n.mots, lettre) : 0.0f);
    };

    ArcIso arc;
    arc.px = *pos[plan.u], arc.py = *pos[plan.v];
    arc.ex = fin[plan.u], arc.ey = fin[plan.v];
    arc.cx = centre(plan.centre_u, plan.u), arc.cy = centre(plan.centre_v, plan.v);
    arc.rayon = n.r_ligne ? n.mots.R : 0.0f;
    arc.horaire = n.conv->ISO_HORAIRE != 0;
    arc.resolution = kResolutionIso;
    // Once the program has ended, or the reading was stopped, no chord would be written: none
    // is computed, only the radius that is said when too small.
    const bool sans_cordes = n.conv->ISO_FIN != 0 || n.conv->abandon;
    CoupeArc coupe;
    if (sans_cordes)
        coupe.rayon = rayon_arc_iso(arc);
    else
        coupe = preparer_arc_iso(arc);
    if (n.r_ligne) {
        // R is raised to half the chord, which gives a half circle: say so once.
        if (std::fabs(coupe.rayon) > std::fabs(arc.rayon) * 1.001f && !n.conv->rayon_signale) {
            n.conv->rayon_signale = true;
            avertir(*n.conv, "Rayon R trop petit pour l'arc ligne " +
                                 std::to_string(n.numero_ligne) + " : tracé en demi-cercle.\n" +
                                 std::string(c.texte()));
        }
        n.mots.R = coupe.rayon;
    }

    // The tool is then only taken to the arc's end.
    if (sans_cordes) {
        for (int k = 0; k < 3; ++k) *pos[k] = fin[k];
        return;
    }
    const ArcACouper a{coupe,  plan,  double(fin[plan.w]) - double(*pos[plan.w]), arc.px, arc.py,
                       arc.ex, arc.ey};
    CordesArc cordes(a);
    for (int64_t k = 0; k < coupe.cordes && !n.conv->abandon; ++k) {
        float d[3];
        cordes.corde(k, d);
        mouvement(job, n, d[0], d[1], d[2]);
    }
    if (!n.conv->abandon) {
        float d[3];
        cordes.fermeture(d);
        mouvement(job, n, d[0], d[1], d[2]);
    }
    for (int k = 0; k < 3; ++k) *pos[k] = fin[k];
}

template <class Ligne>
void deplacement(Travail& job, Niveau& n, const Ligne& c) {
    float d[3] = {0, 0, 0};
    const char axes[3] = {'X', 'Y', 'Z'};
    float* pos[3] = {n.x, n.y, n.z};
    const float mem[3] = {n.mots.X, n.mots.Y, n.mots.Z};
    for (int a = 0; a < 3; ++a) {
        if (!c.lettre(axes[a])) continue;
        if (n.conv->ISO_ABSOLU != 0) {
            d[a] = mem[a] - *pos[a];
            *pos[a] = mem[a];
        } else {
            d[a] = mem[a];
            *pos[a] += mem[a];
        }
    }
    mouvement(job, n, d[0], d[1], d[2]);
}

template void arc<LigneTexte>(Travail&, Niveau&, const LigneTexte&);
template void arc<LigneGardee>(Travail&, Niveau&, const LigneGardee&);

template void deplacement<LigneTexte>(Travail&, Niveau&, const LigneTexte&);
template void deplacement<LigneGardee>(Travail&, Niveau&, const LigneGardee&);

}  // namespace ombrix::detail
