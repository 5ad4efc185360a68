// Save-state slot files on the basic cartridge: save at the boundary and load
// back with the same frame hashes, rejected copies that change nothing,
// section checks behind a valid CRC, the 900-frame limit, slot names, notices.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/bus.h"
#include "runtime/fiber.h"
#include "runtime/glue.h"
#include "runtime/machine.h"
#include "state/paths.h"
#include "state/slot_file.h"
#include "state/snapshot.h"
#include "state/state_hash.h"
#include "test_snapshot_fixture.h"

namespace {

// A file that cannot be opened gives an empty vector, the same as an empty file, because the
// iterator of a failed stream equals the end iterator at once.
std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}
// Truncation matters when a shorter copy follows a longer one under the same name: a leftover tail
// would change the file's length.
void write_file(const std::string& path, const std::vector<uint8_t>& data) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}
// Recomputes the CRC over everything behind the 112-byte header and stores it at offset 84. The
// file must be at least 112 bytes long, as the unsigned subtraction would otherwise wrap to a huge
// length.
void fix_crc(std::vector<uint8_t>& file) {
  const uint32_t crc = uint32_t(crc32(crc32(0, Z_NULL, 0), file.data() + 112, uInt(file.size() - 112)));
  rb_put32(file.data() + 84, crc);
}

// The clock in milliseconds that the ticks_ms hooks return. It moves only when a test sets it, so
// notice times are exact.
uint32_t s_now = 1000;

// Reports of ended saves: "path slot ok".
std::vector<std::string> s_finished;
// Builds its own string from the path during the call, so the entry stays valid after the pending
// path is cleared or overwritten.
void note_finished(const char* path, int slot, int ok) {
  s_finished.push_back(std::string(path) + " " + std::to_string(slot) + " " + std::to_string(ok));
}

// Boots the cartridge anew for each test and gives it a scratch folder named after the test. Files
// may remain there from an earlier run, which is why several tests remove their target first.
class SlotFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(statefx::boot()) << "basic cartridge not available";
    dir_ = statefx::scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Emptied before the two hooks are set, so that no other hook, such as a window title setter
    // from another test, stays in place.
    g_state_file_services = {};
    g_state_file_services.ticks_ms = [] { return s_now; };
    g_state_file_services.save_finished = note_finished;
    s_finished.clear();
    runner_state_notice("");
  }
  // The resolver has to go as well as the hooks: it is global, and the next test would otherwise
  // get its paths from this one's folder.
  void TearDown() override {
    g_state_file_services = {};
    duravur_state_set_path_resolver(nullptr);
    statefx::settle();
  }

  // Queues a save and runs frames until the boundary writer has finished.
  bool save(const std::string& path, int max_frames = 50) {
    // False here means the request was refused and nothing was queued, so there is no point in
    // running frames.
    if (!runner_save_state_file(path.c_str())) return false;
    for (int i = 0; i < max_frames && host_state_pending[0]; ++i) {
      statefx::run_frames(1);
      runner_state_pending_step();
    }
    // An empty pending path says only that the request has ended. It is true for a failed write as
    // well, so callers that need the file must look at the notice, the report or the file itself.
    return host_state_pending[0] == '\0';
  }
  std::string dir_;
};

