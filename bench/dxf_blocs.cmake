# Drawings of nested blocks and small drawings that unfold far beyond their size: what
# dxfpoints, Mervelt's LireDxf and the thumbnailer make of them, with CPU time and peak memory.
if(TARGET mervelt_control AND TARGET dxfpoints AND TARGET vakorviewer-thumbnailer)
  add_executable(bench_dxf_blocs ${CMAKE_CURRENT_LIST_DIR}/dxf_blocs_bench.cpp)
  target_link_libraries(bench_dxf_blocs PRIVATE mervelt_control)
  target_include_directories(bench_dxf_blocs PRIVATE ${CMAKE_SOURCE_DIR}/dxf/tests)
  target_compile_definitions(bench_dxf_blocs PRIVATE SUITE_BIN_DIR="${SUITE_BIN_DIR}")
  add_dependencies(bench_dxf_blocs dxfpoints vakorviewer-thumbnailer)
  set_target_properties(bench_dxf_blocs PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
