// The settings cyclers and labels: each cycle step from a value in and out of
// its order, the labels, the capability gates, the aspect cycle by offered
// bits and its fullscreen lock, renderer labels, the shader path and the
// forced-VSync query.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "launcher/mod_provider.h"
#include "launcher/shell/launcher_model.h"
#include "launcher/shell/settings_cyclers.h"

namespace {

std::unique_ptr<LauncherModel> model() {
  // make_unique value-initializes the model, so a case sets just the fields that matter to it.
  // "supersampling 0 -> 2" relies on this and sets nothing.
  auto m = std::make_unique<LauncherModel>();
  m->profile = &kSystemProfileDuravur;
  return m;
}

// One row is a starting state, an optional step, and two readings afterwards: the label and the
// stored number. Both are needed because a label can show a fallback while the setting keeps an
// odd value, as with supersampling 9, which reads "4x".
struct CycleCase {
  const char* name;
  std::function<void(LauncherModel&)> set;    // state before the step
  // The steps and labels are plain functions taking a model pointer, so rows can name them
  // directly.
  void (*cycle)(LauncherModel*);              // null: no step, only the label
  const char* (*label)(const LauncherModel*);  // label read after the step
  const char* expect_label;
  std::function<int32_t(const LauncherModel&)> field;
  int32_t expect;
};

// A settings field of the model.
template <int32_t LauncherSettings::*F>
int32_t get(const LauncherModel& m) {
  // The field is a template argument, so each instance is an ordinary function without state, and
  // the constants below can serve as the `field` of a row.
  return m.settings.*F;
}
constexpr auto width = get<&LauncherSettings::window_width>;
constexpr auto freq = get<&LauncherSettings::audio_frequency>;
constexpr auto aa = get<&LauncherSettings::antialiasing>;
constexpr auto fps = get<&LauncherSettings::interp_fps>;
constexpr auto interval = get<&LauncherSettings::rewind_interval>;
constexpr auto depth = get<&LauncherSettings::rewind_depth>;
constexpr auto ss = get<&LauncherSettings::supersampling>;
constexpr auto fmv = get<&LauncherSettings::fmv_filter>;
constexpr auto screen = get<&LauncherSettings::screen_model>;
constexpr auto texf = get<&LauncherSettings::texture_filter>;
constexpr auto layout = get<&LauncherSettings::display_layout>;
constexpr auto lang = get<&LauncherSettings::language>;
// Packs both flags into one number so that a row can check them together: 0 is Nearest, 10 Linear,
// 1 Sharp, and 11 has both flags set.
int32_t filter(const LauncherModel& m) { return m.settings.linear_filter * 10 + m.settings.sharp_filter; }

const char* const kLayouts[] = {"Stacked", "Side by side", "Single"};
const char* const kLanguages[] = {"English", "Deutsch"};
const char* const kTexLabels[] = {"Point", "Smooth", "xBR"};
// Runs parallel to kTexLabels. The numbers have gaps, so the setting stores a value from this
// table and not an index into it: 3 is "Smooth", at index 1.
const int32_t kTexValues[] = {0, 3, 7};

// The rows cover wrapping, values outside the order, and steps that a missing capability must
// block. An unlisted value is stepped from the entry it reads as: rewind interval 7 reads "15" and
// so goes to 30. Supersampling 9 reads as the last entry, "4x", and so wraps to 1.
TEST(SettingsCyclers, StepsAndLabels) {
  // Window heights follow from width and aspect: 1280 gives 960 at 4:3, 720 at aspect 1, and 548
  // at aspect 2, where 1280 * 9 / 21 = 548.57 loses its fraction. With both scaling flags set the
  // filter reads as Sharp, so its step goes on to Nearest and clears both; the step from Linear to
  // Sharp likewise has to clear the linear flag.
  const CycleCase cases[] = {
      {"window 1000 -> 1280", [](LauncherModel& m) { m.settings.window_width = 1000; },
       launcher_model_cycle_window_size, launcher_model_window_size_label, "1280 × 960", width, 1280},
      {"window 1920 wraps", [](LauncherModel& m) { m.settings.window_width = 1920; },
       launcher_model_cycle_window_size, launcher_model_window_size_label, "960 × 720", width, 960},
      {"1280 at aspect 2", [](LauncherModel& m) { m.settings.window_width = 1280, m.settings.display_aspect = 2; },
       nullptr, launcher_model_window_size_label, "1280 × 548", width, 1280},
      {"1280 at aspect 1", [](LauncherModel& m) { m.settings.window_width = 1280, m.settings.display_aspect = 1; },
       nullptr, launcher_model_window_size_label, "1280 × 720", width, 1280},
      {"width 0 shows 960 at a negative aspect",
       [](LauncherModel& m) { m.settings.window_width = 0, m.settings.display_aspect = -1; }, nullptr,
       launcher_model_window_size_label, "960 × 720", width, 0},
      {"32040 -> 32000", [](LauncherModel& m) { m.settings.audio_frequency = 32040; }, launcher_model_cycle_freq,
       launcher_model_freq_label, "32000 Hz", freq, 32000},
      {"22050 -> 32000", [](LauncherModel& m) { m.settings.audio_frequency = 22050; }, launcher_model_cycle_freq,
       launcher_model_freq_label, "32000 Hz", freq, 32000},
      {"44100 -> 48000", [](LauncherModel& m) { m.settings.audio_frequency = 44100; }, launcher_model_cycle_freq,
       launcher_model_freq_label, "48000 Hz", freq, 48000},
      {"antialiasing 3 reads On", [](LauncherModel& m) { m.settings.antialiasing = 3; }, nullptr,
       launcher_model_aa_label, "On", aa, 3},
      {"antialiasing 3 -> 0", [](LauncherModel& m) { m.settings.antialiasing = 3; }, launcher_model_cycle_aa,
       launcher_model_aa_label, "Off", aa, 0},
      {"antialiasing 4 -> 8", [](LauncherModel& m) { m.settings.antialiasing = 4; }, launcher_model_cycle_aa,
       launcher_model_aa_label, "8x", aa, 8},
      {"interpolation 60 -> 90", [](LauncherModel& m) { m.settings.interp_fps = 60; },
       launcher_model_cycle_interp_fps, launcher_model_interp_fps_label, "90 fps", fps, 90},
      {"interpolation 240 -> display", [](LauncherModel& m) { m.settings.interp_fps = 240; },
       launcher_model_cycle_interp_fps, launcher_model_interp_fps_label, "Display refresh", fps, 0},
      {"rewind interval 15 -> 30",
       [](LauncherModel& m) { m.has_rewind = 1, m.settings.rewind_interval = 15; },
       launcher_model_cycle_rewind_interval, launcher_model_rewind_interval_label, "30", interval, 30},
      {"rewind interval 30 -> 1",
       [](LauncherModel& m) { m.has_rewind = 1, m.settings.rewind_interval = 30; },
       launcher_model_cycle_rewind_interval, launcher_model_rewind_interval_label, "1", interval, 1},
      {"rewind interval 7 -> 30", [](LauncherModel& m) { m.has_rewind = 1, m.settings.rewind_interval = 7; },
       launcher_model_cycle_rewind_interval, launcher_model_rewind_interval_label, "30", interval, 30},
      {"rewind interval 7 reads 15", [](LauncherModel& m) { m.settings.rewind_interval = 7; }, nullptr,
       launcher_model_rewind_interval_label, "15", interval, 7},
      {"no rewind: interval unchanged", [](LauncherModel& m) { m.settings.rewind_interval = 15; },
       launcher_model_cycle_rewind_interval, launcher_model_rewind_interval_label, "15", interval, 15},
      {"no rewind: depth unchanged", [](LauncherModel& m) { m.settings.rewind_depth = 150; },
       launcher_model_cycle_rewind_depth, launcher_model_rewind_depth_label, "150", depth, 150},
      {"rewind depth 60 -> 100", [](LauncherModel& m) { m.has_rewind = 1, m.settings.rewind_depth = 60; },
       launcher_model_cycle_rewind_depth, launcher_model_rewind_depth_label, "100", depth, 100},
      {"rewind depth 200 -> 50", [](LauncherModel& m) { m.has_rewind = 1, m.settings.rewind_depth = 200; },
       launcher_model_cycle_rewind_depth, launcher_model_rewind_depth_label, "50", depth, 50},
      {"scaling (1, 1) -> Nearest",
       [](LauncherModel& m) { m.has_scaling_filter = 1, m.settings.linear_filter = 1, m.settings.sharp_filter = 1; },
       launcher_model_cycle_scaling_filter, launcher_model_scaling_filter_label, "Nearest", filter, 0},
      {"scaling (1, 1) reads Sharp",
       [](LauncherModel& m) { m.settings.linear_filter = 1, m.settings.sharp_filter = 1; }, nullptr,
       launcher_model_scaling_filter_label, "Sharp fractional", filter, 11},
      {"scaling Nearest -> Linear", [](LauncherModel& m) { m.has_scaling_filter = 1; },
       launcher_model_cycle_scaling_filter, launcher_model_scaling_filter_label, "Linear", filter, 10},
      {"scaling Linear -> Sharp", [](LauncherModel& m) { m.has_scaling_filter = 1, m.settings.linear_filter = 1; },
       launcher_model_cycle_scaling_filter, launcher_model_scaling_filter_label, "Sharp fractional", filter, 1},
      {"scaling without the capability", [](LauncherModel& m) { m.settings.linear_filter = 1; },
       launcher_model_cycle_scaling_filter, launcher_model_scaling_filter_label, "Linear", filter, 10},
      {"supersampling 0 -> 2", [](LauncherModel&) {}, launcher_model_cycle_supersampling,
       launcher_model_supersampling_label, "2x", ss, 2},
      {"supersampling 9 -> 1", [](LauncherModel& m) { m.settings.supersampling = 9; },
       launcher_model_cycle_supersampling, launcher_model_supersampling_label, "1x", ss, 1},
      {"supersampling 9 reads 4x", [](LauncherModel& m) { m.settings.supersampling = 9; }, nullptr,
       launcher_model_supersampling_label, "4x", ss, 9},
      {"fmv 9 -> 1", [](LauncherModel& m) { m.has_fmv_filter = 1, m.settings.fmv_filter = 9; },
       launcher_model_cycle_fmv_filter, launcher_model_fmv_filter_label, "Nearest", fmv, 1},
      {"fmv 3 -> 4", [](LauncherModel& m) { m.has_fmv_filter = 1, m.settings.fmv_filter = 3; },
       launcher_model_cycle_fmv_filter, launcher_model_fmv_filter_label, "Bicubic", fmv, 4},
      {"fmv without the capability", [](LauncherModel& m) { m.settings.fmv_filter = 2; },
       launcher_model_cycle_fmv_filter, launcher_model_fmv_filter_label, "Bilinear", fmv, 2},
      {"screen kind -1 -> 1", [](LauncherModel& m) { m.settings.screen_model = -1; },
       launcher_model_cycle_screen_kind, launcher_model_screen_kind_label, "CRT", screen, 1},
      {"screen kind 9 wraps to 0", [](LauncherModel& m) { m.settings.screen_model = 9; },
       launcher_model_cycle_screen_kind, launcher_model_screen_kind_label, "Raw", screen, 0},
      {"screen kind 9 reads the last", [](LauncherModel& m) { m.settings.screen_model = 9; }, nullptr,
       launcher_model_screen_kind_label, "Trinitron", screen, 9},
      {"gba screen kinds", [](LauncherModel& m) { m.profile = &kSystemProfileGba, m.settings.screen_model = 3; },
       launcher_model_cycle_screen_kind, launcher_model_screen_kind_label, kGbaScreenKindNames[4], screen, 4},
      {"texture filter 0 <-> 1", [](LauncherModel& m) { m.settings.texture_filter = 5; },
       launcher_model_toggle_texture_filter, launcher_model_texture_filter_label, "Nearest", texf, 0},
      {"texture table: 3 -> 7",
       [](LauncherModel& m) {
         // Labels, values and count belong together; the count must not exceed the length of
         // either array.
         m.texture_filter_labels = kTexLabels, m.texture_filter_values = kTexValues, m.texture_filter_count = 3;
         // Value 3 is found at index 1, so the step stores the value at index 2, which is 7.
         m.settings.texture_filter = 3;
       },
       launcher_model_toggle_texture_filter, launcher_model_texture_filter_label, "xBR", texf, 7},
      {"texture table: 5 -> first",
       [](LauncherModel& m) {
         m.texture_filter_labels = kTexLabels, m.texture_filter_values = kTexValues, m.texture_filter_count = 3;
         // 5 is not in the table, so the step goes to the first entry instead of counting on from
         // 5.
         m.settings.texture_filter = 5;
       },
       launcher_model_toggle_texture_filter, launcher_model_texture_filter_label, "Point", texf, 0},
      {"layouts: 7 wraps to 0",
       [](LauncherModel& m) { m.display_layout_labels = kLayouts, m.display_layout_count = 3, m.settings.display_layout = 7; },
       launcher_model_cycle_display_layout, launcher_model_display_layout_label, "Stacked", layout, 0},
      {"no layouts read Default", [](LauncherModel& m) { m.settings.display_layout = 2; },
       launcher_model_cycle_display_layout, launcher_model_display_layout_label, "Default", layout, 2},
      {"language 1 -> 0", [](LauncherModel& m) { m.language_labels = kLanguages, m.language_count = 2, m.settings.language = 1; },
       launcher_model_cycle_language, launcher_model_language_label, "English", lang, 0},
      {"no languages", [](LauncherModel& m) { m.settings.language = 1; }, launcher_model_cycle_language,
       launcher_model_language_label, "", lang, 1},
  };
  for (const CycleCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new model for each row keeps settings and capabilities from leaking into the next one.
    auto m = model();
    c.set(*m);
    // Rows without a step check that a label can be read from an odd value, and the field check
    // then shows that the value was left as it was.
    if (c.cycle) c.cycle(m.get());
    EXPECT_EQ(c.field(*m), c.expect);
    // Compares text, not pointers. The window labels contain the × sign, so the label and this
    // source must use the same encoding.
    EXPECT_STREQ(c.label(m.get()), c.expect_label);
  }
}

// Bit n offers aspect n, and 0 can be reached without a bit of its own. Bits 6 offer 1 and 2,
// giving 0, 1, 2, 0, while bits 4 skip 1. An aspect that is not offered still steps onward: with
// bits 4, 1 goes to 2. Bits 8 offer nothing in range, so 2 falls back to 0 and stays there; with
// no bits at all the setting does not move.
TEST(SettingsCyclers, AspectByOfferedBits) {
  const struct {
    int32_t bits;
    // Needs at least the start value. {-3, 1} and {9, 0} start outside the range: the negative one
    // steps as if from 0, the large one wraps.
    std::vector<int32_t> walk;  // start value, then each step
  } cases[] = {
      {6, {0, 1, 2, 0}},
      {4, {0, 2, 0, 2}},
      {4, {1, 2, 0}},
      {2, {0, 1, 0, 1}},
      {2, {2, 0}},
      {8, {2, 0, 0}},
      {0, {1, 1}},
      {6, {-3, 1}},
      {6, {9, 0}},
  };
  for (const auto& c : cases) {
    auto m = model();
    m->aspect_choice_bits = c.bits;
    m->settings.display_aspect = c.walk[0];
    // Entry 0 was the start, so the steps begin at 1, all on the same model; each result is the
    // start of the next step.
    for (size_t i = 1; i < c.walk.size(); ++i) {
      launcher_model_cycle_aspect(m.get());
      EXPECT_EQ(m->settings.display_aspect, c.walk[i]) << "bits " << c.bits << " step " << i;
    }
  }
  // Only bit 2: the labels go 4:3 -> 21:9 -> 4:3.
  auto m = model();
  // 4 is the mask with bit 2 set, not a count of choices.
  m->aspect_choice_bits = 4;
  EXPECT_STREQ(launcher_model_aspect_label(m.get()), "4:3 (Native)");
  launcher_model_cycle_aspect(m.get());
  EXPECT_STREQ(launcher_model_aspect_label(m.get()), "21:9 (Ultrawide)");
  launcher_model_cycle_aspect(m.get());
  EXPECT_STREQ(launcher_model_aspect_label(m.get()), "4:3 (Native)");
}

TEST(SettingsCyclers, AspectListAndFullscreenLock) {
  // Static storage, since the model is given a pointer to the array and not the strings
  // themselves.
  static const char* const kLabels[] = {"Auto", "4:3", "16:10"};
  auto m = model();
  m->aspect_labels = kLabels;
  m->aspect_count = 3;
  m->aspect_choice_bits = 6;  // the list wins over the bits
  // A negative value counts as 0, so one step leads to 1.
  m->settings.display_aspect = -2;
  launcher_model_cycle_aspect(m.get());
  EXPECT_EQ(m->settings.display_aspect, 1);
  // Past the end of three labels, 5 reads as the last one, index 2, and the step from there wraps
  // to 0.
  m->settings.display_aspect = 5;
  EXPECT_STREQ(launcher_model_aspect_label(m.get()), "16:10");
  launcher_model_cycle_aspect(m.get());
  EXPECT_EQ(m->settings.display_aspect, 0);

  // Locked only while the capability, the lock and fullscreen are all set.
  m->aspect_locked_in_fullscreen = 1;
  m->settings.aspect_lock = 1;
  // Fullscreen is 2 here and not 1, so a lock that tested for exactly 1 would fail this check.
  m->settings.fullscreen = 2;
  launcher_model_cycle_aspect(m.get());
  // The value was already 0 from the wrap above; a step that got through would have made it 1.
  EXPECT_EQ(m->settings.display_aspect, 0);
  // The capability and the lock stay set. Leaving fullscreen is enough to let the step through
  // again.
  m->settings.fullscreen = 0;
  launcher_model_cycle_aspect(m.get());
  EXPECT_EQ(m->settings.display_aspect, 1);
}

// Without a model the labels still return text, so a caller can print them without a check of its
// own. The fallback need not be the first choice: the video filter reads "Bicubic" and the rewind
// interval "15".
TEST(SettingsCyclers, NullModelLabels) {
  EXPECT_STREQ(launcher_model_scaling_filter_label(nullptr), "Nearest");
  EXPECT_STREQ(launcher_model_fmv_filter_label(nullptr), "Bicubic");
  EXPECT_STREQ(launcher_model_display_layout_label(nullptr), "Default");
  EXPECT_STREQ(launcher_model_rewind_depth_label(nullptr), "50");
  EXPECT_STREQ(launcher_model_rewind_interval_label(nullptr), "15");
  EXPECT_STREQ(launcher_model_renderer_label(nullptr), "");
  // This query is different from the labels: it answers with a null pointer, not an empty string,
  // when nothing forces VSync off.
  EXPECT_EQ(launcher_model_vsync_forced_off_by(nullptr), nullptr);
  launcher_model_cycle_freq(nullptr);  // nothing to change, no crash
  launcher_model_set_shader_path(nullptr, "x.glsl");
}

TEST(SettingsCyclers, RendererLabels) {
  // The null name and the empty label below are deliberate gaps, placed so that the fallback from
  // label to name and the one from name to empty text can each be seen.
  static const char* const kNames[] = {"soft", "opengl", nullptr};
  static const char* const kLabels[] = {"Software", "", "Vulkan"};
  auto m = model();
  // Profile labels, then the built-in pair.
  EXPECT_STREQ(launcher_model_renderer_label_at(m.get(), 0), "Software");
  // Index 5 lies beyond the profile's own labels, so the built-in pair answers, and it gives
  // "OpenGL" for an index this high.
  EXPECT_STREQ(launcher_model_renderer_label_at(m.get(), 5), "OpenGL");
  m->profile = &kSystemProfileNes;
  // Changing the profile changes the labels as long as the model has no renderer list of its own.
  EXPECT_STREQ(launcher_model_renderer_label_at(m.get(), 1), kNesRendererLabels[1]);
  // Labels without names: out of range is empty, the current setting clamps.
  m->renderer_labels = kLabels;
  // Valid indexes are now 0 to 2, which makes the 3 asked for below the first one out of range.
  m->renderer_count = 3;
  EXPECT_STREQ(launcher_model_renderer_label_at(m.get(), 2), "Vulkan");
  EXPECT_STREQ(launcher_model_renderer_label_at(m.get(), 3), "");
  // 7 is beyond the three entries. With labels alone the current setting is clamped to index 2;
  // the same 7 is still stored when the names are added below.
  m->settings.renderer = 7;
  EXPECT_STREQ(launcher_model_renderer_label(m.get()), "Vulkan");
  // Names: the label when not empty, else the name; no clamping.
  m->renderer_names = kNames;
  EXPECT_STREQ(launcher_model_renderer_label_at(m.get(), 0), "Software");
  // The label at index 1 is empty, so the name stands in for it.
  EXPECT_STREQ(launcher_model_renderer_label_at(m.get(), 1), "opengl");
  // The setting is still 7. Once names are present an unknown index gives empty text instead of
  // the last label.
  EXPECT_STREQ(launcher_model_renderer_label(m.get()), "");
  m->renderer_labels = nullptr;
  // With the labels gone the name is the remaining source, and the one at index 2 is null, so the
  // result has to be an empty string and not a null pointer.
  EXPECT_STREQ(launcher_model_renderer_label_at(m.get(), 2), "");
}

TEST(SettingsCyclers, ShaderPathSelectsOpenGl) {
  static const char* const kNames[] = {"soft", "opengl"};
  auto m = model();
  // 600 characters in all, longer than the setting can hold.
  const std::string long_path = "/" + std::string(599, 's');
  launcher_model_set_shader_path(m.get(), long_path.c_str());
  EXPECT_EQ(m->settings.shader_path[0], 0) << "no shader capability";

  // Set after the first attempt, so the same call is seen both without the capability and with it.
  m->has_shader = 1;
  m->renderer_names = kNames;
  m->renderer_count = 2;
  launcher_model_set_shader_path(m.get(), long_path.c_str());
  // The path is cut to 511 characters, which leaves room for the terminating zero in 512 bytes.
  EXPECT_EQ(std::string(m->settings.shader_path), long_path.substr(0, 511));
  // Setting a shader path also moves the output method and the renderer: the index becomes 1, and
  // the name is taken from that place in the model's list.
  EXPECT_EQ(m->settings.output_method, 2);
  EXPECT_EQ(m->settings.renderer, 1);
  EXPECT_STREQ(m->settings.renderer_name, "opengl");

  // One name: an empty renderer name. An empty path switches nothing.
  m->renderer_count = 1;
  launcher_model_set_shader_path(m.get(), "crt.glslp");
  EXPECT_STREQ(m->settings.renderer_name, "");
  // Both are put back to 0 so that the next call would show if it switched them again.
  m->settings.output_method = 0;
  m->settings.renderer = 0;
  // A null path acts as an empty one. It clears the "crt.glslp" stored before, but leaves output
  // method and renderer alone.
  launcher_model_set_shader_path(m.get(), nullptr);
  EXPECT_STREQ(m->settings.shader_path, "");
  EXPECT_EQ(m->settings.output_method, 0);
  EXPECT_EQ(m->settings.renderer, 0);
}

// Reports a single feature, so a caller that walks the provider's list asks enabled_feature for
// one record.
int one_feature(void*) { return 1; }
// Fills the caller's record and returns 1. The record is cleared first, so fields not set here
// read as zero and not as whatever the caller's memory held. The index is ignored, because
// one_feature reports a single entry.
int enabled_feature(void*, int, VantorLauncherCModFeature* out) {
  *out = VantorLauncherCModFeature{};
  std::snprintf(out->name, sizeof out->name, "%s", "Low latency");
  out->enabled = 1;
  return 1;
}

TEST(SettingsCyclers, NoFeatureForcesVsyncOff) {
  // The feature record carries no forced-VSync mark: even an enabled feature
  // of a full provider names nothing.
  auto m = model();
  // First without a provider, so that the second query differs from this one just by the enabled
  // feature.
  EXPECT_EQ(launcher_model_vsync_forced_off_by(m.get()), nullptr);
  // The empty braces leave the remaining callbacks null, so the query has to manage with the two
  // set below.
  VantorLauncherCModProvider p{};
  p.feature_count = one_feature;
  p.feature_get = enabled_feature;
  // The model is given the address of a local, which stays valid for the query that follows.
  m->mod_provider = &p;
  EXPECT_EQ(launcher_model_vsync_forced_off_by(m.get()), nullptr);
}

}  // namespace
