// np_lobby_snapshot: the room copied out of the netplay table once per frame
// for the lobby page and its footer.
#include <algorithm>
#include <cstring>
#include <vector>

#include "launcher/netplay/lobby_views.h"
#include "launcher/shell/launcher_model.h"
#include "launcher/shell/model_actions.h"

namespace {

// Appends `name` to a ", "-joined list, cut at the field's size.
void join(char* list, size_t size, const char* name) {
  // The list has to be terminated already; an empty one gets no separator. "Ann" and then "Bob"
  // give "Ann, Bob".
  lm_appendf(list, size, "%s%s", list[0] ? ", " : "", name);
}

}  // namespace

// The order of the steps matters: the table sizes come before the members, which are filtered by
// them, and the counts come after the seats are filled. Clearing the struct first also makes the
// joined texts start out empty.
void np_lobby_snapshot(LauncherModel* m, const VantorLauncherCNetplayCallbacks* np, LobbySnapshot* out) {
  // 1.
  std::memset(out, 0, sizeof *out);
  void* ud = np->user_data;
  // 2.
  out->is_host = np->is_host && np->is_host(ud) != 0;
  // 3.
  const int n = np->member_count ? np->member_count(ud) : 0;
  // 4. What the tables show, and the room size of the linked test.
  int room = 0;
  const int reported = np->room_max_players ? np->room_max_players(ud) : 0;
  if (reported > 1) {
    // Remembered so that a later frame without a reported size keeps the last one.
    m->lobby_room_size = reported;
    // Only the shown seats are capped. A reported 12 gives 8 rows, while room stays 12 for the
    // linked test in step 10.
    out->seat_count = std::min(reported, 8);
    room = reported;
  } else if (m->lobby_room_size > 0) {
    out->seat_count = std::clamp(int(m->lobby_room_size), 2, 8);
    room = m->lobby_room_size;
  } else {
    out->seat_count = room = launcher_model_netplay_room_max_players(m, m->lobby_is_lan);
  }
  // 5.
  if (np->spectators_enabled && np->spectators_enabled(ud) != 0) {
    out->spectator_capacity = std::min(np->spectator_capacity ? np->spectator_capacity(ud) : 0, 4);
    out->spectator_base = np->spectator_slot ? np->spectator_slot(ud, 0) : 0;
    // A base below 1 switches the spectator table off, and spectator records are then skipped in
    // step 6.
    if (out->spectator_base < 1) out->spectator_capacity = 0;
  }
  // 6.
  for (int i = 0; i < n && np->get_member; ++i) {
    // Zeroed for each member, so a field the layer leaves unwritten reads as 0.
    NetplayMember rec{};
    if (!np->get_member(ud, i, &rec)) continue;
    // The texts are read as NUL-terminated whatever the layer wrote.
    rec.name[sizeof rec.name - 1] = rec.account_id[sizeof rec.account_id - 1] = 0;
    rec.country[sizeof rec.country - 1] = rec.files_needed[sizeof rec.files_needed - 1] = 0;
    if (rec.is_spectator) {
      if (out->spectator_capacity <= 0) continue;
      // Widened to 64 bits so that an extreme slot number cannot overflow the subtraction. With
      // base 8, slot 10 is place 2.
      const int64_t p = int64_t(rec.slot) - out->spectator_base;
      if (p >= 0 && p < out->spectator_capacity) {
        out->spectators[p] = rec;
        out->spectator_present[p] = rec.name[0] != 0;
      }
    } else if (rec.slot >= 0 && rec.slot < 8) {
      out->seats[rec.slot] = rec;
      out->seat_present[rec.slot] = rec.name[0] != 0;
    }
  }
  // 7.
  for (int s = 0; s < out->seat_count; ++s) out->seated += out->seat_present[s];
  // 8.
  for (int s = 0; s < out->seat_count; ++s) {
    const NetplayMember& r = out->seats[s];
    // The host never holds up the start.
    if (!out->seat_present[s] || r.is_host) continue;
    bool holds_up;
    if (!r.mods_reported) {
      holds_up = !r.ready;
    } else if (r.is_local || r.missing_mods) {
      // For the local player, files are left to step 9, which lists them by label.
      holds_up = !r.ready || r.missing_mods > 0;
    } else {
      if (r.missing_files > 0) {
        ++out->need_files_count;
        const std::string labels = lobby_files_labels(m, r.files_needed);
        lm_appendf(out->need_files, sizeof out->need_files, "%s%s (%s)", out->need_files[0] ? ", " : "", r.name,
                   labels.c_str());
      }
      holds_up = !r.ready;
    }
    if (holds_up) {
      ++out->not_ready_count;
      join(out->not_ready, sizeof out->not_ready, r.name);
    }
  }
  // 9.
  const std::vector<LobbyMissingFile> missing = lobby_local_missing_files(m, np);
  out->local_missing_count = int32_t(missing.size());
  for (const LobbyMissingFile& f : missing) join(out->local_missing, sizeof out->local_missing, f.resource.label);
  // 10.
  out->cannot_launch = !launcher_model_can_launch(m);
  // The linked mode needs four players, so smaller rooms keep the cleared 0. A lobby type of 1
  // settles it without asking linked_enabled.
  if (room > 3) {
    if (np->lobby_type && np->lobby_type(ud) == 1)
      out->linked = 1;
    else
      out->linked = np->linked_enabled ? np->linked_enabled(ud) != 0 : 0;
  }
}
