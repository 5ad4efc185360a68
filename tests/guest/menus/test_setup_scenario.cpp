// A walk through the first set-up screen's pages for player 1, frame by
// frame, on the game's whole dispatch table: each frame the handler that a
// fixture copy of the page lists names for the page and state runs with the
// frame's pad byte, and the page is drawn through the routine the page draw
// table names, as the screen's dispatcher and draw call reach them. The
// names are loaded before and stored after, as the screen does. No address
// may miss the dispatcher.
#include <map>
#include <utility>

#include "runtime/dispatch.h"
#include "setup_fixture.h"

using namespace setup_fixture;

namespace {

// (page, state) -> handler: 0 steps on (a shared stub), 1 acts, 2 waits for
// the release; the main page's 5 switches page, the others' 3 go back to
// the main page (state 4), whose fade (4) ends in state 0.
const std::map<std::pair<uint16_t, uint16_t>, uint32_t> kPages = {
    {{0, 0}, 0x01EE64}, {{0, 1}, 0x021A62}, {{0, 2}, 0x021D04}, {{0, 4}, 0x021D1C}, {{0, 5}, 0x021A56},
    {{1, 0}, 0x01EE64}, {{1, 1}, 0x021AD8}, {{1, 2}, 0x021D04}, {{1, 3}, 0x021A4A},
};

TEST(SetupScenario, NamePageWalkWithoutADispatchMiss) {
  setup_game_table();
  machine();
  route_callees_to_listing();
  gb_ram16(kTwoPlayer, 0);
  put_text(kName1, "PLAYER.ONE..");
  put_text(kName2, "PLAYER.TWO..");
  put_setup_words(kP1, 1, 0, 0, 1);
  put_setup_words(kP2, 1, 0, 0, 1);
  const uint64_t misses = g_miss_count_any;
  g_cpu.A[4] = kArea;
  ASSERT_EQ(gb_call(0x021930, GB_TRANSLATED), 0);
  EXPECT_EQ(text(kSetup + 16), "PLAYER ONE  ");
  gb_ram_words(kSetup, {0, 1, 0});
  gb_ram_words(kSetup + 32, {6, 4});  // key code 0 at column 6, row 4
  gb_ram_words(kSetup + 40, {0, 0, 3});
  uint32_t frames = 0;
  auto frame = [&](uint8_t pad) {
    gb_ram32(kCallLogPtr, kCallLog);  // the sprite stand-ins' log starts again each frame
    const uint16_t page = ram16(kSetup), state = ram16(kSetup + 2);
    const auto it = kPages.find({page, state});
    ASSERT_NE(it, kPages.end()) << page << "/" << state;
    g_cpu.A[4] = kSetup;
    g_cpu.D[0] = pad;
    ASSERT_EQ(gb_call(it->second, GB_TRANSLATED), 0) << std::hex << it->second;
    const uint16_t shown = ram16(kSetup);
    g_cpu.A[4] = kArea;
    g_cpu.A[1] = kSetup;
    g_cpu.D[0] = shown;
    g_cpu.D[1] = 4u * shown;
    g_cpu.D[5] = 0x0100;
    g_cpu.D[6] = 184;
    g_cpu.D[7] = 200;
    ASSERT_EQ(gb_call(m68k_read32(0x021F2C + 4u * shown) & 0xFFFFFF, GB_TRANSLATED), 0) << shown;
    frames++;
  };
  // Main page: Down to entry 1, Start opens the name page.
  for (const uint8_t pad : {0x02, 0x00, 0x00, 0x80, 0x00}) frame(pad);
  ASSERT_EQ(ram16(kSetup), 1);
  // Name page: Up to '-' (row 3, column 6), A types it over the default name;
  // Right, A types '!'; Down onto the end key (column 7 is its second cell).
  for (const uint8_t pad : {0x00, 0x01, 0x00, 0x00, 0x40, 0x00, 0x00, 0x08, 0x00, 0x00, 0x40, 0x00, 0x00,
                            0x02, 0x00, 0x00})
    frame(pad);
  EXPECT_EQ(text(kSetup + 16), "-!" + std::string(10, ' '));
  EXPECT_EQ(ram16(kSetup + 30), 2);
  EXPECT_EQ(ram16(kSetup + 6), 0) << "on the end key";
  frame(0x40);
  EXPECT_EQ(ram16(kSetup + 2), 3);
  frame(0x00);
  EXPECT_EQ(ram16(kSetup), 0);
  for (int i = 0; i < 3; i++) frame(0x00);  // the fade stand-in completes at once
  EXPECT_EQ(ram16(kSetup + 2), 1) << "back on the main page's acting state";
  g_cpu.A[4] = kArea;
  ASSERT_EQ(gb_call(0x021860, GB_TRANSLATED), 0);
  EXPECT_EQ(text(kName1), "-!..........");
  EXPECT_EQ(text(kName2), "PLAYER.TWO..");
  EXPECT_EQ(g_miss_count_any - misses, 0u) << frames << " frames";
}

}  // namespace
