// Frame pacing, CPU clocks and the end-of-run timing reports.
#include "runner/pacing.h"

#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "runner/outputs.h"
#include "runner/signals.h"
#include "runtime/host_file.h"

// ---------------------------------------------------------------------------
// Pacer

void frame_pacer_init(Pacer* pacer, uint64_t frequency, double fps) {
  *pacer = Pacer{};
  // Written as a negated comparison so that a NaN rate, like zero or a negative one, also falls
  // back to 60000/1001.
  if (!(fps > 0.0)) fps = 60000.0 / 1001.0;
  // The period is kept as whole ticks plus the part cut off. At 1,000,000,000 ticks a second and
  // 60000/1001 fps, a frame is 16683333.33 ticks: period 16683333, fraction about 0.33, which
  // frame_pacer_deadline pays back as one extra tick about every third frame.
  double ticks = (double)frequency / fps;
  pacer->period = (uint64_t)ticks;
  pacer->fraction = ticks - (double)pacer->period;
}

// Makes now the next deadline and drops the carried part ticks. The period and last_turn stay as
// they are.
void frame_pacer_restart(Pacer* pacer, uint64_t now) {
  pacer->deadline = now;
  pacer->fraction_acc = 0.0;
  pacer->remainder_acc = 0;
  pacer->started = 1;
}

// Returns the deadline of this frame and moves the stored one on by a period, so each call uses up
// one frame. Deadlines build on one another and not on now, so a frame that wakes late does not
// shift the later ones.
uint64_t frame_pacer_deadline(Pacer* pacer, uint64_t now) {
  if (!pacer->started) frame_pacer_restart(pacer, now);
  uint64_t d = pacer->deadline;
  pacer->deadline = d + pacer->period;
  // With a denominator the leftover is carried in whole numbers and never rounds: remainder 1 of
  // denominator 3 gives 1, 2, 3, and the third frame gets the extra tick and starts again from 0.
  // Without one the fraction is added up as a double.
  if (pacer->denominator) {
    pacer->remainder_acc += pacer->remainder;
    if (pacer->remainder_acc >= pacer->denominator) {
      pacer->deadline += 1;
      pacer->remainder_acc -= pacer->denominator;
    }
  } else {
    pacer->fraction_acc += pacer->fraction;
    if (pacer->fraction_acc >= 1.0) {
      pacer->deadline += 1;
      pacer->fraction_acc -= 1.0;
    }
  }
  return d;
}

// Takes one frame's deadline and judges how late now is against it. Returns 1 when the schedule
// was given up and begun again at now, otherwise 0 with the schedule kept, so a late frame is
// followed by deadlines that are closer than a period.
int frame_pacer_take(Pacer* pacer, uint64_t now, uint64_t frequency, double fps, uint64_t* deadline, int* overdue) {
  uint64_t d = frame_pacer_deadline(pacer, now);
  // The now > d test keeps the unsigned subtraction from wrapping when the frame is early.
  uint64_t late_us = (now > d && frequency) ? (uint64_t)((double)(now - d) * 1e6 / (double)frequency) : 0;
  *overdue = 0;
  // Over a quarter of a second late, the missed frames are dropped and not run one after another.
  // The restart also undoes the advance made above; the second call then returns now and leaves
  // the following deadline one period later. Exactly 250000 us still keeps the schedule.
  if (late_us > 250000) {
    frame_pacer_restart(pacer, now);
    *deadline = frame_pacer_deadline(pacer, now);
    return 1;
  }
  // Overdue starts at half a period: at 60 fps the period is 16666 us, so 8333 us late counts and
  // 8332 does not. Without a usable rate the period is 0 and a lateness of 1 us is enough.
  uint64_t period_us = fps > 0 ? (uint64_t)(1000000.0 / fps) : 0;
  *overdue = late_us > 0 && late_us * 2 >= period_us ? 1 : 0;
  *deadline = d;
  return 0;
}

// The next deadline asked for after this starts a new schedule at its own now, so time spent
// unpaced is not counted as lateness.
void frame_pacer_stop(Pacer* pacer) { pacer->started = 0; }

