// The first set-up screen's draw routines, entered from its page draw call
// with D0.w = page k, D1.w = 4k, A1 = the player's object, A4 = the screen's
// area (menu_object), D5.w = attribute base, D6.w / D7.w = sprite x / y of
// the object's origin. They draw through func_0206AE (one display object of
// the block at A4 + 11852 into the SpritePool at A4 + 9062) with the
// attribute base D5 + $2000, and leave A2 = the pool. Page 1 also draws the
// name character by character (func_02201A: the glyph is the character's
// position in the character table, 0 when it is missing).
//
// The five page records at $021F04 (label, value base, x, y) and the two
// tables after them (draw routine and record address of each page) also run
// as instructions from each record's address, on into func_021F54.
#include "guest/boot/display.h"
#include "guest/fe_helpers/fe_helpers.h"
#include "guest/fe_helpers/menus.h"
#include "guest/guest_ops.h"
#include "guest/sprites/span.h"

namespace {

constexpr uint32_t kPageRecordTable = 0x021F40;  // five longs: page k's MenuPageRecord
constexpr uint32_t kCharacters = 0x02203C;       // the character table, ended by 0
constexpr uint32_t kPoolOffset = 9062;           // the screen's SpritePool from A4
constexpr uint32_t kObjectsOffset = 11852;       // its DisplayObjectBlock from A4
constexpr uint16_t kMarkCode = 95;               // the character drawn after the name

// ORI.B #imm,Dn.
inline void ori_d(uint32_t& dn, uint32_t imm) { glue_set<8>(dn, glue_nz<8>(dn | imm)); }
// ORI.B #imm,<ea>: the byte read and written back.
inline void ori_mem(uint32_t ea, uint32_t imm) { m68k_write8(ea, glue_nz<8>(m68k_read8(ea) | imm)); }
// MOVE.B (An),2(A7).
inline void copy_to_stack(uint32_t an) { m68k_write8(A7 + 2, glue_nz<8>(m68k_read8(an))); }

}  // namespace

// ---------------------------------------------------------------- page records run as instructions

void func_021F04() {
  GLUE_ENTER();
  /* 021F04 */ ori_d(D0, 0x01);                                              glue_charge(8);
  /* 021F08 */ ori_d(D0, 0x00);                                              glue_charge(8);
  GLUE_FALL(021F0C);
}

void func_021F0C() {
  GLUE_ENTER();
  /* 021F0C */ ori_d(D0, 0x0C);                                              glue_charge(8);
  /* 021F10 */ ori_d(D0, 0x00);                                              glue_charge(8);
  GLUE_FALL(021F14);
}

void func_021F14() {
  GLUE_ENTER();
  /* 021F14 */ ori_d(D6, 0x07);                                              glue_charge(8);
  /* 021F18 */ ori_d(D0, 0x00);                                              glue_charge(8);
  GLUE_FALL(021F1C);
}

// The OR into an address register keeps only the byte result.
void func_021F1C() {
  GLUE_ENTER();
  /* 021F1C */ A1 = glue_nz<8>((A1 & 0xFF) | 0x0A);                          glue_charge(8);
  /* 021F20 */ ori_d(D4, 0x00);                                              glue_charge(8);
  GLUE_FALL(021F24);
}

// The last record, then the two tables' longs as byte moves on the stack
// and ORs into D2.b.
void func_021F24() {
  GLUE_ENTER();
  /* 021F24 */ ori_mem(A7 + A3 + glue_sext8(0xF5), 0x34);                    glue_charge(22);
  /* 021F2A */ ori_d(D0, 0x02);                                              glue_charge(8);
  /* 021F2E */ copy_to_stack(A4);                                            glue_charge(16);
  /* 021F32 */ m68k_write8(A7 + 2 + glue_sext16(D0), glue_nz<8>(m68k_read8(A6))); glue_charge(18);
  /* 021F36 */ copy_to_stack(A4);                                            glue_charge(16);
  /* 021F3A */ copy_to_stack(A4);                                            glue_charge(16);
  /* 021F3E */ copy_to_stack(A4);                                            glue_charge(16);
  /* 021F42 */ A7 -= 2; m68k_write8(A7, glue_nz<8>(D4));                     glue_charge(8);
  /* 021F44 */ ori_d(D2, 0x0C);                                              glue_charge(8);
  /* 021F48 */ ori_d(D2, 0x14);                                              glue_charge(8);
  /* 021F4C */ ori_d(D2, 0x1C);                                              glue_charge(8);
  /* 021F50 */ ori_d(D2, 0x24);                                              glue_charge(8);
  glue_tail(glue_in - 2, 0x021F54, GLUE_CALLEE(021F54));  // falls in with the byte pushed
}

