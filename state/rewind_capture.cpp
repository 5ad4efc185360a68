// Rewind history and save-state slot thumbnails (see rewind_capture.h).
#include "state/rewind_capture.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/game_record.h"
#include "runtime/host_file.h"
#include "state/engine_work.h"
#include "state/slot_file.h"
#include "state/snapshot.h"

// meta is a circular array of depth entries: head is the next one to write and entries says how
// many before it are valid. The ring holds the matching blob for each valid entry under that
// entry's tick, so the two must be changed together.
LocalStates g_local_states;
// Setup fills in the defaults only when capture is null, so a caller with its own services has to
// set them, capture included, before setup.
LocalStatesServices g_local_states_services;

namespace {

void post_reset_default() {
  if (g_game_spec.post_reset) g_game_spec.post_reset();
}
const char* pending_default() { return host_state_pending; }

// The queued slot save whose thumbnail waits for the save to land.
// The slot-file service reports how it ended (save_finished).
struct QueuedThumb {
  int slot;  // 0: none
  char path[kStatePathMax];
  bool finished;  // the service reported the end of this save
  bool landed;    // ... and the file was written
};
// Only one save can wait at a time; queueing another forgets the earlier one's thumbnail.
QueuedThumb s_queued;

constexpr uint64_t kMetaBytes = sizeof(RewindMeta);

uint64_t meta_array_bytes() { return uint64_t(g_local_states.depth) * kMetaBytes; }

// The % of a negative number is negative or zero in C++, hence the second step: wrap(-1, 40) is
// (-1 + 40) % 40 = 39. A size of 0 gives 0 instead of a division by zero.
int wrap(int i, int n) { return n > 0 ? ((i % n) + n) % n : 0; }

// Index of the entry `back` captures back from the newest.
int entry_index(int back) { return wrap(g_local_states.head - 1 - back, g_local_states.depth); }

// The entry's sizes must already be counted in history_bytes. They are set to 0 here, so emptying
// an entry twice subtracts nothing the second time. The blob in the ring is not touched; callers
// drop it themselves.
void empty_entry(RewindMeta& m) {
  LocalStates& L = g_local_states;
  L.history_bytes -= m.snapshot_size + m.presentation_size;
  std::free(m.presentation);
  m.presentation = nullptr;
  m.presentation_size = 0;
  m.snapshot_size = 0;
  m.tick = 0;
}

// Keeps the picture the runner hands over for the capture in m (its old copy
// is reused when the size matches); m keeps none when there is no picture or
// no memory for it.
void keep_picture(RewindMeta& m) {
  // This changes presentation_size but not history_bytes; duravur_local_states_note_frame settles
  // the total afterwards.
  const LocalStatesServices& S = g_local_states_services;
  const uint32_t* pixels = nullptr;
  int stride = 0, width = 0, height = 0;
  if (!S.picture || !S.picture(&pixels, &stride, &width, &height) || !pixels || width <= 0 || width > stride ||
      height <= 0) {
    std::free(m.presentation);
    m.presentation = nullptr;
    m.presentation_size = 0;
    return;
  }
  // A RewindPicture header is followed directly by the pixels without row padding: 320 x 224 takes
  // the header plus 286720 bytes.
  const uint64_t size = sizeof(RewindPicture) + uint64_t(width) * uint64_t(height) * 4;
  if (!m.presentation || m.presentation_size != size) {
    std::free(m.presentation);
    m.presentation = std::malloc(size_t(size));
    // The size is 0 when the allocation fails, so the byte total never counts a picture that is
    // not there.
    m.presentation_size = m.presentation ? size : 0;
    if (!m.presentation) return;
  }
  RewindPicture* p = static_cast<RewindPicture*>(m.presentation);
  p->width = width;
  p->height = height;
  uint32_t* out = reinterpret_cast<uint32_t*>(p + 1);
  // Rows are copied one by one to leave out the stride's padding: with stride 512 and width 320,
  // row 2 is read from pixel 1024 and written at pixel 640.
  for (int r = 0; r < height; ++r)
    std::memcpy(out + size_t(r) * size_t(width), pixels + size_t(r) * size_t(stride), size_t(width) * 4);
}

void set_status(const char* fmt, int n) { std::snprintf(g_local_states.status, sizeof g_local_states.status, fmt, n); }

// Has to run after the save was requested, because the path to wait for is read from the pending
// save. Without a pending path nothing is queued, and an earlier waiting save is forgotten too.
void queue_thumb(int slot) {
  QueuedThumb& q = s_queued;
  q = QueuedThumb{};
  const char* pending = g_local_states_services.pending_save ? g_local_states_services.pending_save() : "";
  if (slot < 1 || slot > kSlotCount || !pending || !*pending) return;
  std::snprintf(q.path, sizeof q.path, "%s", pending);
  q.slot = slot;
}

}  // namespace

