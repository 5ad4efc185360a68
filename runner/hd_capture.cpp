// High-definition capture: frame records, the two interning caches, the
// renderer's capture hooks, publication and the acquire/release protocol.
#include "runner/hd_capture.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "runner/present.h"
#include "runtime/frame.h"
#include "runtime/machine.h"
#include "runtime/vdp_render.h"

namespace {

// A hash slot holds an entry index plus one, so entry 0 is stored as 1 and zeroed memory is an
// empty table.
constexpr uint32_t kEmptySlot = 0;
constexpr uint32_t kDeletedSlot = 0xFFFFFFFFu;

HdFrame* s_frames;  // three records, one zeroed allocation, never freed
int s_installed;

// Row scratch lists: plane A, plane B, sprites.
HdSpan s_a[kHdLayerSpans];
HdSpan s_b[kHdLayerSpans];
HdSpan s_s[kHdLayerSpans];
// Spans gathered so far for the current row in s_a, s_b and s_s, in that order. gvdp_hd_begin_row
// zeroes them.
uint32_t s_counts[3];
int s_line;
HdFrame* s_build;
const DuravurMachine* s_owner;
// Index of the record the presenter may take, or -1 for none.
std::atomic<int> s_published{-1};
// Incremented before use, so the first frame is 1 and 0 can mean "no frame" in cache entries and
// in s_last_palette_serial.
uint64_t s_serial;

HdCacheEntry s_pattern_meta[kHdPatternSlots];
uint32_t s_pattern_table[kHdPatternSlots * 2];
uint32_t s_patterns[kHdPatternSlots];
HdCacheEntry s_palette_meta[kHdPaletteSlots];
uint32_t s_palette_table[kHdPaletteSlots * 2];
uint32_t s_palettes[kHdPaletteSlots * kHdPaletteWords];

// The colour table interned last and the frame it was interned for: rows
// usually share their table, so the hash is skipped when it repeats.
uint32_t s_last_palette_slot;
uint64_t s_last_palette_serial;

// Each table has twice as many slots as entries, so live entries fill at most half of it and probe
// runs stay short.
HdCache s_pattern_cache = {s_pattern_meta, s_pattern_table, s_patterns, kHdPatternSlots, kHdPatternSlots * 2, 1, 0, 0};
HdCache s_palette_cache = {s_palette_meta, s_palette_table, s_palettes, kHdPaletteSlots, kHdPaletteSlots * 2,
                           kHdPaletteWords, 0, 0};

// The state is a plain int32_t inside zero-allocated memory, and each shared access goes through
// this atomic view. 0 is free, a positive value counts the readers, and kHdStateBuilding marks the
// record being written.
inline std::atomic_ref<int32_t> state_of(HdFrame* f) { return std::atomic_ref<int32_t>(f->state); }

inline int frame_index(const HdFrame* f) { return int(f - s_frames); }

// The state returns to 0 before the index is stored. In the other order a presenter could find the
// new index while the record is still marked as building and would have to spin. The release
// stores make the finished rows visible to a presenter that acquires the frame.
void publish() {
  HdFrame* f = s_build;
  g_gvdp_hd_capture_active = 0;
  s_build = nullptr;
  state_of(f).store(0, std::memory_order_release);
  s_published.store(frame_index(f), std::memory_order_release);
}

void abandon() {
  s_published.store(-1, std::memory_order_release);
  if (s_build) s_build->view.valid = 0;
  g_gvdp_hd_capture_active = 0;
}

// A row's spans and its palette arrive in separate calls, so both end_row and palette_step ask
// here, and the one that completes the frame publishes it.
void maybe_publish() {
  HdFrame* f = s_build;
  if (f->view.rows_done == f->view.frame_height && f->palette_rows == f->view.frame_height) publish();
}

// Drops the frame under build without publishing it.
void discard_build() {
  if (!s_build) return;
  s_build->view.valid = 0;
  // Without this the record would stay marked as building and could not be claimed again.
  state_of(s_build).store(0, std::memory_order_release);
  s_build = nullptr;
}

// The height is 224, or 240 with bit 3 of register 1, and doubles when both bits of mask 6 in
// register 12 are set: 224 becomes 448.
uint32_t frame_height_of(const DuravurMachine* m) {
  const uint8_t* reg = m->vdp.reg;
  uint32_t h = (reg[1] & 0x08) ? 240 : 224;
  if ((reg[12] & 6) == 6) h *= 2;
  return h;
}

}  // namespace

