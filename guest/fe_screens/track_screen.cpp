// The second pre-race screen, the track presentation: in the 32-cell mode,
// plane B holds the shared background with the track's own picture over
// rows 1 on, whose band of lines 8-71 scrolls left by 2 pixels a frame;
// plane A holds two fixed pictures, the track's numbers as glyph cells, one
// frame of a picture set and two map pieces, all chosen by the TrackRecord;
// up to five sprites show a four-character number (a leading space shows
// none) and one item. Fade-in, a wait for Start on pad 1, fade to black
// (the band scrolling through both), display off.
#include "guest/boot/display.h"
#include "guest/boot/sys.h"
#include "guest/fe_helpers/fe_helpers.h"
#include "guest/fe_helpers/scene_steps.h"
#include "guest/fe_screens/fe_screens.h"
#include "guest/fe_screens/prerace_steps.h"
#include "guest/fe_screens/setup_screen.h"
#include "guest/race_gfx/race_gfx.h"
#include "guest/race_setup/race_setup.h"

namespace {

constexpr uint32_t kFixedPicture = 0x0B0E2E;   // ROM: packed PictureBlocks of plane A
constexpr uint32_t kGlyphSheet = 0x0B3788;
constexpr uint32_t kSecondPicture = 0x0B38AA;
constexpr uint32_t kFrameSet = 0x0B3B62;
constexpr uint32_t kSpriteGlyphs = 0x0B3F8C;
constexpr uint32_t kMapPieces = 0x0B175C;
constexpr uint32_t kLine0 = 0x01E576, kLine2 = 0x0B173C, kLine3 = 0x01E6B6;  // ROM: target lines
constexpr uint32_t kLine1Head = 0x01E6D6;      // ROM: colours 0-5 of line 1's target
constexpr uint32_t kBandStep = 0x01FC2C;

inline void moveq(uint32_t& dn, int8_t v) { dn = glue_nz<32>(uint32_t(int32_t(v)));  glue_charge(4); }

// SUBI.W #$30,D0; ADD.W D0,D0; ADD.W D0,D3: the digit glyph of character D0.
inline void digit_glyph() {
  glue_set<16>(D0, glue_sub<16>(D0, 0x30));                                  glue_charge(8);
  glue_set<16>(D0, glue_add<16>(D0, D0));                                    glue_charge(4);
  glue_set<16>(D3, glue_add<16>(D3, D0));                                    glue_charge(4);
}
// MOVE.W D6,D0; ANDI.W #$00FF,D0 (the low character) or SWAP D6; MOVE.W D6,D0;
// LSR.W #8,D0 (the high character of the other half).
inline void low_char() {
  glue_set<16>(D0, glue_nz<16>(D6));                                         glue_charge(4);
  glue_set<16>(D0, glue_nz<16>(D0 & 0x00FF));                                glue_charge(8);
}
inline void swapped_high_char() {
  glue_swap(D6);                                                             glue_charge(4);
  glue_set<16>(D0, glue_nz<16>(D6));                                         glue_charge(4);
  glue_set<16>(D0, glue_lsr<16>(D0, 8));                                     glue_charge(22);
}
inline void next_digit_site() {
  glue_set<16>(D3, glue_nz<16>(D5));                                         glue_charge(4);
  glue_set<16>(D4, glue_add<16>(D4, 8));                                     glue_charge(4);
}

}  // namespace

