// The Qt view, offscreen: windows and widgets at the models' pixel rectangles, user input
// reaching the models once, modal forms under a scripted host, drawn pixels on screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QWindow>
#include <cstdlib>
#include <functional>

#include "suite/qtforms/qtforms.hpp"

using namespace suite::forms;
namespace qf = suite::qtforms;

namespace {
QApplication& app() {
    static int argc = 1;
    static char name[] = "qtforms_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        auto* p = new QApplication(argc, argv);
        qf::install();
        return p;
    }();
    return *a;
}
struct Qt : ::testing::Test {
    void SetUp() override { app(); }
};
}  // namespace

TEST_F(Qt, EachKindIsRealisedAtItsPixelRectangle) {
    FormSlot<Form> slot([] {
        auto f = std::make_unique<Form>("config");
        f->set_width(9540);
        f->set_height(5655);
        f->set_caption("Préférences");
        auto& fr = f->add<Frame>("Frame4");
        fr.move(150, 75, 3800, 1605);
        fr.add<CheckBox>("OPT", 93).move(150, 300, 3000, 255);
        f->add<Label>("lbl").move(4065, 75, 1500, 300);
        f->add<TextBox>("param", 5).move(4065, 450, 1500, 300);
        f->add<CommandButton>("quitter").move(3135, 5040, 1575, 405);
        f->add<OptionButton>("opt_OM", 0).move(4065, 900, 1500, 300);
        f->add<ComboBox>("L_OPT28").move(4065, 1275, 1500, 315);
        f->add<ListBox>("lst").move(6000, 75, 1500, 900);
        f->add<PictureBox>("vue").move(6000, 1050, 1500, 900);
        f->add<Shape>("Shape2").move(150, 3000, 600, 600);
        f->add<Slider>("param81").move(150, 3700, 2000, 400);
        f->add<ProgressBar>("GGV").move(150, 4200, 2000, 200);
        f->add<FlexGrid>("GRILL").move(2400, 3000, 3000, 1500);
        auto& t = f->add<TabControl>("Tab1");
        t.move(5600, 2100, 3800, 2800);
        t.set_tabs(2);
        t.page(1).add<TextBox>("reso").move(300, 600, 1200, 300);
        f->add<Timer>("tim").set_interval(20);
        return f;
    });
    Form& f = *slot;
    f.show();
    QWidget* w = qf::window_of(f);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->size(), QSize(636, 377));
    EXPECT_EQ(w->windowTitle(), QString("Préférences"));
    int checked = 0;
    for (Control* c : f.controls()) {
        QWidget* cw = qf::widget_of(*c);
        if (c->kind() == Kind::Timer) {
            EXPECT_FALSE(cw);
            continue;
        }
        ASSERT_TRUE(cw) << c->display_name();
        PixelRect r = c->pixel_rect();
        EXPECT_EQ(cw->geometry(), QRect(r.x, r.y, r.w, r.h)) << c->display_name();
        ++checked;
    }
    EXPECT_EQ(checked, 15);
    EXPECT_EQ(qf::widget_of(f.check("OPT", 93))->parentWidget(), qf::widget_of(f.frame("Frame4")));
    // Controls on a tab page show only while their page is current.
    f.text("reso").set_text("0.2");
    EXPECT_FALSE(qf::widget_of(f.text("reso"))->isVisible());
    f.tab("Tab1").set_tab(1);
    EXPECT_TRUE(qf::widget_of(f.text("reso"))->isVisible());
    // Model changes reach the widgets.
    f.text("param", 5).set_text("333");
    EXPECT_EQ(static_cast<QLineEdit*>(qf::widget_of(f.text("param", 5)))->text(), "333");
    f.button("quitter").set_left(0);
    EXPECT_EQ(qf::widget_of(f.button("quitter"))->x(), 0);
    f.unload();
    EXPECT_FALSE(slot.loaded());
}

