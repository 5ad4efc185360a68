// Race state machine, frame by frame through the race vertical handler's
// stand-in, with every foreign callee recorded: the pad reader on pads set
// through the bus, pause and its debounce, the start countdown on the fixture
// table, the finish countdown and the race's end, and a whole race from the
// first start state to race_over with no dispatch miss.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "guest/race_state/race_state_fixture.h"
#include "guestbench/gb_trace.h"

using namespace race_state_fixture;

namespace {

using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;

// The recorded calls of one callee: (callee, return address) pairs.
Pairs pairs_of(uint32_t callee) {
  // Call order is kept, so comparing the whole list checks how often, in what order and from which
  // call sites the callee was reached.
  Pairs out;
  for (const GbCallRecord& r : g_gb_call_log)
    if (r.address == callee) out.emplace_back(r.address, r.ret);
  return out;
}
// The recorded calls of one callee.
std::vector<GbCallRecord> records_of(uint32_t callee) {
  // Whole records are copied here, registers included, so a test can still read the arguments of a
  // call after the log has been reset.
  std::vector<GbCallRecord> out;
  for (const GbCallRecord& r : g_gb_call_log)
    if (r.address == callee) out.push_back(r);
  return out;
}

// Fixture for tests that advance the race one frame at a time. start() builds a race and empties
// the call log, step() sets the pads and runs a frame, and read_pads() runs the pad reader without
// the rest of the frame.
class RaceStateFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes gtest skip the test body, so no test runs without its cart.
    // TearDown still runs then.
    ASSERT_TRUE(gb_load_cart(kCart_guest_race_state_path));
    use_table();
    gb_calls_reset();
  }
  void TearDown() override { gb_calls_reset(); }
  // A race (see race()) with every foreign callee recorded.
  void start(uint16_t two_player = 0, uint16_t phase = 0x0100) {
    // The order matters: the reset comes after race(), so a test counts from an empty log, and
    // doubles() comes after the reset, the same pair that tests repeat when they clear the log
    // midway.
    race(two_player, phase);
    gb_calls_reset();
    doubles();
  }
  // One frame with the pads holding these buttons.
  void step(uint16_t pad1 = 0, uint16_t pad2 = 0) {
    // The pads must hold their buttons before the frame runs, because the frame reads them itself.
    pads(pad1, pad2);
    frame();
  }
  // An ASSERT in a helper leaves the helper alone, not the calling test, so the checks after a
  // failed read still run and may fail as well.
  void read_pads() { ASSERT_EQ(gb_call(0x00D7A6, GB_TRANSLATED), 0); }
};

// ---------------------------------------------------------------- pads

TEST_F(RaceStateFrames, PadButtonsResolveOppositeDirections) {
  // Down beats Up and Right beats Left, while a diagonal keeps both bits: Up with Left gives 0x01
  // | 0x04 = 0x05. With all eight buttons down, 0xFF loses Up and Left and becomes 0xFA.
  struct Case {
    uint16_t buttons;
    uint8_t byte;  // +244
  } const cases[] = {
      {BTN_UP | BTN_DOWN, 0x02}, {BTN_LEFT | BTN_RIGHT, 0x08}, {BTN_UP | BTN_LEFT, 0x05},
      {BTN_UP | BTN_DOWN | BTN_LEFT | BTN_RIGHT, 0x0A}, {BTN_START, 0x80}, {BTN_A, 0x40}, {BTN_C, 0x20},
      {BTN_B, 0x10}, {0, 0x00}, {0x00FF, 0xFA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.buttons);
    // A two-player race is needed because pad 2 is not read otherwise, and the loop below checks
    // both player records.
    start(1);
    pads(c.buttons, c.buttons);
    read_pads();
    for (uint32_t r : {kP1, kP2}) {
      EXPECT_EQ(ram8(r + gram::pr_buttons), c.byte);
      EXPECT_EQ(ram8(r + gram::pr_action), c.byte) << "each button sets its own bit";
    }
  }
}

