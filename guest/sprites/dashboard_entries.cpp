// The dashboard's sprite entries after the view passes: for each player shown,
// its ten prepared entries, or (view flag word set) two fills of its line
// tables instead; the one-player view window's two fills; then the closing
// entries of hud_marker_sprites (six with two players, two with one).
#include "guest/sprites/sprites.h"
#include "guest/guest_ops.h"
#include "guest/sprites/span.h"

namespace {

// The copy of n records ending at A1 into the slots just below the index (an
// index of n or less is raised to n, so they land in slot 0 and up); the
// lowered index is stored only when the floor allows it. The same eleven
// instructions and 2n moves in each of the three copies.
void copy_records(uint32_t n) {
  A2 = m68k_read32(A3V(sprite_list_ptr));                                     glue_charge(16);
  guest_move_d<16>(D3, m68k_read16(A3V(sprite_list_index)));                 glue_charge(12);
  glue_cmp<16>(D3, n);                                                        glue_charge(8);
  const bool above = glue_cc(CC_GT);                                          glue_charge(10);
  if (!above) { guest_move_d<16>(D3, n);                                      glue_charge(8); }
  guest_move_d<16>(D0, D3);                                                   glue_charge(4);
  glue_set<16>(D0, glue_asl<16>(D0, 3));                                      glue_charge(12);
  A2 += glue_sext16(D0);                                                      glue_charge(8);
  for (uint32_t k = 0; k < 2 * n; k++) {  // MOVE.L -(A1),-(A2), 2n times
    A1 -= 4;
    const uint32_t v = glue_nz<32>(m68k_read32(A1));
    A2 -= 4;
    m68k_write32(A2, v);                                                      glue_charge(22);
  }
  glue_set<16>(D3, glue_sub<16>(D3, n));                                      glue_charge(n > 8 ? 8 : 4);
  glue_cmp<16>(D3, m68k_read16(A3V(sprite_list_floor)));                     glue_charge(12);
  const bool below = glue_cc(CC_LT);                                          glue_charge(10);
  if (!below) { m68k_write16(A3V(sprite_list_index), glue_nz<16>(D3));       glue_charge(12); }
}

}  // namespace

