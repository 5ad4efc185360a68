// Every menu-object handler and title-menu draw against its reference
// listing on the interpreter: registers, flags, memory and the stand-ins'
// call log, and the cycles charged.
#include "menus_fixture.h"

using namespace menus_fixture;

namespace {

// One row of a differential table. setup runs inside differential(), after machine() has seeded
// the registers and before the callees are routed, so what it writes to g_cpu or RAM replaces the
// seeded state; name labels a mismatch.
struct Case {
  const char* name;
  uint32_t address;
  std::function<void()> setup;
};

// A title-menu object: page, state, the seven page values, players, last
// buttons, next page, counter, flag.
std::vector<uint16_t> title(uint16_t page, uint16_t state, std::vector<uint16_t> values, uint16_t players = 0,
                            uint16_t last = 0, uint16_t next = 0, uint16_t counter = 2, uint16_t flag = 0) {
  // The words lie in the object's order: page +0, state +2, the seven values +4 to +16, players
  // +18, last buttons +20, next page +22, counter +24, flag +26. This order has to match the
  // offsets at which the handlers read them.
  std::vector<uint16_t> w{page, state};
  // Short lists are filled with zeros to seven values, which keeps players at +18. The value of
  // page n lies at +4 + 2n, so {0, 0, 0, 1} puts 1 at +10 for page 3.
  values.resize(7);
  w.insert(w.end(), values.begin(), values.end());
  w.insert(w.end(), {players, last, next, counter, flag});
  return w;
}

// Draw entry: A1 = A4 = the title object, D0.w = k, D5-D7 the origin.
void draw(uint16_t page, std::vector<uint16_t> values, uint16_t players = 0) {
  // object() also loads A4 and D0, so it has to come first; called later, it would replace the
  // page index in D0 with the pad byte.
  object(kTitle, title(page, 0, values, players), 0);
  g_cpu.A[1] = kTitle;
  g_cpu.D[0] = 0xABCD0000u | page;
  // The page index times four: page 3 gives 12.
  g_cpu.D[1] = 4u * page;
  // The filled upper halves of D5 and D7 let the comparison catch a translation that changes more
  // than the low word.
  g_cpu.D[5] = 0x00A00100;
  g_cpu.D[6] = 0x00000080;
  g_cpu.D[7] = 0xFFFF00C0;
}

class MenuDifferential : public ::testing::Test {
 protected:
  // The cartridge is set up once per test; registers, handler longs and call log are renewed for
  // each row by machine() inside differential().
  void SetUp() override { setup_listing(); }
};

// Rows enter a handler at its own address, so each can pair any state with any pad byte without
// passing through a dispatcher. The names with at_0, at_2, at_4, at_12 or at_15 put the stepped
// value at an end of its range, where a handler either clamps or wraps.
TEST_F(MenuDifferential, RoutinesAgreeWithTheirListings) {
  const std::vector<Case> cases = {
      {"one_01ee34", 0x01EE34, [] { object(kTitle, title(0, 0, {}), 0x80); }},
      {"one_020452", 0x020452, [] { g_cpu.D[0] = 0xFFFF8000; }},
      {"one_021e68", 0x021E68, [] {}},
      {"one_02464a", 0x02464A, [] {}},
      {"zero_021c0a", 0x021C0A, [] { g_cpu.D[0] = 0x00FF00FF; }},
      {"minus_024650", 0x024650, [] { g_cpu.D[0] = 0x00000080; }},
      {"state3_021c04", 0x021C04, [] { object(kSetup, {1, 7}, 0x10); }},
      {"page0_01ee3a", 0x01EE3A, [] { object(kTitle, title(3, 2, {}), 0); }},
      {"page0_021a4a", 0x021A4A, [] { object(kSetup, {2, 6}, 0x40); }},
      {"music1_01ee46", 0x01EE46, [] { object(kTitle, title(5, 3, {}), 0); }},
      {"page2_01ee4c", 0x01EE4C, [] { object(kTitle, title(6, 3, {}), 0); }},
      {"next_01ee58", 0x01EE58, [] { object(kTitle, title(0, 5, {}, 0, 0, 3), 0); }},
      {"next_021a56", 0x021A56, [] {
         object(kSetup, {0, 5}, 0);
         // The next page of a set-up object is at +36, far beyond the two words object() writes,
         // so it is stored on its own.
         gb_ram16(kSetup + 36, 2);
       }},
      {"step_01ee64", 0x01EE64, [] { object(kTitle, title(1, 1, {}), 0); }},
      {"wait_title_same", 0x01EEEA, [] { object(kTitle, title(1, 2, {}, 0, 0x01, 0, 2), 0x01); }},
      {"wait_title_last", 0x01EEEA, [] { object(kTitle, title(1, 2, {}, 0, 0x01, 0, 1), 0x41); }},
      {"wait_title_zero", 0x01EEEA, [] { object(kTitle, title(1, 2, {}, 0, 0x01, 0, 0), 0x00); }},
      {"wait_setup", 0x021D04, [] {
         object(kSetup, {0, 4}, 0x00);
         // Pad $00 differs from this last byte $02, and the counter below stands at 1, so this
         // single call counts down to 0 and ends the wait.
         gb_ram16(kSetup + 28, 0x02);
         gb_ram16(kSetup + 38, 1);
       }},
      {"wait_option", 0x020378, [] { object(kOption, {2, 0x80, 1}, 0x01); }},
      {"wait_stored", 0x0240B0, [] { object(kStored, {0, 0, 0, 0, 5, 0, 3, 0x40, 1}, 0); }},
      {"wait_entry", 0x02483A, [] { object(kEntry, {2, 0, 0x10, 0, 0, 1}, 0x20); }},
      {"option_up", 0x01EF7C, [] { object(kTitle, title(1, 1, {0, 1}), 0x01); }},
      {"option_up_at_0", 0x01EF7C, [] { object(kTitle, title(1, 1, {0, 0}), 0x41); }},
      {"option_down", 0x01EF7C, [] { object(kTitle, title(1, 1, {0, 1}), 0x02); }},
      {"option_down_at_2", 0x01EF7C, [] { object(kTitle, title(1, 1, {0, 2}), 0x02); }},
      {"option_b", 0x01EF7C, [] { object(kTitle, title(1, 1, {0, 1}), 0x10); }},
      {"option_start", 0x01EF7C, [] { object(kTitle, title(1, 1, {0, 1}), 0x80); }},
      {"option_none", 0x01EF7C, [] { object(kTitle, title(1, 1, {0, 1}), 0x00); }},
      {"group_up", 0x0240C8, [] { object(kStored, {0, 0, 0, 0, 3, 0, 1}, 0x01); }},
      {"group_down_at_15", 0x0240C8, [] { object(kStored, {0, 0, 0, 0, 15, 0, 1}, 0x02); }},
      {"group_start", 0x0240C8, [] { object(kStored, {0, 0, 0, 0, 7, 0, 1}, 0x80); }},
      {"group_c", 0x0240C8, [] { object(kStored, {0, 0, 0, 0, 7, 0, 1}, 0x20); }},
      {"group_left", 0x0240C8, [] { object(kStored, {0, 0, 0, 0, 7, 0, 1}, 0x04); }},
      {"mark_start", 0x024656, [] { object(kEntry, {3, 0, 0, 0, 0, 0, 0xFF00}, 0x80); }},
      {"mark_a", 0x024656, [] { object(kEntry, {3, 0, 0, 0, 0, 0, 0xFF00}, 0x40); }},
      {"mark_up", 0x024656, [] { object(kEntry, {3, 0, 0, 0, 0, 0, 0xFF00}, 0x01); }},
      {"main_up_at_0", 0x01EF02, [] { object(kTitle, title(0, 1, {0}), 0x01); }},
      {"main_down_at_4", 0x01EF02, [] { object(kTitle, title(0, 1, {4}), 0x02); }},
      {"main_down", 0x01EF02, [] { object(kTitle, title(0, 1, {2}), 0x02); }},
      {"main_start_0", 0x01EF02, [] { object(kTitle, title(0, 1, {0}, 1), 0x80); }},
      {"main_start_2", 0x01EF02, [] { object(kTitle, title(0, 1, {2}), 0x80); }},
      {"main_start_4", 0x01EF02, [] { object(kTitle, title(0, 1, {4}), 0x80); }},
      {"main_left", 0x01EF02, [] { object(kTitle, title(0, 1, {2}), 0x04); }},
      {"sound_up_at_0", 0x01EFCE, [] { object(kTitle, title(2, 1, {0, 0, 0}), 0x81); }},
      {"sound_down_at_2", 0x01EFCE, [] { object(kTitle, title(2, 1, {0, 0, 2}), 0x02); }},
      {"sound_start_1", 0x01EFCE, [] { object(kTitle, title(2, 1, {0, 0, 1, 0, 0, 3}), 0x80); }},
      {"sound_start_2", 0x01EFCE, [] {
         object(kTitle, title(2, 1, {0, 0, 2, 0, 0, 3}), 0x80);
         // This choice masks interrupts around the engine start. Entering with mask level 3
         // instead of 0 makes the restored level visible in the compared SR.
         g_cpu.SR = 0x2304;
       }},
      {"sound_a", 0x01EFCE, [] { object(kTitle, title(2, 1, {0, 0, 1}), 0x40); }},
      {"password_up", 0x01F06A, [] { object(kTitle, title(3, 1, {0, 0, 0, 0}), 0x01); }},
      {"password_down", 0x01F06A, [] { object(kTitle, title(3, 1, {0, 0, 0, 1}), 0x02); }},
      {"password_start", 0x01F06A, [] { object(kTitle, title(3, 1, {0, 0, 0, 1}), 0x80); }},
      {"password_c", 0x01F06A, [] { object(kTitle, title(3, 1, {0, 0, 0, 1}), 0x20); }},
      {"mode_up", 0x01F0D4, [] { object(kTitle, title(4, 1, {0, 0, 0, 0, 1}), 0x01); }},
      {"mode_down_at_1", 0x01F0D4, [] { object(kTitle, title(4, 1, {0, 0, 0, 0, 1}), 0x02); }},
      {"mode_b", 0x01F0D4, [] { object(kTitle, title(4, 1, {0, 0, 0, 0, 0}), 0x10); }},
      {"music_up_sends", 0x01F126, [] { object(kTitle, title(5, 1, {0, 0, 0, 0, 0, 2}), 0x01); }},
      {"music_up_same", 0x01F126, [] {
         object(kTitle, title(5, 1, {0, 0, 0, 0, 0, 2}), 0x01);
         // The object and pad are those of music_up_sends; only this compare byte differs, which
         // takes the handler down the path that leaves the mailbox alone.
         gb_ram8(kMailbox + 1, 0x8D);
       }},
      {"music_up_at_3", 0x01F126, [] { object(kTitle, title(5, 1, {0, 0, 0, 0, 0, 3}), 0x01); }},
      {"music_down", 0x01F126, [] { object(kTitle, title(5, 1, {0, 0, 0, 0, 0, 1}), 0x02); }},
      {"music_down_at_0", 0x01F126, [] { object(kTitle, title(5, 1, {0, 0, 0, 0, 0, 0}), 0x02); }},
      {"music_a", 0x01F126, [] { object(kTitle, title(5, 1, {0, 0, 0, 0, 0, 1}), 0x40); }},
      {"music_start", 0x01F126, [] { object(kTitle, title(5, 1, {0, 0, 0, 0, 0, 1}), 0x80); }},
      {"effect_up", 0x01F1A4, [] { object(kTitle, title(6, 1, {0, 0, 0, 0, 0, 0, 4}), 0x01); }},
      {"effect_up_at_12", 0x01F1A4, [] { object(kTitle, title(6, 1, {0, 0, 0, 0, 0, 0, 12}), 0x01); }},
      {"effect_down_at_0", 0x01F1A4, [] { object(kTitle, title(6, 1, {0, 0, 0, 0, 0, 0, 0}), 0x02); }},
      {"effect_down", 0x01F1A4, [] { object(kTitle, title(6, 1, {0, 0, 0, 0, 0, 0, 3}), 0x02); }},
      {"effect_start", 0x01F1A4, [] { object(kTitle, title(6, 1, {0, 0, 0, 0, 0, 0, 3}), 0x80); }},
      {"effect_left", 0x01F1A4, [] {
         // The last four arguments are last buttons 0, next page 6, counter 2 and flag 1. The flag
         // at +26 marks the effect engine as started, the condition the restart on Left is tested
         // under.
         object(kTitle, title(6, 1, {0, 0, 0, 0, 0, 0, 3}, 0, 0, 6, 2, 1), 0x04);
         g_cpu.SR = 0x2000;
       }},
      {"lookup", 0x01F332, [] {
         draw(3, {0, 0, 0, 1});
       }},
      {"draw_page0", 0x01F342, [] { draw(0, {3}, 1); }},
      {"draw_page2", 0x01F396, [] { draw(2, {0, 0, 2}); }},
      {"draw_page5_two_digits", 0x01F3CC, [] { draw(5, {0, 0, 0, 0, 0, 9}); }},
      {"draw_page6_one_digit", 0x01F3CC, [] { draw(6, {0, 0, 0, 0, 0, 0, 0}); }},
      {"draw_page6_wrap", 0x01F3CC, [] { draw(6, {0, 0, 0, 0, 0, 0, 0xFFFF}); }},
      {"records_from_5", 0x01F2DA, [] {
         // draw() points A4 at the title object, so the address registers are set after it.
         draw(4, {0, 0, 0, 0, 1});
         // The record bytes run as instructions that can write through address registers. A5, A0,
         // A3 and A4 each get a RAM byte of their own, two apart, so that a write through one
         // can't hide a write through another.
         g_cpu.A[5] = 0xFF6000;
         g_cpu.A[0] = 0xFF6002;
         g_cpu.A[3] = 0xFF6004;
         g_cpu.A[4] = 0xFF6006;
         // By register: $81 under A5, $40 under A0, $7F under A3 and $00 under A4. The mixed bits
         // make an OR show both added and already set bits.
         gb_ram_bytes(0xFF6000, {0x81, 0, 0x40, 0, 0x7F, 0, 0x00});
       }},
  };
  // An empty string means both runs agreed. EXPECT rather than ASSERT lets the remaining rows run
  // after a mismatch.
  for (const Case& c : cases) EXPECT_EQ(differential(c.address, c.setup), "") << c.name;
}

// The register spans (password Start, the page lookup, the tables run as
// instructions) give the same results one by one under a spent budget.
TEST_F(MenuDifferential, AgreeUnderARefusedBudget) {
  const std::vector<Case> cases = {
      {"password_start", 0x01F06A, [] {
         // Choice 0 here complements the main table's password_start, which has choice 1.
         object(kTitle, title(3, 1, {0, 0, 0, 0}), 0x80);
         // The refusal belongs to the row's set-up: it comes after machine() and the object are in
         // place and before the routine is entered.
         gb_refuse_spans();
       }},
      {"lookup", 0x01F332, [] {
         draw(6, {0, 0, 0, 0, 0, 0, 5});
         gb_refuse_spans();
       }},
      {"records", 0x01F2F2, [] {
         draw(1, {0, 2});
         // Moves A4 off the title object, so that a record byte writing through A4 would land in
         // spare RAM and not in the page word the lookup reads next.
         g_cpu.A[4] = 0xFF6000;
         gb_refuse_spans();
       }},
  };
  for (const Case& c : cases) EXPECT_EQ(differential(c.address, c.setup), "") << c.name;
}

}  // namespace
