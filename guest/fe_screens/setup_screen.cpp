// The first pre-race screen: the players' panels (one at row 8, or two at
// rows 1 and 15 on palette lines 0-1 and 2-3) on plane B, the character grid
// on plane A, the half-brightness palette copies and the four per-line
// scroll tables, the sprite pieces, the objects reset and filled, then the
// fade-in and one turn per frame of each player's object (in a two-player
// game the loop ends only when the AND of both answers is non-zero), the
// words and names stored back and the fade-out.
#include "guest/boot/display.h"
#include "guest/boot/sys.h"
#include "guest/fe_helpers/fe_helpers.h"
#include "guest/fe_helpers/menus.h"
#include "guest/fe_helpers/scene_steps.h"
#include "guest/fe_screens/fe_screens.h"
#include "guest/fe_screens/prerace_steps.h"
#include "guest/fe_screens/setup_screen.h"
#include "guest/race_gfx/race_gfx.h"
#include "guest/sound/sound.h"

namespace {

constexpr uint32_t kPanelPicture = 0x0BA3F4;  // ROM: packed PictureBlock (plane B)
constexpr uint32_t kGridPicture = 0x0BA928;   // ROM: packed PictureBlock (plane A)
constexpr uint32_t kSpritePiece1 = 0x0B87D0, kSpritePiece2 = 0x0B8D38;
constexpr uint32_t kPaletteA = 0x01E5F6, kPaletteB = 0x01E702;

// Offsets from A4 = menu_object.
constexpr uint32_t off(uint32_t address) { return address - gram::menu_object; }
constexpr uint32_t kP1 = off(gram::setup_obj_p1), kP2 = off(gram::setup_obj_p2);

// MOVEM.L D1-D7/A0-A1 around a placement.
inline void push_place_args() { A7 = glue_movem_predec(0x7FC0, A7, 1); glue_charge(80); }
inline void pop_place_args() { A7 = glue_movem_load(0x03FE, A7, 1); glue_charge(84); }

// MOVE.W (A0)+,D0; LSR.W #1,D0; ANDI.W #$0EEE,D0; MOVE.W D0,110(A1);
// MOVE.W D0,(A1)+: one colour at half brightness into both objects.
inline void half_colour() {
  glue_set<16>(D0, glue_nz<16>(m68k_read16(A0))); A0 += 2;                   glue_charge(8);
  glue_set<16>(D0, glue_lsr<16>(D0, 1));                                     glue_charge(8);
  glue_set<16>(D0, glue_nz<16>(D0 & 0x0EEE));                                glue_charge(8);
  m68k_write16(A1 + 110, glue_nz<16>(D0));                                   glue_charge(12);
  m68k_write16(A1, glue_nz<16>(D0)); A1 += 2;                                glue_charge(8);
}

inline void clr_a4(uint32_t d) { m68k_read16(A4 + d); m68k_write16(A4 + d, glue_clr()); glue_charge(16); }
inline void move_a4(uint16_t v, uint32_t d) { m68k_write16(A4 + d, glue_nz<16>(v)); glue_charge(16); }

}  // namespace

