# Reading speed and memory of the machining-file readers.
if(TARGET ombrix_readers)
  add_executable(bench_readers ${CMAKE_CURRENT_LIST_DIR}/readers_bench.cpp)
  target_link_libraries(bench_readers PRIVATE ombrix_hote)
endif()
