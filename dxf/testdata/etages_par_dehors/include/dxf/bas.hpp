/*
 * An empty Bas that depends on dessous/dessous.hpp through the angle-bracket include path.
 */
#pragma once
#include <dessous/dessous.hpp>
struct Bas {};
