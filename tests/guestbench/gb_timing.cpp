// Instruction times as the MC68000 timing tables give them, with the
// translated code's own choices (a conditional branch costs 10 taken or not,
// DBcc 10 when it branches or expires and 12 when its condition holds), and
// the interpreter's charges replaced by them while a differential run
// compares cycles. MULU and MULS take the tables' formula from the
// multiplier's bits (38 + 2n); DIVU and DIVS their maximum, as the tables give
// no formula.
#include "guestbench/gb_timing.h"

#include <map>

#include "runtime/glue_helpers.h"
#include "runtime/m68k_access.h"
#include "runtime/m68k_exec.h"

namespace {

bool s_table_timing = false;

// Effective-address time for byte/word and long operands.
int ea_time(int ea, bool lng) {
  if (ea < 0) return 0;
  const int mode = (ea >> 3) & 7, reg = ea & 7;
  static constexpr int kMode[7][2] = {{0, 0}, {0, 0}, {4, 8}, {4, 8}, {6, 10}, {8, 12}, {10, 14}};
  static constexpr int kSeven[5][2] = {{8, 12}, {12, 16}, {8, 12}, {10, 14}, {4, 8}};
  if (mode < 7) return kMode[mode][lng];
  return reg < 5 ? kSeven[reg][lng] : 0;
}

bool register_or_immediate(int ea) {
  const int mode = (ea >> 3) & 7;
  return mode == 0 || mode == 1 || ea == 0x3C;
}

// Control-mode addressing times of LEA, PEA, JMP, JSR and MOVEM: (An),
// d16(An), d8(An,Xn), abs.W, abs.L, d16(PC), d8(PC,Xn).
int control_index(int ea) {
  const int mode = (ea >> 3) & 7, reg = ea & 7;
  if (mode >= 2 && mode <= 4) return 0;  // (An)+ and -(An) only for MOVEM: as (An)
  if (mode == 5) return 1;
  if (mode == 6) return 2;
  if (mode == 7 && reg <= 3) return reg == 0 ? 3 : reg == 1 ? 4 : reg == 2 ? 5 : 6;
  return 0;
}

// The word a MULU/MULS multiplies by, before the instruction ran.
uint16_t multiplier(const DecodedInsn* d) {
  const int mode = (d->ea >> 3) & 7, reg = d->ea & 7;
  if (mode == 0) return uint16_t(g_cpu.D[reg]);
  if (d->ea == 0x3C) return d->words[1];
  uint32_t at;
  if (mode == 2) at = g_cpu.A[reg];
  else if (mode == 5) at = g_cpu.A[reg] + uint32_t(int16_t(d->words[1]));
  else if (d->ea == 0x38) at = uint32_t(int16_t(d->words[1]));
  else if (d->ea == 0x39) at = (uint32_t(d->words[1]) << 16) | d->words[2];
  else return 0xFFFF;  // other modes: the tables' maximum
  at &= 0xFFFFFF;
  if (at >= 0xFF0000) return uint16_t((g_ram[at & 0xFFFF] << 8) | g_ram[(at + 1) & 0xFFFF]);
  if (at < kRomBufferSize - 1) return uint16_t((g_rom[at] << 8) | g_rom[at + 1]);
  return 0xFFFF;
}

}  // namespace

