// Reading and writing the settings file, the backup and the start-up window placement.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "ombrix/axes.hpp"
#include "ombrix/brut.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/surveillance.hpp"
#include "ombrix/voisins.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/reglages.hpp"
#include "ombrix/reglages_lignes.hpp"
#include "suite/guard.hpp"
#include "suite/host.hpp"
#include "suite/numbers.hpp"
#include "suite/paths.hpp"
#include "suite/textfile.hpp"

namespace ombrix {

using namespace lignes_reglages;
namespace fs = std::filesystem;

// Booleans are written as "-1" and "0", the same values the flags below hold.
std::string BOOL_TEXTE(bool b) { return b ? "-1" : "0"; }

std::string chemin_reglages() { return suite::user_path("PILOTES\\SET\\PARLO.SET").string(); }
std::string chemin_sauvegarde() { return suite::user_path("SYSTEM\\PARLO.BAK").string(); }

namespace {

// ---- Values of the targets -------------------------------------------------------------

// The targets' values, on the window the record is read for or written from: its forms, its
// renderer's camera.
double lire_cible_nombre(ServicesFenetre& fenetre, const Cible& c) {
    // The target is read by its alternative: a pointed-to number, a pointed-to text parsed with
    // NUM, a form field, or a camera member of the window's render state. Any other alternative
    // raises StepError.
    if (auto p = std::get_if<float*>(&c)) return **p;
    if (auto p = std::get_if<int32_t*>(&c)) return **p;
    if (auto p = std::get_if<int16_t*>(&c)) return **p;
    if (auto p = std::get_if<std::string*>(&c)) return NUM(**p);
    if (auto p = std::get_if<Champ>(&c)) return fenetre.formes().lire_nombre(*p);
    if (auto p = std::get_if<float Camera::*>(&c)) return fenetre.etat_rendu().camera.**p;
    throw suite::StepError("no value");
}

// Texts come straight from a string or a field; every other target is read as a number and printed
// with number_text.
std::string lire_cible_texte(ServicesFenetre& fenetre, const Cible& c) {
    if (auto p = std::get_if<std::string*>(&c)) return **p;
    if (auto p = std::get_if<Champ>(&c)) return fenetre.formes().lire_texte(*p);
    return suite::number_text(lire_cible_nombre(fenetre, c));
}

enum class Sorte { Single, Long, Integer };

// The value is narrowed first to the line's sort and then to the target's own type. So a Long line
// stored in a float target holds the to_int32 result, not the fraction from the text.
void poser_nombre(ServicesFenetre& fenetre, const Cible& c, double v, Sorte s) {
    if (s == Sorte::Single) v = suite::to_single(v);
    if (s == Sorte::Long) v = suite::to_int32(v);
    if (s == Sorte::Integer) v = suite::to_int16(v);
    if (auto p = std::get_if<float*>(&c)) {
        **p = suite::to_single(v);
    } else if (auto p = std::get_if<int32_t*>(&c)) {
        **p = suite::to_int32(v);
    } else if (auto p = std::get_if<int16_t*>(&c)) {
        **p = suite::to_int16(v);
    } else if (auto p = std::get_if<std::string*>(&c)) {
        **p = suite::number_text(v);
    } else if (auto p = std::get_if<Champ>(&c)) {
        fenetre.formes().ecrire_nombre(*p, v);
    } else if (auto p = std::get_if<float Camera::*>(&c)) {
        // The camera is copied, changed and handed back whole through poser_camera; etat_rendu()
        // is only read here.
        Camera camera = fenetre.etat_rendu().camera;
        camera.** p = suite::to_single(v);
        fenetre.poser_camera(camera);
    }
}

// Only string and field targets take text; any other target raises StepError, which ends the
// caller's step.
void poser_texte(ServicesFenetre& fenetre, const Cible& c, const std::string& s) {
    if (auto p = std::get_if<std::string*>(&c))
        **p = s;
    else if (auto p = std::get_if<Champ>(&c))
        fenetre.formes().ecrire_texte(*p, s);
    else
        throw suite::StepError("not a text field");
}

// A text holds no line end: one would move every later line of the file.
std::string sur_une_ligne(std::string s) {
    std::replace(s.begin(), s.end(), '\r', ' ');
    std::replace(s.begin(), s.end(), '\n', ' ');
    return s;
}

// Each kind of line gives its file text: Vide is empty and Litteral is fixed. Booleen is "-1" or
// "0" from a nonzero test, Long and Integer are truncated toward zero (-2.7 gives -2), and Hook is
// what the line's writer returns, or empty when there is none.
std::string ecrire_ligne(ServicesFenetre& fenetre, const Ligne& l) {
    switch (l.ecrit) {
        case Ecrit::Vide: return {};
        case Ecrit::Litteral: return l.litteral;
        case Ecrit::Texte: return sur_une_ligne(lire_cible_texte(fenetre, l.cible));
        case Ecrit::Booleen: return BOOL_TEXTE(lire_cible_nombre(fenetre, l.cible) != 0);
        case Ecrit::Single: return ecrire_single(float(lire_cible_nombre(fenetre, l.cible)));
        case Ecrit::Long:
            return suite::print_number(std::trunc(lire_cible_nombre(fenetre, l.cible)));
        case Ecrit::Integer:
            return suite::print_number(std::trunc(lire_cible_nombre(fenetre, l.cible)));
        case Ecrit::Hook:
            return l.ecrire ? sur_une_ligne(l.ecrire(fenetre.formes())) : std::string();
    }
    return {};
}

// The reading kind picks the parser: the Num kinds use NUM, the Val kinds suite::val, and Booleen
// lire_booleen. Each result goes through poser_nombre with its sort. The apres hook runs in its
// own step, so it still runs when setting the value failed.
void appliquer(FichierReglages& lecture, const Ligne& l, const std::string& s) {
    ServicesFenetre& fenetre = lecture.fenetre();
    suite::step([&] {
        switch (l.lu) {
            case Lu::Ignore: break;
            case Lu::Texte: poser_texte(fenetre, l.cible, s); break;
            case Lu::Booleen:
                poser_nombre(fenetre, l.cible, lire_booleen(s), Sorte::Integer);
                break;
            case Lu::NumSingle: poser_nombre(fenetre, l.cible, NUM(s), Sorte::Single); break;
            case Lu::NumLong: poser_nombre(fenetre, l.cible, NUM(s), Sorte::Long); break;
            case Lu::NumInteger: poser_nombre(fenetre, l.cible, NUM(s), Sorte::Integer); break;
            case Lu::ValSingle: poser_nombre(fenetre, l.cible, suite::val(s), Sorte::Single); break;
            case Lu::ValLong: poser_nombre(fenetre, l.cible, suite::val(s), Sorte::Long); break;
            case Lu::ValInteger:
                poser_nombre(fenetre, l.cible, suite::val(s), Sorte::Integer);
                break;
            case Lu::Hook:
                if (l.lire) l.lire(lecture, s);
                break;
        }
    });
    if (l.apres) suite::step([&] { l.apres(lecture, s); });
}

// ---- The file's lines --------------------------------------------------------------------

bool utf8_valide(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // n is the number of continuation bytes the lead byte announces: 0 for ASCII, 1 for
        // 110xxxxx, 2 for 1110xxxx and 3 for 11110xxx. Any other lead, including a stray 10xxxxxx,
        // is invalid.
        int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // For n of 1 or more, the last continuation byte at i+n must be inside the string; a
        // 2-byte lead in the final position fails. For n = 0 the test becomes i ≥ size + 1, which
        // never holds inside the loop.
        if (n < 0 || i + std::size_t(n) >= s.size() + (n == 0 ? 1 : 0)) return false;
        for (int k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + std::size_t(k)]) >> 6) != 2) return false;
        i += std::size_t(n) + 1;
    }
    return true;
}

