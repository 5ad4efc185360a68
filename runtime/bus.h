// The 68000's 24-bit address space: one record and the functions every guest
// memory access ends in. A word bus: reads return 16 bits, byte reads take
// one half of the word at the even address. Unmapped reads return $FFFF,
// unmapped writes are dropped.
//
// Memory map, in decode order:
//   read                                   write
//   cartridge-RAM window (when mapped)     work RAM $FF0000-$FFFFFF
//   ROM $000000-$3FFFFF                    cartridge-RAM window
//   work RAM $FF0000-$FFFFFF               $A130F0 window switch
//   VDP $C00000-$C0000F                    ROM (dropped)
//   Z80 RAM $A00000-$A01FFF                VDP $C00000-$C0000F
//   YM2612 status $A02000-$A05FFF          PSG $C00010-$C00017
//   I/O $A10000-$A1001F                    Z80 RAM, YM2612 $A04000-$A04003
//   Z80 bus request $A11100                I/O $A10000-$A1001F
//   Z80 reset $A11200                      $A11100, $A11200
//
// Sound-chip writes are not applied here: each becomes a timestamped entry of
// the chip-write ring. Only the YM2612's port-side state (address latch,
// timer B, status) is kept at once, in a YmPortState.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/chipwrite.h"
#include "runtime/cpu.h"

struct DuravurVdp;
struct SimInput;

// Port-side state of one YM2612 (24 bytes, stored inside DuravurBus).
struct YmPortState {
  uint8_t addr_latch[2];   // 0  register address last written to port 0 / port 2
  uint8_t timer_b_value;   // 2  last value of register $26
  uint8_t timer_control;   // 3  last value of register $27
  uint8_t status;          // 4  bit 1 timer B overflowed, bit 0 timer A (never set)
  uint8_t timer_b_running; // 5
  uint8_t pad_[2];         // 6
  uint64_t next_expiry;    // 8  absolute master-clock time of the next overflow
  uint64_t period;         // 16 (256 - timer_b_value) x 16,128; 0 until first set
};
static_assert(sizeof(YmPortState) == 24);
static_assert(offsetof(YmPortState, status) == 4);
static_assert(offsetof(YmPortState, timer_b_running) == 5);
static_assert(offsetof(YmPortState, next_expiry) == 8);
static_assert(offsetof(YmPortState, period) == 16);

inline constexpr uint64_t kYmTimerBTick = 16128;  // master clocks per timer B step

inline constexpr size_t kZ80RamSize = 8192;
inline constexpr size_t kSramMaxSize = 16384;