void duravur_local_states_default_services() {
  // The last two services, for pictures, stay null: entries then keep no picture and a rewind
  // hands none back.
  g_local_states_services = LocalStatesServices{duravur_rb_capture,     duravur_rb_load,
                                                post_reset_default,     runner_save_state_file,
                                                runner_load_state_file, pending_default,
                                                nullptr,                nullptr};
}

// ---------------------------------------------------------------- thumbnails

void duravur_thumb_geometry(int width, int height, int* x, int* y, int* w, int* h) {
  // f is the height the picture gets at full thumbnail width. If that is too tall, the height is
  // fixed at kThumbH and the width follows from it. The spare space is split evenly on both sides,
  // and neither side shrinks below 1. Width and height must be positive, since both serve as
  // divisors.
  const int64_t f = int64_t(height) * kThumbW / width;
  if (f > kThumbH) {
    int64_t cw = int64_t(width) * kThumbH / height;
    *w = int(cw < 1 ? 1 : cw);
    *h = kThumbH;
    *x = (kThumbW - *w) / 2;
    *y = 0;
  } else {
    *w = kThumbW;
    *h = int(f < 1 ? 1 : f);
    *x = 0;
    *y = (kThumbH - *h) / 2;
  }
}

int duravur_thumb_make(const uint32_t* pixels, int stride, int width, int height, uint32_t* out) {
  if (!pixels || !out || width <= 0 || width > stride || height <= 0) return 0;
  int x0, y0, w, h;
  duravur_thumb_geometry(width, height, &x0, &y0, &w, &h);
  // Opaque black first, so the bars beside or above a picture of another shape are defined.
  for (int i = 0; i < kThumbPixels; ++i) out[i] = 0xFF000000u;
  for (int r = 0; r < h; ++r) {
    // Nearest-pixel scaling: with height 224 and h 112, row 3 reads source row 3 * 224 / 112 = 6.
    // As r is below h, the source row stays below height.
    const uint32_t* src = pixels + size_t(int64_t(r) * height / h) * size_t(stride);
    uint32_t* dst = out + (y0 + r) * kThumbW + x0;
    for (int c = 0; c < w; ++c) dst[c] = src[int64_t(c) * width / w] | 0xFF000000u;
  }
  return 1;
}

int duravur_thumb_write(const char* path, const uint32_t* thumb) {
  // The buffer is static and shared by all calls, so only one thread at a time may write
  // thumbnails.
  static uint8_t s_file[kThumbFileSize];
  std::memcpy(s_file, kThumbMagic, 8);
  for (int i = 0; i < kThumbPixels; ++i) rb_put32(s_file + 8 + 4 * i, thumb[i]);
  return duravur_atomic_file_store(path, s_file, sizeof s_file);
}

int duravur_thumb_read(const char* path, uint32_t* out) {
  static uint8_t s_file[kThumbFileSize];
  FILE* f = duravur_open_regular_file(path, nullptr, 0);  // never waits on a FIFO
  if (!f) return 0;
  const size_t n = std::fread(s_file, 1, sizeof s_file, f);
  std::fclose(f);
  // A short file or a wrong magic is refused before out is written, so the caller's old pixels
  // stay.
  if (n != sizeof s_file || std::memcmp(s_file, kThumbMagic, 8) != 0) return 0;
  for (int i = 0; i < kThumbPixels; ++i) out[i] = rb_get32(s_file + 8 + 4 * i);
  return 1;
}

