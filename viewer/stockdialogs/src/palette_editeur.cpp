// The palette editor's form and its opening (its layouts and events come with it).
#include "ombrix/palette_editeur.hpp"

#include <memory>

namespace ombrix {

using namespace suite::forms;

namespace {
FormSlot<Form> g_palet([] {
    auto f = std::make_unique<Form>("PALET");
    f->set_caption("Palette");
    return f;
});
}  // namespace

Form& PALET() { return g_palet.get(); }
bool palette_chargee() { return g_palet.loaded(); }

void MONTRER_PALETTE(int16_t indice_bouton) {
    Form& f = PALET();
    f.set_tag(std::to_string(indice_bouton));
    f.show_modal();
    if (g_palet.loaded()) g_palet->unload();
}

}  // namespace ombrix
