// The cover-art gallery: the folder scan (identifier check, file filters,
// role order), the placeholder's proportions, and under Xvfb with a real
// OpenGL context the uploads, the pixel budget, the arrows, the counter's
// wrap and the enlarge modal.
#include <gtest/gtest.h>
#include <SDL.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <stb_image_write.h>

#include "launcher/shell/content_select.h"
#include "launcher/shell/launcher_model.h"
#include "launcher/shell/model_init.h"
#include "launcher/views/artwork_gallery.h"
#include "launcher/views/frame.h"
#include "headless_imgui.h"
#include "launcher/views/toolkit.h"
#include "launcher_test_util.h"
#include "picker_test_util.h"
#include "tests/launcher_program/launcher_test_disc_config.h"
#include "tests/support/xvfb.h"

#include <imgui_internal.h>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> names(const std::vector<fs::path>& paths) {
  std::vector<std::string> out;
  for (const fs::path& p : paths) out.push_back(p.filename().string());
  return out;
}

TEST(ArtworkScan, RoleOrderThenPath) {
  ScratchDir dir;
  fs::create_directories(dir.at("art/QD2"));
  for (const char* f : {"alt.png", "Back.jpg", "disc.tga", "front.png", "2_front_alt.png", "zz_BACK.jpeg", "cd.png"})
    dir.put(std::string("art/QD2/") + f, "x");
  EXPECT_EQ(names(launcher_artwork::scan(dir.at("art"), "QD2")),
            (std::vector<std::string>{"2_front_alt.png", "front.png", "Back.jpg", "zz_BACK.jpeg", "disc.tga",
                                      "alt.png", "cd.png"}));
}

TEST(ArtworkScan, OnlyBoundedRegularImageFiles) {
  ScratchDir dir;
  fs::create_directories(dir.at("art/ID/folder.png"));
  dir.put("art/ID/COVER.PNG", "x");
  dir.put("art/ID/cover.webp", "x");
  dir.put("art/ID/notes.txt", "x");
  dir.put("art/ID/real.jpg", "x");
  fs::create_symlink(dir.at("art/ID/real.jpg"), dir.at("art/ID/link.jpg"));
  dir.put("art/ID/huge.png", "");
  fs::resize_file(dir.at("art/ID/huge.png"), 40ull << 20);  // sparse: no disk used
  dir.put("art/ID/limit.tga", "");
  fs::resize_file(dir.at("art/ID/limit.tga"), kArtworkMaxFileBytes);
  EXPECT_EQ(names(launcher_artwork::scan(dir.at("art"), "ID")),
            (std::vector<std::string>{"COVER.PNG", "limit.tga", "real.jpg"}));
}

TEST(ArtworkScan, IdentifierMustNameAFolderInsideTheRoot) {
  ScratchDir dir;
  const std::string long_ok(64, 'a'), too_long(65, 'a');
  for (const std::string& id : {std::string("x"), std::string(".hidden"), long_ok, too_long, std::string("SLUS-012.34_x")}) {
    fs::create_directories(dir.at("art/" + id));
    dir.put("art/" + id + "/front.png", "x");
  }
  dir.put("x/front.png", "x");  // what "../x" would reach
  struct Case {
    std::string id;
    size_t covers;
  } cases[] = {{"../x", 0},      {".hidden", 0}, {"", 0},    {too_long, 0}, {long_ok, 1},
               {"SLUS-012.34_x", 1}, {"a/b", 0},     {"a b", 0}, {"x", 1},      {"missing", 0}};
  for (const Case& c : cases) EXPECT_EQ(launcher_artwork::scan(dir.at("art"), c.id).size(), c.covers) << c.id;
}

// Headless frames without a graphics context: nothing here uploads a texture.
class GalleryFrames : public ::testing::Test {
 protected:
  void SetUp() override { ui_ = std::make_unique<HeadlessImGui>(ImVec2(1280, 720)); }
  void TearDown() override {
    ui_.reset();
    g_boxart = LauncherTexture{};
  }
  void frame(const std::function<void()>& body) { ui_->frame(body); }
  DesktopPickers pickers_;  // none: the game panel shows its note
  std::unique_ptr<HeadlessImGui> ui_;
};

