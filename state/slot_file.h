// Save-state slot files ("native_save_%d.bin", magic "GRHOST2"): a queued save
// written when the game parks at a resumable boundary, and an immediate load
// that verifies the whole file and every section before it changes anything.
//
// File layout (little-endian): the 112-byte HostStateHeader, then six
// sections back to back:
//   1 game     the game layer's record (state_size() bytes)
//   2 glue     94: g_cpu, g_frame_count (u64), g_cycle_accumulator,
//                  g_vblank_threshold (u32), latched vertical and horizontal
//                  interrupt (u8 1/0 each)
//   3 RAM      65,536: g_ram
//   4 machine  98,880: g_machine (host pointers written as zero), g_snd_frame (u64)
//   5 YM2612   L + 24: u32 L, L bytes chip state (state/snapshot.h: the first
//                  slot's core and the second sound path), slot 0's u32 clock
//                  remainder and 16 bytes of filter state
//   6 PSG      52: slot 0's 48-byte head and u32 clock remainder
//
// Notices: the text of the last outcome with its deadline; the runner draws
// it (runner_state_notice_text) and expires it (runner_state_notice_expire).
//
// Main thread only, on the scheduler side of the game coroutine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

struct HostStateHeader {
  char magic[8];               // 0   "GRHOST2" and a NUL
  char tag[64];                // 8   the game record's state-format id, NUL-padded
  uint8_t reserved[4];         // 72  0 (byte 72 must be 0 on load)
  uint32_t rom_crc32;          // 76  CRC-32 of the 1 MiB ROM image
  uint32_t payload_size;       // 80  bytes after the header, 1 to 33,554,432
  uint32_t payload_crc32;      // 84
  uint32_t section_sizes[6];   // 88  game, glue, RAM, machine, YM2612, PSG
};
static_assert(sizeof(HostStateHeader) == 112);
static_assert(offsetof(HostStateHeader, tag) == 8);
static_assert(offsetof(HostStateHeader, reserved) == 72);
static_assert(offsetof(HostStateHeader, rom_crc32) == 76);
static_assert(offsetof(HostStateHeader, payload_size) == 80);
static_assert(offsetof(HostStateHeader, payload_crc32) == 84);
static_assert(offsetof(HostStateHeader, section_sizes) == 88);

inline constexpr size_t kHostStateHeaderSize = 112;
inline constexpr uint32_t kHostStateMaxPayload = 33554432;
inline constexpr size_t kHostStateTagCompare = 26;
inline constexpr size_t kHostGlueSize = 94;
inline constexpr size_t kHostMachineSize = 98880;
inline constexpr size_t kHostPsgSize = 52;
inline constexpr size_t kHostRomCrcBytes = 1048576;
inline constexpr uint32_t kStateSaveWaitFrames = 900;
inline constexpr size_t kStateNoticeMax = 95;
inline constexpr uint32_t kStateNoticeMs = 2500;
inline constexpr size_t kStatePathMax = 512;

// Services of the runner; null members are skipped.
struct StateFileServices {
  uint32_t (*ticks_ms)();                        // null: SDL_GetTicks
  void (*set_window_title)(const char* title);   // null while no window exists
  void (*audio_discard)();                       // drops audio queued for the device
  void (*rewind_clear)();                        // empties the rewind history
  void (*replay_file_loaded)(const char* path);  // a replay being recorded notes the load
  // A queued save has ended: ok 1 when the file landed, 0 when it failed, was
  // given up or was replaced by another request. slot: 1-9 or 0 (not a slot file).
  void (*save_finished)(const char* path, int slot, int ok);
  void (*loaded)();  // a state file was loaded (after the load's other services)
};
extern StateFileServices g_state_file_services;

// Pending save request (empty path: none) and the frames waited for it.
extern char host_state_pending[kStatePathMax];
extern uint32_t host_state_pending_frames;
// The last queued save that ended: its resolved path (empty before any) and
// 1 when the file landed, 0 when it failed, was given up, dropped by a load
// or replaced by another request.
extern char host_state_last_finished[kStatePathMax];
extern int host_state_last_finished_ok;

// The notice and its deadline (SDL ticks; 0 when none).
extern char s_state_notice[kStateNoticeMax + 1];
extern uint32_t s_state_notice_until;

// Queues a save; 0 when no path can be made of it (512 characters or more
// once in the data folder): refused at once, on standard error and in the
// notice, and a save already queued stays queued. A save of another file
// still queued is cancelled, on standard error and in the notice ("SLOT 1
// SAVE CANCELLED, SLOT 2 QUEUED").
int runner_save_state_file(const char* path);
// The boundary writer: the session loop calls it after every frame while a
// save is pending. Writes the file once the game is parked, or gives up after
// 900 frames without a boundary.
void runner_state_pending_step();
// Loads a slot file now; 1 when loaded, 0 when refused. A refused load
// changes nothing: a save still queued stays queued and is written at its
// boundary. A load that succeeds cancels a save still queued (it would
// otherwise write the loaded state under the name asked for before), on
// standard error and in the notice; a replay being recorded holds the load
// ("L"), and playing it back cancels the same way.
int runner_load_state_file(const char* path);
// The end of the run: a save still waiting for its boundary is cancelled and
// said on standard error (the window is going, so no notice).
void runner_state_end_of_run();

// The verified load of a whole file image held in memory: every check, the
// backup, the restore and the game layer's record. Does not restart the game
// coroutine and prints nothing. 1 when the machine now holds the file's state.
int duravur_state_load_bytes(const uint8_t* data, size_t size);
// A complete file image of the running machine with the given game record.
// 0 when the payload would exceed its limit.
int duravur_state_build_bytes(const void* game_record, size_t game_size, std::vector<uint8_t>* out);

// The slot number of a path's file name ("native_save_%d.bin", 1 to 9), else 0.
int duravur_state_slot_number(const char* path);
// A path as the state operations use it: absolute paths unchanged, others in
// the runner's file directory. 0 (out "") when no path of fewer than 512
// characters can be made of it (a name the data folder's path leaves no room
// for); the resolver is then not asked, so nothing is printed.
int duravur_state_resolve_path(const char* path, char* out, size_t out_size);

// Notices.
void runner_state_notice(const char* text);
// The active notice, or null when there is none or it has expired;
// remaining_ms (may be null) receives the time left.
const char* runner_state_notice_text(uint32_t now_ms, uint32_t* remaining_ms);
// Clears an expired notice and puts the window title back; 1 when it did.
int runner_state_notice_expire(uint32_t now_ms);

// Stream forms of the file's parts.
int duravur_state_crc32_file(FILE* file, uint64_t n, uint32_t* crc);
int host_machine_write(FILE* file, HostStateHeader* header);
int host_machine_read(FILE* file);
int glue_save_state(FILE* file);
int glue_load_state(FILE* file);

// Standard CRC-32 of the ROM image the machine runs (1 MiB).
uint32_t duravur_state_rom_crc32();
