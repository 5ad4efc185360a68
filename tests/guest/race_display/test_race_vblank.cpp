// The race vertical-interrupt handler: entered with an exception frame
// against its reference listing on the interpreter (spans allowed and
// refused), and what it does on race fixtures: the frame and spare paths,
// the palette wait and flush, player 2's window or the dashboard, the flash
// and indicator colours, the line tables left for the horizontal routine, the
// sound ticks with the game layer's hook, the palette work, the peak, the
// uploaded positions and view flags, the pad bytes, the registers and the
// vector long; and under real delivery on the game coroutine.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cart_guest_race_display.h"
#include "game/qd2_game.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guest/race_display/race_display.h"
#include "guestbench/boot_bench.h"
#include "guestbench/call_log.h"
#include "guestbench/gb_trace.h"
#include "guestbench/guestbench.h"
#include "runtime/cpu.h"
#include "runtime/glue.h"
#include "runtime/m68k_access.h"
#include "runtime/machine.h"

namespace {

constexpr auto kTable = guest_merge_tables(kRaceDisplayDispatch);
constexpr uint32_t kHandler = 0x004714;
constexpr uint32_t kSp = 0xFFFE00;
constexpr uint32_t kP1 = gram::player1_record, kP2 = gram::player2_record;
constexpr uint32_t kFlashPattern = 0x0049BC;
// The four scanline tables; a frame upload exchanges the low words of the
// first two pointers and of the last two.
constexpr uint32_t kHintTable = 0xFF44EA, kLineTable = 0xFF4B8A, kTable3 = 0xFF522A, kAltTable = 0xFF58CA;
constexpr uint32_t kSecondView = 0x0340;
constexpr uint32_t kPosition1 = 0x00123456, kPosition2 = 0x0034ABCD;
constexpr uint16_t kBaseColour = 0x0E0E;
// Callees that stand in as a lone RTS in the cartridge and as recorders here.
constexpr uint32_t kRecorded[] = {0x00665A, 0x00DB02, 0x070010, 0x07001C};
constexpr uint32_t kHookSites[] = {0x0048E2, 0x0048EA};

uint8_t ram8(uint32_t a) { return uint8_t(m68k_read8(a)); }
uint16_t ram16(uint32_t a) { return uint16_t(m68k_read16(a)); }
uint32_t ram32(uint32_t a) { return m68k_read32(a); }

// What a vertical interrupt finds.
struct Race {
  bool ready = false, two = false;
  uint8_t pending = 0;                  // palette_upload_pending
  uint16_t fade_state = 0, fade_mode = 0, paused = 0, phase = 0;
  uint16_t flash = 0;
  uint8_t p2_ready = 0;
  uint16_t p2_request = 0;              // first word of player 2's sized pattern request
  uint16_t passes = 0;                  // hud_pass_count: 0 leaves the dashboard driver idle
  uint16_t count = 1;                   // race_vblank_count before (+1: even, the palette work's turn)
  uint16_t sound = 0, demo = 1;         // the demonstration word keeps the sound ticks off
  uint16_t shown1 = 0xFFFF, shown2 = 0xFFFF, request1 = 0, request2 = 0;
  uint8_t alt1 = 0, alt2 = 0;
  int32_t ahead1 = 0, ahead2 = 0;       // PlayerRecord +8 minus uploaded_position
  uint16_t peak = 0;
  uint16_t sprite_bytes = 0;            // the frame upload's sprite-table amount
};

// Player 2's sized pattern request: a 16-word transfer from $FF9000.
void p2_request(uint16_t first) {
  gb_ram16(gram::view_pattern_request_p2, first);
  gb_ram32(gram::view_pattern_request_p2 + 2, 0x93109400);
  gb_ram16(gram::view_pattern_request_p2 + 6, 0x0020);
  gb_ram32(gram::view_pattern_request_p2 + 8, 0x95009648);
}

// The race machine: registers seeded, SR $2300 in the exception frame, A6 the
// data port, register 1's shadow $8124, one queued CRAM transfer of the
// palette buffer, the line-table pointers, positions, pads and the words of `r`.
void machine(const Race& r, uint32_t seed) {
  gb_seed_registers(seed, kSp, 0x2300);
  g_cpu.A[6] = 0xC00000;
  gb_push_exception_frame(0x2300);
  gb_ram16(gram::vdp_reg1_shadow, 0x8124);
  m68k_write16(0xC00004, 0x8124);
  m68k_write16(0xC00004, 0x8F02);
  for (uint32_t i = 0; i < 64; ++i) gb_ram16(gram::palette_buffer + 2 * i, uint16_t((i * 0x0123) & 0x0EEE));
  gb_ram32(gram::dma_queue_ptr, 0x00010000);
  gb_ram32(gram::dma_queue_ring, 0x93409400);
  gb_ram32(gram::dma_queue_ring + 4, 0x95A39680);
  gb_ram16(gram::dma_queue_ring + 8, 0x977F);
  gb_ram16(gram::dma_queue_ring + 10, 0xC000);
  gb_ram16(gram::dma_queue_ring + 12, 0x0080);
  gb_ram16(gram::vblank_counter, 0x1234);
  gb_ram16(gram::race_vblank_count, r.count);
  gb_ram8(gram::race_frame_ready, r.ready ? 1 : 0);
  gb_ram8(gram::race_vblank_tick, 0xFF);
  gb_ram16(gram::frame_ready_snapshot, 0x5A5A);
  gb_ram16(gram::vblank_dma_tally, 0x1111);
  gb_ram16(gram::vblank_dma_tally_p1, 0x2222);
  gb_ram16(gram::vblank_dma_tally_p2, 0x3333);
  gb_ram16(gram::vblank_dma_peak, r.peak);
  gb_ram16(gram::sprite_dma_request, r.sprite_bytes);
  gb_ram8(gram::palette_upload_pending, r.pending);
  gb_ram16(gram::race_fade_state, r.fade_state);
  gb_ram16(gram::race_fade_mode, r.fade_mode);
  gb_ram16(gram::pause_flag, r.paused);
  gb_ram16(gram::race_phase, r.phase);
  gb_ram16(gram::flash_countdown, r.flash);
  gb_ram16(gram::flash_base_colour, kBaseColour);
  gb_ram8(gram::p2_view_ready, r.p2_ready);
  p2_request(r.p2_request);
  gb_ram16(gram::hud_pass_count, r.passes);
  gb_ram16(gram::hud_upload_turn, 0x0010);
  gb_ram16(gram::two_player_flag, r.two ? 1 : 0);
  gb_ram16(gram::sound_mode, r.sound);
  gb_ram16(gram::demo_mode, r.demo);
  gb_ram16(gram::indicator_shown, r.shown1);
  gb_ram16(gram::indicator_shown_p2, r.shown2);
  gb_ram16(kP1 + gram::pr_indicator_request, r.request1);
  gb_ram16(kP2 + gram::pr_indicator_request, r.request2);
  gb_ram32(gram::hint_table_ptr, kHintTable);
  gb_ram32(gram::scanline_table_ptr, kLineTable);
  gb_ram32(gram::scanline_table3_ptr, kTable3);
  gb_ram32(gram::hint_alt_table_ptr, kAltTable);
  gb_ram32(gram::hint_second_view_offset, kSecondView);
  gb_ram32(gram::hint_line_table_ptr, 0x00DEAD00);
  gb_ram8(gram::alt_table_flags, r.alt1);
  gb_ram8(gram::alt_table_flags + 1, r.alt2);
  gb_ram32(kP1 + gram::pr_position_copy, kPosition1);
  gb_ram32(kP2 + gram::pr_position_copy, kPosition2);
  gb_ram32(kP1 + gram::pr_uploaded_position, kPosition1 - uint32_t(r.ahead1));
  gb_ram32(kP2 + gram::pr_uploaded_position, kPosition2 - uint32_t(r.ahead2));
  gb_ram8(kP1 + gram::pr_pad_bits, 0x5A);
  gb_ram8(kP2 + gram::pr_pad_bits, 0xA5);
  gb_ram8(kP1 + gram::pr_pad_state, 0x01);
  gb_ram8(kP2 + gram::pr_pad_state, 0x02);
  gb_ram32(gram::vint_target, kHandler);
  gb_ram16(gram::vint_trampoline, 0x4EF9);
  gb_use_hook_sites(kHookSites, uint32_t(std::size(kHookSites)));
}

// Every recorded callee returns at once (as the cartridge's stand-ins do).
void doubles() {
  gb_calls_reset();
  gb_record_calls(std::vector<uint32_t>(std::begin(kRecorded), std::end(kRecorded)), GbPass::kReturn);
}

struct PortLog {
  std::vector<uint16_t> control;  // words written to the control port (longs as two words)
  std::vector<uint16_t> data;     // words written to the data port
  std::vector<uint16_t> bus;      // words written to $A11100
};

PortLog run_traced(const Race& r, uint32_t seed = 1) {
  gb_reset();
  machine(r, seed);
  doubles();
  gb_trace_start();
  gb_trace_window(0xC00000, 0xC0001F);
  EXPECT_EQ(gb_enter(kHandler, GB_TRANSLATED), 0);
  PortLog log;
  for (const GbTraceEntry& e : gb_trace()) {
    if (!e.write) continue;
    if (e.address == 0xC00004) {
      if (e.size == 4) log.control.push_back(uint16_t(e.value >> 16));
      log.control.push_back(uint16_t(e.value));
    } else if (e.address == 0xC00000) {
      if (e.size == 4) log.data.push_back(uint16_t(e.value >> 16));
      log.data.push_back(uint16_t(e.value));
    } else if (e.address == 0xA11100) {
      log.bus.push_back(uint16_t(e.value));
    }
  }
  gb_trace_stop();
  return log;
}

int calls_to(uint32_t address) {
  int n = 0;
  for (const GbCallRecord& c : g_gb_call_log) n += c.address == address;
  return n;
}

// The CRAM writes of a run: (colour, value) in order, from the control and
// data words (a CRAM write command $C0nn0000 followed by one data word).
std::vector<std::pair<int, uint16_t>> cram_writes(const PortLog& log) {
  std::vector<std::pair<int, uint16_t>> out;
  size_t d = 0;
  for (size_t i = 0; i + 1 < log.control.size(); ++i)
    if ((log.control[i] & 0xC000) == 0xC000 && log.control[i + 1] == 0x0000 && d < log.data.size())
      out.emplace_back((log.control[i] & 0x7F) / 2, log.data[d++]);
  return out;
}

class RaceVblank : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(gb_setup_cart(kCart_guest_race_display_path, kTable.data(), kTable.size())); }
  void TearDown() override {
    gb_allow_spans();
    gb_calls_reset();
    g_gb_hook_forward = nullptr;
    gb_reset();
    apply_race_sound(0);
  }
};

