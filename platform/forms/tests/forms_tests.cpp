// Headless rules of the forms layer: events on code and user changes, re-entrancy,
// option groups, lists, arrays, focus, keys, timers, life cycle, geometry, dialogs.
#include <unistd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>

#include <QString>

#include "suite/forms.hpp"
#include "suite/host.hpp"

using namespace suite::forms;

namespace {

// A form with one control of each value-bearing kind, logging every event as "name:event".
struct Fixture {
    Form f{"F"};
    std::vector<std::string> log;
    Fixture() {
        f.add<TextBox>("txt");
        f.add<Label>("lbl");
        f.add<CheckBox>("chk");
        f.add<CheckBox>("chk3").set_style(CheckBox::Style::ThreeD);
        auto& fr = f.add<Frame>("fr");
        for (int i : {0, 1, 2}) f.add<OptionButton>("opt", i);
        fr.add<OptionButton>("inner", 0);
        fr.add<OptionButton>("inner", 1);
        auto& cb = f.add<ComboBox>("cmb");
        for (auto s : {"a", "b", "c"}) cb.add_item(s);
        auto& lb = f.add<ListBox>("lst");
        for (auto s : {"x", "y"}) lb.add_item(s);
        auto& sl = f.add<Slider>("sld");
        sl.set_max(100);
        auto& tb = f.add<CommandButton>("tog");
        tb.set_toggle(true);
        f.add<CommandButton>("btn");
        f.add<TabControl>("tabs").set_tabs(3);
        for (Control* c : f.controls()) hook(*c);
        f.load();
    }
    void hook(Control& c) {
        std::string n = c.display_name();
        c.on.click = [this, n] { log.push_back(n + ":click"); };
        c.on.change = [this, n] { log.push_back(n + ":change"); };
        c.on.got_focus = [this, n] { log.push_back(n + ":got"); };
        c.on.lost_focus = [this, n] { log.push_back(n + ":lost"); };
    }
    std::vector<std::string> take() { return std::exchange(log, {}); }
};

using V = std::vector<std::string>;

}  // namespace

// Every property change raises its event once, the same for code and user, and an
// identical write raises nothing.
TEST(FormsEvents, CodeAndUserChangesRaiseOneEventOnlyOnChange) {
    struct Case {
        const char* what;
        std::function<void(Form&)> act;
        V expect;
    };
    std::vector<Case> cases = {
        {"text set", [](Form& f) { f.text("txt").set_text("12"); }, {"txt:change"}},
        {"text same", [](Form& f) { f.text("txt").set_text(""); }, {}},
        {"caption", [](Form& f) { f.label("lbl").set_caption("x"); }, {"lbl:change"}},
        {"check code", [](Form& f) { f.check("chk").set_value(1); }, {"chk:click"}},
        {"check same", [](Form& f) { f.check("chk").set_value(0); }, {}},
        {"check user", [](Form& f) { f.check("chk").user_click(); }, {"chk:click"}},
        {"check grey", [](Form& f) { f.check("chk").set_value(2); }, {"chk:click"}},
        {"3d check", [](Form& f) { f.check("chk3").set_checked(true); }, {"chk3:click"}},
        {"combo index", [](Form& f) { f.combo("cmb").set_list_index(1); }, {"cmb:click"}},
        {"combo same", [](Form& f) { f.combo("cmb").set_list_index(-1); }, {}},
        {"combo by text", [](Form& f) { f.combo("cmb").set_text("c"); }, {"cmb:click"}},
        {"list index", [](Form& f) { f.list("lst").set_list_index(0); }, {"lst:click"}},
        {"slider", [](Form& f) { f.slider("sld").set_value(40); }, {"sld:change"}},
        {"slider same", [](Form& f) { f.slider("sld").set_value(0); }, {}},
        {"slider drag",
         [](Form& f) { f.slider("sld").user_scroll(7); },
         {"sld:change", "sld:scroll"}},
        {"option", [](Form& f) { f.option("opt", 1).set_value(true); }, {"opt(1):click"}},
        {"option false", [](Form& f) { f.option("opt", 1).set_value(false); }, {}},
        {"toggle", [](Form& f) { f.button("tog").set_value(true); }, {"tog:click"}},
        {"push value", [](Form& f) { f.button("btn").set_value(true); }, {"btn:click"}},
        {"push user", [](Form& f) { f.button("btn").user_click(); }, {"btn:click"}},
        {"tab", [](Form& f) { f.tab("tabs").set_tab(2); }, {"tabs:click"}},
        {"tab same", [](Form& f) { f.tab("tabs").set_tab(0); }, {}},
    };
    for (const auto& c : cases) {
        Fixture fx;
        fx.f.slider("sld").on.scroll = [&] { fx.log.push_back("sld:scroll"); };
        c.act(fx.f);
        EXPECT_EQ(fx.take(), c.expect) << c.what;
    }
}

