// The title-menu screen: its build (the shared background on both planes, the
// title picture into plane A, the menu sprites' tiles, a first sprite refresh,
// the fade-in of all four lines), which falls into the menu loop; the shared
// background, which the results scene draws too; and the sprite refresh that
// rebuilds the menu's sprite table every frame through the phase's draw
// routine.
#include "guest/boot/display.h"
#include "guest/boot/sys.h"
#include "guest/fe_helpers/fe_helpers.h"
#include "guest/fe_helpers/scene_steps.h"
#include "guest/fe_scenes/title.h"
#include "guest/fe_screens/fe_screens.h"
#include "guest/fe_screens/title_screen.h"
#include "guest/race_gfx/race_gfx.h"

namespace {

constexpr uint32_t kBackground = 0x0B0000;    // ROM: packed PictureBlock
constexpr uint32_t kTitlePicture = 0x0BAC5E;  // ROM: packed PictureBlock
constexpr uint32_t kMenuSprites = 0x0BACC8;   // ROM: packed display object block
constexpr uint32_t kPaletteLine0 = 0x01E5D6, kPaletteLine1 = 0x0B06E2, kPaletteLines23 = 0x0BAC3E;
constexpr uint32_t kDrawTable = 0x01F2FA;     // ROM: the draw routine of each phase
constexpr uint16_t kIdleFrames = 999;

// MOVEM.L D1-D7/A0-A2: the background's placing arguments kept for the five
// plane-B copies.
inline void push_map_args() { A7 = glue_movem_predec(0x7FE0, A7, 1); glue_charge(88); }
inline void pop_map_args() { A7 = glue_movem_load(0x07FE, A7, 1); glue_charge(92); }

}  // namespace

