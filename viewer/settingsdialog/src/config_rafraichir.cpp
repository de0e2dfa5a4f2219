// The settings dialog's dependency rules: enabled, shown and pressed states and the
// captions that follow the settings, the loaded job, the interface and the changer.
#include "config_interne.hpp"
#include "ombrix/config_dialogue.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/formats.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/voisins.hpp"
#include "ombrix/unites.hpp"

namespace ombrix::config {

using namespace suite::forms;

namespace {

// Runs one assignment; a failure is remembered for the font fallback of step 5.
struct Essais {
    bool echec = false;
    void operator()(const std::function<void()>& f) {
        try {
            f();
        } catch (const std::exception&) {
            echec = true;
        }
    }
};

// What the rules depend on: a lathe job (L), a cutter job (C), a floating origin (M) and the
// changer's type (T), with the loaded job.
struct Donnees {
    bool L, C, M;
    int T;
    const Travail& job;
};

// Steps 1 to 6: the fonts' buttons, tips and samples, and the axis names' first part.
void polices_et_axes(Form& f, bool& pressage_polices) {
    Essais essai;
    // 1. Preset font buttons that carry the current font are pressed.
    struct Rangee {
        int de, a;
        const char* bouton;
    };
    for (Rangee r : {Rangee{0, 4, "BTFT"}, Rangee{10, 15, "BTFT2"}}) {
        for (int i = r.de; i <= r.a; ++i) {
            essai([&] {
                auto& b = f.button("bt_pol", i);
                if (b.font().name != f.button(r.bouton).font().name) return;
                pressage_polices = true;
                struct Fin {
                    bool& pressage;
                    ~Fin() { pressage = false; }
                } fin{pressage_polices};
                b.set_value(true);
            });
        }
    }
    // 2. Font tool tips, copied to the two labels.
    essai([&] {
        f.button("BTFT").set_tool_tip("Police GRANDS compteurs : " + f.button("BTFT").font().name);
    });
    essai([&] {
        f.button("BTFT2").set_tool_tip("Police petits compteurs : " +
                                       f.button("BTFT2").font().name);
    });
    essai([&] { f.control("Label3", 62).set_tool_tip(f.button("BTFT").tool_tip()); });
    essai([&] { f.control("Label3", 61).set_tool_tip(f.button("BTFT2").tool_tip()); });
    // 3. Probing options.
    essai([&] { f.control("Label3", 56).set_enabled(choisi(f, "opt_OM", 0)); });
    for (auto [nom, i] :
         {std::pair{"Label3", 65}, {"Label3", 66}, {"param", 84}, {"param", 83}, {"param", 90}})
        essai([&] { f.control(nom, i).set_enabled(coche(f, "OPT", 84)); });
    // 4. Axis names, first part.
    essai([&] {
        f.control("OPT", 14).set_caption(" " + reglages.NOM_AXE_X + " " + reglages.NOM_AXE_Y + " " +
                                         reglages.NOM_AXE_Z);
    });
    essai([&] {
        f.control("OPT", 86).set_caption(" " + reglages.NOM_AXE_A + reglages.SUFFIXE_AXE_A);
    });
    essai([&] {
        f.control("OPT", 87).set_caption(" " + reglages.NOM_AXE_C + reglages.SUFFIXE_AXE_C);
    });
    for (int k : {1, 12, 28, 37})
        essai([&] { f.control("Label3", k).set_caption(reglages.NOM_AXE_X); });
    for (int k : {3, 11, 27, 36})
        essai([&] { f.control("Label3", k).set_caption(reglages.NOM_AXE_Y); });
    for (int k : {4, 10, 26, 35})
        essai([&] { f.control("Label3", k).set_caption(reglages.NOM_AXE_Z); });
    essai(
        [&] { f.control("Label3", 68).set_caption(reglages.NOM_AXE_A + reglages.SUFFIXE_AXE_A); });
    essai(
        [&] { f.control("Label3", 69).set_caption(reglages.NOM_AXE_C + reglages.SUFFIXE_AXE_C); });
    essai([&] {
        f.control("param", 76)
            .set_tool_tip("F(Hz) OM " + reglages.NOM_AXE_A + reglages.SUFFIXE_AXE_A);
    });
    essai([&] {
        f.control("param", 69)
            .set_tool_tip("F(Hz) OM " + reglages.NOM_AXE_C + reglages.SUFFIXE_AXE_C);
    });
    // 5. A failure above falls back on a font every system has.
    if (essai.echec) suite::step([&] { f.button("POLIC").set_font_name("Courier New"); });
    // 6. Font samples.
    suite::step([&] {
        const Font& p = f.button("POLIC").font();
        auto& l = f.control("Label3", 72);
        l.set_font_name(p.name);
        l.set_font_bold(p.bold);
    });
    suite::step([&] {
        f.button("POLIC").set_caption("Police sérigraphie\n" + f.button("POLIC").font().name);
    });
    for (auto [k, bouton] : {std::pair{62, "BTFT"}, {61, "BTFT2"}})
        suite::step([&] {
            const Font& p = f.button(bouton).font();
            auto& l = f.control("Label3", k);
            l.set_font_name(p.name);
            l.set_font_bold(p.bold);
        });
}

// Steps 7 to 17: the magazine, the end-of-job positions, the origin mode and the spindle.
void origine_et_fin(Form& f, const Donnees& d) {
    const bool L = d.L, C = d.C, M = d.M;
    const int T = d.T;
    // 7. Magazine clearance along X or Y.
    suite::step([&] {
        bool x = false;
        for (int k : {0, 1, 4, 6}) suite::step([&] { x = x || choisi(f, "pos_mag", k); });
        f.control("Label3", 39).set_caption(TXT(3307) + (x ? " X" : " Y"));
    });
    // 8. Z clearance caption.
    legende(f, "Label3", 5,
            L ? std::string("[Dégagement] [Hauteur MANDRIN]") : TXT(3094) + "  ZSECUR");
    // 9. The changer panel.
    montrer(f, "Picture1", !L && !C && T > 0);
    // 10 to 12. Axis names, second part.
    legende(f, "XYZA", 2, reglages.NOM_AXE_X == "X" ? "XY" : "ZX");
    for (int k : {29, 32}) legende(f, "Label3", k, reglages.NOM_AXE_X);
    legende(f, "lcopy", 0, reglages.NOM_AXE_X);
    for (int k : {30, 33}) legende(f, "Label3", k, reglages.NOM_AXE_Y);
    legende(f, "lcopy", 1, reglages.NOM_AXE_Y);
    legende(f, "opt_fin", 6, L ? "OP+ " + reglages.NOM_AXE_X : std::string("OP+ Z"));
    // 13. End-of-job positions by kind of job.
    montrer(f, "opt_fin", 7, !L && !C);
    montrer(f, "opt_fin", 5, !L && !C);
    montrer(f, "opt_fin", 1, !L);
    montrer(f, "opt_fin", 6, !C);
    montrer(f, "param", 21, !C);
    // 14. Origin mode.
    activer(f, "affrel", 3, !M);
    suite::step([&] {
        if (M && choisi(f, "opt_fin", 0)) choisir(f, "opt_fin", 6);
    });
    for (int k : {71, 72, 70}) activer(f, "param", k, !M);
    for (auto [nom, i] : {std::pair{"Frame8", -1},
                          {"OPT", 13},
                          {"OPT", 80},
                          {"OPT_AFTER", -1},
                          {"OPT", 79},
                          {"OPT", 1},
                          {"opt_axe", -1},
                          {"XYZA", 2}})
        activer(f, nom, i, !M);
    activer(f, "OPT", 59, !M && reglages.NB_AXES >= 4);
    activer(f, "INV_OMA", !M && reglages.NB_AXES >= 4);
    activer(f, "INV_OMC", !M && reglages.NB_AXES >= 5);
    suite::step([&] { f.control("Opt_INV_xyz").set_enabled(!M && !choisi(f, "XYZA", 2)); });
    for (int k : {0, 1, 3, 4}) activer(f, "XYZA", k, !M && !L);
    suite::step([&] { f.control("opt_fin", 0).set_enabled(coche(f, "OPT", 11) && !M); });
    for (int k = 1; k <= 6; ++k)
        suite::step([&] { f.control("opt_fin", k).set_enabled(coche(f, "OPT", 11)); });
    // 15. The magazine value needs tool changes.
    suite::step([&] { f.control("param", 25).set_enabled(!coche(f, "OPT", 17)); });
    // 16. Z+ limit box.
    suite::step([&] {
        bool oui = M || coche(f, "Opt_INV_xyz");
        auto& b = f.control("param", 51);
        b.set_enabled(oui);
        b.set_back_color(oui ? f.control("param", 8).back_color() : rgb(192, 192, 192));
    });
    // 17. Spindle delay: only with a spindle output pin.
    activer(f, "OPT", 12, reglages.MASQUE_SORTIE_M03 != 0 || reglages.MASQUE_SORTIE_M04 != 0);
    suite::step([&] {
        bool oui = f.control("OPT", 12).enabled() && coche(f, "OPT", 12);
        activer(f, "param", 15, oui);
        activer(f, "param", 55, oui);
        activer(f, "OPT", 35, oui);
    });
}

// Steps 18 to 25: duplication, scale factors, backlash and the tool change.
void options_et_changement(Form& f, const Donnees& d) {
    const bool L = d.L, C = d.C, M = d.M;
    const int T = d.T;
    // 18. Duplication.
    suite::step([&] {
        bool oui = coche(f, "OPT", 2);
        for (const char* n : {"totalex", "btajuster", "btremplir"}) activer(f, n, oui);
        for (int k = 0; k <= 3; ++k) activer(f, "lcopy", k, oui), activer(f, "param", k, oui);
        activer(f, "lcopy", 6, oui);
        activer(f, "OPT", 67, oui);
        activer(f, "param", 46, oui);
    });
    // 19. Scale factors.
    suite::step([&] {
        bool echelle = coche(f, "OPT", 4), separees = choisi(f, "opte", 0);
        activer(f, "param", 29, echelle && separees);
        activer(f, "param", 30, echelle && separees);
        activer(f, "param", 31, echelle);
        activer(f, "opte", 1, echelle);
        activer(f, "opte", 0, echelle);
        montrer(f, "param", 30, separees);
        montrer(f, "Label3", 27, separees);
        montrer(f, "Label3", 28, separees);
        montrer(f, "param", 29, separees && !L && !C);
        montrer(f, "Label3", 26, separees && !L && !C);
    });
    // 20. Backlash.
    suite::step([&] {
        bool oui = coche(f, "OPT", 22);
        for (int k : {40, 39, 38}) activer(f, "param", k, oui);
        activer(f, "opt_bs", 0, oui);
        activer(f, "opt_bs", 1, oui);
    });
    // 21 and 22. Tool-change captions by origin and job.
    legende(f, "affrel", 2, !M ? TXT(2635) : REMPLACER(TXT(2635), "OM", L ? "Oprg" : "OP"));
    legende(f, "affrel", 4, L ? TXT(3208) : TXT(2637));
    // 23. Tool change on a point.
    suite::step([&] {
        bool oui = choisi(f, "affrel", 2);
        for (int k : {12, 11, 10, 39, 50, 51, 52, 53}) activer(f, "Label3", k, oui);
        for (int k : {13, 12, 65, 64, 11, 48, 47}) activer(f, "param", k, oui);
        for (const char* n : {"tempo_M6", "L_VAL", "L_mode", "L_OPT28"}) activer(f, n, oui);
        activer(f, "OPT", 68, oui);
        activer(f, "in_etic", 16, oui);
        for (int k = 0; k <= 3; ++k) activer(f, "pos_mag", k, oui);
        activer(f, "Label3", 38, oui && !L);
    });
    // 24 and 25. Changer macro and clearances.
    suite::step([&] {
        bool point = choisi(f, "affrel", 2);
        activer(f, "Label3", 46, point && T != 4);
        activer(f, "param", 59, point && T != 4);
    });
    montrer(f, "Label3", 39, !L && (T == 4 || texte(f, "param", 59).empty()));
    suite::step([&] {
        bool vu = f.control("Label3", 39).visible();
        montrer(f, "param", 48, vu);
        montrer(f, "param", 47, vu);
        montrer(f, "Label3", 38, vu);
    });
}

// Steps 26 to 30: the single rules, the clearance, the milling rows and the machine layout.
void regles_simples(Form& f, const Donnees& d) {
    const bool L = d.L, C = d.C, M = d.M;
    const int T = d.T;
    // 26. Single rules.
    activer(f, "OPT", 2, !L);
    suite::step([&] { activer(f, "param", 22, coche(f, "OPT", 8)); });
    suite::step([&] { activer(f, "param", 14, coche(f, "OPT", 19)); });
    suite::step([&] { activer(f, "Label3", 5, !coche(f, "OPT", 5)); });
    activer(f, "param", 7, true);
    activer(f, "param", 62, true);
    // 27. The clearance height, from the stored values.
    suite::step([&] {
        float h =
            M ? reglages.COURSE_Z - 5.0f - reglages.Z_PIECE - d.job.ETENDUE_Z
              : reglages.BRUT_P24 - reglages.CONFIG_P16 - reglages.Z_PIECE - d.job.ETENDUE_Z - 1.0f;
        f.control("OPT", 5).set_caption(TXT(3095) + " (" + FORMAT_COTE(h) + ")");
    });
    // 28. Rows for milling jobs only.
    const std::pair<const char*, int> fraisage[] = {
        {"opt_fin", 2}, {"param", 22},  {"param", 14},  {"OPT", 8},     {"OPT", 30},
        {"OPT", 5},     {"OPT", 19},    {"Label3", 4},  {"Label3", 2},  {"Label3", 25},
        {"param", 28},  {"Label3", 10}, {"param", 4},   {"param", 11},  {"param", 8},
        {"param", 51},  {"OPT", 20},    {"param", 41},  {"Label3", 31}, {"param", 34},
        {"Label3", 34}, {"param", 37},  {"Label3", 35}, {"param", 38},  {"Label3", 43},
        {"param", 53},  {"param", 54}};
    for (auto [n, i] : fraisage) montrer(f, n, i, !L && !C);
    for (auto [n, i] : {std::pair{"Label3", 5}, {"param", 7}, {"param", 62}}) montrer(f, n, i, !C);
    // 29. Machine layouts: the crossed tables exclude the two gantries.
    suite::step([&] {
        bool croisees = coche(f, "OPT", 43);
        activer(f, "OPT", 42, !croisees);
        activer(f, "OPT", 41, !croisees);
        activer(f, "OPT", 43, !coche(f, "OPT", 42) && !coche(f, "OPT", 41));
    });
    // 30. The rotary magazine.
    montrer(f, "IMA_ROT", T == 3);
    activer(f, "OPT", 64, true);
}

}  // namespace

void DialogueConfig::RAFRAICHIR_CONFIG() {
    Form& f = forme();
    const Donnees d{travail().MODE_TOUR != 0, travail().MODE_CUT3D != 0, reglages.MODE_MACHINE != 0,
                    reglages.TYPE_CHARGEUR, travail()};
    polices_et_axes(f, pressage_polices_);
    origine_et_fin(f, d);
    options_et_changement(f, d);
    regles_simples(f, d);
}

}  // namespace ombrix::config
