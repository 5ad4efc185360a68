// Sprite lists and player view (guest/sprites): the race sprite list's
// builders and its finish: object sprites of the view passes, actor parts
// drawn as sprites, the dashboard's entries, the compaction, links and
// transfer request; declarations and their sorted dispatch table. One .cpp
// file per group of routines.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/game_record.h"

// Object sprite builders of the view passes (object_sprites.cpp).
void func_009AF2();  // default object: tile block by frame code and phase, two 3 x 1 entries
void func_009CF0();  // odd frames: one or two 2 x 2 entries by +190; D0.b drawn
void func_009DEA();  // odd frames: an entry per bit of +750, second tile set by track_tileset_flag; D0.b
void func_009ED2();  // odd frames: two 2 x 2 entries; D0.b drawn
// Actor parts as sprite entries (actor_parts.cpp).
void func_00B6F0();  // D7 + 1 ActorSpritePart records from A1: clip tests, placement, one entry each
// List finish (list_finish.cpp).
void func_00B85E();  // two-player compaction, links of 63 entries at most, sprite_dma_request
// Dashboard sprite entries (dashboard_entries.cpp).
void func_00F37E();  // each player's ten entries or its two line fills; the closing marker entries
void func_00F49C();  // copies the ten records that end at A1 below sprite_list_index
void func_00F4EC();  // D0.w into 88 words from A0, D6 bytes apart

// Sorted by guest address.
inline constexpr std::array<DispatchEntry, 9> kSpritesDispatch{{
    {0x009AF2, func_009AF2}, {0x009CF0, func_009CF0}, {0x009DEA, func_009DEA}, {0x009ED2, func_009ED2},
    {0x00B6F0, func_00B6F0}, {0x00B85E, func_00B85E}, {0x00F37E, func_00F37E}, {0x00F49C, func_00F49C},
    {0x00F4EC, func_00F4EC},
}};
