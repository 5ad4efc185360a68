// The kind-$8A band actor and its band row generator. The band hangs between
// two posts: its lines get a vertical scroll word that shows one pixel row of
// plane A (the player's row base) and the clipped centre as horizontal word;
// the row itself (full cells of tile $186 at both ends, a partial cell, blanks
// between, the right half mirrored) and its two pattern longs are built into
// the current player's record; the posts are columns of the part of key $100,
// a step apart (the step table at $00BB78 by the frame code), at the band's
// unclipped edges, drawn through the draw dispatcher.
#include "guest/actors/actors.h"
#include "guest/actors/column_loop.h"
#include "guest/guest_ops.h"
#include "guest/routines.h"
#include "guest/sprites/span.h"

namespace {

constexpr uint32_t kPostSteps = 0x00BB78;     // ROM words by frame code: lines between post pairs
constexpr uint32_t kPartialP1 = 0x00BB8E;     // ROM: 7 pattern longs of partial cells, player 1
constexpr uint32_t kPartialP2 = 0x00BBAA;     // player 2
constexpr uint16_t kDrawPart = 0xFFFF;        // view_tile_select: the dispatcher draws the part at A1
constexpr uint16_t kSaveD0A2 = 0xFFE0;        // MOVEM.L D0-D7/A0-A2,-(A7)
constexpr uint16_t kLoadD0A2 = 0x07FF;        // MOVEM.L (A7)+,D0-D7/A0-A2
constexpr uint16_t kSaveD0A4 = 0xFFF8;        // MOVEM.L D0-D7/A0-A4,-(A7)
constexpr uint16_t kLoadD0A4 = 0x1FFF;        // MOVEM.L (A7)+,D0-D7/A0-A4
constexpr uint16_t kSaveD0D3 = 0xF000;        // MOVEM.L D0-D3,-(A0)
constexpr uint16_t kFullCell = 0xA186;        // priority, palette 1, tile $186
constexpr uint16_t kBlankCell = 0x0002;
constexpr uint32_t kFlipBits = 0x08000800;    // horizontal flip of both words of a long

}  // namespace