TEST(FormsEvents, HandlersRunReentrantlyAndTerminateOnIdenticalWrites) {
    Fixture fx;
    Form& f = fx.f;
    // Two boxes mirroring each other: each change writes the other; the echo of an equal
    // value raises nothing, so the chain stops.
    auto& a = f.text("txt");
    auto& b = f.add<TextBox>("mirror");
    std::vector<std::string> order;
    a.on.change = [&] {
        order.push_back("a>" + a.text());
        b.set_text(a.text());
        order.push_back("a<");
    };
    b.on.change = [&] {
        order.push_back("b>" + b.text());
        a.set_text(b.text());
        order.push_back("b<");
    };
    a.set_text("5");
    EXPECT_EQ(order, (V{"a>5", "b>5", "b<", "a<"}));
    // A handler that clicks another control runs it inside its own call.
    order.clear();
    f.check("chk").on.click = [&] {
        order.push_back("chk");
        f.combo("cmb").set_list_index(2);
        order.push_back("chk end");
    };
    f.combo("cmb").on.click = [&] { order.push_back("cmb " + f.combo("cmb").text()); };
    f.check("chk").user_click();
    EXPECT_EQ(order, (V{"chk", "cmb c", "chk end"}));
}

// A log box: each append adds at the end and raises Change, the caret follows the end, the
// length counts characters, and past its limit the box keeps the newest whole lines.
TEST(FormsEvents, AppendKeepsABoundedTailOfWholeLines) {
    Form f("F");
    auto& t = f.add<TextBox>("log");
    t.set_multi_line(true);
    int changes = 0;
    t.on.change = [&] { ++changes; };
    t.set_text("début\r\n");
    t.append("été ☺\r\n");
    EXPECT_EQ(t.text(), "début\r\nété ☺\r\n");
    EXPECT_EQ(t.length(), 14);
    EXPECT_EQ(t.sel_start(), 14);
    EXPECT_EQ(changes, 2);
    t.append("");
    EXPECT_EQ(changes, 2);

    t.tail_limit = 1000;
    std::string tout = t.text();
    int coupes = 0;
    for (int k = 0; k < 500; ++k) {
        const std::string ligne = "ligne " + std::to_string(k) + " é\r\n";
        tout += ligne;
        t.append(ligne);
        coupes += t.last_append_cut();
        ASSERT_LE(t.text().size(), 1000u);
        EXPECT_EQ(t.last_append(), ligne);
        EXPECT_EQ(t.length(), int(QString::fromStdString(t.text()).toUcs4().size()));
        EXPECT_EQ(t.sel_start(), t.length());
        // The newest text, from the start of a line.
        ASSERT_TRUE(tout.ends_with(t.text()));
        if (coupes > 0) {
            EXPECT_TRUE(t.text().starts_with("ligne ")) << t.text().substr(0, 20);
        }
    }
    EXPECT_EQ(changes, 502);
    // Half the limit goes at each cut: few cuts, and never less than a quarter kept.
    EXPECT_GT(coupes, 0);
    EXPECT_LT(coupes, 500 * 16 / 500 + 2);
    EXPECT_GE(t.text().size(), 250u);

    // A line longer than the limit is cut within, never inside a character.
    std::string long_(3000, 'x');
    for (std::size_t k = 1; k < long_.size(); k += 7) long_.replace(k, 2, "é");
    t.append(long_);
    EXPECT_LE(t.text().size(), 1000u);
    EXPECT_TRUE(long_.ends_with(t.text()));
    EXPECT_NE(static_cast<unsigned char>(t.text()[0]) & 0xC0, 0x80);
    EXPECT_EQ(t.length(), int(QString::fromStdString(t.text()).toUcs4().size()));
}

