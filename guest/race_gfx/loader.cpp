// The race-screen graphics loader: the tile cursor reset to $1CD, five fixed
// tiles, plane B from three of the track's blocks (the first two as mirrored
// rows, in the variant that TrackRecord byte +3 selects), plane B row 55 and
// plane A rows 13-15 with their tiles, the track's feature flags, and on
// tracks with bit 5 the extra plane A block; then on into the scenery set
// (by $002BEC on the bit-5 path, straight to $002BFC otherwise). Every block's
// tiles go by immediate DMA to the cursor, which moves past them. With it the
// two writers it alone uses: mirrored name-table rows and a rectangle of
// name-table words.
#include "guest/boot/sys.h"
#include "guest/race_gfx/race_gfx.h"
#include "guest/race_setup/race_setup.h"
#include "guest/guest_ops.h"

namespace {

constexpr uint32_t kExtraBlock = 0x0C9996;  // packed plane A block of tracks with bit 5
constexpr uint16_t kFirstTile = 0x1CD;
constexpr uint16_t kFlipH = 0x0800;         // name-table entry: horizontal flip

// VRAM write commands of the loader's fixed addresses.
constexpr uint32_t kVramTile0 = 0x40000000, kVramTile2 = 0x40400000, kVramTile3 = 0x40600000;
constexpr uint32_t kVramPlaneB = 0x60000003, kVramPlaneBRow36 = 0x72000003;
constexpr uint32_t kVramPlaneBRow54 = 0x7B000003, kVramPlaneBRow55 = 0x7B800003;
constexpr uint32_t kVramPlaneA = 0x40000003, kVramPlaneARow13 = 0x46800003;
constexpr uint32_t kVramPlaneARow14 = 0x47000003, kVramPlaneARow15 = 0x47800003;
constexpr uint16_t kPlaneBRow56 = 0xFC00, kPlaneARow16 = 0xC800, kPlaneARow16Right = 0xC840;

// A call from a site that the loader's repeated block code has at several
// addresses: true when the caller must return at once (unwinding).
#define LOADER_CALL(site, len, cycles, target)                                         \
  do {                                                                                 \
    const uint32_t loader_site_ = (site);                                              \
    if (glue_call(loader_site_, loader_site_ + (len), 0x##target, GLUE_CALLEE(target), \
                  (cycles)))                                                           \
      return true;                                                                     \
  } while (0)

// DBRA with the counter in `dn`: true while the loop goes on.
inline bool dbra(uint32_t& dn) {
  const bool taken = glue_dbf(dn);
  glue_charge(10);
  return taken;
}

// `count` words (or longs) of `value` to the data port from the VRAM write
// command `command`: move.l #command,4(a6); moveq or move.w #count-1,d0;
// moveq, move.w or move.l #value,d1; move d1,(a6) and dbra d0 in a loop.
template <int Bits>
void fill(uint32_t command, uint32_t count, uint32_t value) {
  m68k_write32(A6 + 4, glue_nz<32>(command));                                 glue_charge(24);
  if (count - 1 < 0x80) { D0 = glue_nz<32>(count - 1);                        glue_charge(4); }
  else { glue_set<16>(D0, glue_nz<16>(count - 1));                            glue_charge(8); }
  if (value < 0x80) { D1 = glue_nz<32>(value);                                glue_charge(4); }
  else if (Bits == 32) { D1 = glue_nz<32>(value);                             glue_charge(12); }
  else { glue_set<16>(D1, glue_nz<16>(value));                                glue_charge(8); }
  do {
    if (Bits == 32) { m68k_write32(A6, glue_nz<32>(D1));                      glue_charge(12); }
    else { m68k_write16(A6, glue_nz<16>(D1));                                 glue_charge(8); }
  } while (dbra(D0));
}

// The tiles of the block unpacked at decomp_buffer (count at +12, patterns at
// the offset in +8) by DMA to the tile cursor, which moves past them. `at` is
// the address of the sequence's first instruction; `lea_abs` its LEA form.
bool block_tiles(uint32_t at, bool lea_abs) {
  const uint32_t k = lea_abs ? 2 : 0;
  /* +00 */ A0 = gram::decomp_buffer;                                         glue_charge(lea_abs ? 12 : 8);
  /* +04 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A0 + MapBlock::tile_count)));  glue_charge(12);
  /* +08 */ A0 += m68k_read32(A0 + MapBlock::tiles);                          glue_charge(18);
  /* +0C */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A3V(vram_tile_cursor))));  glue_charge(12);
  /* +10 */ m68k_write16(A3V(vram_tile_cursor), glue_add<16>(m68k_read16(A3V(vram_tile_cursor)), D0));  glue_charge(16);
  /* +14 */ glue_set<16>(D1, glue_lsl<16>(D1, 5));                            glue_charge(16);
  /* +16 */ glue_set<16>(D0, glue_lsl<16>(D0, 4));                            glue_charge(14);
  /* +18 */ LOADER_CALL(at + k + 0x18, 6, 20, 0010EC);
  return false;
}

