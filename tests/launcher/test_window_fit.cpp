// Texts and controls that must fit where they are drawn: a display-form text
// cut at its buffer ends on a whole character; a text fitted to a width ends
// in "…" at a character boundary; the netplay header's player name fits its
// button; the settings page's Volume "+" lies inside its panel; a combo's
// list starts with its first entry, not an empty row.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "drawn_text.h"
#include "launcher/netplay/emoji_text.h"
#include "launcher/views/toolkit.h"
#include "launcher_frames.h"
#include "launcher_test_util.h"

namespace {

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}
// Whether the bytes are whole UTF-8 characters (lead byte, then its
// continuation bytes).
bool whole_characters(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}
const std::string kEllipsis = "\xE2\x80\xA6";

TEST(DisplayFormCut, EndsOnAWholeCharacter) {
  const int saved_px = g_emoji_px;
  g_emoji_px = 0;  // no emoji pictures: the text is copied as it stands
  struct Case {
    const char* what;
    std::string text;
    size_t size;
    std::string want;
  } cases[] = {
      {"two-byte characters, the cut inside the third", repeat(u8(0xE9), 4), 6, repeat(u8(0xE9), 2)},
      {"two-byte characters, the cut after the second", repeat(u8(0xE9), 4), 5, repeat(u8(0xE9), 2)},
      {"three-byte characters", "a" + repeat(u8(0x65E5), 3), 7, "a" + u8(0x65E5)},
      {"a four-byte character does not fit", "ab" + u8(0x1D11E), 5, "ab"},
      {"plain text is cut at the buffer", "abcdef", 4, "abc"},
      {"a text that fits is whole", "a" + u8(0xE9), 4, "a" + u8(0xE9)},
      {"a 95-byte name of two-byte letters", repeat(u8(0xE9), 60), 96, repeat(u8(0xE9), 47)},
  };
  for (const Case& c : cases) {
    std::vector<char> out(c.size);
    emoji_display(c.text.c_str(), out.data(), c.size);
    const std::string got = out.data();
    EXPECT_EQ(got, c.want) << c.what;
    EXPECT_TRUE(whole_characters(got)) << c.what;
  }
  g_emoji_px = saved_px;
}

class WindowFit : public LauncherFrames {
 protected:
  // The default window in the launcher's own style.
  WindowFit() : LauncherFrames(ImVec2(1100, 880)) { launcher_style_from_theme(ui_.theme, &ImGui::GetStyle()); }
  DrawnText drawn() {
    for (int i = 0; i < 4; ++i) frame();
    DrawnText d;
    d.read();
    return d;
  }
};

TEST_F(WindowFit, ElideRightCutsAtACharacterBoundary) {
  ImGui::NewFrame();
  const float e = float(text_width_px("\xC3\xA9"));
  struct Case {
    const char* what;
    std::string text;
    float width;
    std::string want;
  } cases[] = {
      {"a text that fits", "abc", 1000, "abc"},
      {"two-byte letters cut with an ellipsis", repeat(u8(0xE9), 20), 0, ""},
      {"nothing fits but the ellipsis", repeat(u8(0x65E5), 4), 1, kEllipsis},
  };
  for (Case& c : cases) {
    char out[128];
    const float width = c.width > 0 ? c.width : 5.5f * e + float(text_width_px(kEllipsis.c_str()));
    elide_right(c.text.c_str(), width, out, sizeof out);
    const std::string got = out;
    EXPECT_TRUE(whole_characters(got)) << c.what;
    if (got != kEllipsis) {
      EXPECT_LE(float(text_width_px(out)), width) << c.what;
    }
    if (!c.want.empty()) {
      EXPECT_EQ(got, c.want) << c.what;
    } else {
      EXPECT_EQ(got, repeat(u8(0xE9), 5) + kEllipsis) << c.what;
    }
  }
  ImGui::EndFrame();
}

// The netplay header's name button: a long name of two-byte letters shows
// as whole letters and "…", inside the button.
const char* long_name(void*) {
  static const std::string name = repeat(u8(0xE9), 60);  // 120 bytes
  return name.c_str();
}
int signed_in(void*) { return 2; }

TEST_F(WindowFit, ALongPlayerNameEndsInAnEllipsisInsideItsButton) {
  VantorLauncherCNetplayCallbacks table{};
  table.signin_state = signed_in;
  table.signed_in_name = long_name;
  m_->netplay_enabled = 1;
  m_->netplay_callbacks = &table;
  launcher_model_set_view(m_.get(), LauncherView::netplay_mode);
  const DrawnText d = drawn();
  const std::vector<DrawnGlyph> tail = d.find(u8(0xE9) + kEllipsis);
  ASSERT_FALSE(tail.empty()) << "the name does not end in an ellipsis";
  // The button: 170 units wide, 6 left of the 110-unit "< Back" at the
  // frame's right edge.
  ImGuiWindow* frame_window = ImGui::FindWindowByName("##launcher");
  ASSERT_NE(frame_window, nullptr);
  const float right = frame_window->ContentRegionRect.Max.x - 110 - 6, left = right - 170;
  const float y = tail.back().pos.y;
  int letters = 0;
  for (int n = 0; !d.find(u8(0xE9), n).empty(); ++n) {
    const DrawnGlyph g = d.find(u8(0xE9), n)[0];
    if (std::fabs(g.pos.y - y) > 1) continue;
    ++letters;
    EXPECT_GE(g.pos.x, left) << "letter " << n;
    EXPECT_LE(g.pos.x, right) << "letter " << n;
  }
  EXPECT_GT(letters, 5);
  EXPECT_LE(tail.back().pos.x + float(text_width_px(kEllipsis.c_str())), right);
}

// A combo's list begins with its first entry: the list's top padding is no
// more than a frame's, so no empty row stands above the entries.
TEST_F(WindowFit, AComboListStartsWithItsFirstEntry) {
  m_->view = int32_t(LauncherView::controller);
  m_->settings.source[0] = 1;
  const ImVec2 at = drawn().at("Keyboard");
  ASSERT_GE(at.x, 0);
  MouseFrames([&] { frame(); }).click(at);
  frame();
  ImGuiWindow* list = nullptr;
  for (ImGuiWindow* w : GImGui->Windows)
    if (w->Active && (w->Flags & ImGuiWindowFlags_Popup) && std::strncmp(w->Name, "##Combo_", 8) == 0) list = w;
  ASSERT_NE(list, nullptr) << "the combo did not open";
  const ImGuiStyle& st = ImGui::GetStyle();
  const float top_gap = list->ContentRegionRect.Min.y - list->Pos.y;
  EXPECT_LE(top_gap, st.FramePadding.y + st.WindowBorderSize + 0.5f)
      << "the list starts " << top_gap << " px below its top, a row of " << ImGui::GetFrameHeight() << " px";
  // The first entry is drawn right there.
  DrawnText d;
  d.read();
  const ImVec2 none = d.at("None");
  ASSERT_GE(none.x, 0);
  EXPECT_LT(none.y - list->Pos.y, ImGui::GetTextLineHeightWithSpacing());
}

}  // namespace
