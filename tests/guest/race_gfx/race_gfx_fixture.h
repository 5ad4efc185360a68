// Fixture of the race-screen graphics tests: the reference cartridge, guest
// memory pokes and peeks, a track record with its graphics list and packed
// blocks (made with the host encoder), and the bench's DMA stand-in.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "cart_guest_race_gfx.h"
#include "guest/boot/sys.h"
#include "guest/dispatch_table.h"
#include "guest/race_gfx/race_gfx.h"
#include "guestbench/fe_bench.h"
#include "guestbench/guestbench.h"
#include "guestbench/packed_stream.h"
#include "runtime/dispatch.h"
#include "runtime/m68k_access.h"
#include "runtime/machine.h"

namespace race_gfx_fixture {

constexpr uint32_t kSp = 0xFFFE00;
constexpr uint32_t kVdp = 0xC00000;
constexpr uint32_t kStream = 0x040000;  // ROM: packed streams of the fixture
constexpr uint32_t kDest = 0xFF6000;
constexpr uint32_t kTrack = 0x050000;   // ROM: the fixture's TrackRecord
constexpr uint32_t kList = 0x051000;    // ROM: its track graphics list
constexpr uint32_t kBase = 0x052000;    // ROM: packed base block
constexpr uint32_t kBlocks = 0x054000;  // ROM: packed list blocks

constexpr auto kBenchTable = guest_merge_tables(kBootSysDispatch, kRaceGfxDispatch);

inline void setup_bench() {
  ASSERT_TRUE(gb_setup_cart(kCart_guest_race_gfx_path, kBenchTable.data(), uint32_t(kBenchTable.size())));
}

// The bench's byte pokes (guestbench/fe_bench.h) under this fixture's names.
inline constexpr auto rom_bytes = gb_rom_bytes;
inline constexpr auto ram_bytes = gb_ram_bytes;
inline constexpr auto peek_bytes = gb_peek_bytes;

// Registers with distinct values, A3 and A6 as in guest code.
inline void machine(uint32_t seed = 0x2000) {
  gb_seed_registers(seed, kSp, 0x2000);
  g_cpu.A[3] = 0xFF8408;
  g_cpu.A[6] = kVdp;
  m68k_write16(kVdp + 4, 0x8F02);
  gb_ram16(0xFF0108, 0x8164);  // register 1 as the game keeps it: display on, interrupts on
}

// The stream at kStream, `before` just below the destination, A0/A1 set.
inline void unpack_fixture(const std::vector<uint8_t>& stream, const std::vector<uint8_t>& before = {},
                    uint32_t dest = kDest) {
  machine();
  rom_bytes(kStream, stream);
  ram_bytes(dest - uint32_t(before.size()), before);
  g_cpu.A[0] = kStream;
  g_cpu.A[1] = dest;
}

// A packed block: header (word 0, word T, long L), L - 8 further RAM bytes,
// then T tiles.
inline std::vector<uint8_t> block(uint16_t tiles, uint32_t ram_length, uint8_t seed) {
  std::vector<uint8_t> d = {0x00, seed, uint8_t(tiles >> 8), uint8_t(tiles), uint8_t(ram_length >> 24),
                            uint8_t(ram_length >> 16), uint8_t(ram_length >> 8), uint8_t(ram_length)};
  for (uint32_t i = 8; i < ram_length + tiles * 32u; i++) d.push_back(uint8_t(i * 3 + seed));
  return d;
}

struct Entry {
  uint32_t mode, slot, record, packed, table;
};

inline void track_fixture(const std::vector<Entry>& entries, uint16_t base_tiles = 3) {
  machine();
  gb_ram32(0xFF241C, kTrack);
  gb_rom32(kTrack + 0x8C, kBase);
  gb_rom32(kTrack + 0x90, kList);
  rom_bytes(kBase, packed_encode(block(base_tiles, 0x20, 0x40)));
  uint32_t at = kList;
  for (const Entry& e : entries) {
    for (uint32_t v : {e.mode, e.slot, e.record, e.packed, e.table}) {
      gb_rom32(at, v);
      at += 4;
    }
  }
  gb_rom32(at, 0xFFFFFFFF);
  gb_ram32(0xFF2300, 0xFF973C);
  gb_ram16(0xFF22F8, 0x1CD);
  for (uint32_t s = 0; s < 260; s++) gb_ram32(0xFF2B36 + 4 * s, 0xDEAD0000 + s);
}

// The list blocks: block i at kBlocks + i * $1000.
inline void list_blocks(const std::vector<std::vector<uint8_t>>& blocks) {
  for (size_t i = 0; i < blocks.size(); i++) rom_bytes(kBlocks + uint32_t(i) * 0x1000, packed_encode(blocks[i]));
}

inline uint32_t ram32(uint32_t a) { return glue_peek32(a); }
inline uint16_t ram16(uint32_t a) { return uint16_t(glue_peek16(a)); }

constexpr auto kStandinTable = guest_merge_tables(kRaceGfxDispatch, kGbDmaStandin);

// ---------------------------------------------------------------- scenery set

constexpr uint32_t kFontRom = 0x0A011C;

// TileBlock: pattern offset 16 at +8, T at +12, then T tiles.
inline std::vector<uint8_t> tile_block(uint16_t tiles, uint8_t seed) {
  std::vector<uint8_t> d(16, 0);
  d[11] = 16;
  d[12] = uint8_t(tiles >> 8);
  d[13] = uint8_t(tiles);
  for (uint32_t i = 0; i < tiles * 32u; i++) d.push_back(uint8_t(seed + (i / 8) * 3));
  return d;
}
// The label font: glyphs of $20..$5F, byte i of glyph g = g * 5 + i.
inline std::vector<uint8_t> font() {
  std::vector<uint8_t> d(16, 0);
  d[11] = 16;
  for (uint32_t g = 0; g < 64; g++)
    for (uint32_t i = 0; i < 32; i++) d.push_back(uint8_t(g * 5 + i));
  return d;
}
inline std::vector<uint8_t> glyph(char c) {
  std::vector<uint8_t> g(32);
  for (uint32_t i = 0; i < 32; i++) g[i] = uint8_t(uint32_t(c - 0x20) * 5 + i);
  return g;
}

inline void name(uint32_t at, const char* text) {
  for (uint32_t i = 0; i < 12; i++) gb_ram8(at + i, 0x7E);
  for (uint32_t i = 0; text[i] && i < 12; i++) gb_ram8(at + i, uint8_t(text[i]));
}

inline void scenery_fixture(const char* p1, const char* p2, bool demo) {
  track_fixture({});
  g_cpu.A[3] = 0xFF8408;
  gb_rom32(kTrack + 0x94, 0x1234ABCD);
  gb_rom16(kTrack + 0xAC, 0x9C00);
  const std::vector<uint8_t> picture = packed_encode(tile_block(6, 0x10));
  const std::vector<uint8_t> b19f = packed_encode(tile_block(4, 0x80));
  ASSERT_LE(picture.size(), 0x96u);
  rom_bytes(0x0A0000, picture);
  rom_bytes(0x0A0096, b19f);
  rom_bytes(kFontRom, packed_encode(font()));
  name(0xFF1680, p1);
  name(0xFF1674, p2);
  gb_ram16(0xFF183A, demo ? 1 : 0);
  gb_ram16(0xFF2412, 0x5555);
}

inline std::vector<uint8_t> vram(uint32_t at, size_t n) {
  return std::vector<uint8_t>(g_machine.vdp.vram + at, g_machine.vdp.vram + at + n);
}
inline std::vector<uint8_t> label_vram(const char* label12) {
  std::vector<uint8_t> v;
  for (int i = 0; i < 12; i++) {
    const std::vector<uint8_t> g = glyph(label12[i]);
    v.insert(v.end(), g.begin(), g.end());
  }
  return v;
}

}  // namespace race_gfx_fixture
