/*
 * Builds the font atlas, the style and the painted backdrop from the theme. Fonts are added first,
 * the emoji pictures then reserve places as glyphs of the main font, and their pixels are copied
 * in once the atlas is built; apply_scale uploads the result and sets the style. The pictures are
 * globals that outlive a rebuild, so a change of scale alone reuses them. The backdrop reads the
 * theme through g_th instead.
 */
#include "launcher/views/fonts_backdrop.h"

#include <imgui_impl_opengl3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "launcher/shell/platform_assets.h"
#include "launcher/views/imgui_compat.h"
#include "launcher/views/toolkit.h"

// ImGui reads these as pairs of first and last code point, both included, up to the closing 0.
const ImWchar kRanges[] = {0x0020, 0x00FF, 0x2010, 0x2027, 0};
const ImWchar kSymbolRanges[] = {0x2000, 0x206F, 0x2190, 0x21FF, 0x2300, 0x23FF, 0x2460, 0x24FF, 0x25A0,
                                 0x25FF, 0x2600, 0x26FF, 0x2700, 0x27BF, 0x2B00, 0x2BFF, 0};

std::vector<LauncherEmojiSprite> g_emoji_sprites;
std::unordered_map<std::string, int> g_emoji_lookup;
LauncherEmojiProbeFn g_emoji_probe = nullptr;
LauncherEmojiRenderFn g_emoji_render = nullptr;
int g_emoji_px = 0;
uint64_t g_emoji_sprite_bytes = 0;
bool g_emoji_atlas_dirty = false;

namespace {

bool s_logged = false;
// 8 MiB less one byte, tested before each rendering: 2048 pictures of 32 x 32 at 4 bytes a pixel
// make 8388608, so the next one is left out.
constexpr uint64_t kEmojiBudget = 8388607;

}  // namespace

bool launcher_emoji_sprite_render(LauncherEmojiSprite* s, int px) {
  // Results land in locals first, so a failed rendering leaves the sprite as it was. The byte
  // total only grows here; a caller that renders everything again resets it first.
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  if (px <= 0 || !g_emoji_render || !g_emoji_render(s->sequence.data(), s->sequence.size(), px, &w, &h, &rgba) ||
      w <= 0 || h <= 0 || rgba.size() < size_t(w) * size_t(h) * 4)
    return false;
  s->width = w;
  s->height = h;
  s->rgba = std::move(rgba);
  s->rendered = true;
  g_emoji_sprite_bytes += uint64_t(w) * uint64_t(h) * 4;
  return true;
}

LauncherEmojiGlyph emoji_glyph_metrics(int width, int height, float font_size) {
  // One pixel of space follows the picture, which is centred on the font size: 20 x 20 at size 16
  // gives an advance of 21 and a vertical offset of -2.
  return LauncherEmojiGlyph{float(width + 1), 0.0f, (font_size - float(height)) / 2.0f};
}

