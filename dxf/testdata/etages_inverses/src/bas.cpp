#include "dxf/bas.hpp"
#include "dxf/haut.hpp"
