// The prompts the netplay pages open over themselves: "Host Lobby" (a room
// on the lobby server or on the local network), the "Automatch" queue
// picker with "Match found", and "Report Message".
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "launcher/netplay/emoji_render.h"
#include "launcher/netplay/emoji_text.h"
#include "launcher/netplay/netplay_pages.h"
#include "launcher/netplay/np_page_kit.h"
#include "launcher/shell/model_actions.h"
#include "launcher/views/frame.h"
#include "launcher/views/imgui_compat.h"

using namespace npkit;

namespace {

// The error line under the host prompt's buttons; emptied whenever the
// prompt is not open, so an old error never shows when it opens again.
char host_create_status[160];

// One entry of the report prompt: the label is shown to the player and the code is what
// report_message receives.
struct ReportReason {
  const char* code;
  const char* label;
};
// The size 7 is repeated in draw_netplay_report_modal, as the highest index 6 and as the loop
// limit, so a new reason needs all three changed.
constexpr ReportReason kReasons[7] = {
    {"harassment", "Harassment"},       {"hate_speech", "Hate speech"}, {"threats", "Threats"},
    {"sexual_content", "Sexual content"}, {"spam", "Spam"},             {"cheating_claim", "Cheating claim"},
    {"other", "Something else"},
};

void host_status(const char* s) { copy_str(host_create_status, sizeof host_create_status, s); }
// The format must contain exactly one "%s", which receives the port as typed. The result is cut to
// the size of the status buffer.
void host_status_port(const char* format, const char* port) {
  std::snprintf(host_create_status, sizeof host_create_status, format, port);
}

// Gives the model's player limit for a LAN or an online room. Callers use it as the upper bound of
// std::clamp with 2 below, so it has to be at least 2.
int cap(const LauncherModel* m, bool lan) { return launcher_model_netplay_room_max_players(m, lan ? 1 : 0); }

// "Create Lobby" pressed with the prompt's fields valid.
void create_lobby(LauncherModel* m) {
  // Checks the name and the disc, settles address and port, passes the match options on and then
  // creates the room. Each failure with a message returns before the prompt is closed, so the
  // player can correct the fields and press again. It must run inside the open prompt, because
  // success closes the current popup.
  const VantorLauncherCNetplayCallbacks* t = m->netplay_callbacks;
  // 1.
  if (m->netplay_enabled && t && t->validate_name && m->host_lobby_name[0] &&
      t->validate_name(t->user_data, m->host_lobby_name) != 0) {
    // A non-zero answer from validate_name means refused. The text goes under the name field
    // rather than to the line below the buttons, and editing the name clears it.
    copy_str(m->host_name_error, sizeof m->host_name_error,
             "That lobby name can't be used. Please rename the lobby.");
    return;
  }
  // 2.
  if (!m->netplay_enabled || !launcher_model_netplay_disc_ready(m)) {
    host_status(launcher_model_netplay_disc_text(m, "Disc TOC not valid for netplay."));
    return;
  }
  if (!t || !t->host_lobby) return;
  const bool lan = m->host_lan != 0;
  // 3.
  if (!lan) np_connect_and_list(m);
  // 4.
  const char* port_text = m->host_port[0] ? m->host_port : "7777";
  char address[96];
  std::snprintf(address, sizeof address, "%s:%s", m->host_address[0] ? m->host_address : "127.0.0.1", port_text);
  // Looks for the last colon, so colons within the host part do not confuse the split. The format
  // above always puts one before the port, and the port field accepts only decimal characters.
  const char* colon = std::strrchr(address, ':');
  const long parsed = colon ? std::strtol(colon + 1, nullptr, 10) : 0;
  // Text that is not a port from 1 to 65535 falls back to 7777: "0" and "70000" both give 7777,
  // "7800" stays 7800.
  const int port = parsed >= 1 && parsed <= 65535 ? int(parsed) : 7777;
  // 5.
  if (lan) {
    // A LAN room uses exactly the port that was typed. If it is taken the player is told, and no
    // neighbouring port is tried.
    if (!g_udp_port_probe(port)) {
      host_status_port("Port %s is already in use. Choose a different port for this LAN lobby.", port_text);
      return;
    }
  } else {
    int taken = -1;
    // An online room may move to the first free port among 32, starting with the wanted one. From
    // 7777 the search reaches 7808; from 65530 it stops at 65535.
    for (int p = port; p < port + 32 && p <= 65535 && taken < 0; ++p)
      if (g_udp_port_probe(p)) taken = p;
    if (taken < 0) {
      host_status_port("No free UDP port near %s. Try again.", port_text);
      return;
    }
    if (taken != port) {
      char host[64];
      // Copies the part before the last colon, at most 63 bytes, so the terminator fits in the
      // buffer.
      const size_t n = std::min<size_t>(size_t(colon - address), sizeof host - 1);
      std::memcpy(host, address, n);
      host[n] = 0;
      char rebuilt[128];
      // Puts the host part together with the port that was found: "host:7777" with 7779 free
      // becomes "host:7779".
      const int len = std::snprintf(rebuilt, sizeof rebuilt, "%s:%d", host[0] ? host : "0.0.0.0", taken);
      // The address buffer holds 96 bytes, so a text longer than 95 is refused instead of being
      // cut in the middle of the port.
      if (len <= 0 || len > 95) {
        host_status_port("No free UDP port near %s. Try again.", port_text);
        return;
      }
      copy_str(address, sizeof address, rebuilt);
    }
  }
  // 6, 7.
  const int count = std::clamp(m->host_max_players, 2, cap(m, lan));
  // The clamped number is written back, so the prompt and the room agree on the player count.
  m->host_max_players = count;
  // The three options are handed over before host_lobby is called, so they are in place when the
  // room is created.
  if (t->set_rollback) t->set_rollback(t->user_data, m->rollback);
  if (t->set_input_prediction) t->set_input_prediction(t->user_data, m->input_prediction);
  if (t->set_input_delay) t->set_input_delay(t->user_data, m->input_delay);
  // 8.
  const int r = t->host_lobby(t->user_data, m->host_lobby_name[0] ? m->host_lobby_name : "Netplay Lobby", address,
                              m->host_password, &m->settings, lan ? 1 : 0, count);
  // The result -4 is reported as a port problem, with the same texts as the checks above. It
  // covers a port that was free when probed but not when the room was made.
  if (r == -4) {
    host_status_port(lan ? "Port %s is already in use. Choose a different port for this LAN lobby."
                         : "No free UDP port near %s. Try again.",
                     port_text);
    return;
  }
  if (r != 0) {
    host_status("Could not create lobby.");
    return;
  }
  // Takes the port from the final address, so a port moved from 7777 to 7779 is what the field
  // shows and what np_save_network_settings stores. The save must therefore come after these
  // copies.
  copy_str(m->host_port, sizeof m->host_port, std::strrchr(address, ':') + 1);
  copy_str(m->lan_room_address, sizeof m->lan_room_address, address);
  copy_str(m->preferred_address, sizeof m->preferred_address, m->host_address);
  np_save_network_settings(m);
  m->lobby_room_size = count;
  host_create_status[0] = 0;
  // A room also counts as LAN when the lobby server is not connected at this moment, even if an
  // online room was chosen.
  m->lobby_is_lan = lan || !t->is_connected || t->is_connected(t->user_data) == 0 ? 1 : 0;
  m->host_modal_open = 0;
  ImGui::CloseCurrentPopup();
}

// Lets the table hold the chosen type: the combo writes through set_lobby_type and the result is
// read back with lobby_type. The caller receives the type through the pointer, and the player
// count is fixed by it on each frame.
void lobby_type_section(LauncherModel* m, const LauncherTheme& th, const VantorLauncherCNetplayCallbacks* t,
                        int* type) {
  constexpr const char* kStandard = "Standard \xE2\x80\x94 1 console, 2 players";
  constexpr const char* kLinked = "VEZ-Orad \xE2\x80\x94 2 consoles, 4 players";
  // Reduces the answer to 0 or 1; a missing callback or another value counts as the standard type.
  const auto ask = [&] { return t->lobby_type && t->lobby_type(t->user_data) == 1 ? 1 : 0; };
  text(th.text_muted, "Lobby Type");
  ImGui::SetNextItemWidth(220);
  const int before = ask();
  if (imcompat::BeginCombo("##host_lobby_kind", before == 1 ? kLinked : kStandard)) {
    if (ImGui::Selectable(kStandard, before == 0) && t->set_lobby_type) t->set_lobby_type(t->user_data, 0);
    if (ImGui::Selectable(kLinked, before == 1) && t->set_lobby_type) t->set_lobby_type(t->user_data, 1);
    ImGui::EndCombo();
  }
  *type = ask();
  if (*type == 1) {
    ImGui::SameLine();
    text(th.text_muted, "P1/P2 on console A, P3/P4 on console B");
    // Set before max_players_section runs, which then clamps it to the room limit and shows the
    // combo disabled.
    m->host_max_players = 4;
  } else {
    m->host_max_players = 2;
  }
  ImGui::Spacing();
}

// Draws the player count and explains why it is fixed when it cannot be changed. The callback
// table may be null here, unlike in the lobby type section.
void max_players_section(LauncherModel* m, const LauncherTheme& th, const VantorLauncherCNetplayCallbacks* t,
                         bool type_shown, int type) {
  const int limit = cap(m, m->host_lan);
  // Done on each frame because switching between LAN and online can lower the limit below the
  // number chosen before.
  m->host_max_players = std::clamp(m->host_max_players, 2, limit);
  text(th.text_muted, "Max Players");
  // With a limit of 2 there is nothing to choose, and when the lobby type is shown that type
  // decides the number.
  const bool disabled = limit <= 2 || type_shown;
  ImGui::SetNextItemWidth(140);
  char preview[16];
  std::snprintf(preview, sizeof preview, "%d", m->host_max_players);
  if (disabled) ImGui::BeginDisabled();
  if (imcompat::BeginCombo("##host_max_players", preview)) {
    for (int n = 2; n <= limit; ++n) {
      char item[16];
      std::snprintf(item, sizeof item, "%d", n);
      const bool current = n == m->host_max_players;
      if (ImGui::Selectable(item, current) && !disabled) {
        m->host_max_players = n;
        if (t && t->rollback_default_for) {
          // A new player count may bring its own rollback default. A negative answer means no
          // opinion and leaves the current setting; zero turns rollback off and a positive answer
          // turns it on.
          const int answer = t->rollback_default_for(t->user_data, n);
          if (answer >= 0) m->rollback = answer != 0 ? 1 : 0;
        }
      }
      if (current) ImGui::SetItemDefaultFocus();
    }
    ImGui::EndCombo();
  }
  if (disabled) ImGui::EndDisabled();
  const int lan_cap = cap(m, true), online_cap = cap(m, false);
  char note[64];
  // Shown when a LAN room holds fewer players than an online one. With limits of 2 and 4 the notes
  // read "(LAN / Direct IP rooms are 2-player)" and "Host online for up to 4 players."
  if (m->host_lan && !type_shown && lan_cap < online_cap) {
    ImGui::SameLine();
    std::snprintf(note, sizeof note, "(LAN / Direct IP rooms are %d-player)", lan_cap);
    text(th.text_muted, note);
    std::snprintf(note, sizeof note, "Host online for up to %d players.", online_cap);
    text(th.text_muted, note);
  } else if (disabled) {
    ImGui::SameLine();
    text(th.text_muted, !type_shown ? "(this game is 2-player)"
                        : type == 1 ? "(set by lobby type)"
                                    : "(one console seats 2)");
  }
}

void connection_table(LauncherModel* m, const LauncherTheme& th) {
  // EndTable may be called only after BeginTable returned true, hence the early return.
  if (!ImGui::BeginTable("##host_lan_conn", 2)) return;
  ImGui::TableSetupColumn("ip", ImGuiTableColumnFlags_WidthFixed, 300);
  ImGui::TableSetupColumn("port", ImGuiTableColumnFlags_WidthFixed, 120);
  ImGui::TableNextRow();
  ImGui::TableSetColumnIndex(0);
  text(th.text_muted, "Advertised IP Address");
  ImGui::TableSetColumnIndex(1);
  text(th.text_muted, "Port");
  ImGui::TableNextRow();
  ImGui::TableSetColumnIndex(0);
  ImGui::SetNextItemWidth(-1);
  // With no or one candidate there is nothing to choose, so the address is a read-only field; from
  // two on it becomes a combo.
  if (m->address_candidate_count < 2) {
    ImGui::InputText("##host_ip", m->host_address, sizeof m->host_address, ImGuiInputTextFlags_ReadOnly);
  } else if (imcompat::BeginCombo("##host_ip", m->host_address)) {
    for (int i = 0; i < m->address_candidate_count && i < 8; ++i) {
      const NetplayAddressCandidate& c = m->address_candidates[i];
      char item[144];
      if (c.label[0])
        std::snprintf(item, sizeof item, "%s (%s)", c.address, c.label);
      else
        std::snprintf(item, sizeof item, "%s", c.address);
      ImGui::PushID(i);
      if (ImGui::Selectable(item, std::strcmp(c.address, m->host_address) == 0)) {
        // Stores the choice as the preference too, so the next np_refresh_host_ip keeps it, and
        // saves it at once without waiting for the room to be created.
        copy_str(m->host_address, sizeof m->host_address, c.address);
        copy_str(m->preferred_address, sizeof m->preferred_address, c.address);
        np_save_network_settings(m);
      }
      ImGui::PopID();
    }
    ImGui::EndCombo();
  }
  ImGui::TableSetColumnIndex(1);
  ImGui::SetNextItemWidth(-1);
  ImGui::InputText("##host_port", m->host_port, sizeof m->host_port, ImGuiInputTextFlags_CharsDecimal);
  // Saves once when the field is left after a change, rather than on each typed digit.
  if (ImGui::IsItemDeactivatedAfterEdit()) np_save_network_settings(m);
  ImGui::EndTable();
}

// The offer's details and buttons inside "Match found".
void match_found_body(LauncherModel* m, const LauncherTheme& th, const VantorLauncherCNetplayCallbacks* t, int s) {
  NetplayMatchOffer offer{};
  const bool details = t->get_automatch_offer && t->get_automatch_offer(t->user_data, &offer) != 0;
  // Ends the strings at their last byte. This is harmless when no offer was fetched, since the
  // structure starts zeroed.
  offer.opponent[63] = offer.handle[63] = offer.queue[63] = 0;
  offer.country[3] = 0;
  char line[160];
  if (details) {
    np_draw_country_flag(th, offer.country);
    char shown[96];
    emoji_display(offer.opponent[0] ? offer.opponent : "Opponent", shown, sizeof shown);
    ImGui::TextUnformatted(shown);
    if (offer.handle[0]) {
      std::snprintf(line, sizeof line, "@%s", offer.handle);
      text(th.text_muted, line);
    }
    ImGui::Spacing();
    if (offer.queue[0]) {
      std::snprintf(line, sizeof line, "Queue: %s", offer.queue);
      text(th.text_muted, line);
    }
    if (offer.latency_ms < 0)
      std::snprintf(line, sizeof line, "Estimated latency: unknown");
    else
      std::snprintf(line, sizeof line, "Estimated latency: ~%d ms", offer.latency_ms);
    text(th.text_muted, line);
    ImGui::Spacing();
    // State 2 still waits for this player's answer, so the countdown and the two buttons belong to
    // it. In state 3 the body waits for the opponent instead.
    if (s == 2) {
      std::snprintf(line, sizeof line, "Auto-declines in %ds", offer.seconds_left);
      // The last five seconds use the warning colour: 6 is still normal, 5 is not.
      text(offer.seconds_left > 5 ? th.text : th.warning, line);
    }
  } else {
    ImGui::TextUnformatted("An opponent is ready.");
    ImGui::Spacing();
  }
  if (s == 2) {
    ImGui::Spacing();
    if (ImGui::Button("Accept", ImVec2(140, 34)) && t->answer_automatch_offer) t->answer_automatch_offer(t->user_data, 1);
    ImGui::SameLine();
    if (ImGui::Button("Decline", ImVec2(140, 34)) && t->answer_automatch_offer)
      t->answer_automatch_offer(t->user_data, 0);
    text(th.text_muted, "Declining or letting this lapse puts you on a short queue cooldown.");
  } else {
    char shown[96];
    // Without details, or with an empty name, the sentence still reads well as "Waiting for the
    // other player to accept...".
    emoji_display(details && offer.opponent[0] ? offer.opponent : "the other player", shown, sizeof shown);
    std::snprintf(line, sizeof line, "Waiting for %s to accept...", shown);
    text(eyebrow(th), line);
    ImGui::Spacing();
    text(th.text_muted, "If they decline you go back to the front of the queue, not the back.");
  }
  (void)m;
}

}  // namespace