void func_01F618() {
  GLUE_ENTER();
  // VDP: front-end mode, display off, 32 cells; the default handler pair.
  /* 01F618 */ g_cpu.SR = 0x2700;                                            glue_charge(16);
  /* 01F61C */ A6 = 0xC00000;                                                glue_charge(12);
  /* 01F622 */ GLUE_BSR_W(01F622, 01F508);
  /* 01F626 */ fe_display(false);
  /* 01F636 */ fe_vdp_register(0x8C00, gram::vdp_reg_shadow + 2 * 12);
  /* 01F644 */ GLUE_JSR_L(01F644, 001372);
  /* 01F64A */ fe_handler_pair(0x01E722, 0x01E762);
  // Tile 0 blank; tiles from 1 on.
  /* 01F66E */ m68k_write32(A6 + 4, glue_nz<32>(0x40000000));                glue_charge(24);
  /* 01F676 */ glue_set<16>(D7, glue_nz<16>(15));                            glue_charge(8);
  /* 01F67A */ moveq(D0, 0);
blank:
  /* 01F67C */ m68k_write32(A6, glue_nz<32>(D0));                            glue_charge(12);
  /* 01F67E */ GLUE_DBRA(7, blank);
  /* 01F682 */ m68k_write16(A3V(vram_tile_cursor), glue_nz<16>(1));          glue_charge(16);
  // Plane B: the shared background, then the track's picture from row 1,
  // its map words moved to its tiles on palette line 1.
  /* 01F688 */ A4 = gram::decomp_buffer;                                     glue_charge(12);
  /* 01F68E */ GLUE_BSR_W(01F68E, 01FC5A);
  /* 01F692 */ A4 += glue_sext16(D0);                                        glue_charge(8);
  /* 01F694 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D0));                   glue_charge(8);
  /* 01F696 */ A0 = m68k_read32(A3V(track_record_ptr));                      glue_charge(16);
  /* 01F69A */ A0 = m68k_read32(A0 + TrackRecord::band_picture);             glue_charge(16);
  /* 01F69E */ A1 = A4;                                                      glue_charge(4);
  /* 01F6A0 */ GLUE_JSR_L(01F6A0, 004512);
  /* 01F6A6 */ A0 = A4;                                                      glue_charge(4);
  /* 01F6A8 */ A1 = A4;                                                      glue_charge(4);
  /* 01F6AA */ A0 = glue_movem_load(0x00C0, A0, 0);                          glue_charge(20);  // d6-d7
  /* 01F6AE */ A1 += m68k_read32(A0); A0 += 4;                               glue_charge(14);
  /* 01F6B0 */ { const uint32_t mc = mulu_cycles(D6); D7 = glue_mulu(D7, D6); glue_charge(mc); }
  /* 01F6B2 */ glue_set<16>(D6, glue_nz<16>(D7));                            glue_charge(4);
  /* 01F6B4 */ glue_set<16>(D6, glue_sub<16>(D6, 1));                        glue_charge(4);
  /* 01F6B6 */ A2 = A1;                                                      glue_charge(4);
  /* 01F6B8 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A3V(vram_tile_cursor))));  glue_charge(12);
  /* 01F6BC */ glue_set<16>(D0, glue_add<16>(D0, 0x2000));                   glue_charge(8);
rebase:
  /* 01F6C0 */ m68k_write16(A2, glue_add<16>(m68k_read16(A2), D0)); A2 += 2; glue_charge(12);
  /* 01F6C2 */ GLUE_DBRA(6, rebase);
  /* 01F6C6 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A0));                   glue_charge(12);
  /* 01F6C8 */ A0 = A1;                                                      glue_charge(4);
  /* 01F6CA */ glue_set<16>(D0, glue_nz<16>(D7));                            glue_charge(4);
  /* 01F6CC */ glue_set<16>(D1, glue_nz<16>(1));                             glue_charge(8);
  /* 01F6D0 */ { const uint16_t s = m68k_read16(gram::plane_row_bytes); const uint32_t mc = mulu_cycles(s) + 12; D1 = glue_mulu(D1, s); glue_charge(mc); }
  /* 01F6D6 */ glue_set<16>(D1, glue_sub<16>(D1, 0x2000));                   glue_charge(8);
  /* 01F6DA */ GLUE_JSR_L(01F6DA, 0010EC);
  /* 01F6E0 */ A0 = m68k_read32(A7); A7 += 4;                                glue_charge(12);
  /* 01F6E2 */ A1 = A4;                                                      glue_charge(4);
  /* 01F6E4 */ A1 += m68k_read32(A0); A0 += 4;                               glue_charge(14);
  /* 01F6E6 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A0))); A0 += 2;      glue_charge(8);
  /* 01F6E8 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A3V(vram_tile_cursor))));  glue_charge(12);
  /* 01F6EC */ { const uint32_t a = A3V(vram_tile_cursor); m68k_write16(a, glue_add<16>(m68k_read16(a), D0)); }  glue_charge(16);
  /* 01F6F0 */ glue_set<16>(D0, glue_lsl<16>(D0, 4));                        glue_charge(14);
  /* 01F6F2 */ glue_set<16>(D1, glue_lsl<16>(D1, 5));                        glue_charge(16);
  /* 01F6F4 */ A0 = A1;                                                      glue_charge(4);
  /* 01F6F6 */ GLUE_JSR_L(01F6F6, 0010EC);
  // Plane A's image cleared.
  /* 01F6FC */ glue_set<16>(D7, glue_nz<16>(m68k_read16(A7))); A7 += 2;      glue_charge(8);
  /* 01F6FE */ glue_set<16>(D7, glue_lsr<16>(D7, 2));                        glue_charge(10);
  /* 01F700 */ glue_set<16>(D7, glue_sub<16>(D7, 1));                        glue_charge(4);
  /* 01F702 */ moveq(D0, 0);
  /* 01F704 */ A0 = gram::decomp_buffer;                                     glue_charge(12);
clear_image:
  /* 01F70A */ m68k_write32(A0, glue_nz<32>(D0)); A0 += 4;                   glue_charge(12);
  /* 01F70C */ GLUE_DBRA(7, clear_image);
  // The fixed picture at column 1, row 12 (line 2).
  /* 01F710 */ A0 = kFixedPicture;                                           glue_charge(12);
  /* 01F716 */ A1 = A4;                                                      glue_charge(4);
  /* 01F718 */ GLUE_JSR_L(01F718, 004512);
  /* 01F71E */ A0 = A4;                                                      glue_charge(4);
  /* 01F720 */ GLUE_BSR_W(01F720, 02086C);
  /* 01F724 */ prerace_block_map_args();
  /* 01F73C */ glue_set<16>(D6, glue_nz<16>(1));                             glue_charge(8);
  /* 01F740 */ glue_set<16>(D7, glue_nz<16>(12));                            glue_charge(8);
  /* 01F744 */ glue_set<16>(D5, glue_nz<16>(D5 | 0x4000));                   glue_charge(8);
  /* 01F748 */ A1 = gram::decomp_buffer;                                     glue_charge(12);
  /* 01F74E */ GLUE_JSR_L(01F74E, 00148E);
  // The glyph sheet: a 16-cell label, the two characters of +8, a 4-cell
  // label and the digit of +7 (line 1); the rectangle routine keeps D3, D4,
  // D6 and D7.
  /* 01F754 */ A0 = kGlyphSheet;                                             glue_charge(12);
  /* 01F75A */ A1 = A4;                                                      glue_charge(4);
  /* 01F75C */ GLUE_JSR_L(01F75C, 004512);
  /* 01F762 */ A0 = A4;                                                      glue_charge(4);
  /* 01F764 */ GLUE_BSR_W(01F764, 02086C);
  /* 01F768 */ glue_set<16>(D5, glue_nz<16>(D5 | 0x2000));                   glue_charge(8);
  /* 01F76C */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D5));                   glue_charge(8);
  /* 01F76E */ glue_set<16>(D5, glue_add<16>(D5, 14));                       glue_charge(8);
  /* 01F772 */ glue_set<16>(D1, glue_nz<16>(16));                            glue_charge(8);
  /* 01F776 */ glue_set<16>(D2, glue_nz<16>(1));                             glue_charge(8);
  /* 01F77A */ glue_set<16>(D3, glue_nz<16>(m68k_read16(gram::plane_row_bytes)));  glue_charge(16);
  /* 01F780 */ glue_set<16>(D4, glue_nz<16>(m68k_read16(gram::plane_rows))); glue_charge(16);
  /* 01F786 */ glue_set<16>(D6, glue_nz<16>(15));                            glue_charge(8);
  /* 01F78A */ glue_set<16>(D7, glue_nz<16>(15));                            glue_charge(8);
  /* 01F78E */ A0 = gram::decomp_buffer;                                     glue_charge(12);
  /* 01F794 */ GLUE_JSR_L(01F794, 0014D0);
  /* 01F79A */ A0 = m68k_read32(A3V(track_record_ptr));                      glue_charge(16);
  /* 01F79E */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A0 + TrackRecord::number_chars)));  glue_charge(12);
  /* 01F7A2 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D0));                   glue_charge(8);
  /* 01F7A4 */ glue_set<16>(D0, glue_lsr<16>(D0, 8));                        glue_charge(22);
  /* 01F7A6 */ glue_set<16>(D0, glue_sub<16>(D0, 0x30));                     glue_charge(8);
  /* 01F7AA */ glue_set<16>(D5, glue_nz<16>(m68k_read16(A7 + 2)));           glue_charge(12);
  /* 01F7AE */ glue_set<16>(D5, glue_add<16>(D5, D0));                       glue_charge(4);
  /* 01F7B0 */ glue_set<16>(D1, glue_nz<16>(1));                             glue_charge(8);
  /* 01F7B4 */ moveq(D2, 1);
  /* 01F7B6 */ glue_set<16>(D6, glue_add<16>(D6, 7));                        glue_charge(4);
  /* 01F7B8 */ glue_set<16>(D7, glue_nz<16>(15));                            glue_charge(8);
  /* 01F7BC */ A0 = gram::decomp_buffer;                                     glue_charge(12);
  /* 01F7C2 */ GLUE_JSR_L(01F7C2, 0014D0);
  /* 01F7C8 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A7))); A7 += 2;      glue_charge(8);
  /* 01F7CA */ glue_set<16>(D0, glue_nz<16>(D0 & 0x00FF));                   glue_charge(8);
  /* 01F7CE */ glue_set<16>(D0, glue_sub<16>(D0, 0x30));                     glue_charge(8);
  /* 01F7D2 */ glue_set<16>(D5, glue_nz<16>(m68k_read16(A7)));               glue_charge(8);
  /* 01F7D4 */ glue_set<16>(D5, glue_add<16>(D5, D0));                       glue_charge(4);
  /* 01F7D6 */ glue_set<16>(D1, glue_nz<16>(1));                             glue_charge(8);
  /* 01F7DA */ glue_set<16>(D2, glue_nz<16>(1));                             glue_charge(8);
  /* 01F7DE */ glue_set<16>(D6, glue_add<16>(D6, 2));                        glue_charge(4);
  /* 01F7E0 */ glue_set<16>(D7, glue_nz<16>(15));                            glue_charge(8);
  /* 01F7E4 */ A0 = gram::decomp_buffer;                                     glue_charge(12);
  /* 01F7EA */ GLUE_JSR_L(01F7EA, 0014D0);
  /* 01F7F0 */ glue_set<16>(D5, glue_nz<16>(m68k_read16(A7)));               glue_charge(8);
  /* 01F7F2 */ glue_set<16>(D5, glue_add<16>(D5, 10));                       glue_charge(8);
  /* 01F7F6 */ glue_set<16>(D1, glue_nz<16>(4));                             glue_charge(8);
  /* 01F7FA */ glue_set<16>(D2, glue_nz<16>(1));                             glue_charge(8);
  /* 01F7FE */ glue_set<16>(D6, glue_nz<16>(20));                            glue_charge(8);
  /* 01F802 */ glue_set<16>(D7, glue_nz<16>(17));                            glue_charge(8);
  /* 01F806 */ A0 = gram::decomp_buffer;                                     glue_charge(12);
  /* 01F80C */ GLUE_JSR_L(01F80C, 0014D0);
  /* 01F812 */ A0 = m68k_read32(A3V(track_record_ptr));                      glue_charge(16);
  /* 01F816 */ glue_set<8>(D0, glue_nz<8>(m68k_read8(A0 + TrackRecord::lap_byte)));  glue_charge(12);
  /* 01F81A */ glue_set<16>(D0, glue_nz<16>(D0 & 0x00FF));                   glue_charge(8);
  /* 01F81E */ glue_set<16>(D5, glue_nz<16>(m68k_read16(A7))); A7 += 2;      glue_charge(8);
  /* 01F820 */ glue_set<16>(D5, glue_add<16>(D5, D0));                       glue_charge(4);
  /* 01F822 */ glue_set<16>(D1, glue_nz<16>(1));                             glue_charge(8);
  /* 01F826 */ glue_set<16>(D2, glue_nz<16>(1));                             glue_charge(8);
  /* 01F82A */ glue_set<16>(D6, glue_add<16>(D6, 5));                        glue_charge(4);
  /* 01F82C */ glue_set<16>(D7, glue_nz<16>(17));                            glue_charge(8);
  /* 01F830 */ A0 = gram::decomp_buffer;                                     glue_charge(12);
  /* 01F836 */ GLUE_JSR_L(01F836, 0014D0);
  // The second fixed picture at column 16, row 19 (line 3).
  /* 01F83C */ A0 = kSecondPicture;                                          glue_charge(12);
  /* 01F842 */ A1 = A4;                                                      glue_charge(4);
  /* 01F844 */ GLUE_JSR_L(01F844, 004512);
  /* 01F84A */ A0 = A4;                                                      glue_charge(4);
  /* 01F84C */ GLUE_BSR_W(01F84C, 02086C);
  /* 01F850 */ prerace_block_map_args();
  /* 01F868 */ glue_set<16>(D6, glue_nz<16>(16));                            glue_charge(8);
  /* 01F86C */ glue_set<16>(D7, glue_nz<16>(19));                            glue_charge(8);
  /* 01F870 */ glue_set<16>(D5, glue_nz<16>(D5 | 0x6000));                   glue_charge(8);
  /* 01F874 */ A1 = gram::decomp_buffer;                                     glue_charge(12);
  /* 01F87A */ GLUE_JSR_L(01F87A, 00148E);
  // The track's frame of the picture set: only its tiles uploaded, its cells
  // at column 18, row 22 (line 3).
  /* 01F880 */ A0 = kFrameSet;                                               glue_charge(12);
  /* 01F886 */ A1 = A4;                                                      glue_charge(4);
  /* 01F888 */ GLUE_JSR_L(01F888, 004512);
  /* 01F88E */ A0 = m68k_read32(A3V(track_record_ptr));                      glue_charge(16);
  /* 01F892 */ glue_set<8>(D0, glue_nz<8>(m68k_read8(A0 + TrackRecord::frame)));  glue_charge(12);
  /* 01F896 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x00FF));                   glue_charge(8);
  /* 01F89A */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A4)));               glue_charge(8);
  /* 01F89C */ glue_set<16>(D2, glue_nz<16>(m68k_read16(A4 + 2)));           glue_charge(12);
  /* 01F8A0 */ A7 = glue_movem_predec(0x6000, A7, 0);                        glue_charge(16);  // d1-d2
  /* 01F8A4 */ glue_set<16>(D3, glue_nz<16>(D1));                            glue_charge(4);
  /* 01F8A6 */ { const uint32_t mc = mulu_cycles(D2); D3 = glue_mulu(D3, D2); glue_charge(mc); }
  /* 01F8A8 */ glue_set<16>(D4, glue_nz<16>(D3));                            glue_charge(4);
  /* 01F8AA */ { const uint32_t mc = mulu_cycles(D0); D4 = glue_mulu(D4, D0); glue_charge(mc); }
  /* 01F8AC */ glue_set<16>(D4, glue_lsl<16>(D4, 5));                        glue_charge(16);
  /* 01F8AE */ A0 = A4;                                                      glue_charge(4);
  /* 01F8B0 */ A0 += m68k_read32(A4 + 8);                                    glue_charge(18);
  /* 01F8B4 */ A0 += glue_sext16(D4);                                        glue_charge(8);
  /* 01F8B6 */ glue_set<16>(D0, glue_nz<16>(D3));                            glue_charge(4);
  /* 01F8B8 */ glue_set<16>(D0, glue_lsl<16>(D0, 4));                        glue_charge(14);
  /* 01F8BA */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A3V(vram_tile_cursor))));  glue_charge(12);
  /* 01F8BE */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D1));                   glue_charge(8);
  /* 01F8C0 */ { const uint32_t a = A3V(vram_tile_cursor); m68k_write16(a, glue_add<16>(m68k_read16(a), D3)); }  glue_charge(16);
  /* 01F8C4 */ glue_set<16>(D1, glue_lsl<16>(D1, 5));                        glue_charge(16);
  /* 01F8C6 */ GLUE_JSR_L(01F8C6, 0010EC);
  /* 01F8CC */ glue_set<16>(D5, glue_nz<16>(m68k_read16(A7))); A7 += 2;      glue_charge(8);
  /* 01F8CE */ A7 = glue_movem_load(0x0006, A7, 0);                          glue_charge(20);  // d1-d2
  /* 01F8D2 */ glue_set<16>(D3, glue_nz<16>(m68k_read16(gram::plane_row_bytes)));  glue_charge(16);
  /* 01F8D8 */ glue_set<16>(D4, glue_nz<16>(m68k_read16(gram::plane_rows))); glue_charge(16);
  /* 01F8DE */ glue_set<16>(D6, glue_nz<16>(18));                            glue_charge(8);
  /* 01F8E2 */ glue_set<16>(D7, glue_nz<16>(22));                            glue_charge(8);
  /* 01F8E6 */ glue_set<16>(D5, glue_nz<16>(D5 | 0x6000));                   glue_charge(8);
  /* 01F8EA */ A0 = gram::decomp_buffer;                                     glue_charge(12);
  /* 01F8F0 */ GLUE_JSR_L(01F8F0, 0014D0);
  /* 01F8F6 */ A0 = gram::decomp_buffer;                                     glue_charge(12);
  /* 01F8FC */ glue_set<16>(D0, glue_nz<16>(m68k_read16(gram::plane_words))); glue_charge(16);
  /* 01F902 */ glue_set<16>(D1, glue_nz<16>(0xC000));                        glue_charge(8);
  /* 01F906 */ GLUE_JSR_L(01F906, 0010EC);
  // Sprites: four digit sites from x 328 (a leading space shows none) and
  // the item at x 337, in a list at decomp_buffer, into the race's sprite
  // table RAM and to VRAM $A800.
  /* 01F90C */ A0 = kSpriteGlyphs;                                           glue_charge(12);
  /* 01F912 */ A1 = A4;                                                      glue_charge(4);
  /* 01F914 */ GLUE_JSR_L(01F914, 004512);
  /* 01F91A */ A0 = A4;                                                      glue_charge(4);
  /* 01F91C */ GLUE_BSR_W(01F91C, 02086C);
  /* 01F920 */ glue_set<16>(D5, glue_nz<16>(D5 | 0x2000));                   glue_charge(8);
  /* 01F924 */ A2 = gram::decomp_buffer;                                     glue_charge(12);
  /* 01F92A */ GLUE_JSR_L(01F92A, 001C82);
  /* 01F930 */ A0 = m68k_read32(A3V(track_record_ptr));                      glue_charge(16);
  /* 01F934 */ D6 = glue_nz<32>(m68k_read32(A0 + TrackRecord::number_text)); glue_charge(16);
  // D7's upper byte is still 0 from the unpacker.
  /* 01F938 */ glue_set<8>(D7, glue_nz<8>(m68k_read8(A0 + TrackRecord::item)));  glue_charge(12);
  /* 01F93C */ glue_set<16>(D1, glue_nz<16>(312));                           glue_charge(8);
  /* 01F940 */ glue_set<16>(D2, glue_nz<16>(0x0100));                        glue_charge(8);
  /* 01F944 */ glue_set<16>(D3, glue_nz<16>(D5));                            glue_charge(4);
  /* 01F946 */ glue_set<16>(D4, glue_nz<16>(328));                           glue_charge(8);
  /* 01F94A */ swapped_high_char();
  /* 01F950 */ glue_cmp<16>(D0, 0x20);                                       glue_charge(8);
  /* 01F954 */ GLUE_BCC_LOCAL(CC_EQ, second_digit);
  /* 01F956 */ digit_glyph();
  /* 01F95E */ GLUE_JSR_L(01F95E, 001CE0);
