// Object passes and actor requests: each view's object pass takes the kind
// from the high byte of view_object_word, resolves a track object for kinds
// $81 and $86 (index not checked against track_object_count), and unless the
// view object table's word at the cursor is negative calls its player's actor
// request. A request copies the player's three view words into the request
// words, picks the kind's part record, marks the band kinds ($F8 $F9 $FC $FD)
// and kind $8A in PlayerRecord +722 and +738 with a draw request, and jumps to
// the actor builder, whose RTS returns to the request's caller. The
// descriptor requests hand the builder a record of the descriptor list.
#include "guest/actors/actors.h"
#include "guest/sprites/sprites.h"
#include "guest/guest_ops.h"
#include "guest/sprites/span.h"

namespace {

constexpr uint32_t kP1 = gram::player1_record;
constexpr uint32_t kP2 = gram::player2_record;

// The viewing player's +114, +128 and +124 into the request words: three
// memory-to-memory moves.
template <uint32_t P>
void request_words() {
  m68k_write16(at3<gram::actor_line_count>(), glue_nz<16>(m68k_read16(at3<P + gram::pr_line_count>())));        glue_charge(20);
  m68k_write16(at3<gram::actor_viewer_lateral>(), glue_nz<16>(m68k_read16(at3<P + gram::pr_view_lateral>())));  glue_charge(20);
  m68k_write32(at3<gram::actor_request_long>(), glue_nz<32>(m68k_read32(at3<P + gram::pr_view_position>())));   glue_charge(28);
}

// The descriptor whose number is view_tile_select's low bits: A1 + 10 x n,
// then D4.w := actor_base_word, actor_kind cleared, mode 5.
void descriptor_select() {
  guest_move_d<16>(D4, m68k_read16(A3V(view_tile_select)));                    glue_charge(12);
  {
    const SpriteSpan s = span_begin(6, 40);
    glue_set<16>(D4, glue_nz<16>(D4 & 3));                                     span_step(s, 8);
    glue_set<16>(D4, glue_add<16>(D4, D4));                                    span_step(s, 4);
    A1 += glue_sext16(D4);                                                     span_step(s, 8);
    glue_set<16>(D4, glue_add<16>(D4, D4));                                    span_step(s, 4);
    A1 += glue_sext16(D4);                                                     span_step(s, 8);
    A1 += glue_sext16(D4);                                                     span_step(s, 8);
    span_end(s);
  }
  guest_move_d<16>(D4, m68k_read16(A3V(actor_base_word)));                     glue_charge(12);
  m68k_read16(A3V(actor_kind)); m68k_write16(A3V(actor_kind), glue_clr());     glue_charge(16);
  m68k_write16(A3V(actor_height_shift), glue_nz<16>(5));                       glue_charge(16);
}

// Head of an actor request: the words, A1 := the kind's part record,
// view_tile_select := $FFFF.
template <uint32_t P>
void actor_head() {
  request_words<P>();
  guest_move_d<16>(D6, m68k_read16(A3V(actor_kind)));                          glue_charge(12);
  glue_set<16>(D6, glue_add<16>(D6, D6));                                      glue_charge(4);
  glue_set<16>(D6, glue_add<16>(D6, D6));                                      glue_charge(4);
  A1 = A3V(actor_part_slots);                                                  glue_charge(8);
  A1 = m68k_read32(A1 + glue_sext16(D6));                                      glue_charge(18);
  m68k_write16(A3V(view_tile_select), glue_nz<16>(0xFFFF));                    glue_charge(16);
}

// actor_kind compared with an immediate (read anew each time).
void kind_is(uint32_t kind) {
  glue_cmp<16>(m68k_read16(A3V(actor_kind)), kind);                            glue_charge(16);
}

// A band kind: bit 1 of +722, A1 pushed, +738 := the colour word.
template <uint32_t P>
void band_flags(uint16_t colour) {
  const uint32_t flags = at3<P + gram::pr_view_flags>();
  m68k_write8(flags, glue_nz<8>(m68k_read8(flags) | 2));                       glue_charge(20);
  A7 -= 4; m68k_write32(A7, A1);                                               glue_charge(12);
  m68k_write16(at3<P + gram::pr_colour>(), glue_nz<16>(colour));               glue_charge(16);
}

// Kind $8A: bit 0 of +722, A1 pushed, +738 := the track's colour table word
// at view_object_cursor >> 3.
template <uint32_t P>
void colour_flags() {
  const uint32_t flags = at3<P + gram::pr_view_flags>();
  m68k_write8(flags, glue_nz<8>(m68k_read8(flags) | 1));                       glue_charge(20);
  A7 -= 4; m68k_write32(A7, A1);                                               glue_charge(12);
  A1 = m68k_read32(A3V(track_record_ptr));                                     glue_charge(16);
  A1 = m68k_read32(A1 + 0x84);                                                 glue_charge(16);
  guest_move_d<16>(D3, m68k_read16(A3V(view_object_cursor)));                  glue_charge(12);
  glue_set<16>(D3, glue_lsr<16>(D3, 3));                                       glue_charge(12);
  glue_set<16>(D3, glue_add<16>(D3, D3));                                      glue_charge(4);
  m68k_write16(at3<P + gram::pr_colour>(), glue_nz<16>(m68k_read16(A1 + glue_sext16(D3))));  glue_charge(22);
}

// The draw request: the scanline table's entry at +entry, the player's line
// buffer and first view line.
void draw_request(uint32_t entry, uint32_t buffer, uint16_t line) {
  A1 = m68k_read32(A3V(scanline_table_ptr));                                   glue_charge(16);
  A1 += entry;                                                                 glue_charge(8);
  m68k_write32(A3V(actor_draw_request), glue_nz<32>(A1));                      glue_charge(16);
  A1 = buffer;                                                                 glue_charge(8);
  m68k_write32(A3VO(actor_draw_request, 4), glue_nz<32>(A1));                  glue_charge(16);
  m68k_write16(A3VO(actor_draw_request, 8), glue_nz<16>(line));                glue_charge(16);
}

// The band kinds' split line: PlayerRecord +156.
template <uint32_t P>
void split_line() {
  m68k_write16(A3V(actor_split_line), glue_nz<16>(m68k_read16(at3<P + gram::pr_top_line>())));  glue_charge(20);
}

void pop_a1() {
  A1 = m68k_read32(A7); A7 += 4;                                               glue_charge(12);
}

}  // namespace

