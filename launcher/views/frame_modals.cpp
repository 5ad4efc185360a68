// The frame's dialogs, drawn after the footer in one fixed order. Each has a
// request flag in the model: raising it opens the dialog every frame until one
// of its buttons lowers it.
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "launcher/netplay/moderation_menu.h"
#include "launcher/netplay/netplay_pages.h"
#include "launcher/netplay_callbacks.h"
#include "launcher/shell/pick_request.h"
#include "launcher/shell/prep_job.h"
#include "launcher/shell/setup_model.h"
#include "launcher/views/file_browser.h"
#include "launcher/views/frame.h"
#include "launcher/views/imgui_compat.h"
#include "launcher/views/setup_views.h"
#include "launcher/views/toolkit.h"

namespace {

// The width of the dialogs' wrapped texts in a window large enough for it.
constexpr float kTextWidth = 460;

// Opens the popup while the flag is set, centred in the launcher window and
// fitted to it at any size (`width` wide, by default the text's width and the
// padding, or narrower when the window is); true while the modal is open.
bool begin_dialog(const char* title, bool8 flag, float width = 0) {
  // The flag stays raised while the dialog is up, so the open call is held back once ImGui has the
  // popup open. A popup that gets closed while its flag is still raised opens again on the next
  // frame.
  if (flag && !ImGui::IsPopupOpen(title)) ImGui::OpenPopup(title);
  // A width of 0 means the text width plus the padding on both sides: with a padding of 8 that is
  // 460 + 16 = 476.
  const float most = width > 0 ? width : kTextWidth + 2 * ImGui::GetStyle().WindowPadding.x;
  return begin_fitted_modal(title, ImVec2(most, 0));
}

// A text field at most `width` wide, narrower in a narrow dialog.
void field_width(float width) { ImGui::SetNextItemWidth(std::min(width, ImGui::GetContentRegionAvail().x)); }

// Ends a dialog, closing it first when its flag was lowered.
void end_dialog(bool8 flag) {
  // To be called only after begin_dialog returned true, since EndPopup must pair with a successful
  // begin. The close has to come before EndPopup, while the popup is still the current one.
  // Callers pass the flag after handling their buttons, so the press that lowers it also closes
  // the dialog in that frame.
  if (!flag) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
}

// The question and its first button come from draw_bios_question, whose true result starts the
// generate job. The other two buttons are added on the same row here, and each of the three
// answers lowers the flag.
void bios_not_ready(LauncherModel* m, const LauncherTheme& th) {
  if (!begin_dialog("BIOS not ready to Play", m->bios_not_ready_popup)) return;
  const bool first = draw_bios_question(
      m, th, 440,
      "The selected retail BIOS is not compiled into this build. Generate & rebuild with it (same disc and "
      "toolchain), switch to OpenBIOS to Play without rebuilding, or cancel and keep the current selection.",
      "Current selection", m->settings.bios_path);
  // While a job is already running the press is ignored and the dialog stays open, so a second
  // generate job is not started from here.
  if (first && !m->job_running) {
    m->bios_not_ready_popup = 0;
    lm_bios_kick_generate(m);
  }
  ImGui::SameLine();
  if (text_button("Use OpenBIOS", ImVec2(130, 32))) {
    m->bios_not_ready_popup = 0;
    launcher_model_request_bios_path(m, "");
  }
  ImGui::SameLine();
  if (text_button("Cancel", ImVec2(100, 32))) m->bios_not_ready_popup = 0;
  end_dialog(m->bios_not_ready_popup);
}

void skip_question(LauncherModel* m) {
  if (!begin_dialog("Skip the launcher on boot?", m->skip_question_open)) return;
  // The question names the file this profile keeps its settings in.
  const std::vector<FlowButton> answers = {{"Cancel", 120}, {"Skip on Boot", 140}};
  // One list serves both the text and the buttons, and flow_buttons answers with a position in it:
  // 0 is Cancel, 1 is Skip on Boot. Reordering the list means changing the tests below.
  modal_text(skip_question_text(m), answers);
  ImGui::Spacing();
  const int pressed = flow_buttons(answers);
  if (pressed == 0) m->skip_question_open = 0;
  if (pressed == 1) {
    m->settings.skip_launcher = 1;
    m->skip_question_open = 0;
  }
  end_dialog(m->skip_question_open);
}

// The field edits lobby_url in the model directly, with no working copy. That is why Cancel has to
// fetch the old value back, while Save has only to pass on what is already there.
void network_settings(LauncherModel* m, const LauncherTheme& th) {
  if (!begin_dialog("Network Settings", m->network_settings_open, 520)) return;
  ImGui::TextColored(to_imvec4(th.text_muted), "Lobby server URL");
  field_width(440);
  const bool enter = ImGui::InputText("##lobby_server_url", m->lobby_url, sizeof m->lobby_url,
                                     ImGuiInputTextFlags_EnterReturnsTrue);
  ImGui::Spacing();
  const VantorLauncherCNetplayCallbacks* t = m->netplay_enabled ? m->netplay_callbacks : nullptr;
  const bool empty = !m->lobby_url[0];
  const int pressed = flow_buttons({{"Cancel", 120}, {"Save", 120, !empty}});
  if (pressed == 0) {
    // Undoes the typing by copying the URL the netplay callbacks hold. With netplay disabled, or
    // without that callback, the field is emptied.
    copy_str(m->lobby_url, sizeof m->lobby_url, t && t->get_lobby_url ? t->get_lobby_url(t->user_data) : "");
    m->network_settings_open = 0;
  }
  const bool save = pressed == 1;
  // Enter reaches this point without the Save button, so the test for an empty URL is repeated
  // here. The callback gets the new URL before np_connect_and_list starts, and the dialog closes
  // without waiting for a result.
  if ((save || enter) && !empty) {
    if (t && t->set_lobby_url) t->set_lobby_url(t->user_data, m->lobby_url);
    np_save_network_settings(m);
    np_connect_and_list(m);
    m->network_settings_open = 0;
  }
  end_dialog(m->network_settings_open);
}

// Binds a guest port and joins `room_id`; the failure texts go to the status
// line and the prompt stays open. True when joined.
bool join_room(LauncherModel* m, const char* room_id, int room_size, const char* no_room, const char* other) {
  const VantorLauncherCNetplayCallbacks* t = m->netplay_enabled ? m->netplay_callbacks : nullptr;
  if (!t || !t->join_lobby) return false;
  char bind_to[64];
  // Fills bind_to with the local address that join_lobby needs, so it has to succeed (return 0)
  // before the join is tried.
  if (launcher_udp_prepare_guest_bind(bind_to) != 0) {
    copy_str(m->lobby_status, sizeof m->lobby_status, "No free UDP port near 7778. Try again.");
    return false;
  }
  const int r = t->join_lobby(t->user_data, room_id, m->join_password, bind_to);
  if (r != 0) {
    // -2 is a wrong password and -3 a room that was not found, worded by the caller. Any other
    // nonzero result gets the caller's general text.
    copy_str(m->lobby_status, sizeof m->lobby_status, r == -2 ? "Incorrect password." : r == -3 ? no_room : other);
    return false;
  }
  np_note_joined_room(m, room_id, room_size);
  // Clears the text of an earlier failed try, so that it does not show again the next time a
  // prompt opens.
  m->lobby_status[0] = 0;
  return true;
}

// The text is passed through "%s" so that a percent sign in it is not read as a format. A wrap
// position of 0 wraps at the right edge of the window.
void status_line(const LauncherModel* m, const LauncherTheme& th) {
  if (!m->lobby_status[0]) return;
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextColored(to_imvec4(th.warning), "%s", m->lobby_status);
  ImGui::PopTextWrapPos();
}

void join_lobby(LauncherModel* m, const LauncherTheme& th) {
  if (!begin_dialog("Join Lobby", m->join_password_open)) return;
  ImGui::TextColored(to_imvec4(th.text_muted), "Password");
  field_width(280);
  const bool enter = ImGui::InputText("##join_password", m->join_password, sizeof m->join_password,
                                      ImGuiInputTextFlags_Password | ImGuiInputTextFlags_EnterReturnsTrue);
  ImGui::Spacing();
  status_line(m, th);
  const int pressed = flow_buttons({{"Cancel", 120}, {"Join", 120}});
  if (pressed == 0) m->join_password_open = 0;
  // The status line is drawn above the buttons, so a failure text set from here shows on the next
  // frame. The flag is lowered only when join_room succeeds, which leaves the prompt open for
  // another password.
  if (pressed == 1 || enter) {
    const VantorLauncherCNetplayCallbacks* t = m->netplay_enabled ? m->netplay_callbacks : nullptr;
    NetplayLobbyInfo row{};
    // The lobby is looked up by index at the moment of the press. A negative index, a failed
    // lookup or missing callbacks all end in the "no longer available" text.
    if (t && t->get_lobby && m->selected_lobby >= 0 && t->get_lobby(t->user_data, m->selected_lobby, &row)) {
      // Guarantees a terminated string of at most 39 characters before the id is used as one.
      row.id[39] = 0;
      if (join_room(m, row.id, row.room_size, "No LAN/Direct IP lobby at that address.", "Could not join lobby."))
        m->join_password_open = 0;
    } else {
      copy_str(m->lobby_status, sizeof m->lobby_status, "Selected lobby is no longer available.");
    }
  }
  end_dialog(m->join_password_open);
}

void join_direct(LauncherModel* m, const LauncherTheme& th) {
  if (!begin_dialog("Join Direct", m->join_direct_open)) return;
  modal_text(
      "Join a LAN/Direct IP lobby by IP (or pick a LAN row from the lobby list after Refresh \xE2\x80\x94 hosts "
      "announce via UDP broadcast). The host must create with LAN/Direct IP Only checked and keep the waiting room "
      "open. Use their LAN IP on the same network, or their Public IP with UDP port-forwarded to the host PC. "
      "Online (Pelq) lobbies: join from the server list instead.",
      {});
  ImGui::Spacing();
  field_width(280);
  ImGui::InputText("Host IP", m->direct_host, sizeof m->direct_host);
  field_width(160);
  // ImGui's decimal filter also lets through characters such as '.', '+' and '-', so
  // join_direct_port_ok still has to check the text.
  ImGui::InputText("Port", m->direct_port, sizeof m->direct_port, ImGuiInputTextFlags_CharsDecimal);
  field_width(280);
  ImGui::InputText("Password (optional)", m->join_password, sizeof m->join_password, ImGuiInputTextFlags_Password);
  ImGui::Spacing();
  status_line(m, th);
  const bool ok = m->direct_host[0] && join_direct_port_ok(m->direct_port);
  const int pressed = flow_buttons({{"Cancel", 120}, {"Join Direct", 140, ok}});
  if (pressed == 0) m->join_direct_open = 0;
  if (pressed == 1) {
    char room[96];
    // Builds the room id from the two fields: host "pc1" and port "7778" give "lan:pc1:7778".
    // There is no list row to take a room size from, so 0 is passed for it.
    std::snprintf(room, sizeof room, "lan:%s:%s", m->direct_host, m->direct_port);
    if (join_room(m, room, 0,
                  "No response from that IP:port. Check the host is in the LAN waiting room, UDP is forwarded, "
                  "and the firewall allows the game port.",
                  "Could not join (lobby full, already started, or game/version mismatch)."))
      m->join_direct_open = 0;
  }
  end_dialog(m->join_direct_open);
}

void restore_question(LauncherModel* m) {
  if (!begin_dialog("Restore default settings?", m->restore_question_open)) return;
  const std::vector<FlowButton> answers = {{"Cancel", 120}, {"Restore Defaults", 150}};
  modal_text(
      "This resets display, audio, controller, and launcher choices. Your selected ROM, SRAM, and save states are "
      "not changed.",
      answers);
  ImGui::Spacing();
  const int pressed = flow_buttons(answers);
  if (pressed == 0) m->restore_question_open = 0;
  if (pressed == 1) {
    // Without default settings in the model this call changes nothing, and the dialog closes all
    // the same.
    restore_default_settings(m);
    m->restore_question_open = 0;
  }
  end_dialog(m->restore_question_open);
}

}  // namespace