TEST_F(Qt, UserClicksAndTypingReachTheModelOnce) {
    Form f("F");
    f.set_scale_mode(ScaleMode::Pixels);
    auto& b = f.add<CommandButton>("ok");
    b.move(10, 10, 80, 24);
    auto& c = f.add<CheckBox>("chk");
    c.move(10, 40, 80, 24);
    auto& t = f.add<TextBox>("txt");
    t.move(10, 70, 120, 24);
    int clicks = 0, checks = 0, changes = 0, presses = 0;
    b.on.click = [&] { ++clicks; };
    c.on.click = [&] { ++checks; };
    t.on.change = [&] { ++changes; };
    t.on.key_press = [&](int16_t& a) {
        ++presses;
        if (a == 'x') a = 0;  // swallowed: never typed
    };
    f.show();
    QTest::mouseClick(qf::widget_of(b), ::Qt::LeftButton);
    QTest::mouseClick(qf::widget_of(c), ::Qt::LeftButton, {}, QPoint(7, 12));  // on the box
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(c.value(), 1);
    QWidget* tw = qf::widget_of(t);
    tw->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(t.has_focus());
    QTest::keyClicks(tw, "12x5");
    EXPECT_EQ(t.text(), "125");
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(presses, 4);
    // Code sets the widget without raising a second event.
    t.set_text("9");
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(static_cast<QLineEdit*>(tw)->text(), "9");
    f.unload();
}

// A log box's appends reach its widget once the handler that made them is over, one or many,
// with or without a cut of the oldest lines, mixed with a whole text set: the widget then
// shows what the whole text shown anew would, with the caret at the end; none of it comes
// back to the model as a user's edit.
TEST_F(Qt, AppendedTextShowsAsTheWholeTextWould) {
    Form f("F");
    f.set_scale_mode(ScaleMode::Pixels);
    auto& t = f.add<TextBox>("log");
    t.set_multi_line(true);
    t.move(10, 10, 300, 200);
    t.tail_limit = 2000;
    int changes = 0;
    t.on.change = [&] { ++changes; };
    f.show();
    QApplication::processEvents();
    auto* e = static_cast<QPlainTextEdit*>(qf::widget_of(t));
    QPlainTextEdit attendu;
    bool coupe = false;
    int ajouts = 0;
    for (int k = 0; k < 300; ++k) {
        // 1, 2, ... 6 appends in one handler; now and then the whole text set in the middle.
        for (int n = 0; n <= k % 6; ++n, ++ajouts) {
            t.append("  " + std::to_string(k) + " réponse ☺\r\n" + (n % 4 ? "" : "    suite\n"));
            coupe = coupe || t.last_append_cut();
            if (k % 50 == 9 && k % 6 >= 3 && n == 1) {
                t.set_text("repris\r\n");
                ++ajouts;
            }
        }
        QApplication::processEvents();
        attendu.setPlainText(QString::fromStdString(t.text()));
        ASSERT_EQ(e->toPlainText(), attendu.toPlainText()) << k;
        EXPECT_TRUE(e->textCursor().atEnd()) << k;
    }
    EXPECT_TRUE(coupe);
    EXPECT_EQ(changes, ajouts);
    // Shown anew as a whole (hidden and shown again), the log keeps its caret at the end.
    t.set_visible(false);
    t.set_visible(true);
    QApplication::processEvents();
    EXPECT_EQ(e->toPlainText(), attendu.toPlainText());
    EXPECT_TRUE(e->textCursor().atEnd());
    f.unload();
}

TEST_F(Qt, EscapeAndEnterAreTheFormsNotQts) {
    Form f("lptav");
    f.key_preview = true;
    auto& t = f.add<TextBox>("param", 0);
    t.move(150, 150, 1500, 300);
    std::vector<int> downs;
    f.on.key_down = [&](int16_t& k, int16_t s) { downs.push_back(k * 10 + s); };
    f.show();
    qf::widget_of(t)->setFocus();
    QApplication::processEvents();
    QTest::keyClick(qf::widget_of(t), ::Qt::Key_Escape);
    QTest::keyClick(qf::widget_of(t), ::Qt::Key_Return);
    QTest::keyClick(qf::widget_of(t), ::Qt::Key_F1);
    QTest::keyClick(qf::widget_of(t), ::Qt::Key_5, ::Qt::KeypadModifier);
    QTest::keyClick(qf::widget_of(t), ::Qt::Key_C, ::Qt::ShiftModifier);
    EXPECT_EQ(downs, (std::vector<int>{270, 130, 1120, 1010, 161, 671}));  // Shift goes down first
    EXPECT_TRUE(f.visible());
    EXPECT_TRUE(qf::window_of(f)->isVisible());
    f.unload();
}

