// Code the game placed in work RAM, run on the interpreter by the dispatcher:
// a run that fails is reported once per address in a row, then the target is
// treated as a miss; a normal end needs no table lookup; an RTE ends the drain.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/glue.h"
#include "runtime/machine.h"

namespace {

void ram_code(uint32_t a, std::initializer_list<uint16_t> words) {
  for (uint16_t w : words) {
    g_ram[a & 0xFFFF] = uint8_t(w >> 8);
    g_ram[(a + 1) & 0xFFFF] = uint8_t(w);
    a += 2;
  }
}
uint32_t ram32(uint32_t a) {
  a &= 0xFFFF;
  return uint32_t(g_ram[a]) << 24 | uint32_t(g_ram[a + 1]) << 16 | uint32_t(g_ram[a + 2]) << 8 | g_ram[a + 3];
}

class RamCode : public testing::Test {
 protected:
  void SetUp() override {
    setenv("DURAVUR_FLOOR", "1", 1);
    duravur_machine_power_on();
    std::memset(g_ram, 0, sizeof g_ram);
    g_cpu.A[7] = 0xFF8000;
    g_ram[0x8002] = 0x21;  // return address $002100 on the stack
    g_miss_unique_count = 0;
    ram_code(0xFF0400, {0xFFFF, 0x1234, 0x5678, 0x9ABC});          // undecodable
    ram_code(0xFF0500, {0x7001, 0x4EF9, 0x0050, 0x0000});          // moveq ; jmp $500000
    ram_code(0xFF0600, {0x52B9, 0x00FF, 0x0300, 0x4E75});          // addq.l #1,($FF0300).l ; rts
    ram_code(0xFF0700, {0x52B9, 0x00FF, 0x0304, 0x4E73, 0x4E71});  // addq.l #1,($FF0304).l ; rte
    ram_code(0xFF0800, {0x4EF9, 0x00FF, 0x0600});                  // jmp $FF0600
  }
  static std::string run(uint32_t c) {
    testing::internal::CaptureStderr();
    vantor_run_ram_code(c);
    return testing::internal::GetCapturedStderr();
  }
};

constexpr const char* kLineA =
    "[dispatch][RAM] unrunnable RAM code $FF0400 status=1 words=FFFF 1234 5678 9ABC bad_pc=$FF0400 bad_op=$FFFF\n";
constexpr const char* kLineB =
    "[dispatch][RAM] unrunnable RAM code $FF0500 status=3 words=7001 4EF9 0050 0000 bad_pc=$000000 bad_op=$0000\n";

TEST_F(RamCode, FailureIsReportedOncePerAddressInARow) {
  run(0xFF0600);
  struct Step {
    uint32_t at;
    int status;
    const char* line;
  };
  const Step steps[] = {
      {0xFF0400, 1, kLineA}, {0xFF0400, 1, ""},     {0xFF0500, 3, kLineB}, {0xFF0500, 3, ""},
      {0xFF0400, 1, kLineA}, {0xFF0600, 0, ""},     {0xFF0400, 1, ""},  // a good run between does not re-arm
      {0x00FF0500, 3, kLineB},
  };
  for (const Step& s : steps) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(vantor_run_ram_code(s.at), s.status) << std::hex << s.at;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), s.line) << std::hex << s.at;
  }
}

TEST_F(RamCode, DrainRunsRamCodeAndFallsBackToAMissWhenItFails) {
  const uint32_t rte = *g_rte_pending_ptr;
  // A good run (directly and through a RAM trampoline) is the whole call.
  for (uint32_t at : {0xFF0600u, 0xFF0800u}) {
    testing::internal::CaptureStderr();
    vantor_call_addr(at);
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("miss"), std::string::npos);
  }
  EXPECT_EQ(ram32(0xFF0300), 2u);
  EXPECT_EQ(g_cpu.A[7], 0xFF8000u) << "the return address stays for the caller";
  // A failing run is reported, then dispatched as a miss (the floor declines it too).
  run(0xFF0600);
  testing::internal::CaptureStderr();
  vantor_call_addr(0xFF0400);
  const std::string out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out.rfind(kLineA, 0), 0u) << out;
  EXPECT_NE(out.find("[FLOOR] declined miss $FF0400 (ran $FF0400, status 1, opcode $FFFF at $FF0400)"),
            std::string::npos)
      << out;
  EXPECT_EQ(rte, *g_rte_pending_ptr);
}

TEST_F(RamCode, RteEndsTheDrainWithTheUnwindCounterSet) {
  uint32_t counter = 0;
  uint32_t* saved = g_rte_pending_ptr;
  g_rte_pending_ptr = &counter;
  // $FF0900: jsr $FF0700 ; addq.l #1,($FF0308).l ; rts -- the RTE inside the callee unwinds both levels.
  ram_code(0xFF0900, {0x4EB9, 0x00FF, 0x0700, 0x52B9, 0x00FF, 0x0308, 0x4E75});
  EXPECT_EQ(vantor_run_ram_code(0xFF0900), 0);
  EXPECT_EQ(counter, 1u);
  EXPECT_EQ(ram32(0xFF0304), 1u);
  EXPECT_EQ(ram32(0xFF0308), 0u) << "nothing after the RTE ran";
  EXPECT_EQ(g_cpu.A[7], 0xFF8000u) << "the callee's return address is dropped with the unwind";
  g_rte_pending_ptr = saved;
}

}  // namespace
