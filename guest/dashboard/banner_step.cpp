// The per-frame banner step of the race frame body: the banner's y base for
// the race layout, then for each player what its banner shows this frame,
// appended to the race sprite list (an appender needing k entries writes
// nothing unless sprite_list_index >= k): the picture of the current
// positive message once all its tiles are in VRAM (records of the block entry
// renumbered onto the player's banner tiles), the fixed sprite of a negative
// message, or the pause, race-start and $FF183A-mode pictures. While the
// player's status word is 1 it asks for message 1 in every frame; on the
// first complete frame of a message it applies the message's cancel rule.
#include "guest/dashboard/dashboard.h"
#include "guest/guest_ops.h"
#include "guest/sprites/span.h"

namespace {

// A BannerState field of the player at A4.
inline uint32_t bs(uint32_t field) { return A4 + field; }

// MOVE.W (A2)+,D2.
inline void next_record_word() {
  guest_move_d<16>(D2, m68k_read16(A2));
  A2 += 2;
}
// MOVE.W D2,(A0)+ and MOVE.W #imm,(A0)+.
inline void put_word(uint32_t v) {
  m68k_write16(A0, glue_nz<16>(v));
  A0 += 2;
}

}  // namespace

// Player 1's banner (y base $D0, or $68 above player 2's with two players),
// then player 2's by running on into func_00FFA6, which returns to the frame body.
void func_00FF6A() {
  GLUE_ENTER();
  {
    const SpriteSpan s = span_begin(2, 16);
    /* 00FF6A */ guest_move_d<16>(D1, 0xFFE0);                                          span_step(s, 8);
    /* 00FF6E */ guest_move_d<16>(D7, 0x00D0);                                          span_step(s, 8);
    span_end(s);
  }
  /* 00FF72 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                         glue_charge(12);
  /* 00FF76 */ GLUE_BCC_LOCAL(CC_EQ, l_player1);
  {
    const SpriteSpan s = span_begin(2, 16);
    /* 00FF78 */ guest_move_d<16>(D7, 0x0068);                                          span_step(s, 8);
    /* 00FF7C */ guest_move_d<16>(D1, 0xFFE8);                                          span_step(s, 8);
    span_end(s);
  }
l_player1:
  /* 00FF80 */ guest_move_d<16>(D0, m68k_read16(A3V(pause_flag)));                     glue_charge(12);
  /* 00FF84 */ A4 = A3V(player1_record);                                               glue_charge(8);
  /* 00FF88 */ GLUE_BSR_W(00FF88, 00FFA6);
  /* 00FF8C */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                         glue_charge(12);
  /* 00FF90 */ GLUE_BCC_LOCAL(CC_NE, l_player2);
  /* 00FF92 */ GLUE_RTS(0);
l_player2:
  /* 00FF94 */ guest_move_d<16>(D0, m68k_read16(A3V(pause_flag)));                     glue_charge(12);
  /* 00FF98 */ glue_set<16>(D0, glue_lsr<16>(D0, 1));                                  glue_charge(8);
  /* 00FF9A */ guest_move_d<16>(D7, 0x00D0);                                           glue_charge(8);
  /* 00FF9E */ guest_move_d<16>(D1, 0xFFE8);                                           glue_charge(8);
  /* 00FFA2 */ A4 = A3V(player2_record);                                               glue_charge(8);
  GLUE_FALL(00FFA6);
}