void func_01EACA() {
  GLUE_ENTER();
  // The background on both planes.
  /* 01EACA */ clr_w<gram::vram_tile_cursor>();
  /* 01EACE */ A4 = gram::decomp_buffer;                                     glue_charge(12);
  /* 01EAD4 */ A2 = A4;                                                      glue_charge(4);
  /* 01EAD6 */ A2 += glue_sext16(m68k_read16(gram::plane_bytes));            glue_charge(20);
  /* 01EADC */ GLUE_BSR_W(01EADC, 01F434);
  // The title picture over rows 8 on of the plane-B image, those rows to plane A.
  /* 01EAE0 */ A2 = A4;                                                      glue_charge(4);
  /* 01EAE2 */ A2 += glue_sext16(m68k_read16(gram::plane_bytes));            glue_charge(20);
  /* 01EAE8 */ A0 = kTitlePicture;                                           glue_charge(12);
  /* 01EAEE */ A1 = A2;                                                      glue_charge(4);
  /* 01EAF0 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A2));                   glue_charge(12);
  /* 01EAF2 */ GLUE_JSR_L(01EAF2, 004512);
  /* 01EAF8 */ A2 = m68k_read32(A7); A7 += 4;                                glue_charge(12);
  /* 01EAFA */ A0 = A2;                                                      glue_charge(4);
  /* 01EAFC */ GLUE_BSR_W(01EAFC, 02086C);
  /* 01EB00 */ A1 = A4;                                                      glue_charge(4);
  /* 01EB02 */ A0 = A2;                                                      glue_charge(4);
  /* 01EB04 */ A0 += m68k_read32(A2 + 4);                                    glue_charge(18);
  /* 01EB08 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A2 + 0)));           glue_charge(12);
  /* 01EB0C */ glue_set<16>(D2, glue_nz<16>(m68k_read16(A2 + 2)));           glue_charge(12);
  /* 01EB10 */ glue_set<16>(D3, glue_nz<16>(m68k_read16(gram::plane_row_bytes)));  glue_charge(16);
  /* 01EB16 */ glue_set<16>(D4, glue_nz<16>(m68k_read16(gram::plane_rows))); glue_charge(16);
  /* 01EB1C */ glue_set<16>(D6, glue_clr());                                 glue_charge(4);
  /* 01EB1E */ glue_set<16>(D7, glue_nz<16>(8));                             glue_charge(8);
  /* 01EB22 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D2));                   glue_charge(8);
  /* 01EB24 */ A7 = glue_movem_predec(0x1C00, A7, 0);                        glue_charge(20);  // d3-d5
  /* 01EB28 */ glue_set<16>(D5, glue_add<16>(D5, 0x4000));                   glue_charge(8);
  /* 01EB2C */ GLUE_JSR_L(01EB2C, 00148E);
  /* 01EB32 */ A7 = glue_movem_load(0x0038, A7, 0);                          glue_charge(24);  // d3-d5
  /* 01EB36 */ A0 = A4;                                                      glue_charge(4);
  /* 01EB38 */ glue_set<16>(D1, glue_nz<16>(D3));                            glue_charge(4);
  /* 01EB3A */ { const uint32_t mc = mulu_cycles(8) + 4; D1 = glue_mulu(D1, 8); glue_charge(mc); }
  /* 01EB3E */ A0 += glue_sext16(D1);                                        glue_charge(8);
  /* 01EB40 */ glue_set<16>(D1, glue_sub<16>(D1, 0x4000));                   glue_charge(8);
  /* 01EB44 */ glue_set<16>(D2, glue_nz<16>(m68k_read16(A7))); A7 += 2;      glue_charge(8);
  /* 01EB46 */ glue_set<16>(D0, glue_nz<16>(D3));                            glue_charge(4);
  /* 01EB48 */ { const uint32_t mc = mulu_cycles(D2); D0 = glue_mulu(D0, D2); glue_charge(mc); }
  /* 01EB4A */ glue_set<16>(D0, glue_lsr<16>(D0, 1));                        glue_charge(8);
  /* 01EB4C */ GLUE_JSR_L(01EB4C, 0010EC);
  // The menu sprites' tiles, unpacked into the menu object's area; an unpack
  // ending at or past $1000000 stops the game with a blue backdrop.
  /* 01EB52 */ A4 = A3V(title_menu_object);                                  glue_charge(8);
  /* 01EB56 */ A0 = kMenuSprites;                                            glue_charge(12);
  /* 01EB5C */ A1 = A4 + TitleMenuObject::sprite_block;                      glue_charge(8);
  /* 01EB60 */ GLUE_JSR_L(01EB60, 004512);
  /* 01EB66 */ D0 = glue_nz<32>(A1);                                         glue_charge(4);
  /* 01EB68 */ D0 = glue_nz<32>(D0 & 0xFF000000);                            glue_charge(16);
  /* 01EB6E */ GLUE_BCC_LOCAL(CC_EQ, unpacked);
  /* 01EB70 */ m68k_write32(A6 + 4, glue_nz<32>(0xC0000000));                glue_charge(24);
  /* 01EB78 */ m68k_write16(A6, glue_nz<16>(0x0E00));                        glue_charge(12);
  /* 01EB7C */ GLUE_ILLEGAL(01EB7C);
  return;
unpacked:
  /* 01EB7E */ A0 = A4 + TitleMenuObject::sprite_block;                      glue_charge(8);
  /* 01EB82 */ GLUE_BSR_W(01EB82, 02088C);
  /* 01EB86 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D5));                   glue_charge(8);
  /* 01EB88 */ GLUE_BSR_W(01EB88, 01F258);
  // Display on, all four lines faded in (lines 2 and 3 to the same colours).
  /* 01EB8C */ m68k_read16(gram::vblank_counter); m68k_write16(gram::vblank_counter, glue_clr());  glue_charge(20);
  /* 01EB92 */ g_cpu.SR = 0x2500;                                            glue_charge(16);
  /* 01EB96 */ fe_frame_wait();
  /* 01EBA8 */ fe_display(true);
  /* 01EBB8 */ fe_fade_in_args(15, kPaletteLine0, kPaletteLine1, kPaletteLines23, kPaletteLines23);
  /* 01EBE2 */ GLUE_JSR_L(01EBE2, 001680);
  /* 01EBE8 */ A7 = glue_movem_load(0x1F00, A7, 1);                          glue_charge(52);  // a0-a4
  /* 01EBEC */ clr_w<gram::title_menu_result>();
  /* 01EBF0 */ glue_set<16>(D7, glue_nz<16>(kIdleFrames));                   glue_charge(8);
  /* 01EBF4 */ glue_set<16>(D5, glue_nz<16>(m68k_read16(A7))); A7 += 2;      glue_charge(8);
  GLUE_FALL(01EBF6);
}