TEST_F(RaceStateFrames, ControlWordsMapButtonsModulo32) {
  // A control word gives the bit number that its button sets, taken modulo 32, and bits above 7
  // fall outside the action byte. 33 becomes bit 1, so 0x80 for Start plus 0x02 gives 0x82; 40
  // becomes bit 8 and leaves just 0x80; 0xFFE6 becomes bit 6 and gives 0xC0.
  struct Case {
    uint16_t word;   // control word of Up
    uint8_t action;  // +48 with Up (and Start) held
  } const cases[] = {{0, 0x81}, {7, 0x80}, {8, 0x80}, {31, 0x80}, {32, 0x81}, {33, 0x82}, {40, 0x80}, {0xFFE6, 0xC0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    start();
    gb_ram16(kP1 + gram::pr_control_words, c.word);
    pads(BTN_UP | BTN_START);
    read_pads();
    EXPECT_EQ(ram8(kP1 + gram::pr_action), c.action);
  }
  // Start sets bit 7 also when no control word names it, and whatever names it.
  start();
  // Bit 9 lies outside the byte, so the seven remapped buttons leave no trace and the 0x80
  // expected below can come from Start alone.
  for (uint32_t i = 0; i < 7; ++i) gb_ram16(kP1 + gram::pr_control_words + 2 * i, 9);
  pads(0x00FF);
  read_pads();
  EXPECT_EQ(ram8(kP1 + gram::pr_action), 0x80);
}

TEST_F(RaceStateFrames, ActionCopiesAndNewlySetBits) {
  start();
  const uint16_t frames[] = {BTN_B, BTN_B, BTN_B | BTN_A, 0, BTN_A};
  const uint8_t fresh[] = {0x10, 0x00, 0x40, 0x00, 0x40};
  // The old action byte and its copy start out different on purpose, to show which one the reader
  // compares with. 0x5A already contains B's bit 0x10, yet the first frame must report 0x10 as
  // new: new bits are measured against the copy, which is 0, while the old action byte just moves
  // to pr_action_prev.
  uint8_t old48 = 0x5A;
  gb_ram8(kP1 + gram::pr_action, old48);
  gb_ram8(kP1 + gram::pr_action_copy, 0);
  for (size_t i = 0; i < std::size(frames); ++i) {
    SCOPED_TRACE(i);
    pads(frames[i]);
    read_pads();
    const uint8_t now = ram8(kP1 + gram::pr_action);
    EXPECT_EQ(ram8(kP1 + gram::pr_action_new), fresh[i]);
    EXPECT_EQ(ram8(kP1 + gram::pr_action_copy), now);
    EXPECT_EQ(ram8(kP1 + gram::pr_pad_bits), now);
    EXPECT_EQ(ram8(kP1 + gram::pr_action_prev), old48);
    // The next pass must find this frame's byte in pr_action_prev, so the expectation moves along
    // with the reader.
    old48 = now;
  }
}

TEST_F(RaceStateFrames, EachPadReadOnceAtEachThLevelInsideTheBusRequest) {
  for (uint16_t two : {0, 1}) {
    SCOPED_TRACE(two);
    start(two);
    // A marker value: it must survive the one-player pass, which shows that player 2's record is
    // left alone there.
    gb_ram8(kP2 + gram::pr_pad_bits, 0x33);
    pads(BTN_START, BTN_A);
    // Just the upper byte of SR, which holds the interrupt mask, is compared; the condition codes
    // below it may change freely.
    const uint16_t sr = g_cpu.SR & 0xFF00;
    gb_trace_start();
    read_pads();
    gb_trace_stop();
    EXPECT_EQ(g_cpu.SR & 0xFF00, sr) << "the interrupt mask comes back";
    std::vector<std::string> seen;
    for (const GbTraceEntry& e : gb_trace()) {
      char text[32];
      // Reads are written with value 00 whatever they returned, so the comparison covers the
      // order, direction and address of bus accesses but not the pad data.
      std::snprintf(text, sizeof text, "%c%06X=%02X", e.write ? 'W' : 'R', e.address, e.write ? e.value : 0);
      seen.emplace_back(text);
    }
    // One pad takes a Z80 bus request, a write and a read with TH low (00), the same with TH high
    // (40), then the release. The second pad repeats the whole sequence on its own port instead of
    // sharing the first request.
    std::vector<std::string> want = {"WA11100=100", "WA10003=00", "RA10003=00", "WA10003=40", "RA10003=00", "WA11100=00"};
    if (two)
      for (const char* s : {"WA11100=100", "WA10005=00", "RA10005=00", "WA10005=40", "RA10005=00", "WA11100=00"})
        want.emplace_back(s);
    EXPECT_EQ(seen, want);
    if (!two) {
      EXPECT_EQ(ram8(kP2 + gram::pr_pad_bits), 0x33) << "pad 2 is not read in a one-player race";
    }
  }
}

// ---------------------------------------------------------------- pause

TEST_F(RaceStateFrames, PauseStartsOnAPressAndLosesTheNextTwentyFrames) {
  start();
  // These three fields get nonzero values so that the zeros checked after the press prove that
  // starting a pause clears them.
  gb_ram16(gram::hint_view_select, 0xFFFF);
  gb_ram8(kP1 + gram::pr_banner_code, 5);
  gb_ram8(kP1 + gram::pr_banner_step, 7);
  // A frame with no buttons first, so that Start on the next one counts as newly pressed.
  step();
  step(BTN_START);
  EXPECT_EQ(ram16(gram::pause_flag), 1);
  EXPECT_EQ(ram16(gram::pause_debounce), 20);
  EXPECT_EQ(calls(0x025032), 1);
  EXPECT_EQ(ram16(gram::hint_view_select), 0);
  EXPECT_EQ(ram8(kP1 + gram::pr_banner_code), 0);
  EXPECT_EQ(ram8(kP1 + gram::pr_banner_step), 0);
  EXPECT_EQ(pairs_of(0x025032), (Pairs{{0x025032, 0x00DBCC}}));
  // A fresh press k frames after the pause start resumes only from k = 21 on.
  for (int k = 1; k <= 22; ++k) {
    SCOPED_TRACE(k);
    start();
    step(BTN_START);
    // This runs k - 1 empty frames, so the second press lands exactly k frames after the first.
    // With k = 1 there is no gap, and Start is simply held for two frames.
    for (int i = 1; i < k; ++i) step();
    step(BTN_START);
    // On frame 20 the debounce goes from 1 to 0 but the press is still lost; frame 21 is the first
    // to begin with the debounce at 0.
    EXPECT_EQ(ram16(gram::pause_flag), k <= 20 ? 1 : 0);
    EXPECT_EQ(calls(0x025078), k <= 20 ? 0 : 1);
    if (k > 20) {
      EXPECT_EQ(pairs_of(0x025078), (Pairs{{0x025078, 0x00DBF8}}));
    }
    // One count is lost per frame, so k = 5 leaves 15. The value is still 0 at k = 21 and 22, so a
    // resume does not load the debounce again.
    EXPECT_EQ(ram16(gram::pause_debounce), k >= 20 ? 0 : 20 - k);
  }
}

TEST_F(RaceStateFrames, HeldStartNeitherResumesNorPauses) {
  start();
  // Forty frames outlast the 20-frame debounce, so what keeps the race paused here is that a held
  // Start is not a new press.
  for (int i = 0; i < 40; ++i) step(BTN_START);
  EXPECT_EQ(ram16(gram::pause_flag), 1);
  EXPECT_EQ(calls(0x025032), 1);
  EXPECT_EQ(calls(0x025078), 0);
  // Releasing Start for one frame makes the next press a new one, and the debounce ran out long
  // ago.
  step();
  step(BTN_START);
  EXPECT_EQ(ram16(gram::pause_flag), 0);
  for (int i = 0; i < 30; ++i) step(BTN_START);
  EXPECT_EQ(ram16(gram::pause_flag), 0) << "held after the resume";
  EXPECT_EQ(calls(0x025032), 1);
}

TEST_F(RaceStateFrames, OnlyThePausingPlayerResumes) {
  struct Case {
    uint16_t two;
    uint16_t first1, first2;  // pads on the pausing frame
    // The flag also records who paused: 1 or 2. Player 1 wins when both press together, and pad 2
    // has no say in a one-player race.
    uint16_t expect;          // pause_flag after it
  } const cases[] = {
      {1, BTN_START, 0, 1}, {1, 0, BTN_START, 2}, {1, BTN_START, BTN_START, 1}, {0, 0, BTN_START, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.two << " " << c.first1 << " " << c.first2);
    start(c.two);
    step(c.first1, c.first2);
    EXPECT_EQ(ram16(gram::pause_flag), c.expect);
    if (!c.expect) continue;
    // Twenty-five frames outlast the debounce, so the press that follows is judged by whose it is
    // and not by its timing.
    for (int i = 0; i < 25; ++i) step();
    // The other player's press does nothing; the pausing player's resumes.
    const bool p1 = c.expect == 1;
    step(p1 ? 0 : BTN_START, p1 ? BTN_START : 0);
    EXPECT_EQ(ram16(gram::pause_flag), c.expect);
    step();
    step(p1 ? BTN_START : 0, p1 ? 0 : BTN_START);
    EXPECT_EQ(ram16(gram::pause_flag), 0);
    // The return address tells the two resume paths apart, one for each player.
    EXPECT_EQ(pairs_of(0x025078), (Pairs{{0x025078, p1 ? 0x00DBF8u : 0x00DC2Eu}}));
  }
  // Player 1's held Start (or its finished status) keeps player 2 from pausing.
  start(1, 0x0063);
  // At phase 0x63 a pause is not yet allowed, so this frame leaves player 1's Start held without
  // pausing. Once the phase is raised, player 2's press is new and player 1's is not, and still no
  // pause may begin.
  step(BTN_START);
  gb_ram16(gram::race_phase, 0x0100);
  step(BTN_START, BTN_START);
  EXPECT_EQ(ram16(gram::pause_flag), 0);
  start(1);
  gb_ram16(kP1 + gram::pr_status, 2);
  step(BTN_START, BTN_START);
  EXPECT_EQ(ram16(gram::pause_flag), 0);
  // With both statuses nonzero, a clean new press from player 2 alone is refused as well.
  gb_ram16(kP2 + gram::pr_status, 1);
  step();
  step(0, BTN_START);
  EXPECT_EQ(ram16(gram::pause_flag), 0) << "player 2 has finished too";
}

TEST_F(RaceStateFrames, PausedFramesRunThePerPlayerStepAndTheTailOnly) {
  start(1);
  gb_ram16(gram::finish_countdown, 10);
  // The flag is set directly, so these frames start out paused, without a press or its debounce.
  gb_ram16(gram::pause_flag, 1);
  gb_ram16(gram::sfx_hold_counter, 2);
  step();
  step();
  // The third frame takes sfx_hold_counter past its two counts, which shows that it stays at 0
  // instead of wrapping to 0xFFFF.
  step();
  // The four callees that must stay silent here are ones that a running frame does call, as
  // RunningFrameCallsInOrder lists.
  EXPECT_EQ(calls(0x0091B0), 0);
  EXPECT_EQ(calls(0x0093E4), 0);
  EXPECT_EQ(calls(0x0252CC), 0);
  EXPECT_EQ(calls(0x00E418), 0);
  EXPECT_EQ(pairs_of(0x00D644),
            (Pairs{{0x00D644, 0x00DCDE}, {0x00D644, 0x00DCEE}, {0x00D644, 0x00DCDE}, {0x00D644, 0x00DCEE},
                   {0x00D644, 0x00DCDE}, {0x00D644, 0x00DCEE}}));
  EXPECT_EQ(ram16(gram::finish_countdown), 7) << "a running finish countdown keeps counting";
  EXPECT_EQ(ram16(gram::sfx_hold_counter), 0) << "and stops at 0";
  EXPECT_EQ(calls(0x00DFFA), 3);
}

TEST_F(RaceStateFrames, NoPauseBeforeRacePhase100) {
  // The limit is 0x64, which is 100 in decimal; 0x0063 and 0x0064 test both sides of it. The
  // default phase of start(), 0x0100, is already beyond it.
  for (uint16_t phase : {0x0000, 0x0063, 0x0064, 0x0100}) {
    SCOPED_TRACE(phase);
    start(0, phase);
    step(BTN_START);
    EXPECT_EQ(ram16(gram::pause_flag), phase >= 0x0064 ? 1 : 0);
  }
}

// ---------------------------------------------------------------- demonstration

TEST_F(RaceStateFrames, DemonstrationEndsAtFrame1000OrAtAStartBit) {
  start();
  gb_ram16(gram::demo_mode, 0xFFFF);
  // Three frames bring the timer from 997 to 1000, so race_over is due on the third and not
  // before.
  gb_ram16(gram::demo_timer, 997);
  std::vector<uint16_t> over;
  for (int i = 0; i < 3; ++i) {
    step();
    over.push_back(ram16(gram::race_over));
  }
  EXPECT_EQ(over, (std::vector<uint16_t>{0, 0, 1}));
  // A Start bit of player 2 (one-player race): the countdown starts one frame
  // after the press, race_over one frame after that; there is no pause.
  for (bool p2 : {false, true}) {
    start();
    gb_ram16(gram::demo_mode, 1);
    step(p2 ? 0 : BTN_START, p2 ? BTN_START : 0);
    if (p2) gb_ram8(kP2 + gram::pr_pad_state, 0x80);  // pad 2 is not read: its byte as the handler left it
    // 0xFFFF is the countdown's idle value. The next frame sets it to 0, which is an expired
    // countdown, and so race_over follows a frame later without the usual wait.
    EXPECT_EQ(ram16(gram::finish_countdown), 0xFFFF);
    EXPECT_EQ(ram16(gram::pause_flag), 0);
    step();
    EXPECT_EQ(ram16(gram::finish_countdown), 0);
    EXPECT_EQ(ram16(gram::race_over), 0);
    step();
    EXPECT_EQ(ram16(gram::race_over), 1);
  }
}

// ---------------------------------------------------------------- start countdown

TEST_F(RaceStateFrames, WaitsRequestTheirEffectAndStepAfterTheirTimer) {
  // The timer drops by one per frame and the index steps when it reaches 0; a start value of 0
  // wraps and takes 256 frames. Effect 24 is due when 19 is left: 60 - 41 = 19 and 256 - 237 = 19,
  // and a timer that starts at 19 or less never gets there. Effect 25 is due at 0, on the frame of
  // the step.
  struct Case {
    uint8_t index;  // 9: a wait with effect 24, 3: with effect 25, 11: a plain wait
    uint8_t timer;
    int steps_on;                        // frame of the index step
    // Each pair holds the frame number and a packed value: the effect number in the top byte, the
    // player record's address below it.
    std::vector<std::pair<int, uint32_t>> effects;
  } const cases[] = {
      {9, 60, 60, {{41, 24u << 24 | kP2}}}, {9, 20, 20, {{1, 24u << 24 | kP2}}}, {9, 21, 21, {{2, 24u << 24 | kP2}}},
      {9, 19, 19, {}}, {9, 1, 1, {}}, {9, 0, 256, {{237, 24u << 24 | kP2}}},
      {3, 30, 30, {{30, 25u << 24 | kP2}}}, {3, 1, 1, {{1, 25u << 24 | kP2}}}, {3, 0, 256, {{256, 25u << 24 | kP2}}},
      {11, 50, 50, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.index) << " " << int(c.timer));
    start(0, 0xFF06);
    gb_ram8(gram::race_start_state, c.index);
    gb_ram8(gram::start_state_timer, c.timer);
    int stepped = 0, n = 0;
    std::vector<std::pair<int, uint32_t>> effects;
    // The capture of prev takes the observer already installed before this one replaces it, and
    // calling it first keeps that one working. n is captured by reference, so a recorded effect
    // carries the number of the frame being run.
    g_gb_call_observer = [&, prev = g_gb_call_observer](const GbCallRecord& r) {
      if (prev) prev(r);
      if (r.address == 0x025114) effects.emplace_back(n, (r.cpu.D[0] & 0xFF) << 24 | r.cpu.A[4]);
    };
    // The limit of 300 leaves room for the longest wait, 256 frames.
    for (n = 1; n <= 300 && !stepped; ++n) {
      frame();
      if (ram8(gram::race_start_state) != c.index) stepped = n;
    }
    EXPECT_EQ(stepped, c.steps_on);
    EXPECT_EQ(effects, c.effects);
    EXPECT_EQ(ram8(gram::race_start_state), c.index - 1);
    EXPECT_EQ(ram8(gram::start_state_timer), 0);
    EXPECT_EQ(ram16(gram::race_phase), 0xFF06);
  }
}

