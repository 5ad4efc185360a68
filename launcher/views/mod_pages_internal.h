// Pieces the packages, features and Quick Mods views share among themselves.
#pragma once

#include <string>

#include "launcher/mod_provider.h"
#include "launcher/shell/launcher_model.h"
#include "launcher/shell/platform_theme.h"

// The BIOS status refresh after a change, when the profile checks a BIOS.
void mod_refresh_bios(LauncherModel* model);
// "Source: " and the project link ("Project page" when the label is empty).
void mod_draw_source_line(const char* label, const char* url, const LauncherTheme& theme);
// The "Install <extension>" button and its package picker; nothing (false)
// when the provider has no package_install.
bool mod_draw_install_button(LauncherModel* model, const VantorLauncherCModProvider* provider);
// Whether `query` occurs whole in `text`, both case-folded (ASCII letters
// only); an empty query always does.
bool mod_text_contains(std::string text, const char* query);
