// The "system", "input", "solar" and "hotkeys" settings panels of the other
// consoles. They edit the model's working settings copy in place; the BIOS
// choice goes through the set-up model, which checks and stores it, and key
// presses for a hotkey are taken by the binding capture.
#include "launcher/views/system_panels.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "launcher/shell/launcher_model.h"
#include "launcher/shell/pick_request.h"
#include "launcher/shell/setup_model.h"
#include "launcher/views/imgui_compat.h"
#include "launcher/views/toolkit.h"

// Draws four settings panels anew each frame from the launcher model and writes most changes
// straight into its settings, while BIOS paths are sent on as requests. The panel functions wrap
// the controls in a child box, and the system and solar controls can also be drawn without it. A
// hotkey is known by a bit number from 0 to 19, which indexes these names and the model's labels,
// selects its bit in the row mask and is the row stored for a capture. Solar text being typed
// stays in file-level buffers between frames.
const char* const kHotkeyNames[20] = {
    "Fullscreen",
    "Reset",
    "Pause",
    "Pause (dimmed)",
    "Fast-forward",
    "Window bigger",
    "Window smaller",
    "Volume up",
    "Volume down",
    "FPS readout",
    "Toggle renderer",
    "Solar level up",
    "Solar level down",
    "Resume live solar",
    "Rewind",
    "Save states menu",
    "Open launcher",
    "Fast-forward toggle",
    "Quick save",
    "Quick load",
};

