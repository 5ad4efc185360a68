// Guest bench: runs one guest routine on a fixture machine, translated or on
// the interpreter, and compares the outcomes (registers, flags, memory, VDP
// memories and registers, chip writes; never PC). gb_differential also
// compares the cycles charged, the listing's as the timing tables give them
// (gb_timing.h), unless the routine is on the exemption list there.
//
//   gb_reset(); gb_load_cart(kCart_NAME_path); gb_use_table(kTable, n);
//   std::string d = gb_differential(0x001000, [] { gb_ram16(0xFF0000, 5); g_cpu.D[1] = 3; });
//   EXPECT_EQ(d, "");
//
// A test program defines g_game_spec with gb_game_spec() so that the hook,
// interrupt and entry members reach the bench's settable functions.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/cpu.h"
#include "runtime/game_record.h"
#include "runtime/glue_helpers.h"

// Return address pushed by gb_call (and put in exception frames): the run ends
// when the routine returns to it.
inline constexpr uint32_t kGbSentinel = 0x000FF0;

enum GbMode { GB_TRANSLATED = 0, GB_INTERPRETED = 1 };

struct GbChipWrite {
  uint8_t port, value, origin;
  bool operator==(const GbChipWrite&) const = default;
};

// Everything a run is compared on.
struct GbState {
  M68kCpu cpu;
  std::vector<uint8_t> ram;
  std::vector<uint8_t> vram;
  std::vector<uint16_t> cram, vsram;
  std::vector<uint8_t> vdp_reg;
  std::vector<uint8_t> z80_ram;
  std::vector<GbChipWrite> chip_writes;
};

// Power-on machine, zeroed registers, RAM and counters, no frames, no budget.
// Keeps the loaded ROM.
void gb_reset();
// Loads a cartridge image into the ROM buffer; false when it cannot be read.
bool gb_load_cart(const char* path);
// The dispatch table and hook sites of the bench (sorted by address).
void gb_use_table(const DispatchEntry* table, uint32_t count);
void gb_use_hook_sites(const uint32_t* sites, uint32_t count);
// A listing cartridge with its dispatch table, no hook sites and no hook, on
// a power-on machine; false when the cartridge cannot be read.
bool gb_setup_cart(const char* path, const DispatchEntry* table, uint32_t count);
// Registers with distinct values from `seed` (Dn = seed * $01010101 +
// n * $11111111, An = $FF3000 + n * $100 + seed for A0-A6), then A7 and SR.
void gb_seed_registers(uint32_t seed, uint32_t sp, uint16_t sr);

// Fixture pokes (guest byte order; ROM pokes go straight into the buffer).
void gb_ram8(uint32_t address, uint8_t v);
void gb_ram16(uint32_t address, uint16_t v);
void gb_ram32(uint32_t address, uint32_t v);
void gb_rom16(uint32_t address, uint16_t v);
void gb_rom32(uint32_t address, uint32_t v);
uint16_t gb_peek_ram16(uint32_t address);
// Pushes an exception frame (PC = kGbSentinel, then SR) for gb_enter.
void gb_push_exception_frame(uint16_t sr);

// Runs the routine at address as a subroutine (return address kGbSentinel
// pushed, removed when it returns). 0 on success; else the interpreter's
// status (or 4: the interpreter ran past its instruction limit).
int gb_call(uint32_t address, GbMode mode);
// Runs the routine at address as an entered handler/continuation (nothing
// pushed): until its RTE or RTS reaches kGbSentinel.
int gb_enter(uint32_t address, GbMode mode);

GbState gb_capture();
// Human-readable differences, "" when equal.
std::string gb_diff(const GbState& a, const GbState& b);
// Runs setup then the routine on the interpreter, captures; runs setup then
// the routine translated, captures; returns gb_diff of the two (plus any
// failed run, plus the two cycle totals when they differ and the routine is
// not exempt). `enter` selects gb_enter instead of gb_call.
std::string gb_differential(uint32_t address, const std::function<void()>& setup, bool enter = false);

// Settable game-record functions.
extern std::function<int(uint32_t)> g_gb_hook;  // instruction hook (null: 0)
// Hook observer and forwarding: g_gb_hook sees every PC the guest asks the
// instruction hook about; when it answers 0, the forward (when set: a game
// layer's hook, for instance) gives the answer.
extern int (*g_gb_hook_forward)(uint32_t pc);
extern std::function<void()> g_gb_vblank;       // vertical-interrupt handler
extern std::function<void()> g_gb_hblank;       // horizontal-interrupt handler
extern std::function<void()> g_gb_entry;        // the game fiber's entry
// A game record whose function members forward to the settable ones above.
GameSpec gb_game_spec();

// Cycles and instructions charged since the last gb_reset.
uint64_t gb_insns();
uint32_t gb_cycles();

// An active slice with nothing left (as when a frame's budget is spent), so
// that translated routines refuse their register spans; and back to no slice.
void gb_refuse_spans();
void gb_allow_spans();

// Test builds of the guest code consult these when a translated routine calls
// or tails into another: the double stands in for the callee at target until
// gb_reset. (Callees reached through the dispatcher are swapped with
// gb_use_table instead.)
void gb_override(uint32_t target, GuestFn fn);
// A double for gb_override that hands the call to the dispatcher, so that the
// callee at Address runs from the cartridge image on the interpreter (or from
// the bench's table), also once a translation of it exists:
//   gb_override(0x004430, gb_via_dispatcher<0x004430>);
template <uint32_t Address>
void gb_via_dispatcher() {
  glue_tail(g_split_sp_popped, Address, nullptr);
}

// A double for gb_override that runs the routine at Address from the
// cartridge image on the bench's interpreter until its RTS returns to the
// caller (charged as the interpreted run charges it), whatever the dispatch
// table holds and also without the interpreter floor:
//   gb_override(0x00A43C, gb_interpreted<0x00A43C>);
void gb_run_interpreted(uint32_t address);
template <uint32_t Address>
void gb_interpreted() {
  gb_run_interpreted(Address);
}

// Per-routine entry counts: how often the translated routine at address was
// entered through a direct call or a known tail (the calls test builds route
// through the override check) since the last gb_reset. Entries through the
// dispatcher (interrupts, forwarding stubs, computed calls) are not counted.
uint32_t gb_entry_count(uint32_t address);
// Counting on (the default, and again after gb_reset) or off; doubles are
// consulted either way. The benchmarks turn it off.
void gb_count_entries(bool on);
