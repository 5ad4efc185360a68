// Session diagnostics and end-of-run lines.
#include "runner/diagnostics.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <initializer_list>
#include <cstring>

#include "runner/app_config.h"
#include "runner/audio_bridge.h"
#include "runner/cmdline.h"
#include "runner/frame_sound.h"
#include "runner/outputs.h"
#include "runner/present.h"
#include "runner/screenshot.h"
#include "runner/session.h"
#include "runner/signals.h"
#include "runner/startup.h"
#include "runner/video.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/glue.h"
#include "runtime/host_file.h"
#include "runtime/m68k_access.h"
#include "runtime/m68k_exec.h"
#include "state/crash_report.h"
#include "state/state_hash.h"

// Gathers what a run reports about itself: phase times, log files, window captures, hash lines,
// hitch and frame statistics, and the closing result lines. runner_diag_open turns options and
// environment variables into the file-scope settings and streams, and the per-turn functions then
// act on those alone. runner_diag_loop_started must run before the loop, because
// runner_diag_end_of_run subtracts its clock readings. phase_end adds into g_phase_timers, and
// runner_diag_timing_rows copies the sums out. A file that cannot be opened or written does not
// stop the run here: it is named on stderr and passed to runner_output_failed.
PhaseTimers g_phase_timers;

static uint64_t s_frequency;
static FILE* s_frame_log;
static FILE* s_present_trace;
static char s_frame_log_path[kRunnerPathSize];
// Set when the message about the frame log's limit has been printed, so that later frames stay
// quiet.
static bool s_frame_log_ended;
static char s_present_trace_path[kRunnerPathSize];
static FILE* s_yield_log;
static char s_yield_log_path[kRunnerPathSize];
static bool s_yield_failed;
static int s_hash_frames;
// -1 means no dump was asked for; 0 is a real frame number, so it cannot serve as the "off" value.
static int s_snd_dump_frame = -1;
// Wider than the 32-bit counter it is compared with, so that -1 and the counter's full range both
// fit without a sign mix-up.
static long long s_snd_dump_vint = -1;
static bool s_snd_vint_done;
// Frame numbers as the user counts them, from 1; runner_diag_window_capture_due compares them with
// the zero-based frame plus one.
static uint32_t s_capture_frames[64];
static int s_capture_count;
// Points straight at the environment's own string; it is not copied.
static const char* s_capture_prefix;
static FrameStats s_frame_stats;
static HitchRecord s_hitches;
// UINT64_MAX stands for "no turn seen yet", so the first turn's conceal count is not taken for a
// change.
static uint64_t s_last_audio_first = UINT64_MAX;
static bool s_frame_stats_on;
static uint64_t s_loop_counter;
static double s_loop_cpu;

// Asks SDL once and keeps the answer. The result is at least 1, so callers may divide by it
// without a check.
static uint64_t frequency() {
  if (!s_frequency) s_frequency = SDL_GetPerformanceFrequency();
  return s_frequency ? s_frequency : 1;
}

// (In two steps: a counter of nanoseconds times a million would overflow
// once the machine has been up for five hours and more.)
uint64_t counter_reading_us(uint64_t counter, uint64_t frequency) {
  if (frequency == 0) return 0;
  // Whole seconds and the remainder are scaled apart. At 1,000,000,000 ticks a second, a reading
  // of 2,500,000,000 gives 2 * 1,000,000 plus 500,000,000 * 1,000,000 / 1,000,000,000, that is
  // 2,500,000 microseconds. The remainder is smaller than the frequency, which keeps its product
  // small.
  return counter / frequency * 1000000u + counter % frequency * 1000000u / frequency;
}

// For differences between two readings, not for absolute ones: the product is formed before the
// division and wraps above about 1.8e13 ticks. 3,000,000 ticks at 1 GHz give 3,000 microseconds.
// Results beyond 32 bits, a little over 71 minutes, are held at UINT32_MAX.
uint32_t counter_to_us(uint64_t ticks) {
  uint64_t us = ticks * 1000000u / frequency();
  return us > UINT32_MAX ? UINT32_MAX : (uint32_t)us;
}

// ---------------------------------------------------------------------------
// Phase timers

PhaseMark phase_begin() { return PhaseMark{SDL_GetPerformanceCounter(), duravur_thread_cpu_us()}; }

