// The music driver's 68000 side: the upload of the Z80 program from ROM into
// Z80 RAM with the Z80 restarted, the bus request, the four mailbox accessors
// (each holds the bus only for its own access), and the six music requests,
// which mask interrupts around their read-compare-send and send nothing when
// the wanted music is already current.
#include "guest/guest_ram.h"
#include "guest/routines.h"
#include "guest/sound/sound.h"
#include "runtime/glue_helpers.h"
#include "guest/regs.h"

namespace {

constexpr uint32_t kBusReq = 0xA11100, kZ80Reset = 0xA11200;
constexpr uint32_t kZ80Ram = 0xA00000;
constexpr uint32_t kDriverImage = 0x02589A;  // 8,192 bytes, copied to Z80 $0000-$1FFF
constexpr uint32_t kMailCommand = 0xA00080;  // music number, or $FF to stop
constexpr uint32_t kMailCurrent = 0xA00081;  // the music in effect (0 after every command)
constexpr uint32_t kMailClear = 0xA00084;
constexpr uint32_t kMailLong = 0xA00087;     // $000F0000, least significant byte first
constexpr uint32_t kRaceMusic = 0x02522A;    // 4 music numbers by (track_index AND 3)

inline uint32_t a3_rel(uint32_t address) { return A3 + (address - gram::ram_base); }

inline void release_bus() {
  m68k_write16(kBusReq, glue_nz<16>(0x0000));                                glue_charge(20);
}
inline void push_sr() {
  A7 -= 2; m68k_write16(A7, g_cpu.SR);                                       glue_charge(14);
}
inline void pop_sr() {
  g_cpu.SR = uint16_t(m68k_read16(A7)); A7 += 2;                             glue_charge(16);
}

}  // namespace

// ---------------------------------------------------------------- bus request and upload

void func_024D9C() {
  GLUE_ENTER();
  /* 024D9C */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D1));                   glue_charge(8);
request:
  /* 024D9E */ m68k_write16(kBusReq, glue_nz<16>(0x0100));                   glue_charge(20);
  for (int i = 0; i < 9; i++) glue_charge(4);                                                  // nop x9
  glue_btst(m68k_read8(kBusReq), 0);                                         glue_charge(20);
  GLUE_BCC_LOCAL(CC_NE, request);  // the request is written again on every pass
  glue_set<16>(D1, glue_nz<16>(m68k_read16(A7))); A7 += 2;                   glue_charge(8);
  GLUE_RTS(0);
}

void func_024C76() {
  GLUE_ENTER();
  // The reset line is released before the bus is requested.
  /* 024C76 */ m68k_write16(kZ80Reset, glue_nz<16>(0x0100));                 glue_charge(20);
  /* 024C7E */ GLUE_BSR_W(024C7E, 024D9C);
  /* 024C82 */ A0 = kDriverImage;                                            glue_charge(8);
  /* 024C86 */ A1 = kZ80Ram;                                                 glue_charge(12);
  /* 024C8C */ glue_set<16>(D7, glue_nz<16>(0x1FFF));                        glue_charge(8);
copy:
  /* 024C90 */ m68k_write8(A1, glue_nz<8>(m68k_read8(A0))); A0 += 1; A1 += 1;  glue_charge(12);
  /* 024C92 */ GLUE_DBRA(7, copy);
  // The long $000F0000 into $0087-$008A, least significant byte first.
  /* 024C96 */ D0 = glue_nz<32>(0x000F0000);                                 glue_charge(12);
  m68k_write8(kMailLong, glue_nz<8>(D0));                                    glue_charge(16);
  D0 = glue_lsr<32>(D0, 8);                                                  glue_charge(24);
  m68k_write8(kMailLong + 1, glue_nz<8>(D0));                                glue_charge(16);
  D0 = glue_lsr<32>(D0, 8);                                                  glue_charge(24);
  m68k_write8(kMailLong + 2, glue_nz<8>(D0));                                glue_charge(16);
  D0 = glue_lsr<32>(D0, 8);                                                  glue_charge(24);
  m68k_write8(kMailLong + 3, glue_nz<8>(D0));                                glue_charge(16);
  // Reset held, bus released while in reset, reset released: the Z80 starts at 0.
  m68k_write16(kZ80Reset, glue_nz<16>(0x0000));                              glue_charge(20);
  release_bus();
  m68k_write16(kZ80Reset, glue_nz<16>(0x0100));                              glue_charge(20);
  GLUE_RTS(0);
}

// ---------------------------------------------------------------- mailbox accessors

void func_024CD4() {
  GLUE_ENTER();
  /* 024CD4 */ GLUE_BSR_W(024CD4, 024D9C);
  /* 024CD8 */ m68k_write8(kMailCommand, glue_nz<8>(D0));                    glue_charge(16);
  m68k_write8(kMailCurrent, glue_nz<8>(0));                                  glue_charge(20);
  release_bus();
  GLUE_RTS(0);
}

void func_024D04() {
  GLUE_ENTER();
  /* 024D04 */ GLUE_BSR_W(024D04, 024D9C);
  /* 024D08 */ m68k_write8(kMailCommand, glue_nz<8>(0xFF));                  glue_charge(20);
  m68k_write8(kMailCurrent, glue_nz<8>(0));                                  glue_charge(20);
  release_bus();
  GLUE_RTS(0);
}