second_digit:
  /* 01F964 */ next_digit_site();
  /* 01F968 */ low_char();
  /* 01F96E */ digit_glyph();
  /* 01F976 */ GLUE_JSR_L(01F976, 001CE0);
  /* 01F97C */ next_digit_site();
  /* 01F980 */ swapped_high_char();
  /* 01F986 */ digit_glyph();
  /* 01F98E */ GLUE_JSR_L(01F98E, 001CE0);
  /* 01F994 */ next_digit_site();
  /* 01F998 */ low_char();
  /* 01F99E */ digit_glyph();
  /* 01F9A6 */ GLUE_JSR_L(01F9A6, 001CE0);
  /* 01F9AC */ glue_set<16>(D3, glue_nz<16>(D5));                            glue_charge(4);
  /* 01F9AE */ glue_set<16>(D1, glue_nz<16>(328));                           glue_charge(8);
  /* 01F9B2 */ glue_set<16>(D2, glue_nz<16>(0x0400));                        glue_charge(8);
  /* 01F9B6 */ glue_set<16>(D3, glue_add<16>(D3, 20));                       glue_charge(8);
  /* 01F9BA */ glue_set<16>(D7, glue_add<16>(D7, D7));                       glue_charge(4);
  /* 01F9BC */ glue_set<16>(D3, glue_add<16>(D3, D7));                       glue_charge(4);
  /* 01F9BE */ glue_set<16>(D4, glue_nz<16>(337));                           glue_charge(8);
  /* 01F9C2 */ GLUE_JSR_L(01F9C2, 001CE0);
  /* 01F9C8 */ A0 = A3V(race_sprite_list);                                   glue_charge(8);
  /* 01F9CC */ GLUE_JSR_L(01F9CC, 001D1A);
  /* 01F9D2 */ A0 = A3V(race_sprite_list);                                   glue_charge(8);
  /* 01F9D6 */ glue_set<16>(D0, glue_nz<16>(D7));                            glue_charge(4);
  /* 01F9D8 */ glue_set<16>(D0, glue_lsl<16>(D0, 2));                        glue_charge(10);
  /* 01F9DA */ glue_set<16>(D1, glue_nz<16>(0xA800));                        glue_charge(8);
  /* 01F9DE */ GLUE_JSR_L(01F9DE, 0010EC);
  // The map pieces: map 5 x (+6 / 4) of the group at row 10, map 1 + (+6
  // AND 3) after it at row 12, both from column 14.
  /* 01F9E4 */ A0 = kMapPieces;                                              glue_charge(12);
  /* 01F9EA */ A1 = gram::segment_table;                                     glue_charge(12);
  /* 01F9F0 */ GLUE_JSR_L(01F9F0, 004512);
  /* 01F9F6 */ A4 = gram::segment_table;                                     glue_charge(12);
  /* 01F9FC */ A0 = A4;                                                      glue_charge(4);
  /* 01F9FE */ A0 += m68k_read32(A4 + 4);                                    glue_charge(18);
  /* 01FA02 */ A1 = A4;                                                      glue_charge(4);
  /* 01FA04 */ A1 += m68k_read32(A4 + 8);                                    glue_charge(18);
  /* 01FA08 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A4)));               glue_charge(8);
  /* 01FA0A */ glue_set<16>(D2, glue_nz<16>(m68k_read16(A4 + 2)));           glue_charge(12);
  /* 01FA0E */ glue_set<16>(D3, glue_nz<16>(D1));                            glue_charge(4);
  /* 01FA10 */ { const uint32_t mc = mulu_cycles(D2); D3 = glue_mulu(D3, D2); glue_charge(mc); }
  /* 01FA12 */ A2 = m68k_read32(A3V(track_record_ptr));                      glue_charge(16);
  /* 01FA16 */ glue_set<8>(D0, glue_nz<8>(m68k_read8(A2 + TrackRecord::map_group)));  glue_charge(12);
  /* 01FA1A */ glue_set<16>(D0, glue_nz<16>(D0 & 0x00FF));                   glue_charge(8);
  /* 01FA1E */ glue_set<16>(D4, glue_nz<16>(D0));                            glue_charge(4);
  /* 01FA20 */ glue_set<16>(D4, glue_nz<16>(D4 & 0xFFFC));                   glue_charge(8);
  /* 01FA24 */ glue_set<16>(D5, glue_nz<16>(D4));                            glue_charge(4);
  /* 01FA26 */ glue_set<16>(D5, glue_lsr<16>(D5, 2));                        glue_charge(10);
  /* 01FA28 */ glue_set<16>(D4, glue_add<16>(D4, D5));                       glue_charge(4);
  /* 01FA2A */ { const uint32_t mc = mulu_cycles(D3); D4 = glue_mulu(D4, D3); glue_charge(mc); }
  /* 01FA2C */ glue_set<16>(D4, glue_add<16>(D4, D4));                       glue_charge(4);
  /* 01FA2E */ A0 += glue_sext16(D4);                                        glue_charge(8);
  /* 01FA30 */ glue_set<16>(D7, glue_nz<16>(10));                            glue_charge(8);
  /* 01FA34 */ { const uint16_t s = m68k_read16(gram::plane_row_bytes); const uint32_t mc = mulu_cycles(s) + 12; D7 = glue_mulu(D7, s); glue_charge(mc); }
  /* 01FA3A */ glue_set<16>(D7, glue_sub<16>(D7, 0x3FE4));                   glue_charge(8);
  /* 01FA3E */ GLUE_BSR_W(01FA3E, 01FB94);
  /* 01FA42 */ glue_set<16>(D4, glue_nz<16>(D0));                            glue_charge(4);
  /* 01FA44 */ glue_set<16>(D4, glue_nz<16>(D4 & 3));                        glue_charge(8);
  /* 01FA48 */ glue_set<16>(D4, glue_add<16>(D4, 1));                        glue_charge(4);
  /* 01FA4A */ { const uint32_t mc = mulu_cycles(D3); D4 = glue_mulu(D4, D3); glue_charge(mc); }
  /* 01FA4C */ glue_set<16>(D4, glue_add<16>(D4, D4));                       glue_charge(4);
  /* 01FA4E */ A0 += glue_sext16(D4);                                        glue_charge(8);
  /* 01FA50 */ glue_set<16>(D7, glue_nz<16>(12));                            glue_charge(8);
  /* 01FA54 */ { const uint16_t s = m68k_read16(gram::plane_row_bytes); const uint32_t mc = mulu_cycles(s) + 12; D7 = glue_mulu(D7, s); glue_charge(mc); }
  /* 01FA5A */ glue_set<16>(D7, glue_sub<16>(D7, 0x3FE4));                   glue_charge(8);
  /* 01FA5E */ GLUE_BSR_W(01FA5E, 01FB94);
  // The band's scroll buffer cleared; per-line horizontal scroll.
  /* 01FA62 */ A0 = gram::track_band_scroll;                                 glue_charge(12);
  /* 01FA68 */ glue_set<16>(D7, glue_nz<16>(63));                            glue_charge(8);
  /* 01FA6C */ moveq(D0, 0);
