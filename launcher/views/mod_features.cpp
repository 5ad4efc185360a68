// The "Features" view of the mods page: the header row ("Install", "Disable
// all", search), the feature list grouped under collapsible headers, the
// selected feature's detail pane, and change_mod_feature, the one place a
// feature is switched (the list and Quick Mods both go through it).
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/shell/mod_commit_job.h"
#include "launcher/shell/model_actions.h"
#include "launcher/views/mod_options.h"
#include "launcher/views/mod_pages.h"
#include "launcher/views/mod_pages_internal.h"
#include "launcher/views/mod_resources.h"
#include "launcher/views/toolkit.h"

namespace {

// Widths and row height in ImGui's layout units. kRowH is fixed so that each row has room for its
// two lines of text.
constexpr float kSearchW = 300, kListW = 330, kRowH = 44;
// The provider reports no option count, so this bound also ends the loop if option_get never
// answers 0; options from index 64 on are not drawn.
constexpr int kMaxOptions = 64;  // options are asked from index 0 until the provider answers 0

constexpr const char* kExperimentalText =
    "Works, but has not been validated on this game. Expect rough edges, and turn it off if something looks wrong.";
constexpr const char* kDeveloperText =
    "A work-in-progress instrument rather than a player feature. Released builds do not include it -- you are seeing "
    "it because this is a local build.";

// The text goes through "%s" because much of it comes from the provider: a percent sign in it must
// print as itself, not act as a format.
void wrapped(const LauncherColor& color, const char* text) {
  ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(color));
  ImGui::TextWrapped("%s", text);
  ImGui::PopStyleColor();
}

// Tests the callbacks this view depends on. The list and option loops call feature_count,
// feature_get and option_get without checking them again, so draw_mod_features must pass this test
// first. Callbacks left out here, such as validation_get or quick_mod_set, are optional and tested
// where they are used.
bool feature_mode(const VantorLauncherCModProvider* p) {
  return p->feature_count && p->feature_get && p->option_get && p->feature_enable && p->feature_set;
}

const char* package_title(const VantorLauncherCModFeature& f) { return f.package_name[0] ? f.package_name : f.package_id; }

void draw_feature_row(LauncherModel* m, const LauncherTheme& th, const ModFeatureListItem& item) {
  const VantorLauncherCModFeature& f = item.feature;
  // Each row uses the same "##enabled" label, so the package and feature ids together keep the
  // widgets apart. Using ids instead of the row position also keeps a widget's identity when a
  // search or the sort moves its row.
  ImGui::PushID(f.package_id);
  ImGui::PushID(f.id);
  // The checkbox flips only this copy. The list is fetched from the provider again each frame, so
  // a refused switch shows its old state on the next one.
  bool on = f.enabled != 0;
  if (ImGui::Checkbox("##enabled", &on)) change_mod_feature(m, f, on);
  if (ImGui::IsItemHovered())
    ImGui::SetTooltip("%s %s\n%s%s%s", on ? "Disable" : "Enable", f.name, f.description, f.status[0] ? "\n" : "",
                      f.status);
  if (f.attention) {
    ImGui::SameLine();
    ImGui::TextColored(to_imvec4(th.warning), "!");
    if (ImGui::IsItemHovered() && f.status[0]) ImGui::SetTooltip("%s", f.status);
  }
  if (f.tag == kModTagExperimental || f.tag == kModTagDeveloper) {
    const bool exp = f.tag == kModTagExperimental;
    ImGui::SameLine();
    ImGui::TextColored(to_imvec4(exp ? th.warning : th.accent), exp ? "EXP" : "DEV");
    if (ImGui::IsItemHovered())
      ImGui::SetTooltip("%s\n%s", exp ? "EXPERIMENTAL" : "DEVELOPER", exp ? kExperimentalText : kDeveloperText);
  }
  ImGui::SameLine();
  char text[320];
  // Two lines: the name, then the package with its version after two spaces when there is one.
  // snprintf cuts longer text to the buffer.
  std::snprintf(text, sizeof text, "%s\n%s%s%s", f.name, package_title(f), f.version[0] ? "  " : "", f.version);
  // The selection is the provider's index, not the row's place on screen, so sorting and filtering
  // do not change which feature it means.
  if (ImGui::Selectable(text, m->mod_feature_selected == item.index, 0, ImVec2(0, kRowH)))
    m->mod_feature_selected = item.index;
  ImGui::PopID();
  ImGui::PopID();
}

