// The instruction hook at the game hook sites and the race-sound routing:
// with Both in force the music driver keeps the main Z80 while the race
// sample player, its mailbox and the 68000's effects go to the second Z80 and
// the second YM2612. The hook flips sound_mode around the guest's own tests
// (force sites push the old word, restore sites pop it), follows the sample
// player's upload, and keeps two traces. Gains of the volume options and the
// frame-start hook live here too, with the guest words the layer reads and
// the save-state boundary sites at which the hook parks the game.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/qd2_actors.h"
#include "game/qd2_game.h"
#include "game/qd2_race60.h"
#include "game/qd2_video.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/fiber.h"
#include "runtime/glue.h"
#include "runtime/frame_audio.h"
#include "runtime/host_file.h"
#include "runtime/machine.h"

const uint32_t s_game_hook_sites[kQd2HookSiteCount + 1] = {
    0x001E18, 0x0048E2, 0x0048EA, 0x006530, 0x006538, 0x0065F2, 0x0067EE, 0x006982, 0x00B314,
    0x00B42E, 0x00B4D6, 0x00B584, 0x00B5FA, 0x01E9D8, 0x01EBF6, 0x01ED3A, 0x01ED40, 0x01F0D4,
    0x021A62, 0x021F54, 0x0235C0, 0x0235C4, 0x02503A, 0x02503E, 0x02504A, 0x02504E, 0x025088,
    0x02508C, 0x0250E2, 0x0250E6, 0x02511C, 0x025120, 0x025200, 0x025204, 0x02523A, 0x02523E,
    0x02529A, 0x02529E, 0x0252CC, 0x0252D0, 0x0700C8, 0x070188, 0x0701DA, 0,
};

int s_mode;
int s_applied;
int s_sfx_upload;
uint16_t s_patch_stack[8];
int s_patched;
Qd2PasswordTrace pw_trace;

static FILE* s_pcm_log;

// ---------------------------------------------------------------- guest words

uint16_t qd2_ram16(uint32_t a) {
  a &= 0xFFFF;
  return uint16_t((g_ram[a] << 8) | g_ram[(a + 1) & 0xFFFF]);
}

void qd2_ram_write16(uint32_t a, uint16_t v) {
  a &= 0xFFFF;
  g_ram[a] = uint8_t(v >> 8);
  g_ram[(a + 1) & 0xFFFF] = uint8_t(v);
}

int qd2_race_vint_installed() { return qd2_ram16(gram::vint_target_low) == kQd2RaceVintLow; }

// ---------------------------------------------------------------- state boundary sites

uint32_t s_state_poll_site;

int qd2_state_at_boundary_site(uint32_t pc) {
  if (pc != kQd2SiteMainLoop && pc != kQd2SiteRaceWait && pc != kQd2SiteAttractWait && pc != kQd2SiteTitleMenu)
    return 0;
  s_state_poll_site = pc;
  return 1;
}

// Parks only on the game coroutine and outside every interrupt handler: a
// handler run from the scheduler (in_irq) or one deferred into the vblank
// wait (s_irq_in_progress) would leave a stack that a restart at the site
// cannot continue.
void qd2_park_step(uint32_t pc) {
  if (!s_state_requested || g_native_register_budget.in_irq || s_irq_in_progress || !s_main_fiber) return;
  if (!s_game_fiber || s_current != s_game_fiber) return;
  if (!qd2_state_at_boundary_site(pc)) return;
  s_state_parked = 1;
  s_yield_site = YIELD_VBLANK_WAIT;
  fiber_switch(s_main_fiber);
}

// ---------------------------------------------------------------- routing

int qd2_first_z80_holds_sfx() {
  const uint8_t* r = g_machine.bus.z80_ram;
  return r[0] == 0xC3 && r[1] == 0x10 && r[2] == 0x04;
}

static int second_z80_holds_sfx() {
  const uint8_t* r = g_machine.bus.z80b_ram;
  return r[0] == 0xC3 && r[1] == 0x10 && r[2] == 0x04;
}

