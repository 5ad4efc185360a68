// The results scene after every completed race: picture panels on plane A
// over the title background, each player's result block and a caption (some
// player in places 1-10) or display object 0 (all 11th or worse) in sprite
// text, a fade-in, then Start on pad 1. It leaves by a jump into its exit
// with the outcome word ($0000 caption, $00FF object) on the stack; a track
// whose record has bit 1 of byte +3 set goes straight to the standings.
#include "guest/boot/display.h"
#include "guest/boot/sys.h"
#include "guest/fe_helpers/fe_helpers.h"
#include "guest/fe_scenes/results.h"
#include "guest/fe_screens/fe_screens.h"
#include "guest/fe_screens/title_screen.h"
#include "guest/race_gfx/race_gfx.h"
#include "guest/routines.h"
#include "guest/sound/sound.h"
#include "guest/fe_helpers/scene_steps.h"

namespace {

constexpr uint32_t kPanelLower = 0x0B7AE2;   // ROM: panel of the one-player block, or player 2's
constexpr uint32_t kPanelUpper = 0x0B7312;   // ROM: panel of player 1's block with two players
constexpr uint32_t kPanelBottom = 0x0B82C6;  // ROM: panel under the caption or the object
constexpr uint32_t kFont = 0x0B6E4E;         // ROM: packed font, multi-cell glyphs
constexpr uint32_t kObjectArt = 0x0B71CE;    // ROM: packed TileBlock with display object 0
constexpr uint32_t kPaletteLine0 = 0x01E5D6, kPaletteLine1 = 0x01E5B6, kPaletteLine2 = 0x01E696;

// LEA picture,A0; MOVE.W #column,D6; MOVE.W #row,D7 before each panel call.
inline void panel_args(uint32_t picture, uint16_t column, uint16_t row) {
  A0 = picture;                                                              glue_charge(12);
  glue_set<16>(D6, glue_nz<16>(column));                                     glue_charge(8);
  glue_set<16>(D7, glue_nz<16>(row));                                        glue_charge(8);
}

}  // namespace

void func_020A62() {
  GLUE_ENTER();
  using A = ResultsSceneArea;
  /* 020A62 */ A0 = m68k_read32(A3V(track_record_ptr));                     glue_charge(16);
  /* 020A66 */ glue_btst(m68k_read8(A0 + 3), 1);                            glue_charge(16);
  /* 020A6C */ GLUE_BCC(CC_NE, 020E94);
  /* 020A70 */ g_cpu.SR = 0x2700;                                           glue_charge(16);
  /* 020A74 */ A6 = 0xC00000;                                               glue_charge(12);
  /* 020A7A */ GLUE_BSR_W(020A7A, 01F508);
  /* 020A7E */ GLUE_JSR_L(020A7E, 0251A0);
  /* 020A84 */ fe_display(false);
  /* 020A94 */ GLUE_JSR_L(020A94, 0012E8);
  /* 020A9A */ fe_handler_pair(0x01E722, 0x01E762);
  /* 020ABE */ clr_w<gram::vram_tile_cursor>();
  /* 020AC2 */ A4 = gram::decomp_buffer;                                    glue_charge(12);
  /* 020AC8 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A4));                  glue_charge(12);
  /* 020ACA */ A2 = A4;                                                     glue_charge(4);
  /* 020ACC */ A2 += glue_sext16(m68k_read16(gram::plane_bytes));           glue_charge(20);
  /* 020AD2 */ GLUE_BSR_W(020AD2, 01F434);
  // The plane A image cleared, a long at a time.
  /* 020AD6 */ A0 = m68k_read32(A7);                                        glue_charge(12);
  /* 020AD8 */ A0 += A::plane_image;                                        glue_charge(8);
  /* 020ADC */ glue_set<16>(D7, glue_nz<16>(m68k_read16(gram::plane_words))); glue_charge(16);
  /* 020AE2 */ glue_set<16>(D7, glue_lsr<16>(D7, 1));                       glue_charge(8);
  /* 020AE4 */ glue_set<16>(D7, glue_sub<16>(D7, 1));                       glue_charge(4);
  /* 020AE6 */ D0 = glue_clr();                                             glue_charge(6);
clear:
  /* 020AE8 */ m68k_write32(A0, glue_nz<32>(D0)); A0 += 4;                  glue_charge(12);
  /* 020AEA */ GLUE_DBRA(7, clear);
  // The picture panels, palette line 1.
  /* 020AEE */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));              glue_charge(12);
  /* 020AF2 */ GLUE_BCC_LOCAL(CC_NE, two_panels);
  /* 020AF4 */ panel_args(kPanelLower, 9, 6);
  /* 020B02 */ GLUE_BSR_W(020B02, 020DF8);
  /* 020B06 */ panel_args(kPanelBottom, 6, 15);
  /* 020B14 */ GLUE_BSR_W(020B14, 020DF8);
  /* 020B18 */ GLUE_BRA_LOCAL(font);
