// The title scene, the first front-end scene after power-on and after every
// game: the default handler pair, the front-end mode, the title music, then
// (only while title_intro_pending is set) two full-screen pictures, the first
// held 200 frames, the second until Start on pad 1 (the title wait). Either
// way it continues into the title-menu entry by a jump, so the main loop's
// return address stays on the stack for the menu's last RTS.
#include "guest/boot/display.h"
#include "guest/boot/sys.h"
#include "guest/fe_helpers/fe_helpers.h"
#include "guest/fe_helpers/scene_steps.h"
#include "guest/fe_scenes/fe_scenes.h"
#include "guest/fe_scenes/title.h"
#include "guest/race_gfx/race_gfx.h"
#include "guest/sound/sound.h"

namespace {

constexpr uint32_t kFirstPicture = 0x0A450E, kFirstPalette = 0x0A4938;    // ROM
constexpr uint32_t kSecondPicture = 0x0A86A8, kSecondPalette = 0x0A9628;  // ROM

// Picture show, steps a-b: the tile allocator from 0, A4 the plane image,
// A2 the unpack area behind it, A0 the packed picture, A1 := A2, A2 pushed.
inline void picture_unpack_args(uint32_t picture) {
  clr_w<gram::vram_tile_cursor>();
  A4 = gram::decomp_buffer;                                                  glue_charge(12);
  A2 = A4;                                                                   glue_charge(4);
  A2 += glue_sext16(m68k_read16(gram::plane_bytes));                         glue_charge(20);
  A0 = picture;                                                              glue_charge(12);
  A1 = A2;                                                                   glue_charge(4);
  A7 -= 4; m68k_write32(A7, glue_nz<32>(A2));                                glue_charge(12);
}

// Step e: A1 := the plane image, the map arguments, D3-D5 pushed (words),
// ADDI.W #0,D5 (flags only: palette line 0, no priority).
inline void picture_map_args(uint16_t column, uint16_t row) {
  A1 = A4;                                                                   glue_charge(4);
  fe_map_args(column, row);
  A7 = glue_movem_predec(0x1C00, A7, 0);                                     glue_charge(20);  // d3-d5
  glue_set<16>(D5, glue_add<16>(D5, 0));                                     glue_charge(8);
}

// Step g: vblank_counter cleared, interrupts on, one frame, display on.
// Step h: palette line 0 faded in from black, two frames a step.
inline void picture_fade_in_args(uint32_t palette) {
  m68k_read16(gram::vblank_counter); m68k_write16(gram::vblank_counter, glue_clr());  glue_charge(20);
  g_cpu.SR = 0x2500;                                                         glue_charge(16);
  fe_frame_wait();
  fe_display(true);
  glue_set<16>(D1, glue_nz<16>(1));                                          glue_charge(8);
  glue_set<16>(D0, glue_nz<16>(1));                                          glue_charge(8);
  A4 = gram::palette_buffer;                                                 glue_charge(12);
  A0 = palette;                                                              glue_charge(12);
}

}  // namespace

