// The text scene that closes the follow-up sequence: two pictures on plane B,
// the font and a page of text on plane A, rising one pixel line every second
// frame; the line printer runs at every eighth line. Reached by a jump, it
// leaves through the closing fade, whose RTS returns to the post-race flow.
// Its handler pair and the auto-increment 4 of its vertical handler stay.
#include "guest/boot/display.h"
#include "guest/boot/sys.h"
#include "guest/fe_helpers/fe_helpers.h"
#include "guest/fe_scenes/fe_scenes.h"
#include "guest/fe_screens/fe_screens.h"
#include "guest/race_gfx/race_gfx.h"
#include "guest/sound/sound.h"
#include "guest/fe_helpers/scene_steps.h"

namespace {

constexpr uint32_t kPictureA = 0x0623DE;   // ROM: first background picture
constexpr uint32_t kPictureB = 0x0619B8;   // ROM: second background picture
constexpr uint32_t kFont = 0x0B68CE;       // ROM: the font
constexpr uint32_t kPaletteLine0 = 0x062418, kPaletteLine1 = 0x01E656;
constexpr uint32_t kText = 0x02338A;       // ROM: the text, spacing byte first

// The picture's map arguments: A1 the plane image, A0 its map, D1/D2 its
// size, D3/D4 the plane's geometry, D6/D7 the cell; A2 and D3-D5 saved.
inline void map_arguments(uint16_t column, uint16_t row) {
  A1 = gram::decomp_buffer;                                                 glue_charge(12);
  fe_map_args(column, row);
  A7 -= 4; m68k_write32(A7, glue_nz<32>(A2));                               glue_charge(12);
  A7 = glue_movem_predec(0x1C00, A7, 0);                                    glue_charge(20);  // d3-d5 (words)
}

}  // namespace

