// Runtime evidence files. Entries live on the main thread; rewrites of the
// files run on the evidence worker from copies.
#include "state/evidence.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "runtime/game_record.h"
#include "runtime/host_file.h"
#include "state/engine_work.h"
#include "state/paths.h"

#ifndef QD2_GAME_VERSION
#define QD2_GAME_VERSION "1.0"
#endif
#ifndef QD2_GIT_REV
#define QD2_GIT_REV "unknown"
#endif
#ifndef QD2_BUILD_CONFIG
#define QD2_BUILD_CONFIG "release"
#endif

// Keeps four sets of guest addresses, each entry with a comment on when it was first seen, and
// mirrors them to text files that carry on across launches. Init parks another game's files, then
// loads or restarts the rest; notes add new addresses and mark a file dirty; the request mask then
// becomes one copied write on the worker, or a direct write when no worker or copy can be had. The
// frame call collects finished writes and starts periodic ones, and the flush writes what is left.
// Live entries and masks are used without a lock, so the job works on its own copy.
uint64_t s_evidence_session_frames;
static long default_clock() { return long(std::time(nullptr)); }
// Replaceable, and used only to space the periodic writes; the time stamps inside the files come
// from utc_now.
long (*g_evidence_clock)() = default_clock;

extern uint64_t g_frame_count;

