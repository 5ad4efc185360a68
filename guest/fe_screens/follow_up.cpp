// The follow-up screens' per-frame steps: sprite set-ups and refreshes, their
// draws, the scroll steps of screens 1 and 2 and screen 2's move step. A4 is
// FollowUpWork throughout; a refresh queues the sprite table for VRAM $A800
// only when it holds a sprite.
#include "guest/boot/display.h"
#include "guest/boot/sys.h"
#include "guest/fe_helpers/fe_helpers.h"
#include "guest/fe_screens/fe_screens.h"
#include "guest/guest_ops.h"

namespace {

constexpr uint32_t kFrameYOffsets = 0x022A86;  // ROM: five y offset bytes of the movers' objects 3-7

// D6.w := column, D7.w := row, each times 8 plus 128 (cell to sprite coordinates).
inline void cell_origin(uint16_t column, uint16_t row) {
  glue_set<16>(D6, glue_nz<16>(column));                                     glue_charge(8);
  glue_set<16>(D7, glue_nz<16>(row));                                        glue_charge(8);
  glue_set<16>(D6, glue_lsl<16>(D6, 3));                                     glue_charge(12);
  glue_set<16>(D7, glue_lsl<16>(D7, 3));                                     glue_charge(12);
  glue_set<16>(D6, glue_add<16>(D6, 128));                                   glue_charge(8);
  glue_set<16>(D7, glue_add<16>(D7, 128));                                   glue_charge(8);
}

// D0.w := 0, D1.w := vblank_counter, BTST #4,D1: Z clear when object 1 is due.
inline void blink_test() {
  glue_set<16>(D0, glue_nz<16>(0));                                          glue_charge(8);
  glue_set<16>(D1, glue_nz<16>(m68k_read16(gram::vblank_counter)));          glue_charge(16);
  glue_btst(D1, 4);                                                          glue_charge(10);
}

// ((D AND mask) << shift) - base, the scroll words of screens 1 and 2.
inline void scroll_word(uint32_t& d, uint16_t mask, uint32_t shift, uint16_t base, uint32_t offset) {
  glue_set<16>(d, glue_nz<16>(d & mask));                                    glue_charge(8);
  glue_set<16>(d, glue_lsl<16>(d, shift));                                   glue_charge(6 + 2 * shift);
  glue_set<16>(d, glue_sub<16>(d, base));                                    glue_charge(8);
  m68k_write16(A4 + offset, glue_nz<16>(d));                                 glue_charge(12);
}

}  // namespace

// Screen 0's sprites, once: the pool emptied, objects drawn at cell (0, 3),
// the table queued. D5.w kept.
void func_0222F2() {
  GLUE_ENTER();
  /* 0222F2 */ A2 = A4 + FollowUpWork::s0_pool;                             glue_charge(8);
  /* 0222F6 */ GLUE_JSR_L(0222F6, 001C82);
  /* 0222FC */ cell_origin(0, 3);
  /* 022310 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D5));                  glue_charge(8);
  /* 022312 */ GLUE_BSR_W(022312, 022340);
  /* 022316 */ glue_set<16>(D5, glue_nz<16>(m68k_read16(A7))); A7 += 2;    glue_charge(8);
  /* 022318 */ A0 = A4 + FollowUpWork::s0_sprites;                          glue_charge(8);
  /* 02231C */ GLUE_JSR_L(02231C, 001D1A);
  /* 022322 */ A0 = A4 + FollowUpWork::s0_sprites;                          glue_charge(8);
  /* 022326 */ glue_set<16>(D0, glue_nz<16>(D7));                           glue_charge(4);
  /* 022328 */ GLUE_BCC_LOCAL(CC_NE, queue);
  /* 02232A */ GLUE_RTS(0);
queue:
  /* 02232C */ glue_set<16>(D0, glue_lsl<16>(D0, 2));                       glue_charge(10);
  /* 02232E */ glue_set<16>(D1, glue_nz<16>(0xA800));                       glue_charge(8);
  /* 022332 */ D2 = glue_nz<32>(0x00804000);                                glue_charge(12);
  /* 022338 */ GLUE_JSR_L(022338, 001272);
  /* 02233E */ GLUE_RTS(0);
}

