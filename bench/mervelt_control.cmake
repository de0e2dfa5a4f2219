# Mervelt's control: reading points back by name, the host's way, and a DXF round trip.
if(TARGET mervelt_control)
  add_executable(mervelt_control_bench ${CMAKE_CURRENT_LIST_DIR}/mervelt_control_bench.cpp)
  target_link_libraries(mervelt_control_bench PRIVATE mervelt_control benchmark::benchmark)
  # The drawings that ask much work, as the tests write them.
  target_include_directories(mervelt_control_bench PRIVATE ${CMAKE_SOURCE_DIR}/dxf/tests)
  set_target_properties(mervelt_control_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
