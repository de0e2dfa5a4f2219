# The readers' link closure (LIENS, "|"-separated) against the viewer libraries it may not
# hold (INTERDITS, computed where the closure is): fails naming them.
string(REPLACE "|" ", " liens "${LIENS}")
if(INTERDITS)
  string(REPLACE "|" ", " interdits "${INTERDITS}")
  message(FATAL_ERROR "the readers link ${interdits} (their closure: ${liens})")
endif()
message(STATUS "the readers link ${liens}")