// Screen 0's draw: objects 0 and 1 on palette line 2, object 2 on line 3,
// all at the origin. D5.w kept.
void func_022340() {
  GLUE_ENTER();
  /* 022340 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D5));                  glue_charge(8);
  /* 022342 */ glue_set<16>(D5, glue_add<16>(D5, 0x4000));                  glue_charge(8);
  /* 022346 */ glue_set<16>(D0, glue_nz<16>(0));                            glue_charge(8);
  /* 02234A */ A0 = A4 + FollowUpWork::s0_objects;                          glue_charge(8);
  /* 02234E */ GLUE_BSR_W(02234E, 0206AE);
  /* 022352 */ glue_set<16>(D0, glue_nz<16>(1));                            glue_charge(8);
  /* 022356 */ A0 = A4 + FollowUpWork::s0_objects;                          glue_charge(8);
  /* 02235A */ GLUE_BSR_W(02235A, 0206AE);
  /* 02235E */ glue_set<16>(D5, glue_nz<16>(m68k_read16(A7))); A7 += 2;    glue_charge(8);
  /* 022360 */ glue_set<16>(D5, glue_add<16>(D5, 0x6000));                  glue_charge(8);
  /* 022364 */ glue_set<16>(D0, glue_nz<16>(2));                            glue_charge(8);
  /* 022368 */ A0 = A4 + FollowUpWork::s0_objects;                          glue_charge(8);
  /* 02236C */ GLUE_BSR_W(02236C, 0206AE);
  /* 022370 */ GLUE_RTS(0);
}

// Screen 1's scroll: vertical -64 or 192 by bit 3 of vblank_counter,
// horizontal -32 or 224 by bit 4.
void func_022610() {
  GLUE_ENTER();
  /* 022610 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(gram::vblank_counter)));  glue_charge(16);
  /* 022616 */ glue_set<16>(D0, glue_lsr<16>(D0, 3));                       glue_charge(12);
  /* 022618 */ glue_set<16>(D1, glue_nz<16>(D0));                           glue_charge(4);
  /* 02261A */ scroll_word(D0, 1, 8, 0x40, FollowUpWork::s1_vscroll);
  /* 022628 */ scroll_word(D1, 2, 7, 0x20, FollowUpWork::s1_hscroll);
  /* 022636 */ GLUE_RTS(0);
}

// Screen 1's sprite refresh at cell (4, 2). D5.w kept.
void func_022638() {
  GLUE_ENTER();
  /* 022638 */ A2 = A4 + FollowUpWork::s1_pool;                             glue_charge(8);
  /* 02263C */ GLUE_JSR_L(02263C, 001C82);
  /* 022642 */ cell_origin(4, 2);
  /* 022656 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D5));                  glue_charge(8);
  /* 022658 */ GLUE_BSR_W(022658, 022686);
  /* 02265C */ glue_set<16>(D5, glue_nz<16>(m68k_read16(A7))); A7 += 2;    glue_charge(8);
  /* 02265E */ A0 = A4 + FollowUpWork::s1_sprites;                          glue_charge(8);
  /* 022662 */ GLUE_JSR_L(022662, 001D1A);
  /* 022668 */ A0 = A4 + FollowUpWork::s1_sprites;                          glue_charge(8);
  /* 02266C */ glue_set<16>(D0, glue_nz<16>(D7));                           glue_charge(4);
  /* 02266E */ GLUE_BCC_LOCAL(CC_NE, queue);
  /* 022670 */ GLUE_RTS(0);
queue:
  /* 022672 */ glue_set<16>(D0, glue_lsl<16>(D0, 2));                       glue_charge(10);
  /* 022674 */ glue_set<16>(D1, glue_nz<16>(0xA800));                       glue_charge(8);
  /* 022678 */ D2 = glue_nz<32>(0x00804000);                                glue_charge(12);
  /* 02267E */ GLUE_JSR_L(02267E, 001272);
  /* 022684 */ GLUE_RTS(0);
}

