#include "ombrix/etat.hpp"

namespace ombrix {

void raz_etat_lecteurs() {
    FICHIER_TRAVAIL = {};
    PLAGE_AFFICHAGE = suite::Array1<int32_t>{1, 0};
    REDESSIN_DEMANDE = 0;
    DRAPEAU_NOUVEAU_PROGRAMME = 0;
    MODE_3D = 0;
    MVT_DEBUT = 0;
    MVT_FIN = 0;
    FORCAGE_REVOL = 0;
    ARRET_DEMANDE = 0;
    DECALAGE_VUE = 0;
    NOM_PILOTE = {};
    RAPPORT_NUMERATEUR = {};
    RAPPORT_DENOMINATEUR = {};
    RAPPORT_PUISSANCE = 0;
    DECALAGE_Z_REGLE = 0;
    DECALAGE_Z_APPLIQUE = 0;
    ORIGINE_MARTYR_ALT = 0;
    DECALAGE_Z_ACTIF = 0;
    LIMITE_E = 0;
    LIMITE_E_INITIALE = 0;
    VUE_ELEVATION = 0;
    VUE_AZIMUT = 0;
}

void reset_etat() {
    etat_core = {};
    etat_reglages = {};
    etat_reglages_098_310 = {};
    etat_reglages_311_581 = {};
    raz_etat_lecteurs();
    etat_interface = {};
    etat_rendu = {};
    etat_fenetre = {};
    etat_config = {};
    etat_dialogue_brut = {};
}

}  // namespace ombrix