TEST(FormsEvents, OptionGroupsClearSiblingsSilentlyAndAllowNone) {
    Fixture fx;
    Form& f = fx.f;
    EXPECT_FALSE(f.option("opt", 0).value() || f.option("opt", 1).value() ||
                 f.option("opt", 2).value());
    f.option("opt", 0).set_value(true);
    f.option("inner", 1).set_value(true);  // another container: its own group
    fx.take();
    f.option("opt", 2).user_click();
    EXPECT_EQ(fx.take(), V{"opt(2):click"});
    EXPECT_FALSE(f.option("opt", 0).value());
    EXPECT_TRUE(f.option("opt", 2).value());
    EXPECT_TRUE(f.option("inner", 1).value());
    f.option("opt", 2).user_click();  // already selected: nothing
    f.option("opt", 2).set_value(false);
    EXPECT_EQ(fx.take(), V{});
    EXPECT_FALSE(f.option("opt", 2).value());  // none selected
    // Grouped two-state buttons release each other the same way.
    auto& g1 = f.add<CommandButton>("g", 1);
    auto& g2 = f.add<CommandButton>("g", 2);
    for (auto* g : {&g1, &g2}) g->set_toggle(true), g->group = 7;
    g1.set_value(true);
    g2.user_click();
    EXPECT_FALSE(g1.value());
    EXPECT_TRUE(g2.value());
    g2.user_click();  // a grouped button stays down
    EXPECT_TRUE(g2.value());
}

TEST(FormsValues, ListsChecksSlidersRejectValuesTheyCannotHold) {
    Fixture fx;
    Form& f = fx.f;
    auto& cmb = f.combo("cmb");
    EXPECT_EQ(cmb.list_index(), -1);
    EXPECT_THROW(cmb.set_list_index(3), suite::StepError);
    EXPECT_THROW(cmb.set_list_index(-2), suite::StepError);
    EXPECT_THROW(cmb.set_text("zz"), suite::StepError);
    EXPECT_THROW(cmb.list(5), suite::StepError);
    cmb.set_list_index(1);
    cmb.remove_item(1);  // the chosen entry goes: none chosen, silently
    EXPECT_EQ(cmb.list_index(), -1);
    EXPECT_EQ(cmb.text(), "");
    EXPECT_THROW(f.check("chk").set_value(3), suite::StepError);
    EXPECT_THROW(f.check("chk").set_value(-1), suite::StepError);
    f.check("chk3").set_value(1);  // the 3D kind holds -1 for true
    EXPECT_EQ(f.check("chk3").value(), -1);
    f.check("chk").set_value(2);
    f.check("chk").user_click();  // greyed -> unchecked
    EXPECT_EQ(f.check("chk").value(), 0);
    EXPECT_THROW(f.slider("sld").set_value(101), suite::StepError);
    EXPECT_THROW(f.tab("tabs").set_tab(3), suite::StepError);
    // A failed assignment leaves the value as it was, and a guarded step goes on.
    f.combo("cmb").set_list_index(0);
    EXPECT_FALSE(suite::step([&] { f.combo("cmb").set_list_index(9); }));
    EXPECT_EQ(f.combo("cmb").list_index(), 0);
}