void func_02147E() {
  GLUE_ENTER();
  // VDP: front-end mode, display off, 32 cells; this screen's handler pair.
  /* 02147E */ g_cpu.SR = 0x2700;                                            glue_charge(16);
  /* 021482 */ GLUE_JSR_L(021482, 025184);
  /* 021488 */ A6 = 0xC00000;                                                glue_charge(12);
  /* 02148E */ GLUE_BSR_W(02148E, 01F508);
  /* 021492 */ fe_display(false);
  /* 0214A2 */ fe_vdp_register(0x8C00, gram::vdp_reg_shadow + 2 * 12);
  /* 0214B0 */ GLUE_JSR_L(0214B0, 001372);
  /* 0214B6 */ fe_handler_pair(0x0213D8, 0x021472);
  // Tiles 0 and 1 cleared; tiles from 1 on.
  /* 0214DA */ m68k_write32(A6 + 4, glue_nz<32>(0x40000000));                glue_charge(24);
  /* 0214E2 */ glue_set<16>(D7, glue_nz<16>(15));                            glue_charge(8);
blank:
  /* 0214E6 */ m68k_write32(A6, glue_nz<32>(0));                             glue_charge(20);
  /* 0214EC */ GLUE_DBRA(7, blank);
  /* 0214F0 */ m68k_write16(A3V(vram_tile_cursor), glue_nz<16>(1));          glue_charge(16);
  // Plane B: the shared panel picture and picture $0BA3F4, two copies in a
  // two-player game (the second on palette line 2).
  /* 0214F6 */ A4 = gram::decomp_buffer;                                     glue_charge(12);
  /* 0214FC */ A4 += glue_sext16(m68k_read16(gram::plane_bytes));            glue_charge(20);
  /* 021502 */ glue_set<16>(D6, glue_nz<16>(1));                             glue_charge(8);
  /* 021506 */ GLUE_BSR_W(021506, 0207F2);
  /* 02150A */ A0 = kPanelPicture;                                           glue_charge(12);
  /* 021510 */ A1 = A4;                                                      glue_charge(4);
  /* 021512 */ GLUE_JSR_L(021512, 004512);
  /* 021518 */ A0 = A4;                                                      glue_charge(4);
  /* 02151A */ GLUE_BSR_W(02151A, 02086C);
  /* 02151E */ glue_set<16>(D6, glue_nz<16>(7));                             glue_charge(8);
  /* 021522 */ prerace_block_map_args();
  /* 02153A */ glue_nz<16>(m68k_read16(gram::two_player_flag));              glue_charge(16);
  /* 021540 */ GLUE_BCC_LOCAL(CC_NE, panels_2p);
  /* 021542 */ glue_set<16>(D7, glue_nz<16>(8));                             glue_charge(8);
  /* 021546 */ GLUE_BRA_LOCAL(panels_place);
panels_2p:
  /* 021548 */ glue_set<16>(D7, glue_nz<16>(1));                             glue_charge(8);
panels_place:
  /* 02154C */ A1 = gram::decomp_buffer;                                     glue_charge(12);
  /* 021552 */ push_place_args();
  /* 021556 */ GLUE_JSR_L(021556, 00148E);
  /* 02155C */ pop_place_args();
  /* 021560 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));               glue_charge(12);
  /* 021564 */ GLUE_BCC_LOCAL(CC_EQ, panels_send);
  /* 021566 */ glue_set<16>(D5, glue_nz<16>(D5 | 0x4000));                   glue_charge(8);
  /* 02156A */ glue_set<16>(D7, glue_nz<16>(15));                            glue_charge(8);
  /* 02156E */ GLUE_JSR_L(02156E, 00148E);
panels_send:
  /* 021574 */ A0 = gram::decomp_buffer;                                     glue_charge(12);
  /* 02157A */ glue_set<16>(D0, glue_nz<16>(m68k_read16(gram::plane_words))); glue_charge(16);
  /* 021580 */ glue_set<16>(D1, glue_nz<16>(0xE000));                        glue_charge(8);
  /* 021584 */ GLUE_JSR_L(021584, 0010EC);
  // Plane A: the image cleared, the character grid placed (line 1; player
  // 2's copy line 3).
  /* 02158A */ glue_set<16>(D7, glue_nz<16>(m68k_read16(gram::plane_bytes))); glue_charge(16);
  /* 021590 */ glue_set<16>(D7, glue_lsr<16>(D7, 2));                        glue_charge(10);
  /* 021592 */ glue_set<16>(D7, glue_sub<16>(D7, 1));                        glue_charge(8);
  /* 021596 */ A0 = gram::decomp_buffer;                                     glue_charge(12);
  /* 02159C */ D0 = glue_nz<32>(0);                                          glue_charge(4);
clear_image:
  /* 02159E */ m68k_write32(A0, glue_nz<32>(D0)); A0 += 4;                   glue_charge(12);
  /* 0215A0 */ GLUE_DBRA(7, clear_image);
  /* 0215A4 */ A4 = gram::decomp_buffer;                                     glue_charge(12);
  /* 0215AA */ A4 += glue_sext16(m68k_read16(gram::plane_bytes));            glue_charge(20);
  /* 0215B0 */ A0 = kGridPicture;                                            glue_charge(12);
  /* 0215B6 */ A1 = A4;                                                      glue_charge(4);
  /* 0215B8 */ GLUE_JSR_L(0215B8, 004512);
  /* 0215BE */ A0 = A4;                                                      glue_charge(4);
  /* 0215C0 */ GLUE_BSR_W(0215C0, 02086C);
  /* 0215C4 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D5));                   glue_charge(8);
  /* 0215C6 */ glue_set<16>(D5, glue_nz<16>(D5 | 0x2000));                   glue_charge(8);
  /* 0215CA */ glue_set<16>(D6, glue_nz<16>(13));                            glue_charge(8);
  /* 0215CE */ prerace_block_map_args();
  /* 0215E6 */ glue_set<16>(D7, glue_nz<16>(8));                             glue_charge(8);
  /* 0215EA */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));               glue_charge(12);
  /* 0215EE */ GLUE_BCC_LOCAL(CC_EQ, grid_place);
  /* 0215F0 */ glue_set<16>(D7, glue_nz<16>(1));                             glue_charge(8);
