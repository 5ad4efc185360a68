// The view tile windows (view_tile_buffers: 11 rows of 12 name-table words
// per player): the clear that blanks the window view_tile_select picks and
// marks it for upload, the two tile-map composers (an image's pattern request
// when its patterns differ from the tag the mode entry passes, then 5 or 10
// rows of the map, mirrored when the image word's high byte is set) and the
// selector between them.
#include "guest/sprites/sprites.h"
#include "guest/guest_ops.h"
#include "guest/sprites/span.h"

namespace {

// The composers' ROM tables: image entries of 6 bytes (map offset, pattern
// offset, pattern length), tile maps, pattern blocks.
constexpr uint32_t kImages1 = 0x0E70C4, kMaps1 = 0x0E6D04, kPatterns1 = 0x0E4464;
constexpr uint32_t kImages2 = 0x0EB104, kMaps2 = 0x0EA894, kPatterns2 = 0x0E70F4;

// The image entry: D2.w = n, D6.w = the mask, D0.w = 6n (D1.w = 2n), A2 the
// table; then Z from n against the previous image word's low byte minus the
// mode entries' tag (16-bit, so a low byte below the tag never matches).
void image_entry(uint32_t images, uint32_t tag) {
  guest_move_d<16>(D0, D6);                                                   glue_charge(4);
  glue_set<16>(D0, glue_nz<16>(D0 & 0x00FF));                                 glue_charge(8);
  guest_move_d<16>(D2, D0);                                                   glue_charge(4);
  glue_set<16>(D6, glue_nz<16>(D6 & 0xFF00));                                 glue_charge(8);
  glue_set<16>(D0, glue_add<16>(D0, D0));                                     glue_charge(4);
  guest_move_d<16>(D1, D0);                                                   glue_charge(4);
  glue_set<16>(D0, glue_add<16>(D0, D0));                                     glue_charge(4);
  glue_set<16>(D0, glue_add<16>(D0, D1));                                     glue_charge(4);
  A2 = images;                                                                glue_charge(12);
  glue_set<16>(D5, glue_nz<16>(D5 & 0x00FF));                                 glue_charge(8);
  glue_set<16>(D5, glue_sub<16>(D5, tag));                                    glue_charge(8);
  glue_cmp<16>(D2, D5);                                                       glue_charge(4);
}

// The PatternDmaRequest of the image at A4 (A4 + 12): $95ss96ss, $97ss, L,
// $93ll94hh, with L >> 1 pushed and popped on the guest stack on the way.
void pattern_request(uint32_t patterns) {
  A1 = patterns;                                                              glue_charge(12);
  A1 += glue_sext16(m68k_read16(A2 + glue_sext16(D0) + 2));                   glue_charge(18);
  D1 = glue_nz<32>(A1);                                                       glue_charge(4);
  D1 = glue_lsr<32>(D1, 1);                                                   glue_charge(10);
  guest_move_d<16>(D2, 0x9500);                                               glue_charge(8);
  guest_move_d<8>(D2, D1);                                                    glue_charge(4);
  glue_swap(D2);                                                              glue_charge(4);
  D1 = glue_lsr<32>(D1, 8);                                                   glue_charge(24);
  guest_move_d<16>(D2, 0x9600);                                               glue_charge(8);
  guest_move_d<8>(D2, D1);                                                    glue_charge(4);
  D1 = glue_lsr<32>(D1, 8);                                                   glue_charge(24);
  D1 = glue_nz<32>(D1 & 0x007F);                                              glue_charge(16);  // ANDI.L
  glue_set<16>(D1, glue_nz<16>(D1 | 0x9700));                                 glue_charge(8);
  m68k_write32(A4, glue_nz<32>(D2)); A4 += 4;                                 glue_charge(12);
  m68k_write16(A4, glue_nz<16>(D1)); A4 += 2;                                 glue_charge(8);
  guest_move_d<16>(D1, m68k_read16(A2 + glue_sext16(D0) + 4));                glue_charge(14);
  m68k_write16(A4, glue_nz<16>(D1)); A4 += 2;                                 glue_charge(8);
  glue_set<16>(D1, glue_lsr<16>(D1, 1));                                      glue_charge(8);
  A7 -= 2; m68k_write16(A7, glue_nz<16>(D1));                                 glue_charge(8);
  guest_move_d<16>(D2, 0x9300);                                               glue_charge(8);
  guest_move_d<8>(D2, D1);                                                    glue_charge(4);
  glue_swap(D2);                                                              glue_charge(4);
  guest_move_d<16>(D1, m68k_read16(A7)); A7 += 2;                             glue_charge(8);
  glue_set<16>(D1, glue_lsr<16>(D1, 8));                                      glue_charge(22);
  guest_move_d<16>(D2, 0x9400);                                               glue_charge(8);
  guest_move_d<8>(D2, D1);                                                    glue_charge(4);
  m68k_write32(A4, glue_nz<32>(D2)); A4 += 4;                                 glue_charge(12);
}

// The map (A1) and the column step-back word: mirrored images start at
// column 11 and step left.
void map_and_columns(uint32_t maps, uint32_t step_right, uint32_t step_left) {
  A1 = maps;                                                                  glue_charge(12);
  A1 += glue_sext16(m68k_read16(A2 + glue_sext16(D0)));                       glue_charge(18);
  glue_nz<16>(D6);                                                            glue_charge(4);
  const bool plain = glue_cc(CC_EQ);                                          glue_charge(10);
  if (plain) {
    guest_move_d<16>(D5, step_right);                                         glue_charge(8);
    return;
  }
  A0 += 0x16;                                                                 glue_charge(8);
  guest_move_d<16>(D5, step_left);                                            glue_charge(8);
  glue_charge(10);  // BRA.S over the plain image's step word
}

// D1 = $8002 for empty cells, D2 = the attribute base (palette line from
// view_tile_select, $8111, plus the pattern offset in D7), row stride and
// column count.
void compose_setup() {
  guest_move_d<16>(D1, 0x8002);                                               glue_charge(8);
  guest_move_d<16>(D2, m68k_read16(A3V(view_tile_select)));                   glue_charge(12);
  glue_set<16>(D2, glue_nz<16>(D2 & 3));                                      glue_charge(8);
  glue_set<16>(D2, glue_ror<16>(D2, 3));                                      glue_charge(12);
  glue_set<16>(D2, glue_nz<16>(D2 | 0x8111));                                 glue_charge(8);
  glue_set<16>(D2, glue_add<16>(D2, D7));                                     glue_charge(4);
  guest_move_d<16>(D4, 0x0018);                                               glue_charge(8);
  guest_move_d<16>(D7, 0x000B);                                               glue_charge(8);
}

// One column of `cells` cells down from A0, then the step back.
void compose_column(int cells) {
  for (int k = 0; k < cells; k++) {
    guest_move_d<16>(D0, m68k_read16(A1)); A1 += 2;                           glue_charge(8);
    const bool empty = glue_cc(CC_EQ);                                        glue_charge(10);
    if (empty) {
      guest_move_d<16>(D0, D1);                                               glue_charge(4);
    } else {
      glue_set<16>(D0, glue_nz<16>(D0 ^ D6));                                 glue_charge(4);
      glue_set<16>(D0, glue_add<16>(D0, D2));                                 glue_charge(4);
      glue_charge(10);  // BRA.S to the store
    }
    m68k_write16(A0, glue_nz<16>(D0));                                        glue_charge(8);
    A0 += glue_sext16(D4);                                                    glue_charge(8);
  }
  A0 -= glue_sext16(D5);                                                      glue_charge(8);
}

}  // namespace

