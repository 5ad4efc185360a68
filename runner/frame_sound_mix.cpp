/*
 * Walks the PSG samples and adds to each the FM frame at the same relative position: with 10
 * samples and 4 FM frames, sample 5 takes frame 5 * 4 / 10 = 2.
 */
#include "runner/frame_sound_mix.h"

static inline int16_t clamp16(int32_t v) { return int16_t(v < -32768 ? -32768 : (v > 32767 ? 32767 : v)); }

void runner_mix_frame_sound(const int16_t* psg, size_t n, const int32_t* fm, size_t m, int psg_div, int16_t* out) {
  if (psg_div == 0) psg_div = 1;
  for (size_t i = 0; i < n; ++i) {
    const int32_t p = int32_t(psg[i]) / psg_div;
    int32_t l = p, r = p;
    if (m > 0) {
      const uint32_t e = uint32_t(fm[(uint64_t(i) * m) / n]);
      l += int16_t(e & 0xFFFF);
      r += int16_t(e >> 16);
    }
    out[2 * i] = clamp16(l);
    out[2 * i + 1] = clamp16(r);
  }
}
