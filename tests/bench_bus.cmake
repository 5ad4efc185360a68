# Throughput of the 68000 memory map and the VDP DMA (Google Benchmark).
find_package(benchmark QUIET)
if(benchmark_FOUND)
  add_executable(bench_bus ${CMAKE_CURRENT_SOURCE_DIR}/bench/bench_bus.cpp)
  target_link_libraries(bench_bus PRIVATE qd2_runtime benchmark::benchmark)
endif()
