// cosim_state_hash and its components, and the frame-buffer hash.
#include "state/state_hash.h"

#include <cstring>
#include <vector>

#include "runtime/bus.h"
#include "runtime/chipwrite.h"
#include "runtime/cpu.h"
#include "runtime/glue.h"
#include "runtime/machine.h"
#include "runtime/psg.h"
#include "runtime/ym2612.h"
#include "state/snapshot.h"

// Reduces the emulated machine, and separately the displayed picture, to 64-bit values. Each
// component helper starts its own Fnv, feeds it one part of the global machine state and returns
// the sum. cosim_state_hash first sees that both sound chips are set up, then runs the helpers and
// folds their results together. The order and width of the values fed in are part of the result,
// so moving or widening a field changes the hash. Two helpers keep static scratch buffers, so the
// state hash must not run on two threads at once.
FramebufView (*g_framebuf_active_view)();

namespace {

constexpr uint64_t kFnvStandardStart = 0xCBF29CE484222325ull;

// FNV-1a 64 accumulator; multi-byte values little-endian at their width.
struct Fnv {
  uint64_t h = kStateHashSeed;
  void bytes(const void* data, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * kFnv64Prime;
  }
  void u8(uint8_t v) { h = (h ^ v) * kFnv64Prime; }
  // The bytes are taken by shifts, so the host's byte order does not matter: 0x1234 feeds 0x34,
  // then 0x12.
  void u16(uint16_t v) {
    u8(uint8_t(v));
    u8(uint8_t(v >> 8));
  }
  void u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) u8(uint8_t(v >> (8 * i)));
  }
  void u64(uint64_t v) {
    for (int i = 0; i < 8; ++i) u8(uint8_t(v >> (8 * i)));
  }
};

uint64_t hash_cpu() {
  Fnv f;
  for (uint32_t d : g_cpu.D) f.u32(d);
  for (uint32_t a : g_cpu.A) f.u32(a);
  f.u16(g_cpu.SR);
  f.u32(g_cpu.USP);
  return f.h;
}

uint64_t hash_sched() {
  Fnv f;
  f.u32(g_audio_cycle_counter);
  f.u32(g_68k_stamp_rebase);
  f.u32(s_own_vint_latched);
  f.u32(s_own_hint_latched);
  f.u32(g_machine.master_clock);
  f.u32(g_machine.z80[0].line_cycle_carry);
  return f.h;
}

uint64_t hash_z80() {
  const Z80Cpu& z = g_machine.z80[0];
  Fnv f;
  f.u64(z.cycles);
  // The names in one braced list must share a type or the loop does not compile. Widening them all
  // together would still compile, and the loop variable would then cut the values short.
  for (uint16_t w : {z.pc, z.sp, z.ix, z.iy, z.mem_ptr}) f.u16(w);
  for (uint8_t b : {z.a, z.b, z.c, z.d, z.e, z.h, z.l, z.alt_a, z.alt_b, z.alt_c, z.alt_d, z.alt_e, z.alt_h, z.alt_l,
                    z.alt_f, z.i, z.r})
    f.u8(b);
  f.u8(z80_get_f(&z));
  f.u8(z.iff_delay);
  f.u8(z.interrupt_mode);
  f.u8(z.int_data);
  f.u8(z.state);
  return f.h;
}

uint64_t hash_bus() {
  const DuravurBus& b = g_machine.bus;
  Fnv f;
  f.u32(b.z80_bank);
  uint32_t after_bank;
  std::memcpy(&after_bank, b.pad0_, 4);
  f.u32(after_bank);
  f.u8(b.z80_busreq);
  f.u8(b.z80_reset);
  f.u8(b.z80_reset_edge);
  f.u16(b.pad_buttons[0]);
  f.u16(b.pad_buttons[1]);
  f.bytes(b.pad_six_button, 13);  // six-button flags, TH counts and latches, I/O registers, version
  f.u32(b.sram_start);
  f.u32(b.sram_end);
  f.u32(b.sram_size);
  f.u8(b.sram_enabled);
  f.u8(b.sram_mapped);
  // A size outside 1 to kSramMaxSize adds only the window fields above, so the read never goes
  // beyond that limit.
  if (b.sram_size >= 1 && b.sram_size <= kSramMaxSize) f.bytes(b.sram, b.sram_size);
  return f.h;
}
// The 13-byte read above runs across several neighbouring fields and has to end where sram begins;
// adding or resizing a field between them stops the build here.
static_assert(offsetof(DuravurBus, sram) - offsetof(DuravurBus, pad_six_button) == 13);

