// In-game menu drawing: the font, rectangles and text clipping, the panel's
// geometry at each scale, the header, rows and scrolling, the value texts, the
// notice box, and pixel goldens of the standard menu at 320x224 and 640x448.
//
// Goldens live in tests/runner/golden/; QD2_UPDATE_GOLDENS=1 rewrites them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "runner/menu.h"
#include "runner/menu_draw.h"
#include "runner/menu_standard.h"
#include "test_menu_png.h"

namespace {

// Exact ARGB values the pixel checks compare against. The top byte is FF because drawn pixels end
// up opaque, although draw_text, rect and outline are handed plain 0xRRGGBB colours.
constexpr uint32_t kAccent = 0xFF16A1E6, kPanel = 0xFF111725, kMuted = 0xFF7E8AA3, kBright = 0xFFE9ECF5,
                   kHighlight = 0xFF1F2C43, kRule = 0xFF25344B;

// A frame with a fixed background.
struct Frame {
  // stride counts pixels, not bytes, and is at least w when a caller pads the rows; pitch() turns
  // it into the byte count the drawing functions take.
  int w, h, stride;
  std::vector<uint32_t> px;
  // A stride_px of 0 means tightly packed rows. The fill also covers the padding, so a test can
  // tell whether drawing strayed into it. stride must stay declared before px, since px is sized
  // from it.
  Frame(int width, int height, uint32_t fill = 0xFFFFFFFF, int stride_px = 0)
      : w(width), h(height), stride(stride_px ? stride_px : width), px(static_cast<size_t>(stride) * height, fill) {}
  // No bounds check: the caller keeps x below the stride and y below h.
  uint32_t at(int x, int y) const { return px[static_cast<size_t>(y) * stride + x]; }
  uint32_t* data() { return px.data(); }
  int pitch() const { return stride * 4; }
  // The game picture stand-in of the goldens: 8x8 tiles in two colours with a
  // gradient.
  void pattern() {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Dividing by w and h keeps both ramps inside a byte: at w = 320 the last column gives 319
        // * 255 / 320 = 254. Blue flips with the parity of the tile sum, so pixel (0, 0) gets 0x30
        // and (8, 0) gets 0xC0.
        uint32_t r = (x * 255) / w, g = (y * 255) / h, b = (((x >> 3) + (y >> 3)) & 1) ? 0xC0 : 0x30;
        px[static_cast<size_t>(y) * stride + x] = 0xFF000000u | (r << 16) | (g << 8) | b;
      }
  }
};

// Pixels of a colour inside a box as a mask (1/0 per pixel, row-major).
std::vector<uint8_t> mask_of(const Frame& f, int x, int y, int w, int h, uint32_t colour) {
  // The comparison is exact, so a blended pixel counts as 0. The box must lie inside the frame,
  // because at() does not clip. Two masks are equal only if their boxes held the same number of
  // pixels too.
  std::vector<uint8_t> m;
  for (int yy = y; yy < y + h; ++yy)
    for (int xx = x; xx < x + w; ++xx) m.push_back(f.at(xx, yy) == colour);
  return m;
}

// The mask text would give drawn alone at (0, 0) of a box.
std::vector<uint8_t> text_mask(const char* text, int s, int w, int h) {
  // The background is 0, which can't equal the opaque text colour, so untouched pixels read as 0
  // in the mask.
  Frame f(w, h, 0);
  // The right limit is the box width, so a character that would cross the box edge is missing from
  // the mask. Comparisons against cut text rely on this.
  draw_text(f.data(), w, h, f.pitch(), 0, 0, s, 0x123456, text, w);
  return mask_of(f, 0, 0, w, h, 0xFF123456);
}

// A menu over given items whose values come from a map.
std::map<std::string, int> s_values;
// Returns 0 for a key not in the map and leaves *v alone, which the menu shows as "?". The key
// must not be null, since the lookup builds a std::string from it. The map is shared by the tests
// here, so a test that cares about values sets it first.
int map_get(void*, const RuntimeUiItem* item, int* v) {
  auto it = s_values.find(item->key);
  if (it == s_values.end()) return 0;
  *v = it->second;
  return 1;
}

// ui.items points into the items vector, so the vector must not grow after construction and the
// object must not be copied: the copy's ui would still point at the first object's items.
struct TestMenu {
  std::vector<RuntimeUiItem> items;
  RuntimeUi ui{};
  explicit TestMenu(std::vector<RuntimeUiItem> list, const char* title = "Settings") : items(std::move(list)) {
    ui.title = title;
    ui.subtitle = "Duravur runtime settings";
    ui.items = items.data();
    ui.item_count = items.size();
    ui.get = map_get;
    ui.platform = "duravur";
    ui.dim_level = 150.0f / 255.0f;
    ui.panel_opacity = 1.0f;
    // The page list is derived from the items, so this has to come after items and item_count are
    // set.
    runtime_ui_build_pages(&ui);
    // Opened by setting the field, not by a key press, so the draw tests don't depend on input
    // handling. Page, row and path are still zero from the initialiser.
    ui.open = 1;
  }
  ~TestMenu() { runtime_ui_free_pages(&ui); }
};

