// The feedback replay's writer thread and its lock-free ring.
#include "state/replay_writer.h"

#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/host_file.h"
#include "state/engine_work.h"
#include "state/evidence.h"

uint32_t g_replay_stall_ms = kReplayStallMs;

namespace {

constexpr const char* kReplayMagicLine = "DURAVURREPLAY 1\n";
constexpr const char* kSuffixes[5] = {"", ".sav", ".config.ini", ".mods.toml", ".mods.txt"};
constexpr size_t kStreamBuffer = 65536;

void set_error(DuravurReplayWriter* w, int code) { SDL_AtomicCAS(&w->error, 0, code); }

uint32_t free_space(const DuravurReplayWriter* w) {
  const uint32_t r = uint32_t(SDL_AtomicGet(const_cast<SDL_atomic_t*>(&w->read_index)));
  return (r - w->producer_cursor - 1) & kReplayRingMask;
}

void ring_write(DuravurReplayWriter* w, uint32_t pos, const void* src, size_t n) {
  const uint8_t* p = static_cast<const uint8_t*>(src);
  const size_t first = n < size_t(kReplayRingSize - pos) ? n : size_t(kReplayRingSize - pos);
  std::memcpy(w->ring + pos, p, first);
  if (n > first) std::memcpy(w->ring, p + first, n - first);
}

void ring_read(const DuravurReplayWriter* w, uint32_t pos, void* dst, size_t n) {
  uint8_t* p = static_cast<uint8_t*>(dst);
  const size_t first = n < size_t(kReplayRingSize - pos) ? n : size_t(kReplayRingSize - pos);
  std::memcpy(p, w->ring + pos, first);
  if (n > first) std::memcpy(p + first, w->ring, n - first);
}

// Producer: waits while the writer thread makes room, so that a frame loop
// faster than the disk (fast-forward, a high frame rate, a busy machine)
// slows to the writer's pace instead of losing the replay. False when there
// is no thread, it stopped with an error, or it took nothing out of the ring
// for g_replay_stall_ms (the disk is blocked).
bool wait_for_room(DuravurReplayWriter* w, uint32_t need) {
  if (!w->thread) return false;
  uint32_t seen = uint32_t(SDL_AtomicGet(&w->read_index));
  uint32_t since = SDL_GetTicks();
  while (free_space(w) < need) {
    if (SDL_AtomicGet(&w->error)) return false;
    const uint32_t now = SDL_GetTicks();
    const uint32_t r = uint32_t(SDL_AtomicGet(&w->read_index));
    if (r != seen) {
      seen = r;
      since = now;
    } else if (now - since >= g_replay_stall_ms) {
      return false;
    }
    SDL_Delay(1);
  }
  return true;
}

// Producer: one record from pieces.
int put(DuravurReplayWriter* w, const ReplayQueueRecord& head, const ReplayPiece* pieces, int count) {
  if (!w) return 0;
  if (head.length >= kReplayRingSize) {
    set_error(w, kReplayErrBadRecord);
    return 0;
  }
  if (SDL_AtomicGet(&w->stop) || SDL_AtomicGet(&w->error)) return 0;
  if (head.length + kReplayRecordHeaderSize > kReplayRingMask) {
    set_error(w, kReplayErrBadRecord);
    return 0;
  }
  size_t total = 0;
  for (int i = 0; i < count; ++i) {
    if (pieces[i].size && !pieces[i].data) {
      set_error(w, kReplayErrBadRecord);
      return 0;
    }
    total += pieces[i].size;
  }
  if (total != head.length) {
    set_error(w, kReplayErrBadRecord);
    return 0;
  }
  if (free_space(w) < head.length + kReplayRecordHeaderSize && !wait_for_room(w, head.length + kReplayRecordHeaderSize)) {
    set_error(w, kReplayErrQueueFull);
    return 0;
  }
  uint32_t pos = w->producer_cursor;
  ring_write(w, pos, &head, sizeof head);
  pos = (pos + kReplayRecordHeaderSize) & kReplayRingMask;
  for (int i = 0; i < count; ++i) {
    if (!pieces[i].size) continue;
    ring_write(w, pos, pieces[i].data, pieces[i].size);
    pos = uint32_t((pos + pieces[i].size) & kReplayRingMask);
  }
  w->producer_cursor = pos;
  SDL_AtomicSet(&w->write_index, int(pos));
  return 1;
}

// ------------------------------------------------------------ writer thread

struct Files {
  FILE* log = nullptr;
  FILE* sav = nullptr;
  std::string log_name, sav_name;
  std::vector<char> log_buf, sav_buf;
  uint64_t sav_offset = 0;
  bool load_held = false;  // a state load's "L", written with its attachment's "S"
  bool unflushed = false;
  uint32_t last_flush = 0;
};

// Says which file could not be written and why (errno of the failed call);
// always false.
bool write_failed(const std::string& name) {
  const int e = errno;
  std::fprintf(stderr, "[feedback-replay] cannot write %s: %s\n", duravur_shown_text(name).c_str(),
               e ? std::strerror(e) : "write error");
  return false;
}

// After a failure that was said already, the files are closed quietly.
bool close_file(FILE*& f, bool sync, const std::string& name, bool quiet) {
  if (!f) return true;
  errno = 0;
  bool ok = std::fflush(f) == 0 && !std::ferror(f);
  if (ok && sync && fsync(fileno(f)) != 0 && errno != EINVAL) ok = false;
  if (!ok && !quiet) write_failed(name);
  errno = 0;
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    if (!quiet) write_failed(name);
  }
  f = nullptr;
  return ok;
}

