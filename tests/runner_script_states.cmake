# test_runner_script_states: input scripts that save and load states on the
# basic cartridge, with the test game record whose state boundary is the
# cartridge's main-loop head (its own program: it defines that record), the
# runs recorded as feedback replays and played back.
file(GLOB runner_script_states_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/runner_script_states/*.cpp)
if(runner_script_states_srcs)
  add_executable(test_runner_script_states ${runner_script_states_srcs}
                                           ${CMAKE_CURRENT_SOURCE_DIR}/state/basic_cart_record.cpp)
  target_link_libraries(test_runner_script_states PRIVATE qd2_runner_lib GTest::gtest GTest::gtest_main
                                                          Threads::Threads)
  target_include_directories(test_runner_script_states PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}
                                                               ${QD2_CART_INCLUDE_DIR})
  add_dependencies(test_runner_script_states cart_basic)
  gtest_discover_tests(test_runner_script_states WORKING_DIRECTORY ${CMAKE_BINARY_DIR} DISCOVERY_TIMEOUT 60
                       TEST_FILTER ${QD2_GTEST_DISCOVER_FILTER} NO_PRETTY_VALUES)
endif()
