// Fixture of the view tile window tests: the two windows and their dirty
// bytes, the composers' ROM tables and the mode entries' table, on top of the
// sprite list fixture (same reference cartridge and bench table).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "sprites_fixture.h"

namespace view_fixture {

using namespace sprites_fixture;

constexpr uint32_t kBuffer1 = gram::view_tile_buffers, kBuffer2 = gram::view_tile_buffer_p2;
constexpr uint32_t kModeTable = 0x00ABB0;  // the mode entries' table the selector and func_00AC4C read
constexpr uint32_t kRequest = gram::view_pattern_request;
constexpr uint16_t kFill = 0x5A5A;         // what the windows hold before a routine runs

// A window as 11 rows of 12 words.
using Window = std::array<std::array<uint16_t, 12>, 11>;

inline uint32_t cell(uint32_t base, int row, int column) { return base + 24 * row + 2 * column; }

inline Window window(uint32_t base) {
  Window w{};
  for (int r = 0; r < 11; r++)
    for (int c = 0; c < 12; c++) w[r][c] = r16(cell(base, r, c));
  return w;
}
inline Window blank_window() {
  Window w{};
  for (auto& row : w) row.fill(0x0002);
  return w;
}

// Both windows (and a word on each side) filled with kFill, dirty bytes 0.
inline void windows() {
  for (uint32_t a = kBuffer1 - 2; a < kBuffer2 + 0x108 + 2; a += 2) gb_ram16(a, kFill);
  gb_ram8(gram::view_tile_dirty, 0);
  gb_ram8(gram::view_tile_dirty_p2, 0);
}

// One image of a composer's tables: entry n (map offset, pattern offset,
// length) and its map of `words` words from `map_offset`.
struct ImageTables {
  uint32_t images, maps, patterns;
};
inline constexpr ImageTables kComposer1{0x0E70C4, 0x0E6D04, 0x0E4464};
inline constexpr ImageTables kComposer2{0x0EB104, 0x0EA894, 0x0E70F4};

inline void image(const ImageTables& t, uint8_t n, int16_t map_offset, int16_t pattern_offset, uint16_t length,
                  const std::vector<uint16_t>& map) {
  gb_rom16(t.images + 6 * n, uint16_t(map_offset));
  gb_rom16(t.images + 6 * n + 2, uint16_t(pattern_offset));
  gb_rom16(t.images + 6 * n + 4, length);
  for (size_t i = 0; i < map.size(); i++) gb_rom16(t.maps + uint32_t(int32_t(map_offset)) + 2 * uint32_t(i), map[i]);
}

// A map of columns x rows words, column by column, every word distinct and
// not zero (its column in bits 4-7, its row in bits 0-3, plus 1).
inline std::vector<uint16_t> map_words(int columns, int rows) {
  std::vector<uint16_t> m;
  for (int c = 0; c < columns; c++)
    for (int r = 0; r < rows; r++) m.push_back(uint16_t((c << 4 | r) + 1));
  return m;
}

// The words of a PatternDmaRequest for a source address and length.
inline std::array<uint16_t, 6> request_words(uint32_t source, uint16_t length) {
  const uint32_t w = source >> 1;
  const uint16_t l = uint16_t(length >> 1);
  return {uint16_t(0x9500 | (w & 0xFF)), uint16_t(0x9600 | ((w >> 8) & 0xFF)), uint16_t(0x9700 | ((w >> 16) & 0x7F)),
          length, uint16_t(0x9300 | (l & 0xFF)), uint16_t(0x9400 | (l >> 8))};
}
inline std::array<uint16_t, 6> request_at(uint32_t a) {
  std::array<uint16_t, 6> w{};
  for (uint32_t i = 0; i < 6; i++) w[i] = r16(a + 2 * i);
  return w;
}

}  // namespace view_fixture
