// The four scanline tables of the race (212 entries of 8 bytes: plane A and
// plane B vertical scroll, then a VDP command long) and their pointers. Entry
// i starts as ($6F - i, $1AF - i, $40000010), entry 209 ends the table with
// $FFFFFFFF. In a two-player race entry 103 is the split ($FFFF, $0147,
// $FFFFFFFE) and the entries after it carry the longs of the track's split
// list (up to its zero long). Tables 3 and 4 are copies of table 1; the view
// line buffers start at $0100 in every word.
#include "guest/guest_ops.h"
#include "guest/race_setup/race_setup.h"

namespace {

constexpr uint32_t kTableBytes = 0x6A0;
constexpr uint32_t kSplitEntry = 0x338;   // entry 103
constexpr uint32_t kSplitOffset = 0x340;  // entry 104: the first list entry
static_assert(gram::scanline_table2 == gram::scanline_table1 + kTableBytes);
static_assert(gram::scanline_table4 == gram::scanline_table3 + kTableBytes);

// MOVE.x value,(An)+ into the three walkers A0, A1, A2.
template <int Bits>
inline void store3(uint32_t v, uint32_t cycles) {
  constexpr uint32_t n = Bits / 8;
  for (uint32_t* an : {&A0, &A1, &A2}) {
    if constexpr (Bits == 16) m68k_write16(*an, glue_nz<16>(v));
    else m68k_write32(*an, glue_nz<32>(v));
    *an += n;                                                                  glue_charge(cycles);
  }
}

}  // namespace

void func_007218() {
  GLUE_ENTER();
  // 1. tables 1 and 2 cleared
  /* 007218 */ A0 = at3<gram::scanline_table1>();                              glue_charge(8);
  glue_set<16>(D7, glue_nz<16>(0x34F));                                        glue_charge(8);
l_clear:
  m68k_read32(A0); m68k_write32(A0, glue_clr()); A0 += 4;                      glue_charge(20);
  GLUE_DBRA(7, l_clear);
  // 2.
  A0 = m68k_read32(A3V(track_record_ptr));                                     glue_charge(16);
  A4 = m68k_read32(A0 + 128);                                                  glue_charge(16);
  // 3-4. 210 line entries into table 1 (A0 and A1 together) and table 2 (A2)
  glue_set<16>(D7, glue_nz<16>(209));                                          glue_charge(8);
  A1 = at3<gram::scanline_table1>();                                           glue_charge(8);
  m68k_write32(A3V(hint_table_ptr), A1);                                       glue_charge(16);
  A2 = at3<gram::scanline_table2>();                                           glue_charge(8);
  m68k_write32(A3V(scanline_table_ptr), A2);                                   glue_charge(16);
  A0 = A1;                                                                     glue_charge(4);
  glue_set<16>(D0, glue_nz<16>(0x6F));                                         glue_charge(8);
  glue_set<16>(D1, glue_nz<16>(0x1AF));                                        glue_charge(8);
l_line:
  store3<16>(D0, 8);
  store3<16>(D1, 8);
  store3<32>(0x40000010, 20);
  glue_set<16>(D0, glue_sub<16>(D0, 1));                                       glue_charge(4);
  glue_set<16>(D1, glue_sub<16>(D1, 1));                                       glue_charge(4);
  GLUE_DBRA(7, l_line);
  // 5. entry 209's command long ends the table
  for (uint32_t* an : {&A0, &A1, &A2}) {
    *an -= 4; m68k_write32(*an, glue_nz<32>(0xFFFFFFFF));                      glue_charge(20);
  }
  // 6-7. the two-player split and the track's list
  glue_nz<16>(m68k_read16(A3V(two_player_flag)));                              glue_charge(12);
  GLUE_BCC_LOCAL(CC_EQ, l_pointers);
  A1 = at3<gram::scanline_table1 + kSplitEntry>();                             glue_charge(8);
  A2 = at3<gram::scanline_table2 + kSplitEntry>();                             glue_charge(8);
  A0 = A1;                                                                     glue_charge(4);
  m68k_write32(A3V(split_entry_offset), glue_nz<32>(kSplitOffset));           glue_charge(24);
  glue_set<16>(D6, glue_nz<16>(0xFFFF));                                       glue_charge(8);
  glue_set<16>(D1, glue_nz<16>(0x147));                                        glue_charge(8);
  store3<16>(D6, 8);
  store3<16>(D1, 8);
  store3<32>(0xFFFFFFFE, 20);
  glue_set<16>(D5, glue_clr());                                                glue_charge(4);
  glue_set<16>(D6, glue_sub<16>(D6, 1));                                       glue_charge(4);
l_list:
  glue_nz<32>(m68k_read32(A4));                                                glue_charge(12);
  GLUE_BCC_LOCAL(CC_EQ, l_pointers);
  store3<16>(D5, 8);
  store3<16>(D6, 8);
  m68k_write32(A0, glue_nz<32>(m68k_read32(A4))); A0 += 4;                     glue_charge(20);
  m68k_write32(A1, glue_nz<32>(m68k_read32(A4))); A1 += 4;                     glue_charge(20);
  m68k_write32(A2, glue_nz<32>(m68k_read32(A4))); A4 += 4; A2 += 4;           glue_charge(20);
  glue_set<16>(D6, glue_sub<16>(D6, 1));                                       glue_charge(4);
  GLUE_BRA_LOCAL(l_list);
l_pointers:
  // 8-9. where the interrupt side splits, and the other two tables
  m68k_write32(gram::hint_line_table_ptr, A1);                                 glue_charge(20);
  A0 = at3<gram::scanline_table1>();                                           glue_charge(8);
  A1 -= A0;                                                                    glue_charge(8);
  m68k_write32(A3V(hint_split_offset), A1);                                    glue_charge(16);
  A0 = at3<gram::scanline_table3>();                                           glue_charge(8);
  m68k_write32(A3V(scanline_table3_ptr), A0);                                  glue_charge(16);
  A0 = at3<gram::scanline_table4>();                                           glue_charge(8);
  m68k_write32(A3V(scanline_table4_ptr), A0);                                  glue_charge(16);
  // 10. table 1 into tables 3 and 4
  A0 = at3<gram::scanline_table1>();                                           glue_charge(8);
  A1 = at3<gram::scanline_table3>();                                           glue_charge(8);
  A2 = at3<gram::scanline_table4>();                                           glue_charge(8);
  glue_set<16>(D7, glue_nz<16>(0x1A7));                                        glue_charge(8);
l_copy:
  D0 = glue_nz<32>(m68k_read32(A0)); A0 += 4;                                  glue_charge(12);
  m68k_write32(A1, glue_nz<32>(D0)); A1 += 4;                                  glue_charge(12);
  m68k_write32(A2, glue_nz<32>(D0)); A2 += 4;                                  glue_charge(12);
  GLUE_DBRA(7, l_copy);
  // 11. the view line buffers
  A0 = A3V(view_line_buffers);                                                 glue_charge(8);
  glue_set<16>(D7, glue_nz<16>(127));                                          glue_charge(8);
  glue_set<16>(D0, glue_nz<16>(0x0100));                                       glue_charge(8);
  glue_swap(D0);                                                               glue_charge(4);
  glue_set<16>(D0, glue_nz<16>(0x0100));                                       glue_charge(8);
l_buffers:
  m68k_write32(A0, glue_nz<32>(D0)); A0 += 4;                                  glue_charge(12);
  m68k_write32(A0, glue_nz<32>(D0)); A0 += 4;                                  glue_charge(12);
  GLUE_DBRA(7, l_buffers);
  GLUE_RTS(0);
}