clear_band:
  /* 01FA6E */ m68k_write32(A0, glue_nz<32>(D0)); A0 += 4;                   glue_charge(12);
  /* 01FA70 */ GLUE_DBRA(7, clear_band);
  /* 01FA74 */ fe_vdp_register(0x8B03, gram::vdp_reg_shadow + 2 * 11);
  // First frame, display on.
  /* 01FA82 */ m68k_read16(gram::vblank_counter); m68k_write16(gram::vblank_counter, glue_clr());  glue_charge(20);
  /* 01FA88 */ g_cpu.SR = 0x2500;                                            glue_charge(16);
  /* 01FA8C */ fe_frame_wait();
  /* 01FA9E */ fe_display(true);
  // Line 1's target: the track's colours with colours 0-5 replaced.
  /* 01FAAE */ A0 = gram::decomp_buffer;                                     glue_charge(12);
  /* 01FAB4 */ glue_set<16>(D7, glue_nz<16>(7));                             glue_charge(8);
clear_line:
  /* 01FAB8 */ m68k_read32(A0); m68k_write32(A0, glue_nz<32>(0)); A0 += 4;   glue_charge(20);
  /* 01FABA */ GLUE_DBRA(7, clear_line);
  /* 01FABE */ A0 = gram::decomp_buffer;                                     glue_charge(12);
  /* 01FAC4 */ A1 = m68k_read32(A3V(track_record_ptr));                      glue_charge(16);
  /* 01FAC8 */ A1 = m68k_read32(A1 + TrackRecord::palette);                  glue_charge(16);
  /* 01FACC */ glue_set<16>(D7, glue_nz<16>(7));                             glue_charge(8);
