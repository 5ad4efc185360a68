// The controller page: one player's input source and dead zone, the stored
// controller profiles of the SNES, N64 and PSX profiles with their rename
// dialogs, then the binding table.
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "launcher/binds/binds_ops.h"
#include "launcher/binds/controller_views.h"
#include "launcher/binds/extra_views.h"
#include "launcher/binds/pad_bind_store.h"
#include "launcher/binds/psx_pad_sources.h"
#include "launcher/binds/snes_pads.h"
#include "launcher/shell/ini_kv_write.h"
#include "launcher/shell/launcher_model.h"
#include "launcher/shell/model_actions.h"
#include "launcher/views/imgui_compat.h"
#include "launcher/views/toolkit.h"

namespace {

// Each dialog has one open flag and one edit buffer, shared by all players: OK acts on the player
// the page shows in that frame, not on the one shown when the dialog was opened.
bool s_snes_rename_open = false;
char s_snes_rename_buf[64];
bool s_n64_rename_open = false;
char s_n64_rename_buf[64];
bool s_rename_open = false;
char s_rename_buf[64];
// ImGui clock time, in seconds, at which the N64 "saved" notice disappears; 0 means there is no
// notice.
double s_n64_saved_until = 0;

int clampi(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }
// The generic name "Gamepad" counts as no name, just like null or empty text, so profile_name
// falls back to the GUID.
bool pad_named(const char* name) { return name && name[0] && std::strcmp(name, "Gamepad") != 0; }

// Opens a bordered child as wide as the free region and as high as its content. The caller must
// close it with EndChild.
bool begin_section(const char* id) {
  return imcompat::BeginChild(id, ImVec2(ImGui::GetContentRegionAvail().x, 0),
                              imcompat::kChildBorder | imcompat::kChildAutoResizeY, 0);
}

// A button whose right edge meets the content region's right edge, on the
// line of the previous item; a region narrower than it just follows.
void same_line_right(const char* label, float min_width) {
  const float width = button_fit_w(label, min_width);
  const float right = ImGui::GetWindowContentRegionMax().x;
  const float x = right - width;
  // With a region edge at 500 and a width of 130 the button starts at x = 370. An x inside the
  // left padding means there is no room to align it.
  if (x > ImGui::GetStyle().WindowPadding.x)
    ImGui::SameLine(x);
  else
    ImGui::SameLine();
}

// A button that acts only while `enabled` (drawn disabled otherwise); it is
// never narrower than its label.
bool gated_button(const char* label, ImVec2 size, bool enabled) {
  ImGui::BeginDisabled(!enabled);
  const bool clicked = text_button(label, size);
  ImGui::EndDisabled();
  return clicked && enabled;
}

void tooltip_if(bool enabled, const char* text) {
  if (enabled && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", text);
}

// Players using the forgotten controller go back to the keyboard.
void release_forgotten(LauncherModel* m, const char* deleted_guid) {
  // The comparison needs its own copy, because the loop empties pad_guid entries and the argument
  // may point at one of them.
  char g[40];
  copy_str(g, sizeof g, deleted_guid);
  for (int q = 0; q < 8; ++q) {
    if (m->settings.source[q] != 2 || !m->settings.pad_guid[q][0] || std::strcmp(m->settings.pad_guid[q], g) != 0)
      continue;
    m->settings.source[q] = 1;
    m->pad_instance[q] = 0;
    m->settings.pad_id[q] = 0;
    m->pad_name[q][0] = 0;
    m->settings.pad_guid[q][0] = 0;
    // Mode 2 is the built-in D-Pad mode. The panel locks the built-in Analog mode for keyboard
    // players, so a player sent back to the keyboard must not keep it. A profile with its own mode
    // list keeps its value.
    if (ctrlview::pad_modes_shown(m) && !ctrlview::profile_has_modes(m)) m->settings.six_button[q] = 2;
  }
}

// The name a controller profile is stored under: the pad's own name, else
// "Controller " with the GUID (its last 8 characters behind an ellipsis).
void profile_name(const LauncherModel* m, int p, char out[64]) {
  if (pad_named(m->pad_name[p])) {
    copy_str(out, 64, m->pad_name[p]);
    return;
  }
  const char* g = m->settings.pad_guid[p];
  const size_t len = std::strlen(g);
  // A GUID shorter than 8 characters is used whole, since len - 8 on an unsigned length would wrap
  // around. With 32 characters the tail starts at index 24.
  if (len < 8)
    std::snprintf(out, 64, "Controller %s", g);
  else
    std::snprintf(out, 64, "Controller \u2026%s", g + len - 8);
}

std::string snes_section(const LauncherModel* m, int p) {
  char s[96];
  std::snprintf(s, sizeof s, "Controller.%s", m->settings.pad_guid[p]);
  return s;
}

void draw_snes_buttons(LauncherModel* m, int p) {
  const bool enabled = m->settings.source[p] == 2 && m->settings.pad_guid[p][0];
  // The buttons look active through `enabled`, but nothing is written unless `acts` holds too:
  // SNES profiles are stored for players 0 and 1 alone.
  const bool acts = ctrlview::profile_is(m, "snes") && (p == 0 || p == 1) && m->settings.pad_guid[p][0];
  const char* cfg = launcher_binds_config_path();
  ImGui::SameLine();
  if (gated_button("Save Profile", ImVec2(0, 0), enabled) && acts) {
    char order[kSnesOrderLength][48];
    snes_gamepad_read_config_order(p, order);
    std::string joined;
    for (int i = 0; i < kSnesOrderLength; ++i) {
      // The separator goes in front of each entry but the first, so the list reads "a, b, c" with
      // no trailing comma.
      if (i) joined += ", ";
      joined += order[i];
    }
    if (joined.size() > 767) joined.resize(767);
    const std::string sec = snes_section(m, p);
    char dz[16];
    std::snprintf(dz, sizeof dz, "%d", clampi(m->settings.deadzone[p], 0, 100));
    launcher_ini_kv_write(cfg, sec.c_str(), "Controls", joined.c_str());
    launcher_ini_kv_write(cfg, sec.c_str(), "Deadzone", dz);
    // An empty pad name is not written, which leaves a name stored earlier in this section as it
    // is.
    if (m->pad_name[p][0]) launcher_ini_kv_write(cfg, sec.c_str(), "Name", m->pad_name[p]);
  }
  tooltip_if(enabled, "Store this controller's mapping, name and deadzone so it comes back next time it is selected");
  ImGui::SameLine();
  if (gated_button("Rename", ImVec2(0, 0), enabled)) {
    copy_str(s_snes_rename_buf, sizeof s_snes_rename_buf, m->pad_name[p]);
    s_snes_rename_open = true;
  }
  same_line_right("Delete Profile", 130);
  if (gated_button("Delete Profile", ImVec2(130, 0), enabled) && acts) {
    const std::string sec = snes_section(m, p);
    // Only the ini section changes here. The model keeps its source, name and dead zone, unlike
    // delete_pad, which also moves players off the controller.
    for (const char* key : {"Controls", "Name", "Deadzone"}) launcher_ini_kv_write(cfg, sec.c_str(), key, "");
    launcher_ini_kv_write(cfg, sec.c_str(), "NameCustom", "0");
  }
  tooltip_if(enabled, "Forget this controller's saved profile. The mapping in use is not changed.");
}

// Deletes the pad's stored mapping, then frees the players using it, then reloads every player's
// display so that it reflects both changes. The GUID is copied first because release_forgotten
// empties pad_guid[p], the text it came from.
void delete_pad(LauncherModel* m, const PadSpec* spec, const char* path, int p) {
  char g[40];
  copy_str(g, sizeof g, m->settings.pad_guid[p]);
  vui_pad_binds_delete(spec, path, g);
  release_forgotten(m, g);
  ctrlview::reload_all_players(m);
}

void draw_n64_buttons(LauncherModel* m, int p) {
  const bool enabled = m->settings.source[p] == 2 && m->settings.pad_guid[p][0];
  const bool acts = ctrlview::profile_is(m, "n64") && p <= 7 && enabled;
  const char* path = n64_input_ini_path();
  ImGui::SameLine();
  if (gated_button("Save Profile", ImVec2(0, 0), enabled) && acts) {
    char name[64];
    profile_name(m, p, name);
    PadBindStore* store = ensure_init(&kN64PadSpec, path);
    const PadMapping* map = store ? find_map(store, m->settings.pad_guid[p]) : nullptr;
    // The stored custom-name flag is passed back in, so saving a profile does not turn a renamed
    // pad into an unnamed one. A pad without a mapping starts with 0.
    const int flag = map ? map->name_custom : 0;
    const int saved = vui_pad_binds_save_profile(&kN64PadSpec, path, m->settings.pad_guid[p], name, flag,
                                                 clampi(m->settings.deadzone[p], 0, 100));
    // The model takes over the name just saved, so a pad without a name of its own now shows the
    // "Controller ..." text built by profile_name.
    copy_str(m->pad_name[p], sizeof m->pad_name[p], name);
    ctrlview::reload_all_players(m);
    // The notice stands for a written file only.
    if (saved) s_n64_saved_until = ImGui::GetTime() + 2.5;
  }
  tooltip_if(enabled, "Store this controller's mapping, name and deadzone so it comes back next time it is selected");
  ImGui::SameLine();
  if (gated_button("Rename Gamepad", ImVec2(0, 0), enabled)) {
    copy_str(s_n64_rename_buf, sizeof s_n64_rename_buf, m->pad_name[p]);
    s_n64_rename_open = true;
  }
  same_line_right("Delete Gamepad", 130);
  if (gated_button("Delete Gamepad", ImVec2(130, 0), enabled) && acts) delete_pad(m, &kN64PadSpec, path, p);
  tooltip_if(enabled, "Forget this controller's saved mapping, name and deadzone.");
}

// Mappings of this profile have no save button here; rename and delete work directly on the PSX
// pad store.
void draw_psx_buttons(LauncherModel* m, int p) {
  const bool enabled = m->settings.source[p] == 2 && m->settings.pad_guid[p][0];
  const bool acts = ctrlview::profile_is(m, "psx") && p <= 7 && m->settings.pad_guid[p][0];
  ImGui::SameLine();
  if (gated_button("Rename Gamepad", ImVec2(0, 0), enabled)) {
    copy_str(s_rename_buf, sizeof s_rename_buf, m->pad_name[p]);
    s_rename_open = true;
  }
  same_line_right("Delete Gamepad", 130);
  if (gated_button("Delete Gamepad", ImVec2(130, 0), enabled) && acts)
    delete_pad(m, &kPsxPadSpec, psx_input_ini_path(), p);
}

// One rename dialog; `on_ok` runs with a non-empty buffer.
template <typename Fn>
void rename_dialog(bool* open, char* buf, const char* title, const char* prompt, const char* field_id, Fn on_ok) {
  if (!*open) return;
  // The popup is opened here and not in the button handler because ImGui derives popup ids from
  // the current id stack. The buttons sit inside the "cfg_src" child, so they only set the flag,
  // and OpenPopup and BeginPopupModal run at the same level.
  if (!ImGui::IsPopupOpen(title)) {
    ImGui::OpenPopup(title);
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x * 0.5f, vp->Pos.y + vp->Size.y * 0.5f), ImGuiCond_Appearing,
                            ImVec2(0.5f, 0.5f));
  }
  // Passing `open` lets the title bar's close button clear the flag. EndPopup may be called only
  // after a true result, hence the plain return.
  if (!ImGui::BeginPopupModal(title, open, ImGuiWindowFlags_AlwaysAutoResize)) return;
  ImGui::TextUnformatted(prompt);
  ImGui::SetNextItemWidth(320);
  // The size 64 must match the static buffers passed in, since sizeof on the pointer would not
  // give their length.
  const bool enter = ImGui::InputText(field_id, buf, 64, ImGuiInputTextFlags_EnterReturnsTrue);
  ImGui::Spacing();
  if (text_button("Cancel", ImVec2(120, 0))) {
    *open = false;
    ImGui::CloseCurrentPopup();
  }
  ImGui::SameLine();
  const bool ok = gated_button("OK", ImVec2(120, 0), buf[0] != 0);
  // Enter on an empty field does nothing and leaves the dialog open, matching the disabled OK
  // button.
  if ((ok || enter) && buf[0]) {
    on_ok();
    *open = false;
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}

// Runs the three dialogs each frame; those whose flag is clear return at once. Each OK handler
// checks the profile and GUID again, since the flag only says that a button was pressed in some
// earlier frame. If the check fails, the dialog closes without storing anything.
void draw_rename_dialogs(LauncherModel* m, int p) {
  const bool has_guid = m->settings.pad_guid[p][0] != 0;
  rename_dialog(&s_snes_rename_open, s_snes_rename_buf, "Rename Controller", "Display name for this controller:",
                "##snes_rename_pad", [&] {
                  if (!ctrlview::profile_is(m, "snes") || p > 1 || !has_guid) return;
                  const std::string sec = snes_section(m, p);
                  launcher_ini_kv_write(launcher_binds_config_path(), sec.c_str(), "Name", s_snes_rename_buf);
                  // Marks the name as chosen by the user; Delete Profile writes this key back to
                  // "0".
                  launcher_ini_kv_write(launcher_binds_config_path(), sec.c_str(), "NameCustom", "1");
                  copy_str(m->pad_name[p], sizeof m->pad_name[p], s_snes_rename_buf);
                });
  rename_dialog(&s_n64_rename_open, s_n64_rename_buf, "Rename Gamepad", "Display name for this gamepad:",
                "##n64_rename_pad", [&] {
                  if (!ctrlview::profile_is(m, "n64") || !has_guid) return;
                  vui_pad_binds_rename(&kN64PadSpec, n64_input_ini_path(), m->settings.pad_guid[p], s_n64_rename_buf);
                  copy_str(m->pad_name[p], sizeof m->pad_name[p], s_n64_rename_buf);
                });
  rename_dialog(&s_rename_open, s_rename_buf, "Rename Gamepad", "Display name for this gamepad:", "##rename_pad", [&] {
    if (!ctrlview::profile_is(m, "psx") || !has_guid) return;
    vui_pad_binds_rename(&kPsxPadSpec, psx_input_ini_path(), m->settings.pad_guid[p], s_rename_buf);
    copy_str(m->pad_name[p], sizeof m->pad_name[p], s_rename_buf);
  });
}

void draw_source_section(LauncherModel* m, const LauncherTheme& th, int p) {
  // The result is ignored on purpose: ImGui requires EndChild after BeginChild whatever it
  // returned.
  begin_section("cfg_src");
  char heading[48];
  std::snprintf(heading, sizeof heading, "%s %d", "CONTROLLER - PLAYER", p + 1);
  ImGui::TextColored(to_imvec4(th.accent), "%s", heading);
  ImGui::Spacing();
  row_label("Input source", th);
  ImGui::SetNextItemWidth(200);
  if (imcompat::BeginCombo("##csrc", ctrlview::source_preview(m, p))) {
    draw_source_selectables(m, p);
    ImGui::EndCombo();
  }
  // The button rows begin with SameLine, so they must directly follow the combo to share its line.
  if (ctrlview::profile_is(m, "snes"))
    draw_snes_buttons(m, p);
  else if (ctrlview::profile_is(m, "n64"))
    draw_n64_buttons(m, p);
  else if (ctrlview::profile_is(m, "psx"))
    draw_psx_buttons(m, p);
  if (ctrlview::profile_is(m, "n64") && ImGui::GetTime() < s_n64_saved_until)
    ImGui::TextColored(to_imvec4(th.accent), "Input Profile Saved!");
  row_label("Deadzone", th);
  ImGui::SetNextItemWidth(240);
  int32_t* dz = &m->settings.deadzone[clampi(p, 0, 7)];
  int value = *dz;
  // The slider ends at 50 unless the stored value is higher. A stored 70 gets the range 0 to 100,
  // so it can be shown and lowered; once it is 50 or less, the next frame uses the short range.
  if (ImGui::SliderInt("##dz", &value, 0, *dz <= 50 ? 50 : 100, "%d%%", ImGuiSliderFlags_AlwaysClamp))
    *dz = clampi(value, 0, 100);
  imcompat::EndChild();
}

}  // namespace

