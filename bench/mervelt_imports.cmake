# Mervelt imports: outline and centre-line tracing of large pictures.
if(TARGET mervelt_imports)
  add_executable(bench_mervelt_imports ${CMAKE_CURRENT_LIST_DIR}/mervelt_imports_bench.cpp)
  target_link_libraries(bench_mervelt_imports PRIVATE mervelt_imports benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(bench_mervelt_imports PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
