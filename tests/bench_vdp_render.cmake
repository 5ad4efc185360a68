# Throughput of the VDP scanline renderer (Google Benchmark; run by hand).
find_package(benchmark QUIET)
if(benchmark_FOUND)
  add_executable(bench_vdp_render ${CMAKE_CURRENT_SOURCE_DIR}/bench/bench_vdp_render.cpp)
  target_link_libraries(bench_vdp_render PRIVATE qd2_runtime benchmark::benchmark benchmark::benchmark_main)
  target_include_directories(bench_vdp_render PRIVATE ${CMAKE_SOURCE_DIR})
endif()
