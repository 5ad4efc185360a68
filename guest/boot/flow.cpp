// The top-level game flow: the main loop (front end, then a game of races on
// consecutive tracks or a demonstration race, then the front end again), the
// new-game set-up, the game variables from a decoded password, the per-player
// set-up and the stir that picks a demonstration's player count. The loop's
// pieces continue into one another by tail transfers; it never returns.
#include "guest/boot/boot.h"
#include "guest/guest_ops.h"
#include "guest/routines.h"

namespace {

inline constexpr uint32_t kTrackTable = 0x01B8E8;     // the cartridge's 64 track-record pointers
inline constexpr uint32_t kDemoTrackList = 0x001EB2;  // the cartridge's 64 demonstration tracks

// An option field of player 0 or 1 as d16(A3).
inline uint32_t pf(int player, uint32_t offset) { return guest_a3(gram::a3_disp(gram::player_field(player, offset))); }

}  // namespace

void func_001E18() {
  GLUE_ENTER();
  /* 001E18 */ GLUE_HOOK(001E18);
  /* 001E18 */ GLUE_JSR_L(001E18, 01E764);
  GLUE_FALL(001E1E);
}

void func_001E1E() {
  GLUE_ENTER();
  /* 001E1E */ GLUE_JSR_L(001E1E, 008AE6);
  /* 001E24 */ glue_set<16>(D0, glue_nz<16>(D0 & 1));                                           glue_charge(8);
  /* 001E28 */ glue_nz<16>(m68k_read16(A3V(title_menu_result)));                                glue_charge(12);
  /* 001E2C */ GLUE_BCC_LOCAL(CC_NE, chosen);
  /* 001E2E */ m68k_write16(A3V(two_player_flag), glue_nz<16>(D0));                             glue_charge(12);
chosen:
  /* 001E32 */ guest_move_d<16>(D0, m68k_read16(A3V(title_menu_result)));                       glue_charge(12);
  /* 001E36 */ glue_set<16>(D0, glue_nz<16>(~D0));                                              glue_charge(4);
  /* 001E38 */ m68k_write16(A3V(demo_mode), glue_nz<16>(D0));                                   glue_charge(12);
  /* 001E3C */ GLUE_BCC_LOCAL(CC_EQ, game);
  /* 001E3E */ GLUE_JMP_L(001EF8);
game:
  /* 001E44 */ m68k_read16(A3V(demo_timer)); m68k_write16(A3V(demo_timer), glue_clr());         glue_charge(16);
  /* 001E48 */ m68k_read16(A3V(demo_start_flag)); m68k_write16(A3V(demo_start_flag), glue_clr()); glue_charge(16);
  /* 001E4C */ GLUE_JSR_L(001E4C, 004142);
  GLUE_FALL(001E52);
}

void func_001E52() {
  GLUE_ENTER();
  /* 001E52 */ guest_move_d<16>(D0, m68k_read16(A3V(track_index)));                             glue_charge(12);
  /* 001E56 */ glue_set<16>(D0, glue_lsl<16>(D0, 2));                                           glue_charge(10);
  /* 001E58 */ A0 = kTrackTable;                                                                glue_charge(12);
  /* 001E5E */ m68k_write32(A3V(track_record_ptr), glue_nz<32>(m68k_read32(A0 + glue_sext16(D0)))); glue_charge(30);
  /* 001E64 */ GLUE_JSR_L(001E64, 01E568);
  /* 001E6A */ A3 = gram::work_base;                                                            glue_charge(12);
  /* 001E70 */ A6 = 0xC00000;                                                                   glue_charge(12);
  /* 001E76 */ GLUE_JSR_L(001E76, 0251F4);
  /* 001E7C */ GLUE_JSR_L(001E7C, 0064C2);
  GLUE_FALL(001E82);
}

void func_001E82() {
  GLUE_ENTER();
  /* 001E82 */ GLUE_JSR_L(001E82, 02301E);
  /* 001E88 */ guest_move_d<16>(D0, m68k_read16(A3V(race_over)));                               glue_charge(12);
  /* 001E8C */ glue_set<16>(D0, glue_nz<16>(D0 & 6));                                           glue_charge(8);
  /* 001E90 */ GLUE_BCC(CC_NE, 001E18);
  /* 001E92 */ GLUE_JSR_L(001E92, 020A62);
  /* 001E98 */ glue_nz<8>(D0);                                                                  glue_charge(4);
  /* 001E9A */ GLUE_BCC(CC_NE, 001E18);
  // The next track; 63 is followed by 0.
  /* 001E9C */ guest_move_d<16>(D0, m68k_read16(A3V(track_index)));                             glue_charge(12);
  /* 001EA0 */ glue_set<16>(D0, glue_add<16>(D0, 1));                                           glue_charge(4);
  /* 001EA2 */ glue_cmp<16>(D0, 63);                                                            glue_charge(8);
  /* 001EA6 */ GLUE_BCC_LOCAL(CC_LE, store);
  /* 001EA8 */ D0 = glue_nz<32>(0);                                                             glue_charge(4);
store:
  /* 001EAA */ m68k_write16(A3V(track_index), glue_nz<16>(D0));                                 glue_charge(12);
  /* 001EAE */ GLUE_BRA(001E52);
}

