// Machine-state hash components and the frame-buffer hash.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/chipwrite.h"
#include "runtime/cpu.h"
#include "runtime/glue.h"
#include "runtime/machine.h"
#include "runtime/psg.h"
#include "runtime/ym2612.h"
#include "state/state_hash.h"
#include "test_snapshot_fixture.h"

namespace {

// Pins down which machine fields feed each of the ten component hashes, how those components fold
// into one value, and how pixel rows are hashed. A table of small mutations runs against one
// booted machine, with the hash taken before and after each, so only the named component may
// differ. The other state tests isolate the cartridge RAM window and recompute the fold by hand.
// All of this works on global machine state, so boot comes first and table changes pile up from
// case to case.
constexpr int kParts = 10;
// Reads the struct as an array starting at cpu, so cpu must be the first of ten adjacent uint64_t
// fields in the order the table's indexes use.
const uint64_t* parts_of(const StateHashParts& p) { return &p.cpu; }

// One change to the machine and the only component it may move.
struct HashCase {
  const char* what;
  void (*change)();
  // With -1 no k matches in the loop, so all components and the combined hash must stay the same.
  int part;  // index into StateHashParts
};

const HashCase kCases[] = {
    {"work RAM byte", [] { g_ram[0x1234] ^= 1; }, 2},
    {"D3", [] { g_cpu.D[3] ^= 0x100; }, 0},
    {"PC is not hashed", [] { g_cpu.PC ^= 2; }, -1},
    {"latched vertical interrupt", [] { s_own_vint_latched ^= 1; }, 1},
    {"main Z80 register", [] { g_machine.z80[0].b ^= 1; }, 3},
    {"second Z80 register is not hashed", [] { g_machine.z80[1].b ^= 1; }, -1},
    {"main Z80 RAM", [] { g_machine.bus.z80_ram[77] ^= 1; }, 4},
    {"pad TH counter", [] { g_machine.bus.pad_th_count[1] ^= 1; }, 5},
    {"cartridge RAM outside the window size", [] { g_machine.bus.sram[100] ^= 1; }, -1},
    {"VRAM", [] { g_machine.vdp.vram[9] ^= 1; }, 6},
    {"VDP V counter", [] { g_machine.vdp.vcounter ^= 1; }, 6},
    {"YM2612 slot 0", [] { ym2612_write(0, 0, 0x30), ym2612_write(0, 1, 0x55); }, 7},
    {"YM2612 slot 1 is not hashed", [] { ym2612_write(1, 0, 0x30), ym2612_write(1, 1, 0x55); }, -1},
    {"PSG slot 0", [] { psg_write(0, 0x93); }, 8},
    {"PSG slot 1 is not hashed", [] { psg_write(1, 0x93); }, -1},
    {"pending chip write", [] { chipwrite_push(5, 4, 0x9F, CHIPW_ORIGIN_68K); }, 9},
};

TEST(StateHash, EachChangeMovesOnlyItsOwnComponent) {
  ASSERT_TRUE(statefx::boot());
  statefx::run_frames(3);
  // Closes the window so that the table's flip of sram[100] lies outside what is hashed.
  g_machine.bus.sram_enabled = 0;
  g_machine.bus.sram_size = 0;
  for (const HashCase& c : kCases) {
    StateHashParts a, b;
    const uint64_t ha = cosim_state_hash(&a);
    // Hashing again with a null parts pointer must give the same value: the output is optional and
    // hashing leaves the state as it was.
    EXPECT_EQ(cosim_state_hash(nullptr), ha) << "stable: " << c.what;
    c.change();
    const uint64_t hb = cosim_state_hash(&b);
    for (int k = 0; k < kParts; ++k) {
      if (k == c.part) {
        EXPECT_NE(parts_of(a)[k], parts_of(b)[k]) << c.what;
      } else {
        EXPECT_EQ(parts_of(a)[k], parts_of(b)[k]) << c.what << " part " << k;
      }
    }
    EXPECT_EQ(ha != hb, c.part >= 0) << c.what;
  }
  statefx::settle();
}

TEST(StateHash, CartridgeRamCountsOnlyInsideItsWindow) {
  ASSERT_TRUE(statefx::boot());
  DuravurBus& b = g_machine.bus;
  b.sram_enabled = 1;
  // Both ends are inclusive: 0x200001 to 0x200010 is 16 bytes, so sram[15] is the last byte
  // counted and sram[16] the first left out.
  b.sram_start = 0x200001;
  b.sram_end = 0x200010;
  b.sram_size = 16;
  StateHashParts p0, p1, p2;
  cosim_state_hash(&p0);
  b.sram[15] ^= 1;
  cosim_state_hash(&p1);
  b.sram[16] ^= 1;
  cosim_state_hash(&p2);
  EXPECT_NE(p0.bus, p1.bus);
  EXPECT_EQ(p1.bus, p2.bus);
  statefx::settle();
}

TEST(StateHash, CombinationFoldsTheTenComponentsInOrder) {
  ASSERT_TRUE(statefx::boot());
  StateHashParts p;
  const uint64_t h = cosim_state_hash(&p);
  // The fold has its own start value, not the standard basis used below.
  uint64_t expect = 0x14650FB0739D0383ull;
  for (int k = 0; k < kParts; ++k) expect = cosim_fnv_u64(expect, parts_of(p)[k]);
  EXPECT_EQ(h, expect);
  // cosim_fnv_u64 is FNV-1a 64 over the value's bytes, low byte first:
  // "a" then seven zero bytes, from the standard basis.
  uint64_t ref = 0xCBF29CE484222325ull;
  const uint8_t bytes[8] = {'a', 0, 0, 0, 0, 0, 0, 0};
  for (uint8_t x : bytes) ref = (ref ^ x) * 0x100000001B3ull;
  EXPECT_EQ(cosim_fnv_u64(0xCBF29CE484222325ull, 'a'), ref);
  EXPECT_EQ((0xCBF29CE484222325ull ^ 'a') * 0x100000001B3ull, 0xAF63DC4C8601EC8Cull);  // published vector
}

TEST(FramebufHash, HashesOnlyTheVisibleWidthOfEachRow) {
  std::vector<uint32_t> a(4 * 3, 0x11223344), b = a;
  b[3] = 0xDEADBEEF;  // stride padding of row 0
  b[5] = 0xDEADBEEF;  // row 1, visible
  EXPECT_EQ(framebuf_hash(a.data(), 4, 3, 1), framebuf_hash(b.data(), 4, 3, 1)) << "padding is not hashed";
  EXPECT_NE(framebuf_hash(a.data(), 4, 3, 2), framebuf_hash(b.data(), 4, 3, 2)) << "visible pixels are";
  EXPECT_EQ(framebuf_hash(a.data(), 4, 3, 0), 0xCBF29CE484222325ull);
  static std::vector<uint32_t>* s_px = &a;
  // The lambda captures nothing, so a static pointer carries the local vector to it. The hook must
  // be cleared before that vector goes out of scope.
  g_framebuf_active_view = [] { return FramebufView{s_px->data(), 4, 3, 3}; };
  EXPECT_EQ(framebuf_active_hash(), framebuf_hash(a.data(), 4, 3, 3));
  g_framebuf_active_view = nullptr;
  EXPECT_EQ(framebuf_active_hash(), 0xCBF29CE484222325ull);
}

}  // namespace
