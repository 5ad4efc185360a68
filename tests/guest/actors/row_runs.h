// A 64-word name row given as runs of (count, word): the expected rows of the
// block-fill kernels' tests.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>

inline std::array<uint16_t, 64> runs(std::initializer_list<std::pair<uint32_t, uint16_t>> parts) {
  std::array<uint16_t, 64> r{};
  uint32_t k = 0;
  for (auto [count, word] : parts)
    for (uint32_t c = 0; c < count; c++) r[k++] = word;
  return r;
}
