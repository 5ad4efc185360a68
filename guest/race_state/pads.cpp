// Race pad reader: pad 1, and pad 2 in a two-player race, read as
// three-button pads (one TH-low and one TH-high read, with all interrupt
// levels masked and the Z80 bus requested, its grant not awaited); the
// pressed buttons with opposite directions resolved (Down over Up, Right over
// Left); the action byte through the player's seven control words (bit
// number modulo 32, so 8 or more sets nothing in the byte; Start always bit
// 7); the action byte's three copies, the previous one and the newly set bits.
#include "guest/guest_ops.h"
#include "guest/race_state/race_state.h"

namespace {

constexpr uint32_t kPad1Data = 0xA10003;
constexpr uint32_t kPad2Data = 0xA10005;
constexpr uint32_t kZ80BusRequest = 0xA11100;

// MOVE.W d16(A4),D1; BTST #bit,D0; BEQ.S; BSET D1,D3 (one control word).
inline void control_word(uint32_t offset, uint32_t bit) {
  glue_set<16>(D1, glue_nz<16>(m68k_read16(A4 + offset)));                   glue_charge(12);
  glue_btst(D0, bit);                                                        glue_charge(10);
  const bool up = glue_cc(CC_EQ);                                            glue_charge(10);
  if (!up) {
    D3 = glue_bset(D3, D1 & 31);                                             glue_charge(8);
  }
}

// The pad block at $00D7B2 and $00D8A4: the pad at A0 for the record at A4.
inline void pad_block() {
  // +$00: both reads inside the masked, bus-requested window.
  A7 -= 2; m68k_write16(A7, g_cpu.SR);                                       glue_charge(14);  // MOVE SR,-(A7)
  g_cpu.SR = uint16_t(g_cpu.SR | 0x0700);                                    glue_charge(20);  // ORI #$0700,SR
  m68k_write16(kZ80BusRequest, glue_nz<16>(0x0100));                         glue_charge(20);
  m68k_write8(A0, glue_nz<8>(0x00));                                         glue_charge(12);  // TH low
  for (int i = 0; i < 4; ++i) glue_charge(4);                                                  // NOP x 4
  glue_set<8>(D0, glue_nz<8>(m68k_read8(A0)));                               glue_charge(8);
  m68k_write8(A0, glue_nz<8>(0x40));                                         glue_charge(12);  // TH high
  for (int i = 0; i < 4; ++i) glue_charge(4);                                                  // NOP x 4
  glue_set<8>(D1, glue_nz<8>(m68k_read8(A0)));                               glue_charge(8);
  m68k_write16(kZ80BusRequest, glue_nz<16>(0x0000));                         glue_charge(20);
  g_cpu.SR = uint16_t(m68k_read16(A7)); A7 += 2;                             glue_charge(16);  // MOVE (A7)+,SR
  // +$34: Start and A from the TH-low read, the rest from the TH-high read, 1 = pressed.
  glue_set<8>(D0, glue_lsl<8>(D0, 2));                                       glue_charge(10);
  glue_set<8>(D0, glue_nz<8>(D0 & 0xC0));                                    glue_charge(8);
  glue_set<8>(D1, glue_nz<8>(D1 & 0x3F));                                    glue_charge(8);
  glue_set<8>(D0, glue_nz<8>(D0 | D1));                                      glue_charge(4);
  glue_set<8>(D0, glue_nz<8>(~D0));                                          glue_charge(4);
  // +$42: Up only while Down is up, Left only while Right is up.
  glue_set<8>(D1, glue_nz<8>(D0));                                           glue_charge(4);
  glue_set<8>(D1, glue_nz<8>(~D1));                                          glue_charge(4);
  glue_set<8>(D1, glue_nz<8>(D1 & 0x0A));                                    glue_charge(8);
  glue_set<8>(D1, glue_lsr<8>(D1, 1));                                       glue_charge(8);
  glue_set<8>(D1, glue_nz<8>(D1 & D0));                                      glue_charge(4);
  glue_set<8>(D0, glue_nz<8>(D0 & 0xFA));                                    glue_charge(8);
  glue_set<8>(D0, glue_nz<8>(D0 | D1));                                      glue_charge(4);
  m68k_write8(A4 + gram::pr_buttons, glue_nz<8>(D0));                        glue_charge(12);
  // +$58: the action byte through the control words, Start always bit 7.
  glue_set<8>(D3, glue_clr());                                               glue_charge(4);
  control_word(gram::pr_control_words + 0, 0);   // Up
  control_word(gram::pr_control_words + 2, 1);   // Down
  control_word(gram::pr_control_words + 4, 2);   // Left
  control_word(gram::pr_control_words + 6, 3);   // Right
  control_word(gram::pr_control_words + 8, 4);   // B
  control_word(gram::pr_control_words + 10, 6);  // A
  control_word(gram::pr_control_words + 12, 5);  // C
  glue_btst(D0, 7);                                                          glue_charge(10);
  const bool no_start = glue_cc(CC_EQ);                                      glue_charge(10);
  if (!no_start) {
    D3 = glue_bset(D3, 7);                                                   glue_charge(12);
  }
  // +$B8: the copies, the previous byte, the newly set bits.
  glue_set<8>(D0, glue_nz<8>(D3));                                           glue_charge(4);
  m68k_write8(A4 + gram::pr_action_prev, glue_nz<8>(m68k_read8(A4 + gram::pr_action))); glue_charge(20);
  m68k_write8(A4 + gram::pr_action, glue_nz<8>(D0));                         glue_charge(12);
  m68k_write8(A4 + gram::pr_pad_bits, glue_nz<8>(D0));                       glue_charge(12);
  glue_set<8>(D0, glue_nz<8>(m68k_read8(A4 + gram::pr_action_copy)));        glue_charge(12);
  glue_set<8>(D1, glue_nz<8>(m68k_read8(A4 + gram::pr_action)));             glue_charge(12);
  glue_set<8>(D2, glue_nz<8>(D0));                                           glue_charge(4);
  glue_set<8>(D2, glue_nz<8>(D2 ^ D1));                                      glue_charge(4);
  glue_set<8>(D2, glue_nz<8>(D2 & D1));                                      glue_charge(4);
  m68k_write8(A4 + gram::pr_action_copy, glue_nz<8>(D1));                    glue_charge(12);
  m68k_write8(A4 + gram::pr_action_new, glue_nz<8>(D2));                     glue_charge(12);
}

}  // namespace

void func_00D7A6() {
  GLUE_ENTER();
  /* 00D7A6 */ A0 = kPad1Data;                                               glue_charge(12);
  /* 00D7AC */ A4 = A3VO(player1_record, 0);                                 glue_charge(8);
  /* 00D7B0 */ D0 = glue_nz<32>(0);                                          glue_charge(4);
  /* 00D7B2 */ pad_block();
  /* 00D890 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));               glue_charge(12);
  /* 00D894 */ GLUE_BCC_LOCAL(CC_EQ, l_done);
  /* 00D898 */ A0 = kPad2Data;                                               glue_charge(12);
  /* 00D89E */ A4 = A3VO(player2_record, 0);                                 glue_charge(8);
  /* 00D8A2 */ D0 = glue_nz<32>(0);                                          glue_charge(4);
  /* 00D8A4 */ pad_block();
l_done:
  /* 00D982 */ GLUE_RTS(0);
}
