// The dashboard's controller panel: a row of player tabs, the selected
// player's card (pad picture, pad-mode buttons, input-source combo, Configure
// and the status dot) and, for profiles with pak ports, room for the pak card.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "launcher/binds/binds_ops.h"
#include "launcher/binds/controller_views.h"
#include "launcher/binds/extra_views.h"
#include "launcher/binds/pad_bind_store.h"
#include "launcher/binds/snes_pads.h"
#include "launcher/netplay_callbacks.h"
#include "launcher/shell/launcher_model.h"
#include "launcher/shell/model_actions.h"
#include "launcher/shell/platform_theme.h"
#include "launcher/views/imgui_compat.h"
#include "launcher/views/input_views.h"
#include "launcher/views/toolkit.h"

namespace {

// Zero-based index of the chosen player tab, kept between frames. panel_controller_draw checks it
// against the current tab count before using it.
unsigned s_player_tab = 0;

int clampi(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Names that fail this test are replaced for display: source_preview turns to the GUID,
// add_candidate to "Controller".
bool pad_named(const char* name) { return name && name[0] && std::strcmp(name, "Gamepad") != 0; }

// Colours of a selectable button: the chosen one in the highlight colours.
void push_choice_colours(const LauncherTheme& th, bool selected, bool muted_text) {
  // Both branches push exactly four colours, so the caller must follow with PopStyleColor(4)
  // whatever the selection is.
  if (selected) {
    for (ImGuiCol c : {ImGuiCol_Button, ImGuiCol_ButtonHovered, ImGuiCol_ButtonActive})
      ImGui::PushStyleColor(c, to_imvec4(th.highlight));
    ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(th.on_highlight));
  } else {
    ImGui::PushStyleColor(ImGuiCol_Button, to_imvec4(th.control));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, to_imvec4(th.control_hover));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, to_imvec4(th.highlight));
    ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(muted_text ? th.text_muted : th.text));
  }
}

// The netplay slot of player 1 on its card's heading.
int netplay_slot(const LauncherModel* m) {
  // Tries two sources in turn: the launch descriptor, then the member whose name equals the local
  // player's. Without callbacks, or when neither gives an answer, the result is 1. Slots are
  // counted from 0 in the callbacks and from 1 on screen.
  const VantorLauncherCNetplayCallbacks* cb = m->netplay_callbacks;
  if (!cb || !cb->user_data) return 1;
  if (cb->get_launch_descriptor) {
    NetplayLaunchDescriptor d{};
    // The descriptor counts only once it is ready and holds a slot that is not negative;
    // local_slot 0 is shown as 1.
    if (cb->get_launch_descriptor(cb->user_data, &d) && d.ready != 0 && d.local_slot >= 0) return d.local_slot + 1;
  }
  const char* local = m->settings.netplay_name;
  // The callback's default name stands in only when the settings hold no netplay name.
  if (!local[0] && cb->default_player_name) local = cb->default_player_name(cb->user_data);
  if (!local || !local[0] || !cb->member_count || !cb->get_member) return 1;
  const int count = cb->member_count(cb->user_data);
  for (int i = 0; i < count; ++i) {
    NetplayMember member{};
    cb->get_member(cb->user_data, i, &member);
    // A member with a negative slot is numbered by its place in the list: index 2 with slot -1
    // gives 3, while index 2 with slot 0 gives 1.
    if (member.name[0] && std::strcmp(member.name, local) == 0) return (member.slot < 0 ? i : member.slot) + 1;
  }
  return 1;
}

const LauncherTexture& pad_picture(const LauncherModel* m, int p) {
  const SystemProfile* prof = m->profile;
  if (prof && prof->pad_art_analog) {
    // A keyboard player with the built-in modes gets the digital picture whatever mode is stored.
    // In the other cases mode 2 is digital and any other value analog.
    if (m->settings.source[p] == 1 && !ctrlview::profile_has_modes(m)) return g_tex_pad_digital;
    return m->settings.six_button[p] == 2 ? g_tex_pad_digital : g_tex_pad_analog;
  }
  return g_tex_pad;
}

