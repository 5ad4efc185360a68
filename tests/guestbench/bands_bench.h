// Scenes of the band drawing routines, the block-fill kernel and the kind-$F9
// steps for their tests and benchmarks on the reference cartridge
// guest_actors2, with the bench table of their translations: the view's
// per-line tables (scanline entries, line buffer entries, line delta words)
// filled with markers, the request words, the actor words and the player
// record.
#pragma once

#include <cstdint>
#include <vector>

#include "cart_guest_actors2.h"
#include "guest/actors/actors.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guestbench/guestbench.h"

namespace bands_bench {

inline constexpr auto kTable = guest_merge_tables(kActorsDispatch);

constexpr uint32_t kSp = 0xFFFE00;
constexpr uint32_t kScan = 0xFF4000;   // ScanlineTable entries, 8 bytes per view line
constexpr uint32_t kBuffer = 0xFF4800;  // line buffer entries, 4 bytes per view line
constexpr uint32_t kViewLines = 256;
constexpr uint32_t kTableP1 = 0x00C030;  // the listing's partial-cell tables: $1111111r and $2222222r
constexpr uint32_t kTableP2 = 0x00C0A0;
constexpr uint32_t kRecordP1 = gram::player1_record;
constexpr uint32_t kRecordP2 = gram::player2_record;
constexpr uint32_t kDeltaMarker = 0x5A5A;
constexpr uint16_t kUnwritten = 0xEEEE;  // +0 of a scanline or line buffer entry before the draw

struct Scene {
  int16_t x = 0, b = 100;
  uint16_t size = 0x0400, clip = 200, split = 0, first_line = 8, player = 0;
  uint16_t saved_size = 0x0400, saved_clip = 200;
  uint8_t flags = 0;
  uint16_t pass_line = 0, pass_centre = 0;
  std::vector<uint16_t> plane_b = std::vector<uint16_t>(kViewLines, 0x0100);  // +2 of each scanline entry
};

inline uint32_t record_of(uint16_t player) { return player ? kRecordP2 : kRecordP1; }

// Registers, request words, actor words and tables of a scene; the player
// record's name row and pattern rows hold $C3C3 words. The kind-$F9 extent
// step is the cartridge's stand-in, run on the interpreter in both runs.
inline void load(const Scene& s) {
  gb_override(0x00C9B6, gb_interpreted<0x00C9B6>);
  g_cpu.A[7] = kSp;
  g_cpu.A[3] = gram::ram_base;
  g_cpu.D[1] = 0x11110000u | uint16_t(s.x);
  g_cpu.D[2] = 0x22220000u | uint16_t(s.b);
  gb_ram32(gram::actor_draw_request, kScan);
  gb_ram32(gram::actor_draw_request + 4, kBuffer);
  gb_ram16(gram::actor_draw_request + 8, s.first_line);
  gb_ram16(gram::current_player_index, s.player);
  gb_ram32(gram::current_player_ptr, record_of(s.player));
  gb_ram16(gram::actor_size, s.size);
  gb_ram16(gram::actor_clip_line, s.clip);
  gb_ram16(gram::actor_split_line, s.split);
  gb_ram16(gram::actor_saved_size, s.saved_size);
  gb_ram16(gram::actor_saved_clip_line, s.saved_clip);
  gb_ram8(gram::pair_actor_flags, s.flags);
  gb_ram16(gram::pair_actor_line, s.pass_line);
  gb_ram16(gram::pair_actor_centre, s.pass_centre);
  for (uint32_t v = 0; v < kViewLines; v++) {
    gb_ram16(kScan + 8 * v, kUnwritten);
    gb_ram16(kScan + 8 * v + 2, s.plane_b[v]);
    gb_ram16(kBuffer + 4 * v, kUnwritten);
  }
  for (uint32_t y = 0; y < 400; y++) gb_ram16(gram::line_delta_words + 2 * y, kDeltaMarker);
  for (uint32_t k = 0; k < 118; k++) gb_ram16(record_of(s.player) + gram::pr_actor_name_row + 2 * k, 0xC3C3);
}

inline uint16_t scan_row(uint32_t v) { return gb_peek_ram16(kScan + 8 * v); }
inline uint16_t plane_b(uint32_t v) { return gb_peek_ram16(kScan + 8 * v + 2); }
inline uint16_t buffer_word(uint32_t v) { return gb_peek_ram16(kBuffer + 4 * v); }
inline uint16_t delta(uint32_t y) { return gb_peek_ram16(gram::line_delta_words + 2 * (y - 1)); }
inline uint16_t name_word(uint16_t player, uint32_t k) {
  return gb_peek_ram16(record_of(player) + gram::pr_actor_name_row + 2 * k);
}
inline uint32_t pattern_long(uint16_t player, uint32_t offset) {
  const uint32_t a = record_of(player) + gram::pr_actor_pattern_rows + offset;
  return (uint32_t(gb_peek_ram16(a)) << 16) | gb_peek_ram16(a + 2);
}

// The horizontal window -128..+128 of a band actor at centre x with half
// width w (as a model of it): the visible half width, $FFFF for an actor
// outside the window, and the centre of its visible part.
struct WindowCut {
  uint16_t half;
  int centre;
};
inline WindowCut window_cut(int x, uint16_t w) {
  const int right = int16_t(uint16_t(x + w)), left = int16_t(uint16_t(x - w));
  if (right < -128 || left > 128) return {0xFFFF, x};
  if (right >= 128) {
    const uint16_t half = uint16_t(128 - left) >> 1;
    return {half, 128 - half};
  }
  if (left <= -128) {
    const uint16_t half = uint16_t(right + 128) >> 1;
    return {half, half - 128};
  }
  return {w, x};
}

}  // namespace bands_bench
