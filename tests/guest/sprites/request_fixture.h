// Fixture of the object pass, actor request and view window driver tests: the
// actor builder replaced by a recorder (the translated half's double and the
// reference cartridge's 68000 recorder at $00B314 write the same record), both
// players' view words, the kinds' part records, the draw request's sources,
// the track objects and the view object and event tables.
#pragma once

#include <array>
#include <cstdint>

#include "view_fixture.h"

namespace request_fixture {

using namespace view_fixture;

constexpr uint32_t kP1 = gram::player1_record, kP2 = gram::player2_record;
constexpr uint32_t kRecord = 0xFFF000;        // D0-D7, A0-A2, A7, then the return address and a count
constexpr uint32_t kRecorderCycles = 176;     // MOVEM.L 112, MOVE.L 28, ADDQ.W 20, RTS 16
constexpr uint32_t kScanTable = 0xFF5000;     // scanline_table_ptr
constexpr uint32_t kObjectTable = 0xFF7000;   // view object table (road_sub_c_ptr)
constexpr uint32_t kEventTable = 0xFF7400;    // view event table (road_sub_d_ptr)
constexpr uint32_t kColours = 0xFF7800;       // the track's colour table
constexpr uint32_t kTrackRecord = 0xFF7A00;   // TrackRecord: +132 the colour table
constexpr uint32_t kDescriptors = 0xFF8E94;   // descriptor_list
constexpr uint32_t kPartRecords = 0x00E00000; // part record of kind k: + $10 k (never read by the recorder)

// What the builder received.
struct Received {
  std::array<uint32_t, 8> d;
  uint32_t a0, a1, a2, a7;
  uint32_t ret;
  uint16_t count;
};

inline Received received() {
  Received r{};
  for (uint32_t i = 0; i < 8; i++) r.d[i] = r32(kRecord + 4 * i);
  r.a0 = r32(kRecord + 32);
  r.a1 = r32(kRecord + 36);
  r.a2 = r32(kRecord + 40);
  r.a7 = r32(kRecord + 44);
  r.ret = r32(kRecord + 48);
  r.count = r16(kRecord + 52);
  return r;
}

// The translated half's builder: the recorder's stores and charges, then
// back to the request's caller.
inline void builder_recorder() {
  const uint32_t regs[12] = {g_cpu.D[0], g_cpu.D[1], g_cpu.D[2], g_cpu.D[3], g_cpu.D[4], g_cpu.D[5],
                             g_cpu.D[6], g_cpu.D[7], g_cpu.A[0], g_cpu.A[1], g_cpu.A[2], g_cpu.A[7]};
  for (uint32_t i = 0; i < 12; i++) m68k_write32(kRecord + 4 * i, regs[i]);
  glue_charge(112);
  m68k_write32(kRecord + 48, m68k_read32(g_cpu.A[7]));
  glue_charge(28);
  m68k_write16(kRecord + 52, glue_add<16>(m68k_read16(kRecord + 52), 1));  // ADDQ.W: all five flags
  glue_charge(20);
  glue_charge(16);
}

// Per-player words of the requests: +114, +128, +124, +156, the marks +722
// (byte) and +738, distinct for each player.
inline void player_words(uint32_t p, uint16_t tag) {
  gb_ram16(p + gram::pr_line_count, uint16_t(tag + 0x114));
  gb_ram16(p + gram::pr_view_lateral, uint16_t(tag + 0x128));
  gb_ram32(p + gram::pr_view_position, 0x01240000u + tag);
  gb_ram16(p + gram::pr_top_line, uint16_t(tag + 0x156));
  gb_ram8(p + gram::pr_view_flags, 0x40);
  gb_ram8(p + gram::pr_view_flags + 1, 0x5A);
  gb_ram16(p + gram::pr_colour, 0xBEEF);
}

// The machine of a request: both players, the part records, the draw
// request's old values, the colour table, the builder replaced.
inline void requests() {
  machine();
  player_words(kP1, 0x1000);
  player_words(kP2, 0x2000);
  for (uint32_t k = 0; k < 0x104; k++) gb_ram32(gram::actor_part_slots + 4 * k, kPartRecords + 0x10 * k);
  gb_ram32(gram::scanline_table_ptr, kScanTable);
  gb_ram32(gram::track_record_ptr, kTrackRecord);
  gb_ram32(kTrackRecord + 132, kColours);
  for (uint32_t i = 0; i < 0x100; i++) gb_ram16(kColours + 2 * i, uint16_t(0xC000 + i));
  gb_ram32(gram::actor_draw_request, 0xD1D1D1D1);
  gb_ram32(gram::actor_draw_request + 4, 0xD2D2D2D2);
  gb_ram16(gram::actor_draw_request + 8, 0xD3D3);
  gb_ram16(gram::actor_split_line, 0x5A5A);
  gb_ram16(gram::view_tile_select, 0x0000);
  gb_ram16(gram::actor_kind, 0x7777);
  gb_ram16(gram::actor_height_shift, 0x7777);
  for (uint32_t i = 0; i < 56; i += 4) gb_ram32(kRecord + i, 0);
  gb_override(0x00B314, builder_recorder);
}

}  // namespace request_fixture
