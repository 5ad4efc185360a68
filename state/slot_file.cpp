// Save-state slot files: queueing, the boundary writer through the safe file
// store, the verified loader with its in-memory backup, and the notices.
#include "state/slot_file.h"

#include <SDL.h>
#include <zlib.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/fiber.h"
#include "runtime/frame.h"
#include "runtime/game_record.h"
#include "runtime/glue.h"
#include "runtime/host_file.h"
#include "runtime/machine.h"
#include "runtime/psg.h"
#include "runtime/ym2612.h"
#include "state/engine_work.h"
#include "state/paths.h"
#include "state/machine_restore.h"
#include "state/snapshot.h"

// Saves and loads machine states as files. A save request just stores the resolved path in a
// global; the pending step writes the file once the game is parked, or gives up after a wait. The
// image is a header, the game layer's record and five machine sections, all built in memory first.
// A load checks that image against the running build and ROM, copies the running sections as a
// backup, applies the new ones, and puts the backup back if that fails. Requests that finish,
// fail, are replaced or are cancelled get reported through save_finished.
StateFileServices g_state_file_services;
char host_state_pending[kStatePathMax];
uint32_t host_state_pending_frames;
char host_state_last_finished[kStatePathMax];
int host_state_last_finished_ok;
char s_state_notice[kStateNoticeMax + 1];
uint32_t s_state_notice_until;

