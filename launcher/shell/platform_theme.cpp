/*
 * Fills theme records from a palette table, turns image files into GL textures, and answers
 * queries about opened game controllers. A texture load goes through load_impl to
 * launcher_image_decode, which reads the file, checks the size in its header, decodes it and
 * applies the colour key before anything is uploaded. Texture calls need a current GL context,
 * while decoding alone does not. The controller functions share s_open: launcher_pads_open fills
 * its slots, the queries find a slot by instance id, and launcher_pads_close_all empties them.
 */
#include "launcher/shell/platform_theme.h"

#include <GL/gl.h>
#include <SDL.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/host_file.h"

const LauncherTheme* g_th = nullptr;
LauncherPad g_pads[8] = {};
int32_t g_pad_count = 0;
// A null controller marks a free slot; the instance id means nothing without one.
LauncherOpenPad s_open[8] = {};
LauncherTexture g_boxart{}, g_tex_pad{}, g_tex_pad_analog{}, g_tex_pad_digital{}, g_tex_brand{}, g_tex_wordmark{},
    g_tex_verdict[4]{}, g_tex_memcard{}, g_tex_cart[5]{}, g_tex_transfer_pak{};

namespace {

// One column of the palette table: the colours that differ between consoles.
struct Palette {
  // Red, green and blue from 0 to 1; opaque() adds the alpha when a theme is filled.
  float bg[3], bg_band[3], bg_panel[3], bg_card[3], control[3], control_hover[3], border[3], highlight[3],
      highlight_deep[3], on_highlight[3], accent[3], text[3], text_muted[3];
  int crt_scanlines;
};

// Indexed by the value of LauncherPalette, so the rows must stay in the order of the enum. A
// palette added there without a row here would still compile and come out all black.
constexpr Palette kPalettes[int(LauncherPalette::Count)] = {
    // Default
    {{0.039f, 0.051f, 0.086f}, {0.071f, 0.090f, 0.145f}, {0.078f, 0.102f, 0.157f}, {0.125f, 0.165f, 0.243f},
     {0.106f, 0.137f, 0.208f}, {0.145f, 0.188f, 0.278f}, {0.169f, 0.208f, 0.314f}, {0.604f, 0.361f, 1.000f},
     {0.431f, 0.247f, 0.812f}, {1.000f, 1.000f, 1.000f}, {0.604f, 0.361f, 1.000f}, {0.925f, 0.933f, 0.965f},
     {0.529f, 0.565f, 0.659f}, 1},
    // Duravur
    {{0.035f, 0.047f, 0.075f}, {0.059f, 0.082f, 0.129f}, {0.067f, 0.094f, 0.149f}, {0.106f, 0.153f, 0.235f},
     {0.082f, 0.114f, 0.176f}, {0.122f, 0.173f, 0.263f}, {0.149f, 0.204f, 0.298f}, {0.090f, 0.635f, 0.902f},
     {0.055f, 0.451f, 0.702f}, {1.000f, 1.000f, 1.000f}, {0.090f, 0.635f, 0.902f}, {0.914f, 0.929f, 0.961f},
     {0.498f, 0.545f, 0.643f}, 1},
    // PSX
    {{0.039f, 0.047f, 0.078f}, {0.063f, 0.078f, 0.122f}, {0.071f, 0.094f, 0.149f}, {0.110f, 0.153f, 0.251f},
     {0.086f, 0.114f, 0.180f}, {0.129f, 0.176f, 0.271f}, {0.157f, 0.196f, 0.282f}, {0.180f, 0.490f, 1.000f},
     {0.102f, 0.353f, 0.839f}, {1.000f, 1.000f, 1.000f}, {0.180f, 0.490f, 1.000f}, {0.910f, 0.925f, 0.961f},
     {0.494f, 0.541f, 0.639f}, 0},
    // GBA
    {{0.047f, 0.043f, 0.090f}, {0.082f, 0.075f, 0.145f}, {0.094f, 0.086f, 0.165f}, {0.145f, 0.133f, 0.247f},
     {0.118f, 0.110f, 0.200f}, {0.161f, 0.149f, 0.271f}, {0.204f, 0.188f, 0.325f}, {0.463f, 0.427f, 0.945f},
     {0.325f, 0.290f, 0.741f}, {1.000f, 1.000f, 1.000f}, {0.463f, 0.427f, 0.945f}, {0.922f, 0.918f, 0.957f},
     {0.525f, 0.510f, 0.647f}, 0},
    // GB
    {{0.043f, 0.055f, 0.031f}, {0.071f, 0.090f, 0.051f}, {0.082f, 0.102f, 0.059f}, {0.122f, 0.153f, 0.086f},
     {0.098f, 0.125f, 0.071f}, {0.141f, 0.176f, 0.098f}, {0.180f, 0.220f, 0.125f}, {0.545f, 0.675f, 0.059f},
     {0.376f, 0.510f, 0.098f}, {0.043f, 0.055f, 0.031f}, {0.604f, 0.361f, 1.000f}, {0.914f, 0.929f, 0.878f},
     {0.545f, 0.573f, 0.475f}, 0},
    // GBC
    {{0.055f, 0.039f, 0.063f}, {0.090f, 0.063f, 0.102f}, {0.102f, 0.071f, 0.114f}, {0.157f, 0.106f, 0.176f},
     {0.129f, 0.090f, 0.145f}, {0.180f, 0.125f, 0.204f}, {0.235f, 0.161f, 0.263f}, {0.859f, 0.239f, 0.616f},
     {0.643f, 0.157f, 0.451f}, {1.000f, 1.000f, 1.000f}, {0.604f, 0.361f, 1.000f}, {0.937f, 0.918f, 0.945f},
     {0.596f, 0.541f, 0.620f}, 0},
    // N64
    {{0.075f, 0.078f, 0.086f}, {0.106f, 0.110f, 0.122f}, {0.098f, 0.102f, 0.114f}, {0.145f, 0.153f, 0.169f},
     {0.125f, 0.129f, 0.145f}, {0.176f, 0.184f, 0.204f}, {0.204f, 0.212f, 0.235f}, {0.878f, 0.227f, 0.184f},
     {0.686f, 0.145f, 0.114f}, {1.000f, 1.000f, 1.000f}, {0.204f, 0.451f, 0.878f}, {0.929f, 0.933f, 0.945f},
     {0.541f, 0.557f, 0.596f}, 0},
    // NES
    {{0.051f, 0.055f, 0.063f}, {0.086f, 0.094f, 0.106f}, {0.098f, 0.106f, 0.118f}, {0.149f, 0.161f, 0.180f},
     {0.125f, 0.137f, 0.153f}, {0.173f, 0.188f, 0.212f}, {0.200f, 0.216f, 0.239f}, {0.898f, 0.196f, 0.153f},
     {0.659f, 0.118f, 0.090f}, {1.000f, 1.000f, 1.000f}, {0.898f, 0.196f, 0.153f}, {0.925f, 0.925f, 0.933f},
     {0.541f, 0.557f, 0.588f}, 1},
    // NDS
    {{0.035f, 0.043f, 0.055f}, {0.059f, 0.071f, 0.086f}, {0.075f, 0.086f, 0.102f}, {0.114f, 0.133f, 0.157f},
     {0.094f, 0.110f, 0.129f}, {0.133f, 0.165f, 0.192f}, {0.204f, 0.235f, 0.267f}, {0.078f, 0.788f, 0.886f},
     {0.047f, 0.553f, 0.667f}, {0.020f, 0.043f, 0.055f}, {0.329f, 0.573f, 0.929f}, {0.925f, 0.941f, 0.957f},
     {0.557f, 0.596f, 0.639f}, 0},
};

LauncherColor opaque(const float (&c)[3]) { return LauncherColor{c[0], c[1], c[2], 1.0f}; }

}  // namespace

