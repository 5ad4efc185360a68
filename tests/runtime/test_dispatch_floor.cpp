// The interpreter floor running a cartridge interrupt handler that has no
// translated routine: the handler's final RTE ends the run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/glue.h"
#include "runtime/machine.h"

namespace {

// Plants three 68000 instructions at $1000 in ROM and sends the dispatcher there three times as an
// interrupt would. After each pass the RAM counter must have grown by one, the pending-RTE counter
// must be one and A7 must not have moved. The pointer and the in_irq flag it changes are put back
// at the end.
void put16(uint32_t a, uint16_t w) {
  g_rom[a] = uint8_t(w >> 8);
  g_rom[a + 1] = uint8_t(w);
}

uint32_t ram32(uint32_t a) {
  a &= 0xFFFF;
  return uint32_t(g_ram[a]) << 24 | uint32_t(g_ram[a + 1]) << 16 | uint32_t(g_ram[a + 2]) << 8 | g_ram[a + 3];
}

TEST(DispatchFloor, InterruptHandlerEndsAtItsRte) {
  setenv("DURAVUR_FLOOR", "1", 1);
  duravur_machine_power_on();
  std::memset(g_ram, 0, sizeof g_ram);
  // $1000: addq.l #1,($FF0100).l ; move.w #$1234,d3 ; rte
  const uint16_t code[] = {0x52B9, 0x00FF, 0x0100, 0x363C, 0x1234, 0x4E73};
  for (size_t i = 0; i < std::size(code); ++i) put16(0x1000 + 2 * uint32_t(i), code[i]);
  uint32_t rte_counter = 0;
  uint32_t* saved_ptr = g_rte_pending_ptr;
  // The RTE is counted through this pointer, so a local cell lets each pass start from zero and
  // keeps the count away from the normal one.
  g_rte_pending_ptr = &rte_counter;
  g_native_register_budget.in_irq = 1;
  for (int n = 1; n <= 3; ++n) {
    rte_counter = 0;
    g_cpu.A[7] = 0xFFFFFE;
    g_cpu.SR = 0x2700;
    duravur_log_dispatch_miss(0x1000);
    EXPECT_EQ(ram32(0xFF0100), uint32_t(n)) << "the handler ran again: it was not blacklisted";
    EXPECT_EQ(rte_counter, 1u) << "the caller unwinds as after an RTE";
    EXPECT_EQ(g_cpu.D[3] & 0xFFFF, 0x1234u);
    EXPECT_EQ(g_cpu.A[7], 0xFFFFFEu) << "no exception frame was popped";
  }
  g_native_register_budget.in_irq = 0;
  g_rte_pending_ptr = saved_ptr;
}

}  // namespace