void draw_feature_list(LauncherModel* m, const LauncherTheme& th, const VantorLauncherCModProvider* p) {
  const int n = p->feature_count(p->user_data);
  // The provider may have fewer features than on the last frame: with 3 left, a selection of 5
  // becomes 2.
  if (n < 1)
    m->mod_feature_selected = 0;
  else if (m->mod_feature_selected >= n)
    m->mod_feature_selected = n - 1;
  int listed = 0, first_listed = -1;
  bool selected_listed = false;
  std::vector<ModFeatureListItem> kept;
  for (int i = 0; i < n; ++i) {
    ModFeatureListItem item;
    item.index = i;
    if (!p->feature_get(p->user_data, i, &item.feature) || !mod_feature_listed(p, item.feature)) continue;
    // Counted before the search test, so that the message at the end can tell "nothing installed"
    // from "nothing matches".
    ++listed;
    if (first_listed < 0) first_listed = i;
    // Also tested before the search, so typing a query that hides the selected feature leaves it
    // open in the detail pane.
    if (i == m->mod_feature_selected) selected_listed = true;
    if (mod_feature_text_matches(m->mod_search, item.feature)) kept.push_back(item);
  }
  // mod_feature_less compares the group first, which makes the features of one group adjacent. The
  // grouping loop below relies on that and would otherwise repeat headers.
  std::stable_sort(kept.begin(), kept.end(), mod_feature_less);
  // The selected index can belong to a feature that is not listed, such as a hidden locked one.
  // The selection then moves to the top row shown, or to the first listed feature when the search
  // has filtered out every row.
  if (!selected_listed && listed > 0) m->mod_feature_selected = kept.empty() ? first_listed : kept.front().index;

  const bool searching = m->mod_search[0] != 0;
  for (size_t start = 0; start < kept.size();) {
    // [start, end) is the run of features with the same group: groups A, A, B give 0 to 2, then 2
    // to 3.
    size_t end = start;
    while (end < kept.size() && std::strcmp(kept[end].feature.group, kept[start].feature.group) == 0) ++end;
    const char* group = kept[start].feature.group;
    // The unnamed group is headed "General" but has its own id, so a group really named "General"
    // keeps a separate open state.
    ImGui::PushID(group[0] ? group : "##general");
    // The user's open or closed choice, kept apart from the header's own
    // state so that a search (which forces every header open) does not lose it.
    int* user_open = ImGui::GetStateStorage()->GetIntRef(ImGui::GetID("##user_open"), 1);
    ImGui::SetNextItemOpen(searching || *user_open != 0, ImGuiCond_Always);
    const bool open = ImGui::CollapsingHeader(group[0] ? group : "General");
    // The header's result already includes a click made this frame, so it is stored here and
    // applied by SetNextItemOpen on the next one.
    if (!searching) *user_open = open ? 1 : 0;
    if (open)
      for (size_t i = start; i < end; ++i) draw_feature_row(m, th, kept[i]);
    ImGui::PopID();
    start = end;
  }
  if (kept.empty())
    ImGui::TextColored(to_imvec4(th.text_muted), "%s", listed > 0 ? "No matching features." : "No mod features installed.");
}

void draw_validation(const LauncherTheme& th, const VantorLauncherCModProvider* p, const VantorLauncherCModFeature& f) {
  if (!p->validation_count || !p->validation_get) return;
  const int n = p->validation_count(p->user_data, f.package_id, f.id);
  if (n <= 0) return;
  ImGui::Spacing();
  ImGui::TextColored(to_imvec4(th.highlight), "Validation");
  ImGui::Separator();
  for (int j = 0; j < n; ++j) {
    // Zeroed for each note, so fields the provider leaves alone read as empty and their lines are
    // skipped.
    VantorLauncherCModNote note{};
    if (!p->validation_get(p->user_data, f.package_id, f.id, j, &note)) continue;
    ImGui::PushID(j);
    wrapped(note.level == 2 ? th.warning : th.text_muted, note.text);
    if (note.resource[0]) ImGui::TextColored(to_imvec4(th.text_muted), "Resource: %s", note.resource);
    if (note.other_feature[0])
      ImGui::TextColored(to_imvec4(th.text_muted), "Also involved: %s%s%s", note.other_package,
                         note.other_package[0] ? " / " : "", note.other_feature);
    ImGui::PopID();
  }
}

void draw_feature_options(LauncherModel* m, const LauncherTheme& th, const VantorLauncherCModProvider* p,
                          const VantorLauncherCModFeature& f) {
  std::string previous_group;
  for (int k = 0; k < kMaxOptions; ++k) {
    VantorLauncherCModOption o{};
    if (!p->option_get(p->user_data, f.package_id, f.id, k, &o)) break;
    if (k == 0) {
      ImGui::Spacing();
      ImGui::Separator();
    }
    // `reserved` carries the option's group heading. Only neighbours are compared, so options in
    // groups A, A, B, A get the headings A, B, A; the provider's order decides how often a heading
    // appears.
    if (previous_group != o.reserved) {
      ImGui::Spacing();
      ImGui::TextColored(to_imvec4(th.highlight), "%s", o.reserved[0] ? o.reserved : "Configuration");
      ImGui::Separator();
    }
    previous_group = o.reserved;
    draw_mod_feature_option(m, f, o);
  }
}

