// Building the launcher model for one launcher run: the configuration's texts,
// flags, tables and services copied, a working copy of the settings forced
// into legal ranges, the console profile chosen by the platform label, the
// starting content found and identified, and every page's transient state.
#pragma once

#include "launcher/shell/launcher_model.h"

// The key labels of player 1's first twelve buttons.
extern const char* const kP1Defaults[12];

// Fills `model` from the configuration and settings. `rom_path` is the
// content the runner proposes (may be null or empty). No failure result:
// out-of-range settings are replaced by legal ones.
void launcher_model_init(LauncherModel* model, const LauncherSettings* settings, const LauncherConfig* config,
                         const char* rom_path);