int frame_pacer_turn(Pacer* pacer, int paced, uint64_t now, uint64_t frequency, double fps, uint64_t* deadline,
                     int* overdue) {
  // A deadline of 0 marks an unpaced turn; frame_pacer_behind_s relies on it.
  if (!paced) {
    frame_pacer_stop(pacer);
    *deadline = 0;
    *overdue = 0;
    return kPacerSteady;
  }
  // Has to be worked out before last_turn is overwritten and before frame_pacer_take can set
  // started. After a stop last_turn is stale, and the started test keeps that gap from passing for
  // a stall.
  const bool stall =
      pacer->started && now > pacer->last_turn && now - pacer->last_turn > kPacerStallPeriods * pacer->period;
  pacer->last_turn = now;
  // A resync outranks a stall: the deadline is then now itself, and nothing is left to catch up.
  if (frame_pacer_take(pacer, now, frequency, fps, deadline, overdue)) return kPacerResync;
  return stall ? kPacerStall : kPacerSteady;
}

// Seconds the turn is past its deadline, for a stall that kept its schedule; any other turn gives
// 0.
double frame_pacer_catch_up_s(int turn, uint64_t now, uint64_t deadline, uint64_t frequency) {
  if (turn != kPacerStall || frequency == 0) return 0.0;
  return now > deadline ? double(now - deadline) / double(frequency) : 0.0;
}

// How far the deadline falls short of one full period from now. With a 16 ms period, a deadline 10
// ms ahead gives 6 ms, and one 16 ms or more ahead gives 0. The comparison comes first because the
// subtraction is unsigned.
double frame_pacer_behind_s(const Pacer* pacer, uint64_t now, uint64_t deadline, uint64_t frequency) {
  if (deadline == 0 || frequency == 0 || now + pacer->period <= deadline) return 0.0;
  return double(now + pacer->period - deadline) / double(frequency);
}

// Compares a turn's work with the least of the last eight turns, this one included, so the result
// is never negative: after 5 and 5 ms, a turn of 9 ms gives 4 ms. A negative or NaN time is stored
// as 0.
double turn_work_over_s(TurnWork* work, double work_s) {
  if (!(work_s >= 0.0)) work_s = 0.0;
  work->recent[work->count % 8] = work_s;
  work->count++;
  // Until eight turns are in, only the slots already filled are searched.
  const uint32_t n = work->count < 8 ? work->count : 8;
  const double least = *std::min_element(work->recent, work->recent + n);
  return work_s - least;
}

// ---------------------------------------------------------------------------
// Wait and clocks

static uint64_t sdl_counter() { return SDL_GetPerformanceCounter(); }
static void sdl_sleep(uint32_t ms) { SDL_Delay(ms); }
// A quit event (the window closed, Quit in the menu), or SIGTERM, SIGINT or a
// hang-up (runner/signals.h).
static int sdl_stop_pending() {
  // SDL_HasEvent only looks: the quit event stays in the queue for the code that handles events.
  if (runner_stop_signal()) return 1;
  SDL_PumpEvents();
  return SDL_HasEvent(SDL_QUIT) ? 1 : 0;
}
// The wait below reads time, sleeps and asks for a stop only through these pointers. stop_pending
// may be null; the other two are called without a test.
HostClock g_host_clock = {sdl_counter, sdl_sleep, sdl_stop_pending};

// Sleeps in slices towards the deadline, then spins for accuracy. A pending stop ends the wait
// early, so a return does not prove that the deadline has passed.
void duravur_host_wait_until(uint64_t deadline, uint64_t frequency) {
  if (frequency == 0) return;
  for (;;) {
    const uint64_t now = g_host_clock.counter();
    if (now >= deadline) return;
    const uint64_t remaining = deadline - now;
    if (remaining * 1000 <= 2 * frequency) break;  // the last 2 ms are spun
    if (g_host_clock.stop_pending && g_host_clock.stop_pending()) return;
    // Whole milliseconds left; sleep all but the last one, a slice at a time.
    const uint64_t ms = remaining * 1000 / frequency - 1;
    // More than 2 ms remain here, so ms is at least 1 and the subtraction above cannot wrap. With
    // 16 ms left it is 15, cut to kHostWaitSliceMs if that is less, so a stop is noticed between
    // slices.
    g_host_clock.sleep_ms(ms > kHostWaitSliceMs ? kHostWaitSliceMs : (uint32_t)ms);
  }
  while (g_host_clock.counter() < deadline) {
  }
}

