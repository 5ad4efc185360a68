// Textures, themes and gamepad queries: the three small services every
// launcher view leans on.
//
// Textures come from image files with size limits, an optional colour key and
// fixed sampling; a zero texture stands for every failure. A theme is one
// constant record of colours and metrics per console family. The pad queries
// read the controllers the backend loop has opened (s_open), matched by SDL
// joystick instance id. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

struct _SDL_GameController;

struct LauncherTexture {
  uint32_t name;  // GL texture name, 0 = no texture
  int32_t width, height;
};

struct LauncherColor {
  float r, g, b, a;
};

// The colours keep this order (index 0..16); pieces that number them address
// the same slots.
struct LauncherTheme {
  LauncherColor bg, bg_band, bg_panel, bg_card, control, control_hover, border, highlight, highlight_deep,
      on_highlight, accent, text, text_muted, success, warning, focus, scanline;
  float space_xs, space_sm, space_md, space_lg;
  float radius_sm, radius_lg;
  float font_size;
  float focus_width;
  int32_t crt_scanlines;
};

enum class LauncherPalette { Default, Duravur, Psx, Gba, Gb, Gbc, N64, Nes, Nds, Count };

void launcher_theme_default(LauncherTheme* out);
void launcher_theme_psx(LauncherTheme* out);
void launcher_theme_gba(LauncherTheme* out);
// Any of the nine palettes.
void launcher_theme_fill(LauncherPalette palette, LauncherTheme* out);
// The palette of a configuration's platform id ("duravur", "psx", ...);
// unknown ids get the default one.
LauncherPalette launcher_palette_for_platform(const char* platform_id);

// A decoded picture, 8-bit RGBA rows.
struct LauncherImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

// Largest picture a texture may hold: at most 16,777,216 pixels and no side
// above the GL limit.
bool launcher_texture_size_ok(int width, int height, int max_texture_size);
// The largest side of a picture that is not a texture (the window icon, the
// flag sheet); launcher_texture_size_ok still limits its pixels.
inline constexpr int kLauncherPictureSideMax = 16384;
// Reads the file through the bounded reader (a regular file of at most
// kReadMaxAsset bytes; a FIFO is never waited on), checks the size in its
// header, decodes to RGBA and applies the colour key (tolerance -1: none).
// False on any failure.
bool launcher_image_decode(const char* path, int key_tolerance, int max_texture_size, LauncherImage* out);
// Pixels within `tolerance` of the first pixel on every channel become
// transparent.
void launcher_image_color_key(LauncherImage* image, int tolerance);

LauncherTexture launcher_texture_load(const char* path);
LauncherTexture load_impl(const char* path, int key_tolerance);
void launcher_texture_free(LauncherTexture* texture);

struct LauncherPad {
  int32_t instance_id;
  char name[64];  // "Gamepad" when SDL reports none
  char guid[40];
  int32_t gyro_valid;
  float gyro;
};

struct LauncherOpenPad {
  int32_t instance_id;
  _SDL_GameController* controller;
  int32_t gyro_on;
};

struct LauncherTheme;
extern const LauncherTheme* g_th;
extern LauncherPad g_pads[8];
extern int32_t g_pad_count;
extern LauncherOpenPad s_open[8];

// The shared textures the backend loop loads and releases.
extern LauncherTexture g_boxart, g_tex_pad, g_tex_pad_analog, g_tex_pad_digital, g_tex_brand, g_tex_wordmark,
    g_tex_verdict[4], g_tex_memcard, g_tex_cart[5], g_tex_transfer_pak;

bool launcher_input_gamepad_at_rest(int32_t instance_id);
uint32_t launcher_input_gamepad_button_mask(int32_t instance_id);

// Opens SDL controller `device_index` into a free s_open slot; false when
// none is free or SDL refuses. launcher_pads_close_all releases every slot.
bool launcher_pads_open(int device_index);
void launcher_pads_close_all();
