// The model side of the first-run set-up of disc- and BIOS-based consoles:
// the BIOS check and its status texts, the BIOS choice with its confirmation
// rules and provisional switch, the readiness rule that lets the set-up
// finish, the generate blocker, located discs, and the sidecars ("rom.cfg",
// "disc.cfg", "bios.cfg") that remember the choices for the next start.
//
// A configuration without a set-up block that needs no BIOS (this game's)
// makes every operation here a no-op or "ready": bios_ok is 1, no disc set.
// UI thread only; nothing here touches the preparation job record.
#pragma once

#include "launcher/shell/launcher_model.h"

// Re-evaluates bios_path: clears the BIOS flags and text, then asks the
// host's checker (bios_check_ex before bios_check) or, without one, checks
// that the file opens ("BIOS file not found.", "Using OpenBIOS.").
void launcher_model_refresh_bios_status(LauncherModel* model);

// The user chose a BIOS file (null or empty: back to OpenBIOS). Accepts a
// usable file, refuses an unusable one (bios_rejected, path unchanged), and
// for a retail BIOS that needs building either raises the "Switch BIOS?"
// request (wizard closed) or switches provisionally (wizard open). The same
// path again changes nothing.
void launcher_model_request_bios_path(LauncherModel* model, const char* path);

// Stores a path without asking (canonical when the file exists), clears any
// pending switch, runs the BIOS check and stores the sidecars. A path that
// does not fit bios_path (over 511 characters, canonical form included) is
// refused: nothing changes and bios_status_text says so.
void launcher_model_set_bios_path(LauncherModel* model, const char* path);

// The pending-switch operations; each does nothing unless
// bios_switch_pending is set. Restore puts previous_bios_path back, runs the
// check and stores the sidecars; commit keeps bios_path and stores them.
void lm_bios_restore_pending(LauncherModel* model);
void lm_bios_commit_pending(LauncherModel* model);

// The finishing rule of the set-up wizard, and finishing it (stores the
// sidecars, closes the wizard, clears job_message and status_text).
bool launcher_model_can_finish_setup(const LauncherModel* model);
void launcher_model_finish_setup(LauncherModel* model);

// Why "Generate & rebuild" cannot run now, or null when nothing blocks it.
const char* launcher_model_setup_bios_regen_blocker(const LauncherModel* model);

// The set-up block is present and has a BIOS preparation service.
bool launcher_model_bios_prepare_available(const LauncherModel* model);

// Discs of the set whose effective path (located, else default) opens.
int32_t launcher_model_discs_ready_count(const LauncherModel* model);

// Stores the current content, disc set and BIOS: "rom.cfg", "disc.cfg" and
// "bios.cfg" (through the safe store; an empty text removes the file) in the
// working folder, the program's folder and relaunch_path's folder, unless
// host_persists_setup; then the host's persist callbacks.
void lm_persist_setup_sidecars(LauncherModel* model);

// The disc text "disc.cfg" holds: the effective paths of a set of more than
// one disc, one per line, or the content path (see lm_persist_setup_sidecars).
// Exposed for tests.
void lm_setup_disc_text(const LauncherModel* model, char out[4160]);