// ---------------------------------------------------------------- against the listing

TEST_F(RaceVblank, EveryPathAgreesWithItsListing) {
  const Race cases[] = {
      {.ready = true},
      {.ready = true, .two = true, .alt1 = 0xFF, .alt2 = 0xFF, .sprite_bytes = 0x0280},
      {.pending = 0xFF, .fade_state = 1, .count = 0},
      {.pending = 0xFF, .fade_state = 0xFFFF, .request1 = 1},
      {.fade_state = 0xFFFF, .flash = 4, .p2_ready = 0xFF, .passes = 2},
      {.flash = 1, .passes = 2, .shown1 = 0xFFFF, .request1 = 1, .request2 = 0},
      {.flash = 33, .p2_ready = 0xFF, .p2_request = 0x8A00, .passes = 2, .shown2 = 0, .request2 = 0},
      {.flash = 6, .p2_ready = 0xFF, .passes = 2, .shown1 = 0, .request1 = 0xFFFF},
      {.fade_mode = 1, .flash = 9, .request1 = 1},
      {.paused = 2, .flash = 9, .shown2 = 0},
      {.phase = 0xFF06, .flash = 2, .request1 = 1, .request2 = 1},
      {.two = true, .ahead1 = 0x4000, .ahead2 = 0x4001},
      {.two = true, .alt1 = 0xFF, .ahead1 = -5, .ahead2 = 0x7FFF0000},
      {.two = true, .sound = 0, .demo = 0, .alt2 = 0xFF},
      {.fade_state = 2, .count = 3, .sound = 1, .demo = 0},
      {.pending = 0, .fade_state = 2, .count = 4},
  };
  uint32_t seed = 1;
  for (const Race& c : cases)
    for (bool refuse : {false, true}) {
      SCOPED_TRACE("case " + std::to_string((seed + 1) / 2) + (refuse ? ", spans refused" : ""));
      EXPECT_EQ(gb_differential(kHandler,
                                [&] {
                                  machine(c, seed);
                                  doubles();
                                  if (refuse) gb_refuse_spans();
                                },
                                true),
                "");
      gb_allow_spans();
      ++seed;
    }
}

