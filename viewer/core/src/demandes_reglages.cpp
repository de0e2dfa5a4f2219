// The requests the dialogs, the main window and the host make of the settings record: what
// changed, turned into the record's fields by their owner.
#include "ombrix/demandes_reglages.hpp"

#include <algorithm>
#include <cmath>

#include "ombrix/fiche_reglages.hpp"
#include "ombrix/formats.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/surveillance.hpp"
#include "suite/guard.hpp"
#include "suite/numbers.hpp"

namespace ombrix::demandes {

// --- What a read reports -----------------------------------------------------------------------

float brut_centre_y(const Travail& job, double decalage) {
    // Centres the stock in Y within the travel. With SIGNE_OM_Y 1, COURSE_Y 200, LIMITE_Y_MOINS 0
    // and ETENDUE_Y 50, the result is 75 plus decalage. With SIGNE_OM_Y -1, it is -125 plus
    // decalage.
    reglages.BRUT_P4 = static_cast<float>(((reglages.COURSE_Y + reglages.LIMITE_Y_MOINS) / 2 -
                                           job.ETENDUE_Y / 2 * reglages.SIGNE_OM_Y) *
                                              reglages.SIGNE_OM_Y +
                                          decalage);
    reglages.ORIGINE_Y = reglages.BRUT_P4;
    return reglages.ORIGINE_Y;
}

// Sets both fields, so Z_PIECE follows the new clamping Z without waiting for APPLIQUER_BRUT.
void z_martyr(float valeur) { reglages.MARTYR_Z = reglages.Z_PIECE = valeur; }
void z_degagement(float valeur) { reglages.Z_DEGAGEMENT = valeur; }
void sens_y(int16_t sens) { reglages.SENS_Y = sens; }
void vitesse_broche(int32_t vitesse) { reglages.VITESSE_BROCHE = vitesse; }
void limite_e_initiale() { reglages.LIMITE_E = reglages.LIMITE_E_INITIALE; }
void date_travail(const std::string& date) { reglages.DATE_UPA = date; }

// The origin follows the stock's Y box less the job's DEC_OP_Y.
void origine_plateau(const Travail& job) {
    reglages.BRUT_P4 = reglages.BRUT_P18 - job.DEC_OP_Y;
    reglages.ORIGINE_Y = reglages.BRUT_P4;
}

// --- The main window ---------------------------------------------------------------------------

void valeurs_par_defaut() {
    // VITESSE_MAXI must be set before LIMITE_E and VITESSE_COURANTE, which copy it and so both
    // take 37000.
    reglages.SENS_Y = 1;
    reglages.SAUT_LIGNE = std::string("\n\r");
    reglages.FACTEUR_VITESSE = 1;
    reglages.MASQUE_COTE = "0.00";
    reglages.VITESSE_MAXI = 37000;
    reglages.Z_PIECE = 8;
    reglages.VITESSE_LIMITE = 10;
    reglages.FACTEUR_UNITE = 1;
    reglages.LIMITE_E = suite::to_int32(reglages.VITESSE_MAXI);
    reglages.A_ROTATIF = -1;
    reglages.C_ROTATIF = -1;
    reglages.COULEUR_FILAIRE_2D = 3;
    reglages.VITESSE_COURANTE = suite::to_int32(reglages.VITESSE_MAXI);
}

void noter_dossier_windows() { reglages.REP_WINDOWS = rep_windows().string(); }
void vitesse_courante_maxi() { reglages.VITESSE_COURANTE = suite::to_int32(reglages.VITESSE_MAXI); }
void limite_e_au_plancher() { reglages.LIMITE_E = suite::to_int32(reglages.VITESSE_LIMITE); }
void fichier_iso(const std::string& chemin) { reglages.FICHIER_ISO = chemin; }
void debut_mouvements(int32_t mouvement) { reglages.MVT_DEBUT = mouvement; }

void plage_mouvements_initiale() {
    reglages.MVT_DEBUT = 0;
    reglages.MVT_DEBUT_2 = 0;
}

// Shifts the origin by dx and dy, and writes the result into BRUT_P3 and BRUT_P4 too. For example,
// an origin X of 10 with dx 2.5 gives 12.5 in both fields.
void origine_deplacee(float dx, float dy) {
    reglages.BRUT_P3 = reglages.ORIGINE_X + dx;
    reglages.BRUT_P4 = reglages.ORIGINE_Y + dy;
    reglages.ORIGINE_X = reglages.BRUT_P3;
    reglages.ORIGINE_Y = reglages.BRUT_P4;
}

// Uses -1 for true and 0 for false, as palette_ouverte and second_z do.
void mode_machine(bool origine_flottante) { reglages.MODE_MACHINE = origine_flottante ? -1 : 0; }

void origine_a_zero() {
    reglages.ORIGINE_X = 0;
    reglages.ORIGINE_Y = 0;
}

void indicateur_inactif() { reglages.INDIC_INACTIF = -1; }

void echec_enregistrement_dit(bool dit) { reglages.echec_enregistrement_dit = dit; }

void sans_duplication() {
    reglages.DUP_NX = reglages.DUP_NY = 1;
    reglages.DUP_DX = reglages.DUP_DY = 0;
}

// Unlike sans_duplication, this resets only the counts and keeps the spacings.
void copie_unique() { reglages.DUP_NX = reglages.DUP_NY = 1; }

// .at throws std::out_of_range on a k outside REP_DEFAUT.
void dossier_defaut(int k, const std::string& dossier) {
    reglages.REP_DEFAUT.at(std::size_t(k)) = dossier;
}

void dossier_ouverture(controles::Source& c, std::string& dossier_initial_dialogue) {
    INIT_DIR(c, reglages.REP_DEFAUT[4], dossier_initial_dialogue);
}

// --- The port dialog ---------------------------------------------------------------------------

void choix_lpt(ChoixLpt choix, int32_t v) {
    switch (choix) {
        case ChoixLpt::a_rotatif: reglages.A_ROTATIF = v; break;
        case ChoixLpt::c_rotatif: reglages.C_ROTATIF = v; break;
        case ChoixLpt::nombre_axes: reglages.NB_AXES = v; break;
        case ChoixLpt::axe_choisi: reglages.AXE_CHOISI = int16_t(v); break;
        case ChoixLpt::etat_interface: reglages.ETAT_INTERFACE = v; break;
        case ChoixLpt::revol_cinematique: reglages.REVOL_CINEMATIQUE = int16_t(v); break;
    }
}

// A second Z is kept only with exactly 5 axes and the box checked.
void second_z(bool coche) { reglages.Z2_ACTIF = (reglages.NB_AXES == 5 && coche) ? -1 : 0; }

// Only boxes 3 and 8 are used. The value is read by VAL_FRACTION and kept at no less than 1 step
// per turn.
void pas_par_tour(int i, const std::string& t) {
    if (i == 3) reglages.PAS_TOUR_A = std::max<int32_t>(1, suite::to_int32(VAL_FRACTION(t)));
    if (i == 8) reglages.PAS_TOUR_C = std::max<int32_t>(1, suite::to_int32(VAL_FRACTION(t)));
}

// Box indices map 2 to X, 1 to Y, 0 to Z, 5 to A and 10 to C. A rotary A or C, with its flag
// nonzero, takes the box value without FACTEUR_VITESSE. Any other index is ignored.
void vitesse_maxi_axe(int i, const std::string& t) {
    double s = NUM(t);
    double fv = reglages.FACTEUR_VITESSE;
    switch (i) {
        case 2: reglages.VITESSE_MAXI_X = suite::to_int32(s * fv); break;
        case 1: reglages.VITESSE_MAXI_Y = suite::to_int32(s * fv); break;
        case 0: reglages.VITESSE_MAXI_Z = suite::to_int32(s * fv); break;
        case 5:
            reglages.VITESSE_MAXI_A = suite::to_int32(reglages.A_ROTATIF != 0 ? s : s * fv);
            break;
        case 10: reglages.VITESSE_C = suite::to_int32(reglages.C_ROTATIF != 0 ? s : s * fv); break;
        default: break;
    }
}

// Takes the largest speed among the counted axes, with a floor of 60. For example, X 3000, Y 2500
// and Z 1500 on three axes, outside lathe mode, give 3000. All zero gives 60.
void vitesse_maxi_des_axes(bool a_lineaire, bool c_lineaire, bool tour) {
    float m = 0;
    m = std::max({m, float(reglages.VITESSE_MAXI_X), float(reglages.VITESSE_MAXI_Y)});
    if (reglages.NB_AXES >= 4 && a_lineaire) m = std::max(m, float(reglages.VITESSE_MAXI_A));
    if (reglages.NB_AXES >= 5 && c_lineaire) m = std::max(m, float(reglages.VITESSE_C));
    if (reglages.NB_AXES >= 3 && !tour) m = std::max(m, float(reglages.VITESSE_MAXI_Z));
    if (m <= 60) m = 60;
    reglages.VITESSE_MAXI = m;
    reglages.VITESSE_CONSIGNE = m;
}

// Held within (0, 1]; zero or a negative value becomes 0.001.
void facteur_ref(const std::string& texte) {
    float r = suite::to_single(double(VAL_FRACTION(texte)) * reglages.FACTEUR_UNITE);
    if (r <= 0) r = 0.001f;
    if (r > 1) r = 1.0f;
    reglages.FACTEUR_REF = r;
}

void sortie_broche(int ligne, int entree) {
    const bool oui = entree > 0;
    const int32_t masque = oui ? suite::to_int32(std::pow(2.0, double(entree - 1))) : 0;
    if (ligne == 6) reglages.MASQUE_SORTIE_M03 = masque;
    if (ligne == 8) reglages.MASQUE_SORTIE_M04 = masque;
}

void valeurs_ok_lpt(const std::string& tempo, const std::string& p9) {
    suite::step([&] { reglages.TEMPO_MAGASIN = suite::to_single(NUM(tempo)); });
    suite::step([&] {
        reglages.INTERFACE_P9 = suite::to_single(double(reglages.FACTEUR_UNITE) * NUM(p9));
    });
}

void vitesse_consigne_entiere() {
    reglages.VITESSE_CONSIGNE = float(suite::to_int32(reglages.VITESSE_CONSIGNE));
}

// Both arrays are indexed with .at, so a bad axis throws before either entry is written.
void rampe_vitesse(int axe, int32_t vitesse, int32_t curseur) {
    reglages.VITESSE_AXE.at(std::size_t(axe)) = vitesse;
    reglages.CURSEUR_VITESSE_AXE.at(std::size_t(axe)) = curseur;
}

void rampe_acceleration(int axe, int32_t acceleration, int32_t curseur) {
    reglages.ACCEL_AXE.at(std::size_t(axe)) = acceleration;
    reglages.CURSEUR_ACCEL_AXE.at(std::size_t(axe)) = curseur;
}

// Copies all four ramp entries of axis de onto axis vers.
void copier_rampe(int de, int vers) {
    reglages.ACCEL_AXE[std::size_t(vers)] = reglages.ACCEL_AXE[std::size_t(de)];
    reglages.CURSEUR_ACCEL_AXE[std::size_t(vers)] = reglages.CURSEUR_ACCEL_AXE[std::size_t(de)];
    reglages.VITESSE_AXE[std::size_t(vers)] = reglages.VITESSE_AXE[std::size_t(de)];
    reglages.CURSEUR_VITESSE_AXE[std::size_t(vers)] = reglages.CURSEUR_VITESSE_AXE[std::size_t(de)];
}

// Caps only the chosen axis's speed at VITESSE_MAXI.
void rampe_choisie_bornee() {
    auto& v = reglages.VITESSE_AXE.at(std::size_t(reglages.AXE_CHOISI));
    if (reglages.VITESSE_MAXI < float(v)) v = suite::to_int32(reglages.VITESSE_MAXI);
}

// Otherwise this is the lowest of VITESSE_MAXI and axes 1 to min(5, NB_AXES). For example, three
// axes at 2000, 1500 and 3000 with a maximum of 2500 give 1500.
void vitesse_interface(bool axe_0_bas) {
    if (!axe_0_bas) {
        reglages.VITESSE_INTERFACE = suite::to_int32(reglages.VITESSE_MAXI);
        for (int j = 1; j <= 5 && j <= reglages.NB_AXES; ++j)
            if (reglages.VITESSE_AXE[std::size_t(j)] < reglages.VITESSE_INTERFACE)
                reglages.VITESSE_INTERFACE = reglages.VITESSE_AXE[std::size_t(j)];
    } else {
        reglages.VITESSE_INTERFACE = reglages.VITESSE_AXE[0];
    }
}

void acceleration_courante(int32_t curseur) {
    reglages.ACCELERATION_COURANTE = float(curseur) * 600.0f;
}

// --- The stock dialog ----------------------------------------------------------------------------

void boite_brut(int k, float mm) {
    // Each stock box feeds one field: box 6 is MARTYR_Z, 21 is ETAU_Z and 16 is the A axis height.
    // Any other index is ignored.
    switch (k) {
        case 5: reglages.BRUT_P5 = mm; break;
        case 6: reglages.MARTYR_Z = mm; break;
        case 7: reglages.BRUT_P7 = mm; break;
        case 8: reglages.BRUT_P8 = mm; break;
        case 12: reglages.BRUT_P12 = mm; break;
        // Shown as the machine's Y runs: the record keeps it in the part's direction.
        case 13: reglages.BRUT_P13 = suite::to_single(double(mm) * reglages.SENS_Y); break;
        case 14: reglages.BRUT_P14 = mm; break;
        case 16: reglages.HAUTEUR_AXE_A = mm; break;
        case 17: reglages.BRUT_P17 = mm; break;
        case 19: reglages.BRUT_P19 = mm; break;
        case 20: reglages.OFFSET_CAMERA_Y = mm; break;
        case 21: reglages.ETAU_Z = mm; break;
        case 25: reglages.OFFSET_CAMERA_X = mm; break;
        case 26: reglages.OFFSET_CUTTER_Y = mm; break;
        case 27: reglages.OFFSET_CUTTER_X = mm; break;
        case 28: reglages.BRUT_P28 = mm; break;
        case 30: reglages.BRUT_P30 = mm; break;
        case 31: reglages.BRUT_P31 = mm; break;
        case 32: reglages.BRUT_P32 = mm; break;
        default: break;
    }
}

// Kept only when TYPE_AXE_C is positive; otherwise it is 0.
void berceau(int16_t valeur) {
    reglages.BRUT_BERCEAU = reglages.TYPE_AXE_C > 0 ? valeur : int16_t(0);
}

void brut_p33_p34_nuls() {
    reglages.BRUT_P34 = 0;
    reglages.BRUT_P33 = 0;
}

}  // namespace ombrix::demandes

namespace ombrix {

// Runs only with tools flagged or in lathe mode. OUTIL_INDEX is set to the first 1-based entry
// whose number matches the current tool, or stays 0 when none matches.
void CHERCHER_OUTIL(const Travail& job) {
    if (!job.DRAPEAU_OUTILS && !job.MODE_TOUR) return;
    reglages.OUTIL_INDEX = 0;
    // A count beyond the table ends the search at the table's end.
    for (int32_t i = 1; i <= job.NB_OUTILS && job.OUTIL_NUM.contains(i); ++i)
        if (job.OUTIL_NUM(i) == reglages.OUTIL_COURANT) {
            reglages.OUTIL_INDEX = static_cast<int16_t>(i);
            return;
        }
}

}  // namespace ombrix
