// The stored-password scene: the track group at which a new game starts,
// chosen from a list of the sixteen lines of the cartridge's text around the
// selection (per-line scroll of plane A over two pictures, with sprites).
// Groups up to the one of password_slot_2 are taken at once; a higher one
// goes through the password-entry scene, and a cancelled entry builds the
// screen again. Plane A's text is laid out twice, in the small font (rows 10
// to 25) and the large one (rows 0 to 31 from column 32), each distinct
// character sent once per pass; rows 32 to 63 repeat rows 0 to 31 in the
// second palette line.
#include "guest/password/password.h"
#include "guest/boot/display.h"
#include "guest/boot/sys.h"
#include "guest/fe_helpers/fe_helpers.h"
#include "guest/fe_helpers/scene_steps.h"
#include "guest/fe_screens/fe_screens.h"
#include "guest/race_gfx/race_gfx.h"
#include "guest/guest_ops.h"

namespace {

using Scene = PasswordSceneArea;

constexpr uint32_t kText = 0x0232A0;          // ROM: 16 lines, each ended by a byte below $20 (signed)
constexpr uint32_t kHandlers = 0x0240A8;      // ROM: the object's two handler longs
constexpr uint32_t kSecondPicture = 0x0BBBB2; // ROM: packed picture, plane B at cell (4, 4)
constexpr uint32_t kSmallFont = 0x0B68CE;     // ROM: packed font, one tile a character
constexpr uint32_t kLargeFont = 0x0BEBBE;     // ROM: packed font, two tiles a character
constexpr uint32_t kSpriteArt = 0x0BC5B2;     // ROM: packed display-object block
constexpr uint32_t kPalette0 = 0x0AAFAA, kPalette1 = 0x0AAFEA, kPalette2 = 0x0AAFCA, kPalette3 = 0x0BC592;
constexpr uint32_t kSceneVint = 0x023C04, kSceneHint = 0x023C54;
constexpr uint32_t kDefaultVint = 0x01E722, kDefaultHint = 0x01E762;
constexpr uint32_t kImage = Scene::plane_image - Scene::char_table;  // from A2
constexpr uint32_t kFont = Scene::font - Scene::char_table;          // from A2

// The VRAM write command for tile D5 (byte address D5 x 32, 16-bit) to the
// control port; D0 and D1 changed. Eleven instructions.
inline void vram_write_command() {
  D0 = glue_nz<32>(0);                                                        glue_charge(4);
  guest_move_d<16>(D0, D5);                                                   glue_charge(4);
  glue_set<16>(D0, glue_lsl<16>(D0, 5));                                      glue_charge(16);
  D1 = glue_nz<32>(D0);                                                       glue_charge(4);
  D0 = glue_nz<32>(D0 & 0x3FFF);                                              glue_charge(16);
  glue_swap(D0);                                                              glue_charge(4);
  D0 = glue_nz<32>(D0 | 0x40000000);                                          glue_charge(16);
  glue_set<16>(D1, glue_rol<16>(D1, 2));                                      glue_charge(10);
  D1 = glue_nz<32>(D1 & 3);                                                   glue_charge(16);
  D0 = glue_nz<32>(D0 | D1);                                                  glue_charge(8);
  m68k_write32(A6 + 4, glue_nz<32>(D0));                                      glue_charge(16);
}

// The head of a text pass after its font is unpacked (A2 pushed around the unpack): A2 back, D5 := the
// next free tile and the write command for it, A1 := the glyphs (the block
// plus its long +8), no character yet (D4), D3 := the first row, A0 := the
// text, D7 := 15 lines to go.
inline void pass_head(uint16_t first_row) {
  A2 = m68k_read32(A7); A7 += 4;                                              glue_charge(12);
  guest_move_d<16>(D5, m68k_read16(gram::vram_tile_cursor));                  glue_charge(16);
  vram_write_command();
  A1 = A2;                                                                    glue_charge(4);
  A1 += kFont;                                                                glue_charge(16);
  A1 += m68k_read32(A1 + 8);                                                  glue_charge(18);
  guest_move_d<16>(D4, 0);                                                    glue_charge(8);
  guest_move_d<16>(D3, first_row);                                            glue_charge(8);
  A0 = kText;                                                                 glue_charge(12);
  guest_move_d<16>(D7, 15);                                                   glue_charge(8);
}

}  // namespace

