// Machine snapshots (GRB2 blobs): bound and save, parse, load with checks
// before restore, per-section digests, checkpoint keys, the second sound
// path, and a 60-frame replay of the basic cartridge from a snapshot.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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
#include "state/snapshot.h"
#include "state/state_hash.h"
#include "test_snapshot_fixture.h"

// ------------------------------------------------------------------ tests

namespace {

// Checks that a machine snapshot can be saved, refused or loaded without losing or disturbing
// state. The tests run the cartridge for some frames, take a blob, change the live machine, load
// the blob and compare digests, hashes or single fields. They share process-wide state such as
// g_ram, g_machine and the sound chips, so the fixture boots the machine before each test and
// clears hooks and settings after it. Tests that look inside a blob use rb_frame to find the
// offset and length of its ten sections.
std::vector<uint8_t> take_blob() {
  std::vector<uint8_t> blob(duravur_rb_bound());
  const uint64_t n = duravur_rb_save_untracked(blob.data(), blob.size());
  blob.resize(n);
  return blob;
}

uint64_t digest_of_live() {
  RbDigest d;
  duravur_rb_digest(&d);
  return d.combined;
}

// Each test starts from a machine that boot() has just powered on, so frame counts in a test are
// counted from reset and do not depend on test order.
class Snapshot : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(statefx::boot()) << "basic cartridge not available";
    duravur_rb_reset_for_tests();
    g_rb_recorder = {};
  }
  // The recorder hooks go first, because the checkpoint test points them at a local object that is
  // already gone here. The variable is removed before the reset, so no later test starts with a
  // section skipped.
  void TearDown() override {
    g_rb_recorder = {};
    unsetenv("DURAVUR_RB_NEGCTL_SKIP");
    duravur_rb_reset_for_tests();
    statefx::settle();
  }
};

TEST_F(Snapshot, BoundIsTheExactSizeOfASaveAndSmallerBuffersFailSilently) {
  statefx::run_frames(3);
  const uint64_t bound = duravur_rb_bound();
  // Eight bytes more than needed, while the size passed to the save is the exact bound; the result
  // depends on the size argument and not on the real buffer.
  std::vector<uint8_t> blob(bound + 8);
  EXPECT_EQ(duravur_rb_save_untracked(blob.data(), bound), bound);
  EXPECT_EQ(duravur_rb_save_untracked(blob.data(), bound - 1), 0u);
  EXPECT_EQ(duravur_rb_save_untracked(nullptr, bound), 0u);
  // The header takes 16 bytes: magic at 0, section count at 4, key at 8. A size of 15 cannot hold
  // even that.
  EXPECT_EQ(duravur_rb_save_untracked(blob.data(), 15), 0u);
  size_t off[10], len[10];
  ASSERT_EQ(rb_frame(blob.data(), bound, off, len), 1);
  // Sizes by section index; 0 means the size is not compared in this loop. A change to the layout
  // of a fixed section must be matched here.
  const size_t fixed[10] = {0, 76, 176, 65536, 98896, 0, 0, 0, 24, 0};
  for (int i = 0; i < 10; ++i)
    if (fixed[i]) {
      EXPECT_EQ(len[i], fixed[i]) << k_sections[i].name;
    }
  EXPECT_GT(len[0], 12u + 112u) << "the suspended coroutine's stack is carried";
  EXPECT_EQ(len[9], 0u);
  EXPECT_EQ(std::memcmp(blob.data(), "GRB2", 4), 0);
  EXPECT_EQ(rb_get32(blob.data() + 4), 10u);
  // An untracked save carries checkpoint key 0, the value that means no key was issued.
  EXPECT_EQ(rb_get64(blob.data() + 8), 0u);
}