// Builds an item with the range 0 to 100, the minimum being zero from the initialiser. The strings
// are stored as bare pointers and must outlive the item.
RuntimeUiItem row(const char* key, const char* section, const char* label, uint32_t kind = kRuntimeUiRange) {
  RuntimeUiItem it{};
  it.key = key;
  it.section = section;
  it.label = label;
  it.kind = kind;
  it.max = 100;
  it.step = 1;
  return it;
}

// ---------------------------------------------------------------------------
// Font, text and rectangles

TEST(MenuFont, GlyphsAndCharacterRules) {
  EXPECT_EQ(runtime_ui_glyph('a'), runtime_ui_glyph('A'));
  // The font table starts at the space character, code 32, so 'Z' (90) is entry 58.
  EXPECT_EQ(runtime_ui_glyph('z'), kRuntimeUiFont['Z' - 32]);
  EXPECT_EQ(runtime_ui_glyph('{'), kRuntimeUiFallbackGlyph);
  EXPECT_EQ(runtime_ui_glyph('\t'), kRuntimeUiFallbackGlyph);
  // The double quote is printable and lies inside the table's range, yet it is expected to give
  // the fallback glyph.
  EXPECT_EQ(runtime_ui_glyph('"'), kRuntimeUiFallbackGlyph);
  EXPECT_EQ(runtime_ui_glyph('?'), 0x10041062Eull);  // its own glyph, unlike the fallback
  EXPECT_EQ(runtime_ui_glyph('_'), 0x7C0000000ull);
  // "1": a centred stem, a serif at the top left and a three-pixel foot.
  const std::vector<uint8_t> one = text_mask("1", 1, 5, 7);
  // Read this in groups of five, one group per glyph row: 0 0 1 0 0, then 0 1 1 0 0, and so on to
  // the foot 0 1 1 1 0. The line break in the list does not fall on a row boundary.
  const std::vector<uint8_t> expected = {0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,
                                         0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0};
  EXPECT_EQ(one, expected);
  EXPECT_EQ(text_mask("menu", 2, 60, 14), text_mask("MENU", 2, 60, 14));
  EXPECT_EQ(text_mask("{", 1, 6, 7), text_mask("\"", 1, 6, 7));
  EXPECT_NE(text_mask("{", 1, 6, 7), text_mask("?", 1, 6, 7));
  // A two-byte UTF-8 letter draws nothing and takes no room.
  EXPECT_EQ(text_mask("A\xC3\xA9" "B", 1, 20, 7), text_mask("AB", 1, 20, 7));
  // Each drawn character advances 6 pixels times the scale, so A and B give 12 and the two bytes
  // of the accented letter add nothing. In the same way 24 characters give 144, and three at scale
  // 3 give 54.
  EXPECT_EQ(runtime_ui_text_width("A\xC3\xA9" "B", 1), 12);
  EXPECT_EQ(runtime_ui_text_width("Duravur runtime settings", 1), 144);
  EXPECT_EQ(runtime_ui_text_width("abc", 3), 54);
}

// A character is 5 pixels wide on a 6-pixel advance, and only the 5 have to fit. A, B and C
// therefore end at 5, 11 and 17: with a limit of 10 B is dropped whole, with 11 it appears.
TEST(MenuFont, TextStopsBeforeACharacterPastTheRightEdge) {
  struct Case {
    int right;
    const char* visible;
  };
  for (const Case& c : {Case{4, ""}, Case{5, "A"}, Case{10, "A"}, Case{11, "AB"}, Case{17, "ABC"}}) {
    // The frame is wider than the 17 pixels of the text, so only the right limit can cut it.
    Frame f(24, 7, 0);
    draw_text(f.data(), 24, 7, f.pitch(), 0, 0, 1, 0x123456, "ABC", c.right);
    EXPECT_EQ(mask_of(f, 0, 0, 24, 7, 0xFF123456), text_mask(c.visible, 1, 24, 7)) << c.right;
  }
  // Clipped at the frame, never outside it.
  Frame f(8, 8, 0);
  // At scale 2 a glyph is 10 by 14 pixels. This one starts left of the frame and runs past the
  // bottom; the next starts above it and runs past the right. The limit of 100 lies far outside,
  // which leaves the frame bounds to do the clipping.
  draw_text(f.data(), 8, 8, f.pitch(), -3, 4, 2, 0xFFFFFF, "W", 100);
  draw_text(f.data(), 8, 8, f.pitch(), 6, -5, 2, 0xFFFFFF, "M", 100);
  SUCCEED();
}

