// The password scenes' draws: display objects of the scene's sprite art
// placed around the refresh's origin (D6/D7) with a palette line added to
// D5 per object, and the row of sixteen characters in four groups of four
// (8 pixels a character, 16 between groups), each an 8 x 16 glyph whose
// tile pair starts at the glyph base + 2 x code, codes not filtered.
#include "guest/password/password.h"
#include "guest/boot/display.h"
#include "guest/fe_helpers/fe_helpers.h"
#include "guest/guest_ops.h"

namespace {

using Obj = PasswordEntryObject;

constexpr uint32_t kGroupOffsets = 0x0242E8;  // ROM: 16 words, x offset high byte, y low byte (signed)

// One character of the row: position D2, origin D6/D7, glyph base D5, the
// next code from (A0)+; the sprite offered to the pool at A2 (its answer
// not tested). D1, D2, D5-D7 and A0 come back as they went in (A0 past the
// code). Each step is a call site, so the row's loop lives in its routine.
inline void row_code() {
  A7 = glue_movem_predec(0x6700, A7, 0);                                      glue_charge(28);  // d1-d2/d5-d7 (words)
  guest_move_d<8>(D0, m68k_read8(A0)); A0 += 1;                               glue_charge(8);
  glue_set<16>(D0, glue_nz<16>(D0 & 0x00FF));                                 glue_charge(8);
  A7 -= 4; m68k_write32(A7, glue_nz<32>(A0));                                 glue_charge(12);
}
// D1 := y, D4 := x + the position's offset, D3 := base + 2 x code, D2 := $0100.
inline void row_sprite_words() {
  guest_move_d<16>(D1, D7);                                                   glue_charge(4);
  guest_move_d<16>(D4, D6);                                                   glue_charge(4);
  glue_set<16>(D4, glue_add<16>(D4, D2));                                     glue_charge(4);
  guest_move_d<16>(D3, D0);                                                   glue_charge(4);
  glue_set<16>(D3, glue_add<16>(D3, D3));                                     glue_charge(4);
  glue_set<16>(D3, glue_add<16>(D3, D5));                                     glue_charge(4);
  guest_move_d<16>(D2, 0x0100);                                               glue_charge(8);
}
inline void row_next() {
  A0 = m68k_read32(A7); A7 += 4;                                              glue_charge(12);
  A7 = glue_movem_load(0x00E6, A7, 0);                                        glue_charge(32);  // d1-d2/d5-d7 (words)
  glue_set<16>(D2, glue_add<16>(D2, 1));                                      glue_charge(4);
}

}  // namespace