// Track-object lookup: D1.b = record index. A0 = the record, D1.b its byte
// +0, D4.w its word +2, D5.w = 2, D7.w = 5, condition codes clear.
void func_00A41C() {
  GLUE_ENTER();
  {
    const SpriteSpan s = span_begin(3, 20);
    /* 00A41C */ guest_move_d<16>(D7, D1);                                     span_step(s, 4);
    /* 00A41E */ glue_set<16>(D7, glue_nz<16>(D7 & 0x00FF));                   span_step(s, 8);
    /* 00A422 */ A0 = A3V(track_object_table);                                 span_step(s, 8);
    span_end(s);
  }
  /* 00A426 */ glue_set<16>(D7, glue_lsl<16>(D7, 4));                          glue_charge(14);
  /* 00A428 */ A0 += glue_sext16(D7);                                          glue_charge(12);
  /* 00A42C */ guest_move_d<8>(D1, m68k_read8(A0));                            glue_charge(8);
  /* 00A42E */ guest_move_d<16>(D4, m68k_read16(A0 + 2));                      glue_charge(12);
  {
    const SpriteSpan s = span_begin(2, 16);
    /* 00A432 */ guest_move_d<16>(D5, 2);                                      span_step(s, 8);
    /* 00A436 */ guest_move_d<16>(D7, 5);                                      span_step(s, 8);
    span_end(s);
  }
  /* 00A43A */ GLUE_RTS(0);
}

