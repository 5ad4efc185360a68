// Feedback replay recording, the state shared with playback, and the
// end-of-frame checkpoint of both.
#include "state/replay.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "launcher/mod_provider.h"
#include "runtime/bus.h"
#include "runtime/frame.h"
#include "runtime/host_file.h"
#include "runtime/machine.h"
#include "state/evidence.h"
#include "state/replay_writer.h"
#include "state/slot_file.h"
#include "state/snapshot.h"
#include "state/sram.h"

// Records a play session as a text log with attachments, and takes the checkpoint that ends each
// frame in recording and playback alike. Init opens the log or a playback; then begin queues a
// frame's input line and sets pending, and end_frame clears pending, serialises the machine and
// queues digests of it or compares them with the log. Text lines and attachments are charged
// against fixed limits before they are queued. Everything shares g_replay, and the first failure
// switches recording off for good while the game goes on.
ReplayServices g_replay_services;
ReplayState g_replay;

namespace {

constexpr const char* kGameAbbreviation = "QD2";
constexpr uint64_t kFrameTextBudget = 64;  // history text counted per checkpoint and attachment
uint64_t s_history_limit = kReplayLogLimit;

// History text a record may still take: the limit less what is written and
// the stop record's reserve.
uint64_t history_room() {
  // Both subtractions stop at zero because unsigned values would wrap to a huge room. The full
  // limit of 67,108,864 less the reserve of 256 leaves 67,108,608 bytes for an empty log; a limit
  // of 200 leaves none.
  const uint64_t limit = s_history_limit > kReplayStopReserve ? s_history_limit - kReplayStopReserve : 0;
  return limit > g_replay.text_bytes ? limit - g_replay.text_bytes : 0;
}

// The records whose number a recording bounds, and their bounds: one per
// frame and a few besides, or the script's directives.
constexpr char kCountedRecords[5] = {'R', 'L', 'W', 'P', 'M'};
// The letter must be followed by a blank or a newline. "P\n" gives 3 and "M 8 ff0000 1\n" gives 4,
// the index into event_counts; an "I" line gives -1 and is not counted.
int counted_record(const char* text) {
  if (text[0] == 0 || (text[1] != ' ' && text[1] != '\n')) return -1;
  for (int i = 0; i < 5; ++i)
    if (text[0] == kCountedRecords[i]) return i;
  return -1;
}
// The bound grows with the frames: 64 records of a kind before the first frame, 164 after 100
// frames. Script writes have a fixed bound instead.
uint64_t record_bound(int kind) {
  return kCountedRecords[kind] == 'M' ? kReplayMaxScriptWrites : uint64_t(g_replay.executions) + kReplayExtraEvents;
}

// Why an attachment of `size` bytes cannot be recorded now (its "S" line's
// share of the history, its size, the attachments' total); null when it can.
const char* attachment_refused(size_t size) {
  if (history_room() < kFrameTextBudget) return "input history limit reached";
  // Testing the size alone first keeps the sum from overflowing. Four attachments of 8,388,608
  // bytes fill the total of 33,554,432 exactly, and a further one is refused unless it is empty.
  if (size > kReplayAttachMax || g_replay.state_bytes + size > kReplayAttachLimit)
    return "bounded state attachment limit reached";
  return nullptr;
}

// The stop record: where (the frames recorded whole) and why recording
// stopped, written while the writer still takes records. The reason is
// printable text on one line.
void write_stop_record(const char* reason) {
  // The record goes straight to the writer and not through duravur_replay_line, which on an error
  // would call duravur_replay_fail again before failed is set.
  if (!g_replay.active || g_replay.playing || !g_replay.writer || duravur_replay_writer_error_code(g_replay.writer))
    return;
  char why[kReplayStopReasonMax + 1];
  size_t n = 0;
  for (const char* p = reason ? reason : "recording failed"; *p && n < kReplayStopReasonMax; ++p)
    why[n++] = (*p >= 0x20 && *p <= 0x7E) ? *p : '?';
  why[n] = 0;
  // The longest line fits: 2 characters for "X ", 10 digits, a blank, 160 of reason and the
  // newline make 174 of 256.
  char line[kReplayStopReserve];
  const int len = std::snprintf(line, sizeof line, "X %u %s\n", g_replay.executions, why);
  if (len <= 0 || size_t(len) >= sizeof line) return;
  if (duravur_replay_writer_one(g_replay.writer, kReplayKindText, line, size_t(len)))
    g_replay.text_bytes += size_t(len);
}

void print_failure(const char* reason) {
  if (!g_replay.failed)
    std::fprintf(stderr, "[feedback-replay] %s: %s\n", duravur_shown_text(g_replay.path).c_str(),
                 duravur_shown_text(reason ? reason : "recording failed").c_str());
}

const char* writer_reason() {
  const char* e = DuravurReplayWriterError(g_replay.writer);
  return e ? e : "recording failed";
}

bool has_line_break(const char* s) { return std::strpbrk(s, "\t\r\n") != nullptr; }

// Appends one line to `effective`; false when it does not fit.
bool add_effective(size_t* used, const char* fmt, const char* a, const char* b, const char* c, const char* d) {
  char line[2048];
  const int n = d ? std::snprintf(line, sizeof line, fmt, a, b, c, d) : std::snprintf(line, sizeof line, fmt, a, b, c);
  if (n < 0 || size_t(n) >= sizeof line) return false;
  // The terminating NUL is checked and copied but not added to used, so the next line overwrites
  // it and the text stays terminated after each step.
  if (*used + size_t(n) + 1 > sizeof g_replay.effective) return false;
  std::memcpy(g_replay.effective + *used, line, size_t(n) + 1);
  *used += size_t(n);
  return true;
}

// Builds the text of the enabled features in g_replay.effective: for each feature its "P" resource
// lines, its "O" option lines, then its "F" line. It returns 0 as soon as an entry cannot be read,
// written on one line or fitted in, and the text may then be partial.
int capture_mods(VantorLauncherCModProvider* p) {
  g_replay.effective[0] = 0;
  size_t used = 0;
  if (p && p->feature_count && p->feature_get) {
    const int count = p->feature_count(p->user_data);
    for (int i = 0; i < count; ++i) {
      VantorLauncherCModFeature f{};
      if (!p->feature_get(p->user_data, i, &f)) return 0;
      if (!f.enabled) continue;
      // Tabs separate the fields and line breaks end the records, so a value holding one would
      // split differently when read back.
      if (has_line_break(f.package_id) || has_line_break(f.id)) return 0;
      if (p->resource_count) {
        const int rc = p->resource_count(p->user_data, f.package_id, f.id);
        for (int r = 0; r < rc; ++r) {
          VantorLauncherCModResource res{};
          if (!p->resource_get || !p->resource_get(p->user_data, f.package_id, f.id, r, &res)) return 0;
          if (has_line_break(res.id) || has_line_break(res.path)) return 0;
          if (res.path[0] && !add_effective(&used, "P\t%s\t%s\t%s\t%s\n", f.package_id, f.id, res.id, res.path))
            return 0;
        }
      }
      if (f.has_options) {
        // The provider lists a feature's options by index until it has none.
        if (!p->option_get) return 0;
        // The cap ends the loop even if the provider never reports the end of its options.
        for (int o = 0; o < 256; ++o) {
          VantorLauncherCModOption opt{};
          if (!p->option_get(p->user_data, f.package_id, f.id, o, &opt)) break;
          if (has_line_break(opt.id) || has_line_break(opt.value) || !opt.value[0]) return 0;
          if (!add_effective(&used, "O\t%s\t%s\t%s\t%s\n", f.package_id, f.id, opt.id, opt.value)) return 0;
        }
      }
      if (!add_effective(&used, "F\t%s\t%s\t1\n", f.package_id, f.id, nullptr, nullptr)) return 0;
    }
    if (used) return 1;
  }
  std::snprintf(g_replay.effective, sizeof g_replay.effective, "(none)\n");
  return 1;
}

// The directory without trailing separators ("." when nothing remains).
void folder_of(const char* directory, char* out, size_t size) {
  std::snprintf(out, size, "%s", directory ? directory : "");
  // "data//" becomes "data", so appending "/logs" gives a single separator.
  size_t n = std::strlen(out);
  while (n > 0 && (out[n - 1] == '/' || out[n - 1] == '\\')) out[--n] = 0;
  if (n == 0) std::snprintf(out, size, ".");
}

void set_folder(const char* directory) { folder_of(directory, g_replay.folder, sizeof g_replay.folder); }

// The environment variable can only veto: "0" turns recording off, while other values leave the
// decision to the runner's service. Without that service nothing is recorded.
bool recording_wanted() {
  const char* env = std::getenv("DURAVUR_REPLAY_RECORD");
  if (env && std::strcmp(env, "0") == 0) return false;
  return g_replay_services.recording_wanted && g_replay_services.recording_wanted();
}

// Returns 1 on failure too, because a recording that cannot start must not keep the game from
// running. Failures are reported through duravur_replay_fail instead.
int start_recording(uint32_t rom_crc32, size_t rom_size, const uint8_t* sram, size_t sram_size, int loaded) {
  char logs[960];
  if (std::snprintf(logs, sizeof logs, "%s/logs", g_replay.folder) >= int(sizeof logs)) {
    duravur_replay_fail("cannot create logs directory");
    return 1;
  }
  struct stat st;
  // A logs directory left by an earlier session is fine; a plain file of that name is not.
  const bool made = mkdir(logs, 0755) == 0 || (errno == EEXIST && stat(logs, &st) == 0 && S_ISDIR(st.st_mode));
  if (!made) {
    // A non-directory in the way leaves EEXIST from mkdir, which would read as if the directory
    // were there; ENOTDIR names the real obstacle.
    const int e = errno == EEXIST ? ENOTDIR : errno;
    // Set before failing so that the message and the recording_failed service name the log
    // concerned.
    std::snprintf(g_replay.path, sizeof g_replay.path, "%s/%s-feedback.replay", logs, kGameAbbreviation);
    std::fprintf(stderr, "[feedback-replay] cannot create %s: %s\n", duravur_shown_text(logs).c_str(),
                 std::strerror(e));
    duravur_replay_fail("cannot create logs directory");
    return 1;
  }
  std::snprintf(g_replay.path, sizeof g_replay.path, "%s/%s-feedback.replay", logs, kGameAbbreviation);
  g_replay.writer = duravur_replay_writer_create();
  if (!g_replay.writer || !duravur_replay_writer_start(g_replay.writer)) {
    duravur_replay_writer_destroy(g_replay.writer);
    // Cleared at once so that shutdown does not use the destroyed writer.
    g_replay.writer = nullptr;
    duravur_replay_fail("cannot start background writer");
    return 1;
  }
  char header[1024];
  std::snprintf(header, sizeof header, "DURAVURREPLAY 1\nBUILD %08x %s\nROM %08x %zu\nSRAM %d\n",
                duravur_build_exe_fingerprint(), duravur_build_info_string(), rom_crc32, rom_size, loaded ? 1 : 0);
  // Zero-filled, so the settings text is a valid empty string when no config_text service is
  // installed.
  std::vector<char> config(4096, 0);
  if (g_replay_services.config_text) g_replay_services.config_text(config.data(), config.size());
  char* payload = nullptr;
  size_t payload_len = 0;
  duravur_replay_open_payload(g_replay.path, header, config.data(), g_replay.effective, &payload, &payload_len);
  const int queued = payload && duravur_replay_writer_one(g_replay.writer, kReplayKindOpen, payload, payload_len);
  std::free(payload);
  if (!queued) {
    duravur_replay_fail(writer_reason());
    return 1;
  }
  // Set only once the opening record is queued. The snapshot below is refused while active is 0,
  // so this has to come first.
  g_replay.active = 1;
  g_replay.text_bytes = std::strlen(header);
  // If either the pointer or the size is missing, both become null and 0. The attachment is queued
  // even then, since playback takes the first one as the start cartridge RAM.
  if (!duravur_replay_snapshot(sram_size ? sram : nullptr, sram ? sram_size : 0)) return 1;
  std::fprintf(stderr, "[feedback-replay] %s (diagnostics on; attach the replay and all sidecars)\n",
               duravur_shown_text(g_replay.path).c_str());
  return 1;
}

void view_of_frame(ReplayView* v) {
  *v = ReplayView{};
  if (g_replay.view_fn) g_replay.view_fn(v, 0);
}

int record_begin(SimInput* in) {
  if (!g_replay.active) return 1;
  // Writer errors that arise after a record was queued surface here, at the start of the next
  // frame.
  if (const int code = duravur_replay_writer_error_code(g_replay.writer);
      code >= kReplayErrQueueFull && code <= kReplayErrFile) {
    duravur_replay_fail(DuravurReplayWriterError(g_replay.writer));
    return 1;
  }
  // The frame runs with exactly what the record can hold.
  for (uint16_t& b : in->buttons) b &= 0x0FFF;
  for (uint8_t& s : in->six_button) s = s ? 1 : 0;
  // Keeps one bit for each of the six pads: 0xFF becomes 0x3F and is logged as 3f.
  in->connected &= 63;
  ReplayView v;
  view_of_frame(&v);
  char line[256];
  std::snprintf(line, sizeof line, "I %u %x %x %x %x %x %x %u %u %x %d %d %d %d %d %d %d\n", g_replay.executions,
                in->buttons[0], in->buttons[1], in->buttons[2], in->buttons[3], in->buttons[4], in->buttons[5],
                unsigned(in->six_button[0]), unsigned(in->six_button[1]), in->connected, v.output_width,
                v.output_height, v.custom_widescreen, v.custom_aspect, v.widescreen_on, v.widescreen_cells,
                v.pacing_mode);
  // Pending stays 0 when the line was refused, so end_frame then takes no checkpoint for a frame
  // the log does not hold.
  g_replay.pending = duravur_replay_line(line) ? 1u : 0u;
  return 1;
}

// ---- the snapshot recorder hooks
int rec_recording() { return g_replay.active ? 1 : 0; }
int rec_in_frame() { return g_replay.pending ? 1 : 0; }
void rec_append(const char* text) { duravur_replay_line(text); }

void note_sram_stored() {
  if (g_replay.active) duravur_replay_line("P\n");
}

}  // namespace

