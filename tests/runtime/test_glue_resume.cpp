// The game coroutine restarted after a state load: a resume PC with bit 31
// continues the guest callers whose return addresses lie on the loaded stack,
// innermost first, stopping at the first long that is not preceded by a call;
// then the body falls through to the game's dispatcher and parks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/fiber.h"
#include "runtime/glue.h"
#include "runtime/machine.h"

namespace {

struct Visit {
  uint32_t target, a7;
};
std::vector<Visit> s_visits;

// Every table row runs this: it notes which guest address it stands for.
void visit() { s_visits.push_back({g_vantor_native_frame->target, g_cpu.A[7]}); }

void rom16(uint32_t a, uint16_t w) {
  g_rom[a] = uint8_t(w >> 8);
  g_rom[a + 1] = uint8_t(w);
}
void ram32(uint32_t a, uint32_t v) {
  for (int i = 0; i < 4; i++) g_ram[(a + i) & 0xFFFF] = uint8_t(v >> (24 - 8 * i));
}

// Return addresses and the call instruction word placed before each.
struct CallSite {
  uint32_t ret;      // the return address
  int back;          // the call's first word lies this many bytes before it
  uint16_t word;     // that word
};
constexpr CallSite kGenuine[] = {
    {0x3002, 2, 0x6108},  // BSR.S
    {0x3082, 2, 0x61FE},  // BSR.S, largest backward displacement that is not $FF
    {0x3104, 4, 0x6100},  // BSR.W
    {0x3206, 6, 0x4EB9},  // JSR abs.L
    {0x3302, 2, 0x4E90},  // JSR (A0)
    {0x3402, 2, 0x4E97},  // JSR (A7)
    {0x3504, 4, 0x4EB8},  // JSR abs.W
    {0x3604, 4, 0x4EBA},  // JSR d16(PC)
    {0x3704, 4, 0x4EBB},  // JSR d8(PC,Xn)
    {0x3804, 4, 0x4EA8},  // JSR d16(A0)
    {0x3904, 4, 0x4EAF},  // JSR d16(A7)
    {0x3A04, 4, 0x4EB0},  // JSR d8(A0,Xn)
    {0x3B04, 4, 0x4EB7},  // JSR d8(A7,Xn)
    {0x0206, 2, 0x6102},  // lowest return address that counts
};
// Longs that look like return addresses but are not preceded by a call.
constexpr CallSite kNotCalls[] = {
    {0x4002, 2, 0x6100},    // $6100 at c-2 is a BSR.W's opcode, not a BSR.S
    {0x4102, 2, 0x61FF},    // BSR.L form
    {0x4202, 2, 0x4E98},    // JSR (A0)+ does not exist
    {0x4304, 4, 0x4EB9},    // JSR abs.L four bytes back
    {0x4404, 4, 0x4EA7},    // below JSR d16(An)
    {0x4504, 4, 0x4EBC},    // JSR #imm does not exist
    {0x4606, 6, 0x4EB8},    // abs.W six bytes back
    {0x4702, 2, 0x4E75},    // RTS
    {0x4802, 2, 0x4EB9},    // JSR abs.L two bytes back
    {0x0204, 4, 0x6100},    // a call precedes it, but it lies in the vector/header area
    {0x103002, 2, 0x6108},  // beyond the first MiB
    {0x3003, 2, 0x6108},    // odd
};

constexpr uint32_t kResumePc = 0x2000;
constexpr uint32_t kStack = 0xFF8000;

std::vector<DispatchEntry> s_table;

class GlueResume : public testing::Test {
 protected:
  void SetUp() override {
    setenv("DURAVUR_FLOOR", "1", 1);  // the dispatcher miss at $000000 never runs on the floor
    duravur_machine_power_on();
    std::memset(g_ram, 0, sizeof g_ram);
    std::memset(g_rom, 0, 0x110000);
    saved_running_ = s_game_running;
    if (!s_game_fiber) glue_init(nullptr, 0);
    ASSERT_NE(s_game_fiber, nullptr);
    s_table.clear();
    s_table.push_back({kResumePc, &visit});
    for (const CallSite& c : kGenuine) s_table.push_back({c.ret, &visit});
    for (const CallSite& c : kNotCalls) s_table.push_back({c.ret, &visit});
    std::sort(s_table.begin(), s_table.end(),
              [](const DispatchEntry& a, const DispatchEntry& b) { return a.address < b.address; });
    vantor_set_dispatch_table(s_table.data(), uint32_t(s_table.size()));
    for (const CallSite& c : kGenuine) rom16(c.ret - c.back, c.word);
    for (const CallSite& c : kNotCalls) rom16(c.ret - c.back, c.word);
    s_visits.clear();
    g_miss_unique_count = 0;
  }
  void TearDown() override {
    vantor_set_dispatch_table(nullptr, 0);
    s_game_running = saved_running_;  // the parked fiber stays; other tests run without a game
  }
  uint32_t saved_running_ = 0;

  // Restarts the body at kResumePc (bit 31 when resume is set) with the longs
  // on the guest stack from a7, runs it until it parks, returns its log.
  std::string run(uint32_t a7, const std::vector<uint32_t>& longs, bool resume = true) {
    glue_restart_game_fiber(kResumePc);
    EXPECT_EQ(s_game_fiber_resume_pc, kResumePc);
    if (resume) s_game_fiber_resume_pc |= 0x80000000u;
    g_cpu.A[7] = a7;
    for (size_t i = 0; i < longs.size(); i++) ram32(a7 + 4 * uint32_t(i), longs[i]);
    testing::internal::CaptureStderr();
    fiber_switch(s_game_fiber);
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(s_current, s_main_fiber);
    EXPECT_EQ(s_yield_site, uint32_t(YIELD_PARKED)) << out;
    EXPECT_EQ(s_game_fiber_resume_pc, 0u) << "the resume PC is consumed";
    return out;
  }

