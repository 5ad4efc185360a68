// Rewind self-test probe (see rewind_probe.h).
#include "state/rewind_probe.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/cpu.h"
#include "runtime/fiber.h"
#include "runtime/frame.h"
#include "runtime/host_file.h"
#include "state/rewind_capture.h"
#include "state/slot_file.h"
#include "state/snapshot.h"

// The program's static data as the GNU linker lays it out.
extern "C" char __data_start[], _edata[], __bss_start[], _end[];

// Tests snapshots by replay. At a multiple of the period the pre-tick hook saves the machine, then
// the post-tick hook records the input and digest of each frame that follows. Once enough frames
// are in, the pass loads the snapshot, runs the same inputs again and expects equal digests. The
// pre-tick hook also drives the scheduled rewind jumps and the section self-test. The hooks share
// the frame counter, the settings and the recording state, so they must alternate around each
// frame.
RbProbeServices g_rb_probe_services;

namespace {

// Indexed by the part number in RbDigest, so the order must match its part array. The self-test
// compares section ids with the same numbers.
constexpr const char* kPartNames[12] = {"exec", "cpu", "sched", "ram", "vdp", "bus",
                                        "z80",  "fm",  "psg",   "evq", "input", "game"};
// One choice per phase, counted back from the newest entry and capped to the entries at hand. With
// 50 entries the phases select 49 (the oldest), 30 and 0 (the newest).
constexpr int kRewindSelections[3] = {240, 30, 0};
constexpr size_t kStaticsMaxLines = 200000;

bool s_read;
RbProbeSettings s_cfg;

// Raised by post-tick alone. Replayed frames and rewind jumps leave it as it is, so the period and
// the test frames count frames the session really ran.
uint32_t s_frames;  // frames seen complete
uint32_t s_passes, s_divergences, s_asymmetric;
uint32_t s_rewind_phase;

// The buffer grows to the largest bound asked for and is kept between passes; s_s0_len is how much
// of it the last save filled.
uint8_t* s_s0;
size_t s_s0_cap, s_s0_len;
RbDigest s_s0_digest;
size_t s_size_min, s_size_max;

// With depth 8 it goes from 1 at the snapshot up to 9, which ends the pass. While recording,
// s_recording - 1 is the next index to fill in s_inputs and s_digests.
int s_recording;  // 0 idle, else 1 + frames recorded
SimInput s_inputs[kProbeMaxDepth];
RbDigest s_digests[kProbeMaxDepth];

ProbeSamples s_save, s_load, s_digest, s_resim;

uint8_t* s_image;  // static data at s0 (statics option)
size_t s_image_size;

using Clock = std::chrono::steady_clock;
double since_ms(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}
// A full set keeps its first 8,192 durations, so the figures of a long run describe its early
// part.
void sample(ProbeSamples* s, double ms) {
  if (s->count < kProbeMaxSamples) s->ms[s->count++] = ms;
}

// A complete decimal number, else false (and a message naming the variable).
bool parse_long(const char* name, const char* text, long* out) {
  // strtol reports overflow through errno and does not clear it on success, hence the reset before
  // the call. "12x", an empty text and a number too large for long all fail, and *out then keeps
  // its old value.
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || errno) {
    std::fprintf(stderr, "rb_probe: %s value \"%s\" is not a number; ignored\n", name,
                 duravur_shown_text(text).c_str());
    return false;
  }
  *out = v;
  return true;
}

// Any nonzero number switches the option on, so "2" and "-1" do. "yes" gets the message and counts
// as off; an unset or empty variable is off silently.
bool env_on(const char* name, const char* v) {
  long n = 0;
  return v && *v && parse_long(name, v, &n) && n != 0;
}

