// The view tile window's sprite entries: func_00A796 writes the window's six
// entries from the driver's register pairs and then clears the window's tile
// buffer; func_00AC4C writes the two entries of a second-composer image and
// its tile block's DMA source into view_block_dma. Both write below
// sprite_list_index with link byte 0 and test the floor only as stated: six
// entries are kept out of the list when the lowered index would fall below
// the floor, two entries always lower it by 2. Neither checks slot 0.
#include "guest/sprites/sprites.h"
#include "guest/guest_ops.h"
#include "guest/sprites/span.h"

namespace {

constexpr uint32_t kWindowBlocks = 0x0EB13A;  // ROM: 256-byte tile blocks, numbered by a signed byte

// One of func_00A796's entries written downward at A0 from four data
// registers: horizontal, attributes, size, vertical.
void entry_down(uint32_t x, uint32_t t, uint32_t s, uint32_t y) {
  A0 -= 2; m68k_write16(A0, glue_nz<16>(x));                                  glue_charge(8);
  A0 -= 2; m68k_write16(A0, glue_nz<16>(t));                                  glue_charge(8);
  A0 -= 2; m68k_write16(A0, glue_nz<16>(s));                                  glue_charge(8);
  A0 -= 2; m68k_write16(A0, glue_nz<16>(y));                                  glue_charge(8);
}

// One of func_00AC4C's entries at A2: X and the size word are immediates.
void block_entry(uint32_t x) {
  A2 -= 2; m68k_write16(A2, glue_nz<16>(x));                                  glue_charge(12);
  A2 -= 2; m68k_write16(A2, glue_nz<16>(D4));                                 glue_charge(8);
  A2 -= 2; m68k_write16(A2, glue_nz<16>(0x0C00));                             glue_charge(12);
  A2 -= 2; m68k_write16(A2, glue_nz<16>(D0));                                 glue_charge(8);
}

// func_00AC4C's pair: the first at X first, the second (attributes + 4) at X second.
void block_pair(uint32_t first, uint32_t second) {
  block_entry(first);
  glue_set<16>(D4, glue_add<16>(D4, 4));                                      glue_charge(4);
  block_entry(second);
}

}  // namespace