// Runs the same 60 idle frames twice from one state. Comparing a digest per frame, not just the
// end state, shows the first frame at which a restored machine departs from the original run.
TEST_F(Snapshot, RestoreThenRunRepeatsEveryPerFrameDigest) {
  statefx::run_frames(20);
  const std::vector<uint8_t> blob = take_blob();
  ASSERT_FALSE(blob.empty());
  std::vector<uint64_t> first, again;
  const SimInput in = statefx::idle_input();
  for (int i = 0; i < 60; ++i) {
    duravur_sim_step(&in, nullptr, nullptr);
    first.push_back(digest_of_live());
  }
  // Taken before the load, since the load puts the machine back 60 frames.
  const uint64_t hash_after = cosim_state_hash(nullptr);
  ASSERT_EQ(duravur_rb_load(blob.data(), blob.size()), 1);
  for (int i = 0; i < 60; ++i) {
    duravur_sim_step(&in, nullptr, nullptr);
    again.push_back(digest_of_live());
  }
  EXPECT_EQ(first, again);
  EXPECT_EQ(cosim_state_hash(nullptr), hash_after);
  // The cartridge really ran: its vertical-interrupt counter moved.
  EXPECT_GT(g_ram[3] | g_ram[2] << 8, 60);
}

// The digest keeps a value per part beside the combined one, so a mismatch can be traced to one
// part. Part 3 is RAM, the same index as the RAM section of a blob.
TEST_F(Snapshot, OneFlippedRamByteChangesOnlyTheRamDigest) {
  statefx::run_frames(5);
  RbDigest a, b;
  duravur_rb_digest(&a);
  // XOR with the same mask twice gives the old byte back, which is how the second half of the test
  // returns to the first state.
  g_ram[0x8000] ^= 0x40;
  duravur_rb_digest(&b);
  for (int i = 0; i < 12; ++i) {
    if (i == 3) {
      EXPECT_NE(a.part[i], b.part[i]);
    } else {
      EXPECT_EQ(a.part[i], b.part[i]) << "part " << i;
    }
  }
  EXPECT_NE(a.combined, b.combined);
  // Two digests of one state taken at different times agree.
  g_ram[0x8000] ^= 0x40;
  duravur_rb_digest(&b);
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
}

// Malformed blobs and refused sections: nothing changes.
struct BadBlobCase {
  const char* what;
  // Edits a copy of a good blob. The offsets and lengths describe the blob before the edit, so an
  // edit that changes the size may only rely on offsets at or before the place it changes.
  void (*mutate)(std::vector<uint8_t>& blob, const size_t off[10], const size_t len[10]);
};

// A section's length is the 32-bit word just before its payload, hence off - 4 for the payload
// offset off.
void put_len(std::vector<uint8_t>& b, size_t off, uint32_t v) { rb_put32(b.data() + off - 4, v); }

