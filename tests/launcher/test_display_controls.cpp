// The video panel of the settings page drawn in headless frames on models
// built from this game's configuration and from the all-capabilities test
// configuration: which rows show and in what order, the window-scale clamp,
// the combos' previews and choices, the disabled rules, and the tooltips.
// Texts drawn in a frame are read back through Dear ImGui's text log, which
// hands its text to the clipboard whenever a window of its own (a tooltip, a
// combo's list) ends; the rows after such a window are not logged.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "headless_imgui.h"
#include "launcher/app/launcher_entry.h"
#include "launcher/launcher_host.h"
#include "launcher/shell/model_init.h"
#include "launcher/shell/pick_request.h"
#include "launcher/views/display_controls.h"
#include "launcher/views/settings_panels.h"
#include "tests/launcher_program/launcher_test_configs.h"

namespace {

// This game's configuration as the entry builds it (captured before any
// window opens), changed by `change` when given.
LauncherConfig s_captured;
void (*s_change)(LauncherConfig*) = nullptr;

LauncherConfig game_config(void (*change)(LauncherConfig*) = nullptr) {
  s_change = change;
  g_launcher_host = VantorLauncherHost{};
  g_launcher_host.title = "Quasar Drift 2";
  const LauncherEntrySeams seams{[](LauncherPlatform*, const char*, int, int) { return false; }, nullptr,
                                 [](LauncherConfig* c) {
                                   if (s_change) s_change(c);
                                   s_captured = *c;
                                 }};
  launcher_entry_set_seams_for_test(&seams);
  char rom[600] = {};
  const char* out = nullptr;
  EXPECT_EQ(run_vantor_launcher("Quasar Drift 2", rom, &out, "settings.ini", "rom-QD2.cfg"), 2);
  launcher_entry_set_seams_for_test(nullptr);
  g_launcher_host = VantorLauncherHost{};
  return s_captured;
}

void all_but_window_size(LauncherConfig* c) {
  configure_all(c);
  c->has_window_size = 0;
}

// The settings a fresh install hands the launcher.
LauncherSettings fresh_settings() {
  LauncherSettings s{};
  s.output_method = 2;
  s.window_scale = 3;
  s.audio_frequency = 48000;
  s.volume = 80;
  s.internal_scale = 1;
  s.rewind_enabled = 1;
  s.rewind_depth = 100;
  s.rewind_interval = 4;
  return s;
}

std::unique_ptr<LauncherModel> model_for(const LauncherConfig& config) {
  auto m = std::make_unique<LauncherModel>();
  const LauncherSettings s = fresh_settings();
  launcher_model_init(m.get(), &s, &config, "");
  return m;
}

// Every row label of the panel; a log line names the row whose label it
// starts with (the longest that matches).
const char* const kRowLabels[] = {
    "Window size", "Window scale", "Integer scaling", "Renderer", "Render thread", "Present thread",
    "Smooth motion", "Internal resolution", "Supersampling", "Fullscreen", "Screen layout", "Aspect ratio",
    "Scaling filter", "Texture filtering", "Linear filtering", "Frame blending", "Antialiasing", "FMV filtering",
    "Affine background smoothing", "Screen model", "Scanlines", "Scanline strength", "Frame interpolation",
    "Presentation target", "VSync", "Skip FMVs", "Rewind", "Rewind buffer", "Rewind interval", "Run-ahead",
    "HD textures", "HD texture pack"};

class DisplayPanel : public ::testing::Test {
 protected:
  DisplayPanel() : ui_(kDisplay) {
    ImGuiIO& io = ImGui::GetIO();
    io.ClipboardUserData = &log_;
    io.SetClipboardTextFn = [](void* user, const char* text) { static_cast<std::string*>(user)->append(text); };
  }

  void use(void (*change)(LauncherConfig*)) { m_ = model_for(game_config(change)); }

  // One frame of the video panel inside the page's window; log_ holds every
  // text it drew, tooltips included.
  void frame(const std::function<void()>& before = nullptr) {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(kDisplay);
    ImGui::Begin("frame", nullptr, ImGuiWindowFlags_NoDecoration);
    if (before) before();
    log_.clear();
    ImGui::LogToClipboard();
    panel_video_draw(m_.get(), &ui_.theme);
    ImGui::LogFinish();
    ImGui::End();
    ImGui::EndFrame();
  }