// Stored-password scene: object 0 at (+30, -20) on palette line 1, then the
// selected group's object (word +8 + 1) at the group's offsets on line 3.
void func_02429E() {
  GLUE_ENTER();
  /* 02429E */ A7 = glue_movem_predec(0x0700, A7, 0);                            glue_charge(20);  // d5-d7 (words)
  /* 0242A2 */ glue_set<16>(D6, glue_add<16>(D6, 30));                           glue_charge(8);
  /* 0242A6 */ glue_set<16>(D7, glue_sub<16>(D7, 20));                           glue_charge(8);
  /* 0242AA */ glue_set<16>(D5, glue_add<16>(D5, 0x2000));                       glue_charge(8);
  /* 0242AE */ guest_move_d<16>(D0, 0);                                          glue_charge(8);
  /* 0242B2 */ A0 = A4 + PasswordSceneArea::object_block;                       glue_charge(8);
  /* 0242B6 */ GLUE_BSR_W(0242B6, 0206AE);
  /* 0242BA */ A7 = glue_movem_load(0x00E0, A7, 0);                              glue_charge(24);  // d5-d7 (words)
  /* 0242BE */ guest_move_d<16>(D0, m68k_read16(A4 + PasswordSceneArea::strip_centre));  glue_charge(12);
  /* 0242C2 */ guest_move_d<16>(D1, D0);                                         glue_charge(4);
  /* 0242C4 */ glue_set<16>(D1, glue_add<16>(D1, D1));                           glue_charge(4);
  /* 0242C6 */ guest_move_d<16>(D1, m68k_read16(kGroupOffsets + glue_sext16(D1)));  glue_charge(14);
  /* 0242CA */ guest_move_d<16>(D2, D1);                                         glue_charge(4);
  /* 0242CC */ glue_set<16>(D2, glue_lsr<16>(D2, 8));                            glue_charge(22);
  /* 0242CE */ glue_ext_w(D2);                                                   glue_charge(4);
  /* 0242D0 */ glue_set<16>(D6, glue_add<16>(D6, D2));                           glue_charge(4);
  /* 0242D2 */ glue_ext_w(D1);                                                   glue_charge(4);
  /* 0242D4 */ glue_set<16>(D7, glue_add<16>(D7, D1));                           glue_charge(4);
  /* 0242D6 */ glue_set<16>(D0, glue_add<16>(D0, 1));                            glue_charge(4);
  /* 0242D8 */ glue_set<16>(D5, glue_add<16>(D5, 0x6000));                       glue_charge(8);
  /* 0242DC */ A0 = A4 + PasswordSceneArea::object_block;                       glue_charge(8);
  /* 0242E0 */ GLUE_JSR_L(0242E0, 0206AE);
  /* 0242E6 */ GLUE_RTS(0);
}

