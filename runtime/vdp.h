// The video display processor: its memories and registers, and everything the
// 68000 does to them through the ports at $C00000-$C0000F (command protocol,
// data port, DMA, status, HV counter). The port logic runs inside the bus
// (runtime/bus.cpp); the frame driver owns the line counter, blanking and
// interrupt flags; the scanline renderer reads the memories and sets the
// sprite flags.
//
// Port map (A = 24-bit address):
//   $C00000-$C00003  data port      read: VRAM/CRAM/VSRAM word   write: store, advance
//   $C00004-$C00007  control port   read: status word            write: register / command
//   $C00008-$C0000F  HV counter     read: line << 8 | $80 outside H-blank
//
// Registers used by the ports:
//   1  bit 4 DMA enable, bit 6 display enable
//   12 bit 0 H40 mode
//   15 address increment
//   19/20 DMA length low/high (0 = 65,536)
//   21/22 DMA source bits 1-8 / 9-16 (copy: source address low/high)
//   23 bits 0-6 DMA source bits 17-23; bits 6-7 DMA kind (0x: 68000, 10: fill, 11: copy)
#pragma once

#include <cstddef>
#include <cstdint>

typedef uint16_t (*VdpDmaReadFn)(void* ctx, uint32_t address);
typedef void (*VdpCramWriteFn)(void* ctx, int index, uint16_t colour);

// Saved byte for byte as the first member of DuravurMachine: the layout is a
// stored format. Multi-byte fields are host little-endian.
struct DuravurVdp {
  uint8_t vram[65536];        // 0      guest byte order (even address = high byte)
  uint16_t cram[64];          // 65536  masked to $0EEE
  uint16_t vsram[40];         // 65664  masked to $03FF
  uint8_t reg[24];            // 65744  registers 0-23
  uint8_t cmd_pending;        // 65768  first command word written, second awaited
  uint8_t code;               // 65769  CD0-CD5 in bits 0-5
  uint16_t addr;              // 65770  access address
  uint8_t reserved;           // 65772  always 0
  uint8_t vblank;             // 65773  in vertical blanking (frame driver)
  uint8_t hblank_toggle;      // 65774  H-blank bit of the status word; flips on every status read
  uint8_t dma_busy;           // 65775  set while a 68000-to-VDP DMA runs
  uint8_t sprite_overflow;    // 65776  renderer: too many sprites on a line
  uint8_t collision;          // 65777  renderer: sprite collision
  uint8_t vint_pending;       // 65778  vertical interrupt since the last status read
  uint8_t pad0_;              // 65779
  uint16_t hint_counter;      // 65780  horizontal-interrupt counter (frame driver)
  uint16_t vcounter;          // 65782  current line
  uint8_t fill_pending;       // 65784  a VRAM fill runs on the next data-port write
  uint8_t pad1_[7];           // 65785
  VdpDmaReadFn dma_read;      // 65792  host pointer: vdp_bus_read (stored as 0)
  void* dma_read_ctx;         // 65800
  VdpCramWriteFn on_cram_write;  // 65808  host pointer: the renderer's colour callback
  void* on_cram_write_ctx;    // 65816
};
static_assert(sizeof(DuravurVdp) == 65824);
static_assert(offsetof(DuravurVdp, cram) == 65536);
static_assert(offsetof(DuravurVdp, vsram) == 65664);
static_assert(offsetof(DuravurVdp, reg) == 65744);
static_assert(offsetof(DuravurVdp, cmd_pending) == 65768);
static_assert(offsetof(DuravurVdp, code) == 65769);
static_assert(offsetof(DuravurVdp, addr) == 65770);
static_assert(offsetof(DuravurVdp, reserved) == 65772);
static_assert(offsetof(DuravurVdp, vblank) == 65773);
static_assert(offsetof(DuravurVdp, hblank_toggle) == 65774);
static_assert(offsetof(DuravurVdp, dma_busy) == 65775);
static_assert(offsetof(DuravurVdp, sprite_overflow) == 65776);
static_assert(offsetof(DuravurVdp, collision) == 65777);
static_assert(offsetof(DuravurVdp, vint_pending) == 65778);
static_assert(offsetof(DuravurVdp, hint_counter) == 65780);
static_assert(offsetof(DuravurVdp, vcounter) == 65782);
static_assert(offsetof(DuravurVdp, fill_pending) == 65784);
static_assert(offsetof(DuravurVdp, dma_read) == 65792);
static_assert(offsetof(DuravurVdp, dma_read_ctx) == 65800);
static_assert(offsetof(DuravurVdp, on_cram_write) == 65808);
static_assert(offsetof(DuravurVdp, on_cram_write_ctx) == 65816);

