// The view toolkit, fonts and backdrop, drawn in headless Dear ImGui frames.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "launcher/views/fonts_backdrop.h"
#include "launcher/views/imgui_compat.h"
#include "launcher/views/toolkit.h"

#include <imgui_internal.h>

namespace {

// A context with a built atlas, inside one window of a 1280 x 720 frame.
class HeadlessFrame : public ::testing::Test {
 protected:
  // The order matters: the theme is filled before the fonts are built from it, the atlas is built
  // before NewFrame, and a window is open before a test body draws or measures anything.
  void SetUp() override {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Keeps Dear ImGui from loading or saving a settings file, so window state cannot carry over
    // between runs.
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1280, 720);
    io.DeltaTime = 1.0f / 60.0f;
    launcher_theme_fill(LauncherPalette::Duravur, &theme_);
    // Points at a member of the fixture, which is why TearDown sets it back to null before the
    // fixture goes away.
    g_th = &theme_;
    build_fonts(1.0f);
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(1280, 720));
    ImGui::Begin("frame", nullptr, ImGuiWindowFlags_NoDecoration);
  }
  // Closes the window and frame that SetUp opened. A test that ends them early must begin new ones
  // before it returns, or End and EndFrame here have nothing to match.
  void TearDown() override {
    ImGui::End();
    ImGui::EndFrame();
    ImGui::DestroyContext();
    g_th = nullptr;
  }
  // Call it only outside a frame, because Dear ImGui locks the atlas between NewFrame and
  // EndFrame. Asking for the pixels makes the atlas build; the pixels stay owned by it, so nothing
  // is freed here.
  void build_fonts(float scale) {
    launcher_fonts_build(theme_, scale, nullptr, nullptr, nullptr, nullptr);
    unsigned char* px = nullptr;
    int w = 0, h = 0;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&px, &w, &h);
  }
  LauncherTheme theme_{};
};

TEST_F(HeadlessFrame, ElideLeftKeepsTheTail) {
  char out[700];
  // Text that fits comes back unchanged. With too little room for any character, the ellipsis is
  // returned alone, even if it is itself wider than the room.
  elide_left("short", 1000.0f, out, sizeof out);
  EXPECT_STREQ(out, "short");
  elide_left("W", 1.0f, out, sizeof out);
  EXPECT_STREQ(out, "\xE2\x80\xA6");
  elide_left("a long text", 0.5f, out, sizeof out);
  EXPECT_STREQ(out, "\xE2\x80\xA6");

  std::string path = "/home/user/";
  while (path.size() < 600 - 20) path += "dir/";
  path += "quasar-drift-2.bin";
  // Directories are added until the path has 583 bytes; the 18-byte file name makes 601, and this
  // cuts it to exactly 600, so the tail ends in ".bi".
  path.resize(600, 'x');
  const std::string tail = path.substr(path.rfind('/') + 1);
  // The room is the exact width of ellipsis plus file name, so keeping even the slash before the
  // name would overflow it.
  const float room = float(text_width_px(("\xE2\x80\xA6" + tail).c_str()));
  elide_left(path.c_str(), room, out, sizeof out);
  EXPECT_EQ(std::string(out), "\xE2\x80\xA6" + tail);
  EXPECT_LE(float(text_width_px(out)), room);

  // Room for a 400-byte tail: the tail comes back whole, not a slice of the middle.
  const std::string long_tail = path.substr(200);
  const float wide = float(text_width_px(("\xE2\x80\xA6" + long_tail).c_str()));
  elide_left(path.c_str(), wide, out, sizeof out);
  EXPECT_EQ(std::string(out), "\xE2\x80\xA6" + long_tail);

  // The width is ample here, so only the buffer limits the result: seven characters and the
  // terminator, kept from the front and without an ellipsis.
  char small[8];
  elide_left("abcdefghijkl", 1000.0f, small, sizeof small);
  EXPECT_STREQ(small, "abcdefg");  // bounded by the buffer
}

TEST_F(HeadlessFrame, ImageFitKeepsTheAspect) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const int before = dl->VtxBuffer.Size;
  // The box allows a scale of 240/300 = 0.8 across and 20/100 = 0.2 down; the smaller one wins and
  // gives 60 x 20.
  image_fit(LauncherTexture{7, 300, 100}, 240.0f, 20.0f);
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  EXPECT_FLOAT_EQ(b.x - a.x, 60.0f);
  EXPECT_FLOAT_EQ(b.y - a.y, 20.0f);
  EXPECT_GT(dl->VtxBuffer.Size, before);
  EXPECT_EQ(a.x, start.x);

  const int drawn = dl->VtxBuffer.Size;
  // A texture with zero height has no aspect to keep: the full box is still reserved, so the
  // layout holds, but no vertices are added.
  image_fit(LauncherTexture{7, 300, 0}, 240.0f, 20.0f);
  EXPECT_FLOAT_EQ(ImGui::GetItemRectSize().x, 240.0f);
  EXPECT_FLOAT_EQ(ImGui::GetItemRectSize().y, 20.0f);
  EXPECT_EQ(dl->VtxBuffer.Size, drawn);
}

