// Cartridge RAM persistence. Everything runs on the main thread; only the
// store itself runs on the background writer's worker.
#include "state/sram.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/host_file.h"
#include "runtime/machine.h"
#include "state/engine_work.h"
#include "state/replay.h"
#include "state/slot_file.h"

SramHooks g_sram_hooks;

static DuravurPathResolver s_resolver;
static uint32_t s_sram_active;
static char s_sram_path[512];
static DuravurPersist* s_sram_writer;
static uint32_t s_sram_dirty;
static uint32_t s_sram_io_pending;
static uint64_t s_sram_hash;
static uint32_t s_sram_dirty_at;
// Frame of the oldest change not yet handed to a store (valid while dirty):
// the first change after the contents were clean, or the frame the last
// store was started.
static uint32_t s_sram_dirty_since;
static uint8_t* s_sram_boot_image;
static size_t s_sram_boot_len;
static uint32_t s_sram_loaded_at_boot;
static char s_replay_boot_path[1024];
static bool s_replay_boot_failed;
static bool s_sram_start_failed;
// Back-off of a store that keeps failing: consecutive failures, the frame
// before which no new attempt starts, the last frame seen.
static uint32_t s_sram_fail_streak;
static uint32_t s_sram_retry_at;
static uint32_t s_sram_frame;
static uint32_t s_sram_store_attempts;
// The window is told about failed stores: the frame of the last such notice
// (valid while s_sram_noticed is set) and whether one was shown in the
// current run of failures, so that the next success is announced too.
static uint32_t s_sram_notice_frame;
static bool s_sram_noticed;
static bool s_sram_told_failure;
// The end of the run: no notices (the window is going), and the final
// store's failure is kept for the exit status.
static bool s_sram_shutting_down;
static bool s_sram_final_failed;
static char s_sram_final_reason[320];

void duravur_state_set_path_resolver(DuravurPathResolver fn) { s_resolver = fn; }
const char* duravur_state_resolve(const char* name) { return s_resolver ? s_resolver(name) : name; }

static size_t sram_len() {
  const DuravurBus& b = g_machine.bus;
  if (!b.sram_enabled) return 0;
  return b.sram_size > kSramMaxSize ? kSramMaxSize : b.sram_size;
}

uint64_t sram_content_hash() {
  uint64_t h = 0xCBF29CE484222325ull;
  const uint8_t* p = g_machine.bus.sram;
  for (size_t i = 0, n = sram_len(); i < n; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
  return h;
}

void sram_file_name(const char* dump_path, char* out, size_t out_size) {
  const char* base = dump_path;
  for (const char* p = dump_path; *p; ++p)
    if (*p == '/' || *p == '\\') base = p + 1;
  char name[256];
  std::snprintf(name, sizeof name, "%s", base);
  char* dot = std::strrchr(name, '.');
  if (dot) *dot = 0;
  if (std::strlen(name) > 251) name[251] = 0;  // room for ".srm" within 255
  std::snprintf(out, out_size, "%s.srm", name);
}

void sram_file_path(const char* dump_path, char* out, size_t out_size) {
  char name[260];
  sram_file_name(dump_path ? dump_path : "", name, sizeof name);
  std::snprintf(out, out_size, "%s", duravur_state_resolve(name));
}

void runner_sram_writer_init() {
  if (s_sram_writer) {
    duravur_persist_destroy(s_sram_writer);
    s_sram_writer = nullptr;
    s_sram_io_pending = 0;
  }
  size_t n = sram_len();
  if (n == 0 || s_sram_path[0] == 0) return;
  s_sram_writer = duravur_persist_create(s_sram_path, duravur_atomic_file_store, runner_sram_completed, nullptr,
                                         g_machine.bus.sram, n);
}

// Reads a whole small file into `out`; the file must be a regular file (a
// FIFO or device is refused up front, never waited on). 1 on success, else
// 0 with the reason in `why`; a missing file sets *missing.
static int read_regular_file(const char* path, std::string* out, size_t limit, bool* missing, std::string* why) {
  *missing = false;
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *missing = errno == ENOENT;
    *why = std::strerror(errno);
    return 0;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *why = std::string("it is ") + duravur_file_type_name(st.st_mode) + ", not a regular file";
    close(fd);
    return 0;
  }
  if (uint64_t(st.st_size) > limit) {
    // Only its size matters to the caller; the bytes are not needed.
    out->assign(size_t(0), '\0');
    close(fd);
    *why = "";
    return 2;
  }
  out->resize(size_t(st.st_size));
  size_t got = 0;
  while (got < out->size()) {
    ssize_t n = read(fd, &(*out)[got], out->size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *why = n < 0 ? std::strerror(errno) : "the file ended early";
      close(fd);
      return 0;
    }
    got += size_t(n);
  }
  close(fd);
  return 1;
}