// A4 = the PasswordSceneArea. D0.w = 1 (A, B or C) or -1 (a group taken,
// start_group holds it); display off, interrupts masked, the default
// handler pair and the front-end mode on either return.
void func_023C60() {
  GLUE_ENTER();
  // 1-2. Fade out, display off, masked; the front-end mode; the stored password read.
  /* 023C60 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A4));                      glue_charge(12);
  /* 023C62 */ GLUE_JSR_L(023C62, 0014FC);
  /* 023C68 */ fe_frame_wait();
  /* 023C7A */ fe_display(false);
  /* 023C8A */ g_cpu.SR = 0x2700;                                                glue_charge(16);
  /* 023C8E */ GLUE_JSR_L(023C8E, 01F508);
  /* 023C94 */ A4 = m68k_read32(A7); A7 += 4;                                    glue_charge(12);
  /* 023C96 */ GLUE_BSR_W(023C96, 024126);
build:
  // 3-4. The scene's handler pair; per-line scroll, 32 cells.
  /* 023C9A */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A4));                      glue_charge(12);
  /* 023C9C */ fe_handler_pair(kSceneVint, kSceneHint);
  /* 023CC0 */ fe_vdp_register(0x8B03, gram::vdp_reg_shadow + 2 * 11);
  /* 023CCE */ fe_vdp_register(0x8C00, gram::vdp_reg_shadow + 2 * 12);
  /* 023CDC */ GLUE_JSR_L(023CDC, 001372);
  /* 023CE2 */ m68k_read16(A3V(vram_tile_cursor)); m68k_write16(A3V(vram_tile_cursor), glue_clr());  glue_charge(16);
  // 5-6. The two pictures on plane B.
  /* 023CE6 */ A4 = gram::decomp_buffer;                                         glue_charge(12);
  /* 023CEC */ GLUE_BSR_W(023CEC, 024308);
  /* 023CF0 */ A0 = kSecondPicture;                                              glue_charge(12);
  /* 023CF6 */ guest_move_d<16>(D0, 0xE000);                                     glue_charge(8);
  /* 023CFA */ guest_move_d<16>(D5, 0x2000);                                     glue_charge(8);
  /* 023CFE */ guest_move_d<16>(D6, 4);                                          glue_charge(8);
  /* 023D02 */ guest_move_d<16>(D7, 4);                                          glue_charge(8);
  /* 023D06 */ GLUE_BSR_W(023D06, 024390);
  // 7. Plane A's image filled with the tile the first small glyph will take:
  // 2,049 longs, the last on the first long of the font behind the image.
  /* 023D0A */ A4 = m68k_read32(A7);                                             glue_charge(12);
  /* 023D0C */ A2 = A4 + Scene::char_table;                                      glue_charge(8);
  /* 023D10 */ A0 = A2;                                                          glue_charge(4);
  /* 023D12 */ A0 += kImage;                                                     glue_charge(12);
  /* 023D16 */ guest_move_d<16>(D0, m68k_read16(A3V(vram_tile_cursor)));        glue_charge(12);
  /* 023D1A */ glue_swap(D0);                                                    glue_charge(4);
  /* 023D1C */ guest_move_d<16>(D0, m68k_read16(A3V(vram_tile_cursor)));        glue_charge(12);
  /* 023D20 */ guest_move_d<16>(D7, 2048);                                       glue_charge(8);