TEST_F(RaceStateFrames, CatchUpEndsWhenEveryActivePlayerHasReachedItsPosition) {
  // The gap closes by 4000 a frame, and a player has arrived once less than 4000 was left: 3999
  // ends on frame 1, while exactly 4000 needs frame 2. In general the frame is d / 4000 rounded
  // down, plus 1, for the larger gap of the active players; 99999 for player 2 does not count in a
  // one-player race.
  struct Case {
    uint16_t two;
    uint32_t d1, d2;  // +0 - +8 of each player
    int ends_on;
  } const cases[] = {
      {0, 0, 99999, 1}, {0, 3999, 0, 1}, {0, 4000, 0, 2}, {0, 4001, 0, 2}, {0, 12000, 0, 4}, {0, 12001, 0, 4},
      {1, 0, 8000, 3}, {1, 8001, 0, 3}, {1, 4000, 4000, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.two << " " << c.d1 << " " << c.d2);
    start(c.two, 0xFF06);
    gb_ram8(gram::race_start_state, 12);
    gb_ram32(kP1 + 0, 0x00120000), gb_ram32(kP1 + 8, 0x00120000 - c.d1);
    gb_ram32(kP2 + 0, 0x00340000), gb_ram32(kP2 + 8, 0x00340000 - c.d2);
    int ended = 0;
    for (int n = 1; n <= 10 && !ended; ++n) {
      frame();
      if (ram8(gram::race_start_state) == 11) ended = n;
    }
    EXPECT_EQ(ended, c.ends_on);
    // The timer is loaded for the plain wait at index 11, which comes next.
    EXPECT_EQ(ram8(gram::start_state_timer), 50);
    // The position ends exactly on its target even when the gap is no multiple of 4000, as with
    // 12001.
    EXPECT_EQ(ram32(kP1 + 8), 0x00120000u);
    if (c.two) {
      EXPECT_EQ(ram32(kP2 + 8), 0x00340000u);
    }
  }
}