TEST(MenuFont, RendererTextMatchesTheBufferText) {
  // The surface uses the same ARGB layout as Frame, so its rows can be copied and compared without
  // conversion.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 80, 24, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(surface, nullptr);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
  ASSERT_NE(r, nullptr);
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  // runtime_ui_render_text takes no colour argument; the text appears in the renderer's current
  // draw colour, so it is set just before the call.
  SDL_SetRenderDrawColor(r, 0x12, 0x34, 0x56, 255);
  // Four characters count (O, k, space, exclamation mark) at 6 * 2 = 12 pixels each; the two-byte
  // letter adds no width.
  EXPECT_EQ(runtime_ui_render_text(r, 2, 3, 2, 2, "Ok \xC3\xA9!"), 4 * 12);
  // SDL may queue draw commands, so the frame is presented before the surface is read.
  SDL_RenderPresent(r);
  // Copied row by row because the surface's pitch may be larger than the 80 * 4 = 320 bytes of
  // picture in a row.
  Frame got(80, 24, 0);
  for (int y = 0; y < 24; ++y)
    std::memcpy(&got.px[static_cast<size_t>(y) * 80], static_cast<uint8_t*>(surface->pixels) + y * surface->pitch, 320);
  Frame want(80, 24, 0);
  // The expected string is already in capitals and without the accented letter, so the match also
  // covers case folding and skipping in the renderer path.
  draw_text(want.data(), 80, 24, want.pitch(), 2, 3, 2, 0x123456, "OK !", 80);
  EXPECT_EQ(mask_of(got, 0, 0, 80, 24, 0xFF123456), mask_of(want, 0, 0, 80, 24, 0xFF123456));
  // Halved heights (interlaced pictures in tv mode): 2 x 1 cells.
  EXPECT_EQ(runtime_ui_render_text(nullptr, 0, 0, 2, 1, "abc"), 36);
  // The renderer draws into the surface, so it goes first.
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(surface);
}

TEST(MenuRect, BlendAndClip) {
  Frame f(4, 4, 0xFF102030);
  // The 10x10 rectangle is cut to the 3x3 pixels from (1, 1) that lie inside the frame.
  rect(f.data(), 4, 4, f.pitch(), 1, 1, 10, 10, 0x405060, 100);
  // Blend is (alpha * new + (255 - alpha) * old) / 255, truncated. Red: (100 * 64 + 155 * 16) /
  // 255 = 8880 / 255 = 34.
  const uint32_t r = (100 * 0x40 + 155 * 0x10) / 255, g = (100 * 0x50 + 155 * 0x20) / 255,
                 b = (100 * 0x60 + 155 * 0x30) / 255;
  EXPECT_EQ(f.at(0, 0), 0xFF102030u);
  EXPECT_EQ(f.at(3, 3), 0xFF000000u | (r << 16) | (g << 8) | b);
  // Starting at -2 with size 3, only pixel (0, 0) is inside. Clipping must shorten the rectangle
  // rather than shift it, or (1, 0) would be painted too. Alpha 255 replaces the old colour.
  rect(f.data(), 4, 4, f.pitch(), -2, -2, 3, 3, 0xABCDEF, 255);
  EXPECT_EQ(f.at(0, 0), 0xFFABCDEFu);
  EXPECT_EQ(f.at(1, 0), 0xFF102030u);
  // Outline: bands along the inside.
  Frame o(6, 6, 0);
  // Bands 2 thick in a 6x6 box leave a hole covering columns and rows 2 and 3, so columns 1 and 4
  // are the innermost painted ones.
  outline(o.data(), 6, 6, o.pitch(), 0, 0, 6, 6, 2, 0xFFFFFF);
  EXPECT_EQ(o.at(1, 3), 0xFFFFFFFFu);
  EXPECT_EQ(o.at(4, 3), 0xFFFFFFFFu);
  EXPECT_EQ(o.at(2, 2), 0u);
  EXPECT_EQ(o.at(3, 3), 0u);
}

// ---------------------------------------------------------------------------
// Panel and header

TEST(MenuDraw, PanelGeometryPerScale) {
  struct Case {
    int w, h;
    int x, width, s;
  };
  // The panel is 244 * s wide and centred: (320 - 244) / 2 = 38, (640 - 488) / 2 = 76, (960 - 732)
  // / 2 = 114. The 200-line case shows that a shorter frame keeps the same width and scale.
  for (const Case& c : {Case{320, 224, 38, 244, 1}, Case{256, 224, 6, 244, 1}, Case{640, 448, 76, 488, 2},
                        Case{320, 200, 38, 244, 1}, Case{960, 672, 114, 732, 3}}) {
    TestMenu m({row("a", "P", "A")});
    Frame f(c.w, c.h);
    vantor_runtime_ui_render_argb8888(&m.ui, f.data(), c.w, c.h, f.pitch());
    // The panel keeps a margin of 6 * s above and below, so its bottom border ends at row h - 6 *
    // s - 1.
    const int top = 6 * c.s;
    EXPECT_EQ(f.at(c.x, top), kAccent) << c.w;
    EXPECT_EQ(f.at(c.x + c.width - 1, top), kAccent) << c.w;
    EXPECT_EQ(f.at(c.x + c.s, c.h - 6 * c.s - 1), kAccent) << c.w;
    // Keeps the read at x - 1 inside the frame if a case with a panel at column 0 is added.
    if (c.x > 0) {
      EXPECT_EQ(f.at(c.x - 1, top), 0xFF7D7D7Du) << c.w;  // white dimmed with alpha 130
    }
    EXPECT_EQ(f.at(c.x + c.s, top - 1), 0xFF7D7D7Du) << c.w;
    // Panel fill: colour at 238 over the dimmed white.
    const uint32_t pr = (238 * 0x11 + 17 * 0x7D) / 255, pg = (238 * 0x17 + 17 * 0x7D) / 255,
                   pb = (238 * 0x25 + 17 * 0x7D) / 255;
    // The sample sits just right of the left border, near mid-height. The fill is blended after
    // the dimming, so the old colour in the formula is 0x7D, not white: red is (238 * 17 + 17 *
    // 125) / 255 = 24.
    EXPECT_EQ(f.at(c.x + c.s, c.h / 2 + 3 * c.s), 0xFF000000u | (pr << 16) | (pg << 8) | pb) << c.w;
  }
}

