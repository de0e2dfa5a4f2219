// Opening files once the window runs: the open dialog, the recent-file list, the quick
// open of a numbered file, a drop on the 3D view, and the reload of the work file (Ouverture).
#include <cctype>
#include <cstdio>

#include "ombrix/cadrage.hpp"
#include "ombrix/catalogue.hpp"
#include "ombrix/controles.hpp"
#include "ombrix/demandes_reglages.hpp"
#include "ombrix/disposition.hpp"
#include "ombrix/disposition_pres.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/travail.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/fenetre_principale.hpp"
#include "ombrix/fenetre_services.hpp"
#include "ombrix/gcode.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/lecteurs.hpp"
#include "ombrix/reglages.hpp"
#include "ombrix/surveillance.hpp"
#include "ombrix/rapport_fenetre.hpp"
#include "ombrix/brut.hpp"
#include "pres_interne.hpp"
#include "suite/guard.hpp"
#include "suite/host.hpp"

namespace ombrix {

using namespace suite::forms;

namespace {

std::string chemin_travail() { return chemin_fichier_travail(); }

void pointeur(Form& forme, MousePointer p) {
    suite::step([&] { forme.set_mouse_pointer(p); });
}
void fenetre_active(Form& forme, bool oui) {
    suite::step([&] { forme.set_enabled(oui); });
}
}  // namespace

// The one way a chosen file becomes the job shown, whether it came from the open dialog,
// the recent files or the quick open: a machining file is copied to the work file (a
// failed copy is silent) and read from its own path; anything else is converted as a
// G-code program, which the 3D view then shows whole.
void Ouverture::ouvrir_choisi(const std::string& chemin) {
    Travail& job = travail_;
    pointeur(forme(), MousePointer::Hourglass);
    const bool usinage = lire_choisi(chemin);
    // The converter has named the program as it read it.
    if (usinage) suite::step([&] { TITRE_FENETRE(rendu_, job); });
    suite::step([&] { DIMENSIONNER_PRES(rendu_, job, etat_.pres); });
    suite::step([&] { VUE_TOUR(formes_, job, true, rendu_.etat.camera); });
    demandes::plage_mouvements_initiale();
    fenetre_active(forme(), true);
    if (!usinage) {
        suite::step([&] { formes_.set_valeur("config", "OPT", 44, 0); });
        suite::step([&] { formes_.set_valeur("config", "BT_v3D", -1, -1); });
        etat_.REDESSIN_DEMANDE = -1;
        services_.demander(Demande::redessin);
    }
    suite::step([&] { RECADRER(rendu_, services_, true); });
    pointeur(forme(), MousePointer::Default);
}

bool Ouverture::lire_choisi(const std::string& chemin) {
    etat_.FICHIER_TRAVAIL = chemin;
    const bool usinage = genre_fichier(chemin) == GenreFichier::Usinage;
    if (usinage)
        suite::step([&] { copier_vers_fichier_travail(chemin); });
    else
        demandes::fichier_iso(chemin);
    suite::step([&] {
        const std::string ouvert =
            ouvrir_programme(travail_, chemin, options_lecture(formes_), fenetre_.rapport());
        if (usinage) etat_.FICHIER_TRAVAIL = ouvert;
    });
    return usinage;
}

void Ouverture::relire_travail(int16_t lire_hauteur, const OptionsLecture& options) {
    etat_.FICHIER_TRAVAIL =
        OUVRIR_USINAGE(travail_, etat_.FICHIER_TRAVAIL, lire_hauteur, options, fenetre_.rapport());
}

GenreFichier genre_fichier(const std::string& chemin) {
    if (est_fichier_usinage(chemin)) return GenreFichier::Usinage;
    const std::string bas = MINUSCULES(chemin);
    if (bas.ends_with(".iso")) return GenreFichier::Iso;
    if (bas.ends_with(".upa_")) return GenreFichier::MarqueurUsinage;
    return GenreFichier::Autre;
}

bool Ouverture::OPEN_PROD() {
    pointeur(forme(), MousePointer::Hourglass);
    bool ok = true;
    try {
        CommonDialog& d = forme().dialog("dial");
        d.cancel_error = true;
        ok = d.show_open();
    } catch (...) {
        ok = false;
    }
    fenetre_active(forme(), !ok);
    pointeur(forme(), MousePointer::Arrow);
    return ok;
}

void Ouverture::OUVERTURE_UPA() {
    fenetre_active(forme(), false);
    suite::step([this] {
        CommonDialog& d = forme().dialog("dial");
        demandes::dossier_ouverture(formes_, d.init_dir);
    });
    suite::step([this] {
        CommonDialog& d = forme().dialog("dial");
        d.title = TXT(916);
        d.filter = "Usinage (upa nc iso cnc tap)|*.UPA;*.NC;*.CN;*.ISO;*.CNC;*.tap";
        d.flags = 6;
    });
    if (!OPEN_PROD()) return;
    std::string choisi;
    suite::step([&] { choisi = forme().dialog("dial").file_name; });
    if (controles::coche(formes_, "config", "SS_REP", 3))
        demandes::dossier_defaut(4, DOSSIER_FICHIER(choisi));
    suite::step([this] { ENREGISTRER_SI_PERMIS(services_); });
    etat_.FICHIER_TRAVAIL = choisi;
    suite::step([&] { MAJ_RECENTS(services_, choisi); });
    if (EXISTE(choisi)) {
        ouvrir_choisi(choisi);
        return;
    }
    suite::step(
        [&] { suite::host().message_box(TXT(2210) + " : " + choisi, suite::MsgButtons::Ok); });
    fenetre_active(forme(), true);
}

void Ouverture::mnuselect_Click(int index) {
    std::string chemin;
    suite::step([&] { chemin = forme().menu("mnuselect", index).caption(); });
    // A G-code program from the list is only recorded as the current one.
    if (genre_fichier(chemin) != GenreFichier::Usinage) {
        demandes::fichier_iso(chemin);
        VIDER_PROGRAMME();
        return;
    }
    suite::step([this] { ENREGISTRER_SI_PERMIS(services_); });
    suite::step([&] { MAJ_RECENTS(services_, chemin); });
    ouvrir_choisi(chemin);
}

void Ouverture::VIDER_PROGRAMME() {
    Travail& job = travail_;
    job.NB_MVT = 0;
    job.NB_MVT_LU = 0;
    job.DEC_X = job.DEC_Y = job.DEC_X_LU = job.DEC_Y_LU = 0;
    job.REPERE_DESSIN = 0;
    job.LETTRE_OUTIL.clear();
    etat_.REDESSIN_DEMANDE = -1;
    fenetre_.dessin().DESS_4D(-1);
}

void Ouverture::KD3(int16_t key_ascii) {
    const char c = char(key_ascii & 0xFF);
    // "%" and "ù" share a key on a French keyboard (ù is 249 in the code page).
    if (c == '%' || (key_ascii & 0xFF) == 249) {
        etat_.TEXTE_RAPIDE.clear();
        etat_.SAISIE_RAPIDE = -1;
    } else if (c == '.' && etat_.SAISIE_RAPIDE) {
        etat_.SAISIE_RAPIDE = 0;
        etat_.TEXTE_RAPIDE += ".UPA";
        // Relative to the current folder, the program folder since start-up.
        if (!EXISTE(etat_.TEXTE_RAPIDE)) {
            suite::step([this] {
                suite::host().message_box(
                    "Fichier introuvable : " + std::string(" ") + etat_.TEXTE_RAPIDE + " !",
                    suite::MsgButtons::Ok, {}, suite::MsgIcon::Exclamation);
            });
        } else {
            suite::step([this] { ENREGISTRER_SI_PERMIS(services_); });
            ouvrir_choisi(etat_.TEXTE_RAPIDE);
        }
    } else if (key_ascii != 27) {
        etat_.TEXTE_RAPIDE += c;
    } else {
        etat_.SAISIE_RAPIDE = 0;
    }
}

void Ouverture::vue_OLEDragDrop(const std::vector<std::string>& fichiers) {
    if (fichiers.empty()) return;
    const std::string& chemin = fichiers.front();
    if (genre_fichier(chemin) != GenreFichier::Usinage) return;
    etat_.FICHIER_TRAVAIL = chemin;
    suite::step([&] { MAJ_RECENTS(services_, chemin); });
    // Not read here: the work-file watch sees the new date and queues the reload.
    suite::step([&] { COPIER_FICHIER(chemin, chemin_travail()); });
}

void Ouverture::RELOAD_UPA(bool forcer) {
    Travail& job = travail_;
    if (etat_.FICHIER_TRAVAIL.empty() || job.NB_MVT == 0) return;
    suite::step([this] {
        if (forme().window_state() == 1) forme().set_window_state(0);
    });
    if (job.MODE_ISO) return;
    suite::step([this] { ENREGISTRER_SI_PERMIS(services_); });
    etat_.FICHIER_TRAVAIL = chemin_travail();
    suite::step([&] { TITRE_FENETRE(rendu_, job); });
    bool lisible = false;
    suite::step([&] {
        std::FILE* f = std::fopen(etat_.FICHIER_TRAVAIL.c_str(), "rb");
        lisible = f != nullptr;
        if (f) std::fclose(f);
    });
    if (lisible) {
        // The settings as they stand once saved. Only this read keeps the mode: a reload
        // that reads nothing leaves no override behind.
        OptionsLecture options = options_lecture(formes_);
        if (forcer) options.forcage_revol = int16_t(job.MODE_REVOL + 2);
        suite::step([&] { relire_travail(-1, options); });
        fenetre_.dessin().DESS_4D(-1);
        suite::step([&] { TITRE_FENETRE(rendu_, job); });
        suite::step([this] { services_.rendre_focus(); });
    } else {
        suite::step([this] {
            suite::host().message_box("ERR reload !" + reglages.SAUT_LIGNE + etat_.FICHIER_TRAVAIL,
                                      suite::MsgButtons::Ok);
        });
    }
}

}  // namespace ombrix
