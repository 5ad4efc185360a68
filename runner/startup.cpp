// Start-up of the host program, from the command line to the running machine.
#include "runner/startup.h"

#include <SDL.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runner/app_config.h"
#include "runner/audio_bridge.h"
#include "runner/audio_capture.h"
#include "runner/cmdline.h"
#include "runner/diagnostics.h"
#include "runner/frame_sound.h"
#include "runner/hd_renderer.h"
#include "runner/hotkeys.h"
#include "runner/input.h"
#include "runner/menu_standard.h"
#include "runner/outputs.h"
#include "runner/present.h"
#include "runner/runner_game.h"
#include "runner/script_exec.h"
#include "runner/session.h"
#include "runner/signals.h"
#include "runner/video.h"
#include "runner/video_mods.h"
#include "runtime/glue.h"
#include "runtime/video_hooks.h"
#include "runner/replay_service.h"
#include "runtime/boot.h"
#include "runtime/fiber.h"
#include "runtime/fm_shadow.h"
#include "runtime/frame_audio.h"
#include "runtime/game_record.h"
#include "runtime/glue.h"
#include "runtime/host_file.h"
#include "runtime/mixer.h"
#include "state/crash_report.h"
#include "state/engine_work.h"
#include "state/evidence.h"
#include "state/paths.h"
#include "state/rewind_capture.h"
#include "state/rewind_probe.h"
#include "state/sram.h"
#include "state/state_screen.h"

const RunnerGame* g_runner_game;

static char s_exe_dir[kRunnerDirSize] = "./";
static char s_data_dir[kRunnerDirSize];
static char s_exe_relative[kRunnerDirSize];
static char s_found_rom[2048];

// ---------------------------------------------------------------------------
// Directories and paths

void runner_compute_exe_dir(const char* link_text, const char* argv0, const char* appimage, const char* appdir,
                            char* out) {
  std::string exe;
  if (link_text) {
    exe = link_text;
    if (appimage && *appimage && appdir && *appdir && exe.compare(0, std::strlen(appdir), appdir) == 0)
      exe = std::string(appimage).substr(0, kRunnerDirSize - 1);
  } else if (argv0) {
    exe = argv0;
  }
  size_t cut = exe.find_last_of("/\\");
  if (cut == std::string::npos || cut + 1 >= kRunnerDirSize) {
    std::snprintf(out, kRunnerDirSize, "./");
    return;
  }
  std::snprintf(out, kRunnerDirSize, "%s", exe.substr(0, cut + 1).c_str());
}

void runner_init_exe_dir(const char* argv0) {
  char link[kRunnerDirSize];
  ssize_t n = readlink("/proc/self/exe", link, sizeof link - 1);
  if (n > 0) link[n] = 0;
  runner_compute_exe_dir(n > 0 ? link : nullptr, argv0, std::getenv("APPIMAGE"), std::getenv("APPDIR"),
                         s_exe_dir);
}

int runner_init_data_dir() {
  s_data_dir[0] = 0;
  const char* v = std::getenv("DURAVUR_USER_DIR");
  if (!v || !*v) return 1;
  if (!path_is_absolute(v) || std::strlen(v) > 510) {
    std::fputs("DURAVUR_USER_DIR must be an absolute directory path\n", stderr);
    return 0;
  }
  std::snprintf(s_data_dir, sizeof s_data_dir, "%s/", v);
  return 1;
}

// Whether a file can be made in dir: a probe file is created and removed at
// once (as root, permission bits alone say nothing). 0 with the reason.
static int probe_writable(const std::string& dir, std::string* why) {
  std::string name = dir;
  if (name.empty() || name.back() != '/') name += '/';
  name += ".qd2-write-check-" + std::to_string((long)getpid());
  int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0 && errno == EEXIST && unlink(name.c_str()) == 0)
    fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    *why = std::strerror(errno);
    return 0;
  }
  close(fd);
  unlink(name.c_str());
  return 1;
}

int runner_make_data_dir() {
  if (!s_data_dir[0]) {
    // The default data folder, beside the program: every file of the run
    // (settings, cartridge saves, save states) goes there, so a folder that
    // takes no file stops the run before anything is played and lost.
    std::string why;
    if (probe_writable(s_exe_dir, &why)) return 1;
    std::fprintf(stderr,
                 "[startup] cannot write the data folder %s (the program's folder, used while DURAVUR_USER_DIR is "
                 "not set): %s\n[startup] name a folder you can write with DURAVUR_USER_DIR=/absolute/path\n",
                 duravur_shown_text(s_exe_dir).c_str(), why.c_str());
    return 0;
  }
  // Each folder of the path in turn, as `mkdir -p` does: a user who names a
  // new folder gets it, and stores never fail later for want of it.
  std::string dir = s_data_dir;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  for (size_t at = 1; at <= dir.size(); ++at) {
    if (at < dir.size() && dir[at] != '/') continue;
    const std::string part = dir.substr(0, at);
    if (mkdir(part.c_str(), 0777) == 0 || errno == EEXIST) continue;
    std::fprintf(stderr, "DURAVUR_USER_DIR %s: cannot create %s: %s\n", duravur_shown_text(dir).c_str(),
                 duravur_shown_text(part).c_str(), std::strerror(errno));
    return 0;
  }
  struct stat st;
  if (stat(dir.c_str(), &st) != 0) {
    std::fprintf(stderr, "DURAVUR_USER_DIR %s: %s\n", duravur_shown_text(dir).c_str(), std::strerror(errno));
    return 0;
  }
  if (!S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "DURAVUR_USER_DIR %s: not a directory\n", duravur_shown_text(dir).c_str());
    return 0;
  }
  std::string why;
  if (!probe_writable(dir, &why)) {
    std::fprintf(stderr, "DURAVUR_USER_DIR %s: cannot write there: %s; name a folder you can write\n",
                 duravur_shown_text(dir).c_str(), why.c_str());
    return 0;
  }
  return 1;
}

