// Race state machine (guest/race_state): the race logic that the race
// vertical handler runs once per frame (counters, the demonstration's time
// limit, pads, Start and pause, the engine sound, the car updates and the
// state choice), the race pad reader, the start-state handlers, the racing,
// finish-confirm and after-finish states with their common tail and helpers,
// and the race-start state of the race main, the object sprite builder of
// the view passes, the car-order table, the finish step, the race positions,
// the track objects and the race random step; declarations and their sorted
// dispatch table.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/game_record.h"

// Race logic (logic.cpp).
void func_00DAE8();  // race-start state: video standard bit, car table step, both pipelines
void func_00DB02();  // race logic of the race vertical handler; ends in a race state
void func_00E15A();  // per-player up-counters (+200)
// Race pad reader (pads.cpp).
void func_00D7A6();  // pad 1, and pad 2 in a two-player race, into the action bytes
// Start states (start_states.cpp): the handlers the start-state table names.
void func_00DD62();  // message 5
void func_00DD8E();  // message 6
void func_00DDB6();  // message 7
void func_00DDDE();  // message 8, timer 30
void func_00DE0C();  // timer 60
void func_00DE12();  // index step
void func_00DE18();  // wait, effect 25 when the timer reads 1
void func_00DE26();  // wait, effect 24 when the timer reads 20
void func_00DE32();  // the waits' effect test
void func_00DE42();  // timer step
void func_00DE4E();  // start: race_phase := 0
void func_00DE82();  // the per-player start steps
void func_00DEAE();  // catch-up of +8 to +0
// Race states and the common tail (race_states.cpp).
void func_00DF18();  // finish-confirm state
void func_00DF2C();  // after-finish state
void func_00DF36();  // racing state
void func_00DF8C();  // common tail: finish sound, finish countdown, packed lateral longs
void func_00E068();  // per-player step runner
void func_00E146();  // race_phase step
void func_00E1DE();  // branch to the finish step
void func_00E1E2();  // finish test
// Car-order table (car_order.cpp).
void func_00D98A();  // every computer car one frame on, held behind the car above
// Finish step (finish.cpp).
void func_00E22C();  // finishers into finish_time_table, statuses 2 and 1
// Race positions (positions.cpp).
void func_00E348();  // both players' race positions, position events
void func_00E3A6();  // position event of the player at A4
void func_00E3F8();  // D4 := race position of track position D0 (other player at D1)
// Track objects and the race random step (track_objects.cpp).
void func_00445A();  // race_rng16_state := 1509 x + 41; D0.w the new word
void func_00E418();  // every track object's handler
void func_00E436();  // flight handler
void func_00E46C();  // crossing handler
// Object sprite builder (object_sprite.cpp).
void func_009C12();  // animated object: tile DMA slot and one 2 x 2-cell sprite on odd frames

// Sorted by guest address.
inline constexpr std::array<DispatchEntry, 35> kRaceStateDispatch{{
    {0x00445A, func_00445A}, {0x009C12, func_009C12}, {0x00D7A6, func_00D7A6}, {0x00D98A, func_00D98A},
    {0x00DAE8, func_00DAE8}, {0x00DB02, func_00DB02}, {0x00DD62, func_00DD62}, {0x00DD8E, func_00DD8E},
    {0x00DDB6, func_00DDB6}, {0x00DDDE, func_00DDDE}, {0x00DE0C, func_00DE0C}, {0x00DE12, func_00DE12},
    {0x00DE18, func_00DE18}, {0x00DE26, func_00DE26}, {0x00DE32, func_00DE32}, {0x00DE42, func_00DE42},
    {0x00DE4E, func_00DE4E}, {0x00DE82, func_00DE82}, {0x00DEAE, func_00DEAE}, {0x00DF18, func_00DF18},
    {0x00DF2C, func_00DF2C}, {0x00DF36, func_00DF36}, {0x00DF8C, func_00DF8C}, {0x00E068, func_00E068},
    {0x00E146, func_00E146}, {0x00E15A, func_00E15A}, {0x00E1DE, func_00E1DE}, {0x00E1E2, func_00E1E2},
    {0x00E22C, func_00E22C}, {0x00E348, func_00E348}, {0x00E3A6, func_00E3A6}, {0x00E3F8, func_00E3F8},
    {0x00E418, func_00E418}, {0x00E436, func_00E436}, {0x00E46C, func_00E46C},
}};