void launcher_theme_fill(LauncherPalette palette, LauncherTheme* t) {
  const int i = int(palette);
  // A value outside the table, including Count itself, falls back to row 0, the default palette.
  const Palette& p = kPalettes[(i >= 0 && i < int(LauncherPalette::Count)) ? i : 0];
  *t = LauncherTheme{};
  t->bg = opaque(p.bg);
  t->bg_band = opaque(p.bg_band);
  t->bg_panel = opaque(p.bg_panel);
  t->bg_card = opaque(p.bg_card);
  t->control = opaque(p.control);
  t->control_hover = opaque(p.control_hover);
  t->border = opaque(p.border);
  t->highlight = opaque(p.highlight);
  t->highlight_deep = opaque(p.highlight_deep);
  t->on_highlight = opaque(p.on_highlight);
  t->accent = opaque(p.accent);
  t->text = opaque(p.text);
  t->text_muted = opaque(p.text_muted);
  // From here to the focus width the values are the same for every palette; a palette sets only
  // the 13 colours above and the scanline switch below.
  t->success = LauncherColor{0.275f, 0.890f, 0.608f, 1.0f};
  t->warning = LauncherColor{0.961f, 0.698f, 0.235f, 1.0f};
  t->focus = LauncherColor{0.220f, 0.882f, 0.902f, 1.0f};
  t->scanline = LauncherColor{0.0f, 0.0f, 0.0f, 0.18f};
  t->space_xs = 4;
  t->space_sm = 8;
  t->space_md = 16;
  t->space_lg = 24;
  t->radius_sm = 6;
  t->radius_lg = 14;
  t->font_size = 18;
  t->focus_width = 2.5f;
  t->crt_scanlines = p.crt_scanlines;
}