// Adds the time since the mark to the phase's sums, so a phase entered several times in a turn
// shows its total. A phase number out of range is ignored, which protects the arrays.
void phase_end(int phase, const PhaseMark& mark) {
  if (phase < 0 || phase >= kPhaseCount) return;
  uint64_t now = SDL_GetPerformanceCounter();
  uint64_t cpu = duravur_thread_cpu_us();
  g_phase_timers.wall_us[phase] += counter_to_us(now - mark.counter);
  // A thread clock reading below the mark counts as 0; the unsigned subtraction would otherwise
  // give a huge time.
  uint64_t d = cpu >= mark.cpu_us ? cpu - mark.cpu_us : 0;
  g_phase_timers.cpu_us[phase] += d > UINT32_MAX ? UINT32_MAX : (uint32_t)d;
}

// Starts new sums. Call it after runner_diag_timing_rows has copied the old ones, or that turn's
// phases are lost.
void phase_timers_clear() { g_phase_timers = PhaseTimers{}; }

// ---------------------------------------------------------------------------
// Outputs

int parse_capture_frames(const char* text, uint32_t* out, int max) {
  // Takes a comma-separated list and stops at the first character that is neither digit nor comma,
  // keeping what it has: "12,,30" gives 12 and 30, while "5, 9" gives only 5 because of the space.
  // Null or empty text gives 0 entries, and entries past max are left unread.
  int n = 0;
  const char* p = text;
  while (p && *p && n < max) {
    if (*p == ',') {
      ++p;
      continue;
    }
    if (*p < '0' || *p > '9') break;
    uint64_t v = 0;
    while (*p >= '0' && *p <= '9') {
      v = v * 10 + uint64_t(*p - '0');
      // Clamping after each digit keeps the next multiplication within 64 bits however long the
      // number is; "99999999999" becomes 4294967295.
      if (v > UINT32_MAX) v = UINT32_MAX;
      ++p;
    }
    out[n++] = (uint32_t)v;
  }
  return n;
}

// Yield log: the variable's value names the file unless it is empty or "1".
int runner_diag_yield_log_path(const RunnerOptions* o, char* out, size_t size) {
  const char* yl = std::getenv("DURAVUR_YIELD_LOG");
  // A value beginning with "0" does not turn the log on, but it does not cancel the command-line
  // option either.
  const bool yield_on = o->yield_log || (yl && *yl && *yl != '0');
  if (!yield_on) return 0;
  // With the option given and the variable set to "0", the log is on and takes the default name; a
  // value such as "10" is a file name.
  if (yl && *yl && std::strcmp(yl, "1") != 0 && *yl != '0')
    std::snprintf(out, size, "%s", yl);
  else
    std::snprintf(out, size, "%s", exe_relative("yield_log_native.log"));
  return 1;
}

