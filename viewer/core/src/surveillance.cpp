// The work-file watch, the feed unit, the closing guard and the other timer services.
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/surveillance.hpp"

#include <cctype>
#include <cstdlib>

#include "ombrix/axes.hpp"
#include "ombrix/controles.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/file_commandes.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/voisins.hpp"
#include "suite/guard.hpp"
#include "suite/host.hpp"
#include "suite/paths.hpp"
#include "suite/processes.hpp"
#include "suite/textfile.hpp"

namespace fs = std::filesystem;

namespace ombrix {

bool SURVEILLER_UPA(EtatFenetre& etat) {
    const bool regarde = !etat.DEMARRAGE;
    if (!regarde) return false;
    suite::step([&] {
        const fs::path travail = fichier_travail();
        if (!EXISTE(travail.string()) || EXISTE(fichier_marqueur_duvrel().string())) return;
        // A date or length that cannot be read counts as a change, as it always did.
        std::error_code ec;
        const auto taille = fs::file_size(travail, ec);
        const std::string date = date_fichier_texte(travail);
        const bool change = ec || date.empty() || (date != reglages.DATE_UPA && taille >= 1);
        if (change && !reglages.DATE_UPA.empty()) {
            reglages.DATE_UPA.clear();
            ENVOYER_COMMANDE(etat, "RELOAD");
            etat.RELOAD_EN_ATTENTE = true;
        }
        // A reload that was dropped before it ran (a drain while the key flag was set,
        // a queue emptied or overwritten) is queued again: with DATE_UPA empty no later
        // change of the work file would be seen otherwise.
        if (etat.RELOAD_EN_ATTENTE) {
            if (!reglages.DATE_UPA.empty())
                etat.RELOAD_EN_ATTENTE = false;  // a file was opened since: its date is recorded
            else if (!contient_mot(etat.FILE_COMMANDES, "RELOAD"))
                ENVOYER_COMMANDE(etat, "RELOAD");
        }
    });
    return true;
}

void PRIORITE_USINAGE() {
    suite::step([] {
        for (pid_t pid : suite::find_processes("tornik.exe")) suite::raise_priority(pid);
    });
}

fs::path rep_windows() {
    if (!reglages.REP_WINDOWS.empty()) return suite::from_windows(reglages.REP_WINDOWS);
    if (const char* env = std::getenv("SUITE_WINDOWS_DIR"); env && *env) return fs::path(env);
    return suite::program_dir();
}

void LIRE_INI_UNITE() {
    std::string texte;
    suite::step([&] {
        auto lignes = suite::read_text_lines(suite::suite_path(rep_windows(), "telvex.ini"));
        if (!lignes) return;
        for (std::size_t i = 0; i < 4 && i < lignes->size(); ++i) texte = (*lignes)[i];
    });
    if (texte != "mm/s" && texte != "mm/min") texte = "mm/min";
    texte = MINUSCULES(texte);
    reglages.UNITE_AVANCE = texte;
    suite::step([] { regler_unite_vitesse(); });
    BORNER_VITESSE();
}

void CONTROLE_FERMETURE(ServicesFenetre& fenetre) {
    if (reglages.VALEUR_333 != 333.0f) return;
    suite::step([] {
        suite::host().message_box("Milvan doit fermer pour préserver sa config..." +
                                      reglages.SAUT_LIGNE +
                                      "Ouvrez Milvan à nouveau pour retrouver votre travail.",
                                  suite::MsgButtons::Ok, "Ombrix");
    });
    fenetre.fin_immediate();
}

void INIT_DIR(controles::Source& c, std::string& dossier, std::string& dossier_initial_dialogue) {
    using controles::coche;
    suite::step([&] {
        if (dossier.empty()) dossier = suite::program_dir().string();
    });
    suite::step([&] {
        if (coche(c, "config", "SS_REP", 3)) dossier_initial_dialogue = dossier;
    });
    suite::step([&] {
        if (coche(c, "config", "SS_REP", 0))
            dossier_initial_dialogue = suite::program_dir().string();
    });
    suite::step([&] {
        if (coche(c, "config", "SS_REP", 2))
            dossier_initial_dialogue = controles::texte(c, "config", "REP_PERSO");
    });
}

void PASSER_EVENEMENTS(const EtatRendu& rendu) {
    if (rendu.DRAPEAU_SOURIS == 0 || reglages.INDIC_INACTIF != 0) suite::host().pump_events();
}

}  // namespace ombrix
