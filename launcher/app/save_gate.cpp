#include "launcher/app/save_gate.h"

#include <imgui.h>

#include "launcher/shell/launcher_model.h"
#include "launcher/shell/platform_theme.h"
#include "launcher/views/toolkit.h"

LauncherSaveGate* g_launcher_save_gate = nullptr;

namespace {
constexpr float kWidth = 640.0f, kHeight = 240.0f;  // the message's frame, in UI units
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
  // A fixed frame in the middle, its answers on the bottom row whatever the
  // lines take: long paths wrap and scroll inside.
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(vp->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(ImVec2(kWidth, kHeight), ImGuiCond_Always);
  if (!ImGui::BeginPopupModal(kSaveGateTitle, nullptr,
                              ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings))
    return;
  const ImGuiStyle& style = ImGui::GetStyle();
  ImGui::BeginChild("##not_saved_lines", ImVec2(0, -(ImGui::GetFrameHeight() + style.ItemSpacing.y)));
  ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(th.warning));
  for (const std::string& line : failures_) ImGui::TextWrapped("%s", line.c_str());
  ImGui::PopStyleColor();
  ImGui::EndChild();
  bool close = false;
  if (ending_play_ && ImGui::Button("Play anyway")) {
    m->action = int32_t(LauncherAction::launch);
    decided_ = close = true;
  }
  if (ending_play_) ImGui::SameLine();
  if (ImGui::Button("Back")) close = true;
  ImGui::SameLine();
  if (ImGui::Button("Quit")) {
    m->action = int32_t(LauncherAction::quit);
    decided_ = close = true;
  }
  if (close) {
    showing_ = false;
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}