TEST(MenuDraw, HeaderTakesASecondLineForLongTitles) {
  // 13 characters fit beside the subtitle (78 + 144 + 4 = 226 <= 228); 14 do not.
  struct Case {
    const char* title;
    int rule_y;
  };
  // The limit of 228 is the text area from x = 46 to 274. Fourteen characters need 84 + 144 + 4 =
  // 232, so the subtitle drops to a line of its own, 10 pixels lower, and pushes the rule from 30
  // to 40.
  for (const Case& c : {Case{"ABCDEFGHIJKLM", 30}, Case{"ABCDEFGHIJKLMN", 40}}) {
    TestMenu m({row("a", "P", "A")}, c.title);
    Frame f(320, 224, 0xFF000000);
    vantor_runtime_ui_render_argb8888(&m.ui, f.data(), 320, 224, f.pitch());
    EXPECT_EQ(f.at(50, c.rule_y), kRule) << c.title;
    // Checks the other candidate row as well, so a header that drew both rules would fail.
    EXPECT_NE(f.at(50, c.rule_y == 30 ? 40 : 30), kRule) << c.title;
    // The subtitle's last character ends at R = 274 on its line.
    const int sub_y = c.rule_y == 30 ? 14 : 24;
    EXPECT_EQ(mask_of(f, 274 - 144, sub_y, 144, 7, kMuted), text_mask("Duravur runtime settings", 1, 144, 7))
        << c.title;
  }
}

TEST(MenuDraw, BreadcrumbInsideASubPage) {
  TestMenu m({row("a", "Page/Sub", "A")});
  // Puts the menu into the sub-page by hand. path holds only the part below the page, "Sub"; the
  // page name in the breadcrumb comes from the selected page, index 0.
  m.ui.in_page = 1;
  std::snprintf(m.ui.path, sizeof m.ui.path, "Sub");
  Frame f(320, 224, 0xFF000000);
  vantor_runtime_ui_render_argb8888(&m.ui, f.data(), 320, 224, f.pitch());
  // The breadcrumb takes the subtitle's place and is right-aligned like it: ten characters are 60
  // pixels, so it starts at 274 - 60 = 214.
  const int w = runtime_ui_text_width("Page > Sub", 1);
  EXPECT_EQ(mask_of(f, 274 - w, 14, w, 7, kMuted), text_mask("Page > Sub", 1, w, 7));
}

// ---------------------------------------------------------------------------
// Rows

TEST(MenuDraw, RowsScrollToKeepTheSelectionVisible) {
  std::vector<std::string> labels;
  std::vector<RuntimeUiItem> items;
  // All labels are stored before any c_str() is taken in the next loop. Growing the vector moves
  // the strings, and a short string's characters live inside the string object, so pointers taken
  // earlier would dangle.
  for (int i = 0; i < 30; ++i) labels.push_back("ROW" + std::to_string(i));
  for (int i = 0; i < 30; ++i) items.push_back(row("k", "P", labels[i].c_str()));
  struct Case {
    const char* title;
    int y0, visible;
  };
  // 224 rows: (224 - 34 - 48) / 15 = 9 after a two-line header, 10 after one.
  for (const Case& c : {Case{"LONG TITLE HERE", 48, 9}, Case{"Short", 38, 10}}) {
    TestMenu m(items, c.title);
    m.ui.in_page = 1;
    // Set past the last line that fits, so the list has to scroll.
    m.ui.row = 12;
    Frame f(320, 224, 0xFF000000);
    vantor_runtime_ui_render_argb8888(&m.ui, f.data(), 320, 224, f.pitch());
    // The view scrolls only as far as needed, which leaves the selection on the last line: with 9
    // visible rows the first is 12 - 9 + 1 = 4, with 10 it is 3.
    const int first = 12 - c.visible + 1;
    // First drawn row is `first`, the selection is on the last visible line.
    EXPECT_EQ(mask_of(f, 46, c.y0, 40, 7, kMuted), text_mask(labels[first].c_str(), 1, 40, 7)) << c.title;
    // Rows are 15 pixels apart, so the selected text starts at 48 + 8 * 15 = 168 or 38 + 9 * 15 =
    // 173. Its highlight begins 3 pixels above the text, which the next two checks pin from both
    // sides.
    const int sel_y = c.y0 + (c.visible - 1) * 15;
    EXPECT_EQ(f.at(42, sel_y - 3), kHighlight) << c.title;
    EXPECT_NE(f.at(42, sel_y - 4), kHighlight) << c.title;
    EXPECT_EQ(mask_of(f, 46, sel_y, 40, 7, kBright), text_mask(labels[12].c_str(), 1, 40, 7)) << c.title;
    // Nothing below the last visible row (above the footer).
    EXPECT_EQ(mask_of(f, 46, sel_y + 15, 40, 4, kMuted), std::vector<uint8_t>(160, 0)) << c.title;
  }
}

