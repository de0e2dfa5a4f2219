// The settings file PARLO.SET described line by line.
//
// HOW TO ADD LINES
// Each range of lines has its own source file (src/reglages_lignes_001_097.cpp,
// _098_196, _197_310, _311_438, _439_515, _516_581) with one function that appends
// the rows of its range to the table, in line order. A row says:
//   - its line number (rows must follow each other with no gap: the table checks it);
//   - its target (`cible`): a global (float*, int32_t*, int16_t*, std::string*), a
//     control of a settings window (`ctl("config", "OPT", 13)`, with an optional
//     property for fonts and colours), a value of the window's 3D camera
//     (`&Camera::VUE_DISTANCE`), or nothing (reserved line);
//   - how it is written (`ecrit`): text, Boolean ("-1"/"0"), Single, Long, Integer,
//     a fixed literal, or through a hook (`ecrire`);
//   - how it is read back (`lu`): text, Boolean rule, NUM (Single/Long/Integer),
//     plain Val (Single/Long/Integer), ignored, or through a hook (`lire`);
//   - its default text (`defaut`): the text the reader puts into its one line holder
//     before the line. From line 368 on, a missing or empty line takes it; before 368 it
//     applies only when the file ends before the line.
//   - no default: a missing line (from 368 on, an empty one too) takes what the holder
//     holds. Before line 368 it does so only when the reader itself put that text there
//     after an earlier line (`texte_apres`); a text read for another line, or another
//     line's default, is never given to it: the field keeps its value. From 368 on it
//     takes whatever the previous line left (a line's text or its default).
//   - optional hooks: `apres` (runs after the line is taken, with the value read),
//     `texte_apres` (the text the reader puts into the holder after the line: lines 138,
//     273, 299, 301 to 303), `si_manquante` (runs when the file ends before this line,
//     before the line takes its default: the resets of 466 and 483), `sans_texte` (runs
//     when the line gets no text at all: the line's own work that does not depend on its
//     text), `ancien_format` (the line does not exist in the earlier layout; the hook
//     gives the field its fixed value instead), `fin_bloc` (when this line is missing
//     the lines up to `fin_bloc` are not read: the block 340..367). The hooks that run
//     while the file is read are given the read (FichierReglages, below): the window it is
//     read for, whose forms hold the settings windows' controls (formes()) and whose job a
//     line acts on (the stock applied after line 196), and what one line leaves for a
//     later one during that read. A camera line gives the window's renderer its value.
//     The record is written from a window too: its forms (a writing hook is given them)
//     and its renderer's camera.
// Rows built with the helpers below (texte(), booleen(), simple_num()...) cover the
// common cases; write a hook only for a line that does something of its own.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ombrix/fenetres_reglages.hpp"
#include "ombrix/reglages_champs.hpp"
#include "ombrix/voisins.hpp"

