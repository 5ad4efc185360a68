// The object sprite builders of the view passes: each picks a block of tile
// patterns in ROM, writes its DMA source registers into the player's
// view_block_dma record (A0) before any room test, and pushes one or two
// sprite entries below sprite_list_index, each word stored and then added to
// in memory. The three odd-frame builders answer in D0.b only.
#include "guest/sprites/sprites.h"
#include "guest/guest_ops.h"
#include "guest/sprites/span.h"

namespace {

constexpr uint32_t kDefaultBlocks = 0x0EC03A;  // ROM tile blocks of $C0 bytes
constexpr uint32_t kAltBlocks = 0x0EE43A;
constexpr uint32_t kOddBlocks = 0x0EBA3A;      // blocks of $80 bytes
constexpr uint32_t kEdgeBlocks = 0x0EBBBA;
constexpr uint32_t kEdgeBlocksTileset = 0x0EBD3A;

// DMA source step, from its shift on (R already holds the block address):
// $95ss $96ss as a long, then $97ss, stored at A0 (A0 + 6).
void dma_source_step(uint32_t& r, uint32_t& q) {
  r = glue_lsr<32>(r, 1);                                                     glue_charge(10);
  {
    const SpriteSpan s = span_begin(3, 16);
    guest_move_d<16>(q, 0x9500);                                              span_step(s, 8);
    guest_move_d<8>(q, r);                                                    span_step(s, 4);
    glue_swap(q);                                                             span_step(s, 4);
    span_end(s);
  }
  r = glue_lsr<32>(r, 8);                                                     glue_charge(24);
  {
    const SpriteSpan s = span_begin(2, 12);
    guest_move_d<16>(q, 0x9600);                                              span_step(s, 8);
    guest_move_d<8>(q, r);                                                    span_step(s, 4);
    span_end(s);
  }
  r = glue_lsr<32>(r, 8);                                                     glue_charge(24);
  {
    const SpriteSpan s = span_begin(2, 16);
    glue_set<16>(r, glue_nz<16>(r & 0x007F));                                 span_step(s, 8);
    glue_set<16>(r, glue_nz<16>(r | 0x9700));                                 span_step(s, 8);
    span_end(s);
  }
  m68k_write32(A0, glue_nz<32>(q)); A0 += 4;                                  glue_charge(12);
  m68k_write16(A0, glue_nz<16>(r)); A0 += 2;                                  glue_charge(8);
}

// One entry below A2 from the placement words at A1: horizontal (+ D6),
// attributes (+ D7), size D4, vertical D5.
void entry_push() {
  A2 -= 2; m68k_write16(A2, glue_nz<16>(m68k_read16(A1))); A1 += 2;           glue_charge(12);
  m68k_write16(A2, glue_add<16>(m68k_read16(A2), D6));                        glue_charge(12);
  A2 -= 2; m68k_write16(A2, glue_nz<16>(m68k_read16(A1))); A1 += 2;           glue_charge(12);
  m68k_write16(A2, glue_add<16>(m68k_read16(A2), D7));                        glue_charge(12);
  A2 -= 2; m68k_write16(A2, glue_nz<16>(D4));                                 glue_charge(8);
  A2 -= 2; m68k_write16(A2, glue_nz<16>(D5));                                 glue_charge(8);
}

// Room test for k entries and the slot: false (the branch taken, nothing
// written) when the lowered index would be 0 or below; else the index stored
// and A2 at the end of slot I - 1.
bool room_and_slot(uint32_t k) {
  A2 = m68k_read32(A3V(sprite_list_ptr));                                     glue_charge(16);
  guest_move_d<16>(D0, m68k_read16(A3V(sprite_list_index)));                 glue_charge(12);
  {
    const SpriteSpan s = span_begin(2, 8);
    guest_move_d<16>(D1, D0);                                                 span_step(s, 4);
    glue_set<16>(D0, glue_sub<16>(D0, k));                                    span_step(s, 4);
    span_end(s);
  }
  const bool full = glue_cc(CC_LE);                                           glue_charge(10);
  if (full) return false;
  m68k_write16(A3V(sprite_list_index), glue_nz<16>(D0));                     glue_charge(12);
  glue_set<16>(D1, glue_lsl<16>(D1, 3));                                      glue_charge(12);
  A2 += glue_sext16(D1);                                                      glue_charge(8);
  return true;
}

// The odd-frame gate: D5 := race_frame_counter >> 1; false (D0.b := 0, the
// caller returns) on an even frame.
bool odd_frame() {
  guest_move_d<16>(D5, m68k_read16(A3V(race_frame_counter)));                glue_charge(12);
  glue_set<16>(D5, glue_lsr<16>(D5, 1));                                      glue_charge(8);
  const bool odd = glue_cc(CC_CS);                                            glue_charge(10);
  return odd;
}

// Vertical base D5 := base + view_draw_origin, and D4 := the size word; the
// odd-frame builders without a vertical table.
void odd_vertical(uint32_t size, uint32_t base) {
  {
    const SpriteSpan s = span_begin(2, 16);
    guest_move_d<16>(D4, size);                                               span_step(s, 8);
    guest_move_d<16>(D5, base);                                               span_step(s, 8);
    span_end(s);
  }
  glue_set<16>(D5, glue_add<16>(D5, m68k_read16(A3V(view_draw_origin))));    glue_charge(12);
  glue_set<16>(D5, glue_add<16>(D5, m68k_read16(A3V(view_sprite_y))));       glue_charge(12);
}

// D6 := view_sprite_word + $100; A1 := the placement entry F of `table`.
void odd_placement(uint32_t table) {
  guest_move_d<16>(D6, m68k_read16(A3V(view_sprite_word)));                  glue_charge(12);
  glue_set<16>(D6, glue_add<16>(D6, 0x0100));                                 glue_charge(8);
  glue_set<16>(D0, glue_lsl<16>(D0, 3));                                      glue_charge(12);
  A1 = table + glue_sext16(D0);                                               glue_charge(12);
}

// Vertical table word j (j = v, or v - $20 from $1F on) added to D5.
void vertical_table(uint32_t& dn, uint32_t table) {
  guest_move_d<16>(dn, m68k_read16(A3V(view_frame_code)));                   glue_charge(12);
  glue_cmp<16>(dn, 0x1F);                                                     glue_charge(8);
  const bool below = glue_cc(CC_CS);                                          glue_charge(10);
  if (!below) { glue_set<16>(dn, glue_sub<16>(dn, 0x20));                    glue_charge(8); }
  glue_set<16>(dn, glue_add<16>(dn, dn));                                     glue_charge(4);
  glue_set<16>(D5, glue_add<16>(D5, m68k_read16(table + glue_sext16(dn))));  glue_charge(14);
}

}  // namespace