TEST(MenuDraw, ValueTexts) {
  static const char* const kLabels[] = {"Lo", "Hi"};
  static const int32_t kVals[] = {10, 20};
  RuntimeUiItem toggle = row("t", "P", "T", kRuntimeUiToggle);
  RuntimeUiItem choice = row("c", "P", "C", kRuntimeUiChoice);
  // Without choice_values the label index is the value less min: 4 - 3 = 1 gives "Hi", while 9 is
  // past max and gives "?".
  choice.min = 3;
  choice.max = 4;
  choice.choice_labels = kLabels;
  RuntimeUiItem valued = row("v", "P", "V", kRuntimeUiChoice);
  valued.choice_labels = kLabels;
  // With choice_values the value is looked up in the list: 20 is entry 1, "Hi", and 15 is not
  // there, which gives "?".
  valued.choice_values = kVals;
  valued.choice_count = 2;
  RuntimeUiItem range = row("r", "P", "R");
  RuntimeUiItem action = row("a", "P", "A", kRuntimeUiAction);
  RuntimeUiItem unknown = row("missing", "P", "M");
  struct Case {
    RuntimeUiItem it;
    int value;
    const char* text;
  };
  const Case cases[] = {
      {toggle, 1, "On"},   {toggle, 0, "Off"}, {choice, 4, "Hi"},   {choice, 9, "?"}, {valued, 20, "Hi"},
      {valued, 15, "?"},   {range, -42, "-42"}, {action, 0, ">"},   {unknown, 0, "?"},
  };
  for (const Case& c : cases) {
    s_values.clear();
    // The key "missing" stays out of the map so that map_get fails for it, which must read "?" and
    // not 0.
    if (std::strcmp(c.it.key, "missing") != 0) s_values[c.it.key] = c.value;
    // The second item exists only to hold the selection, so the row under test is drawn in its
    // unselected colours.
    TestMenu m({c.it, row("other", "P", "O")});
    m.ui.in_page = 1;
    m.ui.row = 1;  // unselected: muted value
    Frame f(320, 224, 0xFF000000);
    vantor_runtime_ui_render_argb8888(&m.ui, f.data(), 320, 224, f.pitch());
    const int w = runtime_ui_text_width(c.text, 1);
    EXPECT_EQ(mask_of(f, 274 - w, 38, w, 7, kMuted), text_mask(c.text, 1, w, 7)) << c.text;
  }
  // Selected and enabled: value in the accent colour, label bright.
  s_values = {{"t", 1}};
  // A single item is row 0 and therefore selected.
  TestMenu m({toggle});
  m.ui.in_page = 1;
  Frame f(320, 224, 0xFF000000);
  vantor_runtime_ui_render_argb8888(&m.ui, f.data(), 320, 224, f.pitch());
  EXPECT_EQ(mask_of(f, 274 - 12, 38, 12, 7, kAccent), text_mask("On", 1, 12, 7));
  EXPECT_EQ(mask_of(f, 46, 38, 6, 7, kBright), text_mask("T", 1, 6, 7));
}