void launcher_theme_default(LauncherTheme* out) { launcher_theme_fill(LauncherPalette::Default, out); }
void launcher_theme_psx(LauncherTheme* out) { launcher_theme_fill(LauncherPalette::Psx, out); }
void launcher_theme_gba(LauncherTheme* out) { launcher_theme_fill(LauncherPalette::Gba, out); }

// The comparison is exact and case-sensitive: "psx" finds its palette, "PSX" gets the default one.
LauncherPalette launcher_palette_for_platform(const char* id) {
  static const struct {
    const char* id;
    LauncherPalette palette;
  } kIds[] = {{"duravur", LauncherPalette::Duravur}, {"psx", LauncherPalette::Psx}, {"gba", LauncherPalette::Gba},
              {"gb", LauncherPalette::Gb},           {"gbc", LauncherPalette::Gbc}, {"n64", LauncherPalette::N64},
              {"nes", LauncherPalette::Nes},         {"nds", LauncherPalette::Nds}};
  if (id)
    for (const auto& e : kIds)
      if (std::strcmp(e.id, id) == 0) return e.palette;
  return LauncherPalette::Default;
}

bool launcher_texture_size_ok(int w, int h, int max_size) {
  // The product is taken in 64 bits because 65536 x 65536 would overflow an int. The pixel limit
  // equals 4096 x 4096, so 16384 x 1024 still passes where the side limit allows it, and 16384 x
  // 1025 does not.
  return w > 0 && h > 0 && int64_t(w) * int64_t(h) <= 16777216 && w <= max_size && h <= max_size;
}

void launcher_image_color_key(LauncherImage* img, int tol) {
  if (img->rgba.size() < 4) return;
  // The key is the top left pixel's colour; its alpha plays no part.
  const int kr = img->rgba[0], kg = img->rgba[1], kb = img->rgba[2];
  for (size_t i = 0; i + 3 < img->rgba.size(); i += 4) {
    uint8_t* px = &img->rgba[i];
    // The largest channel difference decides. With key (255, 0, 255) and tolerance 8, (250, 6,
    // 255) differs by 6 and is cleared, while (250, 9, 255) differs by 9 and stays. Only alpha
    // changes, so the colour bytes remain.
    const int d = std::max({std::abs(px[0] - kr), std::abs(px[1] - kg), std::abs(px[2] - kb)});
    if (d <= tol) px[3] = 0;
  }
}

bool launcher_image_decode(const char* path, int key_tolerance, int max_size, LauncherImage* out) {
  *out = LauncherImage{};
  if (!path) return false;
  // Read once, within the bound, and only a regular file: a FIFO in a
  // picture's place is never waited on.
  std::string bytes;
  if (!duravur_read_file_bounded(path, kReadMaxAsset, &bytes, nullptr, 0) || bytes.empty()) return false;
  const stbi_uc* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int len = int(bytes.size());
  int w = 0, h = 0, comp = 0;
  // This parses the header without decoding pixels, so an oversized picture is refused before
  // memory is allocated for it.
  const int known = stbi_info_from_memory(data, len, &w, &h, &comp);
  if (!known || !launcher_texture_size_ok(w, h, max_size)) return false;
  int dw = 0, dh = 0;
  // The final 4 forces RGBA output whatever the file holds; the copy below counts on four bytes
  // per pixel.
  stbi_uc* px = stbi_load_from_memory(data, len, &dw, &dh, &comp, 4);
  if (!px) return false;
  // Only what was checked is taken.
  if (dw != w || dh != h) {
    stbi_image_free(px);
    return false;
  }
  out->width = w;
  out->height = h;
  // The pixels are copied into the vector, so stb's buffer has to be freed here on success too.
  out->rgba.assign(px, px + size_t(w) * size_t(h) * 4);
  stbi_image_free(px);
  if (key_tolerance != -1) launcher_image_color_key(out, key_tolerance);
  return true;
}

