// Race palette work, one step per call from the race vertical handler: the
// working palette one step toward race_palettes (queued for CRAM), the two
// player colours (palette colours 26 and 27) computed anew as many steps from
// their start as the fade has run, and the end of the fade once a step
// changed no colour (race_fade_state 0; $FFFF after a closing fade).
// Player 1's colour loop saves D6/D7 around each colour step, player 2's not.
#include "guest/boot/sys.h"
#include "guest/guest_ops.h"
#include "guest/race_loop/race_loop.h"
#include "guest/routines.h"

namespace {

constexpr uint32_t kColour26 = gram::palette_buffer + 0x34;  // $FF017A
constexpr uint32_t kColour27 = gram::palette_buffer + 0x36;  // $FF017C
constexpr uint32_t kTarget26 = gram::race_palettes + 0x34;   // $FF8C32
constexpr uint32_t kTarget27 = gram::race_palettes + 0x36;   // $FF8C34

}  // namespace

void func_00665A() {
  GLUE_ENTER();
  /* 00665A */ A7 = glue_movem_predec(0x00F8, A7, 1);                                  glue_charge(48);  // a0-a4
  /* 00665E */ GLUE_JSR_L(00665E, 0012E8);
  /* 006664 */ A4 = gram::palette_buffer;                                              glue_charge(12);
  /* 00666A */ A0 = gram::race_palettes;                                               glue_charge(12);
  /* 006670 */ A1 = A0 + 32;                                                           glue_charge(8);
  /* 006674 */ A2 = A0 + 64;                                                           glue_charge(8);
  /* 006678 */ A3 = A0 + 96;                                                           glue_charge(8);
  /* 00667C */ glue_set<16>(D0, glue_nz<16>(15));                                      glue_charge(8);
  /* 006680 */ GLUE_JSR_L(006680, 0203E0);
  /* 006686 */ A7 = glue_movem_load(0x1F00, A7, 1);                                    glue_charge(52);  // a0-a4
  /* 00668A */ m68k_write16(A3V(race_fade_step), glue_add<16>(m68k_read16(A3V(race_fade_step)), 1)); glue_charge(16);
  /* 00668E */ glue_set<16>(D6, glue_nz<16>(m68k_read16(A3V(race_fade_step))));        glue_charge(12);
  /* 006692 */ glue_set<16>(D6, glue_sub<16>(D6, 1));                                  glue_charge(4);
  /* 006694 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A3VO(player1_record, gram::pr_colour)))); glue_charge(12);
  /* 006698 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A3VO(player2_record, gram::pr_colour)))); glue_charge(12);
  /* 00669C */ glue_cmp<16>(m68k_read16(A3V(race_fade_mode)), 2);                      glue_charge(16);
  /* 0066A2 */ GLUE_BCC_LOCAL(CC_EQ, l_closing);
  // Opening fade: from black toward each player's colour.
  /* 0066A4 */ glue_set<16>(D7, glue_nz<16>(D6));                                      glue_charge(4);
  /* 0066A6 */ glue_set<16>(D5, glue_nz<16>(D0));                                      glue_charge(4);
  /* 0066A8 */ glue_set<16>(D4, glue_clr());                                           glue_charge(4);
l_open1:
  /* 0066AA */ A7 = glue_movem_predec(0x0300, A7, 0);                                  glue_charge(16);  // d6/d7
  /* 0066AE */ GLUE_JSR_W(0066AE, 00673C);
  /* 0066B2 */ A7 = glue_movem_load(0x00C0, A7, 0);                                    glue_charge(20);  // d6/d7
  /* 0066B6 */ GLUE_DBRA(7, l_open1);
  /* 0066BA */ m68k_write16(kColour26, glue_nz<16>(D4));                              glue_charge(16);
  /* 0066C0 */ m68k_write16(kTarget26, glue_nz<16>(D4));                              glue_charge(16);
  /* 0066C6 */ glue_set<16>(D7, glue_nz<16>(D6));                                      glue_charge(4);
  /* 0066C8 */ glue_set<16>(D5, glue_nz<16>(D1));                                      glue_charge(4);
  /* 0066CA */ glue_set<16>(D4, glue_clr());                                           glue_charge(4);
l_open2:
  /* 0066CC */ GLUE_JSR_W(0066CC, 00673C);
  /* 0066D0 */ GLUE_DBRA(7, l_open2);
  /* 0066D4 */ m68k_write16(kColour27, glue_nz<16>(D4));                              glue_charge(16);
  /* 0066DA */ m68k_write16(kTarget27, glue_nz<16>(D4));                              glue_charge(16);
  /* 0066E0 */ GLUE_BRA_LOCAL(l_queued);
l_closing:
  // Closing fade: from each player's colour toward black.
  /* 0066E2 */ glue_set<16>(D7, glue_nz<16>(D6));                                      glue_charge(4);
  /* 0066E4 */ glue_set<16>(D4, glue_nz<16>(D0));                                      glue_charge(4);
  /* 0066E6 */ glue_set<16>(D5, glue_clr());                                           glue_charge(4);
l_close1:
  /* 0066E8 */ A7 = glue_movem_predec(0x0300, A7, 0);                                  glue_charge(16);  // d6/d7
  /* 0066EC */ GLUE_JSR_W(0066EC, 00673C);
  /* 0066F0 */ A7 = glue_movem_load(0x00C0, A7, 0);                                    glue_charge(20);  // d6/d7
  /* 0066F4 */ GLUE_DBRA(7, l_close1);
  /* 0066F8 */ m68k_write16(kColour26, glue_nz<16>(D4));                              glue_charge(16);
  /* 0066FE */ m68k_write16(kTarget26, glue_nz<16>(D4));                              glue_charge(16);
  /* 006704 */ glue_set<16>(D7, glue_nz<16>(D6));                                      glue_charge(4);
  /* 006706 */ glue_set<16>(D4, glue_nz<16>(D1));                                      glue_charge(4);
  /* 006708 */ glue_set<16>(D5, glue_clr());                                           glue_charge(4);
l_close2:
  /* 00670A */ GLUE_JSR_W(00670A, 00673C);
  /* 00670E */ GLUE_DBRA(7, l_close2);
  /* 006712 */ m68k_write16(kColour27, glue_nz<16>(D4));                              glue_charge(16);
  /* 006718 */ m68k_write16(kTarget27, glue_nz<16>(D4));                              glue_charge(16);
l_queued:
  /* 00671E */ m68k_write8(A3V(palette_queued), glue_scc(CC_T));                      glue_charge(16);
  /* 006722 */ glue_nz<16>(D3);                                                        glue_charge(4);
  /* 006724 */ GLUE_BCC_LOCAL(CC_NE, l_done);
  // No colour changed: the fade is over.
  /* 006726 */ m68k_read16(A3V(race_fade_state)); m68k_write16(A3V(race_fade_state), glue_clr()); glue_charge(16);
  /* 00672A */ glue_cmp<16>(m68k_read16(A3V(race_fade_mode)), 2);                      glue_charge(16);
  /* 006730 */ GLUE_BCC_LOCAL(CC_NE, l_done);
  /* 006732 */ m68k_write16(A3V(race_fade_state), glue_sub<16>(m68k_read16(A3V(race_fade_state)), 1)); glue_charge(16);
l_done:
  /* 006736 */ GLUE_RTS(0);
}
