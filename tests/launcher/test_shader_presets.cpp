// Shader presets: the list found under assets/shaders (labels, skipped names,
// order), the stored-path test, and the "Shader" row in headless frames. The
// preset tree lives in a scratch folder that the asset() base folder points at.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "drawn_text.h"
#include "headless_imgui.h"
#include "launcher/shell/launcher_model.h"
#include "launcher/views/imgui_compat.h"
#include "launcher/views/shader_presets.h"
#include "launcher/views/toolkit.h"
#include "launcher_test_util.h"

namespace fs = std::filesystem;

namespace {

// The program folder is a scratch folder; the working folder can be moved to
// another one. Both come back when the fixture ends.
class ShaderTree : public ::testing::Test {
 protected:
  ShaderTree() : cwd_(fs::current_path()) { asset_set_base_for_test(program_.root().c_str()); }
  ~ShaderTree() override {
    fs::current_path(cwd_);
    asset_set_base_for_test(nullptr);
  }
  std::string preset(const std::string& rel) {
    const fs::path p = fs::path(program_.root()) / "assets/shaders" / rel;
    fs::create_directories(p.parent_path());
    program_.put("assets/shaders/" + rel, "void main() {}\n");
    return p.generic_string();
  }
  std::vector<std::string> labels() const {
    std::vector<std::string> out;
    for (const ShaderPresetEntry& e : g_shader_presets) out.push_back(e.label);
    return out;
  }

