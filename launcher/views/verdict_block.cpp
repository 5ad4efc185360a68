// The disc verdict block of disc-based profiles: the verdict line with its
// mark, the disc choice of a set, and the checklist (serial, region, ISO
// header, SBI file, and the track check when netplay is on).
#include <imgui.h>

#include <algorithm>
#include <cstdio>

#include "launcher/shell/content_select.h"
#include "launcher/views/frame.h"
#include "launcher/views/imgui_compat.h"
#include "launcher/views/toolkit.h"

namespace {

void spacing_gap(float h) { ImGui::Dummy(ImVec2(0, h)); }

}  // namespace

// Draws at the current cursor; `width` is used to centre the verdict line and to wrap the note at
// the end. A selected ROM with an empty path counts as no disc, which turns the checklist values
// into dashes.
void draw_verdict_block(LauncherModel* m, const LauncherTheme& th, float width) {
  // 1. The verdict line, centred, after its mark (the verdict pictures are
  // not part of this program: a tick or cross with a disc, a box without).
  const bool disc = m->rom_selected && m->rom_path[0];
  const char* line = !disc                  ? "No disc selected"
                     : m->disc_verdict == 1 ? "Disc verified"
                     : m->disc_verdict == 2 ? "Disc verified (warnings)"
                     : m->disc_verdict == 3 ? "Disc verification failed"
                                            : "Disc not recognized";
  // Verdict 2 and unrecognized discs share the warning colour, and only 3 gets the red. The mark
  // is stricter than the colour: anything but verdict 1 shows the cross.
  const ImVec4 colour = !disc                  ? to_imvec4(th.text_muted)
                        : m->disc_verdict == 1 ? to_imvec4(th.success)
                        : m->disc_verdict == 3 ? ImVec4(0.945f, 0.322f, 0.322f, 1.0f)
                                               : to_imvec4(th.warning);
  const float icon = 1.35f * ImGui::GetFontSize();
  const float line_w = icon + ImGui::GetStyle().ItemSpacing.x + float(text_width_px(line));
  // With a width of 300 and a line of 200 the cursor moves right by 50; a line wider than the
  // block starts at the left edge instead of moving outside it.
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, (width - line_w) / 2));
  if (disc)
    state_mark(m->disc_verdict == 1, th);
  else
    ImGui::Dummy(ImVec2(icon, icon));
  ImGui::SameLine();
  ImGui::TextColored(colour, "%s", line);
  spacing_gap(8);
  // 2. Which disc of a set.
  if (!m->rom_locked && m->disc_count > 1 && m->disc_list) {
    ImGui::TextColored(to_imvec4(th.text_muted), "Disc Selection");
    spacing_gap(4);
    // Names are built first because the closed combo already needs the current one. Each is cut at
    // 31 characters, and a disc without a label is named by its number, or by its position when
    // the number is not positive.
    char names[8][32];
    for (int i = 0; i < m->disc_count && i < 8; ++i) {
      const DiscEntry& e = m->disc_list[i];
      if (e.label && e.label[0])
        std::snprintf(names[i], sizeof names[i], "%s", e.label);
      else
        std::snprintf(names[i], sizeof names[i], "Disc %d", e.number > 0 ? e.number : i + 1);
    }
    ImGui::SetNextItemWidth(-1);
    const int current = m->disc_index >= 0 && m->disc_index < m->disc_count ? m->disc_index : 0;
    if (imcompat::BeginCombo("##disc_selection", names[current])) {
      for (int i = 0; i < m->disc_count && i < 8; ++i) {
        // Choosing the entry that is already current does nothing, so the same disc is not set
        // again.
        if (ImGui::Selectable(names[i], i == current) && i != current) {
          m->disc_index = i;
          const char* d = m->disc_list[i].default_path;
          // A path stored for this disc wins over the list's default; with neither, an empty path
          // is passed on.
          const char* path = m->disc_paths[i][0] ? m->disc_paths[i] : d ? d : "";
          char chosen[512];
          std::snprintf(chosen, sizeof chosen, "%s", path);
          launcher_model_set_rom(m, chosen);
        }
      }
      ImGui::EndCombo();
    }
    spacing_gap(10);
  }
  // 3. The checklist.
  const char* dash = "\xE2\x80\x94";
  if (ImGui::BeginTable("verdict_checklist", 3)) {
    // The column fits the longest key plus 18 px, but is at least 96 wide: a text of 70 gives 96,
    // one of 90 gives 108.
    ImGui::TableSetupColumn("k", ImGuiTableColumnFlags_WidthFixed,
                            std::max(96.0f, float(text_width_px("ISO header")) + 18));
    ImGui::TableSetupColumn("v", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableSetupColumn("m", ImGuiTableColumnFlags_WidthFixed, 28);
    const char* sbi = m->sbi_state == 2 ? "OK" : m->sbi_state == 1 ? "Missing" : "N/A";
    char tracks[16];
    std::snprintf(tracks, sizeof tracks, "%d", m->disc_track_count);
    kv_row("Serial", disc && m->disc_serial[0] ? m->disc_serial : dash, th, disc, m->disc_serial[0] != 0);
    kv_row("Region", disc && m->disc_region[0] ? m->disc_region : dash, th, false, false);
    kv_row("ISO header", disc ? (m->disc_header_ok ? "OK" : "Mismatch") : dash, th, disc, m->disc_header_ok != 0);
    // State 0 reads "N/A" and carries no mark, since there is nothing to judge.
    kv_row("SBI File", disc ? sbi : dash, th, disc && m->sbi_state != 0, m->sbi_state == 2);
    // With netplay on, the row is left out only for a selected disc that has neither a track count
    // nor a note.
    if (m->netplay_enabled && (m->disc_track_count > 0 || m->disc_note[0] || !disc))
      kv_row("Tracks", disc && m->disc_track_count > 0 ? tracks : dash, th, disc, m->disc_tracks_ok != 0);
    ImGui::EndTable();
  }
  // 4. Why the track layout was refused.
  if (m->netplay_enabled && disc && m->disc_note[0] && !m->disc_tracks_ok) {
    spacing_gap(4);
    // The wrap position is measured from the window's left edge, so the cursor's offset is added
    // to the width.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
    // The note goes through "%s" so that a percent sign in it is printed as text.
    ImGui::TextColored(to_imvec4(th.warning), "%s", m->disc_note);
    ImGui::PopTextWrapPos();
  }
}
