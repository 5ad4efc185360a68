// The password scenes' per-frame refreshes and picture loaders. The stored-
// password scene rebuilds its per-line scroll tables every frame (plane A
// 116 pixels on every line, each vertical entry pointing at a line of its
// own, then the seven bands of the strip laid over them), its sprites, and
// queues the sprite table and the horizontal scroll table; its two vertical
// tables change roles on every call. The entry and display scenes only
// rebuild their sprites. The loaders place a packed picture into the RAM
// image of a plane and send the image (or the rows the picture covers) to
// VRAM at once.
#include "guest/password/password.h"
#include "guest/boot/display.h"
#include "guest/boot/sys.h"
#include "guest/fe_helpers/fe_helpers.h"
#include "guest/race_gfx/race_gfx.h"
#include "guest/guest_ops.h"
#include "guest/sprites/span.h"

namespace {

using Scene = PasswordSceneArea;

constexpr uint32_t kBandTable = 0x024204;   // ROM: 7 bands of (first line, x offset, line count)
constexpr uint32_t kBackground = 0x0A9648;  // ROM: the packed background picture of the three scenes
constexpr uint32_t kDmaVram = 0x00804000;   // queue template of a VRAM transfer

// MOVE.W #cell,Dn; LSL.W #3,Dn; ADDI.W #$80,Dn: the sprite coordinate of a cell.
inline void cell_origin(uint32_t& dn, uint16_t cell) {
  guest_move_d<16>(dn, cell);                                                 glue_charge(8);
  glue_set<16>(dn, glue_lsl<16>(dn, 3));                                      glue_charge(12);
  glue_set<16>(dn, glue_add<16>(dn, 0x80));                                   glue_charge(8);
}

// The sprite table's transfer arguments: D0.w := 4 x sprites, D1.w := $A800, D2 := the template.
inline void sprite_dma_args() {
  glue_set<16>(D0, glue_lsl<16>(D0, 2));                                      glue_charge(10);
  guest_move_d<16>(D1, 0xA800);                                               glue_charge(8);
  D2 = glue_nz<32>(kDmaVram);                                                 glue_charge(12);
}

// The loaders' first steps: D0, D6, D7 (words, D0 lowest) and then D5 pushed;
// A2 := A1 := the byte behind the plane image (A4 + the signed plane size),
// A2 pushed.
inline void loader_head() {
  A7 = glue_movem_predec(0x8300, A7, 0);                                      glue_charge(20);  // d0/d6/d7 (words)
  A7 -= 2; m68k_write16(A7, glue_nz<16>(D5));                                 glue_charge(8);
  A2 = A4;                                                                    glue_charge(4);
  A2 += glue_sext16(m68k_read16(gram::plane_bytes));                          glue_charge(20);
  A1 = A2;                                                                    glue_charge(4);
  A7 -= 4; m68k_write32(A7, glue_nz<32>(A2));                                 glue_charge(12);
}

// After the tiles: the placing routine's arguments, the pushed D5 added to
// the first tile, D0/D6/D7 back (sign-extended), all registers saved and
// six words pushed for the placing routine.
inline void loader_map_args() {
  A1 = A4;                                                                    glue_charge(4);
  A0 = A2;                                                                    glue_charge(4);
  A0 += m68k_read32(A2 + 4);                                                  glue_charge(18);
  guest_move_d<16>(D1, m68k_read16(A2));                                      glue_charge(8);
  guest_move_d<16>(D2, m68k_read16(A2 + 2));                                  glue_charge(12);
  guest_move_d<16>(D3, m68k_read16(gram::plane_row_bytes));                   glue_charge(16);
  guest_move_d<16>(D4, m68k_read16(gram::plane_rows));                        glue_charge(16);
  guest_move_d<16>(D0, m68k_read16(A7)); A7 += 2;                             glue_charge(8);
  glue_set<16>(D5, glue_add<16>(D5, D0));                                     glue_charge(4);
  A7 = glue_movem_load(0x00C1, A7, 0);                                        glue_charge(24);  // d0/d6/d7 (words)
  A7 = glue_movem_predec(0xFFE0, A7, 1);                                      glue_charge(96);  // d0-d7/a0-a2
  A7 = glue_movem_predec(0xBD00, A7, 0);                                      glue_charge(32);  // d0/d2-d5/d7 (words)
}

}  // namespace

