// Per-line view steps of the view passes: the line fill and the walk fill that
// the road-object pass prepared (falling scroll words in the ScanlineTable from
// the top of the player's view, for the line fill also the player's line
// buffer value; the view flag bit 1 set, line_fill_key disarmed, D0-D2 back
// sign-extended), and the mask band: two sprite entries at x 0 and 1 that hide
// the sprites after them on 32 lines, appended now or deferred through
// mask_band_y.
//
// The line fill steps its line-buffer pointer by one word per line, while the
// buffers hold two words (plane A, plane B) per screen line: the cartridge's
// own layout, kept.
#include "guest/guest_ops.h"
#include "guest/race_loop/race_loop.h"
#include "guest/routines.h"

namespace {

constexpr uint32_t kP1 = gram::player1_record;
constexpr uint32_t kP2 = gram::player2_record;
constexpr uint16_t kSaveD0D2 = 0xE000;  // MOVEM.W D0-D2,-(A7)
constexpr uint16_t kLoadD0D2 = 0x0007;  // MOVEM.W (A7)+,D0-D2
constexpr uint16_t kSaveA0A1 = 0x00C0;  // MOVEM.L A0-A1,-(A7)
constexpr uint16_t kLoadA0A1 = 0x0300;  // MOVEM.L (A7)+,A0-A1

GLUE_INLINE void set_view_flag(uint32_t a) { m68k_write8(a, glue_nz<8>(m68k_read8(a) | 2)); }

}  // namespace

// ---------------------------------------------------------------- line fill

// Player 2's entry: 14 bytes pushed, its line buffer and entry 110.
void func_00C2C2() {
  GLUE_ENTER();
  /* 00C2C2 */ set_view_flag(at3<kP2 + gram::pr_view_flags>());                       glue_charge(20);
  /* 00C2C8 */ A7 = glue_movem_predec(kSaveD0D2, A7, 0);                              glue_charge(20);
  /* 00C2CC */ A7 = glue_movem_predec(kSaveA0A1, A7, 1);                              glue_charge(24);
  /* 00C2D0 */ A1 = A3V(view_line_buffer_p2);                                         glue_charge(8);
  /* 00C2D4 */ A0 = m68k_read32(A3V(scanline_table_ptr));                            glue_charge(16);
  /* 00C2D8 */ A0 += 880;                                                             glue_charge(8);
  /* 00C2DC */ glue_set<16>(D2, glue_nz<16>(111));                                    glue_charge(8);
  /* 00C2E0 */ GLUE_TAIL(10, -14, 00C300);
}

// Player 1's entry: its line buffer and entry 7; runs on into the body.
void func_00C2E2() {
  GLUE_ENTER();
  /* 00C2E2 */ set_view_flag(at3<kP1 + gram::pr_view_flags>());                       glue_charge(20);
  /* 00C2E8 */ A7 = glue_movem_predec(kSaveD0D2, A7, 0);                              glue_charge(20);
  /* 00C2EC */ A7 = glue_movem_predec(kSaveA0A1, A7, 1);                              glue_charge(24);
  /* 00C2F0 */ A1 = A3V(view_line_buffer_p1);                                         glue_charge(8);
  /* 00C2F4 */ A0 = m68k_read32(A3V(scanline_table_ptr));                            glue_charge(16);
  /* 00C2F8 */ A0 += 56;                                                              glue_charge(8);
  /* 00C2FC */ glue_set<16>(D2, glue_nz<16>(8));                                      glue_charge(8);
  /* 00C300 */ glue_tail(glue_in - 14, 0x00C300, GLUE_CALLEE(00C300));               // falls in, 14 bytes pushed
}

