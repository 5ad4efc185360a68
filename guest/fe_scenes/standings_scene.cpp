// The standings scene after a race: page 1 with the race's first ten places
// (label, name, finishing time, a two-character text) and page 2 below it
// with the championship's twenty drivers (label of each standing, "=" on
// shared standings, name, points), both composed in a RAM plane image over
// the background picture, with five sprites. Start scrolls from page 1 to
// page 2 (256 pixels in 64 frames) and Start again leaves. Reached by a
// jump; ends in its RTS (D0.b = 0) or in the jump to the follow-up selector.
#include "guest/boot/boot.h"
#include "guest/boot/display.h"
#include "guest/boot/sys.h"
#include "guest/fe_helpers/fe_helpers.h"
#include "guest/fe_helpers/menus.h"
#include "guest/fe_helpers/scene_steps.h"
#include "guest/fe_scenes/fe_scenes.h"
#include "guest/fe_screens/fe_screens.h"
#include "guest/password/password.h"
#include "guest/race_gfx/race_gfx.h"
#include "guest/race_setup/race_setup.h"
#include "guest/sound/sound.h"
#include "guest/guest_ops.h"

namespace {

constexpr uint32_t kFont = 0x0B68CE;          // ROM: packed font picture, single-cell glyphs from code 32
constexpr uint32_t kSpriteArt = 0x0B6B70;     // ROM: packed display-object block
constexpr uint32_t kPlaceLabels = 0x0230F2;   // ROM: 4-character place labels, place p at 4(p - 1)
constexpr uint32_t kRowTexts = 0x0230C6;      // ROM: ten 2-character texts of page 1
constexpr uint32_t kNameText = 0x0209EC, kTimeText = 0x0209FA;  // ROM: page 1's texts at columns 7, 19
constexpr uint32_t kListText = 0x020A04;      // ROM: page 2's text at column 9
constexpr uint32_t kDriverNames = 0x023142;   // ROM: 12-character names, driver n at 12(n - 1)
constexpr uint32_t kLine0 = 0x01E676, kLine1 = 0x01E656;  // ROM: fade-in targets of palette lines 0 and 1
constexpr uint32_t kVint = 0x020A16, kHint = 0x01E762, kDefaultVint = 0x01E722;
constexpr uint16_t kStart = 0x80;

}  // namespace