// A4 = PasswordSceneArea, D5.w = the sprite art's first tile. D5 and A4
// kept; A0 = the new vscroll_build.
void func_024158() {
  GLUE_ENTER();
  // 1. Every line: plane A 116 pixels, plane B 0.
  /* 024158 */ A0 = A4 + Scene::hscroll_table;                                  glue_charge(8);
  /* 02415C */ D0 = glue_nz<32>(0x00740000);                                     glue_charge(12);
  /* 024162 */ guest_move_d<16>(D7, 255);                                        glue_charge(8);
hscroll:
  /* 024166 */ m68k_write32(A0, glue_nz<32>(D0)); A0 += 4;                      glue_charge(12);
  /* 024168 */ GLUE_DBRA(7, hscroll);
  // 2. The back vertical table: entry L = $FFFF - L.
  /* 02416C */ A0 = m68k_read32(A4 + Scene::vscroll_build);                     glue_charge(12);
  /* 02416E */ guest_move_d<16>(D0, 0xFFFF);                                     glue_charge(8);
  /* 024172 */ guest_move_d<16>(D7, 255);                                        glue_charge(8);
vscroll:
  /* 024176 */ m68k_write16(A0, glue_nz<16>(D0)); A0 += 2;                      glue_charge(8);
  /* 024178 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                            glue_charge(4);
  /* 02417A */ GLUE_DBRA(7, vscroll);
  // 3. The bands: D0 = position centre - 3 + k, D1 = k, D7 counts.
  /* 02417E */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D5));                      glue_charge(8);
  /* 024180 */ A0 = m68k_read32(A4 + Scene::vscroll_build);                     glue_charge(12);
  /* 024182 */ A1 = A4 + Scene::hscroll_table;                                  glue_charge(8);
  /* 024186 */ guest_move_d<16>(D0, m68k_read16(A4 + Scene::strip_centre));     glue_charge(12);
  /* 02418A */ glue_set<16>(D0, glue_sub<16>(D0, 3));                            glue_charge(4);
  /* 02418C */ glue_set<16>(D1, glue_clr());                                     glue_charge(4);
  /* 02418E */ guest_move_d<16>(D7, 6);                                          glue_charge(8);
band:
  /* 024192 */ A7 = glue_movem_predec(0xC100, A7, 0);                            glue_charge(20);  // d0/d1/d7 (words)
  /* 024196 */ glue_nz<16>(D0);                                                  glue_charge(4);
  /* 024198 */ GLUE_BCC_LOCAL(CC_MI, next);
  /* 02419A */ glue_cmp<16>(D0, 16);                                             glue_charge(8);
  /* 02419E */ GLUE_BCC_LOCAL(CC_GE, next);
  /* 0241A0 */ guest_move_d<16>(D5, D0);                                         glue_charge(4);
  /* 0241A2 */ guest_move_d<16>(D2, D1);                                         glue_charge(4);
  /* 0241A4 */ glue_set<16>(D2, glue_add<16>(D2, D2));                           glue_charge(4);
  /* 0241A6 */ glue_set<16>(D2, glue_add<16>(D2, D1));                           glue_charge(4);
  /* 0241A8 */ glue_set<16>(D2, glue_add<16>(D2, D2));                           glue_charge(4);
  /* 0241AA */ A2 = kBandTable + glue_sext16(D2);                                glue_charge(12);
  /* 0241AE */ guest_move_d<16>(D3, m68k_read16(A2)); A2 += 2;                  glue_charge(8);
  /* 0241B0 */ guest_move_d<16>(D6, m68k_read16(A2)); A2 += 2;                  glue_charge(8);
  /* 0241B2 */ guest_move_d<16>(D7, m68k_read16(A2));                            glue_charge(8);
  /* 0241B4 */ glue_set<8>(D6, glue_add<8>(D6, m68k_read8(A4 + Scene::strip_xoff + glue_sext16(D5))));  glue_charge(14);
  /* 0241B8 */ guest_move_d<16>(D1, D3);                                         glue_charge(4);
  /* 0241BA */ guest_move_d<16>(D4, D3);                                         glue_charge(4);
  /* 0241BC */ glue_set<16>(D4, glue_add<16>(D4, D4));                           glue_charge(4);
  /* 0241BE */ glue_set<16>(D3, glue_lsl<16>(D3, 2));                            glue_charge(10);
  /* 0241C0 */ guest_move_d<16>(D0, D5);                                         glue_charge(4);
  // The glyph rows: 16c for a 16-line band, 8c + 80 for any other count.
  /* 0241C2 */ glue_cmp<16>(D7, 16);                                             glue_charge(8);
  /* 0241C6 */ GLUE_BCC_LOCAL(CC_NE, small);
  /* 0241C8 */ glue_set<16>(D0, glue_lsl<16>(D0, 4));                            glue_charge(14);
  /* 0241CA */ GLUE_BRA_LOCAL(rows);
