// Z80 interpreter: T-states of taken and repeating forms, R, MEMPTR-driven
// flags, the EI delay, interrupt and NMI entry, HALT, reset and the record's
// flag packing. Opcode-by-opcode behaviour is covered by the z80-vectors run.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "runtime/z80.h"

namespace {

struct Access {
  bool write;
  uint16_t address;
  uint8_t value;
};

// A Z80 on a flat 64 KiB memory that logs every access.
struct Rig {
  // The record's userdata points back at the Rig that holds it, so a Rig must stay where it was
  // built; a copy's callbacks would still use the first one's memory and log.
  uint8_t mem[65536] = {};
  std::vector<Access> log;
  std::vector<uint8_t> port_writes;
  uint8_t port_value = 0;
  Z80Cpu z{};

  static uint8_t rd(void* u, uint16_t a) {
    Rig* r = static_cast<Rig*>(u);
    r->log.push_back({false, a, r->mem[a]});
    return r->mem[a];
  }
  static void wr(void* u, uint16_t a, uint8_t v) {
    Rig* r = static_cast<Rig*>(u);
    r->log.push_back({true, a, v});
    r->mem[a] = v;
  }
  // The port number is ignored: every IN returns port_value, and OUT records just the value. Port
  // callbacks receive the record and reach the Rig through its userdata.
  static uint8_t in(Z80Cpu* z, uint8_t) { return static_cast<Rig*>(z->userdata)->port_value; }
  static void out(Z80Cpu* z, uint8_t, uint8_t v) { static_cast<Rig*>(z->userdata)->port_writes.push_back(v); }

