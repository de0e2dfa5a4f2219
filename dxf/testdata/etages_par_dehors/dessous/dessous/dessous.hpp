/*
 * An empty Dessous, which also brings in the fixed-width integer types of cstdint.
 */
#pragma once
#include <cstdint>
struct Dessous {};
