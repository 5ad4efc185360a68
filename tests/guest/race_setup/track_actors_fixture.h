// Fixture of the track build's actor, feature and free-band tests: the
// reference cartridge, a TrackRecord in ROM with its choice tables, fill
// table, drop and remap lists and feature lists, the segment table, and a
// scripted double of the track generator step whose values a test chooses.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include <gtest/gtest.h>

#include "cart_guest_track_actors.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guest/race_setup/race_setup.h"
#include "guestbench/guestbench.h"
#include "runtime/m68k_access.h"

namespace track_actors_fixture {

constexpr uint32_t kSp = 0xFFFE00;
constexpr uint32_t kTrack = 0x040000;           // ROM: the fixture's TrackRecord
constexpr uint32_t kRunChoices = 0x041000;      // 8 ActorChoice words
constexpr uint32_t kScatterChoices = 0x041010;  // 8 ActorChoice words
constexpr uint32_t kFill = 0x041020;            // base offset, four fill kinds
constexpr uint32_t kDrops = 0x041030;           // two-player drop list
constexpr uint32_t kRemaps = 0x041060;          // start-line remap pairs
constexpr uint32_t kFeatures = 0x042000;        // feature list of title_option k at + $1000 x k
constexpr uint32_t kActorKinds = 0x005930;      // actor_kind_table
constexpr uint32_t kSharpCurve = 0x002FDC;
constexpr uint32_t kSeg = gram::segment_table;

inline uint32_t seg(uint32_t i, uint32_t field) { return kSeg + 16 * i + field; }
inline uint16_t ram16(uint32_t a) { return uint16_t(glue_peek16(a)); }
inline uint8_t ram8(uint32_t a) { return uint8_t(glue_peek8(a)); }
inline int8_t sram8(uint32_t a) { return int8_t(glue_peek8(a)); }

constexpr auto kBenchTable = guest_merge_tables(kBootDispatch, kRaceSetupDispatch);

// Scripted step: the next queued value, else the default.
inline std::deque<uint32_t> g_script;
inline uint32_t g_script_default = 0xFF;
inline void scripted_track_rng() {
  GLUE_ENTER();
  uint32_t v = g_script_default;
  if (!g_script.empty()) {
    v = g_script.front();
    g_script.pop_front();
  }
  g_cpu.D[0] = glue_nz<32>(v);
  glue_charge(288);
  GLUE_RTS(0);
}
inline void use_script(std::vector<uint32_t> values, uint32_t fallback) {
  g_script.assign(values.begin(), values.end());
  g_script_default = fallback;
  gb_override(0x0036E2, scripted_track_rng);
}

inline void setup_bench() {
  ASSERT_TRUE(gb_setup_cart(kCart_guest_track_actors_path, kBenchTable.data(), uint32_t(kBenchTable.size())));
}

inline void rom_words(uint32_t at, const std::vector<uint16_t>& w) {
  for (size_t i = 0; i < w.size(); i++) gb_rom16(at + 2 * uint32_t(i), w[i]);
}

struct Track {
  uint16_t segments = 200;
  uint16_t setup_b = 62;  // (62 + 2) >> 2 = 16
  uint16_t setup_d = 40;
  uint16_t density = 60, spacing = 60;
  uint32_t seed = 0x12345678;
  uint16_t two_players = 0, title_option = 0;
  std::vector<uint16_t> run_choices = {0x9084, 0x9181, 0x0000, 0x9242, 0x9313, 0x9440, 0x0000, 0x9588};
  std::vector<uint16_t> scatter_choices = {0xA080, 0xA141, 0xA202, 0x0000, 0xA3C3, 0x0000, 0xA460, 0xA521};
  std::vector<uint16_t> fill = {0x0890, 0x0091, 0x9200};  // base 8; kinds $90, 0, $91, $92
  std::vector<uint16_t> drops = {0x0091, 0x00A1, 0x8000};
  std::vector<uint16_t> remaps = {0x0090, 0x00B0, 0x00A2, 0x01B2, 0x8000};
  std::vector<uint16_t> features = {0xFFFF};
};

// Registers with distinct values, A3 as in guest code; the track record, its
// tables and the guest words the steps read.
inline void track_fixture(const Track& t) {
  for (int i = 0; i < 8; i++) g_cpu.D[i] = 0x3000u * 0x01010101u + uint32_t(i) * 0x11111111u;
  for (int i = 0; i < 7; i++) g_cpu.A[i] = 0x00FF3000u + uint32_t(i) * 0x100u;
  g_cpu.A[3] = gram::ram_base;
  g_cpu.A[7] = kSp;
  g_cpu.SR = 0x2000;
  gb_ram32(gram::track_record_ptr, kTrack);
  gb_rom32(kTrack + 44, kRunChoices);
  gb_rom32(kTrack + 48, kScatterChoices);
  gb_rom32(kTrack + 52, kFill);
  gb_rom32(kTrack + 56, kDrops);
  gb_rom32(kTrack + 60, kRemaps);
  for (uint32_t k = 0; k < 3; k++) gb_rom32(kTrack + 64 + 4 * k, kFeatures + 0x1000 * k);
  gb_rom16(kTrack + 84, 300);
  gb_rom16(kTrack + 86, 0x0480);
  rom_words(kRunChoices, t.run_choices);
  rom_words(kScatterChoices, t.scatter_choices);
  rom_words(kFill, t.fill);
  rom_words(kDrops, t.drops);
  rom_words(kRemaps, t.remaps);
  rom_words(kFeatures + 0x1000 * t.title_option, t.features);
  gb_rom16(kSharpCurve, 0x8700);
  gb_rom16(kSharpCurve + 2, 0x8800);
  for (uint32_t k = 0; k < 128; k++) gb_rom16(kActorKinds + 4 * k, uint16_t((k * 5 % 40) << 8 | 0x11));
  gb_ram16(gram::segment_count, t.segments);
  gb_ram16(gram::setup_word_b, t.setup_b);
  gb_ram16(gram::setup_word_d, t.setup_d);
  gb_ram16(gram::actor_density_param, t.density);
  gb_ram16(gram::actor_spacing_param, t.spacing);
  for (uint32_t i = 0; i < 4; i++) gb_ram32(gram::track_rng_state + 4 * i, t.seed);
  gb_ram16(gram::two_player_flag, t.two_players);
  gb_ram16(gram::title_option, t.title_option);
  gb_ram16(gram::rng16_state, 0x1234);
  // Variants: kinds $90, $A0, $A2 and $B2 have one.
  for (uint32_t k : {0x90u, 0xA0u, 0xA2u, 0xB2u}) gb_ram8(gram::gfx_slot_by_kind + k - 128, uint8_t(k + 0x20));
}

// A segment table with something in every word: kinds from a mix.
inline void busy_segments(uint32_t salt) {
  for (uint32_t i = 0; i < 544; i++)
    for (uint32_t f : {2u, 4u, 6u}) {
      const uint32_t h = (i * 2654435761u + f * 40503u + salt) >> 7;
      const uint16_t w = (h % 3 == 0) ? 0 : uint16_t((0x80 + h % 0x50) << 8 | (h >> 8 & 0xFF));
      gb_ram16(seg(i, f), w);
    }
}

}  // namespace track_actors_fixture
