// Row builders shared by the range files of lines 98 to 310.
#include "reglages_lignes_aides.hpp"

#include <cctype>

#include "ombrix/etat_fenetre.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/helpers.hpp"
#include "suite/guard.hpp"
#include "suite/numbers.hpp"

namespace ombrix::lignes_reglages::aides {

// These build fields of the "config" and "lptav" forms. The _t forms ask for Prop::Texte.
Champ config(const char* ctrl, int i, Prop p) { return ctl("config", ctrl, i, p); }
Champ config_t(const char* ctrl, int i) { return ctl("config", ctrl, i, Prop::Texte); }
Champ lpt(const char* ctrl, int i, Prop p) { return ctl("lptav", ctrl, i, p); }
Champ lpt_t(const char* ctrl, int i) { return ctl("lptav", ctrl, i, Prop::Texte); }

// The same number check as convertir, returning to_int32 of the value.
int32_t lire_ou(const std::string& s) {
    if (!est_nombre(s)) throw suite::StepError("not a number: " + s);
    return suite::to_int32(NUM(s));
}

// NUM of the text is formatted with the mask given when the row is built.
Ligne texte_masque(int n, Champ c, std::string masque) {
    Ligne l = texte(n, c);
    l.lu = Lu::Hook;
    l.lire = [c, masque](FichierReglages& f, const std::string& s) {
        f.formes().ecrire_texte(c, suite::format_mask(NUM(s), masque));
    };
    return l;
}

// The mask is FORMAT_COMPTEURS as it stands when this line is read, not when the row is built.
Ligne texte_format_compteurs(int n, Champ c) {
    Ligne l = texte(n, c);
    l.lu = Lu::Hook;
    l.lire = [c](FichierReglages& f, const std::string& s) {
        f.formes().ecrire_texte(c, suite::format_mask(NUM(s), reglages.FORMAT_COMPTEURS));
    };
    return l;
}

Ligne case_ou(int n, Champ c) {
    Ligne l = booleen(n, c);
    l.lu = Lu::Hook;
    l.lire = [c](FichierReglages& f, const std::string& s) {
        // Text that is not a number fails through lire_ou.
        f.formes().ecrire_nombre(c, lire_ou(s) != 0 ? -1 : 0);
    };
    return l;
}

Ligne case_valeur(int n, Champ c) {
    Ligne l = booleen(n, c);
    l.lu = Lu::Hook;
    l.lire = [c](FichierReglages& f, const std::string& s) {
        // Parsed with lire_val_long instead, so no number check applies.
        f.formes().ecrire_nombre(c, lire_val_long(s) != 0 ? -1 : 0);
    };
    return l;
}

Ligne liste_ou(int n, Champ c) {
    Ligne l = nombre_ctl(n, c, Lu::Hook);
    l.ecrit = Ecrit::Integer;
    l.lire = [c](FichierReglages& f, const std::string& s) {
        // lire_ou's value is narrowed with to_int16 before being written to the list.
        f.formes().ecrire_nombre(c, suite::to_int16(lire_ou(s)));
    };
    return l;
}

Ligne liste_valeur(int n, Champ c) {
    Ligne l = nombre_ctl(n, c, Lu::ValInteger);
    l.ecrit = Ecrit::Integer;
    return l;
}

// effet is added after any apres already present. The older apres runs in a step of its own before
// effet.
Ligne toujours(Ligne l, Effet effet) {
    auto avant = l.apres;
    l.apres = [avant, effet](FichierReglages& f, const std::string& s) {
        if (avant) suite::step([&] { avant(f, s); });
        effet(f);
    };
    // A line that gets no text from the file nor from the holder runs it all the same.
    l.sans_texte = effet;
    return l;
}

}  // namespace ombrix::lignes_reglages::aides
