// Guest bench: fixture machine, translated and interpreted runs, comparison.
#include "guestbench/guestbench.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "guestbench/gb_timing.h"
#include "runtime/chipwrite.h"
#include "runtime/dispatch.h"
#include "runtime/glue.h"
#include "runtime/glue_helpers.h"
#include "runtime/m68k_access.h"
#include "runtime/m68k_decode.h"
#include "runtime/m68k_exec.h"
#include "runtime/machine.h"

// These hold a test's own code, which may capture state; GameSpec takes plain function pointers,
// so the static forwarders below call through them. An empty one does nothing. gb_reset leaves all
// four in place, while gb_setup_cart clears g_gb_hook.
std::function<int(uint32_t)> g_gb_hook;
std::function<void()> g_gb_vblank;
std::function<void()> g_gb_hblank;
std::function<void()> g_gb_entry;

// Baselines that gb_reset takes. The instruction counter is not zeroed there, so gb_insns has to
// subtract its value at the reset.
static uint64_t s_insn_base;
static uint32_t s_cycle_base;
// Bounds both interpreter loops, so a routine that never returns ends as a failure instead of
// hanging the test.
inline constexpr uint64_t kGbInterpLimit = 10000000;

int (*g_gb_hook_forward)(uint32_t pc);

// The test's hook is asked first, and a non-zero answer ends the search; the forward hook sees
// only the addresses it left unanswered.
static int gb_hook_fn(uint32_t pc) {
  const int seen = g_gb_hook ? g_gb_hook(pc) : 0;
  if (seen) return seen;
  return g_gb_hook_forward ? g_gb_hook_forward(pc) : 0;
}
static void gb_vblank_fn() {
  if (g_gb_vblank) g_gb_vblank();
}
static void gb_hblank_fn() {
  if (g_gb_hblank) g_gb_hblank();
}
static void gb_entry_fn() {
  if (g_gb_entry) g_gb_entry();
}

GameSpec gb_game_spec() {
  GameSpec s{};
  s.title = "Guest bench";
  s.abbreviation = "GB";
  s.interpreter_floor = 1;
  s.entry = &gb_entry_fn;
  s.vblank = &gb_vblank_fn;
  s.hblank = &gb_hblank_fn;
  s.instruction_hook = &gb_hook_fn;
  return s;
}

namespace {
// A handful at most: a linear scan is cheaper than a tree on every direct call.
std::vector<DispatchEntry> s_overrides;
std::map<uint32_t, uint32_t> s_entries;
bool s_counting = true;
}  // namespace

// Must stay non-zero while entries are counted or an override exists, since glue_bench_callee
// serves both.
uint8_t g_glue_bench_watch = 1;

// Keeps one entry per 24-bit target: a second override of the same address replaces the first.
void gb_override(uint32_t target, GuestFn fn) {
  target &= 0xFFFFFF;
  auto it = std::find_if(s_overrides.begin(), s_overrides.end(), [&](const DispatchEntry& e) { return e.address == target; });
  if (it == s_overrides.end()) it = s_overrides.insert(it, {target, fn});
  it->fn = fn;
  g_glue_bench_watch = 1;
}

void gb_count_entries(bool on) {
  s_counting = on;
  g_glue_bench_watch = on || !s_overrides.empty();
}

// The target is matched as given, while overrides are stored and counts are looked up with 24-bit
// addresses, so callers must pass it already masked. An overridden call is still counted under its
// target.
GuestFn glue_bench_callee(uint32_t target, GuestFn fn) {
  if (s_counting) s_entries[target] += 1;  // off in the benchmarks: no map work in their calls
  for (const DispatchEntry& e : s_overrides)
    if (e.address == target) return e.fn;
  return fn;
}

uint32_t gb_entry_count(uint32_t address) {
  const auto it = s_entries.find(address & 0xFFFFFF);
  return it == s_entries.end() ? 0 : it->second;
}

