// Guest memory access functions, host peek/poke and the bus-access watchdog.
#include "runtime/m68k_access.h"

#include <cstdio>
#include <cstdlib>

#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/glue.h"
#include "runtime/machine.h"

// Carries each 68000 access of the game to the bus, and gives the host a separate way to peek and
// poke guest memory. A guest access first passes the watchdog and the ring, then turns to flat
// test memory if that is installed; otherwise it runs its detector, is charged, and ends in a gbus
// or VDP call. The _rest functions hold that last part, so a caller that has done the first steps
// itself can join there. Detector streaks and the watchdog counter are shared by all these
// functions, and the region gate must be recomputed whenever flat memory, tracing or the
// cartridge-RAM window changes.
M68kBusRing g_m68k_bus_ring;
uint32_t s_spin_addr;
uint32_t s_spin_count;
uint32_t s_z80poll_last_addr;
uint32_t s_z80poll_streak;
uint32_t s_watchdog_counter;
M68kAccessHooks g_m68k_access_hooks;
M68kFlatMemory* g_m68k_flat;
uint32_t g_m68k_fast;

namespace {
int s_access_traced;
}

namespace {

constexpr uint32_t kZ80BusReq = 0xA11100;
constexpr uint32_t kMailboxA = 0xA01FFD;
constexpr uint32_t kMailboxB = 0xA01FFF;
constexpr uint32_t kYmPortFirst = 0xA04000, kYmPortLast = 0xA04003;
constexpr uint32_t kVdpPortFirst = 0xC00000, kVdpPortLast = 0xC00007;

inline DuravurBus* bus() { return &g_machine.bus; }

// Watchdog and ring, the first two steps of every guest access.
inline void access_prologue(uint32_t address, uint8_t kind) {
  // Tested before the count goes up: at 9,999,999 this access is the 10,000,000th. The call does
  // not return, so the fatal access is not in the ring and its address reaches the report only as
  // the argument. The write test relies on the read kinds being numbered below the write kinds.
  if (s_watchdog_counter == kWatchdogAccessLimit - 1) [[unlikely]]
    watchdog_check(address, kind >= M68K_ACC_W8 ? 1 : 0);
  s_watchdog_counter += 1;
  M68kBusRing& r = g_m68k_bus_ring;
  // The mask works as a modulus because the ring size is a power of two: with total at 64 the slot
  // is 0 again, and the oldest entry is overwritten.
  M68kBusRingEntry& e = r.entry[r.head & (kBusRingSize - 1)];
  e.address = address & 0xFFFFFF;
  e.kind = kind;
  r.total += 1;  // and so head
}

// Hybrid count and the line budget check; any yield happens here, before
// the access touches the machine. While the slice's deadline is open the
// check that finds budget left is the one compare of the inline path's slice
// lane, without the call; a spent slice or another hook is called.
inline void charge_and_check_budget() {
  // Charged once per access whatever its width, so a long that makes two bus accesses still costs
  // 10 here.
  g_hybrid_cycle_counter += 10;
  NativeRegisterBudget& b = g_native_register_budget;
  const uint32_t c = g_audio_cycle_counter;
  if (c < b.deadline) {
    b.audio_mark = c;
    s_main_cpu_stalls = 0;
    return;
  }
  if (b.active && !b.in_irq)
    if (void (*hook)() = g_m68k_access_hooks.check_cycle_budget) hook();
}

inline bool in_budgeted_slice() {
  const NativeRegisterBudget& b = g_native_register_budget;
  return b.active && !b.in_irq;
}

// The spin detector's yield, after the streak passed its limit.
void spin_yield() {
  // Only a yield that really switched is counted. The streak restarts either way while the address
  // is kept, so it takes another 257 reads of the same address to get here again.
  if (g_m68k_access_hooks.yield_to_main && g_m68k_access_hooks.yield_to_main(M68K_YIELD_SPIN, "spin-read"))
    g_spin_yields += 1;
  s_spin_count = 0;
}

// Spin detection of word and long reads.
inline void spin_detect(uint32_t a) {
  // Reads inside an interrupt handler neither count nor yield, and they break the streak of the
  // code they interrupted. The cleared address 0 needs no special case: a first read of address 0
  // takes the branch below and counts from 0 to 1, as a new address would.
  if (g_native_register_budget.in_irq) {
    s_spin_addr = 0;
    s_spin_count = 0;
  } else if (a == s_spin_addr) {
    s_spin_count += 1;
    if (s_spin_count > kPollYieldThreshold) spin_yield();
  } else {
    s_spin_addr = a;
    s_spin_count = 1;
  }
}

// ---- flat test memory ------------------------------------------------------

inline uint8_t flat_get(uint32_t a) { return g_m68k_flat->mem[a & 0xFFFFFF]; }
inline void flat_put(uint32_t a, uint8_t v) {
  M68kFlatMemory* f = g_m68k_flat;
  a &= 0xFFFFFF;
  // The log stops at its size but the count goes on, so a reader of the log must limit itself to
  // the smaller of the two.
  if (f->write_count < M68kFlatMemory::kWriteLogSize) f->written[f->write_count] = a;
  f->write_count += 1;
  f->mem[a] = v;
}
uint32_t flat_read(uint32_t a, int bytes) {
  if (bytes > 1 && (a & 1)) g_m68k_flat->odd_accesses += 1;
  uint32_t v = 0;
  // Each byte address is masked on its own, so a long read at $FFFFFF takes its other three bytes
  // from $000000 to $000002.
  for (int i = 0; i < bytes; i++) v = (v << 8) | flat_get(a + uint32_t(i));
  return v;
}
void flat_write(uint32_t a, uint32_t v, int bytes) {
  if (bytes > 1 && (a & 1)) g_m68k_flat->odd_accesses += 1;
  // Highest byte first: a word $1234 at $100 shifts by 8, then by 0, and stores $12 at $100 and
  // $34 at $101.
  for (int i = 0; i < bytes; i++) flat_put(a + uint32_t(i), uint8_t(v >> (8 * (bytes - 1 - i))));
}

inline bool in_sram_window(const DuravurBus* b, uint32_t a) {
  return b->sram_enabled && b->sram_mapped && a >= b->sram_start && a <= b->sram_end;
}

}  // namespace

