// The two-buffer kernel of the kind-$F8 actor: the band row of 64 name words
// (band_row, +$300 of the player record current_player_ptr names) and its
// pattern records (band_pattern_records, +$380: three pattern longs per tile
// from tile $186) from the half width W in D4.w. W = 0 writes nothing; a
// negative W gives a row of $A186 over the pattern record (P, P, P), W above
// $1FF the same row over (0, 0, $55555555). Otherwise the sign of
// pair_actor_extent picks the mode:
// - plain (negative): the words fill from both ends of the row, n = W >> 3
//   pairs of the band's inside, a pair of edge tiles when W & 7 is not 0, then
//   the pattern tile; at most four records.
// - windowed: band_scratch_rows holds three areas of 64 longs (edge mask,
//   window, fill). The window area comes from pair_actor_centre and
//   pair_actor_extent seen from the band's centre, the edge and fill areas are
//   filled outward from cells 31 and 32, the merge lays the window over the
//   band, and each run of equal neighbouring cells gets one record; the row's
//   halves are then exchanged so that the band sits at both ends of the row.
// P is $AAAAAAAA for player 1 and $BBBBBBBB for player 2, whose edge tables
// are the ones at $00C0A0 instead of $00C030.
#include "guest/actors/actors.h"
#include "guest/guest_ops.h"

namespace {

constexpr uint32_t kTableP1 = 0x00C030;      // 4 x 7 longs: plain front, fill right, plain back, fill left
constexpr uint32_t kTableP2 = 0x00C0A0;      // player 2's
constexpr uint32_t kWindowLast = 0x00C110;   // 7 longs: the window's last cell
constexpr uint32_t kEdgeRight = 0x00C12C;    // 7 longs: the band's mask, cell 32 + n
constexpr uint32_t kEdgeLeft = 0x00C148;     // 7 longs: the band's mask, cell 31 - n
constexpr uint32_t kWindowFirst = 0x00C164;  // 7 longs: the window's first cell
constexpr uint32_t kBlankLong = 0x55555555;
constexpr uint16_t kFirstTile = 0xA186;

// Half widths of $100 to $1FF would take the cartridge's sequence past the
// 32 cells on each side of the band's centre: over work RAM outside the
// scratch areas and, in plain mode, into a word loop run from an exhausted
// counter. They are drawn as $FF, the widest band the row holds, at $FF's
// charges.
constexpr uint16_t kWidestBand = 0x00FF;
void clamp_wide_band() {
  if (uint16_t(D0) > kWidestBand) glue_set<16>(D0, kWidestBand);
}

}  // namespace

// In: D4.w W, D1.w X (the band's centre + $80; windowed mode only), A3 the RAM
// base. A4 is kept; D0-D7 and A0-A2 come back as the steps leave them.
void func_00C660() {
  GLUE_ENTER();
  /* 00C660 */ guest_move_d<16>(D0, D4);                                                   glue_charge(4);
  /* 00C662 */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 00C666 */ glue_nz<16>(m68k_read16(A3V(pair_actor_extent)));                           glue_charge(12);
  /* 00C66A */ GLUE_BCC_LOCAL(CC_MI, plain);

  // Windowed mode: the player's pattern P and edge tables.
  /* 00C66E */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A4));                                glue_charge(12);
  /* 00C670 */ D4 = glue_nz<32>(0xBBBBBBBB);                                               glue_charge(12);
  /* 00C676 */ A2 = kTableP2;                                                              glue_charge(8);
  /* 00C67A */ A0 = m68k_read32(A3V(current_player_ptr));                                  glue_charge(16);
  /* 00C67E */ glue_nz<16>(m68k_read16(A3V(current_player_index)));                        glue_charge(12);
  /* 00C682 */ GLUE_BCC_LOCAL(CC_NE, windowed_player);
  /* 00C684 */ D4 = glue_nz<32>(0xAAAAAAAA);                                               glue_charge(12);
  /* 00C68A */ A2 = kTableP1;                                                              glue_charge(8);
