// Dashboard and HUD (guest/dashboard): the race-start set-up (fixed sprites,
// sprite tiles, plane-A layout, each player's panels); the per-frame dashboard update run by
// race main and the race frame body (track-map markers, the car-table
// leader's marker block, one gauge pass per player over its 28 DMA slots, the
// counter tiles) and the players' message banners (the start run by the race
// logic, the per-frame banner step of the race frame body and its pictures);
// declarations and their sorted dispatch table. One .cpp file per group of
// routines.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/game_record.h"

// Per-frame update (update.cpp).
void func_00F522();  // markers, leader block into lead_marker_source, gauge passes into hud_pending_slots
// Gauge queue (gauges.cpp).
void func_00F5A0();  // one player's gauge pass: 28 slots, D6 = mask of the rewritten ones
void func_00F78E();  // glyph D0.w as the source, then falls into func_00F79A
void func_00F79A();  // one slot from the source in A2: compare, rewrite and flag, count
// Race-start set-up (setup.cpp) and one player's panels (panels.cpp).
void func_00F7FA();  // fixed sprites, sprite tiles, layout, tile fill, player 1's panels, falls into player 2's
void func_00F952();  // ten panel sprite entries at A0, label glyphs, counters, map picture, lap glyph
// Panel tile writer (panel_tile.cpp).
void func_00FC2E();  // one tile: command long for VRAM D5.w, eight longs from A2 to the data port
// Counter tiles (counter_tiles.cpp).
void func_00FC5E();  // changed counter glyphs into counter_tiles, drawn levels := levels
// Plane-A layout (layout.cpp).
void func_00FD9C();  // rows 0-10 := $0002, copy 1 at $C000, falls into func_00FDCA for copy 2 at $C040
void func_00FDCA();  // one copy's eight rectangles from name word D0.w at top-left cell A0
void func_00FE42();  // rectangle D4 x D5 at column D6, row D7: consecutive name words column by column
// Track-map markers (markers.cpp).
void func_00FE8A();  // marker positions in map_markers, two-player copies 103 lines lower
void func_00FF3E();  // D0.w := 2 x map point of the track index D0.w
void func_00FF4E();  // D0 := the greatest car position long, halves swapped
// Banner per-frame step (banner_step.cpp).
void func_00FF6A();  // banner y base per race layout, player 1's step, runs on into player 2's
void func_00FFA6();  // one player's banner: picture, fixed sprite, pause / race-start / demo picture
// Banner pictures (banner_layouts.cpp); the last two are continuations of func_00FFA6.
void func_01016C();  // pause picture: two entries
void func_0101BA();  // $FF183A-mode picture: four entries, blinking with race_vblank_count
void func_01023C();  // race-start picture: three entries on the player's banner tiles
// Banner start (banner_start.cpp).
void func_0102DC();  // start message D0.w on A4's banner (priority rule), D0.w := 0 when refused
void func_010458();  // BannerBlock entry D0.w: A1 tile area, A2 first record, D0.w record count

// Sorted by guest address.
inline constexpr std::array<DispatchEntry, 21> kDashboardDispatch{{
    {0x00F522, func_00F522}, {0x00F5A0, func_00F5A0}, {0x00F78E, func_00F78E}, {0x00F79A, func_00F79A},
    {0x00F7FA, func_00F7FA}, {0x00F952, func_00F952},
    {0x00FC2E, func_00FC2E}, {0x00FC5E, func_00FC5E}, {0x00FD9C, func_00FD9C}, {0x00FDCA, func_00FDCA}, {0x00FE42, func_00FE42},
    {0x00FE8A, func_00FE8A}, {0x00FF3E, func_00FF3E}, {0x00FF4E, func_00FF4E},
    {0x00FF6A, func_00FF6A}, {0x00FFA6, func_00FFA6}, {0x01016C, func_01016C}, {0x0101BA, func_0101BA},
    {0x01023C, func_01023C}, {0x0102DC, func_0102DC}, {0x010458, func_010458},
}};

// ROM tables of the dashboard update (contents come with the cartridge).
namespace dash_rom {
inline constexpr uint32_t lead_marker_blocks = 0x0A410E;  // 3 blocks of 128 bytes, by the leader count k
inline constexpr uint32_t gauge42_blocks = 0x0A15CE;      // 320 bytes per +42 step
inline constexpr uint32_t digit_glyphs = 0x0A104E;        // 64 bytes per glyph (glyph d + 1 shows digit d)
inline constexpr uint32_t digit_glyph1 = 0x0A108E;        // glyph 1, the base of the one-glyph counter
inline constexpr uint32_t gauge724_blocks = 0x0A260E;     // 224 bytes per value of +724
inline constexpr uint32_t gauge38_blocks = 0x0A2ECE;      // 192 bytes per value of +38, from a base by option 3
inline constexpr uint32_t position_tiles = 0x00F7D2;      // 4 pairs of longs: tile sources by race position
inline constexpr uint32_t gauge38_bases = 0x00F7F2;       // 4 words: byte offsets into gauge38_blocks
inline constexpr uint32_t counter_glyphs[4] = {0x0A3A0E, 0x0A3B8E, 0x0A3D0E, 0x0A3F0E};  // glyph tables
inline constexpr uint32_t sprite_tiles = 0x0A400E;        // 384 bytes: dashboard sprite tiles $106-$111
inline constexpr uint32_t sprite_tiles_alt1 = 0x0A428E;   // 128 bytes: alternative tiles $106-$109 (player 1)
inline constexpr uint32_t sprite_tiles_alt2 = 0x0A430E;   // 128 bytes: alternative tiles $10A-$10D (player 2)
}  // namespace dash_rom

// The banner picture block (BannerBlock) that race set-up decompresses into
// decomp_buffer and that stays there for the whole race, and its records.
namespace banner_block {
inline constexpr uint32_t tile_area = 4;     // long: byte offset of the tile area (tile t at + 32t)
inline constexpr uint32_t entries = 8;       // entry i at +8 + 6i: word record count, long offset of its records
inline constexpr uint32_t entry_size = 6;
inline constexpr uint32_t sprite_size = 8;   // BannerSprite: word y, word size (bits 15-8), word attribute, word x
}  // namespace banner_block

// ROM tables of the banners (contents come with the cartridge).
namespace banner_rom {
inline constexpr uint32_t display_times = 0x0102A6;  // word per positive code c at + 2(c - 1)
inline constexpr uint32_t digit_glyphs = 0x0A1352;   // 64 bytes (two tiles) per glyph: message 2's digit
}  // namespace banner_rom