void draw_pad_picture(const LauncherTexture& t, float width) {
  float w = 120, h = 78;
  if (t.name && t.width > 0 && t.height > 0) {
    // The smaller ratio keeps the whole picture inside 120 by 78 without distortion: a 240 by 78
    // texture is scaled by 0.5 to 120 by 39. Without a usable texture an empty area of 120 by 78
    // holds the place, so the card below does not move.
    const float s = std::min(120.0f / float(t.width), 78.0f / float(t.height));
    w = float(t.width) * s;
    h = float(t.height) * s;
  }
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, (width - w) * 0.5f));
  if (t.name && t.width > 0 && t.height > 0)
    ImGui::Image(ImTextureID(uintptr_t(t.name)), ImVec2(w, h));
  else
    ImGui::Dummy(ImVec2(w, h));
}

// The pad-mode buttons: the profile's modes, or the built-in Analog / D-Pad.
// Side by side in equal shares of the card's width while every label fits its
// share; in a card too narrow for that, one under another, each as wide as
// the card and never wider (a label longer than that is cut at its edge).
void draw_pad_modes(LauncherModel* m, const LauncherTheme& th, int p, float width) {
  static const PadMode kBuiltIn[2] = {{1, "Analog", 0}, {2, "D-Pad", 0}};
  const bool own = ctrlview::profile_has_modes(m);
  const PadMode* modes = own ? m->profile->pad_modes : kBuiltIn;
  // At most 8 modes are drawn, however many the profile lists.
  const int n = own ? std::min<int>(m->profile->pad_mode_count, 8) : 2;
  const bool keyboard = m->settings.source[p] == 1;
  // Shares are what remains after the 4 pixel gaps: a width of 200 with two modes gives (200 - 4)
  // / 2 = 98 each.
  const float share = (width - 4.0f * float(n - 1)) / float(n);
  bool one_row = true;
  // A single label that needs more than its share switches the whole set to the stacked layout.
  for (int i = 0; i < n; ++i) one_row = one_row && button_fit_w(modes[i].label, share) <= share;
  for (int i = 0; i < n; ++i) {
    if (i && one_row) ImGui::SameLine(0, 4);
    const int32_t value = modes[i].value;
    // Analog is closed to keyboard players, but only in the built-in list; a profile's own modes
    // stay selectable with any source.
    const bool locked = !own && keyboard && value == 1;
    const bool current = m->settings.six_button[p] == value;
    if (locked) {
      // A locked button has the same colour in all three states, so it does not react to the
      // mouse. With the text colour that makes four pushes, as in push_choice_colours, and the one
      // PopStyleColor(4) below fits both paths.
      for (ImGuiCol c : {ImGuiCol_Button, ImGuiCol_ButtonHovered, ImGuiCol_ButtonActive})
        ImGui::PushStyleColor(c, to_imvec4(th.control));
      ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(th.text_muted));
    } else {
      push_choice_colours(th, current, false);
    }
    ImGui::PushID(i);
    // The width is held at 1 or more because ImGui reads 0 as automatic and a negative size as
    // aligned to the right edge.
    const bool clicked = ImGui::Button(modes[i].label, ImVec2(one_row ? share : std::max(1.0f, width), 28));
    ImGui::PopID();
    ImGui::PopStyleColor(4);
    if (!clicked || locked) continue;
    if (own) {
      m->settings.six_button[p] = value;
    } else if (!keyboard || value == 2) {
      m->settings.six_button[p] = clampi(value, 1, 2);
    }
  }
}

