// Register spans of the sprite routines: a run of instructions that touch
// only registers and flags is charged as one when the budget takes it whole,
// else instruction by instruction. Each instruction is written once, with its
// own charge handed to span_step; the effects are the same either way.
//
//   const SpriteSpan s = span_begin(3, 20);
//   /* 00F384 */ A0 = 0xFF3882;                span_step(s, 12);
//   ...
//   span_end(s);
#pragma once

#include <cstdint>

#include "runtime/glue_helpers.h"

struct SpriteSpan {
  bool whole;
  uint32_t insns, cycles;
};

inline SpriteSpan span_begin(uint32_t insns, uint32_t cycles) { return {glue_span_ready(cycles), insns, cycles}; }
inline void span_step(const SpriteSpan& s, uint32_t cycles) {
  if (!s.whole) glue_charge(cycles);
}
inline void span_end(const SpriteSpan& s) {
  if (s.whole) glue_span_charge(s.insns, s.cycles);
}