// Register fields.
inline constexpr uint8_t kVdpReg1DmaEnable = 0x10;
inline constexpr uint8_t kVdpReg1DisplayEnable = 0x40;
inline constexpr uint8_t kVdpReg12H40 = 0x01;
inline constexpr uint16_t kVdpCramMask = 0x0EEE;
inline constexpr uint16_t kVdpVsramMask = 0x03FF;
inline constexpr uint16_t kVdpVsramLimit = 0x4F;  // highest VSRAM byte address accepted

// DMA transfer rates (words per line) for the 68000 stall charge.
inline constexpr uint32_t kVdpDmaWordsActiveH40 = 18;
inline constexpr uint32_t kVdpDmaWordsActiveH32 = 16;
inline constexpr uint32_t kVdpDmaWordsBlankH40 = 205;
inline constexpr uint32_t kVdpDmaWordsBlankH32 = 166;

// Stall cycles of the 68000-to-VDP DMA just started, charged after the port
// write that started it (part of the "machine" snapshot section).
extern int32_t g_pending_68k_stall;
// Stall cycles charged while the game ran under its line budget outside an
// interrupt handler (already counted in g_audio_cycle_counter). Owned by the
// scheduler (runtime/glue.cpp), which clears it at every budget check and
// stores it at offset 84 of "sched".
extern uint32_t s_main_cpu_stalls;

// Port operations (called by the bus with A & $1F already decoded).
// A control word: a register write (inline: the busiest port word) or a
// command word (gvdp_command_word).
void gvdp_command_word(DuravurVdp* vdp, uint16_t word);
inline void gvdp_control_write(DuravurVdp* v, uint16_t w) {
  if (!v->cmd_pending && (w & 0xC000) == 0x8000) {
    const unsigned n = (w >> 8) & 0x1F;
    if (n < sizeof v->reg) v->reg[n] = uint8_t(w);
    v->code = 0;
    return;
  }
  gvdp_command_word(v, w);
}
void gvdp_data_write(DuravurVdp* vdp, uint16_t word);
uint16_t gvdp_data_read(DuravurVdp* vdp);
uint16_t gvdp_status_read(DuravurVdp* vdp);
uint16_t gvdp_hv_read(const DuravurVdp* vdp);
// Side-effect-free forms for gbus_peek16.
uint16_t gvdp_data_peek(const DuravurVdp* vdp);
uint16_t gvdp_status_peek(const DuravurVdp* vdp);
// Charges a pending DMA stall to the cycle counters; run after every word
// write to $C00000-$C0000F.
void gvdp_apply_stall();
inline void gvdp_charge_stall() {
  if (g_pending_68k_stall != 0) gvdp_apply_stall();
}

// Port-side reset: clears the command state, fill, DMA and interrupt flags,
// the pending stall, and sets register 15 (auto-increment) to 2. Memories and
// other registers are left as they are.
void gvdp_reset_ports(DuravurVdp* vdp);

// Line counters for the frame driver: sets vcounter, counts the horizontal
// interrupt counter down and sets the blanking/interrupt flags for line L.
// Returns a bit set: bit 0 = a horizontal interrupt is due after this line,
// bit 1 = the vertical interrupt starts on this line (register 1 bit 5 set).
enum : uint32_t { GVDP_LINE_HINT = 1u, GVDP_LINE_VINT = 2u };
uint32_t gvdp_begin_line(DuravurVdp* vdp, uint32_t line);
// Active height by the current register 1 bit 3: 240 (V30) or 224.
uint32_t gvdp_active_height(const DuravurVdp* vdp);