// Runs once, on the first call from the armed check, pre-tick or the report. Later changes to the
// environment have no effect until rb_probe_reset_for_tests clears s_read.
void read_env() {
  if (s_read) return;
  s_read = true;
  rb_probe_parse(std::getenv("DURAVUR_RB_PROBE"), std::getenv("DURAVUR_RB_PROBE_STATICS"),
                 std::getenv("DURAVUR_RB_PROBE_STACKSCAN"), std::getenv("DURAVUR_RB_SELFTEST"),
                 std::getenv("DURAVUR_RB_REWIND_TEST"), &s_cfg);
  if (s_cfg.period > 0)
    std::fprintf(stderr, "rb_probe: armed period=%d depth=%d statics=%d stackscan=%d\n", s_cfg.period, s_cfg.depth,
                 s_cfg.statics, s_cfg.stackscan);
}

bool digest_equal(const RbDigest& a, const RbDigest& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Names of the parts that differ, joined by ",".
std::string differing_parts(const RbDigest& a, const RbDigest& b) {
  std::string s;
  for (int i = 0; i < 12; ++i) {
    if (a.part[i] == b.part[i]) continue;
    if (!s.empty()) s += ",";
    s += kPartNames[i];
  }
  // The digests can be unequal with all twelve parts alike; the difference then lies outside the
  // parts and is reported as "combined".
  return s.empty() ? "combined" : s;
}

void timed_digest(RbDigest* out) {
  auto t0 = Clock::now();
  duravur_rb_digest(out);
  sample(&s_digest, since_ms(t0));
}

// ---------------------------------------------------------------- statics and stack scan
// These read memory byte by byte on purpose: the static image spans every
// object of the program and the coroutine's stack holds frames that are not
// live, which an address sanitizer would otherwise flag.

#if defined(__clang__) || defined(__GNUC__)
#define PROBE_RAW_MEMORY __attribute__((no_sanitize("address"))) __attribute__((noinline))
#else
#define PROBE_RAW_MEMORY
#endif

size_t data_size() { return size_t(_edata - __data_start); }
size_t bss_size() { return size_t(_end - __bss_start); }

// The volatile source keeps the loop from being replaced by a memcpy call, which an address
// sanitizer would check even though this function is exempt.
PROBE_RAW_MEMORY void raw_copy(uint8_t* dst, const volatile char* src, size_t n) {
  for (size_t i = 0; i < n; ++i) dst[i] = uint8_t(src[i]);
}

// Stores .data and then .bss back to back. The probe's own variables live in these areas too, so
// counters, inputs and digests that change during a pass can appear among the runs reported later.
void take_image() {
  const size_t need = data_size() + bss_size();
  if (s_image_size != need) {
    std::free(s_image);
    s_image = static_cast<uint8_t*>(std::malloc(need));
    // After a failed allocation the size is 0, which makes compare_statics skip this pass and the
    // next take_image try again.
    s_image_size = s_image ? need : 0;
    if (!s_image) return;
  }
  raw_copy(s_image, __data_start, data_size());
  raw_copy(s_image + data_size(), __bss_start, bss_size());
}

// Runs of differing bytes: a run ends after eight equal bytes in a row.
PROBE_RAW_MEMORY void compare_area(const char* label, const volatile char* live, const uint8_t* image, size_t n,
                                   size_t* runs, size_t* bytes, size_t* lines) {
  size_t i = 0;
  while (i < n) {
    if (uint8_t(live[i]) == image[i]) {
      ++i;
      continue;
    }
    // Example: bytes 10 and 14 differ and 15 to 22 are equal. The loop stops at 23 with last_diff
    // 14, so one run of 14 - 10 + 1 = 5 bytes is reported; the equal bytes 11 to 13 count as part
    // of it.
    const size_t start = i;
    size_t equal = 0, last_diff = i;
    for (; i < n && equal < 8; ++i) {
      if (uint8_t(live[i]) == image[i]) {
        ++equal;
      } else {
        equal = 0;
        last_diff = i;
      }
    }
    const size_t len = last_diff - start + 1;
    *runs += 1;
    *bytes += len;
    // The limit is shared by both areas through *lines. Runs beyond it are no longer printed but
    // still counted, so the totals stay complete.
    if (*lines < kStaticsMaxLines) {
      std::fprintf(stderr, "rb_probe:   %s %p +%zu\n", label, static_cast<const void*>(const_cast<const char*>(live + start)), len);
      *lines += 1;
    }
  }
}

void compare_statics(uint32_t pass) {
  if (!s_image || s_image_size != data_size() + bss_size()) return;
  std::fprintf(stderr, "rb_probe: statics pass=%u data=%p bss=%p (addresses for nm)\n", pass,
               static_cast<void*>(__data_start), static_cast<void*>(__bss_start));
  size_t runs = 0, bytes = 0, lines = 0;
  compare_area(".data", __data_start, s_image, data_size(), &runs, &bytes, &lines);
  compare_area(".bss ", __bss_start, s_image + data_size(), bss_size(), &runs, &bytes, &lines);
  std::fprintf(stderr, "rb_probe: statics pass=%u not-restored runs=%zu bytes=%zu\n", pass, runs, bytes);
}

// Judges words by value alone: one counts as a possible heap pointer when it is above 0x10000,
// outside this stack and the static data, and less than 1 GiB from a fresh allocation. A plain
// number in that range is counted too, and a heap block farther away is missed.
PROBE_RAW_MEMORY void scan_stack(uint32_t pass) {
  const Fiber* f = s_game_fiber;
  if (!f || f->magic != kFiberMagic || f->stack_high <= f->stack_low) return;
  const uintptr_t lo = f->stack_low, hi = f->stack_high;
  // The block is used just for its address, as a landmark for where the heap lies; it is not read
  // or written.
  void* probe = std::malloc(64);
  const uintptr_t heap = reinterpret_cast<uintptr_t>(probe);
  std::free(probe);
  const uintptr_t s_lo = reinterpret_cast<uintptr_t>(__data_start), s_hi = reinterpret_cast<uintptr_t>(_end);
  const volatile uint64_t* w = reinterpret_cast<const volatile uint64_t*>((lo + 7) & ~uintptr_t(7));
  const volatile uint64_t* top = reinterpret_cast<const volatile uint64_t*>(hi & ~uintptr_t(7));
  // The guard region at the bottom is inaccessible; start above it.
  const volatile uint64_t* first = reinterpret_cast<const volatile uint64_t*>(
      (reinterpret_cast<uintptr_t>(f->map_base) + f->header_size + f->guard_size + 7) & ~uintptr_t(7));
  // The zero words at the low end are then passed over, so the reported word count starts at the
  // first nonzero word.
  if (first > w) w = first;
  while (w < top && *w == 0) ++w;
  size_t words = 0, refs = 0;
  for (; w < top; ++w, ++words) {
    const uint64_t v = *w;
    if (v <= 0x10000) continue;
    if (v >= lo && v < hi) continue;
    if (v >= s_lo && v < s_hi) continue;
    const uint64_t d = v > heap ? v - heap : heap - v;
    if (d > 0x3FFFFFFF) continue;
    if (refs < 16)
      std::fprintf(stderr, "rb_probe:   stack+%#zx -> %#zx (heap?)\n",
                   size_t(reinterpret_cast<uintptr_t>(w) - lo), size_t(v));
    ++refs;
  }
  std::fprintf(stderr, "rb_probe: stackscan pass=%u words=%zu heap_refs=%zu\n", pass, words, refs);
}

// ---------------------------------------------------------------- the pass

void rewind_test_step() {
  // Waits while a pass is recording, since a jump would swap the machine between the snapshot and
  // its replay. The frame test below means "at or after", so a delayed jump runs on the first tick
  // after the pass.
  if (s_cfg.rewind_frame < 0 || s_rewind_phase >= 3 || s_recording) return;
  if (int64_t(s_frames) < s_cfg.rewind_frame + int64_t(s_rewind_phase) * kProbeRewindPhaseFrames) return;
  LocalStates& L = g_local_states;
  // An unusable history is a failure, not a reason to wait: rewind off, fewer than two entries or
  // a screen already open ends the program. The configured frame must leave time for two captures.
  if (!L.ring || L.entries < 2 || L.mode != kLocalStatesClosed || !duravur_local_states_open_rewind()) {
    std::fputs("rb_probe: rewind test open FAIL\n", stderr);
    std::fflush(stderr);
    std::abort();
  }
  const int want = kRewindSelections[s_rewind_phase];
  L.selected = std::min(L.entries - 1, want);
  const int selected = L.selected;
  const uint64_t before = g_frame_count;
  if (!duravur_local_states_accept()) {
    std::fputs("rb_probe: rewind test restore FAIL\n", stderr);
    std::fflush(stderr);
    std::abort();
  }
  void (*discard)() = g_rb_probe_services.discard_audio ? g_rb_probe_services.discard_audio
                                                        : g_state_file_services.audio_discard;
  // Sound still queued belongs to the moment the jump left.
  if (discard) discard();
  std::fprintf(stderr, "rb_probe: rewind test phase=%u selected=%d before=%u after=%u OK\n", s_rewind_phase,
               selected + 1, unsigned(before), unsigned(g_frame_count));
  s_rewind_phase += 1;
}

// s_recording is set as the last step, so a failed allocation or save leaves the probe idle and
// the next multiple of the period tries again.
void pass_start() {
  const RbHold hold;  // the size query and the save share one chip serialisation
  const uint64_t bound = duravur_rb_bound();
  if (s_s0_cap < bound) {
    // Kept in a separate pointer because a failed realloc leaves the old block valid and still
    // owned by s_s0.
    void* p = std::realloc(s_s0, bound);
    if (!p) return;
    s_s0 = static_cast<uint8_t*>(p);
    s_s0_cap = bound;
  }
  auto t0 = Clock::now();
  s_s0_len = duravur_rb_save_untracked(s_s0, s_s0_cap);
  if (s_s0_len) duravur_rb_save(s_s0);
  sample(&s_save, since_ms(t0));
  if (!s_s0_len) {
    std::fprintf(stderr, "rb_probe: save failed at tick %u\n", s_frames);
    return;
  }
  if (s_size_min == 0 || s_s0_len < s_size_min) s_size_min = s_s0_len;
  if (s_s0_len > s_size_max) s_size_max = s_s0_len;
  // Taken before the next frame runs, so it is the digest a correct restore has to reproduce.
  timed_digest(&s_s0_digest);
  if (s_cfg.statics) take_image();
  s_recording = 1;
}

void pass_end() {
  const int depth = s_cfg.depth;
  // Cleared first, so that the early return after a failed load also leaves the probe idle.
  s_recording = 0;
  s_passes += 1;
  const uint32_t pass = s_passes;
  // The frame the snapshot was taken at: a pass started at 120 with depth 8 ends with s_frames at
  // 128, and 128 - 8 = 120.
  const uint32_t tick = s_frames - uint32_t(depth);
  auto t0 = Clock::now();
  const int loaded = duravur_rb_load(s_s0, s_s0_len);
  sample(&s_load, since_ms(t0));
  if (!loaded) {
    std::fprintf(stderr, "rb_probe: DIVERGE pass=%u tick=%u restore failed\n", pass, tick);
    s_divergences += 1;
    return;
  }
  if (s_cfg.statics) compare_statics(pass);
  if (s_cfg.stackscan) scan_stack(pass);
  RbDigest now;
  timed_digest(&now);
  // Checks the restore by itself, before any frame is replayed. The replay still follows, so one
  // pass can count as both asymmetric and divergent.
  if (!digest_equal(now, s_s0_digest)) {
    std::fprintf(stderr, "rb_probe: ASYMMETRIC pass=%u tick=%u restore digest differs in %s\n", pass, tick,
                 differing_parts(s_s0_digest, now).c_str());
    s_asymmetric += 1;
  }
  bool diverged = false;
  // The loop runs to the end even after a mismatch, so the machine has again advanced by all the
  // recorded frames when the session goes on. The first differing step is the one printed, as
  // later ones may merely follow from it.
  for (int step = 0; step < depth; ++step) {
    auto r0 = Clock::now();
    duravur_sim_step(&s_inputs[step], nullptr, g_rb_probe_services.resim_hooks);
    sample(&s_resim, since_ms(r0));
    RbDigest d;
    timed_digest(&d);
    if (d.combined != s_digests[step].combined && !diverged) {
      diverged = true;
      std::fprintf(stderr, "rb_probe: DIVERGE pass=%u tick=%u step=%d/%d parts=%s live=%016llx replay=%016llx\n",
                   pass, tick + uint32_t(step), step + 1, depth, differing_parts(s_digests[step], d).c_str(),
                   static_cast<unsigned long long>(s_digests[step].combined),
                   static_cast<unsigned long long>(d.combined));
    }
  }
  if (diverged)
    s_divergences += 1;
  else
    std::fprintf(stderr, "rb_probe: pass=%u tick=%u depth=%d OK\n", pass, tick, depth);
}

}  // namespace

