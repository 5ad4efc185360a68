// Mod feature option rows in headless frames over the fake provider: what an
// integer row shows and commits (parse, clamp, step grid, typed values only
// on Enter, step buttons at once), the text row's shared edit text, the
// audio buffer slider and its Reset button, read-only rows.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstring>
#include <string>
#include <vector>

#include "fake_mod_provider.h"
#include "headless_imgui.h"
#include "launcher/views/mod_options.h"
#include "launcher_test_util.h"

namespace {

using Calls = std::vector<std::string>;

VantorLauncherCModOption option_record(const char* id, const char* label, int32_t kind, const char* value) {
  VantorLauncherCModOption o{};
  std::snprintf(o.id, sizeof o.id, "%s", id);
  std::snprintf(o.label, sizeof o.label, "%s", label);
  std::snprintf(o.value, sizeof o.value, "%s", value);
  o.kind = kind;
  return o;
}

VantorLauncherCModOption integer_option(const char* value, int64_t min, int64_t max, int64_t step) {
  VantorLauncherCModOption o = option_record("level", "Level", kModOptionInteger, value);
  o.min = min;
  o.max = max;
  o.step = step;
  return o;
}

TEST(ModIntegerOption, ShownValueParsesThenClamps) {
  struct Case {
    const char* value;
    int64_t min, max, shown;
  } cases[] = {
      {"abc", 20, 180, 20},                   // not a number: min
      {"abc", -50, 50, -50},                  // min, not 0
      {"500", 20, 180, 180},                  // beyond max: max
      {"5", 20, 180, 20},                     // below min: min
      {"", -5, 5, 0},                         // empty: 0
      {"", 20, 180, 20},                      // empty: 0, then clamped
      {"  42", 0, 100, 42},                   // leading white space allowed
      {"42 ", 0, 100, 0},                     // nothing may follow the number
      {"12x", 10, 100, 10},                   // trailing characters: min
      {"   ", 7, 100, 7},                     // no digits at all: min
      {"-7", -10, 100, -7},                   // signed
      {"99999999999999999999", 1, 1000, 1},   // out of the 64-bit range: min
      {"9223372036854775807", 0, INT64_MAX, INT64_MAX},
  };
  for (const Case& c : cases)
    EXPECT_EQ(mod_integer_option_shown(integer_option(c.value, c.min, c.max, 1)), c.shown) << '"' << c.value << '"';
}

TEST(ModIntegerOption, CommitSnapsDownOntoTheStepGrid) {
  struct Case {
    int64_t min, max, step, edited, committed;
  } cases[] = {
      {20, 180, 5, 33, 30},    // snapped down, not up
      {20, 180, 10, 185, 180}, // "+" on 175: clamped, already on the grid
      {20, 180, 10, 175, 170},
      {20, 180, 0, 33, 33},    // step 0 counts as 1
      {20, 180, -4, 33, 33},   // so does a negative step
      {20, 180, 7, 10, 20},    // below min: min
      {0, 100, 30, 100, 90},   // max itself off the grid snaps down
      {-10, 10, 4, -3, -6},    // the grid starts at min
      {INT64_MIN, INT64_MAX, 2, INT64_MAX, INT64_MAX - 1},  // no overflow across the whole range
  };
  for (const Case& c : cases)
    EXPECT_EQ(mod_integer_option_snap(integer_option("0", c.min, c.max, c.step), c.edited), c.committed)
        << c.min << ".." << c.max << " step " << c.step << " edited " << c.edited;
}

TEST(AudioBufferSlider, PositionAndTextByValue) {
  struct Case {
    int ms, position;
    const char* text;
  } cases[] = {
      {70, 10, "70 ms - Recommended"},        {19, 0, "19 ms - Experimental"},
      {200, 32, "200 ms - More reserve"},      {20, 0, "20 ms - Experimental / Unstable"},
      {65, 9, "65 ms - Experimental"},         {75, 11, "75 ms - More reserve"},
      {180, 32, "180 ms - More reserve"},      {72, 10, "72 ms - More reserve"},
  };
  for (const Case& c : cases) {
    char text[96];
    audio_buffer_slider_text(c.ms, text, sizeof text);
    EXPECT_EQ(audio_buffer_slider_position(c.ms), c.position) << c.ms;
    EXPECT_STREQ(text, c.text) << c.ms;
  }
}

// One option row of feature pkg/feat drawn every frame, with the fake
// provider's option record re-read each frame as the features page does.
class OptionRows : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_.add_feature("pkg", "feat", "Feature");
    model_->mod_provider = &fake_.table;
  }
  VantorLauncherCModOption& add(const VantorLauncherCModOption& o) {
    auto& list = fake_.options["pkg/feat"];
    list.push_back(o);
    return list.back();
  }
  VantorLauncherCModOption& option() { return fake_.options["pkg/feat"].back(); }
  void frame(const std::function<void()>& extra = nullptr) {
    ui_.frame([&] {
      draw_mod_feature_option(model_.get(), *fake_.feature("pkg", "feat"), option());
      if (extra) extra();
    });
  }
  // The id of a widget of the row: under the option's id scope.
  ImGuiID row_id(const char* scope, const char* name) {
    ImGuiID id = 0;
    ui_.frame([&] {
      draw_mod_feature_option(model_.get(), *fake_.feature("pkg", "feat"), option());
      ImGui::PushID(option().id);
      if (scope) ImGui::PushID(scope);
      id = ImGui::GetID(name);
      if (scope) ImGui::PopID();
      ImGui::PopID();
    });
    return id;
  }
  // Presses a button as a click would.
  void press(ImGuiID id) {
    frame([&] { ImGui::ActivateItem(id); });
    frame();
    frame();
  }
  // Activates a text field as from the keyboard (its text selected), types
  // `text` and, when `enter`, presses Enter.
  void type(ImGuiID id, const char* text, bool enter) {
    frame([&] { headless_activate_by_keyboard(id); });
    frame();
    for (const char* c = text; *c; ++c) {
      ImGui::GetIO().AddInputCharacter(*c);
      frame();
    }
    if (enter) press_enter();
  }
  void press_enter() {
    headless_press_enter([this] { frame(); });
  }

  HeadlessImGui ui_{ImVec2(900, 600)};
  FakeModProvider fake_;
  std::unique_ptr<LauncherModel> model_ = duravur_model(0);
};

