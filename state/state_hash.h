// Machine-state hashes for automated comparisons between runs of one build:
// FNV-1a 64 over the emulated machine in ten components, and over the
// visible picture.
#pragma once

#include <cstdint>

// Components of cosim_state_hash, each FNV-1a 64 from 0x14650FB0739D0383.
struct StateHashParts {
  uint64_t cpu;          // D0-D7, A0-A7, SR, USP (not PC)
  uint64_t sched;        // audio cycle counter, stamp rebase, latched interrupts, master clock, Z80 line carry
  uint64_t ram;          // work RAM
  uint64_t z80;          // main Z80 registers, flags, interrupt state
  uint64_t z80_ram;      // main Z80 RAM
  uint64_t bus;          // Z80 control, pads and I/O, cartridge-RAM window and its bytes
  uint64_t vdp;          // VRAM, CRAM, VSRAM, registers, port state
  uint64_t ym;           // YM2612 slot 0: core state, clock remainder, filter
  uint64_t psg;          // PSG slot 0: head and clock remainder
  uint64_t chip_writes;  // pending chip writes
};
static_assert(sizeof(StateHashParts) == 80);

// Folds the 8 bytes of v into h, low byte first.
uint64_t cosim_fnv_u64(uint64_t h, uint64_t v);
// The state hash; parts may be null. Initialises YM2612 / PSG slot 0 when they
// never were, so that the hash sees a defined chip.
uint64_t cosim_state_hash(StateHashParts* parts);

// FNV-1a 64 (standard start) over `height` rows of `width` ARGB pixels, rows
// `stride` pixels apart, as stored in memory.
uint64_t framebuf_hash(const uint32_t* pixels, int stride, int width, int height);

// Where framebuf_active_hash finds the runner's presented frame buffer; the
// runner installs it. Without it the hash is that of an empty picture.
struct FramebufView {
  const uint32_t* pixels;
  int stride;  // pixels
  int width;
  int height;
};
extern FramebufView (*g_framebuf_active_view)();
uint64_t framebuf_active_hash();
