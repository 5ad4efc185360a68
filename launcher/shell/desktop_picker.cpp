/*
 * Runs zenity or kdialog as a child process to let the user choose a file, a save name or a
 * folder, and hands back the printed path. The public pick functions pack their arguments into a
 * PickArgs, and a runner for each program turns that into an argument vector. Both runners end in
 * linux_spawn_capture, which forks, collects the output and maps the exit to 1, 0 or -1. The
 * combined picks try the installed programs in desktop order and move on only after -1, so a
 * cancel ends the search. Save and folder picks share one global buffer, so a later pick
 * overwrites an earlier path.
 */
#include "launcher/shell/desktop_picker.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "runtime/host_file.h"

extern char** environ;

char g_pick_buf[kPickBufSize];
int (*g_picker_stop_check)() = nullptr;

// The array size is fixed in the header, so the count there must change together with this list: a
// missing entry would leave a null pointer that starts_with_prefix passes to strlen. The "=" in
// each entry makes the whole variable name match, so "GTK_PATH=" does not drop a variable called
// GTK_PATH_X.
const char* const kLinuxSpawnDropPrefixes[kLinuxSpawnDropPrefixCount] = {
    "LD_LIBRARY_PATH=",
    "LD_PRELOAD=",
    "LD_AUDIT=",
    "GTK_PATH=",
    "GTK_EXE_PREFIX=",
    "GTK_DATA_PREFIX=",
    "GTK_IM_MODULE_FILE=",
    "GDK_PIXBUF_MODULE_FILE=",
    "GDK_PIXBUF_MODULEDIR=",
    "GIO_MODULE_DIR=",
    "GSETTINGS_SCHEMA_DIR=",
    "GST_PLUGIN_SYSTEM_PATH=",
    "GST_PLUGIN_SYSTEM_PATH_1_0=",
    "GST_PLUGIN_PATH=",
    "QT_PLUGIN_PATH=",
    "QML2_IMPORT_PATH=",
    "QML_IMPORT_PATH=",
    "FONTCONFIG_FILE=",
    "FONTCONFIG_PATH=",
    "PYTHONHOME=",
    "PYTHONPATH=",
    "PERLLIB=",
    "PERL5LIB=",
    "APPDIR=",
    "APPIMAGE=",
    "ARGV0=",
    "OWD=",
    "VANTOR_HOST_LD_LIBRARY_PATH=",
};

namespace {

// Text limits of the command lines and captures (longer texts are cut).
constexpr size_t kTitleArgMax = 639;
constexpr size_t kFilterArgMax = 767;
constexpr size_t kKdialogTitleMax = 511;
constexpr size_t kStartArgMax = 4199;
constexpr size_t kKdialogStartMax = 4095;
// Equals kPickBufSize - 1, so the longest path kept from the child still fits g_pick_buf with its
// terminator.
constexpr size_t kStdoutMax = 4095;
constexpr size_t kStderrMax = 511;
constexpr size_t kReasonMax = 63;

// Treats null and "" alike, so a dialog never gets an empty title or start folder.
const char* text_or(const char* text, const char* fallback) { return text && *text ? text : fallback; }

void warning_box_sdl(const char* title, const char* text) {
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, title, text, nullptr);
}

bool contains_nocase(std::string_view hay, std::string_view needle) {
  if (needle.size() > hay.size()) return false;
  // The length given to strncasecmp keeps each comparison inside both views. For "ubuntu:kde" and
  // "KDE" the last start tried is 7, since 7 + 3 = 10 is the full length, and that one matches.
  for (size_t i = 0; i + needle.size() <= hay.size(); ++i)
    if (strncasecmp(hay.data() + i, needle.data(), needle.size()) == 0) return true;
  return false;
}

// The one failure line; an empty detail prints no separator.
int report_failure(const char* program, const char* reason, const char* detail) {
  // The result is always -1, so callers can return this call directly as their own failure result.
  const bool has_detail = detail && *detail;
  // The program's own error output is shown escaped, as any outside text.
  std::fprintf(stderr, "[launcher] file picker: %s %s; falling back to the built-in browser%s%s\n",
               duravur_shown_text(program).c_str(), reason, has_detail ? " \xE2\x80\x94 " : "",
               duravur_shown_text(has_detail ? detail : "").c_str());
  std::fflush(stderr);
  return -1;
}