// Default object: two 3 x 1 entries. D0.w = frame code F, D6.w = phase p, D7.w
// = attribute base, A0 = view_block_dma, A4 = PlayerRecord.
void func_009AF2() {
  GLUE_ENTER();
  // 1. d = |F - 2|, D2 = F - 2.
  {
    const SpriteSpan s = span_begin(2, 8);
    /* 009AF2 */ glue_set<16>(D0, glue_sub<16>(D0, 2));                       span_step(s, 4);
    /* 009AF4 */ guest_move_d<16>(D2, D0);                                    span_step(s, 4);
    span_end(s);
  }
  /* 009AF6 */ GLUE_BCC_LOCAL(CC_PL, distance);
  /* 009AF8 */ glue_set<16>(D0, glue_neg<16>(D0));                            glue_charge(4);
distance:
  // 2-3. The block area; with +186 zero, nothing at all while actor_base_word is set.
  /* 009AFA */ A1 = kDefaultBlocks;                                           glue_charge(12);
  /* 009B00 */ glue_nz<16>(m68k_read16(A4 + gram::pr_use_timer));            glue_charge(12);
  /* 009B04 */ GLUE_BCC_LOCAL(CC_NE, group);
  /* 009B06 */ glue_nz<16>(m68k_read16(A3V(actor_base_word)));               glue_charge(12);
  /* 009B0A */ GLUE_BCC_LOCAL(CC_EQ, phase_distance);
  /* 009B0C */ GLUE_RTS(0);
group:
  // 4. Tile group g = counter AND 3, 0 taken as 2.
  /* 009B0E */ guest_move_d<16>(D5, m68k_read16(A3V(race_frame_counter)));   glue_charge(12);
  /* 009B12 */ glue_set<16>(D5, glue_nz<16>(D5 & 3));                         glue_charge(8);
  /* 009B16 */ GLUE_BCC_LOCAL(CC_NE, group_kept);
  /* 009B18 */ guest_move_d<16>(D5, 2);                                       glue_charge(8);
group_kept:
  // 5. The alternative blocks (g - 1 as the phase), or g x $900.
  /* 009B1C */ glue_nz<16>(m68k_read16(A3V(actor_base_word)));               glue_charge(12);
  /* 009B20 */ GLUE_BCC_LOCAL(CC_NE, alternative);
  /* 009B22 */ glue_set<16>(D5, glue_lsl<16>(D5, 8));                         glue_charge(22);
  /* 009B24 */ guest_move_d<16>(D4, D5);                                      glue_charge(4);
  /* 009B26 */ glue_set<16>(D5, glue_lsl<16>(D5, 3));                         glue_charge(12);
  {
    const SpriteSpan s = span_begin(2, 12);
    /* 009B28 */ glue_set<16>(D4, glue_add<16>(D4, D5));                      span_step(s, 4);
    /* 009B2A */ A1 += glue_sext16(D4);                                       span_step(s, 8);
    span_end(s);
  }
  /* 009B2C */ GLUE_BRA_LOCAL(phase_distance);
alternative:
  {
    const SpriteSpan s = span_begin(4, 24);
    /* 009B2E */ A1 = kAltBlocks;                                             span_step(s, 12);
    /* 009B34 */ glue_set<16>(D5, glue_sub<16>(D5, 1));                       span_step(s, 4);
    /* 009B36 */ guest_move_d<16>(D1, D5);                                    span_step(s, 4);
    /* 009B38 */ glue_set<16>(D0, glue_clr());                                span_step(s, 4);
    span_end(s);
  }
  /* 009B3A */ GLUE_BRA_LOCAL(phase);
phase_distance:
  // 6. Distance offset d x $300; D1 = the phase.
  /* 009B3C */ glue_set<16>(D0, glue_ror<16>(D0, 7));                         glue_charge(20);
  /* 009B3E */ guest_move_d<16>(D1, D0);                                      glue_charge(4);
  /* 009B40 */ glue_set<16>(D1, glue_ror<16>(D1, 1));                         glue_charge(8);
  {
    const SpriteSpan s = span_begin(2, 8);
    /* 009B42 */ glue_set<16>(D0, glue_add<16>(D0, D1));                      span_step(s, 4);
    /* 009B44 */ guest_move_d<16>(D1, D6);                                    span_step(s, 4);
    span_end(s);
  }
phase:
  // 7. Phase offset p x $C0; D1 = the block address S.
  /* 009B46 */ glue_set<16>(D1, glue_lsl<16>(D1, 6));                         glue_charge(18);
  {
    const SpriteSpan s = span_begin(6, 28);
    /* 009B48 */ guest_move_d<16>(D6, D1);                                    span_step(s, 4);
    /* 009B4A */ glue_set<16>(D1, glue_add<16>(D1, D1));                      span_step(s, 4);
    /* 009B4C */ glue_set<16>(D1, glue_add<16>(D1, D6));                      span_step(s, 4);
    /* 009B4E */ glue_set<16>(D0, glue_add<16>(D0, D1));                      span_step(s, 4);
    /* 009B50 */ A1 += glue_sext16(D0);                                       span_step(s, 8);
    /* 009B52 */ D1 = glue_nz<32>(A1);                                        span_step(s, 4);
    span_end(s);
  }
  // 8. $009B54-$009B72: the DMA source step into view_block_dma.
  dma_source_step(D1, D0);
  // 9-10. Size word and vertical position.
  {
    const SpriteSpan s = span_begin(2, 16);
    /* 009B74 */ guest_move_d<16>(D4, 0x0800);                                span_step(s, 8);
    /* 009B78 */ guest_move_d<16>(D5, 0xFFF8);                                span_step(s, 8);
    span_end(s);
  }
  /* 009B7C */ glue_set<16>(D5, glue_add<16>(D5, m68k_read16(A3V(view_draw_origin))));  glue_charge(12);
  /* 009B80 */ glue_nz<16>(m68k_read16(A3V(actor_base_word)));               glue_charge(12);
  /* 009B84 */ GLUE_BCC_LOCAL(CC_NE, by_table);
  /* 009B86 */ glue_set<16>(D5, glue_add<16>(D5, m68k_read16(A3V(view_sprite_y))));  glue_charge(12);
  /* 009B8A */ GLUE_BRA_LOCAL(place);
by_table:
  // $009B8C-$009B9C: the vertical table at $009BA2.
  vertical_table(D0, 0x009BA2);
  /* 009BA0 */ GLUE_BRA_LOCAL(place);
place:
  // 11. Horizontal origin and the placement table by the sign of F - 2.
  /* 009BAE */ guest_move_d<16>(D6, m68k_read16(A3V(view_sprite_word)));     glue_charge(12);
  {
    const SpriteSpan s = span_begin(3, 20);
    /* 009BB2 */ glue_set<16>(D6, glue_add<16>(D6, 0x0100));                  span_step(s, 8);
    /* 009BB6 */ A1 = 0x009C02;                                               span_step(s, 8);
    /* 009BBA */ glue_nz<16>(D2);                                             span_step(s, 4);
    span_end(s);
  }
  /* 009BBC */ GLUE_BCC_LOCAL(CC_EQ, table_chosen);
  /* 009BBE */ A1 = 0x009BFA;                                                 glue_charge(8);
  /* 009BC2 */ GLUE_BCC_LOCAL(CC_MI, table_chosen);
  /* 009BC4 */ A1 = 0x009C0A;                                                 glue_charge(8);
table_chosen:
  // 12-13. $009BC8-$009BDC: room for two and the slot; $009BDE-$009BF4: two entries.
  if (room_and_slot(2)) {
    entry_push();
    entry_push();
  }
  /* 009BF6 */ GLUE_RTS(0);
}

