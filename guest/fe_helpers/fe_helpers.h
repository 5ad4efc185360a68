// Front-end display helpers (guest/fe_helpers): the front-end display mode,
// the picture loaders, display objects emitted as sprites or drawn into the
// cells of a plane image, the per-cell tile upload and the closing fade of
// the text scene; declarations and their sorted dispatch table. One .cpp
// file per group of routines.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/game_record.h"

// Display mode and closing fade (mode.cpp).
void func_01F508();  // front-end VDP mode: 15 registers, display off, queue emptied, VRAM/VSRAM/CRAM cleared
void func_022076();  // fade to black, one more frame, display off, SR $2700, D0.b $FF
// Pictures (pictures.cpp).
void func_01FB94();  // each map cell its own VRAM tile, then the map rows into a name table
void func_0207F2();  // the pre-race picture: tiles, one or two maps into the plane image at decomp_buffer
void func_02086C();  // a PictureBlock's tiles at vram_tile_cursor; D5.w = first tile
// Display objects as sprites (objects.cpp).
void func_0206AE();  // every piece of object D0.w as one sprite of the pool at A2
void func_0206EE();  // as func_0206AE, the last three pieces as plane cells and one queued row
void func_0207D6();  // A1 = piece list of object D0.w, D1.w = 2 x D0.w
// Display objects as plane cells (cells.cpp).
void func_0208AC();  // one object's pieces into the plane image at A1
void func_0208DA();  // D0.w + 1 pieces from A0 into the plane image at A2
// The options screen's editing handler and one player's half (options_panel.cpp).
void func_0201D2();  // editing: row and level cursors, B buys a level with the money word, Start ends
void func_0204E0();  // one player's half: objects, the row's level, the money in eight plane cells, the cursor
// Follow-up screen 2's draw (follow_up_draw.cpp).
void func_022B06();  // still object, right mover, mirrored left mover, object 0/1 by bit 4 of vblank_counter
void func_022B7C();  // object D0.w mirrored about x = D6: flip bit set, x = D6 - (width + x offset)

// A PictureBlock is the race-screen graphics' MapBlock (guest/race_gfx/race_gfx.h).
// A display object block: +2 tile count, +4 offset of the tile data, object
// i's piece count at +8 + 6i and the offset of its piece list at +10 + 6i.
struct DisplayObjectBlock {
  static constexpr uint32_t tile_count = 2, tile_data = 4, objects = 8, object_size = 6;
};
// One piece: vertical offset, size word (high byte), tile word, horizontal offset.
struct DisplayPiece {
  static constexpr uint32_t y = 0, size = 2, tile = 4, x = 6, bytes = 8;
};
// The sprites of a scene go into the display library's SpriteSlotList
// (SpritePool, guest/boot/display.h).

// Sorted by guest address.
inline constexpr std::array<DispatchEntry, 14> kFeHelpersDispatch{{
    {0x01F508, func_01F508}, {0x01FB94, func_01FB94}, {0x0201D2, func_0201D2}, {0x0204E0, func_0204E0},
    {0x0206AE, func_0206AE}, {0x0206EE, func_0206EE}, {0x0207D6, func_0207D6}, {0x0207F2, func_0207F2},
    {0x02086C, func_02086C}, {0x0208AC, func_0208AC}, {0x0208DA, func_0208DA}, {0x022076, func_022076},
    {0x022B06, func_022B06}, {0x022B7C, func_022B7C},
}};
