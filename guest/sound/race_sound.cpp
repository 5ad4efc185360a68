// The race's sound requests: the effect engine's start (sample player
// upload, PSG silence, FM stop) and the engine sound's set-up on FM channels
// 0 and 1; the level senders that silence an engine channel, the car sound
// step that does so once per race and the silence request of boot and the
// display switch; the pause requests; the sound-state words of boot and of
// the front end's start.
#include "guest/guest_ops.h"
#include "guest/routines.h"
#include "guest/sound/sound.h"

namespace {

inline void push_sr() {
  A7 -= 2; m68k_write16(A7, g_cpu.SR);                                       glue_charge(14);
}
inline void pop_sr() {
  g_cpu.SR = uint16_t(m68k_read16(A7)); A7 += 2;                             glue_charge(16);
}
inline void push_d0w() {
  A7 -= 2; m68k_write16(A7, D0);                                             glue_charge(8);
}
inline void pop_d0w() {
  guest_move_d<16>(D0, m68k_read16(A7)); A7 += 2;                            glue_charge(8);
}
inline void push_a3() {
  A7 -= 4; m68k_write32(A7, A3);                                             glue_charge(12);
}
inline void pop_a3() {
  A3 = m68k_read32(A7); A7 += 4;                                             glue_charge(12);
}
inline void move_w(uint32_t& dn, uint16_t v) {
  guest_move_d<16>(dn, v);                                                   glue_charge(8);
}
inline void lea_fm() {
  A4 = gram::sfx_fm_state;                                                   glue_charge(12);
}
inline void lea_psg() {
  A4 = gram::sfx_psg_state;                                                  glue_charge(12);
}
// D0-D2 := 0, D3 := level (MOVE.W #imm each).
inline void level_command(uint16_t level) {
  move_w(D0, 0); move_w(D1, 0); move_w(D2, 0); move_w(D3, level);
}

}  // namespace

// ---------------------------------------------------------------- start-up

// Engine start: interrupts stay masked afterwards.
void func_0253EE() {
  GLUE_ENTER();
  /* 0253EE */ g_cpu.SR = 0x2700;                                            glue_charge(16);
  /* 0253F2 */ lea_psg();
  /* 0253F8 */ GLUE_JSR_L(0253F8, 070000);
  /* 0253FE */ lea_psg();
  /* 025404 */ GLUE_JSR_L(025404, 070008);
  /* 02540A */ lea_fm();
  /* 025410 */ GLUE_JSR_L(025410, 070014);
  /* 025416 */ GLUE_RTS(0);
}

// Engine sound set-up: sound 2 with the starting pitch and level on channel
// 0, and on channel 1 in a two-player race.
void func_025418() {
  GLUE_ENTER();
  /* 025418 */ glue_nz<16>(m68k_read16(A3V(demo_flag)));                    glue_charge(12);
  /* 02541C */ GLUE_BCC_LOCAL(CC_NE, done);
  /* 025420 */ push_a3();
  /* 025422 */ move_w(D0, 2);
  /* 025426 */ move_w(D7, 0);
  /* 02542A */ lea_fm();
  /* 025430 */ GLUE_JSR_L(025430, 070018);
  /* 025436 */ move_w(D0, 0x001A);
  /* 02543A */ move_w(D1, 0x0069);
  /* 02543E */ lea_fm();
  /* 025444 */ GLUE_JSR_L(025444, 070028);
  /* 02544A */ level_command(0x000A);
  /* 02545A */ lea_fm();
  /* 025460 */ GLUE_JSR_L(025460, 070020);
  /* 025466 */ pop_a3();
  /* 025468 */ push_a3();
  /* 02546A */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));              glue_charge(12);
  /* 02546E */ GLUE_BCC_LOCAL(CC_EQ, one_player);
  /* 025470 */ move_w(D0, 2);
  /* 025474 */ move_w(D7, 1);
  /* 025478 */ lea_fm();
  /* 02547E */ GLUE_JSR_L(02547E, 070018);
  /* 025484 */ move_w(D0, 0x001A);
  /* 025488 */ move_w(D1, 0x0069);
  /* 02548C */ lea_fm();
  /* 025492 */ GLUE_JSR_L(025492, 07002C);
  /* 025498 */ level_command(0x000A);
  /* 0254A8 */ lea_fm();
  /* 0254AE */ GLUE_JSR_L(0254AE, 070024);
