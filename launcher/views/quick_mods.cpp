// The save panel's "Quick Mods" box and the mod commit of PLAY's plain path.
#include <imgui.h>

#include <algorithm>
#include <vector>

#include "launcher/shell/mod_commit_job.h"
#include "launcher/shell/model_actions.h"
#include "launcher/shell/setup_model.h"
#include "launcher/views/mod_pages.h"
#include "launcher/views/toolkit.h"

void draw_quick_mods(LauncherModel* m, const LauncherTheme& th) {
  (void)th;
  eyebrow_tracked("Quick Mods");
  const VantorLauncherCModProvider* p = m ? m->mod_provider : nullptr;
  if (!p || !p->feature_count || !p->feature_get || !p->feature_enable) return;
  std::vector<ModFeatureListItem> quick;
  const int n = p->feature_count(p->user_data);
  for (int i = 0; i < n; ++i) {
    ModFeatureListItem item;
    item.index = i;
    if (p->feature_get(p->user_data, i, &item.feature) && item.feature.quick_mod &&
        mod_feature_listed(p, item.feature))
      quick.push_back(item);
  }
  std::stable_sort(quick.begin(), quick.end(), mod_feature_less);

  const bool locked = !launcher_model_can_open_mods(m);
  if (locked) ImGui::BeginDisabled();
  ImGui::BeginChild("##quick_mod_list", ImVec2(0, 0), false);
  for (const ModFeatureListItem& item : quick) {
    const VantorLauncherCModFeature& f = item.feature;
    ImGui::PushID(f.package_id);
    ImGui::PushID(f.id);
    bool on = f.enabled != 0;
    bool changed = ImGui::Checkbox("##enabled", &on);
    bool hovered = ImGui::IsItemHovered();
    ImGui::SameLine();
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(f.name);
    ImGui::PopTextWrapPos();
    // The name is part of the switch: a press on it toggles like the box.
    if (ImGui::IsItemHovered()) {
      hovered = true;
      if (!changed && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
        on = !on;
        changed = true;
      }
    }
    // Greyed-out rows ignore every press, also one made by code.
    if (changed && !locked) change_mod_feature(m, f, on);
    if (hovered) {
      if (f.attention)
        ImGui::SetTooltip("%s", f.status);
      else if (m->mod_status[0])
        ImGui::SetTooltip("%s", m->mod_status);
    }
    ImGui::PopID();
    ImGui::PopID();
  }
  ImGui::EndChild();
  if (locked) ImGui::EndDisabled();
}

bool mod_commit_launch(LauncherModel* m) {
  if (!m) return true;
  const VantorLauncherCModProvider* p = m->mod_provider;
  // The table's commit takes no content path: the provider commits the
  // selection it holds for the content about to run.
  if (p && p->commit && !p->commit(p->user_data)) {
    mod_note_error(m);
    return false;
  }
  if (m->bios_needed && m->bios_check_ex) {
    launcher_model_refresh_bios_status(m);
    if (!m->bios_ok) {
      copy_str(m->mod_status, sizeof m->mod_status, m->bios_status_text);
      return false;
    }
  }
  return true;
}