// Player 1's object pass. The shift by D7 is charged 14 whatever the count.
void func_00A43C() {
  GLUE_ENTER();
  {
    const SpriteSpan s = span_begin(3, 20);
    /* 00A43C */ glue_set<16>(D4, glue_clr());                                 span_step(s, 4);
    /* 00A43E */ guest_move_d<16>(D5, 5);                                      span_step(s, 8);
    /* 00A442 */ guest_move_d<16>(D7, 4);                                      span_step(s, 8);
    span_end(s);
  }
  /* 00A446 */ guest_move_d<16>(D1, m68k_read16(A3V(view_object_word)));       glue_charge(12);
  {
    const SpriteSpan s = span_begin(2, 12);
    /* 00A44A */ guest_move_d<16>(D2, D1);                                     span_step(s, 4);
    /* 00A44C */ glue_set<16>(D2, glue_nz<16>(D2 & 0xFF00));                   span_step(s, 8);
    span_end(s);
  }
  /* 00A450 */ glue_set<16>(D2, glue_lsr<16>(D2, 8));                          glue_charge(22);
  /* 00A452 */ m68k_write16(A3V(actor_kind), glue_nz<16>(D2));                 glue_charge(12);
  /* 00A456 */ glue_cmp<16>(D2, 0x81);                                         glue_charge(8);
  /* 00A45A */ GLUE_BCC_LOCAL(CC_NE, not_81);
  /* 00A45C */ GLUE_BSR_W(00A45C, 00A41C);
not_81:
  /* 00A460 */ glue_cmp<16>(D2, 0x86);                                         glue_charge(8);
  /* 00A464 */ GLUE_BCC_LOCAL(CC_NE, not_86);
  /* 00A466 */ GLUE_BSR_W(00A466, 00A41C);
not_86:
  /* 00A46A */ m68k_write16(A3V(actor_height_shift), glue_nz<16>(D5));         glue_charge(12);
  /* 00A46E */ m68k_write16(A3V(view_object_param), glue_nz<16>(D1));          glue_charge(12);
  /* 00A472 */ glue_ext_w(D1);                                                 glue_charge(4);
  /* 00A474 */ glue_set<16>(D1, glue_asl<16>(D1, D7));                         glue_charge(14);
  /* 00A476 */ guest_move_d<16>(D0, m68k_read16(A3V(view_object_cursor)));     glue_charge(12);
  /* 00A47A */ A0 = m68k_read32(A3V(road_sub_c_ptr));                          glue_charge(16);
  {
    const SpriteSpan s = span_begin(2, 8);
    /* 00A47E */ guest_move_d<16>(D6, D0);                                     span_step(s, 4);
    /* 00A480 */ glue_set<16>(D6, glue_add<16>(D6, D6));                       span_step(s, 4);
    span_end(s);
  }
  /* 00A482 */ guest_move_d<16>(D7, m68k_read16(A0 + glue_sext16(D6)));        glue_charge(14);
  /* 00A486 */ GLUE_BCC_LOCAL(CC_MI, done);
  /* 00A488 */ guest_move_d<16>(D2, m68k_read16(A3V(view_actor_arg)));         glue_charge(12);
  /* 00A48C */ GLUE_BSR_W(00A48C, 00B04C);
done:
  /* 00A490 */ GLUE_RTS(0);
}