// Screen 1's draw: object 2 on palette line 1, then object 0 or 1 by bit 4
// of vblank_counter. D5.w kept.
void func_022686() {
  GLUE_ENTER();
  /* 022686 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D5));                  glue_charge(8);
  /* 022688 */ glue_set<16>(D5, glue_add<16>(D5, 0x2000));                  glue_charge(8);
  /* 02268C */ glue_set<16>(D0, glue_nz<16>(2));                            glue_charge(8);
  /* 022690 */ A0 = A4 + FollowUpWork::s1_objects;                          glue_charge(8);
  /* 022694 */ GLUE_BSR_W(022694, 0206AE);
  /* 022698 */ glue_set<16>(D5, glue_nz<16>(m68k_read16(A7))); A7 += 2;    glue_charge(8);
  /* 02269A */ blink_test();
  /* 0226A8 */ GLUE_BCC_LOCAL(CC_EQ, draw);
  /* 0226AA */ glue_set<16>(D0, glue_nz<16>(1));                            glue_charge(8);
draw:
  /* 0226AE */ A0 = A4 + FollowUpWork::s1_objects;                          glue_charge(8);
  /* 0226B2 */ GLUE_BSR_W(0226B2, 0206AE);
  /* 0226B6 */ GLUE_RTS(0);
}

// Screen 2's move step, on even vblank_counter values only: the left mover
// one pixel right until x = 132 (then arrival bit 0), the right mover one
// pixel left until x = 200 (then bit 1); each moving mover takes object
// 3 + (n >> 3) mod 5 and that object's y offset, n = vblank_counter + 15 for
// the left one and vblank_counter for the right one.
void func_022A04() {
  GLUE_ENTER();
  /* 022A04 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(gram::vblank_counter)));  glue_charge(16);
  /* 022A0A */ glue_btst(D1, 0);                                            glue_charge(10);
  /* 022A0E */ GLUE_BCC_LOCAL(CC_NE, done);
  /* 022A10 */ glue_cmp<16>(m68k_read16(A4 + FollowUpWork::left_x), FollowUpWork::left_stop);  glue_charge(16);
  /* 022A16 */ GLUE_BCC_LOCAL(CC_NE, move_left);
  /* 022A18 */ m68k_write16(A4, glue_nz<16>(m68k_read16(A4) | 1));          glue_charge(16);
  /* 022A1C */ GLUE_BRA_LOCAL(right);
move_left:
  /* 022A1E */ m68k_write16(A4 + FollowUpWork::left_x, glue_add<16>(m68k_read16(A4 + FollowUpWork::left_x), 1));  glue_charge(16);
  /* 022A22 */ glue_set<16>(D0, glue_nz<16>(3));                            glue_charge(8);
  /* 022A26 */ D1 = glue_nz<32>(0);                                         glue_charge(4);
  /* 022A28 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(gram::vblank_counter)));  glue_charge(16);
  /* 022A2E */ glue_set<16>(D1, glue_add<16>(D1, 15));                      glue_charge(8);
  /* 022A32 */ glue_set<16>(D1, glue_lsr<16>(D1, 3));                       glue_charge(12);
  /* 022A34 */ D1 = glue_divu(0x022A34, D1, 5);                             glue_charge(144);
  /* 022A38 */ glue_swap(D1);                                               glue_charge(4);
  /* 022A3A */ glue_set<16>(D2, glue_nz<16>(0));                            glue_charge(8);
  /* 022A3E */ glue_set<8>(D2, glue_nz<8>(m68k_read8(kFrameYOffsets + glue_sext16(D1))));  glue_charge(14);
  /* 022A42 */ m68k_write16(A4 + FollowUpWork::left_y, glue_nz<16>(D2));    glue_charge(12);
  /* 022A46 */ glue_set<16>(D0, glue_add<16>(D0, D1));                      glue_charge(4);
  /* 022A48 */ m68k_write16(A4 + FollowUpWork::left_object, glue_nz<16>(D0));  glue_charge(12);
right:
  /* 022A4C */ glue_cmp<16>(m68k_read16(A4 + FollowUpWork::right_x), FollowUpWork::right_stop);  glue_charge(16);
  /* 022A52 */ GLUE_BCC_LOCAL(CC_NE, move_right);
  /* 022A54 */ m68k_write16(A4, glue_nz<16>(m68k_read16(A4) | 2));          glue_charge(16);
  /* 022A58 */ GLUE_RTS(0);
move_right:
  /* 022A5A */ m68k_write16(A4 + FollowUpWork::right_x, glue_sub<16>(m68k_read16(A4 + FollowUpWork::right_x), 1));  glue_charge(16);
  /* 022A5E */ glue_set<16>(D0, glue_nz<16>(3));                            glue_charge(8);
  /* 022A62 */ D1 = glue_nz<32>(0);                                         glue_charge(4);
  /* 022A64 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(gram::vblank_counter)));  glue_charge(16);
  /* 022A6A */ glue_set<16>(D1, glue_lsr<16>(D1, 3));                       glue_charge(12);
  /* 022A6C */ D1 = glue_divu(0x022A6C, D1, 5);                             glue_charge(144);
  /* 022A70 */ glue_swap(D1);                                               glue_charge(4);
  /* 022A72 */ glue_set<16>(D2, glue_nz<16>(0));                            glue_charge(8);
  /* 022A76 */ glue_set<8>(D2, glue_nz<8>(m68k_read8(kFrameYOffsets + glue_sext16(D1))));  glue_charge(14);
  /* 022A7A */ m68k_write16(A4 + FollowUpWork::right_y, glue_nz<16>(D2));   glue_charge(12);
  /* 022A7E */ glue_set<16>(D0, glue_add<16>(D0, D1));                      glue_charge(4);
  /* 022A80 */ m68k_write16(A4 + FollowUpWork::right_object, glue_nz<16>(D0));  glue_charge(12);
done:
  /* 022A84 */ GLUE_RTS(0);
}

