// The job: one machining program as a read leaves it, an object of its own so that
// several can live at once (Ombrix's main window holds one; movedump, the benchmarks and
// the tests hold their own). The UPA readers and the G-code converter fill it; the
// views, the material-removal simulation and movedump read it; each is handed the job
// it works on.
//
// The rule: what a read of a file sets and what describes the program read belongs
// here - the move list, the tool table and the current tool, the program's kind, name
// and kinematics modes, its extents and origin shifts, the values of its header, and
// the converter's modes during a conversion. What the user sets or the window shows
// does not - the settings record (REGLAGES and the settings-held values the readers
// consult: travels, clearance, approach, unit), the display range, the view angles, the
// redraw and stop requests, the work file's path. The stock dialog edits the extents,
// the revolution mode and the polar centre in place, as the next read sets them again.
// The core and the settings, stock and port dialogs act on the job the main window
// shows: they are given the window's services, or the job itself, when they are
// installed or called.
// Booleans held in whole numbers are -1 (true) and 0 (false).
#pragma once
#include <cstdint>
#include <string>

#include "suite/guard.hpp"
#include "suite/large_pages.hpp"

namespace suite {
class ChronoEtapes;
}

namespace ombrix {

// ---- Move list: nine parallel arrays, indexes 0 to NB_MVT_MAX, moves at 1..NB_MVT.
constexpr int32_t kMvtPas = 2000;             // capacity grows by this step
constexpr int32_t kMvtPlafond = 1000000;      // the capacity never exceeds this
constexpr int32_t kMvtSeuilAmincir = 998000;  // the UPA readers fold flat moves here
constexpr int32_t kTypeAmincissement = 8888;  // marks a folded move inside one thinning

// ---- Tool table: rows 1..NB_OUTILS. G-code programs and lathe definitions are not
// held to 9 rows, so the table has a fixed room and refuses rows beyond it.
constexpr int16_t kOutilsCapacite = 999;

// Tool descriptions by tool number (read for a tool given by number; nothing fills
// them yet). Tool numbers come from files, so every access is bounds-checked.
constexpr int16_t kNumerosOutils = 999;

// Deepest nesting of subprogram calls; a deeper call stops the conversion.
constexpr int kIsoProfondeurMax = 32;

// One move as it is stored: its type, its offsets and its three attributes. Built with
// designated initialisers: Mouvement{.type = 95, .attrB = r / 100}.
struct Mouvement {
    int32_t type = 0;
    float dX = 0, dY = 0, dZ = 0, dA = 0, dC = 0;
    int32_t attrA = 0, attrB = 0, attrC = 0;
};

// The move list, index 0 unused: each of a move's nine values in a long array of its own,
// filled from start to end on huge pages (a view or the removal walk reads one value of
// many moves in a row). Only this type sees the arrays.
class ListeMouvements {
public:
    // One value of move i; a step fails outside the list.
    int32_t& TYPE(int64_t i) { return type_(i); }
    int32_t TYPE(int64_t i) const { return type_(i); }
    float& X(int64_t i) { return x_(i); }
    float X(int64_t i) const { return x_(i); }
    float& Y(int64_t i) { return y_(i); }
    float Y(int64_t i) const { return y_(i); }
    float& Z(int64_t i) { return z_(i); }
    float Z(int64_t i) const { return z_(i); }
    float& A(int64_t i) { return a_(i); }
    float A(int64_t i) const { return a_(i); }
    float& C(int64_t i) { return c_(i); }
    float C(int64_t i) const { return c_(i); }
    int32_t& ATTR_A(int64_t i) { return attr_a_(i); }
    int32_t ATTR_A(int64_t i) const { return attr_a_(i); }
    int32_t& ATTR_B(int64_t i) { return attr_b_(i); }
    int32_t ATTR_B(int64_t i) const { return attr_b_(i); }
    int32_t& ATTR_C(int64_t i) { return attr_c_(i); }
    int32_t ATTR_C(int64_t i) const { return attr_c_(i); }

    // Whether every array holds index i (a growth that failed half-way may leave some of
    // them shorter than the others).
    bool tient(int64_t i) const {
        const auto k = std::size_t(i);
        return i >= 0 && k < type_.size() && k < attr_a_.size() && k < attr_b_.size() &&
               k < attr_c_.size() && k < x_.size() && k < y_.size() && k < z_.size() &&
               k < a_.size() && k < c_.size();
    }
    // The last index every array holds.
    int32_t ubound() const;
    // Every array from 0 to n, what they hold kept.
    void redim_preserve(int32_t n);
    // Memory set aside for indices 0..n - 1 (not used until a move is stored there).
    void reserver(std::size_t n);
    // Stores move i, which the list holds (tient).
    void poser(std::size_t i, const Mouvement& m) {
        type_.raw()[i] = m.type;
        x_.raw()[i] = m.dX;
        y_.raw()[i] = m.dY;
        z_.raw()[i] = m.dZ;
        a_.raw()[i] = m.dA;
        c_.raw()[i] = m.dC;
        attr_a_.raw()[i] = m.attrA;
        attr_b_.raw()[i] = m.attrB;
        attr_c_.raw()[i] = m.attrC;
    }
    // Folds the pairs (1,2), (3,4)... of moves 1..n that are both flat and of type 0 into
    // their first move (X, Y, A and C added), drops the second ones and returns how many
    // moves are left, in their order. The list holds n.
    int32_t replier_paires(int32_t n);

