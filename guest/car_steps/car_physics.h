// Car physics (guest/car_steps): the physics entry and the physics step of
// the record at A4, and the two table-byte steps of the race start;
// declarations and their sorted dispatch table.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/game_record.h"

// Physics (physics.cpp).
void func_00CDBE();  // the physics; with +26 set its speed is dropped and +14 = +194 = old speed - 48
void func_00CF7A();  // bounce, mode (sequence B, sequence A, air, ground), steer, surface, slope, brake, gears
// Table-byte steps (table_steps.cpp).
void func_00D446();  // +42 raised by a table step while throttle, else lowered by 200; 0 .. 7,999
void func_00D492();  // the step above, then +746 loaded from a table while +42 is 4,096 .. 5,460

// Sorted by guest address.
inline constexpr std::array<DispatchEntry, 4> kCarPhysicsDispatch{{
    {0x00CDBE, func_00CDBE}, {0x00CF7A, func_00CF7A}, {0x00D446, func_00D446}, {0x00D492, func_00D492},
}};
