// The window's state to change, for the core's own sources: the command interpreter and the
// services that run the window's queue, gauge, keys, work-file watch and saves. The dialogs
// and the renderer read the window's state (ServicesFenetre::etat()) and ask for what they
// need changed (ServicesFenetre::demander); this header lies beside the core's sources, out
// of their reach.
#pragma once
#include "ombrix/voisins.hpp"

namespace ombrix {

class EtatFenetreModifiable {
public:
    static EtatFenetre& de(ServicesFenetre& fenetre) { return fenetre.etat_modifiable(); }
};

inline EtatFenetre& etat_a_changer(ServicesFenetre& fenetre) {
    return EtatFenetreModifiable::de(fenetre);
}

}  // namespace ombrix
