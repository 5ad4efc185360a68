/*
 * Finds the cover images that belong to the current disc, uploads them as textures and draws them
 * with arrows, a counter and an enlarged popup. Drawing first syncs the shared gallery with the
 * model's disc serial: a new serial frees the old textures, scans that disc's folder and loads
 * what fits the pixel budget, while an unchanged one costs only a comparison. Without covers the
 * box art is shown, and without that a drawn placeholder. Since the drawing reads the gallery's
 * textures and index directly, the sync has to come first in each frame.
 */
#include "launcher/views/artwork_gallery.h"

#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <system_error>

#include "launcher/shell/launcher_model.h"
#include "launcher/shell/pick_request.h"
#include "launcher/views/toolkit.h"

namespace fs = std::filesystem;

ArtworkGallery g_artwork;

namespace {

// Letters, digits, "-", "." and "_", 1 to 64 of them, not starting with "."
// (so the folder never lies outside the root).
bool identifier_ok(const std::string& id) {
  if (id.empty() || id.size() > 64 || id[0] == '.') return false;
  for (char c : id) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '.' || c == '_';
    if (!ok) return false;
  }
  return true;
}

// Matches on the lower-cased file name and takes the first hit, so "Front_Disc.PNG" ranks 0 and
// not 2.
int role_rank(const fs::path& p) {
  const std::string name = lm_lower_ascii(p.filename().string());
  if (name.find("front") != std::string::npos) return 0;
  if (name.find("back") != std::string::npos) return 1;
  if (name.find("disc") != std::string::npos) return 2;
  return 3;
}

ImTextureID texture_id(const LauncherTexture& t) {
  // Goes through intptr_t so that the integer name has pointer width before it is reinterpreted.
  return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(t.name));
}

ImVec2 fit(const LauncherTexture& t, float max_h, float avail_w) {
  if (t.width <= 0 || t.height <= 0 || max_h <= 0) return ImVec2(0, 0);
  // The smaller scale wins, so both limits hold: a 400 x 600 image with max_h 300 and avail_w 150
  // gets min(0.5, 0.375) and becomes 150 x 225. Small images are enlarged the same way.
  const float scale = std::min(max_h / float(t.height), avail_w / float(t.width));
  return ImVec2(float(t.width) * scale, float(t.height) * scale);
}

ImU32 color(const LauncherColor& c) { return ImGui::GetColorU32(to_imvec4(c)); }

}  // namespace

// A refused identifier, a missing folder or an exception all give an empty list, which the gallery
// treats as having no covers.
std::vector<fs::path> launcher_artwork::scan(const fs::path& root, const std::string& identifier) {
  std::vector<fs::path> out;
  // 1.
  if (!identifier_ok(identifier)) return out;
  try {
    // 2.
    std::error_code ec;
    fs::path folder = fs::absolute(root / identifier, ec);
    if (ec) return {};
    folder = folder.lexically_normal();
    // 3.
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    if (ec) return {};
    // 4-5. Regular image files of a bounded size; an error while advancing ends the walk.
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
      if (ec) break;
      // Kept apart from `ec`: a failure on one entry skips just that entry, while `ec` reports the
      // walk itself.
      std::error_code e;
      // Links are tested first because is_regular_file follows them and would accept a link to a
      // file elsewhere.
      if (it->is_symlink(e) || e) continue;
      if (!it->is_regular_file(e) || e) continue;
      const std::string ext = lm_lower_ascii(it->path().extension().string());
      if (ext != ".png" && ext != ".jpg" && ext != ".jpeg" && ext != ".tga") continue;
      const uintmax_t size = it->file_size(e);
      if (e || size > kArtworkMaxFileBytes) continue;
      out.push_back(it->path());
    }
    // 6. Front, back, disc, the rest; by path within a role.
    std::sort(out.begin(), out.end(), [](const fs::path& a, const fs::path& b) {
      const int ra = role_rank(a), rb = role_rank(b);
      if (ra != rb) return ra < rb;
      // The path decides ties, because the order in which a directory is listed is unspecified.
      return a.string() < b.string();
    });
  } catch (const std::exception&) {
    return {};
  }
  return out;
}

bool artwork_budget_take(uint64_t* used, int width, int height) {
  // Widened to 64 bits before multiplying, so large dimensions do not overflow an int; a size of 0
  // or below counts as no pixels. An image of 3000 x 2000 takes 6,000,000.
  const uint64_t area = uint64_t(width > 0 ? width : 0) * uint64_t(height > 0 ? height : 0);
  // A refusal leaves the total untouched, so the caller can go on to try a smaller image.
  if (*used + area > kArtworkPixelBudget) return false;
  *used += area;
  return true;
}