// Fetches the feature afresh instead of reusing the list's copy. The list is drawn first in the
// same frame, and a click there may have changed the selection or switched the feature.
void draw_feature_detail(LauncherModel* m, const LauncherTheme& th, const VantorLauncherCModProvider* p) {
  VantorLauncherCModFeature f{};
  // Listing is checked again because a locked feature drops out of the list as soon as it is
  // switched off.
  if (!p->feature_get(p->user_data, m->mod_feature_selected, &f) || !mod_feature_listed(p, f)) {
    ImGui::TextColored(to_imvec4(th.text_muted), "Install or select a feature to configure it.");
    return;
  }
  ImGui::TextColored(to_imvec4(th.accent), "%s", f.name);
  if (m->quick_mods_enabled && p->quick_mod_set) {
    bool quick = f.quick_mod != 0;
    // The && calls the provider only on the frame of a click; a refusal is reported through
    // mod_note_error.
    if (ImGui::Checkbox("Show in Quick Mods", &quick) &&
        !p->quick_mod_set(p->user_data, f.package_id, f.id, quick ? 1 : 0))
      mod_note_error(m);
  }
  if (f.tag == kModTagExperimental || f.tag == kModTagDeveloper) {
    ImGui::SameLine();
    if (f.tag == kModTagExperimental)
      ImGui::TextColored(to_imvec4(th.warning), "EXPERIMENTAL");
    else
      ImGui::TextColored(to_imvec4(th.accent), "DEVELOPER");
  }
  if (f.group[0]) {
    ImGui::SameLine();
    ImGui::TextColored(to_imvec4(th.text_muted), "%s", f.group);
  }
  ImGui::TextColored(to_imvec4(th.text_muted), "%s %s%s%s", "From", package_title(f), f.version[0] ? " " : "",
                     f.version);
  if (f.author[0]) draw_linkified_mod_author(f.author, f.author_links, f.author_link_count, th);
  if (f.link_url[0]) mod_draw_source_line(f.link_label, f.link_url, th);
  if (f.tag == kModTagExperimental) {
    wrapped(th.warning, kExperimentalText);
    ImGui::Spacing();
  } else if (f.tag == kModTagDeveloper) {
    wrapped(th.accent, kDeveloperText);
    ImGui::Spacing();
  }
  if (f.description[0]) ImGui::TextWrapped("%s", f.description);
  ImGui::Spacing();
  draw_mod_feature_files(m, th, f);
  if (f.status[0]) {
    ImGui::Spacing();
    wrapped(f.attention ? th.warning : th.text_muted, f.status);
  }
  draw_validation(th, p, f);
  draw_feature_options(m, th, p, f);
}

}  // namespace

// Unlocked features are listed in any case. A locked one is listed only while it is enabled and
// locked_mode is 0, so the user can still switch it off; after that it disappears. With any other
// locked_mode, or no provider, locked features stay hidden.
bool mod_feature_listed(const VantorLauncherCModProvider* p, const VantorLauncherCModFeature& f) {
  if (!f.locked) return true;
  return p && p->locked_mode == 0 && f.enabled;
}

// Orders by group, name, package id and feature id; the first difference decides. strcmp compares
// bytes, so "Zoom" comes before "audio" and the empty group comes first. Equal items give false,
// as the sort requires of a strict ordering.
bool mod_feature_less(const ModFeatureListItem& a, const ModFeatureListItem& b) {
  const VantorLauncherCModFeature &x = a.feature, &y = b.feature;
  const char* const left[] = {x.group, x.name, x.package_id, x.id};
  const char* const right[] = {y.group, y.name, y.package_id, y.id};
  for (int i = 0; i < 4; ++i) {
    const int c = std::strcmp(left[i], right[i]);
    if (c != 0) return c < 0;
  }
  return false;
}

// Joins the fields into one text and searches that, so a query may span neighbouring fields. The
// tag words are added so that they can be searched for too. An empty or null query matches
// everything.
bool mod_feature_text_matches(const char* query, const VantorLauncherCModFeature& f) {
  if (!query || !*query) return true;
  std::string text;
  bool first = true;
  for (const char* part : {f.name, f.id, f.group, f.author, f.description, f.package_name, f.package_id, f.status}) {
    // The space stops two fields from running together: name "Fast" and id "boot" give "Fast
    // boot", which does not contain "tb".
    if (!first) text += ' ';
    first = false;
    text += part;
  }
  if (f.tag == kModTagExperimental) text += " EXPERIMENTAL";
  if (f.tag == kModTagDeveloper) text += " DEVELOPER";
  return mod_text_contains(text, query);
}

