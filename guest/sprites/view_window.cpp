// View tile window drivers, one per player, run for each window event of the
// view pass: the event word is split into view_offset_word, view_tile_select
// and actor_base_word; a negative view event table word drops the event; an
// event for another player (or none) makes only a descriptor request; a
// non-zero high byte shows the window as sprites, with the pattern block of
// PlayerRecord +54 requested from the upload only when its frame code
// differs from the player's last; else the record chooses a descriptor
// request or one of the three view mode entries.
#include "guest/sprites/sprites.h"
#include "guest/guest_ops.h"
#include "guest/sprites/span.h"

namespace {

constexpr uint32_t kP1 = gram::player1_record;
constexpr uint32_t kP2 = gram::player2_record;
constexpr uint32_t kPatternBlocks = 0x0E3064;  // ROM: the window's $400-byte pattern blocks
constexpr uint32_t kBlockTable = 0x00A854;     // ROM: 16 x {frame code - $20, block offset}

// The event's fields: D0/D1/D2 split, view_event_pos, D2 = frac, D1 = arg,
// A0 = the view event table, D6 = 2 x position, D7 = the table word (steps
// 4-9 after the offset store).
void event_fields() {
  {
    const SpriteSpan s = span_begin(2, 12);
    guest_move_d<16>(D2, D1);                                                  span_step(s, 4);
    glue_set<16>(D1, glue_nz<16>(D1 & 3));                                     span_step(s, 8);
    span_end(s);
  }
  m68k_write16(A3V(view_tile_select), glue_nz<16>(D1));                        glue_charge(12);
  glue_set<16>(D2, glue_nz<16>(D2 & 0xFF00));                                  glue_charge(8);
  m68k_write16(A3V(actor_base_word), glue_nz<16>(D2));                         glue_charge(12);
  guest_move_d<16>(D0, m68k_read16(A3V(window_event_pos)));                    glue_charge(12);
  m68k_write16(A3V(view_event_pos), glue_nz<16>(D0));                          glue_charge(12);
  guest_move_d<16>(D2, m68k_read16(A3V(window_event_frac)));                   glue_charge(12);
  guest_move_d<16>(D1, m68k_read16(A3V(window_event_arg)));                    glue_charge(12);
  A0 = m68k_read32(A3V(road_sub_d_ptr));                                       glue_charge(16);
  {
    const SpriteSpan s = span_begin(2, 8);
    guest_move_d<16>(D6, D0);                                                  span_step(s, 4);
    glue_set<16>(D6, glue_add<16>(D6, D6));                                    span_step(s, 4);
    span_end(s);
  }
  guest_move_d<16>(D7, m68k_read16(A0 + glue_sext16(D6)));                     glue_charge(14);
}

// The pattern block of PlayerRecord +54: A1 := its address, D0.w := its frame
// code; view_frame_code := the last code (in D1). Ends with the compare.
template <uint32_t P>
void pattern_block(uint32_t last_code) {
  guest_move_d<16>(D0, m68k_read16(at3<P + gram::pr_vertical_speed>()));       glue_charge(12);
  glue_set<16>(D0, glue_asr<16>(D0, 6));                                       glue_charge(18);
  {
    const SpriteSpan s = span_begin(3, 32);
    glue_set<16>(D0, glue_nz<16>(D0 & 0x003C));                                span_step(s, 8);
    A1 = kPatternBlocks;                                                       span_step(s, 12);
    A0 = kBlockTable;                                                          span_step(s, 12);
    span_end(s);
  }
  A1 += glue_sext16(m68k_read16(A0 + glue_sext16(D0) + 2));                    glue_charge(18);
  guest_move_d<16>(D0, m68k_read16(A0 + glue_sext16(D0)));                     glue_charge(14);
  glue_set<16>(D0, glue_add<16>(D0, 0x0020));                                  glue_charge(8);
  guest_move_d<16>(D1, m68k_read16(last_code));                                glue_charge(12);
  m68k_write16(A3V(view_frame_code), glue_nz<16>(D1));                         glue_charge(12);
  glue_cmp<16>(D0, D1);                                                        glue_charge(4);
}

// A new frame code: stored twice, and the block's DMA source registers
// $95ss $96ss $97ss written at `record` (A1 left past them).
void pattern_dma(uint32_t last_code, uint32_t record) {
  m68k_write16(last_code, glue_nz<16>(D0));                                    glue_charge(12);
  m68k_write16(A3V(view_frame_code), glue_nz<16>(D0));                         glue_charge(12);
  D1 = glue_nz<32>(A1);                                                        glue_charge(4);
  D1 = glue_lsr<32>(D1, 1);                                                    glue_charge(10);
  {
    const SpriteSpan s = span_begin(3, 16);
    guest_move_d<16>(D0, 0x9500);                                              span_step(s, 8);
    guest_move_d<8>(D0, D1);                                                   span_step(s, 4);
    glue_swap(D0);                                                             span_step(s, 4);
    span_end(s);
  }
  D1 = glue_lsr<32>(D1, 8);                                                    glue_charge(24);
  {
    const SpriteSpan s = span_begin(2, 12);
    guest_move_d<16>(D0, 0x9600);                                              span_step(s, 8);
    guest_move_d<8>(D0, D1);                                                   span_step(s, 4);
    span_end(s);
  }
  D1 = glue_lsr<32>(D1, 8);                                                    glue_charge(24);
  {
    const SpriteSpan s = span_begin(3, 24);
    glue_set<16>(D1, glue_nz<16>(D1 & 0x007F));                                span_step(s, 8);
    glue_set<16>(D1, glue_nz<16>(D1 | 0x9700));                                span_step(s, 8);
    A1 = record;                                                               span_step(s, 8);
    span_end(s);
  }
  m68k_write32(A1, glue_nz<32>(D0)); A1 += 4;                                  glue_charge(12);
  m68k_write16(A1, glue_nz<16>(D1)); A1 += 2;                                  glue_charge(8);
}

// D0 = $00E000E8; D1.w := s, the event's high byte >> 2 (signed), negated.
void window_origin() {
  {
    const SpriteSpan s = span_begin(3, 20);
    guest_move_d<16>(D0, 0x00E0);                                              span_step(s, 8);
    glue_swap(D0);                                                             span_step(s, 4);
    guest_move_d<16>(D0, 0x00E8);                                              span_step(s, 8);
    span_end(s);
  }
  guest_move_d<16>(D1, m68k_read16(A3V(actor_base_word)));                     glue_charge(12);
  glue_set<16>(D1, glue_asr<16>(D1, 8));                                       glue_charge(22);
  glue_set<16>(D1, glue_asr<16>(D1, 2));                                       glue_charge(10);
}

}  // namespace