void close_fd(int& fd) {
  // Setting the descriptor to -1 makes a second call do nothing. The cleanup in
  // linux_spawn_capture relies on this, as it closes all six ends whichever are still open.
  if (fd >= 0) close(fd);
  fd = -1;
}

// Appends up to what `cap` allows and discards the rest.
void keep(char* buf, size_t& len, size_t cap, const char* data, size_t n) {
  // Needs len <= cap and a buffer of cap + 1 bytes, and keeps both true. With cap 511, len 500 and
  // n 1024, room is 11, so 11 bytes are copied, len becomes 511 and the terminator goes to
  // buf[511].
  const size_t room = cap - len;
  const size_t take = n < room ? n : room;
  std::memcpy(buf + len, data, take);
  len += take;
  buf[len] = 0;
}

bool starts_with_prefix(const char* entry) {
  for (const char* p : kLinuxSpawnDropPrefixes)
    if (std::strncmp(entry, p, std::strlen(p)) == 0) return true;
  return false;
}

}  // namespace

LauncherWarningBoxFn g_launcher_warning_box = warning_box_sdl;

bool linux_desktop_prefers_kdialog() {
  const char* desktop = std::getenv("XDG_SESSION_DESKTOP");
  // A variable that is set but empty counts as unset, so the second one is still asked.
  if (!desktop || !*desktop) desktop = std::getenv("XDG_CURRENT_DESKTOP");
  if (!desktop || !*desktop) return false;
  return contains_nocase(desktop, "KDE") || contains_nocase(desktop, "plasma") || contains_nocase(desktop, "LXQt");
}

bool linux_find_cmd(const char* name, char* out, size_t out_size) {
  if (out_size) out[0] = 0;
  const char* path = std::getenv("PATH");
  if (!path || !name || !*name) return false;
  char copy[4096];
  // strtok_r writes into the text it splits, so it works on a copy and the process's own PATH
  // stays intact. A PATH of more than 4,095 characters is searched only up to that length.
  std::snprintf(copy, sizeof copy, "%s", path);
  // An empty element names no folder: the working folder is never searched.
  for (char *save = nullptr, *dir = strtok_r(copy, ":", &save); dir; dir = strtok_r(nullptr, ":", &save)) {
    char candidate[512];
    const int n = std::snprintf(candidate, sizeof candidate, "%s/%s", dir, name);
    // A candidate that does not fit is skipped, because a cut path could name a different file.
    if (n < 0 || size_t(n) >= sizeof candidate) continue;
    if (access(candidate, X_OK) == 0) {
      // A match too long for the caller's buffer ends the search with false instead of trying a
      // later folder. The callers here pass 512 bytes, the size of candidate, so their buffers
      // hold any match.
      if (size_t(n) >= out_size) return false;
      std::memcpy(out, candidate, size_t(n) + 1);
      return true;
    }
  }
  return false;
}

bool linux_have_cmd(const char* name) {
  char found[512];
  return linux_find_cmd(name, found, sizeof found);
}

bool launcher_native_file_picker_available() { return linux_have_cmd("zenity") || linux_have_cmd("kdialog"); }

void linux_append_patterns(char out[256], const char* const* patterns, int count) {
  // One less than the 256-byte output, which leaves room for the terminator.
  constexpr size_t kMax = 255;
  size_t len = 0;
  out[0] = 0;
  bool added = false;
  for (int i = 0; patterns && i < count; ++i) {
    const char* p = patterns[i];
    if (!p || !*p) continue;
    const size_t need = std::strlen(p) + (added ? 1 : 0);
    if (len + need > kMax) {
      // The pattern that does not fit whole ends the list, cut at the limit.
      if (added && len < kMax) out[len++] = ' ';
      // With 250 characters used and "*.cue" next, the need is 6 and 256 exceeds 255. The space
      // brings len to 251, take is 4, and the list ends in "*.cu". In this branch take never
      // exceeds the pattern's length, so the copy stays inside it.
      const size_t take = kMax - len;
      std::memcpy(out + len, p, take);
      len += take;
      out[len] = 0;
      added = true;
      break;
    }
    if (added) out[len++] = ' ';
    std::memcpy(out + len, p, std::strlen(p));
    len += std::strlen(p);
    out[len] = 0;
    added = true;
  }
  if (!added) std::snprintf(out, 256, "*");
}

