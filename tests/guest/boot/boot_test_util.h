// Shared set-up of the boot tests: the bench's game record, the boot-step
// cartridge and the boot table with its doubles.
#pragma once

#include <cstdint>

#include "cart_boot_steps.h"
#include "guest/guest_ram.h"
#include "guestbench/boot_bench.h"
#include "guestbench/guestbench.h"
#include "runtime/cpu.h"

namespace boot_test {

// Power-on bench with the boot-step cartridge, the boot table and its doubles,
// A3 and A6 as guest code holds them.
inline void setup() {
  gb_load_cart(kCart_boot_steps_path);
  gb_reset();
  gb_use_boot_table();
  gb_flow_reset();
  g_cpu.A[3] = gram::work_base;
  g_cpu.A[6] = 0xC00000;
}

inline uint8_t ram8(uint32_t a) { return uint8_t(gb_peek_ram16(a & ~1u) >> ((a & 1) ? 0 : 8)); }
inline uint16_t ram16(uint32_t a) { return gb_peek_ram16(a); }
inline uint32_t ram32(uint32_t a) { return uint32_t(gb_peek_ram16(a)) << 16 | gb_peek_ram16(a + 2); }
inline uint32_t pfield(int player, uint32_t offset) { return gram::player_field(player, offset); }

}  // namespace boot_test
