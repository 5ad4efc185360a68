// The runner's built-in mods (custom widescreen, playtest diagnostics, high
// refresh rate, unfiltered audio) offered to the launcher through the
// mod-provider table. Their switches are fields of g_app_config.
#pragma once

#include "launcher/mod_provider.h"

struct RunnerVideoHooks;

// Fills the single static table (availability from the game's video hooks;
// null hooks offer neither widescreen nor interpolation), keeps the settings
// path, clears the last error, and returns it. Every call returns the same table.
VantorLauncherCModProvider* app_config_video_mods(const RunnerVideoHooks* hooks, const char* settings_path);

int video_mod_count();
const char* video_mod_error();
int video_mod_package(int index, VantorLauncherCModPackage* out);
int video_mod_feature(int index, VantorLauncherCModFeature* out);
int video_mod_option(const char* package_id, const char* feature_id, int index, VantorLauncherCModOption* out);
int video_mod_choice(const char* package_id, const char* feature_id, const char* option_id, int index,
                     VantorLauncherCModChoice* out);
int video_mod_enable(const char* package_id, const char* feature_id, int enabled);
int video_mod_set(const char* package_id, const char* feature_id, const char* option_id, const char* value);
int video_mod_commit();
