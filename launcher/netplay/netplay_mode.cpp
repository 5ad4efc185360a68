// The way into netplay: the mode page (LAN / Direct IP or online), the
// sign-in page for servers that offer sign-in with Discord, the player-name
// modal with the effective name, and the dashboard's console-nickname panel.
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "launcher/netplay/emoji_text.h"
#include "launcher/netplay/netplay_pages.h"
#include "launcher/netplay/np_page_kit.h"
#include "launcher/views/imgui_compat.h"

using namespace npkit;

namespace {

constexpr const char* kNameRefused = "That name can't be used. Please pick another one.";

// The mode page's wait for a saved sign-in (ImGui time; `s_quiet_waiting`
// clear: not waiting) and the sign-in page's wait for the browser.
double quiet_signin_since = 0;
bool s_quiet_waiting = false;
double s_signin_waiting_since = 0;
bool s_signin_waiting = false;

// Turns a missing table, missing slot or null result into "", so callers can test the first
// character directly. The caller reads the slot out of `t` before this runs, so `t` must already
// be known non-null there; the check in here comes too late for that.
const char* slot_text(const VantorLauncherCNetplayCallbacks* t, const char* (*slot)(void*)) {
  if (!t || !slot) return "";
  const char* s = slot(t->user_data);
  return s ? s : "";
}

// The pages treat 1 as a sign-in in progress, 2 as signed in and 3 as failed with a text in
// signin_error. A missing table or slot reads as 0, which draws the plain signed-out page.
int signin_state(const VantorLauncherCNetplayCallbacks* t) {
  return t && t->signin_state ? t->signin_state(t->user_data) : 0;
}

void poll(const LauncherModel* m) {
  if (const VantorLauncherCNetplayCallbacks* t = table(m))
    if (t->poll) t->poll(t->user_data);
}

// Online play: the server browser in online mode, connecting afresh.
void go_online(LauncherModel* m) {
  // The fields are set before the view switch, because launcher_model_set_view is what tells the
  // host that netplay comes into use. net_mode 2 is online play; the LAN card sets 1.
  m->net_mode = 2;
  m->connect_requested = 0;
  set_status(m, "Connecting to lobby server\xE2\x80\xA6");
  launcher_model_set_view(m, LauncherView::netplay);
}

// A stored name in display form, cut to `size` bytes.
void shown_name(const char* name, char* out, size_t size) { emoji_display(name ? name : "", out, size); }

// The flag must be cleared along with the popup: begin_modal reopens a closed popup for as long as
// name_modal_open is set. Closing the ImGui popup itself is left to the caller, which has to do it
// between the popup's begin and end.
void close_name_modal(LauncherModel* m) {
  m->name_modal_open = 0;
  m->name_error[0] = 0;
}

// Save or Enter with a non-empty edit: the checks, then the claim or the
// guest path.
void save_name(LauncherModel* m, bool signed_in) {
  const VantorLauncherCNetplayCallbacks* t = table(m);
  // A non-zero result is a refusal. The modal then stays open with the edit intact, and the error
  // shows from the next frame because this runs after the error line is drawn. Without the slot,
  // no check is made here.
  if (t && t->validate_name && t->validate_name(t->user_data, m->name_edit) != 0) {
    copy_str(m->name_error, sizeof m->name_error, kNameRefused);
    return;
  }
  // `signed_in` is only true when the table exists, so `t` needs no check in this branch. The
  // claim comes first, so a refused name never reaches set_player_name. The stored guest name in
  // the settings is left alone.
  if (signed_in) {
    if (t->claim_player_name && t->claim_player_name(t->user_data, m->name_edit) != 0) {
      copy_str(m->name_error, sizeof m->name_error, kNameRefused);
      return;
    }
    if (t->set_player_name) t->set_player_name(t->user_data, m->name_edit);
  } else {
    char* name = m->settings.netplay_name;
    // `name` points into the settings, so the old default lobby name has to be built before the
    // copy below overwrites it. With "Ana" stored, "Ana's Lobby" or an empty lobby name counts as
    // default and becomes "Bo's Lobby" when the player saves "Bo"; a lobby called "Friday games"
    // is kept.
    char old[96];
    std::snprintf(old, sizeof old, "%s's Lobby", name);
    const bool default_lobby = !m->host_lobby_name[0] || std::strcmp(m->host_lobby_name, old) == 0;
    copy_str(name, sizeof m->settings.netplay_name, m->name_edit);
    if (default_lobby)
      std::snprintf(m->host_lobby_name, sizeof m->host_lobby_name, "%s's Lobby", np_effective_name(m));
    if (t && t->set_player_name) t->set_player_name(t->user_data, name);
  }
  close_name_modal(m);
  ImGui::CloseCurrentPopup();
}

}  // namespace