void draw_status(const LauncherTheme& th, bool assigned, float half_w) {
  const char* text = assigned ? "connected" : "not assigned";
  const LauncherColor& c = assigned ? th.success : th.text_muted;
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const float tw = float(text_width_px(text));
  // Dot and text are centred as one block, with 18 pixels for the dot and its gap. A text of 72 in
  // a half of 150 starts (150 - 90) / 2 = 30 from the left.
  const float x = start.x + (half_w - (tw + 18.0f)) * 0.5f;
  const float cy = start.y + 16.0f;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImU32 col = ImGui::GetColorU32(to_imvec4(c));
  if (assigned)
    dl->AddCircleFilled(ImVec2(x + 5.0f, cy), 5.0f, col);
  else
    dl->AddCircle(ImVec2(x + 5.0f, cy), 4.5f, col, 0, 1.5f);
  ImGui::SetCursorScreenPos(ImVec2(x + 18.0f, cy - ImGui::GetTextLineHeight() * 0.5f));
  ImGui::TextColored(to_imvec4(c), "%s", text);
  // The cursor returns to the start and a Dummy claims the full area, so the layout sees one item
  // as high as the Configure button beside it, wherever the text was placed.
  ImGui::SetCursorScreenPos(start);
  ImGui::Dummy(ImVec2(half_w, 32));
}

// Forgets which pad the player used but leaves settings.source alone, so the caller has to set the
// source itself.
void clear_pad_fields(LauncherModel* m, int p) {
  m->pad_instance[p] = 0;
  m->settings.pad_id[p] = 0;
  m->pad_name[p][0] = 0;
  m->settings.pad_guid[p][0] = 0;
}

// One pad row of the input-source combo. The GUID identifies it, both for dropping duplicates and
// as its ImGui id; `connected` decides whether "(disconnected)" is added to the label.
struct Candidate {
  char guid[40];
  char label[64];
  int32_t instance;
  bool connected;
};

// Returns a pointer into g_pads, or null when no listed pad has this GUID. Pads without a GUID are
// passed over, so an empty argument matches nothing.
const LauncherPad* connected_pad(const char* guid) {
  for (int i = 0; i < std::clamp<int>(g_pad_count, 0, 8); ++i)
    if (g_pads[i].guid[0] && std::strcmp(g_pads[i].guid, guid) == 0) return &g_pads[i];
  return nullptr;
}

// The first entry for a GUID wins and later ones are dropped, so the order of calls decides which
// label is shown. Entries without a GUID are ignored. The limit of 32 must match the array in
// draw_source_selectables.
void add_candidate(Candidate* list, int* n, const char* guid, const char* label, int32_t instance, bool connected) {
  if (*n >= 32 || !guid[0]) return;
  for (int i = 0; i < *n; ++i)
    if (std::strcmp(list[i].guid, guid) == 0) return;
  Candidate& c = list[(*n)++];
  copy_str(c.guid, sizeof c.guid, guid);
  copy_str(c.label, sizeof c.label, pad_named(label) ? label : "Controller");
  c.instance = instance;
  c.connected = connected;
}

}  // namespace

namespace ctrlview {

bool profile_is(const LauncherModel* m, const char* id) {
  return m->profile && m->profile->id && std::strcmp(m->profile->id, id) == 0;
}
bool pad_modes_shown(const LauncherModel* m) { return m->has_pad_type && m->pad_type_from_profile; }
bool profile_has_modes(const LauncherModel* m) {
  return m->profile && m->profile->pad_modes && m->profile->pad_mode_count >= 1;
}
void reload_all_players(LauncherModel* m) {
  // reload_player_display counts players from 1, whereas the model's arrays count from 0.
  for (int q = 1; q <= 8; ++q) reload_player_display(m, q);
}

int player_tabs(const LauncherModel* m) {
  int n = clampi(m->players, 1, 8);
  if (m->players > 2 && profile_is(m, "psx") && !m->settings.multitap) n = std::min(n, 2);
  return n;
}

// For a pad the text is its name, then its GUID, then "Gamepad". The result may point into the
// model, so use it before those fields change.
const char* source_preview(const LauncherModel* m, int player) {
  const int q = clampi(player, 0, 7);
  const int32_t src = m->settings.source[q];
  if (src < 1) return "None";
  if (src == 1) return m->has_keyboard_mouse && player == 0 && m->settings.mouse_enabled ? "Keyboard + Mouse" : "Keyboard";
  if (pad_named(m->pad_name[q])) return m->pad_name[q];
  if (m->settings.pad_guid[q][0]) return m->settings.pad_guid[q];
  return "Gamepad";
}

}  // namespace ctrlview

