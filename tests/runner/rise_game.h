// A stand-in game for sound hand-off tests: its sound is a slow linear rise
// (PSG divisor 1, no FM), sample k of the stream being kRiseBase + k * slope,
// so a sample the device played tells which stream position it came from.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "runner/frame_sound.h"

constexpr double kRiseBase = 9000.0;
constexpr size_t kRisePsg = 3733;  // PSG samples a frame

struct RiseGame {
  double slope;
  uint64_t next = 0;  // stream position of the next frame's first sample
  uint32_t frame = 0;
  // One stepped frame: the step's buffers, then the hand-off as the session
  // loop makes it (under turbo it delivers nothing).
  void step(int turbo) {
    runner_frame_sound_begin();
    std::vector<int16_t> psg(kRisePsg);
    for (size_t i = 0; i < kRisePsg; ++i) psg[i] = int16_t(std::lround(kRiseBase + double(next + i) * slope));
    frame_sound_deliver(psg.data(), kRisePsg, nullptr, 0, turbo, frame++);
    next += kRisePsg;
  }
};

// The stream position a rise sample of this slope came from.
inline double rise_position(int16_t sample, double slope) { return (double(sample) - kRiseBase) / slope; }
