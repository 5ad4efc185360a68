// The password's value fields: gathering them from the game state with their
// check sum, packing them into the 80 bits of packed_bits, and unpacking the
// 80 bits again with a fresh sum in D7. The money words are gathered whole
// (and summed whole) but only their low 10 bits travel: a money word of
// 1,024 or more makes a password whose check the validation later refuses.
// That is the cartridge's own behaviour, and a written-down password has to
// stay exactly what the cartridge gave, so it is kept.
#include "guest/password/password.h"
#include "guest/guest_ops.h"
#include "guest/sprites/span.h"

namespace {

// The third option of a player sits at first + 8 and the ninth at first + 32. The pack and unpack
// routines reach the same words through literal offsets (+4, +8 up to +32) and not through this
// constant, so a changed stride has to be changed in those literals too.
constexpr uint32_t kOptionStride = 4;  // a player's option words are 4 apart, the two players interleaved

// One gathered value: D0 masked, stored as a word at `field`, added to the sum in D1.
inline void gather_store(uint32_t field) {
  // The word is stored exactly as it stands in D0, with no mask applied here. Callers narrow D0
  // first when the field needs it; the two money words come in at full width.
  m68k_write16(A0 + field, glue_nz<16>(D0));                                                        glue_charge(12);
  // The sum is a plain 16-bit add that wraps past $FFFF. Because addition does not depend on
  // order, gathering player 1's options as a block and unpacking the two players' options
  // alternately still give the same total for the same values.
  glue_set<16>(D1, glue_add<16>(D1, D0));                                                           glue_charge(4);
}

// A player's nine option bytes: AND 3, the ninth AND 7 (its record at `record`, its first field at `first`).
inline void gather_options(uint32_t record, uint32_t first) {
  // Nine consecutive bytes of the player record are spread out into nine words of the password
  // record. Reading index 2, for example, takes the byte at pr_option_bytes + 2 and stores it at
  // first + 8.
  for (uint32_t i = 0; i < 9; ++i) {
    // A byte move replaces just the low 8 bits of D0, so bits 8-15 still hold part of the previous
    // value, such as the money word gathered just before the first option.
    guest_move_d<8>(D0, m68k_read8(guest_a3(gram::a3_disp(record + gram::pr_option_bytes + i))));   glue_charge(12);
    // The AND is word-wide so that it also clears those leftover upper bits before the word is
    // stored and summed. The widths, 2 bits for the first eight options and 3 bits for the ninth,
    // are the widths the pack routine gives them, so the sum covers exactly what is packed.
    glue_set<16>(D0, glue_nz<16>(D0 & (i < 8 ? 3u : 7u)));                                          glue_charge(8);
    gather_store(first + kOptionStride * i);
  }
}

}  // namespace

// A0 = the record, D0.W = track number, A3 = the work base. Leaves D1.W = the
// check value, D0.W = the last value stored; upper words and the rest kept.
void func_023A12() {
  // The sum in D1 is seeded by a move of the track group, not an add, so whatever D1.W held on
  // entry does not matter. A sample traced through all three routines: track 22 gives group 22 >>
  // 2 = 5; players 1, title option 2, money 679 and 341; player 1's options 2,3,3,2,0,2,1,0,5 (sum
  // 18) and player 2's 1,1,0,3,1,2,3,2,6 (sum 19). D1 runs 5, 6, 8, 687, 705, 1046 and ends at
  // 1065, which is $429, the stored check.
  GLUE_ENTER();
  /* 023A12 */ glue_set<16>(D0, glue_lsr<16>(D0, 2));                                               glue_charge(10);
  /* 023A14 */ glue_set<16>(D0, glue_nz<16>(D0 & 15));                                              glue_charge(8);
  /* 023A18 */ m68k_write16(A0 + PasswordWork::track_group, glue_nz<16>(D0));                       glue_charge(12);
  /* 023A1C */ guest_move_d<16>(D1, D0);                                                            glue_charge(4);
  /* 023A1E */ guest_move_d<16>(D0, m68k_read16(A3V(players_option)));                              glue_charge(12);
  /* 023A22 */ glue_set<16>(D0, glue_nz<16>(D0 & 1));                                               glue_charge(8);
  /* 023A26 */ gather_store(PasswordWork::players);
  /* 023A2C */ guest_move_d<16>(D0, m68k_read16(A3V(title_option)));                                glue_charge(12);
  /* 023A30 */ glue_set<16>(D0, glue_nz<16>(D0 & 3));                                               glue_charge(8);
  /* 023A34 */ gather_store(PasswordWork::title_option);
  /* 023A3A */ guest_move_d<16>(D0, m68k_read16(A3VO(player1_record, gram::pr_money)));             glue_charge(12);
  /* 023A3E */ gather_store(PasswordWork::p1_total);
  /* 023A44 */ gather_options(gram::player1_record, PasswordWork::p1_options);
  /* 023AC2 */ guest_move_d<16>(D0, m68k_read16(A3VO(player2_record, gram::pr_money)));             glue_charge(12);
  /* 023AC6 */ gather_store(PasswordWork::p2_total);
  /* 023ACC */ gather_options(gram::player2_record, PasswordWork::p2_options);
  /* 023B4A */ m68k_write16(A0 + PasswordWork::check, glue_nz<16>(D1));                             glue_charge(12);
  /* 023B4E */ GLUE_RTS(0);
}

