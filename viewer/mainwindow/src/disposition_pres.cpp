// The main window's layout and caption.
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/disposition_pres.hpp"

#include <cmath>

#include "ombrix/controles.hpp"
#include "ombrix/disposition.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/pres_rendu.hpp"
#include "ombrix/fenetre_services.hpp"
#include "ombrix/pres_rendu.hpp"
#include "suite/guard.hpp"

namespace ombrix {

using namespace suite::forms;
using controles::config_opt;

namespace {
// Twips per pixel; the bar height and the margin below are in pixels.
constexpr double kTwipsPx = 15;
constexpr double kBarrePx = 42;
constexpr double kMargePx = 20;

RectTwips rect_de(const Control& c) {
    return {float(c.left()), float(c.top()), float(c.width()), float(c.height())};
}
}  // namespace

void DIMENSIONNER_PRES(Rendu& r, const Travail& job, EtatPres& pres) {
    Form& f = r.pres();
    suite::step([&] {
        // A window in the normal state that covers the screen width from the top-left corner is
        // brought back to 200,200 at 11910×9030 twips, unless option 93 is set.
        if (f.window_state() == 0 && !config_opt(r.controles(), 93) &&
            f.width() >= largeur_ecran_twips() && f.top() <= 0 && f.left() <= 0) {
            f.move(200, 200, 11910, 9030);
        }
    });
    // Client sizes in pixels. For example, 11910 twips wide gives 794 pixels.
    const double lc = std::floor(f.width() / kTwipsPx), hc = std::floor(f.height() / kTwipsPx);
    suite::step([&] {
        auto& p = f.control("PAN_GG");
        // PAN_GG is right-aligned with a 20-pixel margin, and Label1 goes to its left with the
        // same gap.
        p.set_left((lc - std::round(p.width() / kTwipsPx) - kMargePx) * kTwipsPx);
    });
    suite::step([&] {
        auto& l = f.control("Label1");
        auto& p = f.control("PAN_GG");
        l.set_left(p.left() - std::round(l.width() / kTwipsPx) * kTwipsPx - kMargePx * kTwipsPx);
    });
    suite::step(
        [&] { r.vue().move(0, kBarrePx * kTwipsPx, lc * kTwipsPx, (hc - kBarrePx) * kTwipsPx); });

    double H = double(job.ETENDUE_Z) + reglages.Z_DEGAGEMENT, L = job.ETENDUE_Y;
    auto machine = [&] {
        H = std::max(H, double(reglages.BRUT_P24));
        L = std::max(L, double(reglages.COURSE_Y) + reglages.LIMITE_Y_MOINS);
    };
    if (config_opt(r.controles(), 55) && !reglages.MODE_MACHINE) machine();
    if (config_opt(r.controles(), 58)) machine();
    // Each side is at least 0.3 of the other. For example, L = 100 and H = 10 give H = 30, so the
    // upper view takes 30/130 of the height.
    if (L * double(0.3f) > H) H = L * double(0.3f);
    if (H * double(0.3f) > L) L = H * double(0.3f);
    suite::step([&] {
        auto& v = r.vue();
        double hs = H + L != 0 ? v.height() * H / (H + L) : 0;
        if (r.etat.choix.MODES_VUES.deux_d() && job.MODE_REVOL) hs = v.height() / 2;
        auto& s0 = r.simi(0);
        auto& s1 = r.simi(1);
        // Option 66 puts the two views side by side. Otherwise they are stacked, with 100 twips
        // left under the lower one.
        if (config_opt(r.controles(), 66)) {
            s1.move(v.left(), v.top(), v.width() / 2, v.height());
            s0.move(v.left() + v.width() / 2, v.top(), v.width() / 2, v.height());
        } else {
            s1.move(v.left(), v.top(), v.width(), hs);
            s0.move(v.left(), s1.top() + s1.height(), v.width(), v.height() - s1.height() - 100);
        }
    });
    suite::step([&] {
        pres.vue = rect_de(r.vue());
        // Both rectangles are stored so that DISPOSER_PRES can bring the plan view back later.
        pres.simi0 = pres.simi0_plan = rect_de(r.simi(0));
    });
    suite::step([&] { DISPOSER_PRES(r, job, pres); });
    suite::step([&] {
        auto& s0 = r.simi(0);
        r.etat.LARGEUR_VUE_2D_PX = int32_t(std::nearbyint(s0.width() / kTwipsPx));
        r.etat.HAUTEUR_VUE_2D_PX = int32_t(std::nearbyint(s0.height() / kTwipsPx));
    });
}

void DISPOSER_PRES(Rendu& r, const Travail& job, EtatPres& pres) {
    // The first call only marks itself as done; only the later calls place the view.
    if (!pres.disposer_deja_appele) {
        pres.disposer_deja_appele = true;
        return;
    }
    // In a single-view case the first view takes the whole 3D view's rectangle. Otherwise it takes
    // the stored plan rectangle, if that has a width, and nothing happens without one.
    if (r.etat.choix.MODES_VUES.iso() || job.MODE_CUT3D || job.MODE_TOUR || job.MODE_CUT ||
        !controles::coche(r.controles(), "config", "OPT_Z"))
        pres.simi0 = pres.vue;
    else if (pres.simi0_plan.width > 0)
        // Back from the single view: the plan view takes its place beside the side view.
        pres.simi0 = pres.simi0_plan;
    else
        return;
    suite::step([&] {
        const RectTwips& z = pres.simi0;
        auto& s = r.simi(0);
        s.move(z.left, z.top, z.width, z.height);
        // The 2D scales are taken from the view's size in pixels.
        r.etat.LARGEUR_VUE_2D_PX = int32_t(std::nearbyint(s.width() / kTwipsPx));
        r.etat.HAUTEUR_VUE_2D_PX = int32_t(std::nearbyint(s.height() / kTwipsPx));
    });
}

void TITRE_FENETRE(Rendu& r, const Travail& job) {
    suite::step([&] { r.pres().set_caption("Parlo  - " + job.NOM_PROGRAMME); });
}

}  // namespace ombrix
