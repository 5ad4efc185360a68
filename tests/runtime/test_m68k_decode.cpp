// 68000 decoder: operation kinds in first-match order, fields, targets and
// lengths; the fetch view; effective-address operands.
#include <vector>

#include "test_m68k_fixture.h"

namespace {

using namespace m68k_test;

// Marks a field that a row leaves unchecked. -1 cannot serve for this, because rows expect it as a
// real value: size -1 for RTS, ea -1 for a shift by an immediate count, imm -1 for ORI.B.
constexpr int kAny = -0x7FFFFFFF;

// One row of the decoder table. Designated initialisers let a row name just the fields it cares
// about; the others keep kAny and are skipped. They must follow the declaration order, and kind
// has no default, so a row that omits it would expect kind 0.
struct DecodeCase {
  const char* what;
  uint32_t address;
  std::vector<uint16_t> words;
  uint32_t kind;
  int size = kAny;
  int ea = kAny;
  int reg = kAny;
  int imm = kAny;
  int length = kAny;
  int has_target = kAny;
  // Wider than the other fields so that a full 32-bit address such as $FFFF8000 stays positive and
  // cannot be mistaken for kAny.
  int64_t target = kAny;
  int mem_shift = kAny;
  int ea2 = kAny;
  int word_count = kAny;
};

// Branch and PC-relative targets count from the word after the opcode: BSR.W at $1000 with $0012
// gives $1002 + $12 = $1014. A register shift has ea -1 for an immediate count, where a count
// field of 0 means 8; with a count in a register, ea holds that register's number. ea2 is in
// mode-then-register order although the opcode stores the destination the other way round: $23FC
// has register 1 and mode 7, which gives $39.
const DecodeCase kCases[] = {
    {.what = "RTS", .address = 0x1000, .words = {0x4E75}, .kind = OP_RTS, .size = -1, .length = 2},
    {.what = "RTE", .address = 0x1000, .words = {0x4E73}, .kind = OP_RTE, .size = -1},
    {.what = "RTR", .address = 0x1000, .words = {0x4E77}, .kind = OP_RTR, .size = -1},
    {.what = "BSR.W", .address = 0x1000, .words = {0x6100, 0x0012}, .kind = OP_BSR, .length = 4, .has_target = 1, .target = 0x1014},
    {.what = "BSR.S backwards", .address = 0x1000, .words = {0x61FE}, .kind = OP_BSR, .length = 2, .target = 0x1000},
    {.what = "BRA with $FF: 32-bit displacement", .address = 0x1000, .words = {0x60FF, 0x0001, 0x0000}, .kind = OP_BRA, .length = 6,
     .target = 0x11002},
    {.what = "BEQ.S", .address = 0x1000, .words = {0x6702}, .kind = OP_BCC, .length = 2, .target = 0x1004},
    {.what = "JSR abs.L", .address = 0x1000, .words = {0x4EB9, 0x0012, 0x0034}, .kind = OP_JSR, .length = 6, .has_target = 1, .target = 0x00120034},
    {.what = "JSR d16(PC)", .address = 0x1000, .words = {0x4EBA, 0x0012}, .kind = OP_JSR, .length = 4, .has_target = 1, .target = 0x1014},
    {.what = "JSR abs.W negative", .address = 0x1000, .words = {0x4EB8, 0x8000}, .kind = OP_JSR, .has_target = 1, .target = 0xFFFF8000},
    {.what = "JSR (A0)", .address = 0x1000, .words = {0x4E90}, .kind = OP_JSR, .length = 2, .has_target = 0},
    {.what = "JMP d16(A0): computed at execution", .address = 0x1000, .words = {0x4EE8, 0x0010}, .kind = OP_JMP, .length = 4, .has_target = 0},
    {.what = "DBF D0", .address = 0x1000, .words = {0x51C8, 0x0012}, .kind = OP_DBCC, .reg = 0, .has_target = 1, .target = 0x1014},
    {.what = "LSL.W #1,D0", .address = 0x1000, .words = {0xE348}, .kind = OP_LSL, .size = 1, .ea = -1, .reg = 0, .imm = 1},
    {.what = "LSL.W #8,D0", .address = 0x1000, .words = {0xE148}, .kind = OP_LSL, .size = 1, .ea = -1, .imm = 8},
    {.what = "LSL.W D1,D0", .address = 0x1000, .words = {0xE368}, .kind = OP_LSL, .size = 1, .ea = 1, .reg = 0, .imm = 0},
    {.what = "LSL.W (A0)", .address = 0x1000, .words = {0xE3D0}, .kind = OP_LSL, .size = 1, .ea = 0x10, .mem_shift = 1},
    {.what = "ROXR.L #3,D5", .address = 0x1000, .words = {0xE695}, .kind = OP_ROXR, .size = 2, .ea = -1, .reg = 5, .imm = 3},
    {.what = "ANDI to SR", .address = 0x1000, .words = {0x027C, 0x0012}, .kind = OP_ANDI_SR, .size = 1, .imm = 0x12},
    {.what = "EORI to CCR", .address = 0x1000, .words = {0x0A3C, 0x0012}, .kind = OP_EORI_CCR, .size = 0, .imm = 0x12},
    {.what = "ORI.B #-1,D0: byte sign-extended", .address = 0x1000, .words = {0x0000, 0x00FF}, .kind = OP_ORI, .size = 0, .ea = 0, .imm = -1},
    {.what = "CMPI.L #imm,abs.L", .address = 0x1000, .words = {0x0CB9, 0x1234, 0x5678, 0x00FF, 0x0000}, .kind = OP_CMPI, .size = 2, .ea = 0x39,
     .imm = 0x12345678, .length = 10},
    {.what = "immediate row with Rx 7", .address = 0x1000, .words = {0x0E40, 0x0000}, .kind = OP_INVALID, .size = 1, .length = 4},
    {.what = "BTST #3,D1", .address = 0x1000, .words = {0x0801, 0x0003}, .kind = OP_BTST, .size = -1, .ea = 1, .imm = 3, .length = 4},
    {.what = "BSET D2,(A3)", .address = 0x1000, .words = {0x05D3}, .kind = OP_BSET, .size = -1, .ea = 0x13, .reg = 2},
    {.what = "MOVEP before the bit row", .address = 0x1000, .words = {0x0108, 0x0004}, .kind = OP_MOVEP, .size = 1, .ea = 0x28, .reg = 0},
    {.what = "MOVEM.L regs,-(A7)", .address = 0x1000, .words = {0x48E7, 0x0012}, .kind = OP_MOVEM, .size = 2, .ea = 0x27, .word_count = 2},
    {.what = "EXT.W D0 in the $4C80 row", .address = 0x1000, .words = {0x4C80}, .kind = OP_EXT, .size = 1, .reg = 0},
    {.what = "EXT.W D3", .address = 0x1000, .words = {0x4883}, .kind = OP_EXT, .size = 1, .reg = 3},
    {.what = "$4C00: NEG row (bit 11 not examined)", .address = 0x1000, .words = {0x4C00}, .kind = OP_NEG, .size = 0},
    {.what = "$4E00: NOT row", .address = 0x1000, .words = {0x4E00}, .kind = OP_NOT, .size = 0},
    {.what = "MOVEQ #-128", .address = 0x1000, .words = {0x7080}, .kind = OP_MOVEQ, .size = 2, .reg = 0, .imm = -128},
    {.what = "line 7 with bit 8", .address = 0x1000, .words = {0x7180}, .kind = OP_INVALID},
    {.what = "line A", .address = 0x1000, .words = {0xA000}, .kind = OP_ILLEGAL, .size = -1},
    {.what = "line A end", .address = 0x1000, .words = {0xAFFF}, .kind = OP_ILLEGAL},
    {.what = "line F", .address = 0x1000, .words = {0xF000}, .kind = OP_ILLEGAL},
    {.what = "line F end", .address = 0x1000, .words = {0xFFFF}, .kind = OP_ILLEGAL},
    {.what = "ILLEGAL", .address = 0x1000, .words = {0x4AFC}, .kind = OP_ILLEGAL, .size = -1},
    {.what = "TAS (A0)", .address = 0x1000, .words = {0x4AD0}, .kind = OP_TAS, .size = 0},
    {.what = "ADDQ.W #8,A1: long", .address = 0x1000, .words = {0x5049}, .kind = OP_ADDQ, .size = 2, .imm = 8},
    {.what = "SUBX.B -(A1),-(A2)", .address = 0x1000, .words = {0x9509}, .kind = OP_SUBX, .size = 0, .ea = 0x09, .reg = 2},
    {.what = "CMPM.W (A0)+,(A1)+", .address = 0x1000, .words = {0xB348}, .kind = OP_CMPM, .size = 1, .ea = 0x08, .reg = 1},
    {.what = "EXG D0,A1", .address = 0x1000, .words = {0xC189}, .kind = OP_EXG, .size = 2},
    {.what = "MOVE.L #imm,abs.L", .address = 0x1000, .words = {0x23FC, 0x1234, 0x5678, 0x00FF, 0x0000}, .kind = OP_MOVE, .size = 2, .ea = 0x3C,
     .length = 10, .ea2 = 0x39, .word_count = 5},
    {.what = "MOVEA.W d16(A0),A2", .address = 0x1000, .words = {0x3468, 0x0004}, .kind = OP_MOVEA, .size = 1, .ea = 0x28, .reg = 2, .ea2 = 0x0A},
    {.what = "MOVE from SR", .address = 0x1000, .words = {0x40C0}, .kind = OP_MOVE_SR, .size = 1},
    {.what = "STOP", .address = 0x1000, .words = {0x4E72, 0x2700}, .kind = OP_STOP, .imm = 0x2700, .length = 4},
};

TEST_F(M68kTest, DecoderTable) {
  for (const DecodeCase& c : kCases) {
    SCOPED_TRACE(c.what);
    // 16 bytes cover the longest row, which is five words. Without this, a short row would be
    // followed by extension words left over from a longer row before it, since the rows share one
    // address.
    std::memset(g_rom + c.address, 0, 16);
    uint32_t a = c.address;
    for (uint16_t w : c.words) {
      put_words(a, {w});
      a += 2;
    }
    DecodedInsn d;
    // The result is 1 for the OP_INVALID and OP_ILLEGAL rows too, so a caller has to look at kind
    // to learn whether the opcode is usable.
    EXPECT_EQ(m68k_decode(c.address, &d), 1);
    EXPECT_EQ(d.kind, c.kind) << m68k_kind_name(d.kind);
    EXPECT_EQ(d.address, c.address);
    EXPECT_EQ(d.words[0], c.words[0]);
    // length is in bytes and word_count in 16-bit words, opcode included. This is checked for
    // every row, even those that give neither value.
    EXPECT_EQ(d.length, uint32_t(d.word_count) * 2);
    if (c.size != kAny) { EXPECT_EQ(d.size, c.size); }
    if (c.ea != kAny) { EXPECT_EQ(d.ea, c.ea); }
    if (c.reg != kAny) { EXPECT_EQ(d.reg, c.reg); }
    if (c.imm != kAny) { EXPECT_EQ(d.imm, c.imm); }
    if (c.length != kAny) { EXPECT_EQ(d.length, uint32_t(c.length)); }
    if (c.has_target != kAny) { EXPECT_EQ(d.has_target, c.has_target); }
    // The sentinel test is done in 64 bits and the comparison in 32, so $FFFF8000 from the
    // sign-extended abs.W row matches exactly.
    if (c.target != kAny) { EXPECT_EQ(d.target, uint32_t(c.target)); }
    if (c.mem_shift != kAny) { EXPECT_EQ(d.mem_shift, c.mem_shift); }
    if (c.ea2 != kAny) { EXPECT_EQ(d.ea2, c.ea2); }
    if (c.word_count != kAny) { EXPECT_EQ(d.word_count, c.word_count); }
  }
}

// Pins what a one-word instruction without operands leaves in the record. reg is -1 because 0
// would mean D0. ea and imm are 0, and ea 0 is also the encoding of D0, so ea alone does not tell
// whether there is an operand.
TEST_F(M68kTest, DecodedRecordDefaults) {
  put_words(0x1000, {0x4E71});
  DecodedInsn d;
  m68k_decode(0x1000, &d);
  EXPECT_EQ(d.kind, OP_NOP);
  EXPECT_EQ(d.reg, -1);
  EXPECT_EQ(d.has_target, 0);
  EXPECT_EQ(d.ea, 0);
  EXPECT_EQ(d.imm, 0);
}

// The decoder reads its words through this view, so code in work RAM decodes just like code in
// ROM, and an address that is in neither reads as all ones.
TEST_F(M68kTest, FetchViewReadsRomRamAndFFElsewhere) {
  g_rom[0x1234] = 0xAB;
  g_ram[0x0010] = 0xCD;
  EXPECT_EQ(busview_fetch8(0x1234), 0xAB);
  EXPECT_EQ(busview_fetch8(0xFF0010), 0xCD);
  EXPECT_EQ(busview_fetch8(0x12FF0010), 0xCD);  // bits 24-31 ignored
  EXPECT_EQ(busview_fetch8(0x400000), 0xFF);
  EXPECT_EQ(busview_fetch8(0xC00004), 0xFF);  // never touches the VDP
  put_words(0xFF0100, {0x4E75});
  DecodedInsn d;
  m68k_decode(0xFF0100, &d);
  EXPECT_EQ(d.kind, OP_RTS);
  // Despite its name the helper also reads RAM. The low half is 0 because nothing has been written
  // after the RTS at $FF0100.
  EXPECT_EQ(rom_read32(0xFF0100), 0x4E750000u);
  EXPECT_EQ(rom_read16(0xA00000), 0xFFFFu);
}

// Swaps in a view of three bytes to see what happens at its end. The opcode at 0 is complete; the
// one at 2 has just its first byte inside the view.
TEST_F(M68kTest, FlatViewEndingBeforeTheOpcodeDecodesIllegal) {
  // The view is a global, so it has to be put back at the end, or later tests would fetch from
  // kData instead of the test ROM and RAM.
  const M68kBusView saved = s_busview;
  static const uint8_t kData[3] = {0x4E, 0x75, 0x4E};
  s_busview = {kData, sizeof kData, nullptr, nullptr};
  DecodedInsn d;
  m68k_decode(0, &d);
  EXPECT_EQ(d.kind, OP_RTS);
  m68k_decode(2, &d);
  EXPECT_EQ(d.kind, OP_ILLEGAL);
  // An opcode that is cut off is replaced whole by $FFFF. It is not pieced together as $4EFF,
  // which is what the plain 16-bit read below returns by filling in the missing byte alone.
  EXPECT_EQ(d.words[0], 0xFFFF);
  EXPECT_EQ(d.length, 2u);
  EXPECT_EQ(rom_read16(2), 0x4EFFu);
  // Address 8 lies wholly past the end, so all four bytes are filled with $FF.
  EXPECT_EQ(rom_read32(8), 0xFFFFFFFFu);
  s_busview = saved;
}

TEST_F(M68kTest, OperandForms) {
  // d8(A0,D1.W), d8(PC,A1.L), abs.W, (An)+ / -(An) byte steps through A7.
  g_cpu.A[0] = 0xFF0100;
  // The upper word is deliberately not a sign extension. If the index were taken as a long, the
  // address would be off by $20000 from the expected $FF0100 - 2 + 4 = $FF0102.
  g_cpu.D[1] = 0x0001FFFE;  // low word -2
  set_ram16(0xFF0100 - 2 + 4, 0xBEEF);
  put_words(0x1000, {0x3030, 0x1004});  // MOVE.W 4(A0,D1.W),D0
  g_cpu.PC = 0x1000;
  ASSERT_EQ(step(), 0);
  EXPECT_EQ(g_cpu.D[0] & 0xFFFF, 0xBEEFu);

  g_cpu.A[1] = 0x10;
  // The base is the address of the extension word, $2002, not that of the opcode, so the operand
  // is at $2018, where the next line puts it.
  put_words(0x2000, {0x303B, 0x9806});  // MOVE.W 6(PC,A1.L),D0 -> $2002 + $10 + 6
  put_words(0x2018, {0x1234});
  g_cpu.PC = 0x2000;
  ASSERT_EQ(step(), 0);
  EXPECT_EQ(g_cpu.D[0] & 0xFFFF, 0x1234u);

  // $8000 sign-extends to $FFFF8000, and the 24-bit bus drops the top byte, which leaves $FF8000
  // in work RAM.
  set_ram16(0xFF8000, 0x5555);
  put_words(0x3000, {0x3038, 0x8000});  // MOVE.W $8000.W,D0 -> $FF8000
  g_cpu.PC = 0x3000;
  ASSERT_EQ(step(), 0);
  EXPECT_EQ(g_cpu.D[0] & 0xFFFF, 0x5555u);

  // A byte read through (A7)+ moves A7 by 2, as does -(A7).
  g_cpu.A[7] = 0xFF0200;
  g_ram[0x200] = 0x7E;
  // Both instructions are placed at once; the second step() relies on the first having moved the
  // PC on to $3102.
  put_words(0x3100, {0x101F, 0x1F00});  // MOVE.B (A7)+,D0 ; MOVE.B D0,-(A7)
  g_cpu.PC = 0x3100;
  ASSERT_EQ(step(), 0);
  // A byte access through any other address register moves it by 1. A7 moves by 2 so that the
  // stack pointer stays even for the word and long accesses that follow.
  EXPECT_EQ(g_cpu.A[7], 0xFF0202u);
  EXPECT_EQ(g_cpu.D[0] & 0xFF, 0x7Eu);
  ASSERT_EQ(step(), 0);
  EXPECT_EQ(g_cpu.A[7], 0xFF0200u);
}

// Calls the operand writer directly with destinations that cannot be written. Both groups store
// nothing, but they report differently: an address register raises s_illegal_ea, while immediate
// and PC-relative forms leave it at 0.
TEST_F(M68kTest, WriteToAddressRegisterThroughOperandPathIsDropped) {
  // The record is built by hand instead of being decoded, so it is zeroed first and then given the
  // address and word count of a one-word instruction.
  DecodedInsn d{};
  d.address = 0x1000;
  d.word_count = 1;
  EaCursor cur = ea_cursor(&d);
  g_cpu.A[3] = 0x1111;
  s_illegal_ea = 0;
  // $0B is mode 1, register 3, that is A3, and size 2 is a long.
  write_ea_ex(0x0B, 2, &cur, 0xDEAD, 0);
  EXPECT_EQ(s_illegal_ea, 1);
  EXPECT_EQ(g_cpu.A[3], 0x1111u);

  // Immediate and PC-relative destinations store nothing.
  s_illegal_ea = 0;
  cur = ea_cursor(&d);
  write_ea_ex(0x3C, 1, &cur, 0xDEAD, 0);
  write_ea_ex(0x3A, 1, &cur, 0xDEAD, 0);
  EXPECT_EQ(s_illegal_ea, 0);
}

// An instruction that reads and writes the same operand must work out its address once. Doing it
// again for the write would step the register twice, or take extension words twice and leave the
// PC wrong.
TEST_F(M68kTest, ReadModifyWriteUsesOneAddressAndConsumesWordsOnce) {
  g_cpu.A[2] = 0xFF0010;
  g_ram[0x0F] = 0x01;
  put_words(0x1000, {0x5222});  // ADDQ.B #1,-(A2)
  g_cpu.PC = 0x1000;
  ASSERT_EQ(step(), 0);
  // One step down from $FF0010. A second predecrement would give $FF000E and leave the byte at
  // offset $0F unchanged.
  EXPECT_EQ(g_cpu.A[2], 0xFF000Fu);
  EXPECT_EQ(g_ram[0x0F], 0x02);

  g_cpu.A[2] = 0xFF0010;
  g_ram[0x10] = 0x05;
  // The PC is already at $1002 after the ADDQ, so these run next without setting it. TST reads
  // without writing and serves as a comparison: both must move A2 by exactly 1.
  put_words(0x1002, {0x4A1A, 0x441A});  // TST.B (A2)+ ; NEG.B (A2)+
  ASSERT_EQ(step(), 0);
  EXPECT_EQ(g_cpu.A[2], 0xFF0011u);
  g_cpu.A[2] = 0xFF0010;
  ASSERT_EQ(step(), 0);
  EXPECT_EQ(g_cpu.A[2], 0xFF0011u);
  EXPECT_EQ(g_ram[0x10], 0xFB);

  put_words(0x1006, {0x0679, 0x0100, 0x00FF, 0x0020});  // ADDI.W #$100,$FF0020
  set_ram16(0xFF0020, 0x0023);
  ASSERT_EQ(step(), 0);
  EXPECT_EQ(ram16(0xFF0020), 0x0123);
  // Four words from $1006 end at $100E. The two address words were therefore counted once,
  // although the operand is both read and written.
  EXPECT_EQ(g_cpu.PC, 0x100Eu);
}

}  // namespace