windowed_player:
  /* 00C68E */ A0 += gram::band_row;                                                       glue_charge(8);
  /* 00C692 */ D5 = glue_nz<32>(D4);                                                       glue_charge(4);
  /* 00C694 */ glue_nz<16>(D0);                                                            glue_charge(4);
  /* 00C696 */ GLUE_BCC_LOCAL(CC_MI, uniform);
  /* 00C69A */ glue_cmp<16>(D0, 0x01FF);                                                   glue_charge(8);
  /* 00C69E */ GLUE_BCC_LOCAL(CC_GT, blank);
  clamp_wide_band();

  // Window area (64 longs from band_scratch_rows + $100): T = $100 +
  // pair_actor_centre - (X - $80) - E and B = T + 2E, E = pair_actor_extent.
  /* 00C6A2 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A0));                                glue_charge(12);
  /* 00C6A4 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(D4));                                glue_charge(12);
  /* 00C6A6 */ A0 = A3VO(band_scratch_rows, 0x100);                                        glue_charge(8);
  /* 00C6AA */ guest_move_d<16>(D4, 0x003F);                                               glue_charge(8);
  /* 00C6AE */ glue_set<16>(D1, glue_sub<16>(D1, 0x0080));                                 glue_charge(8);
  /* 00C6B2 */ guest_move_d<16>(D7, m68k_read16(A3V(pair_actor_centre)));                  glue_charge(12);
  /* 00C6B6 */ glue_set<16>(D7, glue_sub<16>(D7, D1));                                     glue_charge(4);
  /* 00C6B8 */ glue_set<16>(D7, glue_add<16>(D7, 0x0100));                                 glue_charge(8);
  /* 00C6BC */ guest_move_d<16>(D6, m68k_read16(A3V(pair_actor_extent)));                  glue_charge(12);
  /* 00C6C0 */ guest_move_d<16>(D5, D7);                                                   glue_charge(4);
  /* 00C6C2 */ glue_set<16>(D7, glue_sub<16>(D7, D6));                                     glue_charge(4);
  // An empty window: T or B outside 0..$1FF, or E below 4.
  /* 00C6C4 */ GLUE_BCC_LOCAL(CC_MI, window_rest);
  /* 00C6C8 */ glue_cmp<16>(D7, 0x0200);                                                   glue_charge(8);
  /* 00C6CC */ GLUE_BCC_LOCAL(CC_GE, window_rest);
  /* 00C6D0 */ glue_set<16>(D5, glue_add<16>(D5, D6));                                     glue_charge(4);
  /* 00C6D2 */ GLUE_BCC_LOCAL(CC_MI, window_rest);
  /* 00C6D6 */ glue_cmp<16>(D5, 0x0200);                                                   glue_charge(8);
  /* 00C6DA */ GLUE_BCC_LOCAL(CC_GE, window_rest);
  /* 00C6DE */ glue_cmp<16>(D6, 0x0004);                                                   glue_charge(8);
  /* 00C6E2 */ GLUE_BCC_LOCAL(CC_LT, window_rest);
  // The T >> 3 cells before the window.
  /* 00C6E6 */ guest_move_d<16>(D3, D7);                                                   glue_charge(4);
  /* 00C6E8 */ guest_move_d<16>(D2, D5);                                                   glue_charge(4);
  /* 00C6EA */ glue_set<16>(D5, glue_lsr<16>(D5, 3));                                      glue_charge(12);
  /* 00C6EC */ glue_set<16>(D7, glue_lsr<16>(D7, 3));                                      glue_charge(12);
  /* 00C6EE */ GLUE_BCC_LOCAL(CC_EQ, window_first);
  /* 00C6F0 */ glue_set<16>(D7, glue_sub<16>(D7, 1));                                      glue_charge(4);
  /* 00C6F2 */ D1 = glue_nz<32>(kBlankLong);                                               glue_charge(12);
before_window:
  /* 00C6F8 */ m68k_write32(A0, glue_nz<32>(D1)); A0 += 4;                                 glue_charge(12);
  /* 00C6FA */ glue_set<16>(D4, glue_sub<16>(D4, 1));                                      glue_charge(4);
  /* 00C6FC */ glue_set<16>(D5, glue_sub<16>(D5, 1));                                      glue_charge(4);
  /* 00C6FE */ GLUE_DBRA(7, before_window);