void runner_diag_open(const RunnerOptions* o) {
  frequency();
  // A count of zero or less is the same as not given, so the remainder in runner_diag_hash_frames
  // never has a zero divisor.
  s_hash_frames = o->hash_frames_given && o->hash_frames > 0 ? o->hash_frames : 0;
  s_snd_dump_frame = o->snd_dump_frame_given ? o->snd_dump_frame : -1;
  s_snd_dump_vint = o->snd_dump_vint_given ? o->snd_dump_vint : -1;
  // A --mem-write-log never gets here: start-up refuses it (runner/outputs.h).
  // The files were checked at start-up; one that still cannot be opened fails
  // the run at its end.
  s_frame_log_ended = false;
  if (o->framelog) {
    // The path is kept because later messages, at the limit and at the close, have to name the
    // file.
    std::snprintf(s_frame_log_path, sizeof s_frame_log_path, "%s", o->framelog);
    char why[160];
    s_frame_log = duravur_open_output_file(o->framelog, "w", why, sizeof why);
    if (!s_frame_log) {
      std::fprintf(stderr, "[framelog] cannot open %s: %s\n", duravur_shown_text(o->framelog).c_str(), why);
      runner_output_failed("frame log", o->framelog);
    }
  }
  char path[kRunnerPathSize];
  if (runner_diag_yield_log_path(o, path, sizeof path)) {
    std::snprintf(s_yield_log_path, sizeof s_yield_log_path, "%s", path);
    s_yield_log = duravur_open_output_file(path, "w", nullptr, 0);
    if (s_yield_log) {
      std::fputs("# frame cycle_acc v_vblank_count vbla_routine\n", s_yield_log);
      // The runtime gets the stream only after the header has been written, so the header stays
      // the first line.
      g_runtime_services.yield_log = s_yield_log;
      std::fprintf(stderr, "[yield-log] writing %s\n", duravur_shown_text(path).c_str());
    } else {
      std::fprintf(stderr, "[yield-log] cannot open %s\n", duravur_shown_text(path).c_str());
      runner_output_failed("yield log", path);
    }
  }
  const char* trace = std::getenv("DURAVUR_PRESENT_TRACE");
  if (trace && *trace) {
    std::snprintf(s_present_trace_path, sizeof s_present_trace_path, "%s", trace);
    char why[160];
    s_present_trace = duravur_open_output_file(trace, "w", why, sizeof why);
    if (s_present_trace) {
      std::fputs("guest_tick,present,phase,interpolated,counter,hash\n", s_present_trace);
    } else {
      std::fprintf(stderr, "[present-trace] cannot open %s: %s\n", duravur_shown_text(trace).c_str(), why);
      runner_output_failed("present trace", trace);
    }
  }
  const char* frames = std::getenv("DURAVUR_WINDOW_CAPTURE_FRAMES");
  s_capture_prefix = std::getenv("DURAVUR_WINDOW_CAPTURE_PREFIX");
  s_capture_count = 0;
  // Both variables are needed. Without a prefix the count stays 0, no capture is ever due, and the
  // null prefix never reaches the file name formatting.
  if (frames && s_capture_prefix)
    s_capture_count = parse_capture_frames(frames, s_capture_frames, (int)(sizeof s_capture_frames / 4));
  // Read once here, so that the turns test a flag and not the environment.
  s_frame_stats_on = runner_env_on("DURAVUR_FRAME_STATS") != 0;
}

// Closes a diagnostic log; a write that failed on the way or at the close is
// said once, naming the file.
static void close_log(FILE** file, const char* tag, const char* what, const char* path) {
  // The pointer is cleared at the end, so a second call for the same log returns here.
  if (!*file) return;
  // The error flag has to be read before fclose, after which the stream may not be touched. fclose
  // stands first in the condition below so that it runs in either case; it can fail by itself when
  // the last buffered data is written.
  const bool failed = std::ferror(*file) != 0;
  if (std::fclose(*file) != 0 || failed) {
    std::fprintf(stderr, "[%s] cannot write %s\n", tag, duravur_shown_text(path).c_str());
    runner_output_failed(what, path);
  }
  *file = nullptr;
}

void runner_diag_close_present_trace() {
  close_log(&s_present_trace, "present-trace", "present trace", s_present_trace_path);
}

void runner_diag_close_frame_log() {
  close_log(&s_frame_log, "framelog", "frame log", s_frame_log_path);
  // The yield log stays open for the runtime until the process ends; what it
  // holds so far must have reached its file.
  if (s_yield_log && !s_yield_failed && (std::fflush(s_yield_log) != 0 || std::ferror(s_yield_log))) {
    // Keeps a further call from reporting the same failure again.
    s_yield_failed = true;
    std::fprintf(stderr, "[yield-log] cannot write %s\n", duravur_shown_text(s_yield_log_path).c_str());
    runner_output_failed("yield log", s_yield_log_path);
  }
}

// ---------------------------------------------------------------------------
// Per turn

static uint32_t ram8(uint32_t a) { return g_ram[a & 0xFFFF]; }
// Puts the high byte first: bytes 12 and 34 give 1234 in hex. ram8 masks each address to 16 bits,
// so 0xFFF628 reads index 0xF628 and a value that runs past the end continues at index 0.
static uint32_t ram16(uint32_t a) { return ram8(a) << 8 | ram8(a + 1); }
static uint32_t ram32(uint32_t a) { return ram16(a) << 16 | ram16(a + 2); }

