// The 68000 memory map: read and write decoding, the YM2612 port-side timer,
// the pads, the Z80 lines and the cartridge-RAM window.
#include "runtime/bus.h"

#include <cstring>

#include "runtime/chipwrite.h"
#include "runtime/cpu.h"
#include "runtime/frame.h"
#include "runtime/m68k_access.h"
#include "runtime/machine.h"
#include "runtime/vdp.h"

uint32_t g_second_z80;
GbusZ80RouteFn g_z80_route_fn;
uint32_t g_chip_routing_dual;
YmPortState g_ym68k;

namespace {

constexpr uint32_t kRamBase = 0xFF0000;
constexpr uint32_t kVdpBase = 0xC00000;
constexpr uint32_t kVdpEnd = 0xC0000F;
constexpr uint32_t kPsgBase = 0xC00010;
constexpr uint32_t kPsgEnd = 0xC00017;
constexpr uint32_t kPsgByte = 0xC00011;
constexpr uint32_t kZ80Base = 0xA00000;
constexpr uint32_t kZ80End = 0xA0FFFF;
constexpr uint32_t kYmBase = 0xA04000;
constexpr uint32_t kYmEnd = 0xA04003;
constexpr uint32_t kIoBase = 0xA10000;
constexpr uint32_t kIoEnd = 0xA1001F;
constexpr uint32_t kZ80BusReq = 0xA11100;
constexpr uint32_t kZ80Reset = 0xA11200;
constexpr uint32_t kSramSwitch = 0xA130F0;

// YM2612 registers with a port-side effect.
constexpr uint8_t kYmRegTimerB = 0x26;
constexpr uint8_t kYmRegTimerControl = 0x27;
static_assert((kYmRegTimerB & 0xFE) == 0x26 && (kYmRegTimerControl & 0xFE) == 0x26, "ym_port_effect's test");

// With the switch off or no callback installed the answer is false, and the access stays with the
// main Z80. Reads pass 0 as the value.
inline bool route(int kind, uint16_t z80_address, uint8_t value) {
  return g_second_z80 && g_z80_route_fn && g_z80_route_fn(kind, z80_address, value) != 0;
}

inline bool in_sram_window(const DuravurBus* bus, uint32_t a) {
  return (bus->sram_enabled & bus->sram_mapped) && a >= bus->sram_start && a <= bus->sram_end;
}

// Byte i of the window and the byte after it, wrapping at the window size.
// Indexes are masked to the buffer so an inconsistent loaded record cannot
// reach outside it.
inline uint32_t sram_next(const DuravurBus* bus, uint32_t i) {
  const uint32_t j = i + 1;
  return j >= bus->sram_size ? 0 : j;
}

// A word at the window's last address takes its low byte from the first: with a size of $4000,
// offset $3FFF pairs with offset 0.
inline uint16_t sram_word(const DuravurBus* bus, uint32_t a) {
  const uint32_t i = a - bus->sram_start;
  return uint16_t(bus->sram[i & (kSramMaxSize - 1)] << 8 | bus->sram[sram_next(bus, i) & (kSramMaxSize - 1)]);
}

// Callers have checked that a is below $400000; only the partner byte is tested here, and it reads
// 0 past the buffer's end.
inline uint16_t rom_word(uint32_t a) {
  const uint8_t lo = (a + 1 < kRomBufferSize) ? g_rom[a + 1] : 0;
  return uint16_t(g_rom[a] << 8 | lo);
}

inline uint16_t ram_word(uint32_t a) { return uint16_t(g_ram[a & 0xFFFF] << 8 | g_ram[(a + 1) & 0xFFFF]); }

inline uint16_t io_read(const DuravurBus* bus, uint32_t a) {
  switch (a & 0x1E) {
    case 0x00: return bus->io_version;
    case 0x02: return pad_read(bus, 0);
    case 0x04: return pad_read(bus, 1);
    case 0x06: return 0xFF;
    case 0x08: return bus->io_ctrl[0];
    case 0x0A: return bus->io_ctrl[1];
    case 0x0C: return bus->io_ctrl[2];
    default: return 0;
  }
}

inline uint16_t z80_ram_word(const uint8_t* ram, uint32_t lo) {
  return uint16_t(ram[lo & 0x1FFF] << 8 | ram[(lo + 1) & 0x1FFF]);
}

void pad_data_write(DuravurBus* bus, int p, uint8_t value) {
  const uint8_t th = value & 0x40;
  // Counts a TH change from high to low, for six-button pads only. From a low start, writing $40,
  // $00, $40, $00 counts 2. Stopping at 255 keeps a long polling loop from wrapping to 0 and
  // looking like a fresh sequence.
  if (bus->pad_six_button[p] == 1 && bus->pad_last_th[p] && th == 0 && bus->pad_th_count[p] != 255)
    bus->pad_th_count[p]++;
  bus->pad_last_th[p] = th;
  bus->io_data[p] = value;
}

void io_write(DuravurBus* bus, uint32_t a, uint8_t value) {
  switch (a & 0x1E) {
    case 0x02: pad_data_write(bus, 0, value); break;
    case 0x04: pad_data_write(bus, 1, value); break;
    case 0x06: bus->io_data[2] = value; break;
    case 0x08: bus->io_ctrl[0] = value; break;
    case 0x0A: bus->io_ctrl[1] = value; break;
    case 0x0C: bus->io_ctrl[2] = value; break;
    default: break;
  }
}

void psg_write_68k(uint8_t value) {
  g_snd_pcz = 0xFFFF;
  chipwrite_push(gbus_stamp_68k(), CHIPW_PORT_PSG, value, CHIPW_ORIGIN_68K);
}

// A store into the Z80 area ($A00000-$A0FFFF) unless the cartridge-RAM
// window, decoded first by these rules, takes the address: the byte into Z80
// RAM (the second Z80's when routed and claimed), the port byte to the
// YM2612, the rest ignored. False when the address is not the Z80 area's.
bool z80_area_store(DuravurBus* bus, uint32_t a, uint8_t ram_byte, uint8_t port_byte, bool window, uint32_t rules) {
  if (a < kZ80Base || a > kZ80End || (window && (rules & GBUS_STORE_WINDOW_FIRST))) return false;
  if ((a & 0xFFFF) < 0x2000) {
    const uint16_t lo = uint16_t(a & 0x1FFF);
    const bool second = (rules & GBUS_STORE_ROUTED) && route(GBUS_ROUTE_RAM, lo, ram_byte);
    (second ? bus->z80b_ram : bus->z80_ram)[lo] = ram_byte;
  } else if (a >= kYmBase && a <= kYmEnd) {
    gbus_ym_write_68k(bus, a, port_byte);
  }
  // Also true for addresses in the area that are neither RAM nor YM2612 ports, so the caller's
  // decode ends there.
  return true;
}

void line_write(DuravurBus* bus, uint32_t a, uint16_t w) {
  // The line is bit 0 of the word's high byte. A byte store arrives with its value in both halves,
  // so writing 1 gives $0101 and sets the line.
  const uint8_t bit = (w >> 8) & 1;
  const uint8_t lo = uint8_t(w);
  if (a == kZ80BusReq) {
    if (route(GBUS_ROUTE_BUSREQ, 0, lo))
      bus->z80b_busreq = bit;
    else
      bus->z80_busreq = bit;
    return;
  }
  const bool second = route(GBUS_ROUTE_RESET, 0, lo);
  uint8_t& reset = second ? bus->z80b_reset : bus->z80_reset;
  uint8_t& edge = second ? bus->z80b_reset_edge : bus->z80_reset_edge;
  const uint8_t old = reset;
  reset = bit;
  // Only a change from 1 to 0 sets the edge, and nothing here clears it, so a quick 1, 0, 1 can
  // still be seen afterwards.
  if (old == 1 && bit == 0) edge = 1;
}

}  // namespace

