// The password display scene over frames: against its listing on the
// interpreter, and translated: the password of the next track's progress
// (the encoder model's characters, the group of track_index + 1), the
// sprites drawn and queued once before the fade-in, the wait that only
// Start ends, no stored slot written, the state on return; the stop on
// sprite art that unpacks up to $01000000.
#include <cstdio>
#include <random>

#include "frame_fixture.h"
#include "guestbench/gb_trace.h"
#include "runtime/m68k_access.h"

using namespace pwframes;

namespace {

constexpr uint8_t kStart = 0x80;
constexpr uint32_t kBase = gram::decomp_buffer;

pwtest::GameState display_data(uint16_t track) {
  gb_rom_bytes(0x0A9648, small_picture(0x11));
  gb_rom_bytes(0x0AB9C6, small_picture(0x33));
  gb_rom_bytes(0x0AC0C6, sprite_art(41));
  palettes({0x0AAFAA, 0x0AC066, 0x0AC086, 0x0AC0A6});
  pwtest::poke_tables(pwtest::random_tables(85));
  std::mt19937 rng(track + 1000);
  const pwtest::GameState s = pwtest::random_state(rng);
  pwtest::poke_state(s);
  gb_ram16(gram::track_index, track);
  for (uint32_t i = 0; i < 16; ++i) {
    gb_ram8(gram::password_slot_1 + i, uint8_t(0xA0 + i));
    gb_ram8(gram::password_slot_2 + i, uint8_t(0xB0 + i));
  }
  gb_ram16(0xFF01EA, 0x4EF9);
  gb_ram32(0xFF01EC, 0x023C04);
  gb_ram16(0xFFF9FE, 0x4EF9);
  gb_ram32(0xFFFA00, 0x023C54);
  gb_ram16(gram::vdp_reg1_shadow, 0x8134);
  g_cpu.SR = 0x2700;  // as the standings scene leaves it
  return s;
}

Script start_from(int frame) {
  Script s;
  s.pad = [frame](int n) { return uint8_t(n >= frame ? kStart : 0); };
  s.log_per_frame = false;  // the wait makes no calls
  return s;
}

TEST(DisplayScene, RunsOverFramesAsItsListing) {
  for (uint16_t track : {0, 3, 41, 63})
    for (int start : {1, 30})
      EXPECT_EQ(frames_differential(0x024A20, start_from(start), [&] { display_data(track); }), "")
          << track << " " << start;
}

// The set-up's charges, from the first trampoline write to the clearing of
// vblank_counter before the first wait (masked all along): the same cycles
// translated as the listing's by the timing tables.
TEST(DisplayScene, SetUpChargedAsItsListing) {
  uint32_t span[2] = {};
  for (GbMode mode : {GB_INTERPRETED, GB_TRANSLATED}) {
    run(0x024A20, mode, start_from(3), [] {
      display_data(21);
      gb_trace_start();
      gb_trace_window(kVblank, gram::vint_trampoline + 5);
    });
    gb_trace_stop();
    uint32_t first = 0, cleared = 0;
    for (const GbTraceEntry& e : gb_trace()) {
      if (e.write && e.address == gram::vint_trampoline && !first) first = e.cycle;
      if (e.write && e.address == kVblank && !cleared) cleared = e.cycle;
    }
    ASSERT_NE(first, 0u);
    ASSERT_NE(cleared, 0u);
    span[mode] = cleared - first;
  }
  EXPECT_GT(span[GB_TRANSLATED], 1000u);
  EXPECT_EQ(span[GB_TRANSLATED], span[GB_INTERPRETED]);
}

// The record holds the password of the progress with the next track: the
// encoder model's characters for track_index + 1, its group field.
TEST(DisplayScene, ShowsThePasswordOfTheNextTrack) {
  struct Case {
    uint16_t track, group;
  };
  for (const Case c : {Case{3, 1}, Case{2, 0}, Case{7, 2}, Case{62, 15}, Case{63, 0}}) {
    pwtest::GameState s;
    const FramesRun r = run(0x024A20, GB_TRANSLATED, start_from(20), [&] { s = display_data(c.track); });
    ASSERT_TRUE(r.done) << c.track;
    EXPECT_EQ(pwtest::ram16(kBase + PasswordWork::track_group), c.group) << c.track;
    const auto want = pwtest::model_chars(pwtest::model_packed(pwtest::gathered_fields(s, uint16_t(c.track + 1))),
                                          pwtest::random_tables(85));
    for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(pwtest::ram8(kBase + i), want[i]) << c.track << " position " << i;
    for (uint32_t i = 0; i < 16; ++i) {
      EXPECT_EQ(pwtest::ram8(gram::password_slot_1 + i), 0xA0 + i) << "no slot written";
      EXPECT_EQ(pwtest::ram8(gram::password_slot_2 + i), 0xB0 + i) << "no slot written";
    }
  }
}

// Object 38 and the 16 characters offered to the pool, the table queued,
// once and before the fade-in, with only the vertical interrupt unmasked.
TEST(DisplayScene, SpritesDrawnOnceBeforeTheFadeIn) {
  const FramesRun r = run(0x024A20, GB_TRANSLATED, start_from(60), [] { display_data(9); });
  ASSERT_TRUE(r.done);
  const std::vector<LoggedCall> log = call_log();
  int objects38 = 0, characters = 0, queued = 0, fades_in = 0;
  size_t queue_at = 0, fade_at = 0;
  for (size_t i = 0; i < log.size(); ++i) {
    const LoggedCall& c = log[i];
    if (c.callee == 0x06AE && c.d[0] == 38) objects38++;
    if (c.callee == 0x1CE0) characters++;
    if (c.callee == 0x1272) queued++, queue_at = i;
    if (c.callee == 0x1680) {
      fades_in++, fade_at = i;
      EXPECT_EQ(c.sr & 0x0700, 0x0500) << "the fade-in with the vertical interrupt only";
    }
  }
  EXPECT_EQ(objects38, 1);
  EXPECT_EQ(characters, 16);
  EXPECT_EQ(queued, 1);
  EXPECT_EQ(fades_in, 1);
  EXPECT_LT(queue_at, fade_at);
}

TEST(DisplayScene, OnlyStartEndsTheWait) {
  for (uint8_t pad = 0x01; pad != 0x80; pad <<= 1) {
    Script s;
    s.pad = [pad](int n) { return uint8_t(n >= 3 ? pad | (pad << 1 & 0x7F) : 0); };
    const FramesRun r = run(0x024A20, GB_TRANSLATED, s, [] { display_data(5); }, 120);
    EXPECT_FALSE(r.done) << int(pad);
  }
  // Start held when the fade-in ends: out after the first wait; with other
  // buttons too.
  for (uint8_t pad : {kStart, uint8_t(0xFF)}) {
    Script s;
    s.pad = [pad](int) { return pad; };
    const FramesRun r = run(0x024A20, GB_TRANSLATED, s, [] { display_data(5); }, 120);
    ASSERT_TRUE(r.done) << int(pad);
    EXPECT_LE(r.frames, 6) << int(pad);
  }
}

// Leaves with the display off and the default pair in both trampolines,
// the stack as it came.
TEST(DisplayScene, StateOnReturn) {
  const FramesRun r = run(0x024A20, GB_TRANSLATED, start_from(10), [] { display_data(12); });
  ASSERT_TRUE(r.done);
  EXPECT_EQ(g_machine.vdp.reg[1] & 0x40, 0) << "display off";
  EXPECT_EQ(pwtest::ram16(0xFF01EA), 0x4EF9);
  EXPECT_EQ(glue_peek32(0xFF01EC), 0x01E722u);
  EXPECT_EQ(pwtest::ram16(0xFFF9FE), 0x4EF9);
  EXPECT_EQ(glue_peek32(0xFFFA00), 0x01E762u);
  EXPECT_EQ(gb_peek_ram16(0xFF011C), 0x8B03);
  EXPECT_EQ(gb_peek_ram16(0xFF011E), 0x8C00);
  EXPECT_EQ(r.after.A[7], r.sp_before);
  EXPECT_EQ(calls_to(0x14FC), 1) << "faded out once";
  EXPECT_EQ(r.misses, 0u) << "dispatch misses";
}

// On the game's own routines: held until Start, no dispatch miss.
TEST(DisplayScene, RunsOnTheGamesOwnRoutines) {
  const FrameRun r = run_frames(
      0x024A20,
      [] {
        setup_game_table();
        machine();
        display_data(3);
      },
      [](int f) -> uint16_t { return f >= 150 ? kStart : 0; }, 400);
  ASSERT_TRUE(r.done);
  EXPECT_GE(r.frames, 150);
  EXPECT_EQ(pwtest::ram16(kBase + PasswordWork::track_group), 1);
  EXPECT_EQ(r.misses, 0u) << "dispatch misses";
}

void unpack_art_to_the_end() {
  if (g_cpu.A[0] == 0x0AC0C6) {
    g_cpu.A[1] = 0x01000000;
    return;
  }
  listing_callee<0x004512>();
}
void report_cram0(const char*, uint32_t, int, uint64_t) {
  fprintf(stderr, "cram0=%04X art=%d\n", g_machine.vdp.cram[0], calls_to(0x088C));
}

TEST(DisplayScene, SpriteArtPastTheAddressSpaceStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        g_m68k_access_hooks.crash_report = report_cram0;
        run(0x024A20, GB_TRANSLATED, start_from(5), [] {
          display_data(3);
          gb_override(0x004512, unpack_art_to_the_end);
        }, 10);
      },
      "\\[ILLEGAL\\] m68k trap vec=4 pc=024ACE opcode=4AFC.*cram0=0E00 art=0");
}

}  // namespace
