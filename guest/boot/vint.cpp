// Vertical-interrupt handlers: the nine front-end handlers (pads, random
// step where the screen has one, vblank_counter, the 961-pass busy wait, the
// DMA-queue flush, and each screen's own VDP writes), the race light path and
// the lone RTE routines. Entered through the vertical trampoline with the
// interrupted code's registers; A6 = $C00000 throughout.
#include "guest/boot/sys.h"
#include "guest/guest_ram.h"
#include "guest/routines.h"
#include "runtime/glue_helpers.h"
#include "guest/regs.h"

namespace {

constexpr uint16_t kSave15 = 0xFFFE, kLoad15 = 0x7FFF;  // D0-D7/A0-A6 (predecrement list reversed)
constexpr uint16_t kSave13 = 0xFFF8, kLoad13 = 0x1FFF;  // D0-D7/A0-A4
constexpr uint32_t kVsram0 = 0x40000010;                // VSRAM write at 0
constexpr uint32_t kVramAC00 = 0x6C000002;              // VRAM write at $AC00 (plane A's horizontal scroll)

inline uint32_t a3_rel(uint32_t address) { return A3 + (address - gram::ram_base); }

// Steps 1-3 of every front-end handler: save, mask 7, A3.
inline void save_regs(uint16_t reversed_mask, uint32_t cycles) {
  A7 = glue_movem_predec(reversed_mask, A7, 1);                              glue_charge(cycles);
}
inline void mask_all() {
  g_cpu.SR = 0x2700;                                                          glue_charge(16);  // move #$2700,sr
}
inline void load_a3() {
  A3 = gram::ram_base;                                                       glue_charge(12);  // lea $FF8408,a3
}
inline void restore_regs(uint16_t mask, uint32_t cycles) {
  A7 = glue_movem_load(mask, A7, 1);                                         glue_charge(cycles);
}

// Steps 7-8: vblank_counter += 1; D7.w = $03C0 and DBF D7 on itself, 961
// passes (9,610 cycles), as one register span when the budget allows.
inline void busy_wait_d7() {
  if (glue_span_ready(9610)) {
    glue_set<16>(D7, 0xFFFF);
    glue_span_charge(961, 9610);
    return;
  }
  while (glue_dbf(D7)) glue_charge(10);
  glue_charge(10);
}
inline void count_and_wait() {
  m68k_write16(gram::vblank_counter, glue_add<16>(m68k_read16(gram::vblank_counter), 1));  glue_charge(20);  // addq.w #1
  glue_set<16>(D7, glue_nz<16>(0x03C0));                                     glue_charge(8);   // move.w #$03C0,d7
  busy_wait_d7();
}
// The same in the handlers without a random step (addi.w and move.l forms).
inline void count_and_wait_long() {
  m68k_write16(gram::vblank_counter, glue_add<16>(m68k_read16(gram::vblank_counter), 1));  glue_charge(24);  // addi.w #1
  D7 = glue_nz<32>(0x03C0);                                                  glue_charge(12);  // move.l #$03C0,d7
  busy_wait_d7();
}

inline void control_long(uint32_t v, uint32_t cycles) { m68k_write32(A6 + 4, glue_nz<32>(v));  glue_charge(cycles); }
inline void control_word(uint16_t v, uint32_t cycles) { m68k_write16(A6 + 4, glue_nz<16>(v));  glue_charge(cycles); }

}  // namespace

// Steps 4-5: both pads, their bytes stored (the calls are at the given sites).
#define VINT_PADS(s1, s2)                                                                      \
  GLUE_JSR_L(s1, 001BAA);                                                                      \
  m68k_write8(a3_rel(gram::pad1_buttons), glue_nz<8>(D0));                   glue_charge(12);  \
  GLUE_JSR_L(s2, 001C16);                                                                      \
  m68k_write8(a3_rel(gram::pad2_buttons), glue_nz<8>(D0));                   glue_charge(12)

// ---------------------------------------------------------------- the default handler

void func_01E722() {
  GLUE_ENTER();
  /* 01E722 */ save_regs(kSave15, 128);
  /* 01E726 */ mask_all();
  /* 01E72A */ load_a3();
  /* 01E730 */ VINT_PADS(01E730, 01E73A);
  /* 01E744 */ GLUE_JSR_L(01E744, 004430);
  /* 01E74A */ count_and_wait();
  /* 01E758 */ GLUE_JSR_L(01E758, 0012F0);
  /* 01E75E */ restore_regs(kLoad15, 132);
  GLUE_FALL(01E762);
}

