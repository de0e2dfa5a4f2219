// What the window notes of a request, and the display formats and units the dialogs use.
#include "ombrix/voisins.hpp"

#include <string>

#include "ombrix/brut.hpp"
#include "ombrix/formats.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/unites.hpp"
#include "suite/guard.hpp"
#include "suite/numbers.hpp"

namespace ombrix {

// Applies one request to the window state and returns true when it is handled here; redessin and
// centrage return false and change nothing.
bool noter_demande(EtatFenetre& etat, Demande demande) {
    switch (demande) {
        case Demande::listes_a_refaire: etat.REDESSIN_DEMANDE = -1; return true;
        case Demande::listes_gardees: etat.REDESSIN_DEMANDE = 0; return true;
        case Demande::pointeur_normal: etat.MODE_SOURIS = 0; return true;
        case Demande::redessin_au_retour:
            // A redraw on return is marked only while a dialog is open; otherwise the request is
            // accepted but changes nothing.
            if (etat.DIALOGUE_OUVERT) etat.MARQUE_REDESSIN = -1;
            return true;
        case Demande::sans_redessin_au_retour: etat.MARQUE_REDESSIN = 0; return true;
        case Demande::redessin_apres_reglages: etat.REDESSIN_CONFIG = -1; return true;
        case Demande::clavier_libre: etat.DRAPEAU_CLAVIER = 0; return true;
        case Demande::dessins_permis: etat.DRAPEAU_NOUVEAU_PROGRAMME = -1; return true;
        // Resets the display range to 0 to 1000.
        case Demande::plage_initiale:
            etat.PLAGE_AFFICHAGE(0) = 0;
            etat.PLAGE_AFFICHAGE(1) = 1000;
            return true;
        case Demande::decalage_vue_nul: etat.DECALAGE_VUE = 0; return true;
        case Demande::minuterie_active:
        case Demande::minuterie_arretee:
            // During startup the timer request is accepted but not applied, so tim_enabled keeps
            // its state.
            if (!etat.DEMARRAGE) etat.pres.tim_enabled = demande == Demande::minuterie_active;
            return true;
        case Demande::redessin:
        case Demande::centrage: return false;
    }
    // Reached only for a value outside the listed enumerators.
    return false;
}

// The lowercase names forward to the uppercase routines; format_decimales turns the result of
// FORMAT_DECIMALES into text with suite::number_text.
void regler_unite_vitesse() { REGLER_UNITE_VITESSE(); }
std::string format_cote(double mm) { return FORMAT_COTE(mm); }
std::string format_decimales(double x) { return suite::number_text(FORMAT_DECIMALES(x)); }
float val_fraction(const std::string& t) { return VAL_FRACTION(t); }

}  // namespace ombrix
