// Road-object pass of the view passes: the object words of the ten track
// segments around the car into view_strip_list, the first and last group with
// the words outside the window blanked, two marker objects counted; with no
// marker in the window at most one fill is prepared for the per-line view
// steps, chosen by the OR of the segments' flag words: a peak or trough scan
// over the player's road_line_tables, or a walk over road_line_list and the
// road table.
#include "guest/guest_ops.h"
#include "guest/race_loop/race_loop.h"
#include "guest/routines.h"

namespace {

// 16 words of the cartridge within func_009612's code: the fill's scroll
// offset for the top four bits of the best line's word c.
constexpr uint32_t kFillScrollTable = 0x009716;

GLUE_INLINE void set_road_flag(uint32_t bit) {
  const uint32_t a = A3V(road_object_flags);
  m68k_write8(a, glue_bset(m68k_read8(a), bit & 7));
}

}  // namespace

// Group copy: D0.w leading words of the first group blanked, D6.w + 1 groups.
void func_0095BC() {
  GLUE_ENTER();
  /* 0095BC */ glue_nz<16>(D0);                                                       glue_charge(4);
  /* 0095BE */ GLUE_BCC_LOCAL(CC_EQ, l_0095E0);
  /* 0095C0 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                                 glue_charge(4);
  /* 0095C2 */ GLUE_BCC_LOCAL(CC_EQ, l_0095D0);
  /* 0095C4 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                                 glue_charge(4);
  /* 0095C6 */ GLUE_BCC_LOCAL(CC_EQ, l_0095D8);
  // Three or more: the whole group blank, word +2 not tested.
  /* 0095C8 */ A0 -= 4; m68k_read32(A0); m68k_write32(A0, glue_clr());               glue_charge(22);
  /* 0095CA */ A0 -= 4; m68k_read32(A0); m68k_write32(A0, glue_clr());               glue_charge(22);
  /* 0095CC */ A1 -= 6;                                                               glue_charge(8);
  /* 0095CE */ GLUE_BRA_LOCAL(l_009604);
  // One: word +6 blank, word +4 copied.
l_0095D0:
  /* 0095D0 */ A0 -= 4; m68k_read32(A0); m68k_write32(A0, glue_clr());               glue_charge(22);
  /* 0095D2 */ A1 -= 2;                                                               glue_charge(8);
  /* 0095D4 */ A1 -= 2; { const uint32_t w = m68k_read16(A1); A0 -= 2; m68k_write16(A0, glue_nz<16>(w)); } glue_charge(14);
  /* 0095D6 */ GLUE_BRA_LOCAL(l_0095E4);
  // Two: words +6 and +4 blank.
l_0095D8:
  /* 0095D8 */ A0 -= 2; m68k_read16(A0); m68k_write16(A0, glue_clr());               glue_charge(14);
  /* 0095DA */ A0 -= 4; m68k_read32(A0); m68k_write32(A0, glue_clr());               glue_charge(22);
  /* 0095DC */ A1 -= 4;                                                               glue_charge(8);
  /* 0095DE */ GLUE_BRA_LOCAL(l_0095E4);
  // A whole group: 0, then words +4 and +6.
l_0095E0:
  /* 0095E0 */ A0 -= 2; m68k_read16(A0); m68k_write16(A0, glue_clr());               glue_charge(14);
  /* 0095E2 */ A1 -= 4; { const uint32_t l = m68k_read32(A1); A0 -= 4; m68k_write32(A0, glue_nz<32>(l)); } glue_charge(22);
  // Word +2, counted when it is one of the markers.
l_0095E4:
  /* 0095E4 */ A1 -= 2; glue_set<16>(D0, glue_nz<16>(m68k_read16(A1)));               glue_charge(10);
  /* 0095E6 */ GLUE_BCC_LOCAL(CC_EQ, l_009602);
  /* 0095E8 */ glue_cmp<16>(D0, D1);                                                  glue_charge(4);
  /* 0095EA */ GLUE_BCC_LOCAL(CC_NE, l_0095F6);
  /* 0095EC */ set_road_flag(0);                                                      glue_charge(20);
  /* 0095F2 */ glue_set<16>(D4, glue_add<16>(D4, 1));                                 glue_charge(4);
  /* 0095F4 */ GLUE_BRA_LOCAL(l_009602);
l_0095F6:
  /* 0095F6 */ glue_cmp<16>(D0, D2);                                                  glue_charge(4);
  /* 0095F8 */ GLUE_BCC_LOCAL(CC_NE, l_009602);
  /* 0095FA */ set_road_flag(1);                                                      glue_charge(20);
  /* 009600 */ glue_set<16>(D4, glue_add<16>(D4, 1));                                 glue_charge(4);
l_009602:
  /* 009602 */ A0 -= 2; m68k_write16(A0, glue_nz<16>(D0));                           glue_charge(8);
  // Word +0 into the flag OR; on to the next record.
l_009604:
  /* 009604 */ glue_set<16>(D5, glue_nz<16>(D5 | m68k_read16(A1 - 2)));               glue_charge(12);
  /* 009608 */ A1 -= glue_sext16(D3);                                                 glue_charge(8);
  /* 00960A */ GLUE_DBRA(6, l_0095E0);
  /* 00960E */ GLUE_RTS(0);
}

