// Reset and cold initialisation: the reset routine's hardware set-up from the
// cartridge's reset table, the cold start (silence, header checksum, boot
// interrupt handlers, work-RAM clear, game state, sound and passwords) and the
// small initialisers of the game state, the default names and the option blocks.
#include "guest/boot/boot.h"
#include "guest/guest_ops.h"
#include "guest/routines.h"

namespace {

inline constexpr uint32_t kResetTable = 0x00028E;   // the cartridge's reset set-up table
inline constexpr uint32_t kHeaderChecksum = 0x00018E;
inline constexpr uint32_t kPlayer1NameRom = 0x023226;  // the cartridge's default names
inline constexpr uint32_t kPlayer2NameRom = 0x02321A;

}  // namespace

void func_000200() {
  GLUE_ENTER();
  // 1. Hardware set-up only when the I/O control registers read zero.
  /* 000200 */ glue_nz<32>(m68k_read32(0xA10008));                                              glue_charge(20);
  /* 000206 */ GLUE_BCC_LOCAL(CC_NE, skip);
  /* 000208 */ glue_nz<16>(m68k_read16(0xA1000C));                                              glue_charge(16);
  /* 00020E */ GLUE_BCC_LOCAL(CC_NE, skip);
  // 2. D5-D7 and A0-A4 from the table.
  /* 000210 */ A5 = kResetTable;                                                                glue_charge(8);
  /* 000214 */ A5 = glue_movem_load(0x00E0, A5, 0);                                             glue_charge(24);
  /* 000218 */ A5 = glue_movem_load(0x1F00, A5, 1);                                             glue_charge(52);
  // 3. A status read, then D0, A6 and USP zero.
  /* 00021C */ guest_move_d<16>(D0, m68k_read16(A4));                                           glue_charge(8);
  /* 00021E */ D0 = glue_nz<32>(0);                                                             glue_charge(4);
  /* 000220 */ A6 = D0;                                                                         glue_charge(4);
  /* 000222 */ g_cpu.USP = A6;                                                                  glue_charge(4);
  // 4. The 24 VDP registers.
  /* 000224 */ D1 = glue_nz<32>(23);                                                            glue_charge(4);
regs:
  /* 000226 */ guest_move_d<8>(D5, m68k_read8(A5)); A5 += 1;                                    glue_charge(8);
  /* 000228 */ m68k_write16(A4, glue_nz<16>(D5));                                               glue_charge(8);
  /* 00022A */ glue_set<16>(D5, glue_add<16>(D5, D7));                                          glue_charge(4);
  /* 00022C */ GLUE_DBRA(1, regs);
  // 5. The command after the registers, a zero word to the data port.
  /* 000230 */ m68k_write32(A4, glue_nz<32>(m68k_read32(A5))); A5 += 4;                         glue_charge(20);
  /* 000232 */ m68k_write16(A3, glue_nz<16>(D0));                                               glue_charge(8);
  // 6. Z80 bus request and reset; wait for the bus.
  /* 000234 */ m68k_write16(A1, glue_nz<16>(D7));                                               glue_charge(8);
  /* 000236 */ m68k_write16(A2, glue_nz<16>(D7));                                               glue_charge(8);
busy:
  /* 000238 */ glue_btst(m68k_read8(A1), D0 & 7);                                               glue_charge(8);
  /* 00023A */ GLUE_BCC_LOCAL(CC_NE, busy);
  // 7. The Z80 program into Z80 RAM.
  /* 00023C */ D2 = glue_nz<32>(37);                                                            glue_charge(4);
z80:
  /* 00023E */ m68k_write8(A0, glue_nz<8>(m68k_read8(A5))); A5 += 1; A0 += 1;                   glue_charge(12);
  /* 000240 */ GLUE_DBRA(2, z80);
  // 8. Bus and reset lines.
  /* 000244 */ m68k_write16(A2, glue_nz<16>(D0));                                               glue_charge(8);
  /* 000246 */ m68k_write16(A1, glue_nz<16>(D0));                                               glue_charge(8);
  /* 000248 */ m68k_write16(A2, glue_nz<16>(D7));                                               glue_charge(8);
  // 9. Work RAM cleared downward from the top, D6 + 1 longs.
ram:
  /* 00024A */ A6 -= 4; m68k_write32(A6, glue_nz<32>(D0));                                      glue_charge(12);
  /* 00024C */ GLUE_DBRA(6, ram);
  // 10. CRAM and VSRAM cleared through the data port.
  /* 000250 */ m68k_write32(A4, glue_nz<32>(m68k_read32(A5))); A5 += 4;                         glue_charge(20);
  /* 000252 */ m68k_write32(A4, glue_nz<32>(m68k_read32(A5))); A5 += 4;                         glue_charge(20);
  /* 000254 */ D3 = glue_nz<32>(31);                                                            glue_charge(4);
cram:
  /* 000256 */ m68k_write32(A3, glue_nz<32>(D0));                                               glue_charge(12);
  /* 000258 */ GLUE_DBRA(3, cram);
  /* 00025C */ m68k_write32(A4, glue_nz<32>(m68k_read32(A5))); A5 += 4;                         glue_charge(20);
  /* 00025E */ D4 = glue_nz<32>(19);                                                            glue_charge(4);
vsram:
  /* 000260 */ m68k_write32(A3, glue_nz<32>(D0));                                               glue_charge(12);
  /* 000262 */ GLUE_DBRA(4, vsram);
  // 11. PSG bytes, Z80 reset, registers from the cleared RAM, interrupts masked.
  /* 000266 */ D5 = glue_nz<32>(3);                                                             glue_charge(4);
psg:
  /* 000268 */ m68k_write8(A3 + 0x11, glue_nz<8>(m68k_read8(A5))); A5 += 1;                     glue_charge(16);
  /* 00026C */ GLUE_DBRA(5, psg);
  /* 000270 */ m68k_write16(A2, glue_nz<16>(D0));                                               glue_charge(8);
  /* 000272 */ glue_movem_load(0x7FFF, A6, 1);                                                  glue_charge(132);
  /* 000276 */ g_cpu.SR = 0x2700;                                                               glue_charge(16);
skip:
  // 12. A status read, then the cold start.
  /* 00027A */ glue_nz<16>(m68k_read16(0xC00004));                                              glue_charge(16);
  /* 000280 */ GLUE_JMP_L(001D4A);
}

