// Ombrix as a program: the window assembled with its platform, dialogs and command link.
#include "ombrix/programme.hpp"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>
#include <QWheelEvent>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "canevas.hpp"
#include "ombrix/config_dialogue.hpp"
#include "ombrix/contexte_gl.hpp"
#include "ombrix/demandes_reglages.hpp"
#include "ombrix/dialogue_brut.hpp"
#include "ombrix/dialogue_lpt.hpp"
#include "ombrix/disposition.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/pres_rendu.hpp"
#include "ombrix/fenetre_principale.hpp"
#include "ombrix/fenetre_services.hpp"
#include "ombrix/palette_editeur.hpp"
#include "ombrix/pres_rendu.hpp"
#include "suite/ddelink.hpp"
#include "suite/guard.hpp"
#include "suite/host.hpp"
#include "suite/qtforms/qtforms.hpp"

namespace ombrix {

namespace {

// Every wheel turn on the program's thread reaches the window's wheel handler, as the
// thread's message watch hands it to the window; the turn goes on to the widget under
// the pointer (a list, a combo box) as well. An event that a widget leaves travels on to
// its parents: it is counted once.
class Roulette : public QObject {
public:
    explicit Roulette(FenetreOmbrix& fenetre) : fenetre_(fenetre) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Wheel || !o->isWidgetType() || !fenetre_.etat().HOOK_ROULETTE)
            return false;
        auto* w = static_cast<QWheelEvent*>(e);
        if (e == dernier_ && w->timestamp() == instant_) return false;
        dernier_ = e;
        instant_ = w->timestamp();
        const int d = w->angleDelta().y();
        if (d != 0) suite::step([this, d] { fenetre_.navigation().WheelRotate(d); });
        return false;
    }

private:
    FenetreOmbrix& fenetre_;
    const QEvent* dernier_ = nullptr;
    quint64 instant_ = 0;
};

// The Qt host, but events let through while display lists are recorded may paint the
// window with a context of Qt's own: the view's context is made current again after.
// Inside the canvas's own painting no event is let through: a timer's redraw would run
// in the middle of the frame and its drawing would be lost with it.
class HoteOmbrix : public suite::qtforms::QtHost {
public:
    // `rendu` draws the window's views, whose context a pass of events may have changed.
    explicit HoteOmbrix(Rendu& rendu) : rendu_(rendu) {}
    // The readers call this for every line they read; letting events through costs far
    // more than a line, so it is done once a few milliseconds at most: Escape and the
    // window still answer at once to a person.
    void pump_events() override {
        if (canevas && canevas->en_peinture()) return;
        if (horloge_.isValid() && horloge_.nsecsElapsed() < kIntervalle) return;
        QtHost::pump_events();
        horloge_.start();
        if (rendu_.etat.DESSIN_EN_COURS)
            if (suite::gl::Surface* s = rendu_.surface()) s->make_current();
    }
    // With nobody to answer (a signal ends the program, a session manager waits on its
    // save), a message goes to standard error and the box answers as closing it would.
    suite::MsgAnswer message_box(const std::string& texte, suite::MsgButtons boutons,
                                 const std::string& titre, suite::MsgIcon icone) override {
        if (!sans_personne) return QtHost::message_box(texte, boutons, titre, icone);
        // One line: the box's line breaks become blanks.
        std::string ligne;
        for (char c : texte)
            if (c != '\r' && c != '\n')
                ligne += c;
            else if (!ligne.empty() && ligne.back() != ' ')
                ligne += ' ';
        std::fprintf(stderr, "ombrix: %s\n", ligne.c_str());
        std::fflush(stderr);
        switch (boutons) {
            case suite::MsgButtons::Ok: return suite::MsgAnswer::Ok;
            case suite::MsgButtons::AbortRetryIgnore: return suite::MsgAnswer::Abort;
            case suite::MsgButtons::YesNo: return suite::MsgAnswer::Yes;
            default: return suite::MsgAnswer::Cancel;
        }
    }
    std::optional<std::string> input_box(const std::string& invite, const std::string& titre,
                                         const std::string& defaut) override {
        if (!sans_personne) return QtHost::input_box(invite, titre, defaut);
        return std::nullopt;
    }
    QPointer<app::Canevas> canevas;
    bool sans_personne = false;

private:
    static constexpr qint64 kIntervalle = 5'000'000;  // ns
    QElapsedTimer horloge_;
    Rendu& rendu_;
};

// The canvas follows the picture box's size.
class Suivi : public QObject {
public:
    explicit Suivi(QWidget* c) : c_(c) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Resize && c_) c_->setGeometry(static_cast<QWidget*>(o)->rect());
        return false;
    }

private:
    QPointer<QWidget> c_;
};