window_first:
  // The window's first cell: cleared when T & 7 is 0 (CLR.L reads the long first).
  /* 00C702 */ glue_set<16>(D3, glue_nz<16>(D3 & 7));                                      glue_charge(8);
  /* 00C706 */ GLUE_BCC_LOCAL(CC_EQ, window_first_clear);
  /* 00C708 */ glue_set<16>(D3, glue_sub<16>(D3, 1));                                      glue_charge(4);
  /* 00C70A */ glue_set<16>(D3, glue_lsl<16>(D3, 2));                                      glue_charge(10);
  /* 00C70C */ A4 = kWindowFirst;                                                          glue_charge(8);
  /* 00C710 */ m68k_write32(A0, glue_nz<32>(m68k_read32(A4 + glue_sext16(D3)))); A0 += 4;  glue_charge(26);
  /* 00C714 */ GLUE_BRA_LOCAL(window_first_counted);
window_first_clear:
  /* 00C716 */ m68k_read32(A0); m68k_write32(A0, glue_clr()); A0 += 4;                    glue_charge(20);
window_first_counted:
  /* 00C718 */ glue_set<16>(D4, glue_sub<16>(D4, 1));                                      glue_charge(4);
  /* 00C71A */ glue_set<16>(D5, glue_sub<16>(D5, 1));                                      glue_charge(4);
  /* 00C71C */ GLUE_BCC_LOCAL(CC_EQ, window_last);
  // The cells inside the window.
  /* 00C71E */ glue_set<16>(D5, glue_sub<16>(D5, 1));                                      glue_charge(4);
  /* 00C720 */ D1 = glue_clr();                                                            glue_charge(6);
inside_window:
  /* 00C722 */ m68k_write32(A0, glue_nz<32>(D1)); A0 += 4;                                 glue_charge(12);
  /* 00C724 */ glue_set<16>(D4, glue_sub<16>(D4, 1));                                      glue_charge(4);
  /* 00C726 */ GLUE_DBRA(5, inside_window);
window_last:
  // The window's last cell: $55555555 when B & 7 is 0.
  /* 00C72A */ glue_set<16>(D2, glue_nz<16>(D2 & 7));                                      glue_charge(8);
  /* 00C72E */ GLUE_BCC_LOCAL(CC_EQ, window_last_blank);
  /* 00C730 */ glue_set<16>(D2, glue_sub<16>(D2, 1));                                      glue_charge(4);
  /* 00C732 */ glue_set<16>(D2, glue_lsl<16>(D2, 2));                                      glue_charge(10);
  /* 00C734 */ A4 = kWindowLast;                                                           glue_charge(8);
  /* 00C738 */ m68k_write32(A0, glue_nz<32>(m68k_read32(A4 + glue_sext16(D2)))); A0 += 4;  glue_charge(26);
  /* 00C73C */ GLUE_BRA_LOCAL(window_last_counted);
window_last_blank:
  /* 00C73E */ m68k_write32(A0, glue_nz<32>(kBlankLong)); A0 += 4;                         glue_charge(20);
window_last_counted:
  /* 00C744 */ glue_set<16>(D4, glue_sub<16>(D4, 1));                                      glue_charge(4);
  /* 00C746 */ GLUE_BCC_LOCAL(CC_MI, edges);
window_rest:
  // The cells after the window (all 64 for an empty one).
  /* 00C748 */ D1 = glue_nz<32>(kBlankLong);                                               glue_charge(12);
after_window:
  /* 00C74E */ m68k_write32(A0, glue_nz<32>(D1)); A0 += 4;                                 glue_charge(12);
  /* 00C750 */ GLUE_DBRA(4, after_window);

