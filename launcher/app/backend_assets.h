// What the backend loop loads at start and releases at the end: the shared
// textures (cover art, pad art, brand mark, wordmark, verdict icons, memory
// card, cartridge and transfer-pak pictures), the flag sheet and the
// moderation list. A missing or unreadable image is a zero texture and the
// views draw without it; only a missing flag sheet is reported.
#pragma once

struct LauncherModel;

// Loads every shared texture the model's profile and configuration name
// (needs the GL context current).
void launcher_backend_load_textures(const LauncherModel* model);
// Frees them again: each GL name is deleted and set to 0 (sizes stay).
void launcher_backend_free_textures();

// Pad art with a 32-bit TGA header has its own alpha; anything else (no
// alpha, or no readable header) is loaded with the colour key.
bool launcher_pad_art_has_alpha(const char* path);

// "assets/img/flags.png" into g_flag_sheet; false (and one "[vui]" line)
// when it is missing or refused.
bool launcher_backend_load_flag_sheet();
// "moderation.ini" beside the program into g_moderation; returns the count.
int launcher_backend_load_moderation();