void func_01E762() {
  GLUE_ENTER();
  /* 01E762 */ GLUE_RTE();
}

// ---------------------------------------------------------------- scrolling screens

// Plane A's horizontal scroll from word `hs` and its vertical scroll from word
// `vs` of the screen's object.
#define VINT_SCROLL_WORDS(hs, vs)                                                              \
  A4 = a3_rel(gram::menu_object);                                            glue_charge(8);   \
  control_long(kVramAC00, 24);                                                                 \
  m68k_write16(A6, glue_nz<16>(m68k_read16(A4 + (hs))));                     glue_charge(16);  \
  control_long(kVsram0, 24);                                                                   \
  m68k_write16(A6, glue_nz<16>(m68k_read16(A4 + (vs))));                     glue_charge(16)

void func_022372() {
  GLUE_ENTER();
  /* 022372 */ save_regs(kSave15, 128);
  /* 022376 */ mask_all();
  /* 02237A */ load_a3();
  /* 022380 */ VINT_PADS(022380, 02238A);
  /* 022394 */ GLUE_JSR_L(022394, 004430);
  /* 02239A */ VINT_SCROLL_WORDS(2, 4);
  /* 0223B6 */ count_and_wait();
  /* 0223C4 */ GLUE_JSR_L(0223C4, 0012F0);
  /* 0223CA */ restore_regs(kLoad15, 132);
  GLUE_FALL(0223CE);
}

void func_0223CE() {
  GLUE_ENTER();
  /* 0223CE */ GLUE_RTE();
}

void func_0226B8() {
  GLUE_ENTER();
  /* 0226B8 */ save_regs(kSave15, 128);
  /* 0226BC */ mask_all();
  /* 0226C0 */ load_a3();
  /* 0226C6 */ VINT_PADS(0226C6, 0226D0);
  /* 0226DA */ GLUE_JSR_L(0226DA, 004430);
  /* 0226E0 */ VINT_SCROLL_WORDS(14, 16);
  /* 0226FC */ count_and_wait();
  /* 02270A */ GLUE_JSR_L(02270A, 0012F0);
  /* 022710 */ restore_regs(kLoad15, 132);
  GLUE_FALL(022714);
}

void func_022714() {
  GLUE_ENTER();
  /* 022714 */ GLUE_RTE();
}

// ---------------------------------------------------------------- the handler with sound-effect ticks

void func_01EA18() {
  GLUE_ENTER();
  /* 01EA18 */ save_regs(kSave15, 128);
  /* 01EA1C */ mask_all();
  /* 01EA20 */ load_a3();
  /* 01EA26 */ VINT_PADS(01EA26, 01EA30);
  /* 01EA3A */ GLUE_JSR_L(01EA3A, 004430);
  /* 01EA40 */ count_and_wait();
  /* 01EA4E */ GLUE_JSR_L(01EA4E, 0012F0);
  // The effect ticks, PSG then FM, while the screen's object asks for them.
  /* 01EA54 */ A4 = gram::menu_object;                                       glue_charge(12);
  /* 01EA5A */ glue_cmp<16>(m68k_read16(A4 + 26), 0);                        glue_charge(16);
  /* 01EA60 */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 01EA64 */ A4 = gram::sfx_psg_state;                                     glue_charge(12);
  /* 01EA6A */ GLUE_JSR_L(01EA6A, 070010);
  /* 01EA70 */ A4 = gram::sfx_fm_state;                                      glue_charge(12);
  /* 01EA76 */ GLUE_JSR_L(01EA76, 07001C);
done:
  /* 01EA7C */ restore_regs(kLoad15, 132);
  GLUE_FALL(01EA80);
}

void func_01EA80() {
  GLUE_ENTER();
  /* 01EA80 */ GLUE_RTE();
}

// ---------------------------------------------------------------- line-scroll screens (A5 left for the line handler)

void func_01FCF0() {
  GLUE_ENTER();
  /* 01FCF0 */ save_regs(kSave13, 112);
  /* 01FCF4 */ mask_all();
  /* 01FCF8 */ load_a3();
  /* 01FCFE */ A5 = a3_rel(gram::prerace3_line_table);                       glue_charge(8);
  /* 01FD02 */ VINT_PADS(01FD02, 01FD0C);
  /* 01FD16 */ count_and_wait_long();
  /* 01FD28 */ GLUE_JSR_L(01FD28, 0012F0);
  /* 01FD2E */ control_long(kVsram0, 24);
  /* 01FD36 */ restore_regs(kLoad13, 116);
  /* 01FD3A */ GLUE_RTE();
}

