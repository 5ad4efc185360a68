// The launcher frame drawn in headless frames: header buttons and where they
// sit, "< Back", the skip box and its question, the netplay footer's width
// rule, PLAY and its BIOS gate, the dashboard's columns; the game panel's
// status line, "Copy details" and save row; the frame's dialog rules.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "cart_basic.h"
#include "headless_imgui.h"
#include "launcher_frames.h"
#include "launcher/mod_provider.h"
#include "launcher/shell/content_select.h"
#include "launcher/shell/mod_commit_job.h"
#include "launcher/netplay_callbacks.h"
#include "launcher/shell/model_actions.h"
#include "launcher/shell/model_init.h"
#include "launcher/views/toolkit.h"
#include "launcher/shell/desktop_picker.h"
#include "launcher/shell/pick_request.h"
#include "launcher/views/frame.h"
#include "launcher/views/mod_pages.h"
#include "launcher_test_util.h"

namespace {

// Draws the whole launcher in headless ImGui frames, sends it synthetic clicks and checks what
// they leave in the launcher model. The fixture holds a model that expects the basic test cart,
// and its helpers turn the layout's paddings and offsets into click positions, so a layout change
// has to be repeated here. A test sets model fields first, clicks, then reads fields such as view
// and action. Provider behaviour is supplied by plain callback functions that share one static
// record. Tests outside the fixture make their own ImGui context, or call view helpers directly
// without drawing.
class Frames : public LauncherFrames {
 protected:
  Frames() { m_ = duravur_model(kCart_basic_crc32); }