void func_024D22() {
  GLUE_ENTER();
  /* 024D22 */ GLUE_BSR_W(024D22, 024D9C);
  /* 024D26 */ glue_set<8>(D0, glue_nz<8>(m68k_read8(kMailCurrent)));        glue_charge(16);
  release_bus();
  GLUE_RTS(0);
}

void func_024D64() {
  GLUE_ENTER();
  /* 024D64 */ GLUE_BSR_W(024D64, 024D9C);
  /* 024D68 */ m68k_write8(kMailClear, glue_nz<8>(0));                       glue_charge(20);
  release_bus();
  GLUE_RTS(0);
}

// ---------------------------------------------------------------- music requests

// A fixed-number request: read the current byte, send n unless it is current.
#define MUSIC_REQUEST(n, read_site, send_site)                                                 \
  GLUE_ENTER();                                                                                \
  push_sr();                                                                                   \
  g_cpu.SR = 0x2700;                                                         glue_charge(16);  \
  GLUE_BSR_W(read_site, 024D22);                                                               \
  glue_cmp<8>(D0, n);                                                        glue_charge(8);   \
  GLUE_BCC_LOCAL(CC_EQ, current);                                                              \
  glue_set<8>(D0, glue_nz<8>(n));                                            glue_charge(8);   \
  GLUE_BSR_W(send_site, 024CD4);                                                               \
current:                                                                                       \
  pop_sr();                                                                                    \
  GLUE_RTS(0)

void func_025184() { MUSIC_REQUEST(2, 02518A, 025198); }
void func_0251A0() { MUSIC_REQUEST(3, 0251A6, 0251B4); }
void func_0251BC() { MUSIC_REQUEST(6, 0251C2, 0251D0); }
void func_0251D8() { MUSIC_REQUEST(1, 0251DE, 0251EC); }

// The race music: nothing in the demo; stop in effects mode; else the track's
// music from the table unless it is current. The game layer may force
// sound_mode for the one test between the two hook sites.
void func_0251F4() {
  GLUE_ENTER();
  /* 0251F4 */ push_sr();
  /* 0251F6 */ g_cpu.SR = 0x2700;                                            glue_charge(16);
  /* 0251FA */ glue_nz<16>(m68k_read16(a3_rel(gram::demo_flag)));            glue_charge(12);
  /* 0251FE */ GLUE_BCC_LOCAL(CC_NE, done);
  /* 025200 */ GLUE_HOOK(025200);
  /* 025200 */ glue_nz<16>(m68k_read16(a3_rel(gram::sound_mode)));           glue_charge(12);
  /* 025204 */ GLUE_HOOK(025204);
  /* 025204 */ GLUE_BCC_LOCAL(CC_EQ, stop);
  /* 025206 */ GLUE_BSR_W(025206, 024D22);
  /* 02520A */ glue_set<16>(D1, glue_nz<16>(m68k_read16(a3_rel(gram::track_index))));  glue_charge(12);
  /* 02520E */ glue_set<16>(D1, glue_nz<16>(D1 & 3));                        glue_charge(8);
  /* 025212 */ glue_cmp<8>(D0, m68k_read8(kRaceMusic + glue_sext16(D1)));    glue_charge(14);
  /* 025216 */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 025218 */ glue_set<8>(D0, glue_nz<8>(m68k_read8(kRaceMusic + glue_sext16(D1))));  glue_charge(14);
  /* 02521C */ GLUE_BSR_W(02521C, 024CD4);
  /* 025220 */ GLUE_BRA_LOCAL(done);
stop:
  /* 025222 */ GLUE_BSR_W(025222, 024D04);
done:
  /* 025226 */ pop_sr();
  /* 025228 */ GLUE_RTS(0);
}

// The forced-settings race's music: as above with music 6.
void func_02522E() {
  GLUE_ENTER();
  /* 02522E */ push_sr();
  /* 025230 */ g_cpu.SR = 0x2700;                                            glue_charge(16);
  /* 025234 */ glue_nz<16>(m68k_read16(a3_rel(gram::demo_flag)));            glue_charge(12);
  /* 025238 */ GLUE_BCC_LOCAL(CC_NE, done);
  /* 02523A */ GLUE_HOOK(02523A);
  /* 02523A */ glue_nz<16>(m68k_read16(a3_rel(gram::sound_mode)));           glue_charge(12);
  /* 02523E */ GLUE_HOOK(02523E);
  /* 02523E */ GLUE_BCC_LOCAL(CC_EQ, stop);
  /* 025240 */ GLUE_BSR_W(025240, 024D22);
  /* 025244 */ glue_cmp<8>(D0, 6);                                           glue_charge(8);
  /* 025248 */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 02524A */ glue_set<8>(D0, glue_nz<8>(6));                               glue_charge(8);
  /* 02524E */ GLUE_BSR_W(02524E, 024CD4);
  /* 025252 */ GLUE_BRA_LOCAL(done);
stop:
  /* 025254 */ GLUE_BSR_W(025254, 024D04);
done:
  /* 025258 */ pop_sr();
  /* 02525A */ GLUE_RTS(0);
}
