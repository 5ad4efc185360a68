// What the match runs with, apart from the seats: the MATCH SETTINGS section
// of the Lobby Settings window, the "Lobby Mods" window (the host's plan from
// the local mod provider, a guest's view of it with downloads from the host),
// the mod files the local player still has to select, the labels of a
// member's file list, the game picker and the header's mods label.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/netplay/lobby_views.h"
#include "launcher/netplay/np_page_kit.h"
#include "launcher/shell/mod_commit_job.h"
#include "launcher/shell/pick_request.h"
#include "launcher/views/imgui_compat.h"
#include "launcher/views/mod_options.h"
#include "launcher/views/mod_pages.h"
#include "launcher/views/mod_resources.h"

using npkit::text;
using npkit::wrapped;

// While false, the host's next draw of the match settings loads them from the callbacks; from then
// on the host's values in the model stand.
bool g_lobby_settings_synced = false;

namespace {

// A null or empty media noun falls back to "ROM".
const char* noun(const LauncherModel* m) { return m->media_noun && m->media_noun[0] ? m->media_noun : "ROM"; }

// Empty pieces are dropped, so "a,,b" gives a and b, and a null or empty string gives an empty
// list.
std::vector<std::string> split(const char* s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  for (const char* p = s ? s : ""; ; ++p) {
    // The terminator is handled like a separator so that the last piece is stored before the loop
    // ends.
    if (*p == sep || !*p) {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
      if (!*p) break;
    } else {
      cur += *p;
    }
  }
  return out;
}

// The click does nothing; the text shows on hover. The part of `id` after ## is not drawn, which
// leaves a "?" on the button. Inside a disabled block the hover test fails, so the tip appears
// only while the controls are enabled.
void help_button(const char* id, const char* tip) {
  ImGui::SameLine();
  const float h = ImGui::GetFrameHeight();
  ImGui::Button(id, ImVec2(h, h));
  if (ImGui::IsItemHovered()) {
    ImGui::BeginTooltip();
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 360);
    ImGui::TextUnformatted(tip);
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
  }
}

// Describes the item drawn just before the call, so it must follow that item directly. The flag
// lets guests read the tips although their controls are disabled.
void wrapped_tooltip(const char* tip) {
  if (!ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) return;
  ImGui::BeginTooltip();
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 360);
  ImGui::TextUnformatted(tip);
  ImGui::PopTextWrapPos();
  ImGui::EndTooltip();
}

// An integer field clamped to lo..hi, stored and sent on every edit and once
// more when it loses focus after one.
void frames_field(const char* id, int32_t* value, int lo, int hi, bool enabled, void (*send)(void*, int), void* ud) {
  ImGui::SameLine();
  ImGui::SetNextItemWidth(140);
  if (!enabled) ImGui::BeginDisabled();
  // The edit goes into a copy, so an out-of-range number never reaches the model: with 2 to 20, a
  // typed 35 is stored and sent as 20.
  int v = *value;
  const bool edited = ImGui::InputInt(id, &v, 1, 1);
  if (!enabled) ImGui::EndDisabled();
  // A disabled field shows the value but neither stores nor sends it.
  if (!enabled) return;
  if (edited) {
    *value = std::clamp(v, lo, hi);
    if (send) send(ud, *value);
  }
  // Refers to the InputInt above, so no other item may be drawn in between.
  if (ImGui::IsItemDeactivatedAfterEdit()) {
    *value = std::clamp(int(*value), lo, hi);
    if (send) send(ud, *value);
  }
}

bool picker_open() { return g_picker.open; }

}  // namespace