TEST_F(RaceStateFrames, MessagesThenTheStartThenRacing) {
  start(1, 0xFF06);
  gb_ram8(gram::race_start_state, 4);
  frame();  // message 8
  EXPECT_EQ(ram8(gram::race_start_state), 3);
  EXPECT_EQ(ram8(gram::start_state_timer), 30);
  const std::vector<GbCallRecord> shown = records_of(0x0102DC);
  // ASSERT rather than EXPECT, because the loop below indexes two records.
  ASSERT_EQ(shown.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const GbCallRecord& r = shown[i];
    EXPECT_EQ(r.cpu.D[0] & 0xFFFF, 8u);
    EXPECT_EQ(r.cpu.D[1] & 0xFFFF, 0u);
    EXPECT_EQ(r.cpu.A[4], i ? kP2 : kP1);
    EXPECT_EQ(r.ret, i ? 0x00DE04u : 0x00DDEEu);
  }
  gb_ram8(gram::race_start_state, 0);
  // Clearing the log here limits the lists below to the calls of the start frame and the racing
  // frame after it.
  gb_calls_reset();
  doubles();
  frame();  // the start
  EXPECT_EQ(ram16(gram::race_phase), 0);
  // The index counts down from 0 and wraps to 0xFF, where it stays while racing.
  EXPECT_EQ(ram8(gram::race_start_state), 0xFF);
  EXPECT_EQ(pairs_of(0x00D492), (Pairs{{0x00D492, 0x00DE5E}, {0x00D492, 0x00DE74}}));
  EXPECT_EQ(calls(0x00E418), 0);
  frame();  // racing
  EXPECT_EQ(ram16(gram::race_phase), 1);
  EXPECT_EQ(ram8(gram::race_start_state), 0xFF);
  EXPECT_EQ(pairs_of(0x00E418), (Pairs{{0x00E418, 0x00DF6A}}));
  EXPECT_EQ(pairs_of(0x00E22C), (Pairs{{0x00E22C, 0x00DF80}})) << "through the branch at $00E1DE";
}