namespace {

constexpr char kMagic[8] = {'G', 'R', 'H', 'O', 'S', 'T', '2', '\0'};
constexpr size_t kMachineRecord = sizeof(DuravurMachine);
constexpr size_t kYmTail = kRestoreYmTailSize;
constexpr const char* kDefaultTitle = "Quasar Drift 2";
constexpr const char* kRejected = "rejected: missing, damaged, incompatible build or configuration";

// Sections 2 to 6 of a file, as offsets into one byte image.
struct MachineSections {
  const uint8_t* base;
  uint32_t size[5];  // glue, RAM, machine, YM2612, PSG
  // Sections lie back to back, so a start is the sum of the sizes before it: at(3), the YM2612
  // section, begins after glue, RAM and machine. The sizes must have been checked against the
  // buffer first.
  const uint8_t* at(int i) const {
    const uint8_t* p = base;
    for (int k = 0; k < i; ++k) p += size[k];
    return p;
  }
};

// Holds the running machine's sections during a load. It stays allocated between loads, so later
// ones can reuse the memory.
std::vector<uint8_t> s_backup;

uint32_t now_ms() { return g_state_file_services.ticks_ms ? g_state_file_services.ticks_ms() : SDL_GetTicks(); }
const char* game_title() { return g_game_spec.title ? g_game_spec.title : kDefaultTitle; }
size_t game_state_size() { return g_game_spec.state_size ? g_game_spec.state_size() : 0; }

uint32_t crc32_of(const uint8_t* p, size_t n) {
  // zlib takes the length as a 32-bit uInt, so a larger size_t is fed in pieces of at most 1 GiB;
  // the running value carries over from piece to piece.
  uLong c = crc32(0L, Z_NULL, 0);
  while (n > 0) {
    const uInt chunk = n > (1u << 30) ? (1u << 30) : uInt(n);
    c = crc32(c, p, chunk);
    p += chunk;
    n -= chunk;
  }
  return uint32_t(c);
}

void build_tag(char tag[64]) {
  std::memset(tag, 0, 64);
  // At most 63 characters are copied into the zeroed field, so it stays terminated and its unused
  // bytes are zero, which makes the fixed-length comparison in header_acceptable dependable.
  if (g_game_spec.state_format_id) std::strncpy(tag, g_game_spec.state_format_id, 63);
}

// Clears the request without telling anyone; finish_request is the form that also reports. The
// parked flag goes too, so a later request does not start out as already parked.
void end_request() {
  host_state_pending[0] = '\0';
  host_state_pending_frames = 0;
  s_state_requested = 0;
  s_state_parked = 0;
}

// Copies kStatePathMax bytes whatever the length of the text, so path must point to a buffer of at
// least that size, not to a short string.
void note_finished(const char* path, int ok) {
  std::memcpy(host_state_last_finished, path, kStatePathMax);
  host_state_last_finished_ok = ok;
  if (g_state_file_services.save_finished)
    g_state_file_services.save_finished(path, duravur_state_slot_number(path), ok);
}

// Ends the queued request and tells the runner how it ended.
void finish_request(int ok) {
  char path[kStatePathMax];
  // The path is copied out before end_request empties it. The report comes last, so the
  // save_finished callback already finds the queue empty.
  std::memcpy(path, host_state_pending, sizeof path);
  end_request();
  if (path[0] != '\0') note_finished(path, ok);
}

// "SLOT %d SAVE CANCELLED" (or "SAVE CANCELLED" for another file) for a
// queued save that was dropped before it reached a boundary.
void cancelled_text(const char* path, char* out, size_t size) {
  const int slot = duravur_state_slot_number(path);
  if (slot > 0)
    std::snprintf(out, size, "SLOT %d SAVE CANCELLED", slot);
  else
    std::snprintf(out, size, "SAVE CANCELLED");
}

bool path_absolute(const char* path) {
  // Accepts a leading slash or backslash and a drive letter with a colon, such as "C:", on each
  // platform alike.
  return path[0] == '/' || path[0] == '\\' || (std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':');
}

// The length of the path a state operation makes of `path`: a name goes
// after the data folder's path (the resolver's path of the empty name).
size_t path_length(const char* path) {
  // Counts without the terminator, so the longest path that fits is kStatePathMax - 1 characters.
  return (path_absolute(path) ? 0 : std::strlen(duravur_state_resolve(""))) + std::strlen(path);
}

// A state file whose path cannot be made (the data folder's path leaves no
// room for its name, or it is too long itself): said once, on one line.
void path_refused(const char* tag, const char* path, const char* outcome) {
  if (!path) path = "";
  std::fprintf(stderr, "[%s] refused %s: its path would have %zu characters, more than the %zu a state file's path "
               "may have; %s\n",
               tag, duravur_shown_text(path).c_str(), path_length(path), kStatePathMax - 1, outcome);
}

// with_slot is used as a printf format and must hold exactly one %d; without is printed as plain
// text.
void notice_slot(const char* with_slot, const char* without, int slot) {
  char text[kStateNoticeMax + 1];
  if (slot > 0)
    std::snprintf(text, sizeof text, with_slot, slot);
  else
    std::snprintf(text, sizeof text, "%s", without);
  runner_state_notice(text);
}

// --- sections 2 to 6 of the running machine ---------------------------------------

bool machine_sections_build(std::vector<uint8_t>* out, uint32_t sizes[5]) {
  // Appends to out, so the caller may already have a header and game record in it. The chip state
  // is built first because its length decides the size of section 5. On failure out is unchanged
  // by this function.
  std::vector<uint8_t> chip;
  if (!duravur_chip_state_build(&chip) || chip.size() > kYmStateMaxBlob) return false;
  sizes[0] = kHostGlueSize;
  sizes[1] = kRamSize;
  sizes[2] = kHostMachineSize;
  // The YM2612 section is a 32-bit length, the chip state of that length and a fixed tail. A chip
  // state of 1,000 bytes thus gives 1,004 + kYmTail.
  sizes[3] = uint32_t(chip.size() + 4 + kYmTail);
  sizes[4] = kHostPsgSize;
  const size_t base = out->size();
  out->resize(base + sizes[0] + sizes[1] + sizes[2] + sizes[3] + sizes[4]);
  // Taken after the resize, which may move the buffer. The parts are then written in the order
  // MachineSections::at expects, and each step must advance by exactly the size listed above.
  uint8_t* o = out->data() + base;
  duravur_glue_store(o);
  o += kHostGlueSize;
  std::memcpy(o, g_ram, kRamSize);
  o += kRamSize;
  duravur_machine_record_store(o);
  rb_put64(o + kMachineRecord, g_snd_frame);
  o += kHostMachineSize;
  const YmChip& y = *ym2612_chip(0);  // initialised by the chip-state build
  rb_put32(o, uint32_t(chip.size()));
  std::memcpy(o + 4, chip.data(), chip.size());
  o += 4 + chip.size();
  duravur_ym_tail_store(y, o);
  o += kYmTail;
  duravur_psg_part_store(o);
  return true;
}

// Every section's own checks; nothing changes.
bool machine_sections_valid(const MachineSections& m) {
  // The fixed sizes are compared first, since the checks that follow read at those offsets. The
  // lower limit on the YM2612 section makes room for its length field and tail.
  if (m.size[0] != kHostGlueSize || m.size[1] != kRamSize || m.size[2] != kHostMachineSize ||
      m.size[4] != kHostPsgSize || m.size[3] < 4 + kYmTail)
    return false;
  if (!duravur_machine_record_valid(m.at(2), kMachineRecord)) return false;
  const uint8_t* ym = m.at(3);
  const uint32_t l = rb_get32(ym);
  // The length comes from the file. It is capped and then added as size_t, so a huge value cannot
  // wrap round and match the section size.
  if (l > kYmStateMaxBlob || size_t(l) + 4 + kYmTail != m.size[3]) return false;
  return duravur_restore_fm_check(ym + 4, l, ym + 4 + l) && duravur_restore_psg_check(m.at(4));
}

// Installs sections that passed machine_sections_valid.
bool machine_sections_apply(const MachineSections& m) {
  // Overwrites the running machine step by step. A false return can come after glue and RAM are
  // already replaced, which is why load_image keeps a backup.
  duravur_restore_glue(m.at(0));
  std::memcpy(g_ram, m.at(1), kRamSize);
  if (!duravur_restore_machine(m.at(2))) return false;
  const uint8_t* ym = m.at(3);
  const uint32_t l = rb_get32(ym);
  if (!duravur_restore_fm(ym + 4, l, ym + 4 + l)) return false;
  YmChip& y = *ym2612_chip(0);
  // Both sound chips restart with equal produced and consumed counts. This follows each chip's
  // restore, so whatever the restore left in these fields is replaced.
  y.produced = y.consumed = 0;
  duravur_restore_psg(m.at(4));
  PsgChip& p = *psg_chip(0);
  p.produced = p.consumed = 0;
  return true;
}

// Copied with memcpy because the bytes need not be aligned for the structure. The constant true
// lets the call sit inside a chain of conditions. The caller guarantees a whole header's worth of
// bytes.
bool header_read(const uint8_t* data, HostStateHeader* h) {
  std::memcpy(h, data, sizeof *h);
  return true;
}

// Header checks against the running build, ROM and game layer.
bool header_acceptable(const HostStateHeader& h) {
  if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.reserved[0] != 0) return false;
  char tag[64];
  build_tag(tag);
  if (std::memcmp(h.tag, tag, kHostStateTagCompare) != 0) return false;
  if (h.rom_crc32 != duravur_state_rom_crc32()) return false;
  // Checked before runner_load_state_file allocates the payload, so the size in a damaged header
  // cannot ask for more than the limit.
  if (h.payload_size < 1 || h.payload_size > kHostStateMaxPayload) return false;
  if (h.section_sizes[0] != game_state_size()) return false;
  // Summed in 64 bits: in 32 bits, large section sizes could wrap round to a matching total.
  uint64_t sum = 0;
  for (uint32_t s : h.section_sizes) sum += s;
  return sum == h.payload_size;
}