// After a failed write the files end where the disk stopped taking them;
// the log is cut back to its last whole record, so that what a full disk
// left is a replay that plays as far as it goes. What the log's stream still
// holds goes to the disk first when that stream has not failed (its records
// name only attachments already in their file), then nothing more is
// written: the log ends after its last complete line, without a state
// load's "L" whose "S" did not follow, and the attachment file gives back
// the bytes of a state whose "S" was never written.
void cut_to_whole_records(Files& fs) {
  // A file that cannot be cut keeps its tail (the failure that led here was
  // said already); an attachment file that keeps bytes no "S" line names
  // still plays, as playback reads only what they name.
  auto cut_file = [](FILE* f, off_t size) {
    if (ftruncate(fileno(f), size) != 0) errno = 0;
  };
  if (fs.sav) {
    __fpurge(fs.sav);
    cut_file(fs.sav, off_t(fs.sav_offset));
  }
  if (!fs.log) return;
  if (!std::ferror(fs.log)) std::fflush(fs.log);
  __fpurge(fs.log);
  const int fd = fileno(fs.log);
  struct stat st;
  if (fstat(fd, &st) != 0) return;
  // Back from the end to the last line end.
  char buf[4096];
  off_t cut = 0;
  for (off_t at = st.st_size; at > 0 && cut == 0;) {
    const off_t from = at > off_t(sizeof buf) ? at - off_t(sizeof buf) : 0;
    if (pread(fd, buf, size_t(at - from), from) != at - from) return;
    for (off_t i = at - from; i > 0 && cut == 0; --i)
      if (buf[i - 1] == '\n') cut = from + i;
    at = from;
  }
  char tail[3];
  if (cut >= 3 && pread(fd, tail, 3, cut - 3) == 3 && std::memcmp(tail, "\nL\n", 3) == 0) cut -= 2;
  if (cut != st.st_size) cut_file(fs.log, cut);
}

bool close_all(Files& fs, bool sync, bool quiet = false) {
  bool ok = close_file(fs.sav, sync, fs.sav_name, quiet);
  // A log whose last records the disk took only in part ends at its last
  // whole one.
  if (fs.log) {
    errno = 0;
    if (std::fflush(fs.log) != 0 || std::ferror(fs.log)) {
      if (!quiet && ok) write_failed(fs.log_name);
      cut_to_whole_records(fs);
      ok = false;
      quiet = true;
    }
  }
  ok = close_file(fs.log, sync, fs.log_name, quiet || !ok) && ok;
  fs.unflushed = false;
  return ok;
}

// A failed write: the files end at the log's last whole record and are
// closed without another word.
void close_after_failure(Files& fs) {
  cut_to_whole_records(fs);
  close_all(fs, false, true);
}

// Opens an existing file for reading without waiting on it: 1 with *out set
// for a regular file (not a link), 0 when it is missing, -1 for anything else.
int open_existing(const char* name, FILE** out) {
  *out = nullptr;
  struct stat st;
  if (lstat(name, &st) != 0) return errno == ENOENT ? 0 : -1;
  if (!S_ISREG(st.st_mode)) return -1;
  int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return -1;
  *out = fdopen(fd, "rb");
  if (!*out) {
    close(fd);
    return -1;
  }
  return 1;
}

