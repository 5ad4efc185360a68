// Race mode loop (guest/race_loop): the race mode main with its set-up steps,
// the race frame loop and frame wait, the race frame body, the race palette
// work of the race vertical handler, the per-frame player snapshot, the
// per-player view passes and their key streams, the road-object pass, the
// per-line view steps, the starting grid and the grid random steps;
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
// Per-player view passes (view_pass.cpp).
void func_00977C();  // player-1 view pass
void func_009FB6();  // player-2 view pass
// View key streams (view_streams.cpp).
void func_00A312();  // strip-word stream: next non-empty strip word
void func_00A334();  // computer-car stream: next car record in range
void func_00A38A();  // player-car stream: next player pair in range
void func_00A3C0();  // relative position of D0 from A1
void func_00A3EA();  // both players' pairs into view_player_pairs
void func_00A4E8();  // computer-car actor start, player 1's view
void func_00A516();  // computer-car actor start, player 2's view
// Road-object pass (road_objects.cpp).
void func_0095BC();  // group copy of the strip list: leading words blanked, markers counted
void func_009612();  // road-object pass: ten groups, then a peak/trough scan or a span walk
// Per-line view steps (line_steps.cpp).
void func_00B7C0();  // mask band: sprite y, appended now or deferred
void func_00B7CE();  // mask band: two sprite entries at x 0 and 1
void func_00B80A();  // mask band deferred: the smallest y kept
void func_00C2C2();  // line fill, player 2's entry
void func_00C2E2();  // line fill, player 1's entry
void func_00C300();  // line fill body
void func_00C366();  // walk fill, player 2's entry
void func_00C380();  // walk fill, player 1's entry
void func_00C398();  // walk fill body
// Starting grid and grid random steps (grid.cpp).
void func_004704();  // exception entry: one grid step, every register kept
void func_007336();  // starting order and start positions
void func_00887C();  // colour-flash trigger
void func_008AC4();  // D2.w := random below D2.w from the grid step
void func_008AD2();  // grid random step

// Sorted by guest address.
inline constexpr std::array<DispatchEntry, 35> kRaceLoopDispatch{{
    {0x00236E, func_00236E}, {0x002D9E, func_002D9E}, {0x004654, func_004654}, {0x00466E, func_00466E},
    {0x004704, func_004704}, {0x0064C2, func_0064C2}, {0x0065EE, func_0065EE}, {0x0065F2, func_0065F2},
    {0x00665A, func_00665A}, {0x0067B6, func_0067B6}, {0x007336, func_007336}, {0x00887C, func_00887C},
    {0x008AC4, func_008AC4}, {0x008AD2, func_008AD2}, {0x0095BC, func_0095BC}, {0x009612, func_009612},
    {0x00977C, func_00977C}, {0x009FB6, func_009FB6}, {0x00A312, func_00A312}, {0x00A334, func_00A334},
    {0x00A38A, func_00A38A}, {0x00A3C0, func_00A3C0}, {0x00A3EA, func_00A3EA}, {0x00A4E8, func_00A4E8},
    {0x00A516, func_00A516}, {0x00B7C0, func_00B7C0}, {0x00B7CE, func_00B7CE}, {0x00B80A, func_00B80A},
    {0x00C2C2, func_00C2C2}, {0x00C2E2, func_00C2E2}, {0x00C300, func_00C300}, {0x00C366, func_00C366},
    {0x00C380, func_00C380}, {0x00C398, func_00C398}, {0x00E170, func_00E170},
}};