void ym_advance_timer_b(YmPortState* s, uint64_t now) {
  if (!ym_timer_b_due(s, now)) return;
  if (s->timer_control & 0x08) s->status |= 0x02;
  // Skips all missed expiries in one step: with period 16,128, expiry at 16,128 and now at 40,000,
  // the quotient is 1, so the expiry moves two periods to 48,384, past now. ym_timer_b_due has
  // already ruled out a zero period for the division.
  s->next_expiry += s->period * ((now - s->next_expiry) / s->period + 1);
}

void ym_write_side_effect(YmPortState* s, int port, uint8_t value, uint64_t now) {
  ym_port_effect(s, port, value, now);
}

// Port 1 under $26 or $27 (ym_port_effect decides; timer B is already advanced).
void ym_timer_register_write(YmPortState* s, uint8_t value, uint64_t now) {
  switch (s->addr_latch[0]) {
    case kYmRegTimerB:
      s->timer_b_value = value;
      // $C0 gives 64 steps, or 1,032,192 clocks. A running timer keeps its scheduled expiry; the
      // new period counts from there.
      s->period = uint64_t(256 - value) * kYmTimerBTick;
      break;
    case kYmRegTimerControl:
      // Bits 4 and 5 clear the status flags of timers A and B. A timer B overflow due by now was
      // recorded before this call, so the same write can clear it.
      if (value & 0x10) s->status &= uint8_t(~0x01);
      if (value & 0x20) s->status &= uint8_t(~0x02);
      s->timer_control = value;
      if (value & 0x02) {
        if (s->period == 0) s->period = uint64_t(256 - s->timer_b_value) * kYmTimerBTick;
        // Writing bit 1 again while the timer runs does not restart it; only a start from stopped
        // sets a new expiry.
        if (!s->timer_b_running) s->next_expiry = now + s->period;
        s->timer_b_running = 1;
      } else {
        s->timer_b_running = 0;
      }
      break;
    default:
      break;
  }
}