TEST(ArtworkBudget, ACoverOverTheRestIsSkippedAndASmallerOneMayStillFit) {
  uint64_t used = 0;
  struct Step {
    int w, h;
    bool kept;
  } steps[] = {{4096, 4000, true}, {4096, 4096, true}, {4096, 100, false}, {16, 16, true}, {1, 393216 - 256, true},
               {1, 1, false}};
  for (const Step& s : steps) EXPECT_EQ(artwork_budget_take(&used, s.w, s.h), s.kept) << s.w << "x" << s.h;
  EXPECT_EQ(used, kArtworkPixelBudget);
}

TEST_F(GalleryFrames, PlaceholderKeepsTheCardRatio) {
  struct Case {
    float max_h, width, want_w;
  } cases[] = {{300, 1000, 216}, {300, 100, 100}, {500, 360, 360}};
  for (const Case& c : cases) {
    ImVec2 size;
    frame([&] {
      hero_boxart_centered(LauncherTexture{}, c.max_h, c.width);
      size = ImGui::GetItemRectSize();
    });
    EXPECT_FLOAT_EQ(size.x, c.want_w) << c.width;
    EXPECT_FLOAT_EQ(size.y, c.max_h) << c.width;
  }
  // A cover fills the height unless that makes it wider than the box.
  ImVec2 size;
  frame([&] {
    hero_boxart_centered(LauncherTexture{7, 200, 100}, 100, 1000);
    size = ImGui::GetItemRectSize();
  });
  EXPECT_FLOAT_EQ(size.x, 200);
  frame([&] {
    hero_boxart_centered(LauncherTexture{7, 200, 100}, 100, 50);
    size = ImGui::GetItemRectSize();
  });
  EXPECT_FLOAT_EQ(size.x, 50);
  EXPECT_FLOAT_EQ(size.y, 25);
}

TEST_F(GalleryFrames, NoCoversShowBoxArtOrThePlaceholder) {
  ScratchDir dir;
  auto model = duravur_model(0);
  model->artwork_root = nullptr;
  asset_set_base_for_test(dir.root().c_str());
  copy_str(model->disc_serial, sizeof model->disc_serial, "EMPTY");
  g_artwork.clear();
  ImVec2 after;
  frame([&] {
    draw_artwork_gallery(*model, 300, 400);
    after = ImGui::GetCursorPos();
  });
  asset_set_base_for_test("");
  EXPECT_EQ(g_artwork.key, "EMPTY");
  EXPECT_TRUE(g_artwork.textures.empty());
  const float line = ImGui::GetTextLineHeightWithSpacing();
  EXPECT_GT(after.y, 300 + line * 0.5f);  // placeholder, then the note below it
  // Box art: drawn fitted, no arrows, no note.
  g_boxart = LauncherTexture{9, 100, 100};
  frame([&] {
    const ImVec2 start = ImGui::GetCursorPos();
    draw_artwork_gallery(*model, 300, 400);
    after = ImVec2(ImGui::GetCursorPos().x - start.x, ImGui::GetCursorPos().y - start.y);
    EXPECT_FALSE(ImGui::IsPopupOpen("Cover gallery"));
  });
  EXPECT_LT(after.y, 300 + line);
  g_artwork.clear();
}

