// libFuzzer target for the two state loaders: machine-snapshot blobs and
// save-state slot files. The first input byte picks the loader:
//   0  duravur_rb_load on the rest
//   1  duravur_state_load_bytes on the rest
//   2  the same with the payload CRC-32 recomputed first, so that damaged
//      sections reach the section checks
// A refused load must leave the machine exactly as it was (checked through
// the snapshot digest). An accepted one runs one frame of the loaded machine,
// so that a loaded value that drives the frame driver's loops or indexes and
// was let through shows up as an overflow, a bad access or a time-out; then
// it is undone so that every input starts from the same machine.
//
// With QD2_FUZZ_SEED_DIR set, start-up writes a valid input of each kind there,
// and for each loader one whose main Z80 carries INT32_MIN T-states into its
// next line (a crafted file that the loaders must refuse).
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/chipwrite.h"
#include "runtime/cpu.h"
#include "runtime/fiber.h"
#include "runtime/frame.h"
#include "tests/fuzz/fuzz_common.h"
#include "runtime/game_record.h"
#include "runtime/machine.h"
#include "runtime/psg.h"
#include "runtime/ym2612.h"
#include "state/slot_file.h"
#include "state/snapshot.h"
#include "state/state_hash.h"

namespace {

uint32_t s_resume;

size_t rec_size() { return 16; }
int rec_save(void* dst, size_t size) {
  if (size != 16) return 0;
  uint8_t* o = static_cast<uint8_t*>(dst);
  std::memcpy(o, "QD2S", 4);
  rb_put32(o + 4, 1);
  rb_put32(o + 8, 0x1E18);
  rb_put32(o + 12, 0);
  return 1;
}
int rec_load(const void* src, size_t size, int apply) {
  const uint8_t* in = static_cast<const uint8_t*>(src);
  if (size != 16 || std::memcmp(in, "QD2S", 4) != 0 || rb_get32(in + 4) != 1) return 0;
  if (apply) s_resume = rb_get32(in + 8);
  return 1;
}

std::vector<uint8_t> s_base_blob;
RbDigest s_base_digest;

void write_seed(const std::string& dir, const char* name, uint8_t mode, const std::vector<uint8_t>& data) {
  const std::string path = dir + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fputc(mode, f);
  std::fwrite(data.data(), 1, data.size(), f);
  std::fclose(f);
}

// The crafted variant of a seed: the main Z80's line carry at INT32_MIN.
std::vector<uint8_t> with_line_carry(std::vector<uint8_t> data, size_t machine_record_at) {
  rb_put32(data.data() + machine_record_at + offsetof(DuravurMachine, z80) + offsetof(Z80Cpu, line_cycle_carry),
           0x80000000u);
  return data;
}

bool at_base() {
  RbDigest now;
  duravur_rb_digest(&now);
  return std::memcmp(&now, &s_base_digest, sizeof now) == 0;
}

}  // namespace

extern const GameSpec g_game_spec = fuzz_game_spec(rec_size, rec_save, rec_load);

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_machine_init(7, 9);
  // Some life in the machine: registers, RAM, a chip write, cartridge RAM.
  for (int i = 0; i < 8; ++i) g_cpu.D[i] = 0x01010101u * uint32_t(i);
  g_cpu.A[7] = 0xFFFE00;
  for (size_t i = 0; i < kRamSize; i += 97) g_ram[i] = uint8_t(i);
  ym2612_write(0, 0, 0x30);
  ym2612_write(0, 1, 0x71);
  psg_write(0, 0x90);
  chipwrite_push(123, 4, 0x9F, CHIPW_ORIGIN_68K);
  g_machine.bus.sram_enabled = 1;
  g_machine.bus.sram_start = 0x200001;
  g_machine.bus.sram_end = 0x203FFF;
  g_machine.bus.sram_size = 0x3FFF;
  // The main Z80 runs, halted, so that a frame walks its line slices.
  g_machine.bus.z80_busreq = 0;
  g_machine.bus.z80_reset = 1;
  g_machine.z80[0].state |= Z80_STATE_HALTED;

  s_base_blob.resize(duravur_rb_bound());
  s_base_blob.resize(duravur_rb_save_untracked(s_base_blob.data(), s_base_blob.size()));
  duravur_rb_digest(&s_base_digest);
  if (s_base_blob.empty() || s_base_digest.combined == 0) std::abort();

  if (const char* dir = std::getenv("QD2_FUZZ_SEED_DIR")) {
    std::vector<uint8_t> file;
    uint8_t record[16];
    rec_save(record, sizeof record);
    if (!duravur_state_build_bytes(record, sizeof record, &file)) std::abort();
    write_seed(dir, "seed_blob", 0, s_base_blob);
    write_seed(dir, "seed_slot_file", 1, file);
    write_seed(dir, "seed_slot_file_crc", 2, file);
    size_t off[kRbSectionCount], len[kRbSectionCount];
    if (!rb_frame(s_base_blob.data(), s_base_blob.size(), off, len)) std::abort();
    write_seed(dir, "seed_blob_line_carry", 0, with_line_carry(s_base_blob, off[4]));
    // Slot file: header, game record, glue and RAM sections, then the machine.
    const size_t machine_at = kHostStateHeaderSize + sizeof record + kHostGlueSize + kRamSize;
    write_seed(dir, "seed_slot_file_line_carry", 2, with_line_carry(file, machine_at));
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0] % 3;
  std::vector<uint8_t> in(data + 1, data + size);
  if (mode == 2 && in.size() >= kHostStateHeaderSize) {
    const uint32_t n = uint32_t(in.size() - kHostStateHeaderSize);
    rb_put32(in.data() + 84, uint32_t(crc32(crc32(0, Z_NULL, 0), in.data() + kHostStateHeaderSize, n)));
  }
  const int ok = mode == 0 ? duravur_rb_load(in.data(), in.size()) : duravur_state_load_bytes(in.data(), in.size());
  if (!ok) {
    // A refused load changes nothing.
    if (!at_base()) __builtin_trap();
    return 0;
  }
  // Every input starts from the same machine; a hash of the loaded one first
  // walks the state-hash code over whatever was accepted, and one frame runs
  // it (without the game coroutine, which this program does not have).
  (void)cosim_state_hash(nullptr);
  const uint32_t running = s_game_running;
  s_game_running = 0;
  machine_run_frame_ex(nullptr, nullptr, nullptr);
  s_game_running = running;
  if (!duravur_rb_load(s_base_blob.data(), s_base_blob.size()) || !at_base()) std::abort();
  return 0;
}
