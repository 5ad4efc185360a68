#include "launcher/views/mod_options.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "launcher/shell/mod_commit_job.h"
#include "launcher/shell/setup_model.h"
#include "launcher/views/imgui_compat.h"

namespace {

constexpr float kControlX = 260.0f;
constexpr float kControlWidth = 230.0f;
constexpr float kTooltipWrap = 420.0f;

// The text rows' shared edit text and the "##text" field that owns it while
// the user types; 0 when nobody does.
char s_text_edit[128];
ImGuiID s_text_owner = 0;

// Per "##integer" field: the value being edited and the provider's value text
// it was last synchronised with.
struct IntegerEdit {
  int64_t value;
  std::string seen;
};
std::unordered_map<ImGuiID, IntegerEdit> s_integer_edits;

// The label at the row start, then the cursor on the same line at the
// control's column, with the control's width set.
void row_label_then_control(const char* label) {
  const float x0 = ImGui::GetCursorPosX();
  ImGui::TextUnformatted(label);
  ImGui::SameLine();
  ImGui::SetCursorPosX(x0 + kControlX);
  ImGui::SetNextItemWidth(kControlWidth);
}

void cut_copy(char* dst, size_t size, const char* src) { std::snprintf(dst, size, "%s", src ? src : ""); }

}  // namespace

bool draw_mod_choice_option(const VantorLauncherCModOption& option, const ModChoiceFetch& fetch, char* buffer,
                            size_t size) {
  row_label_then_control(option.label);
  char preview[128];
  cut_copy(preview, sizeof preview, option.value);
  auto get = [&](int c, VantorLauncherCModChoice* choice) {
    *choice = VantorLauncherCModChoice{};
    return fetch && fetch(c, choice);
  };
  for (int c = 0; c < option.choice_count; ++c) {
    VantorLauncherCModChoice choice;
    if (get(c, &choice) && std::strcmp(choice.value, option.value) == 0) {
      cut_copy(preview, sizeof preview, choice.label[0] ? choice.label : choice.value);
      break;
    }
  }
  bool changed = false;
  if (imcompat::BeginCombo("##choice", preview)) {
    for (int c = 0; c < option.choice_count; ++c) {
      VantorLauncherCModChoice choice;
      if (!get(c, &choice)) continue;
      ImGui::PushID(c);
      const bool selected = std::strcmp(choice.value, option.value) == 0;
      if (ImGui::Selectable(choice.label, selected)) {
        cut_copy(buffer, size, choice.value);
        changed = true;
      }
      if (selected) ImGui::SetItemDefaultFocus();
      ImGui::PopID();
    }
    ImGui::EndCombo();
  }
  return changed;
}

int64_t mod_integer_option_shown(const VantorLauncherCModOption& option) {
  int64_t parsed = 0;
  if (option.value[0]) {
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(option.value, &end, 10);
    // No digits (end stays at the start), anything after them, or out of range: min.
    const bool number = end != option.value && *end == '\0' && errno != ERANGE;
    parsed = number ? int64_t(v) : option.min;
  }
  return parsed < option.min ? option.min : parsed > option.max ? option.max : parsed;
}

int64_t mod_integer_option_snap(const VantorLauncherCModOption& option, int64_t edited) {
  const int64_t step = option.step > 0 ? option.step : 1;
  int64_t v = edited > option.max ? option.max : edited;
  if (v < option.min) v = option.min;
  // v >= min, so the distance fits in 64 unsigned bits.
  const uint64_t distance = uint64_t(v) - uint64_t(option.min);
  return v - int64_t(distance % uint64_t(step));
}

int audio_buffer_slider_position(int value_ms) {
  if (value_ms < 20) return 0;
  if (value_ms > 180) return 32;
  return (value_ms - 20) / 5;
}

void audio_buffer_slider_text(int value_ms, char* out, size_t size) {
  const char* grade = value_ms == 20   ? "Experimental / Unstable"
                      : value_ms < 70  ? "Experimental"
                      : value_ms == 70 ? "Recommended"
                                       : "More reserve";
  std::snprintf(out, size, "%d ms - %s", value_ms, grade);
}

bool draw_audio_buffer_slider(const char* id, int* value_ms) {
  int position = audio_buffer_slider_position(*value_ms);
  char text[96];
  audio_buffer_slider_text(*value_ms, text, sizeof text);
  bool changed = false;
  ImGui::PushID(id);
  if (ImGui::SliderInt("##slider", &position, 0, 32, text,
                       ImGuiSliderFlags_NoInput | ImGuiSliderFlags_AlwaysClamp)) {
    *value_ms = position * 5 + 20;
    changed = true;
  }
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
    ImGui::SetTooltip("%s",
                      "20-180 ms target in 5 ms steps. Next game start only. 70 ms: Recommended/default. Below 70 "
                      "ms: Experimental; 20 ms: unstable. Above 70 ms: more buffer reserve. This is not measured "
                      "speaker latency.");
  // SmallButton: no vertical frame padding, text on the baseline.
  if (ImGui::SmallButton("Reset to Defaults")) {
    *value_ms = 70;
    changed = true;
  }
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
    ImGui::SetTooltip("%s", "Reset Audio Buffer to 70 ms. Applies at the next game start; other settings are unchanged.");
  ImGui::PopID();
  return changed;
}

