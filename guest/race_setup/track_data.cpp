// The track record's generation parameters and seed, and the track block: its
// N entries stretch to N x 256 / segment_stretch segments (an odd count is
// lowered by one); segment i reads entry i x segment_stretch / 256, held as a
// 16.16 index whose integer part is the low word. The block's curve codes give
// each segment's bend, its sections A and B the dashboard's byte pairs. A
// stretch of 0 takes the divide-by-zero trap at the DIVU.
#include "guest/race_gfx/race_gfx.h"
#include "guest/race_setup/race_setup.h"
#include "guest/guest_ops.h"

// Record bytes +7, +20..+23 into their words, the seed into track_seed_copy
// and all four longs of track_rng_state, segment_table_ptr := $FF6422,
// generation_start_index := 0.
void func_00373C() {
  GLUE_ENTER();
  /* 00373C */ A1 = m68k_read32(A3V(track_record_ptr));                      glue_charge(16);
  /* 003740 */ glue_set<16>(D1, glue_clr());                                 glue_charge(4);
  /* 003742 */ glue_set<8>(D1, glue_nz<8>(m68k_read8(A1 + TrackRecord::lap_byte)));       glue_charge(12);
  /* 003746 */ m68k_write16(A3V(lap_param), glue_nz<16>(D1));                glue_charge(12);
  /* 00374A */ glue_set<8>(D1, glue_nz<8>(m68k_read8(A1 + TrackRecord::ramp_byte)));      glue_charge(12);
  /* 00374E */ m68k_write16(A3V(profile_ramp_param), glue_nz<16>(D1));       glue_charge(12);
  /* 003752 */ glue_set<8>(D1, glue_nz<8>(m68k_read8(A1 + TrackRecord::steep_byte)));     glue_charge(12);
  /* 003756 */ m68k_write16(A3V(profile_steep_param), glue_nz<16>(D1));      glue_charge(12);
  /* 00375A */ glue_set<8>(D1, glue_nz<8>(m68k_read8(A1 + TrackRecord::density_byte)));   glue_charge(12);
  /* 00375E */ m68k_write16(A3V(actor_density_param), glue_nz<16>(D1));      glue_charge(12);
  /* 003762 */ glue_set<8>(D1, glue_nz<8>(m68k_read8(A1 + TrackRecord::spacing_byte)));   glue_charge(12);
  /* 003766 */ m68k_write16(A3V(actor_spacing_param), glue_nz<16>(D1));      glue_charge(12);
  /* 00376A */ D0 = glue_nz<32>(m68k_read32(A1 + TrackRecord::seed));        glue_charge(16);
  /* 00376E */ m68k_write32(A3V(track_seed_copy), glue_nz<32>(D0));          glue_charge(16);
  /* 003772 */ A0 = A3V(track_rng_state);                                    glue_charge(8);
  for (int i = 0; i < 4; i++) {  // $003776-$00377C
    m68k_write32(A0, glue_nz<32>(D0)); A0 += 4;                              glue_charge(12);
  }
  /* 00377E */ A0 = A3V(segment_table);                                      glue_charge(8);
  /* 003782 */ m68k_write32(A3V(segment_table_ptr), glue_nz<32>(A0));        glue_charge(16);
  /* 003786 */ m68k_read16(A3V(generation_start_index));
               m68k_write16(A3V(generation_start_index), glue_clr());        glue_charge(16);
  /* 00378A */ GLUE_RTS(0);
}

// The track block unpacked again, for the dashboard: one (section A, section
// B) byte pair per segment into segment_byte_pairs.
void func_00378C() {
  GLUE_ENTER();
  /* 00378C */ A2 = m68k_read32(A3V(track_record_ptr));                      glue_charge(16);
  /* 003790 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A2 + TrackRecord::segment_stretch)));  glue_charge(12);
  /* 003794 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D1));                   glue_charge(8);
  /* 003796 */ A2 = m68k_read32(A2 + TrackRecord::track_block_ptr);          glue_charge(16);
  /* 00379A */ A0 = A2;                                                      glue_charge(4);
  /* 00379C */ A1 = gram::decomp_buffer;                                     glue_charge(12);
  /* 0037A2 */ GLUE_JSR_L(0037A2, 004512);
  /* 0037A8 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A7))); A7 += 2;      glue_charge(8);
  /* 0037AA */ D7 = glue_clr();                                              glue_charge(6);
  /* 0037AC */ A0 = gram::decomp_buffer;                                     glue_charge(12);
  /* 0037B2 */ glue_set<16>(D7, glue_nz<16>(m68k_read16(A0)));               glue_charge(8);
  /* 0037B4 */ A0 += glue_sext16(m68k_read16(A0 + 2));                       glue_charge(16);
  /* 0037B8 */ A1 = A0;                                                      glue_charge(4);
  /* 0037BA */ A1 += glue_sext16(D7);                                        glue_charge(8);
  /* 0037BC */ A2 = A3V(segment_byte_pairs);                                 glue_charge(8);
  /* 0037C0 */ glue_set<16>(D7, glue_lsl<16>(D7, 8));                        glue_charge(22);
  /* 0037C2 */ D7 = glue_divu(0x0037C2, D7, D1);                             glue_charge(140);
  /* 0037C4 */ glue_btst(D7, 0);                                             glue_charge(10);
  /* 0037C8 */ GLUE_BCC_LOCAL(CC_EQ, l_0037CC);
  /* 0037CA */ glue_set<16>(D7, glue_sub<16>(D7, 1));                        glue_charge(4);
l_0037CC:
  /* 0037CC */ glue_set<16>(D7, glue_sub<16>(D7, 1));                        glue_charge(4);
  /* 0037CE */ D2 = glue_clr();                                              glue_charge(6);
  /* 0037D0 */ glue_set<16>(D2, glue_nz<16>(D1));                            glue_charge(4);
  /* 0037D2 */ D2 = glue_lsl<32>(D2, 8);                                     glue_charge(24);
  /* 0037D4 */ D3 = glue_clr();                                              glue_charge(6);
l_0037D6:
  /* 0037D6 */ m68k_write8(A2, glue_nz<8>(m68k_read8(A0 + glue_sext16(D3)))); A2 += 1;  glue_charge(18);
  /* 0037DA */ m68k_write8(A2, glue_nz<8>(m68k_read8(A1 + glue_sext16(D3)))); A2 += 1;  glue_charge(18);
  /* 0037DE */ glue_swap(D3);                                                glue_charge(4);
  /* 0037E0 */ D3 = glue_add<32>(D3, D2);                                    glue_charge(8);
  /* 0037E2 */ glue_swap(D3);                                                glue_charge(4);
  /* 0037E4 */ GLUE_DBRA(7, l_0037D6);
  /* 0037E8 */ GLUE_RTS(0);
}

