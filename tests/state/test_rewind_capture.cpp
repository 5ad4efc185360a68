// Rewind history and slot thumbnails with stand-in snapshot services:
// thumbnail geometry and sampling, thumbnail files, set-up limits, capture
// cadence, the 128 MiB budget, jumping back, slot loads and saves, and the
// thumbnail of a queued save written only once the save has landed.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "state/rewind_capture.h"
#include "state/slot_file.h"
#include "test_rewind_fixture.h"

namespace {

using rewindfx::Fake;

std::vector<uint32_t> gradient(int w, int h, int stride) {
  std::vector<uint32_t> px(size_t(stride) * h, 0xDEADBEEF);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[size_t(y) * stride + x] = uint32_t(y) << 12 | uint32_t(x);  // alpha 0
  return px;
}

}  // namespace

TEST(RewindThumb, GeometryTable) {
  struct Case {
    int w, h, x, y, tw, th;
  } cases[] = {
      {320, 224, 0, 0, 128, 89},   // 224 * 128 / 320 = 89, row (90 - 89) / 2 = 0
      {256, 224, 13, 0, 102, 90},  // 112 rows would be taller than 90
      {128, 90, 0, 0, 128, 90},    {1000, 2, 0, 44, 128, 1},  // at least one row
      {2, 1000, 63, 0, 1, 90},                                 // at least one column
      {320, 448, 32, 0, 64, 90},
  };
  for (const Case& c : cases) {
    int x, y, w, h;
    duravur_thumb_geometry(c.w, c.h, &x, &y, &w, &h);
    EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{c.x, c.y, c.tw, c.th})) << c.w << "x" << c.h;
  }
}

TEST(RewindThumb, NearestNeighbourOpaqueLetterbox) {
  std::vector<uint32_t> px = gradient(256, 224, 300);
  std::vector<uint32_t> t(kThumbPixels, 0);
  ASSERT_EQ(duravur_thumb_make(px.data(), 300, 256, 224, t.data()), 1);
  // Columns 0-12 and 115-127 are the black bars; the picture is opaque.
  for (int y = 0; y < kThumbH; ++y) {
    EXPECT_EQ(t[y * kThumbW + 12], 0xFF000000u);
    EXPECT_EQ(t[y * kThumbW + 115], 0xFF000000u);
  }
  // Picture pixel (r, c) samples source row r * 224 / 90, column c * 256 / 102.
  for (int r : {0, 1, 45, 89})
    for (int c : {0, 1, 50, 101})
      EXPECT_EQ(t[r * kThumbW + 13 + c], 0xFF000000u | uint32_t(r * 224 / 90) << 12 | uint32_t(c * 256 / 102));

  std::vector<uint32_t> before = t;
  EXPECT_EQ(duravur_thumb_make(nullptr, 320, 320, 224, t.data()), 0);
  EXPECT_EQ(duravur_thumb_make(px.data(), 200, 256, 224, t.data()), 0);  // width beyond stride
  EXPECT_EQ(duravur_thumb_make(px.data(), 300, 0, 224, t.data()), 0);
  EXPECT_EQ(duravur_thumb_make(px.data(), 300, 256, 0, t.data()), 0);
  EXPECT_EQ(t, before);
}

TEST(RewindThumb, FilesRoundTripAndDamagedOnesAreIgnored) {
  const std::string dir = rewindfx::fresh_dir("thumb_files");
  std::vector<uint32_t> t(kThumbPixels);
  for (int i = 0; i < kThumbPixels; ++i) t[i] = 0xFF000000u | uint32_t(i * 2654435761u);
  const std::string path = dir + "a.thumb";
  ASSERT_EQ(duravur_thumb_write(path.c_str(), t.data()), 1);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(size_t(st.st_size), kThumbFileSize);
  std::vector<uint8_t> bytes = rewindfx::read_file(path);
  EXPECT_EQ(std::memcmp(bytes.data(), "GTHUMB1\0", 8), 0);
  EXPECT_EQ(bytes[8], uint8_t(t[0]));  // little-endian pixels
  EXPECT_EQ(bytes[11], uint8_t(t[0] >> 24));

  std::vector<uint32_t> back(kThumbPixels, 0);
  ASSERT_EQ(duravur_thumb_read(path.c_str(), back.data()), 1);
  EXPECT_EQ(back, t);

  struct Damage {
    const char* what;
    size_t size;
    size_t flip;  // byte XORed with 1 (beyond size: none)
  } damages[] = {{"46,087 bytes", kThumbFileSize - 1, ~size_t(0)},
                 {"magic", kThumbFileSize, 3},
                 {"magic NUL", kThumbFileSize, 7},
                 {"header only", 8, ~size_t(0)}};
  for (const Damage& d : damages) {
    std::vector<uint8_t> b(bytes.begin(), bytes.begin() + d.size);
    if (d.flip < b.size()) b[d.flip] ^= 1;
    rewindfx::write_file(path, b);
    EXPECT_EQ(duravur_thumb_read(path.c_str(), back.data()), 0) << d.what;
  }
  EXPECT_EQ(duravur_thumb_read((dir + "missing").c_str(), back.data()), 0);
}

