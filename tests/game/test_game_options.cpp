// The game's options in settings.ini, the in-game menu rows and setters, and
// the mod packages wrapped around a runner provider.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "game_test_util.h"
#include "launcher/mod_provider.h"
#include "runner/menu.h"
#include "runtime/host_file.h"
#include "support/unreadable_file.h"

using namespace game_test;

namespace {

// Each test starts from a reset game layer and a scratch directory of its own. The options under
// test are process-wide variables (s_racesound, s_musicvol and so on), so tests read and set them
// directly and use load() to run a settings text through the real loader. Tests that loop over
// cases call reset_game_layer() again inside the loop, because SetUp runs only once per test.
class GameOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_game_layer();
    dir_ = scratch_dir();
    path_ = dir_ + "/settings.ini";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Loads a settings file holding the given text.
  void load(const std::string& text) {
    // Only settings.ini is rewritten here. A qd2.ini that a test has put beside it stays in place
    // from one load to the next.
    write_file(path_, text);
    qd2_options_load(path_.c_str());
  }
  std::string dir_, path_;
};

// Each row loads one small file and reads one option back. Levels are clamped to 0..100 (250 gives
// 100, -3 gives 0), switches take any number as zero or non-zero (0x0 gives 0, 010 gives 1), and
// blanks, tabs and a carriage return around a value are dropped. A section name must match whole:
// hidden = 0 under [mods.overscanx] leaves the overscan option at 1.
TEST_F(GameOptions, ValuesReadAsTheRulesGive) {
  struct Case {
    const char* text;
    // Points at the layer's own variable, so the value is read after the load and not when the
    // table is built.
    int* option;
    int expected;
  } cases[] = {
      {"[mods.racesound]\nmode = both\n", &s_racesound, 2},
      {"[mods.racesound]\nmode = Both\n", &s_racesound, 0},  // no such name, no digits
      {"[mods.racesound]\nmode = 7\n", &s_racesound, 1},
      {"[mods.racesound]\n  mode\t=\tmusic  \r\n", &s_racesound, 1},
      {"[mods.musicvol]\nlevel = 250\n", &s_musicvol, 100},
      {"[mods.musicvol]\nlevel = -3\n", &s_musicvol, 0},
      {"[mods.sfxvol]\nlevel = 35\nlevel = 45\n", &s_sfxvol, 45},  // the last line wins
      {"[mods.race60]\nenabled = 0x0\n", &s_race60, 0},
      {"[mods.race60]\nenabled = 010\n", &s_race60, 1},
      {"[mods.hud]\nplacement = edges\n", &s_hud_edges, 1},
      {"[mods.overscan]\nhidden = 0\n", &s_hide_overscan, 0},
      {"[mods.overscan]\n; hidden = 0\n# hidden = 0\nother = 0\n", &s_hide_overscan, 1},
      {"[video]\nhidden = 0\n[mods.overscanx]\nhidden = 0\n", &s_hide_overscan, 1},
  };
  for (const Case& c : cases) {
    // Several rows expect the default right after a row that moved the same option away from it,
    // such as hide_overscan going 0 and then 1. The reset keeps one row's result from leaning on
    // another.
    reset_game_layer();
    load(c.text);
    EXPECT_EQ(*c.option, c.expected) << c.text;
  }
}

// Loading has to reach the running systems as well as the s_ variables. No race handler is
// installed after the reset, so Both is routed at once (s_applied 2, second Z80 on) and does not
// wait for a later frame start.
TEST_F(GameOptions, LoadAppliesEveryCallback) {
  load("[mods.racesound]\nmode = both\n[mods.musicvol]\nlevel = 50\n[mods.hud]\nplacement = edges\n"
       "[mods.overscan]\nhidden = 0\n");
  EXPECT_EQ(s_mode, 2);
  EXPECT_EQ(s_applied, 2);
  EXPECT_EQ(g_second_z80, 1u);
  // Gain is the level scaled to 256: 50 * 256 / 100 = 128. The file has no sfxvol section, so that
  // gain comes from the default level of 100 and is the full 256.
  EXPECT_EQ(audio_music_gain(), 128);
  EXPECT_EQ(audio_sfx_gain(), 256);
  EXPECT_EQ(g_qd2_video.hud_edges, 1);
  EXPECT_EQ(g_qd2_video.hide_overscan, 0);
}

