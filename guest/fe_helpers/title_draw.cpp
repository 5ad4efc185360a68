// The title menu's draw routines, entered from the page draw call with
// D0.w = page k, D1.w = 4k, A1 = A4 = the MenuObject, D5.w = attribute
// base, D6.w / D7.w = sprite x / y of the menu origin. They draw through
// func_0206AE (one display object of the block at A4 + 1418 into the
// SpritePool at A4 + 676) and func_001CE0 (one sprite), with the attribute
// base D5 + $6000, and leave A2 = the pool.
//
// The seven page records at $01F2C2 (label, value base, x, y) and the two
// tables after them (draw routine and record address of each page) also
// run as instructions from each record's address: two OR-immediates per
// record, fourteen into D1.b for the tables, then the page lookup.
#include "guest/fe_helpers/menus.h"
#include "guest/boot/display.h"
#include "guest/fe_helpers/fe_helpers.h"
#include "guest/guest_ops.h"
#include "guest/sprites/span.h"

namespace {

constexpr uint32_t kPageRecordTable = 0x01F316;  // seven longs: page k's MenuPageRecord
constexpr uint32_t kPoolOffset = 676;            // the screen's SpritePool from A4
constexpr uint32_t kObjectsOffset = 1418;        // its DisplayObjectBlock from A4

// ORI.B #imm,Dn.
inline void ori_d(uint32_t& dn, uint32_t imm) { glue_set<8>(dn, glue_nz<8>(dn | imm)); }
// ORI.B #imm,(An): the byte read and written back.
inline void ori_mem(uint32_t an, uint32_t imm) { m68k_write8(an, glue_nz<8>(m68k_read8(an) | imm)); }

}  // namespace

// ---------------------------------------------------------------- page records run as instructions

void func_01F2C2() {
  GLUE_ENTER();
  /* 01F2C2 */ ori_d(D2, 0x03);                                              glue_charge(8);
  /* 01F2C6 */ ori_d(D0, 0x00);                                              glue_charge(8);
  GLUE_FALL(01F2CA);
}

// The OR into an address register keeps only the byte result.
void func_01F2CA() {
  GLUE_ENTER();
  /* 01F2CA */ A0 = glue_nz<8>((A0 & 0xFF) | 0x09);                          glue_charge(8);
  /* 01F2CE */ ori_d(D0, 0x00);                                              glue_charge(8);
  GLUE_FALL(01F2D2);
}

void func_01F2D2() {
  GLUE_ENTER();
  /* 01F2D2 */ A4 = glue_nz<8>((A4 & 0xFF) | 0x0D);                          glue_charge(8);
  /* 01F2D6 */ ori_d(D0, 0x00);                                              glue_charge(8);
  GLUE_FALL(01F2DA);
}

void func_01F2DA() {
  GLUE_ENTER();
  /* 01F2DA */ ori_mem(A5, 0x16);                                            glue_charge(16);
  /* 01F2DE */ ori_d(D0, 0x00);                                              glue_charge(8);
  GLUE_FALL(01F2E2);
}

void func_01F2E2() {
  GLUE_ENTER();
  /* 01F2E2 */ ori_mem(A0, 0x11);                                            glue_charge(16);
  /* 01F2E6 */ ori_d(D0, 0x00);                                              glue_charge(8);
  GLUE_FALL(01F2EA);
}

void func_01F2EA() {
  GLUE_ENTER();
  /* 01F2EA */ ori_mem(A3, 0x00);                                            glue_charge(16);
  /* 01F2EE */ ori_d(D0, 0x00);                                              glue_charge(8);
  GLUE_FALL(01F2F2);
}

// The last record, then the two tables' longs as ORs into D1.b.
void func_01F2F2() {
  GLUE_ENTER();
  /* 01F2F2 */ ori_mem(A4, 0x00);                                            glue_charge(16);
  /* 01F2F6 */ ori_d(D0, 0x00);                                              glue_charge(8);
  {
    const SpriteSpan s = span_begin(8, 64);
    /* 01F2FA */ ori_d(D1, 0x42);                                            span_step(s, 8);
    /* 01F2FE */ ori_d(D1, 0x96);                                            span_step(s, 8);
    /* 01F302 */ ori_d(D1, 0x96);                                            span_step(s, 8);
    /* 01F306 */ ori_d(D1, 0x96);                                            span_step(s, 8);
    /* 01F30A */ ori_d(D1, 0x96);                                            span_step(s, 8);
    /* 01F30E */ ori_d(D1, 0xCC);                                            span_step(s, 8);
    /* 01F312 */ ori_d(D1, 0xCC);                                            span_step(s, 8);
    /* 01F316 */ ori_d(D1, 0xC2);                                            span_step(s, 8);
    span_end(s);
  }
  /* 01F31A */ ori_d(D1, 0xCA);                                              glue_charge(8);
  /* 01F31E */ ori_d(D1, 0xD2);                                              glue_charge(8);
  /* 01F322 */ ori_d(D1, 0xDA);                                              glue_charge(8);
  /* 01F326 */ ori_d(D1, 0xE2);                                              glue_charge(8);
  /* 01F32A */ ori_d(D1, 0xEA);                                              glue_charge(8);
  /* 01F32E */ ori_d(D1, 0xF2);                                              glue_charge(8);
  GLUE_FALL(01F332);
}