TEST(FormsArrays, SparseArraysAndMissingElementsAreSkippableErrors) {
    Form f("BRUT");
    for (int i : {3, 4, 5}) f.add<CommandButton>("trf", i).set_caption("= Z");
    auto& arr = f.array("trf");
    EXPECT_EQ(arr.lbound(), 3);
    EXPECT_EQ(arr.ubound(), 5);
    EXPECT_EQ(arr.count(), 3u);
    EXPECT_THROW(f.button("trf", 0), suite::StepError);
    EXPECT_THROW(f.button("trf"), suite::StepError);   // an array needs an index
    EXPECT_THROW(f.text("trf", 3), suite::StepError);  // wrong kind
    EXPECT_THROW(f.add<Label>("trf", 4), suite::StepError);
    EXPECT_THROW(f.add<Label>("trf"), suite::StepError);
    // Steps of a procedure: the missing element's step is skipped, the others run.
    int done = 0;
    for (int i : {0, 3, 2, 5}) done += suite::step([&] { f.button("trf", i).set_caption("X"); });
    EXPECT_EQ(done, 2);
    EXPECT_EQ(f.button("TRF", 5).caption(), "X");  // names are case-insensitive
    // Array-wide handlers get the index; an element's own handler takes precedence.
    std::vector<int> hits;
    arr.on.click = [&](int i) { hits.push_back(i); };
    f.button("trf", 4).on.click = [&] { hits.push_back(-4); };
    f.add<CommandButton>("trf", 9);  // added later: served by the array handler too
    for (int i : {3, 4, 9}) f.button("trf", i).user_click();
    EXPECT_EQ(hits, (std::vector<int>{3, -4, 9}));
    f.remove("trf", 9);
    EXPECT_FALSE(arr.contains(9));
}

TEST(FormsFocus, SetFocusRaisesLostThenGotHeadless) {
    Fixture fx;
    Form& f = fx.f;
    f.text("txt").set_focus();
    f.check("chk").set_focus();
    f.check("chk").set_focus();  // already there: nothing
    EXPECT_EQ(fx.take(), (V{"txt:got", "txt:lost", "chk:got"}));
    EXPECT_TRUE(f.check("chk").has_focus());
    EXPECT_THROW(f.label("lbl").set_focus(), suite::StepError);
    f.text("txt").set_visible(false);
    EXPECT_THROW(f.text("txt").set_focus(), suite::StepError);
    EXPECT_FALSE(f.text("txt").visible());
    // Flags read back as set, whatever the window: the form was never shown.
    EXPECT_TRUE(f.check("chk").visible());
    EXPECT_FALSE(f.visible());
}

TEST(FormsKeys, KeyRoutingWithKeyPreview) {
    struct Case {
        const char* what;
        bool preview;
        int16_t form_down_sets;  // -1: leave the code
        int16_t ctl_press_sets;  // -1: leave the character
        V expect;
        std::string text_after;
    };
    std::vector<Case> cases = {
        {"preview",
         true,
         -1,
         -1,
         {"F:down 65", "txt:down 65", "F:press 97", "txt:press 97", "F:up 65", "txt:up 65"},
         "a"},
        {"no preview", false, -1, -1, {"txt:down 65", "txt:press 97", "txt:up 65"}, "a"},
        {"form swallows down",
         true,
         0,
         -1,
         {"F:down 65", "F:press 97", "txt:press 97", "F:up 65", "txt:up 65"},
         "a"},
        {"control swallows char",
         true,
         -1,
         0,
         {"F:down 65", "txt:down 65", "F:press 97", "txt:press 97", "F:up 65", "txt:up 65"},
         ""},
    };
    for (const auto& c : cases) {
        Form f("F");
        auto& t = f.add<TextBox>("txt");
        f.load();
        f.key_preview = c.preview;
        V log;
        f.on.key_down = [&](int16_t& k, int16_t) {
            log.push_back("F:down " + std::to_string(k));
            if (c.form_down_sets >= 0) k = c.form_down_sets;
        };
        f.on.key_press = [&](int16_t& a) { log.push_back("F:press " + std::to_string(a)); };
        f.on.key_up = [&](int16_t& k, int16_t) { log.push_back("F:up " + std::to_string(k)); };
        t.on.key_down = [&](int16_t& k, int16_t) {
            log.push_back("txt:down " + std::to_string(k));
        };
        t.on.key_press = [&](int16_t& a) {
            log.push_back("txt:press " + std::to_string(a));
            if (c.ctl_press_sets >= 0) a = c.ctl_press_sets;
        };
        t.on.key_up = [&](int16_t& k, int16_t) { log.push_back("txt:up " + std::to_string(k)); };
        t.set_focus();
        f.type_key(key::A, 0, 'a');
        EXPECT_EQ(log, c.expect) << c.what;
        EXPECT_EQ(t.text(), c.text_after) << c.what;
    }
}

