/*
 * Turns emoji byte sequences into RGBA bitmaps, from a flag sheet for country flags and from a
 * colour bitmap font through FreeType for the rest. vantor_emoji_render tries the sheet first,
 * then lets the probe open the font once and test it; launcher_emoji_install puts the renderer and
 * the probe into the hooks g_emoji_render and g_emoji_probe. The font, its bytes and the probe's
 * answer live in globals without a lock, so calls must not overlap. Bitmaps come from calloc and
 * belong to the caller, who frees them with std::free.
 */
#include "launcher/netplay/emoji_render.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/netplay/emoji_text.h"
#include "launcher/shell/platform_assets.h"
#include "launcher/shell/platform_theme.h"
#include "launcher/views/fonts_backdrop.h"
#include "launcher/views/toolkit.h"
#include "runtime/host_file.h"

namespace {

FT_Library g_lib = nullptr;
FT_Face g_face = nullptr;
// Set by the first open_font call whatever its outcome, so a missing font is not searched for
// again.
bool g_tried = false;
// Pixel height of the selected bitmap size; the canvas for drawing glyphs has this height.
int32_t g_strike_h = 0;
bool g_probed = false;
// 0: no usable font; 2: the FreeType path has drawn a test emoji.
int32_t g_backend = 0;

const char* const kCandidates[] = {
    "/usr/share/fonts/noto/NotoColorEmoji.ttf",
    "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf",
    "/usr/share/fonts/google-noto-emoji/NotoColorEmoji.ttf",
    "/usr/share/fonts/google-noto/NotoColorEmoji.ttf",
    "/usr/share/fonts/TTF/NotoColorEmoji.ttf",
    "/usr/local/share/fonts/NotoColorEmoji.ttf",
    "/System/Library/Fonts/Apple Color Emoji.ttc",
};

// Joiners, the keycap mark, the variation selector, skin tones and tag characters. Glyphs are
// placed one by one without shaping, so these are dropped: a thumb with a skin tone draws as the
// plain thumb, and a joined sequence as its parts side by side.
bool skipped(uint32_t c) {
  return c == 0x200D || c == 0x20E3 || c == 0xFE0F || (c >= 0x1F3FB && c <= 0x1F3FF) ||
         (c >= 0xE0020 && c <= 0xE007F);
}

// Source-over with premultiplied colour, the source BGRA stored as RGBA.
void compose(uint8_t* dst, const uint8_t* bgra) {
  const int sa = bgra[3];
  const uint8_t src[3] = {bgra[2], bgra[1], bgra[0]};
  // The source colour already contains its alpha, so only the destination is scaled: source 100
  // with alpha 128 over 200 gives 100 + 200 * 127 / 255 = 199.
  for (int c = 0; c < 3; ++c) dst[c] = uint8_t(std::min(255, src[c] + dst[c] * (255 - sa) / 255));
  dst[3] = uint8_t(sa + (255 - sa) * dst[3] / 255);
}

// Renders the U+1F1E6-based flag of row a, column b from the sheet.
int render_flag(int a, int b, int px, EmojiBitmap* out) {
  const LauncherFlagSheet& sheet = g_flag_sheet;
  if (px <= 0) return 0;
  const int cw = sheet.cell_w, ch = sheet.cell_h;
  // The width follows the cell's proportions: a 40x30 cell at px 16 gives 21.33, rounded to 21.
  const int e = int(std::floor(double(cw) * px / ch + 0.5));
  if (e <= 0) return 0;
  auto* pixels = static_cast<uint8_t*>(std::calloc(size_t(e) * size_t(px), 4));
  if (!pixels) return 0;
  for (int y = 0; y < px; ++y) {
    // Each output pixel averages a box of source pixels. The box is at least one pixel wide and
    // high, so enlarging repeats source pixels instead of finding an empty box.
    const int y0 = y * ch / px, y1 = std::min(std::max((y + 1) * ch / px, y0 + 1), ch);
    for (int x = 0; x < e; ++x) {
      const int x0 = x * cw / e, x1 = std::min(std::max((x + 1) * cw / e, x0 + 1), cw);
      double total = 0, sum[3] = {0, 0, 0};
      int count = 0;
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx) {
          const uint8_t* p =
              sheet.rgba.data() + (size_t(a * ch + sy) * size_t(sheet.width) + size_t(b * cw + sx)) * 4;
          // Colour is weighted by alpha so that clear pixels do not darken the edges: one opaque
          // pixel of 200 and one clear pixel give colour 200 with alpha 128.
          const double al = p[3] / 255.0;
          total += al;
          for (int c = 0; c < 3; ++c) sum[c] += p[c] * al;
          ++count;
        }
      uint8_t* o = pixels + (size_t(y) * size_t(e) + size_t(x)) * 4;
      // A fully clear box keeps the zeros from calloc and avoids a division by zero.
      if (count == 0 || total <= 0) continue;
      for (int c = 0; c < 3; ++c) o[c] = uint8_t(std::floor(sum[c] / total + 0.5));
      o[3] = uint8_t(std::floor(total / count * 255 + 0.5));
    }
  }
  *out = EmojiBitmap{e, px, pixels};
  return 1;
}