namespace {

using namespace m68k_test;

// Decoding the same address again after its memory has changed must give the new instruction. Any
// caching added to the decoder has to notice such writes, to extension words as well as to
// opcodes.
TEST_F(M68kTest, DecodeSeesCodeRewrittenInRamAndRom) {
  for (uint32_t at : {0xFF0200u, 0x4000u}) {
    SCOPED_TRACE(at);
    put_words(at, {0x4E75});
    DecodedInsn d;
    m68k_decode(at, &d);
    EXPECT_EQ(d.kind, OP_RTS);
    put_words(at, {0x4E71});
    m68k_decode(at, &d);
    EXPECT_EQ(d.kind, OP_NOP);
    // Same opcode, new extension word: the target follows it.
    put_words(at, {0x6100, 0x0010});
    m68k_decode(at, &d);
    EXPECT_EQ(d.target, at + 0x12);
    // Just the displacement changes here, and the opcode stays $6100. The target must move from at
    // + 2 + $10 to at + 2 + $20, so comparing opcodes alone would not be enough to reuse a record.
    put_words(at + 2, {0x0020});
    m68k_decode(at, &d);
    EXPECT_EQ(d.target, at + 0x22);
  }
  // The last bytes of work RAM and ROM decode through the view.
  put_words(0xFFFFFE, {0x4E73});
  DecodedInsn d;
  m68k_decode(0xFFFFFE, &d);
  EXPECT_EQ(d.kind, OP_RTE);
}

}  // namespace