namespace {

// The panels pass a zero size with these flags, so the box height follows its content.
constexpr int kChild = imcompat::kChildBorder | imcompat::kChildAutoResizeY;

// A null model, profile or id gives false, so callers can ask before testing the model themselves.
bool profile_is(const LauncherModel* m, const char* id) {
  return m && m->profile && m->profile->id && std::strcmp(m->profile->id, id) == 0;
}

// A null theme falls back to the global one, which must be set by then.
const LauncherTheme& theme_of(const LauncherTheme* th) { return th ? *th : *g_th; }

// A tooltip for the last item as soon as it is hovered, also while disabled.
void hover_tip(const char* text) {
  // The "%s" format keeps a percent sign in the text from being read as a conversion.
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", text);
}

// A tooltip after the hover delay, wrapped at 320 px.
void delayed_wrapped_tip(const char* text) {
  if (!ImGui::IsItemHovered()) return;
  ImGuiContext& g = *ImGui::GetCurrentContext();
  // The hover time comes from ImGui's internal context, which is why imgui_internal.h is included.
  if (g.HoveredIdTimer < imcompat::kHoverDelay) return;
  ImGui::BeginTooltip();
  ImGui::PushTextWrapPos(320.0f);
  ImGui::TextUnformatted(text);
  ImGui::PopTextWrapPos();
  ImGui::EndTooltip();
}

// Measured from the window's left side, the same origin SetCursorPosX uses, so subtracting a width
// right-aligns an item.
float right_edge() { return ImGui::GetWindowContentRegionMax().x; }

// ---- system ----------------------------------------------------------------

constexpr float kSysButtonH = 34;
// Static storage keeps the title valid after system_named returns; the next click on "Select
// BIOS..." overwrites it.
char named_bios_picker_title[160];

// The BIOS value after the row label: cut at the left to leave room for the
// button that follows, drawn on the frame baseline; then the button's place.
void bios_value(const LauncherModel* m, const LauncherTheme& th, const char* value, float button_w) {
  // With 400 px available, a 120 px button and a gap of 8, the value gets 272 px. In a very narrow
  // panel it still gets 50.
  const float max_w = std::max(50.0f, ImGui::GetContentRegionAvail().x - button_w - th.space_sm);
  char shown[192];
  elide_left(value, max_w, shown, sizeof shown);
  ImGui::AlignTextToFramePadding();
  // The normal text colour marks a path the user has stored; the fallback wordings are muted.
  ImGui::TextColored(to_imvec4(m->settings.bios_path[0] ? th.text : th.text_muted), "%s", shown);
  ImGui::SameLine();
  ImGui::SetCursorPosX(right_edge() - button_w);
}

void system_named(LauncherModel* m, const LauncherTheme& th) {
  const LauncherSettings& s = m->settings;
  row_label("BIOS", th);
  // A stored path comes first, then the automatic find, then "Not selected". The 120 is the width
  // requested for the button below, so that bios_value reserves its room and sets its start.
  bios_value(m, th, s.bios_path[0] ? s.bios_path : m->bios_ok ? "Found automatically" : "Not selected", 120);
  if (text_button("Select BIOS...", ImVec2(120, kSysButtonH))) {
    std::snprintf(named_bios_picker_title, sizeof named_bios_picker_title, "Select %s", m->bios_name);
    request_bios_picker(m, named_bios_picker_title, false);
  }
  char status[320];
  // A status text already in the model takes precedence over the line built from the BIOS name,
  // such as "<name> OK" or "<name> required".
  if (m->bios_status_text[0])
    copy_str(status, sizeof status, m->bios_status_text);
  else
    std::snprintf(status, sizeof status, "%s %s", m->bios_name, m->bios_ok ? "OK" : "required");
  ImGui::PushTextWrapPos(0.0f);
  // A rejected file shows the warning colour even while bios_ok is set.
  ImGui::TextColored(to_imvec4(m->bios_ok && !m->bios_rejected ? th.success : th.warning), "%s", status);
  ImGui::PopTextWrapPos();
  if (s.bios_path[0]) {
    // The click is acted on after the tooltip, because hover_tip asks about the last item drawn
    // and so must directly follow the button.
    const bool clear = text_button("Clear", ImVec2(0, kSysButtonH));
    char tip[320];
    std::snprintf(tip, sizeof tip, "Forget this file and look for %s automatically (beside the game, then in bios/).",
                  m->bios_name);
    hover_tip(tip);
    if (clear) launcher_model_request_bios_path(m, "");
  }
}

void system_fmv(LauncherModel* m, const LauncherTheme& th) {
  ImGui::Dummy(ImVec2(0, 14));
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextColored(to_imvec4(th.text_muted), "%s",
                     "Train this PC on the intro FMV, then rebuild with profile-guided optimization. Safe for "
                     "rollback netplay \xE2\x80\x94 each peer may optimize independently.");
  ImGui::PopTextWrapPos();
  ImGui::Dummy(ImVec2(0, 8));
  // A size text of "--" counts as no usable disc image, even when a path is present. A running job
  // also disables the button, and the tooltip below tells these two reasons apart.
  const bool enabled = m->rom_selected && m->rom_path[0] && std::strcmp(m->rom_size_text, "--") != 0 && !m->job_running;
  ImGui::BeginDisabled(!enabled);
  const bool clicked = text_button("Optimize FMV Playback", ImVec2(0, kSysButtonH));
  ImGui::EndDisabled();
  if (enabled)
    hover_tip(
        "Instrument \xE2\x86\x92 play intro (~3 min) \xE2\x86\x92 rebuild with PGO. Uses existing generated C "
        "(no setup wizard).");
  else
    hover_tip(m->job_running ? "A build job is already running." : "Select a disc image first.");
  // A click only raises a flag in the model; the build itself is not started here.
  if (clicked && !m->job_running && m->pgo_optimize) m->fmv_optimize_requested = 1;
}

// Used when the model has no BIOS name. The "psx" profile shows "Use OpenBIOS" at all times,
// disabled until a path is stored; other profiles show "Clear" only with a stored path. Both
// buttons request an empty path.
void system_unnamed(LauncherModel* m, const LauncherTheme& th) {
  const LauncherSettings& s = m->settings;
  const bool gba = profile_is(m, "gba");
  const bool psx = profile_is(m, "psx");
  row_label("BIOS", th);
  bios_value(m, th, s.bios_path[0] ? s.bios_path : gba ? "Retail GBA BIOS required" : "OpenBIOS", 96);
  if (text_button("Browse", ImVec2(96, kSysButtonH)))
    request_bios_picker(m, gba ? "Select Game Boy Advance BIOS (gba_bios.bin)" : "Select BIOS file", false);
  if (!psx && !s.bios_path[0]) return;
  // Indents the next button by the label's width and a gap, so that it does not start directly
  // under "BIOS".
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + float(text_width_px("BIOS")) + th.space_md);
  if (psx) {
    const bool chosen = s.bios_path[0] != 0;
    ImGui::BeginDisabled(!chosen);
    const bool use = text_button("Use OpenBIOS", ImVec2(0, kSysButtonH));
    ImGui::EndDisabled();
    hover_tip(chosen ? "Switch to bundled OpenBIOS (no rebuild)." : "OpenBIOS is already selected.");
    if (use) launcher_model_request_bios_path(m, "");
    // The FMV section belongs to "psx" alone and needs the pgo_optimize capability.
    if (m->pgo_optimize) system_fmv(m, th);
    return;
  }
  const bool clear = text_button("Clear", ImVec2(0, kSysButtonH));
  hover_tip(gba ? "Remove this selection. A retail GBA BIOS is required before the game can launch."
                : "Stop using this BIOS and go back to the one included with this build.");
  if (clear) launcher_model_request_bios_path(m, "");
}

