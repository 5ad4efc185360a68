// Per-player car steps (guest/car_steps): the two car update chains, the car
// step (handler sequence, lateral limit, track-object contact) and the race
// counter slots with their level update; declarations and their sorted
// dispatch table.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/game_record.h"

// Race counter slots (counter_slots.cpp): A4 = PlayerRecord, D0.w = amount.
void func_008BC8();  // slot 0: counter_0 less counter_deduction_0
void func_008BEA();  // slot 1: counter_1 less counter_deduction_1
void func_008C0C();  // slot 2: counter_2 less counter_deduction_2
void func_008C2E();  // slot 3: counter_3 less counter_deduction_2, falls into the level update
void func_008C4E();  // the four counter levels and their sum; D1/D2 restored sign-extended
// Car step (car_step.cpp).
void func_008CBE();  // +754 cleared, handler sequence, lateral limit, track-object contact
// Car update chains (update_chain.cpp).
void func_0091B0();  // player 1's chain; runs on into the car step tail
void func_0093E4();  // player 2's chain; returns at once in a one-player race

// Sorted by guest address.
inline constexpr std::array<DispatchEntry, 8> kCarStepsDispatch{{
    {0x008BC8, func_008BC8}, {0x008BEA, func_008BEA}, {0x008C0C, func_008C0C}, {0x008C2E, func_008C2E},
    {0x008C4E, func_008C4E}, {0x008CBE, func_008CBE}, {0x0091B0, func_0091B0}, {0x0093E4, func_0093E4},
}};