char** linux_build_spawn_env(char* const* source) {
  size_t count = 0;
  while (source && source[count]) ++count;
  // The two extra slots are for the LD_LIBRARY_PATH entry that may be appended and for the final
  // null. Because calloc zeroes the array, it is null-terminated at every moment, so
  // linux_free_spawn_env can release a half-filled one.
  char** env = static_cast<char**>(std::calloc(count + 2, sizeof(char*)));
  if (!env) return nullptr;
  size_t n = 0;
  for (size_t i = 0; i < count; ++i) {
    if (starts_with_prefix(source[i])) continue;
    env[n] = strdup(source[i]);
    if (!env[n]) {
      linux_free_spawn_env(env);
      return nullptr;
    }
    ++n;
  }
  // Read from this process's environment even when `source` is another list. The copy loop has
  // already dropped any LD_LIBRARY_PATH, so the appended entry is the only one the child sees.
  const char* host = std::getenv("VANTOR_HOST_LD_LIBRARY_PATH");
  if (host && *host) {
    const size_t size = std::strlen("LD_LIBRARY_PATH=") + std::strlen(host) + 1;
    env[n] = static_cast<char*>(std::malloc(size));
    if (!env[n]) {
      linux_free_spawn_env(env);
      return nullptr;
    }
    std::snprintf(env[n], size, "LD_LIBRARY_PATH=%s", host);
    ++n;
  }
  env[n] = nullptr;
  return env;
}

void linux_free_spawn_env(char** env) {
  if (!env) return;
  for (char** e = env; *e; ++e) std::free(*e);
  std::free(env);
}