// Some cases break the framing, others keep it valid and damage a value inside a section, so that
// the checks behind the framing are reached too.
const BadBlobCase kBadBlobs[] = {
    {"one extra trailing byte", [](auto& b, auto, auto) { b.push_back(0); }},
    {"one byte short", [](auto& b, auto, auto) { b.pop_back(); }},
    {"section count 9", [](auto& b, auto, auto) { rb_put32(b.data() + 4, 9); }},
    {"wrong magic", [](auto& b, auto, auto) { b[3] = '3'; }},
    {"overlong section", [](auto& b, auto off, auto len) { put_len(b, off[3], uint32_t(len[3] + 1)); }},
    {"cpu length 0", [](auto& b, auto off, auto len) {
       // The payload is removed along with its length, so the lengths still add up to the blob
       // size. The offset stays usable afterwards because the length word lies before the erased
       // bytes.
       b.erase(b.begin() + off[1], b.begin() + off[1] + len[1]);
       put_len(b, off[1], 0);
     }},
    {"evq port byte 5", [](auto& b, auto off, auto len) {
       const size_t at = off[7];
       // A queue of one event: a 4-byte count and 8 bytes of event. The port is byte 4 of the
       // event, so it is byte 8 of the section.
       std::vector<uint8_t> sec(4 + 8);
       rb_put32(sec.data(), 1);
       sec[4 + 4] = 5;
       b.erase(b.begin() + at, b.begin() + at + len[7]);
       b.insert(b.begin() + at, sec.begin(), sec.end());
       put_len(b, at, uint32_t(sec.size()));
     }},
    {"psg count 8193", [](auto& b, auto off, auto) { rb_put32(b.data() + off[6] + 52, 8193); }},
    {"psg attenuation 16", [](auto& b, auto off, auto) { b[off[6] + 23] = 16; }},
    {"sram window past its buffer", [](auto& b, auto off, auto) {
       const size_t bus = off[4] + offsetof(DuravurMachine, bus);
       rb_put32(b.data() + bus + offsetof(DuravurBus, sram_size), 16385);
     }},
    {"game section not empty", [](auto& b, auto off, auto) {
       // The last section is normally empty, so the byte added at the end becomes its payload once
       // the length says 1. Without the new length this would be the trailing byte case.
       b.push_back(0);
       put_len(b, off[9], 1);
     }},
    {"fm chip state damaged", [](auto& b, auto off, auto) { b[off[5] + 4 + 20] ^= 1; }},
    {"main Z80 line carry INT32_MIN", [](auto& b, auto off, auto) {
       rb_put32(b.data() + off[4] + offsetof(DuravurMachine, z80) + offsetof(Z80Cpu, line_cycle_carry), 0x80000000u);
     }},
    {"second Z80 line carry of a whole line", [](auto& b, auto off, auto) {
       // The second Z80 follows the first in the array, hence the extra sizeof(Z80Cpu). A carry
       // equal to a full line is already out of range.
       rb_put32(b.data() + off[4] + offsetof(DuravurMachine, z80) + sizeof(Z80Cpu) + offsetof(Z80Cpu, line_cycle_carry),
                kZ80CyclesPerLine);
     }},
    {"negative 68000 stall", [](auto& b, auto off, auto) {
       // Read as a signed 32-bit number, 0xFFFFFFF0 is -16. The field lies behind the
       // DuravurMachine image in the same section.
       rb_put32(b.data() + off[4] + sizeof(DuravurMachine) + 12, 0xFFFFFFF0u);
     }},
    {"exec frame pointer off the stack", [](auto& b, auto off, auto) { rb_put64(b.data() + off[0], 0x1000); }},
};

TEST_F(Snapshot, MalformedOrRefusedBlobsChangeNothing) {
  statefx::run_frames(10);
  const std::vector<uint8_t> good = take_blob();
  size_t off[10], len[10];
  ASSERT_TRUE(rb_frame(good.data(), good.size(), off, len));
  // Moves the live machine away from the blob, so a load that copied some sections before refusing
  // would show in the hash or the digest.
  statefx::run_frames(7);
  const uint64_t before = cosim_state_hash(nullptr);
  const uint64_t digest_before = digest_of_live();
  for (const BadBlobCase& c : kBadBlobs) {
    std::vector<uint8_t> bad = good;
    c.mutate(bad, off, len);
    EXPECT_EQ(duravur_rb_load(bad.data(), bad.size()), 0) << c.what;
    EXPECT_EQ(cosim_state_hash(nullptr), before) << c.what;
    EXPECT_EQ(digest_of_live(), digest_before) << c.what;
  }
  EXPECT_EQ(duravur_rb_load(nullptr, 100), 0);
  // One byte less than the 16-byte header and the first length word need together.
  EXPECT_EQ(duravur_rb_load(good.data(), 19), 0);
  // The unedited blob still loads, so the refusals above come from the edits.
  EXPECT_EQ(duravur_rb_load(good.data(), good.size()), 1);
}

