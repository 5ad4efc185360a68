// Drawing the in-game menu in software into a 32-bit ARGB frame (0xAARRGGBB,
// every written pixel opaque) with a built-in 5x7 font: the panel, header,
// rows, footer and toast, and the notice box that shows even while the menu
// is closed. Nothing here allocates. The text and rectangle helpers are used
// by other overlays too (the save-state notices).
#pragma once

#include <cstddef>
#include <cstdint>

struct RuntimeUi;
struct SDL_Renderer;

// The font: characters 32..95, row r of a glyph in bits 5r..5r+4, bit 4 of
// a row the leftmost column. Lower case uses the capitals; other characters
// below 128 the fallback; bytes of 128 and above are skipped.
inline constexpr uint64_t kRuntimeUiFallbackGlyph = 0x100420A2Eull;
extern const uint64_t kRuntimeUiFont[64];
// The glyph of a character below 128.
uint64_t runtime_ui_glyph(unsigned char c);

// Colours of a theme, 0xRRGGBB.
struct RuntimeUiTheme {
  uint32_t rule;
  uint32_t highlight;
  uint32_t accent;
  uint32_t panel;
  uint32_t muted;
  uint32_t bright;
};
static_assert(sizeof(RuntimeUiTheme) == 24);
const RuntimeUiTheme* runtime_ui_theme(const char* platform);

// Width of a text in pixels: 6*s per character below 128.
int runtime_ui_text_width(const char* text, int s);
// Scale unit of a frame height: height / 224, at least 1.
int runtime_ui_scale(int height);

// Draws text with its top-left corner at (x, y), each font pixel an s x s
// block; stops before the first character that would end beyond right.
void draw_text(uint32_t* pixels, int width, int height, int pitch, int x, int y, int s, uint32_t colour,
               const char* text, int right);
// The same for the first len bytes of text.
void draw_text_n(uint32_t* pixels, int width, int height, int pitch, int x, int y, int s, uint32_t colour,
                 const char* text, size_t len, int right);
// The same font on an SDL renderer (for overlays drawn after the picture is
// copied, such as the save-state notice): each font pixel an sx x sy
// rectangle in the renderer's current draw colour, characters 6*sx apart.
// Returns the width the text takes (6*sx per character below 128).
int runtime_ui_render_text(SDL_Renderer* renderer, int x, int y, int sx, int sy, const char* text);
// Fills a rectangle clipped to the frame; alpha 255 opaque, else blended per
// channel as (alpha*new + (255-alpha)*old) / 255.
void rect(uint32_t* pixels, int width, int height, int pitch, int x, int y, int w, int h, uint32_t colour,
          int alpha);
// Four opaque bands of the given thickness inside the rectangle.
void outline(uint32_t* pixels, int width, int height, int pitch, int x, int y, int w, int h, int thickness,
             uint32_t colour);

// Draws the menu (when open) and the notice box (when set). Nothing when ui
// or pixels is null, a size is not positive, or pitch < 4 * width. Counts the
// status toast down by one drawn frame.
void vantor_runtime_ui_render_argb8888(RuntimeUi* ui, uint32_t* pixels, int width, int height, int pitch);
// The notice box alone.
void render_toast_argb(const RuntimeUi* ui, uint32_t* pixels, int width, int height, int pitch, int s);
