// Scenes of the actor builder and draw dispatcher for their tests and
// benchmarks on the actor reference cartridge: the road line list and road
// table of the view being prepared, the request words, an ActorPart with its
// art block, part-list table and part list, and the registers of one actor
// request. The cartridge's sprite part
// stand-in logs one record per piece; its translated double keeps the same
// log and charges, so translated runs draw exactly what interpreted ones do.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "guest/guest_ram.h"
#include "guestbench/guestbench.h"
#include "runtime/cpu.h"
#include "runtime/m68k_access.h"

namespace actors_bench {

constexpr uint32_t kSp = 0xFFFE00;
constexpr uint32_t kRoadTable = 0xFF6000;    // road_table_ptr: one size word per road line
constexpr uint32_t kPieceLogPtr = 0xFF7000;  // the sprite part stand-in's log pointer
constexpr uint32_t kKindMark = 0xFF7010;     // kind stand-ins: their address; $00B9A2 its A4 and D6 behind
constexpr uint32_t kPieceLog = 0xFF7100;     // 8 bytes per piece: D1, D2, D6, the piece's first word
constexpr uint32_t kFrameTable = 0x0057C8;   // ROM bytes, nine per row
constexpr uint32_t kSpriteList = 0xFF3C9A;   // sprite_list_ptr as the race frame body sets it
// The actor's part data (work RAM below the view actors' descriptors).
constexpr uint32_t kPart = 0xFF6400;       // ActorPart
constexpr uint32_t kArt = 0xFF6500;        // art block: ActorPartBlocks at +8, piece records after
constexpr uint32_t kListTable = 0xFF6800;  // part-list table: one long per selector (256)
constexpr uint32_t kList = 0xFF6C00;       // the part list of every selector
constexpr uint32_t kViewPart = 0xFF8E94;   // the first view actor descriptor (track_part_records)
inline constexpr uint32_t kActorSites[] = {0x00B314, 0x00B42E, 0x00B4D6, 0x00B584, 0x00B5FA};

// The fixture's frame table: byte i holds $40 + i (modulo 256).
inline uint8_t frame_byte(uint32_t i) { return uint8_t(0x40 + i); }

inline uint16_t r16(uint32_t a) { return uint16_t(glue_peek16(a)); }
inline uint32_t r32(uint32_t a) { return glue_peek32(a); }

struct Line {
  uint16_t centre, screen, clip, bias;
};

// One part of the list: its block's offset, half width, height, attribute
// word and piece count (the pieces' first words are 0x100 * part + k).
struct Part {
  int16_t half_width, height;
  uint16_t attribute;
  uint16_t pieces = 2;
};

struct Scene {
  std::array<Line, 129> lines{};
  std::array<uint16_t, 130> road{};
  // Request words.
  uint16_t kind = 0x81, select = 0xFFFF, line_count = 0x70, viewer_lateral = 0, height_shift = 5;
  uint16_t view_height = 200, column_bias = 0, frame_base = 0, two_player = 0, p1_slot = 0, p2_slot = 1;
  uint16_t clip_line = 0x1234, pair_state = 0xFFFF, sprite_y = 0x88, list_index = 0x7F;
  // Registers: D0 n, D1 lateral, D2 fraction, D4 elevation, D7 row; A1.
  uint16_t n = 0x50, lateral = 0, fraction = 0, elevation = 0, row = 0;
  uint32_t a1 = kPart;
  // Part data: ActorPart longs and attribute word, the list's parts.
  uint32_t art = kArt, list_table = kListTable, list = kList;
  uint16_t part_attribute = 0x0100;
  std::vector<Part> parts{{0x10, 4, 0x2000, 2}};
};

// Lines with centre 0, screen line 20 + i, clip $00C0, bias 0; road words $0400 + 8i.
inline Scene scene() {
  Scene s;
  for (uint32_t i = 0; i < s.lines.size(); i++) s.lines[i] = {0, uint16_t(20 + i), 0x00C0, 0};
  for (uint32_t i = 0; i < s.road.size(); i++) s.road[i] = uint16_t(0x0400 + 8 * i);
  return s;
}

// The translated double of the cartridge's sprite part stand-in ($00B6F0).
void piece_log_double();

// Everything of the scene into the machine. Translated runs reach the sprite
// part's stand-in through its double, and the kind routines' stand-ins (their
// forwarding stubs) on the bench's interpreter.
inline void load(const Scene& s, uint32_t seed = 0x31) {
  gb_override(0x00B6F0, piece_log_double);
  gb_override(0x00B9A2, gb_interpreted<0x00B9A2>);
  gb_override(0x00B9FA, gb_interpreted<0x00B9FA>);
  gb_override(0x00BCFC, gb_interpreted<0x00BCFC>);
  gb_override(0x00BEC2, gb_interpreted<0x00BEC2>);
  gb_override(0x00C3C4, gb_interpreted<0x00C3C4>);
  gb_override(0x00C404, gb_interpreted<0x00C404>);
  gb_seed_registers(seed, kSp, 0x2700);
  g_cpu.A[3] = gram::ram_base;
  for (uint32_t i = 0; i < s.lines.size(); i++) {
    const uint32_t a = gram::road_line_list + 8 * i;
    gb_ram16(a, s.lines[i].centre);
    gb_ram16(a + 2, s.lines[i].screen);
    gb_ram16(a + 4, s.lines[i].clip);
    gb_ram16(a + 6, s.lines[i].bias);
  }
  for (uint32_t i = 0; i < s.road.size(); i++) gb_ram16(kRoadTable + 2 * i, s.road[i]);
  gb_ram32(gram::road_table_ptr, kRoadTable);
  gb_ram16(gram::actor_kind, s.kind);
  gb_ram16(gram::view_tile_select, s.select);
  gb_ram16(gram::actor_line_count, s.line_count);
  gb_ram16(gram::actor_viewer_lateral, s.viewer_lateral);
  gb_ram16(gram::actor_height_shift, s.height_shift);
  gb_ram16(gram::view_height, s.view_height);
  gb_ram16(gram::actor_column_bias, s.column_bias);
  gb_ram16(gram::actor_frame_base, s.frame_base);
  gb_ram16(gram::two_player_flag, s.two_player);
  gb_ram16(gram::player1_slot, s.p1_slot);
  gb_ram16(gram::player2_slot, s.p2_slot);
  gb_ram16(gram::actor_clip_line, s.clip_line);
  gb_ram16(gram::actor_pair_state, s.pair_state);
  gb_ram16(gram::view_sprite_y, s.sprite_y);
  gb_ram32(gram::sprite_list_ptr, kSpriteList);
  gb_ram16(gram::sprite_list_index, s.list_index);
  gb_ram16(gram::actor_sprite_count, 0x5555);
  gb_ram32(kPieceLogPtr, kPieceLog);
  for (uint32_t k = 0; k < 9 * 24; k++) gb_rom16(kFrameTable + 2 * k, uint16_t(frame_byte(2 * k) << 8 | frame_byte(2 * k + 1)));
  // Part data: every selector's list is the same list.
  gb_ram32(kPart, s.art);
  gb_ram32(kPart + 4, s.list_table);
  gb_ram16(kPart + 8, s.part_attribute);
  // The same descriptor as the first view actor's (the base block's records).
  gb_ram32(kViewPart, s.art);
  gb_ram32(kViewPart + 4, s.list_table);
  gb_ram16(kViewPart + 8, s.part_attribute);
  for (uint32_t k = 0; k < 256; k++) gb_ram32(kListTable + 4 * k, s.list);
  uint32_t pieces = 0x80;  // piece records from art + $80
  for (uint32_t p = 0; p < s.parts.size(); p++) {
    const Part& q = s.parts[p];
    const uint32_t e = kList + 10 * p;
    gb_ram16(e, uint16_t(6 * p));
    gb_ram16(e + 2, uint16_t(q.half_width));
    gb_ram16(e + 4, uint16_t(q.height));
    gb_ram16(e + 6, q.attribute);
    gb_ram16(e + 8, p + 1 == s.parts.size() ? 0x8888 : 0);
    gb_ram16(kArt + 8 + 6 * p, q.pieces);
    gb_ram32(kArt + 8 + 6 * p + 2, pieces);
    for (uint32_t k = 0; k < q.pieces; k++) gb_ram16(kArt + pieces + 8 * k, uint16_t(0x100 * p + k));
    pieces += 8 * q.pieces;
  }
  g_cpu.D[0] = (g_cpu.D[0] & 0xFFFF0000u) | s.n;
  g_cpu.D[1] = (g_cpu.D[1] & 0xFFFF0000u) | s.lateral;
  g_cpu.D[2] = (g_cpu.D[2] & 0xFFFF0000u) | s.fraction;
  g_cpu.D[4] = (g_cpu.D[4] & 0xFFFF0000u) | s.elevation;
  g_cpu.D[7] = (g_cpu.D[7] & 0xFFFF0000u) | s.row;
  g_cpu.A[1] = s.a1;
}

// The pieces the sprite part drew: D1, D2, D6 and the piece's first word each.
struct Piece {
  uint16_t x, y, attribute, piece;
  bool operator==(const Piece&) const = default;
};
inline std::vector<Piece> pieces() {
  std::vector<Piece> out;
  for (uint32_t a = kPieceLog; a < r32(kPieceLogPtr); a += 8) out.push_back({r16(a), r16(a + 2), r16(a + 4), r16(a + 6)});
  return out;
}

}  // namespace actors_bench