float launcher_fonts_build(const LauncherTheme& theme, float scale, const char* main_font, const char* cjk_font,
                           const char* symbol_font, const char* emoji_font) {
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  // Also drops the custom rectangles and makes earlier ImFont pointers invalid, so every sprite is
  // placed anew below.
  atlas->Clear();
  const float d = scale > 0.0f ? scale : 1.0f;
  const float fs = theme.font_size;

  ImFontConfig base;
  base.OversampleH = 2;
  base.OversampleV = 2;

  ImFont* main = nullptr;
  main = imcompat::AddFontFromFileTTF(main_font, fs, base, kRanges, d);
  // The merged fonts need a font to join, so the default one stands in when the file gives none.
  if (!main) main = imcompat::AddFontDefault(fs, d);

  ImFontConfig merged = base;
  // Glyphs join the font added before. A code point already present keeps its first glyph, so the
  // order of loading is the order of priority.
  merged.MergeMode = true;
  imcompat::AddFontFromFileTTF(cjk_font, fs, merged, atlas->GetGlyphRangesJapanese(), d);
  ImFontConfig snapped = merged;
  snapped.PixelSnapH = true;
  imcompat::AddFontFromFileTTF(symbol_font, fs, snapped, kSymbolRanges, d);
  // With 16-bit characters the emoji outline ranges (above U+FFFF) cannot be
  // held; emoji show as their pictures or their text fallback.
  (void)emoji_font;

  // Colour pictures, rendered again only when their pixel size changes.
  const int px = int(fs + 0.5f);
  if (px != g_emoji_px) {
    g_emoji_px = px;
    g_emoji_sprite_bytes = 0;
    for (auto& s : g_emoji_sprites) {
      s.rendered = false;
      s.rgba.clear();
      s.rgba.shrink_to_fit();
      if (g_emoji_sprite_bytes > kEmojiBudget || s.sequence.empty()) continue;
      launcher_emoji_sprite_render(&s, px);
    }
  }
  for (size_t i = 0; i < g_emoji_sprites.size(); ++i) {
    auto& s = g_emoji_sprites[i];
    // Follows from the position: sprite 3 is U+E003, and reordering the list changes the codes.
    // Index 8192 would give 0x10000 and gets no glyph.
    s.codepoint = 0xE000u + uint32_t(i);
    s.atlas_rect = -1;
    if (!s.rendered || !main || s.codepoint > 0xFFFF) continue;
    const LauncherEmojiGlyph g = emoji_glyph_metrics(s.width, s.height, fs);
    s.atlas_rect = atlas->AddCustomRectFontGlyph(main, ImWchar(s.codepoint), s.width, s.height, g.advance,
                                                 ImVec2(g.offset_x, g.offset_y));
  }

  unsigned char* pixels = nullptr;
  int aw = 0, ah = 0;
  // Builds and packs the atlas, so rectangles must be added before this and have positions only
  // after it. The pixels are the atlas's own, so what is copied in gets uploaded.
  atlas->GetTexDataAsRGBA32(&pixels, &aw, &ah);
  for (const auto& s : g_emoji_sprites) {
    if (!s.rendered || s.atlas_rect < 0) continue;
    const ImFontAtlasCustomRect* r = atlas->GetCustomRectByIndex(s.atlas_rect);
    if (!r || !r->IsPacked()) continue;
    const int rows = std::min(int(r->Height), s.height), cols = std::min(int(r->Width), s.width);
    // Goes row by row because the atlas is wider than a picture: with aw 512 and a rectangle at
    // 10, 20, row 1 starts at byte (21 * 512 + 10) * 4 = 43048.
    for (int y = 0; y < rows; ++y)
      std::memcpy(pixels + (size_t(r->Y + y) * size_t(aw) + r->X) * 4, s.rgba.data() + size_t(y) * s.width * 4,
                  size_t(cols) * 4);
  }
  g_emoji_atlas_dirty = false;
  imcompat::SetRasterizerDensity(d);

  if (!s_logged) {
    s_logged = true;
    const int backend = g_emoji_probe ? g_emoji_probe() : 0;
    std::fprintf(stderr, "[vui] color emoji backend: %s; flags: %s\n",
                 backend == 2 ? "freetype" : backend == 1 ? "directwrite" : "none",
                 g_flag_sheet.loaded ? "bundled sheet" : "provider");
  }
  return d;
}