  Rig() {
    z.read_byte = rd;
    z.write_byte = wr;
    z.port_in = in;
    z.port_out = out;
    z.userdata = this;
    // Runs after the callbacks are installed and has to leave them in place, since the tests step
    // straight after construction.
    z80_init(&z);
  }
  // Places code at `at` and points pc there.
  void code(uint16_t at, std::initializer_list<uint8_t> bytes) {
    // The 16-bit address wraps, so code placed near 0xFFFF continues at 0.
    uint16_t a = at;
    for (uint8_t b : bytes) mem[a++] = b;
    z.pc = at;
  }
  // Runs one step and returns its T-states.
  int step() {
    uint64_t before = z.cycles;
    // The log is emptied before each step, so log and writes() describe the latest step alone,
    // including any interrupt entry that happens in it.
    log.clear();
    z80_step(&z);
    return int(z.cycles - before);
  }
  std::vector<Access> writes() const {
    std::vector<Access> w;
    for (const Access& a : log)
      if (a.write) w.push_back(a);
    return w;
  }
};

uint8_t F(const Z80Cpu& z) { return z80_get_f(&z); }

TEST(Z80Record, StartUpAndResetValues) {
  Rig r;
  EXPECT_EQ(r.z.pc, 0);
  EXPECT_EQ(r.z.sp, 0xFFFF);
  EXPECT_EQ(r.z.flags, 0xFF);
  EXPECT_EQ(r.z.int_data, 0xFF);
  EXPECT_EQ(r.z.state, 0);
  EXPECT_EQ(r.z.interrupt_mode, 0);

  // Every field gets a value other than its start-up one, so that the checks can tell what
  // z80_reset clears from what it keeps.
  r.z.pc = 0x1234;
  r.z.a = 0x55;
  r.z.sp = 0x2000;
  r.z.interrupt_mode = 2;
  r.z.iff_delay = 1;
  r.z.int_data = 0x10;
  r.z.state = 0x1F;
  z80_reset(&r.z);
  EXPECT_EQ(r.z.pc, 0);
  EXPECT_EQ(r.z.interrupt_mode, 0);
  EXPECT_EQ(r.z.iff_delay, 0);
  EXPECT_EQ(r.z.int_data, 0xFF);
  EXPECT_EQ(r.z.state, 0);
  EXPECT_EQ(r.z.a, 0x55);      // registers keep their values
  EXPECT_EQ(r.z.sp, 0x2000);
}

// The record keeps its flags in a bit order of its own, and z80_get_f and z80_set_f convert to and
// from the F register's layout. Testing one bit at a time exposes two flags that are swapped.
TEST(Z80Record, FlagBitSetAndFLayout) {
  Rig r;
  struct Case {
    uint8_t f;
    uint8_t flags;
  } cases[] = {
      {Z80_F_S, Z80_FLAG_S}, {Z80_F_Z, Z80_FLAG_Z}, {Z80_F_Y, Z80_FLAG_Y}, {Z80_F_H, Z80_FLAG_H},
      {Z80_F_X, Z80_FLAG_X}, {Z80_F_PV, Z80_FLAG_PV}, {Z80_F_N, Z80_FLAG_N}, {Z80_F_C, Z80_FLAG_C},
  };
  for (const Case& c : cases) {
    z80_set_f(&r.z, c.f);
    EXPECT_EQ(r.z.flags, c.flags) << int(c.f);
    EXPECT_EQ(z80_get_f(&r.z), c.f);
  }
  // PUSH AF stores the F layout; POP AF and EX AF,AF' take it back.
  r.z.a = 0x12;
  r.z.flags = Z80_FLAG_S | Z80_FLAG_C;
  r.z.sp = 0x4000;
  r.code(0x100, {0xF5, 0x08});
  r.step();
  EXPECT_EQ(r.mem[0x3FFE], 0x81);
  EXPECT_EQ(r.mem[0x3FFF], 0x12);
  r.z.alt_a = 0x34;
  // alt_f holds the F layout, unlike flags, so the exchange converts both ways: Z80_F_Z comes in
  // as Z80_FLAG_Z, and S with C goes out as 0x81.
  r.z.alt_f = Z80_F_Z;
  r.step();
  EXPECT_EQ(r.z.a, 0x34);
  EXPECT_EQ(r.z.flags, Z80_FLAG_Z);
  EXPECT_EQ(r.z.alt_a, 0x12);
  EXPECT_EQ(r.z.alt_f, 0x81);
}

TEST(Z80Timing, ConditionalAndPrefixedForms) {
  struct Case {
    const char* what;
    std::vector<uint8_t> code;
    uint8_t b;
    uint8_t f;
    int cycles;
    // Jump targets are given as target minus 0x100. DJNZ with offset 0x10 ends at 0x102 + 0x10 =
    // 0x112, hence 0x12.
    uint16_t pc_after;  // relative to $100
    // R grows by one for each opcode fetch, prefixes included. The DD CB forms count two, because
    // the displacement and the final opcode byte are not opcode fetches.
    int r_inc;
  } cases[] = {
      {"DJNZ falls through", {0x10, 0x10}, 1, 0, 8, 2, 1},
      {"DJNZ jumps", {0x10, 0x10}, 2, 0, 13, 0x12, 1},
      {"CALL NZ taken", {0xC4, 0x00, 0x30}, 0, 0, 17, 0x3000 - 0x100, 1},
      {"CALL NZ not taken", {0xC4, 0x00, 0x30}, 0, Z80_F_Z, 10, 3, 1},
      {"RET Z taken", {0xC8}, 0, Z80_F_Z, 11, 0x2000 - 0x100, 1},
      {"RET Z not taken", {0xC8}, 0, 0, 5, 1, 1},
      {"JR C taken", {0x38, 0x05}, 0, Z80_F_C, 12, 7, 1},
      {"JR C not taken", {0x38, 0x05}, 0, 0, 7, 2, 1},
      {"DD NOP", {0xDD, 0x00}, 0, 0, 8, 2, 2},
      {"FD LD B,C", {0xFD, 0x41}, 0, 0, 8, 2, 2},
      {"LD B,(IX+d)", {0xDD, 0x46, 0x01}, 0, 0, 19, 3, 2},
      {"BIT 0,(HL)", {0xCB, 0x46}, 0, 0, 12, 2, 2},
      {"SET 0,(HL)", {0xCB, 0xC6}, 0, 0, 15, 2, 2},
      {"BIT 0,(IX+d)", {0xDD, 0xCB, 0x01, 0x46}, 0, 0, 20, 4, 2},
      {"RES 0,(IX+d),B", {0xDD, 0xCB, 0x01, 0x80}, 0, 0, 23, 4, 2},
      {"unknown ED", {0xED, 0x00}, 0, 0, 8, 2, 2},
      {"DD ED prefix chain", {0xDD, 0xED, 0x44}, 0, 0, 12, 3, 3},
  };
  for (const Case& c : cases) {
    Rig r;
    r.z.b = c.b;
    z80_set_f(&r.z, c.f);
    r.z.sp = 0x8000;
    // The return address 0x2000, low byte first, for the taken RET.
    r.mem[0x8000] = 0x00;
    r.mem[0x8001] = 0x20;
    // Starting at 0x7F makes the seven-bit counter wrap: one fetch gives 0x00 and two give 0x01,
    // with no carry into bit 7.
    r.z.r = 0x7F;  // counts in bits 0-6, bit 7 kept
    r.z.ix = 0x4000;
    for (size_t i = 0; i < c.code.size(); i++) r.mem[0x100 + i] = c.code[i];
    r.z.pc = 0x100;
    // The unknown ED case prints a message, which is captured and thrown away here;
    // UnknownEdOpcodeMessage checks its text.
    testing::internal::CaptureStderr();
    EXPECT_EQ(r.step(), c.cycles) << c.what;
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.z.pc, uint16_t(0x100 + c.pc_after)) << c.what;
    EXPECT_EQ(r.z.r, uint8_t((0x7F + c.r_inc) & 0x7F)) << c.what;
  }
}