// Whether the file's bytes begin with `prefix`, or, for a file cut short (a
// run killed while it started, a full disk), all of them begin it.
bool begins_like(FILE* f, const char* prefix) {
  char buf[64];
  const size_t n = std::strlen(prefix);
  if (n > sizeof buf) return false;
  const size_t got = std::fread(buf, 1, n, f);
  return std::memcmp(buf, prefix, got) == 0 && (got == n || std::feof(f));
}

// Whether the log's last line is its end record ("E <frames>"): the
// recording finished and every file was flushed.
bool log_complete(FILE* log) {
  struct stat st;
  if (fstat(fileno(log), &st) != 0 || st.st_size < 4) return false;
  const long tail = st.st_size < 64 ? long(st.st_size) : 64L;
  char buf[65] = {0};
  if (std::fseek(log, -tail, SEEK_END) != 0 || std::fread(buf, 1, size_t(tail), log) != size_t(tail)) return false;
  if (buf[tail - 1] != '\n') return false;
  buf[tail - 1] = 0;
  const char* last = std::strrchr(buf, '\n');
  last = last ? last + 1 : buf;
  return last[0] == 'E' && last[1] == ' ';
}

// The attachment file belongs to its log when the log's "S" records describe
// it: the first non-empty attachment, where the file holds it, has the
// recorded digest, and beside a finished log the file holds at least what
// the records cover (nothing when they cover nothing). A recording that
// stopped early (killed, a full disk) may leave the file longer or shorter
// than its log says: the two are flushed one after the other.
bool attachments_match(FILE* log, FILE* sav) {
  uint64_t end = 0, first_off = 0;
  uint32_t first_size = 0, first_digest = 0;
  bool have_first = false;
  char line[256];
  const bool complete = log_complete(log);
  std::rewind(log);
  bool line_start = true;
  while (std::fgets(line, sizeof line, log)) {
    const bool starts = line_start;
    line_start = std::strchr(line, '\n') != nullptr;
    if (!starts || !line_start || line[0] != 'S' || line[1] != ' ') continue;
    unsigned long long off = 0;
    unsigned size = 0, digest = 0;
    if (std::sscanf(line, "S %llu %u %x", &off, &size, &digest) != 3) return false;
    if (off + size > end) end = off + size;
    if (!have_first && size) {
      have_first = true;
      first_off = off;
      first_size = size;
      first_digest = digest;
    }
  }
  struct stat st;
  if (fstat(fileno(sav), &st) != 0) return false;
  if (complete && (uint64_t(st.st_size) < end || (!have_first && st.st_size != 0))) return false;
  if (!have_first || uint64_t(st.st_size) < first_off + first_size) return true;
  std::vector<uint8_t> bytes(first_size);
  if (std::fseek(sav, long(first_off), SEEK_SET) != 0 || std::fread(bytes.data(), 1, first_size, sav) != first_size)
    return false;
  return fnv1a32(bytes.data(), first_size) == first_digest;
}

// Whether an existing file of a generation is one this recorder wrote, by
// its content: the log by its first line, the settings and mods files by
// theirs, the attachment file by its log's records when the log is there.
// A file the recorder left cut short (empty, or a beginning of what it
// writes) is its own too, and so are the side files of a log that was moved
// away (to go with a report). 1 ours, 0 missing, -1 not a regular file or
// content that is no replay's, with the reason in *why.
int generation_file_ours(const char* path, int g, const char* suffix, bool log_ours, std::string* why) {
  char name[1100];
  duravur_replay_generation_path(path, g, suffix, name, sizeof name);
  const std::string foreign = duravur_shown_text(name) + " is not a file this recorder wrote";
  struct stat st;
  if (lstat(name, &st) != 0) {
    if (errno == ENOENT) return 0;
    *why = duravur_shown_text(name) + ": " + std::strerror(errno);  // e.g. the logs folder is a file
    return -1;
  }
  FILE* f = nullptr;
  const int found = open_existing(name, &f);
  if (found < 0) *why = foreign;
  if (found <= 0) return found;
  bool ours = false;
  if (!*suffix) {
    ours = begins_like(f, kReplayMagicLine);
  } else if (std::strcmp(suffix, ".config.ini") == 0) {
    ours = begins_like(f, "[video]\nwindow_scale = ");
  } else if (std::strcmp(suffix, ".mods.txt") == 0) {
    for (const char* shape : {"(none)\n", "P\t", "O\t", "F\t"}) {
      std::rewind(f);
      ours = ours || begins_like(f, shape);
    }
  } else if (std::strcmp(suffix, ".sav") == 0 && log_ours) {
    char log_name[1100];
    duravur_replay_generation_path(path, g, "", log_name, sizeof log_name);
    FILE* log = nullptr;
    if (open_existing(log_name, &log) == 1) {
      ours = attachments_match(log, f);
      std::fclose(log);
    }
  } else {
    ours = true;  // attachments without their log, an older side file: no shape to check
  }
  std::fclose(f);
  if (!ours) *why = foreign;
  return ours ? 1 : -1;
}

