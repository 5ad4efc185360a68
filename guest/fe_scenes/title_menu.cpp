// The title menu: its entry (handler pair, the menu object reset, the options
// copied in), the option transfers, the loop that runs the menu object's
// handler and the sprite refresh once a frame, and the handler dispatch. The
// loop ends on a start, on a game started from a password scene, or after
// 1,000 idle frames; it then clears VRAM and VSRAM and leaves through the
// VSRAM clear's RTS, which returns to the main loop.
#include "guest/boot/display.h"
#include "guest/boot/sys.h"
#include "guest/fe_helpers/scene_steps.h"
#include "guest/fe_scenes/fe_scenes.h"
#include "guest/fe_scenes/title.h"
#include "guest/fe_screens/fe_screens.h"
#include "guest/fe_screens/title_screen.h"
#include "guest/password/password.h"
#include "guest/routines.h"

namespace {

constexpr uint32_t kHandlerTable = 0x01ED7C;  // ROM: per phase, a table of handlers per state
constexpr uint16_t kIdleFrames = 999;         // the idle counter's start: 1,000 frames to -1

// MOVE.W d16(An),d16(An).
inline void move_w(uint32_t from, uint32_t to) {
  m68k_write16(to, glue_nz<16>(m68k_read16(from)));                          glue_charge(20);
}

// The two handler longs pushed (VBlank first) and restored (HBlank first);
// the JMP opcode words stay as they are.
inline void push_handler_longs() {
  A7 -= 4; m68k_write32(A7, glue_nz<32>(m68k_read32((gram::vint_trampoline + 2))));  glue_charge(28);
  A7 -= 4; m68k_write32(A7, glue_nz<32>(m68k_read32((gram::hint_trampoline + 2))));  glue_charge(28);
}
inline void pop_handler_longs() {
  m68k_write32((gram::hint_trampoline + 2), glue_nz<32>(m68k_read32(A7))); A7 += 4;  glue_charge(28);
  m68k_write32((gram::vint_trampoline + 2), glue_nz<32>(m68k_read32(A7))); A7 += 4;  glue_charge(28);
}

}  // namespace

// The menu object cleared but for the option copies, which come from the
// option variables; falls into the screen build.
void func_01EA82() {
  GLUE_ENTER();
  /* 01EA82 */ fe_handler_pair(0x01EA18, 0x01EA80);
  /* 01EAA6 */ A4 = A3V(title_menu_object);                                  glue_charge(8);
  /* 01EAAA */ m68k_read16(A4 + 0); m68k_write16(A4 + 0, glue_clr());        glue_charge(16);
  /* 01EAAE */ m68k_read16(A4 + 2); m68k_write16(A4 + 2, glue_clr());        glue_charge(16);
  /* 01EAB2 */ m68k_read16(A4 + 4); m68k_write16(A4 + 4, glue_clr());        glue_charge(16);
  /* 01EAB6 */ m68k_read16(A4 + 8); m68k_write16(A4 + 8, glue_clr());        glue_charge(16);
  /* 01EABA */ m68k_read16(A4 + 10); m68k_write16(A4 + 10, glue_clr());      glue_charge(16);
  /* 01EABE */ m68k_read16(A4 + 16); m68k_write16(A4 + 16, glue_clr());      glue_charge(16);
  /* 01EAC2 */ m68k_read16(A4 + 26); m68k_write16(A4 + 26, glue_clr());      glue_charge(16);
  /* 01EAC6 */ GLUE_BSR_W(01EAC6, 01ED2C);
  GLUE_FALL(01EACA);
}

// The menu's copies of the options; the game layer may stand in another
// sound_mode for the one instruction between its two hook sites.
void func_01ED2C() {
  GLUE_ENTER();
  /* 01ED2C */ glue_charge(4);
  /* 01ED2E */ move_w(A3V(players_option), A4 + TitleMenuObject::players);
  /* 01ED34 */ move_w(A3V(title_option_menu), A4 + TitleMenuObject::title_option);
  /* 01ED3A */ GLUE_HOOK(01ED3A);
  /* 01ED3A */ move_w(A3V(sound_mode), A4 + TitleMenuObject::sound_mode);
  /* 01ED40 */ GLUE_HOOK(01ED40);
  /* 01ED40 */ GLUE_RTS(0);
}