// One plane B block as mirrored rows: the packed block at TrackRecord
// +`field` unpacked, its fill entry (the last cell of the first map row) in
// A4, its h map rows written from the VRAM write command `command` twice
// (attribute attr1, then attr2: rows 0..h-1 and h..2h-1), its tiles at the
// cursor. `at` is the address of the block code's first instruction; a zero
// first attribute is loaded by MOVEQ, two bytes shorter.
bool mirrored_block(uint32_t at, uint32_t field, uint32_t command, uint16_t attr1, uint16_t attr2) {
  /* +00 */ A0 = m68k_read32(A3V(track_record_ptr));                         glue_charge(16);
  /* +04 */ A0 = m68k_read32(A0 + field);                                     glue_charge(16);
  /* +08 */ A1 = gram::decomp_buffer;                                         glue_charge(12);
  /* +0E */ LOADER_CALL(at + 0x0E, 6, 20, 004512);
  /* +14 */ A0 = gram::decomp_buffer;                                         glue_charge(12);
  /* +1A */ glue_set<16>(D6, glue_nz<16>(m68k_read16(A0 + MapBlock::width)));  glue_charge(8);
  /* +1C */ glue_set<16>(D7, glue_nz<16>(m68k_read16(A0 + MapBlock::height)));  glue_charge(12);
  /* +20 */ A2 = A0;                                                          glue_charge(4);
  /* +22 */ A2 += m68k_read32(A0 + MapBlock::map);                            glue_charge(18);
  /* +26 */ glue_set<16>(D0, glue_nz<16>(D6));                                glue_charge(4);
  /* +28 */ glue_set<16>(D0, glue_add<16>(D0, D0));                           glue_charge(4);
  /* +2A */ A4 = glue_sext16(m68k_read16(A2 - 2 + glue_sext16(D0)));          glue_charge(14);
  /* +2E */ m68k_write32(A6 + 4, glue_nz<32>(command));                       glue_charge(24);
  uint32_t k = 0;
  if (attr1 == 0) {
    /* +36 */ D0 = glue_nz<32>(0);                                            glue_charge(4);
  } else {
    /* +36 */ glue_set<16>(D0, glue_nz<16>(attr1));                           glue_charge(8);
    k = 2;
  }
  /* +38 */ LOADER_CALL(at + k + 0x38, 4, 18, 002D42);
  /* +3C */ glue_set<16>(D0, glue_nz<16>(attr2));                             glue_charge(8);
  /* +40 */ LOADER_CALL(at + k + 0x40, 4, 18, 002D42);
  /* +44 */ return block_tiles(at + k + 0x44, false);
}

// The four plane B variants: the upper block at $E000 and the middle block at
// $F200, each with its two attributes.
struct PlaneBVariant {
  uint32_t upper_at, middle_at;
  uint16_t upper_attr1, upper_attr2, middle_attr1, middle_attr2;
};
constexpr PlaneBVariant kVariantBit3{0x002760, 0x0027C4, 0x4000, 0x6000, 0x0000, 0x2000};
constexpr PlaneBVariant kVariantBit4{0x00282A, 0x00288C, 0x0000, 0x2000, 0x4000, 0x6000};
constexpr PlaneBVariant kVariantBit6{0x0028F4, 0x002956, 0x0000, 0x2000, 0x0000, 0x2000};
constexpr PlaneBVariant kVariantPlain{0x00268C, 0x0026FA, 0x0000, 0x2000, 0x0000, 0x2000};

