# Tests of the translated guest routines (tests/guest/<subsystem>/), against
# the bench build of the guest library and the reference listings under
# tests/carts/.

# qd2_guest_bench_trace(TARGET): links TARGET with the bench's wrappers of the
# six guest access functions, so that gb_trace records the guest's accesses to
# Z80 RAM, the I/O ports, $A11100 and $A11200 (and a window a test chooses).
function(qd2_guest_bench_trace target)
  foreach(sym _Z10m68k_read8j _Z11m68k_read16j _Z11m68k_read32j _Z11m68k_write8jj _Z12m68k_write16jj
              _Z12m68k_write32jj)
    target_link_options(${target} PRIVATE "-Wl,--wrap=${sym}")
  endforeach()
endfunction()

# qd2_guest_bench_timing(TARGET): the interpreter's charges reach the bench's
# timing tables during differential runs (gb_timing.h), also for code the
# dispatcher interprets inside a translated run.
function(qd2_guest_bench_timing target)
  target_link_options(${target} PRIVATE "-Wl,--wrap=_Z18m68k_interp_chargePK11DecodedInsn")
endfunction()

file(GLOB_RECURSE _guest_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/guest/*.cpp)
if(_guest_tests)
  add_executable(test_guest ${_guest_tests})
  target_link_libraries(test_guest PRIVATE qd2_guest_bench guestbench qd2_runtime GTest::gtest GTest::gtest_main
                        Threads::Threads)
  target_include_directories(test_guest PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR} ${QD2_CART_INCLUDE_DIR})
  # The game layer's instruction hook and race-sound routing, forwarded to from
  # the bench's hook observer (the hook names nothing of the product's record).
  target_link_libraries(test_guest PRIVATE qd2_game)
  get_property(_carts GLOBAL PROPERTY QD2_CART_TARGETS)
  add_dependencies(test_guest ${_carts})
  gtest_discover_tests(test_guest WORKING_DIRECTORY ${CMAKE_BINARY_DIR} DISCOVERY_TIMEOUT 60
                       TEST_FILTER ${QD2_GTEST_DISCOVER_FILTER} NO_PRETTY_VALUES)
  # The boot tests run guest-run as a child and trace the Z80 and pad ports.
  qd2_guest_bench_trace(test_guest)
  qd2_guest_bench_timing(test_guest)
  add_dependencies(test_guest guest-run)
  target_compile_definitions(test_guest PRIVATE QD2_GUEST_RUN_EXE="$<TARGET_FILE:guest-run>")
  # The listing check reads the guest sources and every cartridge's line table.
  target_compile_definitions(test_guest PRIVATE QD2_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QD2_CART_DIR="${QD2_CART_DIR}")
endif()

# The hot helpers stay inline in every translated routine of the product's
# guest library.
add_test(NAME guest_hot_helpers_inlined
         COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLIB=$<TARGET_FILE:qd2_guest>
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/guest/inlined_helpers.cmake)
