// The G-code converter: reading levels, the block interpreter, motions and arcs. Where the
// levels take their lines is gcode_source; what the work may cost is gcode_budget.
#include "ombrix/gcode.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <exception>
#include <limits>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "gcode_source.hpp"
#include "ombrix/gcode_arc.hpp"
#include "ombrix/gcode_budget.hpp"
#include "ombrix/gcode_services.hpp"
#include "ombrix/helpers.hpp"
#include "suite/etapes.hpp"
#include "suite/numbers.hpp"
#include "suite/paths.hpp"

namespace ombrix {

using detail::FichierIso;
using detail::IndexEtiquettes;
using detail::Lignes;
using detail::LignesGardees;
using detail::ReserveLignes;
using detail::SourceLignes;

namespace {

constexpr int kErreurDebordement = 6;  // a number too large for its type
constexpr int kErreurFichier = 53;     // the file cannot be read
constexpr int kErreurAutre = 5;

// Arc centres: as the positions (G90 or G91) until a G90.1 (absolute) or a G91.1
// (offsets from the start) says otherwise.
enum class Centres { CommeLesPositions, Absolus, Relatifs };

class PassesVaines;

}  // namespace

// One conversion: its modes and bookkeeping, shared by all its levels and gone with it.
// The job receives only what the conversion produced.
struct ConversionIso {
    std::string fichier;                        // the program converted
    std::shared_ptr<const FichierIso> contenu;  // open once, read by every level
    std::shared_ptr<IndexEtiquettes> index;     // where passes start in that file, once needed
    // The lines passes read, by where they start, and where they are kept.
    std::map<std::size_t, std::shared_ptr<LignesGardees>> passes;
    std::shared_ptr<ReserveLignes> reserve;
    std::shared_ptr<PassesVaines> vaines;  // calls known to change nothing
    // The last pass started: its program and range, where it started and the lines it read
    // (a repeat starts its passes alike, without looking them up again).
    struct DernierePasse {
        std::tuple<int32_t, int32_t, int32_t> cle;
        IndexEtiquettes::Depart depart;
        std::shared_ptr<LignesGardees> gardees;
    };
    std::optional<DernierePasse> derniere;
    TextesVariables textes;               // the texts of the variables' values
    BudgetIso budget_fichier;             // the work the file buys
    BudgetIso* budget = &budget_fichier;  // what is charged: that, or one the caller gives
    int profondeur = 0;
    bool erreur_signalee = false;       // only the first failure is shown
    bool interrompue = false;           // a level stopped on an error or the nesting limit
    bool abandon = false;               // every level stops (nesting limit)
    RapportLecture* rapport = nullptr;  // told what the conversion shows and asks

    // Modes.
    int16_t ISO_ABSOLU = -1;      // G90 (absolute) rather than G91
    int16_t ISO_LINEAIRE = 0;     // G0 or G1 selected
    int16_t ISO_HORAIRE = 0;      // G2 selected
    int16_t ISO_ANTIHORAIRE = 0;  // G3 selected
    int16_t ISO_FIN = 0;          // the main program has ended: no more records
    float ISO_G59_X = 0, ISO_G59_Y = 0, ISO_G59_Z = 0;  // programmed origin offset
    int plan = 0;                                       // arcs in XY (G17), XZ (G18) or YZ (G19)
    Centres centres = Centres::CommeLesPositions;
    bool rayon_signale = false;  // one warning for radii too small