bool plane_b_upper(const PlaneBVariant& v) {
  return mirrored_block(v.upper_at, TrackRecord::upper_block, kVramPlaneB, v.upper_attr1, v.upper_attr2);
}
bool plane_b_middle(const PlaneBVariant& v) {
  return mirrored_block(v.middle_at, TrackRecord::middle_block, kVramPlaneBRow36, v.middle_attr1, v.middle_attr2);
}

// Steps of a plane A row: `count` entries of cursor OR the track's attribute
// word, then one tile from the track's address at the cursor (call at `site`).
bool plane_a_row(uint32_t command, uint32_t count, uint32_t attr_field, uint32_t tile_field, uint32_t site) {
  m68k_write32(A6 + 4, glue_nz<32>(command));                                 glue_charge(24);
  A0 = m68k_read32(A3V(track_record_ptr));                                    glue_charge(16);
  glue_set<16>(D1, glue_nz<16>(m68k_read16(A3V(vram_tile_cursor))));         glue_charge(12);
  glue_set<16>(D1, glue_nz<16>(D1 | m68k_read16(A0 + attr_field)));          glue_charge(12);
  D0 = glue_nz<32>(count - 1);                                                glue_charge(4);
  do {
    m68k_write16(A6, glue_nz<16>(D1));                                        glue_charge(8);
  } while (dbra(D0));
  A0 = m68k_read32(A0 + tile_field);                                          glue_charge(16);
  glue_set<16>(D1, glue_nz<16>(m68k_read16(A3V(vram_tile_cursor))));         glue_charge(12);
  m68k_write16(A3V(vram_tile_cursor), glue_add<16>(m68k_read16(A3V(vram_tile_cursor)), 1));  glue_charge(16);
  glue_set<16>(D1, glue_lsl<16>(D1, 5));                                      glue_charge(16);
  D0 = glue_nz<32>(16);                                                       glue_charge(4);
  LOADER_CALL(site, 6, 20, 0010EC);
  return false;
}

// A map in decomp_buffer made absolute: its low word of (word +0 x word +2)
// entries each get cursor + `add`; A1 = the map, D2.w = the count.
// `loop_reg` is the loop counter (D3, or D2 itself).
void offset_map(uint16_t add, uint32_t& loop_reg) {
  A1 = A0;                                                                    glue_charge(4);
  A1 += m68k_read32(A0 + MapBlock::map);                                      glue_charge(18);
  glue_set<16>(D0, glue_nz<16>(m68k_read16(A3V(vram_tile_cursor))));         glue_charge(12);
  glue_set<16>(D0, glue_add<16>(D0, add));                                    glue_charge(8);
  A2 = A1;                                                                    glue_charge(4);
  if (&loop_reg != &D2) { glue_set<16>(loop_reg, glue_nz<16>(D2));           glue_charge(4); }
  glue_set<16>(loop_reg, glue_sub<16>(loop_reg, 1));                         glue_charge(4);
  do {
    m68k_write16(A2, glue_add<16>(m68k_read16(A2), D0)); A2 += 2;             glue_charge(12);
  } while (dbra(loop_reg));
}

}  // namespace