void func_01ED42() {
  GLUE_ENTER();
  /* 01ED42 */ clr_w<gram::start_mode>();
  GLUE_FALL(01ED46);
}

// The option variables from the menu's copies, unchecked.
void func_01ED46() {
  GLUE_ENTER();
  /* 01ED46 */ glue_charge(4);
  /* 01ED48 */ move_w(A4 + TitleMenuObject::players, A3V(two_player_flag));
  /* 01ED4E */ move_w(A4 + TitleMenuObject::title_option, A3V(title_option));
  /* 01ED54 */ move_w(A4 + TitleMenuObject::players, A3V(players_option));
  /* 01ED5A */ move_w(A4 + TitleMenuObject::title_option, A3V(title_option_menu));
  /* 01ED60 */ move_w(A4 + TitleMenuObject::sound_mode, A3V(sound_mode));
  /* 01ED66 */ GLUE_RTS(0);
}

// The handler of the object's phase and state, through two ROM tables, entered
// by a jump: its RTS returns to the loop. Neither word is range-checked.
void func_01ED68() {
  GLUE_ENTER();
  /* 01ED68 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A4)));               glue_charge(8);
  /* 01ED6A */ glue_set<16>(D1, glue_lsl<16>(D1, 2));                        glue_charge(10);
  /* 01ED6C */ A0 = m68k_read32(kHandlerTable + glue_sext16(D1));            glue_charge(18);
  /* 01ED70 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A4 + 2)));           glue_charge(12);
  /* 01ED74 */ glue_set<16>(D1, glue_lsl<16>(D1, 2));                        glue_charge(10);
  /* 01ED76 */ A0 = m68k_read32(A0 + glue_sext16(D1));                       glue_charge(18);
  /* 01ED7A */ GLUE_JMP_DYN(8, 0, A0);
}