TEST(FormsKeys, NoKeyPressAfterKeyDownHidesTheFormOrMovesTheFocus) {
    Form f("F");
    auto& a = f.add<TextBox>("a");
    auto& b = f.add<TextBox>("b");
    f.key_preview = true;
    f.show();
    int presses = 0;
    f.on.key_press = [&](int16_t&) { ++presses; };
    f.on.key_down = [&](int16_t& k, int16_t) {
        if (k == key::Return) b.set_focus();
        if (k == key::Escape) f.hide();
    };
    a.set_focus();
    f.type_key(key::Return, 0, 13);
    EXPECT_EQ(presses, 0);
    EXPECT_TRUE(b.has_focus());
    f.type_key(key::Escape, 0, 27);
    EXPECT_EQ(presses, 0);
    f.show();
    f.type_key(key::Space, 0, 32);
    EXPECT_EQ(presses, 1);
    // Menu shortcuts come before the form's KeyDown.
    auto& m = f.add<Menu>("mnu3d");
    auto& open = m.add<Menu>("mnu_ouvrir");
    open.shortcut_key = 'O';
    open.shortcut_shift = mask::Ctrl;
    int opened = 0, downs = 0;
    open.on.click = [&] { ++opened; };
    f.on.key_down = [&](int16_t&, int16_t) { ++downs; };
    EXPECT_EQ(f.type_key('O', mask::Ctrl), 0);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(downs, 0);
}

TEST(FormsKeys, TypingEditsTheFocusedBoxWithOneChangePerCharacter) {
    Form f("F");
    auto& t = f.add<TextBox>("t");
    int changes = 0;
    t.on.change = [&] { ++changes; };
    t.set_focus();
    f.type_text("12,5");
    EXPECT_EQ(t.text(), "12,5");
    EXPECT_EQ(changes, 4);
    f.type_key(key::Back, 0, 8);
    f.type_key(key::Home);
    f.type_key(key::Delete);
    EXPECT_EQ(t.text(), "2,");
    t.select_all();
    f.type_text("é");
    EXPECT_EQ(t.text(), "é");
}

TEST(FormsTimers, TimersFireByHandAndOnTheHeadlessClock) {
    Form f("F");
    auto& fast = f.add<Timer>("tim");
    auto& slow = f.add<Timer>("no_dess");
    fast.set_interval(20);
    slow.set_interval(300);
    V log;
    fast.on.timer = [&] { log.push_back("tim"); };
    slow.on.timer = [&] {
        log.push_back("no_dess");
        slow.set_enabled(false);  // a one-shot
    };
    advance_time(100);
    EXPECT_TRUE(log.empty()) << "timers of a form not loaded do not run";
    f.load();
    fast.tick();
    EXPECT_EQ(log, V{"tim"});
    log.clear();
    advance_time(305);
    EXPECT_EQ(std::count(log.begin(), log.end(), "tim"), 15);
    EXPECT_EQ(std::count(log.begin(), log.end(), "no_dess"), 1);
    EXPECT_EQ(log[15], "no_dess") << "at 300 ms the longer timer comes after the 15th tick";
    log.clear();
    EXPECT_THROW(fast.set_interval(70000), suite::StepError);
    f.unload();
    advance_time(100);
    EXPECT_TRUE(log.empty());
}