// The options are first moved off their defaults, so the checks pass only if the load itself puts
// the defaults back when there is no file to read.
TEST_F(GameOptions, MissingFileLeavesDefaults) {
  s_race60 = 0;
  s_musicvol = 5;
  qd2_options_load((dir_ + "/absent.ini").c_str());
  EXPECT_EQ(s_race60, 1);
  EXPECT_EQ(s_musicvol, 100);
  qd2_options_load(nullptr);
  EXPECT_EQ(s_racesound, 0);
}

// qd2.ini is looked for in the directory of the settings file, and it counts only while
// settings.ini has no [mods.race60] section.
TEST_F(GameOptions, LegacyFileOnlyWithoutTheRace60Section) {
  // The older format is read loosely: leading blanks are allowed and a colon serves as well as an
  // equals sign.
  write_file(dir_ + "/qd2.ini", "; old file\n  race_60fps : 0\n");
  load("[video]\nscale = 2\n");
  EXPECT_EQ(s_race60, 0);
  // qd2.ini still says 0 at this point, so the 1 can only come from settings.ini.
  load("[mods.race60]\nenabled = 1\n");
  EXPECT_EQ(s_race60, 1);
  // The commented-out 0 stands after the live 1. A reader that failed to skip comments would end
  // at 0.
  write_file(dir_ + "/qd2.ini", "[x]\nrace_60fps=1\n#race_60fps=0\n");
  load("");
  EXPECT_EQ(s_race60, 1);
}

// A save copies foreign sections through in their order, drops the game's own sections along with
// the comments inside them, and appends fresh ones in a fixed order. The [mods.cleanfm] and
// [mods.dacresample] sections are dropped too and are not written again.
TEST_F(GameOptions, SaveKeepsOtherSectionsAndRewritesOwnAtTheEnd) {
  write_file(path_,
             "# settings written by hand\n"
             "[meta]\nversion = 3\n"
             "[mods.racesound]\nmode = sfx\n; stale comment\n"
             "[mods.cleanfm]\nenabled = 1\n"
             "[video]\n; keep me\nscale = 2\n"
             "[mods.dacresample]\nx = 1\n"
             "[input.p1]\nup = 82");  // no newline at the end
  // The variables are set directly, without the setters, because the save takes its values from
  // them. Overscan and sfxvol stay at their defaults and are still written out.
  s_racesound = 2;
  s_musicvol = 35;
  s_hud_edges = 1;
  s_race60 = 0;
  ASSERT_EQ(qd2_options_save(path_.c_str()), 1);
  // The last input line had no newline. The save has to add one, or the first appended section
  // header would run on from "up = 82".
  EXPECT_EQ(read_text(path_),
            "# settings written by hand\n"
            "[meta]\nversion = 3\n"
            "[video]\n; keep me\nscale = 2\n"
            "[input.p1]\nup = 82\n"
            "[mods.race60]\nenabled = 0\n\n"
            "[mods.hud]\nplacement = edges\n\n"
            "[mods.overscan]\nhidden = 1\n\n"
            "[mods.racesound]\nmode = both\n\n"
            "[mods.musicvol]\nlevel = 35\n\n"
            "[mods.sfxvol]\nlevel = 100\n\n");
  // The new text goes through a temporary file named after the target with .qd2tmp added, which
  // must be gone after a successful save.
  EXPECT_FALSE(std::filesystem::exists(path_ + ".qd2tmp"));
  // Saving twice gives the same file; loading it back gives the same values.
  ASSERT_EQ(qd2_options_save(path_.c_str()), 1);
  const std::string once = read_text(path_);
  // Without this reset the values checked below could be the ones left in memory and would prove
  // nothing about the file.
  reset_game_layer();
  qd2_options_load(path_.c_str());
  EXPECT_EQ(s_racesound, 2);
  EXPECT_EQ(s_musicvol, 35);
  EXPECT_EQ(s_race60, 0);
  ASSERT_EQ(qd2_options_save(path_.c_str()), 1);
  EXPECT_EQ(read_text(path_), once);
}

