// The host's side of a read: the options a read is given, as the settings stand, and what a
// console tool, a benchmark or the window does with what a read reports. The readers know
// nothing of it.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "ombrix/controles.hpp"
#include "ombrix/rapport_lecture.hpp"

namespace ombrix {

// What goes straight to the host (suite::host()) and to the settings: the caption, the
// status text, the busy pointer, whether the window takes input, the messages and the
// stock-height question to the host; the header's values, the stock, the spindle speed,
// the clearance, the current tool, the feed unit and the work file's date to the settings
// (the record, through its owner's requests, and the controls) as the program keeps them. Nothing of the window's own
// state: no timer, gauge, events, view or input flags, and the read is never asked to
// stop. A read gives the same job and settings as in the window: console tools and
// benchmarks use this sink as it stands, and the window's own (RapportFenetre) adds its
// state to it. The effects come in the order the read tells them: a header's ZDEG reaches
// the clearance box before the clearance is computed again from it.
class RapportHote : public RapportLecture {
public:
    // A console tool's: its controls are a plain store of its own.
    RapportHote() : controles_(propres_) {}
    // The window's: the settings windows' controls it hands.
    explicit RapportHote(controles::Source& controles) : controles_(controles) {}
    RapportHote(const RapportHote&) = delete;
    RapportHote& operator=(const RapportHote&) = delete;
    // The controls the read's settings go to.
    controles::Source& controles() { return controles_; }

    void fenetre_active(bool active) override;
    void minuterie(bool) override {}
    void occupe(bool oui) override;
    void evenements() override {}
    void lecture_longue() override {}
    void clavier_libre() override {}
    void progression(int32_t, int32_t) override {}
    void etat(const std::string& texte) override;
    void fin_progression() override {}
    bool arret_demande() override { return false; }
    void oublier_arret() override {}
    void legende(const std::string& texte) override;
    void programme_nomme(const Travail&) override {}
    void redessiner() override {}
    void programme_lu(const Travail&, bool) override {}
    void centrer_brut_y(const Travail& job, double decalage) override;
    void z_martyr(float valeur) override;
    void z_degagement(float valeur) override;
    void sans_degagement() override;
    void sens_y(int16_t sens) override;
    void vitesse_broche(int32_t vitesse) override;
    void sans_compas() override;
    void appliquer_brut(const Travail& job) override;
    void outils_lus(const Travail& job) override;
    void reglages_apres_lecture() override;
    void date_travail(const std::string& date) override;
    void usinage_ouvert(const Travail& job) override;
    void message(const std::string& texte, const std::string& titre, Gravite gravite) override;
    std::optional<std::string> hauteur_brut(const std::string& defaut) override;
    Degagement degagement(const Travail& job) override;

private:
    controles::Memoire propres_;
    controles::Source& controles_;
};

// The options of a read as the settings and the controls of `s` stand now; an option whose
// control is missing is off.
OptionsLecture options_lecture(controles::Source& s);

}  // namespace ombrix
