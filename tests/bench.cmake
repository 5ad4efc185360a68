# qd2-bench: every Google Benchmark of the hot paths in one program (not a CTest test;
# run build*/bin/qd2-bench by hand).
find_package(benchmark REQUIRED)
file(GLOB qd2_bench_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench/*.cpp)
if(qd2_bench_srcs)
  add_executable(qd2-bench ${qd2_bench_srcs})
  # The bench build of the guest routines (ahead of the game layer's product
  # build), so that a pair's doubles stand in for translated callees too.
  target_link_libraries(qd2-bench PRIVATE qd2_guest_bench)
  target_link_libraries(qd2-bench PRIVATE qd2_runtime benchmark::benchmark benchmark::benchmark_main Threads::Threads)
  # The high-resolution presentation benchmark draws through the game layer.
  target_link_libraries(qd2-bench PRIVATE qd2_game ZLIB::ZLIB)
  target_include_directories(qd2-bench PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR} ${QD2_CART_INCLUDE_DIR})
  # Guest routines run translated and interpreted on the guest bench's fixtures
  # and the reference listing cartridges.
  target_link_libraries(qd2-bench PRIVATE guestbench)
  add_dependencies(qd2-bench cart_guest_car_contact)
  add_dependencies(qd2-bench cart_guest_sys cart_guest_gfx cart_guest_sound cart_boot_steps cart_guest_race_gfx
                   cart_guest_track cart_guest_track_actors cart_guest_race_setup
                   cart_guest_road cart_guest_road_table cart_guest_dashboard cart_guest_race_loop cart_guest_race_view cart_guest_race_display cart_guest_race_state cart_guest_race_field cart_guest_car_steps cart_guest_car2 cart_guest_car3 cart_guest_sprites cart_guest_actors cart_guest_actors2
                   cart_guest_banner cart_guest_fe cart_guest_fe_title cart_guest_fe_prerace cart_guest_menus cart_guest_password)
  add_dependencies(qd2-bench cart_guest_fe_standings)
  add_dependencies(qd2-bench cart_guest_fe_results)
  add_dependencies(qd2-bench cart_guest_actors3)
  add_dependencies(qd2-bench cart_guest_actors4)
  add_dependencies(qd2-bench cart_guest_actors5)
endif()
# The snapshot benchmark captures the basic test cartridge.
if(TARGET qd2-bench)
  target_include_directories(qd2-bench PRIVATE ${QD2_CART_INCLUDE_DIR})
  add_dependencies(qd2-bench cart_basic)
endif()
# The fast-forward benchmark runs qd2-test in a window.
if(TARGET qd2-bench)
  add_dependencies(qd2-bench qd2-test)
  target_compile_definitions(qd2-bench PRIVATE QD2_TEST_EXE="$<TARGET_FILE:qd2-test>")
endif()