// Body: the line-buffer value from line_fill_scroll + $80 (v): peak $100 + v,
// trough $200 + v for v 0-$FF; out of range the value 0 (peak above, trough
// below) or no fill.
void func_00C300() {
  GLUE_ENTER();
  /* 00C300 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A3V(line_fill_scroll))));    glue_charge(12);
  /* 00C304 */ glue_set<16>(D0, glue_add<16>(D0, 0x80));                              glue_charge(8);
  /* 00C308 */ glue_btst(m68k_read8(A3V(road_object_flags)), 4);                      glue_charge(16);
  /* 00C30E */ GLUE_BCC_LOCAL(CC_NE, l_00C324);
  /* 00C310 */ glue_nz<16>(D0);                                                       glue_charge(4);
  /* 00C312 */ GLUE_BCC_LOCAL(CC_MI, l_00C352);
  /* 00C314 */ glue_cmp<16>(D0, 0x100);                                               glue_charge(8);
  /* 00C318 */ GLUE_BCC_LOCAL(CC_GE, l_00C320);
  /* 00C31A */ glue_set<16>(D0, glue_add<16>(D0, 0x100));                             glue_charge(8);
  /* 00C31E */ GLUE_BRA_LOCAL(l_00C336);
l_00C320:
  /* 00C320 */ D0 = glue_nz<32>(0);                                                   glue_charge(4);
  /* 00C322 */ GLUE_BRA_LOCAL(l_00C336);
l_00C324:
  /* 00C324 */ glue_nz<16>(D0);                                                       glue_charge(4);
  /* 00C326 */ GLUE_BCC_LOCAL(CC_MI, l_00C334);
  /* 00C328 */ glue_cmp<16>(D0, 0x100);                                               glue_charge(8);
  /* 00C32C */ GLUE_BCC_LOCAL(CC_GE, l_00C352);
  /* 00C32E */ glue_set<16>(D0, glue_add<16>(D0, 0x200));                             glue_charge(8);
  /* 00C332 */ GLUE_BRA_LOCAL(l_00C336);
l_00C334:
  /* 00C334 */ D0 = glue_nz<32>(0);                                                   glue_charge(4);
  // line_fill_count lines from 120 - D2 down, the value into the line buffer.
l_00C336:
  /* 00C336 */ glue_set<16>(D7, glue_nz<16>(m68k_read16(A3V(line_fill_count))));     glue_charge(12);
  /* 00C33A */ glue_set<16>(D7, glue_sub<16>(D7, 1));                                 glue_charge(4);
  /* 00C33C */ GLUE_BCC_LOCAL(CC_MI, l_00C352);
  /* 00C33E */ D4 = glue_nz<32>(120);                                                 glue_charge(4);
  /* 00C340 */ glue_set<16>(D4, glue_sub<16>(D4, D2));                                glue_charge(4);
l_00C342:
  /* 00C342 */ m68k_write16(A0, glue_nz<16>(D4));                                     glue_charge(8);
  /* 00C344 */ A0 += 8;                                                               glue_charge(8);
  /* 00C346 */ m68k_write16(A1, glue_nz<16>(D0)); A1 += 2;                            glue_charge(8);
  /* 00C348 */ glue_set<16>(D4, glue_sub<16>(D4, 1));                                 glue_charge(4);
  /* 00C34A */ GLUE_DBRA(7, l_00C342);
  /* 00C34E */ m68k_write8(A3V(actor_drawn), 0xFF);                                   glue_charge(16);
l_00C352:
  /* 00C352 */ m68k_write16(A3V(line_fill_key), glue_nz<16>(0x8000));                glue_charge(16);
  /* 00C358 */ A7 = glue_movem_load(kLoadA0A1, A7, 1);                                glue_charge(28);
  /* 00C35C */ A7 = glue_movem_load(kLoadD0D2, A7, 0);                                glue_charge(24);
  /* 00C360 */ GLUE_RTS(14);
}

// ---------------------------------------------------------------- walk fill

// Player 2's entry: 10 bytes pushed, entry 110.
void func_00C366() {
  GLUE_ENTER();
  /* 00C366 */ set_view_flag(at3<kP2 + gram::pr_view_flags>());                       glue_charge(20);
  /* 00C36C */ A7 = glue_movem_predec(kSaveD0D2, A7, 0);                              glue_charge(20);
  /* 00C370 */ A7 -= 4; m68k_write32(A7, A0);                                         glue_charge(12);
  /* 00C372 */ A0 = m68k_read32(A3V(scanline_table_ptr));                            glue_charge(16);
  /* 00C376 */ A0 += 880;                                                             glue_charge(8);
  /* 00C37A */ glue_set<16>(D2, glue_nz<16>(111));                                    glue_charge(8);
  /* 00C37E */ GLUE_TAIL(10, -10, 00C398);
}

// Player 1's entry: entry 7; runs on into the body.
void func_00C380() {
  GLUE_ENTER();
  /* 00C380 */ set_view_flag(at3<kP1 + gram::pr_view_flags>());                       glue_charge(20);
  /* 00C386 */ A7 = glue_movem_predec(kSaveD0D2, A7, 0);                              glue_charge(20);
  /* 00C38A */ A7 -= 4; m68k_write32(A7, A0);                                         glue_charge(12);
  /* 00C38C */ A0 = m68k_read32(A3V(scanline_table_ptr));                            glue_charge(16);
  /* 00C390 */ A0 += 56;                                                              glue_charge(8);
  /* 00C394 */ glue_set<16>(D2, glue_nz<16>(8));                                      glue_charge(8);
  /* 00C398 */ glue_tail(glue_in - 10, 0x00C398, GLUE_CALLEE(00C398));               // falls in, 10 bytes pushed
}