// ---------------------------------------------------------------------------
// Caches

uint64_t hd_cache_hash(uint64_t key) {
  // The callers keep just the low bits of the result, so the high bits are folded down before and
  // after the multiplication.
  uint64_t h = key ^ (key >> 33);
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return h;
}

// Both capacity and slot_count must be powers of two, because lookups wrap with a mask of size
// minus one.
void hd_cache_init(HdCache* c, HdCacheEntry* entries, uint32_t* slots, uint32_t* payload, uint32_t capacity,
                   uint32_t slot_count, uint32_t payload_words) {
  c->entries = entries;
  c->slots = slots;
  c->payload = payload;
  c->capacity = capacity;
  c->slot_count = slot_count;
  c->payload_words = payload_words;
  c->hand = 0;
  c->deleted = 0;
  std::memset(entries, 0, sizeof(HdCacheEntry) * capacity);
  std::memset(slots, 0, sizeof(uint32_t) * slot_count);
}

// Finds the entry for key and payload or creates it, and returns its index. first_use becomes 1
// when this serial had not used the entry yet, which tells the caller to copy it into the frame.
// On failure first_use is not written. An index stays valid for the rest of the frame, since
// entries with the current serial are not evicted.
uint32_t cache_intern(HdCache* c, uint64_t key, const uint32_t* payload, uint64_t serial, int* first_use) {
  if (c->slot_count == 0 || c->capacity == 0) return kHdInternFailed;
  const uint32_t smask = c->slot_count - 1;
  const size_t pw = c->payload_words;
  uint32_t slot = uint32_t(hd_cache_hash(key)) & smask;
  uint32_t insert_at = kHdInternFailed;
  for (uint32_t step = 0; step < c->slot_count; ++step, slot = (slot + 1) & smask) {
    const uint32_t v = c->slots[slot];
    if (v == kEmptySlot) {
      if (insert_at == kHdInternFailed) insert_at = slot;
      break;
    }
    if (v == kDeletedSlot) {
      // The first deleted slot is remembered for insertion, but the search goes on: the key may
      // sit further along, and stopping here would store it twice.
      if (insert_at == kHdInternFailed) insert_at = slot;
      continue;
    }
    const uint32_t idx = v - 1;
    if (idx >= c->capacity) continue;  // never stored; keeps a damaged table harmless
    HdCacheEntry& e = c->entries[idx];
    if (e.key != key) continue;
    // Equal keys are not proof of equal content, as a palette key is a hash. The payload decides,
    // and a mismatch continues the probe.
    if (pw == 1 ? c->payload[idx] != payload[0] : std::memcmp(c->payload + idx * pw, payload, pw * 4) != 0)
      continue;
    *first_use = e.serial != serial ? 1 : 0;
    e.serial = serial;
    return idx;
  }
  if (insert_at == kHdInternFailed) return kHdInternFailed;

  // Allocate with the clock hand: a free entry, or one this frame does not use.
  const uint32_t cmask = c->capacity - 1;
  uint32_t idx = kHdInternFailed;
  // The hand carries on where the last search stopped, which spreads evictions over the cache.
  // After a full round in which each entry belongs to this frame, interning fails and the caller
  // abandons the frame.
  for (uint32_t step = 0; step < c->capacity; ++step) {
    const uint32_t i = c->hand & cmask;
    c->hand += 1;
    HdCacheEntry& e = c->entries[i];
    if (!e.in_use) {
      idx = i;
      break;
    }
    if (e.serial != serial) {
      // Evict: its hash slot becomes a deleted slot.
      uint32_t s = uint32_t(hd_cache_hash(e.key)) & smask;
      for (uint32_t k = 0; k < c->slot_count; ++k, s = (s + 1) & smask) {
        if (c->slots[s] == i + 1) {
          // Marking it empty would cut the probe run, and keys stored behind it could no longer be
          // found.
          c->slots[s] = kDeletedSlot;
          c->deleted += 1;
          break;
        }
      }
      e.in_use = 0;
      idx = i;
      break;
    }
  }
  if (idx == kHdInternFailed) return kHdInternFailed;
  if (c->slots[insert_at] == kDeletedSlot) c->deleted -= 1;
  c->slots[insert_at] = idx + 1;
  HdCacheEntry& e = c->entries[idx];
  e.in_use = 1;
  e.key = key;
  e.serial = serial;
  std::memcpy(c->payload + idx * pw, payload, pw * 4);
  *first_use = 1;
  return idx;
}