// Offers None, the keyboard entries and then the pads. For "nes" the pads come straight from
// g_pads; for other profiles they are first gathered as candidates, where "psx" also adds stored
// pads that are not plugged in. A click changes the model at once, during drawing.
void draw_source_selectables(LauncherModel* m, int player) {
  const int p = clampi(player, 0, 7);
  const bool psx = ctrlview::profile_is(m, "psx");
  int32_t* source = &m->settings.source[p];
  if (ImGui::Selectable("None", *source == 0)) {
    *source = 0;
    clear_pad_fields(m, p);
    if (psx) ctrlview::reload_all_players(m);
  }
  // Pass 1 or 0 to set mouse_enabled, or -1 to leave it alone. With the built-in modes the player
  // also drops to D-Pad, as draw_pad_modes offers keyboard players nothing else.
  auto choose_keyboard = [&](int mouse) {
    *source = 1;
    clear_pad_fields(m, p);
    if (ctrlview::pad_modes_shown(m) && !ctrlview::profile_has_modes(m)) m->settings.six_button[p] = 2;
    if (mouse >= 0) m->settings.mouse_enabled = mouse;
  };
  if (player == 0 && m->has_keyboard_mouse) {
    if (ImGui::Selectable("Keyboard + Mouse", *source == 1 && m->settings.mouse_enabled != 0)) choose_keyboard(1);
    if (ImGui::Selectable("Keyboard", *source == 1 && m->settings.mouse_enabled == 0)) choose_keyboard(0);
  } else if (ImGui::Selectable("Keyboard", *source == 1)) {
    choose_keyboard(-1);
    if (psx) ctrlview::reload_all_players(m);
  }
  const int pads = std::clamp<int>(g_pad_count, 0, 8);
  if (ctrlview::profile_is(m, "nes")) {
    bool any = false;
    for (int i = 0; i < pads; ++i) {
      const LauncherPad& pad = g_pads[i];
      any = true;
      ImGui::PushID(i);
      // pad_id is matched against instance_id + 1, which leaves 0 free for "no id": instance 0
      // matches pad_id 1. The GUID decides only while pad_id is 0, so two pads with the same GUID
      // can be told apart.
      const bool sel = *source == 2 && (pad.instance_id + 1 == m->settings.pad_id[p] ||
                                        (m->settings.pad_id[p] == 0 && std::strcmp(m->settings.pad_guid[p], pad.guid) == 0));
      if (ImGui::Selectable(pad.name, sel)) launcher_model_set_source(m, player, pad.instance_id, pad.name, pad.guid);
      ImGui::PopID();
    }
    if (!any) ImGui::Selectable("(no gamepad connected)", false, ImGuiSelectableFlags_Disabled);
    return;
  }
  Candidate list[32];
  int n = 0;
  if (psx) {
    const char* path = psx_input_ini_path();
    PadBindStore* store = ensure_init(&kPsxPadSpec, path);
    for (int i = 0; i < kPadMaxMaps; ++i) {
      char key[40] = {}, name[64] = {};
      // Store slots without a known pad or with an empty key are skipped; the scan goes on, since
      // used slots need not be adjacent.
      if (!vui_pad_binds_known_at(path, i, key, name) || !key[0]) continue;
      const LauncherPad* pad = connected_pad(key);
      if (pad) {
        const PadMapping* map = store ? find_map(store, key) : nullptr;
        // A name chosen by the user stays. Otherwise the name the connected pad reports replaces
        // the stored one, unless it is empty or generic.
        if (!(map && map->name_custom) && pad_named(pad->name)) copy_str(name, sizeof name, pad->name);
      }
      add_candidate(list, &n, key, name, pad ? pad->instance_id : 0, pad != nullptr);
    }
    // The player's current pad gets a row even when it is neither stored nor plugged in, so the
    // present choice stays visible in the list.
    if (*source == 2 && m->settings.pad_guid[p][0]) {
      const LauncherPad* pad = connected_pad(m->settings.pad_guid[p]);
      add_candidate(list, &n, m->settings.pad_guid[p], m->pad_name[p], pad ? pad->instance_id : m->pad_instance[p],
                    pad != nullptr);
    }
  }
  // Connected pads come last, so a pad already added from the store keeps its stored label. For
  // profiles other than "psx" this is the sole source of entries.
  for (int i = 0; i < pads; ++i) add_candidate(list, &n, g_pads[i].guid, g_pads[i].name, g_pads[i].instance_id, true);
  if (n == 0) {
    ImGui::Selectable("(no gamepad connected)", false, ImGuiSelectableFlags_Disabled);
    return;
  }
  const int tabs = ctrlview::player_tabs(m);
  for (int i = 0; i < n; ++i) {
    const Candidate& c = list[i];
    char shown[96];
    if (c.connected)
      copy_str(shown, sizeof shown, c.label);
    else
      std::snprintf(shown, sizeof shown, "%s %s", c.label, "(disconnected)");
    bool held = false;
    // Only players with a visible tab can hold a pad. On "psx" without the multitap, a pad left
    // assigned to player 5 can still be chosen.
    for (int q = 0; q < tabs; ++q)
      if (q != p && m->settings.source[q] == 2 && std::strcmp(m->settings.pad_guid[q], c.guid) == 0) held = true;
    // Entries with equal labels stay apart by their GUID.
    ImGui::PushID(c.guid);
    const bool sel = *source == 2 && std::strcmp(m->settings.pad_guid[p], c.guid) == 0;
    const bool clicked = ImGui::Selectable(shown, sel, held ? ImGuiSelectableFlags_Disabled : 0);
    ImGui::PopID();
    if (!clicked || held) continue;
    // This has to come first: the profile steps below work on the model's new source and GUID.
    launcher_model_set_source(m, player, c.instance, c.label, c.guid);
    if (psx) {
      if (*source == 2 && m->settings.pad_guid[p][0]) {
        PadBindStore* store = ensure_init(&kPsxPadSpec, psx_input_ini_path());
        const PadMapping* map = store ? find_map(store, m->settings.pad_guid[p]) : nullptr;
        if (map && pad_named(map->name)) copy_str(m->pad_name[p], sizeof m->pad_name[p], map->name);
        // A pad with no stored mapping gets a dead zone of 10, so the previous pad's value does
        // not carry over.
        m->settings.deadzone[p] = map ? clampi(map->deadzone, 0, 100) : 10;
        reload_player_display(m, p + 1);
      }
      ctrlview::reload_all_players(m);
    } else if (ctrlview::profile_is(m, "n64")) {
      ctrlview::reload_all_players(m);
    } else if (ctrlview::profile_is(m, "snes")) {
      // The stored profile is applied before the reload, so the refreshed display is built after
      // it. Players are counted from 1 in this call.
      launcher_binds_apply_snes_pad_profile(m, player + 1);
      ctrlview::reload_all_players(m);
    }
  }
}