namespace {

constexpr const char* kNote = "Validate every address against disassembly before adding this file to game.discovery_files.";

// Being constexpr, it lets the header lengths be measured at compile time; the members not set
// here stay zero.
constexpr EvidenceFile evidence_file(const char* name, const char* kind, const char* table, const char* key,
                                     const char* comment1, const char* comment2) {
  EvidenceFile f{};
  f.name = name;
  f.evidence_kind = kind;
  f.table = table;
  f.key = key;
  f.comment1 = comment1;
  f.comment2 = comment2;
  return f;
}

constexpr EvidenceFile kFileTexts[EVIDENCE_FILE_COUNT] = {
    evidence_file("dispatch_misses", "dispatch_miss", "functions", "extra",
                  "Dispatch misses: computed-dispatch targets that had no generated function.", kNote),
    evidence_file("floor_coverage", "tier3_floor", "functions", "extra",
                  "Tier-3 floor coverage: in-ROM code the interpreter floor ran (missed entry plus its call/jump "
                  "subtree).",
                  kNote),
    evidence_file("interior_label_misses", "interior_label_miss", "interior_labels", "addresses",
                  "Interior-label misses: dispatch targets INSIDE an existing function.",
                  "Never function seeds (seeding splits the parent); each one is a codegen gap to fix with "
                  "in-function dispatch."),
    evidence_file("floor_unsafe", "floor_unsafe", "floor_unsafe", "addresses",
                  "Floor-declined misses: the interpreter capsule did not return to the native caller (unbalanced "
                  "stack or mis-decode).",
                  "Root-cause each one; the miss was left as a no-op for that session."),
};

// The position in this array is the file number: it selects the bit in every mask, and hold
// derives it from the pointer. The texts are copied from kFileTexts, which stays constant for the
// compile-time checks.
EvidenceFile s_files[EVIDENCE_FILE_COUNT] = {kFileTexts[0], kFileTexts[1], kFileTexts[2], kFileTexts[3]};

// One snapshot for the worker. The main thread fills it and leaves it alone from the submit until
// the worker is idle, then poll_write reads the outcome and frees it.
struct EvidenceWrite {
  EvidenceFile files[EVIDENCE_FILE_COUNT];
  char paths[EVIDENCE_FILE_COUNT][600];
  char last_updated[32];
  uint32_t requested;
  // Set by the job, one bit for each file stored; a bit in requested that is missing here is a
  // failed write.
  uint32_t done;
  uint64_t session_frames;
  EvidenceSoundLost sound_lost;
};

// -1 means that nobody has chosen yet; init turns that into 0, so evidence is off by default.
int s_enabled = -1;
bool s_inited;
bool s_fresh;
char s_game[64];
char s_game_name[128];
char s_build_id[64];
char s_build_info[256];

// The header's text between the file's two comment lines and its fields.
constexpr char kHeaderNote[] =
    "# Accumulates across launches of this build only; a different build\n"
    "# (executable or ROM) starts a fresh file and keeps the old one as\n"
    "# %s.prev.toml. Each entry comment gives the session and frame it was\n"
    "# first seen in.\n#\n";

// The sound the device never played, one line in every file's header.
constexpr char kSoundLostLine[] =
    "# sound_lost:     %llu frames (latest session; device stopped %llu, stall %llu, latency restored %llu)\n";

// The longest header write_file_at writes for a file: its own texts, and
// each field at its longest.
constexpr size_t text_length(const char* text) { return std::char_traits<char>::length(text); }
// An upper bound that mirrors the header of write_file_at term by term. A line or field added
// there must be added here too, or the checks below no longer prove that the file can be read
// back.
constexpr size_t longest_header(const EvidenceFile& f) {
  constexpr size_t kFieldLine = sizeof("# session_frames: \n") - 1;
  // The largest, 18446744073709551615, has 20 digits.
  constexpr size_t kNumber = 20;  // a u64 in decimal
  return sizeof("# \n# \n") - 1 + text_length(f.comment1) + text_length(f.comment2) + sizeof kHeaderNote - 1 +
         text_length(f.name) + 9 * kFieldLine + sizeof kSoundLostLine - 1 + 4 * kNumber + sizeof s_game - 1 +
         sizeof(" ()") - 1 + sizeof s_game_name - 1 + sizeof s_build_id - 1 + sizeof s_build_info - 1 + 3 * kNumber + sizeof(" (latest session)") - 1 + 11 +
         2 * (sizeof(EvidenceFile::first_updated) - 1) + sizeof("format_version = 1\nevidence_kind = \"\"\n\n") - 1 +
         text_length(f.evidence_kind) + sizeof("[]\n = [\n]\n") - 1 + text_length(f.table) + text_length(f.key);
}
constexpr bool headers_fit() {
  for (const EvidenceFile& f : kFileTexts)
    if (longest_header(f) > kEvidenceHeaderMax) return false;
  return true;
}
static_assert(headers_fit(), "an evidence file's header fits its share of the reader's bound");
// A full set must still load in the next session: the header at its longest plus the maximum
// number of entries, each at the longest line, has to stay within the bound that read_file passes
// when opening.
static_assert(kEvidenceHeaderMax + uint64_t(kEvidenceMaxEntries) * kEvidenceLineMax <= kReadMaxEvidence,
              "the reader reads every evidence file this program can write");
// Files waiting for a write, bit n for file n. Bits gather here while a write is in flight and go
// out together in the next one.
uint32_t s_requested;
// The write in flight, null when there is none; there is at most one at a time.
EvidenceWrite* s_write;
DuravurWorker* s_writer;
// Remembers that creation was tried, so that a machine without a worker is not asked again at each
// write.
bool s_writer_attempted;
// Session frames as of the last complete write; the flush compares them to see whether the headers
// are out of date.
uint64_t s_flushed_frames;
// The sound lost so far, and as the last complete write of all four files had it.
EvidenceSoundLost s_sound_lost;
EvidenceSoundLost s_flushed_sound;
// Compares the three parts rather than their sum, since the header prints each of them.
bool same_sound(const EvidenceSoundLost& a, const EvidenceSoundLost& b) {
  return a.device == b.device && a.stall == b.stall && a.restored == b.restored;
}
long s_last_flush;
bool s_atexit_registered;
// Files kept as they are this session (mask by file number): one that cannot
// be read, another build's file that could not be moved aside, and all of
// them when another game's file could not be parked. None is overwritten,
// and each counts as not written at the end of the run.
uint32_t s_held;
// The final write has run: nothing more is written or said.
bool s_closed;

// Every file that may be written is.
bool all_files(uint32_t mask) { return (mask | s_held) == (1u << EVIDENCE_FILE_COUNT) - 1; }

// The stamp takes 20 characters, so the 32-byte buffers of the callers hold it with room to spare;
// when the time cannot be had, the text is "unknown".
void utc_now(char* out, size_t size) {
  std::time_t t = std::time(nullptr);
  std::tm tm;
  if (!gmtime_r(&t, &tm) || std::strftime(out, size, "%Y-%m-%dT%H:%M:%SZ", &tm) == 0)
    std::snprintf(out, size, "unknown");
}

// Letters, digits, '-' and '_' only: the word becomes part of a file name.
bool is_game_word(const char* s) {
  if (!*s) return false;
  for (; *s; ++s) {
    char c = *s;
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
      return false;
  }
  return true;
}

// Drops the characters that is_game_word refuses instead of replacing them, so "Ab 3!" becomes
// "Ab3". An input with nothing left, or a null one, gives "game", so the result can always be part
// of a file name.
void reduce_to_game_word(const char* in, char* out, size_t size) {
  size_t n = 0;
  for (; in && *in && n + 1 < size; ++in) {
    char c = *in;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_')
      out[n++] = c;
  }
  out[n] = 0;
  if (n == 0) std::snprintf(out, size, "game");
}

// Frees the entries and their index but leaves sessions, frames and the dirty state alone. The
// pointers are nulled and the capacities zeroed, so set_insert can start again from nothing.
void clear_entries(EvidenceFile* f) {
  for (int i = 0; i < f->entry_count; ++i) std::free(f->entries[i].comment);
  std::free(f->entries);
  std::free(f->index);
  f->entries = nullptr;
  f->index = nullptr;
  f->entry_count = f->entry_capacity = 0;
  f->index_capacity = 0;
}

// Mixes high bits into the low ones, because the index keeps only the low bits of the result and
// nearby addresses should not crowd together.
uint32_t addr_hash(uint32_t a) {
  uint32_t h = (a ^ (a >> 13)) * 0x9E3779B1u;
  return h ^ (h >> 16);
}

// Linear probing in a table whose size must be a power of two for the mask to work. It does not
// look for duplicates and needs a free slot to stop at; set_insert sees to both.
void index_place(int32_t* index, uint32_t cap, uint32_t address, int32_t number) {
  uint32_t i = addr_hash(address) & (cap - 1);
  while (index[i]) i = (i + 1) & (cap - 1);
  // Stored plus one, so that 0, which calloc gives, means an empty slot: entry 0 is kept as 1.
  index[i] = number + 1;
}

std::string file_path(const EvidenceFile* f, const char* suffix) {
  std::string name = std::string(f->name) + suffix;
  return duravur_state_resolve(name.c_str());
}

void append(std::string& out, const char* fmt, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (n < 0) return;
  // The count excludes the terminator: 1023 characters fit in the buffer, while 1024 would have
  // been cut and take the longer way.
  if (size_t(n) < sizeof buf) {
    out.append(buf, size_t(n));
    return;
  }
  std::string big(size_t(n) + 1, '\0');
  // The first vsnprintf used up the argument list, so it has to be started again for the second
  // pass.
  va_start(ap, fmt);
  std::vsnprintf(&big[0], big.size(), fmt, ap);
  va_end(ap);
  out.append(big.data(), size_t(n));
}

// The whole file is built in memory and handed to the safe store.
int write_file_at(const EvidenceFile* f, const char* path, const char* last_updated, uint64_t session_frames,
                  const EvidenceSoundLost& lost) {
  std::string out;
  append(out, "# %s\n# %s\n", f->comment1, f->comment2);
  append(out, kHeaderNote, f->name);
  append(out, "# game:           %s (%s)\n", s_game, s_game_name);
  append(out, "# build_id:       %s\n", s_build_id);
  append(out, "# build_info:     %s\n", s_build_info);
  append(out, "# sessions:       %u\n", f->sessions);
  // The live count holds the earlier sessions only, and this session is added in the text: 1000
  // carried over and 200 now give 1200. The next load takes that total as its starting point, so
  // f->frames must not be raised here.
  append(out, "# frames:         %llu\n", (unsigned long long)(f->frames + session_frames));
  append(out, "# session_frames: %llu (latest session)\n", (unsigned long long)session_frames);
  append(out, kSoundLostLine, (unsigned long long)(lost.device + lost.stall + lost.restored),
         (unsigned long long)lost.device, (unsigned long long)lost.stall, (unsigned long long)lost.restored);
  append(out, "# entries:        %d\n", f->entry_count);
  append(out, "# first_updated:  %s\n", f->first_updated);
  append(out, "# last_updated:   %s\n", last_updated);
  append(out, "format_version = 1\nevidence_kind = \"%s\"\n\n", f->evidence_kind);
  append(out, "[%s]\n%s = [\n", f->table, f->key);
  // Entries go out in the order of insertion, and read_file inserts them in that order again, so a
  // file keeps its order across sessions.
  for (int i = 0; i < f->entry_count; ++i) {
    if (f->entries[i].comment)
      append(out, "  0x%06X, # %s\n", f->entries[i].address, f->entries[i].comment);
    else
      append(out, "  0x%06X,\n", f->entries[i].address);
  }
  out += "]\n";
  return duravur_atomic_file_store(path, out.data(), out.size());
}

// Writes the live entries directly on the calling thread, with the current time and counters, and
// returns non-zero on success. The worker's counterpart passes copied values to write_file_at
// instead.
int write_file(EvidenceFile* f) {
  char now[32];
  utc_now(now, sizeof now);
  return write_file_at(f, file_path(f, ".toml").c_str(), now, s_evidence_session_frames, s_sound_lost);
}

// What a file's header said, kept apart from the EvidenceFile so that the caller can judge game
// and build before taking over any count. With both exists and refused false, there is no such
// file.
struct ReadInfo {
  bool exists = false;
  // It is there but was not read (over the bound, not a regular file, no
  // permission): it is left as it is.
  bool refused = false;
  char reason[160] = "";
  char game[64] = "";
  char build_id[64] = "";
  bool has_build_id = false;
  uint32_t sessions = 0;
  uint64_t frames = 0;
  char first_updated[32] = "";
};

void rstrip(char* s) {
  size_t n = std::strlen(s);
  while (n && (s[n - 1] == ' ' || s[n - 1] == '\t' || s[n - 1] == '\r' || s[n - 1] == '\n')) s[--n] = 0;
}

// Replaces the entries of f by those in the file and puts the header fields into info. The
// sessions and frames of f are not touched; load_one decides whether they carry on.
void read_file(EvidenceFile* f, const char* path, ReadInfo* info) {
  clear_entries(f);
  // Never waits on a FIFO; a file larger than anything the writer makes is
  // not read (that is said once, with its size).
  char why[sizeof info->reason];
  FILE* in = duravur_open_bounded_file(path, kReadMaxEvidence, why, sizeof why);
  if (!in) {
    // A missing file is the ordinary first run and leaves both flags false; other errors mark the
    // file as refused, which makes load_one hold it.
    if (errno != ENOENT) {
      info->refused = true;
      std::snprintf(info->reason, sizeof info->reason, "%s", errno == EFBIG ? "too large" : why);
    }
    return;
  }
  info->exists = true;
  std::string text;
  bool too_long = false;
  bool in_array = false;
  while (duravur_read_whole_line(in, &text, kEvidenceLineMax, &too_long)) {
    char* s = text.data();
    while (*s == ' ' || *s == '\t') ++s;
    rstrip(s);
    if (*s == '#') {
      const char* c = s + 1;
      while (*c == ' ' || *c == '\t') ++c;
      if (std::strncmp(c, "game:", 5) == 0) {
        // Reads one word, so the title in parentheses after the game word is left out.
        std::sscanf(c + 5, "%63s", info->game);
      } else if (std::strncmp(c, "build_id:", 9) == 0) {
        c += 9;
        while (*c == ' ' || *c == '\t') ++c;
        std::snprintf(info->build_id, sizeof info->build_id, "%s", c);
        info->has_build_id = info->build_id[0] != 0;
      } else if (std::strncmp(c, "sessions:", 9) == 0) {
        info->sessions = uint32_t(std::strtoul(c + 9, nullptr, 10));
      } else if (std::strncmp(c, "frames:", 7) == 0) {
        // The prefix is compared at the start of the comment text, so the "session_frames:" line
        // does not match here and cannot overwrite the total.
        info->frames = std::strtoull(c + 7, nullptr, 10);
      } else if (std::strncmp(c, "first_updated:", 14) == 0) {
        c += 14;
        while (*c == ' ' || *c == '\t') ++c;
        std::snprintf(info->first_updated, sizeof info->first_updated, "%s", c);
      }
      continue;
    }
    if (!in_array) {
      size_t n = std::strlen(s);
      // Only the line that opens the array has both '=' and a final '['. The table line, such as
      // "[functions]", ends in ']' and is passed over.
      if (n && s[n - 1] == '[' && std::strchr(s, '=')) in_array = true;
      continue;
    }
    if (*s == ']') {
      in_array = false;
      continue;
    }
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
      uint32_t address = uint32_t(std::strtoull(s + 2, nullptr, 16) & 0xFFFFFF);
      const char* comment = nullptr;
      // The first '#' on the line is the one the writer put there, as sanitize keeps the character
      // out of stored comments.
      if (char* hash = std::strchr(s, '#')) {
        ++hash;
        while (*hash == ' ' || *hash == '\t') ++hash;
        comment = hash;
      }
      // Goes through the same insert as live notes, so an address listed twice is kept once, with
      // its first comment.
      set_insert(f, address, comment);
    }
  }
  std::fclose(in);
}