// Skipping a section on purpose shows that a missing restore is visible. RAM must keep its present
// bytes although the load reports success.
TEST_F(Snapshot, NegativeControlLeavesTheNamedSectionAlone) {
  statefx::run_frames(4);
  const std::vector<uint8_t> blob = take_blob();
  statefx::run_frames(4);
  std::vector<uint8_t> ram_now(g_ram, g_ram + sizeof g_ram);
  setenv("DURAVUR_RB_NEGCTL_SKIP", "ram", 1);
  // The reset comes between changing the variable and the next load, here and again below, so the
  // load works with the new setting.
  duravur_rb_reset_for_tests();
  testing::internal::CaptureStderr();
  ASSERT_EQ(duravur_rb_load(blob.data(), blob.size()), 1);
  // The second load is there to show that the announcement is not repeated.
  ASSERT_EQ(duravur_rb_load(blob.data(), blob.size()), 1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::vector<uint8_t>(g_ram, g_ram + sizeof g_ram), ram_now);
  const std::string line = "[rb_state] NEGATIVE CONTROL: section 'ram' is not restored\n";
  EXPECT_NE(err.find(line), std::string::npos);
  // The first and the last match are at the same place only when the line occurs once.
  EXPECT_EQ(err.find(line), err.rfind(line)) << "announced once per process";
  setenv("DURAVUR_RB_NEGCTL_SKIP", "", 1);
  duravur_rb_reset_for_tests();
  g_ram[5] ^= 1;
  ASSERT_EQ(duravur_rb_load(blob.data(), blob.size()), 1);
  size_t off[10], len[10];
  ASSERT_TRUE(rb_frame(blob.data(), blob.size(), off, len));
  EXPECT_EQ(std::memcmp(g_ram, blob.data() + off[3], sizeof g_ram), 0);
}

TEST_F(Snapshot, MachineLoadReinstallsHostPointersAndRebuildsColours) {
  statefx::run_frames(3);
  std::vector<uint8_t> blob = take_blob();
  size_t off[10], len[10];
  ASSERT_TRUE(rb_frame(blob.data(), blob.size(), off, len));
  // Host pointers are stored as zero.
  const uint8_t* m = blob.data() + off[4];
  // Byte offsets of 8-byte pointers within the machine image, written as numbers; a change to the
  // layout of DuravurMachine moves them.
  for (size_t at : {size_t(65792), size_t(65800), size_t(65808), size_t(65816), size_t(65824)})
    EXPECT_EQ(rb_get64(m + at), 0u) << at;
  for (size_t z : {size_t(98688), size_t(98776)})
    for (size_t k = 0; k < 40; ++k) EXPECT_EQ(m[z + k], 0) << z + k;
  const DuravurMachine live = g_machine;
  // Cleared so that a load which merely left the live pointers alone would fail. The pointers not
  // cleared here show that the zeros stored in the blob do not end up in the machine.
  g_machine.bus.vdp = nullptr;
  g_machine.z80[0].read_byte = nullptr;
  g_machine.z80[1].userdata = nullptr;
  ASSERT_EQ(duravur_rb_load(blob.data(), blob.size()), 1);
  EXPECT_EQ(g_machine.bus.vdp, &g_machine.vdp);
  EXPECT_EQ(g_machine.vdp.dma_read, live.vdp.dma_read);
  EXPECT_EQ(g_machine.vdp.on_cram_write, live.vdp.on_cram_write);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(g_machine.z80[i].read_byte, live.z80[i].read_byte);
    EXPECT_EQ(g_machine.z80[i].userdata, static_cast<void*>(&g_machine.bus));
  }
}

