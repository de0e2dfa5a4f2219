# RUVO_: a large download and upload through the tool against vsftpd on loopback, timed
# beside curl on the same server, with the memory the tool took; the trace's cost; the
# misbehaving servers of the tests, timed.
if(TARGET ruvo_lib AND TARGET suite_qtforms)
  add_executable(bench_ruvo ${CMAKE_CURRENT_LIST_DIR}/ruvo_bench.cpp)
  # The tests' helpers: the wait that keeps events running, vsftpd on a loopback port.
  target_include_directories(bench_ruvo PRIVATE ${CMAKE_SOURCE_DIR}/ftptool/tests)
  target_link_libraries(bench_ruvo PRIVATE ruvo_lib suite_qtforms)
  target_compile_definitions(bench_ruvo PRIVATE RUVO_TESTS_DIR="${CMAKE_SOURCE_DIR}/ftptool/tests")
  set_target_properties(bench_ruvo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
