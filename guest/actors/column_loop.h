// The column loops of the composite and band actors: "while D2 > limit and
// D2 - step > limit: draw, D2 -= step", in signed 16-bit words that wrap.
// D2 runs through the values D2 + k x g (modulo 65,536), g = gcd(step,
// 65,536), so the loop never ends exactly when the lowest of them is still
// above the limit: a step of 0, and also a step whose only one bits are high
// (a multiple of $4000) from a line whose every such value stays above the
// limit. Such loops yield to the host every pass, as the guest's own endless
// waits do.
#pragma once

#include <cstdint>

inline bool column_loop_endless(uint16_t line, uint16_t limit, uint16_t step) {
  const uint32_t s = step;
  const uint32_t g = s ? (s & (0u - s)) : 0x10000u;  // the lowest one bit: gcd with 65,536
  const int32_t lowest = int32_t((uint32_t(int32_t(int16_t(line)) + 0x8000) % g)) - 0x8000;
  return lowest > int32_t(int16_t(limit));
}
