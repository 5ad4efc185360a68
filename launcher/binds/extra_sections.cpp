// The controller page's optional sections: the controller pak, the mouse,
// the motion sensor with its live meter and the NES 3D camera keys before the
// binding table; the NES light gun and the extra binding rows after it.
#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <vector>

#include "launcher/binds/binds_ops.h"
#include "launcher/binds/duravur_binds.h"
#include "launcher/binds/extra_views.h"
#include "launcher/binds/keyboard_files.h"
#include "launcher/mod_provider.h"
#include "launcher/shell/ini_kv_write.h"
#include "launcher/shell/launcher_model.h"
#include "launcher/shell/model_actions.h"
#include "launcher/shell/platform_theme.h"
#include "launcher/views/imgui_compat.h"
#include "launcher/views/toolkit.h"

namespace {

// In the order of the settings' mouse_button_map entries.
constexpr const char* kMouseRows[3] = {"Left click", "Right click", "Middle click"};
// This table, the two below, the default keys and the model's camera_text share one row index, so
// a reordering must touch them all. Row 6, for example, is "Zoom in", "zoom_in" and scancode 87,
// keypad plus.
constexpr const char* kActionLabels[12] = {"Look up",   "Look down",       "Look left",      "Look right",
                                           "Roll left", "Roll right",      "Zoom in",        "Zoom out",
                                           "Sprites smaller", "Sprites larger", "Reset view", "Toggle Voxel 3D"};
// Display text only; no binding is read from it.
constexpr const char* kPadDefaults[12] = {"Right stick up", "Right stick down", "Right stick left", "Right stick right",
                                          "-", "-", "-", "-", "-", "-", "-", "-"};
constexpr const char* kNesCameraKeyName[12] = {"look_up",  "look_down", "look_left",      "look_right",
                                               "roll_left", "roll_right", "zoom_in",       "zoom_out",
                                               "sprite_smaller", "sprite_larger", "reset", "toggle"};
// Keypad 8, 2, 4, 6, 7, 9, plus, minus, 1, 3, 5, 0.
constexpr int32_t kNesCameraDefaults[12] = {96, 90, 92, 94, 95, 97, 87, 86, 89, 91, 93, 98};
// A feature record as the camera test asks for it: the table's record and
// the camera-controls word behind it.
constexpr size_t kCameraFeatureRecordSize = 4420;

// Answers false without a profile or id, so callers need no check of their own.
bool profile_is(const LauncherModel* m, const char* id) {
  return m->profile && m->profile->id && std::strcmp(m->profile->id, id) == 0;
}

// Height 0 with auto-resize lets the section grow to its contents at full width. Callers ignore
// the result and must call EndChild whatever it is, as ImGui requires for child windows.
bool begin_section(const char* id) {
  return imcompat::BeginChild(id, ImVec2(ImGui::GetContentRegionAvail().x, 0),
                              imcompat::kChildBorder | imcompat::kChildAutoResizeY, 0);
}

void muted(const LauncherTheme& th, const char* text) {
  ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(th.text_muted));
  ImGui::TextUnformatted(text);
  ImGui::PopStyleColor();
}

void listening(const LauncherTheme& th) {
  ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(th.warning));
  ImGui::TextUnformatted("Listening... (Esc cancels, Backspace unbinds)");
  ImGui::PopStyleColor();
}

// The camera reset and the zapper switches write to the same file through this.
const char* keybinds_path() { return g_launcher_keybinds_path ? g_launcher_keybinds_path : "keybinds.ini"; }

// The hook's starting value; while it is in place the camera section does not appear.
int no_camera_controls(const void*) { return 0; }

// ---------------------------------------------------------------- pak