namespace {
// A dialog built by its factory: design state each time it is loaded.
struct Dialog : Form {
    V& log;
    explicit Dialog(V& l) : Form("dlg"), log(l) {
        add<TextBox>("param", 0).set_text("design");
        add<CommandButton>("quitter").on.click = [this] { hide(); };
        on.load = [this] { log.push_back("dlg:load"); };
        on.activate = [this] { log.push_back("dlg:activate"); };
        on.deactivate = [this] { log.push_back("dlg:deactivate"); };
        on.resize = [this] { log.push_back("dlg:resize"); };
        on.query_unload = [this](int16_t& cancel, int16_t mode) {
            log.push_back("dlg:query " + std::to_string(mode));
            if (mode == unload_mode::ControlMenu) {
                cancel = 1;  // the close box only hides it
                hide();
            }
        };
        on.unload = [this](int16_t&) { log.push_back("dlg:unload"); };
    }
};
}  // namespace

TEST(FormsLifeCycle, LoadShowModalActivateAndUnloadToDesignState) {
    V log;
    FormSlot<Dialog> dlg([&] { return std::make_unique<Dialog>(log); });
    Form main("PRES");
    main.on.activate = [&] { log.push_back("main:activate"); };
    main.on.deactivate = [&] { log.push_back("main:deactivate"); };
    main.show();
    ScriptedModalHost host;
    ModalHost* prev = set_modal_host(&host);
    host.scripts.push_back([&](Form& f) {
        f.text("param", 0).set_text("typed");
        f.button("quitter").user_click();
    });
    dlg->show_modal();
    EXPECT_EQ(log, (V{"main:activate", "dlg:load", "dlg:resize", "main:deactivate", "dlg:activate",
                      "dlg:deactivate", "main:activate"}));
    EXPECT_EQ(active_form(), &main);
    EXPECT_EQ(dlg->text("param", 0).text(), "typed") << "hidden, not unloaded: values stay";
    log.clear();
    // The close box is cancelled by the handler, which hides the form instead.
    host.scripts.push_back([](Form& f) { EXPECT_FALSE(f.user_close()); });
    dlg->show_modal();
    EXPECT_TRUE(dlg.loaded());
    EXPECT_EQ(log, (V{"main:deactivate", "dlg:activate", "dlg:query 0", "dlg:deactivate",
                      "main:activate"}));
    // A script that leaves the form open: the host hides it and says so.
    dlg->show_modal();
    EXPECT_EQ(host.log.back(), "left open: dlg");
    // Unload from inside one of the form's own handlers: the instance lives until the handler
    // returns, and the next use starts from the design state.
    log.clear();
    dlg->button("quitter").on.click = [&] { dlg->unload(); };
    dlg->button("quitter").user_click();
    EXPECT_FALSE(dlg.loaded());
    EXPECT_EQ(log, (V{"dlg:query 1", "dlg:unload"}));
    EXPECT_EQ(dlg->text("param", 0).text(), "design");
    set_modal_host(prev);
}