const char* runner_exe_dir() { return s_exe_dir; }
const char* runner_data_dir() { return s_data_dir; }

const char* exe_relative(const char* name) {
  const char* dir = s_data_dir[0] ? s_data_dir : s_exe_dir;
  int n = std::snprintf(s_exe_relative, sizeof s_exe_relative, "%s%s", dir, name);
  if (n < 0 || (size_t)n >= sizeof s_exe_relative) {
    // A cut path would name another file.
    std::fprintf(stderr, "[startup] path too long: %s\n", duravur_shown_text(std::string(dir) + name).c_str());
    s_exe_relative[0] = 0;
  }
  return s_exe_relative;
}

int path_is_absolute(const char* text) {
  if (!text || !*text) return 0;
  if (text[0] == '/' || text[0] == '\\') return 1;
  unsigned char c = (unsigned char)text[0];
  return ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) && text[1] == ':';
}

std::string runner_user_path(const char* name) {
  if (!name) name = "";
  if (path_is_absolute(name)) return name;
  return exe_relative(name);
}

// ---------------------------------------------------------------------------
// Dump identity

uint32_t runner_crc32(const uint8_t* data, size_t len) {
  // zlib's CRC-32 is the reflected $EDB88320 one with ~0 in and out.
  uLong crc = crc32(0L, Z_NULL, 0);
  while (len > 0) {
    uInt chunk = len > (1u << 30) ? (1u << 30) : (uInt)len;
    crc = crc32(crc, data, chunk);
    data += chunk;
    len -= chunk;
  }
  return (uint32_t)crc;
}

int duravur_rom_matches_file(const char* path, uint32_t expected_crc, uint32_t expected_size) {
  if (!path || expected_crc == 0) return 0;
  // Only a regular file is read: anything else among the candidates is not
  // even opened, and one swapped for a FIFO meanwhile is never waited on.
  struct stat st;
  if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  FILE* f = duravur_open_regular_file(path, nullptr, 0);
  if (!f) return 0;
  if (fstat(fileno(f), &st) != 0 || (expected_size != 0 && (uint64_t)st.st_size != expected_size)) {
    std::fclose(f);
    return 0;
  }
  uLong crc = crc32(0L, Z_NULL, 0);
  uint8_t buf[16384];
  uint64_t total = 0;
  size_t n;
  bool too_big = false;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    total += n;
    if (expected_size != 0 && total > expected_size) {
      too_big = true;  // stop early: an oversized file is not read to its end
      break;
    }
    crc = crc32(crc, buf, (uInt)n);
  }
  bool bad = std::ferror(f);
  std::fclose(f);
  if (bad || too_big) return 0;
  if (expected_size != 0 && total != expected_size) return 0;
  return (uint32_t)crc == expected_crc;
}

int duravur_find_rom_in_directory(const char* dir, uint32_t expected_crc, uint32_t expected_size) {
  if (!dir || !*dir) return 0;
  DIR* d = opendir(dir);
  if (!d) return 0;
  int found = 0;
  while (struct dirent* e = readdir(d)) {
    if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
    char path[sizeof s_found_rom];
    int n = std::snprintf(path, sizeof path, "%s/%s", dir, e->d_name);
    if (n < 0 || (size_t)n >= sizeof path) continue;
    if (duravur_rom_matches_file(path, expected_crc, expected_size)) {
      std::memcpy(s_found_rom, path, (size_t)n + 1);
      found = 1;
      break;
    }
  }
  closedir(d);
  return found;
}

const char* duravur_found_rom_path() { return s_found_rom; }

void runner_say_no_identity() {
  std::fputs("[ROM] this build accepts no cartridge dump: it was configured without the dump's CRC-32 "
             "(QD2_ROM_CRC32)\n"
             "[ROM] configure the build with your dump's CRC-32 and build again: "
             "QD2_BUILD_DIR=build bash scripts/build.sh -DQD2_ROM_CRC32=<the dump's CRC-32>\n"
             "[ROM] a file's CRC-32 on Debian: gzip -c FILE | tail -c8 | od -An -N4 -tx4\n",
             stderr);
}

