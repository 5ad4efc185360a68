// The feedback replay's writer thread ("duravur-replay-writer") and the
// 16 MiB single-producer, single-consumer byte ring that feeds it.
//
// The main thread puts whole records into the ring; when the ring is full it
// waits for the thread to make room, and only a thread that stopped or makes
// no progress for kReplayStallMs turns a full ring into error 1. The thread takes them out in order and does all file work:
// rotation of the earlier generations, the log and its side files, the
// attachment bytes with their "S" lines, the checkpoint digests ("H" lines),
// and a flush at most every 100 ms. An attachment's bytes are flushed before
// its "S" line is written, and a state load's "L" goes to the log with its
// "S"; after a failed write (a full disk) the log is cut back to its last
// whole record, so that what is on disk plays as far as it goes.
//
// Record in the ring: a 28-byte ReplayQueueRecord, then `length` payload
// bytes; both may wrap around the end of the ring.
//   kind 0 open        payload: path, header, settings text, mods text, each NUL-terminated
//   kind 1 attachment  payload: the bytes
//   kind 2 text        payload: one log line
//   kind 3 digests     payload: the four checkpoint parts back to back (part_len)
//   kind 5 finish      no payload
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kReplayRingSize = 1u << 24;
inline constexpr uint32_t kReplayRingMask = kReplayRingSize - 1;
inline constexpr uint32_t kReplayRecordHeaderSize = 28;
inline constexpr uint32_t kReplayFlushMs = 100;
inline constexpr uint32_t kReplayIdleSleepMs = 2;
// A full ring waits for the writer thread; a thread that takes nothing out
// for this long is stuck (a blocked disk) and the record is lost (error 1).
inline constexpr uint32_t kReplayStallMs = 5000;
extern uint32_t g_replay_stall_ms;  // kReplayStallMs; tests shorten it

enum : uint32_t {
  kReplayKindOpen = 0,
  kReplayKindAttachment = 1,
  kReplayKindText = 2,
  kReplayKindDigests = 3,
  kReplayKindFinish = 5,
};

// Writer error codes (first error wins).
enum : int {
  kReplayErrNone = 0,
  kReplayErrQueueFull = 1,
  kReplayErrBadRecord = 2,
  kReplayErrFile = 3,
};

struct ReplayQueueRecord {
  uint32_t kind;
  uint32_t length;      // payload bytes
  uint32_t execution;   // kind 3: execution number; else 0
  uint32_t part_len[4]; // kind 3: the parts; else part_len[0] = length
};
static_assert(sizeof(ReplayQueueRecord) == kReplayRecordHeaderSize);

struct DuravurReplayWriter {
  SDL_Thread* thread;
  SDL_atomic_t stop;
  SDL_atomic_t error;
  SDL_atomic_t read_index;   // consumer position (writer thread)
  SDL_atomic_t write_index;  // producer position, published after a whole record
  uint32_t producer_cursor;  // main thread only
  uint8_t ring[kReplayRingSize];
};

// One piece of a record's payload.
struct ReplayPiece {
  const void* data;
  size_t size;
};

// A zeroed writer (no thread yet); null when memory is short.
DuravurReplayWriter* duravur_replay_writer_create();
// Starts the thread "duravur-replay-writer"; 0 on failure.
int duravur_replay_writer_start(DuravurReplayWriter* w);
// Puts one record into the ring (`one`); 1 when queued.
int duravur_replay_writer_one(DuravurReplayWriter* w, uint32_t kind, const void* payload, size_t length);
// A checkpoint-digest record whose payload is the four parts.
int duravur_replay_writer_digests(DuravurReplayWriter* w, uint32_t execution, const ReplayPiece parts[4]);
// The message for the writer's error code; null for no writer or no error.
const char* DuravurReplayWriterError(const DuravurReplayWriter* w);
int duravur_replay_writer_error_code(const DuravurReplayWriter* w);
// The writer thread's body; 1 when it ended with an error.
int duravur_replay_writer_worker(DuravurReplayWriter* w);
// Sets stop and joins the thread (queued records are written first).
void duravur_replay_writer_stop(DuravurReplayWriter* w);
// Stops (when running) and frees.
void duravur_replay_writer_destroy(DuravurReplayWriter* w);

// The open record's payload.
void duravur_replay_open_payload(const char* path, const char* header, const char* config, const char* mods,
                                 char** out, size_t* out_len);
// Generation g of the replay path (0: the path itself, else "%s.previous-%d").
void duravur_replay_generation_path(const char* path, int generation, const char* suffix, char* out,
                                    size_t size);
// Before recording starts: whether every file of the replay's generations is
// one this recorder wrote (or missing), so that rotation can move them on.
// 1 when so; 0 with the file and the reason in why. Nothing is changed.
int duravur_replay_generations_check(const char* path, char* why, size_t why_size);