void func_020E94() {
  GLUE_ENTER();
  // 1-8. Masked; tune 3; front-end mode, display off, 32 cells, the layout;
  // the scene's handler pair.
  /* 020E94 */ g_cpu.SR = 0x2700;                                                         glue_charge(16);
  /* 020E98 */ GLUE_JSR_L(020E98, 0251A0);
  /* 020E9E */ A6 = 0xC00000;                                                             glue_charge(12);
  /* 020EA4 */ GLUE_BSR_W(020EA4, 01F508);
  /* 020EA8 */ fe_display(false);
  /* 020EB8 */ fe_vdp_register(0x8C00, gram::vdp_reg_shadow + 2 * 12);
  /* 020EC6 */ GLUE_JSR_L(020EC6, 001372);
  /* 020ECC */ fe_handler_pair(kVint, kHint);
  // 9-15. The font unpacked at the work area, its tiles from 0, its text
  // record copied to text_cursor (priority, line 1) with the plane image in
  // RAM as the target; the scroll word cleared.
  /* 020EF0 */ A4 = gram::decomp_buffer;                                                  glue_charge(12);
  /* 020EF6 */ m68k_read16(A3V(vram_tile_cursor)); m68k_write16(A3V(vram_tile_cursor), glue_clr());  glue_charge(16);
  /* 020EFA */ A7 -= 4; m68k_write32(A7, A4);                                             glue_charge(12);
  /* 020EFC */ A0 = kFont;                                                                glue_charge(12);
  /* 020F02 */ A1 = A4;                                                                   glue_charge(4);
  /* 020F04 */ GLUE_JSR_L(020F04, 004512);
  /* 020F0A */ A0 = A4;                                                                   glue_charge(4);
  /* 020F0C */ GLUE_BSR_W(020F0C, 02086C);
  /* 020F10 */ guest_move_d<16>(D0, D5);                                                  glue_charge(4);
  /* 020F12 */ guest_move_d<16>(D1, m68k_read16(A4));                                     glue_charge(8);
  /* 020F14 */ guest_move_d<16>(D2, m68k_read16(A4 + 2));                                 glue_charge(12);
  /* 020F18 */ A1 = A4 + 34;                                                              glue_charge(8);
  /* 020F1C */ GLUE_JSR_L(020F1C, 001B1C);
  /* 020F22 */ m68k_write32(gram::text_cursor, glue_nz<32>(m68k_read32(A4 + 34)));        glue_charge(32);
  /* 020F2A */ m68k_write32(gram::text_cursor + 4, glue_nz<32>(m68k_read32(A4 + 38)));    glue_charge(32);
  /* 020F32 */ m68k_write16(gram::text_tile_base, glue_nz<16>(m68k_read16(gram::text_tile_base) | 0xA000));  glue_charge(24);
  /* 020F3A */ m68k_write32(gram::text_dest, glue_nz<32>(gram::decomp_buffer + StandingsSceneArea::plane_image));  glue_charge(28);
  /* 020F44 */ m68k_write16(gram::text_line_step, glue_nz<16>(m68k_read16(gram::vram_map_pitch)));  glue_charge(24);
  /* 020F4E */ m68k_read16(A4); m68k_write16(A4, glue_clr());                             glue_charge(12);
  /* 020F50 */ A4 += StandingsSceneArea::plane_image;                                     glue_charge(8);
  // 16-19. The background on plane B; the plane image cleared; the sprite
  // art unpacked after it and its tiles loaded.
  /* 020F54 */ GLUE_BSR_W(020F54, 01FC5A);
  /* 020F58 */ guest_move_d<16>(D7, D0);                                                  glue_charge(4);
  /* 020F5A */ glue_set<16>(D7, glue_lsr<16>(D7, 2));                                     glue_charge(10);
  /* 020F5C */ glue_set<16>(D7, glue_sub<16>(D7, 1));                                     glue_charge(4);
  /* 020F5E */ D1 = glue_nz<32>(0);                                                       glue_charge(4);
  /* 020F60 */ A0 = A4;                                                                   glue_charge(4);
l_clear:
  /* 020F62 */ m68k_write32(A0, glue_nz<32>(D1)); A0 += 4;                                glue_charge(12);
  /* 020F64 */ GLUE_DBRA(7, l_clear);
  /* 020F68 */ A4 += glue_sext16(D0);                                                     glue_charge(8);
  /* 020F6A */ A0 = kSpriteArt;                                                           glue_charge(12);
  /* 020F70 */ A1 = A4;                                                                   glue_charge(4);
  /* 020F72 */ GLUE_JSR_L(020F72, 004512);
  /* 020F78 */ A0 = A4;                                                                   glue_charge(4);
  /* 020F7A */ GLUE_BSR_W(020F7A, 02088C);
  // 20-24. The five sprites in the scene's list, the table built and sent.
  /* 020F7E */ A2 = m68k_read32(A7);                                                      glue_charge(12);
  /* 020F80 */ A2 += StandingsSceneArea::sprite_list;                                     glue_charge(12);
  /* 020F84 */ GLUE_JSR_L(020F84, 001C82);
  /* 020F8A */ A0 = A4;                                                                   glue_charge(4);
  /* 020F8C */ glue_set<16>(D5, glue_nz<16>(D5 | 0x2000));                                glue_charge(8);
  /* 020F90 */ guest_move_d<16>(D0, 0);                                                   glue_charge(8);
  /* 020F94 */ guest_move_d<16>(D6, 0xD0);                                                glue_charge(8);
  /* 020F98 */ guest_move_d<16>(D7, 0x90);                                                glue_charge(8);
  /* 020F9C */ GLUE_BSR_W(020F9C, 0206AE);
  /* 020FA0 */ guest_move_d<16>(D0, 2);                                                   glue_charge(8);
  /* 020FA4 */ guest_move_d<16>(D6, 0x12C);                                               glue_charge(8);
  /* 020FA8 */ guest_move_d<16>(D7, 0xAE);                                                glue_charge(8);
  /* 020FAC */ GLUE_BSR_W(020FAC, 0206AE);
  /* 020FB0 */ guest_move_d<16>(D0, 3);                                                   glue_charge(8);
  /* 020FB4 */ guest_move_d<16>(D6, 0x15C);                                               glue_charge(8);
  /* 020FB8 */ guest_move_d<16>(D7, 0xAE);                                                glue_charge(8);
  /* 020FBC */ GLUE_BSR_W(020FBC, 0206AE);
  /* 020FC0 */ guest_move_d<16>(D0, 1);                                                   glue_charge(8);
  /* 020FC4 */ guest_move_d<16>(D6, 0xC1);                                                glue_charge(8);
  /* 020FC8 */ guest_move_d<16>(D7, 0x190);                                               glue_charge(8);
  /* 020FCC */ GLUE_BSR_W(020FCC, 0206AE);
  /* 020FD0 */ guest_move_d<16>(D0, 3);                                                   glue_charge(8);
  /* 020FD4 */ guest_move_d<16>(D6, 0x154);                                               glue_charge(8);
  /* 020FD8 */ guest_move_d<16>(D7, 0x1A6);                                               glue_charge(8);
  /* 020FDC */ GLUE_BSR_W(020FDC, 0206AE);
  /* 020FE0 */ A0 = m68k_read32(A7);                                                      glue_charge(12);
  /* 020FE2 */ A0 += StandingsSceneArea::sprite_table;                                    glue_charge(8);
  /* 020FE6 */ GLUE_JSR_L(020FE6, 001D1A);
  /* 020FEC */ A0 = m68k_read32(A7);                                                      glue_charge(12);
  /* 020FEE */ A0 += StandingsSceneArea::sprite_table;                                    glue_charge(8);
  /* 020FF2 */ guest_move_d<16>(D0, D7);                                                  glue_charge(4);
  /* 020FF4 */ glue_set<16>(D0, glue_lsl<16>(D0, 2));                                     glue_charge(10);
  /* 020FF6 */ guest_move_d<16>(D1, 0xA800);                                              glue_charge(8);
  /* 020FFA */ GLUE_JSR_L(020FFA, 0010EC);
  // 25-26. Page 1's fixed columns, rows 7, 9 ... 25.
  /* 021000 */ guest_move_d<16>(D1, 7);                                                   glue_charge(8);
  /* 021004 */ guest_move_d<16>(D6, 9);                                                   glue_charge(8);
  /* 021008 */ A0 = kPlaceLabels;                                                         glue_charge(12);
  /* 02100E */ A1 = kRowTexts;                                                            glue_charge(12);
l_page1_row:
  /* 021014 */ guest_move_d<16>(D2, 2);                                                   glue_charge(8);
  /* 021018 */ guest_move_d<16>(D7, 4);                                                   glue_charge(8);
  /* 02101C */ GLUE_JSR_L(02101C, 00189A);
  /* 021022 */ A7 -= 4; m68k_write32(A7, A0);                                             glue_charge(12);
  /* 021024 */ guest_move_d<16>(D2, 7);                                                   glue_charge(8);
  /* 021028 */ A0 = kNameText;                                                            glue_charge(12);
  /* 02102E */ GLUE_JSR_L(02102E, 001864);
  /* 021034 */ guest_move_d<16>(D2, 19);                                                  glue_charge(8);
  /* 021038 */ A0 = kTimeText;                                                            glue_charge(12);
  /* 02103E */ GLUE_JSR_L(02103E, 001864);
  /* 021044 */ guest_move_d<16>(D2, 28);                                                  glue_charge(8);
  /* 021048 */ guest_move_d<16>(D7, 2);                                                   glue_charge(8);
  /* 02104C */ A0 = A1;                                                                   glue_charge(4);
  /* 02104E */ GLUE_JSR_L(02104E, 00189A);
  /* 021054 */ A1 = A0;                                                                   glue_charge(4);
  /* 021056 */ A0 = m68k_read32(A7); A7 += 4;                                             glue_charge(12);
  /* 021058 */ glue_set<16>(D1, glue_add<16>(D1, 2));                                     glue_charge(4);
  /* 02105A */ GLUE_DBRA(6, l_page1_row);
  // 27. Page 2's text on rows 38 to 57.
  /* 02105E */ guest_move_d<16>(D1, 38);                                                  glue_charge(8);
  /* 021062 */ guest_move_d<16>(D6, 19);                                                  glue_charge(8);
  /* 021066 */ A0 = kListText;                                                            glue_charge(12);
l_page2_row:
  /* 02106C */ A7 -= 4; m68k_write32(A7, A0);                                             glue_charge(12);
  /* 02106E */ guest_move_d<16>(D2, 9);                                                   glue_charge(8);
  /* 021072 */ GLUE_JSR_L(021072, 001864);
  /* 021078 */ A0 = m68k_read32(A7); A7 += 4;                                             glue_charge(12);
  /* 02107A */ glue_set<16>(D1, glue_add<16>(D1, 1));                                     glue_charge(4);
  /* 02107C */ GLUE_DBRA(6, l_page2_row);
  // 28-30. The times completed and printed: hundredths, seconds (tens in
  // base 6), minutes; the minutes' tens only when something is left.
  /* 021080 */ GLUE_JSR_L(021080, 0040C4);
  /* 021086 */ guest_move_d<16>(D1, 7);                                                   glue_charge(8);
  /* 02108A */ guest_move_d<16>(D6, 9);                                                   glue_charge(8);
  /* 02108E */ A1 = A3V(finish_times);                                                    glue_charge(8);
l_time:
  /* 021092 */ guest_move_d<16>(D2, 26);                                                  glue_charge(8);
  /* 021096 */ guest_move_d<16>(D3, m68k_read16(A1)); A1 += 2;                            glue_charge(8);
  /* 021098 */ GLUE_BSR_W(021098, 02135E);
  /* 02109C */ glue_set<16>(D2, glue_sub<16>(D2, 2));                                     glue_charge(4);
  /* 02109E */ GLUE_BSR_W(02109E, 02135E);
  /* 0210A2 */ glue_set<16>(D2, glue_sub<16>(D2, 3));                                     glue_charge(4);
  /* 0210A4 */ GLUE_BSR_W(0210A4, 02135E);
  /* 0210A8 */ glue_set<16>(D2, glue_sub<16>(D2, 2));                                     glue_charge(4);
  /* 0210AA */ GLUE_BSR_W(0210AA, 02137A);
  /* 0210AE */ glue_set<16>(D2, glue_sub<16>(D2, 3));                                     glue_charge(4);
  /* 0210B0 */ GLUE_BSR_W(0210B0, 02135E);
  /* 0210B4 */ glue_set<16>(D2, glue_sub<16>(D2, 2));                                     glue_charge(4);
  /* 0210B6 */ glue_nz<16>(D3);                                                           glue_charge(4);
  /* 0210B8 */ GLUE_BCC_LOCAL(CC_EQ, l_time_done);
  /* 0210BA */ GLUE_BSR_W(0210BA, 02135E);
l_time_done:
  /* 0210BE */ glue_set<16>(D1, glue_add<16>(D1, 2));                                     glue_charge(4);
  /* 0210C0 */ GLUE_DBRA(6, l_time);
  // 31-33. This race's result, then the names of places 1 to 10.
  /* 0210C4 */ A0 = m68k_read32(A7);                                                      glue_charge(12);
  /* 0210C6 */ A0 += StandingsSceneArea::race_result;                                     glue_charge(8);
  /* 0210CA */ GLUE_JSR_L(0210CA, 0041EA);
  /* 0210D0 */ guest_move_d<16>(D1, 7);                                                   glue_charge(8);
  /* 0210D4 */ guest_move_d<16>(D2, 7);                                                   glue_charge(8);
  /* 0210D8 */ guest_move_d<16>(D4, 1);                                                   glue_charge(8);
  /* 0210DC */ guest_move_d<16>(D5, StandingsEntry::size);                                glue_charge(8);
  /* 0210E0 */ guest_move_d<16>(D6, 9);                                                   glue_charge(8);
  /* 0210E4 */ guest_move_d<16>(D7, 12);                                                  glue_charge(8);
  /* 0210E8 */ A0 = A3V(standings_table);                                                 glue_charge(8);
  /* 0210EC */ A1 = kDriverNames;                                                         glue_charge(12);
l_place:
  /* 0210F2 */ A7 -= 4; m68k_write32(A7, A0);                                             glue_charge(12);
  /* 0210F4 */ guest_move_d<16>(D0, 19);                                                  glue_charge(8);
l_find:
  /* 0210F8 */ glue_cmp<8>(D4, m68k_read8(A0 + StandingsEntry::place));                  glue_charge(12);
  /* 0210FC */ GLUE_BCC_LOCAL(CC_EQ, l_found);
  /* 0210FE */ A0 += glue_sext16(D5);                                                     glue_charge(8);
  /* 021100 */ GLUE_DBRA(0, l_find);
l_found:
  /* 021104 */ glue_set<16>(D0, glue_clr());                                              glue_charge(4);
  /* 021106 */ guest_move_d<8>(D0, m68k_read8(A0 + StandingsEntry::driver));              glue_charge(8);
  /* 021108 */ GLUE_BSR_W(021108, 021336);
  /* 02110C */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D2));                                glue_charge(8);
  /* 02110E */ GLUE_JSR_L(02110E, 00189A);
  /* 021114 */ guest_move_d<16>(D2, m68k_read16(A7)); A7 += 2;                            glue_charge(8);
  /* 021116 */ A0 = m68k_read32(A7); A7 += 4;                                             glue_charge(12);
  /* 021118 */ glue_set<16>(D4, glue_add<16>(D4, 1));                                     glue_charge(4);
  /* 02111A */ glue_set<16>(D1, glue_add<16>(D1, 2));                                     glue_charge(4);
  /* 02111C */ GLUE_DBRA(6, l_place);
  // 34-35. Page 2: for each standing, its entries pushed in table order and
  // printed the last pushed first, one row each; the label on the first
  // row of a standing, "=" on every row of a shared one.
  /* 021120 */ guest_move_d<16>(D1, 38);                                                  glue_charge(8);
  /* 021124 */ guest_move_d<16>(D4, 1);                                                   glue_charge(8);
  /* 021128 */ guest_move_d<16>(D5, StandingsEntry::size);                                glue_charge(8);
  /* 02112C */ guest_move_d<16>(D6, 19);                                                  glue_charge(8);
  /* 021130 */ A0 = A3V(standings_table);                                                 glue_charge(8);
  /* 021134 */ A1 = kDriverNames;                                                         glue_charge(12);