// ---- reads -------------------------------------------------------------------

uint32_t m68k_read16(uint32_t address) {
  access_prologue(address, M68K_ACC_R16);
  const uint32_t a = address & 0xFFFFFF;
  if (g_m68k_flat) [[unlikely]]
    return flat_read(a, 2);
  if (a == kZ80BusReq) {
    // Here the bus is read before the budget check, so after a yield the caller still gets the
    // word sampled before it. This path also leaves the spin streak as it was.
    uint32_t w = gbus_read16(bus(), kZ80BusReq);
    charge_and_check_budget();
    return w;
  }
  spin_detect(a);
  return m68k_read16_rest(a);
}

uint32_t m68k_read32(uint32_t address) {
  access_prologue(address, M68K_ACC_R32);
  const uint32_t a = address & 0xFFFFFF;
  if (g_m68k_flat) [[unlikely]]
    return flat_read(a, 4);
  spin_detect(a);
  return m68k_read32_rest(a);
}

uint32_t m68k_read8(uint32_t address) {
  access_prologue(address, M68K_ACC_R8);
  const uint32_t a = address & 0xFFFFFF;
  if (g_m68k_flat) [[unlikely]]
    return flat_read(a, 1);
  if (a == kZ80BusReq) {
    uint32_t w = gbus_read16(bus(), kZ80BusReq);
    g_hybrid_cycle_counter += 10;
    // A byte read of this register ends a mailbox streak, as a byte read of another address does.
    s_z80poll_last_addr = 0;
    s_z80poll_streak = 0;
    const NativeRegisterBudget& b = g_native_register_budget;
    if (b.active && !b.in_irq && g_m68k_access_hooks.check_cycle_budget)
      g_m68k_access_hooks.check_cycle_budget();
    // The register's address is even, so its byte is the high half of the word.
    return w >> 8;
  }
  if (a == kMailboxA || a == kMailboxB) {
    // Outside a budgeted slice, and in an interrupt handler, the mailbox reads as 0 with no bus
    // access, no charge and no streak.
    if (!in_budgeted_slice()) return 0;
    if (a == s_z80poll_last_addr) {
      s_z80poll_streak += 1;
      // The first 256 reads in a row of one mailbox each yield and then read the bus; from the
      // 257th on the answer is 0 without either, until a byte read elsewhere or m68k_poll_reset
      // breaks the streak. Alternating between the two mailboxes restarts it at 1 each time.
      if (s_z80poll_streak > kPollYieldThreshold) {
        g_z80poll_fallback_hits += 1;
        return 0;
      }
    } else {
      s_z80poll_last_addr = a;
      s_z80poll_streak = 1;
    }
    g_z80poll_yields += 1;
    if (g_m68k_access_hooks.yield_to_main)
      g_m68k_access_hooks.yield_to_main(M68K_YIELD_Z80POLL, "z80-poll");
  } else {
    s_z80poll_last_addr = 0;
    s_z80poll_streak = 0;
  }
  return m68k_read8_rest(a);
}