// Player 1's driver.
void func_00A544() {
  GLUE_ENTER();
  // Event split and gate.
  /* 00A544 */ guest_move_d<16>(D0, m68k_read16(A3V(window_event_word)));      glue_charge(12);
  {
    const SpriteSpan s = span_begin(2, 8);
    /* 00A548 */ guest_move_d<16>(D1, D0);                                     span_step(s, 4);
    /* 00A54A */ glue_ext_w(D0);                                               span_step(s, 4);
    span_end(s);
  }
  /* 00A54C */ m68k_write16(A3V(actor_column_bias), glue_nz<16>(D0));          glue_charge(12);
  /* 00A550 */ m68k_write16(A3V(actor_column_bias), glue_nz<16>(m68k_read16(A3V(actor_column_bias)) & 0xFFFC));  glue_charge(20);
  /* 00A556 */ event_fields();
  /* 00A584 */ GLUE_BCC_LOCAL(CC_MI, done);
  // Select test.
  /* 00A588 */ glue_nz<16>(m68k_read16(A3V(view_tile_select)));                glue_charge(12);
  /* 00A58C */ GLUE_BCC_LOCAL(CC_NE, request);
  /* 00A590 */ clr_w<gram::view_window_pattern_dma>();
  /* 00A594 */ glue_nz<16>(m68k_read16(A3V(actor_base_word)));                 glue_charge(12);
  /* 00A598 */ GLUE_BCC_LOCAL(CC_EQ, mode);
  // Sprite window.
  /* 00A59C */ clr_w<gram::view_pattern_request>();
  /* 00A5A0 */ pattern_block<kP1>(A3V(last_view_frame_code));
  /* 00A5CC */ GLUE_BCC_LOCAL(CC_EQ, same_block);
  /* 00A5D0 */ pattern_dma(A3V(last_view_frame_code), A3V(view_window_pattern_dma));
same_block:
  /* 00A5FE */ window_origin();
  {
    const SpriteSpan s = span_begin(2, 12);
    /* 00A610 */ glue_set<16>(D1, glue_neg<16>(D1));                           span_step(s, 4);
    /* 00A612 */ guest_move_d<16>(D2, 0x014E);                                 span_step(s, 8);
    span_end(s);
  }
  /* 00A616 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                 glue_charge(12);
  /* 00A61A */ GLUE_BCC_LOCAL(CC_EQ, one_player);
  /* 00A61C */ guest_move_d<16>(D2, 0x00E6);                                   glue_charge(8);
one_player:
  {
    const SpriteSpan s = span_begin(6, 32);
    /* 00A620 */ glue_set<16>(D1, glue_add<16>(D1, D2));                       span_step(s, 4);
    /* 00A622 */ glue_swap(D1);                                                span_step(s, 4);
    /* 00A624 */ guest_move_d<16>(D1, D2);                                     span_step(s, 4);
    /* 00A626 */ guest_move_d<16>(D2, 0x0112);                                 span_step(s, 8);
    /* 00A62A */ glue_swap(D2);                                                span_step(s, 4);
    /* 00A62C */ guest_move_d<16>(D2, 0x0126);                                 span_step(s, 8);
    span_end(s);
  }
  /* 00A630 */ GLUE_BSR_W(00A630, 00A796);
  /* 00A634 */ GLUE_BRA_LOCAL(done);
mode:
  // Mode choice.
  /* 00A638 */ glue_nz<16>(m68k_read16(at3<kP1 + gram::pr_view_flags>()));     glue_charge(12);
  /* 00A63C */ GLUE_BCC_LOCAL(CC_NE, request);
  /* 00A63E */ glue_cmp<16>(m68k_read16(at3<kP1 + gram::pr_status>()), 2);      glue_charge(16);
  /* 00A644 */ GLUE_BCC_LOCAL(CC_EQ, request_and_clear);
  /* 00A646 */ glue_cmp<8>(m68k_read8(A3V(race_start_state)), 12);             glue_charge(16);
  /* 00A64C */ GLUE_BCC_LOCAL(CC_EQ, request);
  /* 00A64E */ guest_move_d<16>(D0, m68k_read16(at3<kP1 + gram::pr_sequence_b>()));  glue_charge(12);
  /* 00A652 */ GLUE_BCC(CC_NE, 00A940);
  /* 00A656 */ guest_move_d<16>(D0, m68k_read16(at3<kP1 + gram::pr_sequence_a>()));  glue_charge(12);
  /* 00A65A */ GLUE_BCC(CC_NE, 00AB02);
  /* 00A65E */ GLUE_BRA(00AE7A);
request:
  /* 00A662 */ GLUE_BSR_W(00A662, 00AFC2);
done:
  /* 00A666 */ GLUE_RTS(0);
request_and_clear:
  /* 00A668 */ GLUE_BSR_W(00A668, 00AFC2);
  /* 00A66C */ GLUE_BRA(00A8E8);
}

