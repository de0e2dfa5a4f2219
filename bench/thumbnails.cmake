# Thumbnail provider: the slowest readers (ASCII and binary STL, indexed C3D, DXF,
# segment text) and the two renderers on large generated files.
if(TARGET vakorviewer_core)
  add_executable(bench_thumbnails ${CMAKE_CURRENT_LIST_DIR}/thumbnails_bench.cpp)
  target_include_directories(bench_thumbnails PRIVATE ${CMAKE_SOURCE_DIR}/thumbnails/src)
  target_link_libraries(bench_thumbnails PRIVATE vakorviewer_core benchmark::benchmark)
  target_compile_definitions(bench_thumbnails PRIVATE BENCH_SAMPLES="${CMAKE_SOURCE_DIR}/samples")
endif()
