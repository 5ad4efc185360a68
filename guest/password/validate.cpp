// The validation of an entered password: every position filled, then the
// decoded field sum equal to the decoded check, a title option of at most 2
// and a track group not below the record's lowest acceptable group (both
// compared signed), in this order. The game layer traces both exits at the
// hook sites before their returns.
#include "guest/password/password.h"
#include "guest/guest_ops.h"
#include "guest/sprites/span.h"

// A0 = the record. D0.W = 1 accepted, 0 refused (its upper word kept). After
// a full check D7.W = the decoded field sum; after an empty position D7.W =
// 15 - its index and nothing was decoded. A0 kept.
void func_023594() {
  GLUE_ENTER();
  {
    const SpriteSpan s = span_begin(2, 12);
    /* 023594 */ A1 = A0;                                                                           span_step(s, 4);
    /* 023596 */ guest_move_d<16>(D7, 15);                                                          span_step(s, 8);
    span_end(s);
  }
l_position:
  /* 02359A */ glue_nz<8>(m68k_read8(A1)); A1 += 1;                                                 glue_charge(8);
  /* 02359C */ GLUE_BCC_LOCAL(CC_EQ, l_refuse);
  /* 02359E */ GLUE_DBRA(7, l_position);
  /* 0235A2 */ GLUE_BSR_S(0235A2, 023586);
  /* 0235A4 */ glue_cmp<16>(D7, m68k_read16(A0 + PasswordWork::check));                             glue_charge(12);
  /* 0235A8 */ GLUE_BCC_LOCAL(CC_NE, l_refuse);
  /* 0235AA */ glue_cmp<16>(m68k_read16(A0 + PasswordWork::title_option), 2);                       glue_charge(16);
  /* 0235B0 */ GLUE_BCC_LOCAL(CC_GT, l_refuse);
  /* 0235B2 */ guest_move_d<16>(D0, m68k_read16(A0 + PasswordWork::min_group));                     glue_charge(12);
  /* 0235B6 */ glue_cmp<16>(D0, m68k_read16(A0 + PasswordWork::track_group));                       glue_charge(12);
  /* 0235BA */ GLUE_BCC_LOCAL(CC_GT, l_refuse);
  /* 0235BC */ guest_move_d<16>(D0, 1);                                                             glue_charge(8);
  /* 0235C0 */ GLUE_HOOK(0235C0);
  /* 0235C0 */ GLUE_RTS(0);
l_refuse:
  /* 0235C2 */ glue_set<16>(D0, glue_clr());                                                        glue_charge(4);
  /* 0235C4 */ GLUE_HOOK(0235C4);
  /* 0235C4 */ GLUE_RTS(0);
}