// ---------------------------------------------------------------- the two kinds of run

// A frame VBlank: the upload, none of the spare work, the ready byte cleared,
// the positions as they were before the race logic ran.
TEST_F(RaceVblank, FrameVblankUploadsAndSkipsTheSpareWork) {
  Race r{.ready = true, .pending = 0xFF, .flash = 5, .p2_ready = 0xFF, .p2_request = 0x8A00, .passes = 2,
         .request1 = 1, .alt1 = 0xFF, .alt2 = 0xFF, .sprite_bytes = 0x0100};
  gb_reset();
  machine(r, 2);
  doubles();
  uint32_t seen_position = 0, seen_vector = 0;
  g_gb_call_observer = [&](const GbCallRecord& c) {
    if (c.address != 0x00DB02) return;
    seen_position = ram32(kP1 + gram::pr_uploaded_position);
    seen_vector = ram32(gram::vint_target);
    gb_ram32(kP1 + gram::pr_position_copy, 0x00777777);  // the race logic moves the car
  };
  ASSERT_EQ(gb_enter(kHandler, GB_TRANSLATED), 0);
  EXPECT_EQ(ram8(gram::race_frame_ready), 0);
  EXPECT_EQ(ram16(gram::frame_ready_snapshot), 0x0100) << "ready byte 1, tick $FF + 1";
  EXPECT_EQ(seen_position, kPosition1);
  EXPECT_EQ(ram32(kP2 + gram::pr_uploaded_position), kPosition2);
  EXPECT_EQ(ram16(gram::alt_table_flags), 0);
  EXPECT_EQ(seen_vector, 0x000049CCu) << "the light path while the handler runs";
  // The upload's rows: 840 bytes of line scroll and the sprite table's amount.
  EXPECT_EQ(ram16(gram::vblank_dma_tally), 0x0348 + 0x0100);
  // None of steps 13-20.
  EXPECT_EQ(ram8(gram::palette_upload_pending), 0xFF);
  EXPECT_EQ(ram32(gram::dma_queue_ptr), 0x00010000u);
  EXPECT_EQ(ram16(gram::flash_countdown), 5);
  EXPECT_EQ(ram16(gram::indicator_shown), 0xFFFF);
  EXPECT_EQ(ram16(gram::hud_upload_turn), 0x0010);
  EXPECT_EQ(ram16(gram::view_pattern_request_p2), 0x8A00);
  EXPECT_EQ(calls_to(0x00DB02), 1);
}

