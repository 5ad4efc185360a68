// One player's gauge pass: the tile source of each of the 28 dashboard slots
// (the +42 gauge, the speed readout, the +724 and +38 gauges, the counter
// tiles, the one-glyph counter, the race position as two digits and a tile
// pair), each stored as its three DMA source register words, rewritten and
// flagged only when it changed. Out-of-range fields (a position of 0 or less,
// option 3 above 3, +42 of 41,944 or more, a negative +724) read beyond the
// tables exactly as the cartridge does; the divisions overflow as DIVU does.
#include "guest/dashboard/dashboard.h"
#include "guest/guest_ops.h"

namespace {

// MULU.W #imm,Dn: 38 + 2 per bit set in the multiplier, + 4 for the immediate.
constexpr uint32_t mulu_imm_cycles(uint16_t m) { return 38 + 2 * uint32_t(__builtin_popcount(m)) + 4; }

// The record's field at A4.
inline uint32_t field(uint32_t offset) { return A4 + offset; }

}  // namespace

void func_00F5A0() {
  GLUE_ENTER();
  /* 00F5A0 */ D6 = glue_nz<32>(0);                                                     glue_charge(4);
  /* 00F5A2 */ glue_set<16>(D7, glue_clr());                                            glue_charge(4);
  // Slots 0-5: gauge step k of the engine speed, v = (a x $C7FF) >> 16 clamped
  // to $1800 by a signed compare.
  /* 00F5A4 */ guest_move_d<16>(D0, m68k_read16(field(gram::pr_engine_speed)));         glue_charge(12);
  /* 00F5A8 */ D0 = glue_mulu(D0, 0xC7FF);                                              glue_charge(mulu_imm_cycles(0xC7FF));
  /* 00F5AC */ glue_swap(D0);                                                           glue_charge(4);
  /* 00F5AE */ glue_cmp<16>(D0, 0x1800);                                                glue_charge(8);
  /* 00F5B2 */ GLUE_BCC_LOCAL(CC_LT, l_step);
  /* 00F5B4 */ guest_move_d<16>(D0, 0x1800);                                            glue_charge(8);
l_step:
  /* 00F5B8 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x1E00));                              glue_charge(8);
  /* 00F5BC */ glue_set<16>(D0, glue_lsr<16>(D0, 8));                                   glue_charge(22);
  /* 00F5BE */ glue_set<16>(D0, glue_lsr<16>(D0, 1));                                   glue_charge(8);
  /* 00F5C0 */ D0 = glue_mulu(D0, 320);                                                 glue_charge(mulu_imm_cycles(320));
  /* 00F5C4 */ A2 = dash_rom::gauge42_blocks;                                           glue_charge(12);
  /* 00F5CA */ A2 += glue_sext16(D0);                                                   glue_charge(8);
  /* 00F5CC */ GLUE_BSR_W(00F5CC, 00F79A);
  /* 00F5D0 */ A2 += 64;                                                                glue_charge(8);
  /* 00F5D4 */ GLUE_BSR_W(00F5D4, 00F79A);
  /* 00F5D8 */ A2 += 64;                                                                glue_charge(8);
  /* 00F5DC */ GLUE_BSR_W(00F5DC, 00F79A);
  /* 00F5E0 */ A2 += 64;                                                                glue_charge(8);
  /* 00F5E4 */ GLUE_BSR_W(00F5E4, 00F79A);
  /* 00F5E8 */ A2 += 64;                                                                glue_charge(8);
  /* 00F5EC */ GLUE_BSR_W(00F5EC, 00F79A);
  /* 00F5F0 */ A2 += 32;                                                                glue_charge(8);
  /* 00F5F4 */ GLUE_BSR_W(00F5F4, 00F79A);
  // Slots 6-8: the speed readout s = ((3 x speed) >> 7) x F / 1000 as three
  // glyphs; a leading hundreds digit of 0 shows glyph 0, and so does the
  // tens digit when both are 0. D2 = tens:hundreds, D3.w = units.
  /* 00F5F8 */ guest_move_d<16>(D0, m68k_read16(field(gram::pr_speed)));                glue_charge(12);
  /* 00F5FC */ guest_move_d<16>(D1, D0);                                                glue_charge(4);
  /* 00F5FE */ glue_set<16>(D0, glue_add<16>(D0, D0));                                  glue_charge(4);
  /* 00F600 */ glue_set<16>(D0, glue_add<16>(D0, D1));                                  glue_charge(4);
  /* 00F602 */ glue_set<16>(D0, glue_lsr<16>(D0, 7));                                   glue_charge(20);
  /* 00F604 */ guest_move_d<16>(D1, 1059);                                              glue_charge(8);
  /* 00F608 */ glue_nz<16>(m68k_read16(field(gram::pr_setup_word2)));                   glue_charge(12);
  /* 00F60C */ GLUE_BCC_LOCAL(CC_EQ, l_factor);
  /* 00F60E */ guest_move_d<16>(D1, 1709);                                              glue_charge(8);
l_factor:
  /* 00F612 */ D0 = glue_mulu(D0, D1);                                  glue_charge(38 + 2 * glue_popcount16(D1));
  /* 00F614 */ D0 = glue_divu(0x00F614, D0, 1000);                                      glue_charge(144);
  /* 00F618 */ D0 = glue_nz<32>(D0 & 0xFFFF);                                           glue_charge(16);
  /* 00F61E */ D0 = glue_divu(0x00F61E, D0, 10);                                        glue_charge(144);
  /* 00F622 */ D3 = glue_nz<32>(D0);                                                    glue_charge(4);
  /* 00F624 */ glue_swap(D3);                                                           glue_charge(4);
  /* 00F626 */ glue_ext_l(D0);                                                          glue_charge(4);
  /* 00F628 */ D0 = glue_divu(0x00F628, D0, 10);                                        glue_charge(144);
  /* 00F62C */ D2 = glue_nz<32>(D0);                                                    glue_charge(4);
  /* 00F62E */ guest_move_d<16>(D0, D2);                                                glue_charge(4);
  /* 00F630 */ GLUE_BCC_LOCAL(CC_EQ, l_no_hundreds);
  /* 00F632 */ glue_swap(D2);                                                           glue_charge(4);
  /* 00F634 */ glue_set<16>(D0, glue_add<16>(D0, 1));                                   glue_charge(4);
  /* 00F636 */ GLUE_BSR_W(00F636, 00F78E);
  /* 00F63A */ guest_move_d<16>(D0, D2);                                                glue_charge(4);
  /* 00F63C */ glue_set<16>(D0, glue_add<16>(D0, 1));                                   glue_charge(4);
  /* 00F63E */ GLUE_BSR_W(00F63E, 00F78E);
  /* 00F642 */ guest_move_d<16>(D0, D3);                                                glue_charge(4);
  /* 00F644 */ glue_set<16>(D0, glue_add<16>(D0, 1));                                   glue_charge(4);
  /* 00F646 */ GLUE_BSR_W(00F646, 00F78E);
  /* 00F64A */ GLUE_BRA_LOCAL(l_uses);
l_no_hundreds:
  /* 00F64C */ GLUE_BSR_W(00F64C, 00F78E);
  /* 00F650 */ glue_swap(D2);                                                           glue_charge(4);
  /* 00F652 */ guest_move_d<16>(D0, D2);                                                glue_charge(4);
  /* 00F654 */ GLUE_BCC_LOCAL(CC_EQ, l_tens);
  /* 00F656 */ glue_set<16>(D0, glue_add<16>(D0, 1));                                   glue_charge(4);
l_tens:
  /* 00F658 */ GLUE_BSR_W(00F658, 00F78E);
  /* 00F65C */ guest_move_d<16>(D0, D3);                                                glue_charge(4);
  /* 00F65E */ glue_set<16>(D0, glue_add<16>(D0, 1));                                   glue_charge(4);
  /* 00F660 */ GLUE_BSR_W(00F660, 00F78E);
l_uses:
  // Slots 9-15: block b = +724 (signed) of 224 bytes, as 256b - 32b in 16 bits.
  /* 00F664 */ D0 = glue_nz<32>(0);                                                     glue_charge(4);
  /* 00F666 */ guest_move_d<8>(D0, m68k_read8(field(gram::pr_uses_left)));              glue_charge(12);
  /* 00F66A */ glue_ext_w(D0);                                                          glue_charge(4);
  /* 00F66C */ guest_move_d<16>(D1, D0);                                                glue_charge(4);
  /* 00F66E */ glue_set<16>(D0, glue_lsl<16>(D0, 8));                                   glue_charge(22);
  /* 00F670 */ glue_set<16>(D1, glue_lsl<16>(D1, 5));                                   glue_charge(16);
  /* 00F672 */ glue_set<16>(D0, glue_sub<16>(D0, D1));                                  glue_charge(4);
  /* 00F674 */ glue_ext_l(D0);                                                          glue_charge(4);
  /* 00F676 */ A2 = dash_rom::gauge724_blocks;                                          glue_charge(12);
  /* 00F67C */ A2 += D0;                                                                glue_charge(8);
  /* 00F67E */ GLUE_BSR_W(00F67E, 00F79A);
  /* 00F682 */ A2 += 32;                                                                glue_charge(8);
  /* 00F686 */ GLUE_BSR_W(00F686, 00F79A);
  /* 00F68A */ A2 += 32;                                                                glue_charge(8);
  /* 00F68E */ GLUE_BSR_W(00F68E, 00F79A);
  /* 00F692 */ A2 += 32;                                                                glue_charge(8);
  /* 00F696 */ GLUE_BSR_W(00F696, 00F79A);
  /* 00F69A */ A2 += 32;                                                                glue_charge(8);
  /* 00F69E */ GLUE_BSR_W(00F69E, 00F79A);
  /* 00F6A2 */ A2 += 32;                                                                glue_charge(8);
  /* 00F6A6 */ GLUE_BSR_W(00F6A6, 00F79A);
  /* 00F6AA */ A2 += 32;                                                                glue_charge(8);
  /* 00F6AE */ GLUE_BSR_W(00F6AE, 00F79A);
  // Slots 16-21: base word of option 3, then block c = +38 of 192 bytes, as (c << 6) x 3.
  /* 00F6B2 */ D0 = glue_nz<32>(0);                                                     glue_charge(4);
  /* 00F6B4 */ guest_move_d<8>(D0, m68k_read8(field(gram::pr_option3)));                glue_charge(12);
  /* 00F6B8 */ glue_set<16>(D0, glue_add<16>(D0, D0));                                  glue_charge(4);
  /* 00F6BA */ A2 = dash_rom::gauge38_bases;                                            glue_charge(12);
  /* 00F6C0 */ guest_move_d<16>(D0, m68k_read16(A2 + glue_sext16(D0)));                 glue_charge(14);
  /* 00F6C4 */ A2 = dash_rom::gauge38_blocks;                                           glue_charge(12);
  /* 00F6CA */ A2 += glue_sext16(D0);                                                   glue_charge(8);
  /* 00F6CC */ guest_move_d<16>(D0, m68k_read16(field(gram::pr_gear)));                 glue_charge(12);
  /* 00F6D0 */ glue_set<16>(D0, glue_lsl<16>(D0, 6));                                   glue_charge(18);
  /* 00F6D2 */ guest_move_d<16>(D1, D0);                                                glue_charge(4);
  /* 00F6D4 */ glue_set<16>(D0, glue_add<16>(D0, D0));                                  glue_charge(4);
  /* 00F6D6 */ glue_set<16>(D0, glue_add<16>(D0, D1));                                  glue_charge(4);
  /* 00F6D8 */ A2 += glue_sext16(D0);                                                   glue_charge(8);
  /* 00F6DA */ GLUE_BSR_W(00F6DA, 00F79A);
  /* 00F6DE */ A2 += 32;                                                                glue_charge(8);
  /* 00F6E2 */ GLUE_BSR_W(00F6E2, 00F79A);
  /* 00F6E6 */ A2 += 32;                                                                glue_charge(8);
  /* 00F6EA */ GLUE_BSR_W(00F6EA, 00F79A);
  /* 00F6EE */ A2 += 32;                                                                glue_charge(8);
  /* 00F6F2 */ GLUE_BSR_W(00F6F2, 00F79A);
  /* 00F6F6 */ A2 += 32;                                                                glue_charge(8);
  /* 00F6FA */ GLUE_BSR_W(00F6FA, 00F79A);
  /* 00F6FE */ A2 += 32;                                                                glue_charge(8);
  /* 00F702 */ GLUE_BSR_W(00F702, 00F79A);
  // Slot 22: counter_tiles; when the counter levels changed they are redrawn
  // and the slot's first word zeroed so that the store always flags it.
  /* 00F706 */ A2 = field(gram::pr_counter_tiles);                                      glue_charge(8);
  /* 00F70A */ D0 = glue_nz<32>(m68k_read32(field(gram::pr_counter_level)));            glue_charge(16);
  /* 00F70E */ glue_cmp<32>(D0, m68k_read32(field(gram::pr_counter_drawn)));            glue_charge(18);
  /* 00F712 */ GLUE_BCC_LOCAL(CC_EQ, l_tiles_slot);
  /* 00F714 */ GLUE_BSR_W(00F714, 00FC5E);
  /* 00F718 */ m68k_read16(A0); m68k_write16(A0, glue_clr());                           glue_charge(12);
l_tiles_slot:
  /* 00F71A */ GLUE_BSR_W(00F71A, 00F79A);
  // Slot 23: glyph n = max(+202, 0) + 1, at most TrackRecord byte +7 (signed compare).
  /* 00F71E */ guest_move_d<16>(D0, m68k_read16(field(gram::pr_marker_count)));         glue_charge(12);
  /* 00F722 */ GLUE_BCC_LOCAL(CC_PL, l_count_plus);
  /* 00F724 */ D0 = glue_nz<32>(0);                                                     glue_charge(4);
l_count_plus:
  /* 00F726 */ glue_set<16>(D0, glue_add<16>(D0, 1));                                   glue_charge(4);
  /* 00F728 */ A2 = m68k_read32(A3V(track_record_ptr));                                 glue_charge(16);
  /* 00F72C */ D1 = glue_nz<32>(0);                                                     glue_charge(4);
  /* 00F72E */ guest_move_d<8>(D1, m68k_read8(A2 + 7));                                 glue_charge(12);
  /* 00F732 */ glue_cmp<16>(D0, D1);                                                    glue_charge(4);
  /* 00F734 */ GLUE_BCC_LOCAL(CC_LE, l_count_glyph);
  /* 00F736 */ guest_move_d<16>(D0, D1);                                                glue_charge(4);
l_count_glyph:
  /* 00F738 */ glue_set<16>(D0, glue_lsl<16>(D0, 6));                                   glue_charge(18);
  /* 00F73A */ A2 = dash_rom::digit_glyph1;                                             glue_charge(12);
  /* 00F740 */ A2 += glue_sext16(D0);                                                   glue_charge(8);
  /* 00F742 */ GLUE_BSR_W(00F742, 00F79A);
  // Slots 24-25: the position's tens (glyph 0 when 0) and units, D3.w = units.
  /* 00F746 */ guest_move_d<16>(D0, m68k_read16(field(gram::pr_race_position)));        glue_charge(12);
  /* 00F74A */ glue_ext_l(D0);                                                          glue_charge(4);
  /* 00F74C */ D0 = glue_divu(0x00F74C, D0, 10);                                        glue_charge(144);
  /* 00F750 */ D3 = glue_nz<32>(D0);                                                    glue_charge(4);
  /* 00F752 */ glue_swap(D3);                                                           glue_charge(4);
  /* 00F754 */ D0 = glue_nz<32>(D0 & 0xFFFF);                                           glue_charge(16);
  /* 00F75A */ GLUE_BCC_LOCAL(CC_EQ, l_position_tens);
  /* 00F75C */ glue_set<16>(D0, glue_add<16>(D0, 1));                                   glue_charge(4);
l_position_tens:
  /* 00F75E */ GLUE_BSR_W(00F75E, 00F78E);
  /* 00F762 */ guest_move_d<16>(D0, D3);                                                glue_charge(4);
  /* 00F764 */ glue_set<16>(D0, glue_add<16>(D0, 1));                                   glue_charge(4);
  /* 00F766 */ GLUE_BSR_S(00F766, 00F78E);
  // Slots 26-27: the tile pair of entry e = min(position, 4) - 1.
  /* 00F768 */ guest_move_d<16>(D2, m68k_read16(field(gram::pr_race_position)));        glue_charge(12);
  /* 00F76C */ glue_cmp<16>(D2, 4);                                                     glue_charge(8);
  /* 00F770 */ GLUE_BCC_LOCAL(CC_LT, l_entry);
  /* 00F772 */ D2 = glue_nz<32>(4);                                                     glue_charge(4);
l_entry:
  /* 00F774 */ glue_set<16>(D2, glue_sub<16>(D2, 1));                                   glue_charge(4);
  /* 00F776 */ glue_set<16>(D2, glue_lsl<16>(D2, 3));                                   glue_charge(12);
  /* 00F778 */ A2 = m68k_read32(dash_rom::position_tiles + glue_sext16(D2));            glue_charge(18);
  /* 00F77C */ GLUE_BSR_W(00F77C, 00F79A);
  /* 00F780 */ A2 = m68k_read32(dash_rom::position_tiles + 4 + glue_sext16(D2));        glue_charge(18);
  /* 00F784 */ GLUE_BSR_W(00F784, 00F79A);
  /* 00F788 */ m68k_write16(A3V(hud_pass_count), glue_add<16>(m68k_read16(A3V(hud_pass_count)), 1));  glue_charge(16);
  /* 00F78C */ GLUE_RTS(0);
}