// Drops overrides and counts as well as machine state, so a test installs its doubles after this
// call. The CPU starts in supervisor mode with interrupts masked (SR $2700) and its stack at
// $FFFE00.
void gb_reset() {
  s_overrides.clear();
  s_entries.clear();
  s_counting = true;
  g_glue_bench_watch = 1;
  duravur_machine_power_on();
  m68k_busview_install();
  memset(&g_cpu, 0, sizeof g_cpu);
  g_cpu.SR = 0x2700;
  g_cpu.A[7] = 0xFFFE00;
  memset(g_ram, 0, sizeof g_ram);
  chipwrite_clear();
  g_native_register_budget = NativeRegisterBudget{0, 0, 0, 1, 0, 0};
  // Has to follow the assignment of the whole budget, which would overwrite the mark.
  g_native_register_budget.insn_mark = g_native_insn_count;
  g_vantor_native_frame = nullptr;
  g_split_sp_popped = 0;
  g_rte_pending_ptr = &s_rte_real;
  s_rte_real = 0;
  s_rte_dummy = 0;
  g_cycle_accumulator = 0;
  g_audio_cycle_counter = 0;
  g_68k_stamp_rebase = 0;
  // Taken after the counters are set, so that gb_insns and gb_cycles start from zero.
  s_insn_base = g_native_insn_count;
  s_cycle_base = g_audio_cycle_counter;
  glue_install_access_hooks();
}