// slot counts from 1. dir goes straight before the name with no separator added, so slot 2 with
// thumb gives dir followed by native_save_2.bin.thumb.
void duravur_local_states_slot_path(int slot, bool thumb, char* out, size_t out_size) {
  std::snprintf(out, out_size, "%snative_save_%d.bin%s", g_local_states.dir, slot, thumb ? ".thumb" : "");
}

// Rereads the disk for every slot. The arrays count from 0, so slot 1 is at index 0. An unreadable
// thumbnail leaves old pixels in slot_thumb, and only slot_has_thumb says whether they count.
void refresh_slots() {
  LocalStates& L = g_local_states;
  char path[sizeof L.dir + 64];
  for (int n = 0; n < kSlotCount; ++n) {
    duravur_local_states_slot_path(n + 1, false, path, sizeof path);
    FILE* f = duravur_open_regular_file(path, nullptr, 0);
    L.slot_exists[n] = f ? 1 : 0;
    if (f) std::fclose(f);
    duravur_local_states_slot_path(n + 1, true, path, sizeof path);
    L.slot_has_thumb[n] = uint8_t(duravur_thumb_read(path, L.slot_thumb[n]));
  }
}

// ---------------------------------------------------------------- set-up

int duravur_local_states_setup(const char* dir, int enabled, int depth, int interval) {
  // Ends an earlier setup first, so its ring and entries are freed and every counter starts at 0.
  duravur_local_states_shutdown();
  if (!g_local_states_services.capture) duravur_local_states_default_services();
  LocalStates& L = g_local_states;
  std::snprintf(L.dir, sizeof L.dir, "%s", dir ? dir : "");
  // The hooks are set before the enabled test, so slot saves get their thumbnails with rewind off
  // as well. Clearing the history then works on a null ring and null meta.
  g_state_file_services.rewind_clear = duravur_local_states_clear_history;
  g_state_file_services.save_finished = duravur_local_states_save_finished;
  depth = depth < kRewindMinDepth ? kRewindMinDepth : depth > kRewindMaxDepth ? kRewindMaxDepth : depth;
  interval = interval < kRewindMinInterval ? kRewindMinInterval
             : interval > kRewindMaxInterval ? kRewindMaxInterval
                                             : interval;
  L.interval = interval;
  if (!enabled) return 0;
  L.ring = rbe_snap_ring_create(uint32_t(depth));
  L.meta = static_cast<RewindMeta*>(std::calloc(size_t(depth), sizeof(RewindMeta)));
  // The ring and the entries are of use only together, so if either is missing both are released.
  // Both release calls accept null.
  if (!L.ring || !L.meta) {
    std::fputs("[rewind] allocation failed; disabled\n", stderr);
    rbe_snap_ring_destroy(L.ring);
    std::free(L.meta);
    L.ring = nullptr;
    L.meta = nullptr;
    return 0;
  }
  // Set only once both allocations exist, because the loops over meta run up to depth.
  L.depth = depth;
  std::fprintf(stderr, "[rewind] %d snapshots, interval %d (%.1f seconds)\n", depth, interval,
               double(depth) * interval / 60.0);
  return 1;
}