fill:
  /* 023D24 */ m68k_write32(A0, glue_nz<32>(D0)); A0 += 4;                      glue_charge(12);
  /* 023D26 */ GLUE_DBRA(7, fill);
  // 8. Small font: rows 10 to 25 from column 0, one tile a new character.
  /* 023D2A */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A2));                      glue_charge(12);
  /* 023D2C */ A0 = kSmallFont;                                                  glue_charge(12);
  /* 023D32 */ A1 = A2 + kFont;                                              glue_charge(8);
  /* 023D36 */ GLUE_JSR_L(023D36, 004512);
  /* 023D3C */ pass_head(10);
small_line:
  /* 023D86 */ guest_move_d<16>(D6, 0);                                          glue_charge(8);
small_next:
  /* 023D8A */ guest_move_d<8>(D0, m68k_read8(A0)); A0 += 1;                    glue_charge(8);
  /* 023D8C */ glue_cmp<8>(D0, 0x20);                                            glue_charge(8);
  /* 023D90 */ GLUE_BCC_LOCAL(CC_LT, small_end);
  /* 023D94 */ A4 = A2 + glue_sext16(D4);                                        glue_charge(12);
  /* 023D98 */ guest_move_d<16>(D1, D4);                                         glue_charge(4);
  /* 023D9A */ GLUE_BRA_LOCAL(small_search_next);
small_search:
  /* 023D9E */ A4 -= 1; glue_cmp<8>(D0, m68k_read8(A4));                        glue_charge(10);
  /* 023DA0 */ GLUE_BCC_LOCAL(CC_EQ, small_put);
small_search_next:
  /* 023DA4 */ GLUE_DBRA(1, small_search);
  /* 023DA8 */ m68k_write8(A2 + glue_sext16(D4), glue_nz<8>(D0));               glue_charge(14);
  /* 023DAC */ guest_move_d<16>(D1, D4);                                         glue_charge(4);
  /* 023DAE */ glue_set<16>(D4, glue_add<16>(D4, 1));                            glue_charge(8);
  /* 023DB2 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x00FF));                      glue_charge(8);
  /* 023DB6 */ glue_set<16>(D0, glue_sub<16>(D0, 0x20));                         glue_charge(8);
  /* 023DBA */ glue_set<16>(D0, glue_lsl<16>(D0, 5));                            glue_charge(16);
  /* 023DBC */ A4 = A1 + glue_sext16(D0);                                        glue_charge(12);
  /* 023DC0 */ for (int i = 0; i < 8; ++i) {
                 m68k_write32(A6, glue_nz<32>(m68k_read32(A4))); A4 += 4;      glue_charge(20);
               }
  /* 023DD0 */ m68k_write16(gram::vram_tile_cursor, glue_add<16>(m68k_read16(gram::vram_tile_cursor), 1));  glue_charge(20);
small_put:
  /* 023DD6 */ glue_set<16>(D1, glue_add<16>(D1, D5));                           glue_charge(4);
  /* 023DD8 */ guest_move_d<16>(D2, m68k_read16(gram::plane_row_bytes));        glue_charge(16);
  /* 023DDE */ { const uint32_t mc = mulu_cycles(D3); D2 = glue_mulu(D2, D3);   glue_charge(mc); }
  /* 023DE0 */ glue_set<16>(D2, glue_add<16>(D2, D6));                           glue_charge(4);
  /* 023DE2 */ glue_set<16>(D2, glue_add<16>(D2, kImage));                       glue_charge(8);
  /* 023DE6 */ m68k_write16(A2 + glue_sext16(D2), glue_nz<16>(D1));             glue_charge(14);
  /* 023DEA */ glue_set<16>(D6, glue_add<16>(D6, 2));                            glue_charge(8);
  /* 023DEE */ GLUE_BRA_LOCAL(small_next);
