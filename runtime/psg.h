// The square-wave and noise generator (two slots: 0 the console's PSG, 1 the
// second sound path). A slot runs in ticks of 240 master clocks and writes
// one mono sample per tick into a low-passed and an unfiltered buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

inline constexpr uint32_t kPsgMasterPerTick = 240;
inline constexpr size_t kPsgBufferSamples = 8192;
inline constexpr int kPsgSlots = 2;
inline constexpr size_t kPsgSavedSize = 52;  // the 48-byte head and the clock remainder

// One slot. The first 48 bytes are also the saved form: their layout is fixed.
struct PsgChip {
  uint16_t period[3];      // 0   tone period (10 bits) of channels 0-2
  uint8_t pad0_[2];        // 6
  int32_t counter[3];      // 8   tone counters
  uint8_t output[3];       // 20  tone flip-flops (0/1)
  uint8_t atten[4];        // 23  attenuation of tones 0-2 and noise; 0 loudest, 15 silent
  uint8_t noise_ctrl;      // 27  bits 0-1 rate, bit 2 white noise
  int32_t noise_counter;   // 28
  uint16_t noise_shift;    // 32  shift register
  uint8_t noise_toggle;    // 34
  uint8_t noise_out;       // 35  noise output bit
  uint8_t latch;           // 36  bit 0 volume (1) or tone/noise (0), bits 1-2 channel
  uint8_t pad1_[3];        // 37
  int32_t filter_prev_out; // 40
  int32_t filter_prev_in;  // 44
  // --- not part of the saved head ---
  int32_t initialised;
  uint32_t clock_remainder;  // master clocks not yet turned into a tick (0-239)
  int16_t filtered[kPsgBufferSamples];
  int16_t raw[kPsgBufferSamples];
  uint64_t produced;  // samples written this frame
  uint64_t consumed;  // samples already taken out
};
static_assert(offsetof(PsgChip, counter) == 8);
static_assert(offsetof(PsgChip, output) == 20);
static_assert(offsetof(PsgChip, atten) == 23);
static_assert(offsetof(PsgChip, noise_ctrl) == 27);
static_assert(offsetof(PsgChip, noise_counter) == 28);
static_assert(offsetof(PsgChip, noise_shift) == 32);
static_assert(offsetof(PsgChip, noise_toggle) == 34);
static_assert(offsetof(PsgChip, noise_out) == 35);
static_assert(offsetof(PsgChip, latch) == 36);
static_assert(offsetof(PsgChip, filter_prev_out) == 40);
static_assert(offsetof(PsgChip, filter_prev_in) == 44);
static_assert(offsetof(PsgChip, initialised) == 48);
static_assert(offsetof(PsgChip, clock_remainder) == 52);

// Attenuation -> amplitude (2 dB steps).
inline constexpr int16_t kPsgVolume[16] = {8191, 6506, 5168, 4105, 3261, 2590, 2057, 1634,
                                           1298, 1031, 819,  650,  516,  410,  326,  0};

// The slot record (nullptr for a slot other than 0 or 1). Does not initialise.
PsgChip* psg_chip(int slot);

// Puts a slot into its reset state (default: slot 0); slots other than 0/1 are ignored.
void psg_init_chip(int slot = 0);

// Steps a slot by master clocks; whole ticks make samples until the buffer
// holds 8,192, later ticks are dropped without stepping the chip. Initialises
// the slot when needed; slots other than 0/1 are ignored.
void psg_advance_chip(int slot, uint32_t master_clocks);

// Applies one byte written to the PSG port. Initialises the slot when needed.
void psg_write(int slot, uint8_t value);

// Slot 0 in the 52-byte saved form. Both initialise slot 0 when needed.
// Loading reads and checks the whole form before it changes anything; on
// success the sample buffers are emptied. false on a short read/write or a
// value out of range (the chip is then unchanged).
bool psg_save_state(FILE* file);
bool psg_load_state(FILE* file);
