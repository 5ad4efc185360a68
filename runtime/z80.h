// Z80 interpreter: the register record of each sound Z80 and the instruction
// step the frame driver runs, one instruction at a time, in line slices.
// All memory and port traffic goes through the record's four callbacks.
#pragma once

#include <cstddef>
#include <cstdint>

struct Z80Cpu;

using Z80ReadFn = uint8_t (*)(void* userdata, uint16_t address);
using Z80WriteFn = void (*)(void* userdata, uint16_t address, uint8_t value);
using Z80PortInFn = uint8_t (*)(Z80Cpu* z, uint8_t port);
using Z80PortOutFn = void (*)(Z80Cpu* z, uint8_t port, uint8_t value);

// Stored raw inside the machine record of every snapshot: the layout is a
// file format. Callbacks and userdata are host values, re-installed after a
// load and stored as zero.
struct Z80Cpu {
  Z80ReadFn read_byte;        // 0
  Z80WriteFn write_byte;      // 8
  Z80PortInFn port_in;        // 16
  Z80PortOutFn port_out;      // 24
  void* userdata;             // 32  the machine's DuravurBus
  uint64_t cycles;            // 40  T-states since the frame driver last cleared it
  uint16_t pc;                // 48
  uint16_t sp;                // 50
  uint16_t ix;                // 52
  uint16_t iy;                // 54
  uint16_t mem_ptr;           // 56  MEMPTR (WZ)
  uint8_t a, b, c, d, e, h, l;  // 58-64
  uint8_t alt_a, alt_b, alt_c, alt_d, alt_e, alt_h, alt_l;  // 65-71
  uint8_t alt_f;              // 72  packed F layout (S Z Y H X P N C, bit 7 first)
  uint8_t i;                  // 73
  uint8_t r;                  // 74
  uint8_t flags;              // 75  Z80_FLAG_* bit set (not the F layout)
  uint8_t iff_delay;          // 76  instructions until EI takes effect
  uint8_t interrupt_mode;     // 77  0, 1 or 2
  uint8_t int_data;           // 78  data bus byte during interrupt acknowledge
  uint8_t state;              // 79  Z80_STATE_* bit set
  uint32_t line_cycle_carry;  // 80  frame driver: overrun of the last line slice
  uint8_t enabled;            // 84  second record only: frame driver's copy of the option
  uint8_t pad_[3];            // 85
};
static_assert(sizeof(Z80Cpu) == 88);
static_assert(offsetof(Z80Cpu, write_byte) == 8);
static_assert(offsetof(Z80Cpu, port_in) == 16);
static_assert(offsetof(Z80Cpu, port_out) == 24);
static_assert(offsetof(Z80Cpu, userdata) == 32);
static_assert(offsetof(Z80Cpu, cycles) == 40);
static_assert(offsetof(Z80Cpu, pc) == 48);
static_assert(offsetof(Z80Cpu, sp) == 50);
static_assert(offsetof(Z80Cpu, ix) == 52);
static_assert(offsetof(Z80Cpu, iy) == 54);
static_assert(offsetof(Z80Cpu, mem_ptr) == 56);
static_assert(offsetof(Z80Cpu, a) == 58);
static_assert(offsetof(Z80Cpu, l) == 64);
static_assert(offsetof(Z80Cpu, alt_a) == 65);
static_assert(offsetof(Z80Cpu, alt_f) == 72);
static_assert(offsetof(Z80Cpu, i) == 73);
static_assert(offsetof(Z80Cpu, r) == 74);
static_assert(offsetof(Z80Cpu, flags) == 75);
static_assert(offsetof(Z80Cpu, iff_delay) == 76);
static_assert(offsetof(Z80Cpu, interrupt_mode) == 77);
static_assert(offsetof(Z80Cpu, int_data) == 78);
static_assert(offsetof(Z80Cpu, state) == 79);
static_assert(offsetof(Z80Cpu, line_cycle_carry) == 80);
static_assert(offsetof(Z80Cpu, enabled) == 84);

