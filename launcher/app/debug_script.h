// ZUD_SCRIPT automation: launcher commands separated by ";", one per frame,
// played by pushing synthetic SDL events or by setting model state.
#pragma once

#include <SDL.h>

struct LauncherPlatform;
struct LauncherModel;

// Splits the variable's text into commands (at most 64); true when there is
// at least one ("[dbg] script: %d commands" on standard error).
bool launcher_script_load(const char* text);
bool launcher_script_active();
// Frames still to wait before the next command; counted down by the loop.
int& launcher_script_wait_frames();
// Runs one command. `model` is null while a job runs (then only size, click,
// key, text, wait, shot and quit run). True when the script is finished.
bool launcher_debug_step_impl(LauncherPlatform* p, LauncherModel* model);
// Pushes a key-down and a key-up event for the window.
void synth_key(LauncherPlatform* p, SDL_Keycode key);
// Writes the frame just rendered as a PNG; false on failure.
bool launcher_write_shot(const char* path, int width, int height);
