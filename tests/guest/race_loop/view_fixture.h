// Fixture of the view pass and view stream tests: the reference cartridge of
// the view passes and key streams (stand-ins for every callee, logging their
// calls into work RAM and following a script there), the bench table of the
// race loop, and a view described by a few fields.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cart_guest_race_view.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guest/race_loop/race_loop.h"
#include "guestbench/guestbench.h"
#include "runtime/cpu.h"
#include "runtime/m68k_access.h"

namespace view_fixture {

constexpr uint32_t kSp = 0xFFFE00;
constexpr uint32_t kP1 = gram::player1_record, kP2 = gram::player2_record;
// The cartridge's stand-ins: log and script words.
constexpr uint32_t kLogPtr = 0xFFEFFC, kLog = 0xFFF000;
constexpr uint32_t kScrLineReset = 0xFFEFE0, kScrMask = 0xFFEFE2, kScrDrawn = 0xFFEFE4, kScrKeys = 0xFFEFE6,
                   kScrResult = 0xFFEFEA;
constexpr uint32_t kDistanceTable = 0xFFE000;  // 128 words, one per key
inline constexpr auto kTable = guest_merge_tables(kRaceLoopDispatch);

inline uint32_t r32(uint32_t a) { return glue_peek32(a); }
inline uint16_t r16(uint32_t a) { return uint16_t(glue_peek16(a)); }
inline uint8_t r8(uint32_t a) { return uint8_t(glue_peek8(a)); }

inline void setup_bench() {
  ASSERT_TRUE(gb_setup_cart(kCart_guest_race_view_path, kTable.data(), uint32_t(kTable.size())));
}

struct Car {
  uint32_t pos;
  uint16_t lateral, select;
};

// One view: the player's position, the track's segments, the computer cars,
// both players' pair longs, the words the pass reads and the stand-ins' script.
struct View {
  int player = 1;
  uint32_t pos = 0x00100000;            // PlayerRecord +124 of the viewing player
  uint16_t segments = 64;               // segment_count
  std::vector<Car> cars = {{0x00300000, 0x0100, 0x0001}};  // car_view_table (car_count + 1 records)
  uint32_t track_pos1 = 0, track_pos2 = 0;   // +116 of both players (segment 0: no pair)
  uint32_t pair_word1 = 0x11110001, pair_word2 = 0x22220002;  // +120 of both players
  std::vector<std::pair<uint32_t, uint16_t>> strips;  // strip words: {TrackSegment record byte address, word}
  uint16_t view_height = 200;
  uint8_t effect_flag = 0, road_flags = 0;
  uint16_t two_player = 0;
  uint16_t tile_select = 1;             // view_tile_select (1 shuts player 1's own-car sprite out)
  uint16_t builder_index = 0, request_word = 0;
  uint16_t status = 0, hold = 0, hold2 = 0, speed = 0, phase_source = 0;
  uint8_t own_a = 0, own_b = 0;
  uint16_t surge = 0, edge_band = 0, edge_bits = 0;
  uint16_t list_index = 0x40;
  int16_t distance_word = 0;            // every word of the distance table
  // Script of the stand-ins.
  uint16_t line_reset = 0, mask = 0xFFFF, keys[2] = {0x8000, 0x8000};
  uint8_t drawn = 0;
  uint16_t results[4] = {0, 0, 0, 0};
  bool log = true;

