// The settings page in headless frames: the row kit's widths and probes, one
// or two columns with their containers, this game's audio rows (sample rate,
// volume and its label tooltip, the volume in the narrowest window), and the
// all-capabilities audio rows (fixed sample rate, output device, the mod
// feature's audio buffer row).
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "headless_imgui.h"
#include "launcher/app/launcher_entry.h"
#include "launcher/launcher_host.h"
#include "launcher/shell/platform_window.h"
#include "launcher/mod_provider.h"
#include "launcher/shell/launcher_model.h"
#include "launcher/shell/model_init.h"
#include "launcher/shell/settings_cyclers.h"
#include "launcher/views/frame.h"
#include "launcher/views/settings_panels.h"
#include "launcher/views/toolkit.h"
#include "launcher_frames.h"
#include "launcher_test_util.h"
#include "picker_test_util.h"

namespace {

// The configuration below stores bare pointers to these two arrays, so they live at namespace
// scope. Entry i of one belongs to entry i of the other, and internal_scale_count must stay equal
// to their length, 4.
const char* const kScaleLabels[4] = {"1x (off)", "2x", "3x", "4x"};
const int32_t kScaleValues[4] = {1, 2, 3, 4};

// This game's configuration as the launcher entry builds it.
LauncherConfig qd2_config() {
  LauncherConfig c{};
  c.title = "Quasar Drift 2";
  c.players = 2;
  c.platform_label = "DURAVUR";
  c.platform_id = "duravur";
  c.media_noun = "ROM";
  c.has_pad_type = 1;
  c.pad_type_from_profile = 1;
  c.has_internal_resolution = 1;
  c.internal_scale_labels = kScaleLabels;
  c.internal_scale_values = kScaleValues;
  c.internal_scale_count = 4;
  c.internal_scale_note = "Experimental: redrawn at 2x-4x. Applies next launch.";
  c.has_rewind = 1;
  return c;
}

// Builds a model that shows the settings page at 44100 Hz and volume 80. Tests depend on these
// numbers: the sample rate button is looked up by its label "44100 Hz", and the entry test expects
// 80 to become 85 after one step.
std::unique_ptr<LauncherModel> qd2_model() {
  SidecarFolders folders;  // no sidecar: no content
  LauncherConfig c = qd2_config();
  LauncherSettings s{};
  s.audio_frequency = 44100;
  s.volume = 80;
  s.rewind_depth = 100;
  s.rewind_interval = 4;
  auto m = std::make_unique<LauncherModel>();
  launcher_model_init(m.get(), &s, &c, "");
  // View 1 is the settings page; with view 0 the whole-frame drawing shows no audio panel.
  m->view = 1;
  return m;
}

// Draws the settings page into the frame's one window.
class SettingsPage : public ::testing::Test {
 protected:
  // The default 1100 x 760 display is wide enough for two columns. Derived fixtures pass another
  // size to reach the one-column and the narrowest layouts.
  explicit SettingsPage(ImVec2 display = ImVec2(1100, 760)) : ui_(display) {}

  // Reads m_ anew on each call, so a test may replace or edit the model between frames and the
  // next frame draws the change.
  void frame() {
    ui_.frame([&] { draw_settings(m_.get(), ui_.theme); });
  }
  // ImGui sizes auto-fitted windows from the content of the frame before, so tests draw a few
  // frames before they read positions and sizes.
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  void click_at(float x, float y) {
    headless_click([&] { frame(); }, x, y);
  }
  // A child region by the id it was opened with (its window is named
  // "<parent>/<id>_<8 hex digits>"); null when it was not drawn last frame.
  static ImGuiWindow* child(const char* id) {
    // The tag and exactly 8 more characters must end the name. That keeps "set_r" from matching
    // the nested "/set_r_<hex>/audio_<hex>" or the sibling "/set_r_hotkeys_<hex>", where more text
    // follows the tag.
    const std::string tag = std::string("/") + id + "_";
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
      const std::string name = w->Name;
      const size_t at = name.rfind(tag);
      // ImGui keeps windows from earlier frames in its list, so Active is what tells a child drawn
      // in the last frame from one that has gone.
      if (at != std::string::npos && at + tag.size() + 8 == name.size() && w->Active) return w;
    }
    return nullptr;
  }
  // The y (screen) at which the item `id` is hovered on a vertical line at x
  // through window w; -1 when it is not found.
  float find_y(ImGuiWindow* w, float x, ImGuiID id) {
    // The edges are read once, before the scan. The result is the first hit from the top in steps
    // of 2 pixels, so it lies at the upper edge of the item, and tests that need the middle of a
    // row add to it.
    const float top = w->Pos.y, bottom = w->Pos.y + w->Size.y;
    float found = -1;
    for (float y = top + 1; y < bottom && found < 0; y += 2) {
      ImGui::GetIO().MousePos = ImVec2(x, y);
      // Hovering is worked out while a frame is drawn, so the pointer has to be placed first and
      // HoveredId read afterwards.
      frame();
      if (ImGui::GetCurrentContext()->HoveredId == id) found = y;
    }
    // The pointer is parked outside the display and one more frame drawn, so that no hover is left
    // over for the caller's next step.
    ImGui::GetIO().MousePos = ImVec2(-1, -1);
    frame();
    return found;
  }
  // Every item id hovered along a vertical line at x through window w.
  std::set<ImGuiID> ids_along(ImGuiWindow* w, float x) {
    // Unlike find_y this scans the full height without stopping, which lets a test show that an
    // item is absent.
    std::set<ImGuiID> ids;
    for (float y = w->Pos.y + 1; y < w->Pos.y + w->Size.y; y += 2) {
      ImGui::GetIO().MousePos = ImVec2(x, y);
      frame();
      // An id of 0 means nothing is hovered and is not collected.
      if (ImGuiID id = ImGui::GetCurrentContext()->HoveredId) ids.insert(id);
    }
    ImGui::GetIO().MousePos = ImVec2(-1, -1);
    frame();
    return ids;
  }
  // Repeats ImGui's own id chain: the window's id seeds the hash of the scope, and that seeds the
  // hash of the label, as PushID(scope) followed by a button does. The sample rate button's label
  // is its current value, so its id changes as soon as the rate does.
  static ImGuiID id_in(ImGuiWindow* w, const char* scope, const char* label) {
    return ImHashStr(label, 0, ImHashStr(scope, 0, w->ID));
  }
  // Right edge of the content area in screen coordinates. Controls are right-aligned to it, so
  // tests aim at them by their distance from this edge.
  static float content_right(ImGuiWindow* w) { return w->Pos.x + w->WindowPadding.x + w->ContentRegionRect.GetWidth(); }

