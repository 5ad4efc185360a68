// Fixture of the sprite list tests: the reference cartridge of the sprite
// routines, the bench table of their translations, registers with distinct
// values, and readers and writers of the race sprite list.
#pragma once

#include <array>
#include <cstdint>

#include <gtest/gtest.h>

#include "cart_guest_sprites.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guest/sprites/sprites.h"
#include "guestbench/guestbench.h"
#include "runtime/cpu.h"
#include "runtime/m68k_access.h"

namespace sprites_fixture {

constexpr uint32_t kSp = 0xFFFE00;
constexpr uint32_t kList = 0xFF3C9A;  // sprite_list_ptr as the race frame body sets it
inline constexpr auto kTable = guest_merge_tables(kSpritesDispatch);

inline uint32_t r32(uint32_t a) { return glue_peek32(a); }
inline uint16_t r16(uint32_t a) { return uint16_t(glue_peek16(a)); }
inline uint8_t r8(uint32_t a) { return uint8_t(glue_peek8(a)); }
inline uint32_t slot(uint32_t k) { return kList + 8 * k; }

inline void setup_bench() {
  ASSERT_TRUE(gb_setup_cart(kCart_guest_sprites_path, kTable.data(), uint32_t(kTable.size())));
}

// Registers with distinct values, A3 as in guest code, the list at its base
// with index and floor.
inline void machine(uint16_t index = 0x7F, uint16_t floor = 0, uint32_t seed = 0x3000) {
  gb_seed_registers(seed, kSp, 0x2700);
  g_cpu.A[3] = gram::ram_base;
  gb_ram32(gram::sprite_list_ptr, kList);
  gb_ram16(gram::sprite_list_index, index);
  gb_ram16(gram::sprite_list_floor, floor);
}

// The words of an 8-byte entry, marked by an owner tag and the slot it was
// written to, so that moves and copies can be traced.
inline std::array<uint16_t, 4> tagged(uint16_t tag, uint32_t k) {
  return {uint16_t(tag | k), uint16_t(0x0500 | (k & 0xFF)), uint16_t(tag + 0x100 + k), uint16_t(tag + 0x200 + k)};
}
inline void put_entry(uint32_t address, const std::array<uint16_t, 4>& w) {
  for (uint32_t i = 0; i < 4; i++) gb_ram16(address + 2 * i, w[i]);
}
inline std::array<uint16_t, 4> entry(uint32_t address) {
  return {r16(address), r16(address + 2), r16(address + 4), r16(address + 6)};
}

}  // namespace sprites_fixture
