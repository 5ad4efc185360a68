// The descriptor-list tile fill of the view tile window: a level 0-8 (from
// actor_column_bias, or 4 from the mode entries) picks a frame number from
// the ROM byte table $0057C8; the frame's record in the first descriptor's
// frame table gives the first tile word T and the layout, and the block
// writer lays 8 x 4 consecutive tile words into rows 7-10, columns 2-9: a
// left half and its mirror, or the whole image (mirrored when T has bit 11).
#include "guest/sprites/sprites.h"
#include "guest/guest_ops.h"
#include "guest/sprites/span.h"

namespace {

constexpr uint32_t kFrameByLevel = 0x0057C8;  // ROM bytes: frame number of each level

// One cell of the block writer: the store, then the increment and the row
// step (and, closing a column, the step back) as one register span.
void block_cell(bool last_of_column) {
  m68k_write16(A0, glue_nz<16>(D6));                                          glue_charge(8);
  const SpriteSpan s = last_of_column ? span_begin(3, 20) : span_begin(2, 12);
  glue_set<16>(D6, glue_add<16>(D6, 1));                                      span_step(s, 4);
  A0 += glue_sext16(D4);                                                      span_step(s, 8);
  if (last_of_column) { A0 -= glue_sext16(D5);                                span_step(s, 8); }
  span_end(s);
}

}  // namespace

// The level from the view stream's offset: floor((offset + 36) / 8), bounded 0-8.
void func_00AEA6() {
  GLUE_ENTER();
  /* 00AEA6 */ guest_move_d<16>(D0, m68k_read16(A3V(actor_column_bias)));    glue_charge(12);
  /* 00AEAA */ glue_set<16>(D0, glue_add<16>(D0, 0x0024));                    glue_charge(8);
  /* 00AEAE */ glue_set<16>(D0, glue_asr<16>(D0, 3));                         glue_charge(12);
  /* 00AEB0 */ glue_nz<16>(D0);                                               glue_charge(4);
  /* 00AEB2 */ GLUE_BCC_LOCAL(CC_PL, upper);
  /* 00AEB4 */ D0 = glue_nz<32>(0);                                           glue_charge(4);
upper:
  /* 00AEB6 */ glue_cmp<16>(D0, 8);                                           glue_charge(8);
  /* 00AEBA */ GLUE_BCC_LOCAL(CC_MI, level);
  /* 00AEBC */ D0 = glue_nz<32>(8);                                           glue_charge(4);
level:
  /* 00AEBE */ GLUE_BRA(00AEC2);
}

// The mode entries' level: D0.w + 4 (they come with D0.w = 0).
void func_00AEC0() {
  GLUE_ENTER();
  /* 00AEC0 */ glue_set<16>(D0, glue_add<16>(D0, 4));                         glue_charge(4);
  GLUE_FALL(00AEC2);
}

