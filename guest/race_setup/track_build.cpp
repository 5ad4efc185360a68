// The race set-up entry and the track build: car parameters of both players,
// the set-up words from their ROM tables, then the build steps in a fixed
// order; the table clear that runs the generation steps and falls into the
// wrap copy; the start shift of the height profile; the style longs; and the
// running sums with the curve scale and the last bend.
#include "guest/race_setup/race_setup.h"
#include "guest/guest_ops.h"

namespace {

// ROM tables of the set-up words (only their first word is read) and the
// start data's table.
constexpr uint32_t kSetupWordATable = 0x0055C8;
constexpr uint32_t kSetupWordBTable = 0x0055FC;
constexpr uint32_t kSetupWordCTable = 0x005616;
constexpr uint32_t kSetupTable = 0x005750;
// Six longs right after func_00408A's RTS, one per style_index.
constexpr uint32_t kStyleLongs = 0x0040AC;

}  // namespace

// Car parameters of both players (a one-player race too), the four set-up
// words and the start data's table, then the track build.
void func_00893A() {
  GLUE_ENTER();
  /* 00893A */ A4 = A3V(player1_record);                                     glue_charge(8);
  /* 00893E */ GLUE_BSR_W(00893E, 0089BC);
  /* 008942 */ A4 = A3V(player2_record);                                     glue_charge(8);
  /* 008946 */ GLUE_BSR_W(008946, 0089BC);
  /* 00894A */ glue_set<16>(D0, glue_clr());                                 glue_charge(4);
  /* 00894C */ A0 = kSetupWordATable;                                        glue_charge(8);
  /* 008950 */ m68k_write16(A3V(setup_word_a), glue_nz<16>(m68k_read16(A0 + glue_sext16(D0))));  glue_charge(22);
  /* 008956 */ A0 = kSetupWordBTable;                                        glue_charge(8);
  /* 00895A */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A0 + glue_sext16(D0))));  glue_charge(14);
  /* 00895E */ m68k_write16(A3V(setup_word_b), glue_nz<16>(D1));             glue_charge(12);
  /* 008962 */ A0 = kSetupWordCTable;                                        glue_charge(8);
  /* 008966 */ m68k_write16(A3V(setup_word_c), glue_nz<16>(m68k_read16(A0 + glue_sext16(D0))));  glue_charge(22);
  /* 00896C */ m68k_write16(A3V(setup_word_c), glue_add<16>(m68k_read16(A3V(setup_word_c)), D1));  glue_charge(16);
  /* 008970 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A3V(setup_word_b))));  glue_charge(12);
  /* 008974 */ glue_set<16>(D0, glue_lsr<16>(D0, 2));                        glue_charge(10);
  /* 008976 */ glue_set<16>(D0, glue_add<16>(D0, 3));                        glue_charge(4);
  /* 008978 */ m68k_write16(A3V(setup_word_d), glue_nz<16>(D0));             glue_charge(12);
  /* 00897C */ A0 = kSetupTable;                                             glue_charge(8);
  /* 008980 */ m68k_write32(A3V(setup_table_ptr), glue_nz<32>(A0));          glue_charge(16);
  /* 008984 */ GLUE_JSR_L(008984, 00373C);
  /* 00898A */ GLUE_JSR_L(00898A, 002DB2);
  /* 008990 */ GLUE_JSR_L(008990, 0034C2);
  /* 008996 */ GLUE_JSR_L(008996, 003AFA);
  /* 00899C */ GLUE_JSR_L(00899C, 00396C);
  /* 0089A2 */ GLUE_JSR_L(0089A2, 00408A);
  /* 0089A8 */ GLUE_JSR_L(0089A8, 0038C8);
  /* 0089AE */ GLUE_JSR_L(0089AE, 002E06);
  /* 0089B4 */ GLUE_JSR_L(0089B4, 002DE6);
  /* 0089BA */ GLUE_RTS(0);
}

