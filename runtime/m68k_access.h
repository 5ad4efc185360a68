// Guest memory access: the six functions every 68000 memory access of the
// game goes through (translated or interpreted), and host peek/poke.
//
// Each guest access, in order:
//   1. watchdog: the 10,000,000th access without a yield ends the process
//   2. bus ring: {address & $FFFFFF, kind} into a 64-entry ring
//   3. access-specific steps; hybrid count += 10; the line budget check
//      (which may yield the game fiber) BEFORE the bus is touched
// Word and long reads detect spinning on one address, byte reads of the Z80
// mailbox ($A01FFD/$A01FFF) detect polling; both turn into yields through
// the coroutine layer's hook.
#pragma once

#include <cstddef>
#include <cstdint>

// Kinds stored in the bus ring.
enum : uint8_t {
  M68K_ACC_R8 = 0,
  M68K_ACC_R16 = 1,
  M68K_ACC_R32 = 2,
  M68K_ACC_W8 = 3,
  M68K_ACC_W16 = 4,
  M68K_ACC_W32 = 5,
};

struct M68kBusRingEntry {
  uint32_t address;  // 24-bit
  uint8_t kind;      // M68K_ACC_*
  uint8_t pad_[3];
};
static_assert(sizeof(M68kBusRingEntry) == 8);

inline constexpr uint32_t kBusRingSize = 64;
inline constexpr uint32_t kWatchdogAccessLimit = 10000000;  // accesses without a yield
inline constexpr uint32_t kPollYieldThreshold = 256;        // spin / Z80-poll streak limit

// Never cleared. One count serves as both: `total` counts every access ever
// recorded, `head` (next entry = head & 63) is its low 32 bits.
struct M68kBusRing {
  M68kBusRingEntry entry[kBusRingSize];
  union {
    uint64_t total;
    uint32_t head;
  };
};
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "head is the low half of total");
extern M68kBusRing g_m68k_bus_ring;

// Poll detectors and the bus-access watchdog counter. Stored in the snapshot
// section "sched"; the detectors are cleared at the start of every frame
// (m68k_poll_reset), the watchdog counter by every yield of the game.
extern uint32_t s_spin_addr;
extern uint32_t s_spin_count;
extern uint32_t s_z80poll_last_addr;
extern uint32_t s_z80poll_streak;
extern uint32_t s_watchdog_counter;

// Where the access layer plugs into the coroutine layer and the crash-report
// service. Every pointer may be null.
struct M68kAccessHooks {
  // The line budget check; called only while the budget is active and not
  // in an interrupt handler. May switch to the main fiber.
  void (*check_cycle_budget)();
  // Yield the game fiber to the main fiber: note the stack with `reason`,
  // set the yield site and switch. Returns 0 when there is no main fiber to
  // switch to (nothing happened), 1 after a switch and resume. Null = never
  // yields.
  int (*yield_to_main)(int yield_site, const char* reason);
  // Writes the crash report for a fatal condition (text, guest address,
  // access kind 0 read / 1 write, frame); null = the text goes to stderr.
  void (*crash_report)(const char* text, uint32_t address, int kind, uint64_t frame);
};
extern M68kAccessHooks g_m68k_access_hooks;

// Yield sites reported through yield_to_main.
enum : int { M68K_YIELD_SPIN = 3, M68K_YIELD_Z80POLL = 4 };

// Test seam: a flat 16 MiB byte-addressed memory that replaces the whole
// memory map (and the instruction fetch view) while installed. Word and long
// accesses are big-endian byte by byte; an odd word or long address is
// counted in `odd_accesses` and performed anyway. The watchdog and the ring
// still run; nothing else of the normal path (no budget, no yields, no
// devices). `written` records the addresses of the first `kWriteLogSize`
// bytes written (write_count keeps counting beyond that).
struct M68kFlatMemory {
  static constexpr size_t kSize = 1u << 24;
  static constexpr size_t kWriteLogSize = 256;
  uint8_t* mem;  // kSize bytes, owned by the installer
  uint64_t odd_accesses;
  uint32_t write_count;
  uint32_t written[kWriteLogSize];
};
extern M68kFlatMemory* g_m68k_flat;  // null on the normal path

