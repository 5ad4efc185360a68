// Fixture of the race loop tests (see race_loop_fixture.h).
#include "guest/race_loop/race_loop_fixture.h"

#include <fstream>
#include <iterator>

#include "game/qd2_game.h"
#include "guestbench/boot_bench.h"
#include "runtime/glue_helpers.h"

namespace race_loop_fixture {

// Reads the cartridge file whole and brings it to exactly kGbImageSize bytes: a shorter file is
// filled up with $FF, a longer one is cut. A file that can't be opened raises no error here and
// gives an image of $FF only.
std::vector<uint8_t> image() {
  std::ifstream in(kCart_guest_race_loop_path, std::ios::binary);
  std::vector<uint8_t> img((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  img.resize(kGbImageSize, 0xFF);
  return img;
}

// The cartridge's $0203E0: every colour of the lines from A0 into the palette
// at A4, D3 the OR of the changed bits.
void palette_step_double() {
  GLUE_ENTER();
  uint32_t& d0 = g_cpu.D[0];
  uint32_t& d1 = g_cpu.D[1];
  uint32_t& d2 = g_cpu.D[2];
  uint32_t& d3 = g_cpu.D[3];
  uint32_t& a0 = g_cpu.A[0];
  uint32_t& a1 = g_cpu.A[1];
  // Saves D0-D2 and A0-A4, the same set the load at the end restores. D3 stays out of both masks
  // because it carries the result back.
  g_cpu.A[7] = glue_movem_predec(0xE0F8, g_cpu.A[7], 1);                     glue_charge(72);
  glue_set<16>(d3, glue_clr());                                              glue_charge(4);
  // DBRA runs the loop count + 1 times, so 63 gives 64 colours, 128 bytes.
  glue_set<16>(d2, glue_nz<16>(63));                                         glue_charge(8);
  a1 = g_cpu.A[4];                                                           glue_charge(4);
l_colour:
  // The old colour must be read before the write below replaces it. Old $0E00 and new $0E20 put
  // $0020 into D3; D3 ends as 0 only if all 64 colours already matched.
  glue_set<16>(d1, glue_nz<16>(m68k_read16(a1)));                            glue_charge(8);
  glue_set<16>(d0, glue_nz<16>(m68k_read16(a0))); a0 += 2;                   glue_charge(8);
  glue_set<16>(d1, glue_nz<16>((d1 ^ d0) & 0xFFFF));                         glue_charge(4);
  glue_set<16>(d3, glue_nz<16>((d3 | d1) & 0xFFFF));                         glue_charge(4);
  m68k_write16(a1, glue_nz<16>(d0)); a1 += 2;                                glue_charge(8);
  GLUE_DBRA(2, l_colour);
  g_cpu.A[7] = glue_movem_load(0x1F07, g_cpu.A[7], 1);                       glue_charge(76);
  GLUE_RTS(0);
}

// The cartridge's $00673C: each component of D4 one step toward D5's.
void colour_step_double() {
  GLUE_ENTER();
  uint32_t& d0 = g_cpu.D[0];
  uint32_t& d1 = g_cpu.D[1];
  uint32_t& d2 = g_cpu.D[2];
  uint32_t& d4 = g_cpu.D[4];
  uint32_t& d5 = g_cpu.D[5];
  uint32_t& d6 = g_cpu.D[6];
  // Only D1 and D3 are saved; D0, D2, D4, D5 and D6 come back changed.
  g_cpu.A[7] = glue_movem_predec(0x5000, g_cpu.A[7], 1);                     glue_charge(24);
  glue_set<16>(d4, glue_nz<16>(d4 & 0x0EEE));                                glue_charge(8);
  glue_set<16>(d5, glue_nz<16>(d5 & 0x0EEE));                                glue_charge(8);
  // D6 masks one component and D2 is one step of it; both move up four bits per pass. D4 = $0246
  // with D5 = $0442 goes to $0244, keeps its equal middle component, then ends as $0444.
  glue_set<16>(d6, glue_nz<16>(0x000E));                                     glue_charge(8);
  glue_set<16>(d2, glue_nz<16>(0x0002));                                     glue_charge(8);
l_component:
  glue_set<16>(d0, glue_nz<16>(d4));                                         glue_charge(4);
  glue_set<16>(d0, glue_nz<16>(d0 & d6 & 0xFFFF));                           glue_charge(4);
  glue_set<16>(d1, glue_nz<16>(d5));                                         glue_charge(4);
  glue_set<16>(d1, glue_nz<16>(d1 & d6 & 0xFFFF));                           glue_charge(4);
  glue_cmp<16>(d0, d1);                                                      glue_charge(4);
  GLUE_BCC_LOCAL(CC_EQ, l_next);
  GLUE_BCC_LOCAL(CC_HI, l_down);
  // A step is taken only toward a differing even value, so it can't pass the target or carry into
  // the next component.
  glue_set<16>(d4, glue_add<16>(d4, d2));                                    glue_charge(4);
  GLUE_BRA_LOCAL(l_next);
l_down:
  glue_set<16>(d4, glue_sub<16>(d4, d2));                                    glue_charge(4);
l_next:
  glue_set<16>(d6, glue_lsl<16>(d6, 4));                                     glue_charge(14);
  glue_set<16>(d2, glue_lsl<16>(d2, 4));                                     glue_charge(14);
  // The mask goes $000E, $00E0, $0E00; reaching $E000 ends the loop after three passes.
  glue_cmp<16>(d6, 0xE000);                                                  glue_charge(8);
  GLUE_BCC_LOCAL(CC_NE, l_component);
  glue_set<16>(d0, glue_nz<16>(d4));                                         glue_charge(4);
  g_cpu.A[7] = glue_movem_load(0x000A, g_cpu.A[7], 1);                       glue_charge(28);
  GLUE_RTS(0);
}

// Computes the expected colour after n steps without the register code: each 3-bit component moves
// by 1 per step and stops at its target. From $0246 to $0442, one step gives $0444 and two give
// $0442.
uint16_t colour_steps(uint16_t from, uint16_t to, int n) {
  uint16_t out = 0;
  for (int shift : {1, 5, 9}) {
    int c = (from >> shift) & 7, t = (to >> shift) & 7;
    for (int i = 0; i < n && c != t; ++i) c += c < t ? 1 : -1;
    out = uint16_t(out | c << shift);
  }
  return out;
}

RaceResult run_race(const RaceSettings& s) {
  RaceResult r;
  gb_reset();
  gb_calls_reset();
  int vblanks = 0;
  // The race logic's stand-in: counts the vertical interrupts, pauses and ends the race.
  g_gb_call_observer = [&](const GbCallRecord& c) {
    if (c.address == 0x00DB02) {
      ++vblanks;
      // The flag is written one interrupt ahead: an entry 5 in paused sets it during the fourth,
      // so it stands when the fifth comes. A number not listed clears it again.
      const bool pause = std::find(s.paused.begin(), s.paused.end(), vblanks + 1) != s.paused.end();
      m68k_write16(gram::pause_flag, pause ? 1 : 0);
      if (vblanks >= s.race_over_after) m68k_write16(gram::race_over, 1);
    }
    // Runs last, so the caller's observer sees the pause and race-over words already updated.
    if (s.observer) s.observer(c);
  };
  std::vector<DispatchEntry> extra = {{0x00DB02, gb_recorder(0x00DB02, GbPass::kReturn)}};
  use_table(extra);
  std::vector<uint8_t> img = image();
  if (s.race_sound >= 0) {
    g_gb_hook_forward = qd2_instruction_hook;
    apply_race_sound(s.race_sound);
  }
  bool done = false;
  EXPECT_TRUE(gb_boot(img, [&] {
    // Supervisor mode with interrupt mask 7: vertical interrupts wait until the called code lowers
    // the mask.
    g_cpu.SR = 0x2700;
    g_cpu.A[7] = kSp;
    g_cpu.A[3] = 0;  // the race main loads A3 and A6 itself
    m68k_write16(0xC00004, 0x8164);  // display and vertical interrupt on
    m68k_write16(gram::two_player_flag, s.two_player);
    m68k_write16(gram::sound_mode, s.sound_mode);
    m68k_write16(gram::demo_mode, s.demo);
    m68k_write16(kP1 + gram::pr_colour, kColour1);
    m68k_write16(kP2 + gram::pr_colour, kColour2);
    gb_call(0x0064C2, GB_TRANSLATED);
    // Reached only once the race main has returned.
    r.sr = g_cpu.SR;
    done = true;
  }));
  gb_record_calls(std::vector<uint32_t>(std::begin(kForeignCallees), std::end(kForeignCallees)), GbPass::kReturn);
  for (uint32_t a : kOwnCallees) gb_override(a, gb_recorder(a, GbPass::kDispatch));
  gb_override(0x0203E0, palette_step_double);
  gb_override(0x00673C, colour_step_double);
  // The counter runs on across calls, so only the difference from here belongs to this race.
  const uint64_t misses = g_miss_count_any;
  // The 40 extra frames bound the wait; a race that never ends leaves returned false instead of
  // hanging the test.
  for (; r.frames < s.race_over_after + 40 && !done; ++r.frames) gb_frames(1);
  r.returned = done;
  r.misses = g_miss_count_any - misses;
  r.vblanks = vblanks;
  // The observer holds references to this function's locals and must not outlive it.
  g_gb_call_observer = nullptr;
  if (s.race_sound >= 0) {
    apply_race_sound(0);
    g_gb_hook_forward = nullptr;
  }
  return r;
}

}  // namespace race_loop_fixture