copy_line:
  /* 01FAD0 */ m68k_write32(A0, glue_nz<32>(m68k_read32(A1))); A0 += 4; A1 += 4;  glue_charge(20);
  /* 01FAD2 */ GLUE_DBRA(7, copy_line);
  /* 01FAD6 */ A1 = kLine1Head;                                              glue_charge(12);
  /* 01FADC */ A0 = gram::decomp_buffer;                                     glue_charge(12);
  /* 01FAE2 */ glue_set<16>(D7, glue_nz<16>(5));                             glue_charge(8);
copy_head:
  /* 01FAE6 */ m68k_write16(A0, glue_nz<16>(m68k_read16(A1))); A0 += 2; A1 += 2;  glue_charge(12);
  /* 01FAE8 */ GLUE_DBRA(7, copy_head);
  // Fade-in of all four lines, the band step after each frame.
  /* 01FAEC */ A7 = glue_movem_predec(0x0010, A7, 1);                        glue_charge(16);  // a3
  /* 01FAF0 */ glue_set<16>(D1, glue_nz<16>(1));                             glue_charge(8);
  /* 01FAF4 */ glue_set<16>(D0, glue_nz<16>(15));                            glue_charge(8);
  /* 01FAF8 */ A4 = gram::palette_buffer;                                    glue_charge(12);
  /* 01FAFE */ A0 = kLine0;                                                  glue_charge(12);
  /* 01FB04 */ A1 = gram::decomp_buffer;                                     glue_charge(12);
  /* 01FB0A */ A2 = kLine2;                                                  glue_charge(12);
  /* 01FB10 */ A3 = kLine3;                                                  glue_charge(12);
  /* 01FB16 */ A5 = kBandStep;                                               glue_charge(12);
  /* 01FB1C */ GLUE_JSR_L(01FB1C, 0017A6);
  /* 01FB22 */ A3 = m68k_read32(A7); A7 += 4;                                glue_charge(12);
