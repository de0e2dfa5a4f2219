// Row builders shared by the range files of lines 98 to 310, and the state of those lines.
#include "reglages_lignes_aides.hpp"

#include <cctype>

#include "ombrix/etat_lecteurs.hpp"
#include "ombrix/etat_reglages.hpp"
#include "ombrix/etat_reglages_098_310.hpp"
#include "ombrix/helpers.hpp"
#include "suite/guard.hpp"
#include "suite/numbers.hpp"

namespace ombrix {

std::string& fichier_iso() {
    static std::string local;
    return LIEN_FICHIER_ISO ? *LIEN_FICHIER_ISO : local;
}

void reset_etat_reglages_098_310() {
    NON_UTILISE_1 = NON_UTILISE_2 = NON_UTILISE_3 = 0;
    NON_UTILISE_4 = NON_UTILISE_5 = NON_UTILISE_6 = 0;
    VITESSE_PENETRATION_MEMO = 0;
    COULEUR_FOND_VUES = 0;
    POSITION_PCO = 0;
    VITESSE_MAXI_A = 0;
    VUE_DISTANCE = 0;
    VITESSE_COM = 0;
    OFFSET_CAMERA_X = OFFSET_CAMERA_Y = OFFSET_CUTTER_X = OFFSET_CUTTER_Y = 0;
    BRUT_P30 = BRUT_P31 = 0;
    MVT_DEBUT_2 = 0;
    fichier_iso().clear();
    TYPE_PORT = 0;
    ACCELERATION_COURANTE = 0;
    BRUT_P28 = 0;
    TEMPO_MAGASIN = 0;
    INTERFACE_P9 = 0;
    REGLAGE_287 = 5;
    REP_DEFAUT = {};
    NB_AXES = 2;
    // The readers' fields that these lines hold too.
    MVT_DEBUT = 0;
    VUE_ELEVATION = VUE_AZIMUT = 0;
}

}  // namespace ombrix

namespace ombrix::reglages::aides {

Champ config(const char* ctrl, int i, Prop p) { return ctl("config", ctrl, i, p); }
Champ config_t(const char* ctrl, int i) { return ctl("config", ctrl, i, Prop::Texte); }
Champ lpt(const char* ctrl, int i, Prop p) { return ctl("lptav", ctrl, i, p); }
Champ lpt_t(const char* ctrl, int i) { return ctl("lptav", ctrl, i, Prop::Texte); }

int32_t lire_ou(const std::string& s) {
    if (!est_nombre(s)) throw suite::StepError("not a number: " + s);
    return suite::to_int32(NUM(s));
}

Ligne texte_masque(int n, Champ c, std::string masque) {
    Ligne l = texte(n, c);
    l.lu = Lu::Hook;
    l.lire = [c, masque](const std::string& s) {
        champs().ecrire_texte(c, suite::format_mask(NUM(s), masque));
    };
    return l;
}

Ligne texte_format_compteurs(int n, Champ c) {
    Ligne l = texte(n, c);
    l.lu = Lu::Hook;
    l.lire = [c](const std::string& s) {
        champs().ecrire_texte(c, suite::format_mask(NUM(s), FORMAT_COMPTEURS));
    };
    return l;
}

Ligne case_ou(int n, Champ c) {
    Ligne l = booleen(n, c);
    l.lu = Lu::Hook;
    l.lire = [c](const std::string& s) { champs().ecrire_nombre(c, lire_ou(s) != 0 ? -1 : 0); };
    return l;
}

Ligne case_valeur(int n, Champ c) {
    Ligne l = booleen(n, c);
    l.lu = Lu::Hook;
    l.lire = [c](const std::string& s) {
        champs().ecrire_nombre(c, lire_val_long(s) != 0 ? -1 : 0);
    };
    return l;
}

Ligne liste_ou(int n, Champ c) {
    Ligne l = nombre_ctl(n, c, Lu::Hook);
    l.ecrit = Ecrit::Integer;
    l.lire = [c](const std::string& s) { champs().ecrire_nombre(c, suite::to_int16(lire_ou(s))); };
    return l;
}

Ligne liste_valeur(int n, Champ c) {
    Ligne l = nombre_ctl(n, c, Lu::ValInteger);
    l.ecrit = Ecrit::Integer;
    return l;
}

Ligne toujours(Ligne l, std::function<void()> effet) {
    auto avant = l.apres;
    l.apres = [avant, effet](const std::string& s) {
        if (avant) suite::step([&] { avant(s); });
        effet();
    };
    // A line that gets no text from the file nor from the holder runs it all the same.
    l.sans_texte = effet;
    return l;
}

}  // namespace ombrix::reglages::aides