int gb_table_cycles(const DecodedInsn* d) {
  const uint16_t op = d->words[0];
  const bool lng = d->size == 2;
  const int ea = d->ea;
  const int mode = ea >= 0 ? (ea >> 3) & 7 : -1;
  const int c = ea_time(ea, lng);
  const bool to_memory = mode >= 2;
  switch (d->kind) {
    case OP_MOVE: {
      const int dst = d->ea2;
      const int dmode = (dst >> 3) & 7;
      return 4 + c + (dmode == 4 ? ea_time((2 << 3) | (dst & 7), lng) : ea_time(dst, lng));
    }
    case OP_MOVEA: return 4 + c;
    case OP_MOVEQ: return 4;
    case OP_ADD: case OP_SUB: case OP_AND: case OP_OR:
      if (op & 0x100) return (lng ? 12 : 8) + c;  // Dn,<ea>
      return lng ? (register_or_immediate(ea) ? 8 : 6) + c : 4 + c;
    case OP_CMP: return (lng ? 6 : 4) + c;
    case OP_EOR: return mode == 0 ? (lng ? 8 : 4) : (lng ? 12 : 8) + c;
    case OP_ADDA: case OP_SUBA:
      return lng ? (register_or_immediate(ea) ? 8 : 6) + c : 8 + c;
    case OP_CMPA: return 6 + c;
    case OP_ADDQ: case OP_SUBQ:
      if (mode == 0) return lng ? 8 : 4;
      if (mode == 1) return 8;
      return (lng ? 12 : 8) + c;
    case OP_ADDI: case OP_SUBI: case OP_ORI: case OP_EORI: case OP_ANDI:
      return mode == 0 ? (lng ? 16 : 8) : (lng ? 20 : 12) + c;
    case OP_CMPI: return mode == 0 ? (lng ? 14 : 8) : (lng ? 12 : 8) + c;
    case OP_CLR: case OP_NEG: case OP_NEGX: case OP_NOT:
      return mode == 0 ? (lng ? 6 : 4) : (lng ? 12 : 8) + c;
    case OP_TST: return 4 + c;
    case OP_NBCD: return mode == 0 ? 6 : 8 + c;
    case OP_TAS: return mode == 0 ? 4 : 10 + c;
    case OP_SCC:
      if (mode == 0) return glue_cc((op >> 8) & 15) ? 6 : 4;
      return 8 + c;
    case OP_LSL: case OP_LSR: case OP_ASL: case OP_ASR:
    case OP_ROL: case OP_ROR: case OP_ROXL: case OP_ROXR: {
      if (d->mem_shift) return 8 + c;
      const uint32_t n = d->ea >= 0 ? g_cpu.D[d->ea & 7] & 63 : uint32_t(d->imm);
      return (lng ? 8 : 6) + 2 * int(n);
    }
    case OP_BTST:
      if (op & 0x100) return mode == 0 ? 6 : 4 + ea_time(ea, false);
      return mode == 0 ? 10 : 8 + ea_time(ea, false);
    case OP_BCHG: case OP_BSET:
      if (op & 0x100) return mode == 0 ? 8 : 8 + ea_time(ea, false);
      return mode == 0 ? 12 : 12 + ea_time(ea, false);
    case OP_BCLR:
      if (op & 0x100) return mode == 0 ? 10 : 8 + ea_time(ea, false);
      return mode == 0 ? 14 : 12 + ea_time(ea, false);
    case OP_MOVEM: {
      static constexpr int kToRegs[7] = {12, 16, 18, 16, 20, 16, 18};
      static constexpr int kToMemory[7] = {8, 12, 14, 12, 16, 12, 14};
      const int n = __builtin_popcount(d->words[1]);
      const int each = lng ? 8 : 4;
      const int i = control_index(ea);
      return ((op & 0x400) ? kToRegs[i] : kToMemory[i]) + each * n;
    }
    case OP_LEA: { static constexpr int t[7] = {4, 8, 12, 8, 12, 8, 12}; return t[control_index(ea)]; }
    case OP_PEA: { static constexpr int t[7] = {12, 16, 20, 16, 20, 16, 20}; return t[control_index(ea)]; }
    case OP_JMP: { static constexpr int t[7] = {8, 10, 14, 10, 12, 10, 14}; return t[control_index(ea)]; }
    case OP_JSR: { static constexpr int t[7] = {16, 18, 22, 18, 20, 18, 22}; return t[control_index(ea)]; }
    case OP_BRA: case OP_BCC: return 10;
    case OP_BSR: return 18;
    case OP_DBCC: return glue_cc((op >> 8) & 15) ? 12 : 10;
    case OP_RTS: return 16;
    case OP_RTE: case OP_RTR: return 20;
    case OP_MULU: return 38 + 2 * __builtin_popcount(multiplier(d)) + ea_time(ea, false);
    case OP_MULS: {
      const uint32_t m = uint32_t(multiplier(d)) << 1;
      return 38 + 2 * __builtin_popcount((m ^ (m >> 1)) & 0xFFFF) + ea_time(ea, false);
    }
    case OP_DIVU: return 140 + ea_time(ea, false);
    case OP_DIVS: return 158 + ea_time(ea, false);
    case OP_EXT: case OP_SWAP: case OP_NOP: case OP_MOVE_USP: case OP_STOP: case OP_TRAPV: case OP_MOVEC:
      return 4;
    case OP_EXG: return 6;
    case OP_LINK: return 16;
    case OP_UNLK: return 12;
    case OP_CHK: return 10 + c;
    case OP_MOVE_SR: case OP_MOVE_CCR:
      if (d->sr_store) return to_memory ? 8 + c : 6;  // from SR
      return 12 + c;
    case OP_ORI_CCR: case OP_ORI_SR: case OP_ANDI_CCR: case OP_ANDI_SR: case OP_EORI_CCR: case OP_EORI_SR:
      return 20;
    case OP_ADDX: case OP_SUBX: return d->rm ? (lng ? 30 : 18) : (lng ? 8 : 4);
    case OP_ABCD: case OP_SBCD: return d->rm ? 18 : 6;
    case OP_CMPM: return lng ? 20 : 12;
    case OP_MOVEP: return lng ? 24 : 16;
    case OP_TRAP: return 38;
    case OP_ILLEGAL: return 34;
    case OP_RESET: return 132;
    default: return interp_estimate_cycles(d);
  }
}