small:
  /* 0241CC */ glue_set<16>(D0, glue_lsl<16>(D0, 3));                            glue_charge(12);
  /* 0241CE */ glue_set<16>(D0, glue_add<16>(D0, 80));                           glue_charge(8);
rows:
  /* 0241D2 */ glue_set<16>(D0, glue_sub<16>(D0, D1));                           glue_charge(4);
  /* 0241D4 */ glue_set<16>(D4, glue_sub<16>(D4, 2));                            glue_charge(4);
  /* 0241D6 */ glue_set<16>(D7, glue_sub<16>(D7, 1));                            glue_charge(4);
  // Positions up to strip_marked (signed) 256 rows further down.
  /* 0241D8 */ glue_cmp<16>(D5, m68k_read16(A4 + Scene::strip_marked));         glue_charge(12);
  /* 0241DC */ GLUE_BCC_LOCAL(CC_GT, line);
  /* 0241DE */ glue_set<16>(D0, glue_add<16>(D0, 0x100));                        glue_charge(8);
line:
  /* 0241E2 */ {
    const uint32_t at = A1 + glue_sext16(D3);
    m68k_write16(at, glue_add<16>(m68k_read16(at), D6));                     glue_charge(18);
  }
  /* 0241E6 */ glue_set<16>(D3, glue_add<16>(D3, 4));                            glue_charge(4);
  /* 0241E8 */ m68k_write16(A0 + glue_sext16(D4), glue_nz<16>(D0));             glue_charge(14);
  /* 0241EC */ glue_set<16>(D4, glue_add<16>(D4, 2));                            glue_charge(4);
  /* 0241EE */ GLUE_DBRA(7, line);
next:
  /* 0241F2 */ A7 = glue_movem_load(0x0083, A7, 0);                              glue_charge(24);  // d0/d1/d7 (words)
  /* 0241F6 */ glue_set<16>(D1, glue_add<16>(D1, 1));                            glue_charge(4);
  /* 0241F8 */ glue_set<16>(D0, glue_add<16>(D0, 1));                            glue_charge(4);
  /* 0241FA */ GLUE_DBRA(7, band);
  /* 0241FE */ guest_move_d<16>(D5, m68k_read16(A7)); A7 += 2;                  glue_charge(8);
  /* 024200 */ glue_charge(10);  // BRA.W over the band table
  // 4. The sprites (cell 4, 4), the draw routine $02429E.
  /* 02422E */ A2 = A4 + Scene::sprite_list;                                    glue_charge(8);
  /* 024232 */ GLUE_JSR_L(024232, 001C82);
  /* 024238 */ cell_origin(D6, 4);
  /* 024242 */ cell_origin(D7, 4);
  /* 02424C */ A1 = A4;                                                          glue_charge(4);
  /* 02424E */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D5));                      glue_charge(8);
  /* 024250 */ GLUE_BSR_W(024250, 02429E);
  /* 024254 */ guest_move_d<16>(D5, m68k_read16(A7)); A7 += 2;                  glue_charge(8);
  /* 024256 */ A0 = A4 + Scene::sprite_table;                                   glue_charge(8);
  /* 02425A */ GLUE_JSR_L(02425A, 001D1A);
  /* 024260 */ A0 = A4 + Scene::sprite_table;                                   glue_charge(8);
  /* 024264 */ guest_move_d<16>(D0, D7);                                         glue_charge(4);
  /* 024266 */ GLUE_BCC_LOCAL(CC_EQ, scroll);
  /* 024268 */ sprite_dma_args();
  /* 024274 */ GLUE_JSR_L(024274, 001272);
  // 5. The horizontal scroll table queued on every call.