// The background picture: plane A on palette line 1 at row 1, plane B on line
// 0 at rows 1, 6, 11, 16 and 21 over the same fill.
void func_01F434() {
  GLUE_ENTER();
  /* 01F434 */ A0 = kBackground;                                             glue_charge(12);
  /* 01F43A */ A1 = A2;                                                      glue_charge(4);
  /* 01F43C */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A2));                   glue_charge(12);
  /* 01F43E */ GLUE_JSR_L(01F43E, 004512);
  /* 01F444 */ A2 = m68k_read32(A7); A7 += 4;                                glue_charge(12);
  /* 01F446 */ A0 = A2;                                                      glue_charge(4);
  /* 01F448 */ GLUE_BSR_W(01F448, 02086C);
  /* 01F44C */ A1 = A4;                                                      glue_charge(4);
  /* 01F44E */ fe_map_args(0, 1);
  /* 01F46E */ push_map_args();
  /* 01F472 */ A7 = glue_movem_predec(0x1C00, A7, 0);                        glue_charge(20);  // d3-d5
  /* 01F476 */ glue_set<16>(D5, glue_add<16>(D5, 0x2000));                   glue_charge(8);
  /* 01F47A */ GLUE_JSR_L(01F47A, 001476);
  /* 01F480 */ A7 = glue_movem_load(0x0038, A7, 0);                          glue_charge(24);  // d3-d5
  /* 01F484 */ fe_plane_copy_args(0xC000);
  /* 01F490 */ GLUE_JSR_L(01F490, 0010EC);
  /* 01F496 */ pop_map_args();
  /* 01F49A */ push_map_args();
  /* 01F49E */ glue_set<16>(D7, glue_nz<16>(1));                             glue_charge(8);
  /* 01F4A2 */ GLUE_JSR_L(01F4A2, 00148E);
  /* 01F4A8 */ pop_map_args();
  /* 01F4AC */ push_map_args();
  /* 01F4B0 */ glue_set<16>(D7, glue_nz<16>(6));                             glue_charge(8);
  /* 01F4B4 */ GLUE_JSR_L(01F4B4, 00148E);
  /* 01F4BA */ pop_map_args();
  /* 01F4BE */ push_map_args();
  /* 01F4C2 */ glue_set<16>(D7, glue_nz<16>(11));                            glue_charge(8);
  /* 01F4C6 */ GLUE_JSR_L(01F4C6, 00148E);
  /* 01F4CC */ pop_map_args();
  /* 01F4D0 */ push_map_args();
  /* 01F4D4 */ glue_set<16>(D7, glue_nz<16>(16));                            glue_charge(8);
  /* 01F4D8 */ GLUE_JSR_L(01F4D8, 00148E);
  /* 01F4DE */ pop_map_args();
  /* 01F4E2 */ push_map_args();
  /* 01F4E6 */ glue_set<16>(D7, glue_nz<16>(21));                            glue_charge(8);
  /* 01F4EA */ GLUE_JSR_L(01F4EA, 00148E);
  /* 01F4F0 */ pop_map_args();
  /* 01F4F4 */ fe_plane_copy_args(0xE000);
  /* 01F500 */ GLUE_JSR_L(01F500, 0010EC);
  /* 01F506 */ GLUE_RTS(0);
}

