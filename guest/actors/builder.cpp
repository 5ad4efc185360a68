// The actor builder: an actor draw request projected through the road line
// list (one 8-byte record per road line: centre, screen line, clip line,
// bias) and the road table (one size word per line) of the view being
// prepared. Near part-list actors interpolate between line n and n + 1 by the
// fraction, the others take line n directly; the screen line is clamped to
// view_height - 2, the elevation lifts the base line, and view actors whose
// part descriptor lies in work RAM take their part-list selector from the
// ROM frame table. Ends in the draw dispatcher, or in the empty handler for
// an actor beyond the last line.
#include "guest/actors/actors.h"
#include "guest/guest_ops.h"
#include "guest/sprites/span.h"

namespace {

constexpr uint32_t kFrameTable = 0x0057C8;         // ROM bytes, nine per row
constexpr uint32_t kFirstViewDescriptor = 0x00FF8E94;  // part descriptors at or above it are view actors'
constexpr uint16_t kKindRoutine = 0xFFFE;          // view_tile_select: drawn by the kind's routine

GLUE_INLINE uint32_t kind() { return m68k_read16(A3V(actor_kind)); }

}  // namespace

// In: D0.w line n, D1.w lateral L, D2.w fraction f, D4.w elevation, D7.w row,
// A1 the ActorPart. Out (to func_00B584): D0.w 2n, D1.w screen x offset,
// D2.w base line, D7.w selector.
void func_00B314() {
  GLUE_ENTER();
  /* 00B314 */ GLUE_HOOK(00B314);
  /* 00B314 */ m68k_write16(A3V(actor_elevation), glue_nz<16>(D4));               glue_charge(12);
  // Kind groups: lateral 0 and a kind routine; a kind routine; the rest.
  /* 00B318 */ glue_cmp<16>(kind(), 0x00F8);                                       glue_charge(16);
  /* 00B31E */ GLUE_BCC_LOCAL(CC_EQ, lateral0);
  /* 00B322 */ glue_cmp<16>(kind(), 0x00F9);                                       glue_charge(16);
  /* 00B328 */ GLUE_BCC_LOCAL(CC_EQ, lateral0);
  /* 00B32C */ glue_cmp<16>(kind(), 0x00FC);                                       glue_charge(16);
  /* 00B332 */ GLUE_BCC_LOCAL(CC_EQ, lateral0);
  /* 00B336 */ glue_cmp<16>(kind(), 0x00FD);                                       glue_charge(16);
  /* 00B33C */ GLUE_BCC_LOCAL(CC_EQ, lateral0);
  /* 00B340 */ glue_cmp<16>(kind(), 0x008A);                                       glue_charge(16);
  /* 00B346 */ GLUE_BCC_LOCAL(CC_EQ, lateral0);
  /* 00B34A */ glue_cmp<16>(kind(), 0x0083);                                       glue_charge(16);
  /* 00B350 */ GLUE_BCC_LOCAL(CC_EQ, composite);
  /* 00B354 */ glue_cmp<16>(kind(), 0x0084);                                       glue_charge(16);
  /* 00B35A */ GLUE_BCC_LOCAL(CC_EQ, composite);
  /* 00B35E */ glue_cmp<16>(kind(), 0x00BD);                                       glue_charge(16);
  /* 00B364 */ GLUE_BCC_LOCAL(CC_EQ, composite);
  /* 00B368 */ GLUE_BRA_LOCAL(near);
composite:
  /* 00B36A */ m68k_write16(A3V(view_tile_select), glue_nz<16>(kKindRoutine));     glue_charge(16);
  /* 00B370 */ GLUE_BRA_LOCAL(interp_choice);
lateral0:
  /* 00B372 */ m68k_write16(A3V(view_tile_select), glue_nz<16>(kKindRoutine));     glue_charge(16);
  /* 00B378 */ glue_set<16>(D1, glue_clr());                                      glue_charge(4);
near:
  // Near part-list actors interpolate.
  /* 00B37A */ glue_cmp<16>(D0, 0x0040);                                          glue_charge(8);
  /* 00B37E */ GLUE_BCC_LOCAL(CC_CC, direct_choice);
  /* 00B382 */ glue_cmp<16>(m68k_read16(A3V(view_tile_select)), kKindRoutine);    glue_charge(16);
  /* 00B388 */ GLUE_BCC_LOCAL(CC_EQ, direct_choice);
interp_choice:
  // Interpolating choice: one line fewer in RAM; kind $82 takes the direct choice.
  /* 00B38C */ m68k_write16(A3V(actor_line_count), glue_sub<16>(m68k_read16(A3V(actor_line_count)), 1));  glue_charge(16);
  /* 00B390 */ glue_cmp<16>(kind(), 0x0082);                                       glue_charge(16);
  /* 00B396 */ GLUE_BCC_LOCAL(CC_EQ, direct_choice);
  /* 00B39A */ glue_cmp<16>(D0, m68k_read16(A3V(actor_line_count)));              glue_charge(12);
  /* 00B39E */ GLUE_BCC(CC_CC, 00B6AE);
  // Interpolating projection: q = f / 2, the record of line n at A0 + 8n.
  {
    const SpriteSpan s = span_begin(7, 36);
    /* 00B3A2 */ glue_set<16>(D2, glue_lsr<16>(D2, 1));                           span_step(s, 8);
    /* 00B3A4 */ glue_set<16>(D0, glue_add<16>(D0, D0));                          span_step(s, 4);
    /* 00B3A6 */ guest_move_d<16>(D3, D2);                                        span_step(s, 4);
    /* 00B3A8 */ guest_move_d<16>(D4, D0);                                        span_step(s, 4);
    /* 00B3AA */ glue_set<16>(D4, glue_add<16>(D4, D4));                          span_step(s, 4);
    /* 00B3AC */ glue_set<16>(D4, glue_add<16>(D4, D4));                          span_step(s, 4);
    /* 00B3AE */ A0 = A3V(road_line_list);                                        span_step(s, 8);
    span_end(s);
  }
  /* 00B3B2 */ m68k_write16(A3V(actor_clip_line), glue_nz<16>(m68k_read16(A0 + glue_sext16(D4) + 4)));  glue_charge(22);
  /* 00B3B8 */ m68k_write16(A3V(actor_line_bias), glue_nz<16>(m68k_read16(A0 + glue_sext16(D4) + 6)));  glue_charge(22);
  // Centre c = R+0 / 2 + hi((R'+0 - R+0) x q).
  /* 00B3BE */ guest_move_d<16>(D2, m68k_read16(A0 + glue_sext16(D4) + 8));       glue_charge(14);
  /* 00B3C2 */ guest_move_d<16>(D5, m68k_read16(A0 + glue_sext16(D4)));           glue_charge(14);
  {
    const SpriteSpan s = span_begin(5, 74);
    /* 00B3C6 */ glue_set<16>(D2, glue_sub<16>(D2, D5));                          span_step(s, 4);
    /* 00B3C8 */ glue_set<16>(D5, glue_asr<16>(D5, 1));                           span_step(s, 8);
    /* 00B3CA */ D2 = glue_muls(D2, D3);                                          span_step(s, 54);
    /* 00B3CC */ glue_swap(D2);                                                   span_step(s, 4);
    /* 00B3CE */ glue_set<16>(D2, glue_add<16>(D2, D5));                          span_step(s, 4);
    span_end(s);
  }
  /* 00B3D0 */ glue_set<16>(D1, glue_sub<16>(D1, m68k_read16(A3V(actor_viewer_lateral))));  glue_charge(12);
  /* 00B3D4 */ glue_set<16>(D1, glue_sub<16>(D1, D2));                            glue_charge(4);
  // sat4 of D1: two doublings, $7FFF or $8001 once one sets bit 15.
  /* 00B3D6 */ glue_nz<16>(D1);                                                   glue_charge(4);
  /* 00B3D8 */ GLUE_BCC_LOCAL(CC_MI, sat4_negative);
  /* 00B3DA */ glue_set<16>(D1, glue_add<16>(D1, D1));                            glue_charge(4);
  /* 00B3DC */ GLUE_BCC_LOCAL(CC_MI, sat4_high);
  /* 00B3DE */ glue_set<16>(D1, glue_add<16>(D1, D1));                            glue_charge(4);
  /* 00B3E0 */ GLUE_BCC_LOCAL(CC_PL, line);
sat4_high:
  /* 00B3E2 */ guest_move_d<16>(D1, 0x7FFF);                                      glue_charge(8);
  /* 00B3E6 */ GLUE_BRA_LOCAL(line);
sat4_negative:
  /* 00B3E8 */ glue_set<16>(D1, glue_neg<16>(D1));                                glue_charge(4);
  /* 00B3EA */ glue_set<16>(D1, glue_add<16>(D1, D1));                            glue_charge(4);
  /* 00B3EC */ GLUE_BCC_LOCAL(CC_MI, sat4_low);
  /* 00B3EE */ glue_set<16>(D1, glue_add<16>(D1, D1));                            glue_charge(4);
  /* 00B3F0 */ GLUE_BCC_LOCAL(CC_MI, sat4_low);
  /* 00B3F2 */ glue_set<16>(D1, glue_neg<16>(D1));                                glue_charge(4);
  /* 00B3F4 */ GLUE_BRA_LOCAL(line);
sat4_low:
  /* 00B3F6 */ guest_move_d<16>(D1, 0x8001);                                      glue_charge(8);
line:
  // Screen line R+2 + hi2((R'+2 - R+2) x q).
  /* 00B3FA */ guest_move_d<16>(D2, m68k_read16(A0 + glue_sext16(D4) + 10));      glue_charge(14);
  /* 00B3FE */ guest_move_d<16>(D5, m68k_read16(A0 + glue_sext16(D4) + 2));       glue_charge(14);
  {
    const SpriteSpan s = span_begin(5, 74);
    /* 00B402 */ glue_set<16>(D2, glue_sub<16>(D2, D5));                          span_step(s, 4);
    /* 00B404 */ D2 = glue_muls(D2, D3);                                          span_step(s, 54);
    /* 00B406 */ D2 = glue_add<32>(D2, D2);                                       span_step(s, 8);
    /* 00B408 */ glue_swap(D2);                                                   span_step(s, 4);
    /* 00B40A */ glue_set<16>(D2, glue_add<16>(D2, D5));                          span_step(s, 4);
    span_end(s);
  }
  // Size T(n) + hi2((T(n+1) - T(n)) x q), times 4, scales the lateral offset.
  /* 00B40C */ A0 = m68k_read32(A3V(road_table_ptr));                             glue_charge(16);
  /* 00B410 */ m68k_write16(A3V(actor_size), glue_nz<16>(m68k_read16(A0 + glue_sext16(D0))));  glue_charge(22);
  /* 00B416 */ guest_move_d<16>(D4, m68k_read16(A0 + glue_sext16(D0) + 2));       glue_charge(14);
  /* 00B41A */ guest_move_d<16>(D5, m68k_read16(A0 + glue_sext16(D0)));           glue_charge(14);
  {
    const SpriteSpan s = span_begin(8, 142);
    /* 00B41E */ glue_set<16>(D4, glue_sub<16>(D4, D5));                          span_step(s, 4);
    /* 00B420 */ D4 = glue_muls(D4, D3);                                          span_step(s, 54);
    /* 00B422 */ D4 = glue_add<32>(D4, D4);                                       span_step(s, 8);
    /* 00B424 */ glue_swap(D4);                                                   span_step(s, 4);
    /* 00B426 */ glue_set<16>(D4, glue_add<16>(D4, D5));                          span_step(s, 4);
    /* 00B428 */ glue_set<16>(D4, glue_lsl<16>(D4, 2));                           span_step(s, 10);
    /* 00B42A */ D1 = glue_muls(D1, D4);                                          span_step(s, 54);
    /* 00B42C */ glue_swap(D1);                                                   span_step(s, 4);
    span_end(s);
  }
  // Clamp to view_height - 2 (unsigned).
  /* 00B42E */ GLUE_HOOK(00B42E);
  /* 00B42E */ guest_move_d<16>(D6, m68k_read16(A3V(view_height)));               glue_charge(12);
  /* 00B432 */ glue_set<16>(D6, glue_sub<16>(D6, 2));                             glue_charge(4);
  /* 00B434 */ glue_cmp<16>(D2, D6);                                              glue_charge(4);
  /* 00B436 */ GLUE_BCC_LOCAL(CC_LS, interp_clamped);
  /* 00B438 */ guest_move_d<16>(D2, D6);                                          glue_charge(4);
interp_clamped:
  /* 00B43A */ GLUE_BRA_LOCAL(common);
direct_choice:
  // Direct choice: kinds $82, $F8, $F9, $FD and $FC are pinned to the last line.
  /* 00B43E */ glue_cmp<16>(kind(), 0x0082);                                       glue_charge(16);
  /* 00B444 */ GLUE_BCC_LOCAL(CC_EQ, pin);
  /* 00B446 */ glue_cmp<16>(kind(), 0x00F8);                                       glue_charge(16);
  /* 00B44C */ GLUE_BCC_LOCAL(CC_EQ, pin);
  /* 00B44E */ glue_cmp<16>(kind(), 0x00F9);                                       glue_charge(16);
  /* 00B454 */ GLUE_BCC_LOCAL(CC_EQ, pin);
  /* 00B456 */ glue_cmp<16>(kind(), 0x00FD);                                       glue_charge(16);
  /* 00B45C */ GLUE_BCC_LOCAL(CC_EQ, pin);
  /* 00B45E */ glue_cmp<16>(kind(), 0x00FC);                                       glue_charge(16);
  /* 00B464 */ GLUE_BCC_LOCAL(CC_EQ, pin);
  /* 00B466 */ glue_cmp<16>(D0, m68k_read16(A3V(actor_line_count)));              glue_charge(12);
  /* 00B46A */ GLUE_BCC(CC_CC, 00B6AE);
  /* 00B46E */ GLUE_BRA_LOCAL(direct);
pin:
  /* 00B472 */ glue_cmp<16>(D0, m68k_read16(A3V(actor_line_count)));              glue_charge(12);
  /* 00B476 */ GLUE_BCC_LOCAL(CC_CS, direct);
  /* 00B47A */ guest_move_d<16>(D0, m68k_read16(A3V(actor_line_count)));          glue_charge(12);
  /* 00B47E */ glue_set<16>(D0, glue_sub<16>(D0, 1));                             glue_charge(4);
direct:
  // Direct projection on line n: the record at A0 + 8n, the size word at 2n.
  {
    const SpriteSpan s = span_begin(5, 24);
    /* 00B480 */ glue_set<16>(D0, glue_add<16>(D0, D0));                          span_step(s, 4);
    /* 00B482 */ guest_move_d<16>(D2, D0);                                        span_step(s, 4);
    /* 00B484 */ glue_set<16>(D2, glue_add<16>(D2, D2));                          span_step(s, 4);
    /* 00B486 */ glue_set<16>(D2, glue_add<16>(D2, D2));                          span_step(s, 4);
    /* 00B488 */ A0 = A3V(road_line_list);                                        span_step(s, 8);
    span_end(s);
  }
  /* 00B48C */ m68k_write16(A3V(actor_clip_line), glue_nz<16>(m68k_read16(A0 + glue_sext16(D2) + 4)));  glue_charge(22);
  /* 00B492 */ m68k_write16(A3V(actor_line_bias), glue_nz<16>(m68k_read16(A0 + glue_sext16(D2) + 6)));  glue_charge(22);
  /* 00B498 */ glue_set<16>(D1, glue_sub<16>(D1, m68k_read16(A3V(actor_viewer_lateral))));  glue_charge(12);
  /* 00B49C */ glue_set<16>(D1, glue_lsl<16>(D1, 3));                             glue_charge(12);
  /* 00B49E */ glue_set<16>(D1, glue_asr<16>(D1, 1));                             glue_charge(8);
  // sat2 of the line's centre, taken off D1.
  /* 00B4A0 */ guest_move_d<16>(D4, m68k_read16(A0 + glue_sext16(D2)));           glue_charge(14);
  /* 00B4A4 */ GLUE_BCC_LOCAL(CC_MI, sat2_negative);
  /* 00B4A6 */ glue_set<16>(D4, glue_add<16>(D4, D4));                            glue_charge(4);
  /* 00B4A8 */ GLUE_BCC_LOCAL(CC_PL, centred);
  /* 00B4AA */ guest_move_d<16>(D4, 0x7FFF);                                      glue_charge(8);
  /* 00B4AE */ GLUE_BRA_LOCAL(centred);
sat2_negative:
  /* 00B4B0 */ glue_set<16>(D4, glue_neg<16>(D4));                                glue_charge(4);
  /* 00B4B2 */ glue_set<16>(D4, glue_add<16>(D4, D4));                            glue_charge(4);
  /* 00B4B4 */ GLUE_BCC_LOCAL(CC_MI, sat2_low);
  /* 00B4B6 */ glue_set<16>(D4, glue_neg<16>(D4));                                glue_charge(4);
  /* 00B4B8 */ GLUE_BRA_LOCAL(centred);
sat2_low:
  /* 00B4BA */ guest_move_d<16>(D4, 0x8001);                                      glue_charge(8);
centred:
  /* 00B4BE */ glue_set<16>(D1, glue_sub<16>(D1, D4));                            glue_charge(4);
  /* 00B4C0 */ guest_move_d<16>(D2, m68k_read16(A0 + glue_sext16(D2) + 2));       glue_charge(14);
  /* 00B4C4 */ A0 = m68k_read32(A3V(road_table_ptr));                             glue_charge(16);
  /* 00B4C8 */ guest_move_d<16>(D4, m68k_read16(A0 + glue_sext16(D0)));           glue_charge(14);
  /* 00B4CC */ m68k_write16(A3V(actor_size), glue_nz<16>(D4));                    glue_charge(12);
  {
    const SpriteSpan s = span_begin(3, 68);
    /* 00B4D0 */ glue_set<16>(D4, glue_lsl<16>(D4, 2));                           span_step(s, 10);
    /* 00B4D2 */ D1 = glue_muls(D1, D4);                                          span_step(s, 54);
    /* 00B4D4 */ glue_swap(D1);                                                   span_step(s, 4);
    span_end(s);
  }
  /* 00B4D6 */ GLUE_HOOK(00B4D6);
  /* 00B4D6 */ guest_move_d<16>(D6, m68k_read16(A3V(view_height)));               glue_charge(12);
  /* 00B4DA */ glue_set<16>(D6, glue_sub<16>(D6, 2));                             glue_charge(4);
  /* 00B4DC */ glue_cmp<16>(D2, D6);                                              glue_charge(4);
  /* 00B4DE */ GLUE_BCC_LOCAL(CC_LS, common);
  /* 00B4E0 */ guest_move_d<16>(D2, D6);                                          glue_charge(4);
common:
  // Clip line by the sign of D2 - clip; elevation; the $82 lift.
  /* 00B4E2 */ glue_cmp<16>(D2, m68k_read16(A3V(actor_clip_line)));               glue_charge(12);
  /* 00B4E6 */ GLUE_BCC_LOCAL(CC_PL, clipped);
  /* 00B4E8 */ m68k_write16(A3V(actor_clip_line), glue_nz<16>(D2));               glue_charge(12);
clipped:
  /* 00B4EC */ guest_move_d<16>(D6, m68k_read16(A3V(actor_elevation)));           glue_charge(12);
  /* 00B4F0 */ GLUE_BCC_LOCAL(CC_EQ, lifted);
  /* 00B4F2 */ D6 = glue_muls(D6, m68k_read16(A3V(actor_size)));                  glue_charge(62);
  /* 00B4F6 */ glue_swap(D6);                                                     glue_charge(4);
  /* 00B4F8 */ guest_move_d<16>(D4, m68k_read16(A3V(actor_height_shift)));        glue_charge(12);
  /* 00B4FC */ glue_set<16>(D6, glue_asr<16>(D6, D4));                            glue_charge(14);
  /* 00B4FE */ glue_set<16>(D2, glue_sub<16>(D2, D6));                            glue_charge(4);
lifted:
  /* 00B500 */ glue_cmp<16>(kind(), 0x0082);                                       glue_charge(16);
  /* 00B506 */ GLUE_BCC_LOCAL(CC_NE, kind_done);
  /* 00B50A */ guest_move_d<16>(D6, m68k_read16(A3V(actor_size)));                glue_charge(12);
  {
    const SpriteSpan s = span_begin(5, 36);
    /* 00B50E */ glue_set<16>(D6, glue_asr<16>(D6, 5));                           span_step(s, 16);
    /* 00B510 */ guest_move_d<16>(D4, D6);                                        span_step(s, 4);
    /* 00B512 */ glue_set<16>(D4, glue_asr<16>(D4, 1));                           span_step(s, 8);
    /* 00B514 */ glue_set<16>(D6, glue_add<16>(D6, D4));                          span_step(s, 4);
    /* 00B516 */ glue_set<16>(D2, glue_sub<16>(D2, D6));                          span_step(s, 4);
    span_end(s);
  }
kind_done:
  /* 00B518 */ glue_cmp<16>(m68k_read16(A3V(view_tile_select)), kKindRoutine);    glue_charge(16);
  /* 00B51E */ GLUE_BCC(CC_EQ, 00B584);
  /* 00B522 */ glue_cmp<32>(A1, kFirstViewDescriptor);                            glue_charge(14);
  /* 00B528 */ GLUE_BCC(CC_LT, 00B584);
  // Frame mapping: row x 9 + the column from the screen x, the line bias and
  // (for the players' own slots) the column bias, limited to 0..8.
  {
    const SpriteSpan s = span_begin(7, 46);
    /* 00B52C */ guest_move_d<16>(D6, D7);                                        span_step(s, 4);
    /* 00B52E */ glue_set<16>(D7, glue_lsl<16>(D7, 3));                           span_step(s, 12);
    /* 00B530 */ glue_set<16>(D7, glue_add<16>(D7, D6));                          span_step(s, 4);
    /* 00B532 */ guest_move_d<16>(D6, D1);                                        span_step(s, 4);
    /* 00B534 */ glue_set<16>(D6, glue_neg<16>(D6));                              span_step(s, 4);
    /* 00B536 */ glue_set<16>(D6, glue_add<16>(D6, 144));                         span_step(s, 8);
    /* 00B53A */ glue_set<16>(D6, glue_asr<16>(D6, 2));                           span_step(s, 10);
    span_end(s);
  }
  /* 00B53C */ guest_move_d<16>(D4, m68k_read16(A3V(player1_slot)));              glue_charge(12);
  /* 00B540 */ glue_cmp<16>(D4, m68k_read16(A3V(view_tile_select)));              glue_charge(12);
  /* 00B544 */ GLUE_BCC_LOCAL(CC_EQ, own_slot);
  /* 00B546 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                    glue_charge(12);
  /* 00B54A */ GLUE_BCC_LOCAL(CC_EQ, line_bias);
  /* 00B54C */ guest_move_d<16>(D4, m68k_read16(A3V(player2_slot)));              glue_charge(12);
  /* 00B550 */ glue_cmp<16>(D4, m68k_read16(A3V(view_tile_select)));              glue_charge(12);
  /* 00B554 */ GLUE_BCC_LOCAL(CC_NE, line_bias);
own_slot:
  /* 00B556 */ guest_move_d<16>(D4, m68k_read16(A3V(actor_column_bias)));         glue_charge(12);
  /* 00B55A */ glue_set<16>(D6, glue_add<16>(D6, D4));                            glue_charge(4);
line_bias:
  /* 00B55C */ guest_move_d<16>(D4, m68k_read16(A3V(actor_line_bias)));           glue_charge(12);
  /* 00B560 */ glue_set<16>(D4, glue_asr<16>(D4, 2));                             glue_charge(10);
  /* 00B562 */ glue_set<16>(D6, glue_sub<16>(D6, D4));                            glue_charge(4);
  /* 00B564 */ glue_set<16>(D6, glue_asr<16>(D6, 3));                             glue_charge(12);
  /* 00B566 */ GLUE_BCC_LOCAL(CC_PL, column_low);
  /* 00B568 */ D6 = glue_nz<32>(0);                                               glue_charge(4);
column_low:
  /* 00B56A */ glue_cmp<16>(D6, 8);                                               glue_charge(8);
  /* 00B56E */ GLUE_BCC_LOCAL(CC_MI, column_high);
  /* 00B570 */ D6 = glue_nz<32>(8);                                               glue_charge(4);
column_high:
  /* 00B572 */ glue_set<16>(D7, glue_add<16>(D7, D6));                            glue_charge(4);
  /* 00B574 */ glue_set<16>(D7, glue_add<16>(D7, m68k_read16(A3V(actor_frame_base))));  glue_charge(12);
  /* 00B578 */ A0 = kFrameTable;                                                  glue_charge(8);
  /* 00B57C */ guest_move_d<8>(D7, m68k_read8(A0 + glue_sext16(D7)));             glue_charge(14);
  /* 00B580 */ glue_set<16>(D7, glue_nz<16>(D7 & 0x00FF));                        glue_charge(8);
  /* 00B584 */ GLUE_FALL(00B584);
}