// Clear: view_tile_select 0 picks player 1's buffer, anything else player 2's.
void func_00A8E8() {
  GLUE_ENTER();
  // 1. The buffer and its dirty byte (stored before the buffer is written).
  /* 00A8E8 */ A0 = gram::view_tile_buffers;                                  glue_charge(12);
  /* 00A8EE */ glue_nz<16>(m68k_read16(A3V(view_tile_select)));              glue_charge(12);
  /* 00A8F2 */ GLUE_BCC_LOCAL(CC_NE, player2);
  /* 00A8F4 */ m68k_write8(A3V(view_tile_dirty), 0xFF);                      glue_charge(16);
fill:
  // 2. Register span: A1 past the buffer, D0-D6 := $00020002; then D7.
  {
    const SpriteSpan s = span_begin(8, 44);
    /* 00A8F8 */ A1 = A0 + 0x108;                                            span_step(s, 8);
    /* 00A8FC */ D0 = glue_nz<32>(0x00020002);                               span_step(s, 12);
    /* 00A902 */ D1 = glue_nz<32>(D0);                                       span_step(s, 4);
    /* 00A904 */ D2 = glue_nz<32>(D0);                                       span_step(s, 4);
    /* 00A906 */ D3 = glue_nz<32>(D0);                                       span_step(s, 4);
    /* 00A908 */ D4 = glue_nz<32>(D0);                                       span_step(s, 4);
    /* 00A90A */ D5 = glue_nz<32>(D0);                                       span_step(s, 4);
    /* 00A90C */ D6 = glue_nz<32>(D0);                                       span_step(s, 4);
    span_end(s);
  }
  /* 00A90E */ D7 = glue_nz<32>(D0);                                          glue_charge(4);
  // 3. Downward: eight stores of D0-D7, one of D0-D1; A1 ends at A0.
  /* 00A910 */ A1 = glue_movem_predec(0xFF00, A1, 1);                         glue_charge(72);
  /* 00A914 */ A1 = glue_movem_predec(0xFF00, A1, 1);                         glue_charge(72);
  /* 00A918 */ A1 = glue_movem_predec(0xFF00, A1, 1);                         glue_charge(72);
  /* 00A91C */ A1 = glue_movem_predec(0xFF00, A1, 1);                         glue_charge(72);
  /* 00A920 */ A1 = glue_movem_predec(0xFF00, A1, 1);                         glue_charge(72);
  /* 00A924 */ A1 = glue_movem_predec(0xFF00, A1, 1);                         glue_charge(72);
  /* 00A928 */ A1 = glue_movem_predec(0xFF00, A1, 1);                         glue_charge(72);
  /* 00A92C */ A1 = glue_movem_predec(0xFF00, A1, 1);                         glue_charge(72);
  /* 00A930 */ A1 = glue_movem_predec(0xC000, A1, 1);                         glue_charge(24);
  /* 00A934 */ GLUE_RTS(0);
player2:
  /* 00A936 */ m68k_write8(A3V(view_tile_dirty_p2), 0xFF);                   glue_charge(16);
  /* 00A93A */ A0 += 0x108;                                                   glue_charge(8);
  /* 00A93E */ GLUE_BRA_LOCAL(fill);
}

