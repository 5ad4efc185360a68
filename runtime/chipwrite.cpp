// The chip-write ring: 262,144 entries, full when head + 1 == tail.
#include "runtime/chipwrite.h"

#include <cstdio>

namespace {
constexpr uint64_t kRingSize = 262144;
ChipWriteEvent s_ring[kRingSize];
uint64_t s_head;  // next write
uint64_t s_tail;  // next read
uint64_t s_overflow_count;
}  // namespace

void chipwrite_push(uint32_t stamp, uint8_t port, uint8_t value, uint8_t origin) {
  if ((s_head + 1) % kRingSize == s_tail % kRingSize) {
    s_overflow_count++;
    return;
  }
  s_ring[s_head % kRingSize] = ChipWriteEvent{stamp, port, value, origin, 0};
  s_head = (s_head + 1) % kRingSize;
}

size_t chipwrite_pending() { return size_t((s_head + kRingSize - s_tail) % kRingSize); }

size_t chipwrite_peek(ChipWriteEvent* out, size_t max) {
  size_t n = chipwrite_pending();
  if (n > max) n = max;
  for (size_t i = 0; i < n; ++i) out[i] = s_ring[(s_tail + i) % kRingSize];
  return n;
}

void chipwrite_clear() { s_head = s_tail = 0; }
