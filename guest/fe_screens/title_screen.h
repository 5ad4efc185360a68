// The title-menu screen (guest/fe_screens): its build, the shared background
// the results scene draws too, and the menu's sprite refresh with its draw
// dispatch; their sorted dispatch table.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/game_record.h"

void func_01EACA();  // the title-menu screen; falls into the menu loop with A4, D5 and D7.w = 999
void func_01F258();  // the menu's sprites into the table image, queued for VRAM $A800 when any
void func_01F2A8();  // the draw routine of phase +0 from the table at $01F2FA
void func_01F434();  // the background: plane A (line 1) and five copies on plane B (line 0)

// Sorted by guest address.
inline constexpr std::array<DispatchEntry, 4> kTitleScreenDispatch{{
    {0x01EACA, func_01EACA}, {0x01F258, func_01F258}, {0x01F2A8, func_01F2A8}, {0x01F434, func_01F434},
}};
