// The lobby (page 7) while the local player sits in a netplay room: the
// per-frame snapshot of the room, the page with its seat tables, notes, chat
// and windows, the seat rows with their drag and drop moves, the match
// settings, the "Lobby Mods" window, the mod files the player still has to
// select, the footer with PLAY and the launch of a ready match. Everything
// comes from the model's netplay table; a missing slot hides its control or
// falls back to a default. UI thread only.
#pragma once

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "launcher/mod_provider.h"
#include "launcher/netplay_callbacks.h"

struct LauncherModel;
struct LauncherTheme;

// The room as one frame sees it; cleared at the start of every fill.
struct LobbySnapshot {
  NetplayMember seats[8];
  uint8_t seat_present[8];
  NetplayMember spectators[4];
  uint8_t spectator_present[4];
  int32_t seat_count;          // 2..8
  int32_t spectator_capacity;  // 0..4
  int32_t spectator_base;      // slot number of spectator place 0
  int32_t seated;
  int32_t not_ready_count;
  char not_ready[160];  // names joined with ", "
  int32_t need_files_count;
  char need_files[256];  // "Name (label, label)" joined with ", "
  int32_t local_missing_count;
  char local_missing[160];
  uint8_t cannot_launch;
  uint8_t is_host;
  uint8_t linked;  // two linked consoles with two players each
};

// Fills `out` from the table (not null).
void np_lobby_snapshot(LauncherModel* model, const VantorLauncherCNetplayCallbacks* np, LobbySnapshot* out);

// One seat table as its rows see it, for one frame.
struct LobbySeatView {
  const NetplayMember* records;
  const uint8_t* present;
  int32_t count;
  int32_t first_slot;
  bool is_spectator_table;
  const char* prefix;  // "P" or "S"
};

// The drag payload of a seat row: the dragged row's slot as an int32.
inline constexpr const char* kLobbySeatPayload = "NETPLAY_MEMBER_SLOT";

void draw_lobby_seat_row(LauncherModel* model, const LauncherTheme& theme, const VantorLauncherCNetplayCallbacks* np,
                         const LobbySeatView& view, int row, const LobbySeatView* views, int view_count,
                         bool local_is_host, float line_height);
// A payload dropped on `row` of `view`: acted on only when it is exactly the
// 4 bytes of a slot number; refusals go to the status line.
void lobby_seat_drop(LauncherModel* model, const VantorLauncherCNetplayCallbacks* np, const LobbySeatView& view,
                     int row, const LobbySeatView* views, int view_count, bool local_is_host, const void* data,
                     int size);

// Whether the local slot-1 memory card can be brought to a match: enabled and
// not found bad (no image, not inspected yet, or inspected and formatted).
bool lobby_card_available(const LauncherModel* model);
bool lobby_profile_is_psx(const LauncherModel* model);

// True when no popup is open, so a lobby window may open without closing
// another one.
inline bool lobby_no_popup_open() {
  return !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
}

// The page and its room panel.
void draw_lobby(LauncherModel* model, const LauncherTheme& theme);
void draw_lobby_room_panel(LauncherModel* model, const LauncherTheme& theme, const VantorLauncherCNetplayCallbacks* np);

// The footer strip (origin, width); the last two values are not used.
void draw_lobby_footer(LauncherModel* model, const LauncherTheme& theme, ImVec2 origin, float width, float, float);
// What the host's PLAY does: rollback, input delay and prediction from the
// room's round trips, the local mods state, and the start request.
void lobby_start_match(LauncherModel* model);
// The automatic input delay for the largest round trip `latency_ms`.
int lobby_auto_input_delay(int latency_ms, bool rollback);
// The automatic prediction for a delay.
int lobby_auto_input_prediction(int delay);
// Takes a ready match from the netplay layer and ends the launcher with it.
void np_try_launch(LauncherModel* model);

// Match settings, mods and files.
extern bool g_lobby_settings_synced;  // the host's settings were read once for this lobby
void draw_lobby_match_settings(LauncherModel* model, const LauncherTheme& theme,
                               const VantorLauncherCNetplayCallbacks* np, bool is_host);
void draw_lobby_mods_popup(LauncherModel* model, const LauncherTheme& theme, const VantorLauncherCNetplayCallbacks* np,
                           bool is_host);

// One file a lobby mod needs from the local player.
struct LobbyMissingFile {
  std::string package_id;
  std::string feature_id;
  std::string mod_name;
  VantorLauncherCModResource resource;
};
std::vector<LobbyMissingFile> lobby_local_missing_files(LauncherModel* model,
                                                        const VantorLauncherCNetplayCallbacks* np);
// The labels of a member's ';'-separated "package/feature" list, joined with ", ".
std::string lobby_files_labels(const LauncherModel* model, const char* list);
// Opens the content picker for the player's copy of the game.
void lobby_pick_game_rom(LauncherModel* model);

// The header label of page 7: "LOBBY", or the provider's enabled features
// ("Mods: %s", "Mods: %s +%d more", "Mods: vanilla match").
void lobby_mods_label(const LauncherModel* model, char* out, size_t size);

// The lobby's remembered state back to a fresh run (tests).
void lobby_reset_for_tests();