struct Etat {
    QPointer<app::Canevas> canevas;
    // The window's stock dialog, made when the window installs its dialogs; the
    // interpreter's dialogs show it.
    std::unique_ptr<DialogueBrut> brut;
    DialoguesAvecBrut dialogues;
    suite::gl::Surface* surface_externe = nullptr;
    bool surface_prete = false;
    bool termine = false, en_boucle = false;
};

// The window's platform: the canvas's GL surface, the Qt event loop and screen, and the
// dialogs' libraries.
class PlateformeQt : public PlateformePres {
public:
    explicit PlateformeQt(Etat& m) : m_(m) {}
    // Nothing reaches GL before the view's context exists: until then there is no surface.
    suite::gl::Surface* surface_vue() override {
        if (!m_.surface_prete) return nullptr;
        if (m_.surface_externe) return m_.surface_externe;
        return m_.canevas && m_.canevas->pret() ? m_.canevas.data() : nullptr;
    }
    // Before the event loop runs, exit() would only make every later modal loop return at
    // once: the loop is then not entered at all.
    void fin_programme() override {
        m_.termine = true;
        if (m_.en_boucle) QCoreApplication::exit(0);
    }
    // The closing guard ends the program where it stands: nothing else runs, nothing is saved.
    void fin_immediate() override {
        std::fflush(nullptr);
        std::_Exit(0);
    }
    std::pair<double, double> ecran_twips() override {
        QScreen* s = QGuiApplication::primaryScreen();
        if (!s) return {0, 0};
        return {s->geometry().width() * 15.0, s->geometry().height() * 15.0};
    }
    // A modal dialog keeps the keyboard while it is up.
    void activer(suite::forms::Form& forme) override {
        if (QApplication::activeModalWidget()) return;
        if (QWidget* w = suite::qtforms::window_of(forme); w && !w->isActiveWindow())
            w->activateWindow();
    }
    void installer_dialogues(ServicesFenetre& fenetre, Rendu& rendu) override {
        if (!voisinage_config_)
            voisinage_config_ = std::make_unique<VoisinageAvecPalette>(rendu, fenetre.formes());
        if (!config_)
            config_ = std::make_unique<config::DialogueConfig>(*voisinage_config_, fenetre, rendu);
        if (!lpt_) lpt_ = std::make_unique<DialogueLpt>(fenetre);
        m_.brut = std::make_unique<DialogueBrut>(fenetre);
        m_.dialogues.installer(m_.brut.get());
    }
    // The dialogs' windows go with the settings windows, while the forms layer is there.
    void liberer_dialogues() {
        lpt_.reset();
        config_.reset();
    }

private:
    Etat& m_;
    std::unique_ptr<VoisinageAvecPalette> voisinage_config_;
    std::unique_ptr<config::DialogueConfig> config_;
    std::unique_ptr<DialogueLpt> lpt_;
};