bool gb_load_cart(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::vector<uint8_t> rom((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Clearing first keeps a shorter image from leaving the previous cart's bytes behind it; a
  // longer one is cut at the buffer's size.
  memset(g_rom, 0, kRomBufferSize);
  memcpy(g_rom, rom.data(), rom.size() < kRomBufferSize ? rom.size() : kRomBufferSize);
  return !rom.empty();
}

void gb_use_table(const DispatchEntry* table, uint32_t count) { vantor_set_dispatch_table(table, count); }
void gb_use_hook_sites(const uint32_t* sites, uint32_t count) { vantor_set_hook_sites(sites, count); }

// When the cart does not load, this returns before the table, hooks or machine are touched. Hook
// sites and overrides belong after it, as it clears both.
bool gb_setup_cart(const char* path, const DispatchEntry* table, uint32_t count) {
  if (!gb_load_cart(path)) return false;
  gb_use_table(table, count);
  gb_use_hook_sites(nullptr, 0);
  g_gb_hook = nullptr;
  gb_reset();
  return true;
}

void gb_seed_registers(uint32_t seed, uint32_t sp, uint16_t sr) {
  // Gives each register its own value, so that a mixed-up register shows in the comparison. With
  // seed 2, D0 is $02020202, D1 $13131313, A0 $00FF3002 and A1 $00FF3102.
  for (int i = 0; i < 8; i++) g_cpu.D[i] = seed * 0x01010101u + uint32_t(i) * 0x11111111u;
  for (int i = 0; i < 7; i++) g_cpu.A[i] = 0x00FF3000u + uint32_t(i) * 0x100u + seed;
  g_cpu.A[7] = sp;
  g_cpu.SR = sr;
}

void gb_ram8(uint32_t a, uint8_t v) { g_ram[a & 0xFFFF] = v; }
// Stores big-endian as the 68000 does, wrapping within the 64 KB: $1234 at $FFFFFF puts $12 in the
// last byte and $34 in the first.
void gb_ram16(uint32_t a, uint16_t v) {
  g_ram[a & 0xFFFF] = uint8_t(v >> 8);
  g_ram[(a + 1) & 0xFFFF] = uint8_t(v);
}
void gb_ram32(uint32_t a, uint32_t v) {
  gb_ram16(a, uint16_t(v >> 16));
  gb_ram16(a + 2, uint16_t(v));
}
void gb_rom16(uint32_t a, uint16_t v) {
  // The mask wraps addresses correctly only while kRomBufferSize is a power of two.
  a &= kRomBufferSize - 1;
  g_rom[a] = uint8_t(v >> 8);
  g_rom[(a + 1) & (kRomBufferSize - 1)] = uint8_t(v);
}
void gb_rom32(uint32_t a, uint32_t v) {
  gb_rom16(a, uint16_t(v >> 16));
  gb_rom16(a + 2, uint16_t(v));
}
uint16_t gb_peek_ram16(uint32_t a) { return uint16_t((g_ram[a & 0xFFFF] << 8) | g_ram[(a + 1) & 0xFFFF]); }

// The return address goes first and SR below it, the order in which RTE pops them. From $FFFE00
// the address lands at $FFFDFC and SR at $FFFDFA. Returning to the sentinel is what ends an
// interpreted gb_enter.
void gb_push_exception_frame(uint16_t sr) {
  g_cpu.A[7] -= 4;
  gb_ram32(g_cpu.A[7], kGbSentinel);
  g_cpu.A[7] -= 2;
  gb_ram16(g_cpu.A[7], sr);
}

// Interprets from PC until it reaches the sentinel. Hook sites answered
// non-zero return as RTS does.
static int interp_until_sentinel() {
  for (uint64_t n = 0; n < kGbInterpLimit; n++) {
    const uint32_t pc = g_cpu.PC & 0xFFFFFF;
    if (pc == kGbSentinel) return 0;
    // Asked before decoding, so an answered site runs no instruction and this loop charges nothing
    // for it.
    if (glue_is_hook_site(pc) && glue_hook(pc)) {
      g_cpu.PC = m68k_read32(g_cpu.A[7]) & 0xFFFFFF;
      g_cpu.A[7] += 4;
      continue;
    }
    DecodedInsn insn;
    m68k_decode(pc, &insn);
    // Worked out before exec_one, because the time can depend on registers and flags the
    // instruction itself changes, such as a shift count or a DBcc condition.
    const int table = gb_table_timing() ? gb_table_cycles(&insn) : 0;
    s_illegal_ea = 0;
    uint32_t next = 0;
    const int st = exec_one(&insn, &next);
    if (st) return st;
    if (s_illegal_ea) return 1;
    g_cpu.PC = next & 0xFFFFFF;
    gb_interp_charge(&insn, table);
  }
  // The limit ran out before the sentinel was reached.
  return 4;
}

// The caller must have pushed the return address already. Unlike interp_until_sentinel, this loop
// asks no hook sites.
void gb_run_interpreted(uint32_t address) {
  // Until the routine's RTS pops the caller's return address.
  const uint32_t ret = m68k_read32(g_cpu.A[7]) & 0xFFFFFF;
  const uint32_t done_sp = g_cpu.A[7] + 4;
  g_cpu.PC = address & 0xFFFFFF;
  for (uint64_t n = 0; n < kGbInterpLimit; n++) {
    const uint32_t pc = g_cpu.PC & 0xFFFFFF;
    // The stack pointer is checked too, so passing the return address at another stack depth, as
    // in a nested call, does not end the run.
    if (pc == ret && g_cpu.A[7] == done_sp) return;
    DecodedInsn insn;
    m68k_decode(pc, &insn);
    const int table = gb_table_timing() ? gb_table_cycles(&insn) : 0;
    s_illegal_ea = 0;
    uint32_t next = 0;
    if (exec_one(&insn, &next) || s_illegal_ea) break;
    g_cpu.PC = next & 0xFFFFFF;
    gb_interp_charge(&insn, table);
  }
  fprintf(stderr, "gb_run_interpreted: $%06X did not return\n", unsigned(address & 0xFFFFFF));
}

// Only the interpreted mode can report a failure status; the translated one returns 0.
int gb_call(uint32_t address, GbMode mode) {
  if (mode == GB_INTERPRETED) {
    glue_push_return(kGbSentinel);
    g_cpu.PC = address & 0xFFFFFF;
    return interp_until_sentinel();
  }
  glue_call_dyn(0, kGbSentinel, address, 0);
  g_cpu.PC = kGbSentinel;
  return 0;
}

// Pushes no return address: the stack must already hold the frame the entry's RTE pops, as
// gb_push_exception_frame builds it.
int gb_enter(uint32_t address, GbMode mode) {
  if (mode == GB_INTERPRETED) {
    g_cpu.PC = address & 0xFFFFFF;
    return interp_until_sentinel();
  }
  vantor_call_addr(address);
  *g_rte_pending_ptr = 0;  // the entry's RTE ends here, as the interrupt glue does
  return 0;
}

GbState gb_capture() {
  GbState s;
  s.cpu = g_cpu;
  s.ram.assign(g_ram, g_ram + kRamSize);
  const DuravurVdp& v = g_machine.vdp;
  s.vram.assign(v.vram, v.vram + sizeof v.vram);
  s.cram.assign(v.cram, v.cram + 64);
  s.vsram.assign(v.vsram, v.vsram + 40);
  s.vdp_reg.assign(v.reg, v.reg + 24);
  s.z80_ram.assign(g_machine.bus.z80_ram, g_machine.bus.z80_ram + kZ80RamSize);
  std::vector<ChipWriteEvent> ev(chipwrite_pending());
  // Shrinks the list to the number of events actually copied. Of each, only port, value and origin
  // are kept for comparison.
  ev.resize(chipwrite_peek(ev.data(), ev.size()));
  for (const ChipWriteEvent& e : ev) s.chip_writes.push_back({e.port, e.value, e.origin});
  return s;
}

template <typename T>
static void diff_bytes(std::string& out, const char* what, const std::vector<T>& a, const std::vector<T>& b,
                       uint32_t base) {
  // Counts every difference but prints the first eight: with 20, eight lines and a total follow.
  // The printed address is base plus the element's index.
  int shown = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); i++) {
    if (a[i] == b[i]) continue;
    if (shown++ < 8) {
      char line[96];
      snprintf(line, sizeof line, "%s[$%06X]: %X vs %X\n", what, unsigned(base + i), unsigned(a[i]), unsigned(b[i]));
      out += line;
    }
  }
  if (shown > 8) out += std::string(what) + ": " + std::to_string(shown) + " differences in all\n";
}

