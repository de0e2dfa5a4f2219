// Where the dialog's controls stand: the five pages of Tab1, the strip below it and the two
// buttons, in twips. The settings model makes the controls without a place; this puts
// each on its page once, when the dialog is installed.
#include "lpt_interne.hpp"

namespace ombrix::lpt {

namespace {

constexpr double kRangee = 400;       // one row of a table
constexpr double kHaut = 300;         // a text box, a check box
constexpr double kHautListe = 315;    // a drop-down list
constexpr double kHautBouton = 375;   // a button
constexpr double kHautLegende = 255;  // a label

struct Place {
    const char* nom;
    int i;
    double l, t, w, h;
};

// Puts the control (when the model has it) on page p of Tab1 at its place.
void poser(Form& f, int p, const Place& c) {
    suite::step([&] {
        Control& k = f.control(c.nom, c.i);
        if (p >= 0) f.move_into(k, f.tab("Tab1"), p);
        k.move(c.l, c.t, c.w, c.h);
    });
}

void poser(Form& f, int p, std::initializer_list<Place> places) {
    for (const Place& c : places) poser(f, p, c);
}

// Page 0: one row per axis (label, resolution, speed, inversion), then the axis options.
void page_axes(Form& f) {
    poser(f, 0,
          {{"l_nax", -1, 240, 480, 1800, kHautListe},
           {"out_etic", 9, 2280, 540, 1500, kHautLegende},
           {"out_etic", 10, 3900, 540, 3000, kHautLegende}});
    struct Axe {
        const char* etiquette;
        const char* liste;
        const char* resolution;
        int ir, iv, inv;
        const char* hz;
    };
    const Axe axes[] = {{"Etiquette3", nullptr, "mmpas", -1, 2, 1, nullptr},
                        {"Etiquette4", nullptr, "param", 11, 1, 3, nullptr},
                        {"Etiquette5", nullptr, "param", 12, 0, 5, nullptr},
                        {"Etiquette2", "LST_A", "param", 3, 5, 13, "eticHA"},
                        {"Label3", "LST_C", "param", 8, 10, 14, "eticHc"}};
    double y = 900;
    for (const Axe& a : axes) {
        poser(f, 0, {a.etiquette, -1, 240, y + 30, a.liste ? 300.0 : 1900.0, kHautLegende});
        if (a.liste) poser(f, 0, {a.liste, -1, 600, y, 1560, kHautListe});
        poser(f, 0,
              {{a.resolution, a.ir, 2280, y, 1500, kHaut},
               {"param", a.iv, 3900, y, 1500, kHaut},
               {"in_inv", a.inv, 5900, y, 900, kHaut}});
        if (a.hz) poser(f, 0, {a.hz, -1, 5430, y + 30, 400, kHautLegende});
        y += kRangee;
    }
    poser(f, 0,
          {{"TYP_C", -1, 6900, y - kRangee, 3200, kHautListe},
           {"cop", 0, 240, 3000, 2400, kHautBouton},
           {"cop", 2, 2760, 3000, 2400, kHautBouton},
           {"OPT_2Z", -1, 240, 3480, 4500, kHaut},
           {"out_etic", 8, 240, 3930, 1500, kHautLegende},
           {"lst_veille", -1, 1800, 3900, 2400, kHautListe},
           {"out_etic", 11, 240, 4330, 1500, kHautLegende},
           {"l525", 1, 1800, 4300, 2400, kHautListe},
           {"out_etic", 17, 240, 4730, 1500, kHautLegende},
           {"param", 6, 1800, 4700, 1200, kHaut}});
}

// Page 1: the pin rows on the left, the function rows on the right, the output options below.
void page_sorties(Form& f) {
    // Pins 2 to 7, then the rows the refresh always hides (pins 8, 9, 14, 16, 17 and 1).
    const int etiquettes[12] = {0, 1, 2, 3, 4, 5, 17, 18, 20, 19, 22, 21};
    const int lignes[12] = {0, 1, 2, 3, 4, 5, 13, 14, 15, 16, 17, 18};
    for (int k = 0; k < 12; ++k) {
        const double y = 480 + 360 * k;
        poser(f, 1,
              {{"in_etic", etiquettes[k], 120, y + 30, 700, kHautLegende},
               {"in_pin", lignes[k], 840, y, 1300, kHautListe}});
    }
    const int fonctions[8] = {6, 7, 8, 9, 10, 11, 12, 19};
    for (int j = 0; j < 8; ++j) {
        const int i = fonctions[j];
        const double y = 480 + 420 * j;
        poser(f, 1,
              {{"in_etic", i == 19 ? 16 : i, 2250, y + 30, 2000, kHautLegende},
               {"in_pin", i, 4250, y, 1200, kHautListe}});
        if (i != 19) poser(f, 1, {"in_inv", i, 5500, y, 700, kHaut});
        switch (i) {
            case 6: poser(f, 1, {"persoTXT3", -1, 6250, y, 1600, kHaut}); break;
            case 7:
                poser(f, 1,
                      {{"persoTXT1", -1, 6250, y, 1600, kHaut},
                       {"opt_bp1", 0, 7900, y, 1100, kHaut},
                       {"opt_bp1", 1, 9050, y, 1100, kHaut}});
                break;
            case 8:
                poser(f, 1,
                      {{"etic", 18, 6250, y + 30, 2200, kHautLegende},
                       {"param", 24, 8500, y, 900, kHaut}});
                break;
            case 11:
                poser(f, 1,
                      {{"persoTXT2", -1, 6250, y, 1600, kHaut},
                       {"lst_opt_bp2", -1, 7900, y, 2250, kHautListe}});
                break;
            case 12:
                poser(f, 1,
                      {{"persoTXT5", -1, 6250, y, 1600, kHaut},
                       {"opt_alim", -1, 7900, y, 700, kHaut},
                       {"personoalim", -1, 8650, y, 500, kHaut},
                       {"in_etic", 14, 9170, y + 30, 300, kHautLegende},
                       {"persoalim", -1, 9480, y, 500, kHaut},
                       {"in_etic", 15, 10000, y + 30, 200, kHautLegende}});
                break;
            case 19: poser(f, 1, {"lst_opt_bp3", -1, 6250, y, 2250, kHautListe}); break;
        }
    }
    poser(f, 1,
          {{"opt_master", -1, 2300, 3900, 2800, kHaut},
           {"opt_ON", -1, 5200, 3900, 1400, kHaut},
           {"in_etic", 13, 2300, 4830, 1900, kHautLegende},
           {"forme", -1, 4250, 4800, 2400, kHautListe},
           {"OPT_OUT_LASER", -1, 2300, 5300, 2800, kHaut},
           {"OUT_LASER", 0, 5200, 5300, 900, kHaut},
           {"OUT_LASER", 1, 6200, 5300, 900, kHaut}});
    for (int k = 0; k <= 3; ++k)
        poser(f, 1, {"OUTGEN", k, 2300.0 + 1300 * k, 4320, 1200, kHautBouton});
}

// Page 2: one row per input function (inversion, input, label, message), the profiles right.
void page_entrees(Form& f) {
    poser(f, 2, {"Label2", -1, 240, 480, 3000, kHautLegende});
    for (int i = 0; i <= 7; ++i) {
        const double y = 840 + kRangee * i;
        poser(f, 2,
              {{"out_inv", i, 240, y, 800, kHaut},
               {"out_pin", i, 1100, y, 1400, kHautListe},
               {"out_etic", i, 2600, y + 30, 2200, kHautLegende}});
    }
    poser(f, 2,
          {{"persoTXT4", -1, 4900, 840 + kRangee * 3, 2400, kHaut},
           {"persoTXT6", -1, 4900, 840 + kRangee * 4, 2400, kHaut},
           {"persoTXT7", -1, 4900, 840 + kRangee * 5, 2400, kHaut},
           {"Label1", -1, 7500, 480, 2600, kHautLegende},
           {"e_IN", -1, 7500, 800, 2600, kHautLegende},
           {"aucune", -1, 7500, 1200, 1500, kHautBouton},
           {"listf", -1, 7500, 1800, 2600, kHautListe},
           {"bt_in_auto", -1, 7500, 2250, 1250, kHautBouton},
           {"bt_init_in", -1, 8850, 2250, 1250, kHautBouton}});
}

// Page 3: the ramp axis buttons, the ramp picture with its two sliders, the machining ratio.
void page_rampes(Form& f) {
    poser(f, 3, {"cadre_SELAX", -1, 240, 480, 1800, 2900});
    for (int k = 0; k <= 5; ++k)
        poser(f, -1, {"SELAX", k, 120, 300.0 + 420 * k, 1560, kHautBouton});
    poser(f, 3,
          {{"euz", -1, 2200, 480, 3600, kHautLegende},
           {"ima2", -1, 2200, 780, 3600, 3000},
           {"vite", -1, 5900, 780, 600, 3000},
           {"BT_mp", 0, 6600, 780, 450, kHautBouton},
           {"BT_mp", 1, 6600, 1200, 450, kHautBouton},
           {"acce", -1, 2200, 3900, 3600, 500},
           {"BT_mp", 2, 5900, 3960, 450, kHautBouton},
           {"BT_mp", 3, 6400, 3960, 450, kHautBouton},
           {"etic", 2, 7300, 480, 2800, kHautLegende},
           {"SLIDEM", -1, 7300, 780, 600, 2400},
           {"etic", 3, 8000, 1800, 1000, kHautLegende},
           {"autoSET", -1, 240, 3600, 1800, kHautBouton},
           {"OPT_COUPLER", -1, 240, 4200, 1800, kHaut}});
    for (int k = 2; k <= 4; ++k)
        poser(f, 3, {"freq", k, 7300, 3300.0 + 360 * (k - 2), 1500, kHautListe});
}

// Page 4: parabolic acceleration, the interpolator and the remaining options.
void page_autres(Form& f) {
    poser(f, 4, {"OPT_G_PARAB", -1, 240, 480, 4500, kHaut});
    const std::pair<const char*, const char*> valeurs[] = {
        {"Label4", "SEUIL_G"}, {"Label5", "GAIN_G"}, {"Label6", "FCT_ACC"}, {"Label7", "T_FILTRE"}};
    double y = 900;
    for (auto [legende, boite] : valeurs) {
        poser(f, 4,
              {{legende, -1, 240, y + 30, 2600, kHautLegende}, {boite, -1, 2900, y, 1000, kHaut}});
        y += kRangee;
    }
    poser(f, 4,
          {{"OPT_IL", -1, 4800, 480, 5300, kHaut},
           {"etic", 6, 4800, 930, 4000, kHautLegende},
           {"param", 14, 8900, 900, 1000, kHaut},
           {"etic", 7, 4800, 1330, 4000, kHautLegende},
           {"param", 13, 8900, 1300, 1000, kHaut},
           {"OPT_PALIER", -1, 4800, 1700, 5300, kHaut},
           {"etic", 17, 240, 2730, 2600, kHautLegende},
           {"param", 9, 2900, 2700, 1000, kHaut},
           {"out_etic", 12, 240, 3130, 2600, kHautLegende},
           {"param", 4, 2900, 3100, 1000, kHaut},
           {"opt_accz", -1, 240, 3600, 4500, kHaut}});
}

}  // namespace

void disposer(Form& f) {
    f.set_width(10500);
    f.set_height(7800);
    poser(f, -1, {"Tab1", -1, 120, 120, 10260, 6480});
    page_axes(f);
    page_sorties(f);
    page_entrees(f);
    page_rampes(f);
    page_autres(f);
    // The strip below the pages and the two buttons.
    poser(f, -1,
          {{"pport", -1, 120, 6720, 2800, kHautListe},
           {"OPT_SIMUL", -1, 3050, 6720, 2000, kHaut},
           {"LPTN", -1, 5150, 6720, 2300, kHautListe},
           {"LPT", -1, 7550, 6690, 2830, kHautBouton},
           {"quitter", -1, 6450, 7230, 1850, 405},
           {"annuler", -1, 8400, 7230, 1850, 405}});
    // Three inversion boxes of the outputs lie below the window: the user never reaches them.
    for (int i : {0, 2, 4}) poser(f, -1, {"in_inv", i, 120, 9000.0 + 400 * i, 900, kHaut});
    // Members of the arrays that no field of the dialog uses stay out of sight.
    for (int k : {7, 15, 16, 17, 18, 19, 20, 21, 22, 23})
        suite::step([&] { f.control("param", k).set_visible(false); });
    for (int k : {0, 1, 4, 5, 8, 9, 10, 11, 12, 13, 14, 15, 16})
        suite::step([&] { f.control("etic", k).set_visible(false); });
}

}  // namespace ombrix::lpt
