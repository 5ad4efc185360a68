// One restore of the emulated machine for both state formats: machine
// snapshots ("GRB2" blobs) and save-state slot files ("GRHOST2") carry the
// same parts, and both loaders check and install them here.
//
// Each part has a check that changes nothing and an apply for bytes that
// passed the check. Checks bound every loaded value that later drives a loop,
// an index or a size (line-slice carries, stall cycles, clock remainders,
// cartridge-RAM window, bank registers).
//
// Parts (little-endian):
//   machine   98,880: the machine record (host pointers as zero) then
//             g_snd_frame (u64), the layout machine_load_state reads
//   YM2612    the chip state (state/snapshot.h) and slot 0's 20-byte tail:
//             u32 clock remainder, filter_x[2], filter_y[2] (i32 each)
//   PSG       52: slot 0's 48-byte head and its u32 clock remainder
//   glue      94: g_cpu, g_frame_count (u64), g_cycle_accumulator,
//             g_vblank_threshold (u32), latched vertical and horizontal
//             interrupt (u8 1/0 each)
//
// Main thread only, between guest frames.
#pragma once

#include <cstddef>
#include <cstdint>

struct YmChip;

inline constexpr size_t kRestoreMachineSize = 98880;
inline constexpr size_t kRestoreYmTailSize = 20;
inline constexpr size_t kRestorePsgSize = 52;
inline constexpr size_t kRestoreGlueSize = 94;

// Machine part. The check covers the record (98,872 bytes) only: the
// cartridge-RAM window inside its buffer, bank registers, interrupt modes,
// line-slice carries of both Z80s, colour and scroll words inside their
// masks, flag bytes 0/1.
int duravur_machine_record_valid(const void* record, size_t len);
// Installs a machine part through machine_load_state (host pointers
// re-installed from live values, colour cache rebuilt). 1 when installed.
int duravur_restore_machine(const uint8_t* part);
// g_machine into out (98,872 bytes) with every host pointer written as zero.
void duravur_machine_record_store(void* out);

// The 68000 stall cycles a stored machine may still owe (a stored stall
// outside 0..this is refused).
inline constexpr int32_t kRestoreMaxPendingStall = 1 << 24;
int duravur_restore_stall_valid(uint32_t stored);

// YM2612 part: chip state of len bytes and slot 0's tail.
// A YM2612 slot's tail: u32 clock remainder below one frame's master clocks,
// filter values inside 16 bits.
void duravur_ym_tail_store(const YmChip& chip, uint8_t* out);
int duravur_ym_tail_valid(const uint8_t* tail);
void duravur_ym_tail_apply(YmChip& chip, const uint8_t* tail);
int duravur_restore_fm_check(const uint8_t* chip_state, size_t len, const uint8_t* tail);
// Slot 0's sample buffers are the caller's.
int duravur_restore_fm(const uint8_t* chip_state, size_t len, const uint8_t* tail);

// PSG part. Slot 0's sample buffers are the caller's.
void duravur_psg_part_store(uint8_t* out);
int duravur_restore_psg_check(const uint8_t* part);
void duravur_restore_psg(const uint8_t* part);

// Glue part (slot files).
void duravur_glue_store(uint8_t* out);
void duravur_restore_glue(const uint8_t* part);
