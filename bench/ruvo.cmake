# RUVO_: a large download and upload through the tool against vsftpd on loopback, timed
# beside curl on the same server, with the memory the tool took.
if(TARGET ruvo_lib)
  add_executable(bench_ruvo ${CMAKE_CURRENT_LIST_DIR}/ruvo_bench.cpp)
  # The tests' helpers: the wait that keeps events running, vsftpd on a loopback port.
  target_include_directories(bench_ruvo PRIVATE ${CMAKE_SOURCE_DIR}/ftptool/tests)
  target_link_libraries(bench_ruvo PRIVATE ruvo_lib)
  set_target_properties(bench_ruvo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
