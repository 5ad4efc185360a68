// The last pass over the actor words of the track: two-player drops, the fill
// of empty words from fill_actor_choices, the start-line remaps, the
// two-player start clears and the variant swaps through gfx_slot_by_kind. The
// random values come from func_0036E2; the fill and the variant pass draw in
// the listing's order (three variant draws per record, empty words too).
#include "guest/guest_ops.h"
#include "guest/race_setup/race_setup.h"

namespace {

// A word of the drop list or a key of the remap list with bit 15 set ends it.
inline bool list_end(uint32_t at) {
  glue_nz<16>(m68k_read16(at));                                                      glue_charge(8);
  glue_charge(10);
  return glue_cc(CC_MI);
}

// CMP.W (A2)+,Dn and its branch: true when the list word equals Dn.W.
inline bool next_matches(uint32_t dn) {
  glue_cmp<16>(dn, m68k_read16(A2)); A2 += 2;                                        glue_charge(8);
  glue_charge(10);
  return glue_cc(CC_EQ);
}

// MOVE.B 0(A0,D1.W),D2; MOVEA.L A1,A2: a kind byte and the head of the list.
inline void kind_and_list_head() {
  guest_move_d<8>(D2, m68k_read8(A0 + glue_sext16(D1)));                             glue_charge(14);
  A2 = A1;                                                                           glue_charge(4);
}

// The record address of segment_count - 16 from A0 = byte +2 of record 0:
// MOVE.W segment_count,D2; SUBI.W #16,D2; LSL.W #4,D2; ADDA.W D2,A0 (the word
// offset added sign-extended).
inline void to_end_stretch() {
  A0 = A3V(segment_table) + 2;                                                        glue_charge(8);
  guest_move_d<16>(D2, m68k_read16(A3V(segment_count)));                              glue_charge(12);
  glue_set<16>(D2, glue_sub<16>(D2, 16));                                             glue_charge(8);
  glue_set<16>(D2, glue_lsl<16>(D2, 4));                                              glue_charge(14);
  A0 += glue_sext16(D2);                                                              glue_charge(8);
}

// Variant of the kind byte at A0 + k when the draw's bit 0 is clear (the draw
// itself is the caller's): the byte at $FF8CFC + kind - 128 when non-zero.
inline void variant(uint32_t k) {
  glue_set<16>(D0, glue_nz<16>(D0 & 1));                                              glue_charge(8);
  glue_charge(10);
  if (glue_cc(CC_NE)) return;
  D0 = glue_nz<32>(0);                                                                glue_charge(4);
  guest_move_d<8>(D0, m68k_read8(A0 + k));                                            glue_charge(k ? 12 : 8);
  glue_charge(10);
  if (glue_cc(CC_EQ)) return;
  guest_move_d<8>(D0, m68k_read8(A1 - 128 + glue_sext16(D0)));                        glue_charge(14);
  glue_charge(10);
  if (glue_cc(CC_EQ)) return;
  m68k_write8(A0 + k, glue_nz<8>(D0));                                                glue_charge(k ? 12 : 8);
}

}  // namespace

// Fill word k (kind byte at A0 + k, offset byte at A0 + k + 1) from the
// caller's draw in D0: the fill kind, then the offset base + 8 x (0..7) and
// its random sign. The three draws are calls at the given sites.
#define FILL_WORD(k, s1, s2, s3)                                                          \
  do {                                                                                    \
    GLUE_BSR_W(s1, 0036E2);                                                               \
    glue_set<16>(D0, glue_nz<16>(D0 & 3));                                     glue_charge(8);  \
    guest_move_d<8>(D0, m68k_read8(A1 + glue_sext16(D0)));                     glue_charge(14); \
    glue_charge(10);                                                                      \
    if (glue_cc(CC_EQ)) {                                                                 \
      m68k_write16(A0 + (k), glue_clr());                               glue_charge((k) ? 16 : 12); \
      glue_charge(10);                                                                    \
      break;                                                                              \
    }                                                                                     \
    m68k_write8(A0 + (k), glue_nz<8>(D0));                              glue_charge((k) ? 12 : 8);  \
    GLUE_BSR_W(s2, 0036E2);                                                               \
    guest_move_d<16>(D4, D0);                                                  glue_charge(4);  \
    glue_set<16>(D4, glue_nz<16>(D4 & 7));                                     glue_charge(8);  \
    glue_set<16>(D4, glue_lsl<16>(D4, 3));                                     glue_charge(12); \
    GLUE_BSR_W(s3, 0036E2);                                                               \
    glue_set<16>(D4, glue_add<16>(D4, D3));                                    glue_charge(4);  \
    glue_set<16>(D0, glue_nz<16>(D0 & 1));                                     glue_charge(8);  \
    glue_charge(10);                                                                      \
    if (!glue_cc(CC_EQ)) {                                                                \
      glue_set<16>(D4, glue_neg<16>(D4));                                      glue_charge(4);  \
    }                                                                                     \
    m68k_write8(A0 + (k) + 1, glue_nz<8>(D4));                                 glue_charge(12); \
  } while (0)