uint8_t pad_read(const DuravurBus* bus, int port) {
  const int p = port & 1;
  // Pad lines read low when pressed: with nothing held, a three-button pad answers $7F with TH
  // high and $33 with TH low.
  const uint32_t up = ~uint32_t(bus->pad_buttons[p]);  // 1 = not pressed
  auto b = [up](uint32_t mask, int shift) -> uint8_t { return uint8_t(((up & mask) ? 1u : 0u) << shift); };
  const bool th = (bus->io_data[p] & 0x40) != 0;
  const bool six = bus->pad_six_button[p] == 1;
  const uint8_t count = bus->pad_th_count[p];
  if (th) {
    // From the third falling edge on, a six-button pad with TH high shows Mode, X, Y and Z in
    // place of the directions.
    if (six && count >= 3)
      return uint8_t(0x40 | b(BTN_C, 5) | b(BTN_B, 4) | b(BTN_MODE, 3) | b(BTN_X, 2) | b(BTN_Y, 1) | b(BTN_Z, 0));
    return uint8_t(0x40 | b(BTN_C, 5) | b(BTN_B, 4) | b(BTN_RIGHT, 3) | b(BTN_LEFT, 2) | b(BTN_DOWN, 1) | b(BTN_UP, 0));
  }
  const uint8_t sa = uint8_t(b(BTN_START, 5) | b(BTN_A, 4));
  // In the third low phase the four low bits read 0, and from the fourth on they read 1, whatever
  // directions are held.
  if (six && count == 3) return sa;
  if (six && count >= 4) return uint8_t(sa | 0x0F);
  return uint8_t(sa | b(BTN_DOWN, 1) | b(BTN_UP, 0));
}

uint16_t gbus_read16(DuravurBus* bus, uint32_t address) {
  const uint32_t a = address & 0xFFFFFF;
  if (in_sram_window(bus, a)) return sram_word(bus, a);
  if ((a & 0xC00000) == 0) return rom_word(a);
  if (a >= kRamBase) return ram_word(a);
  if (a >= kVdpBase && a <= kVdpEnd) {
    DuravurVdp* vdp = bus->vdp;
    if (!vdp) return 0xFFFF;
    switch ((a >> 2) & 3) {
      case 0: return gvdp_data_read(vdp);
      case 1: return gvdp_status_read(vdp);
      default: return gvdp_hv_read(vdp);
    }
  }
  if (a >= kZ80Base && a <= kZ80End) {
    const uint32_t lo = a & 0xFFFF;
    if (lo < 0x2000) {
      const uint8_t* ram = route(GBUS_ROUTE_RAM, uint16_t(lo), 0) ? bus->z80b_ram : bus->z80_ram;
      return z80_ram_word(ram, lo);
    }
    if (lo <= 0x5FFF) return uint16_t(gbus_ym_status_68k(bus) * 0x0101);
    return 0xFFFF;
  }
  if (a >= kIoBase && a <= kIoEnd) return io_read(bus, a);
  if (a == kZ80BusReq) {
    const uint8_t req = route(GBUS_ROUTE_BUSREQ, 0, 0) ? bus->z80b_busreq : bus->z80_busreq;
    // Reads back inverted in bit 8: 0 while the 68000 holds the bus. The reset line below is not
    // inverted.
    return req ? 0x0000 : 0x0100;
  }
  if (a == kZ80Reset) {
    const uint8_t reset = route(GBUS_ROUTE_RESET, 0, 0) ? bus->z80b_reset : bus->z80_reset;
    return reset ? 0x0100 : 0x0000;
  }
  return 0xFFFF;
}

