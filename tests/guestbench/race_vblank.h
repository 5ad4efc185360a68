// A stand-in for the race vertical handler ($004714), for guest tests that
// run race frames: a bench-table entry doing what the race routines rely on,
// in the handler's order. The fixture cartridge guest_race_loop holds the
// same stand-in as 68000 code at $004714.
//
// Per vertical interrupt: the count byte $FF2425 and the word $FF238C + 1;
// palette_queued cleared; the ready byte $FF2424 cleared when a frame was
// ready (its upload); the palette work $00665A (call site $004922) while
// race_fade_state >= 1, palette_queued is 0 and bit 0 of $FF238C is 0; the
// race logic $00DB02 (call site $00496A); PlayerRecord +735 into +734 for
// both players; all registers restored; RTE.
#pragma once

#include "runtime/game_record.h"

void gb_race_vblank();
inline constexpr DispatchEntry kGbRaceVblankEntry{0x004714, gb_race_vblank};