TEST(MenuDraw, FooterAndToast) {
  RuntimeUiItem helped = row("h", "P", "H");
  helped.help = "Some help";
  // The third item lies one level down, so on page P row 2 is the sub-page row and gets the footer
  // for opening it.
  TestMenu m({helped, row("n", "P", "N"), row("s", "P/Sub", "S")});
  struct Case {
    int in_page, row;
    const char* footer;
  };
  for (const Case& c : {Case{0, 0, "UP/DOWN SELECT  LEFT/RIGHT CHANGE  ENTER ACCEPT"}, Case{1, 0, "Some help"},
                        Case{1, 1, "UP/DOWN SELECT  LEFT/RIGHT CHANGE  ENTER ACCEPT"},
                        Case{1, 2, "ENTER OPEN  ESC BACK"}}) {
    m.ui.in_page = c.in_page;
    m.ui.row = c.row;
    Frame f(320, 224, 0xFF000000);
    vantor_runtime_ui_render_argb8888(&m.ui, f.data(), 320, 224, f.pitch());
    // The long hint has 47 characters, 282 pixels, but the text area is 228 and holds 38.
    // text_mask gets the same limit, so both sides are cut at the same character.
    EXPECT_EQ(mask_of(f, 46, 224 - 31, 228, 7, kMuted), text_mask(c.footer, 1, 228, 7)) << c.footer;
    EXPECT_EQ(f.at(46, 224 - 38), kRule);
  }
  // The toast counts down once per drawn frame, right-aligned at R.
  std::snprintf(m.ui.toast_text, sizeof m.ui.toast_text, "Saved");
  // Starts at 2 so that the three draws below show both the count to 0 and that it stays there
  // instead of going negative.
  m.ui.toast_timer = 2;
  Frame f(320, 224, 0xFF000000);
  vantor_runtime_ui_render_argb8888(&m.ui, f.data(), 320, 224, f.pitch());
  EXPECT_EQ(m.ui.toast_timer, 1);
  EXPECT_EQ(mask_of(f, 274 - 30, 224 - 18, 30, 7, kAccent), text_mask("Saved", 1, 30, 7));
  vantor_runtime_ui_render_argb8888(&m.ui, f.data(), 320, 224, f.pitch());
  vantor_runtime_ui_render_argb8888(&m.ui, f.data(), 320, 224, f.pitch());
  EXPECT_EQ(m.ui.toast_timer, 0);
}

TEST(MenuDraw, NothingDrawnForBadArgumentsOrAClosedMenu) {
  TestMenu m({row("a", "P", "A")});
  Frame f(320, 224, 0xFF445566, 320);
  const std::vector<uint32_t> before = f.px;
  // The calls cover a pitch smaller than a row (319 * 4 is below 1280), a zero width, a null
  // buffer, a null menu and a closed menu. Each must leave the buffer as it was.
  vantor_runtime_ui_render_argb8888(&m.ui, f.data(), 320, 224, 319 * 4);
  vantor_runtime_ui_render_argb8888(&m.ui, f.data(), 0, 224, 0);
  vantor_runtime_ui_render_argb8888(&m.ui, nullptr, 320, 224, 1280);
  vantor_runtime_ui_render_argb8888(nullptr, f.data(), 320, 224, 1280);
  m.ui.open = 0;
  vantor_runtime_ui_render_argb8888(&m.ui, f.data(), 320, 224, 1280);
  EXPECT_EQ(f.px, before);
  // A wider pitch is honoured: the padding stays untouched.
  m.ui.open = 1;
  // Rows are 400 pixels apart but only 320 are picture, so columns 320 to 399 must keep the fill.
  Frame wide(320, 224, 0xFF445566, 400);
  vantor_runtime_ui_render_argb8888(&m.ui, wide.data(), 320, 224, wide.pitch());
  EXPECT_EQ(wide.at(330, 100), 0xFF445566u);
  // Column 319 is right of the panel, which ends at 281, so it shows the dimming alone: 0x44 * 125
  // / 255 = 33 = 0x21.
  EXPECT_EQ(wide.at(319, 100), 0xFF212932u);  // dimmed: 125/255 of each channel
}

TEST(MenuDraw, NoticeBoxDrawsAlsoWhileClosed) {
  TestMenu m({row("a", "P", "A")});
  m.ui.open = 0;
  std::snprintf(m.ui.notice_title, sizeof m.ui.notice_title, "SLOT 3");
  std::snprintf(m.ui.notice_text, sizeof m.ui.notice_text, "SAVED\nOK\n");
  Frame f(320, 224, 0xFF000000);
  vantor_runtime_ui_render_argb8888(&m.ui, f.data(), 320, 224, f.pitch());
  // Three lines (a trailing line feed adds none): height 9*3 + 6 = 33; widest
  // 36 + 8 = 44 pixels, centred.
  const int bx = (320 - 44) / 2;
  EXPECT_EQ(f.at(bx, 4), kAccent);
  // Last column and last row of the box, 138 + 43 and 4 + 32. The two checks after it look one
  // pixel further out each way.
  EXPECT_EQ(f.at(bx + 43, 4 + 32), kAccent);
  EXPECT_NE(f.at(bx + 44, 4), kAccent);
  EXPECT_NE(f.at(bx, 4 + 33), kAccent);
  // Text starts 4 pixels inside the box and lines are 9 apart, giving 8, 17 and 26. The title
  // takes the accent colour, the body the bright one.
  EXPECT_EQ(mask_of(f, bx + 4, 8, 36, 7, kAccent), text_mask("SLOT 3", 1, 36, 7));
  EXPECT_EQ(mask_of(f, bx + 4, 17, 36, 7, kBright), text_mask("SAVED", 1, 36, 7));
  EXPECT_EQ(mask_of(f, bx + 4, 26, 36, 7, kBright), text_mask("OK", 1, 36, 7));
  // Body only, at most eight lines; the eighth ends at its line feed.
  TestMenu n({row("a", "P", "A")});
  n.ui.open = 0;
  std::snprintf(n.ui.notice_text, sizeof n.ui.notice_text, "1\n2\n3\n4\n5\n6\n7\n8\n9");
  Frame g(320, 224, 0xFF000000);
  vantor_runtime_ui_render_argb8888(&n.ui, g.data(), 320, 224, g.pitch());
  // One character plus the 8 pixels of padding: 6 + 8 = 14.
  const int gx = (320 - 14) / 2;
  // Eight lines make the box 9 * 8 + 6 = 78 high, so its last row is 81. Row 82 would be painted
  // if the ninth line counted.
  EXPECT_EQ(g.at(gx, 4 + 9 * 8 + 6 - 1), kAccent);
  EXPECT_NE(g.at(gx, 4 + 9 * 8 + 6), kAccent);
  // The box never gets wider than the frame less 2*s.
  TestMenu w({row("a", "P", "A")});
  w.ui.open = 0;
  // The temporary string lives until the end of the full statement, so its c_str() is valid during
  // the call. snprintf cuts the text if the field is shorter than 80 characters.
  std::snprintf(w.ui.notice_text, sizeof w.ui.notice_text, "%s", std::string(80, 'X').c_str());
  Frame h(320, 224, 0xFF000000);
  vantor_runtime_ui_render_argb8888(&w.ui, h.data(), 320, 224, h.pitch());
  // The box is held to 320 - 2 = 318 pixels, columns 1 to 318, with one free column on each side.
  EXPECT_EQ(h.at(1, 4), kAccent);
  EXPECT_EQ(h.at(318, 4), kAccent);
  EXPECT_NE(h.at(0, 4), kAccent);
}