bool renderer_slot(const char* seq, size_t len, int px, int* w, int* h, std::vector<uint8_t>* rgba) {
  EmojiBitmap bmp{};
  if (!vantor_emoji_render(seq, len, px, &bmp)) return false;
  *w = bmp.width;
  *h = bmp.height;
  // The vector gets its own copy, so the bitmap can be freed at once. On failure the outputs are
  // left alone.
  rgba->assign(bmp.pixels, bmp.pixels + size_t(bmp.width) * size_t(bmp.height) * 4);
  std::free(bmp.pixels);
  return true;
}

}  // namespace

namespace {

// The bytes of the open face: FreeType reads them for as long as the face
// lives.
std::string g_face_bytes;

void close_face(FT_Face face) {
  // The face must go before its bytes, since FreeType may still read them while closing it.
  FT_Done_Face(face);
  g_face_bytes.clear();
  g_face_bytes.shrink_to_fit();
}

// A face from a font file read through the bounded reader (a regular file
// within kReadMaxAsset; never a FIFO waited on). Null when the file cannot be
// read or holds no font.
FT_Face face_from_file(const char* path) {
  // Overwrites the shared g_face_bytes, so it may only be called while no face is open.
  if (!duravur_read_file_bounded(path, kReadMaxAsset, &g_face_bytes, nullptr, 0) || g_face_bytes.empty()) return nullptr;
  FT_Face face = nullptr;
  // FreeType does not copy the bytes. Index 0 takes the first face, which matters for a collection
  // such as a .ttc file.
  if (FT_New_Memory_Face(g_lib, reinterpret_cast<const FT_Byte*>(g_face_bytes.data()), FT_Long(g_face_bytes.size()),
                         0, &face) != 0) {
    g_face_bytes.clear();
    g_face_bytes.shrink_to_fit();
    return nullptr;
  }
  return face;
}

}  // namespace

bool open_font() {
  if (g_tried) return g_face != nullptr;
  g_tried = true;
  if (FT_Init_FreeType(&g_lib) != 0) {
    g_lib = nullptr;
    return false;
  }
  FT_Face face = nullptr;
  const char* env = std::getenv("VANTOR_UI_EMOJI_FONT");
  if (env && *env) face = face_from_file(env);
  // The first file that opens is the one checked; later ones are not tried.
  for (size_t i = 0; !face && i < sizeof kCandidates / sizeof kCandidates[0]; ++i) face = face_from_file(kCandidates[i]);
  if (!face) return false;
  // The renderer needs ready-made colour bitmaps; a font with outlines only has no fixed sizes and
  // is turned down.
  if (!FT_HAS_COLOR(face) || face->num_fixed_sizes < 1) {
    close_face(face);
    return false;
  }
  int best = 0;
  // The tallest size leaves the most detail for scaling down; among equal heights the first wins.
  for (int i = 1; i < face->num_fixed_sizes; ++i)
    if (face->available_sizes[i].height > face->available_sizes[best].height) best = i;
  if (FT_Select_Size(face, best) != 0) {
    close_face(face);
    return false;
  }
  g_strike_h = face->available_sizes[best].height;
  if (g_strike_h < 1) {
    // Font metrics are in 1/64 pixel, hence the shift by 6. The fixed value after it keeps the
    // height above zero.
    g_strike_h = int32_t(face->size->metrics.height >> 6);
    if (g_strike_h <= 0) g_strike_h = 109;
  }
  // Set last, so a non-null g_face means that a size is selected and g_strike_h is positive.
  g_face = face;
  return true;
}

