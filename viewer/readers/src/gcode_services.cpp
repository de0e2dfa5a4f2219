#include "ombrix/gcode_services.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "ombrix/fenetre_services.hpp"
#include "ombrix/formats.hpp"
#include "ombrix/gcode.hpp"
#include "ombrix/lecteurs.hpp"
#include "ombrix/surveillance.hpp"
#include "suite/numbers.hpp"

namespace ombrix {

namespace {
// The list's reserved memory is taken from the system a page at a time, on the first
// write, at the cost of a fault each: on a long program thousands of them. Ahead of the
// moves, the next stretch of each array is made ready in one call instead (it holds
// nothing more; memory beyond the reservation is never touched).
constexpr std::size_t kMouvementsPrets = 64 * 1024;
std::size_t g_prets = 0;  // moves of the current list whose memory is ready

template <class V>
void memoire_prete([[maybe_unused]] const V& v, [[maybe_unused]] std::size_t debut,
                   [[maybe_unused]] std::size_t fin) {
#ifdef MADV_POPULATE_WRITE  // a system without it takes the faults
    fin = std::min(fin, v.capacity());
    if (debut >= fin) return;
    const auto page = uintptr_t(::sysconf(_SC_PAGESIZE));
    const uintptr_t a = reinterpret_cast<uintptr_t>(v.data() + debut) & ~(page - 1);
    const uintptr_t b = reinterpret_cast<uintptr_t>(v.data() + fin) & ~(page - 1);
    if (b > a) ::madvise(reinterpret_cast<void*>(a), b - a, MADV_POPULATE_WRITE);
#endif
}

void preparer_memoire(int32_t index) {
    const auto i = std::size_t(index);
    if (i <= std::size_t(kMvtPas)) g_prets = 0;  // a new list
    if (i + std::size_t(kMvtPas) <= g_prets) return;
    const std::size_t fin = i + kMouvementsPrets;
    for (const auto* a : {&MVT_TYPE, &MVT_ATTR_A, &MVT_ATTR_B, &MVT_ATTR_C})
        memoire_prete(a->raw(), i, fin);
    for (const auto* a : {&MVT_X, &MVT_Y, &MVT_Z, &MVT_A, &MVT_C}) memoire_prete(a->raw(), i, fin);
    g_prets = fin;
}
}  // namespace

namespace {
// Any record the usual way can not take: the list's own way (growing it, refusing it
// when full). Kept out of line so that the usual record costs no more than its stores.
[[gnu::noinline]] bool ajouter_autrement(int32_t index, int32_t type, float dx, float dy, float dz,
                                         int32_t attr_a, int32_t attr_b, int32_t bloc, float px,
                                         float py, float pz) {
    if (index >= NB_MVT_MAX) preparer_memoire(index);
    bool continuer = true;
    float da = 0, v4 = 0;
    AJOUTER_MVT(index, continuer, type, dx, dy, dz, da, 0, attr_a, attr_b, bloc, px, py, pz, v4);
    return continuer;
}
}  // namespace

bool ajouter_mouvement_iso(int32_t index, int32_t type, float dx, float dy, float dz,
                           int32_t attr_a, int32_t attr_b, int32_t bloc, float px, float py,
                           float pz) {
    // The usual record: its room is there, its type is kept as it is and no polar
    // machine rewrites it, so it goes straight into the nine arrays.
    if (index > 0 && index < NB_MVT_MAX && type != 40 && type != 41 &&
        (type != 0 || !MODE_POLAIRE)) {
        const auto i = std::size_t(index);
        auto &t = MVT_TYPE.raw(), &aa = MVT_ATTR_A.raw(), &ab = MVT_ATTR_B.raw(),
             &ac = MVT_ATTR_C.raw();
        auto &x = MVT_X.raw(), &y = MVT_Y.raw(), &z = MVT_Z.raw(), &a = MVT_A.raw(),
             &c = MVT_C.raw();
        if (i < t.size() && i < aa.size() && i < ab.size() && i < ac.size() && i < x.size() &&
            i < y.size() && i < z.size() && i < a.size() && i < c.size()) {
            t[i] = type;
            x[i] = dx;
            y[i] = dy;
            z[i] = dz;
            a[i] = 0;
            c[i] = 0;
            aa[i] = attr_a;
            ab[i] = attr_b;
            ac[i] = bloc;
            return true;
        }
    }
    return ajouter_autrement(index, type, dx, dy, dz, attr_a, attr_b, bloc, px, py, pz);
}

bool liste_deplacee_iso(int32_t index) {
    if (index < NB_MVT_MAX) return false;
    const auto taille = std::size_t(NB_MVT_MAX) + std::size_t(kMvtPas) + 1;
    for (const auto* a : {&MVT_TYPE, &MVT_ATTR_A, &MVT_ATTR_B, &MVT_ATTR_C})
        if (a->raw().capacity() < taille) return true;
    for (const auto* a : {&MVT_X, &MVT_Y, &MVT_Z, &MVT_A, &MVT_C})
        if (a->raw().capacity() < taille) return true;
    return false;
}

PlaceIso place_iso(int32_t premier) {
    PlaceIso p;
    if (premier <= 0 || premier >= NB_MVT_MAX || MODE_POLAIRE) return p;
    const auto i = std::size_t(premier);
    auto &t = MVT_TYPE.raw(), &aa = MVT_ATTR_A.raw(), &ab = MVT_ATTR_B.raw(),
         &ac = MVT_ATTR_C.raw();
    auto &x = MVT_X.raw(), &y = MVT_Y.raw(), &z = MVT_Z.raw(), &a = MVT_A.raw(), &c = MVT_C.raw();
    const std::size_t fin = std::min({std::size_t(NB_MVT_MAX), t.size(), aa.size(), ab.size(),
                                      ac.size(), x.size(), y.size(), z.size(), a.size(), c.size()});
    if (fin <= i) return p;
    p.type = t.data() + i, p.attr_a = aa.data() + i, p.attr_b = ab.data() + i;
    p.attr_c = ac.data() + i;
    p.x = x.data() + i, p.y = y.data() + i, p.z = z.data() + i, p.a = a.data() + i;
    p.c = c.data() + i;
    p.nombre = int64_t(fin - i);
    return p;
}

void ajouter_outil_iso(int32_t numero) {
    int16_t code = 35;
    int32_t taille = numero, angle = 0;
    AJOUTER_OUTIL(code, taille, angle, 0, false);
}

void oublier_outil_iso() {
    int16_t code = -1;
    int32_t taille = 0, angle = 0;
    AJOUTER_OUTIL(code, taille, angle, 0, false);
}

void redim_mvt_iso() { REDIM_MVT(); }
void raz_attente_iso() { RAZ_ATTENTE(); }
void regler_timer_iso(bool actif) { REGLER_TIMER(actif); }
void passer_evenements_iso() { PASSER_EVENEMENTS(); }

void jauge_progres_iso(double compte, double total) {
    auto borne = [](double v) { return int32_t(std::clamp(v, 0.0, 2147483647.0)); };
    JAUGE_PROGRES(borne(compte), borne(total));
}

void effacer_drapeau_clavier_iso() { DRAPEAU_CLAVIER = 0; }

void supprimer_fichier_travail_iso() { SUPPRIMER_FICHIER(chemin_fichier_travail()); }

std::string format_hauteur_iso(float hauteur) {
    return suite::number_text(FORMAT_DECIMALES(double(hauteur)));
}

void appliquer_brut_iso() { APPLIQUER_BRUT(); }

void titre_fenetre_iso() {
    if (titre_fenetre_iso_crochet) titre_fenetre_iso_crochet();
}

}  // namespace ombrix

namespace ombrix {

void brancher_lecteur_iso() {
    set_lecteur_iso([](const std::string& chemin) {
        FICHIER_ISO = chemin;
        LIRE_ISO();
    });
}

}  // namespace ombrix
