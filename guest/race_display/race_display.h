// Race display uploads (guest/race_display): the race screen's VDP mode and
// the routines of the race vertical handler that put colours on the screen;
// declarations and their sorted dispatch table.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/game_record.h"

// Race-screen VDP mode (vdp_mode.cpp).
void func_002520();  // the race display's 19 VDP registers and their shadow slots; SR $2700
// Uploads of the race vertical handler (uploads.cpp).
void func_004A24();  // race frame upload: the frame's DMA list to VRAM, table pointer exchange, colours
void func_0052C2();  // player-2 view window upload: player 2's pattern request and window, own bracket
// Colours (colour_step.cpp).
void func_005218();  // race VBlank colour step: player colours into CRAM colour 26 and the scanline tables
void func_00673C();  // race palette fade step: one colour word one level toward a target

// Sorted by guest address.
inline constexpr std::array<DispatchEntry, 5> kRaceDisplayDispatch{{
    {0x002520, func_002520}, {0x004A24, func_004A24}, {0x005218, func_005218}, {0x0052C2, func_0052C2},
    {0x00673C, func_00673C},
}};