// The textures must be freed before the list is emptied, since the list holds their only names
// here. Resetting the index keeps it valid for whatever is loaded next.
void ArtworkGallery::clear() {
  for (LauncherTexture& t : textures)
    if (t.name != 0) launcher_texture_free(&t);
  textures.clear();
  paths.clear();
  key.clear();
  index = 0;
  enlarge_open = false;
}

void ArtworkGallery::sync(const LauncherModel& model) {
  // 1.
  if (key == model.disc_serial) return;
  // 2.
  clear();
  // Set after clear(), which empties it, and before the scan, so a disc without covers is not
  // scanned again in each frame. Files added later appear only after the serial changes or the
  // gallery is cleared.
  key = model.disc_serial;
  // 3. The artwork root: the model's, else "artwork" beside the program.
  fs::path root;
  if (model.artwork_root && *model.artwork_root) {
    root = model.artwork_root;
  } else {
    fs::path base = fs::path(asset("")).lexically_normal();
    // Drops a trailing separator, so "/opt/app/" becomes "/opt/app"; the root directory is left
    // alone.
    if (!base.has_filename() && base.has_parent_path() && base != base.root_path()) base = base.parent_path();
    root = base / "artwork";
  }
  // 4.
  paths = launcher_artwork::scan(root, key);
  // 5. Upload within the pixel budget; a later, smaller cover may still fit.
  uint64_t pixels = 0;
  for (const fs::path& p : paths) {
    LauncherTexture t = launcher_texture_load(p.c_str());
    if (t.name == 0) continue;
    // The dimensions are known only once the image is loaded, so one that exceeds the budget
    // already has a texture and must be freed here.
    if (!artwork_budget_take(&pixels, t.width, t.height)) {
      launcher_texture_free(&t);
      continue;
    }
    // Images that failed or were refused are missing from this list, so an index into `textures`
    // does not in general match one into `paths`.
    textures.push_back(t);
  }
}

void hero_boxart_centered(const LauncherTexture& tex, float max_h, float width) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const LauncherTheme& th = *g_th;
  if (tex.name != 0 && tex.width > 0 && tex.height > 0) {
    float h = max_h;
    float w = max_h / float(tex.height) * float(tex.width);
    // Fits the height first and falls back to the width: a 200 x 100 image with max_h 300 would be
    // 600 wide, so in a width of 400 it becomes 400 x 200.
    if (w > width) {
      w = width;
      h = width / float(tex.width) * float(tex.height);
    }
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (width - w) * 0.5f);
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const ImVec2 q(p.x + w, p.y + h);
    dl->AddImageRounded(texture_id(tex), p, q, ImVec2(0, 0), ImVec2(1, 1), IM_COL32_WHITE, 4.0f);
    dl->AddRect(p, q, color(th.border), 4.0f, 0, 1.0f);
    // Draw list calls do not move the layout cursor; this item reserves the space so that later
    // widgets land below the image.
    ImGui::Dummy(ImVec2(w, h));
    return;
  }
  // The placeholder: a card with a cartridge on it.
  const float card_w = std::min(width, 0.72f * max_h);
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (width - card_w) * 0.5f);
  const ImVec2 p = ImGui::GetCursorScreenPos();
  const ImVec2 q(p.x + card_w, p.y + max_h);
  dl->AddRectFilled(p, q, color(th.bg_card), 6.0f);
  dl->AddRect(p, q, color(th.border), 6.0f, 0, 1.0f);
  const float body_w = 0.52f * card_w;
  const float body_h = 1.04f * body_w;
  const ImVec2 body_min(p.x + (card_w - body_w) * 0.5f, p.y + (max_h - body_h) * 0.5f);
  const ImVec2 body_max(body_min.x + body_w, body_min.y + body_h);
  dl->AddRectFilled(body_min, body_max, color(th.highlight_deep), 0.1f * body_w);
  for (int i = 0; i < 3; ++i) {
    // The three bars start at 0.2, 0.44 and 0.68 of the body width and are 0.12 wide, so the last
    // one ends at 0.8 and the row is centred.
    const float x = body_min.x + (0.2f + 0.24f * float(i)) * body_w;
    dl->AddRectFilled(ImVec2(x, body_min.y - 0.05f * body_h), ImVec2(x + 0.12f * body_w, body_min.y + 0.1f * body_h),
                      color(th.highlight), 0.03f * body_w);
  }
  dl->AddRectFilled(ImVec2(body_min.x + 0.16f * body_w, body_min.y + 0.3f * body_h),
                    ImVec2(body_max.x - 0.16f * body_w, body_max.y - 0.16f * body_h), color(th.bg_panel),
                    0.04f * body_w);
  ImGui::Dummy(ImVec2(card_w, max_h));
}

