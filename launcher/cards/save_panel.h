// The dashboard's save panel (registry row "save"): the memory-card manager's
// door, the memory-card slot tiles with the Quick Mods tile, or the battery
// save box. UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "launcher/shell/launcher_model.h"
#include "launcher/shell/platform_theme.h"

// The panel shows for memory-card profiles, and for battery-save profiles
// when the game keeps a battery save.
bool avail_save(const LauncherModel* model);
void panel_save_draw(LauncherModel* model, const LauncherTheme* theme);
// One memory-card slot tile (slot 0 or 1).
void draw_memcard_slot(LauncherModel* model, const LauncherTheme& theme, int slot);

// The completion of "Browse": the picked image (null: cancelled) becomes the
// slot's card and is inspected.
void memcard_browse_done(LauncherModel* model, int slot, const char* path);
// The completion of "New": a formatted card is created at `path` (null or
// empty: cancelled) and becomes the slot's card, clearing the slot's message.
// A failure leaves the slot as it was and says why in the slot's message
// (card_message), which the tile shows; an existing file is never replaced.
void memcard_new_done(LauncherModel* model, int slot, const char* path);

// A formatted, empty memory-card image of kMemcardImageSize bytes.
inline constexpr size_t kMemcardImageSize = 131072;
std::vector<uint8_t> memcard_formatted_image();
// Creates `path` exclusively (never over an existing file) holding a new
// formatted image, flushed to disk. On any failure the file is removed again,
// so no partial image stays, `why` says what failed and errno holds its code.
bool memcard_create_file(const char* path, char* why, size_t why_size);
