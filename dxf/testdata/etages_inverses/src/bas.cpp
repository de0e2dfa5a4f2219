#include "dxf/bas.hpp"
#include "dxf/haut.hpp"
#include "../include/dxf/haut.hpp"