// First composer: D6.w image word (number, mask), D5.w previous image word
// tagged + $40, D7.w pattern offset, A4 the request; rows 6-10.
void func_00A9EA() {
  GLUE_ENTER();
  // 1. The clear, D5-D7 saved around it.
  /* 00A9EA */ A7 = glue_movem_predec(0x0700, A7, 0);                         glue_charge(20);
  /* 00A9EE */ GLUE_BSR_W(00A9EE, 00A8E8);
  /* 00A9F2 */ A7 = glue_movem_load(0x00E0, A7, 0);                           glue_charge(24);
  // 2-3. The image entry; its patterns were loaded last when n matches the tag.
  /* 00A9F6 */ image_entry(kImages1, 0x40);  // $00A9F6-$00AA18
  /* 00AA1A */ GLUE_BCC_LOCAL(CC_EQ, map);
  // 4. The pattern request.
  /* 00AA1C */ pattern_request(kPatterns1);  // $00AA1C-$00AA66
map:
  // 5-6. The map; a mirrored image starts at column 11.
  /* 00AA68 */ map_and_columns(kMaps1, 0x0076, 0x007A);  // $00AA68-$00AA80
  // 7. Attribute base and loop constants; row 6.
  /* 00AA84 */ compose_setup();  // $00AA84-$00AA9C
  /* 00AAA0 */ A0 += 0x90;                                                    glue_charge(8);
column:
  // 8. Twelve columns of five cells.
  /* 00AAA4 */ compose_column(5);  // $00AAA4-$00AAF4
  /* 00AAF6 */ GLUE_DBRA(7, column);
  /* 00AAFA */ GLUE_RTS(0);
}

