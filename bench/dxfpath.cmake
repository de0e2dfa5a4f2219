# DXF-to-path conversion: 1,000,000 sorted line segments and long splines.
if(TARGET dxfpath)
  add_executable(bench_dxfpath ${CMAKE_CURRENT_LIST_DIR}/dxfpath_bench.cpp)
  target_link_libraries(bench_dxfpath PRIVATE dxfpath benchmark::benchmark)
endif()