// A spare VBlank with a palette pending: 577 passes of the wait (5,770
// cycles) between the test of the flag and the flush, whatever the fade
// state; the queue sent to CRAM, the colours placed, both indicators reset,
// nothing of steps 14-20.
TEST_F(RaceVblank, SparePaletteVblankWaitsThenFlushes) {
  for (uint16_t fade : {0x0000, 0x0001, 0xFFFF})
    for (bool refuse : {false, true}) {
      SCOPED_TRACE(std::to_string(fade) + (refuse ? " spans refused" : ""));
      gb_reset();
      machine({.pending = 0xFF, .fade_state = fade, .flash = 3, .p2_ready = 0xFF, .passes = 2, .count = 2,
               .shown1 = 0, .shown2 = 0, .request1 = 1, .request2 = 1},
              3);
      doubles();
      if (refuse) gb_refuse_spans();
      gb_trace_start();
      gb_trace_window(gram::dma_queue_ptr, gram::palette_upload_pending);
      ASSERT_EQ(gb_enter(kHandler, GB_TRANSLATED), 0);
      gb_allow_spans();
      uint32_t tested = 0, flushed = 0;
      for (const GbTraceEntry& e : gb_trace()) {
        if (e.address == gram::palette_upload_pending && !e.write && !tested) tested = e.cycle;
        if (e.address == gram::dma_queue_ptr && !e.write && !flushed) flushed = e.cycle;
      }
      gb_trace_stop();
      EXPECT_EQ(flushed - tested, 12u + 10u + 8u + 5770u) << "TST.B, BEQ.S, MOVE.W, 577 DBF passes";
      EXPECT_EQ(ram16(gram::dma_queue_count), 0) << "queue emptied";
      for (uint32_t i = 0; i < 64; ++i) {
        if (i == 7 || i == 23 || i == 26) continue;  // the indicators and the colour step's
        EXPECT_EQ(g_machine.vdp.cram[i], ram16(gram::palette_buffer + 2 * i)) << "colour " << i;
      }
      EXPECT_EQ(ram8(gram::palette_upload_pending), 0);
      EXPECT_EQ(ram16(gram::indicator_shown), 0xFFFF);
      EXPECT_EQ(ram16(gram::indicator_shown_p2), 0xFFFF);
      EXPECT_EQ(ram16(kP1 + gram::pr_indicator_request), 0);
      EXPECT_EQ(ram16(kP2 + gram::pr_indicator_request), 0);
      EXPECT_EQ(ram16(gram::flash_countdown), 3);
      EXPECT_EQ(ram16(gram::hud_upload_turn), 0x0010) << "no dashboard";
    }
}

// A negative fade state: only the common tail reaches the ports.
TEST_F(RaceVblank, NegativeFadeStateRunsOnlyTheTail) {
  const PortLog log = run_traced({.fade_state = 0xFFFF, .flash = 3, .p2_ready = 0xFF, .p2_request = 0x8A00,
                                  .passes = 2, .shown1 = 0, .request2 = 1});
  EXPECT_EQ(log.control, (std::vector<uint16_t>{0x8134, 0x8124, 0x8A00, 0x8014, 0x8164, 0x4000, 0x0010}));
  EXPECT_EQ(log.data, std::vector<uint16_t>{});
  EXPECT_EQ(log.bus, (std::vector<uint16_t>{0x0100, 0x0000}));
  EXPECT_EQ(ram16(gram::flash_countdown), 3);
  EXPECT_EQ(ram16(gram::hud_upload_turn), 0x0010);
  EXPECT_EQ(ram16(gram::view_pattern_request_p2), 0x8A00);
  EXPECT_EQ(ram16(gram::vdp_reg1_shadow), 0x8124) << "the display-on write leaves the shadow alone";
}