// Selector: bit 7 of the mode entry's byte +2 (A1 + D0.w) set: the first
// composer, clear: the second. Only Z changes.
void func_00ABA2() {
  GLUE_ENTER();
  /* 00ABA2 */ glue_btst(m68k_read8(A1 + glue_sext16(D0) + 2), 7);           glue_charge(18);
  /* 00ABA8 */ GLUE_BCC(CC_NE, 00A9EA);
  /* 00ABAC */ GLUE_BRA(00ACF2);
}

// Second composer: as the first with its own tables and tag $60, the window
// sprites first, rows 0-9 (1-10 when bit 0 of the entry's selector word is
// set), and a request clears player 1's PlayerRecord +726 for either player.
void func_00ACF2() {
  GLUE_ENTER();
  // 1. The window sprites, D0.w and A0-A2 saved around them.
  /* 00ACF2 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D0));                   glue_charge(8);
  /* 00ACF4 */ A7 = glue_movem_predec(0x00E0, A7, 1);                         glue_charge(32);
  /* 00ACF8 */ GLUE_BSR_W(00ACF8, 00AC4C);
  /* 00ACFC */ A7 = glue_movem_load(0x0700, A7, 1);                           glue_charge(36);
  /* 00AD00 */ guest_move_d<16>(D0, m68k_read16(A7)); A7 += 2;               glue_charge(8);
  // 2. The selector word; the clear, D0 and D5-D7 saved around it.
  /* 00AD02 */ guest_move_d<16>(D0, m68k_read16(A1 + glue_sext16(D0) + 2));  glue_charge(14);
  /* 00AD06 */ A7 = glue_movem_predec(0x8700, A7, 0);                         glue_charge(24);
  /* 00AD0A */ GLUE_BSR_W(00AD0A, 00A8E8);
  /* 00AD0E */ A7 = glue_movem_load(0x00E1, A7, 0);                           glue_charge(28);
  // 3. Bit 0: one row down.
  /* 00AD12 */ glue_btst(D0, 0);                                              glue_charge(10);
  /* 00AD16 */ GLUE_BCC_LOCAL(CC_EQ, image);
  /* 00AD18 */ A0 += 0x18;                                                    glue_charge(8);
image:
  // 4-5. The image entry and the tag test.
  /* 00AD1C */ image_entry(kImages2, 0x60);  // $00AD1C-$00AD3E
  /* 00AD40 */ GLUE_BCC_LOCAL(CC_EQ, map);
  // 6. The pattern request; player 1's +726 cleared.
  /* 00AD42 */ pattern_request(kPatterns2);  // $00AD42-$00AD8C
  /* 00AD8E */ clr_b<gram::player1_record + gram::pr_patterns_sent>();
map:
  // 7-8. The map and the column step-back word.
  /* 00AD92 */ map_and_columns(kMaps2, 0x00EE, 0x00F2);  // $00AD92-$00ADAA
  // 9. Attribute base and loop constants; LEA (A0),A0 keeps the row.
  /* 00ADAE */ compose_setup();  // $00ADAE-$00ADC6
  /* 00ADCA */ glue_charge(4);
column:
  // 10. Twelve columns of ten cells.
  /* 00ADCC */ compose_column(10);  // $00ADCC-$00AE6C
  /* 00AE6E */ GLUE_DBRA(7, column);
  /* 00AE72 */ GLUE_RTS(0);
}