// ---- solar -----------------------------------------------------------------

constexpr float kSolarButtonH = 28;

// The panel is redrawn every frame, so unfinished typing and the open or closed state of each
// field must live outside the functions. There is one set for the whole program, whichever model
// is drawn.
char s_zip_buf[16];
char s_cc_buf[8];
bool s_zip_editing = false;
bool s_cc_editing = false;

// One stored text of the live-sensor rows (postal code, country): the value
// with an "Edit" button, or a field with "Save" and "Cancel".
struct SolarTextRow {
  const char* label;
  // Typing changes only buf; stored points into the model's settings and is written on Enter or
  // "Save". Each size must be that of its own array.
  char* stored;
  size_t stored_size;
  char* buf;
  size_t buf_size;
  bool* editing;
  const char* field_id;
  float field_min_w;
  const char* empty_text;
  // The ids of the two rows must differ, since both can be open at once. "Save##cc" shows "Save"
  // but gives ImGui another identity than plain "Save".
  const char* save_id;
  const char* cancel_id;
  const char* edit_id;
};

void solar_text_row(LauncherModel* m, const LauncherTheme& th, const SolarTextRow& r) {
  const float sp = th.space_sm;
  ImGui::Dummy(ImVec2(0, 4));
  row_label(r.label, th);
  if (!*r.editing) {
    ImGui::AlignTextToFramePadding();
    if (r.stored[0])
      ImGui::TextColored(to_imvec4(th.text), "%s", r.stored);
    else
      ImGui::TextColored(to_imvec4(th.text_muted), "%s", r.empty_text);
    ImGui::SameLine();
    ImGui::SetCursorPosX(right_edge() - 78);
    if (text_button(r.edit_id, ImVec2(78, kSolarButtonH))) {
      // The field starts from the stored text, which also discards anything left from a cancelled
      // edit. It first appears on the next frame, as this one returns below.
      copy_str(r.buf, r.buf_size, r.stored);
      *r.editing = true;
    }
    return;
  }
  // The 156 is two buttons of 78. With 400 px available and a gap of 8 the field gets 228; with
  // 220 the result would be 48, so the row's minimum applies.
  ImGui::SetNextItemWidth(std::max(r.field_min_w, ImGui::GetContentRegionAvail().x - 156 - 2 * sp));
  // With this flag the call returns true only when Enter is pressed, not at each typed character.
  const bool enter = ImGui::InputText(r.field_id, r.buf, r.buf_size, ImGuiInputTextFlags_EnterReturnsTrue);
  bool save = false;
  // Enter already counts as saving, so "Save" is skipped on that frame; the field closes right
  // after.
  if (!enter) {
    ImGui::SameLine(0, sp);
    save = text_button(r.save_id, ImVec2(78, kSolarButtonH));
  }
  ImGui::SameLine(0, sp);
  const bool cancel = text_button(r.cancel_id, ImVec2(78, kSolarButtonH));
  if (enter || save) {
    // Without the solar sensor the field still closes, but the stored text stays unchanged.
    if (m->has_solar_sensor) solar_trim_copy(r.buf, r.stored, r.stored_size);
    *r.editing = false;
  } else if (cancel) {
    *r.editing = false;
  }
}