TEST_F(SlotFile, SavedSlotLoadsBackAndTheNextFramesRepeat) {
  statefx::run_frames(30);
  const std::string path = dir_ + "/native_save_3.bin";
  // Without this, a file left by an earlier run could be read and loaded even if the save wrote
  // nothing.
  std::remove(path.c_str());
  testing::internal::CaptureStderr();
  ASSERT_TRUE(save(path));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[SAVE] queued for the next resumable gameplay boundary: " + path + "\n"), std::string::npos);
  EXPECT_NE(err.find("[SAVE] saved " + path + "\n"), std::string::npos);
  EXPECT_STREQ(s_state_notice, "STATE SAVED TO SLOT 3");
  EXPECT_EQ(s_state_requested, 0u);
  EXPECT_EQ(s_state_parked, 0u);
  const std::vector<uint8_t> file = read_file(path);
  // The fixed parts add up to 164638 bytes: 112 + 16 + 94 + 65536 + 98880. The file must be
  // longer, since more data follows the machine record.
  ASSERT_GT(file.size(), 112u + 16 + 94 + 65536 + 98880);
  EXPECT_EQ(std::memcmp(file.data(), "GRHOST2", 8), 0);
  // The tag has 25 characters, so comparing 26 bytes checks its terminator too, just as 8 bytes
  // cover the seven letters of the magic and theirs.
  EXPECT_EQ(std::memcmp(file.data() + 8, "qd2-0.1.0-00000000-state1", 26), 0);
  // The length stored at offset 80 counts the payload only, not the header. The fields from 88 on
  // give the section sizes in file order.
  EXPECT_EQ(rb_get32(file.data() + 80), file.size() - 112);
  EXPECT_EQ(rb_get32(file.data() + 88), 16u);
  EXPECT_EQ(rb_get32(file.data() + 92), 94u);
  EXPECT_EQ(rb_get32(file.data() + 96), 65536u);
  EXPECT_EQ(rb_get32(file.data() + 100), 98880u);
  EXPECT_EQ(rb_get32(file.data() + 108), 52u);
  // Host pointers inside the machine record are zeros.
  const uint8_t* machine = file.data() + 112 + 16 + 94 + 65536;
  // An address from this process would mean nothing to the one that loads the file, and it would
  // make equal states differ on disk.
  EXPECT_EQ(rb_get64(machine + 65792), 0u);
  EXPECT_EQ(rb_get64(machine + 65824), 0u);
  EXPECT_EQ(rb_get64(machine + 98688), 0u);

  std::vector<uint64_t> pictures, state_hashes;
  // The run that follows the save is recorded by picture only. Machine state hashes are compared
  // further down, between two loads of the same file.
  statefx::run_frames(300, nullptr, &pictures);
  // Read just before the load, so that the difference of one belongs to the load and not to the
  // frames above.
  const int resets = statefx::post_reset_calls();
  testing::internal::CaptureStderr();
  ASSERT_EQ(runner_load_state_file(path.c_str()), 1);
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[LOAD] loaded " + path + "\n"), std::string::npos);
  EXPECT_STREQ(s_state_notice, "STATE LOADED FROM SLOT 3");
  EXPECT_EQ(statefx::post_reset_calls(), resets + 1);
  // The resume address is the boundary's address with bit 31 set, so a comparison with the bare
  // address would fail.
  EXPECT_EQ(s_game_fiber_resume_pc, 0x80000000u | statefx::boundary_pc());
  std::vector<uint64_t> pictures_again, state_again;
  statefx::run_frames(300, &state_hashes, &pictures_again);
  // An ASSERT, because the next line reads the first element.
  ASSERT_EQ(pictures.size(), 300u);
  // Two runs that delivered no rows would also match each other. This value is the one such a
  // frame would have, so the first hash must differ from it.
  EXPECT_NE(pictures[0], 0xCBF29CE484222325ull) << "rows were delivered";
  EXPECT_EQ(pictures, pictures_again) << "the next 300 frame hashes repeat";
  // Loading the same file again gives the same 300 machine states.
  ASSERT_EQ(runner_load_state_file(path.c_str()), 1);
  statefx::run_frames(300, &state_again);
  EXPECT_EQ(state_hashes, state_again);
}

// Damaged or foreign copies of a good file: refused, the machine unchanged.
struct BadFileCase {
  const char* what;
  void (*mutate)(std::vector<uint8_t>& f);
  // Set for damage that should get past the CRC and be caught by a later check. It stays false
  // where the header, the length or the CRC itself is to refuse the file, and must stay false for
  // copies shorter than the header.
  bool fix_crc;
};

// File offsets of the sections: 112, 128, 222 and 65758. Each builds on the sizes before it, so a
// changed section size has to be changed here too, or the cases below damage the wrong bytes.
constexpr size_t kGame = 112, kGlue = kGame + 16, kRam = kGlue + 94, kMachine = kRam + 65536;