// The end of the desktop session, and the main window's close box. A session manager's
// request to save writes the settings as closing the window writes them, and the program
// goes on (the session may yet be cancelled). SIGTERM, which a session's end or a shutdown
// sends, ends the program as closing the window does: a modal dialog up is closed as its
// close box closes it (a settings dialog's edits are cancelled), then the main window.
// Neither waits on a person: what would have been a box (settings that could not be
// written) goes to standard error. A save the session asked for leaves the user to be told
// in a box at the next save, should the program go on. The signal itself only writes a
// byte into a pipe the event loop watches: nothing else may run in its handler. The main
// window's close box clicked while a modal dialog is up ends the program the same way: Qt
// drops a close request to a window that a modal dialog blocks, so the window manager's
// request is taken from the X server's events before Qt sees it.
class FinDeSession : public QObject, public QAbstractNativeEventFilter {
public:
    FinDeSession(FenetreOmbrix& fenetre, HoteOmbrix& hote) : fenetre_(fenetre), hote_(hote) {
        connect(qApp, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager&) { enregistrer_pour_la_session(); });
        ecouter_fermeture();
        if (::pipe2(tube_, O_CLOEXEC | O_NONBLOCK) != 0) return;
        g_ecriture = tube_[1];
        struct sigaction a {};
        a.sa_handler = signal_recu;
        sigemptyset(&a.sa_mask);
        a.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &a, &avant_);
        lecture_ = new QSocketNotifier(tube_[0], QSocketNotifier::Read, this);
        connect(lecture_, &QSocketNotifier::activated, this, [this] {
            char c[16];
            while (::read(tube_[0], c, sizeof c) > 0) {}
            hote_.sans_personne = true;
            terminer();
        });
    }
    ~FinDeSession() override {
        if (ecoute_) qApp->removeNativeEventFilter(this);
        if (g_ecriture < 0) return;
        sigaction(SIGTERM, &avant_, nullptr);
        g_ecriture = -1;
        delete lecture_;
        ::close(tube_[0]);
        ::close(tube_[1]);
    }

    void enregistrer_pour_la_session() {
        const bool dit = reglages.echec_enregistrement_dit;
        const bool avant = hote_.sans_personne;
        hote_.sans_personne = true;
        suite::step([this] { fenetre_.demarrage().enregistrer_pour_la_session(); });
        hote_.sans_personne = avant;
        demandes::echec_enregistrement_dit(dit);
    }

    // A window manager's WM_DELETE_WINDOW to the main window while a modal dialog is up.
    // Without a dialog Qt hands the request to the window, which closes as it always does.
    bool nativeEventFilter(const QByteArray& sorte, void* message, qintptr*) override {
        if (sorte != "xcb_generic_event_t" || !QApplication::activeModalWidget()) return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(message);
        if ((e->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
        const auto* m = static_cast<const xcb_client_message_event_t*>(message);
        if (m->format != 32 || m->type != wm_protocols_ || m->data.data32[0] != wm_delete_window_)
            return false;
        QWidget* w = suite::qtforms::window_of(fenetre_.forme());
        if (!w || m->window != w->internalWinId()) return false;
        // Not inside the X server's event handling: the dialogs close from the event loop.
        QTimer::singleShot(0, this, [this] { terminer(); });
        return true;
    }

private:
    static void signal_recu(int) {
        const int e = errno;
        const char c = 1;
        if (g_ecriture >= 0) (void)::write(g_ecriture, &c, 1);
        errno = e;
    }
    // The X server's names of the close request, from the connection Qt keeps to it; no
    // X server (another platform, the tests' offscreen one): nothing to listen for.
    void ecouter_fermeture() {
        auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* c = x11 ? x11->connection() : nullptr;
        if (!c) return;
        auto atome = [c](const char* nom) -> xcb_atom_t {
            xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
                c, xcb_intern_atom(c, 0, uint16_t(std::strlen(nom)), nom), nullptr);
            const xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
            std::free(r);
            return a;
        };
        wm_protocols_ = atome("WM_PROTOCOLS");
        wm_delete_window_ = atome("WM_DELETE_WINDOW");
        if (wm_protocols_ == XCB_ATOM_NONE || wm_delete_window_ == XCB_ATOM_NONE) return;
        qApp->installNativeEventFilter(this);
        ecoute_ = true;
    }
    // The modal dialogs first, each as its close box closes it, once its own loop has
    // ended; a dialog that stays up past a second is left to the main window's closing.
    // A second request while the first is under way adds nothing.
    void terminer() {
        if (en_cours_) return;
        en_cours_ = true;
        poursuivre();
    }
    void poursuivre() {
        if (QWidget* w = QApplication::activeModalWidget(); w && essais_ < kEssais) {
            ++essais_;
            w->close();
            QTimer::singleShot(kPause, this, [this] { poursuivre(); });
            return;
        }
        suite::step([this] { fenetre_.forme().user_close(); });
        en_cours_ = false;
    }

    static constexpr int kEssais = 100;
    static constexpr int kPause = 10;  // ms
    static inline volatile sig_atomic_t g_ecriture = -1;
    FenetreOmbrix& fenetre_;
    HoteOmbrix& hote_;
    int tube_[2] = {-1, -1};
    struct sigaction avant_ {};
    QSocketNotifier* lecture_ = nullptr;
    int essais_ = 0;
    bool en_cours_ = false;
    bool ecoute_ = false;
    xcb_atom_t wm_protocols_ = XCB_ATOM_NONE, wm_delete_window_ = XCB_ATOM_NONE;
};

}  // namespace

struct Programme::Impl : Etat {
    PlateformeQt plateforme{*this};
    FenetreOmbrix fenetre{plateforme};
    HoteOmbrix hote{fenetre.rendu()};
    std::unique_ptr<suite::ScopedHost> portee;
    Roulette roulette{fenetre};
    suite::ddelink::Serveur lien;
    QObject vie;  // what is posted to the event loop goes with the program
    std::unique_ptr<FinDeSession> fin_de_session;
};