// ------------------------------------------------------------ primitives

void duravur_replay_fail(const char* reason) {
  // The order matters: the message, the stop record and the service all have to run before failed
  // is set and active cleared, because they test those flags. That makes only the first failure
  // speak. Playback skips the stop record and the service but still prints.
  print_failure(reason);
  if (!g_replay.failed) write_stop_record(reason);
  if (!g_replay.failed && !g_replay.playing && g_replay_services.recording_failed)
    g_replay_services.recording_failed(g_replay.path, reason ? reason : "recording failed");
  g_replay.failed = 1;
  g_replay.active = 0;
  g_replay.pending = 0;
}

// Checks the room and the record count first, then charges both and queues the line. A refusal is
// not a skipped line: it ends the whole recording, since a log with a gap could not be replayed.
int duravur_replay_line(const char* text) {
  if (!g_replay.active || !text) return 0;
  const size_t n = std::strlen(text);
  // The end record may take the stop record's reserve: one of them ends the log.
  const uint64_t room = history_room() + (text[0] == 'E' ? kReplayStopReserve : 0);
  if (room < n) {
    duravur_replay_fail("64 MiB input history limit reached; restart the game for another report");
    return 0;
  }
  const int kind = counted_record(text);
  if (kind >= 0 && g_replay.event_counts[kind] >= record_bound(kind)) {
    duravur_replay_fail(kCountedRecords[kind] == 'M' ? "script memory write limit reached"
                                                     : "more restores, state loads, saves or cartridge-RAM stores "
                                                       "than frames; event history limit reached");
    return 0;
  }
  if (kind >= 0) g_replay.event_counts[kind] += 1;
  g_replay.text_bytes += n;
  if (!duravur_replay_writer_one(g_replay.writer, kReplayKindText, text, n)) {
    duravur_replay_fail(writer_reason());
    return 0;
  }
  return 1;
}