TEST_F(Qt, ModalFormAnsweredByScriptWhileTimersTick) {
    Form main("PRES");
    auto& tim = main.add<Timer>("tim");
    int ticks = 0;
    tim.on.timer = [&] { ++ticks; };
    tim.set_interval(20);
    main.show();
    FormSlot<Form> dlg([] {
        auto f = std::make_unique<Form>("BRUT");
        f->add<CommandButton>("quitter").move(150, 150, 1500, 400);
        f->button("quitter").on.click = [p = f.get()] { p->hide(); };
        return f;
    });
    int activations = 0;
    main.on.activate = [&] { ++activations; };
    bool saw_modal = false;
    qf::qt_modal_host().scripts.push_back([&](Form& f) {
        saw_modal = qf::window_of(f)->isModal();
        int before = ticks;
        EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= before + 3; }, 2000));
        QTest::mouseClick(qf::widget_of(f.button("quitter")), ::Qt::LeftButton);
    });
    dlg->show_modal();
    EXPECT_TRUE(saw_modal);
    EXPECT_FALSE(dlg->visible());
    EXPECT_GE(ticks, 3);
    EXPECT_EQ(active_form(), &main);
    EXPECT_EQ(activations, 1) << "the main form is activated again after the modal form";
    // A window activation Qt reports for the form that is already active raises nothing.
    QEvent act(QEvent::WindowActivate);
    QApplication::sendEvent(qf::window_of(main), &act);
    EXPECT_EQ(activations, 1);
    dlg->unload();
    main.unload();
}

// F7 opens a modal form whose own keys pass the key watch meanwhile; the F7 that the
// button leaves then travels to its window: the form has had it already.
TEST_F(Qt, AKeyThatOpensAModalFormReachesItsFormOnce) {
    Form main("PRES");
    auto& b = main.add<CommandButton>("ouvrir");
    b.move(150, 150, 1500, 400);
    FormSlot<Form> dlg([] {
        auto f = std::make_unique<Form>("config");
        f->add<CommandButton>("annuler").move(150, 150, 1500, 400);
        return f;
    });
    main.key_preview = true;
    dlg->key_preview = true;
    int f7 = 0;
    std::vector<int> touches_dialogue;
    main.on.key_down = [&](int16_t& k, int16_t) {
        if (k == 118 && ++f7 <= 3) dlg->show_modal();
    };
    dlg->on.key_down = [&](int16_t& k, int16_t) {
        touches_dialogue.push_back(k);
        if (k == 27) dlg->hide();
    };
    main.show();
    qf::widget_of(b)->setFocus();
    QApplication::processEvents();
    // Scripts for a few showings, so that a form opened again ends too.
    for (int k = 0; k < 3; ++k)
        qf::qt_modal_host().scripts.push_back([&](Form& f) {
            QWidget* w = qf::widget_of(f.button("annuler"));
            w->setFocus();
            QTest::keyClick(w, ::Qt::Key_A);
            QTest::keyClick(w, ::Qt::Key_Escape);
        });
    QTest::keyClick(qf::widget_of(b), ::Qt::Key_F7);
    const std::size_t restants = qf::qt_modal_host().scripts.size();
    qf::qt_modal_host().scripts.clear();
    EXPECT_EQ(f7, 1);
    EXPECT_EQ(restants, 2u);
    EXPECT_EQ(touches_dialogue, (std::vector<int>{65, 27}));
    EXPECT_FALSE(dlg->visible());
    dlg->unload();
    main.unload();
}

