// Fixture of the set-up screen tests: the set-up screen's area at
// menu_object with both players' objects, the options screen's rows, the
// player records' set-up fields and the name buffers, written from values.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "menus_fixture.h"

namespace setup_fixture {

using namespace menus_fixture;

constexpr uint32_t kArea = 0xFF2554;             // the screen's area (A4 of the draws and value copies)
constexpr uint32_t kP1 = 0xFF18CA, kP2 = 0xFF1D22;  // the player records
constexpr uint32_t kName1 = 0xFF1680, kName2 = 0xFF1674;
constexpr uint32_t kTwoPlayer = 0xFF189E;
constexpr uint32_t kVblank = 0xFF01C6;
constexpr uint32_t kPalette = 0xFF0146;

// One set-up object's fields.
struct Obj {
  uint16_t page = 0, state = 1, cursor = 0, key = 0, word1 = 0, word2 = 0, layout = 0, flag = 0;
  std::string name = "            ";
  uint16_t last = 0, length = 0, column = 6, row = 4, next = 0, counter = 9;
};

inline void put_object(uint32_t at, const Obj& o) {
  gb_ram_words(at, {o.page, o.state, o.cursor, o.key, o.word1, o.word2, o.layout, o.flag});
  std::vector<uint8_t> n(o.name.begin(), o.name.end());
  n.resize(12, ' ');
  gb_ram_bytes(at + 16, n);
  gb_ram_words(at + 28, {o.last, o.length, o.column, o.row, o.next, o.counter});
}

inline std::string text(uint32_t at, size_t n = 12) {
  const std::vector<uint8_t> b = gb_peek_bytes(at, n);
  return std::string(b.begin(), b.end());
}

inline void put_text(uint32_t at, const std::string& s) { gb_ram_bytes(at, std::vector<uint8_t>(s.begin(), s.end())); }

// A handler's entry: the object at `at` (A4), the pad byte in D0 with the
// loop's upper half.
inline void handler(uint32_t at, const Obj& o, uint8_t pad) {
  put_object(at, o);
  g_cpu.A[4] = at;
  g_cpu.D[0] = 0x56780000u | pad;
}

// A record's four set-up words.
inline void put_setup_words(uint32_t record, uint16_t w1, uint16_t w2, uint16_t layout, uint16_t flag) {
  gb_ram_words(record + 760, {w1, w2, layout, flag});
}

}  // namespace setup_fixture