// Player 2's driver.
void func_00A670() {
  GLUE_ENTER();
  // Event split and gate.
  /* 00A670 */ guest_move_d<16>(D0, m68k_read16(A3V(window_event_word)));      glue_charge(12);
  {
    const SpriteSpan s = span_begin(3, 16);
    /* 00A674 */ guest_move_d<16>(D1, D0);                                     span_step(s, 4);
    /* 00A676 */ glue_ext_w(D0);                                               span_step(s, 4);
    /* 00A678 */ glue_set<16>(D0, glue_nz<16>(D0 & 0xFFFC));                   span_step(s, 8);
    span_end(s);
  }
  /* 00A67C */ m68k_write16(A3V(actor_column_bias), glue_nz<16>(D0));          glue_charge(12);
  /* 00A680 */ event_fields();
  /* 00A6AE */ GLUE_BCC_LOCAL(CC_MI, done);
  // Select test.
  /* 00A6B2 */ glue_cmp<16>(m68k_read16(A3V(view_tile_select)), 1);           glue_charge(16);
  /* 00A6B8 */ GLUE_BCC_LOCAL(CC_NE, request);
  /* 00A6BC */ clr_w<gram::view_pattern_request_p2>();
  /* 00A6C0 */ clr_w<gram::view_window_pattern_dma_p2>();
  /* 00A6C4 */ glue_nz<16>(m68k_read16(A3V(actor_base_word)));                 glue_charge(12);
  /* 00A6C8 */ GLUE_BCC_LOCAL(CC_EQ, mode);
  // Sprite window.
  /* 00A6CC */ pattern_block<kP2>(A3V(last_view_frame_code_p2));
  /* 00A6F8 */ GLUE_BCC_LOCAL(CC_EQ, same_block);
  /* 00A6FC */ pattern_dma(A3V(last_view_frame_code_p2), A3V(view_window_pattern_dma_p2));
same_block:
  /* 00A72A */ window_origin();
  {
    const SpriteSpan s = span_begin(8, 44);
    /* 00A73C */ glue_set<16>(D1, glue_neg<16>(D1));                           span_step(s, 4);
    /* 00A73E */ guest_move_d<16>(D2, 0x014E);                                 span_step(s, 8);
    /* 00A742 */ glue_set<16>(D1, glue_add<16>(D1, D2));                       span_step(s, 4);
    /* 00A744 */ glue_swap(D1);                                                span_step(s, 4);
    /* 00A746 */ guest_move_d<16>(D1, D2);                                     span_step(s, 4);
    /* 00A748 */ guest_move_d<16>(D2, 0x014C);                                 span_step(s, 8);
    /* 00A74C */ glue_swap(D2);                                                span_step(s, 4);
    /* 00A74E */ guest_move_d<16>(D2, 0x0160);                                 span_step(s, 8);
    span_end(s);
  }
  /* 00A752 */ GLUE_BSR_W(00A752, 00A796);
  /* 00A756 */ m68k_write8(A3V(view_tile_dirty_p2), glue_scc(CC_F));           glue_charge(16);
  /* 00A75A */ GLUE_BRA_LOCAL(done);
mode:
  // Mode choice.
  /* 00A75C */ glue_nz<16>(m68k_read16(at3<kP2 + gram::pr_view_flags>()));     glue_charge(12);
  /* 00A760 */ GLUE_BCC_LOCAL(CC_NE, request);
  /* 00A762 */ glue_cmp<16>(m68k_read16(at3<kP2 + gram::pr_status>()), 2);      glue_charge(16);
  /* 00A768 */ GLUE_BCC_LOCAL(CC_EQ, request_and_clear);
  /* 00A76A */ glue_cmp<8>(m68k_read8(A3V(race_start_state)), 12);             glue_charge(16);
  /* 00A770 */ GLUE_BCC_LOCAL(CC_EQ, request);
  /* 00A772 */ guest_move_d<16>(D0, m68k_read16(at3<kP2 + gram::pr_sequence_b>()));  glue_charge(12);
  /* 00A776 */ GLUE_BCC(CC_NE, 00A9B2);
  /* 00A77A */ guest_move_d<16>(D0, m68k_read16(at3<kP2 + gram::pr_sequence_a>()));  glue_charge(12);
  /* 00A77E */ GLUE_BCC(CC_NE, 00AB52);
  /* 00A782 */ GLUE_BSR_W(00A782, 00AE90);
done:
  /* 00A786 */ GLUE_RTS(0);
request:
  /* 00A788 */ GLUE_BSR_W(00A788, 00B008);
  /* 00A78C */ GLUE_RTS(0);
request_and_clear:
  /* 00A78E */ GLUE_BSR_W(00A78E, 00B008);
  /* 00A792 */ GLUE_BRA(00A8E8);
}
