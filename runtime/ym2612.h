// The two YM2612 slots: slot 0 the console's chip, slot 1 the second chip of
// the race-sound routing. A slot wraps one OPN2 core and turns its output
// into 16-bit stereo frames at the chip's native rate (one frame per 1,008
// master clocks = 144 chip clocks), low-passed and unfiltered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "runtime/ym2612_core.h"

inline constexpr uint32_t kYmMasterPerFrame = 1008;
inline constexpr size_t kYmBufferFrames = 8192;
inline constexpr int kYmSlots = 2;
inline constexpr uint32_t kYmStateMaxBlob = 1u << 20;  // largest core blob a load accepts

// The interface object a slot's core is bound to. Timers, the busy flag and
// the interrupt line are modelled on the bus side, so it adds nothing.
struct YmIface final : opn2::Iface {
  ~YmIface() override = default;
};

// One slot; two in a static array.
struct YmChip {
  YmIface iface;
  opn2::Core* chip;  // created on first initialisation, never freed
  int32_t initialised;
  int32_t index;
  int16_t filtered[kYmBufferFrames][2];  // low-passed frames (left, right)
  int16_t raw[kYmBufferFrames][2];       // unfiltered frames
  uint64_t produced;                     // frames written this frame
  uint64_t consumed;                     // frames already taken out
  uint32_t clock_remainder;              // master clocks not yet a frame (0-1007)
  int32_t filter_x[2];                   // previous scaled input per channel
  int32_t filter_y[2];                   // previous filtered output per channel
};
// The saved form keeps the 16 bytes that follow the clock remainder (filter_x,
// filter_y; checked by the slot tests, the record is not standard-layout).

// The slot record (nullptr for a slot other than 0 or 1). Does not initialise.
YmChip* ym2612_chip(int slot);

// Creates the slot's core on first use, resets it and clears the slot's
// counters and filter. Indexes other than 0/1 are ignored.
void ym2612_init_chip(int index);

// Generates up to count frames into both buffers (never past 8,192 unconsumed).
void ym2612_emit_samples(int slot, uint64_t count);

// Steps a slot by master clocks: every whole 1,008 make one frame; the rest
// stays in clock_remainder. Initialises the slot when needed.
void ym2612_advance_chip(int slot, uint32_t master_clocks);

// One write to the chip: port 0/2 latch the address of part I/II, 1/3 write
// data. Initialises the slot when needed.
void ym2612_write(int slot, uint8_t port, uint8_t value);

// The output stage of a slot for the core's current sample: each channel's
// 9-bit value offset by -3 (negative) or +4 (the DAC ladder step), the DAC in
// place of channel 6 when enabled, routed by the left/right enables, each
// side's sum times 8,192 / 390.
void ym2612_output_ladder(const opn2::Core& core, int32_t out[2]);
// The same without the ladder step: each side's plain sum times 128 / 6.
void ym2612_output_plain(const opn2::Core& core, int32_t out[2]);

// Slot 0's saved form: u32 length L, L bytes of core state, u32 clock
// remainder, filter_x, filter_y. Both initialise slot 0 when needed. Loading
// reads and checks everything (L at most 1 MiB, the core blob, a remainder
// below 1,008) before it changes anything; on success the sample buffers are
// emptied. Slot 1 is never saved.
bool ym2612_save_state(FILE* file);
bool ym2612_load_state(FILE* file);

// The core state blob of a slot (for snapshots); initialises the slot when needed.
bool ym2612_save_blob(int slot, std::vector<uint8_t>* out);
// Restores a slot's core from a blob; a blob that fails any check changes nothing.
bool ym2612_load_blob(int slot, const uint8_t* data, size_t size);