small_end:
  /* 023DF2 */ glue_set<16>(D3, glue_add<16>(D3, 1));                            glue_charge(8);
  /* 023DF6 */ GLUE_DBRA(7, small_line);
  // 9. Large font: rows 0 to 31 from column 32, two tiles a new character;
  // each line's terminator kept at +106 + line.
  /* 023DFA */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A2));                      glue_charge(12);
  /* 023DFC */ A0 = kLargeFont;                                                  glue_charge(12);
  /* 023E02 */ A1 = A2 + kFont;                                              glue_charge(8);
  /* 023E06 */ GLUE_JSR_L(023E06, 004512);
  /* 023E0C */ pass_head(0);
large_line:
  /* 023E56 */ guest_move_d<16>(D6, 64);                                         glue_charge(8);
large_next:
  /* 023E5A */ guest_move_d<8>(D0, m68k_read8(A0)); A0 += 1;                    glue_charge(8);
  /* 023E5C */ glue_cmp<8>(D0, 0x20);                                            glue_charge(8);
  /* 023E60 */ GLUE_BCC_LOCAL(CC_LT, large_end);
  /* 023E64 */ A4 = A2 + glue_sext16(D4);                                        glue_charge(12);
  /* 023E68 */ guest_move_d<16>(D1, D4);                                         glue_charge(4);
  /* 023E6A */ GLUE_BRA_LOCAL(large_search_next);
large_search:
  /* 023E6E */ A4 -= 1; glue_cmp<8>(D0, m68k_read8(A4));                        glue_charge(10);
  /* 023E70 */ GLUE_BCC_LOCAL(CC_EQ, large_put);
large_search_next:
  /* 023E74 */ GLUE_DBRA(1, large_search);
  /* 023E78 */ m68k_write8(A2 + glue_sext16(D4), glue_nz<8>(D0));               glue_charge(14);
  /* 023E7C */ guest_move_d<16>(D1, D4);                                         glue_charge(4);
  /* 023E7E */ glue_set<16>(D4, glue_add<16>(D4, 1));                            glue_charge(8);
  /* 023E82 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x00FF));                      glue_charge(8);
  /* 023E86 */ glue_set<16>(D0, glue_sub<16>(D0, 0x20));                         glue_charge(8);
  /* 023E8A */ glue_set<16>(D0, glue_lsl<16>(D0, 6));                            glue_charge(18);
  /* 023E8C */ A4 = A1 + glue_sext16(D0);                                        glue_charge(12);
  /* 023E90 */ for (int i = 0; i < 16; ++i) {
                 m68k_write32(A6, glue_nz<32>(m68k_read32(A4))); A4 += 4;      glue_charge(20);
               }
  /* 023EB0 */ m68k_write16(gram::vram_tile_cursor, glue_add<16>(m68k_read16(gram::vram_tile_cursor), 2));  glue_charge(24);
large_put:
  /* 023EB8 */ glue_set<16>(D1, glue_add<16>(D1, D1));                           glue_charge(4);
  /* 023EBA */ glue_set<16>(D1, glue_add<16>(D1, D5));                           glue_charge(4);
  /* 023EBC */ guest_move_d<16>(D2, m68k_read16(gram::plane_row_bytes));        glue_charge(16);
  /* 023EC2 */ { const uint32_t mc = mulu_cycles(D3); D2 = glue_mulu(D2, D3);   glue_charge(mc); }
  /* 023EC4 */ glue_set<16>(D2, glue_add<16>(D2, D6));                           glue_charge(4);
  /* 023EC6 */ glue_set<16>(D2, glue_add<16>(D2, kImage));                       glue_charge(8);
  /* 023ECA */ m68k_write16(A2 + glue_sext16(D2), glue_nz<16>(D1));             glue_charge(14);
  /* 023ECE */ glue_set<16>(D1, glue_add<16>(D1, 1));                            glue_charge(8);
  /* 023ED2 */ glue_set<16>(D2, glue_add<16>(D2, m68k_read16(gram::plane_row_bytes)));  glue_charge(16);
  /* 023ED8 */ m68k_write16(A2 + glue_sext16(D2), glue_nz<16>(D1));             glue_charge(14);
  /* 023EDC */ glue_set<16>(D6, glue_add<16>(D6, 2));                            glue_charge(8);
  /* 023EE0 */ GLUE_BRA_LOCAL(large_next);
