// The three follow-up screens the selector jumps to. Each builds its planes
// from packed pictures, fades in, holds until Start on pad 1 (screens 0 and
// 1 after a 250-pass countdown, screen 2 once both movers have arrived),
// fades out and jumps to the text scene, so the return address the chain
// began with stays on the stack for the text scene's end. Screen 0 switches
// to 32 cells and keeps the default handler pair; screens 1 and 2 stay in 40
// cells with their own pairs.
#include "guest/boot/display.h"
#include "guest/boot/sys.h"
#include "guest/fe_helpers/fe_helpers.h"
#include "guest/fe_scenes/fe_scenes.h"
#include "guest/fe_screens/fe_screens.h"
#include "guest/race_gfx/race_gfx.h"
#include "guest/sound/sound.h"
#include "guest/fe_helpers/scene_steps.h"

namespace {

// A picture unpacked at A2 (saved around the unpack) with A1 := A2.
inline void unpack_args(uint32_t rom) {
  A0 = rom;                                                                  glue_charge(12);
  A1 = A2;                                                                   glue_charge(4);
  A7 -= 4; m68k_write32(A7, glue_nz<32>(A2));                                glue_charge(12);
}
// After the unpack: A2 back, A0 := A2 for the tile load.
inline void tiles_args() {
  A2 = m68k_read32(A7); A7 += 4;                                             glue_charge(12);
  A0 = A2;                                                                   glue_charge(4);
}
inline void push_a2() { A7 -= 4; m68k_write32(A7, glue_nz<32>(A2));          glue_charge(12); }
inline void pop_a2() { A2 = m68k_read32(A7); A7 += 4;                        glue_charge(12); }
// MOVEM.W D3-D5,-(A7) and back (sign-extended).
inline void save_d3_d5() { A7 = glue_movem_predec(0x1C00, A7, 0);            glue_charge(20); }
inline void load_d3_d5() { A7 = glue_movem_load(0x0038, A7, 0);              glue_charge(24); }
inline void palette_bits(uint16_t bits) { glue_set<16>(D5, glue_add<16>(D5, bits)); glue_charge(8); }
inline void push_d5() { A7 -= 2; m68k_write16(A7, glue_nz<16>(D5));          glue_charge(8); }
inline void pop_d5() { glue_set<16>(D5, glue_nz<16>(m68k_read16(A7))); A7 += 2;  glue_charge(8); }
// CLR.W vblank_counter (read first).
inline void clear_vblank_counter() {
  m68k_read16(gram::vblank_counter); m68k_write16(gram::vblank_counter, glue_clr());  glue_charge(20);
}
// D0.b := pad1_buttons AND $80 (Start).
inline void start_button() {
  glue_set<8>(D0, glue_nz<8>(m68k_read8(A3V(pad1_buttons))));                glue_charge(12);
  glue_set<8>(D0, glue_nz<8>(D0 & 0x80));                                    glue_charge(8);
}
// TST.W (A4), and SUBQ.W #1,(A4) only when it is not 0.
inline void count_down() {
  const uint16_t n = glue_nz<16>(m68k_read16(A4));                           glue_charge(8);
  const bool zero = glue_cc(CC_EQ);                                          glue_charge(10);
  if (!zero) { m68k_write16(A4, glue_sub<16>(n, 1));                         glue_charge(12); }
}
// The front-end VDP mode's start of the build: vram_tile_cursor := 0 (CLR),
// A4 := the work area, A2 := A4 + plane_bytes (the unpack address).
inline void build_start(bool follow_up_work) {
  m68k_read16(A3V(vram_tile_cursor)); m68k_write16(A3V(vram_tile_cursor), glue_clr());  glue_charge(16);
  if (follow_up_work) { A4 = A3V(follow_up_work);                            glue_charge(8); }
  else { A4 = gram::decomp_buffer;                                           glue_charge(12); }
  A2 = A4;                                                                   glue_charge(4);
  A2 += glue_sext16(m68k_read16(gram::plane_bytes));                         glue_charge(20);
}

}  // namespace

