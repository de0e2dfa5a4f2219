# Mosaik's batch beside qrencode and zbarimg, one after the other.
if(TARGET mosaik)
  add_executable(bench_mosaik ${CMAKE_CURRENT_LIST_DIR}/mosaik_bench.cpp)
  target_compile_definitions(bench_mosaik PRIVATE SUITE_BIN_DIR="${SUITE_BIN_DIR}")
  target_link_libraries(bench_mosaik PRIVATE mosaik_lib)
  add_dependencies(bench_mosaik mosaik)
  set_target_properties(bench_mosaik PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
