// View resets and the three view mode entries of each player. A reset sets
// the words the frame's sprite and actor routines read to the window's
// values (D3.w = the origin, $00C6 one player, $005E two). Entry 1 takes an
// image word from the table at $00A978 by the low nibble of PlayerRecord
// +728 (0: the descriptor fill at level 4); entry 2 from the table at $00ABB0
// by the magnitude of +730, bit 11 of the image word inverted unless bit 11
// of +730 is set; each compares its frame code with the player's last and
// hands over to the composer (new code) or returns / goes to the sprite
// entries (same code). Entry 3 runs the descriptor fill when the track has a
// descriptor list. Player 2's entries 1 and 2 run on into the composer that
// follows them in the cartridge, with D7.w = $003A.
#include "guest/sprites/sprites.h"
#include "guest/guest_ops.h"
#include "guest/sprites/span.h"

namespace {

constexpr uint32_t kImageWords = 0x00A978;    // ROM: entry 1's image words, image n at + 2(n - 1)
constexpr uint32_t kImageEntries = 0x00ABB0;  // ROM: entry 2's 4-byte entries, image m at + 4(m - 1)

// The words every reset writes first: the player's mark, the actor priority
// and actor_d1_word.
void reset_marks(uint32_t mark) {
  m68k_write16(mark, glue_nz<16>(0x8000));                                     glue_charge(16);
  m68k_write16(A3V(actor_priority_word), glue_nz<16>(0x8000));                 glue_charge(16);
  m68k_write16(A3V(actor_screen_x), glue_nz<16>(0x0080));                      glue_charge(16);
}

// The origin D3.w into view_draw_origin and actor_clip_line; actor_step_word cleared.
void reset_origin() {
  m68k_write16(A3V(actor_screen_y), glue_nz<16>(D3));                          glue_charge(12);
  m68k_write16(A3V(actor_clip_line), glue_nz<16>(D3));                         glue_charge(12);
  clr_w<gram::mask_band_line>();
}

// Entry 1 after the reset: A4, the nibble; Z set for nibble 0.
void image_nibble(uint32_t request) {
  const SpriteSpan s = span_begin(2, 16);
  A4 = request;                                                                span_step(s, 8);
  glue_set<16>(D0, glue_nz<16>(D0 & 0x000F));                                  span_step(s, 8);
  span_end(s);
}

// Entry 1's image word and frame code: D6 = D7 = the word, D5 = the last
// code, D7 + $40; view_frame_code := D5; compare.
void image_code(uint32_t last_code) {
  {
    const SpriteSpan s = span_begin(2, 8);
    glue_set<16>(D0, glue_sub<16>(D0, 1));                                     span_step(s, 4);
    glue_set<16>(D0, glue_add<16>(D0, D0));                                    span_step(s, 4);
    span_end(s);
  }
  guest_move_d<16>(D6, m68k_read16(kImageWords + glue_sext16(D0)));            glue_charge(14);
  guest_move_d<16>(D7, D6);                                                    glue_charge(4);
  guest_move_d<16>(D5, m68k_read16(last_code));                                glue_charge(12);
  glue_set<16>(D7, glue_add<16>(D7, 0x0040));                                  glue_charge(8);
  m68k_write16(A3V(view_frame_code), glue_nz<16>(D5));                         glue_charge(12);
  glue_cmp<16>(D7, D5);                                                        glue_charge(4);
}

// A new frame code into the player's last code and view_frame_code.
void new_code(uint32_t last_code) {
  m68k_write16(last_code, glue_nz<16>(D7));                                    glue_charge(12);
  m68k_write16(A3V(view_frame_code), glue_nz<16>(D7));                         glue_charge(12);
}

// Entry 2 after the reset: A4, D4, A0 := the block DMA record, its first
// word cleared, D5 := the last code, D1 := D0 (flags for the sign test).
void entry2_registers(uint32_t request, uint16_t tiles, uint32_t block_dma, uint32_t last_code) {
  {
    const SpriteSpan s = span_begin(3, 24);
    A4 = request;                                                              span_step(s, 8);
    guest_move_d<16>(D4, tiles);                                               span_step(s, 8);
    A0 = block_dma;                                                            span_step(s, 8);
    span_end(s);
  }
  m68k_read16(A0); m68k_write16(A0, glue_clr());                               glue_charge(12);
  guest_move_d<16>(D5, m68k_read16(last_code));                                glue_charge(12);
  guest_move_d<16>(D1, D0);                                                    glue_charge(4);
}

// Entry 2's image: index 4(m - 1), the flip mask from bit 11 of the word,
// the image word XOR mask, frame code + $60; view_frame_code := D5; compare.
void entry2_image() {
  {
    const SpriteSpan s = span_begin(3, 16);
    glue_set<16>(D0, glue_sub<16>(D0, 1));                                     span_step(s, 4);
    glue_set<16>(D1, glue_nz<16>(~D1));                                        span_step(s, 4);
    glue_set<16>(D1, glue_nz<16>(D1 & 0x0800));                                span_step(s, 8);
    span_end(s);
  }
  glue_set<16>(D0, glue_lsl<16>(D0, 2));                                       glue_charge(10);
  guest_move_d<16>(D6, m68k_read16(A1 + glue_sext16(D0)));                     glue_charge(14);
  {
    const SpriteSpan s = span_begin(3, 16);
    glue_set<16>(D6, glue_nz<16>(D6 ^ D1));                                    span_step(s, 4);
    guest_move_d<16>(D7, D6);                                                  span_step(s, 4);
    glue_set<16>(D7, glue_add<16>(D7, 0x0060));                                span_step(s, 8);
    span_end(s);
  }
  m68k_write16(A3V(view_frame_code), glue_nz<16>(D5));                         glue_charge(12);
  glue_cmp<16>(D7, D5);                                                        glue_charge(4);
}

}  // namespace

