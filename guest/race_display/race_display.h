// Race display uploads (guest/race_display): the race screen's VDP mode and
// the routines of the race vertical handler that put colours on the screen;
// declarations and their sorted dispatch table.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/game_record.h"

// Race-screen VDP mode (vdp_mode.cpp).
void func_002520();  // the race display's 19 VDP registers and their shadow slots; SR $2700
// The race vertical handler (race_vblank.cpp).
void func_004714();  // race VBlank: frame upload or spare-VBlank work, line tables, sound ticks, race logic
// Uploads of the race vertical handler (uploads.cpp).
void func_004A24();  // race frame upload: the frame's DMA list to VRAM, table pointer exchange, colours
void func_0052C2();  // player-2 view window upload: player 2's pattern request and window, own bracket
// Colours (colour_step.cpp).
void func_005218();  // race VBlank colour step: player colours into CRAM colour 26 and the scanline tables
void func_00673C();  // race palette fade step: one colour word one level toward a target
// Dashboard uploads (dashboard_uploads.cpp).
void func_00E4A0();  // race VBlank driver: one player's pending slots per call, in turn, then the flush
void func_00E502();  // flush: marker block, one banner tile per player, DMA bracket closed
void func_00E66A();  // race-start upload: every slot of player 1 (and player 2), then the flush
void func_00E696();  // player 1's slot list: the slots of the mask in D6
void func_00ED0A();  // player 2's slot list

// Sorted by guest address.
inline constexpr std::array<DispatchEntry, 11> kRaceDisplayDispatch{{
    {0x002520, func_002520}, {0x004714, func_004714}, {0x004A24, func_004A24}, {0x005218, func_005218}, {0x0052C2, func_0052C2},
    {0x00673C, func_00673C}, {0x00E4A0, func_00E4A0}, {0x00E502, func_00E502}, {0x00E66A, func_00E66A},
    {0x00E696, func_00E696}, {0x00ED0A, func_00ED0A},
}};