TEST_F(Fake, SetupClampsAndCanStayOff) {
  struct Case {
    int enabled, depth, interval, want_depth, want_interval;
  } cases[] = {{1, 1000, 6, 240, 6}, {1, 2, 0, 4, 1}, {1, 60, 99, 60, 60}, {0, 60, 6, 0, 6}};
  for (const Case& c : cases) {
    int on = duravur_local_states_setup(dir.c_str(), c.enabled, c.depth, c.interval);
    EXPECT_EQ(on, c.enabled);
    EXPECT_EQ(g_local_states.depth, c.want_depth);
    EXPECT_EQ(g_local_states.interval, c.want_interval);
    EXPECT_EQ(rbe_snap_ring_depth(g_local_states.ring), uint32_t(c.want_depth));
  }
  duravur_local_states_shutdown();
  EXPECT_EQ(g_local_states.ring, nullptr);
  EXPECT_EQ(g_local_states.meta, nullptr);
  duravur_local_states_shutdown();  // twice is fine
}

TEST_F(Fake, CaptureCadenceAndScreensPauseIt) {
  setup(10, 3);
  for (int f = 1; f <= 9; ++f) present();
  EXPECT_EQ(g_local_states.entries, 3);
  EXPECT_EQ(g_local_states.tick, 3u);
  EXPECT_EQ(captured_ticks, (std::vector<uint64_t>{1, 2, 3}));

  // Frames presented while a screen is open do not count.
  g_local_states.mode = kLocalStatesSlots;
  for (int f = 0; f < 5; ++f) present();
  g_local_states.mode = kLocalStatesClosed;
  EXPECT_EQ(g_local_states.entries, 3);
  present();
  present();
  EXPECT_EQ(g_local_states.entries, 3);
  present();
  EXPECT_EQ(g_local_states.entries, 4);

  // Invalid frames are ignored and do not count either.
  duravur_local_states_note_frame(nullptr, 320, 320, 224);
  duravur_local_states_note_frame(frame.data(), 100, 320, 224);
  EXPECT_EQ(g_local_states.cadence, 0);

  // A failed capture skips the frame; the tick stays.
  fail_capture = true;
  for (int f = 0; f < 3; ++f) present();
  EXPECT_EQ(g_local_states.tick, 4u);
  EXPECT_EQ(g_local_states.cadence, 0);
  fail_capture = false;

  // The history's bytes: the snapshots.
  EXPECT_EQ(g_local_states.history_bytes, 4u * snapshot_bytes);
  EXPECT_EQ(rbe_snap_ring_count(g_local_states.ring), 4u);
}

TEST_F(Fake, EntriesCarryTicksAndThumbnails) {
  setup(4, 1);
  for (int f = 1; f <= 6; ++f) {
    paint(uint32_t(f));
    present();
  }
  EXPECT_EQ(g_local_states.entries, 4);  // the ring's depth
  for (int back = 0; back < 4; ++back) {
    const RewindMeta* m = duravur_local_states_entry(back);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->tick, uint32_t(6 - back));
    EXPECT_EQ(m->thumb[45 * kThumbW + 64], 0xFF000000u | uint32_t(6 - back));
    EXPECT_TRUE(rbe_snap_ring_has(g_local_states.ring, m->tick));
  }
  EXPECT_EQ(duravur_local_states_entry(4), nullptr);
  EXPECT_EQ(duravur_local_states_entry(-1), nullptr);
  EXPECT_FALSE(rbe_snap_ring_has(g_local_states.ring, 2));
}