  // Declared before the model, so the ImGui state is set up first and torn down last.
  HeadlessImGui ui_;
  std::unique_ptr<LauncherModel> m_ = qd2_model();
};

// Label widths are measured inside a frame; each helper runs one.
class SettingsRowKit : public SettingsPage {};

// Shared by the two label callbacks below, which are plain functions without user data. A test
// sets it to 0 before each measurement.
int s_label_calls = 0;
// Gives new text on each call ("L0", "L1", ...) but from the same static buffer. A probe that kept
// the pointer instead of a copy of the text would see a repeat at once and stop well before 64
// reads.
const char* never_repeats(const LauncherModel*) {
  static char text[16];
  std::snprintf(text, sizeof text, "L%d", s_label_calls++);
  return text;
}
// The real label function with a count of its reads, which shows how many values the width probe
// visited.
const char* counted_freq(const LauncherModel* m) {
  ++s_label_calls;
  return launcher_model_freq_label(m);
}

// settings_cycle_w finds the widest label by stepping through the values and reading each label.
// The test checks when that stepping ends, that the real model is untouched, and that the result
// equals a plain fit for the widest label.
TEST_F(SettingsRowKit, ProbesStopAtARepeatOrAt64AndLeaveTheModel) {
  // 22050 lies outside the cycle order, so stepping never comes back to it. The probe has to
  // notice a repeat of any label seen so far, not just of the first one.
  m_->settings.audio_frequency = 22050;
  const LauncherModel before = *m_;
  float w_never = 0, w_freq = 0, w_plain = 0;
  ui_.frame([&] {
    s_label_calls = 0;
    // No label repeats here, so the limit of 64 reads is what ends the probe.
    w_never = settings_cycle_w(m_.get(), "Sample rate", ui_.theme, launcher_model_cycle_freq, never_repeats);
    EXPECT_EQ(s_label_calls, 64);
    // 22050, then the four of the order, then 32000 again: six reads.
    s_label_calls = 0;
    w_freq = settings_cycle_w(m_.get(), "Sample rate", ui_.theme, launcher_model_cycle_freq, counted_freq);
    EXPECT_EQ(s_label_calls, 6);
    const float widest = float(std::max(text_width_px("22050 Hz"), text_width_px("48000 Hz")));
    w_plain = settings_fit_w("Sample rate", ui_.theme, widest, false);
    // Without a model there is nothing to probe, and the width falls back to the 150 pixel
    // minimum.
    EXPECT_EQ(settings_cycle_w(nullptr, "Sample rate", ui_.theme, launcher_model_cycle_freq, counted_freq), 150.0f);
  });
  EXPECT_EQ(std::memcmp(&before, m_.get(), sizeof before), 0) << "a probe changed the real model";
  EXPECT_EQ(w_freq, w_plain);
  EXPECT_GE(w_never, 150.0f);
}

