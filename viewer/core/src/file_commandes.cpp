// The command queue: queuing words and draining them through the interpreter.
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/file_commandes.hpp"

#include "ombrix/fiche_reglages.hpp"
#include "ombrix/voisins.hpp"
#include "suite/guard.hpp"

namespace ombrix {

void ENVOYER_COMMANDE(EtatFenetre& etat, std::string_view mot) {
    std::string& file = etat.FILE_COMMANDES;
    file.append(mot);
    file += ':';
}

std::string retirer_mot(std::string_view file, std::string_view mot) {
    std::string reste;
    reste.reserve(file.size());
    std::size_t debut = 0;
    while (debut < file.size()) {
        std::size_t fin = file.find(':', debut);
        if (fin == std::string_view::npos) {
            // A last word without its colon is not the queued entry "mot:".
            reste.append(file.substr(debut));
            break;
        }
        if (file.substr(debut, fin - debut) != mot)
            reste.append(file.substr(debut, fin - debut + 1));
        debut = fin + 1;
    }
    return reste;
}

bool contient_mot(std::string_view file, std::string_view mot) {
    std::size_t debut = 0;
    while (debut < file.size()) {
        std::size_t fin = file.find(':', debut);
        if (fin == std::string_view::npos) return false;
        if (file.substr(debut, fin - debut) == mot) return true;
        debut = fin + 1;
    }
    return false;
}

void VIDER_FILE_COMMANDES(ServicesFenetre& fenetre, EtatFenetre& etat_fenetre) {
    std::string reponse;
    bool garder = false;
    if (etat_fenetre.DRAPEAU_CLAVIER) {
        etat_fenetre.redessin_en_attente = false;
    } else {
        for (;;) {
            if (!etat_fenetre.FILE_COMMANDES.empty()) {
                std::string mot;
                std::size_t p = etat_fenetre.FILE_COMMANDES.find(':');
                if (p != std::string::npos) {
                    mot = etat_fenetre.FILE_COMMANDES.substr(0, p);
                    etat_fenetre.FILE_COMMANDES = retirer_mot(etat_fenetre.FILE_COMMANDES, mot);
                } else {
                    mot = std::move(etat_fenetre.FILE_COMMANDES);
                    etat_fenetre.FILE_COMMANDES.clear();
                }
                if (mot.empty()) continue;
                if (mot == "RELOAD") etat_fenetre.RELOAD_EN_ATTENTE = false;
                // A word that fails ends only itself; the rest of the queue still runs.
                suite::step([&] { fenetre.interpreteur().executer(mot, reponse, garder); });
                continue;
            }
            // The redraw asked, by the words just run too, comes after them, in this drain:
            // words queued while it draws are still worked off here.
            if (etat_fenetre.redessin_en_attente && !etat_fenetre.DIALOGUE_MODAL_EN_COURS) {
                etat_fenetre.redessin_en_attente = false;
                suite::step([&] { fenetre.interpreteur().executer_redessin(); });
                continue;
            }
            break;
        }
    }
    etat_fenetre.FILE_COMMANDES = reponse;
    if (!etat_fenetre.FILE_COMMANDES.empty()) fenetre.rendre_focus();
    if (!garder) etat_fenetre.FILE_COMMANDES.clear();
}

}  // namespace ombrix
