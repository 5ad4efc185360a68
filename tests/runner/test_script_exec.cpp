// Input-script execution: waits, holds and timed presses against the frame
// count, guest memory reads, writes and assertions, requests served after the
// directives in their order, options and the exit request.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "runner/app_config.h"
#include "runner/input_script.h"
#include "runner/runner_test_util.h"
#include "runner/script_exec.h"
#include "runner/session.h"
#include "runner/startup.h"
#include "runtime/cpu.h"
#include "runtime/machine.h"
#include "state/paths.h"

namespace {

// Services that record what the executor asked for.
struct Recorder {
  static inline std::vector<std::string> calls;
  static inline int option_answer = 0;
  static inline int load_answer = 1;       // 0: the state file is rejected
  static inline int screenshot_answer = 1; // 0: not written
  static inline std::string screenshot_refused;  // a path not written whatever the answer ("" none)
  static inline int settings_answer = 1;   // 0: settings.ini not saved
  static inline int save_outcome = -1;     // the queued save: -1 queued, 1 landed, 0 not written
  static inline int master_volume = -1;
  static inline std::string fail_reason;
  static inline uint32_t fail_address = 0;
  static inline uint64_t fail_frame = 0;

  static ScriptServices services() {
    calls.clear();
    option_answer = 0;
    load_answer = screenshot_answer = settings_answer = 1;
    screenshot_refused.clear();
    save_outcome = -1;
    master_volume = -1;
    fail_reason.clear();
    ScriptServices s{};
    s.save_state = [](const char* p) { return calls.push_back(std::string("save ") + p), 1; };
    s.load_state = [](const char* p) { return calls.push_back(std::string("load ") + p), load_answer; };
    s.screenshot = [](const char* p) {
      calls.push_back(std::string("shot ") + p);
      return screenshot_refused == p ? 0 : screenshot_answer;
    };
    s.save_state_outcome = [](const char*) { return save_outcome; };
    s.option_set = [](const char* k, int v) {
      calls.push_back("option " + std::string(k) + "=" + std::to_string(v));
      return option_answer;
    };
    s.set_master_volume = [](int v) { master_volume = v; };
    s.save_settings = [] { return calls.push_back("settings"), settings_answer; };
    s.fail = [](const char* reason, uint32_t address, uint64_t frame) {
      fail_reason = reason;
      fail_address = address;
      fail_frame = frame;
    };
    return s;
  }
};

class ScriptExec : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = g_script_services;
    g_script_services = Recorder::services();
    std::memset(g_ram, 0, kRamSize);
    duravur_machine_power_on();
    app_config_set_defaults(&g_app_config, "fit");
  }
  void TearDown() override {
    g_script_services = saved_;
    input_script_reset();
  }
  // A data folder whose path leaves no room for a state file's name of 200
  // characters: its path in `folder`.
  void use_a_data_folder_without_room(std::string* folder) {
    *folder = dir_.path();
    while (folder->size() < 454) *folder += "/" + std::string(std::min<size_t>(100, 454 - folder->size() - 1), 'f');
    ASSERT_TRUE(std::filesystem::create_directories(*folder));
    setenv("DURAVUR_USER_DIR", folder->c_str(), 1);
    ASSERT_TRUE(runner_init_data_dir());
    duravur_state_set_path_resolver(exe_relative);
  }
  // Loads the script text; fails the test when it is refused.
  void load(const std::string& text) {
    path_ = dir_.file("script.txt");
    write_file(path_, text);
    testing::internal::CaptureStderr();
    int ok = input_script_load(path_.c_str());
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(ok, 1) << err;
  }
  // Runs frame `now`, returning what it printed.
  std::string frame(uint64_t now, int* exit_request = nullptr) {
    testing::internal::CaptureStderr();
    int r = input_script_frame(now);
    if (exit_request) *exit_request = r;
    return testing::internal::GetCapturedStderr();
  }
  ScriptServices saved_;
  TempDir dir_;
  std::string path_;
};

TEST_F(ScriptExec, WaitZeroGoesOnWaitOneResumesNextFrame) {
  load("WAIT 0\nHOLD A\nWAIT 1\nHOLD B\nWAIT 2\nHOLD C\n");
  frame(10);
  EXPECT_EQ(input_script_held_mask(0), 0x40) << "WAIT 0 continues in the same frame";
  EXPECT_EQ(input_script_wait_until(), 11u);
  frame(11);
  EXPECT_EQ(input_script_held_mask(0), 0x50);
  frame(12);
  EXPECT_EQ(input_script_held_mask(0), 0x50);
  frame(13);
  EXPECT_EQ(input_script_held_mask(0), 0x70);
  EXPECT_EQ(input_script_pc(), 6);
}

TEST_F(ScriptExec, TimedPressHoldsForItsFrames) {
  load("WAIT 10\nPRESS A 3\n");
  frame(0);
  frame(10);
  EXPECT_EQ(input_script_held_mask(0), 0x40) << "held for the frame after which now is 11";
  frame(11);
  EXPECT_EQ(input_script_held_mask(0), 0x40);
  frame(12);
  EXPECT_EQ(input_script_held_mask(0), 0x40);
  frame(13);
  EXPECT_EQ(input_script_held_mask(0), 0) << "released after the third, before the next input";
}

TEST_F(ScriptExec, HoldReleaseAndPressInteract) {
  load("PLAYER 2\nPRESS A 5\nHOLD A\nHOLD B\nPRESS C 0\nWAIT 10\nHOLD C\nPRESS C 0\nRELEASE\n");
  frame(1);
  EXPECT_EQ(input_script_held_mask(1), 0x50);
  frame(6);
  EXPECT_EQ(input_script_held_mask(1), 0x50) << "HOLD cleared the press timer of A";
  frame(11);
  EXPECT_EQ(input_script_held_mask(1), 0) << "PRESS 0 releases; RELEASE alone releases all";
}

TEST_F(ScriptExec, WaitRam8PausesUntilTheValueAppears) {
  load("WAIT_RAM8 FF0040 5A\nHOLD START\n");
  for (uint64_t f = 1; f < 50; ++f) frame(f);
  EXPECT_EQ(input_script_pc(), 0);
  g_ram[0x40] = 0x5A;
  frame(50);
  EXPECT_EQ(input_script_held_mask(0), 0x80);
}

TEST_F(ScriptExec, WaitRam16ReadsWords) {
  load("WAIT_RAM16 FF0040 1234\nHOLD UP\n");
  g_ram[0x40] = 0x12;
  frame(1);
  EXPECT_EQ(input_script_pc(), 0);
  g_ram[0x41] = 0x34;
  frame(2);
  EXPECT_EQ(input_script_held_mask(0), 0x01);
}

TEST_F(ScriptExec, ByteReadsOfEachArea) {
  g_machine.bus.z80_ram[0x10] = 0xAB;
  g_ram[0x1234] = 0x11;
  g_ram[0x1235] = 0x22;
  EXPECT_EQ(input_script_read8(0xA00010), 0xAB);
  EXPECT_EQ(input_script_read8(0xFF1234), 0x11);
  EXPECT_EQ(input_script_read8(0xFF1235), 0x22);
  EXPECT_EQ(input_script_read8(0x01FF1235), 0x22) << "24-bit addresses";
  // The cartridge-RAM window only when enabled and mapped.
  DuravurBus& bus = g_machine.bus;
  bus.sram_start = 0x200001;
  bus.sram_end = 0x203FFF;
  bus.sram_size = 8192;
  bus.sram[2] = 0x77;
  bus.sram_enabled = 1;
  bus.sram_mapped = 0;
  EXPECT_NE(input_script_read8(0x200003), 0x77);
  bus.sram_mapped = 1;
  EXPECT_EQ(input_script_read8(0x200003), 0x77);
}

