// PSG slots: three square-wave channels and a noise channel, stepped in ticks
// of 240 master clocks, one mono sample per tick.
#include "runtime/psg.h"

#include <algorithm>
#include <cstring>

namespace {

PsgChip s_chips[kPsgSlots];

// Noise counter reload for rates 0-2 (rate 3 follows tone channel 2).
constexpr int32_t kNoiseReload[3] = {16, 32, 64};

inline int32_t noise_reload(const PsgChip& c) {
  const uint32_t rate = c.noise_ctrl & 3u;
  if (rate < 3) return kNoiseReload[rate];
  return c.period[2] ? c.period[2] : 1;
}

inline uint16_t noise_shift_once(uint16_t reg, bool white) {
  const uint16_t fb = white ? uint16_t((reg ^ (reg >> 3)) & 1u) : uint16_t(reg & 1u);
  return uint16_t((reg >> 1) | (fb << 15));
}

inline PsgChip* slot_ready(int slot) {
  if (slot < 0 || slot >= kPsgSlots) return nullptr;
  PsgChip& c = s_chips[slot];
  if (!c.initialised) psg_init_chip(slot);
  return &c;
}

// --- White-noise jumps: the shift is linear over GF(2), so k shifts are the
// product of the images of each set bit of k. s_jump[j][b] is the register
// after 2^j shifts of a register holding only bit b.
constexpr int kJumpLevels = 40;
uint16_t s_jump[kJumpLevels][16];
bool s_jump_ready = false;

inline uint16_t apply_map(const uint16_t map[16], uint16_t reg) {
  uint16_t r = 0;
  for (int b = 0; b < 16; ++b)
    if (reg & (1u << b)) r ^= map[b];
  return r;
}

void build_jump_table() {
  for (int b = 0; b < 16; ++b) s_jump[0][b] = noise_shift_once(uint16_t(1u << b), true);
  for (int j = 1; j < kJumpLevels; ++j)
    for (int b = 0; b < 16; ++b) s_jump[j][b] = apply_map(s_jump[j - 1], s_jump[j - 1][b]);
  s_jump_ready = true;
}

uint16_t noise_advance(uint16_t reg, uint64_t shifts, bool white) {
  if (!white) {
    const unsigned k = unsigned(shifts & 15u);
    return k ? uint16_t((reg >> k) | (reg << (16 - k))) : reg;
  }
  if (shifts <= 15) {
    for (uint64_t i = 0; i < shifts; ++i) reg = noise_shift_once(reg, true);
    return reg;
  }
  if (!s_jump_ready) build_jump_table();
  for (int j = 0; j < kJumpLevels && shifts; ++j, shifts >>= 1)
    if (shifts & 1u) reg = apply_map(s_jump[j], reg);
  return reg;  // 2^40 shifts never happen in one run
}

// Counter after n ticks and the number of reloads (toggles) on the way.
// A counter at 1 or less reloads with `reload` on the next tick.
inline uint64_t counter_run(int32_t& counter, int32_t reload, uint64_t n) {
  const uint64_t first = counter <= 1 ? 1 : uint64_t(counter);
  if (n < first) {
    counter = int32_t(int64_t(counter) - int64_t(n));
    return 0;
  }
  const uint64_t m = n - first;
  counter = int32_t(uint64_t(reload) - m % uint64_t(reload));
  return 1 + m / uint64_t(reload);
}

bool run_is_silent(const PsgChip& c) {
  return c.atten[0] == 15 && c.atten[1] == 15 && c.atten[2] == 15 && c.atten[3] == 15 && c.filter_prev_out == 0 &&
         c.filter_prev_in == 0 && c.noise_toggle <= 1 && c.noise_out <= 1;
}

// Tone channel i after n ticks, stepped at once.
inline void tone_run(PsgChip& c, int i, uint64_t n) {
  const int32_t reload = c.period[i] ? c.period[i] : 1;
  const uint64_t toggles = counter_run(c.counter[i], reload, n);
  c.output[i] = uint8_t(c.output[i] ^ (toggles & 1u));
}

// The noise channel after n ticks, stepped at once.
inline void noise_run(PsgChip& c, uint64_t n) {
  const uint64_t flips = counter_run(c.noise_counter, noise_reload(c), n);
  if (flips) {
    const uint64_t shifts = c.noise_toggle ? flips / 2 : (flips + 1) / 2;
    c.noise_toggle = uint8_t(c.noise_toggle ^ (flips & 1u));
    if (shifts) {
      c.noise_shift = noise_advance(c.noise_shift, shifts, (c.noise_ctrl & 4u) != 0);
      c.noise_out = uint8_t(c.noise_shift & 1u);
    }
  }
}

// n silent ticks at once: the state lands where tick-by-tick stepping would.
void run_silent(PsgChip& c, uint64_t n) {
  for (int i = 0; i < 3; ++i) tone_run(c, i, n);
  noise_run(c, n);
  std::memset(&c.filtered[c.produced], 0, size_t(n) * sizeof(int16_t));
  std::memset(&c.raw[c.produced], 0, size_t(n) * sizeof(int16_t));
  c.produced += n;
}

// Ticks before a channel's counter next reloads (the reload tick excluded).
inline uint64_t ticks_before_reload(int32_t counter) { return counter <= 1 ? 0 : uint64_t(counter) - 1; }

void run_ticks(PsgChip& c, uint64_t n) {
  int32_t v[4];
  for (int i = 0; i < 4; ++i) v[i] = kPsgVolume[c.atten[i] & 15u];
  const bool white = (c.noise_ctrl & 4u) != 0;
  int64_t prev_out = c.filter_prev_out, prev_in = c.filter_prev_in;
  // A channel at volume 0 adds 0 whatever its output: it is stepped at once
  // at the end. Between reloads of the audible channels the sum is constant,
  // so those stretches only run the filter.
  const bool tone_on[3] = {v[0] != 0, v[1] != 0, v[2] != 0};
  const bool noise_on = v[3] != 0;
  uint64_t t = 0;
  while (t < n) {
    uint64_t run = n - t;
    for (int i = 0; i < 3; ++i)
      if (tone_on[i]) run = std::min(run, ticks_before_reload(c.counter[i]));
    if (noise_on) run = std::min(run, ticks_before_reload(c.noise_counter));
    int32_t s = 0;
    if (run == 0) {
      // One tick in which some audible channel reloads.
      run = 1;
      for (int i = 0; i < 3; ++i) {
        if (!tone_on[i]) continue;
        if (c.counter[i] <= 1) {
          c.counter[i] = c.period[i] ? c.period[i] : 1;
          c.output[i] ^= 1u;
        } else {
          --c.counter[i];
        }
        s += c.output[i] ? v[i] : -v[i];
      }
      if (noise_on) {
        if (c.noise_counter <= 1) {
          c.noise_counter = noise_reload(c);
          c.noise_toggle ^= 1u;
          if (c.noise_toggle) {
            c.noise_shift = noise_shift_once(c.noise_shift, white);
            c.noise_out = uint8_t(c.noise_shift & 1u);
          }
        } else {
          --c.noise_counter;
        }
        s += c.noise_out ? v[3] : -v[3];
      }
    } else {
      // `run` ticks in which every audible counter only counts down.
      for (int i = 0; i < 3; ++i) {
        if (!tone_on[i]) continue;
        c.counter[i] -= int32_t(run);
        s += c.output[i] ? v[i] : -v[i];
      }
      if (noise_on) {
        c.noise_counter -= int32_t(run);
        s += c.noise_out ? v[3] : -v[3];
      }
    }
    const int16_t raw = int16_t(std::clamp<int32_t>(s, -32768, 32767));
    for (uint64_t k = 0; k < run; ++k) {
      int64_t y = (60504 * prev_out + 2517 * (int64_t(s) + prev_in)) / 65536;
      y = std::clamp<int64_t>(y, -32768, 32767);
      prev_out = y;
      prev_in = s;
      c.raw[c.produced] = raw;
      c.filtered[c.produced] = int16_t(y);
      ++c.produced;
    }
    t += run;
  }
  for (int i = 0; i < 3; ++i)
    if (!tone_on[i]) tone_run(c, i, n);
  if (!noise_on) noise_run(c, n);
  c.filter_prev_out = int32_t(prev_out);
  c.filter_prev_in = int32_t(prev_in);
}

// The 48-byte head is only accepted with every field in its range.
bool head_valid(const PsgChip& c) {
  for (int i = 0; i < 3; ++i)
    if (c.period[i] > 0x3FF || c.output[i] > 1) return false;
  for (int i = 0; i < 4; ++i)
    if (c.atten[i] > 15) return false;
  return c.noise_ctrl <= 7 && c.noise_toggle <= 1 && c.noise_out <= 1 && c.latch <= 7 &&
         c.filter_prev_out >= -32768 && c.filter_prev_out <= 32767 && c.filter_prev_in >= -4 * 8191 &&
         c.filter_prev_in <= 4 * 8191;
}

}  // namespace