one_player:
  /* 0254B4 */ pop_a3();
done:
  /* 0254B6 */ GLUE_RTS(0);
}

// ---------------------------------------------------------------- level senders and the car sound step

// Level $7F on slot 3 of FM channel 0 (slots 0-2 back to the instrument's).
void func_02525C() {
  GLUE_ENTER();
  /* 02525C */ level_command(0x007F);
  /* 02526C */ lea_fm();
  /* 025272 */ GLUE_JSR_L(025272, 070020);
  /* 025278 */ GLUE_RTS(0);
}

// The same for FM channel 1.
void func_02527A() {
  GLUE_ENTER();
  /* 02527A */ level_command(0x007F);
  /* 02528A */ lea_fm();
  /* 025290 */ GLUE_JSR_L(025290, 070024);
  /* 025296 */ GLUE_RTS(0);
}

// Engine silence request (boot, display switch): effects mode outside the demo only.
void func_025298() {
  GLUE_ENTER();
  /* 025298 */ push_sr();
  /* 02529A */ GLUE_HOOK(02529A);
  /* 02529A */ glue_nz<16>(m68k_read16(A3V(sound_mode)));                   glue_charge(12);
  /* 02529E */ GLUE_HOOK(02529E);
  /* 02529E */ GLUE_BCC_LOCAL(CC_NE, done);
  /* 0252A0 */ glue_nz<16>(m68k_read16(A3V(demo_flag)));                    glue_charge(12);
  /* 0252A4 */ GLUE_BCC_LOCAL(CC_NE, done);
  /* 0252A6 */ g_cpu.SR = 0x2700;                                            glue_charge(16);
  /* 0252AA */ push_a3();
  /* 0252AC */ GLUE_BSR_S(0252AC, 02525C);
  /* 0252AE */ pop_a3();
  /* 0252B0 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));              glue_charge(12);
  /* 0252B4 */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 0252B6 */ push_a3();
  /* 0252B8 */ GLUE_BSR_S(0252B8, 02527A);
  /* 0252BA */ pop_a3();
done:
  /* 0252BC */ pop_sr();
  /* 0252BE */ GLUE_RTS(0);
}

// Car sound step: once per race, when the status and position words meet
// the conditions, the level command (in a two-player race to channel 1
// only), the latch, then gate 1 with effect 0.
void func_00DFFA() {
  GLUE_ENTER();
  /* 00DFFA */ glue_nz<16>(m68k_read16(A3V(engine_mute_latch)));            glue_charge(12);
  /* 00DFFE */ GLUE_BCC_LOCAL(CC_NE, done);
  /* 00E002 */ guest_move_d<16>(D0, m68k_read16(A3VO(player1_record, gram::pr_status)));         glue_charge(12);
  /* 00E006 */ guest_move_d<16>(D1, m68k_read16(A3VO(player1_record, gram::pr_race_position)));  glue_charge(12);
  /* 00E00A */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));              glue_charge(12);
  /* 00E00E */ GLUE_BCC_LOCAL(CC_NE, two_players);
  /* 00E010 */ glue_cmp<16>(D0, 2);                                          glue_charge(8);
  /* 00E014 */ GLUE_BCC_LOCAL(CC_NE, done);
  /* 00E018 */ glue_cmp<16>(D1, 10);                                         glue_charge(8);
  /* 00E01C */ GLUE_BCC_LOCAL(CC_GT, done);
  /* 00E020 */ push_a3();
  /* 00E022 */ GLUE_JSR_L(00E022, 02525C);
  /* 00E028 */ pop_a3();