    // The arrays as columns to read, for a walk over many moves (unchecked: the list
    // holds the indices read).
    struct Colonnes {
        const int32_t *type, *attr_a, *attr_b, *attr_c;
        const float *x, *y, *z, *a, *c;
    };
    Colonnes colonnes() const {
        return {type_.raw().data(),   attr_a_.raw().data(), attr_b_.raw().data(),
                attr_c_.raw().data(), x_.raw().data(),      y_.raw().data(),
                z_.raw().data(),      a_.raw().data(),      c_.raw().data()};
    }

private:
    template <class T>
    using Tableau = suite::Array1<T, suite::LargePageAllocator<T>>;
    Tableau<int32_t> type_{0, 0}, attr_a_{0, 0}, attr_b_{0, 0}, attr_c_{0, 0};
    Tableau<float> x_{0, 0}, y_{0, 0}, z_{0, 0}, a_{0, 0}, c_{0, 0};
};

struct Travail {
    // ---- Move list (index 0 unused).
    int32_t NB_MVT = 0;
    int32_t NB_MVT_LU = 0;  // moves read, before the thinning and the ceiling
    int32_t NB_MVT_MAX = 2000;
    ListeMouvements MVT;

    // ---- Tool table.
    int16_t NB_OUTILS = 0;
    int16_t DRAPEAU_OUTILS = 0;
    suite::Array1<int16_t> OUTIL_NUM{0};  // tool numbers, from 1
    suite::Array1<std::string> OUTIL_LETTRE{kOutilsCapacite, 0};
    suite::Array1<float> OUTIL_DIAMETRE{kOutilsCapacite, 0};
    suite::Array1<float> OUTIL_DEMI_ANGLE{kOutilsCapacite, 0};
    suite::Array1<float> OUTIL_TOUR_Y{kOutilsCapacite, 0}, OUTIL_TOUR_Z{kOutilsCapacite, 0};
    suite::Array1<int16_t> OUTIL_TOUR_AVANCE{kOutilsCapacite, 0};
    suite::Array1<int16_t> OUTIL_TOUR_CYCLE{kOutilsCapacite, 0};
    // Tool descriptions by tool number.
    suite::Array1<std::string> DESC_OUTIL{kNumerosOutils, 0};
    suite::Array1<float> DIAM_OUTIL_TABLE{kNumerosOutils, 0};
    // The last tool AJOUTER_OUTIL was given: a row is added only when the tool changes.
    struct OutilPrecedent {
        int32_t code = 0, taille = 0, angle = 0;
    } outil_precedent;

    // ---- Current tool.
    std::string LETTRE_OUTIL;
    int16_t DRAPEAU_BOULE_GRAVURE = 0;
    int16_t TYPE_PREMIER_OUTIL = 0;
    float DIAM_OUTIL = 0, DIAM_OUTIL_2 = 0;
    int16_t OPTION_GRAVURE = 0;
    // Tool file of the magazine.
    int16_t NUMERO_OUTIL_MAGASIN = 0;
    float DEMI_ANGLE_OUTIL = 0;

    // ---- Program kind, set from each file's title and header (-1 true, 0 false).
    int16_t MODE_ISO = 0, MODE_PLA = 0;
    std::string LIBELLE_MODE;  // the main window's kinematics label ("A-XZ", ...)
    int16_t UPA_BINAIRE = 0;
    std::string NOM_PROGRAMME;
    std::string LIGNE_TITRE;   // the title line, as read
    int16_t MODE_POLAIRE = 0;  // polar machine: moves become radius and angle

    // ---- Kinematics modes, from the title and the header (-1 true, 0 false).
    int32_t MODE_TOUR = 0;   // lathe program
    int32_t MODE_CUT = 0;    // cutter program
    int32_t MODE_CUT3D = 0;  // "[CUT3D]" program
    int32_t MODE_REVOL = 0;  // revolution: the part turns on the A axis

    // ---- Part extents and origin shifts.
    float ETENDUE_X = 0, ETENDUE_Y = 0, ETENDUE_Z = 0;
    float DEC_X_LU = 0, DEC_Y_LU = 0;  // origin shift as the header gives it
    float DEC_X = 0, DEC_Y = 0;        // the shift placed, turned with the job
    float DEC_OP_X = 0, DEC_OP_Y = 0;  // centre of the polar conversion

    // ---- Header values and per-file offsets.
    float DEC_Z = 0, DEC_A = 0;
    float REVOL_A = 0, REVOL_B = 0;
    int16_t ZAXEA_ACTIF = 0;
    float YDECA_VALEUR = 0, ZDECA_VALEUR = 0;
    int32_t SENS_TOUR = 1;
    float SENS_TOUR_2 = 0;
    int32_t REPERE_DESSIN = 0;
    float COTE_ENTETE_1 = 0, COTE_ENTETE_2 = 0;
    int16_t BR_ON = 0;
    float VITESSE_ENTETE_4 = 0;
    float VOLUME_ENTETE_1 = 0, VOLUME_ENTETE_2 = 0;
    float MVT_DEC_Z = 0;
    int16_t NB_OPERATIONS = 0;
    float Z_MINI_PROGRAMME = 0;
    int32_t CHARGEMENT_INTERROMPU = 0;
    float A_CAPTURE = 0;
    int16_t MOUVEMENT_XY_VU = 0;

    // Where the stages of the work on this job (read, removal, meshing, drawing) are
    // timed: a benchmark hands its own; none otherwise.
    suite::ChronoEtapes* chrono = nullptr;
};

}  // namespace ombrix
