// The race vertical handler's colour work: the colour step puts the player
// colour words the palette work left in palette_buffer where the race picture
// takes them from (player 1's straight into CRAM colour 26, player 2's in a
// two-player race into the four scanline tables at player 2's part); the
// palette fade step moves one colour word one level per component toward a
// target, on registers only.
#include "guest/guest_ops.h"
#include "guest/race_display/race_display.h"
#include "guest/sprites/span.h"

namespace {

constexpr uint32_t kColour26 = gram::palette_buffer + 0x34;  // $FF017A: player 1's colour word
constexpr uint32_t kColour27 = gram::palette_buffer + 0x36;  // $FF017C: player 2's colour word
constexpr uint32_t kCramColour26 = 0xC0340000;                // CRAM write at $34

}  // namespace

// Leaves D0.W the last colour word handled and, with two players, A0 at the
// word written in the table at scanline_table3_ptr.
void func_005218() {
  GLUE_ENTER();
  /* 005218 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(kColour26)));                          glue_charge(16);
  /* 00521E */ m68k_write32(A6 + 4, glue_nz<32>(kCramColour26));                                glue_charge(24);
  /* 005226 */ m68k_write16(A6, glue_nz<16>(D0));                                               glue_charge(8);
  /* 005228 */ m68k_write16(A3VO(player1_record, gram::pr_colour_shown), glue_nz<16>(D0));      glue_charge(12);
  /* 00522C */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                                  glue_charge(12);
  /* 005230 */ GLUE_BCC_LOCAL(CC_EQ, l_done);
  /* 005232 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(kColour27)));                          glue_charge(16);
  /* 005238 */ A0 = m68k_read32(A3V(hint_table_ptr));                                           glue_charge(16);
  /* 00523C */ A0 += m68k_read32(A3V(split_entry_offset));                                      glue_charge(18);
  /* 005240 */ m68k_write16(A0, glue_nz<16>(D0));                                               glue_charge(8);
  /* 005242 */ A0 = m68k_read32(A3V(scanline_table_ptr));                                       glue_charge(16);
  /* 005246 */ A0 += m68k_read32(A3V(split_entry_offset));                                      glue_charge(18);
  /* 00524A */ m68k_write16(A0, glue_nz<16>(D0));                                               glue_charge(8);
  /* 00524C */ A0 = m68k_read32(A3V(scanline_table4_ptr));                                      glue_charge(16);
  /* 005250 */ A0 += m68k_read32(A3V(split_entry_offset));                                      glue_charge(18);
  /* 005254 */ m68k_write16(A0, glue_nz<16>(D0));                                               glue_charge(8);
  /* 005256 */ A0 = m68k_read32(A3V(scanline_table3_ptr));                                      glue_charge(16);
  /* 00525A */ A0 += m68k_read32(A3V(split_entry_offset));                                      glue_charge(18);
  /* 00525E */ m68k_write16(A0, glue_nz<16>(D0));                                               glue_charge(8);
  /* 005260 */ m68k_write16(A3VO(player2_record, gram::pr_colour_shown), glue_nz<16>(D0));      glue_charge(12);
l_done:
  /* 005264 */ GLUE_RTS(0);
}

