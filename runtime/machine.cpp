// The machine record and its power-on state.
#include "runtime/machine.h"

#include <cstring>

#include "runtime/m68k_access.h"

// Keeps the one global machine record and builds its power-on state: zero the record, initialise
// each part, then install the host pointers.
alignas(64) DuravurMachine g_machine;

VdpCramWriteFn g_machine_cram_callback;
void* g_machine_cram_callback_ctx;

void duravur_machine_install_callbacks(DuravurMachine* m) {
  m->bus.vdp = &m->vdp;
  m->vdp.dma_read = vdp_bus_read;
  m->vdp.dma_read_ctx = nullptr;
  // Copies the globals as they are now, so assigning them later does not by itself change the VDP
  // record.
  m->vdp.on_cram_write = g_machine_cram_callback;
  m->vdp.on_cram_write_ctx = g_machine_cram_callback_ctx;
  z80_install_main(&m->z80[0], &m->bus);
  z80_install_sfx(&m->z80[1], &m->bus);
  // A loaded record may hold another cartridge-RAM window.
  m68k_fast_recompute();
}

void duravur_machine_power_on() {
  DuravurMachine* m = &g_machine;
  memset(m, 0, sizeof *m);
  gvdp_reset_ports(&m->vdp);
  gbus_init(&m->bus, &m->vdp);
  z80_init(&m->z80[0]);
  z80_init(&m->z80[1]);
  duravur_machine_install_callbacks(m);
}