// Values sit just past a limit where there is one: attenuation 16 when four bits reach 15,
// interrupt mode 3 when the Z80 has 0 to 2, a carry of 228 for a whole line. The attenuation byte
// is addressed from the end of the file, within the last 52 bytes, so it does not depend on the
// length of the chip state before it.
const BadFileCase kBadFiles[] = {
    {"one byte short", [](auto& f) { f.pop_back(); }, false},
    {"one byte long", [](auto& f) { f.push_back(0); }, false},
    {"flipped CRC bit", [](auto& f) { f[84] ^= 0x10; }, false},
    {"damaged payload", [](auto& f) { f[kRam + 100] ^= 1; }, false},
    {"wrong magic", [](auto& f) { f[6] = '3'; }, false},
    {"another build's tag", [](auto& f) { f[8 + 5] = '9'; }, false},
    {"reserved byte 72 set", [](auto& f) { f[72] = 1; }, false},
    {"another ROM image", [](auto& f) { f[76] ^= 1; }, false},
    {"empty file", [](auto& f) { f.clear(); }, false},
    {"header only", [](auto& f) { f.resize(112); }, false},
    {"section sizes do not add up", [](auto& f) { rb_put32(f.data() + 92, 95); }, false},
    {"game record size changed", [](auto& f) { rb_put32(f.data() + 88, 15); }, false},
    {"game layer refuses its record", [](auto& f) { f[kGame] = 'X'; }, true},
    {"cartridge-RAM window outside its buffer",
     [](auto& f) { rb_put32(f.data() + kMachine + offsetof(DuravurMachine, bus) + offsetof(DuravurBus, sram_size), 16385); },
     true},
    {"PSG attenuation out of range", [](auto& f) { f[f.size() - 52 + 23] = 16; }, true},
    {"Z80 interrupt mode 3", [](auto& f) { f[kMachine + 98688 + 77] = 3; }, true},
    {"main Z80 line carry INT32_MIN", [](auto& f) { rb_put32(f.data() + kMachine + 98688 + 80, 0x80000000u); }, true},
    {"second Z80 line carry of a whole line", [](auto& f) { rb_put32(f.data() + kMachine + 98688 + 88 + 80, 228); },
     true},
    {"YM2612 chip state damaged", [](auto& f) { f[kMachine + 98880 + 4 + 4 + 20] ^= 1; }, true},
    {"YM2612 chip state length differs", [](auto& f) { rb_put32(f.data() + kMachine + 98880, 7); }, true},
};

TEST_F(SlotFile, DamagedOrForeignCopiesAreRejectedWithTheMachineUnchanged) {
  statefx::run_frames(10);
  const std::string good_path = dir_ + "/good.bin";
  ASSERT_TRUE(save(good_path));
  const std::vector<uint8_t> good = read_file(good_path);
  // Moves the machine on from the saved state. Had it stayed there, a load that wrongly restored
  // some sections before refusing would leave the hash unchanged and go unnoticed.
  statefx::run_frames(5);
  const std::string path = dir_ + "/native_save_3.bin";
  for (const BadFileCase& c : kBadFiles) {
    // Each case starts from the good file again, so damage does not add up from one case to the
    // next.
    std::vector<uint8_t> bad = good;
    c.mutate(bad);
    // Has to follow the mutation, as the CRC covers the changed bytes.
    if (c.fix_crc) fix_crc(bad);
    write_file(path, bad);
    StateHashParts before_parts;
    const uint64_t before = cosim_state_hash(&before_parts);
    // A copy of the processor registers, compared byte by byte in addition to the state hash.
    const M68kCpu cpu = g_cpu;
    const int resets = statefx::post_reset_calls();
    testing::internal::CaptureStderr();
    EXPECT_EQ(runner_load_state_file(path.c_str()), 0) << c.what;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[LOAD] rejected: missing, damaged, incompatible build or configuration " + path),
              std::string::npos)
        << c.what;
    EXPECT_STREQ(s_state_notice, "LOAD REJECTED: SLOT 3") << c.what;
    EXPECT_EQ(cosim_state_hash(nullptr), before) << c.what;
    EXPECT_EQ(std::memcmp(&cpu, &g_cpu, sizeof cpu), 0) << c.what;
    // A good load raises this counter by one, so an equal count shows that the refusal came before
    // that step.
    EXPECT_EQ(statefx::post_reset_calls(), resets) << c.what;
  }
  EXPECT_EQ(runner_load_state_file((dir_ + "/missing.bin").c_str()), 0);
  // The name missing.bin does not match the slot pattern, so the notice carries no slot number.
  EXPECT_STREQ(s_state_notice, "LOAD REJECTED");
  // The untouched copy still loads, under a name that is not a slot.
  write_file(path + ".old", good);
  // Shows that the refusals came from the damage: the same bytes without it are accepted.
  EXPECT_EQ(runner_load_state_file((path + ".old").c_str()), 1);
  EXPECT_STREQ(s_state_notice, "STATE LOADED");
}

