// Ombrix: the program starts by loading its main window; everything else happens in
// the window's event handlers on this one thread.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>
#include <filesystem>
#include <string>

#include "ombrix/config_dialogue.hpp"
#include "ombrix/dialogue_brut.hpp"
#include "ombrix/dialogue_lpt.hpp"
#include "ombrix/palette_editeur.hpp"
#include "ombrix/etat_rendu.hpp"
#include "suite/host.hpp"

#include "canevas.hpp"
#include "ombrix/contexte_gl.hpp"
#include "ombrix/fenetre_principale.hpp"
#include "ombrix/fenetre_services.hpp"
#include "ombrix/pres_rendu.hpp"
#include "ombrix/disposition.hpp"
#include "ombrix/etat_core.hpp"
#include "ombrix/etat_lecteurs.hpp"
#include "suite/ddelink.hpp"
#include "suite/guard.hpp"
#include "suite/qtforms/qtforms.hpp"

namespace {

// Every wheel turn on the program's thread reaches the window's wheel handler, as the
// thread's message watch hands it to the window.
class Roulette : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Wheel && ombrix::HOOK_ROULETTE) {
            const int d = static_cast<QWheelEvent*>(e)->angleDelta().y();
            if (d != 0) ombrix::WheelRotate(d);
            return true;
        }
        return false;
    }
};

// The Qt host, but events let through while display lists are recorded may paint the
// window with a context of Qt's own: the view's context is made current again after.
class HoteOmbrix : public suite::qtforms::QtHost {
public:
    void pump_events() override {
        QtHost::pump_events();
        if (ombrix::DESSIN_EN_COURS)
            if (suite::gl::Surface* s = ombrix::rendu::surface()) s->make_current();
    }
};

// The command line is one path: the arguments after the program, joined by blanks as
// the system would hand them over in one piece.
std::string ligne_de_commande(int argc, char** argv) {
    std::string l;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) l += ' ';
        l += argv[i];
    }
    // The start-up changes to the program folder: a path given relative to the folder
    // the program was started from is made whole first.
    std::error_code ec;
    if (!l.empty() && l.front() != '"' && std::filesystem::path(l).is_relative() && std::filesystem::exists(l, ec))
        l = std::filesystem::absolute(l, ec).string();
    return l;
}

}  // namespace

int main(int argc, char** argv) {
    // The renderer calls OpenGL 1.1 directly: on X the canvas's context must be a GLX one,
    // which those calls reach; under Qt's EGL integration they draw nothing.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) qputenv("QT_XCB_GL_INTEGRATION", "xcb_glx");
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    suite::qtforms::install();
    using namespace ombrix;

    app::Canevas* canevas = nullptr;
    PlateformePres& p = plateforme_pres();
    p.surface_vue = [&]() -> suite::gl::Surface* { return canevas && canevas->pret() ? canevas : nullptr; };
    p.fin_programme = [] { QCoreApplication::exit(0); };
    p.ecran_twips = [] {
        QScreen* s = QGuiApplication::primaryScreen();
        if (!s) return std::pair<double, double>{0, 0};
        return std::pair<double, double>{s->geometry().width() * 15.0, s->geometry().height() * 15.0};
    };
    // The readers' hooks: progress, status and the redraw they ask for at the start of
    // a text read (the list just emptied) and when the lathe view is set up (only the
    // 2D views' backgrounds change then).
    HoteOmbrix hote;
    suite::ScopedHost portee(hote);
    hote.on_timer_enabled = [](bool on) { REGLER_TIMER(on); };
    hote.on_progress = [](int v, int m) {
        if (m > 0) JAUGE_PROGRES(v, m);
        else RAZ_JAUGE();
    };
    hote.on_status = [](const std::string& t) { AFF_STATUT(t); };
    hote.on_redraw = [] {
        suite::step([] { FOND_VUES_2D(-1); });
        if (NB_MVT == 0) suite::step([] { DESS_4D(0); });
    };

    installateur_dialogues() = [] {
        config::installer_dialogue_config();
        installer_lptav();
        lier_dialogue_brut();
        lier_palette_editeur();
    };
    charger_ombrix(ligne_de_commande(argc, argv));
    Roulette roulette;
    app.installEventFilter(&roulette);
    HOOK_ROULETTE = 1;

    // The command link: a word poked by another program lands in the link box.
    suite::ddelink::Serveur lien;
    lien.recu = [](const std::string& mot) {
        suite::step([&] { PRES().text("liaison").set_text(mot); });
    };
    lien.ecouter(suite::ddelink::nom_lien("OMBRIX", "DDE"));

    suite::forms::Form& f = PRES();
    f.show();
    if (QWidget* v = suite::qtforms::widget_of(f.picture("vue"))) {
        v->setMouseTracking(true);
        canevas = new app::Canevas(v);
        // The context may be made as soon as the canvas shows: the handlers come first.
        canevas->sur_pret = [&] { surface_vue_prete(*canevas); };
        canevas->sur_peindre = [] { suite::step(RENDU_3D); };
        canevas->sur_depot = [](const std::vector<std::string>& fichiers) { vue_OLEDragDrop(fichiers); };
        canevas->setGeometry(v->rect());
        canevas->show();
        // The canvas follows the picture box's size.
        struct Suivi : QObject {
            app::Canevas* c;
            bool eventFilter(QObject* o, QEvent* e) override {
                if (e->type() == QEvent::Resize) c->setGeometry(static_cast<QWidget*>(o)->rect());
                return false;
            }
        };
        auto* suivi = new Suivi;
        suivi->c = canevas;
        suivi->setParent(v);
        v->installEventFilter(suivi);
    }
    for (int k : {0, 1})
        if (QWidget* s = suite::qtforms::widget_of(f.picture("simi", k))) s->setMouseTracking(true);
    if (QWidget* w = suite::qtforms::window_of(f)) w->setMouseTracking(true);

    const int r = app.exec();
    app.removeEventFilter(&roulette);
    lien.fermer();
    return r;
}