// The dump must be a regular file. Anything else is refused before it is
// opened for reading: a directory has no contents to check, and opening a
// FIFO would wait for a writer that never comes.
static FILE* open_dump(const char* path) {
  struct stat st;
  if (stat(path, &st) != 0) {
    std::fprintf(stderr, "[ROM] cannot open %s: %s\n", duravur_shown_text(path).c_str(), std::strerror(errno));
    return nullptr;
  }
  if (S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "[ROM] %s is a directory, not a cartridge dump\n", duravur_shown_text(path).c_str());
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    std::fprintf(stderr, "[ROM] %s is not a regular file (a FIFO, device or socket), not a cartridge dump\n",
                 duravur_shown_text(path).c_str());
    return nullptr;
  }
  // Non-blocking in case the path was swapped for a FIFO since the check.
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    std::fprintf(stderr, "[ROM] cannot open %s: %s\n", duravur_shown_text(path).c_str(), std::strerror(errno));
    return nullptr;
  }
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fprintf(stderr, "[ROM] %s is not a regular file (a FIFO, device or socket), not a cartridge dump\n",
                 duravur_shown_text(path).c_str());
    close(fd);
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  FILE* f = fdopen(fd, "rb");
  if (!f) {
    std::fprintf(stderr, "[ROM] cannot open %s: %s\n", duravur_shown_text(path).c_str(), std::strerror(errno));
    close(fd);
  }
  return f;
}

int runner_read_rom(const char* path, const char* title, uint32_t expected_crc, uint32_t expected_size,
                    uint8_t** out, size_t* out_len) {
  (void)title;  // every refusal names the file, which says more than the game's title
  *out = nullptr;
  *out_len = 0;
  FILE* f = open_dump(path);
  if (!f) return 1;
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  if (size < 1 || size > (long)kRomMaxFileSize) {
    std::fprintf(stderr, "ROM size out of range: %ld bytes in %s\n", size, duravur_shown_text(path).c_str());
    std::fclose(f);
    return 1;
  }
  std::fseek(f, 0, SEEK_SET);
  uint8_t* buf = static_cast<uint8_t*>(std::malloc((size_t)size));
  if (!buf) {
    std::fclose(f);
    return 1;
  }
  size_t got = std::fread(buf, 1, (size_t)size, f);
  std::fclose(f);
  if (got != (size_t)size) {
    std::fprintf(stderr, "ROM read error: %s\n", duravur_shown_text(path).c_str());
    std::free(buf);
    return 1;
  }
  if ((uint32_t)size != expected_size) {
    std::fprintf(stderr,
                 "ROM identity mismatch for %s: size=%u, expected=%u. Refusing to execute address-specific "
                 "recompiled code.\n",
                 duravur_shown_text(path).c_str(), (unsigned)size, (unsigned)expected_size);
    std::free(buf);
    return 1;
  }
  uint32_t crc = runner_crc32(buf, (size_t)size);
  if (crc != expected_crc || expected_crc == 0) {
    std::fprintf(stderr,
                 "ROM identity mismatch for %s: CRC32=%08X, expected=%08X. Refusing to execute address-specific "
                 "recompiled code.\n",
                 duravur_shown_text(path).c_str(), crc, expected_crc);
    if (expected_crc == 0) runner_say_no_identity();
    std::free(buf);
    return 1;
  }
  *out = buf;
  *out_len = (size_t)size;
  return 0;
}

// ---------------------------------------------------------------------------
// Desktop pickers

int runner_find_program(const char* name, char* out, size_t size) {
  if (!name || !*name || !out || size == 0) return 0;
  out[0] = 0;
  auto runnable = [](const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode) && access(path, X_OK) == 0;
  };
  if (std::strchr(name, '/')) {
    if (std::strlen(name) >= size || !runnable(name)) return 0;
    std::memcpy(out, name, std::strlen(name) + 1);
    return 1;
  }
  const char* path = std::getenv("PATH");
  if (!path) path = "/usr/local/bin:/usr/bin:/bin";
  for (const char* p = path;; ++p) {
    const char* end = std::strchr(p, ':');
    const size_t len = end ? size_t(end - p) : std::strlen(p);
    // An empty element names no folder (never the current one).
    if (len > 0) {
      const int n = std::snprintf(out, size, "%.*s/%s", int(len), p, name);
      if (n > 0 && size_t(n) < size && runnable(out)) return 1;
    }
    if (!end) break;
    p = end;
  }
  out[0] = 0;
  return 0;
}