void gb_set_table_timing(bool on) { s_table_timing = on; }
bool gb_table_timing() { return s_table_timing; }

// Programs linked with --wrap of m68k_interp_charge (qd2_guest_bench_timing)
// reach the interpreter's charge through here: the instructions the
// dispatcher interprets inside a translated run are then charged by the
// tables too. A charge the bench worked out before the instruction ran
// (charge_ready 2) is kept.
uint32_t gb_real_interp_charge(const DecodedInsn*) __asm__("__real__Z18m68k_interp_chargePK11DecodedInsn")
    __attribute__((weak));

extern "C" uint32_t __wrap__Z18m68k_interp_chargePK11DecodedInsn(const DecodedInsn* insn) {
  if (!s_table_timing || insn->charge_ready == 2) return gb_real_interp_charge(insn);
  DecodedInsn timed = *insn;
  timed.charge = int16_t(gb_table_cycles(insn));
  timed.charge_ready = 2;
  return gb_real_interp_charge(&timed);
}

uint32_t gb_interp_charge(const DecodedInsn* insn, int table_cycles) {
  if (!s_table_timing) return m68k_interp_charge(insn);
  DecodedInsn timed = *insn;
  timed.charge = int16_t(table_cycles);
  timed.charge_ready = 2;
  return m68k_interp_charge(&timed);
}

