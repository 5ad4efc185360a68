/*
 * Draws the files a mod feature needs, lets the user pick or clear them, and asks in turn for
 * required ones that are still missing. Each pick goes through pick_mod_feature_resource, whose
 * completion either hands the path to the provider at once or starts an import job. The prompt for
 * missing files chains itself through that completion, so only one picker is requested at a time.
 * Records are fetched anew for every draw or prompt, and results go to the model's mod_status
 * line.
 */
#include "launcher/views/mod_resources.h"

#include <SDL.h>
#include <imgui.h>

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "launcher/shell/mod_commit_job.h"
#include "launcher/shell/pick_request.h"
#include "launcher/shell/prep_job.h"
#include "launcher/views/imgui_compat.h"
#include "launcher/views/toolkit.h"

namespace {

// Compared with a resource's filter label, not its kind; a match changes the button text and the
// colour of an accepted state.
constexpr const char* kTexturePack = "HD texture pack";

// The comparison is exact and case-sensitive; any other kind, including an empty one, is picked as
// a file.
bool is_folder(const VantorLauncherCModResource& r) {
  return std::strcmp(r.kind, "directory") == 0 || std::strcmp(r.kind, "folder") == 0;
}

// The picker patterns: the pieces between commas, empty ones dropped, none trimmed.
std::vector<std::string> split_filters(const char* filters) {
  std::vector<std::string> out;
  std::string piece;
  // The loop has no end condition because the terminator must still pass through the body to store
  // the last piece. "*.png,,*.bin" gives "*.png" and "*.bin", "a, b" keeps the space in " b", and
  // an empty text gives no patterns.
  for (const char* c = filters;; ++c) {
    if (*c == ',' || *c == '\0') {
      if (!piece.empty()) out.push_back(std::move(piece));
      // A moved-from string has unspecified contents, so it must be cleared before the next piece
      // is collected.
      piece.clear();
      if (!*c) break;
    } else {
      piece += *c;
    }
  }
  return out;
}

bool starts_with(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// "Open folder": the folder as a URL, then the desktop's handler (the
// launcher's one replaceable URL handler).
void open_folder(LauncherModel* model, const VantorLauncherCModResource& resource) {
  // `reason` may point into `error`, so `error` has to live until the message is written. A null
  // or empty reason selects the general message at the end.
  std::string url, error;
  const char* reason = nullptr;
  if (!launcher_directory_url(resource.path, &url, &error)) {
    reason = error.c_str();
  } else if (!imcompat::g_open_url) {
    reason = "";
  } else if (imcompat::g_open_url(url.c_str()) != 0) {
    reason = SDL_GetError();
  } else {
    std::snprintf(model->mod_status, sizeof model->mod_status, "%s opened.", resource.label);
    return;
  }
  if (reason && reason[0])
    std::snprintf(model->mod_status, sizeof model->mod_status, "Could not open folder: %s", reason);
  else
    copy_str(model->mod_status, sizeof model->mod_status, "The system folder opener failed.");
}

}  // namespace

// Returns a pointer into `path`, not a copy. Both slash kinds count on every platform:
// "C:\packs\hd.zip" gives "hd.zip", a text without a separator comes back whole, and one ending in
// a separator gives an empty name.
const char* mod_resource_file_name(const char* path) {
  const char* out = path;
  for (const char* c = path; *c; ++c)
    if (*c == '/' || *c == '\\') out = c + 1;
  return out;
}

// `done` may be empty; otherwise it gets (null, false) for a cancelled pick, (path, true) when the
// provider accepted the path, and (path, false) when it refused or the file went the import way.
// It isn't called at all when the provider can't take paths.
void pick_mod_feature_resource(LauncherModel* model, const char* package_id, const char* feature_id,
                               const VantorLauncherCModResource& resource, ModResourceDone done) {
  // 1. Nowhere to hand a path to.
  if (!model || !model->mod_provider || !model->mod_provider->resource_set) return;
  const VantorLauncherCModProvider* provider = model->mod_provider;
  // 2-3. Patterns and the import flag.
  std::vector<std::string> patterns = split_filters(resource.filters);
  // Both the resource's flag and the provider's job slot are needed; with either missing the path
  // is handed over directly.
  const bool import = resource.import_via_job != 0 && provider->prepare_job != nullptr;
  // The pick completion owns copies of everything it needs.
  PickDone complete = [model, provider, package = std::string(package_id ? package_id : ""),
                       feature = std::string(feature_id ? feature_id : ""), id = std::string(resource.id),
                       label = std::string(resource.label), import, done = std::move(done)](const char* path) {
    // 1. Cancelled.
    if (!path) {
      if (done) done(nullptr, false);
      return;
    }
    // 2. Imported later on the preparation thread; the set-up poll reports.
    if (import) {
      // Tested again here because a job may have started, or the provider changed, while the
      // picker was open. In that case no import is started.
      if (model && !model->job_running && model->mod_provider && model->mod_provider->prepare_job)
        launcher_model_start_mod_import(model, package.c_str(), feature.c_str(), id.c_str(), path);
      // Reports false since nothing has been verified yet; a caller must tell this from a
      // cancelled pick by the path.
      if (done) done(path, false);
      return;
    }
    // 3. Handed to the provider now.
    bool ok = provider->resource_set(provider->user_data, package.c_str(), feature.c_str(), id.c_str(), path) != 0;
    if (ok)
      std::snprintf(model->mod_status, sizeof model->mod_status, "%s verified. Changes apply on PLAY.", label.c_str());
    else
      mod_note_error(model);
    if (done) done(path, ok);
  };
  // 4. Folder or file picker, titled with the label.
  if (is_folder(resource))
    ui_pick_folder(model, resource.label, std::move(complete));
  else
    ui_pick_file(model, resource.label, std::move(patterns), resource.filter_label[0] ? resource.filter_label : nullptr,
                 std::move(complete));
}

// The ids are taken by value because the chain goes on in later pick completions, after the
// caller's strings may be gone. With 0 optional, 1 and 3 required and empty, and 2 required with a
// path, it asks for 1 and, once that is accepted, for 3.
void prompt_missing_mod_resources(LauncherModel* model, std::string package_id, std::string feature_id,
                                  int first_index) {
  // 1. Needs the three resource slots.
  const VantorLauncherCModProvider* p = model ? model->mod_provider : nullptr;
  if (!p || !p->resource_count || !p->resource_get || !p->resource_set) return;
  // 2. Nothing at or after first_index.
  const int n = p->resource_count(p->user_data, package_id.c_str(), feature_id.c_str());
  if (first_index < 0) first_index = 0;
  if (n <= first_index) return;
  // 3. The first required resource without a path.
  for (int i = first_index; i < n; ++i) {
    VantorLauncherCModResource resource{};
    if (!p->resource_get(p->user_data, package_id.c_str(), feature_id.c_str(), i, &resource)) continue;
    // Only an empty path counts as missing; a chosen file whose state isn't ok is not asked for
    // again.
    if (!resource.required || resource.path[0]) continue;
    // 4. Ask for it; an accepted pick goes on to the next one.
    ModResourceDone next = [model, package_id, feature_id, i, label = std::string(resource.label)](const char* path,
                                                                                                  bool ok) {
      if (ok) {
        // Starting at i + 1 means an accepted resource isn't asked for twice, even if the provider
        // still reports no path for it, so the chain ends.
        prompt_missing_mod_resources(model, package_id, feature_id, i + 1);
      } else if (!path) {
        std::snprintf(model->mod_status, sizeof model->mod_status,
                      "%s not selected. Select it under Files before PLAY.", label.c_str());
      }
    };
    pick_mod_feature_resource(model, package_id.c_str(), feature_id.c_str(), resource, std::move(next));
    // Leaves after one request; the completion carries on with the rest, so pickers don't pile up.
    return;
  }
}

// Needs all three resource slots, so files that could not be set are not listed either.
void draw_mod_feature_files(LauncherModel* model, const LauncherTheme& theme, const VantorLauncherCModFeature& feature) {
  const VantorLauncherCModProvider* p = model ? model->mod_provider : nullptr;
  if (!p || !p->resource_count || !p->resource_get || !p->resource_set) return;
  // 1. Heading, when there is anything to list.
  const int n = p->resource_count(p->user_data, feature.package_id, feature.id);
  if (n <= 0) return;
  ImGui::Spacing();
  ImGui::Separator();
  ImGui::Spacing();
  ImGui::TextColored(to_imvec4(theme.highlight), "Files");
  // 2. One block per resource the provider fills.
  for (int i = 0; i < n; ++i) {
    VantorLauncherCModResource r{};
    if (!p->resource_get(p->user_data, feature.package_id, feature.id, i, &r)) continue;
    // The blocks repeat the same button texts, so the resource id is what keeps their buttons
    // apart.
    ImGui::PushID(r.id);
    const bool has_path = r.path[0] != 0;
    const bool folder = is_folder(r);
    const bool texture_pack = std::strcmp(r.filter_label, kTexturePack) == 0;
    // 2.1-2.2 Title and description.
    if (r.required)
      ImGui::TextUnformatted(r.label);
    else
      ImGui::Text("%s %s", r.label, "(optional)");
    if (r.description[0]) ImGui::TextWrapped("%s", r.description);
    // 2.3 State line.
    ImVec4 colour;
    // The order decides: an ok resource gets the good colour whatever its status says, then the
    // "nothing installed" states and an optional resource without a path are muted. What is left,
    // such as a required resource with no path and an empty status, shows as a warning.
    if (r.ok)
      colour = texture_pack ? ImVec4(0.25f, 0.8f, 0.35f, 1.0f) : to_imvec4(theme.accent);
    else if (starts_with(r.status, "Not installed") || starts_with(r.status, "No texture pack installed") ||
             (!r.required && !has_path))
      colour = to_imvec4(theme.text_muted);
    else
      colour = to_imvec4(theme.warning);
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    ImGui::TextWrapped("%s", r.status[0] ? r.status : "Not selected");
    ImGui::PopStyleColor();
    // 2.4 The chosen path's last component; the whole path on hover.
    if (has_path) {
      ImGui::TextColored(to_imvec4(theme.text_muted), "%s", mod_resource_file_name(r.path));
      if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", r.path);
    }
    // 2.5 Choose or change.
    const char* choose = texture_pack ? "Select Texture Pack Folder"
                         : folder     ? (has_path ? "Change folder" : "Select folder")
                                      : (has_path ? "Change file" : "Select file");
    // No completion is passed, as the pick itself writes its result to the status line and the
    // next frame fetches the new state.
    if (ImGui::Button(choose)) pick_mod_feature_resource(model, feature.package_id, feature.id, r, nullptr);
    // 2.6 Clear an optional choice.
    if (!r.required && has_path) {
      ImGui::SameLine();
      if (ImGui::Button("Clear selection")) {
        // An empty path is the request to clear the choice. The button is offered only for
        // optional resources, so a required one can be changed but not cleared here.
        if (p->resource_set(p->user_data, feature.package_id, feature.id, r.id, ""))
          std::snprintf(model->mod_status, sizeof model->mod_status, "%s selection cleared. Changes apply on PLAY.",
                        r.label);
        else
          mod_note_error(model);
      }
    }
    // 2.7 Show a chosen folder on the desktop.
    if (folder && has_path) {
      ImGui::SameLine();
      if (ImGui::Button("Open folder")) open_folder(model, r);
    }
    ImGui::Spacing();
    ImGui::PopID();
  }
}