// CPU time of the calling thread alone, cut to whole microseconds; 0 when the clock cannot be
// read.
uint64_t duravur_thread_cpu_us() {
  struct timespec ts;
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) != 0) return 0;
  return (uint64_t)ts.tv_sec * 1000000u + (uint64_t)ts.tv_nsec / 1000u;
}

// CPU time of all the process's threads together, so it can grow faster than wall time.
double benchmark_process_cpu_seconds() {
  struct timespec ts;
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts) != 0) return 0.0;
  return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

// ---------------------------------------------------------------------------
// Records

int host_frame_stats_record(FrameStats* stats, const FrameStatsEntry* entry) {
  // The ring is allocated by the first record. If that fails the entry is not counted, and the
  // next call tries again.
  if (!stats->entries) {
    stats->entries = static_cast<FrameStatsEntry*>(std::calloc(kFrameStatsCapacity, sizeof(FrameStatsEntry)));
    if (!stats->entries) return 0;
  }
  // count is the number ever recorded, not the number kept; its remainder picks the slot, so a
  // full ring overwrites its oldest entry.
  stats->entries[stats->count % kFrameStatsCapacity] = *entry;
  stats->count += 1;
  return 1;
}

// Leaves the record empty but usable: the next record allocates a new ring.
void host_frame_stats_free(FrameStats* stats) {
  std::free(stats->entries);
  stats->entries = nullptr;
  stats->count = 0;
}

void host_hitch_record(HitchRecord* hitches, const HitchEntry* entry) {
  hitches->entries[hitches->events % kHitchCapacity] = *entry;
  hitches->events += 1;
  // The maximum covers every event recorded, also those the ring has since overwritten.
  if (entry->total_us > hitches->max_frame_us) hitches->max_frame_us = entry->total_us;
}