TEST(FormsGeometry, ReadsBackAsSetInTheContainerScale) {
    Form f("F");
    f.set_width(9540);
    f.set_height(5655);
    auto& b = f.add<CommandButton>("quitter");
    b.move(3135, 5040, 1575, 405);
    EXPECT_EQ(b.left(), 3135);
    EXPECT_EQ(b.pixel_rect(), (PixelRect{209, 336, 105, 27}));
    // A frame's controls are placed from the frame's corner, in the form's scale.
    auto& fr = f.add<Frame>("Frame4");
    fr.move(150, 75, 3800, 1605);
    auto& c = fr.add<CheckBox>("OPT", 93);
    c.move(150, 300, 3000, 255);
    EXPECT_EQ(c.pixel_rect(), (PixelRect{10, 20, 200, 17}));
    // Pixels: the same places, other numbers.
    f.set_scale_mode(ScaleMode::Pixels);
    EXPECT_DOUBLE_EQ(b.left(), 209);
    EXPECT_DOUBLE_EQ(c.top(), 20);
    EXPECT_EQ(b.pixel_rect(), (PixelRect{209, 336, 105, 27}));
    // A picture box with a user scale in millimetres, Y upwards.
    auto& pic = f.add<PictureBox>("simi", 0);
    pic.move(0, 0, 200, 100);  // pixels
    pic.scale(-50, 25, 50, -25);
    auto& zl = pic.add<Shape>("ZL", 0);
    zl.move(-10.3, 12.7, 20.6, 5.1);
    EXPECT_DOUBLE_EQ(zl.left(), -10.3);
    EXPECT_DOUBLE_EQ(zl.width(), 20.6);
    EXPECT_EQ(zl.pixel_rect(), (PixelRect{79, 25, 41, 10}));
    EXPECT_DOUBLE_EQ(pic.x_from_pixels(100), 0);
    EXPECT_DOUBLE_EQ(pic.y_from_pixels(0), 25);
}

// What the window system reports of a form's window (the user maximised, minimised, moved or
// sized it) reaches the model at once: the Resize handler sees the new state and size
// together, raised once, and only when the state or the size changed.
TEST(FormsGeometry, TheWindowsReportChangesStateAndGeometryWithOneResize) {
    Form f("F");
    f.move(1500, 1500, 3000, 2000);
    std::vector<std::array<double, 5>> seen;
    f.on.resize = [&] {
        seen.push_back({double(f.window_state()), f.left(), f.top(), f.width(), f.height()});
    };
    f.show();
    seen.clear();
    f.user_window(2, 0, 0, 19200, 15360);
    EXPECT_EQ(seen, (std::vector<std::array<double, 5>>{{2, 0, 0, 19200, 15360}}));
    f.user_window(2, 0, 0, 19200, 15360);
    f.user_window(0, 1500, 1500, 19200, 15360);  // restored: the state alone
    f.user_window(0, 3000, 1500, 19200, 15360);  // moved: no Resize
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen.back()[0], 0);
    EXPECT_EQ(f.left(), 3000);
    EXPECT_THROW(f.user_window(3, 0, 0, 10, 10), suite::StepError);
    EXPECT_THROW(f.user_window(0, 0, 0, -1, 10), suite::StepError);
    EXPECT_EQ(f.window_state(), 0);
    EXPECT_EQ(f.width(), 19200);
}