// ---------------------------------------------------------------------------
// Goldens

std::string golden_path(const char* name) {
  std::string src = __FILE__;
  // Built from the path the compiler was given for this source, so the golden directory must be
  // reachable under that path at run time.
  return src.substr(0, src.find_last_of('/')) + "/golden/" + name;
}

// Returns void because the ASSERT macros leave the function with a plain return. Such a failure
// ends only this helper; the calling test goes on to its cleanup.
void expect_golden(const Frame& f, const char* name) {
  const std::string path = golden_path(name);
  const char* update = std::getenv("QD2_UPDATE_GOLDENS");
  // Unset, empty or starting with '0' means compare. Otherwise the picture is written as the new
  // golden and nothing is compared.
  if (update && *update && *update != '0') {
    ASSERT_TRUE(menu_png_write(path, f.px.data(), f.w, f.h, f.stride)) << path;
    return;
  }
  int w = 0, h = 0;
  std::vector<uint32_t> golden;
  ASSERT_TRUE(menu_png_read(path, &w, &h, &golden)) << "missing or unreadable golden " << path;
  // The sizes have to match before the loop below, which uses the golden's width and height to
  // index the frame.
  ASSERT_EQ(w, f.w);
  ASSERT_EQ(h, f.h);
  int differing = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) differing += golden[static_cast<size_t>(y) * w + x] != f.at(x, y);
  // Written under a relative name, so it lands in the working directory and can't overwrite the
  // golden.
  if (differing) menu_png_write(std::string(name) + ".actual.png", f.px.data(), f.w, f.h, f.stride);
  EXPECT_EQ(differing, 0) << name << " differs; the picture drawn is in " << name << ".actual.png";
}

// The standard menu of this runner with the game's six items, values fixed.
const char* golden_section(const char* s) {
  // A null section is passed through, since building the std::string key from null is not allowed.
  // A name that isn't in the map comes back as the caller's own pointer.
  if (!s) return nullptr;
  static const std::map<std::string, const char*> kMap = {
      {"Display", "VIDEO"}, {"Graphics", "VIDEO"}, {"Video", "VIDEO"}, {"Audio", "AUDIO"},
      {"Sound", "AUDIO"},   {"System", "SYSTEM"},  {"Mods", "MODS"},   {"Save states", "SAVE STATES"}};
  auto it = kMap.find(s);
  return it == kMap.end() ? s : it->second;
}
const char* const kGoldenOrder[] = {"VIDEO", "AUDIO", "SYSTEM", "MODS", "SAVE STATES"};
const char* const kHud[] = {"Centered", "Edges"};
const char* const kRace[] = {"Sound effects", "Music", "Both"};