TEST(Z80Timing, LdirRepeatsAsSteps) {
  Rig r;
  r.code(0x200, {0xED, 0xB0, 0x00});
  for (int i = 0; i < 3; i++) r.mem[0x1000 + i] = uint8_t(0xA0 + i);
  r.z.h = 0x10; r.z.l = 0x00;
  r.z.d = 0x20; r.z.e = 0x00;
  r.z.b = 0; r.z.c = 3;
  // Each repetition is a step of its own, which leaves pc on the instruction while BC is not zero.
  // The two repeating passes take 21 T-states, and the last takes 16 and moves on to 0x202.
  const int expect[] = {21, 21, 16};
  for (int t : expect) EXPECT_EQ(r.step(), t);
  EXPECT_EQ(r.z.pc, 0x202);
  EXPECT_FALSE(r.z.flags & Z80_FLAG_PV);
  EXPECT_EQ(r.mem[0x2000], 0xA0);
  EXPECT_EQ(r.mem[0x2002], 0xA2);
  EXPECT_EQ(r.z.c, 0);
}

TEST(Z80Memory, WordOrderOfReadsAndPushes) {
  Rig r;
  r.z.sp = 0x3000;
  r.z.b = 0x12; r.z.c = 0x34;
  r.code(0x100, {0xC5, 0x2A, 0x00, 0x50});  // PUSH BC; LD HL,($5000)
  r.step();
  auto w = r.writes();
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(w[0].address, 0x2FFE);  // low byte first
  EXPECT_EQ(w[0].value, 0x34);
  EXPECT_EQ(w[1].address, 0x2FFF);
  EXPECT_EQ(w[1].value, 0x12);
  r.step();
  // Opcode, then the immediate high byte first, then the data high byte first.
  ASSERT_EQ(r.log.size(), 5u);
  EXPECT_EQ(r.log[1].address, 0x103);
  EXPECT_EQ(r.log[2].address, 0x102);
  EXPECT_EQ(r.log[3].address, 0x5001);
  EXPECT_EQ(r.log[4].address, 0x5000);
  EXPECT_EQ(r.z.mem_ptr, 0x5001);
}