void func_002628() {
  GLUE_ENTER();
  // tile cursor := $1CD
  /* 002628 */ m68k_write16(A3V(vram_tile_cursor), glue_nz<16>(kFirstTile));  glue_charge(16);
  // tiles 0 and 1: every row $8003 $8003; tile 2 colour 0; tiles 3 and 4 colour 5
  /* 00262E */ fill<16>(kVramTile0, 32, 0x8003);
  /* 002642 */ fill<32>(kVramTile2, 16, 0);
  /* 002654 */ fill<32>(kVramTile3, 16, 0x55555555);
  // plane B rows 0 on and 36 on, by the variant of byte +3
  /* 00266A */ A0 = m68k_read32(A3V(track_record_ptr));                      glue_charge(16);
  /* 00266E */ glue_btst(m68k_read8(A0 + TrackRecord::bits), 3);              glue_charge(16);
  /* 002674 */ GLUE_BCC_LOCAL(CC_NE, l_bit3);
  /* 002678 */ glue_btst(m68k_read8(A0 + TrackRecord::bits), 4);              glue_charge(16);
  /* 00267E */ GLUE_BCC_LOCAL(CC_NE, l_bit4);
  /* 002682 */ glue_btst(m68k_read8(A0 + TrackRecord::bits), 6);              glue_charge(16);
  /* 002688 */ GLUE_BCC_LOCAL(CC_NE, l_bit6);
  /* 00268C */ if (plane_b_upper(kVariantPlain)) return;
  /* 0026EE */ A0 = m68k_read32(A3V(track_record_ptr));                      glue_charge(16);
  /* 0026F2 */ glue_nz<32>(m68k_read32(A0 + TrackRecord::middle_block));      glue_charge(16);
  /* 0026F6 */ GLUE_BCC_LOCAL(CC_EQ, l_rest);
  /* 0026FA */ if (plane_b_middle(kVariantPlain)) return;
  /* 00275C */ GLUE_BRA_LOCAL(l_rest);
l_bit3:
  /* 002760 */ if (plane_b_upper(kVariantBit3)) return;
  /* 0027C4 */ if (plane_b_middle(kVariantBit3)) return;
  /* 002826 */ GLUE_BRA_LOCAL(l_rest);
l_bit4:
  /* 00282A */ if (plane_b_upper(kVariantBit4)) return;
  /* 00288C */ if (plane_b_middle(kVariantBit4)) return;
  /* 0028F0 */ GLUE_BRA_LOCAL(l_rest);
l_bit6:
  /* 0028F4 */ if (plane_b_upper(kVariantBit6)) return;
  /* 002956 */ if (plane_b_middle(kVariantBit6)) return;
l_rest:
  // plane B row 54: tile 3
  /* 0029B8 */ fill<16>(kVramPlaneBRow54, 64, 3);
  // plane B row 55: cursor OR +152, then ((that + 1) AND $7FF) OR +154
  /* 0029CA */ m68k_write32(A6 + 4, glue_nz<32>(kVramPlaneBRow55));          glue_charge(24);
  /* 0029D2 */ A0 = m68k_read32(A3V(track_record_ptr));                      glue_charge(16);
  /* 0029D6 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A3V(vram_tile_cursor))));  glue_charge(12);
  /* 0029DA */ glue_set<16>(D1, glue_nz<16>(D1 | m68k_read16(A0 + TrackRecord::row55_attr_left)));  glue_charge(12);
  /* 0029DE */ D0 = glue_nz<32>(31);                                          glue_charge(4);
  do {
    /* 0029E0 */ m68k_write16(A6, glue_nz<16>(D1));                           glue_charge(8);
  } while (/* 0029E2 */ dbra(D0));
  /* 0029E6 */ glue_set<16>(D1, glue_add<16>(D1, 1));                         glue_charge(4);
  /* 0029E8 */ glue_set<16>(D1, glue_nz<16>(D1 & 0x07FF));                    glue_charge(8);
  /* 0029EC */ glue_set<16>(D1, glue_nz<16>(D1 | m68k_read16(A0 + TrackRecord::row55_attr_right)));  glue_charge(12);
  /* 0029F0 */ D0 = glue_nz<32>(31);                                          glue_charge(4);
  do {
    /* 0029F2 */ m68k_write16(A6, glue_nz<16>(D1));                           glue_charge(8);
  } while (/* 0029F4 */ dbra(D0));
  // its two tiles at the cursor
  /* 0029F8 */ A0 = m68k_read32(A0 + TrackRecord::row55_tiles);               glue_charge(16);
  /* 0029FC */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A3V(vram_tile_cursor))));  glue_charge(12);
  /* 002A00 */ m68k_write16(A3V(vram_tile_cursor), glue_add<16>(m68k_read16(A3V(vram_tile_cursor)), 2));  glue_charge(16);
  /* 002A04 */ glue_set<16>(D1, glue_lsl<16>(D1, 5));                         glue_charge(16);
  /* 002A06 */ D0 = glue_nz<32>(32);                                          glue_charge(4);
  /* 002A08 */ GLUE_JSR_L(002A08, 0010EC);
  // plane B rows 56 on: the lower block's map made absolute (palette line 3)
  /* 002A0E */ A0 = m68k_read32(A3V(track_record_ptr));                      glue_charge(16);
  /* 002A12 */ A0 = m68k_read32(A0 + TrackRecord::lower_block);               glue_charge(16);
  /* 002A16 */ A1 = gram::decomp_buffer;                                      glue_charge(12);
  /* 002A1C */ GLUE_JSR_L(002A1C, 004512);
  /* 002A22 */ A0 = gram::decomp_buffer;                                      glue_charge(12);
  /* 002A28 */ glue_set<16>(D2, glue_nz<16>(m68k_read16(A0 + MapBlock::width)));  glue_charge(8);
  /* 002A2A */ D2 = glue_mulu(D2, m68k_read16(A0 + MapBlock::height));        glue_charge(78);
  /* 002A2E */ offset_map(0x6000, D3);
  // ... sent as one run of words from $FC00, then its tiles
  /* 002A48 */ A0 = A1;                                                       glue_charge(4);
  /* 002A4A */ glue_set<16>(D0, glue_nz<16>(D2));                             glue_charge(4);
  /* 002A4C */ glue_set<16>(D1, glue_nz<16>(kPlaneBRow56));                   glue_charge(8);
  /* 002A50 */ GLUE_JSR_L(002A50, 0010EC);
  /* 002A56 */ if (block_tiles(0x002A56, false)) return;
  // plane A: tile 2 everywhere, row 13 tile 3 with priority
  /* 002A74 */ fill<16>(kVramPlaneA, 4096, 2);
  /* 002A88 */ fill<16>(kVramPlaneARow13, 64, 0x8003);
  // plane A row 14 (all 64 cells) and row 15 (its left half), one tile each
  /* 002A9C */ if (plane_a_row(kVramPlaneARow14, 64, TrackRecord::row14_attr, TrackRecord::row14_tile, 0x002AC8)) return;
  /* 002ACE */ if (plane_a_row(kVramPlaneARow15, 32, TrackRecord::row15_attr, TrackRecord::row15_tile, 0x002AFA)) return;
  // flash: $FF2414, and with bit 7 the mask and the base colour
  /* 002B00 */ A0 = m68k_read32(A3V(track_record_ptr));                      glue_charge(16);
  /* 002B04 */ m68k_write8(A3V(flash_enable), glue_clr());                    glue_charge(16);
  /* 002B08 */ glue_btst(m68k_read8(A0 + TrackRecord::bits), 7);              glue_charge(16);
  /* 002B0E */ GLUE_BCC_LOCAL(CC_EQ, l_2B2A);
  /* 002B10 */ m68k_write8(A3V(flash_enable), glue_nz<8>(0xFF));              glue_charge(16);
  /* 002B16 */ glue_set<8>(D0, glue_nz<8>(m68k_read8(A0 + TrackRecord::flash_mask_byte)));  glue_charge(12);
  /* 002B1A */ glue_set<16>(D0, glue_lsl<16>(D0, 8));                         glue_charge(22);
  /* 002B1C */ m68k_write16(A3V(flash_mask), glue_nz<16>(D0));                glue_charge(12);
  /* 002B20 */ A1 = m68k_read32(A0 + TrackRecord::flash_data);                glue_charge(16);
  /* 002B24 */ m68k_write16(A3V(flash_base_colour), glue_nz<16>(m68k_read16(A1 + 30)));  glue_charge(20);