// Player 1's view reset.
void func_00A896() {
  GLUE_ENTER();
  /* 00A896 */ reset_marks(A3V(view_window_mark));
  /* 00A8A8 */ guest_move_d<16>(D3, 0x00C6);                                   glue_charge(8);
  /* 00A8AC */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                 glue_charge(12);
  /* 00A8B0 */ GLUE_BCC_LOCAL(CC_EQ, origin);
  /* 00A8B2 */ guest_move_d<16>(D3, 0x005E);                                   glue_charge(8);
origin:
  /* 00A8B6 */ reset_origin();
  /* 00A8C2 */ GLUE_RTS(0);
}

// Player 2's view reset: always $005E.
void func_00A8C4() {
  GLUE_ENTER();
  /* 00A8C4 */ reset_marks(A3V(view_window_mark_p2));
  /* 00A8D6 */ guest_move_d<16>(D3, 0x005E);                                   glue_charge(8);
  /* 00A8DA */ reset_origin();
  /* 00A8E6 */ GLUE_RTS(0);
}

// Mode entry 1, player 1.
void func_00A940() {
  GLUE_ENTER();
  /* 00A940 */ GLUE_BSR_W(00A940, 00A896);
  /* 00A944 */ image_nibble(A3V(view_pattern_request));
  /* 00A94C */ GLUE_BCC(CC_EQ, 00AEC0);
  /* 00A950 */ image_code(A3V(last_view_frame_code));
  /* 00A968 */ GLUE_BCC_LOCAL(CC_NE, changed);
  /* 00A96A */ GLUE_RTS(0);
changed:
  /* 00A96C */ new_code(A3V(last_view_frame_code));
  /* 00A974 */ glue_set<16>(D7, glue_clr());                                   glue_charge(4);
  /* 00A976 */ GLUE_BRA(00A9EA);
}