// Every file of every generation, checked before any is moved. 1 when all
// are ours or missing (present[g]: generation g has a file); 0 with the
// reason.
bool generations_ours(const char* path, bool present[3], std::string* why) {
  for (int g = 2; g >= 0; --g) {
    const int log = generation_file_ours(path, g, "", false, why);
    if (log < 0) return false;
    present[g] = log == 1;
    for (const char* suffix : kSuffixes) {
      if (!*suffix) continue;
      const int side = generation_file_ours(path, g, suffix, log == 1, why);
      if (side < 0) return false;
      present[g] = present[g] || side == 1;
    }
  }
  return true;
}

// Moves the earlier generations on by one. A generation's files are touched
// only when each of them is one this recorder wrote; anything else at those
// names is left alone and the writer fails.
bool rotate(const char* path) {
  bool present[3] = {false, false, false};
  std::string why;
  if (!generations_ours(path, present, &why)) {
    std::fprintf(stderr, "[feedback-replay] %s; nothing is moved or replaced\n", why.c_str());
    return false;
  }
  for (int g = 2; g >= 0; --g) {
    if (!present[g]) continue;
    for (const char* suffix : kSuffixes) {
      char from[1100], to[1100];
      duravur_replay_generation_path(path, g, suffix, from, sizeof from);
      int rc;
      if (g == 2) {
        rc = std::remove(from);
      } else {
        duravur_replay_generation_path(path, g + 1, suffix, to, sizeof to);
        rc = std::rename(from, to);
      }
      if (rc != 0 && errno != ENOENT) {
        std::fprintf(stderr, "[feedback-replay] cannot move %s on: %s\n", duravur_shown_text(from).c_str(),
                     std::strerror(errno));
        return false;
      }
    }
  }
  return true;
}

// Opened only when nothing is at the name (rotation has moved our files on);
// for reading too, so that a log cut short by a failed write can be read
// back to its last whole record.
bool open_stream(FILE*& f, std::vector<char>& buf, const std::string& name) {
  f = std::fopen(name.c_str(), "w+bx");
  if (!f) {
    std::fprintf(stderr, "[feedback-replay] cannot create %s: %s\n", duravur_shown_text(name).c_str(),
                 std::strerror(errno));
    return false;
  }
  buf.assign(kStreamBuffer, 0);
  std::setvbuf(f, buf.data(), _IOFBF, buf.size());
  return true;
}

bool handle_open(Files& fs, const std::vector<uint8_t>& payload) {
  close_all(fs, false, true);
  // Four NUL-terminated texts.
  const char* fields[4];
  size_t at = 0;
  for (const char*& field : fields) {
    const void* nul = at < payload.size() ? std::memchr(payload.data() + at, 0, payload.size() - at) : nullptr;
    if (!nul) return false;
    field = reinterpret_cast<const char*>(payload.data() + at);
    at = size_t(static_cast<const uint8_t*>(nul) - payload.data()) + 1;
  }
  const std::string path = fields[0];
  if (path.empty() || !rotate(path.c_str())) return false;
  fs.log_name = path;
  fs.sav_name = path + ".sav";
  if (!open_stream(fs.log, fs.log_buf, fs.log_name) || !open_stream(fs.sav, fs.sav_buf, fs.sav_name)) return false;
  fs.sav_offset = 0;
  fs.load_held = false;
  const size_t header_len = std::strlen(fields[1]);
  if (std::fwrite(fields[1], 1, header_len, fs.log) != header_len) return write_failed(fs.log_name);
  // The side files are complete texts: stored whole through the safe store.
  for (int i = 2; i < 4; ++i) {
    const std::string side = path + (i == 2 ? ".config.ini" : ".mods.txt");
    char why[320];
    if (!duravur_atomic_file_store_why(side.c_str(), fields[i], std::strlen(fields[i]), why, sizeof why)) {
      std::fprintf(stderr, "[feedback-replay] cannot write %s: %s\n", duravur_shown_text(side).c_str(), why);
      return false;
    }
  }
  return true;
}