// Returns true only when the provider accepted the switch. A missing provider, a model that cannot
// open mods and an unlisted feature are handled like a refusal, with an error noted. The BIOS
// refresh runs on each of these paths; only a null model returns before it.
bool change_mod_feature(LauncherModel* m, const VantorLauncherCModFeature& f, bool enable) {
  if (!m) return false;
  const VantorLauncherCModProvider* p = m->mod_provider;
  bool done = false;
  if (p && p->feature_enable && launcher_model_can_open_mods(m) && mod_feature_listed(p, f)) {
    if (p->feature_enable(p->user_data, f.package_id, f.id, enable ? 1 : 0)) {
      done = true;
      // Asked only after a successful enable, since switching a feature off needs no resources.
      if (enable) prompt_missing_mod_resources(m, f.package_id, f.id, 0);
    } else {
      mod_note_error(m);
    }
  } else {
    mod_note_error(m);
  }
  mod_refresh_bios(m);
  return done;
}

// Switches off all the features or, when the provider refuses one, turns those already switched
// back on. It works in two passes: first a snapshot of every feature, then the switching, so a
// failed read returns before anything has changed.
void disable_all_mod_features(LauncherModel* m) {
  const VantorLauncherCModProvider* p = m ? m->mod_provider : nullptr;
  if (!p || !p->feature_count || !p->feature_get || !p->feature_enable) return;
  const int n = p->feature_count(p->user_data);
  // Sized once and never resized, because `switched` keeps pointers into it. A negative count
  // becomes an empty vector.
  std::vector<VantorLauncherCModFeature> all(size_t(std::max(n, 0)));
  for (int i = 0; i < n; ++i) {
    if (!p->feature_get(p->user_data, i, &all[size_t(i)])) {
      mod_note_error(m);
      return;
    }
  }
  std::vector<const VantorLauncherCModFeature*> switched;
  for (const VantorLauncherCModFeature& f : all) {
    // What remains is the enabled features that mod_feature_listed would show; the search text
    // plays no part.
    if (!f.enabled || (f.locked && p->locked_mode)) continue;
    if (p->feature_enable(p->user_data, f.package_id, f.id, 0)) {
      switched.push_back(&f);
      continue;
    }
    // Keep the provider's text before the roll-back calls can replace it.
    char kept[256] = {};
    const char* e = p->last_error ? p->last_error(p->user_data) : nullptr;
    copy_str(kept, sizeof kept, e);
    // Undone in reverse: if A and B were switched off and C was refused, B is enabled first, then
    // A.
    for (auto it = switched.rbegin(); it != switched.rend(); ++it)
      p->feature_enable(p->user_data, (*it)->package_id, (*it)->id, 1);
    if (kept[0])
      copy_str(m->mod_status, sizeof m->mod_status, kept);
    else
      mod_note_error(m);
    return;
  }
  mod_refresh_bios(m);
  copy_str(m->mod_status, sizeof m->mod_status, "All mod features disabled. Changes apply on PLAY.");
}

void draw_mod_features(LauncherModel* m, const LauncherTheme& th) {
  // Nothing is drawn while a job runs, so no feature can be switched from this view in the
  // meantime.
  if (!m || m->job_running) return;
  const VantorLauncherCModProvider* p = m->mod_provider;
  if (!p || !feature_mode(p)) return;

  if (mod_draw_install_button(m, p)) ImGui::SameLine();
  if (ImGui::Button("Disable all")) disable_all_mod_features(m);
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Disable every installed mod feature");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(kSearchW);
  ImGui::InputTextWithHint("##mod_search", "Search features, groups, packages...", m->mod_search,
                           sizeof m->mod_search);
  if (m->mod_status[0]) wrapped(th.warning, m->mod_status);
  ImGui::Spacing();

  // The list must come before the detail pane: it corrects the selection that the pane then reads,
  // and a click on a row shows in the same frame. EndChild is called whatever BeginChild returns,
  // as ImGui requires.
  ImGui::BeginChild("##mod_feature_list", ImVec2(kListW, 0), true);
  draw_feature_list(m, th, p);
  ImGui::EndChild();
  ImGui::SameLine();
  ImGui::BeginChild("##mod_feature_detail", ImVec2(0, 0), true);
  draw_feature_detail(m, th, p);
  ImGui::EndChild();
}