int duravur_replay_snapshot(const void* data, size_t size) {
  if (!g_replay.active) return 0;
  if (const char* why = attachment_refused(size)) {
    duravur_replay_fail(why);
    return 0;
  }
  // The "S" line is not formed here, so a flat 64 bytes is charged for it.
  g_replay.text_bytes += kFrameTextBudget;
  g_replay.state_bytes += size;
  if (!duravur_replay_writer_one(g_replay.writer, kReplayKindAttachment, data, size)) {
    duravur_replay_fail(writer_reason());
    return 0;
  }
  return 1;
}

int duravur_replay_bounded_file(FILE* file, uint64_t limit) {
  if (!file || std::fseek(file, 0, SEEK_END) != 0) return 0;
  const long size = std::ftell(file);
  // The sign is tested before the cast, which would turn the -1 of a failed ftell into a huge
  // size.
  if (size < 0 || uint64_t(size) > limit) return 0;
  return std::fseek(file, 0, SEEK_SET) == 0 ? 1 : 0;
}

// Groups the blob's sections into four ranges: 1 to 2, 3, 4 to 8, and 9. Section 0 belongs to none
// of them. The outputs stay untouched when rb_frame rejects the blob.
int duravur_replay_checkpoint_parts(const uint8_t* blob, size_t size, size_t offset[4], size_t length[4]) {
  size_t off[kRbSectionCount], len[kRbSectionCount];
  if (!rb_frame(blob, size, off, len)) return 0;
  offset[0] = off[1];
  // A joined range runs from the start of its first section to the end of its last. With off[1] =
  // 100, off[2] = 300 and len[2] = 50 the length is 250, which relies on the sections lying in
  // ascending order.
  length[0] = off[2] + len[2] - off[1];
  offset[1] = off[3];
  length[1] = len[3];
  offset[2] = off[4];
  length[2] = off[8] + len[8] - off[4];
  offset[3] = off[9];
  length[3] = len[9];
  return 1;
}