// Largest mismatched file that is copied aside.
static constexpr size_t kForeignCopyMax = size_t(64) << 20;

// A file of the wrong size is not the cartridge's save: it is copied aside
// under the first free name ("<srm>.foreign", "<srm>.foreign-2", ...) before
// anything is stored, so the first store of the new contents destroys
// nothing. An identical earlier copy is enough. 0 when it cannot be kept
// (`why` then says why); nothing is printed before the copy is made.
static int preserve_foreign_file(const char* path, std::string* kept_line, std::string* why) {
  std::string data;
  bool missing = false;
  const int got = read_regular_file(path, &data, kForeignCopyMax, &missing, why);
  if (got != 1) {
    if (got == 2) *why = "it is too large to copy aside (over 64 MiB)";
    return 0;
  }
  for (int n = 1; n <= 999; ++n) {
    std::string aside = std::string(path) + ".foreign";
    if (n > 1) aside += "-" + std::to_string(n);
    std::string earlier;
    bool absent = false;
    std::string unused;
    if (read_regular_file(aside.c_str(), &earlier, data.size(), &absent, &unused) == 1 && earlier == data) {
      *kept_line = "[SRAM] the mismatched file is already kept as " + duravur_shown_text(aside) + "\n";
      return 1;
    }
    int fd = open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;  // an earlier copy: never replaced
      *why = "it cannot be copied aside to " + duravur_shown_text(aside) + ": " + std::strerror(errno);
      return 0;
    }
    size_t put = 0;
    int err = 0;
    while (put < data.size()) {
      ssize_t w = write(fd, data.data() + put, data.size() - put);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        err = w < 0 ? errno : EIO;
        break;
      }
      put += size_t(w);
    }
    if (!err && fsync(fd) != 0) err = errno;
    if (close(fd) != 0 && !err) err = errno;
    if (err) {
      unlink(aside.c_str());
      *why = "it cannot be copied aside to " + duravur_shown_text(aside) + ": " + std::strerror(err);
      return 0;
    }
    *kept_line = "[SRAM] kept the mismatched file as " + duravur_shown_text(aside) + "\n";
    return 1;
  }
  *why = "it cannot be copied aside: 999 earlier copies exist";
  return 0;
}

// The cartridge RAM file exists but cannot be used safely: it is kept as it
// is, nothing is ever stored over it, and start-up ends.
static void refuse_file(const char* reason, const char* verb = "cannot read") {
  std::fprintf(stderr,
               "[SRAM] %s %s: %s; the file is kept and the game does not start "
               "(fix or move the file)\n",
               verb, duravur_shown_text(s_sram_path).c_str(), duravur_shown_text(reason).c_str());
  s_sram_start_failed = true;
  s_sram_active = 0;
}