void frame_log_format(uint32_t frame, char* out, size_t size) {
  // 64-bit FNV-1a over the whole of RAM: exclusive-or with the byte first, then multiply, wrapping
  // at 64 bits. Changing the order or the constants makes new logs incomparable with older ones.
  uint64_t h = 0xCBF29CE484222325ull;
  for (size_t i = 0; i < kRamSize; ++i) h = (h ^ g_ram[i]) * 0x100000001B3ull;
  std::snprintf(out, size,
                "F%03u wh=%016llX mode=%02X vbl=%02X cnt=%04X scrl=%04X plc=%04X fcnt=%08X obj0=%02X/%02X "
                "xpos=%04X ypos=%04X xvel=%04X yvel=%04X inrt=%04X rtn=%02X log=%02X/%02X phys=%02X/%02X st=%02X "
                "lk=%02X pc=%06X tc=%02X/%02X x=%04X tgt=%04X dur=%02X bg=%02X/%02X left=%02X/%02X "
                "bottom=%02X/%02X tf=%02X\n",
                frame, (unsigned long long)h, ram8(0xFF0000), ram8(0xFF0000), ram16(0xFFF628), ram16(0xFFF700),
                ram16(0xFFF680), ram32(0xFF01C6), ram8(0xFF0000), ram8(0xFF0001), ram16(0xFF0008), ram16(0xFF000C),
                ram16(0xFF0010), ram16(0xFF0012), ram16(0xFF0014), ram8(0xFF0024), ram8(0xFFF602), ram8(0xFFF603),
                ram8(0xFFF604), ram8(0xFFF605), ram8(0xFF0022), ram8(0xFF0000), 0u, ram8(0xFFB080), ram8(0xFFB0A4),
                ram16(0xFFB088), ram16(0xFFB0B0), ram8(0xFFB09E), ram8(0xFFB140), ram8(0xFFB164), ram8(0xFFB1C0),
                ram8(0xFFB1E4), ram8(0xFFB180), ram8(0xFFB1A4), ram8(0xFFF623));
}

void runner_diag_post_step(uint32_t frame) {
  if (s_frame_log && frame < kFrameLogFrames) {
    char line[600];
    frame_log_format(frame, line, sizeof line);
    std::fputs(line, s_frame_log);
    // Flushed line by line, so that the frames logged so far survive a process that ends abruptly.
    std::fflush(s_frame_log);
  } else if (s_frame_log && !s_frame_log_ended) {
    // The run goes on; its log does not: said once.
    s_frame_log_ended = true;
    std::fprintf(stderr,
                 "[framelog] %s holds frames 0 to %u only (the frame log's limit); frames from %u on are not "
                 "logged\n",
                 duravur_shown_text(s_frame_log_path).c_str(), kFrameLogFrames - 1, kFrameLogFrames);
  }
  // The sign test comes first, since -1 turned into an unsigned number would match frame
  // 4294967295.
  if (s_snd_dump_frame >= 0 && frame == (uint32_t)s_snd_dump_frame) {
    chip_trace_dump();
    std::fputs("[SND] trace not compiled in (build with GEN_DEV_TRACE=ON)\n", stderr);
    std::fputs("[SND] z80 dump not compiled in (build with GEN_DEV_TRACE=ON)\n", stderr);
    std::fprintf(stderr, "[CHIP-TRACE] auto-dumped chip_ring at frame %u\n", frame);
  }
  // Tests for "reached" and not for "equal", because the counter can move by more than one between
  // two calls. With 100 asked for and readings of 99 and then 102, the dump comes at 102; the flag
  // keeps it from repeating on the frames after.
  if (s_snd_dump_vint >= 0 && !s_snd_vint_done) {
    uint32_t vint = glue_peek32(0xFF01C6);
    if ((long long)vint >= s_snd_dump_vint) {
      s_snd_vint_done = true;
      chip_trace_dump();
      std::fprintf(stderr, "[CHIP-TRACE] auto-dumped chip_ring at vint %u (frame %u)\n", vint, frame);
    }
  }
}

void runner_diag_hash_frames(uint32_t frame) {
  // Frames count from 0 here and from 1 in the printed line: with 60 asked for, frames 59 and 119
  // print as 60 and 120.
  if (s_hash_frames <= 0 || (frame + 1) % (uint32_t)s_hash_frames != 0) return;
  std::fprintf(stderr, "[FBHASH] frame=%u w=%d h=%d hash=0x%016llX\n", frame + 1, s_screen_width, s_screen_height,
               (unsigned long long)framebuf_active_hash());
}