// Player 2's object pass: the same steps, its own request.
void func_00A492() {
  GLUE_ENTER();
  {
    const SpriteSpan s = span_begin(3, 20);
    /* 00A492 */ glue_set<16>(D4, glue_clr());                                 span_step(s, 4);
    /* 00A494 */ guest_move_d<16>(D5, 5);                                      span_step(s, 8);
    /* 00A498 */ guest_move_d<16>(D7, 4);                                      span_step(s, 8);
    span_end(s);
  }
  /* 00A49C */ guest_move_d<16>(D1, m68k_read16(A3V(view_object_word)));       glue_charge(12);
  {
    const SpriteSpan s = span_begin(2, 12);
    /* 00A4A0 */ guest_move_d<16>(D2, D1);                                     span_step(s, 4);
    /* 00A4A2 */ glue_set<16>(D2, glue_nz<16>(D2 & 0xFF00));                   span_step(s, 8);
    span_end(s);
  }
  /* 00A4A6 */ glue_set<16>(D2, glue_lsr<16>(D2, 8));                          glue_charge(22);
  /* 00A4A8 */ m68k_write16(A3V(actor_kind), glue_nz<16>(D2));                 glue_charge(12);
  /* 00A4AC */ glue_cmp<16>(D2, 0x81);                                         glue_charge(8);
  /* 00A4B0 */ GLUE_BCC_LOCAL(CC_NE, not_81);
  /* 00A4B2 */ GLUE_BSR_W(00A4B2, 00A41C);
not_81:
  /* 00A4B6 */ glue_cmp<16>(D2, 0x86);                                         glue_charge(8);
  /* 00A4BA */ GLUE_BCC_LOCAL(CC_NE, not_86);
  /* 00A4BC */ GLUE_BSR_W(00A4BC, 00A41C);
not_86:
  /* 00A4C0 */ m68k_write16(A3V(actor_height_shift), glue_nz<16>(D5));         glue_charge(12);
  /* 00A4C4 */ m68k_write16(A3V(view_object_param), glue_nz<16>(D1));          glue_charge(12);
  /* 00A4C8 */ glue_ext_w(D1);                                                 glue_charge(4);
  /* 00A4CA */ glue_set<16>(D1, glue_asl<16>(D1, D7));                         glue_charge(14);
  /* 00A4CC */ guest_move_d<16>(D0, m68k_read16(A3V(view_object_cursor)));     glue_charge(12);
  /* 00A4D0 */ A0 = m68k_read32(A3V(road_sub_c_ptr));                          glue_charge(16);
  {
    const SpriteSpan s = span_begin(2, 8);
    /* 00A4D4 */ guest_move_d<16>(D6, D0);                                     span_step(s, 4);
    /* 00A4D6 */ glue_set<16>(D6, glue_add<16>(D6, D6));                       span_step(s, 4);
    span_end(s);
  }
  /* 00A4D8 */ guest_move_d<16>(D7, m68k_read16(A0 + glue_sext16(D6)));        glue_charge(14);
  /* 00A4DC */ GLUE_BCC_LOCAL(CC_MI, done);
  /* 00A4DE */ guest_move_d<16>(D2, m68k_read16(A3V(view_actor_arg)));         glue_charge(12);
  /* 00A4E2 */ GLUE_BSR_W(00A4E2, 00B1B2);
done:
  /* 00A4E6 */ GLUE_RTS(0);
}

// Player 1's descriptor request (A2 := 0 first).
void func_00AFC2() {
  GLUE_ENTER();
  /* 00AFC2 */ request_words<kP1>();
  /* 00AFD4 */ A2 = 0;                                                         glue_charge(8);
  /* 00AFD6 */ A1 = m68k_read32(A3V(track_part_list_ptr));                     glue_charge(16);
  /* 00AFDA */ glue_cmp<32>(A1, 0);                                            glue_charge(14);
  /* 00AFE0 */ GLUE_BCC_LOCAL(CC_NE, request);
  /* 00AFE2 */ GLUE_RTS(0);
request:
  /* 00AFE4 */ descriptor_select();
  /* 00B004 */ GLUE_BRA(00B314);
}

// Player 2's descriptor request (A2 as the caller left it).
void func_00B008() {
  GLUE_ENTER();
  /* 00B008 */ request_words<kP2>();
  /* 00B01A */ A1 = m68k_read32(A3V(track_part_list_ptr));                     glue_charge(16);
  /* 00B01E */ glue_cmp<32>(A1, 0);                                            glue_charge(14);
  /* 00B024 */ GLUE_BCC_LOCAL(CC_NE, request);
  /* 00B026 */ GLUE_RTS(0);
request:
  /* 00B028 */ descriptor_select();
  /* 00B048 */ GLUE_BRA(00B314);
}

