// The frame's mods page (ROM patch section, load failures, the Features /
// Installed packages choice), assist-tools page and credits page. Each is
// drawn every frame from the model inside the frame's body and keeps no state
// of its own.
#pragma once

#include "launcher/shell/launcher_model.h"
#include "launcher/shell/platform_theme.h"

// Page 4: the ROM patch section when the configuration offers patching, then,
// with a mod provider, the packages that failed to load and the features or
// packages view.
void draw_mods_page(LauncherModel* model, const LauncherTheme& theme);
// Page 5: the assist switch, its description, the fast-forward speed and the
// assist binding editor.
void draw_assist_page(LauncherModel* model, const LauncherTheme& theme);
// The assist page's binding editor (assist_bindings.cpp).
void draw_assist_binding_editor(LauncherModel* model, const LauncherTheme& theme);
// Page 6: the title's credits, or a sentence saying none were supplied.
void draw_credits_page(LauncherModel* model, const LauncherTheme& theme);

// The ROM patch section: the switch, "Browse...", "Clear", the chosen file,
// the configuration's note and the last preparation's status. Draws nothing
// without has_rom_patch.
void draw_rom_patch(LauncherModel* model, const LauncherTheme& theme);
