// The pre-race screens (guest/fe_screens): the set-up screen with its value
// copies, palette handlers, objects and sprites, and the track presentation;
// declarations and their sorted dispatch table.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/game_record.h"

// Set-up values both ways (setup_values.cpp).
void func_02009A();  // options screen: the ten rows of both objects back into the records
void func_020114();  // options screen: the rows filled from option bytes 1-5, 8, 7, 6, 9 and the money
void func_021930();  // set-up screen: both objects' set-up words, editable names and lengths
void func_021982();  // one stored name into editable form; D2.w its length
// Palette handlers (setup_palette.cpp).
void func_021D1C();  // fade step toward $01E5F6 / $01E702, state 0 when done
void func_021D74();  // fade step toward $01E616 / $01E702, state + 1 when done
void func_021DAC();  // fade step toward $01E5F6 / $01E702, state + 1 when done
void func_021DE0();  // fade step toward $01E5F6 / $01E636, state + 1 when done
void func_021E14();  // fade step toward the object's copies at +46 / +78, state + 1 when done
void func_021E42();  // the entries' shared step, D4-D7 (words) and A0-A4 still pushed
void func_021E60();  // the entries' countdown
// The set-up screen and its objects (setup_screen.cpp, setup_objects.cpp),
// the track presentation (track_screen.cpp).
void func_01F618();  // the second pre-race screen: the track presentation
void func_01FC2C();  // track presentation: band scroll step and its queue entry
void func_02184C();  // 256 words of 503 - i at A0
void func_0219B6();  // an object's handler by phase and state (jump)
void func_021E6E();  // sprite refresh of both objects
void func_021EEA();  // one object's draw routine by phase, D5-D7 and A4 kept
void func_024FC4();  // empty
void func_02147E();  // the first pre-race screen: panels, grid, objects, loop, store, fade

// The fields of a set-up object the palette handlers use.
struct SetupFade {
  static constexpr uint32_t state = 2, delay = 40, reload = 42, line_mask = 44, half_a = 46, half_b = 78;
};

// Sorted by guest address.
inline constexpr std::array<DispatchEntry, 19> kSetupScreenDispatch{{
    {0x01F618, func_01F618}, {0x01FC2C, func_01FC2C}, {0x02009A, func_02009A}, {0x020114, func_020114},
    {0x02147E, func_02147E}, {0x02184C, func_02184C}, {0x021930, func_021930}, {0x021982, func_021982},
    {0x0219B6, func_0219B6}, {0x021D1C, func_021D1C}, {0x021D74, func_021D74}, {0x021DAC, func_021DAC},
    {0x021DE0, func_021DE0}, {0x021E14, func_021E14}, {0x021E42, func_021E42}, {0x021E60, func_021E60},
    {0x021E6E, func_021E6E}, {0x021EEA, func_021EEA}, {0x024FC4, func_024FC4},
}};