TEST_F(Snapshot, SecondSoundPathTravelsInsideTheChipState) {
  statefx::run_frames(2);
  ym2612_write(1, 0, 0x30);
  ym2612_write(1, 1, 0x71);
  // On the PSG, 0x9A latches the attenuation of channel 0 with the low four bits as its value: 0xA
  // is 10, the number expected after the load. The later 0x9F sets it to 15.
  psg_write(1, 0x9A);
  g_ym68k.timer_b_value = 0x42;
  std::vector<uint8_t> c1_before;
  ym2612_save_blob(1, &c1_before);
  const std::vector<uint8_t> blob = take_blob();
  // Writes other values to the same registers, so the load has real changes to undo.
  ym2612_write(1, 0, 0x30);
  ym2612_write(1, 1, 0x05);
  psg_write(1, 0x9F);
  g_ym68k.timer_b_value = 0;
  ASSERT_EQ(duravur_rb_load(blob.data(), blob.size()), 1);
  std::vector<uint8_t> c1_after;
  ym2612_save_blob(1, &c1_after);
  EXPECT_EQ(c1_after, c1_before);
  EXPECT_EQ(psg_chip(1)->atten[0], 10);
  EXPECT_EQ(g_ym68k.timer_b_value, 0x42);
}

// The chip state is built once per snapshot, never carried into the next:
// each capture, and each size query and save outside a hold, sees the
// chips as they are now.
TEST_F(Snapshot, EachSnapshotSerialisesTheChipsAsTheyAreNow) {
  statefx::run_frames(2);
  auto fm_section = [](const std::vector<uint8_t>& blob) {
    size_t off[kRbSectionCount], len[kRbSectionCount];
    EXPECT_TRUE(rb_frame(blob.data(), blob.size(), off, len));
    return std::vector<uint8_t>(blob.begin() + long(off[5]), blob.begin() + long(off[5] + len[5]));
  };
  // Starting with no buffer makes the capture allocate one, which the caller owns and frees; the
  // bytes are copied out first.
  auto capture = [] {
    void* buf = nullptr;
    size_t cap = 0, size = 0;
    EXPECT_EQ(duravur_rb_capture(nullptr, 0, &buf, &cap, &size), 1);
    std::vector<uint8_t> blob(static_cast<uint8_t*>(buf), static_cast<uint8_t*>(buf) + size);
    std::free(buf);
    return blob;
  };
  ASSERT_STREQ(k_sections[5].name, "fm");
  const std::vector<uint8_t> first = capture();
  ym2612_write(1, 0, 0x30);
  ym2612_write(1, 1, 0x33);
  const std::vector<uint8_t> second = capture();
  EXPECT_NE(fm_section(second), fm_section(first));
  // A size query, a change, then a save: the save has the changed chips.
  std::vector<uint8_t> blob(duravur_rb_bound());
  // Only the data port is written, as the register chosen before the second capture is still
  // selected.
  ym2612_write(1, 1, 0x44);
  blob.resize(duravur_rb_save_untracked(blob.data(), blob.size()));
  EXPECT_NE(fm_section(blob), fm_section(second));
  ASSERT_EQ(duravur_rb_load(blob.data(), blob.size()), 1);
  EXPECT_EQ(fm_section(take_blob()), fm_section(blob));
}

TEST_F(Snapshot, PendingSamplesAndChipWritesRoundTrip) {
  statefx::run_frames(2);
  chipwrite_push(100, 4, 0x9C, CHIPW_ORIGIN_68K);
  chipwrite_push(200, 1, 0x33, CHIPW_ORIGIN_Z80);
  ym2612_advance_chip(0, 1008 * 5);
  psg_advance_chip(0, 240 * 7);
  YmChip& y = *ym2612_chip(0);
  PsgChip& p = *psg_chip(0);
  // Samples from consumed up to produced are waiting to be played; only their number matters, not
  // where they start.
  const uint64_t yn = y.produced - y.consumed, pn = p.produced - p.consumed;
  ASSERT_GT(yn, 0u);
  ASSERT_GT(pn, 0u);
  // Takes the first waiting sample of one buffer and the last of the other, so a copy that is
  // shifted or too short is noticed.
  const int16_t yl = y.filtered[y.consumed][0], yr = y.raw[y.consumed + yn - 1][1];
  const int16_t pf = p.filtered[p.consumed];
  const std::vector<uint8_t> blob = take_blob();
  chipwrite_clear();
  y.produced = y.consumed = 0;
  p.produced = p.consumed = 0;
  ASSERT_EQ(duravur_rb_load(blob.data(), blob.size()), 1);
  EXPECT_EQ(chipwrite_pending(), 2u);
  ChipWriteEvent ev[2];
  ASSERT_EQ(chipwrite_peek(ev, 2), 2u);
  EXPECT_EQ(ev[0].stamp, 100u);
  EXPECT_EQ(ev[1].value, 0x33);
  // A load moves the waiting samples to the start of the buffer: consumed becomes 0, produced
  // their count, and the sample once at consumed is now at 0.
  EXPECT_EQ(y.produced, yn);
  EXPECT_EQ(y.consumed, 0u);
  EXPECT_EQ(y.filtered[0][0], yl);
  EXPECT_EQ(y.raw[yn - 1][1], yr);
  EXPECT_EQ(p.produced, pn);
  EXPECT_EQ(p.filtered[0], pf);
}