uint32_t m68k_read16_rest(uint32_t a) {
  charge_and_check_budget();
  return gbus_read16(bus(), a);
}

uint32_t m68k_read32_rest(uint32_t a) {
  charge_and_check_budget();
  // The high word is read first, and the second address wraps within 24 bits: a long at $FFFFFE
  // takes its low word from $000000.
  uint32_t hi = gbus_read16(bus(), a);
  return (hi << 16) | gbus_read16(bus(), (a + 2) & 0xFFFFFF);
}

uint32_t m68k_read8_rest(uint32_t a) {
  charge_and_check_budget();
  // The bus is asked for the whole even word, so a device sees a word read. From $1234 the even
  // address gives $12 and the odd one $34.
  uint32_t w = gbus_read16(bus(), a & 0xFFFFFE);
  return (a & 1) ? (w & 0xFF) : (w >> 8);
}

uint32_t m68k_read16_spin(uint32_t a) {
  spin_yield();
  return m68k_read16_rest(a);
}

uint32_t m68k_read32_spin(uint32_t a) {
  spin_yield();
  return m68k_read32_rest(a);
}

// ---- writes ------------------------------------------------------------------

void m68k_write16(uint32_t address, uint32_t value) {
  access_prologue(address, M68K_ACC_W16);
  const uint32_t a = address & 0xFFFFFF;
  if (g_m68k_flat) [[unlikely]]
    return flat_write(a, value, 2);
  m68k_write16_rest(a, value);
}

void m68k_write16_rest(uint32_t a, uint32_t value) {
  charge_and_check_budget();
  gbus_write16(bus(), a, uint16_t(value));
}

void m68k_write32(uint32_t address, uint32_t value) {
  access_prologue(address, M68K_ACC_W32);
  const uint32_t a = address & 0xFFFFFF;
  if (g_m68k_flat) [[unlikely]]
    return flat_write(a, value, 4);
  m68k_write32_rest(a, value);
}

void m68k_write32_rest(uint32_t a, uint32_t value) {
  charge_and_check_budget();
  // High word first, an order that matters where the target is a device and not memory.
  gbus_write16(bus(), a, uint16_t(value >> 16));
  gbus_write16(bus(), (a + 2) & 0xFFFFFF, uint16_t(value));
}

void m68k_write32_FF01EC(uint32_t value) { m68k_write32(0xFF01EC, value); }
void m68k_write32_FFFA00(uint32_t value) { m68k_write32(0xFFFA00, value); }

