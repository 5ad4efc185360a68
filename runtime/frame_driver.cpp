// The frame driver: one video frame of 262 lines. The order of the steps
// within a line is what the game's timing, its Z80 polling and its raster
// effects depend on.
#include <cstdlib>

#include "runtime/fiber.h"
#include "runtime/frame.h"
#include "runtime/glue.h"
#include "runtime/machine.h"
#include "runtime/vdp_capture.h"
#include "runtime/vdp_render.h"
#include "runtime/z80.h"

extern uint32_t g_second_z80;

namespace {

alignas(64) uint8_t s_index_row[kGvdpMaxRow];
alignas(64) uint32_t s_argb_row[kGvdpMaxRow];
CapturedRow s_capture;

const uint32_t* native_row_fetch_cb(void* row) { return native_row_fetch(static_cast<NativeRow*>(row)); }

// Runs one Z80 for the line's 228 cycles; the overshoot is carried into the
// next line.
// A pending reset edge resets the Z80: pc 0, interrupt mode 0, int_data $FF,
// no EI delay, interrupt state cleared.
void reset_z80(Z80Cpu* z, uint8_t* reset_edge) {
  if (!*reset_edge) return;
  *reset_edge = 0;
  z80_reset(z);
  z->iff_delay = 0;
  z->state &= uint8_t(~(Z80_STATE_IFF1 | Z80_STATE_IFF2 | Z80_STATE_HALTED | Z80_STATE_INT_REQ | Z80_STATE_NMI_REQ));
}

// True while every step is a halted NOP that changes nothing but cycles and
// r: halted, no EI delay, no NMI and no maskable interrupt it would take.
// Nothing inside a line slice can change that, since such a step neither
// reads nor writes.
inline bool z80_idle_halted(const Z80Cpu* z) {
  if (!(z->state & Z80_STATE_HALTED) || z->iff_delay || (z->state & Z80_STATE_NMI_REQ)) return false;
  return (z->state & (Z80_STATE_INT_REQ | Z80_STATE_IFF1)) != (Z80_STATE_INT_REQ | Z80_STATE_IFF1);
}

void run_z80_slice(Z80Cpu* z, uint8_t* reset_edge) {
  reset_z80(z, reset_edge);
  int32_t t = z->line_cycle_carry;
  if (t < int32_t(kZ80CyclesPerLine) && z80_idle_halted(z)) {
    // The rest of the line in one go: the steps z80_step would run, each
    // the NOP's T-states and one r count, and the stamp offset of the last.
    const int32_t step = k_z80_cyc_00[0x00];
    const int32_t n = (int32_t(kZ80CyclesPerLine) - t + step - 1) / step;
    t += (n - 1) * step;
    s_z80_off = uint32_t(t) * 15u;
    t += step;
    z->cycles += uint64_t(n) * uint64_t(step);
    z->r = uint8_t((z->r & 0x80) | ((z->r + uint32_t(n)) & 0x7F));
  }
  while (t < int32_t(kZ80CyclesPerLine)) {
    s_z80_off = uint32_t(t) * 15u;
    uint64_t before = z->cycles;
    z80_step(z);
    t += int32_t(z->cycles - before);
  }
  z->line_cycle_carry = t - int32_t(kZ80CyclesPerLine);
}

void run_game_time(uint8_t reg0) {
  if (!s_game_running) return;
  if (!s_state_parked && !s_game_yielded_vblank) {
    uint32_t slice = glue_line_slice();
    if (slice) glue_run_slice(slice);
  }
  glue_deliver_latched(reg0);
}

void deliver_row(DuravurMachine* m, int r, int width, RowSinkFn row_sink, void* sink_ctx, const RasterHooks* raster,
                 void* raster_ctx, const IndexedRowSink* indexed) {
  DuravurVdp* vdp = &m->vdp;
  NativeRow row{m, r, 0, 0, 0, s_index_row, s_argb_row, nullptr};
  const bool display = (vdp->reg[1] & 0x40) != 0;
  if (!row_sink) {
    if (display) sprite_render_line(vdp, r, width, 0);
    return;
  }
  if (raster && raster->decide) {
    int d = raster->decide(raster_ctx);
    if (d) {
      if (d & 2) {
        if (capture_scanline(vdp, r, &s_capture)) {
          row.captured = &s_capture;
        } else {
          native_row_prepare(&row);
          native_row_fetch(&row);
        }
      } else if (display) {
        sprite_render_line(vdp, r, width, 0);
      }
      if (raster->emit) raster->emit(raster_ctx, m, r, width, native_row_fetch_cb, &row, row.captured);
      return;
    }
  }
  if (indexed && indexed->indexed_row) {
    native_row_prepare(&row);
    if (!indexed->accepts || indexed->accepts(indexed->user, r, row.width)) {
      indexed->indexed_row(indexed->user, r, row.index_row, row.width, gvdp_cram_argb());
      return;
    }
  }
  const uint32_t* argb = native_row_fetch(&row);
  row_sink(sink_ctx, r, argb, row.width, argb);
}

// The rows of display line L: one, or two in interlace mode 3.
void deliver_line_rows(DuravurMachine* m, int L, RowSinkFn row_sink, void* sink_ctx, const RasterHooks* raster,
                       void* raster_ctx, const IndexedRowSink* indexed) {
  const DuravurVdp* vdp = &m->vdp;
  const int i = ((vdp->reg[12] & 0x06) == 0x06) ? 1 : 0;
  const int width = (vdp->reg[12] & 0x01) ? 320 : 256;
  for (int r = L << i; r <= (L << i) + i; ++r)
    deliver_row(m, r, width, row_sink, sink_ctx, raster, raster_ctx, indexed);
}

// The indexed sink behind the indexed adapter, and the context its raster
// hooks take.
const IndexedRowSink* indexed_sink_of(RowSinkFn row_sink, void* sink_ctx, void** raster_ctx) {
  *raster_ctx = sink_ctx;
  if (row_sink != duravur_indexed_sink_adapter || !sink_ctx) return nullptr;
  const IndexedRowSink* indexed = static_cast<const IndexedRowSink*>(sink_ctx);
  *raster_ctx = indexed->user;
  return indexed;
}

}  // namespace