grid_place:
  /* 0215F4 */ A1 = gram::decomp_buffer;                                     glue_charge(12);
  /* 0215FA */ push_place_args();
  /* 0215FE */ GLUE_JSR_L(0215FE, 00148E);
  /* 021604 */ pop_place_args();
  /* 021608 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));               glue_charge(12);
  /* 02160C */ GLUE_BCC_LOCAL(CC_EQ, grid_send);
  /* 02160E */ glue_set<16>(D5, glue_add<16>(D5, 0x4000));                   glue_charge(8);
  /* 021612 */ glue_set<16>(D7, glue_nz<16>(15));                            glue_charge(8);
  /* 021616 */ GLUE_JSR_L(021616, 00148E);
grid_send:
  /* 02161C */ A0 = gram::decomp_buffer;                                     glue_charge(12);
  /* 021622 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(gram::plane_words))); glue_charge(16);
  /* 021628 */ glue_set<16>(D1, glue_nz<16>(0xC000));                        glue_charge(8);
  /* 02162C */ GLUE_JSR_L(02162C, 0010EC);
  // The grid's first tile (no palette bits) and both objects' palette fields.
  /* 021632 */ A4 = A3V(setup_plane_a_tile);                                 glue_charge(8);
  /* 021636 */ m68k_write16(A4, glue_nz<16>(m68k_read16(A7))); A7 += 2;      glue_charge(12);
  /* 021638 */ D0 = glue_nz<32>(1);                                          glue_charge(4);
  /* 02163A */ m68k_write32(A4 + kP1 + SetupFade::delay, glue_nz<32>(D0));   glue_charge(16);
  /* 02163E */ m68k_write32(A4 + kP2 + SetupFade::delay, glue_nz<32>(D0));   glue_charge(16);
  /* 021642 */ move_a4(3, kP1 + SetupFade::line_mask);
  /* 021648 */ move_a4(12, kP2 + SetupFade::line_mask);
  /* 02164E */ A0 = kPaletteA;                                               glue_charge(12);
  /* 021654 */ A1 = A4 + kP1 + SetupFade::half_a;                            glue_charge(8);
  /* 021658 */ glue_set<16>(D7, glue_nz<16>(15));                            glue_charge(8);
half_a:
  /* 02165C */ half_colour();
  /* 02166A */ GLUE_DBRA(7, half_a);
  /* 02166E */ A0 = kPaletteB;                                               glue_charge(12);
  /* 021674 */ glue_set<16>(D7, glue_nz<16>(15));                            glue_charge(8);
half_b:
  /* 021678 */ half_colour();
  /* 021686 */ GLUE_DBRA(7, half_b);
  // The per-line scroll tables: closed, player 1's grid open (words 7..102
  // zero), player 2's open (words 119..214 zero), both open (all zero).
  /* 02168A */ A0 = A4 + off(gram::setup_vscroll_closed);                    glue_charge(8);
  /* 02168E */ GLUE_BSR_W(02168E, 02184C);
  /* 021692 */ A0 = A4 + off(gram::setup_vscroll_p1_open);                   glue_charge(8);
  /* 021696 */ GLUE_BSR_W(021696, 02184C);
  /* 02169A */ A0 = A4 + off(gram::setup_vscroll_p1_open + 14);              glue_charge(8);
  /* 02169E */ glue_set<16>(D7, glue_nz<16>(47));                            glue_charge(8);
  /* 0216A2 */ D0 = glue_nz<32>(0);                                          glue_charge(4);
