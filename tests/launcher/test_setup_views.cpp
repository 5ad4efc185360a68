// The first-run set-up views drawn in headless frames on the disc console's
// test configuration: the set-up platform, section numbers, the track-image
// warning, the generate button's blocker, the window closing after a build,
// the build-tools step and its job; "Setup progress" (two-line message,
// warning colour, sweep) and "Switch BIOS?"; the multi-disc locator.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "headless_imgui.h"
#include "launcher_frames.h"
#include "launcher/shell/content_select.h"
#include "launcher/shell/model_init.h"
#include "launcher/shell/pick_request.h"
#include "launcher/shell/prep_job.h"
#include "launcher/views/setup_views.h"
#include "launcher/views/toolkit.h"
#include "launcher_test_util.h"
#include "tests/launcher_program/launcher_test_disc_config.h"

namespace {

// Popups are looked up by their title, so this has to match the window's name exactly; press() and
// popup_open() depend on it.
constexpr const char* kWizard = "First-run setup";
// One character but three bytes in UTF-8. The fitting test removes exactly three bytes to get back
// to the message's own text.
constexpr const char* kEllipsis = "\xE2\x80\xA6";

// Stands in for the model's toolchain_ready probe and reports that no tools are present, whatever
// is installed on the machine running the tests.
int tools_missing() { return 0; }

// Preparation threads start held, so a test sees a running job for as long as
// it wants; wait_for_job() lets the worker run.
std::atomic<bool> s_job_gate{false};
// Polls the gate and then runs the real worker on the same job, so the job's own code is exercised
// and just its start is delayed.
void* held_worker(void* job) {
  while (!s_job_gate.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return prep_thread_main(job);
}
// The start routine passed in is dropped, because held_worker calls prep_thread_main itself. The
// thread attributes and the job pointer go through unchanged.
int create_held(pthread_t* thread, const pthread_attr_t* attr, void* (*)(void*), void* job) {
  return pthread_create(thread, attr, held_worker, job);
}

// The launcher frame over the disc console's test configuration with the
// set-up window open on its BIOS-and-content step.
class SetupViews : public LauncherFrames {
 protected:
  // The configuration is filled before the model is initialised from it, and the window is opened
  // afterwards on step 1. The gate is closed again here because it is shared by the whole file and
  // the previous test's wait leaves it open.
  SetupViews() : LauncherFrames(ImVec2(1100, 880)) {
    configure_disc(&config_);
    LauncherSettings settings{};
    m_ = std::make_unique<LauncherModel>();
    launcher_model_init(m_.get(), &settings, &config_, "");
    m_->setup_wizard_open = 1;
    m_->setup_wizard_step = 1;
    s_job_gate = false;
    prep_set_thread_create_for_test(create_held);
  }
  ~SetupViews() override {
    // Opens the gate and lets a running job end while the model and the frames still exist. A
    // worker still held at this point would otherwise carry on into the next test. The usual
    // thread creation is put back only after that.
    wait_for_job();
    prep_set_thread_create_for_test(nullptr);
  }

  // The text drawn while the mouse rests at (dx, up) from the bottom-left
  // content corner of `window`, after the hover delay.
  std::string hover_bottom_row(const char* window, float dx, float up) {
    for (int i = 0; i < 3; ++i) frame();  // an appearing window is sized on its second frame
    ImGuiWindow* w = ImGui::FindWindowByName(window);
    if (!w) return {};
    const ImGuiStyle& st = ImGui::GetStyle();
    // ImGui's y axis points down, so the row is found by starting at the window's lower edge and
    // subtracting the padding and then the distance up.
    ImGui::GetIO().MousePos = ImVec2(w->Pos.x + st.WindowPadding.x + dx, w->Pos.y + w->Size.y - st.WindowPadding.y - up);
    for (int i = 0; i < 50; ++i) frame();
    std::string text = frame_text();
    // Moves the mouse off the window, so a tooltip from this call cannot show up in text drawn
    // later. The text was read before this, while the item was still hovered.
    ImGui::GetIO().MousePos = ImVec2(-1, -1);
    return text;
  }
  // Lets the held worker run and draws frames until the job's result is in.
  void wait_for_job() {
    s_job_gate = true;
    // The loop gives up after 500 rounds, at least a second of sleeping in total, so a stuck job
    // cannot hang the run. It reports nothing itself; a caller that needs the result has to check
    // the model afterwards.
    for (int i = 0; i < 500 && m_->job_running; ++i) {
      frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  // Fills the fields directly instead of going through launcher_model_set_rom, which would check
  // the new content. The size text is anything but "--", the mark of an unreadable file, and
  // verdict 1 counts as accepted. A test that wants another verdict sets it after this call.
  void select_content(const std::string& path) {
    m_->rom_selected = 1;
    copy_str(m_->rom_path, sizeof m_->rom_path, path.c_str());
    copy_str(m_->rom_size_text, sizeof m_->rom_size_text, "4 B");
    m_->disc_verdict = 1;
  }

  SidecarFolders folders_;
  LauncherConfig config_{};
};

// The label is searched for known words without regard to case, so "my ps1" is found as well as
// "Sony PlayStation". The PlayStation is tested before the GBA: "PSX GBA" gives psx. A null or
// empty label falls through to other.
TEST(SetupPlatform, ByLabel) {
  const struct {
    const char* label;
    SetupPlatform want;
  } cases[] = {{"Sony PlayStation", SetupPlatform::psx},  {"SNES Classic", SetupPlatform::snes},
               {"DURAVUR", SetupPlatform::other},    {nullptr, SetupPlatform::other},
               {"", SetupPlatform::other},                {"my ps1", SetupPlatform::psx},
               {"Game Boy Advance SP", SetupPlatform::gba}, {"Super Nintendo", SetupPlatform::snes},
               {"PSX GBA", SetupPlatform::psx}};
  for (const auto& c : cases) EXPECT_EQ(setup_platform_of(c.label), c.want) << (c.label ? c.label : "(null)");
}

// This game's frame: no set-up block, so no set-up window even when asked for.
class ThisGameFrame : public LauncherFrames {};

TEST_F(ThisGameFrame, ShowsNoSetUp) {
  // The label alone does not bring up the set-up window, and neither does the open flag: without a
  // set-up block both are ignored. Two frames are drawn so that a popup opened late would still be
  // seen.
  m_->platform_label = "DURAVUR";
  m_->setup_wizard_open = 1;
  frame();
  frame();
  EXPECT_FALSE(popup_open(kWizard));
  EXPECT_FALSE(popup_open("Setup progress"));
  EXPECT_FALSE(popup_open("Switch BIOS?"));
}

TEST_F(SetupViews, SectionsAreNumberedAfterTheBiosSection) {
  m_->wizard_after_job = 1;  // not confirm mode: the generate section shows
  for (int bios : {0, 1}) {
    SCOPED_TRACE(bios);
    // Without a BIOS section the later sections move up by one: the disc image goes from 2 to 1
    // and the game disc from 3 to 2. The last check makes sure that the other numbering, or the
    // BIOS heading, is not drawn as well.
    m_->bios_needed = uint8_t(bios);
    const std::string text = frame_text();
    EXPECT_NE(text.find(bios ? "1. PlayStation BIOS (optional)" : "Setup required"), std::string::npos) << text;
    EXPECT_NE(text.find(bios ? "2. disc image" : "1. disc image"), std::string::npos) << text;
    EXPECT_NE(text.find(bios ? "3. Game disc" : "2. Game disc"), std::string::npos) << text;
    EXPECT_EQ(text.find(bios ? "1. disc image" : "PlayStation BIOS"), std::string::npos) << text;
  }
}

TEST_F(SetupViews, TheWindowReopensUntilTheSetUpFinishes) {
  frame();
  ASSERT_TRUE(popup_open(kWizard));
  // Closing down to level 0 removes every open popup, as a click elsewhere might. The model's open
  // flag is untouched, so the next frame has to open the window again.
  ui_.frame([] { ImGui::ClosePopupToLevel(0, false); });  // closed from outside
  EXPECT_FALSE(popup_open(kWizard));
  frame();
  EXPECT_TRUE(popup_open(kWizard));
  // "Quit" ends the run and leaves the window open.
  press(kWizard, "Quit");
  EXPECT_EQ(m_->action, 2);
  EXPECT_TRUE(popup_open(kWizard));
  // Finishing closes it for good.
  m_->action = 0;
  // The confirm button follows the finishing rule, so content has to be selected, and the file is
  // really created because a missing disc would not count.
  select_content(folders_.work.put("game.cue", "FILE"));
  press(kWizard, "Confirm BIOS and disc");
  EXPECT_EQ(m_->setup_wizard_open, 0);
  frame();
  EXPECT_FALSE(popup_open(kWizard));
}

// The extension is matched without regard to case but shown as the file has it: "track 01.BIN"
// warns with ".BIN" and "game.img" with ".img". A cue sheet gives no warning because it names the
// tracks itself.
TEST_F(SetupViews, TrackImageWarningKeepsTheExtensionAsWritten) {
  const struct {
    const char* name;
    const char* warning;
  } cases[] = {{"track 01.BIN", "You picked a track image (.BIN)."},
               {"game.img", "You picked a track image (.img)."},
               {"game.cue", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    select_content(folders_.work.put(c.name, "FILE"));
    const std::string text = frame_text();
    if (c.warning) {
      EXPECT_NE(text.find(c.warning), std::string::npos) << text;
    } else {
      EXPECT_EQ(text.find("track image"), std::string::npos) << text;
    }
  }
  // Only the PlayStation's texts warn.
  m_->platform_label = "DURAVUR";
  select_content(folders_.work.put("track 01.BIN", "FILE"));
  EXPECT_EQ(frame_text().find("track image"), std::string::npos);
}

TEST_F(SetupViews, BuiltInBrowserTakesTheWholeWindow) {
  // The variable forces the built-in browser and is needed just for the press. It is removed
  // straight after, so later tests in the same process keep their usual picker.
  setenv("VANTOR_UI_BUILTIN_FILE_PICKER", "1", 1);
  press(kWizard, "Browse BIOS##setup");
  unsetenv("VANTOR_UI_BUILTIN_FILE_PICKER");
  ASSERT_TRUE(g_picker.open);
  EXPECT_TRUE(g_picker.embedded);
  std::string text = frame_text();
  // Drawn once more before the width is read, so the window has settled at the browser's 720. The
  // same extra frame is drawn below before the width is checked to be back at 640.
  frame();
  EXPECT_NE(text.find("Select PlayStation BIOS (SCPH1001.BIN)"), std::string::npos) << text;
  EXPECT_EQ(text.find("PlayStation BIOS (optional)"), std::string::npos) << text;
  EXPECT_EQ(ImGui::FindWindowByName(kWizard)->Size.x, 720);
  // A chosen file goes through the BIOS request; the set-up steps return.
  const std::string bios = folders_.work.put("retail.bin", "B");
  builtin_picker_finish(bios.c_str());
  text = frame_text();
  frame();
  EXPECT_FALSE(g_picker.open);
  EXPECT_NE(text.find("PlayStation BIOS (optional)"), std::string::npos) << text;
  // Looks for the file name instead of comparing whole paths, since the request stores the
  // resolved path and its folder part may differ from the scratch path.
  EXPECT_NE(std::string(m_->settings.bios_path).find("retail.bin"), std::string::npos);
  EXPECT_EQ(ImGui::FindWindowByName(kWizard)->Size.x, 640);
}

// The row without content has to stay first. The later rows call select_content and nothing clears
// the selection between rounds.
TEST_F(SetupViews, DiscVerdictBlock) {
  const struct {
    bool content;
    int verdict;
    const char* line;
  } cases[] = {{false, 0, "No disc selected"},         {true, 1, "Disc verified"},
               {true, 2, "Disc verified (warnings)"}, {true, 3, "Disc verification failed"},
               {true, 0, "Disc not recognized"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    if (c.content) select_content(folders_.work.put("game.cue", "FILE"));
    m_->disc_verdict = c.verdict;
    // Set even when no disc is selected, to show that an old serial is hidden: that row must draw
    // a dash in the serial's place.
    copy_str(m_->disc_serial, sizeof m_->disc_serial, "SLUS-00001");
    const std::string text = frame_text();
    // The line feed is part of the search because "Disc verified" is also the start of "Disc
    // verified (warnings)". Without it the first would match the second.
    EXPECT_NE(text.find(std::string(c.line) + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find(c.content ? "| Serial | SLUS-00001 |" : "| Serial | \xE2\x80\x94 |"), std::string::npos) << text;
    // The chip follows the verdict: 0 and 3 are not accepted.
    const bool ok = c.content && c.verdict != 0 && c.verdict != 3;
    EXPECT_NE(text.find(ok ? "OK " + std::string(m_->rom_path) : "Needed "), std::string::npos) << text;
  }
}

TEST_F(SetupViews, GenerateWaitsForADiscImage) {
  // A retail BIOS that needs building, no BIOS preparation: generate mode.
  m_->bios_needed = 1;
  // With no BIOS preparer, building this BIOS goes through the disc, so the blocker insists on an
  // accepted disc image.
  m_->bios_prepare = nullptr;
  copy_str(m_->settings.bios_path, sizeof m_->settings.bios_path, folders_.work.put("SCPH1001.BIN", "B").c_str());
  m_->bios_needs_build = 1;
  std::string text = frame_text();
  EXPECT_NE(text.find("Rebuild required for this BIOS"), std::string::npos) << text;
  // The row: Back (100), Generate & rebuild (220), Use OpenBIOS, Quit.
  const float generate_x = 100 + ImGui::GetStyle().ItemSpacing.x + 110;
  text = hover_bottom_row(kWizard, generate_x, 17);
  EXPECT_NE(text.find("Select a disc image first"), std::string::npos) << text;
  // The button is disabled at this point, so the press must change nothing: no job, no request to
  // return, and the window still open.
  press(kWizard, "Generate & rebuild");
  EXPECT_EQ(m_->job_running, 0);
  EXPECT_EQ(m_->return_to_setup, 0);
  EXPECT_EQ(m_->setup_wizard_open, 1);
  // With a disc image the blocker is gone and the press hands over to the job.
  select_content(folders_.work.put("game.cue", "FILE"));
  text = hover_bottom_row(kWizard, generate_x, 17);
  EXPECT_EQ(text.find("Select a disc image first"), std::string::npos) << text;
  press(kWizard, "Generate & rebuild");
  EXPECT_TRUE(m_->job_running);
  // Set when the job takes over, so that the set-up window can come back once the progress window
  // is done. The worker is still held, which is why job_running can be checked without a race.
  EXPECT_EQ(m_->return_to_setup, 1);
  wait_for_job();
}

TEST_F(SetupViews, AfterJobTheWindowClosesOnceTheBuildSucceeds) {
  for (bool relaunch : {false, true}) {
    SCOPED_TRACE(relaunch);
    // One model serves both rounds, so the flags that the first round changed are put back by
    // hand.
    m_->setup_wizard_open = 1;
    m_->build_done = 0;
    m_->action = 0;
    m_->wizard_after_job = 1;
    m_->disc_prepare_uses_selection = 1;
    m_->auto_build_after_disc = relaunch;
    m_->restart_after_build = relaunch;
    select_content(folders_.work.put("game.cue", "FILE"));
    frame();
    EXPECT_EQ(m_->setup_wizard_open, 1) << "nothing built yet";
    // The first round's wait left the gate open. If it stayed open, the job could end before the
    // checks below see it running.
    s_job_gate = false;
    press(kWizard, "Prepare disc");
    EXPECT_TRUE(m_->job_running);
    EXPECT_TRUE(popup_open("Setup progress"));
    EXPECT_FALSE(popup_open(kWizard)) << "only the progress window while the job runs";
    wait_for_job();
    m_->disc_verdict = 1;  // the fake preparation hands back the same file
    frame();
    frame();
    EXPECT_EQ(m_->build_done, 1);
    // A plain build closes the set-up window and leaves action at 0. With automatic build and
    // restart the flag stays set and action becomes 3, so the set-up is still open when the run is
    // handed over.
    EXPECT_EQ(m_->setup_wizard_open, relaunch ? 1 : 0);
    EXPECT_EQ(m_->action, relaunch ? 3 : 0);
    EXPECT_EQ(popup_open(kWizard), relaunch);
  }
}

// Installed tools with no update pending are enough to go on: no job is started even though
// neither the download nor a zip is chosen. The step moves to 1 at once and the message says the
// existing tools are used.
TEST_F(SetupViews, InstalledToolchainMovesOnWithTheBoxUnticked) {
  m_->setup_wizard_step = 0;
  m_->toolchain_installed = 1;
  m_->toolchain_update_available = 0;
  m_->toolchain_auto_download = 0;
  const std::string text = frame_text();
  EXPECT_NE(text.find("Build tools"), std::string::npos) << text;
  EXPECT_NE(text.find("Installed: 1.0   Latest: 1.0"), std::string::npos) << text;
  press(kWizard, "Next##tc_next");
  EXPECT_EQ(m_->setup_wizard_step, 1);
  EXPECT_EQ(m_->job_running, 0);
  EXPECT_STREQ(m_->job_message, "Using existing portable toolchain.");
}

// With tools missing, Next needs one of two sources. While it is disabled, hovering explains why
// and pressing leaves the step alone. Entering a zip path is enough to lift this; the file need
// not exist for the hint to go.
TEST_F(SetupViews, NextNeedsADownloadOrAZip) {
  m_->setup_wizard_step = 0;
  m_->toolchain_installed = 0;
  m_->toolchain_ready = tools_missing;
  m_->toolchain_auto_download = 0;
  const std::string text = hover_bottom_row(kWizard, 70, 17);
  EXPECT_NE(text.find("Toolchain zip"), std::string::npos) << text;
  EXPECT_NE(text.find("(none selected)"), std::string::npos) << text;
  EXPECT_NE(text.find("Enable automatic download or select a toolchain zip"), std::string::npos) << text;
  press(kWizard, "Next##tc_next");
  EXPECT_EQ(m_->setup_wizard_step, 0);
  EXPECT_EQ(m_->job_running, 0);
  // A zip enables it: hovering shows nothing.
  copy_str(m_->toolchain_zip_path, sizeof m_->toolchain_zip_path, "/tmp/cmake-clang-v1-linux.zip");
  EXPECT_EQ(hover_bottom_row(kWizard, 70, 17).find("Enable automatic"), std::string::npos);
}

// The mode follows the two flags: a zip gives 0, a first download gives 1 and a download over
// installed tools gives 2. Each round closes the gate before the press, reads the running job and
// then lets it end, which marks the tools as installed and moves on to step 1.
TEST_F(SetupViews, NextStartsTheKindTwoJob) {
  const struct {
    bool download;
    bool update;
    int mode;
    const char* title;
    const char* message;
  } cases[] = {
      {true, false, 1, "Installing build tools\xE2\x80\xA6", "Downloading portable cmake/clang\xE2\x80\xA6"},
      {false, false, 0, "Installing build tools\xE2\x80\xA6", "Installing toolchain from zip\xE2\x80\xA6"},
      {true, true, 2, "Updating build tools\xE2\x80\xA6", "Downloading toolchain update\xE2\x80\xA6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    m_->setup_wizard_open = 1;
    m_->setup_wizard_step = 0;
    m_->toolchain_installed = c.update;
    m_->toolchain_update_available = c.update;
    m_->toolchain_update_skipped = 0;
    m_->toolchain_ready = tools_missing;
    m_->toolchain_auto_download = c.download;
    copy_str(m_->toolchain_zip_path, sizeof m_->toolchain_zip_path, c.download ? "" : "/tmp/tc.zip");
    s_job_gate = false;
    press(kWizard, c.update ? "Update##tc_next" : "Next##tc_next");
    // The checks below read the global job, which still holds the previous round's values if
    // nothing was started, so the test stops here in that case.
    ASSERT_TRUE(m_->job_running);
    EXPECT_TRUE(popup_open("Setup progress"));
    EXPECT_EQ(g_prep_job.kind, kPrepToolchain);
    EXPECT_EQ(g_prep_job.toolchain_mode, c.mode);
    EXPECT_STREQ(g_prep_job.zip_path, c.download ? "" : "/tmp/tc.zip");
    EXPECT_STREQ(g_prep_job.input_path, "");
    EXPECT_STREQ(m_->job_title, c.title);
    wait_for_job();
    EXPECT_EQ(m_->setup_wizard_step, 1);
    EXPECT_EQ(m_->toolchain_installed, 1);
    EXPECT_STREQ(m_->job_message, "Build tools ready \xE2\x80\x94 continue with BIOS and disc.");
  }
  // Without an install service the step says so and stays.
  m_->setup_wizard_step = 0;
  m_->toolchain_installed = 0;
  // Even with the download ticked there is nothing to call now, so Next has to stay on step 0 and
  // put the reason in the status text.
  m_->toolchain_ensure = nullptr;
  m_->toolchain_auto_download = 1;
  press(kWizard, "Next##tc_next");
  EXPECT_EQ(m_->setup_wizard_step, 0);
  EXPECT_STREQ(m_->status_text, "Toolchain install is not available in this build.");
}

// Skipping an update moves on with the installed tools and records the choice. Going back clears
// that record; otherwise the step would treat the update as settled and not offer it again.
TEST_F(SetupViews, SkipAnUpdateAndBackOffersItAgain) {
  m_->setup_wizard_step = 0;
  m_->toolchain_installed = 1;
  m_->toolchain_update_available = 1;
  std::string text = frame_text();
  EXPECT_NE(text.find("Toolchain update"), std::string::npos) << text;
  press(kWizard, "Skip for now##tc_skip");
  EXPECT_EQ(m_->setup_wizard_step, 1);
  EXPECT_EQ(m_->toolchain_update_skipped, 1);
  EXPECT_EQ(m_->job_running, 0);
  press(kWizard, "Back");
  EXPECT_EQ(m_->setup_wizard_step, 0);
  EXPECT_EQ(m_->toolchain_update_skipped, 0);
  text = frame_text();
  EXPECT_NE(text.find("Toolchain update"), std::string::npos) << text;
}

TEST(SetupProgress, LongMessagesFitTwoLinesAtCharacterStarts) {
  HeadlessImGui ui(ImVec2(1100, 880));
  ui.frame([] {});
  std::string message;
  while (message.size() + 3 <= 255) message += "\xC3\xA9t\xE2\x82\xAC";  // "ét€" (3 characters in 6 bytes)
  // The repeated unit is 2 + 1 + 3 = 6 bytes. Cutting at 255 leaves 42 units, 252 bytes, plus the
  // next "é" and "t". The "t" is then swapped for an "a", so the message is 255 bytes long and
  // ends on a whole character.
  message = message.substr(0, 255);
  while (message.size() > 0 && (static_cast<unsigned char>(message.back()) & 0xC0) == 0x80) message.pop_back();
  message.pop_back();
  message += "a";
  ASSERT_LE(message.size(), 255u);
  // The text width inside a window 480 wide, with the padding taken off on both sides.
  const float width = 480 - 2 * ImGui::GetStyle().WindowPadding.x;
  char out[260];
  // Fitting runs inside a frame because it measures text with the current font; the heights
  // further down are measured in a frame for the same reason.
  ui.frame([&] { setup_fit_message(message.c_str(), width, out, sizeof out); });
  const std::string fitted = out;
  ASSERT_GT(fitted.size(), 3u);
  EXPECT_EQ(fitted.substr(fitted.size() - 3), kEllipsis);
  const std::string prefix = fitted.substr(0, fitted.size() - 3);
  EXPECT_EQ(message.compare(0, prefix.size(), prefix), 0);
  ASSERT_LT(prefix.size(), message.size());
  // In UTF-8 a byte of the form 10xxxxxx continues a character. If the first dropped byte were one
  // of those, the cut would have split a character, for instance after the first byte of the
  // three-byte "€".
  EXPECT_NE(static_cast<unsigned char>(message[prefix.size()]) & 0xC0, 0x80) << "cut inside a character";
  float h = 0, h_longer = 0;
  ui.frame([&] {
    h = ImGui::CalcTextSize(fitted.c_str(), nullptr, false, width).y;
    // Steps over one more character: past its first byte and then over any continuation bytes. If
    // "€" comes next, that makes the prefix 3 bytes longer.
    size_t next = prefix.size() + 1;
    while (next < message.size() && (static_cast<unsigned char>(message[next]) & 0xC0) == 0x80) ++next;
    h_longer = ImGui::CalcTextSize((message.substr(0, next) + kEllipsis).c_str(), nullptr, false, width).y;
  });
  // The kept text must fit in two lines, and one character more must need a third. Together the
  // two checks prove that the cut is neither too late nor too early. The extra 1 allows for
  // rounding in the measured height.
  EXPECT_LE(h, 2 * ImGui::GetFontSize() + 1);
  EXPECT_GT(h_longer, 2 * ImGui::GetFontSize() + 1) << "not the longest prefix";
  // A short message is kept whole.
  ui.frame([&] { setup_fit_message("Copying tracks", width, out, sizeof out); });
  EXPECT_STREQ(out, "Copying tracks");
}

// "WARNING" counts in capitals at the start of the message, so "Warning: low disk space" and a
// later "(WARNING later)" do not. "DO NOT" counts further in as well, and "Do not" at the start is
// accepted too.
TEST(SetupProgress, WarningRule) {
  const struct {
    const char* text;
    bool warning;
  } cases[] = {{"WARNING: the disc is read-only", true},   {"Please DO NOT unplug the drive", true},
               {"Do not close the launcher", true},        {"Warning: low disk space", false},
               {"Extracting tracks (WARNING later)", false}, {"", false}};
  for (const auto& c : cases) EXPECT_EQ(setup_message_is_warning(c.text), c.warning) << c.text;
}

// Vertices of the progress window drawn in the theme's warning colour.
int warning_vertices(const HeadlessImGui& ui) {
  ImGuiWindow* w = ImGui::FindWindowByName("Setup progress");
  if (!w) return -1;
  const ImU32 warn = ImGui::ColorConvertFloat4ToU32(to_imvec4(ui.theme.warning));
  int n = 0;
  for (const ImDrawVert& v : w->DrawList->VtxBuffer) n += v.col == warn;
  return n;
}

TEST(SetupProgress, DrawsTheMessageInTheWarningColourAndSweeps) {
  HeadlessImGui ui(ImVec2(1100, 880));
  auto m = duravur_model(0);
  m->job_running = 1;
  // A negative progress means that no fraction is known, which selects the sweeping bar tested at
  // the end.
  m->job_progress = -1;
  copy_str(m->job_title, sizeof m->job_title, "Preparing disc");
  const struct {
    const char* message;
    bool warning;
  } cases[] = {{"WARNING: keep the disc inserted", true}, {"Copying: DO NOT eject", true},
               {"Warning about nothing", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    copy_str(m->job_message, sizeof m->job_message, c.message);
    ui.frame([&] { draw_setup_wizard_modal(m.get(), ui.theme); });
    // Drawn a second time because an appearing window is not fully laid out on its first frame,
    // and its vertices are read straight afterwards.
    ui.frame([&] { draw_setup_wizard_modal(m.get(), ui.theme); });
    if (c.warning) {
      EXPECT_GT(warning_vertices(ui), 0);
    } else {
      EXPECT_EQ(warning_vertices(ui), 0);
    }
  }
  // Without a fraction the sweep advances 0.02 a frame and starts again.
  m->job_pulse = 0.97f;
  ui.frame([&] { draw_setup_wizard_modal(m.get(), ui.theme); });
  EXPECT_NEAR(m->job_pulse, 0.99f, 1e-4);
  ui.frame([&] { draw_setup_wizard_modal(m.get(), ui.theme); });
  ui.frame([&] { draw_setup_wizard_modal(m.get(), ui.theme); });
  // From 0.97 the first frame gives 0.99. The next step would reach 1.01, so within these two
  // frames the sweep has to start over and is still near zero.
  EXPECT_LT(m->job_pulse, 0.05f);
}

TEST_F(SetupViews, SwitchBiosCancelKeepsTheBiosAndReturnsToSetUp) {
  m_->setup_wizard_open = 0;
  m_->bios_prepare = nullptr;
  copy_str(m_->settings.bios_path, sizeof m_->settings.bios_path, "/bios/old.bin");
  copy_str(m_->proposed_bios_path, sizeof m_->proposed_bios_path, "/bios/new.bin");
  m_->bios_confirm_open = 1;
  m_->return_to_setup = 1;
  // Without content the generate button is disabled, so the press below must neither switch the
  // BIOS nor close the window.
  m_->rom_selected = 0;
  std::string text = frame_text();
  EXPECT_NE(text.find("This retail BIOS is not compiled into the current build yet."), std::string::npos) << text;
  EXPECT_NE(text.find("/bios/new.bin"), std::string::npos) << text;
  press("Switch BIOS?", "Generate & rebuild\xE2\x80\xA6");
  EXPECT_EQ(m_->bios_confirm_open, 1) << "disabled without content";
  EXPECT_STREQ(m_->settings.bios_path, "/bios/old.bin");
  press("Switch BIOS?", "Cancel");
  EXPECT_EQ(m_->bios_confirm_open, 0);
  EXPECT_STREQ(m_->settings.bios_path, "/bios/old.bin");
  EXPECT_STREQ(m_->proposed_bios_path, "");
  // The window had been opened from the set-up, so Cancel uses up the request to return and opens
  // the set-up again. The proposed path is dropped and the current BIOS was never replaced.
  EXPECT_EQ(m_->return_to_setup, 0);
  EXPECT_EQ(m_->setup_wizard_open, 1);
  EXPECT_FALSE(popup_open("Switch BIOS?"));
}

TEST_F(SetupViews, SwitchBiosGenerateSwitchesProvisionallyAndStartsTheJob) {
  m_->setup_wizard_open = 0;
  m_->bios_prepare = nullptr;
  const std::string old_bios = folders_.work.put("old.bin", "O");
  const std::string new_bios = folders_.work.put("new.bin", "N");
  copy_str(m_->settings.bios_path, sizeof m_->settings.bios_path, old_bios.c_str());
  copy_str(m_->proposed_bios_path, sizeof m_->proposed_bios_path, new_bios.c_str());
  m_->bios_confirm_open = 1;
  select_content(folders_.work.put("game.cue", "FILE"));
  // The press moves the current path to previous_bios_path, makes the proposed one current and
  // marks the switch as pending before the job runs, so a failed job still has a way back. The
  // worker stays held; the fixture's destructor lets it finish.
  press("Switch BIOS?", "Generate & rebuild\xE2\x80\xA6");
  EXPECT_EQ(m_->bios_confirm_open, 0);
  EXPECT_STREQ(m_->previous_bios_path, old_bios.c_str());
  EXPECT_STREQ(m_->settings.bios_path, new_bios.c_str());
  EXPECT_EQ(m_->bios_switch_pending, 1);
  EXPECT_TRUE(m_->job_running);
  EXPECT_TRUE(popup_open("Setup progress"));
}

// ---- The multi-disc locator ----

TEST(DiscSiblingPath, Replacement) {
  // Every match of word, separator and number is replaced, in folder names too, and the case of
  // the word is kept. The number has to end there, so "Disc 10" is not a match for disc 1. An
  // empty result means that nothing matched.
  const struct {
    const char* anchor;
    const char* word;
    const char* sep;
    int from, to;
    const char* want;
  } cases[] = {
      {"/g/Title (Disc 1).cue", "disc", " ", 1, 2, "/g/Title (Disc 2).cue"},
      {"/g/Title CD1.bin", "cd", "", 1, 2, "/g/Title CD2.bin"},
      {"/g/Title CD1.bin", "cd", " ", 1, 2, ""},
      {"/g/Title Disc 1 Disc 1.cue", "disc", " ", 1, 3, "/g/Title Disc 3 Disc 3.cue"},
      {"/g/Title (Disc 10).cue", "disc", " ", 1, 2, ""},
      {"/g/DISC 2/x (disc 2).cue", "disc", " ", 2, 11, "/g/DISC 11/x (disc 11).cue"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(setup_disc_sibling_path(c.anchor, c.word, c.sep, c.from, c.to), c.want) << c.anchor;
  // Longer than 511 characters: dropped.
  const std::string long_path = "/" + std::string(505, 'x') + "Disc 1.cue";
  // The anchor is 1 + 505 + 10 = 516 characters, and changing 1 to 22 makes it 517. A shortened
  // path would name another file, so the result is empty instead.
  EXPECT_EQ(setup_disc_sibling_path(long_path.c_str(), "disc", " ", 1, 22), "");
}

class DiscLocator : public SetupViews {
 protected:
  // Runs after the base fixture has initialised the model, so this disc list replaces whatever the
  // configuration set. The entries have empty default paths, and a disc therefore counts as
  // located only once disc_paths has a file for it.
  DiscLocator() {
    m_->disc_list = discs_;
    m_->disc_count = 2;
    m_->disc_index = 0;
  }
  const DiscEntry discs_[2] = {{1, "", ""}, {2, "", ""}};
};

TEST_F(DiscLocator, FindOtherDiscs) {
  const struct {
    const char* anchor;
    const char* present;
    const char* want;  // disc 2's path after the press; empty: not found
  } cases[] = {
      {"Title (Disc 1).cue", "Title (Disc 2).cue", "Title (Disc 2).cue"},
      {"Title CD1.bin", "Title CD2.bin", "Title CD2.bin"},
      {"Title (Disc 10).cue", "Title (Disc 20).cue", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.anchor);
    // A new folder each round, so that files from an earlier row cannot be found as siblings.
    ScratchDir dir;
    copy_str(m_->disc_paths[0], sizeof m_->disc_paths[0], dir.put(c.anchor, "A").c_str());
    // In the last row the folder holds "Title (Disc 20).cue". Swapping just the digit 1 in "Disc
    // 10" would produce that very name, so the empty result proves that the whole number is
    // compared.
    dir.put(c.present, "B");
    m_->disc_paths[1][0] = 0;
    m_->job_message[0] = 0;
    const std::string text = frame_text();
    EXPECT_NE(text.find("2. Disc images (2)"), std::string::npos) << text;
    EXPECT_NE(text.find("1 of 2 located"), std::string::npos) << text;
    EXPECT_NE(text.find("Disc 2"), std::string::npos) << text;
    press(kWizard, "Find other discs");
    if (c.want[0]) {
      EXPECT_EQ(std::string(m_->disc_paths[1]), dir.at(c.want));
      EXPECT_STREQ(m_->job_message, "Located 1 more disc image(s).");
      EXPECT_NE(frame_text().find("2 of 2 located"), std::string::npos);
    } else {
      EXPECT_STREQ(m_->disc_paths[1], "");
      EXPECT_STREQ(m_->job_message,
                   "No sibling disc images found next to the one you picked -- browse for them.");
    }
  }
}

// The button is disabled without an anchor, so the press leaves no message. Calling the search
// directly still has to cope with that state: it returns 0 and gives the same text as a search
// that found no files.
TEST_F(DiscLocator, NothingLocatedLeavesTheButtonDisabled) {
  const std::string text = frame_text();
  EXPECT_NE(text.find("0 of 2 located"), std::string::npos) << text;
  EXPECT_NE(text.find("(not selected)"), std::string::npos) << text;
  press(kWizard, "Find other discs");
  EXPECT_STREQ(m_->job_message, "");
  EXPECT_EQ(setup_find_other_discs(m_.get()), 0);
  EXPECT_STREQ(m_->job_message, "No sibling disc images found next to the one you picked -- browse for them.");
}

}  // namespace