void rb_probe_parse(const char* probe, const char* statics, const char* stackscan, const char* selftest,
                    const char* rewind_test, RbProbeSettings* out) {
  RbProbeSettings c{};
  c.depth = 8;
  c.selftest_frame = -1;
  c.rewind_frame = -1;
  if (probe && *probe) {
    std::string text(probe);
    const size_t colon = text.find(':');
    long period = 0, depth = 8;
    // Without a colon, substr takes the whole text. In "60:" the depth is empty and fails to
    // parse, which drops the period as well and leaves the passes off.
    bool ok = parse_long("DURAVUR_RB_PROBE", text.substr(0, colon).c_str(), &period);
    if (ok && colon != std::string::npos) ok = parse_long("DURAVUR_RB_PROBE", text.substr(colon + 1).c_str(), &depth);
    if (ok && period > 0) {
      c.period = period > 0x7FFFFFFF ? 0x7FFFFFFF : int(period);
      depth = std::clamp(depth, 1L, long(kProbeMaxDepth));
      // The replay has to fit between two snapshots: "3:8" becomes depth 2. Period 1 still gets
      // depth 1, and "200:100" was already cut to 64 by the clamp.
      if (depth >= period) depth = std::max(1L, period - 1);
      c.depth = int(depth);
    }
  }
  c.statics = env_on("DURAVUR_RB_PROBE_STATICS", statics) ? 1 : 0;
  c.stackscan = env_on("DURAVUR_RB_PROBE_STACKSCAN", stackscan) ? 1 : 0;
  long n = 0;
  // Frame 0 is a valid choice and means before the first frame; negative numbers leave the test
  // off.
  if (selftest && *selftest && parse_long("DURAVUR_RB_SELFTEST", selftest, &n) && n >= 0) c.selftest_frame = n;
  if (rewind_test && *rewind_test && parse_long("DURAVUR_RB_REWIND_TEST", rewind_test, &n) && n >= 0)
    c.rewind_frame = n;
  *out = c;
}

