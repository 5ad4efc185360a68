// Sound-chip writes are queued with their time stamp and replayed into the
// chips after the frame's lines have run.
//
// The ring holds 262,144 entries (at most 262,143 waiting: full when
// head + 1 == tail). After the frame the frame-audio step drains it into the
// frame list, orders the list by stamp and queues writes that fall after the
// frame's end again at the head, for the next frame.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/cpu.h"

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

inline constexpr size_t kChipRingSize = 262144;
inline constexpr size_t kChipFrameListSize = 262144;

// One drained write of the frame list: the event plus its position in drain
// order (for the applied-write dump).
struct AudioFrameEvent {
  uint32_t stamp;
  uint8_t port;
  uint8_t value;
  uint8_t origin;
  uint8_t pad_;
  uint32_t pos;
};
static_assert(sizeof(AudioFrameEvent) == 12);

inline bool chipw_is_ym_address(uint8_t port) { return port == 0 || port == 2; }
inline bool chipw_is_ym_data(uint8_t port) { return port == 1 || port == 3; }

// The ring's storage, kept by the functions below; chipwrite_push_plain
// stores into it inline.
struct ChipWriteRing {
  uint64_t head;   // next write, reduced modulo the ring size
  uint64_t tail;   // next read, reduced likewise
  uint32_t plain;  // the write dump was looked for and is not open
  ChipWriteEvent entry[kChipRingSize];
};
extern ChipWriteRing g_chipw_ring;

// Queues one write. Sets g_snd_line from the stamp, writes the write dump when
// DURAVUR_AUDIO_WRITEDUMP named a file, and drops the write when the ring is
// full (the first 9 drops are reported).
void audio_event_push_origin(uint32_t stamp, uint8_t port, uint8_t value, uint8_t origin);

// The common case of that push, inline: no write dump and room in the ring,
// so the line is set and the write stored. False when it is not that case;
// nothing has been done then.
[[gnu::always_inline]] inline bool chipwrite_push_plain(uint32_t stamp, uint8_t port, uint8_t value,
                                                        uint8_t origin) {
  ChipWriteRing& r = g_chipw_ring;
  const uint64_t h = r.head & (kChipRingSize - 1);
  const uint64_t next = (h + 1) & (kChipRingSize - 1);
  if (!r.plain || next == (r.tail & (kChipRingSize - 1))) [[unlikely]]
    return false;
  g_snd_line = stamp / kMasterPerLine;
  // The entry {stamp, port, value, origin, 0} as one store.
  const uint64_t e = uint64_t(stamp) | uint64_t(port) << 32 | uint64_t(value) << 40 | uint64_t(origin) << 48;
  __builtin_memcpy(&r.entry[h], &e, sizeof e);
  r.head = next;
  return true;
}
static_assert((kChipRingSize & (kChipRingSize - 1)) == 0);
static_assert(sizeof(ChipWriteEvent) == 8 && offsetof(ChipWriteEvent, port) == 4 && offsetof(ChipWriteEvent, origin) == 6);
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "an entry is stored as one little-endian word");

// Same as audio_event_push_origin (the name the bus and Z80 maps use).
[[gnu::always_inline]] inline void chipwrite_push(uint32_t stamp, uint8_t port, uint8_t value, uint8_t origin) {
  if (!chipwrite_push_plain(stamp, port, value, origin)) audio_event_push_origin(stamp, port, value, origin);
}

// Number of writes waiting in the ring.
size_t chipwrite_pending();
// Copies up to `max` waiting writes in queue order (tail to head) into `out`
// without removing them.
size_t chipwrite_peek(ChipWriteEvent* out, size_t max);
// Empties the ring (head = tail = 0).
void chipwrite_clear();
// Replaces the ring's contents with `n` writes (snapshot load). Refuses more
// than 262,143 writes and then leaves the ring unchanged.
bool chipwrite_restore(const ChipWriteEvent* events, size_t n);
// Writes dropped because the ring was full (process lifetime).
uint64_t chipwrite_overflow_count();
// Ring positions (both reduced modulo the ring size).
uint64_t chipwrite_head();
uint64_t chipwrite_tail();

// Moves every waiting write into `out` (at most `max`), stamping each with its
// drain position; the ring is then empty (tail = head).
size_t chipwrite_drain(AudioFrameEvent* out, size_t max);
// Queues held-back writes again at the head, in order, each with stamp
// max(stamp, frame_end) - frame_end. If the ring fills, the overflow count
// grows by one and the rest are dropped. Returns the number queued.
size_t chipwrite_requeue_late(const AudioFrameEvent* events, size_t n, uint32_t frame_end);

// The frame list (static, kChipFrameListSize entries) and its merge array.
AudioFrameEvent* audio_frame_list();

// Orders the first `count` entries of the frame list in place: the pair guard
// (when set) gives each YM2612 address write the stamp of the data write of
// its part that follows it, then a stable sort by stamp.
void audio_event_order(size_t count, bool pair_guard);
// The same on any list, with `scratch` of at least `count` entries.
void audio_event_order_list(AudioFrameEvent* list, AudioFrameEvent* scratch, size_t count, bool pair_guard);

// Spread: keeps the entries up to the last one stamped at or before frame_end
// (and holds back that one too when it is a YM2612 address write); the held-back
// entries are queued again for the next frame. Returns the number kept.
size_t chipwrite_spread(const AudioFrameEvent* list, size_t n, uint32_t frame_end);