// A button of a group that is already down still clicks, and stays down on screen.
TEST_F(Qt, AGroupedButtonAlreadyDownStillClicks) {
    Form f("PRES");
    f.set_scale_mode(ScaleMode::Pixels);
    auto& a = f.add<CommandButton>("bticono", 0);
    auto& b = f.add<CommandButton>("bticono", 1);
    a.move(10, 10, 60, 24);
    b.move(80, 10, 60, 24);
    for (CommandButton* k : {&a, &b}) {
        k->set_toggle(true);
        k->group = 1;
    }
    std::vector<int> clics;
    a.on.click = [&] { clics.push_back(0); };
    b.on.click = [&] { clics.push_back(1); };
    f.show();
    a.set_value(true);
    clics.clear();
    QTest::mouseClick(qf::widget_of(a), ::Qt::LeftButton);
    EXPECT_EQ(clics, std::vector<int>{0});
    EXPECT_TRUE(a.value());
    EXPECT_TRUE(static_cast<QPushButton*>(qf::widget_of(a))->isChecked());
    QTest::mouseClick(qf::widget_of(b), ::Qt::LeftButton);
    EXPECT_EQ(clics, (std::vector<int>{0, 1}));
    EXPECT_FALSE(a.value());
    EXPECT_TRUE(b.value());
    EXPECT_FALSE(static_cast<QPushButton*>(qf::widget_of(a))->isChecked());
    f.unload();
}

TEST_F(Qt, PicturePixelsDrawnInTheModelShowOnScreen) {
    Form f("Mosaik");
    f.set_scale_mode(ScaleMode::Pixels);
    auto& p = f.add<PictureBox>("IMA_QR");
    p.border_style = 0;
    p.move(16, 16, 200, 200);
    p.set_scale_mode(ScaleMode::Pixels);
    p.set_back_color(rgb(255, 255, 255));
    p.box(20, 30, 29, 39, 0, true);
    f.show();
    QImage shot = qf::widget_of(p)->grab().toImage();
    EXPECT_EQ(shot.pixelColor(25, 35), QColor(0, 0, 0));
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(255, 255, 255));
    EXPECT_EQ(p.point(25, 35), 0);
    // A mouse press on the picture arrives in the picture's scale with the button code.
    p.scale(0, 100, 100, 0);
    float gx = -1, gy = -1;
    int16_t gb = 0;
    p.on.mouse_down = [&](int16_t b, int16_t, float x, float y) { gb = b, gx = x, gy = y; };
    QTest::mousePress(qf::widget_of(p), ::Qt::RightButton, {}, QPoint(50, 150));
    EXPECT_EQ(gb, button::Right);
    EXPECT_FLOAT_EQ(gx, 25);
    EXPECT_FLOAT_EQ(gy, 25);
    f.unload();
}

TEST_F(Qt, ColourButtonShowsItsColourExactly) {
    Form f("config");
    struct Case {
        int r, g, b;
    };
    const Case cases[] = {{255, 0, 0}, {0, 0, 255}, {0, 0, 0}, {255, 255, 255}, {12, 200, 99}};
    int i = 0;
    for (Case c : cases) {
        auto& b = f.add<CommandButton>("bt_fond", i);
        b.move(150 + i * 600, 150, 540, 405);
        b.set_back_color(rgb(c.r, c.g, c.b));
        ++i;
    }
    auto& plain = f.add<CommandButton>("quitter");
    plain.move(150, 900, 1500, 405);
    f.show();
    i = 0;
    for (Case c : cases) {
        QImage shot = qf::widget_of(f.button("bt_fond", i))->grab().toImage();
        EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(c.r, c.g, c.b))
            << "button " << i;
        ++i;
    }
    // A colour set later shows at once; a button on the system face keeps the style's look.
    f.button("bt_fond", 0).set_back_color(rgb(0, 128, 0));
    QImage shot = qf::widget_of(f.button("bt_fond", 0))->grab().toImage();
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(0, 128, 0));
    EXPECT_TRUE(qf::widget_of(plain)->styleSheet().isEmpty());
    f.unload();
}