// ---------------------------------------------------------------- draws

// Pages 0, 2, 3, 4: the label and the value's object (value base + value),
// at the record's origin. The game layer is asked before the first
// instruction and may draw the page itself.
void func_021F54() {
  GLUE_ENTER();
  /* 021F54 */ GLUE_HOOK(021F54);
  /* 021F54 */ glue_set<16>(D0, glue_add<16>(D0, D0));                       glue_charge(4);
  /* 021F56 */ glue_set<16>(D1, glue_nz<16>(D0));                            glue_charge(4);
  /* 021F58 */ glue_set<16>(D1, glue_add<16>(D1, D1));                       glue_charge(4);
  /* 021F5A */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A1 + 4 + glue_sext16(D0)))); glue_charge(14);
  /* 021F5E */ A1 = m68k_read32(kPageRecordTable + glue_sext16(D1));         glue_charge(18);
  /* 021F62 */ A2 = A4 + kPoolOffset;                                        glue_charge(8);
  /* 021F66 */ glue_set<16>(D0, glue_add<16>(D0, m68k_read16(A1 + MenuPageRecord::value_base))); glue_charge(12);
  /* 021F6A */ glue_set<16>(D6, glue_add<16>(D6, m68k_read16(A1 + MenuPageRecord::x)));          glue_charge(12);
  /* 021F6E */ glue_set<16>(D7, glue_add<16>(D7, m68k_read16(A1 + MenuPageRecord::y)));          glue_charge(12);
  /* 021F72 */ A7 = glue_movem_predec(0x8400, A7, 0);                        glue_charge(16);  // d0/d5
  /* 021F76 */ glue_set<16>(D5, glue_add<16>(D5, 0x2000));                   glue_charge(8);
  /* 021F7A */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A1 + MenuPageRecord::label)));          glue_charge(8);
  /* 021F7C */ A0 = A4 + kObjectsOffset;                                     glue_charge(8);
  /* 021F80 */ GLUE_BSR_W(021F80, 0206AE);
  /* 021F84 */ A7 = glue_movem_load(0x0021, A7, 0);                          glue_charge(20);  // d0/d5
  /* 021F88 */ glue_set<16>(D5, glue_add<16>(D5, 0x2000));                   glue_charge(8);
  /* 021F8C */ A0 = A4 + kObjectsOffset;                                     glue_charge(8);
  /* 021F90 */ GLUE_BSR_W(021F90, 0206AE);
  /* 021F94 */ GLUE_RTS(0);
}

// Page 1: the value's object (no label), the twelve characters of the name
// 8 pixels apart from x + 64, y + 76 with the glyph tiles from A4 + 0, and
// while bit 4 of vblank_counter is set the mark after the last character
// (+30 the length).
void func_021F96() {
  GLUE_ENTER();
  /* 021F96 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A1));                   glue_charge(12);
  /* 021F98 */ glue_set<16>(D0, glue_add<16>(D0, D0));                       glue_charge(4);
  /* 021F9A */ glue_set<16>(D1, glue_nz<16>(D0));                            glue_charge(4);
  /* 021F9C */ glue_set<16>(D1, glue_add<16>(D1, D1));                       glue_charge(4);
  /* 021F9E */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A1 + 4 + glue_sext16(D0)))); glue_charge(14);
  /* 021FA2 */ A1 = m68k_read32(kPageRecordTable + glue_sext16(D1));         glue_charge(18);
  /* 021FA6 */ A2 = A4 + kPoolOffset;                                        glue_charge(8);
  /* 021FAA */ glue_set<16>(D0, glue_add<16>(D0, m68k_read16(A1 + MenuPageRecord::value_base))); glue_charge(12);
  /* 021FAE */ glue_set<16>(D6, glue_add<16>(D6, m68k_read16(A1 + MenuPageRecord::x)));          glue_charge(12);
  /* 021FB2 */ glue_set<16>(D7, glue_add<16>(D7, m68k_read16(A1 + MenuPageRecord::y)));          glue_charge(12);
  /* 021FB6 */ glue_set<16>(D5, glue_add<16>(D5, 0x2000));                   glue_charge(8);
  /* 021FBA */ A0 = A4 + kObjectsOffset;                                     glue_charge(8);
  /* 021FBE */ GLUE_BSR_W(021FBE, 0206AE);
  /* 021FC2 */ glue_set<16>(D5, glue_nz<16>(D5 & 0xE000));                   glue_charge(8);
  /* 021FC6 */ glue_set<16>(D5, glue_nz<16>(D5 | m68k_read16(A4)));          glue_charge(8);
  /* 021FC8 */ A0 = m68k_read32(A7);                                         glue_charge(12);
  /* 021FCA */ A0 += 16;                                                     glue_charge(8);
  /* 021FCE */ glue_set<16>(D4, glue_nz<16>(D6));                            glue_charge(4);
  /* 021FD0 */ glue_set<16>(D4, glue_add<16>(D4, 64));                       glue_charge(8);
  /* 021FD4 */ glue_set<16>(D1, glue_nz<16>(D7));                            glue_charge(4);
  /* 021FD6 */ glue_set<16>(D1, glue_add<16>(D1, 76));                       glue_charge(8);
  /* 021FDA */ glue_set<16>(D0, glue_nz<16>(11));                            glue_charge(8);