l_standing:
  /* 02113A */ A7 -= 4; m68k_write32(A7, A0);                                             glue_charge(12);
  /* 02113C */ guest_move_d<16>(D0, 19);                                                  glue_charge(8);
  /* 021140 */ guest_move_d<16>(D3, 0xFFFF);                                              glue_charge(8);
l_scan:
  /* 021144 */ glue_cmp<8>(D4, m68k_read8(A0 + StandingsEntry::standing));               glue_charge(12);
  /* 021148 */ GLUE_BCC_LOCAL(CC_NE, l_scan_next);
  /* 02114A */ glue_set<16>(D3, glue_add<16>(D3, 1));                                     glue_charge(4);
  /* 02114C */ A7 -= 4; m68k_write32(A7, A0);                                             glue_charge(12);
l_scan_next:
  /* 02114E */ A0 += glue_sext16(D5);                                                     glue_charge(8);
  /* 021150 */ GLUE_DBRA(0, l_scan);
  /* 021154 */ glue_nz<16>(D3);                                                           glue_charge(4);
  /* 021156 */ GLUE_BCC_LOCAL(CC_MI, l_standing_done);
  /* 02115A */ guest_move_d<16>(D7, D3);                                                  glue_charge(4);
l_row:
  /* 02115C */ A0 = m68k_read32(A7); A7 += 4;                                             glue_charge(12);
  /* 02115E */ A7 = glue_movem_predec(0x1100, A7, 0);                                     glue_charge(16);
  /* 021162 */ A7 -= 4; m68k_write32(A7, A0);                                             glue_charge(12);
  /* 021164 */ glue_cmp<16>(D7, D3);                                                      glue_charge(4);
  /* 021166 */ GLUE_BCC_LOCAL(CC_NE, l_tie);
  /* 021168 */ guest_move_d<16>(D2, 3);                                                   glue_charge(8);
  /* 02116C */ D7 = glue_nz<32>(4);                                                       glue_charge(4);
  /* 02116E */ guest_move_d<16>(D0, D4);                                                  glue_charge(4);
  /* 021170 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                                     glue_charge(4);
  /* 021172 */ { const uint32_t mc = mulu_cycles(4) + 4; D0 = glue_mulu(D0, 4);          glue_charge(mc); }
  /* 021176 */ A0 = kPlaceLabels;                                                         glue_charge(12);
  /* 02117C */ A0 += glue_sext16(D0);                                                     glue_charge(8);
  /* 02117E */ GLUE_JSR_L(02117E, 00189A);
