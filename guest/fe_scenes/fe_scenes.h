// Front-end scenes (guest/fe_scenes): the follow-up screen selector and the
// text scene that closes the follow-up sequence; declarations and their
// sorted dispatch table.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/game_record.h"

// TextScrollWork: guest/fe_screens/fe_screens.h.

// One driver of the championship (standings_table, 20 entries): entry 19 is
// player 1, entry 18 player 2 in a two-player game.
struct StandingsEntry {
  static constexpr uint32_t driver = 0;       // byte: driver number 1-20 (its name)
  static constexpr uint32_t table_index = 1;  // byte: index into the position tables
  static constexpr uint32_t points = 2;       // word: season total (unsigned)
  static constexpr uint32_t place = 4;        // byte: finishing position in the last race
  static constexpr uint32_t standing = 5;     // byte: 1 + the count of greater totals
  static constexpr uint32_t size = 6;
};
// The standings scene's work area in decomp_buffer: the plane A scroll word
// (sent to VSRAM by its VBlank handler), race_result (this race's finishing
// position of each entry, 20 bytes), the sprite table image, the scene's
// SpriteWorkList and the plane A image; the sprite art follows the image.
struct StandingsSceneArea {
  static constexpr uint32_t scroll = 0, race_result = 2, sprite_table = 42, sprite_list = 0x2B2,
                            plane_image = 0x598;
};

// Cartridge tables of the standings computation.
namespace standings_rom {
inline constexpr uint32_t points_table = 0x023098;      // words: points of finishing position p at 2(p - 1)
inline constexpr uint32_t points_cap_table = 0x004390;  // words: the highest total a drawn result may give entry k
// position_tables: three byte tables of target positions by StandingsEntry +1.
inline constexpr uint32_t position_table_a = 0x0043BA;
inline constexpr uint32_t position_table_b = 0x0043DA;
inline constexpr uint32_t position_table_c = 0x0043FA;
}  // namespace standings_rom

void func_0040C4();  // finish_times 0-9 completed (recorded doubled, empty places invented)
void func_0041EA();  // this race's result at A0, points and standings; ends in func_0042D4
void func_0042A6();  // carry set when entry D1.w at position D0.w passes its points cap
void func_0042D4();  // places and points from race_result at A0, then the standings
void func_00430A();  // +5 (standing) of every entry
void func_004326();  // D2.w := the standing of the entry at A0
void func_004352();  // Z set when D0.b is among the D7.w bytes from A1
void func_004368();  // D0.w := 1-20 drawn from rng_state
void func_004484();  // one step of rng_state; D0.w the new low word
void func_020E94();  // the standings scene; RTS with D0.b = 0 or the jump to the follow-up selector
void func_02135E();  // one decimal digit of D3 at row D1, column D2; D3 := the quotient
void func_02137A();  // the same in base 6

void func_022064();  // jump to the follow-up screen of title_option (0, 1, anything else)
void func_022CBC();  // the scrolling text page; ends in func_022076 (D0.b = $FF)

// Sorted by guest address.
inline constexpr std::array<DispatchEntry, 14> kFeScenesDispatch{{
    {0x0040C4, func_0040C4}, {0x0041EA, func_0041EA}, {0x0042A6, func_0042A6}, {0x0042D4, func_0042D4},
    {0x00430A, func_00430A}, {0x004326, func_004326}, {0x004352, func_004352}, {0x004368, func_004368},
    {0x004484, func_004484}, {0x020E94, func_020E94}, {0x02135E, func_02135E}, {0x02137A, func_02137A},
    {0x022064, func_022064}, {0x022CBC, func_022CBC},
}};