// ---------------------------------------------------------------- racing and the finish

TEST_F(RaceStateFrames, FinishTestResultTimesRaceOver) {
  // The race ends when every active player has a nonzero status and speed 0. The result is 2 if
  // one of them is placed 10th or better, and 1 otherwise: 12 and 3 give 2, 12 and 11 give 1.
  // Result 2 takes a frame longer, since the countdown of 150 is loaded on frame 2, reaches 0 on
  // frame 152 and sets race_over on 153.
  struct Case {
    uint16_t two;
    uint16_t status1, speed1, pos1, status2, speed2, pos2;
    uint16_t result;  // race_finish_state after the first frame
    int over_on;      // frame that sets race_over (0: none within 200)
  } const cases[] = {
      {0, 1, 0, 11, 0, 0, 0, 1, 152}, {0, 2, 0, 10, 0, 0, 0, 2, 153}, {0, 2, 0, 0, 0, 0, 0, 2, 153},
      {0, 1, 3, 1, 0, 0, 0, 0, 0},    {1, 1, 0, 1, 0, 0, 1, 0, 0},     {1, 1, 0, 11, 2, 4, 1, 0, 0},
      {1, 1, 0, 12, 2, 0, 3, 2, 153}, {1, 1, 0, 12, 2, 0, 11, 1, 152},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.two << " " << c.status1 << " " << c.pos1 << " " << c.pos2);
    start(c.two);
    gb_ram16(kP1 + gram::pr_status, c.status1), gb_ram16(kP1 + gram::pr_speed, c.speed1);
    gb_ram16(kP1 + gram::pr_race_position, c.pos1);
    gb_ram16(kP2 + gram::pr_status, c.status2), gb_ram16(kP2 + gram::pr_speed, c.speed2);
    gb_ram16(kP2 + gram::pr_race_position, c.pos2);
    frame();
    EXPECT_EQ(ram16(gram::race_finish_state), c.result);
    int over = 0;
    for (int n = 2; n <= 200 && !over; ++n) {
      frame();
      if (ram16(gram::race_over)) over = n;
    }
    EXPECT_EQ(over, c.over_on);
    if (c.result == 2) {
      // State 2 lasts for a single frame, the one that confirms the finish, and then becomes 3.
      EXPECT_EQ(ram16(gram::race_finish_state), 3);
    }
  }
}