large_end:
  /* 023EE4 */ A4 = m68k_read32(A7);                                             glue_charge(12);
  /* 023EE6 */ guest_move_d<16>(D2, 15);                                         glue_charge(8);
  /* 023EEA */ glue_set<16>(D2, glue_sub<16>(D2, D7));                           glue_charge(4);
  /* 023EEC */ m68k_write8(A4 + Scene::strip_xoff + glue_sext16(D2), glue_nz<8>(D0));  glue_charge(14);
  /* 023EF0 */ glue_set<16>(D3, glue_add<16>(D3, 2));                            glue_charge(8);
  /* 023EF4 */ GLUE_DBRA(7, large_line);
  // 10. Palette line 2 copies in rows 32 to 63, line 1 in place: 1,025
  // longs, so the first two cells of row 32 end in line 3 and one long
  // lands past the image.
  /* 023EF8 */ A0 = A2;                                                          glue_charge(4);
  /* 023EFA */ A0 += kImage;                                                     glue_charge(12);
  /* 023EFE */ D7 = glue_nz<32>(1024);                                           glue_charge(12);
split:
  /* 023F04 */ D0 = glue_nz<32>(m68k_read32(A0));                                glue_charge(12);
  /* 023F06 */ D0 = glue_nz<32>(D0 | 0x40004000);                                glue_charge(16);
  /* 023F0C */ m68k_write32(A0 + 4096, glue_nz<32>(D0));                         glue_charge(16);
  /* 023F10 */ m68k_write32(A0, glue_nz<32>(m68k_read32(A0) | 0x20002000)); A0 += 4;  glue_charge(28);
  /* 023F16 */ GLUE_DBRA(7, split);
  // 11. The image to plane A's name table.
  /* 023F1A */ A0 = A2;                                                          glue_charge(4);
  /* 023F1C */ A0 += kImage;                                                     glue_charge(12);
  /* 023F20 */ D0 = glue_nz<32>(0x1000);                                         glue_charge(12);
  /* 023F26 */ D1 = glue_nz<32>(0xC000);                                         glue_charge(12);
  /* 023F2C */ GLUE_JSR_L(023F2C, 0010EC);
  /* 023F32 */ A4 = m68k_read32(A7); A7 += 4;                                    glue_charge(12);
  // 12. The sprite art; an unpack ending at or past $1000000 stops the game
  // with a blue backdrop.
  /* 023F34 */ A0 = kSpriteArt;                                                  glue_charge(12);
  /* 023F3A */ A1 = A4 + Scene::object_block;                                    glue_charge(8);
  /* 023F3E */ GLUE_JSR_L(023F3E, 004512);
  /* 023F44 */ D0 = glue_nz<32>(A1);                                             glue_charge(4);
  /* 023F46 */ D0 = glue_nz<32>(D0 & 0xFF000000);                                glue_charge(16);
  /* 023F4C */ GLUE_BCC_LOCAL(CC_EQ, unpacked);
  /* 023F4E */ m68k_write32(A6 + 4, glue_nz<32>(0xC0000000));                    glue_charge(24);
  /* 023F56 */ m68k_write16(A6, glue_nz<16>(0x0E00));                            glue_charge(12);
  /* 023F5A */ GLUE_ILLEGAL(023F5A);
