#pragma once
#include <dxf/haut.hpp>