// ---------------------------------------------------------------- page lookup and draws

// D0.w := the value of page k (+4 + 2k), D1.w := 4k, A1 := page k's record.
void func_01F332() {
  GLUE_ENTER();
  {
    const SpriteSpan s = span_begin(3, 12);
    /* 01F332 */ glue_set<16>(D0, glue_add<16>(D0, D0));                     span_step(s, 4);
    /* 01F334 */ glue_set<16>(D1, glue_nz<16>(D0));                          span_step(s, 4);
    /* 01F336 */ glue_set<16>(D1, glue_add<16>(D1, D1));                     span_step(s, 4);
    span_end(s);
  }
  /* 01F338 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A1 + 4 + glue_sext16(D0)))); glue_charge(14);
  /* 01F33C */ A1 = m68k_read32(kPageRecordTable + glue_sext16(D1));         glue_charge(18);
  /* 01F340 */ GLUE_RTS(0);
}

// Page 0: the label, the players object (+18) and the cursor's object, all
// at the record's origin.
void func_01F342() {
  GLUE_ENTER();
  /* 01F342 */ A0 = A1;                                                      glue_charge(4);
  /* 01F344 */ A0 += 18;                                                     glue_charge(12);
  /* 01F348 */ glue_set<16>(D2, glue_nz<16>(m68k_read16(A0)));               glue_charge(8);
  /* 01F34A */ GLUE_BSR_S(01F34A, 01F332);
  /* 01F34C */ A2 = A4 + kPoolOffset;                                        glue_charge(8);
  /* 01F350 */ glue_set<16>(D0, glue_add<16>(D0, m68k_read16(A1 + MenuPageRecord::value_base))); glue_charge(12);
  /* 01F354 */ glue_set<16>(D6, glue_add<16>(D6, m68k_read16(A1 + MenuPageRecord::x)));          glue_charge(12);
  /* 01F358 */ glue_set<16>(D7, glue_add<16>(D7, m68k_read16(A1 + MenuPageRecord::y)));          glue_charge(12);
  /* 01F35C */ A7 = glue_movem_predec(0xA400, A7, 0);                        glue_charge(20);  // d0/d2/d5
  /* 01F360 */ glue_set<16>(D5, glue_add<16>(D5, 0x6000));                   glue_charge(8);
  /* 01F364 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A1 + MenuPageRecord::label)));          glue_charge(8);
  /* 01F366 */ A0 = A4 + kObjectsOffset;                                     glue_charge(8);
  /* 01F36A */ GLUE_BSR_W(01F36A, 0206AE);
  /* 01F36E */ A7 = glue_movem_load(0x0025, A7, 0);                          glue_charge(24);  // d0/d2/d5
  /* 01F372 */ A7 = glue_movem_predec(0x8400, A7, 0);                        glue_charge(16);  // d0/d5
  /* 01F376 */ glue_set<16>(D0, glue_nz<16>(D2));                            glue_charge(4);
  /* 01F378 */ glue_set<16>(D5, glue_add<16>(D5, 0x6000));                   glue_charge(8);
  /* 01F37C */ A0 = A4 + kObjectsOffset;                                     glue_charge(8);
  /* 01F380 */ GLUE_BSR_W(01F380, 0206AE);
  /* 01F384 */ A7 = glue_movem_load(0x0021, A7, 0);                          glue_charge(20);  // d0/d5
  /* 01F388 */ glue_set<16>(D5, glue_add<16>(D5, 0x6000));                   glue_charge(8);
  /* 01F38C */ A0 = A4 + kObjectsOffset;                                     glue_charge(8);
  /* 01F390 */ GLUE_BSR_W(01F390, 0206AE);
  /* 01F394 */ GLUE_RTS(0);
}

// Pages 1-4: the label and the value's object (value base + value).
void func_01F396() {
  GLUE_ENTER();
  /* 01F396 */ GLUE_BSR_S(01F396, 01F332);
  /* 01F398 */ A2 = A4 + kPoolOffset;                                        glue_charge(8);
  /* 01F39C */ glue_set<16>(D0, glue_add<16>(D0, m68k_read16(A1 + MenuPageRecord::value_base))); glue_charge(12);
  /* 01F3A0 */ glue_set<16>(D6, glue_add<16>(D6, m68k_read16(A1 + MenuPageRecord::x)));          glue_charge(12);
  /* 01F3A4 */ glue_set<16>(D7, glue_add<16>(D7, m68k_read16(A1 + MenuPageRecord::y)));          glue_charge(12);
  /* 01F3A8 */ A7 = glue_movem_predec(0x8400, A7, 0);                        glue_charge(16);  // d0/d5
  /* 01F3AC */ glue_set<16>(D5, glue_add<16>(D5, 0x6000));                   glue_charge(8);
  /* 01F3B0 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A1 + MenuPageRecord::label)));          glue_charge(8);
  /* 01F3B2 */ A0 = A4 + kObjectsOffset;                                     glue_charge(8);
  /* 01F3B6 */ GLUE_BSR_W(01F3B6, 0206AE);
  /* 01F3BA */ A7 = glue_movem_load(0x0021, A7, 0);                          glue_charge(20);  // d0/d5
  /* 01F3BE */ glue_set<16>(D5, glue_add<16>(D5, 0x6000));                   glue_charge(8);
  /* 01F3C2 */ A0 = A4 + kObjectsOffset;                                     glue_charge(8);
  /* 01F3C6 */ GLUE_BSR_W(01F3C6, 0206AE);
  /* 01F3CA */ GLUE_RTS(0);
}