// Entry scene (A1 = the entry object): objects 39 and 38 above; the key
// grid (object 0) with the highlighted key (object key + 1), or after a
// refused password objects 40 and 38; the characters at (+16, +96); the
// cursor (object 5) under the position it marks while bit 4 of
// vblank_counter is 0. D5-D7 and A1 kept.
void func_0248A8() {
  GLUE_ENTER();
  /* 0248A8 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A1));                      glue_charge(12);
  /* 0248AA */ A7 = glue_movem_predec(0x0700, A7, 0);                            glue_charge(20);  // d5-d7 (words)
  /* 0248AE */ A0 = A4 + PasswordEntryArea::object_block;                       glue_charge(8);
  /* 0248B2 */ glue_set<16>(D5, glue_add<16>(D5, 0x4000));                       glue_charge(8);
  /* 0248B6 */ glue_set<16>(D6, glue_add<16>(D6, 56));                           glue_charge(8);
  /* 0248BA */ glue_set<16>(D7, glue_sub<16>(D7, 32));                           glue_charge(8);
  /* 0248BE */ guest_move_d<16>(D0, 39);                                         glue_charge(8);
  /* 0248C2 */ GLUE_BSR_W(0248C2, 0206AE);
  /* 0248C6 */ A0 = A4;                                                          glue_charge(4);
  /* 0248C8 */ A0 += PasswordEntryArea::object_block;                           glue_charge(12);
  /* 0248CC */ glue_set<16>(D6, glue_add<16>(D6, 48));                           glue_charge(8);
  /* 0248D0 */ guest_move_d<16>(D0, 38);                                         glue_charge(8);
  /* 0248D4 */ GLUE_BSR_W(0248D4, 0206AE);
  /* 0248D8 */ A1 = m68k_read32(A7 + 6);                                         glue_charge(16);
  /* 0248DC */ glue_nz<8>(m68k_read8(A1 + Obj::error_mark));                    glue_charge(12);
  /* 0248E0 */ GLUE_BCC_LOCAL(CC_NE, refused);
  // The key grid and the key under the grid cursor, palette line 3.
  /* 0248E4 */ glue_set<16>(D6, glue_sub<16>(D6, 104));                          glue_charge(8);
  /* 0248E8 */ glue_set<16>(D7, glue_add<16>(D7, 32));                           glue_charge(8);
  /* 0248EC */ glue_set<16>(D5, glue_add<16>(D5, 0x2000));                       glue_charge(8);
  /* 0248F0 */ guest_move_d<16>(D0, 0);                                          glue_charge(8);
  /* 0248F4 */ A0 = A4;                                                          glue_charge(4);
  /* 0248F6 */ A0 += PasswordEntryArea::object_block;                           glue_charge(12);
  /* 0248FA */ GLUE_BSR_W(0248FA, 0206AE);
  /* 0248FE */ glue_movem_load(0x00E0, A7, 0);                                   glue_charge(24);  // (a7),d5-d7 (words)
  /* 024902 */ glue_set<16>(D5, glue_add<16>(D5, 0x6000));                       glue_charge(8);
  /* 024906 */ A1 = m68k_read32(A7 + 6);                                         glue_charge(16);
  /* 02490A */ guest_move_d<16>(D0, m68k_read16(A1 + Obj::key));                glue_charge(12);
  /* 02490E */ glue_set<16>(D0, glue_add<16>(D0, 1));                            glue_charge(4);
  /* 024910 */ A0 = A4;                                                          glue_charge(4);
  /* 024912 */ A0 += PasswordEntryArea::object_block;                           glue_charge(12);
  /* 024916 */ GLUE_BSR_W(024916, 0206AE);
  /* 02491A */ GLUE_BRA_LOCAL(row);
  // A refused password: objects 40 and 38 on the art's own palettes.
refused:
  /* 02491E */ glue_movem_load(0x00E0, A7, 0);                                   glue_charge(24);  // (a7),d5-d7 (words)
  /* 024922 */ glue_set<16>(D6, glue_add<16>(D6, 84));                           glue_charge(8);
  /* 024926 */ glue_set<16>(D7, glue_add<16>(D7, 20));                           glue_charge(8);
  /* 02492A */ glue_set<16>(D5, glue_add<16>(D5, 0x0000));                       glue_charge(8);
  /* 02492E */ D0 = glue_nz<32>(40);                                             glue_charge(12);
  /* 024934 */ A0 = A4;                                                          glue_charge(4);
  /* 024936 */ A0 += PasswordEntryArea::object_block;                           glue_charge(16);
  /* 02493C */ GLUE_BSR_W(02493C, 0206AE);
  /* 024940 */ glue_set<16>(D6, glue_sub<16>(D6, 4));                            glue_charge(4);
  /* 024942 */ glue_set<16>(D7, glue_add<16>(D7, 24));                           glue_charge(8);
  /* 024946 */ D0 = glue_nz<32>(38);                                             glue_charge(12);
  /* 02494C */ A0 = A4;                                                          glue_charge(4);
  /* 02494E */ A0 += PasswordEntryArea::object_block;                           glue_charge(12);
  /* 024952 */ GLUE_BSR_W(024952, 0206AE);
  // The characters, with D5-D7 and A1 saved around the row.
row:
  /* 024956 */ glue_movem_load(0x00E0, A7, 0);                                   glue_charge(24);  // (a7),d5-d7 (words)
  /* 02495A */ glue_set<16>(D6, glue_add<16>(D6, 16));                           glue_charge(8);
  /* 02495E */ glue_set<16>(D7, glue_add<16>(D7, 96));                           glue_charge(8);
  /* 024962 */ glue_set<16>(D5, glue_add<16>(D5, 0x6000));                       glue_charge(8);
  /* 024966 */ A7 = glue_movem_predec(0x0700, A7, 0);                            glue_charge(20);  // d5-d7 (words)
  /* 02496A */ A1 = m68k_read32(A7 + 12);                                        glue_charge(16);
  /* 02496E */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A1));                      glue_charge(12);
  /* 024970 */ GLUE_BSR_W(024970, 0249B0);
  /* 024974 */ A1 = m68k_read32(A7); A7 += 4;                                    glue_charge(12);
  /* 024976 */ A7 += 6;                                                          glue_charge(8);
  /* 024978 */ A0 = A4 + PasswordEntryArea::object_block;                       glue_charge(8);
  // The cursor blinks: shown while bit 4 of vblank_counter is 0.
  /* 02497C */ glue_btst(m68k_read8(gram::vblank_counter + 1), 4);              glue_charge(20);
  /* 024984 */ GLUE_BCC_LOCAL(CC_NE, done);
  /* 024986 */ guest_move_d<16>(D2, m68k_read16(A1 + Obj::cursor));             glue_charge(12);
  /* 02498A */ GLUE_BSR_W(02498A, 024A12);
  /* 02498E */ glue_movem_load(0x00E0, A7, 0);                                   glue_charge(24);  // (a7),d5-d7 (words)
  /* 024992 */ glue_set<16>(D5, glue_add<16>(D5, 0x6000));                       glue_charge(8);
  /* 024996 */ glue_set<16>(D6, glue_add<16>(D6, 16));                           glue_charge(8);
  /* 02499A */ glue_set<16>(D6, glue_add<16>(D6, D2));                           glue_charge(4);
  /* 02499C */ glue_set<16>(D7, glue_add<16>(D7, 96));                           glue_charge(8);
  /* 0249A0 */ guest_move_d<16>(D0, 5);                                          glue_charge(8);
  /* 0249A4 */ GLUE_BSR_W(0249A4, 0206AE);
