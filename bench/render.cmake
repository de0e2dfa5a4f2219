# Material-removal simulation of a generated 1,000,000-move job, drawn offscreen.
if(TARGET ombrix_render AND TARGET suite_gl_osmesa)
  add_executable(bench_render ${CMAKE_CURRENT_LIST_DIR}/render_bench.cpp)
  target_link_libraries(bench_render PRIVATE ombrix_render ombrix_hote suite_gl_osmesa)
  set_target_properties(bench_render PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