void draw_artwork_gallery(const LauncherModel& model, float max_h, float width) {
  ArtworkGallery& g = g_artwork;
  g.sync(model);
  const ImVec2 start = ImGui::GetCursorPos();
  // 1. No covers: the box art, or the placeholder and a note.
  if (g.textures.empty() && g_boxart.name == 0) {
    hero_boxart_centered(LauncherTexture{}, max_h, width);
    ImGui::TextDisabled("No readable cover images in this folder.");
    return;
  }
  // 2-3.
  const LauncherTexture& cover = g.textures.empty() ? g_boxart : g.textures[g.index];
  const size_t count = g.textures.size();
  const float frame_h = ImGui::GetFrameHeight();
  // Space for an arrow is kept on both sides only when there is something to page through: with a
  // width of 400 and a frame height of 20, the margin is 24 and 352 remain.
  const float margin = count > 1 ? frame_h + 4.0f : 0.0f;
  const float avail = std::max(1.0f, width - 2.0f * margin);
  // 4-5. The fitted image with its enlarge button.
  const ImVec2 size = fit(cover, max_h, avail);
  ImGui::SetCursorPos(ImVec2(start.x + margin + (avail - size.x) * 0.5f, start.y));
  const ImVec2 image_pos = ImGui::GetCursorPos();
  ImGui::Image(texture_id(cover), size, ImVec2(0, 0), ImVec2(1, 1));
  ImGui::SetCursorPos(image_pos);
  // The image itself takes no clicks, so an invisible button is laid over it. Its sides are at
  // least 1 because ImGui asserts on a zero-sized one, and fit() returns 0 x 0 for an empty
  // texture.
  if (ImGui::InvisibleButton("##enlarge_cover", ImVec2(std::max(size.x, 1.0f), std::max(size.y, 1.0f)))) {
    g.enlarge_open = true;
    ImGui::OpenPopup("Cover gallery");
  }
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Click to enlarge");
  // 6. Arrows and counter.
  if (count > 1) {
    ImGui::SetCursorPos(ImVec2(start.x, start.y + max_h * 0.5f));
    // Adding the count first avoids going below zero in unsigned arithmetic: index 0 of 3 gives (0
    // + 3 - 1) % 3 = 2.
    if (ImGui::ArrowButton("##cover_previous", ImGuiDir_Left)) g.index = (g.index + count - 1) % count;
    ImGui::SetCursorPos(ImVec2(start.x + width - frame_h, start.y + max_h * 0.5f));
    if (ImGui::ArrowButton("##cover_next", ImGuiDir_Right)) g.index = (g.index + 1) % count;
    ImGui::SetCursorPos(ImVec2(start.x, start.y + size.y));
    ImGui::TextDisabled("%u / %u", unsigned(g.index + 1), unsigned(count));
  } else {
    ImGui::SetCursorPos(ImVec2(start.x, start.y + size.y));
  }
  // 7. The enlarged modal.
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  // Applied whenever the popup appears, so it opens at this share of the window each time and can
  // be resized while open.
  ImGui::SetNextWindowSize(ImVec2(display.x * 0.8f, display.y * 0.85f), ImGuiCond_Appearing);
  // The title doubles as the popup's identifier and must match the one given to OpenPopup.
  // EndPopup belongs inside this branch, as ImGui wants it only after a true result.
  if (ImGui::BeginPopupModal("Cover gallery", &g.enlarge_open, ImGuiWindowFlags_NoSavedSettings)) {
    // Read again after the arrows, so the popup already shows the newly selected cover.
    const LauncherTexture& large = g.textures.empty() ? g_boxart : g.textures[g.index];
    const ImVec2 region = ImGui::GetContentRegionAvail();
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    // Holds back two rows below the image, so the Close button fits without scrolling.
    const float avail_h = std::max(1.0f, region.y - 2.0f * (frame_h + spacing));
    const ImVec2 big = fit(large, avail_h, std::max(1.0f, region.x));
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (region.x - big.x) * 0.5f);
    const ImVec2 big_pos = ImGui::GetCursorPos();
    ImGui::Image(texture_id(large), big, ImVec2(0, 0), ImVec2(1, 1));
    ImGui::SetCursorPos(big_pos);
    ImGui::InvisibleButton("##large_cover", ImVec2(std::max(big.x, 1.0f), std::max(big.y, 1.0f)));
    if (ImGui::Button("Close")) {
      g.enlarge_open = false;
      ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
  }
}