uint16_t gbus_peek16(uint32_t address) {
  const DuravurBus* bus = &g_machine.bus;
  const uint32_t a = address & 0xFFFFFF;
  if (in_sram_window(bus, a)) return sram_word(bus, a);
  if ((a & 0xC00000) == 0) return rom_word(a);
  if (a >= kRamBase) return ram_word(a);
  if (a >= kVdpBase && a <= kVdpEnd) {
    const DuravurVdp* vdp = bus->vdp;
    if (!vdp) return 0xFFFF;
    switch ((a >> 2) & 3) {
      case 0: return gvdp_data_peek(vdp);
      case 1: return gvdp_status_peek(vdp);
      default: return gvdp_hv_read(vdp);
    }
  }
  if (a >= kZ80Base && a <= kZ80End) {
    const uint32_t lo = a & 0xFFFF;
    // Peeks do not ask the route callback: RAM and both lines here are the main Z80's, even under
    // race routing.
    if (lo < 0x2000) return z80_ram_word(bus->z80_ram, lo);
    if (lo <= 0x5FFF) {
      const YmPortState* s = g_chip_routing_dual ? &g_ym68k : &bus->ym;
      return uint16_t(s->status * 0x0101);
    }
    return 0xFFFF;
  }
  if (a >= kIoBase && a <= kIoEnd) return io_read(bus, a);
  if (a == kZ80BusReq) return bus->z80_busreq ? 0x0000 : 0x0100;
  if (a == kZ80Reset) return bus->z80_reset ? 0x0100 : 0x0000;
  return 0xFFFF;
}

void gbus_store16(DuravurBus* bus, uint32_t address, uint16_t w, uint32_t rules) {
  const uint32_t a = address & 0xFFFFFF;
  const uint8_t hi = uint8_t(w >> 8), lo = uint8_t(w);
  if (a >= kRamBase) {
    g_ram[a & 0xFFFF] = hi;
    g_ram[(a + 1) & 0xFFFF] = lo;
    return;
  }
  const bool window = in_sram_window(bus, a);
  if (z80_area_store(bus, a, hi, lo, window, rules)) return;
  if (window) {
    const uint32_t i = a - bus->sram_start;
    bus->sram[i & (kSramMaxSize - 1)] = hi;
    bus->sram[sram_next(bus, i) & (kSramMaxSize - 1)] = lo;
    return;
  }
  if (a == kSramSwitch) {
    bus->sram_mapped = w & 1;
    // Changes to the window flags in these functions are followed by this call; keep the pair
    // together and in this order.
    m68k_fast_recompute();
    return;
  }
  // Comes after the window test, so stores to mapped cartridge RAM are kept while those to ROM are
  // dropped.
  if ((a & 0xC00000) == 0) return;  // ROM
  if (a >= kVdpBase && a <= kVdpEnd) {
    DuravurVdp* vdp = bus->vdp;
    if (vdp) {
      const uint32_t reg = (a >> 2) & 3;
      if (reg == 0)
        gvdp_data_write(vdp, w);
      else if (reg == 1)
        gvdp_control_write(vdp, w);
    }
    gvdp_charge_stall();
    return;
  }
  if (a >= kPsgBase && a <= kPsgEnd) {
    psg_write_68k(lo);
    return;
  }
  if (a >= kIoBase && a <= kIoEnd) {
    io_write(bus, a, lo);
    return;
  }
  if (a == kZ80BusReq || a == kZ80Reset) line_write(bus, a, w);
}