int load_image(const HostStateHeader& h, const uint8_t* payload) {
  if (crc32_of(payload, h.payload_size) != h.payload_crc32) return 0;
  const size_t game_size = h.section_sizes[0];
  // The game layer is asked twice, with 0 here while the machine is still untouched, and with 1
  // below once the machine sections are in place. A refusal here ends the load before anything is
  // applied.
  if (!g_game_spec.state_load || !g_game_spec.state_load(payload, game_size, 0)) return 0;
  // The running machine's sections: the backup, and the sizes the file must match.
  uint32_t live[5];
  // This one build serves as the backup and also gives the sizes the running machine uses, which
  // the file has to match section by section.
  s_backup.clear();
  if (!machine_sections_build(&s_backup, live)) return 0;
  for (int i = 0; i < 5; ++i)
    if (h.section_sizes[i + 1] != live[i]) return 0;
  MachineSections file{payload + game_size, {}};
  for (int i = 0; i < 5; ++i) file.size[i] = h.section_sizes[i + 1];
  const MachineSections backup{s_backup.data(), {live[0], live[1], live[2], live[3], live[4]}};
  // Equal section sizes are not enough: the chip state's own length, stored at the start of the
  // YM2612 section, must agree as well.
  if (rb_get32(file.at(3)) != rb_get32(backup.at(3))) return 0;
  if (!machine_sections_valid(file)) return 0;
  // From here on the machine changes, so all checks of the file's machine sections have to be done
  // before this line.
  if (!machine_sections_apply(file) || !g_game_spec.state_load(payload, game_size, 1)) {
    // Puts back sections 2 to 6, which may be partly or wholly replaced by now.
    machine_sections_apply(backup);
    return 0;
  }
  return 1;
}

}  // namespace

