// The band drawing routines of actor kinds $FC and $FD and of the deferred
// kind-$F9 draw. Each draws its actor into the view's per-line tables as
// bands of lines that all show one pixel row of plane A: the body band from
// the bottom line up (plane A row 88 + 12 x player, horizontal scroll = the
// clipped centre + 128, plane B rewritten by the routine's own rule with the
// line's delta word cleared), then the block-fill kernel once with the
// visible half width, then the band(s) above. The horizontal window is
// -128..+128: an actor past it gets half width $FFFF but keeps its body band;
// one reaching past the right edge (or past both) takes the right cut.
// D0-D7/A0-A2 are restored; A4 is left on the line buffer entry above the body.
#include "guest/actors/actors.h"
#include "guest/guest_ops.h"
#include "guest/routines.h"

// Kind $FC: size actor_size, clip line actor_clip_line. Body lines with
// v - 1 below actor_split_line show plane B row 432; on the others a plane B
// row below 289 moves to ((row - 145) >> 1) + 361 (a row below 145 wraps, as
// the subtraction is taken unsigned). Above the body an upper band of
// (h >> 1) + (h >> 2) + 1 lines (row 113 + player), then the column band
// (row 115) down to actor_split_line - 3.
void func_00BCFC() {
  GLUE_ENTER();
  g_split_sp_popped = 0;
  /* 00BCFC */ glue_nz<16>(D2);                                                                     glue_charge(4);
  /* 00BCFE */ GLUE_BCC_LOCAL(CC_MI, done);
  /* 00BD02 */ A7 = glue_movem_predec(0xFFE0, A7, 1);                                               glue_charge(96);
  // J(F), B(0) and E(0); the half width w.
  /* 00BD06 */ guest_move_d<16>(D7, m68k_read16(A3VO(actor_draw_request, 8)));                      glue_charge(12);
  /* 00BD0A */ guest_move_d<16>(D4, D7);                                                            glue_charge(4);
  /* 00BD0C */ glue_set<16>(D4, glue_sub<16>(D4, 1));                                               glue_charge(4);
  /* 00BD0E */ glue_set<16>(D4, glue_add<16>(D4, D4));                                              glue_charge(4);
  /* 00BD10 */ A0 = A3V(line_delta_words);                                                          glue_charge(8);
  /* 00BD14 */ A0 += glue_sext16(D4);                                                               glue_charge(8);
  /* 00BD16 */ A4 = m68k_read32(A3VO(actor_draw_request, 4));                                       glue_charge(16);
  /* 00BD1A */ A1 = m68k_read32(A3V(actor_draw_request));                                           glue_charge(16);
  /* 00BD1E */ guest_move_d<16>(D0, m68k_read16(A3V(actor_size)));                                  glue_charge(12);
  /* 00BD22 */ glue_set<16>(D0, glue_lsr<16>(D0, 4));                                               glue_charge(14);
  /* 00BD24 */ guest_move_d<16>(D4, D1);                                                            glue_charge(4);
  /* 00BD26 */ guest_move_d<16>(D6, D1);                                                            glue_charge(4);
  /* 00BD28 */ glue_set<16>(D4, glue_add<16>(D4, D0));                                              glue_charge(4);
  /* 00BD2A */ glue_set<16>(D6, glue_sub<16>(D6, D0));                                              glue_charge(4);
  // Horizontal window -128..+128: outside, cut on the right (also an actor
  // wider than the window), cut on the left, or visible.
  /* 00BD2C */ glue_cmp<16>(D4, 0xFF80);                                                            glue_charge(8);
  /* 00BD30 */ GLUE_BCC_LOCAL(CC_LT, outside);
  /* 00BD32 */ glue_cmp<16>(D6, 0x0080);                                                            glue_charge(8);
  /* 00BD36 */ GLUE_BCC_LOCAL(CC_GT, outside);
  /* 00BD38 */ glue_cmp<16>(D4, 0x0080);                                                            glue_charge(8);
  /* 00BD3C */ GLUE_BCC_LOCAL(CC_GE, right_cut);
  /* 00BD3E */ glue_cmp<16>(D6, 0xFF80);                                                            glue_charge(8);
  /* 00BD42 */ GLUE_BCC_LOCAL(CC_LE, left_cut);
  /* 00BD44 */ guest_move_d<16>(D4, D0);                                                            glue_charge(4);
  /* 00BD46 */ GLUE_BRA_LOCAL(windowed);
outside:
  /* 00BD48 */ guest_move_d<16>(D4, 0xFFFF);                                                        glue_charge(8);
  /* 00BD4C */ GLUE_BRA_LOCAL(windowed);
right_cut:
  /* 00BD4E */ guest_move_d<16>(D4, 0x0080);                                                        glue_charge(8);
  /* 00BD52 */ glue_set<16>(D4, glue_sub<16>(D4, D6));                                              glue_charge(4);
  /* 00BD54 */ glue_set<16>(D4, glue_lsr<16>(D4, 1));                                               glue_charge(8);
  /* 00BD56 */ guest_move_d<16>(D1, 0x0080);                                                        glue_charge(8);
  /* 00BD5A */ glue_set<16>(D1, glue_sub<16>(D1, D4));                                              glue_charge(4);
  /* 00BD5C */ GLUE_BRA_LOCAL(windowed);
left_cut:
  /* 00BD5E */ glue_set<16>(D4, glue_add<16>(D4, 0x0080));                                          glue_charge(8);
  /* 00BD62 */ glue_set<16>(D4, glue_lsr<16>(D4, 1));                                               glue_charge(8);
  /* 00BD64 */ guest_move_d<16>(D1, D4);                                                            glue_charge(4);
  /* 00BD66 */ glue_set<16>(D1, glue_sub<16>(D1, 0x0080));                                          glue_charge(8);
windowed:
  // The half width goes to the upper word; plane A row 88 + 12 x player.
  /* 00BD6A */ glue_swap(D4);                                                                       glue_charge(4);
  /* 00BD6C */ guest_move_d<16>(D4, m68k_read16(A3V(current_player_index)));                        glue_charge(12);
  /* 00BD70 */ glue_set<16>(D4, glue_lsl<16>(D4, 2));                                               glue_charge(10);
  /* 00BD72 */ guest_move_d<16>(D3, D4);                                                            glue_charge(4);
  /* 00BD74 */ glue_set<16>(D4, glue_add<16>(D4, D4));                                              glue_charge(4);
  /* 00BD76 */ glue_set<16>(D4, glue_add<16>(D4, D3));                                              glue_charge(4);
  /* 00BD78 */ glue_set<16>(D4, glue_add<16>(D4, 0x0058));                                          glue_charge(8);
  // Body height h, the top line, and the body band clipped to view line 0 or CL - 1.
  /* 00BD7C */ glue_set<16>(D0, glue_lsr<16>(D0, 1));                                               glue_charge(8);
  /* 00BD7E */ guest_move_d<16>(D6, D0);                                                            glue_charge(4);
  /* 00BD80 */ glue_set<16>(D6, glue_lsr<16>(D6, 1));                                               glue_charge(8);
  /* 00BD82 */ glue_set<16>(D0, glue_add<16>(D0, D6));                                              glue_charge(4);
  /* 00BD84 */ GLUE_BCC_LOCAL(CC_MI, restore);
  /* 00BD88 */ guest_move_d<16>(D3, D2);                                                            glue_charge(4);
  /* 00BD8A */ glue_set<16>(D3, glue_sub<16>(D3, D0));                                              glue_charge(4);
  /* 00BD8C */ A7 = glue_movem_predec(0x9100, A7, 0);                                               glue_charge(20);
  /* 00BD90 */ glue_nz<16>(D3);                                                                     glue_charge(4);
  /* 00BD92 */ GLUE_BCC_LOCAL(CC_PL, top_visible);
  /* 00BD94 */ glue_set<16>(D0, glue_add<16>(D0, D3));                                              glue_charge(4);
  /* 00BD96 */ glue_set<16>(D0, glue_add<16>(D0, 1));                                               glue_charge(4);
  /* 00BD98 */ GLUE_BRA_LOCAL(body_count);
top_visible:
  /* 00BD9A */ glue_cmp<16>(D3, m68k_read16(A3V(actor_clip_line)));                                 glue_charge(12);
  /* 00BD9E */ GLUE_BCC_LOCAL(CC_GE, upper);
  /* 00BDA2 */ glue_cmp<16>(D2, m68k_read16(A3V(actor_clip_line)));                                 glue_charge(12);
  /* 00BDA6 */ GLUE_BCC_LOCAL(CC_LT, body_count);
  /* 00BDA8 */ guest_move_d<16>(D2, m68k_read16(A3V(actor_clip_line)));                             glue_charge(12);
  /* 00BDAC */ glue_set<16>(D2, glue_sub<16>(D2, 1));                                               glue_charge(4);
  /* 00BDAE */ guest_move_d<16>(D0, D2);                                                            glue_charge(4);
  /* 00BDB0 */ glue_set<16>(D0, glue_sub<16>(D0, D3));                                              glue_charge(4);
body_count:
  /* 00BDB2 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                                               glue_charge(4);
  /* 00BDB4 */ GLUE_BCC_LOCAL(CC_MI, upper);
  // From the bottom line up: J(y), B(v), E(v); row and plane B words of the bottom line.
  /* 00BDB6 */ guest_move_d<16>(D3, D2);                                                            glue_charge(4);
  /* 00BDB8 */ glue_set<16>(D3, glue_add<16>(D3, D3));                                              glue_charge(4);
  /* 00BDBA */ A0 += glue_sext16(D3);                                                               glue_charge(8);
  /* 00BDBC */ glue_set<16>(D3, glue_add<16>(D3, D3));                                              glue_charge(4);
  /* 00BDBE */ A4 += glue_sext16(D3);                                                               glue_charge(8);
  /* 00BDC0 */ glue_set<16>(D3, glue_add<16>(D3, D3));                                              glue_charge(4);
  /* 00BDC2 */ A1 += glue_sext16(D3);                                                               glue_charge(8);
  /* 00BDC4 */ guest_move_d<16>(D5, D2);                                                            glue_charge(4);
  /* 00BDC6 */ glue_set<16>(D5, glue_add<16>(D5, D7));                                              glue_charge(4);
  /* 00BDC8 */ glue_set<16>(D4, glue_sub<16>(D4, D5));                                              glue_charge(4);
  /* 00BDCA */ guest_move_d<16>(D3, D5);                                                            glue_charge(4);
  /* 00BDCC */ glue_set<16>(D5, glue_neg<16>(D5));                                                  glue_charge(4);
  /* 00BDCE */ glue_set<16>(D5, glue_add<16>(D5, 0x01B0));                                          glue_charge(8);
  /* 00BDD2 */ glue_set<16>(D1, glue_add<16>(D1, 0x0080));                                          glue_charge(8);
  /* 00BDD6 */ m68k_write8(A3V(actor_drawn), glue_nz<8>(0xFF));                                     glue_charge(16);
body_line:
  // One body line: plane B by the split line, then the plane A words.
  /* 00BDDC */ glue_set<16>(D3, glue_sub<16>(D3, 1));                                               glue_charge(4);
  /* 00BDDE */ glue_set<16>(D2, glue_sub<16>(D2, 1));                                               glue_charge(4);
  /* 00BDE0 */ glue_cmp<16>(D2, m68k_read16(A3V(actor_split_line)));                                glue_charge(12);
  /* 00BDE4 */ GLUE_BCC_LOCAL(CC_GE, rule_line);
  /* 00BDE6 */ m68k_write16(A1 + 2, glue_nz<16>(D5));                                               glue_charge(12);
  /* 00BDEA */ m68k_read16(A0); m68k_write16(A0, glue_clr());                                       glue_charge(12);
  /* 00BDEC */ GLUE_BRA_LOCAL(body_words);
rule_line:
  /* 00BDEE */ guest_move_d<16>(D6, m68k_read16(A1 + 2));                                           glue_charge(12);
  /* 00BDF2 */ glue_set<16>(D6, glue_add<16>(D6, D3));                                              glue_charge(4);
  /* 00BDF4 */ glue_cmp<16>(D6, 0x0120);                                                            glue_charge(8);
  /* 00BDF8 */ GLUE_BCC_LOCAL(CC_GE, body_words);
  /* 00BDFA */ glue_set<16>(D6, glue_sub<16>(D6, 0x0090));                                          glue_charge(8);
  /* 00BDFE */ glue_set<16>(D6, glue_lsr<16>(D6, 1));                                               glue_charge(8);
  /* 00BE00 */ glue_set<16>(D6, glue_add<16>(D6, 0x0168));                                          glue_charge(8);
  /* 00BE04 */ glue_set<16>(D6, glue_sub<16>(D6, D3));                                              glue_charge(4);
  /* 00BE06 */ m68k_write16(A1 + 2, glue_nz<16>(D6));                                               glue_charge(12);
  /* 00BE0A */ m68k_read16(A0); m68k_write16(A0, glue_clr());                                       glue_charge(12);
body_words:
  /* 00BE0C */ glue_set<16>(D5, glue_add<16>(D5, 1));                                               glue_charge(4);
  /* 00BE0E */ m68k_write16(A1, glue_nz<16>(D4));                                                   glue_charge(8);
  /* 00BE10 */ m68k_write16(A4, glue_nz<16>(D1));                                                   glue_charge(8);
  /* 00BE12 */ A4 -= 4;                                                                             glue_charge(8);
  /* 00BE14 */ A1 -= 8;                                                                             glue_charge(8);
  /* 00BE16 */ A0 -= 2;                                                                             glue_charge(8);
  /* 00BE18 */ glue_set<16>(D4, glue_add<16>(D4, 1));                                               glue_charge(4);
  /* 00BE1A */ GLUE_DBRA(0, body_line);
  // After a body band only: the kernel with the visible half width.
  /* 00BE1E */ glue_swap(D4);                                                                       glue_charge(4);
  /* 00BE20 */ GLUE_BSR_W(00BE20, 00C180);
upper:
  // Upper band: (h >> 1) + (h >> 2) + 1 lines above the body, plane A row 113 + player.
  /* 00BE24 */ A7 = glue_movem_load(0x0089, A7, 0);                                                 glue_charge(24);
  /* 00BE28 */ guest_move_d<16>(D4, 0x0071);                                                        glue_charge(8);
  /* 00BE2C */ glue_set<16>(D4, glue_add<16>(D4, m68k_read16(A3V(current_player_index))));          glue_charge(12);
  /* 00BE30 */ glue_set<16>(D0, glue_lsr<16>(D0, 1));                                               glue_charge(8);
  /* 00BE32 */ guest_move_d<16>(D6, D0);                                                            glue_charge(4);
  /* 00BE34 */ glue_set<16>(D6, glue_lsr<16>(D6, 1));                                               glue_charge(8);
  /* 00BE36 */ glue_set<16>(D0, glue_add<16>(D0, D6));                                              glue_charge(4);
  /* 00BE38 */ glue_set<16>(D0, glue_add<16>(D0, 1));                                               glue_charge(4);
  /* 00BE3A */ guest_move_d<16>(D2, D3);                                                            glue_charge(4);
  /* 00BE3C */ GLUE_BCC_LOCAL(CC_MI, restore);
  /* 00BE3E */ guest_move_d<16>(D3, D2);                                                            glue_charge(4);
  /* 00BE40 */ glue_set<16>(D3, glue_sub<16>(D3, D0));                                              glue_charge(4);
  /* 00BE42 */ GLUE_BCC_LOCAL(CC_PL, upper_top_visible);
  /* 00BE44 */ glue_set<16>(D0, glue_add<16>(D0, D3));                                              glue_charge(4);
  /* 00BE46 */ glue_set<16>(D0, glue_add<16>(D0, 1));                                               glue_charge(4);
  /* 00BE48 */ GLUE_BRA_LOCAL(upper_count);
upper_top_visible:
  /* 00BE4A */ glue_cmp<16>(D3, m68k_read16(A3V(actor_clip_line)));                                 glue_charge(12);
  /* 00BE4E */ GLUE_BCC_LOCAL(CC_GE, restore);
  /* 00BE50 */ glue_cmp<16>(D2, m68k_read16(A3V(actor_clip_line)));                                 glue_charge(12);
  /* 00BE54 */ GLUE_BCC_LOCAL(CC_LT, upper_count);
  /* 00BE56 */ guest_move_d<16>(D2, m68k_read16(A3V(actor_clip_line)));                             glue_charge(12);
  /* 00BE5A */ glue_set<16>(D2, glue_sub<16>(D2, 1));                                               glue_charge(4);
  /* 00BE5C */ guest_move_d<16>(D0, D2);                                                            glue_charge(4);
  /* 00BE5E */ glue_set<16>(D0, glue_sub<16>(D0, D3));                                              glue_charge(4);
upper_count:
  /* 00BE60 */ A1 = m68k_read32(A3V(actor_draw_request));                                           glue_charge(16);
  /* 00BE64 */ guest_move_d<16>(D3, D2);                                                            glue_charge(4);
  /* 00BE66 */ glue_set<16>(D3, glue_lsl<16>(D3, 3));                                               glue_charge(12);
  /* 00BE68 */ A1 += glue_sext16(D3);                                                               glue_charge(8);
  /* 00BE6A */ glue_set<16>(D0, glue_sub<16>(D0, 1));                                               glue_charge(4);
  /* 00BE6C */ GLUE_BCC_LOCAL(CC_MI, column);
  /* 00BE6E */ guest_move_d<16>(D5, D2);                                                            glue_charge(4);
  /* 00BE70 */ glue_set<16>(D5, glue_add<16>(D5, D7));                                              glue_charge(4);
  /* 00BE72 */ glue_set<16>(D4, glue_sub<16>(D4, D5));                                              glue_charge(4);
  /* 00BE74 */ m68k_write8(A3V(actor_drawn), glue_nz<8>(0xFF));                                     glue_charge(16);
upper_line:
  /* 00BE7A */ m68k_write16(A1, glue_nz<16>(D4));                                                   glue_charge(8);
  /* 00BE7C */ A1 -= 8;                                                                             glue_charge(8);
  /* 00BE7E */ glue_set<16>(D2, glue_sub<16>(D2, 1));                                               glue_charge(4);
  /* 00BE80 */ glue_set<16>(D4, glue_add<16>(D4, 1));                                               glue_charge(4);
  /* 00BE82 */ GLUE_DBRA(0, upper_line);
column:
  // Column band: from the line above the upper band down to max(split - 3, 0), row 115.
  /* 00BE86 */ guest_move_d<16>(D3, m68k_read16(A3V(actor_split_line)));                            glue_charge(12);
  /* 00BE8A */ glue_set<16>(D3, glue_sub<16>(D3, 3));                                               glue_charge(4);
  /* 00BE8C */ GLUE_BCC_LOCAL(CC_PL, column_low);
  /* 00BE8E */ glue_set<16>(D3, glue_clr());                                                        glue_charge(4);
column_low:
  /* 00BE90 */ guest_move_d<16>(D4, D2);                                                            glue_charge(4);
  /* 00BE92 */ glue_set<16>(D4, glue_add<16>(D4, 1));                                               glue_charge(4);
  /* 00BE94 */ GLUE_BCC_LOCAL(CC_PL, column_high);
  /* 00BE96 */ glue_set<16>(D4, glue_clr());                                                        glue_charge(4);
column_high:
  /* 00BE98 */ glue_cmp<16>(D4, D3);                                                                glue_charge(4);
  /* 00BE9A */ GLUE_BCC_LOCAL(CC_LE, restore);
  /* 00BE9C */ guest_move_d<16>(D0, D4);                                                            glue_charge(4);
  /* 00BE9E */ glue_set<16>(D0, glue_sub<16>(D0, D3));                                              glue_charge(4);
  /* 00BEA0 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                                               glue_charge(4);
  /* 00BEA2 */ guest_move_d<16>(D4, 0x0073);                                                        glue_charge(8);
  /* 00BEA6 */ guest_move_d<16>(D5, D2);                                                            glue_charge(4);
  /* 00BEA8 */ glue_set<16>(D5, glue_add<16>(D5, D7));                                              glue_charge(4);
  /* 00BEAA */ glue_set<16>(D4, glue_sub<16>(D4, D5));                                              glue_charge(4);
  /* 00BEAC */ m68k_write8(A3V(actor_drawn), glue_nz<8>(0xFF));                                     glue_charge(16);
column_line:
  /* 00BEB2 */ m68k_write16(A1, glue_nz<16>(D4));                                                   glue_charge(8);
  /* 00BEB4 */ A1 -= 8;                                                                             glue_charge(8);
  /* 00BEB6 */ glue_set<16>(D4, glue_add<16>(D4, 1));                                               glue_charge(4);
  /* 00BEB8 */ GLUE_DBRA(0, column_line);
restore:
  /* 00BEBC */ A7 = glue_movem_load(0x07FF, A7, 1);                                                 glue_charge(100);
done:
  /* 00BEC0 */ GLUE_RTS(0);

}

