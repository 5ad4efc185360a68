// Race initialisation: the road pointers of the track's road data block, the
// car constants, the segment wrap table, race_length, the race-wide variables
// and both players' race fields in their start state; then the pad ports and
// each player's control layout. A clear reads the location before writing
// zero (CLR); the other stores are plain writes.
#include "guest/boot/sys.h"
#include "guest/guest_ops.h"
#include "guest/race_setup/race_setup.h"

namespace {

constexpr uint32_t kCarConstantsRom = 0x0055B8;     // 8 words
constexpr uint32_t kControlLayoutTable = 0x007942;  // 4 entries of 7 words, by PlayerRecord +764
constexpr uint32_t kP1 = gram::player1_record;
constexpr uint32_t kP2 = gram::player2_record;

// MOVE.W #imm,d16(A3) / MOVE.B #imm,d16(A3) / MOVE.L #imm,d16(A3)
template <uint32_t Addr>
inline void imm_w(uint16_t v) { m68k_write16(at3<Addr>(), glue_nz<16>(v));     glue_charge(16); }
template <uint32_t Addr>
inline void imm_b(uint8_t v) { m68k_write8(at3<Addr>(), glue_nz<8>(v));        glue_charge(16); }
template <uint32_t Addr>
inline void imm_l(uint32_t v) { m68k_write32(at3<Addr>(), glue_nz<32>(v));     glue_charge(24); }

// The 27 words of a PlayerRecord stored from D0 (= 0), in the order the
// routine stores them; player 2 stores +248 before +26.
constexpr uint16_t kZeroWordsP1[27] = {212, 214, 216, 204, 200, 186, 188, 52, 54, 56, 38, 14, 20, 18,
                                       16,  22,  190, 194, 28,  196, 36,  42, 32, 34, 162, 26, 248};
constexpr uint16_t kZeroWordsP2[27] = {212, 214, 216, 204, 200, 186, 188, 52, 54, 56, 38, 14, 20, 18,
                                       16,  22,  190, 194, 28,  196, 36,  42, 32, 34, 162, 248, 26};

// The seven layout words of one player: MOVE.W ident(A3),D0; MULU.W #14,D0;
// LEA 0(A1,D0.W),A0; seven MOVE.W (A0)+,d16(A3).
template <uint32_t Rec>
inline void control_layout() {
  // The caller must have A1 at the layout table. An entry is 7 words, hence the factor 14: index 2
  // gives 28 and the address $00795E. The table has 4 entries, so the word at +764 has to be 0 to
  // 3.
  glue_set<16>(D0, glue_nz<16>(m68k_read16(at3<Rec + 764>())));               glue_charge(12);
  D0 = glue_mulu(D0, 14);                                                      glue_charge(58);
  A0 = A1 + glue_sext16(D0);                                                   glue_charge(12);
  // The destinations are in the order of the words in the table, not in ascending order: the first
  // word goes to +232 and the third to +228. Sorting this list would put words into the wrong
  // fields.
  const uint32_t fields[7] = {at3<Rec + 232>(), at3<Rec + 234>(), at3<Rec + 228>(), at3<Rec + 230>(),
                              at3<Rec + 238>(), at3<Rec + 236>(), at3<Rec + 240>()};
  for (uint32_t f : fields) {
    m68k_write16(f, glue_nz<16>(m68k_read16(A0))); A0 += 2;                    glue_charge(16);
  }
}

}  // namespace

