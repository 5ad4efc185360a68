// Runtime evidence: where translated code fell short while people played.
// Four TOML files that accumulate across runs of one build; another build's
// files are moved aside, another game's files are parked under its name.
#pragma once

#include <cstddef>
#include <cstdint>

enum : int {
  EVIDENCE_DISPATCH_MISSES = 0,
  EVIDENCE_FLOOR_COVERAGE = 1,
  EVIDENCE_INTERIOR_LABEL_MISSES = 2,
  EVIDENCE_FLOOR_UNSAFE = 3,
  EVIDENCE_FILE_COUNT = 4,
};

// The most one evidence file holds, as its writer writes it: an entry for
// every address its producers can name (the first MiB, where the cartridge's
// code runs, and the 64 KiB of work RAM), each on one line of at most
// kEvidenceLineMax bytes (its comment cut to kEvidenceCommentMax
// characters), after a header of at most kEvidenceHeaderMax bytes. A set
// that is full takes no more entries, so a file this program wrote is never
// over the bound its reader keeps (kReadMaxEvidence).
inline constexpr int32_t kEvidenceMaxEntries = (1 << 20) + (1 << 16);
inline constexpr size_t kEvidenceCommentMax = 511;
inline constexpr size_t kEvidenceLineMax = sizeof("  0x123456, # ") - 1 + kEvidenceCommentMax + 1;
inline constexpr size_t kEvidenceHeaderMax = 4096;

struct EvidenceEntry {
  uint32_t address;
  char* comment;  // owned; null when the entry has none
};

struct EvidenceFile {
  const char* name;
  const char* evidence_kind;
  const char* table;
  const char* key;
  const char* comment1;
  const char* comment2;
  EvidenceEntry* entries;
  int32_t entry_count;
  int32_t entry_capacity;
  int32_t* index;  // entry number + 1; 0 = free
  uint32_t index_capacity;
  uint32_t dirty;
  uint32_t sessions;
  uint64_t frames;
  char first_updated[32];
  uint64_t changes;
};

// -1 until decided; "--debug" sets 1; start-up turns a negative value into 0.
void runtime_evidence_set_enabled(int on);
void runtime_evidence_set_fresh(bool fresh);
void runtime_evidence_init(const uint8_t* dump, size_t len);
// 1 when a new entry was added; 0 when the address is already there, the
// set is full (kEvidenceMaxEntries) or memory ran out. The comment is kept
// sanitized and cut to kEvidenceCommentMax characters.
int set_insert(EvidenceFile* file, uint32_t address, const char* comment);
// Frees a file's entries and index (the record itself stays).
void evidence_file_clear(EvidenceFile* file);
void floor_record_coverage(uint32_t address, uint32_t missed_entry);
// Adds an entry produced by the runtime's dispatch-miss handling to file n
// (comment extra text may be null) and requests its write.
void runtime_evidence_note(int file, uint32_t address, const char* extra);
void runtime_evidence_sync(int file);
void runtime_evidence_frame();
// The final write (end of the run, or the exit hook): every file with
// changes, synchronously; the worker ends. Returns the number of files that
// did not get this session's evidence, each handed to `not_written` (when
// given) with its path: a final write that failed, said here on standard
// error, and a file kept as it was (one that cannot be read, another build's
// that could not be moved aside, every file when another game's could not
// be parked), said once when the session started. Also called when evidence
// never started: it then does nothing unless files were kept that way.
int runtime_evidence_flush(void (*not_written)(const char* path) = nullptr);
EvidenceFile* runtime_evidence_file(int n);
bool runtime_evidence_started();
// Frames of this run, advanced by the simulation step before the frame step.
extern uint64_t s_evidence_session_frames;
// Frames of the game's sound the host's audio device never played in this
// run, by cause (a device that stopped reading, a stall's cut, the latency
// put back at the target): each file's header carries them from its next
// write on, and a final write is made when they changed since the last.
struct EvidenceSoundLost {
  uint64_t device, stall, restored;
};
void runtime_evidence_set_sound_lost(const EvidenceSoundLost& lost);

// Replaces '#', ',', '[', ']', CR and LF by spaces, in place.
void sanitize(char* text);
const char* duravur_build_info_string();
uint32_t duravur_build_exe_fingerprint();
uint32_t fnv1a32(const void* data, size_t len, uint32_t h = 0x811C9DC5u);

// Seconds clock used for the periodic write; tests may replace it.
extern long (*g_evidence_clock)();
// Returns evidence to its power-on state (tests).
void runtime_evidence_reset_for_tests();