// ---------------------------------------------------------------- paths and names

int duravur_state_resolve_path(const char* path, char* out, size_t out_size) {
  if (!path) path = "";
  // Measured first, so that a name with no room left is refused here rather
  // than resolved to nothing.
  if (path_length(path) >= kStatePathMax) {
    if (out_size) out[0] = '\0';
    return 0;
  }
  const int n = std::snprintf(out, out_size, "%s", path_absolute(path) ? path : duravur_state_resolve(path));
  // Covers an empty result, a result cut off by out_size and one too long for a state path. In
  // each case out is left empty rather than holding a shortened path that would name another file.
  if (n <= 0 || size_t(n) >= out_size || size_t(n) >= kStatePathMax) {
    if (out_size) out[0] = '\0';
    return 0;
  }
  return 1;
}

int duravur_state_slot_number(const char* path) {
  if (!path) return 0;
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') name = p + 1;
  // end is set by %n only if ".bin" was matched as well, so -1 means the suffix was missing.
  // "native_save_3.bin" gives 3, while "native_save_3.bin.thumb" and "native_save_12.bin" give 0.
  int n = 0, end = -1;
  // Exactly the pattern: the number, ".bin", and nothing after it.
  if (std::sscanf(name, "native_save_%d.bin%n", &n, &end) != 1 || end < 0 || name[end] != '\0') return 0;
  return n >= 1 && n <= 9 ? n : 0;
}

// Covers the first kHostRomCrcBytes bytes of the ROM; saving and loading both use it, so a file is
// tied to that content.
uint32_t duravur_state_rom_crc32() { return crc32_of(g_rom, kHostRomCrcBytes); }

// ---------------------------------------------------------------- notices

void runner_state_notice(const char* text) {
  std::snprintf(s_state_notice, sizeof s_state_notice, "%s", text ? text : "");
  if (s_state_notice[0] == '\0') {
    s_state_notice_until = 0;
    return;
  }
  // May wrap past the 32-bit limit, which is why the readers below look at the signed difference
  // and not at which number is larger.
  s_state_notice_until = now_ms() + kStateNoticeMs;
  if (g_state_file_services.set_window_title) {
    char title[256];
    std::snprintf(title, sizeof title, "%s - %s", game_title(), s_state_notice);
    g_state_file_services.set_window_title(title);
  }
}

