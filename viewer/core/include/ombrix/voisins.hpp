// What the core services call in the rest of the viewer: the settings record, the
// command interpreter, the machining-file readers' stock step, the display formats and
// the main window. Each is a replaceable hook that its owner binds at start-up (tests bind
// the owners' procedures or their own stand-ins). The stock step, the units, the formats
// and the immediate end have no stand-in: calling one nobody bound is a failed step
// (suite::StepError). The interpreter and main-window hooks do nothing while unbound.
#pragma once
#include <functional>
#include <string>

namespace ombrix {

struct Voisins {
    // The command interpreter: word, reply (in and out), changed flag (in and out).
    std::function<void(const std::string& mot, std::string& reponse, bool& garder)>
        executer_commande;
    // Saves the settings file unless the user asked to save only on demand.
    std::function<void()> enregistrer_si_permis;
    // Applies the stock values to the origins and the part's Z.
    std::function<void()> appliquer_brut;
    // Sets the speed and length factors from UNITE_AVANCE.
    std::function<void()> regler_unite_vitesse;
    // A length in mm as the dialogs show it.
    std::function<std::string(double mm)> format_cote;
    // A number with as many decimals as it needs, "." as separator.
    std::function<std::string(double v)> format_decimales;
    // A number or a fraction a/b.
    std::function<float(const std::string& text)> val_fraction;
    // Main window: picks its colours from the level setting.
    std::function<void()> varip_ena;
    // Main window: gives the keyboard focus back.
    std::function<void()> rendre_focus;
    // Ends the program at once: no closing handler, no save.
    std::function<void()> fin_immediate;
};

// The installed hooks (tests replace members and call reset_voisins afterwards).
Voisins& voisins();
void reset_voisins();

// Calls through the hooks.
void executer_commande(const std::string& mot, std::string& reponse, bool& garder);
void enregistrer_si_permis();
void appliquer_brut();
void regler_unite_vitesse();
std::string format_cote(double mm);
std::string format_decimales(double v);
float val_fraction(const std::string& text);
void varip_ena();
void rendre_focus();
void fin_immediate();

// Binds the display-format hooks to the core's own procedures (the stock step is the
// readers' lier_voisins_lecteurs).
void lier_formats();

}  // namespace ombrix