void func_020A16() {
  GLUE_ENTER();
  /* 020A16 */ save_regs(kSave15, 128);
  /* 020A1A */ mask_all();
  // VSRAM 0 := the first word of decomp_buffer, before A3 is set
  control_long(kVsram0, 24);
  m68k_write16(A6, glue_nz<16>(m68k_read16(gram::decomp_buffer)));           glue_charge(20);
  A4 = gram::decomp_buffer;                                                  glue_charge(12);
  load_a3();
  /* 020A34 */ VINT_PADS(020A34, 020A3E);
  /* 020A48 */ count_and_wait();
  /* 020A56 */ GLUE_JSR_L(020A56, 0012F0);
  /* 020A5C */ restore_regs(kLoad15, 132);
  /* 020A60 */ GLUE_RTE();
}

void func_0213D8() {
  GLUE_ENTER();
  /* 0213D8 */ save_regs(kSave13, 112);
  /* 0213DC */ mask_all();
  /* 0213E0 */ load_a3();
  A4 = gram::menu_object;                                                    glue_charge(12);
  A1 = gram::menu_object + 2;                                                glue_charge(12);
  // Split-screen step: one player sets the vertical scroll; two players pick
  // the line table of the two objects' states.
  glue_nz<16>(m68k_read16(gram::two_player_flag));                           glue_charge(16);
  GLUE_BCC_LOCAL(CC_NE, two_players);
  glue_set<16>(D0, glue_nz<16>(0x0100));                                     glue_charge(8);
  glue_cmp<16>(m68k_read16(A1), 1);                                          glue_charge(12);
  GLUE_BCC_LOCAL(CC_NE, one_store);
  D0 = glue_nz<32>(0);                                                       glue_charge(4);
one_store:
  control_long(kVsram0, 24);
  m68k_write16(A6, glue_nz<16>(D0));                                         glue_charge(8);
  GLUE_BRA_LOCAL(pads);
two_players:
  glue_set<16>(D1, glue_nz<16>(m68k_read16(A1)));                            glue_charge(8);
  A2 = A4 + 112;                                                             glue_charge(8);
  glue_set<16>(D2, glue_nz<16>(m68k_read16(A2)));                            glue_charge(8);
  glue_cmp<16>(D1, 1);                                                       glue_charge(8);
  GLUE_BCC_LOCAL(CC_NE, first_not_one);
  glue_cmp<16>(D2, 1);                                                       glue_charge(8);
  GLUE_BCC_LOCAL(CC_NE, first_one_only);
  A5 = A4 + 0x2C4C;                                                          glue_charge(8);
  GLUE_BRA_LOCAL(command);
first_one_only:
  A5 = A4 + 0x284C;                                                          glue_charge(8);
  GLUE_BRA_LOCAL(command);
first_not_one:
  glue_cmp<16>(D2, 1);                                                       glue_charge(8);
  GLUE_BCC_LOCAL(CC_NE, neither);
  A5 = A4 + 0x2A4C;                                                          glue_charge(8);
  GLUE_BRA_LOCAL(command);
neither:
  A5 = A4 + 0x264C;                                                          glue_charge(8);
command:
  control_long(kVsram0, 24);
pads:
  /* 021440 */ VINT_PADS(021440, 02144A);
  /* 021454 */ count_and_wait_long();
  /* 021466 */ GLUE_JSR_L(021466, 0012F0);
  /* 02146C */ restore_regs(kLoad13, 116);
  /* 021470 */ GLUE_RTE();
}