// A real window and OpenGL context under Xvfb (Mesa) for the uploads.
class GalleryGl : public GalleryFrames {
 protected:
  void SetUp() override {
    if (!start_xvfb(&xvfb_, &display_)) GTEST_SKIP() << "Xvfb is not available";
    const char* drv = std::getenv("SDL_VIDEODRIVER");
    saved_driver_ = drv ? drv : "";
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window_ = SDL_CreateWindow("gallery", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    gl_ = SDL_GL_CreateContext(window_);
    ASSERT_NE(gl_, nullptr) << SDL_GetError();
    GalleryFrames::SetUp();
    g_artwork.clear();
  }
  void TearDown() override {
    if (gl_) {
      g_artwork.clear();
      GalleryFrames::TearDown();
      SDL_GL_DeleteContext(gl_);
    }
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      waitpid(xvfb_, nullptr, 0);
    }
    setenv("SDL_VIDEODRIVER", saved_driver_.c_str(), 1);
  }
  // A solid picture written as run-length TGA (small and quick for big sizes).
  void picture(const std::string& path, int w, int h) {
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4, 0x80);
    stbi_write_tga_with_rle = 1;
    ASSERT_TRUE(stbi_write_tga(path.c_str(), w, h, 4, rgba.data()));
  }
  void click(const std::string& id) {
    frame([&] { draw_artwork_gallery(*model_, 300, 400); });
    frame([&] {
      draw_artwork_gallery(*model_, 300, 400);
      ImGui::ActivateItem(ImGui::GetID(id.c_str()));
    });
    frame([&] { draw_artwork_gallery(*model_, 300, 400); });
  }

  pid_t xvfb_ = 0;
  std::string display_, saved_driver_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext gl_ = nullptr;
  std::unique_ptr<LauncherModel> model_ = duravur_model(0);
  ScratchDir dir_;
};

TEST_F(GalleryGl, RepositoryCoversLoadInRoleOrder) {
  const char* src = std::getenv("QD2_SOURCE_DIR");
  ASSERT_NE(src, nullptr);
  const std::string root = std::string(src) + "/tests/data/launcher/artwork";
  model_->artwork_root = root.c_str();
  copy_str(model_->disc_serial, sizeof model_->disc_serial, "QD2-TEST");
  g_artwork.sync(*model_);
  EXPECT_EQ(names(g_artwork.paths),
            (std::vector<std::string>{"broken_front.png", "front.png", "Back.jpg", "disc.tga"}));
  ASSERT_EQ(g_artwork.textures.size(), 3u);  // the broken file decodes to nothing
  const int want[3][2] = {{8, 6}, {6, 8}, {4, 4}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(g_artwork.textures[size_t(i)].name, 0u);
    EXPECT_EQ(g_artwork.textures[size_t(i)].width, want[i][0]);
    EXPECT_EQ(g_artwork.textures[size_t(i)].height, want[i][1]);
  }
  // Next wraps from the third to the first, previous from the first to the third.
  const size_t seen[] = {1, 2, 0};
  for (size_t s : seen) {
    click("##cover_next");
    EXPECT_EQ(g_artwork.index, s);
  }
  click("##cover_previous");
  EXPECT_EQ(g_artwork.index, 2u);
  click("##enlarge_cover");
  EXPECT_TRUE(g_artwork.enlarge_open);
  // Another identifier: the modal state closes and the new folder starts at its first cover.
  fs::create_directories(dir_.at("art/OTHER"));
  picture(dir_.at("art/OTHER/front.tga"), 4, 4);
  const std::string other_root = dir_.at("art");
  model_->artwork_root = other_root.c_str();
  copy_str(model_->disc_serial, sizeof model_->disc_serial, "OTHER");
  frame([&] { draw_artwork_gallery(*model_, 300, 400); });
  EXPECT_FALSE(g_artwork.enlarge_open);
  EXPECT_EQ(g_artwork.index, 0u);
  EXPECT_EQ(g_artwork.textures.size(), 1u);
  // One cover: no arrows.
  click("##cover_next");
  EXPECT_EQ(g_artwork.index, 0u);
  g_artwork.clear();
  EXPECT_EQ(g_artwork.key, "");
  EXPECT_TRUE(g_artwork.textures.empty());
}

