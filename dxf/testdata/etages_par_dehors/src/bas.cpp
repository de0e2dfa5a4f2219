#include "dxf/bas.hpp"
#include <dehors/passe.hpp>
#include "dehors/relais.hpp"
#include <dehors/permis.hpp>