int cmp_u32(const void* a, const void* b) {
  uint32_t x = *static_cast<const uint32_t*>(a), y = *static_cast<const uint32_t*>(b);
  // Compared and not subtracted, as the difference of two uint32_t values may not fit an int.
  return x < y ? -1 : x > y ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Reports

static uint32_t column_value(const FrameStatsEntry& e, int column) {
  // The order must match the "columns" list printed by host_frame_stats_dump_to.
  switch (column) {
    case 0: return e.interval_us;
    case 1: return e.wait_us;
    case 2: return e.present_us;
    case 3: return e.phase_us[kPhaseSim];
    case 4: return e.phase_us[kPhaseLayout];
    case 5: return e.phase_us[kPhaseAudio];
    case 6: return e.phase_us[kPhasePersist];
    default: return e.phase_us[kPhaseInput];
  }
}

// Picks the nearest entry of an ascending array, without interpolation: for n = 100 and p = 0.95,
// 94.05 rounds to index 94. n must not be 0, or n - 1 wraps.
static uint32_t percentile(const uint32_t* sorted, uint32_t n, double p) {
  uint32_t i = (uint32_t)std::floor(p * (double)(n - 1) + 0.5);
  if (i > n - 1) i = n - 1;
  return sorted[i];
}

// first is the oldest kept entry's place in the running count, not a slot; the remainder is taken
// at each read.
static void write_csv(const FrameStats* stats, uint32_t n, uint32_t first, const char* path) {
  FILE* f = duravur_open_output_file(path, "w", nullptr, 0);
  if (!f) {
    std::fprintf(stderr, "[FRAME-STATS] cannot write %s\n", duravur_shown_text(path).c_str());
    // Recording the failure is what makes runner_outputs_end_status return a non-zero status.
    runner_output_failed("frame statistics file", path);
    return;
  }
  // The names must stay in step with the prints below. Both the phase and the cpu loop write their
  // whole array, so a new phase needs a column in each group.
  std::fputs("frame,wall_us,interval_us,wait_us,present_us,phase0_input,phase1_sim,phase2,phase3,phase4_audio,"
             "phase5_persist,phase6,phase7_layout,phase8_present_pacer,corr_ppm,fill_us,underruns,conceals,"
             "pushed_frames,pulled_frames,cpu0_input,cpu1_sim,cpu2,cpu3,cpu4_audio,cpu5_persist,cpu6,cpu7_layout,"
             "cpu8_present_pacer,cpu_wait_us,lost_frames,lost_device,lost_stall,lost_restored\n",
             f);
  for (uint32_t k = 0; k < n; ++k) {
    const FrameStatsEntry& e = stats->entries[(first + k) % kFrameStatsCapacity];
    std::fprintf(f, "%u,%llu,%u,%u,%u", e.frame, (unsigned long long)e.wall_us, e.interval_us, e.wait_us,
                 e.present_us);
    for (uint32_t v : e.phase_us) std::fprintf(f, ",%u", v);
    std::fprintf(f, ",%d,%u,%llu,%llu,%llu,%llu", e.corr_ppm, e.fill_us, (unsigned long long)e.underruns,
                 (unsigned long long)e.conceals, (unsigned long long)e.pushed_frames,
                 (unsigned long long)e.pulled_frames);
    for (uint32_t v : e.cpu_us) std::fprintf(f, ",%u", v);
    std::fprintf(f, ",%u,%llu,%llu,%llu,%llu\n", e.cpu_wait_us,
                 (unsigned long long)(e.lost_device + e.lost_stall + e.lost_restored),
                 (unsigned long long)e.lost_device, (unsigned long long)e.lost_stall,
                 (unsigned long long)e.lost_restored);
  }
  // The error flag is read before fclose, which ends the stream. fclose stands first in the test
  // so that it runs in any case, and it can itself fail when the last buffered data is written.
  bool bad = std::ferror(f) != 0;
  if (std::fclose(f) != 0 || bad) {
    std::fprintf(stderr, "[FRAME-STATS] write to %s failed\n", duravur_shown_text(path).c_str());
    runner_output_failed("frame statistics file", path);
  }
}

void host_frame_stats_dump_to(const FrameStats* stats, const char* csv_path, FILE* err) {
  if (!stats || !stats->entries || stats->count == 0) return;
  uint32_t n = stats->count < kFrameStatsCapacity ? stats->count : kFrameStatsCapacity;
  // With room for 4 entries and 6 recorded, n is 4 and first is 2, so the slots are read as 2, 3,
  // 0, 1: oldest to newest.
  uint32_t first = stats->count - n;  // oldest retained
  auto* sorted = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * n));
  // Without the scratch array neither the summary nor the CSV is written.
  if (!sorted) return;
  uint32_t p50[8], p95[8], p99[8], mean[8], max[8];
  // One scratch array serves all eight columns in turn; it is refilled before each sort.
  for (int c = 0; c < 8; ++c) {
    uint64_t sum = 0;
    uint32_t mx = 0;
    for (uint32_t k = 0; k < n; ++k) {
      uint32_t v = column_value(stats->entries[(first + k) % kFrameStatsCapacity], c);
      sorted[k] = v;
      sum += v;
      if (v > mx) mx = v;
    }
    std::qsort(sorted, n, sizeof(uint32_t), cmp_u32);
    p50[c] = percentile(sorted, n, 0.5);
    p95[c] = percentile(sorted, n, 0.95);
    p99[c] = percentile(sorted, n, 0.99);
    mean[c] = (uint32_t)(sum / n);
    max[c] = mx;
  }
  std::free(sorted);
  int32_t corr_min = INT32_MAX, corr_max = INT32_MIN;
  double corr_abs = 0.0;
  uint32_t fill_min = UINT32_MAX, fill_max = 0;
  for (uint32_t k = 0; k < n; ++k) {
    const FrameStatsEntry& e = stats->entries[(first + k) % kFrameStatsCapacity];
    if (e.corr_ppm < corr_min) corr_min = e.corr_ppm;
    if (e.corr_ppm > corr_max) corr_max = e.corr_ppm;
    corr_abs += std::fabs((double)e.corr_ppm);
    if (e.fill_us < fill_min) fill_min = e.fill_us;
    if (e.fill_us > fill_max) fill_max = e.fill_us;
  }
  if (fill_min == UINT32_MAX) fill_min = 0;
  // The lost sound's totals as the newest entry has them.
  const FrameStatsEntry& last = stats->entries[(first + n - 1) % kFrameStatsCapacity];
  if (csv_path && *csv_path) write_csv(stats, n, first, csv_path);
  // Eight values of up to ten digits, seven commas and the end mark take 88 bytes, which fits the
  // 128 of each buffer.
  auto arr = [](const uint32_t* v, char* out, size_t size) {
    std::snprintf(out, size, "%u,%u,%u,%u,%u,%u,%u,%u", v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
  };
  char a[5][128];
  arr(p50, a[0], sizeof a[0]);
  arr(p95, a[1], sizeof a[1]);
  arr(p99, a[2], sizeof a[2]);
  arr(mean, a[3], sizeof a[3]);
  arr(max, a[4], sizeof a[4]);
  std::fprintf(err,
               "[FRAME-STATS] {\"frames\":%u,\"columns\":[\"interval\",\"wait\",\"present\",\"sim\",\"layout\","
               "\"audio\",\"persist\",\"input\"],\"p50\":[%s],\"p95\":[%s],\"p99\":[%s],\"mean\":[%s],\"max\":[%s],"
               "\"corr_ppm_min\":%d,\"corr_ppm_max\":%d,\"corr_ppm_abs_mean\":%.2f,\"fill_us_min\":%u,"
               "\"fill_us_max\":%u,\"lost_frames\":%llu,\"lost_device\":%llu,\"lost_stall\":%llu,"
               "\"lost_restored\":%llu}\n",
               n, a[0], a[1], a[2], a[3], a[4], corr_min, corr_max, corr_abs / n, fill_min, fill_max,
               (unsigned long long)(last.lost_device + last.lost_stall + last.lost_restored),
               (unsigned long long)last.lost_device, (unsigned long long)last.lost_stall,
               (unsigned long long)last.lost_restored);
}