int runner_diag_window_capture_due(uint32_t frame) {
  // The list needs no sorting, and a number given twice still makes just one capture.
  for (int i = 0; i < s_capture_count; ++i)
    if (s_capture_frames[i] == frame + 1) return 1;
  return 0;
}

void runner_diag_window_capture(uint32_t frame, SDL_Renderer* renderer, SDL_Texture* texture,
                                const SDL_Rect* source) {
  // Call this after drawing and before SDL_RenderPresent, since SDL does not promise that the back
  // buffer keeps its contents afterwards. With the prefix "shot", frame 9 writes shot-10.json with
  // the renderer's state and shot-10.png with the pixels.
  if (!renderer || !runner_diag_window_capture_due(frame)) return;
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);
  int ow = 0, oh = 0, lw = 0, lh = 0, tw = 0, th = 0;
  SDL_GetRendererOutputSize(renderer, &ow, &oh);
  SDL_RenderGetLogicalSize(renderer, &lw, &lh);
  // Goes into the JSON and is also what the viewport is set back to at the end.
  SDL_Rect vp{};
  SDL_RenderGetViewport(renderer, &vp);
  float sx = 0, sy = 0;
  SDL_RenderGetScale(renderer, &sx, &sy);
  SDL_ScaleMode mode = SDL_ScaleModeNearest;
  // Without a texture the size stays 0 by 0 and the sampler is given as nearest.
  if (texture) {
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    SDL_GetTextureScaleMode(texture, &mode);
  }
  char path[1024];
  std::snprintf(path, sizeof path, "%s-%u.json", s_capture_prefix, frame + 1);
  if (FILE* f = duravur_open_output_file(path, "w", nullptr, 0)) {
    // A null source is written as four zeros. The three filter values come from different places,
    // the setting, the flag kept for the frame texture and the mode SDL reports, so a disagreement
    // between them can be seen.
    std::fprintf(f,
                 "{\"frame\":%u,\"renderer\":\"%s\",\"output\":[%d,%d],\"logical\":[%d,%d],\"viewport\":[%d,%d,%d,%d],"
                 "\"scale\":[%.9g,%.9g],\"texture\":[%d,%d],\"source\":[%d,%d,%d,%d],\"pitch_pixels\":%d,"
                 "\"saved_filter\":%d,\"active_filter\":%d,\"sampler\":%d}\n",
                 frame + 1, info.name ? info.name : "(unknown)", ow, oh, lw, lh, vp.x, vp.y, vp.w, vp.h, sx, sy, tw,
                 th, source ? source->x : 0, source ? source->y : 0, source ? source->w : 0, source ? source->h : 0,
                 s_frame_stride, g_app_config.linear_filter, s_frame_texture_filtered, (int)mode);
    bool bad = std::ferror(f) != 0;
    if (std::fclose(f) != 0 || bad) {
      std::fprintf(stderr, "[capture] cannot write %s\n", duravur_shown_text(path).c_str());
      runner_output_failed("window capture", path);
    }
  } else {
    std::fprintf(stderr, "[capture] cannot write %s\n", duravur_shown_text(path).c_str());
    runner_output_failed("window capture", path);
  }
  // Read the whole target back without the logical viewport.
  SDL_RenderSetViewport(renderer, nullptr);
  int rw = 0, rh = 0;
  SDL_GetRendererOutputSize(renderer, &rw, &rh);
  if (rw > 0 && rh > 0) {
    // The cast makes the whole product a size_t rather than an int. ARGB8888 takes 4 bytes a
    // pixel, which is also why the read below uses a pitch of rw * 4.
    auto* pixels = static_cast<uint32_t*>(std::malloc((size_t)rw * rh * 4));
    std::snprintf(path, sizeof path, "%s-%u.png", s_capture_prefix, frame + 1);
    // A failed allocation takes the same path as a failed read; freeing the null pointer
    // afterwards does nothing.
    if (pixels && SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels, rw * 4) == 0) {
      if (png_write_argb(path, pixels, rw, rh, rw) != 0) {
        std::fprintf(stderr, "[capture] cannot write %s\n", duravur_shown_text(path).c_str());
        runner_output_failed("window capture", path);
      }
    } else {
      std::fprintf(stderr, "[capture] cannot read the window back for %s\n", duravur_shown_text(path).c_str());
    }
    std::free(pixels);
  }
  // The readback needed the full target, so the caller's viewport has to be put back before
  // anything else is drawn.
  SDL_RenderSetViewport(renderer, &vp);
}