void func_009612() {
  GLUE_ENTER();
  // Set-up: the markers, the counts, k = 3 - quarter of the segment.
  /* 009612 */ glue_set<16>(D1, glue_nz<16>(0xFD00));                                 glue_charge(8);
  /* 009616 */ glue_set<16>(D2, glue_nz<16>(0xFC00));                                 glue_charge(8);
  /* 00961A */ D4 = glue_nz<32>(0);                                                   glue_charge(4);
  /* 00961C */ D5 = glue_nz<32>(0);                                                   glue_charge(4);
  /* 00961E */ glue_set<16>(D6, glue_sub<16>(D6, 1));                                 glue_charge(4);
  /* 009620 */ glue_set<16>(D0, glue_rol<16>(D0, 2));                                 glue_charge(10);
  /* 009622 */ glue_set<16>(D0, glue_nz<16>(~D0));                                    glue_charge(4);
  /* 009624 */ glue_set<16>(D0, glue_nz<16>(D0 & 3));                                 glue_charge(8);
  /* 009628 */ glue_swap(D7);                                                         glue_charge(4);
  /* 00962A */ glue_set<16>(D7, glue_nz<16>(D0));                                     glue_charge(4);
  // Nine groups, then the tenth, each first one with its k leading words blank.
  /* 00962C */ GLUE_BSR_S(00962C, 0095BC);
  /* 00962E */ D6 = glue_nz<32>(0);                                                   glue_charge(4);
  /* 009630 */ glue_set<16>(D0, glue_nz<16>(D7));                                     glue_charge(4);
  /* 009632 */ GLUE_BSR_S(009632, 0095BC);
  /* 009634 */ glue_swap(D7);                                                         glue_charge(4);
  // Choice of the fill: none with a marker in the window.
  /* 009636 */ glue_nz<16>(D4);                                                       glue_charge(4);
  /* 009638 */ GLUE_BCC_LOCAL(CC_NE, l_0096DA);
  /* 00963C */ glue_set<16>(D4, glue_nz<16>(D5));                                     glue_charge(4);
  /* 00963E */ glue_set<16>(D5, glue_nz<16>(D5 & 0xFF00));                            glue_charge(8);
  /* 009642 */ GLUE_BCC_LOCAL(CC_MI, l_00965A);
  /* 009644 */ GLUE_BCC_LOCAL(CC_NE, l_009652);
  /* 009646 */ glue_set<16>(D4, glue_nz<16>(D4 & 0x00FF));                            glue_charge(8);
  /* 00964A */ GLUE_BCC_LOCAL(CC_EQ, l_0096DA);
  /* 00964E */ GLUE_BRA_LOCAL(l_009736);
  // Peak scan (flag bit 3, best from $8001 up) or trough scan (bit 4, from $7FFF down).
l_009652:
  /* 009652 */ D3 = glue_nz<32>(3);                                                   glue_charge(4);
  /* 009654 */ glue_set<16>(D5, glue_nz<16>(0x8001));                                 glue_charge(8);
  /* 009658 */ GLUE_BRA_LOCAL(l_009660);
l_00965A:
  /* 00965A */ D3 = glue_nz<32>(4);                                                   glue_charge(4);
  /* 00965C */ glue_set<16>(D5, glue_nz<16>(0x7FFF));                                 glue_charge(8);
  // The counter from the line view_height - 33 down to the road's top line.
l_009660:
  /* 009660 */ glue_set<16>(D0, glue_nz<16>(D7));                                     glue_charge(4);
  /* 009662 */ glue_set<16>(D7, glue_nz<16>(m68k_read16(A3V(view_height))));         glue_charge(12);
  /* 009666 */ glue_set<16>(D7, glue_sub<16>(D7, 32));                                glue_charge(8);
  /* 00966A */ glue_set<16>(D2, glue_nz<16>(D7));                                     glue_charge(4);
  /* 00966C */ glue_set<16>(D7, glue_sub<16>(D7, D0));                                glue_charge(4);
  /* 00966E */ glue_set<16>(D7, glue_sub<16>(D7, 1));                                 glue_charge(4);
  /* 009670 */ glue_set<16>(D0, glue_nz<16>(D2));                                     glue_charge(4);
  /* 009672 */ glue_set<16>(D0, glue_add<16>(D0, D0));                                glue_charge(4);
  /* 009674 */ glue_set<16>(D0, glue_add<16>(D0, D2));                                glue_charge(4);
  /* 009676 */ glue_set<16>(D0, glue_add<16>(D0, D0));                                glue_charge(4);
  /* 009678 */ A4 += glue_sext16(D0);                                                 glue_charge(8);
  /* 00967A */ D6 = glue_nz<32>(2);                                                   glue_charge(4);
l_00967C:
  /* 00967C */ D4 = glue_nz<32>(0);                                                   glue_charge(4);
  // One line down: a - (b >> 4).
l_00967E:
  /* 00967E */ A4 -= 2;                                                               glue_charge(8);
  /* 009680 */ A4 -= 2; glue_set<16>(D1, glue_nz<16>(m68k_read16(A4)));               glue_charge(10);
  /* 009682 */ A4 -= 2; glue_set<16>(D0, glue_nz<16>(m68k_read16(A4)));               glue_charge(10);
  /* 009684 */ glue_set<16>(D1, glue_lsr<16>(D1, 4));                                 glue_charge(14);
  /* 009686 */ glue_set<16>(D0, glue_sub<16>(D0, D1));                                glue_charge(4);
  /* 009688 */ glue_btst(D3, 0);                                                      glue_charge(10);
  /* 00968C */ GLUE_BCC_LOCAL(CC_EQ, l_009694);
  /* 00968E */ glue_cmp<16>(D0, D5);                                                  glue_charge(4);
  /* 009690 */ GLUE_BCC_LOCAL(CC_LT, l_0096A4);
  /* 009692 */ GLUE_BRA_LOCAL(l_009698);
l_009694:
  /* 009694 */ glue_cmp<16>(D0, D5);                                                  glue_charge(4);
  /* 009696 */ GLUE_BCC_LOCAL(CC_GT, l_0096A4);
  // An improving line: the best so far.
l_009698:
  /* 009698 */ A0 = A4;                                                               glue_charge(4);
  /* 00969A */ glue_set<16>(D5, glue_nz<16>(D0));                                     glue_charge(4);
  /* 00969C */ glue_set<16>(D2, glue_sub<16>(D2, 1));                                 glue_charge(4);
  /* 00969E */ GLUE_DBRA(7, l_00967C);
  /* 0096A2 */ GLUE_BRA_LOCAL(l_0096B2);
  // A miss: the second in a row, or the counter run out, ends the scan.
l_0096A4:
  /* 0096A4 */ glue_nz<16>(D7);                                                       glue_charge(4);
  /* 0096A6 */ GLUE_BCC_LOCAL(CC_LE, l_0096B2);
  /* 0096A8 */ glue_set<16>(D7, glue_sub<16>(D7, 1));                                 glue_charge(4);
  /* 0096AA */ glue_set<16>(D4, glue_add<16>(D4, 1));                                 glue_charge(4);
  /* 0096AC */ glue_cmp<16>(D4, 2);                                                   glue_charge(8);
  /* 0096B0 */ GLUE_BCC_LOCAL(CC_LT, l_00967E);
  // The results: count, key from word c, scroll from the table.
l_0096B2:
  /* 0096B2 */ set_road_flag(D3);                                                     glue_charge(16);
  /* 0096B6 */ m68k_write16(A3V(line_fill_count), glue_nz<16>(D2));                  glue_charge(12);
  /* 0096BA */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A0 + 4)));                    glue_charge(12);
  /* 0096BE */ glue_set<16>(D0, glue_lsr<16>(D0, 8));                                 glue_charge(22);
  /* 0096C0 */ m68k_write16(A3V(line_fill_key), glue_nz<16>(D0));                    glue_charge(12);
  /* 0096C4 */ glue_set<16>(D0, glue_lsr<16>(D0, 4));                                 glue_charge(14);
  /* 0096C6 */ glue_set<16>(D0, glue_add<16>(D0, D0));                                glue_charge(4);
  /* 0096C8 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(kFillScrollTable + glue_sext16(D0)))); glue_charge(14);
  /* 0096CC */ glue_btst(D3, 0);                                                      glue_charge(10);
  /* 0096D0 */ GLUE_BCC_LOCAL(CC_EQ, l_0096D4);
  /* 0096D2 */ glue_set<16>(D0, glue_neg<16>(D0));                                    glue_charge(4);
