// Feedback replay playback: restores the recorded mods and cartridge RAM,
// feeds each frame the recorded input and display policy, repeats the
// recorded snapshots, restores, state loads, saves and cartridge-RAM stores,
// and compares every frame's checkpoint digests with the log.
//
// Replays come from other people: every line is parsed strictly (fields
// separated by one blank, numbers complete and in range), attachments are
// bounded and checked against their digests, mod resource paths must lie in
// the replay's own directory, and attached state files go through the
// verified slot-file loader.
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/mod_provider.h"
#include "runtime/game_record.h"
#include "runtime/host_file.h"
#include "state/evidence.h"
#include "state/replay.h"
#include "state/slot_file.h"
#include "state/snapshot.h"
#include "state/sram.h"

namespace {

constexpr std::string_view kReplayMagicWord = "DURAVURREPLAY ";
constexpr const char* kBadReport = "missing, damaged, wrong-ROM or different-build report";
constexpr const char* kBadSram = "invalid startup SRAM attachment";
constexpr const char* kBadHistory = "invalid checkpoint history";
constexpr const char* kBadCheckpoint = "invalid or unavailable replay checkpoint";
constexpr uint32_t kStopCheckLines = 64;  // event lines between two looks for a request to end

void fail(const char* reason) { duravur_replay_fail(reason); }

// A log that its recording left without an end (a hang, a crash, or a full
// disk that stopped the writer) has been played as far as it goes.
void fail_incomplete() {
  fail("incomplete report: no normal end marker (possible hang/crash, or a full disk that left no room to mark "
       "where the recording stopped)");
}

// Reads one line into buf (with its '\n'); false at end of file, on a read
// error, or when the line does not fit (a longer line is malformed).
enum LineResult { kLineOk, kLineEof, kLineBad };
LineResult read_line(FILE* f, char* buf, size_t size) {
  if (!std::fgets(buf, int(size), f)) return std::ferror(f) ? kLineBad : kLineEof;
  const size_t n = std::strlen(buf);
  if (n == 0 || std::memchr(buf, 0, n) != nullptr) return kLineBad;
  if (buf[n - 1] != '\n' && !std::feof(f)) return kLineBad;
  return kLineOk;
}

void chomp(char* s) {
  size_t n = std::strlen(s);
  while (n > 0 && (s[n - 1] == '\n' || s[n - 1] == '\r')) s[--n] = 0;
}

// "<letter> <u64>" records (K, R) with exactly one value.
bool parse_key_line(char* line, char letter, uint64_t* key) {
  char* f[3];
  return line[0] == letter && replay_split(line, f, 3) == 2 && std::strlen(f[0]) == 1 &&
         replay_parse_u64(f[1], UINT64_MAX, key);
}

// ---- header

bool check_header(FILE* f, uint32_t rom_crc32, size_t rom_size, bool check_rom, uint32_t* sram_flag) {
  char line[512];
  char* fld[8];
  uint64_t v;
  if (read_line(f, line, sizeof line) != kLineOk || std::strcmp(line, "DURAVURREPLAY 1\n") != 0) return false;
  // BUILD <fingerprint> <description...>: only the fingerprint counts.
  if (read_line(f, line, sizeof line) != kLineOk || std::strncmp(line, "BUILD ", 6) != 0) return false;
  {
    char hex[16] = {0};
    size_t i = 0;
    const char* p = line + 6;
    while (i < 8 && ((p[i] >= '0' && p[i] <= '9') || (p[i] >= 'a' && p[i] <= 'f') || (p[i] >= 'A' && p[i] <= 'F')))
      hex[i] = p[i], ++i;
    if (i == 0 || (p[i] != ' ' && p[i] != '\n' && p[i] != 0)) return false;
    if (!replay_parse_hex(hex, 0xFFFFFFFFu, &v) || uint32_t(v) != duravur_build_exe_fingerprint()) return false;
  }
  if (read_line(f, line, sizeof line) != kLineOk) return false;
  if (check_rom) {
    chomp(line);
    uint64_t crc, size;
    if (replay_split(line, fld, 8) != 3 || std::strcmp(fld[0], "ROM") != 0 ||
        !replay_parse_hex(fld[1], 0xFFFFFFFFu, &crc) || !replay_parse_u64(fld[2], UINT64_MAX, &size) ||
        uint32_t(crc) != rom_crc32 || size != rom_size)
      return false;
  }
  if (read_line(f, line, sizeof line) != kLineOk) return false;
  chomp(line);
  if (replay_split(line, fld, 8) != 2 || std::strcmp(fld[0], "SRAM") != 0 || !replay_parse_u64(fld[1], 1, &v))
    return false;
  if (sram_flag) *sram_flag = uint32_t(v);
  return true;
}

// ---- mods

// A resource path of a replay, confined to the replay's own directory: a
// relative path without ".." components, resolved against that directory.
bool confined_path(const char* replay_path, const char* path, std::string* out) {
  if (!path[0] || path[0] == '/' || path[0] == '\\' || std::strchr(path, ':')) return false;
  std::string p = path;
  size_t start = 0;
  while (start <= p.size()) {
    size_t end = p.find_first_of("/\\", start);
    if (end == std::string::npos) end = p.size();
    if (p.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  std::string dir = replay_path;
  const size_t slash = dir.find_last_of("/\\");
  dir = slash == std::string::npos ? std::string(".") : dir.substr(0, slash);
  *out = dir + "/" + p;
  // Symbolic links are resolved before the check: the deepest existing part
  // of the path must lie inside the replay's directory (a missing tail
  // cannot be a link).
  char real_dir[PATH_MAX], real_part[PATH_MAX];
  if (!realpath(dir.c_str(), real_dir)) return false;
  std::string part = *out;
  while (!realpath(part.c_str(), real_part)) {
    struct stat st;
    if (lstat(part.c_str(), &st) == 0) return false;  // it exists but does not resolve: a dangling link
    const size_t cut = part.find_last_of('/');
    if (cut == std::string::npos || cut < dir.size()) return false;
    part.erase(cut);
  }
  const size_t n = std::strlen(real_dir);
  const bool root = n == 1 && real_dir[0] == '/';
  return std::strncmp(real_part, real_dir, n) == 0 && (root || real_part[n] == 0 || real_part[n] == '/');
}

int split_tabs(char* line, char* fields[], int max) {
  int n = 0;
  for (char* p = line; *p;) {
    while (*p == '\t') ++p;
    if (!*p) break;
    if (n == max) return max + 1;
    fields[n++] = p;
    while (*p && *p != '\t') ++p;
    if (*p) *p++ = 0;
  }
  return n;
}

// ---- attachments and events

bool write_scratch(const char* path, const uint8_t* data, size_t size) {
  FILE* f = duravur_open_output_file(path, "wb", nullptr, 0);
  if (!f) return false;
  bool ok = std::fwrite(data, 1, size, f) == size;
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

// Reads the next log line as an "S" record and returns a new copy of the
// attachment (replay_read_snapshot). *past_end (when given): the record is
// well formed but the attachment file ends before the bytes it names.
int read_attachment(FILE* stream, FILE* states, uint8_t** buffer, size_t* size, bool* past_end);

// The state file of a recorded load, loaded as the recording loaded it: 1
// when loaded, 0 when refused, -1 when the recording was cut short before
// the state: the log ends at the load, or a log without an end record names
// a state that its attachment file ends before (a full disk stopped both).
int replay_loaded_state() {
  const int next = std::fgetc(g_replay.stream);
  if (next == EOF) return std::ferror(g_replay.stream) ? 0 : -1;
  std::ungetc(next, g_replay.stream);
  uint8_t* bytes = nullptr;
  size_t size = 0;
  bool past_end = false;
  if (!read_attachment(g_replay.stream, g_replay.states, &bytes, &size, &past_end))
    return past_end && !g_replay.has_end ? -1 : 0;
  char path[1100];
  std::snprintf(path, sizeof path, "%s/replay-loaded-state.bin", g_replay.folder);
  const bool ok = write_scratch(path, bytes, size) && runner_load_state_file(path);
  std::free(bytes);
  std::remove(path);
  return ok ? 1 : 0;
}

bool take_checkpoint(uint64_t key) {
  ReplayKey& k = g_replay.keys[key];
  if (k.restores == 0) return true;  // never restored: nothing to keep
  if (k.blob) return false;
  const RbHold hold;  // the size query and the save share one chip serialisation
  const uint64_t need = duravur_rb_bound();
  if (kReplayCacheLimit - g_replay.cache_bytes < need) {
    fail("playback checkpoint memory limit reached");
    return true;
  }
  uint8_t* blob = static_cast<uint8_t*>(std::malloc(need ? need : 1));
  if (!blob) return false;
  const uint64_t n = duravur_rb_save_untracked(blob, need);
  if (!n) {
    std::free(blob);
    return false;
  }
  k.blob = blob;
  k.size = n;
  g_replay.cache_bytes += n;
  return true;
}

bool restore_checkpoint(uint64_t key) {
  ReplayKey& k = g_replay.keys[key];
  if (k.restores <= 0 || !k.blob) return false;
  if (!duravur_rb_load(k.blob, k.size)) return false;
  // The steps the recorded session ran after its restore.
  if (g_game_spec.post_reset) g_game_spec.post_reset();
  if (g_state_file_services.audio_discard) g_state_file_services.audio_discard();
  if (--k.restores == 0) {
    std::free(k.blob);
    k.blob = nullptr;
    g_replay.cache_bytes -= k.size;
    k.size = 0;
  }
  return true;
}

bool parse_input_line(char* line, uint64_t execution, SimInput* in, ReplayView* v, bool* bad_bits) {
  char* f[20];
  if (replay_split(line, f, 20) != 18 || std::strcmp(f[0], "I") != 0) return false;
  uint64_t exec, pads[6], six[2], mask;
  if (!replay_parse_u64(f[1], UINT32_MAX, &exec) || exec != execution) return false;
  for (int i = 0; i < 6; ++i)
    if (!replay_parse_hex(f[2 + i], UINT32_MAX, &pads[i])) return false;
  if (!replay_parse_u64(f[8], 1, &six[0]) || !replay_parse_u64(f[9], 1, &six[1])) return false;
  if (!replay_parse_hex(f[10], 63, &mask)) return false;
  int32_t view[7];
  for (int i = 0; i < 7; ++i)
    if (!replay_parse_i32(f[11 + i], &view[i])) return false;
  const int32_t kMax[7] = {65535, 65535, 1, 3, 1, 4096, 1};
  for (int i = 0; i < 7; ++i)
    if (view[i] < 0 || view[i] > kMax[i]) return false;
  *v = ReplayView{view[0], view[1], view[2], view[3], view[4], view[5], view[6]};
  *in = SimInput{};
  *bad_bits = false;
  for (int i = 0; i < 6; ++i) {
    if (pads[i] > 0xFFF) *bad_bits = true;
    in->buttons[i] = uint16_t(pads[i] & 0xFFF);
  }
  in->connected = uint32_t(mask);
  in->six_button[0] = uint8_t(six[0]);
  in->six_button[1] = uint8_t(six[1]);
  return true;
}


// "M <8|16|32> <address> <value>": an input script's memory write.
bool parse_store_line(char* line, uint64_t* width, uint64_t* address, uint64_t* value) {
  char* f[5];
  if (replay_split(line, f, 5) != 4 || std::strcmp(f[0], "M") != 0 || !replay_parse_u64(f[1], 32, width) ||
      (*width != 8 && *width != 16 && *width != 32) || std::strlen(f[2]) > 8 || std::strlen(f[3]) > 8)
    return false;
  const uint64_t max = *width == 32 ? 0xFFFFFFFFu : (1u << *width) - 1;
  return replay_parse_hex(f[2], 0xFFFFFFFFu, address) && replay_parse_hex(f[3], max, value);
}

// "X <frames> <reason>": where and why the recording stopped. The reason is
// printable text of at most kReplayStopReasonMax characters.
bool parse_stop_line(const char* line, uint64_t* frames, const char** reason) {
  if (line[0] != 'X' || line[1] != ' ') return false;
  const char* blank = std::strchr(line + 2, ' ');
  if (!blank) return false;
  char number[16];
  const size_t n = size_t(blank - (line + 2));
  if (n == 0 || n >= sizeof number) return false;
  std::memcpy(number, line + 2, n);
  number[n] = 0;
  if (!replay_parse_u64(number, UINT32_MAX, frames)) return false;
  *reason = blank + 1;
  const size_t len = std::strlen(*reason);
  if (len == 0 || len > kReplayStopReasonMax || (*reason)[0] == ' ') return false;
  for (const char* p = *reason; *p; ++p)
    if (*p < 0x20 || *p > 0x7E) return false;
  return true;
}

// The log after its start attachment, read once before any frame: every
// line must be a record as a recorder writes it, in a recorder's order
// (a frame's "I" and "H" together, "S" only after "L" and at the next
// attachment offset, keys consecutive, restores of keys stamped before them,
// nothing after the end or stop record), and the records a recorder bounds
// within those bounds, counted over the frames before the end. Anything else
// is no replay of this program: refused with the line and the reason.
struct HistoryScan {
  uint64_t frames = 0;   // "I" records
  uint64_t results = 0;  // "H" records
  uint64_t counts[5] = {0, 0, 0, 0, 0};  // "R", "L", "W", "P", "M"
  std::vector<int32_t> restores;         // per key; index 0 unused
  bool stop = false;
  uint32_t stop_frames = 0;
  std::string stop_reason;
  bool ended = false;        // the log ends with its end or stop record
  bool interrupted = false;  // a request to end the run came first
};

// The counted records, and how many a recording of `frames` frames writes
// at most: one per frame and a few besides, or a script's directives.
constexpr const char* kCountedNames[5] = {"restore", "state load", "save request", "cartridge-RAM store",
                                          "script memory write"};
uint64_t counted_bound(int kind, uint64_t frames) {
  if (kind == 4) return kReplayMaxScriptWrites;
  return frames + (kind == 0 ? kReplayExtraRestores : kReplayExtraEvents);
}
constexpr uint32_t kScanStopCheckLines = 4096;  // lines between two looks for a request to end

// One pass over the log. The bounds that hang on the log's frame count are
// known only at its end: a log past one is read a second time, with `whole`
// the first pass's counts, to name the line that passes it.
bool scan_history(FILE* f, uint64_t sav_start, const HistoryScan* whole, HistoryScan* scan, std::string* why) {
  char line[1024], what[320];
  uint64_t number = 5;  // the header's four lines and the start attachment
  uint64_t sav_end = sav_start;
  bool in_frame = false, ended = false;
  auto refuse = [&](const char* text) {
    char out[400];
    std::snprintf(out, sizeof out, "damaged log: line %llu %s; not a replay this program wrote",
                  (unsigned long long)number, text);
    *why = out;
    return false;
  };
  // One more counted record: refused when it passes its bound.
  auto count = [&](int kind) {
    const uint64_t n = ++scan->counts[kind];
    if (kind == 4) return n <= kReplayMaxScriptWrites || refuse("is one script memory write more than a script has");
    if (!whole) return true;
    const uint64_t bound = counted_bound(kind, whole->frames);
    if (n <= bound) return true;
    std::snprintf(what, sizeof what, "is %s %llu of %llu in %llu frames, more than a recording writes (%llu)",
                  kCountedNames[kind], (unsigned long long)n, (unsigned long long)whole->counts[kind],
                  (unsigned long long)whole->frames, (unsigned long long)bound);
    return refuse(what);
  };
  scan->restores.assign(1, 0);
  for (uint32_t look = 1;; ++look) {
    // A long log takes a while: a request to end the run is seen meanwhile.
    if (look % kScanStopCheckLines == 0 && g_replay_services.stop_requested && g_replay_services.stop_requested()) {
      scan->interrupted = true;
      std::snprintf(what, sizeof what,
                    "playback stopped while the replay was read, after its line %llu, before its first frame",
                    (unsigned long long)number);
      *why = what;
      return false;
    }
    const LineResult r = read_line(f, line, sizeof line);
    if (r == kLineEof) break;
    ++number;
    if (r == kLineBad) return refuse("is damaged or longer than any record");
    if (ended) return refuse("follows the end of the replay");
    chomp(line);
    if (in_frame && line[0] != 'H' && line[0] != 'X') return refuse("comes between a frame's input and its result");
    uint64_t n, m, v;
    const char* reason = nullptr;
    if (line[0] == 'I' && line[1] == ' ') {
      SimInput in;
      ReplayView view;
      bool bad_bits = false;
      if (!parse_input_line(line, scan->frames, &in, &view, &bad_bits))
        return refuse("has invalid frame inputs or display policy");
      if (bad_bits) return refuse("has invalid controller bits");
      ++scan->frames;
      in_frame = true;
    } else if (line[0] == 'H') {
      char* fld[7];
      bool ok = in_frame && replay_split(line, fld, 7) == 6 && std::strcmp(fld[0], "H") == 0 &&
                replay_parse_u64(fld[1], UINT32_MAX, &n) && n == scan->frames;
      for (int i = 0; ok && i < 4; ++i)
        ok = std::strlen(fld[2 + i]) == 8 && replay_parse_hex(fld[2 + i], 0xFFFFFFFFu, &v);
      if (!ok) {
        std::snprintf(what, sizeof what, "is no result of execution %llu", (unsigned long long)scan->frames);
        return refuse(what);
      }
      ++scan->results;
      in_frame = false;
    } else if (line[0] == 'K') {
      const uint64_t next = scan->restores.size();
      if (!parse_key_line(line, 'K', &n) || n != next) {
        std::snprintf(what, sizeof what, "is no stamp of checkpoint %llu, the next one", (unsigned long long)next);
        return refuse(what);
      }
      if (n > kReplayMaxKeys) {
        std::snprintf(what, sizeof what, "is one checkpoint more than a recording stamps (%llu)",
                      (unsigned long long)kReplayMaxKeys);
        return refuse(what);
      }
      scan->restores.push_back(0);
    } else if (line[0] == 'R') {
      if (!parse_key_line(line, 'R', &n)) return refuse("is no restore of a checkpoint");
      if (n < 1 || n >= scan->restores.size()) {
        std::snprintf(what, sizeof what, "restores checkpoint %llu, which no line before it stamps",
                      (unsigned long long)n);
        return refuse(what);
      }
      if (scan->restores[n] == INT32_MAX) return refuse("restores its checkpoint more often than playback counts");
      scan->restores[n] += 1;
      if (!count(0)) return false;
    } else if (std::strcmp(line, "L") == 0) {
      // The loaded file's attachment follows, next in the attachment file. A
      // log that ends at the load was cut short there (a full disk): it is
      // played up to the load, as a log without its end marker is.
      char* fld[5];
      if (!count(1)) return false;
      ++number;
      const LineResult next = read_line(f, line, sizeof line);
      if (next == kLineEof) break;
      if (next != kLineOk) return refuse("is no attachment of the state load before it");
      chomp(line);
      if (replay_split(line, fld, 5) != 4 || std::strcmp(fld[0], "S") != 0 ||
          !replay_parse_u64(fld[1], kReplayAttachLimit, &n) || n != sav_end ||
          !replay_parse_u64(fld[2], kReplayAttachMax, &m) || m == 0 || m > kReplayAttachLimit - n ||
          std::strlen(fld[3]) != 8 || !replay_parse_hex(fld[3], 0xFFFFFFFFu, &v))
        return refuse("is no attachment of the state load before it");
      sav_end = n + m;
    } else if (std::strcmp(line, "W") == 0) {
      if (!count(2)) return false;
    } else if (std::strcmp(line, "P") == 0) {
      if (!count(3)) return false;
    } else if (line[0] == 'M' && line[1] == ' ') {
      if (!parse_store_line(line, &n, &m, &v)) return refuse("is no valid memory write of a script");
      if (!count(4)) return false;
    } else if (line[0] == 'E' && line[1] == ' ') {
      char* fld[3];
      if (replay_split(line, fld, 3) != 2 || !replay_parse_u64(fld[1], UINT32_MAX, &n) || n != scan->frames) {
        std::snprintf(what, sizeof what, "is no end of a replay of %llu frames", (unsigned long long)scan->frames);
        return refuse(what);
      }
      ended = true;
    } else if (line[0] == 'X' && line[1] == ' ') {
      if (!parse_stop_line(line, &n, &reason) || n != scan->results) {
        std::snprintf(what, sizeof what, "is no stop record of a replay of %llu frames",
                      (unsigned long long)scan->results);
        return refuse(what);
      }
      ended = true;
      in_frame = false;
      scan->stop = true;
      scan->stop_frames = uint32_t(n);
      scan->stop_reason = reason;
    } else {
      const std::string shown = duravur_shown_prefix(duravur_shown_text(line), 40);
      std::snprintf(what, sizeof what, "is no record this program writes (\"%s\")", shown.c_str());
      return refuse(what);
    }
  }
  scan->ended = ended;
  return true;
}

// The whole log's history: one pass, and a second that names the line when
// a count passes the bound the log's frames set.
bool read_history(FILE* f, uint64_t sav_start, HistoryScan* scan, std::string* why) {
  const long start = std::ftell(f);
  if (!scan_history(f, sav_start, nullptr, scan, why)) return false;
  for (int kind = 0; kind < 4; ++kind) {
    if (scan->counts[kind] <= counted_bound(kind, scan->frames)) continue;
    HistoryScan again;
    if (start < 0 || std::fseek(f, start, SEEK_SET) != 0 || scan_history(f, sav_start, scan, &again, why)) {
      *why = kBadHistory;
      return false;
    }
    scan->interrupted = again.interrupted;
    return false;
  }
  return true;
}
}  // namespace

// ------------------------------------------------------------ strict fields

int replay_split(char* line, char* fields[], int max) {
  int n = 0;
  char* p = line;
  if (!*p) return -1;
  for (;;) {
    if (*p == ' ' || *p == 0) return -1;  // empty field
    if (n == max) return -1;
    fields[n++] = p;
    while (*p && *p != ' ') ++p;
    if (!*p) return n;
    *p++ = 0;
  }
}

bool replay_parse_u64(const char* s, uint64_t max, uint64_t* out) {
  if (!s || !*s) return false;
  uint64_t v = 0;
  for (; *s; ++s) {
    if (*s < '0' || *s > '9') return false;
    const uint64_t d = uint64_t(*s - '0');
    if (v > (UINT64_MAX - d) / 10) return false;
    v = v * 10 + d;
  }
  if (v > max) return false;
  *out = v;
  return true;
}

bool replay_parse_hex(const char* s, uint64_t max, uint64_t* out) {
  if (!s || !*s || std::strlen(s) > 16) return false;
  uint64_t v = 0;
  for (; *s; ++s) {
    int d;
    if (*s >= '0' && *s <= '9')
      d = *s - '0';
    else if (*s >= 'a' && *s <= 'f')
      d = *s - 'a' + 10;
    else if (*s >= 'A' && *s <= 'F')
      d = *s - 'A' + 10;
    else
      return false;
    v = v << 4 | uint64_t(d);
  }
  if (v > max) return false;
  *out = v;
  return true;
}

bool replay_parse_i32(const char* s, int32_t* out) {
  if (!s) return false;
  const bool neg = *s == '-';
  uint64_t v;
  if (!replay_parse_u64(s + (neg ? 1 : 0), neg ? 2147483648ull : 2147483647ull, &v)) return false;
  *out = neg ? int32_t(-int64_t(v)) : int32_t(v);
  return true;
}

// ------------------------------------------------------------ attachments

namespace {
int read_attachment(FILE* stream, FILE* states, uint8_t** buffer, size_t* size, bool* past_end) {
  *buffer = nullptr;
  *size = 0;
  if (!stream || !states) return 0;
  char line[256];
  char* f[5];
  uint64_t offset, len, digest;
  if (read_line(stream, line, sizeof line) != kLineOk) return 0;
  chomp(line);
  if (replay_split(line, f, 5) != 4 || std::strcmp(f[0], "S") != 0 ||
      !replay_parse_u64(f[1], kReplayAttachLimit, &offset) || !replay_parse_u64(f[2], kReplayAttachMax, &len) ||
      !replay_parse_hex(f[3], 0xFFFFFFFFu, &digest))
    return 0;
  if (len > kReplayAttachLimit - offset) return 0;
  struct stat st;
  if (past_end && fstat(fileno(states), &st) == 0 && uint64_t(st.st_size) < offset + len) {
    *past_end = true;
    return 0;
  }
  uint8_t* data = static_cast<uint8_t*>(std::malloc(len ? len : 1));
  if (!data) return 0;
  if (std::fseek(states, long(offset), SEEK_SET) != 0 || std::fread(data, 1, len, states) != len ||
      fnv1a32(data, len) != uint32_t(digest)) {
    std::free(data);
    return 0;
  }
  *buffer = data;
  *size = len;
  return 1;
}
}  // namespace

int replay_read_snapshot(FILE* stream, FILE* states, uint8_t** buffer, size_t* size) {
  return read_attachment(stream, states, buffer, size, nullptr);
}

int replay_read_startup_sram(const char* replay_path, uint8_t* sram, size_t sram_size, int* loaded) {
  std::string sav = std::string(replay_path) + ".sav";
  FILE* log = duravur_open_regular_file(replay_path, nullptr, 0);
  FILE* states = duravur_open_regular_file(sav.c_str(), nullptr, 0);
  bool ok = log && states && duravur_replay_bounded_file(log, kReplayLogLimit) &&
            duravur_replay_bounded_file(states, kReplayAttachLimit);
  uint32_t flag = 0;
  ok = ok && check_header(log, 0, 0, false, &flag);
  uint8_t* bytes = nullptr;
  size_t size = 0;
  ok = ok && replay_read_snapshot(log, states, &bytes, &size) && size == sram_size && (size == 0 || sram);
  if (ok && size) std::memcpy(sram, bytes, size);
  std::free(bytes);
  if (log) std::fclose(log);
  if (states) std::fclose(states);
  if (ok && loaded) *loaded = int(flag);
  return ok ? 1 : 0;
}

// ------------------------------------------------------------ files

int duravur_replay_check_files(const char* replay_path, char* reason, size_t reason_size) {
  char why[160];
  FILE* log = duravur_open_regular_file(replay_path, why, sizeof why);
  if (!log) {
    std::snprintf(reason, reason_size, "cannot open the log: %s", why);
    return 0;
  }
  if (!duravur_replay_bounded_file(log, kReplayLogLimit)) {
    std::fclose(log);
    std::snprintf(reason, reason_size, "log larger than %llu bytes; not a replay this program wrote",
                  (unsigned long long)kReplayLogLimit);
    return 0;
  }
  // One pass over the log: its line ends, NUL bytes and its last byte.
  uint64_t size = 0, line = 1, crlf_line = 0, nul_line = 0;
  int last = -1, prev = -1;
  char buf[65536];
  size_t n;
  std::string head;  // the first bytes, for the log's first line
  while ((n = std::fread(buf, 1, sizeof buf, log)) > 0) {
    if (head.size() < kReplayMagicWord.size()) head.append(buf, std::min(n, kReplayMagicWord.size() - head.size()));
    for (size_t i = 0; i < n; ++i) {
      const int c = (unsigned char)buf[i];
      if (c == '\n') {
        if (prev == '\r' && !crlf_line) crlf_line = line;
        ++line;
      } else if (c == 0 && !nul_line) {
        nul_line = line;
      }
      prev = c;
    }
    last = prev;
    size += n;
  }
  const bool read_failed = std::ferror(log);
  const int read_errno = errno;
  std::fclose(log);
  if (read_failed) {
    std::snprintf(reason, reason_size, "cannot read the log: %s", std::strerror(read_errno));
    return 0;
  }
  if (size == 0) {
    std::snprintf(reason, reason_size, "empty log");
    return 0;
  }
  // A file that does not begin like a replay log is not one at all,
  // whatever its line ends look like. (Another version's log is a replay,
  // refused by the header check as a different build's report.)
  if (head.compare(0, kReplayMagicWord.size(), kReplayMagicWord) != 0) {
    std::snprintf(reason, reason_size, "not a replay log: it does not begin with \"DURAVURREPLAY 1\"");
    return 0;
  }
  if (crlf_line) {
    std::snprintf(reason, reason_size,
                  "log has CRLF line endings (from line %llu): it was converted as text; use the file as recorded",
                  (unsigned long long)crlf_line);
    return 0;
  }
  if (nul_line) {
    std::snprintf(reason, reason_size, "damaged log: NUL byte on line %llu", (unsigned long long)nul_line);
    return 0;
  }
  if (last != '\n') {
    std::snprintf(reason, reason_size,
                  "truncated log: line %llu has no line end (a recording cut short: a hang, a crash or a full disk)",
                  (unsigned long long)line);
    return 0;
  }
  const std::string sav = std::string(replay_path) + ".sav";
  FILE* states = duravur_open_regular_file(sav.c_str(), why, sizeof why);
  if (!states) {
    std::snprintf(reason, reason_size, "cannot open the attachment file %s: %s", duravur_shown_text(sav).c_str(), why);
    return 0;
  }
  const bool bounded = duravur_replay_bounded_file(states, kReplayAttachLimit);
  std::fclose(states);
  if (!bounded) {
    std::snprintf(reason, reason_size, "attachment file %s larger than %llu bytes", duravur_shown_text(sav).c_str(),
                  (unsigned long long)kReplayAttachLimit);
    return 0;
  }
  return 1;
}

// ------------------------------------------------------------ mods

int replay_playback_mods(VantorLauncherCModProvider* p, const char* replay_path) {
  g_replay.playing = 1;
  const std::string name = std::string(replay_path) + ".mods.txt";
  char why[160];
  FILE* f = duravur_open_regular_file(name.c_str(), why, sizeof why);  // never waits on a FIFO
  if (!f) {
    std::fprintf(stderr, "[feedback-replay] %s: %s\n", duravur_shown_text(name).c_str(), why);
    return 0;
  }
  bool ok = true;
  if (p && p->feature_count && p->feature_get && p->feature_enable) {
    const int count = p->feature_count(p->user_data);
    for (int i = 0; ok && i < count; ++i) {
      VantorLauncherCModFeature feat{};
      ok = p->feature_get(p->user_data, i, &feat) && p->feature_enable(p->user_data, feat.package_id, feat.id, 0);
    }
  }
  char line[2048];
  while (ok) {
    const LineResult r = read_line(f, line, sizeof line);
    if (r == kLineEof) break;
    if (r == kLineBad) {
      ok = false;
      break;
    }
    chomp(line);
    if (std::strcmp(line, "(none)") == 0) continue;
    char* fld[6];
    const int n = split_tabs(line, fld, 5);
    if (!p || n < 4 || n > 5) {
      ok = false;
      break;
    }
    void* ud = p->user_data;
    if (std::strcmp(fld[0], "F") == 0) {
      ok = n == 4 && std::strcmp(fld[3], "1") == 0 && p->feature_enable && p->feature_enable(ud, fld[1], fld[2], 1);
    } else if (std::strcmp(fld[0], "O") == 0) {
      ok = n == 5 && p->feature_set && p->feature_set(ud, fld[1], fld[2], fld[3], fld[4]);
    } else if (std::strcmp(fld[0], "P") == 0) {
      std::string path;
      ok = n == 5 && p->resource_set && confined_path(replay_path, fld[4], &path);
      if (!ok && n == 5)
        std::fprintf(stderr, "[feedback-replay] %s: resource path outside the replay's directory: %s\n",
                     duravur_shown_text(name).c_str(), duravur_shown_text(fld[4]).c_str());
      ok = ok && p->resource_set(ud, fld[1], fld[2], fld[3], path.c_str());
    } else {
      ok = false;
    }
  }
  if (std::ferror(f)) ok = false;
  std::fclose(f);
  return ok ? 1 : 0;
}

// ------------------------------------------------------------ open and validate

int replay_playback_init(uint32_t rom_crc32, size_t rom_size, size_t sram_size, int have_sram) {
  auto refuse = [](const char* reason) {
    fail(reason);
    return 0;
  };
  g_replay.playing = 1;
  {
    char reason[1400];
    if (!duravur_replay_check_files(g_replay.path, reason, sizeof reason)) return refuse(reason);
  }
  // The files were checked above; opened again the same way, so that one
  // swapped for a FIFO meanwhile is refused rather than waited on.
  g_replay.stream = duravur_open_regular_file(g_replay.path, nullptr, 0);
  const std::string sav = std::string(g_replay.path) + ".sav";
  g_replay.states = duravur_open_regular_file(sav.c_str(), nullptr, 0);
  if (!g_replay.stream || !g_replay.states || !duravur_replay_bounded_file(g_replay.stream, kReplayLogLimit) ||
      !duravur_replay_bounded_file(g_replay.states, kReplayAttachLimit) ||
      !check_header(g_replay.stream, rom_crc32, rom_size, true, nullptr))
    return refuse(kBadReport);
  {
    uint8_t* bytes = nullptr;
    size_t size = 0;
    const int ok = replay_read_snapshot(g_replay.stream, g_replay.states, &bytes, &size);
    std::free(bytes);
    if (!ok || size != sram_size || (size && !have_sram)) return refuse(kBadSram);
  }
  const long start = std::ftell(g_replay.stream);
  if (start < 0) return refuse(kBadHistory);
  HistoryScan scan;
  {
    std::string why;
    if (!read_history(g_replay.stream, sram_size, &scan, &why)) {
      // A request to end the run while the log was read ends it as a quit
      // during playback does: playback stopped before the end of the replay.
      if (scan.interrupted) g_replay.interrupted = 1;
      return refuse(why.c_str());
    }
  }
  g_replay.key_count = scan.restores.size() - 1;
  // The frames the log holds whole; a frame whose recording stopped before
  // its result is not played.
  g_replay.recorded_frames = uint32_t(scan.stop ? scan.results : scan.frames);
  g_replay.has_stop = scan.stop ? 1u : 0u;
  g_replay.has_end = scan.ended ? 1u : 0u;
  g_replay.stop_frames = scan.stop_frames;
  std::snprintf(g_replay.stop_reason, sizeof g_replay.stop_reason, "%s", scan.stop_reason.c_str());
  g_replay.keys = static_cast<ReplayKey*>(std::calloc(size_t(g_replay.key_count) + 1, sizeof(ReplayKey)));
  if (!g_replay.keys) return refuse(kBadHistory);
  for (uint64_t k = 1; k <= g_replay.key_count; ++k) g_replay.keys[k].restores = scan.restores[k];
  if (std::fseek(g_replay.stream, start, SEEK_SET) != 0) return refuse(kBadHistory);
  return 1;
}

// ------------------------------------------------------------ per frame

int replay_playback_begin(SimInput* input) {
  if (g_replay.failed || g_replay.finished || g_replay.interrupted) return 0;
  char line[1024];
  for (uint32_t read = 1;; ++read) {
    // The events before a frame (snapshots, restores, loads) may be many: a
    // request to end the run is seen among them.
    if (read % kStopCheckLines == 0 && g_replay_services.stop_requested && g_replay_services.stop_requested()) {
      g_replay.interrupted = 1;
      return 0;
    }
    const LineResult r = read_line(g_replay.stream, line, sizeof line);
    if (r == kLineEof) {
      fail_incomplete();
      return 0;
    }
    if (r == kLineBad) break;
    const bool exact_newline = line[std::strlen(line) - 1] == '\n';
    if (std::strcmp(line, "L\n") == 0) {
      const int loaded = replay_loaded_state();
      if (loaded < 0) {
        fail_incomplete();
        return 0;
      }
      if (!loaded) break;
      continue;
    }
    if (std::strcmp(line, "W\n") == 0) {
      char path[1100];
      std::snprintf(path, sizeof path, "%s/replay-saved-state.bin", g_replay.folder);
      if (!runner_save_state_file(path)) break;
      continue;
    }
    if (std::strcmp(line, "P\n") == 0) {
      runner_sram_clear_dirty();
      continue;
    }
    chomp(line);
    uint64_t n, address, value;
    if (line[0] == 'M') {
      if (!parse_store_line(line, &n, &address, &value)) break;
      duravur_replay_script_store(uint32_t(n), uint32_t(address), uint32_t(value));
      continue;
    }
    if (line[0] == 'X') {
      // The recording stopped here: every frame it holds has run.
      const char* reason = nullptr;
      if (!g_replay.has_stop || !parse_stop_line(line, &n, &reason) || n != g_replay.executions) break;
      g_replay.finished = 1;
      std::fprintf(stderr,
                   "[feedback-replay] the recording stopped at frame %u (%s); all %u recorded executions matched\n",
                   g_replay.executions, duravur_shown_text(reason).c_str(), g_replay.executions);
      return 0;
    }
    if (line[0] == 'K') {
      if (!parse_key_line(line, 'K', &n) || n < 1 || n > g_replay.key_count || !take_checkpoint(n)) break;
      if (g_replay.failed) return 0;
      continue;
    }
    if (line[0] == 'R') {
      if (!parse_key_line(line, 'R', &n) || n < 1 || n > g_replay.key_count || !restore_checkpoint(n)) break;
      continue;
    }
    if (line[0] == 'E') {
      char* f[3];
      if (replay_split(line, f, 3) != 2 || std::strcmp(f[0], "E") != 0 ||
          !replay_parse_u64(f[1], UINT32_MAX, &n) || n != g_replay.executions)
        break;
      (void)exact_newline;
      if (std::fgetc(g_replay.stream) != EOF || std::ferror(g_replay.stream)) break;
      g_replay.finished = 1;
      std::fprintf(stderr, "[feedback-replay] all %u recorded executions matched\n", g_replay.executions);
      return 0;
    }
    if (line[0] == 'I' && line[1] == ' ') {
      // The frame during which the recording stopped has no result: its
      // stop record follows.
      if (g_replay.has_stop && g_replay.executions == g_replay.stop_frames) continue;
      SimInput in;
      ReplayView v;
      bool bad_bits = false;
      if (!parse_input_line(line, g_replay.executions, &in, &v, &bad_bits)) {
        fail("invalid frame inputs or display policy");
        return 0;
      }
      if (bad_bits) {
        fail("invalid controller bits");
        return 0;
      }
      *input = in;
      g_replay.playback_view = v;
      if (g_replay.view_fn) g_replay.view_fn(&g_replay.playback_view, 1);
      g_replay.pending = 1;
      return 1;
    }
    break;
  }
  fail(kBadCheckpoint);
  return 0;
}

void replay_playback_compare(const uint8_t* blob, const size_t offset[4], const size_t length[4]) {
  char line[256];
  char* f[7];
  uint64_t exec, want[4];
  bool ok = read_line(g_replay.stream, line, sizeof line) == kLineOk;
  if (ok) {
    chomp(line);
    ok = replay_split(line, f, 7) == 6 && std::strcmp(f[0], "H") == 0 &&
         replay_parse_u64(f[1], UINT32_MAX, &exec) && exec == g_replay.executions;
    for (int i = 0; ok && i < 4; ++i) ok = replay_parse_hex(f[2 + i], 0xFFFFFFFFu, &want[i]);
  }
  if (!ok) {
    fail("incomplete result after input (possible hang/crash, or a full disk that left no room to mark where the "
         "recording stopped)");
    return;
  }
  // The recorder writes every digest with eight digits: a shorter one is a
  // damaged line, not a different machine.
  for (int i = 0; i < 4; ++i)
    if (std::strlen(f[2 + i]) != 8) {
      std::snprintf(line, sizeof line, "damaged log: malformed result line after execution %u",
                    g_replay.executions - 1);
      fail(line);
      return;
    }
  for (int i = 0; i < 4; ++i) {
    const uint32_t got = fnv1a32(blob + offset[i], length[i]);
    if (got != uint32_t(want[i])) {
      std::fprintf(stderr, "[feedback-replay] FIRST DIVERGENCE execution=%u %s actual=%08x expected=%08x\n",
                   g_replay.executions - 1, kReplayPartNames[i], got, uint32_t(want[i]));
      fail("checkpoint mismatch");
      return;
    }
  }
}

void replay_playback_close() {
  if (g_replay.stream) std::fclose(g_replay.stream);
  if (g_replay.states) std::fclose(g_replay.states);
  g_replay.stream = g_replay.states = nullptr;
  if (g_replay.keys) {
    for (uint64_t i = 0; i <= g_replay.key_count; ++i) std::free(g_replay.keys[i].blob);
    std::free(g_replay.keys);
  }
  g_replay.keys = nullptr;
  g_replay.key_count = 0;
  g_replay.cache_bytes = 0;
}