void func_01E764() {
  GLUE_ENTER();
  // Default handler pair, queue emptied, display off.
  /* 01E764 */ g_cpu.SR = 0x2700;                                            glue_charge(16);
  /* 01E768 */ A6 = 0xC00000;                                                glue_charge(12);
  /* 01E76E */ fe_handler_pair(0x01E722, 0x01E762);
  /* 01E792 */ GLUE_JSR_L(01E792, 0012E8);
  /* 01E798 */ m68k_write16(A6 + 4, glue_nz<16>(0x8124));                    glue_charge(16);
  /* 01E79E */ g_cpu.SR = 0x2500;                                            glue_charge(16);
  /* 01E7A2 */ fe_frame_wait();
  /* 01E7B4 */ m68k_write16(A6 + 4, glue_nz<16>(0x8124));                    glue_charge(16);
  /* 01E7BA */ glue_charge(4);
  /* 01E7BC */ glue_charge(4);
  /* 01E7BE */ glue_charge(4);
  /* 01E7C0 */ glue_charge(4);
  /* 01E7C2 */ glue_charge(4);
  /* 01E7C4 */ g_cpu.SR = 0x2700;                                            glue_charge(16);
  /* 01E7C8 */ GLUE_BSR_W(01E7C8, 01F508);
  // Sound requests reset, the title music, the mailbox cleared.
  /* 01E7CC */ g_cpu.SR = 0x2500;                                            glue_charge(16);
  /* 01E7D0 */ GLUE_JSR_L(01E7D0, 02514E);
  /* 01E7D6 */ fe_frame_wait();
  /* 01E7E8 */ GLUE_JSR_L(01E7E8, 0251D8);
  /* 01E7EE */ fe_frame_wait();
  /* 01E800 */ g_cpu.SR = 0x2700;                                            glue_charge(16);
  /* 01E804 */ GLUE_JSR_L(01E804, 025018);
  /* 01E80A */ glue_nz<8>(m68k_read8(A3V(title_intro_pending)));             glue_charge(12);
  /* 01E80E */ GLUE_BCC_LOCAL(CC_EQ, intro_done);
  // The first picture: plane B, cell (14, 11).
  /* 01E812 */ picture_unpack_args(kFirstPicture);
  /* 01E82E */ GLUE_JSR_L(01E82E, 004512);
  /* 01E834 */ A2 = m68k_read32(A7); A7 += 4;                                glue_charge(12);
  /* 01E836 */ A0 = A2;                                                      glue_charge(4);
  /* 01E838 */ GLUE_BSR_W(01E838, 02086C);
  /* 01E83C */ picture_map_args(14, 11);
  /* 01E866 */ GLUE_JSR_L(01E866, 001476);
  /* 01E86C */ A7 = glue_movem_load(0x0038, A7, 0);                          glue_charge(24);  // d3-d5
  /* 01E870 */ fe_plane_copy_args(0xE000);
  /* 01E87C */ GLUE_JSR_L(01E87C, 0010EC);
  /* 01E882 */ picture_fade_in_args(kFirstPalette);
  /* 01E8C2 */ GLUE_JSR_L(01E8C2, 001680);
  // Held 200 frames: no pad is read.
  /* 01E8C8 */ A7 = glue_movem_predec(0xC000, A7, 0);                        glue_charge(16);  // d0-d1
  /* 01E8CC */ glue_set<16>(D1, glue_nz<16>(200));                           glue_charge(8);
hold:
  /* 01E8D0 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(gram::vblank_counter)));  glue_charge(16);
  for (;;) {
    /* 01E8D6 */ glue_cmp<16>(D0, m68k_read16(gram::vblank_counter));        glue_charge(16);
    /* 01E8DC */ const bool same = glue_cc(CC_EQ);                           glue_charge(10);
    if (!same) break;
  }
  /* 01E8DE */ glue_set<16>(D1, glue_sub<16>(D1, 1));                        glue_charge(4);
  /* 01E8E0 */ GLUE_BCC_LOCAL(CC_NE, hold);
  /* 01E8E2 */ A7 = glue_movem_load(0x0003, A7, 0);                          glue_charge(20);  // d0-d1
  /* 01E8E6 */ GLUE_JSR_L(01E8E6, 0014FC);
  /* 01E8EC */ fe_frame_wait();
  /* 01E8FE */ fe_display(false);
  /* 01E90E */ g_cpu.SR = 0x2700;                                            glue_charge(16);
  /* 01E912 */ GLUE_BSR_W(01E912, 01F508);
intro_done:
  /* 01E916 */ glue_nz<8>(m68k_read8(A3V(title_intro_pending)));             glue_charge(12);
  /* 01E91A */ GLUE_BCC(CC_EQ, 01EA82);
  /* 01E91E */ clr_b<gram::title_intro_pending>();
  // The second picture: plane B, cell (1, 2); its fade-in returns to the title wait.
  /* 01E922 */ picture_unpack_args(kSecondPicture);
  /* 01E93E */ GLUE_JSR_L(01E93E, 004512);
  /* 01E944 */ A2 = m68k_read32(A7); A7 += 4;                                glue_charge(12);
  /* 01E946 */ A0 = A2;                                                      glue_charge(4);
  /* 01E948 */ GLUE_BSR_W(01E948, 02086C);
  /* 01E94C */ picture_map_args(1, 2);
  /* 01E976 */ GLUE_JSR_L(01E976, 001476);
  /* 01E97C */ A7 = glue_movem_load(0x0038, A7, 0);                          glue_charge(24);  // d3-d5
  /* 01E980 */ fe_plane_copy_args(0xE000);
  /* 01E98C */ GLUE_JSR_L(01E98C, 0010EC);
  /* 01E992 */ picture_fade_in_args(kSecondPalette);
  /* 01E9D2 */ GLUE_JSR_L(01E9D2, 001680);
  GLUE_FALL(01E9D8);
}

// The title wait: only Start on pad 1 (held, not a new press) ends it.
void func_01E9D8() {
  GLUE_ENTER();
poll:
  /* 01E9D8 */ GLUE_HOOK(01E9D8);
  /* 01E9D8 */ glue_set<8>(D0, glue_nz<8>(m68k_read8(A3V(pad1_buttons))));   glue_charge(12);
  /* 01E9DC */ glue_set<8>(D0, glue_nz<8>(D0 & 0x80));                      glue_charge(8);
  /* 01E9E0 */ GLUE_BCC_LOCAL(CC_NE, start);
  /* 01E9E2 */ GLUE_BRA_LOCAL(poll);
start:
  /* 01E9E4 */ GLUE_JSR_L(01E9E4, 0014FC);
  /* 01E9EA */ fe_frame_wait();
  /* 01E9FC */ fe_display(false);
  /* 01EA0C */ g_cpu.SR = 0x2700;                                            glue_charge(16);
  /* 01EA10 */ GLUE_BSR_W(01EA10, 01F508);
  /* 01EA14 */ GLUE_BRA(01EA82);
}