TEST_F(RaceStateFrames, RacePhaseClockAndFiveFrameCounter) {
  start(0, 0x01FE);
  gb_ram32(gram::race_clock, 0);
  gb_ram32(gram::five_frame_counter, 0x00070003);
  std::vector<uint16_t> phase;
  std::vector<uint32_t> five;
  for (int i = 0; i < 3; ++i) {
    frame();
    phase.push_back(ram16(gram::race_phase));
    five.push_back(ram32(gram::five_frame_counter));
  }
  // The phase goes from 0x01FF back to 0x0100, not to 0 or 0x0200, so it stays above the limit for
  // pausing.
  EXPECT_EQ(phase, (std::vector<uint16_t>{0x01FF, 0x0100, 0x0101}));
  // The low word counts 0 to 4 and carries into the high word: 0x00070004 is followed by
  // 0x00080000.
  EXPECT_EQ(five, (std::vector<uint32_t>{0x00070004, 0x00080000, 0x00080001}));
  // 0xD555 is about 5/6 of 0x10000, so 60 frames at 60 Hz add nearly as much as 50 whole units at
  // 50 Hz. The clock thus runs at the same speed on both.
  EXPECT_EQ(ram32(gram::race_clock), 3u * 0xD555) << "the emulated VDP's 50 Hz bit is 0";
  EXPECT_EQ(ram16(gram::pal_flag), 0);
  // With pal_flag preset, the racing state on its own adds one whole unit.
  start();
  gb_ram16(gram::pal_flag, 1);
  // The fraction is full, so adding even part of a unit would change the low word; a whole unit
  // leaves FFFF there and turns 5 into 6.
  gb_ram32(gram::race_clock, 0x0005FFFF);
  ASSERT_EQ(gb_call(0x00DF36, GB_TRANSLATED), 0);
  EXPECT_EQ(ram32(gram::race_clock), 0x0006FFFFu);
}

