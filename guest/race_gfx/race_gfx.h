// Race-screen graphics loading (guest/race_gfx): the packed-stream
// decompressor, the race-screen loader and the track's graphics block
// loaders; declarations and their sorted dispatch table.
#pragma once

#include <array>

#include "runtime/game_record.h"

void func_0021B6();  // base block and its four part records
void func_00224A();  // track graphics list
void func_002282();  // one list entry: record, then load, nothing or a slot pair
void func_002628();  // race-screen graphics: fixed tiles, both planes, flags, then the scenery set
void func_002BB2();  // rectangle of name-table words
void func_002BEC();  // road byte of the track, then the scenery set
void func_002BFC();  // scenery set: track blocks, road words, labels or picture, tile $19F
void func_002C56();  // one name label from the font
void func_002CE4();  // picture block at tile $1A9, then on into $002D12
void func_002D12();  // block at tile $19F
void func_002D42();  // mirrored name-table rows
void func_004512();  // packed-stream decompressor

inline constexpr std::array<DispatchEntry, 12> kRaceGfxDispatch{{
    {0x0021B6, func_0021B6}, {0x00224A, func_00224A}, {0x002282, func_002282}, {0x002628, func_002628},
    {0x002BB2, func_002BB2}, {0x002BEC, func_002BEC}, {0x002BFC, func_002BFC}, {0x002C56, func_002C56},
    {0x002CE4, func_002CE4}, {0x002D12, func_002D12}, {0x002D42, func_002D42}, {0x004512, func_004512},
}};

// ActorPart (also GfxBlockRecord), 10 bytes big-endian: the block's RAM copy,
// a table address, the block's first VRAM tile.
struct ActorPart {
  static constexpr uint32_t ram_copy = 0, table = 4, first_tile = 8, size = 10;
};
using GfxBlockRecord = ActorPart;

// TrackGraphicsEntry (also TrackGfxEntry), five longs: mode, slot, record
// address, packed block, table long. The list ends with $FFFFFFFF as a mode.
struct TrackGraphicsEntry {
  static constexpr uint32_t mode = 0, slot = 4, record = 8, packed = 12, table = 16, size = 20;
};
using TrackGfxEntry = TrackGraphicsEntry;

// MapBlock, the header of a decompressed tile-and-map block (big-endian):
// cells per map row, map rows, offset of the map, offset of the tiles, tile
// count. The map holds name-table words whose tile indices count from the
// block's first tile.
struct MapBlock {
  static constexpr uint32_t width = 0, height = 2, map = 4, tiles = 8, tile_count = 12;
};
using PictureBlock = MapBlock;  // the front end's name for the same layout