void func_0034C2() {
  GLUE_ENTER();
  /* 0034C2 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                        glue_charge(12);
  /* 0034C6 */ GLUE_BCC_LOCAL(CC_EQ, l_fill);
  // Two-player drops on records 0..255: actor_a cleared, actor_b cleared when
  // its kind is in two_player_actor_drops.
  /* 0034C8 */ A1 = m68k_read32(A3V(track_record_ptr));                               glue_charge(16);
  /* 0034CC */ A1 = m68k_read32(A1 + 56);                                             glue_charge(16);
  /* 0034D0 */ A0 = A3V(segment_table) + 4;                                           glue_charge(8);
  /* 0034D4 */ glue_set<16>(D7, glue_nz<16>(255));                                    glue_charge(8);
  /* 0034D8 */ glue_set<16>(D1, glue_clr());                                          glue_charge(4);
l_drop:
  /* 0034DA */ A2 = A1;                                                               glue_charge(4);
  /* 0034DC */ m68k_write16(A0, glue_clr());                                          glue_charge(12);
  /* 0034DE */ guest_move_d<8>(D1, m68k_read8(A0 + 2));                               glue_charge(12);
  while (!list_end(A2)) {
    if (next_matches(D1)) {
      m68k_write16(A0 + 2, glue_clr());                                               glue_charge(16);
      break;
    }
  }
  /* 0034EE */ A0 += 16;                                                              glue_charge(8);
  /* 0034F2 */ GLUE_DBRA(7, l_drop);
l_fill:
  // Fill of records 0 .. segment_count - 1 (DBF: a count of 0 runs 65,536).
  /* 0034F6 */ A0 = A3V(segment_table) + 2;                                           glue_charge(8);
  /* 0034FA */ A1 = m68k_read32(A3V(track_record_ptr));                               glue_charge(16);
  /* 0034FE */ A1 = m68k_read32(A1 + 52);                                             glue_charge(16);
  /* 003502 */ guest_move_d<8>(D3, m68k_read8(A1)); A1 += 1;                          glue_charge(8);
  /* 003504 */ guest_move_d<16>(D1, m68k_read16(A3V(segment_count)));                 glue_charge(12);
  /* 003508 */ glue_set<16>(D1, glue_sub<16>(D1, 1));                                 glue_charge(4);
l_record:
  /* 00350A */ glue_nz<8>(m68k_read8(A0));                                            glue_charge(8);
  GLUE_BCC_LOCAL(CC_NE, l_word_a);
  FILL_WORD(0, 00350E, 003524, 003530);
l_word_a:
  glue_nz<8>(m68k_read8(A0 + 2));                                                     glue_charge(12);
  GLUE_BCC_LOCAL(CC_NE, l_word_b);
  glue_nz<16>(m68k_read16(A3V(two_player_flag)));                                     glue_charge(12);
  GLUE_BCC_LOCAL(CC_NE, l_word_b);
  FILL_WORD(2, 00354E, 003568, 003574);
l_word_b:
  glue_nz<8>(m68k_read8(A0 + 4));                                                     glue_charge(12);
  GLUE_BCC_LOCAL(CC_NE, l_record_end);
  FILL_WORD(4, 00358C, 0035A6, 0035B2);
l_record_end:
  A0 += 16;                                                                           glue_charge(8);
  GLUE_DBRA(1, l_record);
  // Start-line remaps: records 0..9, then segment_count - 16 .. + 9.
  A1 = m68k_read32(A3V(track_record_ptr));                                            glue_charge(16);
  A1 = m68k_read32(A1 + 60);                                                          glue_charge(16);
  A0 = A3V(segment_table) + 2;                                                        glue_charge(8);
  glue_set<16>(D7, glue_nz<16>(9));                                                   glue_charge(8);
  /* 0035DC */ GLUE_BSR_W(0035DC, 003692);
  /* 0035E0 */ to_end_stretch();
  glue_set<16>(D7, glue_nz<16>(25));                                                  glue_charge(8);
  /* 0035F4 */ GLUE_BSR_W(0035F4, 003692);
  /* 0035F8 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                        glue_charge(12);
  GLUE_BCC_LOCAL(CC_EQ, l_variants);
  // Two-player start clears on every second record of the same stretches.
  A1 = m68k_read32(A3V(track_record_ptr));                                            glue_charge(16);
  A1 = m68k_read32(A1 + 56);                                                          glue_charge(16);
  A0 = A3V(segment_table) + 2;                                                        glue_charge(8);
  glue_set<16>(D7, glue_nz<16>(4));                                                   glue_charge(8);
  /* 00360E */ GLUE_BSR_W(00360E, 0036BE);
  /* 003612 */ to_end_stretch();
  glue_set<16>(D7, glue_nz<16>(12));                                                  glue_charge(8);
  /* 003626 */ GLUE_BSR_W(003626, 0036BE);
l_variants:
  // Variant swaps on records 0..255.
  /* 00362A */ A0 = A3V(segment_table) + 2;                                           glue_charge(8);
  glue_set<16>(D1, glue_nz<16>(255));                                                 glue_charge(8);
  A1 = gram::gfx_slot_by_kind;                                                        glue_charge(12);
l_variant:
  /* 003638 */ GLUE_BSR_W(003638, 0036E2);
  /* 00363C */ variant(0);
  /* 003650 */ GLUE_BSR_W(003650, 0036E2);
  /* 003654 */ variant(2);
  /* 00366C */ GLUE_BSR_W(00366C, 0036E2);
  /* 003670 */ variant(4);
  A0 += 16;                                                                           glue_charge(8);
  GLUE_DBRA(1, l_variant);
  GLUE_RTS(0);
}

