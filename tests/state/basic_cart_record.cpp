// The basic test cartridge's game record (its state boundary is the
// cartridge's main-loop head) and the helpers of test_snapshot_fixture.h.
// Linked by test_state and by the replay fuzz target, which plays replays
// on this cartridge; it uses no test framework.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cart_basic.h"
#include "runtime/bus.h"
#include "runtime/chipwrite.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/fiber.h"
#include "runtime/game_record.h"
#include "runtime/glue.h"
#include "runtime/m68k_access.h"
#include "runtime/m68k_exec.h"
#include "runtime/machine.h"
#include "runtime/psg.h"
#include "runtime/ym2612.h"
#include "state/replay.h"
#include "state/slot_file.h"
#include "state/snapshot.h"
#include "state/sram.h"
#include "state/state_hash.h"
#include "tests/state/test_snapshot_fixture.h"

namespace {

// Boots the basic cartridge on the emulated machine and plays the part of its game record. The
// rec_ callbacks share the statics below: boot() finds the main-loop address in the ROM, the
// instruction hook notes each arrival there in s_polled, rec_save writes that address out, and
// rec_load puts it in s_resume, which rec_resume_pc hands back. boot() has to succeed before
// frames are stepped. replay_session_start calls it itself and then prepares the replay services
// for replay_session_step.
uint32_t s_boundary;
uint32_t s_polled;
uint32_t s_resume;
int s_post_resets;
bool s_parking = true;

size_t rec_size() { return 16; }
int rec_save(void* dst, size_t size) {
  // s_polled is 0 from boot() until the main loop is first reached, so a save before that is
  // refused: it would have no address to resume at.
  if (size != 16 || s_polled == 0) return 0;
  uint8_t* o = static_cast<uint8_t*>(dst);
  std::memcpy(o, "QD2S", 4);
  rb_put32(o + 4, 1);
  rb_put32(o + 8, s_polled);
  rb_put32(o + 12, 0);
  return 1;
}
int rec_load(const void* src, size_t size, int apply) {
  const uint8_t* in = static_cast<const uint8_t*>(src);
  if (size != 16 || std::memcmp(in, "QD2S", 4) != 0 || rb_get32(in + 4) != 1) return 0;
  // With apply 0 the bytes are only checked and s_resume keeps its value.
  if (apply) s_resume = rb_get32(in + 8);
  return 1;
}
int rec_at_boundary(uint32_t pc) {
  if (pc != s_boundary) return 0;
  // The query has a side effect: a match also records the address that rec_save needs, even when
  // parking is off.
  s_polled = pc;
  return 1;
}
uint32_t rec_resume_pc() { return s_resume; }
int rec_hook(uint32_t pc) {
  if (!rec_at_boundary(pc)) return 0;
  if (s_parking && s_state_requested && !g_native_register_budget.in_irq && s_main_fiber) {
    // The flag is set before the switch so that the main fiber finds it already set when it runs.
    s_state_parked = 1;
    glue_yield_to_main("state boundary", YIELD_VBLANK_WAIT);
  }
  return 0;
}
void rec_post_reset() { ++s_post_resets; }
void rec_entry() { vantor_call_addr(0x200); }
// $78 and $70 are the 68000's level 6 and level 4 autovectors. The handler address is read at each
// interrupt and cut to the 24 address bits.
void rec_vblank() { m68k_interp_run_handler(m68k_read32(0x78) & 0xFFFFFF); }
void rec_hblank() { m68k_interp_run_handler(m68k_read32(0x70) & 0xFFFFFF); }

std::vector<uint8_t> s_rom;

}  // namespace

// A const object at namespace scope has internal linkage by default; extern lets other translation
// units link to it.
extern const GameSpec g_game_spec = [] {
  GameSpec g{};
  g.state_format_id = "qd2-0.1.0-00000000-state1";
  g.state_size = rec_size;
  g.state_save = rec_save;
  g.state_load = rec_load;
  g.state_at_boundary_site = rec_at_boundary;
  g.state_resume_pc = rec_resume_pc;
  g.title = "Basic Test Cartridge";
  g.abbreviation = "QD2";
  g.rom_crc32 = kCart_basic_crc32;
  g.rom_size = 1048576;
  g.interpreter_floor = 1;
  g.entry = rec_entry;
  g.vblank = rec_vblank;
  g.hblank = rec_hblank;
  g.resume_dispatcher_pc = 0x200;
  g.post_reset = rec_post_reset;
  g.instruction_hook = rec_hook;
  return g;
}();