// In: D1.w centre x, D2.w the actor's line y, D7.w frame code, A3 the RAM
// base. D0-D7 and A0-A2 come back as they were; A4 is left changed.
void func_00B9FA() {
  GLUE_ENTER();
  bool endless = false;
  // Phase 1, the band. Frame code, w and x into band_actor_state; the edges.
  /* 00B9FA */ A7 = glue_movem_predec(kSaveD0A2, A7, 1);                          glue_charge(96);
  /* 00B9FE */ A2 = gram::band_actor_state;                                       glue_charge(12);
  /* 00BA04 */ m68k_write16(A2, glue_nz<16>(D7)); A2 += 2;                        glue_charge(8);
  /* 00BA06 */ guest_move_d<16>(D7, m68k_read16(A3VO(actor_draw_request, 8)));    glue_charge(12);
  /* 00BA0A */ A4 = m68k_read32(A3VO(actor_draw_request, 4));                     glue_charge(16);
  /* 00BA0E */ A1 = m68k_read32(A3V(actor_draw_request));                         glue_charge(16);
  /* 00BA12 */ guest_move_d<16>(D5, D2);                                          glue_charge(4);
  /* 00BA14 */ guest_move_d<16>(D0, m68k_read16(A3V(actor_scale_word)));          glue_charge(12);
  /* 00BA18 */ glue_set<16>(D0, glue_lsr<16>(D0, 4));                             glue_charge(14);
  /* 00BA1A */ m68k_write16(A2, glue_nz<16>(D0)); A2 += 2;                        glue_charge(8);
  /* 00BA1C */ m68k_write16(A2, glue_nz<16>(D1)); A2 += 2;                        glue_charge(8);
  /* 00BA1E */ guest_move_d<16>(D4, D1);                                          glue_charge(4);
  /* 00BA20 */ glue_set<16>(D4, glue_add<16>(D4, D0));                            glue_charge(4);
  /* 00BA22 */ guest_move_d<16>(D6, D1);                                          glue_charge(4);
  /* 00BA24 */ glue_set<16>(D6, glue_sub<16>(D6, D0));                            glue_charge(4);
  // Horizontal clip: W (D4) and the clipped centre X (D1).
  /* 00BA26 */ glue_cmp<16>(D4, 0xFF80);                                          glue_charge(8);
  /* 00BA2A */ GLUE_BCC_LOCAL(CC_LT, leave);
  /* 00BA2E */ glue_cmp<16>(D6, 0x0080);                                          glue_charge(8);
  /* 00BA32 */ GLUE_BCC_LOCAL(CC_GT, leave);
  /* 00BA36 */ glue_cmp<16>(D4, 0x0080);                                          glue_charge(8);
  /* 00BA3A */ GLUE_BCC_LOCAL(CC_GE, right_clip);
  /* 00BA3C */ glue_cmp<16>(D6, 0xFF80);                                          glue_charge(8);
  /* 00BA40 */ GLUE_BCC_LOCAL(CC_GT, unclipped);
  /* 00BA42 */ glue_set<16>(D4, glue_add<16>(D4, 0x0080));                        glue_charge(8);
  /* 00BA46 */ glue_set<16>(D4, glue_lsr<16>(D4, 1));                             glue_charge(8);
  /* 00BA48 */ guest_move_d<16>(D1, D4);                                          glue_charge(4);
  /* 00BA4A */ glue_set<16>(D1, glue_sub<16>(D1, 0x0080));                        glue_charge(8);
  /* 00BA4E */ GLUE_BRA_LOCAL(width);
right_clip:
  /* 00BA50 */ guest_move_d<16>(D4, 0x0080);                                      glue_charge(8);
  /* 00BA54 */ glue_set<16>(D4, glue_sub<16>(D4, D6));                            glue_charge(4);
  /* 00BA56 */ glue_set<16>(D4, glue_lsr<16>(D4, 1));                             glue_charge(8);
  /* 00BA58 */ guest_move_d<16>(D1, 0x0080);                                      glue_charge(8);
  /* 00BA5C */ glue_set<16>(D1, glue_sub<16>(D1, D4));                            glue_charge(4);
  /* 00BA5E */ GLUE_BRA_LOCAL(width);
unclipped:
  /* 00BA60 */ guest_move_d<16>(D4, D0);                                          glue_charge(4);
width:
  /* 00BA62 */ glue_nz<16>(D4);                                                   glue_charge(4);
  /* 00BA64 */ GLUE_BCC_LOCAL(CC_LE, leave);
  // W to the high word; the row base 12 x player + $58; h = q - 4(q >> 5),
  // q = w >> 2; the band bottom B = y - 2h.
  /* 00BA68 */ glue_swap(D4);                                                     glue_charge(4);
  /* 00BA6A */ guest_move_d<16>(D4, m68k_read16(A3V(current_player_index)));      glue_charge(12);
  /* 00BA6E */ glue_set<16>(D4, glue_add<16>(D4, D4));                            glue_charge(4);
  /* 00BA70 */ glue_set<16>(D4, glue_add<16>(D4, D4));                            glue_charge(4);
  /* 00BA72 */ guest_move_d<16>(D3, D4);                                          glue_charge(4);
  /* 00BA74 */ glue_set<16>(D4, glue_add<16>(D4, D4));                            glue_charge(4);
  /* 00BA76 */ glue_set<16>(D4, glue_add<16>(D4, D3));                            glue_charge(4);
  /* 00BA78 */ glue_set<16>(D4, glue_add<16>(D4, 0x0058));                        glue_charge(8);
  /* 00BA7C */ glue_set<16>(D0, glue_lsr<16>(D0, 2));                             glue_charge(10);
  /* 00BA7E */ guest_move_d<16>(D6, D0);                                          glue_charge(4);
  /* 00BA80 */ glue_set<16>(D6, glue_lsr<16>(D6, 5));                             glue_charge(16);
  /* 00BA82 */ glue_set<16>(D6, glue_lsl<16>(D6, 2));                             glue_charge(10);
  /* 00BA84 */ glue_set<16>(D0, glue_sub<16>(D0, D6));                            glue_charge(4);
  /* 00BA86 */ glue_set<16>(D2, glue_sub<16>(D2, D0));                            glue_charge(4);
  /* 00BA88 */ glue_set<16>(D2, glue_sub<16>(D2, D0));                            glue_charge(4);
  /* 00BA8A */ GLUE_BCC_LOCAL(CC_MI, leave);
  // T = B - h and 3h - 1 into band_actor_state.
  /* 00BA8E */ guest_move_d<16>(D3, D2);                                          glue_charge(4);
  /* 00BA90 */ glue_set<16>(D3, glue_sub<16>(D3, D0));                            glue_charge(4);
  /* 00BA92 */ m68k_write16(A2, glue_nz<16>(D3)); A2 += 2;                        glue_charge(8);
  /* 00BA94 */ guest_move_d<16>(D6, D5);                                          glue_charge(4);
  /* 00BA96 */ glue_set<16>(D6, glue_sub<16>(D6, D3));                            glue_charge(4);
  /* 00BA98 */ glue_set<16>(D6, glue_sub<16>(D6, 1));                             glue_charge(4);
  /* 00BA9A */ m68k_write16(A2, glue_nz<16>(D6)); A2 += 2;                        glue_charge(8);
  /* 00BA9C */ glue_nz<16>(D3);                                                   glue_charge(4);
  /* 00BA9E */ GLUE_BCC_LOCAL(CC_PL, top_in_view);
  // Vertical clip. Top above line 0: the lines B down to 0.
  /* 00BAA0 */ glue_set<16>(D5, glue_add<16>(D5, D3));                            glue_charge(4);
  /* 00BAA2 */ guest_move_d<16>(D0, D2);                                          glue_charge(4);
  /* 00BAA4 */ glue_set<16>(D0, glue_add<16>(D0, 1));                             glue_charge(4);
  /* 00BAA6 */ GLUE_BRA_LOCAL(lines);
top_in_view:
  // Nothing from the clip line on; a bottom at or below it ends above it.
  /* 00BAA8 */ glue_set<16>(D5, glue_sub<16>(D5, D3));                            glue_charge(4);
  /* 00BAAA */ glue_cmp<16>(D3, m68k_read16(A3V(actor_clip_line)));               glue_charge(12);
  /* 00BAAE */ GLUE_BCC_LOCAL(CC_GE, leave);
  /* 00BAB2 */ glue_cmp<16>(D2, m68k_read16(A3V(actor_clip_line)));               glue_charge(12);
  /* 00BAB6 */ GLUE_BCC_LOCAL(CC_LT, lines);
  /* 00BAB8 */ guest_move_d<16>(D2, m68k_read16(A3V(actor_clip_line)));           glue_charge(12);
  /* 00BABC */ glue_set<16>(D2, glue_sub<16>(D2, 1));                             glue_charge(4);
  /* 00BABE */ guest_move_d<16>(D0, D2);                                          glue_charge(4);
  /* 00BAC0 */ glue_set<16>(D0, glue_sub<16>(D0, D3));                            glue_charge(4);
  /* 00BAC2 */ glue_set<16>(D5, glue_sub<16>(D5, D3));                            glue_charge(4);
lines:
  // The entries of line B; the vertical word row base - screen line of B,
  // the horizontal word X + 128; N - 1 lines more.
  /* 00BAC4 */ guest_move_d<16>(D6, D2);                                          glue_charge(4);
  /* 00BAC6 */ glue_set<16>(D6, glue_add<16>(D6, D6));                            glue_charge(4);
  /* 00BAC8 */ glue_set<16>(D6, glue_add<16>(D6, D6));                            glue_charge(4);
  /* 00BACA */ A4 += glue_sext16(D6);                                             glue_charge(8);
  /* 00BACC */ glue_set<16>(D6, glue_add<16>(D6, D6));                            glue_charge(4);
  /* 00BACE */ A1 += glue_sext16(D6);                                             glue_charge(8);
  /* 00BAD0 */ glue_set<16>(D2, glue_add<16>(D2, D7));                            glue_charge(4);
  /* 00BAD2 */ glue_set<16>(D4, glue_sub<16>(D4, D2));                            glue_charge(4);
  /* 00BAD4 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                             glue_charge(4);
  /* 00BAD6 */ glue_set<16>(D1, glue_add<16>(D1, 0x0080));                        glue_charge(8);
  /* 00BADA */ glue_nz<16>(D0);                                                   glue_charge(4);
  /* 00BADC */ GLUE_BCC_LOCAL(CC_MI, leave);
  // ST: the flags keep their values.
  /* 00BAE0 */ m68k_read8(A3V(actor_drawn)); m68k_write8(A3V(actor_drawn), 0xFF); glue_charge(16);
line:
  /* 00BAE4 */ m68k_write16(A1, glue_nz<16>(D4));                                 glue_charge(8);
  /* 00BAE6 */ A1 -= 8;                                                           glue_charge(8);
  /* 00BAE8 */ m68k_write16(A4, glue_nz<16>(D1));                                 glue_charge(8);
  /* 00BAEA */ A4 -= 4;                                                           glue_charge(8);
  /* 00BAEC */ glue_set<16>(D4, glue_add<16>(D4, 1));                             glue_charge(4);
  /* 00BAEE */ GLUE_DBRA(0, line);
  // The band row of W.
  /* 00BAF2 */ glue_swap(D4);                                                     glue_charge(4);
  /* 00BAF4 */ GLUE_BSR_W(00BAF4, 00BBC6);
  // Phase 2, the posts: pairs at x - w and x + w from y - 1 upward, a step
  // apart, the last pair one step above T.
  /* 00BAF8 */ A2 = gram::band_actor_state;                                       glue_charge(12);
  /* 00BAFE */ guest_move_d<16>(D7, m68k_read16(A2)); A2 += 2;                    glue_charge(8);
  /* 00BB00 */ guest_move_d<16>(D0, m68k_read16(A2)); A2 += 2;                    glue_charge(8);
  /* 00BB02 */ guest_move_d<16>(D5, m68k_read16(A2)); A2 += 2;                    glue_charge(8);
  /* 00BB04 */ guest_move_d<16>(D2, m68k_read16(A2)); A2 += 2;                    glue_charge(8);
  /* 00BB06 */ guest_move_d<16>(D6, m68k_read16(A2)); A2 += 2;                    glue_charge(8);
  /* 00BB08 */ A0 = kPostSteps;                                                   glue_charge(12);
  /* 00BB0E */ guest_move_d<16>(D4, D7);                                          glue_charge(4);
  /* 00BB10 */ glue_set<16>(D4, glue_add<16>(D4, D4));                            glue_charge(4);
  /* 00BB12 */ guest_move_d<16>(D4, m68k_read16(A0 + glue_sext16(D4)));           glue_charge(14);
  /* 00BB16 */ m68k_write16(A3V(view_tile_select), glue_nz<16>(kDrawPart));       glue_charge(16);
  /* 00BB1C */ A1 = m68k_read32(A3VO(actor_part_table, 4 * 0x100));               glue_charge(16);
  /* 00BB20 */ guest_move_d<16>(D3, D2);                                          glue_charge(4);
  /* 00BB22 */ glue_set<16>(D2, glue_add<16>(D2, D6));                            glue_charge(4);
  endless = column_loop_endless(uint16_t(D2), uint16_t(D3), uint16_t(D4));
post_head:
  /* 00BB24 */ glue_cmp<16>(D2, D3);                                              glue_charge(4);
  /* 00BB26 */ GLUE_BCC_LOCAL(CC_LE, leave);
  /* 00BB28 */ guest_move_d<16>(D1, D2);                                          glue_charge(4);
  /* 00BB2A */ glue_set<16>(D1, glue_sub<16>(D1, D4));                            glue_charge(4);
  /* 00BB2C */ glue_cmp<16>(D1, D3);                                              glue_charge(4);
  /* 00BB2E */ GLUE_BCC_LOCAL(CC_GT, pair);
  // The last pair at T + s.
  /* 00BB30 */ guest_move_d<16>(D2, D3);                                          glue_charge(4);
  /* 00BB32 */ glue_set<16>(D2, glue_add<16>(D2, D4));                            glue_charge(4);
  /* 00BB34 */ guest_move_d<16>(D1, D5);                                          glue_charge(4);
  /* 00BB36 */ glue_set<16>(D1, glue_sub<16>(D1, D0));                            glue_charge(4);
  /* 00BB38 */ A7 = glue_movem_predec(kSaveD0A4, A7, 1);                          glue_charge(112);
  /* 00BB3C */ GLUE_BSR_W(00BB3C, 00B584);
  /* 00BB40 */ A7 = glue_movem_load(kLoadD0A4, A7, 1);                            glue_charge(116);
  /* 00BB44 */ guest_move_d<16>(D1, D5);                                          glue_charge(4);
  /* 00BB46 */ glue_set<16>(D1, glue_add<16>(D1, D0));                            glue_charge(4);
  /* 00BB48 */ GLUE_BSR_W(00BB48, 00B584);
  /* 00BB4C */ GLUE_BRA_LOCAL(leave);
pair:
  /* 00BB4E */ guest_move_d<16>(D1, D5);                                          glue_charge(4);
  /* 00BB50 */ glue_set<16>(D1, glue_sub<16>(D1, D0));                            glue_charge(4);
  /* 00BB52 */ A7 = glue_movem_predec(kSaveD0A4, A7, 1);                          glue_charge(112);
  /* 00BB56 */ GLUE_BSR_W(00BB56, 00B584);
  /* 00BB5A */ A7 = glue_movem_load(kLoadD0A4, A7, 1);                            glue_charge(116);
  /* 00BB5E */ guest_move_d<16>(D1, D5);                                          glue_charge(4);
  /* 00BB60 */ glue_set<16>(D1, glue_add<16>(D1, D0));                            glue_charge(4);
  /* 00BB62 */ A7 = glue_movem_predec(kSaveD0A4, A7, 1);                          glue_charge(112);
  /* 00BB66 */ GLUE_BSR_W(00BB66, 00B584);
  /* 00BB6A */ A7 = glue_movem_load(kLoadD0A4, A7, 1);                            glue_charge(116);
  /* 00BB6E */ glue_set<16>(D2, glue_sub<16>(D2, D4));                            glue_charge(4);
  if (endless) glue_wait_loop_yield();  // never ends: yield every pass
  /* 00BB70 */ GLUE_BRA_LOCAL(post_head);
leave:
  /* 00BB72 */ A7 = glue_movem_load(kLoadD0A2, A7, 1);                            glue_charge(100);
  /* 00BB76 */ GLUE_RTS(0);
}