void func_001EF8() {
  GLUE_ENTER();
  // 1. The next demonstration track of 63 or less (the cursor advances past the others).
pick:
  /* 001EF8 */ glue_set<16>(D0, glue_clr());                                                    glue_charge(4);
  /* 001EFA */ guest_move_d<16>(D1, m68k_read16(A3V(demo_track_cursor)));                       glue_charge(12);
  /* 001EFE */ A0 = kDemoTrackList;                                                             glue_charge(8);
  /* 001F02 */ guest_move_d<8>(D0, m68k_read8(A0 + glue_sext16(D1)));                           glue_charge(14);
  /* 001F06 */ glue_set<16>(D1, glue_add<16>(D1, 1));                                           glue_charge(4);
  /* 001F08 */ glue_set<16>(D1, glue_nz<16>(D1 & 63));                                          glue_charge(8);
  /* 001F0C */ m68k_write16(A3V(demo_track_cursor), glue_nz<16>(D1));                           glue_charge(12);
  /* 001F10 */ glue_cmp<16>(D0, 63);                                                            glue_charge(8);
  /* 001F14 */ GLUE_BCC_LOCAL(CC_GT, pick);
  /* 001F16 */ m68k_write16(A3V(track_index), glue_nz<16>(D0));                                 glue_charge(12);
  // 2. Its track record.
  /* 001F1A */ glue_set<16>(D0, glue_lsl<16>(D0, 2));                                           glue_charge(10);
  /* 001F1C */ A0 = kTrackTable;                                                                glue_charge(12);
  /* 001F22 */ m68k_write32(A3V(track_record_ptr), glue_nz<32>(m68k_read32(A0 + glue_sext16(D0)))); glue_charge(30);
  // 3.
  /* 001F28 */ m68k_read16(A3V(demo_timer)); m68k_write16(A3V(demo_timer), glue_clr());         glue_charge(16);
  /* 001F2C */ m68k_write16(A3V(demo_start_flag), glue_nz<16>(1));                              glue_charge(16);
  // 4. Option words and bytes saved on the stack (a byte push lowers A7 by 2).
  for (int p = 0; p < 2; ++p) {
    /* 001F32 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(m68k_read16(pf(p, gram::pr_option_word)))); glue_charge(16);
    for (uint32_t i = 0; i < 9; ++i) {
      /* 001F36 */ A7 -= 2; m68k_write8(A7, glue_nz<8>(m68k_read8(pf(p, gram::pr_option_bytes + i)))); glue_charge(16);
    }
  }
  // 5. The first five option bytes of each player forced to 3.
  for (int p = 0; p < 2; ++p)
    for (uint32_t i = 0; i < 5; ++i) {
      /* 001F9A */ m68k_write8(pf(p, gram::pr_option_bytes + i), glue_nz<8>(3));                glue_charge(16);
    }
  // 6. Music on, title option 2, both saved first.
  /* 001FC2 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(m68k_read16(A3V(sound_mode))));            glue_charge(16);
  /* 001FC6 */ m68k_write16(A3V(sound_mode), glue_nz<16>(1));                                   glue_charge(16);
  /* 001FCC */ A7 -= 2; m68k_write16(A7, glue_nz<16>(m68k_read16(A3V(title_option))));          glue_charge(16);
  /* 001FD0 */ m68k_write16(A3V(title_option), glue_nz<16>(2));                                 glue_charge(16);
  // 7. The race.
  /* 001FD6 */ A6 = 0xC00000;                                                                   glue_charge(12);
  /* 001FDC */ A3 = gram::work_base;                                                            glue_charge(12);
  /* 001FDE */ GLUE_JSR_L(001FDE, 02522E);
  /* 001FE4 */ GLUE_JSR_L(001FE4, 0064C2);
  /* 001FEA */ GLUE_JSR_L(001FEA, 02301E);
  // 8. Everything put back in reverse order.
  /* 001FF0 */ m68k_write16(A3V(title_option), glue_nz<16>(m68k_read16(A7))); A7 += 2;          glue_charge(16);
  /* 001FF4 */ m68k_write16(A3V(sound_mode), glue_nz<16>(m68k_read16(A7))); A7 += 2;            glue_charge(16);
  for (int p = 1; p >= 0; --p) {
    for (int i = 8; i >= 0; --i) {
      /* 001FF8 */ m68k_write8(pf(p, gram::pr_option_bytes + uint32_t(i)), glue_nz<8>(m68k_read8(A7))); A7 += 2; glue_charge(16);
    }
    /* 00201C */ m68k_write16(pf(p, gram::pr_option_word), glue_nz<16>(m68k_read16(A7))); A7 += 2; glue_charge(16);
  }
  /* 002048 */ GLUE_BRA(001E18);
}