// A0 = the record with its value fields set. Every packed byte is written
// (each field masked to its width); A1 = A0 + 26, D7.W = $FFFF after; the low
// words of D0-D2 change, nothing else.
void func_0235C6() {
  // Bits are laid out high to low within each byte. Byte 0 is check bits 6-0 and players; byte 1
  // is track group, title option and player 1's money bits 9-8; byte 2 is the rest of that money;
  // byte 3 is player 2's money bits 9-2; bytes 4-8 hold its last two bits and the options, players
  // alternating; byte 9 is check bits 14-7. The sample record packs to 53 5A A7 55 67 72 C6 9C AE
  // 08. Any change here needs its mirror in func_02371A.
  GLUE_ENTER();
  /* 0235C6 */ A1 = A0 + PasswordWork::packed_bits;                                                 glue_charge(8);
  /* 0235CA */ guest_move_d<16>(D7, 9);                                                             glue_charge(8);
  /* 0235CE */ glue_set<16>(D0, glue_clr());                                                        glue_charge(4);
l_clear:
  /* 0235D0 */ m68k_write8(A1, glue_nz<8>(D0)); A1 += 1;                                            glue_charge(8);
  /* 0235D2 */ GLUE_DBRA(7, l_clear);
  /* 0235D6 */ A1 = A0 + PasswordWork::packed_bits;                                                 glue_charge(8);
  /* 0235DA */ guest_move_d<16>(D0, m68k_read16(A0 + PasswordWork::check));                         glue_charge(12);
  /* 0235DE */ glue_set<16>(D0, glue_lsl<16>(D0, 1));                                               glue_charge(8);
  /* 0235E0 */ guest_move_d<16>(D1, m68k_read16(A0 + PasswordWork::players));                       glue_charge(12);
  {
    // Byte 0: the check was shifted left once, leaving bit 0 free for the players bit. The byte
    // write that follows keeps check bits 6-0 and drops the rest, which byte 9 carries. With check
    // $429 and players 1, $852 | 1 = $853, so $53 is stored.
    const SpriteSpan s = span_begin(2, 12);
    /* 0235E4 */ glue_set<16>(D1, glue_nz<16>(D1 & 0x1));                                           span_step(s, 8);
    /* 0235E8 */ glue_set<16>(D0, glue_nz<16>(D0 | D1));                                            span_step(s, 4);
    // In each span of this file the first argument to span_begin equals the number of span_step
    // lines and the second equals the total of their charges, here 2 steps and 8 + 4 = 12. A step
    // added, removed or recosted means both arguments must follow. The spans hold register-only
    // instructions; the memory reads and writes between them are charged on their own.
    span_end(s);
  }
  /* 0235EA */ m68k_write8(A1, glue_nz<8>(D0));                                                     glue_charge(8);
  /* 0235EC */ guest_move_d<16>(D0, m68k_read16(A0 + PasswordWork::track_group));                   glue_charge(12);
  {
    // Byte 1 is built by shifting D0 up as fields arrive. The group is masked to 4 bits and moved
    // up by 2 to make room for the title option; the second shift by 2, after that option is
    // merged, brings the group to its final place in bits 7-4.
    const SpriteSpan s = span_begin(2, 18);
    /* 0235F0 */ glue_set<16>(D0, glue_nz<16>(D0 & 0xf));                                           span_step(s, 8);
    /* 0235F4 */ glue_set<16>(D0, glue_lsl<16>(D0, 2));                                             span_step(s, 10);
    span_end(s);
  }
  /* 0235F6 */ guest_move_d<16>(D1, m68k_read16(A0 + PasswordWork::title_option));                  glue_charge(12);
  {
    // The title option goes into the two free bits, then both fields move up together to open bits
    // 1-0 for the money. For the sample, 5 << 2 = 20, 20 | 2 = 22, and 22 << 2 = 88, which is $58.
    const SpriteSpan s = span_begin(3, 22);
    /* 0235FA */ glue_set<16>(D1, glue_nz<16>(D1 & 0x3));                                           span_step(s, 8);
    /* 0235FE */ glue_set<16>(D0, glue_nz<16>(D0 | D1));                                            span_step(s, 4);
    /* 023600 */ glue_set<16>(D0, glue_lsl<16>(D0, 2));                                             span_step(s, 10);
    span_end(s);
  }
  /* 023602 */ guest_move_d<16>(D2, m68k_read16(A0 + PasswordWork::p1_total));                      glue_charge(12);
  {
    // The shift by 8 brings money bits 9-8 down to bits 1-0, and the mask then removes what came
    // from bits 15-10 so that it cannot run into the title option and group. For 679, or $2A7,
    // this gives 2, and byte 1 becomes $58 | 2 = $5A. Byte 2 then takes the low half, $A7.
    const SpriteSpan s = span_begin(3, 34);
    /* 023606 */ glue_set<16>(D2, glue_lsr<16>(D2, 8));                                             span_step(s, 22);
    /* 023608 */ glue_set<16>(D2, glue_nz<16>(D2 & 0x3));                                           span_step(s, 8);
    /* 02360C */ glue_set<16>(D0, glue_nz<16>(D0 | D2));                                            span_step(s, 4);
    span_end(s);
  }
  /* 02360E */ m68k_write8(A1 + 1, glue_nz<8>(D0));                                                 glue_charge(12);
  /* 023612 */ guest_move_d<16>(D0, m68k_read16(A0 + PasswordWork::p1_total));                      glue_charge(12);
  /* 023616 */ glue_set<16>(D0, glue_nz<16>(D0 & 0xff));                                            glue_charge(8);
  /* 02361A */ m68k_write8(A1 + 2, glue_nz<8>(D0));                                                 glue_charge(12);
  /* 02361E */ guest_move_d<16>(D2, m68k_read16(A0 + PasswordWork::p2_total));                      glue_charge(12);
  {
    // Player 2's money is split the other way round from player 1's: its upper eight bits come
    // first, in a byte of their own. The copy in D0 is shifted and D2 is left whole, because the
    // next byte still needs the two low bits. For 341, or $155, byte 3 is $155 >> 2 = $55.
    const SpriteSpan s = span_begin(2, 14);
    /* 023622 */ guest_move_d<16>(D0, D2);                                                          span_step(s, 4);
    /* 023624 */ glue_set<16>(D0, glue_lsr<16>(D0, 2));                                             span_step(s, 10);
    // No mask is needed before the write, since a byte write keeps just bits 7-0 of D0, which are
    // money bits 9-2 at this point.
    span_end(s);
  }
  /* 023626 */ m68k_write8(A1 + 3, glue_nz<8>(D0));                                                 glue_charge(12);
  {
    // Byte 4 opens with the two money bits that byte 3 could not hold, taken from D2 and moved to
    // bits 7-6. The word move from D2 replaces all of D0.W, so nothing of byte 3 is left in it.
    // For 341 the low bits are 1, giving $40.
    const SpriteSpan s = span_begin(3, 30);
    /* 02362A */ guest_move_d<16>(D0, D2);                                                          span_step(s, 4);
    /* 02362C */ glue_set<16>(D0, glue_nz<16>(D0 & 0x3));                                           span_step(s, 8);
    /* 023630 */ glue_set<16>(D0, glue_lsl<16>(D0, 6));                                             span_step(s, 18);
    span_end(s);
  }
  /* 023632 */ guest_move_d<16>(D1, m68k_read16(A0 + PasswordWork::p1_options));                    glue_charge(12);
  {
    // Player 1's first option goes to bits 5-4. Unlike byte 1, where D0 itself is shifted up,
    // bytes 4 to 7 shift each new value into place in D1 and OR it into a D0 that stays put.
    const SpriteSpan s = span_begin(3, 26);
    /* 023636 */ glue_set<16>(D1, glue_nz<16>(D1 & 0x3));                                           span_step(s, 8);
    /* 02363A */ glue_set<16>(D1, glue_lsl<16>(D1, 4));                                             span_step(s, 14);
    /* 02363C */ glue_set<16>(D0, glue_nz<16>(D0 | D1));                                            span_step(s, 4);
    span_end(s);
  }
  /* 02363E */ guest_move_d<16>(D1, m68k_read16(A0 + PasswordWork::p2_options));                    glue_charge(12);
  {
    // Player 2's first option goes to bits 3-2. From here to the end of byte 8 the options
    // alternate, player 1 then player 2 for the same index.
    const SpriteSpan s = span_begin(3, 22);
    /* 023642 */ glue_set<16>(D1, glue_nz<16>(D1 & 0x3));                                           span_step(s, 8);
    /* 023646 */ glue_set<16>(D1, glue_lsl<16>(D1, 2));                                             span_step(s, 10);
    /* 023648 */ glue_set<16>(D0, glue_nz<16>(D0 | D1));                                            span_step(s, 4);
    span_end(s);
  }
  /* 02364A */ guest_move_d<16>(D1, m68k_read16(A0 + PasswordWork::p1_options + 4));                glue_charge(12);
  {
    // Player 1's second option fills bits 1-0 and needs no shift. With first options 2 and 1 and a
    // second option of 3, byte 4 is $40 | $20 | $04 | $03 = $67.
    const SpriteSpan s = span_begin(2, 12);
    /* 02364E */ glue_set<16>(D1, glue_nz<16>(D1 & 0x3));                                           span_step(s, 8);
    /* 023652 */ glue_set<16>(D0, glue_nz<16>(D0 | D1));                                            span_step(s, 4);
    span_end(s);
  }
  /* 023654 */ m68k_write8(A1 + 4, glue_nz<8>(D0));                                                 glue_charge(12);
  /* 023658 */ guest_move_d<16>(D0, m68k_read16(A0 + PasswordWork::p2_options + 4));                glue_charge(12);
  {
    // Each option pair straddles a byte boundary, because the money bits at the top of byte 4 put
    // the sequence out of step by one option. Player 2's second option, the partner of the value
    // just written, therefore opens byte 5 in bits 7-6.
    const SpriteSpan s = span_begin(2, 26);
    /* 02365C */ glue_set<16>(D0, glue_nz<16>(D0 & 0x3));                                           span_step(s, 8);
    /* 023660 */ glue_set<16>(D0, glue_lsl<16>(D0, 6));                                             span_step(s, 18);
    span_end(s);
  }
  /* 023662 */ guest_move_d<16>(D1, m68k_read16(A0 + PasswordWork::p1_options + 8));                glue_charge(12);
  {
    // Player 1's third option, in bits 5-4. The mask is applied before the shift, so a field word
    // wider than 2 bits cannot spill into the option above it.
    const SpriteSpan s = span_begin(3, 26);
    /* 023666 */ glue_set<16>(D1, glue_nz<16>(D1 & 0x3));                                           span_step(s, 8);
    /* 02366A */ glue_set<16>(D1, glue_lsl<16>(D1, 4));                                             span_step(s, 14);
    /* 02366C */ glue_set<16>(D0, glue_nz<16>(D0 | D1));                                            span_step(s, 4);
    span_end(s);
  }
  /* 02366E */ guest_move_d<16>(D1, m68k_read16(A0 + PasswordWork::p2_options + 8));                glue_charge(12);
  {
    // Player 2's third option, in bits 3-2; a value of 0, as in the sample, leaves D0 unchanged.
    const SpriteSpan s = span_begin(3, 22);
    /* 023672 */ glue_set<16>(D1, glue_nz<16>(D1 & 0x3));                                           span_step(s, 8);
    /* 023676 */ glue_set<16>(D1, glue_lsl<16>(D1, 2));                                             span_step(s, 10);
    /* 023678 */ glue_set<16>(D0, glue_nz<16>(D0 | D1));                                            span_step(s, 4);
    span_end(s);
  }
  /* 02367A */ guest_move_d<16>(D1, m68k_read16(A0 + PasswordWork::p1_options + 12));               glue_charge(12);
  {
    // Player 1's fourth option closes byte 5. The sample's values 1, 3, 0 and 2 give $40 | $30 |
    // $00 | $02 = $72.
    const SpriteSpan s = span_begin(2, 12);
    /* 02367E */ glue_set<16>(D1, glue_nz<16>(D1 & 0x3));                                           span_step(s, 8);
    /* 023682 */ glue_set<16>(D0, glue_nz<16>(D0 | D1));                                            span_step(s, 4);
    span_end(s);
  }
  /* 023684 */ m68k_write8(A1 + 5, glue_nz<8>(D0));                                                 glue_charge(12);
  /* 023688 */ guest_move_d<16>(D0, m68k_read16(A0 + PasswordWork::p2_options + 12));               glue_charge(12);
  {
    // Byte 6 repeats the pattern of byte 5 two options further on: player 2's fourth, player 1's
    // fifth, player 2's fifth and player 1's sixth.
    const SpriteSpan s = span_begin(2, 26);
    /* 02368C */ glue_set<16>(D0, glue_nz<16>(D0 & 0x3));                                           span_step(s, 8);
    /* 023690 */ glue_set<16>(D0, glue_lsl<16>(D0, 6));                                             span_step(s, 18);
    span_end(s);
  }
  /* 023692 */ guest_move_d<16>(D1, m68k_read16(A0 + PasswordWork::p1_options + 16));               glue_charge(12);
  {
    const SpriteSpan s = span_begin(3, 26);
    /* 023696 */ glue_set<16>(D1, glue_nz<16>(D1 & 0x3));                                           span_step(s, 8);
    /* 02369A */ glue_set<16>(D1, glue_lsl<16>(D1, 4));                                             span_step(s, 14);
    /* 02369C */ glue_set<16>(D0, glue_nz<16>(D0 | D1));                                            span_step(s, 4);
    span_end(s);
  }
  /* 02369E */ guest_move_d<16>(D1, m68k_read16(A0 + PasswordWork::p2_options + 16));               glue_charge(12);
  {
    const SpriteSpan s = span_begin(3, 22);
    /* 0236A2 */ glue_set<16>(D1, glue_nz<16>(D1 & 0x3));                                           span_step(s, 8);
    /* 0236A6 */ glue_set<16>(D1, glue_lsl<16>(D1, 2));                                             span_step(s, 10);
    /* 0236A8 */ glue_set<16>(D0, glue_nz<16>(D0 | D1));                                            span_step(s, 4);
    span_end(s);
  }
  /* 0236AA */ guest_move_d<16>(D1, m68k_read16(A0 + PasswordWork::p1_options + 20));               glue_charge(12);
  {
    // The last two bits of byte 6. The sample's 3, 0, 1 and 2 give $C0 | $00 | $04 | $02 = $C6.
    const SpriteSpan s = span_begin(2, 12);
    /* 0236AE */ glue_set<16>(D1, glue_nz<16>(D1 & 0x3));                                           span_step(s, 8);
    /* 0236B2 */ glue_set<16>(D0, glue_nz<16>(D0 | D1));                                            span_step(s, 4);
    span_end(s);
  }
  /* 0236B4 */ m68k_write8(A1 + 6, glue_nz<8>(D0));                                                 glue_charge(12);
  /* 0236B8 */ guest_move_d<16>(D0, m68k_read16(A0 + PasswordWork::p2_options + 20));               glue_charge(12);
  {
    // Byte 7 follows the same pattern once more, from player 2's sixth option to player 1's
    // eighth. The sample's 2, 1, 3 and 0 give $80 | $10 | $0C | $00 = $9C.
    const SpriteSpan s = span_begin(2, 26);
    /* 0236BC */ glue_set<16>(D0, glue_nz<16>(D0 & 0x3));                                           span_step(s, 8);
    /* 0236C0 */ glue_set<16>(D0, glue_lsl<16>(D0, 6));                                             span_step(s, 18);
    span_end(s);
  }
  /* 0236C2 */ guest_move_d<16>(D1, m68k_read16(A0 + PasswordWork::p1_options + 24));               glue_charge(12);
  {
    const SpriteSpan s = span_begin(3, 26);
    /* 0236C6 */ glue_set<16>(D1, glue_nz<16>(D1 & 0x3));                                           span_step(s, 8);
    /* 0236CA */ glue_set<16>(D1, glue_lsl<16>(D1, 4));                                             span_step(s, 14);
    /* 0236CC */ glue_set<16>(D0, glue_nz<16>(D0 | D1));                                            span_step(s, 4);
    span_end(s);
  }
  /* 0236CE */ guest_move_d<16>(D1, m68k_read16(A0 + PasswordWork::p2_options + 24));               glue_charge(12);
  {
    const SpriteSpan s = span_begin(3, 22);
    /* 0236D2 */ glue_set<16>(D1, glue_nz<16>(D1 & 0x3));                                           span_step(s, 8);
    /* 0236D6 */ glue_set<16>(D1, glue_lsl<16>(D1, 2));                                             span_step(s, 10);
    /* 0236D8 */ glue_set<16>(D0, glue_nz<16>(D0 | D1));                                            span_step(s, 4);
    span_end(s);
  }
  /* 0236DA */ guest_move_d<16>(D1, m68k_read16(A0 + PasswordWork::p1_options + 28));               glue_charge(12);
  {
    const SpriteSpan s = span_begin(2, 12);
    /* 0236DE */ glue_set<16>(D1, glue_nz<16>(D1 & 0x3));                                           span_step(s, 8);
    /* 0236E2 */ glue_set<16>(D0, glue_nz<16>(D0 | D1));                                            span_step(s, 4);
    span_end(s);
  }
  /* 0236E4 */ m68k_write8(A1 + 7, glue_nz<8>(D0));                                                 glue_charge(12);
  /* 0236E8 */ guest_move_d<16>(D0, m68k_read16(A0 + PasswordWork::p2_options + 28));               glue_charge(12);
  {
    // Byte 8 goes back to shifting D0 as fields arrive. Player 2's eighth option moves up by just
    // 3 here, and the shift after the next merge adds another 3, so it ends in bits 7-6.
    const SpriteSpan s = span_begin(2, 20);
    /* 0236EC */ glue_set<16>(D0, glue_nz<16>(D0 & 0x3));                                           span_step(s, 8);
    /* 0236F0 */ glue_set<16>(D0, glue_lsl<16>(D0, 3));                                             span_step(s, 12);
    span_end(s);
  }
  /* 0236F2 */ guest_move_d<16>(D1, m68k_read16(A0 + PasswordWork::p1_options + 32));               glue_charge(12);
  {
    // Player 1's ninth option is 3 bits wide, hence the mask of 7 and the shift by 3 to leave room
    // for its partner of the same width. The sample goes 2 << 3 = 16, 16 | 5 = 21, 21 << 3 = 168.
    const SpriteSpan s = span_begin(3, 24);
    /* 0236F6 */ glue_set<16>(D1, glue_nz<16>(D1 & 0x7));                                           span_step(s, 8);
    /* 0236FA */ glue_set<16>(D0, glue_nz<16>(D0 | D1));                                            span_step(s, 4);
    /* 0236FC */ glue_set<16>(D0, glue_lsl<16>(D0, 3));                                             span_step(s, 12);
    span_end(s);
  }
  /* 0236FE */ guest_move_d<16>(D1, m68k_read16(A0 + PasswordWork::p2_options + 32));               glue_charge(12);
  {
    // Player 2's ninth option takes bits 2-0, making the byte full at 2 + 3 + 3 bits. The sample
    // ends at 168 | 6 = 174, or $AE.
    const SpriteSpan s = span_begin(2, 12);
    /* 023702 */ glue_set<16>(D1, glue_nz<16>(D1 & 0x7));                                           span_step(s, 8);
    /* 023706 */ glue_set<16>(D0, glue_nz<16>(D0 | D1));                                            span_step(s, 4);
    span_end(s);
  }
  /* 023708 */ m68k_write8(A1 + 8, glue_nz<8>(D0));                                                 glue_charge(12);
  /* 02370C */ guest_move_d<16>(D0, m68k_read16(A0 + PasswordWork::check));                         glue_charge(12);
  {
    // Doubling before the shift by 8 selects check bits 14-7, exactly those that byte 0 left out;
    // bit 15 falls off the top of the word, so the packed check has 15 bits. For $429, $852 >> 8 =
    // $08. When both money words are at most 1,023 a gathered sum cannot exceed 15 + 1 + 3 + 2,046
    // + 48 + 14 = 2,127, well inside those 15 bits.
    const SpriteSpan s = span_begin(2, 26);
    /* 023710 */ glue_set<16>(D0, glue_add<16>(D0, D0));                                            span_step(s, 4);
    /* 023712 */ glue_set<16>(D0, glue_lsr<16>(D0, 8));                                             span_step(s, 22);
    span_end(s);
  }
  /* 023714 */ m68k_write8(A1 + 9, glue_nz<8>(D0));                                                 glue_charge(12);
  /* 023718 */ GLUE_RTS(0);
}

