// The game record, the state blob and boundary sites, the post-restore hook,
// the entry's environment overrides and the pad-trigger mapper.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "game/game_records.h"
#include "game_test_util.h"
#include "guest/dispatch_table.h"
#include "runtime/game_record.h"

using namespace game_test;

namespace {

// The hook state, options and machine these tests touch are globals that outlive a test, so each
// test starts by resetting them.
class GameRecord : public ::testing::Test {
 protected:
  void SetUp() override { reset_game_layer(); }
};

// Power-on and the main loop run translated: the record reaches the merged table.
TEST_F(GameRecord, DispatchTableHoldsTheTranslatedBootAndFlow) {
  const GameSpec& s = g_game_spec;
  ASSERT_EQ(s.dispatch_table, kQd2DispatchTable.data());
  ASSERT_EQ(s.dispatch_count, kQd2DispatchTable.size());
  const struct {
    uint32_t address;
    GuestFn fn;
  } want[] = {{0x000200, func_000200}, {0x001E18, func_001E18}, {0x004430, func_004430}, {0x02301E, func_02301E}};
  for (const auto& w : want) {
    const DispatchEntry* end = s.dispatch_table + s.dispatch_count;
    // The search depends on the table being sorted by address. It yields the first entry at or
    // above the wanted address, so a missing address lands on its neighbour; that is why the
    // address is compared below as well as the function.
    const DispatchEntry* e = std::lower_bound(s.dispatch_table, end, w.address,
                                              [](const DispatchEntry& d, uint32_t a) { return d.address < a; });
    // An address above the last entry gives the end pointer, which must not be dereferenced, hence
    // the assert before the two reads.
    ASSERT_NE(e, end);
    EXPECT_EQ(e->address, w.address);
    EXPECT_EQ(e->fn, w.fn);
  }
}

TEST_F(GameRecord, RecordNamesTheGameAndItsHooks) {
  const GameSpec& s = g_game_spec;
  EXPECT_STREQ(s.title, "Quasar Drift 2");
  EXPECT_STREQ(s.abbreviation, "QD2");
  EXPECT_STREQ(s.app_id, "qd2vantor");
  EXPECT_STREQ(s.default_widescreen_mode, "fit");
  EXPECT_EQ(s.player_count, 2);
  EXPECT_EQ(s.rom_size, 1048576u);
  EXPECT_EQ(s.interpreter_floor, 1u);
  EXPECT_EQ(s.resume_dispatcher_pc, 0x001E18u);
  EXPECT_EQ(s.entry, &qd2_entry);
  EXPECT_EQ(s.vblank, &qd2_vblank);
  EXPECT_EQ(s.hblank, &qd2_hblank);
  EXPECT_EQ(s.post_reset, &qd2_post_reset);
  // Loading a state runs the same function as a reset, so a change to qd2_post_reset affects both
  // paths.
  EXPECT_EQ(s.post_load, &qd2_post_reset);
  EXPECT_EQ(s.instruction_hook, &qd2_instruction_hook);
  EXPECT_EQ(s.icon_width, 32u);
  EXPECT_EQ(s.icon_height, 32u);
  ASSERT_NE(s.icon_rgba, nullptr);
  EXPECT_EQ(s.icon_rgba[3], 0);                // transparent rim
  // Pixels are four bytes with alpha last: row 16, column 16 is pixel 528, whose alpha is byte
  // 2115. It must be opaque, near the middle of the icon.
  EXPECT_EQ(s.icon_rgba[(16 * 32 + 16) * 4 + 3], 255);
  // Asserted first because the loop below indexes three commands.
  ASSERT_EQ(s.command_count, 3);
  const char* names[] = {"qd2_password_trace", "qd2_video", "qd2_highres"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(s.commands[i].name, names[i]);
    EXPECT_NE(s.commands[i].handler, nullptr);
  }
  ASSERT_NE(s.internal_scale, nullptr);
  EXPECT_EQ(s.internal_scale->count, 4);
  EXPECT_STREQ(s.internal_scale->labels[0], "1x (off)");
  EXPECT_EQ(s.internal_scale->values[3], 4);
}

TEST_F(GameRecord, StateFormatIdCarriesTheExpectedCrc) {
  const char* id = g_game_spec.state_format_id;
  ASSERT_NE(id, nullptr);
  ASSERT_EQ(std::strlen(id), 25u);
  char crc[16];
  // The CRC appears as eight zero-padded lower-case hex digits between dashes, ten characters plus
  // the terminator, which fits the 16-byte buffer.
  std::snprintf(crc, sizeof crc, "-%08x-", g_game_spec.rom_crc32);
  EXPECT_EQ(std::strncmp(id, "qd2-", 4), 0);
  EXPECT_NE(std::strstr(id, crc), nullptr) << id;
}

TEST_F(GameRecord, HookSitesAreSortedAndEndWithZero) {
  // The ranges below use 43 as a literal, so a wrong count has to stop the test here.
  ASSERT_EQ(g_game_spec.hook_site_count, 43u);
  EXPECT_EQ(g_game_spec.hook_sites, s_game_hook_sites);
  EXPECT_TRUE(std::is_sorted(s_game_hook_sites, s_game_hook_sites + 43));
  // No equal neighbours in a sorted list means strictly ascending sites without duplicates.
  EXPECT_EQ(std::adjacent_find(s_game_hook_sites, s_game_hook_sites + 43), s_game_hook_sites + 43);
  // The terminator sits just past the counted sites, so the array holds one element more than
  // hook_site_count.
  EXPECT_EQ(s_game_hook_sites[43], 0u);
  for (uint32_t b : {0x001E18u, 0x0065F2u, 0x01E9D8u, 0x01EBF6u})
    EXPECT_TRUE(std::binary_search(s_game_hook_sites, s_game_hook_sites + 43, b));
}

TEST_F(GameRecord, BoundarySitesRememberOnlyThemselves) {
  // 0x001E1A lies two bytes past a boundary site and 0xFF1E18 shares its low 16 bits, so a match
  // needs the full, exact address.
  struct Case {
    uint32_t pc;
    int boundary;
  } cases[] = {{0x001E18, 1}, {0x0065F2, 1}, {0x01E9D8, 1}, {0x01EBF6, 1},
               {0x0048E2, 0}, {0x001E1A, 0}, {0x000000, 0}, {0xFF1E18, 0}};
  for (const Case& c : cases) {
    // A fresh marker for each case shows whether this call wrote the site; a miss must leave
    // 0x123456 in place.
    s_state_poll_site = 0x123456;
    EXPECT_EQ(qd2_state_at_boundary_site(c.pc), c.boundary) << std::hex << c.pc;
    EXPECT_EQ(s_state_poll_site, c.boundary ? c.pc : 0x123456u) << std::hex << c.pc;
  }
}

TEST_F(GameRecord, StateBlobSaveAndLoad) {
  uint8_t blob[16];
  EXPECT_EQ(qd2_state_size(), 16u);
  EXPECT_EQ(qd2_state_save(blob, 16), 0) << "no boundary site reached yet";
  // Needed for its side effect: it remembers the site that the save below writes into the blob.
  ASSERT_EQ(qd2_state_at_boundary_site(0x0065F2), 1);
  EXPECT_EQ(qd2_state_save(nullptr, 16), 0);
  EXPECT_EQ(qd2_state_save(blob, 15), 0);
  ASSERT_EQ(qd2_state_save(blob, 16), 1);
  // Four tag bytes, then the little-endian words 1 and 0x0065F2 (F2 65 00 00), then four zero
  // bytes.
  const uint8_t expected[16] = {'S', '2', 'D', 'Q', 1, 0, 0, 0, 0xF2, 0x65, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(blob, expected, 16), 0);

  // Refusals leave the resume site alone.
  s_state_resume_site = 0x777;
  // Each bad copy starts from the good blob and changes one byte, so a refusal has a single cause.
  uint8_t bad[16];
  std::memcpy(bad, blob, 16);
  bad[0] = 'X';
  EXPECT_EQ(qd2_state_load(bad, 16, 1), 0);
  std::memcpy(bad, blob, 16);
  bad[4] = 2;
  EXPECT_EQ(qd2_state_load(bad, 16, 1), 0);
  // The contents are good here, so the refusal can come from the size alone: 17 is turned down
  // just as 15 is when saving.
  EXPECT_EQ(qd2_state_load(blob, 17, 1), 0);
  EXPECT_EQ(qd2_state_load(nullptr, 16, 1), 0);
  EXPECT_EQ(qd2_state_resume_pc(), 0x777u);
  // A dry check accepts without taking; take sets the site; a zero site is accepted.
  EXPECT_EQ(qd2_state_load(blob, 16, 0), 1);
  // With 0 as the last argument the blob is checked but the resume site stays at 0x777.
  EXPECT_EQ(qd2_state_resume_pc(), 0x777u);
  EXPECT_EQ(qd2_state_load(blob, 16, 1), 1);
  EXPECT_EQ(qd2_state_resume_pc(), 0x0065F2u);
  // Clears the site and the bytes after it while tag and version stay valid, so the load succeeds
  // and replaces 0x0065F2 with 0.
  std::memset(blob + 8, 0, 8);
  EXPECT_EQ(qd2_state_load(blob, 16, 1), 1);
  EXPECT_EQ(qd2_state_resume_pc(), 0u);
}

TEST_F(GameRecord, NoParkingOffTheGameCoroutine) {
  // Outside the game coroutine (here: the test's own thread) a request never parks.
  s_state_requested = 1;
  // 0x001E18 is a boundary site and a request is pending, so being off the coroutine is what
  // prevents parking. The poll site is not recorded either.
  EXPECT_EQ(qd2_instruction_hook(0x001E18), 0);
  EXPECT_EQ(s_state_parked, 0u);
  EXPECT_EQ(s_state_poll_site, 0u);
}

TEST_F(GameRecord, PadTriggersPressAAndB) {
  // A nonzero value counts as pressed, negative ones included: left gives 0x40, right gives 0x10,
  // and -1 with 1 gives both, 0x50. The port makes no difference.
  struct Case {
    int left, right, bits;
  } cases[] = {{0, 0, 0}, {1, 0, 0x40}, {0, 7, 0x10}, {-1, 1, 0x50}};
  for (const Case& c : cases)
    for (int port = 0; port < 3; ++port) EXPECT_EQ(qd2_pad_trigger_bits(port, c.left, c.right), c.bits);
}

TEST_F(GameRecord, PostResetClearsHookStateAndReappliesRouting) {
  // Nonzero values go in first, so the zeros after the call prove that it cleared them.
  s_patched = 3;
  pw_trace.serial = 9;
  s_saved_n = 5;
  s_sfx_upload = 1;
  s_mode = 2;
  g_machine.bus.z80_ram[0] = 0xC3, g_machine.bus.z80_ram[1] = 0x10, g_machine.bus.z80_ram[2] = 0x04;
  qd2_post_reset();
  EXPECT_EQ(s_patched, 0);
  EXPECT_EQ(pw_trace.serial, 0u);
  EXPECT_EQ(s_saved_n, 0);
  EXPECT_EQ(s_sfx_upload, 0);
  // s_mode is the requested mode and s_applied the one in force; the reset brings the second in
  // line with the first and sets the routing to match.
  EXPECT_EQ(s_applied, 2);
  EXPECT_EQ(g_second_z80, 1u);
  EXPECT_EQ(g_chip_routing_dual, 1u);
  EXPECT_EQ(g_z80_route_fn, &z80_route);
  EXPECT_EQ(g_first_z80_sfx, 1u);

  // With the race handler installed the mode in force is kept.
  s_mode = 0;
  ram16(gram::vint_target_low, 0x4714);
  qd2_post_reset();
  // Mode 0 is requested, yet 2 stays in force because the interrupt target still points at the
  // race handler.
  EXPECT_EQ(s_applied, 2);
  EXPECT_EQ(g_second_z80, 1u);
}

// ---------------------------------------------------------------- environment overrides

struct EnvCase {
  const char* name;
  const char* value;
  int* option;
  // Differs from the expected result except in the "Edges" row, so a pass shows that the variable
  // really changed the option.
  int before;
  int after;
};

class EntryOverrides : public GameRecord {
 protected:
  void TearDown() override {
    // The environment belongs to the process, so a test that stops at a failed assert would
    // otherwise pass its variables on to later tests.
    for (const char* n : {"QD2_RACE_60FPS", "QD2_HUD_MODE", "QD2_HIDE_OVERSCAN", "QD2_RACE_SOUND", "QD2_MUSIC_VOL",
                          "QD2_SFX_VOL"})
      unsetenv(n);
  }
};

TEST_F(EntryOverrides, EachVariableReadsAsDocumented) {
  // The variables follow different rules. An empty value turns QD2_RACE_60FPS off but
  // QD2_HIDE_OVERSCAN on. Matching is case-sensitive, and unknown text keeps the HUD option but
  // sets the race sound to 0. Volumes take the leading number, skipping blanks and ignoring what
  // follows it, then clamp to 0-100; text without a number gives 0.
  const EnvCase cases[] = {
      {"QD2_RACE_60FPS", "off", &s_race60, 0, 1},  // the first character alone decides
      {"QD2_RACE_60FPS", "Yes", &s_race60, 0, 1},
      {"QD2_RACE_60FPS", "", &s_race60, 1, 0},
      {"QD2_RACE_60FPS", "0", &s_race60, 1, 0},
      {"QD2_HUD_MODE", "edges", &s_hud_edges, 0, 1},
      {"QD2_HUD_MODE", "1", &s_hud_edges, 0, 1},
      {"QD2_HUD_MODE", "centered", &s_hud_edges, 1, 0},
      {"QD2_HUD_MODE", "Edges", &s_hud_edges, 1, 1},  // unknown text keeps the option
      {"QD2_HIDE_OVERSCAN", "", &s_hide_overscan, 0, 1},
      {"QD2_HIDE_OVERSCAN", "no", &s_hide_overscan, 1, 0},
      {"QD2_HIDE_OVERSCAN", "false", &s_hide_overscan, 1, 0},
      {"QD2_HIDE_OVERSCAN", "yes", &s_hide_overscan, 0, 1},
      {"QD2_RACE_SOUND", "both", &s_racesound, 0, 2},
      {"QD2_RACE_SOUND", "1", &s_racesound, 0, 1},
      {"QD2_RACE_SOUND", "Both", &s_racesound, 2, 0},
      {"QD2_MUSIC_VOL", "150", &s_musicvol, 50, 100},
      {"QD2_MUSIC_VOL", "-5", &s_musicvol, 50, 0},
      {"QD2_MUSIC_VOL", "x12", &s_musicvol, 50, 0},
      {"QD2_SFX_VOL", "  +40dB", &s_sfxvol, 100, 40},
  };
  for (const EnvCase& c : cases) {
    // Comes before the preset, so nothing from the previous row carries over and the preset is
    // what the call sees.
    reset_game_layer();
    *c.option = c.before;
    setenv(c.name, c.value, 1);
    qd2_entry_overrides();
    EXPECT_EQ(*c.option, c.after) << c.name << "=\"" << c.value << "\"";
    unsetenv(c.name);
  }
}

TEST_F(EntryOverrides, VolumesGiveGainsAndTheVideoLayerFollows) {
  setenv("QD2_MUSIC_VOL", "150", 1);
  setenv("QD2_SFX_VOL", "-5", 1);
  setenv("QD2_HUD_MODE", "edges", 1);
  qd2_entry_overrides();
  EXPECT_EQ(s_musicvol, 100);
  EXPECT_EQ(s_sfxvol, 0);
  // The gain follows the clamped volume: 150 becomes 100 and gives 256, while -5 becomes 0 and
  // gives silence.
  EXPECT_EQ(audio_music_gain(), 256);
  EXPECT_EQ(audio_sfx_gain(), 0);
  EXPECT_TRUE(audio_snap_gains_pending()) << "no live source: the gains are taken at once";
  EXPECT_EQ(g_qd2_video.hud_edges, 1);
  EXPECT_EQ(g_qd2_video.hud_configured, 1);
  EXPECT_EQ(g_qd2_video.hide_overscan, 1) << "copied from the option without the variable";
  EXPECT_EQ(g_qd2_video.race60_latch, 1);
}

TEST_F(EntryOverrides, RaceSoundDuringARaceWaitsForTheRaceToEnd) {
  // Installs the race handler before the overrides run, so the new mode is stored in s_mode but
  // not applied.
  ram16(gram::vint_target_low, 0x4714);
  setenv("QD2_RACE_SOUND", "both", 1);
  qd2_entry_overrides();
  EXPECT_EQ(s_mode, 2);
  EXPECT_EQ(s_applied, 0);
  EXPECT_EQ(g_second_z80, 0u);
  ram16(gram::vint_target_low, 0x1234);
  // The frame hook applies the waiting mode once the interrupt target is no longer the race
  // handler.
  qd2_frame_pre_at(1);
  EXPECT_EQ(s_applied, 2);
  EXPECT_EQ(g_second_z80, 1u);
}

}  // namespace
