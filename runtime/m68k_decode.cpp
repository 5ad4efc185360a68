// 68000 decoder, instruction-fetch view and effective-address operands.
#include "runtime/m68k_decode.h"

#include <cstring>

#include "runtime/cpu.h"
#include "runtime/m68k_access.h"
#include "runtime/m68k_exec.h"

// Turns the words at a guest address into a DecodedInsn that the executor can run without looking
// at memory for the instruction again. m68k_decode first tries a direct-mapped cache; on a miss or
// an uncacheable address, decode_uncached clears the record, takes the opcode word and branches on
// its top four bits. The line decoders append extension words through take_word in instruction
// order, and the total of those words gives the length. Bytes come through s_busview, which is
// installed on first use. The cycle charge is computed last, because it depends on the finished
// record.
M68kBusView s_busview;
// Nonzero once a view is in place. While it is 0, m68k_decode and rom_read16 install the standard
// view over whatever s_busview holds, so code that fills s_busview itself has to set this too.
int s_busview_init;
int s_illegal_ea;

namespace {

// Indexed directly by M68kOpKind, so the order must follow the enum values: entry 8 is DBCC
// because OP_DBCC is 8.
constexpr const char* kKindNames[OP_KIND_COUNT] = {
    "INVALID", "MOVE",    "MOVEQ",    "JSR",      "BSR",      "JMP",     "BRA",      "BCC",
    "DBCC",    "RTS",     "RTE",      "NOP",      "STOP",     "TRAP",    "MOVEA",    "MOVEM",
    "LEA",     "PEA",     "TST",      "CLR",      "NEG",      "NEGX",    "NOT",      "EXT",
    "SWAP",    "ORI",     "ANDI",     "SUBI",     "ADDI",     "EORI",    "CMPI",     "ADD",
    "ADDA",    "ADDQ",    "SUB",      "SUBA",     "SUBQ",     "AND",     "OR",       "EOR",
    "CMP",     "CMPA",    "LSL",      "LSR",      "ASL",      "ASR",     "ROL",      "ROR",
    "ROXL",    "ROXR",    "SCC",      "LINK",     "UNLK",     "MULS",    "MULU",     "DIVS",
    "DIVU",    "ABCD",    "SBCD",     "BTST",     "BCHG",     "BCLR",    "BSET",     "MOVEP",
    "CHK",     "NBCD",    "TAS",      "MOVE_USP", "MOVE_SR",  "MOVE_CCR", "MOVEC",   "EXG",
    "ADDX",    "SUBX",    "ORI_CCR",  "ORI_SR",   "ANDI_CCR", "ANDI_SR", "EORI_CCR", "EORI_SR",
    "CMPM",    "RTR",     "RESET",    "TRAPV",    "ILLEGAL",
};

// Byte through the view; the standard view is read inline.
inline uint8_t view_fetch8(uint32_t a) {
  // Comparing the pointer first turns the common case into a direct call that can be inlined, in
  // place of a call through s_busview.fetch.
  if (s_busview.fetch == busview_fetch8) return busview_fetch8(a);
  if (s_busview.fetch) return s_busview.fetch(a, s_busview.ctx);
  return a < s_busview.size ? s_busview.data[a] : 0xFF;
}

inline uint16_t view_fetch16(uint32_t a) {
  // Fast path for the standard view. It reads both bytes from one host array, so it has to give
  // the same bytes as two busview_fetch8 calls.
  if (s_busview.fetch == busview_fetch8 && !g_m68k_flat) {
    const uint32_t x = a & 0xFFFFFF;
    // The last byte of the range is left out: a word at 0x3FFFFF has its second byte at 0x400000,
    // outside the ROM range, so it takes the bytewise path below and that byte reads 0xFF.
    if (x < 0x3FFFFF) return uint16_t((g_rom[x] << 8) | g_rom[x + 1]);
    if (x >= 0xFF0000 && x < 0xFFFFFF) return uint16_t((g_ram[x & 0xFFFF] << 8) | g_ram[(x + 1) & 0xFFFF]);
  }
  return uint16_t((view_fetch8(a) << 8) | view_fetch8(a + 1));
}

// Appends the next instruction word at *pos to the record.
inline uint16_t take_word(DecodedInsn* d, uint32_t* pos) {
  const uint16_t w = view_fetch16(*pos);
  *pos += 2;
  // The position advances even when the record is full, but a word past the eighth is not stored
  // or counted, so words[] cannot overflow.
  if (d->word_count < 8) d->words[d->word_count++] = w;
  return w;
}

inline int32_t sext8(uint32_t v) { return int32_t(int8_t(uint8_t(v))); }
inline int32_t sext16(uint32_t v) { return int32_t(int16_t(uint16_t(v))); }

// Size field 0-2 (byte, word, long).
inline int size_field(uint16_t op) { return (op >> 6) & 3; }

void decode_ea(DecodedInsn* d, uint32_t* pos, uint16_t op, int size) {
  d->ea = op & 0x3F;
  consume_ea_ext(pos, d, (op >> 3) & 7, op & 7, size);
}

void decode_line0(DecodedInsn* d, uint32_t* pos, uint16_t op) {
  const int rx = (op >> 9) & 7;
  static constexpr uint32_t kBitOps[4] = {OP_BTST, OP_BCHG, OP_BCLR, OP_BSET};
  // MOVEP uses the bit pattern of a dynamic bit operation on an address register, so it must be
  // recognised before the general bit 8 test below.
  if ((op & 0x0138) == 0x0108) {
    d->kind = OP_MOVEP;
    d->size = (op & 0x40) ? 2 : 1;
    d->reg = rx;
    d->ea = (5 << 3) | (op & 7);
    consume_ea_ext(pos, d, 5, op & 7, d->size);
  } else if (op & 0x0100) {
    // Bit 8 set means the bit number is in data register rx. The size stays -1 because the
    // executor picks long for a data register and byte for memory.
    d->kind = kBitOps[(op >> 6) & 3];
    d->size = -1;
    d->reg = rx;
    decode_ea(d, pos, op, -1);
  } else if (rx == 4) {
    d->kind = kBitOps[(op >> 6) & 3];
    d->size = -1;
    // The bit number word comes before the extension words of the operand, so it must be taken
    // first. It ends up in words[1], and exec_bitop starts its operand cursor at word 2 to match.
    d->imm = take_word(d, pos) & 0xFF;
    decode_ea(d, pos, op, -1);
  } else if (((op >> 6) & 3) == 3) {
    d->kind = OP_INVALID;
    d->size = 1;
    take_word(d, pos);
  } else if ((op & 0x3F) == 0x3C && !(op & 0x80) && (rx == 0 || rx == 1 || rx == 5)) {
    // An immediate destination stands for the status register here: bit 6 clear selects CCR, set
    // selects SR. For example 0x027C has rx = 1 and bit 6 set, giving OP_ANDI_SR.
    const bool sr = (op & 0x40) != 0;
    const uint16_t w = take_word(d, pos);
    d->size = sr ? 1 : 0;
    d->imm = sr ? w : (w & 0xFF);
    static constexpr uint32_t kCcr[8] = {OP_ORI_CCR, OP_ANDI_CCR, 0, 0, 0, OP_EORI_CCR, 0, 0};
    static constexpr uint32_t kSr[8] = {OP_ORI_SR, OP_ANDI_SR, 0, 0, 0, OP_EORI_SR, 0, 0};
    d->kind = sr ? kSr[rx] : kCcr[rx];
  } else {
    // Entry 4 is not reached, since rx == 4 was taken as a static bit operation above.
    static constexpr uint32_t kImm[8] = {OP_ORI, OP_ANDI, OP_SUBI, OP_ADDI, 0, OP_EORI, OP_CMPI, OP_INVALID};
    d->kind = kImm[rx];
    d->size = size_field(op);
    if (d->size == 2) {
      const uint32_t hi = take_word(d, pos);
      const uint32_t lo = take_word(d, pos);
      d->imm = int32_t((hi << 16) | lo);
    } else {
      const uint32_t w = take_word(d, pos);
      // Byte immediates are sign-extended and word immediates zero-extended in imm. The executor
      // takes its operand for these kinds from words[] again, so this does not affect the
      // arithmetic.
      d->imm = d->size == 0 ? sext8(w) : int32_t(w);
    }
    decode_ea(d, pos, op, d->size);
  }
}

void decode_move(DecodedInsn* d, uint32_t* pos, uint16_t op) {
  static constexpr int kSizes[4] = {0, 0, 2, 1};  // lines 1, 2, 3
  const int rx = (op >> 9) & 7;
  const int dmode = (op >> 6) & 7;
  d->kind = dmode == 1 ? OP_MOVEA : OP_MOVE;
  d->size = kSizes[(op >> 12) & 3];
  d->reg = rx;
  d->ea = op & 0x3F;
  // The destination field has the register above the mode, the reverse of the source field, so it
  // is swapped into the usual layout. For 0x2F08, rx is 7 and dmode is 4, giving ea2 = 0x27, which
  // is -(A7).
  d->ea2 = (dmode << 3) | rx;
  // Source extension words precede those of the destination. exec_move walks one cursor through
  // both in the same order.
  consume_ea_ext(pos, d, (op >> 3) & 7, op & 7, d->size);
  consume_ea_ext(pos, d, dmode, rx, d->size);
}

// JSR/JMP targets known at decode time.
void jump_target(DecodedInsn* d) {
  const int mode = (d->ea >> 3) & 7, r = d->ea & 7;
  // Other modes depend on address registers and are resolved when the instruction runs. The
  // executor computes JSR and JMP addresses from the operand either way, so target is extra
  // information for these two kinds.
  if (mode != 7) return;
  if (r == 0) {
    d->target = uint32_t(sext16(d->words[1]));
    d->has_target = 1;
  } else if (r == 1) {
    d->target = (uint32_t(d->words[1]) << 16) | d->words[2];
    d->has_target = 1;
  } else if (r == 2) {
    // The PC base is the address of the extension word, two bytes after the opcode, and not the
    // address of the next instruction.
    d->target = d->address + 2 + uint32_t(sext16(d->words[1]));
    d->has_target = 1;
  }
}

void decode_line4(DecodedInsn* d, uint32_t* pos, uint16_t op) {
  const int rx = (op >> 9) & 7;
  const int mode = (op >> 3) & 7;
  // Exact opcodes go first because some lie inside ranges tested later: 0x4AFC would otherwise be
  // taken as TAS.
  switch (op) {
    case 0x4AFC: d->kind = OP_ILLEGAL; d->size = -1; return;
    case 0x4E70: d->kind = OP_RESET; d->size = -1; return;
    case 0x4E71: d->kind = OP_NOP; d->size = -1; return;
    case 0x4E73: d->kind = OP_RTE; d->size = -1; return;
    case 0x4E75: d->kind = OP_RTS; d->size = -1; return;
    case 0x4E76: d->kind = OP_TRAPV; d->size = -1; return;
    case 0x4E77: d->kind = OP_RTR; d->size = -1; return;
    case 0x4E72: d->kind = OP_STOP; d->imm = take_word(d, pos); return;
    case 0x4E7A:
    case 0x4E7B: d->kind = OP_MOVEC; d->size = 2; take_word(d, pos); return;
    default: break;
  }
  if (op >= 0x4E80 && op <= 0x4EFF) {
    d->kind = op >= 0x4EC0 ? OP_JMP : OP_JSR;
    d->size = -1;
    decode_ea(d, pos, op, -1);
    jump_target(d);
  } else if ((op & 0xF1C0) == 0x41C0) {
    d->kind = OP_LEA; d->size = 2; d->reg = rx;
    decode_ea(d, pos, op, 2);
  } else if ((op & 0xF1C0) == 0x4180) {
    d->kind = OP_CHK; d->size = 1; d->reg = rx;
    decode_ea(d, pos, op, 1);
  } else if (op >= 0x4E40 && op <= 0x4E4F) {
    d->kind = OP_TRAP; d->imm = op & 15;
  } else if (op >= 0x4E50 && op <= 0x4E57) {
    d->kind = OP_LINK; d->size = 1; d->reg = op & 7;
    take_word(d, pos);
  } else if (op >= 0x4E58 && op <= 0x4E5F) {
    d->kind = OP_UNLK; d->reg = op & 7;
  } else if (op >= 0x4E60 && op <= 0x4E6F) {
    // Both directions share one kind; the executor reads bit 3 of the opcode to tell them apart.
    d->kind = OP_MOVE_USP; d->size = 2; d->reg = op & 7;
  } else if ((op & 0xFFC0) == 0x44C0 || (op & 0xFFC0) == 0x46C0 || (op & 0xFFC0) == 0x40C0 ||
             (op & 0xFFC0) == 0x42C0) {
    const uint16_t row = op & 0xFFC0;
    d->kind = (row == 0x44C0 || row == 0x42C0) ? OP_MOVE_CCR : OP_MOVE_SR;
    d->sr_store = (row == 0x40C0 || row == 0x42C0) ? 1 : 0;
    d->size = 1;
    decode_ea(d, pos, op, 1);
  } else if ((op >= 0x4880 && op <= 0x48FF) || (op >= 0x4C80 && op <= 0x4CFF)) {
    d->size = (op & 0x40) ? 2 : 1;
    // EXT occupies the data-register mode of the MOVEM pattern, a mode MOVEM cannot use.
    if (mode == 0) {
      d->kind = OP_EXT;
      d->reg = op & 7;
    } else {
      d->kind = OP_MOVEM;
      // The register mask is the first extension word, before any address words, so exec_movem
      // finds it in words[1].
      take_word(d, pos);
      decode_ea(d, pos, op, d->size);
    }
  } else if (op >= 0x4AC0 && op <= 0x4AFF) {
    d->kind = OP_TAS; d->size = 0;
    decode_ea(d, pos, op, 0);
  } else if (op >= 0x4A00 && op <= 0x4ABF) {
    d->kind = OP_TST; d->size = size_field(op);
    decode_ea(d, pos, op, d->size);
  } else if (op >= 0x4800 && op <= 0x483F) {
    d->kind = OP_NBCD; d->size = 0;
    decode_ea(d, pos, op, 0);
  } else if (op >= 0x4840 && op <= 0x4847) {
    d->kind = OP_SWAP; d->size = 1; d->reg = op & 7;
  } else if (op >= 0x4848 && op <= 0x487F) {
    d->kind = OP_PEA; d->size = 2;
    decode_ea(d, pos, op, 2);
  } else if (size_field(op) != 3 && ((op & 0xF700) == 0x4000 || (op & 0xF700) == 0x4200 ||
                                     (op & 0xF700) == 0x4400 || (op & 0xF700) == 0x4600)) {
    static constexpr uint32_t kUnary[4] = {OP_NEGX, OP_CLR, OP_NEG, OP_NOT};
    d->kind = kUnary[(op >> 9) & 3];
    d->size = size_field(op);
    decode_ea(d, pos, op, d->size);
  } else {
    d->kind = OP_INVALID;
  }
}

void decode_line5(DecodedInsn* d, uint32_t* pos, uint16_t op) {
  const int mode = (op >> 3) & 7;
  if (size_field(op) == 3) {
    // Scc on an address register does not exist, and DBcc uses that encoding.
    if (mode == 1) {
      d->kind = OP_DBCC; d->size = 1; d->reg = op & 7;
      const uint16_t disp = take_word(d, pos);
      d->target = d->address + 2 + uint32_t(sext16(disp));
      d->has_target = 1;
    } else {
      d->kind = OP_SCC; d->size = 0;
      decode_ea(d, pos, op, 0);
    }
    return;
  }
  d->kind = (op & 0x100) ? OP_SUBQ : OP_ADDQ;
  // On an address register the whole 32 bits change whatever the size field says, so the record
  // says long.
  d->size = mode == 1 ? 2 : size_field(op);
  const int q = (op >> 9) & 7;
  // Three bits cannot hold 8, so a field of 0 stands for it.
  d->imm = q == 0 ? 8 : q;
  decode_ea(d, pos, op, d->size);
}

void decode_branch(DecodedInsn* d, uint32_t* pos, uint16_t op) {
  const int cc = (op >> 8) & 15;
  // Condition 1, "never", would make a useless branch, and its encoding is used for BSR.
  d->kind = cc == 0 ? OP_BRA : cc == 1 ? OP_BSR : OP_BCC;
  d->size = -1;
  const uint32_t disp8 = op & 0xFF;
  uint32_t disp;
  if (disp8 == 0) {
    disp = uint32_t(sext16(take_word(d, pos)));
  } else if (disp8 == 0xFF) {
    const uint32_t hi = take_word(d, pos);
    disp = (hi << 16) | take_word(d, pos);
  } else {
    disp = uint32_t(sext8(disp8));
  }
  // Displacements count from the address after the opcode word, also when extension words follow.
  // For 0x66FC at 0x1000 the displacement is -4 and the target is 0x1002 - 4 = 0xFFE.
  d->target = d->address + 2 + disp;
  d->has_target = 1;
}

void decode_shift(DecodedInsn* d, uint32_t* pos, uint16_t op) {
  // [type][direction]: AS, LS, ROX, RO; right, left.
  static constexpr uint32_t kShift[4][2] = {
      {OP_ASR, OP_ASL}, {OP_LSR, OP_LSL}, {OP_ROXR, OP_ROXL}, {OP_ROR, OP_ROL}};
  const int dir = (op >> 8) & 1;
  // Size field 3 marks the memory form, which moves the shift type to bits 9-10. In the register
  // form the type sits in bits 3-4.
  if (size_field(op) == 3) {
    d->kind = kShift[(op >> 9) & 3][dir];
    d->size = 1;
    d->mem_shift = 1;
    decode_ea(d, pos, op, 1);
    return;
  }
  const int rx = (op >> 9) & 7;
  d->kind = kShift[(op >> 3) & 3][dir];
  d->size = size_field(op);
  d->reg = op & 7;
  if (op & 0x20) {
    // For register shifts ea doubles as the count source: 0-7 names the data register holding the
    // count, and -1 says that imm holds it.
    d->ea = rx;
    d->imm = 0;
  } else {
    d->ea = -1;
    d->imm = rx == 0 ? 8 : rx;
  }
}

}  // namespace