    // Stock extents follow every level's records, subprograms included.
    float suivi_x = 0, suivi_y = 0, max_x = 0, max_y = 0;
    bool z_note = false;  // MVT_DEC_Z already set in this program
};

namespace {

void signaler(ConversionIso& cv, const std::string& texte) {
    if (cv.erreur_signalee) return;
    cv.erreur_signalee = true;
    cv.rapport->message(texte);
}

// A note that leaves the conversion going.
void avertir(ConversionIso& cv, const std::string& texte) { cv.rapport->message(texte); }

int numero_erreur(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const suite::OverflowError&) {
        return kErreurDebordement;
    } catch (...) {
        return kErreurAutre;
    }
}

using Codes = CodesIso;

// Word memory of a level: last value read for each word.
struct Mots {
    float X = 0, Y = 0, Z = 0, A = 0, C = 0, B = 0, I = 0, J = 0, K = 0, P = 0, Q = 0, R = 0;
    float ER = 0, EF = 0, EB = 0, EX = 0, EY = 0, EZ = 0, EP = 0, EQ = 0, EI = 0, EJ = 0;
};

struct Niveau {
    ConversionIso* conv = nullptr;  // the conversion the level belongs to
    bool principal = true;
    Mots mots;
    int32_t dernier_s = 0;
    std::array<float, 6> variables{};
    bool rapide = true;
    float avance = 0;
    // The feed whose whole value avance_entiere holds (none yet).
    float avance_vue = std::numeric_limits<float>::quiet_NaN();
    int32_t avance_entiere = 0;
    int32_t broche = 0;
    int32_t programme = 0;
    int32_t bloc = 0;
    double registre = 0;    // last S, T, dwell or M value
    int32_t attente_b = 0;  // second attribute of the next record
    bool fin_sous_programme = false;
    int erreur = 0;
    bool coordonnees_machine = false;  // a G52 line shifted the position
    bool r_ligne = false;              // the line has an R word of its own
    double octets = 0;
    int64_t numero_ligne = 0;
    std::string texte_erreur;  // the line where the level failed
    float *x = nullptr, *y = nullptr, *z = nullptr;
    int32_t *debut = nullptr, *fin = nullptr;
};

// Runs one statement of a line; a failure is recorded and the next statement runs.
template <class F>
[[gnu::always_inline]] inline void etape(Niveau& n, F&& f) {
    try {
        f();
    } catch (...) {
        if (n.erreur == 0) n.erreur = numero_erreur(std::current_exception());
    }
}

int32_t entier(double v) { return suite::to_int32(v); }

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
[[gnu::noinline, gnu::cold]] void abandonner(ConversionIso& cv, const std::string& texte) {
    cv.abandon = true;
    cv.interrompue = true;
    signaler(cv, texte);
}

// The list is full: what follows could never be shown, so the conversion stops.
void liste_pleine(Travail& job, const Niveau& n) {
    abandonner(*n.conv, "Programme ISO trop long : lecture arrêtée à " +
                            std::to_string(job.NB_MVT) + " mouvements, ligne " +
                            std::to_string(n.numero_ligne) + " :\n" + n.conv->fichier);
}

// The conversion has spent the work its file buys, more than any real program of its size
// needs: it stops there, and says which limit that is.
void trop_long(const Niveau& n) {
    abandonner(*n.conv, "Programme ISO arrêté ligne " + std::to_string(n.numero_ligne) +
                            " : limite de calcul atteinte (répétitions ou appels de "
                            "sous-programmes sans fin ?) :\n" +
                            n.conv->fichier);
}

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

template <class Ligne>
void modes_et_arc(Travail& job, Niveau& n, const Ligne& c) {
    if (c.a(kG0))
        n.rapide = true, n.conv->ISO_LINEAIRE = -1, n.conv->ISO_HORAIRE = 0,
        n.conv->ISO_ANTIHORAIRE = 0;
    if (c.a(kG1))
        n.rapide = false, n.conv->ISO_LINEAIRE = -1, n.conv->ISO_HORAIRE = 0,
        n.conv->ISO_ANTIHORAIRE = 0;
    if (c.a(kG2)) n.conv->ISO_LINEAIRE = 0, n.conv->ISO_HORAIRE = -1, n.conv->ISO_ANTIHORAIRE = 0;
    if (c.a(kG3)) n.conv->ISO_LINEAIRE = 0, n.conv->ISO_HORAIRE = 0, n.conv->ISO_ANTIHORAIRE = -1;

    if (n.conv->ISO_HORAIRE == 0 && n.conv->ISO_ANTIHORAIRE == 0) return;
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
void ligne_droite(Travail& job, Niveau& n, const Ligne& c) {
    if (n.conv->ISO_LINEAIRE == 0) return;
    if (c.a(kG59) || c.a(kG45) || c.contient(Codes::XOFF) || c.contient(Codes::DEC) ||
        c.contient(Codes::BRUT))
        return;
    if (!c.lettre('X') && !c.lettre('Y') && !c.lettre('Z') && !c.lettre('A') && !c.lettre('C') &&
        !c.lettre('B'))
        return;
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

// ---- Start-of-line work and interpretation -----------------------------------------

// The line after a G52 line is back in program coordinates.
void retour_coordonnees_programme(const Travail& job, Niveau& n) {
    if (n.coordonnees_machine) {
        *n.x -= job.DEC_X + n.conv->ISO_G59_X;
        *n.y -= job.DEC_Y + n.conv->ISO_G59_Y;
        *n.z -= n.conv->ISO_G59_Z;
        n.coordonnees_machine = false;
    }
}

template <class Ligne>
void debut_de_ligne(Travail& job, Niveau& n, const Ligne& c) {
    retour_coordonnees_programme(job, n);
    if (c.a(kG45)) {
        Mots& m = n.mots;
        m.X = m.Y = m.Z = m.I = m.J = m.P = m.Q = m.EX = m.EY = m.EZ = m.EB = 0;
    }
}

template <class Ligne>
void lire_mots(Travail& job, Niveau& n, const Ligne& c) {
    Mots& m = n.mots;
    // Most words are not in a line: its letters say so before any search.
    auto mot = [&](Codes::Texte t, float& place) __attribute__((always_inline)) {
        if (!c.contient(t)) return false;
        bool lu = false;
        etape(n, [&] { lu = c.lire(t, place); });
        return lu;
    };
    // A one-letter word the line's letters hold, found where they say it is.
    auto lettre = [&](char nom, float& place) __attribute__((always_inline)) {
        bool lu = false;
        etape(n, [&] { lu = c.lire(nom, place); });
        return lu;
    };
    if (c.lettre('X') && !c.contient(Codes::XOFF) && !c.contient(Codes::XBRUT) &&
        !c.contient(Codes::XDEC))
        lettre('X', m.X);
    if (c.lettre('Y') && !c.contient(Codes::YBRUT) && !c.contient(Codes::YDEC)) lettre('Y', m.Y);
    if (c.lettre('Z') && !c.contient(Codes::ZBRUT) && !c.contient(Codes::ZDEC)) lettre('Z', m.Z);
    if (c.lettre('A') && !c.contient(Codes::ADEC)) lettre('A', m.A);
    if (c.lettre('C')) lettre('C', m.C);
    if (c.lettre('B')) lettre('B', m.B);
    // The first "L0=" ... "L5=" of the line, each read as its own word, in the order of the
    // variables.
    c.affectations(
        [&](unsigned k, double v) { etape(n, [&] { n.variables[k] = simple_iso(v); }); });
    if (c.lettre('I')) lettre('I', m.I);
    if (c.lettre('J')) lettre('J', m.J);
    if (c.lettre('K')) lettre('K', m.K);
    if (c.lettre('P')) lettre('P', m.P);
    if (c.lettre('Q')) lettre('Q', m.Q);
    // R belongs to its own line: an R left from an earlier arc decides nothing.
    n.r_ligne = c.lettre('R') && lettre('R', m.R) && m.R != 0;
    if (c.lettre('S')) etape(n, [&] { c.lire('S', n.dernier_s); });
    if (c.lettre('E')) {
        mot(Codes::ER, m.ER);
        mot(Codes::EF, m.EF);
        mot(Codes::EB, m.EB);
        mot(Codes::EX, m.EX);
        mot(Codes::EY, m.EY);
        mot(Codes::EZ, m.EZ);
        mot(Codes::EP, m.EP);
        mot(Codes::EQ, m.EQ);
        mot(Codes::EI, m.EI);
        mot(Codes::EJ, m.EJ);
    }
    if (c.lettre('B')) {
        mot(Codes::XBRUT, job.ETENDUE_X);
        mot(Codes::YBRUT, job.ETENDUE_Y);
        // A negative stock height would leave the 3D view empty: refused, as 0 is by the
        // stock question.
        float hauteur = job.ETENDUE_Z;
        if (mot(Codes::ZBRUT, hauteur) && hauteur >= 0) job.ETENDUE_Z = hauteur;
    }
    if (c.lettre('D')) {
        if (c.contient(Codes::XDEC))
            etape(n, [&] {
                c.lire(Codes::XDEC, job.DEC_X);
                n.conv->suivi_x = job.DEC_X;
                *n.x = 0;
            });
        if (c.contient(Codes::YDEC))
            etape(n, [&] {
                c.lire(Codes::YDEC, job.DEC_Y);
                n.conv->suivi_y = job.DEC_Y;
                *n.y = 0;
            });
        mot(Codes::ZDEC, job.DEC_Z);
    }
}

void lire_niveau(ConversionIso& cv, Travail& job, bool jauge, bool principal, float& x, float& y,
                 float& z, int32_t programme, int32_t& debut, int32_t& fin);

// Everything a pass of a subprogram may change, bit for bit, and so everything the next
// pass starts from (a level's own memory starts afresh at every pass): the position, the
// range, the list's counts, the converter's modes and offsets, the extents and their
// bookkeeping, and what was said or stopped; then the tool table's state that decides what the
// next tool rows are.
struct EtatPasse {
    static constexpr std::size_t kEtat = 35, kOutils = 4;
    std::array<uint32_t, kEtat + kOutils> valeurs;
    std::string lettre_outil;
    // The same state, tools aside.
    bool meme_etat(const EtatPasse& o) const {
        return std::equal(valeurs.begin(), valeurs.begin() + kEtat, o.valeurs.begin()) &&
               lettre_outil == o.lettre_outil;
    }
    bool operator==(const EtatPasse&) const = default;
};

void etat_passe(Travail& job, const Niveau& n, EtatPasse& e) {
    auto b = [](float v) { return std::bit_cast<uint32_t>(v); };
    auto u = [](auto v) { return uint32_t(v); };
    const ConversionIso& cv = *n.conv;
    e.valeurs = std::array<uint32_t, EtatPasse::kEtat + EtatPasse::kOutils>{
        b(*n.x), b(*n.y), b(*n.z), u(*n.debut), u(*n.fin), u(job.NB_MVT), u(job.NB_OUTILS),
        u(cv.ISO_ABSOLU), u(cv.ISO_LINEAIRE), u(cv.ISO_HORAIRE), u(cv.ISO_ANTIHORAIRE),
        u(cv.ISO_FIN), b(cv.ISO_G59_X), b(cv.ISO_G59_Y), b(cv.ISO_G59_Z), b(job.DEC_X),
        b(job.DEC_Y), b(job.DEC_Z), b(job.ETENDUE_X), b(job.ETENDUE_Y), b(job.ETENDUE_Z),
        u(job.MVT_DEC_Z), u(job.MODE_ISO), u(cv.centres), u(cv.plan), u(cv.interrompue),
        u(cv.abandon), u(cv.erreur_signalee), u(cv.rayon_signale), u(cv.profondeur), b(cv.suivi_x),
        b(cv.suivi_y), b(cv.max_x), b(cv.max_y), u(cv.z_note),
        // The tools.
        u(job.outil_precedent.code), u(job.outil_precedent.taille), u(job.outil_precedent.angle),
        u(job.NB_OUTILS)};
    if (e.lettre_outil != job.LETTRE_OUTIL) e.lettre_outil = job.LETTRE_OUTIL;
}

// A pass depends on the file, on what it starts from (the state above and the last tool) and
// on the program and range it runs: a call made from where an earlier call of the same program
// and range started, which changed nothing, would change nothing either, and is not made. So a
// tree of calls after the program's end, each writing nothing, costs its depth, not its leaves.
class PassesVaines {
public:
    using Cle = std::tuple<int32_t, int32_t, int32_t>;
    bool vaine(const Cle& c, const EtatPasse& e) const {
        const auto v = vues_.find(c);
        return v != vues_.end() && v->second == e;
    }
    void noter(const Cle& c, const EtatPasse& e) { vues_[c] = e; }

private:
    std::map<Cle, EtatPasse> vues_;
};

template <class Ligne>
void appel_sous_programme(Travail& job, Niveau& n, const Ligne& c) {
    int32_t programme = n.programme;
    int32_t repetitions = 1;
    etape(n, [&] {
        *n.debut = 0;
        *n.fin = 0;
    });
    if (c.lettre('H')) etape(n, [&] { c.lire('H', programme); });
    if (c.lettre('S'))
        etape(n, [&] {
            c.lire('S', repetitions);
            n.dernier_s = repetitions;
        });
    etape(n, [&] {
        // The blocks named by the first N after G77 and the next N.
        double debut, fin;
        if (!c.plage_appel(debut, fin)) return;
        *n.debut = entier(debut);
        *n.fin = entier(fin);
    });
    if (*n.fin < *n.debut) std::swap(*n.debut, *n.fin);
    if (repetitions < 1) repetitions = 1;
    EtatPasse etats[2];
    EtatPasse *avant_p = &etats[0], *apres_p = &etats[1];
    for (int32_t k = 0; k < repetitions; ++k) {
        EtatPasse &avant = *avant_p, &apres = *apres_p;
        if (n.conv->abandon || n.conv->rapport->arret_demande()) break;
        if (n.conv->profondeur >= kIsoProfondeurMax) {
            abandonner(*n.conv, "Sous-programmes imbriqués sur plus de " +
                                    std::to_string(kIsoProfondeurMax) +
                                    " niveaux : lecture arrêtée ligne " +
                                    std::to_string(n.numero_ligne) + "\n" + std::string(c.texte()));
            break;
        }
        // What the call looks at to know whether the pass may change anything.
        n.conv->budget->passe();
        // Each pass starts from the state the one before left.
        if (k == 0) etat_passe(job, n, avant);
        if (!n.conv->vaines) n.conv->vaines = std::make_shared<PassesVaines>();
        const PassesVaines::Cle cle{programme, *n.debut, *n.fin};
        if (n.conv->vaines->vaine(cle, avant)) break;
        lire_niveau(*n.conv, job, false, false, *n.x, *n.y, *n.z, programme, *n.debut, *n.fin);
        etat_passe(job, n, apres);
        if (apres == avant) n.conv->vaines->noter(cle, avant);
        // A pass that changed nothing (no record, no mode, no position; a program that is
        // not in the file among them) would be followed by passes that change nothing
        // either: a count of two thousand million of them would take hours.
        if (apres.meme_etat(avant)) break;
        // Once the program has ended a pass writes no record: what it may still do is add
        // tool rows. A pass that added none, from the same last tool, is followed by passes
        // that add none either.
        if (n.conv->ISO_FIN != 0 &&
            std::equal(apres.valeurs.begin() + EtatPasse::kEtat, apres.valeurs.end(),
                       avant.valeurs.begin() + EtatPasse::kEtat) &&
            apres.lettre_outil == avant.lettre_outil)
            break;
        std::swap(avant_p, apres_p);
    }
}

template <class Ligne>
void interpreter(Travail& job, Niveau& n, const Ligne& c) {
    // What a line without words may still do: end a subprogram's range. Block numbers (N) and
    // the letters that only count with others (D of XDEC, H of a G77 line) or never (O, U, V, W)
    // do nothing alone.
    constexpr uint32_t kSansEffet = lettres_iso("DHNOUVW");
    if (c.sans_lettre() || (c.lettres() & ~kSansEffet) == 0) {
        if (!n.principal && *n.fin != 0 && n.bloc >= *n.fin) n.fin_sous_programme = true;
        return;
    }
    lire_mots(job, n, c);
    // The codes are looked at only in a line that holds their letter.
    const bool g = c.lettre('G'), m = c.lettre('M');

    if (g && c.a(kG77)) appel_sous_programme(job, n, c);

    if (!n.principal && (c.contient(Codes::XOFF) || (*n.fin != 0 && n.bloc >= *n.fin)))
        n.fin_sous_programme = true;

    if (g) {
        if (c.a(kG41) || c.a(kG42))
            etape(n, [&] { ecrire(job, n, c.a(kG42) ? 142 : 141, 0, 0, 0, 0, 0); });

        if (c.a(kG90)) n.conv->ISO_ABSOLU = -1;
        if (c.a(kG91)) n.conv->ISO_ABSOLU = 0;
        // Arc centres absolute (G90.1) or offsets from the start (G91.1), whatever G90 or
        // G91 says of the positions.
        if (c.g90_1()) n.conv->centres = Centres::Absolus;
        if (c.g91_1()) n.conv->centres = Centres::Relatifs;
        // The arc plane.
        if (c.a(kG17)) n.conv->plan = 0;
        if (c.a(kG18)) n.conv->plan = 1;
        if (c.a(kG19)) n.conv->plan = 2;
    }

    if (c.lettre('F') && !c.a(kG4) && !c.contient(Codes::XOFF))
        etape(n, [&] { c.lire('F', n.avance); });

    if (c.lettre('S') && !c.contient(Codes::RESOL) && !c.a(kM104) && !c.a(kM140))
        etape(n, [&] {
            float s = float(n.registre);
            if (c.lire('S', s)) n.registre = s;
            if (n.registre > 37000) n.registre = 37000;
            ecrire(job, n, 39, 0, 0, 0, entier(n.registre), 0);
        });

    if (c.lettre('T') && !c.contient(Codes::BRUT))
        etape(n, [&] {
            float t = float(n.registre);
            if (c.lire('T', t)) n.registre = t;
            const int32_t outil = entier(n.registre);
            ecrire(job, n, 38, 0, 0, 0, outil, 0);
            ajouter_outil_iso(job, outil);
            ecrire(job, n, 35, 0, 0, 0, outil, 0);
            n.registre = 6;
        });

    // M codes, in the order of the code table.
    if (m) {
        if (c.a(kM3) || c.a(kM4))
            etape(n, [&] {
                n.broche = 1;
                ecrire_code_m(job, n, 3, n.attente_b);
            });
        if (c.a(kM5))
            etape(n, [&] {
                n.broche = 0;
                ecrire_code_m(job, n, 5, n.attente_b);
            });
        if (c.a(kM0)) etape(n, [&] { ecrire_code_m(job, n, 0, n.attente_b); });
        if (c.a(kM9) || c.a(kM107)) {
            etape(n, [&] { ecrire_code_m(job, n, 9, n.attente_b); });
        } else if (c.a(kM7) || c.a(kM8) || c.a(kM106)) {
            etape(n, [&] { ecrire_code_m(job, n, 7, n.attente_b); });
        } else if (c.a(kM1) || c.a(kM104) || c.a(kM140)) {
            etape(n, [&] {
                if (c.a(kM140))
                    ecrire_code_m(job, n, 140, n.dernier_s);
                else if (c.a(kM104))
                    ecrire_code_m(job, n, 104, n.dernier_s);
                else
                    ecrire_code_m(job, n, 1, n.attente_b);
            });
        }
        if (n.principal && (c.a(kM2) || c.a(kM30)))
            etape(n, [&] {
                ecrire_code_m(job, n, 2, n.attente_b);
                n.conv->ISO_FIN = -1;
            });
    }

    if (g && c.a(kG4))
        etape(n, [&] {
            if (c.lettre('F')) {
                float f = float(n.registre);
                if (c.lire('F', f)) n.registre = f;
            }
            // In single precision: F0.29 is 29 hundredths, not 28.
            const float centiemes = 100.0f * float(n.registre);
            ecrire(job, n, 30, 0, 0, 0, entier(std::floor(double(centiemes))), 0);
        });

    etape(n, [&] { modes_et_arc(job, n, c); });

    if (g && c.a(kG52))
        etape(n, [&] {
            n.coordonnees_machine = true;
            *n.x += job.DEC_X + n.conv->ISO_G59_X;
            *n.y += job.DEC_Y + n.conv->ISO_G59_Y;
            *n.z += n.conv->ISO_G59_Z;
        });

    if (g && c.a(kG59))
        etape(n, [&] {
            float* decalage[3] = {&n.conv->ISO_G59_X, &n.conv->ISO_G59_Y, &n.conv->ISO_G59_Z};
            float* pos[3] = {n.x, n.y, n.z};
            const float mem[3] = {n.mots.X, n.mots.Y, n.mots.Z};
            const char axes[3] = {'X', 'Y', 'Z'};
            for (int a = 0; a < 3; ++a) {
                if (!c.lettre(axes[a])) continue;
                if (n.conv->ISO_ABSOLU != 0) {
                    const float t = mem[a] - *decalage[a];
                    *decalage[a] = mem[a];
                    *pos[a] -= t;
                } else {
                    *decalage[a] += mem[a];
                    *pos[a] -= mem[a];
                }
            }
        });

    etape(n, [&] { ligne_droite(job, n, c); });

    if (g && c.a(kG40)) etape(n, [&] { ecrire(job, n, 140, 0, 0, 0, 0, 0); });
}

// ---- Reading level -----------------------------------------------------------------

void etendues_du_brut(Travail& job, const ConversionIso& cv) {
    const double mx = cv.max_x, my = cv.max_y;
    const double m = mx > my ? mx : my;
    double marge = m > 100 ? std::nearbyint(0.1 * m) : 10;
    marge = std::nearbyint(marge + job.DIAM_OUTIL);
    if (!std::isfinite(marge)) return;
    job.ETENDUE_X = float(mx + marge);
    job.ETENDUE_Y = float(my + marge);
}

// A level's start: its state, what the main level resets once per program, the caption.
[[gnu::always_inline]] inline void commencer_niveau(ConversionIso& cv, Travail& job, Niveau& n) {
    if (n.principal) {
        // Reset once per program: subprogram levels share the tool table, DEC_Z and
        // the extents bookkeeping with their caller.
        job.NB_OUTILS = 0;
        job.LETTRE_OUTIL.clear();
        job.DEC_Z = 0;
        cv.suivi_x = job.DEC_X;
        cv.suivi_y = job.DEC_Y;
        cv.max_x = cv.max_y = 0;
        cv.z_note = false;
        cv.profondeur = 0;
        cv.abandon = false;
    }
    job.MODE_ISO = -1;
    cv.ISO_LINEAIRE = -1;
    cv.rapport->clavier_libre();
    // A subprogram's pass names the program its caller named: the caption is not made again
    // for each of a repeat's passes.
    if (n.principal || job.NOM_PROGRAMME != cv.fichier) {
        job.NOM_PROGRAMME = cv.fichier;
        cv.rapport->programme_nomme(job);
    }
}

// The file is opened once by the main level, which keeps it open for the conversion (what it
// returns), and the work the conversion may do is bought by its bytes; subprogram levels read
// it again, from `contenu`.
[[gnu::always_inline]] inline std::shared_ptr<const FichierIso> ouvrir_fichier(
    ConversionIso& cv, Niveau& n, const FichierIso*& contenu) {
    contenu = cv.contenu.get();
    if (!n.principal && contenu) return nullptr;
    std::shared_ptr<const FichierIso> ouvert = FichierIso::ouvrir(suite::from_windows(cv.fichier));
    contenu = ouvert.get();
    cv.index.reset();
    cv.passes.clear();
    cv.reserve.reset();
    cv.vaines.reset();
    cv.derniere.reset();
    if (contenu) {
        cv.contenu = ouvert;
        cv.budget_fichier = BudgetIso::pour_fichier(contenu->taille());
    } else {
        n.erreur = kErreurFichier;
    }
    return ouvert;
}

// Where a subprogram pass starts reading: at its first line in range, with the program and
// block numbers noted before it, among the lines that passes from there keep (the conversion
// owns them while its levels run).
[[gnu::always_inline]] inline LignesGardees* depart_de_passe(ConversionIso& cv, Niveau& n,
                                                             const FichierIso* contenu,
                                                             int32_t programme, int32_t debut,
                                                             int32_t fin) {
    const auto cle = std::tuple(programme, debut, fin);
    if (!cv.derniere || cv.derniere->cle != cle) {
        if (!cv.index) cv.index = std::make_shared<IndexEtiquettes>(*cv.budget, contenu);
        const auto d = cv.index->depart(programme, debut, fin);
        if (!cv.reserve) cv.reserve = std::make_shared<ReserveLignes>();
        auto& g = cv.passes[d.octet];
        if (!g) g = std::make_shared<LignesGardees>(*cv.budget, contenu, d.octet, cv.reserve);
        cv.derniere = ConversionIso::DernierePasse{cle, d, g};
    }
    const auto& d = cv.derniere->depart;
    n.numero_ligne = d.ligne;
    n.programme = d.programme;
    n.bloc = d.bloc;
    return cv.derniere->gardees.get();
}

// The work of a prepared line that holds something, read here or with its reading kept: the
// start of the line, its program and block numbers, then, when it belongs to what the level
// runs, its interpretation.
template <class Ligne>
[[gnu::always_inline]] inline void traiter_ligne(Travail& job, Niveau& n, const Ligne& c,
                                                 bool principal, int32_t programme, int32_t debut,
                                                 int32_t fin) {
    etape(n, [&] { debut_de_ligne(job, n, c); });
    if (c.a_programme())
        etape(n, [&] {
            // A new program has no block yet: the caller's last N (often on the G77 line
            // itself) must not decide the called program's range.
            n.bloc = 0;
            n.programme = entier(c.programme());
        });
    if (c.a_bloc()) etape(n, [&] { n.bloc = entier(c.bloc()); });

    const bool dans_plage = principal || (n.programme == programme &&
                                          (debut == 0 || (n.bloc >= debut && n.bloc <= fin)));
    const char premier = c.texte()[0];
    if (dans_plage && premier != '(' && premier != '*' && premier != '\'') interpreter(job, n, c);
}

// The level's end: the conversion's state let go with its last level, a failure said once
// (the rest of the program is not read, in this level nor in those that called it: a repeat
// would fail on the same line again at every pass), the stock extents.
[[gnu::always_inline]] inline void finir_niveau(ConversionIso& cv, Travail& job, Niveau& n) {
    --cv.profondeur;
    if (cv.profondeur == 0) {
        cv.contenu.reset();
        cv.index.reset();
        cv.passes.clear();
        cv.reserve.reset();
        cv.vaines.reset();
        cv.derniere.reset();
    }
    if (n.erreur != 0) {
        cv.interrompue = true;
        cv.abandon = true;
        std::string cause = n.erreur == kErreurDebordement ? "nombre trop grand"
                            : n.erreur == kErreurFichier   ? "fichier illisible"
                                                           : "erreur";
        std::string ou =
            n.numero_ligne > 0 ? " ligne " + std::to_string(n.numero_ligne) : std::string();
        signaler(cv, "Programme ISO lu en partie (" + cause + ")" + ou + " :\n" + cv.fichier +
                         (n.texte_erreur.empty() ? std::string() : "\n" + n.texte_erreur));
    }
    etendues_du_brut(job, cv);
}

void lire_niveau(ConversionIso& cv, Travail& job, bool jauge, bool principal, float& x, float& y,
                 float& z, int32_t programme, int32_t& debut, int32_t& fin) {
    Niveau n;
    n.conv = &cv;
    n.principal = principal;
    n.x = &x, n.y = &y, n.z = &z;
    n.debut = &debut, n.fin = &fin;
    commencer_niveau(cv, job, n);
    const FichierIso* contenu = nullptr;
    const std::shared_ptr<const FichierIso> ouvert = ouvrir_fichier(cv, n, contenu);
    const double taille = contenu ? double(contenu->taille()) : 0;
    LignesGardees* const gardees = !principal && contenu && !ouvert
                                       ? depart_de_passe(cv, n, contenu, programme, debut, fin)
                                       : nullptr;

    ++cv.profondeur;
    BudgetIso& budget = *cv.budget;
    std::string preparee;  // a line prepared here, its memory used again
    SourceLignes lignes =
        gardees ? SourceLignes(contenu, gardees)
                : SourceLignes(contenu, 0, principal ? Lignes::kMorceau : Lignes::kPetitMorceau);
    RapportLecture& rapport = *cv.rapport;
    auto borne = [](double v) { return int32_t(std::clamp(v, 0.0, 2147483647.0)); };
    uint64_t vides = 0;  // empty lines read
    while (n.erreur == 0 && !rapport.arret_demande() && !cv.abandon && lignes.reste() &&
           (principal || !n.fin_sous_programme)) {
        if (budget.epuise()) [[unlikely]] {
            trop_long(n);
            break;
        }
        if (const SourceLignes::Vides v = lignes.vides(); v.lignes > 0) {
            // Kept comments and blank lines note nothing and run nothing: a run of them is
            // gone over at once.
            budget.ligne(0, 0);
            n.numero_ligne += v.lignes;
            n.octets += double(v.octets);
            if ((vides + uint64_t(v.lignes)) / 64 != vides / 64) rapport.evenements();
            vides += uint64_t(v.lignes);
            if (rapport.arret_demande()) break;
            etape(n, [&] { retour_coordonnees_programme(job, n); });
            continue;
        }
        const SourceLignes::Ligne lue = lignes.suivante();
        const std::string_view brute = lue.brute;
        ++n.numero_ligne;
        n.octets += double(brute.size()) + 2;

        // The line prepared, what that went over besides the prepared line the rest of the
        // work reads, and its reading when a pass keeps it.
        std::string_view ligne;
        std::size_t octets = 0;
        const LueIso* gardee = nullptr;
        etape(n, [&] {
            ligne = lignes.preparer(lue, principal && n.bloc != 0, n.variables, preparee, cv.textes,
                                    octets, gardee);
        });
        // Events are let through after every line that holds something, and after every
        // 64th empty one: a comment costs less than the window's look at its clock.
        if (!ligne.empty() || ++vides % 64 == 0) rapport.evenements();
        if (jauge && job.NB_MVT % 100 == 0) rapport.progression(borne(n.octets), borne(taille));
        if (rapport.arret_demande()) break;

        if (ligne.empty()) {
            budget.ligne(octets, 0);
            // A comment or a blank line: it notes nothing and runs nothing.
            etape(n, [&] { retour_coordonnees_programme(job, n); });
        } else if (gardee) {
            // A kept line costs what its words cost.
            budget.ligne_lue(gardee->nombre, gardee->sommaire.nb_sortes);
            traiter_ligne(job, n, LigneGardee(*gardee, ligne), principal, programme, debut, fin);
        } else {
            const CodesIso codes(ligne);
            budget.ligne(octets, ligne.size(), codes.nombre_lettres(), codes.sortes_de_lettres());
            const LigneTexte c(codes);
            traiter_ligne(job, n, c, principal, programme, debut, fin);
            // Numbers converted from all their digits.
            if (c.lents() != 0) budget.lentes(c.lents());
        }
        if (n.erreur != 0 && n.texte_erreur.empty()) n.texte_erreur = std::string(brute);
    }
    finir_niveau(cv, job, n);
}

}  // namespace

void LIRE_BLOC_ISO(ConversionIso& cv, Travail& job, bool jauge, bool principal, float& x, float& y,
                   float& z, int32_t programme, int32_t& debut, int32_t& fin) {
    lire_niveau(cv, job, jauge, principal, x, y, z, programme, debut, fin);
}

void LIRE_ISO(Travail& job, const std::string& chemin, RapportLecture& rapport, BudgetIso* budget) {
    suite::Etape etape(job.chrono, "lecture et conversion");
    ConversionIso cv;
    cv.fichier = chemin;
    cv.rapport = &rapport;
    if (budget) cv.budget = budget;
    // Each step on its own; the first failure is shown, the next step runs.
    auto pas = [&cv](auto&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            signaler(cv, e.what());
        } catch (...) {
            signaler(cv, "Erreur");
        }
    };
    pas([] { supprimer_fichier_travail_iso(); });
    pas([&] { rapport.minuterie(false); });

    pas([&] {
        job.MODE_ISO = -1;
        job.MODE_CUT3D = 0;
        job.MODE_POLAIRE = 0;
        job.DEC_X = job.DEC_Y = job.DEC_A = 0;
        job.DEC_OP_X = job.DEC_OP_Y = 0;
        job.ETENDUE_X = 400;
        job.ETENDUE_Y = 250;
        job.NB_MVT = 0;
        rapport.oublier_arret();
        job.LIGNE_TITRE = "[ISO G0]";
        job.MVT_DEC_Z = 0;
        job.NB_MVT_MAX = 2000;
        redim_mvt_iso(job);
        // A new program starts with no previous tool, so its first T word adds a row.
        oublier_outil_iso(job);
    });

    bool jauge = false;
    pas([&] {
        std::error_code ec;
        auto longueur = std::filesystem::file_size(suite::from_windows(chemin), ec);
        if (!ec && longueur > 10000) {
            jauge = true;
            rapport.lecture_longue();
        }
        // A program line of a few bytes gives one record or more (arcs give many).
        if (!ec) reserver_mouvements(job, int64_t(longueur / 4));
    });

    pas([&] {
        float x = 0, y = 0, z = 0;
        int32_t debut = 0, fin = 0;
        LIRE_BLOC_ISO(cv, job, jauge, true, x, y, z, 0, debut, fin);
    });

    pas([&] {
        // A negative height is refused like 0, and the question is asked again (a few
        // times: a host that answers the same forever must not hold the program).
        for (int essai = 0; essai < 5; ++essai) {
            auto reponse = rapport.hauteur_brut(format_hauteur_iso(job.ETENDUE_Z));
            if (!reponse) return;
            const double h = NUM(*reponse);
            if (h < 0) continue;
            if (h != 0) job.ETENDUE_Z = suite::to_single(h);
            return;
        }
    });
    pas([&] { rapport.appliquer_brut(job); });

    pas([&] {
        job.CHARGEMENT_INTERROMPU = (rapport.arret_demande() || cv.interrompue) ? -1 : 0;
        rapport.oublier_arret();
        job.NB_MVT_LU = job.NB_MVT;
        if (job.NB_MVT > 1000000) job.NB_MVT = 1000000;
    });
    pas([&] { rapport.fenetre_active(true); });
    pas([&] { rapport.minuterie(true); });
}

}  // namespace ombrix