void draw_player_panel(LauncherModel* m, const LauncherTheme& th, int player, float width) {
  const int p = clampi(player, 0, 7);
  char id[24];
  // The player number in the id gives each card its own ImGui state.
  std::snprintf(id, sizeof id, "player%d", player);
  imcompat::BeginChild(id, ImVec2(width, 0), imcompat::kChildBorder | imcompat::kChildAutoResizeY, 0);
  const float w = ImGui::GetContentRegionAvail().x;
  char heading[64];
  // Only the first card shows a netplay slot; its number can differ from 1, as the local player
  // may hold any slot of the session.
  if (player == 0 && m->netplay_enabled)
    std::snprintf(heading, sizeof heading, "%s %d / %s", "PLAYER", netplay_slot(m), "NETPLAY");
  else
    std::snprintf(heading, sizeof heading, "%s %d", "PLAYER", player + 1);
  eyebrow_tracked(heading);
  draw_pad_picture(pad_picture(m, p), w);
  ImGui::Dummy(ImVec2(0, 6));
  if (ctrlview::pad_modes_shown(m)) {
    draw_pad_modes(m, th, p, w);
    ImGui::Dummy(ImVec2(0, 6));
  }
  ImGui::SetNextItemWidth(w);
  if (imcompat::BeginCombo("##src", ctrlview::source_preview(m, player))) {
    draw_source_selectables(m, player);
    ImGui::EndCombo();
  }
  ImGui::Dummy(ImVec2(0, 4));
  // Configure and the status share the row with one gap between them: a width of 300 and a gap of
  // 8 give 146 each.
  const float half = (w - th.space_sm) * 0.5f;
  if (ImGui::Button("Configure", ImVec2(half, 32))) {
    // The controller page reads capture_player to know whose settings to draw, so it is set along
    // with the view change.
    m->capture_player = p;
    launcher_model_set_view(m, LauncherView::controller);
  }
  ImGui::SameLine(0, th.space_sm);
  // "connected" here means that a source is chosen, the keyboard included; it does not check
  // whether the pad is plugged in.
  draw_status(th, m->settings.source[p] != 0, half);
  if (player < launcher_model_pak_ports(m)) {
    ImGui::Dummy(ImVec2(0, 6));
    pak_kind_picker(m, player, w);
  }
  imcompat::EndChild();
}

