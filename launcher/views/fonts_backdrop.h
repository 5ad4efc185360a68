// The launcher's fonts, style and backdrop. apply_scale rebuilds the font
// atlas (four fonts merged into one, plus the emoji pictures as glyphs) and
// the style from the theme for a UI scale; draw_crt_background paints the
// gradients, the top glow and the optional scanlines behind every page.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "launcher/shell/platform_theme.h"

extern const ImWchar kRanges[];
extern const ImWchar kSymbolRanges[];

// One colour emoji picture shown as a glyph of the main font. With 16-bit
// characters its glyph is the private-use code point U+E000 + its index.
struct LauncherEmojiSprite {
  std::string sequence;  // the emoji's UTF-8 text
  uint32_t codepoint;
  int width, height;
  std::vector<uint8_t> rgba;
  bool rendered;
  int atlas_rect;  // -1: none
};

// Renders an emoji sequence at `px` pixels to RGBA; null when no renderer.
using LauncherEmojiRenderFn = bool (*)(const char* seq, size_t len, int px, int* w, int* h,
                                       std::vector<uint8_t>* rgba);

extern std::vector<LauncherEmojiSprite> g_emoji_sprites;
// Sequence bytes to sprite index: each sequence is rendered at most once (a
// failed rendering is remembered too).
extern std::unordered_map<std::string, int> g_emoji_lookup;
extern LauncherEmojiRenderFn g_emoji_render;
// Probes the emoji back end once and answers it: 0 none, 1 the system text
// renderer of another platform, 2 FreeType; null: none.
using LauncherEmojiProbeFn = int (*)();
extern LauncherEmojiProbeFn g_emoji_probe;
extern int g_emoji_px;
extern uint64_t g_emoji_sprite_bytes;
extern bool g_emoji_atlas_dirty;

// Renders the sprite's sequence at `px` pixels through g_emoji_render; on
// success its picture is in place, marked rendered and counted in
// g_emoji_sprite_bytes.
bool launcher_emoji_sprite_render(LauncherEmojiSprite* sprite, int px);

// Glyph placement of a picture of width x height at font_size.
struct LauncherEmojiGlyph {
  float advance, offset_x, offset_y;
};
LauncherEmojiGlyph emoji_glyph_metrics(int width, int height, float font_size);

// Builds the fonts and the atlas pixels (no GPU work); returns the density.
float launcher_fonts_build(const LauncherTheme& theme, float scale, const char* main_font, const char* cjk_font,
                           const char* symbol_font, const char* emoji_font);
// The style of a theme.
void launcher_style_from_theme(const LauncherTheme& theme, ImGuiStyle* style);

void apply_scale(const LauncherTheme& theme, float scale, const char* main_font, const char* cjk_font,
                 const char* symbol_font, const char* emoji_font);
void draw_crt_background(ImVec2 pos, ImVec2 size);
