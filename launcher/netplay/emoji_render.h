// Colour emoji pictures for the emoji text encoding: a country flag from the
// launcher's flag sheet when it holds the flag, anything else drawn with
// FreeType from a colour-emoji font found on the machine (the file named by
// VANTOR_UI_EMOJI_FONT, else the first of the known font paths that opens).
// Also the small country flag beside player names. UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>

struct LauncherTheme;

// A picture: width x height RGBA bytes (malloc'd; the caller frees them),
// rows top to bottom, straight alpha.
struct EmojiBitmap {
  int32_t width;
  int32_t height;
  uint8_t* pixels;
};

// Looks for the colour face once; true while one is open.
bool open_font();
// Draws the sequence's glyphs side by side from the colour face, scaled to
// `px` pixels high. 1 on success.
int vantor_emoji_render_freetype(const char* bytes, size_t length, int px, EmojiBitmap* out);
// The front door: the flag sheet for a flag it holds, else FreeType. `out`
// is cleared first; 1 on success.
int vantor_emoji_render(const char* bytes, size_t length, int px, EmojiBitmap* out);
// The emoji back end, probed once: 0 none, 2 FreeType.
int emoji_backend_probe();
// Draws the flag of a two-letter country code, or the code in brackets.
void np_draw_country_flag(const LauncherTheme& theme, const char* code);
// Puts this renderer behind the font set-up's renderer and probe slots.
void launcher_emoji_install();
// Forgets the face and the probe (tests that switch fonts).
void emoji_render_reset_for_tests();
