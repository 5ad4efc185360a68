// Race set-up and track generation (guest/race_setup): the once-per-race
// set-up that race main runs before the first race frame (car parameters, the
// track build from the track record, race variables, lateral limits, palettes
// and slot maps, scanline tables); declarations and their sorted dispatch
// table. One .cpp file per group of routines.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/game_record.h"

// Track build pipeline (track_build.cpp): set-up entry, table clear and
// generation steps, wrap copy, start shift, style longs, running sums.
void func_00893A();  // race set-up entry: car parameters of both players, set-up words, the track build
void func_002DB2();  // clears the segment table, runs the generation steps, falls into func_002DE6
void func_002DE6();  // wrap copy of records 0-239 after the last segment
void func_002E06();  // start shift of the height profile by start_rotation
void func_00408A();  // segment_style_longs from each record's style_index
void func_0038C8();  // curve_sum, profile_sum, curve_scale, last_curve_segment_ptr
// Track data (track_data.cpp): record fields and seed, track block unpacking.
void func_00373C();  // record fields, generator seed, segment_table_ptr
void func_0037EA();  // track block: segment_count and every curve_step
void func_00378C();  // track block again: segment_byte_pairs for the dashboard
// Track generator random step (track_rng.cpp).
void func_0036E2();  // 128-bit add-with-carry step; D0 = new S3, N and Z from it, X = last carry
// Generation step 1, height profile (track_profile.cpp).
void func_002E4E();  // profile_step and profile_level of every record
void func_002F82();  // ramp writer
void func_002F9C();  // hold section, or a return-to-zero ramp (tail into func_002F82)

// Car parameters, race initialisation, lateral limits, palettes and slot maps,
// scanline tables.
void func_0089BC();  // car parameters of the player at A4
void func_00754C();  // race initialisation
void func_00797A();  // pad ports, then both players' control layouts
void func_008B32();  // lateral limit constants
void func_002304();  // graphics slot maps
void func_0023A6();  // one palette line (16 colour words)
void func_0023B2();  // race palettes
void func_007218();  // scanline tables

// Roadside actors, track features and objects, free bands.
void func_003010();  // actors before sharp curves
void func_003496();  // start record and car_order_offset
void func_00342E();  // car_order_offset
void func_00333A();  // lateral base offset of an actor kind
void func_0030EA();  // actor runs
void func_003256();  // scattered actors
void func_0034C2();  // actor fill, two-player drops, start remaps, variants
void func_003692();  // start-line remaps
void func_0036BE();  // two-player drops
void func_003AFA();  // track features and track objects
void func_00396C();  // free band

// Sorted by guest address.
inline constexpr std::array<DispatchEntry, 32> kRaceSetupDispatch{{
    {0x002304, func_002304}, {0x0023A6, func_0023A6}, {0x0023B2, func_0023B2}, {0x002DB2, func_002DB2},
    {0x002DE6, func_002DE6}, {0x002E06, func_002E06}, {0x002E4E, func_002E4E}, {0x002F82, func_002F82},
    {0x002F9C, func_002F9C}, {0x003010, func_003010}, {0x0030EA, func_0030EA}, {0x003256, func_003256},
    {0x00333A, func_00333A}, {0x00342E, func_00342E}, {0x003496, func_003496}, {0x0034C2, func_0034C2},
    {0x003692, func_003692}, {0x0036BE, func_0036BE}, {0x0036E2, func_0036E2}, {0x00373C, func_00373C},
    {0x00378C, func_00378C}, {0x0037EA, func_0037EA}, {0x0038C8, func_0038C8}, {0x00396C, func_00396C},
    {0x003AFA, func_003AFA}, {0x00408A, func_00408A}, {0x007218, func_007218}, {0x00754C, func_00754C},
    {0x00797A, func_00797A}, {0x00893A, func_00893A}, {0x0089BC, func_0089BC}, {0x008B32, func_008B32},
}};