// Player 2's queued transfer and the dashboard exclude each other.
TEST_F(RaceVblank, PlayerTwoTransferOrDashboard) {
  const struct {
    uint8_t ready;
    uint16_t request;
    bool window, dashboard;
  } cases[] = {{0, 0x8A00, false, true}, {0xFF, 0, true, true}, {0xFF, 0x8A00, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.ready) * 0x10000 + c.request);
    run_traced({.p2_ready = c.ready, .p2_request = c.request, .passes = 2});
    EXPECT_EQ(ram16(gram::view_pattern_request_p2), c.window ? 0 : c.request) << "the window upload took it";
    EXPECT_EQ(ram16(gram::hud_upload_turn), c.dashboard ? 0x0011 : 0x0010);
  }
}

// ---------------------------------------------------------------- colours

// Colour 63: one step per spare VBlank from the pattern byte of the new count
// ((count >> 1) & 15): $0CCC where it is non-zero, the base colour where 0.
TEST_F(RaceVblank, FlashStepsColour63) {
  const auto expected = [](uint16_t after) {
    return m68k_read8(kFlashPattern + ((after >> 1) & 15)) ? uint16_t(0x0CCC) : kBaseColour;
  };
  const struct {
    Race r;
    bool steps;
  } cases[] = {
      {{.flash = 1}, true},   {{.flash = 33}, true},  {{.flash = 2}, true},        {{.flash = 3}, true},
      {{.flash = 9}, true},   {{.flash = 0}, false},  {{.fade_mode = 1, .flash = 5}, false},
      {{.paused = 1, .flash = 5}, false},             {{.phase = 0x8000, .flash = 5}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.r.flash);
    const PortLog log = run_traced(c.r);
    std::vector<std::pair<int, uint16_t>> want;
    if (c.steps) want.emplace_back(63, expected(uint16_t(c.r.flash - 1)));
    EXPECT_EQ(cram_writes(log), want);
    EXPECT_EQ(ram16(gram::flash_countdown), c.steps ? c.r.flash - 1 : c.r.flash);
  }
  // The fixture's pattern has both kinds of byte where the cases look.
  EXPECT_EQ(m68k_read8(kFlashPattern + 0), 0u);
  EXPECT_NE(m68k_read8(kFlashPattern + 1), 0u);
  EXPECT_NE(m68k_read8(kFlashPattern + 4), 0u);
  // The last step stays: the next VBlank leaves colour 63 alone.
  run_traced({.flash = 1});
  const uint16_t shown = g_machine.vdp.cram[63];
  EXPECT_EQ(shown, kBaseColour);
  machine({}, 1);
  doubles();
  gb_ram16(gram::flash_countdown, 0);
  ASSERT_EQ(gb_enter(kHandler, GB_TRANSLATED), 0);
  EXPECT_EQ(g_machine.vdp.cram[63], shown);
}

// Indicator colours 7 and 23 change only when their requests do.
TEST_F(RaceVblank, IndicatorsFollowTheirRequests) {
  const struct {
    uint16_t request, shown;
    int colour;          // written colour value, -1 none
    uint16_t shown_after;
  } cases[] = {
      {0, 0x0000, 0x000A, 0xFFFF}, {0, 0xFFFF, -1, 0xFFFF},    {0, 0x8000, -1, 0x8000},
      {1, 0xFFFF, 0x000E, 0x0000}, {0xFFFF, 0x0001, 0x000E, 0}, {1, 0x0000, -1, 0x0000},
  };
  for (int player = 0; player < 2; ++player)
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(player) + ": request " + std::to_string(c.request) + " shown " +
                   std::to_string(c.shown));
      Race r;
      (player ? r.request2 : r.request1) = c.request;
      (player ? r.shown2 : r.shown1) = c.shown;
      const PortLog log = run_traced(r);
      std::vector<std::pair<int, uint16_t>> want;
      if (c.colour >= 0) want.emplace_back(player ? 23 : 7, uint16_t(c.colour));
      EXPECT_EQ(cram_writes(log), want);
      EXPECT_EQ(ram16(player ? gram::indicator_shown_p2 : gram::indicator_shown), c.shown_after);
      // The next VBlank with the same request writes nothing.
      Race again = r;
      (player ? again.shown2 : again.shown1) = c.shown_after;
      EXPECT_TRUE(cram_writes(run_traced(again)).empty());
      // A negative race phase leaves both alone.
      r.phase = 0xFF06;
      EXPECT_TRUE(cram_writes(run_traced(r)).empty());
      EXPECT_EQ(ram16(player ? gram::indicator_shown_p2 : gram::indicator_shown), c.shown);
    }
}

