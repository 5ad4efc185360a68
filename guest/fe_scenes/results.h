// The post-race results scene and its panels, result blocks and exit:
// declarations and their sorted dispatch table.
#pragma once

#include <array>
#include <cstdint>

#include "guest/fe_scenes/fe_scenes.h"
#include "runtime/game_record.h"

// Cartridge data of the results scene, by guest address.
namespace results_rom {
using standings_rom::points_table;  // the standings' points table: 0 where place p earns nothing
inline constexpr uint32_t row_texts = 0x0230C6;           // 2 characters of place p at 2(p - 1)
inline constexpr uint32_t place_labels = 0x0230F2;        // 4 characters of place p at 4(p - 1)
inline constexpr uint32_t points_text = 0x023232;         // zero-ended text after the row text
inline constexpr uint32_t points_text_sixth = 0x02323A;   // the same for place 6
inline constexpr uint32_t caption = 0x02325C;             // zero-ended caption text
inline constexpr uint32_t award_values = 0x023270;        // words: added to the award word, at 2(p - 1)
inline constexpr uint32_t award_texts = 0x02327C;         // 6 characters of place p at 6(p - 1)
}  // namespace results_rom

// Offsets in decomp_buffer while the results scene runs.
struct ResultsSceneArea {
  static constexpr uint32_t text_record = 34, sprite_table = 42, sprite_list = 0x2B2, plane_image = 0x598,
                            unpack = 0x2598;
};

void func_020A62();  // the results scene; jumps to func_020E3A with the outcome word pushed, or to the standings
void func_020D36();  // one player's result block at column D5.w, row D6.w; D0.w = the place
void func_020DF8();  // the picture at A0 as a panel at cell (D6.w, D7.w), palette line 1; ends in func_00148E
void func_020E3A();  // the scene's exit: fade, default pair, front-end mode; outcome 0 jumps to the standings

// Sorted by guest address.
inline constexpr std::array<DispatchEntry, 4> kResultsDispatch{{
    {0x020A62, func_020A62}, {0x020D36, func_020D36}, {0x020DF8, func_020DF8}, {0x020E3A, func_020E3A},
}};
