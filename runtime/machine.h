// The machine record: VDP, bus and both sound Z80s, saved and loaded byte for
// byte. Host pointers inside it (the bus's VDP pointer, the VDP callbacks,
// the Z80 callbacks and user data) are re-installed after every load.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/bus.h"
#include "runtime/vdp.h"
#include "runtime/z80.h"

struct DuravurMachine {
  DuravurVdp vdp;         // 0
  DuravurBus bus;         // 65824
  Z80Cpu z80[2];          // 98688 main sound Z80, 98776 second Z80
  uint32_t master_clock;  // 98864 + 3,420 per scanline, never reset (wraps)
  uint8_t pad_[4];        // 98868
};
static_assert(sizeof(DuravurMachine) == 98872);
static_assert(offsetof(DuravurMachine, vdp) == 0);
static_assert(offsetof(DuravurMachine, bus) == 65824);
static_assert(offsetof(DuravurMachine, z80) == 98688);
static_assert(offsetof(DuravurMachine, z80) + sizeof(Z80Cpu) == 98776);
static_assert(offsetof(DuravurMachine, master_clock) == 98864);

extern DuravurMachine g_machine;

// The CRAM-write callback installed in the VDP record (the renderer's colour
// cache updater); null until the renderer plugs it in.
extern VdpCramWriteFn g_machine_cram_callback;
extern void* g_machine_cram_callback_ctx;

// Power-on state: the whole record zeroed, the VDP port state and pending
// stall cleared, register 15 = 2, the bus in its initial state (VDP pointer,
// io_version $80, second YM2612 port state zeroed), the host callbacks
// installed and both Z80s at their start-up register values. The
// cartridge-RAM window is set separately (gbus_setup_sram) once the
// cartridge image is in g_rom.
void duravur_machine_power_on();

// Re-installs every host pointer of the record (after a load): the bus's VDP
// pointer, the VDP's DMA-read and CRAM callbacks, and both Z80s' callbacks
// with the bus as user data.
void duravur_machine_install_callbacks(DuravurMachine* m);