void draw_controller_config_view(LauncherModel* m, const LauncherTheme& th) {
  // The player to configure is set by the panel's Configure button. The clamp keeps it a valid
  // index into the arrays of eight players.
  const int p = clampi(m->capture_player, 0, 7);
  // Runs before anything is drawn, because the source combo shows the raw GUID while a pad has no
  // name.
  if (ctrlview::profile_is(m, "psx") && m->settings.source[p] == 2 && m->settings.pad_guid[p][0] && !m->pad_name[p][0])
    launcher_binds_hydrate_psx_pad_names(m);
  draw_source_section(m, th, p);
  draw_config_sections_before_binds(m, th, p);
  // The dialogs are drawn outside the section's child and before the early return, so they also
  // work when the binding table is hidden.
  draw_rename_dialogs(m, p);
  if (m->hide_binding_table) return;
  ctrlview::binds_table_draw(m, th);
  draw_config_sections_after_binds(m, th);
}

void ctrlview::views_reset_for_tests() {
  // The edit buffers can stay as they are: each rename button refills its buffer before it sets
  // the flag.
  s_snes_rename_open = s_n64_rename_open = s_rename_open = false;
  s_n64_saved_until = 0;
  tables_reset_for_tests();
}

void panel_controller_config_draw(LauncherModel* m, const LauncherTheme* theme) {
  draw_controller_config_view(m, *theme);
}
