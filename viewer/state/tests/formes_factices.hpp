// The fake window's forms: the settings windows' models the fake window holds, and while it
// holds no main-window model (no test loaded the settings windows), a plain store that
// answers every field. The record's routines reach either through the fake window, as they
// reach the program's window's forms.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ombrix/fenetres_reglages.hpp"
#include "ombrix/reglages_champs.hpp"

namespace ombrix::test {

// A plain store with no controls behind it: every field exists, reads "" and 0 until
// set, and only font sizes of 0 or less are rejected.
class ChampsMemoire : public lignes_reglages::Champs {
public:
    ChampsMemoire();
    std::string lire_texte(const lignes_reglages::Champ& c) override;
    double lire_nombre(const lignes_reglages::Champ& c) override;
    void ecrire_texte(const lignes_reglages::Champ& c, const std::string& v) override;
    void ecrire_nombre(const lignes_reglages::Champ& c, double v) override;
    void cliquer(std::string_view form, std::string_view ctrl, int index) override;
    void vider();
    // The clicks made, as "form.ctrl(index)".
    std::vector<std::string> clics;

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

class FormesFactices : public fenetres::FormesReglages {
public:
    std::string lire_texte(const lignes_reglages::Champ& c) override;
    double lire_nombre(const lignes_reglages::Champ& c) override;
    void ecrire_texte(const lignes_reglages::Champ& c, const std::string& v) override;
    void ecrire_nombre(const lignes_reglages::Champ& c, double v) override;
    void cliquer(std::string_view form, std::string_view ctrl, int index) override;
    // The fields while no model is loaded.
    ChampsMemoire memoire;

private:
    bool modeles() const { return pres_posee() != nullptr; }
};

}  // namespace ombrix::test