// ------------------------------------------------------------ entry points

void duravur_replay_log_path(const char* directory, char* out, size_t size) {
  char folder[1024];
  folder_of(directory, folder, sizeof folder);
  const int n = std::snprintf(out, size, "%s/logs/%s-feedback.replay", folder, kGameAbbreviation);
  // A path that was cut short would name another file, so an empty string is given instead.
  if (n < 0 || size_t(n) >= size) out[0] = 0;
}

int duravur_replay_mods(VantorLauncherCModProvider* provider, const char* replay_path) {
  if (replay_path) return replay_playback_mods(provider, replay_path);
  return capture_mods(provider);
}

// Call duravur_replay_mods first: the opening record takes g_replay.effective as it stands here,
// and an empty text is logged as "(none)".
int duravur_replay_init(const char* directory, const char* playback_path, uint32_t rom_crc32, size_t rom_size,
                        const uint8_t* sram, size_t sram_size, int sram_loaded) {
  g_replay.initialized = 1;
  g_replay.view_fn = g_replay_services.view;
  set_folder(directory);
  if (g_replay.effective[0] == 0) std::snprintf(g_replay.effective, sizeof g_replay.effective, "(none)\n");
  if (playback_path) {
    g_replay.playing = 1;
    std::snprintf(g_replay.path, sizeof g_replay.path, "%s", playback_path);
    return replay_playback_init(rom_crc32, rom_size, sram_size, sram != nullptr);
  }
  if (!recording_wanted()) return 1;
  return start_recording(rom_crc32, rom_size, sram, sram_size, sram_loaded);
}