// Both texts are string literals, so the caller has nothing to free and may keep the pointer.
const char* skip_question_text(const LauncherModel* m) {
  return m->settings_file_supported
             ? "The launcher will no longer appear - the game boots straight in. Run with \"--launcher\" or set "
               "\"SkipLauncher = 0\" in config.ini to bring it back."
             : "The launcher will no longer appear - the game boots straight in. Run with \"--launcher\" or set "
               "\"skip_launcher = 0\" in settings.ini to bring it back.";
}

// Accepts digits only, with a value from 1 to 65535: "7778" and "007778" pass, while "", "0",
// "+80" and "70000" fail. The limit is tested after every digit, so value never exceeds 655359 and
// a long run of digits cannot overflow it.
bool join_direct_port_ok(const char* port) {
  if (!port || !port[0]) return false;
  long value = 0;
  for (const char* c = port; *c; ++c) {
    if (*c < '0' || *c > '9') return false;
    value = value * 10 + (*c - '0');
    if (value > 65535) return false;
  }
  return value >= 1;
}

// Replaces the whole settings struct in the model, then brings three fields back to values the
// launcher offers, since the defaults may hold others. A depth of 75 becomes 50, an interval of 10
// becomes 15, and a run-ahead of 7 becomes 4. Nothing is written to disk here.
void restore_default_settings(LauncherModel* m) {
  if (!m->has_default_settings) return;
  LauncherSettings& s = m->settings;
  s = m->default_settings;
  const int d = s.rewind_depth;
  if (d != 50 && d != 100 && d != 150 && d != 200) s.rewind_depth = 50;
  // 30 is on the interval cycler and kept by the model's start-up as well.
  const int i = s.rewind_interval;
  if (i != 1 && i != 4 && i != 8 && i != 12 && i != 15 && i != 30) s.rewind_interval = 15;
  if (s.run_ahead < 0) s.run_ahead = 0;
  if (s.run_ahead > 4) s.run_ahead = 4;
}

