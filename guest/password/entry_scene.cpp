// The password-entry scene: three pictures on the planes, the entry tile
// block for the sprites, the starting characters, then once a frame pad
// 1's byte through the entry object's state handler and the sprite
// refresh, until a handler answers (1 accepted, -1 cancelled). It leaves
// with the display off, interrupts masked and the front end's default
// handler pair installed; its callers put their own pair back.
#include "guest/password/password.h"
#include "guest/boot/display.h"
#include "guest/boot/sys.h"
#include "guest/fe_helpers/fe_helpers.h"
#include "guest/fe_screens/fe_screens.h"
#include "guest/race_gfx/race_gfx.h"
#include "guest/guest_ops.h"

namespace {

constexpr uint32_t kPictureTop = 0x0AB00A;     // ROM: packed picture, plane B at cell (2, 7)
constexpr uint32_t kPictureBottom = 0x0AB9C6;  // ROM: packed picture, plane A at cell (4, 19)
constexpr uint32_t kEntryTiles = 0x0AC0C6;     // ROM: packed entry tile block (display objects)
constexpr uint32_t kPalette0 = 0x0AAFAA, kPalette1 = 0x0AC066, kPalette2 = 0x0AC086, kPalette3 = 0x0AC0A6;
constexpr uint32_t kDefaultVint = 0x01E722, kDefaultHint = 0x01E762;

// MOVE.W D0,-(A7); vblank_counter read, then compared until it changes;
// MOVE.W (A7)+,D0. A plain loop: the runtime runs frames while it spins.
inline void frame_wait() {
  A7 -= 2; m68k_write16(A7, glue_nz<16>(D0));                                 glue_charge(8);
  guest_move_d<16>(D0, m68k_read16(gram::vblank_counter));                    glue_charge(16);
  for (;;) {
    glue_cmp<16>(D0, m68k_read16(gram::vblank_counter));                      glue_charge(16);
    const bool same = glue_cc(CC_EQ);                                         glue_charge(10);
    if (!same) break;
  }
  guest_move_d<16>(D0, m68k_read16(A7)); A7 += 2;                             glue_charge(8);
}

// Register 1's shadow with the display bit cleared or set, sent to the control port.
inline void display(bool on) {
  const uint16_t r1 = uint16_t(m68k_read16(gram::vdp_reg1_shadow));
  m68k_write16(gram::vdp_reg1_shadow, glue_nz<16>(on ? uint16_t(r1 | 0x0040) : uint16_t(r1 & 0xFFBF)));  glue_charge(24);
  m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(gram::vdp_reg1_shadow)));     glue_charge(24);
}

// The default handler pair written into both trampolines (JMP abs.L).
inline void default_pair() {
  m68k_write16(gram::vint_trampoline, glue_nz<16>(0x4EF9));                   glue_charge(20);
  m68k_write32(gram::vint_target, glue_nz<32>(kDefaultVint));                 glue_charge(28);
  m68k_write16(gram::hint_trampoline, glue_nz<16>(0x4EF9));                   glue_charge(20);
  m68k_write32(gram::hint_target, glue_nz<32>(kDefaultHint));                 glue_charge(28);
}

// A register word to the control port and to its shadow.
inline void vdp_register(uint16_t command, uint32_t shadow) {
  m68k_write16(A6 + 4, glue_nz<16>(command));                                 glue_charge(16);
  m68k_write16(shadow, glue_nz<16>(command));                                 glue_charge(20);
}

// A picture's arguments for func_024390 (A4 the plane image already).
inline void picture_args(uint32_t picture, uint16_t table, uint16_t column, uint16_t row) {
  A0 = picture;                                                               glue_charge(12);
  guest_move_d<16>(D0, table);                                                glue_charge(8);
  guest_move_d<16>(D5, 0x2000);                                               glue_charge(8);
  guest_move_d<16>(D6, column);                                               glue_charge(8);
  guest_move_d<16>(D7, row);                                                  glue_charge(8);
}

}  // namespace