next:
  /* 021FDE */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D0));                   glue_charge(8);
  /* 021FE0 */ glue_set<8>(D0, glue_nz<8>(m68k_read8(A0))); A0 += 1;         glue_charge(8);
  /* 021FE2 */ GLUE_BSR_W(021FE2, 02201A);
  /* 021FE6 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A7))); A7 += 2;      glue_charge(8);
  /* 021FE8 */ GLUE_DBRA(0, next);
  /* 021FEC */ glue_btst(m68k_read8(gram::vblank_counter + 1), 4);          glue_charge(20);
  /* 021FF4 */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 021FF8 */ A0 = m68k_read32(A7);                                         glue_charge(12);
  /* 021FFA */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A0 + 30)));          glue_charge(12);
  /* 021FFE */ glue_set<16>(D4, glue_nz<16>(D0));                            glue_charge(4);
  /* 022000 */ glue_set<16>(D4, glue_lsl<16>(D4, 3));                        glue_charge(12);
  /* 022002 */ glue_set<16>(D4, glue_add<16>(D4, D6));                       glue_charge(4);
  /* 022004 */ glue_set<16>(D4, glue_add<16>(D4, 64));                       glue_charge(8);
  /* 022008 */ glue_set<16>(D1, glue_nz<16>(D7));                            glue_charge(4);
  /* 02200A */ glue_set<16>(D1, glue_add<16>(D1, 76));                       glue_charge(8);
  /* 02200E */ glue_set<16>(D0, glue_nz<16>(kMarkCode));                     glue_charge(8);
  /* 022012 */ GLUE_BSR_W(022012, 02201A);
done:
  /* 022016 */ A1 = m68k_read32(A7); A7 += 4;                                glue_charge(12);
  /* 022018 */ GLUE_RTS(0);
}

// One character D0.b as a one-cell sprite at x D4.w, y D1.w: tile D5.w +
// its position in the character table (the first match; 0 when missing).
// D4.w += 8.
void func_02201A() {
  GLUE_ENTER();
  /* 02201A */ A1 = kCharacters;                                             glue_charge(8);
  /* 02201E */ D3 = glue_nz<32>(0);                                          glue_charge(4);
search:
  /* 022020 */ glue_set<8>(D2, glue_nz<8>(m68k_read8(A1))); A1 += 1;         glue_charge(8);
  /* 022022 */ GLUE_BCC_LOCAL(CC_EQ, missing);
  /* 022024 */ glue_cmp<8>(D0, D2);                                          glue_charge(4);
  /* 022026 */ GLUE_BCC_LOCAL(CC_EQ, found);
  /* 022028 */ glue_set<16>(D3, glue_add<16>(D3, 1));                        glue_charge(4);
  /* 02202A */ GLUE_BRA_LOCAL(search);
missing:
  /* 02202C */ D3 = glue_nz<32>(0);                                          glue_charge(4);
found:
  {
    const SpriteSpan s = span_begin(2, 8);
    /* 02202E */ glue_set<16>(D3, glue_add<16>(D3, D5));                     span_step(s, 4);
    /* 022030 */ glue_set<16>(D2, glue_clr());                               span_step(s, 4);
    span_end(s);
  }
  /* 022032 */ GLUE_JSR_L(022032, 001CE0);
  /* 022038 */ glue_set<16>(D4, glue_add<16>(D4, 8));                        glue_charge(4);
  /* 02203A */ GLUE_RTS(0);
}