// Screen 0: pictures 1-3 on planes B and A in 32 cells, objects 0-2 drawn
// once, a 250-pass countdown before Start is taken.
void func_0220A6() {
  GLUE_ENTER();
  /* 0220A6 */ g_cpu.SR = 0x2700;                                            glue_charge(16);
  /* 0220AA */ fe_handler_pair(0x01E722, 0x01E762);
  /* 0220CE */ GLUE_BSR_W(0220CE, 01F508);
  // Register 11 := $03 (per-line horizontal scroll), register 12 := 0 (32 cells).
  /* 0220D2 */ fe_vdp_register(0x8B03, gram::vdp_reg_shadow + 2 * 11);
  /* 0220E0 */ fe_vdp_register(0x8C00, gram::vdp_reg_shadow + 2 * 12);
  /* 0220EE */ GLUE_JSR_L(0220EE, 001372);
  /* 0220F4 */ GLUE_JSR_L(0220F4, 0251BC);
  /* 0220FA */ build_start(false);
  // Picture 1: the whole image filled with its first tile, its map at (0, 3).
  /* 02210C */ unpack_args(0x0A4958);
  /* 022116 */ GLUE_JSR_L(022116, 004512);
  /* 02211C */ tiles_args();
  /* 022120 */ GLUE_BSR_W(022120, 02086C);
  /* 022124 */ A1 = gram::decomp_buffer;                                     glue_charge(12);
  /* 02212A */ fe_map_args(0, 3);
  /* 02214A */ push_a2();
  /* 02214C */ GLUE_JSR_L(02214C, 001476);
  /* 022152 */ pop_a2();
  // Picture 2 at (8, 6); the image to plane B.
  /* 022154 */ unpack_args(0x0A4F94);
  /* 02215E */ GLUE_JSR_L(02215E, 004512);
  /* 022164 */ tiles_args();
  /* 022168 */ GLUE_BSR_W(022168, 02086C);
  /* 02216C */ A1 = gram::decomp_buffer;                                     glue_charge(12);
  /* 022172 */ fe_map_args(8, 6);
  /* 022192 */ push_a2();
  /* 022194 */ save_d3_d5();
  /* 022198 */ GLUE_JSR_L(022198, 00148E);
  /* 02219E */ load_d3_d5();
  /* 0221A2 */ fe_plane_copy_args(0xE000);
  /* 0221AE */ GLUE_JSR_L(0221AE, 0010EC);
  /* 0221B4 */ pop_a2();
  // Picture 3 at (8, 6) on palette line 1 over the same image; the image to plane A.
  /* 0221B6 */ unpack_args(0x0A5474);
  /* 0221C0 */ GLUE_JSR_L(0221C0, 004512);
  /* 0221C6 */ tiles_args();
  /* 0221CA */ GLUE_BSR_W(0221CA, 02086C);
  /* 0221CE */ A1 = A4;                                                      glue_charge(4);
  /* 0221D0 */ fe_map_args(8, 6);
  /* 0221F0 */ save_d3_d5();
  /* 0221F4 */ palette_bits(0x2000);
  /* 0221F8 */ GLUE_JSR_L(0221F8, 00148E);
  /* 0221FE */ load_d3_d5();
  /* 022202 */ fe_plane_copy_args(0xC000);
  /* 02220E */ GLUE_JSR_L(02220E, 0010EC);
  // The sprite block and the sprites, queued once.
  /* 022214 */ A0 = 0x0A5C56;                                                glue_charge(12);
  /* 02221A */ A1 = A4 + FollowUpWork::s0_objects;                           glue_charge(8);
  /* 02221E */ GLUE_JSR_L(02221E, 004512);
  /* 022224 */ A0 = A4 + FollowUpWork::s0_objects;                           glue_charge(8);
  /* 022228 */ GLUE_BSR_W(022228, 02088C);
  /* 02222C */ push_d5();
  /* 02222E */ GLUE_BSR_W(02222E, 0222F2);
  /* 022232 */ pop_d5();
  /* 022234 */ clear_vblank_counter();
  /* 02223A */ m68k_write16(A4 + FollowUpWork::countdown, glue_nz<16>(250)); glue_charge(12);
  /* 02223E */ g_cpu.SR = 0x2500;                                            glue_charge(16);
  /* 022242 */ fe_frame_wait();
  /* 022254 */ fe_display(true);
  /* 022264 */ fe_fade_in_args(15, 0x0A8568, 0x0A8588, 0x0A85A8, 0x0A85C8);
  /* 02228E */ GLUE_JSR_L(02228E, 001680);
  /* 022294 */ A7 = glue_movem_load(0x1F00, A7, 1);                          glue_charge(52);
  // Hold: the countdown to 0, then Start.
hold:
  /* 022298 */ fe_frame_wait();
  /* 0222AA */ count_down();
  /* 0222B0 */ start_button();
  /* 0222B8 */ GLUE_BCC_LOCAL(CC_EQ, hold);
  /* 0222BA */ glue_nz<16>(m68k_read16(A4 + FollowUpWork::countdown));       glue_charge(8);
  /* 0222BC */ GLUE_BCC_LOCAL(CC_NE, hold);
  /* 0222BE */ GLUE_JSR_L(0222BE, 0014FC);
  /* 0222C4 */ fe_frame_wait();
  /* 0222D6 */ fe_display(false);
  /* 0222E6 */ g_cpu.SR = 0x2700;                                            glue_charge(16);
  /* 0222EA */ GLUE_BSR_W(0222EA, 01F508);
  /* 0222EE */ GLUE_BRA(022CBC);
}