// The account name wins only in state 2 and when it is not empty; otherwise the stored name is
// returned, which may itself be empty. The result is not a copy: it points at the callback's text
// or into the model's settings, so copy it before changing either.
const char* np_effective_name(LauncherModel* m) {
  const VantorLauncherCNetplayCallbacks* t = table(m);
  if (t && t->signin_state && t->signed_in_name && t->signin_state(t->user_data) == 2) {
    const char* name = t->signed_in_name(t->user_data);
    if (name && name[0]) return name;
  }
  return m->settings.netplay_name;
}

// Only prepares the edit text and raises the flag; the popup opens when draw_netplay_player_modal
// next runs. Starting from the effective name lets a signed-in player edit the account name rather
// than the stored guest one.
void np_open_name_modal(LauncherModel* m) {
  copy_str(m->name_edit, sizeof m->name_edit, np_effective_name(m));
  m->name_error[0] = 0;
  m->name_modal_open = 1;
}

bool np_mode_card(const LauncherTheme& th, const char* id, const char* title, const char* description, float width,
                  bool primary) {
  // Both cards use the label "##card", so the pushed id is what keeps their buttons apart.
  ImGui::PushID(id);
  const ImVec2 p = ImGui::GetCursorScreenPos();
  // The invisible button takes the click and hover for the whole card; the background, border and
  // texts are then painted over the same rectangle by moving the cursor back into it.
  const bool clicked = ImGui::InvisibleButton("##card", ImVec2(width, 150));
  const bool hot = ImGui::IsItemHovered() || ImGui::IsItemActive();
  const ImVec2 q(p.x + width, p.y + 150);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // Colours given straight to the draw list skip the style alpha. Multiplying it in makes the
  // background and border fade with the texts when the page wraps the card in BeginDisabled.
  const float alpha = ImGui::GetStyle().Alpha;
  auto u32 = [&](const LauncherColor& c) {
    ImVec4 v = to_imvec4(c);
    v.w *= alpha;
    return ImGui::ColorConvertFloat4ToU32(v);
  };
  dl->AddRectFilled(p, q, u32(hot ? panel_hover(th) : panel(th)), 10);
  if (hot)
    dl->AddRect(p, q, u32(primary ? th.accent : info(th)), 10, 0, 2);
  else
    dl->AddRect(p, q, u32(th.border), 10, 0, 1);
  ImGui::SetCursorScreenPos(ImVec2(p.x + 20, p.y + 18));
  text(primary ? eyebrow(th) : th.text, title);
  ImGui::SetCursorScreenPos(ImVec2(p.x + 20, p.y + 50));
  // The cursor is already 20 pixels inside the card, so this wraps the description 48 pixels short
  // of the right edge.
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width - 20 - 48);
  text(th.text_muted, description);
  ImGui::PopTextWrapPos();
  // Leaves the cursor 14 pixels below the 150-pixel card, however many lines the description took.
  ImGui::SetCursorScreenPos(ImVec2(p.x, p.y + 164));
  ImGui::PopID();
  return clicked;
}