// Mode entry 1, player 2: runs on into the composer.
void func_00A9B2() {
  GLUE_ENTER();
  /* 00A9B2 */ GLUE_BSR_W(00A9B2, 00A8C4);
  /* 00A9B6 */ image_nibble(A3V(view_pattern_request_p2));
  /* 00A9BE */ GLUE_BCC(CC_EQ, 00AEC0);
  /* 00A9C2 */ image_code(A3V(last_view_frame_code_p2));
  /* 00A9DA */ GLUE_BCC_LOCAL(CC_NE, changed);
  /* 00A9DC */ GLUE_RTS(0);
changed:
  /* 00A9DE */ new_code(A3V(last_view_frame_code_p2));
  /* 00A9E6 */ guest_move_d<16>(D7, 0x003A);                                   glue_charge(8);
  GLUE_FALL(00A9EA);
}

// Mode entry 2, player 1.
void func_00AB02() {
  GLUE_ENTER();
  /* 00AB02 */ A1 = kImageEntries;                                             glue_charge(12);
  /* 00AB08 */ GLUE_BSR_W(00AB08, 00A896);
  /* 00AB0C */ entry2_registers(A3V(view_pattern_request), 0x018F, A3V(view_block_dma), A3V(last_view_frame_code));
  /* 00AB20 */ GLUE_BCC_LOCAL(CC_PL, magnitude);
  /* 00AB24 */ glue_set<16>(D0, glue_neg<16>(D0));                             glue_charge(4);
magnitude:
  /* 00AB26 */ entry2_image();
  /* 00AB42 */ GLUE_BCC(CC_EQ, 00AC4C);
  /* 00AB46 */ new_code(A3V(last_view_frame_code));
  /* 00AB4E */ glue_set<16>(D7, glue_clr());                                   glue_charge(4);
  /* 00AB50 */ GLUE_BRA(00ABA2);
}

// Mode entry 2, player 2: runs on into the composer selector.
void func_00AB52() {
  GLUE_ENTER();
  /* 00AB52 */ A1 = kImageEntries;                                             glue_charge(12);
  /* 00AB58 */ GLUE_BSR_W(00AB58, 00A8C4);
  /* 00AB5C */ entry2_registers(A3V(view_pattern_request_p2), 0x0197, A3V(view_block_dma2), A3V(last_view_frame_code_p2));
  /* 00AB70 */ GLUE_BCC_LOCAL(CC_PL, magnitude);
  /* 00AB74 */ glue_set<16>(D0, glue_neg<16>(D0));                             glue_charge(4);
magnitude:
  /* 00AB76 */ entry2_image();
  /* 00AB92 */ GLUE_BCC(CC_EQ, 00AC4C);
  /* 00AB96 */ new_code(A3V(last_view_frame_code_p2));
  /* 00AB9E */ guest_move_d<16>(D7, 0x003A);                                   glue_charge(8);
  GLUE_FALL(00ABA2);
}

// Mode entry 3, player 1.
void func_00AE7A() {
  GLUE_ENTER();
  /* 00AE7A */ A1 = m68k_read32(A3V(track_part_list_ptr));                     glue_charge(16);
  /* 00AE7E */ glue_cmp<32>(A1, 0);                                            glue_charge(14);
  /* 00AE84 */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 00AE86 */ GLUE_BSR_W(00AE86, 00A896);
  /* 00AE8A */ GLUE_BSR_W(00AE8A, 00AEA6);
done:
  /* 00AE8E */ GLUE_RTS(0);
}

// Mode entry 3, player 2.
void func_00AE90() {
  GLUE_ENTER();
  /* 00AE90 */ A1 = m68k_read32(A3V(track_part_list_ptr));                     glue_charge(16);
  /* 00AE94 */ glue_cmp<32>(A1, 0);                                            glue_charge(14);
  /* 00AE9A */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 00AE9C */ GLUE_BSR_W(00AE9C, 00A8C4);
  /* 00AEA0 */ GLUE_BSR_W(00AEA0, 00AEA6);
done:
  /* 00AEA4 */ GLUE_RTS(0);
}