void func_01E568() {
  GLUE_ENTER();
  /* 01E568 */ GLUE_BSR_W(01E568, 02147E);
  /* 01E56C */ GLUE_BSR_W(01E56C, 01F618);
  /* 01E570 */ GLUE_BSR_W(01E570, 01FD48);
  /* 01E574 */ GLUE_RTS(0);
}

void func_004142() {
  GLUE_ENTER();
  /* 004142 */ guest_move_d<16>(D0, m68k_read16(A3V(start_mode)));                              glue_charge(12);
  /* 004146 */ GLUE_BCC_LOCAL(CC_EQ, fresh);
  /* 004148 */ glue_cmp<16>(D0, 1);                                                             glue_charge(8);
  /* 00414C */ GLUE_BCC_LOCAL(CC_NE, group);
  // Start from the first password slot.
  /* 00414E */ A0 = A3V(decomp_buffer);                                                         glue_charge(8);
  /* 004152 */ A1 = A3V(password_slot1);                                                        glue_charge(8);
  /* 004156 */ GLUE_JSR_L(004156, 023BF2);
  /* 00415C */ GLUE_JSR_L(00415C, 023586);
  /* 004162 */ GLUE_JSR_L(004162, 023B50);
  /* 004168 */ GLUE_BRA(0041B6);
fresh:
  // A new game.
  /* 00416C */ m68k_write16(A3V(track_index), glue_nz<16>(0));                                  glue_charge(16);
  /* 004172 */ GLUE_BSR_W(004172, 002166);
  /* 004176 */ GLUE_BSR_W(004176, 00218E);
  /* 00417A */ GLUE_BRA(0041B6);
group:
  // Start from the second slot at the stored track group.
  /* 00417C */ A0 = A3V(decomp_buffer);                                                         glue_charge(8);
  /* 004180 */ A1 = A3V(password_slot2);                                                        glue_charge(8);
  /* 004196 */ GLUE_JSR_L(004196, 023BF2);
  /* 00419C */ GLUE_JSR_L(00419C, 023586);
  /* 0041A2 */ GLUE_JSR_L(0041A2, 023B50);
  /* 0041A8 */ guest_move_d<16>(D0, m68k_read16(A3V(start_track_group)));                       glue_charge(12);
  /* 0041A8 */ glue_set<16>(D0, glue_lsl<16>(D0, 2));                                           glue_charge(10);
  /* 0041A8 */ m68k_write16(A3V(track_index), glue_nz<16>(D0));                                 glue_charge(12);
  /* 0041AE */ GLUE_BSR_W(0041AE, 002166);
  /* 0041B2 */ GLUE_BSR_W(0041B2, 00218E);
  /* 0041B2 */ guest_move_d<16>(D0, m68k_read16(A3V(start_track_group)));                       glue_charge(12);
  /* 0041B2 */ D0 = glue_mulu(D0, 10);                                                          glue_charge(42);
  /* 0041B2 */ m68k_write16(pf(0, gram::pr_option_word), glue_nz<16>(D0));                      glue_charge(12);
  /* 0041B2 */ m68k_write16(pf(1, gram::pr_option_word), glue_nz<16>(D0));                      glue_charge(12);
  GLUE_FALL(0041B6);
}

