// Sprite slot lists: a free chain and a used chain of slots in a record at
// A2, closed into a VDP sprite table newest first; and the four-word block
// descriptor stored beside them.
#include "guest/boot/display.h"
#include "guest/guest_ram.h"
#include "runtime/glue_helpers.h"
#include "guest/regs.h"

// Stores D0.w, D1.w, D2.w and D1.w x D2.w (0 when the product is 1) at A1.
void func_001B1C() {
  GLUE_ENTER();
  /* 001B1C */ m68k_write16(A1, glue_nz<16>(D0));                            glue_charge(8);
  /* 001B1E */ m68k_write16(A1 + 2, glue_nz<16>(D1));                        glue_charge(12);
  /* 001B22 */ m68k_write16(A1 + 4, glue_nz<16>(D2));                        glue_charge(12);
  /* 001B26 */ glue_set<16>(D3, glue_nz<16>(D1));                            glue_charge(4);
  /* 001B28 */ D3 = glue_mulu(D3, D2);                                       glue_charge(38 + 2 * glue_popcount16(D2));
  /* 001B2A */ glue_cmp<16>(D3, 1);                                          glue_charge(8);
  /* 001B2E */ GLUE_BCC_LOCAL(CC_NE, store);
  /* 001B30 */ glue_set<16>(D3, glue_clr());                                 glue_charge(4);
store:
  /* 001B32 */ m68k_write16(A1 + 6, glue_nz<16>(D3));                        glue_charge(12);
  /* 001B36 */ GLUE_RTS(0);
}

// Initialises the list at A2: no sprite used, slots 1..capacity free.
void func_001C82() {
  GLUE_ENTER();
  // 1. count, used head, free head
  /* 001C82 */ m68k_read8(A2 + 2); m68k_write8(A2 + 2, glue_clr());         glue_charge(16);
  /* 001C86 */ m68k_read8(A2); m68k_write8(A2, glue_clr());                 glue_charge(12);
  /* 001C88 */ m68k_write8(A2 + 1, glue_nz<8>(1));                           glue_charge(16);
  // 2. capacity from the sprite limit
  /* 001C8E */ glue_set<16>(D0, glue_nz<16>(m68k_read16(gram::sprite_limit))); glue_charge(16);
  /* 001C94 */ m68k_write8(A2 + 3, glue_nz<8>(D0));                          glue_charge(12);
  // 3. free chain 1 -> 2 -> ... -> capacity
  /* 001C98 */ A0 = A2 + 4;                                                  glue_charge(8);
  /* 001C9C */ glue_set<16>(D0, glue_sub<16>(D0, 2));                        glue_charge(4);
  /* 001C9E */ glue_set<16>(D1, glue_nz<16>(2));                             glue_charge(8);
link:
  /* 001CA2 */ m68k_write8(A0, glue_nz<8>(D1)); A0 += 1;                     glue_charge(8);
  /* 001CA4 */ glue_set<16>(D1, glue_add<16>(D1, 1));                        glue_charge(4);
  /* 001CA6 */ GLUE_DBRA(0, link);
  // 4. end of the chain
  /* 001CAA */ m68k_read8(A0); m68k_write8(A0, glue_clr());                 glue_charge(12);
  /* 001CAC */ GLUE_RTS(0);
}

// Takes the free head for a sprite (D1 y, D2 size and link, D3 tile, D4 x):
// D0.w = 1 and A1 = its entry; D0.w = 0 when no slot is free.
void func_001CE0() {
  GLUE_ENTER();
  // 1. the free head
  /* 001CE0 */ D0 = glue_nz<32>(0);                                          glue_charge(4);
  /* 001CE2 */ glue_set<8>(D0, glue_nz<8>(m68k_read8(A2 + 1)));              glue_charge(12);
  /* 001CE6 */ GLUE_BCC_LOCAL(CC_EQ, out);
  // 2. count
  /* 001CE8 */ m68k_write8(A2 + 2, glue_add<8>(m68k_read8(A2 + 2), 1));      glue_charge(16);
  // 3. move slot k from the free chain to the head of the used chain
  /* 001CEC */ m68k_write8(A2 + 1, glue_nz<8>(m68k_read8(A2 + 3 + glue_sext16(D0))));  glue_charge(22);
  /* 001CF2 */ m68k_write8(A2 + 3 + glue_sext16(D0), glue_nz<8>(m68k_read8(A2)));      glue_charge(18);
  /* 001CF6 */ m68k_write8(A2, glue_nz<8>(D0));                              glue_charge(8);
  // 4. its entry
  /* 001CF8 */ A1 = A2 + 78;                                                 glue_charge(8);
  /* 001CFC */ glue_set<16>(D0, glue_lsl<16>(D0, 3));                        glue_charge(12);
  /* 001CFE */ A1 += glue_sext16(D0);                                        glue_charge(8);
  /* 001D00 */ m68k_write16(A1, glue_nz<16>(D1));                            glue_charge(8);
  /* 001D02 */ m68k_write16(A1 + 2, glue_nz<16>(D2));                        glue_charge(12);
  /* 001D06 */ m68k_write16(A1 + 4, glue_nz<16>(D3));                        glue_charge(12);
  /* 001D0A */ m68k_write16(A1 + 6, glue_nz<16>(D4));                        glue_charge(12);
  // 5. added
  /* 001D0E */ D0 = glue_nz<32>(1);                                          glue_charge(4);
out:
  /* 001D10 */ GLUE_RTS(0);
}

// Copies the used chain to A0 as a sprite table, newest first, each entry
// linked to the next and the last to 0; D7.w = entries written.
void func_001D1A() {
  GLUE_ENTER();
  /* 001D1A */ glue_set<16>(D7, glue_clr());                                 glue_charge(4);
  /* 001D1C */ D0 = glue_nz<32>(0);                                          glue_charge(4);
  /* 001D1E */ glue_set<8>(D0, glue_nz<8>(m68k_read8(A2)));                  glue_charge(8);
  /* 001D20 */ GLUE_BCC_LOCAL(CC_EQ, out);
  /* 001D22 */ D6 = glue_nz<32>(1);                                          glue_charge(4);
next:
  /* 001D24 */ glue_set<16>(D1, glue_nz<16>(D0));                            glue_charge(4);
  /* 001D26 */ glue_set<16>(D1, glue_lsl<16>(D1, 3));                        glue_charge(12);
  /* 001D28 */ m68k_write32(A0, glue_nz<32>(m68k_read32(A2 + 78 + glue_sext16(D1)))); A0 += 4;  glue_charge(26);
  /* 001D2C */ m68k_write32(A0, glue_nz<32>(m68k_read32(A2 + 82 + glue_sext16(D1)))); A0 += 4;  glue_charge(26);
  /* 001D30 */ m68k_write8(A0 - 5, glue_nz<8>(D6));                          glue_charge(12);
  /* 001D34 */ glue_set<16>(D6, glue_add<16>(D6, 1));                        glue_charge(4);
  /* 001D36 */ glue_set<16>(D7, glue_add<16>(D7, 1));                        glue_charge(4);
  /* 001D38 */ glue_set<8>(D0, glue_nz<8>(m68k_read8(A2 + 3 + glue_sext16(D0))));  glue_charge(14);
  /* 001D3C */ GLUE_BCC_LOCAL(CC_NE, next);
  /* 001D3E */ m68k_read8(A0 - 5); m68k_write8(A0 - 5, glue_clr());         glue_charge(16);
out:
  /* 001D42 */ GLUE_RTS(0);
}
