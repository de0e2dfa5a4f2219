// The G-code (ISO) converter: turns a program into the job's move list and tool table.
#pragma once
#include <cstdint>
#include <string>

#include "ombrix/gcode_budget.hpp"
#include "ombrix/gcode_ligne.hpp"
#include "ombrix/rapport_lecture.hpp"
#include "ombrix/travail.hpp"

namespace ombrix {

// The chord length of the arcs a conversion cuts.
inline constexpr float kResolutionIso = 0.25f;

// Converts the program file `chemin` into `job`, asks `rapport` the stock height and has
// the stock applied. `rapport` is told the program's name (the job's NOM_PROGRAMME) as each
// level starts, before the long read. The caller has checked that the file exists. Its work
// is charged to the budget the file buys, or to `budget` when given (what a benchmark
// measures the charges with).
void LIRE_ISO(Travail& job, const std::string& chemin, RapportLecture& rapport,
              BudgetIso* budget = nullptr);

// One conversion's modes (positions absolute or relative, the motion, the arc plane and
// centres, G59, the end) and bookkeeping, made by LIRE_ISO for each conversion and handed
// to every level.
struct ConversionIso;

// Reads one level of the program file into `job`: the main level (principal) or a
// subprogram level running program `programme` over the blocks debut..fin (0, 0: all of
// it). The position and the range are shared with the caller.
void LIRE_BLOC_ISO(ConversionIso& conversion, Travail& job, bool jauge, bool principal, float& x,
                   float& y, float& z, int32_t programme, int32_t& debut, int32_t& fin);

}  // namespace ombrix