// TrackRecord (ROM), offsets of the fields the track build and the
// race-screen graphics loader read.
struct TrackRecord {
  static constexpr uint32_t lap_byte = 7, start_rotation = 18, ramp_byte = 20, steep_byte = 21, density_byte = 22,
                            spacing_byte = 23, seed = 24, track_block_ptr = 28, segment_stretch = 34,
                            curve_table_ptr = 36;
  // Long: the motion step's table of signed curve words, indexed by the segment's curve code.
  static constexpr uint32_t lateral_curve_table = 40;
  // Bytes in place of the players' last option bytes during a demonstration (dashboard set-up).
  static constexpr uint32_t demo_option_p1 = 136, demo_option_p2 = 137;
  // The race-screen graphics loader's fields.
  static constexpr uint32_t bits = 3;             // byte: plane B variant (3, 4, 6), extra block (5), flash (7);
                                                  // road-table kernel set B (bit 3), else C (bit 4)
  static constexpr uint32_t end_flags = bits;    // byte +3 after the standings: bit 0 resets them (and, alone,
                                                  // shows the password), bit 1 goes on to the follow-up screens
  static constexpr uint32_t lower_block = 92;     // long: packed plane B block of rows 56 on
  static constexpr uint32_t flash_data = 108;     // long: data whose word +30 is the flash colour
  static constexpr uint32_t upper_block = 116;    // long: packed plane B block of rows 0 on
  static constexpr uint32_t middle_block = 120;   // long: packed plane B block of rows 36 on (0: none)
  static constexpr uint32_t row55_attr_left = 152, row55_attr_right = 154;  // words
  static constexpr uint32_t row55_tiles = 156;    // long: two tiles
  static constexpr uint32_t row14_attr = 160;     // word
  static constexpr uint32_t row14_tile = 162;     // long: one tile
  static constexpr uint32_t row15_attr = 166;     // word
  static constexpr uint32_t row15_tile = 168;     // long: one tile
  static constexpr uint32_t flash_mask_byte = 173;
  // The track presentation's fields (+7, lap_byte, is shown as one digit cell).
  static constexpr uint32_t map_group = 6;        // byte: / 4 the group of five map pieces, AND 3 the second map
  static constexpr uint32_t number_chars = 8;     // word: two characters shown as digit cells
  static constexpr uint32_t frame = 10;           // byte: frame of the presentation's picture set
  static constexpr uint32_t number_text = 12;     // long: four characters shown as digit sprites (a leading space: none)
  static constexpr uint32_t item = 16;            // byte: item sprite number
  static constexpr uint32_t band_picture = 88;    // long: packed PictureBlock of the scrolling band
  static constexpr uint32_t palette = 112;        // long: sixteen colour words, palette line 1's target
};

// TrackSegment, 16 bytes big-endian at gram::segment_table + 16 x i.
struct TrackSegment {
  static constexpr uint32_t curve_step = 0, profile_step = 1, marker_actor = 2, actor_a = 4, actor_b = 6,
                            style_index = 8, curve_sum = 10, profile_sum = 12, profile_level = 13, band_low = 14,
                            band_high = 15, size = 16;
};

// Record slots of the segment table: the track and its wrap copy.
inline constexpr uint32_t kSegmentSlots = 544;
inline constexpr uint32_t kWrapRecords = 240;

// TrackFeature (ROM, 4 bytes): start offset (16 x segment index; $FFFF ends
// the list), then kind (high byte) and parameter (low byte).
struct TrackFeature {
  static constexpr uint32_t start_offset = 0, kind = 2, parameter = 3, size = 4;
};

// TrackObject, 16 bytes big-endian at gram::track_object_table + 16 x n.
struct TrackObject {
  static constexpr uint32_t position = 0, height = 2, lateral_speed = 6, vertical_speed = 8, start_delay = 10,
                            handler = 12, size = 16;
};
inline constexpr uint32_t kTrackObjectLimit = 64;
