// Banner message start: the priority rule (the lower rank wins; a running
// message of equal or better rank refuses a positive code), the message's
// fields, and for a positive code the DMA request of its 18 tiles from the
// banner picture block to the player's banner tiles. The request is written
// with banner_tiles_left at 0 and made live by storing 18 last, so the
// dashboard flush of a vertical interrupt never sends a half-written request.
// Message 2 first copies a two-tile digit glyph over its picture in
// decomp_buffer. A negative code shows the fixed sprite and never replaces a
// positive message. Started from the race logic of the vertical interrupt
// and, for message 1, from the banner step of the frame body; nothing is
// locked.
#include "guest/dashboard/dashboard.h"
#include "guest/guest_ops.h"
#include "guest/sprites/span.h"

namespace {

// A BannerState field of the player at A4.
inline uint32_t bs(uint32_t field) { return A4 + field; }

}  // namespace

void func_0102DC() {
  GLUE_ENTER();
  // No messages in the $FF183A mode; code 0 starts nothing.
  /* 0102DC */ glue_nz<16>(m68k_read16(A3V(demo_mode)));                                  glue_charge(12);
  /* 0102E0 */ GLUE_BCC_LOCAL(CC_NE, l_out);
  /* 0102E2 */ glue_nz<16>(D0);                                                           glue_charge(4);
  /* 0102E4 */ GLUE_BCC_LOCAL(CC_EQ, l_done);
  /* 0102E8 */ GLUE_BCC_LOCAL(CC_MI, l_negative);
  // Cancel mode, display time and rank of positive code c.
  /* 0102EC */ guest_move_d<16>(D3, D1);                                                  glue_charge(4);
  /* 0102EE */ guest_move_d<16>(D2, D0);                                                  glue_charge(4);
  /* 0102F0 */ glue_set<16>(D2, glue_sub<16>(D2, 1));                                     glue_charge(4);
  /* 0102F2 */ glue_set<16>(D2, glue_add<16>(D2, D2));                                    glue_charge(4);
  /* 0102F4 */ guest_move_d<16>(D2, m68k_read16(banner_rom::display_times + glue_sext16(D2)));  glue_charge(14);
  /* 0102F8 */ glue_set<16>(D1, glue_clr());                                              glue_charge(4);
  /* 0102FA */ glue_cmp<16>(D0, 1);                                                       glue_charge(8);
  /* 0102FE */ GLUE_BCC_LOCAL(CC_EQ, l_rank);
  /* 010300 */ guest_move_d<16>(D1, 2);                                                   glue_charge(8);
  /* 010304 */ glue_cmp<16>(D0, 5);                                                       glue_charge(8);
  /* 010308 */ GLUE_BCC_LOCAL(CC_GE, l_rank);
  /* 01030A */ guest_move_d<16>(D1, 1);                                                   glue_charge(8);
l_rank:
  // A message running (or its tiles on the way) keeps the banner unless the new rank is lower.
  /* 01030E */ glue_nz<16>(m68k_read16(bs(gram::pr_banner_code)));                        glue_charge(12);
  /* 010312 */ GLUE_BCC_LOCAL(CC_EQ, l_start);
  /* 010314 */ glue_cmp<16>(D1, m68k_read16(bs(gram::banner_priority)));                  glue_charge(12);
  /* 010318 */ GLUE_BCC_LOCAL(CC_LT, l_start);
  /* 01031A */ glue_set<16>(D0, glue_clr());                                              glue_charge(4);
l_out:
  /* 01031C */ GLUE_RTS(0);
l_start:
  // The replaced message, the request closed (tiles left 0), the new message.
  /* 01031E */ m68k_write8(bs(gram::banner_prev_code), glue_nz<8>(m68k_read8(bs(gram::pr_banner_code))));  glue_charge(20);
  /* 010324 */ m68k_write16(bs(gram::banner_prev_time), glue_nz<16>(m68k_read16(bs(gram::banner_time))));  glue_charge(20);
  /* 01032A */ m68k_read8(bs(gram::banner_tiles_left)); m68k_write8(bs(gram::banner_tiles_left), glue_clr());  glue_charge(16);
  /* 01032E */ m68k_write8(bs(gram::pr_banner_code), glue_nz<8>(D0));                     glue_charge(12);
  /* 010332 */ m68k_write16(bs(gram::banner_priority), glue_nz<16>(D1));                  glue_charge(12);
  /* 010336 */ m68k_write16(bs(gram::banner_time), glue_nz<16>(D2));                      glue_charge(12);
  /* 01033A */ m68k_write8(bs(gram::banner_cancel_mode), glue_nz<8>(D3));                 glue_charge(12);
  /* 01033E */ m68k_write8(bs(gram::banner_start_position), glue_nz<8>(m68k_read8(bs(gram::pr_race_position + 1))));  glue_charge(20);
  // The player's banner tiles; player 2's message 2 takes its tiles from entry 2 (D2 = 1).
  /* 010344 */ glue_set<16>(D2, glue_clr());                                              glue_charge(4);
  /* 010346 */ glue_cmp<32>(A4, gram::player1_record);                                    glue_charge(14);
  /* 01034C */ GLUE_BCC_LOCAL(CC_NE, l_player2);
  /* 01034E */ m68k_write16(bs(gram::banner_vram_addr), glue_nz<16>(0x3520));             glue_charge(16);
  /* 010354 */ m68k_write16(bs(gram::banner_dma_command), glue_nz<16>(0x7520));           glue_charge(16);
  /* 01035A */ m68k_write16(bs(gram::banner_dma_command + 2), glue_nz<16>(0x0080));       glue_charge(16);
  /* 010360 */ guest_move_d<16>(D5, 0x1A9);                                               glue_charge(8);
  /* 010364 */ GLUE_BRA_LOCAL(l_entry);
l_player2:
  /* 010366 */ m68k_write16(bs(gram::banner_vram_addr), glue_nz<16>(0x3760));             glue_charge(16);
  /* 01036C */ m68k_write16(bs(gram::banner_dma_command), glue_nz<16>(0x7760));           glue_charge(16);
  /* 010372 */ m68k_write16(bs(gram::banner_dma_command + 2), glue_nz<16>(0x0080));       glue_charge(16);
  /* 010378 */ guest_move_d<16>(D5, 0x1BB);                                               glue_charge(8);
  /* 01037C */ glue_cmp<16>(D0, 2);                                                       glue_charge(8);
  /* 010380 */ GLUE_BCC_LOCAL(CC_NE, l_entry);
  /* 010382 */ guest_move_d<16>(D2, 1);                                                   glue_charge(8);
l_entry:
  // c kept on the stack across the entry look-up of entry c - 1 (+ 1).
  /* 010386 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D0));                              glue_charge(8);
  /* 010388 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                                     glue_charge(4);
  /* 01038A */ glue_set<16>(D0, glue_add<16>(D0, D2));                                    glue_charge(4);
  /* 01038C */ GLUE_BSR_W(01038C, 010458);
  // Source S of the entry's first tile and its DMA source registers.
  /* 010390 */ guest_move_d<16>(D1, m68k_read16(A2 + 4));                                 glue_charge(12);
  /* 010394 */ glue_set<16>(D1, glue_nz<16>(D1 & 0x03FF));                                glue_charge(8);
  /* 010398 */ glue_set<16>(D1, glue_lsl<16>(D1, 5));                                     glue_charge(16);
  /* 01039A */ A0 = A1;                                                                   glue_charge(4);
  /* 01039C */ A0 += glue_sext16(D1);                                                     glue_charge(8);
  /* 01039E */ m68k_write32(bs(gram::banner_source), glue_nz<32>(A0));                    glue_charge(16);
  /* 0103A2 */ D1 = glue_nz<32>(A0);                                                      glue_charge(4);
  /* 0103A4 */ D1 = glue_lsr<32>(D1, 1);                                                  glue_charge(10);
  /* 0103A6 */ m68k_write8(bs(gram::banner_dma_src + 1), glue_nz<8>(D1));                 glue_charge(12);
  /* 0103AA */ m68k_write8(bs(gram::banner_dma_src), glue_nz<8>(0x95));                   glue_charge(16);
  /* 0103B0 */ D1 = glue_lsr<32>(D1, 8);                                                  glue_charge(24);
  /* 0103B2 */ m68k_write8(bs(gram::banner_dma_src + 3), glue_nz<8>(D1));                 glue_charge(12);
  /* 0103B6 */ m68k_write8(bs(gram::banner_dma_src + 2), glue_nz<8>(0x96));               glue_charge(16);
  /* 0103BC */ D1 = glue_lsr<32>(D1, 8);                                                  glue_charge(24);
  /* 0103BE */ glue_set<16>(D1, glue_nz<16>(D1 & 0x007F));                                glue_charge(8);
  /* 0103C2 */ glue_set<16>(D1, glue_nz<16>(D1 | 0x9700));                                glue_charge(8);
  /* 0103C6 */ m68k_write16(bs(gram::banner_dma_src_high), glue_nz<16>(D1));              glue_charge(12);
  /* 0103CA */ guest_move_d<16>(D0, m68k_read16(A7)); A7 += 2;                           glue_charge(8);
  // Message 2: digit glyph n (laps left by the track's count) over the first two tiles.
  /* 0103CC */ glue_cmp<16>(D0, 2);                                                       glue_charge(8);
  /* 0103D0 */ GLUE_BCC_LOCAL(CC_NE, l_live);
  /* 0103D4 */ A1 = m68k_read32(gram::track_record_ptr);                                  glue_charge(20);
  /* 0103DA */ glue_set<16>(D1, glue_clr());                                              glue_charge(4);
  /* 0103DC */ guest_move_d<8>(D1, m68k_read8(A1 + 7));                                   glue_charge(12);
  /* 0103E0 */ glue_set<16>(D1, glue_sub<16>(D1, m68k_read16(bs(gram::pr_marker_count)))); glue_charge(12);
  /* 0103E4 */ glue_set<16>(D1, glue_lsl<16>(D1, 6));                                     glue_charge(18);
  /* 0103E6 */ A1 = banner_rom::digit_glyphs;                                             glue_charge(12);
  /* 0103EC */ A1 += glue_sext16(D1);                                                     glue_charge(8);
  /* 0103EE */ for (int i = 0; i < 16; i++) {  // MOVE.L (A1)+,(A0)+, 16 times
    const uint32_t v = glue_nz<32>(m68k_read32(A1));
    A1 += 4;
    m68k_write32(A0, v);
    A0 += 4;                                                                              glue_charge(20);
  }
l_live:
  // The request goes live: the flush sends from the next vertical interrupt on.
  /* 01040E */ m68k_write8(bs(gram::banner_tiles_left), glue_nz<8>(18));                  glue_charge(16);
l_done:
  /* 010414 */ GLUE_RTS(0);
l_negative:
  // A negative code never replaces a positive message (rank below 3).
  /* 010416 */ glue_nz<16>(m68k_read16(bs(gram::pr_banner_code)));                        glue_charge(12);
  /* 01041A */ GLUE_BCC_LOCAL(CC_EQ, l_neg_start);
  /* 01041C */ glue_cmp<16>(m68k_read16(bs(gram::banner_priority)), 3);                   glue_charge(16);
  /* 010422 */ GLUE_BCC_LOCAL(CC_GE, l_neg_start);
  /* 010424 */ GLUE_RTS(0);
l_neg_start:
  /* 010426 */ m68k_write8(bs(gram::banner_prev_code), glue_nz<8>(m68k_read8(bs(gram::pr_banner_code))));  glue_charge(20);
  /* 01042C */ m68k_write16(bs(gram::banner_prev_time), glue_nz<16>(m68k_read16(bs(gram::banner_time))));  glue_charge(20);
  /* 010432 */ m68k_read8(bs(gram::banner_tiles_left)); m68k_write8(bs(gram::banner_tiles_left), glue_clr());  glue_charge(16);
  /* 010436 */ m68k_write8(bs(gram::pr_banner_code), glue_nz<8>(D0));                     glue_charge(12);
  /* 01043A */ m68k_write16(bs(gram::banner_priority), glue_nz<16>(3));                   glue_charge(16);
  /* 010440 */ m68k_write16(bs(gram::banner_time), glue_nz<16>(30));                      glue_charge(16);
  // Replacing a negative message that still had time keeps its sprite shown.
  /* 010446 */ glue_nz<8>(m68k_read8(bs(gram::banner_prev_code)));                        glue_charge(12);
  /* 01044A */ GLUE_BCC_LOCAL(CC_PL, l_hide);
  /* 01044C */ glue_nz<16>(m68k_read16(bs(gram::banner_prev_time)));                      glue_charge(12);
  /* 010450 */ GLUE_BCC_LOCAL(CC_NE, l_neg_done);
l_hide:
  /* 010452 */ m68k_read8(bs(gram::banner_hud_sent)); m68k_write8(bs(gram::banner_hud_sent), glue_clr());  glue_charge(16);
l_neg_done:
  /* 010456 */ GLUE_RTS(0);
}