void draw_pak_section(LauncherModel* m, const LauncherTheme& th, int p) {
  begin_section("cfg_pak");
  eyebrow_tracked("CONTROLLER PAK");
  // Gives each player's widgets their own IDs, so ImGui state is not shared between players.
  ImGui::PushID(p);
  pak_kind_picker(m, p, ImGui::GetContentRegionAvail().x);
  // Looked up after the picker has run, so a kind chosen in this frame can already decide which
  // body is drawn.
  const PakKind& kind = kPakKinds[launcher_model_tpak_enabled(m, p) ? 1 : 0];
  if (kind.body) {
    ImGui::Dummy(ImVec2(0, 8));
    kind.body(m, th, p);
  }
  ImGui::PopID();
  imcompat::EndChild();
}

// ---------------------------------------------------------------- mouse

const char* button_label(const LauncherModel* m, int32_t index) {
  const int32_t count = m->profile ? m->profile->pad_button_count : 0;
  // A negative index, one past the profile's count, and a profile without a button table all read
  // "None".
  if (index < 0 || index >= count || !m->profile->pad_buttons) return "None";
  const char* name = m->profile->pad_buttons[index].name;
  return name ? name : "";
}

void invert_box(const char* label, int32_t* value) {
  // ImGui edits a bool while the setting is an int32_t. The setting is written only on a click, so
  // another non-zero value survives until then.
  bool on = *value != 0;
  if (ImGui::Checkbox(label, &on)) *value = on ? 1 : 0;
}

void draw_mouse_section(LauncherModel* m, const LauncherTheme& th) {
  LauncherSettings& s = m->settings;
  begin_section("cfg_mouse");
  eyebrow_tracked("MOUSE");
  row_label("Sensitivity", th);
  ImGui::SetNextItemWidth(200);
  float sensitivity = s.mouse_sensitivity;
  // The clamp is needed because ImGui lets a value typed into a slider go beyond its limits. A
  // stored value outside the range stays until the slider is used.
  if (ImGui::SliderFloat("##msens", &sensitivity, 0.01f, 0.5f, "%.2f"))
    s.mouse_sensitivity = std::clamp(sensitivity, 0.01f, 0.5f);
  invert_box("Invert X", &s.mouse_invert_x);
  invert_box("Invert Y", &s.mouse_invert_y);
  const int32_t count = m->profile ? m->profile->pad_button_count : 0;
  for (int i = 0; i < 3; ++i) {
    // The three combos share the label "##mbtn" and are told apart only by this ID.
    ImGui::PushID(i);
    row_label(kMouseRows[i], th);
    ImGui::SetNextItemWidth(200);
    // A reference into the settings, so a selection takes effect at once.
    int32_t& mapped = s.mouse_button_map[i];
    if (imcompat::BeginCombo("##mbtn", button_label(m, mapped))) {
      if (ImGui::Selectable("None", mapped < 0)) mapped = -1;
      for (int32_t b = 0; b < count && m->profile->pad_buttons; ++b) {
        // Keeps entries apart when two buttons have the same name.
        ImGui::PushID(b);
        if (ImGui::Selectable(button_label(m, b), mapped == b)) mapped = b;
        ImGui::PopID();
      }
      ImGui::EndCombo();
    }
    ImGui::PopID();
  }
  imcompat::EndChild();
}

// ---------------------------------------------------------------- motion

// Player 1's controller among the connected pads, or null.
const LauncherPad* player_one_pad(const LauncherModel* m) {
  if (m->settings.source[0] != 2 || g_pad_count < 1) return nullptr;
  const int32_t instance = m->pad_instance[0];
  const char* guid = m->settings.pad_guid[0];
  for (int i = 0; i < g_pad_count && i < 8; ++i) {
    // Instance 0 and empty GUIDs are left out of the comparison, so two blanks do not count as a
    // match.
    if (instance != 0 && g_pads[i].instance_id == instance) return &g_pads[i];
    if (guid[0] && g_pads[i].guid[0] && std::strcmp(g_pads[i].guid, guid) == 0) return &g_pads[i];
  }
  return nullptr;
}