TEST_F(ScriptExec, WritesToEachArea) {
  load("WRITE_RAM16 A00010 1234\nWRITE_RAM16 FF1000 BEEF\nWRITE_RAM8 FF0003 5A\nWRITE_RAM8 A00020 66\n"
       "WRITE_RAM32 FF0100 DEADBEEF\nWRITE_RAM16 FFFFFF ABCD\n");
  std::string out = frame(42);
  EXPECT_EQ(g_machine.bus.z80_ram[0x10], 0x12);
  EXPECT_EQ(g_machine.bus.z80_ram[0x11], 0x00) << "the Z80 side stores only the high byte";
  EXPECT_EQ(g_ram[0x1000], 0xBE);
  EXPECT_EQ(g_ram[0x1001], 0xEF);
  EXPECT_EQ(g_ram[0x0003], 0x5A);
  EXPECT_EQ(g_machine.bus.z80_ram[0x20], 0x66);
  EXPECT_EQ(g_ram[0x100], 0xDE);
  EXPECT_EQ(g_ram[0x101], 0xAD);
  EXPECT_EQ(g_ram[0x102], 0xBE);
  EXPECT_EQ(g_ram[0x103], 0xEF);
  EXPECT_EQ(g_ram[0xFFFF], 0xAB);
  EXPECT_EQ(g_ram[0x0000], 0xCD) << "the low byte wraps inside work RAM";
  EXPECT_EQ(out,
            "[input_script] WRITE_RAM16 at frame 42 ($A00010=$1234)\n"
            "[input_script] WRITE_RAM16 at frame 42 ($FF1000=$BEEF)\n"
            "[input_script] WRITE_RAM8 at frame 42 ($FF0003=$5A)\n"
            "[input_script] WRITE_RAM8 at frame 42 ($A00020=$66)\n"
            "[input_script] WRITE_RAM32 at frame 42 ($FF0100=$DEADBEEF)\n"
            "[input_script] WRITE_RAM16 at frame 42 ($FFFFFF=$ABCD)\n");
}