int linux_spawn_capture(const char* const* argv, char* out, size_t out_size) {
  if (out && out_size) out[0] = 0;
  const char* program = argv && argv[0] ? argv[0] : "(picker)";

  // 1. Pipes for standard output and standard error, and one that tells the
  // parent whether the exec failed (closed by a successful exec).
  int out_pipe[2] = {-1, -1}, err_pipe[2] = {-1, -1}, exec_pipe[2] = {-1, -1};
  // O_CLOEXEC closes the child's copies of the pipe ends when the exec succeeds. The copies made
  // by dup2 do not inherit the flag, so standard output and standard error stay connected.
  if (pipe2(out_pipe, O_CLOEXEC) != 0) return report_failure(program, "could not be piped", std::strerror(errno));
  if (pipe2(err_pipe, O_CLOEXEC) != 0) {
    // Saved first, because the close calls below may change errno.
    const int e = errno;
    close_fd(out_pipe[0]);
    close_fd(out_pipe[1]);
    return report_failure(program, "could not be piped", std::strerror(e));
  }
  auto close_pipes = [&] {
    for (int* fd : {&out_pipe[0], &out_pipe[1], &err_pipe[0], &err_pipe[1], &exec_pipe[0], &exec_pipe[1]})
      close_fd(*fd);
  };
  if (pipe2(exec_pipe, O_CLOEXEC) != 0) {
    close_pipes();
    return report_failure(program, "could not be prepared", nullptr);
  }

  // 2. The file the PATH lookup finds is the one that runs.
  char found[512];
  if (!argv || !argv[0] || !linux_find_cmd(argv[0], found, sizeof found)) {
    close_pipes();
    return report_failure(program, "could not be started", std::strerror(ENOENT));
  }

  // 3. The child's environment, built before the fork.
  char** env = linux_build_spawn_env(environ);
  // If the filtered copy could not be allocated, the child runs with the unfiltered environment
  // rather than not at all. `env` stays null then, which linux_free_spawn_env accepts.
  char* const* child_env = env ? env : environ;

  const pid_t pid = fork();
  if (pid < 0) {
    const int e = errno;
    close_pipes();
    linux_free_spawn_env(env);
    return report_failure(program, "could not be started", std::strerror(e));
  }
  if (pid == 0) {
    // Only async-signal-safe calls from here to the exec.
    dup2(out_pipe[1], STDOUT_FILENO);
    dup2(err_pipe[1], STDERR_FILENO);
    // Returns only on failure, so the lines after it are the error path. They send errno to the
    // parent through exec_pipe.
    execve(found, const_cast<char* const*>(argv), child_env);
    const int e = errno;
    (void)!write(exec_pipe[1], &e, sizeof e);
    // _exit skips the exit handlers and the flushing of stdio buffers that the child inherited
    // from the launcher, which exit would run a second time.
    _exit(127);
  }
  // The parent must drop its own write ends before reading. While one stays open, the pipes never
  // report end of file, and the read of exec_pipe below would wait forever after a successful
  // exec.
  close_fd(out_pipe[1]);
  close_fd(err_pipe[1]);
  close_fd(exec_pipe[1]);

  int exec_errno = 0;
  ssize_t got;
  do got = read(exec_pipe[0], &exec_errno, sizeof exec_errno);
  while (got < 0 && errno == EINTR);
  close_fd(exec_pipe[0]);
  // A successful exec closes the pipe and the read returns 0. A whole int means that execve failed
  // and holds its errno.
  if (got == ssize_t(sizeof exec_errno)) {
    close_pipes();
    linux_free_spawn_env(env);
    // Collects the child that has already failed, so that no zombie process remains.
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return report_failure(program, "could not be started", std::strerror(exec_errno));
  }

  // 4. Drain both ends until both are closed.
  char out_text[kStdoutMax + 1] = {};
  char err_text[kStderrMax + 1] = {};
  size_t out_len = 0, err_len = 0;
  bool out_overflow = false, stopped = false;
  while (out_pipe[0] >= 0 || err_pipe[0] >= 0) {
    // A closed end is -1 here. poll ignores negative descriptors and leaves their revents at 0, so
    // one stream can finish before the other.
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    // The 100 ms limit lets the stop check run even while the dialog is open and prints nothing.
    const int ready = poll(fds, 2, 100);
    // Asked to end: the picker is closed, and the pick ends as a cancel.
    if (g_picker_stop_check && g_picker_stop_check()) {
      stopped = true;
      kill(pid, SIGKILL);
      break;
    }
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      int& fd = i == 0 ? out_pipe[0] : err_pipe[0];
      // POLLHUP also leads to a read, since data may still be waiting after the writer has closed.
      // The end of the stream then shows as a read of 0, which closes the descriptor and lets the
      // outer loop finish.
      if (fd < 0 || !(fds[i].revents & (POLLIN | POLLERR | POLLHUP))) continue;
      char chunk[1024];
      const ssize_t n = read(fd, chunk, sizeof chunk);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) {
        close_fd(fd);
        continue;
      }
      if (i == 0) {
        // With 4,000 bytes held and 200 arriving, 4,200 exceeds 4,095, so the flag is set and keep
        // stores 95. Reading goes on past the limit because a child facing a full pipe would block
        // and never exit.
        if (out_len + size_t(n) > kStdoutMax) out_overflow = true;
        keep(out_text, out_len, kStdoutMax, chunk, size_t(n));
      } else {
        keep(err_text, err_len, kStderrMax, chunk, size_t(n));
      }
    }
  }
  close_pipes();
  linux_free_spawn_env(env);

  int status = 0;
  pid_t waited;
  do waited = waitpid(pid, &status, 0);
  while (waited < 0 && errno == EINTR);
  if (waited < 0) return report_failure(program, "could not be waited on", std::strerror(errno));
  // Tested before the status: the SIGKILL sent above would otherwise count as a failure, and the
  // -1 would make run_in_order open the next program.
  if (stopped) return 0;

  while (err_len > 0 && std::strchr(" \t\r\n", err_text[err_len - 1])) err_text[--err_len] = 0;

  char reason[kReasonMax + 1];
  if (WIFSIGNALED(status)) {
    std::snprintf(reason, sizeof reason, "was killed by signal %d", WTERMSIG(status));
    return report_failure(program, reason, err_text);
  }
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (code == 1) return 0;
  if (code != 0) {
    std::snprintf(reason, sizeof reason, "exited %d", code);
    return report_failure(program, reason, err_text);
  }
  const size_t line = std::strcspn(out_text, "\r\n");
  // A line break inside the kept bytes proves the first line whole, even if later output was
  // discarded. If 4,095 bytes hold no break and more were dropped, line equals out_len and the
  // path counts as cut.
  const bool line_complete = line < out_len || !out_overflow;
  out_text[line] = 0;
  if (line == 0) return report_failure(program, "exited 0 without printing a path", err_text);
  // A path the buffer cannot hold whole is never handed on cut.
  if (!out || line >= out_size || !line_complete)
    return report_failure(program, "printed a path that is too long", err_text);
  // The extra byte is the terminator written at out_text[line]; line < out_size was checked above,
  // so it fits.
  std::memcpy(out, out_text, line + 1);
  return 1;
}

