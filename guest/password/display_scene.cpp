// The password display scene after a race: its own screen in 32-cell mode
// (the password background and a picture on plane B, the sprite art), the
// progress encoded with the next track (track_index + 1), its sixteen
// characters drawn once as sprites, faded in, held until Start on pad 1,
// faded out. It writes no stored-password slot; the record stays in
// decomp_buffer.
#include "guest/password/password.h"
#include "guest/boot/display.h"
#include "guest/boot/sys.h"
#include "guest/fe_helpers/fe_helpers.h"
#include "guest/fe_helpers/scene_steps.h"
#include "guest/fe_screens/fe_screens.h"
#include "guest/race_gfx/race_gfx.h"
#include "guest/guest_ops.h"

namespace {

constexpr uint32_t kPicture = 0x0AB9C6;    // ROM: packed picture, plane B at cell (4, 9)
constexpr uint32_t kSpriteArt = 0x0AC0C6;  // ROM: packed display-object block
constexpr uint32_t kPalette0 = 0x0AAFAA, kPalette1 = 0x0AC066, kPalette2 = 0x0AC086, kPalette3 = 0x0AC0A6;
constexpr uint32_t kDefaultVint = 0x01E722, kDefaultHint = 0x01E762;

}  // namespace

// Entered with interrupts masked. Leaves the display off, the default
// handler pair in both trampolines and the encoded record at decomp_buffer.
void func_024A20() {
  GLUE_ENTER();
  // 1-2. The work base kept on the stack; the default handler pair (each
  // target through D0).
  /* 024A20 */ A4 = gram::decomp_buffer;                                         glue_charge(12);
  /* 024A26 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A4));                      glue_charge(12);
  /* 024A28 */ m68k_write16(gram::vint_trampoline, glue_nz<16>(0x4EF9));         glue_charge(20);
  /* 024A30 */ D0 = glue_nz<32>(kDefaultVint);                                   glue_charge(12);
  /* 024A36 */ m68k_write32(gram::vint_target, glue_nz<32>(D0));                 glue_charge(20);
  /* 024A3C */ m68k_write16(gram::hint_trampoline, glue_nz<16>(0x4EF9));         glue_charge(20);
  /* 024A44 */ D0 = glue_nz<32>(kDefaultHint);                                   glue_charge(12);
  /* 024A4A */ m68k_write32(gram::hint_target, glue_nz<32>(D0));                 glue_charge(20);
  // 3-6. Front-end mode, per-line scroll, 32 cells, the layout; tiles from 0.
  /* 024A50 */ GLUE_JSR_L(024A50, 01F508);
  /* 024A56 */ fe_vdp_register(0x8B03, gram::vdp_reg_shadow + 2 * 11);
  /* 024A64 */ fe_vdp_register(0x8C00, gram::vdp_reg_shadow + 2 * 12);
  /* 024A72 */ GLUE_JSR_L(024A72, 001372);
  /* 024A78 */ m68k_read16(A3V(vram_tile_cursor)); m68k_write16(A3V(vram_tile_cursor), glue_clr());  glue_charge(16);
  // 7-8. The background and the picture on plane B.
  /* 024A7C */ A4 = gram::decomp_buffer;                                         glue_charge(12);
  /* 024A82 */ GLUE_BSR_W(024A82, 024308);
  /* 024A86 */ A4 = gram::decomp_buffer;                                         glue_charge(12);
  /* 024A8C */ A0 = kPicture;                                                    glue_charge(12);
  /* 024A92 */ guest_move_d<16>(D5, 0x2000);                                     glue_charge(8);
  /* 024A96 */ guest_move_d<16>(D6, 4);                                          glue_charge(8);
  /* 024A9A */ guest_move_d<16>(D7, 9);                                          glue_charge(8);
  /* 024A9E */ guest_move_d<16>(D0, 0xE000);                                     glue_charge(8);
  /* 024AA2 */ GLUE_BSR_W(024AA2, 024390);
  /* 024AA6 */ A4 = m68k_read32(A7); A7 += 4;                                    glue_charge(12);
  // 10-11. The sprite art; an unpack ending at or past $1000000 stops the
  // game with a blue backdrop before any of its tiles is sent.
  /* 024AA8 */ A0 = kSpriteArt;                                                  glue_charge(12);
  /* 024AAE */ A1 = A4 + PasswordDisplayArea::object_block;                      glue_charge(8);
  /* 024AB2 */ GLUE_JSR_L(024AB2, 004512);
  /* 024AB8 */ D0 = glue_nz<32>(A1);                                             glue_charge(4);
  /* 024ABA */ D0 = glue_nz<32>(D0 & 0xFF000000);                                glue_charge(16);
  /* 024AC0 */ GLUE_BCC_LOCAL(CC_EQ, unpacked);
  /* 024AC2 */ m68k_write32(A6 + 4, glue_nz<32>(0xC0000000));                    glue_charge(24);
  /* 024ACA */ m68k_write16(A6, glue_nz<16>(0x0E00));                            glue_charge(12);
  /* 024ACE */ GLUE_ILLEGAL(024ACE);
unpacked:
  /* 024AD0 */ A0 = A4 + PasswordDisplayArea::object_block;                      glue_charge(8);
  /* 024AD4 */ GLUE_BSR_W(024AD4, 02088C);
  // 13-14. The progress encoded with the next track (A0 and D5 pushed; the
  // A0 stays until the end), drawn once.
  /* 024AD8 */ guest_move_d<16>(D0, m68k_read16(A3V(track_index)));             glue_charge(12);
  /* 024ADC */ glue_set<16>(D0, glue_add<16>(D0, 1));                            glue_charge(4);
  /* 024ADE */ A0 = A4;                                                          glue_charge(4);
  /* 024AE0 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A0));                      glue_charge(12);
  /* 024AE2 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D5));                      glue_charge(8);
  /* 024AE4 */ GLUE_BSR_W(024AE4, 0234E6);
  /* 024AE8 */ guest_move_d<16>(D5, m68k_read16(A7)); A7 += 2;                  glue_charge(8);
  /* 024AEA */ GLUE_BSR_W(024AEA, 024B9C);
  // 15-17. One frame with the vertical interrupt only, then the display on.
  /* 024AEE */ m68k_read16(gram::vblank_counter); m68k_write16(gram::vblank_counter, glue_clr());  glue_charge(20);
  /* 024AF4 */ g_cpu.SR = 0x2500;                                                glue_charge(16);
  /* 024AF8 */ fe_frame_wait();
  /* 024B0A */ fe_display(true);
  // 18. The four palette lines faded in.
  /* 024B1A */ fe_fade_in_args(15, kPalette0, kPalette1, kPalette2, kPalette3);
  /* 024B44 */ GLUE_JSR_L(024B44, 001680);
  /* 024B4A */ A7 = glue_movem_load(0x1F00, A7, 1);                              glue_charge(52);  // a0-a4
  // 19. Until Start is held on pad 1 after a vertical interrupt.
wait:
  /* 024B4E */ fe_frame_wait();
  /* 024B60 */ guest_move_d<8>(D0, m68k_read8(gram::pad1_buttons));             glue_charge(16);
  /* 024B66 */ glue_set<8>(D0, glue_nz<8>(D0 & 0x80));                           glue_charge(8);
  /* 024B6A */ GLUE_BCC_LOCAL(CC_EQ, wait);
  // 20-22. The pushed A0 dropped; faded out, the display off.
  /* 024B6C */ A0 = m68k_read32(A7); A7 += 4;                                    glue_charge(12);
  /* 024B6E */ GLUE_JSR_L(024B6E, 0014FC);
  /* 024B74 */ fe_frame_wait();
  /* 024B86 */ fe_display(false);
  /* 024B96 */ GLUE_RTS(0);
}
