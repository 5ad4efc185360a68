/*
 * Fills the global texture slots that the launcher's views draw from, and empties them again at
 * the end. Paths go through asset(); the model's profile chooses the system-specific pictures, and
 * fixed file names cover the rest. The release walks kShared, so a texture added to the loader
 * must be added to that table too. The flag sheet is not in the table and is freed separately by
 * the backend loop.
 */
#include "launcher/app/backend_assets.h"

#include <cstdio>
#include <string>

#include "launcher/shell/launcher_model.h"
#include "launcher/shell/model_actions.h"
#include "launcher/shell/platform_assets.h"
#include "launcher/shell/platform_theme.h"
#include "launcher/views/toolkit.h"

namespace {

// An image under assets/img/ beside the program; an empty name means none.
LauncherTexture load_img(const char* name, int key_tolerance = -1) {
  if (!name || !*name) return LauncherTexture{};
  return load_impl(asset((std::string("assets/img/") + name).c_str()).c_str(), key_tolerance);
}

// Every shared texture, for the release at the end.
LauncherTexture* const kShared[] = {&g_boxart,         &g_tex_pad,        &g_tex_pad_analog, &g_tex_pad_digital,
                                    &g_tex_brand,      &g_tex_wordmark,   &g_tex_verdict[0], &g_tex_verdict[1],
                                    &g_tex_verdict[2], &g_tex_verdict[3], &g_tex_memcard,    &g_tex_cart[0],
                                    &g_tex_cart[1],    &g_tex_cart[2],    &g_tex_cart[3],    &g_tex_cart[4],
                                    &g_tex_transfer_pak};

}  // namespace

// Byte 16 of the 18-byte TGA header is the pixel depth. A file shorter than the header gives false
// before that byte is looked at.
bool launcher_pad_art_has_alpha(const char* path) {
  FILE* f = path ? lm_open_regular_file(path) : nullptr;  // a FIFO is never waited on
  if (!f) return false;
  unsigned char header[18];
  const bool read = std::fread(header, 1, sizeof header, f) == sizeof header;
  std::fclose(f);
  return read && header[16] == 32;
}

void launcher_backend_load_textures(const LauncherModel* m) {
  const SystemProfile* profile = m ? m->profile : nullptr;
  // A configured cover path goes to asset() as it stands, without the assets/img/ prefix that
  // load_img adds.
  const char* boxart = m && m->boxart_path && *m->boxart_path ? m->boxart_path : "assets/img/boxart.tga";
  g_boxart = launcher_texture_load(asset(boxart).c_str());

  const char* pad = profile && profile->pad_art && *profile->pad_art ? profile->pad_art : "pad.tga";
  const std::string pad_path = asset((std::string("assets/img/") + pad).c_str());
  // Art with its own alpha gets -1, the same value load_img uses by default; other art is
  // colour-keyed with a tolerance of 24.
  g_tex_pad = load_impl(pad_path.c_str(), launcher_pad_art_has_alpha(pad_path.c_str()) ? -1 : 24);
  g_tex_pad_analog = load_img(profile ? profile->pad_art_analog : nullptr);
  g_tex_pad_digital = load_img(profile ? profile->pad_art_digital : nullptr);
  // No brand entry means the generic mark; an empty one means none.
  g_tex_brand = load_img(profile && profile->brand_art ? profile->brand_art : "brand_mark.tga");
  g_tex_wordmark = load_img(profile ? profile->wordmark_art : nullptr);

  // Without pak ports these six slots are not assigned here, yet the release still visits them.
  if (m && launcher_model_pak_ports(m) > 0) {
    static const char* const kCarts[5] = {"cart_empty.tga", "cart_red.tga", "cart_blue.tga", "cart_yellow.tga",
                                          "cart_green.tga"};
    // The table order fixes the index: g_tex_cart[0] is the empty cartridge, g_tex_cart[2] the
    // blue one.
    for (int i = 0; i < 5; ++i) g_tex_cart[i] = load_img(kCarts[i]);
    g_tex_transfer_pak = load_img("tpak_empty.tga");
  }
  static const char* const kVerdicts[4] = {"verdict_ok.tga", "verdict_warn.tga", "verdict_bad.tga",
                                           "verdict_none.tga"};
  for (int i = 0; i < 4; ++i) g_tex_verdict[i] = load_img(kVerdicts[i]);
  g_tex_memcard = load_img("memcard.tga");
}

void launcher_backend_free_textures() {
  // Needs the GL context still current, as loading does.
  for (LauncherTexture* t : kShared) launcher_texture_free(t);
}

bool launcher_backend_load_flag_sheet() {
  if (launcher_flag_sheet_load(asset("assets/img/flags.png").c_str(), &g_flag_sheet)) return true;
  std::fprintf(stderr, "[vui] no flag sheet at assets/img/flags.png; flags fall back to the emoji provider\n");
  return false;
}

int launcher_backend_load_moderation() {
  launcher_moderation_start(asset("moderation.ini").c_str());
  return g_moderation_count;
}
