// The mods pages' views over the mod provider: the "Installed packages" list
// with its detail pane, the "Features" list grouped under collapsible headers
// with its detail pane, the one switch every feature change goes through
// (change_mod_feature, refused under the mods lock), the save panel's
// "Quick Mods" box, and the mod commit that PLAY runs on the plain path.
//
// Nothing here keeps state of its own: records are fetched from the provider
// every frame, every change is written to it at once and takes effect when
// PLAY commits. Results and errors go to the model's mod_status line.
#pragma once

#include <cstdint>

#include "launcher/mod_provider.h"
#include "launcher/shell/launcher_model.h"
#include "launcher/shell/platform_theme.h"

// One row of a feature list: the feature's provider index and its record.
struct ModFeatureListItem {
  int32_t index = 0;
  VantorLauncherCModFeature feature{};
};

// The "Installed packages" view: search, list, details, and "Install <extension>"
// when the provider installs packages.
void draw_mod_packages(LauncherModel* model, const LauncherTheme& theme);
// The search rule of the packages page: an empty query matches; otherwise the
// query, case-folded (ASCII), must occur whole in "name id author description".
bool mod_text_matches(const char* query, const VantorLauncherCModPackage& package);
// "by: " and the author text, with the names of the links (http:// and
// https:// addresses only) drawn as links.
void draw_linkified_mod_author(const char* author, const VantorLauncherCModAuthorLink* links, int count,
                               const LauncherTheme& theme);
// The install completion of both pages' "Install" button: nothing for a
// cancelled pick (null path); otherwise the provider's package_install, with
// the result or the error line in mod_status.
void mod_install_package_done(LauncherModel* model, const VantorLauncherCModProvider* provider, const char* path);

// The "Features" view: header row, grouped feature list, detail pane.
void draw_mod_features(LauncherModel* model, const LauncherTheme& theme);
// Switches one feature on or off through the provider; refused (with the error
// line) under the mods lock, without feature_enable, or for a feature that is
// not listed. Switching on asks for the feature's missing required files.
// True when the provider took the switch.
bool change_mod_feature(LauncherModel* model, const VantorLauncherCModFeature& feature, bool enable);
// "Disable all": every enabled listed feature off, or, when one switch fails,
// the ones already switched off back on in reverse order.
void disable_all_mod_features(LauncherModel* model);
// List order: group, name, package id, id (byte-wise); use with a stable sort.
bool mod_feature_less(const ModFeatureListItem& a, const ModFeatureListItem& b);
// The search rule of the features page (name, id, group, author, description,
// package name and id, status, and the maturity word).
bool mod_feature_text_matches(const char* query, const VantorLauncherCModFeature& feature);
// The visibility rule: a feature is listed unless it is locked and either
// switched off or the provider's locked_mode is set.
bool mod_feature_listed(const VantorLauncherCModProvider* provider, const VantorLauncherCModFeature& feature);

// The save panel's "Quick Mods" box: the features marked for it, each with a
// box and its name, greyed out under the mods lock.
void draw_quick_mods(LauncherModel* model, const LauncherTheme& theme);
// The plain launch path: the provider's commit, then the BIOS check. True when
// the game may start; otherwise mod_status says why.
bool mod_commit_launch(LauncherModel* model);