// Second member of DuravurMachine, saved byte for byte: a stored format.
// Multi-byte fields are host little-endian.
struct DuravurBus {
  DuravurVdp* vdp;                // 0     host pointer, re-installed after every load
  uint8_t z80_ram[kZ80RamSize];   // 8     main Z80 RAM ($A00000-$A01FFF)
  uint32_t z80_bank;              // 8200  main Z80 bank register (9 bits)
  uint8_t pad0_[4];               // 8204
  uint8_t z80_busreq;             // 8208  1 = the 68000 holds the bus (Z80 stopped)
  uint8_t z80_reset;              // 8209  reset line as last written: 1 running, 0 held
  uint8_t z80_reset_edge;         // 8210  set when reset goes 1 -> 0; frame driver consumes it
  uint8_t z80b_ram[kZ80RamSize];  // 8211  second Z80's RAM
  uint8_t pad1_;                  // 16403
  uint32_t z80b_bank;             // 16404
  uint8_t z80b_busreq;            // 16408
  uint8_t z80b_reset;             // 16409
  uint8_t z80b_reset_edge;        // 16410
  uint8_t pad2_[5];               // 16411
  YmPortState ym;                 // 16416 port-side state of the main YM2612
  uint16_t pad_buttons[2];        // 16440 ports 1 and 2, SimInput bit order, 1 = pressed
  uint8_t pad_six_button[2];      // 16444
  uint8_t pad_th_count[2];        // 16446 TH falling edges this frame, saturating at 255
  uint8_t pad_last_th[2];         // 16448 TH of the last data write: $40 or 0
  uint8_t io_data[3];             // 16450 data registers: port 1, port 2, expansion
  uint8_t io_ctrl[3];             // 16453 control registers
  uint8_t io_version;             // 16456 start-up sets $80
  uint8_t sram[kSramMaxSize];     // 16457 cartridge RAM
  uint8_t pad3_[3];               // 32841
  uint32_t sram_start;            // 32844 first guest address of the window
  uint32_t sram_end;              // 32848 last guest address (inclusive)
  uint32_t sram_size;             // 32852 1 to 16,384
  uint8_t sram_enabled;           // 32856 the cartridge declares cartridge RAM
  uint8_t sram_mapped;            // 32857 bit 0 of the last write to $A130F0/$A130F1
  uint8_t pad4_[6];               // 32858
};
static_assert(sizeof(DuravurBus) == 32864);
static_assert(offsetof(DuravurBus, z80_ram) == 8);
static_assert(offsetof(DuravurBus, z80_bank) == 8200);
static_assert(offsetof(DuravurBus, z80_busreq) == 8208);
static_assert(offsetof(DuravurBus, z80_reset) == 8209);
static_assert(offsetof(DuravurBus, z80_reset_edge) == 8210);
static_assert(offsetof(DuravurBus, z80b_ram) == 8211);
static_assert(offsetof(DuravurBus, z80b_bank) == 16404);
static_assert(offsetof(DuravurBus, z80b_busreq) == 16408);
static_assert(offsetof(DuravurBus, z80b_reset) == 16409);
static_assert(offsetof(DuravurBus, z80b_reset_edge) == 16410);
static_assert(offsetof(DuravurBus, ym) == 16416);
static_assert(offsetof(DuravurBus, pad_buttons) == 16440);
static_assert(offsetof(DuravurBus, pad_six_button) == 16444);
static_assert(offsetof(DuravurBus, pad_th_count) == 16446);
static_assert(offsetof(DuravurBus, pad_last_th) == 16448);
static_assert(offsetof(DuravurBus, io_data) == 16450);
static_assert(offsetof(DuravurBus, io_ctrl) == 16453);
static_assert(offsetof(DuravurBus, io_version) == 16456);
static_assert(offsetof(DuravurBus, sram) == 16457);
static_assert(offsetof(DuravurBus, sram_start) == 32844);
static_assert(offsetof(DuravurBus, sram_end) == 32848);
static_assert(offsetof(DuravurBus, sram_size) == 32852);
static_assert(offsetof(DuravurBus, sram_enabled) == 32856);
static_assert(offsetof(DuravurBus, sram_mapped) == 32857);

// Race-sound routing, set by the game layer and read here and by the Z80 maps.
// Access kinds asked of the route callback.
enum : int { GBUS_ROUTE_RAM = 0, GBUS_ROUTE_BUSREQ = 1, GBUS_ROUTE_RESET = 2 };
// (kind, Z80 address, byte value) -> non-zero when the access belongs to the second Z80.
typedef int (*GbusZ80RouteFn)(int kind, uint16_t z80_address, uint8_t value);
extern uint32_t g_second_z80;          // non-zero: the route may send accesses to the second Z80
extern GbusZ80RouteFn g_z80_route_fn;  // asked only while g_second_z80 is set
extern uint32_t g_chip_routing_dual;   // non-zero: the 68000's YM2612 accesses use g_ym68k
// Port-side state of the second YM2612 (outside the machine record).
extern YmPortState g_ym68k;

// Chip-write stamp of a 68000 access (master clocks within the frame).
[[gnu::always_inline]] inline uint32_t gbus_stamp_68k() { return g_audio_cycle_counter * 7u + g_68k_stamp_rebase; }
// Master-clock time of a 68000 access: frame start plus the 68000's time.
[[gnu::always_inline]] inline uint64_t gbus_now_68k() { return g_snd_frame * uint64_t(kMasterPerFrame) + gbus_stamp_68k(); }

uint16_t gbus_read16(DuravurBus* bus, uint32_t address);

