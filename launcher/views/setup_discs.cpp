// The multi-disc locator inside the set-up window: one row per disc of the
// set with its state and "Browse", and "Find other discs", which derives the
// other discs' file names from the first located one ("Disc 1" -> "Disc 2",
// "CD1" -> "CD2", in the located file's own letter case).
#include <imgui.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "launcher/shell/content_select.h"
#include "launcher/shell/pick_request.h"
#include "launcher/shell/setup_model.h"
#include "launcher/views/imgui_compat.h"
#include "launcher/views/setup_views.h"
#include "launcher/views/toolkit.h"

// The filter label below spells out the same six endings, so change both together.
const char* const kDiscPatterns[6] = {"*.cue", "*.bin", "*.img", "*.iso", "*.car", "*.chd"};
const char* const kDiscFilterLabel = "Disc image (.cue .bin .img .iso .car .chd)";

namespace {

constexpr const char* kNoSiblings = "No sibling disc images found next to the one you picked -- browse for them.";
// Together with kSeparators this gives the spellings tried, in order: "disc 1", "disc1", "cd 1",
// "cd1". Lower case is enough because the word is matched in any letter case.
constexpr const char* kWords[2] = {"disc", "cd"};
constexpr const char* kSeparators[2] = {" ", ""};

// The disc's own path, else its entry's default path (never null).
const char* effective_path(const LauncherModel* m, int i) {
  if (m->disc_paths[i][0]) return m->disc_paths[i];
  const char* d = m->disc_list ? m->disc_list[i].default_path : nullptr;
  return d ? d : "";
}

// The file is tested on each call and no answer is kept, so a disc whose file has gone counts as
// missing again.
bool located(const LauncherModel* m, int i) {
  const char* p = effective_path(m, i);
  return p[0] && lm_path_readable(p);
}

// The entry's own number when it is positive, else its place counted from 1: index 1 without a
// number is disc 2.
int disc_number(const LauncherModel* m, int i) {
  const int n = m->disc_list ? m->disc_list[i].number : 0;
  return n > 0 ? n : i + 1;
}

// Folds only A to Z, so the result does not depend on the locale and the bytes of non-ASCII names
// must match exactly.
bool ascii_iequal(char a, char b) {
  if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
  if (b >= 'A' && b <= 'Z') b = char(b - 'A' + 'a');
  return a == b;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Replaces every match in the whole path, folders included: from 1 to 2, "Game/Disc 1/Game (Disc
// 1).cue" becomes "Game/Disc 2/Game (Disc 2).cue". The word matches in any letter case, the
// separator and number exactly. Empty when nothing matched.
std::string setup_disc_sibling_path(const char* anchor, const char* word, const char* sep, int from, int to) {
  const std::string a = anchor ? anchor : "";
  const std::string w = word, s = sep, digits = std::to_string(from), replacement = std::to_string(to);
  const size_t needle = w.size() + s.size() + digits.size();
  std::string out;
  bool matched = false;
  for (size_t i = 0; i < a.size();) {
    // This length test must come first: the indexing below relies on it, and compare throws when
    // its start lies past the string's end. The last condition rejects a longer number, so "Disc
    // 1" is not found in "Disc 12".
    bool hit = i + needle <= a.size();
    for (size_t k = 0; hit && k < w.size(); ++k) hit = ascii_iequal(a[i + k], w[k]);
    hit = hit && a.compare(i + w.size(), s.size(), s) == 0 &&
          a.compare(i + w.size() + s.size(), digits.size(), digits) == 0 &&
          (i + needle == a.size() || !is_digit(a[i + needle]));
    if (hit) {
      out.append(a, i, w.size() + s.size());  // the anchor's own word and separator
      out += replacement;
      // Skips the whole match, so the replaced number is not scanned again.
      i += needle;
      matched = true;
    } else {
      out += a[i++];
    }
    // An overlong result is dropped, not cut, since a shortened path would name another file; the
    // caller skips an empty candidate.
    if (out.size() > 511) return {};
  }
  return matched ? out : std::string();
}

// Takes the first located disc as the pattern for the missing ones and returns how many paths it
// set. Discs already located keep their paths, and job_message is written whatever the outcome.
int setup_find_other_discs(LauncherModel* m) {
  const int n = m->disc_count;
  int anchor = -1;
  for (int i = 0; m->disc_list && n > 1 && i < n && anchor < 0; ++i)
    if (located(m, i)) anchor = i;
  if (anchor < 0) {
    copy_str(m->job_message, sizeof m->job_message, kNoSiblings);
    return 0;
  }
  // Copied because effective_path may point into the model, whose disc paths the loop below sets.
  const std::string a_path = effective_path(m, anchor);
  const int a = disc_number(m, anchor);
  int found = 0;
  for (int j = 0; j < n; ++j) {
    // A disc that shares the anchor's number is skipped, as its derived name would be the anchor's
    // own file.
    if (j == anchor || located(m, j) || disc_number(m, j) == a) continue;
    bool done = false;
    for (const char* w : kWords) {
      for (const char* s : kSeparators) {
        const std::string candidate = setup_disc_sibling_path(a_path.c_str(), w, s, a, disc_number(m, j));
        if (candidate.empty() || !lm_path_readable(candidate.c_str())) continue;
        launcher_model_set_disc_path(m, j, candidate.c_str());
        ++found;
        done = true;
        break;
      }
      // The inner break leaves only the separator loop; this one stops the remaining words from
      // replacing the path just set.
      if (done) break;
    }
  }
  if (found > 0)
    std::snprintf(m->job_message, sizeof m->job_message, "Located %d more disc image(s).", found);
  else
    copy_str(m->job_message, sizeof m->job_message, kNoSiblings);
  return found;
}

void request_disc_slot_picker(LauncherModel* m, int index, const char* title, const char* const* patterns,
                              int pattern_count, const char* filter_label, bool embedded) {
  PickRequest r = rom_pick_request(m, title, patterns, pattern_count, filter_label, embedded);
  // The slot is fixed when the picker is requested, and a null path leaves it as it was.
  r.done = [m, index](const char* path) {
    if (path && m) launcher_model_set_disc_path(m, index, path);
  };
  ui_pick(m, std::move(r));
}

void draw_setup_disc_frame(LauncherModel* m, const LauncherTheme& th, const char* const* patterns, int pattern_count,
                           const char* filter_label, const char* help) {
  // 1. How many are located.
  const int ready = launcher_model_discs_ready_count(m);
  const int n = m->disc_count;
  ImGui::TextColored(to_imvec4(ready >= n ? th.success : th.warning), "%d of %d located", ready, n);
  ImGui::SameLine();
  ImGui::TextColored(to_imvec4(th.text_muted), "- all discs are required.");
  ImGui::SameLine();
  ImGui::TextColored(to_imvec4(th.text_muted), "(?)");
  if (ImGui::IsItemHovered() && help) {
    ImGui::BeginTooltip();
    ImGui::PushTextWrapPos(32 * ImGui::GetFontSize());
    ImGui::TextUnformatted(help);
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
  }
  // 2. One framed row per disc.
  const ImGuiStyle& st = ImGui::GetStyle();
  // Makes the child exactly n rows high, as it has no scroll bar. With a 13 px font, frame padding
  // 3 and spacing 4 a row is 23 px, so three discs take 69 px plus the window padding.
  const float row_h = ImGui::GetFontSize() + 2 * st.FramePadding.y + st.ItemSpacing.y;
  ImGui::BeginChild("##setup_discs", ImVec2(0, n * row_h + 2 * st.WindowPadding.y), true,
                    ImGuiWindowFlags_NoScrollbar);
  for (int i = 0; i < n && m->disc_list; ++i) {
    // Each row has a button named "Browse", so the index keeps their IDs apart.
    ImGui::PushID(i);
    // 3. Label, path or the name to look for, and "Browse".
    const char* label = m->disc_list[i].label;
    if (!label || !label[0]) {
      std::snprintf(m->disc_labels[i], sizeof m->disc_labels[i], "Disc %d", disc_number(m, i));
      label = m->disc_labels[i];
    }
    const float x0 = ImGui::GetCursorPosX();
    const float row_w = ImGui::GetContentRegionAvail().x;
    ImGui::AlignTextToFramePadding();
    ImGui::TextColored(to_imvec4(th.text), "%s", label);
    ImGui::SameLine(x0 + 72);
    // 72 px for the label, 88 for the button and 12 of gap: a row of 400 leaves 228 for the path.
    const float path_w = row_w - 72 - 88 - 12;
    char shown[512];
    if (located(m, i)) {
      elide_left(effective_path(m, i), path_w, shown, sizeof shown);
      ImGui::TextColored(to_imvec4(th.text), "%s", shown);
      if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", effective_path(m, i));
    } else {
      // A missing disc shows only the file name of its default path, cut after the last slash of
      // either kind. A path that is empty or ends in a slash gives "(not selected)".
      const char* d = m->disc_list[i].default_path ? m->disc_list[i].default_path : "";
      const char* name = d;
      for (const char* c = d; *c; ++c)
        if (*c == '/' || *c == '\\') name = c + 1;
      if (name[0]) {
        elide_left(name, path_w, shown, sizeof shown);
        ImGui::TextColored(to_imvec4(th.text_muted), "%s", shown);
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("Look for a file named:\n%s", name);
      } else {
        ImGui::TextColored(to_imvec4(th.text_muted), "(not selected)");
      }
    }
    // In a row narrower than 160 px the offset is 0, which puts the button straight after the text
    // instead of over the label.
    ImGui::SameLine(row_w >= 72 + 88 ? x0 + row_w - 88 : 0.0f);
    if (text_button("Browse", ImVec2(88, 0))) {
      char title[96];
      std::snprintf(title, sizeof title, "Select %s (.cue/.bin/.car/.chd)", label);
      request_disc_slot_picker(m, i, title, patterns, pattern_count, filter_label, true);
    }
    ImGui::PopID();
  }
  ImGui::EndChild();
  // 4. "Find other discs" while some but not all are located.
  const bool enabled = ready > 0 && ready < n;
  ImGui::BeginDisabled(!enabled);
  const bool find = text_button("Find other discs", ImVec2(150, 28));
  ImGui::EndDisabled();
  // ImGui does not report a disabled item as hovered without this flag. The hint appears only
  // while no disc is located.
  if (!enabled && ready == 0 && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
    ImGui::SetTooltip("Pick one disc first, then this looks for the rest.");
  // Runs after the rows are drawn, so discs found now show up in the next frame.
  if (find && enabled) setup_find_other_discs(m);
}