// Screen 1: pictures 1-3, plane A stepping through four scroll positions,
// object 2 with object 0 or 1, a 250-pass countdown before Start is taken.
void func_0223D0() {
  GLUE_ENTER();
  /* 0223D0 */ g_cpu.SR = 0x2700;                                            glue_charge(16);
  /* 0223D4 */ fe_handler_pair(0x022372, 0x0223CE);
  /* 0223F8 */ GLUE_BSR_W(0223F8, 01F508);
  /* 0223FC */ GLUE_JSR_L(0223FC, 0251BC);
  /* 022402 */ build_start(true);
  // Picture 1 on palette line 2: the whole image filled, its map at (0, 2).
  /* 022412 */ unpack_args(0x0A6426);
  /* 02241C */ GLUE_JSR_L(02241C, 004512);
  /* 022422 */ tiles_args();
  /* 022426 */ GLUE_BSR_W(022426, 02086C);
  /* 02242A */ A1 = A4;                                                      glue_charge(4);
  /* 02242C */ fe_map_args(0, 2);
  /* 02244C */ push_a2();
  /* 02244E */ save_d3_d5();
  /* 022452 */ palette_bits(0x4000);
  /* 022456 */ GLUE_JSR_L(022456, 001476);
  /* 02245C */ load_d3_d5();
  /* 022460 */ pop_a2();
  // Picture 2 on line 2 at (0, 5); the image to plane B.
  /* 022462 */ unpack_args(0x0A6A0C);
  /* 02246C */ GLUE_JSR_L(02246C, 004512);
  /* 022472 */ tiles_args();
  /* 022476 */ GLUE_BSR_W(022476, 02086C);
  /* 02247A */ A1 = A4;                                                      glue_charge(4);
  /* 02247C */ fe_map_args(0, 5);
  /* 02249C */ push_a2();
  /* 02249E */ save_d3_d5();
  /* 0224A2 */ palette_bits(0x4000);
  /* 0224A6 */ GLUE_JSR_L(0224A6, 00148E);
  /* 0224AC */ load_d3_d5();
  /* 0224B0 */ fe_plane_copy_args(0xE000);
  /* 0224BC */ GLUE_JSR_L(0224BC, 0010EC);
  /* 0224C2 */ pop_a2();
  // Picture 3 on line 3 at (0, 0) over the same image; the image to plane A.
  /* 0224C4 */ unpack_args(0x0A6D42);
  /* 0224CE */ GLUE_JSR_L(0224CE, 004512);
  /* 0224D4 */ tiles_args();
  /* 0224D8 */ GLUE_BSR_W(0224D8, 02086C);
  /* 0224DC */ A1 = A4;                                                      glue_charge(4);
  /* 0224DE */ fe_map_args(0, 0);
  /* 0224FE */ save_d3_d5();
  /* 022502 */ palette_bits(0x6000);
  /* 022506 */ GLUE_JSR_L(022506, 00148E);
  /* 02250C */ load_d3_d5();
  /* 022510 */ fe_plane_copy_args(0xC000);
  /* 02251C */ GLUE_JSR_L(02251C, 0010EC);
  // The sprite block; the first frame's sprites and scroll.
  /* 022522 */ A0 = 0x060000;                                                glue_charge(12);
  /* 022528 */ A1 = A4 + FollowUpWork::s1_objects;                           glue_charge(8);
  /* 02252C */ GLUE_JSR_L(02252C, 004512);
  /* 022532 */ A0 = A4 + FollowUpWork::s1_objects;                           glue_charge(8);
  /* 022536 */ GLUE_BSR_W(022536, 02088C);
  /* 02253A */ push_d5();
  /* 02253C */ clear_vblank_counter();
  /* 022542 */ m68k_write16(A4 + FollowUpWork::countdown, glue_nz<16>(250)); glue_charge(12);
  /* 022546 */ GLUE_BSR_W(022546, 022638);
  /* 02254A */ GLUE_BSR_W(02254A, 022610);
  /* 02254E */ g_cpu.SR = 0x2500;                                            glue_charge(16);
  /* 022552 */ fe_frame_wait();
  /* 022564 */ fe_display(true);
  /* 022574 */ fe_fade_in_args(15, 0x0A85E8, 0x0A8608, 0x0A8628, 0x0A8668);
  /* 02259E */ GLUE_JSR_L(02259E, 001680);
  /* 0225A4 */ A7 = glue_movem_load(0x1F00, A7, 1);                          glue_charge(52);
  /* 0225A8 */ pop_d5();
  // Hold: sprites and scroll each pass, the countdown to 0, then Start.
hold:
  /* 0225AA */ push_d5();
  /* 0225AC */ GLUE_BSR_W(0225AC, 022638);
  /* 0225B0 */ GLUE_BSR_W(0225B0, 022610);
  /* 0225B4 */ count_down();
  /* 0225BA */ pop_d5();
  /* 0225BC */ fe_frame_wait();
  /* 0225CE */ start_button();
  /* 0225D6 */ GLUE_BCC_LOCAL(CC_EQ, hold);
  /* 0225D8 */ glue_nz<16>(m68k_read16(A4 + FollowUpWork::countdown));       glue_charge(8);
  /* 0225DA */ GLUE_BCC_LOCAL(CC_NE, hold);
  /* 0225DC */ GLUE_JSR_L(0225DC, 0014FC);
  /* 0225E2 */ fe_frame_wait();
  /* 0225F4 */ fe_display(false);
  /* 022604 */ g_cpu.SR = 0x2700;                                            glue_charge(16);
  /* 022608 */ GLUE_BSR_W(022608, 01F508);
  /* 02260C */ GLUE_BRA(022CBC);
}

