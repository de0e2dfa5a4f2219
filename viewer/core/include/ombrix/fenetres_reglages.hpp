// The control models of the settings windows: the settings dialog "config", the stock
// dialog "BRUT", the parallel-port dialog "lptav" and the main window "PRES". Their
// controls are the settings record's fields; the handlers attached here are those whose
// effects the settings reader relies on. The dialogs' own issues add the rest.
#pragma once
#include <memory>
#include <string>

#include "ombrix/reglages_champs.hpp"
#include "ombrix/voisins.hpp"
#include "suite/forms.hpp"

namespace ombrix::fenetres {

// The main window's form: the window's own while it gives one, else the plain model
// (made at the first use) that holds only the recent-file entries.
suite::forms::Form& Pres();
// That form when one is in place, without making one.
suite::forms::Form* pres_posee();
// The form of that name ("config", "BRUT", "lptav", "PRES"); StepError otherwise, and for
// "BRUT" while the window has no stock dialog.
suite::forms::Form& forme(std::string_view nom);

// The stock dialog's model with the settings record's controls, loaded. The window's
// stock dialog owns it and, while it lives, gives it here as the window's stock form,
// which the settings record reads and writes as "BRUT" (nullptr: none).
std::unique_ptr<suite::forms::Form> faire_brut();
void poser_brut_de_la_fenetre(suite::forms::Form* brut);

// The program's own main window form, with the recent-file entries, given the settings
// record's controls and loaded, for the window to hold. While the window gives it
// (poser_pres_de_la_fenetre; nullptr: none), the settings record reads and writes it as
// "PRES" in place of the plain model.
std::unique_ptr<suite::forms::Form> charger_pres(std::unique_ptr<suite::forms::Form> fenetre);
void poser_pres_de_la_fenetre(suite::forms::Form* pres);

// A settings window's model held by the dialog the window owns: made with its handlers
// acting on `fenetre`, and loaded. While it lives it is the window's model of that name,
// the one the settings record's fields reach (config_fenetre(), lptav_fenetre()).
class ModeleFenetre {
public:
    ModeleFenetre(const ModeleFenetre&) = delete;
    ModeleFenetre& operator=(const ModeleFenetre&) = delete;
    ~ModeleFenetre();
    suite::forms::Form& forme() { return *forme_; }

protected:
    enum class Genre { config, lptav };
    ModeleFenetre(Genre genre, ServicesFenetre& fenetre);

private:
    Genre genre_;
    std::unique_ptr<suite::forms::Form> forme_;
};
// The settings dialog's model "config".
class ModeleConfig : public ModeleFenetre {
public:
    explicit ModeleConfig(ServicesFenetre& fenetre) : ModeleFenetre(Genre::config, fenetre) {}
};
// The parallel-port dialog's model "lptav".
class ModeleLptav : public ModeleFenetre {
public:
    explicit ModeleLptav(ServicesFenetre& fenetre) : ModeleFenetre(Genre::lptav, fenetre) {}
};
// The window's settings and port models, the ones a ModeleConfig and a ModeleLptav hold;
// std::logic_error while none does.
suite::forms::Form& config_fenetre();
suite::forms::Form& lptav_fenetre();

// Makes and loads the main-window model (once) and binds the models as the settings
// record's fields and as the source of controles.hpp.
void charger_fenetres_reglages();
// Drops the models, forgets the window's stock form and goes back to the plain store (tests).
void liberer_fenetres_reglages();

// The interpreter's dialogs shown modally through the forms layer's modal host; no stock
// layout step (the stock dialog's library adds it).
class DialoguesFormes : public ServicesDialogues {
public:
    void montrer_modal(const std::string& form) override;
    void eneb() override {}
};

// The fields of the record read from and written to the models.
class ChampsFormes : public lignes_reglages::Champs {
public:
    std::string lire_texte(const lignes_reglages::Champ& c) override;
    double lire_nombre(const lignes_reglages::Champ& c) override;
    void ecrire_texte(const lignes_reglages::Champ& c, const std::string& v) override;
    void ecrire_nombre(const lignes_reglages::Champ& c, double v) override;
    void cliquer(std::string_view form, std::string_view ctrl, int index) override;
};

}  // namespace ombrix::fenetres