TEST_F(SettingsRowKit, WidthsNeverBelow150AndLongLabelsPutTheControlBelow) {
  const LauncherTheme& th = ui_.theme;
  ui_.frame([&] {
    const ImGuiStyle& st = ImGui::GetStyle();
    // 10 pixels of text plus padding is below the minimum, so 150 comes back; the 300 pixel text
    // in the next check is above it and gets the padding on both sides.
    EXPECT_EQ(settings_fit_w("Volume", th, 10, false), 150.0f);
    EXPECT_EQ(settings_fit_w("Volume", th, 300, false), 300 + 2 * st.FramePadding.x);
    // The last argument reserves one more frame height, the width of the arrow square on an ImGui
    // combo.
    EXPECT_EQ(settings_fit_w("Volume", th, 300, true), 300 + 2 * st.FramePadding.x + ImGui::GetFrameHeight());
    // Right-aligned: the control ends at the content's right edge.
    const float right = ImGui::GetWindowContentRegionMax().x;
    row_label_right("Volume", th, 150);
    EXPECT_FLOAT_EQ(ImGui::GetCursorPosX(), right - 150);
    // row_label_right leaves the cursor where a control would start. No control is drawn here, so
    // the line is ended by hand before the next row is measured.
    ImGui::NewLine();
    // Too little room beside the label: the control goes on a line of its
    // own below it, at the right, as wide as it wants up to the line's width.
    const std::string huge(400, 'W');
    // The full width left on the line, which is the upper limit for a control that moves below its
    // label.
    const float line = right - ImGui::GetCursorPosX();
    const float room = line - float(text_width_px(huge.c_str())) - th.space_md;
    // Guards the premise: with 150 pixels or more beside the label the control would stay on the
    // same line and the checks below would test something else.
    ASSERT_LT(room, 150.0f);
    EXPECT_EQ(settings_fit_w(huge.c_str(), th, 100, false), 150.0f);
    EXPECT_EQ(settings_fit_w(huge.c_str(), th, 5000, false), line);
    const float y0 = ImGui::GetCursorPosY();
    row_label_right(huge.c_str(), th, 150);
    EXPECT_FLOAT_EQ(ImGui::GetCursorPosX(), right - 150);
    EXPECT_GT(ImGui::GetCursorPosY(), y0 + ImGui::GetFontSize()) << "below the label";
    ImGui::NewLine();
    // A label of middling length, where the control stays beside it and is cut to the room left:
    // line width minus label minus one gap. That room depends on the font, so the check runs only
    // when it falls in a useful range; 5000 is then more than fits.
    const std::string mid(30, 'W');
    const float room_mid = right - ImGui::GetCursorPosX() - float(text_width_px(mid.c_str())) - th.space_md;
    if (room_mid > 150.0f && room_mid < 2000.0f) {
      EXPECT_EQ(settings_fit_w(mid.c_str(), th, 5000, false), room_mid);
    }
  });
}

// A label without help text, and a null label, must both give null, so a caller can pass any row
// label and test the result.
TEST(SettingsRowKitTips, ElevenLabelTooltips) {
  const char* labels[] = {"Volume",        "Sample rate",  "High-quality SPU", "VSync",
                          "Renderer",      "Internal resolution", "Dynamic resolution", "Lowest resolution",
                          "Antialiasing",  "FMV filtering", "Language"};
  for (const char* l : labels) EXPECT_NE(settings_label_tooltip(l), nullptr) << l;
  EXPECT_STREQ(settings_label_tooltip("Volume"), "Adjust output volume without changing game speed.");
  EXPECT_EQ(settings_label_tooltip("Rewind"), nullptr);
  EXPECT_EQ(settings_label_tooltip(nullptr), nullptr);
}

// Minimum column: the widest row label, a control and three gaps.
float min_col(const LauncherTheme& th) {
  // 150 is the smallest control width that settings_fit_w returns.
  return float(text_width_px("Affine background smoothing")) + 150 + 3 * th.space_md;
}

TEST_F(SettingsPage, TwoColumnsWithThe240PixelAudioContainer) {
  frames(3);
  // This global is written while the page is drawn, so it says something about this test only
  // after the frames above.
  ASSERT_TRUE(g_settings_two_col);
  ImGuiWindow* l = child("set_l");
  ImGuiWindow* r = child("set_r");
  ASSERT_NE(l, nullptr);
  ASSERT_NE(r, nullptr);
  const float gap = ui_.theme.space_md;
  EXPECT_FLOAT_EQ(r->Pos.y, l->Pos.y);
  // Both columns are equally wide, with one gap between them and a common top edge.
  EXPECT_FLOAT_EQ(r->Pos.x, l->Pos.x + l->Size.x + gap);
  EXPECT_FLOAT_EQ(r->Size.x, l->Size.x);
  EXPECT_FLOAT_EQ(r->Size.y, 240.0f) << "the audio panel is short";
  ImGuiWindow* audio = child("audio");
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(audio->ParentWindow, r);
  EXPECT_FLOAT_EQ(audio->Size.y, 240.0f) << "the panel fills its container";
  ASSERT_NE(child("disp"), nullptr);
  EXPECT_EQ(child("disp")->ParentWindow, l);
  // Nothing follows the two panels on this profile.
  for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
    const std::string name = w->Name;
    const size_t at = name.find("/set_r_");
    // Picks windows whose name has "/set_r_" and no further slash, so panels nested inside the
    // container are passed over. The container's own name ends 7 + 8 characters after the match; a
    // longer one would be another container stacked below it.
    if (w->Active && at != std::string::npos && name.find('/', at + 1) == std::string::npos) {
      EXPECT_EQ(name.size(), at + 7 + 8) << name << " follows the audio panel";
    }
  }
}