bool handle(Files& fs, const ReplayQueueRecord& head, const std::vector<uint8_t>& payload) {
  switch (head.kind) {
    case kReplayKindOpen:
      return handle_open(fs, payload);
    case kReplayKindAttachment: {
      // The bytes are in the attachment file before the log names them, and
      // a state load's "L" goes to the log together with its "S": a log that
      // a full disk cut short never names bytes its attachment file lacks.
      if (!fs.log || !fs.sav) return false;
      if (!payload.empty() && std::fwrite(payload.data(), 1, payload.size(), fs.sav) != payload.size())
        return write_failed(fs.sav_name);
      if (std::fflush(fs.sav) != 0) return write_failed(fs.sav_name);
      const uint32_t h = fnv1a32(payload.data(), payload.size());
      if (std::fprintf(fs.log, "%sS %llu %u %08x\n", fs.load_held ? "L\n" : "", (unsigned long long)fs.sav_offset,
                       unsigned(payload.size()), h) < 0)
        return write_failed(fs.log_name);
      fs.load_held = false;
      fs.sav_offset += payload.size();
      return true;
    }
    case kReplayKindText:
      if (!fs.log) return false;
      // A state load's "L": its attachment is the record the recorder queues
      // next (or none, when the recording stops there).
      if (payload.size() == 2 && std::memcmp(payload.data(), "L\n", 2) == 0) {
        fs.load_held = true;
        return true;
      }
      if (!payload.empty() && std::fwrite(payload.data(), 1, payload.size(), fs.log) != payload.size())
        return write_failed(fs.log_name);
      return true;
    case kReplayKindDigests: {
      if (!fs.log) return false;
      uint64_t sum = 0;
      for (uint32_t len : head.part_len) sum += len;
      if (sum != payload.size()) return false;
      uint32_t d[4];
      size_t at = 0;
      for (int i = 0; i < 4; ++i) {
        d[i] = fnv1a32(payload.data() + at, head.part_len[i]);
        at += head.part_len[i];
      }
      if (std::fprintf(fs.log, "H %u %08x %08x %08x %08x\n", head.execution, d[0], d[1], d[2], d[3]) < 0)
        return write_failed(fs.log_name);
      return true;
    }
    case kReplayKindFinish:
      return close_all(fs, true);
    default:
      return false;
  }
}

int worker_entry(void* data) { return duravur_replay_writer_worker(static_cast<DuravurReplayWriter*>(data)); }

}  // namespace

DuravurReplayWriter* duravur_replay_writer_create() {
  return static_cast<DuravurReplayWriter*>(std::calloc(1, sizeof(DuravurReplayWriter)));
}

int duravur_replay_writer_start(DuravurReplayWriter* w) {
  if (!w || w->thread) return 0;
  w->thread = SDL_CreateThread(worker_entry, "duravur-replay-writer", w);
  return w->thread ? 1 : 0;
}

int duravur_replay_writer_one(DuravurReplayWriter* w, uint32_t kind, const void* payload, size_t length) {
  if (length >= kReplayRingSize) {
    if (w) set_error(w, kReplayErrBadRecord);
    return 0;
  }
  ReplayQueueRecord head{kind, uint32_t(length), 0, {uint32_t(length), 0, 0, 0}};
  const ReplayPiece piece{payload, length};
  return put(w, head, &piece, 1);
}

int duravur_replay_writer_digests(DuravurReplayWriter* w, uint32_t execution, const ReplayPiece parts[4]) {
  if (!w) return 0;
  ReplayQueueRecord head{kReplayKindDigests, 0, execution, {0, 0, 0, 0}};
  uint64_t total = 0;
  for (int i = 0; i < 4; ++i) {
    if (parts[i].size >= (1u << 24)) {
      set_error(w, kReplayErrBadRecord);
      return 0;
    }
    head.part_len[i] = uint32_t(parts[i].size);
    total += parts[i].size;
  }
  if (total >= kReplayRingSize) {
    set_error(w, kReplayErrBadRecord);
    return 0;
  }
  head.length = uint32_t(total);
  return put(w, head, parts, 4);
}

int duravur_replay_writer_error_code(const DuravurReplayWriter* w) {
  return w ? SDL_AtomicGet(const_cast<SDL_atomic_t*>(&w->error)) : 0;
}