void qd2_route_from_applied() {
  const uint32_t dual = s_applied == 2 ? 1u : 0u;
  g_chip_routing_dual = dual;
  g_second_z80 = dual;
  g_z80_route_fn = z80_route;
}

void apply_race_sound(int m) {
  if (m < 0 || m > 2) return;
  s_mode = m;
  if (qd2_race_vint_installed()) return;  // a running race keeps its routing
  s_applied = m;
  qd2_route_from_applied();
}

int z80_route(int kind, uint16_t z80_address, uint8_t) {
  if (s_applied != 2) return 0;
  if (s_sfx_upload) return 1;  // the whole upload, bus requests and resets included
  if (kind != GBUS_ROUTE_RAM || z80_address < kQd2SfxMailboxFirst || z80_address > kQd2SfxMailboxLast) return 0;
  return second_z80_holds_sfx();
}

// ---------------------------------------------------------------- patch stack

void qd2_force_sound_mode(uint16_t value) {
  const uint16_t now = qd2_ram16(gram::sound_mode);
  if (s_patched < 8) s_patch_stack[s_patched++] = now;  // a full stack drops the push
  if (now != value) qd2_ram_write16(gram::sound_mode, value);
}

void qd2_restore_sound_mode() {
  if (s_patched <= 0) return;
  const uint16_t saved = s_patch_stack[--s_patched];
  if (qd2_ram16(gram::sound_mode) != saved) qd2_ram_write16(gram::sound_mode, saved);
}

// ---------------------------------------------------------------- volumes

int qd2_volume_gain(int level) {
  const int v = level < 0 ? 0 : level > 100 ? 100 : level;
  return (v * 256 + 50) / 100;
}

static void update_gains() {
  audio_set_gain_targets(qd2_volume_gain(s_musicvol), qd2_volume_gain(s_sfxvol));
  if (audio_live_sources() == 0) audio_request_snap_gains();
}

void apply_musicvol(int level) {
  s_musicvol = level;
  update_gains();
}

void apply_sfxvol(int level) {
  s_sfxvol = level;
  update_gains();
}

// ---------------------------------------------------------------- traces

static void sfx_command_trace() {
  if (!s_pcm_log) {
    const char* path = std::getenv("DURAVUR_AUDIO_SFXPCM_TRACE");
    if (!path || !path[0]) return;
    s_pcm_log = duravur_open_trace_file(path, "w");
    if (!s_pcm_log) return;  // looked for again at the next pass
    std::fputs("# frame cmd d1 d2 d3\n", s_pcm_log);
  }
  std::fprintf(s_pcm_log, "%lu %u %u %u %u\n", (unsigned long)g_snd_frame, g_cpu.D[0] & 0xFF, g_cpu.D[1] & 0xFF,
               g_cpu.D[2] & 0xFF, g_cpu.D[3] & 0xFF);
  std::fflush(s_pcm_log);
}

void qd2_sfx_trace_close() {
  if (s_pcm_log) std::fclose(s_pcm_log);
  s_pcm_log = nullptr;
}

static void password_trace(uint32_t pc) {
  const uint32_t a0 = g_cpu.A[0] & 0xFFFFFF;
  if (a0 < 0xFF0000 || a0 > 0xFFFFAA) return;  // the 86 bytes must lie inside work RAM
  pw_trace.serial += 1;
  pw_trace.pc = pc;
  pw_trace.address = a0;
  pw_trace.result = g_cpu.D[0] & 0xFFFF;
  pw_trace.field_sum = g_cpu.D[7] & 0xFFFF;
  std::memcpy(pw_trace.work, &g_ram[a0 & 0xFFFF], sizeof pw_trace.work);
}

static char s_password_reply[512];

