// The redraw of the loaded program: the display lists of the 3D view (the tool-path
// wireframe, the stock blocks, the simulated stock) or the two 2D views (Dessin).
#include <cmath>
#include <cstdio>
#include <optional>

#include "ombrix/axes.hpp"
#include "ombrix/brut.hpp"
#include "ombrix/cadrage.hpp"
#include "ombrix/catalogue.hpp"
#include "ombrix/contexte_gl.hpp"
#include "ombrix/controles.hpp"
#include "ombrix/decor.hpp"
#include "ombrix/demandes_config.hpp"
#include "ombrix/disposition.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/pres_rendu.hpp"
#include "ombrix/fenetre_principale.hpp"
#include "ombrix/fenetre_services.hpp"
#include "ombrix/formats.hpp"
#include "ombrix/mouvements.hpp"
#include "ombrix/palette_rendu.hpp"
#include "ombrix/pres_rendu.hpp"
#include "ombrix/file_commandes.hpp"
#include "ombrix/primitives.hpp"
#include "pres_interne.hpp"
#include "ombrix/simulation.hpp"
#include "ombrix/surveillance.hpp"
#include "suite/etapes.hpp"
#include "suite/gl/gl.hpp"
#include "suite/guard.hpp"
#include "suite/numbers.hpp"