const char* DuravurReplayWriterError(const DuravurReplayWriter* w) {
  switch (duravur_replay_writer_error_code(w)) {
    case kReplayErrQueueFull:
      return "replay disk writer fell behind; bounded queue full";
    case kReplayErrBadRecord:
      return "invalid or oversized replay write";
    case kReplayErrFile:
      return "replay file write failed";
    case 0:
      return nullptr;
    default:
      return "recording failed";
  }
}

int duravur_replay_writer_worker(DuravurReplayWriter* w) {
  Files fs;
  fs.last_flush = SDL_GetTicks();
  uint32_t pos = uint32_t(SDL_AtomicGet(&w->read_index)) & kReplayRingMask;
  std::vector<uint8_t> payload;
  for (;;) {
    const uint32_t wi = uint32_t(SDL_AtomicGet(&w->write_index));
    if (wi != pos) {
      ReplayQueueRecord head;
      ring_read(w, pos, &head, sizeof head);
      const uint32_t body = (pos + kReplayRecordHeaderSize) & kReplayRingMask;
      bool ok = head.length < kReplayRingSize;
      if (ok) {
        payload.resize(head.length);
        if (head.length) ring_read(w, body, payload.data(), head.length);
        ok = handle(fs, head, payload);
      }
      if (!ok) {
        set_error(w, kReplayErrFile);
        close_after_failure(fs);
        return 1;
      }
      pos = (body + head.length) & kReplayRingMask;
      SDL_AtomicSet(&w->read_index, int(pos));
      if (fs.log) fs.unflushed = true;
      continue;
    }
    const uint32_t now = SDL_GetTicks();
    if (fs.unflushed && now - fs.last_flush >= kReplayFlushMs) {
      bool ok = !fs.sav || std::fflush(fs.sav) == 0 || write_failed(fs.sav_name);
      ok = ok && (!fs.log || std::fflush(fs.log) == 0 || write_failed(fs.log_name));
      fs.unflushed = false;
      fs.last_flush = now;
      if (!ok) {
        set_error(w, kReplayErrFile);
        close_after_failure(fs);
        return 1;
      }
    }
    if (SDL_AtomicGet(&w->stop) || SDL_AtomicGet(&w->error)) {
      // Anything published before stop was seen is handled first.
      if (uint32_t(SDL_AtomicGet(&w->write_index)) != pos) continue;
      const bool ok = close_all(fs, true);
      if (!ok) set_error(w, kReplayErrFile);
      return SDL_AtomicGet(&w->error) ? 1 : 0;
    }
    SDL_Delay(kReplayIdleSleepMs);
  }
}

void duravur_replay_writer_stop(DuravurReplayWriter* w) {
  if (!w) return;
  SDL_AtomicSet(&w->stop, 1);
  if (w->thread) {
    int status = 0;
    SDL_WaitThread(w->thread, &status);
    w->thread = nullptr;
  }
}

void duravur_replay_writer_destroy(DuravurReplayWriter* w) {
  if (!w) return;
  duravur_replay_writer_stop(w);
  std::free(w);
}

void duravur_replay_open_payload(const char* path, const char* header, const char* config, const char* mods,
                                 char** out, size_t* out_len) {
  const char* fields[4] = {path ? path : "", header ? header : "", config ? config : "", mods ? mods : ""};
  size_t n = 0;
  for (const char* f : fields) n += std::strlen(f) + 1;
  char* p = static_cast<char*>(std::malloc(n));
  *out = p;
  *out_len = p ? n : 0;
  if (!p) return;
  for (const char* f : fields) {
    const size_t l = std::strlen(f) + 1;
    std::memcpy(p, f, l);
    p += l;
  }
}

int duravur_replay_generations_check(const char* path, char* why, size_t why_size) {
  bool present[3] = {false, false, false};
  std::string reason;
  if (why && why_size) why[0] = 0;
  if (!path || !*path || generations_ours(path, present, &reason)) return 1;
  if (why && why_size) std::snprintf(why, why_size, "%s", reason.c_str());
  return 0;
}

void duravur_replay_generation_path(const char* path, int generation, const char* suffix, char* out,
                                    size_t size) {
  if (generation == 0)
    std::snprintf(out, size, "%s%s", path, suffix);
  else
    std::snprintf(out, size, "%s.previous-%d%s", path, generation, suffix);
}
