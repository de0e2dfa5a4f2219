#pragma once
#include <dxf/bas.hpp>