void draw_netplay_mode_page(LauncherModel* m, const LauncherTheme& th) {
  // 1, 2.
  if (m->netplay_view_labels && m->netplay_view_count > 1) draw_netplay_view(m);
  // Polling comes before the sign-in state is read, so this frame draws what the poll just brought
  // in.
  poll(m);
  // 3, 4.
  const float avail = ImGui::GetContentRegionAvail().x;
  // Two cards and the 24-pixel gap must fit side by side: 800 available gives 385 each, 794 in
  // all; above 900 the cards stay at 420.
  const float card_w = avail > 900 ? 420.0f : (avail - 30) * 0.5f;
  text(eyebrow(th), "NETPLAY");
  wrapped(th.text_muted, "How do you want to play? You can change this any time by coming back here.",
          std::min(avail, 760.0f));
  ImGui::Dummy(ImVec2(0, 18));
  // 5.
  const ImVec2 top = ImGui::GetCursorPos();
  if (np_mode_card(th, "lan", "LAN / Direct IP",
                   "Play with someone on your network, or connect straight to an address they give you. No "
                   "account, no lobby server.",
                   card_w, false)) {
    m->connect_requested = 0;
    m->net_mode = 1;
    m->lobby_status[0] = 0;
    launcher_model_set_view(m, LauncherView::netplay);
  }
  // 6.
  const VantorLauncherCNetplayCallbacks* t = table(m);
  bool usable = false;
  int state = 0;
  if (t && t->signin_state) {
    state = t->signin_state(t->user_data);
    // Sign-in counts as usable only when it can be started and the server reports it as available.
    // When it is not, the online card goes straight to the lobby server.
    usable = t->start_signin && t->signin_available && t->signin_available(t->user_data) != 0;
  }
  // 7.
  const bool checking = usable && state == 1;
  bool card_enabled = true;
  bool still_checking = false;
  if (checking) {
    // The first frame of the check stamps the time, and the online card stays disabled for five
    // seconds from then. A check first seen at 3.0 holds the card until just after 8.0, so a slow
    // answer cannot block it for good.
    const double now = ImGui::GetTime();
    if (!s_quiet_waiting) {
      s_quiet_waiting = true;
      quiet_signin_since = now;
    }
    card_enabled = now - quiet_signin_since > 5.0;
    still_checking = card_enabled;
  } else {
    // Once the check ends the stamp is dropped, so a later check gets its own five seconds.
    s_quiet_waiting = false;
    quiet_signin_since = 0;
  }
  // 8.
  const char* description =
      !card_enabled ? "Checking your saved sign-in\xE2\x80\xA6"
      : usable      ? "Find players on the lobby server. Sign in with Discord so your name is yours across sessions."
                    : "Find players on the lobby server. This server does not offer sign-in, so you will play as a "
                      "guest.";
  ImGui::SetCursorPos(ImVec2(top.x + card_w + 24, top.y));
  if (!card_enabled) ImGui::BeginDisabled();
  const bool online = np_mode_card(th, "online", "Online Netplay", description, card_w, true);
  if (!card_enabled) ImGui::EndDisabled();
  if (online && card_enabled) {
    // `t` is only read when `usable` is true, which implies a table. The state is asked for again
    // at the click instead of reusing the value from the top of the frame.
    if (!usable || (t->signin_state && t->signin_state(t->user_data) == 2))
      go_online(m);
    else
      launcher_model_set_view(m, LauncherView::netplay_signin);
  }
  // 9.
  ImGui::SetCursorPos(ImVec2(top.x, top.y + 190));
  if (usable && !checking && state == 2) {
    text(th.text_muted, "Signed in as");
    ImGui::SameLine(0, 6);
    char name[128];
    shown_name(slot_text(t, t->signed_in_name), name, sizeof name);
    text(good(th), name);
  } else if (checking) {
    text(th.text_muted, still_checking ? "Still checking your saved sign-in \xE2\x80\x94 you can continue as a guest."
                                       : "Checking your saved sign-in\xE2\x80\xA6");
  } else if (usable && state == 3) {
    const char* why = slot_text(t, t->signin_error);
    char line[320];
    // The dash is added only when there is a reason to follow it; with an empty reason the line is
    // just "Not signed in".
    std::snprintf(line, sizeof line, "Not signed in%s%s", why[0] ? " \xE2\x80\x94 " : "", why);
    wrapped(th.warning, line, 760);
  }
}