Programme::Programme(const std::string& ligne, OptionsProgramme options)
    : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    suite::qtforms::install();
    m.surface_externe = options.surface;

    // The host's events for the readers: progress, status and the redraw they ask for at the start of
    // a text read (the list just emptied) and when the lathe view is set up (only the
    // 2D views' backgrounds change then).
    m.portee = std::make_unique<suite::ScopedHost>(m.hote);
    m.hote.on_timer_enabled = [&m](bool on) { REGLER_TIMER(m.fenetre.etat(), on); };
    m.hote.on_progress = [&m](int v, int mx) {
        if (mx > 0)
            JAUGE_PROGRES(m.fenetre.services(), m.fenetre.etat(), v, mx);
        else
            RAZ_JAUGE(m.fenetre.services(), m.fenetre.etat());
    };
    m.hote.on_status = [&m](const std::string& t) { AFF_STATUT(m.fenetre.rendu(), t); };
    m.hote.on_redraw = [&m] {
        suite::step([&m] { FOND_VUES_2D(m.fenetre.rendu(), -1); });
        if (m.fenetre.travail().NB_MVT == 0) suite::step([&m] { m.fenetre.dessin().DESS_4D(0); });
    };

    m.fenetre.lier_dialogues(m.dialogues);
    charger_ombrix(ligne, m.fenetre);
    m.fin_de_session = std::make_unique<FinDeSession>(m.fenetre, m.hote);
    qApp->installEventFilter(&m.roulette);
    m.fenetre.etat().HOOK_ROULETTE = 1;

    // The command link: a word poked by another program lands in the link box.
    m.lien.recu = [&m](const std::string& mot) {
        suite::step([&] { m.fenetre.forme().text("liaison").set_text(mot); });
    };
    m.lien.ecouter(options.nom_lien.empty() ? suite::ddelink::nom_lien("OMBRIX", "DDE")
                                            : options.nom_lien);

    suite::forms::Form& f = m.fenetre.forme();
    f.show();
    if (QWidget* v = suite::qtforms::widget_of(f.picture("vue"))) {
        v->setMouseTracking(true);
        if (!m.surface_externe) {
            auto* c = new app::Canevas(v);
            m.canevas = c;
            m.hote.canevas = c;
            // The context may be made as soon as the canvas shows: the handlers come first.
            c->sur_pret = [&m, c]() {
                m.surface_prete = true;
                m.fenetre.dessin().surface_vue_prete(*c);
            };
            c->sur_peindre = [&m] {
                suite::step([&m] { RENDU_3D(m.fenetre.rendu(), m.fenetre.travail()); });
            };
            c->setGeometry(v->rect());
            c->show();
            auto* suivi = new Suivi(c);
            suivi->setParent(v);
            v->installEventFilter(suivi);
        }
    }
    if (m.surface_externe) {
        QTimer::singleShot(0, &m.vie, [&m] {
            if (m.surface_prete) return;
            m.surface_prete = true;
            m.fenetre.dessin().surface_vue_prete(*m.surface_externe);
        });
    }
    for (int k : {0, 1})
        if (QWidget* s = suite::qtforms::widget_of(f.picture("simi", k))) s->setMouseTracking(true);
    if (QWidget* w = suite::qtforms::window_of(f)) w->setMouseTracking(true);
    if (!f.loaded() || !f.visible()) m.termine = true;
}

Programme::~Programme() {
    Impl& m = *impl_;
    m.fin_de_session.reset();
    qApp->removeEventFilter(&m.roulette);
    m.fenetre.etat().HOOK_ROULETTE = 0;
    m.lien.fermer();
    liberer_ombrix(m.fenetre);
    m.dialogues.installer(nullptr);
    m.brut.reset();
    m.plateforme.liberer_dialogues();
    m.portee.reset();
    delete m.canevas.data();
    suite::qtforms::uninstall();
}

int Programme::executer() {
    if (impl_->termine) return 0;
    impl_->en_boucle = true;
    const int r = QApplication::exec();
    impl_->en_boucle = false;
    return r;
}

bool Programme::termine() const { return impl_->termine; }

void Programme::enregistrer_pour_la_session() {
    impl_->fin_de_session->enregistrer_pour_la_session();
}

QWidget* Programme::canevas() const { return impl_->canevas.data(); }
FenetreOmbrix& Programme::fenetre_principale() { return impl_->fenetre; }

std::string ligne_de_commande(int argc, char** argv) {
    std::string l;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) l += ' ';
        l += argv[i];
    }
    // The start-up changes to the program folder: a path given relative to the folder
    // the program was started from is made whole first.
    std::error_code ec;
    if (!l.empty() && l.front() != '"' && std::filesystem::path(l).is_relative() &&
        std::filesystem::exists(l, ec))
        l = std::filesystem::absolute(l, ec).string();
    return l;
}

int lancer_ombrix(int argc, char** argv) {
    // The renderer calls OpenGL 1.1 directly: on X the canvas's context must be a GLX one,
    // which those calls reach; under Qt's EGL integration they draw nothing.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "xcb_glx");
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    int r = 0;
    {
        Programme programme(ligne_de_commande(argc, argv));
        r = programme.executer();
    }
    return r;
}

}  // namespace ombrix
