// Race mode loop (guest/race_loop): the race mode main with its set-up steps,
// the race frame loop and frame wait, the race frame body, the race palette
// work of the race vertical handler and the per-frame player snapshot;
// declarations and their sorted dispatch table.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/game_record.h"

// Race main and its set-up steps (race_main.cpp).
void func_0064C2();  // race mode main: builds the race, six frames, opening fade, then the frame loop
void func_004654();  // race horizontal routine into RAM at the horizontal trampoline
void func_00466E();  // vertical trampoline to the race vertical handler
void func_00236E();  // player colour words into the race palette and two scanline tables
void func_002D9E();  // one graphics block into decomp_buffer
// Frame loop (frame_loop.cpp).
void func_0065EE();  // loop head: one frame body, then the frame wait
void func_0065F2();  // frame wait, race end and closing fade (state boundary site)
// Frame body (frame_body.cpp).
void func_0067B6();  // race frame body
void func_00E170();  // per-frame player snapshot and car snapshot table
// Race palette work (palette_fade.cpp).
void func_00665A();  // one step of the race fade

// Sorted by guest address.
inline constexpr std::array<DispatchEntry, 10> kRaceLoopDispatch{{
    {0x00236E, func_00236E}, {0x002D9E, func_002D9E}, {0x004654, func_004654}, {0x00466E, func_00466E},
    {0x0064C2, func_0064C2}, {0x0065EE, func_0065EE}, {0x0065F2, func_0065F2}, {0x00665A, func_00665A},
    {0x0067B6, func_0067B6}, {0x00E170, func_00E170},
}};