// Odd frames: one entry, or two when +190 is set.
void func_009CF0() {
  GLUE_ENTER();
  // 1. $009CF0-$009CF6: the odd-frame gate.
  if (!odd_frame()) {
fail:
    /* 009CF8 */ glue_set<8>(D0, 0x00);                                       glue_charge(6);
    /* 009CFA */ GLUE_RTS(0);
  }
  // 2. Block (counter bits 1-2, 0 taken as 2) minus 1, times $80.
  /* 009CFC */ glue_set<16>(D5, glue_nz<16>(D5 & 3));                         glue_charge(8);
  /* 009D00 */ GLUE_BCC_LOCAL(CC_NE, block_kept);
  /* 009D02 */ guest_move_d<16>(D5, 2);                                       glue_charge(8);
block_kept:
  /* 009D06 */ glue_set<16>(D5, glue_sub<16>(D5, 1));                         glue_charge(4);
  /* 009D08 */ glue_set<16>(D5, glue_lsl<16>(D5, 7));                         glue_charge(20);
  // 3. The block address and $009D14-$009D32: the DMA source step.
  {
    const SpriteSpan s = span_begin(3, 24);
    /* 009D0A */ A1 = kOddBlocks;                                             span_step(s, 12);
    /* 009D10 */ A1 += glue_sext16(D5);                                       span_step(s, 8);
    /* 009D12 */ D5 = glue_nz<32>(A1);                                        span_step(s, 4);
    span_end(s);
  }
  dma_source_step(D5, D4);
  // 4-5. $009D34-$009D40: size and vertical position; $009D44-$009D4E: placement entry F.
  odd_vertical(0x0500, 0xFFF0);
  odd_placement(0x009D8E);
  // 6. Two entries with +190 set.
  /* 009D52 */ glue_nz<16>(m68k_read16(A4 + gram::pr_surge_flag));           glue_charge(12);
  /* 009D56 */ GLUE_BCC_LOCAL(CC_EQ, one);
  // $009D58-$009D6C: room for two; $009D6E-$009D84: two entries.
  if (!room_and_slot(2)) goto fail;
  entry_push();
  entry_push();
  /* 009D86 */ glue_set<8>(D0, 0xFF);                                         glue_charge(6);
  /* 009D88 */ GLUE_RTS(0);
one:
  // 7. $009DB6-$009DCA: room for one; the first sprite's words when bit 0 of byte +748 is set.
  if (!room_and_slot(1)) {
    /* 009DE6 */ glue_set<8>(D0, 0x00);                                       glue_charge(6);
    /* 009DE8 */ GLUE_RTS(0);
  }
  /* 009DCC */ glue_btst(m68k_read8(A4 + gram::pr_edge_band), 0);             glue_charge(16);
  /* 009DD2 */ GLUE_BCC_LOCAL(CC_NE, first_words);
  /* 009DD4 */ A1 += 4;                                                       glue_charge(8);
first_words:
  // $009DD6-$009DE0: one entry.
  entry_push();
  /* 009DE2 */ glue_set<8>(D0, 0xFF);                                         glue_charge(6);
  /* 009DE4 */ GLUE_RTS(0);
}