namespace ombrix::lignes_reglages {

// Where a line's value lives.
using Cible =
    std::variant<std::monostate, float*, int32_t*, int16_t*, std::string*, Champ, float Camera::*>;

enum class Ecrit {
    Vide,      // empty line
    Litteral,  // the fixed text `litteral`
    Texte,     // a text as it stands
    Booleen,   // "-1" / "0"
    Single,    // " 2.5 " (sign position, locale separator, trailing blank), 7 digits
    Long,      // " 12 "
    Integer,   // " 12 "
    Hook,      // `ecrire`
};

enum class Lu {
    Ignore,     // nothing is taken from the line
    Texte,      // the text as it stands
    Booleen,    // Boolean rule: a whole number, non-zero sets, 0 clears; not a number: unchanged
    NumSingle,  // NUM, as a Single
    NumLong,    // NUM, rounded half to even
    NumInteger,
    ValSingle,  // plain value ("." only)
    ValLong,    // plain value, rounded
    ValInteger,
    Hook,  // `lire`
};

class FichierReglages;
// A line's own work while the file is read: with the text taken, or without.
using Crochet = std::function<void(FichierReglages&, const std::string&)>;
using Effet = std::function<void(FichierReglages&)>;

struct Ligne {
    int numero = 0;
    Cible cible;
    Ecrit ecrit = Ecrit::Vide;
    Lu lu = Lu::Ignore;
    std::string litteral;
    std::function<std::string()> defaut;         // empty: no default
    Crochet lire;                                // Lu::Hook
    std::function<std::string(Champs&)> ecrire;  // Ecrit::Hook
    Crochet apres;                               // after the line was taken
    Effet si_manquante;                          // the file ended before this line
    Effet sans_texte;                            // the line got no text at all
    std::optional<std::string> texte_apres;      // put into the holder after the line
    Effet ancien_format;                         // absent from the earlier layout
    int fin_bloc = 0;                            // > 0: first line of a conditional block
};

// A line holder as the file gives it: nullopt when the read failed (end of file).
using Texte = std::optional<std::string>;

// The table, lines 2 to 581 (line 1 is the header).
constexpr int kPremiereLigne = 2;
constexpr int kDerniereLigne = 581;
constexpr int kDebutDefauts = 368;  // from here a missing or empty line takes its default

const std::vector<Ligne>& table();
const Ligne& ligne(int numero);

// Builders for the common rows.
Ligne vide(int n);
Ligne litteral(int n, std::string texte);
Ligne texte(int n, Cible c);
Ligne booleen(int n, Cible c);
Ligne simple_num(int n, float* v);  // Single, read with NUM
Ligne simple_num(int n, float Camera::*v);
Ligne long_num(int n, int32_t* v);  // Long, read with NUM, rounded
Ligne integer_num(int n, int16_t* v);
Ligne simple_val(int n, float* v);  // Single, read with the plain value
Ligne long_val(int n, int32_t* v);
Ligne integer_val(int n, int16_t* v);
// A control read as text and written as a number (list index, slider, colour): Long form.
Ligne nombre_ctl(int n, Champ c, Lu lu);
// The default text, given directly.
Ligne avec_defaut(Ligne l, std::string d);
Ligne avec_defaut(Ligne l, std::function<std::string()> d);

// Conversions the rows use.
float lire_num_single(const std::string& s);
int32_t lire_num_long(const std::string& s);
int16_t lire_num_integer(const std::string& s);
float lire_val_single(const std::string& s);
int32_t lire_val_long(const std::string& s);
int16_t lire_val_integer(const std::string& s);
// Boolean rule: -1 or 0; throws StepError when the text is not a whole number.
int16_t lire_booleen(const std::string& s);
std::string ecrire_single(float v);
std::string ecrire_long(int32_t v);
std::string ecrire_integer(int16_t v);

// The range files.
void lignes_001_097(std::vector<Ligne>& t);
void lignes_098_196(std::vector<Ligne>& t);
void lignes_197_310(std::vector<Ligne>& t);
void lignes_311_438(std::vector<Ligne>& t);
void lignes_439_515(std::vector<Ligne>& t);
void lignes_516_581(std::vector<Ligne>& t);

// A text that converts to a number the way an assignment converts it: blanks around a
// sign, digits and one decimal separator ("." or the user's).
bool est_nombre(const std::string& s);

// One read or one write of the settings file for a window: the window whose fields the
// lines fill or give (its forms, the job it shows, its renderer's camera), and what a line
// leaves for a later one while the file is read. Made for each read and each write
// (LIRE_REGLAGES and the other entry points of reglages.hpp make one); nothing of a read
// is left for the next.
class FichierReglages {
public:
    explicit FichierReglages(ServicesFenetre& fenetre) : fenetre_(fenetre) {}
    FichierReglages(const FichierReglages&) = delete;
    FichierReglages& operator=(const FichierReglages&) = delete;

    ServicesFenetre& fenetre() { return fenetre_; }
    Champs& formes();
    Travail& travail();

    // The whole file at `chemin` into the record, then what a full read derives; with
    // `entete_seule` its line 1 alone (LIRE_REGLAGES).
    void lire(const std::string& chemin, bool entete_seule);
    // An image made by image() (the in-memory backup), read as the whole file is.
    void lire_image(const std::vector<std::string>& lignes);
    // One line's text into its field as a full read takes it, without the lines around it.
    void lire_ligne(int numero, const std::string& texte);
    // The start-up's lines of the main window's state and place (LIRE_REGLAGES_CHOISIS).
    void lire_choisis(const std::string& chemin);
    // The record as the writer writes it from the window, line 1 first (581 lines, UTF-8).
    std::vector<std::string> image();

    // What the lines leave each other during the read.
    std::string vitesse_248;  // line 248, taken once line 251 has shown the axis speeds
    // Line 17's counter font size was refused, or the file ended before it: the end of the
    // read resets the appearance.
    bool police_rejetee = false;
    // The file ended before line 483: the end of the read puts the design's colours back.
    bool design_par_defaut = false;

private:
    ServicesFenetre& fenetre_;
};

}  // namespace ombrix::lignes_reglages