TEST_F(Fake, BudgetDropsOldestEntries) {
  setup(10, 1);
  snapshot_bytes = 40u << 20;  // 40 MiB each: three fit in 128 MiB with the array
  for (int f = 1; f <= 6; ++f) present();
  EXPECT_EQ(g_local_states.entries, 3);
  EXPECT_EQ(rbe_snap_ring_count(g_local_states.ring), 3u);
  EXPECT_EQ(g_local_states.history_bytes, 3ull * (40u << 20));
  EXPECT_EQ(duravur_local_states_entry(2)->tick, 4u);
  EXPECT_FALSE(rbe_snap_ring_has(g_local_states.ring, 3));
  // One entry always stays, however large.
  snapshot_bytes = 200u << 20;
  present();
  EXPECT_EQ(g_local_states.entries, 1);
  EXPECT_EQ(g_local_states.history_bytes, uint64_t(200u) << 20);
}

TEST_F(Fake, RewindAcceptTruncatesHistory) {
  setup(10, 1);
  EXPECT_EQ(duravur_local_states_open_rewind(), 0);  // no history
  present();
  EXPECT_EQ(duravur_local_states_open_rewind(), 0);  // one entry is not enough
  for (int f = 2; f <= 8; ++f) present();
  ASSERT_EQ(duravur_local_states_open_rewind(), 1);
  EXPECT_EQ(duravur_local_states_open_rewind(), 0);  // already open
  EXPECT_EQ(g_local_states.mode, kLocalStatesRewind);
  EXPECT_EQ(g_local_states.selected, 0);

  // A refused load changes nothing.
  g_local_states.selected = 5;
  refuse_load = true;
  EXPECT_EQ(duravur_local_states_accept(), 0);
  EXPECT_EQ(g_local_states.entries, 8);
  EXPECT_EQ(g_local_states.mode, kLocalStatesRewind);
  refuse_load = false;

  ASSERT_EQ(duravur_local_states_accept(), 1);
  EXPECT_EQ(loaded_tick, 3u);  // 5 captures back from tick 8
  EXPECT_EQ(post_resets, 1);
  EXPECT_EQ(g_local_states.mode, kLocalStatesClosed);
  EXPECT_EQ(g_local_states.selected, 0);
  EXPECT_EQ(g_local_states.entries, 3);
  EXPECT_EQ(g_local_states.tick, 3u);
  EXPECT_EQ(rbe_snap_ring_count(g_local_states.ring), 3u);
  for (uint32_t t = 4; t <= 8; ++t) EXPECT_FALSE(rbe_snap_ring_has(g_local_states.ring, t));
  EXPECT_EQ(g_local_states.history_bytes, 3u * snapshot_bytes);

  // The next capture follows the restored tick.
  present();
  EXPECT_EQ(g_local_states.tick, 4u);
  EXPECT_EQ(duravur_local_states_entry(0)->tick, 4u);
  EXPECT_EQ(duravur_local_states_entry(1)->tick, 3u);
  EXPECT_EQ(g_local_states.entries, 4);

  // Out-of-range selection or a closed screen: nothing.
  ASSERT_EQ(duravur_local_states_open_rewind(), 1);
  g_local_states.selected = 4;
  EXPECT_EQ(duravur_local_states_accept(), 0);
  duravur_local_states_close();
  EXPECT_EQ(duravur_local_states_accept(), 0);
}

