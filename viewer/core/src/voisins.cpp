// The display formats and units the dialogs use.
#include "ombrix/voisins.hpp"

#include <string>

#include "ombrix/brut.hpp"
#include "ombrix/formats.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/unites.hpp"
#include "suite/guard.hpp"
#include "suite/numbers.hpp"

namespace ombrix {

void regler_unite_vitesse() { REGLER_UNITE_VITESSE(); }
std::string format_cote(double mm) { return FORMAT_COTE(mm); }
std::string format_decimales(double x) { return suite::number_text(FORMAT_DECIMALES(x)); }
float val_fraction(const std::string& t) { return VAL_FRACTION(t); }

}  // namespace ombrix