two_panels:
  /* 020B1A */ panel_args(kPanelUpper, 9, 3);
  /* 020B28 */ GLUE_BSR_W(020B28, 020DF8);
  /* 020B2C */ panel_args(kPanelLower, 9, 11);
  /* 020B3A */ GLUE_BSR_W(020B3A, 020DF8);
  /* 020B3E */ panel_args(kPanelBottom, 6, 20);
  /* 020B4C */ GLUE_BSR_W(020B4C, 020DF8);
font:
  // The font, its text record to text_cursor (palette line 2), sprite text
  // into the scene's SpriteWorkList.
  /* 020B50 */ A0 = kFont;                                                  glue_charge(12);
  /* 020B56 */ A1 = A4 + A::unpack;                                         glue_charge(8);
  /* 020B5A */ GLUE_JSR_L(020B5A, 004512);
  /* 020B60 */ A0 = A4 + A::unpack;                                         glue_charge(8);
  /* 020B64 */ GLUE_BSR_W(020B64, 02086C);
  /* 020B68 */ glue_set<16>(D0, glue_nz<16>(D5));                           glue_charge(4);
  /* 020B6A */ A0 = A4 + A::unpack;                                         glue_charge(8);
  /* 020B6E */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A0)));              glue_charge(8);
  /* 020B70 */ glue_set<16>(D2, glue_nz<16>(m68k_read16(A0 + 2)));          glue_charge(12);
  /* 020B74 */ A1 = A4 + A::text_record;                                    glue_charge(8);
  /* 020B78 */ GLUE_JSR_L(020B78, 001B1C);
  /* 020B7E */ m68k_write32(gram::text_cursor, glue_nz<32>(m68k_read32(A4 + A::text_record)));  glue_charge(32);
  /* 020B86 */ m68k_write32(gram::text_cursor + 4, glue_nz<32>(m68k_read32(A4 + A::text_record + 4)));  glue_charge(32);
  /* 020B8E */ m68k_write16(gram::text_tile_base, glue_nz<16>(m68k_read16(gram::text_tile_base) | 0x4000));  glue_charge(24);
  /* 020B96 */ A2 = A4 + A::sprite_list;                                    glue_charge(8);
  /* 020B9A */ m68k_write32(gram::text_dest, glue_nz<32>(A2));              glue_charge(20);
  /* 020BA0 */ m68k_write8(gram::text_dest, glue_nz<8>(m68k_read8(gram::text_dest) | 0x80));  glue_charge(24);
  /* 020BA8 */ m68k_write16(gram::text_line_step, glue_nz<16>(m68k_read16(gram::plane_row_bytes)));  glue_charge(28);
  /* 020BB2 */ GLUE_JSR_L(020BB2, 001C82);
  // The result blocks; D1 := the caption's or object's row, D2 := its column.
  /* 020BB8 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));              glue_charge(12);
  /* 020BBC */ GLUE_BCC_LOCAL(CC_NE, two_blocks);
  /* 020BBE */ A0 = A3V(entry_text_p1);                                     glue_charge(8);
  /* 020BC2 */ A1 = A3V(player1_record);                                    glue_charge(8);
  /* 020BC6 */ glue_set<16>(D5, glue_nz<16>(9));                            glue_charge(8);
  /* 020BCA */ glue_set<16>(D6, glue_nz<16>(6));                            glue_charge(8);
  /* 020BCE */ GLUE_BSR_W(020BCE, 020D36);
  /* 020BD2 */ glue_set<16>(D2, glue_nz<16>(7));                            glue_charge(8);
  /* 020BD6 */ glue_set<16>(D1, glue_nz<16>(16));                           glue_charge(8);
  /* 020BDA */ glue_cmp<16>(D0, 10);                                        glue_charge(8);
  /* 020BDE */ GLUE_BCC_LOCAL(CC_GT, object);
  /* 020BE0 */ D2 = glue_nz<32>(11);                                        glue_charge(4);
  /* 020BE2 */ D1 = glue_nz<32>(16);                                        glue_charge(4);
  /* 020BE4 */ GLUE_BRA_LOCAL(caption);