TEST(Z80Flags, UndocumentedBitsFromMemptrAndA) {
  // BIT 7,(HL): X and Y from MEMPTR's high byte, not from the operand.
  Rig r;
  r.code(0x100, {0xCB, 0x7E});
  r.z.h = 0x20; r.z.l = 0x00;
  r.mem[0x2000] = 0xFF;
  // The high byte 0x28 has bits 5 and 3 set, which are Y and X. The operand is 0xFF in both runs,
  // so the flags clearing once MEMPTR is 0 shows where they come from.
  r.z.mem_ptr = 0x2800;
  r.step();
  EXPECT_EQ(F(r.z) & (Z80_F_X | Z80_F_Y), Z80_F_X | Z80_F_Y);
  r.z.mem_ptr = 0x0000;
  r.z.pc = 0x100;
  r.step();
  EXPECT_EQ(F(r.z) & (Z80_F_X | Z80_F_Y), 0);
  EXPECT_EQ(F(r.z) & (Z80_F_S | Z80_F_Z), Z80_F_S);

  // SCF with A = $28 sets X and Y.
  Rig s;
  s.code(0x100, {0x37});
  s.z.a = 0x28;
  s.z.flags = 0;
  s.step();
  EXPECT_EQ(F(s.z), Z80_F_X | Z80_F_Y | Z80_F_C);
}

TEST(Z80Errors, UnknownEdOpcodeMessage) {
  Rig r;
  r.code(0x100, {0xED, 0x4E});
  // Some undocumented opcode tables list ED 4E as an interrupt mode change. Here it has to act as
  // an eight T-state no-operation, and a mode of 1 would reveal a switch to 0.
  r.z.interrupt_mode = 1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(r.step(), 8);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "unknown ED opcode: 4E\n");
  EXPECT_EQ(r.z.interrupt_mode, 1);
  EXPECT_EQ(r.z.pc, 0x102);
}

TEST(Z80Interrupts, EiDelaysAcceptanceByOneInstruction) {
  Rig r;
  r.z.interrupt_mode = 1;
  r.z.sp = 0x3000;
  r.code(0x100, {0xFB, 0x00, 0x00});
  // The request is already pending when EI runs, so only the delay keeps it from being taken in
  // the first step. The pushed return address is 0x102, after the NOP.
  z80_request_interrupt(&r.z);
  EXPECT_EQ(r.step(), 4);  // EI: flip-flops set after it, interrupt not taken
  EXPECT_EQ(r.z.pc, 0x101);
  EXPECT_EQ(r.z.state & (Z80_STATE_IFF1 | Z80_STATE_IFF2), Z80_STATE_IFF1 | Z80_STATE_IFF2);
  EXPECT_EQ(r.step(), 4 + 13);  // the NOP, then the interrupt
  EXPECT_EQ(r.z.pc, 0x38);
  EXPECT_EQ(r.z.mem_ptr, 0x38);
  EXPECT_EQ(r.mem[0x2FFE], 0x02);
  EXPECT_EQ(r.mem[0x2FFF], 0x01);
  EXPECT_EQ(r.z.state, 0);
}

// A step executes one instruction and then accepts a pending interrupt, so the entry cost is added
// to the NOP's. Acceptance clears the request and both flip-flops; with IFF1 clear the request
// simply stays pending.
TEST(Z80Interrupts, ModeEntries) {
  struct Case {
    const char* what;
    uint8_t mode;
    uint8_t iff1;
    int cycles;        // the NOP's 4 included
    uint16_t pc;
    bool still_pending;
  } cases[] = {
      {"IM 1", 1, 1, 4 + 13, 0x0038, false},
      {"IM 1 with IFF1 clear", 1, 0, 4, 0x0101, true},
      {"IM 2", 2, 1, 4 + 19, 0xBEEF, false},
      {"IM 0 executes RST $38", 0, 1, 4 + 11 + 11, 0x0038, false},
  };
  for (const Case& c : cases) {
    Rig r;
    r.z.interrupt_mode = c.mode;
    r.z.sp = 0x3000;
    r.z.i = 0x12;
    r.mem[0x12FF] = 0xEF;
    r.mem[0x1300] = 0xBE;
    r.code(0x100, {0x00});
    r.z.state = uint8_t(c.iff1 ? (Z80_STATE_IFF1 | Z80_STATE_IFF2) : 0);
    z80_request_interrupt(&r.z);
    EXPECT_EQ(r.step(), c.cycles) << c.what;
    EXPECT_EQ(r.z.pc, c.pc) << c.what;
    EXPECT_EQ(bool(r.z.state & Z80_STATE_INT_REQ), c.still_pending) << c.what;
    if (!c.still_pending) {
      EXPECT_EQ(r.mem[0x2FFE], 0x01) << c.what;
      EXPECT_EQ(r.mem[0x2FFF], 0x01) << c.what;
      EXPECT_EQ(r.z.state & (Z80_STATE_IFF1 | Z80_STATE_IFF2), 0) << c.what;
    }
  }
}