// ---------------------------------------------------------------- what the horizontal routine finds

TEST_F(RaceVblank, LineTablesForTheHorizontalRoutine) {
  const struct {
    bool two, ready;
    uint8_t alt1, alt2;
    uint32_t a5, line;  // line: hint_line_table_ptr afterwards
  } cases[] = {
      {true, true, 0xFF, 0xFF, kLineTable, kLineTable + kSecondView},
      {true, false, 0, 0, kHintTable, kHintTable + kSecondView},
      {true, false, 0xFF, 0, kAltTable, kHintTable + kSecondView},
      {true, false, 0, 0xFF, kHintTable, kAltTable + kSecondView},
      {true, false, 0xFF, 0xFF, kAltTable, kAltTable + kSecondView},
      {false, false, 0xFF, 0xFF, kHintTable, 0x00DEAD00},
      {false, true, 0xFF, 0xFF, kLineTable, 0x00DEAD00},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.two) + std::to_string(c.ready) + " " + std::to_string(c.alt1) + " " +
                 std::to_string(c.alt2));
    const PortLog log = run_traced({.ready = c.ready, .two = c.two, .alt1 = c.alt1, .alt2 = c.alt2});
    EXPECT_EQ(g_cpu.A[5], c.a5);
    EXPECT_EQ(ram32(gram::hint_line_table_ptr), c.line);
    // A line interrupt on every line, display on, VSRAM write at 0: the tail's last three commands.
    ASSERT_GE(log.control.size(), 5u);
    EXPECT_EQ(std::vector<uint16_t>(log.control.end() - 5, log.control.end()),
              (std::vector<uint16_t>{0x8A00, 0x8014, 0x8164, 0x4000, 0x0010}));
    if (!c.two && !c.ready) {
      EXPECT_EQ(ram16(gram::alt_table_flags), 0xFFFF) << "one player: only a frame clears them";
    }
  }
}

// Two players, spare VBlank: a view flag is $FF only when the position ran
// more than $4000 ahead of the uploaded one (signed).
TEST_F(RaceVblank, ViewFlagsFromThePositionsRun) {
  const struct {
    int32_t ahead;
    uint8_t flag;
  } cases[] = {{0x4000, 0}, {0x4001, 0xFF}, {-1, 0}, {0, 0}, {0x7FFFFFFF, 0xFF}, {int32_t(0x80000000), 0}};
  for (const auto& c : cases)
    for (int player = 0; player < 2; ++player) {
      SCOPED_TRACE(std::to_string(c.ahead) + " player " + std::to_string(player + 1));
      Race r{.two = true, .alt1 = 0x11, .alt2 = 0x22};
      (player ? r.ahead2 : r.ahead1) = c.ahead;
      run_traced(r);
      EXPECT_EQ(ram8(gram::alt_table_flags + player), c.flag);
      EXPECT_EQ(ram8(gram::alt_table_flags + 1 - player), 0) << "the other player is not ahead";
    }
  // A frame VBlank only clears them.
  run_traced({.ready = true, .two = true, .ahead1 = 0x10000, .ahead2 = 0x10000});
  EXPECT_EQ(ram16(gram::alt_table_flags), 0);
}

// ---------------------------------------------------------------- sound, palette work, peak

// The ticks run only when sound_mode and the demonstration word are both 0;
// with race sound routed to both outputs the game layer's hook makes
// sound_mode 0 for the test and puts it back.
TEST_F(RaceVblank, SoundTicksAndTheGameLayersHook) {
  const struct {
    uint16_t sound, demo;
    int routing;  // -1: no game layer
    bool ticks;
  } cases[] = {{0, 0, -1, true}, {1, 0, -1, false}, {0, 0xFFFF, -1, false}, {1, 0, 2, true},
               {1, 0, 0, false}, {1, 1, 2, false},   {0, 0, 2, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.sound) + " " + std::to_string(c.demo) + " routing " + std::to_string(c.routing));
    std::vector<uint32_t> hooks;
    gb_reset();
    if (c.routing >= 0) {  // applied before the race handler is installed
      g_gb_hook_forward = qd2_instruction_hook;
      apply_race_sound(c.routing);
    }
    machine({.sound = c.sound, .demo = c.demo}, 4);
    doubles();
    g_gb_hook = [&](uint32_t pc) {
      hooks.push_back(pc);
      return 0;
    };
    ASSERT_EQ(gb_enter(kHandler, GB_TRANSLATED), 0);
    g_gb_hook = nullptr;
    g_gb_hook_forward = nullptr;
    EXPECT_EQ(hooks, (std::vector<uint32_t>{0x0048E2, 0x0048EA}));
    std::vector<std::pair<uint32_t, uint32_t>> want;
    if (c.ticks) want = {{0x070010, 0x0048F8}, {0x07001C, 0x004904}};
    std::vector<std::pair<uint32_t, uint32_t>> got;
    for (const GbCallRecord& k : g_gb_call_log)
      if (k.address == 0x070010 || k.address == 0x07001C) {
        got.emplace_back(k.address, k.ret);
        EXPECT_EQ(k.cpu.A[4], k.address == 0x070010 ? gram::sfx_psg_state : gram::sfx_fm_state);
      }
    EXPECT_EQ(got, want);
    EXPECT_EQ(ram16(gram::sound_mode), c.sound) << "put back";
    gb_reset();
    apply_race_sound(0);
  }
}

