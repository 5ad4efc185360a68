// The drawing routine of actor kind $F8 and its single draw. Like the other
// band actors it is drawn into the view's per-line tables: for each line a
// plane A row (a row minus the line's screen line), for the body also the
// clipped centre + 128 in the line buffer and a plane B rule with the line's
// delta word cleared; the kernel once after a body with the visible half
// width; then stage 2 (row 113 + player) and stage 3 (row 115) above it.
// Both mark the pass (bit 0 of pair_actor_flags) first. With a kind-$F9
// partner recorded in the pass (bit 1) the body's row steps one down at the
// partner's line P + 2 and again at Q + 2 (Q = P0 minus the partner's half
// height), and the two-buffer kernel builds the row; without one the single
// draw shows one body row, puts plane B row $1B0 on the lines at or above
// actor_split_line and calls the first kernel. D0-D7/A0-A2 are restored; A4
// is left on the line buffer entry above the body.
#include "guest/actors/actors.h"
#include "guest/guest_ops.h"
#include "guest/routines.h"

// In: D1.w centre x, D2.w the actor's lowest view line, A3 the RAM base.
// pair_actor_line is limited to pair_actor_limit on the way.
void func_00C404() {
  GLUE_ENTER();
  g_split_sp_popped = 0;
  /* 00C404 */ glue_nz<16>(D2);                                                                     glue_charge(4);
  /* 00C406 */ GLUE_BCC_LOCAL(CC_MI, done);
  // The pass mark; without a partner the single draw, every register as received.
  /* 00C40A */ m68k_write8(A3V(pair_actor_flags), glue_bset(m68k_read8(A3V(pair_actor_flags)), 0)); glue_charge(20);
  /* 00C410 */ glue_btst(m68k_read8(A3V(pair_actor_flags)), 1);                                     glue_charge(16);
  /* 00C416 */ GLUE_BCC(CC_EQ, 00CBAE);
  /* 00C41A */ A7 = glue_movem_predec(0xFFE0, A7, 1);                                               glue_charge(96);
  // Q = P0 - hP in the upper word of D0; the partner's line limited to its clip line.
  /* 00C41E */ guest_move_d<16>(D0, m68k_read16(A3V(pair_actor_scale)));                            glue_charge(12);
  /* 00C422 */ glue_set<16>(D0, glue_lsr<16>(D0, 5));                                               glue_charge(16);
  /* 00C424 */ guest_move_d<16>(D6, D0);                                                            glue_charge(4);
  /* 00C426 */ glue_set<16>(D6, glue_lsr<16>(D6, 1));                                               glue_charge(8);
  /* 00C428 */ glue_set<16>(D0, glue_add<16>(D0, D6));                                              glue_charge(4);
  /* 00C42A */ glue_set<16>(D0, glue_neg<16>(D0));                                                  glue_charge(4);
  /* 00C42C */ glue_set<16>(D0, glue_add<16>(D0, m68k_read16(A3V(pair_actor_line))));               glue_charge(12);
  /* 00C430 */ glue_swap(D0);                                                                       glue_charge(4);
  /* 00C432 */ guest_move_d<16>(D0, m68k_read16(A3V(pair_actor_line)));                             glue_charge(12);
  /* 00C436 */ glue_cmp<16>(D0, m68k_read16(A3V(pair_actor_limit)));                                glue_charge(12);
  /* 00C43A */ GLUE_BCC_LOCAL(CC_LE, request);
  /* 00C43C */ m68k_write16(A3V(pair_actor_line), glue_nz<16>(m68k_read16(A3V(pair_actor_limit))));  glue_charge(20);
request:
  // F, the delta word of line -1, the line tables; the half width w.
  /* 00C442 */ guest_move_d<16>(D7, m68k_read16(A3VO(actor_draw_request, 8)));                      glue_charge(12);
  /* 00C446 */ guest_move_d<16>(D4, D7);                                                            glue_charge(4);
  /* 00C448 */ glue_set<16>(D4, glue_sub<16>(D4, 1));                                               glue_charge(4);
  /* 00C44A */ glue_set<16>(D4, glue_add<16>(D4, D4));                                              glue_charge(4);
  /* 00C44C */ A0 = A3V(line_delta_words);                                                          glue_charge(8);
  /* 00C450 */ A0 += glue_sext16(D4);                                                               glue_charge(8);
  /* 00C452 */ A4 = m68k_read32(A3VO(actor_draw_request, 4));                                       glue_charge(16);
  /* 00C456 */ A1 = m68k_read32(A3V(actor_draw_request));                                           glue_charge(16);
  /* 00C45A */ guest_move_d<16>(D0, m68k_read16(A3V(actor_size)));                                  glue_charge(12);
  /* 00C45E */ glue_set<16>(D0, glue_lsr<16>(D0, 4));                                               glue_charge(14);
  /* 00C460 */ guest_move_d<16>(D4, D0);                                                            glue_charge(4);
  /* 00C462 */ glue_set<16>(D0, glue_lsr<16>(D0, 2));                                               glue_charge(10);
  /* 00C464 */ glue_set<16>(D0, glue_add<16>(D0, D4));                                              glue_charge(4);
  /* 00C466 */ guest_move_d<16>(D4, D1);                                                            glue_charge(4);
  /* 00C468 */ guest_move_d<16>(D6, D1);                                                            glue_charge(4);
  /* 00C46A */ glue_set<16>(D4, glue_add<16>(D4, D0));                                              glue_charge(4);
  /* 00C46C */ glue_set<16>(D6, glue_sub<16>(D6, D0));                                              glue_charge(4);
  // Horizontal window -128..+128: outside, cut on the right, cut on the left, or visible.
  /* 00C46E */ glue_cmp<16>(D4, 0xFF80);                                                            glue_charge(8);
  /* 00C472 */ GLUE_BCC_LOCAL(CC_LT, outside);
  /* 00C474 */ glue_cmp<16>(D6, 0x0080);                                                            glue_charge(8);
  /* 00C478 */ GLUE_BCC_LOCAL(CC_GT, outside);
  /* 00C47A */ glue_cmp<16>(D4, 0x0080);                                                            glue_charge(8);
  /* 00C47E */ GLUE_BCC_LOCAL(CC_GE, right_cut);
  /* 00C480 */ glue_cmp<16>(D6, 0xFF80);                                                            glue_charge(8);
  /* 00C484 */ GLUE_BCC_LOCAL(CC_LE, left_cut);
  /* 00C486 */ guest_move_d<16>(D4, D0);                                                            glue_charge(4);
windowed:
  // The half width to the upper word; row R1 = 88 + 12 x player; the body height h and top.
  /* 00C488 */ glue_swap(D4);                                                                       glue_charge(4);
  /* 00C48A */ guest_move_d<16>(D4, m68k_read16(A3V(current_player_index)));                        glue_charge(12);
  /* 00C48E */ glue_set<16>(D4, glue_lsl<16>(D4, 2));                                               glue_charge(10);
  /* 00C490 */ guest_move_d<16>(D3, D4);                                                            glue_charge(4);
  /* 00C492 */ glue_set<16>(D4, glue_add<16>(D4, D4));                                              glue_charge(4);
  /* 00C494 */ glue_set<16>(D4, glue_add<16>(D4, D3));                                              glue_charge(4);
  /* 00C496 */ glue_set<16>(D4, glue_add<16>(D4, 0x0058));                                          glue_charge(8);
  /* 00C49A */ guest_move_d<16>(D0, m68k_read16(A3V(actor_size)));                                  glue_charge(12);
  /* 00C49E */ glue_set<16>(D0, glue_lsr<16>(D0, 5));                                               glue_charge(16);
  /* 00C4A0 */ guest_move_d<16>(D6, D0);                                                            glue_charge(4);
  /* 00C4A2 */ glue_set<16>(D6, glue_lsr<16>(D6, 1));                                               glue_charge(8);
  /* 00C4A4 */ glue_set<16>(D0, glue_add<16>(D0, D6));                                              glue_charge(4);
  /* 00C4A6 */ GLUE_BCC_LOCAL(CC_MI, restore);
  /* 00C4AA */ guest_move_d<16>(D3, D2);                                                            glue_charge(4);
  /* 00C4AC */ glue_set<16>(D3, glue_sub<16>(D3, D0));                                              glue_charge(4);
  /* 00C4AE */ A7 = glue_movem_predec(0x9100, A7, 0);                                               glue_charge(20);
  /* 00C4B2 */ glue_nz<16>(D3);                                                                     glue_charge(4);
  /* 00C4B4 */ GLUE_BCC_LOCAL(CC_PL, top_visible);
  /* 00C4B6 */ glue_set<16>(D0, glue_add<16>(D0, D3));                                              glue_charge(4);
  /* 00C4B8 */ glue_set<16>(D0, glue_add<16>(D0, 1));                                               glue_charge(4);
  /* 00C4BA */ GLUE_BRA_LOCAL(body_count);
outside:
  /* 00C4BC */ guest_move_d<16>(D4, 0xFFFF);                                                        glue_charge(8);
  /* 00C4C0 */ GLUE_BRA_LOCAL(windowed);
right_cut:
  /* 00C4C2 */ guest_move_d<16>(D4, 0x0080);                                                        glue_charge(8);
  /* 00C4C6 */ glue_set<16>(D4, glue_sub<16>(D4, D6));                                              glue_charge(4);
  /* 00C4C8 */ glue_set<16>(D4, glue_lsr<16>(D4, 1));                                               glue_charge(8);
  /* 00C4CA */ guest_move_d<16>(D1, 0x0080);                                                        glue_charge(8);
  /* 00C4CE */ glue_set<16>(D1, glue_sub<16>(D1, D4));                                              glue_charge(4);
  /* 00C4D0 */ GLUE_BRA_LOCAL(windowed);
left_cut:
  /* 00C4D2 */ glue_set<16>(D4, glue_add<16>(D4, 0x0080));                                          glue_charge(8);
  /* 00C4D6 */ glue_set<16>(D4, glue_lsr<16>(D4, 1));                                               glue_charge(8);
  /* 00C4D8 */ guest_move_d<16>(D1, D4);                                                            glue_charge(4);
  /* 00C4DA */ glue_set<16>(D1, glue_sub<16>(D1, 0x0080));                                          glue_charge(8);
  /* 00C4DE */ GLUE_BRA_LOCAL(windowed);
top_visible:
  // The body from line y (or the clip line - 1) up to top + 1; none from the clip line on.
  /* 00C4E0 */ glue_cmp<16>(D3, m68k_read16(A3V(actor_clip_line)));                                 glue_charge(12);
  /* 00C4E4 */ GLUE_BCC_LOCAL(CC_GE, stage2);
  /* 00C4E8 */ glue_cmp<16>(D2, m68k_read16(A3V(actor_clip_line)));                                 glue_charge(12);
  /* 00C4EC */ GLUE_BCC_LOCAL(CC_LT, body_count);
  /* 00C4EE */ guest_move_d<16>(D2, m68k_read16(A3V(actor_clip_line)));                             glue_charge(12);
  /* 00C4F2 */ glue_set<16>(D2, glue_sub<16>(D2, 1));                                               glue_charge(4);
  /* 00C4F4 */ guest_move_d<16>(D0, D2);                                                            glue_charge(4);
  /* 00C4F6 */ glue_set<16>(D0, glue_sub<16>(D0, D3));                                              glue_charge(4);
body_count:
  /* 00C4F8 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                                               glue_charge(4);
  /* 00C4FA */ GLUE_BCC_LOCAL(CC_MI, stage2);
  /* 00C4FE */ guest_move_d<16>(D3, D2);                                                            glue_charge(4);
  /* 00C500 */ glue_set<16>(D3, glue_add<16>(D3, D3));                                              glue_charge(4);
  /* 00C502 */ A0 += glue_sext16(D3);                                                               glue_charge(8);
  /* 00C504 */ glue_set<16>(D3, glue_add<16>(D3, D3));                                              glue_charge(4);
  /* 00C506 */ A4 += glue_sext16(D3);                                                               glue_charge(8);
  /* 00C508 */ glue_set<16>(D3, glue_add<16>(D3, D3));                                              glue_charge(4);
  /* 00C50A */ A1 += glue_sext16(D3);                                                               glue_charge(8);
  /* 00C50C */ guest_move_d<16>(D5, D2);                                                            glue_charge(4);
  /* 00C50E */ glue_set<16>(D5, glue_add<16>(D5, D7));                                              glue_charge(4);
  /* 00C510 */ glue_set<16>(D4, glue_sub<16>(D4, D5));                                              glue_charge(4);
  /* 00C512 */ guest_move_d<16>(D3, D5);                                                            glue_charge(4);
  /* 00C514 */ glue_set<16>(D1, glue_sub<16>(D1, 0xFF80));                                          glue_charge(8);
  /* 00C518 */ m68k_write8(A3V(actor_drawn), 0xFF);                                                 glue_charge(16);
upper_rows:
  // Loop 1, from line y up while the line is below P + 2: row R1, plane B rows
  // under 288 (row + s) moved to ((row + s - 144) >> 1) + 360 - s.
  /* 00C51C */ glue_set<16>(D3, glue_sub<16>(D3, 1));                                               glue_charge(4);
  /* 00C51E */ glue_set<16>(D2, glue_sub<16>(D2, 1));                                               glue_charge(4);
  /* 00C520 */ glue_cmp<16>(D2, m68k_read16(A3V(pair_actor_line)));                                 glue_charge(12);
  /* 00C524 */ GLUE_BCC_LOCAL(CC_LE, stopped);
  /* 00C526 */ guest_move_d<16>(D6, m68k_read16(A1 + 2));                                           glue_charge(12);
  /* 00C52A */ glue_set<16>(D6, glue_add<16>(D6, D3));                                              glue_charge(4);
  /* 00C52C */ glue_cmp<16>(D6, 0x0120);                                                            glue_charge(8);
  /* 00C530 */ GLUE_BCC_LOCAL(CC_GE, upper_words);
  /* 00C532 */ glue_set<16>(D6, glue_sub<16>(D6, 0x0090));                                          glue_charge(8);
  /* 00C536 */ glue_set<16>(D6, glue_lsr<16>(D6, 1));                                               glue_charge(8);
  /* 00C538 */ glue_set<16>(D6, glue_add<16>(D6, 0x0168));                                          glue_charge(8);
  /* 00C53C */ glue_set<16>(D6, glue_sub<16>(D6, D3));                                              glue_charge(4);
  /* 00C53E */ m68k_write16(A1 + 2, glue_nz<16>(D6));                                               glue_charge(12);
  /* 00C542 */ m68k_read16(A0); m68k_write16(A0, glue_clr());                                       glue_charge(12);
upper_words:
  /* 00C544 */ m68k_write16(A1, glue_nz<16>(D4));                                                   glue_charge(8);
  /* 00C546 */ m68k_write16(A4, glue_nz<16>(D1));                                                   glue_charge(8);
  /* 00C548 */ A4 -= 4;                                                                             glue_charge(8);
  /* 00C54A */ A1 -= 8;                                                                             glue_charge(8);
  /* 00C54C */ A0 -= 2;                                                                             glue_charge(8);
  /* 00C54E */ glue_set<16>(D4, glue_add<16>(D4, 1));                                               glue_charge(4);
  /* 00C550 */ GLUE_DBRA(0, upper_rows);
stopped:
  // The first step at line P + 1; the second at once when Q is past the
  // partner's clip line or no remaining line lies above Q + 1, none when every
  // one does, else after loop 3 (down to line Q + 2).
  /* 00C554 */ glue_nz<16>(D0);                                                                     glue_charge(4);
  /* 00C556 */ GLUE_BCC_LOCAL(CC_MI, kernel);
  /* 00C558 */ glue_set<16>(D4, glue_add<16>(D4, 1));                                               glue_charge(4);
  /* 00C55A */ glue_swap(D0);                                                                       glue_charge(4);
  /* 00C55C */ glue_cmp<16>(D0, m68k_read16(A3V(pair_actor_limit)));                                glue_charge(12);
  /* 00C560 */ GLUE_BCC_LOCAL(CC_GT, second_step);
  /* 00C562 */ glue_swap(D0);                                                                       glue_charge(4);
  /* 00C564 */ guest_move_d<16>(D6, D2);                                                            glue_charge(4);
  /* 00C566 */ glue_set<16>(D6, glue_sub<16>(D6, D0));                                              glue_charge(4);
  /* 00C568 */ glue_swap(D0);                                                                       glue_charge(4);
  /* 00C56A */ glue_cmp<16>(D0, D6);                                                                glue_charge(4);
  /* 00C56C */ GLUE_BCC_LOCAL(CC_LT, count_back);
  /* 00C56E */ guest_move_d<16>(D6, D2);                                                            glue_charge(4);
  /* 00C570 */ glue_set<16>(D6, glue_sub<16>(D6, D0));                                              glue_charge(4);
  /* 00C572 */ glue_set<16>(D6, glue_sub<16>(D6, 1));                                               glue_charge(4);
  /* 00C574 */ GLUE_BCC_LOCAL(CC_MI, second_step);
  /* 00C576 */ glue_swap(D0);                                                                       glue_charge(4);
middle_rows:
  // Loop 3: row R1 + 1 down to line Q + 2 (the remaining count kept in D0).
  /* 00C578 */ m68k_write16(A1, glue_nz<16>(D4));                                                   glue_charge(8);
  /* 00C57A */ m68k_write16(A4, glue_nz<16>(D1));                                                   glue_charge(8);
  /* 00C57C */ A4 -= 4;                                                                             glue_charge(8);
  /* 00C57E */ A1 -= 8;                                                                             glue_charge(8);
  /* 00C580 */ glue_set<16>(D4, glue_add<16>(D4, 1));                                               glue_charge(4);
  /* 00C582 */ glue_set<16>(D3, glue_sub<16>(D3, 1));                                               glue_charge(4);
  /* 00C584 */ glue_set<16>(D2, glue_sub<16>(D2, 1));                                               glue_charge(4);
  /* 00C586 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                                               glue_charge(4);
  /* 00C588 */ GLUE_DBRA(6, middle_rows);
  /* 00C58C */ glue_swap(D0);                                                                       glue_charge(4);
second_step:
  /* 00C58E */ glue_set<16>(D4, glue_add<16>(D4, 1));                                               glue_charge(4);
count_back:
  /* 00C590 */ glue_swap(D0);                                                                       glue_charge(4);
lower_rows:
  // Loop 2: the remaining lines, row R1 + 2 (or R1 + 1 when the second step is not reached).
  /* 00C592 */ m68k_write16(A1, glue_nz<16>(D4));                                                   glue_charge(8);
  /* 00C594 */ m68k_write16(A4, glue_nz<16>(D1));                                                   glue_charge(8);
  /* 00C596 */ A4 -= 4;                                                                             glue_charge(8);
  /* 00C598 */ A1 -= 8;                                                                             glue_charge(8);
  /* 00C59A */ glue_set<16>(D4, glue_add<16>(D4, 1));                                               glue_charge(4);
  /* 00C59C */ glue_set<16>(D3, glue_sub<16>(D3, 1));                                               glue_charge(4);
  /* 00C59E */ glue_set<16>(D2, glue_sub<16>(D2, 1));                                               glue_charge(4);
  /* 00C5A0 */ GLUE_DBRA(0, lower_rows);
kernel:
  // After a body only: the two-buffer kernel with the visible half width and D1.w = X + 128.
  /* 00C5A4 */ glue_swap(D4);                                                                       glue_charge(4);
  /* 00C5A6 */ GLUE_BSR_W(00C5A6, 00C660);
stage2:
  // Stage 2: (h >> 1) + (h >> 2) + 1 lines above the body, row 113 + player.
  /* 00C5AA */ A7 = glue_movem_load(0x0089, A7, 0);                                                 glue_charge(24);
  /* 00C5AE */ guest_move_d<16>(D4, 0x0071);                                                        glue_charge(8);
  /* 00C5B2 */ glue_set<16>(D4, glue_add<16>(D4, m68k_read16(A3V(current_player_index))));          glue_charge(12);
  /* 00C5B6 */ glue_set<16>(D0, glue_lsr<16>(D0, 1));                                               glue_charge(8);
  /* 00C5B8 */ guest_move_d<16>(D6, D0);                                                            glue_charge(4);
  /* 00C5BA */ glue_set<16>(D6, glue_lsr<16>(D6, 1));                                               glue_charge(8);
  /* 00C5BC */ glue_set<16>(D0, glue_add<16>(D0, D6));                                              glue_charge(4);
  /* 00C5BE */ glue_set<16>(D0, glue_add<16>(D0, 1));                                               glue_charge(4);
  /* 00C5C0 */ guest_move_d<16>(D2, D3);                                                            glue_charge(4);
  /* 00C5C2 */ GLUE_BCC_LOCAL(CC_MI, restore);
  /* 00C5C6 */ guest_move_d<16>(D3, D2);                                                            glue_charge(4);
  /* 00C5C8 */ glue_set<16>(D3, glue_sub<16>(D3, D0));                                              glue_charge(4);
  /* 00C5CA */ GLUE_BCC_LOCAL(CC_PL, stage2_top_visible);
  /* 00C5CC */ glue_set<16>(D0, glue_add<16>(D0, D3));                                              glue_charge(4);
  /* 00C5CE */ glue_set<16>(D0, glue_add<16>(D0, 1));                                               glue_charge(4);
  /* 00C5D0 */ GLUE_BRA_LOCAL(stage2_count);
stage2_top_visible:
  /* 00C5D2 */ glue_cmp<16>(D3, m68k_read16(A3V(actor_clip_line)));                                 glue_charge(12);
  /* 00C5D6 */ GLUE_BCC_LOCAL(CC_GE, restore);
  /* 00C5DA */ glue_cmp<16>(D2, m68k_read16(A3V(actor_clip_line)));                                 glue_charge(12);
  /* 00C5DE */ GLUE_BCC_LOCAL(CC_LT, stage2_count);
  /* 00C5E0 */ guest_move_d<16>(D2, m68k_read16(A3V(actor_clip_line)));                             glue_charge(12);
  /* 00C5E4 */ glue_set<16>(D2, glue_sub<16>(D2, 1));                                               glue_charge(4);
  /* 00C5E6 */ guest_move_d<16>(D0, D2);                                                            glue_charge(4);
  /* 00C5E8 */ glue_set<16>(D0, glue_sub<16>(D0, D3));                                              glue_charge(4);
stage2_count:
  /* 00C5EA */ A1 = m68k_read32(A3V(actor_draw_request));                                           glue_charge(16);
  /* 00C5EE */ guest_move_d<16>(D3, D2);                                                            glue_charge(4);
  /* 00C5F0 */ glue_set<16>(D3, glue_lsl<16>(D3, 3));                                               glue_charge(12);
  /* 00C5F2 */ A1 += glue_sext16(D3);                                                               glue_charge(8);
  /* 00C5F4 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                                               glue_charge(4);
  /* 00C5F6 */ GLUE_BCC_LOCAL(CC_MI, stage3);
  /* 00C5F8 */ guest_move_d<16>(D5, D2);                                                            glue_charge(4);
  /* 00C5FA */ glue_set<16>(D5, glue_add<16>(D5, D7));                                              glue_charge(4);
  /* 00C5FC */ glue_set<16>(D4, glue_sub<16>(D4, D5));                                              glue_charge(4);
  /* 00C5FE */ m68k_write8(A3V(actor_drawn), 0xFF);                                                 glue_charge(16);
stage2_line:
  /* 00C602 */ m68k_write16(A1, glue_nz<16>(D4));                                                   glue_charge(8);
  /* 00C604 */ A1 -= 8;                                                                             glue_charge(8);
  /* 00C606 */ glue_set<16>(D2, glue_sub<16>(D2, 1));                                               glue_charge(4);
  /* 00C608 */ glue_set<16>(D4, glue_add<16>(D4, 1));                                               glue_charge(4);
  /* 00C60A */ GLUE_DBRA(0, stage2_line);
stage3:
  // Stage 3: row 115 from the line above stage 2 down to max(P - h3, 0),
  // h3 = (hP >> 1) + (hP >> 2) + 1 of the partner's half height hP.
  /* 00C60E */ guest_move_d<16>(D0, m68k_read16(A3V(pair_actor_scale)));                            glue_charge(12);
  /* 00C612 */ glue_set<16>(D0, glue_lsr<16>(D0, 5));                                               glue_charge(16);
  /* 00C614 */ guest_move_d<16>(D6, D0);                                                            glue_charge(4);
  /* 00C616 */ glue_set<16>(D6, glue_lsr<16>(D6, 1));                                               glue_charge(8);
  /* 00C618 */ glue_set<16>(D0, glue_add<16>(D0, D6));                                              glue_charge(4);
  /* 00C61A */ glue_set<16>(D0, glue_lsr<16>(D0, 1));                                               glue_charge(8);
  /* 00C61C */ guest_move_d<16>(D6, D0);                                                            glue_charge(4);
  /* 00C61E */ glue_set<16>(D6, glue_lsr<16>(D6, 1));                                               glue_charge(8);
  /* 00C620 */ glue_set<16>(D0, glue_add<16>(D0, D6));                                              glue_charge(4);
  /* 00C622 */ glue_set<16>(D0, glue_add<16>(D0, 1));                                               glue_charge(4);
  /* 00C624 */ glue_set<16>(D0, glue_neg<16>(D0));                                                  glue_charge(4);
  /* 00C626 */ glue_set<16>(D0, glue_add<16>(D0, m68k_read16(A3V(pair_actor_line))));               glue_charge(12);
  /* 00C62A */ guest_move_d<16>(D3, D0);                                                            glue_charge(4);
  /* 00C62C */ GLUE_BCC_LOCAL(CC_PL, stage3_low);
  /* 00C62E */ glue_set<16>(D3, glue_clr());                                                        glue_charge(4);
stage3_low:
  /* 00C630 */ guest_move_d<16>(D4, D2);                                                            glue_charge(4);
  /* 00C632 */ glue_set<16>(D4, glue_add<16>(D4, 1));                                               glue_charge(4);
  /* 00C634 */ GLUE_BCC_LOCAL(CC_PL, stage3_high);
  /* 00C636 */ glue_set<16>(D4, glue_clr());                                                        glue_charge(4);
stage3_high:
  /* 00C638 */ glue_cmp<16>(D4, D3);                                                                glue_charge(4);
  /* 00C63A */ GLUE_BCC_LOCAL(CC_LE, restore);
  /* 00C63C */ guest_move_d<16>(D0, D4);                                                            glue_charge(4);
  /* 00C63E */ glue_set<16>(D0, glue_sub<16>(D0, D3));                                              glue_charge(4);
  /* 00C640 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                                               glue_charge(4);
  /* 00C642 */ guest_move_d<16>(D4, 0x0073);                                                        glue_charge(8);
  /* 00C646 */ guest_move_d<16>(D5, D2);                                                            glue_charge(4);
  /* 00C648 */ glue_set<16>(D5, glue_add<16>(D5, D7));                                              glue_charge(4);
  /* 00C64A */ glue_set<16>(D4, glue_sub<16>(D4, D5));                                              glue_charge(4);
  /* 00C64C */ m68k_write8(A3V(actor_drawn), 0xFF);                                                 glue_charge(16);
stage3_line:
  /* 00C650 */ m68k_write16(A1, glue_nz<16>(D4));                                                   glue_charge(8);
  /* 00C652 */ A1 -= 8;                                                                             glue_charge(8);
  /* 00C654 */ glue_set<16>(D4, glue_add<16>(D4, 1));                                               glue_charge(4);
  /* 00C656 */ GLUE_DBRA(0, stage3_line);
restore:
  /* 00C65A */ A7 = glue_movem_load(0x07FF, A7, 1);                                                 glue_charge(100);
done:
  /* 00C65E */ GLUE_RTS(0);
}