TEST_F(SettingsPage, AudioRowsSampleRateThenVolume) {
  frames(3);
  ImGuiWindow* audio = child("audio");
  ASSERT_NE(audio, nullptr);
  const float right = content_right(audio);
  // 140 pixels from the right edge is 10 pixels inside a control of the minimum width 150. The
  // same x therefore meets the sample rate button and the "-" button, and their y values can be
  // compared.
  const float rate_y = find_y(audio, right - 140, id_in(audio, "Sample rate", "44100 Hz"));
  const float minus_y = find_y(audio, right - 140, id_in(audio, "vol", "-"));
  ASSERT_GT(rate_y, 0);
  ASSERT_GT(minus_y, rate_y);
  // The "+" button ends the volume row at the right edge.
  EXPECT_GT(find_y(audio, right - 10, id_in(audio, "vol", "+")), 0);
  // A click on the sample rate steps it.
  click_at(right - 140, rate_y);
  EXPECT_EQ(m_->settings.audio_frequency, 48000);
}

TEST_F(SettingsPage, VolumeStepsClampTo0And100) {
  frames(3);
  ImGuiWindow* audio = child("audio");
  ASSERT_NE(audio, nullptr);
  const float right = content_right(audio);
  // One y serves all the cases below, since "-" and "+" share a row and changing the volume does
  // not move it.
  const float y = find_y(audio, right - 140, id_in(audio, "vol", "-"));
  ASSERT_GT(y, 0);
  // A step is 5: 98 + 5 = 103 is held at 100, 3 - 5 = -2 is held at 0, and 50 moves freely to 55
  // or 45.
  const struct {
    int32_t from;
    float x;  // "+" or "-"
    int32_t to;
  } cases[] = {{98, right - 16, 100}, {3, right - 134, 0}, {50, right - 16, 55}, {50, right - 134, 45}};
  for (const auto& c : cases) {
    m_->settings.volume = c.from;
    click_at(c.x, y);
    EXPECT_EQ(m_->settings.volume, c.to) << c.from;
  }
}

TEST_F(SettingsPage, HoveringVolumeShowsItsTooltip) {
  frames(3);
  ImGuiWindow* audio = child("audio");
  ASSERT_NE(audio, nullptr);
  const float y = find_y(audio, content_right(audio) - 140, id_in(audio, "vol", "-"));
  ASSERT_GT(y, 0);
  const char* tip = "Adjust output volume without changing game speed.";
  // The label starts at the panel's left padding.
  ImGui::GetIO().MousePos = ImVec2(audio->Pos.x + audio->WindowPadding.x + 4, y + 14);
  frames(3);
  // ImGui gives its first tooltip window this fixed name.
  ImGuiWindow* t = ImGui::FindWindowByName("##Tooltip_00");
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->Active);
  // The window's text cannot be read back, so its content width is compared with the width of the
  // expected sentence. Equal widths also show that the text is not wrapped.
  EXPECT_FLOAT_EQ(t->ContentSize.x, ImGui::CalcTextSize(tip).x);
  // Off the label: no tooltip.
  ImGui::GetIO().MousePos = ImVec2(audio->Pos.x + audio->Size.x / 2, y);
  frames(2);
  t = ImGui::FindWindowByName("##Tooltip_00");
  // The tooltip window may remain in ImGui's list after it closes, so an inactive window counts as
  // gone as well.
  EXPECT_TRUE(!t || !t->Active);
}

TEST_F(SettingsPage, TallAudioPanelFollowsItsContent) {
  // One more row makes the panel outgrow the fixed 240 pixel container, and the container then
  // takes the panel's own height.
  m_->has_spu_quality = 1;
  frames(3);
  ASSERT_TRUE(g_settings_two_col);
  ImGuiWindow* r = child("set_r");
  ASSERT_NE(r, nullptr);
  EXPECT_NE(r->Size.y, 240.0f);
  EXPECT_FLOAT_EQ(r->Size.y, child("audio")->Size.y);
}

// This game's page in the whole frame: the audio panel has the sample rate
// and the volume, in that order, and none of the optional rows.
class SettingsPageFrames : public LauncherFrames {
 protected:
  SettingsPageFrames() { m_ = qd2_model(); }
};

