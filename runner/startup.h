// Start-up: the executable and data directories, the dump search and the
// dump's identity check, desktop pickers, crash-report symbols, the launcher
// decision and hand-off, and runner_main, which runs the steps in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct RunnerOptions;

// ---------------------------------------------------------------------------
// Directories and paths

inline constexpr size_t kRunnerDirSize = 512;
inline constexpr size_t kRunnerPathSize = 600;
inline constexpr uint32_t kRomMaxFileSize = 8388608;

// Directory of the executable from the /proc/self/exe link text (null when it
// could not be read), the program name argument and the AppImage variables.
// Always ends in a separator; "./" when there is none.
void runner_compute_exe_dir(const char* link_text, const char* argv0, const char* appimage, const char* appdir,
                            char* out /* kRunnerDirSize */);
// Reads /proc/self/exe and the AppImage variables into the executable directory.
void runner_init_exe_dir(const char* argv0);
// DURAVUR_USER_DIR into the data directory; 0 (after the message) when it is
// set but not absolute or too long.
int runner_init_data_dir();
// Creates the data directory with its parents when it does not exist yet.
// 0 (after a message naming the folder and the reason) when it cannot be
// created or is not a writable directory; without DURAVUR_USER_DIR the
// program's folder, the default, must take a file too (else 0, saying how to
// name another). 1 otherwise.
int runner_make_data_dir();
const char* runner_exe_dir();
const char* runner_data_dir();
// Directory for runner files (data directory when set) followed by name, in a
// static buffer the next call overwrites; "" when it would not fit.
const char* exe_relative(const char* name);
int path_is_absolute(const char* text);
// Where a file the user names (an input script's SCREENSHOT or dump, the
// screenshot at exit) is written: a path beginning with "/", "\" or a letter
// and ":" as given, absolute or with "..", as the user wrote it; any other
// name in the data directory (the executable's directory without one). The
// writers and the start-up check of what a run writes both resolve through
// this, so they always mean the same file. "" when it would not fit.
std::string runner_user_path(const char* name);

// ---------------------------------------------------------------------------
// Dump identity

uint32_t runner_crc32(const uint8_t* data, size_t len);
// 1 when path is a regular file of the expected size (any size for 0) whose
// CRC-32 is the expected one; 0 otherwise and always for expected CRC 0.
int duravur_rom_matches_file(const char* path, uint32_t expected_crc, uint32_t expected_size);
// 1 when some entry of dir matches; its path is then duravur_found_rom_path().
int duravur_find_rom_in_directory(const char* dir, uint32_t expected_crc, uint32_t expected_size);
const char* duravur_found_rom_path();

// What a build configured without the dump's CRC-32 says: that it accepts no
// dump, how to configure it, and how to compute a file's CRC-32.
void runner_say_no_identity();

// Reads the dump and checks it. 0 with the malloc'd image in *out; otherwise
// the exit status (1) after the message. Anything but a regular file is
// refused before it is read.
int runner_read_rom(const char* path, const char* title, uint32_t expected_crc, uint32_t expected_size,
                    uint8_t** out, size_t* out_len);

// ---------------------------------------------------------------------------
// Desktop pickers: programs on PATH run by fork and exec; the first that exits
// 0 after printing a non-empty line supplies the path.

inline constexpr size_t kPickerPathSize = 1024;
// The program a name stands for: a name with a '/' as it is, else the first
// PATH folder holding an executable regular file of that name (an empty PATH
// element is skipped, never taken as the current folder; without PATH,
// /usr/local/bin, /usr/bin and /bin). 1 with the path in out.
int runner_find_program(const char* name, char* out, size_t size);
// Runs argv (argv[0] looked up with runner_find_program, and exactly that
// file executed); 1 with the first line in out.
int runner_run_picker(const char* const* argv, char* out /* kPickerPathSize */);
int runner_pick_rom(char* out /* kPickerPathSize */);

// ---------------------------------------------------------------------------
// Launcher hand-off

// The launcher entry: title, the 600-byte ROM buffer it starts from, the ROM
// path variable it sets on Play, the settings and last-ROM paths. 1 = quit
// (status 0); kRunnerLauncherQuitUnsaved = quit with the user's choices not
// stored (status 2); anything else continues start-up.
inline constexpr int kRunnerLauncherQuitUnsaved = 5;
typedef int (*RunnerLauncherFn)(const char* title, char* rom_buffer, const char** rom_path,
                                const char* settings_path, const char* last_rom_path);

// Stand-in while the launcher is not part of the program: says so and
// continues.
int runner_launcher_standin(const char* title, char* rom_buffer, const char** rom_path, const char* settings_path,
                            const char* last_rom_path);

enum RunnerLauncherChoice { kLauncherSkip = 0, kLauncherRun = 1, kLauncherUseLastRom = 2 };
// The decision of start-up: skip (game with the current ROM path, if any),
// run the launcher, or start with the last-ROM file's path (then in
// last_rom_buf, 600 bytes).
int runner_launcher_decision(const RunnerOptions* o, int have_rom, const char* last_rom_path, char* last_rom_buf);

// ---------------------------------------------------------------------------
// The whole start-up

struct RunnerStartup {
  RunnerLauncherFn launcher;   // null: runner_launcher_standin
  int stop_before_session;     // start-up checks: shut down instead of entering the loop, status 1
};

// 1 when a window can be shown: DISPLAY or WAYLAND_DISPLAY is set, or
// SDL_VIDEODRIVER names a driver explicitly (each non-empty).
int runner_display_available();
// When no video driver was chosen (SDL_VIDEODRIVER unset or empty) and the
// display DISPLAY or WAYLAND_DISPLAY names cannot be opened (SDL's video
// fails to start, or starts only on a driver that shows nothing), the
// displays named and why, as "DISPLAY=:1 (reason)"; "" otherwise. Starts
// SDL's video and shuts it down again.
std::string runner_display_not_opened();

// Runs start-up in order and returns the process exit status.
int runner_main(int argc, char** argv, const RunnerStartup* startup);
