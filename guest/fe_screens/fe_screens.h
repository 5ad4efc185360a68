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

// The fields of a MenuObject the palette objects use.
struct PaletteObject {
  static constexpr uint32_t phase = 0, state = 2, delay = 50, delay_reload = 52, line_mask = 54, target_a = 56,
                            target_b = 88;
};

// Sorted by guest address.
inline constexpr std::array<DispatchEntry, 7> kFeScreensDispatch{{
    {0x01EE6C, func_01EE6C}, {0x01EE96, func_01EE96}, {0x01EEC0, func_01EEC0}, {0x01FC5A, func_01FC5A},
    {0x02038E, func_02038E}, {0x0203E0, func_0203E0}, {0x02088C, func_02088C},
}};