const char* runner_state_notice_text(uint32_t now, uint32_t* remaining_ms) {
  if (remaining_ms) *remaining_ms = 0;
  // With the end at 100 after a wrap and now at 0xFFFFFFF0, the difference is -116: the notice
  // still shows, and 116 ms remain.
  if (s_state_notice[0] == '\0' || int32_t(now - s_state_notice_until) >= 0) return nullptr;
  if (remaining_ms) *remaining_ms = s_state_notice_until - now;
  return s_state_notice;
}

int runner_state_notice_expire(uint32_t now) {
  // Returns 1 just for the call that removes the notice, so the caller can tell when something
  // changed on screen; further calls return 0 until there is a new notice.
  if (s_state_notice[0] == '\0' || int32_t(now - s_state_notice_until) < 0) return 0;
  s_state_notice[0] = '\0';
  s_state_notice_until = 0;
  if (g_state_file_services.set_window_title) g_state_file_services.set_window_title(game_title());
  return 1;
}

// ---------------------------------------------------------------- save

int runner_save_state_file(const char* path) {
  char resolved[kStatePathMax + 16];
  if (!duravur_state_resolve_path(path, resolved, sizeof resolved)) {
    // Refused at once: queued, it could never be written nor end.
    path_refused("SAVE", path, "nothing queued");
    notice_slot("SAVE FAILED: SLOT %d", "SAVE FAILED", duravur_state_slot_number(path));
    return 0;
  }
  // A request for another file replaces the queued one, which never lands:
  // said on standard error and in the notice of the new request.
  char cancelled[48] = "";
  // Queueing the same path again is no replacement: nothing is cancelled or reported, and the wait
  // below starts over from 0.
  if (host_state_pending[0] != '\0' && std::strcmp(host_state_pending, resolved) != 0) {
    char replaced[kStatePathMax];
    std::memcpy(replaced, host_state_pending, sizeof replaced);
    std::fprintf(stderr, "[SAVE] cancelled before a resumable boundary: %s (replaced by a save to %s); not written\n",
                 duravur_shown_text(replaced).c_str(), duravur_shown_text(resolved).c_str());
    cancelled_text(replaced, cancelled, sizeof cancelled);
    // Reported directly, not through finish_request, because the lines below overwrite the request
    // instead of ending it.
    note_finished(replaced, 0);
  }
  std::memcpy(host_state_pending, resolved, std::strlen(resolved) + 1);  // fewer than kStatePathMax characters
  host_state_pending_frames = 0;
  s_state_requested = 1;
  std::fprintf(stderr, "[SAVE] queued for the next resumable gameplay boundary: %s\n",
               duravur_shown_text(host_state_pending).c_str());
  if (cancelled[0]) {
    char text[kStateNoticeMax + 1];
    const int slot = duravur_state_slot_number(resolved);
    if (slot > 0)
      std::snprintf(text, sizeof text, "%s, SLOT %d QUEUED", cancelled, slot);
    else
      std::snprintf(text, sizeof text, "%s, NEW SAVE QUEUED", cancelled);
    runner_state_notice(text);
  } else {
    runner_state_notice("SAVING AT NEXT BOUNDARY...");
  }
  // A refused path has returned above, so the recording gets this line just for requests that were
  // queued.
  if (g_rb_recorder.recording && g_rb_recorder.recording() && g_rb_recorder.append) g_rb_recorder.append("W\n");
  return 1;
}

