// Feedback replays: a session's build, cartridge, start cartridge RAM,
// settings, mods, every frame's input and display policy, the checkpoint
// digests after every frame and the snapshots, restores, state loads and
// saves and cartridge-RAM stores between frames. Recording (replay.cpp)
// queues records for the writer thread (replay_writer.h); playback
// (replay_playback.cpp) re-runs a log and reports the first divergence.
//
// Log ("%s/logs/QD2-feedback.replay") header and records, one per line:
//   DURAVURREPLAY 1 / BUILD %08x <description> / ROM %08x %zu / SRAM 0|1
//   S <offset> <size> <fnv32 hex>   attachment in the ".sav" file
//   K <key>   R <key>               checkpoint stamped / restored
//   I <exec> <6 pads hex> <6btn1> <6btn2> <mask hex> <7 view ints>
//   H <exec+1> <4 x fnv32 hex>      cpu/scheduler, work RAM, machine/audio/input, game
//   L (then S)   W   P   E <executions>
//   M <8|16|32> <address hex> <value hex>   an input script's memory write
//   X <executions> <reason>         the recording stopped there (instead of E)
// Logs written before the "M" and "X" records existed are read as before;
// a reader that does not know a record refuses the log.
//
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "runtime/frame.h"

struct VantorLauncherCModProvider;
struct DuravurReplayWriter;

inline constexpr uint64_t kReplayLogLimit = 67108864;         // 64 MiB of log text
inline constexpr uint64_t kReplayAttachLimit = 33554432;      // 32 MiB of attachments
inline constexpr uint64_t kReplayAttachMax = 8388608;         // one attachment, one checkpoint
inline constexpr uint64_t kReplayCacheLimit = 268435456;      // playback snapshot cache
inline constexpr uint64_t kReplayMaxKeys = 1000000;
// Restores a recorder writes besides one per frame: the start-up self-test
// restores its snapshot twice per machine section before the first frame.
// State loads, save requests and cartridge-RAM stores have the same bound:
// at most one per frame and this many besides; a recording that would write
// more stops (with its stop record) rather than write what playback refuses.
inline constexpr uint64_t kReplayExtraRestores = 64;
inline constexpr uint64_t kReplayExtraEvents = kReplayExtraRestores;
// Memory writes of an input script ("M"): a script runs each of its at most
// 4,096 directives once.
inline constexpr uint64_t kReplayMaxScriptWrites = 4096;
// Log text kept back for the stop record, so that a recording stopped by its
// history limit can still say so; its reason is cut to kReplayStopReasonMax.
inline constexpr uint64_t kReplayStopReserve = 256;
inline constexpr size_t kReplayStopReasonMax = 160;
inline constexpr size_t kReplayModsTextSize = 16384;
inline constexpr uint32_t kFnv32Start = 0x811C9DC5u;

// The display policy of a frame.
struct ReplayView {
  int32_t output_width;      // renderer output in pixels; 0 without a renderer
  int32_t output_height;
  int32_t custom_widescreen; // 0/1
  int32_t custom_aspect;     // 0 fit, 1 16:9, 2 21:9, 3 32:9
  int32_t widescreen_on;     // 0/1
  int32_t widescreen_cells;  // 0..4096
  int32_t pacing_mode;       // 0/1
};
static_assert(sizeof(ReplayView) == 28);

// One checkpoint key of a played-back log.
struct ReplayKey {
  uint8_t* blob;     // cached snapshot; null when not taken or released
  uint64_t size;
  int32_t restores;  // "R" lines still to come
  int32_t pad_;
};
static_assert(sizeof(ReplayKey) == 24);

// Services of the runner; null members are skipped.
struct ReplayServices {
  // Fills (apply 0) or imposes (apply 1) the display policy.
  void (*view)(ReplayView* view, int apply);
  // The diagnostics setting or "--debug": recording wanted.
  int (*recording_wanted)();
  // The ".config.ini" text of the settings in force (into out, NUL-terminated).
  void (*config_text)(char* out, size_t size);
  // Recording failed (said already on standard error, once, with the
  // reason): the replay at path is incomplete.
  void (*recording_failed)(const char* path, const char* reason);
  // Playback: 1 when the run is asked to end (a quit, a signal); asked now
  // and then while a frame's events are replayed, so that a long stretch of
  // them never holds the program.
  int (*stop_requested)();
};
extern ReplayServices g_replay_services;

// Shared replay state (recording and playback).
struct ReplayState {
  uint32_t initialized;
  uint32_t active;    // recording
  uint32_t failed;
  uint32_t pending;   // the frame's "I" is written/consumed, its "H" not yet
  uint32_t executions;
  uint32_t playing;
  uint32_t finished;
  uint32_t pad_;
  uint64_t text_bytes;
  uint64_t state_bytes;
  char path[1024];
  char folder[1024];
  char effective[kReplayModsTextSize];
  void (*view_fn)(ReplayView* view, int apply);
  DuravurReplayWriter* writer;
  uint8_t* scratch;
  size_t scratch_cap;
  // Playback.
  FILE* stream;
  FILE* states;
  ReplayKey* keys;
  uint64_t key_count;
  uint64_t cache_bytes;
  ReplayView playback_view;
  uint32_t recorded_frames;  // playback: the log's frames (each "I" with its "H")
  uint32_t interrupted;      // playback: stopped by a request to end the run
  // Recording: "R", "L", "W", "P" and "M" records written so far.
  uint64_t event_counts[5];
  // Playback of a log that ends with a stop record ("X"): the frames it
  // holds and why the recording stopped.
  uint32_t has_stop;
  uint32_t stop_frames;
  char stop_reason[kReplayStopReasonMax + 1];
  // Playback: the log ends with its end or stop record (a log without one
  // was cut short).
  uint32_t has_end;
};
extern ReplayState g_replay;

