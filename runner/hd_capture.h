// High-definition capture: while HD presentation is requested, the VDP
// renderer reports what each output row is made of (runs of at most 8 pixels
// of plane A, plane B and sprites, each pointing at an 8-pixel tile row, the
// shadow/highlight operators and the row's colour table). The capture files
// them into one of three frame records; a complete frame is published and the
// presenter holds it while the OpenGL renderer draws it.
//
// Tile rows and colour tables are interned in two caches, so every distinct
// one has a slot number that stays the same across frames; each frame lists
// the slots it uses once, so the GPU side keeps a copy per slot.
//
// Frame states: 0 free (readable while published), kHdStateBuilding while the
// builder owns it, positive = number of presenter references. The builder runs
// on the main thread; the state word only changes by compare-and-swap (claim,
// acquire, release) or by a store from the builder of its own claim, so a
// presenter may sit on another thread.
#pragma once

#include <cstddef>
#include <cstdint>

struct DuravurMachine;

inline constexpr int kHdMaxRows = 480;
inline constexpr int kHdMaxWidth = 512;
inline constexpr int kHdLayerSpans = 584;                      // per row and layer
inline constexpr uint32_t kHdSpanPool = 480u * 584u;           // 280,320
inline constexpr int kHdOpWordsPerRow = 64;                    // one word per 8 pixels
inline constexpr uint32_t kHdPatternSlots = 65536;
inline constexpr uint32_t kHdPaletteSlots = 1024;
inline constexpr int kHdPaletteWords = 256;
inline constexpr int32_t kHdStateBuilding = int32_t(0xC0000000u);
inline constexpr uint32_t kHdInternFailed = 0xFFFFFFFFu;

// One output row, twenty words (the GPU reads it as five 4-word texels).
enum HdRowWord : int {
  kHdRowWidth = 0,        // equals the frame width
  kHdRowLeft = 1,         // first pixel of the drawn region
  kHdRowDrawn = 2,        // width of the drawn region
  kHdRowBackdrop = 3,     // VDP register 7 colour index (0-63)
  kHdRowFill = 4,         // colour index outside the drawn region (192 = black)
  kHdRowShadow = 5,       // shadow/highlight mode
  kHdRowPlaneBDiag = 6,   // plane-B wrap diagnostic on
  kHdRowPlaneBOrigin = 7, // plane-B horizontal scroll + left
  kHdRowPlaneMask = 8,    // plane width in pixels - 1
  kHdRowPalette = 9,      // palette slot of the row's colour table
  kHdRowAFirst = 10, kHdRowACount = 11,
  kHdRowBFirst = 12, kHdRowBCount = 13,
  kHdRowSFirst = 14, kHdRowSCount = 15,
  kHdRowOpFirst = 16,     // first operator word (row x 64)
  kHdRowDisplay = 17,     // display enabled
};
struct HdRow {
  uint32_t w[20];
};
static_assert(sizeof(HdRow) == 80);

// One span: x; pattern slot; length | sub << 8 | hflip << 16;
// palette base | priority << 8 | opaque mask << 16 (sprites only).
struct HdSpan {
  uint32_t x;
  uint32_t slot;
  uint32_t shape;
  uint32_t attr;
};
static_assert(sizeof(HdSpan) == 16);

constexpr uint32_t hd_span_length(const HdSpan& s) { return s.shape & 0xFF; }
constexpr uint32_t hd_span_sub(const HdSpan& s) { return (s.shape >> 8) & 0xFF; }
constexpr uint32_t hd_span_hflip(const HdSpan& s) { return (s.shape >> 16) & 1; }
constexpr uint32_t hd_span_palette_base(const HdSpan& s) { return s.attr & 0xFF; }
constexpr uint32_t hd_span_priority(const HdSpan& s) { return (s.attr >> 8) & 1; }
constexpr uint32_t hd_span_mask(const HdSpan& s) { return (s.attr >> 16) & 0xFF; }

// The published view of a frame: what the renderer reads. Its address is the
// frame handle.
struct HdFrameView {
  uint64_t frame_serial;
  uint32_t frame_width;    // 1-512
  uint32_t frame_height;   // 224 or 240, doubled in double-resolution interlace
  uint32_t span_total;
  uint32_t pattern_count;
  uint32_t palette_count;
  uint32_t valid;
  uint32_t rows_done;
  uint32_t pad_;
  HdRow row_table[kHdMaxRows];
  HdSpan span_pool[kHdSpanPool];
  // Row r: words r x 64 ...; bit (x mod 8) shadow, bit 8 + (x mod 8) highlight.
  uint32_t operators[kHdMaxRows * kHdOpWordsPerRow];
  uint32_t pattern_keys[kHdPatternSlots];  // tile-row word per pattern slot
  uint32_t pattern_list[kHdPatternSlots];
  // Entries 0-63 normal, 64-127 shadowed, 128-191 highlighted, 192 black.
  uint32_t palettes[kHdPaletteSlots][kHdPaletteWords];
  uint32_t palette_list[kHdPaletteSlots];
};
static_assert(offsetof(HdFrameView, row_table) == 40);

