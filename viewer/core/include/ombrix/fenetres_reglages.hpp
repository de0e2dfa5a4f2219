// The control models of the settings windows: the settings dialog "config", the stock
// dialog "BRUT", the parallel-port dialog "lptav" and the main window "PRES". Their
// controls are the settings record's fields; the handlers attached here are those whose
// effects the settings reader relies on. The dialogs' own issues add the rest.
#pragma once
#include <functional>
#include <memory>

#include "ombrix/reglages_champs.hpp"
#include "suite/forms.hpp"

namespace ombrix::fenetres {

suite::forms::Form& Config();
suite::forms::Form& Brut();
suite::forms::Form& Lptav();
suite::forms::Form& Pres();
// The form of that name ("config", "BRUT", "lptav", "PRES"); StepError otherwise.
suite::forms::Form& forme(std::string_view nom);

// The program's own main window replaces the plain PRES model (which holds only the
// recent-file entries): the factory makes it, with those entries; nullptr goes back to
// the plain model. Takes effect for the next model made.
void set_fabrique_pres(std::function<std::unique_ptr<suite::forms::Form>()> fabrique);

// Makes and loads the four models (once), binds them as the settings record's fields and
// as the source of controles.hpp, and lets the interpreter show them modally through the
// forms layer's modal host.
void charger_fenetres_reglages();
// Drops the models and goes back to the plain store (tests).
void liberer_fenetres_reglages();

// The fields of the record read from and written to the models.
class ChampsFormes : public reglages::Champs {
public:
    std::string lire_texte(const reglages::Champ& c) override;
    double lire_nombre(const reglages::Champ& c) override;
    void ecrire_texte(const reglages::Champ& c, const std::string& v) override;
    void ecrire_nombre(const reglages::Champ& c, double v) override;
    void cliquer(std::string_view form, std::string_view ctrl, int index) override;
};

}  // namespace ombrix::fenetres