// The file's lines as UTF-8. Lone LFs end lines too (a file edited on Linux), and a
// file saved as UTF-8 with a byte-order mark is taken as UTF-8, so neither loses lines
// nor letters.
std::optional<std::vector<std::string>> lignes_fichier(const std::string& chemin) {
    // An unreadable file gives nullopt, which callers tell apart from a file with no lines.
    auto octets = suite::read_file(chemin);
    if (!octets) return std::nullopt;
    std::string_view b(*octets);
    std::string texte;
    // Only a byte-order mark followed by valid UTF-8 is taken as UTF-8, with the mark dropped.
    // Anything else, including a mark before invalid bytes, is converted from CP1252 with the
    // mark's bytes kept.
    if (b.substr(0, 3) == "\xEF\xBB\xBF" && utf8_valide(b.substr(3)))
        texte = std::string(b.substr(3));
    else
        texte = suite::cp1252_to_utf8(b);
    return suite::split_lines(texte);
}

// Hands out the lines in order, then nullopt once they run out. It holds a reference, so the
// vector must outlive it.
struct Lecteur {
    const std::vector<std::string>& lignes;
    std::size_t pos = 0;
    Texte suivante() {
        if (pos >= lignes.size()) return std::nullopt;
        return lignes[pos++];
    }
};