keys:
  // Until Start on pad 1, one band step a frame.
  /* 01FB24 */ fe_frame_wait();
  /* 01FB36 */ GLUE_BSR_W(01FB36, 01FC2C);
  /* 01FB3A */ glue_set<8>(D0, glue_nz<8>(m68k_read8(A3V(pad1_buttons))));   glue_charge(12);
  /* 01FB3E */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0080));                   glue_charge(8);
  /* 01FB42 */ GLUE_BCC_LOCAL(CC_EQ, keys);
  // Fade to black with the band step, the palette fade-out, display off.
  /* 01FB46 */ A5 = kBandStep;                                               glue_charge(12);
  /* 01FB4C */ GLUE_JSR_L(01FB4C, 024FC4);
  /* 01FB52 */ GLUE_JSR_L(01FB52, 0015B2);
  /* 01FB58 */ GLUE_JSR_L(01FB58, 0014FC);
  /* 01FB5E */ fe_frame_wait();
  /* 01FB70 */ g_cpu.SR = 0x2700;                                            glue_charge(16);
  /* 01FB74 */ fe_vdp_register(0x8B00, gram::vdp_reg_shadow + 2 * 11);
  /* 01FB82 */ fe_display(false);
  /* 01FB92 */ GLUE_RTS(0);
}

// One band step: plane B's word of each line 8-71 lowered by 2, the buffer
// queued for VRAM $AC20.
void func_01FC2C() {
  GLUE_ENTER();
  /* 01FC2C */ A0 = gram::track_band_scroll + 2;                             glue_charge(12);
  /* 01FC32 */ glue_set<16>(D7, glue_nz<16>(63));                            glue_charge(8);
band:
  /* 01FC36 */ m68k_write16(A0, glue_sub<16>(m68k_read16(A0), 2)); A0 += 2;  glue_charge(12);
  /* 01FC38 */ A0 += 2;                                                      glue_charge(8);
  /* 01FC3A */ GLUE_DBRA(7, band);
  /* 01FC3E */ A0 = gram::track_band_scroll;                                 glue_charge(12);
  /* 01FC44 */ glue_set<16>(D0, glue_nz<16>(128));                           glue_charge(8);
  /* 01FC48 */ glue_set<16>(D1, glue_nz<16>(0xAC20));                        glue_charge(8);
  /* 01FC4C */ D2 = glue_nz<32>(0x00804000);                                 glue_charge(12);
  /* 01FC52 */ GLUE_JSR_L(01FC52, 001272);
  /* 01FC58 */ GLUE_RTS(0);
}