// Each capture keeps the picture the runner shows for its frame (the
// snapshot holds none), counted in the budget; a jump back hands the chosen
// moment's picture to the runner, or says it has none.
TEST_F(Fake, JumpsBackHandBackTheMomentsPicture) {
  const uint64_t kept = sizeof(RewindPicture) + 320u * 224u * 4u, narrow = sizeof(RewindPicture) + 256u * 224u * 4u;
  // Eight captures of the colours 1 to 8: the seventh of a narrower picture,
  // the eighth without one.
  auto capture_eight = [&] {
    setup(10, 1);
    keep_pictures();
    for (int f = 1; f <= 8; ++f) {
      picture_w = f == 7 ? 256 : 320;
      no_picture = f == 8;
      paint_picture(uint32_t(f));
      present();
    }
    no_picture = false;
  };
  capture_eight();
  EXPECT_EQ(g_local_states.history_bytes, 8 * snapshot_bytes + 6 * kept + narrow);
  const struct {
    const char* what;
    int back;
    int width;          // of the picture handed back (0: none)
    uint64_t history;   // the history's bytes after the jump
  } cases[] = {
      {"the newest, captured without a picture", 0, 0, 8 * snapshot_bytes + 6 * kept + narrow},
      {"one back, a narrower picture", 1, 256, 7 * snapshot_bytes + 6 * kept + narrow},
      {"five back", 5, 320, 3 * snapshot_bytes + 3 * kept},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    capture_eight();
    restored.clear();
    ASSERT_EQ(duravur_local_states_open_rewind(), 1);
    g_local_states.selected = c.back;
    ASSERT_EQ(duravur_local_states_accept(), 1);
    const uint32_t moment = uint32_t(8 - c.back);
    EXPECT_EQ(loaded_tick, moment);
    EXPECT_EQ(g_local_states.history_bytes, c.history);
    ASSERT_EQ(restored.size(), 1u);
    EXPECT_EQ(restored[0].given, c.width != 0);
    if (!c.width) continue;
    EXPECT_EQ(restored[0].width, c.width);
    EXPECT_EQ(restored[0].height, 224);
    EXPECT_EQ(restored[0].pixels, std::vector<uint32_t>(size_t(c.width) * 224, 0xFF000000u | moment));
  }
  // Without the picture service a capture keeps none, and the jump hands
  // none back.
  g_local_states_services.picture = nullptr;
  setup(10, 1);
  for (int f = 1; f <= 3; ++f) present();
  EXPECT_EQ(g_local_states.history_bytes, 3 * snapshot_bytes);
  restored.clear();
  ASSERT_EQ(duravur_local_states_open_rewind(), 1);
  g_local_states.selected = 1;
  ASSERT_EQ(duravur_local_states_accept(), 1);
  ASSERT_EQ(restored.size(), 1u);
  EXPECT_FALSE(restored[0].given);
}