void duravur_local_states_shutdown() {
  LocalStates& L = g_local_states;
  // The run is ending: a save still waiting for its boundary is not written
  // (said on standard error). One that landed on the last frame still gets
  // its thumbnail.
  runner_state_end_of_run();
  // Null pixels cannot make a thumbnail, so a landed save gets live_thumb, the one made at the
  // last capture attempt.
  duravur_local_states_poll_save(nullptr, 0, 0, 0);
  if (L.ring)
    std::fprintf(stderr, "[rewind] shutdown: %d snapshots retained, %zu guest/presentation/thumbnail bytes\n",
                 L.entries, size_t(L.history_bytes + meta_array_bytes()));
  rbe_snap_ring_destroy(L.ring);
  L.ring = nullptr;
  // The entries are emptied while depth still gives their number; it is reset further down.
  if (L.meta) {
    for (int i = 0; i < L.depth; ++i) empty_entry(L.meta[i]);
    std::free(L.meta);
    L.meta = nullptr;
  }
  L.mode = kLocalStatesClosed;
  L.selected = 0;
  L.head = 0;
  L.entries = 0;
  L.depth = 0;
  L.tick = 0;
  L.cadence = 0;
  L.history_bytes = 0;
}

void duravur_local_states_clear_history() {
  LocalStates& L = g_local_states;
  // Ring and entries are cleared together, or an entry would name a tick the ring no longer holds.
  // With tick back at 0 the next capture is tick 1 again.
  rbe_snap_ring_clear(L.ring);
  if (L.meta)
    for (int i = 0; i < L.depth; ++i) empty_entry(L.meta[i]);
  L.history_bytes = 0;
  L.cadence = 0;
  L.head = 0;
  L.entries = 0;
  L.tick = 0;
}

// ---------------------------------------------------------------- capture

void duravur_local_states_note_frame(const uint32_t* pixels, int stride, int width, int height) {
  LocalStates& L = g_local_states;
  // Comes before the checks below, so a waiting save is completed even when rewind is off or a
  // screen is open.
  duravur_local_states_poll_save(pixels, stride, width, height);
  if (!pixels || width <= 0 || width > stride || height <= 0 || L.mode != kLocalStatesClosed || !L.ring) return;
  // With interval 3 the third, sixth and ninth frames are captured. Frames shown while a screen is
  // open are not counted.
  if (++L.cadence < L.interval) return;
  duravur_thumb_make(pixels, stride, width, height, L.live_thumb);
  // Reset before the capture, so a failed one is tried again after a full interval and not on the
  // next frame.
  L.cadence = 0;
  const uint32_t tick = L.tick + 1;
  if (!rbe_snap_ring_capture(L.ring, tick, g_local_states_services.capture, nullptr)) return;
  // The tick advances only on success; a failed capture leaves its number to the next try.
  L.tick = tick;
  size_t size = 0;
  rbe_snap_ring_peek(L.ring, tick, &size);
  if (L.entries == 0)
    std::fprintf(stderr, "[rewind] snapshot size %zu bytes; full ring about %.1f MiB\n", size,
                 double(L.depth) * double(size) / 1048576.0);

  // This entry is either empty or, when the history is full, the oldest. The ring replaces its
  // smallest tick in the same case, so both lose the same moment.
  RewindMeta& m = L.meta[L.head];
  // Read before the fields are overwritten. With a total of 1000, an old entry of 100 + 20 and a
  // new one of 110 + 20, the total becomes 1000 - 120 + 130 = 1010.
  const uint64_t old_bytes = m.snapshot_size + m.presentation_size;
  m.tick = tick;
  m.snapshot_size = size;
  keep_picture(m);
  std::memcpy(m.thumb, L.live_thumb, sizeof m.thumb);
  L.history_bytes = L.history_bytes - old_bytes + size + m.presentation_size;
  L.head = wrap(L.head + 1, L.depth);
  if (L.entries < L.depth) L.entries += 1;

  // Budget: drop the oldest entries while the history is too large.
  while (L.entries > 1 && L.history_bytes + meta_array_bytes() > kRewindBudget) {
    RewindMeta& old = L.meta[entry_index(L.entries - 1)];
    // The ring goes first, because empty_entry sets the tick to 0.
    rbe_snap_ring_drop_tick(L.ring, old.tick);
    empty_entry(old);
    L.entries -= 1;
  }
  if (tick == 1)
    std::fprintf(stderr,
                 "[rewind] local presentation %zu bytes; retained history %zu bytes; budget %u MiB (plus one "
                 "capture spare)\n",
                 size_t(m.presentation_size), size_t(L.history_bytes + meta_array_bytes()), 128u);
}

