// The launcher's frame (draw_ui), its footer and the call-to-action button.
#include "launcher/views/frame.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

#include "launcher/mod_provider.h"
#include "launcher/netplay/emoji_text.h"
#include "launcher/netplay/lobby_views.h"
#include "launcher/netplay/netplay_pages.h"
#include "launcher/netplay_callbacks.h"
#include "launcher/shell/mod_commit_job.h"
#include "launcher/shell/model_actions.h"
#include "launcher/shell/rom_patch.h"
#include "launcher/views/fonts_backdrop.h"
#include "launcher/views/imgui_compat.h"
#include "launcher/views/mods_pages.h"
#include "launcher/views/mod_pages.h"
#include "launcher/views/settings_panels.h"
#include "launcher/views/toolkit.h"

namespace {

// Page buttons are at least kPageButtonW wide but have a fixed height. header_places measures with
// the same height and gap that page_button draws with, so the reserved rows and the drawn buttons
// agree.
constexpr float kPageButtonW = 110, kPageButtonH = 34, kPageButtonGap = 6;
constexpr float kPlayW = 210, kRowH = 46, kSideW = 170;

// `alpha_scale` multiplies the theme colour's own alpha rather than replacing it: a colour at
// alpha 0.5 scaled by 0.2 comes out at 0.1.
ImU32 col(const LauncherColor& c, float alpha_scale = 1.0f) {
  ImVec4 v = to_imvec4(c);
  v.w *= alpha_scale;
  return ImGui::ColorConvertFloat4ToU32(v);
}

// The height isn't part of this test, so code that divides by a texture's height checks it
// separately, as draw_header does.
bool texture_present(const LauncherTexture& t) { return t.name != 0 && t.width > 0; }


// A page button is kPageButtonW wide, or wider when its label needs it.
float page_button_w(const char* label) { return button_fit_w(label, kPageButtonW); }

// `at` is window-local, as header_places returns it. A disabled button is still submitted as an
// item, which lets the caller ask for its hover state afterwards and explain why it is disabled.
bool page_button(const char* label, ImVec2 at, float w, bool enabled = true) {
  ImGui::SetCursorPos(at);
  if (!enabled) ImGui::BeginDisabled();
  bool pressed = ImGui::Button(label, ImVec2(w, kPageButtonH));
  if (!enabled) ImGui::EndDisabled();
  return pressed && enabled;
}

}  // namespace

// Three buttons of 110 total 110 * 3 + 6 * 2 = 342. With `right` at 800 they start at 458, which
// fits beside a title ending at 400 (458 >= 406), so they land at x = 458, 574 and 690. A title
// ending at 460 would send them to rows below.
HeaderPlaces header_places(const std::vector<float>& widths, float title_right, float left, float right, float top,
                           float below) {
  HeaderPlaces out;
  // This value stands both for an empty list and for buttons beside the title, since neither takes
  // room below it.
  out.bottom = below;
  if (widths.empty()) return out;
  float total = kPageButtonGap * float(widths.size() - 1);
  for (float w : widths) total += w;
  if (right - total >= title_right + kPageButtonGap) {
    // Beside the title, right-aligned.
    float x = right - total;
    for (float w : widths) {
      out.rects.push_back(ImRect(x, top, x + w, top + kPageButtonH));
      x += w + kPageButtonGap;
    }
    return out;
  }
  // On rows of their own below the title, left to right.
  const float gap = ImGui::GetStyle().ItemSpacing.y;
  float x = left, y = below;
  // The rectangle uses the width flow_rows passes in, not the entry of `widths`, so any limit it
  // puts on a button's width reaches the drawn button.
  flow_rows(widths, right - left, [&](size_t, float w, bool same_row) {
    if (same_row) {
      x += kPageButtonGap;
    } else {
      x = left;
      // The first button stays at `below`; a later row start moves down by one button height and
      // one gap.
      if (!out.rects.empty()) y += kPageButtonH + gap;
    }
    out.rects.push_back(ImRect(x, y, x + w, y + kPageButtonH));
    x += w;
  });
  // The trailing gap is included, so whatever follows the last row doesn't touch it.
  out.bottom = y + kPageButtonH + gap;
  return out;
}