// Renames `from` to `to` unless `to` exists; 0 with errno set otherwise.
int rename_no_replace(const char* from, const char* to) {
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 1;
  // Only these two errors mean that the flag is not supported. Others, such as EEXIST, go back to
  // the caller, which names them in its message.
  if (errno != EINVAL && errno != ENOSYS) return 0;
  // A file system without the flag: a hard link cannot replace either.
  if (link(from, to) != 0) return 0;
  // Until this point the file has both names, so an interruption leaves it reachable rather than
  // lost.
  unlink(from);
  return 1;
}

// A file that another game wrote is moved to its parked name before anything
// of this session is read or written. An earlier parked file is never
// replaced: 0 when the file cannot be parked (it is then left as it is).
int park_foreign(EvidenceFile* f) {
  std::string p = file_path(f, ".toml");
  ReadInfo info;
  read_file(f, p.c_str(), &info);
  // Only the header was wanted here; load_one reads the entries again if the file stays in use.
  clear_entries(f);
  // Parking needs a game word that differs from this one and can be part of a file name. A file
  // with no word, or with one holding other characters such as a slash, is left for load_one to
  // judge by its build id.
  if (!info.exists || !info.game[0] || std::strcmp(info.game, s_game) == 0 || !is_game_word(info.game)) return 1;
  std::string parked_name = std::string(f->name) + "." + info.game + ".toml";
  std::string parked_path = duravur_state_resolve(parked_name.c_str());
  if (!rename_no_replace(p.c_str(), parked_path.c_str())) {
    std::fprintf(stderr,
                 "[evidence] %s.toml belongs to %s and cannot be parked as %s (%s); it is left alone and no "
                 "evidence is written this session\n",
                 f->name, info.game, parked_name.c_str(),
                 errno == EEXIST ? "that file already exists" : std::strerror(errno));
    return 0;
  }
  std::fprintf(stderr, "[evidence] %s.toml belongs to %s; parked it as %s.%s.toml\n", f->name, info.game, f->name,
               info.game);
  return 1;
}