// D0.w = the lowest acceptable track group (-1: any), A1 = the 16 starting
// characters, A4 = the PasswordEntryArea. D0.w = 1 accepted or -1
// cancelled, flags from it; A0 = A4.
void func_024404() {
  GLUE_ENTER();
  // Set-up: the caller's D0, A1, A4 kept on the stack; display off, masked.
  /* 024404 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D0));                      glue_charge(8);
  /* 024406 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A1));                      glue_charge(12);
  /* 024408 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A4));                      glue_charge(12);
  /* 02440A */ GLUE_JSR_L(02440A, 0014FC);
  /* 024410 */ frame_wait();
  /* 024422 */ display(false);
  /* 024432 */ g_cpu.SR = 0x2700;                                                glue_charge(16);
  /* 024436 */ default_pair();
  /* 02445A */ GLUE_JSR_L(02445A, 01F508);
  // Horizontal scroll per line, 32-cell width.
  /* 024460 */ vdp_register(0x8B03, gram::vdp_reg_shadow + 2 * 11);
  /* 02446E */ vdp_register(0x8C00, gram::vdp_reg_shadow + 2 * 12);
  /* 02447C */ GLUE_JSR_L(02447C, 001372);
  // The background and the two pictures in decomp_buffer's plane image.
  /* 024482 */ m68k_read16(A3V(vram_tile_cursor)); m68k_write16(A3V(vram_tile_cursor), glue_clr());  glue_charge(16);
  /* 024486 */ A4 = gram::decomp_buffer;                                         glue_charge(12);
  /* 02448C */ GLUE_BSR_W(02448C, 024308);
  /* 024490 */ picture_args(kPictureTop, 0xE000, 2, 7);
  /* 0244A6 */ GLUE_BSR_W(0244A6, 024390);
  /* 0244AA */ A4 = gram::decomp_buffer;                                         glue_charge(12);
  /* 0244B0 */ picture_args(kPictureBottom, 0xC000, 4, 19);
  /* 0244C6 */ GLUE_BSR_W(0244C6, 024390);
  // The entry tile block behind the area; an unpack ending at or past
  // $1000000 stops the game with a blue backdrop.
  /* 0244CA */ A4 = m68k_read32(A7); A7 += 4;                                    glue_charge(12);
  /* 0244CC */ A0 = kEntryTiles;                                                 glue_charge(12);
  /* 0244D2 */ A1 = A4 + PasswordEntryArea::object_block;                       glue_charge(8);
  /* 0244D6 */ GLUE_JSR_L(0244D6, 004512);
  /* 0244DC */ D0 = glue_nz<32>(A1);                                             glue_charge(4);
  /* 0244DE */ D0 = glue_nz<32>(D0 & 0xFF000000);                                glue_charge(16);
  /* 0244E4 */ GLUE_BCC_LOCAL(CC_EQ, unpacked);
  /* 0244E6 */ m68k_write32(A6 + 4, glue_nz<32>(0xC0000000));                    glue_charge(24);
  /* 0244EE */ m68k_write16(A6, glue_nz<16>(0x0E00));                            glue_charge(12);
  /* 0244F2 */ GLUE_ILLEGAL(0244F2);
unpacked:
  /* 0244F4 */ A0 = A4 + PasswordEntryArea::object_block;                       glue_charge(8);
  /* 0244F8 */ GLUE_BSR_W(0244F8, 02088C);
  /* 0244FC */ A1 = m68k_read32(A7); A7 += 4;                                    glue_charge(12);
  /* 0244FE */ GLUE_BSR_W(0244FE, 024850);
  /* 024502 */ guest_move_d<16>(D0, m68k_read16(A7)); A7 += 2;                  glue_charge(8);
  /* 024504 */ m68k_write16(A4 + PasswordWork::min_group, glue_nz<16>(D0));     glue_charge(12);
  // The entry object: state 0, key 0, grid cell (12, 2), no mark, cursor
  // at 15, the starting characters fresh.
  {
    using Obj = PasswordEntryObject;
    const uint32_t o = A4 + PasswordEntryArea::object;
    /* 024508 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D5));                    glue_charge(8);
    /* 02450A */ m68k_read16(o + Obj::state); m68k_write16(o + Obj::state, glue_clr());  glue_charge(16);
    /* 02450E */ m68k_read16(o + Obj::key); m68k_write16(o + Obj::key, glue_clr());      glue_charge(16);
    /* 024512 */ m68k_write16(o + Obj::column, glue_nz<16>(12));                glue_charge(16);
    /* 024518 */ m68k_write16(o + Obj::row, glue_nz<16>(2));                    glue_charge(16);
    /* 02451E */ m68k_read8(o + Obj::error_mark); m68k_write8(o + Obj::error_mark, glue_clr());  glue_charge(16);
    /* 024522 */ m68k_write16(o + Obj::cursor, glue_nz<16>(15));                glue_charge(16);
    /* 024528 */ m68k_write8(o + Obj::fresh, glue_nz<8>(0xFF));                 glue_charge(16);
  }
  /* 02452E */ GLUE_BSR_W(02452E, 024858);
  // Display on with the vertical interrupt, the four palette lines faded in.
  /* 024532 */ m68k_read16(gram::vblank_counter); m68k_write16(gram::vblank_counter, glue_clr());  glue_charge(20);
  /* 024538 */ g_cpu.SR = 0x2500;                                                glue_charge(16);
  /* 02453C */ frame_wait();
  /* 02454E */ display(true);
  /* 02455E */ A7 = glue_movem_predec(0x00F8, A7, 1);                            glue_charge(48);  // a0-a4
  /* 024562 */ guest_move_d<16>(D1, 1);                                          glue_charge(8);
  /* 024566 */ guest_move_d<16>(D0, 15);                                         glue_charge(8);
  /* 02456A */ A4 = gram::palette_buffer;                                        glue_charge(12);
  /* 024570 */ A0 = kPalette0;                                                   glue_charge(12);
  /* 024576 */ A1 = kPalette1;                                                   glue_charge(12);
  /* 02457C */ A2 = kPalette2;                                                   glue_charge(12);
  /* 024582 */ A3 = kPalette3;                                                   glue_charge(12);
  /* 024588 */ GLUE_JSR_L(024588, 001680);
  /* 02458E */ A7 = glue_movem_load(0x1F00, A7, 1);                              glue_charge(52);  // a0-a4
  /* 024592 */ guest_move_d<16>(D5, m68k_read16(A7)); A7 += 2;                  glue_charge(8);
  // Once a frame: pad 1 to the entry object's handler, then the sprites.
frame:
  /* 024594 */ frame_wait();
  /* 0245A6 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A4));                      glue_charge(12);
  /* 0245A8 */ glue_set<16>(D0, glue_clr());                                     glue_charge(4);
  /* 0245AA */ guest_move_d<8>(D0, m68k_read8(A3V(pad1_buttons)));              glue_charge(12);
  /* 0245AE */ A1 = A4;                                                          glue_charge(4);
  /* 0245B0 */ A4 = A4 + PasswordEntryArea::object;                             glue_charge(8);
  /* 0245B4 */ GLUE_BSR_W(0245B4, 024628);
  /* 0245B8 */ A4 = m68k_read32(A7); A7 += 4;                                    glue_charge(12);
  /* 0245BA */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D0));                      glue_charge(8);
  /* 0245BC */ GLUE_BSR_W(0245BC, 024858);
  /* 0245C0 */ guest_move_d<16>(D0, m68k_read16(A7)); A7 += 2;                  glue_charge(8);
  /* 0245C2 */ glue_nz<16>(D0);                                                  glue_charge(4);
  /* 0245C4 */ GLUE_BCC_LOCAL(CC_EQ, frame);
  // Exit: faded out, display off, masked, the default pair, the front-end mode.
  /* 0245C8 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D0));                      glue_charge(8);
  /* 0245CA */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A4));                      glue_charge(12);
  /* 0245CC */ GLUE_JSR_L(0245CC, 0014FC);
  /* 0245D2 */ frame_wait();
  /* 0245E4 */ display(false);
  /* 0245F4 */ g_cpu.SR = 0x2700;                                                glue_charge(16);
  /* 0245F8 */ default_pair();
  /* 02461C */ GLUE_BSR_W(02461C, 01F508);
  /* 024620 */ A4 = m68k_read32(A7); A7 += 4;                                    glue_charge(12);
  /* 024622 */ A0 = A4;                                                          glue_charge(4);
  /* 024624 */ guest_move_d<16>(D0, m68k_read16(A7)); A7 += 2;                  glue_charge(8);
  /* 024626 */ GLUE_RTS(0);
}

// A4 = the area, A1 = 16 characters: copied to +0..+15 (A1 advanced by 16).
void func_024850() {
  GLUE_ENTER();
  /* 024850 */ A0 = A4;                                                          glue_charge(4);
  /* 024852 */ GLUE_BSR_W(024852, 023BF2);
  /* 024856 */ GLUE_RTS(0);
}