// back 0 is the newest entry. The pointer leads into meta, so a later capture, clear or shutdown
// can change or free what it shows.
const RewindMeta* duravur_local_states_entry(int back) {
  const LocalStates& L = g_local_states;
  if (!L.meta || back < 0 || back >= L.entries) return nullptr;
  return &L.meta[entry_index(back)];
}

// ---------------------------------------------------------------- screens

void duravur_local_states_open_slots() {
  LocalStates& L = g_local_states;
  refresh_slots();
  L.status[0] = '\0';
  if (s_queued.slot) set_status("SLOT %d SAVE QUEUED", s_queued.slot);
  L.selected = 0;
  L.mode = kLocalStatesSlots;
}

int duravur_local_states_open_rewind() {
  LocalStates& L = g_local_states;
  if (L.mode != kLocalStatesClosed) return 0;
  // A refusal says why, in the window and on standard error.
  if (!L.ring) {
    std::fputs("[rewind] nothing to rewind: rewind is off\n", stderr);
    runner_state_notice("REWIND IS OFF");
    return 0;
  }
  if (L.entries < 2) {
    std::fprintf(stderr, "[rewind] nothing to rewind yet: %d snapshot(s) taken, 2 needed\n", L.entries);
    runner_state_notice("NOTHING TO REWIND YET");
    return 0;
  }
  L.selected = 0;
  L.mode = kLocalStatesRewind;
  return 1;
}

// The history stays, and duravur_local_states_note_frame resumes capturing.
void duravur_local_states_close() {
  g_local_states.mode = kLocalStatesClosed;
  g_local_states.selected = 0;
}

int duravur_local_states_accept() {
  LocalStates& L = g_local_states;
  const LocalStatesServices& S = g_local_states_services;
  if (L.mode == kLocalStatesRewind) {
    if (!L.meta || L.selected < 0 || L.selected >= L.entries) return 0;
    const RewindMeta& e = L.meta[entry_index(L.selected)];
    size_t size = 0;
    const void* blob = rbe_snap_ring_peek(L.ring, e.tick, &size);
    // The load comes before any change to the history, so a refused load leaves every entry and
    // the screen as they were.
    if (!blob || !S.load || !S.load(blob, size)) return 0;
    if (S.post_reset) S.post_reset();
    // The snapshot holds no picture: the moment's own goes back with it, for
    // what is shown before the game runs a frame from it.
    if (S.picture_restored) {
      const RewindPicture* p = static_cast<const RewindPicture*>(e.presentation);
      if (p)
        S.picture_restored(reinterpret_cast<const uint32_t*>(p + 1), p->width, p->height);
      else
        S.picture_restored(nullptr, 0, 0);
    }
    // Moments after the chosen one no longer belong to the timeline. With head 10, 10 entries and
    // selected 2, entries 9 and 8 are emptied, then entries and head become 8 and entry 7 is the
    // newest. The head must move after the loop, since entry_index counts from it.
    rbe_snap_ring_drop_after(L.ring, e.tick);
    for (int k = 0; k < L.selected; ++k) empty_entry(L.meta[entry_index(k)]);
    L.entries -= L.selected;
    L.head = wrap(L.head - L.selected, L.depth);
    // The next capture takes e.tick + 1, which the drop above has freed in the ring.
    L.tick = e.tick;
    L.cadence = 0;
    duravur_local_states_close();
    return 1;
  }
  if (L.mode == kLocalStatesSlots) {
    const int n = L.selected;
    if (n < 0 || n >= kSlotCount) return 0;
    char path[sizeof L.dir + 64];
    duravur_local_states_slot_path(n + 1, false, path, sizeof path);
    // This is what the last refresh_slots found, not a fresh look at the disk.
    if (!L.slot_exists[n]) {
      // Nothing to load: said as a refused load is.
      std::fprintf(stderr, "[LOAD] nothing to load: slot %d is empty (%s)\n", n + 1, duravur_shown_text(path).c_str());
      set_status("SLOT %d IS EMPTY", n + 1);
      return 0;
    }
    if (S.load_file && S.load_file(path)) {
      duravur_local_states_close();
      return 1;
    }
    std::snprintf(L.status, sizeof L.status, "LOAD FAILED");
    return 0;
  }
  return 0;
}