int vantor_emoji_render_freetype(const char* bytes, size_t length, int px, EmojiBitmap* out) {
  *out = EmojiBitmap{};
  // The font is not opened here; without an earlier successful open_font this answers 0.
  if (!g_face || !bytes || px <= 0) return 0;
  std::vector<FT_UInt> glyphs;
  for (size_t pos = 0; pos < length && glyphs.size() < 16;) {
    uint32_t c;
    pos += utf8_decode(bytes + pos, length - pos, &c);
    if (skipped(c)) continue;
    // Index 0 means that the font lacks the character, which is then left out.
    const FT_UInt g = FT_Get_Char_Index(g_face, c);
    if (g) glyphs.push_back(g);
  }
  if (glyphs.empty()) return 0;
  std::vector<int> advances;
  int W = 0;
  for (FT_UInt g : glyphs) {
    // The first pass only measures, because the canvas needs its full width before anything is
    // drawn. An advance of 8704 is 8704 / 64 = 136 pixels.
    if (FT_Load_Glyph(g_face, g, FT_LOAD_COLOR) != 0) return 0;
    int adv = int(g_face->glyph->advance.x >> 6);
    if (adv <= 0) adv = int(g_face->glyph->bitmap.width);
    advances.push_back(adv);
    W += adv;
  }
  const int H = g_strike_h;
  if (W <= 0 || H <= 0) return 0;
  std::vector<uint8_t> canvas(size_t(W) * size_t(H) * 4, 0);
  const int ascender = int(g_face->size->metrics.ascender >> 6);
  int x = 0;
  for (size_t k = 0; k < glyphs.size(); ++k) {
    // The face has a single glyph slot that each load overwrites, so the glyph is loaded again for
    // drawing.
    if (FT_Load_Glyph(g_face, glyphs[k], FT_LOAD_COLOR) != 0) continue;
    FT_GlyphSlot slot = g_face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) continue;
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_BGRA) continue;
    // bitmap_top counts up from the baseline, while canvas rows count down: ascender 100 and
    // bitmap_top 95 start at row 5.
    const int top = std::max(0, ascender - slot->bitmap_top);
    for (unsigned j = 0; j < bm.rows; ++j) {
      const int row = top + int(j);
      if (row >= H) break;
      const uint8_t* src = bm.buffer + ptrdiff_t(j) * bm.pitch;
      for (unsigned i = 0; i < bm.width; ++i) {
        const int col = x + slot->bitmap_left + int(i);
        // bitmap_left may be negative or push a glyph past the edge; such columns are cut off.
        if (col < 0 || col >= W) continue;
        compose(&canvas[(size_t(row) * size_t(W) + size_t(col)) * 4], src + size_t(i) * 4);
      }
    }
    x += advances[k];
  }
  // A 136x128 canvas at px 16 has scale 0.125, so the result is 17x16 and each pixel averages an
  // 8x8 box.
  const double s = double(px) / H;
  const int w = std::max(1, int(std::floor(W * s + 0.5)));
  auto* pixels = static_cast<uint8_t*>(std::calloc(size_t(w) * size_t(px), 4));
  if (!pixels) return 0;
  for (int y = 0; y < px; ++y) {
    const int y0 = int(std::floor(y / s));
    const int y1 = std::min(std::max(int(std::floor((y + 1) / s)), y0 + 1), H);
    for (int ox = 0; ox < w; ++ox) {
      const int x0 = int(std::floor(ox / s));
      const int x1 = std::min(std::max(int(std::floor((ox + 1) / s)), x0 + 1), W);
      int n = 0;
      long sum[4] = {0, 0, 0, 0};
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx) {
          const uint8_t* p = &canvas[(size_t(sy) * size_t(W) + size_t(sx)) * 4];
          for (int c = 0; c < 4; ++c) sum[c] += p[c];
          ++n;
        }
      if (n == 0) continue;
      uint8_t* o = pixels + (size_t(y) * size_t(w) + size_t(ox)) * 4;
      const long alpha = sum[3] / n;
      o[3] = uint8_t(alpha);
      // The canvas is premultiplied and the result is not, so the colour is divided by alpha:
      // averages of 60 and 120 give 60 * 255 / 120 = 127. The test ensures that alpha is at least
      // 1.
      if (sum[3] >= n)
        for (int c = 0; c < 3; ++c) o[c] = uint8_t(std::min<long>(255, (sum[c] / n) * 255 / alpha));
    }
  }
  *out = EmojiBitmap{w, px, pixels};
  return 1;
}