  ScratchDir program_;
  ScratchDir elsewhere_;
  fs::path cwd_;
};

TEST_F(ShaderTree, NoFolderGivesAnEmptyList) {
  g_shader_presets.push_back({"Stale", "/nowhere.glsl"});
  refresh_shader_presets();
  EXPECT_TRUE(g_shader_presets.empty());
}

TEST_F(ShaderTree, PresetsAreLabelledFilteredAndSorted) {
  const std::string easy = preset("Presets/CRT_Easy-mode.GLSL");
  preset("crt/crt-royale.glslp");
  preset("zfx.glsl");
  for (const char* skipped : {"_drafts/wip.glsl", ".git/objects/x.glsl", "_private.glsl", ".hidden.glslp", "notes.txt",
                              "crt/royale.glslp.bak", "sub/.cache/y.glsl"})
    preset(skipped);
  fs::create_directories(fs::path(program_.root()) / "assets/shaders/folder.glsl");  // not a file
  fs::create_symlink(easy, fs::path(program_.root()) / "assets/shaders/linked.glsl");

  refresh_shader_presets();
  EXPECT_EQ(labels(), (std::vector<std::string>{"Crt Crt Royale", "Linked", "Presets CRT Easy Mode", "Zfx"}));
  ASSERT_EQ(g_shader_presets.size(), 4u);
  EXPECT_EQ(g_shader_presets[2].path, easy);
  EXPECT_EQ(g_shader_presets[1].path, program_.root() + "/assets/shaders/linked.glsl");

  // Files added while the launcher is open show up at the next refresh.
  preset("added.glsl");
  refresh_shader_presets();
  EXPECT_EQ(g_shader_presets.size(), 5u);
  EXPECT_EQ(g_shader_presets[0].label, "Added");
}

TEST_F(ShaderTree, StoredPathsMatchByFileFromAnyWorkingFolder) {
  const std::string x = preset("x.glsl");
  const std::string gone = preset("gone.glsl");
  fs::remove(gone);
  fs::current_path(elsewhere_.root());
  const struct {
    const char* stored;
    std::string candidate;
    bool match;
  } cases[] = {
      {"assets/shaders/x.glsl", x, true},
      {"assets/shaders/../shaders/x.glsl", x, true},
      {x.c_str(), x, true},
      {"assets/shaders/gone.glsl", gone, false},
      {"assets/shaders/x.glsl", gone, false},
      {"", x, false},
      {nullptr, x, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(shader_path_matches(c.candidate, c.stored), c.match) << (c.stored ? c.stored : "(null)");
  // Relative to the working folder, too.
  fs::current_path(program_.root());
  EXPECT_TRUE(shader_path_matches(x, "./assets/shaders/x.glsl"));
}

// The row on a model with the shader capability, in a 900-px frame.
class ShaderRow : public ShaderTree {
 protected:
  ShaderRow() : mouse_([this] { frame(); }) {
    m_->has_shader = 1;
    m_->platform_label = "GAME BOY ADVANCE";
  }
  void frame() {
    ui_.frame([this] { draw_shader_row(m_.get(), ui_.theme); });
    text_.read();
  }
  // Opens the list by its preview and picks an item by its text.
  void choose(const std::string& preview, const std::string& item) {
    frame();
    mouse_.click(text_.at(preview));
    ASSERT_TRUE(text_.has(item)) << item;
    mouse_.click(text_.at(item, text_.count(item) - 1));
    frame();
  }

  HeadlessImGui ui_{ImVec2(900, 400)};
  MouseFrames mouse_;
  DrawnText text_;
  std::unique_ptr<LauncherModel> m_ = std::make_unique<LauncherModel>();
};

TEST_F(ShaderRow, APresetSwitchesToOpenGlAndNoneOrClearLeaveIt) {
  const std::string royale = preset("crt/royale.glslp");
  fs::current_path(program_.root());
  frame();
  EXPECT_TRUE(text_.has("None"));
  EXPECT_LT(int(text_.colour("Clear") >> IM_COL32_A_SHIFT), 255) << "Clear is disabled without a shader";

  choose("None", "Crt Royale");
  EXPECT_STREQ(m_->settings.shader_path, "assets/shaders/crt/royale.glslp");
  EXPECT_EQ(m_->settings.output_method, 2);
  EXPECT_EQ(m_->settings.renderer, 1);
  EXPECT_TRUE(text_.has("Crt Royale")) << "the stored relative path still names the preset";

  choose("Crt Royale", "None");
  EXPECT_STREQ(m_->settings.shader_path, "");
  EXPECT_EQ(m_->settings.output_method, 2);
  EXPECT_EQ(m_->settings.renderer, 1);

  choose("None", "Crt Royale");
  EXPECT_EQ(int(text_.colour("Clear") >> IM_COL32_A_SHIFT), 255);
  mouse_.click(text_.at("Clear"));
  EXPECT_STREQ(m_->settings.shader_path, "");
  EXPECT_EQ(m_->settings.output_method, 2);
  EXPECT_EQ(m_->settings.renderer, 1);
  (void)royale;
}

TEST_F(ShaderRow, StoredPathsByPlatform) {
  const std::string royale = preset("crt/royale.glslp");
  fs::current_path(elsewhere_.root());
  // Elsewhere the path is relative to the working folder.
  choose("None", "Crt Royale");
  const std::string stored = m_->settings.shader_path;
  EXPECT_EQ(fs::weakly_canonical(fs::path(elsewhere_.root()) / stored), fs::weakly_canonical(royale)) << stored;
  EXPECT_NE(stored[0], '/');
  // The SNES profile stores it under assets/shaders, whatever the working folder.
  m_->platform_label = "SUPER NINTENDO";
  m_->settings.shader_path[0] = 0;
  choose("None", "Crt Royale");
  EXPECT_STREQ(m_->settings.shader_path, "assets/shaders/crt/royale.glslp");
  EXPECT_TRUE(text_.has("Crt Royale"));
}

TEST_F(ShaderRow, AFileOutsideThePresetsIsCustom) {
  preset("crt/royale.glslp");
  const std::string own = elsewhere_.put("mine.glsl", "void main() {}\n");
  copy_str(m_->settings.shader_path, sizeof m_->settings.shader_path, own.c_str());
  frame();
  ASSERT_TRUE(text_.has("Custom"));
  mouse_.click(text_.at("Custom"));
  EXPECT_EQ(text_.count("Custom"), 2) << "the list ends with a marked, disabled Custom";
  EXPECT_LT(int(text_.colour("Custom", 1) >> IM_COL32_A_SHIFT), 255);
  mouse_.click(text_.at("Custom", 1));
  EXPECT_EQ(m_->settings.shader_path, own);
}

TEST_F(ShaderRow, FolderCreatesThePresetsFolderAndOpensIt) {
  static std::vector<std::string> opened;
  opened.clear();
  const imcompat::OpenUrlFn saved = imcompat::g_open_url;
  imcompat::g_open_url = [](const char* url) {
    opened.emplace_back(url);
    return 0;
  };
  const fs::path folder = fs::path(program_.root()) / "assets/shaders";
  ASSERT_FALSE(fs::exists(folder));
  frame();
  mouse_.click(text_.at("Folder"));
  EXPECT_TRUE(fs::is_directory(folder));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "file://" + folder.generic_string());
  imcompat::g_open_url = saved;
}

TEST_F(ShaderRow, NothingWithoutTheCapability) {
  m_->has_shader = 0;
  frame();
  EXPECT_FALSE(text_.has("Shader"));
  draw_shader_row(nullptr, ui_.theme);  // no model: nothing, no crash outside a frame
}

}  // namespace
