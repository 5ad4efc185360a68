// VDP ports: the two-word command protocol, register writes, data-port reads
// and writes, the three DMA kinds with the 68000 stall they cost, the status
// word and the HV counter. Called by the bus for $C00000-$C0000F.
#include "runtime/vdp.h"

#include "runtime/bus.h"
#include "runtime/cpu.h"

#include <algorithm>
#include <cstring>

// Turns port words into register, memory and DMA effects. Two command words build an address and
// an access code, which the data port then uses, stepping the address by register 15. A 68000
// transfer or a copy runs to its end inside the second command word, while a fill waits for the
// next data write. Transfer stalls gather in this variable until gvdp_apply_stall moves them to
// the cycle counters. The line stepping sets the blanking and interrupt flags that the status word
// reports.
int32_t g_pending_68k_stall;

namespace {

// Access codes (code & $F) seen by the data port.
constexpr uint8_t kCodeCramWrite = 3;
constexpr uint8_t kCodeVsramWrite = 5;
constexpr uint8_t kCodeVsramRead = 4;
constexpr uint8_t kCodeCramRead = 8;
constexpr uint8_t kCodeDma = 0x20;  // CD5

inline uint32_t dma_length(const DuravurVdp* v) {
  uint32_t n = uint32_t(v->reg[19]) | uint32_t(v->reg[20]) << 8;
  return n ? n : 65536u;
}

// A word lands on the even byte pair; an odd address stores it byte-swapped.
inline void vram_store_word(DuravurVdp* v, uint16_t a, uint16_t w) {
  const uint8_t hi = uint8_t(w >> 8), lo = uint8_t(w);
  if ((a & 1) == 0) {
    v->vram[a] = hi;
    v->vram[a + 1] = lo;
  } else {
    v->vram[a - 1] = lo;
    v->vram[a] = hi;
  }
}

// Store of one word at the current address by the access code: CRAM (with
// the colour callback), VSRAM below $50, anything else VRAM.
inline void store_by_code(DuravurVdp* v, uint16_t w) {
  switch (v->code & 0xF) {
    case kCodeCramWrite: {
      // Colour memory repeats every 128 bytes: address $0082 gives word $41, masked to index 1.
      const int index = (v->addr >> 1) & 0x3F;
      const uint16_t colour = w & kVdpCramMask;
      v->cram[index] = colour;
      if (v->on_cram_write) v->on_cram_write(v->on_cram_write_ctx, index, colour);
      break;
    }
    case kCodeVsramWrite:
      // A word beyond the limit is dropped, but the callers still step the address past it.
      if (v->addr <= kVdpVsramLimit) v->vsram[v->addr >> 1] = w & kVdpVsramMask;
      break;
    default:
      vram_store_word(v, v->addr, w);
      break;
  }
}

void dma_68k(DuravurVdp* v) {
  // The registers hold a word address, so each part is shifted one bit further: $7F, $80, $00 in
  // registers 23, 22, 21 give $FF0000.
  uint32_t source = (uint32_t(v->reg[23] & 0x7F) << 17) | (uint32_t(v->reg[22]) << 9) | (uint32_t(v->reg[21]) << 1);
  const uint32_t length = dma_length(v);
  v->dma_busy = 1;
  // Without a reader the transfer ends here, with no stall charged and the address unchanged.
  if (!v->dma_read) {
    v->dma_busy = 0;
    return;
  }
  const bool h40 = (v->reg[12] & kVdpReg12H40) != 0;
  const bool active = (v->reg[1] & kVdpReg1DisplayEnable) && !v->vblank;
  const uint32_t per_line = active ? (h40 ? kVdpDmaWordsActiveH40 : kVdpDmaWordsActiveH32)
                                   : (h40 ? kVdpDmaWordsBlankH40 : kVdpDmaWordsBlankH32);
  // Multiplying before dividing keeps part lines: 9 words at 18 per line cost half a line's
  // cycles.
  g_pending_68k_stall = int32_t(uint32_t(g_pending_68k_stall) + length * kCpuCyclesPerLine / per_line);

  const VdpDmaReadFn read = v->dma_read;
  void* ctx = v->dma_read_ctx;
  const uint16_t step = v->reg[15];
  // Must name the same codes as store_by_code, or the direct paths below would put colour or
  // scroll words into VRAM.
  const bool to_vram = (v->code & 0xF) != kCodeCramWrite && (v->code & 0xF) != kCodeVsramWrite;
  for (uint32_t k = 0; k < length;) {
    // The source wraps within its 128 KiB block: a run ends at the block's end.
    const uint32_t run = std::min(length - k, (0x20000 - (source & 0x1FFFF)) >> 1);
    // Direct access stands in for the standard bus reader only; another reader is called for every
    // word.
    const uint8_t* p = read == vdp_bus_read ? gbus_plain_span(source, run * 2) : nullptr;
    if (p && to_vram && step == 2 && (v->addr & 1) == 0 && v->addr + 2 * run <= sizeof v->vram) {
      // Consecutive words from an even address: VRAM holds them in the same byte order.
      std::memcpy(&v->vram[v->addr], p, 2 * run);
      // A run ending exactly at the end of VRAM wraps the address to 0.
      v->addr = uint16_t(v->addr + 2 * run);
    } else if (p && to_vram) {
      // Plain work RAM or ROM into VRAM: the words straight from their bytes.
      uint16_t addr = v->addr;
      for (uint32_t i = 0; i < run; ++i, addr = uint16_t(addr + step))
        vram_store_word(v, addr, uint16_t(p[2 * i] << 8 | p[2 * i + 1]));
      v->addr = addr;
    } else if (p) {
      // Colours go through store_by_code so that the colour callback runs for each one.
      for (uint32_t i = 0; i < run; ++i) {
        store_by_code(v, uint16_t(p[2 * i] << 8 | p[2 * i + 1]));
        v->addr = uint16_t(v->addr + step);
      }
    } else {
      for (uint32_t i = 0; i < run; ++i) {
        store_by_code(v, read(ctx, (source & 0xFE0000) | ((source + 2 * i) & 0x1FFFF)));
        v->addr = uint16_t(v->addr + step);
      }
    }
    // Only the low 17 bits advance. From $03FFFC the run is 2 words, and the next one starts at
    // $020000.
    source = (source & 0xFE0000) | ((source + 2 * run) & 0x1FFFF);
    k += run;
  }
  v->dma_busy = 0;
}

void dma_copy(DuravurVdp* v) {
  const uint32_t n = dma_length(v);
  const uint16_t step = v->reg[15];
  uint16_t src = uint16_t(v->reg[21] | v->reg[22] << 8);
  const uint16_t start = v->addr;
  uint16_t dst = start;
  // Bytes move one at a time in rising source order, so an overlapping copy rereads bytes it has
  // just written; a block move would give another result.
  for (uint32_t k = 0; k < n; ++k) {
    v->vram[dst] = v->vram[src];
    src = uint16_t(src + 1);
    dst = uint16_t(dst + step);
  }
  v->addr = uint16_t(start + step * n);
  v->dma_busy = 0;
}

void fill(DuravurVdp* v, uint16_t w) {
  // The full word is stored first, then n copies of its high byte, each at the stepped address
  // with bit 0 flipped. From address 0 with step 1, length 3 and word $1234, VRAM holds 12 34 12
  // 12 and the address ends at 4.
  vram_store_word(v, v->addr, w);
  const uint32_t n = dma_length(v);
  const uint32_t step = v->reg[15];
  const uint8_t hi = uint8_t(w >> 8);
  const uint32_t base = v->addr;
  for (uint32_t k = 1; k <= n; ++k) v->vram[((base + k * step) ^ 1) & 0xFFFF] = hi;
  v->addr = uint16_t(base + step * (n + 1));
  v->fill_pending = 0;
}

inline uint16_t status_word(const DuravurVdp* v) {
  return uint16_t(0x3600 | (v->vint_pending ? 0x80 : 0) | (v->sprite_overflow ? 0x40 : 0) | (v->collision ? 0x20 : 0) |
                  (v->vblank ? 0x08 : 0) | (v->hblank_toggle ? 0x04 : 0) | (v->dma_busy ? 0x02 : 0));
}

inline uint16_t data_word(const DuravurVdp* v) {
  switch (v->code & 0xF) {
    case kCodeVsramRead:
      return v->addr > kVdpVsramLimit ? 0 : v->vsram[v->addr >> 1];
    case kCodeCramRead:
      return v->cram[(v->addr >> 1) & 0x3F];
    default:
      // An odd address reads the word that contains it: address 5 gives bytes 4 and 5.
      return uint16_t(v->vram[v->addr & 0xFFFE] << 8 | v->vram[v->addr | 1]);
  }
}

}  // namespace

