// State of Ombrix's main window, which the window holds (ServicesFenetre::etat()): start-up flags, pointer and key state, marks, the 2D
// views' mouse mode, the command queue and the dialog flags of the
// command interpreter. Booleans held in whole numbers are -1 (true) and 0 (false).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "suite/guard.hpp"

namespace ombrix {

struct RectTwips {
    float left = 0, top = 0, width = 0, height = 0;
    bool operator==(const RectTwips&) const = default;
};

// The window's controls that its services switch and measure without the window in hand.
struct EtatPres {
    bool tim_enabled = false;  // the 20 ms timer
    float ggv_width = 0;       // progress gauge, twips
    RectTwips vue;             // 3D view
    RectTwips simi0;           // first 2D view
    RectTwips simi0_plan;      // its place beside the side view, from the last layout
    bool disposer_deja_appele = false;
    int32_t jauge_dernier = 0;   // last count shown by JAUGE_PROGRES
    int32_t jauge0_dernier = 0;  // last count shown by JAUGE_PROGRES_0
};

struct EtatFenetre {
    EtatPres pres;

    // --- Start-up and activation ----------------------------------------------------------
    int16_t HORS_MODE_OPERATEUR = -1;   // not in the operator mode (config.OPT(49) off)
    int32_t FENETRE_PRETE = 0;          // the first activation is complete
    int16_t PREMIERE_MISE_EN_PAGE = 0;  // the first activation's layout is done
    float MARQUE_REDESSIN = 0;          // -1: a settings change asks for a new drawing
    int16_t FENETRE_ACTIVE = 0;
    int32_t HOOK_ROULETTE = 0;   // non-zero while the wheel watch is installed
    std::string LIGNE_COMMANDE;  // the program's command line (its one argument)

    // --- Timer and keys -----------------------------------------------------------------------
    int16_t DERNIERE_TOUCHE = 0;  // key left for the next tick; F10 is 9121
    int16_t DERNIER_SHIFT = 0;
    int32_t COMPTEUR_INACTIF = 0;  // ticks since a button was last held on a view
    suite::Array1<float> MARQUE_X{6}, MARQUE_Y{6};
    int16_t NB_MARQUES = 4;
    int16_t ESPACE_ENFONCE = 0;
    int16_t SAISIE_RAPIDE = 0;  // a quick-open entry is being typed
    std::string TEXTE_RAPIDE;

    // --- Pointer ----------------------------------------------------------------------------
    float SOURIS_X = 0, SOURIS_Y = 0;  // last pointer position (or a drag's anchor)
    float APPUI_X = 0, APPUI_Y = 0;    // position of the last press
    int16_t BOUTON_SOURIS = 0;
    int16_t SOURIS_DEPLACEE = 0;  // the pointer moved with a button held since the last press
    int16_t SOURIS_SUR_VUE = 0;
    int16_t VUE_SURVOLEE = 0;  // 0, 1: simi(0), simi(1); 2: vue
    int16_t ROULETTE_OCCUPEE = 0;
    int32_t MODE_SOURIS = 0;  // 0 normal, 1 pick the start, 11 pick the end
    float POINTE_X = 0, POINTE_Y = 0, POINTE_Z = 0;
    int16_t SEPARATEUR_SAISI = 0;
    float DERNIER_ZOOM = 0;

    // --- The job shown -----------------------------------------------------------------------
    std::string FICHIER_TRAVAIL;  // the file the window shows as open
    suite::Array1<int32_t> PLAGE_AFFICHAGE{1, 0};
    int16_t REDESSIN_DEMANDE = 0;           // the display lists are to be rebuilt
    int16_t DRAPEAU_NOUVEAU_PROGRAMME = 0;  // a new program is to be drawn
    float DECALAGE_VUE = 0;

    // --- Drawing ----------------------------------------------------------------------------
    int16_t VUE_CUT3D = 0;  // 2: plan views for a cutter file

    // --- Start-up flag that the core and the dialogs read ----------------------------------
    int32_t DEMARRAGE = -1;  // true from the main window's load to its last start-up step

    // --- Command queue and dialogs ------------------------------------------------------
    std::string FILE_COMMANDES;  // words, each followed by ":"
    // A redraw the program asked for (Demande::redessin): the next drain runs it once,
    // after the words it works off, and not while a modal dialog is up, so that what the
    // dialog's closing restores is what gets drawn.
    bool redessin_en_attente = false;
    // A reload queued by the work-file watch that has not run yet; the watch queues it
    // again when it was dropped (see SURVEILLER_UPA).
    bool RELOAD_EN_ATTENTE = false;
    int16_t DRAPEAU_CLAVIER = 0;  // while set, a drain drops the queued words
    std::string VALEUR_SAISIE;    // the value prompt's entry, the Ctrl+Enter question's answer
    int16_t TOUCHE_RELACHEE = 0, ETAT_MAJ_TOUCHE = 0;

    // --- Dialog flags of the command interpreter ------------------------------------------
    int16_t DIALOGUE_OUVERT = 0;
    int16_t BRUT_EN_COURS = 0;
    int16_t REDESSIN_CONFIG = 0;
    int16_t VUE_ACTIVE = 0;
    // True while the interpreter shows one of its modal dialogs: the queue drain then leaves
    // the queue alone until the dialog is closed.
    bool DIALOGUE_MODAL_EN_COURS = false;
    // Words the drain took off the queue meanwhile, in their order: they go back on it when
    // the dialog closes.
    std::vector<std::string> MOTS_DIFFERES;
    // The settings as they stood when that dialog opened, as the settings file holds them:
    // what a save for the session writes while it is open, its edits being unconfirmed.
    std::vector<std::string> REGLAGES_AVANT_DIALOGUE;
};

}  // namespace ombrix
