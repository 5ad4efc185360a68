// The upper view line scroll generator: the view lines above the road's top
// line get plane A's row $70 and plane B's fill rows or its 64-row band
// $1C0-$1FF placed by the band offset in D0, three words a line (ScanlineTable
// words 0 and 1 at A0, plane B's horizontal scroll at A2). When the current
// segment record and the seventh after it both hold 2 in word +8, the whole
// region shows row $1B0 and bit 2 of road_pass_flags is set. Register runs
// are charged at once when the budget takes them, else instruction by
// instruction.
#include "guest/guest_ops.h"
#include "guest/road/register_run.h"
#include "guest/road/road.h"

void func_0085AA() {
  GLUE_ENTER();
  // Uniform test: word +8 of the current segment record and of the seventh after it.
  /* 0085AA */ glue_cmp<16>(m68k_read16(A1 + 8), 2);                                       glue_charge(16);
  /* 0085B0 */ GLUE_BCC_LOCAL(CC_NE, banded);
  /* 0085B2 */ glue_cmp<16>(m68k_read16(A1 + 0x78), 2);                                    glue_charge(16);
  /* 0085B8 */ GLUE_BCC_LOCAL(CC_NE, banded);
  {
    const uint32_t flags = A3V(road_pass_flags);
    /* 0085BA */ m68k_write8(flags, glue_bset(m68k_read8(flags), 2));                       glue_charge(20);
  }
  road_register_run(2, 8, [](auto charge) {
    /* 0085C0 */ guest_move_d<16>(D0, D6);                                                  charge(4);
    /* 0085C2 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                                     charge(4);
  });
  /* 0085C4 */ GLUE_BCC_LOCAL(CC_MI, done);
  road_register_run(2, 12, [](auto charge) {
    /* 0085C8 */ guest_move_d<16>(D4, 0x1B0);                                               charge(8);
    /* 0085CC */ glue_set<16>(D4, glue_sub<16>(D4, D2));                                    charge(4);
  });
uniform:  // loop U
  /* 0085CE */ m68k_write16(A2, 0x0100); glue_nz<16>(0x0100);                               glue_charge(12);
  /* 0085D2 */ A2 += 4;                                                                     glue_charge(8);
  /* 0085D4 */ m68k_write16(A0, glue_nz<16>(D3)); A0 += 2;                               glue_charge(8);
  /* 0085D6 */ m68k_write16(A0, glue_nz<16>(D4)); A0 += 2;                               glue_charge(8);
  road_register_run(3, 16, [](auto charge) {
    /* 0085D8 */ A0 += 4;                                                                   charge(8);
    /* 0085DA */ glue_set<16>(D3, glue_sub<16>(D3, 1));                                     charge(4);
    /* 0085DC */ glue_set<16>(D4, glue_sub<16>(D4, 1));                                     charge(4);
  });
  /* 0085DE */ GLUE_DBRA(0, uniform);
  /* 0085E2 */ GLUE_BRA_LOCAL(done);

banded:
  /* 0085E6 */ glue_nz<16>(D0);                                                            glue_charge(4);
  /* 0085E8 */ GLUE_BCC_LOCAL(CC_PL, above);
  // Negative offset: n = offset + $40 band rows above the region's end.
  /* 0085EA */ glue_set<16>(D0, glue_add<16>(D0, 0x40));                                   glue_charge(8);
  /* 0085EE */ GLUE_BCC_LOCAL(CC_GT, part_below);
  road_register_run(2, 8, [](auto charge) {
    /* 0085F0 */ guest_move_d<16>(D0, D6);                                                  charge(4);
    /* 0085F2 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                                     charge(4);
  });
  /* 0085F4 */ GLUE_BCC_LOCAL(CC_MI, done);
below:  // loop F, row $1C0: the band lies wholly below the region
  road_register_run(2, 12, [](auto charge) {
    /* 0085F8 */ guest_move_d<16>(D4, 0x1C0);                                               charge(8);
    /* 0085FC */ glue_set<16>(D4, glue_sub<16>(D4, D2));                                    charge(4);
  });
  /* 0085FE */ m68k_write16(A2, 0x0100); glue_nz<16>(0x0100);                               glue_charge(12);
  /* 008602 */ A2 += 4;                                                                     glue_charge(8);
  /* 008604 */ m68k_write16(A0, glue_nz<16>(D3)); A0 += 2;                               glue_charge(8);
  /* 008606 */ m68k_write16(A0, glue_nz<16>(D4)); A0 += 2;                               glue_charge(8);
  road_register_run(3, 16, [](auto charge) {
    /* 008608 */ A0 += 4;                                                                   charge(8);
    /* 00860A */ glue_set<16>(D3, glue_sub<16>(D3, 1));                                     charge(4);
    /* 00860C */ glue_set<16>(D2, glue_add<16>(D2, 1));                                     charge(4);
  });
  /* 00860E */ GLUE_DBRA(0, below);
  /* 008612 */ GLUE_BRA_LOCAL(done);

part_below:
  road_register_run(2, 8, [](auto charge) {
    /* 008616 */ guest_move_d<16>(D1, D6);                                                  charge(4);
    /* 008618 */ glue_set<16>(D1, glue_sub<16>(D1, D0));                                    charge(4);
  });
  /* 00861A */ GLUE_BCC_LOCAL(CC_GT, fill_first);
  // The band starts at or above the region's first line.
  road_register_run(2, 12, [](auto charge) {
    /* 00861C */ guest_move_d<16>(D4, 0x1C0);                                               charge(8);
    /* 008620 */ glue_set<16>(D4, glue_sub<16>(D4, D1));                                    charge(4);
  });
  /* 008622 */ GLUE_BRA_LOCAL(band_up);
fill_first:
  /* 008624 */ glue_set<16>(D1, glue_sub<16>(D1, 1));                                      glue_charge(4);
upper:  // loop F, row $1C0, D6 - n lines
  road_register_run(2, 12, [](auto charge) {
    /* 008626 */ guest_move_d<16>(D4, 0x1C0);                                               charge(8);
    /* 00862A */ glue_set<16>(D4, glue_sub<16>(D4, D2));                                    charge(4);
  });
  /* 00862C */ m68k_write16(A2, 0x0100); glue_nz<16>(0x0100);                               glue_charge(12);
  /* 008630 */ A2 += 4;                                                                     glue_charge(8);
  /* 008632 */ m68k_write16(A0, glue_nz<16>(D3)); A0 += 2;                               glue_charge(8);
  /* 008634 */ m68k_write16(A0, glue_nz<16>(D4)); A0 += 2;                               glue_charge(8);
  road_register_run(3, 16, [](auto charge) {
    /* 008636 */ A0 += 4;                                                                   charge(8);
    /* 008638 */ glue_set<16>(D3, glue_sub<16>(D3, 1));                                     charge(4);
    /* 00863A */ glue_set<16>(D2, glue_add<16>(D2, 1));                                     charge(4);
  });
  /* 00863C */ GLUE_DBRA(1, upper);
  /* 008640 */ guest_move_d<16>(D4, 0x1C0);                                                glue_charge(8);
band_up:
  road_register_run(2, 8, [](auto charge) {
    /* 008644 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                                     charge(4);
    /* 008646 */ glue_set<16>(D4, glue_sub<16>(D4, D2));                                    charge(4);
  });
  // Loop B: n band lines; past the region's end too when it starts above it.
band_lower:
  /* 008648 */ m68k_write16(A0, glue_nz<16>(D3)); A0 += 2;                               glue_charge(8);
  /* 00864A */ m68k_write16(A0, glue_nz<16>(D4)); A0 += 2;                               glue_charge(8);
  /* 00864C */ m68k_write16(A2, glue_nz<16>(D7)); A2 += 2;                                  glue_charge(8);
  road_register_run(4, 24, [](auto charge) {
    /* 00864E */ A2 += 2;                                                                   charge(8);
    /* 008650 */ A0 += 4;                                                                   charge(8);
    /* 008652 */ glue_set<16>(D3, glue_sub<16>(D3, 1));                                     charge(4);
    /* 008654 */ glue_set<16>(D2, glue_add<16>(D2, 1));                                     charge(4);
  });
  /* 008656 */ GLUE_DBRA(0, band_lower);
  /* 00865A */ GLUE_BRA_LOCAL(done);

above:  // offset 0 or more: the band's last row lies offset lines above the region's end
  road_register_run(2, 8, [](auto charge) {
    /* 00865E */ guest_move_d<16>(D1, D6);                                                  charge(4);
    /* 008660 */ glue_set<16>(D1, glue_sub<16>(D1, D0));                                    charge(4);
  });
  /* 008662 */ GLUE_BCC_LOCAL(CC_GT, band_in);
  road_register_run(2, 8, [](auto charge) {
    /* 008664 */ guest_move_d<16>(D0, D6);                                                  charge(4);
    /* 008666 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                                     charge(4);
  });
  /* 008668 */ GLUE_BCC_LOCAL(CC_MI, done);
lower_all:  // loop F, row $1B9: the band lies wholly above the region
  road_register_run(2, 12, [](auto charge) {
    /* 00866C */ guest_move_d<16>(D4, 0x1B9);                                               charge(8);
    /* 008670 */ glue_set<16>(D4, glue_sub<16>(D4, D2));                                    charge(4);
  });
  /* 008672 */ m68k_write16(A2, 0x0100); glue_nz<16>(0x0100);                               glue_charge(12);
  /* 008676 */ A2 += 4;                                                                     glue_charge(8);
  /* 008678 */ m68k_write16(A0, glue_nz<16>(D3)); A0 += 2;                               glue_charge(8);
  /* 00867A */ m68k_write16(A0, glue_nz<16>(D4)); A0 += 2;                               glue_charge(8);
  road_register_run(3, 16, [](auto charge) {
    /* 00867C */ A0 += 4;                                                                   charge(8);
    /* 00867E */ glue_set<16>(D3, glue_sub<16>(D3, 1));                                     charge(4);
    /* 008680 */ glue_set<16>(D2, glue_add<16>(D2, 1));                                     charge(4);
  });
  /* 008682 */ GLUE_DBRA(0, lower_all);
  /* 008686 */ GLUE_BRA_LOCAL(done);

band_in:
  /* 00868A */ glue_set<16>(D1, glue_sub<16>(D1, 0x40));                                   glue_charge(8);
  /* 00868E */ GLUE_BCC_LOCAL(CC_LE, band_rows);
  road_register_run(2, 8, [](auto charge) {
    /* 008690 */ guest_move_d<16>(D0, D1);                                                  charge(4);
    /* 008692 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                                     charge(4);
  });
upper_in:  // loop F, row $1C0, D6 - offset - $40 lines
  road_register_run(2, 12, [](auto charge) {
    /* 008694 */ guest_move_d<16>(D4, 0x1C0);                                               charge(8);
    /* 008698 */ glue_set<16>(D4, glue_sub<16>(D4, D2));                                    charge(4);
  });
  /* 00869A */ m68k_write16(A2, 0x0100); glue_nz<16>(0x0100);                               glue_charge(12);
  /* 00869E */ A2 += 4;                                                                     glue_charge(8);
  /* 0086A0 */ m68k_write16(A0, glue_nz<16>(D3)); A0 += 2;                               glue_charge(8);
  /* 0086A2 */ m68k_write16(A0, glue_nz<16>(D4)); A0 += 2;                               glue_charge(8);
  road_register_run(3, 16, [](auto charge) {
    /* 0086A4 */ A0 += 4;                                                                   charge(8);
    /* 0086A6 */ glue_set<16>(D3, glue_sub<16>(D3, 1));                                     charge(4);
    /* 0086A8 */ glue_set<16>(D2, glue_add<16>(D2, 1));                                     charge(4);
  });
  /* 0086AA */ GLUE_DBRA(0, upper_in);
band_rows:
  road_register_run(3, 20, [](auto charge) {
    /* 0086AE */ glue_set<16>(D1, glue_add<16>(D1, 0x40));                                 charge(8);
    /* 0086B2 */ guest_move_d<16>(D0, D1);                                                  charge(4);
    /* 0086B4 */ glue_cmp<16>(D0, 0x40);                                                    charge(8);
  });
  /* 0086B8 */ GLUE_BCC_LOCAL(CC_LE, band_count);
  /* 0086BA */ D0 = glue_nz<32>(0x40);                                                     glue_charge(4);
band_count:
  road_register_run(4, 20, [](auto charge) {
    /* 0086BC */ glue_set<16>(D0, glue_sub<16>(D0, 1));                                     charge(4);
    /* 0086BE */ guest_move_d<16>(D4, 0x1FF);                                               charge(8);
    /* 0086C2 */ glue_set<16>(D4, glue_sub<16>(D4, D0));                                    charge(4);
    /* 0086C4 */ glue_set<16>(D4, glue_sub<16>(D4, D2));                                    charge(4);
  });
band:  // loop B: m band lines, rows $200 - m to $1FF
  /* 0086C6 */ m68k_write16(A0, glue_nz<16>(D3)); A0 += 2;                               glue_charge(8);
  /* 0086C8 */ m68k_write16(A0, glue_nz<16>(D4)); A0 += 2;                               glue_charge(8);
  /* 0086CA */ m68k_write16(A2, glue_nz<16>(D7));                                           glue_charge(8);
  road_register_run(4, 24, [](auto charge) {
    /* 0086CC */ A2 += 4;                                                                   charge(8);
    /* 0086CE */ A0 += 4;                                                                   charge(8);
    /* 0086D0 */ glue_set<16>(D3, glue_sub<16>(D3, 1));                                     charge(4);
    /* 0086D2 */ glue_set<16>(D2, glue_add<16>(D2, 1));                                     charge(4);
  });
  /* 0086D4 */ GLUE_DBRA(0, band);
  road_register_run(2, 8, [](auto charge) {
    /* 0086D8 */ guest_move_d<16>(D5, D6);                                                  charge(4);
    /* 0086DA */ glue_set<16>(D5, glue_sub<16>(D5, D1));                                    charge(4);
  });
  /* 0086DC */ GLUE_BCC_LOCAL(CC_LE, done);
  road_register_run(3, 16, [](auto charge) {
    /* 0086DE */ glue_set<16>(D5, glue_sub<16>(D5, 1));                                     charge(4);
    /* 0086E0 */ guest_move_d<16>(D4, 0x1B9);                                               charge(8);
    /* 0086E4 */ glue_set<16>(D4, glue_sub<16>(D4, D2));                                    charge(4);
  });
lower:  // loop L: offset lower fill lines, D2 kept
  /* 0086E6 */ m68k_write16(A2, 0x0100); glue_nz<16>(0x0100);                               glue_charge(12);
  /* 0086EA */ A2 += 4;                                                                     glue_charge(8);
  /* 0086EC */ m68k_write16(A0, glue_nz<16>(D3)); A0 += 2;                               glue_charge(8);
  /* 0086EE */ m68k_write16(A0, glue_nz<16>(D4)); A0 += 2;                               glue_charge(8);
  road_register_run(3, 16, [](auto charge) {
    /* 0086F0 */ A0 += 4;                                                                   charge(8);
    /* 0086F2 */ glue_set<16>(D3, glue_sub<16>(D3, 1));                                     charge(4);
    /* 0086F4 */ glue_set<16>(D4, glue_sub<16>(D4, 1));                                     charge(4);
  });
  /* 0086F6 */ GLUE_DBRA(5, lower);
done:
  /* 0086FA */ GLUE_RTS(0);
}
