// The "Installed packages" view of the mods page: search, the package list,
// the selected package's details (author links, source, licence, switch,
// versions, "Remove", package options) and the "Install" picker shared with
// the features view.
#include <imgui.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/shell/mod_commit_job.h"
#include "launcher/shell/pick_request.h"
#include "launcher/shell/setup_model.h"
#include "launcher/views/imgui_compat.h"
#include "launcher/views/mod_options.h"
#include "launcher/views/mod_pages.h"
#include "launcher/views/mod_pages_internal.h"
#include "launcher/views/provider_link.h"
#include "launcher/views/toolkit.h"

namespace {

constexpr float kListW = 300, kRowH = 52, kVersionW = 170, kModalButtonW = 110;
constexpr float kTooltipWrap = 420;

// All five slots must be filled for features mode. A provider that leaves out even one of them
// gets the package-wide switch, the "[enabled]" mark in the list and the package options instead.
bool package_feature_mode(const VantorLauncherCModProvider* p) {
  return p->feature_count && p->feature_get && p->option_get && p->feature_enable && p->feature_set;
}

// The record is zeroed before the provider fills it, so a field the provider leaves alone reads as
// empty or 0 rather than as stack garbage. Callers must use the record only when this returns
// true.
bool fetch_package(const VantorLauncherCModProvider* p, int index, VantorLauncherCModPackage* out) {
  *out = VantorLauncherCModPackage{};
  return p->package_get(p->user_data, index, out) != 0;
}

// Draws one row per listed package that matches the search and keeps the selection on a listed
// package. The selection is a provider index, not a row number, so it stays right while the search
// hides rows.
void draw_package_list(LauncherModel* m, const LauncherTheme& th, const VantorLauncherCModProvider* p, bool features) {
  const int n = p->package_count(p->user_data);
  int first_listed = -1;
  bool selected_listed = false, drew = false;
  for (int i = 0; i < n; ++i) {
    VantorLauncherCModPackage pkg;
    if (!fetch_package(p, i, &pkg) || !launcher_mod_package_listed(p, pkg.id)) continue;
    // Both selection facts are taken before the search test. A selected package that the search
    // hides therefore stays selected and keeps its detail pane; moving these lines below the test
    // would make typing change the selection.
    if (first_listed < 0) first_listed = i;
    if (i == m->mod_package_selected) selected_listed = true;
    if (!mod_text_matches(m->mod_search, pkg)) continue;
    drew = true;
    // The row text is also the ImGui id, so two packages with the same name and version would
    // share one without the index pushed here.
    ImGui::PushID(i);
    char row[196];
    if (features)
      std::snprintf(row, sizeof row, "%s\n%s", pkg.name, pkg.version);
    else
      std::snprintf(row, sizeof row, "%s\n%s  %s", pkg.name, pkg.version, pkg.enabled ? "[enabled]" : "[disabled]");
    if (ImGui::Selectable(row, m->mod_package_selected == i, 0, ImVec2(0, kRowH))) m->mod_package_selected = i;
    ImGui::PopID();
  }
  if (!drew) ImGui::TextColored(to_imvec4(th.text_muted), "No matching packages.");
  // Runs only when the selected index is gone or not listed, and takes the first listed package
  // even if the search hides it. The detail pane is drawn after the list, so it shows the new
  // selection in the same frame.
  if (!selected_listed && first_listed >= 0) m->mod_package_selected = first_listed;
}

// Fetches each option afresh, draws the row for its kind and writes a change to the provider at
// once. Nothing is kept here between frames, so a refused value is replaced by whatever the
// provider reports next time.
void draw_package_options(LauncherModel* m, const LauncherTheme& th, const VantorLauncherCModProvider* p,
                          const VantorLauncherCModPackage& pkg) {
  std::string previous_group;
  bool first = true;
  for (int k = 0; k < pkg.option_count; ++k) {
    VantorLauncherCModOption o{};
    if (!p->package_option_get || !p->package_option_get(p->user_data, pkg.id, k, &o)) continue;
    if (m->mod_search[0]) {
      // Options are found by label, description, group, package id and author.
      VantorLauncherCModPackage probe = pkg;
      // The copy keeps the package's id and author but swaps its name and description for the
      // option's texts, so the package search rule can be reused. A query that hits the package id
      // or author thus shows all its options, while one that hits only the package name shows none
      // by that alone.
      copy_str(probe.name, sizeof probe.name, o.label);
      copy_str(probe.description, sizeof probe.description, (std::string(o.description) + " " + o.reserved).c_str());
      if (!mod_text_matches(m->mod_search, probe)) continue;
    }
    // A heading is drawn where the group differs from that of the option shown before. Groups "",
    // "Video", "Video", "" give no heading, "Video", none, then "General". Options of one group
    // must be adjacent in the provider's order, or their heading repeats.
    if (previous_group != o.reserved && !(first && !o.reserved[0])) {
      ImGui::Spacing();
      ImGui::TextColored(to_imvec4(th.highlight), "%s", o.reserved[0] ? o.reserved : "General");
      ImGui::Separator();
    }
    // Reached only by options that passed the search, so a group whose options are all filtered
    // out leaves no heading behind.
    previous_group = o.reserved;
    first = false;
    // The text and integer rows use fixed field names such as "##text"; the option id on the ImGui
    // stack is what keeps the fields of different options apart.
    ImGui::PushID(o.id);
    char buffer[128];
    copy_str(buffer, sizeof buffer, o.value);
    bool changed = false;
    if (o.kind == kModOptionSwitch) {
      // Only the exact text "true" shows as on; "1" or "TRUE" shows as off. A click writes back
      // "true" or "false".
      bool on = std::strcmp(o.value, "true") == 0;
      if (ImGui::Checkbox(o.label, &on)) {
        copy_str(buffer, sizeof buffer, on ? "true" : "false");
        changed = true;
      }
    } else if (o.kind == kModOptionChoice) {
      // The row asks for choices by index through this callback. Without the provider's slot every
      // index is answered with false, so the combo has no entries.
      changed = draw_mod_choice_option(
          o,
          [&](int c, VantorLauncherCModChoice* choice) {
            return p->package_option_choice && p->package_option_choice(p->user_data, pkg.id, o.id, c, choice) != 0;
          },
          buffer, sizeof buffer);
    } else if (o.kind == kModOptionText) {
      changed = draw_mod_text_option(o, buffer, sizeof buffer);
    } else {
      changed = draw_mod_integer_option(o, buffer, sizeof buffer, false);
    }
    // The hover test refers to the last item the row submitted, so no other item may be drawn
    // between the row and this test.
    if (o.description[0] && ImGui::IsItemHovered()) {
      ImGui::BeginTooltip();
      ImGui::PushTextWrapPos(kTooltipWrap);
      ImGui::TextUnformatted(o.description);
      ImGui::PopTextWrapPos();
      ImGui::EndTooltip();
    }
    if (changed) {
      // A missing slot counts as a refusal and goes to the error line. The BIOS status is
      // refreshed in either case.
      if (!p->package_option_set || !p->package_option_set(p->user_data, pkg.id, o.id, buffer)) mod_note_error(m);
      mod_refresh_bios(m);
    }
    ImGui::PopID();
  }
}

// Fetches the selected package itself instead of taking it from the list, since the index may
// point at nothing, for example with no packages installed. In features mode the package switch
// and the package options are left out.
void draw_package_detail(LauncherModel* m, const LauncherTheme& th, const VantorLauncherCModProvider* p, bool features) {
  VantorLauncherCModPackage pkg;
  if (!fetch_package(p, m->mod_package_selected, &pkg) || !launcher_mod_package_listed(p, pkg.id)) {
    ImGui::TextColored(to_imvec4(th.text_muted), "Install or select a package to configure it.");
    return;
  }
  ImGui::TextColored(to_imvec4(th.accent), "%s", pkg.name);
  ImGui::SameLine();
  ImGui::TextColored(to_imvec4(th.text_muted), "%s", pkg.version);
  if (pkg.author[0]) draw_linkified_mod_author(pkg.author, pkg.author_links, pkg.author_link_count, th);
  if (pkg.description[0]) ImGui::TextWrapped("%s", pkg.description);
  if (pkg.link_url[0]) mod_draw_source_line(pkg.link_label, pkg.link_url, th);
  if (pkg.license[0]) ImGui::TextColored(to_imvec4(th.text_muted), "License: %s", pkg.license);
  ImGui::Spacing();

  if (!features) {
    bool on = pkg.enabled != 0;
    if (ImGui::Checkbox("Enabled", &on)) {
      if (!p->package_enable || !p->package_enable(p->user_data, pkg.id, on ? 1 : 0)) mod_note_error(m);
      mod_refresh_bios(m);
    }
  }
  // The three slots are tested before the count is asked for, as any of them may be null. With a
  // single installed version there is nothing to choose and no combo is drawn.
  if (p->package_version_count && p->package_version_get && p->package_select_version &&
      p->package_version_count(p->user_data, pkg.id) > 1) {
    const int count = p->package_version_count(p->user_data, pkg.id);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(kVersionW);
    if (imcompat::BeginCombo("##mod_version", pkg.version)) {
      for (int v = 0; v < count; ++v) {
        char version[32] = {};
        if (!p->package_version_get(p->user_data, pkg.id, v, version)) continue;
        ImGui::PushID(v);
        // The current version is the package record's own.
        const bool current = std::strcmp(version, pkg.version) == 0;
        // The second operand runs only when the entry was clicked, so the provider is asked to
        // switch once per click, and the error line is set only when it refuses.
        if (ImGui::Selectable(version, current) &&
            !p->package_select_version(p->user_data, pkg.id, version))
          mod_note_error(m);
        if (current) ImGui::SetItemDefaultFocus();
        ImGui::PopID();
      }
      ImGui::EndCombo();
    }
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Select an installed version (rollback)");
  }
  if (pkg.removable) {
    ImGui::SameLine();
    // OpenPopup and BeginPopupModal find each other by this string and the ImGui id stack, so the
    // two texts must stay equal and both calls must stay at the same id level.
    if (ImGui::Button("Remove")) ImGui::OpenPopup("Remove mod package?");
  }
  // Called every frame, not just on the click, because a modal stays open only while it is
  // submitted. It returns false while closed.
  if (ImGui::BeginPopupModal("Remove mod package?", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
    ImGui::TextWrapped("Remove %s %s from this installation?", pkg.name, pkg.version);
    if (ImGui::Button("Cancel", ImVec2(kModalButtonW, 0))) ImGui::CloseCurrentPopup();
    ImGui::SameLine();
    if (ImGui::Button("Remove", ImVec2(kModalButtonW, 0))) {
      // After a successful removal the selection steps back one, so removing index 3 of 0..3
      // selects 2, which still exists. Index 0 stays, and the list moves it next frame if nothing
      // listed is there. A refusal leaves the selection alone.
      if (!p->package_remove || !p->package_remove(p->user_data, pkg.id, pkg.version))
        mod_note_error(m);
      else if (m->mod_package_selected > 0)
        --m->mod_package_selected;
      ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
  }
  ImGui::Separator();
  if (!features) draw_package_options(m, th, p, pkg);
}

}  // namespace

// Does nothing unless the profile needs a BIOS and has a check for it, so callers can call it
// after any change without testing first.
void mod_refresh_bios(LauncherModel* m) {
  if (m->bios_needed && m->bios_check_ex) launcher_model_refresh_bios_status(m);
}

void mod_draw_source_line(const char* label, const char* url, const LauncherTheme& th) {
  ImGui::TextColored(to_imvec4(th.text_muted), "Source: ");
  ImGui::SameLine(0, 0);
  provider_link(label && label[0] ? label : "Project page", url);
}

// The result tells the caller whether a button was drawn, and so whether the next item should
// continue on the same line.
bool mod_draw_install_button(LauncherModel* m, const VantorLauncherCModProvider* p) {
  // Installing needs the provider's package_install: without it a pick could
  // only end in the error line.
  if (!p->package_install) return false;
  // A null or empty extension or label falls back to the default. With ".dovezu" the button reads
  // "Install .dovezu" and the picker pattern is "*.dovezu".
  const char* ext = p->package_extension && p->package_extension[0] ? p->package_extension : ".dovezu";
  const char* kind = p->package_label && p->package_label[0] ? p->package_label : "PSXVantor mod package (.dovezu)";
  char label[96], pattern[64];
  std::snprintf(label, sizeof label, "Install %s", ext);
  std::snprintf(pattern, sizeof pattern, "*%s", ext);
  if (ImGui::Button(label)) {
    // The completion holds plain pointers to the model and the provider, so both must still exist
    // when the pick ends.
    ui_pick_file(m, "Install Mod Package", {pattern}, kind,
                 [m, p](const char* path) { mod_install_package_done(m, p, path); });
  }
  return true;
}

// A cancelled pick leaves the status line as it was. A provider without an error text, or with an
// empty one, gets the general failure message.
void mod_install_package_done(LauncherModel* m, const VantorLauncherCModProvider* p, const char* path) {
  if (!path || !m) return;
  if (p && p->package_install && p->package_install(p->user_data, path)) {
    copy_str(m->mod_status, sizeof m->mod_status, "Package installed. Changes apply when you press PLAY.");
    return;
  }
  // The error line of the provider the pick was made for.
  const char* e = p && p->last_error ? p->last_error(p->user_data) : nullptr;
  copy_str(m->mod_status, sizeof m->mod_status, e && *e ? e : "The mod operation failed.");
}

// Takes the text by value because it is folded in place. Bytes outside A..Z, including those of
// UTF-8 letters, are compared unchanged.
bool mod_text_contains(std::string text, const char* query) {
  if (!query || !*query) return true;
  std::string q = query;
  auto lower = [](std::string& s) {
    for (char& c : s)
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  };
  lower(text);
  lower(q);
  return text.find(q) != std::string::npos;
}

// The fields are joined with spaces and searched as one string, so the query is one phrase, not
// separate words: name "Foo" with id "bar" matches "foo bar" but not "bar foo".
bool mod_text_matches(const char* query, const VantorLauncherCModPackage& pkg) {
  if (!query || !*query) return true;
  return mod_text_contains(std::string(pkg.name) + " " + pkg.id + " " + pkg.author + " " + pkg.description, query);
}

// Walks the text from left to right, each time drawing the nearest link name from `pos` on as a
// link and the text before it muted. "Ann and Bob" with links for both gives link "Ann", the five
// characters " and ", then link "Bob". Text without a known name is drawn muted to its end.
void draw_linkified_mod_author(const char* author, const VantorLauncherCModAuthorLink* links, int count,
                               const LauncherTheme& th) {
  if (!author || !*author) return;
  const ImVec4 muted = to_imvec4(th.text_muted);
  ImGui::TextColored(muted, "by: ");
  const std::string text = author;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t best = std::string::npos;
    int best_link = -1;
    for (int i = 0; links && i < count && i < 8; ++i) {
      const VantorLauncherCModAuthorLink& l = links[i];
      // An empty name would be found at `pos` itself and advance it by 0, so the loop would not
      // end.
      if (!l.name[0] || !l.url[0]) continue;
      const size_t at = text.find(l.name, pos);
      // The strict comparison makes the earlier link win when two names start at the same place,
      // as "Ann" and "Anna" do.
      if (at != std::string::npos && at < best) {
        best = at;
        best_link = i;
      }
    }
    if (best_link < 0) {
      ImGui::SameLine(0, 0);
      ImGui::TextColored(muted, "%s", text.c_str() + pos);
      break;
    }
    if (best > pos) {
      ImGui::SameLine(0, 0);
      const std::string between = text.substr(pos, best - pos);
      ImGui::TextColored(muted, "%s", between.c_str());
    }
    ImGui::SameLine(0, 0);
    ImGui::PushID(best_link);
    provider_link(links[best_link].name, links[best_link].url);
    ImGui::PopID();
    pos = best + std::strlen(links[best_link].name);
  }
}

// The two provider slots tested here are called without a further test by the list and detail
// code, so this check must come first. The page draws nothing while a job runs.
void draw_mod_packages(LauncherModel* m, const LauncherTheme& th) {
  if (!m || m->job_running) return;
  const VantorLauncherCModProvider* p = m->mod_provider;
  if (!p || !p->package_count || !p->package_get) return;
  const bool features = package_feature_mode(p);

  if (mod_draw_install_button(m, p)) ImGui::SameLine();
  ImGui::SetNextItemWidth(kListW);
  // Edits the query in the model before the list and the options read it, so both filter by the
  // new text in the same frame.
  ImGui::InputTextWithHint("##mod_search", "Search mods and options...", m->mod_search, sizeof m->mod_search);
  if (m->mod_status[0]) {
    ImGui::SameLine();
    ImGui::TextColored(to_imvec4(th.warning), "%s", m->mod_status);
  }
  ImGui::Spacing();
  ImGui::BeginChild("##mod_list", ImVec2(kListW, 0), true);
  draw_package_list(m, th, p, features);
  ImGui::EndChild();
  ImGui::SameLine();
  ImGui::BeginChild("##mod_detail", ImVec2(0, 0), true);
  draw_package_detail(m, th, p, features);
  ImGui::EndChild();
}
