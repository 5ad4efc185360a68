// The race vertical handler's stand-in (see race_vblank.h).
#include "guestbench/race_vblank.h"

#include <initializer_list>

#include "guest/guest_ram.h"
#include "runtime/glue_helpers.h"

namespace {

constexpr uint16_t kSaveAll15 = 0xFFFE;  // d0-d7/a0-a6, reversed order for -(A7)
// The same fifteen registers in normal order. Both masks leave out A7: it is bit 0 in the reversed
// order and bit 15 here.
constexpr uint16_t kLoadAll15 = 0x7FFF;

uint8_t rd8(uint32_t a) { return uint8_t(m68k_read8(a)); }

}  // namespace

void gb_race_vblank() {
  GLUE_ENTER();
  g_cpu.A[7] = glue_movem_predec(kSaveAll15, g_cpu.A[7], 1);                 glue_charge(128);
  g_cpu.A[3] = gram::work_base;                                              glue_charge(12);
  m68k_write8(gram::race_vblank_tick, glue_add<8>(rd8(gram::race_vblank_tick), 1)); glue_charge(16);
  m68k_write16(gram::race_vblank_toggle, glue_add<16>(m68k_read16(gram::race_vblank_toggle), 1)); glue_charge(16);
  // The 68000's CLR reads its operand before writing it, so the read is made although its value is
  // dropped.
  m68k_read8(gram::palette_queued); m68k_write8(gram::palette_queued, glue_clr()); glue_charge(16);
  glue_nz<8>(rd8(gram::race_frame_ready));                                   glue_charge(12);
  // Tests the flags glue_nz has just set. The two arms charge the branch differently: 8 cycles
  // when it falls through, 10 when taken.
  if (!glue_cc(CC_EQ)) {
    glue_charge(8);
    m68k_read8(gram::race_frame_ready); m68k_write8(gram::race_frame_ready, glue_clr()); glue_charge(16);
  } else {
    glue_charge(10);
  }
  const bool fading = int16_t(m68k_read16(gram::race_fade_state)) >= 1;     glue_charge(12 + 10);
  const bool queued = rd8(gram::palette_queued) != 0;                       glue_charge(12 + 10);
  // The low byte of the big-endian word, read after the increment above, so the palette work runs
  // when the new count is even.
  const bool odd = (rd8(gram::race_vblank_toggle + 1) & 1) != 0;            glue_charge(16 + 10);
  // A nonzero result leaves at once, without the register restore or the RTE below.
  if (fading && !queued && !odd && glue_call_dyn(0x004922, 0x004928, 0x00665A, 20)) return;
  if (glue_call_dyn(0x00496A, 0x004970, 0x00DB02, 20)) return;
  for (uint32_t rec : {gram::player1_record, gram::player2_record}) {
    m68k_write8(rec + gram::pr_pad_state, glue_nz<8>(rd8(rec + gram::pr_pad_state + 1))); glue_charge(20);
  }
  g_cpu.A[7] = glue_movem_load(kLoadAll15, g_cpu.A[7], 1);                  glue_charge(132);
  GLUE_RTE();
}
