/*
 * Declares an empty Bas after pulling in haut.hpp through the angle-bracket include path.
 */
#pragma once
#include <dxf/haut.hpp>
struct Bas {};
