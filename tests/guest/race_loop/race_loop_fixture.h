// Fixture of the race loop tests: the reference cartridge (the listings with
// stand-ins for every callee), the bench table of the race loop's routines
// with the race vertical handler's stand-in, the callees of the race main and
// the frame body, and races run frame by frame on the game coroutine.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "cart_guest_race_loop.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guest/race_loop/race_loop.h"
#include "guestbench/call_log.h"
#include "guestbench/guestbench.h"
#include "guestbench/race_vblank.h"
#include "runtime/cpu.h"
#include "runtime/m68k_access.h"

namespace race_loop_fixture {

constexpr uint32_t kSp = 0xFFFE00;
constexpr uint32_t kP1 = gram::player1_record, kP2 = gram::player2_record;

// Hook sites of the race main, the frame wait and the frame body.
inline constexpr uint32_t kHookSites[] = {0x006530, 0x006538, 0x0065F2, 0x0067EE, 0x006982};

// Every routine the race main and the frame body call that is not part of the race loop.
inline constexpr uint32_t kForeignCallees[] = {
    0x0012E8, 0x001458, 0x002304, 0x0023B2, 0x002520, 0x002628, 0x004512, 0x0052C2, 0x006996, 0x007218,
    0x007336, 0x00754C, 0x0079D6, 0x007A10, 0x007F90, 0x007FA8, 0x008402, 0x008414, 0x0084E6, 0x008548,
    0x0087EA, 0x0087FC, 0x00887C, 0x0088A2, 0x00893A, 0x008B32, 0x00977C, 0x009FB6, 0x00B85E, 0x00DAE8,
    0x00E66A, 0x00F37E, 0x00F522, 0x00F7FA, 0x00FF6A, 0x0253EE, 0x025418};
// The race loop's own routines that the race main and the frame body call.
inline constexpr uint32_t kOwnCallees[] = {0x00236E, 0x002D9E, 0x004654, 0x00466E, 0x0067B6, 0x00E170};

inline const std::vector<DispatchEntry>& table(const std::vector<DispatchEntry>& extra = {}, bool vblank = true) {
  static std::vector<DispatchEntry> t;
  t.assign(kRaceLoopDispatch.begin(), kRaceLoopDispatch.end());
  if (vblank) t.push_back(kGbRaceVblankEntry);
  for (const DispatchEntry& e : extra) t.push_back(e);
  std::sort(t.begin(), t.end(), [](const DispatchEntry& a, const DispatchEntry& b) { return a.address < b.address; });
  return t;
}

// The bench table: the race loop's routines, the race vertical handler's
// stand-in unless `vblank` is false (the cartridge's 68000 one runs), extra entries.
inline void use_table(const std::vector<DispatchEntry>& extra = {}, bool vblank = true) {
  const std::vector<DispatchEntry>& t = table(extra, vblank);
  gb_use_table(t.data(), uint32_t(t.size()));
  gb_use_hook_sites(kHookSites, uint32_t(std::size(kHookSites)));
}

// Doubles of the cartridge's palette-step and colour-step stand-ins, written
// as translations of them (the same results and charges).
void palette_step_double();
void colour_step_double();

// Every foreign callee returns at once as the cartridge's stand-ins do (also
// once it is translated); the palette work's two callees run their doubles.
inline void stand_ins() {
  gb_record_calls(std::vector<uint32_t>(std::begin(kForeignCallees), std::end(kForeignCallees)), GbPass::kReturn);
  gb_override(0x0203E0, palette_step_double);
  gb_override(0x00673C, colour_step_double);
}

inline uint8_t ram8(uint32_t a) { return uint8_t(m68k_read8(a)); }
inline uint16_t ram16(uint32_t a) { return uint16_t(m68k_read16(a)); }
inline uint32_t ram32(uint32_t a) { return m68k_read32(a); }

// The reference cartridge as a 1 MiB image for gb_boot.
std::vector<uint8_t> image();

// A race run frame by frame on the game coroutine: the race main called with
// the settings below, the race vertical handler's stand-in from the bench
// table, every foreign callee recorded and returning at once (the palette
// work's two callees run their doubles), the race loop's own callees recorded
// and run: nothing is left to the dispatcher's misses.
struct RaceSettings {
  uint16_t two_player = 0, sound_mode = 0, demo = 0;
  int race_sound = -1;          // apply_race_sound(n) with the game layer's hook, -1: no game layer
  int race_over_after = 30;     // vertical interrupts before race_over := 1
  std::vector<int> paused;      // vertical interrupts (counted from 1) during which pause_flag is 1
  std::function<void(const GbCallRecord&)> observer;  // runs for every recorded call
};
struct RaceResult {
  bool returned = false;
  uint64_t misses = 0;          // dispatch misses during the race
  uint16_t sr = 0;
  int frames = 0, vblanks = 0;
};
RaceResult run_race(const RaceSettings& s);

// Player colours of the fixture races.
inline constexpr uint16_t kColour1 = 0x0ECA, kColour2 = 0x02AE;

// Moves each 3-bit component of `from` n steps (2 in its field) toward `to`.
uint16_t colour_steps(uint16_t from, uint16_t to, int n);

}  // namespace race_loop_fixture