TEST_F(RaceStateFrames, TailPacksLateralLongsUntilRaceOver) {
  start();
  gb_ram16(gram::player_tags, 0), gb_ram16(gram::player_tags + 2, 1);
  gb_ram16(kP1 + gram::pr_lateral, 0x1234), gb_ram16(kP1 + gram::pr_physics_low, 0xABCD);
  gb_ram16(kP1 + gram::pr_physics_high, 0x5678);
  gb_ram16(kP2 + gram::pr_lateral, 0xFEDC), gb_ram16(kP2 + gram::pr_physics_low, 0x0003);
  gb_ram16(kP2 + gram::pr_physics_high, 0x00FF);
  frame();
  EXPECT_EQ(ram32(kP1 + gram::pr_lateral_packed), 0x123456CCu);
  EXPECT_EQ(ram32(kP2 + gram::pr_lateral_packed), 0xFEDC0001u) << "player 2's also in a one-player race";
  gb_ram16(gram::finish_countdown, 1);
  // The lateral value forms the upper word of the packed long, so changing it before a frame shows
  // whether that frame still packed.
  gb_ram16(kP1 + gram::pr_lateral, 0x1111);
  frame();  // countdown 1 -> 0, still packed
  EXPECT_EQ(ram32(kP1 + gram::pr_lateral_packed), 0x111156CCu);
  EXPECT_EQ(ram16(gram::race_over), 0);
  gb_ram16(kP1 + gram::pr_lateral, 0x2222);
  // Starting from 4 shows that race_over is incremented, not set to 1, and that this happens once:
  // three frames give 5 and not 7.
  gb_ram16(gram::race_over, 4);
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_EQ(ram16(gram::race_over), 5);
  EXPECT_EQ(ram32(kP1 + gram::pr_lateral_packed), 0x111156CCu) << "frozen from the race_over frame on";
  EXPECT_EQ(ram16(gram::finish_countdown), 0);
}

TEST_F(RaceStateFrames, UpCountersRunOnceStarted) {
  start();
  gb_ram16(kP1 + gram::pr_up_counter, 0xFFFE);
  gb_ram16(kP2 + gram::pr_up_counter, 0);
  std::vector<uint16_t> p1;
  for (int i = 0; i < 3; ++i) {
    frame();
    p1.push_back(ram16(kP1 + gram::pr_up_counter));
  }
  // Zero means stopped: the counter runs through 0xFFFF, wraps to 0 and stays there, just like
  // player 2's, which was never started.
  EXPECT_EQ(p1, (std::vector<uint16_t>{0xFFFF, 0, 0}));
  EXPECT_EQ(ram16(kP2 + gram::pr_up_counter), 0);
}

TEST_F(RaceStateFrames, RaceStartStateLatchesTheVideoBitAndRunsThePipelines) {
  start(1);
  // Neither 0 nor 1, so the 0 expected afterwards must have been written by the start state.
  gb_ram16(gram::pal_flag, 0x5555);
  ASSERT_EQ(gb_call(0x00DAE8, GB_TRANSLATED), 0);
  EXPECT_EQ(ram16(gram::pal_flag), 0);
  EXPECT_EQ(gb_call_pairs(), (Pairs{{0x00D98A, 0x00DAF8}, {0x00CD84, 0x00DAFC}, {0x00CD76, 0x00DB00}}));
}