edges:
  // Edge area (from band_scratch_rows) and fill area (+$200), outward from
  // cells 32 (A0 up) and 31 (A1 down): n cells inside the band...
  /* 00C754 */ guest_move_d<16>(D7, 0x001F);                                               glue_charge(8);
  /* 00C758 */ A0 = A3VO(band_scratch_rows, 0x80);                                         glue_charge(8);
  /* 00C75C */ A1 = A0;                                                                    glue_charge(4);
  /* 00C75E */ guest_move_d<16>(D1, D0);                                                   glue_charge(4);
  /* 00C760 */ glue_set<16>(D0, glue_lsr<16>(D0, 3));                                      glue_charge(12);
  /* 00C762 */ GLUE_BCC_LOCAL(CC_EQ, edge_cells);
  /* 00C764 */ D2 = glue_clr();                                                            glue_charge(6);
  /* 00C766 */ D3 = glue_nz<32>(kBlankLong);                                               glue_charge(12);
  /* 00C76C */ glue_set<16>(D0, glue_sub<16>(D0, 1));                                      glue_charge(4);
inside_band:
  /* 00C76E */ m68k_write32(A0 + 0x200, glue_nz<32>(D3));                                  glue_charge(16);
  /* 00C772 */ m68k_write32(A1 + 0x1FC, glue_nz<32>(D3));                                  glue_charge(16);
  /* 00C776 */ m68k_write32(A0, glue_nz<32>(D2)); A0 += 4;                                 glue_charge(12);
  /* 00C778 */ A1 -= 4; m68k_write32(A1, glue_nz<32>(D2));                                 glue_charge(12);
  /* 00C77A */ glue_set<16>(D7, glue_sub<16>(D7, 1));                                      glue_charge(4);
  /* 00C77C */ GLUE_DBRA(0, inside_band);
edge_cells:
  // ...the edge cells 32 + n and 31 - n (from the tables when W & 7 is not 0)...
  /* 00C780 */ D3 = glue_nz<32>(0xFFFFFFFF);                                               glue_charge(4);
  /* 00C782 */ D4 = glue_nz<32>(m68k_read32(A7)); A7 += 4;                                 glue_charge(12);
  /* 00C784 */ glue_set<16>(D1, glue_nz<16>(D1 & 7));                                      glue_charge(8);
  /* 00C788 */ GLUE_BCC_LOCAL(CC_EQ, edge_cells_outside);
  /* 00C78A */ glue_set<16>(D1, glue_sub<16>(D1, 1));                                      glue_charge(4);
  /* 00C78C */ glue_set<16>(D1, glue_lsl<16>(D1, 2));                                      glue_charge(10);
  /* 00C78E */ m68k_write32(A0 + 0x200, glue_nz<32>(m68k_read32(A2 + 0x1C + glue_sext16(D1))));  glue_charge(30);
  /* 00C794 */ A4 = kEdgeRight;                                                            glue_charge(8);
  /* 00C798 */ m68k_write32(A0, glue_nz<32>(m68k_read32(A4 + glue_sext16(D1)))); A0 += 4;  glue_charge(26);
  /* 00C79C */ m68k_write32(A1 + 0x1FC, glue_nz<32>(m68k_read32(A2 + 0x54 + glue_sext16(D1))));  glue_charge(30);
  /* 00C7A2 */ A4 = kEdgeLeft;                                                             glue_charge(8);
  /* 00C7A6 */ A1 -= 4; m68k_write32(A1, glue_nz<32>(m68k_read32(A4 + glue_sext16(D1))));  glue_charge(26);
  /* 00C7AA */ GLUE_BRA_LOCAL(outside_band);
edge_cells_outside:
  /* 00C7AC */ m68k_write32(A0 + 0x200, glue_nz<32>(D4));                                  glue_charge(16);
  /* 00C7B0 */ m68k_write32(A1 + 0x1FC, glue_nz<32>(D4));                                  glue_charge(16);
  /* 00C7B4 */ m68k_write32(A0, glue_nz<32>(D3)); A0 += 4;                                 glue_charge(12);
  /* 00C7B6 */ A1 -= 4; m68k_write32(A1, glue_nz<32>(D3));                                 glue_charge(12);
outside_band:
  // ...and the 31 - n cells on each side outside the band.
  /* 00C7B8 */ glue_set<16>(D7, glue_sub<16>(D7, 1));                                      glue_charge(4);
  /* 00C7BA */ GLUE_BCC_LOCAL(CC_MI, merge);
