// The set-up screens' value copies and the first set-up screen's palette
// handlers (guest/fe_screens): declarations and their sorted dispatch table.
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

// The fields of a set-up object the palette handlers use.
struct SetupFade {
  static constexpr uint32_t state = 2, delay = 40, reload = 42, line_mask = 44, half_a = 46, half_b = 78;
};

// Sorted by guest address.
inline constexpr std::array<DispatchEntry, 11> kSetupScreenDispatch{{
    {0x02009A, func_02009A}, {0x020114, func_020114}, {0x021930, func_021930}, {0x021982, func_021982},
    {0x021D1C, func_021D1C}, {0x021D74, func_021D74}, {0x021DAC, func_021DAC}, {0x021DE0, func_021DE0},
    {0x021E14, func_021E14}, {0x021E42, func_021E42}, {0x021E60, func_021E60},
}};