PsgChip* psg_chip(int slot) { return (slot >= 0 && slot < kPsgSlots) ? &s_chips[slot] : nullptr; }

void psg_init_chip(int slot) {
  if (slot < 0 || slot >= kPsgSlots) return;
  PsgChip& c = s_chips[slot];
  std::memset(&c, 0, offsetof(PsgChip, filtered));
  for (int i = 0; i < 3; ++i) {
    c.period[i] = 1;
    c.counter[i] = 1;
  }
  for (int i = 0; i < 4; ++i) c.atten[i] = 15;
  c.noise_counter = 16;
  c.noise_shift = 0x8000;
  c.produced = 0;
  c.consumed = 0;
  c.initialised = 1;
}

void psg_advance_chip(int slot, uint32_t master_clocks) {
  if (slot < 0 || slot >= kPsgSlots || master_clocks == 0) return;
  PsgChip& c = *slot_ready(slot);
  const uint64_t total = uint64_t(c.clock_remainder) + master_clocks;
  c.clock_remainder = uint32_t(total % kPsgMasterPerTick);
  uint64_t ticks = total / kPsgMasterPerTick;
  while (ticks && c.produced < kPsgBufferSamples) {
    const uint64_t n = std::min<uint64_t>(ticks, kPsgBufferSamples - c.produced);
    if (run_is_silent(c))
      run_silent(c, n);
    else
      run_ticks(c, n);
    ticks -= n;
  }
}

