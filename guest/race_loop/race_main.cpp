// Race mode main: builds the race (track, cars, VDP mode, graphics,
// dashboard, scanline tables, race sound, palettes, the race interrupt
// handlers), runs one frame with interrupts masked and five with them
// enabled, starts the opening fade and branches into the frame loop. It never
// returns by an RTS of its own: its return address stays on the guest stack
// until the frame wait's RTS ends the race.
#include "guest/boot/sys.h"
#include "guest/guest_ops.h"
#include "guest/race_loop/race_loop.h"
#include "guest/routines.h"

namespace {

constexpr uint32_t kVdpData = 0xC00000;
constexpr uint32_t kRaceHblankRom = 0x004682;     // 65 words of the race horizontal routine
constexpr uint32_t kRaceHblankRomEnd = 0x004704;
constexpr uint32_t kRaceVblank = 0x004714;
constexpr uint32_t kPackedBlock = 0x0A0376;

}  // namespace

void func_0064C2() {
  GLUE_ENTER();
  /* 0064C2 */ g_cpu.SR = 0x2700;                                                      glue_charge(16);
  /* 0064C6 */ GLUE_JSR_L(0064C6, 002304);
  /* 0064CC */ GLUE_JSR_L(0064CC, 00893A);
  /* 0064D2 */ A6 = kVdpData;                                                          glue_charge(12);
  /* 0064D8 */ A3 = gram::work_base;                                                   glue_charge(12);
  /* 0064DE */ m68k_write16(A3V(race_colour_mask), glue_nz<16>(0x0EEE));              glue_charge(16);
  /* 0064E4 */ m68k_write16(gram::vint_trampoline, glue_nz<16>(0x4EF9));              glue_charge(20);
  // view_height := (two_player_flag XOR 1) x 104 + 96
  /* 0064EC */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A3V(two_player_flag))));       glue_charge(12);
  /* 0064F0 */ glue_set<16>(D0, glue_nz<16>((D0 ^ 1) & 0xFFFF));                       glue_charge(8);
  /* 0064F4 */ D0 = glue_mulu(D0, 104);                                                glue_charge(48);
  /* 0064F8 */ glue_set<16>(D0, glue_add<16>(D0, 96));                                 glue_charge(8);
  /* 0064FC */ m68k_write16(A3V(view_height), glue_nz<16>(D0));                        glue_charge(12);
  /* 006500 */ GLUE_JSR_W(006500, 00754C);
  /* 006504 */ GLUE_BSR_W(006504, 008B32);
  /* 006508 */ GLUE_JSR_W(006508, 007336);
  /* 00650C */ GLUE_JSR_L(00650C, 002520);
  /* 006512 */ GLUE_JSR_L(006512, 002628);
  /* 006518 */ GLUE_JSR_L(006518, 00F7FA);
  /* 00651E */ m68k_write16(A3V(frame_handoff_copy), glue_nz<16>(1));                 glue_charge(16);
  /* 006524 */ GLUE_JSR_W(006524, 007218);
  /* 006528 */ m68k_read16(A3V(frame_handoff)); m68k_write16(A3V(frame_handoff), glue_clr()); glue_charge(16);
  /* 00652C */ m68k_read16(A3V(race_frame_ready)); m68k_write16(A3V(race_frame_ready), glue_clr()); glue_charge(16);
  // The race sound engine starts only with sound effects and outside a
  // demonstration; the game layer brackets the test with its two hook sites.
  /* 006530 */ GLUE_HOOK(006530);
  /* 006530 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A3V(sound_mode))));           glue_charge(12);
  /* 006534 */ glue_set<16>(D0, glue_nz<16>((D0 | m68k_read16(A3V(demo_mode))) & 0xFFFF)); glue_charge(12);
  /* 006538 */ GLUE_HOOK(006538);
  /* 006538 */ GLUE_BCC_LOCAL(CC_NE, l_no_engine);
  /* 00653A */ GLUE_JSR_L(00653A, 0253EE);
  /* 006540 */ GLUE_JSR_L(006540, 025418);
  /* 006546 */ A3 = gram::work_base;                                                   glue_charge(12);