// One player's banner: A4 the PlayerRecord, D7.w the y base, D1.w the y shift
// of the middle codes, D0 the pause bits with the player's own in bit 0.
void func_00FFA6() {
  GLUE_ENTER();
  // The $FF183A mode shows only its blinking picture.
  /* 00FFA6 */ glue_nz<16>(m68k_read16(A3V(demo_mode)));                               glue_charge(12);
  /* 00FFAA */ GLUE_BCC(CC_NE, 0101BA);
  /* 00FFAE */ glue_nz<16>(m68k_read16(A3V(race_over)));                               glue_charge(12);
  /* 00FFB2 */ GLUE_BCC_LOCAL(CC_NE, l_done);
  // Paused: the pause picture, then on.
  /* 00FFB6 */ glue_set<16>(D0, glue_lsr<16>(D0, 1));                                  glue_charge(8);
  /* 00FFB8 */ GLUE_BCC_LOCAL(CC_CC, l_start_state);
  /* 00FFBA */ GLUE_BSR_W(00FFBA, 01016C);
l_start_state:
  // The first two start states show the race-start picture instead of any message.
  /* 00FFBE */ guest_move_d<8>(D0, m68k_read8(A3V(race_start_state)));                glue_charge(12);
  /* 00FFC2 */ glue_cmp<8>(D0, 12);                                                     glue_charge(8);
  /* 00FFC6 */ GLUE_BCC(CC_EQ, 01023C);
  /* 00FFCA */ glue_cmp<8>(D0, 11);                                                     glue_charge(8);
  /* 00FFCE */ GLUE_BCC(CC_EQ, 01023C);
  // Status 2: the fixed sprite only; status 1: ask for message 1 (D1 as the cancel mode, no check).
  /* 00FFD2 */ guest_move_d<16>(D0, m68k_read16(A4 + gram::pr_status));                 glue_charge(12);
  /* 00FFD6 */ glue_cmp<16>(D0, 2);                                                     glue_charge(8);
  /* 00FFDA */ GLUE_BCC_LOCAL(CC_EQ, l_fixed);
  /* 00FFDE */ glue_cmp<16>(D0, 1);                                                     glue_charge(8);
  /* 00FFE2 */ GLUE_BCC_LOCAL(CC_NE, l_code);
  /* 00FFE4 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D7));                            glue_charge(8);
  /* 00FFE6 */ guest_move_d<16>(D0, 1);                                                 glue_charge(8);
  /* 00FFEA */ GLUE_BSR_W(00FFEA, 0102DC);
  /* 00FFEE */ guest_move_d<16>(D7, m68k_read16(A7)); A7 += 2;                         glue_charge(8);
l_code:
  // Nothing without a message; a negative one is the fixed sprite; a positive
  // one waits for its last tile, showing a replaced negative message meanwhile.
  /* 00FFF0 */ D0 = glue_nz<32>(0);                                                     glue_charge(4);
  /* 00FFF2 */ guest_move_d<8>(D0, m68k_read8(bs(gram::pr_banner_code)));              glue_charge(12);
  /* 00FFF6 */ GLUE_BCC_LOCAL(CC_EQ, l_done);
  /* 00FFF8 */ GLUE_BCC_LOCAL(CC_MI, l_gate);
  /* 00FFFC */ glue_nz<8>(m68k_read8(bs(gram::banner_tiles_left)));                    glue_charge(12);
  /* 010000 */ GLUE_BCC_LOCAL(CC_EQ, l_cancel);
  /* 010002 */ glue_nz<8>(m68k_read8(bs(gram::banner_prev_code)));                     glue_charge(12);
  /* 010006 */ GLUE_BCC_LOCAL(CC_MI, l_gate);
l_done:
  /* 01000A */ GLUE_RTS(0);
l_cancel:
  // Cancel rule, once: mode 2 drops the message if the position number rose,
  // mode 1 if it fell (signed bytes); otherwise the mode is cleared.
  /* 01000C */ guest_move_d<8>(D2, m68k_read8(bs(gram::pr_race_position + 1)));        glue_charge(12);
  /* 010010 */ guest_move_d<8>(D3, m68k_read8(bs(gram::banner_cancel_mode)));          glue_charge(12);
  /* 010014 */ glue_cmp<8>(D3, 2);                                                      glue_charge(8);
  /* 010018 */ GLUE_BCC_LOCAL(CC_NE, l_mode1);
  /* 01001A */ glue_cmp<8>(D2, m68k_read8(bs(gram::banner_start_position)));           glue_charge(12);
  /* 01001E */ GLUE_BCC_LOCAL(CC_GT, l_drop);
  /* 010020 */ GLUE_BRA_LOCAL(l_keep);
l_mode1:
  /* 010022 */ glue_cmp<8>(D3, 1);                                                      glue_charge(8);
  /* 010026 */ GLUE_BCC_LOCAL(CC_NE, l_keep);
  /* 010028 */ glue_cmp<8>(D2, m68k_read8(bs(gram::banner_start_position)));           glue_charge(12);
  /* 01002C */ GLUE_BCC_LOCAL(CC_GE, l_keep);
l_drop:
  /* 01002E */ m68k_read8(bs(gram::pr_banner_code)); m68k_write8(bs(gram::pr_banner_code), glue_clr());  glue_charge(16);
  /* 010032 */ GLUE_RTS(0);
l_keep:
  /* 010034 */ m68k_read8(bs(gram::banner_cancel_mode)); m68k_write8(bs(gram::banner_cancel_mode), glue_clr());  glue_charge(16);
  // Position by code: y base D6, x base D5, block entry D0.w.
  /* 010038 */ glue_cmp<8>(D0, 1);                                                      glue_charge(8);
  /* 01003C */ GLUE_BCC_LOCAL(CC_NE, l_code2);
  /* 01003E */ guest_move_d<16>(D6, D7);                                                glue_charge(4);
  /* 010040 */ glue_set<16>(D6, glue_add<16>(D6, 40));                                  glue_charge(8);
  /* 010044 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                         glue_charge(12);
  /* 010048 */ GLUE_BCC_LOCAL(CC_EQ, l_x1);
  /* 01004A */ glue_set<16>(D6, glue_add<16>(D6, 24));                                  glue_charge(8);
l_x1:
  /* 01004E */ guest_move_d<16>(D5, 220);                                               glue_charge(8);
  /* 010052 */ glue_set<16>(D0, glue_clr());                                            glue_charge(4);
  /* 010054 */ GLUE_BRA_LOCAL(l_picture);
l_code2:
  /* 010056 */ glue_cmp<8>(D0, 2);                                                      glue_charge(8);
  /* 01005A */ GLUE_BCC_LOCAL(CC_NE, l_code4);
  /* 01005C */ guest_move_d<16>(D6, D7);                                                glue_charge(4);
  /* 01005E */ glue_set<16>(D6, glue_add<16>(D6, 40));                                  glue_charge(8);
  /* 010062 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                         glue_charge(12);
  /* 010066 */ GLUE_BCC_LOCAL(CC_EQ, l_x2);
  /* 010068 */ glue_set<16>(D6, glue_add<16>(D6, 8));                                   glue_charge(4);
l_x2:
  /* 01006A */ guest_move_d<16>(D5, 212);                                               glue_charge(8);
  /* 01006E */ guest_move_d<16>(D0, 1);                                                 glue_charge(8);
  /* 010072 */ GLUE_BRA_LOCAL(l_picture);
l_code4:
  /* 010074 */ glue_cmp<8>(D0, 4);                                                      glue_charge(8);
  /* 010078 */ GLUE_BCC_LOCAL(CC_NE, l_other);
  /* 01007A */ guest_move_d<16>(D6, D7);                                                glue_charge(4);
  /* 01007C */ glue_set<16>(D6, glue_add<16>(D6, 40));                                  glue_charge(8);
  /* 010080 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                         glue_charge(12);
  /* 010084 */ GLUE_BCC_LOCAL(CC_EQ, l_x4);
  /* 010086 */ glue_set<16>(D6, glue_add<16>(D6, 8));                                   glue_charge(4);
l_x4:
  /* 010088 */ guest_move_d<16>(D5, 224);                                               glue_charge(8);
  /* 01008C */ guest_move_d<16>(D0, 3);                                                 glue_charge(8);
  /* 010090 */ GLUE_BRA_LOCAL(l_picture);
l_other:
  // Codes below 12 move D7 itself by the y shift for the rest of the step.
  /* 010092 */ glue_cmp<8>(D0, 12);                                                     glue_charge(8);
  /* 010096 */ GLUE_BCC_LOCAL(CC_GE, l_high);
  /* 010098 */ glue_set<16>(D7, glue_add<16>(D7, D1));                                  glue_charge(4);
  /* 01009A */ guest_move_d<16>(D6, D7);                                                glue_charge(4);
  /* 01009C */ glue_set<16>(D6, glue_add<16>(D6, 63));                                  glue_charge(8);
  /* 0100A0 */ guest_move_d<16>(D5, 256);                                               glue_charge(8);
  /* 0100A4 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                                   glue_charge(4);
  /* 0100A6 */ GLUE_BRA_LOCAL(l_picture);
l_high:
  /* 0100A8 */ guest_move_d<16>(D6, D7);                                                glue_charge(4);
  /* 0100AA */ glue_set<16>(D6, glue_add<16>(D6, 63));                                  glue_charge(8);
  /* 0100AE */ guest_move_d<16>(D5, 256);                                               glue_charge(8);
  /* 0100B2 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                                   glue_charge(4);
l_picture:
  // The picture: k records of the entry, all or nothing; tiles renumbered from
  // the entry's first tile onto the player's banner tiles, priority always set.
  /* 0100B4 */ guest_move_d<16>(D4, 0x1A9);                                             glue_charge(8);
  /* 0100B8 */ glue_cmp<32>(A4, gram::player1_record);                                  glue_charge(14);
  /* 0100BE */ GLUE_BCC_LOCAL(CC_EQ, l_entry);
  /* 0100C0 */ guest_move_d<16>(D4, 0x1BB);                                             glue_charge(8);
l_entry:
  /* 0100C4 */ GLUE_BSR_W(0100C4, 010458);
  /* 0100C8 */ guest_move_d<16>(D1, m68k_read16(A3V(sprite_list_index)));              glue_charge(12);
  /* 0100CC */ glue_cmp<16>(D1, D0);                                                    glue_charge(4);
  /* 0100CE */ GLUE_BCC_LOCAL(CC_LT, l_out);
  /* 0100D0 */ glue_set<16>(D1, glue_sub<16>(D1, D0));                                  glue_charge(4);
  /* 0100D2 */ m68k_write16(A3V(sprite_list_index), glue_nz<16>(D1));                  glue_charge(12);
  /* 0100D6 */ A0 = m68k_read32(A3V(sprite_list_ptr));                                 glue_charge(16);
  /* 0100DA */ glue_set<16>(D1, glue_lsl<16>(D1, 3));                                   glue_charge(12);
  /* 0100DC */ A0 += glue_sext16(D1);                                                   glue_charge(8);
  /* 0100DE */ guest_move_d<16>(D3, m68k_read16(A2 + 4));                               glue_charge(12);
  /* 0100E2 */ glue_set<16>(D3, glue_nz<16>(D3 & 0x03FF));                              glue_charge(8);
  /* 0100E6 */ glue_set<16>(D4, glue_sub<16>(D4, D3));                                  glue_charge(4);
  /* 0100E8 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                                   glue_charge(4);
  // A count of 0 or with bit 15 set runs this loop as the guest does (up to 65,536 passes).
l_record:
  /* 0100EA */ next_record_word();                                                      glue_charge(8);
  /* 0100EC */ glue_set<16>(D2, glue_add<16>(D2, D6));                                  glue_charge(4);
  /* 0100EE */ put_word(D2);                                                            glue_charge(8);
  /* 0100F0 */ next_record_word();                                                      glue_charge(8);
  /* 0100F2 */ glue_set<16>(D2, glue_nz<16>(D2 & 0xFF00));                              glue_charge(8);
  /* 0100F6 */ put_word(D2);                                                            glue_charge(8);
  /* 0100F8 */ next_record_word();                                                      glue_charge(8);
  /* 0100FA */ guest_move_d<16>(D3, D2);                                                glue_charge(4);
  /* 0100FC */ glue_set<16>(D2, glue_nz<16>(D2 & 0x03FF));                              glue_charge(8);
  /* 010100 */ glue_set<16>(D2, glue_add<16>(D2, D4));                                  glue_charge(4);
  /* 010102 */ glue_set<16>(D3, glue_nz<16>(D3 & 0xF800));                              glue_charge(8);
  /* 010106 */ glue_set<16>(D2, glue_nz<16>(D2 | D3));                                  glue_charge(4);
  /* 010108 */ glue_set<16>(D2, glue_nz<16>(D2 | 0x8000));                              glue_charge(8);
  /* 01010C */ put_word(D2);                                                            glue_charge(8);
  /* 01010E */ next_record_word();                                                      glue_charge(8);
  /* 010110 */ glue_set<16>(D2, glue_add<16>(D2, D5));                                  glue_charge(4);
  /* 010112 */ put_word(D2);                                                            glue_charge(8);
  /* 010114 */ GLUE_DBRA(0, l_record);
l_out:
  /* 010118 */ GLUE_RTS(0);
l_gate:
  // A negative message shows from the first run of the player's dashboard list after its start.
  /* 01011A */ glue_nz<8>(m68k_read8(bs(gram::banner_hud_sent)));                      glue_charge(12);
  /* 01011E */ GLUE_BCC_LOCAL(CC_EQ, l_out);
l_fixed:
  // The fixed sprite: dashboard tiles $07D (player 1) or $0FE (player 2), 4 x 2 cells.
  /* 010120 */ guest_move_d<16>(D1, m68k_read16(A3V(sprite_list_index)));              glue_charge(12);
  /* 010124 */ glue_cmp<16>(D1, 1);                                                     glue_charge(8);
  /* 010128 */ GLUE_BCC_LOCAL(CC_LT, l_out);
  /* 01012A */ glue_set<16>(D1, glue_sub<16>(D1, 1));                                   glue_charge(4);
  /* 01012C */ m68k_write16(A3V(sprite_list_index), glue_nz<16>(D1));                  glue_charge(12);
  /* 010130 */ A0 = m68k_read32(A3V(sprite_list_ptr));                                 glue_charge(16);
  /* 010134 */ glue_set<16>(D1, glue_lsl<16>(D1, 3));                                   glue_charge(12);
  /* 010136 */ A0 += glue_sext16(D1);                                                   glue_charge(8);
  /* 010138 */ guest_move_d<16>(D6, D7);                                                glue_charge(4);
  /* 01013A */ glue_set<16>(D6, glue_add<16>(D6, 47));                                  glue_charge(8);
  /* 01013E */ put_word(D6);                                                            glue_charge(8);
  /* 010140 */ put_word(0x0D00);                                                        glue_charge(12);
  /* 010144 */ glue_cmp<32>(A4, gram::player1_record);                                  glue_charge(14);
  /* 01014A */ GLUE_BCC_LOCAL(CC_NE, l_fixed_p2);
  /* 01014C */ put_word(0x807D);                                                        glue_charge(12);
  /* 010150 */ GLUE_BRA_LOCAL(l_fixed_x);
l_fixed_p2:
  /* 010152 */ put_word(0x80FE);                                                        glue_charge(12);
l_fixed_x:
  /* 010156 */ put_word(240);                                                           glue_charge(12);
  /* 01015A */ GLUE_RTS(0);
}
