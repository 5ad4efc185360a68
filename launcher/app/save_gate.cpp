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

// The message's largest frame and its least distance from the window's
// edges, in UI units.
constexpr float kWidth = 640.0f, kHeight = 240.0f, kMargin = 8.0f;

// The answers flow left to right and take a new row where the next one would
// not fit the width. Calls `place` (when given) with each answer and whether
// it continues the row; returns the number of rows.
int answer_rows(const std::vector<const char*>& labels, float width,
                const std::function<void(const char*, bool)>& place = nullptr) {
  const ImGuiStyle& style = ImGui::GetStyle();
  int rows = 0;
  float used = 0.0f;
  for (const char* label : labels) {
    const float w = ImGui::CalcTextSize(label).x + 2.0f * style.FramePadding.x;
    const bool same_row = rows > 0 && used + style.ItemSpacing.x + w <= width;
    if (same_row) {
      used += style.ItemSpacing.x + w;
    } else {
      ++rows;
      used = w;
    }
    if (place) place(label, same_row);
  }
  return rows;
}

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
  // A frame in the middle that fits the launcher window at any size: at most
  // 640 x 240, else the window less a margin on each side, with a narrower
  // padding. The lines wrap and scroll inside; the answers stay below them,
  // on as many rows as the width needs. A window too low for them and one
  // line scrolls the frame as a whole.
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const ImVec2 size(std::max(1.0f, std::min(kWidth, vp->Size.x - 2.0f * kMargin)),
                    std::max(1.0f, std::min(kHeight, vp->Size.y - 2.0f * kMargin)));
  const bool tight = size.x < kWidth || size.y < kHeight;
  ImGui::SetNextWindowPos(vp->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(size, ImGuiCond_Always);
  const ImGuiStyle& style = ImGui::GetStyle();
  if (tight) ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(style.ItemSpacing.y, style.ItemSpacing.y));
  const bool open = ImGui::BeginPopupModal(
      kSaveGateTitle, nullptr, ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
  if (tight) ImGui::PopStyleVar();
  if (!open) return;
  std::vector<const char*> labels;
  if (ending_play_) labels.push_back("Play anyway");
  labels.push_back("Back");
  labels.push_back("Quit");
  const ImVec2 room = ImGui::GetContentRegionAvail();
  const int rows = answer_rows(labels, room.x);
  const float answers = float(rows) * ImGui::GetFrameHeight() + float(rows - 1) * style.ItemSpacing.y;
  const float lines = std::max(ImGui::GetTextLineHeightWithSpacing(), room.y - answers - style.ItemSpacing.y);
  ImGui::BeginChild("##not_saved_lines", ImVec2(0, lines));
  ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(th.warning));
  for (const std::string& line : failures_) ImGui::TextWrapped("%s", line.c_str());
  ImGui::PopStyleColor();
  ImGui::EndChild();
  const char* pressed = nullptr;
  answer_rows(labels, room.x, [&](const char* label, bool same_row) {
    if (same_row) ImGui::SameLine();
    if (ImGui::Button(label)) pressed = label;
  });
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