// Draws the host prompt from top to bottom and calls create_lobby when its button is pressed. The
// fields edit the model directly, so what was typed remains after Cancel. EndPopup is reached on
// each path that got past begin_modal.
void draw_netplay_host_modal(LauncherModel* m, const LauncherTheme& th) {
  if (!begin_modal("Host Lobby", m->host_modal_open)) {
    host_create_status[0] = 0;
    return;
  }
  const VantorLauncherCNetplayCallbacks* t = table(m);
  // 1.
  text(th.text_muted, "Lobby name");
  ImGui::SetNextItemWidth(430);
  ImGui::InputText("##host_lobby_name", m->host_lobby_name, sizeof m->host_lobby_name);
  if (ImGui::IsItemEdited()) m->host_name_error[0] = 0;
  if (m->host_name_error[0]) wrapped(th.warning, m->host_name_error, 430);
  ImGui::Spacing();
  // 2, 3.
  const bool type_shown = t && t->linked_enabled && t->linked_enabled(t->user_data) != 0;
  int type = 0;
  if (type_shown) lobby_type_section(m, th, t, &type);
  max_players_section(m, th, t, type_shown, type);
  // 4.
  if (!m->host_lan && t && t->get_allow_spectators && t->set_allow_spectators) {
    // The table owns this setting. The checkbox works on a copy and writes it back only when
    // clicked.
    bool allow = t->get_allow_spectators(t->user_data) != 0;
    if (ImGui::Checkbox("Allow Spectators", &allow)) t->set_allow_spectators(t->user_data, allow ? 1 : 0);
    ImGui::SameLine();
    text(th.text_muted, "up to 4, on top of the players");
  }
  ImGui::Spacing();
  // 5, 6.
  connection_table(m, th);
  ImGui::Spacing();
  text(th.text_muted, "Password (optional)");
  ImGui::SetNextItemWidth(430);
  ImGui::InputText("##host_password", m->host_password, sizeof m->host_password, ImGuiInputTextFlags_Password);
  ImGui::Spacing();
  // 7.
  if (ImGui::Button("Cancel", ImVec2(120, 0))) {
    m->host_modal_open = 0;
    host_create_status[0] = 0;
    ImGui::CloseCurrentPopup();
  }
  // 8.
  ImGui::SameLine();
  const bool ready = m->netplay_enabled && launcher_model_netplay_disc_ready(m);
  // The button needs a valid port, an address that is not a placeholder, and netplay with a ready
  // disc. The tooltip below explains only the last of these.
  const bool enabled = join_direct_port_ok(m->host_port) && np_address_known(m->host_address) && ready;
  if (button("Create Lobby", ImVec2(150, 0), enabled)) create_lobby(m);
  // ImGui reports no hover for a disabled item unless AllowWhenDisabled is given, and this tooltip
  // is wanted exactly while the button is disabled.
  if (!ready && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
    ImGui::SetTooltip("%s", launcher_model_netplay_disc_text(m, "Mount the supported .cue dump for netplay."));
  // 9.
  if (host_create_status[0]) text(th.warning, host_create_status);
  ImGui::EndPopup();
}

// Joins a queue and reports the outcome in the status line. A null id is passed on as empty text.
// Zero from join_automatch means success and clears an older message; otherwise the matchmaking
// layer's reason is shown, or a general sentence if it has none.
void np_automatch_queue(LauncherModel* m, const char* queue_id) {
  const VantorLauncherCNetplayCallbacks* t = table(m);
  if (!t || !t->join_automatch) return;
  if (t->join_automatch(t->user_data, queue_id ? queue_id : "") == 0) {
    m->lobby_status[0] = 0;
    return;
  }
  const char* why = t->matchmaking_error ? t->matchmaking_error(t->user_data) : nullptr;
  set_status(m, why && why[0] ? why : "Could not join the automatch queue.");
}

// Handles two separate popups: the queue picker, opened by automatch_open, and "Match found",
// driven by automatch_state. The second part runs even when the picker is closed, so this must be
// called each frame for an offer to appear.
void draw_netplay_automatch_modal(LauncherModel* m, const LauncherTheme& th) {
  const VantorLauncherCNetplayCallbacks* t = table(m);
  if (!t) return;
  if (begin_modal("Automatch", m->automatch_open)) {
    // 1, 2.
    wrapped(th.text,
            "Pick a queue. The server owns these settings for the whole match -- both players agreed to them by "
            "queueing here, so neither side can change them once a pair is found.",
            460);
    ImGui::Spacing();
    const int n = t->automatch_queue_count ? t->automatch_queue_count(t->user_data) : 0;
    if (n == 0) text(th.warning, "This server has no automatch queues.");
    // 3.
    for (int i = 0; i < n && t->get_automatch_queue; ++i) {
      NetplayQueueInfo q{};
      if (!t->get_automatch_queue(t->user_data, i, &q)) continue;
      // Ends each string at its last byte before it is used as a button label, printed or sent
      // back as the queue id.
      q.id[47] = q.label[63] = q.description[127] = q.release[47] = 0;
      ImGui::PushID(i);
      if (ImGui::Button(q.label[0] ? q.label : q.id, ImVec2(280, 34))) {
        // The picker closes whether or not the queue could be joined; a failure is then read from
        // the status line of the page.
        np_automatch_queue(m, q.id);
        m->automatch_open = 0;
        ImGui::CloseCurrentPopup();
      }
      if (q.description[0]) text(th.text_muted, q.description);
      if (q.release[0]) {
        char release[64];
        std::snprintf(release, sizeof release, "Release %s", q.release);
        text(th.text_muted, release);
      }
      ImGui::Spacing();
      ImGui::PopID();
    }
    // 4.
    if (ImGui::Button("Cancel", ImVec2(120, 0))) {
      m->automatch_open = 0;
      ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
  }
  // "Match found".
  const int s = t->automatch_state ? t->automatch_state(t->user_data) : 0;
  // States other than 2 and 3 have no offer to show. The flag is reset so the next offer opens the
  // popup again, and a popup still open from an expired or settled offer is closed from inside its
  // own scope.
  if (s != 2 && s != 3) {
    m->match_found_shown = 0;
    if (ImGui::BeginPopupModal("Match found", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
      ImGui::CloseCurrentPopup();
      ImGui::EndPopup();
    }
    return;
  }
  // OpenPopup is called once per offer and not on each frame. The flag stays set from state 2 to
  // 3, so accepting keeps the same popup and only its body changes.
  if (!m->match_found_shown) {
    m->match_found_shown = 1;
    ImGui::OpenPopup("Match found");
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  }
  if (ImGui::BeginPopupModal("Match found", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
    match_found_body(m, th, t, s);
    ImGui::EndPopup();
  }
}

// Draws the report prompt for the message whose id is in the model. It closes on Cancel or after a
// successful send; a failed send keeps it open with the note and the reason intact.
void draw_netplay_report_modal(LauncherModel* m, const LauncherTheme& th) {
  if (!begin_modal("Report Message", m->report_open)) return;
  // 1.
  text(th.text_muted, "Reporting a message from");
  ImGui::SameLine(0, 5);
  char author[96];
  emoji_display(m->report_author, author, sizeof author);
  ImGui::TextUnformatted(author);
  ImGui::Spacing();
  // 2.
  if (m->report_reason < 0 || m->report_reason > 6) m->report_reason = 0;
  text(th.text_muted, "Reason");
  ImGui::SetNextItemWidth(260);
  if (imcompat::BeginCombo("##report_reason", kReasons[m->report_reason].label)) {
    for (int i = 0; i < 7; ++i)
      if (ImGui::Selectable(kReasons[i].label, i == m->report_reason)) m->report_reason = i;
    ImGui::EndCombo();
  }
  ImGui::Spacing();
  // 3, 4.
  text(th.text_muted, "Anything to add (optional)");
  ImGui::SetNextItemWidth(460);
  ImGui::InputTextWithHint("##report_note", "What happened, in a sentence", m->report_note, sizeof m->report_note);
  ImGui::Spacing();
  wrapped(th.text_muted,
          "The server already has the message and records its own copy, along with a little of the conversation "
          "around it. Nothing is sent from here except the reason and your note.",
          460);
  // 5.
  if (m->report_error[0]) {
    ImGui::Spacing();
    text(th.warning, m->report_error);
  }
  ImGui::Spacing();
  // 6.
  if (ImGui::Button("Cancel", ImVec2(120, 0))) {
    m->report_open = 0;
    ImGui::CloseCurrentPopup();
  }
  // 7.
  ImGui::SameLine();
  const VantorLauncherCNetplayCallbacks* t = table(m);
  // Sending needs a table that supports reports and a message id; without either the button is
  // disabled.
  const bool can = t && t->report_message && m->report_message_id[0];
  if (button("Send Report", ImVec2(150, 0), can)) {
    // report_message takes a list of ids with its length; this prompt passes a list of one.
    const char* ids[1] = {m->report_message_id};
    // Zero means the report was accepted. The outcome then goes to the page's status line because
    // the prompt closes, while a failure is written into the prompt itself.
    if (t->report_message(t->user_data, ids, 1, kReasons[m->report_reason].code, m->report_note) == 0) {
      m->report_open = 0;
      ImGui::CloseCurrentPopup();
      set_status(m, "Report sent to the moderation queue.");
    } else {
      copy_str(m->report_error, sizeof m->report_error, "Could not send the report. Are you still connected?");
    }
  }
  ImGui::EndPopup();
}

// Clears the one piece of state this code keeps outside the model.
void np_pages_reset_host_for_tests() { host_create_status[0] = 0; }
