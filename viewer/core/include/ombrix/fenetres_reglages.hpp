// The control models of the settings windows: the settings dialog "config", the stock
// dialog "BRUT", the parallel-port dialog "lptav" and the main window "PRES". Their
// controls are the settings record's fields; the handlers attached here are those whose
// effects the settings reader relies on. The dialogs add the rest.
#pragma once
#include <memory>
#include <string>

#include "ombrix/reglages_champs.hpp"
#include "ombrix/voisins.hpp"
#include "suite/forms.hpp"

namespace ombrix::fenetres {

class ModeleFenetre;

// The settings windows' models a window holds, handed to the settings record's routines: the
// record's fields are controls of these forms, each named by the form its settings line
// gives ("config", "BRUT", "lptav", "PRES"). The window makes one and loads its main form
// (charger_fenetres_reglages); its dialogs put their models in it while they live.
class FormesReglages : public lignes_reglages::Champs {
public:
    FormesReglages();
    ~FormesReglages() override;
    FormesReglages(FormesReglages&&) noexcept;
    FormesReglages& operator=(FormesReglages&&) noexcept;

    // The settings and port dialogs' models (ModeleConfig, ModeleLptav); std::logic_error
    // while none is held.
    suite::forms::Form& config();
    suite::forms::Form& lptav();
    // The settings or port dialog's model held by that name ("config", "lptav"); nullptr for
    // another name or while none is held.
    ModeleFenetre* modele(std::string_view nom) const;
    // The stock dialog's model while the window's stock dialog lives (nullptr: none).
    suite::forms::Form* brut() const { return brut_; }
    void poser_brut(suite::forms::Form* brut) { brut_ = brut; }
    // The main window's form: the window's own while it gives one, else the plain model
    // (made at the first use) that holds only the recent-file entries.
    suite::forms::Form& pres();
    // That form when one is in place, without making one.
    suite::forms::Form* pres_posee() const;
    void poser_pres(suite::forms::Form* pres) { pres_ = pres; }
    // The form a settings line names; StepError for another name, and for "BRUT" while
    // the window has no stock dialog.
    suite::forms::Form& par_nom(std::string_view nom);

    // The record's fields read from and written to the models.
    std::string lire_texte(const lignes_reglages::Champ& c) override;
    double lire_nombre(const lignes_reglages::Champ& c) override;
    void ecrire_texte(const lignes_reglages::Champ& c, const std::string& v) override;
    void ecrire_nombre(const lignes_reglages::Champ& c, double v) override;
    void cliquer(std::string_view form, std::string_view ctrl, int index) override;

private:
    friend class ModeleFenetre;
    friend void liberer_fenetres_reglages(FormesReglages& formes);
    suite::forms::Control& controle(const lignes_reglages::Champ& c);

    ModeleFenetre* config_ = nullptr;     // not owned: the settings dialog's ModeleConfig
    ModeleFenetre* lptav_ = nullptr;      // not owned: the port dialog's ModeleLptav
    suite::forms::Form* brut_ = nullptr;  // not owned: the stock dialog's
    suite::forms::Form* pres_ = nullptr;  // not owned: the main window's
    std::unique_ptr<suite::forms::Form> pres_sans_fenetre_;
};

// The stock dialog's model with the settings record's controls, loaded. The window's
// stock dialog owns it and, while it lives, puts it in the window's forms as "BRUT".
std::unique_ptr<suite::forms::Form> faire_brut();

// The program's own main window form, with the recent-file entries, given the settings
// record's controls and loaded, for the window to hold. While the window puts it in its
// forms (poser_pres), the settings record reads and writes it as "PRES" in place of the
// plain model.
std::unique_ptr<suite::forms::Form> charger_pres(std::unique_ptr<suite::forms::Form> fenetre);

// A settings window's model held by the dialog the window owns: made with its handlers
// acting on `fenetre`, and loaded. While it lives it is the model of that name in the
// window's forms, the one the settings record's fields reach, and the interpreter shows it.
class ModeleFenetre {
public:
    ModeleFenetre(const ModeleFenetre&) = delete;
    ModeleFenetre& operator=(const ModeleFenetre&) = delete;
    ~ModeleFenetre();
    suite::forms::Form& forme() { return *forme_; }
    // Shown modally, its answer empty until the dialog gives one; that answer once hidden.
    RetourDialogue montrer_modal();
    // The dialog's answer, given by its buttons.
    void repondre(RetourDialogue retour) { retour_ = retour; }

protected:
    enum class Genre { config, lptav };
    ModeleFenetre(Genre genre, ServicesFenetre& fenetre);

private:
    ModeleFenetre*& place();

    Genre genre_;
    FormesReglages& formes_;
    RetourDialogue retour_ = RetourDialogue::aucun;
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

// Makes and loads the main-window model of `formes` (once).
void charger_fenetres_reglages(FormesReglages& formes);
// Forgets the window's stock and main forms and drops the plain model.
void liberer_fenetres_reglages(FormesReglages& formes);

// The interpreter's dialogs: the window's models of `formes`, shown modally through the
// forms layer's modal host; no stock layout step (the stock dialog's library adds it).
// None can be shown before forms are given (StepError).
class DialoguesFormes : public ServicesDialogues {
public:
    DialoguesFormes() = default;
    explicit DialoguesFormes(FormesReglages& formes) : formes_(&formes) {}
    RetourDialogue montrer_modal(const std::string& form) override;
    void eneb() override {}

protected:
    void lier(FormesReglages* formes) { formes_ = formes; }

private:
    FormesReglages* formes_ = nullptr;
};

}  // namespace ombrix::fenetres
