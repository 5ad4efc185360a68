// The game's dispatch table: the subsystems' sorted tables merged at compile
// time into one table sorted by guest address, with no address twice.
#pragma once

#include <array>
#include <cstddef>

#include "guest/routines.h"
#include "runtime/game_record.h"

template <size_t... N>
constexpr auto guest_merge_tables(const std::array<DispatchEntry, N>&... tables) {
  std::array<DispatchEntry, (N + ... + 0)> out{};
  size_t n = 0;
  [[maybe_unused]] auto append = [&](const auto& t) {
    for (const DispatchEntry& e : t) {
      size_t i = n++;
      while (i > 0 && out[i - 1].address > e.address) {  // insertion keeps the result sorted
        out[i] = out[i - 1];
        --i;
      }
      out[i] = e;
    }
  };
  (append(tables), ...);
  return out;
}

template <size_t N>
constexpr bool guest_table_strictly_sorted(const std::array<DispatchEntry, N>& t) {
  for (size_t i = 1; i < N; ++i)
    if (t[i - 1].address >= t[i].address) return false;
  for (const DispatchEntry& e : t)
    if (e.address > 0xFFFFFF) return false;
  return true;
}

// One argument per subsystem table.
inline constexpr auto kQd2DispatchTable =
    guest_merge_tables(kBootDispatch, kBootSysDispatch, kBootDisplayDispatch, kSoundDispatch, kRaceGfxDispatch,
                       kRaceSetupDispatch, kRoadDispatch, kDashboardDispatch, kRaceLoopDispatch, kRaceDisplayDispatch,
                       kRaceStateDispatch, kCarStepsDispatch, kRacePipelineDispatch, kCarPhysicsDispatch, kSpritesDispatch, kActorsDispatch, kFeHelpersDispatch, kFeScreensDispatch, kFeScenesDispatch, kResultsDispatch,
                       kPasswordDispatch, kSetupScreenDispatch,
                       kMenusDispatch, kTitleDispatch, kTitleScreenDispatch, kOptionsScreenDispatch);
static_assert(guest_table_strictly_sorted(kQd2DispatchTable), "dispatch table: an address twice or out of range");
