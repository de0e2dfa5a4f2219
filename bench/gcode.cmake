# G-code converter: a generated program of 1,000,000 lines, lines per second and peak memory.
if(TARGET ombrix_readers)
  add_executable(gcode_bench ${CMAKE_CURRENT_LIST_DIR}/gcode_bench.cpp)
  target_link_libraries(gcode_bench PRIVATE ombrix_hote)
  set_target_properties(gcode_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()

# Work bounded by the input: repeats that used to run for hours, pictures that announce
# more than their file holds.
if(TARGET ombrix_readers)
  add_executable(bench_bornes ${CMAKE_CURRENT_LIST_DIR}/bornes_bench.cpp)
  target_link_libraries(bench_bornes PRIVATE ombrix_hote)
  # The programs the tests generate.
  target_include_directories(bench_bornes PRIVATE ${CMAKE_SOURCE_DIR}/viewer/readers/tests)
  if(TARGET mervelt_imports)
    target_link_libraries(bench_bornes PRIVATE mervelt_imports)
    target_compile_definitions(bench_bornes PRIVATE SUITE_BORNES_IMAGES=1)
  endif()
  set_target_properties(bench_bornes PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