// Rebuilds the table once a quarter of it is deleted slots, for example 1024 of 4096, as these
// lengthen each search. Entries keep their indices; just their slots move.
void cache_rehash(HdCache* c) {
  if (c->slot_count == 0 || c->deleted < c->slot_count / 4) return;
  const uint32_t smask = c->slot_count - 1;
  std::memset(c->slots, 0, sizeof(uint32_t) * c->slot_count);
  for (uint32_t i = 0; i < c->capacity; ++i) {
    if (!c->entries[i].in_use) continue;
    uint32_t s = uint32_t(hd_cache_hash(c->entries[i].key)) & smask;
    while (c->slots[s] != kEmptySlot) s = (s + 1) & smask;
    c->slots[s] = i + 1;
  }
  c->deleted = 0;
}

int compare_span(const void* a, const void* b) {
  const uint32_t xa = static_cast<const HdSpan*>(a)->x, xb = static_cast<const HdSpan*>(b)->x;
  return xa < xb ? -1 : (xa > xb ? 1 : 0);
}

// Hashes the table word by word. Two tables may share a key, which cache_intern settles by
// comparing the contents.
uint64_t hd_palette_key(const uint32_t* table) {
  uint64_t h = 0x14650FB0739D0383ull;
  for (int i = 0; i < kHdPaletteWords; ++i) h = (h ^ table[i]) * 0x100000001B3ull;
  return h;
}

HdCache* hd_pattern_cache() { return &s_pattern_cache; }
HdCache* hd_palette_cache() { return &s_palette_cache; }

void hd_caches_clear() {
  // Otherwise the shortcut in gvdp_hd_palette_step could return a slot whose entry has just been
  // cleared.
  s_last_palette_serial = 0;
  hd_cache_init(&s_pattern_cache, s_pattern_meta, s_pattern_table, s_patterns, kHdPatternSlots, kHdPatternSlots * 2,
                1);
  hd_cache_init(&s_palette_cache, s_palette_meta, s_palette_table, s_palettes, kHdPaletteSlots,
                kHdPaletteSlots * 2, kHdPaletteWords);
}

// ---------------------------------------------------------------------------
// Frame records and installation

int runner_hd_frames_allocate() {
  if (s_frames) return 1;
  // Zeroed memory leaves each record free and its view not valid, so no further set-up is needed.
  s_frames = static_cast<HdFrame*>(std::calloc(3, sizeof(HdFrame)));
  return s_frames ? 1 : 0;
}

int runner_hd_frames_exist() { return s_frames ? 1 : 0; }

HdFrame* runner_hd_frame(int i) { return s_frames && i >= 0 && i < 3 ? &s_frames[i] : nullptr; }

// Connects the capture at three points: the renderer's row hooks, the service that drops a
// capture, and the presenter's palette step.
static void install() {
  GvdpHdHooks h{};
  h.begin_row = gvdp_hd_begin_row;
  h.row_info = gvdp_hd_row_info;
  h.emit = gvdp_hd_emit;
  h.operators = gvdp_hd_operators;
  h.end_row = gvdp_hd_end_row;
  g_gvdp_hd_hooks = h;
  g_sim_services.hd_capture_drop = gvdp_hd_reset;
  g_present_hd_palette_step = gvdp_hd_palette_step;
  s_installed = 1;
}

void runner_hd_capture_uninstall() {
  if (s_installed) {
    g_gvdp_hd_hooks = GvdpHdHooks{};
    // The pointers are cleared only if they still hold this capture's functions, so a replacement
    // set by someone else stays. The reset below runs even when nothing was installed.
    if (g_sim_services.hd_capture_drop == gvdp_hd_reset) g_sim_services.hd_capture_drop = nullptr;
    if (g_present_hd_palette_step == gvdp_hd_palette_step) g_present_hd_palette_step = nullptr;
    s_installed = 0;
  }
  gvdp_hd_reset();
}

// Returns 1 when capture is on. A repeated request leaves a running capture undisturbed; no
// request, or a failed allocation, removes an installed one.
int runner_hd_capture_init(int requested) {
  const int was = s_installed;
  if (requested && runner_hd_frames_allocate()) {
    if (!was) {
      install();
      gvdp_hd_reset();
    }
    return 1;
  }
  if (was) runner_hd_capture_uninstall();
  return 0;
}

// ---------------------------------------------------------------------------
// Capture operations

