// The race sprite list's finish, last step of the race frame body: in a
// two-player race whose list is longer than 64 entries, player 2's entries move
// down over the first ones of player 1's pass; then the link bytes of the
// first 63 entries at most, and the transfer request of 64 at most to the
// sprite table at VRAM $BE00.
#include "guest/sprites/sprites.h"
#include "guest/guest_ops.h"

// The link loop ends only when its counter comes round to the count, so a list
// of fewer than two entries runs it over 65,535 or 65,536 entries of memory
// upward from the list, as the guest does (the race frame never brings one).
void func_00B85E() {
  GLUE_ENTER();
  // Mode test.
  /* 00B85E */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                glue_charge(12);
  /* 00B862 */ GLUE_BCC_LOCAL(CC_EQ, link);
  // Two players: I, drop, E2, room, E1 (I = index, M2, M1 = the marks).
  /* 00B864 */ guest_move_d<16>(D0, m68k_read16(A3V(sprite_list_index)));    glue_charge(12);
  /* 00B868 */ glue_cmp<16>(D0, 0x3F);                                        glue_charge(8);
  /* 00B86C */ GLUE_BCC_LOCAL(CC_GT, link);
  /* 00B86E */ guest_move_d<16>(D1, 0x3F);                                    glue_charge(8);
  /* 00B872 */ glue_set<16>(D1, glue_sub<16>(D1, D0));                        glue_charge(4);
  /* 00B874 */ glue_set<16>(D1, glue_lsr<16>(D1, 1));                         glue_charge(8);
  /* 00B876 */ guest_move_d<16>(D3, m68k_read16(A3V(sprite_list_mark_p2)));  glue_charge(12);
  /* 00B87A */ guest_move_d<16>(D2, 0x7F);                                    glue_charge(8);
  /* 00B87E */ glue_set<16>(D2, glue_sub<16>(D2, D3));                        glue_charge(4);
  /* 00B880 */ GLUE_BCC_LOCAL(CC_LE, link);
  /* 00B882 */ guest_move_d<16>(D4, D3);                                      glue_charge(4);
  /* 00B884 */ glue_set<16>(D4, glue_sub<16>(D4, D0));                        glue_charge(4);
  /* 00B886 */ D5 = glue_nz<32>(0x40);                                        glue_charge(4);
  /* 00B888 */ D5 = glue_sub<32>(D5, D4);                                     glue_charge(8);
  /* 00B88A */ glue_cmp<16>(D5, 0x12);                                        glue_charge(8);
  /* 00B88E */ GLUE_BCC_LOCAL(CC_GT, room_kept);
  /* 00B890 */ guest_move_d<16>(D1, 0x12);                                    glue_charge(8);
room_kept:
  /* 00B894 */ guest_move_d<16>(D5, m68k_read16(A3V(sprite_list_mark_p1)));  glue_charge(12);
  /* 00B898 */ guest_move_d<16>(D4, D3);                                      glue_charge(4);
  /* 00B89A */ glue_set<16>(D4, glue_sub<16>(D4, D5));                        glue_charge(4);
  /* 00B89C */ glue_cmp<16>(D4, 0x10);                                        glue_charge(8);
  /* 00B8A0 */ GLUE_BCC_LOCAL(CC_LE, link);
  /* 00B8A2 */ guest_move_d<16>(D5, D4);                                      glue_charge(4);
  /* 00B8A4 */ glue_set<16>(D5, glue_sub<16>(D5, D1));                        glue_charge(4);
  /* 00B8A6 */ glue_cmp<16>(D5, 0x10);                                        glue_charge(8);
  /* 00B8AA */ GLUE_BCC_LOCAL(CC_GT, move);
  /* 00B8AC */ glue_set<16>(D1, glue_lsr<16>(D1, 1));                         glue_charge(8);
  /* 00B8AE */ glue_cmp<16>(D4, D1);                                          glue_charge(4);
  /* 00B8B0 */ GLUE_BCC_LOCAL(CC_LE, link);
move:
  // Player 2's E2 entries from slot M2 to slot M2 - drop, low addresses first.
  /* 00B8B2 */ A0 = m68k_read32(A3V(sprite_list_ptr));                        glue_charge(16);
  /* 00B8B6 */ A1 = A0;                                                       glue_charge(4);
  /* 00B8B8 */ guest_move_d<16>(D5, D3);                                      glue_charge(4);
  /* 00B8BA */ glue_set<16>(D5, glue_lsl<16>(D5, 3));                         glue_charge(12);
  /* 00B8BC */ A0 += glue_sext16(D5);                                         glue_charge(8);
  /* 00B8BE */ glue_set<16>(D3, glue_sub<16>(D3, D1));                        glue_charge(4);
  /* 00B8C0 */ glue_set<16>(D3, glue_lsl<16>(D3, 3));                         glue_charge(12);
  /* 00B8C2 */ A1 += glue_sext16(D3);                                         glue_charge(8);
  /* 00B8C4 */ glue_set<16>(D2, glue_sub<16>(D2, 1));                         glue_charge(4);
move_entry:
  /* 00B8C6 */ { uint32_t v = glue_nz<32>(m68k_read32(A0)); A0 += 4; m68k_write32(A1, v); A1 += 4; } glue_charge(20);
  /* 00B8C8 */ { uint32_t v = glue_nz<32>(m68k_read32(A0)); A0 += 4; m68k_write32(A1, v); A1 += 4; } glue_charge(20);
  /* 00B8CA */ GLUE_DBRA(2, move_entry);
link:
  // Link pass: entry k gets k + 1 for k below count - 1, entry count - 1 gets 0.
  /* 00B8CE */ A0 = m68k_read32(A3V(sprite_list_ptr));                        glue_charge(16);
  /* 00B8D2 */ guest_move_d<16>(D0, m68k_read16(A3V(sprite_list_index)));    glue_charge(12);
  /* 00B8D6 */ guest_move_d<16>(D2, 0x7F);                                    glue_charge(8);
  /* 00B8DA */ glue_set<16>(D2, glue_sub<16>(D2, D0));                        glue_charge(4);
  /* 00B8DC */ glue_set<16>(D0, glue_lsl<16>(D0, 3));                         glue_charge(12);
  /* 00B8DE */ A0 += glue_sext16(D0);                                         glue_charge(8);
  /* 00B8E0 */ glue_cmp<16>(D2, 0x3F);                                        glue_charge(8);
  /* 00B8E4 */ GLUE_BCC_LOCAL(CC_LE, count_kept);
  /* 00B8E6 */ guest_move_d<16>(D2, 0x3F);                                    glue_charge(8);
count_kept:
  /* 00B8EA */ D1 = glue_nz<32>(1);                                           glue_charge(4);
link_entry:
  /* 00B8EC */ m68k_write8(A0 + 3, glue_nz<8>(D1));                           glue_charge(12);
  /* 00B8F0 */ glue_set<16>(D1, glue_add<16>(D1, 1));                         glue_charge(4);
  /* 00B8F2 */ A0 += 8;                                                       glue_charge(8);
  /* 00B8F4 */ glue_cmp<16>(D1, D2);                                          glue_charge(4);
  /* 00B8F6 */ GLUE_BCC_LOCAL(CC_NE, link_entry);
  /* 00B8F8 */ m68k_read8(A0 + 3); m68k_write8(A0 + 3, glue_clr());          glue_charge(16);
  // Request: n entries from slot I (64 at most), or nothing from the list's base.
  /* 00B8FC */ A1 = m68k_read32(A3V(sprite_list_ptr));                        glue_charge(16);
  /* 00B900 */ guest_move_d<16>(D0, m68k_read16(A3V(sprite_list_index)));    glue_charge(12);
  /* 00B904 */ guest_move_d<16>(D1, 0x7F);                                    glue_charge(8);
  /* 00B908 */ glue_set<16>(D1, glue_sub<16>(D1, D0));                        glue_charge(4);
  /* 00B90A */ D3 = glue_clr();                                               glue_charge(6);
  /* 00B90C */ D2 = glue_clr();                                               glue_charge(6);
  /* 00B90E */ glue_cmp<16>(D1, 0);                                           glue_charge(8);
  /* 00B912 */ GLUE_BCC_LOCAL(CC_LE, request);
  /* 00B914 */ glue_cmp<16>(D1, 0x40);                                        glue_charge(8);
  /* 00B918 */ GLUE_BCC_LOCAL(CC_LE, length_kept);
  /* 00B91A */ guest_move_d<16>(D1, 0x40);                                    glue_charge(8);
length_kept:
  /* 00B91E */ glue_set<16>(D0, glue_lsl<16>(D0, 3));                         glue_charge(12);
  /* 00B920 */ A1 += glue_sext16(D0);                                         glue_charge(8);
  /* 00B922 */ guest_move_d<16>(D3, D1);                                      glue_charge(4);
  /* 00B924 */ glue_set<16>(D3, glue_lsl<16>(D3, 3));                         glue_charge(12);
request:
  /* 00B926 */ A0 = gram::sprite_dma_request;                                 glue_charge(12);
  /* 00B92C */ m68k_write16(A0, glue_nz<16>(D3)); A0 += 2;                    glue_charge(8);
  /* 00B92E */ glue_set<16>(D3, glue_lsr<16>(D3, 1));                         glue_charge(8);
  /* 00B930 */ guest_move_d<16>(D7, 0x9300);                                  glue_charge(8);
  /* 00B934 */ guest_move_d<8>(D7, D3);                                       glue_charge(4);
  /* 00B936 */ glue_swap(D7);                                                 glue_charge(4);
  /* 00B938 */ glue_set<16>(D3, glue_lsr<16>(D3, 8));                         glue_charge(22);
  /* 00B93A */ guest_move_d<16>(D7, 0x9400);                                  glue_charge(8);
  /* 00B93E */ guest_move_d<8>(D7, D3);                                       glue_charge(4);
  /* 00B940 */ m68k_write32(A0, glue_nz<32>(D7)); A0 += 4;                    glue_charge(12);
  /* 00B942 */ D1 = glue_nz<32>(A1);                                          glue_charge(4);
  /* 00B944 */ D1 = glue_lsr<32>(D1, 1);                                      glue_charge(10);
  /* 00B946 */ guest_move_d<16>(D7, 0x9500);                                  glue_charge(8);
  /* 00B94A */ guest_move_d<8>(D7, D1);                                       glue_charge(4);
  /* 00B94C */ glue_swap(D7);                                                 glue_charge(4);
  /* 00B94E */ D1 = glue_lsr<32>(D1, 8);                                      glue_charge(24);
  /* 00B950 */ guest_move_d<16>(D7, 0x9600);                                  glue_charge(8);
  /* 00B954 */ guest_move_d<8>(D7, D1);                                       glue_charge(4);
  /* 00B956 */ D1 = glue_lsr<32>(D1, 8);                                      glue_charge(24);
  /* 00B958 */ glue_set<16>(D1, glue_nz<16>(D1 & 0x007F));                    glue_charge(8);
  /* 00B95C */ glue_set<16>(D1, glue_nz<16>(D1 | 0x9700));                    glue_charge(8);
  /* 00B960 */ m68k_write32(A0, glue_nz<32>(D7)); A0 += 4;                    glue_charge(12);
  /* 00B962 */ m68k_write16(A0, glue_nz<16>(D1)); A0 += 2;                    glue_charge(8);
  // The command of a VRAM write to $BE00 by DMA, its two words built on the stack:
  // ($BE00 AND $3FFF) + $4000, then ($BE00 >> 14) + $80.
  /* 00B964 */ D1 = glue_nz<32>(0x0000BE00);                                  glue_charge(12);
  /* 00B96A */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D1));                    glue_charge(8);
  /* 00B96C */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D1));                    glue_charge(8);
  /* 00B96E */ m68k_write16(A7, glue_nz<16>(m68k_read16(A7) & 0x3FFF));       glue_charge(16);
  /* 00B972 */ m68k_write16(A7, glue_add<16>(m68k_read16(A7), 0x4000));       glue_charge(16);
  /* 00B976 */ D1 = glue_nz<32>(m68k_read32(A7)); A7 += 4;                    glue_charge(12);
  /* 00B978 */ glue_set<16>(D1, glue_rol<16>(D1, 2));                         glue_charge(10);
  /* 00B97A */ glue_set<16>(D1, glue_nz<16>(D1 & 0x0003));                    glue_charge(8);
  /* 00B97E */ glue_set<16>(D1, glue_add<16>(D1, 0x0080));                    glue_charge(8);
  /* 00B982 */ m68k_write32(A0, glue_nz<32>(D1));                             glue_charge(12);
  /* 00B984 */ GLUE_RTS(0);
}
