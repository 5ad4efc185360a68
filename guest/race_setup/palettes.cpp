// Race palettes and graphics slot maps.
//
// func_002304 walks the track graphics list: each entry's record address goes
// to its slot of actor_part_slots, its record gets D3 (as the caller left it),
// the entry's table long and the VRAM tile cursor, and for a kind other than
// 0 and 1 the slot map pairs slot and kind in the one byte array
// slot_partner_table (byte at slot := kind, byte at kind := slot, both as
// signed 16-bit indices). The maps' area is cleared first by plain writes.
//
// func_0023B2 copies the track's four palette lines into race_palettes, then
// replaces colours 1-4 of each line by one of eight 4-colour sets of the
// colour-set block that the track's byte +3 picks: line 0 by player 1's choice,
// line 1 by player 2's in a two-player race, the other lines by the track's
// defaults moved on so that no two lines share a set. Indices are not limited.
#include "guest/guest_ops.h"
#include "guest/race_setup/race_setup.h"

namespace {

constexpr uint32_t kColourSetBlocks[5] = {0x0E0690, 0x0E06F0, 0x0E0750, 0x0E07B0, 0x0E0810};
constexpr uint32_t kMapsClearEnd = 0xFF8D7C;  // the clear covers gfx_kind_by_slot..$FF8D7B
constexpr uint32_t kP1Colour = gram::player1_record + gram::pr_option_byte9;
constexpr uint32_t kP2Colour = gram::player2_record + gram::pr_option_byte9;
static_assert(kMapsClearEnd - gram::gfx_kind_by_slot == 36 * 4);

// Colours 1-4 of the line at A2 from set D1 of the block at A4; A2 to the next line.
inline void copy_set() {
  glue_set<16>(D1, glue_lsl<16>(D1, 2));                                       glue_charge(10);
  A1 = m68k_read32(A4 + glue_sext16(D1));                                      glue_charge(18);
  m68k_write16(A2, glue_nz<16>(m68k_read16(A1)));                              glue_charge(12);
  m68k_write16(A2 + 2, glue_nz<16>(m68k_read16(A1 + 2)));                      glue_charge(20);
  m68k_write16(A2 + 4, glue_nz<16>(m68k_read16(A1 + 4)));                      glue_charge(20);
  m68k_write16(A2 + 6, glue_nz<16>(m68k_read16(A1 + 6)));                      glue_charge(20);
  A2 += 32;                                                                    glue_charge(8);
}

// D1.W := (D1.W + 1) AND 7
inline void bump() {
  glue_set<16>(D1, glue_add<16>(D1, 1));
  glue_set<16>(D1, glue_nz<16>(D1 & 7));
}

// Moves D1 on ((D1 + 1) AND 7) while it equals the index of a line already
// set; each pass is charged as a whole: bumps[i] when it equals taken[i],
// free when it equals none.
template <size_t N>
inline void avoid_taken(const uint32_t* const (&taken)[N], const uint32_t (&bumps)[N], uint32_t free) {
  for (;;) {
    size_t i = 0;
    for (; i < N; i++) {
      glue_cmp<16>(D1, *taken[i]);
      if (glue_cc(CC_EQ)) break;
    }
    if (i == N) {
      glue_charge(free);
      return;
    }
    bump();
    glue_charge(bumps[i]);
  }
}

// ROL.L #8,D0; MOVE.B D0,D1: the next default index of the track.
inline void next_default() {
  D0 = glue_rol<32>(D0, 8);                                                    glue_charge(24);
  glue_set<8>(D1, glue_nz<8>(D0));                                             glue_charge(4);
}

}  // namespace

