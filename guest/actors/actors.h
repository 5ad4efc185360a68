// Race actors (guest/actors): the actor builder, which projects an actor
// draw request through the road line list and the road table into a screen
// position, size and clip line, and the actor draw dispatcher, which draws
// the actor from its part list as sprite parts or hands it to the routine of
// its kind; the composite actors' entries and the empty handler; the band
// drawing routines with their block-fill kernel and the kind-$F9 steps;
// declarations and their sorted dispatch table.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/game_record.h"

// Actor builder (builder.cpp).
void func_00B314();  // road line n (D0), lateral (D1), fraction (D2), elevation (D4), row (D7) to D1/D2/D7
// Draw dispatcher and actor entries (dispatcher.cpp).
void func_00B584();  // part list of the ActorPart at A1 by selector D7, or the kind routine
void func_00B6AE();  // empty handler: RTS
void func_00B986();  // kind $84: parts $84 and $103, on to the composite entry
void func_00B990();  // kind $83: parts $83 and $102
void func_00B99A();  // kind $BD: parts $BD and $101
// Band drawing routines (actor_draw.cpp) and their block-fill kernel (block_fill.cpp).
void func_00BCFC();  // kind $FC: bands from bottom line D2.w at centre D1.w
void func_00BEC2();  // kind $FD: copies size and clip line, then its bands
void func_00C180();  // name row and pattern rows of the current player from half width D4.w
void func_00CA42();  // deferred kind-$F9 bands
// Kind-$F9 steps (actor_steps.cpp).
void func_00C3C4();  // records the kind-$F9 actor, runs its extent step with D0-D7 kept
void func_00C3E2();  // deferred draw of the recorded kind-$F9 actor
// Kind-$F8/$F9 pair (pair_actor.cpp).
void func_00C9B6();  // kind-$F9 extent step: pass mark, centre and half width of the visible box
// Kind-$F8 drawing (pair_draw.cpp).
void func_00C404();  // kind $F8: pass mark; stepped rows by the kind-$F9 partner, or on to the single draw
void func_00CBAE();  // kind $F8 without a partner: one body row, plane B row $1B0 at or above the split line
// Two-buffer kernel of the kind-$F8 band (pair_kernel.cpp).
void func_00C660();  // band row and pattern records of the current player from half width D4.w
// Composite and band actors (composite.cpp, band.cpp).
void func_00B9A2();  // composite actor: segment column of D6, top part A4, through the draw dispatcher
void func_00B9FA();  // kind $8A: band lines, band row, posts through the draw dispatcher
void func_00BBC6();  // band row and its pattern longs for the current player from half width D4.w

// Sorted by guest address.
inline constexpr std::array<DispatchEntry, 19> kActorsDispatch{{
    {0x00B314, func_00B314}, {0x00B584, func_00B584}, {0x00B6AE, func_00B6AE},
    {0x00B986, func_00B986}, {0x00B990, func_00B990}, {0x00B99A, func_00B99A},
    {0x00B9A2, func_00B9A2}, {0x00B9FA, func_00B9FA}, {0x00BBC6, func_00BBC6},
    {0x00BCFC, func_00BCFC}, {0x00BEC2, func_00BEC2}, {0x00C180, func_00C180}, {0x00C3C4, func_00C3C4},
    {0x00C3E2, func_00C3E2}, {0x00C404, func_00C404}, {0x00C660, func_00C660}, {0x00C9B6, func_00C9B6},
    {0x00CA42, func_00CA42}, {0x00CBAE, func_00CBAE},
}};