l_tie:
  /* 021184 */ glue_nz<16>(D3);                                                           glue_charge(4);
  /* 021186 */ GLUE_BCC_LOCAL(CC_EQ, l_name);
  /* 021188 */ guest_move_d<16>(D2, 7);                                                   glue_charge(8);
  /* 02118C */ guest_move_d<8>(D0, '=');                                                  glue_charge(8);
  /* 021190 */ GLUE_JSR_L(021190, 001838);
l_name:
  /* 021196 */ A0 = m68k_read32(A7);                                                      glue_charge(12);
  /* 021198 */ D0 = glue_nz<32>(0);                                                       glue_charge(4);
  /* 02119A */ guest_move_d<8>(D0, m68k_read8(A0 + StandingsEntry::driver));              glue_charge(8);
  /* 02119C */ guest_move_d<16>(D7, 12);                                                  glue_charge(8);
  /* 0211A0 */ GLUE_BSR_W(0211A0, 021336);
  /* 0211A4 */ guest_move_d<16>(D2, 9);                                                   glue_charge(8);
  /* 0211A8 */ GLUE_JSR_L(0211A8, 00189A);
  /* 0211AE */ A0 = m68k_read32(A7); A7 += 4;                                             glue_charge(12);
  /* 0211B0 */ guest_move_d<16>(D3, m68k_read16(A0 + StandingsEntry::points));            glue_charge(12);
  /* 0211B4 */ guest_move_d<16>(D2, 28);                                                  glue_charge(8);
  /* 0211B8 */ GLUE_BSR_W(0211B8, 02135E);
  /* 0211BC */ glue_set<16>(D2, glue_sub<16>(D2, 2));                                     glue_charge(4);
  /* 0211BE */ glue_nz<16>(D3);                                                           glue_charge(4);
  /* 0211C0 */ GLUE_BCC_LOCAL(CC_EQ, l_tens_done);
  /* 0211C2 */ GLUE_BSR_W(0211C2, 02135E);
