// The forms layer: controls as models, forms, modal showing, common dialogs.
#pragma once
#include "suite/forms/app.hpp"
#include "suite/forms/control.hpp"
#include "suite/forms/control_table.hpp"
#include "suite/forms/controls.hpp"
#include "suite/forms/dialogs.hpp"
#include "suite/forms/form.hpp"
#include "suite/forms/picture.hpp"
#include "suite/forms/types.hpp"