void machine_draw_rows(RowSinkFn row_sink, void* sink_ctx, const RasterHooks* raster) {
  DuravurMachine* m = &g_machine;
  void* raster_ctx = nullptr;
  const IndexedRowSink* indexed = indexed_sink_of(row_sink, sink_ctx, &raster_ctx);
  // The sprite pass sets these as it draws; they are the machine's, which
  // this drawing leaves as it found it.
  const uint8_t overflow = m->vdp.sprite_overflow, collision = m->vdp.collision;
  const int draw_height = (m->vdp.reg[1] & 0x08) ? 240 : 224;
  for (int L = 0; L < draw_height; ++L) deliver_line_rows(m, L, row_sink, sink_ctx, raster, raster_ctx, indexed);
  m->vdp.sprite_overflow = overflow;
  m->vdp.collision = collision;
}

void machine_run_frame_ex(RowSinkFn row_sink, void* sink_ctx, const RasterHooks* raster) {
  DuravurMachine* m = &g_machine;
  DuravurVdp* vdp = &m->vdp;
  DuravurBus* bus = &m->bus;
  void* raster_ctx = nullptr;
  const IndexedRowSink* indexed = indexed_sink_of(row_sink, sink_ctx, &raster_ctx);
  const int draw_height = (vdp->reg[1] & 0x08) ? 240 : 224;

  for (int L = 0; L < int(kLinesPerFrame); ++L) {
    // 1. Counters and flags.
    const uint32_t due = gvdp_begin_line(vdp, uint32_t(L));
    const bool h = (due & GVDP_LINE_HINT) != 0, v = (due & GVDP_LINE_VINT) != 0;
    // 2. Stamps of the line.
    g_snd_line = uint32_t(L);
    s_line_base = uint32_t(L) * kMasterPerLine;
    s_z80_off = 0;
    // 3-4. The game's time and the latched interrupts.
    run_game_time(vdp->reg[0]);
    // 5. Main Z80.
    if (bus->z80_reset && !bus->z80_busreq) run_z80_slice(&m->z80[0], &bus->z80_reset_edge);
    // 6. Second Z80.
    Z80Cpu* zb = &m->z80[1];
    if (zb->enabled != (g_second_z80 ? 1 : 0)) {
      zb->enabled = g_second_z80 ? 1 : 0;
      bus->z80b_busreq = bus->z80b_reset = bus->z80b_reset_edge = 0;
      uint8_t edge = 1;
      reset_z80(zb, &edge);
    } else if (zb->enabled && bus->z80b_reset && !bus->z80b_busreq) {
      run_z80_slice(zb, &bus->z80b_reset_edge);
    }
    // 7. The vertical interrupt.
    if (v) {
      z80_request_interrupt(&m->z80[0]);
      if (g_second_z80) z80_request_interrupt(zb);
      if (s_game_running) glue_raise_vint();
    }
    // 8. Rows.
    if (L < draw_height) deliver_line_rows(m, L, row_sink, sink_ctx, raster, raster_ctx, indexed);
    // 9. The horizontal interrupt.
    if (h && s_game_running) glue_raise_hint();
    // 10. The clock.
    m->master_clock += kMasterPerLine;
  }
  g_snd_frame += 1;
}