// Pages 5-6: the label, then value + 1 (modulo 65536) in 8x16 digit sprites
// two tiles apart from the attribute base: the tens digit at x and the
// units at x + 8, or a single digit at x + 4. The tens index is not limited.
void func_01F3CC() {
  GLUE_ENTER();
  /* 01F3CC */ GLUE_BSR_W(01F3CC, 01F332);
  /* 01F3D0 */ A2 = A4 + kPoolOffset;                                        glue_charge(8);
  /* 01F3D4 */ glue_set<16>(D6, glue_add<16>(D6, m68k_read16(A1 + MenuPageRecord::x)));          glue_charge(12);
  /* 01F3D8 */ glue_set<16>(D7, glue_add<16>(D7, m68k_read16(A1 + MenuPageRecord::y)));          glue_charge(12);
  /* 01F3DC */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D0));                  glue_charge(8);
  /* 01F3DE */ glue_set<16>(D5, glue_add<16>(D5, 0x6000));                   glue_charge(8);
  /* 01F3E2 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A1 + MenuPageRecord::label)));          glue_charge(8);
  /* 01F3E4 */ A0 = A4 + kObjectsOffset;                                     glue_charge(8);
  /* 01F3E8 */ GLUE_BSR_W(01F3E8, 0206AE);
  /* 01F3EC */ D0 = glue_nz<32>(0);                                          glue_charge(4);
  /* 01F3EE */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A7))); A7 += 2;     glue_charge(8);
  /* 01F3F0 */ glue_set<16>(D0, glue_add<16>(D0, 1));                        glue_charge(4);
  /* 01F3F2 */ glue_set<16>(D1, glue_nz<16>(D7));                            glue_charge(4);
  /* 01F3F4 */ glue_set<16>(D1, glue_add<16>(D1, 68));                       glue_charge(8);
  /* 01F3F8 */ glue_set<16>(D4, glue_nz<16>(D6));                            glue_charge(4);
  /* 01F3FA */ glue_set<16>(D4, glue_add<16>(D4, 151));                      glue_charge(8);
  /* 01F3FE */ D0 = glue_divu(0x01F3FE, D0, 10);                             glue_charge(144);
  /* 01F402 */ glue_nz<16>(D0);                                              glue_charge(4);
  /* 01F404 */ GLUE_BCC_LOCAL(CC_EQ, single);
  /* 01F406 */ glue_set<16>(D2, glue_nz<16>(0x0100));                        glue_charge(8);
  /* 01F40A */ glue_set<16>(D3, glue_nz<16>(D0));                            glue_charge(4);
  /* 01F40C */ glue_set<16>(D3, glue_add<16>(D3, D3));                       glue_charge(4);
  /* 01F40E */ glue_set<16>(D3, glue_add<16>(D3, D5));                       glue_charge(4);
  /* 01F410 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(D0));                  glue_charge(12);
  /* 01F412 */ GLUE_JSR_L(01F412, 001CE0);
  /* 01F418 */ D0 = glue_nz<32>(m68k_read32(A7)); A7 += 4;                  glue_charge(12);
  /* 01F41A */ glue_set<16>(D4, glue_add<16>(D4, 8));                        glue_charge(4);
  /* 01F41C */ GLUE_BRA_LOCAL(units);
single:
  /* 01F41E */ glue_set<16>(D4, glue_add<16>(D4, 4));                        glue_charge(4);
units:
  /* 01F420 */ glue_swap(D0);                                                glue_charge(4);
  /* 01F422 */ glue_set<16>(D2, glue_nz<16>(0x0100));                        glue_charge(8);
  /* 01F426 */ glue_set<16>(D3, glue_nz<16>(D0));                            glue_charge(4);
  /* 01F428 */ glue_set<16>(D3, glue_add<16>(D3, D3));                       glue_charge(4);
  /* 01F42A */ glue_set<16>(D3, glue_add<16>(D3, D5));                       glue_charge(4);
  /* 01F42C */ GLUE_JSR_L(01F42C, 001CE0);
  /* 01F432 */ GLUE_RTS(0);
}