// Bits of Z80Cpu::flags.
enum : uint8_t {
  Z80_FLAG_S = 1u << 0,
  Z80_FLAG_Z = 1u << 1,
  Z80_FLAG_Y = 1u << 2,  // bit 5 of F
  Z80_FLAG_H = 1u << 3,
  Z80_FLAG_X = 1u << 4,  // bit 3 of F
  Z80_FLAG_PV = 1u << 5,
  Z80_FLAG_N = 1u << 6,
  Z80_FLAG_C = 1u << 7,
};

// Bits of the Z80's own F register (alt_f, PUSH AF, POP AF).
enum : uint8_t {
  Z80_F_C = 0x01,
  Z80_F_N = 0x02,
  Z80_F_PV = 0x04,
  Z80_F_X = 0x08,
  Z80_F_H = 0x10,
  Z80_F_Y = 0x20,
  Z80_F_Z = 0x40,
  Z80_F_S = 0x80,
};

// Bits of Z80Cpu::state.
enum : uint8_t {
  Z80_STATE_IFF1 = 1u << 0,
  Z80_STATE_IFF2 = 1u << 1,
  Z80_STATE_HALTED = 1u << 2,
  Z80_STATE_INT_REQ = 1u << 3,
  Z80_STATE_NMI_REQ = 1u << 4,
};

// T-state tables, indexed by the opcode byte after the prefix (conditional
// instructions: the not-taken time; handlers add the rest).
extern const uint8_t k_z80_cyc_00[256];    // unprefixed; $CB/$DD/$ED/$FD hold 0
extern const uint8_t k_z80_cyc_ed[256];    // ED-prefixed, prefix included
extern const uint8_t k_z80_cyc_ddfd[256];  // DD/FD-prefixed, prefix included

// Start-up values: pc 0, sp $FFFF, all flags set, int_data $FF, state clear.
// Callbacks, userdata, line_cycle_carry and enabled are left as they are.
void z80_init(Z80Cpu* z);
// Z80 reset: pc 0, interrupt mode 0, int_data $FF, interrupt state cleared;
// every other register keeps its value.
void z80_reset(Z80Cpu* z);

// Executes one instruction whose first byte has been fetched already (pc is
// past it): adds its T-states to cycles, counts the fetch in r, runs it.
void z80_exec_opcode(Z80Cpu* z, uint8_t opcode);
// One instruction step: fetch (or a NOP while halted), execute, then the EI
// delay, an NMI or a maskable interrupt as the state asks.
void z80_step(Z80Cpu* z);
// Runs steps until cycles reaches `until` (the last step may overrun).
void z80_run(Z80Cpu* z, uint64_t until);

// Flag packing between the record's bit set and the Z80's F layout.
uint8_t z80_get_f(const Z80Cpu* z);
void z80_set_f(Z80Cpu* z, uint8_t f);

// Requests.
inline void z80_request_interrupt(Z80Cpu* z) { z->state |= Z80_STATE_INT_REQ; }
inline void z80_request_nmi(Z80Cpu* z) { z->state |= Z80_STATE_NMI_REQ; }

// Memory maps of the two Z80s (userdata = the machine's DuravurBus).
uint8_t z80_read(void* userdata, uint16_t address);
void z80_write(void* userdata, uint16_t address, uint8_t value);
uint8_t z80_port_in(Z80Cpu* z, uint8_t port);
void z80_port_out(Z80Cpu* z, uint8_t port, uint8_t value);
uint8_t z80_sfx_read(void* userdata, uint16_t address);
void z80_sfx_write(void* userdata, uint16_t address, uint8_t value);
uint8_t z80_sfx_port_in(Z80Cpu* z, uint8_t port);
void z80_sfx_port_out(Z80Cpu* z, uint8_t port, uint8_t value);
// Installs the main (z80_*) or second (z80_sfx_*) callbacks and userdata.
void z80_install_main(Z80Cpu* z, void* bus);
void z80_install_sfx(Z80Cpu* z, void* bus);