  // The panel's child window (after a first frame).
  ImGuiWindow* panel() {
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
      if (std::strncmp(w->Name, "frame/disp_", 11) == 0) return w;
    ADD_FAILURE() << "no panel window";
    return nullptr;
  }
  // The id of an item in `w` under the id scopes of `path` (its last entry).
  static ImGuiID id_in(ImGuiWindow* w, std::initializer_list<const char*> path) {
    ImGuiID seed = w->ID;
    for (const char* p : path) seed = ImHashStr(p, 0, seed);
    return seed;
  }
  static ImGuiID id_in(ImGuiWindow* w, int index, const char* label) {
    return ImHashStr(label, 0, ImHashData(&index, sizeof index, w->ID));
  }
  // Where the item is on screen: a frame drawn with the item as the
  // navigation target records its rectangle. A frame before it lets the
  // panel's height (fitted to the content of the frame before) settle.
  ImVec2 centre_of(ImGuiWindow* w, ImGuiID id) {
    frame();
    ImGuiContext& g = *ImGui::GetCurrentContext();
    ImGuiWindow* const keep = g.NavWindow;
    w->NavRectRel[0] = ImRect();
    frame([&] {
      g.NavWindow = w;
      g.NavId = id;
      g.NavLayer = ImGuiNavLayer_Main;
    });
    const ImRect r = ImGui::WindowRectRelToAbs(w, w->NavRectRel[0]);
    g.NavId = 0;
    g.NavWindow = keep;
    EXPECT_GT(r.GetWidth(), 0.0f) << "item not drawn";
    return r.GetCenter();
  }
  void mouse(ImVec2 at, bool down = false) {
    ImGui::GetIO().MousePos = at;
    ImGui::GetIO().MouseDown[0] = down;
    frame();
  }
  // A left click on an item: move, press, release, move away.
  void click(ImGuiWindow* w, ImGuiID id) {
    const ImVec2 at = centre_of(w, id);
    mouse(at);
    mouse(at, true);
    mouse(at);
    mouse(ImVec2(-1, -1));
  }
  void click(std::initializer_list<const char*> path) { click(panel(), id_in(panel(), path)); }
  // Opens a combo of the panel and clicks its item `label` (items under a
  // numbered id scope when `index` is not negative).
  void choose(const char* combo, const char* label, int index = -1) {
    click({combo});
    ImGuiWindow* popup = ImGui::FindWindowByName("##Combo_00");
    ASSERT_TRUE(popup && popup->Active) << combo;
    click(popup, index < 0 ? id_in(popup, {label}) : id_in(popup, index, label));
  }
  // Rests the mouse on an item past the hover delay; log_ then holds the
  // tooltip. The mouse stays there until the next move.
  void hover(ImGuiWindow* w, ImGuiID id) {
    const ImVec2 at = centre_of(w, id);
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 0.3f;
    for (int i = 0; i < 4; ++i) mouse(at);
    io.DeltaTime = 1.0f / 60.0f;
  }
  void hover(std::initializer_list<const char*> path) { hover(panel(), id_in(panel(), path)); }

  // The rows the last frame drew, in order.
  std::vector<std::string> rows() const {
    std::vector<std::string> out;
    std::istringstream in(log_);
    for (std::string line; std::getline(in, line);) {
      const size_t start = line.find_first_not_of(' ');
      if (start == std::string::npos) continue;
      line = line.substr(start);
      if (line.rfind("[ ] ", 0) == 0 || line.rfind("[x] ", 0) == 0) line = line.substr(4);  // a labelled box
      const char* best = nullptr;
      for (const char* label : kRowLabels) {
        const size_t n = std::strlen(label);
        if (line.compare(0, n, label) == 0 && (line.size() == n || line[n] == ' ') &&
            (!best || n > std::strlen(best)))
          best = label;
      }
      if (best) out.emplace_back(best);
    }
    return out;
  }
  // The log line of the row `label` ("" when none). An empty combo preview
  // leaves the label alone on its line.
  std::string line_of(const std::string& label) const {
    std::istringstream in(log_);
    for (std::string line; std::getline(in, line);)
      if (line == label || line.rfind(label + " ", 0) == 0) return line;
    return "";
  }
  bool drew(const std::string& text) const { return log_.find(text) != std::string::npos; }
  size_t count(const std::string& text) const {
    size_t n = 0;
    for (size_t at = log_.find(text); at != std::string::npos; at = log_.find(text, at + 1)) ++n;
    return n;
  }

