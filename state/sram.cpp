// Cartridge RAM persistence. Everything runs on the main thread; only the
// store itself runs on the background writer's worker.
#include "state/sram.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/machine.h"
#include "state/engine_work.h"
#include "state/replay.h"

SramHooks g_sram_hooks;

static DuravurPathResolver s_resolver;
static uint32_t s_sram_active;
static char s_sram_path[512];
static DuravurPersist* s_sram_writer;
static uint32_t s_sram_dirty;
static uint32_t s_sram_io_pending;
static uint64_t s_sram_hash;
static uint32_t s_sram_dirty_at;
static uint8_t* s_sram_boot_image;
static size_t s_sram_boot_len;
static uint32_t s_sram_loaded_at_boot;
static char s_replay_boot_path[1024];
static bool s_replay_boot_failed;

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

// A file of the wrong size is not the cartridge's save: copy it aside once so
// that the first store of the new contents does not destroy it.
static void preserve_foreign_file(const char* path) {
  std::string aside = std::string(path) + ".foreign";
  struct stat st;
  if (stat(aside.c_str(), &st) == 0) return;  // an earlier copy is kept as it is
  FILE* in = std::fopen(path, "rb");
  if (!in) return;
  std::string data;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) data.append(buf, n);
  bool read_ok = !std::ferror(in);
  std::fclose(in);
  if (read_ok && duravur_atomic_file_store(aside.c_str(), data.data(), data.size()))
    std::fprintf(stderr, "[SRAM] kept the mismatched file as %s\n", aside.c_str());
  else
    std::fprintf(stderr, "[SRAM] could not copy the mismatched file aside: %s\n", path);
}

void runner_sram_init_and_load(const char* dump_path) {
  size_t size = sram_len();
  if (size == 0) return;
  s_sram_active = 1;
  char name[260];
  sram_file_name(dump_path ? dump_path : "", name, sizeof name);
  std::snprintf(s_sram_path, sizeof s_sram_path, "%s", duravur_state_resolve(name));

  uint32_t loaded = 0;
  FILE* f = std::fopen(s_sram_path, "rb");
  if (f) {
    long file_size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) file_size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    if (file_size == long(size)) {
      size_t got = std::fread(g_machine.bus.sram, 1, size, f);
      std::fprintf(stderr, "[SRAM] loaded %zu/%zu bytes from %s\n", got, size, s_sram_path);
      loaded = got == size ? 1u : 0u;
      std::fclose(f);
    } else {
      std::fclose(f);
      std::fprintf(stderr,
                   "[SRAM] IGNORING %s \xE2\x80\x94 file %ld B != cart SRAM %zu B (truncated/oversized/foreign); "
                   "starting fresh\n",
                   s_sram_path, file_size, size);
      preserve_foreign_file(s_sram_path);
    }
  } else {
    std::fprintf(stderr, "[SRAM] no save file yet (%s) \xE2\x80\x94 starting fresh\n", s_sram_path);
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

static void drop_failed_writer() {
  duravur_persist_destroy(s_sram_writer);
  s_sram_writer = nullptr;
  s_sram_io_pending = 0;
  s_sram_dirty = 1;
  std::fprintf(stderr, "[SRAM] atomic flush failed; previous save retained, retry pending: %s\n", s_sram_path);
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
  std::fprintf(stderr, "[SRAM] flushed %zu bytes to %s\n", len, path);
}

void runner_sram_flush() {
  if (s_replay_boot_path[0]) return;  // a played-back replay never writes the file
  if (s_sram_writer && s_sram_io_pending) {
    duravur_worker_wait_idle(s_sram_writer->worker);
    if (!duravur_persist_poll(s_sram_writer)) drop_failed_writer();
  }
  if (!s_sram_active) return;
  size_t n = sram_len();
  if (!duravur_atomic_file_store(s_sram_path, g_machine.bus.sram, n)) {
    std::fprintf(stderr, "[SRAM] atomic flush failed: %s\n", s_sram_path);
    return;
  }
  s_sram_dirty = 0;
  runner_sram_writer_init();
  if (g_sram_hooks.replay_note_stored) g_sram_hooks.replay_note_stored();
  std::fprintf(stderr, "[SRAM] flushed %zu bytes to %s\n", n, s_sram_path);
}

void runner_sram_note_frame(uint32_t frame) {
  if (!s_sram_active || s_replay_boot_path[0]) return;
  uint64_t h = sram_content_hash();
  if (h != s_sram_hash) {
    s_sram_hash = h;
    s_sram_dirty = 1;
    s_sram_dirty_at = frame;
    return;
  }
  if (!s_sram_dirty || frame - s_sram_dirty_at < 30) return;
  if (!s_sram_writer) {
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
  duravur_persist_submit(s_sram_writer, g_machine.bus.sram);
  if (!duravur_persist_poll(s_sram_writer)) runner_sram_complete();
}

void runner_sram_shutdown(bool measuring_run) {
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
}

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
void runner_sram_clear_dirty() { s_sram_dirty = 0; }

void runner_sram_reset_for_tests() {
  if (s_sram_writer) duravur_persist_destroy(s_sram_writer);
  s_sram_writer = nullptr;
  s_sram_active = 0;
  s_sram_path[0] = 0;
  s_sram_dirty = s_sram_io_pending = 0;
  s_sram_hash = 0;
  s_sram_dirty_at = 0;
  std::free(s_sram_boot_image);
  s_sram_boot_image = nullptr;
  s_sram_boot_len = 0;
  s_sram_loaded_at_boot = 0;
  s_replay_boot_path[0] = 0;
  s_replay_boot_failed = false;
}