void func_022C0E() {
  GLUE_ENTER();
  /* 022C0E */ save_regs(kSave13, 112);
  /* 022C12 */ mask_all();
  /* 022C16 */ A4 = gram::decomp_buffer;                                     glue_charge(12);
  /* 022C1C */ load_a3();
  /* 022C22 */ VINT_PADS(022C22, 022C2C);
  /* 022C36 */ GLUE_JSR_L(022C36, 004430);
  // Wave step: VSRAM 0 := w; A5 = entry (w AND $1FF) of the ring at +6;
  // a line interrupt on every line; auto-increment 2.
  glue_set<16>(D0, glue_nz<16>(m68k_read16(A4)));                            glue_charge(8);
  control_long(kVsram0, 24);
  m68k_write16(A6, glue_nz<16>(D0));                                         glue_charge(8);
  glue_set<16>(D0, glue_nz<16>(D0 & 0x01FF));                                glue_charge(8);
  glue_set<16>(D0, glue_add<16>(D0, D0));                                    glue_charge(4);
  A5 = A4 + 6 + glue_sext16(D0);                                             glue_charge(12);
  control_word(0x8A00, 16);
  control_word(0x8F02, 16);
  m68k_write16(gram::vdp_reg15_shadow, glue_nz<16>(0x8F02));                 glue_charge(20);
  count_and_wait();
  /* 022C74 */ GLUE_JSR_L(022C74, 0012F0);
  // Auto-increment 4, and the entry at A5 to VRAM $AC00.
  control_word(0x8F04, 16);
  m68k_write16(gram::vdp_reg15_shadow, glue_nz<16>(0x8F04));                 glue_charge(20);
  control_long(kVramAC00, 24);
  m68k_write16(A6, glue_nz<16>(m68k_read16(A5))); A5 += 2;                   glue_charge(12);
  restore_regs(kLoad13, 116);
  /* 022C96 */ GLUE_RTE();
}

void func_023C04() {
  GLUE_ENTER();
  /* 023C04 */ save_regs(kSave13, 112);
  /* 023C08 */ mask_all();
  /* 023C0C */ load_a3();
  /* 023C12 */ A4 = a3_rel(gram::password_object);                           glue_charge(8);
  /* 023C16 */ A5 = m68k_read32(A4 + 4);                                     glue_charge(16);
  /* 023C1A */ VINT_PADS(023C1A, 023C24);
  /* 023C2E */ count_and_wait_long();
  /* 023C40 */ GLUE_JSR_L(023C40, 0012F0);
  /* 023C46 */ control_long(kVsram0, 24);
  /* 023C4E */ restore_regs(kLoad13, 116);
  /* 023C52 */ GLUE_RTE();
}

// ---------------------------------------------------------------- the race light path

// Runs for a vertical interrupt taken while the race handler is still at
// work: re-arms the line table for the race's horizontal interrupts only.
void func_0049CC() {
  GLUE_ENTER();
  // 1. save A3, A4
  A7 = glue_movem_predec(0x0018, A7, 1);                                     glue_charge(24);
  A3 = gram::ram_base;                                                       glue_charge(12);
  // 2. A5 = the race's scanline table
  A5 = m68k_read32(gram::hint_table_ptr);                                    glue_charge(20);
  // 3-4. two players, and the frame not ready at the race handler's start
  glue_nz<16>(m68k_read16(gram::two_player_flag));                           glue_charge(16);
  GLUE_BCC_LOCAL(CC_EQ, commands);
  glue_nz<8>(m68k_read8(gram::race_frame_ready_copy));                       glue_charge(16);
  GLUE_BCC_LOCAL(CC_NE, commands);
  // 5. first view's selection
  glue_nz<8>(m68k_read8(gram::hint_view_select));                            glue_charge(16);
  GLUE_BCC_LOCAL(CC_EQ, second_view);
  A5 = m68k_read32(gram::hint_alt_table_ptr);                                glue_charge(20);
second_view:
  // 6-8. the second view's table plus its offset
  A4 = m68k_read32(gram::hint_table_ptr);                                    glue_charge(20);
  glue_nz<8>(m68k_read8(gram::hint_view_select + 1));                        glue_charge(16);
  GLUE_BCC_LOCAL(CC_EQ, add_offset);
  A4 = m68k_read32(gram::hint_alt_table_ptr);                                glue_charge(20);
add_offset:
  A4 += m68k_read32(gram::hint_second_view_offset);                          glue_charge(22);
  m68k_write32(gram::hint_line_table_ptr, glue_nz<32>(A4));                  glue_charge(20);
commands:
  // 9. a line interrupt on every line; registers 0 and 1; VSRAM write at 0
  control_word(0x8A00, 16);
  control_long(0x80148164, 24);
  control_long(kVsram0, 24);
  // 10. restore A3, A4
  A7 = glue_movem_load(0x1800, A7, 1);                                       glue_charge(28);
  GLUE_RTE();
}

// A lone RTE between two race routines.
void func_00466C() {
  GLUE_ENTER();
  /* 00466C */ GLUE_RTE();
}
