// libFuzzer target for the feedback replay reader: the log after a valid
// header, its attachment file and its mods text come from the input:
//   u16 log length, u16 mods length (little-endian), log, mods, attachments.
// Each input restores the mods through a stand-in provider, reads the start
// attachment as the cartridge-RAM start-up does, then opens the log for
// playback and consumes up to 64 frames' records (checkpoint compared against
// the live machine, which does not run). The machine is put back afterwards.
//
// With QD2_FUZZ_SEED_DIR set, start-up writes a well-formed input there.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/mod_provider.h"
#include "runtime/cpu.h"
#include "tests/fuzz/fuzz_common.h"
#include "runtime/game_record.h"
#include "runtime/glue.h"
#include "runtime/machine.h"
#include "runtime/psg.h"
#include "runtime/ym2612.h"
#include "state/evidence.h"
#include "state/replay.h"
#include "state/slot_file.h"
#include "state/snapshot.h"

namespace {

std::string s_dir, s_path;
std::vector<uint8_t> s_base;
std::string s_header;

size_t rec_size() { return 16; }
int rec_save(void*, size_t) { return 0; }
int rec_load(const void*, size_t, int) { return 0; }

int p_count(void*) { return 2; }
int p_feature_get(void*, int i, VantorLauncherCModFeature* out) {
  *out = VantorLauncherCModFeature{};
  std::snprintf(out->id, sizeof out->id, "f%d", i);
  std::snprintf(out->package_id, sizeof out->package_id, "p%d", i);
  return 1;
}
int p_enable(void*, const char* p, const char* f, int) { return p && f ? 1 : 0; }
int p_set(void*, const char*, const char*, const char* o, const char* v) { return o && v && *o ? 1 : 0; }
int p_resource(void*, const char*, const char*, const char*, const char* path) {
  return path && *path ? 1 : 0;
}
VantorLauncherCModProvider s_provider = [] {
  VantorLauncherCModProvider p{};
  p.feature_count = p_count;
  p.feature_get = p_feature_get;
  p.feature_enable = p_enable;
  p.feature_set = p_set;
  p.resource_set = p_resource;
  return p;
}();

bool write_file(const std::string& path, const void* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = (size == 0 || std::fwrite(data, 1, size, f) == size);
  return std::fclose(f) == 0 && ok;
}

std::vector<uint8_t> pack(const std::string& log, const std::string& mods, const std::string& sav) {
  std::vector<uint8_t> v = {uint8_t(log.size()), uint8_t(log.size() >> 8), uint8_t(mods.size()),
                            uint8_t(mods.size() >> 8)};
  v.insert(v.end(), log.begin(), log.end());
  v.insert(v.end(), mods.begin(), mods.end());
  v.insert(v.end(), sav.begin(), sav.end());
  return v;
}

}  // namespace

extern const GameSpec g_game_spec = fuzz_game_spec(rec_size, rec_save, rec_load);

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_machine_init(5, 11);
  for (size_t i = 0; i < kRamSize; i += 101) g_ram[i] = uint8_t(i);
  s_base.resize(duravur_rb_bound());
  s_base.resize(duravur_rb_save_untracked(s_base.data(), s_base.size()));
  if (s_base.empty()) std::abort();

  char tmpl[] = "/tmp/qd2-fuzz-replay-XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  s_dir = tmpl;
  s_path = s_dir + "/r.replay";
  char header[256];
  std::snprintf(header, sizeof header, "DURAVURREPLAY 1\nBUILD %08x fuzz\nROM %08x 1048576\nSRAM 0\n",
                duravur_build_exe_fingerprint(), duravur_state_rom_crc32());
  s_header = header;

  if (const char* dir = std::getenv("QD2_FUZZ_SEED_DIR")) {
    // A start attachment, a checkpoint restored once, one frame and the end.
    const std::string log =
        "S 0 0 811c9dc5\nK 1\nK 2\nR 2\nI 0 48 0 0 0 0 0 0 0 3 0 0 0 0 0 0 0\nH 1 00000000 00000000 00000000 "
        "811c9dc5\nW\nP\nL\nS 0 4 00000000\nE 1\n";
    const std::string mods = "O\tp0\tf0\tzoom\t2\nP\tp1\tf1\tpak\tdata/x.bin\nF\tp0\tf0\t1\n(none)\n";
    const std::vector<uint8_t> seed = pack(log, mods, "abcd");
    write_file(std::string(dir) + "/seed_replay", seed.data(), seed.size());
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const size_t log_len = size_t(data[0]) | size_t(data[1]) << 8;
  const size_t mods_len = size_t(data[2]) | size_t(data[3]) << 8;
  if (4 + log_len + mods_len > size) return 0;
  const uint8_t* log = data + 4;
  const uint8_t* mods = log + log_len;
  const uint8_t* sav = mods + mods_len;
  const size_t sav_len = size - 4 - log_len - mods_len;
  std::string text = s_header;
  text.append(reinterpret_cast<const char*>(log), log_len);
  if (!write_file(s_path, text.data(), text.size()) || !write_file(s_path + ".sav", sav, sav_len) ||
      !write_file(s_path + ".mods.txt", mods, mods_len))
    return 0;

  duravur_replay_reset_for_tests();
  (void)duravur_replay_mods(&s_provider, s_path.c_str());
  (void)duravur_replay_mods(nullptr, s_path.c_str());
  uint8_t sram[16];
  int loaded = 0;
  (void)replay_read_startup_sram(s_path.c_str(), sram, sizeof sram, &loaded);
  (void)replay_read_startup_sram(s_path.c_str(), nullptr, 0, &loaded);

  duravur_replay_reset_for_tests();
  duravur_rb_reset_for_tests();
  if (duravur_replay_init(s_dir.c_str(), s_path.c_str(), duravur_state_rom_crc32(), 1048576, nullptr, 0, 0)) {
    SimInput in{};
    for (int i = 0; i < 64 && duravur_replay_begin(&in); ++i) {
      if (in.connected > 63) __builtin_trap();
      for (uint16_t b : in.buttons)
        if (b > 0xFFF) __builtin_trap();
      duravur_replay_end_frame();
    }
  }
  duravur_replay_reset_for_tests();
  // Every input starts from the same machine.
  host_state_pending[0] = 0;
  s_state_requested = 0;
  if (!duravur_rb_load(s_base.data(), s_base.size())) std::abort();
  return 0;
}