LauncherTexture load_impl(const char* path, int key_tolerance) {
  // Starts at 0 so that a query which sets nothing makes the size check refuse every picture.
  GLint max_size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
  LauncherImage img;
  if (!launcher_image_decode(path, key_tolerance, max_size, &img)) return LauncherTexture{};
  GLuint name = 0;
  glGenTextures(1, &name);
  if (name == 0) return LauncherTexture{};
  glBindTexture(GL_TEXTURE_2D, name);
  // Rows are packed without padding. Under an alignment of 8, a picture 3 pixels wide would be
  // read with 16-byte rows instead of 12. The setting is left at 1 afterwards.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // GL's default minifying filter expects mipmaps. Only level 0 is uploaded, so without this line
  // the texture would be incomplete and would not sample properly.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Clamping keeps linear filtering from blending in pixels of the opposite edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // GL copies the pixels during this call, so `img` may go out of scope on return.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return LauncherTexture{name, img.width, img.height};
}

LauncherTexture launcher_texture_load(const char* path) { return load_impl(path, -1); }

void launcher_texture_free(LauncherTexture* t) {
  if (!t || t->name == 0) return;
  GLuint name = t->name;
  glDeleteTextures(1, &name);
  // Clearing the name makes a second call do nothing. Width and height keep their old values, so
  // test the name to see whether a texture exists.
  t->name = 0;
}

namespace {

SDL_GameController* open_controller(int32_t instance_id) {
  // The controller is tested as well as the id because an empty slot holds id 0, which SDL also
  // gives to a real device.
  for (const auto& s : s_open)
    if (s.controller && s.instance_id == instance_id) return s.controller;
  return nullptr;
}

}  // namespace

bool launcher_input_gamepad_at_rest(int32_t instance_id) {
  SDL_GameController* c = open_controller(instance_id);
  // A pad that is not open counts as at rest, so a caller waiting for release is not held up by
  // one that has gone.
  if (!c) return true;
  // Buttons 0 to 20 run from A to the touchpad in SDL's numbering.
  for (int b = 0; b <= 20; ++b)
    if (SDL_GameControllerGetButton(c, SDL_GameControllerButton(b))) return false;
  for (int a = 0; a <= 5; ++a) {
    const int v = SDL_GameControllerGetAxis(c, SDL_GameControllerAxis(a));
    // Axes 0 to 5 are the two sticks and the two triggers. About a quarter of full travel is
    // tolerated as drift: 7999 is still at rest, 8000 is not.
    if (v < -7999 || v > 7999) return false;
  }
  return true;
}

uint32_t launcher_input_gamepad_button_mask(int32_t instance_id) {
  SDL_GameController* c = open_controller(instance_id);
  if (!c) return 0;
  uint32_t mask = 0;
  // Bit b stands for SDL button b: A (0) and Start (6) held together give 1 + 64 = 65. A pad that
  // is not open gives 0, the same as one with nothing pressed.
  for (int b = 0; b <= 20; ++b)
    if (SDL_GameControllerGetButton(c, SDL_GameControllerButton(b))) mask |= 1u << b;
  return mask;
}

bool launcher_pads_open(int device_index) {
  for (auto& s : s_open) {
    if (s.controller) continue;
    SDL_GameController* c = SDL_GameControllerOpen(device_index);
    if (!c) return false;
    s.controller = c;
    // The device index is only a position in SDL's current device list and can shift as pads come
    // and go, so the slot keeps the instance id, which stays with the device while it is
    // connected.
    s.instance_id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    s.gyro_on = 0;
    return true;
  }
  return false;
}

void launcher_pads_close_all() {
  for (auto& s : s_open) {
    if (s.controller) SDL_GameControllerClose(s.controller);
    // Resetting the slot after the close frees it for reuse and keeps the queries from reaching a
    // closed controller.
    s = LauncherOpenPad{};
  }
}