outside_cells:
  /* 00C7BC */ m68k_write32(A0 + 0x200, glue_nz<32>(D4));                                  glue_charge(16);
  /* 00C7C0 */ m68k_write32(A1 + 0x1FC, glue_nz<32>(D4));                                  glue_charge(16);
  /* 00C7C4 */ m68k_write32(A0, glue_nz<32>(D3)); A0 += 4;                                 glue_charge(12);
  /* 00C7C6 */ A1 -= 4; m68k_write32(A1, glue_nz<32>(D3));                                 glue_charge(12);
  /* 00C7C8 */ GLUE_DBRA(7, outside_cells);

merge:
  // Edge long := mask AND P; window long := (mask AND P) OR (NOT mask AND window long).
  /* 00C7CC */ guest_move_d<16>(D7, 0x003F);                                               glue_charge(8);
  /* 00C7D0 */ A0 = A3V(band_scratch_rows);                                                glue_charge(8);
  /* 00C7D4 */ A1 = A3VO(band_scratch_rows, 0x100);                                        glue_charge(8);
merge_cell:
  /* 00C7D8 */ D0 = glue_nz<32>(m68k_read32(A0));                                          glue_charge(12);
  /* 00C7DA */ D1 = glue_nz<32>(D0);                                                       glue_charge(4);
  /* 00C7DC */ D0 = glue_nz<32>(D0 & D4);                                                  glue_charge(8);
  /* 00C7DE */ D1 = glue_nz<32>(~D1);                                                      glue_charge(6);
  /* 00C7E0 */ D1 = glue_nz<32>(D1 & m68k_read32(A1));                                     glue_charge(14);
  /* 00C7E2 */ D1 = glue_nz<32>(D1 | D0);                                                  glue_charge(8);
  /* 00C7E4 */ m68k_write32(A0, glue_nz<32>(D0)); A0 += 4;                                 glue_charge(12);
  /* 00C7E6 */ m68k_write32(A1, glue_nz<32>(D1)); A1 += 4;                                 glue_charge(12);
  /* 00C7E8 */ GLUE_DBRA(7, merge_cell);

  // Words and records: cell 0 opens record 0 (tile $186).
  /* 00C7EC */ A0 = m68k_read32(A7); A7 += 4;                                              glue_charge(12);
  /* 00C7EE */ A4 = A0;                                                                    glue_charge(4);
  /* 00C7F0 */ A1 = A0 + 0x80;                                                             glue_charge(8);
  /* 00C7F4 */ A2 = A3V(band_scratch_rows);                                                glue_charge(8);
  /* 00C7F8 */ guest_move_d<16>(D7, 0x003E);                                               glue_charge(8);
  /* 00C7FC */ D0 = glue_nz<32>(m68k_read32(A2));                                          glue_charge(12);
  /* 00C7FE */ D1 = glue_nz<32>(m68k_read32(A2 + 0x100));                                  glue_charge(16);
  /* 00C802 */ D2 = glue_nz<32>(m68k_read32(A2 + 0x200));                                  glue_charge(16);
  /* 00C806 */ m68k_write32(A1, glue_nz<32>(D0));                                          glue_charge(12);
  /* 00C808 */ m68k_write32(A1 + 4, glue_nz<32>(D1));                                      glue_charge(16);
  /* 00C80C */ m68k_write32(A1 + 8, glue_nz<32>(D2));                                      glue_charge(16);
  /* 00C810 */ A1 += 12;                                                                   glue_charge(8);
  /* 00C814 */ guest_move_d<16>(D3, kFirstTile);                                           glue_charge(8);
  /* 00C818 */ m68k_write16(A0, glue_nz<16>(D3)); A0 += 2;                                 glue_charge(8);
  /* 00C81A */ A2 += 4;                                                                    glue_charge(8);
  // Cells 1 to 63: a cell equal to the one before it shares its tile.
