# Opening a program in Ombrix's main window, stage by stage, on the software GL renderer.
if(TARGET ombrix_programme AND TARGET suite_gl_osmesa AND TARGET ombrix_test_support)
  add_executable(bench_ouverture ${CMAKE_CURRENT_LIST_DIR}/ouverture_bench.cpp
                 ${PROJECT_SOURCE_DIR}/viewer/mainwindow/tests/guichet.cpp)
  target_include_directories(bench_ouverture PRIVATE ${PROJECT_SOURCE_DIR}/viewer/mainwindow/tests)
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  target_link_libraries(bench_ouverture PRIVATE ombrix_programme ombrix_test_support suite_gl_osmesa
                        Qt6::Widgets)
  target_compile_definitions(bench_ouverture PRIVATE
                             SUITE_TESTDATA="${PROJECT_SOURCE_DIR}/viewer/mainwindow/testdata")
  add_dependencies(bench_ouverture catalogue)
  set_target_properties(bench_ouverture PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
