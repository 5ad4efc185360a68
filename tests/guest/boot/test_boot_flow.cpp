// The main loop over the doubles: which routines each title result, race end
// and post-race answer lead to, the track sequence, the demonstration with
// its forced and restored settings, the new-game set-up by start mode, and a
// flat host stack over many passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "boot_test_util.h"
#include "guest/boot/boot.h"
#include "runtime/dispatch.h"
#include "runtime/glue_helpers.h"


using namespace boot_test;

namespace {

// Stands in for the display-mode switch, which waits for a vertical interrupt.
void dbl_02301E() {
  GLUE_ENTER();
  g_gb_calls.push_back(0x02301E);
  if (g_gb_flow.on_call) g_gb_flow.on_call(0x02301E);
  GLUE_RTS(0);
}

// The override follows the shared setup so that 0x02301E reaches the double above while the ROM
// tables get predictable contents.
void flow_setup() {
  setup();
  gb_override(0x02301E, dbl_02301E);
  // Entry n points at record n, 16 bytes apart, so a test can tell the chosen track from the
  // record pointer alone: track 63 gives kGbTrackRecords + 1008.
  for (uint32_t n = 0; n < 64; ++n) gb_rom32(kGbTrackTable + 4 * n, kGbTrackRecords + 16 * n);
  // Byte i of the list holds i. The word at n = 2 is 0x0203, which puts 2 and 3 in consecutive
  // bytes, so an unpatched list plays tracks in cursor order.
  for (uint32_t n = 0; n < 64; n += 2) gb_rom16(kGbDemoTrackList + n, uint16_t(n << 8 | (n + 1)));
}

// Runs the main loop from its head until it comes back there `passes` times.
void run_loop(int passes) {
  int seen = 0;
  // Other addresses leave the count alone because the comparison short-circuits. With passes = 1
  // the first head makes seen 1 and goes on; the second makes it 2, and the hook returns 1 to end
  // the run. The total is therefore passes + 1.
  g_gb_hook = [&](uint32_t pc) { return pc == 0x001E18 && ++seen > passes ? 1 : 0; };
  gb_enter(0x001E18, GB_TRANSLATED);
  // The hook holds a reference to the local counter, so it must be gone before this function
  // returns.
  g_gb_hook = nullptr;
  EXPECT_EQ(seen, passes + 1);
}

// Checks that no address of the boot dispatch table and no doubled routine was recorded as a
// dispatch miss.
void expect_no_boot_misses() {
  for (uint32_t i = 0; i < g_miss_unique_count; ++i) {
    const uint32_t a = g_miss_unique_addrs[i];
    for (const DispatchEntry& e : kBootDispatch) EXPECT_NE(a, e.address);
    for (uint32_t d : gb_double_addresses()) EXPECT_NE(a, d);
  }
}

constexpr uint32_t kFront = 0x01E764, kScr1 = 0x02147E, kScr2 = 0x01F618, kScr3 = 0x01FD48, kMusic = 0x0251F4,
                   kRace = 0x0064C2, kSwitch = 0x02301E, kPost = 0x020A62, kDemoMusic = 0x02522E;

TEST(BootFlow, TitleResultRaceEndAndPostRaceAnswerChooseTheNextRoutine) {
  const std::vector<uint32_t> race = {kScr1, kScr2, kScr3, kMusic, kRace, kSwitch};
  // Builds the expected call list for one pass: the front end once, then the given parts in order.
  // A race part may appear twice, since a post-race answer of 0 leads to another race without
  // returning to the front end.
  auto seq = [&](std::initializer_list<std::vector<uint32_t>> parts) {
    std::vector<uint32_t> out{kFront};
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  const struct {
    const char* name;
    uint16_t title;
    std::vector<uint16_t> race_over;
    std::vector<uint8_t> post;
    std::vector<uint32_t> calls;
    uint16_t track_after;
  } cases[] = {
      {"race_over 1, post 0 then 1", 0xFFFF, {1}, {0, 1}, seq({race, {kPost}, race, {kPost}}), 1},
      {"race_over 2 skips the post-race scene", 0xFFFF, {2}, {1}, seq({race}), 0},
      {"race_over 4 skips it too", 0xFFFF, {4}, {1}, seq({race}), 0},
      {"race_over 1 then 6", 0xFFFF, {1, 6}, {0}, seq({race, {kPost}, race}), 1},
      {"no choice: a demonstration", 0x0000, {0}, {0}, seq({{kDemoMusic, kRace, kSwitch}}), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    flow_setup();
    g_gb_flow.title_menu_result = {c.title};
    g_gb_flow.race_over = c.race_over;
    g_gb_flow.post_race_d0 = c.post;
    // Starting values differ from the expected results: 77 shows that the two demo words really
    // are cleared, and a flag of 1 tells a game, which keeps it, from a demonstration, which
    // replaces it with 0.
    gb_ram16(gram::two_player_flag, 1);
    gb_ram16(gram::demo_timer, 77);
    gb_ram16(gram::demo_start_flag, 77);
    run_loop(1);
    EXPECT_EQ(g_gb_calls, c.calls);
    if (c.title == 0xFFFF) {
      EXPECT_EQ(ram16(gram::track_index), c.track_after);
      EXPECT_EQ(ram16(gram::demo_mode), 0);
      EXPECT_EQ(ram16(gram::two_player_flag), 1) << "kept as the title menu committed it";
      EXPECT_EQ(ram16(gram::demo_timer), 0);
      EXPECT_EQ(ram16(gram::demo_start_flag), 0);
      // One new-game set-up serves the whole game, even in the cases that run two races.
      EXPECT_EQ(gb_entry_count(0x004142), 1u);
    } else {
      EXPECT_EQ(ram16(gram::demo_mode), 0xFFFF);
      EXPECT_EQ(ram16(gram::two_player_flag), 0) << "bit 0 of the first stir";
      EXPECT_EQ(gb_entry_count(0x004142), 0u);
    }
  }
  expect_no_boot_misses();
}

TEST(BootFlow, DemonstrationsTakeTheirPlayerCountFromTheStir) {
  flow_setup();
  g_gb_flow.title_menu_result = {0};
  std::vector<uint16_t> twop;
  g_gb_flow.on_call = [&](uint32_t a) {
    // Sampled at the race call, because the next demonstration overwrites the flag.
    if (a == kRace) twop.push_back(ram16(gram::two_player_flag));
  };
  run_loop(2);
  EXPECT_EQ(twop, (std::vector<uint16_t>{0, 1}));
  EXPECT_EQ(ram32(gram::stir_state + 12), 0xA9AAB18Du);
}

TEST(BootFlow, TrackSixtyThreeIsFollowedByZero) {
  flow_setup();
  g_gb_flow.title_menu_result = {0xFFFF};
  g_gb_flow.race_over = {1};
  g_gb_flow.post_race_d0 = {0, 0, 1};
  std::vector<uint32_t> tracks, records;
  int races = 0;
  g_gb_flow.on_call = [&](uint32_t a) {
    if (a != kRace) return;
    // The index is moved to 62 inside the first race, after the loop has already chosen a record.
    // The first record pointer therefore still belongs to the old track and is not checked below.
    // The two 0 answers then step to 63 and on to 0, and the final 1 ends the game.
    if (races++ == 0) gb_ram16(gram::track_index, 62);
    tracks.push_back(ram16(gram::track_index));
    records.push_back(ram32(gram::track_record_ptr));
  };
  run_loop(1);
  EXPECT_EQ(tracks, (std::vector<uint32_t>{62, 63, 0}));
  EXPECT_EQ(records[1], kGbTrackRecords + 16 * 63);
  EXPECT_EQ(records[2], kGbTrackRecords);
}

TEST(BootFlow, DemonstrationSkipsListEntriesAboveSixtyThreeAndRestoresEverything) {
  // In the first case 200 and 64 are passed over and 5 is taken from index 2, leaving the cursor
  // at 3. In the second, index 63 is rejected and the search wraps to index 0, leaving 1. The
  // third shows that 63 itself is still accepted.
  const struct {
    uint16_t cursor;
    std::vector<std::pair<uint32_t, uint8_t>> list;
    uint16_t track, cursor_after;
  } cases[] = {
      {0, {{0, 200}, {1, 64}, {2, 5}}, 5, 3},
      {63, {{63, 0x80}, {0, 9}}, 9, 1},
      {10, {{10, 63}}, 63, 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.track);
    flow_setup();
    for (const auto& [i, v] : c.list) {
      // ROM is patched a word at a time, so the neighbouring byte has to be kept. For index 63 and
      // value 0x80 the word at offset 62 goes from 0x3E3F to 0x3E80; an even index replaces the
      // high byte instead.
      const uint32_t a = (kGbDemoTrackList + i) & ~1u;
      const uint16_t old = uint16_t(g_rom[a] << 8 | g_rom[a + 1]);
      gb_rom16(a, ((kGbDemoTrackList + i) & 1) ? uint16_t((old & 0xFF00) | v) : uint16_t((old & 0x00FF) | v << 8));
    }
    g_gb_flow.title_menu_result = {0};
    gb_ram16(gram::demo_track_cursor, c.cursor);
    for (int p = 0; p < 2; ++p) {
      // Values differ between players and between bytes, so a restore that swapped players or
      // shifted the bytes would show up.
      gb_ram16(pfield(p, gram::pr_option_word), uint16_t(0x1111 * (p + 1)));
      for (uint32_t i = 0; i < 9; ++i) gb_ram8(pfield(p, gram::pr_option_bytes + i), uint8_t(0x40 + 16 * p + i));
    }
    gb_ram16(gram::sound_mode, 0);
    gb_ram16(gram::title_option, 1);
    const uint32_t a7 = g_cpu.A[7];
    struct During {
      uint16_t track, sound, title, start_flag, timer;
      uint8_t bytes[2][9];
      uint32_t a7;
    } during{};
    g_gb_flow.on_call = [&](uint32_t a) {
      if (a != kRace) return;
      // The forced settings exist only while the demonstration runs, so they are copied here, at
      // the race call, and compared after the loop has put the old ones back.
      during = {ram16(gram::track_index), ram16(gram::sound_mode), ram16(gram::title_option),
                ram16(gram::demo_start_flag), ram16(gram::demo_timer), {}, g_cpu.A[7]};
      for (int p = 0; p < 2; ++p)
        for (uint32_t i = 0; i < 9; ++i) during.bytes[p][i] = ram8(pfield(p, gram::pr_option_bytes + i));
    };
    run_loop(1);
    EXPECT_EQ(during.track, c.track);
    EXPECT_EQ(ram16(gram::demo_track_cursor), c.cursor_after);
    EXPECT_EQ(ram32(gram::track_record_ptr), kGbTrackRecords + 16u * c.track);
    EXPECT_EQ(during.sound, 1);
    EXPECT_EQ(during.title, 2);
    EXPECT_EQ(during.start_flag, 1);
    EXPECT_EQ(during.timer, 0);
    EXPECT_EQ(during.a7, a7 - 44 - 4) << "44 bytes of pushes below the call's return address";
    // Only the first five option bytes are forced to 3; the last four keep the values seeded
    // above.
    for (int p = 0; p < 2; ++p)
      for (uint32_t i = 0; i < 9; ++i)
        EXPECT_EQ(during.bytes[p][i], i < 5 ? 3 : 0x40 + 16 * p + i) << p << i;
    // All back as before the demonstration.
    for (int p = 0; p < 2; ++p) {
      EXPECT_EQ(ram16(pfield(p, gram::pr_option_word)), 0x1111 * (p + 1));
      for (uint32_t i = 0; i < 9; ++i) EXPECT_EQ(ram8(pfield(p, gram::pr_option_bytes + i)), 0x40 + 16 * p + i);
    }
    EXPECT_EQ(ram16(gram::sound_mode), 0);
    EXPECT_EQ(ram16(gram::title_option), 1);
    EXPECT_EQ(g_cpu.A[7], a7);
  }
}

// A decoded password record: track group 7, two players, title option 2,
// option words $0101 / $0202, option bytes $10.. / $20...
std::vector<uint8_t> password_record() {
  std::vector<uint8_t> r(86, 0);
  // Words are stored high byte first, as the 68000 reads them.
  auto w = [&](int at, uint16_t v) { r[at] = uint8_t(v >> 8), r[at + 1] = uint8_t(v); };
  w(40, 7);
  w(42, 1);
  w(44, 2);
  w(46, 0x0101);
  w(48, 0x0202);
  // The two players' bytes interleave: player one uses offsets 51, 55 up to 83, player two 53, 57
  // up to 85, the last byte of the record.
  for (int i = 0; i < 9; ++i) r[51 + 4 * i] = uint8_t(0x10 + i), r[53 + 4 * i] = uint8_t(0x20 + i);
  return r;
}

TEST(BootFlow, NewGameSetUpByStartMode) {
  // Tracks are the group times four: mode 1 takes group 7 from the password, giving 28, while
  // modes 2 and 0x8000 take start_track_group 3, giving 12. Mode 0 ignores the group and starts at
  // 0.
  const struct {
    uint16_t mode;
    uint32_t slot;  // A1 handed to the slot copy (0: no password)
    uint16_t track, option_word[2];
    bool bytes_cleared;
  } cases[] = {
      {0, 0, 0, {0, 0}, true},
      {1, gram::password_slot1, 28, {0x0101, 0x0202}, false},
      {2, gram::password_slot2, 12, {30, 30}, true},
      {0x8000, gram::password_slot2, 12, {30, 30}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    flow_setup();
    g_gb_flow.password = password_record();
    // Both stay 0 when the slot copy is not called, which is what the mode 0 row expects of A1.
    uint32_t a0 = 0, a1 = 0;
    g_gb_flow.on_call = [&](uint32_t a) {
      if (a == 0x023BF2) a0 = g_cpu.A[0], a1 = g_cpu.A[1];
    };
    gb_ram16(gram::start_mode, c.mode);
    gb_ram16(gram::start_track_group, 3);
    for (int p = 0; p < 2; ++p)
      for (uint32_t i = 0; i < 9; ++i) gb_ram8(pfield(p, gram::pr_option_bytes + i), 0x77);
    ASSERT_EQ(gb_call(0x004142, GB_TRANSLATED), 0);
    EXPECT_EQ(ram16(gram::track_index), c.track);
    EXPECT_EQ(a1, c.slot);
    if (c.slot) {
      EXPECT_EQ(a0, gram::decomp_buffer);
      EXPECT_EQ(g_gb_calls, (std::vector<uint32_t>{0x023BF2, 0x023586}));
      // Modes 2 and 0x8000 also take these two settings from the password, although their track
      // and option words come from elsewhere.
      EXPECT_EQ(ram16(gram::two_player_flag), 1);
      EXPECT_EQ(ram16(gram::title_option), 2);
    } else {
      EXPECT_TRUE(g_gb_calls.empty());
    }
    for (int p = 0; p < 2; ++p) {
      EXPECT_EQ(ram16(pfield(p, gram::pr_option_word)), c.option_word[p]);
      for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(ram8(pfield(p, gram::pr_option_bytes + i)), c.bytes_cleared ? 0 : 0x10 + 16 * p + i) << p << i;
      EXPECT_EQ(ram8(pfield(p, gram::pr_option_byte9)), c.slot ? 0x18 + 16 * p : 0x77) << "never cleared";
      EXPECT_EQ(ram16(pfield(p, gram::pr_race_position)), p + 1);
    }
    EXPECT_EQ(ram8(gram::standings_table + 6 * 19), 20);
  }
}

int s_forward_asks;
// Counts main-loop heads only and asks to stop at the third; the counter is at file scope because
// a plain function cannot capture one, so the test resets it first.
int forward_third_pass(uint32_t pc) { return pc == 0x001E18 && ++s_forward_asks == 3 ? 1 : 0; }

TEST(BootFlow, HookObserverSeesEachHeadAndTheForwardAnswers) {
  flow_setup();
  g_gb_flow.title_menu_result = {0};
  std::vector<uint32_t> seen;
  s_forward_asks = 0;
  g_gb_hook = [&](uint32_t pc) {
    seen.push_back(pc);
    // The observer never asks to stop, so the end of the run has to come from the forwarded
    // answer.
    return 0;
  };
  g_gb_hook_forward = forward_third_pass;
  gb_enter(0x001E18, GB_TRANSLATED);
  g_gb_hook = nullptr;
  g_gb_hook_forward = nullptr;
  EXPECT_EQ(seen, (std::vector<uint32_t>{0x001E18, 0x001E18, 0x001E18}));
  EXPECT_EQ(std::count(g_gb_calls.begin(), g_gb_calls.end(), kFront), 2) << "the third head ended at the hook";
}

TEST(BootFlow, TenThousandPassesKeepTheHostStackFlat) {
  flow_setup();
  std::set<uintptr_t> depths;
  std::set<uint32_t> guest_sp;
  int passes = 0;
  // In turn: a game ended by the race, a game ended by the post-race scene, a demonstration.
  g_gb_flow.on_call = [&](uint32_t a) {
    if (a == kFront) {
      // The address of a local marks the host stack depth at this call. If a pass nested inside
      // the previous one, the address would change and the set would grow beyond one.
      volatile char here = 0;
      depths.insert(reinterpret_cast<uintptr_t>(&here));
      guest_sp.insert(g_cpu.A[7]);
      // Uses the count before the increment, whereas the race branch sees it afterwards. Pass 0
      // starts a game and its race sees 1, giving race_over 2; pass 1 sees 2, giving 1 and the
      // post-race scene; pass 2 is the demonstration.
      gb_ram16(gram::title_menu_result, passes % 3 == 2 ? 0x0000 : 0xFFFF);
      ++passes;
    } else if (a == kRace) {
      gb_ram16(gram::race_over, passes % 3 == 1 ? 2 : 1);
    } else if (a == kPost) {
      glue_set<8>(g_cpu.D[0], 1);
    }
  };
  run_loop(10000);
  EXPECT_EQ(passes, 10000);
  EXPECT_EQ(depths.size(), 1u);
  EXPECT_EQ(guest_sp.size(), 1u);
  expect_no_boot_misses();
}

}  // namespace