// The track block into decomp_buffer, segment_count from its entry count, and
// curve_step of every segment: the negated curve-table entry of the low four
// bits of the segment's curve code; byte +0 of record segment_count := 0.
void func_0037EA() {
  GLUE_ENTER();
  /* 0037EA */ A0 = m68k_read32(A3V(track_record_ptr));                      glue_charge(16);
  /* 0037EE */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A0 + TrackRecord::segment_stretch)));  glue_charge(12);
  /* 0037F2 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D1));                   glue_charge(8);
  /* 0037F4 */ A2 = m68k_read32(A0 + TrackRecord::curve_table_ptr);          glue_charge(16);
  /* 0037F8 */ A0 = m68k_read32(A0 + TrackRecord::track_block_ptr);          glue_charge(16);
  /* 0037FC */ A1 = gram::decomp_buffer;                                     glue_charge(12);
  /* 003802 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A2));                   glue_charge(12);
  /* 003804 */ GLUE_JSR_L(003804, 004512);
  /* 00380A */ A2 = m68k_read32(A7); A7 += 4;                                glue_charge(12);
  /* 00380C */ A0 = gram::decomp_buffer;                                     glue_charge(12);
  /* 003812 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A7))); A7 += 2;      glue_charge(8);
  /* 003814 */ D7 = glue_clr();                                              glue_charge(6);
  /* 003816 */ glue_set<16>(D4, glue_nz<16>(m68k_read16(A0)));               glue_charge(8);
  /* 003818 */ glue_set<16>(D7, glue_nz<16>(D4));                            glue_charge(4);
  /* 00381A */ glue_set<16>(D7, glue_lsl<16>(D7, 8));                        glue_charge(22);
  /* 00381C */ D7 = glue_divu(0x00381C, D7, D1);                             glue_charge(140);
  /* 00381E */ glue_btst(D7, 0);                                             glue_charge(10);
  /* 003822 */ GLUE_BCC_LOCAL(CC_EQ, l_003826);
  /* 003824 */ glue_set<16>(D7, glue_sub<16>(D7, 1));                        glue_charge(4);
l_003826:
  /* 003826 */ m68k_write16(A3V(segment_count), glue_nz<16>(D7));            glue_charge(12);
  /* 00382A */ glue_set<16>(D7, glue_sub<16>(D7, 1));                        glue_charge(4);
  /* 00382C */ D2 = glue_clr();                                              glue_charge(6);
  /* 00382E */ glue_set<16>(D2, glue_nz<16>(D1));                            glue_charge(4);
  /* 003830 */ D2 = glue_lsl<32>(D2, 8);                                     glue_charge(24);
  /* 003832 */ D3 = glue_clr();                                              glue_charge(6);
  /* 003834 */ A0 += glue_sext16(m68k_read16(A0 + 2));                       glue_charge(16);
  /* 003838 */ glue_set<16>(D0, glue_nz<16>(D4));                            glue_charge(4);
  /* 00383A */ glue_set<16>(D0, glue_add<16>(D0, D0));                       glue_charge(4);
  /* 00383C */ A0 += glue_sext16(D0);                                        glue_charge(8);
  /* 00383E */ glue_set<16>(D6, glue_nz<16>(15));                            glue_charge(8);
  /* 003842 */ A1 = A3V(segment_table);                                      glue_charge(8);
l_003846:
  /* 003846 */ glue_set<8>(D0, glue_nz<8>(m68k_read8(A0 + glue_sext16(D3))));  glue_charge(14);
  /* 00384A */ glue_set<16>(D0, glue_nz<16>(D0 & D6));                       glue_charge(4);
  /* 00384C */ glue_set<8>(D0, glue_nz<8>(m68k_read8(A2 + glue_sext16(D0))));  glue_charge(14);
  /* 003850 */ glue_set<8>(D0, glue_neg<8>(D0));                             glue_charge(4);
  /* 003852 */ m68k_write8(A1, glue_nz<8>(D0));                              glue_charge(8);
  /* 003854 */ A1 += TrackSegment::size;                                     glue_charge(8);
  /* 003858 */ glue_swap(D3);                                                glue_charge(4);
  /* 00385A */ D3 = glue_add<32>(D3, D2);                                    glue_charge(8);
  /* 00385C */ glue_swap(D3);                                                glue_charge(4);
  /* 00385E */ GLUE_DBRA(7, l_003846);
  /* 003862 */ m68k_read8(A1); m68k_write8(A1, glue_clr());                  glue_charge(12);
  /* 003864 */ GLUE_RTS(0);
}