latch:
  /* 00E02A */ m68k_write8(A3V(engine_mute_latch), glue_nz<8>(0xFF));        glue_charge(16);
  /* 00E030 */ move_w(D0, 0);
  /* 00E034 */ GLUE_JMP_L(02511C);
done:
  /* 00E03A */ GLUE_RTS(0);
two_players:
  /* 00E03C */ guest_move_d<16>(D2, m68k_read16(A3VO(player2_record, gram::pr_status)));         glue_charge(12);
  /* 00E040 */ guest_move_d<16>(D3, m68k_read16(A3VO(player2_record, gram::pr_race_position)));  glue_charge(12);
  /* 00E044 */ glue_set<16>(D0, glue_add<16>(D0, D2));                       glue_charge(4);
  /* 00E046 */ glue_cmp<16>(D0, 2);                                          glue_charge(8);
  /* 00E04A */ GLUE_BCC_LOCAL(CC_LE, done);
  /* 00E04E */ glue_cmp<16>(D1, 10);                                         glue_charge(8);
  /* 00E052 */ GLUE_BCC_LOCAL(CC_LE, send_channel1);
  /* 00E054 */ glue_cmp<16>(D3, 10);                                         glue_charge(8);
  /* 00E058 */ GLUE_BCC_LOCAL(CC_GT, done);
send_channel1:
  /* 00E05C */ push_a3();
  /* 00E05E */ GLUE_JSR_L(00E05E, 02527A);
  /* 00E064 */ pop_a3();
  /* 00E066 */ GLUE_BRA_LOCAL(latch);
}

// ---------------------------------------------------------------- pause requests

// Pause begins: the music stopped in music mode; in effects mode outside the
// demo the engine channels silenced. SR and D0.W come back as they were.
void func_025032() {
  GLUE_ENTER();
  /* 025032 */ push_sr();
  /* 025034 */ g_cpu.SR = 0x2700;                                            glue_charge(16);
  /* 025038 */ push_d0w();
  /* 02503A */ GLUE_HOOK(02503A);
  /* 02503A */ glue_nz<16>(m68k_read16(A3V(sound_mode)));                   glue_charge(12);
  /* 02503E */ GLUE_HOOK(02503E);
  /* 02503E */ push_sr();
  /* 025040 */ GLUE_BCC_LOCAL(CC_EQ, effects);
  /* 025042 */ GLUE_JSR_L(025042, 024D04);
effects:
  /* 025048 */ pop_sr();
  /* 02504A */ GLUE_HOOK(02504A);
  /* 02504A */ glue_nz<16>(m68k_read16(A3V(sound_mode)));                   glue_charge(12);
  /* 02504E */ GLUE_HOOK(02504E);
  /* 02504E */ GLUE_BCC_LOCAL(CC_NE, done);
  /* 025050 */ glue_nz<16>(m68k_read16(A3V(demo_flag)));                    glue_charge(12);
  /* 025054 */ GLUE_BCC_LOCAL(CC_NE, done);
  /* 025056 */ push_a3();
  /* 025058 */ GLUE_BSR_W(025058, 02525C);
  /* 02505C */ pop_a3();
  /* 02505E */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));              glue_charge(12);
  /* 025062 */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 025064 */ push_a3();
  /* 025066 */ GLUE_BSR_W(025066, 02527A);
  /* 02506A */ pop_a3();
done:
  /* 02506C */ glue_set<16>(D0, glue_clr());                                 glue_charge(4);
  /* 02506E */ guest_move_d<8>(D0, 0x7F);                                    glue_charge(8);
  /* 025072 */ pop_d0w();
  /* 025074 */ pop_sr();
  /* 025076 */ GLUE_RTS(0);
}