namespace {

// Draws the brand art and title group first, because the group's right edge decides where the
// buttons fit. The buttons are then placed by absolute position, and the cursor is finally put
// below whichever part reaches lower.
void draw_header(LauncherModel* m, const LauncherTheme& th) {
  const float y0 = ImGui::GetCursorPosY();
  const ImGuiStyle& style = ImGui::GetStyle();
  const float fs = ImGui::GetFontSize();
  if (texture_present(g_tex_brand)) {
    float bw = 44, bh = 33;
    if (m->profile && m->profile->brand_art) {
      bh = 32;
      // The art is 32 high with its width following the aspect ratio, up to 130: a 256x64 texture
      // gets 128, a 512x64 one is capped at 130. A zero height takes the cap instead of dividing
      // by it.
      bw = g_tex_brand.height > 0 ? std::min(32.0f * g_tex_brand.width / g_tex_brand.height, 130.0f) : 130.0f;
    }
    // Height of the text beside the art: the enlarged title line, one item spacing and one normal
    // line. The art is centred on it by its fitted height, not its box: a 512x64 texture in a
    // 130x32 box is only 16.25 high.
    const float block = 1.55f * fs + style.ItemSpacing.y + fs;
    float fitted = bh;
    if (g_tex_brand.height > 0)
      fitted = std::min(bw / g_tex_brand.width, bh / g_tex_brand.height) * g_tex_brand.height;
    ImGui::SetCursorPosY(y0 + (block - fitted) / 2);
    image_fit(g_tex_brand, bw, bh);
    ImGui::SameLine(0, 12);
    // The art was shifted down to centre it, so the title has to be moved back to the header's top
    // explicitly.
    ImGui::SetCursorPosY(y0);
  }
  ImGui::BeginGroup();
  ImGui::SetWindowFontScale(1.55f);
  ImGui::TextUnformatted(m->title ? m->title : "(null)");
  ImGui::SetWindowFontScale(1.0f);
  if (texture_present(g_tex_wordmark)) {
    ImGui::Dummy(ImVec2(0, 2));
    image_fit(g_tex_wordmark, 240, 20);
  } else if (m->platform_label && m->platform_label[0]) {
    ImGui::TextColored(to_imvec4(th.text_muted), "%s", m->platform_label);
  }
  ImGui::EndGroup();
  // Taken before any button moves the cursor, as this is the position the header returns to at its
  // end.
  const ImVec2 after = ImGui::GetCursorPos();
  // The item rectangle is in screen coordinates. Subtracting the window position and adding the
  // scroll gives the window-local x that SetCursorPos and header_places work with.
  const float title_right = ImGui::GetItemRectMax().x - ImGui::GetWindowPos().x + ImGui::GetScrollX();

  const float left = ImGui::GetWindowContentRegionMin().x;
  const float right = ImGui::GetWindowContentRegionMax().x;
  const float top = y0 + 6;
  // The view is read once, so a button that changes m->view doesn't alter which buttons the rest
  // of this header draws or where "< Back" leads.
  const int view = m->view;
  // The buttons in drawing order, then their places: beside the title, or
  // below it when the window is too narrow for both.
  const bool mods = view == 0 && m->mod_provider != nullptr;
  const bool assist = view == 0 && m->has_assist_controls != 0;
  const bool credits = view == 0 && m->credits_text && m->credits_text[0];
  const bool name_button = (view == 3 || view == 8) && m->netplay_enabled;
  // Widths are pushed in the order and under the conditions in which the buttons are drawn below.
  // A button added to one side only would shift the later rectangles or run past the end of the
  // list.
  std::vector<float> widths;
  if (view == 0) {
    widths.push_back(page_button_w("Settings"));
    if (mods) widths.push_back(page_button_w("Mods"));
    if (assist) widths.push_back(page_button_w("Assist Tools"));
    if (credits) widths.push_back(page_button_w("Credits"));
  } else if (view != 7) {
    if (name_button) widths.push_back(170);
    widths.push_back(kPageButtonW);
  }
  const HeaderPlaces places = header_places(widths, title_right, left, right, top, after.y);
  size_t next = 0;
  // Hands out the next rectangle without a bounds check, so it may be called once for each pushed
  // width. The lobby view pushes none and doesn't call it.
  const auto place = [&] {
    const ImRect r = places.rects[next++];
    return std::make_pair(r.Min, r.GetWidth());
  };
  bool back = false;
  if (view == 0) {
    auto [at, w] = place();
    if (page_button("Settings", at, w)) launcher_model_set_view(m, LauncherView::settings);
    if (mods) {
      const bool can = launcher_model_can_open_mods(m);
      std::tie(at, w) = place();
      if (page_button("Mods", at, w, can)) launcher_model_set_view(m, LauncherView::mods);
      // A disabled item doesn't count as hovered by default; the flag is what makes the tooltip
      // appear.
      if (!can && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        ImGui::SetTooltip("Please select a valid game disc first.");
    }
    if (assist) {
      std::tie(at, w) = place();
      if (page_button("Assist Tools", at, w)) launcher_model_set_view(m, LauncherView::assist_tools);
    }
    if (credits) {
      std::tie(at, w) = place();
      if (page_button("Credits", at, w)) launcher_model_set_view(m, LauncherView::credits);
    }
  } else if (view == 7) {
    // The lobby label: the provider's enabled mods, or "LOBBY" without one.
    char label[192];
    lobby_mods_label(m, label, sizeof label);
    // Right-aligned by the measured text width and centred on the height a page button would have.
    ImGui::SetCursorPos(ImVec2(right - text_width_px(label), top + (kPageButtonH - ImGui::GetFontSize()) / 2));
    ImGui::TextColored(to_imvec4(th.accent), "%s", label);
  } else {
    if (name_button) {
      // The name is drawn over a label-less button: a name is never a label
      // or an id.
      const auto [at, w] = place();
      ImGui::SetCursorPos(at);
      char name[96];
      emoji_display(np_effective_name(m), name, sizeof name);
      if (ImGui::Button("##np_name", ImVec2(w, kPageButtonH))) np_open_name_modal(m);
      const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
      const ImGuiStyle& st = ImGui::GetStyle();
      // A name wider than the button ends in "…" at a character boundary.
      char shown[96 + 4];
      // The text gets the button's width less the frame padding on both sides. The buffer is four
      // bytes larger than `name`, which leaves room for the three UTF-8 bytes of the ellipsis.
      elide_right(name[0] ? name : "Set player name", b.x - a.x - 2 * st.FramePadding.x, shown, sizeof shown);
      ImGui::RenderTextClipped(ImVec2(a.x + st.FramePadding.x, a.y + st.FramePadding.y),
                               ImVec2(b.x - st.FramePadding.x, b.y - st.FramePadding.y), shown, nullptr, nullptr,
                               st.ButtonTextAlign);
    }
    const auto [at, w] = place();
    back = page_button("< Back", at, w);
  }
  // The server browser (3) and the sign-in page (9) go back one level to the netplay mode page;
  // the other views with a Back button go straight to the dashboard.
  if (back) launcher_model_set_view(m, view == 3 || view == 9 ? LauncherView::netplay_mode : LauncherView::dashboard);
  // Placing the buttons left the cursor at the last one. The next item must start below both the
  // title block and the button rows.
  ImGui::SetCursorPos(ImVec2(after.x, std::max(after.y, places.bottom)));
}

void draw_divider(const LauncherTheme& th) {
  ImGui::Dummy(ImVec2(0, 8));
  const ImVec2 p = ImGui::GetCursorScreenPos();
  const float w = ImGui::GetContentRegionAvail().x;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImU32 left = col(th.accent, 0.9f), right = col(th.accent, 0.15f);
  // The corners go clockwise from the top left, so the line fades from left to right.
  dl->AddRectFilledMultiColor(p, ImVec2(p.x + w, p.y + 2), left, right, right, left);
  // A soft glow under the left half of the line, widest layer first: 6 px out at alpha 0.017, 4 px
  // at 0.033, 2 px at 0.05. The layers overlap, so the glow is strongest near the line.
  for (int i = 3; i >= 1; --i) {
    const float d = 2.0f * i;
    dl->AddRectFilled(ImVec2(p.x - d, p.y - d), ImVec2(p.x + w / 2 + d, p.y + 2 + d), col(th.accent, (4 - i) * 0.05f / 3),
                      d);
  }
  ImGui::Dummy(ImVec2(0, 12));
}

// The page stays blank when there is no profile, when the profile has no panel list, or when the
// list doesn't name an available "controller_config" panel.
void draw_controller_page(LauncherModel* m, const LauncherTheme& th) {
  const char* const* list = m->profile ? m->profile->controller_panels : nullptr;
  if (!list) return;
  if (const PanelEntry* e = find_composed(list, "controller_config", m)) e->draw(m, &th);
}

// Pages are chosen by the model's view number; a number without a case leaves the body empty. Only
// the dashboard receives the window width.
void draw_page(LauncherModel* m, const LauncherTheme& th, float window_width) {
  switch (m->view) {
    case 0:
      draw_dashboard(m, th, int(window_width));
      break;
    case 1:
      draw_settings(m, th);
      break;
    case 2:
      draw_controller_page(m, th);
      break;
    case 4:
      draw_mods_page(m, th);
      break;
    case 5:
      draw_assist_page(m, th);
      break;
    case 6:
      draw_credits_page(m, th);
      break;
    case 3:
      draw_netplay(m, th);
      break;
    case 8:
      draw_netplay_mode_page(m, th);
      break;
    case 9:
      draw_netplay_signin_page(m, th);
      break;
    case 7:
      draw_lobby(m, th);
      break;
    default:
      break;
  }
}

// The launch pipeline behind PLAY: the ROM-patch step, then the mod commit.
void launch(LauncherModel* m) {
  LauncherSettings& s = m->settings;
  if (m->has_rom_patch && s.rom_patch_enabled) {
    // Patching needs a selected ROM with verdict 1 and a known SHA-1. If that or the patch step
    // fails, the launch stops before the mod commit and the mods page opens.
    if (m->rom_selected && m->rom_verdict == 1 && m->rom_sha1_hex[0]) {
      if (!launcher_model_prepare_rom_patch(m)) {
        launcher_model_set_view(m, LauncherView::mods);
        return;
      }
    } else {
      copy_str(m->patch_status, sizeof m->patch_status, "The source ROM must verify before applying a patch.");
      launcher_model_set_view(m, LauncherView::mods);
      return;
    }
  } else {
    // Without a patch, the results of an earlier patched launch are cleared and the source path
    // becomes the plain ROM, so no stale hash stays in the model or the settings.
    m->patched_rom_path[0] = 0;
    m->patched_rom_sha1[0] = 0;
    copy_str(s.patched_from_path, sizeof s.patched_from_path, m->rom_path);
    s.patched_sha1[0] = 0;
    s.patched_crc32[0] = 0;
  }
  if (!s_launch_commit) {
    // Without the backend's preparation object a failure stays on this page
    // with its text in mod_status.
    if (mod_commit_launch(m)) m->action = 1;
    return;
  }
  // Unlike the direct commit above, a failure here moves the player to the mods page.
  if (!launcher_launch_commit(m, s_launch_commit)) launcher_model_set_view(m, LauncherView::mods);
}

// The footer's netplay actions of the server browser.
void netplay_host(LauncherModel* m) {
  // The checks run in order: netplay on, disc ready, player name set. The first that fails ends
  // the call, leaving a status text for the disc or the name dialog for the name, and the host
  // dialog stays closed.
  if (!m->netplay_enabled) return;
  if (!launcher_model_netplay_disc_ready(m)) {
    copy_str(m->lobby_status, sizeof m->lobby_status,
             launcher_model_netplay_disc_text(m, "Mount the supported .cue dump before hosting."));
    return;
  }
  if (!np_effective_name(m)[0]) {
    np_open_name_modal(m);
    return;
  }
  // The hosting kind follows the browser's current mode, and the host address is refreshed only
  // for LAN.
  m->host_lan = m->net_mode == 1 ? 1 : 0;
  if (m->host_lan) np_refresh_host_ip(m);
  if (!m->host_lobby_name[0])
    std::snprintf(m->host_lobby_name, sizeof m->host_lobby_name, "%s's Lobby", np_effective_name(m));
  // A lobby name already in the model is kept from one opening to the next, but the password
  // starts empty each time.
  m->host_password[0] = 0;
  m->host_modal_open = 1;
}

// The dialog gets a fresh copy of the lobby address each time it is opened; a missing table or
// getter gives an empty field.
void netplay_settings(LauncherModel* m) {
  const VantorLauncherCNetplayCallbacks* t = m->netplay_callbacks;
  copy_str(m->lobby_url, sizeof m->lobby_url, t && t->get_lobby_url ? t->get_lobby_url(t->user_data) : "");
  m->network_settings_open = 1;
}

// In LAN mode the backend is told the mode before the list is requested. Other modes go through
// np_connect_and_list.
void netplay_refresh(LauncherModel* m) {
  const VantorLauncherCNetplayCallbacks* t = m->netplay_enabled ? m->netplay_callbacks : nullptr;
  if (m->net_mode == 1) {
    if (t && t->set_net_mode) t->set_net_mode(t->user_data, 1);
    if (t && t->request_lobby_list) t->request_lobby_list(t->user_data);
    m->connect_requested = 1;
    m->lobby_status[0] = 0;
  } else {
    np_connect_and_list(m);
  }
  // The selection refers to the list being replaced, so it is dropped in both modes.
  m->selected_lobby = -1;
}

// The automatch entry: leaves the queue while queued, else enters it (through
// the queue picker when the server lists more than one queue).
struct AutomatchButton {
  bool enabled, queued;
  char label[96];
};
// Builds the button's state anew for the frame. State 1 means queued; states 2 and 3 disable
// entering. A missing table or state callback counts as 0, and entry then still needs
// automatch_available to say yes.
AutomatchButton automatch_button(const LauncherModel* m) {
  const VantorLauncherCNetplayCallbacks* t = m->netplay_enabled ? m->netplay_callbacks : nullptr;
  AutomatchButton b{};
  const int state = t && t->automatch_state ? t->automatch_state(t->user_data) : 0;
  b.queued = state == 1;
  if (b.queued) {
    // `t` can't be null here, as state 1 can only have come from its callback. Negative times are
    // raised to 0, and 125 seconds reads "Leave Queue 2:05".
    const int secs = t->automatch_queued_seconds ? std::max(0, t->automatch_queued_seconds(t->user_data)) : 0;
    std::snprintf(b.label, sizeof b.label, "Leave Queue %d:%02d", secs / 60, secs % 60);
    b.enabled = t->leave_automatch != nullptr;
  } else {
    copy_str(b.label, sizeof b.label, "\xE2\x9A\xA1 Automatch");
    b.enabled = t && t->automatch_available && t->automatch_available(t->user_data) != 0 && state != 2 && state != 3;
  }
  return b;
}
// `b` must come from automatch_button in the same frame: its `enabled` flag is what guarantees
// that the table, and leave_automatch when queued, are not null. The check therefore has to come
// before the first use of `t`.
void automatch_press(LauncherModel* m, const AutomatchButton& b) {
  const VantorLauncherCNetplayCallbacks* t = m->netplay_callbacks;
  if (!b.enabled) return;
  if (b.queued) {
    t->leave_automatch(t->user_data);
  } else if (t->automatch_queue_count && t->automatch_queue_count(t->user_data) > 1) {
    m->automatch_open = 1;
  } else {
    np_automatch_queue(m, "");
  }
}
// Has to be called directly after the automatch button, because the hover test refers to the last
// item submitted.
void automatch_tooltip(const LauncherModel* m) {
  const VantorLauncherCNetplayCallbacks* t = m->netplay_enabled ? m->netplay_callbacks : nullptr;
  if (!ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) return;
  if (!t || !t->automatch_available) {
    ImGui::SetTooltip("This build has no automatch support yet");
  } else if (t->automatch_waiting_count && t->automatch_state && t->automatch_state(t->user_data) == 1) {
    ImGui::SetTooltip("%d waiting in the queue", t->automatch_waiting_count(t->user_data));
  }
}

void draw_netplay_footer(LauncherModel* m, float x, float row, float w) {
  const bool lan = m->net_mode == 1;
  const AutomatchButton am = automatch_button(m);
  // With the narrowest settings button, Refresh ends at 200 + 170 + 10 + 120 = 500. At a width of
  // 708 the right-hand button starts at 518, so the two don't meet; anything narrower folds the
  // actions into a popup menu.
  if (w < 708) {
    ImGui::SetCursorScreenPos(ImVec2(x, row));
    if (ImGui::Button("Actions##np_footer", ImVec2(160, kRowH))) ImGui::OpenPopup("##netplay_footer_menu");
    if (ImGui::BeginPopup("##netplay_footer_menu")) {
      ImGui::BeginChild("##np_footer_scroll", ImVec2(220, 168), false, ImGuiWindowFlags_AlwaysVerticalScrollbar);
      if (ImGui::Selectable("Host Lobby", false, m->netplay_enabled ? 0 : ImGuiSelectableFlags_Disabled) &&
          m->netplay_enabled)
        netplay_host(m);
      if (ImGui::Selectable("Network Settings")) netplay_settings(m);
      if (ImGui::Selectable("Refresh")) netplay_refresh(m);
      // LAN mode offers a direct join where the other modes offer automatch, in this menu and in
      // the wide row alike.
      if (lan) {
        if (ImGui::Selectable("Join Direct")) m->join_direct_open = 1;
      } else if (ImGui::Selectable(am.label, false, am.enabled ? 0 : ImGuiSelectableFlags_Disabled)) {
        automatch_press(m, am);
      }
      ImGui::EndChild();
      ImGui::EndPopup();
    }
    return;
  }
  ImGui::SetCursorScreenPos(ImVec2(x, row));
  if (neon_cta("##np_host", "Host Lobby", ImVec2(190, kRowH), m->netplay_enabled, false)) netplay_host(m);
  ImGui::SetCursorScreenPos(ImVec2(x + 200, row));
  // The label may need more than 170, so Refresh is placed from the measured width instead of a
  // fixed x.
  const float settings_w = button_fit_w("Network Settings", 170);
  if (ImGui::Button("Network Settings", ImVec2(settings_w, kRowH))) netplay_settings(m);
  ImGui::SetCursorScreenPos(ImVec2(x + 200 + settings_w + 10, row));
  if (ImGui::Button("Refresh", ImVec2(120, kRowH))) netplay_refresh(m);
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Reload server lobbies and rescan LAN/Direct IP");
  ImGui::SetCursorScreenPos(ImVec2(x + w - 190, row));
  if (lan) {
    if (ImGui::Button("Join Direct", ImVec2(190, kRowH))) m->join_direct_open = 1;
  } else {
    if (neon_cta("##np_automatch", am.label, ImVec2(190, kRowH), am.enabled, false)) automatch_press(m, am);
    automatch_tooltip(m);
  }
}

}  // namespace

// The order of the tests decides which reason is shown: BIOS first, then the selected content, the
// disc verdict, a running job and last the content verdict. An unsuitable BIOS therefore hides a
// missing ROM until it is settled.
void play_disabled_tooltip(const LauncherModel* m, char* out, size_t size) {
  const char* noun = m->media_noun && m->media_noun[0] ? m->media_noun : "ROM";
  const bool disc = m->profile && m->profile->disc_platform == 1;
  if (m->bios_name && m->bios_needed && !m->bios_ok) {
    if (m->bios_fixed)
      std::snprintf(out, size, "Select a valid BIOS first (or Use OpenBIOS when this build allows it).");
    else
      std::snprintf(out, size, "Select the %s first", m->bios_name);
  } else if (!m->bios_name && m->bios_needed && !m->bios_ok) {
    std::snprintf(out, size, "Select a valid BIOS first (or Use OpenBIOS when this build allows it).");
  } else if (!m->rom_selected || std::strcmp(m->rom_size_text, "--") == 0) {
    // A size text of "--" is treated like no selection at all, as it also is in draw_footer's BIOS
    // test.
    std::snprintf(out, size, "Select a valid %s first", noun);
  } else if (disc && (m->disc_verdict == 0 || m->disc_verdict == 3)) {
    std::snprintf(out, size, "Select a verified %s first", noun);
  } else if (m->job_running) {
    std::snprintf(out, size, "Wait for the current setup job to finish");
  } else if (!m->rom_verdict_text[0]) {
    std::snprintf(out, size, "Select a valid %s first", noun);
  } else {
    char headline[64];
    rom_verdict_headline(m->rom_verdict, noun, headline, sizeof headline);
    // The full verdict text follows the headline on its own line; snprintf cuts the result to the
    // caller's buffer.
    std::snprintf(out, size, "%s\n%s", headline, m->rom_verdict_text);
  }
}

void rom_verdict_headline(int verdict, const char* noun, char* out, size_t size) {
  if (!noun || !noun[0]) noun = "ROM";
  // Kept for verdicts without a case of their own, such as 0 and 4. Each format holds exactly one
  // %s for the noun: verdict 3 with "disc" gives "Wrong disc".
  const char* format = "%s not recognized";
  switch (verdict) {
    case 1: format = "%s verified"; break;
    case 2: format = "%s not verified"; break;
    case 3: format = "Wrong %s"; break;
    case 5: format = "Archive, not a %s"; break;
    case 6: format = "%s unreadable"; break;
    default: break;
  }
  std::snprintf(out, size, format, noun);
}

// An invisible button handles input and the draw list paints the look at the position saved
// beforehand. `id` alone identifies the item, so the label may change from frame to frame, as the
// queue timer does. `g_th` must already point to a theme.
bool neon_cta(const char* id, const char* label, ImVec2 size, bool enabled, bool primary) {
  const LauncherTheme& th = *g_th;
  const ImVec2 pos = ImGui::GetCursorScreenPos();
  const ImVec2 max(pos.x + size.x, pos.y + size.y);
  const float r = th.radius_sm;
  bool pressed = false, hovered = false;
  // The glow follows the style's global alpha as the item saw it: inside the
  // disabled block, which lowers it, for a disabled button.
  float alpha = ImGui::GetStyle().Alpha;
  if (enabled) {
    pressed = ImGui::InvisibleButton(id, size);
    hovered = ImGui::IsItemHovered();
  } else {
    ImGui::BeginDisabled();
    ImGui::InvisibleButton(id, size);
    alpha = ImGui::GetStyle().Alpha;
    ImGui::EndDisabled();
  }
  ImGuiContext& g = *GImGui;
  // The focus ring shows only while this item holds keyboard or gamepad focus and ImGui isn't
  // hiding its navigation highlight.
  const bool focused = g.NavId != 0 && g.NavId == ImGui::GetItemID() && g.NavDisableHighlight == false;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float base = hovered ? 0.16f : 0.10f;
  // Six layers from the widest inwards: 12 px out at a sixth of `base`, down to 2 px at full
  // `base`, which is 0.10, or 0.16 when hovered. They reach outside the button's rectangle and
  // take no part in hit testing.
  for (int n = 6; n >= 1; --n) {
    const float d = 2.0f * n;
    dl->AddRectFilled(ImVec2(pos.x - d, pos.y - d), ImVec2(max.x + d, max.y + d),
                      col(th.highlight, std::clamp((7 - n) * base / 6 * alpha, 0.0f, 1.0f)), r + d);
  }
  dl->AddRectFilled(pos, max, col(th.highlight_deep), r);
  dl->PushClipRect(pos, max, true);
  dl->AddRectFilledMultiColor(pos, max, col(th.highlight), col(th.highlight), col(th.highlight_deep),
                              col(th.highlight_deep));
  dl->PopClipRect();
  dl->AddRect(pos, max, col(th.highlight, hovered ? 0.9f : 0.5f), r, 0, 1.0f);
  if (focused)
    dl->AddRect(ImVec2(pos.x - 2, pos.y - 2), ImVec2(max.x + 2, max.y + 2), col(th.focus), r + 2, 0, th.focus_width);
  const float tw = label ? float(text_width_px(label)) : 0.0f;
  // The 11 px triangle plus 10 px of space before the label. Icon and label are centred as one: in
  // a 210 px button a 40 px label puts the triangle at 74.5 and the text at 95.5.
  const float icon = primary ? 21.0f : 0.0f;
  const float x0 = pos.x + (size.x - (tw + icon)) / 2;
  const float cy = pos.y + size.y / 2;
  const ImU32 fg = col(th.on_highlight);
  if (primary) dl->AddTriangleFilled(ImVec2(x0, cy - 6.05f), ImVec2(x0, cy + 6.05f), ImVec2(x0 + 11, cy), fg);
  if (label) dl->AddText(ImVec2(x0 + icon, cy - ImGui::GetFontSize() / 2), fg, label);
  return pressed && enabled;
}

namespace {

// The label of the dashboard's skip box.
constexpr const char* kSkipLabel = "Skip launcher on boot";

// The control at the footer's left for the model's page, and its size: the
// skip box on the dashboard, "Restore Defaults" on the settings page.
enum class FooterLeft { none, skip, restore };
FooterLeft footer_left(const LauncherModel* m) {
  if (m->view == 0) return FooterLeft::skip;
  if (m->view == 1 && m->has_default_settings) return FooterLeft::restore;
  return FooterLeft::none;
}
// Its size in a footer `width` wide (the skip box's label wraps to fit).
ImVec2 footer_left_size(FooterLeft left, float width) {
  if (left == FooterLeft::skip) return wrapped_checkbox_size(kSkipLabel, width);
  if (left == FooterLeft::restore) return ImVec2(std::min(width, button_fit_w("Restore Defaults", 150)), 34);
  return ImVec2(0, 0);
}
// QUIT GAME shows on any view with this footer while a game runs; NETPLAY only on the dashboard,
// settings and controller pages. draw_footer repeats this condition when drawing, and the two must
// match, or a button would be drawn with an empty rectangle.
bool footer_has_side(const LauncherModel* m) { return m->game_running || (m->netplay_enabled && m->view <= 2); }

// The line at the footer's top, the footer's first row below it, the gap
// between the side button and PLAY, and the room below the last row.
constexpr float kFooterLine = 1.5f, kFooterRow = kFooterLine + 22.25f, kSideGap = 12, kFooterBelow = 14;

}  // namespace

// Only measures, so draw_ui can reserve the height before the page is drawn and draw_footer can
// place the controls afterwards with the same rules.
FooterLayout footer_layout(const LauncherModel* m, float width) {
  FooterLayout f;
  const FooterLeft left = footer_left(m);
  const ImVec2 left_size = footer_left_size(left, width);
  const bool side = footer_has_side(m);
  const bool play = m->view != 8;
  const float spacing = ImGui::GetStyle().ItemSpacing.y;
  // On a dashboard with NETPLAY this is 210 + 170 + 12 = 392. A skip box 180 wide adds 192, so a
  // bar narrower than 584 is stacked.
  float need = (play ? kPlayW : 0) + (side ? kSideW + kSideGap : 0);
  if (left != FooterLeft::none) need += left_size.x + kSideGap;
  float bottom;
  if (need <= width) {
    // One row: the left control, then the side button and PLAY at the right.
    const float row = kFooterRow;
    if (left != FooterLeft::none)
      f.left = ImRect(ImVec2(0, row + (kRowH - left_size.y) / 2), ImVec2(left_size.x, row + (kRowH + left_size.y) / 2));
    if (side) f.side = ImRect(width - kPlayW - kSideW - kSideGap, row, width - kPlayW - kSideGap, row + kRowH);
    if (play) f.play = ImRect(width - kPlayW, row, width, row + kRowH);
    bottom = row + kRowH;
  } else {
    // A row each, from just below the line, PLAY last.
    float y = kFooterLine + spacing;
    if (left != FooterLeft::none) {
      f.left = ImRect(0, y, left_size.x, y + left_size.y);
      y = f.left.Max.y + spacing;
    }
    if (side) {
      f.side = ImRect(width - std::min(kSideW, width), y, width, y + kRowH);
      y = f.side.Max.y + spacing;
    }
    if (play) f.play = ImRect(width - std::min(kPlayW, width), y, width, y + kRowH);
    // Without PLAY, `y` has already moved past a gap that nothing follows, so that gap is taken
    // off again.
    bottom = play ? f.play.Max.y : y - spacing;
  }
  // The spacing above the footer, its rows and the room below them; never
  // less than the one-row bar takes.
  f.height = std::max(spacing + kFooterRow + kRowH, spacing + bottom) + kFooterBelow;
  return f;
}

void draw_footer(LauncherModel* m, const LauncherTheme& th) {
  const ImVec2 p = ImGui::GetCursorScreenPos();
  // The right content edge is window-local and is converted to screen coordinates, since the
  // footer draws and places everything in those.
  const float w = ImGui::GetWindowContentRegionMax().x + ImGui::GetWindowPos().x - p.x;
  const float row = p.y + kFooterRow;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImU32 left = col(th.border, 0.2f), right = col(th.accent, 0.7f);
  dl->AddRectFilledMultiColor(p, ImVec2(p.x + w, p.y + kFooterLine), left, right, right, left);
  const FooterLayout f = footer_layout(m, w);
  const auto at = [&](const ImRect& r) { ImGui::SetCursorScreenPos(ImVec2(p.x + r.Min.x, p.y + r.Min.y)); };

  const FooterLeft left_control = m->view == 7 || m->view == 3 ? FooterLeft::none : footer_left(m);
  if (left_control == FooterLeft::skip) {
    at(f.left);
    // The checkbox edits this copy. Ticking it only opens the question, so the box shows unticked
    // again on the next frame until the setting itself changes.
    bool skip = m->settings.skip_launcher != 0;
    if (wrapped_checkbox(kSkipLabel, &skip, w)) {
      // Turning it off is immediate; turning it on asks first.
      if (m->settings.skip_launcher)
        m->settings.skip_launcher = 0;
      else
        m->skip_question_open = 1;
    }
  } else if (left_control == FooterLeft::restore) {
    at(f.left);
    if (ImGui::Button("Restore Defaults", f.left.GetSize())) m->restore_question_open = 1;
  }
  // The lobby and the server browser bring their own controls for the row, so neither gets the
  // side button or PLAY.
  if (m->view == 7) {
    draw_lobby_footer(m, th, ImVec2(p.x, row), w, 0, 0);
    return;
  }
  if (m->view == 3) {
    draw_netplay_footer(m, p.x, row, w);
    return;
  }

  if (m->game_running) {
    at(f.side);
    if (ImGui::Button("QUIT GAME", f.side.GetSize())) m->action = 2;
  } else if (m->netplay_enabled && m->view <= 2) {
    at(f.side);
    if (ImGui::Button("NETPLAY", f.side.GetSize())) {
      launcher_model_set_view(m, LauncherView::netplay_mode);
      // The layout was measured for the previous view, so the rest of the bar is left out for this
      // frame.
      return;
    }
  }
  if (m->view == 8) return;

  at(f.play);
  const bool can = launcher_model_can_launch(m);
  bool gate = false;
  const bool disc = m->profile && m->profile->disc_platform == 1;
  // The gate is for content that is otherwise ready, with a BIOS path set but a BIOS that still
  // needs building or hasn't passed. PLAY is then enabled, but pressing it opens the BIOS popup;
  // the gate takes priority even when `can` is true.
  if (m->bios_needed && !m->job_running && m->rom_selected && std::strcmp(m->rom_size_text, "--") != 0 &&
      m->settings.bios_path[0] && !(disc && (m->disc_verdict == 0 || m->disc_verdict == 3)))
    gate = m->bios_needs_build || (!m->bios_name && !m->bios_ok);
  const bool enabled = can || gate;
  if (neon_cta("##play", m->game_running ? "RESUME" : "PLAY", f.play.GetSize(), enabled, true)) {
    if (gate)
      m->bios_not_ready_popup = 1;
    else
      launch(m);
  }
  if (enabled) {
    // Lets keyboard and gamepad users start from PLAY when the window appears.
    ImGui::SetItemDefaultFocus();
  } else if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
    char text[1200];
    play_disabled_tooltip(m, text, sizeof text);
    ImGui::BeginTooltip();
    ImGui::PushTextWrapPos(32 * ImGui::GetFontSize());
    ImGui::TextUnformatted(text);
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
    // The disabled button never reports a press, so the click is read from the mouse directly. It
    // opens the set-up wizard where there is one.
    if (ImGui::IsMouseClicked(0) && m->setup_present) m->setup_wizard_open = 1;
  }
}