// Screen 2: pictures 1-5, plane A's scroll twice as fast as screen 1's, the
// still and blinking objects and the two movers; Start is taken once both
// movers have arrived (word +0 exactly 3).
void func_022716() {
  GLUE_ENTER();
  /* 022716 */ g_cpu.SR = 0x2700;                                            glue_charge(16);
  /* 02271A */ fe_handler_pair(0x0226B8, 0x022714);
  /* 02273E */ GLUE_BSR_W(02273E, 01F508);
  /* 022742 */ GLUE_JSR_L(022742, 0251BC);
  /* 022748 */ build_start(true);
  // Picture 1 on palette line 2: the whole image filled, its map at (0, 2).
  /* 022758 */ unpack_args(0x0A7C3E);
  /* 022762 */ GLUE_JSR_L(022762, 004512);
  /* 022768 */ tiles_args();
  /* 02276C */ GLUE_BSR_W(02276C, 02086C);
  /* 022770 */ A1 = A4;                                                      glue_charge(4);
  /* 022772 */ fe_map_args(0, 2);
  /* 022792 */ push_a2();
  /* 022794 */ save_d3_d5();
  /* 022798 */ palette_bits(0x4000);
  /* 02279C */ GLUE_JSR_L(02279C, 001476);
  /* 0227A2 */ load_d3_d5();
  /* 0227A6 */ pop_a2();
  // Picture 2 on line 2 at (0, 0).
  /* 0227A8 */ unpack_args(0x0A84B2);
  /* 0227B2 */ GLUE_JSR_L(0227B2, 004512);
  /* 0227B8 */ tiles_args();
  /* 0227BC */ GLUE_BSR_W(0227BC, 02086C);
  /* 0227C0 */ A1 = A4;                                                      glue_charge(4);
  /* 0227C2 */ fe_map_args(0, 0);
  /* 0227E2 */ push_a2();
  /* 0227E4 */ save_d3_d5();
  /* 0227E8 */ palette_bits(0x4000);
  /* 0227EC */ GLUE_JSR_L(0227EC, 00148E);
  /* 0227F2 */ load_d3_d5();
  /* 0227F6 */ pop_a2();
  // Picture 3 on line 2 at (0, 26).
  /* 0227F8 */ unpack_args(0x0A850C);
  /* 022802 */ GLUE_JSR_L(022802, 004512);
  /* 022808 */ tiles_args();
  /* 02280C */ GLUE_BSR_W(02280C, 02086C);
  /* 022810 */ A1 = A4;                                                      glue_charge(4);
  /* 022812 */ fe_map_args(0, 26);
  /* 022832 */ push_a2();
  /* 022834 */ save_d3_d5();
  /* 022838 */ palette_bits(0x4000);
  /* 02283C */ GLUE_JSR_L(02283C, 00148E);
  /* 022842 */ load_d3_d5();
  /* 022846 */ pop_a2();
  // Picture 4 on line 2 at (0, 6); the image to plane B.
  /* 022848 */ unpack_args(0x0A6A0C);
  /* 022852 */ GLUE_JSR_L(022852, 004512);
  /* 022858 */ tiles_args();
  /* 02285C */ GLUE_BSR_W(02285C, 02086C);
  /* 022860 */ A1 = A4;                                                      glue_charge(4);
  /* 022862 */ fe_map_args(0, 6);
  /* 022882 */ push_a2();
  /* 022884 */ save_d3_d5();
  /* 022888 */ palette_bits(0x4000);
  /* 02288C */ GLUE_JSR_L(02288C, 00148E);
  /* 022892 */ load_d3_d5();
  /* 022896 */ fe_plane_copy_args(0xE000);
  /* 0228A2 */ GLUE_JSR_L(0228A2, 0010EC);
  /* 0228A8 */ pop_a2();
  // Picture 5 on line 3 at (0, 0) over the same image; the image to plane A.
  /* 0228AA */ unpack_args(0x0A6D42);
  /* 0228B4 */ GLUE_JSR_L(0228B4, 004512);
  /* 0228BA */ tiles_args();
  /* 0228BE */ GLUE_BSR_W(0228BE, 02086C);
  /* 0228C2 */ A1 = A4;                                                      glue_charge(4);
  /* 0228C4 */ fe_map_args(0, 0);
  /* 0228E4 */ save_d3_d5();
  /* 0228E8 */ palette_bits(0x6000);
  /* 0228EC */ GLUE_JSR_L(0228EC, 00148E);
  /* 0228F2 */ load_d3_d5();
  /* 0228F6 */ fe_plane_copy_args(0xC000);
  /* 022902 */ GLUE_JSR_L(022902, 0010EC);
  // The sprite block; the movers at their start; the first frame's steps.
  /* 022908 */ A0 = 0x060000;                                                glue_charge(12);
  /* 02290E */ A1 = A4 + FollowUpWork::s2_objects;                           glue_charge(8);
  /* 022912 */ GLUE_JSR_L(022912, 004512);
  /* 022918 */ A0 = A4 + FollowUpWork::s2_objects;                           glue_charge(8);
  /* 02291C */ GLUE_BSR_W(02291C, 02088C);
  /* 022920 */ push_d5();
  /* 022922 */ clear_vblank_counter();
  /* 022928 */ m68k_read16(A4 + FollowUpWork::arrivals); m68k_write16(A4 + FollowUpWork::arrivals, glue_clr());  glue_charge(12);
  /* 02292A */ m68k_write16(A4 + FollowUpWork::right_x, glue_nz<16>(FollowUpWork::right_start));  glue_charge(16);
  /* 022930 */ m68k_write16(A4 + FollowUpWork::left_x, glue_nz<16>(FollowUpWork::left_start));    glue_charge(16);
  /* 022936 */ GLUE_BSR_W(022936, 022A04);
  /* 02293A */ GLUE_BSR_W(02293A, 022AB8);
  /* 02293E */ GLUE_BSR_W(02293E, 022A90);
  /* 022942 */ g_cpu.SR = 0x2500;                                            glue_charge(16);
  /* 022946 */ fe_frame_wait();
  /* 022958 */ fe_display(true);
  /* 022968 */ fe_fade_in_args(15, 0x0A85E8, 0x0A8688, 0x0A8648, 0x0A8668);
  /* 022992 */ GLUE_JSR_L(022992, 001680);
  /* 022998 */ A7 = glue_movem_load(0x1F00, A7, 1);                          glue_charge(52);
  /* 02299C */ pop_d5();
  // Hold: move, sprites and scroll each pass; Start once both have arrived.
hold:
  /* 02299E */ push_d5();
  /* 0229A0 */ GLUE_BSR_W(0229A0, 022A04);
  /* 0229A4 */ GLUE_BSR_W(0229A4, 022AB8);
  /* 0229A8 */ GLUE_BSR_W(0229A8, 022A90);
  /* 0229AC */ pop_d5();
  /* 0229AE */ fe_frame_wait();
  /* 0229C0 */ start_button();
  /* 0229C8 */ GLUE_BCC_LOCAL(CC_EQ, hold);
  /* 0229CA */ glue_cmp<16>(m68k_read16(A4 + FollowUpWork::arrivals), 3);    glue_charge(12);
  /* 0229CE */ GLUE_BCC_LOCAL(CC_NE, hold);
  /* 0229D0 */ GLUE_JSR_L(0229D0, 0014FC);
  /* 0229D6 */ fe_frame_wait();
  /* 0229E8 */ fe_display(false);
  /* 0229F8 */ g_cpu.SR = 0x2700;                                            glue_charge(16);
  /* 0229FC */ GLUE_BSR_W(0229FC, 01F508);
  /* 022A00 */ GLUE_BRA(022CBC);
}