// Routines whose differential runs do not compare cycles, each with the
// reason. A routine's run covers its callees, so a caller of a routine listed
// here is listed too.
const std::vector<GbCycleExemption>& gb_cycle_exemptions() {
  // Routines whose descriptions charge some instructions otherwise than the
  // tables (MULU 58 and DIVU #imm 144 whatever the operands, MOVEA.L
  // d16(An),An 24, step and piece charges of their own).
  static constexpr const char* kOwnCharges = "its description states charges of its own";
  // Listings that reach their bodies through JMP trampolines at the
  // routines' addresses (12 cycles each, also at continuations after calls)
  // or stand in for calls with PEA and JMP, which the cartridge's code does
  // not have: guest_sys, guest_gfx, guest_race_gfx, guest_track_actors.
  static constexpr const char* kTrampolines = "its listing enters through JMP trampolines the cartridge does not have";
  static const std::vector<GbCycleExemption> list = {
      {0x0010EC, kTrampolines},
      {0x0011CC, kTrampolines},
      {0x001272, kTrampolines},
      {0x001838, kTrampolines},
      {0x001864, kTrampolines},
      {0x00189A, kTrampolines},
      {0x0021B6, kTrampolines},
      {0x00224A, kTrampolines},
      {0x002282, kTrampolines},
      {0x0023B2, kOwnCharges},  // bracketed charges, MOVEA.L d16(A0),A1 [24]
      {0x002628, kTrampolines},
      {0x002BEC, kTrampolines},
      {0x002BFC, kTrampolines},
      {0x002DB2, kOwnCharges},  // runs the generation steps below
      {0x002E4E, kOwnCharges},  // MULU #imm 58, DIVU #imm 144
      {0x003010, kOwnCharges},  // charge table
      {0x0030EA, kOwnCharges},  // charge table
      {0x003256, kOwnCharges},  // charge table
      {0x00333A, kOwnCharges},  // charge table
      {0x003496, kOwnCharges},  // charge table
      {0x0034C2, kOwnCharges},  // charge table
      {0x00754C, kOwnCharges},  // bracketed charges
      {0x00893A, kOwnCharges},  // its own total; runs func_0089BC
      {0x0089BC, kOwnCharges},  // per-instruction list with MULU 58, DIVU #imm 144
      {0x00396C, kTrampolines},
      {0x003AFA, kTrampolines},
      // The timer step's listing steps over the duration table it holds at $00E0B2 with a BRA.S
      // the cartridge's code does not have (10 cycles on the paths of a pressed button).
      {0x00E082, "its listing steps over its fixture duration table"},
      {0x01EA18, kTrampolines},
      {0x020A16, kTrampolines},
      {0x0213D8, kTrampolines},
      {0x0252CC, kOwnCharges},  // engine sound: per-instruction charges of its own
      {0x0253EE, kOwnCharges},  // race sound start: per-step charges of its own
      {0x070008, kOwnCharges},  // PSG silence entry: its own total
      // The road line pass and the line-table pass charge their MULS a fixed time, whatever the
      // multiplier's bits.
      {0x007F90, "calls the road line pass"},
      {0x007FA8, "calls the road line pass"},
      {0x007FC0, "road line pass: every step's MULS is charged 62"},
      {0x0084E6, "road update: calls the line-table pass; its shifts by D6 are charged 14 whatever the count"},
      {0x008548, "road update: calls the line-table pass; its shifts by D6 are charged 14 whatever the count"},
      // Road-table kernel sets B and C charge their cores' SGE D3 6 whether it sets the flag or
      // not; the road-table entries and the family head may run them.
      {0x0079D6, "road-table step: may run kernel set B or C"},
      {0x007A10, "road-table step: may run kernel set B or C"},
      {0x007A80, "road-table step: may run kernel set B or C"},
      {0x007A82, "road-table family head: may run kernel set B or C"},
      {0x007C68, "kernel set B: its core charges SGE 6 either way"},
      {0x007CB4, "kernel set B: its core charges SGE 6 either way"},
      {0x007D64, "kernel set B: runs its core"},
      {0x007D84, "kernel set B: runs its core"},
      {0x007DA8, "kernel set B: runs its core"},
      {0x007DD2, "kernel set B: runs its core"},
      {0x007DFC, "kernel set C: its core charges SGE 6 either way"},
      {0x007E48, "kernel set C: its core charges SGE 6 either way"},
      {0x007EF8, "kernel set C: runs its core"},
      {0x007F18, "kernel set C: runs its core"},
      {0x007F3C, "kernel set C: runs its core"},
      {0x007F66, "kernel set C: runs its core"},
      {0x008708, "calls the line-table pass"},
      {0x008726, "calls the line-table pass"},
      {0x008744, "line-table pass: every line's MULS is charged 54"},
      {0x008CBE, "car step: its MULU is charged 62, 54 and 58 whatever the operands"},
      {0x0091B0, "runs the car step"},
      {0x0093E4, "runs the car step"},
      {0x009408, "car-table position: its MULU is charged 62 whatever the operands"},
      {0x009510, "runs car against car"},
      {0x009520, "runs car against car"},
      {0x009530, "car against car: its MULU is charged 62 whatever the operands"},
      {0x00CD76, "runs the race pipeline"},
      {0x00CD84, "runs the race pipeline"},
      {0x00CD88, "race pipeline: runs the motion step, the segment lookup and the edge sounds"},
      {0x00CE5A, "edge sounds: BSET #n,Dn is charged 10"},
      {0x00D4C6, "motion step: MULS from d16(An) is charged 62 whatever the operands"},
      {0x00D644, "runs the segment lookup"},
      {0x00D65E, "segment lookup: MULS is charged 54 (62 from d16(A3)) whatever the operands"},
      {0x00D706, "forced-settings steering: MOVE.W (A4),D1 is charged 12"},
      {0x00DEF6, "position catch-up: CMP.L (A4),D0 18, MOVE.L (A4),8(A4) 28 and SF D0 6"},
      // The object sprite builders charge ST and SF on a data register 6 either way; the actor
      // sprite part charges its BSET #15,Dn 10 (the time of bits 0-15).
      {0x009AF2, "object sprite builder: calls none, but its view passes' callers are listed"},
      {0x009CF0, "object sprite builder: ST and SF on D0 are charged 6"},
      {0x009DEA, "object sprite builder: ST and SF on D0 are charged 6"},
      {0x009ED2, "object sprite builder: ST and SF on D0 are charged 6"},
      {0x00A43C, "object pass: ASL.W D7,D1 is charged 14 whatever the count"},
      {0x00A492, "object pass: ASL.W D7,D1 is charged 14 whatever the count"},
      {0x00B314, "actor builder: MULS is charged 54 (62 from d16(A3)) and ASR.W D4,D6 14 whatever the operands"},
      {0x00B584, "calls the actor sprite part"},
      {0x00B6F0, "actor sprite part: BSET #15,D6 is charged 10"},
  };
  return list;
}

bool gb_cycles_compared(uint32_t address) {
  for (const GbCycleExemption& e : gb_cycle_exemptions())
    if (e.address == (address & 0xFFFFFF)) return false;
  return true;
}