const char* m68k_kind_name(uint32_t kind) { return kind < OP_KIND_COUNT ? kKindNames[kind] : "?"; }

uint8_t busview_fetch8(uint32_t address, void*) {
  // Folding to 24 bits makes addresses wrap as on the 68000 bus, so 0x01000200 reads the same byte
  // as 0x200.
  const uint32_t a = address & 0xFFFFFF;
  if (g_m68k_flat) [[unlikely]]
    return g_m68k_flat->mem[a];
  if (a >= 0xFF0000) return g_ram[a & 0xFFFF];
  if (a < 0x400000) return g_rom[a];
  return 0xFF;
}

void m68k_busview_install() {
  if (s_busview_init) return;
  s_busview.data = g_rom;
  s_busview.size = size_t(16) << 20;
  s_busview.fetch = busview_fetch8;
  s_busview.ctx = nullptr;
  s_busview_init = 1;
}

uint32_t rom_read16(uint32_t address) {
  if (!s_busview_init) m68k_busview_install();
  return view_fetch16(address);
}

uint32_t rom_read32(uint32_t address) { return (rom_read16(address) << 16) | rom_read16(address + 2); }

void consume_ea_ext(uint32_t* position, DecodedInsn* insn, int mode, int reg, int size) {
  int n = 0;
  if (mode == 5 || mode == 6) {
    n = 1;
  } else if (mode == 7) {
    switch (reg) {
      case 0: n = 1; break;
      case 1: n = 2; break;
      case 2:
      case 3: n = 1; break;
      // Byte and word immediates both take a full word, so long is the one size needing two. A
      // size of -1 also gives one.
      case 4: n = size == 2 ? 2 : 1; break;
      default: n = 0; break;
    }
  }
  for (int i = 0; i < n; i++) take_word(insn, position);
}