uint64_t hash_vdp() {
  const DuravurVdp& v = g_machine.vdp;
  Fnv f;
  f.bytes(v.vram, sizeof v.vram);
  for (uint16_t w : v.cram) f.u16(w);
  for (uint16_t w : v.vsram) f.u16(w);
  f.bytes(v.reg, sizeof v.reg);
  f.u8(v.cmd_pending);
  f.u8(v.code);
  f.u16(v.addr);
  f.u8(v.reserved);
  f.u8(v.vblank);
  f.u8(v.hblank_toggle);
  f.u8(v.dma_busy);
  f.u8(v.sprite_overflow);
  f.u8(v.collision);
  f.u8(v.vint_pending);
  f.u16(v.hint_counter);
  f.u16(v.vcounter);
  f.u8(v.fill_pending);
  return f.h;
}

uint64_t hash_ym() {
  static std::vector<uint8_t> s_blob;
  Fnv f;
  ym2612_save_blob(0, &s_blob);
  f.bytes(s_blob.data(), s_blob.size());
  const YmChip& c = *ym2612_chip(0);
  f.u32(c.clock_remainder);
  // The cast keeps the bit pattern: -1 feeds four 0xFF bytes.
  for (int32_t v : c.filter_x) f.u32(uint32_t(v));
  for (int32_t v : c.filter_y) f.u32(uint32_t(v));
  return f.h;
}

uint64_t hash_psg() {
  const PsgChip& c = *psg_chip(0);
  Fnv f;
  for (uint16_t p : c.period) f.u16(p);
  f.bytes(c.pad0_, sizeof c.pad0_);
  for (int32_t k : c.counter) f.u32(uint32_t(k));
  f.bytes(c.output, sizeof c.output);
  f.bytes(c.atten, sizeof c.atten);
  f.u8(c.noise_ctrl);
  f.u32(uint32_t(c.noise_counter));
  f.u16(c.noise_shift);
  f.u8(c.noise_toggle);
  f.u8(c.noise_out);
  f.u8(c.latch);
  f.bytes(c.pad1_, sizeof c.pad1_);
  f.u32(uint32_t(c.filter_prev_out));
  f.u32(uint32_t(c.filter_prev_in));
  f.u32(c.clock_remainder);
  return f.h;
}

uint64_t hash_chip_writes() {
  static std::vector<ChipWriteEvent> s_events;
  const size_t n = chipwrite_pending();
  s_events.resize(n);
  const size_t got = chipwrite_peek(s_events.data(), n);
  Fnv f;
  // The count goes in first, so an empty queue still feeds eight zero bytes. The events follow
  // field by field, which keeps any struct padding out of the hash.
  f.u64(got);
  for (size_t i = 0; i < got; ++i) {
    f.u32(s_events[i].stamp);
    f.u8(s_events[i].port);
    f.u8(s_events[i].value);
  }
  return f.h;
}

}  // namespace

uint64_t cosim_fnv_u64(uint64_t h, uint64_t v) {
  for (int i = 0; i < 8; ++i) h = (h ^ uint8_t(v >> (8 * i))) * kFnv64Prime;
  return h;
}

uint64_t cosim_state_hash(StateHashParts* parts) {
  if (!ym2612_chip(0)->initialised) ym2612_init_chip(0);
  if (!psg_chip(0)->initialised) psg_init_chip(0);
  StateHashParts p;
  p.cpu = hash_cpu();
  p.sched = hash_sched();
  Fnv ram;
  ram.bytes(g_ram, kRamSize);
  p.ram = ram.h;
  p.z80 = hash_z80();
  Fnv z80_ram;
  z80_ram.bytes(g_machine.bus.z80_ram, kZ80RamSize);
  p.z80_ram = z80_ram.h;
  p.bus = hash_bus();
  p.vdp = hash_vdp();
  p.ym = hash_ym();
  p.psg = hash_psg();
  p.chip_writes = hash_chip_writes();
  // Starts again from the seed and folds the component hashes, not the raw state, so one differing
  // component can be found through `parts` and also changes the total.
  uint64_t h = kStateHashSeed;
  for (uint64_t c : {p.cpu, p.sched, p.ram, p.z80, p.z80_ram, p.bus, p.vdp, p.ym, p.psg, p.chip_writes})
    h = cosim_fnv_u64(h, c);
  if (parts) *parts = p;
  return h;
}

uint64_t framebuf_hash(const uint32_t* pixels, int stride, int width, int height) {
  uint64_t h = kFnvStandardStart;
  // A picture that cannot be read gives the bare start value, the same as an empty one.
  if (!pixels || width <= 0 || height <= 0 || stride < width) return h;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = reinterpret_cast<const uint8_t*>(pixels + size_t(y) * size_t(stride));
    // Only the visible pixels count: with width 320 and stride 512, 1280 bytes of a row are hashed
    // and the 768 after them are skipped.
    for (size_t i = 0; i < size_t(width) * 4; ++i) h = (h ^ row[i]) * kFnv64Prime;
  }
  return h;
}

uint64_t framebuf_active_hash() {
  if (!g_framebuf_active_view) return kFnvStandardStart;
  const FramebufView v = g_framebuf_active_view();
  return framebuf_hash(v.pixels, v.stride, v.width, v.height);
}
