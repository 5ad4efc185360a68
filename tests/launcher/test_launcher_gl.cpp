// The launcher's OpenGL paths under a private Xvfb with Mesa: the window and
// its 3.3 core context as launcher_platform_open makes them (forced bounds,
// forced scale, hidden test window), texture uploads (pixels, colour key,
// sampling, the GL size limit), freeing, and the shared textures the backend
// loop loads and frees; and the loop itself loading its flag sheet and
// moderation list from beside the program.
#include <gtest/gtest.h>
#include <SDL.h>
#include <SDL_opengl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <stb_image_write.h>

#include "launcher/app/backend_assets.h"
#include "launcher/app/backend_loop.h"
#include "launcher/shell/platform_theme.h"
#include "launcher/shell/platform_window.h"
#include "launcher/views/fonts_backdrop.h"
#include "launcher/views/toolkit.h"
#include "launcher_test_util.h"
#include "tests/support/child_process.h"
#include "tests/support/tools.h"
#include "tests/support/xvfb.h"

namespace {

namespace fs = std::filesystem;

// A scratch HOME (no X resources, so the desktop scale is 1) and the
// launcher's environment switches set for one test, restored afterwards.
class LauncherGl : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string m = missing_program("/usr/bin/Xvfb", "xvfb"); !m.empty()) GTEST_FAIL() << m;
    ASSERT_TRUE(start_xvfb(&xvfb_, &display_)) << "Xvfb did not start";
    set("DISPLAY", display_.c_str());
    set("SDL_VIDEODRIVER", "x11");
    set("HOME", dir_.root().c_str());
    set("XENVIRONMENT", nullptr);
    set("GDK_SCALE", nullptr);
    set("ZUD_FORCE_SCALE", nullptr);
    set("ZUD_FORCE_USABLE_BOUNDS", nullptr);
    set("ZUD_SCRIPT", "quit");
    set("ZUD_TEST_HIDDEN", "1");
  }
  void TearDown() override {
    if (platform_.window) launcher_platform_close(&platform_);
    asset_set_base_for_test("");
    for (const auto& [name, value] : saved_) {
      if (value.first)
        setenv(name.c_str(), value.second.c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      waitpid(xvfb_, nullptr, 0);
    }
  }
  void set(const char* name, const char* value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      saved_[name] = {old != nullptr, old ? old : ""};
    }
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  // Opens the launcher's window (the context is current afterwards).
  void open(int w = 1100, int h = 880) {
    ASSERT_TRUE(launcher_platform_open(&platform_, "Quasar Drift 2", w, h)) << SDL_GetError();
  }
  // A TGA picture (run-length coded, so big sizes stay small on disk).
  std::string picture(const std::string& name, int w, int h, int comp, const std::vector<uint8_t>& px = {}) {
    std::vector<uint8_t> data = px;
    if (data.empty()) data.assign(size_t(w) * size_t(h) * size_t(comp), 0x80);
    stbi_write_tga_with_rle = 1;
    const std::string path = dir_.at(name);
    fs::create_directories(fs::path(path).parent_path());
    EXPECT_TRUE(stbi_write_tga(path.c_str(), w, h, comp, data.data())) << path;
    return path;
  }
  // The environment of a launcher program run as a child on this server.
  std::map<std::string, std::string> child_env() const {
    return {{"DISPLAY", display_},          {"HOME", dir_.root()},    {"SDL_AUDIODRIVER", "dummy"},
            {"LIBGL_ALWAYS_SOFTWARE", "1"}, {"PATH", "/nonexistent"}, {"XDG_CONFIG_HOME", dir_.at("cfg")}};
  }
  // The texture's level 0 as RGBA bytes.
  static std::vector<uint8_t> pixels(const LauncherTexture& t) {
    std::vector<uint8_t> out(size_t(t.width) * size_t(t.height) * 4);
    glBindTexture(GL_TEXTURE_2D, t.name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return out;
  }

  pid_t xvfb_ = 0;
  std::string display_;
  ScratchDir dir_;
  LauncherPlatform platform_{};
  std::map<std::string, std::pair<bool, std::string>> saved_;
};

TEST_F(LauncherGl, PlatformOpenMakesAHiddenGl33CoreWindowPlacedInTheForcedBounds) {
  set("ZUD_FORCE_USABLE_BOUNDS", "1280x720");
  open();
  ASSERT_NE(platform_.window, nullptr);
  ASSERT_NE(platform_.gl_context, nullptr);
  EXPECT_EQ(SDL_GL_GetCurrentContext(), platform_.gl_context);
  GLint major = 0, minor = 0, profile = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  EXPECT_GE(major * 10 + minor, 33) << major << "." << minor;
  EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT) << profile;
  EXPECT_FALSE(profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT) << profile;
  int double_buffer = 0;
  SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &double_buffer);
  EXPECT_EQ(double_buffer, 1);
  const Uint32 flags = SDL_GetWindowFlags(platform_.window);
  EXPECT_TRUE(flags & SDL_WINDOW_OPENGL);
  EXPECT_TRUE(flags & SDL_WINDOW_RESIZABLE);
  EXPECT_TRUE(flags & SDL_WINDOW_HIDDEN) << "a scripted test run opens hidden";
  EXPECT_STREQ(SDL_GetWindowTitle(platform_.window), "Quasar Drift 2");
  // Created at 820 x 656, then placed at 1100 by the room's height (720 less
  // the 2 x 16 margin; no window manager, so no borders) and maximised.
  int w = 0, h = 0, x = 0, y = 0;
  SDL_GetWindowSize(platform_.window, &w, &h);
  SDL_GetWindowPosition(platform_.window, &x, &y);
  EXPECT_EQ(w, 1100);
  EXPECT_EQ(h, 688);
  EXPECT_EQ(x, 90);
  EXPECT_EQ(y, 16);
  EXPECT_TRUE(flags & SDL_WINDOW_MAXIMIZED);
  EXPECT_EQ(platform_.logical_width, 1100);
  EXPECT_EQ(platform_.logical_height, 688);
  EXPECT_FLOAT_EQ(platform_.ui_scale, 1.0f);
  EXPECT_FLOAT_EQ(platform_.pixel_ratio, 1.0f);
  launcher_platform_close(&platform_);
  EXPECT_EQ(platform_.window, nullptr);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST_F(LauncherGl, ForcedScaleDoublesTheWindowAndKeepsTheLogicalSize) {
  set("ZUD_FORCE_SCALE", "2");
  set("ZUD_TEST_HIDDEN", nullptr);
  open(500, 400);
  EXPECT_FALSE(SDL_GetWindowFlags(platform_.window) & SDL_WINDOW_HIDDEN);
  int w = 0, h = 0;
  SDL_GetWindowSize(platform_.window, &w, &h);
  EXPECT_EQ(w, 1000);
  EXPECT_EQ(h, 800);
  EXPECT_EQ(platform_.drawable_width, 1000);
  EXPECT_EQ(platform_.logical_width, 500);
  EXPECT_EQ(platform_.logical_height, 400);
  EXPECT_FLOAT_EQ(platform_.ui_scale, 2.0f);
  EXPECT_FLOAT_EQ(platform_.pixel_ratio, 2.0f);
}