TEST_F(RaceStateFrames, RunningFrameCallsInOrder) {
  start(1);
  frame();
  EXPECT_EQ(gb_call_pairs(), (Pairs{{0x0252CC, 0x00DCFE}, {0x0091B0, 0x00DD02}, {0x0093E4, 0x00DD06},
                                    {0x00E418, 0x00DF6A}, {0x00D98A, 0x00DF6E}, {0x00CD84, 0x00DF78},
                                    {0x00CD76, 0x00DF7C}, {0x00E22C, 0x00DF80}, {0x00E348, 0x00DF88},
                                    {0x00E082, 0x00E076}, {0x00E082, 0x00DF8C}, {0x00DFFA, 0x00DF90}}));
  const std::vector<GbCallRecord> steps = records_of(0x00E082);
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].cpu.A[4], kP1);
  // The first step is called from within the per-player routine and returns to $00E076. The second
  // is reached by falling through, so its return address is the one left by the racing state's own
  // call, $00DF8C.
  EXPECT_EQ(steps[1].cpu.A[4], kP2) << "player 2's step runs by falling into it";
  // After the finish: no engine sound; the finish-confirm and after-finish states.
  start();
  gb_ram16(gram::race_finish_state, 2);
  frame();
  EXPECT_EQ(gb_call_pairs(), (Pairs{{0x0091B0, 0x00DD02}, {0x0093E4, 0x00DD06}, {0x00E418, 0x00DF26},
                                    {0x00D98A, 0x00DF2A}, {0x00DFFA, 0x00DF90}}));
  EXPECT_EQ(ram16(gram::finish_countdown), 150);
  // Finish state 2 has just become 3, and the log is cleared so that the after-finish frame is
  // compared by itself. It makes the same calls from other places, $00DF30 and $00DF34.
  gb_calls_reset();
  doubles();
  frame();
  EXPECT_EQ(gb_call_pairs(), (Pairs{{0x0091B0, 0x00DD02}, {0x0093E4, 0x00DD06}, {0x00E418, 0x00DF30},
                                    {0x00D98A, 0x00DF34}, {0x00DFFA, 0x00DF90}}));
  // In a demonstration the per-player steps of the racing state do not run.
  start(1);
  gb_ram16(gram::demo_mode, 1);
  frame();
  EXPECT_EQ(calls(0x00E082), 0);
  EXPECT_EQ(calls(0x00E348), 1);
}

// ---------------------------------------------------------------- a whole race

TEST_F(RaceStateFrames, AWholeRaceFromTheFirstStartStateToRaceOver) {
  start(0, 0xFF06);
  // A gap of 8000 gives the 3 catch-up frames in the sum below: 8000 / 4000 + 1.
  gb_ram32(kP1 + 0, 0x00100000), gb_ram32(kP1 + 8, 0x00100000 - 8000);
  // The miss counter is global, so the race is judged by the difference.
  const uint64_t misses = g_miss_count_any;
  int frames = 0, racing_from = 0, over_on = 0;
  for (; frames < 600 && !over_on; ++frames) {
    frame();
    // The phase is negative as a word (0xFF06) until the start sets it to 0, so bit 15 going clear
    // marks the start frame itself.
    if (!racing_from && !(ram16(gram::race_phase) & 0x8000)) racing_from = frames + 1;
    // Written after frame 300, so frame 301 is the first to see the finish.
    if (racing_from && frames + 1 == racing_from + 30) {  // player 1 finishes 5th and stops
      gb_ram16(kP1 + gram::pr_status, 2);
      gb_ram16(kP1 + gram::pr_race_position, 5);
    }
    if (ram16(gram::race_over)) over_on = frames + 1;
  }
  // Catch-up 3, wait 50, message, wait 60, message, wait 60, message, wait 60,
  // message 8, wait 30, timer, index step, start: 270 frames.
  EXPECT_EQ(racing_from, 270);
  // 5th place gives result 2, whose race_over comes on frame 153 counted from the one that sees
  // the finish, or 152 frames later: 270 + 31 + 152 = 453.
  EXPECT_EQ(over_on, racing_from + 31 + 152);
  EXPECT_EQ(g_miss_count_any - misses, 0u) << "a race state address missed the dispatcher";
  std::vector<uint32_t> messages, effects;
  for (const GbCallRecord& r : g_gb_call_log) {
    if (r.address == 0x0102DC) messages.push_back(r.cpu.D[0] & 0xFFFF);
    if (r.address == 0x025114) effects.push_back((r.cpu.D[0] & 0xFF) << 24 | r.cpu.A[4]);
  }
  // In a one-player race a message is shown once, not once per player. Effect 24 comes from the
  // three 60-frame waits and effect 25 from the 30-frame one; the 50-frame wait requests none.
  EXPECT_EQ(messages, (std::vector<uint32_t>{5, 6, 7, 8}));
  EXPECT_EQ(effects, (std::vector<uint32_t>{24u << 24 | kP2, 24u << 24 | kP2, 24u << 24 | kP2, 25u << 24 | kP2}));
}

}  // namespace
