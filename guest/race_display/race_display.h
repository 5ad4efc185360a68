// Race display uploads (guest/race_display): the race screen's VDP mode and
// the routines of the race vertical handler that put colours on the screen;
// declarations and their sorted dispatch table.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/game_record.h"

// Race-screen VDP mode (vdp_mode.cpp).
void func_002520();  // the race display's 19 VDP registers and their shadow slots; SR $2700
// Colours (colour_step.cpp).
void func_005218();  // race VBlank colour step: player colours into CRAM colour 26 and the scanline tables
void func_00673C();  // race palette fade step: one colour word one level toward a target

// Sorted by guest address.
inline constexpr std::array<DispatchEntry, 3> kRaceDisplayDispatch{{
    {0x002520, func_002520}, {0x005218, func_005218}, {0x00673C, func_00673C},
}};