// Start-line remap of D7 + 1 records from A0 (byte +2 of the first): each
// kind byte (actor_b, actor_a, marker_actor) zero-extended is looked up in the
// pair list at A1; the first matching key gives the low byte of its value.
void func_003692() {
  GLUE_ENTER();
l_record:
  /* 003692 */ glue_set<16>(D2, glue_clr());                                          glue_charge(4);
  /* 003694 */ D1 = glue_nz<32>(4);                                                   glue_charge(4);
l_word:
  /* 003696 */ kind_and_list_head();
  while (!list_end(A2)) {
    if (next_matches(D2)) {
      guest_move_d<16>(D3, m68k_read16(A2)); A2 += 2;                                 glue_charge(8);
      m68k_write8(A0 + glue_sext16(D1), glue_nz<8>(D3));                              glue_charge(14);
      glue_charge(10);
      break;
    }
    A2 += 2;                                                                          glue_charge(8);
    glue_charge(10);
  }
  /* 0036AE */ glue_set<16>(D1, glue_sub<16>(D1, 2));                                 glue_charge(4);
  /* 0036B0 */ GLUE_BCC_LOCAL(CC_PL, l_word);
  /* 0036B2 */ A0 += 16;                                                              glue_charge(8);
  /* 0036B6 */ GLUE_DBRA(7, l_record);
  /* 0036BA */ GLUE_RTS(0);
}

// Two-player start clear of D7 + 1 records from A0, every second record:
// marker_actor cleared when its kind is in the word list at A1.
void func_0036BE() {
  GLUE_ENTER();
l_record:
  /* 0036BE */ glue_set<16>(D2, glue_clr());                                          glue_charge(4);
  /* 0036C0 */ D1 = glue_nz<32>(0);                                                   glue_charge(4);
l_word:
  /* 0036C2 */ kind_and_list_head();
  while (!list_end(A2)) {
    if (next_matches(D2)) {
      m68k_write16(A0 + glue_sext16(D1), glue_clr());                                 glue_charge(18);
      break;
    }
  }
  /* 0036D2 */ glue_set<16>(D1, glue_sub<16>(D1, 2));                                 glue_charge(4);
  /* 0036D4 */ GLUE_BCC_LOCAL(CC_PL, l_word);
  /* 0036D6 */ A0 += 32;                                                              glue_charge(8);
  /* 0036DA */ GLUE_DBRA(7, l_record);
  /* 0036DE */ GLUE_RTS(0);
}
