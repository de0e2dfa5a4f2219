# Mervelt geometry: offsets, boolean union and medial axis of a large drawing.
if(TARGET mervelt_geometry)
  add_executable(bench_mervelt ${CMAKE_CURRENT_LIST_DIR}/mervelt_bench.cpp)
  target_link_libraries(bench_mervelt PRIVATE mervelt_geometry benchmark::benchmark)
  set_target_properties(bench_mervelt PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