// Palette work on even counts while the fade state is 1 or more and nothing
// is pending; the indicators reset whenever the first two hold.
TEST_F(RaceVblank, PaletteWorkOnEvenCounts) {
  const struct {
    uint16_t count, fade;
    uint8_t pending;
    bool work, reset;
  } cases[] = {
      {1, 1, 0, true, true},      {2, 1, 0, false, false},    {1, 0, 0, false, false},
      {1, 0x8000, 0, false, false}, {1, 0x7FFF, 0, true, true}, {0xFFFF, 3, 0, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " " + std::to_string(c.fade));
    // A pending palette in a frame VBlank stays pending: the call is skipped, the reset is not.
    for (bool frame : {false, true}) {
      // Colour $000E shown and asked for: the indicator step leaves it.
      Race r{.ready = frame, .pending = uint8_t(frame ? 0xFF : c.pending), .fade_state = c.fade, .count = c.count,
             .shown1 = 0, .request1 = 1};
      run_traced(r);
      EXPECT_EQ(calls_to(0x00665A), c.work && !frame ? 1 : 0) << "frame " << frame;
      if (calls_to(0x00665A)) {
        EXPECT_EQ(g_gb_call_log[0].ret, 0x004928u);
      }
      EXPECT_EQ(ram16(gram::indicator_shown), c.reset ? 0xFFFF : 0) << "frame " << frame;
      EXPECT_EQ(ram16(kP1 + gram::pr_indicator_request), c.reset ? 0 : 1) << "frame " << frame;
    }
  }
}

// The peak: the unsigned 16-bit sum of the three tallies, rewritten when equal.
TEST_F(RaceVblank, PeakOfTheTallies) {
  const struct {
    uint16_t sprite, peak, after;
    bool written;
  } cases[] = {
      {0x0100, 0x0000, 0x0448, true},   {0x0100, 0x0448, 0x0448, true}, {0x0100, 0x0449, 0x0449, false},
      {0xFD00, 0x0047, 0x0048, true},   {0xFD00, 0x8000, 0x8000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.sprite) + " " + std::to_string(c.peak));
    gb_reset();
    machine({.ready = true, .peak = c.peak, .sprite_bytes = c.sprite}, 5);
    doubles();
    gb_trace_start();
    gb_trace_window(gram::vblank_dma_peak, gram::vblank_dma_peak + 1);
    ASSERT_EQ(gb_enter(kHandler, GB_TRANSLATED), 0);
    int writes = 0;
    for (const GbTraceEntry& e : gb_trace()) writes += e.write && e.address == gram::vblank_dma_peak;
    gb_trace_stop();
    EXPECT_EQ(ram16(gram::vblank_dma_peak), c.after);
    EXPECT_EQ(writes, c.written ? 1 : 0);
  }
}

// ---------------------------------------------------------------- what every run leaves