// Starts a file afresh in memory: no entries, the first session.
void start_empty(EvidenceFile* f) {
  clear_entries(f);
  f->sessions = 1;
  f->frames = 0;
  utc_now(f->first_updated, sizeof f->first_updated);
}

// Keeps a file as it is for this session: nothing is written to it.
void hold(EvidenceFile* f) {
  start_empty(f);
  // The pointer difference gives the file number, so f must point into s_files. Later writes drop
  // this bit from their mask, and the flush counts the file as not written.
  s_held |= 1u << (f - s_files);
  // Otherwise a change still marked from before would ask for a write that the hold forbids.
  f->dirty = 0;
}

// Settles what becomes of one file at the start. The same build id carries on its entries and
// counts; another build, no stamp or a fresh request moves a file with entries to ".prev.toml" and
// starts empty; a file that cannot be read or moved is held. Parking must have run first, since
// the game word is not compared here.
void load_one(EvidenceFile* f) {
  std::string p = file_path(f, ".toml");
  ReadInfo info;
  read_file(f, p.c_str(), &info);
  // With no current file, one that was parked earlier for this very game is brought back. The game
  // can thus resume its evidence after another one has used the folder.
  if (!info.exists && !info.refused) {
    std::string own_parked = std::string(f->name) + "." + s_game + ".toml";
    std::string own_path = duravur_state_resolve(own_parked.c_str());
    if (access(own_path.c_str(), F_OK) == 0 && rename_no_replace(own_path.c_str(), p.c_str())) {
      // The first read left its findings in info, so it is reset before the restored file is read.
      info = ReadInfo();
      read_file(f, p.c_str(), &info);
    }
  }
  if (info.refused) {
    // Its evidence cannot be carried on, and a file of this session's own
    // would replace it: it stays as it is.
    std::fprintf(stderr,
                 "[evidence] %s.toml cannot be read (%s); the file is kept as it is and gets no evidence this "
                 "session\n",
                 f->name, info.reason);
    hold(f);
    return;
  }
  uint32_t earlier_sessions = info.sessions;
  bool keep = false;
  if (info.exists) {
    // The id joins the hashes of the executable and the ROM, so a change in either ends the
    // accumulation.
    if (info.has_build_id && std::strcmp(info.build_id, s_build_id) == 0 && !s_fresh) {
      keep = true;
      f->frames = info.frames;
      f->sessions = info.sessions + 1;
      std::snprintf(f->first_updated, sizeof f->first_updated, "%s", info.first_updated);
    } else {
      const char* reason = s_fresh                ? "fresh evidence requested"
                           : !info.has_build_id ? "no build stamp (older runner)"
                                                : "written by a different build";
      // A file without entries has nothing worth keeping and is simply overwritten below.
      if (f->entry_count > 0) {
        std::string prev = file_path(f, ".prev.toml");
        // A plain rename, which replaces an older ".prev.toml": one earlier generation is kept,
        // unlike parked files, which are not replaced.
        if (std::rename(p.c_str(), prev.c_str()) == 0) {
          std::fprintf(stderr, "[evidence] %s.toml: %s (%s); moved %d entries to %s.prev.toml\n", f->name, reason,
                       duravur_shown_text(info.has_build_id ? info.build_id : "unstamped").c_str(), f->entry_count,
                       f->name);
        } else {
          // Its entries would be lost under this session's file: it stays.
          std::fprintf(stderr,
                       "[evidence] %s.toml: %s (%s); cannot move its %d entries to %s.prev.toml (%s); the file is "
                       "kept as it is and gets no evidence this session\n",
                       f->name, reason, duravur_shown_text(info.has_build_id ? info.build_id : "unstamped").c_str(),
                       f->entry_count, f->name, std::strerror(errno));
          hold(f);
          return;
        }
      }
    }
  }
  if (!keep) start_empty(f);
  // Written at once, even without new entries, so that the raised session count is on disk early.
  // A failure leaves the file dirty for a later write.
  f->dirty = write_file(f) ? 0 : 1;
  if (f->entry_count > 0)
    std::fprintf(stderr, "[evidence] %s.toml: %d entries from %u earlier session(s) of this build\n", f->name,
                 f->entry_count, earlier_sessions);
}

