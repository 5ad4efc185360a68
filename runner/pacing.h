// Frame pacing (the deadline sequence and the wait), the per-thread CPU
// clock, and the end-of-run timing reports: frame statistics (CSV and a JSON
// summary line) and the hitch list.
//
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct Pacer {
  uint64_t deadline;  // performance-counter ticks
  uint64_t period;    // whole ticks per frame
  double fraction;    // fractional ticks per frame
  double fraction_acc;
  uint64_t remainder_acc;
  uint32_t remainder;
  uint32_t denominator;  // 0: fractional accumulation
  uint32_t started;
  uint64_t last_turn;  // counter at the last paced turn (frame_pacer_turn)
};
static_assert(sizeof(Pacer) == 64);

// A paced turn that comes more than this many periods after the last one
// follows a stall of the loop (a window being moved, the process stopped, a
// long hitch). It is caught up as any late frame is, up to 250 ms, but the
// sound heard meanwhile was not the game's steady pace (the device read on
// while the game made nothing, or stopped with it), which the session tells
// the audio bridge.
inline constexpr uint64_t kPacerStallPeriods = 2;

// What frame_pacer_turn found.
enum : int {
  kPacerSteady = 0,  // on time, or late by less than a stall
  kPacerResync = 1,  // more than 250 ms late: the sequence started afresh at now
  kPacerStall = 2,   // a stall, caught up
};

// Pacer for counter frequency f and a frame rate.
void frame_pacer_init(Pacer* pacer, uint64_t frequency, double fps);
// The deadline to wait for this frame; advances the stored one by the period
// (plus one tick whenever the fraction has accumulated to one).
uint64_t frame_pacer_deadline(Pacer* pacer, uint64_t now);
// Restarts the sequence at now (accumulators cleared).
void frame_pacer_restart(Pacer* pacer, uint64_t now);

// A paced turn's deadline: more than 250 ms past it, the sequence restarts at
// now (the deadline is then now) and 1 is returned; otherwise *overdue says
// whether the frame is at least half a period (1,000,000 / fps µs) late.
int frame_pacer_take(Pacer* pacer, uint64_t now, uint64_t frequency, double fps, uint64_t* deadline, int* overdue);
// Stops the sequence: the next paced turn starts it afresh at its own time
// (its deadline is then now, and none of its frames counts as late) instead
// of running the frames it would count as missed, unwaited and unshown. Every
// pause ends this way: a turn that runs no frame (the photo freeze, a
// browser) and an unpaced turn (fast-forward, uncapped). A stall of the loop
// that ran no turn is caught up instead (frame_pacer_turn), up to 250 ms.
void frame_pacer_stop(Pacer* pacer);
// One turn of the session loop that runs a frame: a paced turn takes its
// deadline as frame_pacer_take does and returns kPacerResync when that
// started the sequence afresh, otherwise kPacerStall when the sequence was
// running and the turn comes more than kPacerStallPeriods periods after the
// last paced turn, else kPacerSteady. An unpaced one gets no deadline, stops
// the sequence and returns kPacerSteady.
int frame_pacer_turn(Pacer* pacer, int paced, uint64_t now, uint64_t frequency, double fps, uint64_t* deadline,
                     int* overdue);

// What the frames a stalled turn runs back to back add to the sound beyond
// the real-time pace, in seconds, less a frame at most (the stall began
// somewhere in the frame before): how late the turn took its deadline (0
// unless frame_pacer_turn found kPacerStall).
double frame_pacer_catch_up_s(int turn, uint64_t now, uint64_t deadline, uint64_t frequency);
// How late a paced turn that took `deadline` at `now` started against its
// place in the sequence (a period before its deadline), in seconds; 0 on
// time or unpaced (deadline 0). Its frame's sound reaches the ring as much
// later than the sequence would hand it over, and the sequence catches
// that up: the frames of a turn that ends overdue run back to back, one that
// ends in time waits less.
double frame_pacer_behind_s(const Pacer* pacer, uint64_t now, uint64_t deadline, uint64_t frequency);

// The work of the last paced turns, from each one's start to its frame's
// hand-over (seconds). A turn that worked longer than the least of them
// hands its frame over so much later still than its start's lateness says
// (the thread slowed, or was kept from running, inside the turn), and the
// sequence catches that up too.
struct TurnWork {
  double recent[8];
  uint32_t count;
};
// Notes a paced turn's work and returns what it ran over the least of the
// last eight (this one among them).
double turn_work_over_s(TurnWork* work, double work_s);