void duravur_local_states_save() {
  LocalStates& L = g_local_states;
  if (L.mode != kLocalStatesSlots || L.selected < 0 || L.selected >= kSlotCount) return;
  const int slot = L.selected + 1;
  char path[sizeof L.dir + 64];
  duravur_local_states_slot_path(slot, false, path, sizeof path);
  if (!g_local_states_services.save_file || !g_local_states_services.save_file(path)) {
    std::snprintf(L.status, sizeof L.status, "SAVE FAILED");
    return;
  }
  // Follows the accepted request, whose path queue_thumb reads. The thumbnail itself is made
  // later, in duravur_local_states_poll_save.
  queue_thumb(slot);
  refresh_slots();
  set_status("SLOT %d SAVE QUEUED", slot);
}

// ---------------------------------------------------------------- queued slot saves

void duravur_local_states_slot_saved(int slot) {
  queue_thumb(slot);
  refresh_slots();
}

int duravur_local_states_queued_slot() { return s_queued.slot; }

void duravur_local_states_save_finished(const char* path, int, int ok) {
  QueuedThumb& q = s_queued;
  // The report is matched by path, and the first one for a save counts. Only the result is noted
  // here; the next poll does the file work.
  if (!q.slot || !path || q.finished || std::strcmp(path, q.path) != 0) return;
  q.finished = true;
  q.landed = ok != 0;
}

void duravur_local_states_poll_save(const uint32_t* pixels, int stride, int width, int height) {
  QueuedThumb& q = s_queued;
  if (!q.slot) return;
  if (!q.finished) {
    // Still queued, unless the request was dropped without a report.
    const char* pending = g_local_states_services.pending_save ? g_local_states_services.pending_save() : "";
    // Our path is still pending, so keep waiting. Any other answer falls through with landed
    // false: the wait ends and no thumbnail is written.
    if (pending && std::strcmp(pending, q.path) == 0) return;
  }
  const int slot = q.slot;
  const bool landed = q.finished && q.landed;
  // slot and landed were copied out first, because this wipes them.
  q = QueuedThumb{};
  if (landed) {
    static uint32_t s_thumb[kThumbPixels];
    if (!duravur_thumb_make(pixels, stride, width, height, s_thumb))
      std::memcpy(s_thumb, g_local_states.live_thumb, sizeof s_thumb);
    char path[sizeof g_local_states.dir + 64];
    duravur_local_states_slot_path(slot, true, path, sizeof path);
    if (!duravur_thumb_write(path, s_thumb)) {
      // The previous save's picture must not stand beside the new state.
      char why[320];
      std::snprintf(why, sizeof why, "%s", duravur_atomic_store_reason());
      // A thumbnail that was already missing counts as removed.
      const int gone = unlink(path) == 0 || errno == ENOENT;
      // Kept at once, because the file calls in refresh_slots can change errno.
      const int unlink_errno = errno;
      refresh_slots();
      // The message follows what the refresh really found, not only the result of unlink.
      if (!g_local_states.slot_has_thumb[slot - 1])
        std::fprintf(stderr, "[SAVE] slot %d thumbnail not written: %s (%s); the slot shows no picture\n", slot,
                     duravur_shown_text(path).c_str(), why);
      else
        std::fprintf(stderr,
                     "[SAVE] slot %d thumbnail not written: %s (%s); the old picture could not be removed (%s) and "
                     "still shows\n",
                     slot, duravur_shown_text(path).c_str(), why, gone ? "unknown" : std::strerror(unlink_errno));
      return;
    }
  }
  // Also reached when the save did not land, so the slot list matches the disk either way.
  refresh_slots();
}
