// A register run of the road passes: `insns` register-only instructions worth
// `cycles`, charged at once when the budget takes them as a span, else one by
// one. The body runs the instructions and calls the charge it is given after
// each (a no-op when the run is charged whole), so both ways leave the same
// registers and flags.
#pragma once

#include <cstdint>

#include "runtime/glue_helpers.h"

template <class Body>
inline void road_register_run(uint32_t insns, uint32_t cycles, Body body) {
  if (glue_span_ready(cycles)) {
    body([](uint32_t) {});
    glue_span_charge(insns, cycles);
  } else {
    body([](uint32_t c) { glue_charge(c); });
  }
}
