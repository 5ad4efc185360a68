// The draw of the third follow-up screen: a still object, two movers (the
// second mirrored about its x) and an object alternating every 16 frames.
// The movers' x words are screen x; the draw adds the sprite offset of 128.
#include "guest/boot/display.h"
#include "guest/boot/sys.h"
#include "guest/fe_helpers/fe_helpers.h"
#include "guest/fe_screens/fe_screens.h"
#include "guest/guest_ops.h"

namespace {

constexpr uint32_t kPieceWidths = 0x022BCE;  // ROM: 4-byte rows by sprite size, the first word the width in pixels

}  // namespace

// A2 = the SpritePool, A4 = FollowUpWork, D5.w = attribute base, D6/D7 = the
// origin. D5-D7 come back from words (sign-extended); A0 = the object block.
void func_022B06() {
  GLUE_ENTER();
  /* 022B06 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D5));                       glue_charge(8);
  /* 022B08 */ glue_set<16>(D5, glue_add<16>(D5, 0x2000));                       glue_charge(8);
  /* 022B0C */ glue_set<16>(D0, glue_nz<16>(2));                                 glue_charge(8);
  /* 022B10 */ A0 = A4 + FollowUpWork::objects;                                  glue_charge(8);
  /* 022B14 */ GLUE_BSR_W(022B14, 0206AE);
  /* 022B18 */ glue_set<16>(D5, glue_nz<16>(m68k_read16(A7))); A7 += 2;         glue_charge(8);
  /* 022B1A */ A7 = glue_movem_predec(0x0700, A7, 0);                            glue_charge(20);  // d5-d7 (words)
  /* 022B1E */ glue_set<16>(D5, glue_add<16>(D5, 0x2000));                       glue_charge(8);
  /* 022B22 */ glue_set<16>(D7, glue_add<16>(D7, 32));                           glue_charge(8);
  /* 022B26 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D7));                       glue_charge(8);
  // The right mover, drawn as it is.
  /* 022B28 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A4 + FollowUpWork::right_object)));  glue_charge(12);
  /* 022B2C */ glue_set<16>(D6, glue_nz<16>(m68k_read16(A4 + FollowUpWork::right_x)));       glue_charge(12);
  /* 022B30 */ glue_set<16>(D6, glue_add<16>(D6, FollowUpWork::sprite_offset));               glue_charge(8);
  /* 022B34 */ glue_set<16>(D7, glue_add<16>(D7, m68k_read16(A4 + FollowUpWork::right_y)));  glue_charge(12);
  /* 022B38 */ A0 = A4 + FollowUpWork::objects;                                  glue_charge(8);
  /* 022B3C */ GLUE_BSR_W(022B3C, 0206AE);
  // The left mover, mirrored.
  /* 022B40 */ glue_set<16>(D7, glue_nz<16>(m68k_read16(A7))); A7 += 2;         glue_charge(8);
  /* 022B42 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A4 + FollowUpWork::left_object)));   glue_charge(12);
  /* 022B46 */ glue_set<16>(D6, glue_nz<16>(m68k_read16(A4 + FollowUpWork::left_x)));        glue_charge(12);
  /* 022B4A */ glue_set<16>(D6, glue_add<16>(D6, FollowUpWork::sprite_offset));               glue_charge(8);
  /* 022B4E */ glue_set<16>(D7, glue_add<16>(D7, m68k_read16(A4 + FollowUpWork::left_y)));   glue_charge(12);
  /* 022B52 */ A0 = A4 + FollowUpWork::objects;                                  glue_charge(8);
  /* 022B56 */ GLUE_BSR_W(022B56, 022B7C);
  /* 022B5A */ A7 = glue_movem_load(0x00E0, A7, 0);                              glue_charge(24);  // d5-d7 (words)
  // Object 0, or 1 while bit 4 of vblank_counter is set.
  /* 022B5E */ glue_set<16>(D0, glue_nz<16>(0));                                 glue_charge(8);
  /* 022B62 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(gram::vblank_counter))); glue_charge(16);
  /* 022B68 */ glue_btst(D1, 4);                                                 glue_charge(10);
  /* 022B6C */ GLUE_BCC_LOCAL(CC_EQ, blink);
  /* 022B6E */ glue_set<16>(D0, glue_nz<16>(1));                                 glue_charge(8);
blink:
  /* 022B72 */ A0 = A4 + FollowUpWork::objects;                                  glue_charge(8);
  /* 022B76 */ GLUE_BSR_W(022B76, 0206AE);
  /* 022B7A */ GLUE_RTS(0);
}