// Screen 2's scroll, twice as fast as screen 1's: vertical -72 or 184 by
// bit 2 of vblank_counter, horizontal -32 or 224 by bit 3.
void func_022A90() {
  GLUE_ENTER();
  /* 022A90 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(gram::vblank_counter)));  glue_charge(16);
  /* 022A96 */ glue_set<16>(D0, glue_lsr<16>(D0, 2));                       glue_charge(10);
  /* 022A98 */ glue_set<16>(D1, glue_nz<16>(D0));                           glue_charge(4);
  /* 022A9A */ scroll_word(D0, 1, 8, 72, FollowUpWork::s2_vscroll);
  /* 022AA8 */ scroll_word(D1, 2, 7, 32, FollowUpWork::s2_hscroll);
  /* 022AB6 */ GLUE_RTS(0);
}

// Screen 2's sprite refresh at cell (4, 3). D5.w kept.
void func_022AB8() {
  GLUE_ENTER();
  /* 022AB8 */ A2 = A4 + FollowUpWork::s2_pool;                             glue_charge(8);
  /* 022ABC */ GLUE_JSR_L(022ABC, 001C82);
  /* 022AC2 */ cell_origin(4, 3);
  /* 022AD6 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D5));                  glue_charge(8);
  /* 022AD8 */ GLUE_BSR_W(022AD8, 022B06);
  /* 022ADC */ glue_set<16>(D5, glue_nz<16>(m68k_read16(A7))); A7 += 2;    glue_charge(8);
  /* 022ADE */ A0 = A4 + FollowUpWork::s2_sprites;                          glue_charge(8);
  /* 022AE2 */ GLUE_JSR_L(022AE2, 001D1A);
  /* 022AE8 */ A0 = A4 + FollowUpWork::s2_sprites;                          glue_charge(8);
  /* 022AEC */ glue_set<16>(D0, glue_nz<16>(D7));                           glue_charge(4);
  /* 022AEE */ GLUE_BCC_LOCAL(CC_NE, queue);
  /* 022AF0 */ GLUE_RTS(0);
queue:
  /* 022AF2 */ glue_set<16>(D0, glue_lsl<16>(D0, 2));                       glue_charge(10);
  /* 022AF4 */ glue_set<16>(D1, glue_nz<16>(0xA800));                       glue_charge(8);
  /* 022AF8 */ D2 = glue_nz<32>(0x00804000);                                glue_charge(12);
  /* 022AFE */ GLUE_JSR_L(022AFE, 001272);
  /* 022B04 */ GLUE_RTS(0);
}
