// The mouse and the wheel on the views: orbit, dolly and pan in 3D; zoom, origin drag,
// move picking and the splitter in the 2D views (Navigation).
#include <cmath>

#include "ombrix/cadrage.hpp"
#include "ombrix/contexte_gl.hpp"
#include "ombrix/controles.hpp"
#include "ombrix/demandes_reglages.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/pres_rendu.hpp"
#include "ombrix/fenetre_principale.hpp"
#include "ombrix/fenetre_services.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/pres_rendu.hpp"
#include "suite/guard.hpp"
#include "pres_interne.hpp"

namespace ombrix {

using namespace suite::forms;
using controles::config_opt;

namespace {
// Reads whether the config form's "bt_bout_2d" control is checked; when it is, 2D picking uses
// true plan coordinates and a left drag on view 0 can move the origin.
bool plan_2d(controles::Source& c) { return controles::coche(c, "config", "bt_bout_2d"); }
}  // namespace

// --- 3D ----------------------------------------------------------------------------------------

void Navigation::WheelRotate(int32_t rotation) {
    Travail& job = travail_;
    // Flag -1 while a wheel step runs, so a nested call returns at once; it is cleared after the
    // outer step, which also runs after a fault because step swallows it.
    if (etat_.ROULETTE_OCCUPEE) return;
    etat_.ROULETTE_OCCUPEE = -1;
    // A fault here is skipped like anywhere else in the window: ending the program on a
    // wheel turn would lose the settings.
    suite::step([&] {
        // Option 47 swaps the meaning of the two wheel directions; pres is then true for a
        // positive rotation.
        const bool inv = config_opt(formes_, 47);
        bool no_dess = false;
        suite::step([&] { no_dess = forme().timer("no_dess").enabled(); });
        // The wheel does nothing while the "no_dess" timer runs, the window is inactive or the
        // pointer is over no view (Form_MouseMove clears SOURIS_SUR_VUE).
        if (no_dess || !etat_.FENETRE_ACTIVE || !etat_.SOURIS_SUR_VUE) return;
        const bool pres = (!inv && rotation < 0) || (inv && rotation > 0);
        // VUE_SURVOLEE is 0 or 1 after simi_MouseMove and 2 after vue_MouseMove. Button 1 halves a
        // 2D scale and button 2 doubles it; with x equal to SOURIS_X the band is empty, so Zoom_M
        // takes its step branch.
        if (etat_.VUE_SURVOLEE < 2) {
            // A step about the last pointer position: the anchor is that position too.
            Zoom_M(int16_t(pres ? 1 : 2), etat_.SOURIS_X, etat_.SOURIS_Y, etat_.VUE_SURVOLEE);
        } else if (pres) {
            // Distance stays negative: -100 becomes -110 with pres and -90.9 without. Growth stops
            // once past -4000 (e.g. -3900 then -4290) and shrinking stops once above -0.25.
            if (rendu_.etat.camera.VUE_DISTANCE > -4000) {
                rendu_.etat.camera.VUE_DISTANCE =
                    float(double(rendu_.etat.camera.VUE_DISTANCE) * 1.1);
                RENDU_3D(rendu_, job);
            }
        } else if (rendu_.etat.camera.VUE_DISTANCE < -0.25f) {
            rendu_.etat.camera.VUE_DISTANCE = float(double(rendu_.etat.camera.VUE_DISTANCE) / 1.1);
            RENDU_3D(rendu_, job);
        }
    });
    etat_.ROULETTE_OCCUPEE = 0;
}

// Press point is both the anchor (APPUI) and the last position (SOURIS), so the first move's delta
// is measured from the press.
void Navigation::vue_MouseDown(int16_t button, int16_t, float x, float y) {
    etat_.BOUTON_SOURIS = button;
    etat_.SOURIS_DEPLACEE = 0;
    etat_.FENETRE_ACTIVE = -1;
    etat_.SOURIS_X = etat_.APPUI_X = x;
    etat_.SOURIS_Y = etat_.APPUI_Y = y;
    // Cleared in vue_MouseUp and simi_MouseUp.
    rendu_.etat.DRAPEAU_SOURIS = -1;
}

void Navigation::vue_MouseMove(int16_t button, int16_t shift, float x, float y) {
    Travail& job = travail_;
    suite::step([this] { ACTIVER_TIMER(etat_); });
    // Marks the 3D view as hovered, so the wheel dollies instead of zooming a 2D view.
    etat_.VUE_SURVOLEE = 2;
    etat_.SOURIS_SUR_VUE = -1;
    if (button != 0 && (x != etat_.APPUI_X || y != etat_.APPUI_Y)) etat_.SOURIS_DEPLACEE = -1;
    const float d = rendu_.etat.camera.VUE_DISTANCE;
    float k;
    // Option 40 picks the scale. At d = -500 with it, the step is -10 clamped to -0.12 and pan
    // factor k is -80; without it, step -5 and k = -0.625. k is not clamped.
    if (config_opt(formes_, 40)) {
        rendu_.etat.camera.VUE_PAS_ZOOM = d / 50;
        k = (d / 50) * 8;
        if (rendu_.etat.camera.VUE_PAS_ZOOM < -0.12f) rendu_.etat.camera.VUE_PAS_ZOOM = -0.12f;
    } else {
        rendu_.etat.camera.VUE_PAS_ZOOM = d / 100;
        k = (d / 100) / 8;
        if (rendu_.etat.camera.VUE_PAS_ZOOM < -10.f) rendu_.etat.camera.VUE_PAS_ZOOM = -10.f;
    }
    // Previous minus current, so moving right or down gives negative deltas.
    const float dx = etat_.SOURIS_X - x, dy = etat_.SOURIS_Y - y;
    // Shift 2 or a held space bar leaves orbit and dolly to the pan branch below.
    if (shift != 2 && !etat_.ESPACE_ENFONCE) {
        if (button == 1) {
            // Compares the whole drag from the press point. With shift 1, only the dominant axis
            // turns; an exactly diagonal drag turns neither.
            const bool vertical = std::fabs(etat_.APPUI_X - x) < std::fabs(etat_.APPUI_Y - y);
            const bool horizontal = std::fabs(etat_.APPUI_Y - y) < std::fabs(etat_.APPUI_X - x);
            if (shift == 0 || (shift == 1 && vertical))
                rendu_.etat.camera.VUE_ELEVATION =
                    float(rendu_.etat.camera.VUE_ELEVATION + dy * PI_VB / 360);
            // Clamp applies on every move, keeping elevation within 0.001 of ±PI_VB/2.
            if (rendu_.etat.camera.VUE_ELEVATION >= PI_VB / 2 - 0.001)
                rendu_.etat.camera.VUE_ELEVATION = float(PI_VB / 2 - 0.001);
            if (rendu_.etat.camera.VUE_ELEVATION <= -PI_VB / 2 + 0.001)
                rendu_.etat.camera.VUE_ELEVATION = float(-PI_VB / 2 + 0.001);
            if (shift == 0 || (shift == 1 && horizontal))
                rendu_.etat.camera.VUE_AZIMUT =
                    float(rendu_.etat.camera.VUE_AZIMUT + dx * PI_VB / 360);
        } else if (button == 2) {
            rendu_.etat.camera.VUE_DISTANCE =
                rendu_.etat.camera.VUE_DISTANCE + dy * rendu_.etat.camera.VUE_PAS_ZOOM;
            if (rendu_.etat.camera.VUE_DISTANCE < -40000 && config_opt(formes_, 40))
                rendu_.etat.camera.VUE_DISTANCE = -40000;
            if (rendu_.etat.camera.VUE_DISTANCE < -9000 && !config_opt(formes_, 40))
                rendu_.etat.camera.VUE_DISTANCE = -9000;
        }
    }
    // Pan runs for shift 2 with any button, for buttons 3 and 4, or while space is held.
    if ((shift == 2 && button != 0) || button == 4 || button == 3 || etat_.ESPACE_ENFONCE) {
        const double e = rendu_.etat.camera.VUE_AZIMUT, h = double(k) / 2;
        // Steep views (|elevation| ≥ PI_VB/3) pan in the X/Y plane rotated by azimuth. At azimuth
        // 0, X gets h·dy and Y gets h·dx. Shallower views move Z with vertical drag and the
        // azimuth-rotated horizontal axis with horizontal drag.
        if (std::fabs(rendu_.etat.camera.VUE_ELEVATION) >= PI_VB / 3) {
            rendu_.etat.camera.VUE_PAN_X =
                float(rendu_.etat.camera.VUE_PAN_X + h * (dy * std::cos(e) - dx * std::sin(e)));
            rendu_.etat.camera.VUE_PAN_Y =
                float(rendu_.etat.camera.VUE_PAN_Y + h * (dy * std::sin(e) + dx * std::cos(e)));
        } else {
            rendu_.etat.camera.VUE_PAN_Z = float(rendu_.etat.camera.VUE_PAN_Z + h * dy);
            rendu_.etat.camera.VUE_PAN_Y =
                float(rendu_.etat.camera.VUE_PAN_Y + h * dx * std::cos(e));
            rendu_.etat.camera.VUE_PAN_X =
                float(rendu_.etat.camera.VUE_PAN_X - h * dx * std::sin(e));
        }
    }
    if (button != 0) {
        // Any positive distance left by the dolly is mirrored, e.g. 20 becomes -20.
        rendu_.etat.camera.VUE_DISTANCE = -std::fabs(rendu_.etat.camera.VUE_DISTANCE);
        suite::step([&] { RENDU_3D(rendu_, job); });
    }
    // Stored last, so the deltas above use the previous position.
    etat_.SOURIS_X = x;
    etat_.SOURIS_Y = y;
}

void Navigation::vue_MouseUp(int16_t button, int16_t, float x, float y) {
    rendu_.etat.DRAPEAU_SOURIS = 0;
    // Only a second-button release at exactly the press point opens the menu; its position is the
    // view origin plus fifteen times the pointer coordinates.
    if (x == etat_.APPUI_X && y == etat_.APPUI_Y && button == 2) {
        suite::step([&] {
            auto& v = rendu_.vue();
            fenetre_.menu().montrer_menu_contextuel(float(v.left() + x * 15),
                                                    float(v.top() + y * 15));
        });
    }
    // A middle click centres (the window system reports no click for that button); a
    // middle drag was a pan and stays.
    if (button == 4 && !etat_.SOURIS_DEPLACEE) vue_Click();
}

void Navigation::vue_Click() {
    // Acts only if the recorded press was button 4, so a click event from another button does
    // nothing.
    if (etat_.BOUTON_SOURIS == 4) suite::step([this] { fenetre_.menu().mnu_centrer_Click(); });
}

void Navigation::vue_Paint() {
    Travail& job = travail_;
    suite::step([&] { RENDU_3D(rendu_, job); });
}

// --- 2D -------------------------------------------------------------------------------------

void Navigation::simi_MouseDown(int index, int16_t button, int16_t shift, float x, float y) {
    etat_.BOUTON_SOURIS = button;
    etat_.SOURIS_DEPLACEE = 0;
    // Floored so fractional jitter inside one unit is not seen as movement by the floored checks
    // in simi_MouseMove and simi_MouseUp.
    etat_.APPUI_X = std::floor(x);
    etat_.APPUI_Y = std::floor(y);
    etat_.FENETRE_ACTIVE = -1;
    // Shift with button 1 picks a range start (mode 1). Shift with another button is treated as
    // button 1 picking the end (mode 11). Mode 11 survives an unshifted press until simi_MouseUp
    // resets it.
    if (shift == 1) {
        if (button == 1) {
            etat_.MODE_SOURIS = 1;
        } else {
            button = 1;
            etat_.MODE_SOURIS = 11;
        }
    } else if (etat_.MODE_SOURIS != 11) {
        etat_.MODE_SOURIS = 0;
    }
    if (button != 1) return;
    // Mode 0 starts a zoom band at the press point. DRAPEAU_SOURIS freezes SOURIS_X/Y as its
    // anchor corner in simi_MouseMove.
    if (etat_.MODE_SOURIS == 0) {
        etat_.SOURIS_X = x;
        etat_.SOURIS_Y = y;
        rendu_.etat.DRAPEAU_SOURIS = -1;
        suite::step([&] {
            auto& zl = forme().shape("ZL", index);
            zl.set_visible(true);
            zl.move(x, y, 0, 0);
        });
        return;
    }
    pointer_mouvement(index, x, y);
}

// The nearest move picked in 2D view `index`: the first move shown (the start) or the last.
void Navigation::pointer_mouvement(int index, float x, float y) {
    const Travail& job = travail_;
    // Moves hold relative offsets. The position starts at DEC_X, DEC_Y with REPERE_DESSIN as Z and
    // adds each counted move.
    float px = job.DEC_X, py = job.DEC_Y, pz = float(job.REPERE_DESSIN);
    double meilleur = 100000;
    int32_t trouve = 0;
    const bool plan = plan_2d(formes_);
    for (int32_t i = 1; i <= job.NB_MVT; ++i) {
        const int32_t t = job.MVT.TYPE(i);
        // Only types 0 and 40 are counted; other types neither match nor advance the position.
        if (t != 0 && t != 40) continue;
        px += job.MVT.X(i);
        py += job.MVT.Y(i);
        pz += job.MVT.Z(i);
        if (plan) {
            // Distance is a sum of absolute differences. View 0 matches X/Y and uses the last
            // POINTE_Z; view 1 matches X/Z and uses the last POINTE_Y. A strict < keeps the
            // earliest of equal moves, and every improvement is plotted.
            if (index == 0) {
                const double d =
                    std::fabs(x - px) + std::fabs(y - py) + std::fabs(etat_.POINTE_Z - pz);
                if (d < meilleur) {
                    suite::step([&] { rendu_.simi(0).pset(px, py); });
                    etat_.POINTE_X = x;
                    etat_.POINTE_Y = y;
                    meilleur = d;
                    trouve = i;
                }
            } else {
                const double d =
                    std::fabs(x - px) + std::fabs(etat_.POINTE_Y - py) + std::fabs(y - pz);
                if (d < meilleur) {
                    suite::step([&] { rendu_.simi(1).pset(px, pz); });
                    etat_.POINTE_Z = y;
                    meilleur = d;
                    trouve = i;
                }
            }
        } else if (index == 0) {
            // Oblique projection: a move at (10, 20, 5) lands at u = 17, v = 12. In this mode view
            // 1 never picks, so trouve stays 0.
            const float u = px + 0.35f * py, v = pz + 0.35f * py;
            const double d = std::fabs(x - u) + std::fabs(y - v);
            if (d < meilleur) {
                suite::step([&] { rendu_.simi(0).pset(u, v); });
                meilleur = d;
                trouve = i;
            }
        }
    }
    // Mode 1 sets the range start through demandes; mode 11 sets MVT_FIN. Both use trouve, which
    // is 0 when nothing lies within 100000.
    if (etat_.MODE_SOURIS == 1)
        demandes::debut_mouvements(trouve);
    else
        rendu_.etat.MVT_FIN = trouve;
    services_.demander(Demande::redessin);
}

void Navigation::simi_MouseMove(int index, int16_t button, int16_t shift, float x, float y) {
    suite::step([this] { ACTIVER_TIMER(etat_); });
    etat_.SOURIS_SUR_VUE = -1;
    if (button != 0 && (std::floor(x) != etat_.APPUI_X || std::floor(y) != etat_.APPUI_Y))
        etat_.SOURIS_DEPLACEE = -1;
    // During a band drag SOURIS_X/Y stay at the anchor.
    if (!rendu_.etat.DRAPEAU_SOURIS) {
        etat_.SOURIS_X = x;
        etat_.SOURIS_Y = y;
    }
    // True when a left drag on view 0 will move the origin in simi_MouseUp rather than draw a
    // band.
    const bool deplacement_origine =
        plan_2d(formes_) && !config_opt(formes_, 56) && shift == 0 && !travail_.MODE_CUT3D;
    // With DRAPEAU_SOURIS set, b holds only for view 1, so only that view's band is resized below.
    bool b = index == 1 || (button == 0 && !rendu_.etat.DRAPEAU_SOURIS && etat_.MODE_SOURIS == 0 &&
                            !deplacement_origine);
    suite::step([&] {
        MousePointer p = MousePointer::Arrow;
        if (index == 0 && (shift == 1 || etat_.MODE_SOURIS == 11))
            p = MousePointer::Arrow;  // the up arrow
        else if (index == 0 && !b && !config_opt(formes_, 56))
            p = MousePointer::Cross;
        forme().set_mouse_pointer(p);
    });
    // Lets the wheel zoom this view.
    etat_.VUE_SURVOLEE = int16_t(index);
    if (b && etat_.MODE_SOURIS == 0 && rendu_.etat.DRAPEAU_SOURIS) {
        suite::step([&] {
            auto& zl = forme().shape("ZL", index);
            // Band left and top follow the pointer only when it passes left of or above the
            // anchor; top is the larger y, as in Zoom_M.
            zl.set_width(std::fabs(x - etat_.SOURIS_X));
            if (x < etat_.SOURIS_X) zl.set_left(x);
            zl.set_height(std::fabs(y - etat_.SOURIS_Y));
            if (y > etat_.SOURIS_Y) zl.set_top(y);
        });
    }
}

void Navigation::simi_MouseUp(int index, int16_t button, int16_t, float x, float y) {
    Travail& job = travail_;
    etat_.SEPARATEUR_SAISI = 0;
    rendu_.etat.DRAPEAU_SOURIS = 0;
    double t = 0;
    // Movement threshold: a view 0 scale width of 600 gives 2 units.
    suite::step([&] { t = rendu_.simi(0).scale_width() / 300; });
    if (std::floor(x) == etat_.APPUI_X && std::floor(y) == etat_.APPUI_Y && button == 2 &&
        (index == 1 || rendu_.etat.choix.MODES_VUES.iso())) {
        suite::step([&] {
            auto& s = rendu_.simi(index);
            fenetre_.menu().montrer_menu_contextuel(
                float(s.left() + (x - s.scale_left()) * s.scale_twips_x()),
                float(s.top() + (y - s.scale_top()) * s.scale_twips_y()));
        });
    }
    const bool loin = std::fabs(x - etat_.SOURIS_X) > t || std::fabs(y - etat_.SOURIS_Y) > t;
    // Origin drag: the drag delta moves the origin and the view is recentred. Returning skips the
    // band zoom.
    if (index == 0 && plan_2d(formes_) && button == 1 && etat_.MODE_SOURIS == 0 &&
        !config_opt(formes_, 56) && loin) {
        demandes::origine_deplacee(x - etat_.SOURIS_X, y - etat_.SOURIS_Y);
        suite::step([&] { CALCUL_CENTRAGE(rendu_, job, true); });
        suite::step([this] { forme().shape("ZL", 0).set_visible(false); });
        services_.demander(Demande::redessin);
        return;
    }
    if (etat_.MODE_SOURIS == 0) {
        suite::step([&] { forme().shape("ZL", index).set_visible(false); });
        // Only a release beyond the threshold zooms. A small band makes Zoom_M step at the release
        // point.
        if (loin) suite::step([&] { Zoom_M(button, x, y, index); });
    }
    etat_.MODE_SOURIS = 0;
    // A middle click centres, as on the 3D view.
    if (button == 4 && !etat_.SOURIS_DEPLACEE) simi_Click(index);
}

void Navigation::simi_Click(int) {
    if (etat_.BOUTON_SOURIS == 4) suite::step([this] { fenetre_.menu().mnu_centrer_Click(); });
}

void Navigation::Zoom_M(int16_t button, float& x, float& y, int index) {
    const float maintenant = CHRONO();
    // Calls within 0.3 s of the last zoom are dropped. A clock reading lower than the last one is
    // let through.
    if (maintenant - etat_.DERNIER_ZOOM < 0.3f && maintenant >= etat_.DERNIER_ZOOM) return;
    etat_.DERNIER_ZOOM = maintenant;
    // Swaps so that SOURIS_X is the left edge and SOURIS_Y the larger y. These are references, so
    // the caller's values change too.
    if (x < etat_.SOURIS_X) ECHANGER(x, etat_.SOURIS_X);
    if (y > etat_.SOURIS_Y) ECHANGER(y, etat_.SOURIS_Y);
    PictureBox& v = rendu_.simi(index);
    const double sw = v.scale_width(), sh = v.scale_height();
    // Band under 1/40 of the scale in either axis counts as a click. Zoom-out continues only while
    // five times the summed travels exceeds the width; zoom-in only while the width exceeds 1.
    // Width 400 halved becomes 200, with left at x-100.
    if (std::fabs(x - etat_.SOURIS_X) < sw / 40 ||
        std::fabs(y - etat_.SOURIS_Y) < std::fabs(sh) / 40) {
        const double courses = double(reglages.VALEUR_333) + reglages.COURSE_Y + reglages.COURSE_Z +
                               reglages.LIMITE_X_MOINS + reglages.LIMITE_Y_MOINS +
                               reglages.LIMITE_Z_PLUS;
        bool change = false;
        if (button == 2 && 5 * courses > sw) {
            v.set_scale_width(2 * sw);
            v.set_scale_height(2 * sh);
            change = true;
        } else if (button == 1 && sw > 1.0) {
            v.set_scale_width(sw / 2);
            v.set_scale_height(sh / 2);
            change = true;
        }
        if (change) {
            v.set_scale_left(x - v.scale_width() / 2);
            v.set_scale_top(y - v.scale_height() / 2);
        }
    } else {
        auto& zl = forme().shape("ZL", index);
        const double rw = zl.width(), rh = zl.height();
        // q is the view's width-to-height ratio in its own units.
        const double q = DIVISER(v.width(), v.height());
        // A band of no size (the plan view sizes none during a drag) leaves the view as
        // it is rather than giving it a scale of zero.
        if (rw > 0 || rh > 0) {
            // View with q = 2 and band 100×20: the width fits, height becomes -50, centred on the
            // band. Band 40×40: height -40, width 80, left shifted 20 so the band stays centred.
            if (rw >= rh * q) {
                v.set_scale_width(rw);
                v.set_scale_height(DIVISER(etat_.SOURIS_X - x, q));
                v.set_scale_top((y + etat_.SOURIS_Y) / 2 - v.scale_height() / 2);
                v.set_scale_left(etat_.SOURIS_X);
            } else {
                v.set_scale_height(-rh);
                v.set_scale_width((etat_.SOURIS_Y - y) * q);
                v.set_scale_left(etat_.SOURIS_X - (v.scale_width() - rw) / 2);
                v.set_scale_top(etat_.SOURIS_Y);
            }
        }
    }
    services_.demander(Demande::redessin);
}

float Navigation::Xpixel(float x) {
    auto& s = rendu_.simi(0);
    // Pixels per unit times offset from scale_left. The +0.001 keeps a product like 4.9999 on 5.
    // With 600 px over a width of 300, x = 10.5 gives 21.
    return std::floor(double(DIVISER(rendu_.etat.LARGEUR_VUE_2D_PX, s.scale_width())) *
                          (x - s.scale_left()) +
                      0.001);
}

float Navigation::Ypixel(float y) {
    auto& s = rendu_.simi(0);
    // Same as Xpixel for rows; a negative scale height gives negative factors for y above
    // scale_top.
    return std::floor(double(DIVISER(rendu_.etat.HAUTEUR_VUE_2D_PX, s.scale_height())) *
                          (y - s.scale_top()) +
                      0.001);
}

// --- The splitter between the 2D views (the window's own mouse events, in twips) ----------

namespace {
// Hit test for a strip 100 units tall just below view 1 and strictly inside its horizontal span.
bool sur_separateur(Rendu& r, float x, float y) {
    auto& s1 = r.simi(1);
    const double b = s1.top() + s1.height();
    return s1.left() < x && x < s1.left() + s1.width() && b < y && y < b + 100;
}
}  // namespace

void Navigation::Form_MouseDown(int16_t, int16_t, float x, float y) {
    suite::step([&] {
        if (sur_separateur(rendu_, x, y)) etat_.SEPARATEUR_SAISI = -1;
    });
}

void Navigation::Form_MouseMove(int16_t, int16_t, float x, float y) {
    // Pointer is over the window itself, which disables the wheel.
    etat_.SOURIS_SUR_VUE = 0;
    suite::step([&] {
        forme().set_mouse_pointer(sur_separateur(rendu_, x, y) ? MousePointer::Cross
                                                               : MousePointer::Arrow);
    });
    suite::step([this] { ACTIVER_TIMER(etat_); });
    if (!etat_.SEPARATEUR_SAISI) return;
    suite::step([&] {
        auto& s1 = rendu_.simi(1);
        auto& s0 = rendu_.simi(0);
        // Resizing stops while either view is below its minimum or the pointer is within 1300 of
        // the window's bottom.
        if (!(s1.height() >= 600 && s0.height() >= 500 && y < forme().scale_height() - 1300))
            return;
        // View 1 ends 50 above the pointer, and view 0 starts after a 100 strip and fills the 3D
        // view's height. With s1.top 0, y 2050 and height 5000, the heights are 2000 and 2900.
        const double h1 = std::max(600.0, std::floor(y - s1.top() - 50));
        s1.set_height(h1);
        s0.set_top(s1.top() + h1 + 100);
        const double h0 = std::max(500.0, std::floor(rendu_.vue().height() - s1.height() - 100));
        s0.set_height(h0);
    });
}

void Navigation::Form_MouseUp(int16_t, int16_t, float, float) {
    if (!etat_.SEPARATEUR_SAISI) return;
    etat_.SEPARATEUR_SAISI = 0;
    // Runs the same handler as that menu entry once the splitter is released.
    suite::step([this] { fenetre_.menu().mnu_choix_vue_pan_Click(); });
}

}  // namespace ombrix