void func_001D4A() {
  GLUE_ENTER();
  // 1. Interrupts masked; the base registers.
  /* 001D4A */ g_cpu.SR = 0x2700;                                                               glue_charge(16);
  /* 001D4E */ A3 = gram::work_base;                                                            glue_charge(12);
  /* 001D54 */ A6 = 0xC00000;                                                                   glue_charge(12);
  // 2. Register 1: display, vertical interrupt and DMA off.
  /* 001D5A */ m68k_write16(A6 + 4, glue_nz<16>(0x8104));                                       glue_charge(16);
  // 3. The four PSG channels silent.
  /* 001D60 */ m68k_write8(A6 + 0x11, glue_nz<8>(0x9F));                                        glue_charge(16);
  /* 001D66 */ m68k_write8(A6 + 0x11, glue_nz<8>(0xBF));                                        glue_charge(16);
  /* 001D6C */ m68k_write8(A6 + 0x11, glue_nz<8>(0xDF));                                        glue_charge(16);
  /* 001D72 */ m68k_write8(A6 + 0x11, glue_nz<8>(0xFF));                                        glue_charge(16);
  // 4.
  /* 001D78 */ m68k_write16(0xA11000, glue_nz<16>(0));                                          glue_charge(20);
  // 5. Header checksum over $000200-$0FFFFF, once (D7 = 0); a mismatch stays for ever.
  /* 001D80 */ glue_set<16>(D7, glue_nz<16>(0));                                                glue_charge(8);
pass:
  /* 001D84 */ D0 = glue_nz<32>(0);                                                             glue_charge(4);
  /* 001D86 */ A0 = 0x000200;                                                                   glue_charge(8);
sum:
  /* 001D8A */ glue_set<16>(D0, glue_add<16>(D0, m68k_read16(A0))); A0 += 2;                    glue_charge(8);
  /* 001D8C */ glue_cmp<32>(A0, 0x100000);                                                      glue_charge(14);
  /* 001D92 */ GLUE_BCC_LOCAL(CC_NE, sum);
  /* 001D94 */ guest_move_d<16>(D1, m68k_read16(kHeaderChecksum));                              glue_charge(12);
mismatch:
  /* 001D98 */ glue_cmp<16>(D1, D0);                                                            glue_charge(4);
  /* 001D9A */ GLUE_BCC_LOCAL(CC_NE, mismatch);
  /* 001D9C */ GLUE_DBRA(7, pass);
  // 6. Register 1: vertical interrupt on.
  /* 001DA0 */ m68k_write16(A6 + 4, glue_nz<16>(0x8124));                                       glue_charge(16);
  // 7. Boot handlers, one vertical interrupt, sound CPU.
  /* 001DDA */ GLUE_JSR_L(001DDA, 00204C);
  // 8. Work RAM cleared below $FFFC00 (the stack above is kept).
  /* 001DE0 */ A0 = 0xFF0000;                                                                   glue_charge(12);
  /* 001DE6 */ guest_move_d<16>(D0, 0xFBFE);                                                    glue_charge(8);
  /* 001DEA */ glue_set<16>(D0, glue_sub<16>(D0, A0));                                          glue_charge(4);
  /* 001DEC */ glue_set<16>(D0, glue_lsr<16>(D0, 1));                                           glue_charge(8);
clear:
  /* 001DEE */ m68k_read16(A0); m68k_write16(A0, glue_clr()); A0 += 2;                          glue_charge(12);
  /* 001DF0 */ GLUE_DBRA(0, clear);
  // 9. Sound variables, game state, new game, passwords, sound.
  /* 001DF4 */ GLUE_JSR_L(001DF4, 025144);
  /* 001DFA */ GLUE_JSR_L(001DFA, 0020C4);
  /* 001E00 */ GLUE_JSR_L(001E00, 004142);
  /* 001E06 */ GLUE_JSR_L(001E06, 0234C6);
  /* 001E0C */ GLUE_JSR_L(001E0C, 025298);
  /* 001E12 */ GLUE_JSR_L(001E12, 0251D8);
  // 10. The main loop.
  GLUE_FALL(001E18);
}