// The rewind browser that cannot open says why, in the notice and on
// standard error; an open screen is no refusal to be told.
TEST_F(Fake, RefusedRewindSaysWhy) {
  struct {
    const char* what;
    int enabled;
    int frames;  // presented before the request
    int opens;
    const char* notice;
    std::string err;
  } cases[] = {
      {"rewind off", 0, 5, 0, "REWIND IS OFF", "[rewind] nothing to rewind: rewind is off\n"},
      {"no snapshot yet", 1, 0, 0, "NOTHING TO REWIND YET",
       "[rewind] nothing to rewind yet: 0 snapshot(s) taken, 2 needed\n"},
      {"one snapshot", 1, 1, 0, "NOTHING TO REWIND YET",
       "[rewind] nothing to rewind yet: 1 snapshot(s) taken, 2 needed\n"},
      {"two snapshots", 1, 2, 1, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    duravur_local_states_setup(dir.c_str(), c.enabled, 10, 1);
    for (int f = 0; f < c.frames; ++f) present();
    runner_state_notice("");
    testing::internal::CaptureStderr();
    EXPECT_EQ(duravur_local_states_open_rewind(), c.opens);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
    EXPECT_STREQ(s_state_notice, c.notice);
  }
  // Already open: refused without a word.
  testing::internal::CaptureStderr();
  EXPECT_EQ(duravur_local_states_open_rewind(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_STREQ(s_state_notice, "");
  duravur_local_states_close();
}

// A thumbnail that cannot be written takes the previous save's picture away
// (the slot then shows none) and says so once; the next save that can write
// its thumbnail shows it again.
TEST_F(Fake, UnwritableThumbnailRemovesThePreviousPicture) {
  setup(10, 1);
  const std::string slot4 = dir + "native_save_4.bin";
  const std::string thumb = slot4 + ".thumb";
  rewindfx::write_file(slot4, {9, 9});
  std::vector<uint32_t> old(kThumbPixels, 0xFFABCDEF);
  ASSERT_EQ(duravur_thumb_write(thumb.c_str(), old.data()), 1);
  paint(0x226688);
  present();
  queue_save(4);
  duravur_local_states_slot_saved(4);
  land_pending_save();
  testing::internal::CaptureStderr();
  {
    // Files may not grow past 4 KiB: the 46,088-byte thumbnail cannot be
    // written (a write past the limit fails instead of raising a signal).
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    void (*old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    present();
    present();  // said once, not again on the next frame
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "[SAVE] slot 4 thumbnail not written: " + thumb +
                     " (write failed: File too large; previous file kept); the slot shows no picture\n");
  EXPECT_FALSE(rewindfx::exists(thumb));
  duravur_local_states_open_slots();
  EXPECT_EQ(g_local_states.slot_exists[3], 1);
  EXPECT_EQ(g_local_states.slot_has_thumb[3], 0);
  duravur_local_states_close();
  // Writable again: the next landed save has its picture.
  queue_save(4);
  duravur_local_states_slot_saved(4);
  land_pending_save();
  testing::internal::CaptureStderr();
  present();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  std::vector<uint32_t> t(kThumbPixels);
  ASSERT_EQ(duravur_thumb_read(thumb.c_str(), t.data()), 1);
  EXPECT_EQ(t[45 * kThumbW + 64], 0xFF226688u);
}

TEST_F(Fake, StateFileLoadEmptiesHistory) {
  setup(10, 1);
  for (int f = 1; f <= 5; ++f) present();
  ASSERT_NE(g_state_file_services.rewind_clear, nullptr);
  g_state_file_services.rewind_clear();
  EXPECT_EQ(g_local_states.entries, 0);
  EXPECT_EQ(g_local_states.tick, 0u);
  EXPECT_EQ(g_local_states.history_bytes, 0u);
  EXPECT_EQ(rbe_snap_ring_count(g_local_states.ring), 0u);
  present();
  EXPECT_EQ(g_local_states.tick, 1u);
}

TEST_F(Fake, SlotScreenLoadsAndReportsFailures) {
  setup(10, 1);
  rewindfx::write_file(dir + "native_save_3.bin", {1, 2, 3});
  rewindfx::write_file(dir + "native_save_5.bin", {1});
  std::vector<uint32_t> t(kThumbPixels, 0xFF123456);
  duravur_thumb_write((dir + "native_save_5.bin.thumb").c_str(), t.data());
  duravur_thumb_write((dir + "native_save_6.bin.thumb").c_str(), t.data());  // no state file

  duravur_local_states_open_slots();
  EXPECT_EQ(g_local_states.mode, kLocalStatesSlots);
  EXPECT_EQ((std::vector<int>(g_local_states.slot_exists, g_local_states.slot_exists + 9)),
            (std::vector<int>{0, 0, 1, 0, 1, 0, 0, 0, 0}));
  EXPECT_EQ((std::vector<int>(g_local_states.slot_has_thumb, g_local_states.slot_has_thumb + 9)),
            (std::vector<int>{0, 0, 0, 0, 1, 1, 0, 0, 0}));
  EXPECT_EQ(g_local_states.slot_thumb[4][100], 0xFF123456u);

  g_local_states.selected = 0;  // empty slot: nothing is loaded, and the screen says why
  testing::internal::CaptureStderr();
  EXPECT_EQ(duravur_local_states_accept(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[LOAD] nothing to load: slot 1 is empty (" + dir + "native_save_1.bin)\n");
  EXPECT_STREQ(g_local_states.status, "SLOT 1 IS EMPTY");
  EXPECT_EQ(loaded_file, "");
  EXPECT_EQ(g_local_states.mode, kLocalStatesSlots);
  g_local_states.selected = 4;
  refuse_load = true;
  EXPECT_EQ(duravur_local_states_accept(), 0);
  EXPECT_STREQ(g_local_states.status, "LOAD FAILED");
  EXPECT_EQ(g_local_states.mode, kLocalStatesSlots);
  refuse_load = false;
  g_local_states.selected = 2;
  EXPECT_EQ(duravur_local_states_accept(), 1);
  EXPECT_EQ(loaded_file, dir + "native_save_3.bin");
  EXPECT_EQ(g_local_states.mode, kLocalStatesClosed);

  // A refused save request.
  duravur_local_states_open_slots();
  refuse_save = true;
  duravur_local_states_save();
  EXPECT_STREQ(g_local_states.status, "SAVE FAILED");
  EXPECT_EQ(duravur_local_states_queued_slot(), 0);
}

// The thumbnail of a queued save appears only when the slot file is replaced.
TEST_F(Fake, QueuedSaveThumbnailWaitsForTheSaveToLand) {
  setup(10, 1);
  const std::string slot4 = dir + "native_save_4.bin";
  const std::string thumb4 = slot4 + ".thumb";
  paint(0x111111);
  present();
  duravur_local_states_open_slots();
  g_local_states.selected = 3;
  duravur_local_states_save();
  EXPECT_STREQ(g_local_states.status, "SLOT 4 SAVE QUEUED");
  EXPECT_EQ(duravur_local_states_queued_slot(), 4);
  EXPECT_FALSE(rewindfx::exists(thumb4));
  duravur_local_states_close();

  // Frames pass while the save waits: no thumbnail.
  paint(0x222222);
  present();
  present();
  EXPECT_FALSE(rewindfx::exists(thumb4));
  // Reopened meanwhile, the screen still says so.
  duravur_local_states_open_slots();
  EXPECT_STREQ(g_local_states.status, "SLOT 4 SAVE QUEUED");
  duravur_local_states_close();

  // The save lands during the next frame; its picture becomes the thumbnail.
  paint(0x333333);
  land_pending_save();
  present();
  EXPECT_EQ(duravur_local_states_queued_slot(), 0);
  std::vector<uint32_t> t(kThumbPixels);
  ASSERT_EQ(duravur_thumb_read(thumb4.c_str(), t.data()), 1);
  EXPECT_EQ(t[45 * kThumbW + 64], 0xFF333333u);
  EXPECT_EQ(g_local_states.slot_exists[3], 1);
  EXPECT_EQ(g_local_states.slot_has_thumb[3], 1);
  duravur_local_states_open_slots();
  EXPECT_STREQ(g_local_states.status, "");
  duravur_local_states_close();
}

TEST_F(Fake, AbandonedOrReplacedSavesWriteNoThumbnail) {
  setup(10, 1);
  // An existing slot 2 with its old thumbnail.
  const std::string slot2 = dir + "native_save_2.bin";
  rewindfx::write_file(slot2, {9, 9});
  std::vector<uint32_t> old(kThumbPixels, 0xFFABCDEF);
  duravur_thumb_write((slot2 + ".thumb").c_str(), old.data());

  struct Case {
    const char* what;
    void (Fake::*end)();
  } cases[] = {{"given up at no boundary", &Fake::abandon_pending_save},
               {"failed write over a changed file", &Fake::fail_pending_save},
               {"dropped without a report", &Fake::drop_pending_save},
               {"replaced by a slot 7 request", &Fake::requeue_slot7}};
  for (const Case& c : cases) {
    paint(0x444444);
    present();
    queue_save(2);
    duravur_local_states_slot_saved(2);
    EXPECT_EQ(duravur_local_states_queued_slot(), 2) << c.what;
    (this->*c.end)();
    present();
    std::vector<uint32_t> t(kThumbPixels);
    ASSERT_EQ(duravur_thumb_read((slot2 + ".thumb").c_str(), t.data()), 1) << c.what;
    EXPECT_EQ(t[0], 0xFFABCDEFu) << c.what;
    pending.clear();
  }
  EXPECT_FALSE(rewindfx::exists(dir + "native_save_7.bin.thumb"));

  // A file that changes with no landing report is not taken for a landed save.
  queue_save(2);
  duravur_local_states_slot_saved(2);
  rewindfx::write_file(slot2, {5, 5, 5, 5});
  present();
  EXPECT_EQ(duravur_local_states_queued_slot(), 2);
  // A report for another file leaves the queued save waiting.
  g_state_file_services.save_finished((dir + "native_save_8.bin").c_str(), 8, 1);
  present();
  EXPECT_EQ(duravur_local_states_queued_slot(), 2);
  abandon_pending_save();
  present();
  EXPECT_EQ(duravur_local_states_queued_slot(), 0);

  // Over an existing file, a landed save does replace the thumbnail.
  queue_save(2);
  duravur_local_states_slot_saved(2);
  land_pending_save();
  duravur_local_states_poll_save(nullptr, 0, 0, 0);  // no picture: the newest capture
  std::vector<uint32_t> t(kThumbPixels);
  ASSERT_EQ(duravur_thumb_read((slot2 + ".thumb").c_str(), t.data()), 1);
  EXPECT_EQ(t[45 * kThumbW + 64], 0xFF444444u);
}