void draw_motion_section(LauncherModel* m, const LauncherTheme& th) {
  LauncherSettings& s = m->settings;
  begin_section("cfg_motion");
  eyebrow_tracked("MOTION");
  row_label("Gyro sensitivity", th);
  ImGui::SetNextItemWidth(200);
  float sensitivity = s.gyro_sensitivity;
  if (ImGui::SliderFloat("##gyrosens", &sensitivity, 0.25f, 4.0f, "%.2fx"))
    s.gyro_sensitivity = std::clamp(sensitivity, 0.25f, 4.0f);

  const LauncherPad* pad = player_one_pad(m);
  const bool gyro = pad && pad->gyro_valid;
  // Without a gyro the reading is 0, and the meter is still drawn, resting at its centre.
  const float sensor = gyro ? pad->gyro : 0.0f;
  // + 0 shows a zero output as "+0", not "-0".
  const float output = std::clamp(-128.0f * sensor * s.gyro_sensitivity, -1536.0f, 1536.0f) + 0.0f;
  // Lies between -1 and 1. A reading of -2 rad/s at sensitivity 1.5 gives -128 * -2 * 1.5 = 384,
  // and 384 / 1536 = 0.25.
  const float fraction = output / 1536.0f;
  ImGui::Spacing();
  ImGui::TextUnformatted(!pad ? "No gyro controller detected" : gyro ? pad->name : "Selected controller has no gyro sensor");

  const float w = std::min(ImGui::GetContentRegionAvail().x, 360.0f);
  // The button reserves the meter's space in the layout and supplies its rectangle. ImGui does not
  // accept a zero width here, hence the minimum of 1.
  ImGui::InvisibleButton("##gyro_meter", ImVec2(std::max(w, 1.0f), 26));
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  auto col = [](const LauncherColor& c) { return ImGui::GetColorU32(to_imvec4(c)); };
  dl->AddRectFilled(a, b, col(th.control), th.radius_sm);
  dl->AddRect(a, b, col(th.border), th.radius_sm);
  const float centre = a.x + w * 0.5f;
  // Five marks, each a fifth of the width apart: at a width of 360 they stand 36, 108, 180, 252
  // and 324 from the left edge.
  for (int k = -2; k <= 2; ++k) {
    const float x = centre + float(k) * w * 0.2f;
    dl->AddLine(ImVec2(x, a.y + 7), ImVec2(x, b.y - 7), col(k == 0 ? th.text_muted : th.border), k == 0 ? 2.0f : 1.0f);
  }
  // Half the width corresponds to full output, so a fraction of 0.25 at width 360 puts the tip 45
  // to the right of the centre.
  const float tip = centre + w * fraction * 0.5f;
  // The tip lies left of the centre for negative output, so min and max put the corners in order.
  // At zero there is no bar, only the tip line.
  if (fraction != 0.0f)
    dl->AddRectFilled(ImVec2(std::min(centre, tip), a.y + 9), ImVec2(std::max(centre, tip), b.y - 9), col(th.highlight),
                      3.0f);
  dl->AddLine(ImVec2(tip, a.y + 3), ImVec2(tip, b.y - 3), col(gyro ? th.success : th.warning), 3.0f);

  ImGui::Text("Output %+.0f / 1536   Sensor %+.2f rad/s", double(output), double(sensor));
  ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(th.text_muted));
  ImGui::TextWrapped("A compatible controller motion sensor is used automatically. Mouse drag remains available as a "
                     "fallback.");
  ImGui::PopStyleColor();
  imcompat::EndChild();
}

// ---------------------------------------------------------------- 3D camera