TEST_F(Qt, ControlsMovedOntoATabPageShowWithTheirPage) {
    Form f("lptav");
    f.set_width(6000);
    f.set_height(4500);
    // Made before the tab control and moved onto its page before the window exists.
    auto& champ = f.add<TextBox>("mmpas");
    auto& t = f.add<TabControl>("Tab1");
    t.move(120, 120, 5700, 4200);
    t.set_tabs(2);
    f.move_into(champ, t, 0);
    champ.move(300, 600, 1500, 300);
    auto& cadre = f.add<Frame>("cadre_SELAX");
    auto& b = cadre.add<CommandButton>("SELAX", 0);
    b.move(120, 300, 1200, 375);
    f.show();
    EXPECT_EQ(qf::widget_of(champ)->parentWidget()->parentWidget(), qf::widget_of(t))
        << "on the tab's page";
    EXPECT_TRUE(qf::widget_of(champ)->isVisible());
    f.move_into(cadre, t, 1);  // with its button, while the window is up
    cadre.move(300, 600, 2000, 1500);
    EXPECT_EQ(cadre.container(), &t);
    EXPECT_EQ(cadre.page(), 1);
    EXPECT_EQ(b.container(), &cadre);
    QWidget* wb = qf::widget_of(b);
    ASSERT_TRUE(wb);
    EXPECT_FALSE(wb->isVisible()) << "page 0 is in front";
    t.set_tab(1);
    EXPECT_TRUE(wb->isVisible());
    EXPECT_FALSE(qf::widget_of(champ)->isVisible());
    PixelRect r = b.pixel_rect();
    EXPECT_EQ(wb->geometry(), QRect(r.x, r.y, r.w, r.h));
    EXPECT_THROW(f.move_into(t, cadre, -1), suite::StepError)
        << "a container cannot go inside what it holds";
    EXPECT_THROW(f.move_into(cadre, b, -1), suite::StepError);
    f.unload();
}

namespace {
// Counts a widget's move events.
struct Moves : QObject {
    int n = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Move) ++n;
        return false;
    }
};
// Delivers what the window system queued, until it has nothing more to say.
void settle() {
    for (int k = 0; k < 4; ++k) QApplication::processEvents();
}
}  // namespace

// A window's place is its model's Left and Top (twips, the frame's outer corner): where the
// window system moves it, the model follows; the model's own moves, in two steps and to
// places between whole pixels, come back as nothing and leave the window at rest.
TEST_F(Qt, AWindowMovedReachesTheModelAndTheModelsMovesDoNotComeBack) {
    Form f("F");
    f.set_width(3000);
    f.set_height(2000);
    f.set_left(1000);
    f.set_top(2000);
    f.show();
    QWidget* w = qf::window_of(f);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    settle();
    EXPECT_EQ(w->pos(), QPoint(67, 133));
    EXPECT_EQ(f.left(), 1000);
    EXPECT_EQ(f.top(), 2000);

    Moves moves;
    w->installEventFilter(&moves);
    f.set_left(2990);
    f.set_top(4510);
    settle();
    EXPECT_EQ(f.left(), 2990);
    EXPECT_EQ(f.top(), 4510);
    EXPECT_EQ(w->pos(), QPoint(199, 301));
    const int seen = moves.n;
    settle();
    EXPECT_EQ(moves.n, seen) << "the window keeps moving";

    // The window manager moves it, as a user's drag does.
    w->windowHandle()->setFramePosition(QPoint(300, 200));
    settle();
    EXPECT_EQ(w->pos(), QPoint(300, 200));
    EXPECT_EQ(f.left(), 4500);
    EXPECT_EQ(f.top(), 3000);
    f.set_caption("Ailleurs");  // the window stays where it was put
    settle();
    EXPECT_EQ(w->pos(), QPoint(300, 200));

    // Minimised, its place is not where it will show again.
    w->setWindowState(::Qt::WindowMinimized);
    w->move(-32000, -32000);
    settle();
    EXPECT_EQ(f.left(), 4500);
    EXPECT_EQ(f.top(), 3000);
    w->removeEventFilter(&moves);
    f.unload();
}

namespace {
// Counts a widget's window state changes, and runs `meanwhile` at each.
struct StateChanges : QObject {
    int n = 0;
    std::function<void()> meanwhile;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::WindowStateChange) return false;
        ++n;
        if (meanwhile) meanwhile();
        return false;
    }
};
// Makes a window's native window anew, as Qt does when a GL child comes into it.
struct Remade : QWidget {
    static void remake(QWidget& w) {
        (w.*&Remade::destroy)(true, true);
        (w.*&Remade::create)(0, true, true);
    }
};
}  // namespace