clear_p1:
  /* 0216A4 */ m68k_write32(A0, glue_nz<32>(D0)); A0 += 4;                   glue_charge(12);
  /* 0216A6 */ GLUE_DBRA(7, clear_p1);
  /* 0216AA */ A0 = A4 + off(gram::setup_vscroll_p2_open);                   glue_charge(8);
  /* 0216AE */ GLUE_BSR_W(0216AE, 02184C);
  /* 0216B2 */ A0 = A4 + off(gram::setup_vscroll_p2_open + 238);             glue_charge(8);
  /* 0216B6 */ glue_set<16>(D7, glue_nz<16>(47));                            glue_charge(8);
  /* 0216BA */ D0 = glue_nz<32>(0);                                          glue_charge(4);
clear_p2:
  /* 0216BC */ m68k_write32(A0, glue_nz<32>(D0)); A0 += 4;                   glue_charge(12);
  /* 0216BE */ GLUE_DBRA(7, clear_p2);
  /* 0216C2 */ A0 = A4 + off(gram::setup_vscroll_open);                      glue_charge(8);
  /* 0216C6 */ GLUE_BSR_W(0216C6, 02184C);
  /* 0216CA */ glue_set<16>(D7, glue_nz<16>(127));                           glue_charge(8);
  /* 0216CE */ D0 = glue_nz<32>(0);                                          glue_charge(4);
clear_open:
  /* 0216D0 */ m68k_write32(A0, glue_nz<32>(D0)); A0 += 4;                   glue_charge(12);
  /* 0216D2 */ GLUE_DBRA(7, clear_open);
  // The sprite pieces, unpacked back to back; an unpack ending at or past
  // $1000000 stops the game with a blue backdrop.
  /* 0216D6 */ A0 = kSpritePiece1;                                           glue_charge(12);
  /* 0216DC */ A1 = A4 + off(gram::setup_sprite_block);                      glue_charge(8);
  /* 0216E0 */ GLUE_JSR_L(0216E0, 004512);
  /* 0216E6 */ A0 = kSpritePiece2;                                           glue_charge(12);
  /* 0216EC */ GLUE_JSR_L(0216EC, 004512);
  /* 0216F2 */ D0 = glue_nz<32>(A1);                                         glue_charge(4);
  /* 0216F4 */ D0 = glue_nz<32>(D0 & 0xFF000000);                            glue_charge(16);
  /* 0216FA */ GLUE_BCC_LOCAL(CC_EQ, unpacked);
  /* 0216FC */ m68k_write32(A6 + 4, glue_nz<32>(0xC0000000));                glue_charge(24);
  /* 021704 */ m68k_write16(A6, glue_nz<16>(0x0E00));                        glue_charge(12);
  /* 021708 */ GLUE_ILLEGAL(021708);
  return;
unpacked:
  /* 02170A */ A0 = A4 + off(gram::setup_sprite_block);                      glue_charge(8);
  /* 02170E */ GLUE_BSR_W(02170E, 02088C);
  /* 021712 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D5));                   glue_charge(8);
  // Both objects reset (player 2's in a one-player game too), then filled.
  /* 021714 */ clr_a4(kP1 + 0);
  /* 021718 */ clr_a4(kP2 + 0);
  /* 02171C */ clr_a4(kP1 + 2);
  /* 021720 */ clr_a4(kP2 + 2);
  /* 021724 */ clr_a4(kP1 + 4);
  /* 021728 */ clr_a4(kP2 + 4);
  /* 02172C */ clr_a4(kP1 + 28);
  /* 021730 */ clr_a4(kP2 + 28);
  /* 021734 */ clr_a4(kP1 + 6);
  /* 021738 */ clr_a4(kP2 + 6);
  /* 02173C */ move_a4(6, kP1 + 32);
  /* 021742 */ move_a4(4, kP1 + 34);
  /* 021748 */ move_a4(6, kP2 + 32);
  /* 02174E */ move_a4(4, kP2 + 34);
  /* 021754 */ GLUE_BSR_W(021754, 021930);
  /* 021758 */ GLUE_BSR_W(021758, 021E6E);
  // First frame, display on; the horizontal interrupt only with two panels.
  /* 02175C */ m68k_read16(gram::vblank_counter); m68k_write16(gram::vblank_counter, glue_clr());  glue_charge(20);
  /* 021762 */ g_cpu.SR = 0x2500;                                            glue_charge(16);
  /* 021766 */ fe_frame_wait();
  /* 021778 */ fe_display(true);
  /* 021788 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));               glue_charge(12);
  /* 02178C */ GLUE_BCC_LOCAL(CC_EQ, fade_in);
  /* 02178E */ g_cpu.SR = 0x2300;                                            glue_charge(16);