void runner_diag_timing_rows(const TurnTiming* t) {
  uint64_t first = t->audio.conceals;
  // A hitch is a turn of 50 ms or more, or one in which the count of concealed audio changed since
  // the turn before. These are recorded even when frame statistics are off.
  if (t->turn_us > 49999 || (s_last_audio_first != UINT64_MAX && first != s_last_audio_first)) {
    HitchEntry e{};
    e.frame = t->frame;
    e.total_us = t->turn_us;
    // The size copied is the destination's, so the arrays in PhaseTimers must keep the same
    // element type and at least the same length as those in the entries.
    std::memcpy(e.phase_us, g_phase_timers.wall_us, sizeof e.phase_us);
    e.audio = t->audio;
    host_hitch_record(&s_hitches, &e);
  }
  // Must stay ahead of the return below, or with statistics off the comparison would never have an
  // earlier count.
  s_last_audio_first = first;
  if (!s_frame_stats_on) return;
  FrameStatsEntry e{};
  e.frame = t->frame;
  // An absolute reading, hence the two-step conversion and not counter_to_us.
  e.wall_us = counter_reading_us(SDL_GetPerformanceCounter(), frequency());
  e.interval_us = t->turn_us;
  e.wait_us = t->wait_us;
  e.present_us = t->present_us;
  std::memcpy(e.phase_us, g_phase_timers.wall_us, sizeof e.phase_us);
  std::memcpy(e.cpu_us, g_phase_timers.cpu_us, sizeof e.cpu_us);
  e.cpu_wait_us = t->cpu_wait_us;
  e.corr_ppm = t->audio.corr_ppm;
  e.fill_us = t->audio.fill_us;
  e.underruns = t->audio.underruns;
  e.conceals = t->audio.conceals;
  e.pushed_frames = t->audio.pushed_frames;
  e.pulled_frames = t->audio.pulled_frames;
  e.lost_device = t->lost_device;
  e.lost_stall = t->lost_stall;
  e.lost_restored = t->lost_restored;
  // Once the record refuses a row, no more are offered for the rest of the run.
  if (!host_frame_stats_record(&s_frame_stats, &e)) s_frame_stats_on = false;
}

// Hands out the live record, not a copy; later turns go on changing it.
FrameStats* runner_diag_frame_stats() { return &s_frame_stats; }
HitchRecord* runner_diag_hitches() { return &s_hitches; }

// ---------------------------------------------------------------------------
// End of run

void runner_diag_loop_started() {
  // The starting points for the benchmark line's seconds and CPU seconds.
  s_loop_counter = SDL_GetPerformanceCounter();
  s_loop_cpu = benchmark_process_cpu_seconds();
}