// Guests get the same controls inside a disabled block, and the writes also test is_host. `np`
// must not be null, but its callbacks may be; a setting whose getter is absent keeps the model's
// value.
void draw_lobby_match_settings(LauncherModel* m, const LauncherTheme& th, const VantorLauncherCNetplayCallbacks* np,
                               bool is_host) {
  void* ud = np->user_data;
  // 1.
  text(npkit::eyebrow(th), "MATCH SETTINGS");
  if (!is_host) {
    ImGui::SameLine(0, 0);
    text(th.text_muted, " (set by the host)");
  }
  ImGui::Dummy(ImVec2(0, 4));
  // 2.
  if (!is_host || !g_lobby_settings_synced) {
    // Guests reach this on each draw and so follow the host's changes, while the host passes once
    // per sync, so that its edits in the model are not overwritten by a later read.
    if (np->get_input_delay) m->input_delay = np->get_input_delay(ud);
    // Uses the same limits as the edit field below, so a value from the callback cannot start
    // outside them.
    m->input_delay = std::clamp(int(m->input_delay), 2, 20);
    if (np->get_input_prediction) m->input_prediction = np->get_input_prediction(ud);
    m->input_prediction = std::clamp(int(m->input_prediction), 2, 16);
    if (np->get_rollback) m->rollback = np->get_rollback(ud) != 0;
    // On a LAN lobby both flags are cleared without asking the callbacks.
    if (m->lobby_is_lan) {
      m->lobby_flag_a = m->lobby_flag_b = 0;
    } else {
      if (np->get_lobby_flag_a) m->lobby_flag_a = np->get_lobby_flag_a(ud) != 0;
      if (np->get_lobby_flag_b) m->lobby_flag_b = np->get_lobby_flag_b(ud) != 0;
    }
    g_lobby_settings_synced = true;
  }
  // 3.
  if (!is_host) ImGui::BeginDisabled();
  // 4.
  if (np->connection_type_count && np->connection_type_name && np->get_connection_type) {
    const int count = np->connection_type_count(ud);
    if (count > 0) {
      const int current = np->get_connection_type(ud);
      // This text remains when the current id matches none of the listed types.
      std::string preview = "Unsupported connection type";
      for (int i = 0; i < count; ++i) {
        // Reset for each entry, so that one whose callback leaves the id alone does not inherit
        // the id of the entry before.
        int id = -1;
        const char* name = np->connection_type_name(ud, i, &id);
        if (id == current) preview = name ? name : "";
      }
      if (imcompat::BeginCombo("Connection type", preview.c_str())) {
        for (int i = 0; i < count; ++i) {
          int id = -1;
          const char* name = np->connection_type_name(ud, i, &id);
          // Keeps entries with equal or empty names apart for ImGui.
          ImGui::PushID(i);
          if (ImGui::Selectable(name ? name : "", id == current) && is_host && np->set_connection_type)
            np->set_connection_type(ud, id);
          ImGui::PopID();
        }
        ImGui::EndCombo();
      }
    }
  }
  // 5.
  ImGui::TextUnformatted("Manual Input Delay");
  ImGui::SameLine();
  text(th.text_muted, "(frames)");
  ImGui::SameLine();
  // The checkbox works on a copy, and only the host's click is written back. The flag is stored in
  // the model alone; the number beside it is what goes out through a callback.
  bool manual = m->manual_input_delay;
  if (ImGui::Checkbox("##manual_input_delay", &manual) && is_host) m->manual_input_delay = manual;
  wrapped_tooltip(
      "Off (default): at match start the host sets input delay from the highest peer latency in the lobby.\n\nOn: "
      "use the frame value to the right for every player.");
  // Editable only for the host with the manual box ticked; otherwise the number is shown greyed.
  frames_field("##lobby_input_delay", &m->input_delay, 2, 20, is_host && m->manual_input_delay, np->set_input_delay,
               ud);
  help_button("?##input_delay_help",
              "Committed input delay D (send lead / buffer).\n\nWith rollback (Disable Rollback off), auto D from max "
              "peer RTT (\xC2\xA7" "59/\xC2\xA7" "60 WAN-aware):\n  0\xE2\x80\x93" "50 ms \xE2\x86\x92 4, 50\xE2\x80\x93"
              "80 \xE2\x86\x92 5, 80\xE2\x80\x93" "120 \xE2\x86\x92 7,\n  120\xE2\x80\x93" "160 \xE2\x86\x92 8, "
              "160\xE2\x80\x93" "200 \xE2\x86\x92 9, 200+ \xE2\x86\x92 10.\nForced TURN floors at 6 (lobby RTT "
              "underestimates the relay path).\n\nWith delay-sync (Disable Rollback on), auto D covers one-way RTT at "
              "60 Hz plus a 3-frame jitter pad:\n  D = ceil(RTT_ms / 33.3) + 3  (min 3, max 20)\n\nToo low stalls when "
              "packets arrive late. Too high adds input lag for everyone.");
  // 6.
  ImGui::Dummy(ImVec2(0, 4));
  // Read once, so the BeginDisabled here and the EndDisabled further down stay paired even if a
  // callback changes the model in between. For a guest this block nests inside the outer disabled
  // one.
  const bool rollback = m->rollback;
  if (!rollback) ImGui::BeginDisabled();
  ImGui::TextUnformatted("Manual Input Prediction");
  ImGui::SameLine();
  text(th.text_muted, "(frames)");
  ImGui::SameLine();
  bool manual_p = m->manual_input_prediction;
  if (ImGui::Checkbox("##manual_input_prediction", &manual_p) && is_host && rollback)
    m->manual_input_prediction = manual_p;
  wrapped_tooltip(
      "Rollback invent runway P. Off (default): host sets P from peer RTT at match start. On: use the frame value to "
      "the right.\n\nLocked when Disable Rollback is on (delay-sync).");
  frames_field("##lobby_input_prediction", &m->input_prediction, 2, 16,
               is_host && rollback && m->manual_input_prediction, np->set_input_prediction, ud);
  help_button("?##input_prediction_help",
              "How far ahead of the remote tip a peer may invent hold-last inputs before stalling (phase_lock).\n\n"
              "Tip: prediction should be 4 + delay.\n\nAuto (checkbox off): P = 4 + D (clamped 6..16).\nManual: keep "
              "the same relationship unless you are deliberately tuning.\n\nOutside this window the fast peer freezes "
              "until the buffer refills; sustained freezes raise delay.");
  if (!rollback) ImGui::EndDisabled();
  // 7.
  const bool psx = lobby_profile_is_psx(m);
  // Pads may be analog when each player picks a mode or the default mode is
  // not the digital one (2).
  const int players = std::clamp(int(m->players), 1, 8);
  const bool analog = m->pad_type_from_profile || m->default_pad_type != 2;
  // With one or two players, or with digital pads for everyone, the option is not drawn.
  if (psx && players > 2 && analog) {
    // The callback's value wins over the stored setting, which is used only when there is no
    // getter. A change is written to both.
    bool on = np->get_multitap_analog ? np->get_multitap_analog(ud) != 0 : m->settings.multitap_analog != 0;
    if (ImGui::Checkbox("Multitap analog (hack)", &on) && is_host) {
      m->settings.multitap_analog = on;
      if (np->set_multitap_analog) np->set_multitap_analog(ud, on);
    }
    wrapped_tooltip(
        "Host-enforced DualShock sticks on multitap tap seats for this match (match_caps.multitap_analog). Off = "
        "faithful digital taps. Peers apply the host setting at launch.");
  }
  // Closes the disabled block opened for guests before the connection type.
  if (!is_host) ImGui::EndDisabled();
  ImGui::Spacing();
}

