// Rewind history and save-state slot thumbnails.
//
// After every presented frame the runner hands over the frame's pixels; every
// `interval` frames a machine snapshot goes into the rewind ring under a new
// tick together with a 128 x 90 thumbnail of the frame and a copy of the
// frame's picture (the presentation copy; a snapshot holds no picture), and
// the history is trimmed to a budget of 128 MiB (snapshots, presentation
// copies and the RewindMeta array). The save-state screen browses the
// history, jumps back to an entry (handing its picture back to the runner),
// or loads and saves the nine slots.
//
// Slot thumbnails ("native_save_N.bin.thumb", 46,088 bytes):
//   0   "GTHUMB1" and a NUL
//   8   11,520 u32 ARGB pixels, little-endian, 128 x 90, top row first
// A slot save is only queued (it lands when the game parks at a boundary);
// its thumbnail is written once the slot-file service reports that the file
// landed (StateFileServices::save_finished), from the picture of the frame the save landed in. Until then the slot is
// reported as queued. A thumbnail that cannot be written takes the old one
// away (said once on standard error), so no older picture stands beside the
// new state.
//
// Main thread only, between frames.
#pragma once

#include <cstddef>
#include <cstdint>

#include "state/rewind.h"

inline constexpr int kThumbW = 128;
inline constexpr int kThumbH = 90;
inline constexpr int kThumbPixels = kThumbW * kThumbH;  // 11,520
inline constexpr size_t kThumbFileSize = 8 + kThumbPixels * 4;  // 46,088
inline constexpr char kThumbMagic[8] = {'G', 'T', 'H', 'U', 'M', 'B', '1', '\0'};
inline constexpr uint64_t kRewindBudget = 134217728;  // 128 MiB
inline constexpr int kSlotCount = 9;
inline constexpr int kRewindMinDepth = 4, kRewindMaxDepth = 240;
inline constexpr int kRewindMinInterval = 1, kRewindMaxInterval = 60;

// One history entry.
struct RewindMeta {
  uint32_t tick;
  uint32_t thumb[kThumbPixels];  // opaque ARGB, row-major
  uint32_t pad_;
  void* presentation;  // the moment's picture (RewindPicture), or null
  uint64_t presentation_size;
  uint64_t snapshot_size;
};
static_assert(sizeof(RewindMeta) == 46112);
static_assert(offsetof(RewindMeta, presentation) == 46088);
static_assert(offsetof(RewindMeta, snapshot_size) == 46104);

// A presentation copy: the picture of the frame a capture was taken after, as
// the runner keeps it: this header, then width x height pixels (rows packed).
struct RewindPicture {
  int32_t width, height;
};

enum LocalStatesMode : int { kLocalStatesClosed = 0, kLocalStatesRewind = 1, kLocalStatesSlots = 2 };

// History and screen state (shared with the save-state screen).
struct LocalStates {
  rbe_snap_ring* ring;  // null while rewind is off
  RewindMeta* meta;     // depth entries
  int depth;            // 4 to 240 (0 while off)
  int interval;         // frames between captures, 1 to 60
  int head;             // the entry the next capture fills
  int entries;          // 0 to depth
  uint32_t tick;        // tick of the newest capture (0 before the first)
  int cadence;          // frames since the last capture
  uint64_t history_bytes;  // snapshot + presentation bytes of the live entries
  uint32_t live_thumb[kThumbPixels];

  int mode;      // LocalStatesMode
  int selected;  // REWIND: captures back from the newest; SAVE STATES: slot index 0-8
  char status[64];
  uint8_t slot_exists[kSlotCount];
  uint8_t slot_has_thumb[kSlotCount];
  uint32_t slot_thumb[kSlotCount][kThumbPixels];

  char dir[512];  // the runner's file directory, ending in '/' (or empty)
};
extern LocalStates g_local_states;