// A failed assertion is reported (the crash report) and ends the run with
// that frame, status 3: what the directives before it asked for is served,
// nothing after it runs, and the end of the run says it failed without
// counting the rest as left undone.
TEST_F(ScriptExec, AssertionsPassAndFail) {
  g_ram[0x10] = 0x7F;
  g_ram[0x20] = 0x12;
  g_ram[0x21] = 0x34;
  const std::string dump = dir_.file("before.bin");
  load("ASSERT_RAM8 FF0010 7F\nASSERT_RAM16 FF0020 1234\nASSERT_RAM8 FF0010 17F\nDUMP_RAM " + dump +
       "\nASSERT_RAM8 FF0010 00\nHOLD A\nEXIT 0\n");
  int end = 0;
  frame(9, &end);
  EXPECT_EQ(end, 1) << "the run ends with this frame";
  EXPECT_EQ(input_script_exit_code(), 3);
  EXPECT_EQ(input_script_failed_assertion_line(), 5);
  EXPECT_EQ(Recorder::fail_reason, "input_script line 5: ASSERT_RAM8 $FF0010 expected $00 got $7F");
  EXPECT_EQ(Recorder::fail_address, 0xFF0010u);
  EXPECT_EQ(Recorder::fail_frame, 9u);
  EXPECT_EQ(read_file(dump).size(), size_t(kRamSize)) << "the dump asked for before the check was written";
  EXPECT_EQ(input_script_held_mask(0), 0) << "nothing after a failed assertion runs";
  EXPECT_EQ(frame(10, &end), "");
  EXPECT_EQ(end, 0);
  EXPECT_EQ(input_script_held_mask(0), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(input_script_finish(), 3);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[input_script] 1 directive(s) failed (the first on line 5); the run ends with status 3\n");
  load("ASSERT_RAM16 FF0020 1200\n");
  frame(3, &end);
  EXPECT_EQ(end, 1);
  EXPECT_EQ(Recorder::fail_reason, "input_script line 1: ASSERT_RAM16 $FF0020 expected $1200 got $1234");
}

// The end-of-run messages name the status the run ends with, which the end
// sequence passes in (a failed replay or a measuring run that ran short
// comes before the script's 3 when no EXIT or assertion ended the run).
TEST_F(ScriptExec, FinishNamesTheStatusTheRunEndsWith) {
  load("OPTION no.such.option 1\nWAIT 500\nASSERT_RAM8 FF0000 12\n");
  frame(1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(input_script_finish(2), 3) << "the script's own part";
  const std::string out = testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("[input_script] 1 assertion(s) among them never checked (the first on line 3); the run ends "
                     "with status 2\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("[input_script] 1 directive(s) failed (the first on line 1); the run ends with status 2\n"),
            std::string::npos)
      << out;
}

TEST_F(ScriptExec, RequestsServedAfterTheDirectivesInOrder) {
  load("SCREENSHOT\nDUMP_VRAM v.bin\nDUMP_RAM r.bin\nLOAD_STATE in.bin\nSAVE_STATE out.bin\nWAIT 5\n");
  g_ram[0] = 0x42;
  g_machine.vdp.vram[1] = 0x99;
  g_machine.vdp.reg[2] = 0x30;
  g_machine.vdp.reg[4] = 0x07;
  g_machine.vdp.reg[3] = 0x2C;
  g_machine.vdp.reg[5] = 0x78;
  g_machine.vdp.reg[13] = 0x3F;
  setenv("DURAVUR_USER_DIR", dir_.path().c_str(), 1);
  ASSERT_TRUE(runner_init_data_dir());
  std::string out = frame(7);
  unsetenv("DURAVUR_USER_DIR");
  runner_init_data_dir();
  // The screenshot asked for before the load is taken before it; the save
  // after it once it is done.
  EXPECT_EQ(Recorder::calls, (std::vector<std::string>{"shot screenshot.png", "load in.bin", "save out.bin"}));
  const std::string ram = read_file(dir_.file("r.bin")), vram = read_file(dir_.file("v.bin"));
  ASSERT_EQ(ram.size(), 65536u);
  EXPECT_EQ(ram[0], 0x42);
  ASSERT_EQ(vram.size(), 65536u);
  EXPECT_EQ((uint8_t)vram[1], 0x99);
  EXPECT_NE(out.find("[RAMDUMP] wrote " + dir_.path() + "/r.bin\n"), std::string::npos) << out;
  EXPECT_NE(out.find("[VRAMDUMP] wrote " + dir_.path() +
                     "/v.bin (planeA=$C000 planeB=$E000 window=$B000 sprites=$F000 hscroll=$FC00)\n"),
            std::string::npos)
      << out;
  // Served once.
  frame(8);
  EXPECT_EQ(Recorder::calls.size(), 3u);
}

// Every request of a frame is served, also several of one kind: each
// writes its own file, in the script's order. A dump or screenshot is
// written at its line, so a dump before a WRITE_RAM8 of the same frame holds
// the memory from before the write; those before a LOAD_STATE are served
// before the load.
TEST_F(ScriptExec, SeveralRequestsOfAFrameAreEachServed) {
  struct {
    const char* what;
    std::string script;                 // run in frame 3 (after "WAIT 2")
    std::vector<std::string> calls;     // the services asked, in order
    std::vector<std::string> said;      // in this order ("%s": the data folder)
    std::map<std::string, std::string> files;  // name: "ram" or "vram" (the whole memory at the end), "ram before" (the
                                                // RAM before the frame's WRITE_RAM8)
  } cases[] = {
      {"two DUMP_RAMs", "DUMP_RAM first.bin\nDUMP_RAM second.bin\nEXIT 0\n", {},
       {"[RAMDUMP] wrote %s/first.bin\n", "[RAMDUMP] wrote %s/second.bin\n"},
       {{"first.bin", "ram"}, {"second.bin", "ram"}}},
      {"two DUMP_VRAMs", "DUMP_VRAM first.bin\nDUMP_VRAM second.bin\nEXIT 0\n", {},
       {"[VRAMDUMP] wrote %s/first.bin (", "[VRAMDUMP] wrote %s/second.bin ("},
       {{"first.bin", "vram"}, {"second.bin", "vram"}}},
      {"two SCREENSHOTs around a WRITE_RAM8", "SCREENSHOT first.png\nWRITE_RAM8 FF8000 55\nSCREENSHOT second.png\nEXIT 0\n",
       {"shot first.png", "shot second.png"}, {}, {}},
      {"two DUMP_RAMs around a WRITE_RAM8", "DUMP_RAM first.bin\nWRITE_RAM8 FF8000 55\nDUMP_RAM second.bin\nEXIT 0\n",
       {}, {"[RAMDUMP] wrote %s/first.bin\n", "[RAMDUMP] wrote %s/second.bin\n"},
       {{"first.bin", "ram before"}, {"second.bin", "ram"}}},
      {"two LOAD_STATEs", "LOAD_STATE a.bin\nLOAD_STATE b.bin\nEXIT 0\n", {"load a.bin", "load b.bin"}, {}, {}},
      {"mixed kinds",
       "SCREENSHOT s1.png\nDUMP_VRAM v1.bin\nDUMP_RAM r1.bin\nLOAD_STATE l1.bin\nSCREENSHOT s2.png\n"
       "DUMP_RAM r2.bin\nDUMP_VRAM v2.bin\nLOAD_STATE l2.bin\nSCREENSHOT s3.png\nEXIT 0\n",
       {"shot s1.png", "load l1.bin", "shot s2.png", "load l2.bin", "shot s3.png"},
       {"[VRAMDUMP] wrote %s/v1.bin (", "[RAMDUMP] wrote %s/r1.bin\n", "[RAMDUMP] wrote %s/r2.bin\n",
        "[VRAMDUMP] wrote %s/v2.bin ("},
       {{"r1.bin", "ram"}, {"r2.bin", "ram"}, {"v1.bin", "vram"}, {"v2.bin", "vram"}}},
  };
  setenv("DURAVUR_USER_DIR", dir_.path().c_str(), 1);
  ASSERT_TRUE(runner_init_data_dir());
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : dir_.names())
      if (name != "script.txt") std::filesystem::remove(dir_.file(name));
    g_script_services = Recorder::services();
    std::memset(g_ram, 0, kRamSize);
    for (size_t i = 0; i < sizeof g_machine.vdp.vram; ++i) g_machine.vdp.vram[i] = uint8_t(i * 7);
    g_ram[0x1234] = 0xA5;
    load("WAIT 2\n" + c.script);
    std::string out;
    int exit_request = 0;
    for (uint64_t now = 1; now <= 3; ++now) out += frame(now, &exit_request);
    EXPECT_EQ(exit_request, 1) << out;
    EXPECT_EQ(Recorder::calls, c.calls);
    expect_lines_in_order(out, c.said, dir_.path());
    std::string ram(reinterpret_cast<const char*>(g_ram), kRamSize);
    const std::string vram(reinterpret_cast<const char*>(g_machine.vdp.vram), sizeof g_machine.vdp.vram);
    std::string ram_before = ram;
    ram_before[0x8000] = 0;
    for (const auto& [name, what] : c.files) {
      const std::string got = read_file(dir_.file(name));
      EXPECT_TRUE(got == (what == "ram" ? ram : what == "vram" ? vram : ram_before))
          << name << " holds the " << what << " (" << got.size() << " bytes)";
    }
    EXPECT_EQ(g_ram[0x8000], c.script.find("WRITE_RAM8") != std::string::npos ? 0x55 : 0x00);
    EXPECT_EQ(input_script_failures(), 0) << out;
    testing::internal::CaptureStderr();
    EXPECT_EQ(input_script_finish(), 0);
    testing::internal::GetCapturedStderr();
  }
  unsetenv("DURAVUR_USER_DIR");
  runner_init_data_dir();
}