// A0 = the record with packed_bits set. Leaves the value fields and the
// 15-bit check, D7.W = the 16-bit sum of the 23 values (upper word kept),
// D0.W = packed byte 9 << 7, D1.W = player 1's ninth option, A1 = A0 + 26;
// D3-D6 and A2-A7 kept.
void func_02371A() {
  // The routine walks the bytes in the order they were packed. Each value is stored and then added
  // to D7 before its register is reused, so the store, add, overwrite order has to be kept. The
  // check itself stays out of the sum. D7 and the check are both left for comparison; nothing here
  // compares them or reports a result.
  GLUE_ENTER();
  /* 02371A */ A1 = A0 + PasswordWork::packed_bits;                                                 glue_charge(8);
  /* 02371E */ glue_set<16>(D7, glue_clr());                                                        glue_charge(4);
  /* 023720 */ guest_move_d<8>(D0, m68k_read8(A1));                                                 glue_charge(8);
  {
    // The load was byte-wide, so the AND with $FF clears what the caller left in bits 8-15 of D0.
    // The shift then drops the players bit and leaves check bits 6-0, which are stored as a
    // partial check until byte 9 supplies the rest. For $53 this gives $29, and the players bit
    // that follows is 1.
    const SpriteSpan s = span_begin(3, 20);
    /* 023722 */ glue_set<16>(D0, glue_nz<16>(D0 & 0xff));                                          span_step(s, 8);
    /* 023726 */ guest_move_d<16>(D1, D0);                                                          span_step(s, 4);
    /* 023728 */ glue_set<16>(D1, glue_lsr<16>(D1, 1));                                             span_step(s, 8);
    span_end(s);
  }
  /* 02372A */ m68k_write16(A0 + PasswordWork::check, glue_nz<16>(D1));                             glue_charge(12);
  /* 02372E */ glue_set<16>(D0, glue_nz<16>(D0 & 0x1));                                             glue_charge(8);
  /* 023732 */ m68k_write16(A0 + PasswordWork::players, glue_nz<16>(D0));                           glue_charge(12);
  /* 023736 */ glue_set<16>(D7, glue_add<16>(D7, D0));                                              glue_charge(4);
  /* 023738 */ guest_move_d<8>(D0, m68k_read8(A1 + 1));                                             glue_charge(12);
  {
    // Byte 1 is held in D0 while copies in D1 are shifted down, because three fields come out of
    // it. The group is the topmost one, so after the word is cut to 8 bits the shift alone
    // isolates it: $5A >> 4 = 5.
    const SpriteSpan s = span_begin(3, 26);
    /* 02373C */ glue_set<16>(D0, glue_nz<16>(D0 & 0xff));                                          span_step(s, 8);
    /* 023740 */ guest_move_d<16>(D1, D0);                                                          span_step(s, 4);
    /* 023742 */ glue_set<16>(D1, glue_lsr<16>(D1, 4));                                             span_step(s, 14);
    span_end(s);
  }
  /* 023744 */ m68k_write16(A0 + PasswordWork::track_group, glue_nz<16>(D1));                       glue_charge(12);
  {
    // The group is added to the sum first, since the next step overwrites D1. The title option has
    // the group above it, so it needs the mask as well as the shift: $5A >> 2 = $16, and $16 & 3 =
    // 2.
    const SpriteSpan s = span_begin(4, 26);
    /* 023748 */ glue_set<16>(D7, glue_add<16>(D7, D1));                                            span_step(s, 4);
    /* 02374A */ guest_move_d<16>(D1, D0);                                                          span_step(s, 4);
    /* 02374C */ glue_set<16>(D1, glue_lsr<16>(D1, 2));                                             span_step(s, 10);
    /* 02374E */ glue_set<16>(D1, glue_nz<16>(D1 & 0x3));                                           span_step(s, 8);
    span_end(s);
  }
  /* 023752 */ m68k_write16(A0 + PasswordWork::title_option, glue_nz<16>(D1));                      glue_charge(12);
  {
    // Player 1's two upper money bits move to bits 9-8 of D0, leaving the low byte zero. The
    // byte-wide load of byte 2 then fills that low byte and keeps the upper one, which joins the
    // halves without an OR: $200 and $A7 become $2A7, or 679.
    const SpriteSpan s = span_begin(3, 34);
    /* 023756 */ glue_set<16>(D7, glue_add<16>(D7, D1));                                            span_step(s, 4);
    /* 023758 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x3));                                           span_step(s, 8);
    /* 02375C */ glue_set<16>(D0, glue_lsl<16>(D0, 8));                                             span_step(s, 22);
    span_end(s);
  }
  /* 02375E */ guest_move_d<8>(D0, m68k_read8(A1 + 2));                                             glue_charge(12);
  /* 023762 */ m68k_write16(A0 + PasswordWork::p1_total, glue_nz<16>(D0));                          glue_charge(12);
  /* 023766 */ glue_set<16>(D7, glue_add<16>(D7, D0));                                              glue_charge(4);
  /* 023768 */ guest_move_d<8>(D0, m68k_read8(A1 + 3));                                             glue_charge(12);
  {
    // Byte 3 is moved to the upper half of D0.W so that loading byte 4 beneath it makes one 16-bit
    // value with the ten bits of player 2's money at the top. In the sample $55 and $67 form
    // $5567.
    const SpriteSpan s = span_begin(2, 30);
    /* 02376C */ glue_set<16>(D0, glue_nz<16>(D0 & 0xff));                                          span_step(s, 8);
    /* 023770 */ glue_set<16>(D0, glue_lsl<16>(D0, 8));                                             span_step(s, 22);
    span_end(s);
  }
  /* 023772 */ guest_move_d<8>(D0, m68k_read8(A1 + 4));                                             glue_charge(12);
  {
    // Shifting right by 6 leaves just those ten bits, with zeros coming in from above, so no mask
    // is needed: $5567 >> 6 = $155, or 341. The work is done in D2 because D0 still holds three
    // options in its low six bits.
    const SpriteSpan s = span_begin(2, 22);
    /* 023776 */ guest_move_d<16>(D2, D0);                                                          span_step(s, 4);
    /* 023778 */ glue_set<16>(D2, glue_lsr<16>(D2, 6));                                             span_step(s, 18);
    span_end(s);
  }
  /* 02377A */ m68k_write16(A0 + PasswordWork::p2_total, glue_nz<16>(D2));                          glue_charge(12);
  {
    // Player 1's first option. The mask matters here, because D0 still has player 2's money above
    // bit 5 and the shift by 4 brings some of it into D1. The sample sum stands at 1028 once the
    // money in D2 is added.
    const SpriteSpan s = span_begin(4, 30);
    /* 02377E */ glue_set<16>(D7, glue_add<16>(D7, D2));                                            span_step(s, 4);
    /* 023780 */ guest_move_d<16>(D1, D0);                                                          span_step(s, 4);
    /* 023782 */ glue_set<16>(D1, glue_lsr<16>(D1, 4));                                             span_step(s, 14);
    /* 023784 */ glue_set<16>(D1, glue_nz<16>(D1 & 0x3));                                           span_step(s, 8);
    span_end(s);
  }
  /* 023788 */ m68k_write16(A0 + PasswordWork::p1_options, glue_nz<16>(D1));                        glue_charge(12);
  {
    // Player 2's first option, from bits 3-2 of the same byte: $67 >> 2 = $19, and $19 & 3 = 1.
    const SpriteSpan s = span_begin(4, 26);
    /* 02378C */ glue_set<16>(D7, glue_add<16>(D7, D1));                                            span_step(s, 4);
    /* 02378E */ guest_move_d<16>(D1, D0);                                                          span_step(s, 4);
    /* 023790 */ glue_set<16>(D1, glue_lsr<16>(D1, 2));                                             span_step(s, 10);
    /* 023792 */ glue_set<16>(D1, glue_nz<16>(D1 & 0x3));                                           span_step(s, 8);
    span_end(s);
  }
  /* 023796 */ m68k_write16(A0 + PasswordWork::p2_options, glue_nz<16>(D1));                        glue_charge(12);
  {
    // The last field of a byte is masked in D0 itself, with no copy, since nothing more is needed
    // from that byte. The mask also removes the money bits that shared the word.
    const SpriteSpan s = span_begin(2, 12);
    /* 02379A */ glue_set<16>(D7, glue_add<16>(D7, D1));                                            span_step(s, 4);
    /* 02379C */ glue_set<16>(D0, glue_nz<16>(D0 & 0x3));                                           span_step(s, 8);
    span_end(s);
  }
  /* 0237A0 */ m68k_write16(A0 + PasswordWork::p1_options + 4, glue_nz<16>(D0));                    glue_charge(12);
  {
    // The option is summed before D0 is cleared. With the whole word at zero, the byte load that
    // follows leaves D0.W equal to the new byte alone, so its top field can be taken by a shift
    // without a mask. The same add and clear come before bytes 6 to 9.
    const SpriteSpan s = span_begin(2, 8);
    /* 0237A4 */ glue_set<16>(D7, glue_add<16>(D7, D0));                                            span_step(s, 4);
    /* 0237A6 */ glue_set<16>(D0, glue_clr());                                                      span_step(s, 4);
    span_end(s);
  }
  /* 0237A8 */ guest_move_d<8>(D0, m68k_read8(A1 + 5));                                             glue_charge(12);
  {
    // Player 2's second option, the top two bits of byte 5: $72 >> 6 = 1.
    const SpriteSpan s = span_begin(2, 22);
    /* 0237AC */ guest_move_d<16>(D1, D0);                                                          span_step(s, 4);
    /* 0237AE */ glue_set<16>(D1, glue_lsr<16>(D1, 6));                                             span_step(s, 18);
    span_end(s);
  }
  /* 0237B0 */ m68k_write16(A0 + PasswordWork::p2_options + 4, glue_nz<16>(D1));                    glue_charge(12);
  {
    // Player 1's third option. The copy in D1 is shifted and masked while D0 stays intact for the
    // two fields below: $72 >> 4 = 7, and 7 & 3 = 3.
    const SpriteSpan s = span_begin(4, 30);
    /* 0237B4 */ glue_set<16>(D7, glue_add<16>(D7, D1));                                            span_step(s, 4);
    /* 0237B6 */ guest_move_d<16>(D1, D0);                                                          span_step(s, 4);
    /* 0237B8 */ glue_set<16>(D1, glue_lsr<16>(D1, 4));                                             span_step(s, 14);
    /* 0237BA */ glue_set<16>(D1, glue_nz<16>(D1 & 0x3));                                           span_step(s, 8);
    span_end(s);
  }
  /* 0237BE */ m68k_write16(A0 + PasswordWork::p1_options + 8, glue_nz<16>(D1));                    glue_charge(12);
  {
    const SpriteSpan s = span_begin(4, 26);
    /* 0237C2 */ glue_set<16>(D7, glue_add<16>(D7, D1));                                            span_step(s, 4);
    /* 0237C4 */ guest_move_d<16>(D1, D0);                                                          span_step(s, 4);
    /* 0237C6 */ glue_set<16>(D1, glue_lsr<16>(D1, 2));                                             span_step(s, 10);
    /* 0237C8 */ glue_set<16>(D1, glue_nz<16>(D1 & 0x3));                                           span_step(s, 8);
    span_end(s);
  }
  /* 0237CC */ m68k_write16(A0 + PasswordWork::p2_options + 8, glue_nz<16>(D1));                    glue_charge(12);
  {
    // The sum takes player 2's third option from D1 and D0 is cut down to player 1's fourth, which
    // ends byte 5: $72 & 3 = 2.
    const SpriteSpan s = span_begin(2, 12);
    /* 0237D0 */ glue_set<16>(D7, glue_add<16>(D7, D1));                                            span_step(s, 4);
    /* 0237D2 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x3));                                           span_step(s, 8);
    span_end(s);
  }
  /* 0237D6 */ m68k_write16(A0 + PasswordWork::p1_options + 12, glue_nz<16>(D0));                   glue_charge(12);
  {
    const SpriteSpan s = span_begin(2, 8);
    /* 0237DA */ glue_set<16>(D7, glue_add<16>(D7, D0));                                            span_step(s, 4);
    /* 0237DC */ glue_set<16>(D0, glue_clr());                                                      span_step(s, 4);
    span_end(s);
  }
  /* 0237DE */ guest_move_d<8>(D0, m68k_read8(A1 + 6));                                             glue_charge(12);
  {
    // Byte 6 is taken apart like byte 5, two options further on. For $C6 the four fields come out
    // as 3, 0, 1 and 2.
    const SpriteSpan s = span_begin(2, 22);
    /* 0237E2 */ guest_move_d<16>(D1, D0);                                                          span_step(s, 4);
    /* 0237E4 */ glue_set<16>(D1, glue_lsr<16>(D1, 6));                                             span_step(s, 18);
    span_end(s);
  }
  /* 0237E6 */ m68k_write16(A0 + PasswordWork::p2_options + 12, glue_nz<16>(D1));                   glue_charge(12);
  {
    const SpriteSpan s = span_begin(4, 30);
    /* 0237EA */ glue_set<16>(D7, glue_add<16>(D7, D1));                                            span_step(s, 4);
    /* 0237EC */ guest_move_d<16>(D1, D0);                                                          span_step(s, 4);
    /* 0237EE */ glue_set<16>(D1, glue_lsr<16>(D1, 4));                                             span_step(s, 14);
    /* 0237F0 */ glue_set<16>(D1, glue_nz<16>(D1 & 0x3));                                           span_step(s, 8);
    span_end(s);
  }
  /* 0237F4 */ m68k_write16(A0 + PasswordWork::p1_options + 16, glue_nz<16>(D1));                   glue_charge(12);
  {
    const SpriteSpan s = span_begin(4, 26);
    /* 0237F8 */ glue_set<16>(D7, glue_add<16>(D7, D1));                                            span_step(s, 4);
    /* 0237FA */ guest_move_d<16>(D1, D0);                                                          span_step(s, 4);
    /* 0237FC */ glue_set<16>(D1, glue_lsr<16>(D1, 2));                                             span_step(s, 10);
    /* 0237FE */ glue_set<16>(D1, glue_nz<16>(D1 & 0x3));                                           span_step(s, 8);
    span_end(s);
  }
  /* 023802 */ m68k_write16(A0 + PasswordWork::p2_options + 16, glue_nz<16>(D1));                   glue_charge(12);
  {
    const SpriteSpan s = span_begin(2, 12);
    /* 023806 */ glue_set<16>(D7, glue_add<16>(D7, D1));                                            span_step(s, 4);
    /* 023808 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x3));                                           span_step(s, 8);
    span_end(s);
  }
  /* 02380C */ m68k_write16(A0 + PasswordWork::p1_options + 20, glue_nz<16>(D0));                   glue_charge(12);
  {
    const SpriteSpan s = span_begin(2, 8);
    /* 023810 */ glue_set<16>(D7, glue_add<16>(D7, D0));                                            span_step(s, 4);
    /* 023812 */ glue_set<16>(D0, glue_clr());                                                      span_step(s, 4);
    span_end(s);
  }
  /* 023814 */ guest_move_d<8>(D0, m68k_read8(A1 + 7));                                             glue_charge(12);
  {
    // Byte 7 uses the same steps again, ending with player 1's eighth option. For $9C the fields
    // come out as 2, 1, 3 and 0, and the sample sum reaches 1052.
    const SpriteSpan s = span_begin(2, 22);
    /* 023818 */ guest_move_d<16>(D1, D0);                                                          span_step(s, 4);
    /* 02381A */ glue_set<16>(D1, glue_lsr<16>(D1, 6));                                             span_step(s, 18);
    span_end(s);
  }
  /* 02381C */ m68k_write16(A0 + PasswordWork::p2_options + 20, glue_nz<16>(D1));                   glue_charge(12);
  {
    const SpriteSpan s = span_begin(4, 30);
    /* 023820 */ glue_set<16>(D7, glue_add<16>(D7, D1));                                            span_step(s, 4);
    /* 023822 */ guest_move_d<16>(D1, D0);                                                          span_step(s, 4);
    /* 023824 */ glue_set<16>(D1, glue_lsr<16>(D1, 4));                                             span_step(s, 14);
    /* 023826 */ glue_set<16>(D1, glue_nz<16>(D1 & 0x3));                                           span_step(s, 8);
    span_end(s);
  }
  /* 02382A */ m68k_write16(A0 + PasswordWork::p1_options + 24, glue_nz<16>(D1));                   glue_charge(12);
  {
    const SpriteSpan s = span_begin(4, 26);
    /* 02382E */ glue_set<16>(D7, glue_add<16>(D7, D1));                                            span_step(s, 4);
    /* 023830 */ guest_move_d<16>(D1, D0);                                                          span_step(s, 4);
    /* 023832 */ glue_set<16>(D1, glue_lsr<16>(D1, 2));                                             span_step(s, 10);
    /* 023834 */ glue_set<16>(D1, glue_nz<16>(D1 & 0x3));                                           span_step(s, 8);
    span_end(s);
  }
  /* 023838 */ m68k_write16(A0 + PasswordWork::p2_options + 24, glue_nz<16>(D1));                   glue_charge(12);
  {
    const SpriteSpan s = span_begin(2, 12);
    /* 02383C */ glue_set<16>(D7, glue_add<16>(D7, D1));                                            span_step(s, 4);
    /* 02383E */ glue_set<16>(D0, glue_nz<16>(D0 & 0x3));                                           span_step(s, 8);
    span_end(s);
  }
  /* 023842 */ m68k_write16(A0 + PasswordWork::p1_options + 28, glue_nz<16>(D0));                   glue_charge(12);
  {
    const SpriteSpan s = span_begin(2, 8);
    /* 023846 */ glue_set<16>(D7, glue_add<16>(D7, D0));                                            span_step(s, 4);
    /* 023848 */ glue_set<16>(D0, glue_clr());                                                      span_step(s, 4);
    span_end(s);
  }
  /* 02384A */ guest_move_d<8>(D0, m68k_read8(A1 + 8));                                             glue_charge(12);
  {
    // Byte 8 starts with player 2's eighth option, the last one that is 2 bits wide: $AE >> 6 = 2.
    const SpriteSpan s = span_begin(2, 22);
    /* 02384E */ guest_move_d<16>(D1, D0);                                                          span_step(s, 4);
    /* 023850 */ glue_set<16>(D1, glue_lsr<16>(D1, 6));                                             span_step(s, 18);
    span_end(s);
  }
  /* 023852 */ m68k_write16(A0 + PasswordWork::p2_options + 28, glue_nz<16>(D1));                   glue_charge(12);
  {
    // Player 1's ninth option is 3 bits wide, so both the shift and the mask differ from the
    // fields before it: $AE >> 3 = 21, and 21 & 7 = 5. D1 is not written again, which is how this
    // value is still there on return.
    const SpriteSpan s = span_begin(4, 28);
    /* 023856 */ glue_set<16>(D7, glue_add<16>(D7, D1));                                            span_step(s, 4);
    /* 023858 */ guest_move_d<16>(D1, D0);                                                          span_step(s, 4);
    /* 02385A */ glue_set<16>(D1, glue_lsr<16>(D1, 3));                                             span_step(s, 12);
    /* 02385C */ glue_set<16>(D1, glue_nz<16>(D1 & 0x7));                                           span_step(s, 8);
    span_end(s);
  }
  /* 023860 */ m68k_write16(A0 + PasswordWork::p1_options + 32, glue_nz<16>(D1));                   glue_charge(12);
  {
    // Player 2's ninth option is the low three bits, $AE & 7 = 6.
    const SpriteSpan s = span_begin(2, 12);
    /* 023864 */ glue_set<16>(D7, glue_add<16>(D7, D1));                                            span_step(s, 4);
    /* 023866 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x7));                                           span_step(s, 8);
    span_end(s);
  }
  /* 02386A */ m68k_write16(A0 + PasswordWork::p2_options + 32, glue_nz<16>(D0));                   glue_charge(12);
  {
    // This add completes the sum, 1065 in the sample. Byte 9 is then loaded into the cleared D0
    // and moved up by 7, which leaves its low seven bits zero, so the OR into the partial check
    // cannot disturb what byte 0 supplied: $08 << 7 = $400, and $400 | $29 = $429, equal to the
    // sum.
    const SpriteSpan s = span_begin(2, 8);
    /* 02386E */ glue_set<16>(D7, glue_add<16>(D7, D0));                                            span_step(s, 4);
    /* 023870 */ glue_set<16>(D0, glue_clr());                                                      span_step(s, 4);
    span_end(s);
  }
  /* 023872 */ guest_move_d<8>(D0, m68k_read8(A1 + 9));                                             glue_charge(12);
  /* 023876 */ glue_set<16>(D0, glue_lsl<16>(D0, 7));                                               glue_charge(20);
  /* 023878 */ m68k_write16(A0 + PasswordWork::check, glue_nz<16>(m68k_read16(A0 + PasswordWork::check) | D0)); glue_charge(16);
  /* 02387C */ GLUE_RTS(0);
}