TEST_F(HeadlessFrame, StateMarkAndEyebrowReserveTheirItems) {
  const float fs = ImGui::GetFontSize();
  state_mark(true, theme_);
  EXPECT_FLOAT_EQ(ImGui::GetItemRectSize().x, fs);
  EXPECT_FLOAT_EQ(ImGui::GetItemRectSize().y, fs);
  eyebrow_tracked("");
  EXPECT_FLOAT_EQ(ImGui::GetItemRectSize().x, 10.0f);  // the indent alone
  EXPECT_FLOAT_EQ(ImGui::GetItemRectSize().y, fs);
  // Each letter is followed by 2.2 of tracking, the last one included, hence two gaps for two
  // letters.
  eyebrow_tracked("AB");
  EXPECT_FLOAT_EQ(ImGui::GetItemRectSize().x,
                  10.0f + float(text_width_px("A")) + float(text_width_px("B")) + 2 * 2.2f);
  // The caller's value only grows: measuring the narrower "A" after "AB" leaves it alone, so one
  // variable can run over a series of labels.
  float widest = 0.0f;
  settings_measure_label("AB", &widest);
  EXPECT_EQ(widest, float(text_width_px("AB")));
  settings_measure_label("A", &widest);
  EXPECT_EQ(widest, float(text_width_px("AB")));
}

TEST(LauncherAsset, PathsBesideTheProgram) {
  // Relative names are joined to this base, and backslashes become slashes. A leading slash or a
  // drive letter marks a path as absolute, and the base is then left out.
  asset_set_base_for_test("/opt/game/");
  EXPECT_EQ(asset("assets/fonts/a.ttf"), "/opt/game/assets/fonts/a.ttf");
  EXPECT_EQ(asset("/x"), "/x");
  EXPECT_EQ(asset("C:\\a\\b"), "C:/a/b");
  EXPECT_EQ(asset("c:/a"), "c:/a");
  EXPECT_EQ(asset(nullptr), "/opt/game/");
  asset_set_base_for_test("D:\\games");
  EXPECT_EQ(asset("assets\\img\\x.png"), "D:/games/assets/img/x.png");
  // The base outlives the test, so it is set back to null at the end; a relative name must still
  // give some path then.
  asset_set_base_for_test(nullptr);
  EXPECT_FALSE(asset("x").empty());
}

TEST_F(HeadlessFrame, FontDensityFollowsTheScale) {
  // The fonts can only be rebuilt outside a frame, so the one from SetUp is closed first.
  ImGui::End();
  ImGui::EndFrame();
  for (const float scale : {0.0f, -1.0f, 1.0f, 2.0f}) {
    build_fonts(scale);
    // Zero and negative scales count as 1. At scale 2 the font is baked at twice the theme size
    // and shown at a global scale of 0.5, which cancels out.
    const float d = scale > 0.0f ? scale : 1.0f;
    ImFont* f = ImGui::GetIO().Fonts->Fonts[0];
    EXPECT_FLOAT_EQ(f->FontSize, theme_.font_size * d) << scale;
    EXPECT_FLOAT_EQ(ImGui::GetIO().FontGlobalScale, 1.0f / d) << scale;
  }
  ImGui::NewFrame();
  ImGui::Begin("frame");
  EXPECT_FLOAT_EQ(ImGui::GetFontSize(), theme_.font_size);  // layout unchanged at density 2
}

// Stands in for the emoji renderer with an opaque white picture, 20 wide and 4 less than px high,
// so a size of 18 gives 20 x 14.
bool fake_render(const char*, size_t, int px, int* w, int* h, std::vector<uint8_t>* rgba) {
  *w = 20;
  *h = px - 4;
  rgba->assign(size_t(*w) * size_t(*h) * 4, 0xFF);
  return true;
}