// The single draw (no kind-$F9 partner in the pass), entered from
// func_00C404 with every register as that received them.
void func_00CBAE() {
  GLUE_ENTER();
  g_split_sp_popped = 0;
  /* 00CBAE */ A7 = glue_movem_predec(0xFFE0, A7, 1);                                               glue_charge(96);
  // F, the delta word of line -1, the line tables; the half width w.
  /* 00CBB2 */ guest_move_d<16>(D7, m68k_read16(A3VO(actor_draw_request, 8)));                      glue_charge(12);
  /* 00CBB6 */ guest_move_d<16>(D4, D7);                                                            glue_charge(4);
  /* 00CBB8 */ glue_set<16>(D4, glue_sub<16>(D4, 1));                                               glue_charge(4);
  /* 00CBBA */ glue_set<16>(D4, glue_add<16>(D4, D4));                                              glue_charge(4);
  /* 00CBBC */ A0 = A3V(line_delta_words);                                                          glue_charge(8);
  /* 00CBC0 */ A0 += glue_sext16(D4);                                                               glue_charge(8);
  /* 00CBC2 */ A4 = m68k_read32(A3VO(actor_draw_request, 4));                                       glue_charge(16);
  /* 00CBC6 */ A1 = m68k_read32(A3V(actor_draw_request));                                           glue_charge(16);
  /* 00CBCA */ guest_move_d<16>(D0, m68k_read16(A3V(actor_size)));                                  glue_charge(12);
  /* 00CBCE */ glue_set<16>(D0, glue_lsr<16>(D0, 4));                                               glue_charge(14);
  /* 00CBD0 */ guest_move_d<16>(D4, D0);                                                            glue_charge(4);
  /* 00CBD2 */ glue_set<16>(D0, glue_lsr<16>(D0, 2));                                               glue_charge(10);
  /* 00CBD4 */ glue_set<16>(D0, glue_add<16>(D0, D4));                                              glue_charge(4);
  /* 00CBD6 */ guest_move_d<16>(D4, D1);                                                            glue_charge(4);
  /* 00CBD8 */ guest_move_d<16>(D6, D1);                                                            glue_charge(4);
  /* 00CBDA */ glue_set<16>(D4, glue_add<16>(D4, D0));                                              glue_charge(4);
  /* 00CBDC */ glue_set<16>(D6, glue_sub<16>(D6, D0));                                              glue_charge(4);
  // Horizontal window -128..+128: outside, cut on the right, cut on the left, or visible.
  /* 00CBDE */ glue_cmp<16>(D4, 0xFF80);                                                            glue_charge(8);
  /* 00CBE2 */ GLUE_BCC_LOCAL(CC_LT, outside);
  /* 00CBE4 */ glue_cmp<16>(D6, 0x0080);                                                            glue_charge(8);
  /* 00CBE8 */ GLUE_BCC_LOCAL(CC_GT, outside);
  /* 00CBEA */ glue_cmp<16>(D4, 0x0080);                                                            glue_charge(8);
  /* 00CBEE */ GLUE_BCC_LOCAL(CC_GE, right_cut);
  /* 00CBF0 */ glue_cmp<16>(D6, 0xFF80);                                                            glue_charge(8);
  /* 00CBF4 */ GLUE_BCC_LOCAL(CC_LE, left_cut);
  /* 00CBF6 */ guest_move_d<16>(D4, D0);                                                            glue_charge(4);
windowed:
  // The half width to the upper word; row R1 = 88 + 12 x player; the body height h and top.
  /* 00CBF8 */ glue_swap(D4);                                                                       glue_charge(4);
  /* 00CBFA */ guest_move_d<16>(D4, m68k_read16(A3V(current_player_index)));                        glue_charge(12);
  /* 00CBFE */ glue_set<16>(D4, glue_lsl<16>(D4, 2));                                               glue_charge(10);
  /* 00CC00 */ guest_move_d<16>(D3, D4);                                                            glue_charge(4);
  /* 00CC02 */ glue_set<16>(D4, glue_add<16>(D4, D4));                                              glue_charge(4);
  /* 00CC04 */ glue_set<16>(D4, glue_add<16>(D4, D3));                                              glue_charge(4);
  /* 00CC06 */ glue_set<16>(D4, glue_add<16>(D4, 0x0058));                                          glue_charge(8);
  /* 00CC0A */ guest_move_d<16>(D0, m68k_read16(A3V(actor_size)));                                  glue_charge(12);
  /* 00CC0E */ glue_set<16>(D0, glue_lsr<16>(D0, 5));                                               glue_charge(16);
  /* 00CC10 */ guest_move_d<16>(D6, D0);                                                            glue_charge(4);
  /* 00CC12 */ glue_set<16>(D6, glue_lsr<16>(D6, 1));                                               glue_charge(8);
  /* 00CC14 */ glue_set<16>(D0, glue_add<16>(D0, D6));                                              glue_charge(4);
  /* 00CC16 */ GLUE_BCC_LOCAL(CC_MI, restore);
  /* 00CC1A */ guest_move_d<16>(D3, D2);                                                            glue_charge(4);
  /* 00CC1C */ glue_set<16>(D3, glue_sub<16>(D3, D0));                                              glue_charge(4);
  /* 00CC1E */ A7 = glue_movem_predec(0x9100, A7, 0);                                               glue_charge(20);
  /* 00CC22 */ glue_nz<16>(D3);                                                                     glue_charge(4);
  /* 00CC24 */ GLUE_BCC_LOCAL(CC_PL, top_visible);
  /* 00CC26 */ glue_set<16>(D0, glue_add<16>(D0, D3));                                              glue_charge(4);
  /* 00CC28 */ glue_set<16>(D0, glue_add<16>(D0, 1));                                               glue_charge(4);
  /* 00CC2A */ GLUE_BRA_LOCAL(body_count);
outside:
  /* 00CC2C */ guest_move_d<16>(D4, 0xFFFF);                                                        glue_charge(8);
  /* 00CC30 */ GLUE_BRA_LOCAL(windowed);
right_cut:
  /* 00CC32 */ guest_move_d<16>(D4, 0x0080);                                                        glue_charge(8);
  /* 00CC36 */ glue_set<16>(D4, glue_sub<16>(D4, D6));                                              glue_charge(4);
  /* 00CC38 */ glue_set<16>(D4, glue_lsr<16>(D4, 1));                                               glue_charge(8);
  /* 00CC3A */ guest_move_d<16>(D1, 0x0080);                                                        glue_charge(8);
  /* 00CC3E */ glue_set<16>(D1, glue_sub<16>(D1, D4));                                              glue_charge(4);
  /* 00CC40 */ GLUE_BRA_LOCAL(windowed);
left_cut:
  /* 00CC42 */ glue_set<16>(D4, glue_add<16>(D4, 0x0080));                                          glue_charge(8);
  /* 00CC46 */ glue_set<16>(D4, glue_lsr<16>(D4, 1));                                               glue_charge(8);
  /* 00CC48 */ guest_move_d<16>(D1, D4);                                                            glue_charge(4);
  /* 00CC4A */ glue_set<16>(D1, glue_sub<16>(D1, 0x0080));                                          glue_charge(8);
  /* 00CC4E */ GLUE_BRA_LOCAL(windowed);
top_visible:
  // The body from line y (or the clip line - 1) up to top + 1; none from the clip line on.
  /* 00CC50 */ glue_cmp<16>(D3, m68k_read16(A3V(actor_clip_line)));                                 glue_charge(12);
  /* 00CC54 */ GLUE_BCC_LOCAL(CC_GE, stage2);
  /* 00CC58 */ glue_cmp<16>(D2, m68k_read16(A3V(actor_clip_line)));                                 glue_charge(12);
  /* 00CC5C */ GLUE_BCC_LOCAL(CC_LT, body_count);
  /* 00CC5E */ guest_move_d<16>(D2, m68k_read16(A3V(actor_clip_line)));                             glue_charge(12);
  /* 00CC62 */ glue_set<16>(D2, glue_sub<16>(D2, 1));                                               glue_charge(4);
  /* 00CC64 */ guest_move_d<16>(D0, D2);                                                            glue_charge(4);
  /* 00CC66 */ glue_set<16>(D0, glue_sub<16>(D0, D3));                                              glue_charge(4);
body_count:
  /* 00CC68 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                                               glue_charge(4);
  /* 00CC6A */ GLUE_BCC_LOCAL(CC_MI, stage2);
  /* 00CC6E */ guest_move_d<16>(D3, D2);                                                            glue_charge(4);
  /* 00CC70 */ glue_set<16>(D3, glue_add<16>(D3, D3));                                              glue_charge(4);
  /* 00CC72 */ A0 += glue_sext16(D3);                                                               glue_charge(8);
  /* 00CC74 */ glue_set<16>(D3, glue_add<16>(D3, D3));                                              glue_charge(4);
  /* 00CC76 */ A4 += glue_sext16(D3);                                                               glue_charge(8);
  /* 00CC78 */ glue_set<16>(D3, glue_add<16>(D3, D3));                                              glue_charge(4);
  /* 00CC7A */ A1 += glue_sext16(D3);                                                               glue_charge(8);
  /* 00CC7C */ guest_move_d<16>(D5, D2);                                                            glue_charge(4);
  /* 00CC7E */ glue_set<16>(D5, glue_add<16>(D5, D7));                                              glue_charge(4);
  /* 00CC80 */ glue_set<16>(D4, glue_sub<16>(D4, D5));                                              glue_charge(4);
  /* 00CC82 */ guest_move_d<16>(D3, D5);                                                            glue_charge(4);
  /* 00CC84 */ glue_set<16>(D5, glue_neg<16>(D5));                                                  glue_charge(4);
  /* 00CC86 */ glue_set<16>(D5, glue_add<16>(D5, 0x01B0));                                          glue_charge(8);
  /* 00CC8A */ glue_set<16>(D1, glue_sub<16>(D1, 0xFF80));                                          glue_charge(8);
  /* 00CC8E */ m68k_write8(A3V(actor_drawn), 0xFF);                                                 glue_charge(16);
body_line:
  // One body line, row R1: plane B row $1B0 when the line is at or above the
  // split line, else rows under 288 (row + s) moved as in the kind-$F8 loop.
  /* 00CC92 */ glue_set<16>(D3, glue_sub<16>(D3, 1));                                               glue_charge(4);
  /* 00CC94 */ glue_set<16>(D2, glue_sub<16>(D2, 1));                                               glue_charge(4);
  /* 00CC96 */ glue_cmp<16>(D2, m68k_read16(A3V(actor_split_line)));                                glue_charge(12);
  /* 00CC9A */ GLUE_BCC_LOCAL(CC_GE, rule_line);
  /* 00CC9C */ m68k_write16(A1 + 2, glue_nz<16>(D5));                                               glue_charge(12);
  /* 00CCA0 */ GLUE_BRA_LOCAL(body_words);
rule_line:
  /* 00CCA2 */ guest_move_d<16>(D6, m68k_read16(A1 + 2));                                           glue_charge(12);
  /* 00CCA6 */ glue_set<16>(D6, glue_add<16>(D6, D3));                                              glue_charge(4);
  /* 00CCA8 */ glue_cmp<16>(D6, 0x0120);                                                            glue_charge(8);
  /* 00CCAC */ GLUE_BCC_LOCAL(CC_GE, body_words);
  /* 00CCAE */ glue_set<16>(D6, glue_sub<16>(D6, 0x0090));                                          glue_charge(8);
  /* 00CCB2 */ glue_set<16>(D6, glue_lsr<16>(D6, 1));                                               glue_charge(8);
  /* 00CCB4 */ glue_set<16>(D6, glue_add<16>(D6, 0x0168));                                          glue_charge(8);
  /* 00CCB8 */ glue_set<16>(D6, glue_sub<16>(D6, D3));                                              glue_charge(4);
  /* 00CCBA */ m68k_write16(A1 + 2, glue_nz<16>(D6));                                               glue_charge(12);
  /* 00CCBE */ m68k_read16(A0); m68k_write16(A0, glue_clr());                                       glue_charge(12);
body_words:
  /* 00CCC0 */ glue_set<16>(D5, glue_add<16>(D5, 1));                                               glue_charge(4);
  /* 00CCC2 */ m68k_write16(A1, glue_nz<16>(D4));                                                   glue_charge(8);
  /* 00CCC4 */ m68k_write16(A4, glue_nz<16>(D1));                                                   glue_charge(8);
  /* 00CCC6 */ A4 -= 4;                                                                             glue_charge(8);
  /* 00CCC8 */ A1 -= 8;                                                                             glue_charge(8);
  /* 00CCCA */ A0 -= 2;                                                                             glue_charge(8);
  /* 00CCCC */ glue_set<16>(D4, glue_add<16>(D4, 1));                                               glue_charge(4);
  /* 00CCCE */ GLUE_DBRA(0, body_line);
  // After a body only: the first kernel with the visible half width.
  /* 00CCD2 */ glue_swap(D4);                                                                       glue_charge(4);
  /* 00CCD4 */ GLUE_BSR_W(00CCD4, 00C180);
stage2:
  // Stage 2: (h >> 1) + (h >> 2) + 1 lines above the body, row 113 + player.
  /* 00CCD8 */ A7 = glue_movem_load(0x0089, A7, 0);                                                 glue_charge(24);
  /* 00CCDC */ guest_move_d<16>(D4, 0x0071);                                                        glue_charge(8);
  /* 00CCE0 */ glue_set<16>(D4, glue_add<16>(D4, m68k_read16(A3V(current_player_index))));          glue_charge(12);
  /* 00CCE4 */ glue_set<16>(D0, glue_lsr<16>(D0, 1));                                               glue_charge(8);
  /* 00CCE6 */ guest_move_d<16>(D6, D0);                                                            glue_charge(4);
  /* 00CCE8 */ glue_set<16>(D6, glue_lsr<16>(D6, 1));                                               glue_charge(8);
  /* 00CCEA */ glue_set<16>(D0, glue_add<16>(D0, D6));                                              glue_charge(4);
  /* 00CCEC */ glue_set<16>(D0, glue_add<16>(D0, 1));                                               glue_charge(4);
  /* 00CCEE */ guest_move_d<16>(D2, D3);                                                            glue_charge(4);
  /* 00CCF0 */ GLUE_BCC_LOCAL(CC_MI, restore);
  /* 00CCF4 */ guest_move_d<16>(D3, D2);                                                            glue_charge(4);
  /* 00CCF6 */ glue_set<16>(D3, glue_sub<16>(D3, D0));                                              glue_charge(4);
  /* 00CCF8 */ GLUE_BCC_LOCAL(CC_PL, stage2_top_visible);
  /* 00CCFA */ glue_set<16>(D0, glue_add<16>(D0, D3));                                              glue_charge(4);
  /* 00CCFC */ glue_set<16>(D0, glue_add<16>(D0, 1));                                               glue_charge(4);
  /* 00CCFE */ GLUE_BRA_LOCAL(stage2_count);
stage2_top_visible:
  /* 00CD00 */ glue_cmp<16>(D3, m68k_read16(A3V(actor_clip_line)));                                 glue_charge(12);
  /* 00CD04 */ GLUE_BCC_LOCAL(CC_GE, restore);
  /* 00CD08 */ glue_cmp<16>(D2, m68k_read16(A3V(actor_clip_line)));                                 glue_charge(12);
  /* 00CD0C */ GLUE_BCC_LOCAL(CC_LT, stage2_count);
  /* 00CD0E */ guest_move_d<16>(D2, m68k_read16(A3V(actor_clip_line)));                             glue_charge(12);
  /* 00CD12 */ glue_set<16>(D2, glue_sub<16>(D2, 1));                                               glue_charge(4);
  /* 00CD14 */ guest_move_d<16>(D0, D2);                                                            glue_charge(4);
  /* 00CD16 */ glue_set<16>(D0, glue_sub<16>(D0, D3));                                              glue_charge(4);
stage2_count:
  /* 00CD18 */ A1 = m68k_read32(A3V(actor_draw_request));                                           glue_charge(16);
  /* 00CD1C */ guest_move_d<16>(D3, D2);                                                            glue_charge(4);
  /* 00CD1E */ glue_set<16>(D3, glue_lsl<16>(D3, 3));                                               glue_charge(12);
  /* 00CD20 */ A1 += glue_sext16(D3);                                                               glue_charge(8);
  /* 00CD22 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                                               glue_charge(4);
  /* 00CD24 */ GLUE_BCC_LOCAL(CC_MI, stage3);
  /* 00CD26 */ guest_move_d<16>(D5, D2);                                                            glue_charge(4);
  /* 00CD28 */ glue_set<16>(D5, glue_add<16>(D5, D7));                                              glue_charge(4);
  /* 00CD2A */ glue_set<16>(D4, glue_sub<16>(D4, D5));                                              glue_charge(4);
  /* 00CD2C */ m68k_write8(A3V(actor_drawn), 0xFF);                                                 glue_charge(16);
stage2_line:
  /* 00CD30 */ m68k_write16(A1, glue_nz<16>(D4));                                                   glue_charge(8);
  /* 00CD32 */ A1 -= 8;                                                                             glue_charge(8);
  /* 00CD34 */ glue_set<16>(D2, glue_sub<16>(D2, 1));                                               glue_charge(4);
  /* 00CD36 */ glue_set<16>(D4, glue_add<16>(D4, 1));                                               glue_charge(4);
  /* 00CD38 */ GLUE_DBRA(0, stage2_line);
stage3:
  // Stage 3: row 115 from the line above stage 2 down to max(split line - 3, 0).
  /* 00CD3C */ guest_move_d<16>(D3, m68k_read16(A3V(actor_split_line)));                            glue_charge(12);
  /* 00CD40 */ glue_set<16>(D3, glue_sub<16>(D3, 3));                                               glue_charge(4);
  /* 00CD42 */ GLUE_BCC_LOCAL(CC_PL, stage3_low);
  /* 00CD44 */ glue_set<16>(D3, glue_clr());                                                        glue_charge(4);
stage3_low:
  /* 00CD46 */ guest_move_d<16>(D4, D2);                                                            glue_charge(4);
  /* 00CD48 */ glue_set<16>(D4, glue_add<16>(D4, 1));                                               glue_charge(4);
  /* 00CD4A */ GLUE_BCC_LOCAL(CC_PL, stage3_high);
  /* 00CD4C */ glue_set<16>(D4, glue_clr());                                                        glue_charge(4);
stage3_high:
  /* 00CD4E */ glue_cmp<16>(D4, D3);                                                                glue_charge(4);
  /* 00CD50 */ GLUE_BCC_LOCAL(CC_LE, restore);
  /* 00CD52 */ guest_move_d<16>(D0, D4);                                                            glue_charge(4);
  /* 00CD54 */ glue_set<16>(D0, glue_sub<16>(D0, D3));                                              glue_charge(4);
  /* 00CD56 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                                               glue_charge(4);
  /* 00CD58 */ guest_move_d<16>(D4, 0x0073);                                                        glue_charge(8);
  /* 00CD5C */ guest_move_d<16>(D5, D2);                                                            glue_charge(4);
  /* 00CD5E */ glue_set<16>(D5, glue_add<16>(D5, D7));                                              glue_charge(4);
  /* 00CD60 */ glue_set<16>(D4, glue_sub<16>(D4, D5));                                              glue_charge(4);
  /* 00CD62 */ m68k_write8(A3V(actor_drawn), 0xFF);                                                 glue_charge(16);
stage3_line:
  /* 00CD66 */ m68k_write16(A1, glue_nz<16>(D4));                                                   glue_charge(8);
  /* 00CD68 */ A1 -= 8;                                                                             glue_charge(8);
  /* 00CD6A */ glue_set<16>(D4, glue_add<16>(D4, 1));                                               glue_charge(4);
  /* 00CD6C */ GLUE_DBRA(0, stage3_line);
restore:
  /* 00CD70 */ A7 = glue_movem_load(0x07FF, A7, 1);                                                 glue_charge(100);
  /* 00CD74 */ GLUE_RTS(0);
}
