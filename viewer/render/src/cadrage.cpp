// Fitting the views to the job, and the requests for a redraw or a re-centring.
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/cadrage.hpp"

#include <algorithm>
#include <cmath>

#include "ombrix/brut.hpp"
#include "ombrix/contexte_gl.hpp"
#include "ombrix/controles.hpp"
#include "ombrix/disposition.hpp"
#include "ombrix/pres_rendu.hpp"
#include "ombrix/fenetre_services.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/pres_rendu.hpp"
#include "suite/guard.hpp"

namespace ombrix {

using controles::config_opt;

// Sets the start camera. With ETAT_GL's eye formula, elevation -π/4, azimuth π/2 and distance -150
// put the eye about 106 mm towards -Y and 106 mm above the target, looking down at 45°.
void CAMERA_DEFAUT(Rendu& r) {
    r.etat.camera.VUE_ELEVATION = kElevationDefaut;
    r.etat.camera.VUE_AZIMUT = kAzimutDefaut;
    r.etat.camera.VUE_DISTANCE = -150;
    r.etat.camera.VUE_PAS_ZOOM = 1.0f;
}

// The request runs inside a step, so a failing window request does not stop the caller's redraw
// sequence.
void DEMANDER_DESS3D(ServicesFenetre& fenetre) {
    suite::step([&] { fenetre.demander(Demande::redessin); });
}

// In the 3D modes the camera is refitted, the display lists are marked to be rebuilt, a redraw is
// requested and the current lists are drawn at once. The 2D modes only request the redraw.
void REDESSINER(Rendu& r, ServicesFenetre& fenetre) {
    if (!r.etat.choix.MODES_VUES.deux_d()) {
        CADRER_CAMERA(r, fenetre);
        fenetre.demander(Demande::listes_a_refaire);
        DEMANDER_DESS3D(fenetre);
        RENDU_3D(r, fenetre.travail());
    } else {
        DEMANDER_DESS3D(fenetre);
    }
}

// Skipped while the window is still starting. Otherwise only the camera is refitted, and the form
// is laid out again and redrawn just when `redisposer` is set.
void RECADRER(Rendu& r, ServicesFenetre& fenetre, bool redisposer) {
    if (fenetre.etat().DEMARRAGE) return;
    CADRER_CAMERA(r, fenetre);
    if (redisposer) {
        suite::step([&] { fenetre.disposer_pres(); });
        DEMANDER_DESS3D(fenetre);
    }
}

// The 2D scales are always recomputed. The 3D angles go back to their start values unless
// `garder_angles` is set; in the cut-out mode the azimuth is 3π/4 instead of π/2, a quarter turn
// further round.
void CENTRAGE(Rendu& r, ServicesFenetre& fenetre, bool garder_angles) {
    const Travail& job = fenetre.travail();
    CALCUL_CENTRAGE(r, job, false);
    if (r.etat.choix.MODES_VUES.trois_d()) {
        if (!garder_angles) {
            r.etat.camera.VUE_ELEVATION = float(-PI_RENDU / 4);
            r.etat.camera.VUE_AZIMUT = float(PI_RENDU / 2 + (job.MODE_CUT3D ? PI_RENDU / 4 : 0));
        }
        suite::step([&] { fenetre.demander(Demande::centrage); });
    }
    DEMANDER_DESS3D(fenetre);
}

// Picks the distance from the part's extent along whichever axis limits the view. With a 800×400
// view (ratio 2) and a 200×50 part (ratio 4), 2 < 4 gives -2·200 = -400. A 100×100 part (ratio 1)
// gives -3·100 = -300.
void CADRER_CAMERA(Rendu& r, ServicesFenetre& fenetre) {
    const Travail& job = fenetre.travail();
    CALCUL_CENTRAGE(r, job, false);
    if (!r.etat.choix.MODES_VUES.deux_d()) {
        suite::step([&] {
            const double w = r.vue().width(), h = r.vue().height();
            // A division by zero here took the first branch in the original statement
            // order; the same result is kept for a flat part or a view without height.
            if (h == 0 || job.ETENDUE_Y == 0 || w / h < double(job.ETENDUE_X) / job.ETENDUE_Y)
                r.etat.camera.VUE_DISTANCE = -2 * job.ETENDUE_X;
            else
                r.etat.camera.VUE_DISTANCE = -3 * job.ETENDUE_Y;
        });
        // Option 40 is the one ETAT_GL reads as the orthographic projection, whose frame is scaled
        // by distance/50. Dividing by 45 here turns -300 into about -6.67.
        if (config_opt(r.controles(), 40))
            r.etat.camera.VUE_DISTANCE = r.etat.camera.VUE_DISTANCE / 45;
    }
    // The target is the middle of the part. In the revolution mode outside the machine view it is
    // measured from the origin, so a shifted origin moves the target by half the shift.
    if (!r.etat.choix.MODES_VUES.deux_d() && job.MODE_REVOL) {
        if (reglages.MODE_MACHINE) {
            r.etat.camera.VUE_PAN_X = job.ETENDUE_X / 2;
            r.etat.camera.VUE_PAN_Y = 0;
        } else {
            r.etat.camera.VUE_PAN_X = (job.ETENDUE_X - reglages.ORIGINE_X) / 2;
            r.etat.camera.VUE_PAN_Y = (job.ETENDUE_Y - reglages.ORIGINE_Y) / 2;
        }
        r.etat.camera.VUE_PAN_Z = -job.ETENDUE_Z / 2;
    } else {
        // In the lathe mode the target depends on the machine view. With it, the target follows
        // the stock length and the turning side. Without it, it sits halfway to the origin at a
        // distance equal to the origin's X offset.
        if (job.MODE_TOUR && reglages.MODE_MACHINE) {
            r.etat.camera.VUE_PAN_X = reglages.BRUT_P14 / 2;
            r.etat.camera.VUE_PAN_Y = float(job.SENS_TOUR) * job.ETENDUE_Y / 2;
        } else if (job.MODE_TOUR) {
            r.etat.camera.VUE_PAN_X = -reglages.ORIGINE_X / 2;
            r.etat.camera.VUE_PAN_Y = -reglages.ORIGINE_Y / 2;
            r.etat.camera.VUE_DISTANCE = -std::fabs(reglages.ORIGINE_X);
        } else {
            r.etat.camera.VUE_PAN_X = job.ETENDUE_X / 2;
            r.etat.camera.VUE_PAN_Y = job.ETENDUE_Y / 2;
        }
        // RENDU_3D turns cut-out geometry 90° about X, so the part's Y extent stands upright
        // there. That is why its half is used for Z instead of the Z extent.
        r.etat.camera.VUE_PAN_Z = job.MODE_CUT3D ? job.ETENDUE_Y / 2 : -job.ETENDUE_Z / 2;
    }
    fenetre.rendre_focus();
}

// The vice offset is zero when the "opt_etau" box is ticked. Otherwise it is the part's whole Y
// extent, which CALCUL_CENTRAGE adds to the machine-view Y limits.
void DECALAGE_ETAU(Rendu& r, const Travail& job) {
    r.etat.DECALAGE_Y_ETAU =
        controles::coche(r.controles(), "BRUT", "opt_etau", 0) ? 0 : job.ETENDUE_Y;
}

// Builds the 2D views' bounding box (xmin..xmax, ymin..ymax plus the clearance zs above the part),
// widens it by a margin and fits simi(0) to it at that view's aspect. simi(1) then shares
// simi(0)'s horizontal scale and is fitted to the Z range, and both views are cleared.
void CALCUL_CENTRAGE(Rendu& r, const Travail& job, bool vue_machine) {
    suite::step([&] { DECALAGE_ETAU(r, job); });
    double zs = reglages.Z_DEGAGEMENT;
    // Option 19 raises the clearance by CONFIG_P14 for plain milling jobs only.
    if (config_opt(r.controles(), 19) && !job.UPA_BINAIRE && !job.MODE_CUT3D && !job.MODE_TOUR)
        zs = double(reglages.CONFIG_P14) + reglages.Z_DEGAGEMENT;
    // Whatever the sum, the clearance shown never exceeds 20.
    zs = std::min(zs, 20.0);
    // The copies as the settings dialog asks for them now; the settings record's are the
    // display lists' own.
    Duplication dup;
    suite::step([&] { dup = duplication(r.controles()); });
    const double ex = job.ETENDUE_X, ey = job.ETENDUE_Y, ez = job.ETENDUE_Z;
    // The default margin is 1% of the X and Y extents together: a 100×50 part gets 1.5 mm on each
    // side.
    double m = (ex + ey) / 100;
    double xmin = job.MODE_TOUR ? -10 : 0, ymin = 0, xmax = 0, ymax = 0;
    suite::step([&] { r.simi(0).draw_width = 1; });
    suite::step([&] { r.simi(1).draw_width = 1; });

    if (job.MODE_REVOL) {
        m = double(reglages.Z_DEGAGEMENT) + 1;
        ymax = ez;
        ymin = -ez / 2;
    } else if (job.MODE_CUT3D) {
        ymax = controles::coche(r.controles(), "config", "bt_bout_2d") ? ey : ez;
    } else if (job.MODE_TOUR) {
        ymin = -ey / 2;
        ymax = ey / 2;
        if (!reglages.MODE_MACHINE) {
            if (job.SENS_TOUR == -1)
                ymin = std::min(ymin, double(-reglages.ORIGINE_Y));
            else
                ymax = std::max(ymax, double(-reglages.ORIGINE_Y));
        }
    } else {
        // Plain milling shows every copy the settings dialog asks for; with two copies in Y a 50
        // mm part spans 100.
        ymax = dup.ny * ey;
    }
    if (!job.MODE_TOUR)
        xmax = dup.nx * ex;
    else if (!reglages.MODE_MACHINE)
        xmax = -reglages.ORIGINE_X;
    else
        xmax = std::max(reglages.BRUT_P14, job.ETENDUE_X);

    // The oblique view shifts depth by 0.35 per unit. A 100×50×20 part with one copy gives xmax =
    // 100 + 17.5 and ymax = 20 + 17.5.
    if (r.etat.choix.MODES_VUES.iso()) {
        if (job.MODE_CUT3D) {
            ymax = ey + 0.35 * ez;
            xmax = ex + 0.35 * ez;
        } else {
            ymax = ez + 0.35 * ey * dup.ny;
            xmax = dup.nx * ex + 0.35 * ey * dup.ny;
        }
    }
    const double ox = reglages.ORIGINE_X, oy = reglages.ORIGINE_Y, dy = r.etat.DECALAGE_Y_ETAU;
    // The machine view frames the machine's travel instead of the part. The following lines keep
    // the origin inside the frame and set a fixed margin of 15.
    if (vue_machine && !r.etat.CADRAGE_BRUT) {
        xmin = -double(reglages.LIMITE_X_MOINS);
        ymin = -double(reglages.LIMITE_Y_MOINS) + dy;
        if (reglages.SIGNE_OM_X == -1) xmin = -double(reglages.LIMITE_X_MOINS) - ox;
        if (reglages.SIGNE_OM_Y == -1) ymin = -double(reglages.LIMITE_Y_MOINS) - oy + dy;
        if (-ox < xmin) xmin = -ox;
        if (-oy + dy < ymin) ymin = -oy + dy;
        xmax = double(reglages.VALEUR_333) - ox;
        ymax = reglages.MODE_MACHINE ? double(reglages.COURSE_Y) + dy
                                     : double(reglages.COURSE_Y) - oy + dy;
        if (reglages.SIGNE_OM_X == -1) xmax = -ox;
        if (reglages.SIGNE_OM_Y == -1) ymax = -oy + dy;
        m = 15;
        zs = double(reglages.BRUT_P24) - reglages.Z_PIECE - job.ETENDUE_Z;
    }
    // With option 55 the frame starts at the origin. When the Y sign is reversed and ymin is
    // negative, the range is flipped to 0..-ymin.
    if (config_opt(r.controles(), 55) && !reglages.MODE_MACHINE && !vue_machine &&
        !r.etat.CADRAGE_BRUT) {
        xmin = -ox * reglages.SIGNE_OM_X;
        ymin = (-oy + dy) * reglages.SIGNE_OM_Y;
        if (ymin < 0 && reglages.SIGNE_OM_Y == -1) {
            ymax = -ymin;
            ymin = 0;
        }
    }
    xmin -= m, xmax += m, ymin -= m, ymax += m;

    // a is simi(0)'s width over height; a zero result falls back to 1.6.
    double a = 1.6;
    suite::step([&] {
        auto& p = r.simi(0);
        a = DIVISER(p.width(), p.height());
        if (a == 0) a = 1.6;
    });
    // A scale height below zero makes Y grow upward. For x 0..100, y 0..50 and a = 1.6, the test
    // 100 < 80 fails, so the width sets the scale: w = 100, h = -62.5, and the top is ymax + 6.25,
    // which centres the 50 mm band.
    if (xmax != xmin) {
        suite::step([&] {
            auto& p = r.simi(0);
            if (std::fabs(xmax - xmin) < std::fabs(ymax - ymin) * a) {
                const double h = -(ymax - ymin), w = -h * a;
                p.set_scale_height(h);
                p.set_scale_width(w);
                p.set_scale_left(xmin - (w - (xmax - xmin)) / 2);
                p.set_scale_top(ymax);
            } else {
                const double w = xmax - xmin, h = -w / a;
                p.set_scale_width(w);
                p.set_scale_height(h);
                p.set_scale_top(ymax - ((ymax - ymin) + h) / 2);
                p.set_scale_left(xmin);
            }
        });
    }
    // In the oblique view the top is moved again, so the shifted depth range sits centred.
    if (r.etat.choix.MODES_VUES.iso()) {
        suite::step([&] {
            auto& p = r.simi(0);
            const double h = p.scale_height();
            if (job.MODE_CUT3D)
                p.set_scale_top((ey + 0.35 * ez) - h / 2 - (ey + 0.35 * ez) / 2);
            else
                p.set_scale_top(0.35 * dup.ny * ey - h / 2 - (ez + 0.35 * ey) / 2);
        });
    }
    suite::step([&] {
        auto& p0 = r.simi(0);
        auto& p1 = r.simi(1);
        const double a1 = DIVISER(p1.width(), p1.height());
        p1.set_scale_width(p0.scale_width());
        p1.set_scale_left(p0.scale_left());
        const double h = -p1.scale_width() / a1;
        p1.set_scale_height(h);
        // The top centres the range zs..-ez. With zs = 5, ez = 20 and h = -62.5, the top is 23.75
        // and the bottom -38.75, both centred on -7.5.
        p1.set_scale_top(zs + (-h - (ez + zs)) / 2);
    });
    // The views are cleared in the settings' background colour ("Arrière-plan 2D/3D").
    suite::step([&] { FOND_VUES_2D(r, -1); });
    suite::step([&] { r.simi(0).cls(); });
    suite::step([&] { r.simi(1).cls(); });
}

}  // namespace ombrix
