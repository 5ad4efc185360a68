// Sound-chip writes are queued with their time stamp and replayed into the
// chips after the frame's lines have run.
#pragma once

#include <cstddef>
#include <cstdint>

// Element of the chip-write ring and of the snapshot section "evq".
struct ChipWriteEvent {
  uint32_t stamp;  // master clocks since the start of the frame
  uint8_t port;    // 0-3 YM2612 ports $A04000-$A04003, 4 PSG
  uint8_t value;
  uint8_t origin;  // 0 the 68000, 1 the main Z80, 2 the second Z80
  uint8_t unused;  // 0
};
static_assert(sizeof(ChipWriteEvent) == 8);

enum : uint8_t { CHIPW_PORT_PSG = 4 };
enum : uint8_t { CHIPW_ORIGIN_68K = 0, CHIPW_ORIGIN_Z80 = 1, CHIPW_ORIGIN_Z80B = 2 };

// Queues one write; a full ring drops it and counts the overflow.
void chipwrite_push(uint32_t stamp, uint8_t port, uint8_t value, uint8_t origin);
// Number of writes waiting in the ring.
size_t chipwrite_pending();
// Copies up to `max` waiting writes in queue order into `out` without removing them.
size_t chipwrite_peek(ChipWriteEvent* out, size_t max);
// Empties the ring.
void chipwrite_clear();