TEST_F(GalleryGl, PixelBudget) {
  const std::string root = dir_.at("art");
  model_->artwork_root = root.c_str();
  struct Case {
    const char* id;
    std::vector<std::pair<int, int>> sizes;  // loaded in this order
    std::vector<int> kept;                   // heights of the covers kept
  } cases[] = {
      // Two 4096 x 4096 covers fill the budget exactly: a third of any size is skipped.
      {"FULL", {{4096, 4096}, {4096, 4096}, {16, 16}}, {4096, 4096}},
  };
  // Each size is written once and linked into the folders that use it.
  fs::create_directories(dir_.at("pics"));
  for (const Case& c : cases) {
    fs::create_directories(dir_.at(std::string("art/") + c.id));
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      const auto [w, h] = c.sizes[i];
      const std::string pic = dir_.at("pics/" + std::to_string(w) + "x" + std::to_string(h) + ".tga");
      if (!fs::exists(pic)) picture(pic, w, h);
      fs::create_hard_link(pic, dir_.at(std::string("art/") + c.id + "/" + std::to_string(i) + "_front.tga"));
    }
    copy_str(model_->disc_serial, sizeof model_->disc_serial, c.id);
    g_artwork.sync(*model_);
    std::vector<int> kept;
    for (const LauncherTexture& t : g_artwork.textures) kept.push_back(t.height);
    EXPECT_EQ(kept, c.kept) << c.id;
    EXPECT_EQ(g_artwork.paths.size(), c.sizes.size()) << c.id;
  }
}

// A disc console's game panel after a verified disc was chosen: the verdict
// block (not the cartridge's status line) and the disc's covers, whose
// enlarged view opens from the panel.
TEST_F(GalleryGl, DiscPanelDrawsTheVerdictBlockAndTheCoverGallery) {
  LauncherConfig config{};
  configure_disc(&config);
  LauncherSettings settings{};
  auto m = std::make_unique<LauncherModel>();
  launcher_model_init(m.get(), &settings, &config, "");
  launcher_model_set_rom(m.get(), dir_.put("game.cue", "FILE \"game.bin\" BINARY\n").c_str());
  ASSERT_EQ(m->disc_verdict, 1);
  ASSERT_STREQ(m->disc_serial, kLmFallbackDiscSerial);
  fs::create_directories(dir_.at(std::string("art/") + kLmFallbackDiscSerial));
  picture(dir_.at(std::string("art/") + kLmFallbackDiscSerial + "/front.tga"), 6, 8);
  picture(dir_.at(std::string("art/") + kLmFallbackDiscSerial + "/back.tga"), 6, 8);
  const std::string root = dir_.at("art");
  m->artwork_root = root.c_str();
  g_game_visible_h = 720;
  const LauncherTheme& th = ui_->theme;
  auto panel = [&] { draw_game_panel(m.get(), th, false); };
  frame(panel);
  const std::string text = ui_->frame_text(panel);
  EXPECT_NE(text.find("Disc verified"), std::string::npos) << text;
  EXPECT_NE(text.find("Serial"), std::string::npos) << text;
  EXPECT_EQ(text.find("not recognized"), std::string::npos) << text;
  EXPECT_NE(text.find("1 / 2"), std::string::npos) << text;
  EXPECT_EQ(g_artwork.textures.size(), 2u);
  // The cover is the panel's: clicking it opens the enlarged gallery.
  ImGuiWindow* game = nullptr;
  for (ImGuiWindow* w : GImGui->Windows)
    if (w->Active && std::strstr(w->Name, "/game_")) game = w;
  ASSERT_NE(game, nullptr);
  const ImGuiID cover = ImHashStr("##enlarge_cover", 0, game->ID);
  frame([&] {
    panel();
    ImGui::ActivateItem(cover);
  });
  frame(panel);
  frame(panel);
  EXPECT_TRUE(g_artwork.enlarge_open);
  EXPECT_TRUE(ImGui::FindWindowByName("Cover gallery") && ImGui::FindWindowByName("Cover gallery")->Active);
}

}  // namespace
