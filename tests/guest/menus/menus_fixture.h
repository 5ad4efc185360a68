// Fixture of the menu-object tests: the reference listing cartridge with its
// logging stand-ins for the sound, boot and display callees, a title-menu
// object at $FF2554 and the other objects at their work addresses, and the
// callees routed to the listing so that translated and interpreted runs
// call the same stand-ins.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cart_guest_menus.h"
#include "guest/dispatch_table.h"
#include "guestbench/fe_bench.h"
#include "guestbench/guestbench.h"
#include "runtime/glue_helpers.h"
#include "runtime/m68k_access.h"
#include "runtime/machine.h"

namespace menus_fixture {

constexpr uint32_t kSp = 0xFFFE00;
constexpr uint32_t kTitle = 0xFF2554;      // the title menu's object
constexpr uint32_t kSetup = 0xFF2556;      // player 1's set-up object
constexpr uint32_t kSetup2 = 0xFF25C4;     // player 2's set-up object
constexpr uint32_t kOption1 = 0xFF2554;    // player 1's option object (the options screen)
constexpr uint32_t kPalDone = 0xFFEF90;    // the listing's palette-step stand-in answers this word in D3
constexpr uint32_t kOption = 0xFF25CC;     // player 2's option object
constexpr uint32_t kStored = 0xFF2570;     // the stored-password object
constexpr uint32_t kEntry = 0xFF25C8;      // the password-entry object
constexpr uint32_t kMailbox = 0xFFEF80;    // the listing's mailbox stand-in bytes
constexpr uint32_t kCallLogPtr = 0xFFF000;
constexpr uint32_t kCallLog = 0xFFF004;
constexpr uint32_t kRecord = 28;           // bytes per call-log record
constexpr uint32_t kVintTarget = 0xFF01EC;
constexpr uint32_t kHintTarget = 0xFFFA00;

// One call-log record: callee, D0-D7 (words), A0, A2, SR.
struct LoggedCall {
  uint16_t callee;
  uint16_t d[8];
  uint32_t a0, a2;
  uint16_t sr;
};

inline std::vector<LoggedCall> call_log() {
  std::vector<LoggedCall> out;
  const uint32_t end = glue_peek32(kCallLogPtr);
  for (uint32_t at = kCallLog; at + kRecord <= end; at += kRecord) {
    LoggedCall c{};
    c.callee = uint16_t(glue_peek16(at));
    for (uint32_t r = 0; r < 8; r++) c.d[r] = uint16_t(glue_peek16(at + 2 + 2 * r));
    c.a0 = glue_peek32(at + 18);
    c.a2 = glue_peek32(at + 22);
    c.sr = uint16_t(glue_peek16(at + 26));
    out.push_back(c);
  }
  return out;
}

// A callee run from the listing's stand-in on the interpreter, as the
// listing's own call runs it.
template <uint32_t Address>
void listing_callee() {
  const uint32_t slot = g_cpu.A[7];
  const uint32_t ret = glue_peek32(slot);
  gb_ram32(slot, kGbSentinel);
  EXPECT_EQ(gb_enter(Address, GB_INTERPRETED), 0) << std::hex << Address;
  gb_ram32(slot, ret);
  g_cpu.PC = ret & 0xFFFFFF;
}

inline void route_callees_to_listing() {
  gb_override(0x001CE0, listing_callee<0x001CE0>);
  gb_override(0x00204C, listing_callee<0x00204C>);
  gb_override(0x002138, listing_callee<0x002138>);
  gb_override(0x00214A, listing_callee<0x00214A>);
  gb_override(0x0203E0, listing_callee<0x0203E0>);
  gb_override(0x0206AE, listing_callee<0x0206AE>);
  gb_override(0x024CD4, listing_callee<0x024CD4>);
  gb_override(0x024D04, listing_callee<0x024D04>);
  gb_override(0x024D22, listing_callee<0x024D22>);
  gb_override(0x024DF0, listing_callee<0x024DF0>);
  gb_override(0x0251D8, listing_callee<0x0251D8>);
  gb_override(0x0253EE, listing_callee<0x0253EE>);
}

inline void setup_listing() {
  ASSERT_TRUE(gb_setup_cart(kCart_guest_menus_path, kMenusDispatch.data(), uint32_t(kMenusDispatch.size())));
}
inline void setup_game_table() {
  ASSERT_TRUE(gb_setup_cart(kCart_guest_menus_path, kQd2DispatchTable.data(), uint32_t(kQd2DispatchTable.size())));
}

// Registers with distinct values, A3 and A6 as in guest code, the
// interrupt handler longs set, an empty call log.
inline void machine(uint32_t seed = 0x2000) {
  gb_seed_registers(seed, kSp, 0x2000);
  g_cpu.A[3] = 0xFF8408;
  g_cpu.A[6] = 0xC00000;
  gb_ram32(kVintTarget, 0x0001EA18);
  gb_ram32(kHintTarget, 0x0001EA80);
  gb_ram32(kCallLogPtr, kCallLog);
}

// An object's words from +0 at `at`, D0 = the pad byte with the loop's
// upper half, A4 = the object.
inline void object(uint32_t at, const std::vector<uint16_t>& words, uint8_t pad) {
  gb_ram_words(at, words);
  g_cpu.A[4] = at;
  g_cpu.D[0] = 0x12340000u | pad;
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

}  // namespace menus_fixture