// Player 1's actor request: kinds $F8, $F9, $FC, $FD, $8A tested in this order.
void func_00B04C() {
  GLUE_ENTER();
  /* 00B04C */ actor_head<kP1>();
  /* 00B074 */ kind_is(0xF8);
  /* 00B07A */ GLUE_BCC_LOCAL(CC_EQ, band_marked);
  /* 00B07E */ kind_is(0xF9);
  /* 00B084 */ GLUE_BCC_LOCAL(CC_EQ, band_plain);
  /* 00B088 */ kind_is(0xFC);
  /* 00B08E */ GLUE_BCC_LOCAL(CC_EQ, band_marked);
  /* 00B092 */ kind_is(0xFD);
  /* 00B098 */ GLUE_BCC_LOCAL(CC_EQ, band_plain);
  /* 00B09C */ kind_is(0x8A);
  /* 00B0A2 */ GLUE_BCC(CC_NE, 00B314);
  /* 00B0A6 */ colour_flags<kP1>();
  /* 00B0C4 */ draw_request(0x38, gram::view_line_buffer_p1, 8);
  /* 00B0DE */ pop_a1();
  /* 00B0E0 */ GLUE_BRA(00B314);
band_marked:
  /* 00B0E4 */ band_flags<kP1>(0x0888);
  /* 00B0F2 */ draw_request(0x38, gram::view_line_buffer_p1, 8);
  /* 00B10C */ split_line<kP1>();
  /* 00B112 */ pop_a1();
  /* 00B114 */ GLUE_BRA(00B314);
band_plain:
  /* 00B118 */ band_flags<kP1>(0);
  /* 00B126 */ draw_request(0x38, gram::view_line_buffer_p1, 8);
  /* 00B140 */ split_line<kP1>();
  /* 00B146 */ pop_a1();
  /* 00B148 */ GLUE_BRA(00B314);
}

// Player 2's actor request: kind $FD has its own copy, which runs on into
// the builder.
void func_00B1B2() {
  GLUE_ENTER();
  /* 00B1B2 */ actor_head<kP2>();
  /* 00B1DA */ kind_is(0xF8);
  /* 00B1E0 */ GLUE_BCC_LOCAL(CC_EQ, band_marked);
  /* 00B1E4 */ kind_is(0xF9);
  /* 00B1EA */ GLUE_BCC_LOCAL(CC_EQ, band_plain);
  /* 00B1EE */ kind_is(0xFC);
  /* 00B1F4 */ GLUE_BCC_LOCAL(CC_EQ, band_marked);
  /* 00B1F8 */ kind_is(0xFD);
  /* 00B1FE */ GLUE_BCC_LOCAL(CC_EQ, band_fd);
  /* 00B202 */ kind_is(0x8A);
  /* 00B208 */ GLUE_BCC(CC_NE, 00B314);
  /* 00B20C */ colour_flags<kP2>();
  /* 00B22A */ draw_request(0x370, gram::view_line_buffer_p2, 0x6F);
  /* 00B244 */ pop_a1();
  /* 00B246 */ GLUE_BRA(00B314);
band_marked:
  /* 00B24A */ band_flags<kP2>(0x0888);
  /* 00B258 */ draw_request(0x370, gram::view_line_buffer_p2, 0x6F);
  /* 00B272 */ split_line<kP2>();
  /* 00B278 */ pop_a1();
  /* 00B27A */ GLUE_BRA(00B314);
band_plain:
  /* 00B27E */ band_flags<kP2>(0);
  /* 00B28C */ draw_request(0x370, gram::view_line_buffer_p2, 0x6F);
  /* 00B2A6 */ split_line<kP2>();
  /* 00B2AC */ pop_a1();
  /* 00B2AE */ GLUE_BRA(00B314);
band_fd:
  /* 00B2E4 */ band_flags<kP2>(0);
  /* 00B2F2 */ draw_request(0x370, gram::view_line_buffer_p2, 0x6F);
  /* 00B30C */ split_line<kP2>();
  /* 00B312 */ pop_a1();
  GLUE_FALL(00B314);
}