fade_in:
  // Lines 0-1 (and 2-3 toward the same palettes) faded in.
  /* 021792 */ A7 = glue_movem_predec(0x00F8, A7, 1);                        glue_charge(48);  // a0-a4
  /* 021796 */ glue_set<16>(D1, glue_nz<16>(1));                             glue_charge(8);
  /* 02179A */ glue_set<16>(D0, glue_nz<16>(3));                             glue_charge(8);
  /* 02179E */ A4 = gram::palette_buffer;                                    glue_charge(12);
  /* 0217A4 */ A0 = kPaletteA;                                               glue_charge(12);
  /* 0217AA */ A1 = kPaletteB;                                               glue_charge(12);
  /* 0217B0 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));               glue_charge(12);
  /* 0217B4 */ GLUE_BCC_LOCAL(CC_EQ, fade);
  /* 0217B6 */ glue_set<16>(D0, glue_nz<16>(D0 | 0x000C));                   glue_charge(8);
  /* 0217BA */ A2 = A0;                                                      glue_charge(4);
  /* 0217BC */ A3 = A1;                                                      glue_charge(4);
fade:
  /* 0217BE */ GLUE_JSR_L(0217BE, 001680);
  /* 0217C4 */ A7 = glue_movem_load(0x1F00, A7, 1);                          glue_charge(52);  // a0-a4
  /* 0217C8 */ glue_set<16>(D5, glue_nz<16>(m68k_read16(A7))); A7 += 2;      glue_charge(8);
frame:
  // One turn a frame: each player's object with its own pad; done when
  // the answer (the AND of both) is non-zero.
  /* 0217CA */ fe_frame_wait();
  /* 0217DC */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A4));                   glue_charge(12);
  /* 0217DE */ glue_set<16>(D0, glue_clr());                                 glue_charge(4);
  /* 0217E0 */ glue_set<8>(D0, glue_nz<8>(m68k_read8(A3V(pad1_buttons))));   glue_charge(12);
  /* 0217E4 */ A4 = A4 + kP1;                                                glue_charge(8);
  /* 0217E8 */ GLUE_BSR_W(0217E8, 0219B6);
  /* 0217EC */ A4 = m68k_read32(A7); A7 += 4;                                glue_charge(12);
  /* 0217EE */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));               glue_charge(12);
  /* 0217F2 */ GLUE_BCC_LOCAL(CC_EQ, refresh);
  /* 0217F4 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A4));                   glue_charge(12);
  /* 0217F6 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D0));                   glue_charge(8);
  /* 0217F8 */ glue_set<16>(D0, glue_clr());                                 glue_charge(4);
  /* 0217FA */ glue_set<8>(D0, glue_nz<8>(m68k_read8(A3V(pad2_buttons))));   glue_charge(12);
  /* 0217FE */ A4 = A4 + kP2;                                                glue_charge(8);
  /* 021802 */ GLUE_BSR_W(021802, 0219B6);
  /* 021806 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A7))); A7 += 2;      glue_charge(8);
  /* 021808 */ glue_set<16>(D0, glue_nz<16>(D0 & D1));                       glue_charge(4);
  /* 02180A */ A4 = m68k_read32(A7); A7 += 4;                                glue_charge(12);
refresh:
  /* 02180C */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D0));                   glue_charge(8);
  /* 02180E */ GLUE_BSR_W(02180E, 021E6E);
  /* 021812 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A7))); A7 += 2;      glue_charge(8);
  /* 021814 */ glue_nz<16>(D0);                                              glue_charge(4);
  /* 021816 */ GLUE_BCC_LOCAL(CC_EQ, frame);
  // Words and names back into the records; fade-out, display off.
  /* 02181A */ GLUE_BSR_W(02181A, 021860);
  /* 02181E */ GLUE_JSR_L(02181E, 0014FC);
  /* 021824 */ fe_frame_wait();
  /* 021836 */ fe_display(false);
  /* 021846 */ g_cpu.SR = 0x2700;                                            glue_charge(16);
  /* 02184A */ GLUE_RTS(0);
}