// D4.W the current colour, D5.W the target; only the low words change. When
// the masked colours differ: D4.W = D0.W the stepped colour, D2.W the target's
// red, D6.W the masked current colour, N and Z from the result.
void func_00673C() {
  GLUE_ENTER();
  {
    const SpriteSpan s = span_begin(3, 20);
    /* 00673C */ glue_set<16>(D4, glue_nz<16>(D4 & 0x0EEE));                                    span_step(s, 8);
    /* 006740 */ glue_set<16>(D5, glue_nz<16>(D5 & 0x0EEE));                                    span_step(s, 8);
    /* 006744 */ glue_cmp<16>(D5, D4);                                                          span_step(s, 4);
    span_end(s);
  }
  /* 006746 */ GLUE_BCC_LOCAL(CC_EQ, l_done);  // at the target already
  // Blue.
  {
    const SpriteSpan s = span_begin(6, 32);
    /* 006748 */ glue_set<16>(D6, glue_nz<16>(D4));                                             span_step(s, 4);
    /* 00674A */ glue_set<16>(D4, glue_nz<16>(D4 & 0x0E00));                                    span_step(s, 8);
    /* 00674E */ glue_set<16>(D0, glue_nz<16>(D4));                                             span_step(s, 4);
    /* 006750 */ glue_set<16>(D2, glue_nz<16>(D5));                                             span_step(s, 4);
    /* 006752 */ glue_set<16>(D2, glue_nz<16>(D2 & 0x0E00));                                    span_step(s, 8);
    /* 006756 */ glue_cmp<16>(D4, D2);                                                          span_step(s, 4);
    span_end(s);
  }
  /* 006758 */ GLUE_BCC_LOCAL(CC_EQ, l_green);
  /* 00675A */ GLUE_BCC_LOCAL(CC_MI, l_blue_up);
  /* 00675C */ glue_set<16>(D0, glue_sub<16>(D0, 0x0200));                                      glue_charge(8);
  /* 006760 */ GLUE_BRA_LOCAL(l_green);
l_blue_up:
  /* 006762 */ glue_set<16>(D0, glue_add<16>(D0, 0x0200));                                      glue_charge(8);
l_green:
  {
    const SpriteSpan s = span_begin(6, 32);
    /* 006766 */ glue_set<16>(D2, glue_nz<16>(D5));                                             span_step(s, 4);
    /* 006768 */ glue_set<16>(D2, glue_nz<16>(D2 & 0x00E0));                                    span_step(s, 8);
    /* 00676C */ glue_set<16>(D4, glue_nz<16>(D6));                                             span_step(s, 4);
    /* 00676E */ glue_set<16>(D4, glue_nz<16>(D4 & 0x00E0));                                    span_step(s, 8);
    /* 006772 */ glue_set<16>(D0, glue_nz<16>(D0 | D4));                                        span_step(s, 4);
    /* 006774 */ glue_cmp<16>(D4, D2);                                                          span_step(s, 4);
    span_end(s);
  }
  /* 006776 */ GLUE_BCC_LOCAL(CC_EQ, l_red);
  /* 006778 */ GLUE_BCC_LOCAL(CC_MI, l_green_up);
  /* 00677A */ glue_set<16>(D0, glue_sub<16>(D0, 0x0020));                                      glue_charge(8);
  /* 00677E */ GLUE_BRA_LOCAL(l_red);
l_green_up:
  /* 006780 */ glue_set<16>(D0, glue_add<16>(D0, 0x0020));                                      glue_charge(8);
l_red:
  {
    const SpriteSpan s = span_begin(6, 32);
    /* 006784 */ glue_set<16>(D2, glue_nz<16>(D5));                                             span_step(s, 4);
    /* 006786 */ glue_set<16>(D2, glue_nz<16>(D2 & 0x000E));                                    span_step(s, 8);
    /* 00678A */ glue_set<16>(D4, glue_nz<16>(D6));                                             span_step(s, 4);
    /* 00678C */ glue_set<16>(D4, glue_nz<16>(D4 & 0x000E));                                    span_step(s, 8);
    /* 006790 */ glue_set<16>(D0, glue_nz<16>(D0 | D4));                                        span_step(s, 4);
    /* 006792 */ glue_cmp<16>(D4, D2);                                                          span_step(s, 4);
    span_end(s);
  }
  /* 006794 */ GLUE_BCC_LOCAL(CC_EQ, l_store);
  /* 006796 */ GLUE_BCC_LOCAL(CC_MI, l_red_up);
  /* 006798 */ glue_set<16>(D0, glue_sub<16>(D0, 2));                                           glue_charge(4);
  /* 00679A */ GLUE_BRA_LOCAL(l_store);
l_red_up:
  /* 00679C */ glue_set<16>(D0, glue_add<16>(D0, 2));                                           glue_charge(4);
l_store:
  /* 00679E */ glue_set<16>(D4, glue_nz<16>(D0));                                               glue_charge(4);
l_done:
  /* 0067A0 */ GLUE_RTS(0);
}