  inline static const ImVec2 kDisplay{1100, 900};
  HeadlessImGui ui_;
  std::unique_ptr<LauncherModel> m_;
  std::string log_;
};

using Rows = std::vector<std::string>;

TEST_F(DisplayPanel, ThisGamesConfigurationShowsItsRowsInOrder) {
  use(nullptr);
  frame();
  EXPECT_EQ(rows(), (Rows{"Window scale", "Internal resolution", "Fullscreen", "Linear filtering", "Rewind",
                          "Rewind buffer", "Rewind interval"}))
      << log_;
  // The note follows its combo.
  const size_t note = log_.find("Experimental: road, cars and scenery are redrawn at 2x-4x");
  ASSERT_NE(note, std::string::npos) << log_;
  EXPECT_LT(log_.find("Internal resolution"), note);
  EXPECT_LT(note, log_.find("Fullscreen"));
  EXPECT_EQ(line_of("Window scale"), "Window scale { 3x }");
  EXPECT_EQ(line_of("Rewind buffer"), "Rewind buffer [ 100 ]");
  EXPECT_EQ(line_of("Rewind interval"), "Rewind interval [ 4 ]");
}

TEST_F(DisplayPanel, AllCapabilitiesDrawEveryRowInDeepOrder) {
  const Rows head = {"Window size", "Integer scaling", "Renderer"};
  const Rows threads = {"Render thread", "Present thread", "Smooth motion"};
  const Rows middle = {"Internal resolution", "Fullscreen", "Aspect ratio", "Scaling filter", "Frame blending",
                       "Antialiasing", "FMV filtering", "Affine background smoothing", "Screen model", "Scanlines",
                       "Scanline strength"};
  const Rows interpolation = {"Frame interpolation", "Presentation target"};
  const Rows tail = {"VSync", "Skip FMVs", "Rewind", "Rewind buffer", "Rewind interval", "Run-ahead", "HD textures"};
  // Render threads and frame interpolation exist only beside renderer 1 (not
  // the software renderer 0), whatever the capabilities say.
  for (int renderer : {0, 1}) {
    use(configure_all);
    m_->settings.renderer = renderer;
    m_->settings.scanlines = 1;
    m_->settings.frame_interpolation = 1;
    frame();
    Rows want = head;
    if (renderer == 1) want.insert(want.end(), threads.begin(), threads.end());
    want.insert(want.end(), middle.begin(), middle.end());
    if (renderer == 1) want.insert(want.end(), interpolation.begin(), interpolation.end());
    want.insert(want.end(), tail.begin(), tail.end());
    EXPECT_EQ(rows(), want) << "renderer " << renderer << "\n" << log_;
  }
}

TEST_F(DisplayPanel, SimpleLayoutWithoutDeepCapabilities) {
  use([](LauncherConfig* c) {
    c->has_internal_resolution = 0;
    c->has_rewind = 0;
    c->has_vsync_mode = 1;
    c->has_hd_textures = 1;
    c->has_frame_blend = 1;
    c->has_integer_scaling = 1;
    c->has_affine_filter = 1;
    c->has_run_ahead = 1;
    c->aspect_choice_bits = 6;
  });
  ASSERT_FALSE(any_deep_display(m_.get()));
  frame();
  EXPECT_EQ(rows(), (Rows{"Window scale", "Fullscreen", "Aspect ratio", "Integer scaling", "Linear filtering",
                          "Affine background smoothing", "Frame blending", "Run-ahead", "VSync", "HD texture pack"}))
      << log_;
  EXPECT_TRUE(drew("(not set)")) << log_;
  EXPECT_TRUE(drew("[ Browse ]")) << log_;
  // VSync is a box here: ticked for any mode but Off; a click goes to Off and back to On.
  m_->settings.vsync_mode = 3;
  frame();
  EXPECT_EQ(line_of("VSync"), "VSync [x]");
  click({"##vsync"});
  EXPECT_EQ(m_->settings.vsync_mode, 2);
  click({"##vsync"});
  EXPECT_EQ(m_->settings.vsync_mode, 1);
}

TEST_F(DisplayPanel, WindowScaleIsStoredWithinOneToSix) {
  const struct {
    int stored, kept;
    const char* preview;
  } cases[] = {{8, 6, ""}, {7, 6, ""}, {6, 6, " { 6x }"}, {4, 4, " { 4x }"},
               {1, 1, " { 1x }"}, {0, 1, " { 1x }"}, {-3, 1, " { 1x }"}};
  // This game's configuration and the all-capabilities one without a window
  // size button (which replaces the scale row).
  for (auto change : {static_cast<void (*)(LauncherConfig*)>(nullptr), all_but_window_size}) {
    for (const auto& c : cases) {
      use(change);
      m_->settings.window_scale = c.stored;
      frame();
      EXPECT_EQ(line_of("Window scale"), std::string("Window scale") + c.preview) << c.stored;
      EXPECT_EQ(m_->settings.window_scale, c.kept) << c.stored;
    }
  }
  use(nullptr);
  frame();
  choose("##window_scale", "5x");
  EXPECT_EQ(m_->settings.window_scale, 5);
  EXPECT_EQ(line_of("Window scale"), "Window scale { 5x }");
}

TEST_F(DisplayPanel, InternalResolutionPreviewIsEmptyForAnUnlistedValue) {
  use(configure_all);
  m_->settings.internal_scale = 7;
  frame();
  EXPECT_EQ(line_of("Internal resolution"), "Internal resolution") << log_;
  EXPECT_EQ(m_->settings.internal_scale, 7) << "drawing alone changes nothing";
  choose("##internal_resolution", "3x", 2);
  EXPECT_EQ(m_->settings.internal_scale, 3);
  EXPECT_EQ(line_of("Internal resolution"), "Internal resolution { 3x }");
}

TEST_F(DisplayPanel, FmvFilterReadsNearestAndWaitsWhileAntialiasingIsOff) {
  const char* const tip = "Antialiasing is off, so video is presented with hard pixels.";
  const struct {
    bool has_aa;
    int aa;
    const char* shown;
    int after_click;
    bool tip;
  } cases[] = {
      {true, 0, "[ Nearest ]", 2, true},     // greyed: the click does nothing
      {true, 4, "[ Bilinear ]", 3, false},   // antialiasing on: a normal cycle button
      {false, 0, "[ Bilinear ]", 3, false},  // no antialiasing to wait for
  };
  for (const auto& c : cases) {
    use(configure_all);
    m_->has_antialiasing = c.has_aa;
    m_->settings.antialiasing = c.aa;
    m_->settings.fmv_filter = 2;
    frame();
    EXPECT_EQ(line_of("FMV filtering"), std::string("FMV filtering ") + c.shown);
    // The explanation shows at once, on the first frame the mouse is there.
    const ImVec2 at = centre_of(panel(), id_in(panel(), {"fmv_filter", "###cycle"}));
    mouse(at);
    EXPECT_EQ(drew(tip), c.tip) << c.aa;
    mouse(at, true);
    mouse(at);
    mouse(ImVec2(-1, -1));
    EXPECT_EQ(m_->settings.fmv_filter, c.after_click) << c.aa;
  }
}

TEST_F(DisplayPanel, RewindOffGreysBufferAndIntervalAndKeepsThem) {
  use(nullptr);
  m_->settings.rewind_depth = 150;
  m_->settings.rewind_interval = 8;
  frame();
  click({"##rewind_enabled"});
  EXPECT_EQ(m_->settings.rewind_enabled, 0);
  click({"Rewind buffer", "###cycle"});
  click({"Rewind interval", "###cycle"});
  EXPECT_EQ(m_->settings.rewind_depth, 150);
  EXPECT_EQ(m_->settings.rewind_interval, 8);
  EXPECT_EQ(line_of("Rewind buffer"), "Rewind buffer [ 150 ]");
  EXPECT_EQ(line_of("Rewind interval"), "Rewind interval [ 8 ]");
  // On again: both step.
  click({"##rewind_enabled"});
  EXPECT_EQ(m_->settings.rewind_enabled, 1);
  click({"Rewind buffer", "###cycle"});
  click({"Rewind interval", "###cycle"});
  EXPECT_EQ(m_->settings.rewind_depth, 200);
  EXPECT_EQ(m_->settings.rewind_interval, 12);
}

TEST_F(DisplayPanel, VsyncVrrPreviewWithoutVrrOffersNoVrrItem) {
  use(configure_all);
  m_->has_vrr = 0;
  m_->settings.vsync_mode = 4;
  frame();
  EXPECT_EQ(line_of("VSync"), "VSync { VRR }");
  click({"##vsync_mode"});
  EXPECT_TRUE(drew("Adaptive")) << log_;
  EXPECT_EQ(count("VRR"), 1u) << "only the preview\n" << log_;
  ImGuiWindow* popup = ImGui::FindWindowByName("##Combo_00");
  ASSERT_TRUE(popup && popup->Active);
  click(popup, id_in(popup, {"On"}));
  EXPECT_EQ(m_->settings.vsync_mode, 1);
  EXPECT_EQ(line_of("VSync"), "VSync { On }");
  // With VRR the item is offered and taken.
  m_->has_vrr = 1;
  frame();
  choose("##vsync_mode", "VRR");
  EXPECT_EQ(m_->settings.vsync_mode, 4);
}

// The tooltip of each row's control after the hover delay, and whether it
// shows on a disabled row.
TEST_F(DisplayPanel, RowTooltips) {
  const struct {
    const char* name;
    void (*change)(LauncherConfig*);
    void (*set)(LauncherModel*);
    std::initializer_list<const char*> path;
    const char* first_line;
  } cases[] = {
      {"rewind", nullptr, nullptr, {"##rewind_enabled"},
       "Preview earlier moments and continue from one (F8, or Select+R3)."},
      {"rewind buffer", nullptr, nullptr, {"Rewind buffer", "###cycle"},
       "How many local rewind snapshots to keep (50 / 100 / 150 / 200)."},
      {"rewind interval", nullptr, nullptr, {"Rewind interval", "###cycle"},
       "Frames between rewind snapshots (1 / 4 / 8 / 12 / 15 / 30)."},
      {"internal resolution", nullptr, nullptr, {"##internal_resolution"},
       "Renders the game at this height, not an upscale."},
      {"supersampling", [](LauncherConfig* c) { c->internal_scale_labels = nullptr; }, nullptr,
       {"supersampling", "###cycle"}, "Internal-resolution SSAA."},
      {"vsync combo", configure_all, nullptr, {"##vsync_mode"},
       "VRR: software-paced presentation for variable-refresh displays."},
      {"vsync box", [](LauncherConfig* c) { c->has_internal_resolution = c->has_rewind = 0, c->has_vsync_mode = 1; },
       nullptr, {"##vsync"}, "On: the swap waits for the panel \xE2\x80\x94 no tearing."},
      {"run-ahead", configure_all, nullptr, {"##run_ahead"}, "Emulate ahead and show a frame from the future, so"},
      {"frame blending", configure_all, nullptr, {"##frame_blend"}, "Average each frame with the previous one."},
      {"scanlines", configure_all, nullptr, {"##scanlines"}, "Darkens the gaps between display lines for a CRT look."},
      {"render thread", configure_all, [](LauncherModel* m) { m->settings.renderer = 1; }, {"##render_thread"},
       "Draws on a separate thread so the game keeps running while a frame renders."},
      {"present thread, disabled", configure_all,
       [](LauncherModel* m) { m->settings.renderer = 1, m->settings.render_thread = 0; }, {"##present_thread"},
       "Shows finished frames from another thread so waiting for the display never stalls drawing."},
      {"smooth motion, disabled", configure_all,
       [](LauncherModel* m) { m->settings.renderer = 1, m->settings.render_thread = 0; }, {"##frame_generation"},
       "Adds extra in-between frames up to your display's refresh rate, made from the camera."},
      {"smooth motion", configure_all,
       [](LauncherModel* m) { m->settings.renderer = 1, m->settings.render_thread = 1; }, {"##frame_generation"},
       "Adds extra in-between frames up to your display's refresh rate, made from the camera."},
  };
  for (const auto& c : cases) {
    use(c.change);
    if (c.set) c.set(m_.get());
    frame();
    EXPECT_FALSE(drew(c.first_line)) << c.name << ": not before the hover";
    hover(c.path);
    EXPECT_TRUE(drew(c.first_line)) << c.name << "\n" << log_;
    mouse(ImVec2(-1, -1));
  }
}

TEST_F(DisplayPanel, ThreadRowsWaitForTheRenderThread) {
  use(configure_all);
  m_->settings.renderer = 1;
  m_->settings.render_thread = 0;
  frame();
  click({"##present_thread"});
  click({"##frame_generation"});
  EXPECT_EQ(m_->settings.present_thread, 0);
  EXPECT_EQ(m_->settings.smooth_motion, 0);
  click({"##render_thread"});
  EXPECT_EQ(m_->settings.render_thread, 1);
  click({"##present_thread"});
  click({"##frame_generation"});
  EXPECT_EQ(m_->settings.present_thread, 1);
  EXPECT_EQ(m_->settings.smooth_motion, 1);
  // no_smooth_motion hides the last row.
  m_->no_smooth_motion = 1;
  frame();
  EXPECT_EQ(line_of("Smooth motion"), "");
  EXPECT_NE(line_of("Present thread"), "");
}

TEST_F(DisplayPanel, ScanlinesOnStartAtHalfStrength) {
  use(configure_all);
  m_->settings.scanlines = 0;
  m_->settings.scanline_strength = 0;
  frame();
  EXPECT_EQ(line_of("Scanline strength"), "");
  click({"##scanlines"});
  EXPECT_EQ(m_->settings.scanlines, 1);
  EXPECT_EQ(m_->settings.scanline_strength, 50);
  EXPECT_NE(line_of("Scanline strength"), "") << log_;
}

TEST_F(DisplayPanel, HdPackFolderShowsItsLastComponent) {
  const struct {
    const char* dir;
    const char* shown;
  } cases[] = {{"", "(none selected)"},
               {"/games/packs/zelda", "zelda"},
               {"/games/packs/", "packs/"},
               {"C:\\packs\\mario", "mario"},
               {"plain", "plain"}};
  for (const auto& c : cases) {
    use(configure_all);
    copy_str(m_->settings.hd_pack_dir, sizeof m_->settings.hd_pack_dir, c.dir);
    frame();
    EXPECT_EQ(line_of("[ ] HD textures"), std::string("[ ] HD textures ") + c.shown) << c.dir;
  }
}

TEST_F(DisplayPanel, HdTexturePackBrowseStoresTheChosenFolder) {
  use([](LauncherConfig* c) { c->has_internal_resolution = c->has_rewind = 0, c->has_hd_textures = 1; });
  // The built-in browser answers on a later frame; a cancel changes nothing.
  setenv("VANTOR_UI_BUILTIN_FILE_PICKER", "1", 1);
  copy_str(m_->settings.hd_pack_dir, sizeof m_->settings.hd_pack_dir, "/old/pack");
  frame();
  click({"Browse"});
  ASSERT_TRUE(g_picker.open);
  EXPECT_STREQ(g_picker.title, "Select HD pack folder (contains hires.txt)");
  EXPECT_EQ(g_picker.mode, 2);
  builtin_picker_finish(nullptr);
  EXPECT_STREQ(m_->settings.hd_pack_dir, "/old/pack");
  click({"Browse"});
  builtin_picker_finish("/games/packs/zelda");
  unsetenv("VANTOR_UI_BUILTIN_FILE_PICKER");
  EXPECT_STREQ(m_->settings.hd_pack_dir, "/games/packs/zelda");
  frame();
  EXPECT_TRUE(drew("/games/packs/zelda")) << log_;
}

TEST_F(DisplayPanel, LayoutAndTallTests) {
  const struct {
    const char* name;
    void (*change)(LauncherConfig*);
    bool deep, tall;
  } cases[] = {
      {"this game", nullptr, true, true},
      {"bare", [](LauncherConfig* c) { c->has_internal_resolution = c->has_rewind = 0; }, false, false},
      {"bare with vsync",
       [](LauncherConfig* c) { c->has_internal_resolution = c->has_rewind = 0, c->has_vsync_mode = 1; }, false,
       true},
      {"renderer list given but empty",
       [](LauncherConfig* c) {
         static const char* const kNone[1] = {nullptr};
         c->has_internal_resolution = c->has_rewind = 0;
         c->has_renderer_choice = 1;
         c->renderer_names = kNone;
         c->renderer_count = 0;
       },
       false, false},
      {"all", configure_all, true, true},
  };
  for (const auto& c : cases) {
    use(c.change);
    EXPECT_EQ(any_deep_display(m_.get()), c.deep) << c.name;
    EXPECT_EQ(display_panel_tall(m_.get()), c.tall) << c.name;
    // A short panel beside the audio panel fills its fixed container and never scrolls.
    for (bool two : {true, false}) {
      g_settings_two_col = two;
      frame();
      const bool fills = (panel()->Flags & ImGuiWindowFlags_NoScrollWithMouse) != 0;
      EXPECT_EQ(fills, two && !c.tall) << c.name << " two columns " << two;
    }
  }
  g_settings_two_col = true;
}

}  // namespace