// Odd frames: the first sprite when bit 1 of +750 is set, the second when bit 0
// is, each with its own room test and index store.
void func_009DEA() {
  GLUE_ENTER();
  // 1. $009DEA-$009DF0: the odd-frame gate.
  if (!odd_frame()) {
fail:
    /* 009DF2 */ glue_set<8>(D0, 0x00);                                       glue_charge(6);
    /* 009DF4 */ GLUE_RTS(0);
  }
  // 2. Block (counter bits 2-3, 0 taken as 2) minus 1, times $80.
  /* 009DF6 */ glue_set<16>(D5, glue_lsr<16>(D5, 1));                         glue_charge(8);
  /* 009DF8 */ glue_set<16>(D5, glue_nz<16>(D5 & 3));                         glue_charge(8);
  /* 009DFC */ GLUE_BCC_LOCAL(CC_NE, block_kept);
  /* 009DFE */ guest_move_d<16>(D5, 2);                                       glue_charge(8);
block_kept:
  /* 009E02 */ glue_set<16>(D5, glue_sub<16>(D5, 1));                         glue_charge(4);
  /* 009E04 */ glue_set<16>(D5, glue_lsl<16>(D5, 7));                         glue_charge(20);
  // 3. The track's tile set picks the area; $009E1C-$009E3A: the DMA source step.
  /* 009E06 */ A1 = kEdgeBlocks;                                              glue_charge(12);
  /* 009E0C */ glue_nz<8>(m68k_read8(A3V(track_tileset_flag)));              glue_charge(12);
  /* 009E10 */ GLUE_BCC_LOCAL(CC_EQ, area_chosen);
  /* 009E12 */ A1 = kEdgeBlocksTileset;                                       glue_charge(12);
area_chosen:
  {
    const SpriteSpan s = span_begin(2, 12);
    /* 009E18 */ A1 += glue_sext16(D5);                                       span_step(s, 8);
    /* 009E1A */ D5 = glue_nz<32>(A1);                                        span_step(s, 4);
    span_end(s);
  }
  dma_source_step(D5, D4);
  // 4-5. $009E3C-$009E48: size and vertical position; $009E4C-$009E56: placement entry F.
  odd_vertical(0x0500, 0xFFF0);
  odd_placement(0x009EAA);
  // 6. Room for the first entry; the index is stored after each entry.
  /* 009E5A */ A2 = m68k_read32(A3V(sprite_list_ptr));                        glue_charge(16);
  /* 009E5E */ guest_move_d<16>(D0, m68k_read16(A3V(sprite_list_index)));    glue_charge(12);
  {
    const SpriteSpan s = span_begin(2, 8);
    /* 009E62 */ guest_move_d<16>(D1, D0);                                    span_step(s, 4);
    /* 009E64 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                       span_step(s, 4);
    span_end(s);
  }
  /* 009E66 */ GLUE_BCC_LOCAL(CC_LE, fail);
  /* 009E68 */ glue_set<16>(D1, glue_lsl<16>(D1, 3));                         glue_charge(12);
  /* 009E6A */ A2 += glue_sext16(D1);                                         glue_charge(8);
  // 7. Bit 1: the first sprite (A1 kept); no room left ends with $FF.
  /* 009E6C */ guest_move_d<16>(D2, m68k_read16(A4 + gram::pr_edge_bits));   glue_charge(12);
  /* 009E70 */ glue_btst(D2, 1);                                              glue_charge(10);
  /* 009E74 */ GLUE_BCC_LOCAL(CC_EQ, second);
  /* 009E76 */ A2 -= 2; m68k_write16(A2, glue_nz<16>(m68k_read16(A1)));       glue_charge(12);
  /* 009E78 */ m68k_write16(A2, glue_add<16>(m68k_read16(A2), D6));           glue_charge(12);
  /* 009E7A */ A2 -= 2; m68k_write16(A2, glue_nz<16>(m68k_read16(A1 + 2)));   glue_charge(16);
  /* 009E7E */ m68k_write16(A2, glue_add<16>(m68k_read16(A2), D7));           glue_charge(12);
  /* 009E80 */ A2 -= 2; m68k_write16(A2, glue_nz<16>(D4));                    glue_charge(8);
  /* 009E82 */ A2 -= 2; m68k_write16(A2, glue_nz<16>(D5));                    glue_charge(8);
  /* 009E84 */ m68k_write16(A3V(sprite_list_index), glue_nz<16>(D0));         glue_charge(12);
  /* 009E88 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                         glue_charge(4);
  /* 009E8A */ GLUE_BCC_LOCAL(CC_LE, drawn);
second:
  // 8. Bit 0: the second sprite's words.
  /* 009E8C */ glue_btst(D2, 0);                                              glue_charge(10);
  /* 009E90 */ GLUE_BCC_LOCAL(CC_EQ, drawn);
  /* 009E92 */ A1 += 4;                                                       glue_charge(8);
  entry_push();  // $009E94-$009E9E
  /* 009EA0 */ m68k_write16(A3V(sprite_list_index), glue_nz<16>(D0));         glue_charge(12);
drawn:
  // 9. $FF, also when no bit of +750 is set.
  /* 009EA4 */ glue_set<8>(D0, 0xFF);                                         glue_charge(6);
  /* 009EA6 */ GLUE_RTS(0);
}

// Odd frames: two entries; the vertical table when actor_base_word is set.
void func_009ED2() {
  GLUE_ENTER();
  // 1. $009ED2-$009ED8: the odd-frame gate.
  if (!odd_frame()) goto fail;
  // 2. Block 1 + bit 2 of the counter, times $80.
  /* 009EDA */ glue_set<16>(D5, glue_lsr<16>(D5, 1));                         glue_charge(8);
  {
    const SpriteSpan s = span_begin(2, 12);
    /* 009EDC */ glue_set<16>(D5, glue_nz<16>(D5 & 1));                       span_step(s, 8);
    /* 009EE0 */ glue_set<16>(D5, glue_add<16>(D5, 1));                       span_step(s, 4);
    span_end(s);
  }
  /* 009EE2 */ glue_set<16>(D5, glue_lsl<16>(D5, 7));                         glue_charge(20);
  // 3. The block address and $009EEE-$009F0C: the DMA source step.
  {
    const SpriteSpan s = span_begin(3, 24);
    /* 009EE4 */ A1 = kOddBlocks;                                             span_step(s, 12);
    /* 009EEA */ A1 += glue_sext16(D5);                                       span_step(s, 8);
    /* 009EEC */ D5 = glue_nz<32>(A1);                                        span_step(s, 4);
    span_end(s);
  }
  dma_source_step(D5, D4);
  // 4-5. Vertical position: view_sprite_y, or the vertical table at $009F3A.
  /* 009F0E */ guest_move_d<16>(D5, 0xFFEC);                                  glue_charge(8);
  /* 009F12 */ glue_set<16>(D5, glue_add<16>(D5, m68k_read16(A3V(view_draw_origin))));  glue_charge(12);
  /* 009F16 */ glue_nz<16>(m68k_read16(A3V(actor_base_word)));               glue_charge(12);
  /* 009F1A */ GLUE_BCC_LOCAL(CC_NE, by_table);
  /* 009F1C */ glue_set<16>(D5, glue_add<16>(D5, m68k_read16(A3V(view_sprite_y))));  glue_charge(12);
  /* 009F20 */ GLUE_BRA_LOCAL(place);
by_table:
  vertical_table(D4, 0x009F3A);  // $009F22-$009F32
  /* 009F36 */ GLUE_BRA_LOCAL(place);
place:
  // 6-7. Horizontal origin, size word, placement entry F.
  /* 009F4A */ guest_move_d<16>(D6, m68k_read16(A3V(view_sprite_word)));     glue_charge(12);
  {
    const SpriteSpan s = span_begin(2, 16);
    /* 009F4E */ glue_set<16>(D6, glue_add<16>(D6, 0x0100));                  span_step(s, 8);
    /* 009F52 */ guest_move_d<16>(D4, 0x0500);                                span_step(s, 8);
    span_end(s);
  }
  /* 009F56 */ glue_set<16>(D0, glue_lsl<16>(D0, 3));                         glue_charge(12);
  /* 009F58 */ A1 = 0x009F8E + glue_sext16(D0);                               glue_charge(12);
  // 8-9. $009F5C-$009F70: room for two; $009F72-$009F88: two entries.
  if (!room_and_slot(2)) goto fail;
  entry_push();
  entry_push();
  /* 009F8A */ glue_set<8>(D0, 0xFF);                                         glue_charge(6);
  /* 009F8C */ GLUE_RTS(0);
fail:
  /* 009F46 */ glue_set<8>(D0, 0x00);                                         glue_charge(6);
  /* 009F48 */ GLUE_RTS(0);
}
