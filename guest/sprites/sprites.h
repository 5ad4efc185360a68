// Sprite lists and player view (guest/sprites): the race sprite list's
// builders and its finish: object sprites of the view passes, actor parts
// drawn as sprites, the dashboard's entries, the compaction, links and
// transfer request; the object passes and the actor requests that hand the
// race's actors to the actor builder; the player view tile windows: their
// drivers, view resets and mode entries, sprite entries, the buffer clear,
// the tile-map composers and the descriptor-list fill;
// declarations and their sorted dispatch table. One .cpp file per group of
// routines.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/game_record.h"

// Object sprite builders of the view passes (object_sprites.cpp).
void func_009AF2();  // default object: tile block by frame code and phase, two 3 x 1 entries
void func_009CF0();  // odd frames: one or two 2 x 2 entries by +190; D0.b drawn
void func_009DEA();  // odd frames: an entry per bit of +750, second tile set by track_tileset_flag; D0.b
void func_009ED2();  // odd frames: two 2 x 2 entries; D0.b drawn
// Object passes, the track-object lookup, actor and descriptor requests (object_pass.cpp).
void func_00A41C();  // track object D1.b: A0, D1.b := byte +0, D4.w := word +2, D5.w := 2, D7.w := 5
void func_00A43C();  // player 1's object pass: kind, lookup for $81/$86, request unless the table word is negative
void func_00A492();  // player 2's object pass
void func_00AFC2();  // player 1's descriptor request: A2 := 0, descriptor view_tile_select AND 3, builder
void func_00B008();  // player 2's descriptor request (A2 kept)
void func_00B04C();  // player 1's actor request: request words, part record, kind marks, builder
void func_00B1B2();  // player 2's actor request
// View tile window drivers (view_window.cpp).
void func_00A544();  // player 1's: event split and gate, descriptor request, sprite window or mode choice
void func_00A670();  // player 2's
// View resets and view mode entries (view_modes.cpp).
void func_00A896();  // player 1's reset: marks, priority, actor words; D3.w = $00C6 or $005E
void func_00A8C4();  // player 2's reset: D3.w = $005E
void func_00A940();  // player 1's entry 1: image by +728's nibble, first composer or the fill at level 4
void func_00A9B2();  // player 2's entry 1, running on into func_00A9EA
void func_00AB02();  // player 1's entry 2: image by +730's magnitude, composer selector or sprite entries
void func_00AB52();  // player 2's entry 2, running on into func_00ABA2
void func_00AE7A();  // player 1's entry 3: the descriptor fill when the track has a list
void func_00AE90();  // player 2's entry 3
// View window sprite entries (window_sprites.cpp).
void func_00A796();  // the window's six entries from D0-D2's halves, then func_00A8E8
void func_00AC4C();  // a second-composer image's two entries and its tile block into view_block_dma (A0)
// View tile buffers: clear, composers and their selector (tile_composers.cpp).
void func_00A8E8();  // view_tile_select's buffer := 132 x $0002, its dirty byte := $FF; A0 = A1 = base
void func_00A9EA();  // first composer: clear, pattern request unless tagged + $40, rows 6-10
void func_00ABA2();  // bit 7 of the mode entry's byte +2: set func_00A9EA, clear func_00ACF2
void func_00ACF2();  // second composer: func_00AC4C, clear, request unless tagged + $60, rows 0-9 or 1-10
// Descriptor-list tile fill (tile_fill.cpp).
void func_00AEA6();  // level from actor_column_bias, on to func_00AEC2
void func_00AEC0();  // level D0.w + 4, falls into func_00AEC2
void func_00AEC2();  // frame number into view_frame_code, clear, 32 tile words in rows 7-10
void func_00AF58();  // block writer: four columns of four consecutive tile words
// Actor parts as sprite entries (actor_parts.cpp).
void func_00B6F0();  // D7 + 1 ActorSpritePart records from A1: clip tests, placement, one entry each
// List finish (list_finish.cpp).
void func_00B85E();  // two-player compaction, links of 63 entries at most, sprite_dma_request
// Dashboard sprite entries (dashboard_entries.cpp).
void func_00F37E();  // each player's ten entries or its two line fills; the closing marker entries
void func_00F49C();  // copies the ten records that end at A1 below sprite_list_index
void func_00F4EC();  // D0.w into 88 words from A0, D6 bytes apart

// Sorted by guest address.
inline constexpr std::array<DispatchEntry, 36> kSpritesDispatch{{
    {0x009AF2, func_009AF2}, {0x009CF0, func_009CF0}, {0x009DEA, func_009DEA}, {0x009ED2, func_009ED2},
    {0x00A41C, func_00A41C}, {0x00A43C, func_00A43C}, {0x00A492, func_00A492}, {0x00A544, func_00A544},
    {0x00A670, func_00A670}, {0x00A796, func_00A796}, {0x00A896, func_00A896}, {0x00A8C4, func_00A8C4},
    {0x00A8E8, func_00A8E8}, {0x00A940, func_00A940}, {0x00A9B2, func_00A9B2}, {0x00A9EA, func_00A9EA},
    {0x00AB02, func_00AB02}, {0x00AB52, func_00AB52}, {0x00ABA2, func_00ABA2}, {0x00AC4C, func_00AC4C},
    {0x00ACF2, func_00ACF2}, {0x00AE7A, func_00AE7A}, {0x00AE90, func_00AE90}, {0x00AEA6, func_00AEA6},
    {0x00AEC0, func_00AEC0}, {0x00AEC2, func_00AEC2}, {0x00AF58, func_00AF58}, {0x00AFC2, func_00AFC2},
    {0x00B008, func_00B008}, {0x00B04C, func_00B04C}, {0x00B1B2, func_00B1B2}, {0x00B6F0, func_00B6F0},
    {0x00B85E, func_00B85E}, {0x00F37E, func_00F37E}, {0x00F49C, func_00F49C}, {0x00F4EC, func_00F4EC},
}};
