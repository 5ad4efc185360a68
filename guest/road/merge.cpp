// The scanline-table merge, once per race frame after both players: data word
// 0 of the entry after player 1's view gets 103 - view_height (and, with two
// players, the view's last entry 104 - view_height). With two players the
// whole ScanlineTable then goes to the back buffer of the second pair (53
// eight-long block moves, end markers included) and each view line's delta
// word is added to data word 1 of its entry there (96 unrolled steps per
// player; a zero delta leaves the word alone).
#include "guest/guest_ops.h"
#include "guest/road/register_run.h"
#include "guest/road/road.h"

void func_006996() {
  GLUE_ENTER();
  constexpr uint16_t kD0ToD7 = 0x00FF, kD0ToD7Reversed = 0xFF00;
  /* 006996 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                                glue_charge(12);
  /* 00699A */ GLUE_BCC_LOCAL(CC_NE, two_players);
  // One player: the entry after the view.
  /* 00699E */ A0 = m68k_read32(A3V(scanline_table_ptr));                                     glue_charge(16);
  /* 0069A2 */ A0 += 0x38;                                                                    glue_charge(8);
  /* 0069A6 */ guest_move_d<16>(D0, m68k_read16(A3V(view_height)));                           glue_charge(12);
  road_register_run(2, 12, [](auto charge) {
    /* 0069AA */ guest_move_d<16>(D3, 103);                                                   charge(8);
    /* 0069AE */ glue_set<16>(D3, glue_sub<16>(D3, D0));                                      charge(4);
  });
  /* 0069B0 */ glue_set<16>(D0, glue_lsl<16>(D0, 3));                                         glue_charge(12);
  /* 0069B2 */ m68k_write16(A0 + glue_sext16(D0), glue_nz<16>(D3));                           glue_charge(14);
  /* 0069B6 */ GLUE_RTS(0);
two_players:
  // The view's last entry and the one after it.
  /* 0069B8 */ A0 = m68k_read32(A3V(scanline_table_ptr));                                     glue_charge(16);
  /* 0069BC */ A0 += 0x38;                                                                    glue_charge(8);
  /* 0069C0 */ guest_move_d<16>(D0, m68k_read16(A3V(view_height)));                           glue_charge(12);
  road_register_run(3, 16, [](auto charge) {
    /* 0069C4 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                                       charge(4);
    /* 0069C6 */ guest_move_d<16>(D3, 103);                                                   charge(8);
    /* 0069CA */ glue_set<16>(D3, glue_sub<16>(D3, D0));                                      charge(4);
  });
  /* 0069CC */ glue_set<16>(D0, glue_lsl<16>(D0, 3));                                         glue_charge(12);
  /* 0069CE */ m68k_write16(A0 + glue_sext16(D0), glue_nz<16>(D3));                           glue_charge(14);
  /* 0069D2 */ glue_set<16>(D3, glue_sub<16>(D3, 1));                                         glue_charge(4);
  /* 0069D4 */ m68k_write16(A0 + glue_sext16(D0) + 8, glue_nz<16>(D3));                       glue_charge(14);
  // The whole table into the second pair's back buffer, 32 bytes a block.
  /* 0069D8 */ A0 = m68k_read32(A3V(scanline_table_ptr));                                     glue_charge(16);
  /* 0069DC */ A1 = m68k_read32(A3V(scanline_table2_ptr));                                    glue_charge(16);
  road_register_run(2, 20, [](auto charge) {
    /* 0069E0 */ A1 += 32;                                                                    charge(8);
    /* 0069E4 */ A2 = 64;                                                                     charge(12);
  });
  for (int block = 0; block < 53; block++) {
    /* 0069EA */ A0 = glue_movem_load(kD0ToD7, A0, 1);                                        glue_charge(76);
    /* 0069EE */ A1 = glue_movem_predec(kD0ToD7Reversed, A1, 1);                              glue_charge(72);
    if (block == 52) break;  // the last advance runs with the next load
    /* 0069F2 */ A1 += A2;                                                                    glue_charge(8);
  }
  // Player 1's deltas onto data word 1 of entries 7 to 102.
  road_register_run(2, 16, [](auto charge) {
    /* 006BFA */ A1 += A2;                                                                    charge(8);
    /* 006BFC */ A0 = A3VO(line_delta_words, 2 * 7);                                          charge(8);
  });
  /* 006C00 */ A1 = m68k_read32(A3V(scanline_table2_ptr));                                    glue_charge(16);
  road_register_run(2, 12, [](auto charge) {
    /* 006C04 */ A1 += 58;                                                                    charge(8);
    /* 006C08 */ D1 = glue_nz<32>(8);                                                         charge(4);
  });
  for (int line = 0; line < 96; line++) {
    /* 006C0A */ guest_move_d<16>(D0, m68k_read16(A0)); A0 += 2;                              glue_charge(8);
    /* 006C0C */ const bool zero = glue_cc(CC_EQ);                                            glue_charge(10);
    if (!zero) {
      /* 006C0E */ m68k_write16(A1, glue_add<16>(m68k_read16(A1), D0));                       glue_charge(12);
    }
    if (line == 95) break;  // the last advance runs with the next load
    /* 006C10 */ A1 += glue_sext16(D1);                                                       glue_charge(8);
  }
  // Player 2's deltas onto data word 1 of entries 110 to 205.
  road_register_run(2, 16, [](auto charge) {
    /* 006F08 */ A1 += glue_sext16(D1);                                                       charge(8);
    /* 006F0A */ A0 = A3VO(line_delta_words, 2 * 110);                                        charge(8);
  });
  /* 006F0E */ A1 = m68k_read32(A3V(scanline_table2_ptr));                                    glue_charge(16);
  /* 006F12 */ A1 += 0x372;                                                                   glue_charge(8);
  for (int line = 0; line < 96; line++) {
    /* 006F16 */ guest_move_d<16>(D0, m68k_read16(A0)); A0 += 2;                              glue_charge(8);
    /* 006F18 */ const bool zero = glue_cc(CC_EQ);                                            glue_charge(10);
    if (!zero) {
      /* 006F1A */ m68k_write16(A1, glue_add<16>(m68k_read16(A1), D0));                       glue_charge(12);
    }
    /* 006F1C */ A1 += glue_sext16(D1);                                                       glue_charge(8);
  }
  /* 007216 */ GLUE_RTS(0);
}