  uint32_t pr() const { return player == 1 ? kP1 : kP2; }
};

// Registers with distinct values, A3 as in guest code, the view's work RAM.
inline void machine(const View& v) {
  for (int i = 0; i < 8; i++) g_cpu.D[i] = 0x5A5A0000u + uint32_t(i) * 0x11111111u;
  for (int i = 0; i < 7; i++) g_cpu.A[i] = 0x00FF3000u + uint32_t(i) * 0x100u;
  g_cpu.A[3] = gram::ram_base;
  g_cpu.A[7] = kSp;
  g_cpu.SR = 0x2700;
  const uint32_t pr = v.pr();
  gb_ram32(pr + gram::pr_view_position, v.pos);
  gb_ram16(gram::segment_count, v.segments);
  if (v.segments)
    for (uint32_t i = 0; i < 2304; i++) gb_ram8(gram::segment_lookup + i, uint8_t(i % v.segments));
  for (size_t i = 0; i < v.cars.size(); i++) {
    gb_ram32(gram::car_view_table + 8 * i, v.cars[i].pos);
    gb_ram16(gram::car_view_table + 8 * i + 4, v.cars[i].lateral);
    gb_ram16(gram::car_view_table + 8 * i + 6, v.cars[i].select);
  }
  gb_ram16(gram::car_count, uint16_t(v.cars.size() - 1));
  gb_ram32(kP1 + gram::pr_view_track_pos, v.track_pos1);
  gb_ram32(kP2 + gram::pr_view_track_pos, v.track_pos2);
  gb_ram32(kP1 + gram::pr_view_pair_word, v.pair_word1);
  gb_ram32(kP2 + gram::pr_view_pair_word, v.pair_word2);
  for (const auto& [address, word] : v.strips) gb_ram16(address, word);
  gb_ram16(gram::view_height, v.view_height);
  gb_ram8(gram::track_effect_flag, v.effect_flag);
  gb_ram8(gram::road_object_flags, v.road_flags);
  gb_ram16(gram::two_player_flag, v.two_player);
  gb_ram16(gram::view_tile_select, v.tile_select);
  gb_ram16(gram::sprite_builder_index, v.builder_index);
  gb_ram16(gram::actor_request_word, v.request_word);
  gb_ram16(pr + gram::pr_status, v.status);
  gb_ram16(pr + gram::pr_own_car_hold, v.hold);
  gb_ram16(pr + gram::pr_own_car_hold2, v.hold2);
  gb_ram16(pr + gram::pr_speed, v.speed);
  gb_ram16(pr + gram::pr_phase_source, v.phase_source);
  gb_ram8(pr + gram::pr_own_car_a, v.own_a);
  gb_ram8(pr + gram::pr_own_car_b, v.own_b);
  gb_ram16(pr + gram::pr_surge_flag, v.surge);
  gb_ram16(pr + gram::pr_edge_band, v.edge_band);
  gb_ram16(pr + gram::pr_edge_bits, v.edge_bits);
  gb_ram32(gram::sprite_list_ptr, gram::race_sprite_list);
  gb_ram16(gram::sprite_list_index, v.list_index);
  gb_ram32(gram::car_distance_table_ptr, kDistanceTable);
  for (uint32_t k = 0; k < 128; k++) gb_ram16(kDistanceTable + 2 * k, uint16_t(v.distance_word));
  gb_ram16(kScrLineReset, v.line_reset);
  gb_ram16(kScrMask, v.mask);
  gb_ram8(kScrDrawn, v.drawn);
  gb_ram16(kScrKeys, v.keys[0]);
  gb_ram16(kScrKeys + 2, v.keys[1]);
  for (uint32_t i = 0; i < 4; i++) gb_ram16(kScrResult + 2 * i, v.results[i]);
  gb_ram32(kLogPtr, v.log ? kLog : 0);
}

// Every callee of the passes and streams runs the cartridge's stand-in on the
// bench's interpreter, in the translated runs too (the own-car builders are
// translated in guest/sprites; the others are reached through forwarding
// stubs, which the guest tests' dispatcher does not interpret).
inline void stand_ins() {
  gb_override(0x009612, gb_interpreted<0x009612>);
  gb_override(0x009AF2, gb_interpreted<0x009AF2>);
  gb_override(0x009C12, gb_interpreted<0x009C12>);
  gb_override(0x009CF0, gb_interpreted<0x009CF0>);
  gb_override(0x009DEA, gb_interpreted<0x009DEA>);
  gb_override(0x009ED2, gb_interpreted<0x009ED2>);
  gb_override(0x00A43C, gb_interpreted<0x00A43C>);
  gb_override(0x00A492, gb_interpreted<0x00A492>);
  gb_override(0x00A544, gb_interpreted<0x00A544>);
  gb_override(0x00A670, gb_interpreted<0x00A670>);
  gb_override(0x00AFC2, gb_interpreted<0x00AFC2>);
  gb_override(0x00B008, gb_interpreted<0x00B008>);
  gb_override(0x00B7C0, gb_interpreted<0x00B7C0>);
  gb_override(0x00C2C2, gb_interpreted<0x00C2C2>);
  gb_override(0x00C2E2, gb_interpreted<0x00C2E2>);
  gb_override(0x00C366, gb_interpreted<0x00C366>);
  gb_override(0x00C380, gb_interpreted<0x00C380>);
  gb_override(0x00C3E2, gb_interpreted<0x00C3E2>);
}

inline uint32_t pass_address(const View& v) { return v.player == 1 ? 0x00977C : 0x009FB6; }

// The stand-ins' log: {id, four words} per call.
struct Entry {
  uint16_t id, w[4];
};
inline std::vector<Entry> log_entries() {
  std::vector<Entry> out;
  for (uint32_t a = kLog; a < r32(kLogPtr); a += 10)
    out.push_back({r16(a), {r16(a + 2), r16(a + 4), r16(a + 6), r16(a + 8)}});
  return out;
}
// The ids of the log in order, only those in `ids` (all when empty).
inline std::vector<uint16_t> log_ids(const std::vector<uint16_t>& ids = {}) {
  std::vector<uint16_t> out;
  for (const Entry& e : log_entries())
    if (ids.empty() || std::find(ids.begin(), ids.end(), e.id) != ids.end()) out.push_back(e.id);
  return out;
}

// Runs the view's pass translated (stand-ins for the builders); 0 on success.
inline int run_pass(const View& v) {
  gb_reset();
  stand_ins();
  machine(v);
  return gb_call(pass_address(v), GB_TRANSLATED);
}

inline std::string differential(const View& v) {
  return gb_differential(pass_address(v), [&] {
    stand_ins();
    machine(v);
  });
}

}  // namespace view_fixture