int emoji_backend_probe() {
  if (g_probed) return g_backend;
  g_probed = true;
  g_backend = 0;
  EmojiBitmap test{};
  // Drawing a real emoji proves the whole path, not just that a font file opened.
  if (open_font() && vantor_emoji_render_freetype("\xF0\x9F\x98\x80", 4, 16, &test)) g_backend = 2;
  // `test` starts empty, so after a failure this frees null, which does nothing.
  std::free(test.pixels);
  return g_backend;
}

int vantor_emoji_render(const char* bytes, size_t length, int px, EmojiBitmap* out) {
  *out = EmojiBitmap{};
  // A flag is two regional indicators of four UTF-8 bytes each. This comes before the font check,
  // so flags in the sheet draw without any font; a pair the sheet lacks goes on to the font.
  if (length == 8 && bytes) {
    uint32_t first, second;
    const size_t n1 = utf8_decode(bytes, 8, &first);
    const size_t n2 = n1 == 4 ? utf8_decode(bytes + 4, 4, &second) : 0;
    if (n2 == 4 && first >= 0x1F1E6 && first <= 0x1F1FF && second >= 0x1F1E6 && second <= 0x1F1FF &&
        launcher_flag_sheet_has(g_flag_sheet, int(second - 0x1F1E6), int(first - 0x1F1E6)))
      return render_flag(int(first - 0x1F1E6), int(second - 0x1F1E6), px, out);
  }
  if (emoji_backend_probe() != 2) return 0;
  if (!bytes || length == 0 || px <= 0) return 0;
  return vantor_emoji_render_freetype(bytes, length, px, out);
}

void np_draw_country_flag(const LauncherTheme& theme, const char* code) {
  if (!code || !code[0] || !code[1]) return;
  const char a = char(std::toupper(static_cast<unsigned char>(code[0])));
  const char b = char(std::toupper(static_cast<unsigned char>(code[1])));
  if (a < 'A' || a > 'Z' || b < 'A' || b > 'Z') return;
  // The sheet is asked with the column (second letter) first and the row second, while render_flag
  // takes the row first.
  const bool shown = launcher_flag_sheet_has(g_flag_sheet, b - 'A', a - 'A') || emoji_backend_probe() == 2;
  if (shown) {
    char seq[9], text[32];
    // Each letter becomes a regional indicator, written as UTF-8: D is 0x1F1E6 + 3 = 0x1F1E9, or
    // F0 9F 87 A9.
    const uint32_t cps[2] = {0x1F1E6u + uint32_t(a - 'A'), 0x1F1E6u + uint32_t(b - 'A')};
    for (int i = 0; i < 2; ++i) {
      seq[i * 4] = char(0xF0);
      seq[i * 4 + 1] = char(0x80 | ((cps[i] >> 12) & 0x3F));
      seq[i * 4 + 2] = char(0x80 | ((cps[i] >> 6) & 0x3F));
      seq[i * 4 + 3] = char(0x80 | (cps[i] & 0x3F));
    }
    seq[8] = 0;
    emoji_display(seq, text, sizeof text);
    ImGui::TextUnformatted(text);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%c%c", a, b);
  } else {
    ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(theme.text_muted));
    ImGui::Text("[%c%c]", a, b);
    ImGui::PopStyleColor();
  }
  // Whatever the caller draws next stays on this line; a code that was turned down above leaves
  // the layout unchanged.
  ImGui::SameLine(0.0f, 6.0f);
}

void launcher_emoji_install() {
  g_emoji_render = renderer_slot;
  g_emoji_probe = emoji_backend_probe;
}

void emoji_render_reset_for_tests() {
  // The face is closed before its library, and with the flags cleared the next probe reads the
  // environment variable and searches again. The installed hooks stay.
  if (g_face) close_face(g_face);
  if (g_lib) FT_Done_FreeType(g_lib);
  g_face = nullptr;
  g_lib = nullptr;
  g_tried = false;
  g_strike_h = 0;
  g_probed = false;
  g_backend = 0;
}