void qd2_password_trace_command(int id, const char* /*request*/) {
  char work[2 * sizeof pw_trace.work + 1];
  for (size_t i = 0; i < sizeof pw_trace.work; ++i) std::snprintf(work + 2 * i, 3, "%02x", pw_trace.work[i]);
  std::snprintf(s_password_reply, sizeof s_password_reply,
                "{\"id\":%d,\"ok\":true,\"serial\":%u,\"pc\":%u,\"address\":%u,\"result\":%u,\"field_sum\":%u,"
                "\"work\":\"%s\"}",
                id, pw_trace.serial, pw_trace.pc, pw_trace.address, pw_trace.result, pw_trace.field_sum, work);
}

const char* qd2_password_trace_reply() { return s_password_reply; }

// ---------------------------------------------------------------- the hook

int qd2_instruction_hook(uint32_t pc) {
  pc &= 0xFFFFFF;
  qd2_park_step(pc);
  int answer = 0;
  switch (pc) {
    // Force effects: the guest's effects test sees sound_mode 0.
    case 0x0048E2: case 0x006530: case 0x02504A: case 0x0250E2:
    case 0x02511C: case 0x02529A: case 0x0252CC:
      if (s_applied == 2) qd2_force_sound_mode(0);
      break;
    // Force music: the guest's music test sees sound_mode 1.
    case 0x02503A: case 0x025088: case 0x025200: case 0x02523A:
      if (s_applied == 2) qd2_force_sound_mode(1);
      break;
    // Restore, in every mode.
    case 0x0048EA: case 0x006538: case 0x02503E: case 0x02504E: case 0x02508C: case 0x0250E6:
    case 0x025120: case 0x025204: case 0x02523E: case 0x02529E: case 0x0252D0:
      qd2_restore_sound_mode();
      break;
    case 0x01ED3A: case 0x01ED40: case 0x01F0D4: case 0x021A62: case 0x021F54:
      answer = qd2_menu_site(pc);
      break;
    case 0x0235C0: case 0x0235C4:
      password_trace(pc);
      break;
    case 0x0700C8:
      if (s_applied == 2) s_sfx_upload = 1;
      break;
    case 0x070188:
      s_sfx_upload = 0;
      g_first_z80_sfx = qd2_first_z80_holds_sfx() ? 1 : 0;
      break;
    case 0x0701DA:
      sfx_command_trace();
      break;
    default:
      break;
  }
  // Actor scenes for the high-resolution redraw (inert at render scale 1).
  qd2_actors_hook(pc);
  return answer;
}

// ---------------------------------------------------------------- frame start

void qd2_frame_pre() { qd2_frame_pre_at(g_frame_count); }

void qd2_frame_pre_at(uint64_t frame) {
  Qd2VideoState& v = g_qd2_video;
  if (!qd2_race_vint_installed()) {
    s_applied = s_mode;
    qd2_route_from_applied();
  }
  g_first_z80_sfx = qd2_first_z80_holds_sfx() ? 1 : 0;

  const uint32_t handler =
      ((uint32_t(gbus_peek16(gram::vint_target)) << 16) | gbus_peek16(gram::vint_target_low)) & 0xFFFFFF;
  const bool live = (handler == kQd2RaceVint || handler == kQd2RaceVint2P) && qd2_ram16(gram::race_fade_state) == 0 &&
                    !(qd2_ram16(gram::race_phase) & 0x8000) && qd2_ram16(gram::two_player_flag) == 0;
  if (live && !v.race_live) {
    v.race60_latch = s_race60 != 0;  // held for the whole race
    if (v.race60_latch) qd2_race60_prepare();  // normally made long before; does nothing then
  }
  const int present = live ? v.race60_latch : 0;
  v.race_live = live ? 1 : 0;

  qd2_video_close_road_audit();
  if (present != v.race60 || frame < v.present_frame) qd2_video_invalidate_pictures();
  v.race60 = present;
  v.present_frame = frame;
  if (!v.race60 && v.mode == 0 && !qd2_video_overscan_wanted()) v.highres_wanted = 0;
}