void benchmark_line_format(const BenchmarkFacts* f, char* out, size_t size) {
  // Each rate falls back to 0 when its divisor is 0, which keeps infinities and NaN, neither of
  // them valid JSON, out of the line. 600 frames in 2.5 seconds give 240 fps and 4.166667 ms a
  // frame; with 2 CPU seconds cpu_fps is 300.
  double fps = f->seconds > 0 ? f->frames / f->seconds : 0.0;
  double ms = f->frames ? f->seconds * 1000.0 / f->frames : 0.0;
  double cpu_fps = f->cpu_seconds > 0 ? f->frames / f->cpu_seconds : 0.0;
  // The game and scope texts go in unescaped, so they must not hold quotes or backslashes.
  // "complete" is true only when the frame count equals the requested one exactly.
  std::snprintf(out, size,
                "DURAVURVANTOR_BENCHMARK {\"game\":\"%s\",\"frames\":%u,\"seconds\":%.9f,\"fps\":%.3f,"
                "\"ms_per_frame\":%.6f,\"cpu_seconds\":%.9f,\"cpu_fps\":%.3f,\"cpu_cycles\":%llu,"
                "\"cycles_per_frame\":%.3f,\"state_fnv1a64\":\"%016llX\",\"audio_state_fnv1a64\":\"%016llX\","
                "\"vdp_plane_impl\":\"%s\",\"host_wait_native\":%s,\"rb_digest_impl\":\"%s\","
                "\"workload_scope\":\"%s\",\"requested_frames\":%u,\"complete\":%s,\"audio_flushes\":%u,"
                "\"mixed_fm_frames\":%llu,\"mixed_psg_frames\":%llu,\"audio_pushed_frames\":%llu,"
                "\"audio_overflow_drops\":%llu,\"native_register_spans\":%llu,\"native_direct_calls\":%llu,"
                "\"native_direct_tails\":%llu}\n",
                f->game, f->frames, f->seconds, fps, ms, f->cpu_seconds, cpu_fps, 0ull, 0.0,
                (unsigned long long)f->state_hash, (unsigned long long)f->audio_hash, "BATCHED", "false",
                "XXH64-v0.8.3", f->workload_scope, f->requested_frames,
                f->frames == f->requested_frames ? "true" : "false", f->audio_flushes,
                (unsigned long long)f->mixed_fm_frames, (unsigned long long)f->mixed_psg_frames,
                (unsigned long long)f->audio_pushed_frames, (unsigned long long)f->audio_overflow_drops,
                (unsigned long long)f->native_register_spans, (unsigned long long)f->native_direct_calls,
                (unsigned long long)f->native_direct_tails);
}

// Returns 1 when the file was written and closed without error, even if it holds no addresses, and
// 0 after reporting a failure.
int runner_write_exec_coverage(const char* path) {
  FILE* f = duravur_open_output_file(path, "w", nullptr, 0);
  if (!f) {
    std::fprintf(stderr, "[EXECCOV] cannot open '%s' for writing\n", duravur_shown_text(path).c_str());
    runner_output_failed("execution coverage file", path);
    return 0;
  }
  std::fputs("# executed-PC coverage from the Tier-3 interpreter (m68k_interp). One word-aligned address per line.\n",
             f);
  std::fprintf(f,
               "# force_interp=%d \u2014 with DURAVUR_FORCE_INTERP=1 this is the\n# complete set for the run; "
               "otherwise it is floor capsules only.\n",
               duravur_force_interp());
  const uint8_t* bits = m68k_exec_coverage();
  long count = 0;
  if (bits) {
    for (size_t byte = 0; byte < kExecCoverageBytes; ++byte) {
      // An empty byte rules out eight addresses at once.
      if (!bits[byte]) continue;
      for (int b = 0; b < 8; ++b)
        if (bits[byte] & (1u << b)) {
          // Each bit stands for one 16-bit word, so the bit's index is doubled to get the address:
          // byte 0x40, bit 3 is word 515 and prints as 000406. Both loops count upwards, so the
          // addresses come out sorted.
          std::fprintf(f, "%06X\n", (unsigned)((byte * 8 + (size_t)b) * 2));
          ++count;
        }
    }
  }
  bool bad = std::ferror(f) != 0;
  if (std::fclose(f) != 0 || bad) {
    std::fprintf(stderr, "[EXECCOV] write to '%s' failed\n", duravur_shown_text(path).c_str());
    runner_output_failed("execution coverage file", path);
    return 0;
  }
  if (bits)
    std::fprintf(stderr, "[EXECCOV] wrote %ld executed PCs to %s\n", count, duravur_shown_text(path).c_str());
  else
    std::fprintf(stderr,
                 "[EXECCOV] nothing was interpreted this run; '%s' has no addresses. Set DURAVUR_FORCE_INTERP=1 to "
                 "interpret the whole program.\n",
                 duravur_shown_text(path).c_str());
  return 1;
}