// The clock the wait uses; tests replace every member.
struct HostClock {
  uint64_t (*counter)();        // SDL_GetPerformanceCounter
  void (*sleep_ms)(uint32_t);   // SDL_Delay
  // 1 when the run is to stop (a quit event is pending: SIGTERM, SIGINT or
  // the window closed); null: never.
  int (*stop_pending)();
};
extern HostClock g_host_clock;

// Longest single sleep of a wait, so that a stop is noticed within it.
inline constexpr uint32_t kHostWaitSliceMs = 20;

// Returns at once when frequency is 0 or the counter has reached deadline;
// otherwise sleeps the remaining whole milliseconds minus one, in slices of
// at most kHostWaitSliceMs, while more than 2 ms remain, then spins until the
// deadline. Before every slice it asks stop_pending and returns early when a
// stop is pending: a wait never sleeps past a stop, however slow the rate.
void duravur_host_wait_until(uint64_t deadline, uint64_t frequency);

// The calling thread's CPU time in microseconds (0 when the clock fails).
uint64_t duravur_thread_cpu_us();
// The process's CPU time in seconds (0 when unreadable).
double benchmark_process_cpu_seconds();

// ---------------------------------------------------------------------------
// Statistics records

inline constexpr int kPhaseCount = 9;
enum : int {
  kPhaseInput = 0,
  kPhaseSim = 1,
  kPhaseReserved = 2,
  kPhasePost = 3,
  kPhaseAudio = 4,
  kPhasePersist = 5,
  kPhaseRewind = 6,
  kPhaseLayout = 7,
  kPhasePresent = 8,
};

// The audio bridge's statistics as the timing records keep them.
struct HostAudioStats {
  uint64_t conceals;
  uint64_t repeated;
  uint64_t underruns;
  uint64_t pushed_frames;
  uint64_t pulled_frames;
  uint32_t lock_us;
  uint32_t callback_us;
  uint32_t fill_us;
  int32_t corr_ppm;
};
static_assert(sizeof(HostAudioStats) == 56);

struct FrameStatsEntry {
  uint32_t frame;
  uint64_t wall_us;
  uint32_t interval_us;
  uint32_t wait_us;
  uint32_t present_us;
  uint32_t phase_us[kPhaseCount];
  uint32_t cpu_us[kPhaseCount];
  uint32_t cpu_wait_us;
  int32_t corr_ppm;
  uint32_t fill_us;
  uint64_t underruns;
  uint64_t conceals;
  uint64_t pushed_frames;
  uint64_t pulled_frames;
  // Frames of the game's sound the device never played so far, by cause
  // (the audio bridge's AudioLostFrames).
  uint64_t lost_device;
  uint64_t lost_stall;
  uint64_t lost_restored;
};

inline constexpr uint32_t kFrameStatsCapacity = 24576;
struct FrameStats {
  FrameStatsEntry* entries;  // kFrameStatsCapacity, allocated on first use
  uint32_t count;            // frames recorded (entry k at k % capacity)
};
// Stores an entry, allocating the ring the first time; 0 when that failed.
int host_frame_stats_record(FrameStats* stats, const FrameStatsEntry* entry);
void host_frame_stats_free(FrameStats* stats);

struct HitchEntry {
  uint32_t frame;
  uint32_t total_us;
  uint32_t phase_us[kPhaseCount];
  HostAudioStats audio;
};
inline constexpr uint32_t kHitchCapacity = 128;
struct HitchRecord {
  HitchEntry entries[kHitchCapacity];
  uint32_t events;
  uint32_t max_frame_us;
};
void host_hitch_record(HitchRecord* hitches, const HitchEntry* entry);

int cmp_u32(const void* a, const void* b);

// End-of-run report: the CSV at csv_path (when given) and the
// "[FRAME-STATS]" summary line on err. Nothing without entries.
void host_frame_stats_dump_to(const FrameStats* stats, const char* csv_path, FILE* err);
// The summary line on standard error.
void host_frame_stats_dump(const FrameStats* stats);
// The CSV named by DURAVUR_FRAME_STATS (when set), written with the run's
// other optional files at its end.
void host_frame_stats_write_file(const FrameStats* stats);
int host_timing_dump_requested();
void host_timing_dump(const HitchRecord* hitches, FILE* file);