// One pass per frame from the state boundary site: A4, D5 (the sprites' first
// tile) and D7 (the idle counter) live in the guest registers, so a state
// saved at the site resumes with them.
void func_01EBF6() {
  GLUE_ENTER();
frame:
  /* 01EBF6 */ GLUE_HOOK(01EBF6);
  /* 01EBF6 */ fe_frame_wait();
  /* 01EC08 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A4));                   glue_charge(12);
  /* 01EC0A */ glue_set<16>(D0, glue_clr());                                 glue_charge(4);
  /* 01EC0C */ glue_set<8>(D0, glue_nz<8>(m68k_read8(A3V(pad1_buttons))));   glue_charge(12);
  // Idle counter: phase 0 and none of Start, Down, Up held.
  /* 01EC10 */ glue_nz<16>(m68k_read16(A4 + 0));                             glue_charge(12);
  /* 01EC14 */ GLUE_BCC_LOCAL(CC_NE, busy);
  /* 01EC16 */ glue_set<16>(D1, glue_nz<16>(D0));                            glue_charge(4);
  /* 01EC18 */ glue_set<16>(D1, glue_nz<16>(D1 & 0x83));                     glue_charge(8);
  /* 01EC1C */ GLUE_BCC_LOCAL(CC_NE, busy);
  /* 01EC1E */ glue_set<16>(D7, glue_sub<16>(D7, 1));                        glue_charge(4);
  /* 01EC20 */ GLUE_BRA_LOCAL(handler);
busy:
  /* 01EC22 */ glue_set<16>(D7, glue_nz<16>(kIdleFrames));                   glue_charge(8);
handler:
  /* 01EC26 */ A7 = glue_movem_predec(0x0500, A7, 0);                        glue_charge(16);  // d5/d7
  /* 01EC2A */ GLUE_BSR_W(01EC2A, 01ED68);
  /* 01EC2E */ A7 = glue_movem_load(0x00A0, A7, 0);                          glue_charge(20);  // d5/d7
  /* 01EC32 */ A4 = m68k_read32(A7); A7 += 4;                                glue_charge(12);
  /* 01EC34 */ A7 = glue_movem_predec(0x8100, A7, 0);                        glue_charge(16);  // d0/d7
  /* 01EC38 */ GLUE_BSR_W(01EC38, 01F258);
  /* 01EC3C */ A7 = glue_movem_load(0x0081, A7, 0);                          glue_charge(20);  // d0/d7
  // The idle timeout is tested before the handler's result.
  /* 01EC40 */ glue_nz<16>(D7);                                              glue_charge(4);
  /* 01EC42 */ GLUE_BCC_LOCAL(CC_MI, end);
  /* 01EC46 */ glue_nz<16>(D0);                                              glue_charge(4);
  /* 01EC48 */ GLUE_BCC_LOCAL(CC_EQ, frame);
  /* 01EC4A */ GLUE_BCC_LOCAL(CC_PL, start);
  // A password scene, run with the menu's handler longs saved around it.
  /* 01EC4E */ GLUE_BSR_W(01EC4E, 01ED42);
  /* 01EC52 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A4));                   glue_charge(12);
  /* 01EC54 */ A4 += 28;                                                     glue_charge(8);
  /* 01EC58 */ glue_cmp<16>(D0, 0xFFFF);                                     glue_charge(8);
  /* 01EC5C */ GLUE_BCC_LOCAL(CC_EQ, entry);
  /* 01EC60 */ push_handler_longs();
  /* 01EC6C */ GLUE_BSR_W(01EC6C, 023C60);
  /* 01EC70 */ pop_handler_longs();
  /* 01EC7C */ A4 = m68k_read32(A7); A7 += 4;                                glue_charge(12);
  /* 01EC7E */ glue_nz<16>(D0);                                              glue_charge(4);
  /* 01EC80 */ GLUE_BCC(CC_PL, 01EACA);
  /* 01EC84 */ m68k_write16(A3V(start_mode), glue_nz<16>(2));                glue_charge(16);
  /* 01EC8A */ GLUE_BSR_W(01EC8A, 01ED46);
  /* 01EC8E */ { const uint32_t a = A3V(title_menu_result); m68k_write16(a, glue_sub<16>(m68k_read16(a), 1)); }  glue_charge(16);
  /* 01EC92 */ GLUE_BRA_LOCAL(clear);
entry:
  /* 01EC96 */ A1 = A3V(password_slot_1);                                    glue_charge(8);
  /* 01EC9A */ glue_set<16>(D0, glue_nz<16>(0xFFFF));                        glue_charge(8);
  /* 01EC9E */ push_handler_longs();
  /* 01ECAA */ GLUE_BSR_W(01ECAA, 024404);
  /* 01ECAE */ pop_handler_longs();
  /* 01ECBA */ A4 = m68k_read32(A7); A7 += 4;                                glue_charge(12);
  /* 01ECBC */ glue_nz<16>(D0);                                              glue_charge(4);
  /* 01ECBE */ GLUE_BCC(CC_MI, 01EACA);
  /* 01ECC2 */ m68k_write16(A3V(start_mode), glue_nz<16>(1));                glue_charge(16);
  /* 01ECC8 */ A1 = A3V(password_slot_1);                                    glue_charge(8);
  /* 01ECCC */ GLUE_JSR_L(01ECCC, 023BE0);
  /* 01ECD2 */ A1 = A3V(password_slot_2);                                    glue_charge(8);
  /* 01ECD6 */ GLUE_JSR_L(01ECD6, 023BE0);
  /* 01ECDC */ GLUE_BSR_W(01ECDC, 01ED46);
  /* 01ECE0 */ { const uint32_t a = A3V(title_menu_result); m68k_write16(a, glue_sub<16>(m68k_read16(a), 1)); }  glue_charge(16);
  /* 01ECE4 */ GLUE_BRA_LOCAL(clear);
start:
  /* 01ECE6 */ { const uint32_t a = A3V(title_menu_result); m68k_write16(a, glue_sub<16>(m68k_read16(a), 1)); }  glue_charge(16);
end:
  /* 01ECEA */ GLUE_BSR_W(01ECEA, 01ED42);
  /* 01ECEE */ GLUE_JSR_L(01ECEE, 0014FC);
  /* 01ECF4 */ fe_frame_wait();
  /* 01ED06 */ g_cpu.SR = 0x2700;                                            glue_charge(16);
  /* 01ED0A */ fe_display(false);
clear:
  /* 01ED1A */ GLUE_JSR_L(01ED1A, 0012E8);
  /* 01ED20 */ GLUE_JSR_L(01ED20, 001406);
  /* 01ED26 */ GLUE_JMP_L(001442);
}