// A window's state is its model's WindowState (0 normal, 1 minimised, 2 maximised): the
// model's shows when the form is shown and whenever it changes, never showing a hidden form;
// the window system's reaches the model once, with the window's geometry and one Resize,
// and does not come back. A maximised window's geometry is the model's while it lasts;
// restored, the window goes back to the model's geometry before it.
TEST_F(Qt, AWindowsStateIsItsModelsBothWays) {
    Form f("F");
    f.set_width(3000);
    f.set_height(1995);
    f.set_left(1500);
    f.set_top(1500);
    std::vector<int> resized;  // the model's state at each of its Resize events
    f.on.resize = [&] { resized.push_back(f.window_state()); };
    f.set_window_state(2);
    f.show();
    QWidget* w = qf::window_of(f);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    settle();
    const QRect normal(100, 100, 200, 133);
    EXPECT_TRUE(w->isMaximized());
    EXPECT_EQ(w->windowHandle()->windowStates(), ::Qt::WindowMaximized);
    EXPECT_EQ(w->frameGeometry(), w->screen()->availableGeometry());
    EXPECT_EQ(f.window_state(), 2);
    EXPECT_EQ(f.width(), w->width() * 15);
    EXPECT_EQ(f.height(), w->height() * 15);
    EXPECT_EQ(f.left(), 0);
    EXPECT_EQ(f.top(), 0);
    ASSERT_FALSE(resized.empty());
    EXPECT_EQ(resized, std::vector<int>(resized.size(), 2));

    StateChanges changes;
    w->installEventFilter(&changes);
    // The window manager restores it, minimises it, maximises it: the model follows each once.
    // The caption changed meanwhile, before the model has heard of it, leaves the window so.
    const auto by_the_system = [&](::Qt::WindowStates s, int model) {
        resized.clear();
        changes.n = 0;
        changes.meanwhile = [&] { f.set_caption(std::to_string(int(s))); };
        w->windowHandle()->setWindowStates(s);
        settle();
        changes.meanwhile = nullptr;
        EXPECT_EQ(f.window_state(), model);
        EXPECT_EQ(changes.n, 1) << "window state " << int(s);
        EXPECT_EQ(w->windowHandle()->windowStates(), s) << "the model's state came back";
        EXPECT_EQ(resized, std::vector<int>{model}) << "one Resize, the state and size at once";
    };
    by_the_system(::Qt::WindowNoState, 0);
    EXPECT_EQ(QRect(w->pos(), w->size()), normal);
    EXPECT_EQ(f.left(), 1500);
    EXPECT_EQ(f.top(), 1500);
    EXPECT_EQ(f.width(), 3000);
    EXPECT_EQ(f.height(), 1995);
    by_the_system(::Qt::WindowMinimized, 1);
    EXPECT_EQ(f.left(), 1500);
    EXPECT_EQ(f.top(), 1500);
    by_the_system(::Qt::WindowMaximized, 2);
    EXPECT_EQ(f.left(), 0);
    EXPECT_EQ(f.top(), 0);
    EXPECT_EQ(f.width(), w->width() * 15);
    EXPECT_EQ(f.height(), w->height() * 15);
    by_the_system(::Qt::WindowNoState, 0);

    // The model's own: a minimised window maximised again, as a key of the program does;
    // restored; and a hidden form's state waits for the form to show.
    const auto by_the_model = [&](int model, ::Qt::WindowStates s) {
        changes.n = 0;
        f.set_window_state(model);
        settle();
        EXPECT_EQ(w->windowState() & ~::Qt::WindowActive, s) << "model state " << model;
        EXPECT_EQ(f.window_state(), model);
        EXPECT_EQ(changes.n, 1) << "model state " << model;
    };
    by_the_model(1, ::Qt::WindowMinimized);
    by_the_model(2, ::Qt::WindowMaximized);
    EXPECT_EQ(w->frameGeometry(), w->screen()->availableGeometry());
    EXPECT_EQ(f.width(), w->width() * 15);
    Remade::remake(*w);
    settle();
    EXPECT_TRUE(w->windowHandle()->isVisible());
    EXPECT_EQ(w->windowHandle()->windowStates(), ::Qt::WindowMaximized);
    by_the_model(0, ::Qt::WindowNoState);
    EXPECT_EQ(QRect(w->pos(), w->size()), normal) << "the window made anew forgot its place";
    f.hide();
    settle();
    by_the_model(2, ::Qt::WindowMaximized);
    EXPECT_FALSE(w->isVisible());
    f.show();
    settle();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->isMaximized());
    EXPECT_EQ(f.window_state(), 2);
    // Closed as soon as the window system has restored it: the close sees the window restored.
    int16_t at_close = -1;
    f.on.query_unload = [&](int16_t&, int16_t) { at_close = f.window_state(); };
    changes.meanwhile = [&] {
        w->removeEventFilter(&changes);
        w->close();
    };
    w->windowHandle()->setWindowStates(::Qt::WindowNoState);
    settle();
    EXPECT_EQ(at_close, 0);
    EXPECT_FALSE(f.loaded());
}