TEST(Z80Interrupts, HaltRunsNopsUntilAnInterrupt) {
  Rig r;
  r.z.interrupt_mode = 1;
  r.z.sp = 0x3000;
  r.z.state = Z80_STATE_IFF1 | Z80_STATE_IFF2;
  // The byte after HALT is INC A, so A staying 0 proves that the halted steps do not execute it.
  // They still cost four T-states and advance R.
  r.code(0x100, {0x76, 0x3C});
  EXPECT_EQ(r.step(), 4);
  EXPECT_TRUE(r.z.state & Z80_STATE_HALTED);
  EXPECT_EQ(r.z.pc, 0x101);
  const uint8_t r0 = r.z.r;
  for (int i = 0; i < 3; i++) EXPECT_EQ(r.step(), 4);
  EXPECT_EQ(r.z.pc, 0x101);
  EXPECT_EQ(r.z.r, uint8_t(r0 + 3));
  EXPECT_EQ(r.z.a, 0);
  z80_request_interrupt(&r.z);
  // The halted step's own four T-states come first, then the interrupt ends the halt.
  EXPECT_EQ(r.step(), 4 + 13);
  EXPECT_FALSE(r.z.state & Z80_STATE_HALTED);
  EXPECT_EQ(r.mem[0x2FFE], 0x01);  // returns to the instruction after HALT
  EXPECT_EQ(r.mem[0x2FFF], 0x01);
}

TEST(Z80Interrupts, NmiKeepsIff2AndOutranksInt) {
  Rig r;
  r.z.sp = 0x3000;
  r.z.interrupt_mode = 1;
  r.z.state = Z80_STATE_IFF1 | Z80_STATE_IFF2;
  r.code(0x100, {0x00});
  z80_request_interrupt(&r.z);
  z80_request_nmi(&r.z);
  EXPECT_EQ(r.step(), 4 + 11);
  EXPECT_EQ(r.z.pc, 0x66);
  // Comparing the whole state shows that the NMI request and IFF1 are cleared, while IFF2 and the
  // outranked INT request survive.
  EXPECT_EQ(r.z.state, Z80_STATE_IFF2 | Z80_STATE_INT_REQ);
  // RETN restores IFF1 from IFF2.
  r.z.state &= uint8_t(~Z80_STATE_INT_REQ);
  r.code(0x66, {0xED, 0x45});
  r.step();
  EXPECT_EQ(r.z.pc, 0x101);
  EXPECT_TRUE(r.z.state & Z80_STATE_IFF1);
}

TEST(Z80Interrupts, UnsupportedModeIsReported) {
  Rig r;
  r.z.interrupt_mode = 3;
  r.z.state = Z80_STATE_IFF1;
  r.code(0x100, {0x00});
  z80_request_interrupt(&r.z);
  testing::internal::CaptureStderr();
  // The interrupt adds no T-states and pc simply moves past the NOP; the message is the only sign
  // of the request.
  EXPECT_EQ(r.step(), 4);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "unsupported interrupt mode 3\n");
  EXPECT_EQ(r.z.pc, 0x101);
}

TEST(Z80Run, RunsWholeInstructionsToTheTarget) {
  Rig r;
  r.code(0x000, {0x00, 0x01, 0x00, 0x00, 0x00});  // NOP (4), LD BC,nn (10), NOP
  // The target is checked between instructions: after the NOP the count is 4, below 6, so LD BC
  // runs in full to 14 and the NOP at address 4 is not started.
  z80_run(&r.z, 6);
  EXPECT_EQ(r.z.cycles, 14u);  // the last instruction overruns
  EXPECT_EQ(r.z.pc, 4);
}

}  // namespace