// Pause ends: the race music again in music mode, then the level $0A back
// on channel 0 (and 1) in every mode.
void func_025078() {
  GLUE_ENTER();
  /* 025078 */ push_sr();
  /* 02507A */ g_cpu.SR = 0x2700;                                            glue_charge(16);
  /* 02507E */ push_d0w();
  /* 025080 */ guest_move_d<16>(D0, m68k_read16(A3V(sound_state_a)));       glue_charge(12);
  /* 025084 */ guest_move_d<16>(D0, m68k_read16(A3V(sound_state_c)));       glue_charge(12);
  /* 025088 */ GLUE_HOOK(025088);
  /* 025088 */ glue_nz<16>(m68k_read16(A3V(sound_mode)));                   glue_charge(12);
  /* 02508C */ GLUE_HOOK(02508C);
  /* 02508C */ push_sr();
  /* 02508E */ GLUE_BCC_LOCAL(CC_EQ, effects);
  /* 025090 */ GLUE_BSR_W(025090, 0251F4);
effects:
  /* 025094 */ pop_sr();
  /* 025096 */ push_a3();
  /* 025098 */ level_command(0x000A);
  /* 0250A8 */ lea_fm();
  /* 0250AE */ GLUE_JSR_L(0250AE, 070020);
  /* 0250B4 */ pop_a3();
  /* 0250B6 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));              glue_charge(12);
  /* 0250BA */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 0250BC */ push_a3();
  /* 0250BE */ level_command(0x000A);
  /* 0250CE */ lea_fm();
  /* 0250D4 */ GLUE_JSR_L(0250D4, 070024);
  /* 0250DA */ pop_a3();
done:
  /* 0250DC */ pop_d0w();
  /* 0250DE */ pop_sr();
  /* 0250E0 */ GLUE_RTS(0);
}

// ---------------------------------------------------------------- sound-state words

// Mailbox byte $0084 cleared; D0.W and SR come back as they were.
void func_025018() {
  GLUE_ENTER();
  /* 025018 */ push_sr();
  /* 02501A */ g_cpu.SR = 0x2700;                                            glue_charge(16);
  /* 02501E */ push_d0w();
  /* 025020 */ guest_move_d<16>(D0, m68k_read16(A3V(sound_state_a)));       glue_charge(12);
  /* 025024 */ guest_move_d<16>(D0, m68k_read16(A3V(sound_state_c)));       glue_charge(12);
  /* 025028 */ GLUE_BSR_W(025028, 024D64);
  /* 02502C */ pop_d0w();
  /* 02502E */ pop_sr();
  /* 025030 */ GLUE_RTS(0);
}

// Boot: the engine sound on, the spare word cleared.
void func_025144() {
  GLUE_ENTER();
  /* 025144 */ m68k_read16(A3V(engine_sound_off));
  /* 025144 */ m68k_write16(A3V(engine_sound_off), glue_clr());              glue_charge(16);
  /* 025148 */ m68k_read16(A3V(sound_spare_word));
  /* 025148 */ m68k_write16(A3V(sound_spare_word), glue_clr());              glue_charge(16);
  /* 02514C */ GLUE_RTS(0);
}

// Front end's start: the four sound-state words $7F, $7F, 0, 0.
void func_02514E() {
  GLUE_ENTER();
  /* 02514E */ move_w(D0, 0x007F);
  /* 025152 */ m68k_write16(A3V(sound_state_a), glue_nz<16>(D0));            glue_charge(12);
  /* 025156 */ m68k_write16(A3V(sound_state_b), glue_nz<16>(D0));            glue_charge(12);
  /* 02515A */ move_w(D0, 0);
  /* 02515E */ m68k_write16(A3V(sound_state_c), glue_nz<16>(D0));            glue_charge(12);
  /* 025162 */ m68k_write16(A3V(sound_state_d), glue_nz<16>(D0));            glue_charge(12);
  /* 025166 */ GLUE_RTS(0);
}