// Kind $FD: copies actor_size and actor_clip_line into actor_saved_size and
// actor_saved_clip_line first (also for a negative bottom line) and draws with
// the copies. Body lines with v - 1 above actor_split_line move a plane B row
// of 289 or more to 2 x (row - 289) + 1; one upper band from the body's top
// line up to view line 0.
void func_00BEC2() {
  GLUE_ENTER();
  g_split_sp_popped = 0;
  /* 00BEC2 */ m68k_write16(A3V(actor_saved_size), glue_nz<16>(m68k_read16(A3V(actor_size))));      glue_charge(20);
  /* 00BEC8 */ m68k_write16(A3V(actor_saved_clip_line), glue_nz<16>(m68k_read16(A3V(actor_clip_line))));  glue_charge(20);
  /* 00BECE */ glue_nz<16>(D2);                                                                     glue_charge(4);
  /* 00BED0 */ GLUE_BCC_LOCAL(CC_MI, done);
  /* 00BED4 */ A7 = glue_movem_predec(0xFFE0, A7, 1);                                               glue_charge(96);
  /* 00BED8 */ guest_move_d<16>(D7, m68k_read16(A3VO(actor_draw_request, 8)));                      glue_charge(12);
  /* 00BEDC */ guest_move_d<16>(D4, D7);                                                            glue_charge(4);
  /* 00BEDE */ glue_set<16>(D4, glue_sub<16>(D4, 1));                                               glue_charge(4);
  /* 00BEE0 */ glue_set<16>(D4, glue_add<16>(D4, D4));                                              glue_charge(4);
  /* 00BEE2 */ A0 = A3V(line_delta_words);                                                          glue_charge(8);
  /* 00BEE6 */ A0 += glue_sext16(D4);                                                               glue_charge(8);
  /* 00BEE8 */ A4 = m68k_read32(A3VO(actor_draw_request, 4));                                       glue_charge(16);
  /* 00BEEC */ A1 = m68k_read32(A3V(actor_draw_request));                                           glue_charge(16);
  // Horizontal window as kind $FC has it, with the saved size.
  /* 00BEF0 */ guest_move_d<16>(D0, m68k_read16(A3V(actor_saved_size)));                            glue_charge(12);
  /* 00BEF4 */ glue_set<16>(D0, glue_lsr<16>(D0, 4));                                               glue_charge(14);
  /* 00BEF6 */ guest_move_d<16>(D4, D1);                                                            glue_charge(4);
  /* 00BEF8 */ guest_move_d<16>(D6, D1);                                                            glue_charge(4);
  /* 00BEFA */ glue_set<16>(D4, glue_add<16>(D4, D0));                                              glue_charge(4);
  /* 00BEFC */ glue_set<16>(D6, glue_sub<16>(D6, D0));                                              glue_charge(4);
  /* 00BEFE */ glue_cmp<16>(D4, 0xFF80);                                                            glue_charge(8);
  /* 00BF02 */ GLUE_BCC_LOCAL(CC_LT, outside);
  /* 00BF04 */ glue_cmp<16>(D6, 0x0080);                                                            glue_charge(8);
  /* 00BF08 */ GLUE_BCC_LOCAL(CC_GT, outside);
  /* 00BF0A */ glue_cmp<16>(D4, 0x0080);                                                            glue_charge(8);
  /* 00BF0E */ GLUE_BCC_LOCAL(CC_GE, right_cut);
  /* 00BF10 */ glue_cmp<16>(D6, 0xFF80);                                                            glue_charge(8);
  /* 00BF14 */ GLUE_BCC_LOCAL(CC_LE, left_cut);
  /* 00BF16 */ guest_move_d<16>(D4, D0);                                                            glue_charge(4);
  /* 00BF18 */ GLUE_BRA_LOCAL(windowed);
outside:
  /* 00BF1A */ guest_move_d<16>(D4, 0xFFFF);                                                        glue_charge(8);
  /* 00BF1E */ GLUE_BRA_LOCAL(windowed);
right_cut:
  /* 00BF20 */ guest_move_d<16>(D4, 0x0080);                                                        glue_charge(8);
  /* 00BF24 */ glue_set<16>(D4, glue_sub<16>(D4, D6));                                              glue_charge(4);
  /* 00BF26 */ glue_set<16>(D4, glue_lsr<16>(D4, 1));                                               glue_charge(8);
  /* 00BF28 */ guest_move_d<16>(D1, 0x0080);                                                        glue_charge(8);
  /* 00BF2C */ glue_set<16>(D1, glue_sub<16>(D1, D4));                                              glue_charge(4);
  /* 00BF2E */ GLUE_BRA_LOCAL(windowed);
left_cut:
  /* 00BF30 */ glue_set<16>(D4, glue_add<16>(D4, 0x0080));                                          glue_charge(8);
  /* 00BF34 */ glue_set<16>(D4, glue_lsr<16>(D4, 1));                                               glue_charge(8);
  /* 00BF36 */ guest_move_d<16>(D1, D4);                                                            glue_charge(4);
  /* 00BF38 */ glue_set<16>(D1, glue_sub<16>(D1, 0x0080));                                          glue_charge(8);
windowed:
  /* 00BF3C */ glue_swap(D4);                                                                       glue_charge(4);
  /* 00BF3E */ guest_move_d<16>(D4, m68k_read16(A3V(current_player_index)));                        glue_charge(12);
  /* 00BF42 */ glue_set<16>(D4, glue_lsl<16>(D4, 2));                                               glue_charge(10);
  /* 00BF44 */ guest_move_d<16>(D3, D4);                                                            glue_charge(4);
  /* 00BF46 */ glue_set<16>(D4, glue_add<16>(D4, D4));                                              glue_charge(4);
  /* 00BF48 */ glue_set<16>(D4, glue_add<16>(D4, D3));                                              glue_charge(4);
  /* 00BF4A */ glue_set<16>(D4, glue_add<16>(D4, 0x0058));                                          glue_charge(8);
  // Body height h, the top line, and the body band clipped to view line 0 or CL - 1.
  /* 00BF4E */ glue_set<16>(D0, glue_lsr<16>(D0, 1));                                               glue_charge(8);
  /* 00BF50 */ guest_move_d<16>(D6, D0);                                                            glue_charge(4);
  /* 00BF52 */ glue_set<16>(D6, glue_lsr<16>(D6, 1));                                               glue_charge(8);
  /* 00BF54 */ glue_set<16>(D0, glue_add<16>(D0, D6));                                              glue_charge(4);
  /* 00BF56 */ GLUE_BCC_LOCAL(CC_MI, restore);
  /* 00BF5A */ guest_move_d<16>(D3, D2);                                                            glue_charge(4);
  /* 00BF5C */ glue_set<16>(D3, glue_sub<16>(D3, D0));                                              glue_charge(4);
  /* 00BF5E */ A7 = glue_movem_predec(0x1100, A7, 0);                                               glue_charge(16);
  /* 00BF62 */ glue_nz<16>(D3);                                                                     glue_charge(4);
  /* 00BF64 */ GLUE_BCC_LOCAL(CC_PL, top_visible);
  /* 00BF66 */ glue_set<16>(D0, glue_add<16>(D0, D3));                                              glue_charge(4);
  /* 00BF68 */ glue_set<16>(D0, glue_add<16>(D0, 1));                                               glue_charge(4);
  /* 00BF6A */ GLUE_BRA_LOCAL(body_count);
top_visible:
  /* 00BF6C */ glue_cmp<16>(D3, m68k_read16(A3V(actor_saved_clip_line)));                           glue_charge(12);
  /* 00BF70 */ GLUE_BCC_LOCAL(CC_GE, upper);
  /* 00BF72 */ glue_cmp<16>(D2, m68k_read16(A3V(actor_saved_clip_line)));                           glue_charge(12);
  /* 00BF76 */ GLUE_BCC_LOCAL(CC_LT, body_count);
  /* 00BF78 */ guest_move_d<16>(D2, m68k_read16(A3V(actor_saved_clip_line)));                       glue_charge(12);
  /* 00BF7C */ glue_set<16>(D2, glue_sub<16>(D2, 1));                                               glue_charge(4);
  /* 00BF7E */ guest_move_d<16>(D0, D2);                                                            glue_charge(4);
  /* 00BF80 */ glue_set<16>(D0, glue_sub<16>(D0, D3));                                              glue_charge(4);
body_count:
  /* 00BF82 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                                               glue_charge(4);
  /* 00BF84 */ GLUE_BCC_LOCAL(CC_MI, upper);
  /* 00BF86 */ guest_move_d<16>(D3, D2);                                                            glue_charge(4);
  /* 00BF88 */ glue_set<16>(D3, glue_add<16>(D3, D3));                                              glue_charge(4);
  /* 00BF8A */ A0 += glue_sext16(D3);                                                               glue_charge(8);
  /* 00BF8C */ glue_set<16>(D3, glue_add<16>(D3, D3));                                              glue_charge(4);
  /* 00BF8E */ A4 += glue_sext16(D3);                                                               glue_charge(8);
  /* 00BF90 */ glue_set<16>(D3, glue_add<16>(D3, D3));                                              glue_charge(4);
  /* 00BF92 */ A1 += glue_sext16(D3);                                                               glue_charge(8);
  /* 00BF94 */ guest_move_d<16>(D3, D2);                                                            glue_charge(4);
  /* 00BF96 */ glue_set<16>(D3, glue_add<16>(D3, D7));                                              glue_charge(4);
  /* 00BF98 */ glue_set<16>(D4, glue_sub<16>(D4, D3));                                              glue_charge(4);
  /* 00BF9A */ glue_set<16>(D1, glue_add<16>(D1, 0x0080));                                          glue_charge(8);
  /* 00BF9E */ m68k_write8(A3V(actor_drawn), glue_nz<8>(0xFF));                                     glue_charge(16);
body_line:
  // One body line: plane B rows of 289 and more moved when v - 1 is above the split line.
  /* 00BFA4 */ glue_set<16>(D3, glue_sub<16>(D3, 1));                                               glue_charge(4);
  /* 00BFA6 */ glue_set<16>(D2, glue_sub<16>(D2, 1));                                               glue_charge(4);
  /* 00BFA8 */ glue_cmp<16>(D2, m68k_read16(A3V(actor_split_line)));                                glue_charge(12);
  /* 00BFAC */ GLUE_BCC_LOCAL(CC_LE, body_words);
  /* 00BFAE */ guest_move_d<16>(D6, m68k_read16(A1 + 2));                                           glue_charge(12);
  /* 00BFB2 */ glue_set<16>(D6, glue_add<16>(D6, D3));                                              glue_charge(4);
  /* 00BFB4 */ glue_cmp<16>(D6, 0x0120);                                                            glue_charge(8);
  /* 00BFB8 */ GLUE_BCC_LOCAL(CC_LT, body_words);
  /* 00BFBA */ glue_set<16>(D6, glue_sub<16>(D6, 0x0120));                                          glue_charge(8);
  /* 00BFBE */ glue_set<16>(D6, glue_add<16>(D6, D6));                                              glue_charge(4);
  /* 00BFC0 */ glue_set<16>(D6, glue_sub<16>(D6, D3));                                              glue_charge(4);
  /* 00BFC2 */ m68k_write16(A1 + 2, glue_nz<16>(D6));                                               glue_charge(12);
  /* 00BFC6 */ m68k_read16(A0); m68k_write16(A0, glue_clr());                                       glue_charge(12);
body_words:
  /* 00BFC8 */ m68k_write16(A1, glue_nz<16>(D4));                                                   glue_charge(8);
  /* 00BFCA */ A1 -= 8;                                                                             glue_charge(8);
  /* 00BFCC */ m68k_write16(A4, glue_nz<16>(D1));                                                   glue_charge(8);
  /* 00BFCE */ A4 -= 4;                                                                             glue_charge(8);
  /* 00BFD0 */ A0 -= 2;                                                                             glue_charge(8);
  /* 00BFD2 */ glue_set<16>(D4, glue_add<16>(D4, 1));                                               glue_charge(4);
  /* 00BFD4 */ GLUE_DBRA(0, body_line);
  // After a body band only: the kernel with the visible half width.
  /* 00BFD8 */ glue_swap(D4);                                                                       glue_charge(4);
  /* 00BFDA */ GLUE_BSR_W(00BFDA, 00C180);
upper:
  // Upper band: from the top line (or CL - 1) up to view line 0, row 113 + player.
  /* 00BFDE */ A7 = glue_movem_load(0x0088, A7, 0);                                                 glue_charge(20);
  /* 00BFE2 */ guest_move_d<16>(D2, D3);                                                            glue_charge(4);
  /* 00BFE4 */ GLUE_BCC_LOCAL(CC_MI, restore);
  /* 00BFE6 */ guest_move_d<16>(D0, D3);                                                            glue_charge(4);
  /* 00BFE8 */ glue_set<16>(D3, glue_clr());                                                        glue_charge(4);
  /* 00BFEA */ glue_cmp<16>(D3, m68k_read16(A3V(actor_saved_clip_line)));                           glue_charge(12);
  /* 00BFEE */ GLUE_BCC_LOCAL(CC_GE, restore);
  /* 00BFF0 */ glue_cmp<16>(D2, m68k_read16(A3V(actor_saved_clip_line)));                           glue_charge(12);
  /* 00BFF4 */ GLUE_BCC_LOCAL(CC_LT, upper_count);
  /* 00BFF6 */ guest_move_d<16>(D2, m68k_read16(A3V(actor_saved_clip_line)));                       glue_charge(12);
  /* 00BFFA */ glue_set<16>(D2, glue_sub<16>(D2, 1));                                               glue_charge(4);
  /* 00BFFC */ guest_move_d<16>(D0, D2);                                                            glue_charge(4);
upper_count:
  /* 00BFFE */ glue_nz<16>(D0);                                                                     glue_charge(4);
  /* 00C000 */ GLUE_BCC_LOCAL(CC_MI, restore);
  /* 00C002 */ A1 = m68k_read32(A3V(actor_draw_request));                                           glue_charge(16);
  /* 00C006 */ guest_move_d<16>(D3, D2);                                                            glue_charge(4);
  /* 00C008 */ glue_set<16>(D3, glue_lsl<16>(D3, 3));                                               glue_charge(12);
  /* 00C00A */ A1 += glue_sext16(D3);                                                               glue_charge(8);
  /* 00C00C */ guest_move_d<16>(D4, 0x0071);                                                        glue_charge(8);
  /* 00C010 */ glue_set<16>(D4, glue_add<16>(D4, m68k_read16(A3V(current_player_index))));          glue_charge(12);
  /* 00C014 */ glue_set<16>(D2, glue_add<16>(D2, D7));                                              glue_charge(4);
  /* 00C016 */ glue_set<16>(D4, glue_sub<16>(D4, D2));                                              glue_charge(4);
  /* 00C018 */ m68k_write8(A3V(actor_drawn), glue_nz<8>(0xFF));                                     glue_charge(16);
upper_line:
  /* 00C01E */ m68k_write16(A1, glue_nz<16>(D4));                                                   glue_charge(8);
  /* 00C020 */ A1 -= 8;                                                                             glue_charge(8);
  /* 00C022 */ glue_set<16>(D4, glue_add<16>(D4, 1));                                               glue_charge(4);
  /* 00C024 */ GLUE_DBRA(0, upper_line);
restore:
  /* 00C028 */ A7 = glue_movem_load(0x07FF, A7, 1);                                                 glue_charge(100);
done:
  /* 00C02C */ GLUE_RTS(0);

}

