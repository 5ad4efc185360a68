// The display library (guest/boot): VDP set-up, plane maps, sprite slot
// lists, palette fades and text output; declarations and their sorted
// dispatch table.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/game_record.h"

void func_001372();  // vram_layout from the register shadow
void func_001406();  // clear VRAM
void func_001438();  // data-port fill loop
void func_001442();  // clear VSRAM
void func_001458();  // clear CRAM and palette_buffer
void func_001476();  // fill a plane map, then copy a block
void func_00148E();  // copy a block into a plane map
void func_0014D0();  // rectangle of consecutive words
void func_0014FC();  // fade to black
void func_0015B2();  // fade to black with a callback
void func_001680();  // fade toward targets
void func_001708();  // one palette line one step
void func_0017A6();  // fade toward targets with a callback
void func_001838();  // print one character
void func_001864();  // print a zero-ended string
void func_00189A();  // print a counted string
void func_001964();  // draw one glyph
void func_001A90();  // one-cell text: cell address
void func_001ACE();  // one-cell text: store a cell
void func_001B1C();  // block descriptor
void func_001C82();  // initialise a sprite slot list
void func_001CE0();  // add a sprite
void func_001D1A();  // close a sprite slot list

// A sprite slot list (func_001C82, func_001CE0, func_001D1A): display-list
// head, free-list head, sprites added, capacity, the links of sprites 1 to
// capacity from +4, sprite n's four words at +86 + 8 (n - 1).
struct SpriteSlotList {
  static constexpr uint32_t head = 0, next_free = 1, count = 2, capacity = 3, links = 4, sprites = 86;
};
using SpritePool = SpriteSlotList;
using SpriteWorkList = SpriteSlotList;

inline constexpr std::array<DispatchEntry, 23> kBootDisplayDispatch{{
    {0x001372, func_001372}, {0x001406, func_001406}, {0x001438, func_001438}, {0x001442, func_001442},
    {0x001458, func_001458}, {0x001476, func_001476}, {0x00148E, func_00148E}, {0x0014D0, func_0014D0},
    {0x0014FC, func_0014FC}, {0x0015B2, func_0015B2}, {0x001680, func_001680}, {0x001708, func_001708},
    {0x0017A6, func_0017A6}, {0x001838, func_001838}, {0x001864, func_001864}, {0x00189A, func_00189A},
    {0x001964, func_001964}, {0x001A90, func_001A90}, {0x001ACE, func_001ACE}, {0x001B1C, func_001B1C},
    {0x001C82, func_001C82}, {0x001CE0, func_001CE0}, {0x001D1A, func_001D1A},
}};