// The menu's sprites from the phase's draw routine at origin (128, 192), the
// list into the table image at +28, queued for VRAM $A800 only when not empty.
void func_01F258() {
  GLUE_ENTER();
  /* 01F258 */ A2 = A4 + TitleMenuObject::sprite_list;                       glue_charge(8);
  /* 01F25C */ GLUE_JSR_L(01F25C, 001C82);
  /* 01F262 */ glue_set<16>(D6, glue_nz<16>(0));                             glue_charge(8);
  /* 01F266 */ glue_set<16>(D7, glue_nz<16>(8));                             glue_charge(8);
  /* 01F26A */ glue_set<16>(D6, glue_lsl<16>(D6, 3));                        glue_charge(12);
  /* 01F26C */ glue_set<16>(D6, glue_add<16>(D6, 128));                      glue_charge(8);
  /* 01F270 */ glue_set<16>(D7, glue_lsl<16>(D7, 3));                        glue_charge(12);
  /* 01F272 */ glue_set<16>(D7, glue_add<16>(D7, 128));                      glue_charge(8);
  /* 01F276 */ A1 = A4;                                                      glue_charge(4);
  /* 01F278 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D5));                   glue_charge(8);
  /* 01F27A */ GLUE_BSR_W(01F27A, 01F2A8);
  /* 01F27E */ glue_set<16>(D5, glue_nz<16>(m68k_read16(A7))); A7 += 2;      glue_charge(8);
  /* 01F280 */ A0 = A4 + TitleMenuObject::sprite_table;                      glue_charge(8);
  /* 01F284 */ GLUE_JSR_L(01F284, 001D1A);
  /* 01F28A */ A0 = A4 + TitleMenuObject::sprite_table;                      glue_charge(8);
  /* 01F28E */ glue_set<16>(D0, glue_nz<16>(D7));                            glue_charge(4);
  /* 01F290 */ GLUE_BCC_LOCAL(CC_NE, queue);
  /* 01F292 */ GLUE_RTS(0);
queue:
  /* 01F294 */ glue_set<16>(D0, glue_lsl<16>(D0, 2));                        glue_charge(10);
  /* 01F296 */ glue_set<16>(D1, glue_nz<16>(0xA800));                        glue_charge(8);
  /* 01F29A */ D2 = glue_nz<32>(0x00804000);                                 glue_charge(12);
  /* 01F2A0 */ GLUE_JSR_L(01F2A0, 001272);
  /* 01F2A6 */ GLUE_RTS(0);
}

// The phase's draw routine by a computed call; D5-D7 and A4 kept around it.
void func_01F2A8() {
  GLUE_ENTER();
  /* 01F2A8 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A4));                   glue_charge(12);
  /* 01F2AA */ A7 = glue_movem_predec(0x0700, A7, 0);                        glue_charge(20);  // d5-d7
  /* 01F2AE */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A1)));               glue_charge(8);
  /* 01F2B0 */ glue_set<16>(D1, glue_nz<16>(D0));                            glue_charge(4);
  /* 01F2B2 */ glue_set<16>(D1, glue_lsl<16>(D1, 2));                        glue_charge(10);
  /* 01F2B4 */ A0 = m68k_read32(kDrawTable + glue_sext16(D1));               glue_charge(18);
  /* 01F2B8 */ GLUE_JSR_AN(01F2B8, 0);
  /* 01F2BA */ A7 = glue_movem_load(0x00E0, A7, 0);                          glue_charge(24);  // d5-d7
  /* 01F2BE */ A4 = m68k_read32(A7); A7 += 4;                                glue_charge(12);
  /* 01F2C0 */ GLUE_RTS(0);
}