// The deferred kind-$F9 draw: as kind $FD with the copies the kind-$F9 step
// (or a later kind-$FD actor) left, a half width of w + (w >> 2), and the
// plane B rule from actor_split_line itself on.
void func_00CA42() {
  GLUE_ENTER();
  g_split_sp_popped = 0;
  /* 00CA42 */ glue_nz<16>(D2);                                                                     glue_charge(4);
  /* 00CA44 */ GLUE_BCC_LOCAL(CC_MI, done);
  /* 00CA48 */ A7 = glue_movem_predec(0xFFE0, A7, 1);                                               glue_charge(96);
  /* 00CA4C */ guest_move_d<16>(D7, m68k_read16(A3VO(actor_draw_request, 8)));                      glue_charge(12);
  /* 00CA50 */ guest_move_d<16>(D4, D7);                                                            glue_charge(4);
  /* 00CA52 */ glue_set<16>(D4, glue_sub<16>(D4, 1));                                               glue_charge(4);
  /* 00CA54 */ glue_set<16>(D4, glue_add<16>(D4, D4));                                              glue_charge(4);
  /* 00CA56 */ A0 = A3V(line_delta_words);                                                          glue_charge(8);
  /* 00CA5A */ A0 += glue_sext16(D4);                                                               glue_charge(8);
  /* 00CA5C */ A4 = m68k_read32(A3VO(actor_draw_request, 4));                                       glue_charge(16);
  /* 00CA60 */ A1 = m68k_read32(A3V(actor_draw_request));                                           glue_charge(16);
  /* 00CA64 */ guest_move_d<16>(D0, m68k_read16(A3V(actor_saved_size)));                            glue_charge(12);
  /* 00CA68 */ glue_set<16>(D0, glue_lsr<16>(D0, 4));                                               glue_charge(14);
  // The half width w + (w >> 2), and the horizontal window as kind $FC has it.
  /* 00CA6A */ guest_move_d<16>(D4, D0);                                                            glue_charge(4);
  /* 00CA6C */ glue_set<16>(D0, glue_lsr<16>(D0, 2));                                               glue_charge(10);
  /* 00CA6E */ glue_set<16>(D0, glue_add<16>(D0, D4));                                              glue_charge(4);
  /* 00CA70 */ guest_move_d<16>(D4, D1);                                                            glue_charge(4);
  /* 00CA72 */ guest_move_d<16>(D6, D1);                                                            glue_charge(4);
  /* 00CA74 */ glue_set<16>(D4, glue_add<16>(D4, D0));                                              glue_charge(4);
  /* 00CA76 */ glue_set<16>(D6, glue_sub<16>(D6, D0));                                              glue_charge(4);
  /* 00CA78 */ glue_cmp<16>(D4, 0xFF80);                                                            glue_charge(8);
  /* 00CA7C */ GLUE_BCC_LOCAL(CC_LT, outside);
  /* 00CA7E */ glue_cmp<16>(D6, 0x0080);                                                            glue_charge(8);
  /* 00CA82 */ GLUE_BCC_LOCAL(CC_GT, outside);
  /* 00CA84 */ glue_cmp<16>(D4, 0x0080);                                                            glue_charge(8);
  /* 00CA88 */ GLUE_BCC_LOCAL(CC_GE, right_cut);
  /* 00CA8A */ glue_cmp<16>(D6, 0xFF80);                                                            glue_charge(8);
  /* 00CA8E */ GLUE_BCC_LOCAL(CC_LE, left_cut);
  /* 00CA90 */ guest_move_d<16>(D4, D0);                                                            glue_charge(4);
  /* 00CA92 */ GLUE_BRA_LOCAL(windowed);
outside:
  /* 00CA94 */ guest_move_d<16>(D4, 0xFFFF);                                                        glue_charge(8);
  /* 00CA98 */ GLUE_BRA_LOCAL(windowed);
right_cut:
  /* 00CA9A */ guest_move_d<16>(D4, 0x0080);                                                        glue_charge(8);
  /* 00CA9E */ glue_set<16>(D4, glue_sub<16>(D4, D6));                                              glue_charge(4);
  /* 00CAA0 */ glue_set<16>(D4, glue_lsr<16>(D4, 1));                                               glue_charge(8);
  /* 00CAA2 */ guest_move_d<16>(D1, 0x0080);                                                        glue_charge(8);
  /* 00CAA6 */ glue_set<16>(D1, glue_sub<16>(D1, D4));                                              glue_charge(4);
  /* 00CAA8 */ GLUE_BRA_LOCAL(windowed);
left_cut:
  /* 00CAAA */ glue_set<16>(D4, glue_add<16>(D4, 0x0080));                                          glue_charge(8);
  /* 00CAAE */ glue_set<16>(D4, glue_lsr<16>(D4, 1));                                               glue_charge(8);
  /* 00CAB0 */ guest_move_d<16>(D1, D4);                                                            glue_charge(4);
  /* 00CAB2 */ glue_set<16>(D1, glue_sub<16>(D1, 0x0080));                                          glue_charge(8);
windowed:
  /* 00CAB6 */ glue_swap(D4);                                                                       glue_charge(4);
  /* 00CAB8 */ guest_move_d<16>(D4, m68k_read16(A3V(current_player_index)));                        glue_charge(12);
  /* 00CABC */ glue_set<16>(D4, glue_lsl<16>(D4, 2));                                               glue_charge(10);
  /* 00CABE */ guest_move_d<16>(D3, D4);                                                            glue_charge(4);
  /* 00CAC0 */ glue_set<16>(D4, glue_add<16>(D4, D4));                                              glue_charge(4);
  /* 00CAC2 */ glue_set<16>(D4, glue_add<16>(D4, D3));                                              glue_charge(4);
  /* 00CAC4 */ glue_set<16>(D4, glue_add<16>(D4, 0x0058));                                          glue_charge(8);
  // Body height from the saved size, the top line, and the body band clipped
  // to view line 0 or CL - 1.
  /* 00CAC8 */ guest_move_d<16>(D0, m68k_read16(A3V(actor_saved_size)));                            glue_charge(12);
  /* 00CACC */ glue_set<16>(D0, glue_lsr<16>(D0, 5));                                               glue_charge(16);
  /* 00CACE */ guest_move_d<16>(D6, D0);                                                            glue_charge(4);
  /* 00CAD0 */ glue_set<16>(D6, glue_lsr<16>(D6, 1));                                               glue_charge(8);
  /* 00CAD2 */ glue_set<16>(D0, glue_add<16>(D0, D6));                                              glue_charge(4);
  /* 00CAD4 */ GLUE_BCC_LOCAL(CC_MI, restore);
  /* 00CAD8 */ guest_move_d<16>(D3, D2);                                                            glue_charge(4);
  /* 00CADA */ glue_set<16>(D3, glue_sub<16>(D3, D0));                                              glue_charge(4);
  /* 00CADC */ A7 = glue_movem_predec(0x1100, A7, 0);                                               glue_charge(16);
  /* 00CAE0 */ glue_nz<16>(D3);                                                                     glue_charge(4);
  /* 00CAE2 */ GLUE_BCC_LOCAL(CC_PL, top_visible);
  /* 00CAE4 */ glue_set<16>(D0, glue_add<16>(D0, D3));                                              glue_charge(4);
  /* 00CAE6 */ glue_set<16>(D0, glue_add<16>(D0, 1));                                               glue_charge(4);
  /* 00CAE8 */ GLUE_BRA_LOCAL(body_count);
top_visible:
  /* 00CAEA */ glue_cmp<16>(D3, m68k_read16(A3V(actor_saved_clip_line)));                           glue_charge(12);
  /* 00CAEE */ GLUE_BCC_LOCAL(CC_GE, upper);
  /* 00CAF0 */ glue_cmp<16>(D2, m68k_read16(A3V(actor_saved_clip_line)));                           glue_charge(12);
  /* 00CAF4 */ GLUE_BCC_LOCAL(CC_LT, body_count);
  /* 00CAF6 */ guest_move_d<16>(D2, m68k_read16(A3V(actor_saved_clip_line)));                       glue_charge(12);
  /* 00CAFA */ glue_set<16>(D2, glue_sub<16>(D2, 1));                                               glue_charge(4);
  /* 00CAFC */ guest_move_d<16>(D0, D2);                                                            glue_charge(4);
  /* 00CAFE */ glue_set<16>(D0, glue_sub<16>(D0, D3));                                              glue_charge(4);
body_count:
  /* 00CB00 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                                               glue_charge(4);
  /* 00CB02 */ GLUE_BCC_LOCAL(CC_MI, upper);
  /* 00CB04 */ guest_move_d<16>(D3, D2);                                                            glue_charge(4);
  /* 00CB06 */ glue_set<16>(D3, glue_add<16>(D3, D3));                                              glue_charge(4);
  /* 00CB08 */ A0 += glue_sext16(D3);                                                               glue_charge(8);
  /* 00CB0A */ glue_set<16>(D3, glue_add<16>(D3, D3));                                              glue_charge(4);
  /* 00CB0C */ A4 += glue_sext16(D3);                                                               glue_charge(8);
  /* 00CB0E */ glue_set<16>(D3, glue_add<16>(D3, D3));                                              glue_charge(4);
  /* 00CB10 */ A1 += glue_sext16(D3);                                                               glue_charge(8);
  /* 00CB12 */ guest_move_d<16>(D3, D2);                                                            glue_charge(4);
  /* 00CB14 */ glue_set<16>(D3, glue_add<16>(D3, D7));                                              glue_charge(4);
  /* 00CB16 */ glue_set<16>(D4, glue_sub<16>(D4, D3));                                              glue_charge(4);
  /* 00CB18 */ glue_set<16>(D1, glue_add<16>(D1, 0x0080));                                          glue_charge(8);
  /* 00CB1C */ m68k_write8(A3V(actor_drawn), glue_nz<8>(0xFF));                                     glue_charge(16);
body_line:
  // One body line: plane B rows of 289 and more moved from the split line on.
  /* 00CB22 */ glue_set<16>(D3, glue_sub<16>(D3, 1));                                               glue_charge(4);
  /* 00CB24 */ glue_set<16>(D2, glue_sub<16>(D2, 1));                                               glue_charge(4);
  /* 00CB26 */ glue_cmp<16>(D2, m68k_read16(A3V(actor_split_line)));                                glue_charge(12);
  /* 00CB2A */ GLUE_BCC_LOCAL(CC_LT, body_words);
  /* 00CB2C */ guest_move_d<16>(D6, m68k_read16(A1 + 2));                                           glue_charge(12);
  /* 00CB30 */ glue_set<16>(D6, glue_add<16>(D6, D3));                                              glue_charge(4);
  /* 00CB32 */ glue_cmp<16>(D6, 0x0120);                                                            glue_charge(8);
  /* 00CB36 */ GLUE_BCC_LOCAL(CC_LT, body_words);
  /* 00CB38 */ glue_set<16>(D6, glue_sub<16>(D6, 0x0120));                                          glue_charge(8);
  /* 00CB3C */ glue_set<16>(D6, glue_add<16>(D6, D6));                                              glue_charge(4);
  /* 00CB3E */ glue_set<16>(D6, glue_sub<16>(D6, D3));                                              glue_charge(4);
  /* 00CB40 */ m68k_write16(A1 + 2, glue_nz<16>(D6));                                               glue_charge(12);
  /* 00CB44 */ m68k_read16(A0); m68k_write16(A0, glue_clr());                                       glue_charge(12);
body_words:
  /* 00CB46 */ m68k_write16(A1, glue_nz<16>(D4));                                                   glue_charge(8);
  /* 00CB48 */ A1 -= 8;                                                                             glue_charge(8);
  /* 00CB4A */ m68k_write16(A4, glue_nz<16>(D1));                                                   glue_charge(8);
  /* 00CB4C */ A4 -= 4;                                                                             glue_charge(8);
  /* 00CB4E */ A0 -= 2;                                                                             glue_charge(8);
  /* 00CB50 */ glue_set<16>(D4, glue_add<16>(D4, 1));                                               glue_charge(4);
  /* 00CB52 */ GLUE_DBRA(0, body_line);
  // After a body band only: the kernel with the visible half width.
  /* 00CB56 */ glue_swap(D4);                                                                       glue_charge(4);
  /* 00CB58 */ GLUE_BSR_W(00CB58, 00C180);
upper:
  // Upper band: from the top line (or CL - 1) up to view line 0, row 113 + player.
  /* 00CB5C */ A7 = glue_movem_load(0x0088, A7, 0);                                                 glue_charge(20);
  /* 00CB60 */ guest_move_d<16>(D2, D3);                                                            glue_charge(4);
  /* 00CB62 */ GLUE_BCC_LOCAL(CC_MI, restore);
  /* 00CB64 */ guest_move_d<16>(D0, D3);                                                            glue_charge(4);
  /* 00CB66 */ glue_set<16>(D3, glue_clr());                                                        glue_charge(4);
  /* 00CB68 */ glue_cmp<16>(D3, m68k_read16(A3V(actor_saved_clip_line)));                           glue_charge(12);
  /* 00CB6C */ GLUE_BCC_LOCAL(CC_GE, restore);
  /* 00CB6E */ glue_cmp<16>(D2, m68k_read16(A3V(actor_saved_clip_line)));                           glue_charge(12);
  /* 00CB72 */ GLUE_BCC_LOCAL(CC_LT, upper_count);
  /* 00CB74 */ guest_move_d<16>(D2, m68k_read16(A3V(actor_saved_clip_line)));                       glue_charge(12);
  /* 00CB78 */ glue_set<16>(D2, glue_sub<16>(D2, 1));                                               glue_charge(4);
  /* 00CB7A */ guest_move_d<16>(D0, D2);                                                            glue_charge(4);
upper_count:
  /* 00CB7C */ glue_nz<16>(D0);                                                                     glue_charge(4);
  /* 00CB7E */ GLUE_BCC_LOCAL(CC_MI, restore);
  /* 00CB80 */ A1 = m68k_read32(A3V(actor_draw_request));                                           glue_charge(16);
  /* 00CB84 */ guest_move_d<16>(D3, D2);                                                            glue_charge(4);
  /* 00CB86 */ glue_set<16>(D3, glue_lsl<16>(D3, 3));                                               glue_charge(12);
  /* 00CB88 */ A1 += glue_sext16(D3);                                                               glue_charge(8);
  /* 00CB8A */ guest_move_d<16>(D4, 0x0071);                                                        glue_charge(8);
  /* 00CB8E */ glue_set<16>(D4, glue_add<16>(D4, m68k_read16(A3V(current_player_index))));          glue_charge(12);
  /* 00CB92 */ glue_set<16>(D2, glue_add<16>(D2, D7));                                              glue_charge(4);
  /* 00CB94 */ glue_set<16>(D4, glue_sub<16>(D4, D2));                                              glue_charge(4);
  /* 00CB96 */ m68k_write8(A3V(actor_drawn), glue_nz<8>(0xFF));                                     glue_charge(16);
upper_line:
  /* 00CB9C */ m68k_write16(A1, glue_nz<16>(D4));                                                   glue_charge(8);
  /* 00CB9E */ A1 -= 8;                                                                             glue_charge(8);
  /* 00CBA0 */ glue_set<16>(D4, glue_add<16>(D4, 1));                                               glue_charge(4);
  /* 00CBA2 */ GLUE_DBRA(0, upper_line);
restore:
  /* 00CBA6 */ A7 = glue_movem_load(0x07FF, A7, 1);                                                 glue_charge(100);
done:
  /* 00CBAA */ GLUE_RTS(0);

}
