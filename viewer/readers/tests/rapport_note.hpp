// A read's sink as the tests give it: it records what the read tells.
#pragma once
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ombrix/rapport_lecture.hpp"
#include "suite/numbers.hpp"

// A sink that records what a read tells, in order, as "what: value" lines, and answers
// the stock-height question with `reponse` and the clearance question with `degagement_`.
// `arret_apres` > 0 asks the read to stop at that many event passes.
struct RapportNote : ombrix::RapportLecture {
    // Every note is one exact "what: value" line, in the order the read reported it.
    std::vector<std::string> notes;
    // Returned unchanged by `hauteur_brut`; left empty, that method answers with no height.
    std::optional<std::string> reponse;
    // Returned unchanged by `degagement`, whatever job it is asked about.
    ombrix::Degagement degagement_;
    int arret_apres = 0;
    // How many times `evenements` has been called.
    int passes = 0;
    // Set only by `evenements`, reported by `arret_demande` and cleared by `oublier_arret`.
    bool arret = false;

    void noter(const std::string& n) { notes.push_back(n); }
    // Matches a whole note only, so "occupe: 1" is not found in "occupe: 10".
    bool a_note(const std::string& n) const {
        return std::find(notes.begin(), notes.end(), n) != notes.end();
    }
    static std::string nombre(float v) { return suite::single_text(v); }

    void fenetre_active(bool a) override { noter(std::string("fenetre: ") + (a ? "1" : "0")); }
    void minuterie(bool a) override { noter(std::string("minuterie: ") + (a ? "1" : "0")); }
    void occupe(bool o) override { noter(std::string("occupe: ") + (o ? "1" : "0")); }
    // Counts each call; on the call where the count equals `arret_apres` it sets `arret`. With
    // `arret_apres` at 3, the third call sets it; after `oublier_arret` clears it, later calls
    // never set it again, because the count has gone past 3. With 0 the count never matches, so
    // the read is never asked to stop.
    void evenements() override {
        if (++passes == arret_apres) arret = true;
    }
    void lecture_longue() override { noter("lecture_longue"); }
    void clavier_libre() override { noter("clavier_libre"); }
    // Records nothing, so the notes do not grow with a read's progress updates.
    void progression(int32_t, int32_t) override {}
    void etat(const std::string& t) override { noter("etat: " + t); }
    void fin_progression() override { noter("fin_progression"); }
    bool arret_demande() override { return arret; }
    void oublier_arret() override { arret = false; }
    void legende(const std::string& t) override { noter("legende: " + t); }
    void programme_nomme(const ombrix::Travail& job) override {
        noter("programme: " + job.NOM_PROGRAMME);
    }
    void redessiner() override { noter("redessiner"); }
    void programme_lu(const ombrix::Travail& job, bool listes) override {
        noter("programme_lu: " + std::to_string(job.NB_MVT_LU) + (listes ? " listes" : ""));
    }
    // The offset is narrowed to float before it is formatted, like the other values.
    void centrer_brut_y(const ombrix::Travail& job, double decalage) override {
        noter("centrer_brut_y: " + nombre(job.ETENDUE_Y) + " " + nombre(float(decalage)));
    }
    void z_martyr(float v) override { noter("z_martyr: " + nombre(v)); }
    void z_degagement(float v) override { noter("z_degagement: " + nombre(v)); }
    void sans_degagement() override { noter("sans_degagement"); }
    void sens_y(int16_t s) override { noter("sens_y: " + std::to_string(s)); }
    void vitesse_broche(int32_t v) override { noter("vitesse_broche: " + std::to_string(v)); }
    void sans_compas() override { noter("sans_compas"); }
    void appliquer_brut(const ombrix::Travail& job) override {
        noter("appliquer_brut: " + nombre(job.ETENDUE_Z));
    }
    void outils_lus(const ombrix::Travail& job) override {
        noter("outils_lus: " + std::to_string(job.NB_OUTILS));
    }
    void reglages_apres_lecture() override { noter("reglages_apres_lecture"); }
    void date_travail(const std::string&) override { noter("date_travail"); }
    void usinage_ouvert(const ombrix::Travail& job) override {
        noter("usinage_ouvert: " + job.LIGNE_TITRE);
    }
    // Keeps only the first text; the second text and the severity are dropped.
    void message(const std::string& t, const std::string&, Gravite) override {
        noter("message: " + t);
    }
    // Notes the default it was offered before giving back `reponse`.
    std::optional<std::string> hauteur_brut(const std::string& defaut) override {
        noter("hauteur_brut: " + defaut);
        return reponse;
    }
    ombrix::Degagement degagement(const ombrix::Travail& job) override {
        noter("degagement: " + nombre(job.ETENDUE_Z));
        return degagement_;
    }
};