void draw_netplay_signin_page(LauncherModel* m, const LauncherTheme& th) {
  // 1.
  const VantorLauncherCNetplayCallbacks* t = table(m);
  int state = 0;
  if (t) {
    if (t->poll) t->poll(t->user_data);
    state = signin_state(t);
    // This is how the page moves on by itself: the poll above lets the state reach 2, and the page
    // then switches view and returns without drawing its sign-in controls.
    if (state == 2) {
      go_online(m);
      return;
    }
  }
  // 2.
  text(eyebrow(th), "SIGN IN");
  wrapped(th.text,
          "Signing in with Discord gives you a name that is yours across sessions and devices, on this server and "
          "any other that uses it.",
          640);
  wrapped(th.text_muted,
          "Online play on this server needs an account. LAN and Direct IP do not \xE2\x80\x94 go back and pick those "
          "to play without signing in.",
          640);
  ImGui::Dummy(ImVec2(0, 16));
  const auto start = [&] {
    if (t && t->start_signin) t->start_signin(t->user_data);
  };
  if (state == 1) {
    // 3.
    const double now = ImGui::GetTime();
    if (!s_signin_waiting) {
      s_signin_waiting = true;
      s_signin_waiting_since = now;
    }
    text(eyebrow(th), "Waiting for Discord\xE2\x80\xA6");
    wrapped(th.text_muted,
            "Finish signing in on the page that opened in your browser. This screen will move on by itself.", 640);
    // The retry button appears after ten seconds of waiting. With a wait stamped at 12.0 it shows
    // after 22.0; pressing it at 30.0 stamps the time again and hides it until after 40.0.
    if (now - s_signin_waiting_since > 10.0) {
      ImGui::Spacing();
      text(th.text, "Still waiting. If the browser never opened, or you closed the page, start again:");
      ImGui::Spacing();
      if (ImGui::Button("Retry Discord Sign In", ImVec2(240, 36))) {
        s_signin_waiting_since = now;
        start();
      }
    }
  } else {
    // 4.
    s_signin_waiting = false;
    s_signin_waiting_since = 0;
    if (ImGui::Button("Sign in with Discord", ImVec2(240, 40))) start();
    const char* why = state == 3 ? slot_text(t, t->signin_error) : "";
    if (why[0]) {
      ImGui::Spacing();
      wrapped(th.warning, why, 640);
    }
  }
  // 5.
  ImGui::Dummy(ImVec2(0, 20));
  if (ImGui::Button("Back", ImVec2(120, 34))) launcher_model_set_view(m, LauncherView::netplay_mode);
}

