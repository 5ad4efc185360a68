// Memory maps of the two sound Z80s. Both see the same map; the second Z80
// (race effects) has its own RAM, bank register and YM2612 port state and
// queues its chip writes with origin 2.
//
//   Z80 address    read                          write
//   $0000-$3FFF    RAM[Z & $1FFF] (8 KiB twice)  RAM[Z & $1FFF]
//   $4000-$5FFF    YM2612 status (timer B now)   YM2612 port Z & 3
//   $6000-$60FF    $FF                           bank register shift
//   $6100-$7FFF    $FF                           $7F11 PSG, else dropped
//   $8000-$FFFF    68000 window                  68000 window
//
// Ports: the 16-bit address is (B << 8) | port, then the memory map applies.
#include "runtime/bus.h"
#include "runtime/chipwrite.h"
#include "runtime/cpu.h"
#include "runtime/glue.h"
#include "runtime/z80.h"

namespace {

constexpr uint32_t kZ80RamWindowBase = 0xA00000;
constexpr uint32_t kZ80RamWindowEnd = 0xA01FFF;
constexpr uint16_t kZ80PsgAddress = 0x7F11;

// The two sides: 0 the main Z80, 1 the second.
template <int Side>
struct Z80Side;

template <>
struct Z80Side<0> {
  static uint8_t* ram(DuravurBus* bus) { return bus->z80_ram; }
  static uint32_t& bank(DuravurBus* bus) { return bus->z80_bank; }
  static YmPortState* ym(DuravurBus* bus) { return &bus->ym; }
  static constexpr uint8_t kOrigin = CHIPW_ORIGIN_Z80;
};

template <>
struct Z80Side<1> {
  static uint8_t* ram(DuravurBus* bus) { return bus->z80b_ram; }
  static uint32_t& bank(DuravurBus* bus) { return bus->z80b_bank; }
  static YmPortState* ym(DuravurBus*) { return &g_ym68k; }
  static constexpr uint8_t kOrigin = CHIPW_ORIGIN_Z80B;
};

// The record installed on each side, for the pc noted with a chip write (the
// memory callbacks get only the bus).
const Z80Cpu* s_cpu[2];

inline uint32_t z80_stamp() { return s_line_base + s_z80_off; }
inline uint64_t z80_now() { return g_snd_frame * uint64_t(kMasterPerFrame) + z80_stamp(); }

template <int Side>
inline void note_pc() {
  g_snd_pcz = s_cpu[Side] ? s_cpu[Side]->pc : 0;
}

// The 68000 window: byte at bank x $8000 + (Z - $8000).
template <int Side>
uint8_t window_read(DuravurBus* bus, uint16_t z) {
  const uint32_t m = (Z80Side<Side>::bank(bus) & 0x1FF) * 0x8000u + (z - 0x8000u);
  if (m >= kZ80RamWindowBase && m <= kZ80RamWindowEnd) {
    const uint16_t lo = uint16_t(z & 0x1FFF);
    const bool second = g_second_z80 && g_z80_route_fn && g_z80_route_fn(GBUS_ROUTE_RAM, lo, 0) != 0;
    return second ? bus->z80b_ram[lo] : bus->z80_ram[lo];
  }
  if ((bus->sram_enabled & bus->sram_mapped) && m >= bus->sram_start && m <= bus->sram_end) {
    return bus->sram[(m - bus->sram_start) & (kSramMaxSize - 1)];
  }
  const uint16_t w = gbus_read16(bus, m & ~1u);
  return (m & 1) ? uint8_t(w) : uint8_t(w >> 8);
}

template <int Side>
uint8_t map_read(void* userdata, uint16_t z) {
  DuravurBus* bus = static_cast<DuravurBus*>(userdata);
  if (z < 0x4000) return Z80Side<Side>::ram(bus)[z & 0x1FFF];
  if (z < 0x6000) {
    YmPortState* ym = Z80Side<Side>::ym(bus);
    ym_advance_timer_b(ym, z80_now());
    return ym->status;
  }
  if (z < 0x8000) return 0xFF;
  return window_read<Side>(bus, z);
}

template <int Side>
void map_write(void* userdata, uint16_t z, uint8_t value) {
  DuravurBus* bus = static_cast<DuravurBus*>(userdata);
  if (z < 0x4000) {
    Z80Side<Side>::ram(bus)[z & 0x1FFF] = value;
    return;
  }
  if (z < 0x6000) {
    const uint8_t port = uint8_t(z & 3);
    ym_write_side_effect(Z80Side<Side>::ym(bus), port, value, z80_now());
    note_pc<Side>();
    chipwrite_push(z80_stamp(), port, value, Z80Side<Side>::kOrigin);
    return;
  }
  if (z < 0x6100) {
    // Nine writes load a bank number, least significant bit first.
    uint32_t& bank = Z80Side<Side>::bank(bus);
    bank = ((bank >> 1) | (uint32_t(value & 1) << 8)) & 0x1FF;
    return;
  }
  if (z < 0x8000) {
    if (z == kZ80PsgAddress) {
      note_pc<Side>();
      chipwrite_push(z80_stamp(), CHIPW_PORT_PSG, value, Z80Side<Side>::kOrigin);
    }
    return;
  }
  const uint32_t m = (Z80Side<Side>::bank(bus) & 0x1FF) * 0x8000u + (z - 0x8000u);
  gbus_write8(bus, m, value);
}

template <int Side>
uint8_t map_port_in(Z80Cpu* cpu, uint8_t port) {
  return map_read<Side>(cpu->userdata, uint16_t(cpu->b << 8 | port));
}

template <int Side>
void map_port_out(Z80Cpu* cpu, uint8_t port, uint8_t value) {
  map_write<Side>(cpu->userdata, uint16_t(cpu->b << 8 | port), value);
}

}  // namespace

uint8_t z80_read(void* userdata, uint16_t address) { return map_read<0>(userdata, address); }
void z80_write(void* userdata, uint16_t address, uint8_t value) { map_write<0>(userdata, address, value); }
uint8_t z80_port_in(Z80Cpu* z, uint8_t port) { return map_port_in<0>(z, port); }
void z80_port_out(Z80Cpu* z, uint8_t port, uint8_t value) { map_port_out<0>(z, port, value); }
uint8_t z80_sfx_read(void* userdata, uint16_t address) { return map_read<1>(userdata, address); }
void z80_sfx_write(void* userdata, uint16_t address, uint8_t value) { map_write<1>(userdata, address, value); }
uint8_t z80_sfx_port_in(Z80Cpu* z, uint8_t port) { return map_port_in<1>(z, port); }
void z80_sfx_port_out(Z80Cpu* z, uint8_t port, uint8_t value) { map_port_out<1>(z, port, value); }

void z80_install_main(Z80Cpu* z, void* bus) {
  z->read_byte = z80_read;
  z->write_byte = z80_write;
  z->port_in = z80_port_in;
  z->port_out = z80_port_out;
  z->userdata = bus;
  s_cpu[0] = z;
}

void z80_install_sfx(Z80Cpu* z, void* bus) {
  z->read_byte = z80_sfx_read;
  z->write_byte = z80_sfx_write;
  z->port_in = z80_sfx_port_in;
  z->port_out = z80_sfx_port_out;
  z->userdata = bus;
  s_cpu[1] = z;
}