// Frees entries and comments but no index, because build_write gives its copies none.
void free_write(EvidenceWrite* w) {
  if (!w) return;
  for (int n = 0; n < EVIDENCE_FILE_COUNT; ++n) {
    EvidenceFile& c = w->files[n];
    for (int i = 0; i < c.entry_count; ++i) std::free(c.entries[i].comment);
    std::free(c.entries);
  }
  std::free(w);
}

// Runs on the worker thread. Apart from the copy it reads only the game and build strings, which
// init sets before the worker exists. The results go into done, since dirty flags belong to the
// main thread.
void evidence_write_job(void* arg) {
  EvidenceWrite* w = static_cast<EvidenceWrite*>(arg);
  for (int n = 0; n < EVIDENCE_FILE_COUNT; ++n) {
    if (!(w->requested & (1u << n))) continue;
    if (write_file_at(&w->files[n], w->paths[n], w->last_updated, w->session_frames, w->sound_lost))
      w->done |= 1u << n;
  }
}

// Copies the requested files for the worker; null when memory runs out.
EvidenceWrite* build_write(uint32_t mask) {
  EvidenceWrite* w = static_cast<EvidenceWrite*>(std::calloc(1, sizeof(EvidenceWrite)));
  if (!w) return nullptr;
  w->requested = mask;
  w->session_frames = s_evidence_session_frames;
  w->sound_lost = s_sound_lost;
  utc_now(w->last_updated, sizeof w->last_updated);
  for (int n = 0; n < EVIDENCE_FILE_COUNT; ++n) {
    if (!(mask & (1u << n))) continue;
    const EvidenceFile& live = s_files[n];
    EvidenceFile& c = w->files[n];
    c = live;
    // The assignment copied the pointers of the live file. They must be dropped before any failure
    // path, or free_write would release the live entries.
    c.entries = nullptr;
    c.index = nullptr;
    c.entry_count = 0;
    if (live.entry_count) {
      c.entries = static_cast<EvidenceEntry*>(std::calloc(size_t(live.entry_count), sizeof(EvidenceEntry)));
      if (!c.entries) {
        free_write(w);
        return nullptr;
      }
      for (int i = 0; i < live.entry_count; ++i) {
        c.entries[i].address = live.entries[i].address;
        if (live.entries[i].comment) {
          c.entries[i].comment = strdup(live.entries[i].comment);
          if (!c.entries[i].comment) {
            // Leaves the count at the entries whose comments were copied, so free_write releases
            // exactly those.
            c.entry_count = i;
            free_write(w);
            return nullptr;
          }
        }
        c.entry_count = i + 1;
      }
    }
    std::snprintf(w->paths[n], sizeof w->paths[n], "%s", file_path(&live, ".toml").c_str());
  }
  return w;
}