void func_0020C4() {
  GLUE_ENTER();
  /* 0020C4 */ m68k_write8(A3V(first_pass_flag), glue_nz<8>(0xFF));                             glue_charge(16);
  /* 0020CA */ m68k_read16(A3V(demo_track_cursor)); m68k_write16(A3V(demo_track_cursor), glue_clr()); glue_charge(16);
  // Both player records cleared byte by byte.
  /* 0020CE */ A0 = A3V(player1_record);                                                        glue_charge(8);
  /* 0020D2 */ A2 = A3V(player_records_end);                                                    glue_charge(8);
clear:
  /* 0020D6 */ m68k_read8(A0); m68k_write8(A0, glue_clr()); A0 += 1;                            glue_charge(12);
  /* 0020D8 */ glue_cmp<32>(A0, A2);                                                            glue_charge(6);
  /* 0020DA */ GLUE_BCC_LOCAL(CC_NE, clear);
  // The ninth option bytes.
  /* 0020DC */ m68k_write8(A3VO(player1_record, gram::pr_option_byte9), glue_nz<8>(0));        glue_charge(16);
  /* 0020E2 */ m68k_write8(A3VO(player2_record, gram::pr_option_byte9), glue_nz<8>(1));        glue_charge(16);
  /* 0020E8 */ GLUE_JSR_L(0020E8, 00441A);
  // Start, player and title settings cleared.
  /* 0020EE */ m68k_read16(A3V(start_track_group)); m68k_write16(A3V(start_track_group), glue_clr()); glue_charge(16);
  /* 0020F2 */ m68k_read16(A3V(start_mode)); m68k_write16(A3V(start_mode), glue_clr());         glue_charge(16);
  /* 0020F6 */ m68k_read16(A3V(players_option)); m68k_write16(A3V(players_option), glue_clr()); glue_charge(16);
  /* 0020FA */ m68k_read16(A3V(two_player_flag)); m68k_write16(A3V(two_player_flag), glue_clr()); glue_charge(16);
  /* 0020FE */ m68k_read16(A3V(title_option)); m68k_write16(A3V(title_option), glue_clr());     glue_charge(16);
  /* 002102 */ m68k_read16(A3V(title_option_menu)); m68k_write16(A3V(title_option_menu), glue_clr()); glue_charge(16);
  /* 002106 */ m68k_read16(A3V(sound_mode)); m68k_write16(A3V(sound_mode), glue_clr());         glue_charge(16);
  // Set-up words 1, 0, 0 (the fourth and the name follow in the callee).
  /* 00210A */ m68k_write16(A3VO(player1_record, gram::pr_setup_words), glue_nz<16>(1));       glue_charge(16);
  /* 002110 */ m68k_write16(A3VO(player1_record, gram::pr_setup_words + 2), glue_nz<16>(0));   glue_charge(16);
  /* 002116 */ m68k_write16(A3VO(player1_record, gram::pr_setup_words + 4), glue_nz<16>(0));   glue_charge(16);
  /* 00211C */ GLUE_BSR_W(00211C, 002138);
  /* 002120 */ m68k_write16(A3VO(player2_record, gram::pr_setup_words), glue_nz<16>(1));       glue_charge(16);
  /* 002126 */ m68k_write16(A3VO(player2_record, gram::pr_setup_words + 2), glue_nz<16>(0));   glue_charge(16);
  /* 00212C */ m68k_write16(A3VO(player2_record, gram::pr_setup_words + 4), glue_nz<16>(0));   glue_charge(16);
  /* 002132 */ GLUE_BSR_W(002132, 00214A);
  /* 002136 */ GLUE_RTS(0);
}