void func_022CBC() {
  GLUE_ENTER();
  /* 022CBC */ g_cpu.SR = 0x2700;                                           glue_charge(16);
  /* 022CC0 */ fe_handler_pair(0x022C0E, 0x022C98);
  /* 022CE4 */ GLUE_BSR_W(022CE4, 01F508);
  // Register 11 := $03 (per-line horizontal scroll), register 12 := 0 (32 cells).
  /* 022CE8 */ fe_vdp_register(0x8B03, gram::vdp_reg_shadow + 2 * 11);
  /* 022CF6 */ fe_vdp_register(0x8C00, gram::vdp_reg_shadow + 2 * 12);
  /* 022D04 */ GLUE_JSR_L(022D04, 001372);
  /* 022D0A */ GLUE_JSR_L(022D0A, 0251BC);
  // Tiles 0 and 1 blank.
  /* 022D10 */ m68k_write32(A6 + 4, glue_nz<32>(0x40000000));               glue_charge(24);
  /* 022D18 */ glue_set<16>(D7, glue_nz<16>(15));                           glue_charge(8);
  /* 022D1C */ D0 = glue_nz<32>(0);                                         glue_charge(4);
blank:
  /* 022D1E */ m68k_write32(A6, glue_nz<32>(D0));                           glue_charge(12);
  /* 022D20 */ GLUE_DBRA(7, blank);
  /* 022D24 */ m68k_write16(A3V(vram_tile_cursor), glue_nz<16>(1));         glue_charge(16);
  /* 022D2A */ A4 = gram::decomp_buffer;                                    glue_charge(12);
  /* 022D30 */ A2 = A4;                                                     glue_charge(4);
  /* 022D32 */ A2 += glue_sext16(m68k_read16(gram::plane_bytes));           glue_charge(20);
  // First picture: the plane B image filled with its first tile, its map at (0, 0).
  /* 022D38 */ A0 = kPictureA;                                              glue_charge(12);
  /* 022D3E */ A1 = A2;                                                     glue_charge(4);
  /* 022D40 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A2));                  glue_charge(12);
  /* 022D42 */ GLUE_JSR_L(022D42, 004512);
  /* 022D48 */ A2 = m68k_read32(A7); A7 += 4;                               glue_charge(12);
  /* 022D4A */ A0 = A2;                                                     glue_charge(4);
  /* 022D4C */ GLUE_BSR_W(022D4C, 02086C);
  /* 022D50 */ map_arguments(0, 0);
  /* 022D7C */ GLUE_JSR_L(022D7C, 001476);
  /* 022D82 */ A7 = glue_movem_load(0x0038, A7, 0);                         glue_charge(24);
  /* 022D86 */ A2 = m68k_read32(A7); A7 += 4;                               glue_charge(12);
  // Second picture at (0, 2) over the first; the image to plane B.
  /* 022D88 */ A0 = kPictureB;                                              glue_charge(12);
  /* 022D8E */ A1 = A2;                                                     glue_charge(4);
  /* 022D90 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A2));                  glue_charge(12);
  /* 022D92 */ GLUE_JSR_L(022D92, 004512);
  /* 022D98 */ A2 = m68k_read32(A7); A7 += 4;                               glue_charge(12);
  /* 022D9A */ A0 = A2;                                                     glue_charge(4);
  /* 022D9C */ GLUE_BSR_W(022D9C, 02086C);
  /* 022DA0 */ map_arguments(0, 2);
  /* 022DCC */ GLUE_JSR_L(022DCC, 00148E);
  /* 022DD2 */ A7 = glue_movem_load(0x0038, A7, 0);                         glue_charge(24);
  /* 022DD6 */ fe_plane_copy_args(0xE000);
  /* 022DE2 */ GLUE_JSR_L(022DE2, 0010EC);
  /* 022DE8 */ A2 = m68k_read32(A7); A7 += 4;                               glue_charge(12);
  // The font and its text record, copied to text_cursor (palette line 1),
  // printing into the plane A image at +$410.
  /* 022DEA */ A0 = kFont;                                                  glue_charge(12);
  /* 022DF0 */ A1 = A4;                                                     glue_charge(4);
  /* 022DF2 */ GLUE_JSR_L(022DF2, 004512);
  /* 022DF8 */ A0 = A4;                                                     glue_charge(4);
  /* 022DFA */ GLUE_BSR_W(022DFA, 02086C);
  /* 022DFE */ glue_set<16>(D0, glue_nz<16>(D5));                           glue_charge(4);
  /* 022E00 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A4)));              glue_charge(8);
  /* 022E02 */ glue_set<16>(D2, glue_nz<16>(m68k_read16(A4 + 2)));          glue_charge(12);
  /* 022E06 */ A1 = A4 + TextScrollWork::font_record;                       glue_charge(8);
  /* 022E0A */ GLUE_JSR_L(022E0A, 001B1C);
  /* 022E10 */ m68k_write32(gram::text_cursor, glue_nz<32>(m68k_read32(A4 + TextScrollWork::font_record)));  glue_charge(32);
  /* 022E18 */ m68k_write32(gram::text_cursor + 4, glue_nz<32>(m68k_read32(A4 + TextScrollWork::font_record + 4)));  glue_charge(32);
  /* 022E20 */ m68k_write16(gram::text_tile_base, glue_nz<16>(m68k_read16(gram::text_tile_base) | 0x2000));  glue_charge(24);
  /* 022E28 */ A0 = A4 + TextScrollWork::staging;                           glue_charge(8);
  /* 022E2C */ m68k_write32(gram::text_dest, glue_nz<32>(A0));              glue_charge(20);
  /* 022E32 */ m68k_write16(gram::text_line_step, glue_nz<16>(m68k_read16(gram::plane_row_bytes)));  glue_charge(28);
  // The plane A image filled with the font's first tile.
  /* 022E3C */ A0 = A4 + TextScrollWork::staging;                           glue_charge(8);
  /* 022E40 */ glue_set<16>(D7, glue_nz<16>(m68k_read16(gram::plane_words))); glue_charge(16);
  /* 022E46 */ glue_set<16>(D7, glue_lsr<16>(D7, 1));                       glue_charge(8);
  /* 022E48 */ glue_set<16>(D7, glue_sub<16>(D7, 1));                       glue_charge(4);
  /* 022E4A */ glue_set<16>(D0, glue_nz<16>(D5));                           glue_charge(4);
  /* 022E4C */ glue_swap(D0);                                               glue_charge(4);
  /* 022E4E */ glue_set<16>(D0, glue_nz<16>(D5));                           glue_charge(4);
fill:
  /* 022E50 */ m68k_write32(A0, glue_nz<32>(D0)); A0 += 4;                  glue_charge(12);
  /* 022E52 */ GLUE_DBRA(7, fill);
  // The first 256 line-table words cleared, the scroll counter and the word after it.
  /* 022E56 */ A0 = A4 + TextScrollWork::line_scroll;                       glue_charge(8);
  /* 022E5A */ glue_set<16>(D7, glue_nz<16>(127));                          glue_charge(8);
  /* 022E5E */ D0 = glue_nz<32>(0);                                         glue_charge(4);
clear:
  /* 022E60 */ m68k_write32(A0, glue_nz<32>(D0)); A0 += 4;                  glue_charge(12);
  /* 022E62 */ GLUE_DBRA(7, clear);
  /* 022E66 */ m68k_read32(A4); m68k_write32(A4, glue_clr());              glue_charge(20);
  /* 022E68 */ A5 = A4 + TextScrollWork::line_scroll;                       glue_charge(8);
  /* 022E6C */ m68k_read16(gram::vblank_counter); m68k_write16(gram::vblank_counter, glue_clr());  glue_charge(20);
  /* 022E72 */ g_cpu.SR = 0x2500;                                           glue_charge(16);
  /* 022E76 */ fe_frame_wait();
  /* 022E88 */ fe_display(true);
  // Palette lines 0 and 1 faded in.
  /* 022E98 */ fe_fade_in_args(3, kPaletteLine0, kPaletteLine1);
  /* 022EB6 */ GLUE_JSR_L(022EB6, 001680);
  /* 022EBC */ A7 = glue_movem_load(0x1F00, A7, 1);                         glue_charge(52);
  /* 022EC0 */ m68k_write16(A4 + TextScrollWork::delay, glue_nz<16>(1));    glue_charge(16);
  /* 022EC6 */ A2 = kText;                                                  glue_charge(12);
  /* 022ECC */ g_cpu.SR = 0x2300;                                           glue_charge(16);
  // One pass per frame: the counter on even frames, the printer every eighth.
frame:
  /* 022ED0 */ fe_frame_wait();
  /* 022EE2 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(gram::vblank_counter)));  glue_charge(16);
  /* 022EE8 */ glue_set<16>(D0, glue_nz<16>(D0 & 1));                       glue_charge(8);
  /* 022EEC */ GLUE_BCC_LOCAL(CC_NE, frame);
  /* 022EEE */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A4)));              glue_charge(8);
  /* 022EF0 */ glue_set<16>(D0, glue_add<16>(D0, 1));                       glue_charge(4);
  /* 022EF2 */ m68k_write16(A4, glue_nz<16>(D0));                           glue_charge(8);
  /* 022EF4 */ glue_set<16>(D0, glue_nz<16>(D0 & 7));                       glue_charge(8);
  /* 022EF8 */ GLUE_BCC_LOCAL(CC_NE, frame);
  /* 022EFA */ GLUE_BSR_W(022EFA, 022F28);
  /* 022EFE */ GLUE_BCC_LOCAL(CC_NE, frame);
  /* 022F00 */ g_cpu.SR = 0x2500;                                           glue_charge(16);
  /* 022F04 */ fe_frame_wait();
  /* 022F16 */ fe_vdp_register(0x8F02, gram::vdp_reg15_shadow);
  /* 022F24 */ GLUE_BRA(022076);
}