TEST_F(HeadlessFrame, EmojiPicturesBecomeGlyphs) {
  // The advance is one more than the width of 20, and the picture is centred in the line: (18 -
  // 14) / 2 = 2, or 0 when it fills all 18.
  EXPECT_FLOAT_EQ(emoji_glyph_metrics(20, 14, 18.0f).advance, 21.0f);
  EXPECT_FLOAT_EQ(emoji_glyph_metrics(20, 14, 18.0f).offset_y, 2.0f);
  EXPECT_FLOAT_EQ(emoji_glyph_metrics(20, 18, 18.0f).offset_y, 0.0f);

  ImGui::End();
  ImGui::EndFrame();
  g_emoji_render = fake_render;
  g_emoji_px = 0;
  // Two sprites, of which only the first gets a sequence, so the build has one to render and one
  // to pass over.
  g_emoji_sprites.assign(2, LauncherEmojiSprite{});
  g_emoji_sprites[0].sequence = "\xF0\x9F\x98\x80";
  g_emoji_atlas_dirty = true;
  build_fonts(1.0f);
  EXPECT_FALSE(g_emoji_atlas_dirty);
  EXPECT_TRUE(g_emoji_sprites[0].rendered);
  EXPECT_FALSE(g_emoji_sprites[1].rendered);  // empty sequence
  EXPECT_EQ(g_emoji_sprites[0].codepoint, 0xE000u);
  // Only the rendered sprite counts: 20 x 14 pixels of 4 bytes, 1120 in all.
  EXPECT_EQ(g_emoji_sprite_bytes, 20u * 14u * 4u);
  const ImFontGlyph* glyph = ImGui::GetIO().Fonts->Fonts[0]->FindGlyphNoFallback(ImWchar(0xE000));
  ASSERT_NE(glyph, nullptr);
  EXPECT_FLOAT_EQ(glyph->AdvanceX, 21.0f);
  EXPECT_FLOAT_EQ(glyph->Y1 - glyph->Y0, 14.0f);
  // These globals outlive the fixture, so they are cleared before later tests build their fonts.
  g_emoji_render = nullptr;
  g_emoji_sprites.clear();
  g_emoji_px = 0;
  ImGui::NewFrame();
  ImGui::Begin("frame");
}

TEST_F(HeadlessFrame, BackdropScanlines) {
  ImDrawList* fg = ImGui::GetForegroundDrawList();
  ImDrawList* bg = ImGui::GetBackgroundDrawList();
  const int fg_before = fg->VtxBuffer.Size, bg_before = bg->VtxBuffer.Size;
  draw_crt_background(ImVec2(0, 0), ImVec2(800, 600));
  EXPECT_EQ(bg->VtxBuffer.Size - bg_before, 3 * 4);  // two gradients and the glow
  // 600 pixels of height give 200 quads of 4 vertices, one scanline every 3 pixels.
  EXPECT_EQ(fg->VtxBuffer.Size - fg_before, 200 * 4);  // one quad per scanline
  // The draw call takes no theme; the change reaches it through g_th, which points at theme_.
  theme_.crt_scanlines = 0;
  const int fg_mid = fg->VtxBuffer.Size;
  draw_crt_background(ImVec2(0, 0), ImVec2(800, 600));
  EXPECT_EQ(fg->VtxBuffer.Size, fg_mid);
}

TEST_F(HeadlessFrame, StyleComesFromTheTheme) {
  ImGuiStyle s;
  launcher_style_from_theme(theme_, &s);
  EXPECT_FLOAT_EQ(s.WindowPadding.x, 24.0f);
  EXPECT_FLOAT_EQ(s.FramePadding.x, 16.0f);
  EXPECT_FLOAT_EQ(s.ItemSpacing.y, 8.0f);
  EXPECT_FLOAT_EQ(s.FrameRounding, 6.0f);
  EXPECT_FLOAT_EQ(s.Colors[ImGuiCol_CheckMark].z, theme_.highlight.b);
  EXPECT_FLOAT_EQ(s.Colors[imcompat::kColNavCursor].y, theme_.focus.g);
  EXPECT_FLOAT_EQ(s.Colors[ImGuiCol_ChildBg].x, theme_.bg_panel.r);
}

}  // namespace

namespace {

// Two frames of a region fitted to its content (child flag 32).
TEST(LauncherContainer, TransparentAndFittedToItsContent) {
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = ImVec2(800, 600);
  io.DeltaTime = 1.0f / 60.0f;
  unsigned char* px = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&px, &w, &h);
  // Two frames are needed because Dear ImGui sizes an auto-resizing child from the content it
  // measured the frame before.
  float heights[2] = {};
  for (float& height : heights) {
    ImGui::NewFrame();
    ImGui::Begin("frame");
    const int colours = ImGui::GetCurrentContext()->ColorStack.Size;
    begin_container("box", ImVec2(200, 300), imcompat::kChildAutoResizeY, 0);
    EXPECT_EQ(ImGui::GetStyle().Colors[ImGuiCol_ChildBg].w, 0.0f);
    ImGui::Dummy(ImVec2(50, 40));
    imcompat::EndChild();
    // begin_container leaves a style colour pushed, so the caller pops it after EndChild; the
    // stack size taken before the call shows the two balance.
    ImGui::PopStyleColor();
    EXPECT_EQ(ImGui::GetCurrentContext()->ColorStack.Size, colours);
    // After EndChild the region is the parent's last item, so this reads the height of the region
    // and not of the dummy inside it.
    height = ImGui::GetItemRectSize().y;
    ImGui::End();
    ImGui::EndFrame();
  }
  EXPECT_FLOAT_EQ(heights[0], 300.0f);  // first frame: the size given
  EXPECT_FLOAT_EQ(heights[1], 40.0f);  // a region without a border has no padding
  ImGui::DestroyContext();
}

}  // namespace
