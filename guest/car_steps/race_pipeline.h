// Per-player race pipeline (guest/car_steps): the two entries and the
// pipeline body, the banner timers, motion, marker flags, edge sounds,
// segment lookup, forced-settings steering, marker count and the position
// steps; declarations and their sorted dispatch table.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/game_record.h"

// Position steps (position_steps.cpp).
void func_0088A2();  // both speed copies, each active player's +8/+12 copy and segment address
void func_00DEF6();  // +8 moved up towards +0 by 4,000; D0.b = $FF once it reached +0
// Pipeline (race_pipeline.cpp): A4 := the player's record, then the steps.
void func_00CD76();  // player 2's entry; returns at once in a one-player race
void func_00CD84();  // player 1's entry; runs on into the pipeline body
void func_00CD88();  // the steps in order, then the request of +754
void func_00CDEA();  // banner timers +678 and +672
// Steps on the record at A4.
void func_00CE18();  // marker flags +32 (code 2) and +34 (code 3) of the segment under +8
void func_00CE5A();  // edge band +748 and edge bits +750, effects 36 and 6
void func_00D4C6();  // motion along and across the track, effects 35 and 36
void func_00D644();  // segment lookup into +18, +20, +22, +669 and +736
void func_00D65E();  // the lookup of D0 = a track position
void func_00D706();  // forced-settings steering into +48
void func_00DA82();  // marker count +202; later counts start a banner message

// Sorted by guest address.
inline constexpr std::array<DispatchEntry, 13> kRacePipelineDispatch{{
    {0x0088A2, func_0088A2}, {0x00CD76, func_00CD76}, {0x00CD84, func_00CD84}, {0x00CD88, func_00CD88},
    {0x00CDEA, func_00CDEA}, {0x00CE18, func_00CE18}, {0x00CE5A, func_00CE5A}, {0x00D4C6, func_00D4C6},
    {0x00D644, func_00D644}, {0x00D65E, func_00D65E}, {0x00D706, func_00D706}, {0x00DA82, func_00DA82},
    {0x00DEF6, func_00DEF6},
}};