void host_frame_stats_dump(const FrameStats* stats) { host_frame_stats_dump_to(stats, nullptr, stderr); }

// Writes the CSV without the summary. A value that begins with 0 switches it off, so a file name
// cannot begin with that digit.
void host_frame_stats_write_file(const FrameStats* stats) {
  const char* v = std::getenv("DURAVUR_FRAME_STATS");
  if (!v || !*v || *v == '0' || !stats || !stats->entries || stats->count == 0) return;
  const uint32_t n = stats->count < kFrameStatsCapacity ? stats->count : kFrameStatsCapacity;
  write_csv(stats, n, stats->count - n, v);
}

int host_timing_dump_requested() {
  const char* v = std::getenv("DURAVUR_HOST_TIMING_DUMP");
  return v && *v && *v != '0';
}

void host_timing_dump(const HitchRecord* hitches, FILE* file) {
  uint32_t retained = hitches->events < kHitchCapacity ? hitches->events : kHitchCapacity;
  std::fprintf(file,
               "[HOST-TIMING] events=%u retained=%u max_frame_us=%u "
               "phases=input,simulation,reserved,post,audio,persistence,present,layout,pacer\n",
               hitches->events, retained, hitches->max_frame_us);
  // Hitches are printed oldest first; when events exceeds retained, the difference is how many
  // were overwritten.
  uint32_t first = hitches->events - retained;
  for (uint32_t k = 0; k < retained; ++k) {
    const HitchEntry& e = hitches->entries[(first + k) % kHitchCapacity];
    std::fprintf(file, "[HOST-HITCH] frame=%u total_us=%u phase_us=", e.frame, e.total_us);
    for (int p = 0; p < kPhaseCount; ++p) std::fprintf(file, p ? ",%u" : "%u", e.phase_us[p]);
    std::fprintf(file, " lock_us=%u callback_us=%u fill_us=%u conceals=%llu repeated=%llu\n", e.audio.lock_us,
                 e.audio.callback_us, e.audio.fill_us, (unsigned long long)e.audio.conceals,
                 (unsigned long long)e.audio.repeated);
  }
}