// ---- hotkeys ---------------------------------------------------------------

constexpr float kHotkeyButtonW = 130;

// panel_hotkeys_draw compares with the exact text "(unbound)" to keep empty rows out of its
// duplicate search, so both literals must match.
const char* hotkey_label(const LauncherModel* m, int bit) {
  return m->hotkey_labels[bit][0] ? m->hotkey_labels[bit] : "(unbound)";
}

// Clearing the other two capture flags leaves the hotkey as the one capture in progress. A second
// call simply moves it to another row.
void start_hotkey_capture(LauncherModel* m, int bit) {
  m->capture_active = 0;
  m->capture_camera = 0;
  m->capture_hotkey = 1;
  m->capture_hotkey_row = bit;
}

}  // namespace

// ---- system ----------------------------------------------------------------

bool avail_system(const LauncherModel* m) { return m && m->bios_needed && !m->bios_fixed; }

void panel_system_draw(LauncherModel* m, const LauncherTheme* th) {
  imcompat::BeginChild("system", ImVec2(0, 0), kChild, 0);
  draw_system_controls(m, theme_of(th));
  imcompat::EndChild();
}

void draw_system_controls(LauncherModel* m, const LauncherTheme& th) {
  eyebrow_tracked("SYSTEM");
  // The heading comes before this test, so a null model still gives a titled panel.
  if (!m) return;
  // The larger padding applies to every button of both variants. Their early returns stay inside
  // their own functions, so the matching pop always runs.
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(14, 8));
  if (m->bios_name)
    system_named(m, th);
  else
    system_unnamed(m, th);
  ImGui::PopStyleVar();
}

// ---- input -----------------------------------------------------------------

bool avail_input(const LauncherModel* m) {
  // The first condition is the same as taps in panel_input_draw; if they drift apart, the panel
  // can be offered empty or stay hidden while it has controls.
  if (!m) return false;
  return (m->players > 2 && profile_is(m, "psx")) || m->has_virtual_stylus;
}

void panel_input_draw(LauncherModel* m, const LauncherTheme* theme) {
  imcompat::BeginChild("input", ImVec2(0, 0), kChild, 0);
  eyebrow_tracked("INPUT");
  if (m) {
    const LauncherTheme& th = theme_of(theme);
    LauncherSettings& s = m->settings;
    const bool taps = m->players > 2 && profile_is(m, "psx");
    bool drawn = false;
    if (taps) {
      bool on = s.multitap != 0;
      if (ImGui::Checkbox("Multitap", &on)) {
        s.multitap = s.multitap ? 0 : 1;
        // With 5 players, switching on gives 5 seats and switching off gives 2. A capture_player
        // of 4 then falls outside and becomes 1, the last remaining seat.
        const int32_t seats = s.multitap ? std::min(m->players, 8) : 2;
        if (m->capture_player >= seats) m->capture_player = std::max(0, seats - 1);
      }
      delayed_wrapped_tip(
          "Enable SCPH-1070 multitap for 3+ player seats. Off limits Play Local to two native controller ports. "
          "Netplay lobbies with 3 or more players always use multitap.");
      drawn = true;
    }
    // This box depends on the player count, profile and pad type, not on the multitap setting, so
    // it stays visible while multitap is off.
    if (taps && (m->pad_type_from_profile || m->default_pad_type != 2)) {
      ImGui::Dummy(ImVec2(0, th.space_sm));
      bool on = s.multitap_analog != 0;
      if (ImGui::Checkbox("Multitap analog (hack)", &on)) s.multitap_analog = s.multitap_analog ? 0 : 1;
      delayed_wrapped_tip(
          "Allow DualShock sticks on multitap tap seats (not faithful \xE2\x80\x94 many titles expect digital taps). "
          "Saved to game.toml / settings. Netplay hosts can enforce this for the lobby.");
      drawn = true;
    }
    if (m->has_virtual_stylus) {
      // The gap is added only below an earlier control, so a lone stylus box sits directly under
      // the heading.
      if (drawn) ImGui::Dummy(ImVec2(0, th.space_sm));
      // The sign holds the state: a negative value is off, and zero or more is on. Ticking the box
      // stores 1 and unticking it stores -1.
      bool on = s.virtual_stylus >= 0;
      if (ImGui::Checkbox("Virtual Stylus", &on) && m->has_virtual_stylus) {
        if (on && s.virtual_stylus < 0) s.virtual_stylus = 1;
        if (!on) s.virtual_stylus = -1;
      }
    }
  }
  imcompat::EndChild();
}