namespace statefx {

uint32_t boundary_pc() { return s_boundary; }
// boot() does not clear this count, so a test has to compare values from before and after.
int post_reset_calls() { return s_post_resets; }
uint32_t polled_site() { return s_polled; }
void allow_parking(bool on) { s_parking = on; }

SimInput idle_input() {
  SimInput in{};
  in.connected = 3;
  return in;
}

bool boot() {
  // The ROM is read and hooked on the first call only; later calls just reset the machine.
  if (s_rom.empty()) {
    std::ifstream f(kCart_basic_path, std::ios::binary);
    if (!f) return false;
    s_rom.assign(std::istreambuf_iterator<char>(f), {});
    // main_loop: move.b $A10003,d0 / move.b d0,$FF0010
    static const uint8_t kPattern[] = {0x10, 0x39, 0x00, 0xA1, 0x00, 0x03, 0x13, 0xC0, 0x00, 0xFF, 0x00, 0x10};
    // Instructions lie on even addresses, hence the step of 2. The first match wins, and the bound
    // keeps the 12-byte compare inside the ROM.
    for (size_t i = 0x200; i + sizeof kPattern <= s_rom.size(); i += 2)
      if (std::memcmp(&s_rom[i], kPattern, sizeof kPattern) == 0) {
        s_boundary = uint32_t(i);
        break;
      }
    if (!s_boundary) return false;
    static uint32_t sites[1];
    sites[0] = s_boundary;
    glue_init(s_rom.data(), s_rom.size());
    vantor_set_hook_sites(sites, 1);
    vantor_sync_interp_hooks();
  }
  if (!s_game_fiber || !s_main_fiber) return false;
  std::memset(g_ram, 0, sizeof g_ram);
  std::memset(&g_cpu, 0, sizeof g_cpu);
  duravur_machine_power_on();
  gbus_setup_sram(&g_machine.bus, g_rom, s_rom.size());
  chipwrite_clear();
  ym2612_init_chip(0);
  ym2612_init_chip(1);
  psg_init_chip(0);
  psg_init_chip(1);
  s_state_requested = s_state_parked = 0;
  s_own_vint_latched = s_own_hint_latched = s_pending_irq = 0;
  g_frame_count = 0;
  s_polled = s_resume = 0;
  s_parking = true;
  s_in_floor = 0;  // the abandoned coroutine may have been inside an interpreter run
  glue_restart_game_fiber(0);
  return true;
}

void run_frames(int n, std::vector<uint64_t>* hashes, std::vector<uint64_t>* pictures) {
  const SimInput in = idle_input();
  // The row sink captures nothing, so its running hash has to live in a static. It is seeded anew
  // for each frame, which makes every picture hash independent of the frames before.
  static uint64_t s_picture;
  FrameHooks hooks{};
  hooks.row_sink = [](void*, int, const uint32_t* argb, int count, const uint32_t*) {
    for (int i = 0; i < count; ++i) s_picture = cosim_fnv_u64(s_picture, argb[i]);
  };
  for (int i = 0; i < n; ++i) {
    s_picture = 0xCBF29CE484222325ull;
    duravur_sim_step(&in, nullptr, pictures ? &hooks : nullptr);
    if (hashes) hashes->push_back(cosim_state_hash(nullptr));
    if (pictures) pictures->push_back(s_picture);
  }
}

void settle() {
  g_frame_count = 0;
  g_sim_frame_tick = 0;
}

std::string scratch_dir(const char* name) {
  const char* bin = std::getenv("QD2_BINARY_DIR");
  std::string dir = std::string(bin ? bin : ".") + "/test_state_scratch";
  // The result is ignored: a folder from an earlier run is reused along with whatever it still
  // holds.
  mkdir(dir.c_str(), 0755);
  dir += "/";
  dir += name;
  mkdir(dir.c_str(), 0755);
  return dir;
}

void replay_reset_services() {
  duravur_replay_reset_for_tests();
  duravur_rb_reset_for_tests();
  g_rb_recorder = {};
  g_sim_services.replay_begin = nullptr;
  g_sim_services.replay_end_frame = nullptr;
  g_sram_hooks = {};
  g_state_file_services = {};
  g_replay_services = {};
  g_replay_services.recording_wanted = [] { return 1; };
}

int replay_session_start(const std::string& dir, const char* replay, int (*stop_requested)()) {
  replay_reset_services();
  // This must follow the reset, which clears the whole service table.
  g_replay_services.stop_requested = stop_requested;
  if (!boot()) return 0;
  settle();
  host_state_pending[0] = 0;
  SimInput zero{};
  duravur_set_current_input(&zero);
  // Every session of the process starts from one power-on machine (sound
  // buffers and the like carry over from earlier sessions otherwise).
  static std::vector<uint8_t> s_power_on;
  // The first session saves the machine; later ones load that copy. The buffer starts at the upper
  // bound and shrinks to the length actually written.
  if (s_power_on.empty()) {
    s_power_on.assign(duravur_rb_bound(), 0);
    s_power_on.resize(duravur_rb_save_untracked(s_power_on.data(), s_power_on.size()));
  } else if (!duravur_rb_load(s_power_on.data(), s_power_on.size())) {
    return 0;
  }
  duravur_replay_install();
  if (!duravur_replay_init(dir.c_str(), replay, duravur_state_rom_crc32(), 1048576, nullptr, 0, 0)) return 0;
  std::vector<uint8_t> cold(duravur_rb_bound());
  cold.resize(duravur_rb_save_untracked(cold.data(), cold.size()));
  duravur_rb_save(cold.data());
  return 1;
}

int replay_session_step(uint32_t* frame) {
  SimInput in = idle_input();
  // The buttons follow a seven-frame cycle: held on frames 0 to 2, released on 3 to 6, held again
  // from 7. The frame number is read before it is advanced.
  in.buttons[0] = (*frame % 7 < 3) ? BTN_RIGHT | BTN_A : 0;
  *frame += 1;
  const int ok = duravur_sim_step(&in, nullptr, nullptr);
  runner_state_pending_step();
  return ok;
}

}  // namespace statefx