void runner_sram_init_and_load(const char* dump_path) {
  size_t size = sram_len();
  s_sram_shutting_down = false;
  if (size == 0) return;
  s_sram_active = 1;
  sram_file_path(dump_path, s_sram_path, sizeof s_sram_path);

  uint32_t loaded = 0;
  std::string bytes, why;
  bool missing = false;
  const int got = read_regular_file(s_sram_path, &bytes, size, &missing, &why);
  struct stat link_st;
  if (got == 0 && missing && lstat(s_sram_path, &link_st) == 0) {
    // A symbolic link whose file is missing: not a fresh start.
    refuse_file("it is a symbolic link to a missing file");
    return;
  }
  if (got == 0 && missing) {
    std::fprintf(stderr, "[SRAM] no save file yet (%s) \xE2\x80\x94 starting fresh\n",
                 duravur_shown_text(s_sram_path).c_str());
  } else if (got == 0) {
    refuse_file(why.c_str());
    return;
  } else if (got == 1 && bytes.size() == size) {
    std::memcpy(g_machine.bus.sram, bytes.data(), size);
    std::fprintf(stderr, "[SRAM] loaded %zu/%zu bytes from %s\n", size, size, duravur_shown_text(s_sram_path).c_str());
    loaded = 1;
  } else {
    // Kept aside first, so that only the true outcome is said: starting
    // fresh with the file kept, or not starting at all.
    struct stat st;
    long file_size = stat(s_sram_path, &st) == 0 ? long(st.st_size) : long(bytes.size());
    std::string kept_line, why_not;
    if (!preserve_foreign_file(s_sram_path, &kept_line, &why_not)) {
      char reason[900];
      std::snprintf(reason, sizeof reason, "file %ld B != cart SRAM %zu B and %s", file_size, size,
                    why_not.c_str());
      refuse_file(reason, "cannot use");
      return;
    }
    std::fprintf(stderr,
                 "[SRAM] IGNORING %s \xE2\x80\x94 file %ld B != cart SRAM %zu B (truncated/oversized/foreign); "
                 "starting fresh\n",
                 duravur_shown_text(s_sram_path).c_str(), file_size, size);
    std::fputs(kept_line.c_str(), stderr);
  }
  // 5. Replay playback: the start contents come from the replay instead.
  if (s_replay_boot_path[0]) {
    int flag = 0;
    if (!replay_read_startup_sram(s_replay_boot_path, g_machine.bus.sram, size, &flag)) {
      std::fprintf(stderr, "[feedback-replay] invalid startup SRAM attachment\n");
      s_replay_boot_failed = true;
    }
    loaded = uint32_t(flag);
  }
  s_sram_loaded_at_boot = loaded;
  if (!s_sram_boot_image && !s_replay_boot_path[0]) {
    s_sram_boot_image = static_cast<uint8_t*>(std::malloc(size));
    if (s_sram_boot_image) {
      std::memcpy(s_sram_boot_image, g_machine.bus.sram, size);
      s_sram_boot_len = size;
    } else {
      std::fprintf(stderr, "[feedback-replay] cannot preserve startup SRAM; recording disabled\n");
      if (g_sram_hooks.disable_replay_recording) g_sram_hooks.disable_replay_recording();
    }
  }
  s_sram_hash = sram_content_hash();
  s_sram_dirty = 0;
  runner_sram_writer_init();
}

// The window's notice of a failed store: "CARTRIDGE SAVE FAILED: <reason>",
// the reason kept short for the window (the system's words after the step
// that failed, without the closing remark on the kept file); standard error
// has it in full.
static void notice_store_failure(const char* reason) {
  if (s_sram_shutting_down) return;
  if (s_sram_noticed && s_sram_frame - s_sram_notice_frame < kSramNoticeGapFrames) return;
  std::string why = reason && *reason ? reason : "store failed";
  for (const char* tail : {"; previous file kept", "; left untouched"}) {
    const size_t at = why.rfind(tail);
    if (at != std::string::npos && at + std::strlen(tail) == why.size()) why.erase(at);
  }
  const size_t colon = why.rfind(": ");
  if (colon != std::string::npos && colon + 2 < why.size()) why.erase(0, colon + 2);
  char text[kStateNoticeMax + 1];
  std::snprintf(text, sizeof text, "CARTRIDGE SAVE FAILED: %s", why.c_str());
  runner_state_notice(text);
  s_sram_noticed = true;
  s_sram_notice_frame = s_sram_frame;
  s_sram_told_failure = true;
}

// A store succeeded: after failures the window hears that saving works again.
static void note_store_success() {
  s_sram_fail_streak = 0;
  if (s_sram_told_failure && !s_sram_shutting_down) runner_state_notice("CARTRIDGE SAVED");
  s_sram_told_failure = false;
  s_sram_noticed = false;
}

