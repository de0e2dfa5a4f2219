// The core's neighbours in use, their stand-ins, and the display formats the dialogs use.
#include "ombrix/voisins.hpp"

#include <string>

#include "ombrix/brut.hpp"
#include "ombrix/formats.hpp"
#include "ombrix/helpers.hpp"
#include "suite/guard.hpp"
#include "suite/numbers.hpp"

namespace ombrix {

namespace {

// The stock step is the core's own until a test puts another in its place.
class EtapeBrutCore : public EtapeBrut {
public:
    void appliquer_brut(const Travail& job) override { APPLIQUER_BRUT(job); }
};

EtapeBrutCore g_etape_core;

EtapeBrut* g_etape = &g_etape_core;

}  // namespace

EtapeBrut& etape_brut() { return *g_etape; }

void lier(EtapeBrut& s) { g_etape = &s; }

void reset_voisins() { g_etape = &g_etape_core; }

void regler_unite_vitesse() { REGLER_UNITE_VITESSE(); }
std::string format_cote(double mm) { return FORMAT_COTE(mm); }
std::string format_decimales(double x) { return suite::number_text(FORMAT_DECIMALES(x)); }
float val_fraction(const std::string& t) { return VAL_FRACTION(t); }

}  // namespace ombrix
