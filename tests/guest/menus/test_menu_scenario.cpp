// A walk through the title menu's pages, frame by frame, on the game's whole
// dispatch table and its own sound routines: each frame the handler that
// the page and state select (a fixture copy of the page lists) runs with
// the frame's pad byte, as the title loop's dispatcher would jump to it. No
// address of these handlers may miss the dispatcher.
#include <map>
#include <utility>

#include "menus_fixture.h"
#include "runtime/dispatch.h"

using namespace menus_fixture;

namespace {

// Page lists of the walk: (page, state) -> handler. State 1 is each page's
// acting state, state 2 its release wait; state 3 leaves for the main page,
// state 5 switches to the page chosen in +22.
const std::map<std::pair<uint16_t, uint16_t>, uint32_t> kPages = {
    {{0, 1}, 0x01EF02}, {{0, 2}, 0x01EEEA}, {{0, 3}, 0x01EE34}, {{0, 5}, 0x01EE58},
    {{1, 1}, 0x01EF7C}, {{1, 2}, 0x01EEEA}, {{1, 3}, 0x01EE3A},
    {{2, 1}, 0x01EFCE}, {{2, 2}, 0x01EEEA}, {{2, 3}, 0x01EE3A}, {{2, 5}, 0x01EE58},
    {{5, 1}, 0x01F126}, {{5, 2}, 0x01EEEA}, {{5, 3}, 0x01EE46},
    {{0, 4}, 0x01EE64},
};

TEST(MenuScenario, TitlePagesWalkWithoutADispatchMiss) {
  setup_game_table();
  machine();
  gb_ram_words(kTitle, {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  struct Frame {
    uint8_t pad;
    uint16_t page, state;
  };
  // Main: Down twice (release between), Start on entry 2 -> sound menu; Down
  // to music test, Start -> page 5; Up sends a command; A leaves for page 2.
  const Frame frames[] = {
      {0x02, 0, 2}, {0x00, 0, 2}, {0x00, 0, 1}, {0x02, 0, 2}, {0x00, 0, 2}, {0x00, 0, 1},
      {0x80, 0, 5}, {0x00, 2, 0},
  };
  const uint64_t misses = g_miss_count_any;
  uint32_t handled = 0;
  auto frame = [&](uint8_t pad) {
    const uint16_t page = ram16(kTitle), state = ram16(kTitle + 2);
    const auto it = kPages.find({page, state});
    ASSERT_NE(it, kPages.end()) << page << "/" << state;
    g_cpu.A[4] = kTitle;
    g_cpu.D[0] = pad;
    ASSERT_EQ(gb_call(it->second, GB_TRANSLATED), 0) << std::hex << it->second;
    handled++;
  };
  for (const Frame& f : frames) {
    frame(f.pad);
    EXPECT_EQ(ram16(kTitle), f.page);
    EXPECT_EQ(ram16(kTitle + 2), f.state);
  }
  // Page 2 opens in state 0 in the cartridge's lists; the walk enters its
  // acting state directly.
  gb_ram16(kTitle + 2, 1);
  for (uint8_t pad : {0x02, 0x00, 0x00, 0x02, 0x00, 0x00}) frame(pad);
  EXPECT_EQ(ram16(kTitle + 8), 2) << "music test chosen";
  gb_ram16(kTitle + 8, 1);
  frame(0x80);
  EXPECT_EQ(ram16(kTitle + 22), 5);
  frame(0x00);
  EXPECT_EQ(ram16(kTitle), 5);
  gb_ram16(kTitle + 2, 1);
  frame(0x01);
  EXPECT_EQ(g_machine.bus.z80_ram[0x80], gb_peek_bytes(0x01F190, 1)[0]) << "number 1's command sent";
  frame(0x00);
  frame(0x00);
  frame(0x40);
  EXPECT_EQ(ram16(kTitle + 2), 3);
  frame(0x00);
  EXPECT_EQ(ram16(kTitle), 2) << "back to the sound menu with music command 1";
  EXPECT_EQ(g_machine.bus.z80_ram[0x80], 1);
  EXPECT_EQ(g_miss_count_any - misses, 0u) << handled << " frames";
}

}  // namespace