// A failed store: the first failure of a run of failures is reported, the
// second says that stores keep failing, later ones are quiet on standard
// error (the window shows them, at most one notice every few seconds); each
// failure doubles the wait before the next attempt (30 frames up to 1,920).
static void note_store_failure(const char* line, const char* reason) {
  notice_store_failure(reason);
  if (s_sram_shutting_down) {
    s_sram_final_failed = true;
    std::snprintf(s_sram_final_reason, sizeof s_sram_final_reason, "%s", reason && *reason ? reason : "store failed");
  }
  if (s_sram_fail_streak == 0) std::fputs(line, stderr);
  if (s_sram_fail_streak == 1)
    std::fprintf(stderr,
                 "[SRAM] stores to %s keep failing; retrying less often (at most every 32 s) and without "
                 "further messages until one succeeds\n",
                 duravur_shown_text(s_sram_path).c_str());
  const uint32_t shift = s_sram_fail_streak < 6 ? s_sram_fail_streak : 6;
  s_sram_retry_at = s_sram_frame + (30u << shift);
  if (s_sram_fail_streak < 0xFFFFFFFFu) ++s_sram_fail_streak;
}

static void drop_failed_writer() {
  char line[1200], reason[200];
  std::snprintf(reason, sizeof reason, "%s",
                s_sram_writer && s_sram_writer->reason[0] ? s_sram_writer->reason : "store failed");
  std::snprintf(line, sizeof line, "[SRAM] atomic flush failed; previous save retained, retry pending: %s (%s)\n",
                duravur_shown_text(s_sram_path).c_str(), reason);
  duravur_persist_destroy(s_sram_writer);
  s_sram_writer = nullptr;
  s_sram_io_pending = 0;
  s_sram_dirty = 1;
  note_store_failure(line, reason);
}

void runner_sram_complete() {
  if (!s_sram_writer || !s_sram_io_pending) return;
  duravur_worker_wait_idle(s_sram_writer->worker);
  if (duravur_persist_poll(s_sram_writer)) return;
  drop_failed_writer();
}

void runner_sram_completed(const char* path, const void* data, size_t len, void*) {
  s_sram_io_pending = 0;
  size_t n = sram_len();
  s_sram_dirty = (len != n || std::memcmp(data, g_machine.bus.sram, n) != 0) ? 1u : 0u;
  if (g_sram_hooks.replay_note_stored) g_sram_hooks.replay_note_stored();
  std::fprintf(stderr, "[SRAM] flushed %zu bytes to %s\n", len, duravur_shown_text(path).c_str());
  note_store_success();
}

void runner_sram_flush() {
  if (s_replay_boot_path[0]) return;  // a played-back replay never writes the file
  if (s_sram_writer && s_sram_io_pending) {
    duravur_worker_wait_idle(s_sram_writer->worker);
    if (!duravur_persist_poll(s_sram_writer)) drop_failed_writer();
  }
  if (!s_sram_active) return;
  size_t n = sram_len();
  ++s_sram_store_attempts;
  char why[320];
  if (!duravur_atomic_file_store_why(s_sram_path, g_machine.bus.sram, n, why, sizeof why)) {
    char line[1200];
    std::snprintf(line, sizeof line, "[SRAM] atomic flush failed: %s (%s)\n", duravur_shown_text(s_sram_path).c_str(),
                  why);
    note_store_failure(line, why);
    return;
  }
  if (s_sram_shutting_down) s_sram_final_failed = false;
  note_store_success();
  s_sram_dirty = 0;
  runner_sram_writer_init();
  if (g_sram_hooks.replay_note_stored) g_sram_hooks.replay_note_stored();
  std::fprintf(stderr, "[SRAM] flushed %zu bytes to %s\n", n, duravur_shown_text(s_sram_path).c_str());
}