l_tens_done:
  /* 0211C6 */ glue_set<16>(D2, glue_sub<16>(D2, 2));                                     glue_charge(4);
  /* 0211C8 */ glue_nz<16>(D3);                                                           glue_charge(4);
  /* 0211CA */ GLUE_BCC_LOCAL(CC_EQ, l_hundreds_done);
  /* 0211CC */ GLUE_BSR_W(0211CC, 02135E);
l_hundreds_done:
  /* 0211D0 */ glue_set<16>(D1, glue_add<16>(D1, 1));                                     glue_charge(4);
  /* 0211D2 */ A7 = glue_movem_load(0x0088, A7, 0);                                       glue_charge(20);
  /* 0211D6 */ GLUE_DBRA(7, l_row);
l_standing_done:
  /* 0211DA */ A0 = m68k_read32(A7); A7 += 4;                                             glue_charge(12);
  /* 0211DC */ glue_set<16>(D4, glue_add<16>(D4, 1));                                     glue_charge(4);
  /* 0211DE */ GLUE_DBRA(6, l_standing);
  // 36-41. The plane image sent at once; one frame with VBlank only, the
  // display on, lines 0 and 1 faded in.
  /* 0211E2 */ guest_move_d<16>(D0, m68k_read16(gram::vram_map_words));                  glue_charge(16);
  /* 0211E8 */ A0 = m68k_read32(A7);                                                      glue_charge(12);
  /* 0211EA */ A0 += StandingsSceneArea::plane_image;                                     glue_charge(8);
  /* 0211EE */ guest_move_d<16>(D1, 0xC000);                                              glue_charge(8);
  /* 0211F2 */ GLUE_JSR_L(0211F2, 0010EC);
  /* 0211F8 */ m68k_read16(gram::vblank_counter); m68k_write16(gram::vblank_counter, glue_clr());  glue_charge(20);
  /* 0211FE */ g_cpu.SR = 0x2500;                                                         glue_charge(16);
  /* 021202 */ fe_frame_wait();
  /* 021214 */ fe_display(true);
  /* 021224 */ guest_move_d<16>(D1, 1);                                                   glue_charge(8);
  /* 021228 */ guest_move_d<16>(D0, 3);                                                   glue_charge(8);
  /* 02122C */ A4 = gram::palette_buffer;                                                 glue_charge(12);
  /* 021232 */ A0 = kLine0;                                                               glue_charge(12);
  /* 021238 */ A1 = kLine1;                                                               glue_charge(12);
  /* 02123E */ GLUE_JSR_L(02123E, 001680);
  /* 021244 */ A4 = m68k_read32(A7); A7 += 4;                                             glue_charge(12);
  // 42. Page 1 until Start is seen at a frame (a button already held ends
  // the wait at once).
