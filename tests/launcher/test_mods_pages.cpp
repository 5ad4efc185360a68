// The frame's mods, assist-tools and credits pages and the ROM patch section,
// drawn through draw_ui in headless frames; what a page shows is read from
// Dear ImGui's text log of the frame. Also the provider links, which open only
// web addresses.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fake_mod_provider.h"
#include "headless_imgui.h"
#include "launcher/views/imgui_compat.h"
#include "launcher_frames.h"
#include "launcher/mod_provider.h"
#include "launcher/shell/pick_request.h"
#include "launcher/views/frame.h"
#include "launcher/views/provider_link.h"
#include "launcher_test_util.h"

namespace {

using Pages = LauncherFrames;

// The fake provider's load failures: index 0 names its file.
void add_load_failures(FakeModProvider* fake, int n) {
  // The index is part of each text, so a test can tell which package is listed and which is left
  // out.
  for (int i = 0; i < n; ++i) {
    VantorLauncherCModNote note{};
    std::snprintf(note.text, sizeof note.text, "manifest %d is broken", i);
    if (i == 0) std::snprintf(note.resource, sizeof note.resource, "mods/first/manifest.json");
    fake->load_failures.push_back(note);
  }
}

// Checks that the header's number comes from the provider's count and not from the number of notes
// fetched: with one fetch failing, two manifests are listed under a header that still says 3.
TEST_F(Pages, LoadFailuresHeaderCountsEveryPackage) {
  m_->view = 4;
  const struct {
    int count;
    int failing_call;  // a fetch of the logged frame that fails (0: none)
    const char* header;
    std::vector<const char*> listed, left_out;
  } cases[] = {
      {1, 0, "1 mod package could not be loaded", {"manifest 0 is broken", "mods/first/manifest.json"}, {}},
      // The second fetch of the second frame fails: left out, the count stays.
      {3, 3 + 2, "3 mod packages could not be loaded", {"manifest 0 is broken", "manifest 2 is broken"},
       {"manifest 1 is broken"}},
      {0, 0, nullptr, {}, {"could not be loaded", "manifest"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    FakeModProvider fake;
    add_load_failures(&fake, c.count);
    // With three packages, calls 1 to 3 belong to the plain frame and calls 4 to 6 to the logged
    // one. Call 5 is thus the logged frame's fetch of index 1. Drawing one more frame before the
    // log would move the failure.
    if (c.failing_call) fake.fail_on_call(FakeModProvider::kLoadFailureGet, c.failing_call);
    m_->mod_provider = &fake.table;
    frame();
    const std::string text = frame_text();
    if (c.header) {
      EXPECT_NE(text.find(c.header), std::string::npos) << text;
      EXPECT_NE(text.find("These are not installed. Fix the manifest and restart, or run: psxmod validate <path>"),
                std::string::npos);
    }
    for (const char* t : c.listed) EXPECT_NE(text.find(t), std::string::npos) << t;
    for (const char* t : c.left_out) EXPECT_EQ(text.find(t), std::string::npos) << t;
    // The fake dies at the end of this round while the model lives on, so the pointer is taken
    // back first. The other tests here that reuse the model after a fake do the same.
    m_->mod_provider = nullptr;
  }
  // Collapsed, the header keeps its separator and hides the list.
  {
    FakeModProvider fake;
    add_load_failures(&fake, 2);
    m_->mod_provider = &fake.table;
    // Dear ImGui writes a separator into its text log as a run of dashes, which makes it possible
    // to look for one in the text.
    const std::string separator = "--------------------------------";
    frame();
    std::string text = frame_text();
    ASSERT_NE(text.find("manifest 1 is broken"), std::string::npos);
    EXPECT_GT(text.find(separator), text.find("manifest 1 is broken"));
    // The press folds the header. The search for "manifest" afterwards covers the closing advice
    // as well as the entries, since that sentence contains the word too.
    press("/body_", "2 mod packages could not be loaded");
    text = frame_text();
    EXPECT_EQ(text.find("manifest"), std::string::npos) << text;
    EXPECT_NE(text.find(separator), std::string::npos) << text;
    m_->mod_provider = nullptr;
  }
  // Without the fetch operation, or with a failing count, there is no list.
  for (auto slot : {FakeModProvider::kLoadFailureGet, FakeModProvider::kLoadFailureCount}) {
    // Two different faults: drop takes the operation out of the table, while fail leaves it there
    // but makes the call fail. Both must end in no list at all.
    FakeModProvider fake;
    add_load_failures(&fake, 2);
    if (slot == FakeModProvider::kLoadFailureGet)
      fake.drop(slot);
    else
      fake.fail(slot);
    m_->mod_provider = &fake.table;
    EXPECT_FALSE(shows("could not be loaded")) << FakeModProvider::slot_name(slot);
    m_->mod_provider = nullptr;
  }
}

// The page offers the choice between features and packages only if the provider can serve the
// features completely; otherwise it falls back to the packages by itself.
TEST_F(Pages, FeaturesOrInstalledPackages) {
  FakeModProvider fake;
  m_->mod_provider = &fake.table;
  m_->view = 4;
  EXPECT_TRUE(shows("Installed packages"));
  press("/body_", "Installed packages");
  EXPECT_EQ(m_->mods_show_packages, 1);
  press("/body_", "Features");
  EXPECT_EQ(m_->mods_show_packages, 0);
  m_->mod_provider = nullptr;

  // Any one of the five feature operations missing: no choice, packages only,
  // even after "Features" was chosen.
  for (auto slot : {FakeModProvider::kFeatureCount, FakeModProvider::kFeatureGet, FakeModProvider::kOptionGet,
                    FakeModProvider::kFeatureEnable, FakeModProvider::kFeatureSet}) {
    SCOPED_TRACE(FakeModProvider::slot_name(slot));
    FakeModProvider partial;
    partial.drop(slot);
    m_->mod_provider = &partial.table;
    // Puts the model in the "Features" state, which the page cannot honour with this provider.
    // Drawing it must set the flag back to 1, so that the stored state matches what is shown.
    m_->mods_show_packages = 0;
    EXPECT_FALSE(shows("Installed packages"));
    EXPECT_EQ(m_->mods_show_packages, 1);
    m_->mod_provider = nullptr;
  }
}

// The slider needs a divisor of 1, or 0 which counts the same, and a minimum below the maximum.
// The range 2..2 leaves nothing to choose, 8..2 is reversed, and a divisor of 4 hides the slider
// even over 2..8.
TEST_F(Pages, FastForwardSliderOnlyForWholeSpeeds) {
  m_->has_assist_controls = 1;
  m_->view = 5;
  const struct {
    int min, max, divisor, setting;
    bool slider;
  } cases[] = {{2, 8, 1, 4, true}, {2, 8, 0, 4, true}, {2, 2, 1, 2, false}, {2, 8, 4, 4, false},
               {8, 2, 1, 4, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " / " << c.divisor);
    m_->ff_speed_min = c.min;
    m_->ff_speed_max = c.max;
    m_->ff_speed_divisor = c.divisor;
    m_->settings.ff_speed = c.setting;
    frame();
    const std::string text = frame_text();
    EXPECT_NE(text.find("Enable Assist Tools / Cheats"), std::string::npos);
    // The presence of the text is compared with the flag, so the rows without a slider check that
    // its heading is gone too.
    EXPECT_EQ(text.find("FAST-FORWARD SPEED") != std::string::npos, c.slider);
    EXPECT_EQ(text.find("4x") != std::string::npos, c.slider);
    EXPECT_EQ(m_->settings.ff_speed, c.setting) << "only a slider change writes it";
  }
}

TEST_F(Pages, FastForwardSliderWritesTheSettingWhenMoved) {
  m_->has_assist_controls = 1;
  m_->view = 5;
  m_->ff_speed_min = 2;
  m_->ff_speed_max = 8;
  m_->ff_speed_divisor = 1;
  m_->settings.ff_speed = 4;
  frame();
  // The window exists only after a frame has drawn it, hence the frame before this lookup.
  ImGuiWindow* page = window_named("assist_tools_page");
  ASSERT_NE(page, nullptr);
  // A click near the right end of the 360-pixel slider, wherever its row is.
  const float x = page->Pos.x + page->WindowPadding.x + 355;
  // The clicks go down the page in steps of 4 pixels and end at the first one that changes the
  // setting. At 355 of 360 pixels the slider gives its top value, so the setting jumps from 4 to
  // 8.
  for (float y = page->Pos.y; y < page->Pos.y + page->Size.y && m_->settings.ff_speed == 4; y += 4) click_at(x, y);
  EXPECT_EQ(m_->settings.ff_speed, 8);
  EXPECT_EQ(m_->settings.assist_enabled, 0) << "only the slider was hit";
}

TEST_F(Pages, AssistSwitchAndBuiltInDescription) {
  m_->has_assist_controls = 1;
  m_->view = 5;
  const char* builtin =
      "This optional host mode enables game-specific convenience features. The game window should disclose "
      "when it is active.";
  const struct {
    const char* description;
    const char* shown;
  } cases[] = {{nullptr, builtin}, {"", builtin}, {"Infinite fuel.", "Infinite fuel."}};
  // Null and empty descriptions must both lead to the built-in text, because a configuration can
  // leave the field unset or blank.
  for (const auto& c : cases) {
    m_->assist_description = c.description;
    frame();
    std::string text = frame_text();
    // The log breaks wrapped lines; join them again.
    for (char& ch : text)
      if (ch == '\n') ch = ' ';
    // Only the first 40 and the last 12 characters are looked for, which is less sensitive to how
    // the middle was wrapped. A text in this table needs at least 12 characters, or the
    // subtraction below wraps around and substr throws.
    std::string shown = c.shown;
    EXPECT_NE(text.find(shown.substr(0, 40)), std::string::npos) << text;
    EXPECT_NE(text.find(shown.substr(shown.size() - 12)), std::string::npos) << text;
  }
  press("assist_tools_page", "Enable Assist Tools / Cheats");
  EXPECT_EQ(m_->settings.assist_enabled, 1);
  // A second press switches it off again, which shows that the box toggles and does not merely set
  // the flag.
  press("assist_tools_page", "Enable Assist Tools / Cheats");
  EXPECT_EQ(m_->settings.assist_enabled, 0);
}

TEST_F(Pages, CreditsFallBackToTheBuiltInSentence) {
  m_->view = 6;
  const struct {
    const char* credits;
    const char* shown;
  } cases[] = {{nullptr, "Credits have not been supplied for this title."},
               {"", "Credits have not been supplied for this title."},
               {"Port by the team.", "Port by the team."}};
  for (const auto& c : cases) {
    // The model keeps a pointer here, so a text given to it must stay alive while frames are
    // drawn.
    m_->credits_text = c.credits;
    EXPECT_TRUE(shows(c.shown)) << c.shown;
  }
}

// The ROM patch section on the mods page, with the built-in browser standing
// in for the desktop picker.
class RomPatch : public Pages {
 protected:
  // Runs after the fixture's constructor, so m_ must exist by then. It replaces any SetUp of the
  // base class without calling it, so set-up work added there would need a call from here.
  void SetUp() override {
    setenv("VANTOR_UI_BUILTIN_FILE_PICKER", "1", 1);
    // The picker state is global and would otherwise carry an open dialog from one test into the
    // next.
    g_picker = BuiltinPickerState{};
    m_->has_rom_patch = 1;
    m_->view = 4;
  }
  void TearDown() override {
    // The variable belongs to the whole process. Left set, it would switch later tests to the
    // built-in picker.
    unsetenv("VANTOR_UI_BUILTIN_FILE_PICKER");
    g_picker = BuiltinPickerState{};
  }
  // Fills in the path and hash of a patched copy, so a test can see whether an action drops them.
  // A copy made with older patch settings must not be used after they change.
  void prepared_copy() {
    copy_str(m_->patched_rom_path, sizeof m_->patched_rom_path, "/cache/patched.bin");
    copy_str(m_->patched_rom_sha1, sizeof m_->patched_rom_sha1, "0123456789abcdef0123456789abcdef01234567");
  }
};

TEST_F(RomPatch, EnableWithoutAFileStaysOff) {
  EXPECT_TRUE(shows("No patch selected"));
  press("##rom_patch", "Enable ROM patch");
  EXPECT_EQ(m_->settings.rom_patch_enabled, 0);
  EXPECT_STREQ(m_->patch_status, "Select a patch file first.");
  EXPECT_TRUE(shows("Select a patch file first."));

  // With a file the switch flips and forgets the prepared copy.
  copy_str(m_->settings.rom_patch_path, sizeof m_->settings.rom_patch_path, "/patches/fix.ips");
  // Switches on and then off. The copy is filled in again each time because the previous press has
  // already emptied it.
  for (int want : {1, 0}) {
    prepared_copy();
    press("##rom_patch", "Enable ROM patch");
    EXPECT_EQ(m_->settings.rom_patch_enabled, want);
    EXPECT_STREQ(m_->patched_rom_path, "");
    EXPECT_STREQ(m_->patched_rom_sha1, "");
  }
}

TEST_F(RomPatch, ChoosingAFileSwitchesThePatchOn) {
  // An old error text is put in first, otherwise the empty status checked below would prove
  // nothing.
  copy_str(m_->patch_status, sizeof m_->patch_status, "Patch failed last time.");
  prepared_copy();
  press("##rom_patch", "Browse...");
  // Browse only opens the picker, and the settings change when it finishes. If it did not open,
  // the checks that follow would look at a reset state, so the test stops here.
  ASSERT_TRUE(g_picker.open);
  EXPECT_STREQ(g_picker.title, "Select ROM patch");
  EXPECT_EQ(g_picker.filters, (std::vector<std::string>{"*.ips", "*.ips32", "*.bps"}));
  EXPECT_EQ(g_picker.filter_label, "ROM patches");
  // Plays the part of the user choosing a file, and the result is delivered before the call
  // returns.
  builtin_picker_finish("/patches/translation.bps");
  EXPECT_STREQ(m_->settings.rom_patch_path, "/patches/translation.bps");
  EXPECT_EQ(m_->settings.rom_patch_enabled, 1);
  EXPECT_STREQ(m_->patch_status, "");
  EXPECT_STREQ(m_->patched_rom_path, "");
  EXPECT_STREQ(m_->patched_rom_sha1, "");
  EXPECT_TRUE(shows("/patches/translation.bps"));

  // A cancelled pick, or one finishing after patching was turned off, changes nothing.
  const struct {
    const char* path;
    bool has_rom_patch;
  } ignored[] = {{nullptr, true}, {"/patches/other.ips", false}};
  for (const auto& c : ignored) {
    press("##rom_patch", "Browse...");
    // The capability is taken away after the press, because without it the section and its button
    // are not drawn. The result then arrives on a page that no longer has patching, so this has to
    // be checked on arrival and not only on opening.
    m_->has_rom_patch = c.has_rom_patch;
    builtin_picker_finish(c.path);
    // Restored so that the next round finds the Browse button again.
    m_->has_rom_patch = 1;
    EXPECT_STREQ(m_->settings.rom_patch_path, "/patches/translation.bps");
  }
}

TEST_F(RomPatch, ClearForgetsEverythingAndIsDisabledWithoutAFile) {
  // A marker text: a working Clear would empty it, so its survival shows that the button did
  // nothing.
  copy_str(m_->patch_status, sizeof m_->patch_status, "kept");
  press("##rom_patch", "Clear");
  EXPECT_STREQ(m_->patch_status, "kept") << "disabled without a patch file";

  LauncherSettings& s = m_->settings;
  s.rom_patch_enabled = 1;
  copy_str(s.rom_patch_path, sizeof s.rom_patch_path, "/patches/fix.ips");
  copy_str(s.patched_from_path, sizeof s.patched_from_path, "/roms/game.bin");
  copy_str(s.patched_sha1, sizeof s.patched_sha1, "0123456789abcdef0123456789abcdef01234567");
  copy_str(s.patched_crc32, sizeof s.patched_crc32, "DEADBEEF");
  prepared_copy();
  press("##rom_patch", "Clear");
  EXPECT_EQ(s.rom_patch_enabled, 0);
  // The entries point into the live buffers, so the loop reads their contents as they are after
  // the press.
  const char* emptied[] = {s.rom_patch_path,      s.patched_from_path,     s.patched_sha1, s.patched_crc32,
                           m_->patched_rom_path, m_->patched_rom_sha1, m_->patch_status};
  for (const char* t : emptied)
    EXPECT_STREQ(t, "");
}

TEST_F(RomPatch, LongPathKeepsItsTailAndTheNoteAndStatusShow) {
  // The path starts with 10 characters and grows by 7 to 402; the file name adds 16. The resulting
  // 418 are far too long for the row but still fit the setting.
  std::string path = "/home/user";
  while (path.size() < 400) path += "/deeper";
  path += "/translation.ips";
  copy_str(m_->settings.rom_patch_path, sizeof m_->settings.rom_patch_path, path.c_str());
  m_->patch_note = "Patches apply to a copy; the original stays untouched.";
  copy_str(m_->patch_status, sizeof m_->patch_status, "Patched ROM ready.");
  frame();
  const std::string text = frame_text();
  // These three bytes are the ellipsis character in UTF-8, which marks the part that was cut out.
  EXPECT_NE(text.find("\xE2\x80\xA6"), std::string::npos) << text;
  EXPECT_NE(text.find("/translation.ips"), std::string::npos);
  EXPECT_EQ(text.find(path), std::string::npos) << "shown whole";
  EXPECT_NE(text.find("Patches apply to a copy"), std::string::npos);
  EXPECT_NE(text.find("Patched ROM ready."), std::string::npos);

  // Hovering the shortened path shows it whole.
  ImGuiWindow* section = window_named("##rom_patch");
  ASSERT_NE(section, nullptr);
  bool whole = false;
  // The row's height is not known, so the mouse moves down in steps of 3 pixels until the whole
  // path turns up. The plain frame lets the hover take effect before the logged one is read.
  for (float y = section->Pos.y; y < section->Pos.y + section->Size.y && !whole; y += 3) {
    ImGui::GetIO().MousePos = ImVec2(section->Pos.x + 60, y);
    frame();
    whole = frame_text().find(path) != std::string::npos;
  }
  EXPECT_TRUE(whole);
}

TEST_F(RomPatch, OnlyTheSectionWithoutAProviderAndAboveTheFeatures) {
  EXPECT_TRUE(shows("Enable ROM patch"));
  EXPECT_FALSE(shows("Installed packages"));
  FakeModProvider fake;
  m_->mod_provider = &fake.table;
  frame();
  const std::string text = frame_text();
  ASSERT_NE(text.find("Enable ROM patch"), std::string::npos);
  // The log follows the drawing order, so a smaller position in the text means higher up on the
  // page.
  EXPECT_LT(text.find("Enable ROM patch"), text.find("Installed packages"));
  // Without the configuration's patching there is no section.
  m_->has_rom_patch = 0;
  EXPECT_FALSE(shows("Enable ROM patch"));
}

TEST(ProviderLinks, OnlyWebAddressesOpen) {
  const struct {
    const char* url;
    bool opens;
  } cases[] = {{"https://example.org/mod", true},
               {"http://example.org", true},
               {"HTTPS://EXAMPLE.ORG", true},
               {"https://", false},
               {"file:///etc/passwd", false},
               {"javascript:alert(1)", false},
               {"ftp://example.org", false},
               {"/usr/bin/xterm", false},
               {"example.org", false},
               {" https://example.org", false},
               {"", false},
               {nullptr, false}};
  // Static because the lambda below is turned into a plain function pointer and so cannot capture
  // a local variable.
  static std::vector<std::string> opened;
  // The hook is shared by the whole program, so the old one is kept and put back at the end.
  const imcompat::OpenUrlFn saved = imcompat::g_open_url;
  imcompat::g_open_url = [](const char* url) {
    opened.emplace_back(url);
    return 0;
  };
  HeadlessImGui ui(ImVec2(800, 600));
  ImGuiIO& io = ImGui::GetIO();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url ? c.url : "(null)");
    EXPECT_EQ(provider_url_openable(c.url), c.opens);
    opened.clear();
    // A click on the text: move, press, release.
    bool clicked = false;
    // Dear ImGui counts a click when the button is released over the item that was pressed, which
    // takes several frames. The first one also finds the place to aim at, and the next frame uses
    // it.
    const bool down[] = {false, true, false};
    for (bool d : down) {
      io.MouseDown[0] = d;
      ui.frame([&] {
        const ImVec2 at = ImGui::GetCursorScreenPos();
        io.MousePos = ImVec2(at.x + 4, at.y + 4);
        // Collected over the three frames, since the link reports the click in only one of them.
        clicked |= provider_link("Project page", c.url);
      });
    }
    EXPECT_EQ(clicked, c.opens);
    // Requires exactly one opening with the unchanged address. The string is built only for rows
    // that open, so the null row never reaches the constructor.
    EXPECT_EQ(opened, c.opens ? std::vector<std::string>{c.url} : std::vector<std::string>{});
  }
  imcompat::g_open_url = saved;
}

}  // namespace
