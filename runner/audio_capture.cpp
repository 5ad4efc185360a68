// Sound captures, dumps and the mixing-job executor.
#include "runner/audio_capture.h"

#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "runner/outputs.h"
#include "runtime/fm_shadow.h"
#include "runtime/frame_audio.h"
#include "runtime/host_file.h"
#include "state/engine_work.h"

// ---------------------------------------------------------------------------
// WAV header

static void put16(uint8_t* p, uint32_t v) {
  // RIFF fields are little-endian, so the low byte goes first whatever the host's byte order. In
  // put32 the rate 223721 (0x000369E9) becomes E9 69 03 00.
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
static void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

void wav_build_header(uint8_t* h, uint32_t data_bytes) {
  std::memcpy(h, "RIFF", 4);
  // The RIFF size leaves out the first 8 bytes of the file: 44 header bytes less 8 is 36, plus the
  // sound. A header for no sound gives 36 here.
  put32(h + 4, data_bytes + 36);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  // 16 is the length of the PCM format block that follows; then come format 1 (plain PCM) and 2
  // channels.
  put32(h + 16, 16);
  put16(h + 20, 1);
  put16(h + 22, 2);
  put32(h + 24, kWavRate);
  // Bytes per second and, below, bytes per frame follow from two 16-bit samples: 4 bytes a frame,
  // 223721 * 4 = 894884 bytes a second.
  put32(h + 28, kWavRate * 4);
  put16(h + 32, 4);
  put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  put32(h + 40, data_bytes);
}

int wav_write_header(FILE* file, uint32_t data_bytes) {
  uint8_t h[kWavHeaderBytes];
  wav_build_header(h, data_bytes);
  return std::fwrite(h, 1, sizeof h, file) == sizeof h ? 1 : 0;
}

// Finishes a WAV file whose sound data was handed to it (`counted` bytes):
// the header is rewritten to describe the sound that actually reached the
// file. In a regular file that is what the file holds past its header, in
// whole frames and at most `counted`; a tail cut short (a file-size limit, a
// full disk) is removed, so that the header and the data always agree. 1 when
// every counted byte is in the file and the header was written; *data gets
// the data size the header now gives.
static int wav_finish(FILE* f, uint32_t counted, uint32_t* data) {
  // The flush comes before fstat, so that the size read below includes what stdio still held in
  // its buffer.
  bool ok = std::fflush(f) == 0 && !std::ferror(f);
  if (!ok) __fpurge(f);  // what could not be written is not written later either
  // `ok` has already kept the failure; the flag is cleared so that the header rewrite starts from
  // a clean stream state.
  std::clearerr(f);
  *data = counted;
  struct stat st;
  const int fd = fileno(f);
  // Only a regular file has a size to compare. For a pipe *data stays at `counted`, and the seek
  // further down fails, so the result is 0.
  if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    const uint64_t size = uint64_t(st.st_size);
    // Both values are unsigned: a file shorter than its header must give 0 here, not a huge
    // wrapped number.
    const uint64_t held = size > kWavHeaderBytes ? size - kWavHeaderBytes : 0;
    // With 4000 bytes counted and a file of 1047 bytes, 1003 are held; they are rounded down to
    // 1000, the file is cut to 1044 bytes and the result is 0.
    if (held < counted) {
      *data = uint32_t(held) & ~3u;
      ok = false;
    }
    // This also cuts off bytes beyond the counted ones, and extends a file that is shorter than 44
    // bytes to make room for the header.
    if (size != kWavHeaderBytes + uint64_t(*data) && ftruncate(fd, off_t(kWavHeaderBytes + *data)) != 0) ok = false;
  }
  // The order matters: when the seek fails, the header is not written, as it would otherwise land
  // at the current position instead of the start.
  if (std::fseek(f, 0, SEEK_SET) != 0 || !wav_write_header(f, *data) || std::fflush(f) != 0) ok = false;
  return ok ? 1 : 0;
}

// ---------------------------------------------------------------------------
// WAV capture

static FILE* s_wav_file;
// Null when no stream could be opened; audio_wav_append then writes straight to s_wav_file.
static DuravurHostStream* s_wav_stream;
// During a capture, the bytes handed over; after audio_wav_stop, the size the header gives. It
// stays readable until the next start.
static uint32_t s_wav_data_bytes;
// Covers more than the header: a short direct write in audio_wav_append clears it too, and
// audio_wav_stop reports it.
static bool s_wav_header_ok;
static char s_wav_path[600];
// Shared by the WAV capture and both chip dumps. It is kept a multiple of 4, so cutting at the
// limit leaves whole frames.
static uint64_t s_wav_limit = kWavMaxDataBytes;