int runner_run_picker(const char* const* argv, char* out) {
  out[0] = 0;
  // The program the lookup found is the one that runs.
  char program[4096];
  if (!runner_find_program(argv[0], program, sizeof program)) return 0;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return 0;
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return 0;
  }
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd >= 0) dup2(null_fd, STDERR_FILENO);
    execv(program, const_cast<char* const*>(argv));
    _exit(127);
  }
  close(fds[1]);
  // First line, at most kPickerPathSize - 1 characters. A signal that asks
  // the program to end (runner/signals.h) closes the picker: nobody is there
  // to answer it any more.
  size_t len = 0;
  bool stopped = false;
  while (len < kPickerPathSize - 1) {
    pollfd pfd{fds[0], POLLIN, 0};
    const int ready = poll(&pfd, 1, 100);
    if (runner_stop_signal()) {
      stopped = true;
      kill(pid, SIGKILL);
      break;
    }
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) break;
    if (ready == 0) continue;
    char c;
    ssize_t n = read(fds[0], &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out[len++] = c;
    if (c == '\n') break;
  }
  out[len] = 0;
  // Drain the rest so that a picker printing more than one line ends by its
  // own exit status rather than by a broken pipe.
  char sink[4096];
  while (!stopped) {
    ssize_t n = read(fds[0], sink, sizeof sink);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  while (len > 0 && (out[len - 1] == '\n' || out[len - 1] == '\r')) out[--len] = 0;
  bool ok = !stopped && WIFEXITED(status) && WEXITSTATUS(status) == 0 && len > 0;
  if (!ok) out[0] = 0;
  return ok ? 1 : 0;
}

int runner_pick_rom(char* out) {
  const char* home = std::getenv("HOME");
  if (!home || !*home) home = "/";
  const char* const zenity[] = {"zenity", "--file-selection", "--title=Select Duravur ROM",
                                "--file-filter=Duravur ROMs | *.bin *.md *.gen *.smd *.BIN *.MD *.GEN *.SMD",
                                "--file-filter=All files | *", nullptr};
  const char* const kdialog[] = {"kdialog", "--getopenfilename", home, "*.bin *.md *.gen *.smd|Duravur ROMs",
                                 nullptr};
  const char* const qarma[] = {"qarma", "--file-selection", "--title=Select Duravur ROM", nullptr};
  const char* const osascript[] = {"osascript", "-e", "POSIX path of (choose file with prompt \"Select Duravur ROM\")",
                                   nullptr};
  const char* const* const pickers[] = {zenity, kdialog, qarma, osascript};
  for (const char* const* argv : pickers) {
    if (runner_run_picker(argv, out)) return 1;
    if (runner_stop_signal()) return 0;  // asked to end: no next picker
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Launcher hand-off

int runner_launcher_standin(const char*, char*, const char**, const char*, const char*) {
  std::fputs("[launcher] the launcher is not built into this program; continuing without it\n", stderr);
  return 2;
}

int runner_launcher_decision(const RunnerOptions* o, int have_rom, const char* last_rom_path, char* last_rom_buf) {
  last_rom_buf[0] = 0;
  if (runner_options_suppress_launcher(o) || runner_env_present("DURAVUR_NO_LAUNCHER")) return kLauncherSkip;
  if (have_rom) return o->launcher ? kLauncherRun : kLauncherSkip;
  if (!o->launcher && g_app_config.skip_launcher && rom_cfg_read(last_rom_path, last_rom_buf)) {
    // A readable regular file; a FIFO named there is never opened.
    struct stat st;
    if (stat(last_rom_buf, &st) == 0 && S_ISREG(st.st_mode) && access(last_rom_buf, R_OK) == 0)
      return kLauncherUseLastRom;
  }
  last_rom_buf[0] = 0;
  return kLauncherRun;
}

// ---------------------------------------------------------------------------
// The whole start-up

// The runtime's path service: exe_relative into the caller's buffer.
static int runtime_exe_relative(const char* name, char* out, size_t size) {
  const char* path = exe_relative(name);
  if (!path[0] || std::strlen(path) >= size) return 0;
  std::memcpy(out, path, std::strlen(path) + 1);
  return 1;
}

static void print_input_ports() {
  std::string line = "[input]";
  for (int p = 0; p < kInputPortCount; ++p) {
    int device = g_input_map.port[p].device;
    if (device == 0) continue;
    const char* text = device == 3 ? "keyboard+gamepad" : device == 1 ? "keyboard" : device == 2 ? "gamepad" : "";
    char buf[64];
    std::snprintf(buf, sizeof buf, " p%d=%s", p + 1, text);
    line += buf;
  }
  std::fprintf(stderr, "%s\n", line.c_str());
}

// The quit event a stop signal stands for, in the screens' event calls.
static int quit_event(SDL_Event* e) {
  *e = SDL_Event{};
  e->type = SDL_QUIT;
  return 1;
}

// Rewind history, save-state screen and rewind probe: their settings and
// their places in the session loop, hotkeys and end sequence.
static void runner_install_local_states() {
  int enabled = 0, depth = 0, interval = 0;
  runner_rewind_settings(&enabled, &depth, &interval);
  duravur_local_states_setup(exe_relative(""), enabled, depth, interval);
  // Each capture keeps the frame's picture, which a jump back restores.
  g_local_states_services.picture = runner_session_picture;
  g_local_states_services.picture_restored = runner_session_picture_restored;
  g_runner_turn_hooks.open_browser = [](int which) {
    if (which == 2) return duravur_local_states_open_rewind();
    duravur_local_states_open_slots();
    return 1;
  };
  // The session sets playback again every turn, so no mute state is kept here.
  g_runner_turn_hooks.run_browser = [](RunnerSession* s) {
    local_states_modal(s_video_renderer, s_video_texture, &s->running, 0);
  };
  g_runner_turn_hooks.rewind_note_frame = duravur_local_states_note_frame;
  g_runner_turn_hooks.local_states_shutdown = duravur_local_states_shutdown;
  g_hotkey_services.slot_saved = duravur_local_states_slot_saved;
  StateScreenServices& ss = g_state_screen_services;
  // SIGTERM, SIGINT or a hang-up closes the screens as the quit event does
  // (runner/signals.h).
  ss.wait_event = [](SDL_Event* e, int ms) {
    return runner_stop_signal() ? quit_event(e) : SDL_WaitEventTimeout(e, ms);
  };
  ss.poll_event = [](SDL_Event* e) { return runner_stop_signal() ? quit_event(e) : SDL_PollEvent(e); };
  ss.pad = [] { return input_pad(0); };
  ss.gamepad_event = gamepad_handle_event;
  ss.set_playback = [](int on) { audio_set_playback_enabled(on != 0); };
  ss.discard_audio = audio_discard_playback;
  ss.picture_size = [](int* w, int* h) {
    *w = s_screen_width;
    *h = s_screen_height;
  };
  // While filtering, the picture last shown is the linear copy (the frame
  // texture is then not updated).
  ss.filtered_picture = [](int w, int h) { return s_frame_texture_filtered ? linear_picture_shown(w, h) : nullptr; };
  ss.cancel_menu_requests = [] {
    input_take_quick_save();
    input_take_quick_load();
  };
  g_rb_probe_services.resim_hooks = &s_resim_hooks;
  g_rb_probe_services.discard_audio = audio_discard_playback;
}

// A window needs a display: an X11 or Wayland session, or a video driver
// chosen explicitly (SDL_VIDEODRIVER, as headless runs do). Without any, the
// game would run in a window nobody can see.
int runner_display_available() {
  for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* v = std::getenv(name);
    if (v && *v) return 1;
  }
  return 0;
}

std::string runner_display_not_opened() {
  const char* driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (driver && *driver) return "";
  std::string named;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* v = std::getenv(name);
    if (!v || !*v) continue;
    if (!named.empty()) named += " and ";
    named += std::string(name) + "=" + duravur_shown_text(v);
  }
  if (named.empty()) return "";
  // SDL tries the desktop drivers first; when none of them opens, it falls
  // back to one that draws into memory only.
  std::string why;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    why = SDL_GetError();
  } else {
    const char* current = SDL_GetCurrentVideoDriver();
    if (!current || !std::strcmp(current, "offscreen") || !std::strcmp(current, "dummy"))
      why = std::string("SDL found no desktop there and chose its ") + (current ? current : "no") + " video driver";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  if (why.empty()) return "";
  return named + " (" + why + ")";
}

