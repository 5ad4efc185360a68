// Fixtures of the password tests: the listing cartridge with the password
// table, cartridge tables of the test's own (a random permutation of the 80
// positions and random offsets, poked into the ROM buffer), a game state to
// gather, and an encoder written from the record's layout, independent of
// the guest code, to check the characters against.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "cart_guest_password.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guest/password/password.h"
#include "guestbench/guestbench.h"
#include "runtime/m68k_access.h"

namespace pwtest {

inline constexpr auto kTable = guest_merge_tables(kPasswordDispatch);
inline constexpr uint32_t kSp = 0xFFFE00;
inline constexpr uint32_t kRecord = gram::decomp_buffer;  // where the game keeps the record at power-on

struct Tables {
  std::array<uint8_t, 16> offsets{};
  std::array<uint8_t, 80> perm{};
};

// Offsets 0..255 and a shuffle of 0..79 from `seed`.
inline Tables random_tables(uint32_t seed) {
  std::mt19937 rng(seed);
  Tables t;
  for (uint8_t& o : t.offsets) o = uint8_t(rng());
  for (uint32_t k = 0; k < 80; ++k) t.perm[k] = uint8_t(k);
  std::shuffle(t.perm.begin(), t.perm.end(), rng);
  return t;
}

// The two tables into the ROM buffer at $0239B2 (16 offsets, then 80 positions).
inline void poke_tables(const Tables& t) {
  std::vector<uint8_t> bytes(t.offsets.begin(), t.offsets.end());
  bytes.insert(bytes.end(), t.perm.begin(), t.perm.end());
  for (size_t i = 0; i < bytes.size(); i += 2)
    gb_rom16(kPasswordOffsetTable + uint32_t(i), uint16_t(bytes[i] << 8 | bytes[i + 1]));
}

// What the encoder gathers.
struct GameState {
  uint16_t players = 0, title = 0;
  uint16_t money[2] = {0, 0};
  uint8_t options[2][9] = {};
};

inline GameState random_state(std::mt19937& rng) {
  GameState s;
  s.players = uint16_t(rng());
  s.title = uint16_t(rng() % 3);
  for (int p = 0; p < 2; ++p) {
    s.money[p] = uint16_t(rng() % 1024);
    for (uint8_t& o : s.options[p]) o = uint8_t(rng());
  }
  return s;
}

inline void poke_state(const GameState& s) {
  gb_ram16(gram::players_option, s.players);
  gb_ram16(gram::title_option, s.title);
  for (int p = 0; p < 2; ++p) {
    gb_ram16(gram::player_field(p, gram::pr_money), s.money[p]);
    for (uint32_t i = 0; i < 9; ++i) gb_ram8(gram::player_field(p, gram::pr_option_bytes + i), s.options[p][i]);
  }
}

// The 23 value fields in record order (+40 .. +84), as the encoder gathers them.
inline std::array<uint16_t, 23> gathered_fields(const GameState& s, uint16_t track) {
  std::array<uint16_t, 23> f{};
  f[0] = (track >> 2) & 15;
  f[1] = s.players & 1;
  f[2] = s.title & 3;
  f[3] = s.money[0];
  f[4] = s.money[1];
  for (int i = 0; i < 9; ++i) {
    const uint8_t mask = i < 8 ? 3 : 7;
    f[5 + 2 * i] = s.options[0][i] & mask;
    f[6 + 2 * i] = s.options[1][i] & mask;
  }
  return f;
}

inline uint16_t field_sum(const std::array<uint16_t, 23>& f) {
  uint32_t sum = 0;
  for (uint16_t v : f) sum += v;
  return uint16_t(sum);
}

// The 80 packed bits as a list of (value, width) written most significant
// bit first: check bits 6..0, players, group, title option, both money
// words (10 bits), the 18 option values in record order, check bits 14..7.
inline std::array<uint8_t, 80> model_packed(const std::array<uint16_t, 23>& f) {
  const uint16_t check = field_sum(f);
  std::vector<std::pair<uint32_t, int>> parts = {{check & 0x7F, 7}, {f[1], 1}, {f[0], 4}, {f[2], 2},
                                                 {f[3] & 0x3FF, 10}, {f[4] & 0x3FF, 10}};
  for (int i = 0; i < 18; ++i) parts.push_back({f[5 + i], i < 16 ? 2 : 3});
  parts.push_back({(check >> 7) & 0xFF, 8});
  std::array<uint8_t, 80> bits{};
  size_t p = 0;
  for (auto [v, w] : parts)
    for (int b = w - 1; b >= 0; --b) bits[p++] = uint8_t((v >> b) & 1);
  return bits;
}

// Characters: permuted position t[k] takes packed bit k; position i carries
// permuted bits 5i..5i+4 (5i the highest) plus its offset, AND 31, plus 1.
inline std::array<uint8_t, 16> model_chars(const std::array<uint8_t, 80>& packed, const Tables& t) {
  std::array<uint8_t, 80> permuted{};
  for (int k = 0; k < 80; ++k) permuted[t.perm[k]] = packed[k];
  std::array<uint8_t, 16> chars{};
  for (int i = 0; i < 16; ++i) {
    uint32_t g = 0;
    for (int b = 0; b < 5; ++b) g = g << 1 | permuted[5 * i + b];
    chars[i] = uint8_t(((g + t.offsets[i]) & 31) + 1);
  }
  return chars;
}

// 80 bits as ten bytes, bit 0 being bit 7 of the first.
inline std::array<uint8_t, 10> to_bytes(const std::array<uint8_t, 80>& bits) {
  std::array<uint8_t, 10> out{};
  for (int p = 0; p < 80; ++p) out[p / 8] |= uint8_t(bits[p] << (7 - p % 8));
  return out;
}

inline uint16_t ram16(uint32_t a) { return uint16_t(m68k_read16(a)); }
inline uint8_t ram8(uint32_t a) { return uint8_t(m68k_read8(a)); }

// The record's 23 value fields.
inline std::array<uint16_t, 23> record_fields(uint32_t record) {
  std::array<uint16_t, 23> f{};
  for (uint32_t i = 0; i < 23; ++i) f[i] = ram16(record + PasswordWork::track_group + 2 * i);
  return f;
}

// Registers with distinct values, A3 the work base, A0 the record.
inline void registers(uint32_t seed, uint32_t record = kRecord) {
  gb_seed_registers(seed, kSp, 0x2700);
  g_cpu.A[3] = gram::work_base;
  g_cpu.A[0] = record;
}

}  // namespace pwtest
