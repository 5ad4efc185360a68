// Cycle comparison of the differential runs: each interpreted instruction
// charged as the MC68000 timing tables give it (with the translated code's
// branch choices), so that a translated routine's total can be compared with
// its listing's.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/m68k_decode.h"

// The tables' time of the decoded instruction in the machine's present state
// (a multiplier's bits, a shift count in a register, a DBcc or Scc condition):
// call it before the instruction runs.
int gb_table_cycles(const DecodedInsn* insn);

// While on, interpreted instructions are charged by the tables: the bench's
// own loop through gb_interp_charge, the dispatcher's through the wrapped
// m68k_interp_charge of programs linked with qd2_guest_bench_timing.
void gb_set_table_timing(bool on);
bool gb_table_timing();
uint32_t gb_interp_charge(const DecodedInsn* insn, int table_cycles);

// Routines whose differential runs compare no cycles: their descriptions
// state charges of their own that the tables do not give, or they call such
// a routine.
struct GbCycleExemption {
  uint32_t address;
  const char* reason;
};
const std::vector<GbCycleExemption>& gb_cycle_exemptions();
bool gb_cycles_compared(uint32_t address);