TEST(FormsGridAndTabs, GridCellsSelectionAndTabPages) {
    Form f("BRUT");
    auto& g = f.add<FlexGrid>("GRILL");
    g.set_rows(17);
    g.set_cols(3);
    g.set_col_width(0, 3100);
    for (int r = 1; r <= 16; ++r) g.set_text_matrix(r, 0, "T" + std::to_string(r));
    int moves = 0, clicks = 0;
    g.on.row_col_change = [&] { ++moves; };
    g.on.click = [&] { ++clicks; };
    g.set_row(16);
    g.set_col(2);
    g.set_row_sel(3);
    g.set_row(16);  // same row: the selection collapses, no event
    EXPECT_EQ(moves, 2);
    EXPECT_EQ(g.row_sel(), 16);
    g.set_text("4.5");
    EXPECT_EQ(g.text_matrix(16, 2), "4.5");
    EXPECT_THROW(g.set_row(17), suite::StepError);
    EXPECT_THROW(g.text_matrix(0, 3), suite::StepError);
    g.user_click_cell(5, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(g.col(), 1);
    g.set_cols(4);
    EXPECT_EQ(g.text_matrix(16, 2), "4.5") << "cells keep their place when columns are added";
    EXPECT_EQ(g.col_width(0), 3100);

    auto& tabs = f.add<TabControl>("TABS");
    tabs.set_tabs(4);
    auto& on3 = tabs.page(3).add<Frame>("CADRE", 4);
    EXPECT_EQ(on3.page(), 3);
    int prev = -1;
    tabs.on.click = [&] { prev = tabs.previous_tab(); };
    tabs.set_tab(3);
    EXPECT_EQ(prev, 0);
    tabs.remove_tab(3);
    tabs.remove_tab(2);
    EXPECT_EQ(tabs.tabs(), 2);
    EXPECT_EQ(tabs.tab(), 1);
    EXPECT_EQ(on3.page(), -2);
}

TEST(FormsDialogs, CommonDialogsAskTheServiceAndCancelAsAnError) {
    ScriptedDialogs d;
    DialogService* prev = set_dialogs(&d);
    Form f("Mosaik");
    auto& dial = f.add<CommonDialog>("DIAL");
    dial.filter = "Tous|*.*|DXF  (*.dxf)|*.dxf";
    dial.filter_index = 2;
    dial.title = "DAO";
    d.files.push_back(FileDialogAnswer{"/tmp/a b/piece.dxf", 2});
    EXPECT_TRUE(dial.show_open());
    EXPECT_EQ(dial.file_name, "/tmp/a b/piece.dxf");
    EXPECT_EQ(dial.file_title, "piece.dxf");
    EXPECT_EQ(d.file_requests.back().filter_index, 2);
    dial.cancel_error = true;
    EXPECT_THROW(dial.show_save(), DialogCancelled);
    EXPECT_FALSE(suite::step([&] { dial.show_open(); }));
    d.colors.push_back(rgb(1, 2, 3));
    EXPECT_TRUE(dial.show_color());
    EXPECT_EQ(dial.color, 0x030201u);
    d.fonts.push_back(Font{"Courier New", 12, true});
    EXPECT_TRUE(dial.show_font());
    EXPECT_EQ(dial.chosen_font.name, "Courier New");
    EXPECT_EQ(d.log, (V{"open: DAO", "save: DAO", "open: DAO", "color", "font"}));
    set_dialogs(prev);
    // Message boxes go through the kit's host services.
    suite::HeadlessHost h;
    suite::ScopedHost scoped(h);
    h.answers.push_back(suite::MsgAnswer::Cancel);
    EXPECT_EQ(suite::host().message_box("Fichier introuvable", suite::MsgButtons::OkCancel),
              suite::MsgAnswer::Cancel);
}

TEST(FormsValues, FontsAndColoursReadBackAsSet) {
    Form f("F");
    auto& t = f.add<TextBox>("CHEMIN");
    t.set_font(Font{"Courier New", 12, true});
    EXPECT_EQ(t.font().name, "Courier New");
    EXPECT_FLOAT_EQ(t.font().size, 12);
    t.set_fore_color(qb_color(12));
    EXPECT_EQ(t.fore_color(), 0x0000FFu) << "light red as 0x00BBGGRR";
    EXPECT_EQ(resolve_color(syscolor::Window), 0xFFFFFFu);
    f.set_mouse_pointer(MousePointer::Hourglass);
    EXPECT_EQ(f.mouse_pointer(), MousePointer::Hourglass);
}

TEST(FormsLists, FileListShowsMatchingFilesCaseInsensitively) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("forms_filelist_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "sub.zip");
    for (auto n : {"b.ZIP", "a.zip", "DEBUG_V10x.TXT", "other.txt"}) std::ofstream(dir / n) << "x";
    Form f("FTP");
    auto& l = f.add<FileListBox>("File_UP");
    l.multi_select = 2;
    l.set_pattern("*.ZIP;DEBUG_V10*.TXT");
    l.set_path(dir.string());
    EXPECT_EQ(l.items(), (V{"a.zip", "b.ZIP", "DEBUG_V10x.TXT"}));
    l.set_selected(2, true);
    l.set_selected(0, true);
    EXPECT_EQ(l.selected_count(), 2);
    l.set_path((dir / "missing").string());
    EXPECT_EQ(l.list_count(), 0);
    fs::remove_all(dir);
}
