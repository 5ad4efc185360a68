// Input scripts that save and load states, run on the basic cartridge with a
// game record whose state boundary comes in the frame after a save is asked
// for: the session's order each turn (the frame, the boundary writer, the
// script), recorded as a feedback replay that is then played back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "runner/runner_test_util.h"
#include "runner/screenshot.h"
#include "runner/script_exec.h"
#include "runner/session.h"
#include "runtime/bus.h"
#include "runtime/frame.h"
#include "runtime/machine.h"
#include "state/replay.h"
#include "state/slot_file.h"
#include "tests/state/test_snapshot_fixture.h"

namespace {

std::string s_failed_assertion;

// Where the state files hold their 32 bits in VRAM (big-endian).
constexpr size_t kVramMark = 0x8000;

// The session loop's turn: the frame, the boundary writer, then the script
// with the frames completed. -1 when the frame did not run (a playback at
// its end), else what the script asked (1: the run ends).
int turn(uint64_t* done) {
  const SimInput in = statefx::idle_input();
  if (!duravur_sim_step(&in, nullptr, nullptr)) return -1;
  runner_state_pending_step();
  *done += 1;
  return input_script_frame(*done);
}

// The feedback replay a scripted run recorded in `rec`, played back in
// `play`: every one of its `frames` frames, matched.
void expect_replay_matched(const std::string& rec, const std::string& play, uint64_t frames) {
  input_script_reset();
  testing::internal::CaptureStderr();
  ASSERT_EQ(statefx::replay_session_start(play, (rec + "/logs/QD2-feedback.replay").c_str()), 1);
  uint64_t played = 0;
  while (played < 1000 && turn(&played) >= 0) {
  }
  duravur_replay_shutdown();
  const std::string replayed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(played, frames) << replayed;
  EXPECT_NE(replayed.find("[feedback-replay] all " + std::to_string(frames) + " recorded executions matched\n"),
            std::string::npos)
      << replayed;
}

class ScriptStates : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(statefx::boot()) << "basic cartridge not available";
    saved_ = g_script_services;
    // A failed assertion is told here instead of in a crash report.
    g_script_services.fail = [](const char* reason, uint32_t, uint64_t) { s_failed_assertion = reason; };
    // State files whose RAM holds these 32 bits at $FF8000, each saved at
    // the boundary after 30 frames.
    for (const auto& [name, value] : {std::pair<const char*, uint32_t>{"b.state", 0xCAFEF00D},
                                      {"c.state", 0xC0FFEE00},
                                      {"native_save_3.bin", 0x5107F11E}})
      ASSERT_TRUE(make_state(dir_.file(name), value)) << name;
    write_file(dir_.file("junk.state"), "not a state file\n");
  }
  void TearDown() override {
    g_script_services = saved_;
    input_script_reset();
    duravur_replay_reset_for_tests();
    statefx::replay_reset_services();
    statefx::settle();
  }

  static bool make_state(const std::string& path, uint32_t value) {
    statefx::replay_reset_services();
    if (!statefx::boot()) return false;
    statefx::run_frames(30);
    duravur_replay_script_store(32, 0xFF8000, value);
    // The same 32 bits in VRAM, where the running cartridge has others.
    for (int i = 0; i < 4; ++i) g_machine.vdp.vram[kVramMark + i] = uint8_t(value >> (24 - 8 * i));
    testing::internal::CaptureStderr();
    bool ok = runner_save_state_file(path.c_str()) != 0;
    for (int i = 0; ok && i < 10 && host_state_pending[0]; ++i) {
      statefx::run_frames(1);
      runner_state_pending_step();
    }
    const std::string err = testing::internal::GetCapturedStderr();
    return ok && err.find("[SAVE] saved " + path + "\n") != std::string::npos;
  }

  // The text with each %s replaced by the folder.
  std::string fill(std::string text) const {
    for (size_t at; (at = text.find("%s")) != std::string::npos;) text.replace(at, 2, dir_.path());
    return text;
  }
  // Writes the script, starts capturing what the run prints, starts the
  // replay recording into `rec` and loads the script.
  void begin_run(const std::string& script, const std::string& rec) const {
    write_file(dir_.file("script.txt"), script);
    testing::internal::CaptureStderr();
    ASSERT_EQ(statefx::replay_session_start(rec, nullptr), 1);
    ASSERT_EQ(input_script_load(dir_.file("script.txt").c_str()), 1);
  }
  // Empty folders for a run's recording and its playback.
  void fresh_replay_folders(std::string* rec, std::string* play) const {
    *rec = dir_.file("record");
    *play = dir_.file("play");
    for (const std::string& d : {*rec, *play}) {
      std::filesystem::remove_all(d);
      std::filesystem::create_directories(d);
    }
  }
  // Ends a scripted run that ran `done` frames, the last of them saying
  // `ends`: the script's status, and what it printed (captured since the
  // run began), each checked against what the case expects.
  std::string finish_run(int ends, uint64_t done, uint64_t frames, int status_expected) const {
    const int status = input_script_finish();
    runner_state_end_of_run();
    duravur_replay_shutdown();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ends, 1) << err;
    EXPECT_EQ(done, frames) << err;
    EXPECT_EQ(s_failed_assertion, "") << err;
    EXPECT_EQ(status, status_expected) << err;
    return err;
  }

  ScriptServices saved_;
  TempDir dir_;
};