TEST_F(OptionRows, PlusOnTheLastStepCommitsMaxOnce) {
  add(integer_option("175", 20, 180, 10));
  press(row_id("##integer", "+"));
  EXPECT_EQ(fake_.calls_of(FakeModProvider::kFeatureSet), (Calls{"feature_set pkg feat level 180"}));
}

TEST_F(OptionRows, StepZeroMovesByOne) {
  add(integer_option("20", 20, 180, 0));
  press(row_id("##integer", "+"));
  press(row_id("##integer", "-"));
  EXPECT_EQ(fake_.calls_of(FakeModProvider::kFeatureSet),
            (Calls{"feature_set pkg feat level 21", "feature_set pkg feat level 20"}));
}

TEST_F(OptionRows, TypedValueCommitsOnEnterSnappedDown) {
  add(integer_option("50", 20, 180, 5));
  type(row_id(nullptr, "##integer"), "33", false);
  EXPECT_TRUE(fake_.calls_of(FakeModProvider::kFeatureSet).empty()) << "typing alone commits nothing";
  press_enter();
  EXPECT_EQ(fake_.calls_of(FakeModProvider::kFeatureSet), (Calls{"feature_set pkg feat level 30"}));
  EXPECT_STREQ(option().value, "30");
}

TEST_F(OptionRows, ProviderChangeWinsOverAStaleEdit) {
  add(integer_option("50", 0, 100, 1));
  const ImGuiID plus = row_id("##integer", "+");
  press(plus);  // 51, but the provider refuses it and keeps 50
  fake_.fail(FakeModProvider::kFeatureSet);
  press(plus);
  fake_.fail(FakeModProvider::kFeatureSet, false);
  std::snprintf(option().value, sizeof option().value, "10");
  frame();
  press(plus);
  EXPECT_EQ(fake_.calls_of(FakeModProvider::kFeatureSet),
            (Calls{"feature_set pkg feat level 51", "feature_set pkg feat level 52", "feature_set pkg feat level 11"}));
}

TEST_F(OptionRows, RefusedSetShowsTheProviderErrorOrTheGenericLine) {
  add(integer_option("50", 0, 100, 1));
  fake_.fail(FakeModProvider::kFeatureSet);
  fake_.error = "Level is locked.";
  press(row_id("##integer", "+"));
  EXPECT_STREQ(model_->mod_status, "Level is locked.");
  fake_.error.clear();
  press(row_id("##integer", "+"));
  EXPECT_STREQ(model_->mod_status, "The mod operation failed.");
}

