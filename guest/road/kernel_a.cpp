// Road-table kernel set A: one loop over the player's road lines. The core
// adds the line's depth word to the fine position (a sum with bit 15 set is
// read as $7FFF), counts the quarter segments ahead, takes the low four bits
// of that quarter's pattern byte as the line's code and continues at the long
// the cartridge's table at $007B08 holds for it (pushed, then RTS: the
// dispatcher finds the variant). Each variant writes the line's delta word,
// data word 0 of its ScanlineTable entry and, for three of them, a new data
// word 1, steps every pointer by one line and goes back to the core, or after
// the last line returns to the frame body.
#include "guest/guest_ops.h"
#include "guest/road/register_run.h"
#include "guest/road/road.h"

namespace {

constexpr uint32_t kVariantTable = 0x007B08;

}  // namespace

void func_007AE2() {
  GLUE_ENTER();
  /* 007AE2 */ guest_move_d<16>(D0, m68k_read16(A2));                                         glue_charge(8);
  /* 007AE4 */ glue_set<16>(D0, glue_add<16>(D0, D5));                                        glue_charge(4);
  /* 007AE6 */ GLUE_BCC_LOCAL(CC_PL, quarters);
  /* 007AE8 */ guest_move_d<16>(D0, 0x7FFF);                                                  glue_charge(8);
quarters:
  /* 007AEC */ glue_set<16>(D0, glue_rol<16>(D0, 6));                                         glue_charge(18);
  /* 007AEE */ glue_set<16>(D0, glue_nz<16>(D0 & 0x003F));                                    glue_charge(8);
  /* 007AF2 */ glue_set<16>(D0, glue_add<16>(D0, D1));                                        glue_charge(4);
  /* 007AF4 */ guest_move_d<8>(D0, m68k_read8(A0 + glue_sext16(D0)));                         glue_charge(14);
  /* 007AF8 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x000F));                                    glue_charge(8);
  /* 007AFC */ glue_set<16>(D0, glue_add<16>(D0, D3));                                        glue_charge(4);
  /* 007AFE */ glue_set<16>(D0, glue_lsl<16>(D0, 2));                                         glue_charge(10);
  /* 007B00 */ D0 = glue_nz<32>(m68k_read32(kVariantTable + glue_sext16(D0)));                glue_charge(18);
  /* 007B04 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(D0));                                    glue_charge(12);
  /* 007B06 */ GLUE_RTS(-4);
}

void func_007B88() {
  GLUE_ENTER();
  /* 007B88 */ m68k_write16(A4, glue_nz<16>(0x0090)); A4 += 2;                                glue_charge(12);
  /* 007B8C */ m68k_write16(A1, glue_nz<16>(D4));                                             glue_charge(8);
  road_register_run(6, 32, [](auto charge) {
    /* 007B8E */ glue_set<16>(D4, glue_sub<16>(D4, 1));                                       charge(4);
    /* 007B90 */ A1 += 8;                                                                     charge(8);
    /* 007B94 */ A2 += 6;                                                                     charge(8);
    /* 007B98 */ glue_set<16>(D7, glue_add<16>(D7, 1));                                       charge(4);
    /* 007B9A */ glue_set<16>(D2, glue_add<16>(D2, 1));                                       charge(4);
    /* 007B9C */ glue_cmp<16>(D2, D6);                                                        charge(4);
  });
  /* 007B9E */ GLUE_BCC(CC_NE, 007AE2);
  /* 007BA2 */ GLUE_RTS(0);
}

void func_007BA4() {
  GLUE_ENTER();
  /* 007BA4 */ m68k_write16(A4, glue_nz<16>(0xFF70)); A4 += 2;                                glue_charge(12);
  /* 007BA8 */ m68k_write16(A1, glue_nz<16>(D4)); A1 += 2;                                    glue_charge(8);
  /* 007BAA */ glue_set<16>(D4, glue_sub<16>(D4, 1));                                         glue_charge(4);
  /* 007BAC */ m68k_write16(A1, glue_add<16>(m68k_read16(A1), 0x0090)); A1 += 2;              glue_charge(16);
  road_register_run(5, 28, [](auto charge) {
    /* 007BB0 */ A1 += 4;                                                                     charge(8);
    /* 007BB4 */ A2 += 6;                                                                     charge(8);
    /* 007BB8 */ glue_set<16>(D7, glue_add<16>(D7, 1));                                       charge(4);
    /* 007BBA */ glue_set<16>(D2, glue_add<16>(D2, 1));                                       charge(4);
    /* 007BBC */ glue_cmp<16>(D2, D6);                                                        charge(4);
  });
  /* 007BBE */ GLUE_BCC(CC_NE, 007AE2);
  /* 007BC2 */ GLUE_RTS(0);
}

