// 68000 execution: results and flags of the kinds with edge behaviour, the
// cycle estimate, the handler runner, coverage and discovery.
#include <vector>

#include "test_m68k_fixture.h"

namespace {

using namespace m68k_test;

// Load address of each table row; the checks express expected PCs and return addresses relative to
// it.
constexpr uint32_t kPc = 0x1000;
// The five condition bits. Masking with them keeps the supervisor bit and interrupt mask, which
// many setups load as $2700, out of the flag comparisons.
constexpr uint16_t kCcr = SR_X | SR_N | SR_Z | SR_V | SR_C;

// One instruction with its preparation and checks. setup and check are plain function pointers, so
// their lambdas cannot capture anything and work on the global machine state alone. rc is the
// expected result of step(): 0 when the instruction ran, 1 when it was refused.
struct ExecCase {
  const char* what;
  std::vector<uint16_t> words;
  void (*setup)();
  void (*check)();
  int rc = 0;
};

uint16_t ccr() { return g_cpu.SR & kCcr; }

// Each row runs on a freshly reset machine, so a setup states just what matters. Flags set there
// beforehand are often the point of the row: they show which ones the instruction clears and which
// it leaves alone.
const ExecCase kExecCases[] = {
    {"MOVE.W D0,D1 sets N, keeps X", {0x3200},
     [] { g_cpu.D[0] = 0x12348000; g_cpu.D[1] = 0xAAAA5555; g_cpu.SR = 0x2700 | SR_X | SR_V | SR_C | SR_Z; },
     [] {
       // A word move replaces the low half of D1 and keeps $AAAA above it.
       EXPECT_EQ(g_cpu.D[1], 0xAAAA8000u);
       EXPECT_EQ(ccr(), SR_X | SR_N);
     }},
    {"ADD.B $7F+$01", {0xD200},
     [] { g_cpu.D[0] = 0x01; g_cpu.D[1] = 0x7F; g_cpu.SR = 0x2700 | SR_X; },
     [] {
       EXPECT_EQ(g_cpu.D[1] & 0xFF, 0x80u);
       // Two positive bytes give a negative one, so V is set. There is no carry out of bit 7, so C
       // is clear and the X from the setup is cleared with it.
       EXPECT_EQ(ccr(), SR_N | SR_V);
     }},
    {"CMP.W keeps X", {0xB240},
     [] { g_cpu.D[0] = 1; g_cpu.D[1] = 0; g_cpu.SR = 0x2700 | SR_X; },
     [] { EXPECT_EQ(ccr(), SR_X | SR_N | SR_C); }},
    {"SUB.W 0-1 sets X and C", {0x9240},
     [] { g_cpu.D[0] = 1; g_cpu.D[1] = 0; },
     [] {
       EXPECT_EQ(g_cpu.D[1], 0xFFFFu);
       EXPECT_EQ(ccr(), SR_X | SR_N | SR_C);
     }},
    {"NEGX.B 0 with X=1", {0x4000},
     [] { g_cpu.D[0] = 0; g_cpu.SR = 0x2700 | SR_X | SR_Z; },
     [] {
       EXPECT_EQ(g_cpu.D[0], 0xFFu);
       // 0 - 0 - X is -1, so a borrow occurs, and the nonzero result clears Z.
       EXPECT_EQ(ccr(), SR_X | SR_N | SR_C);
     }},
    {"NEGX.B 0 with X=0 keeps Z", {0x4000},
     [] { g_cpu.D[0] = 0; g_cpu.SR = 0x2700 | SR_Z; },
     [] {
       EXPECT_EQ(g_cpu.D[0], 0u);
       // A zero result does not set Z; it leaves it as it was. That lets a chain of NEGX over
       // several parts end with Z set only if every part was zero.
       EXPECT_EQ(ccr(), SR_Z);
     }},
    {"DBF with D0.w=0 falls through", {0x51C8, 0x0010},
     [] { g_cpu.D[0] = 0x12340000; },
     [] {
       // The counter is the low word alone: 0 wraps to $FFFF, which ends the loop, and the upper
       // word $1234 is not borrowed from.
       EXPECT_EQ(g_cpu.D[0], 0x1234FFFFu);
       EXPECT_EQ(g_cpu.PC, kPc + 4);
     }},
    {"DBF with D0.w=5 branches", {0x51C8, 0x0010},
     [] { g_cpu.D[0] = 5; },
     [] {
       EXPECT_EQ(g_cpu.D[0], 4u);
       // The displacement counts from the extension word: $1002 + $10 = $1012.
       EXPECT_EQ(g_cpu.PC, kPc + 0x12);
     }},
    {"DBEQ with Z set falls through untouched", {0x57C8, 0x0010},
     [] { g_cpu.D[0] = 5; g_cpu.SR |= SR_Z; },
     [] {
       // A true condition ends the loop before the counter is touched, so D0 stays 5.
       EXPECT_EQ(g_cpu.D[0], 5u);
       EXPECT_EQ(g_cpu.PC, kPc + 4);
     }},
    {"DIVU.W #0 is not supported", {0x80FC, 0x0000},
     [] { g_cpu.D[0] = 77; g_cpu.SR = 0x2700 | SR_C; },
     [] {
       // A refused instruction leaves its address and opcode here for the caller, and registers
       // and flags stay as they were before the step.
       EXPECT_EQ(g_m68ki_bad_pc, kPc);
       EXPECT_EQ(g_m68ki_bad_op, 0x80FC);
       EXPECT_EQ(g_cpu.D[0], 77u);
       EXPECT_EQ(g_cpu.SR, 0x2700 | SR_C);
     },
     1},
    {"DIVU.W #1 of $10000 overflows", {0x80FC, 0x0001},
     [] { g_cpu.D[0] = 0x00010000; g_cpu.SR = 0x2700 | SR_Z | SR_C | SR_X; },
     [] {
       // The quotient $10000 does not fit in 16 bits, so D0 keeps the dividend. The flags still
       // change: N and V are set, Z and C cleared, X left alone.
       EXPECT_EQ(g_cpu.D[0], 0x00010000u);
       EXPECT_EQ(ccr(), SR_X | SR_N | SR_V);
     }},
    {"DIVU.W #7 of 100", {0x80FC, 0x0007},
     [] { g_cpu.D[0] = 100; },
     [] { EXPECT_EQ(g_cpu.D[0], (2u << 16) | 14u); }},
    {"DIVS.W #-7 of -100: remainder takes the dividend's sign", {0x81FC, 0xFFF9},
     [] { g_cpu.D[0] = uint32_t(-100); },
     [] {
       // -100 = 14 * -7 - 2, so the upper word holds the remainder -2 as $FFFE and the lower word
       // the quotient 14.
       EXPECT_EQ(g_cpu.D[0], (0xFFFEu << 16) | 14u);
       EXPECT_EQ(ccr(), 0);
     }},
    {"DIVS $80000000 / -1 overflows without host fault", {0x81FC, 0xFFFF},
     [] { g_cpu.D[0] = 0x80000000u; },
     [] {
       // The true quotient, 2^31, does not fit in a signed 32-bit integer. In C++ that division is
       // undefined and on some hosts it traps, so the case has to be caught before dividing.
       EXPECT_EQ(g_cpu.D[0], 0x80000000u);
       EXPECT_EQ(ccr(), SR_N | SR_V);
     }},
    {"ABCD $19+$01", {0xC300},
     [] { g_cpu.D[0] = 0x01; g_cpu.D[1] = 0x19; g_cpu.SR = 0x2700 | SR_Z; },
     [] {
       // The binary sum is $1A; the low digit is above 9, so 6 is added to give $20. The nonzero
       // result clears Z.
       EXPECT_EQ(g_cpu.D[1] & 0xFF, 0x20u);
       EXPECT_EQ(ccr(), 0);
     }},
    {"ABCD $99+$01 carries and keeps Z on zero", {0xC300},
     [] { g_cpu.D[0] = 0x01; g_cpu.D[1] = 0x99; g_cpu.SR = 0x2700 | SR_Z; },
     [] {
       EXPECT_EQ(g_cpu.D[1] & 0xFF, 0x00u);
       // The sum is decimal 100, which leaves $00 and a carry. Z is still set because the setup
       // set it, not because the result is zero.
       EXPECT_EQ(ccr(), SR_X | SR_C | SR_Z);
     }},
    {"SBCD $10-$01", {0x8300},
     [] { g_cpu.D[0] = 0x01; g_cpu.D[1] = 0x10; },
     [] {
       EXPECT_EQ(g_cpu.D[1] & 0xFF, 0x09u);
       // N and V are masked out because the 68000 leaves them undefined for decimal arithmetic.
       EXPECT_EQ(ccr() & (SR_X | SR_C), 0);
     }},
    {"NBCD $01 gives $99 with borrow", {0x4800},
     [] { g_cpu.D[0] = 0x01; },
     [] {
       EXPECT_EQ(g_cpu.D[0] & 0xFF, 0x99u);
       EXPECT_EQ(ccr() & (SR_X | SR_C), SR_X | SR_C);
     }},
    {"LSL.W #8 of $0180", {0xE148},
     [] { g_cpu.D[0] = 0x0180; },
     [] {
       EXPECT_EQ(g_cpu.D[0], 0x8000u);
       // The last bit to leave a word shifted by 8 is bit 8, which is 1 in $0180, so C and X are
       // set. Bit 7 ends up as the new sign.
       EXPECT_EQ(ccr(), SR_X | SR_N | SR_C);
     }},
    {"LSR.L D1=40", {0xE2A8},
     [] { g_cpu.D[0] = 0xFFFFFFFF; g_cpu.D[1] = 40; g_cpu.SR = 0x2700 | SR_X | SR_C; },
     [] {
       // The count is taken modulo 64, so 40 is a real shift by more than the operand width. The
       // result and the last bit out are both 0. A plain C++ shift of a 32-bit value by 40 would
       // be undefined, so such counts need their own path.
       EXPECT_EQ(g_cpu.D[0], 0u);
       EXPECT_EQ(ccr(), SR_Z);
     }},
    {"LSR.L D1=32: C and X from bit 31", {0xE2A8},
     [] { g_cpu.D[0] = 0x80000000; g_cpu.D[1] = 32; },
     [] {
       EXPECT_EQ(g_cpu.D[0], 0u);
       // With a count of exactly 32 the last bit out is still a real one, bit 31, unlike the count
       // of 40 above.
       EXPECT_EQ(ccr(), SR_X | SR_Z | SR_C);
     }},
    {"ROL.W D1=0 leaves C clear and X", {0xE378},
     [] { g_cpu.D[0] = 0x8001; g_cpu.D[1] = 0; g_cpu.SR = 0x2700 | SR_X | SR_C; },
     [] {
       EXPECT_EQ(g_cpu.D[0], 0x8001u);
       // N still follows the unrotated value $8001 even though the count is 0.
       EXPECT_EQ(ccr(), SR_X | SR_N);
     }},
    {"ASL.B #2 overflow through the sign", {0xE500},
     [] { g_cpu.D[0] = 0x40; },
     [] {
       EXPECT_EQ(g_cpu.D[0], 0x00u);
       // The value goes $40, $80, $00. The sign ends as it began, yet V is set because it changed
       // on the way, so comparing just the first and last sign would miss it.
       EXPECT_EQ(ccr(), SR_X | SR_Z | SR_V | SR_C);
     }},
    {"ASR.W D1=20 fills with the sign", {0xE260},
     [] { g_cpu.D[0] = 0x8000; g_cpu.D[1] = 20; },
     [] {
       EXPECT_EQ(g_cpu.D[0], 0xFFFFu);
       // Past 16 shifts every bit, including the last one out, is a copy of the sign, so C and X
       // are set.
       EXPECT_EQ(ccr(), SR_X | SR_N | SR_C);
     }},
    {"ROXL.B #1 through X", {0xE310},
     [] { g_cpu.D[0] = 0x80; g_cpu.SR = 0x2700 | SR_X; },
     [] {
       // The old X enters at bit 0 while the old bit 7 leaves into X.
       EXPECT_EQ(g_cpu.D[0], 0x01u);
       EXPECT_EQ(ccr(), SR_X | SR_C);
     }},
    {"MOVEM.L D0/A7,-(A7) stores A7 at the highest address", {0x48E7, 0x8001},
     [] { g_cpu.D[0] = 0x11111111; g_cpu.A[7] = 0xFF0100; },
     [] {
       // The mask is reversed for -(An): bit 0 is A7 and bit 15 is D0. A7 is stored with its value
       // from before the instruction, not a partly decremented one.
       EXPECT_EQ(ram32(0xFF00FC), 0xFF0100u);
       EXPECT_EQ(ram32(0xFF00F8), 0x11111111u);
       EXPECT_EQ(g_cpu.A[7], 0xFF00F8u);
     }},
    {"MOVEM.W (A0)+,D0/A1 sign-extends", {0x4C98, 0x0201},
     [] { g_cpu.A[0] = 0xFF0040; set_ram16(0xFF0040, 0x8001); set_ram16(0xFF0042, 0x7FFF); },
     [] {
       // In word form the whole register is written, for data registers as well as address
       // registers.
       EXPECT_EQ(g_cpu.D[0], 0xFFFF8001u);
       EXPECT_EQ(g_cpu.A[1], 0x00007FFFu);
       EXPECT_EQ(g_cpu.A[0], 0xFF0044u);
     }},
    {"MOVEM.L d16(PC),D2 uses the word after the mask as base", {0x4CFA, 0x0004, 0x0010},
     [] { put_words(kPc + 4 + 0x10, {0xCAFE, 0xF00D}); },
     [] { EXPECT_EQ(g_cpu.D[2], 0xCAFEF00Du); }},
    {"RTE pops SR & $A71F then PC", {0x4E73},
     [] {
       g_cpu.A[7] = 0xFF0100;
       // The frame is a status word at A7 followed by the return address at A7 + 2, six bytes in
       // all, hence the final A7 of $FF0106.
       set_ram16(0xFF0100, 0xFFFF);
       set_ram32(0xFF0102, 0x00123456);
     },
     [] {
       EXPECT_EQ(g_cpu.SR, 0xA71F);
       EXPECT_EQ(g_cpu.PC, 0x123456u);
       EXPECT_EQ(g_cpu.A[7], 0xFF0106u);
     }},
    {"RTR changes only SR bits 0-4", {0x4E77},
     [] {
       g_cpu.A[7] = 0xFF0100;
       g_cpu.SR = 0x2700;
       set_ram16(0xFF0100, 0xFFFF);
       set_ram32(0xFF0102, 0x00002000);
     },
     [] {
       // The popped word is all ones, but the system byte keeps $27 from the setup.
       EXPECT_EQ(g_cpu.SR, 0x271F);
       EXPECT_EQ(g_cpu.PC, 0x2000u);
       EXPECT_EQ(g_cpu.A[7], 0xFF0106u);
     }},
    {"JSR abs.L pushes the return address", {0x4EB9, 0x0000, 0x2000},
     [] { g_cpu.A[7] = 0xFF0100; },
     [] {
       EXPECT_EQ(g_cpu.PC, 0x2000u);
       // The return address is that of the next instruction, six bytes on. The call also enters
       // its target in the discovery list.
       EXPECT_EQ(ram32(0xFF00FC), kPc + 6);
       EXPECT_EQ(g_m68ki_discover_count, 1u);
       EXPECT_EQ(g_m68ki_discover[0], 0x2000u);
     }},
    {"PEA (A7) pushes the old A7", {0x4857},
     [] { g_cpu.A[7] = 0xFF0100; },
     [] {
       EXPECT_EQ(g_cpu.A[7], 0xFF00FCu);
       // The address is worked out before the push lowers A7.
       EXPECT_EQ(ram32(0xFF00FC), 0xFF0100u);
     }},
    {"LINK A6,#-8 / frame", {0x4E56, 0xFFF8},
     [] { g_cpu.A[7] = 0xFF0100; g_cpu.A[6] = 0x12345678; },
     [] {
       EXPECT_EQ(ram32(0xFF00FC), 0x12345678u);
       // A6 takes the stack pointer as it is after the push, and then A7 drops by a further 8 to
       // make the frame.
       EXPECT_EQ(g_cpu.A[6], 0xFF00FCu);
       EXPECT_EQ(g_cpu.A[7], 0xFF00F4u);
     }},
    {"UNLK A7 leaves the popped long in A7", {0x4E5F},
     [] { g_cpu.A[7] = 0xFF0100; set_ram32(0xFF0100, 0x00FF2000); },
     [] { EXPECT_EQ(g_cpu.A[7], 0x00FF2000u); }},
    {"CLR.W d16(A0) writes 0, sets Z only, keeps X", {0x4268, 0x0010},
     [] { g_cpu.A[0] = 0xFF0000; set_ram16(0xFF0010, 0xFFFF); g_cpu.SR = 0x2700 | SR_X | SR_N | SR_C; },
     [] {
       EXPECT_EQ(ram16(0xFF0010), 0);
       EXPECT_EQ(ccr(), SR_X | SR_Z);
     }},
    {"BSET #9,D0 takes the bit number mod 32", {0x08C0, 0x0029},
     [] { g_cpu.D[0] = 0; },
     [] {
       // $29 is 41, and 41 mod 32 is 9, so bit 9 is set. Z reports that it was 0 before.
       EXPECT_EQ(g_cpu.D[0], 0x200u);
       EXPECT_EQ(ccr() & SR_Z, SR_Z);
     }},
    {"BCHG D1,(A0) takes the bit number mod 8", {0x0350},
     [] { g_cpu.D[1] = 9; g_cpu.A[0] = 0xFF0000; g_ram[0] = 0x02; },
     [] {
       // On memory the operand is a byte: 9 mod 8 selects bit 1, which was set, so it is cleared
       // and Z is 0.
       EXPECT_EQ(g_ram[0], 0x00);
       EXPECT_EQ(ccr() & SR_Z, 0);
     }},
    {"TAS (A0)", {0x4AD0},
     [] { g_cpu.A[0] = 0xFF0000; g_ram[0] = 0x00; },
     [] {
       EXPECT_EQ(g_ram[0], 0x80);
       // The flags describe the byte before bit 7 was set, so Z is on although $80 is now stored.
       EXPECT_EQ(ccr(), SR_Z);
     }},
    {"MULS.W -2 * 3", {0xC3FC, 0x0003},
     [] { g_cpu.D[1] = 0x1234FFFE; },
     [] {
       // Just the low word of D1, -2, is multiplied; the $1234 above it is ignored and then
       // overwritten by the 32-bit product.
       EXPECT_EQ(g_cpu.D[1], uint32_t(-6));
       EXPECT_EQ(ccr(), SR_N);
     }},
    {"MOVE to SR keeps $A71F", {0x46FC, 0xFFFF}, [] {}, [] { EXPECT_EQ(g_cpu.SR, 0xA71F); }},
    {"ANDI to CCR keeps the system byte", {0x023C, 0x0001},
     [] { g_cpu.SR = 0x271F; },
     [] { EXPECT_EQ(g_cpu.SR, 0x2701); }},
    {"EXG D1,A2", {0xC38A},
     [] { g_cpu.D[1] = 1; g_cpu.A[2] = 2; },
     [] {
       EXPECT_EQ(g_cpu.D[1], 2u);
       EXPECT_EQ(g_cpu.A[2], 1u);
     }},
    {"ADDX.L -(A0),-(A1) with X", {0xD388},
     [] {
       g_cpu.A[0] = 0xFF0010;
       g_cpu.A[1] = 0xFF0020;
       set_ram32(0xFF000C, 0xFFFFFFFF);
       set_ram32(0xFF001C, 0x00000000);
       g_cpu.SR = 0x2700 | SR_X | SR_Z;
     },
     [] {
       EXPECT_EQ(ram32(0xFF001C), 0u);
       // $FFFFFFFF + 0 + X wraps to 0 with a carry, and the zero result leaves the earlier Z set.
       EXPECT_EQ(ccr(), SR_X | SR_C | SR_Z);
       EXPECT_EQ(g_cpu.A[1], 0xFF001Cu);
     }},
    {"TRAP is not supported", {0x4E41}, [] {}, [] { EXPECT_EQ(g_m68ki_bad_op, 0x4E41); }, 1},
    {"line A is not supported", {0xA123}, [] {}, [] { EXPECT_EQ(g_m68ki_bad_pc, kPc); }, 1},
};

TEST_F(M68kTest, ExecutionTable) {
  for (const ExecCase& c : kExecCases) {
    SCOPED_TRACE(c.what);
    // All rows share one test, so the machine is reset here to keep registers, memory and error
    // records of one row out of the next.
    reset_machine();
    uint32_t a = kPc;
    for (uint16_t w : c.words) {
      put_words(a, {w});
      a += 2;
    }
    g_cpu.PC = kPc;
    // Runs after the code and PC are in place, so a setup may add data near the code, as the
    // PC-relative MOVEM row does.
    c.setup();
    EXPECT_EQ(step(), c.rc);
    c.check();
  }
}

// Decodes once and executes the same record twice with different flags: the condition is evaluated
// at execution, and the address of the next instruction comes back through next.
TEST_F(M68kTest, BranchesAndNextPc) {
  put_words(kPc, {0x6704});  // BEQ.S +4
  DecodedInsn d;
  m68k_decode(kPc, &d);
  uint32_t next = 0;
  g_cpu.SR &= uint16_t(~SR_Z);
  EXPECT_EQ(exec_one(&d, &next), 0);
  EXPECT_EQ(next, kPc + 2);
  g_cpu.SR |= SR_Z;
  EXPECT_EQ(exec_one(&d, &next), 0);
  EXPECT_EQ(next, kPc + 6);
  EXPECT_EQ(g_cpu.PC, 0u);  // exec_one never touches the PC
}

// Rows are condition number, SR and expected result. Number 1 must be false even with N, Z, V and
// C all set, and 12 must hold when N and V are both set, because it compares the two and does not
// test N alone.
TEST_F(M68kTest, ConditionTable) {
  struct { int cc; uint16_t sr; int want; } const kConds[] = {
      {0, 0, 1},        {1, 0xF, 0},       {2, 0, 1},         {2, SR_Z, 0},      {3, SR_C, 1},
      {4, SR_C, 0},     {5, SR_C, 1},      {6, SR_Z, 0},      {7, SR_Z, 1},      {8, SR_V, 0},
      {9, SR_V, 1},     {10, SR_N, 0},     {11, SR_N, 1},     {12, SR_N | SR_V, 1}, {13, SR_N, 1},
      {14, SR_Z, 0},    {14, 0, 1},        {15, SR_Z, 1},     {15, SR_V, 1},     {15, 0, 0},
  };
  for (const auto& c : kConds) {
    g_cpu.SR = c.sr;
    EXPECT_EQ(eval_cond(c.cc), c.want) << "cc " << c.cc << " sr " << c.sr;
  }
}

// Pins the estimator's own figures, so a change to its formula has to be matched here. Nothing is
// executed. Costs written as sums show their parts: MOVEM.L with three registers is 10 + 12 + 24 =
// 46. The loop does not clear old words, so a row must list every word its instruction uses.
TEST_F(M68kTest, CycleEstimates) {
  struct { const char* what; std::vector<uint16_t> words; int cycles; } const kCycles[] = {
      {"MOVE.W D0,D1", {0x3200}, 4},
      {"MOVE.W (A0),(A1)", {0x3290}, 12},
      {"MOVE.L (A0),(A1)", {0x2290}, 20},
      {"MOVE.L #imm,abs.L", {0x23FC, 0, 0, 0, 0}, 4 + 8 + 16},
      {"JSR abs.L", {0x4EB9, 0, 0x2000}, 30},
      {"JSR (A0)", {0x4E90}, 22},
      {"BSR", {0x6100, 0x0010}, 18},
      {"Bcc", {0x6704}, 10},
      {"BRA", {0x6004}, 10},
      {"DBcc", {0x51C8, 0}, 12},
      {"MULU", {0xC2C0}, 70},
      {"DIVU", {0x80C1}, 140},
      {"DIVS", {0x81C1}, 150},
      {"RTS", {0x4E75}, 16},
      {"RTE", {0x4E73}, 20},
      {"LEA d16(A0)", {0x43E8, 0x0010}, 12},
      {"PEA abs.L", {0x4879, 0, 0}, 28},
      {"MOVEM.L 3 regs,-(A7)", {0x48E7, 0xE000}, 10 + 12 + 24},
      {"MOVEM.W (A0)+, 2 regs", {0x4C98, 0x0003}, 4 + 8 + 8},
      {"ADD.L d16(A0),D0", {0xD0A8, 0x0010}, 6 + 12},
      {"ADDA.W D0,A0", {0xD0C0}, 8},
      {"ADDQ.L #1,D0", {0x5280}, 8},
      {"CMPI.L #imm,D0", {0x0C80, 0, 0}, 14},
      {"ORI.B #imm,D0", {0x0000, 0}, 8},
      {"LSL.W #3,D0", {0xE748}, 12},
      {"LSL.L D1,D0", {0xE3A8}, 16},
      {"LSL.W (A0) memory form", {0xE3D0}, 8},
      {"ROXL.W (A0)", {0xE5D0}, 10},
      {"ROL.W (A0)", {0xE7D0}, 12},
      {"ASL.W (A0)", {0xE1D0}, 22},
      {"TRAP", {0x4E40}, 34},
      {"RESET", {0x4E70}, 132},
      {"CLR.L -(A0)", {0x42A0}, 6},
      {"MOVE to CCR (A0)", {0x44D0}, 16},
  };
  for (const auto& c : kCycles) {
    SCOPED_TRACE(c.what);
    uint32_t a = kPc;
    for (uint16_t w : c.words) {
      put_words(a, {w});
      a += 2;
    }
    DecodedInsn d;
    m68k_decode(kPc, &d);
    EXPECT_EQ(interp_estimate_cycles(&d), c.cycles);
  }
}

// Kept outside the test because the hook lambda has no captures and needs something it can reach.
int s_vblank_checks;

TEST_F(M68kTest, ChargeCountsAndChecksTheThreshold) {
  g_m68k_interp_hooks.check_vblank = [] { s_vblank_checks++; };
  s_vblank_checks = 0;
  put_words(kPc, {0xC2C0});  // MULU: 70
  DecodedInsn d;
  m68k_decode(kPc, &d);
  const uint64_t insns = g_native_insn_count;
  // The first charge of 70 stops one cycle short of the threshold and must not call the hook; the
  // second passes it and must call it once.
  g_cycle_accumulator = g_vblank_threshold - 71;
  EXPECT_EQ(m68k_interp_charge(&d), 70u);
  EXPECT_EQ(s_vblank_checks, 0);
  m68k_interp_charge(&d);
  EXPECT_EQ(s_vblank_checks, 1);
  // Compared with the value read earlier, whereas the audio counter is expected to start at 0 and
  // so to end at 2 * 70.
  EXPECT_EQ(g_native_insn_count, insns + 2);
  EXPECT_EQ(g_audio_cycle_counter, 140u);
}

// The RTE that ends the handler is recognised but not run. A7 shows it: SUBQ leaves $FF00FE and
// nothing is popped from there. The PC stays on the RTE at $2004, and it is not counted as an
// instruction.
TEST_F(M68kTest, HandlerRunnerStopsAtItsFinalRteWithoutExecutingIt) {
  put_words(0x2000, {0x7005,           // MOVEQ #5,D0
                     0x558F,           // SUBQ.L #2,A7
                     0x4E73});         // RTE
  g_cpu.A[7] = 0xFF0100;
  g_cpu.SR = 0x2700;
  m68k_interp_run_handler(0x2000);
  EXPECT_EQ(g_cpu.D[0], 5u);
  EXPECT_EQ(g_cpu.A[7], 0xFF00FEu);
  EXPECT_EQ(g_cpu.SR, 0x2700);
  EXPECT_EQ(g_cpu.PC, 0x2004u);
  EXPECT_EQ(g_m68ki_insn_count, 2u);
}

// The runner tracks call depth, and after the BSR an RTE is an ordinary instruction. The routine
// replaces its return address with $500000 and pushes $2300, so the RTE pops a complete frame and
// A7 returns to $FF0100. Execution goes on at $500000, where no usable opcode is found, and that
// ends the run.
TEST_F(M68kTest, HandlerRunnerExecutesAnRteInsideACalledRoutine) {
  put_words(0x2000, {0x6102,           // BSR.S $2004
                     0x4E73,           // RTE (never reached)
                     0x2EBC, 0x0050, 0x0000,  // $2004: MOVE.L #$500000,(A7)
                     0x3F3C, 0x2300,   // MOVE.W #$2300,-(A7)
                     0x4E73});         // RTE at depth 1: executed
  g_cpu.A[7] = 0xFF0100;
  m68k_interp_run_handler(0x2000);
  EXPECT_EQ(g_cpu.SR, 0x2300);
  EXPECT_EQ(g_cpu.PC, 0x500000u);
  EXPECT_EQ(g_m68ki_bad_pc, 0x500000u);
  EXPECT_EQ(g_cpu.A[7], 0xFF0100u);
}

TEST_F(M68kTest, HandlerRunnerStopsOnUnsupportedAndIllegalWrites) {
  put_words(0x2000, {0x4E71, 0x4E40});  // NOP ; TRAP #0
  m68k_interp_run_handler(0x2000);
  EXPECT_EQ(g_m68ki_bad_op, 0x4E40);
  EXPECT_EQ(g_m68ki_bad_pc, 0x2002u);

  put_words(0x2100, {0x4E71, 0x4E71});
  put_words(0x2104, {0x4E73});
  // Static, because the hook table is given a pointer to this array. It lists $3000 although this
  // run never gets there, to check the lookup separately from execution.
  static const uint32_t kSites[] = {0x1000, 0x2102, 0x3000};
  g_m68k_interp_hooks.hook_sites = kSites;
  g_m68k_interp_hooks.hook_site_count = 3;
  g_m68k_interp_hooks.instruction_hook = [](uint32_t pc) { return pc == 0x2102 ? 1 : 0; };
  m68k_interp_run_handler(0x2100);
  EXPECT_EQ(g_cpu.PC, 0x2102u);  // the hook answered at depth 0
  // Just the NOP at $2100 ran; the hook took over at $2102 before that instruction. The count
  // covers this run alone, as the NOP of the earlier run is not in it.
  EXPECT_EQ(g_m68ki_insn_count, 1u);
  EXPECT_EQ(m68k_is_hook_site(0x3000), 1);
  EXPECT_EQ(m68k_is_hook_site(0x3002), 0);
}

TEST_F(M68kTest, CoverageMarksExecutedRomAddresses) {
  put_words(0x2000, {0x4E71});
  g_cpu.PC = 0x2000;
  ASSERT_EQ(step(), 0);
  const uint8_t* cov = m68k_exec_coverage();
  ASSERT_NE(cov, nullptr);
  // The map has one bit per even address, so a byte covers 16 bytes of ROM. $2000 is bit 0 of its
  // byte, and $200A is bit ($A / 2) = 5 of the same byte.
  EXPECT_TRUE(cov[0x2000 / 16] & 1);
  put_words(0x200A, {0x4E71});
  g_cpu.PC = 0x200A;
  ASSERT_EQ(step(), 0);
  EXPECT_TRUE(cov[0x200A / 16] & (1 << 5));
}

TEST_F(M68kTest, DiscoveryListHoldsDistinctTargetsUpTo512) {
  g_cpu.A[7] = 0xFF8000;
  put_words(kPc, {0x4ED0});  // JMP (A0)
  for (uint32_t i = 0; i < 600; i++) {
    // Gives 550 different targets, more than the list holds, and the last 50 passes repeat the
    // first 50. This tests both the limit and the dropping of duplicates.
    g_cpu.A[0] = 0x10000 + 2 * (i % 550);
    g_cpu.PC = kPc;
    ASSERT_EQ(step(), 0);
  }
  EXPECT_EQ(g_m68ki_discover_count, kDiscoverMax);
  EXPECT_EQ(g_m68ki_discover[0], 0x10000u);
  // The first 512 targets stay in order of arrival; those that come once the list is full are
  // dropped and overwrite nothing. The last entry is $10000 + 1022 = $103FE.
  EXPECT_EQ(g_m68ki_discover[511], 0x10000u + 2 * 511);
}

}  // namespace
