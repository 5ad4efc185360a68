// libFuzzer target for the feedback replay reader and its playback: the log
// after a valid header, its attachment file and its mods text come from the
// input:
//   u16 log length, u16 mods length (little-endian), log, mods, attachments.
// Each input restores the mods through a stand-in provider, reads the start
// attachment as the cartridge-RAM start-up does, then plays the log on the
// basic test cartridge from its power-on machine, as a session does: up to
// 64 frames run with the recorded input, the events between them (restores,
// state loads and saves, cartridge-RAM stores, script memory writes) are
// repeated, and every frame's checkpoint is compared with the machine's own.
//
// With QD2_FUZZ_SEED_DIR set, start-up records sessions of the same machine
// with the recorder and writes them there as inputs (see record_seeds); each
// is played back once first and must match to its end.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "launcher/mod_provider.h"
#include "runtime/game_record.h"
#include "state/evidence.h"
#include "state/replay.h"
#include "state/slot_file.h"
#include "state/snapshot.h"
#include "state/sram.h"
#include "tests/state/test_snapshot_fixture.h"

namespace {

constexpr int kMaxFrames = 64;  // frames one input plays at most
std::string s_dir, s_path, s_header;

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
std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

std::vector<uint8_t> pack(const std::string& log, const std::string& mods, const std::string& sav) {
  if (log.size() > 0xFFFF || mods.size() > 0xFFFF) std::abort();
  std::vector<uint8_t> v = {uint8_t(log.size()), uint8_t(log.size() >> 8), uint8_t(mods.size()),
                            uint8_t(mods.size() >> 8)};
  v.insert(v.end(), log.begin(), log.end());
  v.insert(v.end(), mods.begin(), mods.end());
  v.insert(v.end(), sav.begin(), sav.end());
  return v;
}

// A session of the basic cartridge from its power-on machine (recording
// without a replay, else playing it), and its turns.
int begin_session(const char* replay) { return statefx::replay_session_start(s_dir, replay); }
uint32_t s_frame;
int step() { return statefx::replay_session_step(&s_frame); }
void steps(int n) {
  for (int i = 0; i < n; ++i) step();
}

// The replay the recorder left in s_dir as an input of this target.
std::vector<uint8_t> recorded_input() {
  const std::string log = s_dir + "/logs/QD2-feedback.replay";
  std::string text = read_file(log);
  // Its four header lines are left out: each input has this target's own.
  size_t body = 0;
  for (int i = 0; i < 4; ++i) {
    const size_t end = text.find('\n', body);
    if (end == std::string::npos) std::abort();
    body = end + 1;
  }
  return pack(text.substr(body), read_file(log + ".mods.txt"), read_file(log + ".sav"));
}

// Sessions recorded by the recorder, as inputs:
//  - "events": script memory writes (8, 16 and 32 bits; work RAM, an I/O
//    port, Z80 RAM), a checkpoint
//    stamped and restored (a rewind), a save, a cartridge-RAM store and a
//    state load between frames, ended normally ("E");
//  - "stopped": a recording that its history limit stops ("X" after the
//    frames it holds), with a script write and a store before it.
std::vector<std::vector<uint8_t>> record_seeds() {
  std::vector<std::vector<uint8_t>> seeds;
  const std::string slot = s_dir + "/native_save_1.bin";
  if (!begin_session(nullptr)) std::abort();
  s_frame = 0;
  steps(4);
  duravur_replay_script_store(8, 0xFF8000, 0x55);
  duravur_replay_script_store(16, 0xFF8002, 0x1234);
  duravur_replay_script_store(32, 0xFF8004, 0xCAFEF00D);
  duravur_replay_script_store(8, 0xA1000B, 0x40);     // a pad port's control
  duravur_replay_script_store(16, 0xA01000, 0x1234);  // Z80 RAM
  steps(4);
  std::vector<uint8_t> blob(duravur_rb_bound());
  blob.resize(duravur_rb_save_untracked(blob.data(), blob.size()));
  duravur_rb_save(blob.data());  // K 2
  steps(3);
  if (!runner_save_state_file(slot.c_str())) std::abort();  // W
  for (int i = 0; i < 60 && host_state_pending[0]; ++i) step();
  if (host_state_pending[0]) std::abort();
  steps(2);
  g_sram_hooks.replay_note_stored();  // P, as a finished cartridge-RAM store tells it
  if (!duravur_rb_load(blob.data(), blob.size())) std::abort();  // R 2
  if (g_game_spec.post_reset) g_game_spec.post_reset();
  steps(3);
  if (!runner_load_state_file(slot.c_str())) std::abort();  // L, S
  steps(3);
  duravur_replay_shutdown();  // E
  if (duravur_replay_failed()) std::abort();
  seeds.push_back(recorded_input());

  duravur_replay_set_history_limit(3000);
  if (!begin_session(nullptr)) std::abort();
  s_frame = 0;
  steps(3);
  duravur_replay_script_store(16, 0xFF8010, 0xBEEF);
  g_sram_hooks.replay_note_stored();
  steps(60);
  duravur_replay_shutdown();
  duravur_replay_set_history_limit(kReplayLogLimit);
  seeds.push_back(recorded_input());
  return seeds;
}

// Plays one input; with `whole`, the replay must match to its end.
void play(const uint8_t* data, size_t size, bool whole) {
  if (size < 4) return;
  const size_t log_len = size_t(data[0]) | size_t(data[1]) << 8;
  const size_t mods_len = size_t(data[2]) | size_t(data[3]) << 8;
  if (4 + log_len + mods_len > size) return;
  const uint8_t* log = data + 4;
  const uint8_t* mods = log + log_len;
  const uint8_t* sav = mods + mods_len;
  const size_t sav_len = size - 4 - log_len - mods_len;
  std::string text = s_header;
  text.append(reinterpret_cast<const char*>(log), log_len);
  if (!write_file(s_path, text.data(), text.size()) || !write_file(s_path + ".sav", sav, sav_len) ||
      !write_file(s_path + ".mods.txt", mods, mods_len))
    return;

  duravur_replay_reset_for_tests();
  (void)duravur_replay_mods(&s_provider, s_path.c_str());
  (void)duravur_replay_mods(nullptr, s_path.c_str());
  uint8_t sram[16];
  int loaded = 0;
  (void)replay_read_startup_sram(s_path.c_str(), sram, sizeof sram, &loaded);
  (void)replay_read_startup_sram(s_path.c_str(), nullptr, 0, &loaded);

  if (begin_session(s_path.c_str())) {
    s_frame = 0;
    for (int i = 0; i < kMaxFrames && step(); ++i) {
    }
    (void)duravur_replay_conclude();
  }
  if (whole && (!duravur_replay_finished() || duravur_replay_failed())) {
    std::fprintf(stderr, "fuzz_replay: a recorded session did not play back matched to its end\n");
    std::abort();
  }
  duravur_replay_reset_for_tests();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_rb_quiet = 1;
  if (!statefx::boot()) {
    std::fprintf(stderr, "fuzz_replay: the basic test cartridge is missing\n");
    std::abort();
  }
  statefx::settle();

  char tmpl[] = "/tmp/qd2-fuzz-replay-XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  s_dir = tmpl;
  s_path = s_dir + "/r.replay";
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(s_dir, ec);
  });
  char header[256];
  std::snprintf(header, sizeof header, "DURAVURREPLAY 1\nBUILD %08x fuzz\nROM %08x 1048576\nSRAM 0\n",
                duravur_build_exe_fingerprint(), duravur_state_rom_crc32());
  s_header = header;

  if (const char* dir = std::getenv("QD2_FUZZ_SEED_DIR")) {
    const std::vector<std::vector<uint8_t>> seeds = record_seeds();
    for (size_t i = 0; i < seeds.size(); ++i) {
      play(seeds[i].data(), seeds[i].size(), true);
      write_file(std::string(dir) + "/seed_replay_" + std::to_string(i), seeds[i].data(), seeds[i].size());
    }
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  play(data, size, false);
  return 0;
}
