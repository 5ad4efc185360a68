// Mixing one frame's sound: PSG samples (mono, 223,721 Hz) with the FM frames
// (stereo, left in the low half of each element) stretched over them.
#pragma once

#include <cstddef>
#include <cstdint>

// out receives n stereo frames (2n samples, left first). Each PSG sample is
// divided by psg_div (truncating); FM frame j = floor(i * m / n) is added;
// each channel clamps on its own.
void runner_mix_frame_sound(const int16_t* psg, size_t n, const int32_t* fm, size_t m, int psg_div, int16_t* out);