// Glyph g in D0.w: A2 := $0A104E + ((g << 6) + 8), bytes 8-63 of the glyph;
// then the slot store, which follows directly.
void func_00F78E() {
  GLUE_ENTER();
  /* 00F78E */ glue_set<16>(D0, glue_lsl<16>(D0, 6));                                   glue_charge(18);
  /* 00F790 */ glue_set<16>(D0, glue_add<16>(D0, 8));                                   glue_charge(4);
  /* 00F792 */ A2 = dash_rom::digit_glyphs;                                             glue_charge(12);
  /* 00F798 */ A2 += glue_sext16(D0);                                                   glue_charge(8);
  GLUE_FALL(00F79A);
}

// One slot at A0 from the source in A2: D1 := $95xx96yy, D0 := $000097zz;
// when the six bytes differ they are written (long first) and bit D7 of D6
// set, else D0.w := 0. A0 += 6 and D7.w += 1 either way.
void func_00F79A() {
  GLUE_ENTER();
  /* 00F79A */ D0 = glue_nz<32>(A2);                                                    glue_charge(4);
  /* 00F79C */ D0 = glue_lsr<32>(D0, 1);                                                glue_charge(10);
  /* 00F79E */ guest_move_d<16>(D1, 0x9500);                                            glue_charge(8);
  /* 00F7A2 */ guest_move_d<8>(D1, D0);                                                 glue_charge(4);
  /* 00F7A4 */ glue_swap(D1);                                                           glue_charge(4);
  /* 00F7A6 */ D0 = glue_lsr<32>(D0, 8);                                                glue_charge(24);
  /* 00F7A8 */ guest_move_d<16>(D1, 0x9600);                                            glue_charge(8);
  /* 00F7AC */ guest_move_d<8>(D1, D0);                                                 glue_charge(4);
  /* 00F7AE */ D0 = glue_lsr<32>(D0, 8);                                                glue_charge(24);
  /* 00F7B0 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x007F));                              glue_charge(8);
  /* 00F7B4 */ glue_set<16>(D0, glue_nz<16>(D0 | 0x9700));                              glue_charge(8);
  /* 00F7B8 */ glue_cmp<32>(D1, m68k_read32(A0));                                       glue_charge(14);
  /* 00F7BA */ GLUE_BCC_LOCAL(CC_NE, l_write);
  /* 00F7BC */ glue_cmp<16>(D0, m68k_read16(A0 + 4));                                   glue_charge(12);
  /* 00F7C0 */ GLUE_BCC_LOCAL(CC_NE, l_write);
  /* 00F7C2 */ A0 += 6;                                                                 glue_charge(8);
  /* 00F7C4 */ glue_set<16>(D0, glue_clr());                                            glue_charge(4);
l_count:
  /* 00F7C6 */ glue_set<16>(D7, glue_add<16>(D7, 1));                                   glue_charge(4);
  /* 00F7C8 */ GLUE_RTS(0);
l_write:
  /* 00F7CA */ m68k_write32(A0, glue_nz<32>(D1)); A0 += 4;                              glue_charge(12);
  /* 00F7CC */ m68k_write16(A0, glue_nz<16>(D0)); A0 += 2;                              glue_charge(8);
  /* 00F7CE */ D6 = glue_bset(D6, D7 & 31);                                             glue_charge(8);
  /* 00F7D0 */ GLUE_BRA_LOCAL(l_count);
}
