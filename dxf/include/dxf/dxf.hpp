#pragma once
// The DXF object model: everything a user of the library needs.
#include "dxf/containers.hpp"
#include "dxf/drawing.hpp"
#include "dxf/entities.hpp"
#include "dxf/io.hpp"
#include "dxf/records.hpp"
#include "dxf/sections.hpp"
#include "dxf/tables.hpp"