void func_007BEC() {
  GLUE_ENTER();
  /* 007BEC */ m68k_read16(A4); m68k_write16(A4, glue_clr()); A4 += 2;                        glue_charge(12);
  /* 007BEE */ m68k_write16(A1, glue_nz<16>(D4)); A1 += 2;                                    glue_charge(8);
  /* 007BF0 */ glue_set<16>(D4, glue_sub<16>(D4, 1));                                         glue_charge(4);
  /* 007BF2 */ guest_move_d<16>(D0, m68k_read16(A1));                                         glue_charge(8);
  /* 007BF4 */ glue_set<16>(D0, glue_add<16>(D0, D7));                                        glue_charge(4);
  /* 007BF6 */ glue_set<16>(D0, glue_lsr<16>(D0, 1));                                         glue_charge(8);
  road_register_run(2, 12, [](auto charge) {
    /* 007BF8 */ glue_set<16>(D0, glue_sub<16>(D0, D7));                                      charge(4);
    /* 007BFA */ glue_set<16>(D0, glue_add<16>(D0, 0x0168));                                  charge(8);
  });
  /* 007BFE */ m68k_write16(A1, glue_nz<16>(D0)); A1 += 2;                                    glue_charge(8);
  road_register_run(5, 28, [](auto charge) {
    /* 007C00 */ A1 += 4;                                                                     charge(8);
    /* 007C04 */ A2 += 6;                                                                     charge(8);
    /* 007C08 */ glue_set<16>(D7, glue_add<16>(D7, 1));                                       charge(4);
    /* 007C0A */ glue_set<16>(D2, glue_add<16>(D2, 1));                                       charge(4);
    /* 007C0C */ glue_cmp<16>(D2, D6);                                                        charge(4);
  });
  /* 007C0E */ GLUE_BCC(CC_NE, 007AE2);
  /* 007C12 */ GLUE_RTS(0);
}

void func_007C14() {
  GLUE_ENTER();
  /* 007C14 */ m68k_write16(A4, glue_nz<16>(0x0048)); A4 += 2;                                glue_charge(12);
  /* 007C18 */ m68k_write16(A1, glue_nz<16>(D4)); A1 += 2;                                    glue_charge(8);
  /* 007C1A */ glue_set<16>(D4, glue_sub<16>(D4, 1));                                         glue_charge(4);
  /* 007C1C */ guest_move_d<16>(D0, m68k_read16(A1));                                         glue_charge(8);
  /* 007C1E */ glue_set<16>(D0, glue_add<16>(D0, D7));                                        glue_charge(4);
  /* 007C20 */ glue_set<16>(D0, glue_lsr<16>(D0, 1));                                         glue_charge(8);
  road_register_run(2, 12, [](auto charge) {
    /* 007C22 */ glue_set<16>(D0, glue_sub<16>(D0, D7));                                      charge(4);
    /* 007C24 */ glue_set<16>(D0, glue_add<16>(D0, 0x0120));                                  charge(8);
  });
  /* 007C28 */ m68k_write16(A1, glue_nz<16>(D0)); A1 += 2;                                    glue_charge(8);
  road_register_run(5, 28, [](auto charge) {
    /* 007C2A */ A1 += 4;                                                                     charge(8);
    /* 007C2E */ A2 += 6;                                                                     charge(8);
    /* 007C32 */ glue_set<16>(D7, glue_add<16>(D7, 1));                                       charge(4);
    /* 007C34 */ glue_set<16>(D2, glue_add<16>(D2, 1));                                       charge(4);
    /* 007C36 */ glue_cmp<16>(D2, D6);                                                        charge(4);
  });
  /* 007C38 */ GLUE_BCC(CC_NE, 007AE2);
  /* 007C3C */ GLUE_RTS(0);
}

void func_007C3E() {
  GLUE_ENTER();
  /* 007C3E */ m68k_write16(A4, glue_nz<16>(0xFFB8)); A4 += 2;                                glue_charge(12);
  /* 007C42 */ m68k_write16(A1, glue_nz<16>(D4)); A1 += 2;                                    glue_charge(8);
  /* 007C44 */ glue_set<16>(D4, glue_sub<16>(D4, 1));                                         glue_charge(4);
  /* 007C46 */ guest_move_d<16>(D0, m68k_read16(A1));                                         glue_charge(8);
  /* 007C48 */ glue_set<16>(D0, glue_add<16>(D0, D7));                                        glue_charge(4);
  /* 007C4A */ glue_set<16>(D0, glue_lsr<16>(D0, 1));                                         glue_charge(8);
  road_register_run(2, 12, [](auto charge) {
    /* 007C4C */ glue_set<16>(D0, glue_sub<16>(D0, D7));                                      charge(4);
    /* 007C4E */ glue_set<16>(D0, glue_add<16>(D0, 0x0168));                                  charge(8);
  });
  /* 007C52 */ m68k_write16(A1, glue_nz<16>(D0)); A1 += 2;                                    glue_charge(8);
  road_register_run(5, 28, [](auto charge) {
    /* 007C54 */ A1 += 4;                                                                     charge(8);
    /* 007C58 */ A2 += 6;                                                                     charge(8);
    /* 007C5C */ glue_set<16>(D7, glue_add<16>(D7, 1));                                       charge(4);
    /* 007C5E */ glue_set<16>(D2, glue_add<16>(D2, 1));                                       charge(4);
    /* 007C60 */ glue_cmp<16>(D2, D6);                                                        charge(4);
  });
  /* 007C62 */ GLUE_BCC(CC_NE, 007AE2);
  /* 007C66 */ GLUE_RTS(0);
}
