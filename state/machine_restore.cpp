// The shared restore of machine, chip and glue state for snapshots and slot
// files.
#include "state/machine_restore.h"

#include <cstdio>
#include <cstring>

#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/frame.h"
#include "runtime/glue.h"
#include "runtime/machine.h"
#include "runtime/psg.h"
#include "runtime/ym2612.h"
#include "state/snapshot.h"

namespace {

// Copies the live machine, FM, PSG and glue state into flat records with fixed offsets and back
// again. Validity checks are mostly separate from the functions that apply a record: the PSG, FM
// tail and glue restores copy what they are given, so any check has to run before them. The chip
// parts work on slot 0, which is initialised on demand.
constexpr size_t kMachineRecord = sizeof(DuravurMachine);  // 98,872
static_assert(kMachineRecord + 8 == kRestoreMachineSize);
// The first 48 bytes of PsgChip are stored raw; the clock remainder follows as 4 bytes of its own.
constexpr size_t kPsgHead = 48;
static_assert(kPsgHead + 4 == kRestorePsgSize);
// The 18 bytes after the CPU are the frame count (8), two 32-bit counters (4 + 4) and two latch
// flags (1 + 1).
static_assert(sizeof(M68kCpu) + 18 == kRestoreGlueSize);

// The overrun of a Z80 line slice is what the last instruction ran past the
// line's end: below one line. A stored carry outside that would have the frame
// driver run one line for up to 2^31 T-states (or skip millions of lines).
bool line_carry_valid(uint32_t carry) { return carry < kZ80CyclesPerLine; }

YmChip& ym_slot0() {
  YmChip* c = ym2612_chip(0);
  if (!c->initialised) ym2612_init_chip(0);
  return *c;
}
PsgChip& psg_slot0() {
  PsgChip* c = psg_chip(0);
  if (!c->initialised) psg_init_chip(0);
  return *c;
}

}  // namespace

// ---------------------------------------------------------------- machine

int duravur_machine_record_valid(const void* record, size_t len) {
  // A longer buffer is accepted, but only its first kMachineRecord bytes are examined.
  if (!record || len < kMachineRecord) return 0;
  // Static because the record is too large to put on the stack lightly; calls share this copy, so
  // they must not overlap.
  static DuravurMachine s_m;  // a byte copy, read field by field
  std::memcpy(&s_m, record, kMachineRecord);
  const DuravurVdp& v = s_m.vdp;
  for (uint16_t w : v.cram)
    if (w & ~kVdpCramMask) return 0;
  for (uint16_t w : v.vsram)
    if (w & ~kVdpVsramMask) return 0;
  if (v.cmd_pending > 1 || v.code > 0x3F || v.fill_pending > 1 || v.dma_busy > 1) return 0;
  const DuravurBus& b = s_m.bus;
  // The cartridge-RAM window must lie inside its buffer.
  if (b.sram_size > kSramMaxSize || b.sram_enabled > 1 || b.sram_mapped > 1) return 0;
  // The window's end is inclusive: 0x200000 to 0x203FFF needs a size of 0x4000. The sum is done in
  // 64 bits so that the + 1 cannot wrap. A disabled window's bounds are not compared.
  if (b.sram_enabled &&
      (b.sram_size == 0 || b.sram_end < b.sram_start || uint64_t(b.sram_end) - b.sram_start + 1 != b.sram_size))
    return 0;
  if (b.z80_bank > 0x1FF || b.z80b_bank > 0x1FF) return 0;
  if (b.z80_busreq > 1 || b.z80_reset > 1 || b.z80b_busreq > 1 || b.z80b_reset > 1) return 0;
  if (b.pad_six_button[0] > 1 || b.pad_six_button[1] > 1) return 0;
  for (const Z80Cpu& z : s_m.z80)
    if (z.interrupt_mode > 2 || z.enabled > 1 || !line_carry_valid(z.line_cycle_carry)) return 0;
  return 1;
}

// The part must hold kRestoreMachineSize bytes. The stream is opened for reading only, so the
// const_cast never leads to a write. Returns 0 when the part is null or the stream cannot be
// opened, otherwise the loader's own result.
int duravur_restore_machine(const uint8_t* part) {
  if (!part) return 0;
  // The machine step reads the part as the stream it was written as.
  FILE* f = fmemopen(const_cast<uint8_t*>(part), kRestoreMachineSize, "rb");
  if (!f) return 0;
  const int ok = machine_load_state(f);
  std::fclose(f);
  return ok;
}

