// What the dialogs, the main window and the host ask of the settings record (the element
// colours and the settings dialog's requests are in demandes_config.hpp). The record's
// owner is the state library with the core (fiche_reglages.hpp): these requests are the
// only way the other libraries change it. Each says what changed, as its asker knows it (a
// box's value, a choice, a read's report); the record's owner decides which fields that
// makes and what follows from it (a factor, a bound, a copy). A request that a control's
// handler makes takes the value the control gives, converted as the handler converted it.
#pragma once
#include <cstdint>
#include <string>

#include "ombrix/controles.hpp"
#include "ombrix/travail.hpp"

namespace ombrix {

namespace demandes {

// --- What a read reports (the host's sink) ----------------------------------------------------
// The stock centred along Y on the machine's travel, `decalage` added: the origin's Y, which
// the caller shows.
float brut_centre_y(const Travail& job, double decalage);
// The sacrificial plate's height, and the part's Z with it.
void z_martyr(float valeur);
// The clearance height the header gives (0: none).
void z_degagement(float valeur);
void sens_y(int16_t sens);
void vitesse_broche(int32_t vitesse);
// The feed limit back to what the settings file gave.
void limite_e_initiale();
// The work file's date as its read recorded it.
void date_travail(const std::string& date);
// A job in the flat XY kinematics ("PLA"): its Y origin from the plate's.
void origine_plateau(const Travail& job);

// --- The main window ---------------------------------------------------------------------------
// The record's part of the window's defaults, before the settings file is read.
void valeurs_par_defaut();
// The Windows folder stand-in, where TELVEX.INI is read.
void noter_dossier_windows();
// The current speed at the maximum speed.
void vitesse_courante_maxi();
// "Limiteur --> 0 mm/s": the feed limit at the minimum speed.
void limite_e_au_plancher();
// The G-code program the window names as the current one.
void fichier_iso(const std::string& chemin);
// The first move shown; `plage_initiale` puts both ends of the display range back to 0.
void debut_mouvements(int32_t mouvement);
void plage_mouvements_initiale();
// The origin dragged in the plan view by (dx, dy) mm.
void origine_deplacee(float dx, float dy);
// The machine origin chosen: with stops (OM) or floating (OP).
void mode_machine(bool origine_flottante);
// A floating origin has its origin at 0.
void origine_a_zero();
// The interface marked inactive.
void indicateur_inactif();
// Whether the user was told that the settings could not be written, put back after a save
// that nobody saw (a session's): the next save that fails still says so in a box.
void echec_enregistrement_dit(bool dit);
// The duplication undone before the wireframe reads it again: one copy, no step; then, once
// read, one copy in each direction whatever the steps.
void sans_duplication();
void copie_unique();
// The remembered folder `k` (0 to 6) of the open dialogs.
void dossier_defaut(int k, const std::string& dossier);
// The open dialog's initial folder from the machining files' remembered folder (INIT_DIR),
// which becomes the program folder when none is remembered.
void dossier_ouverture(controles::Source& c, std::string& dossier_initial_dialogue);

// --- The port dialog ("lptav") -----------------------------------------------------------------
enum class ChoixLpt {
    a_rotatif,          // LST_A: the A axis rotary, true or false
    c_rotatif,          // LST_C
    nombre_axes,        // l_nax entry + 2
    axe_choisi,         // SELAX: the ramp axis
    etat_interface,     // the interface's state (0 once calibrated)
    revol_cinematique,  // the second revolution flag
};
void choix_lpt(ChoixLpt choix, int32_t valeur);
// "OPT_2Z": the fifth axis works as a second Z (five axes and the box checked).
void second_z(bool coche);
// The text of box param(i): pulses per turn of A (3) and C (8), maximum speeds (0, 1, 2, 5,
// 10). Other boxes change nothing here.
void pas_par_tour(int i, const std::string& texte);
void vitesse_maxi_axe(int i, const std::string& texte);
// The maximum speed and the set point from the axes' maxima: linear A and C count when
// they are, Z outside lathe jobs.
void vitesse_maxi_des_axes(bool a_lineaire, bool c_lineaire, bool tour);
// "mmpas": the reference factor from a fraction, in the display unit, bounded to 0.001..1.
void facteur_ref(const std::string& texte);
// The spindle outputs of rows 6 (M03) and 8 (M04): list entry k (0: none).
void sortie_broche(int ligne, int entree);
// "Poursuivre": the magazine's delay param(24) and param(9), in the display unit.
void valeurs_ok_lpt(const std::string& tempo, const std::string& p9);
// The set point rounded to a whole number.
void vitesse_consigne_entiere();
// A ramp's speed and acceleration for axis `axe` (0 to 5), with their sliders' positions.
void rampe_vitesse(int axe, int32_t vitesse, int32_t curseur);
void rampe_acceleration(int axe, int32_t acceleration, int32_t curseur);
void copier_rampe(int de, int vers);
// The chosen axis's ramp speed at most the maximum speed.
void rampe_choisie_bornee();
// The interface's speed: axis 0's ramp when it is down, else the slowest of the axes in use,
// at most the maximum speed.
void vitesse_interface(bool axe_0_bas);
// The current acceleration from the slider's position.
void acceleration_courante(int32_t curseur);

// --- The stock dialog ("BRUT") ------------------------------------------------------------------
// Box param(k) holds `mm` (its value times the unit factor): the field it stands for takes it.
void boite_brut(int k, float mm);
// The cradle: kept only with a kinematics type.
void berceau(int16_t valeur);
// BRUT_P33 and BRUT_P34, which nothing sets, back to 0 at "Poursuivre".
void brut_p33_p34_nuls();

}  // namespace demandes

// What a read's tools leave in the record: OUTIL_INDEX = first index of OUTIL_COURANT in the
// tool table, 0 when absent; only once the job's table is filled or in lathe mode.
void CHERCHER_OUTIL(const Travail& job);

}  // namespace ombrix