void gvdp_command_word(DuravurVdp* v, uint16_t w) {
  if (!v->cmd_pending) {
    v->cmd_pending = 1;
    // The low 14 address bits and low two code bits change at once, before the second word
    // arrives.
    v->addr = uint16_t((v->addr & 0xC000) | (w & 0x3FFF));
    v->code = uint8_t((v->code & 0x3C) | (w >> 14));
    return;
  }
  v->cmd_pending = 0;
  // The second word supplies the top two address bits and code bits 2-5. Words $4000 and $0003
  // give address $C000 with code 1; bit 7 of this word becomes the DMA bit.
  v->addr = uint16_t((v->addr & 0x3FFF) | ((w & 3) << 14));
  v->code = uint8_t((v->code & 3) | ((w >> 2) & 0x3C));
  if ((v->code & kCodeDma) && (v->reg[1] & kVdpReg1DmaEnable)) {
    const uint8_t kind = v->reg[23] & 0xC0;
    if ((kind & 0x80) == 0)
      dma_68k(v);
    else if (kind == 0xC0)
      dma_copy(v);
    else
      v->fill_pending = 1;
  }
}

void gvdp_data_write(DuravurVdp* v, uint16_t w) {
  // A data access abandons a half-written command, so the next control word counts as a first word
  // again.
  v->cmd_pending = 0;
  if (v->fill_pending) {
    fill(v, w);
    return;
  }
  store_by_code(v, w);
  v->addr = uint16_t(v->addr + v->reg[15]);
}