namespace {

void decode_uncached(uint32_t address, DecodedInsn* d) {
  *d = DecodedInsn{};
  // Zero would name a real register, so "none" needs its own value.
  d->reg = -1;
  d->address = address;
  // A flat view without a fetch function has an end, and both opcode bytes must lie before it.
  // This early return leaves charge_ready at 0, so m68k_interp_charge works out the cycles itself.
  if (!s_busview.fetch && size_t(address) + 1 >= s_busview.size) {
    d->kind = OP_ILLEGAL;
    d->size = -1;
    d->words[0] = 0xFFFF;
    d->word_count = 1;
    d->length = 2;
    return;
  }
  uint32_t pos = address;
  const uint16_t op = take_word(d, &pos);
  switch (op >> 12) {
    case 0x0: decode_line0(d, &pos, op); break;
    case 0x1:
    case 0x2:
    case 0x3: decode_move(d, &pos, op); break;
    case 0x4: decode_line4(d, &pos, op); break;
    case 0x5: decode_line5(d, &pos, op); break;
    case 0x6: decode_branch(d, &pos, op); break;
    case 0x7:
      if (op & 0x100) {
        d->kind = OP_INVALID;
      } else {
        d->kind = OP_MOVEQ; d->size = 2; d->reg = (op >> 9) & 7; d->imm = sext8(op);
      }
      break;
    case 0x8: {
      const int rx = (op >> 9) & 7;
      if ((op & 0xF1C0) == 0x80C0 || (op & 0xF1C0) == 0x81C0) {
        d->kind = (op & 0x100) ? OP_DIVS : OP_DIVU; d->size = 1; d->reg = rx;
        decode_ea(d, &pos, op, 1);
      } else if ((op & 0xF1F0) == 0x8100) {
        d->kind = OP_SBCD; d->reg = rx; d->ea = op & 0x3F; d->rm = (op >> 3) & 1;
      } else {
        d->kind = OP_OR; d->size = size_field(op); d->reg = rx;
        decode_ea(d, &pos, op, d->size);
      }
      break;
    }
    case 0x9:
    case 0xD: {
      const bool add = (op >> 12) == 0xD;
      const int rx = (op >> 9) & 7;
      d->reg = rx;
      if (size_field(op) == 3) {
        d->kind = add ? OP_ADDA : OP_SUBA; d->size = (op & 0x100) ? 2 : 1;
        decode_ea(d, &pos, op, d->size);
      } else if ((op & 0x100) && (op & 0x30) == 0) {
        d->kind = add ? OP_ADDX : OP_SUBX; d->size = size_field(op);
        d->ea = op & 0x3F; d->rm = (op >> 3) & 1;
      } else {
        d->kind = add ? OP_ADD : OP_SUB; d->size = size_field(op);
        decode_ea(d, &pos, op, d->size);
      }
      break;
    }
    case 0xB: {
      const int rx = (op >> 9) & 7;
      d->reg = rx;
      if (size_field(op) == 3) {
        d->kind = OP_CMPA; d->size = (op & 0x100) ? 2 : 1;
        decode_ea(d, &pos, op, d->size);
      } else if ((op & 0x100) && ((op >> 3) & 7) == 1) {
        d->kind = OP_CMPM; d->size = size_field(op); d->ea = op & 0x3F;
      } else {
        d->kind = (op & 0x100) ? OP_EOR : OP_CMP; d->size = size_field(op);
        decode_ea(d, &pos, op, d->size);
      }
      break;
    }
    case 0xC: {
      const int rx = (op >> 9) & 7;
      if ((op & 0xF1C0) == 0xC0C0 || (op & 0xF1C0) == 0xC1C0) {
        d->kind = (op & 0x100) ? OP_MULS : OP_MULU; d->size = 1; d->reg = rx;
        decode_ea(d, &pos, op, 1);
      } else if ((op & 0xF1F0) == 0xC100) {
        d->kind = OP_ABCD; d->reg = rx; d->ea = op & 0x3F; d->rm = (op >> 3) & 1;
      } else if ((op & 0xF1F8) == 0xC140 || (op & 0xF1F8) == 0xC148 || (op & 0xF1F8) == 0xC188) {
        // The registers and the exchange form are left in the opcode word, where the executor
        // reads them, so reg stays -1.
        d->kind = OP_EXG; d->size = 2;
      } else {
        d->kind = OP_AND; d->size = size_field(op); d->reg = rx;
        decode_ea(d, &pos, op, d->size);
      }
      break;
    }
    case 0xE: decode_shift(d, &pos, op); break;
    default:  // lines A and F
      d->kind = OP_ILLEGAL;
      d->size = -1;
      break;
  }
  d->length = uint32_t(d->word_count) * 2;
  // The charge depends on the record alone: worked out once here, so a
  // cached decode carries it.
  const int cycles = interp_estimate_cycles(d);
  d->charge = int16_t(cycles < 0 ? 4 : cycles);
  d->charge_ready = 1;
}

// Decode cache for the standard view: direct-mapped by address, each hit
// validated against the instruction bytes now in ROM or work RAM, so code
// rewritten in RAM (or a new ROM image) is decoded afresh.
struct DecodeCacheEntry {
  uint32_t tag;      // address + 1; 0 when empty
  uint32_t pad_;
  uint64_t raw[2];   // the 16 bytes at the address when decoded
  uint64_t mask[2];  // selects the instruction's own bytes
  DecodedInsn insn;
};
// Must be a power of two, because m68k_decode masks with this value minus one.
constexpr uint32_t kDecodeCacheSize = 8192;
alignas(64) DecodeCacheEntry s_decode_cache[kDecodeCacheSize];

// Host bytes of the instruction at a, when all 16 bytes lie in one memory.
inline const uint8_t* cacheable_bytes(uint32_t a) {
  // Sixteen bytes are compared on lookup, so addresses too close to the end of a memory are
  // refused and decoded without the cache.
  if (a < 0x400000 - 16) return g_rom + a;
  if (a >= 0xFF0000 && a <= 0xFFFFFF - 16) return g_ram + (a & 0xFFFF);
  return nullptr;
}

// A miss: decodes and fills the entry.
[[gnu::noinline]] void decode_fill(DecodeCacheEntry& e, uint32_t address, const uint64_t now[2], DecodedInsn* d) {
  decode_uncached(address, d);
  uint8_t m[16] = {};
  // Marks the instruction's own bytes, so a change just behind it does not spoil the entry. A
  // two-byte NOP has 0xFF in the first two mask bytes and 0 in the other fourteen.
  std::memset(m, 0xFF, d->length < sizeof m ? d->length : sizeof m);
  e.tag = address + 1;
  std::memcpy(e.mask, m, sizeof m);
  e.raw[0] = now[0];
  e.raw[1] = now[1];
  e.insn = *d;
}

}  // namespace

int m68k_decode(uint32_t address, DecodedInsn* d) {
  if (!s_busview_init) [[unlikely]]
    m68k_busview_install();
  const uint8_t* bytes = nullptr;
  // Validation reads g_rom or g_ram directly, which is meaningful just for the standard view with
  // no flat memory installed. Other views are decoded every time.
  if (s_busview.fetch == busview_fetch8 && !g_m68k_flat) bytes = cacheable_bytes(address);
  if (!bytes) [[unlikely]] {
    decode_uncached(address, d);
    return 1;
  }
  // Addresses 0x4000 bytes apart share a slot, as do an even address and the odd one after it. The
  // full address in the tag tells them apart, and the newer decode replaces the older.
  DecodeCacheEntry& e = s_decode_cache[(address >> 1) & (kDecodeCacheSize - 1)];
  uint64_t now[2];
  std::memcpy(now, bytes, sizeof now);
  if (e.tag == address + 1 && (((now[0] ^ e.raw[0]) & e.mask[0]) | ((now[1] ^ e.raw[1]) & e.mask[1])) == 0) {
    *d = e.insn;
    return 1;
  }
  decode_fill(e, address, now, d);
  return 1;
}
