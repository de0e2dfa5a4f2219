// Tool files of the magazine, stock application, driver parameter file and small
// conversions of the settings.
#include <cmath>
#include <filesystem>
#include <string>

#include "lecture_commune.hpp"
#include "ombrix/controles.hpp"
#include "ombrix/formats.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/lecteurs.hpp"
#include "ombrix/brut.hpp"
#include "ombrix/etat_core.hpp"
#include "ombrix/etat_reglages.hpp"
#include "ombrix/fenetre_services.hpp"
#include "ombrix/lecture_upa.hpp"
#include "ombrix/reglages.hpp"
#include "ombrix/surveillance.hpp"
#include "ombrix/voisins.hpp"
#include "suite/guard.hpp"
#include "suite/host.hpp"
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

void APPLIQUER_BRUT(const Travail& job) {
    auto n = [](float v) { return static_cast<float>(NUM(suite::single_text(v))); };
    suite::step([&] {
        if (controles::coche("BRUT", "opt_etau", 0)) {
            if (job.MODE_REVOL || ORIGINE_MARTYR_ALT) {
                ORIGINE_X = n(BRUT_P29);
                ORIGINE_Y = n(BRUT_P18);
            } else {
                ORIGINE_X = n(BRUT_P3);
                ORIGINE_Y = n(BRUT_P4);
            }
            Z_PIECE = n(MARTYR_Z);
        } else {
            ORIGINE_X = n(BRUT_P10);
            ORIGINE_Y = n(BRUT_P9);
            Z_PIECE = n(ETAU_Z);
        }
    });
    if (job.MODE_TOUR) Z_PIECE = 0;
    if (MODE_MACHINE != 0) ORIGINE_X = ORIGINE_Y = 0;
    auto om = [](int k) { return controles::coche("config", "posom", k); };
    SIGNE_OM_X = (om(0) || om(3)) ? 1 : -1;
    SIGNE_OM_Y = (om(0) || om(1)) ? 1 : -1;
    controles::source().set_texte("BRUT", "param", 24, FORMAT_COTE(BRUT_P24));
    controles::source().set_texte("BRUT", "param", 23,
                                  FORMAT_COTE(double(BRUT_P24) - job.ETENDUE_Z - Z_PIECE));
    DECALAGE_Z_APPLIQUE = DECALAGE_Z_ACTIF ? DECALAGE_Z_REGLE : 0;
    // The start-up probe height holds only until the stock is known.
    HAUTEUR_PALPEUR = 0;
}

void SUPPRIMER_FICHIER(const std::string& chemin) {
    std::error_code ec;
    if (EXISTE(chemin)) std::filesystem::remove(chemin, ec);
}

void RAZ_DECALAGE_VUE() { DECALAGE_VUE = 0; }

std::string BOOL_TEXTE(int32_t valeur) { return valeur != 0 ? "-1" : "0"; }

void DECODER_RAPPORT() {
    const std::string t = controles::texte("lptav", "persoTXT3");
    std::size_t p = t.find('/');
    if (p != std::string::npos) {
        RAPPORT_NUMERATEUR = t.substr(0, p);
        std::string d = t.substr(p + 1);
        std::size_t b = d.find('|');
        if (b != std::string::npos) d = d.substr(0, b);
        RAPPORT_DENOMINATEUR = d;
        double puissance = std::pow(2.0, suite::val(t.substr(t.size() - 1)) - 1);
        RAPPORT_PUISSANCE = detail::entier_de(puissance, RAPPORT_PUISSANCE);
    } else {
        RAPPORT_NUMERATEUR = detail::trim(t);
    }
}

void VUE_TOUR(const Travail& job, bool appliquer) {
    suite::host().request_redraw();
    if (job.MODE_TOUR && appliquer) {
        controles::source().set_valeur("BRUT", "opt_etau", 0, -1);
        controles::source().set_valeur("BRUT", "opt_etau", 1, 0);
        VUE_ELEVATION = static_cast<float>(-PI_VB / 2 + 0.001);
        VUE_AZIMUT = static_cast<float>(PI_VB / 2);
    }
}

void ECRIRE_PILOTE_PRM() {
    suite::step([] {
        if (controles::coche("BRUT", "OPT_SAVE_AUTO") && !controles::config_opt(34)) {
            const std::string chemin =
                suite::suite_path("PILOTES\\" + NOM_PILOTE + ".PRM").string();
            if (EXISTE(chemin)) ECRIRE_REGLAGES(chemin);
        }
    });
    suite::step([] { ENREGISTRER_SI_PERMIS(); });
}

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

namespace ombrix {

namespace {
class EtapeBrutLecteurs : public EtapeBrut {
public:
    void appliquer_brut(const Travail& job) override { APPLIQUER_BRUT(job); }
};
}  // namespace

void lier_voisins_lecteurs() {
    static EtapeBrutLecteurs etape;
    lier(etape);
}

}  // namespace ombrix