TEST_F(RaceVblank, RegistersCountersPadsAndTheVector) {
  for (const Race& r : {Race{.ready = true, .two = true}, Race{.pending = 0xFF}, Race{.flash = 3, .passes = 2}}) {
    gb_reset();
    machine(r, 6);
    doubles();
    const M68kCpu before = g_cpu;
    bool masked = false;
    uint16_t bus_at_logic = 0xFFFF;
    g_gb_call_observer = [&](const GbCallRecord& c) {
      if (c.address == 0x00DB02) masked = (c.cpu.SR & 0x0700) == 0x0700, bus_at_logic = uint16_t(g_machine.bus.z80_busreq);
    };
    ASSERT_EQ(gb_enter(kHandler, GB_TRANSLATED), 0);
    for (int n = 0; n < 8; ++n) EXPECT_EQ(g_cpu.D[n], before.D[n]) << "D" << n;
    for (int n : {0, 1, 2, 3, 4, 6}) EXPECT_EQ(g_cpu.A[n], before.A[n]) << "A" << n;
    EXPECT_EQ(g_cpu.A[7], before.A[7] + 6) << "the exception frame taken off";
    EXPECT_EQ(g_cpu.SR, 0x2300);
    EXPECT_FALSE(masked) << "the race logic runs with interrupts on";
    EXPECT_EQ(bus_at_logic, 0) << "and the Z80 bus released";
    EXPECT_EQ(ram32(gram::vint_target), 0x00004714u);
    EXPECT_EQ(ram16(gram::vblank_counter), 0x1235);
    EXPECT_EQ(ram16(gram::race_vblank_count), 2);
    EXPECT_EQ(ram8(gram::race_vblank_tick), 0) << "wraps at 256";
    EXPECT_EQ(ram8(kP1 + gram::pr_pad_state), 0x5A);
    EXPECT_EQ(ram8(kP2 + gram::pr_pad_state), 0xA5);
    EXPECT_EQ(ram16(gram::vdp_reg1_shadow), 0x8124);
    EXPECT_EQ(calls_to(0x00DB02), 1);
    EXPECT_EQ(g_gb_call_log.back().ret, 0x004970u);
  }
}

// A hook answering non-zero at $0048E2 ends the handler there: the vector
// still holds the light path and the pads are not copied.
TEST_F(RaceVblank, HookAnswerEndsTheHandler) {
  gb_reset();
  machine({}, 7);
  doubles();
  g_gb_hook = [](uint32_t pc) { return pc == 0x0048E2 ? 1 : 0; };
  gb_enter(kHandler, GB_TRANSLATED);
  g_gb_hook = nullptr;
  EXPECT_EQ(ram32(gram::vint_target), 0x000049CCu);
  EXPECT_EQ(ram8(kP1 + gram::pr_pad_state), 0x01);
  EXPECT_EQ(calls_to(0x00DB02), 0);
}

// ---------------------------------------------------------------- real delivery

// On the game coroutine: the frame body's handshake (race_frame_ready := 1,
// then wait until it is cleared) against the vertical interrupts the frame
// driver delivers through the trampoline. Each finished frame is uploaded
// once, by the first interrupt after it, in order; afterwards the vector
// holds the handler and the top 256 bytes of work RAM are as before.
TEST_F(RaceVblank, RealDeliveryTakesEachFinishedFrame) {
  gb_reset();
  gb_use_table(kTable.data(), uint32_t(kTable.size()));
  std::ifstream in(kCart_guest_race_display_path, std::ios::binary);
  std::vector<uint8_t> img((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  img.resize(kGbImageSize, 0xFF);
  uint32_t frames_done = 0;
  std::vector<uint8_t> top;
  ASSERT_TRUE(gb_boot(img, [&] {
    machine({.two = true}, 8);
    g_cpu.A[7] += 6;             // the game's own stack, no exception frame
    gb_ram16(0xFFF9FE, 0x4E73);  // the horizontal routine: RTE
    for (uint32_t a = 0xFFFEFE; a < 0xFFFFFE; ++a) gb_ram8(a, uint8_t(a * 13));
    top.assign(g_ram + 0xFEFE, g_ram + 0xFFFE);
    for (uint32_t i = 1;; ++i) {
      gb_ram32(kP1 + gram::pr_position_copy, 0x00100000u * i);
      gb_ram8(gram::race_frame_ready, 1);
      while (m68k_read8(gram::race_frame_ready)) glue_wait_loop_yield();
      frames_done = i;
    }
  }));
  doubles();
  std::vector<uint32_t> uploads;
  int spare = 0;
  g_gb_call_observer = [&](const GbCallRecord& c) {
    if (c.address != 0x00DB02) return;
    if (m68k_read8(gram::frame_ready_snapshot))
      uploads.push_back(m68k_read32(kP1 + gram::pr_uploaded_position));
    else
      ++spare;
  };
  const uint64_t misses = g_miss_count_any;
  gb_frames(12);
  g_gb_call_observer = nullptr;
  EXPECT_EQ(g_miss_count_any - misses, 0u);
  EXPECT_GE(frames_done, 5u);
  ASSERT_GE(uploads.size(), frames_done);
  EXPECT_LE(uploads.size(), frames_done + 1);
  for (size_t k = 0; k < uploads.size(); ++k) EXPECT_EQ(uploads[k], 0x00100000u * uint32_t(k + 1)) << "upload " << k;
  EXPECT_EQ(ram16(gram::race_vblank_count), uint16_t(1 + uploads.size() + size_t(spare)));
  EXPECT_EQ(ram32(gram::vint_target), 0x00004714u);
  EXPECT_EQ(std::vector<uint8_t>(g_ram + 0xFEFE, g_ram + 0xFFFE), top);
}

}  // namespace
