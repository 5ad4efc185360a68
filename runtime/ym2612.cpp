// YM2612 slots: an OPN2 core each, its output stage and the fixed low-pass
// filter, and slot 0's saved form.
#include "runtime/ym2612.h"

#include <algorithm>
#include <cstring>

namespace {

// Turns elapsed master clocks into buffered stereo frames, with one chip per slot of this static
// array. ym2612_advance_chip counts clocks into whole frames, and ym2612_emit_samples clocks the
// core for each, mixes it with ym2612_output_ladder, scales, filters and appends at produced.
// Register writes reach the core at once, so clocks up to a write must be advanced before it. The
// file form carries the core, clock remainder and filter history, not the buffered frames.
YmChip s_chips[kYmSlots];

constexpr uint32_t kBatch = 64;

// Static storage starts at zero, so initialised is 0 until the first use resets the core. A bad
// index gives nullptr, which callers must test; slot 0 always resolves.
inline YmChip* slot_ready(int slot) {
  if (slot < 0 || slot >= kYmSlots) return nullptr;
  if (!s_chips[slot].initialised) ym2612_init_chip(slot);
  return &s_chips[slot];
}

// Zero takes the positive step, so a silent channel still adds 4: 0 gives 4 and -1 gives -4.
inline int32_t ladder(int32_t v) { return v < 0 ? v - 3 : v + 4; }

// Saved fields after the core blob: clock remainder, filter_x, filter_y.
constexpr size_t kTailBytes = 4 + 8 + 8;

}  // namespace

YmChip* ym2612_chip(int slot) { return (slot >= 0 && slot < kYmSlots) ? &s_chips[slot] : nullptr; }

void ym2612_init_chip(int index) {
  if (index < 0 || index >= kYmSlots) return;
  YmChip& c = s_chips[index];
  // A repeated call reuses the core and only resets it.
  if (!c.chip) c.chip = new opn2::Core(c.iface);
  c.chip->reset();
  c.produced = 0;
  c.consumed = 0;
  c.clock_remainder = 0;
  c.filter_x[0] = c.filter_x[1] = 0;
  c.filter_y[0] = c.filter_y[1] = 0;
  c.initialised = 1;
  c.index = index;
}

void ym2612_output_ladder(const opn2::Core& core, int32_t out[2]) {
  int32_t l = 0, r = 0;
  const int fm_channels = core.dac_enabled() ? 5 : 6;
  for (int ch = 0; ch < fm_channels; ++ch) {
    const int32_t v = ladder(core.channel_output(ch));
    if (core.left_enabled(ch)) l += v;
    if (core.right_enabled(ch)) r += v;
  }
  if (core.dac_enabled()) {
    const int32_t v = ladder(core.dac_output());
    if (core.left_enabled(5)) l += v;
    if (core.right_enabled(5)) r += v;
  }
  // Six channels at 255 sum to 1554 after the ladder, which gives 32641 and still fits 16 bits.
  out[0] = l * 8192 / 390;
  out[1] = r * 8192 / 390;
}

void ym2612_output_plain(const opn2::Core& core, int32_t out[2]) {
  int32_t l = 0, r = 0;
  for (int ch = 0; ch < 6; ++ch) {
    const int32_t v = (ch == 5 && core.dac_enabled()) ? core.dac_output() : core.channel_output(ch);
    if (core.left_enabled(ch)) l += v;
    if (core.right_enabled(ch)) r += v;
  }
  out[0] = l * 128 / 6;
  out[1] = r * 128 / 6;
}