  static std::vector<uint32_t> targets() {
    std::vector<uint32_t> t;
    for (const Visit& v : s_visits) t.push_back(v.target);
    return t;
  }
};

TEST_F(GlueResume, EveryCallFormBeforeAReturnAddressContinuesItsCallerInnermostFirst) {
  std::vector<uint32_t> stack, expect{kResumePc};
  for (const CallSite& c : kGenuine) {
    stack.push_back(c.ret);
    expect.push_back(c.ret);
  }
  stack.push_back(0x4002);  // not a call: the walk ends here
  stack.push_back(0x3002);  // never reached
  const std::string out = run(kStack, stack);
  EXPECT_EQ(targets(), expect);
  // Each caller runs with its own return address already taken off the stack.
  for (size_t i = 1; i < s_visits.size(); i++) EXPECT_EQ(s_visits[i].a7, kStack + 4 * uint32_t(i)) << i;
  EXPECT_EQ(g_cpu.A[7], kStack + 4 * uint32_t(std::size(kGenuine))) << "the stopping long stays on the stack";
  EXPECT_NE(out.find("resumed frame returned; continuing guest caller $003002\n"), std::string::npos) << out;
  EXPECT_NE(out.find("resumed frame returned; continuing guest caller $000206\n"), std::string::npos) << out;
  // The walk's lines come in stack order, then the fall-through to the dispatcher.
  EXPECT_LT(out.find("caller $003002"), out.find("caller $003104")) << out;
  const size_t fall = out.find("resume loop returned at $002000; continuing at dispatcher $000000\n");
  ASSERT_NE(fall, std::string::npos) << out;
  EXPECT_GT(fall, out.find("caller $000206")) << out;
  EXPECT_NE(out.find("dispatch miss: $000000"), std::string::npos) << "the weak record's dispatcher is not translated\n"
                                                                  << out;
  EXPECT_NE(out.find("resume/dispatch returned unexpectedly!\n"), std::string::npos) << out;
}

TEST_F(GlueResume, WalkStopsAtTheFirstLongThatIsNotAGenuineReturnAddress) {
  for (const CallSite& c : kNotCalls) {
    SCOPED_TRACE(testing::Message() << "long $" << std::hex << c.ret);
    s_visits.clear();
    const std::string out = run(kStack, {0x3002, c.ret, 0x3104});
    EXPECT_EQ(targets(), (std::vector<uint32_t>{kResumePc, 0x3002}));
    EXPECT_EQ(g_cpu.A[7], kStack + 4);
    EXPECT_EQ(out.find("caller $" + [&] {
      char b[8];
      snprintf(b, sizeof b, "%06X", c.ret);
      return std::string(b);
    }()), std::string::npos) << out;
  }
}

TEST_F(GlueResume, WalkOnlyReadsAnEvenStackInsideWorkRam) {
  struct Case {
    const char* what;
    uint32_t a7;
    size_t continued;  // callers continued from the two genuine longs at a7
  };
  const Case cases[] = {
      {"stack below work RAM", 0xFEFFFC, 0},
      {"odd stack pointer", 0xFF8001, 0},
      {"last long that fits below $FFFFFE", 0xFFFFFA, 1},
      {"long would reach past $FFFFFE", 0xFFFFFC, 0},
      {"upper byte of A7 ignored", 0x12FF8000, 2},
      {"bottom of work RAM", 0xFF0000, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s_visits.clear();
    std::memset(g_ram, 0, sizeof g_ram);
    run(c.a7, {0x3002, 0x3104});
    ASSERT_EQ(s_visits.size(), 1 + c.continued);
    EXPECT_EQ(g_cpu.A[7], c.a7 + 4 * uint32_t(c.continued));
  }
}

TEST_F(GlueResume, RestartWithoutBit31StartsOnAFreshStackAndWalksNothing) {
  const std::string out = run(kStack, {0x3002, 0x3104}, /*resume=*/false);
  ASSERT_EQ(s_visits.size(), 1u);
  EXPECT_EQ(s_visits[0].a7, 0xFFFFFEu);
  EXPECT_EQ(out.find("continuing guest caller"), std::string::npos) << out;
  EXPECT_NE(out.find("resume loop returned at $002000; continuing at dispatcher $000000\n"), std::string::npos) << out;
}

TEST_F(GlueResume, ParkedBodyOnlyYieldsUntilTheNextRestart) {
  run(kStack, {0x3002});
  ASSERT_EQ(s_visits.size(), 2u);
  for (int i = 0; i < 3; i++) {
    s_yield_site = YIELD_NONE;
    fiber_switch(s_game_fiber);
    EXPECT_EQ(s_yield_site, uint32_t(YIELD_PARKED));
  }
  EXPECT_EQ(s_visits.size(), 2u);
  // A second restart after the park runs the walk again on the new stack.
  s_visits.clear();
  run(kStack, {0x3206, 0x3302, 0});
  EXPECT_EQ(targets(), (std::vector<uint32_t>{kResumePc, 0x3206, 0x3302}));
}

}  // namespace