TEST_F(OptionRows, TextRowKeepsTypedTextAndCommitsOnlyEdits) {
  VantorLauncherCModOption o = option_record("name", "Name", kModOptionText, "abc");
  add(o);
  const ImGuiID field = row_id(nullptr, "##text");
  type(field, "Typed", false);
  // The provider's value changes while the user types: the typed text stays.
  std::snprintf(option().value, sizeof option().value, "zzz");
  frame();
  press_enter();
  EXPECT_EQ(fake_.calls_of(FakeModProvider::kFeatureSet), (Calls{"feature_set pkg feat name Typed"}));
  // Nobody types now: the field shows the provider's value again, and leaving
  // it without an edit commits nothing.
  std::snprintf(option().value, sizeof option().value, "fresh");
  frame();
  type(field, "", false);
  EXPECT_STREQ(GImGui->InputTextState.TextA.Data, "fresh");
  press_enter();
  EXPECT_EQ(fake_.call_count(FakeModProvider::kFeatureSet), 1);
}

TEST_F(OptionRows, CheckBoxWritesTrueOrFalse) {
  VantorLauncherCModOption o = option_record("on", "On", kModOptionSwitch, "true");
  add(o);
  press(row_id(nullptr, "On"));
  press(row_id(nullptr, "On"));
  EXPECT_EQ(fake_.calls_of(FakeModProvider::kFeatureSet),
            (Calls{"feature_set pkg feat on false", "feature_set pkg feat on true"}));
}

TEST_F(OptionRows, ChoosingFromTheListCopiesTheChoiceValue) {
  VantorLauncherCModOption o = option_record("mode", "Mode", kModOptionChoice, "fit");
  o.choice_count = 3;
  add(o);
  auto& list = fake_.choices["pkg/feat/mode"];
  list.push_back(VantorLauncherCModChoice{"fit", "Fit window"});
  list.push_back(VantorLauncherCModChoice{"wide", ""});  // no label: an empty entry
  list.push_back(VantorLauncherCModChoice{"ultra", "21:9"});
  press(row_id(nullptr, "##choice"));
  ImGuiWindow* popup = ImGui::FindWindowByName("##Combo_00");
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(popup->Active) << "the list is open";
  const int index = 2;
  const ImGuiID ultra = ImHashStr("21:9", 0, ImHashData(&index, sizeof index, popup->ID));
  press(ultra);
  EXPECT_EQ(fake_.calls_of(FakeModProvider::kFeatureSet), (Calls{"feature_set pkg feat mode ultra"}));
  EXPECT_STREQ(option().value, "ultra");
}

TEST_F(OptionRows, ReadOnlyRowNeverSets) {
  VantorLauncherCModOption o = integer_option("50", 0, 100, 1);
  o.disabled = 1;
  add(o);
  press(row_id("##integer", "+"));
  EXPECT_EQ(fake_.call_count(FakeModProvider::kFeatureSet), 0);
}

TEST_F(OptionRows, AudioFormIsTheBufferSliderOnlyForTheLowLatencyOption) {
  fake_.add_feature("psx.audio.low-latency", "low-latency-audio", "Low latency");
  VantorLauncherCModOption o = integer_option("40", 20, 180, 5);
  std::snprintf(o.id, sizeof o.id, "target_ms");
  fake_.options["psx.audio.low-latency/low-latency-audio"].push_back(o);
  add(o);  // the same option on pkg/feat: an integer field
  auto draw_both = [&](ImGuiID* reset_audio, ImGuiID* reset_plain) {
    ui_.frame([&] {
      for (const char* pkg : {"psx.audio.low-latency", "pkg"}) {
        const char* feat = std::strcmp(pkg, "pkg") ? "low-latency-audio" : "feat";
        ImGui::PushID(pkg);
        draw_mod_feature_option(model_.get(), *fake_.feature(pkg, feat),
                                fake_.options[std::string(pkg) + "/" + feat].back());
        ImGui::PushID("target_ms");
        ImGui::PushID("##audio_buffer");
        (std::strcmp(pkg, "pkg") ? *reset_audio : *reset_plain) = ImGui::GetID("Reset to Defaults");
        ImGui::PopID();
        ImGui::PopID();
        ImGui::PopID();
      }
    });
  };
  ImGuiID reset_audio = 0, reset_plain = 0;
  draw_both(&reset_audio, &reset_plain);
  for (ImGuiID id : {reset_plain, reset_audio}) {
    ui_.frame([&] { ImGui::ActivateItem(id); });
    for (int i = 0; i < 3; ++i) draw_both(&reset_audio, &reset_plain);
  }
  EXPECT_EQ(fake_.calls_of(FakeModProvider::kFeatureSet),
            (Calls{"feature_set psx.audio.low-latency low-latency-audio target_ms 70"}));
}

}  // namespace
