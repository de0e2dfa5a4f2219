#pragma once
#include "detour.h"