// On entry track_record_ptr, two_player_flag, segment_count, lap_param and forced_race_flag must
// already hold the values for this race, since they are read here and not set. Registers are
// reused from step to step, and several stores depend on a D0 loaded some lines earlier, so moving
// a block means checking what D0 holds there.
void func_00754C() {
  GLUE_ENTER();
  // 1-2. the track's byte table and road data block
  A0 = m68k_read32(A3V(track_record_ptr));                                     glue_charge(16);
  m68k_write32(A3V(track_byte_table_ptr), glue_nz<32>(m68k_read32(A0 + 76)));  glue_charge(28);
  D0 = glue_nz<32>(m68k_read32(A0 + 124));                                     glue_charge(16);
  m68k_write32(A3V(road_block_ptr), glue_nz<32>(D0));                          glue_charge(16);
  // 3-5. road pointers; the first two lie $100 higher with two players
  D0 = glue_add<32>(D0, 0x202);                                                glue_charge(16);
  // D1 is a separate copy so that the two-player shift reaches only road_sub_a_ptr and
  // road_table_ptr. D0 stays at block + $202 for the pointers that follow.
  D1 = glue_nz<32>(D0);                                                        glue_charge(4);
  glue_nz<16>(m68k_read16(A3V(two_player_flag)));                              glue_charge(12);
  GLUE_BCC_LOCAL(CC_EQ, l_one_player);
  D1 = glue_add<32>(D1, 0x100);                                                glue_charge(16);
l_one_player:
  m68k_write32(A3V(road_sub_a_ptr), glue_nz<32>(D1));                          glue_charge(16);
  // road_table_ptr is therefore block + $402 with one player and block + $502 with two.
  D1 = glue_add<32>(D1, 0x200);                                                glue_charge(16);
  m68k_write32(A3V(road_table_ptr), glue_nz<32>(D1));                          glue_charge(16);
  // From here the pointers are the same for one and two players: block + $602, $702, $802, $1802
  // and $1A02. Each is built by adding to the one before, so changing one step moves all the later
  // ones.
  D0 = glue_add<32>(D0, 0x400);                                                glue_charge(16);
  m68k_write32(A3V(road_sub_c_ptr), glue_nz<32>(D0));                          glue_charge(16);
  D0 = glue_add<32>(D0, 0x100);                                                glue_charge(16);
  m68k_write32(A3V(road_sub_d_ptr), glue_nz<32>(D0));                          glue_charge(16);
  D0 = glue_add<32>(D0, 0x100);                                                glue_charge(16);
  m68k_write32(A3V(road_sub_e_ptr), glue_nz<32>(D0));                          glue_charge(16);
  D0 = glue_add<32>(D0, 0x1000);                                               glue_charge(16);
  m68k_write32(A3V(road_sub_f_ptr), glue_nz<32>(D0));                          glue_charge(16);
  D0 = glue_add<32>(D0, 0x200);                                                glue_charge(16);
  m68k_write32(A3V(road_sub_g_ptr), glue_nz<32>(D0));                          glue_charge(16);
  // 6. the road start word
  A0 = m68k_read32(A3V(road_table_ptr));                                       glue_charge(16);
  // The first word of the road table is divided by 16 without sign, so $0120 gives $0012. It is
  // read through road_table_ptr, so it comes from a different place with two players.
  glue_set<16>(D0, glue_nz<16>(m68k_read16(A0)));                              glue_charge(8);
  glue_set<16>(D0, glue_lsr<16>(D0, 4));                                       glue_charge(14);
  m68k_write16(A3V(road_start_word), glue_nz<16>(D0));                         glue_charge(12);
  m68k_write16(A3V(road_start_word2), glue_nz<16>(D0));                        glue_charge(12);
  // 7.
  clr_w<gram::race_finish_state>(); clr_w<0xFF1894>(); clr_w<0xFF1890>(); clr_w<gram::race_logic_count>(); clr_w<0xFF17C0>();
  // 8. car constants
  A0 = kCarConstantsRom;                                                       glue_charge(8);
  A1 = A3V(car_constants);                                                     glue_charge(8);
  // DBRA runs the loop once more than the count, so 7 copies 8 words.
  glue_set<16>(D7, glue_nz<16>(7));                                            glue_charge(8);
l_constants:
  m68k_write16(A1, glue_nz<16>(m68k_read16(A0))); A0 += 2; A1 += 2;           glue_charge(12);
  GLUE_DBRA(7, l_constants);
  // 9. segment_wrap_table: byte i = i mod segment_count (low byte), 2,304 bytes
  A0 = A3V(segment_wrap_table);                                                glue_charge(8);
  D0 = glue_nz<32>(0);                                                         glue_charge(4);
  D1 = glue_nz<32>(0);                                                         glue_charge(4);
l_wrap:
  m68k_write8(A0, glue_nz<8>(D1)); A0 += 1;                                    glue_charge(8);
  glue_set<16>(D0, glue_add<16>(D0, 1));                                       glue_charge(4);
  glue_set<16>(D1, glue_add<16>(D1, 1));                                       glue_charge(4);
  // D1 goes back to 0 on reaching segment_count, which saves a division per byte. With 200
  // segments, byte 199 is 199, byte 200 is 0 and byte 2,303 is 103. With a count of 0 the compare
  // never matches, because D1 is already 1 at the first test, and the table just holds the low
  // byte of i.
  glue_cmp<16>(D1, m68k_read16(A3V(segment_count)));                           glue_charge(12);
  GLUE_BCC_LOCAL(CC_NE, l_wrap_kept);
  glue_set<16>(D1, glue_clr());                                                glue_charge(4);
l_wrap_kept:
  glue_cmp<16>(D0, 0x900);                                                     glue_charge(8);
  GLUE_BCC_LOCAL(CC_NE, l_wrap);
  // 10-11. both PlayerRecords
  D0 = glue_nz<32>(0);                                                         glue_charge(4);
  D1 = glue_nz<32>(0);                                                         glue_charge(4);
  D2 = glue_nz<32>(0xFFFFFFFF);                                                glue_charge(4);
  A4 = at3<kP1>();                                                             glue_charge(8);
  // The long covers +206 to +209 and the word below covers +202 and +203. The zero lists name none
  // of these offsets, so the all-ones values survive the loop that follows.
  m68k_write32(A4 + 206, glue_nz<32>(D2));                                     glue_charge(16);
  m68k_write16(A4 + 202, glue_nz<16>(D2));                                     glue_charge(12);
  // D0 must stay 0 throughout this loop and player 2's loop below.
  for (uint16_t off : kZeroWordsP1) {
    m68k_write16(A4 + off, glue_nz<16>(D0));                                   glue_charge(12);
  }
  A4 = at3<kP2>();                                                             glue_charge(8);
  // This is the value D2 already holds, but here it is stored as an immediate, which is why the
  // charge is 24 and not the 16 of player 1's store.
  m68k_write32(A4 + 206, glue_nz<32>(0xFFFFFFFF));                             glue_charge(24);
  m68k_write16(A4 + 202, glue_nz<16>(D2));                                     glue_charge(12);
  for (uint16_t off : kZeroWordsP2) {
    m68k_write16(A4 + off, glue_nz<16>(D0));                                   glue_charge(12);
  }
  // 12. the finish times
  D0 = glue_nz<32>(19);                                                        glue_charge(4);
  A0 = A3V(finish_time_table);                                                 glue_charge(8);
l_times:
  m68k_read16(A0); m68k_write16(A0, glue_clr()); A0 += 2;                      glue_charge(12);
  GLUE_DBRA(0, l_times);
  // 13.
  clr_l<gram::five_frame_counter>(); clr_l<gram::race_clock>(); clr_w<gram::finished_car_count>(); clr_w<gram::finisher_count>();
  imm_w<gram::frame_handoff>(2);
  // 14. race_length: the product's low 16 bits in the high word
  glue_set<16>(D0, glue_nz<16>(m68k_read16(A3V(segment_count))));              glue_charge(12);
  glue_set<16>(D1, glue_nz<16>(m68k_read16(A3V(lap_param))));                  glue_charge(12);
  glue_set<16>(D1, glue_add<16>(D1, 1));                                       glue_charge(4);
  D0 = glue_mulu(D0, D1);                                                      glue_charge(54);
  // The swap brings the low half of the product up and the high half down, and the clear then
  // removes that high half. Without the clear an overflow would leave its bits in the low word of
  // race_length.
  glue_swap(D0);                                                               glue_charge(4);
  glue_set<16>(D0, glue_clr());                                                glue_charge(4);
  m68k_write32(A3V(race_length), glue_nz<32>(D0));                             glue_charge(16);
  // 15.
  clr_w<gram::race_logic_count>(); clr_w<gram::race_finish_state>(); clr_w<0xFF1894>(); clr_w<0xFF1890>();
  // 16. the start state: a forced race starts without the start sequence
  imm_b<gram::race_start_state>(12);
  // The normal start values are always written first; a nonzero forced_race_flag then overwrites
  // both, giving phase $0064 and start state $FF.
  imm_w<gram::race_phase>(0xFF06);
  glue_nz<16>(m68k_read16(A3V(forced_race_flag)));                             glue_charge(12);
  GLUE_BCC_LOCAL(CC_EQ, l_not_forced);
  imm_w<gram::race_phase>(0x0064);
  imm_b<gram::race_start_state>(0xFF);
l_not_forced:
  // 17-18.
  imm_w<0xFF17B4>(0xFFFF); imm_w<0xFF17B8>(0xFFFF); imm_w<0xFF17B6>(0xFFFF); imm_w<0xFF17BA>(0xFFFF);
  imm_w<gram::indicator_shown>(0xFFFF); imm_w<gram::indicator_shown_p2>(0xFFFF);
  clr_w<kP1 + gram::pr_brake_flag>(); clr_w<kP2 + gram::pr_brake_flag>();
  // 19. the HUD queue area
  D0 = glue_clr();                                                             glue_charge(6);
  // 167 gives 168 words, so 336 bytes from hud_dma_queue on are zeroed.
  glue_set<16>(D7, glue_nz<16>(167));                                          glue_charge(8);
  A0 = gram::hud_dma_queue;                                                    glue_charge(12);
l_hud:
  m68k_write16(A0, glue_nz<16>(D0)); A0 += 2;                                  glue_charge(8);
  GLUE_DBRA(7, l_hud);
  // 20-35.
  m68k_write16(at3<gram::hud_pending_slots>(), glue_nz<16>(D0));               glue_charge(12);
  m68k_write16(at3<gram::hud_pending_slots_p2>(), glue_nz<16>(D0));            glue_charge(12);
  // This clear goes to the full address instead of through A3, so the read that CLR makes before
  // its write is spelled out; the value read is dropped.
  m68k_read16(gram::lead_marker_source);
  m68k_write16(gram::lead_marker_source, glue_clr());                          glue_charge(20);
  clr_w<gram::view_window_pattern_dma>(); clr_w<gram::view_window_pattern_dma_p2>(); clr_w<gram::view_block_dma>(); clr_w<gram::view_block_dma2>();
  clr_w<gram::view_pattern_request>(); clr_w<gram::view_pattern_request_p2>(); clr_w<gram::hud_pass_count>(); clr_w<gram::hud_upload_turn>();
  // Most of the player fields given by number are cleared in pairs, one store for each record. A
  // field added for one player needs its twin for the other.
  clr_w<kP1 + 722>(); clr_w<kP2 + 722>(); clr_w<kP1 + 728>(); clr_w<kP2 + 728>();
  clr_w<kP1 + 730>(); clr_w<kP2 + 730>();
  imm_b<kP1 + gram::pr_patterns_sent>(0xFF); imm_b<kP2 + gram::pr_patterns_sent>(0xFF);
  imm_w<gram::last_view_frame_code>(0xFFFF); imm_w<gram::last_view_frame_code_p2>(0xFFFF);
  clr_w<gram::race_vblank_toggle>(); clr_w<gram::vblank_dma_tally>(); clr_w<gram::vblank_dma_peak>(); clr_w<gram::vblank_dma_tally_p1>(); clr_w<gram::vblank_dma_tally_p2>();
  // Only the low byte of D0 changes here, and only that byte is stored at +724 of both records.
  glue_set<8>(D0, glue_nz<8>(6));                                              glue_charge(8);
  m68k_write8(at3<kP1 + 724>(), glue_nz<8>(D0));                               glue_charge(12);
  m68k_write8(at3<kP2 + 724>(), glue_nz<8>(D0));                               glue_charge(12);
  clr_w<gram::race_frame_counter>();
  clr_b<kP1 + 742>(); clr_b<kP2 + 742>(); clr_b<kP1 + 732>(); clr_b<kP2 + 732>();
  clr_w<kP1 + 734>(); clr_w<kP2 + 734>(); clr_w<kP1 + 182>(); clr_w<kP2 + 182>();
  clr_w<kP1 + 748>(); clr_w<kP2 + 748>(); clr_w<kP1 + 750>(); clr_w<kP2 + 750>();
  clr_w<gram::engine_mute_latch>(); clr_w<gram::hint_view_select>();
  glue_set<16>(D0, glue_nz<16>(0xFFFF));                                       glue_charge(8);
  // Two runs of three adjacent bytes, $458 apart, each receive the low byte of D0, $FF.
  for (uint32_t a : {0xFF9752u, 0xFF9753u, 0xFF9754u, 0xFF9BAAu, 0xFF9BABu, 0xFF9BACu}) {
    m68k_write8(a, glue_nz<8>(D0));                                            glue_charge(12);
  }
  clr_b<kP1 + 659>(); clr_b<kP2 + 659>();
  // Together these stores clear the six adjacent bytes +670 to +675; the word at +672 covers two
  // of them. The next line does the same for player 2.
  clr_b<kP1 + 670>(); clr_b<kP1 + 671>(); clr_w<kP1 + 672>(); clr_b<kP1 + 674>(); clr_b<kP1 + 675>();
  clr_b<kP2 + 670>(); clr_b<kP2 + 671>(); clr_w<kP2 + 672>(); clr_b<kP2 + 674>(); clr_b<kP2 + 675>();
  clr_l<kP1 + gram::pr_counter_level>(); clr_l<kP2 + gram::pr_counter_level>();
  // The level was just set to 0, so this all-ones value makes the two counter fields of each
  // record start out unequal.
  imm_l<kP1 + gram::pr_counter_drawn>(0xFFFFFFFF); imm_l<kP2 + gram::pr_counter_drawn>(0xFFFFFFFF);
  clr_l<kP1 + 260>(); clr_l<kP2 + 260>();
  clr_b<kP1 + 743>(); clr_b<kP2 + 743>(); clr_w<kP1 + 746>(); clr_w<kP2 + 746>();
  // These zeros are plain stores, unlike the clears around them: the location is not read first.
  // Using clr_b here would add a read.
  imm_b<gram::passes_done_flag>(0); imm_b<gram::player2_pass_done>(0);
  clr_w<gram::race_over>(); clr_w<gram::pause_flag>(); clr_w<gram::pause_debounce>();
  imm_w<gram::finish_countdown>(0xFFFF);
  imm_w<gram::race_fade_mode>(1);
  clr_w<gram::flash_countdown>();
  imm_b<gram::track_effect_flag>(0); imm_b<gram::track_tileset_flag>(0);
  clr_w<kP1 + 50>(); clr_w<kP2 + 50>();
  // func_0023B2 sets this flag to 1 for some tracks but does not reset it, so this clear removes a
  // value left from an earlier race. It would equally wipe one set for the current race if that
  // routine had run first.
  clr_b<gram::track_variant_flag>();
  clr_w<0xFF2406>(); clr_w<0xFF2408>(); clr_w<0xFF240A>(); clr_w<gram::sfx_hold_counter>();
  clr_w<gram::race_frame_ready_copy>();
  clr_w<kP1 + 756>(); clr_w<kP2 + 756>(); clr_w<kP1 + 758>(); clr_w<kP2 + 758>();
  // 36. track_option_flag from bit 0 of the record's byte +4 (SNE)
  A0 = m68k_read32(A3V(track_record_ptr));                                     glue_charge(16);
  // The bit test sets the zero flag when the bit is clear, so the condition NE means that the bit
  // is set.
  glue_btst(m68k_read8(A0 + 4), 0);                                            glue_charge(16);
  // The flag becomes $FF or 0, not 1 or 0: a record byte of $05 gives $FF and $04 gives 0. Code
  // that tests it should compare with zero.
  m68k_write8(A3V(track_option_flag), glue_scc(CC_NE));                        glue_charge(16);
  // 37.
  /* 00793C */ GLUE_BSR_W(00793C, 00797A);
  /* 007940 */ GLUE_RTS(0);
}

// Pad ports, then each player's seven control-layout words from the entry of
// control_layout_table that its word +764 picks (no range test).
void func_00797A() {
  GLUE_ENTER();
  /* 00797A */ GLUE_JSR_L(00797A, 001B60);
  /* 007980 */ A1 = kControlLayoutTable;                                       glue_charge(8);
  // A1 is loaded after the pad port call, so it does not depend on what that call leaves in the
  // register. control_layout changes only D0 and A0, which lets one load serve both players.
  control_layout<kP1>();
  control_layout<kP2>();
  GLUE_RTS(0);
}