void func_00F37E() {
  GLUE_ENTER();
  // Player 1: two line fills when its view flag word is set, else its ten entries.
  /* 00F37E */ glue_nz<16>(m68k_read16(A3VO(player1_record, gram::pr_view_flags)));  glue_charge(12);
  /* 00F382 */ GLUE_BCC_LOCAL(CC_EQ, copy_p1);
  {
    const SpriteSpan s = span_begin(3, 20);
    /* 00F384 */ A0 = gram::view_line_buffer_p1 + 24;                           span_step(s, 12);
    /* 00F38A */ D0 = glue_nz<32>(0);                                           span_step(s, 4);
    /* 00F38C */ D6 = glue_nz<32>(2);                                           span_step(s, 4);
    span_end(s);
  }
  /* 00F38E */ GLUE_BSR_W(00F38E, 00F4EC);
  /* 00F392 */ A0 = m68k_read32(A3V(scanline_table_ptr));                      glue_charge(16);
  {
    const SpriteSpan s = span_begin(3, 28);
    /* 00F396 */ A0 += 0x68;                                                    span_step(s, 16);
    /* 00F39C */ guest_move_d<16>(D0, 0xFFF2);                                  span_step(s, 8);
    /* 00F3A0 */ D6 = glue_nz<32>(6);                                           span_step(s, 4);
    span_end(s);
  }
  /* 00F3A2 */ GLUE_BSR_W(00F3A2, 00F4EC);
  /* 00F3A6 */ GLUE_BRA_LOCAL(player2);
copy_p1:
  {
    const SpriteSpan s = span_begin(2, 20);
    /* 00F3A8 */ A4 = gram::player1_record;                                     span_step(s, 12);
    /* 00F3AE */ A1 = A3VO(hud_sprites_p1, 80);                                 span_step(s, 8);
    span_end(s);
  }
  /* 00F3B2 */ GLUE_BSR_W(00F3B2, 00F49C);
player2:
  /* 00F3B6 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                glue_charge(12);
  /* 00F3BA */ GLUE_BCC_LOCAL(CC_EQ, one_player);
  // Player 2 likewise.
  /* 00F3BE */ glue_nz<16>(m68k_read16(A3VO(player2_record, gram::pr_view_flags)));  glue_charge(12);
  /* 00F3C2 */ GLUE_BCC_LOCAL(CC_EQ, copy_p2);
  {
    const SpriteSpan s = span_begin(3, 24);
    /* 00F3C4 */ A0 = gram::view_line_buffer_p2 + 24;                           span_step(s, 12);
    /* 00F3CA */ guest_move_d<16>(D0, 0x0100);                                  span_step(s, 8);
    /* 00F3CE */ D6 = glue_nz<32>(2);                                           span_step(s, 4);
    span_end(s);
  }
  /* 00F3D0 */ GLUE_BSR_W(00F3D0, 00F4EC);
  /* 00F3D4 */ A0 = m68k_read32(A3V(scanline_table_ptr));                      glue_charge(16);
  {
    const SpriteSpan s = span_begin(3, 28);
    /* 00F3D8 */ A0 += 0x3A0;                                                   span_step(s, 16);
    /* 00F3DE */ guest_move_d<16>(D0, 0xFF8B);                                  span_step(s, 8);
    /* 00F3E2 */ D6 = glue_nz<32>(6);                                           span_step(s, 4);
    span_end(s);
  }
  /* 00F3E4 */ GLUE_BSR_W(00F3E4, 00F4EC);
  /* 00F3E8 */ GLUE_BRA_LOCAL(closing6);
copy_p2:
  {
    const SpriteSpan s = span_begin(2, 20);
    /* 00F3EA */ A4 = gram::player2_record;                                     span_step(s, 12);
    /* 00F3F0 */ A1 = A3VO(hud_sprites_p2, 80);                                 span_step(s, 8);
    span_end(s);
  }
  /* 00F3F4 */ GLUE_BSR_W(00F3F4, 00F49C);
closing6:
  // The six closing records; $00F3FE-$00F43A: the copy.
  /* 00F3F8 */ A1 = gram::hud_marker_sprites + 48;                              glue_charge(12);
  copy_records(6);
  /* 00F43A */ GLUE_RTS(0);
one_player:
  // One player: the view window's two fills, then the two closing records.
  /* 00F43C */ glue_nz<16>(m68k_read16(A3V(view_window_mark)));               glue_charge(12);
  /* 00F440 */ GLUE_BCC_LOCAL(CC_EQ, closing2);
  {
    const SpriteSpan s = span_begin(3, 24);
    /* 00F442 */ A0 = gram::view_line_buffer_p1 + 440;                          span_step(s, 12);
    /* 00F448 */ guest_move_d<16>(D0, 0x0100);                                  span_step(s, 8);
    /* 00F44C */ D6 = glue_nz<32>(2);                                           span_step(s, 4);
    span_end(s);
  }
  /* 00F44E */ GLUE_BSR_W(00F44E, 00F4EC);
  /* 00F452 */ A0 = m68k_read32(A3V(scanline_table_ptr));                      glue_charge(16);
  {
    const SpriteSpan s = span_begin(3, 28);
    /* 00F456 */ A0 += 0x3A8;                                                   span_step(s, 16);
    /* 00F45C */ guest_move_d<16>(D0, 0xFF8A);                                  span_step(s, 8);
    /* 00F460 */ D6 = glue_nz<32>(6);                                           span_step(s, 4);
    span_end(s);
  }
  /* 00F462 */ GLUE_BSR_W(00F462, 00F4EC);
closing2:
  // $00F46C-$00F498: the copy.
  /* 00F466 */ A1 = gram::hud_marker_sprites + 16;                              glue_charge(12);
  copy_records(2);
  /* 00F498 */ GLUE_RTS(0);
}

// Ten records ending at A1 ($00F49C-$00F4E6: the copy).
void func_00F49C() {
  GLUE_ENTER();
  copy_records(10);
  /* 00F4EA */ GLUE_RTS(0);
}

// D0.w into 88 words: 8 passes of 11 (store, then A0 + D6 sign-extended).
void func_00F4EC() {
  GLUE_ENTER();
  /* 00F4EC */ guest_move_d<16>(D7, 7);                                         glue_charge(8);
pass:
  for (int k = 0; k < 11; k++) {  // $00F4F0-$00F51A: MOVE.W D0,(A0)+ and ADDA.W D6,A0, 11 times
    m68k_write16(A0, glue_nz<16>(D0)); A0 += 2;                                 glue_charge(8);
    A0 += glue_sext16(D6);                                                      glue_charge(8);
  }
  /* 00F51C */ GLUE_DBRA(7, pass);
  /* 00F520 */ GLUE_RTS(0);
}