l_wait_a:
  /* 021246 */ fe_frame_wait();
  /* 021258 */ guest_move_d<8>(D0, m68k_read8(gram::pad1_buttons));                      glue_charge(16);
  /* 02125E */ glue_set<8>(D0, glue_nz<8>(D0 & kStart));                                  glue_charge(8);
  /* 021262 */ GLUE_BCC_LOCAL(CC_EQ, l_wait_a);
  // 43. 64 frames of 4 pixels each.
  /* 021264 */ guest_move_d<16>(D0, 4);                                                   glue_charge(8);
  /* 021268 */ guest_move_d<16>(D7, 63);                                                  glue_charge(8);
l_step:
  /* 02126C */ fe_frame_wait();
  /* 02127E */ A7 = glue_movem_predec(0x8100, A7, 0);                                     glue_charge(16);
  /* 021282 */ GLUE_BSR_W(021282, 021396);
  /* 021286 */ A7 = glue_movem_load(0x0081, A7, 0);                                       glue_charge(20);
  /* 02128A */ GLUE_DBRA(7, l_step);
  // 44. Page 2 until Start is seen at a frame.
l_wait_b:
  /* 02128E */ fe_frame_wait();
  /* 0212A0 */ guest_move_d<8>(D0, m68k_read8(gram::pad1_buttons));                      glue_charge(16);
  /* 0212A6 */ glue_set<8>(D0, glue_nz<8>(D0 & kStart));                                  glue_charge(8);
  /* 0212AA */ GLUE_BCC_LOCAL(CC_EQ, l_wait_b);
  // 45-48. Fade to black, display off, masked, the default pair, front-end
  // mode.
  /* 0212AC */ GLUE_JSR_L(0212AC, 0014FC);
  /* 0212B2 */ fe_frame_wait();
  /* 0212C4 */ fe_display(false);
  /* 0212D4 */ g_cpu.SR = 0x2700;                                                         glue_charge(16);
  /* 0212D8 */ fe_handler_pair(kDefaultVint, kHint);
  /* 0212FC */ GLUE_BSR_W(0212FC, 01F508);
  // 49-52. The track's byte +3: bit 0 resets the championship; bit 1 goes
  // on to the follow-up selector; bit 0 alone shows the password; 0 back.
  /* 021300 */ A0 = m68k_read32(A3V(track_record_ptr));                                   glue_charge(16);
  /* 021304 */ glue_btst(m68k_read8(A0 + TrackRecord::end_flags), 0);                     glue_charge(16);
  /* 02130A */ GLUE_BCC_LOCAL(CC_EQ, l_no_reset);
  /* 02130C */ GLUE_JSR_L(02130C, 0041B6);