void draw_ui(LauncherModel* m, const LauncherTheme* theme, float window_width) {
  const LauncherTheme& th = *theme;
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(vp->Pos, ImGuiCond_Always);
  ImGui::SetNextWindowSize(vp->Size, ImGuiCond_Always);
  draw_crt_background(vp->Pos, vp->Size);
  // A transparent window background keeps the backdrop visible. Begin has read the colour by the
  // time it returns, so it is popped at once and doesn't reach later windows.
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0, 0, 0, 0));
  ImGui::Begin("##launcher", nullptr,
               ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBringToFrontOnFocus);
  ImGui::PopStyleColor();

  // Lobby auto-switch: the netplay table says whether the player is in a
  // room (a LAN join counts when it cannot say); no table, no room.
  if (m->netplay_enabled) {
    const VantorLauncherCNetplayCallbacks* t = m->netplay_callbacks;
    const bool in_room = t && (t->in_lobby ? t->in_lobby(t->user_data) != 0 : m->lobby_is_lan != 0);
    // The switch happens before the header is drawn, so header, page and footer of this frame all
    // start from the new view. Both directions reset the settings-synced flag, so no room inherits
    // the state of the one before.
    if (in_room && m->view != 7) {
      launcher_model_set_view(m, LauncherView::lobby);
      g_lobby_settings_synced = false;
    } else if (!in_room && m->view == 7) {
      // Leaving a room also closes its settings and mods dialogs and forgets that it was a LAN
      // room; otherwise the fallback above could put the player straight back into the lobby.
      m->lobby_is_lan = m->lobby_settings_open = m->lobby_mods_open = 0;
      g_lobby_settings_synced = false;
      launcher_model_set_view(m, LauncherView::netplay);
      m->connect_requested = 0;
    }
  }

  draw_header(m, th);
  draw_divider(th);
  // The page takes what the footer leaves (a window too low for both
  // scrolls the frame as a whole).
  const FooterLayout footer = footer_layout(m, ImGui::GetContentRegionAvail().x);
  // The page keeps at least 80 px. With 500 available and a footer of 88 it gets 412; with 150 it
  // gets 80 instead of 62.
  const float body_h = std::max(80.0f, ImGui::GetContentRegionAvail().y - footer.height);
  begin_container("body", ImVec2(0, body_h), 0, 0);
  draw_page(m, th, window_width);
  imcompat::EndChild();
  // Balances the style colour still pushed since begin_container; the window background's own
  // colour was popped right after Begin.
  ImGui::PopStyleColor();
  draw_footer(m, th);
  // The dialogs come after the header, page and footer, so an open flag set by a press in one of
  // them is already visible here in the same frame.
  draw_frame_modals(m, th);
  ImGui::End();
}
