// The simulation step: one frame of input, the frame driver between the game
// layer's hooks, the frame's sound, and the end-of-frame settle.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/frame.h"
#include "runtime/frame_audio.h"
#include "runtime/game_record.h"
#include "runtime/glue.h"
#include "runtime/host_file.h"
#include "runtime/m68k_access.h"
#include "runtime/machine.h"
#include "runtime/vdp_render.h"

// Advances the game by one frame in a fixed order: input, pads, raster, sound, log, counters,
// settle. The step works on its own copy of the input and publishes it as the current input before
// the game hooks run. A refusal by replay_begin or post_drain returns 0 before either frame
// counter moves. The same code restores a saved machine image, keeping the live callbacks and
// refreshing the colours derived from it.
uint64_t g_sim_frame_tick;
SimServices g_sim_services;

namespace {

SimInput s_current_input;
const FrameHooks kNoHooks = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
FILE* s_frame_log;
bool s_frame_log_opened;

uint16_t ram16(uint32_t a) { return uint16_t(g_ram[a & 0xFFFF] << 8 | g_ram[(a + 1) & 0xFFFF]); }
uint32_t ram32(uint32_t a) { return uint32_t(ram16(a)) << 16 | ram16(a + 2); }

void frame_log_line() {
  // The flag goes up before the lookup, so an unset variable or a failed open is not retried on
  // later frames.
  if (!s_frame_log_opened) {
    s_frame_log_opened = true;
    const char* path = std::getenv("DURAVUR_FRAME_LOG");
    if (path && *path) s_frame_log = duravur_open_trace_file(path, "w");
  }
  if (!s_frame_log || g_frame_count >= 10000) return;
  std::fprintf(s_frame_log, "F%03llu mode=%02X vbl=%02X cnt=%04X scrl=%04X plc=%04X fcnt=%08X obj0=%02X/%02X\n",
               (unsigned long long)g_frame_count, g_ram[0], g_ram[0], ram16(0xFFF628), ram16(0xFFF700),
               ram16(0xFFF680), ram32(0xFF01C6), g_ram[0], g_ram[1]);
  std::fflush(s_frame_log);
}

}  // namespace

const SimInput* duravur_current_input() { return &s_current_input; }
void duravur_set_current_input(const SimInput* input) { s_current_input = *input; }

int duravur_sim_step(const SimInput* input, SimAudioOut* audio, const FrameHooks* hooks) {
  SimInput copy = *input;
  if (!hooks) hooks = &kNoHooks;
  if (g_sim_services.replay_begin && !g_sim_services.replay_begin(&copy)) return 0;
  s_current_input = copy;
  if (g_game_spec.frame_pre) g_game_spec.frame_pre();

  gbus_pads_frame(&g_machine.bus, &copy);
  g_hybrid_cycle_counter = 0;
  if (hooks->pre_raster) hooks->pre_raster(hooks->ctx);
  s_spin_addr = s_spin_count = 0;
  s_z80poll_last_addr = s_z80poll_streak = 0;

  machine_run_frame_ex(hooks->row_sink, hooks->sink_ctx, hooks->raster);
  audio_frame_step(audio);

  // The raster and sound have already run here, so a zero result keeps their effects but skips the
  // settle and frame_post.
  if (hooks->post_drain && !hooks->post_drain(hooks->ctx)) return 0;
  g_hybrid_cycle_counter = 0;
  frame_log_line();
  // Counted after the log line, which therefore carries the number of the frame just run.
  g_frame_count += 1;
  if (g_sim_services.evidence_frame) g_sim_services.evidence_frame();
  glue_frame_settle();
  if (g_game_spec.frame_post) g_game_spec.frame_post();
  g_sim_frame_tick += 1;
  if (g_sim_services.replay_end_frame) g_sim_services.replay_end_frame();
  return 1;
}

int machine_load_state(FILE* file) {
  if (g_sim_services.hd_capture_drop) g_sim_services.hd_capture_drop();
  // The whole part is read before anything changes: a short read leaves the
  // machine as it was.
  static DuravurMachine s_in;
  uint8_t b[8];
  if (!file || std::fread(&s_in, sizeof s_in, 1, file) != 1 || std::fread(b, 1, 8, file) != 8) return 0;
  uint64_t f = 0;
  // Stored low byte first, so the loop starts at b[7]: bytes 01 02 followed by zeros give $0201,
  // or 513.
  for (int i = 7; i >= 0; --i) f = f << 8 | b[i];
  DuravurVdp& v = g_machine.vdp;
  // These pointers live inside g_machine, so the copy below overwrites them with whatever the file
  // holds.
  const VdpDmaReadFn dma = v.dma_read;
  void* const dma_ctx = v.dma_read_ctx;
  const VdpCramWriteFn cram = v.on_cram_write;
  void* const cram_ctx = v.on_cram_write_ctx;
  std::memcpy(&g_machine, &s_in, sizeof g_machine);
  g_snd_frame = f;
  duravur_machine_install_callbacks(&g_machine);
  // The live VDP callbacks stay as they were.
  if (dma) {
    v.dma_read = dma;
    v.dma_read_ctx = dma_ctx;
  }
  if (cram) {
    v.on_cram_write = cram;
    v.on_cram_write_ctx = cram_ctx;
  }
  // The copy bypasses the colour write callback, so without this the ARGB cache would still show
  // the old palette.
  gvdp_rebuild_cram_argb(&v);
  return 1;
}
