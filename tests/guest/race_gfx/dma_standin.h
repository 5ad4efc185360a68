// The reference cartridge's immediate-DMA stand-in at $0010EC as a host
// routine for the bench's dispatch table, so that translated and interpreted
// runs of the race-screen graphics send their tiles the same way.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/game_record.h"
#include "runtime/glue_helpers.h"
#include "runtime/m68k_access.h"

namespace race_gfx_fixture {

// What the reference cartridge's immediate-DMA stand-in does: D0.w words from
// A0 to the VRAM address D1.w through the data port; D2.w keeps the second
// command word, D0 ends at 0.
inline void standin_dma() {
  GLUE_ENTER();
  uint32_t* d = g_cpu.D;
  glue_set<16>(d[2], uint32_t((d[1] & 0x3FFF) | 0x4000));
  m68k_write16(g_cpu.A[6] + 4, d[2] & 0xFFFF);
  glue_set<16>(d[2], glue_rol<16>(d[1], 2) & 3);
  m68k_write16(g_cpu.A[6] + 4, d[2] & 0xFFFF);
  const uint32_t n = ((d[0] - 1) & 0xFFFF) + 1;
  for (uint32_t i = 0; i < n; i++) {
    m68k_write16(g_cpu.A[6], m68k_read16(g_cpu.A[0]));
    g_cpu.A[0] += 2;
  }
  d[0] = glue_nz<32>(0);
  glue_charge(100 + 22 * n);
  GLUE_RTS(0);
}
constexpr std::array<DispatchEntry, 1> kDmaStandin{{{0x0010EC, standin_dma}}};

}  // namespace race_gfx_fixture
