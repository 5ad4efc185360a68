// Page 7, the lobby: seat tables with their notes, the lobby chat, the
// "Lobby Settings", "Swap seats?", "Game ROM needed" and "Mod files needed"
// windows, the room panel; the footer with Leave Lobby, Settings, Mods and
// PLAY; the start sequence and the launch of a ready match.
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/netplay/chat_panel.h"
#include "launcher/netplay/lobby_views.h"
#include "launcher/netplay/netplay_pages.h"
#include "launcher/netplay/np_page_kit.h"
#include "launcher/shell/mod_commit_job.h"
#include "launcher/shell/model_actions.h"
#include "launcher/shell/pick_request.h"
#include "launcher/views/frame.h"
#include "launcher/views/imgui_compat.h"
#include "launcher/views/mod_resources.h"

using npkit::set_status;
using npkit::text;
using npkit::wrapped;

namespace {

// "Keep my seat" sets this to 30 seconds ahead. Until then swap_window refuses each request it
// gets without opening a window, and seats_region shows the countdown. Zero means that nothing is
// being declined.
double s_swap_decline_until = 0;  // UI clock seconds
// Set by "Later" so that the ROM window does not come straight back on the next frame. It is
// cleared once the player can launch, and also by Leave Lobby.
bool s_lobby_rom_dismissed = false;
// The joined keys of the missing files as files_window last saw them. Comparing this with the new
// key tells whether the list changed between frames.
std::string s_lobby_files_seen;
bool s_lobby_files_open = false;
std::string s_swap_name;  // the asker of the open "Swap seats?" window
// Counted from 0 across players and spectators. At -1 the window leaves out the line that says
// where the asker sits.
int s_swap_slot = -1;

// Falls back to "ROM" when the model's noun is null or empty, so the result can go straight into a
// %s. The caller must not free it.
const char* noun(const LauncherModel* m) { return m->media_noun && m->media_noun[0] ? m->media_noun : "ROM"; }

// Must run right after BeginTable and before the first row. The six columns match the count
// seat_table passes to BeginTable; only the player column stretches, the others keep fixed pixel
// widths.
void table_columns(const char* player_header) {
  ImGui::TableSetupColumn("##move", ImGuiTableColumnFlags_WidthFixed, 32);
  ImGui::TableSetupColumn("Slot", ImGuiTableColumnFlags_WidthFixed, 40);
  ImGui::TableSetupColumn(player_header, ImGuiTableColumnFlags_WidthStretch);
  ImGui::TableSetupColumn("Status", ImGuiTableColumnFlags_WidthFixed, 100);
  ImGui::TableSetupColumn("Latency", ImGuiTableColumnFlags_WidthFixed, 72);
  ImGui::TableSetupColumn("Kick", ImGuiTableColumnFlags_WidthFixed, 56);
  ImGui::TableHeadersRow();
}

// Draws the rows from first_row up to but not including end_row, so one view can be split over two
// tables, as the linked room does. The row numbers stay those of the whole view: Console B starts
// at row 2, not at 0. Each table needs its own id.
void seat_table(LauncherModel* m, const LauncherTheme& th, const VantorLauncherCNetplayCallbacks* np, const char* id,
                const LobbySeatView& view, int first_row, int end_row, const LobbySeatView* views, int view_count,
                bool is_host) {
  const ImGuiTableFlags flags =
      ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerH | ImGuiTableFlags_SizingStretchProp;
  // Dear ImGui wants EndTable only after a BeginTable that returned true, so a table that is
  // clipped away must leave here.
  if (!ImGui::BeginTable(id, 6, flags)) return;
  table_columns(view.is_spectator_table ? "Spectator" : "Player");
  for (int r = first_row; r < end_row; ++r)
    draw_lobby_seat_row(m, th, np, view, r, views, view_count, is_host, ImGui::GetFontSize());
  ImGui::EndTable();
}

void seats_region(LauncherModel* m, const LauncherTheme& th, const VantorLauncherCNetplayCallbacks* np,
                  const LobbySnapshot& snap) {
  void* ud = np->user_data;
  const bool psx = lobby_profile_is_psx(m);
  // 3.
  text(npkit::eyebrow(th), "PLAYERS");
  ImGui::SameLine(0, 0);
  // One buffer serves several notes below. Each text has to be drawn before the next snprintf
  // overwrites it.
  char line[512];
  std::snprintf(line, sizeof line, "  %d / %d seated", snap.seated, snap.seat_count);
  text(th.text_muted, line);
  if (m->lobby_status[0]) {
    ImGui::PushTextWrapPos(0);
    text(th.warning, m->lobby_status);
    ImGui::PopTextWrapPos();
  }
  ImGui::Spacing();
  // 4.
  const LobbySeatView views[2] = {
      {snap.seats, snap.seat_present, snap.seat_count, 0, false, "P"},
      {snap.spectators, snap.spectator_present, snap.spectator_capacity, snap.spectator_base, true, "S"}};
  // Without spectator places the second view is left out of the count, so the seat rows are told
  // of the player table alone.
  const int view_count = snap.spectator_capacity > 0 ? 2 : 1;
  if (!snap.linked) {
    if (snap.spectator_capacity > 0) text(th.text_muted, "Players");
    seat_table(m, th, np, "lobby_players", views[0], 0, snap.seat_count, views, view_count, snap.is_host);
  } else {
    text(th.accent, "VEZ-Orad lobby");
    ImGui::SameLine(0, 0);
    text(th.text_muted, " \xE2\x80\x94 two linked consoles, 2 players each");
    text(th.text_muted, "Console A \xE2\x80\x94 Players 1 & 2");
    seat_table(m, th, np, "lobby_players_a", views[0], 0, 2, views, view_count, snap.is_host);
    ImGui::Spacing();
    text(th.text_muted, "Console B \xE2\x80\x94 Players 3 & 4");
    // Console B has rows 2 and 3 at most. With three seats the end is 3 and a single row is drawn;
    // with four or more it stops at 4.
    seat_table(m, th, np, "lobby_players_b", views[0], 2, std::min(int(snap.seat_count), 4), views, view_count,
               snap.is_host);
    // Console B counts as empty only when neither of its seats is taken. The fourth seat is looked
    // at only if the room has more than three.
    if (!snap.seat_present[2] && !(snap.seat_count > 3 && snap.seat_present[3]))
      text(th.text_muted, "Console B is empty \xE2\x80\x94 the match will start as a standard 2-player race.");
  }
  // 5.
  if (psx && snap.seat_count >= 2 && snap.seat_present[1] && np->set_local_memcard) {
    const NetplayMember& p2 = snap.seats[1];
    // All three flags of player 2 must be set. A layer without the memcard_sharing callback counts
    // as sharing; one that has it must return nonzero for the note to appear.
    if (p2.memcard_capable && p2.has_memcard && p2.memcard_offered &&
        (!np->memcard_sharing || np->memcard_sharing(ud) != 0)) {
      std::snprintf(line, sizeof line,
                    "P2 (%s) brings their memory card \xE2\x80\x94 it is slot 2 for everyone this match.", p2.name);
      text(th.text_muted, line);
    }
  }
  // 6.
  if (snap.spectator_capacity > 0) {
    ImGui::Spacing();
    text(th.text_muted, "Spectators");
    seat_table(m, th, np, "lobby_spectators", views[1], 0, snap.spectator_capacity, views, view_count, snap.is_host);
    bool host_watches = false;
    for (int i = 0; i < snap.spectator_capacity; ++i)
      host_watches = host_watches || (snap.spectator_present[i] && snap.spectators[i].is_host);
    if (host_watches) {
      ImGui::PushTextWrapPos(0);
      text(th.text_muted, snap.is_host ? "You are hosting from the spectator table: you keep save states and the host "
                                         "controls; your controller is not in the game."
                                       : "The host is spectating and still runs the match.");
      ImGui::PopTextWrapPos();
    }
  }
  // 7.
  if (psx && snap.seat_count > 0) {
    int present = 0;
    // The start values matter. all_dump falls to false at the first seated player who has not
    // reported a BIOS or has no dump. host_open stays true unless the host has reported and does
    // not use OpenBIOS, so a silent host counts as OpenBIOS. Spectators are not looked at.
    bool all_dump = true, host_in = false, host_open = true;
    for (int s = 0; s < snap.seat_count; ++s) {
      if (!snap.seat_present[s]) continue;
      const NetplayMember& r = snap.seats[s];
      ++present;
      all_dump = all_dump && r.bios_reported && r.has_bios_dump;
      if (r.is_host) {
        host_in = true;
        host_open = !r.bios_reported || r.uses_open_bios;
      }
    }
    // The host's own choice is tested first and decides alone. If the host has the dump but player
    // 2 has not reported yet, host_open and all_dump are both false and the warning is shown. A
    // host who sits among the spectators leaves host_in false, and no note is drawn.
    if (present > 0 && host_in) {
      ImGui::Spacing();
      const char* note =
          "\nNote: Save states are not cross compatible with SCPH1001 and OpenBIOS sessions";
      ImGui::PushTextWrapPos(0);
      if (host_open)
        text(npkit::good(th), (std::string("Host has selected OpenBIOS for this session.") + note).c_str());
      else if (all_dump)
        text(npkit::good(th),
             (std::string("All users agree on proprietary BIOS SCPH1001.bin for this session.") + note).c_str());
      else
        text(th.warning,
             (std::string("1 or more users lacks proprietary BIOS, using OpenBIOS for this session instead.") + note)
                 .c_str());
      ImGui::PopTextWrapPos();
    }
  }
  // 8.
  const int swap = np->swap_request_state ? np->swap_request_state(ud) : 0;
  // State 1 is a request still waiting for its answer. State -1 is a refusal and stays on screen
  // until OK clears it. State 2 is cleared at once without a message. A layer without the callback
  // reads as 0 and shows nothing.
  if (swap == 1) {
    text(th.text_muted, "Waiting for the other player to accept the seat swap\xE2\x80\xA6");
  } else if (swap == -1) {
    text(th.warning, "That player kept their seat.");
    ImGui::SameLine();
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, 0));
    ImGui::AlignTextToFramePadding();
    if (ImGui::SmallButton("OK##swapres") && np->clear_swap_request_state) np->clear_swap_request_state(ud);
    ImGui::PopStyleVar();
  } else if (swap == 2 && np->clear_swap_request_state) {
    np->clear_swap_request_state(ud);
  }
  const double now = ImGui::GetTime();
  if (s_swap_decline_until > now) {
    // Cutting off the fraction and adding 1 keeps the countdown from showing 0: with 29.4 seconds
    // left it says 30, with 0.2 left it says 1.
    std::snprintf(line, sizeof line, "Declining seat requests for another %d s.",
                  int(s_swap_decline_until - now) + 1);
    text(th.text_muted, line);
  }
  if (snap.is_host && (np->move_member || np->kick_member)) {
    ImGui::Spacing();
    text(th.text_muted, snap.spectator_capacity > 0
                            ? "Drag a row to move a player; drag between the tables to move somebody in or out of play."
                            : "Drag a row to move a player to another seat.");
  }
}