scroll:
  /* 02427A */ A0 = A4 + Scene::hscroll_table;                                  glue_charge(8);
  /* 02427E */ guest_move_d<16>(D0, 0x0200);                                     glue_charge(8);
  /* 024282 */ guest_move_d<16>(D1, 0xAC00);                                     glue_charge(8);
  /* 024286 */ D2 = glue_nz<32>(kDmaVram);                                       glue_charge(12);
  /* 02428C */ GLUE_JSR_L(02428C, 001272);
  // 6. The vertical tables change roles.
  /* 024292 */ A0 = m68k_read32(A4 + Scene::vscroll_shown);                     glue_charge(16);
  /* 024296 */ m68k_write32(A4 + Scene::vscroll_shown, glue_nz<32>(m68k_read32(A4 + Scene::vscroll_build)));  glue_charge(24);
  /* 02429A */ m68k_write32(A4 + Scene::vscroll_build, glue_nz<32>(A0));        glue_charge(12);
  /* 02429C */ GLUE_RTS(0);
}

// The background picture at $0A9648 on plane B ($E000) from cell (0, 17),
// A4 = the plane image.
void func_024308() {
  GLUE_ENTER();
  {
    const SpriteSpan s = span_begin(5, 44);
    /* 024308 */ A0 = kBackground;                                               span_step(s, 12);
    /* 02430E */ guest_move_d<16>(D5, 0);                                        span_step(s, 8);
    /* 024312 */ guest_move_d<16>(D6, 0);                                        span_step(s, 8);
    /* 024316 */ guest_move_d<16>(D7, 17);                                       span_step(s, 8);
    /* 02431A */ guest_move_d<16>(D0, 0xE000);                                   span_step(s, 8);
    span_end(s);
  }
  /* 02431E */ GLUE_BSR_W(02431E, 024324);
  /* 024322 */ GLUE_RTS(0);
}

// A0 = the packed picture, A4 = the plane image, D0.w = the name table in
// VRAM, D5.w = attribute bits, D6/D7 = the cell: the image filled with the
// picture's first tile, the map laid at the cell, the whole image sent.
void func_024324() {
  GLUE_ENTER();
  /* 024324 */ loader_head();
  /* 024336 */ GLUE_JSR_L(024336, 004512);
  /* 02433C */ A2 = m68k_read32(A7); A7 += 4;                                    glue_charge(12);
  /* 02433E */ A0 = A2;                                                          glue_charge(4);
  /* 024340 */ GLUE_JSR_L(024340, 02086C);
  /* 024346 */ loader_map_args();
  /* 024370 */ GLUE_JSR_L(024370, 001476);
  /* 024376 */ A7 = glue_movem_load(0x00BD, A7, 0);                              glue_charge(36);  // d0/d2-d5/d7 (words)
  /* 02437A */ guest_move_d<16>(D1, D0);                                         glue_charge(4);
  /* 02437C */ A0 = A4;                                                          glue_charge(4);
  /* 02437E */ guest_move_d<16>(D0, D3);                                         glue_charge(4);
  /* 024380 */ { const uint32_t mc = mulu_cycles(D4); D0 = glue_mulu(D0, D4);   glue_charge(mc); }
  /* 024382 */ glue_set<16>(D0, glue_lsr<16>(D0, 1));                            glue_charge(8);
  /* 024384 */ GLUE_JSR_L(024384, 0010EC);
  /* 02438A */ A7 = glue_movem_load(0x07FF, A7, 1);                              glue_charge(100);  // d0-d7/a0-a2
  /* 02438E */ GLUE_RTS(0);
}