l_0096D4:
  /* 0096D4 */ glue_set<16>(D5, glue_add<16>(D5, D0));                                glue_charge(4);
  /* 0096D6 */ m68k_write16(A3V(line_fill_scroll), glue_nz<16>(D5));                 glue_charge(12);
l_0096DA:
  /* 0096DA */ GLUE_RTS(0);
  // Span walk: the largest line value not above its entry's word +4.
l_009736:
  /* 009736 */ D7 = glue_nz<32>(63);                                                  glue_charge(4);
  /* 009738 */ D6 = glue_nz<32>(0);                                                   glue_charge(4);
  /* 00973A */ glue_set<16>(D5, glue_nz<16>(0x8001));                                 glue_charge(8);
  /* 00973E */ glue_set<16>(D3, glue_nz<16>(D5));                                     glue_charge(4);
  /* 009740 */ D4 = glue_nz<32>(6);                                                   glue_charge(4);
  /* 009742 */ A4 = A3VO(road_line_list, 2);                                          glue_charge(8);
  /* 009746 */ A0 = m68k_read32(A3V(road_table_ptr));                                glue_charge(16);
l_00974A:
  /* 00974A */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A0))); A0 += 2;               glue_charge(8);
  /* 00974C */ glue_set<16>(D0, glue_lsr<16>(D0, 5));                                 glue_charge(16);
  /* 00974E */ glue_set<16>(D1, glue_nz<16>(D0));                                     glue_charge(4);
  /* 009750 */ glue_set<16>(D1, glue_lsr<16>(D1, 1));                                 glue_charge(8);
  /* 009752 */ glue_set<16>(D1, glue_add<16>(D1, D0));                                glue_charge(4);
  /* 009754 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A4))); A4 += 2;               glue_charge(8);
  /* 009756 */ glue_set<16>(D0, glue_sub<16>(D0, D1));                                glue_charge(4);
  /* 009758 */ glue_cmp<16>(D0, D5);                                                  glue_charge(4);
  /* 00975A */ GLUE_BCC_LOCAL(CC_LE, l_009764);
  /* 00975C */ glue_cmp<16>(D0, m68k_read16(A4));                                     glue_charge(8);
  /* 00975E */ GLUE_BCC_LOCAL(CC_GT, l_009764);
  /* 009760 */ glue_set<16>(D5, glue_nz<16>(D0));                                     glue_charge(4);
  /* 009762 */ glue_set<16>(D3, glue_nz<16>(D6));                                     glue_charge(4);
l_009764:
  /* 009764 */ glue_set<16>(D6, glue_add<16>(D6, 1));                                 glue_charge(4);
  /* 009766 */ A4 += glue_sext16(D4);                                                 glue_charge(8);
  /* 009768 */ GLUE_DBRA(7, l_00974A);
  /* 00976C */ m68k_write16(A3V(walk_fill_key), glue_nz<16>(D3));                    glue_charge(12);
  /* 009770 */ m68k_write16(A3V(walk_fill_count), glue_nz<16>(D5));                  glue_charge(12);
  /* 009774 */ set_road_flag(5);                                                      glue_charge(20);
  /* 00977A */ GLUE_RTS(0);
}