// Body: walk_fill_count lines from 104 - D2 down; walk_fill_key is kept.
void func_00C398() {
  GLUE_ENTER();
  /* 00C398 */ D4 = glue_nz<32>(104);                                                 glue_charge(4);
  /* 00C39A */ glue_set<16>(D7, glue_nz<16>(m68k_read16(A3V(walk_fill_count))));     glue_charge(12);
  /* 00C39E */ glue_set<16>(D7, glue_sub<16>(D7, 1));                                 glue_charge(4);
  /* 00C3A0 */ GLUE_BCC_LOCAL(CC_MI, l_00C3B2);
  /* 00C3A2 */ glue_set<16>(D4, glue_sub<16>(D4, D2));                                glue_charge(4);
  /* 00C3A4 */ m68k_write8(A3V(actor_drawn), 0xFF);                                   glue_charge(16);
l_00C3A8:
  /* 00C3A8 */ m68k_write16(A0, glue_nz<16>(D4));                                     glue_charge(8);
  /* 00C3AA */ A0 += 8;                                                               glue_charge(8);
  /* 00C3AC */ glue_set<16>(D4, glue_sub<16>(D4, 1));                                 glue_charge(4);
  /* 00C3AE */ GLUE_DBRA(7, l_00C3A8);
l_00C3B2:
  /* 00C3B2 */ m68k_write16(A3V(line_fill_key), glue_nz<16>(0x8000));                glue_charge(16);
  /* 00C3B8 */ A0 = m68k_read32(A7); A7 += 4;                                         glue_charge(12);
  /* 00C3BA */ A7 = glue_movem_load(kLoadD0D2, A7, 0);                                glue_charge(24);
  /* 00C3BE */ GLUE_RTS(10);
}

// ---------------------------------------------------------------- mask band

// The band's sprite y from mask_band_line; appended now while mask_band_y is
// negative, else deferred.
void func_00B7C0() {
  GLUE_ENTER();
  /* 00B7C0 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A3V(mask_band_line))));      glue_charge(12);
  /* 00B7C4 */ glue_set<16>(D0, glue_add<16>(D0, m68k_read16(A3V(view_sprite_y))));  glue_charge(12);
  /* 00B7C8 */ glue_nz<16>(m68k_read16(A3V(mask_band_y)));                            glue_charge(12);
  /* 00B7CC */ GLUE_BCC(CC_PL, 00B80A);
  /* 00B7CE */ GLUE_FALL(00B7CE);
}

// Two entries (one cell wide, four tall, tile 3) at x 0 and 1 with y D0.w,
// when the list has room.
void func_00B7CE() {
  GLUE_ENTER();
  /* 00B7CE */ A2 = m68k_read32(A3V(sprite_list_ptr));                               glue_charge(16);
  /* 00B7D2 */ glue_set<16>(D3, glue_nz<16>(m68k_read16(A3V(sprite_list_index))));   glue_charge(12);
  /* 00B7D6 */ GLUE_BCC_LOCAL(CC_LE, l_00B804);
  /* 00B7D8 */ glue_set<16>(D3, glue_lsl<16>(D3, 3));                                 glue_charge(12);
  /* 00B7DA */ A2 += glue_sext16(D3);                                                 glue_charge(12);
  /* 00B7DE */ A2 -= 2; m68k_write16(A2, glue_nz<16>(0));                             glue_charge(12);
  /* 00B7E2 */ A2 -= 2; m68k_write16(A2, glue_nz<16>(3));                             glue_charge(12);
  /* 00B7E6 */ A2 -= 2; m68k_write16(A2, glue_nz<16>(0x0300));                        glue_charge(12);
  /* 00B7EA */ A2 -= 2; m68k_write16(A2, glue_nz<16>(D0));                            glue_charge(8);
  /* 00B7EC */ A2 -= 2; m68k_write16(A2, glue_nz<16>(1));                             glue_charge(12);
  /* 00B7F0 */ A2 -= 2; m68k_write16(A2, glue_nz<16>(3));                             glue_charge(12);
  /* 00B7F4 */ A2 -= 2; m68k_write16(A2, glue_nz<16>(0x0300));                        glue_charge(12);
  /* 00B7F8 */ A2 -= 2; m68k_write16(A2, glue_nz<16>(D0));                            glue_charge(8);
  /* 00B7FA */ m68k_write16(A3V(mask_band_y), glue_nz<16>(0xFFFF));                  glue_charge(16);
  /* 00B800 */ m68k_write16(A3V(sprite_list_index), glue_sub<16>(m68k_read16(A3V(sprite_list_index)), 2)); glue_charge(16);
l_00B804:
  /* 00B804 */ clr_w<gram::mask_band_line>();
  /* 00B808 */ GLUE_RTS(0);
}

// The deferred band keeps the smallest y.
void func_00B80A() {
  GLUE_ENTER();
  /* 00B80A */ glue_cmp<16>(D0, m68k_read16(A3V(mask_band_y)));                      glue_charge(12);
  /* 00B80E */ GLUE_BCC_LOCAL(CC_GE, l_00B814);
  /* 00B810 */ m68k_write16(A3V(mask_band_y), glue_nz<16>(D0));                      glue_charge(12);
l_00B814:
  /* 00B814 */ clr_w<gram::mask_band_line>();
  /* 00B818 */ GLUE_RTS(0);
}
