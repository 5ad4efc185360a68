// The actor draw dispatcher: an actor whose view_tile_select is $FFFE goes to
// the routine of its kind; any other is drawn from its ActorPart: the part
// list chosen by the selector in D7, each part placed from the actor's own
// position, culled against the screen width and line 0 (the first part out
// ends the list) and handed to the sprite part routine. Then the mask band
// steps or an RTS. Also the composite actors' entries and the empty handler.
#include "guest/actors/actors.h"
#include "guest/guest_ops.h"
#include "guest/routines.h"

namespace {

constexpr uint16_t kKindRoutine = 0xFFFE;  // view_tile_select: drawn by the kind's routine
constexpr uint16_t kAnchorCentre = 0xFD66;  // view_tile_select: parts anchored at x + $80
constexpr uint16_t kLastPart = 0x8888;      // continuation word of a list's last entry
constexpr uint16_t kSaveD1D2A2 = 0x6020;    // MOVEM.L D1-D2/A2,-(A7)
constexpr uint16_t kLoadD1D2A2 = 0x0406;    // MOVEM.L (A7)+,D1-D2/A2

GLUE_INLINE uint32_t kind() { return m68k_read16(A3V(actor_kind)); }

}  // namespace

// In: D1.w screen x offset, D2.w base line, D7.w selector, A1 the ActorPart.
// Entered by tail jumps (the builder) and by calls (the composite routines):
// the stack displacement it is entered with is applied at its RTS and handed
// on by its tails.
void func_00B584() {
  GLUE_ENTER();
  g_split_sp_popped = 0;
  /* 00B584 */ GLUE_HOOK(00B584);
  /* 00B584 */ clr_w<gram::actor_sprite_count>();
  /* 00B588 */ m68k_write16(A3V(actor_screen_x), glue_nz<16>(D1));                glue_charge(12);
  /* 00B58C */ m68k_write16(A3V(actor_screen_y), glue_nz<16>(D2));                glue_charge(12);
  /* 00B590 */ m68k_write16(A3V(actor_frame), glue_nz<16>(D7));                   glue_charge(12);
  /* 00B594 */ glue_cmp<16>(m68k_read16(A3V(view_tile_select)), kKindRoutine);    glue_charge(16);
  /* 00B59A */ GLUE_BCC_LOCAL(CC_EQ, kinds);
  // The descriptor, its art block, part-list table and the selected list:
  // any of them zero or negative (the list only zero) draws nothing.
  /* 00B59E */ glue_cmp<32>(A1, 0);                                               glue_charge(14);
  /* 00B5A4 */ GLUE_BCC_LOCAL(CC_LE, done);
  /* 00B5A8 */ A2 = m68k_read32(A1);                                              glue_charge(12);
  /* 00B5AA */ A0 = m68k_read32(A1 + 4);                                          glue_charge(16);
  /* 00B5AE */ glue_cmp<32>(A0, 0);                                               glue_charge(14);
  /* 00B5B4 */ GLUE_BCC_LOCAL(CC_LE, done);
  /* 00B5B8 */ guest_move_d<16>(D5, m68k_read16(A1 + 8));                         glue_charge(12);
  /* 00B5BC */ glue_cmp<32>(A2, 0);                                               glue_charge(14);
  /* 00B5C2 */ GLUE_BCC_LOCAL(CC_LE, done);
  /* 00B5C6 */ glue_set<16>(D7, glue_add<16>(D7, D7));                            glue_charge(4);
  /* 00B5C8 */ glue_set<16>(D7, glue_add<16>(D7, D7));                            glue_charge(4);
  /* 00B5CA */ A0 = m68k_read32(A0 + glue_sext16(D7));                            glue_charge(18);
  /* 00B5CE */ glue_cmp<32>(A0, 0);                                               glue_charge(14);
  /* 00B5D4 */ GLUE_BCC_LOCAL(CC_EQ, done);
part:
  // One ActorPartListEntry: its block's piece count and piece records.
  /* 00B5D8 */ A7 = glue_movem_predec(kSaveD1D2A2, A7, 1);                        glue_charge(32);
  /* 00B5DC */ guest_move_d<16>(D7, m68k_read16(A0)); A0 += 2;                    glue_charge(8);
  /* 00B5DE */ A1 = A2 + 8 + glue_sext16(D7);                                     glue_charge(12);
  /* 00B5E2 */ guest_move_d<16>(D7, m68k_read16(A1)); A1 += 2;                    glue_charge(8);
  /* 00B5E4 */ A1 = m68k_read32(A1);                                              glue_charge(12);
  /* 00B5E6 */ A1 += A2;                                                          glue_charge(8);
  // Left edge in sprite coordinates ($80 = view centre).
  /* 00B5E8 */ glue_set<16>(D1, glue_add<16>(D1, 0x0080));                        glue_charge(8);
  /* 00B5EC */ guest_move_d<16>(D3, D1);                                          glue_charge(4);
  /* 00B5EE */ guest_move_d<16>(D6, m68k_read16(A0)); A0 += 2;                    glue_charge(8);
  /* 00B5F0 */ glue_cmp<16>(m68k_read16(A3V(view_tile_select)), kAnchorCentre);   glue_charge(16);
  /* 00B5F6 */ GLUE_BCC_LOCAL(CC_EQ, edges);
  /* 00B5F8 */ glue_set<16>(D3, glue_sub<16>(D3, D6));                            glue_charge(4);
edges:
  // Culling: left edge at or right of $100, right edge left of 0, base line at or above line 0.
  /* 00B5FA */ GLUE_HOOK(00B5FA);
  /* 00B5FA */ glue_cmp<16>(D3, 0x0100);                                          glue_charge(8);
  /* 00B5FE */ GLUE_BCC_LOCAL(CC_GE, stop);
  /* 00B600 */ glue_set<16>(D3, glue_add<16>(D3, D6));                            glue_charge(4);
  /* 00B602 */ glue_set<16>(D3, glue_add<16>(D3, D6));                            glue_charge(4);
  /* 00B604 */ GLUE_BCC_LOCAL(CC_LT, stop);
  /* 00B606 */ guest_move_d<16>(D4, m68k_read16(A0)); A0 += 2;                    glue_charge(8);
  /* 00B608 */ glue_nz<16>(D2);                                                   glue_charge(4);
  /* 00B60A */ GLUE_BCC_LOCAL(CC_LE, stop);
  // Anchor: + half width with bit 11 of the attribute word, else - half width.
  /* 00B60C */ glue_cmp<16>(m68k_read16(A3V(view_tile_select)), kAnchorCentre);   glue_charge(16);
  /* 00B612 */ GLUE_BCC_LOCAL(CC_EQ, anchored);
  /* 00B614 */ glue_btst(m68k_read8(A0), 3);                                      glue_charge(12);
  /* 00B618 */ GLUE_BCC_LOCAL(CC_NE, right_side);
  /* 00B61A */ glue_set<16>(D6, glue_neg<16>(D6));                                glue_charge(4);
right_side:
  /* 00B61C */ glue_set<16>(D1, glue_add<16>(D1, D6));                            glue_charge(4);
anchored:
  /* 00B61E */ glue_set<16>(D2, glue_sub<16>(D2, D4));                            glue_charge(4);
  /* 00B620 */ guest_move_d<16>(D6, m68k_read16(A0)); A0 += 2;                    glue_charge(8);
  /* 00B622 */ glue_set<16>(D6, glue_nz<16>(D6 | D5));                            glue_charge(4);
  /* 00B624 */ glue_set<16>(D7, glue_sub<16>(D7, 1));                             glue_charge(4);
  /* 00B626 */ GLUE_JSR_PC(00B626, 00B6F0);
  /* 00B62A */ A7 = glue_movem_load(kLoadD1D2A2, A7, 1);                          glue_charge(36);
  /* 00B62E */ glue_cmp<16>(m68k_read16(A0), kLastPart); A0 += 2;                 glue_charge(12);
  /* 00B632 */ GLUE_BCC_LOCAL(CC_NE, part);
  /* 00B636 */ GLUE_BRA_LOCAL(after);
stop:
  /* 00B638 */ A7 = glue_movem_load(kLoadD1D2A2, A7, 1);                          glue_charge(36);
after:
  // Below the clip line with entries drawn: the band from the clip line.
  /* 00B63C */ glue_cmp<16>(D2, m68k_read16(A3V(actor_clip_line)));               glue_charge(12);
  /* 00B640 */ GLUE_BCC_LOCAL(CC_LE, pair);
  /* 00B642 */ glue_nz<16>(m68k_read16(A3V(actor_sprite_count)));                 glue_charge(12);
  /* 00B646 */ GLUE_BCC_LOCAL(CC_EQ, pair);
  /* 00B648 */ m68k_write16(A3V(actor_sprite_count), glue_nz<16>(m68k_read16(A3V(actor_clip_line))));  glue_charge(20);
  /* 00B64E */ GLUE_BRA(00B7C0);
pair:
  /* 00B652 */ glue_nz<16>(m68k_read16(A3V(actor_pair_state)));                   glue_charge(12);
  /* 00B656 */ GLUE_BCC_LOCAL(CC_MI, done);
  /* 00B658 */ GLUE_BRA(00B7CE);
done:
  /* 00B65C */ GLUE_RTS(0);
kinds:
  // Kind switch, in this order; any other kind falls into the empty handler.
  /* 00B65E */ glue_cmp<16>(kind(), 0x0083);                                       glue_charge(16);
  /* 00B664 */ GLUE_BCC(CC_EQ, 00B990);
  /* 00B668 */ glue_cmp<16>(kind(), 0x0084);                                       glue_charge(16);
  /* 00B66E */ GLUE_BCC(CC_EQ, 00B986);
  /* 00B672 */ glue_cmp<16>(kind(), 0x00BD);                                       glue_charge(16);
  /* 00B678 */ GLUE_BCC(CC_EQ, 00B99A);
  /* 00B67C */ glue_cmp<16>(kind(), 0x00F8);                                       glue_charge(16);
  /* 00B682 */ GLUE_BCC(CC_EQ, 00C404);
  /* 00B686 */ glue_cmp<16>(kind(), 0x00F9);                                       glue_charge(16);
  /* 00B68C */ GLUE_BCC(CC_EQ, 00C3C4);
  /* 00B690 */ glue_cmp<16>(kind(), 0x008A);                                       glue_charge(16);
  /* 00B696 */ GLUE_BCC(CC_EQ, 00B9FA);
  /* 00B69A */ glue_cmp<16>(kind(), 0x00FD);                                       glue_charge(16);
  /* 00B6A0 */ GLUE_BCC(CC_EQ, 00BEC2);
  /* 00B6A4 */ glue_cmp<16>(kind(), 0x00FC);                                       glue_charge(16);
  /* 00B6AA */ GLUE_BCC(CC_EQ, 00BCFC);
  /* 00B6AE */ GLUE_FALL(00B6AE);
}

