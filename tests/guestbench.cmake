# Guest bench: a small library that runs guest routines translated or on the
# interpreter over a fixture machine and compares the runs; reused by the
# guest-code tests. test_guestbench holds the runtime contract's own tests.
file(GLOB _gb_all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/guestbench/*.cpp)
file(GLOB _gb_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/guestbench/test_*.cpp)
set(_gb_lib ${_gb_all})
if(_gb_tests)
  list(REMOVE_ITEM _gb_lib ${_gb_tests})
endif()
add_library(guestbench STATIC ${_gb_lib})
target_include_directories(guestbench PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(guestbench PUBLIC qd2_runtime)
target_compile_definitions(guestbench PUBLIC GLUE_BENCH_OVERRIDES=1)
# The Z80 stand-ins of the fixture images.
target_compile_definitions(guestbench PRIVATE QD2_Z80_COPY_STUB="${QD2_CART_DIR}/z80_copy_stub.z80bin"
                                              QD2_Z80_MAILBOX_STUB="${QD2_CART_DIR}/z80_mailbox_stub.z80bin")
add_dependencies(guestbench z80_z80_copy_stub z80_z80_mailbox_stub)

if(_gb_tests)
  add_executable(test_guestbench ${_gb_tests})
  target_link_libraries(test_guestbench PRIVATE guestbench qd2_runtime GTest::gtest GTest::gtest_main Threads::Threads)
  target_include_directories(test_guestbench PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR} ${QD2_CART_INCLUDE_DIR})
  add_dependencies(test_guestbench cart_glue_routines)
  qd2_guest_bench_timing(test_guestbench)
  gtest_discover_tests(test_guestbench WORKING_DIRECTORY ${CMAKE_BINARY_DIR} DISCOVERY_TIMEOUT 60
                       TEST_FILTER ${QD2_GTEST_DISCOVER_FILTER} NO_PRETTY_VALUES)
endif()