// Where snapshots come from and go to; tests replace them. Defaults:
// duravur_rb_capture, duravur_rb_load, the game record's post-reset hook,
// runner_save_state_file and runner_load_state_file; no picture services.
struct LocalStatesServices {
  rbe_snap_capture_fn capture;
  int (*load)(const void* blob, size_t size);
  void (*post_reset)();
  int (*save_file)(const char* path);  // queues a save; 0 refused
  int (*load_file)(const char* path);  // 1 loaded
  const char* (*pending_save)();       // path of the queued save ("" none)
  // The picture of the frame just noted, as the runner keeps it (before its
  // colour model); 0 when there is none. null: captures keep no picture.
  int (*picture)(const uint32_t** pixels, int* stride, int* width, int* height);
  // A rewind jump restored a moment: its picture (null when its capture kept
  // none).
  void (*picture_restored)(const uint32_t* pixels, int width, int height);
};
extern LocalStatesServices g_local_states_services;
void duravur_local_states_default_services();

// Makes a 128 x 90 thumbnail of a frame (letterboxed, nearest neighbour,
// opaque). Returns 0 (out untouched) on invalid sizes.
int duravur_thumb_make(const uint32_t* pixels, int stride, int width, int height, uint32_t* out);
// The picture rectangle inside the thumbnail for a frame of width x height.
void duravur_thumb_geometry(int width, int height, int* x, int* y, int* w, int* h);

// Set-up at start: releases any previous history, takes the directory and the
// (already environment-adjusted) settings, clamps them and, when enabled,
// makes the ring and the RewindMeta array. Installs the history clear into
// the slot-file services. 1 when rewind is on.
int duravur_local_states_setup(const char* dir, int enabled, int depth, int interval);
// Releases the history at the end of the run; a save still queued is
// cancelled there (runner_state_end_of_run).
void duravur_local_states_shutdown();
// Empties the history (a slot file was loaded).
void duravur_local_states_clear_history();

// After every presented frame (not while the in-game menu is open).
void duravur_local_states_note_frame(const uint32_t* pixels, int stride, int width, int height);

// Screens. open_slots: rescans, empties the status (or says a save is still
// queued), selects slot 1, mode 2. open_rewind: 1 when the browser opened;
// with rewind off or fewer than two snapshots it says why ("REWIND IS OFF",
// "NOTHING TO REWIND YET") in the notice and on standard error. accept on an
// empty slot sets the status "SLOT %d IS EMPTY" and says so on standard error.
void duravur_local_states_open_slots();
int duravur_local_states_open_rewind();
int duravur_local_states_accept();
void duravur_local_states_save();
void duravur_local_states_close();

// A save of `slot` (1-9) was just queued elsewhere (slot hotkeys, in-game
// menu): its thumbnail is written when the save lands.
void duravur_local_states_slot_saved(int slot);
// The slot-file service's report that a queued save ended (installed into
// g_state_file_services.save_finished by setup): ok 1 when the file landed.
void duravur_local_states_save_finished(const char* path, int slot, int ok);
// Checks whether the queued slot save has ended; when it was reported landed
// the thumbnail is written from pixels (or, with null pixels, from the newest
// capture). Called by note_frame; the runner calls it at shutdown too.
void duravur_local_states_poll_save(const uint32_t* pixels, int stride, int width, int height);
// The slot (1-9) whose save is queued, 0 when none.
int duravur_local_states_queued_slot();

// Rescans slots 1 to 9 (existence and thumbnails).
void refresh_slots();

// Paths of a slot's state file and thumbnail file.
void duravur_local_states_slot_path(int slot, bool thumb, char* out, size_t out_size);
// Writes a thumbnail file through the crash-safe store; 1 on success.
int duravur_thumb_write(const char* path, const uint32_t* thumb);
// Reads a thumbnail file; 1 when its magic and all 11,520 pixels are there.
int duravur_thumb_read(const char* path, uint32_t* out);

// The entry `back` captures back from the newest (0 newest), or null.
const RewindMeta* duravur_local_states_entry(int back);