two_blocks:
  /* 020BE8 */ A0 = gram::entry_text_p1;                                    glue_charge(12);
  /* 020BEE */ A1 = gram::player1_record;                                   glue_charge(12);
  /* 020BF4 */ glue_set<16>(D5, glue_nz<16>(9));                            glue_charge(8);
  /* 020BF8 */ glue_set<16>(D6, glue_nz<16>(3));                            glue_charge(8);
  /* 020BFC */ GLUE_BSR_W(020BFC, 020D36);
  /* 020C00 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D0));                  glue_charge(8);
  /* 020C02 */ A0 = gram::entry_text_p2;                                    glue_charge(12);
  /* 020C08 */ A1 = gram::player2_record;                                   glue_charge(12);
  /* 020C0E */ D5 = glue_nz<32>(9);                                         glue_charge(4);
  /* 020C10 */ D6 = glue_nz<32>(11);                                        glue_charge(4);
  /* 020C12 */ GLUE_BSR_W(020C12, 020D36);
  /* 020C16 */ glue_set<16>(D3, glue_nz<16>(m68k_read16(A7))); A7 += 2;     glue_charge(8);
  /* 020C18 */ glue_set<16>(D2, glue_nz<16>(11));                           glue_charge(8);
  /* 020C1C */ glue_set<16>(D1, glue_nz<16>(21));                           glue_charge(8);
  /* 020C20 */ glue_cmp<16>(D0, 10);                                        glue_charge(8);
  /* 020C24 */ GLUE_BCC_LOCAL(CC_LE, caption);
  /* 020C26 */ glue_cmp<16>(D3, 10);                                        glue_charge(8);
  /* 020C2A */ GLUE_BCC_LOCAL(CC_LE, caption);
  /* 020C2C */ glue_set<16>(D2, glue_nz<16>(7));                            glue_charge(8);
  /* 020C30 */ glue_set<16>(D1, glue_nz<16>(21));                           glue_charge(8);
object:
  // Display object 0 at the text cell as pixels, palette line 2; outcome $00FF.
  /* 020C34 */ A7 = glue_movem_predec(0x6000, A7, 0);                       glue_charge(16);  // d1-d2
  /* 020C38 */ A0 = kObjectArt;                                             glue_charge(12);
  /* 020C3E */ A1 = A4 + A::unpack;                                         glue_charge(8);
  /* 020C42 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A2));                  glue_charge(12);
  /* 020C44 */ GLUE_JSR_L(020C44, 004512);
  /* 020C4A */ A2 = m68k_read32(A7); A7 += 4;                               glue_charge(12);
  /* 020C4C */ A0 = A4 + A::unpack;                                         glue_charge(8);
  /* 020C50 */ GLUE_BSR_W(020C50, 02088C);
  /* 020C54 */ glue_set<16>(D5, glue_add<16>(D5, 0x4000));                  glue_charge(8);
  /* 020C58 */ A7 = glue_movem_load(0x0006, A7, 0);                         glue_charge(20);  // d1-d2
  /* 020C5C */ glue_set<16>(D6, glue_nz<16>(D2));                           glue_charge(4);
  /* 020C5E */ glue_set<16>(D6, glue_lsl<16>(D6, 3));                       glue_charge(12);
  /* 020C60 */ glue_set<16>(D7, glue_nz<16>(D1));                           glue_charge(4);
  /* 020C62 */ glue_set<16>(D7, glue_lsl<16>(D7, 3));                       glue_charge(12);
  /* 020C64 */ D0 = glue_nz<32>(0);                                         glue_charge(12);
  /* 020C6A */ A0 = A4;                                                     glue_charge(4);
  /* 020C6C */ A0 += A::unpack;                                             glue_charge(16);
  /* 020C72 */ GLUE_BSR_W(020C72, 0206AE);
  /* 020C76 */ glue_set<16>(D0, glue_clr());                                glue_charge(4);
  /* 020C78 */ glue_set<8>(D0, glue_nz<8>(0xFF));                           glue_charge(8);
  /* 020C7C */ GLUE_BRA_LOCAL(outcome);