void m68k_write8(uint32_t address, uint32_t value) {
  access_prologue(address, M68K_ACC_W8);
  const uint32_t a = address & 0xFFFFFF;
  const uint8_t v = uint8_t(value);
  if (g_m68k_flat) [[unlikely]]
    return flat_write(a, v, 1);
  m68k_write8_rest(a, v);
}

void m68k_write8_rest(uint32_t a, uint32_t value) {
  charge_and_check_budget();
  // The routed flag is what sets the game's byte stores apart from glue_poke8, which passes only
  // the window flag.
  gbus_store8(bus(), a, uint8_t(value), GBUS_STORE_ROUTED | GBUS_STORE_WINDOW_FIRST);
}

// ---- the VDP ports of translated code ----------------------------------------------

namespace {

// The bus's store of a word at a data or control port, then the stall a DMA
// it started costs.
inline void vdp_port_store(uint32_t a, uint16_t w) {
  if (DuravurVdp* v = bus()->vdp) {
    // Bit 2 of the address picks the port: $C00000 and $C00002 are data, $C00004 and $C00006
    // control.
    if (a & 4)
      gvdp_control_write(v, w);
    else
      gvdp_data_write(v, w);
  }
  gvdp_charge_stall();
}

}  // namespace

uint32_t glue_vdp_read16(uint32_t a) {
  access_prologue(a, M68K_ACC_R16);
  spin_detect(a);
  charge_and_check_budget();
  DuravurVdp* v = bus()->vdp;
  if (!v) return 0xFFFF;
  return (a & 4) ? gvdp_status_read(v) : gvdp_data_read(v);
}

void glue_vdp_write16(uint32_t a, uint32_t value) {
  access_prologue(a, M68K_ACC_W16);
  charge_and_check_budget();
  vdp_port_store(a, uint16_t(value));
}

void glue_vdp_write32(uint32_t a, uint32_t value) {
  access_prologue(a, M68K_ACC_W32);
  charge_and_check_budget();
  // Each half is a full port store with its own stall, so a DMA started by the first word is
  // charged before the second is stored. A long at $C00004 puts both words in the control port, as
  // a + 2 still has bit 2 set.
  vdp_port_store(a, uint16_t(value >> 16));
  vdp_port_store(a + 2, uint16_t(value));
}

// ---- the inline path's gate ------------------------------------------------------

void m68k_fast_recompute() {
  // Built in a local and stored once at the end, so the gate never shows a half-made value.
  uint32_t fast = 0;
  if (!g_m68k_flat && !s_access_traced) {
    fast = M68K_FAST_RAM | M68K_FAST_ROM | M68K_FAST_YM | M68K_FAST_VDP;
    const DuravurBus* b = bus();
    if (b->sram_enabled && b->sram_mapped) {
      // The window decodes before ROM, work RAM and the Z80 area (the
      // 68000's stores take it first too): a region it overlaps goes out of
      // line while it is mapped.
      if (b->sram_start <= 0x3FFFFF) fast &= ~M68K_FAST_ROM;
      // One compare is enough here because the region tested runs to the top of the address space,
      // as ROM's starts at its bottom. The port ranges lie in between and need both ends compared.
      if (b->sram_end >= 0xFF0000) fast &= ~M68K_FAST_RAM;
      if (b->sram_start <= kYmPortLast && b->sram_end >= kYmPortFirst) fast &= ~M68K_FAST_YM;
      if (b->sram_start <= kVdpPortLast && b->sram_end >= kVdpPortFirst) fast &= ~M68K_FAST_VDP;
    }
  }
  g_m68k_fast = fast;
  // The slice lane's deadline says the work-RAM gate is open.
  if (!(fast & M68K_FAST_RAM)) glue_budget_close();
}

void m68k_install_flat(M68kFlatMemory* flat) {
  // Must follow the assignment, since the recompute reads the pointer to decide the gate.
  g_m68k_flat = flat;
  m68k_fast_recompute();
}