// Lines 2 to `derniere` in the file's order, with the layout's zones. `prendre` receives
// each line and the text to apply (the line read, or what the line holder gives it).
// The lines' own work without text (`effets_manquants`) is done in the read `lecture`.
void parcourir(FichierReglages& lecture, Lecteur& f, int derniere,
               const std::function<void(const Ligne&, const std::string&)>& prendre,
               bool effets_manquants) {
    bool ancien = reglages.FORMAT_REGLAGES == 0;
    int sauter_jusqua = 0;
    // The one line holder. Before line 368 a line without a default takes it only when
    // the reader put the text there itself after an earlier line (`texte_apres`): the
    // text of another line never lands in a field. From line 368 on it takes whatever
    // the previous line left, as the later lines' rules rely on.
    std::string porte;
    bool porte_transmise = false;
    for (int n = kPremiereLigne; n <= derniere; ++n) {
        const Ligne& l = ligne(n);
        if (ancien && l.ancien_format) {
            if (effets_manquants) suite::step([&] { l.ancien_format(lecture); });
            continue;
        }
        // Lines inside a block that the file ended before are skipped up to the block's last line,
        // fin_bloc.
        if (n <= sauter_jusqua) continue;
        bool defaut = false;
        // A default computed without failure becomes the holder's text. A failing default leaves
        // the holder as it was and the line counts as having no default.
        if (l.defaut) {
            std::string d;
            if (suite::step([&] { d = l.defaut(); })) {
                porte = std::move(d);
                porte_transmise = false;
                defaut = true;
            }
        }
        Texte t = f.suivante();
        const bool par_defaut = n >= kDebutDefauts;
        // From kDebutDefauts on, an empty file line counts as missing, so the holder's text is
        // applied instead of the empty one.
        if (t && !(par_defaut && t->empty())) {
            porte = *t;
            porte_transmise = false;
            prendre(l, porte);
        } else if (!t && l.fin_bloc) {
            // The file ended before the block: none of it is read or set.
            sauter_jusqua = l.fin_bloc;
            continue;
        } else {
            // Only the end of the file starts a line's own work, not an empty line.
            if (!t && l.si_manquante && effets_manquants)
                suite::step([&] { l.si_manquante(lecture); });
            // With no usable text, the holder is applied when the line has a default, lies past
            // kDebutDefauts, or follows a texte_apres. Otherwise the line's sans_texte hook runs,
            // if there is one.
            if (defaut || par_defaut || porte_transmise)
                prendre(l, porte);
            else if (l.sans_texte && effets_manquants)
                suite::step([&] { l.sans_texte(lecture); });
        }
        // texte_apres is set after this line is handled, so it is offered to the following lines,
        // not to this one. It stays marked as passed on until a default or a read line replaces
        // it.
        if (l.texte_apres) {
            porte = *l.texte_apres;
            porte_transmise = true;
        }
    }
}

// Red is the low byte, as in the palette: rgb(0, 255, 0) is 65280.
constexpr int32_t rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

// INDIC_INACTIF is -1 exactly when ETAT_INTERFACE is 0.
void MAJ_INDICATEUR_local() { reglages.INDIC_INACTIF = reglages.ETAT_INTERFACE == 0 ? -1 : 0; }

// A control of the config form, with index -1 and Prop::Valeur unless given.
Champ cfg(const char* ctrl, int i = -1, Prop p = Prop::Valeur) { return ctl("config", ctrl, i, p); }

// A global read from a box's line, clamped; the box follows when the value moved.
void borner_boite(Champs& c, int boite, float& valeur, float bas, float haut) {
    // Only a value that moved is rewritten, and the box then shows the bound in FORMAT_COMPTEURS.
    // For example, 25 in box 23 is clamped to 20 and shown as 20.
    const float borne = std::clamp(valeur, bas, haut);
    if (borne == valeur) return;
    valeur = borne;
    c.ecrire_texte(cfg("param", boite, Prop::Texte),
                   suite::format_mask(borne, reglages.FORMAT_COMPTEURS));
}