int duravur_state_build_bytes(const void* game_record, size_t game_size, std::vector<uint8_t>* out) {
  if (!out || (game_size && !game_record)) return 0;
  HostStateHeader h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  build_tag(h.tag);
  h.rom_crc32 = duravur_state_rom_crc32();
  // Leaves room for the header, which is filled in last because the section sizes and the checksum
  // are known only when the payload is complete.
  out->assign(kHostStateHeaderSize, 0);
  out->insert(out->end(), static_cast<const uint8_t*>(game_record),
              static_cast<const uint8_t*>(game_record) + game_size);
  uint32_t sizes[5];
  if (!machine_sections_build(out, sizes)) return 0;
  const size_t payload = out->size() - kHostStateHeaderSize;
  if (payload > kHostStateMaxPayload) return 0;
  h.section_sizes[0] = uint32_t(game_size);
  for (int i = 0; i < 5; ++i) h.section_sizes[i + 1] = sizes[i];
  h.payload_size = uint32_t(payload);
  // The checksum covers the payload alone; the header's fields are checked one by one on loading.
  h.payload_crc32 = crc32_of(out->data() + kHostStateHeaderSize, payload);
  std::memcpy(out->data(), &h, sizeof h);
  return 1;
}

void runner_state_pending_step() {
  if (host_state_pending[0] == '\0') return;
  if (!s_state_parked) {
    // Counts the calls made while the game is not parked. When the limit is reached the request
    // ends as failed and no file is touched.
    if (++host_state_pending_frames >= kStateSaveWaitFrames) {
      runner_state_notice("SAVE UNAVAILABLE HERE");
      std::fprintf(stderr, "[SAVE] no resumable game boundary in %u frames; previous state retained.\n",
                   kStateSaveWaitFrames);
      finish_request(0);
    }
    return;
  }
  const int slot = duravur_state_slot_number(host_state_pending);
  const size_t size = game_state_size();
  std::vector<uint8_t> record;
  // A game layer without a state size or a save function cannot produce a record, so the request
  // ends instead of being tried again at each call.
  if (size == 0 || size > kHostStateMaxPayload || !g_game_spec.state_save) {
    finish_request(0);
    return;
  }
  try {
    record.resize(size);
  } catch (const std::bad_alloc&) {
    finish_request(0);
    return;
  }
  if (!g_game_spec.state_save(record.data(), size)) {
    runner_state_notice("SAVE UNAVAILABLE HERE");
    std::fprintf(stderr, "[SAVE] The game adapter cannot save in its current mode.\n");
    finish_request(0);
    return;
  }
  std::vector<uint8_t> image;
  bool ok = false;
  // Stands as the reason when the build fails, since the file store, which writes its own text
  // here, is then not called.
  char why[320] = "cannot build the state file";
  try {
    ok = duravur_state_build_bytes(record.data(), size, &image) &&
         duravur_atomic_file_store_why(host_state_pending, image.data(), image.size(), why, sizeof why);
  } catch (const std::bad_alloc&) {
    ok = false;
    std::snprintf(why, sizeof why, "out of memory");
  }
  if (ok) {
    std::fprintf(stderr, "[SAVE] %s %s\n", "saved", duravur_shown_text(host_state_pending).c_str());
    notice_slot("STATE SAVED TO SLOT %d", "STATE SAVED", slot);
  } else {
    std::fprintf(stderr, "[SAVE] failed (previous state retained) %s: %s\n", duravur_shown_text(host_state_pending).c_str(),
                 why);
    notice_slot("SAVE FAILED: SLOT %d", "SAVE FAILED", slot);
  }
  // Last, because the messages above still read host_state_pending, which this empties.
  finish_request(ok ? 1 : 0);
}

void runner_state_end_of_run() {
  if (host_state_pending[0] == '\0') return;
  std::fprintf(stderr,
               "[SAVE] cancelled: the run ended before %s reached a resumable boundary; not written (previous state "
               "retained)\n",
               duravur_shown_text(host_state_pending).c_str());
  finish_request(0);
}

// ---------------------------------------------------------------- load