uint16_t gvdp_data_read(DuravurVdp* v) {
  v->cmd_pending = 0;
  const uint16_t w = data_word(v);
  v->addr = uint16_t(v->addr + v->reg[15]);
  return w;
}

uint16_t gvdp_status_read(DuravurVdp* v) {
  // The word is built before the flags change, so this read still reports the interrupt it clears.
  const uint16_t w = status_word(v);
  v->cmd_pending = 0;
  v->vint_pending = 0;
  v->hblank_toggle = v->hblank_toggle ? 0 : 1;
  return w;
}

uint16_t gvdp_hv_read(const DuravurVdp* v) {
  return uint16_t((v->vcounter & 0xFF) << 8 | (v->hblank_toggle ? 0 : 0x80));
}

uint16_t gvdp_data_peek(const DuravurVdp* v) { return data_word(v); }

uint16_t gvdp_status_peek(const DuravurVdp* v) { return status_word(v); }

void gvdp_apply_stall() {
  const uint32_t stall = uint32_t(g_pending_68k_stall);
  g_audio_cycle_counter += stall;
  if (g_native_register_budget.active && !g_native_register_budget.in_irq) s_main_cpu_stalls += stall;
  g_pending_68k_stall = 0;
}

void gvdp_reset_ports(DuravurVdp* v) {
  v->cmd_pending = 0;
  v->code = 0;
  v->addr = 0;
  v->reserved = 0;
  v->hblank_toggle = 0;
  v->dma_busy = 0;
  v->sprite_overflow = 0;
  v->collision = 0;
  v->vint_pending = 0;
  v->hint_counter = 0;
  v->vcounter = 0;
  v->fill_pending = 0;
  v->reg[15] = 2;
  g_pending_68k_stall = 0;
}

uint32_t gvdp_active_height(const DuravurVdp* v) { return (v->reg[1] & 0x08) ? 240u : 224u; }

uint32_t gvdp_begin_line(DuravurVdp* v, uint32_t line) {
  const uint32_t active = gvdp_active_height(v);
  uint32_t due = 0;
  v->vcounter = uint16_t(line);
  if (line < active) {
    if (v->hint_counter == 0) {
      v->hint_counter = v->reg[10];
      if (v->reg[0] & 0x10) due |= GVDP_LINE_HINT;
    } else {
      v->hint_counter = uint16_t(v->hint_counter - 1);
    }
    if (line == 0) v->vblank = 0;
  } else {
    v->hint_counter = v->reg[10];
    // An exact match, so the driver must pass this line or blanking does not start. The pending
    // flag is set even when register 1 disables the interrupt.
    if (line == active) {
      v->vblank = 1;
      v->vint_pending = 1;
      if (v->reg[1] & 0x20) due |= GVDP_LINE_VINT;
    }
  }
  return due;
}