// Steps after a full read (and after a missing file), in their order.
void deriver(FichierReglages& lecture, int16_t niveau_avant) {
    // Each rule is its own step, so a failing one does not stop the rest. The order matters where
    // a rule reads a value an earlier one set: VITESSE_COURANTE copies VITESSE_CONSIGNE after its
    // lower bound is applied, and only then is the set speed replaced by its memo.
    ServicesFenetre& fenetre = lecture.fenetre();
    Champs& c = fenetre.formes();
    suite::step([&] {
        if (fenetre.travail().MODE_CUT3D != 0) reglages.LIMITE_Z_PLUS = 0;
    });
    suite::step(LIRE_INI_UNITE);
    suite::step([&] {
        int16_t k = reglages.AXE_CHOISI;
        // Another axis is clicked before the chosen one, so the chosen axis is always clicked
        // right after a different one. The first click has its own step, so its failure does not
        // skip the second.
        suite::step([&] { c.cliquer("lptav", "SELAX", (k + 1) % 6); });
        c.cliquer("lptav", "SELAX", k);
    });
    suite::step([] {
        // The colour is kept in 1..15: 29 becomes 13, and 0, 16 or a negative remainder become 13.
        reglages.COULEUR_FILAIRE_2D = reglages.COULEUR_FILAIRE_2D % 16;
        if (reglages.COULEUR_FILAIRE_2D <= 0) reglages.COULEUR_FILAIRE_2D = 13;
    });
    suite::step([] {
        // The negated test also replaces a NaN set speed, not only one at or below the limit.
        if (!(reglages.VITESSE_CONSIGNE > reglages.VITESSE_LIMITE))
            reglages.VITESSE_CONSIGNE = reglages.VITESSE_MAXI;
    });
    suite::step([&] { REGLE_P27(c); });
    suite::step([&] {
        // P41 and P16 are the config boxes' texts scaled by FACTEUR_UNITE; P16 is raised to at
        // least 1.
        reglages.CONFIG_P41 = suite::to_int32(NUM(c.lire_texte(cfg("param", 41, Prop::Texte))) *
                                              reglages.FACTEUR_UNITE);
    });
    suite::step([&] {
        reglages.CONFIG_P16 = suite::to_single(NUM(c.lire_texte(cfg("param", 16, Prop::Texte))) *
                                               reglages.FACTEUR_UNITE);
        if (reglages.CONFIG_P16 < 1) reglages.CONFIG_P16 = 1;
    });
    suite::step([] { reglages.VITESSE_COURANTE = suite::to_int32(reglages.VITESSE_CONSIGNE); });
    suite::step([&] {
        reglages.CONFIG_P17 = suite::to_int32(NUM(c.lire_texte(cfg("param", 17, Prop::Texte))));
    });
    suite::step([&] {
        reglages.CONFIG_P18 = suite::to_int32(NUM(c.lire_texte(cfg("param", 18, Prop::Texte))));
    });
    suite::step([] {
        // The spindle speed is raised to at least P18.
        if (reglages.VITESSE_BROCHE < reglages.CONFIG_P18)
            reglages.VITESSE_BROCHE = reglages.CONFIG_P18;
    });
    suite::step([] {
        if (reglages.NON_UTILISE_7 < 3915) reglages.NON_UTILISE_7 = 3915;
    });
    suite::step([&] { reglages.COMPTEURS_ACTIFS = c.lire_nombre(cfg("OPT", 6)) != 0 ? -1 : 0; });
    // PAS_A_PAS is kept within 0.001..1.
    suite::step([] { reglages.PAS_A_PAS = std::clamp(reglages.PAS_A_PAS, 0.001f, 1.0f); });
    suite::step([] {
        if (reglages.VITESSE_MAXI_ZPLUS < reglages.VITESSE_LIMITE)
            reglages.VITESSE_MAXI_ZPLUS = suite::to_int32(reglages.VITESSE_LIMITE);
    });
    // Lines 116 and 110 are the boxes' texts: a value brought into its bounds is shown,
    // and so written, as the bound, like every other clamped line.
    suite::step([&] {
        // The upper bound is max(0, COURSE_Z), so a negative travel still gives the valid range
        // 0..0, since std::clamp needs the low bound at or below the high one.
        borner_boite(c, 28, reglages.APPROCHE_PALPEUR, 0.0f, std::max(0.0f, reglages.COURSE_Z));
    });
    suite::step([&] { borner_boite(c, 23, reglages.PRE_AVANCE_LENTE, 0.0f, 20.0f); });
    suite::step([] {
        // The lower bound is applied after the upper one, so when VITESSE_LIMITE exceeds
        // VITESSE_MAXI_Z the limit wins.
        if (reglages.VITESSE_PENETRATION > reglages.VITESSE_MAXI_Z)
            reglages.VITESSE_PENETRATION = reglages.VITESSE_MAXI_Z;
        if (reglages.VITESSE_PENETRATION < reglages.VITESSE_LIMITE)
            reglages.VITESSE_PENETRATION = suite::to_int32(reglages.VITESSE_LIMITE);
    });
    suite::step([&] { reglages.FORMAT_COMPTEURS = c.lire_texte(cfg("param4", -1, Prop::Texte)); });
    reglages.LECTURE_REGLAGES_EN_COURS = false;
    suite::step([&] { reglages.MODE_MACHINE = c.lire_nombre(cfg("opt_OM", 1)) != 0 ? -1 : 0; });
    suite::step([&] { fenetre.appliquer_brut(); });
    suite::step([&] { CALCUL_Z_DEGAGEMENT(c, fenetre.travail()); });
    suite::step([&] {
        // PLACEMENT is clamped to 0..2, and the option button with that index is set to -1.
        reglages.PLACEMENT = std::clamp<int16_t>(reglages.PLACEMENT, 0, 2);
        c.ecrire_nombre(cfg("OPT_PLAC", reglages.PLACEMENT), -1);
    });
    suite::step([] {
        reglages.Z_PIECE = std::clamp(reglages.Z_PIECE, 0.0f, std::max(0.0f, reglages.COURSE_Z));
    });
    suite::step([] {
        if (reglages.MODE_MACHINE != 0) reglages.ORIGINE_X = reglages.ORIGINE_Y = 0;
    });
    // This overwrites the set speed with its memo, so the earlier adjustments to it only reach
    // VITESSE_COURANTE, which was set in between.
    suite::step([] { reglages.VITESSE_CONSIGNE = float(reglages.VITESSE_CONSIGNE_MEMO); });
    suite::step([&] { CALCUL_FACTEURS_AXES(c, fenetre.travail()); });
    suite::step([] { suite::host().set_window_enabled(true); });
    suite::step(MAJ_INDICATEUR_local);
    // The appearance reset after a rejected counter font size; a file that ended before
    // line 483 brings the same reset without the fonts (the design defaults).
    if (lecture.police_rejetee) {
        // For both counter buttons, the font goes back to Arial 18, not bold.
        suite::step([] { reglages.POLICE_1_CHOISIE = 0; });
        for (const char* b : {"BTFT", "BTFT2"}) {
            suite::step([&] { c.ecrire_nombre(cfg(b, -1, Prop::PoliceTaille), 18); });
            suite::step([&] { c.ecrire_texte(cfg(b, -1, Prop::PoliceNom), "Arial"); });
            suite::step([&] { c.ecrire_nombre(cfg(b, -1, Prop::PoliceGras), 0); });
        }
    }
    if (lecture.police_rejetee || lecture.design_par_defaut) {
        // Seven button backgrounds, in the order of bt_fond's indices 0 to 6.
        const int32_t couleurs[] = {rgb(0, 0, 0), rgb(0, 255, 0), rgb(0, 0, 0),  rgb(198, 203, 218),
                                    rgb(0, 0, 0), rgb(0, 0, 0),   rgb(0, 255, 0)};
        for (int i = 0; i < 7; ++i)
            suite::step([&] { c.ecrire_nombre(cfg("bt_fond", i), couleurs[i]); });
        suite::step([] { reglages.COULEUR_FACADE = rgb(225, 251, 255); });
        for (int k : {65, 91, 92}) suite::step([&] { c.ecrire_nombre(cfg("OPT", k), 0); });
        suite::step([&] { c.ecrire_nombre(cfg("param81"), 6); });
        suite::step([&] { c.ecrire_nombre(cfg("param82"), -3); });
        suite::step([] { reglages.NIVEAU_THEME = 8; });
        suite::step([&] { c.ecrire_nombre(cfg("ARR_PLAN"), -1); });
        suite::step([&] { c.ecrire_nombre(cfg("ARR_PLAN"), 2); });
    }
    suite::step([&] {
        // Images are reloaded only when the theme level differs from the one before the read; for
        // example, the design reset sets it to 8.
        if (reglages.NIVEAU_THEME != niveau_avant) fenetre.load_images();
    });
    suite::step([&] {
        // When none of the four view buttons is down, the 2D button is pressed. The views shown
        // then follow: the plane or iso view, simi1 only in plain 2D with all three modes off, and
        // 3D when BT_v3D or SSiso is down.
        auto bas = [&](const char* b) { return c.lire_nombre(cfg(b)) != 0; };
        if (!bas("BT_v3D") && !bas("SSiso") && !bas("bt_bout_2d") && !bas("bt3diso"))
            c.ecrire_nombre(cfg("bt_bout_2d"), -1);
        bool plan = bas("bt_bout_2d"), iso = bas("bt3diso");
        const Travail& job = fenetre.travail();
        bool simi1 = plan && job.MODE_CUT3D == 0 && job.MODE_TOUR == 0 && job.MODE_CUT == 0;
        fenetre.vues_visibles(plan || iso, simi1, bas("BT_v3D") || bas("SSiso"));
    });
}