void psg_write(int slot, uint8_t value) {
  PsgChip* p = slot_ready(slot);
  if (!p) return;
  PsgChip& c = *p;
  if (value & 0x80) {
    c.latch = uint8_t((value >> 4) & 7u);
    const unsigned ch = (value >> 5) & 3u;
    if (value & 0x10) {
      c.atten[ch] = uint8_t(value & 15u);
    } else if (ch == 3) {
      c.noise_ctrl = uint8_t(value & 7u);
      c.noise_shift = 0x8000;
    } else {
      c.period[ch] = uint16_t((c.period[ch] & 0x3F0u) | (value & 15u));
    }
    return;
  }
  const unsigned ch = (c.latch >> 1) & 3u;
  if (c.latch & 1u) {
    c.atten[ch] = uint8_t(value & 15u);
  } else if (ch == 3) {
    c.noise_ctrl = uint8_t(value & 7u);
    c.noise_shift = 0x8000;
  } else {
    c.period[ch] = uint16_t((c.period[ch] & 0x00Fu) | (unsigned(value & 0x3Fu) << 4));
  }
}

bool psg_save_state(FILE* file) {
  PsgChip& c = *slot_ready(0);
  uint8_t buf[kPsgSavedSize];
  std::memcpy(buf, &c, 48);
  std::memcpy(buf + 48, &c.clock_remainder, 4);
  return file && std::fwrite(buf, 1, sizeof buf, file) == sizeof buf;
}

bool psg_load_state(FILE* file) {
  PsgChip& c = *slot_ready(0);
  uint8_t buf[kPsgSavedSize];
  if (!file || std::fread(buf, 1, sizeof buf, file) != sizeof buf) return false;
  PsgChip head;
  std::memcpy(&head, buf, 48);
  uint32_t remainder;
  std::memcpy(&remainder, buf + 48, 4);
  if (!head_valid(head) || remainder >= kPsgMasterPerTick) return false;
  std::memcpy(&c, buf, 48);
  c.clock_remainder = remainder;
  c.produced = 0;
  c.consumed = 0;
  return true;
}
