// Frame runs of a password scene on the game fiber, translated or its
// listing on the interpreter, with the listing's logging stand-ins as the
// callees outside the password code and a vertical interrupt that only
// counts vblank_counter and sets pad 1's byte from a script; the fixture
// images the scenes unpack (pictures, fonts, sprite art) and the palettes.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "scene_fixture.h"
#include "guestbench/fe_bench.h"
#include "guestbench/gb_timing.h"
#include "guestbench/packed_stream.h"

namespace pwframes {

using namespace pwscene;

// A packed picture of 2 x 2 cells and four tiles.
inline std::vector<uint8_t> small_picture(uint8_t seed) {
  FePicture p;
  p.width = 2;
  p.height = 2;
  p.map = {0, 1, 2, 3};
  p.tiles = 4;
  p.seed = seed;
  return packed_encode(fe_picture_bytes(p));
}

// A packed font: a picture block whose tiles are the glyphs from $20 on,
// `tiles_per_glyph` tiles each, for the characters $20..$5F.
inline std::vector<uint8_t> font(uint8_t seed, uint16_t tiles_per_glyph) {
  FePicture p;
  p.map = {0};
  p.tiles = uint16_t(64 * tiles_per_glyph);
  p.seed = seed;
  return packed_encode(fe_picture_bytes(p));
}

// A packed display-object block of `objects` one-piece objects.
inline std::vector<uint8_t> sprite_art(int objects) {
  FeObjectBlock b;
  b.tiles = 4;
  for (int i = 0; i < objects; ++i) b.objects.push_back({{int16_t(i), 0x0500, uint16_t(i), int16_t(2 * i)}});
  return packed_encode(fe_object_block_bytes(b));
}

inline void palettes(std::initializer_list<uint32_t> lines) {
  uint8_t level = 1;
  for (uint32_t line : lines) {
    const auto colours = fe_palette_line(level++);
    gb_rom_words(line, std::vector<uint16_t>(colours.begin(), colours.end()));
  }
}

struct FramesRun {
  bool done = false;
  int frames = 0;
  uint32_t cycles = 0;
  GbState end;
  M68kCpu after{};
  uint32_t sp_before = 0;
  uint64_t misses = 0;  // dispatch misses during the run
};

struct Script {
  std::function<uint8_t(int)> pad = [](int) { return uint8_t(0); };  // pad1_buttons after vertical interrupt n
  bool log_per_frame = true;  // the call log restarts at every vertical interrupt
};

// Runs the routine at `address` from `setup` (after machine() and the
// stand-ins' routing, so that it may put doubles in their place) until it
// returns or max_frames pass.
inline FramesRun run(uint32_t address, GbMode mode, const Script& script, const std::function<void()>& setup,
               int max_frames = 900) {
  FramesRun r;
  setup_listing();
  if (!s_game_fiber) glue_init(nullptr, 0);
  machine();
  m68k_write16(0xC00004, 0x8164);  // display and vertical interrupt on
  g_cpu.SR = 0x2300;
  gb_ram16(kSpriteCount, 17);
  route_callees_to_listing();
  setup();
  gb_set_table_timing(true);
  static int s_vblanks;
  static const Script* s_script;
  s_vblanks = 0;
  s_script = &script;
  g_gb_vblank = [] {
    s_vblanks++;
    gb_ram16(kVblank, uint16_t(gb_peek_ram16(kVblank) + 1));
    gb_ram8(gram::pad1_buttons, s_script->pad(s_vblanks));
    if (s_script->log_per_frame) gb_ram32(menus_fixture::kCallLogPtr, menus_fixture::kCallLog);
  };
  const M68kCpu regs = g_cpu;
  r.sp_before = regs.A[7];
  const uint32_t c0 = gb_cycles();
  const uint64_t misses = g_miss_count_any;
  g_gb_entry = [address, mode, regs, &r] {
    g_cpu = regs;
    EXPECT_EQ(gb_call(address, mode), 0) << std::hex << address;
    r.after = g_cpu;
    r.done = true;
  };
  glue_restart_game_fiber(0);
  for (; r.frames < max_frames && !r.done; r.frames++) machine_run_frame_ex(nullptr, nullptr, nullptr);
  r.cycles = gb_cycles() - c0;
  r.misses = g_miss_count_any - misses;
  gb_set_table_timing(false);
  g_gb_vblank = nullptr;
  g_gb_entry = nullptr;
  r.end = gb_capture();
  return r;
}

// The same run on the interpreter and translated: "" when both end alike
// (state, stack), else what differs. The runs reach a masked stretch of a
// scene (its build) at points a few cycles apart, so one that ends close
// to a vertical interrupt may hold it in one run and let it through in the
// other: the frame counts may differ by one, and the cycle totals by the
// polling rounds of the waits.
inline std::string frames_differential(uint32_t address, const Script& script, const std::function<void()>& setup,
                                       int max_frames = 900) {
  const FramesRun interp = run(address, GB_INTERPRETED, script, setup, max_frames);
  const FramesRun native = run(address, GB_TRANSLATED, script, setup, max_frames);
  std::string out;
  if (!interp.done) out += "listing did not return; ";
  if (!native.done) out += "translation did not return; ";
  out += gb_diff(interp.end, native.end);
  if (std::abs(interp.frames - native.frames) > 1)
    out += " frames " + std::to_string(interp.frames) + " vs " + std::to_string(native.frames);
  if (native.after.A[7] != native.sp_before) out += " stack not balanced";
  return out;
}

inline int calls_to(uint16_t callee) {
  int n = 0;
  for (const LoggedCall& c : call_log()) n += c.callee == callee;
  return n;
}

}  // namespace pwframes
