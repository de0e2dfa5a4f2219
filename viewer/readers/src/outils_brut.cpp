// Tool files of the magazine, stock application, driver parameter file and small
// conversions of the settings.
#include <cmath>
#include <filesystem>
#include <string>

#include "lecture_commune.hpp"
#include "ombrix/formats.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/lecteurs.hpp"
#include "ombrix/brut.hpp"
#include "ombrix/etat_core.hpp"
#include "ombrix/etat_reglages.hpp"
#include "ombrix/lecture_upa.hpp"
#include "ombrix/reglages.hpp"
#include "ombrix/surveillance.hpp"
#include "ombrix/voisins.hpp"
#include "suite/guard.hpp"
#include "suite/numbers.hpp"
#include "suite/paths.hpp"
#include "suite/textfile.hpp"

namespace ombrix {

void LIRE_OUTIL_MAGASIN(Travail& job) {
    std::string nn = std::to_string(std::abs(int(job.NUMERO_OUTIL_MAGASIN)));
    if (nn.size() < 2) nn.insert(0, 2 - nn.size(), '0');
    if (job.NUMERO_OUTIL_MAGASIN < 0) nn.insert(0, "-");
    const std::string chemin = suite::suite_path("MAGASIN_USER\\outil" + nn + ".SET").string();
    if (!EXISTE(chemin)) return;
    auto lignes = suite::read_text_lines(chemin);
    if (!lignes) return;
    auto ligne = [&](std::size_t k) {
        return k <= lignes->size() ? (*lignes)[k - 1] : std::string();
    };
    float diametre = static_cast<float>(NUM(ligne(2)));
    int16_t forme = detail::entier_de(suite::val(ligne(3)), 0);
    float angle = static_cast<float>(NUM(ligne(8)));
    job.DIAM_OUTIL = job.DIAM_OUTIL_2 = diametre;
    job.DEMI_ANGLE_OUTIL = static_cast<float>(angle * PI_VB / 180 / 2);
    job.LETTRE_OUTIL = "f";
    if (forme == 7) job.LETTRE_OUTIL = "g";
    if (forme == 1) job.LETTRE_OUTIL = "b";
}

void SUPPRIMER_FICHIER(const std::string& chemin) {
    std::error_code ec;
    if (EXISTE(chemin)) std::filesystem::remove(chemin, ec);
}

std::string BOOL_TEXTE(int32_t valeur) { return valeur != 0 ? "-1" : "0"; }

void MAJ_INDICATEUR() { INDIC_INACTIF = ETAT_INTERFACE == 0 ? -1 : 0; }

std::string LIRE_LIGNE_OU_DEFAUT(const std::function<bool(std::string&)>& lire_ligne,
                                 const std::string& defaut) {
    std::string l;
    bool ok = false;
    suite::step([&] { ok = lire_ligne(l); });
    return (!ok || l.empty()) ? defaut : l;
}

void CONV_AVANCE(std::array<int32_t, 6>& drapeaux, double& facteur) {
    const std::string& u = UNITE_AVANCE;
    if (u == "mm/min") {
        facteur = 1;
        drapeaux[0] = -1;
    } else if (u == "mm/s") {
        facteur = 1.0 / 60;
        drapeaux[1] = -1;
    } else if (u == "m/min") {
        facteur = 1.0 / 1000;
        drapeaux[2] = -1;
    } else if (u == "Hz") {
        facteur = DIVISER(1, 60 * double(FACTEUR_REF));
        drapeaux[3] = -1;
    } else if (u == "in/min") {
        facteur = 1 / 25.4;
        drapeaux[4] = -1;
    } else if (u == "in/s") {
        facteur = 1 / (25.4 * 60);
        drapeaux[5] = -1;
    }
}

}  // namespace ombrix
