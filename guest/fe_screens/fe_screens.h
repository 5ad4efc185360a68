// Front-end screens (guest/fe_screens): the loaders the screens share (a
// display object block's tiles, the shared background picture) and the
// palette core with the palette objects; declarations and their sorted
// dispatch table.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/game_record.h"

// Shared loaders (loaders.cpp).
void func_01FC5A();  // the background picture at $0B0702 into the plane at VRAM $E000, rows 9 on repeated below
void func_02088C();  // a display object block's tiles at vram_tile_cursor; D5.w = first tile
// Palette core and palette objects (palette.cpp).
void func_01EE6C();  // palette object: line 3 faded to $01E636, state +1
void func_01EE96();  // palette object: line 3 faded to $0BAC3E, state +1
void func_01EEC0();  // palette object: line 3 faded to $0BAC3E, state 0
void func_02038E();  // palette object: one step every +52 + 1 calls, phase +1 when done
void func_0203E0();  // palette step of the lines D0 selects toward A0-A3, whole buffer queued for CRAM
// The standings scene's page change (standings_sprites.cpp).
void func_021396();  // plane A scroll word and every sprite's y moved by D0.w, sprite table queued
// Follow-up screens (follow_up_screens.cpp), their steps (follow_up.cpp) and
// the text scene's line printer (text_lines.cpp).
void func_0220A6();  // follow-up screen 0: still picture, 250-frame hold, then Start
void func_0222F2();  // screen 0's sprites at cell (0, 3), queued once
void func_022340();  // screen 0's draw: objects 0, 1 (line 2) and 2 (line 3)
void func_0223D0();  // follow-up screen 1: four scroll positions, alternating object, 250-frame hold
void func_022610();  // screen 1's scroll step (8 frames per position)
void func_022638();  // screen 1's sprite refresh at cell (4, 2)
void func_022686();  // screen 1's draw: object 2 (line 1), object 0 or 1 by bit 4 of vblank_counter
void func_022716();  // follow-up screen 2: two movers, Start once both have arrived
void func_022A04();  // screen 2's move step (even vblank_counter only)
void func_022A90();  // screen 2's scroll step (4 frames per position)
void func_022AB8();  // screen 2's sprite refresh at cell (4, 3)
void func_022F28();  // text line printer: blank rows, next line, centring; Z set at the end byte

// FollowUpWork: the follow-up screens' work area over menu_object ($FF2554)
// once their plane images are in VRAM (before that, the plane image and the
// unpack area). Screen 0 (s0_), screen 1 (s1_), screen 2 (s2_ and the rest).
struct FollowUpWork {
  static constexpr uint32_t countdown = 0;     // word: screens 0 and 1, 250 down to 0 in the hold
  static constexpr uint32_t arrivals = 0;      // word: screen 2, bit 0 left mover arrived, bit 1 right mover
  static constexpr uint32_t s0_sprites = 2, s0_pool = 0x28A, s0_objects = 0x570;
  static constexpr uint32_t s1_hscroll = 2, s1_vscroll = 4, s1_sprites = 6, s1_pool = 654, s1_objects = 0x574;
  static constexpr uint32_t right_x = 2, left_x = 4;             // words: screen x of the movers
  static constexpr uint32_t right_object = 6, left_object = 8;   // words: display objects 3-7
  static constexpr uint32_t right_y = 10, left_y = 12;           // words: y offsets below origin y + 32
  static constexpr uint32_t s2_hscroll = 14, s2_vscroll = 16, s2_sprites = 18, s2_pool = 666, s2_objects = 0x580;
  static constexpr uint32_t objects = s2_objects;
  static constexpr uint16_t right_start = 344, left_start = 0xFFE7;  // x at the start (-25 for the left one)
  static constexpr uint16_t right_stop = 200, left_stop = 132;
  // The draw adds the 128 of sprite coordinates to the movers' x words.
  static constexpr uint16_t sprite_offset = 128;
};

// TextScrollWork: the text scene's work record over decomp_buffer ($FF9F3C).
struct TextScrollWork {
  static constexpr uint32_t scroll = 0;           // word: plane A vertical scroll, +1 every second frame
  static constexpr uint32_t delay = 4;            // word: printer calls left until the next line
  static constexpr uint32_t line_scroll = 6;      // 512 words: horizontal scroll of each plane line
  static constexpr uint32_t font_record = 0x408;  // 8 bytes: the font's text record, copied to text_cursor
  static constexpr uint32_t staging = 0x410;      // plane A image; the blank block and the new-line block
};

// The fields of a MenuObject the palette objects use.
struct PaletteObject {
  static constexpr uint32_t phase = 0, state = 2, delay = 50, delay_reload = 52, line_mask = 54, target_a = 56,
                            target_b = 88;
};

// Sorted by guest address.
inline constexpr std::array<DispatchEntry, 20> kFeScreensDispatch{{
    {0x01EE6C, func_01EE6C}, {0x01EE96, func_01EE96}, {0x01EEC0, func_01EEC0}, {0x01FC5A, func_01FC5A},
    {0x02038E, func_02038E}, {0x0203E0, func_0203E0}, {0x02088C, func_02088C}, {0x021396, func_021396},
    {0x0220A6, func_0220A6},
    {0x0222F2, func_0222F2}, {0x022340, func_022340}, {0x0223D0, func_0223D0}, {0x022610, func_022610},
    {0x022638, func_022638}, {0x022686, func_022686}, {0x022716, func_022716}, {0x022A04, func_022A04},
    {0x022A90, func_022A90}, {0x022AB8, func_022AB8}, {0x022F28, func_022F28},
}};