void m68k_access_trace_set(int on) {
  s_access_traced = on ? 1 : 0;
  m68k_fast_recompute();
}

// ---- detectors, watchdog, ring -------------------------------------------------

void m68k_poll_reset() {
  s_spin_addr = 0;
  s_spin_count = 0;
  s_z80poll_last_addr = 0;
  s_z80poll_streak = 0;
}

void watchdog_check(uint32_t address, int kind) {
  char text[96];
  std::snprintf(text, sizeof text, "watchdog: %u bus accesses without yield", kWatchdogAccessLimit);
  if (g_m68k_access_hooks.crash_report)
    g_m68k_access_hooks.crash_report(text, address & 0xFFFFFF, kind, g_frame_count);
  else
    std::fprintf(stderr, "%s (address $%06X, %s, frame %llu)\n", text, address & 0xFFFFFF,
                 kind ? "write" : "read", static_cast<unsigned long long>(g_frame_count));
  // The ring goes to stderr even when a crash-report hook took the text, and it is flushed before
  // the process ends.
  dump_bus_ring();
  std::fflush(stderr);
  std::exit(2);
}

void dump_bus_ring() {
  static constexpr const char* kNames[] = {"R8", "R16", "R32", "W8", "W16", "W32"};
  const M68kBusRing& r = g_m68k_bus_ring;
  const uint32_t n = r.total < kBusRingSize ? uint32_t(r.total) : kBusRingSize;
  std::fprintf(stderr, "\n  Bus ring (last %u of %llu accesses):\n", n,
               static_cast<unsigned long long>(r.total));
  for (uint32_t i = 0; i < n; i++) {
    // Starts n entries behind the next free slot. With 70 recorded, n is 64 and the first index is
    // 6, the oldest kept; with 3 recorded it is 0. The unsigned wrap is harmless because 64
    // divides 2 to the 32nd.
    const M68kBusRingEntry& e = r.entry[(r.head + i - n) & (kBusRingSize - 1)];
    const char* name = e.kind < 6 ? kNames[e.kind] : "??";
    std::fprintf(stderr, "    [%2u] %s $%06X\n", i, name, e.address);
  }
}

// ---- host access ---------------------------------------------------------------

uint32_t glue_peek16(uint32_t address) { return gbus_peek16(address & 0xFFFFFF); }

uint32_t glue_peek8(uint32_t address) {
  const uint32_t a = address & 0xFFFFFF;
  const DuravurBus* b = &g_machine.bus;
  // Only $A00000 to $A01FFF pass both tests, so $A01FFD reads z80_ram[$1FFD] directly; the rest of
  // the area falls through to the word peek.
  if (a >= 0xA00000 && a <= 0xA0FFFF && (a & 0xE000) == 0) return b->z80_ram[a & 0x1FFF];
  if (in_sram_window(b, a)) return b->sram[(a - b->sram_start) % kSramMaxSize];
  uint32_t w = gbus_peek16(a & 0xFFFFFE);
  return (a & 1) ? (w & 0xFF) : (w >> 8);
}

uint32_t glue_peek32(uint32_t address) {
  // The second address needs no mask here, as glue_peek16 masks its own.
  return (glue_peek16(address) << 16) | glue_peek16(address + 2);
}

// Host pokes stand outside the race-sound routing: Z80 RAM is always the
// main Z80's. A byte decodes the cartridge-RAM window before the Z80 area as
// the 68000's byte store does; a word takes the Z80 area first.
void glue_poke8(uint32_t address, uint32_t value) {
  gbus_store8(bus(), address, uint8_t(value), GBUS_STORE_WINDOW_FIRST);
}

void glue_poke16(uint32_t address, uint32_t value) { gbus_store16(bus(), address, uint16_t(value), 0); }

void glue_poke32(uint32_t address, uint32_t value) {
  glue_poke16(address, value >> 16);
  glue_poke16(address + 2, value & 0xFFFF);
}