// D0/D1/D2: low words entry 1 and 2's X, Y + 16 and attributes, high words
// entry 3 to 6's X, Y + 40 and attributes.
void func_00A796() {
  GLUE_ENTER();
  // 1-4. view_draw_origin, view_sprite_word, the list; nothing written at or below the floor.
  /* 00A796 */ glue_swap(D1);                                                 glue_charge(4);
  /* 00A798 */ m68k_write16(A3V(view_draw_origin), glue_nz<16>(D1));         glue_charge(12);
  /* 00A79C */ glue_swap(D1);                                                 glue_charge(4);
  /* 00A79E */ m68k_read16(A3V(view_sprite_word)); m68k_write16(A3V(view_sprite_word), glue_clr());  glue_charge(16);
  /* 00A7A2 */ A0 = m68k_read32(A3V(sprite_list_ptr));                        glue_charge(16);
  /* 00A7A6 */ guest_move_d<16>(D3, m68k_read16(A3V(sprite_list_index)));    glue_charge(12);
  /* 00A7AA */ glue_cmp<16>(D3, m68k_read16(A3V(sprite_list_floor)));         glue_charge(12);
  /* 00A7AE */ GLUE_BCC_LOCAL(CC_LE, clear);
  // 5. A0 at the end of the slot below the index; entry 1 and 2's vertical.
  /* 00A7B2 */ guest_move_d<16>(D4, D3);                                      glue_charge(4);
  /* 00A7B4 */ glue_set<16>(D4, glue_asl<16>(D4, 3));                         glue_charge(12);
  {
    const SpriteSpan s = span_begin(2, 16);
    /* 00A7B6 */ A0 += glue_sext16(D4);                                       span_step(s, 8);
    /* 00A7B8 */ glue_set<16>(D1, glue_sub<16>(D1, 0x10));                    span_step(s, 8);
    span_end(s);
  }
  // 6. Priority from actor_drawn's bit 7.
  /* 00A7BC */ guest_move_d<16>(D4, m68k_read16(A3V(actor_drawn)));           glue_charge(12);
  {
    const SpriteSpan s = span_begin(3, 20);
    /* 00A7C0 */ glue_set<16>(D4, glue_nz<16>(D4 & 0x8000));                  span_step(s, 8);
    /* 00A7C4 */ glue_set<16>(D2, glue_nz<16>(D2 | D4));                      span_step(s, 4);
    /* 00A7C6 */ guest_move_d<16>(D5, 0x0900);                                span_step(s, 8);
    span_end(s);
  }
  // 7. Entry 1.
  /* 00A7CA */ entry_down(D0, D2, D5, D1);
  // 8. Entry 2: 24 to the right, tile + 6.
  {
    const SpriteSpan s = span_begin(3, 20);
    /* 00A7D2 */ glue_set<16>(D0, glue_add<16>(D0, 0x18));                    span_step(s, 8);
    /* 00A7D6 */ guest_move_d<16>(D5, 0x0900);                                span_step(s, 8);
    /* 00A7DA */ glue_set<16>(D2, glue_add<16>(D2, 6));                       span_step(s, 4);
    span_end(s);
  }
  /* 00A7DC */ entry_down(D0, D2, D5, D1);
  // 9. The high words.
  {
    const SpriteSpan s = span_begin(4, 20);
    /* 00A7E4 */ glue_swap(D0);                                               span_step(s, 4);
    /* 00A7E6 */ glue_swap(D1);                                               span_step(s, 4);
    /* 00A7E8 */ glue_swap(D2);                                               span_step(s, 4);
    /* 00A7EA */ glue_set<16>(D1, glue_sub<16>(D1, 0x28));                    span_step(s, 8);
    span_end(s);
  }
  // 10. Palette line from view_tile_select, priority again.
  /* 00A7EE */ guest_move_d<16>(D7, m68k_read16(A3V(view_tile_select)));     glue_charge(12);
  /* 00A7F2 */ glue_set<16>(D7, glue_nz<16>(D7 & 3));                         glue_charge(8);
  /* 00A7F6 */ glue_set<16>(D7, glue_ror<16>(D7, 3));                         glue_charge(12);
  /* 00A7F8 */ guest_move_d<16>(D4, m68k_read16(A3V(actor_drawn)));           glue_charge(12);
  {
    const SpriteSpan s = span_begin(5, 28);
    /* 00A7FC */ glue_set<16>(D4, glue_nz<16>(D4 & 0x8000));                  span_step(s, 8);
    /* 00A800 */ glue_set<16>(D2, glue_nz<16>(D2 | D4));                      span_step(s, 4);
    /* 00A802 */ glue_set<16>(D2, glue_nz<16>(D2 | D7));                      span_step(s, 4);
    /* 00A804 */ guest_move_d<16>(D6, D0);                                    span_step(s, 4);
    /* 00A806 */ guest_move_d<16>(D5, 0x0C00);                                span_step(s, 8);
    span_end(s);
  }
  // 11. Entry 3, then its mirror 32 to the right.
  /* 00A80A */ entry_down(D0, D2, D5, D1);
  {
    const SpriteSpan s = span_begin(2, 16);
    /* 00A812 */ glue_set<16>(D0, glue_add<16>(D0, 0x20));                    span_step(s, 8);
    /* 00A816 */ glue_set<16>(D2, glue_nz<16>(D2 ^ 0x0800));                  span_step(s, 8);
    span_end(s);
  }
  /* 00A81A */ entry_down(D0, D2, D5, D1);
  // 12. Entry 5 (tile + 4, 8 lower, entry 3's X), then its mirror.
  {
    const SpriteSpan s = span_begin(4, 24);
    /* 00A822 */ glue_set<16>(D2, glue_nz<16>(D2 ^ 0x0800));                  span_step(s, 8);
    /* 00A826 */ glue_set<16>(D2, glue_add<16>(D2, 4));                       span_step(s, 4);
    /* 00A828 */ glue_set<16>(D1, glue_add<16>(D1, 8));                       span_step(s, 4);
    /* 00A82A */ guest_move_d<16>(D5, 0x0F00);                                span_step(s, 8);
    span_end(s);
  }
  /* 00A82E */ entry_down(D6, D2, D5, D1);
  /* 00A836 */ glue_set<16>(D2, glue_nz<16>(D2 ^ 0x0800));                    glue_charge(8);
  /* 00A83A */ entry_down(D0, D2, D5, D1);
  // 13. The lowered index is stored only at or above the floor.
  /* 00A842 */ glue_set<16>(D3, glue_sub<16>(D3, 6));                         glue_charge(4);
  /* 00A844 */ glue_cmp<16>(D3, m68k_read16(A3V(sprite_list_floor)));         glue_charge(12);
  /* 00A848 */ GLUE_BCC_LOCAL(CC_LT, clear);
  /* 00A84A */ m68k_write16(A3V(sprite_list_index), glue_nz<16>(D3));         glue_charge(12);
clear:
  // 14. The window's tile buffer.
  /* 00A84E */ GLUE_BSR_W(00A84E, 00A8E8);
  /* 00A852 */ GLUE_RTS(0);
}