void gvdp_hd_begin_row(DuravurMachine* machine, int line, int width, int left, int drawn, int backdrop, int fill,
                       int display_enabled, int shadow_highlight) {
  if (!s_frames) return;
  if (line == 0) {
    g_gvdp_hd_capture_active = 0;
    discard_build();
    s_owner = machine;
    cache_rehash(&s_pattern_cache);
    cache_rehash(&s_palette_cache);
    const int published = s_published.load(std::memory_order_acquire);
    for (int i = 0; i < 3; ++i) {
      // The published record is skipped even with no reader, since the presenter may take it at
      // any moment. The exchange from 0 claims just a record that nobody reads.
      if (i == published) continue;
      int32_t expected = 0;
      if (state_of(&s_frames[i]).compare_exchange_strong(expected, kHdStateBuilding, std::memory_order_acq_rel)) {
        s_build = &s_frames[i];
        break;
      }
    }
    if (!s_build) {
      s_published.store(-1, std::memory_order_release);
      return;
    }
    HdFrame* f = s_build;
    HdFrameView& v = f->view;
    v.frame_serial = ++s_serial;
    v.frame_width = uint32_t(width);
    v.frame_height = machine ? frame_height_of(machine) : 224;
    // Only the marks and counts are cleared. Old spans and rows may remain in the record, as each
    // row must be captured again before the frame can be published.
    std::memset(f->spans_done, 0, sizeof f->spans_done);
    std::memset(f->palette_done, 0, sizeof f->palette_done);
    f->palette_rows = 0;
    v.span_total = 0;
    v.pattern_count = 0;
    v.palette_count = 0;
    v.rows_done = 0;
    v.valid = 1;
  }
  if (!s_build || machine != s_owner) return;

  HdFrameView& v = s_build->view;
  const bool ok = v.valid && width >= 1 && width <= kHdMaxWidth && v.frame_height <= uint32_t(kHdMaxRows) &&
                  line >= 0 && uint32_t(line) < v.frame_height && uint32_t(width) == v.frame_width && left >= 0 &&
                  left <= width && drawn >= 0 && drawn <= width - left;
  if (!ok) {
    abandon();
    return;
  }
  s_line = line;
  s_counts[0] = s_counts[1] = s_counts[2] = 0;
  HdRow& row = v.row_table[line];
  std::memset(&row.w[4], 0, sizeof(uint32_t) * 16);
  row.w[kHdRowWidth] = uint32_t(width);
  row.w[kHdRowLeft] = uint32_t(left);
  row.w[kHdRowDrawn] = uint32_t(drawn);
  row.w[kHdRowBackdrop] = uint32_t(backdrop) & 0xFF;
  row.w[kHdRowFill] = uint32_t(fill) & 0xFF;
  row.w[kHdRowShadow] = uint32_t(shadow_highlight);
  row.w[kHdRowOpFirst] = uint32_t(line) * kHdOpWordsPerRow;
  row.w[kHdRowDisplay] = uint32_t(display_enabled);
  // One word covers eight columns, so a width of 320 clears 40 words. This is needed because
  // gvdp_hd_operators only sets bits.
  std::memset(&v.operators[size_t(line) * kHdOpWordsPerRow], 0, sizeof(uint32_t) * size_t((width + 7) / 8));
  g_gvdp_hd_capture_active = 1;
}

// Must follow gvdp_hd_begin_row for the same row, whose line and left edge it uses.
void gvdp_hd_row_info(int plane_b_diag, int plane_b_scroll, int plane_width_mask) {
  if (!g_gvdp_hd_capture_active || !s_build) return;
  HdRow& row = s_build->view.row_table[s_line];
  row.w[kHdRowPlaneBDiag] = plane_b_diag ? 1 : 0;
  row.w[kHdRowPlaneBOrigin] = uint32_t(plane_b_scroll) + row.w[kHdRowLeft];
  row.w[kHdRowPlaneMask] = uint32_t(plane_width_mask);
}

