// Boot, game flow, random steps and interrupt installation: power-on and cold
// initialisation, the main loop that runs front end, games and demonstration
// races for ever, the random seeds and the 16-bit step, and the installers
// of the interrupt handler pairs.
#pragma once

#include <array>

#include "runtime/game_record.h"

// Reset and cold initialisation.
void func_000200();  // reset: hardware set-up from the reset table; continues at $001D4A
void func_001D4A();  // cold initialisation; continues at $001E18
void func_0020C4();  // game-state initialisation
void func_002138();  // player 1's default name and fourth set-up word; continues at $00215A
void func_00214A();  // player 2's; continues at $00215A
void func_00215A();  // copies 12 name bytes (A1)+ -> (A0)+
void func_002166();  // clears player 1's option block
void func_00218E();  // clears player 2's option block

// Top-level game flow (never returns once entered).
void func_001E18();  // main-loop head: the front end
void func_001E1E();  // game or demonstration
void func_001E52();  // one race with its pre-race screens
void func_001E82();  // after a race: post-race scenes, next track or front end
void func_001EF8();  // the demonstration race with forced settings
void func_004142();  // new-game set-up by start_mode; continues at $0041B6
void func_0041B6();  // per-player set-up: race positions and the standings table
void func_008AE6();  // stirs stir_state; returns its new fourth long in D0
void func_01E568();  // the pre-race screens in turn
void func_023B50();  // game variables from a decoded password record (A0)

// Random steps.
void func_00441A();  // seeds the three random states
void func_004430();  // rng16_state := 1509 x + 41; the new value in D0.w

// Interrupt installation.
void func_00204C();  // boot handler pair, one vertical interrupt, sound CPU started
void func_002098();  // boot vertical-interrupt handler
void func_0020C0();  // RTE (boot horizontal-interrupt handler)
void func_0020C2();  // RTS
void func_02301E();  // leaves a screen for the front end; default handler pair

inline constexpr std::array<DispatchEntry, 25> kBootDispatch{{
    {0x000200, func_000200}, {0x001D4A, func_001D4A}, {0x001E18, func_001E18}, {0x001E1E, func_001E1E},
    {0x001E52, func_001E52}, {0x001E82, func_001E82}, {0x001EF8, func_001EF8}, {0x00204C, func_00204C},
    {0x002098, func_002098}, {0x0020C0, func_0020C0}, {0x0020C2, func_0020C2}, {0x0020C4, func_0020C4},
    {0x002138, func_002138}, {0x00214A, func_00214A}, {0x00215A, func_00215A}, {0x002166, func_002166},
    {0x00218E, func_00218E}, {0x004142, func_004142}, {0x0041B6, func_0041B6}, {0x00441A, func_00441A},
    {0x004430, func_004430}, {0x008AE6, func_008AE6}, {0x01E568, func_01E568}, {0x02301E, func_02301E},
    {0x023B50, func_023B50},
}};