// Nothing after a LOAD_STATE that waits for the script's SAVE_STATE before it
// runs until the load is done or refused: a WAIT after it counts from the
// load, an ASSERT checks and a WRITE_RAM32 writes the loaded machine, and the
// run's replay plays back matched. The same when a hotkey's slot save
// replaces the script's save while the load waits (the save is then not
// written and the load goes on), for a slot file, two loads in a row, and a
// load refused after its wait (the script goes on with its failure line).
TEST_F(ScriptStates, TheDirectivesAfterAWaitingLoadMeetTheLoadedState) {
  // Frame 31 writes $11111111, frame 32 asks for the save, which the boundary
  // writer stores after frame 33.
  const std::string save = "WAIT 30\nWRITE_RAM32 FF8000 11111111\nWAIT 1\nSAVE_STATE %s/a.state\n";
  struct {
    const char* what;
    std::string script;  // after `save`; "%s": the folder of the state files
    uint64_t hotkey_save;  // before this frame a hotkey asks for a save to slot 1 (0: none)
    int status;            // of the script's end
    uint64_t frames;       // the run ends with this frame
    std::vector<std::string> said;  // in this order ("%s": the folder)
  } cases[] = {
      {"the WAIT and the ASSERT after a waiting load", "LOAD_STATE %s/b.state\nWAIT 1\nASSERT_RAM8 FF8000 CA\nEXIT 0\n",
       0, 0, 34,
       {"[input_script] LOAD_STATE requested at frame 32", "[SAVE] saved %s/a.state\n", "[LOAD] loaded %s/b.state\n",
        "[input_script] EXIT 0 at frame 34\n"}},
      {"a WRITE_RAM32 after a waiting load",
       "LOAD_STATE %s/b.state\nWRITE_RAM32 FF8000 22222222\nWAIT 1\nASSERT_RAM16 FF8000 2222\nEXIT 0\n", 0, 0, 34,
       {"[LOAD] loaded %s/b.state\n", "[input_script] WRITE_RAM32 at frame 33 ($FF8000=$22222222)\n",
        "[input_script] EXIT 0 at frame 34\n"}},
      {"an ASSERT and an EXIT right after a waiting load", "LOAD_STATE %s/b.state\nASSERT_RAM16 FF8002 F00D\nEXIT 4\n",
       0, 4, 33, {"[LOAD] loaded %s/b.state\n", "[input_script] EXIT 4 at frame 33\n"}},
      {"a slot load and a WAIT 0", "LOAD_STATE %s/native_save_3.bin\nWAIT 0\nASSERT_RAM8 FF8000 51\nEXIT 0\n", 0, 0,
       33, {"[LOAD] loaded %s/native_save_3.bin\n", "[input_script] EXIT 0 at frame 33\n"}},
      {"two loads in a row", "LOAD_STATE %s/b.state\nLOAD_STATE %s/c.state\nWAIT 2\nASSERT_RAM8 FF8001 FF\nEXIT 0\n", 0,
       0, 35,
       {"[LOAD] loaded %s/b.state\n", "[input_script] LOAD_STATE requested at frame 33", "[LOAD] loaded %s/c.state\n",
        "[input_script] EXIT 0 at frame 35\n"}},
      {"a load refused after its wait",
       "LOAD_STATE %s/junk.state\nWRITE_RAM8 FF8001 33\nWAIT 1\nASSERT_RAM16 FF8000 1133\nEXIT 0\n", 0, 3, 34,
       {"[SAVE] saved %s/a.state\n",
        "[LOAD] rejected: missing, damaged, incompatible build or configuration %s/junk.state\n",
        "[input_script] line 5: LOAD_STATE %s/junk.state was rejected; the game goes on from its own state\n",
        "[input_script] WRITE_RAM8 at frame 33 ($FF8001=$33)\n", "[input_script] EXIT 0 at frame 34\n"}},
      {"a hotkey's slot save replaces the script's save while the load waits",
       "LOAD_STATE %s/b.state\nWAIT 1\nASSERT_RAM8 FF8000 CA\nEXIT 0\n", 33, 3, 34,
       {"[SAVE] cancelled before a resumable boundary: %s/a.state (replaced by a save to %s/native_save_1.bin); not "
        "written\n",
        "[SAVE] saved %s/native_save_1.bin\n", "[input_script] line 4: SAVE_STATE %s/a.state was not written\n",
        "[LOAD] loaded %s/b.state\n", "[input_script] EXIT 0 at frame 34\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    s_failed_assertion.clear();
    std::remove(dir_.file("a.state").c_str());
    std::remove(dir_.file("native_save_1.bin").c_str());
    std::string rec, play;
    fresh_replay_folders(&rec, &play);
    ASSERT_NO_FATAL_FAILURE(begin_run(fill(save + c.script), rec));
    uint64_t done = 0;
    int ends = 0;
    while (!ends && done < 200) {
      if (done + 1 == c.hotkey_save) runner_save_state_file(dir_.file("native_save_1.bin").c_str());
      ends = turn(&done);
    }
    const std::string err = finish_run(ends, done, c.frames, c.status);
    std::vector<std::string> said;
    for (const std::string& line : c.said) said.push_back(fill(line));
    expect_lines_in_order(err, said);

    expect_replay_matched(rec, play, c.frames);
  }
}

// A DUMP_RAM or DUMP_VRAM holds the memory at its place in the script: one
// before a LOAD_STATE holds the memory from before the load, whether the
// load happens at once or waits for the script's queued save, and one after
// it the loaded state; the run's replay plays back matched.
TEST_F(ScriptStates, ADumpHoldsTheMemoryAtItsPlaceInTheScript) {
  struct {
    const char* what;
    const char* dump;  // the directive
    bool vram;         // what it dumps
    bool waits;        // a SAVE_STATE before the load: the load waits for it
    uint64_t frames;   // the run ends with this frame
  } cases[] = {
      {"DUMP_RAM around a load at once", "DUMP_RAM", false, false, 31},
      {"DUMP_VRAM around a load at once", "DUMP_VRAM", true, false, 31},
      {"DUMP_RAM around a load that waits for a save", "DUMP_RAM", false, true, 32},
      {"DUMP_VRAM around a load that waits for a save", "DUMP_VRAM", true, true, 32},
  };
  const std::string loaded = "\xCA\xFE\xF0\x0D";
  auto memory = [](bool vram) {
    return vram ? std::string(reinterpret_cast<const char*>(g_machine.vdp.vram), sizeof g_machine.vdp.vram)
                : std::string(reinterpret_cast<const char*>(g_ram), kRamSize);
  };
  const size_t mark = 0x8000;  // $FF8000 in work RAM, kVramMark in VRAM
  static_assert(kVramMark == 0x8000);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    s_failed_assertion.clear();
    const std::string before = dir_.file("before.bin"), after = dir_.file("after.bin");
    for (const std::string& f : {before, after, dir_.file("a.state")}) std::remove(f.c_str());
    std::string rec, play;
    fresh_replay_folders(&rec, &play);
    std::string script = "WAIT 30\nWRITE_RAM32 FF8000 11111111\n";
    if (c.waits) script += "SAVE_STATE " + dir_.file("a.state") + "\n";
    script += std::string(c.dump) + " " + before + "\nLOAD_STATE " + dir_.file("b.state") + "\n" + c.dump + " " +
              after + "\nEXIT 0\n";
    ASSERT_NO_FATAL_FAILURE(begin_run(script, rec));
    uint64_t done = 0;
    int ends = 0;
    // The memory as the script's part of frame 31 (where the first dump is
    // asked for) began, and as the frame that loaded ended.
    std::string at_dump, at_end;
    while (!ends && done < 200) {
      const SimInput in = statefx::idle_input();
      if (!duravur_sim_step(&in, nullptr, nullptr)) break;
      runner_state_pending_step();
      done += 1;
      if (done == 31) at_dump = memory(c.vram);
      ends = input_script_frame(done);
      at_end = memory(c.vram);
    }
    const std::string err = finish_run(ends, done, c.frames, 0);
    EXPECT_NE(err.find("[LOAD] loaded " + dir_.file("b.state") + "\n"), std::string::npos) << err;
    ASSERT_NE(at_dump.substr(mark, 4), loaded) << "the running machine already holds the loaded state's bits";

    const std::string got_before = read_file(before), got_after = read_file(after);
    ASSERT_EQ(got_before.size(), 65536u) << err;
    ASSERT_EQ(got_after.size(), 65536u) << err;
    if (c.vram)
      EXPECT_TRUE(got_before == at_dump) << "the VRAM from before the load";
    else
      EXPECT_EQ(got_before.substr(mark, 4), "\x11\x11\x11\x11") << "the RAM from before the load, as written";
    EXPECT_EQ(got_after.substr(mark, 4), loaded) << "the loaded state";
    EXPECT_TRUE(got_after == at_end) << "the memory as the load left it";

    expect_replay_matched(rec, play, c.frames);
  }
}

// Every dump and screenshot holds the memory and the picture as they stand at
// its own line, whatever follows it in the same frame: a WRITE_RAM32, a load
// (done, or refused for a missing or damaged file) or another dump to the
// same file. A SCREENSHOT after a load that is done shows the loaded state's
// picture, the one the frame after the load starts from; after a refused
// load, the picture from before it. The frames draw their picture as the
// session's do, and the run's replay plays back matched.
TEST_F(ScriptStates, EveryDumpAndScreenshotHoldsWhatStandsAtItsLine) {
  const std::string one = "WRITE_RAM32 FF8000 11111111\n", two = "WRITE_RAM32 FF8000 22222222\n";
  struct {
    const char* what;
    std::string script;  // after "WAIT 40" ("%s": the folder of the state files)
    int status;          // of the script's end
    uint64_t frames;     // the run ends with this frame
    std::vector<std::pair<std::string, std::string>> dumps;  // RAM dump: the 32 bits at $8000
    std::vector<std::pair<std::string, std::string>> same, differ;  // screenshots of equal or unequal bytes
  } cases[] = {
      {"two DUMP_RAMs around a WRITE_RAM32", one + "DUMP_RAM d1.bin\n" + two + "DUMP_RAM d2.bin\nEXIT 0\n", 0, 41,
       {{"d1.bin", "11111111"}, {"d2.bin", "22222222"}}, {}, {}},
      {"DUMP_RAMs around a load of a missing file",
       one + "DUMP_RAM d1.bin\nLOAD_STATE %s/missing.state\n" + two + "DUMP_RAM d2.bin\nEXIT 0\n", 3, 41,
       {{"d1.bin", "11111111"}, {"d2.bin", "22222222"}}, {}, {}},
      {"DUMP_RAMs around a load of a damaged file",
       one + "DUMP_RAM d1.bin\nLOAD_STATE %s/junk.state\n" + two + "DUMP_RAM d2.bin\nEXIT 0\n", 3, 41,
       {{"d1.bin", "11111111"}, {"d2.bin", "22222222"}}, {}, {}},
      {"DUMP_RAMs around a load", one + "DUMP_RAM d1.bin\nLOAD_STATE %s/b.state\nDUMP_RAM d2.bin\n" + two +
                                      "DUMP_RAM d3.bin\nEXIT 0\n",
       0, 41, {{"d1.bin", "11111111"}, {"d2.bin", "CAFEF00D"}, {"d3.bin", "22222222"}}, {}, {}},
      {"a DUMP_VRAM, then a DUMP_RAM to its file", one + "DUMP_VRAM x.bin\nDUMP_RAM x.bin\nEXIT 0\n", 0, 41,
       {{"x.bin", "11111111"}}, {}, {}},
      {"SCREENSHOTs around a load",
       "SCREENSHOT before.png\nLOAD_STATE %s/b.state\nSCREENSHOT after.png\nWAIT 1\nSCREENSHOT next.png\nEXIT 0\n", 0,
       42, {}, {{"after.png", "next.png"}}, {{"before.png", "after.png"}}},
      {"SCREENSHOTs around a load of a missing file",
       "SCREENSHOT before.png\nLOAD_STATE %s/missing.state\nSCREENSHOT after.png\nWAIT 1\nSCREENSHOT next.png\n"
       "EXIT 0\n",
       3, 42, {}, {{"before.png", "after.png"}}, {{"after.png", "next.png"}}},
  };
  // The frames draw their picture through the session's hooks (without its
  // sound), and the script's SCREENSHOT and redraw are the session's own.
  const SessionConfig config{};
  runner_session_prepare(&config);
  FrameHooks hooks = *runner_session_frame_hooks();
  hooks.post_drain = nullptr;
  g_script_services.screenshot = runner_write_screenshot_file;
  g_script_services.redraw_picture = runner_session_redraw_picture;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    s_failed_assertion.clear();
    for (const std::string& name : {"d1.bin", "d2.bin", "d3.bin", "x.bin", "before.png", "after.png", "next.png"})
      std::remove(dir_.file(name).c_str());
    std::string rec, play;
    fresh_replay_folders(&rec, &play);
    // Files named relative to the folder.
    std::string script = "WAIT 40\n" + fill(c.script);
    for (const std::string& name : {"d1.bin", "d2.bin", "d3.bin", "x.bin", "before.png", "after.png", "next.png"})
      for (size_t at; (at = script.find(" " + name + "\n")) != std::string::npos;)
        script.replace(at + 1, name.size(), dir_.file(name));
    ASSERT_NO_FATAL_FAILURE(begin_run(script, rec));
    uint64_t done = 0;
    int ends = 0;
    while (!ends && done < 200) {
      const SimInput in = statefx::idle_input();
      if (!duravur_sim_step(&in, nullptr, &hooks)) break;
      runner_state_pending_step();
      done += 1;
      ends = input_script_frame(done);
    }
    const std::string err = finish_run(ends, done, c.frames, c.status);
    for (const auto& [name, bits] : c.dumps) {
      const std::string got = read_file(dir_.file(name));
      ASSERT_EQ(got.size(), 65536u) << name << "\n" << err;
      char at[9];
      std::snprintf(at, sizeof at, "%02X%02X%02X%02X", uint8_t(got[0x8000]), uint8_t(got[0x8001]),
                    uint8_t(got[0x8002]), uint8_t(got[0x8003]));
      EXPECT_EQ(at, bits) << name << " holds the RAM at its line";
    }
    for (const auto& [a, b] : c.same) {
      const std::string got_a = read_file(dir_.file(a));
      EXPECT_FALSE(got_a.empty()) << a << "\n" << err;
      EXPECT_TRUE(got_a == read_file(dir_.file(b))) << a << " and " << b << " show the same picture";
    }
    for (const auto& [a, b] : c.differ) {
      const std::string got_a = read_file(dir_.file(a)), got_b = read_file(dir_.file(b));
      EXPECT_FALSE(got_a.empty() || got_b.empty()) << a << ", " << b << "\n" << err;
      EXPECT_FALSE(got_a == got_b) << a << " and " << b << " show different pictures";
    }

    expect_replay_matched(rec, play, c.frames);
  }
}

}  // namespace
