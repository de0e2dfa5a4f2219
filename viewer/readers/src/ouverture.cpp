// Opening a machining job: form detection, per-file reset, what depends on the job.
#include <filesystem>
#include <cstdio>
#include <string>

#include "lecture_commune.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/lecteurs.hpp"
#include "ombrix/lecture_upa.hpp"
#include "ombrix/fichier_travail.hpp"
#include "suite/guard.hpp"
#include "suite/paths.hpp"
#include "suite/textfile.hpp"

namespace fs = std::filesystem;

namespace ombrix {

namespace {

// The three accepted 35-byte magic forms.
const std::string kMagie1 = "[VAKOR DATA FILE Copyright CorvANE]";
const std::string kMagie2 = std::string("[VAKOR") + '\xA0' + "DATA FILE Copyright CorvANE]";
const std::string kMagie3 = std::string("[VAKOR") + '\xA0' + "DATA FILE Copyright CorvAne]";
}  // namespace

bool est_magie_donnees(const std::string& debut) {
    return debut == kMagie1 || debut == kMagie2 || debut == kMagie3;
}

std::string chemin_fichier_travail() { return fichier_travail().string(); }

bool copier_vers_fichier_travail(const std::string& source) {
    const std::string travail = chemin_fichier_travail();
    if (MINUSCULES(source) == MINUSCULES(travail)) return true;
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) return false;
    // Copy beside the work file, then rename, so that a failed copy leaves the old job.
    const std::string tmp = travail + ".tmp";
    fs::copy_file(source, tmp, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return false;
    }
    // Same date as the source: the work-file watch then sees the job it was given.
    auto date = fs::last_write_time(source, ec);
    if (!ec) fs::last_write_time(tmp, date, ec);
    fs::rename(tmp, travail, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

bool est_fichier_usinage(const std::string& chemin) { return MINUSCULES(chemin).ends_with(".upa"); }

std::string ouvrir_programme(Travail& job, const std::string& chemin, const OptionsLecture& options,
                             RapportLecture& rapport) {
    if (est_fichier_usinage(chemin)) return OUVRIR_USINAGE(job, chemin, -1, options, rapport);
    LIRE_ISO(job, chemin, rapport);
    return chemin;
}

std::string NOM_FICHIER(const std::string& chemin) {
    std::size_t p = chemin.find_last_of("\\/");
    if (p == std::string::npos) return detail::trim(chemin);
    std::string nom = chemin.substr(p + 1);
    return nom.size() >= 4 ? nom.substr(0, nom.size() - 4) : std::string();
}

std::string DOSSIER_FICHIER(const std::string& chemin) {
    std::size_t p = chemin.find_last_of("\\/");
    if (p == std::string::npos) return detail::trim(chemin);
    return chemin.substr(0, p);
}

std::string OUVRIR_USINAGE(Travail& job, const std::string& chemin, int16_t lireHauteur,
                           const OptionsLecture& options, RapportLecture& rapport) {
    std::string ouvert = chemin;
    bool ok = suite::step([&] { rapport.fenetre_active(false); });
    if (ok) {
        job.DRAPEAU_BOULE_GRAVURE = 0;
        std::string debut;
        // Regular files only: a FIFO would block the open.
        if (std::FILE* in = suite::fopen_regular(chemin)) {
            char buf[35];
            if (std::fread(buf, 1, sizeof buf, in) == sizeof buf) debut.assign(buf, sizeof buf);
            std::fclose(in);
        }
        job.OPTION_GRAVURE = 0;
        job.ZAXEA_ACTIF = 0;
        job.DEC_Z = 0;
        job.YDECA_VALEUR = job.ZDECA_VALEUR = 0;
        job.MODE_ISO = 0;
        job.DRAPEAU_OUTILS = 0;
        job.LETTRE_OUTIL.clear();
        job.SENS_TOUR = 1;
        rapport.sens_y(1);
        job.REVOL_B = 0;
        job.DEC_X = job.DEC_Y = job.DEC_X_LU = job.DEC_Y_LU = 0;
        job.REPERE_DESSIN = 0;
        job.A_CAPTURE = 0;
        job.MOUVEMENT_XY_VU = 0;
        // The watch compares the work file's date: record that one when it exists, so
        // that a job just copied there is not reloaded, nor an older one left there.
        const std::string travail = chemin_fichier_travail();
        rapport.date_travail(date_fichier_texte(EXISTE(travail) ? travail : chemin));
        if (est_magie_donnees(debut)) {
            LIRE_UPA_BINAIRE(job, chemin, options, rapport);
            job.UPA_BINAIRE = -1;
        } else {
            ouvert = LIRE_UPA_TEXTE(job, chemin, lireHauteur, options, rapport);
            job.UPA_BINAIRE = 0;
        }
    }
    rapport.fenetre_active(true);
    rapport.programme_lu(job, ok && lireHauteur != 0);
    rapport.minuterie(true);
    rapport.usinage_ouvert(job);
    return ouvert;
}

}  // namespace ombrix
