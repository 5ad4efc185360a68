// View behaviour that needs a pointer or the installed fonts, in headless
// Dear ImGui frames: tooltips after the hover delay, text links handing their
// URL to the desktop's handler, and which font files serve the launcher's
// characters.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <stb_truetype.h>

#include "headless_imgui.h"
#include "launcher/views/fonts_backdrop.h"
#include "launcher/views/imgui_compat.h"
#include "launcher_test_util.h"
#include "runtime/host_file.h"
#include "support/unreadable_file.h"
#include "tests/support/tools.h"

#include <imgui_internal.h>

namespace {

// The tooltip window of this frame is open.
bool tooltip_shown() {
  ImGuiWindow* w = ImGui::FindWindowByName("##Tooltip_00");
  return w && w->Active;
}

// Frames 0.1 s apart with the pointer at `pos`; the tooltip state after each.
std::vector<bool> hover(HeadlessImGui& ui, ImVec2 pos, bool with_id, int frames) {
  std::vector<bool> shown;
  ImGui::GetIO().DeltaTime = 0.1f;
  for (int i = 0; i < frames; ++i) {
    ImGui::GetIO().MousePos = pos;
    ui.frame([&] {
      ImGui::SetCursorPos(ImVec2(20, 20));
      if (with_id)
        ImGui::Button("Hover me", ImVec2(120, 30));
      else
        ImGui::TextUnformatted("Plain text");
      imcompat::ItemTooltip("Help");
      shown.push_back(tooltip_shown());
    });
  }
  return shown;
}

TEST(ViewTooltips, AnItemWithAnIdWaitsForTheHoverDelay) {
  HeadlessImGui ui(ImVec2(400, 300));
  // Hover starts on the second frame (the window is known from the first);
  // the timer reaches 0.5 s four frames later.
  const std::vector<bool> shown = hover(ui, ImVec2(60, 30), true, 8);
  const std::vector<bool> want = {false, false, false, false, false, false, true, true};
  EXPECT_EQ(shown, want);
  // Leaving the item hides it; coming back waits again.
  EXPECT_EQ(hover(ui, ImVec2(300, 250), true, 1), std::vector<bool>{false});
  EXPECT_EQ(hover(ui, ImVec2(60, 30), true, 3), (std::vector<bool>{false, false, false}));
}

TEST(ViewTooltips, PlainTextShowsItsTooltipAtOnce) {
  HeadlessImGui ui(ImVec2(400, 300));
  const std::vector<bool> shown = hover(ui, ImVec2(30, 25), false, 3);
  EXPECT_EQ(shown, (std::vector<bool>{false, true, true}));
}

std::vector<std::string> s_opened;
int record_url(const char* url) {
  s_opened.emplace_back(url);
  return 0;
}

// A press on one frame and the release on the next, at `pos`.
std::vector<bool> click_link(HeadlessImGui& ui, ImVec2 pos, const char* url) {
  std::vector<bool> clicked;
  ImGuiIO& io = ImGui::GetIO();
  for (int i = 0; i < 4; ++i) {
    io.MousePos = pos;
    io.MouseDown[0] = i == 2;
    ui.frame([&] {
      ImGui::SetCursorPos(ImVec2(20, 20));
      clicked.push_back(imcompat::TextLinkOpenURL("the project page", url));
    });
  }
  io.MouseDown[0] = false;
  return clicked;
}

TEST(ViewLinks, AClickHandsTheUrlToTheDesktopHandler) {
  HeadlessImGui ui(ImVec2(400, 300));
  const imcompat::OpenUrlFn saved = imcompat::g_open_url;
  imcompat::g_open_url = record_url;
  s_opened.clear();
  EXPECT_EQ(click_link(ui, ImVec2(40, 25), "https://example.org/qd2"),
            (std::vector<bool>{false, false, true, false}));
  EXPECT_EQ(s_opened, std::vector<std::string>{"https://example.org/qd2"});
  // Beside the link nothing opens; an empty URL reports the click but opens nothing.
  s_opened.clear();
  EXPECT_EQ(click_link(ui, ImVec2(300, 250), "https://example.org/qd2"),
            (std::vector<bool>{false, false, false, false}));
  EXPECT_EQ(click_link(ui, ImVec2(40, 25), ""), (std::vector<bool>{false, false, true, false}));
  EXPECT_TRUE(s_opened.empty());
  imcompat::g_open_url = saved;
}

// The fonts the build places beside the programs.
std::string font_dir() {
  const char* bin = std::getenv("QD2_BINARY_DIR");
  return std::string(bin ? bin : ".") + "/bin/assets/fonts/";
}

bool file_covers(const std::string& path, int codepoint) {
  const std::string bytes = file_bytes(path);
  if (bytes.empty()) return false;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  stbtt_fontinfo info;
  if (!stbtt_InitFont(&info, data, stbtt_GetFontOffsetForIndex(data, 0))) return false;
  return stbtt_FindGlyphIndex(&info, codepoint) != 0;
}

// U+00E9 and U+2014 come from the main font, U+30A2 from the Japanese one,
// U+2192 from the symbol font: each file covers its characters, the merged
// launcher font has them all, and without the serving file the character is
// gone, except where another font's ranges hold it too (U+00E9 then comes
// from Dear ImGui's own font, which covers Latin-1; U+2014 from the symbol
// font, whose ranges include the general punctuation).
TEST(ViewFonts, EachCharacterComesFromItsFont) {
  const char* const files[4] = {"LatoLatin-Regular.ttf", "NotoSansJP-Subset.ttf", "NotoSansSymbols2-Regular.ttf",
                                "OpenMoji-black-glyf.ttf"};
  const char* const packages[4] = {"fonts-dejavu-core", "fonts-ipafont-gothic", "fonts-dejavu-core",
                                   "fonts-symbola"};
  for (int i = 0; i < 4; ++i)
    if (file_bytes(font_dir() + files[i]).empty())
      GTEST_FAIL() << missing_what(font_dir() + files[i], packages[i]);
  struct Case {
    ImWchar codepoint;
    int role;  // index into files
    bool without;  // present when that file is left out
  } cases[] = {{0x00E9, 0, true}, {0x2014, 0, true}, {0x30A2, 1, false}, {0x2192, 2, false}};
  ImGui::CreateContext();
  LauncherTheme theme;
  launcher_theme_fill(LauncherPalette::Duravur, &theme);
  auto build = [&](int leave_out) {
    std::string p[4];
    for (int i = 0; i < 4; ++i) p[i] = i == leave_out ? "" : font_dir() + files[i];
    launcher_fonts_build(theme, 1.0f, p[0].c_str(), p[1].c_str(), p[2].c_str(), p[3].c_str());
    return ImGui::GetIO().Fonts->Fonts[0];
  };
  ImFont* all = build(-1);
  EXPECT_FLOAT_EQ(all->FontSize, theme.font_size);
  for (const Case& c : cases) EXPECT_NE(all->FindGlyphNoFallback(c.codepoint), nullptr) << int(c.codepoint);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "U+" << int(c.codepoint));
    EXPECT_TRUE(file_covers(font_dir() + files[c.role], c.codepoint)) << files[c.role];
    ImFont* without = build(c.role);
    EXPECT_EQ(without->FindGlyphNoFallback(c.codepoint) != nullptr, c.without);
  }
  ImGui::DestroyContext();
}

