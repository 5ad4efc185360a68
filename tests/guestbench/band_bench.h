// Scenes of the composite and band actors for their tests and benchmarks on
// the reference cartridge guest_actors3: the step tables, the actor's size
// and clip line, the draw request of a player's view (scanline table and view
// line buffer, each line's first word holding a marker), the current player
// and its band row, and the registers of one call. The cartridge's $00B584
// is a recorder of the draw dispatcher's calls; translated runs reach it on
// the bench's interpreter, so both runs draw exactly the same calls.
#pragma once

#include <cstdint>
#include <vector>

#include "guest/guest_ram.h"
#include "guestbench/guestbench.h"
#include "runtime/cpu.h"
#include "runtime/m68k_access.h"

namespace band_bench {

constexpr uint32_t kSp = 0xFFFE00;
constexpr uint32_t kCallLogPtr = 0xFF7000;  // the recorder's log pointer
constexpr uint32_t kCallLog = 0xFF7100;     // 56 bytes per call: D0-D7, A0-A4, view_tile_select, pad
constexpr uint32_t kCallRecord = 56;
constexpr uint32_t kStepTable = 0x010AA4;   // composite steps by frame code
constexpr uint32_t kPostSteps = 0x00BB78;   // post steps by frame code
constexpr uint32_t kPartialP1 = 0x00BB8E;   // partial-cell pattern longs, k = 1..7
constexpr uint32_t kPartialP2 = 0x00BBAA;
constexpr uint32_t kScanlines = 0xFF5000;   // ScanlineTable: 8 bytes per view line
constexpr uint32_t kSegmentPart = 0xFF6400; // ActorPart addresses (only passed on)
constexpr uint32_t kTopPart = 0xFF6410;
constexpr uint32_t kPostPart = 0xFF6420;
constexpr uint32_t kViewLines = 100;        // lines with markers in both tables
constexpr uint16_t kScanMarker = 0xC000;    // + line: word +0 of an untouched scanline entry
constexpr uint16_t kBufferMarker = 0xD000;  // + line: word +0 of an untouched line buffer group
constexpr uint16_t kRowMarker = 0xEEEE;     // band row and pattern records before the call

inline uint16_t r16(uint32_t a) { return uint16_t(glue_peek16(a)); }
inline uint32_t r32(uint32_t a) { return glue_peek32(a); }
inline void set_word(uint32_t& reg, uint16_t v) { reg = (reg & 0xFFFF0000u) | v; }

// The partial-cell longs the fixtures use: player 1 $1k1k1k1k-like, player 2 $2k...
inline uint32_t partial_long(int player, int k) { return (player ? 0x22000000u : 0x11000000u) * uint32_t(k) + uint32_t(k); }

inline uint32_t record_of(uint16_t player) { return player ? gram::player2_record : gram::player1_record; }
inline uint32_t line_buffer_of(uint16_t player) { return player ? gram::view_line_buffer_p2 : gram::view_line_buffer_p1; }
inline uint16_t first_screen_line_of(uint16_t player) { return player ? 0x6F : 8; }

// Registers seeded, the RAM base in A3, an empty call log, the recorder.
inline void base(uint32_t seed) {
  gb_override(0x00B584, gb_interpreted<0x00B584>);
  gb_seed_registers(seed, kSp, 0x2700);
  g_cpu.A[3] = gram::ram_base;
  gb_ram32(kCallLogPtr, kCallLog);
}

struct Composite {
  uint16_t step, scale, line, x = 0x0010, frame = 3;
};
inline void load_composite(const Composite& c, uint32_t seed = 0x21) {
  base(seed);
  gb_rom16(kStepTable + 2 * c.frame, c.step);
  gb_ram16(gram::actor_scale_word, c.scale);
  gb_ram16(gram::view_tile_select, 0xFFFE);
  set_word(g_cpu.D[1], c.x);
  set_word(g_cpu.D[2], c.line);
  set_word(g_cpu.D[7], c.frame);
  g_cpu.D[6] = kSegmentPart;
  g_cpu.A[4] = kTopPart;
}

// The current player and its band row area (+$300-+$3FF) filled with kRowMarker.
inline void load_player(uint16_t player) {
  const uint32_t rec = record_of(player);
  gb_ram32(gram::current_player_ptr, rec);
  gb_ram16(gram::current_player_index, player);
  for (uint32_t a = rec + gram::band_row; a < rec + gram::band_row + 0x100; a += 2) gb_ram16(a, kRowMarker);
  for (int k = 1; k <= 7; k++) {
    gb_rom32(kPartialP1 + 4 * (k - 1), partial_long(0, k));
    gb_rom32(kPartialP2 + 4 * (k - 1), partial_long(1, k));
  }
}

struct Band {
  int16_t x, y;
  uint16_t scale;
  int16_t clip_line = 90;
  uint16_t player = 0, post_step = 4, frame = 2;
  uint8_t drawn = 0;
};
inline void load_band(const Band& b, uint32_t seed = 0x37) {
  base(seed);
  load_player(b.player);
  gb_ram32(gram::actor_draw_request, kScanlines);
  gb_ram32(gram::actor_draw_request + 4, line_buffer_of(b.player));
  gb_ram16(gram::actor_draw_request + 8, first_screen_line_of(b.player));
  for (uint32_t l = 0; l < kViewLines; l++) {
    gb_ram16(kScanlines + 8 * l, uint16_t(kScanMarker + l));
    gb_ram16(line_buffer_of(b.player) + 4 * l, uint16_t(kBufferMarker + l));
  }
  gb_ram16(gram::actor_scale_word, b.scale);
  gb_ram16(gram::actor_clip_line, uint16_t(b.clip_line));
  gb_ram16(gram::view_tile_select, 0xFFFE);
  gb_ram8(gram::actor_drawn, b.drawn);
  gb_ram32(gram::actor_part_table + 4 * 0x100, kPostPart);
  gb_rom16(kPostSteps + 2 * b.frame, b.post_step);
  // band_actor_state +6 and +8 as an earlier call left them.
  gb_ram16(gram::band_actor_state + 6, 0x4321);
  gb_ram16(gram::band_actor_state + 8, 0x8765);
  set_word(g_cpu.D[1], uint16_t(b.x));
  set_word(g_cpu.D[2], uint16_t(b.y));
  set_word(g_cpu.D[7], b.frame);
}

// The band row generator called with W in D4.w for a player.
inline void load_row(uint16_t width, uint16_t player, uint32_t seed = 0x45) {
  base(seed);
  load_player(player);
  set_word(g_cpu.D[4], width);
}

// The recorded dispatcher calls.
struct Call {
  uint32_t d[8], a[5];
  uint16_t select;
};
inline std::vector<Call> calls() {
  std::vector<Call> out;
  for (uint32_t at = kCallLog; at < r32(kCallLogPtr); at += kCallRecord) {
    Call c{};
    for (int i = 0; i < 8; i++) c.d[i] = r32(at + 4 * i);
    for (int i = 0; i < 5; i++) c.a[i] = r32(at + 32 + 4 * i);
    c.select = r16(at + 52);
    out.push_back(c);
  }
  return out;
}

}  // namespace band_bench