TEST_F(SlotFile, NoBoundaryWithin900FramesAbandonsTheSaveAndKeepsTheOldFile) {
  const std::string path = dir_ + "/native_save_4.bin";
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  write_file(path, old);
  // With parking off the game never reaches a boundary where the save could be written, so only
  // the limit can end the request.
  statefx::allow_parking(false);
  ASSERT_EQ(runner_save_state_file(path.c_str()), 1);
  // These frames do not shorten the wait. The limit counts calls of runner_state_pending_step, and
  // none is made here.
  statefx::run_frames(3);
  testing::internal::CaptureStderr();
  // The session loop runs the writer once after every frame.
  for (int i = 1; i < 900; ++i) {
    runner_state_pending_step();
    ASSERT_NE(host_state_pending[0], '\0') << "gave up after " << i << " frames";
  }
  // The 900th call. The loop above made 899 and the save had to be still queued after each of
  // them.
  runner_state_pending_step();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(host_state_pending[0], '\0');
  EXPECT_EQ(s_state_requested, 0u);
  EXPECT_NE(err.find("[SAVE] no resumable game boundary in 900 frames; previous state retained.\n"),
            std::string::npos);
  EXPECT_STREQ(s_state_notice, "SAVE UNAVAILABLE HERE");
  // The old bytes survive, which means the target must not be opened for writing while a save is
  // only queued.
  EXPECT_EQ(read_file(path), old);
  // Giving up is reported like any other end, once and with ok as 0.
  EXPECT_EQ(s_finished, std::vector<std::string>{path + " 4 0"});
}

TEST_F(SlotFile, FailedWritesAndRefusalsKeepThePreviousFile) {
  // The final path is a directory: the store cannot replace it.
  const std::string blocked = dir_ + "/native_save_5.bin";
  std::remove(blocked.c_str());
  // A folder left by an earlier run serves just as well, so EEXIST counts as success.
  ASSERT_EQ(mkdir(blocked.c_str(), 0755) == 0 || errno == EEXIST, true);
  testing::internal::CaptureStderr();
  // True although the write fails: save() tells only that the request is over. The message and the
  // notice below show how it ended.
  ASSERT_TRUE(save(blocked));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[SAVE] failed (previous state retained) " + blocked), std::string::npos);
  EXPECT_STREQ(s_state_notice, "SAVE FAILED: SLOT 5");
  // The machine must be released after a failed write too, or the game would stay held at the
  // boundary.
  EXPECT_EQ(s_state_parked, 0u);
  // A path of 512 characters or more is refused.
  testing::internal::CaptureStderr();
  // The slash and 511 letters make 512 characters, one too many. The next request has 511 and is
  // accepted, since queuing checks the length and not whether the file can be created.
  EXPECT_EQ(runner_save_state_file(("/" + std::string(511, 'a')).c_str()), 0);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(runner_save_state_file(("/" + std::string(510, 'a')).c_str()), 1);
  // A second request replaces the first; a refused load keeps it queued.
  EXPECT_EQ(runner_save_state_file((dir_ + "/first.bin").c_str()), 1);
  EXPECT_EQ(runner_save_state_file((dir_ + "/second.bin").c_str()), 1);
  // Only one request is held at a time, so the pending path is the latest one accepted.
  EXPECT_EQ(std::string(host_state_pending), dir_ + "/second.bin");
  runner_load_state_file((dir_ + "/missing.bin").c_str());
  EXPECT_EQ(std::string(host_state_pending), dir_ + "/second.bin");
  EXPECT_EQ(s_state_requested, 1u);
}