// Stores. Every writer (the 68000, the Z80's window into the 68000's space,
// host pokes, input scripts) goes through one decode of the memory map and
// its YM2612, PSG and VDP ports; the writers differ only in these rules:
enum : uint32_t {
  // Z80 RAM goes to the second Z80 when the race-sound route claims it. The
  // machine's own writers ask the route; host pokes and input scripts stand
  // outside the race and always reach the main Z80's RAM.
  GBUS_STORE_ROUTED = 1u,
  // Where a cartridge-RAM window lies over the Z80 area ($A00000-$A0FFFF),
  // the window takes the store. The 68000 and the host's byte pokes decode
  // the window first; the Z80's window, the host's word pokes and input
  // scripts decode the Z80 area first.
  GBUS_STORE_WINDOW_FIRST = 2u,
};
void gbus_store16(DuravurBus* bus, uint32_t address, uint16_t word, uint32_t rules);
void gbus_store8(DuravurBus* bus, uint32_t address, uint8_t value, uint32_t rules);
// The machine's own stores: a word as the 68000 writes it (routed, window
// first), a byte as the Z80's window writes it (routed, Z80 area first).
void gbus_write16(DuravurBus* bus, uint32_t address, uint16_t word);
void gbus_write8(DuravurBus* bus, uint32_t address, uint8_t value);
// Side-effect-free read of g_machine's bus; the address must be 24 bits.
uint16_t gbus_peek16(uint32_t address);
// Byte a pad answers on data port 0 or 1; no side effect.
uint8_t pad_read(const DuravurBus* bus, int port);
// Port-side effect of one YM2612 port write (port 0-3).
void ym_write_side_effect(YmPortState* state, int port, uint8_t value, uint64_t now);
// Advances timer B to now (status bit 1 when it overflowed with bit 3 of $27 set).
void ym_advance_timer_b(YmPortState* state, uint64_t now);
// Part I data written while the latch holds a timer register ($26 or $27).
void ym_timer_register_write(YmPortState* state, uint8_t value, uint64_t now);

// The port side of the YM2612 as the 68000 sees it, always inline: the status
// read and the port write of the bus decode and of translated code's access
// lane; only a timer's change is made out of line.
// Timer B has an expiry due at now (ym_advance_timer_b then changes state).
[[gnu::always_inline]] inline bool ym_timer_b_due(const YmPortState* s, uint64_t now) {
  return s->timer_b_running && s->period != 0 && now >= s->next_expiry;
}
[[gnu::always_inline]] inline void ym_port_effect(YmPortState* s, int port, uint8_t value, uint64_t now) {
  if (ym_timer_b_due(s, now)) ym_advance_timer_b(s, now);
  port &= 3;
  if ((port & 1) == 0) {
    s->addr_latch[port >> 1] = value;
    return;
  }
  if (port == 1 && (s->addr_latch[0] & 0xFE) == 0x26) ym_timer_register_write(s, value, now);
}
// The 68000's YM2612: the second chip's port state under race-sound routing.
[[gnu::always_inline]] inline YmPortState* gbus_ym_68k(DuravurBus* bus) { return g_chip_routing_dual ? &g_ym68k : &bus->ym; }
// Status read: timer B advanced to now, the status byte (both halves of the word).
[[gnu::always_inline]] inline uint8_t gbus_ym_status_68k(DuravurBus* bus) {
  YmPortState* s = gbus_ym_68k(bus);
  const uint64_t now = gbus_now_68k();
  if (ym_timer_b_due(s, now)) ym_advance_timer_b(s, now);
  return s->status;
}
// Port write ($A04000-$A04003, port = a & 3): port-side state at once, the
// write itself into the chip-write ring.
[[gnu::always_inline]] inline void gbus_ym_write_68k(DuravurBus* bus, uint32_t a, uint8_t value) {
  const uint8_t port = uint8_t(a & 3);
  const uint32_t stamp = gbus_stamp_68k();
  ym_port_effect(gbus_ym_68k(bus), port, value, g_snd_frame * uint64_t(kMasterPerFrame) + stamp);
  g_snd_pcz = 0xFFFF;
  chipwrite_push(stamp, port, value, CHIPW_ORIGIN_68K);
}
// The VDP's DMA-source callback: gbus_read16 of g_machine's bus.
uint16_t vdp_bus_read(void* context, uint32_t address);
// The host bytes (guest byte order) behind `bytes` bytes read from `address`
// when every word of the run is a plain read of work RAM or ROM that
// gbus_read16 would answer from them; null otherwise (devices, the
// cartridge-RAM window, a run that leaves the region). The DMA's bulk lane.
const uint8_t* gbus_plain_span(uint32_t address, uint32_t bytes);

// Initial state: record zeroed, VDP pointer set, io_version $80; also zeroes g_ym68k.
void gbus_init(DuravurBus* bus, DuravurVdp* vdp);
// Cartridge-RAM window from the header at $0001B0 of the image ("RA", start
// long at $1B4 with bit 0 cleared, end long at $1B8). A header that fails the
// checks leaves the window disabled. Returns 1 when the window was enabled.
int gbus_setup_sram(DuravurBus* bus, const uint8_t* rom, size_t rom_size);
// Per-frame pad refresh from the frame's input: buttons and six-button flags
// of ports 1 and 2, TH counts cleared, last TH from the data registers.
void gbus_pads_frame(DuravurBus* bus, const SimInput* input);