// Line 1: the version test and the header.
void lire_entete(const std::string& l1) {
    reglages.FORMAT_REGLAGES = suite::val(l1.substr(0, 3)) == 383 ? -1 : 0;
    if (l1.size() > 3) reglages.ENTETE_REGLAGES = l1.substr(3);
}

void lire_lignes(FichierReglages& lecture, const std::vector<std::string>& lignes,
                 bool entete_seule, int16_t& niveau_avant) {
    // niveau_avant is taken again here. The window is disabled for the full read and re-enabled by
    // deriver.
    Lecteur f{lignes};
    Texte l1 = f.suivante();
    niveau_avant = reglages.NIVEAU_THEME;
    if (l1) lire_entete(*l1);
    if (entete_seule) return;
    suite::step([] { suite::host().set_window_enabled(false); });
    parcourir(
        lecture, f, kDerniereLigne,
        [&](const Ligne& l, const std::string& s) { appliquer(lecture, l, s); }, true);
}

}  // namespace

Champs& FichierReglages::formes() { return fenetre_.formes(); }
Travail& FichierReglages::travail() { return fenetre_.travail(); }

// A header-only read touches neither flag and never runs deriver. For a missing file, the full
// read warns and loads the design values, while the header-only read returns silently. An existing
// but unreadable file skips the lines, yet a full read still runs deriver.
void FichierReglages::lire(const std::string& chemin, bool entete_seule) {
    if (!entete_seule) {
        reglages.LECTURE_REGLAGES_EN_COURS = true;
        reglages.FORMAT_REGLAGES = 0;
    }
    int16_t niveau_avant = reglages.NIVEAU_THEME;
    if (EXISTE(chemin)) {
        auto lignes = lignes_fichier(chemin);
        // A file that exists but cannot be read (locked by another program) leaves the
        // record as it is.
        if (lignes) {
            lire_lignes(*this, *lignes, entete_seule, niveau_avant);
            if (entete_seule) return;
            suite::step([&] { CONTROLE_FERMETURE(fenetre_); });
        } else if (entete_seule) {
            return;
        }
    } else if (!entete_seule) {
        // The start-up reads the header alone, then the whole file: the full read tells of a
        // missing file, so that the user hears it once.
        suite::step([&] {
            suite::host().message_box("Fichier de réglages introuvable : " + chemin +
                                          reglages.SAUT_LIGNE +
                                          "Les valeurs par défaut sont utilisées.",
                                      suite::MsgButtons::Ok, "VAKOR", suite::MsgIcon::Exclamation);
        });
        suite::step([&] { valeurs_machine_de_conception(fenetre_.formes()); });
    }
    deriver(*this, niveau_avant);
}