l_2B2A:
  // without bit 5 the scenery set follows at once
  /* 002B2A */ glue_btst(m68k_read8(A0 + TrackRecord::bits), 5);              glue_charge(16);
  /* 002B30 */ GLUE_BCC(CC_EQ, 002BFC);
  /* 002B34 */ m68k_write8(A3V(track_effect_flag), glue_nz<8>(0xFF));         glue_charge(16);
  /* 002B3A */ glue_btst(m68k_read8(A0 + TrackRecord::bits), 6);              glue_charge(16);
  /* 002B40 */ m68k_write8(A3V(track_tileset_flag), glue_scc(CC_NE));         glue_charge(16);
  // the extra plane A block, its map made absolute with priority
  /* 002B44 */ A0 = kExtraBlock;                                              glue_charge(12);
  /* 002B4A */ A1 = gram::decomp_buffer;                                      glue_charge(12);
  /* 002B50 */ GLUE_JSR_L(002B50, 004512);
  /* 002B56 */ A0 = gram::decomp_buffer;                                      glue_charge(12);
  /* 002B5C */ glue_set<16>(D4, glue_nz<16>(m68k_read16(A0 + MapBlock::width)));  glue_charge(8);
  /* 002B5E */ glue_set<16>(D5, glue_nz<16>(m68k_read16(A0 + MapBlock::height)));  glue_charge(12);
  /* 002B62 */ glue_set<16>(D2, glue_nz<16>(m68k_read16(A0 + MapBlock::width)));  glue_charge(8);
  /* 002B64 */ D2 = glue_mulu(D2, m68k_read16(A0 + MapBlock::height));        glue_charge(78);
  /* 002B68 */ offset_map(0x8000, D2);
  // ... as a rectangle of (word +0) rows x (word +2) cells at row 16, twice
  /* 002B80 */ glue_set<16>(D1, glue_nz<16>(kPlaneARow16));                   glue_charge(8);
  /* 002B84 */ GLUE_BSR_W(002B84, 002BB2);
  /* 002B88 */ glue_set<16>(D1, glue_nz<16>(kPlaneARow16Right));              glue_charge(8);
  /* 002B8C */ GLUE_BSR_W(002B8C, 002BB2);
  // ... and its tiles; then $FF2412 and the scenery set
  /* 002B90 */ if (block_tiles(0x002B90, true)) return;
  /* 002BB0 */ GLUE_BRA(002BEC);
}