cell:
  /* 00C81C */ D4 = glue_nz<32>(m68k_read32(A2));                                          glue_charge(12);
  /* 00C81E */ D5 = glue_nz<32>(m68k_read32(A2 + 0x100));                                  glue_charge(16);
  /* 00C822 */ D6 = glue_nz<32>(m68k_read32(A2 + 0x200));                                  glue_charge(16);
  /* 00C826 */ glue_cmp<32>(D4, D0);                                                       glue_charge(6);
  /* 00C828 */ GLUE_BCC_LOCAL(CC_NE, new_record);
  /* 00C82A */ glue_cmp<32>(D5, D1);                                                       glue_charge(6);
  /* 00C82C */ GLUE_BCC_LOCAL(CC_NE, new_record);
  /* 00C82E */ glue_cmp<32>(D6, D2);                                                       glue_charge(6);
  /* 00C830 */ GLUE_BCC_LOCAL(CC_EQ, cell_word);
new_record:
  /* 00C832 */ D0 = glue_nz<32>(D4);                                                       glue_charge(4);
  /* 00C834 */ D1 = glue_nz<32>(D5);                                                       glue_charge(4);
  /* 00C836 */ D2 = glue_nz<32>(D6);                                                       glue_charge(4);
  /* 00C838 */ m68k_write32(A1, glue_nz<32>(D0));                                          glue_charge(12);
  /* 00C83A */ m68k_write32(A1 + 4, glue_nz<32>(D1));                                      glue_charge(16);
  /* 00C83E */ m68k_write32(A1 + 8, glue_nz<32>(D2));                                      glue_charge(16);
  /* 00C842 */ A1 += 12;                                                                   glue_charge(8);
  /* 00C846 */ glue_set<16>(D3, glue_add<16>(D3, 1));                                      glue_charge(4);
cell_word:
  /* 00C848 */ m68k_write16(A0, glue_nz<16>(D3)); A0 += 2;                                 glue_charge(8);
  /* 00C84A */ A2 += 4;                                                                    glue_charge(8);
  /* 00C84C */ GLUE_DBRA(7, cell);
  // Words 0-31 and 32-63 change places.
  /* 00C850 */ A0 = A4 + 0x40;                                                             glue_charge(8);
  /* 00C854 */ guest_move_d<16>(D7, 0x001F);                                               glue_charge(8);
exchange:
  /* 00C858 */ guest_move_d<16>(D0, m68k_read16(A4));                                      glue_charge(8);
  /* 00C85A */ m68k_write16(A4, glue_nz<16>(m68k_read16(A0))); A4 += 2;                    glue_charge(12);
  /* 00C85C */ m68k_write16(A0, glue_nz<16>(D0)); A0 += 2;                                 glue_charge(8);
  /* 00C85E */ GLUE_DBRA(7, exchange);
  /* 00C862 */ A4 = m68k_read32(A7); A7 += 4;                                              glue_charge(12);
  /* 00C864 */ GLUE_RTS(0);

blank:
  /* 00C866 */ D4 = glue_clr();                                                            glue_charge(6);
  /* 00C868 */ D5 = glue_nz<32>(kBlankLong);                                               glue_charge(12);
uniform:
  // The whole row one tile over the one record (D4, D4, D5).
  /* 00C86E */ guest_move_d<16>(D0, kFirstTile);                                           glue_charge(8);
  /* 00C872 */ glue_swap(D0);                                                              glue_charge(4);
  /* 00C874 */ guest_move_d<16>(D0, kFirstTile);                                           glue_charge(8);
  /* 00C878 */ D1 = glue_nz<32>(D0);                                                       glue_charge(4);
  /* 00C87A */ D2 = glue_nz<32>(D0);                                                       glue_charge(4);
  /* 00C87C */ D3 = glue_nz<32>(D0);                                                       glue_charge(4);
  /* 00C87E */ A0 += 0x80;                                                                 glue_charge(8);
  /* 00C882 */ m68k_write32(A0, glue_nz<32>(D4));                                          glue_charge(12);
  /* 00C884 */ m68k_write32(A0 + 4, glue_nz<32>(D4));                                      glue_charge(16);
  /* 00C888 */ m68k_write32(A0 + 8, glue_nz<32>(D5));                                      glue_charge(16);
  /* 00C88C */ A0 = glue_movem_predec(0xF000, A0, 1);                                      glue_charge(40);
  /* 00C890 */ A0 = glue_movem_predec(0xF000, A0, 1);                                      glue_charge(40);
  /* 00C894 */ A0 = glue_movem_predec(0xF000, A0, 1);                                      glue_charge(40);
  /* 00C898 */ A0 = glue_movem_predec(0xF000, A0, 1);                                      glue_charge(40);
  /* 00C89C */ A0 = glue_movem_predec(0xF000, A0, 1);                                      glue_charge(40);
  /* 00C8A0 */ A0 = glue_movem_predec(0xF000, A0, 1);                                      glue_charge(40);
  /* 00C8A4 */ A0 = glue_movem_predec(0xF000, A0, 1);                                      glue_charge(40);
  /* 00C8A8 */ A0 = glue_movem_predec(0xF000, A0, 1);                                      glue_charge(40);
  /* 00C8AC */ A4 = m68k_read32(A7); A7 += 4;                                              glue_charge(12);
