// What the G-code converter asks of the move list, the tool table, the core services
// and the main window, in the converter's own terms. One place binds them.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "ombrix/etat_core.hpp"
#include "ombrix/etat_gcode.hpp"
#include "ombrix/etat_lecteurs.hpp"
#include "ombrix/mouvements.hpp"

namespace ombrix {

// One record at `index` (NB_MVT, already counted); the running values only matter in
// the compass mode, which a G-code program never uses. False when the list is full.
bool ajouter_mouvement_iso(int32_t index, int32_t type, float dx, float dy, float dz,
                           int32_t attr_a, int32_t attr_b, int32_t bloc, float px, float py,
                           float pz);
// Room for straight moves (type 0) stored one after the other from index `premier` on,
// as ajouter_mouvement_iso stores them: the nine arrays at that index and how many
// records fit before the list has to grow (0 where that way does not apply). Valid
// until the list changes.
struct PlaceIso {
    int32_t *type = nullptr, *attr_a = nullptr, *attr_b = nullptr, *attr_c = nullptr;
    float *x = nullptr, *y = nullptr, *z = nullptr, *a = nullptr, *c = nullptr;
    int64_t nombre = 0;
};
PlaceIso place_iso(int32_t premier);
// Whether storing record `index` grows the list past its capacity, which moves its
// arrays in memory.
bool liste_deplacee_iso(int32_t index);
// A tool given by its number (code 35).
void ajouter_outil_iso(int32_t numero);
// Forgets the previous tool, so that a new program's first tool adds a row.
void oublier_outil_iso();
void redim_mvt_iso();
void raz_attente_iso();
void regler_timer_iso(bool actif);
void passer_evenements_iso();
void jauge_progres_iso(double compte, double total);
void effacer_drapeau_clavier_iso();
// Deletes the work file PARLO.UPA of the program folder.
void supprimer_fichier_travail_iso();
// The default answer of the stock-height question.
std::string format_hauteur_iso(float hauteur);
void appliquer_brut_iso();

// Renews the main window's caption after NOM_PROGRAMME changed; the main window binds
// it (nothing until then).
inline std::function<void()> titre_fenetre_iso_crochet;
void titre_fenetre_iso();

}  // namespace ombrix