void func_002138() {
  GLUE_ENTER();
  /* 002138 */ m68k_write16(A3VO(player1_record, gram::pr_default_name_flag), glue_nz<16>(1));   glue_charge(16);
  /* 00213E */ A0 = A3V(player1_name);                                                          glue_charge(8);
  /* 002142 */ A1 = kPlayer1NameRom;                                                            glue_charge(12);
  /* 002148 */ GLUE_BRA(00215A);
}

void func_00214A() {
  GLUE_ENTER();
  /* 00214A */ m68k_write16(A3VO(player2_record, gram::pr_default_name_flag), glue_nz<16>(1));   glue_charge(16);
  /* 002150 */ A0 = A3V(player2_name);                                                          glue_charge(8);
  /* 002154 */ A1 = kPlayer2NameRom;                                                            glue_charge(12);
  GLUE_FALL(00215A);
}

void func_00215A() {
  GLUE_ENTER();
  /* 00215A */ guest_move_d<16>(D7, 11);                                                        glue_charge(8);
copy:
  /* 00215E */ m68k_write8(A0, glue_nz<8>(m68k_read8(A1))); A1 += 1; A0 += 1;                   glue_charge(12);
  /* 002160 */ GLUE_DBRA(7, copy);
  /* 002164 */ GLUE_RTS(0);
}

namespace {

// The option-block clear of one player: the option word, then option bytes 1 to 8.
template <int Player>
void clear_option_block() {
  constexpr uint32_t rec = Player == 0 ? gram::player1_record : gram::player2_record;
  static_assert(gram::a3_reachable(rec + gram::pr_option_word) && gram::a3_reachable(rec + gram::pr_option_bytes));
  const uint32_t word = guest_a3(gram::a3_disp(rec + gram::pr_option_word));
  m68k_read16(word);
  m68k_write16(word, glue_clr());                                                               glue_charge(16);
  for (uint32_t i = 0; i < 8; ++i) {
    const uint32_t b = guest_a3(gram::a3_disp(rec + gram::pr_option_bytes + i));
    m68k_read8(b);
    m68k_write8(b, glue_clr());                                                                 glue_charge(16);
  }
}

}  // namespace

void func_002166() {
  GLUE_ENTER();
  /* 002166 */ clear_option_block<0>();  // CLR.W, then 8 x CLR.B d16(A3)
  /* 00218A */ GLUE_RTS(0);
}

void func_00218E() {
  GLUE_ENTER();
  /* 00218E */ clear_option_block<1>();  // CLR.W, then 8 x CLR.B d16(A3)
  /* 0021B2 */ GLUE_RTS(0);
}
