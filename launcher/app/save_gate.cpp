#include "launcher/app/save_gate.h"

#include <imgui.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "launcher/shell/launcher_model.h"
#include "launcher/shell/platform_theme.h"
#include "launcher/views/toolkit.h"

LauncherSaveGate* g_launcher_save_gate = nullptr;

namespace {

// The message's largest frame, in UI units.
constexpr float kWidth = 640.0f, kHeight = 240.0f;

}  // namespace

bool LauncherSaveGate::may_end(LauncherModel* m, int action) {
  if (decided_) return true;
  if (showing_) {
    // Closed or quit over the message: the choices stay unstored.
    showing_ = false;
    decided_ = true;
    return true;
  }
  ran_ = true;
  failures_ = store_(action);
  if (failures_.empty()) return true;
  showing_ = true;
  ending_play_ = action == int(LauncherAction::launch);
  m->action = 0;
  return false;
}

void LauncherSaveGate::end_unasked(int action) {
  if (!decided_ && !showing_) {
    ran_ = true;
    failures_ = store_(action);
  }
  showing_ = false;
  decided_ = true;
}

void LauncherSaveGate::draw(LauncherModel* m, const LauncherTheme& th) {
  if (!showing_) return;
  if (!ImGui::IsPopupOpen(kSaveGateTitle)) ImGui::OpenPopup(kSaveGateTitle);
  // A frame in the middle that fits the launcher window at any size (at most
  // 640 x 240). The lines wrap and scroll inside; the answers stay below
  // them, on as many rows as the width needs. A window too low for them and
  // one line scrolls the frame as a whole.
  if (!begin_fitted_modal(kSaveGateTitle, ImVec2(kWidth, kHeight))) return;
  const ImGuiStyle& style = ImGui::GetStyle();
  std::vector<FlowButton> answers;
  if (ending_play_) answers.push_back({"Play anyway"});
  answers.push_back({"Back"});
  answers.push_back({"Quit"});
  std::vector<float> widths;
  for (const FlowButton& a : answers) widths.push_back(button_fit_w(a.label, 0));
  const ImVec2 room = ImGui::GetContentRegionAvail();
  const int rows = flow_rows(widths, room.x);
  const float height = float(rows) * ImGui::GetFrameHeight() + float(rows - 1) * style.ItemSpacing.y;
  const float lines = std::max(ImGui::GetTextLineHeightWithSpacing(), room.y - height - style.ItemSpacing.y);
  ImGui::BeginChild("##not_saved_lines", ImVec2(0, lines));
  ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(th.warning));
  for (const std::string& line : failures_) ImGui::TextWrapped("%s", line.c_str());
  ImGui::PopStyleColor();
  ImGui::EndChild();
  const int index = flow_buttons(answers);
  const char* pressed = index >= 0 ? answers[size_t(index)].label : nullptr;
  bool close = false;
  if (pressed && std::strcmp(pressed, "Play anyway") == 0) {
    m->action = int32_t(LauncherAction::launch);
    decided_ = close = true;
  } else if (pressed && std::strcmp(pressed, "Back") == 0) {
    close = true;
  } else if (pressed && std::strcmp(pressed, "Quit") == 0) {
    m->action = int32_t(LauncherAction::quit);
    decided_ = close = true;
  }
  if (close) {
    showing_ = false;
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}