// ---- solar -----------------------------------------------------------------

bool avail_solar(const LauncherModel* m) { return m && m->has_solar_sensor; }

// Trims spaces and tabs at both ends, then cuts to the buffer: "  90210 " with a size of 4 gives
// "902". Null input gives an empty text, and a null or zero-sized output is left alone.
void solar_trim_copy(const char* typed, char* out, size_t size) {
  if (!out || size == 0) return;
  const char* b = typed ? typed : "";
  while (*b == ' ' || *b == '\t') ++b;
  size_t n = std::strlen(b);
  while (n > 0 && (b[n - 1] == ' ' || b[n - 1] == '\t')) --n;
  n = std::min(n, size - 1);
  // The source and the output must not overlap, as memcpy does not allow it.
  std::memcpy(out, b, n);
  out[n] = 0;
}

void panel_solar_draw(LauncherModel* m, const LauncherTheme* th) {
  imcompat::BeginChild("solar", ImVec2(0, 0), kChild, 0);
  eyebrow_tracked("SOLAR SENSOR");
  draw_solar_controls(m, theme_of(th));
  imcompat::EndChild();
}

void draw_solar_controls(LauncherModel* m, const LauncherTheme& th) {
  if (!m) return;
  LauncherSettings& s = m->settings;
  // Without the sensor the controls are still drawn, but their changes are not stored.
  const bool writable = m->has_solar_sensor != 0;
  const float sp = th.space_sm;

  row_label("Light source", th);
  // Two buttons of 96 and the gap between them, so the pair ends at the right edge.
  ImGui::SetCursorPosX(right_edge() - 192 - sp);
  // The part after "###" alone forms the button's identity, so it stays the same button when the
  // check mark appears or goes.
  if (text_button(s.solar_fixed == 0 ? "Live \xE2\x9C\x93###live" : "Live###live", ImVec2(96, kSolarButtonH)) &&
      writable)
    s.solar_fixed = 0;
  hover_tip("Read the current sunlight where you are.");
  ImGui::SameLine(0, sp);
  if (text_button(s.solar_fixed ? "Fixed \xE2\x9C\x93###fixed" : "Fixed###fixed", ImVec2(96, kSolarButtonH)) &&
      writable)
    s.solar_fixed = 1;
  hover_tip("Hold a chosen level. Makes no network request.");

  // A fixed level replaces the location and full-sun rows, which matter only to the live source.
  if (s.solar_fixed) {
    ImGui::Dummy(ImVec2(0, 4));
    row_label("Level", th);
    ImGui::SetNextItemWidth(200);
    int level = s.solar_level;
    // A slider also accepts a typed number, which can lie outside its range, hence the clamp
    // before storing.
    if (ImGui::SliderInt("##solarlevel", &level, 0, 8, "%d / 8") && writable) s.solar_level = std::clamp(level, 0, 8);
    return;
  }

  solar_text_row(
      m, th,
      {"Postal code", s.solar_postal_code, sizeof s.solar_postal_code, s_zip_buf, sizeof s_zip_buf, &s_zip_editing,
       "##solarzip", 80, "(not set \xE2\x80\x94 sensor stays dark)", "Save", "Cancel", "Edit"});
  // "us" is only shown as muted text while the country is empty; it is not stored.
  solar_text_row(m, th,
                 {"Country", s.solar_country, sizeof s.solar_country, s_cc_buf, sizeof s_cc_buf, &s_cc_editing,
                  "##solarcc", 60, "us", "Save##cc", "Cancel##cc", "Edit##cc"});

  ImGui::Dummy(ImVec2(0, 4));
  row_label("Full sun", th);
  ImGui::SetNextItemWidth(200);
  // An unset value, below 1, is shown as 900 but reaches the settings only once the slider is
  // moved.
  int full = s.solar_full_sun < 1 ? 900 : s.solar_full_sun;
  if (ImGui::SliderInt("##solarfullsun", &full, 300, 1200, "%d W/m\xC2\xB2") && writable)
    s.solar_full_sun = std::clamp(full, 300, 1200);
  hover_tip("Irradiance that reads as a full gauge. Lower it in winter or at high latitude.");
}

