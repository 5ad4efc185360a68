// The per-player options screen (guest/fe_screens): the screen, its phase
// dispatch and sprite refresh; their sorted dispatch table. The editing handler and one
// player's half live with the front-end helpers (options_panel.cpp).
#pragma once

#include <array>
#include <cstdint>

#include "runtime/game_record.h"

void func_01FD48();  // the per-player options screen; returns with the display off and SR $2700
void func_0201AA();  // the option object's phase handler (phase AND 3) from options_phase_table
void func_020458();  // both players' halves into the sprite table image, queued for VRAM $A800 when any

// The options screen's work area from options_obj_p1 (A4).
struct OptionsWork {
  static constexpr uint32_t player2 = 120, vscroll = 240, sprite_table = 0x2F0, plane_a = 0x578,
                            sprite_work = 0x2578, sprite_block = 0x285E;
};

// Sorted by guest address.
inline constexpr std::array<DispatchEntry, 3> kOptionsScreenDispatch{{
    {0x01FD48, func_01FD48}, {0x0201AA, func_0201AA}, {0x020458, func_020458},
}};