namespace ombrix {

using namespace suite::forms;
using controles::config_opt;

namespace {

// True when the control nom of the "config" group is checked, as controles::coche reports it.
bool bouton_config(controles::Source& c, const char* nom) {
    return controles::coche(c, "config", nom);
}

// Sets the form's mouse pointer through suite::step, like the other window calls of this file.
void pointeur(Form& forme, MousePointer p) {
    suite::step([&] { forme.set_mouse_pointer(p); });
}

// The view's context must be current while lists are recorded: a window's own
// painting, let through while the lists are drawn, may have made another one current.
void courant(Rendu& r) {
    if (suite::gl::Surface* s = r.surface()) s->make_current();
}

// Opens display list number base + n for compile-only recording. For example, with a base of 1000,
// n = 33 records into list 1033. With a base of 0 no lists were allocated, so only the context is
// made current and nothing is recorded.
void nouvelle_liste(Rendu& r, int n) {
    courant(r);
    if (r.etat.GL_BASE_LISTES != 0) glNewList(r.etat.GL_BASE_LISTES + uint32_t(n), GL_COMPILE);
}
// Closes the list that nouvelle_liste opened. It keeps the same base-0 guard, so a glEndList is
// never issued without its glNewList; the two calls must always pair.
void fin_liste(Rendu& r) {
    courant(r);
    if (r.etat.GL_BASE_LISTES != 0) glEndList();
}

}  // namespace

// Runs once the 3D view's surface exists. GL is initialised for that surface first. A rebuild
// deferred while there was no context (gl_differe_) is asked again only if the context also gave a
// non-zero list base.
void Dessin::surface_vue_prete(suite::gl::Surface& s) {
    suite::step([&] { INIT_OPENGL(rendu_, s); });
    if (!gl_differe_ || rendu_.etat.GL_BASE_LISTES == 0) return;
    // What was asked before the context existed is done now.
    gl_differe_ = false;
    // Setting -1 makes preparer rebuild the lists instead of only rendering the recorded frame.
    etat_.REDESSIN_DEMANDE = -1;
    services_.demander(Demande::redessin);
}

void Dessin::DESS_4D(int16_t simulation) {
    Travail& job = travail_;
    // Nothing is redrawn until a program has been loaded and flagged as new.
    if (!etat_.DRAPEAU_NOUVEAU_PROGRAMME) return;
    // The mode at the start is kept: finir_3d compares it with the mode after the rebuild, because
    // the events let through meanwhile can change it.
    const ModeVues mode = rendu_.etat.choix.MODES_VUES;
    suite::Etape etape(job.chrono,
                       rendu_.etat.choix.MODES_VUES.trois_d() && etat_.REDESSIN_DEMANDE != -1
                           ? "redessin sans listes"
                           : "redessin et listes");
    // A false result means preparer has already rendered the frame or deferred the work, so
    // nothing else runs.
    if (!preparer()) return;
    suite::step([this] { rendu_.simi(0).set_visible(false); });
    suite::step([this] { rendu_.simi(1).set_visible(false); });
    suite::step([&] { DECALAGE_ETAU(rendu_, job); });
    if (rendu_.etat.choix.MODES_VUES.trois_d()) {
        suite::step([this] { Filaires(); });
        // The stock blocks that follow are recorded into list 33; Filaires has already recorded
        // the wireframe into list 0 and closed it.
        suite::step([this] { nouvelle_liste(rendu_, 33); });
    }
    suite::step([&] { LIRE_DUPLICATION(formes_); });
    suite::step([this] { CHANGER_LISTE(rendu_, 37); });
    blocs_brut();

    // With either 2D toggle checked, Filaires runs again, and in 3D its own fin_liste closes the
    // list left open above. Otherwise that list is closed here.
    if (bouton_config(formes_, "bt_bout_2d") || bouton_config(formes_, "bt3diso"))
        suite::step([this] { Filaires(); });
    else if (rendu_.etat.choix.MODES_VUES.trois_d())
        suite::step([this] { fin_liste(rendu_); });

    if (rendu_.etat.choix.MODES_VUES.trois_d())
        finir_3d(simulation, mode);
    else
        finir_2d();
    Form& f = forme();
    suite::step([this] { REGLER_TIMER(etat_, true); });
    // Turning no_dess off and then on restarts its interval from the end of the drawing;
    // Minuterie::no_dess_Timer switches it off at its first tick.
    suite::step([&] {
        f.timer("no_dess").set_enabled(false);
        f.timer("no_dess").set_enabled(true);
    });
    etat_.FENETRE_ACTIVE = -1;
    suite::step([this] { services_.rendre_focus(); });
    pointeur(forme(), MousePointer::Default);
}

// The lists of the 3D view opened for recording, or the 2D views cleared; false when there is
// nothing to record: no GL context yet, or no rebuild asked in 3D (the frame is rendered).
bool Dessin::preparer() {
    // The 3D view's lists live in its GL context: until that exists the rebuild waits.
    // The view is shown, since its context comes once it shows.
    if (rendu_.etat.choix.MODES_VUES.trois_d() &&
        (!rendu_.surface() || rendu_.etat.GL_BASE_LISTES == 0)) {
        attendre_contexte_gl();
        suite::step([this] { rendu_.vue().set_visible(true); });
        return false;
    }
    Form& f = forme();
    suite::step([&] { f.timer("no_dess").set_enabled(true); });
    // The main timer stays off while drawing; DESS_4D switches it back on at the end.
    suite::step([this] { REGLER_TIMER(etat_, false); });
    // No hourglass is shown while a button is held on a view, so that a drag keeps its pointer.
    if (!rendu_.etat.DRAPEAU_SOURIS) pointeur(forme(), MousePointer::Hourglass);
    suite::step([this] {
        // The widths go back to 1, since the debug numbering and the mark keys draw wider.
        rendu_.simi(0).draw_width = 1;
        rendu_.simi(1).draw_width = 1;
    });
    // The cutter-blade offsets belong to the settings dialog, which reads them itself.
    if (rendu_.etat.choix.MODES_VUES.trois_d()) {
        // Any value other than -1 means no rebuild was asked. The recorded lists are rendered as
        // they are and false is returned, so DESS_4D stops.
        if (etat_.REDESSIN_DEMANDE != -1) {
            suite::step([this] { rendu_.vue().set_visible(true); });
            suite::step([this] { RENDU_3D(rendu_, travail_); });
            pointeur(forme(), MousePointer::Default);
            suite::step([this] { REGLER_TIMER(etat_, true); });
            return false;
        }
        // DESSIN_EN_COURS stays -1 while the lists are recorded, until finir_3d clears it. The
        // rebuild request is used up here, and list 0 receives the wireframe.
        rendu_.etat.DESSIN_EN_COURS = -1;
        etat_.REDESSIN_DEMANDE = 0;
        suite::step([this] { nouvelle_liste(rendu_, 0); });
    } else {
        // The 2D views are cleared with auto_redraw on while they are drawn; finir_2d turns it off
        // before refreshing them.
        suite::step([this] { FOND_VUES_2D(rendu_, -1); });
        for (int k : {0, 1}) {
            suite::step([k, this] {
                auto& s = rendu_.simi(k);
                s.auto_redraw = true;
                s.cls();
            });
        }
    }
    return true;
}

// The stock blocks and their captions, one for each copy of the duplication.
void Dessin::blocs_brut() {
    const Travail& job = travail_;
    // Nothing is drawn unless all three extents are positive and the job is not in lathe mode.
    if (!(job.ETENDUE_X > 0 && job.ETENDUE_Y > 0 && job.ETENDUE_Z > 0 && !job.MODE_TOUR)) return;
    const std::string c = TXT(254) + " (" + reglages.UNITE_LONGUEUR + ")";
    const bool plan = bouton_config(formes_, "bt_bout_2d");
    // One block per copy of the grid. For example, DUP_NX = 3 and DUP_DX = 50 place the copies at
    // dx 0, 50 and 100. The caption and the plan flag are worked out once, before the loop.
    for (int j = 1; j <= reglages.DUP_NY; ++j) {
        for (int i = 1; i <= reglages.DUP_NX; ++i) {
            const float dx = float(i - 1) * reglages.DUP_DX, dy = float(j - 1) * reglages.DUP_DY;
            suite::step([&] { bloc_brut(dx, dy, plan, c); });
        }
    }
}

void Dessin::bloc_brut(float dx, float dy, bool plan, const std::string& c) {
    Travail& job = travail_;
    // In revolution mode there is a single block centred on Y = 0 (from -Z/2, Z deep). It takes no
    // dx/dy, so every copy lands at the same place.
    if (job.MODE_REVOL) {
        DESSINER_DECOR(rendu_, job, 0, -job.ETENDUE_Z / 2, 0, job.ETENDUE_X, job.ETENDUE_Z,
                       job.ETENDUE_Z, c, reglages.COULEUR_BRUT_2D + 100, -1, 0.2f);
    } else if (job.MODE_CUT3D) {
        // Two 0.1-thick slabs are drawn at the top and at the bottom, plus the captioned block,
        // whose height is reduced by COTE_ENTETE_2.
        DESSINER_DECOR(rendu_, job, dx, dy, 0, job.ETENDUE_X, job.ETENDUE_Y, 0.1f, "", 2, -1, 0.2f);
        DESSINER_DECOR(rendu_, job, dx, dy, -job.ETENDUE_Z + 0.1f, job.ETENDUE_X, job.ETENDUE_Y,
                       0.1f, "", 2, -1, 0.2f);
        DESSINER_DECOR(rendu_, job, dx, dy, 0, job.ETENDUE_X, job.ETENDUE_Y,
                       job.ETENDUE_Z - job.COTE_ENTETE_2, c, 10, -1, 0.2f);
    } else {
        // In the plan view of cut mode, the stock outline is also boxed in simi(0).
        if (plan && job.MODE_CUT)
            suite::step(
                [&] { rendu_.simi(0).box(0, 0, job.ETENDUE_X, job.ETENDUE_Y, qb_color(0)); });
        // With option 51, the block is drawn with two circles centred on (X/2, X/2), with radii
        // X/2 and COTE_ENTETE_1.
        if (config_opt(formes_, 51)) {
            DESSINER_DECOR(rendu_, job, dx, dy, 0, job.ETENDUE_X, job.ETENDUE_Y, job.ETENDUE_Z, c,
                           10, -1, 0.2f);
            suite::step([&] {
                auto& s = rendu_.simi(0);
                s.circle(job.ETENDUE_X / 2, job.ETENDUE_X / 2, job.ETENDUE_X / 2, qb_color(0));
                s.circle(job.ETENDUE_X / 2, job.ETENDUE_X / 2, job.COTE_ENTETE_1, qb_color(0));
            });
        } else {
            // The Y shift YDECA_VALEUR × (MODE_MACHINE + 1) is the same one that TRACER_FILAIRE
            // gives its approach move, so the block and the path line up.
            DESSINER_DECOR(rendu_, job, dx,
                           dy + job.YDECA_VALEUR * float(reglages.MODE_MACHINE + 1), 0,
                           job.ETENDUE_X, job.ETENDUE_Y, job.ETENDUE_Z - 0.1f, "",
                           reglages.COULEUR_BRUT_2D + 100, -1, 0.2f);
        }
    }
}

// The simulated stock recorded (not while a button is held on a view), the view centred on a
// job of new extents, and the frame rendered.
void Dessin::finir_3d(int16_t simulation, ModeVues mode) {
    Travail& job = travail_;
    if (!rendu_.etat.DRAPEAU_SOURIS) {
        suite::step([&] {
            nouvelle_liste(rendu_, 35);
            // Fin closes list 35 on any exit from the step, including an exception from
            // SIMULATION_3D, so that the recording never stays open.
            struct Fin {
                Rendu& r;
                ~Fin() { fin_liste(r); }
            } fin{rendu_};
            int16_t s = simulation;
            // A local copy of simulation is passed, and the progress of the simulation goes to the
            // gauge through JAUGE_PROGRES.
            SIMULATION_3D(rendu_, job, s,
                          [this](int32_t n, int32_t t) { JAUGE_PROGRES(services_, etat_, n, t); });
        });
    }
    // The first centring of a run keeps the angles the settings file gave back (the
    // view as the user turned it); a job of other extents later faces the default way.
    if (job.ETENDUE_X != etendue_x_precedente_ || job.ETENDUE_Y != etendue_y_precedente_) {
        suite::step([&] { CENTRAGE(rendu_, services_, !premier_centrage_fait_); });
        premier_centrage_fait_ = true;
    }
    // The extents are stored after the comparison, so the next call recentres only when they have
    // changed since this one.
    etendue_x_precedente_ = job.ETENDUE_X;
    etendue_y_precedente_ = job.ETENDUE_Y;
    rendu_.etat.DESSIN_EN_COURS = 0;
    suite::step([&] { RENDU_3D(rendu_, job); });
    // The redraws asked while the lists were rebuilt (the centring asks for one) are
    // what this frame has just shown: rendering it again would only keep the user
    // waiting. A rebuild asked meanwhile stays asked, and so does the redraw of a
    // view chosen meanwhile (the events run during the removal).
    if (etat_.REDESSIN_DEMANDE != -1 && rendu_.etat.choix.MODES_VUES == mode)
        etat_.redessin_en_attente = false;
    suite::step([this] { RAZ_JAUGE(services_, etat_); });
}

// The 2D views shown that the view mode and the job call for, and painted.
void Dessin::finir_2d() {
    const Travail& job = travail_;
    suite::step([this] {
        rendu_.simi(0).auto_redraw = false;
        rendu_.simi(1).auto_redraw = false;
    });
    const bool plan = bouton_config(formes_, "bt_bout_2d"), iso = bouton_config(formes_, "bt3diso");
    suite::step([&] {
        // The second view is shown only in plan view, and only for a job that is none of CUT3D,
        // lathe or cut. The first view is shown for either toggle.
        rendu_.simi(1).set_visible(plan && !job.MODE_CUT3D && !job.MODE_TOUR && !job.MODE_CUT);
    });
    suite::step([&] { rendu_.simi(0).set_visible(plan || iso); });
    // Events are let through before both views are refreshed.
    suite::step([this] { PASSER_EVENEMENTS(rendu_.etat); });
    suite::step([this] {
        rendu_.simi(0).refresh();
        rendu_.simi(1).refresh();
    });
}

void Dessin::Filaires() {
    Travail& job = travail_;
    // This amounts to: not while a button is held, or else fewer than 150000 moves. A large
    // program is therefore not retraced during a drag.
    if ((job.NB_MVT < 150000 && rendu_.etat.DRAPEAU_SOURIS) || !rendu_.etat.DRAPEAU_SOURIS)
        suite::step([this] { TRACER_FILAIRE(); });
    if (rendu_.etat.choix.MODES_VUES.trois_d()) {
        // The list that received the wireframe is closed. List 34 is then recorded empty, which
        // clears whatever it held before.
        suite::step([this] { fin_liste(rendu_); });
        suite::step([this] {
            nouvelle_liste(rendu_, 34);
            fin_liste(rendu_);
        });
    }
    suite::step([this] { rendu_.vue().set_visible(rendu_.etat.choix.MODES_VUES.trois_d()); });
}

namespace {

struct Point5 {
    float x = 0, y = 0, z = 0, a = 0, c = 0;
};

// One segment of the wireframe, with the decimation while a button is held and the
// plunge crosses of the 3D view.
struct Traceur {
    Rendu& rendu_;
    Travail& job;
    bool debug = false;  // "Debug graphique": the plan view's moves numbered
    int32_t n = 0;       // decimation counter
    float r = 0;         // arm of the plunge crosses
    // One segment, with the decimation while a button is held. For example, NB_MVT = 12000 gives d
    // = 3, so n cycles 1, 2, 0 and only every third segment with an end below Z 0 is drawn. From
    // 4001 to 7999 moves d = 1, so nothing is dropped.
    void segment(int32_t i, const Point5& p, const Point5& q) {
        if (job.NB_MVT > 4000 && rendu_.etat.DRAPEAU_SOURIS && (p.z < 0 || q.z < 0)) {
            const int32_t d = job.NB_MVT / 4000;
            n = (n + 1) % d;
            if (n != 0) return;
        }
        if (rendu_.etat.choix.MODES_VUES.deux_d()) {
            TRAIT_TRAJECTOIRE(rendu_, job, i, p.x, p.y, p.z, q.x, q.y, q.z, 0,
                              demandes::indice_element_palette(demandes::Element::filaire_2d));
            // In debug mode each move is numbered i + 1, and its start point is marked 3 pixels
            // wide.
            if (debug) {
                suite::step([&] {
                    auto& s = rendu_.simi(0);
                    s.print(std::to_string(i + 1), true);
                    s.draw_width = 3;
                    TRAIT_2D(rendu_, job, p.x, p.y, p.z, p.x, p.y, p.z, int32_t(qb_color(15)));
                    s.draw_width = 1;
                });
            }
        } else {
            // In 3D both ends are raised by 0.02.
            TRAIT_TRAJECTOIRE(rendu_, job, i, p.x, p.y, p.z + 0.02f, q.x, q.y, q.z + 0.02f, 0,
                              demandes::indice_element_palette(demandes::Element::filaire_2d));
            // A vertical downward move that ends below 0 gets a cross of arm r (half the tool's
            // diameter) 0.1 above its end, in the plunge colour.
            if (p.x == q.x && p.y == q.y && q.z < p.z && q.z < 0) {
                const float z = q.z + 0.1f;
                TRAIT_TRAJECTOIRE(rendu_, job, i, p.x - r, p.y, z, p.x + r, q.y, z, 0,
                                  rendu_.etat.COULEUR_PLONGEE);
                TRAIT_TRAJECTOIRE(rendu_, job, i, p.x, p.y - r, z, p.x, q.y + r, z, 0,
                                  rendu_.etat.COULEUR_PLONGEE);
            }
        }
        // TRAIT_USINAGE is reset after every segment.
        rendu_.etat.TRAIT_USINAGE = 0;
    }
};

// The move types that TRACER_FILAIRE treats as tool changes, besides the lathe tools 301 to 304.
bool est_outil(int32_t t) {
    return t == 1 || t == 2 || t == 3 || t == 10 || t == 11 || (t >= 18 && t <= 24) || t == 35;
}

}  // namespace

// Walks the moves from a start point that depends on the machine mode. It draws the approach
// segments (all numbered 0), then each relative move accumulated into cur, then the return to
// clearance and to the machine origin. Tool changes are tracked along the way.
void Dessin::TRACER_FILAIRE() {
    Travail& job = travail_;
    suite::Etape etape(job.chrono, "filaire");
    if (job.NB_MVT == 0) return;
    const int32_t nb = job.NB_MVT;
    suite::step(
        [this] { rendu_.etat.AVANCE_TRAIT = float(suite::to_int32(reglages.VITESSE_MAXI)); });
    suite::step([this] {
        COULEUR_TRAIT(rendu_, demandes::indice_element_palette(demandes::Element::filaire_2d));
    });
    suite::step([&] { CALCUL_FACTEURS_AXES(formes_, job); });
    demandes::sans_duplication();
    if (config_opt(formes_, 2) && nb < 32000) suite::step([&] { LIRE_DUPLICATION(formes_); });
    int32_t changements = 0, type_outil = 0, attr_a = 0, attr_b = 0, tour = 0;
    Traceur t{rendu_, job};
    suite::step([&] { t.debug = config_opt(formes_, 52); });
    std::optional<LotDeTraits> lot;
    // A batch of lines exists only outside the 2D views; it is released at the end by lot.reset().
    if (!rendu_.etat.choix.MODES_VUES.deux_d()) lot.emplace();

    Point5 cur;
    if (reglages.MODE_MACHINE)
        cur = {job.DEC_OP_X, job.DEC_OP_Y, 0, 0, 0};
    else
        cur = {job.DEC_X, job.DEC_Y, reglages.Z_DEGAGEMENT, 0, 0};
    // In CUT3D mode z and a follow x and y, for the start point and for the approach alike.
    if (job.MODE_CUT3D) {
        cur.z = cur.x;
        cur.a = cur.y;
        suite::step([&] { job.REPERE_DESSIN = suite::to_int32(job.DEC_X); });
        job.DEC_A = job.DEC_Y;
    }
    if (reglages.MODE_MACHINE && !job.MODE_CUT3D) {
        Point5 q = cur;
        q.z = job.BR_ON ? job.VITESSE_ENTETE_4 + 1 : reglages.Z_DEGAGEMENT;
        t.segment(0, cur, q);
        cur = q;
    }
    demandes::copie_unique();
    {
        Point5 q = cur;
        q.x = job.DEC_X;
        q.y = job.DEC_Y + job.YDECA_VALEUR * float(reglages.MODE_MACHINE + 1);
        q.a = job.DEC_A;
        Point5 p = cur;
        if (job.MODE_CUT3D) {
            p.z = p.x, p.a = p.y;
            q.z = q.x, q.a = q.y;
        }
        t.segment(0, p, q);
        cur = q;
    }
    if (!job.MODE_CUT3D) {
        Point5 q = cur;
        q.z = float(job.REPERE_DESSIN);
        t.segment(0, cur, q);
        cur = q;
    }

    // Above 10000 moves the gauge advances every nb/100 moves. For example, 25000 moves update it
    // every 250 moves, 100 times in all. Below that there are no updates.
    const int32_t pas_jauge =
        nb > 10000 ? std::max<int32_t>(1, suite::to_int32(double(nb) / 100)) : 0;
    for (int32_t i = 1; i <= nb; ++i) {
        if (pas_jauge && i % pas_jauge == 0 && !rendu_.etat.DRAPEAU_SOURIS) {
            // The batch is interrupted before the events run, and the view's context is made
            // current again after them.
            LotDeTraits::interrompre();
            suite::step([&] { JAUGE_PROGRES(services_, etat_, i, nb); });
            suite::step([this] { PASSER_EVENEMENTS(rendu_.etat); });
            courant(rendu_);
            // ARRET_DEMANDE is set by Escape in KEY_DW; it stops the tracing at this point, and
            // the rest is skipped.
            if (rendu_.etat.ARRET_DEMANDE) {
                rendu_.etat.ARRET_DEMANDE = 0;
                break;
            }
        }
        bool fin_marche = false;
        suite::step([&] {
            const int32_t type = job.MVT.TYPE(i);
            if (type == 0) {
                rendu_.etat.AVANCE_TRAIT = float(job.MVT.ATTR_A(i));
                float dz = job.MVT.Z(i);
                // The Z offset DEC_Z is added only at the move whose index equals MVT_DEC_Z.
                if (float(i) == job.MVT_DEC_Z) dz += job.DEC_Z;
                Point5 q{cur.x + job.MVT.X(i), cur.y + job.MVT.Y(i), cur.z + dz,
                         cur.a + job.MVT.A(i), cur.c + job.MVT.C(i)};
                t.segment(i, cur, q);
                cur = q;
                return;
            }
            // This combination ends the program's walk: the moves after it are not drawn.
            if (type == 37 && job.MVT.ATTR_A(i) == 2 && job.MVT.ATTR_B(i) != 141) {
                fin_marche = true;
                return;
            }
            const bool outil_tour = job.MODE_TOUR && type >= 301 && type <= 304;
            if (outil_tour) {
                ++tour;
                suite::step([&] {
                    // Each lathe tool move puts the pen at that tool's position from the
                    // OUTIL_TOUR tables, counted by tour.
                    cur.x = job.OUTIL_TOUR_Y(tour);
                    cur.y = job.OUTIL_TOUR_Z(tour);
                });
            }
            if (!outil_tour && !est_outil(type)) return;
            // With UPA_BINAIRE every tool move counts as a change; otherwise only a new type or
            // new attributes do, which avoids repeated CODE_OUTIL calls.
            const bool change = job.UPA_BINAIRE || type != type_outil ||
                                job.MVT.ATTR_A(i) != attr_a || job.MVT.ATTR_B(i) != attr_b;
            if (!change) return;
            ++changements;
            type_outil = type;
            attr_a = job.MVT.ATTR_A(i);
            attr_b = job.MVT.ATTR_B(i);
            suite::step([&] { CODE_OUTIL(job, type); });
            // ATTR_A is in hundredths. For example, 600 gives a diameter of 6.0 and a cross arm of
            // 3.0. Only the first change sets DIAM_OUTIL, and type 35 sets it to 0.
            rendu_.etat.DIAMETRE_OUTIL_TRAIT = job.MODE_ISO ? 0.f : float(job.MVT.ATTR_A(i)) / 100;
            t.r = rendu_.etat.DIAMETRE_OUTIL_TRAIT / 2;
            if (changements == 1)
                job.DIAM_OUTIL = job.DIAM_OUTIL_2 =
                    type == 35 ? 0.f : float(job.MVT.ATTR_A(i)) / 100;
            if (job.MODE_ISO) {
                job.DIAM_OUTIL = job.DIAM_OUTIL_2 = 1.0f;
                job.LETTRE_OUTIL = "g";
            }
        });
        if (fin_marche) break;
    }

    // The return segments are drawn only outside lathe mode with kinematics 0. cur is still moved
    // even when they are not drawn.
    const bool retours = !job.MODE_TOUR && rendu_.etat.choix.TYPE_CINEMATIQUE == 0;
    if (cur.z < reglages.Z_DEGAGEMENT && !job.MODE_CUT3D) {
        Point5 q = cur;
        q.z = reglages.Z_DEGAGEMENT;
        if (retours) t.segment(0, cur, q);
        cur = q;
    }
    if (reglages.MODE_MACHINE && !job.MODE_CUT3D && !job.MODE_CUT) {
        Point5 q = cur;
        q.x = job.DEC_OP_X;
        q.y = job.DEC_OP_Y;
        q.a = 0;
        if (retours) t.segment(0, cur, q);
        cur = q;
        q.z = 0;
        if (retours) t.segment(0, cur, q);
        cur = q;
    }
    lot.reset();
    // A stop pressed after the loop has ended is dropped, so it does not cut short the next
    // tracing.
    rendu_.etat.ARRET_DEMANDE = 0;
    suite::step([this] { RAZ_JAUGE(services_, etat_); });
    suite::step([this] { REGLER_TIMER(etat_, true); });
}

}  // namespace ombrix
