// Fixture of the front-end display helper and screen tests: the reference
// listing cartridge with its logging stand-ins for the system library,
// registers as guest code keeps them, and the callees routed to the listing
// so that translated and interpreted runs call the same stand-ins.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "cart_guest_fe.h"
#include "guest/dispatch_table.h"
#include "guestbench/fe_bench.h"
#include "guestbench/guestbench.h"
#include "guestbench/packed_stream.h"
#include "runtime/glue_helpers.h"
#include "runtime/machine.h"

namespace fe_fixture {

constexpr uint32_t kVdp = 0xC00000;
constexpr uint32_t kSp = 0xFFFE00;
constexpr uint32_t kCallLogPtr = 0xFFF000;  // the listing's stand-ins log here
constexpr uint32_t kCallLog = 0xFFF004;
constexpr uint32_t kPalette = 0xFF0146;
constexpr uint32_t kTileCursor = 0xFF22F8;
constexpr uint32_t kVscroll = 0xFF2644;
constexpr uint32_t kPlaneImage = 0xFF9F3C;

constexpr auto kOwnTable = guest_merge_tables(kFeHelpersDispatch, kFeScreensDispatch, kFeScenesDispatch);

// A callee run from the listing's stand-in on the interpreter, as the
// listing's own call runs it: the return address on the stack is swapped for
// the bench's sentinel while it runs and put back after its RTS.
template <uint32_t Address>
void listing_callee() {
  const uint32_t slot = g_cpu.A[7];
  const uint32_t ret = glue_peek32(slot);
  gb_ram32(slot, kGbSentinel);
  EXPECT_EQ(gb_enter(Address, GB_INTERPRETED), 0) << std::hex << Address;
  gb_ram32(slot, ret);
  g_cpu.PC = ret & 0xFFFFFF;
}

// The system-library callees, run from the listing's stand-ins in both modes.
inline void route_callees_to_listing() {
  gb_override(0x0010EC, listing_callee<0x0010EC>);
  gb_override(0x001272, listing_callee<0x001272>);
  gb_override(0x0012E8, listing_callee<0x0012E8>);
  gb_override(0x001372, listing_callee<0x001372>);
  gb_override(0x001406, listing_callee<0x001406>);
  gb_override(0x001442, listing_callee<0x001442>);
  gb_override(0x001458, listing_callee<0x001458>);
  gb_override(0x001476, listing_callee<0x001476>);
  gb_override(0x00148E, listing_callee<0x00148E>);
  gb_override(0x0014FC, listing_callee<0x0014FC>);
  gb_override(0x001680, listing_callee<0x001680>);
  gb_override(0x001708, listing_callee<0x001708>);
  gb_override(0x001864, listing_callee<0x001864>);
  gb_override(0x001B60, listing_callee<0x001B60>);
  gb_override(0x001C82, listing_callee<0x001C82>);
  gb_override(0x001CE0, listing_callee<0x001CE0>);
  gb_override(0x001D1A, listing_callee<0x001D1A>);
  gb_override(0x004512, listing_callee<0x004512>);
}

// The listing cartridge with the bench table of this routines only
// (differential runs), or with the game's whole table (runs on the real
// system library).
inline void setup_listing() {
  ASSERT_TRUE(gb_setup_cart(kCart_guest_fe_path, kOwnTable.data(), uint32_t(kOwnTable.size())));
}
inline void setup_game_table() {
  ASSERT_TRUE(gb_setup_cart(kCart_guest_fe_path, kQd2DispatchTable.data(), uint32_t(kQd2DispatchTable.size())));
}

// Registers with distinct values, A3 and A6 as in guest code, the front-end
// layout words (64 x 64 planes), an empty call log.
inline void machine(uint32_t seed = 0x3000) {
  gb_seed_registers(seed, kSp, 0x2000);
  g_cpu.A[3] = 0xFF8408;
  g_cpu.A[6] = kVdp;
  m68k_write16(kVdp + 4, 0x8F02);
  gb_ram16(0xFF0108, 0x8164);
  gb_ram16(0xFF01CE, 128);
  gb_ram16(0xFF01D0, 64);
  gb_ram16(0xFF01D2, 0x2000);
  gb_ram16(0xFF01D4, 0x1000);
  gb_ram16(0xFF01D6, 80);
  gb_ram32(kCallLogPtr, kCallLog);
}

// A differential case: machine() then the case's set-up, callees routed to
// the listing.
inline std::string differential(uint32_t address, const std::function<void()>& setup) {
  return gb_differential(address, [&] {
    machine();
    setup();
    route_callees_to_listing();
  });
}

inline uint16_t ram16(uint32_t a) { return uint16_t(glue_peek16(a)); }
inline uint32_t ram32(uint32_t a) { return glue_peek32(a); }

// The unpack death tests: the crash report's hook prints the backdrop colour,
// and the decompressor runs as it is but the piece it unpacks from `Source`
// ends at $1000000, past work RAM.
inline void report_backdrop(const char*, uint32_t, int, uint64_t) {
  fprintf(stderr, "backdrop %04X\n", unsigned(g_machine.vdp.cram[0]));
}
template <uint32_t Source>
void unpack_past_work_ram() {
  const uint32_t source = g_cpu.A[0];
  func_004512();
  if (source == Source) g_cpu.A[1] = 0x01000000;
}

}  // namespace fe_fixture
