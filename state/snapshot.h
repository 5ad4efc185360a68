// Machine snapshots: the whole emulated machine and the runtime around it as
// one in-process byte blob ("GRB2"), in ten named sections driven by one
// constant table (bound, save, check, load, digest).
//
// Blob layout (little-endian):
//   0   "GRB2"
//   4   u32 section count (10)
//   8   u64 checkpoint key (0, or the replay checkpoint stamped by duravur_rb_save)
//   16  ten sections in k_sections order, each u32 length + bytes
//
// A blob is valid only inside the process that made it: its "exec" section
// holds the suspended game coroutine's host stack. Loading checks every
// section before it restores any, so a refused blob changes nothing.
//
// Main thread only, between guest frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr uint32_t kRbMagic = 0x32425247u;  // bytes G R B 2
inline constexpr uint32_t kRbSectionCount = 10;
inline constexpr size_t kRbHeaderSize = 16;
inline constexpr size_t kRbCpuSize = 76;
inline constexpr size_t kRbSchedSize = 176;
inline constexpr size_t kRbRamSize = 65536;
inline constexpr size_t kRbMachineSize = 98896;
inline constexpr size_t kRbInputSize = 24;
inline constexpr uint32_t kRbMaxPendingSamples = 8192;
inline constexpr uint32_t kRbMaxChipWrites = 262143;
inline constexpr uint64_t kRbMaxCheckpointKeys = 1000000;

// Start value of every machine-state hash (FNV-1a 64 offset basis of this system).
inline constexpr uint64_t kStateHashSeed = 0x14650FB0739D0383ull;
inline constexpr uint64_t kFnv64Prime = 0x100000001B3ull;

// Per-section digests of a machine state. part[id] per section id; the
// "machine" section fills part[4] (VDP record), part[5] (bus record) and
// part[6] (both Z80 records, master clock and the section's tail).
struct RbDigest {
  uint64_t combined;
  uint64_t part[12];
};
static_assert(sizeof(RbDigest) == 104);

// One row of k_sections.
//   save(dst, cap): bytes written; with dst null the bytes it would write now
//                   (its bound); 0 when cap is smaller than that.
//   check(src, len): 1 when load would accept the bytes; changes nothing.
//   load(src, len):  1 after restoring the section, 0 when it refuses the bytes.
//   digest:          folds the section's bytes into out.
struct RbSection {
  const char* name;
  uint32_t id;
  size_t (*save)(void* dst, size_t cap);
  int (*check)(const void* src, size_t len);
  int (*load)(const void* src, size_t len);
  void (*digest)(uint32_t id, const uint8_t* data, size_t len, RbDigest* out);
};
extern const RbSection k_sections[kRbSectionCount];

// The replay recorder as the checkpoint keys need it; the replay service
// fills it in. With `recording` null no replay is ever being recorded.
struct RbRecorderHooks {
  int (*recording)();                // 1 while a replay is being recorded
  int (*in_frame)();                 // 1 between the frame's input record and its end
  void (*append)(const char* text);  // appends a record line to the replay log
  void (*fail)(const char* reason);  // reports once, marks the recording failed, stops it
};
extern RbRecorderHooks g_rb_recorder;

// Non-zero: the "[rb_state] load:" refusal lines are not printed (fuzzing).
extern int g_rb_quiet;

// A snapshot serialises each sound chip once. Between duravur_rb_hold() and
// duravur_rb_release() (nested holds count; the machine must not change in
// between) every size query and save reuses the chip state built by the
// first; outside a hold each call builds its own.
void duravur_rb_hold();
void duravur_rb_release();
struct RbHold {
  RbHold() { duravur_rb_hold(); }
  ~RbHold() { duravur_rb_release(); }
  RbHold(const RbHold&) = delete;
  RbHold& operator=(const RbHold&) = delete;
};
uint64_t duravur_rb_bound();
uint64_t duravur_rb_save_untracked(void* blob, size_t cap);
void duravur_rb_save(void* blob);
int rb_frame(const void* blob, size_t size, size_t offsets[kRbSectionCount], size_t lengths[kRbSectionCount]);
int duravur_rb_load(const void* blob, size_t size);
void duravur_rb_digest(RbDigest* out);
int duravur_rb_capture(void* ctx, uint64_t tick, void** buffer, size_t* capacity, size_t* size);

// Last checkpoint key issued in this process (0: none).
uint64_t duravur_rb_last_key();
// Test seam: forget the issued keys and re-read DURAVUR_RB_NEGCTL_SKIP on the next load.
void duravur_rb_reset_for_tests();

// Section functions of the table.
size_t sec_cpu_save(void* dst, size_t cap);
int sec_cpu_load(const void* src, size_t len);
size_t glue_rb_sched_save(void* dst, size_t cap);
int glue_rb_sched_load(const void* src, size_t len);
size_t sec_ram_save(void* dst, size_t cap);
int sec_ram_load(const void* src, size_t len);
size_t machine_rb_save(void* dst, size_t cap);
int machine_rb_load(const void* src, size_t len);
size_t sec_fm_save(void* dst, size_t cap);
int sec_fm_load(const void* src, size_t len);
size_t sec_psg_save(void* dst, size_t cap);
int sec_psg_load(const void* src, size_t len);
size_t sec_evq_save(void* dst, size_t cap);
int sec_evq_load(const void* src, size_t len);
size_t sec_input_save(void* dst, size_t cap);
int sec_input_load(const void* src, size_t len);
size_t sec_game_save(void* dst, size_t cap);
int sec_game_load(const void* src, size_t len);

// ---------------------------------------------------------------------------
// Shared with the save-state slot files.

// The machine record checks and the shared restore: state/machine_restore.h.

// Sound-chip state of the YM2612 sections. The "chip state" that both the
// snapshot's "fm" section and the slot file's YM2612 section carry after
// their u32 length is opaque to those formats; in this system it holds the
// first slot's core state and, behind it, the second sound path (used when
// race sound plays on both chips), so that neither goes stale across a load:
//   u32 n0, n0 bytes core state of YM2612 slot 0,
//   u32 "SND2", u32 n1, n1 bytes core state of YM2612 slot 1,
//   u32 slot-1 clock remainder, 16 bytes slot-1 filter state,
//   48 bytes PSG slot 1 head, u32 PSG slot 1 clock remainder,
//   24 bytes port state of the second YM2612 (g_ym68k).
// Building it initialises slots that never were (as their first use would).
bool duravur_chip_state_build(std::vector<uint8_t>* out);
// Checks a chip state; changes nothing.
int duravur_chip_state_check(const uint8_t* data, size_t len);
// Restores a chip state that passed the check: both YM2612 cores, the second
// slots' clocks and filters, PSG slot 1 and g_ym68k. The sample buffers of
// slot 1 are emptied; slot 0's buffers are the caller's.
int duravur_chip_state_apply(const uint8_t* data, size_t len);
// The 48-byte PSG head with every field in its range.
int duravur_psg_head_valid(const uint8_t* head48);

// Little-endian field helpers.
inline void rb_put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline void rb_put64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline uint32_t rb_get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint64_t rb_get64(const uint8_t* p) { return uint64_t(rb_get32(p)) | uint64_t(rb_get32(p + 4)) << 32; }