// Adds up to eight pixels of one pattern row to the layer's list. Layer 0 is plane A, 1 is plane B
// and other values go to the sprite list. An empty mask adds nothing; a bad range, a full list or
// a full cache abandons the frame.
void gvdp_hd_emit(int layer, int x, int count, uint32_t key, int sub, int hflip, int palette_base, int priority,
                  int mask) {
  if (!g_gvdp_hd_capture_active || !s_build || mask == 0) return;
  HdFrameView& v = s_build->view;
  const uint32_t width = v.frame_width;
  // A negative x turns into a large unsigned value and fails the width test. The remaining width
  // is subtracted instead of adding count to x, so nothing can overflow.
  if (count < 1 || count > 8 || sub < 0 || count + sub > 8 || uint32_t(x) >= width ||
      width - uint32_t(x) < uint32_t(count)) {
    abandon();
    return;
  }
  const int li = layer == 0 ? 0 : (layer == 1 ? 1 : 2);
  HdSpan* list = li == 0 ? s_a : (li == 1 ? s_b : s_s);
  uint32_t& n = s_counts[li];
  const uint32_t attr = (uint32_t(palette_base) & 0xFF) | (priority ? 0x100u : 0u);
  const uint32_t flip = hflip ? 1u : 0u;
  // Joins a plane piece to the previous span when it continues the same pattern row: x 0, count 3,
  // sub 0 followed by x 3, count 5, sub 3 becomes one span of 8. Sprite pieces are not joined.
  if (li < 2 && n > 0) {
    HdSpan& last = list[n - 1];
    const uint32_t len = hd_span_length(last);
    if (last.x + len == uint32_t(x) && len + uint32_t(count) <= 8 && hd_span_sub(last) + len == uint32_t(sub) &&
        hd_span_hflip(last) == flip && (last.attr & 0x1FF) == attr && v.pattern_keys[last.slot] == key) {
      // The length is in the low byte and stays at 8 or less, so the addition cannot carry into
      // the sub field.
      last.shape += uint32_t(count);
      return;
    }
  }
  if (n >= uint32_t(kHdLayerSpans)) {
    abandon();
    return;
  }
  int first_use = 0;
  const uint32_t slot = cache_intern(&s_pattern_cache, key, &key, v.frame_serial, &first_use);
  if (slot == kHdInternFailed) {
    abandon();
    return;
  }
  // Lists each pattern once per frame, and keeps its key in the frame itself, so a later eviction
  // from the cache does not change it.
  if (first_use) {
    v.pattern_keys[slot] = key;
    v.pattern_list[v.pattern_count++] = slot;
  }
  // For example, count 8, sub 0 and a flip give shape 0x10008; palette base 16, priority and mask
  // 0xFF give attr 0xFF0110.
  list[n++] = HdSpan{uint32_t(x), slot, uint32_t(count) | uint32_t(sub) << 8 | flip << 16,
                     attr | (uint32_t(mask) & 0xFF) << 16};
}

void gvdp_hd_operators(const uint8_t* ops, int width) {
  if (!g_gvdp_hd_capture_active || !s_build || !ops) return;
  HdFrameView& v = s_build->view;
  const int w = std::min<int>(width, int(v.frame_width));
  uint32_t* words = &v.operators[size_t(s_line) * kHdOpWordsPerRow];
  for (int x = 0; x < w; ++x) {
    // Checks eight columns with one read, made only where eight bytes remain. Adding 7 and the
    // loop's own increment moves to the next group.
    if ((x & 7) == 0 && x + 8 <= w) {
      uint64_t group;
      std::memcpy(&group, ops + x, 8);
      if (!group) {  // no operator in these eight columns
        x += 7;
        continue;
      }
    }
    const uint8_t o = ops[x];
    if (!o) continue;
    uint32_t bits = 0;
    if (o & 1) bits |= 1u << (x & 7);
    if (o & 2) bits |= 1u << (8 + (x & 7));
    // Operator bit 0 goes to the low byte and bit 1 to the next: column 10 with value 3 sets bits
    // 2 and 10 of word 1.
    words[x >> 3] |= bits;
  }
}

void gvdp_hd_end_row() {
  if (!s_build) return;
  HdFrameView& v = s_build->view;
  if (!g_gvdp_hd_capture_active) {
    if (!v.valid) s_published.store(-1, std::memory_order_release);
    return;
  }
  // Checked before copying, with a 64-bit sum, so the row cannot run past the pool.
  if (uint64_t(v.span_total) + s_counts[0] + s_counts[1] + s_counts[2] > kHdSpanPool) {
    abandon();
    return;
  }
  // Sprite spans are put in order of x; the plane lists keep the order in which they were emitted.
  std::sort(s_s, s_s + s_counts[2], [](const HdSpan& a, const HdSpan& b) { return compare_span(&a, &b) < 0; });
  HdRow& row = v.row_table[s_line];
  const HdSpan* lists[3] = {s_a, s_b, s_s};
  for (int k = 0; k < 3; ++k) {
    // Relies on the first and count words of A, B and sprites lying next to each other in that
    // order.
    row.w[kHdRowAFirst + 2 * k] = v.span_total;
    row.w[kHdRowACount + 2 * k] = s_counts[k];
    std::memcpy(&v.span_pool[v.span_total], lists[k], sizeof(HdSpan) * s_counts[k]);
    v.span_total += s_counts[k];
  }
  // A row captured twice counts once, so rows_done cannot reach the frame height while a row is
  // missing.
  if (!s_build->spans_done[s_line]) {
    s_build->spans_done[s_line] = 1;
    v.rows_done += 1;
  }
  g_gvdp_hd_capture_active = 0;
  if (v.valid)
    maybe_publish();
  else
    s_published.store(-1, std::memory_order_release);
}