bool audio_wav_active() { return s_wav_file != nullptr; }
uint32_t audio_wav_data_bytes() { return s_wav_data_bytes; }
void audio_wav_set_size_limit(uint64_t bytes) {
  // Rounds down to whole frames: 4001 becomes 4000. Zero and anything above the format's maximum
  // give the maximum.
  s_wav_limit = bytes == 0 || bytes > kWavMaxDataBytes ? kWavMaxDataBytes : bytes & ~uint64_t(3);
}

int audio_wav_start(const char* path) {
  // There is one set of capture variables, so the running capture must be finished and closed
  // before they are filled again.
  audio_wav_stop();
  chip_dump_stop();
  FILE* f = duravur_open_output_file(path, "wb", nullptr, 0);
  if (!f) {
    // The messages below may change errno; the caller gets the value left by the failed open.
    const int why = errno;
    std::fprintf(stderr, "[WAV] failed to open %s\n", duravur_shown_text(path).c_str());
    runner_output_failed("WAV capture", path);
    errno = why;
    return 0;
  }
  // The path is copied because the messages at the limit and at the stop need it after this call
  // has returned.
  std::snprintf(s_wav_path, sizeof s_wav_path, "%s", path);
  s_wav_file = f;
  s_wav_data_bytes = 0;
  // The empty header reserves the first 44 bytes and has to go in before any sound. A failure does
  // not end the start; it is reported when the capture stops.
  s_wav_header_ok = wav_write_header(f, 0) != 0;
  s_wav_stream = duravur_host_stream_open(f);
  std::fprintf(stderr, "[audio] WAV capture started: %s\n", duravur_shown_text(path).c_str());
  return 1;
}

void audio_wav_append(const int16_t* frames, size_t n) {
  if (!s_wav_file || n == 0) return;
  // Four bytes per stereo frame, held in 64 bits so that the sum in the limit check cannot wrap at
  // 32.
  uint64_t bytes = uint64_t(n) * 4;
  bool full = false;
  // With a limit of 4000 and 3992 bytes taken, 5 more frames (20 bytes) are cut to 8 bytes, two
  // frames. Reaching the limit exactly does not stop the capture; the next non-empty append does.
  if (uint64_t(s_wav_data_bytes) + bytes > s_wav_limit) {
    bytes = s_wav_limit - s_wav_data_bytes;
    full = true;
  }
  if (bytes > 0) {
    if (s_wav_stream)
      duravur_host_stream_write(s_wav_stream, frames, size_t(bytes));
    else if (std::fwrite(frames, 1, size_t(bytes), s_wav_file) != size_t(bytes))
      s_wav_header_ok = false;
    // Counts what was handed over, not what reached the file: a stream's result is known only when
    // it is destroyed. wav_finish settles the difference.
    s_wav_data_bytes += uint32_t(bytes);
  }
  if (full) {
    // The run goes on without its capture: the capture is not complete, and
    // the run's end says so with its status.
    std::fprintf(stderr,
                 "[audio] WAV capture reached the largest size a WAV file can describe (%u bytes); stopping: the "
                 "rest of the run is not in %s\n",
                 s_wav_data_bytes, duravur_shown_text(s_wav_path).c_str());
    // audio_wav_stop reports only failed writes, so a capture cut at the limit has to be reported
    // here.
    runner_output_failed("WAV capture", s_wav_path);
    audio_wav_stop();
  }
}

void audio_wav_stop() {
  if (!s_wav_file) return;
  bool ok = s_wav_header_ok;
  if (s_wav_stream) {
    // The stream must be ended before wav_finish measures the file and rewrites its header, or
    // sound could still be on its way to it.
    if (!duravur_host_stream_destroy(s_wav_stream)) ok = false;
    s_wav_stream = nullptr;
  }
  uint32_t data = 0;
  if (!wav_finish(s_wav_file, s_wav_data_bytes, &data)) ok = false;
  s_wav_data_bytes = data;
  if (std::fclose(s_wav_file) != 0) ok = false;
  // The handle is dropped even when fclose failed, because a FILE must not be used after fclose.
  s_wav_file = nullptr;
  if (!ok) {
    std::fputs("[audio] WAV capture write failed\n", stderr);
    runner_output_failed("WAV capture", s_wav_path);
  }
  std::fprintf(stderr, "[audio] WAV capture stopped: %u bytes\n", s_wav_data_bytes);
}

// ---------------------------------------------------------------------------
// Per-chip dumps

static FILE* s_chip_wav[2];
// Counts the bytes fwrite accepted, until chip_dump_stop replaces it with the size in the header.
static uint32_t s_chip_bytes[2];
// A full dump takes no more sound but stays open until chip_dump_stop, unlike the WAV capture,
// which stops itself.
static bool s_chip_full[2];
static bool s_chip_failed[2];
static char s_chip_path[2][600];