unpacked:
  /* 023F5C */ A0 = A4 + Scene::object_block;                                    glue_charge(8);
  /* 023F60 */ GLUE_BSR_W(023F60, 02088C);
  // 13. The line tables, the select handler, the first refresh.
  /* 023F64 */ A0 = A4 + Scene::line_table_a;                                    glue_charge(8);
  /* 023F68 */ m68k_write32(A4 + Scene::vscroll_build, glue_nz<32>(A0));         glue_charge(12);
  /* 023F6A */ A0 = A4 + Scene::line_table_b;                                    glue_charge(8);
  /* 023F6E */ m68k_write32(A4 + Scene::vscroll_shown, glue_nz<32>(A0));         glue_charge(16);
  /* 023F72 */ m68k_write16(A4 + Scene::handler, glue_nz<16>(0));                glue_charge(16);
  /* 023F78 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D5));                      glue_charge(8);
  /* 023F7A */ GLUE_BSR_W(023F7A, 024158);
  /* 023F7E */ guest_move_d<16>(D5, m68k_read16(A7)); A7 += 2;                  glue_charge(8);
  // 14. One frame with the vertical interrupt only, then the display on
  // with both interrupts.
  /* 023F80 */ m68k_read16(gram::vblank_counter); m68k_write16(gram::vblank_counter, glue_clr());  glue_charge(20);
  /* 023F86 */ g_cpu.SR = 0x2500;                                                glue_charge(16);
  /* 023F8A */ fe_frame_wait();
  /* 023F9C */ fe_display(true);
  /* 023FAC */ g_cpu.SR = 0x2300;                                                glue_charge(16);
  // 15. The four palette lines faded in, D5 kept.
  /* 023FB0 */ A7 = glue_movem_predec(0x00F8, A7, 1);                            glue_charge(48);  // a0-a4
  /* 023FB4 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D5));                      glue_charge(8);
  /* 023FB6 */ guest_move_d<16>(D1, 1);                                          glue_charge(8);
  /* 023FBA */ D0 = glue_nz<32>(15);                                             glue_charge(4);
  /* 023FBC */ A4 = gram::palette_buffer;                                        glue_charge(12);
  /* 023FC2 */ A0 = kPalette0;                                                   glue_charge(12);
  /* 023FC8 */ A1 = kPalette1;                                                   glue_charge(12);
  /* 023FCE */ A2 = kPalette2;                                                   glue_charge(12);
  /* 023FD4 */ A3 = kPalette3;                                                   glue_charge(12);
  /* 023FDA */ GLUE_JSR_L(023FDA, 001680);
  /* 023FE0 */ guest_move_d<16>(D5, m68k_read16(A7)); A7 += 2;                  glue_charge(8);
  /* 023FE2 */ A7 = glue_movem_load(0x1F00, A7, 1);                              glue_charge(52);  // a0-a4
  // 16-17. Once a frame: pad 1 to the object's handler, then the refresh;
  // a positive answer leaves.
frame:
  /* 023FE6 */ fe_frame_wait();
  /* 023FF8 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D5));                      glue_charge(8);
  /* 023FFA */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A4));                      glue_charge(12);
  /* 023FFC */ glue_set<16>(D0, glue_clr());                                     glue_charge(4);
  /* 023FFE */ guest_move_d<8>(D0, m68k_read8(gram::pad1_buttons));             glue_charge(16);
  /* 024004 */ GLUE_BSR_W(024004, 02409C);
  /* 024008 */ A4 = m68k_read32(A7); A7 += 4;                                    glue_charge(12);
  /* 02400A */ guest_move_d<16>(D5, m68k_read16(A7)); A7 += 2;                  glue_charge(8);
  /* 02400C */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D0));                      glue_charge(8);
  /* 02400E */ GLUE_BSR_W(02400E, 024158);
  /* 024012 */ guest_move_d<16>(D0, m68k_read16(A7)); A7 += 2;                  glue_charge(8);
  /* 024014 */ GLUE_BCC_LOCAL(CC_EQ, frame);
  /* 024016 */ GLUE_BCC_LOCAL(CC_GT, leave);
  // 18. Start: a group up to the stored one is taken at once.
  /* 024018 */ guest_move_d<16>(D0, m68k_read16(A4 + Scene::strip_centre));     glue_charge(12);
  /* 02401C */ A1 = A3V(password_slot_2);                                        glue_charge(8);
  /* 024020 */ glue_cmp<16>(D0, m68k_read16(A4 + Scene::work + PasswordWork::track_group));  glue_charge(12);
  /* 024024 */ GLUE_BCC_LOCAL(CC_LE, take);
  // 19. A higher one needs a new password: cancelled, the screen is built
  // again; accepted, it is stored and the scene returns at once.
  /* 024026 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A4));                      glue_charge(12);
  /* 024028 */ A4 = A4 + Scene::hscroll_table;                                   glue_charge(8);
  /* 02402C */ GLUE_BSR_W(02402C, 024404);
  /* 024030 */ A4 = m68k_read32(A7); A7 += 4;                                    glue_charge(12);
  /* 024032 */ glue_nz<16>(D0);                                                  glue_charge(4);
  /* 024034 */ GLUE_BCC_LOCAL(CC_MI, build);
  /* 024038 */ A1 = A3V(password_slot_2);                                        glue_charge(8);
  /* 02403C */ GLUE_JSR_L(02403C, 023BE0);
  /* 024042 */ GLUE_BSR_W(024042, 02414A);
  /* 024046 */ guest_move_d<16>(D0, 0xFFFF);                                     glue_charge(8);
  /* 02404A */ GLUE_RTS(0);
