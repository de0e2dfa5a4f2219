// What a read tells while it runs, and what it asks. The readers call nothing of the
// window: they report here, and whoever started the read acts (RapportHote for a console
// tool, RapportFenetre for the program) or records (a test).
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "ombrix/travail.hpp"

namespace ombrix {

class RapportLecture {
public:
    virtual ~RapportLecture() = default;

    // ---- The window while a file is read.
    // The window takes input again (false: none while the read runs).
    virtual void fenetre_active(bool active) = 0;
    // The 20 ms timer of the window runs (false: it stands still while the read runs).
    virtual void minuterie(bool active) = 0;
    // A long read starts (true) or ends (false): busy pointer.
    virtual void occupe(bool oui) = 0;
    // Lets the window handle its waiting events (a long read stays stoppable).
    virtual void evenements() = 0;
    // How far the read is: `fait` of `total`, and the status text ("12 ko...").
    virtual void progression(int32_t fait, int32_t total) = 0;
    virtual void etat(const std::string& texte) = 0;
    // The progress gauge back to empty, once the read is over.
    virtual void fin_progression() = 0;
    // Whether the user asked the read to stop; oublier_arret() forgets the request.
    virtual bool arret_demande() = 0;
    virtual void oublier_arret() = 0;

    // ---- What the read found.
    // The window's caption ("Parlo  - NAME.UPA").
    virtual void legende(const std::string& texte) = 0;
    // A G-code level named its program: the window's title follows `job`.
    virtual void programme_nomme(const Travail& job) = 0;
    // A new program is in the job: the views are to be drawn again.
    virtual void redessiner() = 0;
    // A machining file has been read into `job`: the window shows its moves from the
    // first to the last read, unshifted, and rebuilds its display lists when `listes`.
    virtual void programme_lu(const Travail& job, bool listes) = 0;
    // The header values that the settings show: the stock's Y origin (SYM), the
    // sacrificial plate's Z (ZMAR) and the clearance height (ZDEG, which unticks "Dégager
    // au plus haut hors matière").
    virtual void origine_y_brut(float valeur) = 0;
    virtual void z_martyr(float valeur) = 0;
    virtual void z_degagement(float valeur) = 0;
    // A UPA header was read: the compass drawing of the 2D views is turned off.
    virtual void sans_compas() = 0;
    // The stock is known: its values go to the origins and the part's Z.
    virtual void appliquer_brut(const Travail& job) = 0;
    // The read is over: the feed limit goes back to its start value and the split ratio is
    // taken again from the port dialog.
    virtual void reglages_apres_lecture() = 0;

    // ---- Messages and the one question.
    enum class Gravite { Note, Alerte };
    virtual void message(const std::string& texte, const std::string& titre = {},
                         Gravite gravite = Gravite::Note) = 0;
    // "Hauteur du brut ?": the answer, or nothing when the user cancels.
    virtual std::optional<std::string> hauteur_brut(const std::string& defaut) = 0;
};

// What goes straight to the host (suite::host()) and to the settings: the caption, the
// status text, the busy pointer, whether the window takes input, the messages and the
// stock-height question to the host; the header's values to the settings' controls, the
// stock to the origins and the part's Z. Nothing of the window's own state: no timer,
// gauge or events, and the read is never asked to stop. A read gives the same job and
// settings as in the window: console tools and benchmarks use this sink as it stands, and
// the window's own (RapportFenetre) adds its state to it.
class RapportHote : public RapportLecture {
public:
    void fenetre_active(bool active) override;
    void minuterie(bool) override {}
    void occupe(bool oui) override;
    void evenements() override {}
    void progression(int32_t, int32_t) override {}
    void etat(const std::string& texte) override;
    void fin_progression() override {}
    bool arret_demande() override { return false; }
    void oublier_arret() override {}
    void legende(const std::string& texte) override;
    void programme_nomme(const Travail&) override {}
    void redessiner() override {}
    void programme_lu(const Travail&, bool) override {}
    void origine_y_brut(float valeur) override;
    void z_martyr(float valeur) override;
    void z_degagement(float valeur) override;
    void sans_compas() override;
    void appliquer_brut(const Travail& job) override;
    void reglages_apres_lecture() override;
    void message(const std::string& texte, const std::string& titre, Gravite gravite) override;
    std::optional<std::string> hauteur_brut(const std::string& defaut) override;
};

}  // namespace ombrix
