// The track's graphics blocks: the base block with its four part records, the
// track graphics list, and one list entry (its record, then by its mode a
// block load, nothing, or a slot pair). A block's RAM part goes to the block
// copy area, its tiles by immediate DMA to the next free VRAM tile; a list
// block that would take the cursor past tile $5C0 turns colour 0 red and stops
// the machine at the ILLEGAL instruction at $0022F6.
#include "guest/boot/sys.h"
#include "guest/guest_ram.h"
#include "guest/race_gfx/race_gfx.h"
#include "runtime/glue_helpers.h"
#include "guest/regs.h"

namespace {

constexpr uint32_t kListEndMark = 0xFF2D76;   // long: set to $FF8D86 once the list is done
constexpr uint32_t kListEndValue = 0xFF8D86;
constexpr uint16_t kTileLimit = 0x5C0;

}  // namespace

// Clears actor_part_slots, loads the track's base block and writes its four
// part records (one RAM copy, one first tile, four table longs).
void func_0021B6() {
  GLUE_ENTER();
  /* 0021B6 */ A0 = gram::actor_part_slots;                                  glue_charge(12);
  /* 0021BC */ glue_set<16>(D0, glue_nz<16>(259));                           glue_charge(8);
l_0021C0:
  /* 0021C0 */ m68k_write32(A0, glue_clr()); A0 += 4;                        glue_charge(20);
  /* 0021C2 */ GLUE_DBRA(0, l_0021C0);
  /* 0021C6 */ A0 = m68k_read32(gram::track_record_ptr);                     glue_charge(20);
  /* 0021CC */ A0 = m68k_read32(A0 + 0x8C);                                  glue_charge(16);
  /* 0021D0 */ A1 = gram::decomp_buffer;                                     glue_charge(12);
  /* 0021D6 */ GLUE_JSR_L(0021D6, 004512);
  /* 0021DC */ A0 = gram::decomp_buffer;                                     glue_charge(12);
  /* 0021E2 */ A2 = m68k_read32(gram::block_copy_ptr);                       glue_charge(20);
  /* 0021E8 */ D2 = glue_nz<32>(A2);                                         glue_charge(4);
  /* 0021EA */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A0 + 2)));           glue_charge(12);
  /* 0021EE */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A0 + 6)));           glue_charge(12);
  /* 0021F2 */ glue_set<16>(D1, glue_lsr<16>(D1, 1));                        glue_charge(8);
  /* 0021F4 */ glue_set<16>(D1, glue_sub<16>(D1, 1));                        glue_charge(4);
l_0021F6:
  /* 0021F6 */ m68k_write16(A2, glue_nz<16>(m68k_read16(A0))); A0 += 2; A2 += 2;  glue_charge(12);
  /* 0021F8 */ GLUE_DBRA(1, l_0021F6);
  /* 0021FC */ m68k_write32(gram::block_copy_ptr, A2);                       glue_charge(20);
  /* 002202 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(gram::vram_tile_cursor)));  glue_charge(16);
  /* 002208 */ A1 = gram::track_part_records;                                glue_charge(12);
  static constexpr uint32_t kTables[4] = {0x0E0000, 0x0E0080, 0x0E0104, 0x0E0184};
  for (uint32_t table : kTables) {
    m68k_write32(A1, glue_nz<32>(D2)); A1 += 4;                              glue_charge(12);
    m68k_write32(A1, glue_nz<32>(table)); A1 += 4;                           glue_charge(20);
    m68k_write16(A1, glue_nz<16>(D1)); A1 += 2;                              glue_charge(8);
  }
  /* 00222C */ glue_set<16>(D1, glue_lsl<16>(D1, 5));                        glue_charge(16);
  /* 00222E */ m68k_write16(gram::vram_tile_cursor,
                            glue_add<16>(m68k_read16(gram::vram_tile_cursor), D0));  glue_charge(24);
  /* 002234 */ glue_set<16>(D0, glue_lsl<16>(D0, 4));                        glue_charge(14);
  /* 00223A */ GLUE_JSR_L(00223A, 0010EC);
  /* 002240 */ m68k_write32(gram::track_part_list_ptr, glue_nz<32>(gram::track_part_records));  glue_charge(28);
  /* 002248 */ GLUE_RTS(0);
}