// Installs (or with null removes) the flat test memory and recomputes the
// inline path's gate: translated code sees flat memory only when it was
// installed through here (the out-of-line functions test g_m68k_flat itself).
void m68k_install_flat(M68kFlatMemory* flat);

// The out-of-line access functions: every step of every access. Translated
// code reaches them through the inline path of glue_access.h, which serves
// work RAM and ROM itself while g_m68k_fast allows it.
uint32_t m68k_read8(uint32_t address);
uint32_t m68k_read16(uint32_t address);
uint32_t m68k_read32(uint32_t address);
void m68k_write8(uint32_t address, uint32_t value);
void m68k_write16(uint32_t address, uint32_t value);
void m68k_write32(uint32_t address, uint32_t value);

// Fixed-address long writes for the interrupt-trampoline targets; identical
// to m68k_write32 at those addresses.
void m68k_write32_FF01EC(uint32_t value);
void m68k_write32_FFFA00(uint32_t value);

// ---- the inline path's gate
//
// g_m68k_fast says which regions translated code may serve inline: work RAM
// (reads and writes), ROM (reads), the YM2612 ports $A04000-$A04003 (byte
// reads and writes) and the VDP's data and control ports $C00000-$C00007
// (word reads, word and long writes, through the glue_vdp_* functions).
// Clear while flat test memory is installed, while an access trace records,
// and for a region the cartridge-RAM window lies over when it is mapped.
// Recomputed wherever one of those changes (m68k_fast_recompute); 0 until
// the machine is set up.
enum : uint32_t { M68K_FAST_RAM = 1u, M68K_FAST_ROM = 2u, M68K_FAST_YM = 4u, M68K_FAST_VDP = 8u };
extern uint32_t g_m68k_fast;
void m68k_fast_recompute();
// An access trace that wraps the out-of-line functions starts (1) or stops
// (0) recording: while one records, every access takes the out-of-line path.
void m68k_access_trace_set(int on);

// Translated code's accesses of the VDP's data and control ports (word
// reads and writes within $C00000-$C00007, long writes from $C00000 to
// $C00004): every step the out-of-line function takes, in its order, with
// the bus decode left out, since the port is known. Only while the VDP gate
// bit is set (the caller tests it; else it calls the out-of-line function).
uint32_t glue_vdp_read16(uint32_t a);
void glue_vdp_write16(uint32_t a, uint32_t value);
void glue_vdp_write32(uint32_t a, uint32_t value);

// The rest of an access the inline path began (watchdog and ring done, the
// detectors' part done): hybrid count, the budget check with its yield, the
// bus access. Each also serves the cases the inline path leaves out of line.
uint32_t m68k_read8_rest(uint32_t a);
uint32_t m68k_read16_rest(uint32_t a);
uint32_t m68k_read32_rest(uint32_t a);
void m68k_write8_rest(uint32_t a, uint32_t value);
void m68k_write16_rest(uint32_t a, uint32_t value);
void m68k_write32_rest(uint32_t a, uint32_t value);
// Spin detection's yield for the inline path of word and long reads (the
// address just repeated for the 257th time); then the rest of the read.
uint32_t m68k_read16_spin(uint32_t a);
uint32_t m68k_read32_spin(uint32_t a);

// Clears the poll detectors (start of every frame).
void m68k_poll_reset();

// The watchdog's fatal path: crash report, bus ring, exit status 2.
// kind: 0 read, 1 write.
[[noreturn]] void watchdog_check(uint32_t address, int kind);

// Prints the bus ring, oldest first, to stderr.
void dump_bus_ring();

// Host access: no watchdog, ring, hybrid count, budget check or yield.
uint32_t glue_peek8(uint32_t address);
uint32_t glue_peek16(uint32_t address);
uint32_t glue_peek32(uint32_t address);
void glue_poke8(uint32_t address, uint32_t value);
void glue_poke16(uint32_t address, uint32_t value);
void glue_poke32(uint32_t address, uint32_t value);