// In: D4.w W, the band's visible half width; current_player_ptr and
// current_player_index. Out: the record's band_row (64 name words) and the
// first long of its pattern records 0 and 1. D5-D7 and A3-A7 kept.
void func_00BBC6() {
  GLUE_ENTER();
  {
    const SpriteSpan s = span_begin(3, 24);
    /* 00BBC6 */ guest_move_d<16>(D0, D4);                                        span_step(s, 4);
    /* 00BBC8 */ D4 = glue_nz<32>(0xBBBBBBBB);                                    span_step(s, 12);
    /* 00BBCE */ A2 = kPartialP2;                                                 span_step(s, 8);
    span_end(s);
  }
  /* 00BBD2 */ A0 = m68k_read32(A3V(current_player_ptr));                         glue_charge(16);
  /* 00BBD6 */ glue_nz<16>(m68k_read16(A3V(current_player_index)));               glue_charge(12);
  /* 00BBDA */ GLUE_BCC_LOCAL(CC_NE, base);
  {
    const SpriteSpan s = span_begin(2, 20);
    /* 00BBDC */ D4 = glue_nz<32>(0xAAAAAAAA);                                    span_step(s, 12);
    /* 00BBE2 */ A2 = kPartialP1;                                                 span_step(s, 8);
    span_end(s);
  }
base:
  {
    const SpriteSpan s = span_begin(2, 16);
    /* 00BBE6 */ A0 += gram::band_row;                                            span_step(s, 8);
    /* 00BBEA */ glue_cmp<16>(D0, 0x01FF);                                        span_step(s, 8);
    span_end(s);
  }
  // Widths of 256 and more that the signed compare lets through (256 to 511,
  // and negative words) would overrun the left half and run the blank fill
  // through all of work RAM: they take the full row, as wider ones do.
  {
    const bool overrun = (D0 & 0xFFFF) >= 0x0100;
    /* 00BBEE */ GLUE_BCC_LOCAL(CC_GT, full);
    if (overrun) goto full;
  }
  // Built row: full cells, the partial cell, blanks, the mirrored right half.
  {
    const SpriteSpan s = span_begin(4, 28);
    /* 00BBF2 */ A1 = A0 + gram::band_pattern_records - gram::band_row;           span_step(s, 8);
    /* 00BBF6 */ guest_move_d<16>(D1, 32);                                        span_step(s, 8);
    /* 00BBFA */ guest_move_d<16>(D2, D0);                                        span_step(s, 4);
    /* 00BBFC */ guest_move_d<16>(D3, kFullCell);                                 span_step(s, 8);
    span_end(s);
  }
  /* 00BC00 */ glue_set<16>(D0, glue_lsr<16>(D0, 3));                             glue_charge(12);
  /* 00BC02 */ GLUE_BCC_LOCAL(CC_EQ, partial);
  /* 00BC04 */ m68k_write32(A1, glue_nz<32>(D4));                                 glue_charge(12);
  /* 00BC06 */ A1 += 12;                                                          glue_charge(8);
  /* 00BC0A */ glue_set<16>(D0, glue_sub<16>(D0, 1));                             glue_charge(4);
cell:
  /* 00BC0C */ m68k_write16(A0, glue_nz<16>(D3)); A0 += 2;                        glue_charge(8);
  /* 00BC0E */ glue_set<16>(D1, glue_sub<16>(D1, 1));                             glue_charge(4);
  /* 00BC10 */ GLUE_DBRA(0, cell);
  /* 00BC14 */ glue_set<16>(D3, glue_add<16>(D3, 1));                             glue_charge(4);
partial:
  /* 00BC16 */ glue_set<16>(D2, glue_nz<16>(D2 & 7));                             glue_charge(8);
  /* 00BC1A */ GLUE_BCC_LOCAL(CC_EQ, blank);
  /* 00BC1C */ glue_set<16>(D2, glue_sub<16>(D2, 1));                             glue_charge(4);
  /* 00BC1E */ glue_set<16>(D2, glue_lsl<16>(D2, 2));                             glue_charge(10);
  /* 00BC20 */ m68k_write32(A1, glue_nz<32>(m68k_read32(A2 + glue_sext16(D2))));  glue_charge(26);
  /* 00BC24 */ A1 += 12;                                                          glue_charge(8);
  /* 00BC28 */ m68k_write16(A0, glue_nz<16>(D3)); A0 += 2;                        glue_charge(8);
  /* 00BC2A */ glue_set<16>(D1, glue_sub<16>(D1, 1));                             glue_charge(4);
  /* 00BC2C */ GLUE_BCC_LOCAL(CC_EQ, mirror);
blank:
  {
    const SpriteSpan s = span_begin(2, 12);
    /* 00BC2E */ guest_move_d<16>(D3, kBlankCell);                                span_step(s, 8);
    /* 00BC32 */ glue_set<16>(D1, glue_sub<16>(D1, 1));                           span_step(s, 4);
    span_end(s);
  }
blank_word:
  /* 00BC34 */ m68k_write16(A0, glue_nz<16>(D3)); A0 += 2;                        glue_charge(8);
  /* 00BC36 */ GLUE_DBRA(1, blank_word);
mirror:
  {
    const SpriteSpan s = span_begin(2, 16);
    /* 00BC3A */ A1 = A0;                                                         span_step(s, 4);
    /* 00BC3C */ D1 = glue_nz<32>(kFlipBits);                                     span_step(s, 12);
    span_end(s);
  }
  // Sixteen units, 8 bytes apart: word 32 + k is word 31 - k with bit 11 toggled.
  for (int unit = 0; unit < 16; unit++) {
    /* 00BC42 */ A0 -= 4; D0 = glue_nz<32>(m68k_read32(A0));                     glue_charge(14);
    {
      const SpriteSpan s = span_begin(2, 12);
      /* 00BC44 */ D0 = glue_nz<32>(D0 ^ D1);                                     span_step(s, 8);
      /* 00BC46 */ glue_swap(D0);                                                 span_step(s, 4);
      span_end(s);
    }
    /* 00BC48 */ m68k_write32(A1, glue_nz<32>(D0)); A1 += 4;                      glue_charge(12);
  }
  /* 00BCC2 */ GLUE_RTS(0);
full:
  // Full row: 64 full cells, the fill long in pattern record 0.
  {
    const SpriteSpan s = span_begin(7, 40);
    /* 00BCC4 */ guest_move_d<16>(D0, kFullCell);                                 span_step(s, 8);
    /* 00BCC8 */ glue_swap(D0);                                                   span_step(s, 4);
    /* 00BCCA */ guest_move_d<16>(D0, kFullCell);                                 span_step(s, 8);
    /* 00BCCE */ D1 = glue_nz<32>(D0);                                            span_step(s, 4);
    /* 00BCD0 */ D2 = glue_nz<32>(D0);                                            span_step(s, 4);
    /* 00BCD2 */ D3 = glue_nz<32>(D0);                                            span_step(s, 4);
    /* 00BCD4 */ A0 += gram::band_pattern_records - gram::band_row;               span_step(s, 8);
    span_end(s);
  }
  /* 00BCD8 */ m68k_write32(A0, glue_nz<32>(D4));                                 glue_charge(12);
  // Eight block stores of 16 bytes, 4 bytes apart.
  for (int block = 0; block < 8; block++) {
    /* 00BCDA */ A0 = glue_movem_predec(kSaveD0D3, A0, 1);                        glue_charge(40);
  }
  /* 00BCFA */ GLUE_RTS(0);
}