int rb_probe_armed() {
  read_env();
  return s_cfg.period > 0 || s_cfg.selftest_frame >= 0 || s_cfg.rewind_frame >= 0 ? 1 : 0;
}

// The jump and the self-test both load snapshots, so they come before pass_start, which then saves
// the machine as they left it.
void rb_probe_pre_tick() {
  read_env();
  rewind_test_step();
  if (s_cfg.selftest_frame >= 0 && int64_t(s_frames) == s_cfg.selftest_frame) {
    std::fprintf(stderr, "rb_probe: selftest at tick %u\n", s_frames);
    duravur_rb_selftest();
  }
  // Frame 0 is excluded explicitly, because 0 is a multiple of any period.
  if (s_cfg.period > 0 && !s_recording && s_frames != 0 && s_frames % uint32_t(s_cfg.period) == 0) pass_start();
}

void rb_probe_post_tick() {
  s_frames += 1;
  if (s_cfg.period <= 0 || !s_recording) return;
  const int i = s_recording - 1;
  // Copied by value because the replay needs it up to 64 frames later. With no current input,
  // zeros are recorded.
  const SimInput* in = duravur_current_input();
  s_inputs[i] = in ? *in : SimInput{};
  timed_digest(&s_digests[i]);
  s_recording += 1;
  if (s_recording - 1 >= s_cfg.depth) pass_end();
}