// Walks the track graphics list (entries of five longs up to the long
// $FFFFFFFF): the entry's record address goes to actor_part_slots for its slot,
// then the entry to func_002282.
void func_00224A() {
  GLUE_ENTER();
  /* 00224A */ A4 = m68k_read32(gram::track_record_ptr);                     glue_charge(20);
  /* 002250 */ A4 = m68k_read32(A4 + 0x90);                                  glue_charge(16);
l_002254:
  /* 002254 */ glue_cmp<32>(m68k_read32(A4), 0xFFFFFFFFu);                   glue_charge(20);
  /* 00225A */ GLUE_BCC_LOCAL(CC_EQ, l_002278);
  /* 00225C */ D7 = glue_nz<32>(m68k_read32(A4)); A4 += 4;                   glue_charge(12);
  /* 00225E */ D6 = glue_nz<32>(m68k_read32(A4)); A4 += 4;                   glue_charge(12);
  /* 002260 */ D0 = glue_nz<32>(D6);                                         glue_charge(4);
  /* 002262 */ D0 = glue_lsl<32>(D0, 2);                                     glue_charge(12);
  /* 002264 */ A2 = m68k_read32(A4); A4 += 4;                                glue_charge(12);
  /* 002264 */ A0 = gram::actor_part_slots;                                  glue_charge(12);
  /* 00226A */ m68k_write32(A0 + D0, glue_nz<32>(A2));                       glue_charge(18);
  /* 00226E */ A1 = m68k_read32(A4); A4 += 4;                                glue_charge(12);
  /* 002270 */ D4 = glue_nz<32>(m68k_read32(A4)); A4 += 4;                   glue_charge(12);
  /* 002272 */ GLUE_BSR_W(002272, 002282);
  /* 002276 */ GLUE_BRA_LOCAL(l_002254);
l_002278:
  /* 002278 */ m68k_write32(kListEndMark, glue_nz<32>(kListEndValue));       glue_charge(28);
  /* 002280 */ GLUE_RTS(0);
}

// One list entry: A1 packed block, A2 record address, D4 table long, D6 slot,
// D7 mode (0 load, 1 record only, else the partner slot of a pair).
void func_002282() {
  GLUE_ENTER();
  /* 002282 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(gram::vram_tile_cursor)));  glue_charge(16);
  /* 002288 */ m68k_write32(A2, glue_nz<32>(m68k_read32(gram::block_copy_ptr))); A2 += 4;  glue_charge(28);
  /* 00228E */ m68k_write32(A2, glue_nz<32>(D4)); A2 += 4;                   glue_charge(12);
  /* 002290 */ m68k_write16(A2, glue_nz<16>(D1)); A2 += 2;                   glue_charge(8);
  /* 002292 */ glue_nz<32>(D7);                                              glue_charge(4);   // tst.l d7
  /* 002294 */ GLUE_BCC_LOCAL(CC_EQ, l_0022B0);
  /* 002296 */ glue_cmp<32>(D7, 1);                                          glue_charge(14);
  /* 00229C */ GLUE_BCC_LOCAL(CC_EQ, l_0022AE);
  /* 00229E */ A0 = gram::slot_partner_table;                                glue_charge(12);
  /* 0022A4 */ m68k_write8(A0 + glue_sext16(D6), glue_nz<8>(D7));            glue_charge(14);
  /* 0022A8 */ m68k_write8(A0 + glue_sext16(D7), glue_nz<8>(D6));            glue_charge(14);
l_0022AE:
  /* 0022AE */ GLUE_RTS(0);
l_0022B0:
  /* 0022B0 */ A0 = A1;                                                      glue_charge(4);
  /* 0022B2 */ A1 = gram::decomp_buffer;                                     glue_charge(12);
  /* 0022B8 */ GLUE_JSR_L(0022B8, 004512);
  /* 0022BE */ A0 = gram::decomp_buffer;                                     glue_charge(12);
  /* 0022C4 */ A2 = m68k_read32(gram::block_copy_ptr);                       glue_charge(20);
  /* 0022CA */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A0 + 2)));           glue_charge(12);
  /* 0022CE */ glue_set<16>(D2, glue_nz<16>(m68k_read16(A0 + 6)));           glue_charge(12);
  /* 0022D2 */ glue_set<16>(D2, glue_lsr<16>(D2, 1));                        glue_charge(8);
  /* 0022D4 */ glue_set<16>(D2, glue_sub<16>(D2, 1));                        glue_charge(4);
l_0022D6:
  /* 0022D6 */ m68k_write16(A2, glue_nz<16>(m68k_read16(A0))); A0 += 2; A2 += 2;  glue_charge(12);
  /* 0022D8 */ GLUE_DBRA(2, l_0022D6);
  /* 0022DC */ m68k_write32(gram::block_copy_ptr, A2);                       glue_charge(20);
  /* 0022E2 */ m68k_write16(gram::vram_tile_cursor,
                            glue_add<16>(m68k_read16(gram::vram_tile_cursor), D0));  glue_charge(24);
  /* 0022E8 */ glue_cmp<16>(m68k_read16(gram::vram_tile_cursor), kTileLimit);  glue_charge(24);
  /* 0022EE */ GLUE_BCC_LOCAL(CC_LE, l_0022F8);
  // over the limit: colour 0 red, then the ILLEGAL instruction
  m68k_write32(A6 + 4, glue_nz<32>(0xC0000000u));                            glue_charge(24);
  m68k_write16(A6, glue_nz<16>(0x000E));                                     glue_charge(12);
  /* 0022F6 */ GLUE_ILLEGAL(0022F6);
l_0022F8:
  /* 0022F8 */ glue_set<16>(D1, glue_lsl<16>(D1, 5));                        glue_charge(16);
  /* 0022FA */ glue_set<16>(D0, glue_lsl<16>(D0, 4));                        glue_charge(14);
  /* 0022FC */ GLUE_JSR_L(0022FC, 0010EC);
  /* 002302 */ GLUE_RTS(0);
}