void runner_sram_note_frame(uint32_t frame) {
  if (!s_sram_active || s_replay_boot_path[0]) return;
  s_sram_frame = frame;
  uint64_t h = sram_content_hash();
  if (h != s_sram_hash) {
    s_sram_hash = h;
    if (!s_sram_dirty) s_sram_dirty_since = frame;
    s_sram_dirty = 1;
    s_sram_dirty_at = frame;
  }
  if (!s_sram_dirty) return;
  const bool quiet = frame - s_sram_dirty_at >= kSramQuietFrames;
  const bool overdue = frame - s_sram_dirty_since >= kSramLongestWaitFrames;
  if (!quiet && !overdue) return;
  // After failures the next attempt waits; no store is tried every frame.
  if (s_sram_fail_streak && int32_t(frame - s_sram_retry_at) < 0 && !s_sram_io_pending) return;
  if (!s_sram_writer) {
    s_sram_dirty_since = frame;
    runner_sram_flush();
    return;
  }
  s_sram_io_pending = 1;
  if (!duravur_persist_poll(s_sram_writer)) {
    runner_sram_complete();
    return;
  }
  if (s_sram_writer->in_flight) return;
  // The completion above may have found the contents unchanged.
  if (!s_sram_dirty) {
    s_sram_io_pending = 0;
    return;
  }
  s_sram_io_pending = 1;
  ++s_sram_store_attempts;
  // Changes from here on are newer than what this store holds.
  s_sram_dirty_since = frame;
  duravur_persist_submit(s_sram_writer, g_machine.bus.sram);
  if (!duravur_persist_poll(s_sram_writer)) runner_sram_complete();
}

void runner_sram_shutdown(bool measuring_run, int status_if_lost) {
  // The final store is always tried and its failure always reported.
  s_sram_fail_streak = 0;
  s_sram_shutting_down = true;
  s_sram_final_failed = false;
  if (s_sram_active && !measuring_run) {
    if (sram_content_hash() != s_sram_hash) {
      s_sram_dirty = 1;
      runner_sram_flush();
    } else if (s_sram_dirty) {
      runner_sram_flush();
    }
  }
  runner_sram_complete();
  if (s_sram_writer) duravur_persist_destroy(s_sram_writer);
  s_sram_writer = nullptr;
  // Contents that never reached the disk are lost with the process: the run
  // has failed, and says which file.
  if (s_sram_active && !measuring_run && !s_replay_boot_path[0] && s_sram_dirty) {
    if (!s_sram_final_failed) {
      s_sram_final_failed = true;
      std::snprintf(s_sram_final_reason, sizeof s_sram_final_reason, "store failed");
    }
    std::fprintf(stderr,
                 "[SRAM] the cartridge save was not stored in %s (%s); this run's battery save is lost, and the "
                 "run ends with status %d\n",
                 duravur_shown_text(s_sram_path).c_str(), s_sram_final_reason, status_if_lost);
  } else {
    s_sram_final_failed = false;
  }
}

bool runner_sram_final_store_failed() { return s_sram_final_failed; }

bool runner_sram_active() { return s_sram_active != 0; }
bool runner_sram_dirty() { return s_sram_dirty != 0; }
const char* runner_sram_path() { return s_sram_path; }
const uint8_t* runner_sram_boot_image(size_t* len) {
  if (len) *len = s_sram_boot_len;
  return s_sram_boot_image;
}
bool runner_sram_loaded_at_boot() { return s_sram_loaded_at_boot != 0; }

void runner_sram_set_replay_boot_path(const char* replay_path) {
  std::snprintf(s_replay_boot_path, sizeof s_replay_boot_path, "%s", replay_path ? replay_path : "");
  s_replay_boot_failed = false;
}
bool runner_sram_replay_boot_failed() { return s_replay_boot_failed; }
bool runner_sram_start_failed() { return s_sram_start_failed; }
uint32_t runner_sram_store_attempts() { return s_sram_store_attempts; }
void runner_sram_clear_dirty() { s_sram_dirty = 0; }

void runner_sram_reset_for_tests() {
  if (s_sram_writer) duravur_persist_destroy(s_sram_writer);
  s_sram_writer = nullptr;
  s_sram_active = 0;
  s_sram_path[0] = 0;
  s_sram_dirty = s_sram_io_pending = 0;
  s_sram_hash = 0;
  s_sram_dirty_at = s_sram_dirty_since = 0;
  std::free(s_sram_boot_image);
  s_sram_boot_image = nullptr;
  s_sram_boot_len = 0;
  s_sram_loaded_at_boot = 0;
  s_replay_boot_path[0] = 0;
  s_replay_boot_failed = false;
  s_sram_start_failed = false;
  s_sram_fail_streak = s_sram_retry_at = s_sram_frame = s_sram_store_attempts = 0;
  s_sram_notice_frame = 0;
  s_sram_noticed = s_sram_told_failure = false;
  s_sram_shutting_down = s_sram_final_failed = false;
  s_sram_final_reason[0] = 0;
}