void panel_controller_draw(LauncherModel* m, const LauncherTheme* theme) {
  if (m->hide_controller_panel) return;
  const LauncherTheme& th = *theme;
  const int n = ctrlview::player_tabs(m);
  // The tab count can shrink between frames, for example when the multitap is switched off. A tab
  // beyond the new end falls back to the first player.
  if (s_player_tab >= unsigned(n)) s_player_tab = 0;
  if (n > 1) {
    const float avail = ImGui::GetContentRegionAvail().x;
    // Tabs share the row but grow no wider than 120: four tabs in 500 would get 122 each and are
    // held at 120, while in 300 they get 72.
    const float bw = std::min((avail - 4.0f * float(n - 1)) / float(n), 120.0f);
    for (int i = 0; i < n; ++i) {
      if (i) ImGui::SameLine(0, 4);
      push_choice_colours(th, unsigned(i) == s_player_tab, m->settings.source[i] == 0);
      char label[40];
      // ImGui takes the id from the "###" part alone, so the button's identity does not depend on
      // the visible label.
      std::snprintf(label, sizeof label, "%s %d###ptab%d", "PLAYER", i + 1, i);
      if (ImGui::Button(label, ImVec2(bw, 30))) s_player_tab = unsigned(i);
      ImGui::PopStyleColor(4);
    }
    ImGui::Dummy(ImVec2(0, th.space_sm));
  }
  const int player = int(s_player_tab);
  float w = ImGui::GetContentRegionAvail().x;
  const bool pak_port = player < launcher_model_pak_ports(m);
  // A card is drawn only when the port exists and the chosen pak kind has a body.
  const bool pak_card = pak_port && kPakKinds[launcher_model_tpak_enabled(m, player) ? 1 : 0].body;
  // Side by side: the card keeps its half of the row also while the port has
  // no pak card.
  const bool side_by_side = pak_port && w >= 600 + th.space_md;
  // With a gap of 16 the split starts at a width of 616; a width of 800 then gives two cards of
  // 392.
  if (side_by_side) w = (w - th.space_md) * 0.5f;
  begin_container("pc", ImVec2(w, 0), imcompat::kChildAutoResizeY, 0);
  draw_player_panel(m, th, player, w);
  imcompat::EndChild();
  // Balances the style colour that is still pushed from begin_container. It must run before the
  // early return below, or the colour would spread to later items.
  ImGui::PopStyleColor();
  if (!pak_card) return;
  if (side_by_side)
    ImGui::SameLine(0, th.space_md);
  else
    ImGui::Dummy(ImVec2(0, th.space_md));
  draw_pak_card(m, th, player, w);
}

// Only assigns function pointers, so a second call leaves the same result. The entries are needed
// before anything is drawn through g_input_views.
void launcher_binds_views_install() {
  g_input_views.controller_panel = panel_controller_draw;
  g_input_views.controller_page = panel_controller_config_draw;
  g_input_views.tpak_available = avail_tpak;
  g_input_views.tpak_panel = panel_tpak_draw;
  g_input_views.assist_editor = draw_assist_binding_editor_rows;
}