void gbus_store8(DuravurBus* bus, uint32_t address, uint8_t value, uint32_t rules) {
  const uint32_t a = address & 0xFFFFFF;
  if (a >= kRamBase) {
    g_ram[a & 0xFFFF] = value;
    return;
  }
  if (a == kPsgByte) {
    psg_write_68k(value);
    return;
  }
  const bool window = in_sram_window(bus, a);
  if (z80_area_store(bus, a, value, value, window, rules)) return;
  if (window) {
    bus->sram[(a - bus->sram_start) & (kSramMaxSize - 1)] = value;
    return;
  }
  if (a == kSramSwitch || a == kSramSwitch + 1) {
    bus->sram_mapped = value & 1;
    m68k_fast_recompute();
    return;
  }
  // The device decode takes words, so the byte goes in both halves and each port finds it in the
  // half it reads. RAM and window bytes are handled above because this doubled word would
  // overwrite the neighbouring byte.
  gbus_store16(bus, a & 0xFFFFFE, uint16_t(value * 0x0101), rules);
}

void gbus_write16(DuravurBus* bus, uint32_t address, uint16_t w) {
  gbus_store16(bus, address, w, GBUS_STORE_ROUTED | GBUS_STORE_WINDOW_FIRST);
}

void gbus_write8(DuravurBus* bus, uint32_t address, uint8_t value) {
  gbus_store8(bus, address, value, GBUS_STORE_ROUTED);
}

uint16_t vdp_bus_read(void* /*context*/, uint32_t address) { return gbus_read16(&g_machine.bus, address); }

const uint8_t* gbus_plain_span(uint32_t address, uint32_t bytes) {
  const DuravurBus* bus = &g_machine.bus;
  const uint32_t a = address & 0xFFFFFF;
  // A run may end exactly at the top of work RAM but not wrap: $FFFF00 with $100 bytes passes,
  // with $102 it returns null.
  if (a >= kRamBase) return (a & 0xFFFF) + bytes <= 0x10000 ? &g_ram[a & 0xFFFF] : nullptr;
  if (a + bytes > kRomBufferSize) return nullptr;  // beyond ROM, or its last byte's partner
  // The run's end is exclusive and sram_end inclusive; one byte shared with the mapped window is
  // enough to refuse the run.
  if ((bus->sram_enabled & bus->sram_mapped) && a <= bus->sram_end && a + bytes > bus->sram_start) return nullptr;
  return &g_rom[a];
}

void gbus_init(DuravurBus* bus, DuravurVdp* vdp) {
  // This also wipes cartridge RAM, so saved contents have to be loaded after this call.
  memset(bus, 0, sizeof *bus);
  bus->vdp = vdp;
  bus->io_version = 0x80;
  memset(&g_ym68k, 0, sizeof g_ym68k);
  m68k_fast_recompute();
}

int gbus_setup_sram(DuravurBus* bus, const uint8_t* rom, size_t rom_size) {
  // Disabling first means each failed check below leaves the window off. sram_mapped is untouched,
  // so an enabled window still appears only while the $A130F0 switch is on.
  bus->sram_enabled = 0;
  m68k_fast_recompute();
  if (!rom || rom_size < 0x1BC) return 0;
  if (rom[0x1B0] != 'R' || rom[0x1B1] != 'A') return 0;
  auto be32 = [rom](size_t o) {
    return uint32_t(rom[o]) << 24 | uint32_t(rom[o + 1]) << 16 | uint32_t(rom[o + 2]) << 8 | rom[o + 3];
  };
  const uint32_t start = be32(0x1B4) & ~1u;
  const uint32_t end = be32(0x1B8);
  // Computed in 64 bits, as end + 1 would wrap to 0 for $FFFFFFFF. Start $200001 becomes $200000;
  // with end $203FFF the size is 16,384 and passes, while end $204000 gives 16,385 and fails.
  if (end <= start || uint64_t(end) + 1 - start > kSramMaxSize) return 0;
  bus->sram_enabled = 1;
  bus->sram_start = start;
  bus->sram_end = end;
  bus->sram_size = end + 1 - start;
  m68k_fast_recompute();
  return 1;
}

void gbus_pads_frame(DuravurBus* bus, const SimInput* input) {
  for (int p = 0; p < 2; ++p) {
    bus->pad_buttons[p] = input ? input->buttons[p] : 0;
    bus->pad_six_button[p] = input && input->six_button[p] ? 1 : 0;
    // Clearing the count begins the six-button sequence anew each frame. Taking TH from the data
    // register lets the first low write of a frame count when TH was left high.
    bus->pad_th_count[p] = 0;
    bus->pad_last_th[p] = bus->io_data[p] & 0x40;
  }
}