int duravur_replay_begin(SimInput* input) {
  if (!g_replay.initialized) return 1;
  if (g_replay.playing) return replay_playback_begin(input);
  return record_begin(input);
}

void duravur_replay_end_frame() {
  if (!g_replay.pending || g_replay.failed) return;
  // Cleared before the snapshot, so the hooks no longer report a frame in progress and a second
  // call does nothing.
  g_replay.pending = 0;
  const RbHold hold;  // the size query and the save share one chip serialisation
  const uint64_t bound = duravur_rb_bound();
  if (bound > kReplayAttachMax) {
    duravur_replay_fail("machine checkpoint exceeds recording limit");
    return;
  }
  // The buffer only grows and is reused from frame to frame. If realloc fails, the old block is
  // still held in g_replay and shutdown frees it.
  if (g_replay.scratch_cap < bound) {
    uint8_t* grown = static_cast<uint8_t*>(std::realloc(g_replay.scratch, bound));
    if (!grown) {
      duravur_replay_fail("cannot allocate checkpoint buffer");
      return;
    }
    g_replay.scratch = grown;
    g_replay.scratch_cap = bound;
  }
  const uint64_t n = duravur_rb_save_untracked(g_replay.scratch, g_replay.scratch_cap);
  size_t off[4], len[4];
  if (!n || !duravur_replay_checkpoint_parts(g_replay.scratch, n, off, len)) {
    duravur_replay_fail("cannot inspect completed machine");
    return;
  }
  if (g_replay.playing) {
    // Counted before the comparison, so the first frame is checked as number 1, matching the "H 1"
    // that follows "I 0".
    g_replay.executions += 1;
    replay_playback_compare(g_replay.scratch, off, len);
    return;
  }
  // Checked before the frame counts: a recording stopped here has recorded
  // the frames before this one whole.
  if (history_room() < kFrameTextBudget) {
    duravur_replay_fail("input history limit reached");
    return;
  }
  g_replay.executions += 1;
  // Covers the "H" line: with a ten-digit frame number and four eight-digit digests it takes 49
  // bytes.
  g_replay.text_bytes += kFrameTextBudget;
  ReplayPiece parts[4];
  for (int i = 0; i < 4; ++i) parts[i] = ReplayPiece{g_replay.scratch + off[i], len[i]};
  if (!duravur_replay_writer_digests(g_replay.writer, g_replay.executions, parts)) duravur_replay_fail(writer_reason());
}

