// Translated doubles of front-end listing stand-ins, for benchmarks that
// must run the same guest work in both modes, each in its own: the transfer
// $001272 (`log_call $1272` and RTS, as in the title and pre-race listings)
// and, of the title listing, what its sprite refresh ($01F258) reaches: the
// sprite-pool calls $001C82 and $001D1A and the draw routine of the draw
// table ($030200). Each keeps its stand-in's call-log records, registers,
// flags and charges (a stand-in address's JMP to its body included).
#pragma once

#include <array>
#include <cstdint>

#include "runtime/game_record.h"

namespace fe_listing_doubles {

void pool_empty_double();   // $001C82
void pool_close_double();   // $001D1A
void transfer_double();     // $001272
void draw_one_double();     // $030200

inline constexpr uint32_t kDrawOne = 0x030200;
// The draw routine is reached through the draw table, so through the
// dispatcher: its double goes into the bench's table.
inline constexpr std::array<DispatchEntry, 1> kDoublesDispatch{{{kDrawOne, &draw_one_double}}};

// The title refresh's direct callees' doubles, until the next gb_reset.
void override_title_callees();

}  // namespace fe_listing_doubles
