// Fixtures of the password scene tests: the password listing cartridge with
// its logging stand-ins (the menu-object fixture's call log and listing
// routing), work areas where the scenes keep them, an entry object builder,
// the key grid as the test's own model, and frame runs of a routine on the
// game fiber with the game's whole dispatch table.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "guest/menus/menus_fixture.h"
#include "password_fixture.h"
#include "runtime/dispatch.h"
#include "runtime/fiber.h"
#include "runtime/frame.h"
#include "runtime/machine.h"

namespace pwscene {

using menus_fixture::call_log;
using menus_fixture::listing_callee;
using menus_fixture::LoggedCall;

constexpr uint32_t kSp = 0xFFFE00;
constexpr uint32_t kTitleArea = 0xFF2570;   // the entry scene's area from the title menu; the stored scene's area
constexpr uint32_t kStoredArea = 0xFF25EA;  // the entry scene's area from the stored-password scene
constexpr uint32_t kObject = kTitleArea + PasswordEntryArea::object;
constexpr uint32_t kSpriteCount = 0xFFEFFE;  // what the listing's pool stand-in answers
constexpr uint32_t kVblank = 0xFF01C6;
constexpr uint32_t kStateTable = 0x024632;
constexpr uint32_t kGrid = 0x024710;
constexpr uint32_t kBandTable = 0x024204;
constexpr uint32_t kGroupOffsets = 0x0242E8;

// The password handlers and the shared entry handlers, translated.
inline constexpr auto kOwnTable = guest_merge_tables(kPasswordDispatch, kMenusDispatch);

// Every callee the scenes make outside the password code, run from the
// listing's stand-ins in both modes (the decompressor is the real one).
inline void route_callees_to_listing() {
  gb_override(0x0010EC, listing_callee<0x0010EC>);
  gb_override(0x001272, listing_callee<0x001272>);
  gb_override(0x001372, listing_callee<0x001372>);
  gb_override(0x001476, listing_callee<0x001476>);
  gb_override(0x00148E, listing_callee<0x00148E>);
  gb_override(0x0014FC, listing_callee<0x0014FC>);
  gb_override(0x001680, listing_callee<0x001680>);
  gb_override(0x001C82, listing_callee<0x001C82>);
  gb_override(0x001CE0, listing_callee<0x001CE0>);
  gb_override(0x001D1A, listing_callee<0x001D1A>);
  gb_override(0x004512, listing_callee<0x004512>);
  gb_override(0x01F508, listing_callee<0x01F508>);
  gb_override(0x0206AE, listing_callee<0x0206AE>);
  gb_override(0x0207D6, listing_callee<0x0207D6>);
  gb_override(0x02086C, listing_callee<0x02086C>);
  gb_override(0x02088C, listing_callee<0x02088C>);
}

inline void setup_listing() {
  ASSERT_TRUE(gb_setup_cart(kCart_guest_password_path, kOwnTable.data(), uint32_t(kOwnTable.size())));
}
inline void setup_game_table() {
  ASSERT_TRUE(gb_setup_cart(kCart_guest_password_path, kQd2DispatchTable.data(), uint32_t(kQd2DispatchTable.size())));
}

// Registers with distinct values, A3 and A6 as in guest code, the
// front-end layout words (64 x 64 planes, 80 sprites), an empty call log.
inline void machine(uint32_t seed = 0x2400) {
  gb_seed_registers(seed, kSp, 0x2000);
  g_cpu.A[3] = gram::work_base;
  g_cpu.A[6] = 0xC00000;
  m68k_write16(0xC00004, 0x8F02);
  gb_ram16(0xFF0108, 0x8164);
  gb_ram16(0xFF01CE, 128);
  gb_ram16(0xFF01D0, 64);
  gb_ram16(0xFF01D2, 0x2000);
  gb_ram16(0xFF01D4, 0x1000);
  gb_ram16(0xFF01D6, 80);
  gb_ram32(menus_fixture::kCallLogPtr, menus_fixture::kCallLog);
}

inline std::string differential(uint32_t address, const std::function<void()>& setup) {
  return gb_differential(address, [&] {
    machine();
    setup();
    route_callees_to_listing();
  });
}

// The entry object's fields, as a case writes them.
struct Entry {
  uint16_t state = 0, key = 0, last_pad = 0, column = 12, row = 2, countdown = 0;
  uint8_t mark = 0;
  uint16_t cursor = 15;
  uint8_t fresh = 0xFF;
};
inline void put_entry(uint32_t area, const Entry& e) {
  const uint32_t o = area + PasswordEntryArea::object;
  gb_ram_words(o, {e.state, e.key, e.last_pad, e.column, e.row, e.countdown});
  gb_ram8(o + PasswordEntryObject::error_mark, e.mark);
  gb_ram16(o + PasswordEntryObject::cursor, e.cursor);
  gb_ram8(o + PasswordEntryObject::fresh, e.fresh);
}
inline Entry get_entry(uint32_t area) {
  const uint32_t o = area + PasswordEntryArea::object;
  Entry e;
  e.state = pwtest::ram16(o);
  e.key = pwtest::ram16(o + 2);
  e.last_pad = pwtest::ram16(o + 4);
  e.column = pwtest::ram16(o + 6);
  e.row = pwtest::ram16(o + 8);
  e.countdown = pwtest::ram16(o + 10);
  e.mark = pwtest::ram8(o + 12);
  e.cursor = pwtest::ram16(o + 14);
  e.fresh = pwtest::ram8(o + 16);
  return e;
}
inline std::array<uint8_t, 16> chars(uint32_t area) {
  std::array<uint8_t, 16> c{};
  for (uint32_t i = 0; i < 16; ++i) c[i] = pwtest::ram8(area + i);
  return c;
}
inline void put_chars(uint32_t area, const std::array<uint8_t, 16>& c) {
  for (uint32_t i = 0; i < 16; ++i) gb_ram8(area + i, c[i]);
}

// The key grid of the test (written into the ROM buffer by put_grid): codes
// 5..16 and 3 (cursor left) in row 0, 17..28 and 2 (cursor right) in row 1,
// 29..36, 4 (empty character), three cells of 1 (delete) and 0 (accept) in
// row 2. The listing cartridge holds the same bytes.
using Grid = std::array<std::array<uint8_t, 13>, 3>;
inline Grid test_grid() {
  Grid g{};
  for (int c = 0; c < 12; ++c) {
    g[0][size_t(c)] = uint8_t(5 + c);
    g[1][size_t(c)] = uint8_t(17 + c);
  }
  g[0][12] = 3;
  g[1][12] = 2;
  for (int c = 0; c < 8; ++c) g[2][size_t(c)] = uint8_t(29 + c);
  g[2][8] = 4;
  g[2][9] = g[2][10] = g[2][11] = 1;
  g[2][12] = 0;
  return g;
}
inline void put_grid(const Grid& g) {
  std::vector<uint8_t> bytes;
  for (const auto& row : g) bytes.insert(bytes.end(), row.begin(), row.end());
  bytes.push_back(0xFF);
  for (size_t i = 0; i < bytes.size(); i += 2) gb_rom16(kGrid + uint32_t(i), uint16_t(bytes[i] << 8 | bytes[i + 1]));
}

// Where a press of `pad`'s direction takes the grid cursor: one step at a
// time in the held direction (Up before Down before Left before Right),
// wrapping, until the code differs from `key`.
struct Cell {
  int row, column;
};
inline Cell grid_move(const Grid& g, Cell at, uint8_t key, uint8_t pad) {
  for (int guard = 0; guard < 64; ++guard) {
    if (pad & 1) at.row = (at.row + 2) % 3;
    else if (pad & 2) at.row = (at.row + 1) % 3;
    else if (pad & 4) at.column = (at.column + 12) % 13;
    else at.column = (at.column + 1) % 13;
    if (g[size_t(at.row)][size_t(at.column)] != key) return at;
  }
  return at;
}

// A routine run translated on the game fiber with the game's whole table,
// the default front-end handler as the vertical interrupt; `pads` gives pad
// 1's buttons frame by frame (then none). Steps until the routine returns
// or max_frames pass.
struct FrameRun {
  bool done = false;
  int frames = 0;
  uint64_t misses = 0;
  M68kCpu after{};
};
inline FrameRun run_frames(uint32_t address, const std::function<void()>& setup,
                           const std::function<uint16_t(int)>& pad, int max_frames) {
  FrameRun run;
  if (!s_game_fiber) glue_init(nullptr, 0);
  setup();
  m68k_write16(0xC00004, 0x8164);  // display and vertical interrupt on
  g_gb_vblank = [] { vantor_call_addr(0x01E722); };
  const M68kCpu regs = g_cpu;
  const uint64_t misses = g_miss_count_any;
  g_gb_entry = [address, regs, &run] {
    g_cpu = regs;
    EXPECT_EQ(gb_call(address, GB_TRANSLATED), 0) << std::hex << address;
    run.after = g_cpu;
    run.done = true;
  };
  glue_restart_game_fiber(0);
  for (; run.frames < max_frames && !run.done; run.frames++) {
    g_machine.bus.pad_buttons[0] = pad ? pad(run.frames) : 0;
    g_machine.bus.pad_buttons[1] = 0;
    machine_run_frame_ex(nullptr, nullptr, nullptr);
  }
  g_gb_vblank = nullptr;
  g_gb_entry = nullptr;
  run.misses = g_miss_count_any - misses;
  return run;
}

}  // namespace pwscene