// Object D0.w of the block at A0 mirrored about x = D6: each piece with the
// flip bit set (not toggled) and placed at D6 - (width + x offset). D0.w and
// A0 kept.
void func_022B7C() {
  GLUE_ENTER();
  /* 022B7C */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D0));                       glue_charge(8);
  /* 022B7E */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A0));                       glue_charge(12);
  /* 022B80 */ glue_set<16>(D1, glue_nz<16>(D0));                                glue_charge(4);
  /* 022B82 */ glue_set<16>(D1, glue_add<16>(D1, D1));                           glue_charge(4);
  /* 022B84 */ glue_set<16>(D0, glue_lsl<16>(D0, 2));                            glue_charge(10);
  /* 022B86 */ glue_set<16>(D0, glue_add<16>(D0, D1));                           glue_charge(4);
  /* 022B88 */ glue_set<16>(D0, glue_add<16>(D0, 8));                            glue_charge(4);
  /* 022B8A */ A0 += glue_sext16(D0);                                            glue_charge(12);
  /* 022B8E */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A0))); A0 += 2;         glue_charge(8);
  /* 022B90 */ A0 = m68k_read32(A0);                                             glue_charge(12);
  /* 022B92 */ A0 += m68k_read32(A7);                                            glue_charge(14);
  /* 022B94 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                            glue_charge(4);
piece:
  /* 022B96 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D0));                       glue_charge(8);
  /* 022B98 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A0))); A0 += 2;         glue_charge(8);
  /* 022B9A */ glue_set<16>(D1, glue_add<16>(D1, D7));                           glue_charge(4);
  /* 022B9C */ glue_set<16>(D2, glue_nz<16>(m68k_read16(A0))); A0 += 2;         glue_charge(8);
  /* 022B9E */ glue_set<16>(D2, glue_nz<16>(D2 & 0xFF00));                       glue_charge(8);
  /* 022BA2 */ glue_set<16>(D3, glue_nz<16>(m68k_read16(A0))); A0 += 2;         glue_charge(8);
  /* 022BA4 */ glue_set<16>(D3, glue_add<16>(D3, D5));                           glue_charge(4);
  /* 022BA6 */ D3 = glue_bset(D3, 11);                                           glue_charge(12);
  /* 022BAA */ glue_set<16>(D4, glue_nz<16>(D2));                                glue_charge(4);
  /* 022BAC */ glue_set<16>(D4, glue_lsr<16>(D4, 6));                            glue_charge(18);
  /* 022BAE */ glue_set<16>(D4, glue_nz<16>(D4 & 0x00FC));                       glue_charge(8);
  /* 022BB2 */ glue_set<16>(D4, glue_nz<16>(m68k_read16(kPieceWidths + glue_sext16(D4))));  glue_charge(14);
  /* 022BB6 */ glue_set<16>(D4, glue_add<16>(D4, m68k_read16(A0))); A0 += 2;   glue_charge(8);
  /* 022BB8 */ glue_set<16>(D4, glue_neg<16>(D4));                               glue_charge(4);
  /* 022BBA */ glue_set<16>(D4, glue_add<16>(D4, D6));                           glue_charge(4);
  /* 022BBC */ GLUE_JSR_L(022BBC, 001CE0);
  /* 022BC2 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A7))); A7 += 2;         glue_charge(8);
  /* 022BC4 */ GLUE_DBRA(0, piece);
  /* 022BC8 */ A0 = m68k_read32(A7); A7 += 4;                                    glue_charge(12);
  /* 022BCA */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A7))); A7 += 2;         glue_charge(8);
  /* 022BCC */ GLUE_RTS(0);
}