l_no_reset:
  /* 021312 */ A0 = m68k_read32(A3V(track_record_ptr));                                   glue_charge(16);
  /* 021316 */ glue_btst(m68k_read8(A0 + TrackRecord::end_flags), 1);                     glue_charge(16);
  /* 02131C */ GLUE_BCC(CC_NE, 022064);
  /* 021320 */ A0 = m68k_read32(A3V(track_record_ptr));                                   glue_charge(16);
  /* 021324 */ glue_btst(m68k_read8(A0 + TrackRecord::end_flags), 0);                     glue_charge(16);
  /* 02132A */ GLUE_BCC_LOCAL(CC_EQ, l_done);
  /* 02132C */ GLUE_JSR_L(02132C, 024A20);
l_done:
  /* 021332 */ glue_set<8>(D0, glue_scc(CC_F));                                           glue_charge(4);
  /* 021334 */ GLUE_RTS(0);
}

// One digit of D3 at row D1, column D2 (the text routine moves D2 on): D3 /
// 10, the remainder printed, D3 left the quotient. An overflowing division
// (D3 above $9FFFF) leaves D3, so its upper word is printed and its low word
// stays.
void func_02135E() {
  GLUE_ENTER();
  /* 02135E */ D3 = glue_divu(0x02135E, D3, 10);                                       glue_charge(144);
  /* 021362 */ glue_swap(D3);                                                             glue_charge(4);
  /* 021364 */ guest_move_d<16>(D0, D3);                                                  glue_charge(4);
  /* 021366 */ glue_set<16>(D0, glue_add<16>(D0, 0x30));                                  glue_charge(8);
  /* 02136A */ A7 -= 4; m68k_write32(A7, glue_nz<32>(D3));                                glue_charge(12);
  /* 02136C */ GLUE_JSR_L(02136C, 001838);
  /* 021372 */ D3 = glue_nz<32>(m68k_read32(A7)); A7 += 4;                                glue_charge(12);
  /* 021374 */ glue_set<16>(D3, glue_clr());                                              glue_charge(4);
  /* 021376 */ glue_swap(D3);                                                             glue_charge(4);
  /* 021378 */ GLUE_RTS(0);
}

// The same in base 6 (the tens of the seconds).
void func_02137A() {
  GLUE_ENTER();
  /* 02137A */ D3 = glue_divu(0x02137A, D3, 6);                                        glue_charge(144);
  /* 02137E */ glue_swap(D3);                                                             glue_charge(4);
  /* 021380 */ guest_move_d<16>(D0, D3);                                                  glue_charge(4);
  /* 021382 */ glue_set<16>(D0, glue_add<16>(D0, 0x30));                                  glue_charge(8);
  /* 021386 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(D3));                                glue_charge(12);
  /* 021388 */ GLUE_JSR_L(021388, 001838);
  /* 02138E */ D3 = glue_nz<32>(m68k_read32(A7)); A7 += 4;                                glue_charge(12);
  /* 021390 */ glue_set<16>(D3, glue_clr());                                              glue_charge(4);
  /* 021392 */ glue_swap(D3);                                                             glue_charge(4);
  /* 021394 */ GLUE_RTS(0);
}