int runner_main(int argc, char** argv, const RunnerStartup* startup) {
  // Before anything opens a descriptor: a closed standard stream gets
  // /dev/null, so that no connection opened later takes its number and
  // receives what is written to the stream (runner/signals.h).
  runner_reserve_standard_streams();
  const RunnerGame& game = *g_runner_game;
  const char* title = game.title;
  // The stand-in is no launcher: nothing is offered or said about one.
  const bool have_launcher = startup && startup->launcher && startup->launcher != runner_launcher_standin;
  RunnerLauncherFn launcher = have_launcher ? startup->launcher : runner_launcher_standin;

  // The translated routines need LAHF in 64-bit mode (every x86-64 processor
  // since 2006 has it); without it they would stop on an illegal instruction.
  if (!glue_host_cpu_supported()) {
    std::fprintf(stderr, "%s: this processor lacks LAHF in 64-bit mode, which the game code needs\n", title);
    return 1;
  }

  // 1. Window-system identity.
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", game.app_id, 0);
  setenv("SDL_VIDEO_X11_WMCLASS", game.app_id, 0);
  SDL_SetHintWithPriority("SDL_APP_ID", game.app_id, SDL_HINT_DEFAULT);

  // A write past the file-size limit fails as an ordinary, reported error
  // instead of ending the process with the file half written.
  duravur_store_ignore_file_size_signal();
  // A hang-up ends the run as SIGTERM does, and a closed standard stream
  // fails its own writes only (runner/signals.h).
  runner_install_signal_handlers();

  // 2-3. Directories.
  runner_init_exe_dir(argc > 0 ? argv[0] : nullptr);
  if (!runner_init_data_dir()) return 1;

  // 4. Input defaults; gameplay not blocked.
  input_map_set_defaults(&g_input_map);
  input_reset();
  hotkeys_reset();

  // 5. The yield log's switch (DURAVUR_YIELD_LOG or --yield-log) is read
  // where the log is opened, with the other diagnostic outputs (step 31).

  // 6. Command line.
  static RunnerOptions opts;
  runner_options_defaults(&opts);
  int (*configure)(const char*) = game.video ? game.video->configure : nullptr;
  if (int status = runner_parse_args(argc, argv, &opts, configure)) return status;
  if (opts.replay_diagnostic && !s_data_dir[0]) {
    std::fputs("Replay requires an isolated DURAVUR_USER_DIR: set it to an absolute path of an empty directory\n",
               stderr);
    return 1;
  }
  // A build without the dump's CRC-32 can run nothing: say how to configure
  // it before searching for a dump or offering a picker.
  if (game.rom_crc32 == 0) {
    runner_say_no_identity();
    return 1;
  }
  // The data directory exists from here on (created when it did not), or the
  // run stops: every file of the run would fail to be stored otherwise.
  if (!runner_make_data_dir()) return 1;

  // 7. Paths.
  static char settings_path[kRunnerPathSize];
  static char last_rom_path[kRunnerPathSize];
  std::snprintf(settings_path, sizeof settings_path, "%s", exe_relative("settings.ini"));
  char rom_cfg_name[64];
  std::snprintf(rom_cfg_name, sizeof rom_cfg_name, "rom-%s.cfg", game.abbreviation);
  std::snprintf(last_rom_path, sizeof last_rom_path, "%s", exe_relative(rom_cfg_name));
  // The state services put their bare-named files where the runner's live.
  duravur_state_set_path_resolver(exe_relative);
  g_runtime_services.exe_relative = runtime_exe_relative;
  // Temporaries of safe stores that a killed run left behind.
  {
    std::string files_dir = exe_relative("");
    std::string logs_dir = exe_relative("logs");
    duravur_remove_stale_temps(files_dir.c_str());
    duravur_remove_stale_temps(logs_dir.c_str());
  }
  // debug.ini is read now, so that a value it refuses ends the run (status 2,
  // as on the command line) before any window opens; its choices are applied
  // in step 30.
  DebugIni ini;
  runner_read_debug_ini(exe_relative("debug.ini"), &ini);
  if (ini.refused) return 2;

  // 8. Settings.
  app_config_set_defaults(&g_app_config, game.default_widescreen_mode);
  app_config_load(settings_path);
  bool migrated = app_config_migrated();
  // Values the file holds that were refused or brought into range (each said
  // on its own line) are written back in step 13, so the file holds what is used.
  bool corrected = app_config_corrected();
  // --volume is for this run: saves keep the file's volume (app_config.h).
  app_config_reset_run_only();
  if (opts.volume >= 0) app_config_use_run_volume(opts.volume);
  if (game.options_load) game.options_load(settings_path);
  g_host_video.internal_scale = g_app_config.internal_scale;
  g_host_video.linear_filter = g_app_config.linear_filter;

  // 9.
  print_input_ports();

  // A dump named on the command line is read and checked first: a missing or
  // wrong file is what the user needs to hear, whether or not a window could
  // open. The launcher may still choose another one (read again in step 15).
  uint8_t* dump = nullptr;
  size_t dump_len = 0;
  if (opts.rom_path) {
    if (int status = runner_read_rom(opts.rom_path, title, game.rom_crc32, game.rom_size, &dump, &dump_len)) {
      // With --launcher the user can still choose another dump there; any
      // other run has nothing to play.
      char unused[kRunnerPathSize];
      if (!have_launcher || runner_launcher_decision(&opts, 1, last_rom_path, unused) != kLauncherRun) return status;
      std::fputs("[ROM] choose another dump in the launcher\n", stderr);
    }
  }

  // Launcher, pickers and the game window all need a display: without one,
  // say so before any of them.
  if (!runner_display_available()) {
    std::free(dump);
    std::fputs("[video] no display: neither DISPLAY nor WAYLAND_DISPLAY is set, so the game window could not be "
               "seen. Run qd2 in a desktop session (SDL_VIDEODRIVER selects a video driver explicitly).\n",
               stderr);
    return 1;
  }
  // A display that is named but cannot be opened would leave SDL to fall back
  // to a driver that shows nothing: the launcher and the game would run, and
  // sound, unseen until killed.
  if (const std::string unopened = runner_display_not_opened(); !unopened.empty()) {
    std::free(dump);
    std::fprintf(stderr,
                 "[video] the display could not be opened: %s, so the game window could not be seen. Run qd2 in a "
                 "desktop session (SDL_VIDEODRIVER selects a video driver explicitly).\n",
                 unopened.c_str());
    return 1;
  }

  // 10. Dump search.
  const char* rom_path = opts.rom_path;
  if (!rom_path) {
    char* base = SDL_GetBasePath();
    const char* dirs[3] = {s_exe_dir, base ? base : "", "."};
    for (const char* dir : dirs) {
      if (dir[0] && duravur_find_rom_in_directory(dir, game.rom_crc32, game.rom_size)) {
        rom_path = s_found_rom;
        break;
      }
    }
    SDL_free(base);
    if (rom_path)
      std::fprintf(stderr, "[ROM] found matching cartridge: %s\n", duravur_shown_text(rom_path).c_str());
    else
      std::fprintf(stderr, "[ROM] No matching %s cartridge found (CRC32 %08X). Place it next to the executable or %s.\n",
                   title, game.rom_crc32,
                   have_launcher ? "select it in the launcher" : "give its path on the command line");
  }

  // 11. Launcher.
  static char last_rom_buf[kRunnerPathSize];
  int choice = runner_launcher_decision(&opts, rom_path != nullptr, last_rom_path, last_rom_buf);
  if (choice == kLauncherRun && !have_launcher) choice = kLauncherSkip;
  if (choice == kLauncherUseLastRom) {
    rom_path = last_rom_buf;
  } else if (choice == kLauncherRun) {
    // The launcher starts from any path the command line names (a path too
    // long to open is not handed on cut: a cut path names another file).
    static char rom_buffer[PATH_MAX];
    std::memset(rom_buffer, 0, sizeof rom_buffer);
    if (rom_path) {
      if (std::strlen(rom_path) < sizeof rom_buffer) std::memcpy(rom_buffer, rom_path, std::strlen(rom_path) + 1);
    } else {
      rom_cfg_read(last_rom_path, rom_buffer);
    }
    const int ended = launcher(title, rom_buffer, &rom_path, settings_path, last_rom_path);
    if (ended == 1 || ended == kRunnerLauncherQuitUnsaved) {
      std::free(dump);
      return ended == 1 ? 0 : 2;  // quit; quit with the choices not stored
    }
    if (rom_path && !*rom_path) rom_path = nullptr;
    // The launcher may have changed the scale and filter settings.
    g_host_video.internal_scale = g_app_config.internal_scale;
    g_host_video.linear_filter = g_app_config.linear_filter;
  }

  // 12. --debug: feedback replay recording and runtime evidence on.
  if (opts.debug) {
    runner_replay_set_debug(1);
    runtime_evidence_set_enabled(1);
    std::fputs("[diagnostics] --debug: feedback replay and runtime evidence on\n", stderr);
  }
  if (opts.fresh_evidence) runtime_evidence_set_fresh(true);

  // 13. Write-back of a migrated or corrected file.
  if (migrated || corrected) {
    // --volume is for this run: the file keeps its own volume.
    const bool saved = runner_save_settings(settings_path);
    if (migrated && saved)
      std::fprintf(stderr, "[config] settings.ini migrated to version %d (diagnostics opt-in)\n", kSettingsVersion);
    else if (migrated)
      std::fprintf(stderr, "[config] could not rewrite %s during migration\n",
                   duravur_shown_text(settings_path).c_str());
    else if (saved)
      std::fprintf(stderr, "[config] %s rewritten with the values in use\n", duravur_shown_text(settings_path).c_str());
    else
      std::fprintf(stderr, "[config] could not rewrite %s with the values in use\n",
                   duravur_shown_text(settings_path).c_str());
  }

  // 14. Pickers.
  static char picked[kPickerPathSize];
  if (!rom_path) {
    if (runner_pick_rom(picked)) rom_path = picked;
  }
  // A signal that closed the picker ends the program as asked, with nothing
  // to play.
  if (!rom_path && runner_stop_signal()) {
    std::free(dump);
    return 0;
  }
  if (!rom_path) {
    std::fprintf(stderr, "Usage: %s <rom.bin>  (or install zenity/kdialog for a file picker)\n",
                 duravur_shown_text(argc > 0 ? argv[0] : "qd2").c_str());
    std::free(dump);
    return 1;
  }

  // 15. Identity (the command line's dump was checked before the display).
  if (!dump || rom_path != opts.rom_path) {
    std::free(dump);
    dump = nullptr;
    if (int status = runner_read_rom(rom_path, title, game.rom_crc32, game.rom_size, &dump, &dump_len)) return status;
  }
  std::fprintf(stderr, "[ROM] %s: identity verified (CRC32 %08X)\n", duravur_shown_text(rom_path).c_str(),
               game.rom_crc32);

  // 16-17. Replay service: the recorded mods of a replay to play back
  // (runner/replay_service.h).
  VantorLauncherCModProvider* replay_mods = app_config_video_mods(game.video, settings_path);
  if (game.mods) replay_mods = game.mods(replay_mods);
  if (!runner_replay_prepare(opts.replay_diagnostic, replay_mods)) {
    std::free(dump);
    return 1;
  }

  // 18. Input script and port 1's test schedules. A script that cannot be
  // opened or is refused ends the run: without it the run would go on as if
  // it had passed.
  input_script_reset();
  if (opts.input_script && !input_script_load(opts.input_script)) {
    std::free(dump);
    return 2;
  }
  input_set_test_schedules(opts.script_start, opts.script_right);

  // Diagnostic outputs, before the window opens: none may overwrite a file
  // the run reads or another output, and each must be writable; otherwise
  // the run stops here (runner/outputs.h).
  const std::vector<RunnerFile> run_inputs = runner_run_inputs(&opts, rom_path, settings_path, last_rom_path);
  const std::vector<RunnerFile> run_outputs = runner_run_outputs(&opts);
  if (!runner_outputs_check(&opts, run_inputs, run_outputs) || !runner_script_outputs_check(run_inputs, run_outputs)) {
    std::free(dump);
    return 1;
  }

  // 19. Crash reports: the symbols, and the report on every fatal path of the
  // runtime (watchdogs, stack runaway, guest traps).
  crash_report_load_symbols_for(rom_path);
  crash_report_install();

  // 20. SDL. Sound joins in step 23, on its own: a machine without sound
  // still plays the game.
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
    std::free(dump);
    return 1;
  }

  // 21. Controllers: the game's player count limits the slots.
  input_set_player_limit(g_game_spec.player_count);
  input_open_all_pads();

  // 22. Widescreen requests, window, renderer and streaming texture (the
  // runner's service tables are filled first).
  runner_install_services(dump, dump_len);
  VideoInit video{opts.benchmark, opts.runtime_uncapped, opts.widescreen, game.video, title};
  if (int status = runner_video_init(&video)) {
    std::free(dump);
    runner_video_destroy_texture();
    runner_video_destroy_window();
    SDL_Quit();
    return status;
  }

  // 23. Sound output (none under --benchmark); no sound driver or a missing
  // device leaves the game silent (a --wav capture still records), except
  // for a measuring run.
  frame_sound_set_psg_divisor(opts.psg_vol_div);
  frame_sound_set_pair_source(audio_dual_pair_output);  // per-chip dumps of the race-sound routing
  if (!opts.benchmark) {
    int rate = g_app_config.frequency >= 8000 && g_app_config.frequency <= 192000 ? g_app_config.frequency : 48000;
    int opened = -1;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
      std::fprintf(stderr, "[audio] no sound: %s; the game plays silently\n", SDL_GetError());
    else
      opened = audio_init(rate);
    if (opened != 0 && opts.measure_runtime) {
      std::free(dump);
      runner_video_destroy_texture();
      runner_video_destroy_window();
      SDL_Quit();
      std::fputs("--measure-runtime requires a working audio device/mixer\n", stderr);
      return 2;
    }
    frame_sound_set_volume_percent(g_app_config.volume);
  }

  // 24. In-game menu (without one the game runs on; every menu call accepts
  // its absence).
  runner_menu_init(s_video_window, s_video_renderer, s_video_texture);

  // 25-27. Machine record, bus, ROM buffer, game coroutine and the sound
  // chips. (HD frames, the FM shadow and the output filters join as they land.)
  // A stop before the loop still runs the end sequence (what start-up made
  // is released, nothing is reported as a run); start-up's status stands.
  SessionConfig session{&opts, 0.0, ini.exists, opts.measure_runtime, opts.benchmark, opts.max_frames};
  auto stop_before_loop = [&session](int status) {
    runner_session_prepare(&session);
    runner_shutdown();
    return status;
  };
  // Without its coroutine the game never runs: the loop would show a black
  // picture and end as a success.
  if (!duravur_machine_boot(dump, dump_len)) {
    const int err = glue_game_fiber_error();
    std::fprintf(stderr, "[startup] the game coroutine could not be created (%s); the game cannot run\n",
                 std::strerror(err ? err : ENOMEM));
    std::free(dump);
    return stop_before_loop(1);
  }

  // 26. HD frames and capture while HD presentation is requested (a failed
  // allocation leaves it off).
  if (!runner_hd_init(s_hd_requested)) s_hd_requested = 0;

  // 27. FM shadow (DURAVUR_AUDIO_SHADOW), output filters, and the shadow's
  // engine worker for the frame's mixing jobs.
  fm_shadow_arm_from_env();
  mixer_filter_init(g_app_config.bypass_filter != 0);
  if (!opts.benchmark) audio_shadow_worker_init();

  // 28. Present-time colour model.
  present_color_model_init();

  // 29. Cartridge RAM beside the dump; the dump buffer is not needed after it.
  runner_sram_init_and_load(rom_path);
  std::free(dump);
  dump = nullptr;
  if (runner_sram_start_failed()) return stop_before_loop(1);

  // 30. debug.ini (read at step 7), interlace display, target rate and pacing.
  g_interlace_display_raw = runner_choose_interlace(&opts, &ini, 0);
  double target_fps = runner_choose_target_fps(&opts, &ini);
  g_pacing_mode = runner_choose_pacing(&opts, &ini, g_pacing_mode);

  // 31. Diagnostic outputs.
  if (opts.wav) audio_wav_start(opts.wav);
  runner_diag_open(&opts);

  // 32. Replay service (recording or playback) and the cold machine.
  if (int status = runner_replay_start(s_data_dir[0] ? s_data_dir : s_exe_dir, opts.replay_diagnostic,
                                       replay_mods, game.rom_crc32))
    return stop_before_loop(status);

  // 33-34. Rewind history,
  // save-state screen and rewind probe (state/rewind_capture.h,
  // state/state_screen.h, state/rewind_probe.h).
  runner_install_local_states();

  // 35. The session loop, then the end sequence.
  session.target_fps = target_fps;
  if (startup && startup->stop_before_session) {
    std::fputs("[startup] stopped before the session loop\n", stderr);
    return stop_before_loop(1);
  }
  runner_session_run(&session);
  return runner_shutdown();
}