// Reads like a full read, but from lines in memory: there is no existence test and no missing-file
// message.
void FichierReglages::lire_image(const std::vector<std::string>& lignes) {
    reglages.LECTURE_REGLAGES_EN_COURS = true;
    reglages.FORMAT_REGLAGES = 0;
    int16_t niveau_avant = reglages.NIVEAU_THEME;
    lire_lignes(*this, lignes, false, niveau_avant);
    suite::step([&] { CONTROLE_FERMETURE(fenetre_); });
    deriver(*this, niveau_avant);
}

void FichierReglages::lire_ligne(int numero, const std::string& texte) {
    suite::step([&] { appliquer(*this, ligne(numero), texte); });
}

std::vector<std::string> FichierReglages::image() {
    std::vector<std::string> lignes;
    lignes.reserve(kDerniereLigne);
    lignes.push_back("383" + sur_une_ligne(reglages.ENTETE_REGLAGES));
    for (const Ligne& l : table()) {
        std::string s;
        suite::step([&] { s = ecrire_ligne(fenetre_, l); });
        lignes.push_back(std::move(s));
    }
    return lignes;
}

void LIRE_REGLAGES(ServicesFenetre& fenetre, const std::string& chemin, bool ENTETE_SEULE) {
    FichierReglages(fenetre).lire(chemin, ENTETE_SEULE);
}

