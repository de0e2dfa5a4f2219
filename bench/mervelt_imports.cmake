# Mervelt imports: outline and centre-line tracing of large pictures, and the SVG import.
if(TARGET mervelt_imports)
  add_executable(bench_mervelt_imports ${CMAKE_CURRENT_LIST_DIR}/mervelt_imports_bench.cpp)
  target_link_libraries(bench_mervelt_imports PRIVATE mervelt_imports benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(bench_mervelt_imports PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()

# One picture traced as the host's picture is, for the comparison with the potrace command
# (mervelt_trace_compare.py).
if(TARGET mervelt_imports)
  add_executable(bench_mervelt_trace ${CMAKE_CURRENT_LIST_DIR}/mervelt_trace.cpp)
  target_link_libraries(bench_mervelt_trace PRIVATE mervelt_imports)
  set_target_properties(bench_mervelt_trace PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