void func_00B6AE() {
  GLUE_ENTER();
  /* 00B6AE */ GLUE_RTS(0);
}

// The composite kinds: A4 := the main part's ActorPart, D6 := the second
// part's (flags from the long), on to the composite entry.
void func_00B986() {
  GLUE_ENTER();
  /* 00B986 */ A4 = m68k_read32(A3VO(actor_part_table, 4 * 0x84));                glue_charge(16);
  /* 00B98A */ D6 = glue_nz<32>(m68k_read32(A3VO(actor_part_table, 4 * 0x103)));  glue_charge(16);
  /* 00B98E */ GLUE_BRA(00B9A2);
}

void func_00B990() {
  GLUE_ENTER();
  /* 00B990 */ A4 = m68k_read32(A3VO(actor_part_table, 4 * 0x83));                glue_charge(16);
  /* 00B994 */ D6 = glue_nz<32>(m68k_read32(A3VO(actor_part_table, 4 * 0x102)));  glue_charge(16);
  /* 00B998 */ GLUE_BRA(00B9A2);
}

void func_00B99A() {
  GLUE_ENTER();
  /* 00B99A */ A4 = m68k_read32(A3VO(actor_part_table, 4 * 0xBD));                glue_charge(16);
  /* 00B99E */ D6 = glue_nz<32>(m68k_read32(A3VO(actor_part_table, 4 * 0x101)));  glue_charge(16);
  /* 00B9A2 */ GLUE_FALL(00B9A2);
}