caption:
  /* 020C7E */ A0 = results_rom::caption;                                   glue_charge(8);
  /* 020C82 */ GLUE_JSR_L(020C82, 001864);
  /* 020C88 */ glue_set<16>(D0, glue_nz<16>(0));                            glue_charge(8);
outcome:
  /* 020C8C */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D0));                  glue_charge(8);
  // The sprite table and the plane image to VRAM.
  /* 020C8E */ A0 = A4 + A::sprite_table;                                   glue_charge(8);
  /* 020C92 */ GLUE_JSR_L(020C92, 001D1A);
  /* 020C98 */ A0 = A4 + A::sprite_table;                                   glue_charge(8);
  /* 020C9C */ glue_set<16>(D0, glue_nz<16>(D7));                           glue_charge(4);
  /* 020C9E */ glue_set<16>(D0, glue_lsl<16>(D0, 2));                       glue_charge(10);
  /* 020CA0 */ glue_set<16>(D1, glue_nz<16>(0xA800));                       glue_charge(8);
  /* 020CA4 */ GLUE_JSR_L(020CA4, 0010EC);
  /* 020CAA */ A0 = A4 + A::plane_image;                                    glue_charge(8);
  /* 020CAE */ glue_set<16>(D0, glue_nz<16>(m68k_read16(gram::plane_words))); glue_charge(16);
  /* 020CB4 */ glue_set<16>(D1, glue_nz<16>(0xC000));                       glue_charge(8);
  /* 020CB8 */ GLUE_JSR_L(020CB8, 0010EC);
  // Only the outcome word stays on the stack.
  /* 020CBE */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A7))); A7 += 2;     glue_charge(8);
  /* 020CC0 */ A4 = m68k_read32(A7); A7 += 4;                               glue_charge(12);
  /* 020CC2 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D0));                  glue_charge(8);
  // Fade-in of palette lines 0-2; line 3 stays black.
  /* 020CC4 */ m68k_read16(gram::vblank_counter); m68k_write16(gram::vblank_counter, glue_clr());  glue_charge(20);
  /* 020CCA */ g_cpu.SR = 0x2500;                                           glue_charge(16);
  /* 020CCE */ fe_frame_wait();
  /* 020CE0 */ fe_display(true);
  /* 020CF0 */ glue_set<16>(D1, glue_nz<16>(1));                            glue_charge(8);
  /* 020CF4 */ glue_set<16>(D0, glue_nz<16>(7));                            glue_charge(8);
  /* 020CF8 */ A4 = gram::palette_buffer;                                   glue_charge(12);
  /* 020CFE */ A0 = kPaletteLine0;                                          glue_charge(12);
  /* 020D04 */ A1 = kPaletteLine1;                                          glue_charge(12);
  /* 020D0A */ A2 = kPaletteLine2;                                          glue_charge(12);
  /* 020D10 */ GLUE_JSR_L(020D10, 001680);
  // Start on pad 1, seen after a frame.
wait:
  /* 020D16 */ fe_frame_wait();
  /* 020D28 */ glue_set<8>(D0, glue_nz<8>(m68k_read8(A3V(pad1_buttons))));  glue_charge(12);
  /* 020D2C */ glue_set<8>(D0, glue_nz<8>(D0 & 0x80));                      glue_charge(8);
  /* 020D30 */ GLUE_BCC_LOCAL(CC_EQ, wait);
  /* 020D32 */ GLUE_TAIL(10, -2, 020E3A);
}