// A frame record: the builder's control part, then the published view.
struct HdFrame {
  int32_t state;  // changed atomically (std::atomic_ref)
  uint32_t spans_done[kHdMaxRows];
  uint32_t palette_done[kHdMaxRows];
  uint32_t palette_rows;
  HdFrameView view;
};
static_assert(offsetof(HdFrame, view) % 8 == 0);

// Interning cache: open addressing over a power-of-two slot table, entries
// recycled by a clock hand when not used by the frame under build.
struct HdCacheEntry {
  uint64_t key;
  uint64_t serial;  // last frame that used the entry
  uint32_t in_use;
};
struct HdCache {
  HdCacheEntry* entries;
  uint32_t* slots;      // 0 empty, kHdInternFailed deleted, else entry index + 1
  uint32_t* payload;    // capacity x payload_words
  uint32_t capacity;    // power of two
  uint32_t slot_count;  // power of two
  uint32_t payload_words;
  uint32_t hand;
  uint32_t deleted;
};

// ---------------------------------------------------------------------------
// Frame records and installation

// Allocates the three frame records once (zeroed); 1 when they exist.
int runner_hd_frames_allocate();
int runner_hd_frames_exist();
// Start-up: with HD presentation requested, makes sure the frames exist and
// installs the capture into the renderer's hook table, the machine-load hook
// and the frame sink's palette step; without, takes it out. Resets the
// capture whenever that changes anything. Returns 1 when the capture is on.
int runner_hd_capture_init(int requested);
// Takes the capture out of the renderer (the frames stay allocated).
void runner_hd_capture_uninstall();
// Frame record i (0-2), or null before allocation (tests and the verifier).
HdFrame* runner_hd_frame(int i);

// ---------------------------------------------------------------------------
// Capture operations (the renderer's hooks and the frame sink's palette step)

void gvdp_hd_begin_row(DuravurMachine* machine, int line, int width, int left, int drawn, int backdrop, int fill,
                       int display_enabled, int shadow_highlight);
// Words 6-8 of the open row: plane-B diagnostic, plane-B scroll (left is
// added), plane width mask.
void gvdp_hd_row_info(int plane_b_diag, int plane_b_scroll, int plane_width_mask);
void gvdp_hd_emit(int layer, int x, int count, uint32_t key, int sub, int hflip, int palette_base, int priority,
                  int mask);
// Sprite operators of the open row, one byte per column (bit 0 shadow, bit 1
// highlight), ORed into the row's operator words.
void gvdp_hd_operators(const uint8_t* ops, int width);
void gvdp_hd_end_row();
// The frame sink's step after it converted output line `line` with the given
// 256-word colour table.
void gvdp_hd_palette_step(int line, const uint32_t* palette);
// Forgets the frame under build and the published frame (machine cleared or
// loaded, HD availability changed).
void gvdp_hd_reset();

// ---------------------------------------------------------------------------
// Presenter side

// Holds the last published frame; null when nothing is published. Every
// non-null result must be given back with gvdp_hd_release.
const HdFrameView* gvdp_hd_acquire();
// Drops one reference; a pointer that is not a frame handle is ignored.
void gvdp_hd_release(const HdFrameView* handle);
// Index of the last published frame, -1 when none.
int gvdp_hd_published();

// ---------------------------------------------------------------------------
// Caches (exposed for tests)

uint64_t hd_cache_hash(uint64_t key);
// Entry index, or kHdInternFailed. `serial` is the frame under build's.
uint32_t cache_intern(HdCache* cache, uint64_t key, const uint32_t* payload, uint64_t serial, int* first_use);
void cache_rehash(HdCache* cache);
// Sets up a cache over caller storage (capacity and slot_count powers of two).
void hd_cache_init(HdCache* cache, HdCacheEntry* entries, uint32_t* slots, uint32_t* payload, uint32_t capacity,
                   uint32_t slot_count, uint32_t payload_words);
// Orders spans by x as unsigned numbers: -1, 0, 1.
int compare_span(const void* a, const void* b);
// 64-bit key of a 256-word colour table.
uint64_t hd_palette_key(const uint32_t* table);
// The two process-wide caches.
HdCache* hd_pattern_cache();
HdCache* hd_palette_cache();
// Clears both caches (tests).
void hd_caches_clear();