// A load that is refused changes nothing, the save queue included: the save
// queued before it stays queued and is written at its boundary, holding the
// machine as it was. A load that succeeds drops it (it would write the loaded
// state under the name asked for before).
TEST_F(SlotFile, ARefusedLoadKeepsTheQueuedSaveWhichIsThenWritten) {
  statefx::run_frames(30);
  const std::string good = dir_ + "/good.bin", junk = dir_ + "/junk.bin", target = dir_ + "/native_save_1.bin";
  ASSERT_TRUE(save(good));
  // Eleven bytes, far less than the 112-byte header, so this is refused before any section could
  // be read.
  write_file(junk, {'n', 'o', 't', ' ', 'a', ' ', 's', 't', 'a', 't', 'e'});
  std::remove(target.c_str());
  const struct {
    const char* what;
    std::string load;
  } refused[] = {
      {"missing file", dir_ + "/missing.bin"},
      {"no state file", junk},
      {"a folder", dir_},
      {"path too long", "/" + std::string(600, 'a')},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    // Removed in each round, so the file found at the end of the round was written in that round.
    std::remove(target.c_str());
    s_finished.clear();
    statefx::allow_parking(false);  // the save waits for its boundary
    ASSERT_EQ(runner_save_state_file(target.c_str()), 1);
    statefx::run_frames(2);
    // One turn of the writer without a boundary, so that the load meets a save that is already
    // waiting and not one just queued.
    runner_state_pending_step();
    ASSERT_EQ(std::string(host_state_pending), target);
    // Taken after the last frame and before the load, so any difference afterwards comes from the
    // load alone.
    const uint64_t before = cosim_state_hash(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(runner_load_state_file(c.load.c_str()), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("cancelled"), std::string::npos) << err;
    EXPECT_EQ(std::string(host_state_pending), target);
    EXPECT_EQ(s_state_requested, 1u);
    EXPECT_EQ(cosim_state_hash(nullptr), before);
    EXPECT_TRUE(s_finished.empty());
    // The boundary comes: the save lands, with the machine of that frame.
    statefx::allow_parking(true);
    // The same loop as in save(), written out because calling save() would queue the path a second
    // time and no longer prove that the first request survived.
    for (int i = 0; i < 50 && host_state_pending[0]; ++i) {
      statefx::run_frames(1);
      runner_state_pending_step();
    }
    EXPECT_EQ(host_state_pending[0], '\0');
    // A single entry for the whole round: the refused load added none, and the write added one
    // with ok as 1.
    EXPECT_EQ(s_finished, std::vector<std::string>{target + " 1 1"});
    EXPECT_STREQ(s_state_notice, "STATE SAVED TO SLOT 1");
    // Only the sizes can be compared. The machine has run on since good.bin was written, so the
    // contents differ.
    EXPECT_EQ(read_file(target).size(), read_file(good).size());
  }
  // A load that succeeds cancels the queued save.
  s_finished.clear();
  std::remove(target.c_str());
  // Parking is off again, so the save is certain to be still queued when the load arrives.
  statefx::allow_parking(false);
  ASSERT_EQ(runner_save_state_file(target.c_str()), 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(runner_load_state_file(good.c_str()), 1);
  const std::string err = testing::internal::GetCapturedStderr();
  const size_t cancelled =
      err.find("[SAVE] cancelled before a resumable boundary: " + target + " (a state was loaded first); not written\n");
  EXPECT_NE(cancelled, std::string::npos) << err;
  // The cancellation has to be printed before the load's own message, so the log reads in the
  // order things happened.
  EXPECT_LT(cancelled, err.find("[LOAD] loaded " + good + "\n")) << err;
  EXPECT_EQ(host_state_pending[0], '\0');
  EXPECT_EQ(s_state_requested, 0u);
  EXPECT_EQ(s_finished, std::vector<std::string>{target + " 1 0"});
  // Both outcomes share one notice, as a second one would overwrite the first and hide the
  // cancelled save.
  EXPECT_STREQ(s_state_notice, "STATE LOADED (SLOT 1 SAVE CANCELLED)");
  statefx::allow_parking(true);
}

// A state file whose path cannot be made (the data folder's path leaves no
// room for its name, or the path itself is too long) is refused at once, on
// one line and in the notice, and changes nothing: a save queued before
// stays queued; the data folder's resolver is not asked for the name.
TEST_F(SlotFile, AStateFileWhosePathCannotBeMadeIsRefusedAtOnce) {
  // Static because the resolver is a plain function pointer and can capture nothing. It also
  // returns a pointer into s_resolved, which has to stay valid after the call.
  static std::string s_folder, s_resolved;
  static int s_asked;
  // Room for "a.bin" (5 characters) but not for a slot's name (17).
  s_folder = dir_ + "/";
  // Pads the folder to exactly 500 characters, the closing slash included. A slot name then needs
  // 517 and a.bin 505, on either side of the limit of 511.
  s_folder += std::string(500 - s_folder.size() - 1, 'd') + "/";
  s_asked = 0;
  duravur_state_set_path_resolver([](const char* name) {
    // Calls with an empty name are not counted. They yield the folder alone, while the test is
    // about names being asked for.
    if (name[0]) ++s_asked;
    s_resolved = s_folder + name;
    return s_resolved.c_str();
  });
  // Made absolute so that the long folder is not put in front of it; otherwise this save would be
  // refused as well.
  const std::string queued = std::filesystem::absolute(dir_).string() + "/native_save_4.bin";
  const std::string refusal = " characters, more than the 511 a state file's path may have; ";
  // The lengths in the messages are 517 for the two slots, 520 for the other file and 521 for the
  // absolute path, which does not use the folder at all.
  const struct {
    const char* what;
    bool save;
    std::string path;
    std::string line;
    const char* notice;
  } cases[] = {
      {"slot save", true, "native_save_1.bin",
       "[SAVE] refused native_save_1.bin: its path would have " + std::to_string(s_folder.size() + 17) + refusal +
           "nothing queued\n",
       "SAVE FAILED: SLOT 1"},
      {"slot load", false, "native_save_2.bin",
       "[LOAD] refused native_save_2.bin: its path would have " + std::to_string(s_folder.size() + 17) + refusal +
           "nothing loaded\n",
       "LOAD REJECTED: SLOT 2"},
      {"other save", true, "other_state_file.bin",
       "[SAVE] refused other_state_file.bin: its path would have " + std::to_string(s_folder.size() + 20) + refusal +
           "nothing queued\n",
       "SAVE FAILED"},
      {"absolute save", true, "/" + std::string(520, 'a'),
       "[SAVE] refused /" + std::string(520, 'a') + ": its path would have 521" + refusal + "nothing queued\n",
       "SAVE FAILED"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    statefx::allow_parking(false);
    // Asks for the same file in each round. A repeated path replaces nothing, so no cancellation
    // is reported, and the list is cleared only after this call.
    ASSERT_EQ(runner_save_state_file(queued.c_str()), 1);
    s_finished.clear();
    const uint64_t before = cosim_state_hash(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(c.save ? runner_save_state_file(c.path.c_str()) : runner_load_state_file(c.path.c_str()), 0);
    // Compares the whole output and not a part of it, so a second line, such as a cancellation,
    // would fail the case.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    EXPECT_STREQ(s_state_notice, c.notice);
    EXPECT_EQ(std::string(host_state_pending), queued) << "the save queued before stays";
    EXPECT_EQ(s_state_requested, 1u);
    EXPECT_TRUE(s_finished.empty());
    EXPECT_EQ(cosim_state_hash(nullptr), before);
    // Starts as "x" so that the empty string below proves the call wrote to the buffer when it
    // refused.
    char out[kStatePathMax + 16] = "x";
    EXPECT_EQ(duravur_state_resolve_path(c.path.c_str(), out, sizeof out), 0);
    EXPECT_STREQ(out, "");
  }
  // The refusal has to follow from the folder's length and the name's length alone, before the
  // resolver sees the name.
  EXPECT_EQ(s_asked, 0) << "no name was resolved past the limit";
  // A name that still fits is resolved in the folder.
  char out[kStatePathMax + 16];
  EXPECT_EQ(duravur_state_resolve_path("a.bin", out, sizeof out), 1);
  EXPECT_EQ(out, s_folder + "a.bin");
  duravur_state_set_path_resolver(nullptr);
  testing::internal::CaptureStderr();
  // Ends the save that the last round left queued. Its message goes to a capture of its own, as it
  // is not part of what is tested.
  runner_state_end_of_run();
  testing::internal::GetCapturedStderr();
  statefx::allow_parking(true);
}

// Every queued save reports its end once: landed, failed, replaced or dropped by a load.
TEST_F(SlotFile, EveryQueuedSaveReportsHowItEnded) {
  statefx::run_frames(30);
  const std::string landed = dir_ + "/native_save_3.bin";
  const std::string blocked = dir_ + "/native_save_5.bin";
  ASSERT_EQ(mkdir(blocked.c_str(), 0755) == 0 || errno == EEXIST, true);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(save(landed));
  ASSERT_TRUE(save(blocked));
  // From here on no frames are run, so the requests below can end only by being replaced or
  // dropped.
  ASSERT_EQ(runner_save_state_file(landed.c_str()), 1);
  ASSERT_EQ(runner_save_state_file(landed.c_str()), 1);  // the same file again: still one request
  ASSERT_EQ(runner_save_state_file((dir_ + "/second.bin").c_str()), 1);
  runner_load_state_file((dir_ + "/missing.bin").c_str());  // refused: second.bin stays queued
  ASSERT_EQ(runner_load_state_file(landed.c_str()), 1);      // drops it
  runner_load_state_file((dir_ + "/missing.bin").c_str());  // nothing queued: no report
  testing::internal::GetCapturedStderr();
  // In order: the write that landed, the write blocked by the folder, the save to slot 3 replaced
  // by second.bin, and second.bin dropped by the good load. The last has slot 0, because its name
  // is not a slot's.
  const std::vector<std::string> want = {landed + " 3 1", blocked + " 5 0", landed + " 3 0",
                                         dir_ + "/second.bin 0 0"};
  EXPECT_EQ(s_finished, want);
}

// A queued save that is dropped before its boundary (replaced by another,
// cancelled by a load that succeeds, or left at the end of the run) is said:
// in the notice and on standard error. A refused load drops nothing.
TEST_F(SlotFile, DroppedQueuedSavesAreSaid) {
  const std::string d = dir_ + "/";
  statefx::run_frames(30);
  // Slot 6 is the one good file for the load cases. Slot 5 is never saved here, so loading it is
  // refused.
  ASSERT_TRUE(save(d + "native_save_6.bin"));
  auto slot = [&](int n) { return d + "native_save_" + std::to_string(n) + ".bin"; };
  auto replaced = [&](const std::string& a, const std::string& b) {
    return "[SAVE] cancelled before a resumable boundary: " + a + " (replaced by a save to " + b + "); not written\n";
  };
  auto queued = [&](const std::string& a) { return "[SAVE] queued for the next resumable gameplay boundary: " + a + "\n"; };
  auto loaded_first = [&](const std::string& a) {
    return "[SAVE] cancelled before a resumable boundary: " + a + " (a state was loaded first); not written\n";
  };
  const std::string rejected = "[LOAD] rejected: missing, damaged, incompatible build or configuration ";
  // A successful load also restarts the game fiber, which prints this line between the
  // cancellation and the load message. The address is asked for at run time so the text follows
  // the cartridge.
  char restarted[64];
  std::snprintf(restarted, sizeof restarted, "[fiber] restarted game fiber at $%06X\n", statefx::boundary_pc());
  // Each case gives the complete standard error text, so both the wording and the order of
  // messages are fixed. The actions are std::function because they capture the helpers above.
  struct {
    const char* what;
    std::function<void()> act;
    const char* notice;
    std::string err;
  } cases[] = {
      {"slot replaced by slot",
       [&] {
         runner_save_state_file(slot(1).c_str());
         runner_save_state_file(slot(2).c_str());
       },
       "SLOT 1 SAVE CANCELLED, SLOT 2 QUEUED", queued(slot(1)) + replaced(slot(1), slot(2)) + queued(slot(2))},
      {"other file replaced by slot",
       [&] {
         runner_save_state_file((d + "other.bin").c_str());
         runner_save_state_file(slot(2).c_str());
       },
       "SAVE CANCELLED, SLOT 2 QUEUED", queued(d + "other.bin") + replaced(d + "other.bin", slot(2)) + queued(slot(2))},
      {"slot replaced by other file",
       [&] {
         runner_save_state_file(slot(1).c_str());
         runner_save_state_file((d + "other.bin").c_str());
       },
       "SLOT 1 SAVE CANCELLED, NEW SAVE QUEUED",
       queued(slot(1)) + replaced(slot(1), d + "other.bin") + queued(d + "other.bin")},
      {"the same slot again",
       [&] {
         runner_save_state_file(slot(1).c_str());
         runner_save_state_file(slot(1).c_str());
       },
       "SAVING AT NEXT BOUNDARY...", queued(slot(1)) + queued(slot(1))},
      {"a load first",
       [&] {
         runner_save_state_file(slot(1).c_str());
         runner_load_state_file(slot(6).c_str());
       },
       "STATE LOADED FROM SLOT 6 (SLOT 1 SAVE CANCELLED)",
       queued(slot(1)) + loaded_first(slot(1)) + restarted + "[LOAD] loaded " + slot(6) + "\n"},
      {"a refused load first",
       [&] {
         runner_save_state_file(slot(1).c_str());
         runner_load_state_file(slot(5).c_str());
       },
       "LOAD REJECTED: SLOT 5", queued(slot(1)) + rejected + slot(5) + "\n"},
      {"a load with nothing queued", [&] { runner_load_state_file(slot(5).c_str()); }, "LOAD REJECTED: SLOT 5",
       rejected + slot(5) + "\n"},
      {"the end of the run",
       [&] {
         runner_save_state_file(slot(3).c_str());
         // Blanks the notice that queuing the save has put up. The empty notice expected
         // afterwards then shows that the end of the run posts none of its own.
         runner_state_notice("");
         runner_state_end_of_run();
       },
       "",
       queued(slot(3)) + "[SAVE] cancelled: the run ended before " + slot(3) +
           " reached a resumable boundary; not written (previous state retained)\n"},
      {"the end of the run with nothing queued", [&] { runner_state_end_of_run(); }, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    runner_state_notice("");
    s_finished.clear();
    testing::internal::CaptureStderr();
    c.act();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
    EXPECT_STREQ(s_state_notice, c.notice);
    // Comes after the checks, so its messages and notice do not count for the case. The two lines
    // after it force an empty queue for the next case in any event.
    runner_state_end_of_run();  // a save the case left queued
    host_state_pending[0] = '\0';
    s_state_requested = 0;
  }
}

// The name must be native_save_, one digit from 1 to 9 and .bin, with nothing after it. A folder
// in front may use either kind of slash. Everything else gives 0, the value for "not a slot", so a
// slot 0 cannot exist.
TEST(SlotFileNames, SlotNumbersComeOnlyFromTheExactPattern) {
  const struct {
    const char* path;
    int slot;
  } cases[] = {
      {"native_save_3.bin", 3},        {"/data/native_save_9.bin", 9}, {"C:\\x\\native_save_1.bin", 1},
      {"native_save_3.bin.old", 0},    {"native_save_10.bin", 0},      {"native_save_12.bin", 0},
      {"native_save_0.bin", 0},        {"native_save_3.bi", 0},        {"native_save_.bin", 0},
      {"other_save_3.bin", 0},         {"native_save_3.binx", 0},      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(duravur_state_slot_number(c.path), c.slot) << c.path;
}

TEST(SlotFileNotice, NoticeLastsTwoAndAHalfSecondsAndSetsTheTitle) {
  static std::string title;
  g_state_file_services = {};
  // This is a plain TEST without the fixture, so it sets up the services itself and empties them
  // again at the end.
  g_state_file_services.ticks_ms = [] { return s_now; };
  g_state_file_services.set_window_title = [](const char* t) { title = t; };
  // The notice runs from 5000 to 7500. At 6000 there are 1500 ms left, at 7499 it still stands,
  // and at 7500 it is over.
  s_now = 5000;
  runner_state_notice("state saved to slot 2");
  EXPECT_EQ(title, "Basic Test Cartridge - state saved to slot 2");
  uint32_t left = 0;
  ASSERT_NE(runner_state_notice_text(6000, &left), nullptr);
  EXPECT_EQ(left, 1500u);
  EXPECT_EQ(runner_state_notice_expire(7499), 0);
  // The end is exclusive: the text is already gone at 7500, before the expire call below has
  // cleared it and restored the title.
  EXPECT_EQ(runner_state_notice_text(7500, &left), nullptr);
  EXPECT_EQ(runner_state_notice_expire(7500), 1);
  EXPECT_EQ(title, "Basic Test Cartridge");
  EXPECT_EQ(s_state_notice[0], '\0');
  runner_state_notice(std::string(200, 'x').c_str());
  // Longer text is cut to 95 characters, which with the terminator makes 96 bytes.
  EXPECT_EQ(std::strlen(s_state_notice), 95u);
  runner_state_notice(nullptr);
  // A null text takes the notice down, so no end time may remain for a later expire call to act
  // on.
  EXPECT_EQ(s_state_notice_until, 0u);
  g_state_file_services = {};
}

}  // namespace
