// What the parts of the G-code converter share: one conversion's state, a reading level's, and
// how they call one another. The reading level is gcode.cpp; the block interpreter,
// gcode_interprete.cpp; the record writer with the motions and arcs, gcode_mouvements.cpp.
#pragma once
#include <array>
#include <cstdint>
#include <exception>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "gcode_source.hpp"
#include "ombrix/gcode.hpp"
#include "ombrix/gcode_budget.hpp"
#include "ombrix/gcode_ligne.hpp"
#include "ombrix/rapport_lecture.hpp"
#include "ombrix/travail.hpp"
#include "suite/numbers.hpp"

namespace ombrix {

namespace detail {

inline constexpr int kErreurDebordement = 6;  // a number too large for its type
inline constexpr int kErreurFichier = 53;     // the file cannot be read
inline constexpr int kErreurAutre = 5;

// Arc centres: as the positions (G90 or G91) until a G90.1 (absolute) or a G91.1
// (offsets from the start) says otherwise.
enum class Centres { CommeLesPositions, Absolus, Relatifs };

class PassesVaines;

}  // namespace detail

// One conversion: its modes and bookkeeping, shared by all its levels and gone with it.
// The job receives only what the conversion produced.
struct ConversionIso {
    std::string fichier;                                // the program converted
    std::shared_ptr<const detail::FichierIso> contenu;  // open once, read by every level
    std::shared_ptr<detail::IndexEtiquettes> index;  // where passes start in that file, once needed
    // The lines passes read, by where they start, and where they are kept.
    std::map<std::size_t, std::shared_ptr<detail::LignesGardees>> passes;
    std::shared_ptr<detail::ReserveLignes> reserve;
    std::shared_ptr<detail::PassesVaines> vaines;  // calls known to change nothing
    // The last pass started: its program and range, where it started and the lines it read
    // (a repeat starts its passes alike, without looking them up again).
    struct DernierePasse {
        std::tuple<int32_t, int32_t, int32_t> cle;
        detail::IndexEtiquettes::Depart depart;
        std::shared_ptr<detail::LignesGardees> gardees;
    };
    std::optional<DernierePasse> derniere;
    TextesVariables textes;               // the texts of the variables' values
    BudgetIso budget_fichier;             // the work the file buys
    BudgetIso* budget = &budget_fichier;  // what is charged: that, or one the caller gives
    int profondeur = 0;
    // The line whose work is under way: the last line a level took up (in a level that calls a
    // pass, the call).
    int64_t ligne = 0;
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
    detail::Centres centres = detail::Centres::CommeLesPositions;
    bool rayon_signale = false;  // one warning for radii too small

    // Stock extents follow every level's records, subprograms included.
    float suivi_x = 0, suivi_y = 0, max_x = 0, max_y = 0;
    bool z_note = false;  // MVT_DEC_Z already set in this program
};

namespace detail {

// The first failure of a conversion is said; later ones are not.
void signaler(ConversionIso& cv, const std::string& texte);
// A note that leaves the conversion going.
inline void avertir(ConversionIso& cv, const std::string& texte) { cv.rapport->message(texte); }
// The level's error number for the failure `e`.
int numero_erreur(const std::exception_ptr& e);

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

inline int32_t entier(double v) { return suite::to_int32(v); }

// Every level stops, the load is marked cut short, and the reason is said.
[[gnu::noinline, gnu::cold]] void abandonner(ConversionIso& cv, const std::string& texte);

// The record writer: a record of `type` with its increments and attributes, unless the program
// has ended or the reading was stopped; an M code's record.
void ecrire(Travail& job, Niveau& n, int32_t type, float dx, float dy, float dz, int32_t attr_a,
            int32_t attr_b);
void ecrire_code_m(Travail& job, Niveau& n, int32_t code, int32_t second);

// The arc an executed line gives in an arc mode, and the straight move it gives in a straight
// mode (gcode_mouvements).
template <class Ligne>
void arc(Travail& job, Niveau& n, const Ligne& c);
template <class Ligne>
void deplacement(Travail& job, Niveau& n, const Ligne& c);

// The motion modes a line selects, then the arc it gives. Most lines give none: that is known
// here, where the interpreter sees it, without a call.
template <class Ligne>
inline void modes_et_arc(Travail& job, Niveau& n, const Ligne& c) {
    if (c.a(kG0))
        n.rapide = true, n.conv->ISO_LINEAIRE = -1, n.conv->ISO_HORAIRE = 0,
        n.conv->ISO_ANTIHORAIRE = 0;
    if (c.a(kG1))
        n.rapide = false, n.conv->ISO_LINEAIRE = -1, n.conv->ISO_HORAIRE = 0,
        n.conv->ISO_ANTIHORAIRE = 0;
    if (c.a(kG2)) n.conv->ISO_LINEAIRE = 0, n.conv->ISO_HORAIRE = -1, n.conv->ISO_ANTIHORAIRE = 0;
    if (c.a(kG3)) n.conv->ISO_LINEAIRE = 0, n.conv->ISO_HORAIRE = 0, n.conv->ISO_ANTIHORAIRE = -1;

    if (n.conv->ISO_HORAIRE == 0 && n.conv->ISO_ANTIHORAIRE == 0) return;
    arc(job, n, c);
}

// The straight move of a line, when it gives one.
template <class Ligne>
inline void ligne_droite(Travail& job, Niveau& n, const Ligne& c) {
    if (n.conv->ISO_LINEAIRE == 0) return;
    if (c.a(kG59) || c.a(kG45) || c.contient(Codes::XOFF) || c.contient(Codes::DEC) ||
        c.contient(Codes::BRUT))
        return;
    if (!c.lettre('X') && !c.lettre('Y') && !c.lettre('Z') && !c.lettre('A') && !c.lettre('C') &&
        !c.lettre('B'))
        return;
    deplacement(job, n, c);
}

// The line after a G52 line is back in program coordinates.
inline void retour_coordonnees_programme(const Travail& job, Niveau& n) {
    if (n.coordonnees_machine) {
        *n.x -= job.DEC_X + n.conv->ISO_G59_X;
        *n.y -= job.DEC_Y + n.conv->ISO_G59_Y;
        *n.z -= n.conv->ISO_G59_Z;
        n.coordonnees_machine = false;
    }
}

template <class Ligne>
inline void debut_de_ligne(Travail& job, Niveau& n, const Ligne& c) {
    retour_coordonnees_programme(job, n);
    if (c.a(kG45)) {
        Mots& m = n.mots;
        m.X = m.Y = m.Z = m.I = m.J = m.P = m.Q = m.EX = m.EY = m.EZ = m.EB = 0;
    }
}

// The interpretation of an executed line (gcode_interprete).
template <class Ligne>
void interpreter(Travail& job, Niveau& n, const Ligne& c);

// One reading level (gcode.cpp).
void lire_niveau(ConversionIso& cv, Travail& job, bool jauge, bool principal, float& x, float& y,
                 float& z, int32_t programme, int32_t& debut, int32_t& fin);

}  // namespace detail

}  // namespace ombrix