TEST_F(LauncherGl, UploadKeepsThePixelsAppliesTheKeyAndSetsTheSampling) {
  open();
  // 3 x 2, 24-bit: the magenta corner is the key; (250, 10, 240) lies within
  // 24 of it on every channel, (200, 0, 255) and (255, 30, 255) do not.
  const std::vector<uint8_t> rgb = {255, 0, 255, 250, 10, 240, 200, 0,   255,
                                    255, 30, 255, 1,  2,  3,   255, 24, 231};
  const std::string path = picture("pad.tga", 3, 2, 3, rgb);
  const uint8_t alpha_keyed[6] = {0, 0, 255, 255, 255, 0};
  for (int tolerance : {24, -1}) {
    SCOPED_TRACE(tolerance);
    LauncherTexture t = load_impl(path.c_str(), tolerance);
    ASSERT_NE(t.name, 0u);
    EXPECT_EQ(t.width, 3);
    EXPECT_EQ(t.height, 2);
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0) << "the texture is unbound after the upload";
    const std::vector<uint8_t> px = pixels(t);
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(px[size_t(i) * 4 + 0], rgb[size_t(i) * 3 + 0]) << i;
      EXPECT_EQ(px[size_t(i) * 4 + 1], rgb[size_t(i) * 3 + 1]) << i;
      EXPECT_EQ(px[size_t(i) * 4 + 2], rgb[size_t(i) * 3 + 2]) << i;
      EXPECT_EQ(px[size_t(i) * 4 + 3], tolerance < 0 ? 255 : alpha_keyed[i]) << i;
    }
    glBindTexture(GL_TEXTURE_2D, t.name);
    const GLenum params[4] = {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER, GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T};
    const GLint want[4] = {GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};
    for (int i = 0; i < 4; ++i) {
      GLint v = 0;
      glGetTexParameteriv(GL_TEXTURE_2D, params[i], &v);
      EXPECT_EQ(v, want[i]) << i;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    launcher_texture_free(&t);
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(LauncherGl, SizeLimitsIncludeTheImplementationsMaximum) {
  open();
  GLint max = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
  ASSERT_GE(max, 4096);
  struct Case {
    int w, h;
    bool ok;
  } cases[] = {{max + 1, 1, false}, {1, max + 1, false}, {max, 1, true}, {4096, 4097, false}, {4096, 4096, true}};
  for (const Case& c : cases) {
    const std::string path = picture("big.tga", c.w, c.h, 3);
    LauncherTexture t = launcher_texture_load(path.c_str());
    EXPECT_EQ(t.name != 0, c.ok) << c.w << "x" << c.h;
    if (c.ok) {
      GLint w = 0;
      glBindTexture(GL_TEXTURE_2D, t.name);
      glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
      glBindTexture(GL_TEXTURE_2D, 0);
      EXPECT_EQ(w, c.w);
    }
    launcher_texture_free(&t);
    fs::remove(path);
  }
  // Missing and undecodable files are zero textures.
  EXPECT_EQ(launcher_texture_load(dir_.at("missing.tga").c_str()).name, 0u);
  EXPECT_EQ(launcher_texture_load(dir_.put("bad.png", "\x89PNG\r\n\x1a\nbroken").c_str()).name, 0u);
}

TEST_F(LauncherGl, FreeDeletesTheNameOnceAndKeepsTheSize) {
  open();
  LauncherTexture t = launcher_texture_load(picture("a.tga", 5, 4, 4).c_str());
  const GLuint name = t.name;
  ASSERT_NE(name, 0u);
  EXPECT_TRUE(glIsTexture(name));
  launcher_texture_free(&t);
  EXPECT_EQ(t.name, 0u);
  EXPECT_EQ(t.width, 5);
  EXPECT_EQ(t.height, 4);
  EXPECT_FALSE(glIsTexture(name));
  launcher_texture_free(&t);  // twice: harmless
  launcher_texture_free(nullptr);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  // A new texture may take the freed name; freeing the old record again must
  // not delete it.
  LauncherTexture u = launcher_texture_load(picture("b.tga", 2, 2, 4).c_str());
  launcher_texture_free(&t);
  EXPECT_TRUE(glIsTexture(u.name));
  launcher_texture_free(&u);
}

// The profile's pictures under assets/img beside the program: what exists
// loads (pad art keyed unless it has its own alpha), what is missing or
// broken stays a zero texture, and the release frees every name.
TEST_F(LauncherGl, BackendTexturesFollowTheProfile) {
  open();
  asset_set_base_for_test(dir_.root().c_str());
  std::vector<uint8_t> pad(4 * 4 * 3, 0x20);
  pad[0] = 255, pad[1] = 0, pad[2] = 255;  // magenta corner
  picture("assets/img/pad_duravur.tga", 4, 4, 3, pad);
  std::vector<uint8_t> pad32(4 * 4 * 4, 0x20);
  pad32[0] = 255, pad32[1] = 0, pad32[2] = 255, pad32[3] = 255;
  picture("assets/img/pad_n64.tga", 4, 4, 4, pad32);
  picture("assets/img/brand_duravur.tga", 6, 2, 4);
  picture("assets/img/brand_mark.tga", 7, 2, 4);
  picture("assets/img/wordmark_n64.tga", 8, 2, 4);
  picture("assets/img/verdict_ok.tga", 2, 2, 4);
  dir_.put("assets/img/verdict_bad.tga", "not a picture");
  picture("assets/img/cart_red.tga", 3, 3, 4);
  picture("assets/img/tpak_empty.tga", 3, 1, 4);
  const std::string cover = picture("covers/front.tga", 9, 12, 3);

  auto model = duravur_model(0);
  model->boxart_path = cover.c_str();
  launcher_backend_load_textures(model.get());
  EXPECT_EQ(g_boxart.width, 9);
  EXPECT_EQ(g_boxart.height, 12);
  ASSERT_NE(g_tex_pad.name, 0u);
  EXPECT_EQ(pixels(g_tex_pad)[3], 0) << "24-bit pad art gets the colour key";
  EXPECT_EQ(g_tex_brand.width, 6) << "the profile's brand mark";
  EXPECT_EQ(g_tex_wordmark.name, 0u);
  EXPECT_NE(g_tex_verdict[0].name, 0u);
  EXPECT_EQ(g_tex_verdict[1].name, 0u) << "missing";
  EXPECT_EQ(g_tex_verdict[2].name, 0u) << "undecodable";
  EXPECT_EQ(g_tex_memcard.name, 0u);
  EXPECT_EQ(g_tex_cart[1].name, 0u) << "no controller-pak ports";
  const GLuint pad_name = g_tex_pad.name;
  launcher_backend_free_textures();
  EXPECT_EQ(g_boxart.name, 0u);
  EXPECT_EQ(g_tex_pad.name, 0u);
  EXPECT_EQ(g_tex_brand.name, 0u);
  EXPECT_EQ(g_tex_verdict[0].name, 0u);
  EXPECT_FALSE(glIsTexture(pad_name));

  // A console with controller-pak ports, 32-bit pad art, an empty brand name
  // and a wordmark; no cover path means assets/img/boxart.tga (missing here).
  model = duravur_model(0);
  model->profile = &kSystemProfileN64;
  launcher_backend_load_textures(model.get());
  EXPECT_EQ(g_boxart.name, 0u);
  ASSERT_NE(g_tex_pad.name, 0u);
  EXPECT_EQ(pixels(g_tex_pad)[3], 255) << "32-bit pad art keeps its own alpha";
  EXPECT_EQ(g_tex_brand.name, 0u) << "an empty brand name means none";
  EXPECT_EQ(g_tex_wordmark.width, 8);
  EXPECT_NE(g_tex_cart[1].name, 0u);
  EXPECT_EQ(g_tex_cart[0].name, 0u);
  EXPECT_EQ(g_tex_transfer_pak.width, 3);
  launcher_backend_free_textures();
  EXPECT_EQ(g_tex_cart[1].name, 0u);
  EXPECT_EQ(g_tex_transfer_pak.name, 0u);

  // A profile without a brand entry gets the generic mark.
  SystemProfile no_brand = kSystemProfileDuravur;
  no_brand.brand_art = nullptr;
  model->profile = &no_brand;
  launcher_backend_load_textures(model.get());
  EXPECT_EQ(g_tex_brand.width, 7);
  launcher_backend_free_textures();
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The loop reads its flag sheet, moderation list and pictures from beside the
// program (the test program copied into a scratch bin/), and frees the
// pictures when it ends; without them it says so once and goes on.
TEST_F(LauncherGl, LoopLoadsItsFilesFromBesideTheProgram) {
  fs::create_directories(dir_.at("bin/assets/img"));
  const std::string exe = dir_.at("bin/qd2-launcher-test");
  fs::copy_file(QD2_LAUNCHER_TEST_EXE, exe);
  std::map<std::string, std::string> env = child_env();
  env["ZUD_SMOKE_FRAMES"] = "2";
  // A font without colour pictures leaves no emoji back end.
  env["VANTOR_UI_EMOJI_FONT"] =
      fs::path(QD2_LAUNCHER_TEST_EXE).parent_path().string() + "/assets/fonts/LatoLatin-Regular.ttf";
  ChildResult r = run_child({exe}, env, dir_.root());
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("[vui] no flag sheet at assets/img/flags.png; flags fall back to the emoji provider\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("[vui] color emoji backend: none; flags: provider\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("[launcher-test] assets brand=0:0x0 flag_sheet=0 moderation=0\n"), std::string::npos)
      << r.err;

  std::vector<uint8_t> flags(52 * 52 * 4, 0xFF);
  ASSERT_TRUE(stbi_write_png(dir_.at("bin/assets/img/flags.png").c_str(), 52, 52, 4, flags.data(), 52 * 4));
  picture("bin/assets/img/brand_duravur.tga", 6, 2, 4);
  dir_.put("bin/moderation.ini", "[ignored]\na=Ann\n[blocked]\nb\n");
  env.erase("VANTOR_UI_EMOJI_FONT");  // the installed colour emoji font
  r = run_child({exe}, env, dir_.root());
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err.find("no flag sheet"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("[vui] color emoji backend: freetype; flags: bundled sheet\n"), std::string::npos) << r.err;
  // Freed at the end (name 0) after loading at its size; the sheet released.
  EXPECT_NE(r.err.find("[launcher-test] assets brand=0:6x2 flag_sheet=0 moderation=2\n"), std::string::npos)
      << r.err;
}

// With the scale forced to 2 the UI is laid out in logical units at half the
// window's size: a click at window coordinates lands on what is drawn at half
// of them (the header's right-most page button, Settings, 80 units from the
// right edge of the 608-unit-wide layout of a 1216 x 960 window).
TEST_F(LauncherGl, ClicksReachTheUiInLogicalUnits) {
  std::map<std::string, std::string> env = child_env();
  env["ZUD_FORCE_SCALE"] = "2";
  env["ZUD_SCRIPT"] = "wait:3;click:1056,94;wait:3;shot:a.png";
  const ChildResult r = run_child({QD2_LAUNCHER_TEST_EXE}, env, dir_.root());
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("[dbg] shot -> a.png (1216x960)\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(" view=1 "), std::string::npos) << r.err;
}

// The loop's font step: a new scale rebuilds the atlas and leaves a live font
// texture for the next frame (the back end makes it anew only with its first
// device objects); the same scale does nothing.
TEST_F(LauncherGl, AScaleChangeLeavesALiveFontTexture) {
  open();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;
  ASSERT_TRUE(ImGui_ImplOpenGL3_Init("#version 330 core"));
  LauncherTheme theme;
  launcher_theme_fill(LauncherPalette::Duravur, &theme);
  const std::string fonts[4];  // Dear ImGui's own font
  float last = 0.0f;
  GLuint names[2] = {};
  for (int i = 0; i < 3; ++i) {
    const float scale = i < 2 ? 1.0f : 2.0f;
    EXPECT_EQ(launcher_backend_fonts_step(theme, scale, fonts, &last), i != 1) << i;
    ImGui_ImplOpenGL3_NewFrame();
    const GLuint tex = GLuint(reinterpret_cast<intptr_t>(ImGui::GetIO().Fonts->TexID));
    EXPECT_NE(tex, 0u) << i;
    EXPECT_TRUE(glIsTexture(tex)) << i;
    if (i != 1) names[i / 2] = tex;
  }
  EXPECT_FLOAT_EQ(last, 2.0f);
  GLint width = 0;
  glBindTexture(GL_TEXTURE_2D, names[1]);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glBindTexture(GL_TEXTURE_2D, 0);
  EXPECT_EQ(width, ImGui::GetIO().Fonts->TexWidth);
  ImGui_ImplOpenGL3_Shutdown();
  ImGui::DestroyContext();
}

}  // namespace