// A failed write of a chip dump is said once per dump.
static void chip_dump_failed(int index) {
  if (s_chip_failed[index]) return;
  s_chip_failed[index] = true;
  std::fprintf(stderr, "[audio] chip dump %c: write failed: %s\n", index == 0 ? 'A' : 'B',
               duravur_shown_text(s_chip_path[index]).c_str());
  runner_output_failed("per-chip dump", s_chip_path[index]);
}
static char s_chip_dump_prefix[512];
static bool s_chip_dump_looked;

void chip_dump_forget_prefix() {
  s_chip_dump_looked = false;
  s_chip_dump_prefix[0] = 0;
}

bool chip_dump_is_open(int index) { return index >= 0 && index < 2 && s_chip_wav[index]; }
uint32_t chip_dump_bytes(int index) { return index >= 0 && index < 2 ? s_chip_bytes[index] : 0; }

void chip_dump_open(int index) {
  if (index < 0 || index > 1) return;
  // The variable is read once and kept; an unset one is kept as an empty prefix, which turns the
  // dumps off.
  if (!s_chip_dump_looked) {
    s_chip_dump_looked = true;
    const char* v = std::getenv("DURAVUR_AUDIO_CHIPDUMP");
    std::snprintf(s_chip_dump_prefix, sizeof s_chip_dump_prefix, "%s", v ? v : "");
  }
  if (!s_chip_dump_prefix[0] || s_chip_wav[index]) return;
  char path[600];
  std::snprintf(path, sizeof path, "%s%c.wav", s_chip_dump_prefix, index == 0 ? 'A' : 'B');
  FILE* f = duravur_open_output_file(path, "wb", nullptr, 0);
  if (!f) {
    std::fprintf(stderr, "[audio] chip dump: cannot open %s\n", duravur_shown_text(path).c_str());
    runner_output_failed("per-chip dump", path);
    return;
  }
  s_chip_wav[index] = f;
  s_chip_bytes[index] = 0;
  s_chip_full[index] = false;
  s_chip_failed[index] = false;
  std::snprintf(s_chip_path[index], sizeof s_chip_path[index], "%s", path);
  std::fprintf(stderr, "[audio] chip dump started: %s\n", duravur_shown_text(path).c_str());
  // chip_dump_failed uses the stored path and the failed flag, so both must be set for this dump
  // before the header is tried.
  if (!wav_write_header(f, 0)) chip_dump_failed(index);
}

void chip_dump_append(int index, const int16_t* frames, size_t n) {
  // chip_dump_is_open also checks the range of the index, so it has to come before s_chip_full is
  // read.
  if (!chip_dump_is_open(index) || s_chip_full[index] || n == 0) return;
  uint64_t bytes = uint64_t(n) * 4;
  if (uint64_t(s_chip_bytes[index]) + bytes > s_wav_limit) {
    bytes = s_wav_limit - s_chip_bytes[index];
    s_chip_full[index] = true;
  }
  const size_t written = std::fwrite(frames, 1, size_t(bytes), s_chip_wav[index]);
  s_chip_bytes[index] += uint32_t(written);
  if (written != size_t(bytes)) chip_dump_failed(index);
  // Reached once per dump: from then on the check at the top returns early.
  if (s_chip_full[index]) {
    std::fprintf(stderr, "[audio] chip dump %c reached the largest size a WAV file can describe; no more sound added\n",
                 index == 0 ? 'A' : 'B');
    runner_output_failed("per-chip dump", s_chip_path[index]);
  }
}

void chip_dump_stop() {
  for (int i = 0; i < 2; ++i) {
    FILE* f = s_chip_wav[i];
    if (!f) continue;
    uint32_t data = 0;
    // Finishing and closing may both fail; chip_dump_failed prints one message for the two.
    if (!wav_finish(f, s_chip_bytes[i], &data)) chip_dump_failed(i);
    s_chip_bytes[i] = data;
    if (std::fclose(f) != 0) chip_dump_failed(i);
    s_chip_wav[i] = nullptr;
    s_chip_full[i] = false;
  }
}

// ---------------------------------------------------------------------------
// Pre-resample dumps

static bool s_predrc_looked;
static FILE* s_predrc_file[2];  // fm, psg
static DuravurHostStream* s_predrc_stream[2];
static bool s_predrc_failed[2];
static char s_predrc_path[2][600];

static void predrc_write(int k, const void* data, size_t len) {
  // A file that could not be opened was reported at the opening, so its data is dropped without
  // another message.
  if (!s_predrc_file[k] || len == 0) return;
  if (s_predrc_stream[k]) {
    duravur_host_stream_write(s_predrc_stream[k], data, len);
  } else if (std::fwrite(data, 1, len, s_predrc_file[k]) != len) {
    s_predrc_failed[k] = true;  // dump_predrc_close reports it
  }
}

