// Per-player car steps (guest/car_steps): the two car update chains, the car
// step (handler sequence, lateral limit, track-object contact), the
// car-table position, car against car, the car step tail with the car
// events, the timer step and the race counter slots with their level
// update; declarations and their sorted dispatch table.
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
// Car step tail (car_tail.cpp): the chains' continuation.
void func_0091C8();  // counter step, sound 5, car events or a random message from +182/+659; +158: the object path
// Car events (car_events.cpp).
void func_00929A();  // D0.w strength: timed sequence A or B, else counter slot 0 and message 20
void func_009336();  // look-ahead: Z set when an object lies in the next 20 segments or the scan is off
// Car-table position (car_table.cpp).
void func_009408();  // the first computer car in the +-8192 window: rear contact or sideways push
// Car against car (car_contact.cpp).
void func_009510();  // player 2's car against the record at A4
void func_009520();  // player 1's car against the record at A4
void func_009530();  // D1 position, D2.w lateral, D3.w speed of the other car
// Timer step (timer_step.cpp).
void func_00E082();  // +746 and +186 counted down, the use button's uses and hold-off timer

// Sorted by guest address.
inline constexpr std::array<DispatchEntry, 16> kCarStepsDispatch{{
    {0x008BC8, func_008BC8}, {0x008BEA, func_008BEA}, {0x008C0C, func_008C0C}, {0x008C2E, func_008C2E},
    {0x008C4E, func_008C4E}, {0x008CBE, func_008CBE}, {0x0091B0, func_0091B0}, {0x0091C8, func_0091C8},
    {0x00929A, func_00929A}, {0x009336, func_009336}, {0x0093E4, func_0093E4}, {0x009408, func_009408},
    {0x009510, func_009510}, {0x009520, func_009520}, {0x009530, func_009530}, {0x00E082, func_00E082},
}};