void func_0041B6() {
  GLUE_ENTER();
  // 1. Race positions.
  /* 0041B6 */ m68k_write16(pf(0, gram::pr_race_position), glue_nz<16>(1));                     glue_charge(16);
  /* 0041BC */ m68k_write16(pf(1, gram::pr_race_position), glue_nz<16>(2));                     glue_charge(16);
  // 2. Standings entries n+1, n, 0 (bytes +4 and +5 left).
  /* 0041C2 */ D7 = glue_nz<32>(19);                                                            glue_charge(4);
  /* 0041C4 */ D1 = glue_nz<32>(1);                                                             glue_charge(4);
  /* 0041C6 */ glue_set<16>(D2, glue_clr());                                                    glue_charge(4);
  /* 0041C8 */ A0 = A3V(standings_table);                                                       glue_charge(8);
  /* 0041CC */ guest_move_d<16>(D3, 6);                                                         glue_charge(8);
entry:
  /* 0041D0 */ m68k_write8(A0, glue_nz<8>(D1));                                                 glue_charge(8);
  /* 0041D2 */ m68k_write8(A0 + 1, glue_nz<8>(D2));                                             glue_charge(12);
  /* 0041D6 */ m68k_read16(A0 + 2); m68k_write16(A0 + 2, glue_clr());                           glue_charge(16);
  /* 0041DA */ glue_set<16>(D1, glue_add<16>(D1, 1));                                           glue_charge(4);
  /* 0041DC */ glue_set<16>(D2, glue_add<16>(D2, 1));                                           glue_charge(4);
  /* 0041DE */ A0 += glue_sext16(D3);                                                           glue_charge(8);
  /* 0041E0 */ GLUE_DBRA(7, entry);
  /* 0041E4 */ GLUE_RTS(0);
}

void func_023B50() {
  GLUE_ENTER();
  /* 023B50 */ guest_move_d<16>(D0, m68k_read16(A0 + 40));                                      glue_charge(12);
  /* 023B54 */ glue_set<16>(D0, glue_lsl<16>(D0, 2));                                           glue_charge(10);
  /* 023B56 */ m68k_write16(A3V(track_index), glue_nz<16>(D0));                                 glue_charge(12);
  /* 023B5A */ m68k_write16(A3V(two_player_flag), glue_nz<16>(m68k_read16(A0 + 42)));           glue_charge(20);
  /* 023B60 */ m68k_write16(A3V(title_option), glue_nz<16>(m68k_read16(A0 + 44)));              glue_charge(20);
  /* 023B66 */ m68k_write16(pf(0, gram::pr_option_word), glue_nz<16>(m68k_read16(A0 + 46)));   glue_charge(20);
  for (uint32_t i = 0; i < 9; ++i) {
    /* 023B6C */ m68k_write8(pf(0, gram::pr_option_bytes + i), glue_nz<8>(m68k_read8(A0 + 51 + 4 * i))); glue_charge(20);
  }
  /* 023BA2 */ m68k_write16(pf(1, gram::pr_option_word), glue_nz<16>(m68k_read16(A0 + 48)));   glue_charge(20);
  for (uint32_t i = 0; i < 9; ++i) {
    /* 023BA8 */ m68k_write8(pf(1, gram::pr_option_bytes + i), glue_nz<8>(m68k_read8(A0 + 53 + 4 * i))); glue_charge(20);
  }
  /* 023BDE */ GLUE_RTS(0);
}

void func_008AE6() {
  GLUE_ENTER();
  static constexpr uint32_t kStir[4] = {0x7362541F, 0x7FBE6475, 0x83265984, 0xF0293747};
  // 1. D1 and A0 saved; X cleared.
  /* 008AE6 */ A7 = glue_movem_predec(0x4080, A7, 1);                                  glue_charge(24);
  /* 008AEA */ D0 = glue_nz<32>(0);                                                             glue_charge(4);
  /* 008AEC */ g_cpu.SR = uint16_t(g_cpu.SR & 0xFF00);                                          glue_charge(16);
  /* 008AF0 */ A0 = A3V(stir_state);                                                            glue_charge(8);
  // 2. Each long absorbed, then its constant, every carry fed into the next addition.
  for (int i = 0; i < 4; ++i) {
    /* 008AF4 */ D1 = glue_nz<32>(m68k_read32(A0));                                             glue_charge(12);
    /* 008AF6 */ D0 = glue_addx<32>(D0, D1);                                                    glue_charge(8);
    /* 008AF8 */ D1 = glue_nz<32>(kStir[i]);                                                    glue_charge(12);
    /* 008AFE */ D0 = glue_addx<32>(D0, D1);                                                    glue_charge(8);
    /* 008B00 */ m68k_write32(A0, glue_nz<32>(D0)); A0 += 4;                                    glue_charge(12);
  }
  // 3.
  /* 008B2C */ A7 = glue_movem_load(0x0102, A7, 1);                                             glue_charge(28);
  /* 008B30 */ GLUE_RTS(0);
}