RuntimeUi* golden_menu() {
  // Static so that the layout is still valid after this function returns, as the menu is used by
  // the tests after that.
  static const RuntimeLayout layout = {golden_section, kGoldenOrder, 5};
  RuntimeUiItem items[kRunnerHostItemMax];
  int n = 0;
  {
    // The runner's eight, then game-style items.
    RuntimeUiItem tmp[kRunnerHostItemMax];
    runtime_ui_use_game(nullptr);
    n = runtime_ui_build_host_items(tmp);
    // Only the first kRunnerMenuItemCount entries are kept, and n is set to match, so the three
    // items below follow them directly.
    for (int i = 0; i < kRunnerMenuItemCount; ++i) items[i] = tmp[i];
    n = kRunnerMenuItemCount;
  }
  RuntimeUiItem music = row("mods.musicvol.level", "Audio", "Music volume");
  // Replaces row()'s step of 1; the range stays 0 to 100.
  music.step = 5;
  RuntimeUiItem hud = row("mods.hud.placement", "Mods", "HUD", kRuntimeUiChoice);
  // The choice runs from 0 to 1, so the default maximum of 100 has to be replaced to agree with
  // the two labels.
  hud.max = 1;
  hud.choice_labels = kHud;
  hud.choice_count = 2;
  // Its section "Sound" and the "Audio" of the volume item both map to AUDIO, so the two share a
  // page.
  RuntimeUiItem race = row("mods.racesound.mode", "Sound", "RACE SOUND", kRuntimeUiChoice);
  race.max = 2;
  race.choice_labels = kRace;
  race.choice_count = 3;
  // Item order decides row order within a page. The race item goes last so that it is the bottom
  // row of AUDIO, which the 640x448 test reaches by pressing Up.
  items[n++] = music;
  items[n++] = hud;
  items[n++] = race;
  RuntimeUiStandardDesc d{};
  d.title = "Quasar Drift 2";
  d.subtitle = "Duravur runtime settings";
  d.get = map_get;
  d.platform = "duravur";
  d.layout = &layout;
  d.flags = kRunnerMenuFlags;
  d.view_flags = kRunnerMenuViewFlags;
  d.host_items = items;
  d.host_item_count = static_cast<uint64_t>(n);
  // Replaces the whole map, so values left by an earlier test can't change the pictures.
  s_values = {{"display.fullscreen", 0},   {"display.window_scale", 2}, {"graphics.linear_filter", 1},
              {"audio.volume", 85},        {"audio.bypass_filter", 0},  {"mods.musicvol.level", 100},
              {"mods.racesound.mode", 2},  {"mods.hud.placement", 1},   {"mods.widescreen.enabled", 1},
              {"mods.widescreen.aspect", 0}, {"video.internal_resolution", 0}};
  return vantor_runtime_ui_create_standard(&d);
}

TEST(MenuGolden, VideoPageAt320x224) {
  RuntimeUi* ui = golden_menu();
  ASSERT_NE(ui, nullptr);
  // Opens the menu on its first page, VIDEO, as kGoldenOrder puts it in front.
  vantor_runtime_ui_handle_input(ui, kRuntimeUiMenuKey, 1, 0);
  vantor_runtime_ui_handle_input(ui, kRuntimeUiAccept, 1, 0);  // VIDEO
  vantor_runtime_ui_handle_input(ui, kRuntimeUiDown, 1, 0);    // Window scale
  std::snprintf(ui->toast_text, sizeof ui->toast_text, "Saved");
  // Drawing uses up the timer by one per frame, so any value of at least 1 would show the toast in
  // this single draw.
  ui->toast_timer = 90;
  Frame f(320, 224);
  f.pattern();
  vantor_runtime_ui_render_argb8888(ui, f.data(), 320, 224, f.pitch());
  expect_golden(f, "menu_panel_320x224.png");
  // This menu came from vantor_runtime_ui_create_standard, so it is released with destroy and not
  // with runtime_ui_free_pages as in TestMenu.
  vantor_runtime_ui_destroy(ui);
}

TEST(MenuGolden, AudioPageWithNoticeAt640x448) {
  RuntimeUi* ui = golden_menu();
  ASSERT_NE(ui, nullptr);
  vantor_runtime_ui_handle_input(ui, kRuntimeUiMenuKey, 1, 0);
  vantor_runtime_ui_handle_input(ui, kRuntimeUiDown, 1, 0);    // AUDIO
  vantor_runtime_ui_handle_input(ui, kRuntimeUiAccept, 1, 0);
  // Up on the first row wraps round to the last.
  vantor_runtime_ui_handle_input(ui, kRuntimeUiUp, 1, 0);      // last row: RACE SOUND
  std::snprintf(ui->notice_title, sizeof ui->notice_title, "State");
  // The notice is drawn on top of an open menu as well, so this golden covers both together.
  std::snprintf(ui->notice_text, sizeof ui->notice_text, "Saved to slot 3");
  Frame f(640, 448);
  f.pattern();
  vantor_runtime_ui_render_argb8888(ui, f.data(), 640, 448, f.pitch());
  expect_golden(f, "menu_panel_640x448.png");
  // The page list of the same menu at the same size.
  vantor_runtime_ui_handle_input(ui, kRuntimeUiBack, 1, 0);
  // The notice fields persist between draws; left filled, the box would cover part of the second
  // picture.
  ui->notice_title[0] = ui->notice_text[0] = 0;
  Frame g(640, 448);
  g.pattern();
  vantor_runtime_ui_render_argb8888(ui, g.data(), 640, 448, g.pitch());
  expect_golden(g, "menu_pages_640x448.png");
  vantor_runtime_ui_destroy(ui);
}

}  // namespace