namespace {

// Filled by position in the callers' braces, so the order of the fields matters. `start` is read
// only in folder mode, and `confirm_overwrite` only by run_zenity when saving.
struct PickArgs {
  int mode;  // 0 open, 1 save, 2 folder
  const char* title;
  const char* const* patterns;
  int count;
  const char* label;
  const char* start;
  char* out;
  size_t out_size;
  bool confirm_overwrite = true;  // save: zenity asks before replacing a file
};

int run_zenity(const PickArgs& a) {
  static const char* const kDefaultTitle[] = {"Select file", "Save file", "Select folder"};
  char title_arg[kTitleArgMax + 1];
  std::snprintf(title_arg, sizeof title_arg, "--title=%s", text_or(a.title, kDefaultTitle[a.mode]));
  // The longest case, a save with confirmation and no patterns, uses seven slots. The eighth stays
  // null and ends the vector for execve, so another option needs a larger array.
  const char* argv[8] = {};
  int n = 0;
  argv[n++] = "zenity";
  argv[n++] = "--file-selection";
  if (a.mode == 2) {
    char start_arg[kStartArgMax + 1];
    // The closing slash makes zenity open inside the folder instead of selecting it in its parent:
    // "/home/a" becomes "--filename=/home/a/", and no start folder becomes "--filename=./".
    std::snprintf(start_arg, sizeof start_arg, "--filename=%s/", text_or(a.start, "."));
    argv[n++] = "--directory";
    argv[n++] = title_arg;
    argv[n++] = start_arg;
    return linux_spawn_capture(argv, a.out, a.out_size);
  }
  if (a.mode == 1) {
    argv[n++] = "--save";
    if (a.confirm_overwrite) argv[n++] = "--confirm-overwrite";
  }
  char patterns[256];
  linux_append_patterns(patterns, a.patterns, a.count);
  char filter_arg[kFilterArgMax + 1];
  // zenity takes the label first, as in "Disc | *.cue *.bin"; run_kdialog builds the reverse
  // order, "*.cue *.bin | Disc".
  if (a.label && *a.label)
    std::snprintf(filter_arg, sizeof filter_arg, "--file-filter=%s | %s", a.label, patterns);
  else
    std::snprintf(filter_arg, sizeof filter_arg, "--file-filter=%s", patterns);
  argv[n++] = title_arg;
  argv[n++] = filter_arg;
  if (!a.patterns || a.count == 0) argv[n++] = "--file-filter=All files | *";
  return linux_spawn_capture(argv, a.out, a.out_size);
}

int run_kdialog(const PickArgs& a) {
  static const char* const kDefaultTitle[] = {"Select file", "Save file", "Select folder"};
  char title[kKdialogTitleMax + 1];
  std::snprintf(title, sizeof title, "%s", text_or(a.title, kDefaultTitle[a.mode]));
  if (a.mode == 2) {
    char start[kKdialogStartMax + 1];
    std::snprintf(start, sizeof start, "%s", text_or(a.start, "."));
    // The vector points into local buffers. That holds because linux_spawn_capture does not return
    // before the child has ended.
    const char* argv[] = {"kdialog", "--getexistingdirectory", start, "--title", title, nullptr};
    return linux_spawn_capture(argv, a.out, a.out_size);
  }
  char patterns[256];
  linux_append_patterns(patterns, a.patterns, a.count);
  char filter[kFilterArgMax + 1];
  if (a.label && *a.label)
    std::snprintf(filter, sizeof filter, "%s | %s", patterns, a.label);
  else
    std::snprintf(filter, sizeof filter, "%s", patterns);
  // Open and save dialogs always start in the working folder.
  const char* argv[] = {"kdialog", a.mode == 1 ? "--getsavefilename" : "--getopenfilename", ".", filter, "--title",
                        title, nullptr};
  return linux_spawn_capture(argv, a.out, a.out_size);
}

int clear_and_run(int (*run)(const PickArgs&), PickArgs a) {
  // Clears the result before each attempt, so a pick that fails or is cancelled leaves "" and not
  // an older path.
  if (a.out && a.out_size) a.out[0] = 0;
  return run(a);
}

// The first program whose result is not -1 answers.
int run_in_order(PickArgs a) {
  const char* order[2];
  const int n = linux_picker_order(order);
  for (int i = 0; i < n; ++i) {
    const int r = clear_and_run(std::strcmp(order[i], "kdialog") == 0 ? run_kdialog : run_zenity, a);
    // A cancel (0) ends the search as a chosen path does, so the user is not shown a second dialog
    // after closing the first. With neither program installed the loop does not run and the result
    // is -1.
    if (r != -1) return r;
  }
  return -1;
}

}  // namespace