// Takes one good image, then for each section loads a copy with one byte changed, compares the
// digest parts, and loads the good image again. On normal completion the machine is left at the
// last good load.
int duravur_rb_selftest() {
  duravur_rb_hold();  // the size query and the save share one chip serialisation
  const uint64_t bound = duravur_rb_bound();
  uint8_t* a = static_cast<uint8_t*>(std::malloc(bound));
  uint8_t* b = static_cast<uint8_t*>(std::malloc(bound));
  size_t off[kRbSectionCount], len[kRbSectionCount];
  const size_t n = a && b ? duravur_rb_save_untracked(a, bound) : 0;
  duravur_rb_release();
  if (n) duravur_rb_save(a);
  if (!n || !rb_frame(a, n, off, len)) {
    std::fputs("[rb_selftest] FAIL: could not snapshot\n", stderr);
    std::free(a);
    std::free(b);
    return -1;
  }
  int failures = 0;
  RbDigest d0, d1, d2;
  duravur_rb_digest(&d0);

  const int quiet = g_rb_quiet;
  g_rb_quiet = 1;  // the refusals below are expected
  // One missing byte must be enough for a refusal, and the digest must show that the refused load
  // changed nothing.
  const int truncated = duravur_rb_load(a, n - 1);
  duravur_rb_digest(&d1);
  const bool trunc_ok = !truncated && digest_equal(d0, d1);
  std::fprintf(stderr, "[rb_selftest] truncated framing rejected=%d unchanged=%d %s\n", truncated ? 0 : 1,
               digest_equal(d0, d1) ? 1 : 0, trunc_ok ? "OK" : "FAIL");
  if (!trunc_ok) ++failures;

  for (uint32_t i = 0; i < kRbSectionCount; ++i) {
    const RbSection& s = k_sections[i];
    const size_t L = len[i];
    if (L == 0) {
      std::fprintf(stderr, "[rb_selftest] %-8s len=%-7zu skipped (%s)\n", s.name, L, "empty");
      continue;
    }
    // The middle byte is the default; the branches below move it for sections where a particular
    // place is needed, or skip the section. For fm the section opens with a 32-bit length, so a
    // length of 500 puts the flip at 504.
    size_t flip = L / 2;
    bool mutable_byte = true;
    if (std::strcmp(s.name, "exec") == 0) {
      mutable_byte = false;
    } else if (std::strcmp(s.name, "evq") == 0) {
      flip = 4;
      mutable_byte = L > 8;
    } else if (std::strcmp(s.name, "fm") == 0) {
      // The chip state at the section's start carries its own checksum, so
      // the first byte after it (the low byte of the clock remainder) is the
      // section's first byte a load accepts changed.
      flip = L >= 4 ? size_t(rb_get32(a + off[i])) + 4 : L;
      mutable_byte = L >= 17 && flip < L;
    } else if (std::strcmp(s.name, "psg") == 0) {
      flip = 0;
    } else if (std::strcmp(s.name, "machine") == 0) {
      flip = 256;
      mutable_byte = L > 256;
    }
    if (!mutable_byte) {
      std::fprintf(stderr, "[rb_selftest] %-8s len=%-7zu skipped (%s)\n", s.name, L,
                   "no mutable byte: host addresses or empty");
      continue;
    }
    // A fresh copy each time, so that exactly one byte of one section differs from the good image.
    std::memcpy(b, a, n);
    b[off[i] + flip] ^= 0x5A;
    const int corrupt_loaded = duravur_rb_load(b, n);
    duravur_rb_digest(&d1);
    bool changed = false, leaked = false;
    for (uint32_t p = 0; p < 12; ++p) {
      // The section with id 4 covers three digest parts, 4, 5 and 6 (vdp, bus and z80). A change
      // in any other part counts as a leak.
      const bool own = p == s.id || (s.id == 4 && (p == 5 || p == 6));
      const bool differs = d1.part[p] != d0.part[p];
      if (own && differs) changed = true;
      if (!own && differs) leaked = true;
    }
    const int restored_load = duravur_rb_load(a, n);
    duravur_rb_digest(&d2);
    const bool restored = digest_equal(d2, d0);
    // The damaged image has to load: a refusal would leave the digest as it was and prove nothing
    // about where the byte goes.
    const bool ok = restored_load && restored && corrupt_loaded && changed && !leaked && d1.combined != d0.combined;
    std::fprintf(stderr, "[rb_selftest] %-8s len=%-7zu flip@%-6zu load=%d changed=%d leaked=%d restored=%d %s\n",
                 s.name, L, flip, corrupt_loaded, changed ? 1 : 0, leaked ? 1 : 0, restored ? 1 : 0,
                 ok ? "OK" : "FAIL");
    if (!ok) ++failures;
  }
  g_rb_quiet = quiet;
  std::fprintf(stderr, "[rb_selftest] %s (%d failure(s))\n", failures ? "FAIL" : "PASS", failures);
  std::free(a);
  std::free(b);
  return failures;
}

