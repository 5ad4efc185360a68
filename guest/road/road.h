// Road and per-scanline tables (guest/road): the per-player road work of the
// race frame. The road line pass walks the track's segment records ahead of
// the player and projects 128 depth steps onto the view (road_line_list); the
// per-line table pass turns that list into one record per view line
// (road_line_records); the update entries fill the lines above the road and
// run the line-table pass; the road-table step writes each road line's plane A
// vertical scroll and delta word through one of three kernel sets; the merge
// ends the views and builds the second scanline table of a two-player frame.
// Declarations and their sorted dispatch table.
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
// Road-table step and kernel-set selection (road_step.cpp).
void func_0079D6();  // player 1: the kernel entry state, then func_007A82 (via func_007A80 with two players)
void func_007A10();  // player 2: clears line_delta_words, the kernel entry state, falls into func_007A80
void func_007A80();  // D3.w := 0, falls into func_007A82
void func_007A82();  // the family head: set B or C by TrackRecord +3 bits 3 and 4, else set A's preparation
// Road-table kernel set A (kernel_a.cpp): the core reaches a variant through the table at $007B08.
void func_007AE2();  // core: one line's pattern code, pushed table long and RTS
void func_007B88();  // delta $0090, data word 1 kept
void func_007BA4();  // delta $FF70, data word 1 + $0090
void func_007BEC();  // delta 0, data word 1 rebuilt with $0168
void func_007C14();  // delta $0048, rebuilt with $0120
void func_007C3E();  // delta $FFB8, rebuilt with $0168
// Road-table kernel sets B and C (kernel_b.cpp, kernel_c.cpp): head, core, keep, raise, two rebuilds.
void func_007C68();
void func_007CB4();  // core: far flag against $1100, table at $007CE4
void func_007D64();
void func_007D84();
void func_007DA8();
void func_007DD2();
void func_007DFC();
void func_007E48();  // core: far flag against $0A00, table at $007E78
void func_007EF8();
void func_007F18();
void func_007F3C();
void func_007F66();
// Scanline-table merge (merge.cpp).
void func_006996();  // the entries after the views; with two players the second table with the deltas

// Sorted by guest address.
inline constexpr std::array<DispatchEntry, 38> kRoadDispatch{{
    {0x006996, func_006996}, {0x0079D6, func_0079D6}, {0x007A10, func_007A10}, {0x007A80, func_007A80},
    {0x007A82, func_007A82}, {0x007AE2, func_007AE2}, {0x007B88, func_007B88}, {0x007BA4, func_007BA4},
    {0x007BEC, func_007BEC}, {0x007C14, func_007C14}, {0x007C3E, func_007C3E}, {0x007C68, func_007C68},
    {0x007CB4, func_007CB4}, {0x007D64, func_007D64}, {0x007D84, func_007D84}, {0x007DA8, func_007DA8},
    {0x007DD2, func_007DD2}, {0x007DFC, func_007DFC}, {0x007E48, func_007E48}, {0x007EF8, func_007EF8},
    {0x007F18, func_007F18}, {0x007F3C, func_007F3C}, {0x007F66, func_007F66},
    {0x007F90, func_007F90}, {0x007FA8, func_007FA8}, {0x007FC0, func_007FC0},
    {0x008402, func_008402}, {0x008414, func_008414}, {0x008424, func_008424},
    {0x0084E6, func_0084E6}, {0x008548, func_008548}, {0x0085AA, func_0085AA},
    {0x008708, func_008708}, {0x008726, func_008726}, {0x008744, func_008744},
    {0x0087EA, func_0087EA}, {0x0087FC, func_0087FC}, {0x00880C, func_00880C},
}};
