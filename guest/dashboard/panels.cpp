// One player's race-start dashboard panels: ten sprite entries (129 tiles
// from the attribute word in D0 and the VRAM address in D1, at X = D6 and
// Y = D7) into the player's panel table at A0, and the static tiles by CPU
// writes: the label glyphs chosen by the player's set-up words +762 and
// +760, the counter tiles, the track-map picture of the track's data block
// (unpacked by the track data routine, all registers saved around it), the
// four glyphs of the map block's line and the 8 x 16 glyph of lap_param.
// The glyph offset is a 16-bit word: a lap_param of 512 or more reads below
// the glyph table, as on the cartridge.
#include "guest/dashboard/dashboard.h"
#include "guest/race_setup/race_setup.h"
#include "guest/guest_ops.h"

namespace {

// MOVE.W Y,(A0)+; MOVE.W #size,(A0)+; MOVE.W D0,(A0)+; MOVE.W X,(A0)+: one
// sprite entry.
inline void put_entry(uint32_t y, uint16_t size, uint32_t x) {
  m68k_write16(A0, glue_nz<16>(y)); A0 += 2;                                      glue_charge(8);
  m68k_write16(A0, glue_nz<16>(size)); A0 += 2;                                   glue_charge(12);
  m68k_write16(A0, glue_nz<16>(D0)); A0 += 2;                                     glue_charge(8);
  m68k_write16(A0, glue_nz<16>(x)); A0 += 2;                                      glue_charge(8);
}

// ADDI.W #n,Dn.
inline void addi_w(uint32_t& dn, uint16_t n) {
  glue_set<16>(dn, glue_add<16>(dn, n));                                          glue_charge(8);
}

// LEA glyph,A2; BSR.W func_00FC2E at `site`: one 32-byte glyph to VRAM D5.
#define PANEL_TILE(site, glyph)                                                   \
  do {                                                                            \
    A2 = (glyph);                                                                 glue_charge(12); \
    GLUE_BSR_W(site, 00FC2E);                                                     \
  } while (0)

// The inline tile copy of `longs` + 1 longs from A2 to the VRAM address word
// in dn: the command long built in D7, the copy through A0 and D7, both saved
// around it, and dn saved around the command.
void vram_copy(uint32_t& dn, uint16_t longs) {
  A7 -= 4; m68k_write32(A7, A0);                                                  glue_charge(12);
  A7 -= 4; m68k_write32(A7, glue_nz<32>(D7));                                     glue_charge(12);
  A7 -= 2; m68k_write16(A7, glue_nz<16>(dn));                                     glue_charge(8);
  guest_move_d<16>(D7, dn);                                                       glue_charge(4);
  D7 = glue_nz<32>(D7 & 0xFFFF);                                                  glue_charge(16);
  D7 = glue_lsl<32>(D7, 2);                                                       glue_charge(12);
  glue_set<16>(D7, glue_lsr<16>(D7, 2));                                          glue_charge(10);
  D7 = glue_bset(D7, 14);                                                         glue_charge(12);
  glue_swap(D7);                                                                  glue_charge(4);
  m68k_write32(A6 + 4, glue_nz<32>(D7));                                          glue_charge(16);
  guest_move_d<16>(dn, m68k_read16(A7)); A7 += 2;                                glue_charge(8);
  A0 = A2;                                                                        glue_charge(4);
  glue_set<16>(D7, glue_nz<16>(longs));                                           glue_charge(8);
l_long:
  m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                       glue_charge(20);
  GLUE_DBRA(7, l_long);
  D7 = glue_nz<32>(m68k_read32(A7)); A7 += 4;                                    glue_charge(12);
  A0 = m68k_read32(A7); A7 += 4;                                                  glue_charge(12);
}

}  // namespace

