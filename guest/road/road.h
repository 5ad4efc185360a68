// Road and per-scanline tables (guest/road): the per-player road work of the
// race frame. The road line pass walks the track's segment records ahead of
// the player and projects 128 depth steps onto the view (road_line_list); the
// per-line table pass turns that list into one record per view line
// (road_line_records); the update entries fill the lines above the road and
// run the line-table pass. Declarations and their sorted dispatch table.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/game_record.h"

// Road line pass (line_pass.cpp).
void func_007F90();  // player 1: the walk from +124/+220, then +114 := count, +156 := top line
void func_007FA8();  // player 2's twin
void func_007FC0();  // the walk: D0 = position word, A0 = segment record, A2 = road_line_list
// Per-line table pass (line_records.cpp).
void func_008402();  // player 2: registers for the pass, BRA into func_008424
void func_008414();  // player 1: registers for the pass, falls into func_008424
void func_008424();  // the pass: A1 = records, A4 = road_line_list, D0.w = entry count
// Road and line-table update (update.cpp).
void func_0084E6();  // player 2: band offset and scroll, then func_0085AA and func_008726
void func_008548();  // player 1: likewise, then func_0085AA and func_008708
// Upper view line scroll generator (upper_fill.cpp).
void func_0085AA();  // the lines above the road's top line: fill rows or the 64-row band
// Line-table pass into the line buffer (line_table.cpp).
void func_008708();  // player 1: registers for the pass, BRA into func_008744
void func_008726();  // player 2: registers for the pass, falls into func_008744
void func_008744();  // the pass: lines F to view_height - 1 into the line buffer and the ScanlineTable
// Optional line-table pass (band_pass.cpp).
void func_0087EA();  // player 1: first entry and line buffer, BRA into func_00880C
void func_0087FC();  // player 2: likewise, falls into func_00880C
void func_00880C();  // plane A's band of every view line: the shear ramp and the band rows

// Sorted by guest address.
inline constexpr std::array<DispatchEntry, 15> kRoadDispatch{{
    {0x007F90, func_007F90}, {0x007FA8, func_007FA8}, {0x007FC0, func_007FC0},
    {0x008402, func_008402}, {0x008414, func_008414}, {0x008424, func_008424},
    {0x0084E6, func_0084E6}, {0x008548, func_008548}, {0x0085AA, func_0085AA},
    {0x008708, func_008708}, {0x008726, func_008726}, {0x008744, func_008744},
    {0x0087EA, func_0087EA}, {0x0087FC, func_0087FC}, {0x00880C, func_00880C},
}};