l_no_engine:
  /* 00654C */ GLUE_JSR_L(00654C, 0012E8);
  /* 006552 */ GLUE_JSR_L(006552, 0023B2);
  /* 006558 */ m68k_read16(A3V(race_fade_step)); m68k_write16(A3V(race_fade_step), glue_clr()); glue_charge(16);
  /* 00655C */ m68k_write16(A3V(race_fade_state), glue_nz<16>(0xFFFF));               glue_charge(16);
  /* 006562 */ m68k_read8(A3V(palette_queued)); m68k_write8(A3V(palette_queued), glue_clr()); glue_charge(16);
  /* 006566 */ GLUE_JSR_L(006566, 001458);
  /* 00656C */ GLUE_JSR_L(00656C, 002D9E);
  /* 006572 */ g_cpu.SR = 0x2700;                                                      glue_charge(16);
  /* 006576 */ m68k_write16(A6 + 4, glue_nz<16>(0x8AFF));                              glue_charge(16);
  /* 00657C */ GLUE_JSR_W(00657C, 004654);
  /* 006580 */ GLUE_JSR_W(006580, 00466E);
  /* 006584 */ GLUE_JSR_L(006584, 00F522);
  /* 00658A */ GLUE_JSR_L(00658A, 00E66A);
  // Demonstration: 201 runs of the race-start state before the first frame.
  /* 006590 */ glue_nz<16>(m68k_read16(A3V(demo_mode)));                               glue_charge(12);
  /* 006594 */ GLUE_BCC_LOCAL(CC_EQ, l_first_frame);
  /* 006596 */ glue_set<16>(D7, glue_nz<16>(200));                                     glue_charge(8);
l_start_state:
  /* 00659A */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D7));                             glue_charge(8);
  /* 00659C */ GLUE_JSR_L(00659C, 00DAE8);
  /* 0065A2 */ glue_set<16>(D7, glue_nz<16>(m68k_read16(A7))); A7 += 2;               glue_charge(8);
  /* 0065A4 */ GLUE_DBRA(7, l_start_state);
l_first_frame:
  // First frame with interrupts masked; the vertical handler does not upload it.
  /* 0065A8 */ GLUE_JSR_W(0065A8, 0067B6);
  /* 0065AC */ m68k_read16(A3V(race_frame_ready)); m68k_write16(A3V(race_frame_ready), glue_clr()); glue_charge(16);
  /* 0065B0 */ GLUE_JSR_W(0065B0, 0052C2);
  /* 0065B4 */ g_cpu.SR = 0x2300;                                                      glue_charge(16);
  /* 0065B8 */ glue_set<16>(D7, glue_nz<16>(4));                                       glue_charge(8);
l_started:
  /* 0065BC */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D7));                             glue_charge(8);
  /* 0065BE */ GLUE_JSR_W(0065BE, 0067B6);
l_wait:
  /* 0065C2 */ glue_nz<8>(m68k_read8(A3V(race_frame_ready)));                          glue_charge(12);
  /* 0065C6 */ GLUE_WAIT_LOOP(CC_NE, l_wait);
  /* 0065C8 */ m68k_write16(A3V(frame_handoff_copy), glue_nz<16>(m68k_read16(A3V(frame_handoff)))); glue_charge(20);
  /* 0065CE */ m68k_read16(A3V(frame_handoff)); m68k_write16(A3V(frame_handoff), glue_clr()); glue_charge(16);
  /* 0065D2 */ glue_set<16>(D7, glue_nz<16>(m68k_read16(A7))); A7 += 2;               glue_charge(8);
  /* 0065D4 */ GLUE_DBRA(7, l_started);
  /* 0065D8 */ GLUE_JSR_L(0065D8, 00236E);
  // The opening fade, run by the race vertical handler's palette work.
  /* 0065DE */ m68k_read16(A3V(race_fade_step)); m68k_write16(A3V(race_fade_step), glue_clr()); glue_charge(16);
  /* 0065E2 */ m68k_write16(A3V(race_fade_state), glue_nz<16>(1));                    glue_charge(16);
  /* 0065E8 */ m68k_write16(A3V(race_fade_mode), glue_nz<16>(0));                     glue_charge(16);
  /* 0065EE */ GLUE_FALL(0065EE);
}