void runner_diag_end_of_run(const RunnerOptions* o, uint32_t frames, int running, int window_closed,
                            int frame_limit, int measuring, int benchmark) {
  // When the user closed the window, the session and counter lines are left out unless a timing
  // dump was asked for.
  bool timing = host_timing_dump_requested() != 0;
  if (!window_closed || timing) std::fprintf(stderr, "[session] loop ended: running=%d frame=%u\n", running, frames);
  if (runner_env_on("DURAVUR_RUN_DONE")) {
    std::fprintf(stdout, "RUN_DONE frames=%u state=%016llx\n", frames, (unsigned long long)cosim_state_hash(nullptr));
    // Sends the line on at once; standard output to a pipe or file is normally buffered.
    std::fflush(stdout);
  }
  if (frame_limit > 0) std::fprintf(stderr, "[DONE] %u frames completed\n", frames);
  if (benchmark > 0 || measuring > 0) {
    BenchmarkFacts f{};
    f.game = "QD2";
    f.frames = frames;
    // Both clocks are read before the state hash and the audio digest below, so that the cost of
    // those two is not counted.
    f.seconds = (double)(SDL_GetPerformanceCounter() - s_loop_counter) / (double)frequency();
    double cpu = benchmark_process_cpu_seconds();
    // A reading of 0 or less counts as no reading: the CPU seconds stay 0, and the formatted
    // cpu_fps with them.
    f.cpu_seconds = cpu > 0 ? cpu - s_loop_cpu : 0.0;
    f.state_hash = cosim_state_hash(nullptr);
    const FrameSoundStats* fs = frame_sound_stats();
    f.audio_flushes = fs->mixes;
    f.mixed_fm_frames = fs->fm_frames_total;
    f.mixed_psg_frames = fs->psg_samples_total;
    audio_bridge_totals(&f.audio_pushed_frames, &f.audio_overflow_drops);
    f.audio_hash = frame_sound_state_digest();
    // A benchmark takes precedence over a measuring run, here and in the requested frame count;
    // the uncapped option matters only for the latter.
    f.workload_scope = benchmark > 0 ? "uncapped-core" : o->runtime_uncapped ? "uncapped-runtime" : "paced-runtime";
    f.requested_frames = (uint32_t)(benchmark > 0 ? benchmark : measuring);
    f.native_register_spans = g_native_span_count;
    f.native_direct_calls = g_native_direct_calls;
    f.native_direct_tails = g_native_direct_tails;
    char line[1536];
    benchmark_line_format(&f, line, sizeof line);
    // The line is the run's result: one that does not reach standard output
    // (closed, a reader gone, a full disk) fails the run.
    // A standard output that was closed at start holds /dev/null, which
    // takes the line and shows it to no one.
    const bool closed = runner_standard_stream_was_closed(STDOUT_FILENO) != 0;
    // The stream's error flag stays set once raised, so an earlier failure would otherwise be
    // blamed on this line.
    std::clearerr(stdout);
    // Cleared so that the message below cannot quote an older error; if it is still 0 after a
    // failure, the text is "write failed".
    errno = 0;
    // fputs may only fill the buffer, so the flush is what shows whether the line really went out.
    // A stream that was closed at start is not written to at all.
    const bool written =
        !closed && std::fputs(line, stdout) >= 0 && std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (!written) {
      // Saved first, because the fprintf below may change errno.
      const int err = errno;
      std::fprintf(stderr, "[benchmark] the result line could not be written to standard output: %s\n",
                   closed ? "it was closed when the program started" : err ? std::strerror(err) : "write failed");
      runner_output_failed("benchmark result line on standard output", "");
    }
  }
  if (!window_closed || timing) {
    std::fprintf(stderr, "[INTERP] hybrid_jmp/call_interpret: %d total calls, %d unique true-miss addrs, %llu raw "
                         "miss events\n",
                 0, (int)g_miss_unique_count, (unsigned long long)g_miss_count_any);
    std::fprintf(stderr, "[VBLA] cvblank_fires=%llu VBla_Exit=%d VBla_Music=%d loc_B88=%d\n", 0ull, 0, 0, 0);
  }
}

void runner_diag_end_of_run_files(const RunnerOptions* o) {
  const char* shot = std::getenv("DURAVUR_SCREENSHOT_AT_EXIT");
  // An empty variable counts as unset. The failure is recorded here from the returned value,
  // whereas runner_write_exec_coverage records its own, so its result can be ignored.
  if (shot && *shot && !runner_write_screenshot_file(shot)) runner_output_failed("screenshot at exit", shot);
  if (o->exec_coverage_out) runner_write_exec_coverage(o->exec_coverage_out);
}