// One request that fails among several of a frame is told with its own line
// and fails the run; the others still write their files.
TEST_F(ScriptExec, OneFailingRequestAmongSeveralFailsTheRunWithItsLine) {
  struct {
    const char* what;
    std::string script;  // "%s": the temporary folder
    int line;            // of the failing request
    std::string failure;
    std::vector<std::string> written;
  } cases[] = {
      {"the second of three DUMP_RAMs", "DUMP_RAM %s/a.bin\nDUMP_RAM %s/no/b.bin\nDUMP_RAM %s/c.bin\nEXIT 0\n", 3,
       "[input_script] line 3: DUMP_RAM %s/no/b.bin was not written\n", {"a.bin", "c.bin"}},
      {"the first of two DUMP_VRAMs", "DUMP_VRAM %s/no/a.bin\nDUMP_VRAM %s/b.bin\nEXIT 0\n", 2,
       "[input_script] line 2: DUMP_VRAM %s/no/a.bin was not written\n", {"b.bin"}},
      {"the second of two SCREENSHOTs", "SCREENSHOT a.png\nSCREENSHOT bad.png\nEXIT 0\n", 3,
       "[input_script] line 3: SCREENSHOT bad.png was not written\n", {}},
      {"a DUMP_RAM among other kinds", "DUMP_VRAM %s/v.bin\nDUMP_RAM %s/no/r.bin\nSCREENSHOT a.png\nEXIT 0\n", 3,
       "[input_script] line 3: DUMP_RAM %s/no/r.bin was not written\n", {"v.bin"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto fill = [&](std::string text) {
      for (size_t at; (at = text.find("%s")) != std::string::npos;) text.replace(at, 2, dir_.path());
      return text;
    };
    for (const std::string& name : dir_.names())
      if (name != "script.txt") std::filesystem::remove(dir_.file(name));
    g_script_services = Recorder::services();
    Recorder::screenshot_refused = "bad.png";
    load("WAIT 1\n" + fill(c.script));
    std::string out;
    int exit_request = 0;
    for (uint64_t now = 1; now < 4 && !exit_request; ++now) out += frame(now, &exit_request);
    EXPECT_EQ(exit_request, 1) << out;
    EXPECT_NE(out.find(fill(c.failure)), std::string::npos) << out;
    EXPECT_EQ(input_script_failures(), 1) << out;
    for (const std::string& name : c.written) EXPECT_EQ(read_file(dir_.file(name)).size(), 65536u) << name;
    testing::internal::CaptureStderr();
    EXPECT_EQ(input_script_finish(), 3);
    out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("[input_script] 1 directive(s) failed (the first on line " + std::to_string(c.line) + ")"),
              std::string::npos)
        << out;
  }
}

// The save service holds one queued save, a second request replacing it: the
// script's saves reach it one at a time, each once the one before it has
// ended, so that every one is written (or told not written). An EXIT waits
// for them all; saves never queued when the run ended are told too.
TEST_F(ScriptExec, SavesOfOneFrameAreQueuedOneAtATime) {
  load("SAVE_STATE a.bin\nSAVE_STATE b.bin\nEXIT 4\n");
  int exit_request = 0;
  std::string out = frame(1, &exit_request);
  EXPECT_EQ(exit_request, 0);
  EXPECT_EQ(Recorder::calls, std::vector<std::string>{"save a.bin"});
  EXPECT_NE(out.find("[input_script] EXIT waits for the queued SAVE_STATE a.bin\n"), std::string::npos) << out;
  frame(2, &exit_request);
  EXPECT_EQ(Recorder::calls, std::vector<std::string>{"save a.bin"}) << "b waits while a is queued";
  Recorder::save_outcome = 1;  // a landed
  frame(3, &exit_request);
  EXPECT_EQ(exit_request, 0) << "the exit waits for b";
  EXPECT_EQ(Recorder::calls, (std::vector<std::string>{"save a.bin", "save b.bin"}));
  frame(4, &exit_request);  // b landed
  EXPECT_EQ(exit_request, 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(input_script_finish(), 4);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  // The first not written fails the run with its line; the second is still
  // queued after it.
  g_script_services = Recorder::services();
  load("SAVE_STATE a.bin\nSAVE_STATE b.bin\nEXIT 0\n");
  frame(1, &exit_request);
  Recorder::save_outcome = 0;
  out = frame(2, &exit_request);
  EXPECT_NE(out.find("[input_script] line 1: SAVE_STATE a.bin was not written\n"), std::string::npos) << out;
  EXPECT_EQ(Recorder::calls, (std::vector<std::string>{"save a.bin", "save b.bin"}));
  Recorder::save_outcome = 1;
  frame(3, &exit_request);
  EXPECT_EQ(exit_request, 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(input_script_finish(), 3);
  testing::internal::GetCapturedStderr();

  // A run that ends with both still to be written tells both.
  g_script_services = Recorder::services();
  load("SAVE_STATE a.bin\nSAVE_STATE b.bin\n");
  frame(1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(input_script_finish(), 3);
  out = testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("[input_script] line 1: SAVE_STATE a.bin was still queued when the run ended; not written\n"
                     "[input_script] line 2: SAVE_STATE b.bin was still queued when the run ended; not written\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("2 directive(s) failed (the first on line 1)"), std::string::npos) << out;
}

// State saves and loads act in the script's order, within a frame and
// across frames: a load before a save is done first, and a load after a save
// waits until that save has ended (landed or not), so that the save holds
// the state from before the load. A rejected load does not stop the requests
// after it. An EXIT waits for them all; a load still waiting when the run
// ends is told with its line.
TEST_F(ScriptExec, SavesAndLoadsActInTheScriptsOrder) {
  using Calls = std::vector<std::string>;
  struct {
    const char* what;
    std::string script;
    int load_answer;
    std::vector<Calls> calls;  // the services asked after frames 1 to 3; saves land from frame 3
    uint64_t exit_frame;
    int status;
    std::string said;  // by the end of the run
  } cases[] = {
      {"a load before a save", "LOAD_STATE a.bin\nSAVE_STATE b.bin\nEXIT 0\n", 1,
       {Calls{"load a.bin", "save b.bin"}, Calls{"load a.bin", "save b.bin"}, Calls{"load a.bin", "save b.bin"}}, 3,
       0, ""},
      {"a refused load before a save", "LOAD_STATE junk.bin\nSAVE_STATE s1.bin\nEXIT 0\n", 0,
       {Calls{"load junk.bin", "save s1.bin"}, Calls{"load junk.bin", "save s1.bin"},
        Calls{"load junk.bin", "save s1.bin"}},
       3, 3, "[input_script] line 1: LOAD_STATE junk.bin was rejected; the game goes on from its own state\n"},
      {"a save before a load", "SAVE_STATE a.bin\nLOAD_STATE b.bin\nEXIT 0\n", 1,
       {Calls{"save a.bin"}, Calls{"save a.bin"}, Calls{"save a.bin", "load b.bin"}}, 3, 0, ""},
      {"a save, a load and a save", "SAVE_STATE a.bin\nLOAD_STATE b.bin\nSAVE_STATE c.bin\nEXIT 0\n", 1,
       {Calls{"save a.bin"}, Calls{"save a.bin"}, Calls{"save a.bin", "load b.bin", "save c.bin"}}, 4, 0, ""},
      {"a save, then a load in a later frame", "SAVE_STATE a.bin\nWAIT 1\nLOAD_STATE b.bin\nEXIT 0\n", 1,
       {Calls{"save a.bin"}, Calls{"save a.bin"}, Calls{"save a.bin", "load b.bin"}}, 3, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_script_services = Recorder::services();
    Recorder::load_answer = c.load_answer;
    load(c.script);
    std::string out;
    int exit_request = 0;
    for (uint64_t now = 1; now <= c.exit_frame; ++now) {
      if (now == 3) Recorder::save_outcome = 1;  // the queued saves land
      out += frame(now, &exit_request);
      EXPECT_EQ(Recorder::calls, c.calls[std::min<size_t>(now, 3) - 1]) << "frame " << now;
      EXPECT_EQ(exit_request, now == c.exit_frame ? 1 : 0) << "frame " << now << "\n" << out;
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(input_script_finish(), c.status);
    out += testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find(c.said), std::string::npos) << out;
  }
  // The run ends while the save before the load is still queued.
  g_script_services = Recorder::services();
  load("SAVE_STATE a.bin\nLOAD_STATE b.bin\n");
  frame(1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(input_script_finish(), 3);
  const std::string out = testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("[input_script] line 1: SAVE_STATE a.bin was still queued when the run ended; not written\n"
                     "[input_script] line 2: LOAD_STATE b.bin still waited for the SAVE_STATE before it when the run "
                     "ended; not loaded\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(Recorder::calls, std::vector<std::string>{"save a.bin"});
}

// State services of a game whose save boundary comes a frame after the
// request: a save queued in frame N is known landed (or not written, as when
// a hotkey's save replaced it) from frame N + 1 on. A load writes the 32 bits
// its file holds at $FF8000; "junk.state" is refused.
struct BoundaryLater {
  static inline uint64_t now = 0, queued_at = 0;
  static inline int save_lands = 1;  // 0: the save is not written

  static ScriptServices services() {
    ScriptServices s = Recorder::services();
    now = queued_at = 0;
    save_lands = 1;
    s.save_state = [](const char* p) {
      Recorder::calls.push_back(std::string("save ") + p + " at frame " + std::to_string(now));
      queued_at = now;
      return 1;
    };
    s.save_state_outcome = [](const char*) { return now > queued_at ? save_lands : -1; };
    s.load_state = [](const char* p) {
      static const std::map<std::string, uint32_t> files = {
          {"b.state", 0xCAFEF00D}, {"c.state", 0xC0FFEE00}, {"native_save_3.bin", 0x5107F11E}};
      Recorder::calls.push_back(std::string("load ") + p + " at frame " + std::to_string(now));
      std::fprintf(stderr, "[test] load %s\n", p);
      const auto file = files.find(p);
      if (file == files.end()) return 0;
      for (int i = 0; i < 4; ++i) g_ram[0x8000 + i] = uint8_t(file->second >> (24 - 8 * i));
      return 1;
    };
    return s;
  }
};

// Nothing after a LOAD_STATE runs until the load is done or refused: after
// a load that waits for the save before it (the save lands a frame later)
// the script goes on from the frame of the load, where a WAIT counts from,
// and what it writes or checks meets the loaded state; a load that does not
// wait is done before the directives after it in its own frame. A refused
// load lets the script go on from then with its failure line.
TEST_F(ScriptExec, TheDirectivesAfterALoadRunOnceItIsDone) {
  // Frame 1 writes $11111111; frame 2 asks for the save, which lands in
  // frame 3.
  const std::string save = "WRITE_RAM32 FF8000 11111111\nWAIT 1\nSAVE_STATE a.state\n";
  const std::string saved = "save a.state at frame 2";
  struct {
    const char* what;
    std::string script;
    int save_lands;
    uint64_t frames;                 // the frame the run ends on (by EXIT or the frame limit)
    std::vector<std::string> calls;  // the services asked
    int status;                      // of input_script_finish
    uint32_t ram;                    // at $FF8000 at the end
    std::vector<std::string> said;   // in this order
  } cases[] = {
      {"a WAIT and an ASSERT after a waiting load",
       save + "LOAD_STATE b.state\nWAIT 1\nASSERT_RAM8 FF8000 CA\nEXIT 0\n", 1, 4,
       {saved, "load b.state at frame 3"}, 0, 0xCAFEF00D,
       {"[input_script] LOAD_STATE requested at frame 2", "[test] load b.state\n",
        "[input_script] EXIT 0 at frame 4\n"}},
      {"a WRITE_RAM32 after a waiting load",
       save + "LOAD_STATE b.state\nWRITE_RAM32 FF8000 22222222\nWAIT 1\nASSERT_RAM16 FF8000 2222\nEXIT 0\n", 1, 4,
       {saved, "load b.state at frame 3"}, 0, 0x22222222,
       {"[test] load b.state\n", "[input_script] WRITE_RAM32 at frame 3 ($FF8000=$22222222)\n",
        "[input_script] EXIT 0 at frame 4\n"}},
      {"an ASSERT right after a waiting load", save + "LOAD_STATE b.state\nASSERT_RAM16 FF8000 CAFE\nEXIT 0\n", 1, 3,
       {saved, "load b.state at frame 3"}, 0, 0xCAFEF00D,
       {"[test] load b.state\n", "[input_script] EXIT 0 at frame 3\n"}},
      {"an EXIT right after a waiting load", save + "LOAD_STATE b.state\nEXIT 5\n", 1, 3,
       {saved, "load b.state at frame 3"}, 5, 0xCAFEF00D,
       {"[test] load b.state\n", "[input_script] EXIT 5 at frame 3\n"}},
      {"a WAIT 0 after a waiting load", save + "LOAD_STATE b.state\nWAIT 0\nASSERT_RAM8 FF8003 0D\nEXIT 0\n", 1, 3,
       {saved, "load b.state at frame 3"}, 0, 0xCAFEF00D,
       {"[test] load b.state\n", "[input_script] EXIT 0 at frame 3\n"}},
      {"a WAIT 2 counts from the load", save + "LOAD_STATE b.state\nWAIT 2\nEXIT 0\n", 1, 5,
       {saved, "load b.state at frame 3"}, 0, 0xCAFEF00D,
       {"[test] load b.state\n", "[input_script] EXIT 0 at frame 5\n"}},
      {"two loads in a row", save + "LOAD_STATE b.state\nLOAD_STATE c.state\nASSERT_RAM8 FF8001 FF\nEXIT 0\n", 1, 3,
       {saved, "load b.state at frame 3", "load c.state at frame 3"}, 0, 0xC0FFEE00,
       {"[test] load b.state\n", "[input_script] LOAD_STATE requested at frame 3 (path=c.state)\n",
        "[test] load c.state\n", "[input_script] EXIT 0 at frame 3\n"}},
      {"a slot load", save + "LOAD_STATE native_save_3.bin\nWAIT 1\nASSERT_RAM8 FF8000 51\nEXIT 0\n", 1, 4,
       {saved, "load native_save_3.bin at frame 3"}, 0, 0x5107F11E,
       {"[test] load native_save_3.bin\n", "[input_script] EXIT 0 at frame 4\n"}},
      {"a load refused after its wait",
       save + "LOAD_STATE junk.state\nWRITE_RAM8 FF8001 33\nWAIT 1\nASSERT_RAM8 FF8000 11\nEXIT 0\n", 1, 4,
       {saved, "load junk.state at frame 3"}, 3, 0x11331111,
       {"[test] load junk.state\n",
        "[input_script] line 4: LOAD_STATE junk.state was rejected; the game goes on from its own state\n",
        "[input_script] WRITE_RAM8 at frame 3 ($FF8001=$33)\n", "[input_script] EXIT 0 at frame 4\n"}},
      {"the save before the load not written", save + "LOAD_STATE b.state\nWAIT 1\nASSERT_RAM8 FF8000 CA\nEXIT 0\n",
       0, 4, {saved, "load b.state at frame 3"}, 3, 0xCAFEF00D,
       {"[input_script] line 3: SAVE_STATE a.state was not written\n", "[test] load b.state\n",
        "[input_script] EXIT 0 at frame 4\n"}},
      {"a load that does not wait", "WRITE_RAM32 FF8000 11111111\nLOAD_STATE b.state\nWRITE_RAM8 FF8000 22\nEXIT 0\n",
       1, 1, {"load b.state at frame 1"}, 0, 0x22FEF00D,
       {"[test] load b.state\n", "[input_script] WRITE_RAM8 at frame 1 ($FF8000=$22)\n",
        "[input_script] EXIT 0 at frame 1\n"}},
      {"a save after a waiting load", save + "LOAD_STATE b.state\nSAVE_STATE d.state\nEXIT 0\n", 1, 4,
       {saved, "load b.state at frame 3", "save d.state at frame 3"}, 0, 0xCAFEF00D,
       {"[test] load b.state\n", "[input_script] EXIT 0 at frame 3\n",
        "[input_script] EXIT waits for the queued SAVE_STATE d.state\n"}},
      {"the run ends while the load waits", save + "LOAD_STATE b.state\nWAIT 1\nASSERT_RAM8 FF8000 CA\nEXIT 0\n", 1, 2,
       {saved}, 3, 0x11111111,
       {"[input_script] line 3: SAVE_STATE a.state was still queued when the run ended; not written\n",
        "[input_script] line 4: LOAD_STATE b.state still waited for the SAVE_STATE before it when the run ended; not "
        "loaded\n",
        "the run ended with 3 directive(s) of %s not run; the next was line 5: WAIT\n",
        "[input_script] 1 assertion(s) among them never checked (the first on line 6)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_script_services = BoundaryLater::services();
    BoundaryLater::save_lands = c.save_lands;
    std::memset(g_ram, 0, kRamSize);
    load(c.script);
    std::string out;
    int exit_request = 0;
    uint64_t now = 1;
    for (; now <= c.frames && !exit_request; ++now) {
      BoundaryLater::now = now;
      out += frame(now, &exit_request);
    }
    EXPECT_EQ(now - 1, c.frames) << out;
    EXPECT_EQ(Recorder::fail_reason, "") << out;
    testing::internal::CaptureStderr();
    EXPECT_EQ(input_script_finish(), c.status);
    out += testing::internal::GetCapturedStderr();
    EXPECT_EQ(Recorder::calls, c.calls) << out;
    uint32_t ram = 0;
    for (int i = 0; i < 4; ++i) ram = ram << 8 | input_script_read8(0xFF8000 + i);
    EXPECT_EQ(ram, c.ram) << std::hex << ram << "\n" << out;
    expect_lines_in_order(out, c.said, path_);
  }
}

// A SAVE_STATE or LOAD_STATE whose file has no path (the data folder's path
// leaves no room for its name) is refused at once, with its line, on one
// line; the services are never asked and the requests after it go on.
TEST_F(ScriptExec, AStateFileWithoutRoomForItsPathIsRefusedAtOnce) {
  std::string folder;
  ASSERT_NO_FATAL_FAILURE(use_a_data_folder_without_room(&folder));
  const std::string name = std::string(200, 'x') + ".bin";
  load("WAIT 2\nSAVE_STATE " + name + "\nLOAD_STATE " + name + "\nSAVE_STATE ok.bin\nWAIT 2\nEXIT 0\n");
  std::string out;
  int exit_request = 0;
  uint64_t now = 1;
  for (; now < 10 && !exit_request; ++now) {
    if (now == 4) Recorder::save_outcome = 1;
    out += frame(now, &exit_request);
  }
  EXPECT_EQ(now - 1, 5u) << "the EXIT came when the script asked for it\n" << out;
  const std::string refused = " " + name + " refused: its path would be longer than the 511 characters a state file's "
                              "path may have\n";
  EXPECT_EQ(out,
            "[input_script] SAVE_STATE requested at frame 3 (path=" + name + ")\n"
            "[input_script] LOAD_STATE requested at frame 3 (path=" + name + ")\n"
            "[input_script] line 2: SAVE_STATE" + refused +
            "[input_script] line 3: LOAD_STATE" + refused +
            "[input_script] SAVE_STATE requested at frame 3 (path=ok.bin)\n"
            "[input_script] EXIT 0 at frame 5\n");
  EXPECT_EQ(Recorder::calls, std::vector<std::string>{"save ok.bin"});
  testing::internal::CaptureStderr();
  EXPECT_EQ(input_script_finish(), 3);
  testing::internal::GetCapturedStderr();
  duravur_state_set_path_resolver(nullptr);
  unsetenv("DURAVUR_USER_DIR");
  runner_init_data_dir();
}

// Every dump and screenshot holds what stands at its own line: a WRITE_RAM32,
// a LOAD_STATE (done, rejected, or refused for its path) or another dump
// after it in the same frame changes nothing of it, and two dumps to one
// file leave the later line's. A load that is done draws the picture again
// before the directives after it run, so a SCREENSHOT after it shows the
// loaded state; a load that is not done draws nothing.
TEST_F(ScriptExec, EveryOutputHoldsWhatStandsAtItsLine) {
  // The data folder leaves no room for a state file named `too_long`.
  std::string folder;
  ASSERT_NO_FATAL_FAILURE(use_a_data_folder_without_room(&folder));
  const std::string too_long = std::string(200, 'x') + ".bin";
  const std::string one = "WRITE_RAM32 FF8000 11111111\n", two = "WRITE_RAM32 FF8000 22222222\n";
  struct {
    const char* what;
    std::string script;  // run from frame 3 (after "WAIT 2")
    int load_answer;     // of the load service
    std::vector<std::string> calls;             // the services asked, in order
    std::map<std::string, std::string> files;   // name: the 32 bits at $8000 of a RAM dump, or "vram"
    int status;                                 // of the script's end
  } cases[] = {
      {"two DUMP_RAMs around a WRITE_RAM32", one + "DUMP_RAM d1.bin\n" + two + "DUMP_RAM d2.bin\nEXIT 0\n", 1, {},
       {{"d1.bin", "11111111"}, {"d2.bin", "22222222"}}, 0},
      {"around a load that is done", one + "DUMP_RAM d1.bin\nLOAD_STATE s.bin\n" + two + "DUMP_RAM d2.bin\nEXIT 0\n", 1,
       {"load s.bin", "redraw"}, {{"d1.bin", "11111111"}, {"d2.bin", "22222222"}}, 0},
      {"around a load rejected", one + "DUMP_RAM d1.bin\nLOAD_STATE s.bin\n" + two + "DUMP_RAM d2.bin\nEXIT 0\n", 0,
       {"load s.bin"}, {{"d1.bin", "11111111"}, {"d2.bin", "22222222"}}, 3},
      {"around a load refused for its path",
       one + "DUMP_RAM d1.bin\nLOAD_STATE " + too_long + "\n" + two + "DUMP_RAM d2.bin\nEXIT 0\n", 1, {},
       {{"d1.bin", "11111111"}, {"d2.bin", "22222222"}}, 3},
      {"a DUMP_VRAM, then a DUMP_RAM to its file", one + "DUMP_VRAM x.bin\nDUMP_RAM x.bin\nEXIT 0\n", 1, {},
       {{"x.bin", "11111111"}}, 0},
      {"a DUMP_RAM, then a DUMP_VRAM to its file", one + "DUMP_RAM x.bin\nDUMP_VRAM x.bin\nEXIT 0\n", 1, {},
       {{"x.bin", "vram"}}, 0},
      {"SCREENSHOTs around a load that is done", "SCREENSHOT a.png\nLOAD_STATE s.bin\nSCREENSHOT b.png\nEXIT 0\n", 1,
       {"shot a.png", "load s.bin", "redraw", "shot b.png"}, {}, 0},
      {"SCREENSHOTs around a load rejected", "SCREENSHOT a.png\nLOAD_STATE s.bin\nSCREENSHOT b.png\nEXIT 0\n", 0,
       {"shot a.png", "load s.bin", "shot b.png"}, {}, 3},
      {"SCREENSHOTs around a load refused for its path",
       "SCREENSHOT a.png\nLOAD_STATE " + too_long + "\nSCREENSHOT b.png\nEXIT 0\n", 1, {"shot a.png", "shot b.png"}, {},
       3},
      {"SCREENSHOTs around a load that waits for a save",
       "SAVE_STATE w.bin\nSCREENSHOT a.png\nLOAD_STATE s.bin\nSCREENSHOT b.png\nEXIT 0\n", 1,
       {"shot a.png", "save w.bin", "load s.bin", "redraw", "shot b.png"}, {}, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [name, bits] : c.files) std::filesystem::remove(folder + "/" + name);
    g_script_services = Recorder::services();
    g_script_services.redraw_picture = [] { Recorder::calls.push_back("redraw"); };
    Recorder::load_answer = c.load_answer;
    Recorder::save_outcome = 1;  // a save lands at the next frame
    std::memset(g_ram, 0, kRamSize);
    for (size_t i = 0; i < sizeof g_machine.vdp.vram; ++i) g_machine.vdp.vram[i] = uint8_t(i * 7);
    load("WAIT 2\n" + c.script);
    std::string out;
    int exit_request = 0;
    for (uint64_t now = 1; now <= 6 && !exit_request; ++now) out += frame(now, &exit_request);
    EXPECT_EQ(exit_request, 1) << out;
    EXPECT_EQ(Recorder::calls, c.calls) << out;
    const std::string vram(reinterpret_cast<const char*>(g_machine.vdp.vram), sizeof g_machine.vdp.vram);
    for (const auto& [name, bits] : c.files) {
      const std::string got = read_file(folder + "/" + name);
      ASSERT_EQ(got.size(), 65536u) << name << "\n" << out;
      if (bits == "vram") {
        EXPECT_TRUE(got == vram) << name << " holds the VRAM";
      } else {
        char at[9];
        std::snprintf(at, sizeof at, "%02X%02X%02X%02X", uint8_t(got[0x8000]), uint8_t(got[0x8001]),
                      uint8_t(got[0x8002]), uint8_t(got[0x8003]));
        EXPECT_EQ(at, bits) << name << " holds the RAM at its line";
      }
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(input_script_finish(), c.status) << out;
    testing::internal::GetCapturedStderr();
  }
  duravur_state_set_path_resolver(nullptr);
  unsetenv("DURAVUR_USER_DIR");
  runner_init_data_dir();
}

TEST_F(ScriptExec, DumpPathRulesAndFailures) {
  const std::string abs = dir_.file("abs.bin");
  load("DUMP_RAM " + abs + "\nWAIT 1\nDUMP_RAM " + dir_.file("missing/dir/x.bin") + "\n");
  std::string out = frame(1);
  EXPECT_EQ(read_file(abs).size(), 65536u);
  EXPECT_EQ(input_script_failures(), 0);
  out = frame(2);
  EXPECT_NE(out.find("[RAMDUMP] failed to open " + dir_.file("missing/dir/x.bin") +
                     ": cannot create a temporary file: No such file or directory\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(input_script_failures(), 1);
}

// Requests that do not do what they ask are reported with their line and
// make the run's status 3, also after an EXIT 0 (and over any other code).
TEST_F(ScriptExec, FailedRequestsFailTheRun) {
  mkdir(dir_.file("a-directory").c_str(), 0755);
  struct {
    const char* what;
    std::string script;  // ends with EXIT
    void (*arrange)();
    std::string failure;  // the failure line ("%s" stands for the temporary folder)
  } cases[] = {
      {"rejected LOAD_STATE", "LOAD_STATE bad.bin\nEXIT 0\n", [] { Recorder::load_answer = 0; },
       "[input_script] line 1: LOAD_STATE bad.bin was rejected; the game goes on from its own state\n"},
      {"SCREENSHOT not written", "WAIT 1\nSCREENSHOT s.png\nEXIT 7\n", [] { Recorder::screenshot_answer = 0; },
       "[input_script] line 2: SCREENSHOT s.png was not written\n"},
      {"DUMP_RAM onto a directory", "DUMP_RAM %s/a-directory\nEXIT 0\n", nullptr,
       "[input_script] line 1: DUMP_RAM %s/a-directory was not written\n"},
      {"DUMP_VRAM into a missing folder", "DUMP_VRAM %s/no/v.bin\nEXIT 0\n", nullptr,
       "[input_script] line 1: DUMP_VRAM %s/no/v.bin was not written\n"},
      {"OPTION whose save failed", "OPTION audio.volume 40\nEXIT 0\n", [] { Recorder::settings_answer = 0; },
       "[input_script] line 1: OPTION audio.volume=40: settings.ini was not saved\n"},
      {"OPTION the game does not know", "WAIT 1\nOPTION no.such.option 1\nEXIT 0\n", nullptr,
       "[input_script] line 2: OPTION no.such.option=1 was rejected: unknown option or value out of range\n"},
      {"OPTION volume out of range", "OPTION audio.volume 101\nEXIT 0\n", nullptr,
       "[input_script] line 1: OPTION audio.volume=101 was rejected: unknown option or value out of range\n"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto fill = [&](std::string text) {
      for (size_t at; (at = text.find("%s")) != std::string::npos;) text.replace(at, 2, dir_.path());
      return text;
    };
    g_script_services = Recorder::services();
    if (c.arrange) c.arrange();
    load(fill(c.script));
    std::string out;
    int exit_request = 0;
    for (uint64_t now = 1; now < 5 && !exit_request; ++now) out += frame(now, &exit_request);
    ASSERT_EQ(exit_request, 1) << out;
    EXPECT_NE(out.find(fill(c.failure)), std::string::npos) << out;
    EXPECT_EQ(input_script_failures(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(input_script_finish(), 3);
    out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("[input_script] 1 directive(s) failed (the first on line "), std::string::npos) << out;
    EXPECT_NE(out.find("; the run ends with status 3\n"), std::string::npos) << out;
  }
  // The dump that failed left nothing behind.
  EXPECT_EQ(dir_.names().size(), 2u) << "only the script and the folder";
}

// An OPTION prints "(ok)" only when its settings were saved.
TEST_F(ScriptExec, OptionIsOkOnlyWhenSaved) {
  load("OPTION audio.volume 40\nOPTION race.laps 2\n");
  Recorder::settings_answer = 0;
  Recorder::option_answer = 1;
  std::string out = frame(1);
  EXPECT_EQ(out.find("(ok)"), std::string::npos) << out;
  EXPECT_NE(out.find("[input_script] OPTION audio.volume=40 at frame 1 (applied, but settings.ini was not saved)\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(input_script_failures(), 2);
}

// A SAVE_STATE still queued when EXIT runs is completed first: the exit waits
// (running no further directive) until the save has ended; a save that was
// not written fails the run, one that landed leaves the script's code.
TEST_F(ScriptExec, ExitWaitsForTheQueuedSave) {
  for (int landed : {1, 0}) {
    SCOPED_TRACE(landed ? "landed" : "not written");
    g_script_services = Recorder::services();
    load("SAVE_STATE out.bin\nEXIT 5\nHOLD A\n");
    int exit_request = 0;
    std::string out = frame(1, &exit_request);
    EXPECT_EQ(exit_request, 0) << out;
    EXPECT_NE(out.find("[input_script] EXIT waits for the queued SAVE_STATE out.bin\n"), std::string::npos) << out;
    for (uint64_t now = 2; now < 10; ++now) {
      out = frame(now, &exit_request);
      EXPECT_EQ(exit_request, 0);
      EXPECT_EQ(out, "") << "said once";
    }
    EXPECT_EQ(input_script_held_mask(0), 0) << "nothing after the EXIT runs";
    Recorder::save_outcome = landed;
    out = frame(10, &exit_request);
    EXPECT_EQ(exit_request, 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(input_script_finish(), landed ? 5 : 3);
    out += testing::internal::GetCapturedStderr();
    EXPECT_EQ(out.find("SAVE_STATE out.bin was not written") != std::string::npos, !landed) << out;
  }
  // A run that ends (frame limit, window closed) while the save is still
  // queued says the save was not written, and fails.
  g_script_services = Recorder::services();
  load("SAVE_STATE late.bin\n");
  frame(1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(input_script_finish(), 3);
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "[input_script] line 1: SAVE_STATE late.bin was still queued when the run ended; not written\n"),
            std::string::npos);
}

// The volume takes settings.ini's range 0..100; a value outside it, and an
// option the game layer refuses, are rejected and fail the run.
TEST_F(ScriptExec, Options) {
  load("OPTION audio.volume 100\nOPTION audio.volume 0\nOPTION audio.volume 101\nOPTION audio.volume -1\n"
       "OPTION race.laps 3\n");
  Recorder::option_answer = 0;
  std::string out = frame(2);
  EXPECT_EQ(g_app_config.volume, 0);
  EXPECT_EQ(Recorder::master_volume, 0);
  EXPECT_EQ(Recorder::calls, (std::vector<std::string>{"settings", "settings", "option race.laps=3"}));
  EXPECT_EQ(out,
            "[input_script] OPTION audio.volume=100 at frame 2 (ok)\n"
            "[input_script] OPTION audio.volume=0 at frame 2 (ok)\n"
            "[input_script] OPTION audio.volume=101 at frame 2 (rejected)\n"
            "[input_script] line 3: OPTION audio.volume=101 was rejected: unknown option or value out of range\n"
            "[input_script] OPTION audio.volume=-1 at frame 2 (rejected)\n"
            "[input_script] line 4: OPTION audio.volume=-1 was rejected: unknown option or value out of range\n"
            "[input_script] OPTION race.laps=3 at frame 2 (rejected)\n"
            "[input_script] line 5: OPTION race.laps=3 was rejected: unknown option or value out of range\n");
  EXPECT_EQ(input_script_failures(), 3);
  load("OPTION audio.volume 50\nOPTION race.laps 4\n");
  Recorder::calls.clear();
  Recorder::option_answer = 1;
  out = frame(3);
  EXPECT_EQ(Recorder::master_volume, 128);
  EXPECT_EQ(Recorder::calls, (std::vector<std::string>{"settings", "option race.laps=4", "settings"}));
  EXPECT_NE(out.find("OPTION race.laps=4 at frame 3 (ok)"), std::string::npos);
}

// EXIT stops the frame; at the end of the run the script's status is its
// code, and what follows the EXIT is not reported as left undone.
TEST_F(ScriptExec, ExitStopsTheFrameAndGivesTheStatus) {
  load("HOLD A\nEXIT 7\nHOLD B\nASSERT_RAM8 FF0000 12\n");
  int exit_request = 0;
  std::string out = frame(5, &exit_request);
  EXPECT_EQ(exit_request, 1);
  EXPECT_EQ(input_script_exit_code(), 7);
  EXPECT_EQ(input_script_pc(), 2);
  EXPECT_EQ(input_script_held_mask(0), 0x40);
  EXPECT_EQ(out, "[input_script] EXIT 7 at frame 5\n");
  testing::internal::CaptureStderr();
  int status = input_script_finish();
  out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 7);
  EXPECT_EQ(out, "");
  EXPECT_TRUE(Recorder::calls.empty());
}

// A run that ends (frame limit, window closed) before its script did: the
// next directive is named with its file and line, with the count left; an
// assertion among them was never checked and fails the run with status 3.
TEST_F(ScriptExec, DirectivesNotRunAreToldAndAnUncheckedAssertionFails) {
  struct {
    const char* what;
    const char* script;
    uint64_t frames;    // frames run before the end
    int status;
    std::string said;   // "%s" stands for the script's path; empty: nothing
  } cases[] = {
      {"an assertion behind a long wait", "WAIT 500\nASSERT_RAM8 FF0000 12\n", 30, 3,
       "[input_script] the run ended with 1 directive(s) of %s not run; the next was line 2: ASSERT_RAM8\n"
       "[input_script] 1 assertion(s) among them never checked (the first on line 2); the run ends with status 3\n"},
      {"a word assertion after other directives", "# check\nWAIT_RAM8 FF0000 55\nHOLD A\n\nASSERT_RAM16 FF0002 1234\n"
       "ASSERT_RAM8 FF0004 1\n", 5, 3,
       "[input_script] the run ended with 4 directive(s) of %s not run; the next was line 2: WAIT_RAM8\n"
       "[input_script] 2 assertion(s) among them never checked (the first on line 5); the run ends with status 3\n"},
      {"no assertion left", "WAIT 500\nHOLD START\nSCREENSHOT s.png\n", 30, 0,
       "[input_script] the run ended with 2 directive(s) of %s not run; the next was line 2: HOLD\n"},
      {"every directive ran", "WAIT 2\nASSERT_RAM8 FF0000 0\n", 5, 0, ""},
      {"waiting on the last directive", "ASSERT_RAM8 FF0000 0\nWAIT 500\n", 5, 0, ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_script_services = Recorder::services();
    load(c.script);
    for (uint64_t now = 1; now <= c.frames; ++now) frame(now);
    testing::internal::CaptureStderr();
    EXPECT_EQ(input_script_finish(), c.status);
    std::string said = c.said;
    for (size_t at; (at = said.find("%s")) != std::string::npos;) said.replace(at, 2, path_);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), said);
  }
  // Without a script there is nothing to tell.
  input_script_reset();
  testing::internal::CaptureStderr();
  EXPECT_EQ(input_script_finish(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(ScriptExec, FinishedScriptKeepsHoldsAndTimers) {
  load("HOLD UP\nPRESS DOWN 2\n");
  frame(1);
  frame(2);
  EXPECT_EQ(input_script_held_mask(0), 0x03);
  frame(3);
  EXPECT_EQ(input_script_held_mask(0), 0x01);
}

}  // namespace

// The process status of the end sequence: an EXIT's own non-zero status
// first, then the run's (replay, measuring run), then the script's at the end
// of a run without EXIT, then the files'; the files are asked only when
// nothing before them failed.
TEST(ScriptEndStatus, PartsInTheirOrder) {
  static int files_asked;
  struct {
    const char* what;
    int exited, script, run, files, status;
  } cases[] = {
      {"EXIT 5 over a failed replay", 1, 5, 2, 2, 5},
      {"EXIT 0 and an unfinished measuring run", 1, 0, 2, 0, 2},
      {"EXIT after a failed directive", 1, 3, 0, 0, 3},
      {"EXIT 0 and an output not written", 1, 0, 0, 2, 2},
      {"no EXIT: the run's status first", 0, 3, 2, 0, 2},
      {"no EXIT: an assertion never checked", 0, 3, 0, 2, 3},
      {"no EXIT: cartridge RAM not stored", 0, 0, 0, 2, 2},
      {"all well", 0, 0, 0, 0, 0},
  };
  static int files_status;
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    files_asked = 0;
    files_status = c.files;
    EXPECT_EQ(runner_end_status(c.exited, c.script, c.run, [] { return ++files_asked, files_status; }), c.status);
    EXPECT_EQ(files_asked, (c.exited && c.script) || c.run || c.script ? 0 : 1);
  }
}
