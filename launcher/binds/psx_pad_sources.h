// The PSX profile's controller players: each is tied to one physical pad by
// the pad's SDL joystick GUID text (also the key of its mapping in input.ini),
// carries the pad's instance id while it is connected, and always carries a
// display name. These routines keep those fields consistent with the
// connected pads (g_pads) and with the names remembered in input.ini. They do
// nothing on other profiles.
#pragma once

struct LauncherModel;

// "Controller …" + the key's last 8 characters, "Controller <key>" for a key
// of 1..7 characters, "Controller" for none; cut at 63 characters.
void psx_fallback_pad_label(const char* key, char out[64]);
// Once at load: missing or "Gamepad" names from the store, else the fallback.
void launcher_binds_hydrate_psx_pad_names(LauncherModel* model);
// Every frame: a pad for each handled controller player without one, and
// instance ids and names refreshed from the connected pads.
void launcher_binds_sync_psx_pad_sources(LauncherModel* model, int pad_count);
// Before the launcher returns with Play or Relaunch: a pad for every
// controller player, and each pad's name, custom flag and dead zone stored.
void launcher_binds_prepare_psx_launch(LauncherModel* model, int pad_count);
