// What a read tells while it runs, and what it asks. The readers call nothing of the
// window: they report here, and whoever started the read acts (RapportHote for a console
// tool, RapportFenetre for the program) or records (a test).
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "ombrix/controles.hpp"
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
    // A long read starts: a button held down in a view no longer keeps the window from
    // handling its events.
    virtual void lecture_longue() = 0;
    // A G-code level starts: the keyboard no longer holds the window's command queue back.
    virtual void clavier_libre() = 0;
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
    // A new text job is in the job: the window turns its 3D view on (its 2D views stay as
    // they are) and draws its views again.
    virtual void redessiner() = 0;
    // A machining file has been read into `job`: the window shows its moves from the
    // first to the last read, unshifted, and rebuilds its display lists when `listes`.
    virtual void programme_lu(const Travail& job, bool listes) = 0;
    // The header's values that the settings take and show. SYM: the stock is centred in Y
    // on the table for `job`'s width, shifted by `decalage` (the stock's Y origin). ZMAR:
    // the sacrificial plate's Z and the part's. ZDEG: the clearance height (which unticks
    // "Dégager au plus haut hors matière").
    virtual void centrer_brut_y(const Travail& job, double decalage) = 0;
    virtual void z_martyr(float valeur) = 0;
    virtual void z_degagement(float valeur) = 0;
    // A lathe or 3D-cutter job: no clearance height.
    virtual void sans_degagement() = 0;
    // The stock's Y direction: a lathe header's turning direction, else 1.
    virtual void sens_y(int16_t sens) = 0;
    // A binary file's spindle speed.
    virtual void vitesse_broche(int32_t vitesse) = 0;
    // A UPA header was read: the compass drawing of the 2D views is turned off.
    virtual void sans_compas() = 0;
    // The stock is known: its values go to the origins and the part's Z.
    virtual void appliquer_brut(const Travail& job) = 0;
    // The job's tool table is complete: the machine's current tool is looked up in it.
    virtual void outils_lus(const Travail& job) = 0;
    // The read is over: the feed limit goes back to its start value and the split ratio is
    // taken again from the port dialog.
    virtual void reglages_apres_lecture() = 0;
    // The date of the file a machining job is read from, which the work-file watch
    // compares with the file's later dates.
    virtual void date_travail(const std::string& date) = 0;
    // A machining file is open in `job`: the feed unit is read again, the part's Z
    // follows the job, and a flat XY job's stock takes its Y origin from the programmed
    // origin.
    virtual void usinage_ouvert(const Travail& job) = 0;

    // ---- Messages and the one question.
    enum class Gravite { Note, Alerte };
    virtual void message(const std::string& texte, const std::string& titre = {},
                         Gravite gravite = Gravite::Note) = 0;
    // "Hauteur du brut ?": the answer, or nothing when the user cancels.
    virtual std::optional<std::string> hauteur_brut(const std::string& defaut) = 0;
    // The clearance the settings give `job` as read so far (its extents, the header's
    // values); the moves that follow take it.
    virtual Degagement degagement(const Travail& job) = 0;
};

}  // namespace ombrix
