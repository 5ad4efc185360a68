// The block-fill kernel: one row of 64 name words at +768 of the player
// record current_player_ptr names, and the first pattern row of the tiles it
// uses at +896 (and +908), from the half width v in D4.w. The left half holds
// v >> 3 cells of tile 2, then the partial cell (v & 7 pixels, its pattern row
// from the player's ROM table) and tile $187 cells, or tile $186 cells when
// there is no partial cell; the right half is the left half reversed with the
// horizontal-flip bit toggled. v = 0 writes nothing, a negative v gives a row
// of $A186 with the player's pattern long, v above 511 the same row with a
// blank pattern.
#include "guest/actors/actors.h"
#include "guest/guest_ops.h"
#include "guest/sprites/span.h"

namespace {

constexpr uint32_t kTableP1 = 0x00C030;  // 7 pattern longs of the partial cell, player 1
constexpr uint32_t kTableP2 = 0x00C0A0;  // player 2's
constexpr uint16_t kSpanCell = 0x0002;
constexpr uint16_t kOuterCell = 0xA186;

}  // namespace

void func_00C180() {
  GLUE_ENTER();
  bool wide = false;  // v from 256 to 511 (see the full cells)
  /* 00C180 */ guest_move_d<16>(D0, D4);                                        glue_charge(4);
  /* 00C182 */ GLUE_BCC_LOCAL(CC_EQ, done);
  {
    const SpriteSpan s = span_begin(2, 20);
    /* 00C186 */ D4 = glue_nz<32>(0xBBBBBBBB);                                  span_step(s, 12);
    /* 00C18C */ A2 = kTableP2;                                                 span_step(s, 8);
    span_end(s);
  }
  /* 00C190 */ A0 = m68k_read32(A3V(current_player_ptr));                       glue_charge(16);
  /* 00C194 */ glue_nz<16>(m68k_read16(A3V(current_player_index)));             glue_charge(12);
  /* 00C198 */ GLUE_BCC_LOCAL(CC_NE, player_chosen);
  {
    const SpriteSpan s = span_begin(2, 20);
    /* 00C19A */ D4 = glue_nz<32>(0xAAAAAAAA);                                  span_step(s, 12);
    /* 00C1A0 */ A2 = kTableP1;                                                 span_step(s, 8);
    span_end(s);
  }
player_chosen:
  {
    const SpriteSpan s = span_begin(2, 12);
    /* 00C1A4 */ A0 += gram::pr_actor_name_row;                                 span_step(s, 8);
    /* 00C1A8 */ glue_nz<16>(D0);                                               span_step(s, 4);
    span_end(s);
  }
  /* 00C1AA */ GLUE_BCC_LOCAL(CC_MI, solid);
  /* 00C1AE */ glue_cmp<16>(D0, 511);                                           glue_charge(8);
  /* 00C1B2 */ GLUE_BCC_LOCAL(CC_GT, blank);
  {
    const SpriteSpan s = span_begin(4, 28);
    /* 00C1B6 */ A1 = A0 + 128;                                                 span_step(s, 8);
    /* 00C1BA */ guest_move_d<16>(D1, 32);                                      span_step(s, 8);
    /* 00C1BE */ guest_move_d<16>(D2, D0);                                      span_step(s, 4);
    /* 00C1C0 */ guest_move_d<16>(D3, kOuterCell);                              span_step(s, 8);
    span_end(s);
  }
  // Full cells of tile 2.
  /* 00C1C4 */ glue_set<16>(D0, glue_lsr<16>(D0, 3));                           glue_charge(12);
  /* 00C1C6 */ GLUE_BCC_LOCAL(CC_EQ, partial);
  {
    const SpriteSpan s = span_begin(2, 12);
    /* 00C1C8 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                         span_step(s, 4);
    /* 00C1CA */ guest_move_d<16>(D5, kSpanCell);                               span_step(s, 8);
    span_end(s);
  }
  // v from 256 to 511 (an actor wider than the window on both sides): the
  // cartridge's sequence would fill on past the left half and, through the
  // outer cells' wrapped count, over work RAM. Here the left half becomes 32
  // span cells with the pattern long at +896, mirrored as every row is.
  wide = uint16_t(D2) > 255;
  if (wide) glue_set<16>(D0, 31);
full_cells:
  /* 00C1CE */ m68k_write16(A0, glue_nz<16>(D5)); A0 += 2;                      glue_charge(8);
  /* 00C1D0 */ glue_set<16>(D1, glue_sub<16>(D1, 1));                           glue_charge(4);
  /* 00C1D2 */ GLUE_DBRA(0, full_cells);
  if (wide) {
    /* 00C1F0 */ m68k_write32(A1, glue_nz<32>(D4));                             glue_charge(12);
    /* 00C1F2 */ A1 += 12;                                                      glue_charge(8);
    goto mirror;
  }
partial:
  // The partial cell: its pattern row from the table, then tile $187 cells.
  /* 00C1D6 */ glue_set<16>(D2, glue_nz<16>(D2 & 7));                           glue_charge(8);
  /* 00C1DA */ GLUE_BCC_LOCAL(CC_EQ, outer);
  /* 00C1DC */ glue_set<16>(D2, glue_sub<16>(D2, 1));                           glue_charge(4);
  /* 00C1DE */ glue_set<16>(D2, glue_lsl<16>(D2, 2));                           glue_charge(10);
  /* 00C1E0 */ m68k_write32(A1, glue_nz<32>(m68k_read32(A2 + glue_sext16(D2))));  glue_charge(26);
  /* 00C1E4 */ A1 += 12;                                                        glue_charge(8);
  /* 00C1E8 */ m68k_write16(A0, glue_nz<16>(D3)); A0 += 2;                      glue_charge(8);
  {
    const SpriteSpan s = span_begin(2, 8);
    /* 00C1EA */ glue_set<16>(D3, glue_add<16>(D3, 1));                         span_step(s, 4);
    /* 00C1EC */ glue_set<16>(D1, glue_sub<16>(D1, 1));                         span_step(s, 4);
    span_end(s);
  }
  /* 00C1EE */ GLUE_BCC_LOCAL(CC_EQ, mirror);
outer:
  /* 00C1F0 */ m68k_write32(A1, glue_nz<32>(D4));                               glue_charge(12);
  {
    const SpriteSpan s = span_begin(2, 12);
    /* 00C1F2 */ A1 += 12;                                                      span_step(s, 8);
    /* 00C1F6 */ glue_set<16>(D1, glue_sub<16>(D1, 1));                         span_step(s, 4);
    span_end(s);
  }
outer_cells:
  /* 00C1F8 */ m68k_write16(A0, glue_nz<16>(D3)); A0 += 2;                      glue_charge(8);
  /* 00C1FA */ GLUE_DBRA(1, outer_cells);
mirror:
  // The right half: the left half read backwards a long at a time, bit 11 of
  // both words toggled and the words exchanged.
  {
    const SpriteSpan s = span_begin(2, 16);
    /* 00C1FE */ A1 = A0;                                                       span_step(s, 4);
    /* 00C200 */ D1 = glue_nz<32>(0x08000800);                                  span_step(s, 12);
    span_end(s);
  }
  for (int k = 0; k < 16; k++) {
    /* 00C206 */ A0 -= 4; D0 = glue_nz<32>(m68k_read32(A0));                    glue_charge(14);
    {
      const SpriteSpan s = span_begin(2, 12);
      /* 00C208 */ D0 = glue_nz<32>(D0 ^ D1);                                   span_step(s, 8);
      /* 00C20A */ glue_swap(D0);                                               span_step(s, 4);
      span_end(s);
    }
    /* 00C20C */ m68k_write32(A1, glue_nz<32>(D0)); A1 += 4;                    glue_charge(12);
  }
  /* 00C286 */ GLUE_RTS(0);
blank:
  /* 00C288 */ D4 = glue_clr();                                                 glue_charge(6);
solid:
  // The whole row $A186, the pattern long (or 0) at +896.
  {
    const SpriteSpan s = span_begin(7, 40);
    /* 00C28A */ guest_move_d<16>(D0, kOuterCell);                              span_step(s, 8);
    /* 00C28E */ glue_swap(D0);                                                 span_step(s, 4);
    /* 00C290 */ guest_move_d<16>(D0, kOuterCell);                              span_step(s, 8);
    /* 00C294 */ D1 = glue_nz<32>(D0);                                          span_step(s, 4);
    /* 00C296 */ D2 = glue_nz<32>(D0);                                          span_step(s, 4);
    /* 00C298 */ D3 = glue_nz<32>(D0);                                          span_step(s, 4);
    /* 00C29A */ A0 += 128;                                                     span_step(s, 8);
    span_end(s);
  }
  /* 00C29E */ m68k_write32(A0, glue_nz<32>(D4));                               glue_charge(12);
  for (int k = 0; k < 8; k++) {
    /* 00C2A0 */ A0 = glue_movem_predec(0xF000, A0, 1);                         glue_charge(40);
  }
done:
  /* 00C2C0 */ GLUE_RTS(0);
}