done:
  /* 0249A8 */ A7 = glue_movem_load(0x00E0, A7, 0);                              glue_charge(24);  // d5-d7 (words)
  /* 0249AC */ A1 = m68k_read32(A7); A7 += 4;                                    glue_charge(12);
  /* 0249AE */ GLUE_RTS(0);
}

// The entry scene's row of 16 characters from A4 + 0 (A4 = the area, the
// display objects at +1496): origin D6/D7 moved to the first piece of
// object 5, 16 pixels up; glyph base D5 + the tile word of object 0's
// fifth piece.
void func_0249B0() {
  GLUE_ENTER();
  /* 0249B0 */ guest_move_d<16>(D0, 5);                                          glue_charge(8);
  /* 0249B4 */ A0 = A4 + PasswordEntryArea::object_block;                       glue_charge(8);
  /* 0249B8 */ GLUE_BSR_W(0249B8, 0207D6);
  /* 0249BC */ glue_set<16>(D6, glue_add<16>(D6, m68k_read16(A1 + 6)));         glue_charge(12);
  /* 0249C0 */ glue_set<16>(D7, glue_add<16>(D7, m68k_read16(A1)));             glue_charge(8);
  /* 0249C2 */ glue_set<16>(D7, glue_sub<16>(D7, 16));                           glue_charge(8);
  /* 0249C6 */ guest_move_d<16>(D0, 0);                                          glue_charge(8);
  /* 0249CA */ A0 = A4 + PasswordEntryArea::object_block;                       glue_charge(8);
  /* 0249CE */ GLUE_BSR_W(0249CE, 0207D6);
  /* 0249D2 */ glue_set<16>(D5, glue_add<16>(D5, m68k_read16(A1 + 36)));        glue_charge(12);
  /* 0249D6 */ A0 = A4;                                                          glue_charge(4);
  /* 0249D8 */ guest_move_d<16>(D1, 15);                                         glue_charge(8);
  /* 0249DC */ glue_set<16>(D2, glue_clr());                                     glue_charge(4);
code:
  /* 0249DE */ row_code();
  /* 0249EA */ GLUE_BSR_W(0249EA, 024A12);
  /* 0249EE */ row_sprite_words();
  /* 0249FE */ GLUE_JSR_L(0249FE, 001CE0);
  /* 024A04 */ row_next();
  /* 024A0C */ GLUE_DBRA(1, code);
  /* 024A10 */ GLUE_RTS(0);
}