// Checkpoint keys with a stand-in recorder.
struct FakeRecorder {
  bool on = true, in_frame = false;
  std::string log;
  std::vector<std::string> failures;
};
// The hooks are plain function pointers, so their lambdas cannot capture the recorder and reach it
// through this pointer.
FakeRecorder* s_rec;

TEST_F(Snapshot, CheckpointKeysAreIssuedOutsideFramesAndRestoresAreRecorded) {
  FakeRecorder rec;
  s_rec = &rec;
  g_rb_recorder.recording = [] { return s_rec->on ? 1 : 0; };
  g_rb_recorder.in_frame = [] { return s_rec->in_frame ? 1 : 0; };
  g_rb_recorder.append = [](const char* t) { s_rec->log += t; };
  // A failure also ends the recording, which is why the test switches it on again before the last
  // load.
  g_rb_recorder.fail = [](const char* r) {
    s_rec->failures.push_back(r);
    s_rec->on = false;
  };
  statefx::run_frames(1);
  void* buf = nullptr;
  size_t cap = 0, size = 0;
  ASSERT_EQ(duravur_rb_capture(nullptr, 0, &buf, &cap, &size), 1);
  EXPECT_EQ(size, duravur_rb_bound());
  EXPECT_EQ(rb_get64(static_cast<uint8_t*>(buf) + 8), 1u);
  // Passes the buffer and capacity of the first capture again; the test keeps ownership throughout
  // and frees the buffer once at the end.
  ASSERT_EQ(duravur_rb_capture(nullptr, 0, &buf, &cap, &size), 1);
  EXPECT_EQ(rb_get64(static_cast<uint8_t*>(buf) + 8), 2u);
  EXPECT_EQ(rec.log, "K 1\nK 2\n");
  // The blob holds key 2, so the restore is logged as R 2 and refers back to the K 2 line.
  ASSERT_EQ(duravur_rb_load(buf, size), 1);
  EXPECT_EQ(rec.log, "K 1\nK 2\nR 2\n");
  rec.in_frame = true;
  ASSERT_EQ(duravur_rb_capture(nullptr, 0, &buf, &cap, &size), 1);
  // Inside a frame the capture still succeeds, but gets key 0 and fails the recording.
  EXPECT_EQ(rb_get64(static_cast<uint8_t*>(buf) + 8), 0u);
  ASSERT_EQ(rec.failures.size(), 1u);
  EXPECT_EQ(rec.failures[0], "snapshot taken inside a tick; recording cannot reproduce it");
  // A restored blob with key 0 while recording fails the recording.
  rec.on = true;
  rec.in_frame = false;
  // The load itself succeeds: a missing key spoils the recording, not the restore.
  ASSERT_EQ(duravur_rb_load(buf, size), 1);
  ASSERT_EQ(rec.failures.size(), 2u);
  EXPECT_EQ(rec.failures[1], "restored checkpoint was not recorded");
  std::free(buf);
}
}  // namespace