take:
  /* 02404C */ GLUE_BSR_W(02404C, 02414A);
  /* 024050 */ guest_move_d<16>(D0, 0xFFFF);                                     glue_charge(8);
  // 20. Fade out, display off, masked, the default pair, the front-end mode.
leave:
  /* 024054 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D0));                      glue_charge(8);
  /* 024056 */ GLUE_JSR_L(024056, 0014FC);
  /* 02405C */ fe_display(false);
  /* 02406C */ g_cpu.SR = 0x2700;                                                glue_charge(16);
  /* 024070 */ fe_handler_pair(kDefaultVint, kDefaultHint);
  /* 024094 */ GLUE_BSR_W(024094, 01F508);
  /* 024098 */ guest_move_d<16>(D0, m68k_read16(A7)); A7 += 2;                  glue_charge(8);
  /* 02409A */ GLUE_RTS(0);
}

// A4 = the area, D0 = the pad byte: the handler of word +12 (0 select, 1
// release wait) from the table at $0240A8; its answer in D0.w.
void func_02409C() {
  GLUE_ENTER();
  /* 02409C */ guest_move_d<16>(D1, m68k_read16(A4 + Scene::handler));          glue_charge(12);
  /* 0240A0 */ glue_set<16>(D1, glue_lsl<16>(D1, 2));                            glue_charge(10);
  /* 0240A2 */ A0 = m68k_read32(kHandlers + glue_sext16(D1));                    glue_charge(18);
  /* 0240A6 */ GLUE_JMP_DYN(8, 0, A0);
}

// A4 = the area: the selection from start_group; password_slot_2 copied
// into the area's record and decoded, without validation; its group kept.
void func_024126() {
  GLUE_ENTER();
  /* 024126 */ m68k_write16(A4 + Scene::strip_centre, glue_nz<16>(m68k_read16(gram::start_group)));  glue_charge(24);
  /* 02412E */ A0 = A4 + Scene::work;                                            glue_charge(8);
  /* 024132 */ A1 = gram::password_slot_2;                                       glue_charge(12);
  /* 024138 */ GLUE_BSR_W(024138, 023BF2);
  /* 02413C */ GLUE_BSR_W(02413C, 023586);
  /* 024140 */ guest_move_d<16>(D0, m68k_read16(A4 + Scene::work + PasswordWork::track_group));  glue_charge(12);
  /* 024144 */ m68k_write16(A4 + Scene::strip_marked, glue_nz<16>(D0));         glue_charge(12);
  /* 024148 */ GLUE_RTS(0);
}

// A4 = the area: start_group := the selection.
void func_02414A() {
  GLUE_ENTER();
  /* 02414A */ m68k_write16(gram::start_group, glue_nz<16>(m68k_read16(A4 + Scene::strip_centre)));  glue_charge(24);
  /* 024152 */ GLUE_RTS(0);
}