int duravur_state_load_bytes(const uint8_t* data, size_t size) {
  if (!data || size < kHostStateHeaderSize) return 0;
  HostStateHeader h;
  // The header is copied out and checked first; the payload must then fill the rest of the buffer
  // exactly, so both a cut-off file and trailing bytes are refused.
  header_read(data, &h);
  if (!header_acceptable(h)) return 0;
  if (size - kHostStateHeaderSize != h.payload_size) return 0;
  try {
    return load_image(h, data + kHostStateHeaderSize);
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

int runner_load_state_file(const char* path) {
  char resolved[kStatePathMax + 16];
  if (!duravur_state_resolve_path(path, resolved, sizeof resolved)) {
    path_refused("LOAD", path, "nothing loaded");
    notice_slot("LOAD REJECTED: SLOT %d", "LOAD REJECTED", duravur_state_slot_number(path));
    return 0;
  }
  const int slot = duravur_state_slot_number(resolved);
  int ok = 0;
  // Only a regular file is read: opening a FIFO would wait for a writer, and
  // a device would never end.
  char why[160] = "";
  FILE* f = duravur_open_regular_file(resolved, why, sizeof why);
  // A missing file gets no line of its own here; the general rejection further down covers it.
  if (!f && errno != ENOENT && why[0]) std::fprintf(stderr, "[LOAD] %s: %s\n", duravur_shown_text(resolved).c_str(), why);
  if (f) {
    // Begins with the header alone. The payload is read and memory for it taken only after the
    // header has passed its checks.
    std::vector<uint8_t> image(kHostStateHeaderSize);
    HostStateHeader h;
    if (std::fread(image.data(), 1, kHostStateHeaderSize, f) == kHostStateHeaderSize &&
        header_read(image.data(), &h) && header_acceptable(h)) {
      try {
        image.resize(kHostStateHeaderSize + size_t(h.payload_size));
        // Exactly payload_size bytes, then the end of the file.
        ok = std::fread(image.data() + kHostStateHeaderSize, 1, h.payload_size, f) == h.payload_size &&
             std::fgetc(f) == EOF && !std::ferror(f) && duravur_state_load_bytes(image.data(), image.size());
      } catch (const std::bad_alloc&) {
        ok = 0;
      }
    }
    std::fclose(f);
  }
  // A load that succeeded drops a queued save, which would otherwise write
  // the loaded state: said on standard error and after the load's own
  // notice. A refused load leaves the queue as it was.
  char cancelled[48] = "";
  if (ok && host_state_pending[0] != '\0') {
    std::fprintf(stderr, "[SAVE] cancelled before a resumable boundary: %s (a state was loaded first); not written\n",
                 duravur_shown_text(host_state_pending).c_str());
    cancelled_text(host_state_pending, cancelled, sizeof cancelled);
    // Reported as failed, so that whoever waits for the save learns that no file will come.
    finish_request(0);
  }
  if (ok) {
    // Done before the game coroutine is restarted, so that sound from the abandoned state is
    // dropped first.
    if (g_state_file_services.audio_discard) g_state_file_services.audio_discard();
    const uint32_t pc = g_game_spec.state_resume_pc ? g_game_spec.state_resume_pc() : 0;
    // A resume address of 0 means the game layer has none to offer, and the coroutine is then left
    // as it is.
    if (pc != 0 && s_main_fiber) {
      glue_restart_game_fiber(pc);
      // The discarded coroutine may have been parked inside an interpreter
      // run; the restarted one is not.
      s_in_floor = 0;
      if (s_game_running && s_game_fiber_resume_pc != 0) s_game_fiber_resume_pc |= 0x80000000u;
    }
  }
  std::fprintf(stderr, "[LOAD] %s %s\n", ok ? "loaded" : kRejected, duravur_shown_text(resolved).c_str());
  if (ok)
    notice_slot("STATE LOADED FROM SLOT %d", "STATE LOADED", slot);
  else
    notice_slot("LOAD REJECTED: SLOT %d", "LOAD REJECTED", slot);
  // The cancellation is added to the load's own notice in a new string; s_state_notice cannot be
  // both source and target of the formatting in runner_state_notice.
  if (cancelled[0]) runner_state_notice((std::string(s_state_notice) + " (" + cancelled + ")").c_str());
  if (ok) {
    // The history's entries come from before the load, so they no longer lead up to the running
    // state.
    if (g_state_file_services.rewind_clear) g_state_file_services.rewind_clear();
    if (g_game_spec.post_reset) g_game_spec.post_reset();
    // Repeated because the coroutine restart and the post-reset hook have run since the first
    // time.
    if (g_state_file_services.audio_discard) g_state_file_services.audio_discard();
    if (g_rb_recorder.recording && g_rb_recorder.recording() && g_state_file_services.replay_file_loaded)
      g_state_file_services.replay_file_loaded(resolved);
    if (g_state_file_services.loaded) g_state_file_services.loaded();
  }
  return ok;
}

// ---------------------------------------------------------------- stream forms

int duravur_state_crc32_file(FILE* file, uint64_t n, uint32_t* crc) {
  if (!file || !crc) return 0;
  // Static to keep 64 KiB off the stack, so two calls must not overlap. Reading starts at the
  // file's current position, and a file with fewer than n bytes left fails without touching *crc.
  static uint8_t s_chunk[65536];
  uLong c = crc32(0L, Z_NULL, 0);
  while (n > 0) {
    const size_t want = n > sizeof s_chunk ? sizeof s_chunk : size_t(n);
    if (std::fread(s_chunk, 1, want, file) != want || std::ferror(file)) return 0;
    c = crc32(c, s_chunk, uInt(want));
    n -= want;
  }
  *crc = uint32_t(c);
  return 1;
}

int host_machine_write(FILE* file, HostStateHeader* header) {
  if (!file || !header) return 0;
  std::vector<uint8_t> data;
  uint32_t sizes[5];
  if (!machine_sections_build(&data, sizes)) return 0;
  if (std::fwrite(data.data(), 1, data.size(), file) != data.size() || std::ferror(file)) return 0;
  // Set after a complete write, so a failure leaves the header as it was. Entry 0, the game
  // record's size, is left to the caller.
  for (int i = 0; i < 5; ++i) header->section_sizes[i + 1] = sizes[i];
  return 1;
}

int host_machine_read(FILE* file) {
  if (!file) return 0;
  // Reads the fixed-size sections plus the four bytes after them, which hold the chip state's
  // length. That tells how much is still to come, so the stream needs no section sizes from a
  // header.
  std::vector<uint8_t> data(kHostGlueSize + kRamSize + kHostMachineSize + 4);
  if (std::fread(data.data(), 1, data.size(), file) != data.size()) return 0;
  const uint32_t l = rb_get32(data.data() + data.size() - 4);
  // Checked before the buffer grows, since the length comes straight from the file.
  if (l > kYmStateMaxBlob) return 0;
  const size_t rest = size_t(l) + kYmTail + kHostPsgSize;
  const size_t base = data.size();
  data.resize(base + rest);
  if (std::fread(data.data() + base, 1, rest, file) != rest) return 0;
  const MachineSections m{data.data(), {kHostGlueSize, kRamSize, kHostMachineSize, uint32_t(4 + l + kYmTail),
                                        kHostPsgSize}};
  // The order matters: the sections are applied only after all of them have passed their checks.
  return machine_sections_valid(m) && machine_sections_apply(m);
}

int glue_save_state(FILE* file) {
  uint8_t g[kHostGlueSize];
  duravur_glue_store(g);
  return file && std::fwrite(g, 1, sizeof g, file) == sizeof g;
}

int glue_load_state(FILE* file) {
  uint8_t g[kHostGlueSize];
  if (!file || std::fread(g, 1, sizeof g, file) != sizeof g) return 0;
  // Comes after the read has succeeded and before the glue state is replaced, so a short file
  // returns with nothing dropped or changed.
  if (g_sim_services.hd_capture_drop) g_sim_services.hd_capture_drop();
  duravur_restore_glue(g);
  return 1;
}