void tset_print(const char* name, const ProbeSamples* samples) {
  if (!samples || samples->count == 0) return;
  // Static to keep 64 KiB off the stack. Sorting a copy leaves the samples in the order they were
  // taken.
  static double s_sorted[kProbeMaxSamples];
  const uint32_t n = samples->count;
  std::copy(samples->ms, samples->ms + n, s_sorted);
  std::sort(s_sorted, s_sorted + n);
  // With n = 200 the indexes are 100, 198 and 199. With n = 1 all three are 0.
  std::fprintf(stderr, "rb_probe: cost %-6s n=%u p50=%.3fms p99=%.3fms max=%.3fms\n", name, n, s_sorted[n / 2],
               s_sorted[uint64_t(n) * 99 / 100], s_sorted[n - 1]);
}

void rb_probe_report() {
  read_env();
  if (s_cfg.period <= 0) return;
  tset_print("save", &s_save);
  tset_print("load", &s_load);
  tset_print("digest", &s_digest);
  tset_print("resim", &s_resim);
  if (s_size_max) std::fprintf(stderr, "rb_probe: snapshot bytes min=%zu max=%zu\n", s_size_min, s_size_max);
  std::fprintf(stderr, "rb_probe: summary passes=%u divergences=%u asymmetric=%u period=%d depth=%d\n", s_passes,
               s_divergences, s_asymmetric, s_cfg.period, s_cfg.depth);
}

RbProbeCounts rb_probe_counts() { return RbProbeCounts{s_frames, s_passes, s_divergences, s_asymmetric, s_rewind_phase}; }

// The snapshot buffer and the static image stay allocated, with their sizes, for the next pass to
// reuse.
void rb_probe_reset_for_tests() {
  s_read = false;
  s_cfg = RbProbeSettings{};
  s_frames = s_passes = s_divergences = s_asymmetric = s_rewind_phase = 0;
  s_recording = 0;
  s_size_min = s_size_max = 0;
  s_s0_len = 0;
  s_save.count = s_load.count = s_digest.count = s_resim.count = 0;
}