// Waits for the job if it is still running, then turns its result into dirty flags. The frame and
// sync calls test busy first so as not to stall; the flush and the test reset accept the wait.
void poll_write() {
  if (!s_write) return;
  duravur_worker_wait_idle(s_writer);
  bool failed = false;
  for (int n = 0; n < EVIDENCE_FILE_COUNT; ++n) {
    if (!(s_write->requested & (1u << n))) continue;
    if (!(s_write->done & (1u << n))) {
      s_files[n].dirty = 1;
      failed = true;
    } else if (s_files[n].changes == s_write->files[n].changes) {
      s_files[n].dirty = 0;
    }
  }
  if (failed)
    std::fprintf(stderr, "[evidence] write failed; previous files retained, changes kept for retry\n");
  else if (all_files(s_write->requested)) {
    s_flushed_frames = s_write->session_frames;
    s_flushed_sound = s_write->sound_lost;
  }
  free_write(s_write);
  s_write = nullptr;
}

// Starts a write for the waiting bits, unless one is in flight; the bits then stay and are picked
// up by a later call once poll_write has run.
void write_requested() {
  s_requested &= ~s_held;
  if (s_write || s_requested == 0) return;
  if (!s_writer_attempted) {
    s_writer_attempted = true;
    s_writer = duravur_worker_create();
  }
  if (s_writer) {
    if (EvidenceWrite* w = build_write(s_requested)) {
      // The bits are cleared before the submit because the copy now stands for them; a failure
      // comes back through the dirty flag.
      s_requested = 0;
      s_write = w;
      duravur_worker_submit(s_writer, evidence_write_job, w);
      return;
    }
  }
  // With no worker, or no memory for the copy, the files are written right here and the caller
  // waits for the disk.
  uint32_t mask = s_requested;
  s_requested = 0;
  bool all_ok = true;
  for (int n = 0; n < EVIDENCE_FILE_COUNT; ++n) {
    if (!(mask & (1u << n))) continue;
    bool ok = write_file(&s_files[n]) != 0;
    s_files[n].dirty = ok ? 0 : 1;
    all_ok = all_ok && ok;
  }
  if (all_files(mask) && all_ok) {
    s_flushed_frames = s_evidence_session_frames;
    s_flushed_sound = s_sound_lost;
  }
}

// A fallback for exits that skip the end sequence; s_closed keeps the files from being written
// twice.
void evidence_atexit() {
  if (s_inited && !s_closed) runtime_evidence_flush();
}

}  // namespace

void evidence_file_clear(EvidenceFile* file) { clear_entries(file); }

// Blanks the characters with a meaning in the file syntax, and line ends, so that the text stays
// one comment on one line. Works in place, keeps the length and accepts null.
void sanitize(char* text) {
  for (char* p = text; p && *p; ++p)
    if (*p == '#' || *p == ',' || *p == '[' || *p == ']' || *p == '\r' || *p == '\n') *p = ' ';
}

// FNV-1a. Passing the previous result as h continues the hash, which lets a large file be hashed
// in chunks.
uint32_t fnv1a32(const void* data, size_t len, uint32_t h) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < len; ++i) h = (h ^ p[i]) * 16777619u;
  return h;
}

const char* duravur_build_info_string() {
  static char s_info[256];
  if (!s_info[0])
    std::snprintf(s_info, sizeof s_info, "game %s git %s; engine git %s; compiled %s %s; %s", QD2_GAME_VERSION,
                  QD2_GIT_REV, QD2_GIT_REV, __DATE__, __TIME__, QD2_BUILD_CONFIG);
  return s_info;
}

// Hashes the running executable once and caches the result. If it cannot be opened, the build info
// text is hashed instead, so there is still a stamp to compare.
uint32_t duravur_build_exe_fingerprint() {
  static uint32_t s_fp;
  if (s_fp) return s_fp;
  char path[1024];
  // readlink adds no terminator, so one byte is left free for it.
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  FILE* f = nullptr;
  if (n > 0) {
    path[n] = 0;
    f = std::fopen(path, "rb");
  }
  uint32_t h = 0x811C9DC5u;
  if (f) {
    static uint8_t buf[65536];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) h = fnv1a32(buf, got, h);
    std::fclose(f);
  } else {
    std::fprintf(stderr, "[evidence] cannot read the executable for its build fingerprint; using the compile stamp\n");
    const char* info = duravur_build_info_string();
    h = fnv1a32(info, std::strlen(info));
  }
  // 0 marks the cache as empty, so a hash of 0 is stored as 1.
  s_fp = h ? h : 1;
  return s_fp;
}

void runtime_evidence_set_enabled(int on) { s_enabled = on; }
void runtime_evidence_set_fresh(bool fresh) { s_fresh = fresh; }
bool runtime_evidence_started() { return s_inited; }
EvidenceFile* runtime_evidence_file(int n) { return n >= 0 && n < EVIDENCE_FILE_COUNT ? &s_files[n] : nullptr; }

