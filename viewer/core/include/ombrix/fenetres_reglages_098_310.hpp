// What the settings windows need for settings lines 98 to 310 beyond the controls the
// windows are made with: the port dialog's axis lists and the handlers of its axis boxes,
// the settings dialog's "Z" view box and tool-changer position.
#pragma once
#include "ombrix/voisins.hpp"
#include "suite/forms.hpp"

namespace ombrix::fenetres {

// `fenetre` is the main window the handlers act on.
void completer_config_098_310(suite::forms::Form& config, ServicesFenetre& fenetre);
void completer_lptav_098_310(suite::forms::Form& lptav, ServicesFenetre& fenetre);

}  // namespace ombrix::fenetres