// Entry D0.w of the banner picture block: A0 the block, A1 its tile area, A2
// the entry's first BannerSprite record, D0.w its record count, D1.w = 2i
// (the entry offset 6i + 8 formed in 16 bits, used as a signed index).
void func_010458() {
  GLUE_ENTER();
  {
    const SpriteSpan s = span_begin(2, 16);
    /* 010458 */ A0 = gram::decomp_buffer;                                                span_step(s, 12);
    /* 01045E */ A1 = A0;                                                                 span_step(s, 4);
    span_end(s);
  }
  /* 010460 */ A1 += m68k_read32(A0 + banner_block::tile_area);                           glue_charge(18);
  {
    const SpriteSpan s = span_begin(6, 24);
    /* 010464 */ glue_set<16>(D0, glue_add<16>(D0, D0));                                  span_step(s, 4);
    /* 010466 */ guest_move_d<16>(D1, D0);                                                span_step(s, 4);
    /* 010468 */ glue_set<16>(D0, glue_add<16>(D0, D0));                                  span_step(s, 4);
    /* 01046A */ glue_set<16>(D0, glue_add<16>(D0, D1));                                  span_step(s, 4);
    /* 01046C */ glue_set<16>(D0, glue_add<16>(D0, 8));                                   span_step(s, 4);
    /* 01046E */ A2 = A0;                                                                 span_step(s, 4);
    span_end(s);
  }
  /* 010470 */ A2 += m68k_read32(A0 + glue_sext16(D0) + 2);                               glue_charge(20);
  /* 010474 */ guest_move_d<16>(D0, m68k_read16(A0 + glue_sext16(D0)));                   glue_charge(14);
  /* 010478 */ GLUE_RTS(0);
}
