// The netplay views' groundwork: the emoji text encoding and its pictures,
// the moderation list with its file, menu and hand-over, and the chat panel,
// against a scripted netplay table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "drawn_text.h"
#include "fake_netplay.h"
#include "headless_imgui.h"
#include "launcher/netplay/chat_panel.h"
#include "launcher/netplay/emoji_render.h"
#include "launcher/netplay/emoji_text.h"
#include "launcher/netplay/moderation_menu.h"
#include "launcher/shell/launcher_model.h"
#include "launcher/shell/platform_assets.h"
#include "launcher/views/fonts_backdrop.h"
#include "launcher_test_util.h"
#include "support/unreadable_file.h"

namespace {

// The cases share process-wide state: the sprite list and its lookup, the emoji size and renderer
// hook, the flag sheet and the moderation list, so the fixtures reset what their cases touch.
// Emoji cases go through emoji_display, which swaps a sequence for one character from U+E000
// upward, numbered by its place in g_emoji_sprites, and emoji_restore, which turns it back.
// Moderation cases change the list with vantor_moderation_set and compare the file after it; the
// chat fixture builds on theirs because hidden authors come from the same list. Drawing cases run
// headless ImGui frames and read the drawn text, while FakeNetplay records the calls that reach
// it.
std::string sprite_char(int n) { return u8(0xE000u + uint32_t(n)); }

// Every sequence renders as a 2 x 2 picture, except those listed as failing.
std::vector<std::string> s_failing;
// Lets the text cases run without a font. A sequence is refused only on an exact match with an
// entry of s_failing, before any output is written; otherwise 2 x 2 pixels of 4 bytes give the 16
// bytes assigned.
bool fake_render(const char* seq, size_t len, int px, int* w, int* h, std::vector<uint8_t>* rgba) {
  for (const std::string& f : s_failing)
    if (f == std::string(seq, len)) return false;
  *w = *h = 2;
  rgba->assign(16, 0xFF);
  (void)px;
  return true;
}

// The list, its lookup and the byte count describe the same sprites and have to be cleared
// together. The size goes to 0 as well, which turns conversion off, so a case that wants pictures
// must set g_emoji_px after this call.
void forget_sprites() {
  g_emoji_sprites.clear();
  g_emoji_lookup.clear();
  g_emoji_sprite_bytes = 0;
  g_emoji_px = 0;
  g_emoji_atlas_dirty = false;
}

class EmojiText : public ::testing::Test {
 protected:
  void SetUp() override {
    forget_sprites();
    // Kept so that TearDown can put back whatever renderer was installed before the case.
    saved_ = g_emoji_render;
    g_emoji_render = fake_render;
    // Has to follow forget_sprites, which sets the size to 0.
    g_emoji_px = 16;
    s_failing.clear();
  }
  void TearDown() override {
    forget_sprites();
    g_emoji_render = saved_;
  }
  // The result is read as a C string, so size includes the terminator: a size of 4 leaves three
  // bytes for text.
  static std::string display(const std::string& text, size_t size = 256) {
    std::vector<char> out(size);
    emoji_display(text.c_str(), out.data(), size);
    return out.data();
  }
  LauncherEmojiRenderFn saved_ = nullptr;
};

// scan_element gives the byte length of the emoji at the start of the text, or 0 if the text does
// not open with one.
TEST_F(EmojiText, ElementsAndTheirLengths) {
  const std::string rI = u8(0x1F1FA), rS = u8(0x1F1F8), rE = u8(0x1F1EA);
  const std::string black_flag = u8(0x1F3F4), tag_g = u8(0xE0067), cancel = u8(0xE007F);
  // Lengths count UTF-8 bytes: "#" is 1 and U+20E3 is 3, hence 4 for the keycap, and the selector
  // adds 3 more for 7. Regional indicators take 4 each, so a pair is 8. An unclosed tag run falls
  // back to the 4 bytes of the flag alone.
  struct Case {
    const char* what;
    std::string text;
    size_t length;
  } cases[] = {
      {"keycap", "#" + u8(0x20E3), 4},
      {"keycap with selector", "5" + u8(0xFE0F) + u8(0x20E3), 7},
      {"# alone", "#", 0},
      {"# and selector", "#" + u8(0xFE0F), 0},
      {"copyright alone", u8(0x00A9), 0},
      {"copyright with selector", u8(0x00A9) + u8(0xFE0F), 5},
      {"a flag", rI + rS, 8},
      {"three indicators: the flag first", rI + rS + rE, 8},
      {"a single indicator", rE, 4},
      {"skin tone", u8(0x1F44B) + u8(0x1F3FD), 8},
      {"a skin tone takes no second one", u8(0x1F3FB) + u8(0x1F3FC), 4},
      {"closed tag run", black_flag + tag_g + tag_g + cancel, 16},
      {"unclosed tag run", black_flag + tag_g + tag_g, 4},
      {"umbrella by itself", u8(0x2614), 3},
      {"a letter", "a", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(scan_element(c.text.data(), c.text.size()), c.length) << c.what;
  uint32_t cp = 0;
  // 0xE2 opens a three-byte sequence, but 0x28 cannot continue one. Only the first byte is used
  // up, so the "(" is still there for the next call.
  EXPECT_EQ(utf8_decode("\xE2\x28", 2, &cp), 1u);
  EXPECT_EQ(cp, 0xFFFDu) << "a broken sequence is one invalid byte";
}

// Sprite numbers follow the order of first use, so these checks depend on each other: the family
// is 0, the face 1, the flag 2 and the lone indicator 3. Moving or adding a conversion shifts the
// numbers after it.
TEST_F(EmojiText, DisplayFormAndBack) {
  const std::string family = u8(0x1F468) + u8(0x200D) + u8(0x1F469) + u8(0x200D) + u8(0x1F467);
  EXPECT_EQ(display("hi " + family + "!"), "hi " + sprite_char(0) + "!") << "one character for the family";
  EXPECT_EQ(display(u8(0x1F600) + u8(0x200D)), sprite_char(1) + u8(0x200D)) << "a trailing joiner stays";
  const std::string flags = u8(0x1F1FA) + u8(0x1F1F8) + u8(0x1F1EA);
  EXPECT_EQ(display(flags), sprite_char(2) + sprite_char(3));
  EXPECT_EQ(display("#" + u8(0xFE0F) + " " + u8(0x00A9)), "#" + u8(0xFE0F) + " " + u8(0x00A9)) << "text stays";
  EXPECT_EQ(g_emoji_sprites.size(), 4u);
  EXPECT_TRUE(g_emoji_atlas_dirty);

  // The family and the flags reuse their sprites here and only the umbrella adds one, so restoring
  // is checked for old and new entries together.
  const std::string original = "A" + family + "b" + flags + u8(0x2614);
  const std::string shown = display(original);
  char plain[1024];
  emoji_restore(shown.c_str(), plain);
  EXPECT_EQ(std::string(plain), original);
  emoji_restore(sprite_char(900).c_str(), plain);
  EXPECT_EQ(std::string(plain), sprite_char(900)) << "an index not in the list is copied";

  // A failed rendering keeps the bytes, and is not tried again.
  s_failing = {u8(0x1F680)};
  EXPECT_EQ(display(u8(0x1F680)), u8(0x1F680));
  // Read after the first failure, so the check holds whether or not a failed sequence takes an
  // entry; only growth on the second attempt would show.
  const size_t n = g_emoji_sprites.size();
  EXPECT_EQ(display(u8(0x1F680)), u8(0x1F680));
  EXPECT_EQ(g_emoji_sprites.size(), n);

  forget_sprites();
  EXPECT_EQ(display(family), family) << "without an emoji size nothing is converted";
  EXPECT_EQ(display("abcdef", 4), "abc") << "cut at the buffer";
  g_emoji_px = 16;
  // The sprite character takes 3 bytes in UTF-8 where the emoji took 4. With the letter and the
  // terminator that makes 5; at 4 the character is dropped whole, never split.
  EXPECT_EQ(display("a" + u8(0x1F600), 5), "a" + sprite_char(0)) << "a character that just fits";
  EXPECT_EQ(display("a" + u8(0x1F600), 4), "a") << "one that does not ends the text";
}

// The two ranges hold 848 and 256 code points, 1,104 together, which is enough to pass the limit
// with distinct single emoji.
TEST_F(EmojiText, TheListStopsGrowingAt1024Sprites) {
  std::vector<uint32_t> cps;
  for (uint32_t c = 0x1F300; c <= 0x1F64F; ++c) cps.push_back(c);
  for (uint32_t c = 0x1F900; c <= 0x1F9FF; ++c) cps.push_back(c);
  ASSERT_GT(cps.size(), 1025u);
  // Each new code point takes the next index, so the last one accepted is 1023, shown as U+E3FF.
  for (size_t i = 0; i < 1024; ++i) EXPECT_EQ(display(u8(cps[i])), sprite_char(int(i)));
  EXPECT_EQ(display(u8(cps[1024])), u8(cps[1024])) << "the 1,025th keeps its bytes";
  EXPECT_EQ(display(u8(cps[5])), sprite_char(5)) << "known ones still convert";
}

// The callback rewrites ImGui's buffer in place, so the cursor has to move by the bytes lost in
// front of it.
TEST_F(EmojiText, TypingAnEmojiKeepsTheCursorBehindIt) {
  char buf[64];
  // U+2614 has 3 bytes, as many as its sprite character, so the cursor stays at 5. U+1F600 has 4,
  // so it has to move from 6 to 5.
  for (const uint32_t cp : {0x2614u, 0x1F600u}) {
    const std::string typed = "ab" + u8(cp);
    std::snprintf(buf, sizeof buf, "%scd", typed.c_str());
    ImGuiInputTextCallbackData d{};
    d.EventFlag = ImGuiInputTextFlags_CallbackEdit;
    d.Buf = buf;
    d.BufSize = sizeof buf;
    d.BufTextLen = int(std::strlen(buf));
    d.CursorPos = int(typed.size());
    EXPECT_EQ(emoji_input_callback(&d), 0);
    // Each round adds one sprite, so the newest index is the size less one, read after the
    // callback has run.
    EXPECT_EQ(std::string(buf), "ab" + sprite_char(int(g_emoji_sprites.size()) - 1) + "cd");
    EXPECT_EQ(d.CursorPos, 5) << "right after the new character";
    EXPECT_EQ(d.SelectionStart, 5);
    EXPECT_TRUE(d.BufDirty);
  }
}

// The tallest strike of the installed colour emoji font and a glyph's
// advance there, read with FreeType directly.
struct Strike {
  int height = 0, advance = 0;
};
// Any failure leaves both fields at zero, so a caller must check the height before dividing by it.
Strike strike_of(uint32_t cp) {
  Strike out;
  FT_Library lib;
  if (FT_Init_FreeType(&lib) != 0) return out;
  FT_Face face;
  if (FT_New_Face(lib, "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf", 0, &face) == 0) {
    // A face without fixed sizes skips the loop and is stopped by the num_fixed_sizes test below,
    // before entry 0 would be read. Among equal heights the first strike stays.
    int best = 0;
    for (int i = 1; i < face->num_fixed_sizes; ++i)
      if (face->available_sizes[i].height > face->available_sizes[best].height) best = i;
    if (face->num_fixed_sizes > 0 && FT_Select_Size(face, best) == 0 &&
        FT_Load_Glyph(face, FT_Get_Char_Index(face, cp), FT_LOAD_COLOR) == 0) {
      out.height = face->available_sizes[best].height;
      // FreeType gives the advance in 1/64 pixel; the shift by 6 turns it into whole pixels.
      out.advance = int(face->glyph->advance.x >> 6);
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
  return out;
}

// The FreeType back end and the flag sheet. Each case starts with the face and
// the probe forgotten.
class EmojiRender : public ::testing::Test {
 protected:
  void SetUp() override {
    emoji_render_reset_for_tests();
    const char* env = std::getenv("VANTOR_UI_EMOJI_FONT");
    had_env_ = env != nullptr;
    // Copied because the pointer from getenv may no longer hold after the variable is changed.
    if (env) env_ = env;
    // Unset so that cases start from the installed fonts, whatever the caller's environment names.
    unsetenv("VANTOR_UI_EMOJI_FONT");
  }
  void TearDown() override {
    if (had_env_)
      setenv("VANTOR_UI_EMOJI_FONT", env_.c_str(), 1);
    else
      unsetenv("VANTOR_UI_EMOJI_FONT");
    // Done after the variable is back, so that no later test inherits a face or a probe result
    // from this case's font.
    emoji_render_reset_for_tests();
    launcher_flag_sheet_free(&g_flag_sheet);
    forget_sprites();
    g_emoji_render = nullptr;
    g_emoji_probe = nullptr;
  }
  // A font file without colour pictures: the build's copy of the main font.
  static std::string plain_font() {
    const char* bin = std::getenv("QD2_BINARY_DIR");
    return std::string(bin ? bin : ".") + "/bin/assets/fonts/LatoLatin-Regular.ttf";
  }
  bool had_env_ = false;
  std::string env_;
};

TEST_F(EmojiRender, AColourStrikeScaledToTheTextSize) {
  EmojiBitmap bmp{};
  const std::string grin = u8(0x1F600);
  // On success the caller owns bmp.pixels and releases it with free, which has to happen before
  // bmp is used for another picture.
  ASSERT_EQ(vantor_emoji_render(grin.data(), grin.size(), 16, &bmp), 1)
      << "no colour emoji font: install the Debian package fonts-noto-color-emoji";
  EXPECT_EQ(emoji_backend_probe(), 2);
  EXPECT_EQ(bmp.height, 16);
  // The width follows the glyph's advance at the font's tallest strike.
  const Strike k = strike_of(0x1F600);
  ASSERT_GT(k.height, 0);
  // Scaled by text size over strike height and rounded to the nearest pixel: an advance of 136 in
  // a strike 128 high gives 136 * 16 / 128 = 17.
  EXPECT_EQ(bmp.width, int(std::floor(double(k.advance) * 16 / k.height + 0.5)));
  int opaque = 0;
  // Four bytes per pixel with alpha last, so this counts the fully opaque pixels.
  for (int i = 0; i < bmp.width * bmp.height; ++i) opaque += bmp.pixels[i * 4 + 3] == 255;
  EXPECT_GT(opaque, 100) << "the face is drawn";
  std::free(bmp.pixels);
  const std::string family = u8(0x1F468) + u8(0x200D) + u8(0x1F469);
  ASSERT_EQ(vantor_emoji_render(family.data(), family.size(), 16, &bmp), 1);
  // The advances are added before the single rounding; rounding each member by itself could come
  // out a pixel off. The joiner adds no width.
  EXPECT_EQ(bmp.width, int(std::floor(double(strike_of(0x1F468).advance + strike_of(0x1F469).advance) * 16 /
                                       k.height + 0.5)))
      << "members side by side";
  std::free(bmp.pixels);
}

TEST_F(EmojiRender, AFontWithoutColourGivesNoEmoji) {
  // The named font has to be the only candidate. Were the installed list tried after it, a colour
  // font there would still deliver a picture and the checks below would fail.
  setenv("VANTOR_UI_EMOJI_FONT", plain_font().c_str(), 1);
  EmojiBitmap bmp{};
  const std::string grin = u8(0x1F600);
  EXPECT_EQ(vantor_emoji_render(grin.data(), grin.size(), 16, &bmp), 0);
  EXPECT_EQ(bmp.pixels, nullptr);
  EXPECT_EQ(emoji_backend_probe(), 0) << "the font list is not tried";
}

// An emoji font named in the environment that is not a regular file is
// passed over without waiting on it (a FIFO) and left as it is.
TEST_F(EmojiRender, AnEmojiFontThatIsNotARegularFileIsNeverWaitedOn) {
  ScratchDir dir;
  const std::string path = dir.at("emoji.ttf");
  for (Unreadable k : kUnreadableKinds) {
    SCOPED_TRACE(unreadable_name(k));
    ASSERT_TRUE(make_unreadable(k, path));
    setenv("VANTOR_UI_EMOJI_FONT", path.c_str(), 1);
    // A face or probe result left from the previous round would answer without opening the new
    // path.
    emoji_render_reset_for_tests();
    EmojiBitmap bmp{};
    const std::string grin = u8(0x1F600);
    alarm(30);  // a font read that waits on the FIFO ends the test program
    // Either answer is accepted, since the point is only that the call returns; pixels exist to be
    // freed on success alone.
    if (vantor_emoji_render(grin.data(), grin.size(), 16, &bmp)) std::free(bmp.pixels);
    alarm(0);
    EXPECT_TRUE(unreadable_unchanged(k, path));
    // The next kind is made at the same path, so this one has to go first.
    std::filesystem::remove(path);
  }
}

TEST_F(EmojiRender, CountryFlagsFromTheSheetOrInBrackets) {
  setenv("VANTOR_UI_EMOJI_FONT", plain_font().c_str(), 1);  // no back end
  // A sheet of 2 x 2 cells holding only US: row U, column S.
  LauncherFlagSheet& s = g_flag_sheet;
  s = LauncherFlagSheet{};
  s.loaded = true;
  // 26 x 26 cells of 2 x 2 pixels make 52 x 52.
  s.width = s.height = 52;
  s.cell_w = s.cell_h = 2;
  s.rgba.assign(52 * 52 * 4, 0);
  const int row = 'U' - 'A', col = 'S' - 'A';
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) {
      // U is row 20 and S is column 18, so the cell starts at pixel (36, 40) and its first byte is
      // (40 * 52 + 36) * 4 = 8464.
      uint8_t* p = &s.rgba[(size_t(row * 2 + y) * 52 + size_t(col * 2 + x)) * 4];
      p[0] = 200, p[1] = 10, p[2] = 20, p[3] = 255;
    }
  // One presence bit per cell, lowest bit first: cell 20 * 26 + 18 = 538 is bit 2 of byte 67.
  // Without it the pixels alone would not count as a flag.
  s.present[(row * 26 + col) / 8] |= uint8_t(1u << ((row * 26 + col) % 8));
  launcher_emoji_install();

  HeadlessImGui ui(ImVec2(400, 200));
  g_emoji_px = 16;
  // Each call runs one frame holding only the flag, so its result is exactly the text
  // np_draw_country_flag drew.
  const auto drawn = [&](const char* code) { return ui.frame_text([&] { np_draw_country_flag(ui.theme, code); }); };
  EXPECT_EQ(drawn("us"), sprite_char(0) + "\n") << "the sheet's flag as a picture";
  ASSERT_EQ(g_emoji_sprites.size(), 1u);
  EXPECT_TRUE(g_emoji_sprites[0].rendered);
  EXPECT_EQ(g_emoji_sprites[0].width, 16) << "square cells stay square";
  EXPECT_EQ(g_emoji_sprites[0].rgba[3], 255);
  EXPECT_EQ(g_emoji_sprites[0].rgba[0], 200);
  // A code that is not two letters draws the same as an empty frame. Two letters without a flag in
  // the sheet come out in brackets and upper case, as the next check shows.
  EXPECT_EQ(drawn("1x"), ui.frame_text([] {})) << "nothing";
  EXPECT_EQ(drawn("xy"), "[XY]\n");
}

// The moderation list, its file and the hand-over.
class Moderation : public ::testing::Test {
 protected:
  void SetUp() override {
    launcher_moderation_start(dir_.at("moderation.ini").c_str());
    np_push_blocks_reset_for_tests();
    model_ = std::make_unique<LauncherModel>();
    // Every field starts at zero, so a case sets only the ones it needs.
    std::memset(model_.get(), 0, sizeof(LauncherModel));
  }
  void TearDown() override {
    // The list is global and would otherwise carry over; clearing the path as well keeps it from
    // pointing into a scratch directory that goes away with the fixture.
    g_moderation_count = 0;
    g_moderation_loaded = false;
    g_moderation_path[0] = 0;
  }
  std::string file() { return dir_.get("moderation.ini"); }
  // Throws if the file is shorter than the header, so it suits only cases where the list has
  // already been saved.
  std::string body() { return file().substr(std::strlen(kModerationHeader)); }
  ScratchDir dir_;
  std::unique_ptr<LauncherModel> model_;
};

TEST_F(Moderation, TheFileFollowsEveryChange) {
  EXPECT_EQ(std::strlen(kModerationHeader), 561u);
  vantor_moderation_set("acct-a", "Ann", 1);
  EXPECT_EQ(file().substr(0, 561), kModerationHeader);
  vantor_moderation_set("acct-b", "Bo\tb", 1);
  vantor_moderation_set("acct-c", "Cy", 1);
  EXPECT_EQ(body(), "\n[ignored]\nacct-a = Ann\nacct-b = Bo b\nacct-c = Cy\n") << "control characters become spaces";
  // The empty name keeps the stored one, and level 2 moves the entry from the ignored to the
  // blocked section.
  vantor_moderation_set("acct-b", "", 2);
  EXPECT_EQ(body(), "\n[ignored]\nacct-a = Ann\nacct-c = Cy\n\n[blocked]\nacct-b = Bo b\n");
  // Level 0 removes. The list was a, b, c and becomes c, b; the file still groups by section, so c
  // comes first there too.
  vantor_moderation_set("acct-a", "", 0);
  EXPECT_STREQ(g_moderation[0].id, "acct-c") << "the last entry takes the removed one's place";
  EXPECT_EQ(body(), "\n[ignored]\nacct-c = Cy\n\n[blocked]\nacct-b = Bo b\n");
  // Each would spoil an "id = name" line in its own way: an equals sign inside, a leading space, a
  // comment mark, a section bracket, and a key of 40 characters, which reading skips.
  for (const char* bad : {"a=b", " lead", "#x", "[x]", "0123456789012345678901234567890123456789"})
    vantor_moderation_set(bad, "X", 1);
  EXPECT_EQ(g_moderation_count, 2) << "ids that would not read back are refused";
  // What was written reads back the same.
  LauncherModerationEntry back[8];
  // Loaded into a separate array so that the comparison does not rest on the list in memory.
  ASSERT_EQ(launcher_moderation_load(g_moderation_path, back, 8), 2);
  EXPECT_STREQ(back[1].name, "Bo b");
}

TEST_F(Moderation, ReadingAndDuplicates) {
  // Section names match by case, so x1 belongs to no known section. The id dup stands in both
  // sections and makes up the two entries counted below.
  dir_.put("moderation.ini",
           "[Ignored]\nx1 = X\n[ignored]\n0123456789012345678901234567890123456789 = long\ndup = one\n[blocked]\n"
           "dup = two\n");
  // SetUp already started the list before this file existed, so it has to be started again to read
  // it.
  launcher_moderation_start(dir_.at("moderation.ini").c_str());
  ASSERT_EQ(g_moderation_count, 2) << "[Ignored] and a 40-character key add nothing";
  vantor_moderation_set("dup", "", 0);
  EXPECT_EQ(g_moderation_count, 0) << "removing an id removes all its entries";
  // An empty list leaves the header alone, with no empty sections.
  EXPECT_EQ(file(), kModerationHeader);
}

// The first connected call sends b1 and the second sends nothing; after b2 is added the whole list
// goes over, not just the change. The ignored i1 is never sent.
TEST_F(Moderation, BlockedIdsGoOverOncePerConnectionAndAfterChanges) {
  FakeNetplay np;
  model_->netplay_callbacks = &np.table;
  model_->netplay_enabled = 1;
  np_push_blocks(model_.get());  // an all-null table: nothing is called
  np.with_blocks();
  vantor_moderation_set("b1", "B", 2);
  vantor_moderation_set("i1", "I", 1);
  np_push_blocks(model_.get());
  EXPECT_TRUE(np.calls.empty()) << "not connected";
  np.connected = true;
  np_push_blocks(model_.get());
  np_push_blocks(model_.get());
  vantor_moderation_set("b2", "C", 2);
  np_push_blocks(model_.get());
  // np_push_blocks sees the drop through a call made while disconnected. The next connected call
  // sends the full list again though no entry changed.
  np.connected = false;
  np_push_blocks(model_.get());
  np.connected = true;
  np_push_blocks(model_.get());
  EXPECT_EQ(np.calls, (std::vector<std::string>{"set_blocked_accounts b1", "set_blocked_accounts b1;b2",
                                                "set_blocked_accounts b1;b2"}));
}

// Opens the player menu on a drawn name with a right click; returns the
// menu's texts.
std::string menu_text(HeadlessImGui& ui, LauncherModel* m, const char* account, const char* message) {
  // ImGui keeps no items between frames, so the name and its menu have to be submitted together in
  // every frame of the click.
  const auto body = [&] {
    ImGui::TextUnformatted("Name");
    np_player_menu(m, ui.theme, account, "Ann", message);
  };
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = ImVec2(12, 12);
  // Hovering, pressing and releasing take a frame each, because ImGui works out clicks from the
  // change in button state between frames. The text returned is that of the release frame.
  ui.frame(body);
  io.MouseDown[1] = true;
  ui.frame(body);
  io.MouseDown[1] = false;
  return ui.frame_text(body);
}

TEST_F(Moderation, PlayerMenu) {
  HeadlessImGui ui(ImVec2(500, 300));
  FakeNetplay np;
  model_->netplay_callbacks = &np.table;
  model_->netplay_enabled = 1;
  model_->net_mode = 1;
  EXPECT_EQ(menu_text(ui, model_.get(), "acct", "m1"), "Name\n") << "no menu in LAN mode";
  model_->net_mode = 2;
  std::string text = menu_text(ui, model_.get(), "acct", "m1");
  EXPECT_NE(text.find("Ignore Player"), std::string::npos) << text;
  EXPECT_EQ(text.find("Report Message..."), std::string::npos) << "an all-null table has no reports";
  np.with_reports();
  text = menu_text(ui, model_.get(), "acct", "m1");
  EXPECT_NE(text.find("Report Message..."), std::string::npos) << text;
  // An empty account id means a signed-out player: there is nothing to store in the list, so a
  // note takes the place of the ignore entry.
  text = menu_text(ui, model_.get(), "", "m1");
  EXPECT_NE(text.find("Signed-out players cannot be ignored:"), std::string::npos) << text;
  EXPECT_EQ(text.find("Ignore Player"), std::string::npos) << text;
}

TEST_F(Moderation, TheWindowRemovesAnEntryAndSaves) {
  HeadlessImGui ui(ImVec2(700, 500));
  vantor_moderation_set("acct-a", "Ann", 1);
  vantor_moderation_set("acct-b", "Bob", 2);
  model_->moderation_open = 1;
  const auto frame = [&] { ui.frame([&] { draw_moderation_window(model_.get(), ui.theme); }); };
  // Two frames pass before reading, as ImGui may need one to settle the size of a new window.
  frame();
  frame();
  DrawnText drawn;
  drawn.read();
  ASSERT_TRUE(drawn.has("Ann"));
  ASSERT_TRUE(drawn.has("Remove"));
  // The button found belongs to Ann's row, as the entry that goes is acct-a.
  MouseFrames(frame).click(drawn.at("Remove"));
  ASSERT_EQ(g_moderation_count, 1);
  EXPECT_STREQ(g_moderation[0].id, "acct-b");
  EXPECT_EQ(body(), "\n[blocked]\nacct-b = Bob\n") << "saved at once";
  model_->moderation_open = 0;
  EXPECT_EQ(ui.frame_text([&] { draw_moderation_window(model_.get(), ui.theme); }), ui.frame_text([] {}));
}

// The chat panel in a headless frame with the scripted table.
class ChatPanel : public Moderation {
 protected:
  void SetUp() override {
    // The base has to run first, since it creates model_, which the lines below fill in.
    Moderation::SetUp();
    np_.with_chat();
    model_->netplay_callbacks = &np_.table;
    model_->netplay_enabled = 1;
  }
  std::string draw() {
    return ui_.frame_text([&] { EXPECT_TRUE(draw_lobby_chat(model_.get(), ui_.theme)); });
  }
  // Presses Send: the button sits at the field's right, in the bottom row.
  void send(const char* text) {
    // Puts the text straight into the field's buffer instead of typing it. The "%s" keeps a
    // percent sign in the text literal.
    std::snprintf(model_->lobby_chat_input, sizeof model_->lobby_chat_input, "%s", text);
    MouseFrames mouse([&] { ui_.frame([&] { draw_lobby_chat(model_.get(), ui_.theme); }); });
    ui_.frame([&] { draw_lobby_chat(model_.get(), ui_.theme); });
    DrawnText drawn;
    drawn.read();
    // Ends only this helper when it fails; the calling test goes on, with the failure recorded.
    ASSERT_TRUE(drawn.has("Send"));
    mouse.click(drawn.at("Send"));
  }
  HeadlessImGui ui_{ImVec2(600, 400)};
  FakeNetplay np_;
};

TEST_F(ChatPanel, LinesNamesAndHiddenAuthors) {
  EXPECT_NE(draw().find("Say hello"), std::string::npos) << "the empty text";
  np_.lobby_lines = {FakeNetplay::line("Ann", "hello", "acct-a", 1), FakeNetplay::line("", "anyone?", "", 2),
                     FakeNetplay::line("Bob", "buy gold", "acct-b", 3)};
  np_.unfilled = {};
  vantor_moderation_set("acct-b", "Bob", 2);
  const std::string text = draw();
  EXPECT_NE(text.find("hello"), std::string::npos) << text;
  EXPECT_NE(text.find("?"), std::string::npos) << "an empty name shows ?";
  EXPECT_EQ(text.find("buy gold"), std::string::npos) << "a blocked author is hidden";
  // The seen mark follows the number of the newest line, 3, even though that line is not drawn.
  EXPECT_EQ(model_->lobby_chat_seen, 3u) << "yet the log scrolls to its line";
  // Index 0 is Ann's line, so its text must vanish while the other lines stay in the table.
  np_.unfilled = {0};
  EXPECT_EQ(draw().find("hello"), std::string::npos) << "an unfilled line is skipped";
}

TEST_F(ChatPanel, SendingTrimsAndRefusalsKeepTheText) {
  send("  hi  ");
  EXPECT_EQ(np_.calls, (std::vector<std::string>{"lobby_chat_send hi"}));
  EXPECT_STREQ(model_->lobby_chat_input, "");
  send("   ");
  EXPECT_EQ(np_.calls.size(), 1u) << "only spaces are not sent";
  EXPECT_STREQ(model_->lobby_chat_input, "   ");
  // With this answer the send is refused: the status line explains it and the field keeps its text
  // for another try, where a successful send empties it.
  np_.send_answer = 1;
  send("again");
  EXPECT_STREQ(model_->lobby_status, "Chat is not available in this room.");
  EXPECT_STREQ(model_->lobby_chat_input, "again");
  // Emoji leave in their plain form.
  forget_sprites();
  // This fixture installs no renderer of its own. The size must come after forget_sprites, which
  // zeroes it, or emoji_display would leave the bytes as they are.
  g_emoji_render = fake_render;
  g_emoji_px = 16;
  char shown[64];
  emoji_display(("yay " + u8(0x1F600)).c_str(), shown, sizeof shown);
  np_.send_answer = 0;
  send(shown);
  // The field held a 3-byte sprite character; what goes out is the 4-byte emoji again, since
  // sprite numbers mean nothing to other players.
  EXPECT_EQ(np_.calls.back(), "lobby_chat_send yay " + u8(0x1F600));
  // The Moderation fixture's TearDown does not touch the emoji state, so it is cleared here for
  // later tests.
  forget_sprites();
  g_emoji_render = nullptr;
}

}  // namespace