namespace {

// The host's plan: the provider's listed features with their switches and options.
void host_mod_list(LauncherModel* m, const LauncherTheme& th, const VantorLauncherCNetplayCallbacks* np) {
  // Not checked for null here: draw_lobby_mods_popup returns before this when there is no
  // provider.
  const VantorLauncherCModProvider* p = m->mod_provider;
  ImGui::BeginChild("##lobby_mod_list", ImVec2(520, 300), true);
  // If either callback is absent the list counts as empty and the message at the end is shown.
  const int n = p->feature_count && p->feature_get ? p->feature_count(p->user_data) : 0;
  int shown = 0;
  for (int i = 0; i < n; ++i) {
    VantorLauncherCModFeature f{};
    if (!p->feature_get(p->user_data, i, &f) || !mod_feature_listed(p, f)) continue;
    ++shown;
    // The checkbox label is the same in each row, so the package and feature ids together make it
    // unique. Ids taken from the feature rather than the row number also survive a change in
    // order.
    ImGui::PushID(f.package_id);
    ImGui::PushID(f.id);
    bool on = f.enabled != 0;
    if (ImGui::Checkbox("##en", &on)) {
      // The lobby hears of a new plan only when the change was accepted. Updating `f` then makes
      // the options below appear or vanish in this same frame; after a refusal the next frame
      // reads the old state again.
      if (change_mod_feature(m, f, on)) {
        if (np->mod_plan_changed) np->mod_plan_changed(np->user_data);
        f.enabled = on;
      }
    }
    if (f.attention) {
      ImGui::SameLine();
      text(th.warning, "!");
      if (ImGui::IsItemHovered()) {
        ImGui::BeginTooltip();
        ImGui::TextUnformatted(f.status);
        ImGui::EndTooltip();
      }
    }
    ImGui::SameLine();
    ImGui::TextUnformatted(f.name);
    // Shows package name and version, or package id and version when there is no name, and nothing
    // when both name and version are empty.
    char origin[256] = {};
    if (f.package_name[0])
      std::snprintf(origin, sizeof origin, "(%s %s)", f.package_name, f.version);
    else if (f.version[0])
      std::snprintf(origin, sizeof origin, "(%s %s)", f.package_id, f.version);
    if (origin[0]) {
      ImGui::SameLine();
      text(th.text_muted, origin);
    }
    if (f.enabled && p->option_get && p->feature_set) {
      ImGui::Indent(24);
      // The provider gives no option count, so indexes are tried until one is refused, with 64 as
      // the upper bound.
      for (int k = 0; k < 64; ++k) {
        VantorLauncherCModOption o{};
        if (!p->option_get(p->user_data, f.package_id, f.id, k, &o)) break;
        ImGui::PushID(k);
        draw_mod_feature_option(m, f, o);
        ImGui::PopID();
      }
      ImGui::Unindent(24);
    }
    ImGui::Separator();
    ImGui::PopID();
    ImGui::PopID();
  }
  // Counts drawn rows, not provider entries, so the message also appears when all features are
  // unlisted.
  if (!shown) text(th.text_muted, "No mod features installed.");
  ImGui::EndChild();
}

// A square of the row's height at the row's right end.
ImVec2 square_at_right(float h) {
  // The content region is measured in window coordinates, as SetCursorPos expects.
  const float x = ImGui::GetWindowContentRegionMax().x - h;
  return ImVec2(x, ImGui::GetCursorPosY());
}

// Draws one row per mod of the host's plan, then a summary with the download controls. The rows
// also find out whether some mod needs another disc image, which decides what the summary offers.
void guest_plan(LauncherModel* m, const LauncherTheme& th, const VantorLauncherCNetplayCallbacks* np) {
  void* ud = np->user_data;
  const VantorLauncherCModProvider* p = m->mod_provider;
  const int n = np->lobby_mod_count ? np->lobby_mod_count(ud) : 0;
  const int missing = np->missing_mod_count ? np->missing_mod_count(ud) : 0;
  // 0 to 99 means a download is running; other values, including the -1 used without a callback,
  // mean none is.
  const int progress = np->mod_download_progress ? np->mod_download_progress(ud) : -1;
  // Without the query, downloading counts as supported.
  const bool can_download = np->mod_download_supported ? np->mod_download_supported(ud) != 0 : true;
  bool other_image = false;
  ImGui::BeginChild("##lobby_plan_list", ImVec2(520, 260), true);
  if (n <= 0) text(th.text_muted, "The host has not enabled any mods \xE2\x80\x94 vanilla match.");
  for (int i = 0; i < n && np->get_lobby_mod; ++i) {
    NetplayLobbyMod mod{};
    if (!np->get_lobby_mod(ud, i, &mod)) continue;
    // The callback fills fixed-size arrays, so each is terminated before it is read as a string.
    mod.name[sizeof mod.name - 1] = mod.version[sizeof mod.version - 1] = mod.status[sizeof mod.status - 1] = 0;
    mod.package_id[sizeof mod.package_id - 1] = mod.host_runs[sizeof mod.host_runs - 1] = 0;
    // The reason is recognised by the word "image" in the status text, so a change to that wording
    // changes which advice is shown below.
    if (!mod.installed && std::strstr(mod.status, "image")) other_image = true;
    // Hides installed packages that the provider does not list; a mod not yet installed is still
    // shown, since the player has to act on it.
    if (mod.installed && !launcher_mod_package_listed(p, mod.package_id)) continue;
    ImGui::PushID(i);
    // Height and start of the row are kept because the arrow is placed by hand and the cursor must
    // later continue below the row.
    const float row_h = ImGui::GetTextLineHeight() + 4;
    const float row_y = ImGui::GetCursorPosY();
    if (mod.installed)
      text(npkit::good(th), "OK");
    else
      text(th.warning, "--");
    ImGui::SameLine();
    ImGui::TextUnformatted(mod.name);
    const int entry = np->mod_entry_progress ? np->mod_entry_progress(ud, i) : -1;
    const char* sep = "";
    const char* state = "";
    // A failed download takes precedence over the host's status text, and that over the plain "not
    // installed".
    if (entry == -2) {
      sep = "  \xE2\x80\x94 ";
      state = "download failed";
    } else if (mod.status[0]) {
      sep = "  \xE2\x80\x94 ";
      state = mod.status;
    } else if (!mod.installed) {
      sep = "  \xE2\x80\x94 ";
      state = "not installed";
    }
    char detail[320];
    // For version 1.2 of a mod that is not installed this gives "1.2", a dash and "not installed",
    // with "[built-in]" added for a built-in one.
    std::snprintf(detail, sizeof detail, "%s%s%s%s", mod.version, sep, state, mod.built_in ? "  [built-in]" : "");
    ImGui::SameLine();
    text(th.text_muted, detail);
    // Goes back to the row's own line, so the arrow column stays aligned however long the name and
    // details are.
    ImGui::SetCursorPos(ImVec2(square_at_right(row_h).x, row_y));
    char tip[320];
    // 45 fills the square to 0.45. The empty overlay text keeps ImGui from printing a percentage
    // into so small a bar.
    if (entry >= 0 && entry <= 99) {
      ImGui::ProgressBar(entry / 100.0f, ImVec2(row_h, row_h), "");
      if (ImGui::IsItemHovered()) ImGui::SetTooltip("Downloading\xE2\x80\xA6 %d%%", entry);
    } else if (can_download) {
      // The button supplies only the click area; the arrow is painted over it so that its colour
      // can follow the hover state.
      const bool clicked = ImGui::InvisibleButton("##get", ImVec2(row_h, row_h));
      const bool hovered = ImGui::IsItemHovered();
      const ImVec2 a = ImGui::GetItemRectMin();
      ImGui::GetWindowDrawList()->AddText(ImVec2(a.x + 3, a.y + 2),
                                          ImGui::GetColorU32(to_imvec4(hovered ? th.accent : th.text)),
                                          "\xE2\x86\x93");
      if (hovered) {
        if (mod.installed)
          std::snprintf(tip, sizeof tip,
                        "Get %s %s from the host again (replaces your copy \xE2\x80\x94 use this if the mod is not "
                        "working)",
                        mod.name, mod.version);
        else
          std::snprintf(tip, sizeof tip, "Download %s %s from the host", mod.name, mod.version);
        ImGui::SetTooltip("%s", tip);
      }
      if (clicked) {
        // `i` is the index in the host's plan, not the number of the drawn row, because rows can
        // be skipped. A result of 0 clears the old message, -2 means a download is already
        // running, and the rest, including an absent callback, is reported as a failed start.
        // draw_lobby_mods_popup shows the message under the list.
        const int r = np->download_mod ? np->download_mod(ud, i) : -1;
        if (r == -2)
          std::snprintf(m->mod_status, sizeof m->mod_status, "Already downloading \xE2\x80\x94 let it finish, then get %s.",
                        mod.name);
        else if (r != 0)
          std::snprintf(m->mod_status, sizeof m->mod_status, "Could not start the download for %s.", mod.name);
        else
          m->mod_status[0] = 0;
      }
    } else {
      // Takes the same space as the button, so the greyed arrow can still show its tooltip.
      ImGui::Dummy(ImVec2(row_h, row_h));
      const ImVec2 a = ImGui::GetItemRectMin();
      ImGui::GetWindowDrawList()->AddText(ImVec2(a.x + 3, a.y + 2), ImGui::GetColorU32(to_imvec4(th.border)),
                                          "\xE2\x86\x93");
      if (ImGui::IsItemHovered()) {
        std::snprintf(tip, sizeof tip, "%s %s cannot be downloaded from the host in this build", mod.name, mod.version);
        ImGui::SetTooltip("%s", tip);
      }
    }
    // Sets the next line explicitly, since the hand-placed square would otherwise decide where it
    // begins.
    ImGui::SetCursorPosY(row_y + row_h + ImGui::GetStyle().ItemSpacing.y);
    if (mod.host_runs[0]) {
      ImGui::Indent(24);
      // One entry per line; split drops blank lines.
      for (const std::string& line : split(mod.host_runs, '\n')) {
        const std::string shown = "host runs: " + line;
        wrapped(th.text_muted, shown.c_str(), 460);
      }
      ImGui::Unindent(24);
    }
    ImGui::PopID();
  }
  ImGui::EndChild();
  // 5.
  char line[320];
  // This count comes from its own callback, so mods hidden or skipped in the rows do not change
  // it.
  if (missing > 0) {
    ImGui::Spacing();
    std::snprintf(line, sizeof line, "%d mod(s) unavailable. The match cannot start until they are.", missing);
    wrapped(th.warning, line, 520);
    // Tested before the download controls, which are left out here because fetching the mod would
    // not change the player's disc image.
    if (other_image) {
      wrapped(th.warning,
              "One or more mods target a different dump of this game than yours. Downloading will not help \xE2\x80\x94 "
              "the host and you need the same disc image.",
              520);
    } else if (can_download) {
      std::snprintf(line, sizeof line,
                    "Download All fetches the %d missing mod(s) one after another; the arrow beside a row fetches just "
                    "that one. Downloading runs the host's code on your machine \xE2\x80\x94 only accept mods from a "
                    "host you trust.",
                    missing);
      wrapped(th.text_muted, line, 520);
      // While a download runs, the bar and Cancel replace the button, so a second one cannot be
      // started from here.
      if (progress >= 0 && progress <= 99) {
        ImGui::ProgressBar(progress / 100.0f, ImVec2(320, 0));
        ImGui::SameLine();
        if (ImGui::Button("Cancel", ImVec2(100, 0)) && np->cancel_mod_downloads) np->cancel_mod_downloads(ud);
      } else if (ImGui::Button(missing == 1 ? "Download" : "Download All", ImVec2(200, 0))) {
        // Without the callback the result is -1 and the same message appears as for a refused
        // start.
        const int r = np->download_all_mods ? np->download_all_mods(ud) : -1;
        if (r != 0)
          copy_str(m->mod_status, sizeof m->mod_status,
                   "The download did not start. Leave and re-join to be offered these mods, or install them yourself.");
        else
          m->mod_status[0] = 0;
      }
    } else {
      wrapped(th.text_muted,
              "This build cannot download mods from the host yet. Install them yourself to play. You can stay in the "
              "lobby \xE2\x80\x94 the match simply will not start until every player has them.",
              520);
    }
  } else if (n > 0) {
    ImGui::Spacing();
    text(npkit::good(th), "You have every mod this lobby needs.");
  }
  // 6.
  char err[257] = {};
  // Only 256 of the 257 bytes are offered, so the last one is left for the terminator set below.
  if (np->mod_transfer_error && np->mod_transfer_error(ud, err, 256) && err[0]) {
    err[256] = 0;
    const std::string shown = std::string("Transfer failed: ") + err;
    wrapped(th.warning, shown.c_str(), 520);
  }
}

}  // namespace