// The race horizontal routine: 65 words from ROM over the horizontal
// trampoline, which from now on runs this code from RAM.
void func_004654() {
  GLUE_ENTER();
  /* 004654 */ A1 = glue_sext16(gram::hint_trampoline);                                glue_charge(8);  // abs.W
  /* 004658 */ A0 = kRaceHblankRom;                                                    glue_charge(8);  // abs.W
l_copy:
  /* 00465C */ m68k_write16(A1, glue_nz<16>(m68k_read16(A0))); A0 += 2; A1 += 2;      glue_charge(12);
  /* 00465E */ glue_cmp<32>(A0, kRaceHblankRomEnd);                                    glue_charge(10);
  /* 004662 */ GLUE_BCC_LOCAL(CC_NE, l_copy);
  /* 004664 */ GLUE_RTS(0);
}

// The vertical trampoline jumps to the race vertical handler.
void func_00466E() {
  GLUE_ENTER();
  /* 00466E */ m68k_write16(gram::vint_trampoline, glue_nz<16>(0x4EF9));              glue_charge(20);
  /* 004676 */ m68k_write32(gram::vint_target, glue_nz<32>(kRaceVblank));             glue_charge(28);
  /* 004680 */ GLUE_RTS(0);
}

// Both players' colour words into +740 and the race palette (line 1 colours
// 10 and 11), and palette colour 27 into two scanline tables at the split
// offset, whatever that offset holds (a one-player race never sets it).
void func_00236E() {
  GLUE_ENTER();
  /* 00236E */ m68k_write16(A3VO(player1_record, gram::pr_colour_shown), glue_nz<16>(m68k_read16(A3VO(player1_record, gram::pr_colour)))); glue_charge(20);
  /* 002374 */ m68k_write16(A3VO(player2_record, gram::pr_colour_shown), glue_nz<16>(m68k_read16(A3VO(player2_record, gram::pr_colour)))); glue_charge(20);
  /* 00237A */ m68k_write16(A3VO(race_palettes, 0x34), glue_nz<16>(m68k_read16(A3VO(player1_record, gram::pr_colour)))); glue_charge(20);
  /* 002380 */ m68k_write16(A3VO(race_palettes, 0x36), glue_nz<16>(m68k_read16(A3VO(player2_record, gram::pr_colour)))); glue_charge(20);
  /* 002386 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(gram::palette_buffer + 0x36)));  glue_charge(16);
  /* 00238C */ A0 = m68k_read32(A3V(hint_table_ptr));                                  glue_charge(16);
  /* 002390 */ A0 += m68k_read32(A3V(split_entry_offset));                             glue_charge(18);
  /* 002394 */ m68k_write16(A0, glue_nz<16>(D0));                                      glue_charge(8);
  /* 002396 */ A0 = m68k_read32(A3V(scanline_table4_ptr));                             glue_charge(16);
  /* 00239A */ A0 += m68k_read32(A3V(split_entry_offset));                             glue_charge(18);
  /* 00239E */ m68k_write16(A0, glue_nz<16>(D0));                                      glue_charge(8);
  /* 0023A0 */ GLUE_RTS(0);
}

// The race's packed graphics block into decomp_buffer.
void func_002D9E() {
  GLUE_ENTER();
  /* 002D9E */ A0 = kPackedBlock;                                                      glue_charge(12);
  /* 002DA4 */ A1 = gram::decomp_buffer;                                               glue_charge(12);
  /* 002DAA */ GLUE_JSR_L(002DAA, 004512);
  /* 002DB0 */ GLUE_RTS(0);
}