// D2.w := position x offset (8 per position, 16 more per group of four);
// D3.w := 8 x position. Flags from the final add.
void func_024A12() {
  GLUE_ENTER();
  /* 024A12 */ guest_move_d<16>(D3, D2);                                         glue_charge(4);
  /* 024A14 */ glue_set<16>(D3, glue_lsl<16>(D3, 3));                            glue_charge(12);
  /* 024A16 */ glue_set<16>(D2, glue_nz<16>(D2 & 0x00FC));                      glue_charge(8);
  /* 024A1A */ glue_set<16>(D2, glue_lsl<16>(D2, 2));                            glue_charge(10);
  /* 024A1C */ glue_set<16>(D2, glue_add<16>(D2, D3));                           glue_charge(4);
  /* 024A1E */ GLUE_RTS(0);
}

// Display scene: object 38 at (+64, -40) on palette line 2, then the row of
// the 16 characters at A1 from the origin itself (display objects at A4 +
// 1566), palette line 3.
void func_024BEA() {
  GLUE_ENTER();
  /* 024BEA */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A1));                      glue_charge(12);
  /* 024BEC */ A7 = glue_movem_predec(0x0700, A7, 0);                            glue_charge(20);  // d5-d7 (words)
  /* 024BF0 */ glue_set<16>(D6, glue_add<16>(D6, 64));                           glue_charge(8);
  /* 024BF4 */ glue_set<16>(D7, glue_sub<16>(D7, 40));                           glue_charge(8);
  /* 024BF8 */ glue_set<16>(D5, glue_add<16>(D5, 0x4000));                       glue_charge(8);
  /* 024BFC */ guest_move_d<16>(D0, 38);                                         glue_charge(8);
  /* 024C00 */ A0 = A4 + PasswordDisplayArea::object_block;                     glue_charge(8);
  /* 024C04 */ GLUE_BSR_W(024C04, 0206AE);
  /* 024C08 */ A7 = glue_movem_load(0x00E0, A7, 0);                              glue_charge(24);  // d5-d7 (words)
  /* 024C0C */ glue_set<16>(D5, glue_add<16>(D5, 0x6000));                       glue_charge(8);
  /* 024C10 */ guest_move_d<16>(D0, 5);                                          glue_charge(8);
  /* 024C14 */ A0 = A4;                                                          glue_charge(4);
  /* 024C16 */ A0 += PasswordDisplayArea::object_block;                         glue_charge(12);
  /* 024C1A */ GLUE_BSR_W(024C1A, 0207D6);
  /* 024C1E */ glue_set<16>(D6, glue_add<16>(D6, m68k_read16(A1 + 6)));         glue_charge(12);
  /* 024C22 */ glue_set<16>(D7, glue_add<16>(D7, m68k_read16(A1)));             glue_charge(8);
  /* 024C24 */ glue_set<16>(D7, glue_sub<16>(D7, 16));                           glue_charge(8);
  /* 024C28 */ guest_move_d<16>(D0, 0);                                          glue_charge(8);
  /* 024C2C */ A0 = A4 + PasswordDisplayArea::object_block;                     glue_charge(8);
  /* 024C30 */ GLUE_BSR_W(024C30, 0207D6);
  /* 024C34 */ glue_set<16>(D5, glue_add<16>(D5, m68k_read16(A1 + 36)));        glue_charge(12);
  /* 024C38 */ A0 = m68k_read32(A7); A7 += 4;                                    glue_charge(12);
  /* 024C3A */ guest_move_d<16>(D1, 15);                                         glue_charge(8);
  /* 024C3E */ guest_move_d<16>(D2, 0);                                          glue_charge(8);
code:
  /* 024C42 */ row_code();
  /* 024C4E */ GLUE_BSR_W(024C4E, 024A12);
  /* 024C52 */ row_sprite_words();
  /* 024C62 */ GLUE_JSR_L(024C62, 001CE0);
  /* 024C68 */ row_next();
  /* 024C70 */ GLUE_DBRA(1, code);
  /* 024C74 */ GLUE_RTS(0);
}
