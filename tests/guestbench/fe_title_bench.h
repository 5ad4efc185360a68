// Translated doubles of the title listing's stand-ins that the sprite refresh
// ($01F258) reaches: the sprite-pool calls $001C82 and $001D1A, the transfer
// $001272 and the draw routine of the draw table ($030200). Each keeps its
// stand-in's call-log records, registers, flags and charges (a stand-in
// address's JMP to its body included), so a translated run of the refresh
// does the same guest work as the interpreted run of the listing, each in its
// own mode.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/game_record.h"

namespace fe_title_bench {

void pool_empty_double();   // $001C82
void pool_close_double();   // $001D1A
void transfer_double();     // $001272
void draw_one_double();     // $030200

inline constexpr uint32_t kDrawOne = 0x030200;
// The draw routine is reached through the draw table, so through the
// dispatcher: its double goes into the bench's table.
inline constexpr std::array<DispatchEntry, 1> kDoublesDispatch{{{kDrawOne, &draw_one_double}}};

// The direct callees' doubles, until the next gb_reset.
void override_callees();

}  // namespace fe_title_bench