// Every refused save returns 0 and leaves what was at the target as it was. The targets here are a
// null path, an empty path, an overlong one, one in an absent directory, a directory and a FIFO.
// The symbolic link at the end is the one target that succeeds.
TEST_F(GameOptions, FailedSavesKeepTheFile) {
  write_file(path_, "[video]\nscale = 2\n");
  EXPECT_EQ(qd2_options_save(nullptr), 0);
  EXPECT_EQ(qd2_options_save(""), 0);
  // The path comes to 1193 characters whatever the length of dir_, and the 7 of ".qd2tmp" bring
  // the temporary name to 1200.
  std::string long_path = dir_ + "/" + std::string(1200 - dir_.size() - 1 - 7, 'a');  // tmp name is 1,200 long
  EXPECT_EQ(qd2_options_save(long_path.c_str()), 0);
  EXPECT_EQ(qd2_options_save((dir_ + "/missing/settings.ini").c_str()), 0);
  // A directory in place of the file: nothing replaces it and the temporary file goes.
  std::filesystem::create_directory(dir_ + "/isdir");
  testing::internal::CaptureStderr();
  EXPECT_EQ(qd2_options_save((dir_ + "/isdir").c_str()), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[qd2] not writing " + dir_ + "/isdir: not a regular file (a directory); previous settings retained\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/isdir.qd2tmp"));
  EXPECT_EQ(read_text(path_), "[video]\nscale = 2\n");
  // A FIFO is neither waited on nor replaced; a link is followed to its file and stays a link.
  const std::string fifo = dir_ + "/fifo.ini", link = dir_ + "/link.ini";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  // The FIFO has no reader, so a plain open for writing would block here. The save has to look at
  // the file type before it opens the target.
  testing::internal::CaptureStderr();
  EXPECT_EQ(qd2_options_save(fifo.c_str()), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[qd2] not writing " + fifo + ": not a regular file (a FIFO); previous settings retained\n");
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  ASSERT_EQ(symlink(path_.c_str(), link.c_str()), 0);
  // Saving through the link must write the file it points to. Renaming a temporary file over the
  // link's own name would turn the link into a regular file and leave settings.ini unchanged.
  EXPECT_EQ(qd2_options_save(link.c_str()), 1);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  // rfind with position 0 tests for a prefix: the foreign section is still first and the game's
  // own sections start right after it.
  EXPECT_EQ(read_text(path_).rfind("[video]\nscale = 2\n[mods.race60]", 0), 0u) << read_text(path_);
}

// Bad settings files as the game layer reads them: the exact message, the
// option's value, and whether a save then leaves the file as it was.
TEST_F(GameOptions, BadFilesAreReportedAndNeverReplacedByDefaults) {
  struct {
    const char* what;
    std::string text;
    int musicvol;
    std::string message;  // "%s" stands for the path
  } cases[] = {
      {"511-character comment ending in an option", "[mods.musicvol]\n# " + std::string(499, 'x') + "level = 7\n",
       100, ""},
      {"comment longer than a line may be",
       "[mods.musicvol]\n# " + std::string(4095, 'x') + "level = 7\n", 100,
       "[qd2] %s:2: line longer than 4096 characters; ignored\n"},
      {"option longer than a line may be", "[mods.musicvol]\nlevel = 5" + std::string(4096, ' ') + "\n", 100,
       "[qd2] %s:2: line longer than 4096 characters; ignored\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    reset_game_layer();
    testing::internal::CaptureStderr();
    load(c.text);
    std::string want = c.message;
    if (size_t at = want.find("%s"); at != std::string::npos) want.replace(at, 2, path_);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), want);
    EXPECT_EQ(s_musicvol, c.musicvol);
  }
  // The legacy file's lines are read whole too (511 characters before the
  // setting: a reader of 512-byte pieces would take it as a line).
  write_file(dir_ + "/qd2.ini", "; " + std::string(509, 'x') + "race_60fps = 0\n");
  reset_game_layer();
  // The settings text is empty so that the legacy file is consulted at all.
  load("");
  EXPECT_EQ(s_race60, 1);
  std::filesystem::remove(dir_ + "/qd2.ini");

  for (Unreadable k : kUnreadableKinds) {
    SCOPED_TRACE(unreadable_name(k));
    reset_game_layer();
    ASSERT_TRUE(make_unreadable(k, path_));
    // A value that is neither the default nor in any file shows that the failed load really
    // restored 100.
    s_musicvol = 5;
    testing::internal::CaptureStderr();
    alarm(20);  // a reader waiting on the FIFO ends the test program
    qd2_options_load(path_.c_str());
    // Cancels the timer once the load has returned, so that it cannot end a later test.
    alarm(0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[qd2] cannot read " + path_ + ": " + unreadable_reason(k) +
                                                          "; using default options, the file is left as it is\n");
    EXPECT_EQ(s_musicvol, 100);
    testing::internal::CaptureStderr();
    // The save refuses because the last load of this path failed, and it repeats that load's
    // reason. Writing now would replace settings nobody could read with defaults.
    EXPECT_EQ(qd2_options_save(path_.c_str()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[qd2] not writing " + path_ + ": it could not be read (" +
                                                          unreadable_reason(k) + "); previous settings retained\n");
    EXPECT_TRUE(unreadable_unchanged(k, path_));
    EXPECT_FALSE(std::filesystem::exists(path_ + ".qd2tmp"));
  }
  // Once a load reads the file again, saving works again.
  std::filesystem::remove(path_);
  load("[mods.musicvol]\nlevel = 40\n");
  EXPECT_EQ(qd2_options_save(path_.c_str()), 1);
  EXPECT_NE(read_text(path_).find("[mods.musicvol]\nlevel = 40\n"), std::string::npos);
}

// A settings file or older options file far larger than any this program
// writes (a sparse file) is not read: the reader tells its name and size,
// the options keep their defaults, and no save replaces the settings file.
TEST_F(GameOptions, FilesOverTheirBoundAreNotReadNorReplaced) {
  const std::string legacy = dir_ + "/qd2.ini";
  struct {
    const char* what;
    std::string huge;  // made a sparse file of 1 GiB
    std::string settings;  // the settings file's text, when `huge` is another file
    bool saves;
  } cases[] = {
      {"settings.ini", path_, "", false},
      {"qd2.ini", legacy, "[video]\nscale = 2\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    reset_game_layer();
    // In the first case the huge file is settings.ini itself, so there is no other text to write.
    // In the second, the settings lack a race60 section, which is what makes the loader turn to
    // qd2.ini.
    if (c.huge != path_) write_file(path_, c.settings);
    write_file(c.huge, "");
    // Extending an empty file leaves a hole, so 1 GiB (1073741824 bytes) takes almost no disk
    // space. The bound is 1048576 bytes, 1024 times less.
    ASSERT_EQ(truncate(c.huge.c_str(), off_t(1) << 30), 0);
    struct stat before {};
    ASSERT_EQ(stat(c.huge.c_str(), &before), 0);
    s_musicvol = 5;
    s_race60 = 0;
    const std::string told =
        "[file] " + c.huge + ": it is 1073741824 bytes, more than this program reads there (1048576); it was not read\n";
    testing::internal::CaptureStderr();
    qd2_options_load(path_.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), told);
    EXPECT_EQ(s_musicvol, 100);
    EXPECT_EQ(s_race60, 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(qd2_options_save(path_.c_str()), c.saves ? 1 : 0);
    // The capture must be ended in both cases, even though the text is checked only when the save
    // is refused.
    const std::string said = testing::internal::GetCapturedStderr();
    if (!c.saves) {
      EXPECT_EQ(said, "[qd2] not writing " + path_ + ": it could not be read (it is 1073741824 bytes, more than this "
                      "program reads there (1048576); it was not read); previous settings retained\n");
    }
    struct stat after {};
    ASSERT_EQ(stat(c.huge.c_str(), &after), 0);
    EXPECT_EQ(after.st_size, before.st_size);
    // Replacing a file by renaming another over it changes the inode number, so an equal number
    // rules that out even if the size were the same.
    EXPECT_EQ(after.st_ino, before.st_ino) << "never replaced";
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    std::filesystem::remove(c.huge);
  }
}

TEST_F(GameOptions, MenuRowsAndSetters) {
  int n = 0;
  const RuntimeUiItem* items = qd2_options_runtime_items(&n);
  ASSERT_EQ(n, 6);
  // The count pointer is optional, and the same table comes back on every call.
  EXPECT_EQ(qd2_options_runtime_items(nullptr), items);
  const char* keys[] = {"mods.musicvol.level", "mods.sfxvol.level", "mods.race60.enabled",
                        "mods.hud.placement",  "mods.overscan.hidden", "mods.racesound.mode"};
  const char* pages[] = {"AUDIO", "AUDIO", "MODS", "MODS", "MODS", "AUDIO"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_STREQ(items[i].key, keys[i]);
    // Rows carry a section name that the layout maps to a menu page, so the page is checked
    // through the mapper.
    EXPECT_STREQ(qd2_runtime_layout.section_name(items[i].section), pages[i]);
  }
  EXPECT_EQ(items[5].kind, uint32_t(kRuntimeUiChoice));
  EXPECT_EQ(items[5].choice_count, 3u);
  EXPECT_STREQ(items[5].choice_labels[2], "Both");
  EXPECT_EQ(items[0].step, 5);

  // A choice outside 0..2 is refused and the old mode stays. Volumes behave differently: the
  // setter below accepts 150 and stores it as given, and only the gain is limited, to 256.
  EXPECT_EQ(qd2_options_runtime_set("mods.racesound.mode", 3), 0);
  EXPECT_EQ(qd2_options_runtime_set("mods.racesound.mode", -1), 0);
  EXPECT_EQ(s_racesound, 0);
  EXPECT_EQ(qd2_options_runtime_set("mods.racesound.mode", 1), 1);
  EXPECT_EQ(s_mode, 1);
  EXPECT_EQ(qd2_options_runtime_set("mods.musicvol.level", 150), 1);
  int v = 0;
  ASSERT_EQ(qd2_options_runtime_get("mods.musicvol.level", &v), 1);
  EXPECT_EQ(v, 150);
  EXPECT_EQ(audio_music_gain(), 256);
  EXPECT_EQ(qd2_options_runtime_set("mods.nothing", 1), 0);
  EXPECT_EQ(qd2_options_runtime_get("mods.race60.enabled", nullptr), 0);
  EXPECT_EQ(qd2_options_runtime_get(nullptr, &v), 0);
}

// Names are matched exactly, case included, and an unknown name is returned as it came: "Display"
// becomes "VIDEO" while "video" stays "video".
TEST_F(GameOptions, PageMapper) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"Display", "VIDEO"}, {"Graphics", "VIDEO"}, {"Video", "VIDEO"},      {"Sound", "AUDIO"},
               {"Audio", "AUDIO"},   {"System", "SYSTEM"},  {"Mods", "MODS"},        {"Save states", "SAVE STATES"},
               {"Other", "Other"},   {"video", "video"}};
  for (const Case& c : cases) EXPECT_STREQ(runtime_section_name(c.in), c.out);
  EXPECT_EQ(runtime_section_name(nullptr), nullptr);
  ASSERT_EQ(qd2_runtime_layout.page_order_count, 5u);
  EXPECT_STREQ(qd2_runtime_layout.page_order[4], "SAVE STATES");
}

// ---------------------------------------------------------------- mod packages

// A runner provider with three packages and one feature each.
struct FakeRunner {
  // The order matters: the wrapper lists these first, so they take indexes 0 to 2 and the game's
  // own packages start at 3.
  static constexpr const char* kIds[3] = {"custom-widescreen", "playtest-diagnostics", "audio-output"};
  int commit_result = 1;
  int enables = 0;
  const char* error_text = "runner error";
  static int count(void*) { return 3; }
  static int package(void*, int i, VantorLauncherCModPackage* out) {
    if (i < 0 || i >= 3) return 0;
    std::memset(out, 0, sizeof *out);
    std::snprintf(out->id, sizeof out->id, "%s", kIds[i]);
    std::snprintf(out->description, sizeof out->description, "runner text");
    return 1;
  }
  static int feature(void*, int i, VantorLauncherCModFeature* out) {
    if (i < 0 || i >= 3) return 0;
    std::memset(out, 0, sizeof *out);
    std::snprintf(out->package_id, sizeof out->package_id, "%s", kIds[i]);
    std::snprintf(out->description, sizeof out->description, "runner text");
    return 1;
  }
  // Returns the running number of calls, so a test can tell from the result alone that the wrapper
  // forwarded the call and handed the answer back unchanged.
  static int enable(void* ud, const char*, const char*, int) { return ++static_cast<FakeRunner*>(ud)->enables; }
  static int commit(void* ud) { return static_cast<FakeRunner*>(ud)->commit_result; }
  static const char* error(void* ud) { return static_cast<FakeRunner*>(ud)->error_text; }
};

// Puts the game's mod wrapper around a fake runner provider. Tests call through p_ and pass
// p_->user_data, which is still the runner's own pointer, so forwarded calls reach fake_.
class GameMods : public GameOptions {
 protected:
  void SetUp() override {
    GameOptions::SetUp();
    // Callbacks not assigned below stay null, among them feature_set, option_get and
    // option_choice. The wrapper has to answer 0 for a foreign feature there and must not call
    // through them.
    runner_ = VantorLauncherCModProvider{};
    runner_.user_data = &fake_;
    runner_.package_count = FakeRunner::count;
    runner_.feature_count = FakeRunner::count;
    runner_.package_get = FakeRunner::package;
    runner_.feature_get = FakeRunner::feature;
    runner_.feature_enable = FakeRunner::enable;
    runner_.commit = FakeRunner::commit;
    runner_.last_error = FakeRunner::error;
    runner_.package_extension = ".zip";
    p_ = qd2_mods(&runner_);
    ASSERT_NE(p_, nullptr);
  }
  VantorLauncherCModPackage package(int i) {
    VantorLauncherCModPackage out{};
    EXPECT_EQ(p_->package_get(p_->user_data, i, &out), 1) << i;
    return out;
  }
  VantorLauncherCModFeature feature(int i) {
    VantorLauncherCModFeature out{};
    EXPECT_EQ(p_->feature_get(p_->user_data, i, &out), 1) << i;
    return out;
  }
  FakeRunner fake_;
  VantorLauncherCModProvider runner_{};
  VantorLauncherCModProvider* p_ = nullptr;
};

TEST_F(GameMods, GamePackagesFollowTheRunners) {
  EXPECT_EQ(qd2_mods(nullptr), nullptr);
  EXPECT_EQ(qd2_mods(p_), p_) << "wrapping the wrapper changes nothing";
  EXPECT_EQ(p_->user_data, &fake_);
  EXPECT_STREQ(p_->package_extension, ".zip");
  // Three runner packages and six of the game's make nine, so valid indexes are 0 to 8 and 9 is
  // the first one refused.
  ASSERT_EQ(p_->package_count(p_->user_data), 9);
  EXPECT_EQ(p_->feature_count(p_->user_data), 9);
  const char* ids[] = {"custom-widescreen", "playtest-diagnostics", "audio-output", "qd2-race60", "qd2-hud",
                       "qd2-overscan",      "qd2-racesound",        "qd2-musicvol", "qd2-sfxvol"};
  for (int i = 0; i < 9; ++i) EXPECT_STREQ(package(i).id, ids[i]);
  VantorLauncherCModPackage none{};
  EXPECT_EQ(p_->package_get(p_->user_data, 9, &none), 0);
  EXPECT_EQ(p_->package_get(p_->user_data, 3, nullptr), 0);

  // The wrapper replaces the descriptions of custom-widescreen with the game's own text and passes
  // those of other runner packages through.
  EXPECT_NE(std::string(package(0).description).find("HUD placement is a separate option"), std::string::npos);
  EXPECT_STREQ(package(1).description, "runner text");
  EXPECT_NE(std::string(feature(0).description).find("Adaptive follows the window"), std::string::npos);

  const VantorLauncherCModPackage race60 = package(3);
  EXPECT_STREQ(race60.name, "60 fps races");
  EXPECT_STREQ(race60.version, "1");
  EXPECT_EQ(race60.enabled, 1);
  const VantorLauncherCModFeature hud = feature(4);
  EXPECT_STREQ(hud.id, "hud");
  EXPECT_STREQ(hud.package_id, "qd2-hud");
  EXPECT_STREQ(hud.package_name, "HUD");
  EXPECT_STREQ(hud.name, "HUD at edges");
  EXPECT_STREQ(hud.group, "Presentation");
  EXPECT_STREQ(hud.status, "Centered");
  EXPECT_EQ(hud.has_options, 1);
  const VantorLauncherCModFeature music = feature(7);
  EXPECT_STREQ(music.status, "100%");
  // Levels report no options here and show their value in the status, yet option_get still
  // describes the level of a volume feature.
  EXPECT_EQ(music.has_options, 0);
  EXPECT_EQ(music.enabled, 1);
  EXPECT_STREQ(feature(5).status, "Cropped");
}

TEST_F(GameMods, SwitchingAndSettingGameFeatures) {
  void* ud = p_->user_data;
  EXPECT_EQ(package(6).enabled, 0) << "race sound off while the mode is sound effects";
  // Setting an option takes effect at once, without a commit: s_mode has changed when the call
  // returns.
  ASSERT_EQ(p_->feature_set(ud, "qd2-racesound", "racesound", "mode", "both"), 1);
  EXPECT_EQ(s_mode, 2);
  EXPECT_EQ(package(6).enabled, 1);
  EXPECT_STREQ(feature(6).status, "Both");
  EXPECT_EQ(p_->feature_enable(ud, "qd2-racesound", "racesound", 1), 1);
  EXPECT_EQ(s_racesound, 2) << "switching on keeps the mode";
  // Race sound has no switch of its own. Switching it off means mode 0, and any knowledge of the
  // earlier mode is gone from s_racesound.
  EXPECT_EQ(p_->feature_enable(ud, "qd2-racesound", "racesound", 0), 1);
  EXPECT_EQ(s_racesound, 0);
  EXPECT_EQ(s_mode, 0);

  // Text values follow the rules of the settings file, so 250 is stored as 100, unlike the menu
  // setter, which keeps 150.
  EXPECT_EQ(p_->feature_set(ud, "qd2-musicvol", "musicvol", "level", "250"), 1);
  EXPECT_EQ(s_musicvol, 100);
  // The call reports success but changes nothing, and the package still counts as enabled.
  EXPECT_EQ(p_->feature_enable(ud, "qd2-musicvol", "musicvol", 0), 1);
  EXPECT_EQ(s_musicvol, 100) << "levels do not switch";
  EXPECT_EQ(package(7).enabled, 1);

  EXPECT_EQ(p_->feature_set(ud, "qd2-hud", "hud", "placement", "Edges"), 0);
  EXPECT_EQ(s_hud_edges, 0);
  EXPECT_EQ(p_->feature_set(ud, "qd2-hud", "hud", "placement", "edges"), 1);
  EXPECT_EQ(g_qd2_video.hud_edges, 1);
  EXPECT_EQ(p_->feature_enable(ud, "qd2-race60", "race60", 0), 1);
  EXPECT_EQ(s_race60, 0);

  // Not a game feature: passed to the runner.
  const int before = fake_.enables;
  EXPECT_EQ(p_->feature_enable(ud, "custom-widescreen", "race60", 1), before + 1);
  // Package and feature must belong together. Both names exist in the game's list, but "hud" is
  // not part of qd2-race60, so the pair goes to the runner.
  EXPECT_EQ(p_->feature_enable(ud, "qd2-race60", "hud", 1), before + 2);
  EXPECT_EQ(p_->feature_set(ud, "qd2-race60", "race60", "enabled", "1"), 0) << "switches have no option";
}

TEST_F(GameMods, OptionRecordsAndChoices) {
  void* ud = p_->user_data;
  VantorLauncherCModOption o{};
  // Plain switches such as race60 have no option record, and the other game features have just
  // one, at index 0.
  EXPECT_EQ(p_->option_get(ud, "qd2-race60", "race60", 0, &o), 0);
  EXPECT_EQ(p_->option_get(ud, "qd2-hud", "hud", 1, &o), 0);
  ASSERT_EQ(p_->option_get(ud, "qd2-hud", "hud", 0, &o), 1);
  EXPECT_STREQ(o.id, "placement");
  EXPECT_STREQ(o.label, "Placement");
  EXPECT_EQ(o.kind, kModOptionChoice);
  EXPECT_EQ(o.choice_count, 2);
  // The value is the word used in the settings file, not the label shown to the player. Integer
  // options give theirs as decimal text.
  EXPECT_STREQ(o.value, "centered");
  EXPECT_STREQ(o.default_value, "centered");
  ASSERT_EQ(p_->option_get(ud, "qd2-sfxvol", "sfxvol", 0, &o), 1);
  EXPECT_EQ(o.kind, kModOptionInteger);
  EXPECT_EQ(o.min, 0);
  EXPECT_EQ(o.max, 100);
  EXPECT_EQ(o.step, 5);
  EXPECT_STREQ(o.id, "level");
  EXPECT_STREQ(o.value, "100");
  VantorLauncherCModChoice c{};
  ASSERT_EQ(p_->option_choice(ud, "qd2-racesound", "racesound", "mode", 2, &c), 1);
  EXPECT_STREQ(c.value, "both");
  EXPECT_STREQ(c.label, "Both");
  EXPECT_EQ(p_->option_choice(ud, "qd2-racesound", "racesound", "mode", 3, &c), 0);
  EXPECT_EQ(p_->option_choice(ud, "qd2-racesound", "racesound", "other", 0, &c), 0) << "runner has none";
}

// last_error shows the runner's text until a commit fails without a reason. The game's own message
// then stands in, and the next successful commit clears it, so that the runner's text shows again.
TEST_F(GameMods, CommitAndErrors) {
  void* ud = p_->user_data;
  EXPECT_STREQ(p_->last_error(ud), "runner error");
  // A failed commit passes the runner's reason on (it names the file and
  // why); without one the game's own message stands.
  fake_.commit_result = 0;
  fake_.error_text = "Unable to save /x/settings.ini: Permission denied";
  EXPECT_EQ(p_->commit(ud), 0);
  EXPECT_STREQ(p_->last_error(ud), "Unable to save /x/settings.ini: Permission denied");
  fake_.error_text = "";
  EXPECT_EQ(p_->commit(ud), 0);
  EXPECT_STREQ(p_->last_error(ud), "Unable to save Quasar Drift 2 options");
  fake_.commit_result = 1;
  fake_.error_text = "runner error";
  EXPECT_EQ(p_->commit(ud), 1);
  EXPECT_STREQ(p_->last_error(ud), "runner error");
}

}  // namespace