done:
  /* 00C8AE */ GLUE_RTS(0);

plain:
  // Plain mode: the player's pattern P and edge tables.
  /* 00C8B0 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A4));                                 glue_charge(12);
  /* 00C8B2 */ D4 = glue_nz<32>(0xBBBBBBBB);                                               glue_charge(12);
  /* 00C8B8 */ A2 = kTableP2;                                                              glue_charge(8);
  /* 00C8BC */ A0 = m68k_read32(A3V(current_player_ptr));                                  glue_charge(16);
  /* 00C8C0 */ glue_nz<16>(m68k_read16(A3V(current_player_index)));                        glue_charge(12);
  /* 00C8C4 */ GLUE_BCC_LOCAL(CC_NE, plain_player);
  /* 00C8C6 */ D4 = glue_nz<32>(0xAAAAAAAA);                                               glue_charge(12);
  /* 00C8CC */ A2 = kTableP1;                                                              glue_charge(8);
plain_player:
  /* 00C8D0 */ A0 += gram::band_row;                                                       glue_charge(8);
  /* 00C8D4 */ D5 = glue_nz<32>(D4);                                                       glue_charge(4);
  /* 00C8D6 */ glue_nz<16>(D0);                                                            glue_charge(4);
  /* 00C8D8 */ GLUE_BCC_LOCAL(CC_MI, uniform);
  /* 00C8DC */ glue_cmp<16>(D0, 0x01FF);                                                   glue_charge(8);
  /* 00C8E0 */ GLUE_BCC_LOCAL(CC_GT, blank);
  clamp_wide_band();
  // Words from both ends (A0 up, A4 down), D1 the pairs left of 32.
  /* 00C8E4 */ A1 = A0 + 0x80;                                                             glue_charge(8);
  /* 00C8E8 */ A4 = A1;                                                                    glue_charge(4);
  /* 00C8EA */ guest_move_d<16>(D1, 0x0020);                                               glue_charge(8);
  /* 00C8EE */ guest_move_d<16>(D2, D0);                                                   glue_charge(4);
  /* 00C8F0 */ guest_move_d<16>(D3, kFirstTile);                                           glue_charge(8);
  /* 00C8F4 */ glue_set<16>(D0, glue_lsr<16>(D0, 3));                                      glue_charge(12);
  /* 00C8F6 */ GLUE_BCC_LOCAL(CC_EQ, plain_edges);
  // The band's inside: n pairs and the record (0, $55555555, $55555555).
  /* 00C8F8 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                                      glue_charge(4);
plain_inside:
  /* 00C8FA */ m68k_write16(A0, glue_nz<16>(D3)); A0 += 2;                                 glue_charge(8);
  /* 00C8FC */ A4 -= 2; m68k_write16(A4, glue_nz<16>(D3));                                 glue_charge(8);
  /* 00C8FE */ glue_set<16>(D1, glue_sub<16>(D1, 1));                                      glue_charge(4);
  /* 00C900 */ GLUE_DBRA(0, plain_inside);
  /* 00C904 */ m68k_read32(A1); m68k_write32(A1, glue_clr());                              glue_charge(20);
  /* 00C906 */ m68k_write32(A1 + 4, glue_nz<32>(kBlankLong));                              glue_charge(24);
  /* 00C90E */ m68k_write32(A1 + 8, glue_nz<32>(kBlankLong));                              glue_charge(24);
  /* 00C916 */ glue_set<16>(D3, glue_add<16>(D3, 1));                                      glue_charge(4);
  /* 00C918 */ A1 += 12;                                                                   glue_charge(8);
