// What the backend loop reads at start besides its pictures: the flag sheet
// (size rule, presence bits) and the moderation list; and the pad-art header
// rule that decides the colour key.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <stb_image_write.h>

#include "launcher/app/backend_assets.h"
#include "launcher/shell/platform_assets.h"
#include "launcher_test_util.h"

namespace {

// A w x h sheet, fully transparent except the pixels listed (x, y).
std::string write_sheet(const ScratchDir& dir, const char* name, int w, int h,
                        const std::vector<std::pair<int, int>>& opaque) {
  // Colour bytes are 0x40 everywhere, so a transparent pixel still has colour, and a presence test
  // that looked at colour instead of alpha would find all cells filled.
  std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4, 0x40);
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 0;
  // Alpha 1 is the smallest value above zero, so a loader with an alpha threshold would miss these
  // pixels. In a 520 wide sheet (79, 29) sets byte (29 * 520 + 79) * 4 + 3 = 60639.
  for (const auto& [x, y] : opaque) rgba[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3] = 1;
  const std::string path = dir.at(name);
  EXPECT_TRUE(stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4));
  return path;
}

// The sheet is 26 x 26 cells, so 520 x 390 gives cells of 520 / 26 = 20 by 390 / 26 = 15. The
// refused sizes break the rule in the width, the height or both, and 13 covers a side shorter than
// one pixel per cell.
TEST(FlagSheet, SidesMustBeWholeMultiplesOf26) {
  ScratchDir dir;
  struct Case {
    int w, h;
    bool ok;
    int cell_w, cell_h;
  } cases[] = {{520, 390, true, 20, 15}, {26, 26, true, 1, 1}, {500, 500, false, 0, 0},
               {13, 26, false, 0, 0},    {26, 13, false, 0, 0}, {546, 27, false, 0, 0},
               {510, 390, false, 0, 0},  {520, 400, false, 0, 0}};
  for (const Case& c : cases) {
    const std::string path = write_sheet(dir, "flags.png", c.w, c.h, {});
    // A new sheet for each case, so that nothing an earlier load stored can satisfy the checks.
    LauncherFlagSheet sheet;
    EXPECT_EQ(launcher_flag_sheet_load(path.c_str(), &sheet), c.ok) << c.w << "x" << c.h;
    EXPECT_EQ(sheet.loaded, c.ok);
    EXPECT_EQ(sheet.cell_w, c.cell_w);
    EXPECT_EQ(sheet.cell_h, c.cell_h);
    // A refused sheet must hold no pixels; 520 x 390 holds 811200 bytes.
    EXPECT_EQ(sheet.rgba.size(), c.ok ? size_t(c.w) * size_t(c.h) * 4 : 0u);
  }
  LauncherFlagSheet sheet;
  EXPECT_FALSE(launcher_flag_sheet_load(dir.at("missing.png").c_str(), &sheet));
  // This file exists and starts like a PNG, so the failure has to come from decoding, not from
  // opening.
  EXPECT_FALSE(launcher_flag_sheet_load(dir.put("bad.png", "\x89PNG not really").c_str(), &sheet));
}

TEST(FlagSheet, ACellIsPresentWhenAnyOfItsPixelsHasAlpha) {
  ScratchDir dir;
  // 520 x 390: cells of 20 x 15. Opaque pixels: the first pixel of cell
  // (0, 0), the last pixel of cell (25, 25), and the last pixel of cell (3, 1).
  const std::string path = write_sheet(dir, "flags.png", 520, 390, {{0, 0}, {519, 389}, {79, 29}});
  LauncherFlagSheet sheet;
  ASSERT_TRUE(launcher_flag_sheet_load(path.c_str(), &sheet));
  int present = 0;
  for (int row = 0; row < 26; ++row)
    for (int col = 0; col < 26; ++col) present += launcher_flag_sheet_has(sheet, col, row);
  // Exactly three cells: no pixel may also count for a neighbour. Pixel (79, 29) lies in column 79
  // / 20 = 3, row 29 / 15 = 1, and x = 80 would already be column 4, which is checked below.
  EXPECT_EQ(present, 3);
  EXPECT_TRUE(launcher_flag_sheet_has(sheet, 0, 0));
  EXPECT_TRUE(launcher_flag_sheet_has(sheet, 25, 25));
  EXPECT_TRUE(launcher_flag_sheet_has(sheet, 3, 1));
  EXPECT_FALSE(launcher_flag_sheet_has(sheet, 4, 1));
  // Columns run from 0 to 25; one past the end answers false.
  EXPECT_FALSE(launcher_flag_sheet_has(sheet, 26, 0));
  // A freed sheet must answer like one that was never loaded, even for cell (0, 0), which was
  // present.
  launcher_flag_sheet_free(&sheet);
  EXPECT_FALSE(sheet.loaded);
  EXPECT_FALSE(launcher_flag_sheet_has(sheet, 0, 0));
}