// Clears all 544 records, runs the six generation steps and continues into
// the wrap copy, whose RTS returns to the caller.
void func_002DB2() {
  GLUE_ENTER();
  /* 002DB2 */ A0 = A3V(segment_table);                                      glue_charge(8);
  /* 002DB6 */ glue_set<16>(D7, glue_nz<16>(kSegmentSlots - 1));             glue_charge(8);
  /* 002DBA */ D0 = glue_nz<32>(0);                                          glue_charge(4);
  /* 002DBC */ D1 = glue_nz<32>(D0);                                         glue_charge(4);
  /* 002DBE */ D2 = glue_nz<32>(D0);                                         glue_charge(4);
  /* 002DC0 */ D3 = glue_nz<32>(D0);                                         glue_charge(4);
l_002DC2:
  /* 002DC2 */ glue_movem_store(0x000F, A0, 1);                              glue_charge(40);  // MOVEM.L D0-D3,(A0)
  /* 002DC6 */ A0 += TrackSegment::size;                                     glue_charge(8);
  /* 002DCA */ GLUE_DBRA(7, l_002DC2);
  /* 002DCE */ GLUE_BSR_W(002DCE, 0037EA);
  /* 002DD2 */ GLUE_BSR_W(002DD2, 002E4E);
  /* 002DD6 */ GLUE_BSR_W(002DD6, 003010);
  /* 002DDA */ GLUE_BSR_W(002DDA, 003496);
  /* 002DDE */ GLUE_BSR_W(002DDE, 0030EA);
  /* 002DE2 */ GLUE_BSR_W(002DE2, 003256);
  /* 002DE6 */ GLUE_FALL(002DE6);
}

// Wrap copy: records 0-239 to the records after the last segment, upwards one
// long at a time, so a track shorter than 240 segments repeats.
void func_002DE6() {
  GLUE_ENTER();
  /* 002DE6 */ A0 = A3V(segment_table);                                      glue_charge(8);
  /* 002DEA */ A1 = A0;                                                      glue_charge(4);
  /* 002DEC */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A3V(segment_count))));  glue_charge(12);
  /* 002DF0 */ glue_set<16>(D0, glue_lsl<16>(D0, 4));                        glue_charge(14);
  /* 002DF2 */ A0 += glue_sext16(D0);                                        glue_charge(8);
  /* 002DF4 */ glue_set<16>(D7, glue_nz<16>(kWrapRecords - 1));              glue_charge(8);
l_002DF8:
  for (int i = 0; i < 4; i++) {  // $002DF8-$002DFE
    m68k_write32(A0, glue_nz<32>(m68k_read32(A1))); A0 += 4; A1 += 4;        glue_charge(20);
  }
  /* 002E00 */ GLUE_DBRA(7, l_002DF8);
  /* 002E04 */ GLUE_RTS(0);
}

// Start shift: record i (i < 240) takes profile_step and profile_sum of record
// segment_count - start_rotation + i, between two fresh wrap copies.
void func_002E06() {
  GLUE_ENTER();
  /* 002E06 */ A0 = m68k_read32(A3V(track_record_ptr));                      glue_charge(16);
  /* 002E0A */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A0 + TrackRecord::start_rotation)));  glue_charge(12);
  /* 002E0E */ GLUE_BCC_LOCAL(CC_EQ, l_002E4C);
  /* 002E12 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D0));                   glue_charge(8);
  /* 002E14 */ GLUE_BSR_S(002E14, 002DE6);
  /* 002E16 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A7))); A7 += 2;      glue_charge(8);
  /* 002E18 */ glue_set<16>(D7, glue_nz<16>(kWrapRecords - 1));              glue_charge(8);
  /* 002E1C */ A0 = A3V(segment_table);                                      glue_charge(8);
  /* 002E20 */ A1 = A0;                                                      glue_charge(4);
  /* 002E22 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A3V(segment_count))));  glue_charge(12);
  /* 002E26 */ glue_set<16>(D1, glue_lsl<16>(D1, 4));                        glue_charge(14);
  /* 002E28 */ A1 += glue_sext16(D1);                                        glue_charge(8);
  /* 002E2A */ glue_set<16>(D0, glue_neg<16>(D0));                           glue_charge(4);
  /* 002E2C */ glue_set<16>(D0, glue_lsl<16>(D0, 4));                        glue_charge(14);
  /* 002E2E */ glue_ext_l(D0);                                               glue_charge(4);
  /* 002E30 */ A1 += D0;                                                     glue_charge(8);
  /* 002E32 */ glue_set<16>(D6, glue_nz<16>(TrackSegment::size));            glue_charge(8);