// Rectangle of name-table words: D4.w rows of D5.w words from A1 (A2 follows
// the source), row r at the VRAM address D1.w + 128 r. D0-D7 come back from
// their saved words, sign-extended.
void func_002BB2() {
  GLUE_ENTER();
  /* 002BB2 */ A7 = glue_movem_predec(0xFF00, A7, 0);                         glue_charge(40);
  /* 002BB6 */ A2 = A1;                                                       glue_charge(4);
  /* 002BB8 */ glue_set<16>(D4, glue_sub<16>(D4, 1));                         glue_charge(4);
l_row:
  /* 002BBA */ glue_set<16>(D0, glue_nz<16>(D1));                             glue_charge(4);
  /* 002BBC */ glue_set<16>(D0, glue_nz<16>(D0 & 0x3FFF));                    glue_charge(8);
  /* 002BC0 */ glue_set<16>(D0, glue_nz<16>(D0 | 0x4000));                    glue_charge(8);
  /* 002BC4 */ glue_swap(D0);                                                 glue_charge(4);
  /* 002BC6 */ glue_set<16>(D0, glue_nz<16>(D1));                             glue_charge(4);
  /* 002BC8 */ glue_set<16>(D0, glue_rol<16>(D0, 2));                         glue_charge(10);
  /* 002BCA */ glue_set<16>(D0, glue_nz<16>(D0 & 3));                         glue_charge(8);
  /* 002BCE */ m68k_write32(A6 + 4, glue_nz<32>(D0));                         glue_charge(16);
  /* 002BD2 */ glue_set<16>(D3, glue_nz<16>(D5));                             glue_charge(4);
  /* 002BD4 */ glue_set<16>(D3, glue_sub<16>(D3, 1));                         glue_charge(4);
l_cell:
  /* 002BD6 */ m68k_write16(A6, glue_nz<16>(m68k_read16(A2))); A2 += 2;       glue_charge(12);
  /* 002BD8 */ GLUE_DBRA(3, l_cell);
  /* 002BDC */ glue_set<16>(D1, glue_add<16>(D1, 128));                       glue_charge(8);
  /* 002BE0 */ GLUE_DBRA(4, l_row);
  /* 002BE4 */ A7 = glue_movem_load(0x00FF, A7, 0);                           glue_charge(44);
  /* 002BE8 */ GLUE_RTS(0);
}

