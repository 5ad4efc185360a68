// 68000 interpreter, part 1: the decoded-instruction record, the decoder,
// the instruction-fetch view and the effective-address operand functions.
//
// Every interpreter loop does, per instruction:
//   m68k_decode(pc, &insn); s_illegal_ea = 0; exec_one(&insn, &next);
//   stop on 1 or s_illegal_ea; PC = next & $FFFFFF; m68k_interp_charge(&insn)
#pragma once

#include <cstddef>
#include <cstdint>

// Operation kinds. The numbers are fixed: the runner loops test 3, 4, 9, 10, 81.
enum M68kOpKind : uint32_t {
  OP_INVALID = 0,
  OP_MOVE = 1,
  OP_MOVEQ = 2,
  OP_JSR = 3,
  OP_BSR = 4,
  OP_JMP = 5,
  OP_BRA = 6,
  OP_BCC = 7,
  OP_DBCC = 8,
  OP_RTS = 9,
  OP_RTE = 10,
  OP_NOP = 11,
  OP_STOP = 12,
  OP_TRAP = 13,
  OP_MOVEA = 14,
  OP_MOVEM = 15,
  OP_LEA = 16,
  OP_PEA = 17,
  OP_TST = 18,
  OP_CLR = 19,
  OP_NEG = 20,
  OP_NEGX = 21,
  OP_NOT = 22,
  OP_EXT = 23,
  OP_SWAP = 24,
  OP_ORI = 25,
  OP_ANDI = 26,
  OP_SUBI = 27,
  OP_ADDI = 28,
  OP_EORI = 29,
  OP_CMPI = 30,
  OP_ADD = 31,
  OP_ADDA = 32,
  OP_ADDQ = 33,
  OP_SUB = 34,
  OP_SUBA = 35,
  OP_SUBQ = 36,
  OP_AND = 37,
  OP_OR = 38,
  OP_EOR = 39,
  OP_CMP = 40,
  OP_CMPA = 41,
  OP_LSL = 42,
  OP_LSR = 43,
  OP_ASL = 44,
  OP_ASR = 45,
  OP_ROL = 46,
  OP_ROR = 47,
  OP_ROXL = 48,
  OP_ROXR = 49,
  OP_SCC = 50,
  OP_LINK = 51,
  OP_UNLK = 52,
  OP_MULS = 53,
  OP_MULU = 54,
  OP_DIVS = 55,
  OP_DIVU = 56,
  OP_ABCD = 57,
  OP_SBCD = 58,
  OP_BTST = 59,
  OP_BCHG = 60,
  OP_BCLR = 61,
  OP_BSET = 62,
  OP_MOVEP = 63,
  OP_CHK = 64,
  OP_NBCD = 65,
  OP_TAS = 66,
  OP_MOVE_USP = 67,
  OP_MOVE_SR = 68,
  OP_MOVE_CCR = 69,
  OP_MOVEC = 70,
  OP_EXG = 71,
  OP_ADDX = 72,
  OP_SUBX = 73,
  OP_ORI_CCR = 74,
  OP_ORI_SR = 75,
  OP_ANDI_CCR = 76,
  OP_ANDI_SR = 77,
  OP_EORI_CCR = 78,
  OP_EORI_SR = 79,
  OP_CMPM = 80,
  OP_RTR = 81,
  OP_RESET = 82,
  OP_TRAPV = 83,
  OP_ILLEGAL = 84,
  OP_KIND_COUNT = 85,
};

// Printable name of a kind ("MOVE", "DBCC", ...; "?" out of range).
const char* m68k_kind_name(uint32_t kind);

// One decoded instruction; lives on the caller's stack.
struct DecodedInsn {
  uint32_t address;     // guest address of the opcode word
  uint32_t kind;        // M68kOpKind
  int32_t size;         // 0 byte, 1 word, 2 long, -1 none
  uint16_t words[8];    // opcode word, then the extension words in order
  int32_t word_count;
  uint32_t length;      // 2 x word_count
  int32_t ea;           // mode << 3 | reg; MOVE source; register shifts: count register or -1
  int32_t ea2;          // MOVE/MOVEA destination
  int32_t reg;          // register operand 0-7, -1 none
  int32_t imm;          // immediate operand where the kind has one
  uint32_t target;      // branch/jump target when known at decode time
  uint8_t has_target;
  uint8_t sr_store;     // MOVE SR/CCR: 1 = store to the operand, 0 = load from it
  uint8_t rm;           // ABCD/SBCD/ADDX/SUBX: 1 = -(Ay),-(Ax) form
  uint8_t mem_shift;    // shifts/rotates: 1 = memory form
  int16_t charge;       // cycles m68k_interp_charge charges, when charge_ready
  uint8_t charge_ready; // 1 when m68k_decode filled `charge` (kept with the decode cache)
  uint8_t pad_;
};

// Instruction-fetch view. With `fetch` set every instruction byte comes from
// it; otherwise from `data` while the address lies below `size`.
struct M68kBusView {
  const uint8_t* data;
  size_t size;
  uint8_t (*fetch)(uint32_t address, void* ctx);
  void* ctx;
};
extern M68kBusView s_busview;
extern int s_busview_init;

// Installs the standard view (g_rom, 16 MiB, busview_fetch8) once.
void m68k_busview_install();
// Standard fetch: work RAM for $FF0000-$FFFFFF, the ROM buffer for
// $000000-$3FFFFF, $FF elsewhere; no side effect, no cycle. While the flat
// test memory is installed it reads from there.
uint8_t busview_fetch8(uint32_t address, void* ctx = nullptr);

// Big-endian word / long through the view (flat view past its end: $FFFF...).
uint32_t rom_read16(uint32_t address);
uint32_t rom_read32(uint32_t address);

// Fills `insn` from the words at `address`; always returns 1.
int m68k_decode(uint32_t address, DecodedInsn* insn);

// Appends the extension words of one effective address to insn->words,
// advancing *position (a guest byte address) by 2 per word.
void consume_ea_ext(uint32_t* position, DecodedInsn* insn, int mode, int reg, int size);

// Operand cursor: next unused extension word and its byte offset.
struct EaCursor {
  const DecodedInsn* insn;
  int index;
  int offset;
};
inline EaCursor ea_cursor(const DecodedInsn* insn) { return EaCursor{insn, 1, 2}; }

// Set by write_ea_ex on a write to an address register through the operand
// path (the write is dropped); cleared by the runner loops per instruction.
extern int s_illegal_ea;

// Operand value, zero-extended (registers: all 32 bits). size 0/1/2.
uint32_t read_ea_ex(const DecodedInsn* insn, int ea, int size, EaCursor* cur, int rmw);
// Stores the low bytes of value to the operand.
void write_ea_ex(int ea, int size, EaCursor* cur, uint32_t value, int rmw);
// Address of a control operand; other modes 0.
uint32_t addr_ea(const DecodedInsn* insn, int ea, EaCursor* cur);