void lire_reglages_image(ServicesFenetre& fenetre, const std::vector<std::string>& lignes) {
    FichierReglages(fenetre).lire_image(lignes);
}

// The image starts with 383, so reading it sets the new format; FORMAT_REGLAGES is put back to 0
// afterwards.
void reglages_de_premier_demarrage(ServicesFenetre& fenetre) {
    lire_reglages_image(fenetre, image_reglages(fenetre));
    reglages.FORMAT_REGLAGES = 0;
}

void lire_ligne_reglages(ServicesFenetre& fenetre, int numero, const std::string& texte) {
    FichierReglages(fenetre).lire_ligne(numero, texte);
}

std::vector<std::string> image_reglages(ServicesFenetre& fenetre) {
    return FichierReglages(fenetre).image();
}

namespace {

// Gives a reason only for an existing file that its mode marks read-only or that this process
// cannot write. A missing file gives none, so it may be created.
std::string protection(const std::string& chemin) {
    struct stat st;
    if (::stat(chemin.c_str(), &st) != 0) return {};
    // The mode is the user's own protection: a file marked read-only is not replaced,
    // even by a user whom the system would let replace it.
    if ((st.st_mode & 0222) == 0 || ::access(chemin.c_str(), W_OK) != 0)
        return "le fichier est protégé en écriture.";
    return {};
}

// The reason is chosen in this order: a full disk, then a folder that takes no writing (by error
// code or by an access test), then a missing folder, then the system's error text. A path with no
// folder part is tested as ".".
std::string raison_echec(const std::string& chemin, int erreur) {
    std::string dossier = fs::path(chemin).parent_path().string();
    if (dossier.empty()) dossier = ".";
    if (erreur == ENOSPC || erreur == EDQUOT) return "le disque est plein.";
    if (erreur == EROFS || erreur == EACCES || erreur == EPERM ||
        ::access(dossier.c_str(), W_OK | X_OK) != 0)
        return "le dossier " + dossier + " n'accepte pas d'écriture.";
    if (erreur == ENOENT) return "le dossier " + dossier + " n'existe pas.";
    return "l'écriture a échoué (" + std::string(std::strerror(erreur)) + ").";
}

}  // namespace

// Returns true on success, and raison, when given, gets the empty text or the reason. errno is
// cleared before each write so that a stale value cannot pick the wrong reason.
bool ecrire_lignes_reglages(const std::string& chemin, const std::vector<std::string>& lignes,
                            std::string* raison) {
    std::string pourquoi = protection(chemin);
    bool ok = false;
    if (pourquoi.empty()) {
        errno = 0;
        ok = suite::write_text_lines(chemin, lignes);
        int erreur = errno;
        // A folder that takes no new file may still hold a file the user may write: that
        // file is replaced in place, whole and checked.
        if (!ok && (erreur == EACCES || erreur == EPERM) && EXISTE(chemin)) {
            errno = 0;
            ok = suite::write_text_lines_in_place(chemin, lignes);
            // The in-place attempt's errno replaces the first error only when that attempt set
            // one.
            if (!ok && errno != 0) erreur = errno;
        }
        if (!ok) pourquoi = raison_echec(chemin, erreur);
    }
    if (raison) *raison = pourquoi;
    return ok;
}

bool ECRIRE_REGLAGES(ServicesFenetre& fenetre, const std::string& chemin, std::string* raison) {
    bool ok = false;
    suite::step([&] { ok = ecrire_lignes_reglages(chemin, image_reglages(fenetre), raison); });
    return ok;
}

void enregistrer_reglages(ServicesFenetre& fenetre) {
    enregistrer_reglages(image_reglages(fenetre));
}