// The store is made whether or not a replay records; only the logging depends on it. An unknown
// width neither stores nor logs.
void duravur_replay_script_store(uint32_t width, uint32_t address, uint32_t value) {
  // Through the bus's decode from outside the race-sound routing (Z80 RAM is
  // the main Z80's), the Z80 area before the window; 32 bits as two words.
  if (width == 8) {
    gbus_store8(&g_machine.bus, address, uint8_t(value), 0);
  } else if (width == 16) {
    gbus_store16(&g_machine.bus, address, uint16_t(value), 0);
  } else if (width == 32) {
    // High word first, as the 68000 orders memory: 0x12345678 puts 0x1234 at address and 0x5678 at
    // address + 2.
    gbus_store16(&g_machine.bus, address, uint16_t(value >> 16), 0);
    gbus_store16(&g_machine.bus, address + 2, uint16_t(value), 0);
  } else {
    return;
  }
  if (!g_replay.active) return;
  // An "M" line is replayed between frames, so a write in the middle of one could not be repeated
  // at the same point. The store has already happened by now; the recording ends instead.
  if (g_replay.pending) {
    duravur_replay_fail("memory written inside a tick; recording cannot reproduce it");
    return;
  }
  char line[48];
  std::snprintf(line, sizeof line, "M %u %x %x\n", width, address, value);
  duravur_replay_line(line);
}

void duravur_replay_set_history_limit(uint64_t bytes) {
  // The limit can be lowered but not raised above kReplayLogLimit.
  s_history_limit = bytes < kReplayLogLimit ? bytes : kReplayLogLimit;
}

// Reads the state file again and attaches its bytes, so that playback does not depend on the file.
// It expects a running recording: without one the "L" line is refused and, if nothing failed
// before, the call ends in duravur_replay_fail.
void duravur_replay_file_loaded(const char* path) {
  bool ok = false;
  if (FILE* f = path ? duravur_open_regular_file(path, nullptr, 0) : nullptr) {
    if (std::fseek(f, 0, SEEK_END) == 0) {
      const long size = std::ftell(f);
      if (size >= 1 && uint64_t(size) <= kReplayAttachMax && std::fseek(f, 0, SEEK_SET) == 0) {
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        // A short read, or a load while a frame is pending, attaches nothing and falls through to
        // the failure at the end.
        if (std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size() && !g_replay.pending) {
          // "L" is written only with room for its attachment: the record
          // that follows it is its "S", never the stop record.
          const char* why = history_room() < 2 + kFrameTextBudget ? "input history limit reached"
                                                                  : attachment_refused(bytes.size());
          if (why) duravur_replay_fail(why);
          ok = !why && duravur_replay_line("L\n") && duravur_replay_snapshot(bytes.data(), bytes.size());
        }
      }
    }
    std::fclose(f);
  }
  // Gives a reason only for the cases that got here silently; a refusal above has already reported
  // its own.
  if (!ok && !g_replay.failed) duravur_replay_fail("cannot attach loaded state file");
}