void ym2612_emit_samples(int slot, uint64_t count) {
  YmChip* p = slot_ready(slot);
  if (!p || p->produced >= kYmBufferFrames) return;
  YmChip& c = *p;
  // Frames that do not fit are dropped without clocking the core, so the chip stands still while
  // the buffer is full.
  count = std::min<uint64_t>(count, kYmBufferFrames - c.produced);
  while (count) {
    const uint32_t n = uint32_t(std::min<uint64_t>(count, kBatch));
    int32_t batch[kBatch][2];
    for (uint32_t i = 0; i < n; ++i) {
      c.chip->clock();
      ym2612_output_ladder(*c.chip, batch[i]);
    }
    for (uint32_t i = 0; i < n; ++i) {
      for (int s = 0; s < 2; ++s) {
        const int32_t x = batch[i][s] * 195 / 256;
        c.raw[c.produced + i][s] = int16_t(std::clamp(x, -32768, 32767));
        // The weights 46568 + 2 * 9484 make 65536, which gives a steady level unity gain. From
        // rest, an input held at 1000 gives 144, then 391.
        int64_t y = (46568 * int64_t(c.filter_y[s]) + 9484 * (int64_t(x) + c.filter_x[s])) / 65536;
        y = std::clamp<int64_t>(y, -32768, 32767);
        c.filtered[c.produced + i][s] = int16_t(y);
        c.filter_y[s] = int32_t(y);
        c.filter_x[s] = x;
      }
    }
    c.produced += n;
    count -= n;
  }
}

void ym2612_advance_chip(int slot, uint32_t master_clocks) {
  YmChip* p = slot_ready(slot);
  if (!p || master_clocks == 0) return;
  // The sum is 64-bit because a large step plus the remainder can pass 32 bits. A remainder of
  // 1000 plus 20 clocks makes one frame and leaves 12.
  const uint64_t total = uint64_t(p->clock_remainder) + master_clocks;
  p->clock_remainder = uint32_t(total % kYmMasterPerFrame);
  if (total >= kYmMasterPerFrame) ym2612_emit_samples(slot, total / kYmMasterPerFrame);
}

void ym2612_write(int slot, uint8_t port, uint8_t value) {
  YmChip* p = slot_ready(slot);
  if (p) p->chip->write(port & 3u, value);
}

bool ym2612_save_state(FILE* file) {
  YmChip& c = *slot_ready(0);
  if (!file) return false;
  const std::vector<uint8_t> blob = c.chip->save_state();
  const uint32_t len = uint32_t(blob.size());
  uint8_t tail[kTailBytes];
  std::memcpy(tail, &c.clock_remainder, 4);
  std::memcpy(tail + 4, c.filter_x, 8);
  std::memcpy(tail + 12, c.filter_y, 8);
  return std::fwrite(&len, 4, 1, file) == 1 && std::fwrite(blob.data(), 1, blob.size(), file) == blob.size() &&
         std::fwrite(tail, 1, sizeof tail, file) == sizeof tail;
}

bool ym2612_load_state(FILE* file) {
  YmChip& c = *slot_ready(0);
  if (!file) return false;
  uint32_t len = 0;
  // The length is bounded before it sizes the allocation below.
  if (std::fread(&len, 4, 1, file) != 1 || len > kYmStateMaxBlob) return false;
  std::vector<uint8_t> blob(len);
  uint8_t tail[kTailBytes];
  if (std::fread(blob.data(), 1, len, file) != len || std::fread(tail, 1, sizeof tail, file) != sizeof tail)
    return false;
  uint32_t remainder;
  int32_t fx[2], fy[2];
  std::memcpy(&remainder, tail, 4);
  std::memcpy(fx, tail + 4, 8);
  std::memcpy(fy, tail + 12, 8);
  if (remainder >= kYmMasterPerFrame) return false;
  for (int s = 0; s < 2; ++s)
    if (fy[s] < -32768 || fy[s] > 32767 || fx[s] < -32768 || fx[s] > 32767) return false;
  // The core checks its blob before it changes anything; it goes last.
  if (!c.chip->load_state(blob.data(), blob.size())) return false;
  // Reached only once the core has accepted its blob, so a failed load leaves the slot's sound
  // state as it was.
  c.clock_remainder = remainder;
  std::memcpy(c.filter_x, fx, 8);
  std::memcpy(c.filter_y, fy, 8);
  c.produced = 0;
  c.consumed = 0;
  return true;
}

bool ym2612_save_blob(int slot, std::vector<uint8_t>* out) {
  YmChip* p = slot_ready(slot);
  if (!p || !out) return false;
  *out = p->chip->save_state();
  return true;
}

bool ym2612_load_blob(int slot, const uint8_t* data, size_t size) {
  YmChip* p = slot_ready(slot);
  // Only the core is replaced: the clock remainder, filter history and buffered frames stay.
  return p && p->chip->load_state(data, size);
}