void launcher_style_from_theme(const LauncherTheme& t, ImGuiStyle* out) {
  // Starting from a fresh style leaves nothing of an earlier theme; colours not set below come
  // from ImGui's dark set.
  ImGuiStyle s;
  ImGui::StyleColorsDark(&s);
  s.WindowPadding = ImVec2(t.space_lg, t.space_lg);
  s.WindowRounding = s.ChildRounding = t.radius_lg;
  s.ChildBorderSize = s.FrameBorderSize = 1.0f;
  s.FramePadding = s.ItemSpacing = ImVec2(t.space_md, t.space_sm);
  s.FrameRounding = s.GrabRounding = t.radius_sm;
  ImVec4* c = s.Colors;
  c[ImGuiCol_Text] = to_imvec4(t.text);
  c[ImGuiCol_TextDisabled] = to_imvec4(t.text_muted);
  c[ImGuiCol_WindowBg] = to_imvec4(t.bg);
  c[ImGuiCol_ChildBg] = c[ImGuiCol_PopupBg] = c[ImGuiCol_ScrollbarBg] = to_imvec4(t.bg_panel);
  c[ImGuiCol_Border] = c[ImGuiCol_ScrollbarGrab] = c[ImGuiCol_Separator] = to_imvec4(t.border);
  c[ImGuiCol_FrameBg] = c[ImGuiCol_Button] = to_imvec4(t.control);
  for (ImGuiCol i : {ImGuiCol_FrameBgHovered, ImGuiCol_FrameBgActive, ImGuiCol_ScrollbarGrabHovered,
                     ImGuiCol_ButtonHovered, ImGuiCol_Header, ImGuiCol_HeaderHovered})
    c[i] = to_imvec4(t.control_hover);
  c[ImGuiCol_CheckMark] = c[ImGuiCol_ButtonActive] = c[ImGuiCol_HeaderActive] = to_imvec4(t.highlight);
  c[imcompat::kColNavCursor] = to_imvec4(t.focus);
  *out = s;
}

void apply_scale(const LauncherTheme& theme, float scale, const char* main_font, const char* cjk_font,
                 const char* symbol_font, const char* emoji_font) {
  // Needs a current OpenGL context and must run outside a frame, as ImGui locks the atlas between
  // NewFrame and Render.
  launcher_fonts_build(theme, scale, main_font, cjk_font, symbol_font, emoji_font);
  ImGui_ImplOpenGL3_DestroyFontsTexture();
  ImGui_ImplOpenGL3_CreateFontsTexture();
  launcher_style_from_theme(theme, &ImGui::GetStyle());
  imcompat::SetTextLinkColor(to_imvec4(theme.accent));
}

void draw_crt_background(ImVec2 pos, ImVec2 size) {
  const LauncherTheme* t = g_th;
  if (!t) return;
  const float w = size.x, h = size.y;
  ImDrawList* bg = ImGui::GetBackgroundDrawList();
  const ImU32 c_bg = ImGui::GetColorU32(to_imvec4(t->bg));
  const ImU32 c_band = ImGui::GetColorU32(to_imvec4(t->bg_band));
  const float mid = pos.y + 0.42f * h;
  // Corner colours run clockwise from the top left. In an area 1000 units high the band colour is
  // full at 420 and fades both ways.
  bg->AddRectFilledMultiColor(pos, ImVec2(pos.x + w, mid), c_bg, c_bg, c_band, c_band);
  bg->AddRectFilledMultiColor(ImVec2(pos.x, mid), ImVec2(pos.x + w, pos.y + h), c_band, c_band, c_bg, c_bg);
  ImVec4 glow = to_imvec4(t->highlight);
  glow.w *= 0.10f;
  const ImU32 c_glow = ImGui::GetColorU32(glow);
  ImVec4 clear = to_imvec4(t->highlight);
  // The same colour with zero alpha, so the glow fades out without shifting towards black.
  clear.w = 0.0f;
  const ImU32 c_clear = ImGui::GetColorU32(clear);
  bg->AddRectFilledMultiColor(pos, ImVec2(pos.x + w, pos.y + 90.0f), c_glow, c_glow, c_clear, c_clear);
  if (t->crt_scanlines && t->scanline.a > 0.0f) {
    // The foreground list is drawn over the windows, so the lines cover the page's controls too.
    ImDrawList* fg = ImGui::GetForegroundDrawList();
    const ImU32 c_line = ImGui::GetColorU32(to_imvec4(t->scanline));
    for (float y = pos.y; y < pos.y + h; y += 3.0f)
      fg->AddLine(ImVec2(pos.x + 0.5f, y + 0.5f), ImVec2(pos.x + w + 0.5f, y + 0.5f), c_line, 1.0f);
  }
}