void draw_lobby_mods_popup(LauncherModel* m, const LauncherTheme& th, const VantorLauncherCNetplayCallbacks* np,
                           bool is_host) {
  // 1.
  if (!m->mod_provider) return;
  // The request waits while the file picker or another popup is open. lobby_mods_open stays set,
  // so the window opens on a later frame once they are gone.
  if (m->lobby_mods_open && !picker_open() && lobby_no_popup_open()) {
    ImGui::OpenPopup("Lobby Mods");
    // Applies to the next window begun, so it must come right before BeginPopupModal. It runs only
    // on the opening frame and centres the window then.
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  }
  bool open = true;
  // A false return with `open` cleared means the title bar's close box was used; the request is
  // dropped, or the window would open again on the next frame. When `open` is still true the popup
  // is merely not showing, and the request is kept.
  if (!ImGui::BeginPopupModal("Lobby Mods", &open, ImGuiWindowFlags_AlwaysAutoResize)) {
    if (!open) m->lobby_mods_open = 0;
    return;
  }
  // 2.
  wrapped(th.text_muted,
          is_host ? "Everyone in this lobby runs the mods you pick here."
                  : "The host picks this lobby's mods. You will run this set when the match starts.",
          520);
  ImGui::Spacing();
  // 3.-6.
  if (is_host)
    host_mod_list(m, th, np);
  else
    guest_plan(m, th, np);
  // 7.
  if (m->mod_status[0]) wrapped(th.warning, m->mod_status, 520);
  ImGui::Spacing();
  // Other code can close the window by clearing lobby_mods_open, which is noticed here on the next
  // draw.
  if (ImGui::Button("Close", ImVec2(120, 0)) || !open || !m->lobby_mods_open) {
    m->lobby_mods_open = 0;
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}

// Walks the lobby's mods, the features named for each and the resources those need, and collects
// required ones that the provider does not report as ok. A null argument or absent callback gives
// an empty list.
std::vector<LobbyMissingFile> lobby_local_missing_files(LauncherModel* m, const VantorLauncherCNetplayCallbacks* np) {
  std::vector<LobbyMissingFile> out;
  const VantorLauncherCModProvider* p = m ? m->mod_provider : nullptr;
  if (!np || !np->lobby_mod_count || !np->get_lobby_mod || !p || !p->resource_count || !p->resource_get) return out;
  const int n = np->lobby_mod_count(np->user_data);
  for (int i = 0; i < n; ++i) {
    NetplayLobbyMod mod{};
    // Mods not installed here are passed over.
    if (!np->get_lobby_mod(np->user_data, i, &mod) || !mod.installed) continue;
    mod.package_id[sizeof mod.package_id - 1] = mod.name[sizeof mod.name - 1] = 0;
    mod.features[sizeof mod.features - 1] = 0;
    for (const std::string& feature : split(mod.features, ',')) {
      const int count = p->resource_count(p->user_data, mod.package_id, feature.c_str());
      for (int j = 0; j < count; ++j) {
        VantorLauncherCModResource r{};
        if (!p->resource_get(p->user_data, mod.package_id, feature.c_str(), j, &r)) continue;
        if (!r.required || r.ok) continue;
        r.label[sizeof r.label - 1] = 0;
        // Files are told apart by label alone: when two features ask for the same label, only the
        // first is kept, along with its package, feature and mod name.
        const bool seen = std::any_of(out.begin(), out.end(), [&](const LobbyMissingFile& e) {
          return std::strcmp(e.resource.label, r.label) == 0;
        });
        if (!seen) out.push_back({mod.package_id, feature, mod.name, r});
      }
    }
  }
  return out;
}

// Turns a list such as "pack/hd;pack/sound" into text for display. If hd requires a file labelled
// "Textures" and nothing is known here about sound, the result is "Textures, sound". Repeated
// labels appear once, in order of first use.
std::string lobby_files_labels(const LauncherModel* m, const char* list) {
  std::vector<std::string> labels;
  const VantorLauncherCModProvider* p = m ? m->mod_provider : nullptr;
  auto add = [&](const std::string& label) {
    if (std::find(labels.begin(), labels.end(), label) == labels.end()) labels.push_back(label);
  };
  for (const std::string& token : split(list, ';')) {
    const size_t slash = token.find('/');
    // A token without a slash is dropped. Only the first slash separates, so "a/b/c" is package a
    // with feature b/c.
    if (slash == std::string::npos) continue;
    const std::string package = token.substr(0, slash), feature = token.substr(slash + 1);
    bool any = false;
    if (p && p->resource_count && p->resource_get) {
      const int count = p->resource_count(p->user_data, package.c_str(), feature.c_str());
      for (int j = 0; j < count; ++j) {
        VantorLauncherCModResource r{};
        // Whether the file is ok on this machine is not tested, since the list describes a lobby
        // member rather than the local player.
        if (!p->resource_get(p->user_data, package.c_str(), feature.c_str(), j, &r) || !r.required) continue;
        r.label[sizeof r.label - 1] = 0;
        add(r.label);
        any = true;
      }
    }
    // Falls back to the feature's id when the local provider knows no required file for it.
    if (!any) add(feature);
  }
  std::string out;
  for (const std::string& l : labels) out += (out.empty() ? "" : ", ") + l;
  return out;
}

// File patterns come from the model's content settings first, then from the game profile.
// Patterns, count and label are taken from the same source; with neither, the picker gets null and
// 0.
void lobby_pick_game_rom(LauncherModel* m) {
  char title[96];
  std::snprintf(title, sizeof title, "Select %s", noun(m));
  const char* const* patterns = nullptr;
  int count = 0;
  const char* label = nullptr;
  if (m->content_patterns && m->content_pattern_count > 0) {
    patterns = m->content_patterns;
    count = m->content_pattern_count;
    label = m->content_filter_label;
  } else if (m->profile && m->profile->file_patterns && m->profile->file_pattern_count > 0) {
    patterns = m->profile->file_patterns;
    count = m->profile->file_pattern_count;
    label = m->profile->file_filter_label;
  }
  request_rom_picker(m, title, patterns, count, label, false);
}

// Counts the features that are both enabled and listed, and keeps the name of the first.
void lobby_mods_label(const LauncherModel* m, char* out, size_t size) {
  const VantorLauncherCModProvider* p = m->mod_provider;
  if (!p) {
    copy_str(out, size, "LOBBY");
    return;
  }
  // A provider without these callbacks counts as having no features, which gives the vanilla
  // label.
  const int n = p->feature_count && p->feature_get ? p->feature_count(p->user_data) : 0;
  int counted = 0;
  char first[128] = {};
  for (int i = 0; i < n; ++i) {
    VantorLauncherCModFeature f{};
    if (!p->feature_get(p->user_data, i, &f) || !f.enabled || !mod_feature_listed(p, f)) continue;
    // The old count is tested, so only the first match stores its name. Three matches starting
    // with A give "Mods: A +2 more".
    if (!counted++) copy_str(first, sizeof first, f.name);
  }
  if (counted == 0)
    copy_str(out, size, "Mods: vanilla match");
  else if (counted == 1)
    std::snprintf(out, size, "Mods: %s", first);
  else
    std::snprintf(out, size, "Mods: %s +%d more", first, counted - 1);
}