void func_00F952() {
  GLUE_ENTER();
  /* 00F952 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D1));                        glue_charge(8);
  /* 00F954 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D6));                        glue_charge(8);
  /* 00F956 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D7));                        glue_charge(8);
  // Sprites 1 and 2.
  /* 00F958 */ put_entry(D7, 0x0F00, D6);
  /* 00F962 */ addi_w(D0, 16);
  /* 00F966 */ guest_move_d<16>(D5, D6);                                          glue_charge(4);
  /* 00F968 */ addi_w(D5, 32);
  /* 00F96C */ put_entry(D7, 0x0700, D5);
  /* 00F976 */ glue_set<16>(D0, glue_add<16>(D0, 8));                             glue_charge(4);
  // Row 3 of sprite 1's last column and of sprite 2: three glyphs, the first by +762.
  /* 00F978 */ guest_move_d<16>(D5, D1);                                          glue_charge(4);
  /* 00F97A */ addi_w(D5, 0x0160);
  /* 00F97E */ glue_set<16>(D3, glue_nz<16>(0x0080));                             glue_charge(8);
  /* 00F982 */ glue_nz<16>(m68k_read16(A4 + gram::pr_setup_word2));              glue_charge(12);
  /* 00F986 */ GLUE_BCC_LOCAL(CC_EQ, l_w1_zero);
  /* 00F988 */ glue_set<16>(D5, glue_add<16>(D5, D3));                            glue_charge(4);
  /* 00F98A */ PANEL_TILE(00F990, 0x0A0F4E);
  /* 00F994 */ glue_set<16>(D5, glue_add<16>(D5, D3));                            glue_charge(4);
  /* 00F996 */ PANEL_TILE(00F99C, 0x0A0FAE);
  /* 00F9A0 */ glue_set<16>(D5, glue_add<16>(D5, D3));                            glue_charge(4);
  /* 00F9A2 */ PANEL_TILE(00F9A8, 0x0A0F2E);
  /* 00F9AC */ GLUE_BRA_LOCAL(l_sprites34);
l_w1_zero:
  /* 00F9AE */ glue_set<16>(D5, glue_add<16>(D5, D3));                            glue_charge(4);
  /* 00F9B0 */ PANEL_TILE(00F9B6, 0x0A0F6E);
  /* 00F9BA */ glue_set<16>(D5, glue_add<16>(D5, D3));                            glue_charge(4);
  /* 00F9BC */ PANEL_TILE(00F9C2, 0x0A0FAE);
  /* 00F9C6 */ glue_set<16>(D5, glue_add<16>(D5, D3));                            glue_charge(4);
  /* 00F9C8 */ PANEL_TILE(00F9CE, 0x0A0F2E);
l_sprites34:
  // Sprites 3 and 4 from tile +24.
  /* 00F9D2 */ addi_w(D1, 0x0300);
  /* 00F9D6 */ addi_w(D7, 32);
  /* 00F9DA */ put_entry(D7, 0x0E00, D6);
  /* 00F9E4 */ addi_w(D0, 12);
  /* 00F9E8 */ guest_move_d<16>(D5, D6);                                          glue_charge(4);
  /* 00F9EA */ addi_w(D5, 32);
  /* 00F9EE */ put_entry(D7, 0x0A00, D5);
  /* 00F9F8 */ addi_w(D0, 9);
  // Row 1 of sprites 3 and 4: the label by +760, six glyphs or five, 96 bytes apart.
  /* 00F9FC */ guest_move_d<16>(D5, D1);                                          glue_charge(4);
  /* 00F9FE */ addi_w(D5, 32);
  /* 00FA02 */ glue_set<16>(D3, glue_nz<16>(0x0060));                             glue_charge(8);
  /* 00FA06 */ glue_nz<16>(m68k_read16(A4 + gram::pr_setup_word1));              glue_charge(12);
  /* 00FA0A */ GLUE_BCC_LOCAL(CC_NE, l_w2_set);
  /* 00FA0C */ PANEL_TILE(00FA12, 0x0A0F6E);
  /* 00FA16 */ glue_set<16>(D5, glue_add<16>(D5, D3));                            glue_charge(4);
  /* 00FA18 */ PANEL_TILE(00FA1E, 0x0A0FEE);
  /* 00FA22 */ glue_set<16>(D5, glue_add<16>(D5, D3));                            glue_charge(4);
  /* 00FA24 */ PANEL_TILE(00FA2A, 0x0A0ECE);
  /* 00FA2E */ glue_set<16>(D5, glue_add<16>(D5, D3));                            glue_charge(4);
  /* 00FA30 */ PANEL_TILE(00FA36, 0x0A100E);
  /* 00FA3A */ glue_set<16>(D5, glue_add<16>(D5, D3));                            glue_charge(4);
  /* 00FA3C */ PANEL_TILE(00FA42, 0x0A0FEE);
  /* 00FA46 */ glue_set<16>(D5, glue_add<16>(D5, D3));                            glue_charge(4);
  /* 00FA48 */ PANEL_TILE(00FA4E, 0x0A0FCE);
  /* 00FA52 */ GLUE_BRA_LOCAL(l_sprite5);
l_w2_set:
  /* 00FA56 */ PANEL_TILE(00FA5C, 0x0A0D2E);
  /* 00FA60 */ glue_set<16>(D5, glue_add<16>(D5, D3));                            glue_charge(4);
  /* 00FA62 */ PANEL_TILE(00FA68, 0x0A0FEE);
  /* 00FA6C */ glue_set<16>(D5, glue_add<16>(D5, D3));                            glue_charge(4);
  /* 00FA6E */ PANEL_TILE(00FA74, 0x0A100E);
  /* 00FA78 */ glue_set<16>(D5, glue_add<16>(D5, D3));                            glue_charge(4);
  /* 00FA7A */ PANEL_TILE(00FA80, 0x0A0EAE);
  /* 00FA84 */ glue_set<16>(D5, glue_add<16>(D5, D3));                            glue_charge(4);
  /* 00FA86 */ PANEL_TILE(00FA8C, 0x0A102E);
l_sprite5:
  // Sprite 5 from tile +45, then the player's counter tiles.
  /* 00FA90 */ addi_w(D1, 0x02A0);
  /* 00FA94 */ addi_w(D7, 24);
  /* 00FA98 */ glue_set<16>(D6, glue_add<16>(D6, 8));                             glue_charge(4);
  /* 00FA9A */ put_entry(D7, 0x0E00, D6);
  /* 00FAA4 */ addi_w(D0, 12);
  /* 00FAA8 */ GLUE_BSR_W(00FAA8, 00FC5E);
  // Sprites 6-9 from tile +57 at X + 160; D1's entry value stays on the stack.
  /* 00FAAC */ addi_w(D1, 0x0180);
  /* 00FAB0 */ guest_move_d<16>(D7, m68k_read16(A7)); A7 += 2;                   glue_charge(8);
  /* 00FAB2 */ guest_move_d<16>(D6, m68k_read16(A7)); A7 += 2;                   glue_charge(8);
  /* 00FAB4 */ addi_w(D6, 160);
  /* 00FAB8 */ put_entry(D7, 0x0F00, D6);
  /* 00FAC2 */ addi_w(D0, 16);
  /* 00FAC6 */ guest_move_d<16>(D5, D6);                                          glue_charge(4);
  /* 00FAC8 */ addi_w(D5, 32);
  /* 00FACC */ put_entry(D7, 0x0F00, D5);
  /* 00FAD6 */ addi_w(D0, 16);
  /* 00FADA */ addi_w(D7, 32);
  /* 00FADE */ put_entry(D7, 0x0F00, D6);
  /* 00FAE8 */ addi_w(D0, 16);
  /* 00FAEC */ guest_move_d<16>(D5, D6);                                          glue_charge(4);
  /* 00FAEE */ addi_w(D5, 32);
  /* 00FAF2 */ put_entry(D7, 0x0F00, D5);
  /* 00FAFC */ addi_w(D0, 16);
  // The track's data block into decomp_buffer, every register kept.
  /* 00FB00 */ A7 = glue_movem_predec(0xFFFE, A7, 1);                             glue_charge(128);
  /* 00FB04 */ GLUE_JSR_L(00FB04, 00378C);
  /* 00FB0A */ A7 = glue_movem_load(0x7FFF, A7, 1);                               glue_charge(132);
  // The map picture's first 1,024 bytes: all tiles of sprites 6 and 7.
  /* 00FB0E */ A2 = gram::decomp_buffer;                                          glue_charge(12);
  /* 00FB14 */ A2 += glue_sext16(m68k_read16(A2 + 4));                            glue_charge(16);
  /* 00FB18 */ vram_copy(D1, 0x00FF);
  /* 00FB46 */ A2 += 0x400;                                                       glue_charge(8);
  /* 00FB4A */ addi_w(D1, 0x0400);
  /* 00FB4E */ guest_move_d<16>(D3, D1);                                          glue_charge(4);
  // Eight pieces of 64 bytes: the top two tiles of each column of sprites 8 and 9.
  /* 00FB50 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(D7));                        glue_charge(12);
  /* 00FB52 */ glue_set<16>(D7, glue_nz<16>(7));                                  glue_charge(8);
l_piece:
  /* 00FB56 */ vram_copy(D3, 0x000F);
  /* 00FB84 */ A2 += 0x40;                                                        glue_charge(8);
  /* 00FB88 */ addi_w(D3, 0x0080);
  /* 00FB8C */ GLUE_DBRA(7, l_piece);
  /* 00FB90 */ D7 = glue_nz<32>(m68k_read32(A7)); A7 += 4;                       glue_charge(12);
  // The map block's line: four glyphs 20 bytes into the third cell of their columns.
  /* 00FB92 */ guest_move_d<16>(D5, D1);                                          glue_charge(4);
  /* 00FB94 */ addi_w(D5, 0x00D4);
  /* 00FB98 */ glue_set<16>(D3, glue_nz<16>(0x0080));                             glue_charge(8);
  /* 00FB9C */ PANEL_TILE(00FBA2, 0x0A0FCE);
  /* 00FBA6 */ glue_set<16>(D5, glue_add<16>(D5, D3));                            glue_charge(4);
  /* 00FBA8 */ PANEL_TILE(00FBAE, 0x0A0FEE);
  /* 00FBB2 */ glue_set<16>(D5, glue_add<16>(D5, D3));                            glue_charge(4);
  /* 00FBB4 */ PANEL_TILE(00FBBA, 0x0A0FAE);
  /* 00FBBE */ glue_set<16>(D5, glue_add<16>(D5, D3));                            glue_charge(4);
  /* 00FBC0 */ glue_set<16>(D5, glue_add<16>(D5, D3));                            glue_charge(4);
  /* 00FBC2 */ glue_set<16>(D5, glue_add<16>(D5, D3));                            glue_charge(4);
  /* 00FBC4 */ PANEL_TILE(00FBCA, 0x0A0F8E);
  // lap_param's 8 x 16 glyph into sprite 9's last column, rows 2-3.
  /* 00FBCE */ guest_move_d<16>(D5, D1);                                          glue_charge(4);
  /* 00FBD0 */ addi_w(D5, 0x03C0);
  /* 00FBD4 */ guest_move_d<16>(D3, m68k_read16(A3V(lap_param)));                glue_charge(12);
  /* 00FBD8 */ glue_set<16>(D3, glue_lsl<16>(D3, 6));                             glue_charge(18);
  /* 00FBDA */ A2 = dash_rom::digit_glyph1;                                       glue_charge(12);
  /* 00FBE0 */ A2 += glue_sext16(D3);                                             glue_charge(8);
  /* 00FBE2 */ vram_copy(D5, 0x000F);
  // Sprite 10 from tile +121 at X + 176, Y + 64.
  /* 00FC10 */ addi_w(D1, 0x0400);
  /* 00FC14 */ addi_w(D7, 32);
  /* 00FC18 */ addi_w(D6, 16);
  /* 00FC1C */ put_entry(D7, 0x0D00, D6);
  /* 00FC26 */ glue_set<16>(D0, glue_add<16>(D0, 8));                             glue_charge(4);
  /* 00FC28 */ guest_move_d<16>(D1, m68k_read16(A7)); A7 += 2;                   glue_charge(8);
  /* 00FC2A */ GLUE_RTS(0);
}