void func_002304() {
  GLUE_ENTER();
  /* 002304 */ A0 = gram::gfx_kind_by_slot;                                    glue_charge(12);
  glue_set<16>(D0, glue_nz<16>(35));                                           glue_charge(8);
l_clear:
  m68k_write32(A0, 0); A0 += 4;                                                glue_charge(20);
  GLUE_DBRA(0, l_clear);
  A4 = m68k_read32(A3V(track_record_ptr));                                     glue_charge(16);
  A4 = m68k_read32(A4 + 144);                                                  glue_charge(16);
l_entry:
  glue_cmp<32>(m68k_read32(A4), 0xFFFFFFFFu);                                  glue_charge(20);
  GLUE_BCC_LOCAL(CC_EQ, l_done);
  D7 = glue_nz<32>(m68k_read32(A4)); A4 += 4;                                  glue_charge(12);
  D6 = glue_nz<32>(m68k_read32(A4)); A4 += 4;                                  glue_charge(12);
  D0 = glue_nz<32>(D6);                                                        glue_charge(4);
  A0 = A3V(actor_part_slots);                                                  glue_charge(8);
  D0 = glue_add<32>(D0, D0);                                                   glue_charge(8);
  D0 = glue_add<32>(D0, D0);                                                   glue_charge(8);
  A0 += D0;                                                                    glue_charge(8);
  m68k_write32(A0, glue_nz<32>(m68k_read32(A4)));                              glue_charge(20);
  A2 = m68k_read32(A4); A4 += 4;                                               glue_charge(12);
  A1 = m68k_read32(A4); A4 += 4;                                               glue_charge(12);
  D4 = glue_nz<32>(m68k_read32(A4)); A4 += 4;                                  glue_charge(12);
  glue_set<16>(D1, glue_nz<16>(m68k_read16(A3V(vram_tile_cursor))));           glue_charge(12);
  m68k_write32(A2, glue_nz<32>(D3)); A2 += 4;                                  glue_charge(12);
  m68k_write32(A2, glue_nz<32>(D4)); A2 += 4;                                  glue_charge(12);
  m68k_write16(A2, glue_nz<16>(D1)); A2 += 2;                                  glue_charge(8);
  glue_nz<32>(D7);                                                             glue_charge(4);
  GLUE_BCC_LOCAL(CC_EQ, l_entry);
  glue_cmp<32>(D7, 1);                                                         glue_charge(14);
  GLUE_BCC_LOCAL(CC_EQ, l_entry);
  A0 = gram::slot_partner_table;                                               glue_charge(12);
  m68k_write8(A0 + glue_sext16(D6), glue_nz<8>(D7));                           glue_charge(14);
  A0 = gram::slot_partner_table;                                               glue_charge(12);
  m68k_write8(A0 + glue_sext16(D7), glue_nz<8>(D6));                           glue_charge(14);
  GLUE_BRA_LOCAL(l_entry);
l_done:
  GLUE_RTS(0);
}

// One palette line: 8 longs from A1 to A2.
void func_0023A6() {
  GLUE_ENTER();
  /* 0023A6 */ glue_set<16>(D7, glue_nz<16>(7));                               glue_charge(8);
l_copy:
  /* 0023AA */ m68k_write32(A2, glue_nz<32>(m68k_read32(A1))); A1 += 4; A2 += 4;  glue_charge(20);
  /* 0023AC */ GLUE_DBRA(7, l_copy);
  /* 0023B0 */ GLUE_RTS(0);
}

