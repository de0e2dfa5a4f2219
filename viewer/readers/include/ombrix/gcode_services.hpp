// What the G-code converter asks of the move list, the tool table and the core services,
// in the converter's own terms. One place binds them.
#pragma once
#include <cstdint>
#include <string>

#include "ombrix/travail.hpp"
#include "ombrix/mouvements.hpp"

namespace ombrix {

// A tool given by its number (code 35).
void ajouter_outil_iso(Travail& job, int32_t numero);
// Forgets the previous tool, so that a new program's first tool adds a row.
void oublier_outil_iso(Travail& job);
void redim_mvt_iso(Travail& job);
// Deletes the work file PARLO.UPA of the program folder.
void supprimer_fichier_travail_iso();
// The default answer of the stock-height question.
std::string format_hauteur_iso(float hauteur);

}  // namespace ombrix
