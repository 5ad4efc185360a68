// The one home of the game's work-RAM variables: guest address of each, by
// the name the guest code and the game layer use. Further names for the same
// address stand beside the main one as aliases. Translated routines and the
// game layer reach guest RAM only through these names.
#pragma once

#include <cstdint>

namespace gram {

inline constexpr uint32_t dma_cmd_scratch = 0xFF0000;  // word: the word that starts a DMA or a fill, staged here
inline constexpr uint32_t dma_queue_ptr = 0xFF0002;    // long: pending count (high word), ring offset of the oldest (low word)
inline constexpr uint32_t dma_queue_count = 0xFF0002;  // word: the high word of dma_queue_ptr
inline constexpr uint32_t dma_queue_ring = 0xFF0006;   // 16 slots of 16 bytes
inline constexpr uint32_t vdp_reg_shadow = 0xFF0106;   // 24 words: last command word of VDP register r at +2r
inline constexpr uint32_t vdp_reg1_shadow = 0xFF0108;  // word: register 1's entry (bit 4 set during a DMA)
inline constexpr uint32_t vdp_reg15_shadow = 0xFF0124; // word: register 15's entry (auto-increment)
inline constexpr uint32_t palette_buffer = 0xFF0146;   // 128 bytes: work-RAM copy of the four palette lines
inline constexpr uint32_t vblank_counter = 0xFF01C6;   // word: counted by every vertical-interrupt handler
inline constexpr uint32_t vram_layout = 0xFF01C8;      // $FF01C8-$FF01D6: VRAM layout words
inline constexpr uint32_t vram_plane_a = 0xFF01C8;     // word: plane A name table in VRAM
inline constexpr uint32_t vram_plane_b = 0xFF01CA;     // word: plane B name table
inline constexpr uint32_t vram_window = 0xFF01CC;      // word: window name table
inline constexpr uint32_t vram_map_pitch = 0xFF01CE;   // word: bytes per row of a plane map
inline constexpr uint32_t vram_map_rows = 0xFF01D0;    // word: rows of a plane map
inline constexpr uint32_t vram_map_bytes = 0xFF01D2;   // word: plane map size in bytes
inline constexpr uint32_t vram_map_words = 0xFF01D4;   // word: plane map size in words
inline constexpr uint32_t plane_row_bytes = vram_map_pitch;  // the front-end screens' names of the layout words
inline constexpr uint32_t plane_rows = vram_map_rows;
inline constexpr uint32_t plane_bytes = vram_map_bytes;
inline constexpr uint32_t plane_words = vram_map_words;
inline constexpr uint32_t sprite_limit = 0xFF01D6;     // word: 80 in H40 mode, 64 in H32
inline constexpr uint32_t text_cursor = 0xFF01D8;      // 14 bytes: the text fields below
inline constexpr uint32_t text_tile_base = 0xFF01D8;   // word: cell word of code $20
inline constexpr uint32_t text_glyph_width = 0xFF01DA; // word: glyph width in cells
inline constexpr uint32_t text_glyph_height = 0xFF01DC;  // word: glyph height in cells
inline constexpr uint32_t text_glyph_cells = 0xFF01DE; // word: tiles per glyph; 0 = one-cell text
inline constexpr uint32_t text_dest = 0xFF01E0;        // long: VRAM or RAM base, or (bit 31) a sprite pool
inline constexpr uint32_t text_line_step = 0xFF01E4;   // word: bytes from one cell row to the next
inline constexpr uint32_t hint_line_table_ptr = 0xFF01E6;  // long: line table the race's horizontal handler walks
inline constexpr uint32_t vint_trampoline = 0xFF01EA;      // JMP to the current vertical-interrupt handler
inline constexpr uint32_t two_player_flag = 0xFF189E;      // word
inline constexpr uint32_t pad1_buttons = 0xFF1BA9;         // byte: pad 1, 1 = pressed (Start A C B Right Left Down Up)
inline constexpr uint32_t pad2_buttons = 0xFF2001;         // byte: pad 2
inline constexpr uint32_t hint_table_ptr = 0xFF231E;       // long: the race's scanline table
inline constexpr uint32_t hint_split_offset = 0xFF2324;    // long: byte offset of the line table's split (second view)
inline constexpr uint32_t hint_second_view_offset = hint_split_offset;
inline constexpr uint32_t scanline_table4_ptr = 0xFF232C;  // long: the fourth scanline table, the alternate of hint_table_ptr
inline constexpr uint32_t hint_alt_table_ptr = scanline_table4_ptr;
inline constexpr uint32_t hint_table2_ptr = scanline_table4_ptr;
inline constexpr uint32_t hint_view_select = 0xFF2330;     // two bytes: table selection of the two views (0 or $FF)
inline constexpr uint32_t alt_table_flags = hint_view_select;
inline constexpr uint32_t race_frame_ready_copy = 0xFF2426;  // word: race_frame_ready and race_vblank_tick as the race handler found them
inline constexpr uint32_t frame_ready_snapshot = race_frame_ready_copy;
inline constexpr uint32_t menu_object = 0xFF2554;          // MenuObject of the current screen
inline constexpr uint32_t title_menu_object = menu_object;  // TitleMenuObject of the title menu
inline constexpr uint32_t follow_up_work = menu_object;    // FollowUpWork of the follow-up screens
inline constexpr uint32_t setup_obj_p1 = 0xFF2556;         // MenuObject of player 1 on the first pre-race screen
inline constexpr uint32_t setup_obj_p2 = 0xFF25C4;         // MenuObject of player 2 there
inline constexpr uint32_t menu_object2 = setup_obj_p2;
inline constexpr uint32_t password_object = 0xFF2570;      // object of the stored-password scene (+4: line table)
inline constexpr uint32_t options_vscroll = 0xFF2644;      // per-line vertical scroll of plane A on the options screen
inline constexpr uint32_t line_vscroll_table = options_vscroll;
inline constexpr uint32_t prerace3_line_table = options_vscroll;
inline constexpr uint32_t options_obj_p1 = menu_object;    // player 1's option object on the options screen (A4 of its work area)
inline constexpr uint32_t options_obj_p2 = 0xFF25CC;       // player 2's option object (+120)
inline constexpr uint32_t options_sprite_table = 0xFF2844; // the options screen's sprite table image
inline constexpr uint32_t options_plane_a_image = 0xFF2ACC;  // the options screen's plane-A name-table image
inline constexpr uint32_t options_sprite_work = 0xFF4ACC;  // the options screen's SpriteWorkList
inline constexpr uint32_t options_sprite_block = 0xFF4DB2; // the options screen's unpacked sprite TileBlock
inline constexpr uint32_t setup_plane_a_tile = menu_object;  // word: the character grid's first tile on the set-up screen
inline constexpr uint32_t setup_sprite_table = 0xFF2632;   // the set-up screen's sprite table image (up to 512 bytes)
inline constexpr uint32_t setup_sprite_work = 0xFF48BA;    // the set-up screen's SpriteWorkList
inline constexpr uint32_t setup_vscroll_closed = 0xFF4BA0; // 256 words: word i = 503 - i (no grid open)
inline constexpr uint32_t prerace1_line_tables = setup_vscroll_closed;  // four per-line tables of pre-race screen 1, $200 apart
inline constexpr uint32_t setup_vscroll_p1_open = 0xFF4DA0; // 256 words: as closed, words 7..102 zero
inline constexpr uint32_t setup_vscroll_p2_open = 0xFF4FA0; // 256 words: as closed, words 119..214 zero
inline constexpr uint32_t setup_vscroll_open = 0xFF51A0;   // 256 words, all zero
inline constexpr uint32_t setup_sprite_block = 0xFF53A0;   // the set-up screen's unpacked sprite TileBlock
inline constexpr uint32_t sfx_psg_state = 0xFF8622;        // record: the PSG effect channels
inline constexpr uint32_t sfx_fm_state = 0xFF862E;         // record: the FM effect channels
inline constexpr uint32_t ram_base = 0xFF8408;             // A3 throughout guest code
inline constexpr uint32_t decomp_buffer = 0xFF9F3C;        // decompression buffer; the text scene's ring at +6
inline constexpr uint32_t text_scroll_work = decomp_buffer; // TextScrollWork of the text scene
inline constexpr uint32_t track_band_scroll = 0xFF9F5C;    // 64 longs: the track presentation's per-line scroll words (plane A, plane B)
inline constexpr uint32_t vram_tile_cursor = 0xFF22F8; // word: next free VRAM tile
inline constexpr uint32_t block_copy_ptr = 0xFF2300;   // long: next free byte of the block copy area (from $FF973C)
inline constexpr uint32_t track_part_list_ptr = 0xFF16A6;  // long: the base block's part records
inline constexpr uint32_t actor_part_slots = 0xFF2B36;     // 260 longs: ActorPart record address of each slot
inline constexpr uint32_t gfx_block_ptrs = 0xFF2B36;       // alias of actor_part_slots
inline constexpr uint32_t actor_part_table = 0xFF2B36;     // alias of actor_part_slots
inline constexpr uint32_t slot_partner_table = 0xFF8C7C;   // bytes by slot or mode: the other slot of a pair
inline constexpr uint32_t gfx_kind_by_slot = 0xFF8CEC;     // slot_partner_table from index 112
inline constexpr uint32_t gfx_slot_by_kind = 0xFF8CFC;     // slot_partner_table from index 128
inline constexpr uint32_t track_part_records = 0xFF8E94;   // 4 ActorPart records of 10 bytes: the base block's
inline constexpr uint32_t block_copy_area = 0xFF973C;      // start of the block copy area
inline constexpr uint32_t flash_base_colour = 0xFF2310;    // word: flash colour of tracks with byte +3 bit 7
inline constexpr uint32_t flash_mask = 0xFF2314;           // word: track byte +173 in the high byte (bit 7 tracks)
inline constexpr uint32_t flash_enable = 0xFF2414;         // byte: $FF when track byte +3 has bit 7, else 0
inline constexpr uint32_t track_effect_flag = 0xFF2418;    // byte: $FF when track byte +3 has bit 5
inline constexpr uint32_t track_tileset_flag = 0xFF2419;   // byte: with bit 5, $FF when byte +3 also has bit 6

// Race set-up and the track build.
inline constexpr uint32_t setup_table_ptr = 0xFF166C;     // long: $00005750, the start data's table
inline constexpr uint32_t setup_word_a = 0xFF169C;        // word: first word of ROM table $0055C8
inline constexpr uint32_t setup_word_b = 0xFF169E;        // word: first word of ROM table $0055FC
inline constexpr uint32_t setup_word_c = 0xFF16A2;        // word: first word of ROM table $005616 + setup_word_b
inline constexpr uint32_t lap_param = 0xFF16B2;           // word: TrackRecord byte +7
inline constexpr uint32_t segment_count = 0xFF16B4;       // word: segments of the track, always even
inline constexpr uint32_t segment_table_ptr = 0xFF16B6;   // long: record 0 of the segment table
inline constexpr uint32_t generation_start_index = 0xFF16BA;  // word: first record the profile step writes (0)
inline constexpr uint32_t profile_ramp_param = 0xFF16F6;  // word: TrackRecord byte +20
inline constexpr uint32_t profile_steep_param = 0xFF16F8; // word: TrackRecord byte +21
inline constexpr uint32_t actor_density_param = 0xFF16FA; // word: TrackRecord byte +22
inline constexpr uint32_t actor_spacing_param = 0xFF16FC; // word: TrackRecord byte +23
inline constexpr uint32_t track_seed_copy = 0xFF16FE;     // long: TrackRecord long +24
inline constexpr uint32_t ramp_outward_chance = 0xFF1702; // word: the profile step's chances (out of 256)
inline constexpr uint32_t ramp_steepen_chance = 0xFF1704; // word
inline constexpr uint32_t ramp_start_chance = 0xFF1706;   // word
inline constexpr uint32_t ramp_extend_chance = 0xFF1708;  // word
inline constexpr uint32_t setup_word_d = 0xFF189A;        // word: (setup_word_b >> 2) + 3
inline constexpr uint32_t track_rng_state = 0xFF2192;     // 4 longs S0-S3 of the track generator
inline constexpr uint32_t last_curve_segment_ptr = 0xFF2396;  // long: last record of the track with a bend
inline constexpr uint32_t curve_scale = 0xFF23D8;         // word
inline constexpr uint32_t curve_sum_scale = curve_scale;
inline constexpr uint32_t segment_byte_pairs = 0xFF2554;  // 240 byte pairs for the dashboard (shares menu_object)
inline constexpr uint32_t segment_table = 0xFF6422;       // 544 TrackSegment records of 16 bytes
inline constexpr uint32_t segment_table_end = 0xFF8622;
inline constexpr uint32_t segment_style_longs = 0xFF8EBC; // 544 longs, one per record slot
inline constexpr uint32_t segment_patterns = segment_style_longs;  // four pattern bytes per segment, one per quarter

// Roadside actors, track features and objects.
inline constexpr uint32_t actor_run_widen_chance = 0xFF1712;   // word: a byte below it halves a run's level
inline constexpr uint32_t actor_run_extend_chance = 0xFF1714;  // word: a byte below it lengthens a run by 2
inline constexpr uint32_t actor_run_place_chance = 0xFF1716;   // word: a byte below it writes a run's actor word
inline constexpr uint32_t actor_run_start_chance = 0xFF1718;   // word: a byte below it starts a run
inline constexpr uint32_t actor_scatter_chance = 0xFF1732;     // word: a byte below it scatters an actor
inline constexpr uint32_t actor_scatter_reach = 0xFF1734;      // word: outer bound of a scattered actor's offset
inline constexpr uint32_t car_order_offset = 0xFF186A;         // word: read by the car-order routine
inline constexpr uint32_t track_object_count = 0xFF2734;       // word: TrackObject records of this race, 0..64
inline constexpr uint32_t track_object_table = 0xFF2736;       // 64 TrackObject records of 16 bytes

// Work-RAM base held in A3 throughout guest code; most variables are reached
// as a 16-bit displacement from it.
inline constexpr uint32_t work_base = ram_base;
// The displacement of `address` from work_base (as the guest writes it).
constexpr int16_t a3_disp(uint32_t address) { return int16_t(int32_t(address) - int32_t(work_base)); }
constexpr bool a3_reachable(uint32_t address) {
  const int32_t d = int32_t(address) - int32_t(work_base);
  return d >= -32768 && d <= 32767;
}


// Interrupt trampolines: a JMP abs.L opcode word followed by the handler's address.
inline constexpr uint32_t vint_target = 0xFF01EC;      // long: vertical-interrupt handler in force
inline constexpr uint32_t vint_target_low = 0xFF01EE;  // its low word
inline constexpr uint32_t hint_trampoline = 0xFFF9FE;  // word $4EF9 (during a race: the race's own routine)
inline constexpr uint32_t hint_target = 0xFFFA00;      // long: horizontal-interrupt handler in force

// Game flow.
inline constexpr uint32_t player2_name = 0xFF1674;       // 12 bytes of text, '.' after the name
inline constexpr uint32_t entry_text_p2 = player2_name;
inline constexpr uint32_t player1_name = 0xFF1680;       // 12 bytes of text, '.' after the name
inline constexpr uint32_t entry_text_p1 = player1_name;
inline constexpr uint32_t track_index = 0xFF16BE;        // word: current track, 0..63
inline constexpr uint32_t start_mode = 0xFF16C2;         // word: 0 new game, 1 first password slot, else second
inline constexpr uint32_t game_start_source = start_mode;
inline constexpr uint32_t password_start = start_mode;
inline constexpr uint32_t start_track_group = 0xFF16C4;  // word: track group of the stored-password scene
inline constexpr uint32_t start_group = start_track_group;
inline constexpr uint32_t demo_mode = 0xFF183A;          // word: non-zero during a demonstration race
inline constexpr uint32_t demo_flag = demo_mode;
inline constexpr uint32_t demo_race_flag = demo_mode;
inline constexpr uint32_t demo_start_flag = 0xFF183C;  // word: 1 for a demonstration race, 0 for a game
inline constexpr uint32_t forced_race_flag = demo_start_flag;
inline constexpr uint32_t demo_timer = 0xFF183E;  // word: passes of the race's game logic in a demonstration
inline constexpr uint32_t flow_frame_count = demo_timer;
inline constexpr uint32_t stir_state = 0xFF1854;         // 4 longs stirred once per front-end pass
inline constexpr uint32_t race_phase = 0xFF1866;         // word: $FF06 at race start, $0064 in a forced race
inline constexpr uint32_t demo_track_cursor = 0xFF189C;  // word: next position in the demonstration list
inline constexpr uint32_t players_option = 0xFF18A0;     // word
inline constexpr uint32_t password_slot_1 = 0xFF18A2;    // 16 character codes: the first stored password
inline constexpr uint32_t password_slot1 = password_slot_1;
inline constexpr uint32_t password_slot_2 = 0xFF18B2;    // 16 character codes: the second stored password
inline constexpr uint32_t password_slot2 = password_slot_2;

// Per-player records ($458 bytes apart) and the fields the boot and the game
// flow touch, as offsets into a record.
inline constexpr uint32_t player1_record = 0xFF18CA;
inline constexpr uint32_t player2_record = 0xFF1D22;
inline constexpr uint32_t player_records_end = 0xFF217A;
inline constexpr uint32_t player_record_size = 0x458;
// PlayerRecord: the fields of the car steps, by the record's own layout
// table (offsets into a record). Other names of the same fields stand
// beside them as aliases further down.
inline constexpr uint32_t pr_position = 0;                  // long, 16.16, signed: distance along the track; the high word indexes segment_wrap_table
inline constexpr uint32_t pr_lateral = 4;                   // long, 16.16, signed: lateral position; the word at +4 is its whole part
inline constexpr uint32_t pr_position_copy = 8;             // long: copy of +0 for the segment lookups and the view
inline constexpr uint32_t pr_lateral_copy = 12;             // word: copy of +4's whole part taken with +8
inline constexpr uint32_t pr_speed = 14;                    // word: speed; bits 12-11 are the speed class the car step hands its handler
inline constexpr uint32_t pr_steer = 16;                    // word, signed: steering word, -32..32
inline constexpr uint32_t pr_curve_code = 18;               // word, signed: byte +0 of the current segment
inline constexpr uint32_t pr_segment_sum_a = 20;            // word, signed: running sum of segment byte +0 at the position
inline constexpr uint32_t pr_segment_sum_b = 22;            // word, signed: negated running sum of segment byte +1, x 32
inline constexpr uint32_t pr_marker_latch = 24;             // word: 1 while the segment has marker code 1 or 4
inline constexpr uint32_t pr_status = 26;                   // word: non-zero stops the effect gates; bit 1: no engine pitch
inline constexpr uint32_t pr_drift = 28;                    // long, signed: lateral drift; its high word set on contacts and limit hits
inline constexpr uint32_t pr_marker_2_flag = 32;            // word: non-zero (with +34 zero) selects limit pair B
inline constexpr uint32_t pr_marker_3_flag = 34;            // word: non-zero selects limit pair A
inline constexpr uint32_t pr_soft_cap_flag = 36;            // word: $FFFF when the throttle torque path was taken
inline constexpr uint32_t pr_gear = 38;                     // word: current gear, 0 .. +744
inline constexpr uint32_t pr_engine_speed = 42;             // word, unsigned: engine speed of the last physics step
inline constexpr uint32_t pr_gear_buttons = 46;             // byte: bit 5 a higher gear, bit 6 a lower one
inline constexpr uint32_t pr_controls = 48;                 // byte: control bits of this frame (steer, brake, throttle, use)
inline constexpr uint32_t pr_controls_previous = 50;        // byte: the previous frame's control bits
inline constexpr uint32_t pr_height = 52;                   // word, signed: height above the road, 0 on the ground
inline constexpr uint32_t pr_vertical_speed = 54;           // word, signed: vertical speed while airborne
inline constexpr uint32_t pr_airborne = 56;                 // word: non-zero while the car is in the air
inline constexpr uint32_t pr_speed_copy_frame = 154;        // word: copy of +14 made once per frame
inline constexpr uint32_t pr_object_contact = 158;          // word: track-object contact latch, 1 after a contact
inline constexpr uint32_t pr_handler_selector = 162;        // byte: the car step's handler table entry (bit 7, bits 0-3)
inline constexpr uint32_t pr_handler_counter = 163;         // byte: 0 idle, else +1 modulo 16 per car step; the handler runs at 2
inline constexpr uint32_t pr_armed_advance = 168;           // word, signed: negative = armed
inline constexpr uint32_t pr_armed_set = 170;               // word: 1 once +168 took the steering advance (player 1's, whichever player moved)
inline constexpr uint32_t pr_contact_speed_diff = 182;      // word, signed: own speed minus the other car's on the last contact
inline constexpr uint32_t pr_use_timer = 186;               // word: count-down started by a use
inline constexpr uint32_t pr_surge_flag = 190;              // word: 1 while the throttle path raises +194 in steps
inline constexpr uint32_t pr_advance = 194;                 // word, signed: speed of the motion along the track
inline constexpr uint32_t pr_lateral_push = 196;            // word, signed: added to +16 every physics step
inline constexpr uint32_t pr_slot_word = 198;               // word: cleared when the position lies outside the object slot windows
inline constexpr uint32_t pr_marker_count = 202;            // word, signed: -1 at race start, +1 per marker segment entered
inline constexpr uint32_t pr_segment_ptr = 220;             // long: the TrackSegment record under +8
inline constexpr uint32_t pr_segment_ptr_2 = 224;           // long: the same, written right after +220
inline constexpr uint32_t pr_surface_flag = 246;            // word: 1 when the surface byte under the car is non-zero
inline constexpr uint32_t pr_launch_word = 248;             // word
inline constexpr uint32_t pr_advance_cap = 250;             // word, unsigned: upper soft limit of the steering advance
inline constexpr uint32_t pr_advance_floor = 252;           // word, unsigned: lower soft limit of the steering advance
inline constexpr uint32_t pr_steer_rate = 254;              // word, signed: steering change per frame
inline constexpr uint32_t pr_surge_threshold = 256;         // word, signed
inline constexpr uint32_t pr_lateral_gain = 258;            // word, signed: multiplier of the lateral step
inline constexpr uint32_t pr_counter_0 = 260;               // 4 bytes counter_0 .. counter_3: the counter slots, 0..255 saturating
inline constexpr uint32_t pr_counter_1 = 261;
inline constexpr uint32_t pr_counter_2 = 262;
inline constexpr uint32_t pr_counter_3 = 263;
inline constexpr uint32_t pr_counter_level_0 = 264;         // 4 bytes counter_level_0 .. counter_level_3: counter >> 6
inline constexpr uint32_t pr_counter_level_1 = 265;
inline constexpr uint32_t pr_counter_level_2 = 266;
inline constexpr uint32_t pr_counter_level_3 = 267;
inline constexpr uint32_t pr_last_timer_message = 656;      // byte: message code last started by the timer step
inline constexpr uint32_t pr_last_random_message = 658;     // byte: message code last started by the car step tail
inline constexpr uint32_t pr_contact_flags = 659;           // byte: bit 0 contact with a speed difference >= 0, bit 1 < 0
inline constexpr uint32_t pr_use_duration_index = 664;      // byte: index of the use duration word
inline constexpr uint32_t pr_counter_deduction_0 = 665;     // byte: deduction of counter slot 0
inline constexpr uint32_t pr_counter_deduction_1 = 666;     // byte: of slot 1
inline constexpr uint32_t pr_counter_deduction_2 = 667;     // byte: of slots 2 and 3
inline constexpr uint32_t pr_segment_number = 669;          // byte: number of the segment under +8
inline constexpr uint32_t pr_banner_saved_code = 671;       // byte: code of the message the last start replaced
inline constexpr uint32_t pr_banner_saved_timer = 672;      // word, signed: time that message still had
inline constexpr uint32_t pr_banner_code = 674;             // byte: message code of the banner
inline constexpr uint32_t pr_banner_step = 675;             // byte: step counter of the banner
inline constexpr uint32_t pr_banner_rank = 676;             // word, signed: 0 code 1, 1 codes 2-4, 2 codes 5+, 3 negative
inline constexpr uint32_t pr_banner_timer = 678;            // word, signed: display time left; negative never runs out
inline constexpr uint32_t pr_object_141_count = 698;        // word: contacts with track objects of attribute 141
inline constexpr uint32_t pr_throttle_table_ptr = 704;      // long: throttle torque by engine speed >> 7
inline constexpr uint32_t pr_coast_table_ptr = 708;         // long: off-throttle torque by engine speed >> 7
inline constexpr uint32_t pr_gear_ratio_table_ptr = 712;    // long: gear ratios by gear
inline constexpr uint32_t pr_throttle_bonus = 716;          // word, signed
inline constexpr uint32_t pr_upshift_speed = 718;           // word, unsigned
inline constexpr uint32_t pr_downshift_speed = 720;         // word, unsigned
inline constexpr uint32_t pr_uses_left = 724;               // byte: +1 per attribute-139 pick-up while below 8 (read signed by the dashboard)
inline constexpr uint32_t pr_sequence_b = 728;              // word, signed: timed sequence B
inline constexpr uint32_t pr_sequence_a = 730;              // word, signed: timed sequence A
inline constexpr uint32_t pr_sequence_divider = 732;        // byte: frame divider of the timed sequences
inline constexpr uint32_t pr_speed_copy = 736;              // word: copy of +14 taken by the segment lookup
inline constexpr uint32_t pr_hold_off_timer = 742;          // byte: count-down after a use with none left
inline constexpr uint32_t pr_counter_level_sum = 743;       // byte: sum of the four counter levels, 0..12
inline constexpr uint32_t pr_top_gear = 744;                // word, unsigned: highest gear index
inline constexpr uint32_t pr_launch_timer = 746;            // word: count-down of the race start and of object 140
inline constexpr uint32_t pr_edge_band = 748;               // word: high byte edge band 0..2, low byte its count-down
inline constexpr uint32_t pr_edge_bits = 750;               // word: bits 0-1 the edge bits of the lateral position
inline constexpr uint32_t pr_chain_clear_word = 752;        // word: cleared by both car update chains
inline constexpr uint32_t pr_sfx_request = 754;             // word: sound effect the race pipeline requests this frame
inline constexpr uint32_t pr_shift_indicator = 756;         // word, signed: 5 after an upshift attempt, -10 after a downshift one
inline constexpr uint32_t pr_shift_hold = 758;              // word: frames before the gear logic may try again
inline constexpr uint32_t pr_manual_gears_off = 760;        // word: non-zero selects the automatic gears (set-up word 1)
inline constexpr uint32_t pr_actor_name_row = 768;          // 64 words: a plane row of name words; first word non-zero: send
inline constexpr uint32_t pr_actor_pattern_rows = 896;      // 108 bytes: nine groups of 12 bytes of tile rows
inline constexpr uint32_t pr_race_position = 210;  // word
inline constexpr uint32_t pr_option_bytes = 660;   // bytes 1 to 8; the ninth at +668
inline constexpr uint32_t pr_option_byte9 = 668;
inline constexpr uint32_t pr_option_word = pr_object_141_count;
inline constexpr uint32_t pr_money = pr_object_141_count;  // the password's money word (10 bits travel)
inline constexpr uint32_t pr_setup_words = pr_manual_gears_off;  // four words
inline constexpr uint32_t pr_setup_word_1 = pr_manual_gears_off;
inline constexpr uint32_t pr_control_layout = 764;     // word: set-up word 3, the control table's row (0..3)
inline constexpr uint32_t pr_default_name_flag = 766;  // word: 1 while the name buffer holds the default name
constexpr uint32_t player_field(int player, uint32_t offset) {
  return (player == 0 ? player1_record : player2_record) + offset;
}

inline constexpr uint32_t standings_table = 0xFF21A2;   // 20 entries of 6 bytes
inline constexpr uint32_t race_fade_state = 0xFF22FA;   // word
inline constexpr uint32_t race_over = 0xFF2336;         // word: bits 1-2 end the game after a race
inline constexpr uint32_t rng16_state = 0xFF239E;       // word
inline constexpr uint32_t race_rng16_state = 0xFF23A0;  // word
inline constexpr uint32_t rng_state = 0xFF23A2;         // long
inline constexpr uint32_t title_menu_result = 0xFF23B2; // word: $FFFF a game starts, 0 a demonstration
inline constexpr uint32_t sound_mode = 0xFF240E;        // word: 0 sound effects, 1 music
// Sound requests and the race's engine sound.
inline constexpr uint32_t engine_sound_off = 0xFF18C2;  // word: non-zero stops the engine-sound step (cleared at boot)
inline constexpr uint32_t sound_spare_word = 0xFF18C4;  // word: cleared at boot, read by nothing
inline constexpr uint32_t pause_flag = 0xFF2332;        // word: non-zero while the race is paused (a bit per player)
inline constexpr uint32_t engine_mute_latch = 0xFF23F2; // word: $FF00 once the car sound step has sent its level
inline constexpr uint32_t sound_state_a = 0xFF23FE;     // word: $7F from the front end's start
inline constexpr uint32_t sound_state_b = 0xFF2400;     // word: $7F likewise
inline constexpr uint32_t sound_state_c = 0xFF2402;     // word: 0 likewise
inline constexpr uint32_t sound_state_d = 0xFF2404;     // word: 0 likewise
inline constexpr uint32_t sfx_hold_counter = 0xFF240C;  // word: race frames in which the second effect gate stays shut
// PlayerRecord fields of the sound steps (offsets into a record).
inline constexpr uint32_t pr_distance_base = pr_position;  // long: subtracted from pr_distance for the pitch gate
inline constexpr uint32_t pr_distance = pr_position_copy;  // long
inline constexpr uint32_t pr_engine_value = pr_engine_speed;  // word: dividend of the engine pitch (0 counts as 1000)
inline constexpr uint32_t pr_engine_hold = 0x42;    // word: rewritten unchanged during the start sequence
inline constexpr uint32_t pr_pitch_counter = pr_shift_indicator;  // word (player 1): steps towards 0, its sign picks the divisor
inline constexpr uint32_t first_pass_flag = 0xFF2410;   // byte: opening pictures still to show
inline constexpr uint32_t title_intro_pending = first_pass_flag;
inline constexpr uint32_t track_record_ptr = 0xFF241C;  // long: the current track's record
inline constexpr uint32_t title_option = 0xFF2420;      // word
inline constexpr uint32_t title_option_menu = 0xFF2422; // word: the title menu's copy
inline constexpr uint32_t front_end_page = menu_object;  // its first word: 4 while the SOUND label shows

// Race set-up: what the race initialisation, the lateral limits, the palettes
// and slot maps and the scanline tables leave for the race.
inline constexpr uint32_t road_block_ptr = 0xFF0538;      // long: the track's road data block (B)
inline constexpr uint32_t road_sub_e_ptr = 0xFF0650;      // long: B + $802
inline constexpr uint32_t car_constants = 0xFF1654;       // 8 words: copy of a ROM table (the car steps' speed factors)
inline constexpr uint32_t speed_factors = car_constants;
inline constexpr uint32_t track_byte_table_ptr = 0xFF1664;  // long: TrackRecord long +76
inline constexpr uint32_t lateral_limit_low = 0xFF1690;   // long: -w - 32 (w: setup_word_c x 4, 16-bit)
inline constexpr uint32_t lateral_limit_high = 0xFF1694;  // long: w + 32
inline constexpr uint32_t lateral_min = lateral_limit_low;
inline constexpr uint32_t lateral_max = lateral_limit_high;
inline constexpr uint32_t lateral_ref_a = 0xFF1698;       // long: 40 - w
inline constexpr uint32_t road_start_word2 = 0xFF16AC;    // word: first road table word >> 4
inline constexpr uint32_t finish_time_table = 0xFF16CA;   // 20 words
inline constexpr uint32_t finish_times = finish_time_table;  // the standings computation's name
inline constexpr uint32_t race_length = 0xFF1872;         // long: segment_count x (lap_param + 1) in the high word
inline constexpr uint32_t finish_position = race_length;
inline constexpr uint32_t road_sub_a_ptr = 0xFF221A;      // long: B + $202 (+ $100 with two players)
inline constexpr uint32_t road_table_ptr = 0xFF221E;      // long: B + $402 (+ $100 with two players)
inline constexpr uint32_t road_sub_c_ptr = 0xFF2222;      // long: B + $602
inline constexpr uint32_t road_sub_d_ptr = 0xFF2226;      // long: B + $702
inline constexpr uint32_t road_sub_f_ptr = 0xFF222A;      // long: B + $1802
inline constexpr uint32_t road_sub_g_ptr = 0xFF222E;      // long: B + $1A02
inline constexpr uint32_t split_entry_offset = 0xFF22EA;  // long: $340, the split entry of a two-player race
inline constexpr uint32_t road_start_word = 0xFF2304;     // word: first road table word >> 4
inline constexpr uint32_t scanline_table_ptr = 0xFF231A;  // long: the table the road and view passes write
inline constexpr uint32_t scanline_table3_ptr = 0xFF2328; // long: the third scanline table
inline constexpr uint32_t scanline_table2_ptr = scanline_table3_ptr;  // back buffer of the second table pair
inline constexpr uint32_t pause_state = pause_flag;
inline constexpr uint32_t race_paused = pause_flag;
inline constexpr uint32_t race_start_state = 0xFF23C1;    // byte: 12, or $FF in a forced race
inline constexpr uint32_t start_state_index = race_start_state;
inline constexpr uint32_t lateral_ref_b = 0xFF23D0;       // long: -8 - w
inline constexpr uint32_t sfx_hold_count = sfx_hold_counter;
inline constexpr uint32_t track_option_flag = 0xFF2415;   // byte: $FF when TrackRecord byte +4 bit 0 is set
inline constexpr uint32_t track_variant_flag = 0xFF2416;  // byte: 1 when TrackRecord byte +3 bit 6 is set
inline constexpr uint32_t race_fade_mode = 0xFF241A;      // word
inline constexpr uint32_t lateral_bounds = 0xFF2434;      // 6 longs
inline constexpr uint32_t segment_wrap_table = 0xFF2F4A;  // 2,304 bytes: i mod segment_count
inline constexpr uint32_t segment_pattern_index = segment_wrap_table;
inline constexpr uint32_t segment_index_table = segment_wrap_table;
inline constexpr uint32_t view_line_buffers = 0xFF384A;   // 512 words ($0100 at race start)
inline constexpr uint32_t scanline_table1 = 0xFF44EA;     // four ScanlineTables of $6A0 bytes, one after another
inline constexpr uint32_t scanline_table2 = 0xFF4B8A;
inline constexpr uint32_t scanline_table3 = 0xFF522A;
inline constexpr uint32_t scanline_table4 = 0xFF58CA;
inline constexpr uint32_t hud_dma_queue = 0xFF874E;       // HudDmaQueue area: 168 words cleared at race start
inline constexpr uint32_t hud_dma_queue_p2 = 0xFF87F6;    // player 2's 28 slots, right behind player 1's

// Per-frame dashboard update: gauge slots, the leader's marker block, map markers.
inline constexpr uint32_t hud_pass_count = 0xFF168E;        // word: +1 per gauge pass (wraps)
inline constexpr uint32_t hud_pending_slots = 0xFF238E;     // long: bit k = player 1's slot k rewritten, not yet sent
inline constexpr uint32_t hud_pending_slots_p2 = 0xFF2392;  // long: player 2's
inline constexpr uint32_t hud_upload_turn = 0xFF233A;       // word: turn counter of the race VBlank upload driver (odd: player 2)
inline constexpr uint32_t lead_marker_source = 0xFF88AE;    // 6 bytes: DMA source words of the leader marker's tiles
inline constexpr uint32_t lead_marker_changed = 0xFF88B4;   // word: 1 when the last update rewrote lead_marker_source
inline constexpr uint32_t map_markers = 0xFF8B76;           // 6 sprite entries of 8 bytes: the track-map markers
inline constexpr uint32_t hud_marker_sprites = map_markers;
// PlayerRecord fields of the dashboard (offsets).
inline constexpr uint32_t pr_track_index = 116;       // word: high word of the frame body's copy of the position
inline constexpr uint32_t pr_counter_level = pr_counter_level_0;  // 4 bytes: counter_level_0 .. counter_level_3
inline constexpr uint32_t pr_counter_drawn = 268;     // 4 bytes: the counter levels counter_tiles shows
inline constexpr uint32_t pr_counter_tiles = 272;     // 12 tiles of 32 bytes: counter_tiles
inline constexpr uint32_t pr_option3 = 663;           // byte: option 3 (0..3)
inline constexpr uint32_t pr_setup_word1 = pr_setup_words;  // word: the first set-up word (panel label)
inline constexpr uint32_t pr_setup_word2 = 762;       // word: the second set-up word (speed readout factor)
inline constexpr uint32_t pr_setup_word_2 = pr_setup_word2;
inline constexpr uint32_t race_palettes = 0xFF8BFE;       // 4 palette lines of 16 colour words

// Race mode main, frame loop and frame body, race palette work.
inline constexpr uint32_t car_view_table = 0xFF0478;      // 8-byte entries: position long, lateral word, select word
inline constexpr uint32_t car_table = 0xFF053C;           // CarRecords of 12 bytes
inline constexpr uint32_t race_colour_mask = 0xFF168C;    // word: $0EEE, written by the race main only
inline constexpr uint32_t car_snapshot_table = 0xFF173C;  // 6-byte entries: position long, lateral word
inline constexpr uint32_t view_height = 0xFF17BC;         // word: 200 in a one-player race, 96 with two
inline constexpr uint32_t frame_step_counter = 0xFF1838;  // word: +2 per frame body
inline constexpr uint32_t frame_handoff = 0xFF1842;       // word: copied into frame_handoff_copy after each wait
inline constexpr uint32_t car_count = 0xFF217E;           // word: computer cars - 1 (18 one player, 17 two)
inline constexpr uint32_t sprite_list_index = 0xFF22D8;   // word: next free entry, counted down from $7F
inline constexpr uint32_t frame_view_word = 0xFF22DA;     // word: player 1's +114 each frame
inline constexpr uint32_t race_fade_step = 0xFF22FC;      // word: steps of the running fade
inline constexpr uint32_t sprite_list_ptr = 0xFF2316;     // long: the race sprite list
inline constexpr uint32_t view_tile_dirty = 0xFF2348;     // byte per player: view tile buffer changed
inline constexpr uint32_t view_reset_words = 0xFF234A;    // 3 words: player 1, player 2, both
inline constexpr uint32_t race_vblank_count = 0xFF238C;   // word: counted by the race vertical handler; bit 0 set skips the palette work
inline constexpr uint32_t race_vblank_toggle = race_vblank_count;
inline constexpr uint32_t race_vblank_counter = race_vblank_count;
// What the race uploads of the current vertical interrupt have sent (cleared
// by the race vertical handler): shared transfers, player 1's, player 2's.
inline constexpr uint32_t vblank_dma_tally = 0xFF2386;     // word: transfers of no single player
inline constexpr uint32_t vblank_dma_tally_p1 = 0xFF2388;  // word: player 1's
inline constexpr uint32_t vblank_dma_tally_p2 = 0xFF238A;  // word: player 2's
inline constexpr uint32_t dma_trigger_word = 0xFF23B6;     // word: last command word of the race DMA being started
inline constexpr uint32_t view_block_dma = 0xFF23A6;      // player 1's DMA slot of its own-car tiles (first word 0: none)
inline constexpr uint32_t object_tile_dma_slot = view_block_dma;
inline constexpr uint32_t view_block_dma2 = 0xFF23AC;     // player 2's
inline constexpr uint32_t object_tile_dma_slot2 = view_block_dma2;
inline constexpr uint32_t race_frame_counter = 0xFF23B4;  // word: frame bodies while not paused
inline constexpr uint32_t passes_done_flag = 0xFF23C3;    // byte: $FF once a frame's player passes are done
inline constexpr uint32_t player2_pass_done = 0xFF23C4;   // byte: $FF once player 2's pass is done
inline constexpr uint32_t p2_view_ready = player2_pass_done;
inline constexpr uint32_t palette_queued = 0xFF23C5;      // byte: $FF once the palette work queued the palette
inline constexpr uint32_t palette_upload_pending = palette_queued;
inline constexpr uint32_t current_player_ptr = 0xFF23DA;  // long: PlayerRecord of the pass being built
inline constexpr uint32_t current_player_index = 0xFF23DE;  // word: 1 in player 2's pass, 0 in player 1's
inline constexpr uint32_t sprite_count_p1 = 0xFF23FA;     // word: sprite_list_index after player 1's pass
inline constexpr uint32_t sprite_count_p2 = 0xFF23FC;     // word: after player 2's (two players)
inline constexpr uint32_t race_frame_ready = 0xFF2424;    // byte: 1 from a finished frame body until its upload
inline constexpr uint32_t race_vblank_tick = 0xFF2425;    // byte: counted by the race vertical handler
// The race vertical handler's own words.
inline constexpr uint32_t vblank_dma_peak = 0xFF2384;     // word: the largest sum of the three vblank_dma_tally words
inline constexpr uint32_t indicator_shown = 0xFF2308;     // word: player 1's indicator colour ($FFFF: $000A shown, 0: $000E)
inline constexpr uint32_t indicator_shown_p2 = 0xFF230A;  // word: player 2's
inline constexpr uint32_t pr_brake_flag = 242;            // word: $FFFF when the brake acted this step (the indicator's request)
inline constexpr uint32_t pr_indicator_request = pr_brake_flag;
inline constexpr uint32_t pr_uploaded_position = 700;     // long: +8 as it was when the last frame was uploaded
inline constexpr uint32_t frame_handoff_copy = 0xFF2450;  // word
inline constexpr uint32_t race_sprite_list = 0xFF3C9A;    // RaceSpriteList, 8-byte entries
// PlayerRecord fields of the frame body and the palette work (offsets).
inline constexpr uint32_t pr_view_flags = 722;      // byte: view flags of this frame; +723 the last frame's
inline constexpr uint32_t pr_pad_state = 734;       // byte: +735 copied into it by the race vertical handler
inline constexpr uint32_t pr_colour = 738;          // word: the player's colour
inline constexpr uint32_t pr_colour_shown = 740;    // word
inline constexpr uint32_t pr_upload_word = pr_actor_name_row;
inline constexpr uint32_t band_row = pr_actor_name_row;
inline constexpr uint32_t band_pattern_records = pr_actor_pattern_rows;
inline constexpr uint32_t band_scratch_rows = 0xFF6122;  // 192 longs: the kind-$F8 band's edge, window and fill areas of 64 longs

// Road line pass and per-line table pass (the road pointers above: road_sub_a_ptr
// is the base table, road_table_ptr the scale table, road_sub_e_ptr the slope table).
inline constexpr uint32_t road_base_table_ptr = road_sub_a_ptr;
inline constexpr uint32_t slope_table_ptr = road_sub_e_ptr;
inline constexpr uint32_t road_line_records = 0xFF0654;   // 256 records of 6 bytes per view line (player 1)
inline constexpr uint32_t road_line_records2 = 0xFF0C54;  // player 2's, right after player 1's
inline constexpr uint32_t road_line_list = 0xFF1254;      // 128 entries of 4 words: bend offset, line, top line, bend rate
inline constexpr uint32_t road_span_table = road_line_list;
inline constexpr uint32_t line_pass_lead_count = 0xFF16AE;    // word: steps left on the current segment record
inline constexpr uint32_t line_pass_tail_count = 0xFF16B0;    // word: steps left on the ninth record
inline constexpr uint32_t line_pass_record_count = 0xFF1864;  // word: whole records left (7 to 1)
inline constexpr uint32_t fill_depth_step = 0xFF1896;     // word: depth step of the fill under way
inline constexpr uint32_t road_object_flags = 0xFF23BE;   // byte: cleared at the start of each player's road pass
inline constexpr uint32_t road_pass_flags = road_object_flags;
inline constexpr uint32_t pair_actor_flags = 0xFF23C0;    // byte: cleared likewise; bits set by the actor drawing
inline constexpr uint32_t actor_pass_flags = pair_actor_flags;
inline constexpr uint32_t pair_actor_line = 0xFF23C6;    // word: bottom view line of the kind-$F9 actor of the pass
inline constexpr uint32_t pair_actor_centre = 0xFF23C8;  // word: its horizontal position (the extent step's D1.w)
inline constexpr uint32_t pair_actor_extent = 0xFF23CA;  // word: its half width, $FFFF off screen, or its half height
inline constexpr uint32_t actor_saved_clip_line = 0xFF23CC;  // word: copy of actor_clip_line (kinds $F9 and $FD)
inline constexpr uint32_t pair_actor_limit = actor_saved_clip_line;
inline constexpr uint32_t actor_saved_size = 0xFF23CE;   // word: copy of actor_size (kinds $F9 and $FD)
inline constexpr uint32_t pair_actor_scale = actor_saved_size;
inline constexpr uint32_t road_range_low = 0xFF23F4;      // word: $7FFF at the start of each road pass
inline constexpr uint32_t road_range_high = 0xFF23F6;     // word: $8001 likewise
inline constexpr uint32_t road_row_table_ptr = road_sub_f_ptr;  // plane B row of each scale word >> 4
inline constexpr uint32_t road_first_row = 0xFF230E;      // word: the top line's row-table index
inline constexpr uint32_t band_shear_step = 0xFF2412;     // word: TrackRecord byte +172 in the high byte; per-line step of the band ramp
inline constexpr uint32_t band_scroll_base = 0xFF239A;    // word: TrackRecord +148; taken off the band's plane B scroll
inline constexpr uint32_t band_offset_base = 0xFF239C;    // word: TrackRecord +150; taken off the band offset
inline constexpr uint32_t track_shift_mode = track_option_flag;  // non-zero: the band scroll shifts arithmetically
// One signed word per ScanlineTable entry e at +2e: player 1's view from $FF5F78 (e = 7),
// player 2's from $FF6046 (e = 110); the player-2 road-table step clears all 440 bytes.
inline constexpr uint32_t line_delta_words = 0xFF5F6A;
inline constexpr uint32_t line_word_table = line_delta_words;
inline constexpr uint32_t line_adjust_words = line_delta_words;
// PlayerRecord fields of the road passes (offsets).
inline constexpr uint32_t pr_line_count = 114;      // word: entries of road_line_list from the player's line pass
inline constexpr uint32_t pr_view_position = 124;   // long: copy of the position long +8 for this frame's passes
inline constexpr uint32_t pr_view_lateral = 128;    // word: lateral copy for this frame's passes (+82)
inline constexpr uint32_t pr_view_band = 132;       // word: copy of +22 for this frame's passes (band offset x 8)
inline constexpr uint32_t pr_view_band_scroll = 134;  // word: copy of +20 for this frame's passes (band scroll)
inline constexpr uint32_t pr_top_line = 156;        // word: the road's top view line

// Race sprite list (sprite_list_ptr, sprite_list_index and the marks above) and its builders.
inline constexpr uint32_t sprite_list_floor = 0xFF22DE;    // word, signed: lowest index a builder may store
inline constexpr uint32_t sprite_list_mark_p1 = sprite_count_p1;
inline constexpr uint32_t sprite_list_mark_p2 = sprite_count_p2;
inline constexpr uint32_t sprite_dma_request = 0xFF22C6;   // 16 bytes: byte count, then a DmaQueueEntry to VRAM $BE00
inline constexpr uint32_t sprite_table_dma = sprite_dma_request;
inline constexpr uint32_t hud_sprites_p1 = 0xFF8AD6;       // 10 sprite entries of player 1's dashboard
inline constexpr uint32_t hud_sprites_p2 = 0xFF8B26;       // 10 of player 2's
inline constexpr uint32_t view_window_mark = view_reset_words;  // word: player 1's, read by the dashboard entries
inline constexpr uint32_t actor_clip_line = 0xFF1836;      // word, signed: first view line not drawn for the actor
inline constexpr uint32_t actor_line_word = actor_clip_line;
inline constexpr uint32_t actor_base_word = 0xFF17DA;      // word: non-zero while a view reset draws the own car
inline constexpr uint32_t view_sprite_word = 0xFF17E8;     // word: horizontal origin of the object sprites
inline constexpr uint32_t actor_screen_y = 0xFF17EC;       // word: vertical origin of the actor being drawn
inline constexpr uint32_t view_draw_origin = actor_screen_y;
inline constexpr uint32_t actor_drawn = 0xFF22E8;          // byte: non-zero sets the priority bit of actor parts
inline constexpr uint32_t actor_frame = 0xFF22FE;          // word: frame code of the actor or view image
inline constexpr uint32_t view_frame_code = actor_frame;
inline constexpr uint32_t actor_priority_word = 0xFF234E;  // word: ORed into the attributes of actor parts
inline constexpr uint32_t actor_clip_right = 0xFF23E0;     // word, signed: parts at or right of it are dropped
inline constexpr uint32_t actor_clip_left = 0xFF23E2;      // word, signed: parts ending at or left of it are dropped
inline constexpr uint32_t actor_clip_top = 0xFF23E6;       // word, signed: parts ending at or above it are dropped
inline constexpr uint32_t mask_band_line = 0xFF244E;       // word: cleared by the draw dispatcher, +1 per actor part
inline constexpr uint32_t actor_step_word = mask_band_line;
inline constexpr uint32_t view_sprite_y = 0xFF2452;        // word: vertical origin of the view's sprites
inline constexpr uint32_t view_line_buffer_p1 = 0xFF386A;  // 4-byte groups, one per view line
inline constexpr uint32_t view_line_buffer_p2 = 0xFF3A06;
// Actor builder and draw dispatcher: the request words copied from the viewing
// player's record, and what the builder computes for the actor being drawn
// (actor_clip_line, actor_screen_y, actor_frame, view_tile_select and the
// player slots above; actor_sprite_count and actor_pair_state beside
// mask_band_line and mask_band_y).
inline constexpr uint32_t actor_kind = 0xFF187C;           // word: kind of the actor being built ($82-$84, $8A, $BD, $F8-$FD special)
inline constexpr uint32_t actor_line_count = 0xFF17F0;     // word: lines below it are drawn (PlayerRecord +114)
inline constexpr uint32_t actor_viewer_lateral = 0xFF17F2;  // word: the viewing player's lateral position (+128)
inline constexpr uint32_t actor_request_long = 0xFF17F4;   // long: PlayerRecord +124 of the viewing player
inline constexpr uint32_t actor_elevation = 0xFF17DC;      // word: height of the actor above the road
inline constexpr uint32_t actor_line_bias = 0xFF17DE;      // word: word +6 of the actor's road line
inline constexpr uint32_t actor_size = 0xFF17E0;           // word: the road table word of the actor's line
inline constexpr uint32_t actor_scale_word = actor_size;
inline constexpr uint32_t actor_screen_x = 0xFF17E6;       // word: screen x offset of the last dispatched actor
inline constexpr uint32_t actor_frame_base = 0xFF1894;     // word: added to the frame-table index
inline constexpr uint32_t actor_draw_request = 0xFF22EE;   // long scanline entry, long line buffer, word first view line
inline constexpr uint32_t band_actor_state = 0xFF8BE6;     // 5 words of the kind-$8A actor: frame code, w, x, top line T, post span - 1
inline constexpr uint32_t actor_split_line = 0xFF23BC;     // word: PlayerRecord +156 of the viewing player
inline constexpr uint32_t actor_height_shift = 0xFF242A;   // word: right-shift count of the elevation term (5, or 2)
// View tile windows: 11 rows of 12 name-table words per player, their pattern requests.
inline constexpr uint32_t view_tile_select = 0xFF1878;     // word: 0 player 1's window, else player 2's; bits 0-1 palette line
inline constexpr uint32_t actor_column_bias = 0xFF187A;    // word, signed: the view stream's offset (low byte, bits 0-1 clear)
inline constexpr uint32_t view_offset_word = actor_column_bias;
inline constexpr uint32_t view_tile_buffers = 0xFF88C6;    // player 1's buffer (264 bytes, rows 24 bytes apart); player 2's at +$108
inline constexpr uint32_t view_tile_buffer_p2 = 0xFF89CE;
inline constexpr uint32_t view_tile_dirty_p2 = view_tile_dirty + 1;
inline constexpr uint32_t view_window_pattern_dma = 0xFF233C;     // player 1's window pattern DMA (6 bytes, first word 0: none)
inline constexpr uint32_t view_tile_dma = view_window_pattern_dma;
inline constexpr uint32_t view_window_pattern_dma_p2 = 0xFF2342;  // player 2's
inline constexpr uint32_t view_pattern_request = 0xFF2350;  // PatternDmaRequest of player 1 (12 bytes, first word 0: none)
inline constexpr uint32_t view_tile_dma_sized = view_pattern_request;
inline constexpr uint32_t view_pattern_request_p2 = 0xFF235C;
inline constexpr uint32_t view_aux_dma = view_block_dma;
inline constexpr uint32_t descriptor_list = track_part_records;
inline constexpr uint32_t descriptor_list_ptr = track_part_list_ptr;
inline constexpr uint32_t last_view_frame_code = 0xFF2380;     // word: frame code of player 1's last window image ($FFFF: none)
inline constexpr uint32_t last_view_frame_code_p2 = 0xFF2382;  // word: player 2's
inline constexpr uint32_t view_window_mark_p2 = 0xFF234C;      // word: player 2's view reset mark
inline constexpr uint32_t view_event_table_ptr = road_sub_d_ptr;   // word per position: negative drops a window event
inline constexpr uint32_t view_object_table_ptr = road_sub_c_ptr;  // word per cursor: negative makes no actor request
inline constexpr uint32_t track_objects = track_object_table;
inline constexpr uint32_t actor_request_words = actor_line_count;
inline constexpr uint32_t actor_request_mode = actor_height_shift;
inline constexpr uint32_t actor_size_word = actor_split_line;
inline constexpr uint32_t actor_d1_word = actor_screen_x;
inline constexpr uint32_t pr_patterns_sent = 726;   // byte: $FF once the uploads sent the player's pattern request
// PlayerRecord fields of the object sprite builders (offsets).

// Race logic of the race vertical handler, the race pad reader, the start
// states, the race states and their common tail.
inline constexpr uint32_t race_logic_count = 0xFF16A4;    // word: +1 per pass of the race logic
inline constexpr uint32_t five_frame_counter = 0xFF16F2;  // long: low word 0-4 per racing frame, high word groups of five
inline constexpr uint32_t race_finish_state = 0xFF1738;   // word: 0 racing, 1 or 2 all finished and stopped, 3 confirmed
inline constexpr uint32_t player_tags = 0xFF17D6;         // two words: player 1's (0) and player 2's (1) tag
inline constexpr uint32_t pal_flag = 0xFF186C;            // word: VDP status bit 0 (50 Hz) as the race logic latched it
inline constexpr uint32_t engine_speed_scratch = 0xFF186E;  // word: engine speed of the physics step in progress (into +42)
inline constexpr uint32_t pause_debounce = 0xFF2334;      // word: 20 at a pause start; Start is not examined while non-zero
inline constexpr uint32_t finish_countdown = 0xFF2338;    // word, signed: $FFFF until the finish, then 150 down to 0
inline constexpr uint32_t race_clock = 0xFF23B8;          // long: race time, 16.16
inline constexpr uint32_t start_state_timer = 0xFF23C2;   // byte: frame counter of the start states
// PlayerRecord fields of the race logic and the pad reader (offsets).
inline constexpr uint32_t pr_physics_low = pr_steer;  // word: car-physics word, bits 2-7 packed into +164
inline constexpr uint32_t pr_action_copy = 44;      // byte: action byte of this frame, second copy
inline constexpr uint32_t pr_action_new = pr_gear_buttons;  // byte: action bits newly set this frame
inline constexpr uint32_t pr_action = pr_controls;  // byte: action byte of this frame
inline constexpr uint32_t pr_action_prev = pr_controls_previous;  // byte: the previous frame's +48
inline constexpr uint32_t pr_physics_high = pr_height;  // word: car-physics word, bits 8-15 packed into +164
inline constexpr uint32_t pr_lateral_packed = 164;  // long: +4, then the physics bits and the player tag
inline constexpr uint32_t pr_up_counter = 200;      // word: +1 per race logic pass while non-zero
inline constexpr uint32_t pr_control_words = 228;   // 7 words: action bit of Up, Down, Left, Right, B, A, C
inline constexpr uint32_t pr_buttons = 244;         // byte: pressed buttons (Start A C B Right Left Down Up)
inline constexpr uint32_t pr_pad_bits = 735;        // byte: action byte of this frame, third copy (pad1_buttons)

// Starting grid, grid random steps, finish step, car-order table, race
// positions and track objects.
inline constexpr uint32_t car_order_list = car_table;
inline constexpr uint32_t ring_back16_offset = 0xFF217A;     // long: (segment_count - 16) in the high word, 0 low
inline constexpr uint32_t car_table_last_offset = 0xFF2180;  // word: car_count x 12, the last CarRecord's offset
inline constexpr uint32_t car_order_last = car_table_last_offset;
inline constexpr uint32_t player1_slot = player_tags;        // word: 0
inline constexpr uint32_t player2_slot = player_tags + 2;    // word: 1
inline constexpr uint32_t grid_slot_count = 0xFF1876;        // word: 20
inline constexpr uint32_t grid_rng_state = 0xFF16AA;         // word: s := 1509 s + 41, never reseeded
inline constexpr uint32_t flash_countdown = 0xFF2312;        // word: frames left of a colour flash
inline constexpr uint32_t finisher_count = 0xFF16C6;         // word: words written into finish_time_table
inline constexpr uint32_t finished_car_count = 0xFF16C8;     // word: CarRecords recorded as finished, from the first
inline constexpr uint32_t grid_lateral_table_ptr = setup_table_ptr;
inline constexpr uint32_t car_speed_bonus = car_order_offset;
// PlayerRecord fields of the grid, the finish step and the positions (offsets).
inline constexpr uint32_t pr_position_mark = 62;            // long: +0 OR $3FFF at race start
inline constexpr uint32_t pr_finish_timer = pr_up_counter;  // word: started at the finish
inline constexpr uint32_t pr_finish_mark = 206;             // long: -1 from the race initialisation
inline constexpr uint32_t pr_position_message = 657;        // byte: last position message the banner accepted

// BannerState: PlayerRecord +670..+697, the player's message banner (offsets).
// The pr_banner_ fields stand with the car steps' fields above.
inline constexpr uint32_t banner_hud_sent = 670;         // byte: $FF after each run of the player's dashboard slot list
inline constexpr uint32_t banner_vram_addr = 680;        // word: VRAM byte address of the next tile to send
inline constexpr uint32_t banner_source = 682;           // long: guest address of the next tile (in decomp_buffer)
inline constexpr uint32_t banner_dma_src = 686;          // long: $95xx $96yy for banner_source
inline constexpr uint32_t banner_dma_src_high = 690;     // word: $97zz for banner_source
inline constexpr uint32_t banner_dma_command = 692;      // long: VRAM write by DMA at banner_vram_addr
inline constexpr uint32_t banner_start_position = 696;   // byte: +211 (race position, low byte) at the start
inline constexpr uint32_t banner_cancel_mode = 697;      // byte: 1 drop if the position fell, 2 if it rose; 0 after the first display
inline constexpr uint32_t banner_prev_code = pr_banner_saved_code;
inline constexpr uint32_t banner_prev_time = pr_banner_saved_timer;
inline constexpr uint32_t banner_tiles_left = pr_banner_step;
inline constexpr uint32_t banner_priority = pr_banner_rank;
inline constexpr uint32_t banner_time = pr_banner_timer;

// Per-player view pass and its three key streams (strip words, computer cars,
// player cars). A key is a distance ahead in 1/16 segment (0..$7F), $FFFF once
// its stream is exhausted.
inline constexpr uint32_t view_strip_list = 0xFF0408;      // ten 8-byte entries {0, record +6..+7, +2..+5} read backward
inline constexpr uint32_t view_strip_top = 0xFF0458;       // first byte above view_strip_list
inline constexpr uint32_t view_player_select = 0xFF17C2;   // word: +6 of the player pair last read
inline constexpr uint32_t window_event_word = view_player_select;
inline constexpr uint32_t view_car_select = 0xFF17C4;      // word: +6 of the car record last read
inline constexpr uint32_t view_player_pairs = 0xFF17C6;    // two 8-byte records {relative position or -1, PlayerRecord +120}
inline constexpr uint32_t view_car_in_range = 0xFF17E4;    // word: 1 once a car within range was returned in the pass
inline constexpr uint32_t view_strip_word = 0xFF1800;      // word: strip word last read
inline constexpr uint32_t view_object_word = view_strip_word;
inline constexpr uint32_t view_car_lateral = 0xFF1804;     // word: +4 of the car record last read
inline constexpr uint32_t view_player_lateral = 0xFF1806;  // word: +4 of the player pair last read
inline constexpr uint32_t window_event_arg = view_player_lateral;
inline constexpr uint32_t view_strip_dist = 0xFF1808;      // word: strip stream key ($7C..$7F at the pass start)
inline constexpr uint32_t view_car_dist = 0xFF180A;        // word: car stream key
inline constexpr uint32_t view_car_frac = 0xFF180C;        // word: fraction of the car key
inline constexpr uint32_t view_player_dist = 0xFF180E;     // word: player stream key
inline constexpr uint32_t view_player_frac = 0xFF1810;     // word: fraction of the player key
inline constexpr uint32_t window_event_frac = view_player_frac;
inline constexpr uint32_t view_car_left = 0xFF1812;        // word: car records still to read (car_count + 1 at the start)
inline constexpr uint32_t view_player_left = 0xFF1814;     // word: player pairs still to read (2 at the start)
inline constexpr uint32_t view_strip_frac = 0xFF187E;      // word: fraction of the strip start
inline constexpr uint32_t view_position_copy = 0xFF1880;   // long: PlayerRecord +124 of the pass
inline constexpr uint32_t view_car_prev_pos = 0xFF1884;    // long: +0 of the car record last read
inline constexpr uint32_t view_car_rel_pos = 0xFF1888;     // long: relative position of the car record last read
inline constexpr uint32_t view_car_dist_copy = 0xFF1892;   // word: view_car_dist of the car being drawn
inline constexpr uint32_t window_event_pos = view_player_dist;
inline constexpr uint32_t view_event_pos = view_car_dist_copy;
inline constexpr uint32_t view_object_cursor = view_strip_dist;
inline constexpr uint32_t view_actor_arg = view_strip_frac;
inline constexpr uint32_t view_object_param = 0xFF1802;    // word: the object's kind, then its parameter or track object's byte +0
inline constexpr uint32_t view_pass_word = 0xFF17BE;       // word: $FFE0 once the streams are started
inline constexpr uint32_t view_strip_window_end = 0xFF218E;  // long: strip start pointer - 64
inline constexpr uint32_t mask_band_y = 0xFF2322;          // word: $FFFF at the pass start; non-negative runs the actor sprite step
inline constexpr uint32_t actor_pair_state = mask_band_y;
inline constexpr uint32_t actor_sprite_count = mask_band_line;
inline constexpr uint32_t mask_band_line_p1 = 0xFF230C;    // word: mask_band_line after player 1's merge
inline constexpr uint32_t actor_view_depth = 0xFF23E4;     // word: view_height x 8 (16-bit)
inline constexpr uint32_t line_fill_key = 0xFF23EC;        // word, signed: keys at or below it run the first per-line step
inline constexpr uint32_t walk_fill_key = 0xFF23EE;        // word, signed: keys at or below it run the second
inline constexpr uint32_t line_fill_count = 0xFF23E8;      // word: view lines of the line fill (peak or trough scan)
inline constexpr uint32_t line_fill_scroll = 0xFF23EA;     // word, signed: base of the line fill's line-buffer value
inline constexpr uint32_t walk_fill_count = 0xFF23F0;      // word: view lines of the walk fill; $8001 when the walk chose none
inline constexpr uint32_t road_line_tables = road_line_records;
inline constexpr uint32_t sprite_builder_index = actor_frame;   // 0-4 build the own-car sprite; 5 and above build none
inline constexpr uint32_t actor_request_word = actor_base_word;  // non-zero: own-car candidates 2-4 shut out, index 2
inline constexpr uint32_t segment_lookup = segment_wrap_table;
inline constexpr uint32_t car_distance_table_ptr = road_sub_d_ptr;  // word per key: negative draws no computer car
// PlayerRecord fields of the view pass (offsets).
inline constexpr uint32_t pr_view_track_pos = 116;  // long: the frame body's copy of +0 (its high word is pr_track_index)
inline constexpr uint32_t pr_phase_source = 118;    // word: bits 12-14 give the default own-car sprite's phase
inline constexpr uint32_t pr_view_pair_word = 120;  // long: the frame body's copy of +74, the player pair's second long
inline constexpr uint32_t pr_own_car_b = pr_handler_counter;  // byte: own-car candidate 2
inline constexpr uint32_t pr_view_clear = pr_launch_word;  // word: cleared by every view pass
inline constexpr uint32_t pr_own_car_hold = pr_sequence_b;  // word: with +730, non-zero skips the own-car sprite
inline constexpr uint32_t pr_own_car_hold2 = pr_sequence_a;
inline constexpr uint32_t pr_own_car_a = pr_hold_off_timer;  // byte: own-car candidate 1

}  // namespace gram