// ---- hotkeys ---------------------------------------------------------------

uint32_t hotkey_row_mask(const LauncherModel* m) {
  // Without a profile the mask is 2047, bits 0 to 10, which covers "Fullscreen" through "Toggle
  // renderer".
  uint32_t mask = m && m->profile ? m->profile->hotkey_mask : 2047u;
  // Bits 11 to 13 are the three solar rows and bit 16 is "Open launcher". They are added to what
  // the profile allows and never removed.
  if (m && m->has_solar_sensor) mask |= (1u << 11) | (1u << 12) | (1u << 13);
  if (m && m->has_launcher_hotkey) mask |= 1u << 16;
  return mask;
}

// A width of 250 gives 0 and is raised to 1 column, 600 gives 2, and 1200 gives 4 and is lowered
// to 3.
int hotkey_columns(float width) { return std::clamp(int(width / 280.0f), 1, 3); }

void panel_hotkeys_draw(LauncherModel* m, const LauncherTheme* theme) {
  imcompat::BeginChild("hotkeys", ImVec2(0, 0), kChild, 0);
  eyebrow_tracked("HOTKEYS");
  if (m) {
    const LauncherTheme& th = theme_of(theme);
    const uint32_t mask = hotkey_row_mask(m);
    const int columns = hotkey_columns(ImGui::GetContentRegionAvail().x);
    // The widest name among the visible rows is found first, so that all buttons can start at the
    // same distance from their names.
    int name_w = 0;
    for (int bit = 0; bit < 20; ++bit)
      if (mask & (1u << bit)) name_w = std::max(name_w, text_width_px(kHotkeyNames[bit]));
    if (ImGui::BeginTable("hk", columns)) {
      for (int bit = 0; bit < 20; ++bit) {
        if (!(mask & (1u << bit))) continue;
        ImGui::TableNextColumn();
        // Several rows can show the same button text, such as "(unbound)"; the bit number keeps
        // their identities apart.
        ImGui::PushID(bit);
        ImGui::AlignTextToFramePadding();
        ImGui::TextColored(to_imvec4(th.text_muted), "%s", kHotkeyNames[bit]);
        // If the widest name takes 120 px, a name of 80 gets a gap of 56 and the widest gets 16.
        const float gap = float(name_w + 16 - text_width_px(kHotkeyNames[bit]));
        ImGui::SameLine(0, gap >= 0 ? gap : -1.0f);
        if (m->capture_hotkey && m->capture_hotkey_row == bit) {
          ImGui::PushStyleColor(ImGuiCol_Button, to_imvec4(th.highlight));
          // Clicking the waiting row starts its capture again rather than cancelling it.
          if (text_button("[ press... ]", ImVec2(kHotkeyButtonW, 0))) start_hotkey_capture(m, bit);
          ImGui::PopStyleColor();
        } else {
          const char* label = hotkey_label(m, bit);
          int other = -1;
          // Finds the first other visible row with the same key text. If bits 4 and 17 share a
          // key, each row names the other; a row left out by the mask raises no warning.
          if (std::strcmp(label, "(unbound)") != 0)
            for (int o = 0; o < 20 && other < 0; ++o)
              if (o != bit && (mask & (1u << o)) && std::strcmp(hotkey_label(m, o), label) == 0) other = o;
          if (other >= 0) ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(th.warning));
          const bool clicked = text_button(label, ImVec2(kHotkeyButtonW, 0));
          // other does not change between the push and this pop, so the colour stack stays
          // balanced.
          if (other >= 0) {
            ImGui::PopStyleColor();
            if (ImGui::IsItemHovered()) ImGui::SetTooltip("Also assigned to %s", kHotkeyNames[other]);
          }
          if (clicked) start_hotkey_capture(m, bit);
        }
        ImGui::PopID();
      }
      ImGui::EndTable();
    }
  }
  imcompat::EndChild();
}