int linux_pick_open_zenity(const char* title, const char* const* patterns, int count, const char* label, char* out,
                           size_t out_size) {
  return clear_and_run(run_zenity, {0, title, patterns, count, label, nullptr, out, out_size});
}

int linux_pick_open_kdialog(const char* title, const char* const* patterns, int count, const char* label, char* out,
                            size_t out_size) {
  return clear_and_run(run_kdialog, {0, title, patterns, count, label, nullptr, out, out_size});
}

int linux_pick_save_zenity(const char* title, const char* const* patterns, int count, const char* label,
                           bool confirm_overwrite) {
  return clear_and_run(run_zenity,
                       {1, title, patterns, count, label, nullptr, g_pick_buf, sizeof g_pick_buf, confirm_overwrite});
}

int linux_pick_save_kdialog(const char* title, const char* const* patterns, int count, const char* label) {
  return clear_and_run(run_kdialog, {1, title, patterns, count, label, nullptr, g_pick_buf, sizeof g_pick_buf});
}

int linux_pick_folder_zenity(const char* title, const char* start_folder) {
  return clear_and_run(run_zenity, {2, title, nullptr, 0, nullptr, start_folder, g_pick_buf, sizeof g_pick_buf});
}

int linux_pick_folder_kdialog(const char* title, const char* start_folder) {
  return clear_and_run(run_kdialog, {2, title, nullptr, 0, nullptr, start_folder, g_pick_buf, sizeof g_pick_buf});
}

int linux_picker_order(const char* out[2]) {
  const bool prefer_kde = linux_desktop_prefers_kdialog();
  const bool have_kdialog = linux_have_cmd("kdialog");
  const bool have_zenity = linux_have_cmd("zenity");
  int n = 0;
  // The two kdialog lines exclude each other, so two slots are enough. With both programs
  // installed, a KDE-like desktop gives kdialog then zenity, and any other gives zenity then
  // kdialog.
  if (prefer_kde && have_kdialog) out[n++] = "kdialog";
  if (have_zenity) out[n++] = "zenity";
  if (!prefer_kde && have_kdialog) out[n++] = "kdialog";
  return n;
}

int linux_pick_save(const char* title, const char* const* patterns, int count, const char* label,
                    bool confirm_overwrite) {
  return run_in_order({1, title, patterns, count, label, nullptr, g_pick_buf, sizeof g_pick_buf, confirm_overwrite});
}

int linux_pick_folder(const char* title, const char* start_folder) {
  return run_in_order({2, title, nullptr, 0, nullptr, start_folder, g_pick_buf, sizeof g_pick_buf});
}

bool launcher_pick_type_allowed(const char* path, const char* const* patterns, int count) {
  // Cutting the path to its last component first keeps a dot in a folder name from counting:
  // "/a.b/file" has no extension and passes only "*" or "*.*".
  const char* base = path ? std::strrchr(path, '/') : nullptr;
  base = base ? base + 1 : (path ? path : "");
  const char* dot = std::strrchr(base, '.');
  const char* ext = dot ? dot : "";
  for (int i = 0; patterns && i < count; ++i) {
    const char* p = patterns[i];
    if (!p || !*p) continue;
    if (std::strcmp(p, "*") == 0 || std::strcmp(p, "*.*") == 0) return true;
    // "*." and at least one more character, compared with the last extension.
    if (p[0] == '*' && p[1] == '.' && p[2] && *ext && strcasecmp(p + 1, ext) == 0) return true;
  }
  return false;
}

int launcher_try_pick_file(const char* title, const char* const* patterns, int count, const char* label, char* out,
                           size_t out_size) {
  if (out && out_size) out[0] = 0;
  const int r = run_in_order({0, title, patterns, count, label, nullptr, out, out_size});
  // A result of 1 means `out` was given and holds a path, so it can be tested without a null
  // check. With no patterns, any file is accepted.
  if (r == 1 && patterns && count > 0 && !launcher_pick_type_allowed(out, patterns, count)) {
    g_launcher_warning_box(text_or(title, "Select file"),
                           "That file type is not allowed for this picker.\nPlease choose a file matching the filter "
                           "(for PlayStation discs, select the .cue sheet).");
    if (out && out_size) out[0] = 0;
    // Reported as a cancel and not as -1, which would tell the caller that no desktop program
    // worked and open the built-in browser.
    return 0;
  }
  return r;
}