void duravur_replay_shutdown() {
  if (g_replay.writer) {
    // The end record vouches for a whole log, so it is left out after a failure or when a frame
    // has its input line but no checkpoint.
    if (g_replay.active && !g_replay.pending && !g_replay.failed) {
      char line[32];
      std::snprintf(line, sizeof line, "E %u\n", g_replay.executions);
      duravur_replay_line(line);
    }
    duravur_replay_writer_one(g_replay.writer, kReplayKindFinish, nullptr, 0);
    duravur_replay_writer_stop(g_replay.writer);
    // Asked after the stop, so that errors from the last queued records are seen as well.
    const char* err = DuravurReplayWriterError(g_replay.writer);
    // Copied because the text may belong to the writer, which is destroyed next.
    std::string reason = err ? err : "";
    duravur_replay_writer_destroy(g_replay.writer);
    g_replay.writer = nullptr;
    // With the writer already null, this reports the error without trying to queue a stop record.
    if (!reason.empty()) duravur_replay_fail(reason.c_str());
  }
  replay_playback_close();
  std::free(g_replay.scratch);
  // Cleared pointers make a second shutdown harmless for the writer and this buffer.
  g_replay.scratch = nullptr;
  g_replay.scratch_cap = 0;
  g_replay.active = 0;
}

int duravur_replay_recording() { return g_replay.active ? 1 : 0; }
int duravur_replay_playing() { return g_replay.playing ? 1 : 0; }
int duravur_replay_finished() { return g_replay.finished ? 1 : 0; }
int duravur_replay_failed() { return g_replay.failed ? 1 : 0; }
int duravur_replay_interrupted() { return g_replay.interrupted ? 1 : 0; }

int duravur_replay_conclude() {
  // Reading on is allowed only when the recorded frames have all run without failure or
  // interruption; otherwise the present status is returned as it is.
  if (!g_replay.playing || !g_replay.stream || g_replay.failed || g_replay.finished || g_replay.pending ||
      g_replay.interrupted || g_replay.executions != g_replay.recorded_frames)
    return duravur_replay_finished();
  // Only the events after the last frame and the end marker are left.
  SimInput unused{};
  // A result of 1 means that a frame was asked for, but none will run now, so its pending mark is
  // dropped.
  if (replay_playback_begin(&unused)) g_replay.pending = 0;
  return duravur_replay_finished();
}

const ReplayView* duravur_replay_playback_view() {
  // Outside a frame the runner gets null, so the recorded display policy holds only while its
  // frame is in progress.
  return g_replay.playing && g_replay.pending ? &g_replay.playback_view : nullptr;
}

// The frame hooks can be installed before init: begin lets the frame run unchanged until
// initialized is set, and end_frame does nothing without a pending frame.
void duravur_replay_install() {
  g_sim_services.replay_begin = duravur_replay_begin;
  g_sim_services.replay_end_frame = duravur_replay_end_frame;
  g_rb_recorder = RbRecorderHooks{rec_recording, rec_in_frame, rec_append, duravur_replay_fail};
  g_sram_hooks.replay_note_stored = note_sram_stored;
  g_state_file_services.replay_file_loaded = duravur_replay_file_loaded;
}

void duravur_replay_reset_for_tests() {
  // Must come first, because the writer and the buffers are reachable only through g_replay and
  // would be lost when it is rebuilt.
  duravur_replay_shutdown();
  g_replay.~ReplayState();
  // Value initialisation sets the counters, flags and texts back to zero. The history limit and
  // the installed services live outside this object and keep their values.
  new (&g_replay) ReplayState{};
}