// The fill at level D0.w.
void func_00AEC2() {
  GLUE_ENTER();
  // 1. The frame number n into view_frame_code, before the clear.
  /* 00AEC2 */ A1 = kFrameByLevel;                                            glue_charge(8);
  /* 00AEC6 */ guest_move_d<8>(D0, m68k_read8(A1 + glue_sext16(D0)));        glue_charge(14);
  /* 00AECA */ glue_set<16>(D0, glue_nz<16>(D0 & 0x00FF));                    glue_charge(8);
  /* 00AECE */ m68k_write16(A3V(view_frame_code), glue_nz<16>(D0));          glue_charge(12);
  // 2. The clear, 4n saved around it.
  /* 00AED2 */ glue_set<16>(D0, glue_lsl<16>(D0, 2));                         glue_charge(10);
  /* 00AED4 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D0));                   glue_charge(8);
  /* 00AED6 */ GLUE_BSR_W(00AED6, 00A8E8);
  /* 00AEDA */ guest_move_d<16>(D0, m68k_read16(A7)); A7 += 2;               glue_charge(8);
  // 3. The first descriptor: frame record E, the block's pattern number, the data block; row 7, column 2.
  /* 00AEDC */ A1 = gram::descriptor_list;                                    glue_charge(12);
  /* 00AEE2 */ A2 = m68k_read32(A1 + 4);                                      glue_charge(16);
  /* 00AEE6 */ A2 = m68k_read32(A2 + glue_sext16(D0));                        glue_charge(18);
  /* 00AEEA */ guest_move_d<16>(D6, m68k_read16(A1 + 8));                    glue_charge(12);
  /* 00AEEE */ A1 = m68k_read32(A1);                                          glue_charge(12);
  /* 00AEF0 */ A0 += 0xAC;                                                    glue_charge(8);
  // 4. k; the attribute bits and the layout flag.
  /* 00AEF4 */ guest_move_d<16>(D0, m68k_read16(A2));                         glue_charge(8);
  /* 00AEF6 */ D1 = glue_nz<32>(m68k_read32(A2 + 6));                         glue_charge(16);
  /* 00AEFA */ glue_swap(D1);                                                 glue_charge(4);
  // 5. The part record R and the pattern offset.
  /* 00AEFC */ A2 = A2 + glue_sext16(D0) + 8;                                 glue_charge(12);
  /* 00AF00 */ A1 += m68k_read32(A2 + 2);                                     glue_charge(18);
  /* 00AF04 */ A1 += 4;                                                       glue_charge(8);
  /* 00AF06 */ guest_move_d<16>(D0, m68k_read16(A1));                         glue_charge(8);
  // 6. T = (pattern number + offset) | attributes | $8000 | palette line; kept in D3.
  /* 00AF08 */ glue_set<16>(D6, glue_add<16>(D6, D0));                        glue_charge(4);
  /* 00AF0A */ glue_set<16>(D6, glue_nz<16>(D6 | D1));                        glue_charge(4);
  /* 00AF0C */ glue_set<16>(D6, glue_nz<16>(D6 | 0x8000));                    glue_charge(8);
  /* 00AF10 */ guest_move_d<16>(D4, m68k_read16(A3V(view_tile_select)));     glue_charge(12);
  /* 00AF14 */ glue_set<16>(D4, glue_nz<16>(D4 & 3));                         glue_charge(8);
  /* 00AF18 */ glue_set<16>(D4, glue_ror<16>(D4, 3));                         glue_charge(12);
  /* 00AF1A */ glue_set<16>(D6, glue_nz<16>(D6 | D4));                        glue_charge(4);
  /* 00AF1C */ guest_move_d<16>(D3, D6);                                      glue_charge(4);
  /* 00AF1E */ guest_move_d<16>(D4, 0x0018);                                  glue_charge(8);
  // 7. The layout.
  /* 00AF22 */ glue_swap(D1);                                                 glue_charge(4);
  /* 00AF24 */ glue_nz<16>(D1);                                               glue_charge(4);
  /* 00AF26 */ GLUE_BCC_LOCAL(CC_NE, whole);
  // Left half, columns 2-5; its mirror, columns 9-6, with bit 11 toggled.
  /* 00AF28 */ guest_move_d<16>(D5, 0x005E);                                  glue_charge(8);
  /* 00AF2C */ GLUE_BSR_W(00AF2C, 00AF58);
  /* 00AF30 */ guest_move_d<16>(D6, D3);                                      glue_charge(4);
  /* 00AF32 */ glue_set<16>(D6, glue_nz<16>(D6 ^ 0x0800));                    glue_charge(8);
  /* 00AF36 */ A0 += 6;                                                       glue_charge(8);
  /* 00AF38 */ guest_move_d<16>(D5, 0x0062);                                  glue_charge(8);
  /* 00AF3C */ GLUE_BRA(00AF58);
whole:
  /* 00AF3E */ glue_btst(D6, 11);                                             glue_charge(10);
  /* 00AF42 */ GLUE_BCC_LOCAL(CC_NE, mirrored);
  // Whole image, columns 2-9.
  /* 00AF44 */ guest_move_d<16>(D5, 0x005E);                                  glue_charge(8);
  /* 00AF48 */ GLUE_BSR_W(00AF48, 00AF58);
  /* 00AF4C */ GLUE_BRA(00AF58);
mirrored:
  // Whole image mirrored, columns 9-2: the call returns into the writer's own entry.
  /* 00AF4E */ D5 = glue_nz<32>(0x62);                                        glue_charge(4);
  /* 00AF50 */ A0 += 0x0E;                                                    glue_charge(12);
  /* 00AF54 */ GLUE_BSR_W(00AF54, 00AF58);
  GLUE_FALL(00AF58);
}

// Block writer: four columns of four tile words from D6 (+1 each, a 16-bit
// add on the whole word) at A0, rows D4 apart, each column closed by A0 - D5.
void func_00AF58() {
  GLUE_ENTER();
  /* 00AF58 */ block_cell(false);
  /* 00AF5E */ block_cell(false);
  /* 00AF64 */ block_cell(false);
  /* 00AF6A */ block_cell(true);
  /* 00AF72 */ block_cell(false);
  /* 00AF78 */ block_cell(false);
  /* 00AF7E */ block_cell(false);
  /* 00AF84 */ block_cell(true);
  /* 00AF8C */ block_cell(false);
  /* 00AF92 */ block_cell(false);
  /* 00AF98 */ block_cell(false);
  /* 00AF9E */ block_cell(true);
  /* 00AFA6 */ block_cell(false);
  /* 00AFAC */ block_cell(false);
  /* 00AFB2 */ block_cell(false);
  /* 00AFB8 */ block_cell(true);
  /* 00AFC0 */ GLUE_RTS(0);
}