void dump_predrc(const int32_t* fm, size_t fm_frames, const int16_t* psg, size_t psg_samples) {
  // The files are opened on the first call only; dump_predrc_close clears the flag, so a later
  // call reads the variable and opens them again.
  if (!s_predrc_looked) {
    s_predrc_looked = true;
    const char* prefix = std::getenv("DURAVUR_AUDIO_PREDRC");
    if (prefix && prefix[0]) {
      static const char* const kExt[2] = {".fm.s16", ".psg.s16"};
      for (int k = 0; k < 2; ++k) {
        char path[600];
        std::snprintf(path, sizeof path, "%s%s", prefix, kExt[k]);
        s_predrc_file[k] = duravur_open_output_file(path, "wb", nullptr, 0);
        // One file may fail while the other is still dumped.
        if (!s_predrc_file[k]) {
          std::fprintf(stderr, "[PREDRC] cannot open %s\n", duravur_shown_text(path).c_str());
          runner_output_failed("pre-resample dump", path);
          continue;
        }
        std::snprintf(s_predrc_path[k], sizeof s_predrc_path[k], "%s", path);
        s_predrc_stream[k] = duravur_host_stream_open(s_predrc_file[k]);
      }
      if (s_predrc_file[0] || s_predrc_file[1])
        std::fprintf(stderr, "[PREDRC] dumping pre-resample mixer output to %s.{fm,psg}.s16\n",
                     duravur_shown_text(prefix).c_str());
    }
  }
  // Packed FM frames are stored as they sit in memory: left then right,
  // little-endian 16-bit each.
  predrc_write(0, fm, fm_frames * 4);
  predrc_write(1, psg, psg_samples * 2);
}

int dump_predrc_close() {
  int ok = 1;
  for (int k = 0; k < 2; ++k) {
    bool good = true;
    // The stream goes before its file, as it writes to that file. With neither open, this index
    // counts as good.
    if (s_predrc_stream[k] && !duravur_host_stream_destroy(s_predrc_stream[k])) good = false;
    s_predrc_stream[k] = nullptr;
    if (s_predrc_file[k] && std::fclose(s_predrc_file[k]) != 0) good = false;
    if (s_predrc_failed[k]) good = false;
    if (!good) {
      ok = 0;
      runner_output_failed("pre-resample dump", s_predrc_path[k]);
    }
    s_predrc_file[k] = nullptr;
    s_predrc_failed[k] = false;
  }
  s_predrc_looked = false;
  return ok;
}

// ---------------------------------------------------------------------------
// Mixing-job executor and the shadow's worker

static DuravurWorker* s_shadow_worker;
// Keeps the exit handler registered once, even if a worker is created again after a clean-up.
static bool s_cleanup_registered;

void execute_shadow_jobs(void (*fn)(void*), void* arg, void (*worker_fn)(void*), void* worker_arg, void* worker) {
  DuravurWorker* w = static_cast<DuravurWorker*>(worker);
  // Without a worker both jobs run here, one after the other, the worker's first.
  if (worker_fn && !w) {
    worker_fn(worker_arg);
    fn(arg);
  } else if (worker_fn) {
    // Submitted before fn runs, so that the two overlap; the wait afterwards means both arguments
    // are free again on return.
    duravur_worker_submit(w, worker_fn, worker_arg);
    fn(arg);
    duravur_worker_wait_idle(w);
  } else {
    fn(arg);
    duravur_worker_wait_idle(w);
  }
}

bool audio_shadow_worker_init() {
  if (s_shadow_worker || !fm_shadow_armed()) return s_shadow_worker != nullptr;
  const char* v = std::getenv("DURAVUR_ENGINE_WORKERS");
  // Only these exact words switch the worker off; "OFF" or "00" leaves it on.
  if (v && (std::strcmp(v, "off") == 0 || std::strcmp(v, "0") == 0)) return false;
  s_shadow_worker = duravur_worker_create();
  if (!s_shadow_worker) return false;  // one CPU: the frame mixes inline
  audio_install_executor(execute_shadow_jobs, s_shadow_worker);
  if (!s_cleanup_registered) {
    s_cleanup_registered = true;
    std::atexit(shadow_worker_cleanup);
  }
  return true;
}

void shadow_worker_cleanup() {
  if (!s_shadow_worker) return;
  // The executor goes first, so that no later mix is handed to a worker that is being destroyed.
  audio_install_executor(nullptr, nullptr);
  DuravurWorker* w = s_shadow_worker;
  s_shadow_worker = nullptr;
  // The count is shared with the worker's thread, so it is read under the mutex, and before the
  // worker is destroyed.
  SDL_LockMutex(w->mutex);
  unsigned long long completed = (unsigned long long)w->completed;
  SDL_UnlockMutex(w->mutex);
  std::fprintf(stderr, "[Engine work] mode=shadow completed=%llu\n", completed);
  duravur_worker_destroy(w);
}
