#include "suite/etapes.hpp"

namespace suite {

namespace {
bool g_actif = false;
std::vector<EtapeMesuree> g_etapes;

EtapeMesuree& etape(const char* nom) {
    for (EtapeMesuree& e : g_etapes)
        if (e.nom == nom) return e;
    g_etapes.push_back({nom, 0, 0});
    return g_etapes.back();
}
}  // namespace

void mesurer_etapes(bool oui) { g_actif = oui; }
std::vector<EtapeMesuree> etapes_mesurees() { return g_etapes; }
void oublier_etapes() { g_etapes.clear(); }

Etape::Etape(const char* nom) : nom_(g_actif ? nom : nullptr) {
    if (nom_) debut_ = std::chrono::steady_clock::now();
}

Etape::~Etape() {
    if (!nom_) return;
    EtapeMesuree& e = etape(nom_);
    e.secondes += std::chrono::duration<double>(std::chrono::steady_clock::now() - debut_).count();
    ++e.fois;
}

}  // namespace suite