void reset_camera(LauncherModel* m) {
  // The button does nothing on other profiles or when the model has assist bindings.
  if (!profile_is(m, "nes") || m->assist_bindings) return;
  const char* path = keybinds_path();
  // The first-time setup has to come before the copy; run later, it could replace the defaults
  // just stored.
  if (!s_nes_binds_init) vui_nes_binds_init(path);
  // The size comes from the source table, so the destination must hold at least 12 entries of the
  // same type.
  std::memcpy(s_nes_camera_binds, kNesCameraDefaults, sizeof kNesCameraDefaults);
  for (int i = 0; i < 12; ++i) {
    const int32_t code = s_nes_camera_binds[i];
    // The file gets key names instead of numbers: code 96 is stored as "Keypad 8", and a code
    // without a name as "None".
    const char* name = code > 0 && code < SDL_NUM_SCANCODES ? SDL_GetScancodeName(SDL_Scancode(code)) : "";
    launcher_ini_kv_write(path, "camera", kNesCameraKeyName[i], name && name[0] ? name : "None");
  }
  launcher_binds_refresh_camera(m);
}

void draw_camera_section(LauncherModel* m, const LauncherTheme& th) {
  // Refreshed on every draw, before the rows below read camera_text.
  launcher_binds_refresh_camera(m);
  begin_section("cfg_camera");
  eyebrow_tracked("3D CAMERA");
  muted(th, "Active while the enabled Voxel mod is running. Right-stick look is the gamepad default; keyboard actions "
            "use the numpad.");
  ImGui::Spacing();
  if (ImGui::BeginTable("camera_binds", 3, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingStretchProp)) {
    ImGui::TableSetupColumn("Action", ImGuiTableColumnFlags_WidthStretch, 1.2f);
    ImGui::TableSetupColumn("Keyboard", ImGuiTableColumnFlags_WidthStretch, 1.0f);
    ImGui::TableSetupColumn("Gamepad default", ImGuiTableColumnFlags_WidthStretch, 1.0f);
    ImGui::TableHeadersRow();
    for (int row = 0; row < 12; ++row) {
      // Two actions may show the same key text, so the row number keeps their buttons apart.
      ImGui::PushID(row);
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      ImGui::AlignTextToFramePadding();
      ImGui::TextUnformatted(kActionLabels[row]);
      ImGui::TableNextColumn();
      // Kept in a local because the click below changes the model between the colour's push and
      // pop. Testing the model again for the pop would leave ImGui's style stack unbalanced.
      const bool armed = m->capture_camera && m->camera_capture_index == row;
      if (armed) ImGui::PushStyleColor(ImGuiCol_Button, to_imvec4(th.highlight));
      if (ImGui::Button(armed ? "[ press a key... ]" : m->camera_text[row], ImVec2(-FLT_MIN, 0))) {
        // A camera key takes over from any binding capture that was armed.
        m->capture_active = 0;
        m->capture_pad = 0;
        m->capture_hotkey = 0;
        m->capture_camera = 1;
        m->camera_capture_index = row;
      }
      if (armed) ImGui::PopStyleColor();
      ImGui::TableNextColumn();
      muted(th, kPadDefaults[row]);
      ImGui::PopID();
    }
    ImGui::EndTable();
  }
  ImGui::Spacing();
  // The table above is already drawn at this point, so the reset keys appear in it with the next
  // frame.
  if (ImGui::Button("Reset Camera Bindings")) reset_camera(m);
  if (m->capture_camera) listening(th);
  imcompat::EndChild();
}

// ---------------------------------------------------------------- light gun

// A zapper switch: settings-backed with host input settings, else the NES
// keyboard file's "[zapper]" section takes both switches at once.
void zapper_changed(LauncherModel* m, bool mouse_switch) {
  // With assist bindings the choice goes only into the settings, as 1 for on and -1 for off; 0 is
  // not written here. Unticking the crosshair box stores -1 in nes_zapper_crosshair_setting.
  if (m->assist_bindings) {
    int32_t& setting = mouse_switch ? m->settings.nes_zapper_mouse_setting : m->settings.nes_zapper_crosshair_setting;
    setting = (mouse_switch ? m->nes_zapper_mouse : m->nes_zapper_crosshair) ? 1 : -1;
    return;
  }
  // The running values are updated along with the file, and both switches are stored whichever one
  // was clicked.
  s_nes_zapper_mouse = m->nes_zapper_mouse ? 1 : 0;
  s_nes_zapper_crosshair = m->nes_zapper_crosshair ? 1 : 0;
  const char* path = keybinds_path();
  launcher_ini_kv_write(path, "zapper", "mouse", m->nes_zapper_mouse ? "true" : "false");
  launcher_ini_kv_write(path, "zapper", "crosshair", m->nes_zapper_crosshair ? "true" : "false");
}

