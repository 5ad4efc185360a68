// Front-end scenes (guest/fe_scenes): the follow-up screen selector and the
// text scene that closes the follow-up sequence; declarations and their
// sorted dispatch table.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/game_record.h"

// TextScrollWork: guest/fe_screens/fe_screens.h.

void func_022064();  // jump to the follow-up screen of title_option (0, 1, anything else)
void func_022CBC();  // the scrolling text page; ends in func_022076 (D0.b = $FF)

// Sorted by guest address.
inline constexpr std::array<DispatchEntry, 2> kFeScenesDispatch{{
    {0x022064, func_022064}, {0x022CBC, func_022CBC},
}};
