// Fixture of the race state tests: the reference cartridge (the listings,
// the fixture start-state table at $00DD2E and stand-ins for every foreign
// callee), the bench table of the race state routines with the race vertical
// handler's stand-in, doubles of the foreign callees for runs that must not
// reach the dispatcher, pads through the bus, and frames run as the race
// vertical handler runs them.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "cart_guest_race_state.h"
#include "guest/guest_ram.h"
#include "guest/race_state/race_state.h"
#include "guestbench/call_log.h"
#include "guestbench/guestbench.h"
#include "guestbench/race_vblank.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/frame.h"
#include "runtime/m68k_access.h"
#include "runtime/machine.h"

namespace race_state_fixture {

constexpr uint32_t kSp = 0xFFFE00;
constexpr uint32_t kP1 = gram::player1_record, kP2 = gram::player2_record;
constexpr uint32_t kHandlerReturn = 0x004970;  // after the race vertical handler's call of the race logic

// Foreign callees: translated ones (the sound routines, the banner's message
// start, the car-order table, the finish step, the timer step, the race
// positions and the track objects), swapped for recorders, and the routines
// still reached through forwarding stubs.
inline constexpr uint32_t kTranslatedCallees[] = {0x00D98A, 0x00DFFA, 0x00E082, 0x00E22C, 0x00E348, 0x00E418,
                                                  0x0102DC, 0x025032, 0x025078, 0x025114, 0x0252CC};
inline constexpr uint32_t kStubCallees[] = {0x0091B0, 0x0093E4, 0x00CD76, 0x00CD84, 0x00CDEA,
                                            0x00D446, 0x00D492, 0x00D644, 0x00DEF6};

// The bench table: the race state routines, the race vertical handler's
// stand-in and doubles of the stub callees, written as translations of the
// cartridge's stand-ins (the same results and charges): the plain ones
// return at once, the car update of player 2 and the pipeline entries load
// A4, the catch-up step moves +8 toward +0.
void use_table();

// The translated callees (the cartridge's stand-ins return at once) swapped
// for recorders that return at once.
inline void translated_stand_ins() {
  gb_record_calls(std::vector<uint32_t>(std::begin(kTranslatedCallees), std::end(kTranslatedCallees)),
                  GbPass::kReturn);
  // The car update chains, the pipeline entries, the banner timers, the
  // table-byte steps, the segment lookup and the catch-up step (translated)
  // run their doubles from the bench table.
  gb_record_calls({0x0091B0, 0x0093E4, 0x00CD76, 0x00CD84, 0x00CDEA, 0x00D446, 0x00D492, 0x00D644, 0x00DEF6},
                  GbPass::kDispatch);
}

// Frame runs: every foreign callee recorded; the stub callees then run their
// doubles from the bench table.
inline void doubles() {
  translated_stand_ins();
  gb_record_calls(std::vector<uint32_t>(std::begin(kStubCallees), std::end(kStubCallees)), GbPass::kDispatch);
}

inline uint8_t ram8(uint32_t a) { return uint8_t(m68k_read8(a)); }
inline uint16_t ram16(uint32_t a) { return uint16_t(m68k_read16(a)); }
inline uint32_t ram32(uint32_t a) { return m68k_read32(a); }

// Pads: the control ports set for TH output (as the race set-up leaves them)
// and the buttons (BTN_*) the two pads hold this frame.
void pads(uint16_t pad1, uint16_t pad2 = 0);

// A race state as the race initialisation leaves it, racing (race_phase
// `phase`, no countdown) unless changed afterwards; A3/A6/A7 as in guest code.
void race(uint16_t two_player = 0, uint16_t phase = 0x0100);

// One race vertical interrupt through the handler's stand-in: the race logic,
// then +735 into +734 of both players.
void frame();

// The calls recorded for address since the last gb_calls_reset.
int calls(uint32_t address);

}  // namespace race_state_fixture