// Supplies a row's colour table. It is ignored unless gvdp_hd_end_row has finished that row in the
// frame under build, so the spans must come first.
void gvdp_hd_palette_step(int line, const uint32_t* palette) {
  if (!s_build || !palette) return;
  HdFrame* f = s_build;
  HdFrameView& v = f->view;
  if (!v.valid || line < 0 || uint32_t(line) >= v.frame_height || !f->spans_done[line]) return;
  uint32_t slot;
  // The serial must match too: an entry from an earlier frame may have been evicted, and it would
  // not be in this frame's palette list.
  if (s_last_palette_serial == v.frame_serial &&
      std::memcmp(s_palettes + size_t(s_last_palette_slot) * kHdPaletteWords, palette,
                  sizeof(uint32_t) * kHdPaletteWords) == 0) {
    // The same table as the last row's: interning would find that entry again.
    slot = s_last_palette_slot;
  } else {
    int first_use = 0;
    slot = cache_intern(&s_palette_cache, hd_palette_key(palette), palette, v.frame_serial, &first_use);
    if (slot == kHdInternFailed) {
      abandon();
      return;
    }
    if (first_use) {
      // The frame gets its own copy, so the cache may reuse the entry in a later frame without
      // changing this one.
      std::memcpy(v.palettes[slot], palette, sizeof(uint32_t) * kHdPaletteWords);
      v.palette_list[v.palette_count++] = slot;
    }
    s_last_palette_slot = slot;
    s_last_palette_serial = v.frame_serial;
  }
  v.row_table[line].w[kHdRowPalette] = slot;
  if (!f->palette_done[line]) {
    f->palette_done[line] = 1;
    f->palette_rows += 1;
  }
  maybe_publish();
}


// Withdraws the published frame and drops the one under build. The caches keep their contents, and
// a frame the presenter already holds stays counted until it is released.
void gvdp_hd_reset() {
  s_published.store(-1, std::memory_order_release);
  g_gvdp_hd_capture_active = 0;
  discard_build();
  s_owner = nullptr;
}

// ---------------------------------------------------------------------------
// Presenter side

const HdFrameView* gvdp_hd_acquire() {
  if (!s_frames) return nullptr;
  for (;;) {
    const int p = s_published.load(std::memory_order_acquire);
    if (p < 0 || p > 2) return nullptr;
    HdFrame* f = &s_frames[p];
    int32_t st = state_of(f).load(std::memory_order_acquire);
    // Fails when the record is being built or its state changed since the load; the loop then
    // starts again from the current index.
    if (st < 0 || !state_of(f).compare_exchange_strong(st, st + 1, std::memory_order_acq_rel)) continue;
    // Another frame may have been published, or this one withdrawn, between reading the index and
    // raising the count. In that case the count is given back and the search repeats.
    if (s_published.load(std::memory_order_acquire) == p && f->view.valid) return &f->view;
    gvdp_hd_release(&f->view);
  }
}

// A null or unknown handle is ignored, and the exchange loop does not take the count below 0 when
// several readers release at once.
void gvdp_hd_release(const HdFrameView* handle) {
  if (!handle || !s_frames) return;
  for (int i = 0; i < 3; ++i) {
    if (handle != &s_frames[i].view) continue;
    auto st = state_of(&s_frames[i]);
    int32_t cur = st.load(std::memory_order_acquire);
    while (cur > 0 && !st.compare_exchange_weak(cur, cur - 1, std::memory_order_acq_rel)) {
    }
    return;
  }
}

// The index is a snapshot and does not hold the record; reading the frame needs gvdp_hd_acquire.
int gvdp_hd_published() { return s_published.load(std::memory_order_acquire); }
