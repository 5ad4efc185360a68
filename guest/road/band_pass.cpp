// The optional line-table pass (tracks with bit 5 of TrackRecord +3): every
// line of the player's view gets plane A's horizontal scroll from a 16.16
// ramp of band_shear_step / 16,384 per line, and plane A's vertical scroll
// word of its ScanlineTable entry shows a 256-row band of plane A that starts
// k = 31 x race_frame_counter (mod 256) rows before its end and wraps once,
// at line k. Plane B's words are left alone. With a view_height of 0 the
// loop would write 65,536 lines, as the guest's would; the race sets only 96
// or 200.
#include "guest/guest_ops.h"
#include "guest/road/register_run.h"
#include "guest/road/road.h"

void func_0087EA() {
  GLUE_ENTER();
  /* 0087EA */ A0 = m68k_read32(A3V(scanline_table_ptr));                                   glue_charge(16);
  road_register_run(3, 24, [](auto charge) {
    /* 0087EE */ A0 += 0x38;                                                                charge(8);
    /* 0087F2 */ A1 = A3VO(view_line_buffers, 4 * 8);                                       charge(8);
    /* 0087F6 */ guest_move_d<16>(D6, 7);                                                   charge(8);
  });
  /* 0087FA */ GLUE_BRA(00880C);
}

void func_0087FC() {
  GLUE_ENTER();
  /* 0087FC */ A0 = m68k_read32(A3V(scanline_table_ptr));                                   glue_charge(16);
  /* 008800 */ A0 += 0x370;                                                                 glue_charge(8);
  /* 008804 */ A1 = A3VO(view_line_buffers, 4 * 111);                                       glue_charge(8);
  /* 008808 */ guest_move_d<16>(D6, 0x6E);                                                  glue_charge(8);
  GLUE_FALL(00880C);
}

void func_00880C() {
  GLUE_ENTER();
  // 1. k = 31 x race_frame_counter, modulo 256.
  /* 00880C */ guest_move_d<16>(D0, m68k_read16(A3V(race_frame_counter)));                  glue_charge(12);
  road_register_run(8, 32, [](auto charge) {
    /* 008810 */ guest_move_d<16>(D1, D0);                                                  charge(4);
    /* 008812 */ glue_set<16>(D0, glue_add<16>(D0, D0));                                    charge(4);
    /* 008814 */ guest_move_d<16>(D2, D0);                                                  charge(4);
    /* 008816 */ glue_set<16>(D0, glue_add<16>(D0, D0));                                    charge(4);
    /* 008818 */ guest_move_d<16>(D3, D0);                                                  charge(4);
    /* 00881A */ glue_set<16>(D0, glue_add<16>(D0, D0));                                    charge(4);
    /* 00881C */ guest_move_d<16>(D4, D0);                                                  charge(4);
    /* 00881E */ glue_set<16>(D0, glue_add<16>(D0, D0));                                    charge(4);
  });
  road_register_run(5, 24, [](auto charge) {
    /* 008820 */ glue_set<16>(D0, glue_add<16>(D0, D1));                                    charge(4);
    /* 008822 */ glue_set<16>(D0, glue_add<16>(D0, D2));                                    charge(4);
    /* 008824 */ glue_set<16>(D0, glue_add<16>(D0, D3));                                    charge(4);
    /* 008826 */ glue_set<16>(D0, glue_add<16>(D0, D4));                                    charge(4);
    /* 008828 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x00FF));                                charge(8);
  });
  // 2. The shear step as 16.16.
  /* 00882C */ guest_move_d<16>(D3, m68k_read16(A3V(band_shear_step)));                     glue_charge(12);
  /* 008830 */ glue_ext_l(D3);                                                              glue_charge(4);
  /* 008832 */ D3 = glue_lsl<32>(D3, 2);                                                    glue_charge(12);
  // 3. The accumulator and the further advances of A1 and A0.
  road_register_run(3, 20, [](auto charge) {
    /* 008834 */ D5 = glue_nz<32>(0);                                                       charge(4);
    /* 008836 */ guest_move_d<16>(D1, 2);                                                   charge(8);
    /* 00883A */ guest_move_d<16>(D2, 6);                                                   charge(8);
  });
  // 4. The line count and the first band word.
  /* 00883E */ guest_move_d<16>(D7, m68k_read16(A3V(view_height)));                         glue_charge(12);
  road_register_run(4, 20, [](auto charge) {
    /* 008842 */ glue_set<16>(D7, glue_sub<16>(D7, 1));                                     charge(4);
    /* 008844 */ guest_move_d<16>(D4, 0x180);                                               charge(8);
    /* 008848 */ glue_set<16>(D4, glue_sub<16>(D4, D6));                                    charge(4);
    /* 00884A */ glue_set<16>(D4, glue_sub<16>(D4, D0));                                    charge(4);
  });
  // 5. The lines before the band wraps, then the wrap and the lines after it.
before:
  /* 00884C */ glue_set<16>(D0, glue_sub<16>(D0, 1));                                       glue_charge(4);
  /* 00884E */ GLUE_BCC_LOCAL(CC_MI, wrap);
  /* 008850 */ m68k_write16(A1, glue_nz<16>(D5)); A1 += 2;                                  glue_charge(8);
  /* 008852 */ A1 += glue_sext16(D1);                                                       glue_charge(8);
  /* 008854 */ m68k_write16(A0, glue_nz<16>(D4)); A0 += 2;                                  glue_charge(8);
  road_register_run(4, 24, [](auto charge) {
    /* 008856 */ A0 += glue_sext16(D2);                                                     charge(8);
    /* 008858 */ glue_swap(D5);                                                             charge(4);
    /* 00885A */ D5 = glue_add<32>(D5, D3);                                                 charge(8);
    /* 00885C */ glue_swap(D5);                                                             charge(4);
  });
  /* 00885E */ GLUE_DBRA(7, before);
  /* 008862 */ GLUE_RTS(0);
wrap:
  /* 008864 */ glue_set<16>(D4, glue_sub<16>(D4, 0x0100));                                  glue_charge(8);
after:
  /* 008868 */ m68k_write16(A1, glue_nz<16>(D5)); A1 += 2;                                  glue_charge(8);
  /* 00886A */ A1 += glue_sext16(D1);                                                       glue_charge(8);
  /* 00886C */ m68k_write16(A0, glue_nz<16>(D4)); A0 += 2;                                  glue_charge(8);
  road_register_run(4, 24, [](auto charge) {
    /* 00886E */ A0 += glue_sext16(D2);                                                     charge(8);
    /* 008870 */ glue_swap(D5);                                                             charge(4);
    /* 008872 */ D5 = glue_add<32>(D5, D3);                                                 charge(8);
    /* 008874 */ glue_swap(D5);                                                             charge(4);
  });
  /* 008876 */ GLUE_DBRA(7, after);
  /* 00887A */ GLUE_RTS(0);
}