// The replay log that recording writes for the data directory (or the
// executable's): "<directory>/logs/QD2-feedback.replay". "" when too long.
void duravur_replay_log_path(const char* directory, char* out, size_t size);
// Start-up: recorded mods (with a path: restore them; without: capture).
int duravur_replay_mods(VantorLauncherCModProvider* provider, const char* replay_path);
// Before anything of a replay is used: the log and its ".sav" are regular
// files that open, within their size limits, and the log is whole LF text
// (not empty, no CRLF endings, no NUL bytes, its last line ended). 1 when
// they are; 0 with the reason (naming the file and the cause, so a missing
// or damaged file is never mistaken for a divergence) in `reason`.
int duravur_replay_check_files(const char* replay_path, char* reason, size_t reason_size);
// Start-up: recording (playback_path null) or playback. 0 only when a
// playback file is unusable.
int duravur_replay_init(const char* directory, const char* playback_path, uint32_t rom_crc32, size_t rom_size,
                        const uint8_t* sram, size_t sram_size, int sram_loaded);
// Per frame, before the frame runs: 1 runs it (playback: with the recorded input).
int duravur_replay_begin(SimInput* input);
// After the frame: the checkpoint ("H" recorded, or compared in playback).
void duravur_replay_end_frame();
// A state file was loaded while recording.
void duravur_replay_file_loaded(const char* path);
// Ends recording and playback; safe to call twice.
void duravur_replay_shutdown();

// An input script's memory write (WRITE_RAM8, WRITE_RAM16, WRITE_RAM32 by
// width): stored through the bus as the script asks; recorded ("M") while a
// replay records, so that playback repeats it at the same point.
void duravur_replay_script_store(uint32_t width, uint32_t address, uint32_t value);
// The bytes of input history a recording may write (kReplayLogLimit; a test
// program lowers it to reach the limit within a few frames).
void duravur_replay_set_history_limit(uint64_t bytes);

// Recording primitives (`line`, `snapshot`, `fail`). A failure of a
// recording whose writer still works ends the log with the stop record.
int duravur_replay_line(const char* text);
int duravur_replay_snapshot(const void* data, size_t size);
void duravur_replay_fail(const char* reason);

// 1 when the file is open, seekable and at most limit bytes (left at its start).
int duravur_replay_bounded_file(FILE* file, uint64_t limit);
// FNV-1a 32 checkpoint parts of a GRB2 blob: byte ranges into the blob. 0
// when the blob is malformed.
int duravur_replay_checkpoint_parts(const uint8_t* blob, size_t size, size_t offset[4], size_t length[4]);
inline constexpr const char* kReplayPartNames[4] = {"cpu/scheduler", "work RAM", "machine/audio/input",
                                                    "game/mod state"};

// Status for the runner.
int duravur_replay_recording();
int duravur_replay_playing();
int duravur_replay_finished();
// Playback stopped inside a frame's events because the run is to end.
int duravur_replay_interrupted();
// After the session: a playback that ran every recorded frame without a
// failure reads on to the end marker (the replay's end). 1 when finished.
int duravur_replay_conclude();
int duravur_replay_failed();
// The recorded view while a played-back frame is in progress, else null.
const ReplayView* duravur_replay_playback_view();

// Plugs the service into the simulation step, the snapshot keys, the
// cartridge RAM and the state loader.
void duravur_replay_install();
// Forgets everything (tests); shuts down first.
void duravur_replay_reset_for_tests();

// ------------------------------------------------------------ playback side
// (replay_playback.cpp; called through the functions above)
int replay_playback_mods(VantorLauncherCModProvider* provider, const char* replay_path);
int replay_playback_init(uint32_t rom_crc32, size_t rom_size, size_t sram_size, int have_sram);
int replay_playback_begin(SimInput* input);
void replay_playback_compare(const uint8_t* blob, const size_t offset[4], const size_t length[4]);
void replay_playback_close();
// Reads the next log line of `stream` as an "S" record and returns a new copy
// of the attachment from `states` (free with std::free).
int replay_read_snapshot(FILE* stream, FILE* states, uint8_t** buffer, size_t* size);
// The startup cartridge RAM of a replay (the cartridge-RAM start-up step):
// the header checks and the first attachment, whose size must be sram_size.
int replay_read_startup_sram(const char* replay_path, uint8_t* sram, size_t sram_size, int* loaded);
// Strict parsing of a record line: fields separated by one blank, numbers
// complete. Returns the field count (at most max), or -1 when malformed.
int replay_split(char* line, char* fields[], int max);
bool replay_parse_u64(const char* text, uint64_t max, uint64_t* out);
bool replay_parse_hex(const char* text, uint64_t max, uint64_t* out);
bool replay_parse_i32(const char* text, int32_t* out);
