#pragma once
#include "../../include/dxf/haut.hpp"