// A font file that is not a regular file (a FIFO, a folder, a link to
// itself) or is larger than the launcher reads (sparse, costing no disk) is
// refused before anything reads it, the FIFO never waited on: the launcher
// builds its font as without that file, and the file is left as it is.
TEST(ViewFonts, AFontThatCannotBeReadIsAMissingFont) {
  const std::string main_font = font_dir() + "LatoLatin-Regular.ttf", cjk = font_dir() + "NotoSansJP-Subset.ttf";
  if (file_bytes(main_font).empty() || file_bytes(cjk).empty()) GTEST_FAIL() << "the build's fonts are missing";
  ScratchDir dir;
  ImGui::CreateContext();
  LauncherTheme theme;
  launcher_theme_fill(LauncherPalette::Duravur, &theme);
  // The names of the fonts the launcher font is built from.
  auto build = [&](const std::string& main, const std::string& second) {
    launcher_fonts_build(theme, 1.0f, main.c_str(), second.c_str(), "", "");
    std::vector<std::string> names;
    for (const ImFontConfig& c : ImGui::GetIO().Fonts->ConfigData) names.emplace_back(c.Name);
    return names;
  };
  const std::vector<std::string> without_main = build("", ""), without_second = build(main_font, "");
  ASSERT_EQ(without_main.size(), 1u);
  ASSERT_EQ(without_second.size(), 1u);
  char name[64];
  std::snprintf(name, sizeof name, "LatoLatin-Regular.ttf, %.0fpx", double(theme.font_size));
  EXPECT_EQ(without_second[0], name) << "named after its file";
  EXPECT_EQ(build(main_font, cjk).size(), 2u);
  const std::string path = dir.at("font.ttf");
  for (int c = 0; c < kRefusedCases; ++c) {
    SCOPED_TRACE(refused_case_name(c));
    ASSERT_TRUE(make_refused(c, path, kReadMaxAsset, [&] { return std::filesystem::copy_file(main_font, path); }));
    testing::internal::CaptureStderr();
    alarm(30);  // a font read that waits on the FIFO ends the test program
    EXPECT_EQ(build(path, ""), without_main) << "as the main font";
    EXPECT_EQ(build(main_font, path), without_second) << "as a merged font";
    alarm(0);
    const std::string err = testing::internal::GetCapturedStderr();
    // Said with what is there (one over the bound the reader itself tells,
    // once for each file and size in a process).
    if (c < kRefusedCases - 1) {
      EXPECT_NE(err.find("[launcher] font " + path + " not read: " + unreadable_reason(kUnreadableKinds[c]) + "\n"),
                std::string::npos)
          << err;
    }
    EXPECT_TRUE(refused_unchanged(c, path, kReadMaxAsset));
    std::filesystem::remove(path);
  }
  ImGui::DestroyContext();
}

}  // namespace