// Runs once per frame. The dialogs defined above return at once while they are closed, so they can
// be called without a test here.
void draw_frame_modals(LauncherModel* m, const LauncherTheme& th) {
  draw_setup_wizard_modal(m, th);
  draw_bios_confirm_modal(m, th);
  bios_not_ready(m, th);
  // "Optimize FMV Playback?" needs a training hook no cartridge build has:
  // a request is dropped.
  m->fmv_optimize_requested = 0;
  // An embedded picker is drawn elsewhere, so only one that is not embedded opens this modal. The
  // popup id must be the same in all three places.
  if (g_picker.open && !g_picker.embedded && !ImGui::IsPopupOpen("##builtin_picker_modal"))
    ImGui::OpenPopup("##builtin_picker_modal");
  if (begin_fitted_modal("##builtin_picker_modal", ImVec2(720, 0))) {
    draw_builtin_rom_picker_contents(m, th, true);
    ImGui::EndPopup();
  }
  skip_question(m);
  draw_netplay_player_modal(m, th);
  network_settings(m, th);
  draw_netplay_host_modal(m, th);
  join_lobby(m, th);
  join_direct(m, th);
  draw_netplay_automatch_modal(m, th);
  draw_moderation_window(m, th);
  draw_netplay_report_modal(m, th);
  restore_question(m);
}
