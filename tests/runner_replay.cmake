# Feedback replays end to end: qd2-test records a session with --debug and
# plays it back with --replay-diagnostic in a separate data directory.
if(NOT TARGET qd2-test)
  return()
endif()
add_executable(test_runner_replay ${CMAKE_CURRENT_SOURCE_DIR}/runner_replay/test_runner_replay.cpp)
target_link_libraries(test_runner_replay PRIVATE GTest::gtest GTest::gtest_main Threads::Threads)
target_include_directories(test_runner_replay PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests ${QD2_CART_INCLUDE_DIR})
target_compile_definitions(test_runner_replay PRIVATE QD2_TEST_EXE="$<TARGET_FILE:qd2-test>")
add_dependencies(test_runner_replay qd2-test cart_basic)
gtest_discover_tests(test_runner_replay WORKING_DIRECTORY ${CMAKE_BINARY_DIR} DISCOVERY_TIMEOUT 60
                     TEST_FILTER ${QD2_GTEST_DISCOVER_FILTER} NO_PRETTY_VALUES)
