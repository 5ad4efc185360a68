// Desktop file pickers: the launcher's own small layer over the desktop's
// dialog programs, zenity and kdialog.
//
// A picker runs as a child process started by fork and exec with an argument
// vector (never a shell string): the program the PATH lookup found is the
// file that runs, and nothing the user or a file supplies changes which
// program that is. The child gets the launcher's environment less the entries
// that would load the launcher's own bundled libraries and plug-ins into it.
// Its standard output carries the chosen path. Everything here runs on the
// UI thread and blocks it until the dialog closes.
//
// Pick results: 1 a path was chosen (and written to the output), 0 the user
// cancelled (or the chosen file's type was refused), -1 no desktop program
// could be used; the caller then opens the built-in browser.
#pragma once

#include <cstddef>

// The chosen path of every desktop pick made through ui_pick; any path the
// system can open (at most 4,095 characters). Each pick clears it first.
inline constexpr size_t kPickBufSize = 4096;
extern char g_pick_buf[kPickBufSize];

// Environment entries (each with its "=") never passed to a picker.
inline constexpr int kLinuxSpawnDropPrefixCount = 28;
extern const char* const kLinuxSpawnDropPrefixes[kLinuxSpawnDropPrefixCount];

// True when XDG_SESSION_DESKTOP (else XDG_CURRENT_DESKTOP) names a KDE-like
// desktop ("KDE", "plasma" or "LXQt" anywhere, any letter case).
bool linux_desktop_prefers_kdialog();
// True when an executable `name` is found on PATH (empty elements skipped).
bool linux_have_cmd(const char* name);
// The file linux_have_cmd would find, written to `out`; false when none.
bool linux_find_cmd(const char* name, char* out, size_t out_size);
// True when zenity or kdialog is on PATH.
bool launcher_native_file_picker_available();
// Joins the non-empty patterns with single spaces into `out` (256 bytes);
// "*" when none was added.
void linux_append_patterns(char out[256], const char* const* patterns, int count);

// The child's environment: the launcher's (or `source` when given) without
// the dropped prefixes, then LD_LIBRARY_PATH from VANTOR_HOST_LD_LIBRARY_PATH
// when that is set and not empty. Null-terminated array of heap strings; null
// when an allocation failed (the child then gets the environment unchanged).
char** linux_build_spawn_env(char* const* source);
void linux_free_spawn_env(char** env);

// Asked about ten times a second while a picker is open: non-zero once the
// program was asked to end (a signal), which closes the picker, since nobody
// is there to answer it any more. The launcher's entry sets it to the host's
// stop flag; null: a picker is waited for until it closes.
extern int (*g_picker_stop_check)();

// Runs argv (argv[0] = program name, looked up on PATH) and returns 1 with
// the first line of its output in `out`, 0 when it exited 1 (cancel) or was
// closed because the program was asked to end (g_picker_stop_check), -1 on
// any failure, which is reported as one line on standard error.
int linux_spawn_capture(const char* const* argv, char* out, size_t out_size);

int linux_pick_open_zenity(const char* title, const char* const* patterns, int count, const char* label, char* out,
                           size_t out_size);
int linux_pick_open_kdialog(const char* title, const char* const* patterns, int count, const char* label, char* out,
                            size_t out_size);
// `confirm_overwrite` false: zenity does not offer to replace an existing file
// (for a file the caller creates exclusively, which refuses one).
int linux_pick_save_zenity(const char* title, const char* const* patterns, int count, const char* label,
                           bool confirm_overwrite = true);
int linux_pick_save_kdialog(const char* title, const char* const* patterns, int count, const char* label);
int linux_pick_folder_zenity(const char* title, const char* start_folder);
int linux_pick_folder_kdialog(const char* title, const char* start_folder);

// The desktop's programs in the order they are tried: kdialog first on a
// KDE-like desktop, programs missing from PATH left out. Fills `out` (2 slots)
// and returns how many there are.
int linux_picker_order(const char* out[2]);
// Save and folder dialogs through that order: the first result other than -1
// ends the search. The path lands in g_pick_buf.
int linux_pick_save(const char* title, const char* const* patterns, int count, const char* label,
                    bool confirm_overwrite = true);
int linux_pick_folder(const char* title, const char* start_folder);

// An open pick through that order, then the file-type check: a chosen file
// whose extension no pattern accepts is refused with a warning box, "" and 0.
int launcher_try_pick_file(const char* title, const char* const* patterns, int count, const char* label, char* out,
                           size_t out_size);
// The extension test of the type check ("*", "*.*" or "*.ext" in any case).
bool launcher_pick_type_allowed(const char* path, const char* const* patterns, int count);

// The warning box of the type check (title, text). SDL's simple message box;
// tests put a counter here instead.
using LauncherWarningBoxFn = void (*)(const char* title, const char* text);
extern LauncherWarningBoxFn g_launcher_warning_box;