bool draw_mod_text_option(const VantorLauncherCModOption& option, char* buffer, size_t size) {
  row_label_then_control(option.label);
  const ImGuiID id = ImGui::GetCurrentWindow()->GetIDNoKeepAlive("##text");
  // While nobody types here the field shows the provider's value.
  if (s_text_owner != id) cut_copy(s_text_edit, sizeof s_text_edit, option.value);
  ImGui::InputText("##text", s_text_edit, sizeof s_text_edit);
  if (ImGui::IsItemActive()) s_text_owner = id;
  if (!ImGui::IsItemDeactivated()) return false;
  const bool edited = ImGui::IsItemDeactivatedAfterEdit();
  if (edited) cut_copy(buffer, size, s_text_edit);
  if (s_text_owner == id) s_text_owner = 0;
  return edited;
}

bool draw_mod_integer_option(const VantorLauncherCModOption& option, char* buffer, size_t size, bool audio_form) {
  row_label_then_control(option.label);
  const int64_t shown = mod_integer_option_shown(option);
  if (audio_form && option.min == 20 && option.max == 180 && option.step == 5) {
    int ms = int(shown);
    if (!draw_audio_buffer_slider("##audio_buffer", &ms)) return false;
    std::snprintf(buffer, size, "%d", ms);
    return true;
  }
  // Not ImGui::GetID: that keeps the active field alive before the step
  // buttons' group begins, and the group would then lose track of it.
  const ImGuiID id = ImGui::GetCurrentWindow()->GetIDNoKeepAlive("##integer");
  IntegerEdit& edit = s_integer_edits.try_emplace(id, IntegerEdit{shown, option.value}).first->second;
  // A changed provider value wins over a stale edit.
  if (edit.seen != option.value) {
    edit.value = shown;
    edit.seen = option.value;
  }
  const int64_t step = option.step > 0 ? option.step : 1;
  const bool changed = ImGui::InputScalar("##integer", ImGuiDataType_S64, &edit.value, &step, nullptr, "%lld");
  // Typing alone commits nothing: the typed value counts when the text field
  // is left after an edit; a minus/plus click counts at once. (The group's
  // deactivation after a click on a step button is not a second commit.)
  const bool typed = ImGui::IsItemDeactivatedAfterEdit() && GImGui->ActiveIdPreviousFrame == id;
  const bool stepped = changed && ImGui::GetActiveID() != id;
  if (!typed && !stepped) return false;
  edit.value = mod_integer_option_snap(option, edit.value);
  std::snprintf(buffer, size, "%lld", static_cast<long long>(edit.value));
  edit.seen = buffer;
  return true;
}

void draw_mod_feature_option(LauncherModel* model, const VantorLauncherCModFeature& feature,
                             const VantorLauncherCModOption& option) {
  const VantorLauncherCModProvider* p = model->mod_provider;
  ImGui::PushID(option.id);
  char buffer[128];
  cut_copy(buffer, sizeof buffer, option.value);
  const bool read_only = option.disabled != 0;
  if (read_only) ImGui::BeginDisabled();
  bool changed = false;
  switch (option.kind) {
    case kModOptionSwitch: {
      bool on = std::strcmp(option.value, "true") == 0;
      if (ImGui::Checkbox(option.label, &on)) {
        cut_copy(buffer, sizeof buffer, on ? "true" : "false");
        changed = true;
      }
      break;
    }
    case kModOptionChoice:
      changed = draw_mod_choice_option(
          option,
          [&](int c, VantorLauncherCModChoice* choice) {
            return p->option_choice &&
                   p->option_choice(p->user_data, feature.package_id, feature.id, option.id, c, choice) != 0;
          },
          buffer, sizeof buffer);
      break;
    case kModOptionText:
      changed = draw_mod_text_option(option, buffer, sizeof buffer);
      break;
    default: {
      const bool audio_form = std::strcmp(feature.package_id, "psx.audio.low-latency") == 0 &&
                              std::strcmp(feature.id, "low-latency-audio") == 0 &&
                              std::strcmp(option.id, "target_ms") == 0;
      changed = draw_mod_integer_option(option, buffer, sizeof buffer, audio_form);
      break;
    }
  }
  if (option.description[0] && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
    ImGui::BeginTooltip();
    ImGui::PushTextWrapPos(kTooltipWrap);
    ImGui::TextUnformatted(option.description);
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
  }
  if (read_only) ImGui::EndDisabled();
  if (!read_only && changed && p && p->feature_set) {
    if (!p->feature_set(p->user_data, feature.package_id, feature.id, option.id, buffer)) mod_note_error(model);
    if (model->bios_needed && model->bios_check_ex) launcher_model_refresh_bios_status(model);
  }
  ImGui::PopID();
}