plain_edges:
  // The front and back edge records when W & 7 is not 0.
  /* 00C91C */ glue_set<16>(D2, glue_nz<16>(D2 & 7));                                      glue_charge(8);
  /* 00C920 */ GLUE_BCC_LOCAL(CC_EQ, plain_pattern);
  /* 00C922 */ glue_set<16>(D2, glue_sub<16>(D2, 1));                                      glue_charge(4);
  /* 00C924 */ glue_set<16>(D2, glue_lsl<16>(D2, 2));                                      glue_charge(10);
  /* 00C926 */ m68k_write32(A1, glue_nz<32>(m68k_read32(A2 + glue_sext16(D2))));           glue_charge(26);
  /* 00C92A */ m68k_write32(A1 + 4, glue_nz<32>(m68k_read32(A2 + 0x1C + glue_sext16(D2))));  glue_charge(30);
  /* 00C930 */ m68k_write32(A1 + 8, glue_nz<32>(m68k_read32(A2 + 0x1C + glue_sext16(D2))));  glue_charge(30);
  /* 00C936 */ m68k_write16(A0, glue_nz<16>(D3)); A0 += 2;                                 glue_charge(8);
  /* 00C938 */ glue_set<16>(D3, glue_add<16>(D3, 1));                                      glue_charge(4);
  /* 00C93A */ A1 += 12;                                                                   glue_charge(8);
  /* 00C93E */ m68k_write32(A1, glue_nz<32>(m68k_read32(A2 + 0x38 + glue_sext16(D2))));    glue_charge(26);
  /* 00C942 */ m68k_write32(A1 + 4, glue_nz<32>(m68k_read32(A2 + 0x54 + glue_sext16(D2))));  glue_charge(30);
  /* 00C948 */ m68k_write32(A1 + 8, glue_nz<32>(m68k_read32(A2 + 0x54 + glue_sext16(D2))));  glue_charge(30);
  /* 00C94E */ A4 -= 2; m68k_write16(A4, glue_nz<16>(D3));                                 glue_charge(8);
  /* 00C950 */ glue_set<16>(D3, glue_add<16>(D3, 1));                                      glue_charge(4);
  /* 00C952 */ A1 += 12;                                                                   glue_charge(8);
  /* 00C956 */ glue_set<16>(D1, glue_sub<16>(D1, 1));                                      glue_charge(4);
  /* 00C958 */ GLUE_BCC_LOCAL(CC_EQ, plain_done);
plain_pattern:
  // The pattern record (P, P, P) and its tile over the rest of the row.
  /* 00C95A */ m68k_write32(A1, glue_nz<32>(D4));                                          glue_charge(12);
  /* 00C95C */ m68k_write32(A1 + 4, glue_nz<32>(D4));                                      glue_charge(16);
  /* 00C960 */ m68k_write32(A1 + 8, glue_nz<32>(D4));                                      glue_charge(16);
  /* 00C964 */ A1 += 12;                                                                   glue_charge(8);
  /* 00C968 */ glue_set<16>(D1, glue_sub<16>(D1, 1));                                      glue_charge(4);
plain_middle:
  /* 00C96A */ m68k_write16(A0, glue_nz<16>(D3)); A0 += 2;                                 glue_charge(8);
  /* 00C96C */ A4 -= 2; m68k_write16(A4, glue_nz<16>(D3));                                 glue_charge(8);
  /* 00C96E */ GLUE_DBRA(1, plain_middle);
plain_done:
  /* 00C972 */ A4 = m68k_read32(A7); A7 += 4;                                              glue_charge(12);
  /* 00C974 */ GLUE_RTS(0);
}
