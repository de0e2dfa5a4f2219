# G-code converter: a generated program of 1,000,000 lines, lines per second and peak memory.
if(TARGET ombrix_readers)
  add_executable(gcode_bench ${CMAKE_CURRENT_LIST_DIR}/gcode_bench.cpp)
  target_link_libraries(gcode_bench PRIVATE ombrix_readers)
  set_target_properties(gcode_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
