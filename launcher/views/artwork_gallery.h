// The cover-art gallery of the game panel: the images in the content's
// artwork folder (one sub-folder per content identifier under the artwork
// root), one at a time with arrows, a counter and an enlarged modal; the
// default box art, or a drawn cartridge placeholder, when there are none.
//
// The folder is scanned and its images uploaded once per identifier. Files
// are bounded (32 MiB each) and so are the kept textures (33,554,432 pixels in
// all). UI thread only.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "launcher/shell/platform_theme.h"

struct LauncherModel;

inline constexpr uint64_t kArtworkMaxFileBytes = 33554432;
inline constexpr uint64_t kArtworkPixelBudget = 33554432;

namespace launcher_artwork {
// The identifier's image files under `root`, front covers first, then back,
// disc and the rest, each group by path. Empty for an identifier that is not
// 1-64 of [A-Za-z0-9._-] or begins with ".", and on any problem.
std::vector<std::filesystem::path> scan(const std::filesystem::path& root, const std::string& identifier);
}  // namespace launcher_artwork

// Takes a cover of w x h pixels into the budget `used` when it fits in what is
// left; false (and `used` unchanged) when it does not.
bool artwork_budget_take(uint64_t* used, int width, int height);

class ArtworkGallery {
 public:
  std::string key;
  std::vector<std::filesystem::path> paths;
  std::vector<LauncherTexture> textures;
  size_t index = 0;
  bool enlarge_open = false;

  // Rescans and reloads when the model's identifier differs from `key`.
  void sync(const LauncherModel& model);
  // Deletes the textures and forgets the folder; call while the GL context lives.
  void clear();
};

extern ArtworkGallery g_artwork;

// The gallery at the cursor, at most `max_h` high in a box `width` wide.
void draw_artwork_gallery(const LauncherModel& model, float max_h, float width);
// One cover (or the placeholder when the texture is empty) centred in a box.
void hero_boxart_centered(const LauncherTexture& texture, float max_h, float width);
