// Files and folders a mod feature needs from the user ("resources"): choosing
// one and handing it to the provider, asking in turn for every required one
// still missing right after a feature is switched on, and the "Files" section
// of the features page's detail pane. A resource the provider imports itself
// (import_via_job) goes through the set-up preparation job with the progress
// modal on screen. UI thread only.
#pragma once

#include <functional>
#include <string>

#include "launcher/mod_provider.h"
#include "launcher/shell/launcher_model.h"
#include "launcher/shell/platform_theme.h"

// The end of a resource pick: the chosen path (null when cancelled) and
// whether the provider accepted it now. An import reports (path, false): its
// result arrives later through the set-up poll.
using ModResourceDone = std::function<void(const char* path, bool ok)>;

// Asks for the resource's file or folder and hands it to the provider
// (resource_set, or an import job). Nothing happens, and `done` is not
// called, without a model, a provider or its resource_set slot. `done` may
// be empty.
void pick_mod_feature_resource(LauncherModel* model, const char* package_id, const char* feature_id,
                               const VantorLauncherCModResource& resource, ModResourceDone done);

// Asks for the first required resource without a path at index first_index
// or later, then for the next one each time a pick is accepted; a cancelled
// pick ends the chain with "%s not selected. Select it under Files before
// PLAY.".
void prompt_missing_mod_resources(LauncherModel* model, std::string package_id, std::string feature_id,
                                  int first_index);

// How a chosen resource is named on screen: the last component of its path
// (after the last '/' or '\').
const char* mod_resource_file_name(const char* path);

// The "Files" section of a feature's detail pane: each resource with its
// state, its path and its buttons. Nothing when the feature has none or the
// provider lacks resource_count, resource_get or resource_set.
void draw_mod_feature_files(LauncherModel* model, const LauncherTheme& theme, const VantorLauncherCModFeature& feature);