// Adds an address that is not there yet and returns 1. A duplicate, a full set and a failed
// allocation all return 0 and leave the stored entries as they were, so callers count a change
// only on 1.
int set_insert(EvidenceFile* f, uint32_t address, const char* comment) {
  if (f->index_capacity) {
    uint32_t i = addr_hash(address) & (f->index_capacity - 1);
    while (f->index[i]) {
      if (f->entries[f->index[i] - 1].address == address) return 0;
      i = (i + 1) & (f->index_capacity - 1);
    }
  }
  if (f->entry_count >= kEvidenceMaxEntries) return 0;
  // Room for the entry and the index is made before anything is stored, so a failed allocation
  // cannot leave an entry that the index does not know.
  if (f->entry_count == f->entry_capacity) {
    int32_t cap = f->entry_capacity ? f->entry_capacity * 2 : 64;
    void* grown = std::realloc(f->entries, size_t(cap) * sizeof(EvidenceEntry));
    if (!grown) return 0;
    f->entries = static_cast<EvidenceEntry*>(grown);
    f->entry_capacity = cap;
  }
  // Keeps the index at most half full, so that probing always meets an empty slot. With 256 slots,
  // the entry that makes 128 still fits; the next one needs 258 and doubles the index to 512.
  if (f->index_capacity < 2u * uint32_t(f->entry_count + 1)) {
    uint32_t cap = f->index_capacity ? f->index_capacity * 2 : 256;
    int32_t* index = static_cast<int32_t*>(std::calloc(cap, sizeof(int32_t)));
    if (!index) return 0;
    // Slots depend on the capacity, so the entries are placed anew rather than copied over.
    for (int32_t e = 0; e < f->entry_count; ++e) index_place(index, cap, f->entries[e].address, e);
    std::free(f->index);
    f->index = index;
    f->index_capacity = cap;
  }
  char* copy = nullptr;
  if (comment && *comment) {
    // If this copy fails, the address is still recorded, just without its comment.
    copy = strndup(comment, kEvidenceCommentMax);
    if (copy) sanitize(copy);
  }
  f->entries[f->entry_count] = EvidenceEntry{address, copy};
  index_place(f->index, f->index_capacity, address, f->entry_count);
  f->entry_count++;
  return 1;
}

// Works once, and only if evidence was enabled beforehand with the value 1. The game word and
// build id must be set before the loops below, which compare the files against them.
void runtime_evidence_init(const uint8_t* dump, size_t len) {
  if (s_enabled < 0) s_enabled = 0;
  if (s_enabled != 1 || s_inited) return;
  s_inited = true;
  const char* fresh = std::getenv("DURAVUR_EVIDENCE_FRESH");
  if (fresh && *fresh && *fresh != '0') s_fresh = true;
  reduce_to_game_word(g_game_spec.abbreviation ? g_game_spec.abbreviation : "", s_game, sizeof s_game);
  std::snprintf(s_game_name, sizeof s_game_name, "%s", g_game_spec.title ? g_game_spec.title : "");
  sanitize(s_game_name);
  std::snprintf(s_build_id, sizeof s_build_id, "exe=%08x rom=%08x", duravur_build_exe_fingerprint(),
                fnv1a32(dump, dump ? len : 0));
  std::snprintf(s_build_info, sizeof s_build_info, "%s", duravur_build_info_string());
  sanitize(s_build_info);
  // A separate pass over all the files: one that cannot be parked stops the session before
  // load_one has rewritten anything.
  for (int n = 0; n < EVIDENCE_FILE_COUNT; ++n) {
    if (park_foreign(&s_files[n])) continue;
    // Nothing is recorded; the final write tells that no file got this
    // session's evidence.
    s_inited = false;
    // With both flags off, notes and frames do nothing, while the mask of held files lets the
    // flush still report them.
    s_enabled = 0;
    s_held = (1u << EVIDENCE_FILE_COUNT) - 1;
    return;
  }
  for (int n = 0; n < EVIDENCE_FILE_COUNT; ++n) load_one(&s_files[n]);
  s_flushed_frames = 0;
  s_sound_lost = s_flushed_sound = EvidenceSoundLost{};
  s_last_flush = g_evidence_clock();
  if (!s_atexit_registered) {
    s_atexit_registered = true;
    std::atexit(evidence_atexit);
  }
  uint32_t sessions = 0;
  // The files can differ, as one that was restarted or held counts from 1; the highest is shown.
  for (const EvidenceFile& f : s_files) sessions = f.sessions > sessions ? f.sessions : sessions;
  std::fprintf(stderr, "[evidence] build %s (%s); session %u of this build\n", s_build_id, s_build_info, sessions);
}

void runtime_evidence_note(int file, uint32_t address, const char* extra) {
  if (!s_inited || file < 0 || file >= EVIDENCE_FILE_COUNT) return;
  EvidenceFile* f = &s_files[file];
  char comment[kEvidenceCommentMax + 1];
  std::snprintf(comment, sizeof comment, "session %u frame %llu%s%s", f->sessions, (unsigned long long)g_frame_count,
                extra ? " " : "", extra ? extra : "");
  // An address seen before ends here, so its comment keeps the session and frame of the first
  // sighting and no write is asked for.
  if (!set_insert(f, address & 0xFFFFFF, comment)) return;
  f->changes++;
  f->dirty = 1;
  runtime_evidence_sync(file);
}

