// The settings record's fields that are controls of the settings windows: the settings
// dialog "config", the stock dialog "BRUT", the parallel-port dialog "lptav" and the
// main window "PRES". The record reads and writes them through this interface; the
// control models of those windows implement it (setting a value raises the control's
// own event, as a user's change does). The window holds them (ServicesFenetre::formes())
// and hands them to the record's routines; nothing else reaches them.
#pragma once
#include <string>
#include <string_view>

#include "ombrix/controles.hpp"

namespace ombrix::lignes_reglages {

enum class Prop {
    Valeur,  // check box / option / toggle button: -1/0; list: its index; slider: position;
             // colour button: its back colour; PRES: WindowState
    Texte,   // text box, combo text, label caption
    PoliceTaille,
    PoliceNom,
    PoliceGras,  // -1/0
    CouleurTexte,
    Gauche,
    Haut,
    Largeur,
    Hauteur,  // twips
    EchelleHaut,
    EchelleHauteur,  // a picture box's ScaleTop and ScaleHeight
    ModeEchelle,     // a form's ScaleMode (1 twips, 3 pixels)
};

struct Champ {
    std::string form, ctrl;
    int index = -1;
    Prop prop = Prop::Valeur;
};
inline Champ ctl(std::string form, std::string ctrl, int index = -1, Prop p = Prop::Valeur) {
    return Champ{std::move(form), std::move(ctrl), index, p};
}

// Control access. A rejected value (a list index beyond the list, a font size of 0, a
// missing control) throws suite::StepError and leaves the control as it was.
class Champs : public controles::Source {
public:
    virtual std::string lire_texte(const Champ& c) = 0;
    virtual double lire_nombre(const Champ& c) = 0;
    virtual void ecrire_texte(const Champ& c, const std::string& v) = 0;
    virtual void ecrire_nombre(const Champ& c, double v) = 0;
    // A click on a button (its handler runs).
    virtual void cliquer(std::string_view form, std::string_view ctrl, int index) = 0;

    // The outside view (controles.hpp): Text and Value.
    std::string texte(std::string_view form, std::string_view ctrl, int index) override;
    double valeur(std::string_view form, std::string_view ctrl, int index) override;
    void set_texte(std::string_view form, std::string_view ctrl, int index,
                   const std::string& v) override;
    void set_valeur(std::string_view form, std::string_view ctrl, int index, double v) override;
};

}  // namespace ombrix::lignes_reglages