// A1 + D0.w: the mode entry (bit 7 of its byte +2 set: nothing to do); D6.w:
// block number (low byte) and flip (bit 11); D4.w: the first entry's
// attributes; A0: the view_block_dma record. D5-D7 are never changed.
void func_00AC4C() {
  GLUE_ENTER();
  // 1. The entry's flag.
  /* 00AC4C */ glue_btst(m68k_read8(A1 + glue_sext16(D0) + 2), 7);           glue_charge(18);
  /* 00AC52 */ GLUE_BCC_LOCAL(CC_NE, done);
  // 2. The block offset: the number shifted into the high byte.
  {
    const SpriteSpan s = span_begin(2, 12);
    /* 00AC54 */ guest_move_d<16>(D0, D6);                                    span_step(s, 4);
    /* 00AC56 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x00FF));                  span_step(s, 8);
    span_end(s);
  }
  /* 00AC5A */ glue_set<16>(D0, glue_lsl<16>(D0, 8));                         glue_charge(22);
  // 3. The list; nothing further at or below the floor.
  /* 00AC5C */ A2 = m68k_read32(A3V(sprite_list_ptr));                        glue_charge(16);
  /* 00AC60 */ guest_move_d<16>(D1, m68k_read16(A3V(sprite_list_index)));    glue_charge(12);
  /* 00AC64 */ glue_cmp<16>(D1, m68k_read16(A3V(sprite_list_floor)));         glue_charge(12);
  /* 00AC68 */ GLUE_BCC_LOCAL(CC_LE, done);
  // 4. A2 at the end of the slot below the index; the block's address, then as words.
  /* 00AC6A */ glue_set<16>(D1, glue_asl<16>(D1, 3));                         glue_charge(12);
  {
    const SpriteSpan s = span_begin(4, 32);
    /* 00AC6C */ A2 += glue_sext16(D1);                                       span_step(s, 8);
    /* 00AC6E */ A1 = kWindowBlocks;                                          span_step(s, 12);
    /* 00AC74 */ A1 += glue_sext16(D0);                                       span_step(s, 8);
    /* 00AC76 */ D1 = glue_nz<32>(A1);                                        span_step(s, 4);
    span_end(s);
  }
  /* 00AC78 */ D1 = glue_lsr<32>(D1, 1);                                      glue_charge(10);
  // 5. The source register words $95ss $96ss (D0) and $97ss (D1).
  {
    const SpriteSpan s = span_begin(3, 16);
    /* 00AC7A */ guest_move_d<16>(D0, 0x9500);                                span_step(s, 8);
    /* 00AC7E */ guest_move_d<8>(D0, D1);                                     span_step(s, 4);
    /* 00AC80 */ glue_swap(D0);                                               span_step(s, 4);
    span_end(s);
  }
  /* 00AC82 */ D1 = glue_lsr<32>(D1, 8);                                      glue_charge(24);
  {
    const SpriteSpan s = span_begin(2, 12);
    /* 00AC84 */ guest_move_d<16>(D0, 0x9600);                                span_step(s, 8);
    /* 00AC88 */ guest_move_d<8>(D0, D1);                                     span_step(s, 4);
    span_end(s);
  }
  /* 00AC8A */ D1 = glue_lsr<32>(D1, 8);                                      glue_charge(24);
  {
    const SpriteSpan s = span_begin(2, 16);
    /* 00AC8C */ glue_set<16>(D1, glue_nz<16>(D1 & 0x007F));                  span_step(s, 8);
    /* 00AC90 */ glue_set<16>(D1, glue_nz<16>(D1 | 0x9700));                  span_step(s, 8);
    span_end(s);
  }
  // 6. The view_block_dma record.
  /* 00AC94 */ m68k_write32(A0, glue_nz<32>(D0)); A0 += 4;                    glue_charge(12);
  /* 00AC96 */ m68k_write16(A0, glue_nz<16>(D1)); A0 += 2;                    glue_charge(8);
  // 7. The flip bit into the attributes.
  {
    const SpriteSpan s = span_begin(3, 16);
    /* 00AC98 */ guest_move_d<16>(D0, D6);                                    span_step(s, 4);
    /* 00AC9A */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0800));                  span_step(s, 8);
    /* 00AC9E */ glue_set<16>(D4, glue_add<16>(D4, D0));                      span_step(s, 4);
    span_end(s);
  }
  // 8. The vertical position.
  /* 00ACA0 */ guest_move_d<16>(D0, m68k_read16(A3V(view_draw_origin)));     glue_charge(12);
  /* 00ACA4 */ glue_set<16>(D0, glue_add<16>(D0, m68k_read16(A3V(view_sprite_y))));  glue_charge(12);
  /* 00ACA8 */ glue_set<16>(D0, glue_sub<16>(D0, 9));                         glue_charge(8);
  // 9. The two entries, swapped when flipped.
  /* 00ACAC */ glue_btst(D4, 11);                                             glue_charge(10);
  /* 00ACB0 */ GLUE_BCC_LOCAL(CC_NE, flipped);
  /* 00ACB2 */ block_pair(0x00E0, 0x0100);  // $00ACB2-$00ACCA
count:
  // 10. The index, without a second floor test.
  /* 00ACCC */ m68k_write16(A3V(sprite_list_index), glue_sub<16>(m68k_read16(A3V(sprite_list_index)), 2));  glue_charge(16);
done:
  /* 00ACD0 */ GLUE_RTS(0);
flipped:
  /* 00ACD2 */ block_pair(0x0100, 0x00E0);  // $00ACD2-$00ACEA
  /* 00ACEC */ GLUE_BRA_LOCAL(count);
}