void zapper_box(LauncherModel* m, const char* label, bool mouse_switch) {
  bool8& value = mouse_switch ? m->nes_zapper_mouse : m->nes_zapper_crosshair;
  bool on = value != 0;
  // Without a zapper the click is dropped, and the box shows the model's value again on the next
  // frame. The model is set before zapper_changed, which reads the new state from it.
  if (ImGui::Checkbox(label, &on) && m->has_zapper) {
    value = on ? 1 : 0;
    zapper_changed(m, mouse_switch);
  }
}

void draw_zapper_section(LauncherModel* m, const LauncherTheme& th) {
  begin_section("cfg_zapper");
  ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(th.highlight));
  ImGui::TextUnformatted("ZAPPER (LIGHT GUN)");
  ImGui::PopStyleColor();
  ImGui::Spacing();
  muted(th, "The mouse is the Zapper: move to aim, left-click to fire.");
  ImGui::Dummy(ImVec2(0, 4));
  zapper_box(m, "Mouse acts as the Zapper", true);
  zapper_box(m, "Show crosshair (hides the OS cursor)", false);
  imcompat::EndChild();
}

}  // namespace

// Must always point to a function, since camera_section_wanted calls it without a null check.
int (*g_mod_feature_camera_controls)(const void* record) = no_camera_controls;

bool camera_section_wanted(const LauncherModel* m) {
  const VantorLauncherCModProvider* provider = m->mod_provider;
  // A missing provider or callback counts as no camera features.
  if (!provider || !provider->feature_count || !provider->feature_get) return false;
  const int count = provider->feature_count(provider->user_data);
  // One buffer serves all features. It is larger than the table's record, because the hook also
  // reads the word behind it, and is cleared each round so nothing of the previous feature
  // remains.
  std::vector<unsigned char> record(kCameraFeatureRecordSize);
  for (int i = 0; i < count; ++i) {
    std::fill(record.begin(), record.end(), 0);
    auto* feature = reinterpret_cast<VantorLauncherCModFeature*>(record.data());
    // The order matters: the record is examined only after feature_get succeeds, and the hook is
    // asked only about enabled features. The first match ends the search.
    if (provider->feature_get(provider->user_data, i, feature) && feature->enabled &&
        g_mod_feature_camera_controls(record.data()))
      return true;
  }
  return false;
}

void draw_config_sections_before_binds(LauncherModel* m, const LauncherTheme& th, int p) {
  // The player index counts from 0 here, so with two pak ports players 0 and 1 get the section.
  if (p < launcher_model_pak_ports(m)) draw_pak_section(m, th, p);
  if (m->has_keyboard_mouse && m->settings.source[p] == 1) draw_mouse_section(m, th);
  // Limited to the first player because player_one_pad reads only slot 0 of the settings.
  if (m->has_gyro && p == 0) draw_motion_section(m, th);
  // The player test comes first, so the mod features are not walked for the other players.
  if (p == 0 && camera_section_wanted(m)) draw_camera_section(m, th);
}

void draw_config_sections_after_binds(LauncherModel* m, const LauncherTheme& th) {
  if (m->has_zapper) draw_zapper_section(m, th);
  // Both the names and a positive count are required; otherwise not even an empty frame is drawn.
  if (m->assist_binding_names && m->assist_binding_count > 0) {
    begin_section("cfg_assist_binds");
    draw_controller_assist_shortcuts(m, th);
    imcompat::EndChild();
  }
}