// A loaded entry with its texts as std::string, so that whole lists compare by content. In the
// cases below kind 1 comes from [ignored] and kind 2 from [blocked].
struct Entry {
  std::string id, name;
  int kind;
  bool operator==(const Entry& o) const { return id == o.id && name == o.name && kind == o.kind; }
};

// Writes the text to a scratch file, loads it and returns the entries in file order. The array has
// one slot more than the limit given to the loader.
std::vector<Entry> moderation(const std::string& text, int max = kLauncherModerationMax) {
  ScratchDir dir;
  std::vector<LauncherModerationEntry> out(size_t(max) + 1);
  const int n = launcher_moderation_load(dir.put("moderation.ini", text).c_str(), out.data(), max);
  std::vector<Entry> got;
  for (int i = 0; i < n; ++i) got.push_back({out[size_t(i)].id, out[size_t(i)].name, out[size_t(i)].kind});
  return got;
}

TEST(ModerationList, SectionsLinesAndLimits) {
  const std::string id39(39, 'i'), id40(40, 'j'), name70(70, 'n');
  // For the last case, "a=" and 509 x's fill exactly 511 bytes. The rest, "k=v", must not become
  // an entry of its own, and reading must go on normally with "b=2".
  struct Case {
    const char* what;
    std::string text;
    std::vector<Entry> want;
  } cases[] = {
      {"blocked id without a name", "[blocked]\nabc\n", {{"abc", "", 2}}},
      {"lines before a section and in other sections are skipped",
       "x=1\n[friends]\ny=2\n[ignored]\nz=3\n", {{"z", "3", 1}}},
      {"comments, blanks, trimming, CR LF",
       "  [ignored]\t\r\n# c\n; c\n\n \t id one = Name Two \t\r\n[blocked]\nq=\n",
       {{"id one", "Name Two", 1}, {"q", "", 2}}},
      {"empty and too long ids", "[blocked]\n=nameless\n" + id40 + "=x\n" + id39 + "=y\n", {{id39, "y", 2}}},
      {"names are cut at 63 bytes", "[ignored]\na=" + name70 + "\n", {{"a", std::string(63, 'n'), 1}}},
      {"the first = splits", "[ignored]\na=b=c\n", {{"a", "b=c", 1}}},
      {"the tail of a line over 511 bytes is not a line",
       "[ignored]\na=" + std::string(509, 'x') + "k=v\nb=2\n", {{"a", std::string(63, 'x'), 1}, {"b", "2", 1}}},
  };
  for (const Case& c : cases) EXPECT_EQ(moderation(c.text), c.want) << c.what;
  EXPECT_TRUE(moderation("").empty());
  // A missing file gives an empty list, just as an empty one does.
  ScratchDir dir;
  LauncherModerationEntry e[1];
  EXPECT_EQ(launcher_moderation_load(dir.at("none.ini").c_str(), e, 1), 0);
}

TEST(ModerationList, StopsAt512Entries) {
  std::string text = "[blocked]\n";
  // Ids run from p0 to p599, so a last entry of p511 shows that the first 512 lines are kept and
  // the later ones dropped.
  for (int i = 0; i < 600; ++i) text += "p" + std::to_string(i) + "=n\n";
  const std::vector<Entry> got = moderation(text);
  ASSERT_EQ(got.size(), 512u);
  EXPECT_EQ(got.back().id, "p511");
}

TEST(PadArt, OnlyA32BitTgaHeaderSkipsTheColourKey) {
  ScratchDir dir;
  // All zero, so even the four-channel file has alpha 0 in its pixels and the answer can only come
  // from the header's pixel depth.
  const uint8_t px[4 * 4] = {};
  ASSERT_TRUE(stbi_write_tga(dir.at("rgba.tga").c_str(), 2, 2, 4, px));
  ASSERT_TRUE(stbi_write_tga(dir.at("rgb.tga").c_str(), 2, 2, 3, px));
  EXPECT_TRUE(launcher_pad_art_has_alpha(dir.at("rgba.tga").c_str()));
  EXPECT_FALSE(launcher_pad_art_has_alpha(dir.at("rgb.tga").c_str()));
  // Seventeen bytes whose last is 32: no full header, so the key applies.
  EXPECT_FALSE(launcher_pad_art_has_alpha(dir.put("short.tga", std::string(16, '\0') + " ").c_str()));
  EXPECT_FALSE(launcher_pad_art_has_alpha(dir.at("missing.tga").c_str()));
  EXPECT_FALSE(launcher_pad_art_has_alpha(nullptr));
}

}  // namespace