// Mirrored name-table rows: D7.w rows of 64 entries from the map rows at A2
// (D6.w cells each). A row holds its w map cells, then the fill entry A4.w,
// then the same cells in reverse order with the horizontal flip toggled; every
// entry gets the tile cursor (read per cell) and the attribute D0.w. All
// registers are kept.
void func_002D42() {
  GLUE_ENTER();
  /* 002D42 */ A7 = glue_movem_predec(0xFFFE, A7, 1);                         glue_charge(128);
  /* 002D46 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D0));                    glue_charge(8);
  /* 002D48 */ glue_set<16>(D5, glue_nz<16>(D6));                             glue_charge(4);
  /* 002D4A */ glue_set<16>(D5, glue_add<16>(D5, D5));                        glue_charge(4);
  /* 002D4C */ glue_set<16>(D4, glue_nz<16>(128));                            glue_charge(8);
  /* 002D50 */ glue_set<16>(D4, glue_sub<16>(D4, D5));                        glue_charge(4);
  /* 002D52 */ glue_set<16>(D7, glue_sub<16>(D7, 1));                         glue_charge(4);
l_row:
  /* 002D54 */ D1 = glue_nz<32>(0);                                           glue_charge(4);
l_cell:
  /* 002D56 */ glue_cmp<16>(D1, D5);                                          glue_charge(4);
  /* 002D58 */ GLUE_BCC_LOCAL(CC_GE, l_past_map);
  /* 002D5A */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A2 + glue_sext16(D1))));  glue_charge(14);
  /* 002D5E */ GLUE_BRA_LOCAL(l_put);
l_past_map:
  /* 002D60 */ glue_cmp<16>(D1, D4);                                          glue_charge(4);
  /* 002D62 */ GLUE_BCC_LOCAL(CC_GE, l_mirror);
  /* 002D64 */ glue_set<16>(D0, glue_nz<16>(A4));                             glue_charge(4);
  /* 002D66 */ GLUE_BRA_LOCAL(l_put);
l_mirror:
  /* 002D68 */ D2 = glue_nz<32>(126);                                         glue_charge(4);
  /* 002D6A */ glue_set<16>(D2, glue_sub<16>(D2, D1));                        glue_charge(4);
  /* 002D6C */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A2 + glue_sext16(D2))));  glue_charge(14);
  /* 002D70 */ glue_set<16>(D0, glue_nz<16>(D0 ^ kFlipH));                    glue_charge(8);
l_put:
  /* 002D74 */ glue_set<16>(D0, glue_add<16>(D0, m68k_read16(A3V(vram_tile_cursor))));  glue_charge(12);
  /* 002D78 */ glue_set<16>(D0, glue_nz<16>(D0 | m68k_read16(A7)));          glue_charge(8);
  /* 002D7A */ m68k_write16(A6, glue_nz<16>(D0));                             glue_charge(8);
  /* 002D7C */ glue_set<16>(D1, glue_add<16>(D1, 2));                         glue_charge(4);
  /* 002D7E */ glue_cmp<16>(D1, 128);                                         glue_charge(8);
  /* 002D82 */ GLUE_BCC_LOCAL(CC_LT, l_cell);
  /* 002D84 */ A2 += glue_sext16(D5);                                         glue_charge(8);
  /* 002D86 */ GLUE_DBRA(7, l_row);
  /* 002D8A */ A7 += 2;                                                       glue_charge(8);
  /* 002D8C */ A7 = glue_movem_load(0x7FFF, A7, 1);                           glue_charge(132);
  /* 002D90 */ GLUE_RTS(0);
}