  float pad_x() const { return ImGui::GetStyle().WindowPadding.x; }
  float pad_y() const { return ImGui::GetStyle().WindowPadding.y; }
  float right() const { return display_.x - pad_x(); }
  // Padding, a 6 px gap, then 17 px down into the header's buttons.
  float header_y() const { return pad_y() + 6 + 17; }
  // The middle of the footer's button row.
  float row_mid() const {
    // Measured up from the bottom edge: the footer is taken as 92 px high, the buttons start 23.75
    // px plus one item spacing below its top, and 23 px more reaches their middle. The glow and
    // netplay width tests repeat these numbers, so they must change together.
    return display_.y - pad_y() - 92 + ImGui::GetStyle().ItemSpacing.y + 23.75f + 23;
  }
};

int commit_ok(void*) { return 1; }

TEST_F(Frames, HeaderButtonsStartFromTheRightEdge) {
  // Only "Settings": its right edge on the content edge.
  click_at(right() - 5, header_y());
  EXPECT_EQ(m_->view, 1);
  m_->view = 0;
  // Settings is 110 px wide, so 115 px in from the edge is 5 px past its left side.
  click_at(right() - 115, header_y());
  EXPECT_EQ(m_->view, 0) << "nothing left of Settings";

  // Provider, assist and credits: four buttons 6 px apart ending at the
  // edge, each 110 px wide or as wide as its label needs ("Assist Tools").
  VantorLauncherCModProvider provider{};
  m_->mod_provider = &provider;
  m_->has_assist_controls = 1;
  m_->credits_text = "Made by us";
  // The widths are measured inside a frame because ImGui makes its font current in NewFrame, and
  // the label widths depend on that font.
  ImGui::NewFrame();
  const float w_settings = button_fit_w("Settings", 110), w_mods = button_fit_w("Mods", 110),
              w_assist = button_fit_w("Assist Tools", 110), w_credits = button_fit_w("Credits", 110);
  ImGui::EndFrame();
  EXPECT_GT(w_assist, 110.0f) << "the label needs more than the 110 px";
  // Four buttons have three gaps between them, hence 3 * 6. x0 is the left edge of the first
  // button, and the click 3 px before it must hit nothing.
  const float x0 = right() - (w_settings + w_mods + w_assist + w_credits + 3 * 6);
  click_at(x0 - 3, header_y());
  EXPECT_EQ(m_->view, 0);
  const float x_mods = x0 + w_settings + 6, x_assist = x_mods + w_mods + 6, x_credits = x_assist + w_assist + 6;
  const struct {
    float x;
    int page;
  } cases[] = {{x0 + 3, 1}, {x_mods + 3, 4}, {x_assist + 3, 5}, {x_assist + w_assist - 3, 5}, {x_credits + 3, 6}};
  // The view is reset for each click, since a page left open would change the header that the next
  // click lands on. Assist Tools is clicked near both ends to prove its wider box is live over its
  // full width.
  for (const auto& c : cases) {
    m_->view = 0;
    click_at(c.x, header_y());
    EXPECT_EQ(m_->view, c.page) << c.x - x0;
  }
  // Mods cannot open while a set-up job runs: disabled, the click does nothing.
  m_->view = 0;
  m_->job_running = 1;
  // 116 is the 110 px of Settings plus the 6 px gap, and 55 is half of Mods, so this hits the
  // middle of Mods. The sum holds only while both labels fit in 110 px.
  click_at(x0 + 116 + 55, header_y());
  EXPECT_EQ(m_->view, 0);
}

TEST_F(Frames, BackGoesToNetplayModeFromPagesThreeAndNine) {
  // Pages 9 and 3 return to page 8, while the other pages listed, 8 among them, return to 0.
  // Leaving page 3 therefore takes two presses: 3 to 8, then 8 to 0.
  const struct {
    int from, to;
  } cases[] = {{9, 8}, {3, 8}, {1, 0}, {2, 0}, {8, 0}, {12, 0}};
  for (const auto& c : cases) {
    m_->view = c.from;
    click_at(right() - 55, header_y());
    EXPECT_EQ(m_->view, c.to) << c.from;
  }
}

TEST_F(Frames, SkipBoxAsksAndOnlyTheQuestionSetsTheSetting) {
  // The check box is a square one frame height wide at the left content edge, so half a frame
  // height in is its middle.
  const float box_x = pad_x() + ImGui::GetFrameHeight() / 2;
  click_at(box_x, row_mid());
  // Ticking the box only raises the question. The setting must still be 0 here, or a user who
  // backs out of the dialog would lose the launcher on the next boot.
  EXPECT_EQ(m_->settings.skip_launcher, 0);
  EXPECT_EQ(m_->skip_question_open, 1);
  frame();
  EXPECT_TRUE(popup_open("Skip the launcher on boot?"));
  press("Skip the launcher on boot?", "Skip on Boot");
  EXPECT_EQ(m_->settings.skip_launcher, 1);
  EXPECT_EQ(m_->skip_question_open, 0);
  EXPECT_FALSE(popup_open("Skip the launcher on boot?"));
  // Unticking is immediate.
  click_at(box_x, row_mid());
  EXPECT_EQ(m_->settings.skip_launcher, 0);
  EXPECT_EQ(m_->skip_question_open, 0);
}

TEST_F(Frames, PlayLaunchesAVerifiedRom) {
  launcher_model_set_rom(m_.get(), kCart_basic_path);
  ASSERT_EQ(m_->rom_verdict, 1);
  click_at(right() - 105, row_mid());
  EXPECT_EQ(m_->action, 1);
  EXPECT_STREQ(m_->settings.patched_from_path, kCart_basic_path);
  // A provider's commit runs before the launch.
  m_->action = 0;
  VantorLauncherCModProvider provider{};
  provider.commit = commit_ok;
  m_->mod_provider = &provider;
  click_at(right() - 105, row_mid());
  EXPECT_EQ(m_->action, 1);
}

// PLAY's launch commit with the backend's preparation object: the provider's
// choices (plain commit, prepare at once, prepare later on the commit job,
// failures) and what each leaves; without the object a failed commit stays on
// the page.
struct FakeCommit {
  // What the commit callback returns: 1 for success, 0 for failure. The case tables fill this
  // struct by position, so the order of the fields matters.
  int commit = 1;
  // What the prepare callback returns: 1 means ready at once, 0 asks for the commit job, and 2 is
  // a refusal explained by the error text.
  int prepare = 1;
  bool throws = false;
  int commits = 0;
  int prepares = 0;
  // An empty text makes the launcher fall back to "The mod operation failed."
  const char* error = "";
};
// Shared by the callbacks below, which ignore their user pointer. Each test assigns the whole
// struct before use, which also sets the call counters back to zero.
FakeCommit s_fake;
int fake_commit(void*) {
  ++s_fake.commits;
  return s_fake.commit;
}
int fake_prepare(void*, const char*, int) {
  ++s_fake.prepares;
  // The call is counted before the throw, so a throwing prepare still shows up as one call.
  if (s_fake.throws) throw std::runtime_error("prepare blew up");
  return s_fake.prepare;
}
uint64_t fake_generation(void*) { return 7; }
const char* fake_error(void*) { return s_fake.error; }

TEST_F(Frames, PlayRunsTheLaunchCommitOnThePreparation) {
  launcher_model_set_rom(m_.get(), kCart_basic_path);
  struct Case {
    const char* name;
    bool gate;
    FakeCommit fake;
    // Expected results after one click. With the gate on, prepare is called in place of commit, so
    // exactly one of the two counters is 1 in each row.
    int action, view, commits, prepares;
    // True only when the launch is left waiting for the commit job: action stays 0 and the page
    // does not change.
    bool armed;
    const char* status;
  };
  const Case cases[] = {
      {"plain commit", false, {1, 1, false, 0, 0, ""}, 1, 0, 1, 0, false, ""},
      {"plain commit fails", false, {0, 1, false, 0, 0, "disk full"}, 0, 4, 1, 0, false, "disk full"},
      {"fails without a text", false, {0, 1, false, 0, 0, ""}, 0, 4, 1, 0, false, "The mod operation failed."},
      {"prepared at once", true, {1, 1, false, 0, 0, ""}, 1, 0, 0, 1, false, ""},
      {"prepare asks for the job", true, {1, 0, false, 0, 0, ""}, 0, 0, 0, 1, true, ""},
      {"prepare refuses", true, {1, 2, false, 0, 0, "no room"}, 0, 4, 0, 1, false, "no room"},
      {"prepare throws", true, {1, 1, true, 0, 0, ""}, 0, 4, 0, 1, false, "prepare blew up"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s_fake = c.fake;
    VantorLauncherCModProvider provider{};
    provider.commit = fake_commit;
    provider.last_error = fake_error;
    provider.prepare_gate = c.gate;
    provider.prepare = fake_prepare;
    provider.generation = fake_generation;
    m_->mod_provider = &provider;
    m_->action = 0;
    m_->view = 0;
    // A leftover text makes the status check meaningful: a launch clears it, a failure replaces
    // it, and an armed job leaves "old" in place.
    copy_str(m_->mod_status, sizeof m_->mod_status, "old");
    LauncherModPreparation prep;
    // The global points at a local object, so it is set just for the click and cleared before the
    // object goes out of scope.
    s_launch_commit = &prep;
    click_at(right() - 105, row_mid());
    s_launch_commit = nullptr;
    EXPECT_EQ(m_->action, c.action);
    EXPECT_EQ(m_->view, c.view);
    EXPECT_EQ(s_fake.commits, c.commits);
    EXPECT_EQ(s_fake.prepares, c.prepares);
    EXPECT_EQ(prep.job.active, c.armed);
    EXPECT_EQ(prep.launch_when_ready, c.armed);
    if (c.armed) {
      EXPECT_EQ(prep.job.rom_path, kCart_basic_path);
      EXPECT_STREQ(m_->mod_status, "old");
    } else {
      EXPECT_STREQ(m_->mod_status, c.status);
    }
    // The armed job is not carried through here, so its flag is dropped before the preparation is
    // destroyed.
    prep.job.active = false;
  }
  // Without the backend's object: the plain path, and a failure keeps the page.
  s_fake = {0, 1, false, 0, 0, "disk full"};
  VantorLauncherCModProvider provider{};
  provider.commit = fake_commit;
  provider.last_error = fake_error;
  m_->mod_provider = &provider;
  m_->action = 0;
  m_->view = 0;
  click_at(right() - 105, row_mid());
  EXPECT_EQ(m_->action, 0);
  // The same failure moved to page 4 in the table above; without the preparation object the page
  // stays 0 and only the status text tells the user.
  EXPECT_EQ(m_->view, 0);
  EXPECT_STREQ(m_->mod_status, "disk full");
}

// Returns 0 without filling in the result, which stands for a check that could not run. A launch
// must treat that as a failure, not as a pass.
int bios_check_not_run(void*, const char*, const char*, BiosCheckResult*) { return 0; }

TEST(ModCommitLaunch, CommitThenTheBiosCheck) {
  EXPECT_TRUE(mod_commit_launch(nullptr));
  auto m = duravur_model(kCart_basic_crc32);
  EXPECT_TRUE(mod_commit_launch(m.get())) << "no provider never blocks";
  s_fake = {0, 1, false, 0, 0, ""};
  VantorLauncherCModProvider provider{};
  provider.commit = fake_commit;
  provider.last_error = fake_error;
  m->mod_provider = &provider;
  EXPECT_FALSE(mod_commit_launch(m.get()));
  EXPECT_STREQ(m->mod_status, "The mod operation failed.");
  // Only the return value changes, so the commit counter keeps running from the failed attempt
  // above.
  s_fake.commit = 1;
  m->bios_needed = 1;
  m->bios_check_ex = bios_check_not_run;
  EXPECT_FALSE(mod_commit_launch(m.get()));
  EXPECT_STREQ(m->mod_status, "BIOS verification failed.");
  m->bios_needed = 0;
  m->mod_status[0] = 0;
  EXPECT_TRUE(mod_commit_launch(m.get()));
  // One failed commit, one that succeeded before the BIOS check refused, and one full success. The
  // count of 3 shows that the commit comes before the BIOS check, since the refused launch had
  // already committed.
  EXPECT_EQ(s_fake.commits, 3);
}

TEST_F(Frames, BiosGateEnablesPlayAndOpensTheNotReadyDialog) {
  launcher_model_set_rom(m_.get(), kCart_basic_path);
  m_->bios_needed = 1;
  m_->bios_name = "retail BIOS";
  copy_str(m_->settings.bios_path, sizeof m_->settings.bios_path, "/bios/retail.bin");
  ASSERT_FALSE(launcher_model_can_launch(m_.get()));
  click_at(right() - 105, row_mid());
  EXPECT_EQ(m_->bios_not_ready_popup, 0) << "disabled without the gate";
  // This flag makes PLAY clickable although the model still cannot launch. The click then has to
  // open the dialog and leave action at 0.
  m_->bios_needs_build = 1;
  click_at(right() - 105, row_mid());
  EXPECT_EQ(m_->action, 0);
  EXPECT_EQ(m_->bios_not_ready_popup, 1);
  EXPECT_TRUE(popup_open("BIOS not ready to Play"));
  press("BIOS not ready to Play", "Cancel");
  EXPECT_EQ(m_->bios_not_ready_popup, 0);
}

TEST_F(Frames, AChangedByteDisablesPlayWithTheVerdictAsTooltip) {
  ScratchDir dir;
  std::string bytes = file_bytes(kCart_basic_path);
  // Flipping one bit keeps the file size the same, so only the content can tell this file from the
  // verified one.
  bytes[0x200] ^= 1;
  const std::string path = dir.put("changed.bin", bytes);
  launcher_model_set_rom(m_.get(), path.c_str());
  ASSERT_NE(m_->rom_verdict, 1);
  click_at(right() - 105, row_mid());
  EXPECT_EQ(m_->action, 0);
  char tip[1200];
  play_disabled_tooltip(m_.get(), tip, sizeof tip);
  EXPECT_EQ(std::string(tip), std::string("ROM not recognized\n") + m_->rom_verdict_text);

  char required[640];
  lm_rom_requirement(m_.get(), required);
  // The expected text is built from the model's own fields, so this fixes the order and labels of
  // the lines, not the hash values themselves.
  const std::string expected = "Quasar Drift 2: ROM not recognized\nFile: " + path + "\nSHA-256: " +
                               m_->rom_sha256_hex + "\nSHA-1: " + m_->rom_sha1_hex + "\nCRC32: " +
                               m_->rom_crc32_hex + "\nRequired: " + required + "\n" + m_->rom_verdict_text + "\n";
  char details[2048];
  game_copy_details(m_.get(), details, sizeof details);
  EXPECT_EQ(std::string(details), expected);
  EXPECT_NE(std::string(required).find("CRC32"), std::string::npos);

  // With no ROM loaded there is no verdict to report, so both texts fall back to fixed wording.
  auto empty = duravur_model(kCart_basic_crc32);
  char status[64];
  game_status_line(empty.get(), status, sizeof status);
  EXPECT_STREQ(status, "No ROM loaded");
  play_disabled_tooltip(empty.get(), tip, sizeof tip);
  EXPECT_STREQ(tip, "Select a valid ROM first");
}

// The most opaque vertex in the 12-pixel band above PLAY: the glow rings
// reach 12 pixels out (rounded, so their vertices sit at the corners); the
// body and its border start at the band's bottom.
float play_glow_alpha() {
  const ImGuiStyle& st = ImGui::GetStyle();
  const float right = ImGui::GetIO().DisplaySize.x - st.WindowPadding.x;
  const float top = ImGui::GetIO().DisplaySize.y - st.WindowPadding.y - 92 + st.ItemSpacing.y + 23.75f;
  // Stays 0 when no vertex lies in the band, which is why the caller also checks that the disabled
  // glow is above 0.
  float best = 0;
  for (ImGuiWindow* w : GImGui->Windows) {
    // ImGui keeps windows that are no longer drawn in this list, and their old vertices must not
    // count.
    if (!w->Active || !w->DrawList) continue;
    for (const ImDrawVert& v : w->DrawList->VtxBuffer)
      if (v.pos.x > right - 230 && v.pos.x < right + 15 && v.pos.y > top - 12.6f && v.pos.y < top - 1.0f)
        best = std::max(best, float((v.col >> IM_COL32_A_SHIFT) & 0xFF));
  }
  return best;
}

TEST_F(Frames, ADisabledPlayHasADimmerGlow) {
  frame();
  frame();
  const float disabled = play_glow_alpha();  // no ROM: PLAY is disabled
  launcher_model_set_rom(m_.get(), kCart_basic_path);
  ASSERT_EQ(m_->rom_verdict, 1);
  frame();
  frame();
  const float enabled = play_glow_alpha();
  EXPECT_GT(disabled, 0.0f) << "the disabled glow is still drawn";
  EXPECT_LT(disabled, enabled);
  // Lowered by the style's disabled alpha, rounded to 8 bits.
  EXPECT_NEAR(disabled, enabled * ImGui::GetStyle().DisabledAlpha, 1.0f);
}

// The picker fallback under the game panel's Browse button: its note and the
// built-in browser's button, by what the desktop offers.
TEST_F(Frames, PickerFallbackNoteAndButton) {
  pickers_.fake("zenity", "exit 1");
  const std::string zenity = pickers_.scratch_.at("bin/zenity");
  const struct {
    const char* name;
    bool zenity_on_path;
    bool failed_before;
    const char* forced;
    const char* note;  // null: neither note nor button
  } cases[] = {
      {"no picker program", false, false, nullptr, "No desktop file picker (zenity/kdialog) found."},
      {"a picker that failed", true, true, nullptr, "The desktop file picker could not run."},
      {"a picker that works", true, false, nullptr, nullptr},
      {"built-in forced", false, false, "1", nullptr},
      {"forcing switched off", false, false, "false", "No desktop file picker (zenity/kdialog) found."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    chmod(zenity.c_str(), c.zenity_on_path ? 0755 : 0644);
    if (c.forced)
      setenv("VANTOR_UI_BUILTIN_FILE_PICKER", c.forced, 1);
    else
      unsetenv("VANTOR_UI_BUILTIN_FILE_PICKER");
    // This flag is global and outlasts a frame, so each case sets it and the end of the test
    // clears it for later tests.
    g_native_picker_failed = c.failed_before;
    frame();
    const std::string text = frame_text();
    const bool shown = text.find("Browse For ROM (built-in)") != std::string::npos;
    if (c.note) {
      EXPECT_NE(text.find(c.note), std::string::npos) << text;
      EXPECT_TRUE(shown) << text;
      g_picker = BuiltinPickerState{};
      press("game", "Browse For ROM (built-in)");
      EXPECT_TRUE(g_picker.open);
      EXPECT_STREQ(g_picker.title, "Select ROM");
      // Closes the browser that the button opened, so the next case draws the game panel without
      // it.
      builtin_picker_finish(nullptr);
    } else {
      // Both notes contain "file picker", so one search rules out either of them.
      EXPECT_EQ(text.find("file picker"), std::string::npos) << text;
      EXPECT_FALSE(shown) << text;
    }
  }
  g_native_picker_failed = false;
}

TEST(FrameText, VerdictHeadlines) {
  // 9 and -1 lie outside the known verdicts and must give the same headline as 0, not read past a
  // table.
  const struct {
    int verdict;
    const char* text;
  } cases[] = {{0, "ROM not recognized"}, {1, "ROM verified"},      {2, "ROM not verified"},
               {3, "Wrong ROM"},          {4, "ROM not recognized"}, {5, "Archive, not a ROM"},
               {6, "ROM unreadable"},     {9, "ROM not recognized"}, {-1, "ROM not recognized"}};
  for (const auto& c : cases) {
    char out[64];
    rom_verdict_headline(c.verdict, nullptr, out, sizeof out);
    EXPECT_STREQ(out, c.text) << c.verdict;
  }
}


TEST_F(Frames, NetplayFooterButtonsFromContentWidth708) {
  // Content width here is above 708: "Network Settings" sits 200 px in.
  m_->view = 3;
  click_at(pad_x() + 200 + 85, row_mid());
  EXPECT_EQ(m_->network_settings_open, 1);
}

TEST(FrameWidths, NetplayFooterCollapsesBelow708) {
  for (int w : {707, 708}) {
    HeadlessImGui ui(ImVec2(1000, 700));
    const float pad = ImGui::GetStyle().WindowPadding.x;
    // The padding is known only once the context exists, so the display is resized afterwards.
    // Adding both paddings makes the content exactly 707 or 708 px wide, one on each side of the
    // limit.
    const ImVec2 display(w + 2 * pad, 700);
    ImGui::GetIO().DisplaySize = display;
    auto m = duravur_model(0);
    m->view = 3;
    auto frame = [&] {
      ImGui::NewFrame();
      draw_ui(m.get(), &ui.theme, display.x);
      ImGui::EndFrame();
    };
    const float row = display.y - ImGui::GetStyle().WindowPadding.y - 92 + ImGui::GetStyle().ItemSpacing.y + 46.75f;
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(pad + 285, row);
    // ImGui buttons fire on release over the item they were pressed on, so hovering, pressing and
    // releasing each get a frame of their own.
    frame();
    io.MouseDown[0] = true;
    frame();
    io.MouseDown[0] = false;
    frame();
    EXPECT_EQ(m->network_settings_open, w >= 708 ? 1 : 0) << w;
  }
}

TEST(FrameWidths, DashboardIsOneColumnBelow820) {
  DesktopPickers none;  // the game panel sees no desktop picker
  // Here the limit applies to the full display width, with no padding added, unlike the netplay
  // footer.
  for (int w : {819, 820}) {
    HeadlessImGui ui(ImVec2(float(w), 760));
    auto m = duravur_model(0);
    ImGui::NewFrame();
    draw_ui(m.get(), &ui.theme, float(w));
    ImGui::EndFrame();
    bool two_columns = false;
    for (ImGuiWindow* win : GImGui->Windows)
      if (std::strstr(win->Name, "dash_l") && win->Active) two_columns = true;
    EXPECT_EQ(two_columns, w >= 820) << w;
  }
}

TEST(FrameModals, RestoreDefaultsKeepsOfferedChoices) {
  // Depth and interval values that are not offered fall back to 50 and 15, so 120 and 10 are
  // replaced while 150 and 12 stay. Run-ahead is clamped to 0 through 4 instead: 7 becomes 4 and
  // -2 becomes 0.
  const struct {
    int depth, interval, run_ahead;
    int want_depth, want_interval, want_run_ahead;
  } cases[] = {{120, 10, 7, 50, 15, 4},  {100, 30, -2, 100, 30, 0}, {200, 1, 2, 200, 1, 2},
               {0, 0, 0, 50, 15, 0},     {150, 12, 4, 150, 12, 4}};
  for (const auto& c : cases) {
    auto m = duravur_model(0);
    m->has_default_settings = 1;
    m->default_settings.rewind_depth = c.depth;
    m->default_settings.rewind_interval = c.interval;
    m->default_settings.run_ahead = c.run_ahead;
    m->default_settings.skip_launcher = 1;
    restore_default_settings(m.get());
    EXPECT_EQ(m->settings.rewind_depth, c.want_depth);
    EXPECT_EQ(m->settings.rewind_interval, c.want_interval);
    EXPECT_EQ(m->settings.run_ahead, c.want_run_ahead);
    EXPECT_EQ(m->settings.skip_launcher, 1);
  }
  // Without a snapshot nothing changes.
  auto m = duravur_model(0);
  m->settings.rewind_depth = 120;
  restore_default_settings(m.get());
  EXPECT_EQ(m->settings.rewind_depth, 120);
}

TEST(FrameModals, JoinDirectPortRange) {
  // Both ends of the range 1 to 65535 are tested with their neighbours. The last entry does not
  // fit in 32 bits and must be refused, not wrapped into range.
  const struct {
    const char* port;
    bool ok;
  } cases[] = {{"0", false},  {"65536", false}, {"70000", false}, {"12a", false}, {"", false},
               {"1", true},   {"65535", true},  {"7777", true},   {"-1", false},  {"999999999999", false}};
  for (const auto& c : cases) EXPECT_EQ(join_direct_port_ok(c.port), c.ok) << c.port;
}

TEST(SaveRow, PasswordRecordKeepsTheRestOfTheFile) {
  ScratchDir dir;
  // A filler byte other than zero shows up any stray write, and keeps the old content apart from
  // the zero padding added later.
  const std::string file = dir.put("pass.bin", std::string(300, '\xAB'));
  auto m = duravur_model(0);
  m->password_record_path = file.c_str();
  m->password_record_offset = 100;
  // Twelve digits are needed, so 11 and 13 are refused, and so is a group ending in 9. Spaces and
  // tabs work as separators just like dashes.
  const struct {
    const char* typed;
    bool stored;
  } cases[] = {{"1234-5678-1234", true}, {"1234-5678-123", false}, {"1234-5678-12345", false},
               {"1234-5678-1239", false}, {"1234 5678\t8765", true}};
  // Holds the last accepted content. A refused password must leave the file byte for byte equal to
  // it.
  std::string expect = file_bytes(file);
  for (const auto& c : cases) {
    EXPECT_EQ(save_row_store_password(m.get(), c.typed), c.stored) << c.typed;
    const std::string now = file_bytes(file);
    if (!c.stored) {
      EXPECT_EQ(now, expect) << c.typed;
      continue;
    }
    // Storing grows the 300-byte file to 2048 bytes; the second accepted password must not grow it
    // again.
    ASSERT_EQ(now.size(), 2048u);
    EXPECT_EQ(now.substr(0, 100), std::string(100, '\xAB'));
    // The record takes 22 bytes, 100 to 121, so the old content resumes at 122 and runs for 178
    // bytes up to the old end at 300.
    EXPECT_EQ(now.substr(122, 178), std::string(178, '\xAB'));
    EXPECT_EQ(now.substr(300), std::string(2048 - 300, '\0'));
    // The length is given because the tag ends in a zero byte, which a plain string literal
    // conversion would drop.
    EXPECT_EQ(now.substr(100, 8), std::string("KVZPASS\0", 8));
    expect = now;
  }
  // The last password was typed with a space and a tab, so the model shows the normalised form
  // with dashes.
  EXPECT_STREQ(m->password_text, "1234-5678-8765");
}

TEST(SaveRow, ClearMovesTheSaveToBak) {
  ScratchDir dir;
  const std::string save = dir.put("game.srm", "new save");
  dir.put("game.srm.bak", "old backup");
  auto m = duravur_model(0);
  m->save_path = save.c_str();
  m->has_save_path = 1;
  EXPECT_TRUE(save_row_clear(m.get()));
  EXPECT_FALSE(file_exists(save));
  EXPECT_EQ(dir.get("game.srm.bak"), "new save");
  EXPECT_FALSE(save_row_clear(m.get())) << "nothing to clear";

  // A rename that fails deletes nothing.
  dir.put("game.srm", "kept");
  std::filesystem::remove(dir.at("game.srm.bak"));
  // A regular file cannot be renamed over a directory, which forces the failure whatever the
  // user's permissions are.
  std::filesystem::create_directories(dir.at("game.srm.bak/inside"));
  EXPECT_FALSE(save_row_clear(m.get()));
  EXPECT_EQ(dir.get("game.srm"), "kept");
  EXPECT_NE(std::string(m->status_text).find("game.srm.bak"), std::string::npos);
}

}  // namespace

namespace {

// The marker goes before the last extension only, so game.a.b becomes game.a.msu1.b. A dot in a
// folder name does not count as an extension.
TEST(Msu1Offer, CopyNameBesideTheContent) {
  const struct {
    const char* rom;
    const char* copy;
  } cases[] = {{"/g/game.sfc", "/g/game.msu1.sfc"}, {"/g/game", "/g/game.msu1"}, {"game.a.b", "game.a.msu1.b"},
               {"/g.d/game", "/g.d/game.msu1"}};
  for (const auto& c : cases) EXPECT_EQ(msu1_copy_path(c.rom), c.copy) << c.rom;
}

TEST(Msu1Offer, PatchROMWritesTheCopyAndSelectsIt) {
  ScratchDir dir;
  const std::string rom = dir.put("game.bin", std::string(64, 'A'));
  // An IPS patch writing "ZZ" at offset 4.
  const std::string patch = dir.put("msu1.ips", std::string("PATCH\x00\x00\x04\x00\x02ZZEOF", 15));
  auto m = duravur_model(0);
  launcher_model_set_rom(m.get(), rom.c_str());
  m->msu1_patch_path = patch.c_str();
  m->msu1_offer = 1;
  ASSERT_TRUE(msu1_patch_copy(m.get()));
  // 4 + 2 + 58 is 64: the patch overwrites two bytes in place and does not change the length.
  EXPECT_EQ(dir.get("game.msu1.bin"), std::string(4, 'A') + "ZZ" + std::string(58, 'A'));
  EXPECT_EQ(dir.get("game.bin"), std::string(64, 'A'));
  EXPECT_EQ(m->msu1_offer_dismissed, 1);
  EXPECT_EQ(std::string(m->rom_path), dir.at("game.msu1.bin"));
  // A bad patch writes nothing.
  auto n = duravur_model(0);
  launcher_model_set_rom(n.get(), rom.c_str());
  const std::string bad = dir.put("bad.ips", "NOTAPATCH");
  n->msu1_patch_path = bad.c_str();
  // The copy from the successful run is removed first, so finding none afterwards proves that the
  // bad patch wrote nothing.
  std::filesystem::remove(dir.at("game.msu1.bin"));
  EXPECT_FALSE(msu1_patch_copy(n.get()));
  EXPECT_FALSE(file_exists(dir.at("game.msu1.bin")));
}

}  // namespace

namespace {

TEST(FrameModals, SkipQuestionNamesTheProfilesSettingsFile) {
  ScratchDir dir;
  const std::string ini = dir.at("config.ini");
  LauncherConfig snes = snes_config(ini.c_str());
  LauncherConfig duravur{};
  duravur.platform_label = "DURAVUR";
  const struct {
    const LauncherConfig* config;
    const char* names;
  } cases[] = {{&snes, "set \"SkipLauncher = 0\" in config.ini to bring it back."},
               {&duravur, "set \"skip_launcher = 0\" in settings.ini to bring it back."}};
  for (const auto& c : cases) {
    auto m = std::make_unique<LauncherModel>();
    LauncherSettings settings{};
    launcher_model_init(m.get(), &settings, c.config, "");
    const std::string text = skip_question_text(m.get());
    EXPECT_NE(text.find(c.names), std::string::npos) << text;
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // text begins with the sentence.
    EXPECT_EQ(text.rfind("The launcher will no longer appear - the game boots straight in. Run with \"--launcher\" or ", 0), 0u);
  }
}

// Reads the answer through the user pointer, so the test can enter or leave the room between
// frames by changing one variable.
int in_room(void* ud) { return *static_cast<int*>(ud); }

TEST(FrameLobby, AutoSwitchFollowsTheNetplayTable) {
  HeadlessImGui ui(ImVec2(1000, 700));
  int room = 1;
  VantorLauncherCNetplayCallbacks table{};
  table.user_data = &room;
  table.in_lobby = in_room;
  auto m = duravur_model(0);
  m->netplay_enabled = 1;
  m->netplay_callbacks = &table;
  m->view = 3;
  m->connect_requested = 1;
  auto frame = [&] {
    ImGui::NewFrame();
    draw_ui(m.get(), &ui.theme, 1000);
    ImGui::EndFrame();
  };
  frame();
  EXPECT_EQ(m->view, 7);
  EXPECT_EQ(m->host_notified, 1);
  EXPECT_EQ(m->connect_requested, 0);
  room = 0;
  // Set by hand while the table reports no room. The frame must clear it and return from page 7 to
  // page 3, or a stale LAN flag would hold the user in the lobby.
  m->lobby_is_lan = 1;  // the table's answer wins over a LAN join
  frame();
  EXPECT_EQ(m->view, 3);
  EXPECT_EQ(m->lobby_is_lan, 0);
  // Without a table nobody is in a room.
  m->netplay_callbacks = nullptr;
  m->lobby_is_lan = 1;
  frame();
  EXPECT_EQ(m->view, 3);
}

}  // namespace