TEST_F(SettingsPageFrames, ThisGamesAudioRowsOnly) {
  frame();
  frame();
  const std::string text = frame_text();
  const size_t rate = text.find("Sample rate"), volume = text.find("Volume");
  ASSERT_NE(rate, std::string::npos) << text;
  ASSERT_NE(volume, std::string::npos) << text;
  // Position in the collected text stands for drawing order here, so the sample rate must come
  // first.
  EXPECT_LT(rate, volume);
  for (const char* absent : {"Output device", "High-quality SPU", "Enable MSU-1 music", "LOCALIZATION", "Language",
                             "Audio Buffer", "Applies at next game start.", "Changes are saved"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent;
}

TEST_F(SettingsPage, PageOneOfTheFrameDrawsIt) {
  DesktopPickers none;  // the dashboard's game panel sees no desktop picker
  // draw_ui is called between a bare NewFrame and EndFrame, not through ui_.frame, because that
  // helper supplies a window for the page to draw into and here the whole frame is under test.
  ImGui::NewFrame();
  draw_ui(m_.get(), &ui_.theme, 1100);
  ImGui::EndFrame();
  ImGui::NewFrame();
  draw_ui(m_.get(), &ui_.theme, 1100);
  ImGui::EndFrame();
  EXPECT_NE(child("set_l"), nullptr);
  EXPECT_NE(child("audio"), nullptr);
  m_->view = 0;
  ImGui::NewFrame();
  draw_ui(m_.get(), &ui_.theme, 1100);
  ImGui::EndFrame();
  // One frame on another view is enough: child() ignores windows that were not active in the last
  // frame.
  EXPECT_EQ(child("audio"), nullptr);
}

// A display whose content width gives (avail - gap) / 2 = the minimum column
// plus `extra`.
ImVec2 display_at(float extra) {
  LauncherTheme th{};
  launcher_theme_fill(LauncherPalette::Duravur, &th);
  ImGui::CreateContext();
  // Keeps ImGui from reading or writing its settings file.
  ImGui::GetIO().IniFilename = nullptr;
  launcher_fonts_build(th, 1.0f, nullptr, nullptr, nullptr, nullptr);
  unsigned char* px = nullptr;
  int w = 0, h = 0;
  // Asking for the pixels builds the font atlas, which NewFrame requires when no renderer backend
  // does it. The pixels themselves are not used.
  ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&px, &w, &h);
  ImGui::GetIO().DisplaySize = ImVec2(100, 100);
  // Text can be measured only with a current font, which NewFrame sets.
  ImGui::NewFrame();
  const float col = min_col(th);
  const float pad = ImGui::GetStyle().WindowPadding.x;
  ImGui::EndFrame();
  ImGui::DestroyContext();
  // Solves the column formula for the display width: two columns, the gap between them and the
  // window padding on both sides. An extra of 0 lands exactly on the minimum, while -1 makes the
  // display 2 pixels narrower and each column 1 pixel too small.
  return ImVec2(2 * (col + extra) + th.space_md + 2 * pad, 900);
}

class SettingsPageAtMinimum : public SettingsPage {
 protected:
  SettingsPageAtMinimum() : SettingsPage(display_at(0)) {}
};
class SettingsPageBelowMinimum : public SettingsPage {
 protected:
  SettingsPageBelowMinimum() : SettingsPage(display_at(-1)) {}
};

TEST_F(SettingsPageAtMinimum, TwoColumns) {
  frames(3);
  // The minimum itself still counts as wide enough for two columns.
  EXPECT_TRUE(g_settings_two_col);
  ASSERT_NE(child("set_r"), nullptr);
  EXPECT_FLOAT_EQ(child("set_r")->Size.y, 240.0f);
  EXPECT_FLOAT_EQ(child("set_r")->Size.x, min_col(ui_.theme));
}

TEST_F(SettingsPageBelowMinimum, OneColumnAudioUnderVideo) {
  frames(3);
  // One pixel less per column is enough to switch. The audio container then sits under the video
  // one at the same x and width, with its height taken from the content in place of the fixed 240.
  EXPECT_FALSE(g_settings_two_col);
  ImGuiWindow* l = child("set_l");
  ImGuiWindow* r = child("set_r");
  ASSERT_NE(l, nullptr);
  ASSERT_NE(r, nullptr);
  EXPECT_FLOAT_EQ(r->Pos.x, l->Pos.x);
  EXPECT_FLOAT_EQ(r->Pos.y, l->Pos.y + l->Size.y + ui_.theme.space_md);
  EXPECT_FLOAT_EQ(r->Size.x, l->Size.x);
  EXPECT_NE(r->Size.y, 240.0f) << "content-fitted";
  EXPECT_FLOAT_EQ(r->Size.y, child("audio")->Size.y);
}

// A window at its narrowest, in the launcher's own style (its paddings decide
// what fits): the volume's two buttons, under the value on a line of its own,
// stay inside the panel and step it as in a wide one.
class SettingsPageNarrowest : public SettingsPage {
 protected:
  // The base constructor has to run first, because GetStyle needs an existing ImGui context.
  SettingsPageNarrowest() : SettingsPage(ImVec2(200, 1400)) { launcher_style_from_theme(ui_.theme, &ImGui::GetStyle()); }
  // A point of window w over the item `id`, found on a grid; (-1, -1) when
  // the item is nowhere in the window.
  ImVec2 point_over(ImGuiWindow* w, ImGuiID id) {
    // Both loops test found.y, so the first hit ends the whole scan and not just the current line.
    // A grid is needed because the buttons' x is not known in this layout.
    ImVec2 found(-1, -1);
    for (float y = w->Pos.y + 1; y < w->Pos.y + w->Size.y && found.y < 0; y += 4)
      for (float x = w->Pos.x + 1; x < w->Pos.x + w->Size.x && found.y < 0; x += 6) {
        ImGui::GetIO().MousePos = ImVec2(x, y);
        frame();
        if (ImGui::GetCurrentContext()->HoveredId == id) found = ImVec2(x, y);
      }
    ImGui::GetIO().MousePos = ImVec2(-1, -1);
    frame();
    return found;
  }
};

TEST_F(SettingsPageNarrowest, VolumeButtonsStayInThePanelAndStepIt) {
  frames(3);
  ImGuiWindow* audio = child("audio");
  ASSERT_NE(audio, nullptr);
  // Both points are taken before any click and stay valid, as stepping the volume does not move
  // the buttons.
  const ImVec2 minus = point_over(audio, id_in(audio, "vol", "-"));
  const ImVec2 plus = point_over(audio, id_in(audio, "vol", "+"));
  ASSERT_GT(minus.y, 0) << "the \"-\" is in the panel";
  ASSERT_GT(plus.y, 0) << "the \"+\" is in the panel";
  const struct {
    int32_t from;
    ImVec2 at;
    int32_t to;
  } cases[] = {{50, minus, 45}, {50, plus, 55}, {3, minus, 0}, {98, plus, 100}};
  for (const auto& c : cases) {
    m_->settings.volume = c.from;
    click_at(c.at.x, c.at.y);
    EXPECT_EQ(m_->settings.volume, c.to) << c.from << " at " << c.at.x << "," << c.at.y;
  }
}

TEST_F(SettingsPage, PsxStacksHotkeysUnderAudioOthersDrawItLast) {
  // psx: hotkeys joins the right stack in its own container (input and
  // system are not available in this program); gba: nothing stacks.
  const struct {
    const SystemProfile* profile;
    bool stacked;
  } cases[] = {{&kSystemProfilePsx, true}, {&kSystemProfileGba, false}, {&kSystemProfileSnes, false}};
  for (const auto& c : cases) {
    m_->profile = c.profile;
    // The profile changes on a live page, so several frames are drawn for the containers to appear
    // or vanish and settle in size.
    frames(4);
    ImGuiWindow* r = child("set_r");
    ASSERT_NE(r, nullptr) << c.profile->id;
    ImGuiWindow* hk = child("set_r_hotkeys");
    // Windows of an earlier profile do not disturb this check, since child() returns active ones
    // only.
    EXPECT_EQ(hk != nullptr, c.stacked) << c.profile->id;
    if (hk) {
      EXPECT_FLOAT_EQ(hk->Pos.x, r->Pos.x);
      EXPECT_FLOAT_EQ(hk->Pos.y, r->Pos.y + r->Size.y + ui_.theme.space_md);
      EXPECT_FLOAT_EQ(hk->Size.x, r->Size.x);
    }
    EXPECT_EQ(child("set_r_input"), nullptr);
    EXPECT_EQ(child("set_r_system"), nullptr);
  }
}

TEST_F(SettingsPage, SettingsFileNoteComesFirst) {
  frames(3);
  const float top = child("set_l")->Pos.y;
  m_->settings_file_supported = 1;
  frames(3);
  // The note takes up more than one line of text above the columns, so the left column must have
  // moved down by more than that.
  EXPECT_GT(child("set_l")->Pos.y, top + ImGui::GetTextLineHeight());
}

// Every capability of the all-capabilities configuration that the audio
// panel reads, on a given profile.
void all_capabilities(LauncherModel* m, const SystemProfile* profile) {
  m->profile = profile;
  m->has_spu_quality = 1;
  m->has_msu1 = 1;
}

TEST_F(SettingsPage, FixedSampleRateProfilesHaveNoSampleRateRow) {
  const struct {
    const SystemProfile* profile;
    bool row;
  } cases[] = {{&kSystemProfilePsx, false}, {&kSystemProfileNes, false}, {&kSystemProfileDuravur, true}};
  for (const auto& c : cases) {
    all_capabilities(m_.get(), c.profile);
    frames(3);
    ImGuiWindow* audio = child("audio");
    ASSERT_NE(audio, nullptr);
    // The whole column of controls is collected, since a missing sample rate row can be shown only
    // by looking everywhere. The rate is never clicked here, so "44100 Hz" remains the right label
    // in all three cases.
    const std::set<ImGuiID> ids = ids_along(audio, content_right(audio) - 140);
    EXPECT_EQ(ids.count(id_in(audio, "Sample rate", "44100 Hz")), c.row ? 1u : 0u) << c.profile->id;
    EXPECT_EQ(ids.count(id_in(audio, "vol", "-")), 1u) << c.profile->id << ": volume keeps its 150 px control";
  }
}

TEST_F(SettingsPage, LongDeviceNameIsStoredCutTo127) {
  const std::string longname(200, 'd');
  // The model holds pointers to the list and the names and is destroyed after the test body ends,
  // so both are static to outlive it.
  static std::string s_name;
  s_name = longname;
  static const char* devices[2];
  devices[0] = "Speakers";
  devices[1] = s_name.c_str();
  all_capabilities(m_.get(), &kSystemProfilePsx);
  m_->audio_devices = devices;
  m_->audio_device_count = 2;
  frames(3);
  ImGuiWindow* audio = child("audio");
  ASSERT_NE(audio, nullptr);
  const float x = audio->Pos.x + audio->Size.x / 2;
  // The combo's id is hashed straight from the window, without a scope between them, so id_in does
  // not fit here.
  const float y = find_y(audio, x, ImHashStr("##audiodev", 0, audio->ID));
  ASSERT_GT(y, 0);
  click_at(x, y);
  // ImGui gives a combo popup at the first nesting level this fixed name.
  ImGuiWindow* popup = ImGui::FindWindowByName("##Combo_00");
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(popup->Active);
  // An entry's id is the popup's id, then the entry's index pushed as an int, then its text. Index
  // 1 is the long name.
  int index = 1;
  const ImGuiID item = ImHashStr(s_name.c_str(), 0, ImHashData(&index, sizeof index, popup->ID));
  const float iy = find_y(popup, popup->Pos.x + 20, item);
  ASSERT_GT(iy, 0);
  click_at(popup->Pos.x + 20, iy);
  EXPECT_EQ(std::string(m_->settings.audio_device), longname.substr(0, 127));
}

// A provider offering the low-latency audio feature with its buffer option.
struct BufferProvider {
  VantorLauncherCModFeature feature{};
  VantorLauncherCModOption option{};
  int set_result = 0;
  int sets = 0;
  std::string last_value;
  VantorLauncherCModProvider table{};

  BufferProvider() {
    std::snprintf(feature.package_id, sizeof feature.package_id, "%s", "psx.audio.low-latency");
    std::snprintf(feature.id, sizeof feature.id, "%s", "low-latency-audio");
    feature.enabled = 1;
    std::snprintf(option.id, sizeof option.id, "%s", "target_ms");
    std::snprintf(option.value, sizeof option.value, "%s", "70");
    option.kind = kModOptionInteger;
    option.min = 20, option.max = 180, option.step = 5;
    table.user_data = this;
    table.feature_count = [](void*) { return 2; };
    table.feature_get = [](void* ud, int i, VantorLauncherCModFeature* out) {
      auto* p = static_cast<BufferProvider*>(ud);
      *out = p->feature;
      // Feature 0 gets a different id, so the page has to search for the feature by id and cannot
      // simply take the first.
      if (i == 0) std::snprintf(out->id, sizeof out->id, "%s", "other-feature");
      return 1;
    };
    table.option_get = [](void* ud, const char*, const char*, int i, VantorLauncherCModOption* out) {
      // 0 marks the end of the list: there is one option, at index 0.
      if (i > 0) return 0;
      *out = static_cast<BufferProvider*>(ud)->option;
      return 1;
    };
    // Checks that the row addresses exactly this package, feature and option, then records the
    // value. It returns set_result, where 0, the default, is a refusal and 1 an acceptance.
    table.feature_set = [](void* ud, const char* package, const char* feature, const char* option, const char* value) {
      auto* p = static_cast<BufferProvider*>(ud);
      EXPECT_STREQ(package, "psx.audio.low-latency");
      EXPECT_STREQ(feature, "low-latency-audio");
      EXPECT_STREQ(option, "target_ms");
      ++p->sets;
      p->last_value = value;
      return p->set_result;
    };
    table.last_error = [](void*) { return "Audio buffer refused."; };
  }
};

TEST_F(SettingsPage, AudioBufferRowGreysOutAndReportsARefusal) {
  const struct {
    const char* name;
    std::function<void(LauncherModel&, BufferProvider&)> set;
    bool editable;
  } cases[] = {
      {"refused set", [](LauncherModel&, BufferProvider&) {}, true},
      {"accepted set", [](LauncherModel&, BufferProvider& p) { p.set_result = 1; }, true},
      {"job running", [](LauncherModel& m, BufferProvider&) { m.job_running = 1; }, false},
      {"disc hand-off", [](LauncherModel& m, BufferProvider&) { m.disc_handoff = 1; }, false},
      {"feature off", [](LauncherModel&, BufferProvider& p) { p.feature.enabled = 0; }, false},
      {"read-only option", [](LauncherModel&, BufferProvider& p) { p.option.disabled = 1; }, false},
      {"disc profile without a verified disc",
       [](LauncherModel& m, BufferProvider&) { all_capabilities(&m, &kSystemProfilePsx); }, false},
      {"disc profile with a verified disc",
       [](LauncherModel& m, BufferProvider&) {
         all_capabilities(&m, &kSystemProfilePsx);
         // Together with the case above this shows that a disc profile unlocks the row once a disc
         // is selected, has its verdict and has a path.
         m.rom_selected = 1, m.disc_verdict = 1;
         std::snprintf(m.rom_path, sizeof m.rom_path, "%s", "/discs/game.cue");
       },
       true},
      {"locked feature in locked mode",
       [](LauncherModel&, BufferProvider& p) { p.feature.locked = 1, p.table.locked_mode = 1; }, false},
      {"locked feature outside locked mode",
       [](LauncherModel&, BufferProvider& p) { p.feature.locked = 1; }, true},
      {"no set slot", [](LauncherModel&, BufferProvider& p) { p.table.feature_set = nullptr; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new model for each case, so that flags such as job_running or an earlier status text do
    // not carry over.
    m_ = qd2_model();
    BufferProvider p;
    m_->mod_provider = &p.table;
    c.set(*m_, p);
    frames(3);
    ImGuiWindow* audio = child("audio");
    ASSERT_NE(audio, nullptr);
    // Click down the slider's left end until a set arrives.
    const float x = content_right(audio) - 145;
    // The loop clicks whatever lies on this line, other rows included, which does no harm because
    // only the provider's sets are counted. For a row that is greyed out it runs through the full
    // height.
    for (float y = audio->Pos.y + 1; y < audio->Pos.y + audio->Size.y && p.sets == 0; y += 3) click_at(x, y);
    if (!c.editable) {
      EXPECT_EQ(p.sets, 0);
      EXPECT_STREQ(m_->mod_status, "");
      continue;
    }
    ASSERT_GT(p.sets, 0);
    const int v = std::atoi(p.last_value.c_str());
    // A click at the left end must lower the value from 70, stay at or above the minimum of 20 and
    // land on a step of 5.
    EXPECT_TRUE(v >= 20 && v < 70 && v % 5 == 0) << p.last_value;
    EXPECT_STREQ(m_->mod_status, p.set_result ? "" : "Audio buffer refused.");
  }
}

// The whole path: the entry builds this game's page, a click on "+" and on
// the sample rate edits the working copy, and the entry hands both back to
// the runner.
VantorLauncherHostSettings s_runner_settings;

// Takes the place of opening a window: it records the requested size and reports success, so the
// entry goes on without a display.
bool open_no_window(LauncherPlatform* p, const char*, int w, int h) {
  p->logical_width = w;
  p->logical_height = h;
  return true;
}

// Takes the place of the launcher's frame loop. It gets the entry's own model, draws the page
// headlessly, finds the two controls and clicks them, then returns so that the entry can finish.
int page_loop(LauncherPlatform*, LauncherModel* m, const LauncherTheme*) {
  HeadlessImGui ui(ImVec2(1100, 760));
  auto draw = [&] {
    ImGui::NewFrame();
    draw_ui(m, &ui.theme, 1100);
    ImGui::EndFrame();
  };
  launcher_model_set_view(m, LauncherView::settings);
  for (int i = 0; i < 4; ++i) draw();
  ImGuiWindow* audio = nullptr;
  for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
    if (w->Active && std::string(w->Name).find("/audio_") != std::string::npos) audio = w;
  EXPECT_NE(audio, nullptr);
  // A fatal gtest assertion works only in functions returning void, so the null case has to leave
  // by hand.
  if (!audio) return 2;
  const float right = audio->Pos.x + audio->WindowPadding.x + audio->ContentRegionRect.GetWidth();
  const ImGuiID rate = ImHashStr("44100 Hz", 0, ImHashStr("Sample rate", 0, audio->ID));
  const ImGuiID plus = ImHashStr("+", 0, ImHashStr("vol", 0, audio->ID));
  float rate_y = -1, plus_y = -1;
  // One sweep looks for both controls, at two x positions per line, and keeps the first hit of
  // each. Both are found before either click, since stepping the rate changes that button's id.
  for (float y = audio->Pos.y + 1; y < audio->Pos.y + audio->Size.y; y += 2) {
    ImGui::GetIO().MousePos = ImVec2(right - 140, y);
    draw();
    if (rate_y < 0 && ImGui::GetCurrentContext()->HoveredId == rate) rate_y = y;
    ImGui::GetIO().MousePos = ImVec2(right - 16, y);
    draw();
    if (plus_y < 0 && ImGui::GetCurrentContext()->HoveredId == plus) plus_y = y;
  }
  EXPECT_GT(rate_y, 0);
  EXPECT_GT(plus_y, 0);
  headless_click(draw, right - 140, rate_y);
  headless_click(draw, right - 16, plus_y);
  m->action = 2;
  return 2;
}

TEST(SettingsPageEntry, EditsReachTheRunner) {
  SidecarFolders folders;
  s_runner_settings = VantorLauncherHostSettings{};
  // Not edited on the page, so this value shows that untouched settings survive the trip through
  // the entry and back.
  s_runner_settings.window_scale = 3;
  s_runner_settings.frequency = 44100;
  s_runner_settings.volume = 80;
  s_runner_settings.rewind_depth = 100;
  s_runner_settings.rewind_interval = 15;
  g_launcher_host = VantorLauncherHost{};
  g_launcher_host.settings_get = [](VantorLauncherHostSettings* out) { *out = s_runner_settings; };
  g_launcher_host.settings_put = [](const VantorLauncherHostSettings* in) { s_runner_settings = *in; };
  g_launcher_host.save_settings = [](const char*) { return 1; };
  g_launcher_host.title = "Quasar Drift 2";
  const LauncherEntrySeams seams{open_no_window, page_loop, nullptr};
  launcher_entry_set_seams_for_test(&seams);
  char rom[600] = {};
  const char* out = nullptr;
  run_vantor_launcher("Quasar Drift 2", rom, &out, "settings.ini", "rom-QD2.cfg");
  // The seams are a local object and the host is global, so both are reset before later tests can
  // run with them.
  launcher_entry_set_seams_for_test(nullptr);
  g_launcher_host = VantorLauncherHost{};
  // One click on each control: the rate steps from 44100 to 48000 and the volume from 80 to 85.
  EXPECT_EQ(s_runner_settings.frequency, 48000);
  EXPECT_EQ(s_runner_settings.volume, 85);
  EXPECT_EQ(s_runner_settings.window_scale, 3);
}

}  // namespace
