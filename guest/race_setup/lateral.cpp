// Lateral limit constants of the race: six bound longs from the fixed value
// 68, and the clamps and reference positions of the car steps from the track
// word setup_word_c. The 16-bit shifts overflow as the cartridge's do, and one
// negation is of the low word only, so the first bound long is $FFFF0130.
#include "guest/guest_ops.h"
#include "guest/race_setup/race_setup.h"

namespace {
constexpr uint32_t kSpareWord = 0xFF23D4;  // word cleared with the constants; no reader
}  // namespace

void func_008B32() {
  GLUE_ENTER();
  // the fixed bounds: -(68 x 4) - 32 = -304
  /* 008B32 */ glue_set<16>(D0, glue_nz<16>(68));                              glue_charge(8);
  /* 008B36 */ glue_set<16>(D0, glue_lsl<16>(D0, 2));                          glue_charge(10);
  /* 008B38 */ glue_ext_l(D0);                                                 glue_charge(4);
  /* 008B3A */ D0 = glue_neg<32>(D0);                                          glue_charge(6);
  /* 008B3C */ D0 = glue_sub<32>(D0, 32);                                      glue_charge(16);
  /* 008B42 */ m68k_write32(A3VO(lateral_bounds, 4), glue_nz<32>(D0));         glue_charge(16);
  /* 008B46 */ glue_set<16>(D0, glue_neg<16>(D0));                             glue_charge(4);
  /* 008B48 */ m68k_write32(A3V(lateral_bounds), glue_nz<32>(D0));             glue_charge(16);
  /* 008B4C */ m68k_write32(A3VO(lateral_bounds, 12), glue_nz<32>(m68k_read32(A3V(lateral_bounds))));  glue_charge(28);
  /* 008B52 */ m68k_write32(A3VO(lateral_bounds, 8), glue_nz<32>(m68k_read32(A3VO(lateral_bounds, 4))));  glue_charge(28);
  /* 008B58 */ m68k_write32(A3VO(lateral_bounds, 20), glue_nz<32>(m68k_read32(A3V(lateral_bounds))));  glue_charge(28);
  /* 008B5E */ m68k_write32(A3VO(lateral_bounds, 16), glue_nz<32>(m68k_read32(A3VO(lateral_bounds, 4))));  glue_charge(28);
  /* 008B64 */ m68k_write32(A3VO(lateral_bounds, 16), glue_add<32>(m68k_read32(A3VO(lateral_bounds, 16)), 96));  glue_charge(32);
  /* 008B6C */ m68k_write32(A3VO(lateral_bounds, 20), glue_sub<32>(m68k_read32(A3VO(lateral_bounds, 20)), 96));  glue_charge(32);
  // the track's clamps: w = setup_word_c x 4 within 16 bits, sign-extended
  /* 008B74 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A3V(setup_word_c))));  glue_charge(12);
  /* 008B78 */ glue_set<16>(D0, glue_lsl<16>(D0, 2));                          glue_charge(10);
  /* 008B7A */ glue_ext_l(D0);                                                 glue_charge(4);
  /* 008B7C */ D0 = glue_neg<32>(D0);                                          glue_charge(6);
  /* 008B7E */ D0 = glue_sub<32>(D0, 32);                                      glue_charge(16);
  /* 008B84 */ m68k_write32(A3V(lateral_limit_low), glue_nz<32>(D0));         glue_charge(16);
  /* 008B88 */ D0 = glue_neg<32>(D0);                                          glue_charge(6);
  /* 008B8A */ m68k_write32(A3V(lateral_limit_high), glue_nz<32>(D0));        glue_charge(16);
  /* 008B8E */ D0 = glue_sub<32>(D0, 88);                                      glue_charge(16);
  /* 008B94 */ D0 = glue_add<32>(D0, 16);                                      glue_charge(16);
  /* 008B9A */ D0 = glue_neg<32>(D0);                                          glue_charge(6);
  /* 008B9C */ m68k_write32(A3V(lateral_ref_a), glue_nz<32>(D0));             glue_charge(16);
  /* 008BA0 */ m68k_read16(guest_a3(gram::a3_disp(kSpareWord))); m68k_write16(guest_a3(gram::a3_disp(kSpareWord)), glue_clr());  glue_charge(16);
  /* 008BA4 */ D0 = glue_sub<32>(D0, 48);                                      glue_charge(16);
  /* 008BAA */ m68k_write32(A3V(lateral_ref_b), glue_nz<32>(D0));             glue_charge(16);
  /* 008BAE */ GLUE_RTS(0);
}