l_002E36:
  /* 002E36 */ m68k_write8(A0 + TrackSegment::profile_step,
                           glue_nz<8>(m68k_read8(A1 + TrackSegment::profile_step)));  glue_charge(20);
  /* 002E3C */ m68k_write16(A0 + TrackSegment::profile_sum,
                            glue_nz<16>(m68k_read16(A1 + TrackSegment::profile_sum)));  glue_charge(20);
  /* 002E42 */ A0 += glue_sext16(D6);                                        glue_charge(8);
  /* 002E44 */ A1 += glue_sext16(D6);                                        glue_charge(8);
  /* 002E46 */ GLUE_DBRA(7, l_002E36);
  /* 002E4A */ GLUE_BSR_S(002E4A, 002DE6);
l_002E4C:
  /* 002E4C */ GLUE_RTS(0);
}

// One long of the style table per record slot (all 544, also past the track
// and its wrap copy), by the slot's style_index.
void func_00408A() {
  GLUE_ENTER();
  /* 00408A */ A4 = gram::segment_table + TrackSegment::style_index;         glue_charge(12);
  /* 004090 */ A0 = gram::segment_style_longs;                               glue_charge(12);
  /* 004096 */ glue_set<16>(D7, glue_nz<16>(kSegmentSlots - 1));             glue_charge(8);
l_00409A:
  /* 00409A */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A4)));               glue_charge(8);
  /* 00409C */ glue_set<16>(D0, glue_lsl<16>(D0, 2));                        glue_charge(10);
  /* 00409E */ m68k_write32(A0, glue_nz<32>(m68k_read32(kStyleLongs + glue_sext16(D0)))); A0 += 4;  glue_charge(26);
  /* 0040A2 */ A4 += TrackSegment::size;                                     glue_charge(8);
  /* 0040A6 */ GLUE_DBRA(7, l_00409A);
  /* 0040AA */ GLUE_RTS(0);
}