void side_region(LauncherModel* m, const LauncherTheme& th) {
  // 9. The lobby chat, or the note that there is none.
  if (draw_lobby_chat(m, th)) return;
  text(npkit::eyebrow(th), "CHAT");
  ImGui::Spacing();
  ImGui::PushTextWrapPos(0);
  text(th.text_muted, "This build does not have lobby chat.");
  ImGui::PopTextWrapPos();
}

void settings_window(LauncherModel* m, const LauncherTheme& th, const VantorLauncherCNetplayCallbacks* np,
                     const LobbySnapshot& snap) {
  // The footer button only sets the flag; the popup is opened here, and only while no other lobby
  // popup is up.
  if (m->lobby_settings_open && lobby_no_popup_open()) {
    ImGui::OpenPopup("Lobby Settings");
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  }
  ImGui::SetNextWindowSize(ImVec2(520, 0));
  bool open = true;
  if (!ImGui::BeginPopupModal("Lobby Settings", &open)) {
    // The title bar's close button ends up here, with BeginPopupModal returning false and open set
    // to false. If the flag were left set, the test above would open the window again on the next
    // frame.
    if (!open) m->lobby_settings_open = 0;
    return;
  }
  draw_lobby_room_panel(m, th, np);
  ImGui::Dummy(ImVec2(0, 14));
  draw_lobby_match_settings(m, th, np, snap.is_host);
  ImGui::Spacing();
  // A cleared lobby_settings_open closes the popup as well, so code that draws inside the window
  // can shut it through the flag.
  if (ImGui::Button("Close", ImVec2(120, 0)) || !open || !m->lobby_settings_open) {
    m->lobby_settings_open = 0;
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}

// Asks the layer for a pending request each frame, then draws the window from the saved name and
// slot. The text therefore does not depend on the request being reported again on every frame.
// Both buttons send their answer through answer_swap_request: 1 accepts, 0 refuses.
void swap_window(const LauncherTheme& th, const VantorLauncherCNetplayCallbacks* np, const LobbySnapshot& snap) {
  void* ud = np->user_data;
  char name[65] = {};
  int slot = -1;
  if (np->pending_swap_request && np->pending_swap_request(ud, name, 64, &slot) != 0) {
    // The buffer holds one byte more than the size given to the callback, so this terminator is
    // always in range and ends a name that fills all 64 bytes.
    name[64] = 0;
    if (s_swap_decline_until > ImGui::GetTime()) {
      // Inside the 30 seconds the refusal goes out at once, so the asker is not left waiting for a
      // window that will not open.
      if (np->answer_swap_request) np->answer_swap_request(ud, 0);
    } else if (ImGui::IsPopupOpen("Swap seats?") || lobby_no_popup_open()) {
      // Another open window keeps the request waiting until it closes.
      s_swap_name = name;
      s_swap_slot = slot;
      if (!ImGui::IsPopupOpen("Swap seats?")) {
        ImGui::OpenPopup("Swap seats?");
        ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
      }
    }
  }
  if (!ImGui::BeginPopupModal("Swap seats?", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
  const std::string line = (s_swap_name.empty() ? std::string("Another player") : s_swap_name) +
                           " wants to swap seats with you.";
  ImGui::TextUnformatted(line.c_str());
  if (s_swap_slot >= 0) {
    char where[160];
    // Slots from spectator_base upwards are spectator places. With a base of 4, slot 5 becomes S2,
    // while slot 1 becomes P2. A base of 0 means that no slot is treated as a spectator place.
    if (snap.spectator_base >= 1 && s_swap_slot >= snap.spectator_base)
      std::snprintf(where, sizeof where,
                    "They are watching from S%d; you would move there and they would take your seat.",
                    s_swap_slot - snap.spectator_base + 1);
    else
      std::snprintf(where, sizeof where, "They are in P%d; you would move there.", s_swap_slot + 1);
    text(th.text_muted, where);
  }
  if (ImGui::Button("Swap", ImVec2(120, 0))) {
    if (np->answer_swap_request) np->answer_swap_request(ud, 1);
    ImGui::CloseCurrentPopup();
  }
  ImGui::SameLine();
  if (ImGui::Button("Keep my seat", ImVec2(140, 0))) {
    if (np->answer_swap_request) np->answer_swap_request(ud, 0);
    // Starts the quiet period only on a refusal; after a swap the next request may open the window
    // again.
    s_swap_decline_until = ImGui::GetTime() + 30.0;
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}

void rom_window(LauncherModel* m, const LauncherTheme& th, const LobbySnapshot& snap) {
  if (!snap.cannot_launch) {
    // Forgetting the dismissal here lets the window come up again if the player later loses a
    // valid copy.
    s_lobby_rom_dismissed = false;
    // CloseCurrentPopup works only between the Begin and End of that popup. The window is
    // therefore begun once more just to close it after the copy has become valid.
    if (ImGui::BeginPopupModal("Game ROM needed", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
      ImGui::CloseCurrentPopup();
      ImGui::EndPopup();
    }
    return;
  }
  // The picker test keeps this window from opening over the file selection that its own Select
  // button may have started.
  if (!s_lobby_rom_dismissed && !g_picker.open && lobby_no_popup_open()) {
    ImGui::OpenPopup("Game ROM needed");
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  }
  if (!ImGui::BeginPopupModal("Game ROM needed", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
  const char* title = m->title && m->title[0] ? m->title : "this game";
  char line[512];
  std::snprintf(line, sizeof line,
                "Every player runs the match from their own copy of %s. Select your %s so the match can start.", title,
                noun(m));
  wrapped(th.text, line, 520);
  // This point is reached only while the player cannot launch, so a file that is already selected
  // is reported as not recognized.
  if (m->rom_selected && m->rom_file_name[0]) {
    ImGui::Spacing();
    std::snprintf(line, sizeof line, "%s is not a recognized copy of %s.", m->rom_file_name, title);
    wrapped(th.warning, line, 520);
  }
  char select[64];
  std::snprintf(select, sizeof select, "Select %s\xE2\x80\xA6", noun(m));
  if (ImGui::Button(select, ImVec2(180, 0))) lobby_pick_game_rom(m);
  ImGui::SameLine();
  if (ImGui::Button("Later", ImVec2(120, 0))) {
    s_lobby_rom_dismissed = true;
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}

void files_window(LauncherModel* m, const LauncherTheme& th, const VantorLauncherCNetplayCallbacks* np,
                  const LobbySnapshot& snap) {
  // The missing game copy comes first: this window waits until the player can launch. It also
  // stays away while the mods window is open, where the set of needed files can still change.
  if (m->lobby_mods_open || snap.cannot_launch) return;
  const std::vector<LobbyMissingFile> list = lobby_local_missing_files(m, np);
  std::vector<std::string> keys;
  std::string key;
  for (const LobbyMissingFile& f : list) {
    // The key names package, feature and resource. It is used twice: joined with the others to
    // notice changes, and alone as the ImGui ID of its row, which keeps the equally labelled
    // "Select file" buttons apart.
    keys.push_back(f.package_id + "/" + f.feature_id + "/" + f.resource.id + ";");
    key += keys.back();
  }
  if (list.empty()) {
    s_lobby_files_open = false;
    s_lobby_files_seen.clear();
  }
  if (key != s_lobby_files_seen) {
    // Only a longer joined key opens the window. Going from "a/b/c;" to "a/b/c;a/b/d;" grows from
    // 6 to 12 characters and opens it, even after "Later". Selecting a file shortens the key and
    // leaves the window open or dismissed as it was.
    if (s_lobby_files_seen.size() < key.size()) s_lobby_files_open = true;
    s_lobby_files_seen = key;
  }
  if (!s_lobby_files_open || g_picker.open) return;
  if (lobby_no_popup_open()) {
    ImGui::OpenPopup("Mod files needed");
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  }
  // The flag is handed over as the close flag, so the title bar's close button dismisses the
  // window just as "Later" does.
  if (!ImGui::BeginPopupModal("Mod files needed", &s_lobby_files_open, ImGuiWindowFlags_AlwaysAutoResize)) return;
  wrapped(th.text,
          snap.is_host ? "Mods enabled for this lobby use files from your own copy of other games. Select them before "
                         "you start the match."
                       : "The host enabled mods that use files from your own copy of other games. Select them so the "
                         "match can start.",
          520);
  ImGui::Spacing();
  for (size_t i = 0; i < list.size(); ++i) {
    const LobbyMissingFile& f = list[i];
    ImGui::PushID(keys[i].c_str());
    ImGui::Separator();
    ImGui::TextUnformatted(f.resource.label);
    ImGui::SameLine();
    const std::string mod = "(" + f.mod_name + ")";
    text(th.text_muted, mod.c_str());
    if (f.resource.description[0]) wrapped(th.text_muted, f.resource.description, 520);
    // A listed file may already have a path. Its name is then shown as a warning and the button
    // offers to change it.
    wrapped(th.warning, f.resource.path[0] ? mod_resource_file_name(f.resource.path) : "Not selected", 520);
    if (ImGui::Button(f.resource.path[0] ? "Change file" : "Select file"))
      pick_mod_feature_resource(m, f.package_id.c_str(), f.feature_id.c_str(), f.resource, nullptr);
    ImGui::PopID();
  }
  ImGui::Separator();
  ImGui::Spacing();
  if (ImGui::Button("Later", ImVec2(120, 0))) {
    s_lobby_files_open = false;
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}

}  // namespace

void draw_lobby(LauncherModel* m, const LauncherTheme& th) {
  const VantorLauncherCNetplayCallbacks* np = npkit::table(m);
  if (!np) return;
  void* ud = np->user_data;
  // 1.
  if (m->netplay_view_labels && m->netplay_view_count > 1) draw_netplay_view(m);
  // The layer is polled before anything is read from it, so the launch check, the room check and
  // the snapshot below work with this frame's state.
  if (np->poll) np->poll(ud);
  np_ingest_last_error(m, np);
  if (lobby_profile_is_psx(m) && np->set_local_memcard) np->set_local_memcard(ud, lobby_card_available(m) ? 1 : 0, -1);
  // Sent every frame, before launch_ready is asked, so the layer knows of a copy selected or lost
  // since the last frame.
  if (np->set_can_launch) np->set_can_launch(ud, launcher_model_can_launch(m) ? 1 : 0);
  // Guests start their match here, and so does a host whose launch was not ready yet when PLAY was
  // pressed. It stands before the room check, so a ready launch is still taken when in_lobby
  // reports false.
  if (np->launch_ready && np->launch_ready(ud) != 0) np_try_launch(m);
  // A layer without in_lobby is judged by the LAN flag alone.
  const bool in_room = np->in_lobby ? np->in_lobby(ud) != 0 : m->lobby_is_lan != 0;
  if (!in_room) {
    text(th.text_muted, "Leaving lobby\xE2\x80\xA6");
    return;
  }
  LobbySnapshot snap;
  // Taken once after all the calls above; both columns and the windows draw from this same copy.
  np_lobby_snapshot(m, np, &snap);
  // 2.
  const float avail = ImGui::GetContentRegionAvail().x;
  // The widths add up: with 1000 px available the seats get 600, the gap 20 and the chat 380.
  // Below 920 px the chat moves under the seats at full width.
  const bool wide = avail >= 920;
  if (wide) {
    begin_container("lobby_seats", ImVec2(avail - 400, 0), 0, 0);
  } else {
    begin_container("lobby_seats", ImVec2(avail, 0), 0, 0);
  }
  seats_region(m, th, np, snap);
  imcompat::EndChild();
  // begin_container leaves a child window and a style color open. Each use needs this pair of
  // calls, on both the wide and the narrow path.
  ImGui::PopStyleColor();
  if (wide) {
    ImGui::SameLine(0, 20);
    begin_container("lobby_side", ImVec2(380, 0), 0, 0);
  } else {
    ImGui::Dummy(ImVec2(0, 12));
    begin_container("lobby_side", ImVec2(avail, 320), 0, 0);
  }
  side_region(m, th);
  imcompat::EndChild();
  ImGui::PopStyleColor();
  // 10.
  settings_window(m, th, np, snap);
  swap_window(th, np, snap);
  rom_window(m, th, snap);
  draw_lobby_mods_popup(m, th, np, snap.is_host);
  files_window(m, th, np, snap);
}

// Drawn inside the settings window on every frame. The table np must not be null; its callbacks
// are tested one by one.
void draw_lobby_room_panel(LauncherModel* m, const LauncherTheme& th, const VantorLauncherCNetplayCallbacks* np) {
  void* ud = np->user_data;
  text(npkit::eyebrow(th), "ROOM");
  ImGui::Dummy(ImVec2(0, 4));
  if (m->lobby_is_lan) {
    char address[64] = {}, port[16] = "7777";
    copy_str(address, sizeof address, m->lan_room_address);
    // Splits at the last colon: "host:9000" gives "host" and port 9000. Without a colon the whole
    // text is the address and the port stays at 7777.
    if (char* colon = std::strrchr(address, ':')) {
      *colon = 0;
      copy_str(port, sizeof port, colon + 1);
    }
    if (!m->public_address_fetched) {
      // Set before the lookup, so the lookup runs once and not on every frame. A failed or empty
      // result is kept as "Unavailable" and is not tried again while the flag stays set.
      m->public_address_fetched = 1;
      m->public_address[0] = 0;
      const bool ok = np->detect_public_address && np->detect_public_address(ud, m->public_address, 64) != 0;
      m->public_address[sizeof m->public_address - 1] = 0;
      if (!ok || !m->public_address[0]) copy_str(m->public_address, sizeof m->public_address, "Unavailable");
    }
    // Width and start are measured before the first item moves the cursor. With 500 px the address
    // field is 396 wide, 8 px stay free, and the port label and field both start at 404 with a
    // width of 96.
    const float right = ImGui::GetContentRegionAvail().x;
    const float x0 = ImGui::GetCursorPosX();
    text(th.text_muted, "LAN IP Address");
    ImGui::SameLine(x0 + right - 96);
    text(th.text_muted, "Port");
    ImGui::SetNextItemWidth(right - 96 - 8);
    np_copyable_readonly_input("##lobby_ip", address, sizeof address, th);
    ImGui::SameLine(x0 + right - 96);
    ImGui::SetNextItemWidth(96);
    np_copyable_readonly_input("##lobby_port", port, sizeof port, th);
    ImGui::Dummy(ImVec2(0, 4));
    text(th.text_muted, "Public IP Address");
    const float h = ImGui::GetFrameHeight();
    ImGui::SetNextItemWidth(right - h - 8);
    np_copyable_readonly_input("##lobby_public_ip", m->public_address, sizeof m->public_address, th);
    ImGui::SameLine();
    ImGui::Button("?", ImVec2(h, h));
    if (ImGui::IsItemHovered()) {
      ImGui::BeginTooltip();
      ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 360);
      ImGui::TextUnformatted(
          "Direct IP over the internet needs UDP port forwarding on your router.\n\n1. On your router, forward the "
          "Port shown above (UDP) from the Public IP Address to this PC's LAN IP Address.\n2. Remote friends Join "
          "Direct with your Public IP and that Port.\n3. Players on your local network can keep using the LAN IP "
          "Address.\n\nRouter menus differ (Port Forwarding, Virtual Server, or NAT). Leave the lobby open while they "
          "connect.");
      ImGui::PopTextWrapPos();
      ImGui::EndTooltip();
    }
  } else {
    char server[256];
    const char* url = np->get_lobby_url ? np->get_lobby_url(ud) : nullptr;
    // The layer's address wins, then the one in the model, then a plain placeholder, so the field
    // is not empty when both are unset.
    copy_str(server, sizeof server, url && url[0] ? url : m->lobby_url[0] ? m->lobby_url : "lobby server");
    text(th.text_muted, "Lobby Server");
    ImGui::SetNextItemWidth(-1);
    np_copyable_readonly_input("##lobby_server", server, sizeof server, th);
    // The callback writes straight into the model's buffer, which is then terminated. A zero
    // result or an empty text hides the section.
    if (np->get_match_relay && np->get_match_relay(ud, m->match_relay, sizeof m->match_relay) != 0) {
      m->match_relay[sizeof m->match_relay - 1] = 0;
      if (m->match_relay[0]) {
        ImGui::Spacing();
        text(th.text_muted, "Match Relay");
        ImGui::PushTextWrapPos(0);
        ImGui::TextUnformatted(m->match_relay);
        ImGui::PopTextWrapPos();
      }
    }
  }
}

// Takes the round trip o in milliseconds and returns the input delay. With rollback each limit
// belongs to the next step: 49 gives 4, 50 gives 5, 120 gives 8, and 200 or more gives 10.
int lobby_auto_input_delay(int o, bool rollback) {
  if (rollback) return o < 50 ? 4 : o < 80 ? 5 : o < 120 ? 7 : o < 160 ? 8 : o < 200 ? 9 : 10;
  // Zero also stands for a latency that nobody has reported, and gets the lowest delay.
  if (o <= 0) return 4;
  // Adding 32 before dividing by 33 rounds up. 33 ms gives 1 + 3 = 4, 34 ms gives 5, 100 ms gives
  // 7. From 529 ms on the cap of 20 holds.
  return std::min((o + 32) / 33 + 3, 20);
}

// Four more than the delay, kept between 6 and 16: a delay of 1 is raised to 2 and gives 6, 4
// gives 8, and 12 or more gives 16.
int lobby_auto_input_prediction(int delay) { return std::min(std::max(delay, 2) + 4, 16); }

// Sends rollback, delay, prediction and mod readiness to the layer before start_match is called.
// Values the user set by hand are not replaced.
void lobby_start_match(LauncherModel* m) {
  const VantorLauncherCNetplayCallbacks* np = npkit::table(m);
  if (!np) return;
  void* ud = np->user_data;
  // 1.
  if (np->set_rollback) np->set_rollback(ud, m->rollback ? 1 : 0);
  // 2. The largest known round trip to anybody else in the room.
  int o = 0;
  const int n = np->member_count && np->get_member ? np->member_count(ud) : 0;
  for (int i = 0; i < n; ++i) {
    NetplayMember r{};
    // The local player is skipped, and a negative latency cannot lower o below 0. With others at
    // 40 and 95 ms o is 95, which under rollback gives a delay of 7 and a prediction of 11.
    if (np->get_member(ud, i, &r) && !r.is_local) o = std::max(o, int(r.latency_ms));
  }
  // 3.
  if (!m->manual_input_delay && np->set_input_delay) {
    m->input_delay = lobby_auto_input_delay(o, m->rollback);
    np->set_input_delay(ud, m->input_delay);
  }
  // 4.
  if (m->rollback && !m->manual_input_prediction && np->set_input_prediction) {
    // Works from the delay stored just above, so the two steps must stay in this order. A delay
    // set by hand feeds into it too.
    m->input_prediction = lobby_auto_input_prediction(m->input_delay);
    np->set_input_prediction(ud, m->input_prediction);
  }
  // 5.
  if (np->set_local_mods_ready)
    np->set_local_mods_ready(ud, np->missing_mod_count ? np->missing_mod_count(ud) == 0 : 1);
  // 6.
  if (!np->start_match || np->start_match(ud, &m->settings) != 0) {
    // start_match returns 0 on success. A layer without the callback ends here as well.
    set_status(m, "Could not start lobby (need at least two players, or server rejected start).");
    return;
  }
  m->lobby_status[0] = 0;
  // If the launch is ready at once it is taken now; otherwise draw_lobby keeps asking on the
  // following frames.
  if (np->launch_ready && np->launch_ready(ud) != 0)
    np_try_launch(m);
  else
    set_status(m, "Starting match\xE2\x80\xA6");
}

void np_try_launch(LauncherModel* m) {
  // 1.
  const VantorLauncherCNetplayCallbacks* np = npkit::table(m);
  if (!np || !np->get_launch_descriptor) return;
  void* ud = np->user_data;
  // 2.
  NetplayLaunchDescriptor d{};
  // A descriptor that is not ready yet is no error: the function returns without a message and can
  // be called again.
  if (!np->get_launch_descriptor(ud, &d) || d.ready == 0) return;
  // 3.
  if (!launcher_model_can_launch(m)) {
    std::fprintf(stderr, "netplay: launch refused: no verified %s selected\n", noun(m));
    std::snprintf(m->lobby_status, sizeof m->lobby_status, "Cannot start: select your %s first.", noun(m));
    // The refused launch is acknowledged too, in contrast to the failure in step 4, and the player
    // is left with the status text.
    if (np->ack_launch) np->ack_launch(ud);
    return;
  }
  // 4. A failure is not acknowledged: the layer offers the launch again.
  const VantorLauncherCModProvider* p = m->mod_provider;
  // Runs only with a mod provider that has the callback; a result of 0 is the failure. It comes
  // before the acknowledgement so that a failed preparation leaves the launch unacknowledged.
  if (p && p->prepare_match && p->prepare_match(p->user_data, m->rom_path) == 0) {
    mod_note_error(m);
    set_status(m, (std::string("Cannot start: ") + m->mod_status).c_str());
    return;
  }
  // 5.
  m->settings.netplay_launch = d;
  if (np->ack_launch) np->ack_launch(ud);
  m->action = int32_t(LauncherAction::launch);
}

void draw_lobby_footer(LauncherModel* m, const LauncherTheme& th, ImVec2 origin, float width, float, float) {
  const VantorLauncherCNetplayCallbacks* np = npkit::table(m);
  if (!np) return;
  void* ud = np->user_data;
  LobbySnapshot snap;
  np_lobby_snapshot(m, np, &snap);
  constexpr float kH = 46;
  // 1.
  ImGui::SetCursorScreenPos(origin);
  ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.72f, 0.20f, 0.24f, 1));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.84f, 0.28f, 0.32f, 1));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.58f, 0.14f, 0.18f, 1));
  ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1, 1, 1, 1));
  const bool leave = ImGui::Button("Leave Lobby", ImVec2(150, kH));
  // Takes back all four colors before the leave branch can return; otherwise they would leak into
  // later widgets.
  ImGui::PopStyleColor(4);
  if (leave) {
    s_lobby_rom_dismissed = false;
    // Clearing the window flags keeps the settings and mods windows from opening by themselves in
    // the next lobby.
    m->lobby_is_lan = m->lobby_settings_open = m->lobby_mods_open = 0;
    m->lobby_room_size = 0;
    if (np->leave_lobby) np->leave_lobby(ud);
    launcher_model_set_view(m, LauncherView::netplay);
    m->connect_requested = 0;
    // The snapshot still describes the room just left, so the rest of the footer must not be drawn
    // from it.
    return;
  }
  // 2.
  ImGui::SetCursorScreenPos(ImVec2(origin.x + 160, origin.y));
  if (ImGui::Button(snap.is_host ? "Settings" : "Room Info", ImVec2(130, kH))) {
    g_lobby_settings_synced = false;
    m->lobby_settings_open = 1;
  }
  if (ImGui::IsItemHovered())
    ImGui::SetTooltip("%s", snap.is_host ? "Room address, match settings, and the mod plan"
                                         : "Room address and the settings the host chose");
  // 3.
  if (m->mod_provider) {
    ImGui::SetCursorScreenPos(ImVec2(origin.x + 300, origin.y));
    if (ImGui::Button(snap.is_host ? "Mods" : "View Mods", ImVec2(130, kH))) m->lobby_mods_open = 1;
    if (ImGui::IsItemHovered())
      ImGui::SetTooltip("%s", snap.is_host ? "Pick the mods everyone in this lobby will run"
                                           : "See the mods the host has enabled for this lobby");
  }
  // 4.
  ImGui::SetCursorScreenPos(ImVec2(origin.x + width - 210, origin.y));
  if (snap.is_host) {
    // The first matching reason wins: a host who is alone and also lacks the game is told to wait
    // for another player. Only when no reason is left is the pointer null, and that is what
    // enables PLAY.
    const char* why = snap.seated < 2                  ? "Waiting for another player to join"
                      : snap.cannot_launch             ? "Select your copy of the game first"
                      : snap.local_missing_count > 0   ? "Select the files this lobby's mods need first"
                      : snap.not_ready_count > 0       ? "Waiting for every player to be ready (their copy of the "
                                                         "game, or this lobby's mods)"
                      : snap.need_files_count > 0      ? "Waiting for every player to select the files this lobby's "
                                                         "mods need"
                                                       : nullptr;
    if (neon_cta("##lobby_play", "PLAY", ImVec2(210, kH), why == nullptr, true)) lobby_start_match(m);
    // A disabled item normally does not count as hovered. The flag is needed for the tooltip to
    // explain a greyed-out PLAY.
    if (why && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", why);
  } else if (snap.cannot_launch) {
    char label[64];
    std::snprintf(label, sizeof label, "Select %s\xE2\x80\xA6", noun(m));
    if (neon_cta("##lobby_select_rom", label, ImVec2(210, kH), true, true)) lobby_pick_game_rom(m);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", "The match cannot start until you select your copy of the game.");
  } else {
    // Right-aligned in the strip: the text is wider than the 210 px place of
    // the buttons and would be cut at the footer's edge.
    const char* waiting = "Waiting for the host to start\xE2\x80\xA6";
    const float w = std::max(210.0f, ImGui::CalcTextSize(waiting).x);
    // With a strip of 900 px and a text of 240 px, the text starts at 660 and ends at the right
    // edge. Half the height left over by the font centers it against the buttons.
    ImGui::SetCursorScreenPos(ImVec2(origin.x + width - w, origin.y + (kH - ImGui::GetFontSize()) / 2));
    text(th.text_muted, waiting);
  }
}

// These values outlive a single lobby and a single model, so without this call one test's
// dismissals and quiet period would carry over into the next.
void lobby_reset_for_tests() {
  s_swap_decline_until = 0;
  s_lobby_rom_dismissed = false;
  s_lobby_files_seen.clear();
  s_lobby_files_open = false;
  s_swap_name.clear();
  s_swap_slot = -1;
  g_lobby_settings_synced = false;
}
