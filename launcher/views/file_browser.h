// The built-in file browser view: one frame of the browse held in g_picker
// (title, folder field with Up and Home, the folder's listing, the name
// field, the message line, the confirm and Cancel buttons). The folder is
// read again every frame; the view keeps nothing between frames.
#pragma once

#include <filesystem>
#include <vector>

#include "launcher/shell/platform_theme.h"

struct LauncherModel;

// One row of the listing.
struct PickerEntry {
  std::filesystem::path path;
  bool is_dir;
};

// The listing of `folder` for `mode`: folders always (only folders in mode
// 2), files that pass the request's patterns; folders first, then by the
// lower-cased name. False (and an empty list) when the folder cannot be opened.
bool builtin_picker_list(const char* folder, int mode, std::vector<PickerEntry>* out);

// Draws the browser. `in_popup`: it sits in a popup, which confirming or
// cancelling closes before the completion runs. The model is not used.
void draw_builtin_rom_picker_contents(LauncherModel* model, const LauncherTheme& theme, bool in_popup);