// curve_sum and profile_sum of every segment (sums of the earlier steps, low
// words), curve_scale from the magnitude of the total bend ($8000 divided by
// its low word, $100 for a low word of 0, doubled until 256 or more), and
// last_curve_segment_ptr, which keeps what A1 held when no segment bends.
void func_0038C8() {
  GLUE_ENTER();
  /* 0038C8 */ A0 = A3V(segment_table);                                      glue_charge(8);
  /* 0038CC */ glue_set<16>(D7, glue_nz<16>(m68k_read16(A3V(segment_count))));  glue_charge(12);
  /* 0038D0 */ glue_set<16>(D7, glue_sub<16>(D7, 1));                        glue_charge(4);
  /* 0038D2 */ D0 = glue_clr();                                              glue_charge(6);
  /* 0038D4 */ D1 = glue_clr();                                              glue_charge(6);
l_0038D6:
  /* 0038D6 */ m68k_write16(A0 + TrackSegment::curve_sum, glue_nz<16>(D0));  glue_charge(12);
  /* 0038DA */ m68k_write16(A0 + TrackSegment::profile_sum, glue_nz<16>(D1));  glue_charge(12);
  /* 0038DE */ glue_set<8>(D2, glue_nz<8>(m68k_read8(A0 + TrackSegment::curve_step)));  glue_charge(8);
  /* 0038E0 */ glue_ext_w(D2);                                               glue_charge(4);
  /* 0038E2 */ glue_ext_l(D2);                                               glue_charge(4);
  /* 0038E4 */ D0 = glue_add<32>(D0, D2);                                    glue_charge(8);
  /* 0038E6 */ glue_set<8>(D2, glue_nz<8>(m68k_read8(A0 + TrackSegment::profile_step)));  glue_charge(12);
  /* 0038EA */ glue_ext_w(D2);                                               glue_charge(4);
  /* 0038EC */ glue_ext_l(D2);                                               glue_charge(4);
  /* 0038EE */ D1 = glue_add<32>(D1, D2);                                    glue_charge(8);
  /* 0038F0 */ glue_set<16>(D3, glue_nz<16>(m68k_read16(A0 + TrackSegment::curve_sum)));  glue_charge(12);
  /* 0038F4 */ A0 += TrackSegment::size;                                     glue_charge(8);
  /* 0038F8 */ GLUE_DBRA(7, l_0038D6);
  /* 0038FC */ A0 = A3V(segment_table);                                      glue_charge(8);
  /* 003900 */ glue_set<16>(D7, glue_nz<16>(m68k_read16(A3V(segment_count))));  glue_charge(12);
  /* 003904 */ glue_set<16>(D7, glue_sub<16>(D7, 1));                        glue_charge(4);
  /* 003906 */ glue_set<16>(D3, glue_clr());                                 glue_charge(4);
l_003908:
  /* 003908 */ glue_set<16>(D3, glue_nz<16>(m68k_read16(A0 + TrackSegment::curve_sum)));  glue_charge(12);
  /* 00390C */ A0 += TrackSegment::size;                                     glue_charge(8);
  /* 003910 */ GLUE_DBRA(7, l_003908);
  /* 003914 */ D5 = glue_nz<32>(0x8000);                                     glue_charge(12);
  /* 00391A */ glue_nz<32>(D0);                                              glue_charge(4);
  /* 00391C */ GLUE_BCC_LOCAL(CC_PL, l_003920);
  /* 00391E */ D0 = glue_neg<32>(D0);                                        glue_charge(6);
l_003920:
  /* 003920 */ glue_nz<16>(D0);                                              glue_charge(4);
  /* 003922 */ GLUE_BCC_LOCAL(CC_NE, l_003928);
  /* 003924 */ glue_set<16>(D0, glue_nz<16>(0x100));                         glue_charge(8);
l_003928:
  /* 003928 */ D5 = glue_divu(0x003928, D5, D0);                             glue_charge(140);
l_00392A:
  /* 00392A */ glue_cmp<16>(D5, 0x100);                                      glue_charge(8);
  /* 00392E */ GLUE_BCC_LOCAL(CC_GE, l_003934);
  /* 003930 */ glue_set<16>(D5, glue_add<16>(D5, D5));                       glue_charge(4);
  // A quotient of 0 (or $8000, doubled to 0) never reaches 256: the loop runs
  // on as on the cartridge, but yields to the host's frame loop every pass.
  if ((D5 & 0xFFFF) == 0) glue_wait_loop_yield();
  /* 003932 */ GLUE_BRA_LOCAL(l_00392A);
l_003934:
  /* 003934 */ m68k_write16(A3V(curve_scale), glue_nz<16>(D5));              glue_charge(12);
  /* 003938 */ glue_set<16>(D7, glue_nz<16>(m68k_read16(A3V(segment_count))));  glue_charge(12);
  /* 00393C */ glue_set<16>(D7, glue_sub<16>(D7, 1));                        glue_charge(4);
  /* 00393E */ A0 = A3V(segment_table);                                      glue_charge(8);
l_003942:
  /* 003942 */ glue_set<8>(D3, glue_nz<8>(m68k_read8(A0 + TrackSegment::curve_step)));  glue_charge(8);
  /* 003944 */ glue_set<8>(D2, glue_nz<8>(m68k_read8(A0 + TrackSegment::profile_sum)));  glue_charge(12);
  /* 003948 */ glue_nz<8>(D3);                                               glue_charge(4);
  /* 00394A */ GLUE_BCC_LOCAL(CC_EQ, l_00394E);
  /* 00394C */ A1 = A0;                                                      glue_charge(4);
l_00394E:
  /* 00394E */ A0 += TrackSegment::size;                                     glue_charge(8);
  /* 003952 */ GLUE_DBRA(7, l_003942);
  /* 003956 */ m68k_write32(A3V(last_curve_segment_ptr), glue_nz<32>(A1));   glue_charge(16);
  /* 00395A */ GLUE_RTS(0);
}
