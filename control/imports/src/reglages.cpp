/*
 * Keeps integer settings in memory, grouped by key path; a key is opened first, and later reads
 * and writes go to it.
 */
#include "mervelt/reglages.hpp"

bool MagasinReglagesMemoire::OuvrirCle(const std::string& chemin, bool creer) {
    // An empty path, or any path with creer, always opens; otherwise only a known key does.
    if (!chemin.empty() && !creer && Cles.find(chemin) == Cles.end()) return false;
    if (creer) Cles[chemin];
    chemin_ = chemin;
    ouverte_ = true;
    return true;
}

int32_t MagasinReglagesMemoire::LireEntier(const std::string& nom, int32_t defaut) {
    if (!ouverte_) return defaut;
    const auto cle = Cles.find(chemin_);
    if (cle == Cles.end()) return defaut;
    const auto v = cle->second.find(nom);
    return v == cle->second.end() ? defaut : v->second;
}

bool MagasinReglagesMemoire::EcrireEntier(const std::string& nom, int32_t valeur) {
    if (!ouverte_) return false;
    Cles[chemin_][nom] = valeur;
    return true;
}

MagasinReglages& reglages_par_defaut() {
    // One store shared by every caller for the program's whole run.
    static MagasinReglagesMemoire magasin;
    return magasin;
}