void func_0023B2() {
  GLUE_ENTER();
  // 1-2. the track's four palette lines
  /* 0023B2 */ A2 = gram::race_palettes;                                       glue_charge(12);
  /* 0023B8 */ A0 = m68k_read32(A3V(track_record_ptr));                        glue_charge(16);
  /* 0023BC */ A1 = m68k_read32(A0 + 96);                                      glue_charge(24);
  /* 0023C2 */ GLUE_BSR_S(0023C2, 0023A6);
  /* 0023C4 */ A1 = m68k_read32(A0 + 100);                                     glue_charge(24);
  /* 0023CA */ GLUE_BSR_S(0023CA, 0023A6);
  /* 0023CC */ A1 = m68k_read32(A0 + 104);                                     glue_charge(24);
  /* 0023D2 */ GLUE_BSR_S(0023D2, 0023A6);
  /* 0023D4 */ A1 = m68k_read32(A0 + 108);                                     glue_charge(24);
  /* 0023DA */ GLUE_BSR_S(0023DA, 0023A6);
  // 3. the colour-set block: the highest set bit of 3-6 of byte +3 wins
  /* 0023DC */ A4 = kColourSetBlocks[0];                                       glue_charge(12);
  for (uint32_t bit = 3; bit <= 6; bit++) {
    glue_btst(m68k_read8(A0 + 3), bit);                                        glue_charge(16);
    GLUE_BCC_LOCAL(CC_EQ, l_bit_clear);
    A4 = kColourSetBlocks[bit - 2];                                            glue_charge(12);
    if (bit == 6) {
      m68k_write8(A3V(track_variant_flag), glue_nz<8>(1));                     glue_charge(16);
    }
  l_bit_clear:;
  }
  // 4.
  A2 = gram::race_palettes + 2;                                                glue_charge(12);
  D0 = glue_nz<32>(m68k_read32(A0 + 136));                                     glue_charge(16);
  glue_set<16>(D1, glue_clr());                                                glue_charge(4);
  glue_set<16>(D2, glue_clr());                                                glue_charge(4);
  glue_set<16>(D3, glue_clr());                                                glue_charge(4);
  glue_set<16>(D4, glue_clr());                                                glue_charge(4);
  glue_set<16>(D5, glue_clr());                                                glue_charge(4);
  // 5. line 0: player 1's set, the track's in a demonstration
  D0 = glue_rol<32>(D0, 8);                                                    glue_charge(24);
  glue_set<8>(D1, glue_nz<8>(m68k_read8(A3V(player1_record) + gram::pr_option_byte9)));  glue_charge(12);
  glue_nz<16>(m68k_read16(A3V(demo_flag)));                                    glue_charge(12);
  GLUE_BCC_LOCAL(CC_EQ, l_line0);
  glue_set<8>(D1, glue_nz<8>(D0));                                             glue_charge(4);
l_line0:
  glue_set<16>(D2, glue_nz<16>(D1));                                           glue_charge(4);
  copy_set();
  glue_set<16>(D1, glue_clr());                                                glue_charge(4);
  // 6. line 1: the track's default moved off line 0's set, or player 2's set
  next_default();
  glue_nz<16>(m68k_read16(A3V(two_player_flag)));                              glue_charge(12);
  GLUE_BCC_LOCAL(CC_NE, l_line1_two);
  glue_cmp<16>(D1, D2);                                                        glue_charge(4);
  GLUE_BCC_LOCAL(CC_NE, l_line1_free);
  bump();                                                                      glue_charge(12);
l_line1_free:
  GLUE_BRA_LOCAL(l_line1);
l_line1_two:
  glue_nz<16>(m68k_read16(A3V(demo_flag)));                                    glue_charge(12);
  GLUE_BCC_LOCAL(CC_NE, l_line1);
  glue_set<8>(D1, glue_nz<8>(m68k_read8(guest_a3(gram::a3_disp(kP2Colour)))));  glue_charge(12);
l_line1:
  glue_set<16>(D3, glue_nz<16>(D1));                                           glue_charge(4);
  copy_set();
  glue_set<16>(D1, glue_clr());                                                glue_charge(4);
  // 7. line 2: the track's default moved off lines 0 and 1
  next_default();
  avoid_taken({&D2, &D3}, {46, 50}, 28);
  glue_set<16>(D4, glue_nz<16>(D1));                                           glue_charge(4);
  copy_set();
  glue_set<16>(D1, glue_clr());                                                glue_charge(4);
  // 8. line 3: the track's default moved off lines 0, 1 and 2
  next_default();
  avoid_taken({&D2, &D3, &D4}, {46, 60, 64}, 42);
  copy_set();
  GLUE_RTS(0);
}
