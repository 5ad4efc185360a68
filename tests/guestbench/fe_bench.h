// Guest bench for the front end: fixture builders of pictures, display
// object blocks and palettes (packed with packed_encode where a routine
// unpacks them), memory pokes of byte runs, the immediate-DMA stand-in, and
// decoders of what the front end leaves: plane name-table cells, the sprite
// attribute table at VRAM $A800, CRAM and VSRAM of a GbState, the pending
// DMA queue, a per-line scroll table.
//
//   FePicture p{2, 1, {0x0805, 0x1005}, 6};  // width, height, map, tiles
//   gb_rom_bytes(0x0B4044, packed_encode(fe_picture_bytes(p)));
//   std::vector<FeDmaEntry> q = fe_dma_queue();
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "runtime/game_record.h"

// ---------------------------------------------------------------- pokes

// Bytes into ROM (an odd start keeps the byte below, an odd end is padded
// with $FF), RAM, and back.
void gb_rom_bytes(uint32_t at, const std::vector<uint8_t>& bytes);
void gb_ram_bytes(uint32_t at, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> gb_peek_bytes(uint32_t at, size_t n);
// A run of words into RAM or ROM.
void gb_ram_words(uint32_t at, const std::vector<uint16_t>& words);
void gb_rom_words(uint32_t at, const std::vector<uint16_t>& words);
// Fixture image forms (for frame runs): bytes and words into an image.
void gb_put_bytes(std::vector<uint8_t>& img, uint32_t at, const std::vector<uint8_t>& bytes);
void gb_put_words(std::vector<uint8_t>& img, uint32_t at, const std::vector<uint16_t>& words);

// The reference cartridges' immediate-DMA stand-in at $0010EC as a host
// routine: D0.w words from A0 to the VRAM address D1.w through the data port
// (D2.w keeps the second command word, D0 ends at 0). For a bench table.
void gb_standin_dma();
inline constexpr std::array<DispatchEntry, 1> kGbDmaStandin{{{0x0010EC, gb_standin_dma}}};

// ---------------------------------------------------------------- builders

// A PictureBlock: width x height map words (relative tile numbers and
// attribute bits), then `tiles` tiles whose bytes follow from `seed`. Maps
// after the first (the two-player picture) go in `extra_maps`.
struct FePicture {
  uint16_t width = 1, height = 1;
  std::vector<uint16_t> map;
  uint16_t tiles = 1;
  uint8_t seed = 0x10;
  std::vector<uint16_t> extra_maps;
};
std::vector<uint8_t> fe_picture_bytes(const FePicture& p);
// The 32 bytes of tile k of a picture or object block built with `seed`.
std::vector<uint8_t> fe_tile(uint8_t seed, uint32_t k);

// A DisplayObjectBlock: `tiles` tiles from `seed`, objects of pieces.
struct FePiece {
  int16_t y;
  uint16_t size, tile;
  int16_t x;
};
struct FeObjectBlock {
  std::vector<std::vector<FePiece>> objects;
  uint16_t tiles = 2;
  uint8_t seed = 0x40;
};
std::vector<uint8_t> fe_object_block_bytes(const FeObjectBlock& b);
// Offset of object i's piece list inside a block built by fe_object_block_bytes.
uint32_t fe_object_pieces(const FeObjectBlock& b, size_t i);

// A palette line of sixteen colours, every component at `level` (0-7), or
// one colour per component level.
std::array<uint16_t, 16> fe_palette_line(uint8_t level);
inline constexpr uint16_t fe_colour(uint8_t blue, uint8_t green, uint8_t red) {
  return uint16_t((blue & 7) << 9 | (green & 7) << 5 | (red & 7) << 1);
}

// ---------------------------------------------------------------- decoders

// Cell (column, row) of a name table at `table` in VRAM (rows `row_bytes` apart).
uint16_t fe_vram_cell(uint32_t table, uint32_t column, uint32_t row, uint32_t row_bytes = 128);
// Cell of a name-table image in RAM.
uint16_t fe_ram_cell(uint32_t image, uint32_t column, uint32_t row, uint32_t row_bytes = 128);
// One entry of the sprite attribute table at VRAM $A800.
struct FeSprite {
  uint16_t y, size_link, tile, x;
  bool operator==(const FeSprite&) const = default;
};
// The table followed from entry 0 along the links (at most 80 entries).
std::vector<FeSprite> fe_sprite_table(uint32_t table = 0xA800);
// The pending transfers of the DMA queue, oldest first.
struct FeDmaEntry {
  uint16_t words;        // length in words
  uint32_t source;       // byte address
  uint32_t command;      // the two command words (destination and kind)
  bool operator==(const FeDmaEntry&) const = default;
};
std::vector<FeDmaEntry> fe_dma_queue();
// The command long of a DMA to VRAM / CRAM address `a` ($00804000 / $0080C000 kinds).
uint32_t fe_vram_dma_command(uint32_t a);
// n words of a per-line table in RAM.
std::vector<uint16_t> fe_line_table(uint32_t at, size_t n);
// CRAM and VSRAM of a captured state, and of the live machine.
struct GbState;
std::vector<uint16_t> fe_cram(const GbState& s);
std::vector<uint16_t> fe_vsram(const GbState& s);
std::vector<uint16_t> fe_cram();
std::vector<uint16_t> fe_vsram();