void duravur_machine_record_store(void* out) {
  uint8_t* o = static_cast<uint8_t*>(out);
  // The whole machine is copied first and fields are then blanked in the copy, so the running
  // machine keeps its pointers.
  std::memcpy(o, &g_machine, kMachineRecord);
  // This offset is relative to DuravurVdp alone, so it is right only while vdp is the first member
  // of DuravurMachine.
  std::memset(o + offsetof(DuravurVdp, dma_read), 0, 32);
  std::memset(o + offsetof(DuravurMachine, bus) + offsetof(DuravurBus, vdp), 0, sizeof(void*));
  // Clears everything in front of cycles in both Z80 records, so a field moved ahead of cycles
  // would no longer be stored.
  for (int i = 0; i < 2; ++i)
    std::memset(o + offsetof(DuravurMachine, z80) + i * sizeof(Z80Cpu), 0, offsetof(Z80Cpu, cycles));
}

int duravur_restore_stall_valid(uint32_t stored) {
  // Read as signed, so a stored 0xFFFFFFFF becomes -1 and is refused.
  const int32_t stall = int32_t(stored);
  return stall >= 0 && stall <= kRestoreMaxPendingStall;
}

// ---------------------------------------------------------------- YM2612

void duravur_ym_tail_store(const YmChip& c, uint8_t* out) {
  // Tail layout, 20 bytes: remainder at 0, filter_x at 4 and 8, filter_y at 12 and 16.
  rb_put32(out, c.clock_remainder);
  for (int s = 0; s < 2; ++s) {
    rb_put32(out + 4 + 4 * s, uint32_t(c.filter_x[s]));
    rb_put32(out + 12 + 4 * s, uint32_t(c.filter_y[s]));
  }
}

int duravur_ym_tail_valid(const uint8_t* tail) {
  if (!tail || rb_get32(tail) >= kYmMasterPerFrame) return 0;
  for (int i = 0; i < 4; ++i) {
    // Offsets 4 to 16 cover both filter pairs; each is stored in 32 bits but must fit a signed
    // 16-bit sample.
    const int32_t v = int32_t(rb_get32(tail + 4 + 4 * i));
    if (v < -32768 || v > 32767) return 0;
  }
  return 1;
}

void duravur_ym_tail_apply(YmChip& c, const uint8_t* tail) {
  c.clock_remainder = rb_get32(tail);
  for (int s = 0; s < 2; ++s) {
    c.filter_x[s] = int32_t(rb_get32(tail + 4 + 4 * s));
    c.filter_y[s] = int32_t(rb_get32(tail + 12 + 4 * s));
  }
}

int duravur_restore_fm_check(const uint8_t* chip_state, size_t len, const uint8_t* tail) {
  return duravur_ym_tail_valid(tail) && duravur_chip_state_check(chip_state, len);
}

int duravur_restore_fm(const uint8_t* chip_state, size_t len, const uint8_t* tail) {
  // The tail is applied only after the chip state was accepted. Its ranges are not tested here;
  // duravur_restore_fm_check does that.
  if (!duravur_chip_state_apply(chip_state, len)) return 0;
  duravur_ym_tail_apply(ym_slot0(), tail);
  return 1;
}

// ---------------------------------------------------------------- PSG

void duravur_psg_part_store(uint8_t* out) {
  const PsgChip& c = psg_slot0();
  std::memcpy(out, &c, kPsgHead);
  rb_put32(out + kPsgHead, c.clock_remainder);
}

int duravur_restore_psg_check(const uint8_t* part) {
  return part && duravur_psg_head_valid(part) && rb_get32(part + kPsgHead) < kPsgMasterPerTick;
}

void duravur_restore_psg(const uint8_t* part) {
  PsgChip& c = psg_slot0();
  // Beyond these 48 bytes only the clock remainder is replaced; other PsgChip fields keep their
  // current values.
  std::memcpy(&c, part, kPsgHead);
  c.clock_remainder = rb_get32(part + kPsgHead);
}

// ---------------------------------------------------------------- glue

void duravur_glue_store(uint8_t* o) {
  std::memcpy(o, &g_cpu, sizeof g_cpu);
  // These offsets follow the CPU's raw bytes and must match those in duravur_restore_glue.
  rb_put64(o + 76, g_frame_count);
  rb_put32(o + 84, g_cycle_accumulator);
  rb_put32(o + 88, g_vblank_threshold);
  o[92] = s_own_vint_latched ? 1 : 0;
  o[93] = s_own_hint_latched ? 1 : 0;
}

void duravur_restore_glue(const uint8_t* g) {
  std::memcpy(&g_cpu, g, sizeof g_cpu);
  g_frame_count = rb_get64(g + 76);
  g_cycle_accumulator = rb_get32(g + 84);
  g_vblank_threshold = rb_get32(g + 88);
  // Any nonzero byte counts as latched, so the flag ends up exactly 0 or 1.
  s_own_vint_latched = g[92] ? 1 : 0;
  s_own_hint_latched = g[93] ? 1 : 0;
}