// An empty result means the states match. PC is not compared.
std::string gb_diff(const GbState& a, const GbState& b) {
  std::string out;
  char line[96];
  for (int i = 0; i < 8; i++) {
    if (a.cpu.D[i] != b.cpu.D[i]) {
      snprintf(line, sizeof line, "D%d: $%08X vs $%08X\n", i, a.cpu.D[i], b.cpu.D[i]);
      out += line;
    }
    if (a.cpu.A[i] != b.cpu.A[i]) {
      snprintf(line, sizeof line, "A%d: $%08X vs $%08X\n", i, a.cpu.A[i], b.cpu.A[i]);
      out += line;
    }
  }
  if (a.cpu.SR != b.cpu.SR) {
    snprintf(line, sizeof line, "SR: $%04X vs $%04X\n", a.cpu.SR, b.cpu.SR);
    out += line;
  }
  if (a.cpu.USP != b.cpu.USP) out += "USP differs\n";
  diff_bytes(out, "ram", a.ram, b.ram, 0xFF0000);
  diff_bytes(out, "vram", a.vram, b.vram, 0);
  diff_bytes(out, "cram", a.cram, b.cram, 0);
  diff_bytes(out, "vsram", a.vsram, b.vsram, 0);
  diff_bytes(out, "vdp_reg", a.vdp_reg, b.vdp_reg, 0);
  diff_bytes(out, "z80_ram", a.z80_ram, b.z80_ram, 0);
  if (a.chip_writes != b.chip_writes)
    out += "chip writes differ (" + std::to_string(a.chip_writes.size()) + " vs " +
           std::to_string(b.chip_writes.size()) + ")\n";
  return out;
}

static std::string hex_address(uint32_t address) {
  char b[8];
  snprintf(b, sizeof b, "%06X", address & 0xFFFFFF);
  return b;
}

// Setup runs once before each mode and must build the same state both times. In the report the
// interpreted value stands on the left.
std::string gb_differential(uint32_t address, const std::function<void()>& setup, bool enter) {
  // Both runs charge interpreted instructions by the timing tables, so that
  // the totals compare (unless the routine is exempt, gb_timing.cpp).
  const bool timed = gb_cycles_compared(address);
  gb_set_table_timing(timed);
  std::string fail;
  gb_reset();
  setup();
  const int si = enter ? gb_enter(address, GB_INTERPRETED) : gb_call(address, GB_INTERPRETED);
  if (si) fail += "interpreter status " + std::to_string(si) + "\n";
  const GbState interp = gb_capture();
  // Read before the second gb_reset, which zeroes the cycle counter.
  const uint32_t interp_cycles = gb_cycles();
  gb_reset();
  setup();
  if (enter)
    gb_enter(address, GB_TRANSLATED);
  else
    gb_call(address, GB_TRANSLATED);
  gb_set_table_timing(false);
  if (*g_rte_pending_ptr != 0) fail += "unwind counter left at " + std::to_string(*g_rte_pending_ptr) + "\n";
  const GbState native = gb_capture();
  if (timed && gb_cycles() != interp_cycles)
    fail += "cycles from $" + hex_address(address) + ": " + std::to_string(interp_cycles) +
            " (listing, timing tables) vs " + std::to_string(gb_cycles()) + " (translated)\n";
  return fail + gb_diff(interp, native);
}

uint64_t gb_insns() { return g_native_insn_count - s_insn_base; }
uint32_t gb_cycles() { return g_audio_cycle_counter - s_cycle_base; }

// Call it after gb_reset, which replaces the budget and zeroes the accumulator.
void gb_refuse_spans() {
  g_native_register_budget.active = 1;
  g_native_register_budget.cycles_left = 0;
  g_cycle_accumulator = 300000;
  g_vblank_threshold = 400000;
}

// Leaves cycles_left and the accumulator as gb_refuse_spans set them.
void gb_allow_spans() {
  g_native_register_budget.active = 0;
  g_vblank_threshold = kVblankThresholdDefault;
}
