// The packed-stream decompressor shared by every graphics and track-data
// loader. Byte reads and stores only, one at a time in increasing address
// order, so copies whose distance is shorter than their count repeat the last
// bytes. No bound on the output and no checks: the stream's $00 command ends it.
#include "guest/race_gfx/race_gfx.h"
#include "runtime/glue_helpers.h"
#include "guest/regs.h"

// A0 = stream, A1 = destination; returns with A0 past the end byte, A1 past
// the output, D7.w = 0. Uses D4-D7 and A2; D0-D3 and A3-A6 are kept.
void func_004512() {
  GLUE_ENTER();
unpack:
  glue_set<16>(D7, glue_clr());                                              glue_charge(4);   // clr.w d7
  glue_set<8>(D7, glue_nz<8>(m68k_read8(A0))); A0 += 1;                      glue_charge(8);   // move.b (a0)+,d7
  GLUE_BCC_LOCAL(CC_MI, copy);
  glue_btst(D7, 6);                                                          glue_charge(10);
  GLUE_BCC_LOCAL(CC_NE, runs);
  // literal run of n = c & $3F bytes; n = 0 ends the stream
  glue_set<16>(D7, glue_nz<16>(D7 & 0x3F));                                  glue_charge(8);
  GLUE_BCC_LOCAL(CC_EQ, end);
  glue_set<16>(D7, glue_sub<16>(D7, 1));                                     glue_charge(4);
literal:
  m68k_write8(A1, glue_nz<8>(m68k_read8(A0))); A0 += 1; A1 += 1;             glue_charge(12);
  GLUE_DBRA(7, literal);
  GLUE_BRA_LOCAL(unpack);
end:
  GLUE_RTS(0);

runs:
  glue_set<16>(D6, glue_nz<16>(D7));                                         glue_charge(4);
  glue_set<16>(D7, glue_nz<16>(D7 & 0x0F));                                  glue_charge(8);
  glue_btst(D6, 5);                                                          glue_charge(10);
  GLUE_BCC_LOCAL(CC_NE, repeat);
  glue_btst(D6, 4);                                                          glue_charge(10);
  GLUE_BCC_LOCAL(CC_NE, wdelta);
  // byte delta run: n + 3 bytes, each the one before plus (last - second-to-last)
  glue_set<8>(D5, glue_nz<8>(m68k_read8(A1 - 1)));                           glue_charge(12);
  glue_set<8>(D4, glue_nz<8>(D5));                                           glue_charge(4);
  glue_set<8>(D4, glue_sub<8>(D4, m68k_read8(A1 - 2)));                      glue_charge(12);
  glue_set<16>(D7, glue_add<16>(D7, 2));                                     glue_charge(4);
bdelta:
  glue_set<8>(D5, glue_add<8>(D5, D4));                                      glue_charge(4);
  m68k_write8(A1, glue_nz<8>(D5)); A1 += 1;                                  glue_charge(8);
  GLUE_DBRA(7, bdelta);
  GLUE_BRA_LOCAL(unpack);

wdelta:
  // word delta run: n + 2 words, each the one before plus (W2 - W1)
  glue_set<8>(D5, glue_nz<8>(m68k_read8(A1 - 2)));                           glue_charge(12);
  glue_set<16>(D5, glue_lsl<16>(D5, 8));                                     glue_charge(22);
  glue_set<8>(D5, glue_nz<8>(m68k_read8(A1 - 1)));                           glue_charge(12);
  glue_set<8>(D4, glue_nz<8>(m68k_read8(A1 - 4)));                           glue_charge(12);
  glue_set<16>(D4, glue_lsl<16>(D4, 8));                                     glue_charge(22);
  glue_set<8>(D4, glue_nz<8>(m68k_read8(A1 - 3)));                           glue_charge(12);
  glue_set<16>(D6, glue_nz<16>(D5));                                         glue_charge(4);
  glue_set<16>(D6, glue_sub<16>(D6, D4));                                    glue_charge(4);
  glue_set<16>(D7, glue_add<16>(D7, 1));                                     glue_charge(4);
wdelta_loop:
  glue_set<16>(D5, glue_add<16>(D5, D6));                                    glue_charge(4);
  m68k_write8(A1 + 1, glue_nz<8>(D5));                                       glue_charge(12);
  glue_set<16>(D4, glue_nz<16>(D5));                                         glue_charge(4);
  glue_set<16>(D4, glue_lsr<16>(D4, 8));                                     glue_charge(22);
  m68k_write8(A1, glue_nz<8>(D4));                                           glue_charge(8);
  A1 += 2;                                                                   glue_charge(8);
  GLUE_DBRA(7, wdelta_loop);
  GLUE_BRA_LOCAL(unpack);

repeat:
  glue_btst(D6, 4);                                                          glue_charge(10);
  GLUE_BCC_LOCAL(CC_NE, wrepeat);
  // byte repeat: n + 3 copies of the last byte
  glue_set<8>(D5, glue_nz<8>(m68k_read8(A1 - 1)));                           glue_charge(12);
  glue_set<16>(D7, glue_add<16>(D7, 2));                                     glue_charge(4);
brepeat:
  m68k_write8(A1, glue_nz<8>(D5)); A1 += 1;                                  glue_charge(8);
  GLUE_DBRA(7, brepeat);
  GLUE_BRA_LOCAL(unpack);

wrepeat:
  // word repeat: n + 2 copies of the last two bytes
  glue_set<8>(D5, glue_nz<8>(m68k_read8(A1 - 2)));                           glue_charge(12);
  glue_set<16>(D5, glue_lsl<16>(D5, 8));                                     glue_charge(22);
  glue_set<8>(D5, glue_nz<8>(m68k_read8(A1 - 1)));                           glue_charge(12);
  glue_set<16>(D4, glue_nz<16>(D5));                                         glue_charge(4);
  glue_set<16>(D4, glue_lsr<16>(D4, 8));                                     glue_charge(22);
  glue_set<16>(D7, glue_add<16>(D7, 1));                                     glue_charge(4);
wrepeat_loop:
  m68k_write8(A1 + 1, glue_nz<8>(D5));                                       glue_charge(12);
  m68k_write8(A1, glue_nz<8>(D4));                                           glue_charge(8);
  A1 += 2;                                                                   glue_charge(8);
  GLUE_DBRA(7, wrepeat_loop);
  GLUE_BRA_LOCAL(unpack);

copy:
  // copies: distance D into D7.w, count - 1 into D6.w
  glue_btst(D7, 6);                                                          glue_charge(10);
  GLUE_BCC_LOCAL(CC_NE, longer);
  glue_set<16>(D7, glue_nz<16>(D7 & 0x3F));                                  glue_charge(8);
  glue_set<16>(D7, glue_add<16>(D7, 3));                                     glue_charge(4);
  D6 = glue_nz<32>(2);                                                       glue_charge(4);   // moveq #2,d6
  GLUE_BRA_LOCAL(docopy);
longer:
  glue_btst(D7, 5);                                                          glue_charge(10);
  GLUE_BCC_LOCAL(CC_NE, long_copy);
  glue_set<16>(D6, glue_nz<16>(D7));                                         glue_charge(4);
  glue_set<16>(D6, glue_lsr<16>(D6, 2));                                     glue_charge(10);
  glue_set<16>(D6, glue_nz<16>(D6 & 7));                                     glue_charge(8);
  glue_set<16>(D6, glue_add<16>(D6, 3));                                     glue_charge(4);
  glue_set<16>(D7, glue_nz<16>(D7 & 3));                                     glue_charge(8);
  glue_set<16>(D7, glue_lsl<16>(D7, 8));                                     glue_charge(22);
  glue_set<8>(D7, glue_nz<8>(m68k_read8(A0))); A0 += 1;                      glue_charge(8);
  glue_set<16>(D7, glue_add<16>(D7, 3));                                     glue_charge(4);
  GLUE_BRA_LOCAL(docopy);
long_copy:
  glue_set<16>(D7, glue_nz<16>(D7 & 0x1F));                                  glue_charge(8);
  glue_set<16>(D7, glue_lsl<16>(D7, 8));                                     glue_charge(22);
  glue_set<8>(D7, glue_nz<8>(m68k_read8(A0))); A0 += 1;                      glue_charge(8);
  glue_set<16>(D7, glue_add<16>(D7, 3));                                     glue_charge(4);
  D6 = glue_nz<32>(0);                                                       glue_charge(4);   // moveq #0,d6
  glue_set<8>(D6, glue_nz<8>(m68k_read8(A0))); A0 += 1;                      glue_charge(8);
  glue_set<16>(D6, glue_add<16>(D6, 4));                                     glue_charge(4);
docopy:
  A2 = A1;                                                                   glue_charge(4);   // movea.l a1,a2
  A2 -= glue_sext16(D7);                                                     glue_charge(8);   // suba.w d7,a2
copy_loop:
  m68k_write8(A1, glue_nz<8>(m68k_read8(A2))); A2 += 1; A1 += 1;             glue_charge(12);
  GLUE_DBRA(6, copy_loop);
  GLUE_BRA_LOCAL(unpack);
}
