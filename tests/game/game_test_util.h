// Shared set-up of the game-layer tests: a clean game layer and machine
// state, guest RAM helpers and a scratch directory.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cart_game_hooks.h"
#include "game/qd2_game.h"
#include "game/qd2_video.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/frame_audio.h"
#include "runtime/glue.h"
#include "runtime/machine.h"

namespace game_test {

inline void ram16(uint32_t a, uint16_t v) { qd2_ram_write16(a, v); }
inline uint16_t ram16(uint32_t a) { return qd2_ram16(a); }
inline uint32_t ram32(uint32_t a) { return uint32_t(qd2_ram16(a)) << 16 | qd2_ram16(a + 2); }

inline std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void write_file(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string read_text(const std::string& path) {
  const std::vector<uint8_t> b = read_file(path);
  return std::string(b.begin(), b.end());
}

// A fresh directory under the system's temporary directory.
inline std::string scratch_dir() {
  char tmpl[] = "/tmp/qd2-game-test-XXXXXX";
  const char* d = mkdtemp(tmpl);
  return d ? std::string(d) : std::string("/tmp");
}

// The game layer's state at power-on, with the cartridge's image in the ROM
// buffer (guest routines the hook runs are the cartridge's).
inline void reset_game_layer() {
  static std::vector<uint8_t> rom = read_file(kCart_game_hooks_path);
  std::memcpy(g_rom, rom.data(), rom.size() < kRomBufferSize ? rom.size() : kRomBufferSize);
  for (const GameOption& o : s_options) *o.value = o.default_value;
  s_mode = s_applied = s_sfx_upload = s_patched = 0;
  s_saved_n = 0;
  s_state_poll_site = s_state_resume_site = 0;
  s_state_requested = s_state_parked = 0;
  pw_trace = Qd2PasswordTrace{};
  g_second_z80 = g_chip_routing_dual = 0;
  g_z80_route_fn = nullptr;
  g_first_z80_sfx = 0;
  std::memset(g_ram, 0, sizeof g_ram);
  std::memset(g_machine.bus.z80_ram, 0, sizeof g_machine.bus.z80_ram);
  std::memset(g_machine.bus.z80b_ram, 0, sizeof g_machine.bus.z80b_ram);
  std::memset(g_machine.vdp.vram, 0, sizeof g_machine.vdp.vram);
  g_cpu = M68kCpu{};
  g_cpu.A[7] = 0xFFFE00;
  g_cpu.SR = 0x2700;
  g_qd2_video = Qd2VideoState{};
  g_qd2_video.hide_overscan = 1;
  audio_reset_gain_state();
  // The test cartridge's own routines sit at the game's addresses: they run on
  // the interpreter, the game's translated routines stand aside.
  static const DispatchEntry kNoRoutines[1] = {};
  vantor_set_dispatch_table(kNoRoutines, 0);
}

}  // namespace game_test
