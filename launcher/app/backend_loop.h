// The launcher's main loop: Dear ImGui with its SDL2 and OpenGL 3 back ends,
// one frame per pass (events, gamepads, views, the mod commit job and the
// preparation job, automation), torn down in reverse order at the end.
#pragma once

#include <cstdint>
#include <string>

struct LauncherPlatform;
struct LauncherModel;
struct LauncherTheme;

// Returns the action word: 1 play, 2 quit, 3 relaunch, or 0 when a
// preparation job still runs when the loop ends.
int launcher_backend_run(LauncherPlatform* p, LauncherModel* model, const LauncherTheme* theme);

struct LauncherModPreparation;
// A finished commit job: joins it, then closes (true: the loop ends), or
// puts its failure or "Preparation canceled." on the Mods page, or clears
// mod_status and launches when the job was started to launch.
bool launcher_commit_collect(LauncherModPreparation* prep, LauncherModel* model, LauncherPlatform* p);

// Step 7's bindings work after the pad list is refreshed: the PSX pad
// sources, and on the SNES profile a connected pad for each controller player
// without one (its stored profile applied) or the stored name of its pad.
void launcher_backend_pad_sources_step(LauncherModel* model);

// Step 6's fonts: rebuilds fonts, atlas texture and style through apply_scale
// when the UI scale differs from *last_scale or the emoji atlas is dirty;
// true when it rebuilt. Needs the OpenGL 3 back end initialised.
bool launcher_backend_fonts_step(const LauncherTheme& theme, float scale, const std::string (&fonts)[4],
                                 float* last_scale);

// Frames drawn by the last launcher_backend_run (for tests and diagnostics).
extern int64_t g_backend_frames_drawn;