TEST_F(Qt, VbFiltersBecomeQtNameFilters) {
    EXPECT_EQ(qf::name_filters("Tous|*.*|Usinage (upa)|*.UPA;*.NC"),
              (QStringList{"Tous (*.*)", "Usinage (upa) (*.UPA *.NC)"}));
}

// The tab strip is sized from its tabs, which a program sets after placing the control
// (and may remove later): every tab must stay on screen and switch its page on a click.
TEST_F(Qt, TabStripShowsEveryTabAndAClickSwitchesThePage) {
    Form f("F");
    f.set_scale_mode(ScaleMode::Pixels);
    f.set_width(640 * 15);
    f.set_height(480 * 15);
    auto& t = f.add<TabControl>("TABS");
    t.move(10, 10, 600, 400);
    t.set_tabs(4);
    const char* captions[] = {"Envoyer DIAG", "UpDate", "Expert", "COM"};
    for (int k = 0; k < 4; ++k) t.set_tab_caption(k, captions[k]);
    auto& onpage = t.page(2).add<CommandButton>("on2");
    onpage.move(20, 60, 100, 30);
    int clicks = 0;
    t.on.click = [&] { ++clicks; };
    f.show();
    QApplication::processEvents();
    auto* bar = qf::widget_of(t)->findChild<QTabBar*>();
    ASSERT_TRUE(bar);
    ASSERT_EQ(bar->count(), 4);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_GE(bar->height(), bar->sizeHint().height());
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(bar->rect().contains(bar->tabRect(k))) << k;
    QTest::mouseClick(bar, ::Qt::LeftButton, {}, bar->tabRect(2).center());
    EXPECT_EQ(t.tab(), 2);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(qf::widget_of(onpage)->isVisible());

    // Removing tabs once shown keeps the rest reachable.
    t.remove_tab(3);
    t.remove_tab(2);
    QApplication::processEvents();
    ASSERT_EQ(bar->count(), 2);
    EXPECT_GE(bar->height(), bar->sizeHint().height());
    QTest::mouseClick(bar, ::Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(t.tab(), 1);
    QTest::mouseClick(bar, ::Qt::LeftButton, {}, bar->tabRect(0).center());
    EXPECT_EQ(t.tab(), 0);
    f.unload();
}

// Qt's own buttons and messages follow the user's language: French under a French locale
// (the suite's users'), Qt's English otherwise.
TEST_F(Qt, QtsOwnTextsFollowAFrenchLocale) {
    const bool french = QLocale::system().language() == QLocale::French;
    EXPECT_EQ(qf::install_qt_translations(), french);
    const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
    const QString host = QCoreApplication::translate("QAbstractSocket", "Host not found");
    if (french) {
        EXPECT_EQ(cancel.toStdString(), "Annuler");
        EXPECT_NE(host.toStdString(), "Host not found");
    } else {
        EXPECT_EQ(cancel.toStdString(), "Cancel");
    }
}