// As func_024324 without the fill: the picture laid over the image, and
// only the plane rows it covers sent (whole rows).
void func_024390() {
  GLUE_ENTER();
  /* 024390 */ loader_head();
  /* 0243A2 */ GLUE_JSR_L(0243A2, 004512);
  /* 0243A8 */ A2 = m68k_read32(A7); A7 += 4;                                    glue_charge(12);
  /* 0243AA */ A0 = A2;                                                          glue_charge(4);
  /* 0243AC */ GLUE_JSR_L(0243AC, 02086C);
  /* 0243B2 */ loader_map_args();
  /* 0243DC */ GLUE_JSR_L(0243DC, 00148E);
  /* 0243E2 */ A7 = glue_movem_load(0x00BD, A7, 0);                              glue_charge(36);  // d0/d2-d5/d7 (words)
  /* 0243E6 */ guest_move_d<16>(D1, D0);                                         glue_charge(4);
  /* 0243E8 */ guest_move_d<16>(D0, D7);                                         glue_charge(4);
  /* 0243EA */ { const uint32_t mc = mulu_cycles(D3); D0 = glue_mulu(D0, D3);   glue_charge(mc); }
  /* 0243EC */ glue_set<16>(D1, glue_add<16>(D1, D0));                           glue_charge(4);
  /* 0243EE */ A0 = A4 + glue_sext16(D0);                                        glue_charge(12);
  /* 0243F2 */ guest_move_d<16>(D0, D3);                                         glue_charge(4);
  /* 0243F4 */ { const uint32_t mc = mulu_cycles(D2); D0 = glue_mulu(D0, D2);   glue_charge(mc); }
  /* 0243F6 */ glue_set<16>(D0, glue_lsr<16>(D0, 1));                            glue_charge(8);
  /* 0243F8 */ GLUE_JSR_L(0243F8, 0010EC);
  /* 0243FE */ A7 = glue_movem_load(0x07FF, A7, 1);                              glue_charge(100);  // d0-d7/a0-a2
  /* 024402 */ GLUE_RTS(0);
}

// The entry scene's sprites: pool A4 + 754, origin cell (2, 7), A1 = the
// entry object, the draw $0248A8, the table at A4 + 106. D5 and A4 kept.
void func_024858() {
  GLUE_ENTER();
  /* 024858 */ A2 = A4 + PasswordEntryArea::sprite_list;                        glue_charge(8);
  /* 02485C */ GLUE_JSR_L(02485C, 001C82);
  /* 024862 */ cell_origin(D6, 2);
  /* 02486C */ cell_origin(D7, 7);
  /* 024876 */ A1 = A4 + PasswordEntryArea::object;                             glue_charge(8);
  /* 02487A */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D5));                      glue_charge(8);
  /* 02487C */ GLUE_BSR_W(02487C, 0248A8);
  /* 024880 */ guest_move_d<16>(D5, m68k_read16(A7)); A7 += 2;                  glue_charge(8);
  /* 024882 */ A0 = A4 + PasswordEntryArea::sprite_table;                       glue_charge(8);
  /* 024886 */ GLUE_JSR_L(024886, 001D1A);
  /* 02488C */ A0 = A4 + PasswordEntryArea::sprite_table;                       glue_charge(8);
  /* 024890 */ guest_move_d<16>(D0, D7);                                         glue_charge(4);
  /* 024892 */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 024894 */ sprite_dma_args();
  /* 0248A0 */ GLUE_JSR_L(0248A0, 001272);
done:
  /* 0248A6 */ GLUE_RTS(0);
}

// The display scene's sprites: pool A4 + 824, origin cell (4, 9), A1 = A4
// (the characters), the draw $024BEA, the table at A4 + 176.
void func_024B9C() {
  GLUE_ENTER();
  /* 024B9C */ A2 = A4 + PasswordDisplayArea::sprite_list;                      glue_charge(8);
  /* 024BA0 */ GLUE_JSR_L(024BA0, 001C82);
  /* 024BA6 */ cell_origin(D6, 4);
  /* 024BB0 */ cell_origin(D7, 9);
  /* 024BBA */ A1 = A4;                                                          glue_charge(4);
  /* 024BBC */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D5));                      glue_charge(8);
  /* 024BBE */ GLUE_BSR_W(024BBE, 024BEA);
  /* 024BC2 */ guest_move_d<16>(D5, m68k_read16(A7)); A7 += 2;                  glue_charge(8);
  /* 024BC4 */ A0 = A4 + PasswordDisplayArea::sprite_table;                     glue_charge(8);
  /* 024BC8 */ GLUE_JSR_L(024BC8, 001D1A);
  /* 024BCE */ A0 = A4 + PasswordDisplayArea::sprite_table;                     glue_charge(8);
  /* 024BD2 */ guest_move_d<16>(D0, D7);                                         glue_charge(4);
  /* 024BD4 */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 024BD6 */ sprite_dma_args();
  /* 024BE2 */ GLUE_JSR_L(024BE2, 001272);
done:
  /* 024BE8 */ GLUE_RTS(0);
}