// Marks the file dirty without asking for a write, unlike runtime_evidence_note; the entry goes
// out with the next periodic, requested or final write. Addresses with any of bits 20 to 23 set,
// such as $100000, are ignored.
void floor_record_coverage(uint32_t address, uint32_t missed_entry) {
  if (!s_inited || (address & 0xF00000)) return;
  EvidenceFile* f = &s_files[EVIDENCE_FLOOR_COVERAGE];
  char extra[32] = "";
  // The missed entry is named only for code reached from it; for the entry itself it would repeat
  // the address.
  if (address != missed_entry) std::snprintf(extra, sizeof extra, " floor_entry $%06X", missed_entry & 0xFFFFFF);
  char comment[128];
  std::snprintf(comment, sizeof comment, "session %u frame %llu%s", f->sessions, (unsigned long long)g_frame_count,
                extra);
  if (!set_insert(f, address, comment)) return;
  f->changes++;
  f->dirty = 1;
}

void runtime_evidence_sync(int n) {
  if (!s_inited || n < 0 || n >= EVIDENCE_FILE_COUNT) return;
  if (s_write && !duravur_worker_busy(s_writer)) poll_write();
  // Nothing new is needed when the file is unchanged or the write in flight already has its latest
  // changes. Bits waiting for other files still get their chance to go out.
  if (!s_files[n].dirty ||
      (s_write && (s_write->requested & (1u << n)) && s_write->files[n].changes == s_files[n].changes)) {
    write_requested();
    return;
  }
  s_requested |= 1u << n;
  write_requested();
}

// Collects a finished write and starts one for waiting bits, without waiting for a job that is
// still running.
void runtime_evidence_frame() {
  if (!s_inited) return;
  if (s_write && !duravur_worker_busy(s_writer)) {
    poll_write();
    write_requested();
  } else if (s_requested) {
    write_requested();
  }
  long now = g_evidence_clock();
  // The clock difference counts only at multiples of 600 session frames: if 45 seconds have passed
  // at frame 600, the write has to wait at least until frame 1200.
  if (s_evidence_session_frames % 600 == 0 && now - s_last_flush >= 60) {
    // All four files, changed or not, because their headers carry the frame and sound counts; held
    // ones are removed in write_requested.
    s_requested = 0xF;
    s_last_flush = now;
    write_requested();
  }
}

// The last write, done on the calling thread. Returns how many files did not get this session's
// evidence, held ones included, and calls not_written with the path of each; a second call returns
// 0.
int runtime_evidence_flush(void (*not_written)(const char* path)) {
  // The end sequence writes the files; the exit hook then has nothing more
  // to write, and a failure is said once. Without a start (another game's
  // file could not be parked) there is nothing to write, but the files held
  // are still not written.
  if (s_closed || (!s_inited && !s_held)) return 0;
  s_closed = true;
  // Comes before the dirty flags are read: it waits for the write in flight, and a file that
  // failed there is marked dirty and so tried once more below.
  poll_write();
  uint32_t mask = s_requested;
  s_requested = 0;
  for (int n = 0; n < EVIDENCE_FILE_COUNT; ++n)
    if (s_files[n].dirty) mask |= 1u << n;
  // Even without new entries the headers are out of date if frames or sound losses have moved on
  // since the last complete write.
  if (s_evidence_session_frames != s_flushed_frames || !same_sound(s_sound_lost, s_flushed_sound)) mask = 0xF;
  mask &= ~s_held;
  bool all_ok = true;
  int failed = 0;
  for (int n = 0; n < EVIDENCE_FILE_COUNT; ++n) {
    if (s_held & (1u << n)) {
      // Kept as it was, as standard error said when the session started:
      // this session's evidence for it is not saved.
      ++failed;
      if (not_written) not_written(file_path(&s_files[n], ".toml").c_str());
      continue;
    }
    if (!(mask & (1u << n))) continue;
    bool ok = write_file(&s_files[n]) != 0;
    s_files[n].dirty = ok ? 0 : 1;
    all_ok = all_ok && ok;
    // This is the last write of the session: nothing will try again.
    if (!ok) {
      const std::string path = file_path(&s_files[n], ".toml");
      std::fprintf(stderr,
                   "[evidence] final write of %s failed: %s; previous file retained, this session's "
                   "changes are not saved\n",
                   duravur_shown_text(path).c_str(), duravur_atomic_store_reason());
      ++failed;
      if (not_written) not_written(path.c_str());
    }
  }
  if (all_files(mask) && all_ok) {
    s_flushed_frames = s_evidence_session_frames;
    s_flushed_sound = s_sound_lost;
  }
  s_last_flush = g_evidence_clock();
  duravur_worker_destroy(s_writer);
  s_writer = nullptr;
  s_writer_attempted = false;
  return failed;
}

// Only stores the totals; they reach the headers with the next write, and the flush notices a
// difference by itself.
void runtime_evidence_set_sound_lost(const EvidenceSoundLost& lost) { s_sound_lost = lost; }

void runtime_evidence_reset_for_tests() {
  // The write in flight is finished before the worker and the entries go. The exit hook's
  // registration flag is left set, so a later init does not register it twice.
  if (s_write) poll_write();
  duravur_worker_destroy(s_writer);
  s_writer = nullptr;
  s_writer_attempted = false;
  for (EvidenceFile& f : s_files) {
    clear_entries(&f);
    f.dirty = 0;
    f.sessions = 0;
    f.frames = 0;
    f.first_updated[0] = 0;
    f.changes = 0;
  }
  s_enabled = -1;
  s_inited = false;
  s_closed = false;
  s_held = 0;
  s_fresh = false;
  s_requested = 0;
  s_evidence_session_frames = 0;
  s_flushed_frames = 0;
  s_sound_lost = s_flushed_sound = EvidenceSoundLost{};
}
