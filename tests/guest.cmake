# Tests of the translated guest routines (tests/guest/<subsystem>/), against
# the bench build of the guest library and the reference listings under
# tests/carts/.
file(GLOB_RECURSE _guest_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/guest/*.cpp)
if(_guest_tests)
  add_executable(test_guest ${_guest_tests})
  target_link_libraries(test_guest PRIVATE qd2_guest_bench guestbench qd2_runtime GTest::gtest GTest::gtest_main
                        Threads::Threads)
  target_include_directories(test_guest PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR} ${QD2_CART_INCLUDE_DIR})
  get_property(_carts GLOBAL PROPERTY QD2_CART_TARGETS)
  add_dependencies(test_guest ${_carts})
  gtest_discover_tests(test_guest WORKING_DIRECTORY ${CMAKE_BINARY_DIR} DISCOVERY_TIMEOUT 60
                       TEST_FILTER ${QD2_GTEST_DISCOVER_FILTER} NO_PRETTY_VALUES
                       PROPERTIES ENVIRONMENT "DURAVUR_STRICT_JSR_STACK=1;DURAVUR_FLOOR=0")
endif()