void draw_netplay_player_modal(LauncherModel* m, const LauncherTheme& th) {
  if (!begin_modal("Player Name", m->name_modal_open)) return;
  // 2.
  const VantorLauncherCNetplayCallbacks* t = table(m);
  // Both slots are required here, so the state can be read directly below and `t` is non-null
  // wherever `block` or `signed_in` is true.
  const bool block = t && t->signin_state && t->signin_available && t->signin_available(t->user_data) != 0;
  const int state = block ? t->signin_state(t->user_data) : 0;
  const bool signed_in = block && state == 2;
  const char* label = "Player name";
  if (signed_in) {
    text(th.text_muted, "Signed in as");
    ImGui::SameLine(0, 6);
    const char* name = slot_text(t, t->signed_in_name);
    char shown[128];
    shown_name(name[0] ? name : "Signed in", shown, sizeof shown);
    text(good(th), shown);
    const char* handle = slot_text(t, t->signed_in_handle);
    if (handle[0]) {
      ImGui::SameLine(0, 6);
      char at[80];
      std::snprintf(at, sizeof at, "@%s", handle);
      text(th.text_muted, at);
    }
    // Signing out keeps the modal open and the edit text as it is; a following frame that sees the
    // new state draws the signed-out block.
    if (ImGui::Button("Sign out", ImVec2(120, 0))) {
      if (t->sign_out) t->sign_out(t->user_data);
      m->name_error[0] = 0;
    }
    ImGui::Spacing();
    ImGui::Separator();
    ImGui::Spacing();
    label = "Display name (other players see this)";
  } else if (block) {
    if (state == 1) {
      text(eyebrow(th), "Waiting for Discord\xE2\x80\xA6");
      wrapped(th.text_muted, "Finish signing in on the page that opened in your browser, then come back here.", 360);
    } else {
      wrapped(th.text_muted,
              "Sign in with Discord so your name is yours across sessions. Optional \xE2\x80\x94 you can play as a "
              "guest.",
              360);
      if (ImGui::Button("Sign in with Discord", ImVec2(200, 0))) {
        // Zero means the sign-in started. A failure is put into name_error, so it appears under
        // the name field and goes away with the next edit, like a refused name.
        if (t->start_signin && t->start_signin(t->user_data) == 0) {
          m->name_error[0] = 0;
        } else {
          const char* why = slot_text(t, t->signin_error);
          copy_str(m->name_error, sizeof m->name_error, why[0] ? why : "Could not start the sign-in.");
        }
      }
      const char* why = state == 3 ? slot_text(t, t->signin_error) : "";
      if (why[0]) wrapped(th.warning, why, 360);
    }
    ImGui::Spacing();
    ImGui::Separator();
    ImGui::Spacing();
  }
  // 3.
  text(th.text_muted, label);
  ImGui::SetNextItemWidth(320);
  const bool enter = ImGui::InputText("##player_name", m->name_edit, sizeof m->name_edit,
                                      ImGuiInputTextFlags_EnterReturnsTrue);
  // Any edit clears the old error before it would be drawn, so a refusal never stands beside a
  // name that has since changed.
  if (ImGui::IsItemEdited()) m->name_error[0] = 0;
  if (m->name_error[0]) wrapped(th.warning, m->name_error, 320);
  ImGui::Spacing();
  // 4.
  if (ImGui::Button("Cancel", ImVec2(120, 0))) {
    // Cancel puts the effective name back into the edit. If that is empty, there is no name to
    // play under, so the player is sent to the dashboard and name_prompted is cleared.
    const char* effective = np_effective_name(m);
    copy_str(m->name_edit, sizeof m->name_edit, effective);
    close_name_modal(m);
    if (!effective[0]) {
      // No name at all: the player leaves netplay.
      m->name_prompted = 0;
      launcher_model_set_view(m, LauncherView::dashboard);
    }
    ImGui::CloseCurrentPopup();
    // begin_modal returned true, so this early return needs its own EndPopup.
    ImGui::EndPopup();
    return;
  }
  // 5.
  ImGui::SameLine();
  const bool filled = m->name_edit[0] != 0;
  // Enter does not go through the disabled button, so `filled` is tested for both. The button
  // stands first in the condition so that it is still drawn on the frame Enter is pressed.
  if ((button("Save", ImVec2(120, 0), filled) || enter) && filled) save_name(m, signed_in);
  ImGui::EndPopup();
}

bool avail_identity(const LauncherModel* m) { return m->nickname_supported != 0; }

void panel_identity_draw(LauncherModel* m, const LauncherTheme* theme) {
  const LauncherTheme& th = *theme;
  imcompat::BeginChild("identity", ImVec2(0, 0), imcompat::kChildBorder | imcompat::kChildAutoResizeY, 0);
  eyebrow_tracked("ONLINE");
  ImGui::TextUnformatted("Player name");
  ImGui::SetNextItemWidth(-1);
  // Edits the console nickname in the settings in place. It is separate from netplay_name, so the
  // checks and claim of the name modal do not apply to it.
  ImGui::InputTextWithHint("##identity_name", "console default", m->settings.nickname, sizeof m->settings.nickname);
  if (ImGui::IsItemHovered())
    ImGui::SetTooltip("%s", "The name other players see online (the console nickname). Leave empty for the default.");
  if (m->nickname_note && m->nickname_note[0]) {
    ImGui::Dummy(ImVec2(0, 4));
    wrapped(th.text_muted, m->nickname_note, ImGui::GetContentRegionAvail().x);
  }
  imcompat::EndChild();
}

void np_pages_reset_mode_for_tests() {
  quiet_signin_since = 0;
  s_quiet_waiting = false;
  s_signin_waiting_since = 0;
  s_signin_waiting = false;
}

// Covers the remembered state of the mode, browser and host pages; a page with new static state
// has to clear it in its own reset function for tests to start fresh.
void np_pages_reset_for_tests() {
  np_pages_reset_mode_for_tests();
  np_pages_reset_browser_for_tests();
  np_pages_reset_host_for_tests();
}
