// The effect engine's entry table at $070000: twelve entries four bytes
// apart, each a BRA; the first eight reach a stub that loads the target into
// A1 and jumps through it, the last four reach the command routines right
// behind the stubs. The command routines store per-channel override bytes for
// the FM part; they change no register and write nothing to the chips.
#include "guest/routines.h"
#include "guest/sound/sound.h"
#include "runtime/glue_helpers.h"
#include "guest/regs.h"

// ---------------------------------------------------------------- entries

void func_070000() { GLUE_ENTER(); GLUE_BRA(070030); }  // sample player upload
void func_070004() { GLUE_ENTER(); GLUE_BRA(070038); }  // sample player command
void func_070008() { GLUE_ENTER(); GLUE_BRA(070040); }  // PSG silence
void func_07000C() { GLUE_ENTER(); GLUE_BRA(070048); }  // PSG start
void func_070010() { GLUE_ENTER(); GLUE_BRA(070050); }  // PSG tick
void func_070014() { GLUE_ENTER(); GLUE_BRA(070058); }  // FM stop all
void func_070018() { GLUE_ENTER(); GLUE_BRA(070060); }  // FM reset
void func_07001C() { GLUE_ENTER(); GLUE_BRA(070068); }  // FM tick
void func_070020() { GLUE_ENTER(); GLUE_BRA(070070); }
void func_070024() { GLUE_ENTER(); GLUE_BRA(07008A); }
void func_070028() { GLUE_ENTER(); GLUE_BRA(0700A4); }
void func_07002C() { GLUE_ENTER(); GLUE_BRA(0700B6); }

// ---------------------------------------------------------------- stubs: A1 holds the target on arrival

#define SFX_STUB(target)                                                                       \
  GLUE_ENTER();                                                                                \
  A1 = 0x##target;                                                           glue_charge(12);  \
  GLUE_TAIL(8, 0, target)

void func_070030() { SFX_STUB(0700C8); }
void func_070038() { SFX_STUB(07018A); }
void func_070040() { SFX_STUB(0708E0); }
void func_070048() { SFX_STUB(07090E); }
void func_070050() { SFX_STUB(07092C); }
void func_070058() { SFX_STUB(0709FC); }
void func_070060() { SFX_STUB(070A12); }
void func_070068() { SFX_STUB(070AC0); }

// ---------------------------------------------------------------- commands

namespace {

constexpr uint16_t kSaveD0D1 = 0xC000, kLoadD0D1 = 0x0003;  // MOVEM.L D0-D1 (predecrement list reversed)

// The four total-level overrides of a channel from D0.B-D3.B (slots 0-3).
void tl_overrides(uint32_t slot0) {
  GLUE_ENTER();
  A7 = glue_movem_predec(kSaveD0D1, A7, 1);                                  glue_charge(24);
  m68k_write8(A4 + slot0, glue_nz<8>(D0));                                   glue_charge(12);
  m68k_write8(A4 + slot0 + 6, glue_nz<8>(D1));                               glue_charge(12);
  m68k_write8(A4 + slot0 + 12, glue_nz<8>(D2));                              glue_charge(12);
  m68k_write8(A4 + slot0 + 18, glue_nz<8>(D3));                              glue_charge(12);
  A7 = glue_movem_load(kLoadD0D1, A7, 1);                                    glue_charge(28);
  GLUE_RTS(0);
}

// The frequency overrides of a channel: D0.B block/F-number high, D1.B F-number low.
void freq_overrides(uint32_t hi, uint32_t lo) {
  GLUE_ENTER();
  A7 = glue_movem_predec(kSaveD0D1, A7, 1);                                  glue_charge(24);
  m68k_write8(A4 + hi, glue_nz<8>(D0));                                      glue_charge(12);
  m68k_write8(A4 + lo, glue_nz<8>(D1));                                      glue_charge(12);
  A7 = glue_movem_load(kLoadD0D1, A7, 1);                                    glue_charge(28);
  GLUE_RTS(0);
}

}  // namespace

void func_070070() { tl_overrides(108); }
void func_07008A() { tl_overrides(109); }
void func_0700A4() { freq_overrides(102, 96); }
void func_0700B6() { freq_overrides(103, 97); }
