// Fixture of the rewind-history and save-state screen tests: stand-in
// snapshot and slot-file services, a 320 x 224 frame to present, a fresh
// scratch directory, and the queued save's outcomes (landed, abandoned).
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "state/rewind_capture.h"
#include "state/slot_file.h"
#include "test_snapshot_fixture.h"

namespace rewindfx {

// The test's scratch directory (statefx::scratch_dir), emptied of files.
inline std::string fresh_dir(const char* name) {
  const std::string dir = statefx::scratch_dir(name);
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') unlink((dir + "/" + e->d_name).c_str());
    closedir(d);
  }
  return dir + "/";
}

inline std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

inline void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

inline bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

class Fake : public ::testing::Test {
 public:
  std::string dir;
  std::vector<uint32_t> frame = std::vector<uint32_t>(320 * 224, 0xFF000000u);
  std::vector<uint64_t> captured_ticks;
  size_t snapshot_bytes = 4096;
  bool fail_capture = false, refuse_load = false, refuse_save = false;
  uint32_t loaded_tick = 0;
  int post_resets = 0;
  // The runner's picture (picture service, once installed): kStride pixels a
  // row, `picture_w` x 224 of them shown; and the pictures handed back.
  static constexpr int kStride = 336;
  std::vector<uint32_t> picture_px = std::vector<uint32_t>(size_t(kStride) * 224, 0xFF000000u);
  int picture_w = 320;
  bool no_picture = false;
  struct Restored {
    bool given;
    int width, height;
    std::vector<uint32_t> pixels;
  };
  std::vector<Restored> restored;
  std::string loaded_file, pending;

  static Fake*& current() {
    static Fake* s;
    return s;
  }

  void SetUp() override {
    current() = this;
    dir = fresh_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    g_local_states_services =
        LocalStatesServices{capture, load, post_reset, save_file, load_file, pending_save, nullptr, nullptr};
  }
  void TearDown() override {
    pending.clear();
    duravur_local_states_poll_save(nullptr, 0, 0, 0);
    duravur_local_states_shutdown();
    duravur_local_states_default_services();
    g_state_file_services.rewind_clear = nullptr;
    g_state_file_services.save_finished = nullptr;
    current() = nullptr;
  }

  void setup(int depth, int interval) { ASSERT_EQ(duravur_local_states_setup(dir.c_str(), 1, depth, interval), 1); }
  void paint(uint32_t rgb) {
    for (uint32_t& p : frame) p = 0xFF000000u | rgb;
  }
  void present() { duravur_local_states_note_frame(frame.data(), 320, 320, 224); }

  // Queued saves: the pending path as the slot-file service holds it.
  void queue_save(int slot) { pending = dir + "native_save_" + std::to_string(slot) + ".bin"; }
  // The save lands: a new file is renamed over the slot file and the
  // slot-file service reports it.
  void land_pending_save() {
    const std::string tmp = pending + ".tmp";
    write_file(tmp, {7, 7, 7});
    std::rename(tmp.c_str(), pending.c_str());
    end_pending_save(1);
  }
  // The write fails after the file was touched: the report alone decides.
  void fail_pending_save() {
    write_file(pending, {6, 6});
    end_pending_save(0);
  }
  void abandon_pending_save() { end_pending_save(0); }
  // The request is dropped without any report.
  void drop_pending_save() { pending.clear(); }
  void end_pending_save(int ok) {
    const std::string path = pending;
    pending.clear();
    if (g_state_file_services.save_finished) g_state_file_services.save_finished(path.c_str(), 0, ok);
  }
  void requeue_slot7() { pending = dir + "native_save_7.bin"; }

  static int capture(void*, uint64_t tick, void** buffer, size_t* capacity, size_t* size) {
    Fake* f = current();
    if (f->fail_capture) return 0;
    if (*capacity < f->snapshot_bytes) {
      void* p = std::realloc(*buffer, f->snapshot_bytes);
      if (!p) return 0;
      *buffer = p;
      *capacity = f->snapshot_bytes;
    }
    const uint32_t t = uint32_t(tick);
    std::memcpy(*buffer, &t, 4);
    *size = f->snapshot_bytes;
    f->captured_ticks.push_back(tick);
    return 1;
  }
  static int load(const void* blob, size_t) {
    Fake* f = current();
    if (f->refuse_load) return 0;
    std::memcpy(&f->loaded_tick, blob, 4);
    return 1;
  }
  static void post_reset() { current()->post_resets += 1; }
  static int save_file(const char* path) {
    Fake* f = current();
    if (f->refuse_save) return 0;
    f->pending = path;
    return 1;
  }
  static int load_file(const char* path) {
    Fake* f = current();
    if (f->refuse_load) return 0;
    f->loaded_file = path;
    return 1;
  }
  static const char* pending_save() { return current() ? current()->pending.c_str() : ""; }
  static int picture(const uint32_t** pixels, int* stride, int* width, int* height) {
    Fake* f = current();
    if (f->no_picture) return 0;
    *pixels = f->picture_px.data();
    *stride = kStride;
    *width = f->picture_w;
    *height = 224;
    return 1;
  }
  static void picture_restored(const uint32_t* pixels, int width, int height) {
    Restored r{pixels != nullptr, width, height, {}};
    if (pixels) r.pixels.assign(pixels, pixels + size_t(width) * size_t(height));
    current()->restored.push_back(r);
  }
  void keep_pictures() {
    g_local_states_services.picture = picture;
    g_local_states_services.picture_restored = picture_restored;
  }
  // The runner's picture: every shown pixel `rgb`, the rest of each row
  // another colour.
  void paint_picture(uint32_t rgb) {
    for (int y = 0; y < 224; ++y)
      for (int x = 0; x < kStride; ++x)
        picture_px[size_t(y) * kStride + x] = x < picture_w ? 0xFF000000u | rgb : 0xFFABCDEFu;
  }
};

}  // namespace rewindfx