// The failure message is shown once until a save succeeds again: echec_enregistrement_dit is set
// on the first failure and cleared by the next success.
void enregistrer_reglages(const std::vector<std::string>& lignes) {
    const std::string chemin = chemin_reglages();
    std::string raison;
    bool ok = false;
    suite::step([&] { ok = ecrire_lignes_reglages(chemin, lignes, &raison); });
    bool& averti = reglages.echec_enregistrement_dit;
    if (ok) {
        averti = false;
        return;
    }
    if (averti) return;
    averti = true;
    suite::step([&] {
        suite::host().message_box("Les réglages n'ont pas été enregistrés dans " + chemin + " :" +
                                      reglages.SAUT_LIGNE + raison,
                                  suite::MsgButtons::Ok, "VAKOR", suite::MsgIcon::Exclamation);
    });
}

void ENREGISTRER_SI_PERMIS(ServicesFenetre& fenetre) {
    // Config option 34, when set, stops the save.
    if (!controles::config_opt(fenetre.formes(), 34)) enregistrer_reglages(fenetre);
}

// The driver's PRM file is rewritten only when it already exists, automatic saving is ticked on
// BRUT and option 34 is off. The settings file is then saved under the same option 34 test.
void ECRIRE_PILOTE_PRM(ServicesFenetre& fenetre) {
    Champs& formes = fenetre.formes();
    suite::step([&] {
        if (controles::coche(formes, "BRUT", "OPT_SAVE_AUTO") &&
            !controles::config_opt(formes, 34)) {
            const std::string chemin =
                suite::suite_path("PILOTES\\" + reglages.NOM_PILOTE + ".PRM").string();
            if (EXISTE(chemin)) ECRIRE_REGLAGES(fenetre, chemin);
        }
    });
    suite::step([&] { ENREGISTRER_SI_PERMIS(fenetre); });
}

void LIRE_REGLAGES_CHOISIS(ServicesFenetre& fenetre, const std::string& chemin) {
    FichierReglages(fenetre).lire_choisis(chemin);
}

void FichierReglages::lire_choisis(const std::string& chemin) {
    ServicesFenetre& fenetre = fenetre_;
    if (!EXISTE(chemin)) return;
    auto lignes = lignes_fichier(chemin);
    if (!lignes) return;
    int16_t etat = 0;
    int32_t largeur = 0, haut = 0, gauche = 0, hauteur = 0;
    bool lu = false;
    Champs& c = fenetre.formes();
    Lecteur f{*lignes};
    if (!f.suivante()) return;
    parcourir(
        *this, f, 529,
        [&](const Ligne& l, const std::string& s) {
            suite::step([&] {
                switch (l.numero) {
                    case 30:
                        etat = suite::to_int16(suite::val(s));
                        if (etat == 1) etat = 2;  // never reopen minimised
                        lu = true;
                        break;
                    case 132: largeur = suite::to_int32(suite::val(s)); break;
                    case 133: haut = suite::to_int32(suite::val(s)); break;
                    case 134: gauche = suite::to_int32(suite::val(s)); break;
                    case 138: hauteur = suite::to_int32(suite::val(s)); break;
                    case 529: c.ecrire_nombre(cfg("OPT", 93), suite::val(s) != 0 ? -1 : 0); break;
                    default: break;
                }
            });
        },
        false);
    if (!lu || !controles::config_opt(c, 93)) return;
    suite::step([&] { c.ecrire_nombre(ctl("PRES", "WindowState"), etat); });
    if (etat != 0) return;
    suite::step([&] {
        double ecran_l = 0, ecran_h = 0;
        std::tie(ecran_l, ecran_h) = fenetre.ecran_twips();
        // Position is pulled back to leave at least 5000 twips inside the screen. For example, a
        // screen 19200 wide moves a left of 18000 to 14200; a screen size of 0 leaves the position
        // as read.
        if (ecran_l > 0 && gauche > ecran_l - 5000) gauche = int32_t(ecran_l - 5000);
        if (ecran_h > 0 && haut > ecran_h - 5000) haut = int32_t(ecran_h - 5000);
        c.ecrire_nombre(ctl("PRES", "", -1, Prop::Gauche), gauche);
        c.ecrire_nombre(ctl("PRES", "", -1, Prop::Haut), haut);
        c.ecrire_nombre(ctl("PRES", "", -1, Prop::Largeur), largeur);
        c.ecrire_nombre(ctl("PRES", "", -1, Prop::Hauteur), hauteur);
    });
}

}  // namespace ombrix
