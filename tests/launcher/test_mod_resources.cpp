// Mod resources over the fake provider, with picks served by the built-in
// browser (answered through builtin_picker_finish): picker patterns, file or
// folder, the provider's answer, imports through the preparation job, the
// prompt chain after a feature is switched on, and the "Files" section's
// buttons, "Open folder" among them.
#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fake_mod_provider.h"
#include "headless_imgui.h"
#include "launcher/shell/pick_request.h"
#include "launcher/shell/prep_job.h"
#include "launcher/views/imgui_compat.h"
#include "launcher/views/mod_resources.h"
#include "launcher_test_util.h"

namespace {

using Calls = std::vector<std::string>;

// The code under test works through process-wide state: the picker, the preparation job, the URL
// opener and an environment variable. SetUp and TearDown put all four back, so that one test's
// pick or job cannot leak into the next.
class ModResources : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* v = std::getenv("VANTOR_UI_BUILTIN_FILE_PICKER");
    // The value is copied because the pointer from getenv may stop being valid once setenv changes
    // the variable.
    if (v) saved_builtin_ = v;
    setenv("VANTOR_UI_BUILTIN_FILE_PICKER", "1", 1);
    g_picker = BuiltinPickerState{};
    g_prep_job = PrepJob{};
    fake_.add_feature("pkg", "feat", "Feature");
    model_->mod_provider = &fake_.table;
  }
  void TearDown() override {
    // An empty saved value stands for a variable that was not set, so it is removed again instead
    // of being left behind as empty.
    if (saved_builtin_.empty())
      unsetenv("VANTOR_UI_BUILTIN_FILE_PICKER");
    else
      setenv("VANTOR_UI_BUILTIN_FILE_PICKER", saved_builtin_.c_str(), 1);
    g_picker = BuiltinPickerState{};
    g_prep_job = PrepJob{};
    imcompat::g_open_url = saved_open_url_;
  }
  VantorLauncherCModResource& resource(int i) { return fake_.resources["pkg/feat"].at(size_t(i)); }
  // Picks resource i with a completion that records its answer.
  void pick(int i) {
    pick_mod_feature_resource(model_.get(), "pkg", "feat", resource(i), [this](const char* path, bool ok) {
      answers_.push_back(std::string(path ? path : "<none>") + (ok ? " ok" : " not ok"));
    });
  }
  // The extra callback runs inside the same frame and window, after the section is drawn, so that
  // it can work out or activate the section's item IDs.
  void files_frame(const std::function<void()>& extra = nullptr) {
    ui_.frame([&] {
      draw_mod_feature_files(model_.get(), ui_.theme, *fake_.feature("pkg", "feat"));
      if (extra) extra();
    });
  }
  // Presses a button of resource `id`'s block in the Files section.
  void press(const char* id, const char* label) {
    ImGuiID button = 0;
    files_frame([&] {
      ImGui::PushID(id);
      button = ImGui::GetID(label);
      ImGui::PopID();
    });
    files_frame([&] { ImGui::ActivateItem(button); });
    files_frame();
    files_frame();
  }

  HeadlessImGui ui_{ImVec2(900, 700)};
  FakeModProvider fake_;
  std::unique_ptr<LauncherModel> model_ = duravur_model(0);
  std::vector<std::string> answers_;
  std::string saved_builtin_;
  // Taken when the fixture is built, before a test can put its own opener in place.
  const imcompat::OpenUrlFn saved_open_url_ = imcompat::g_open_url;
};

// The filter text is split at commas and empty pieces are dropped, but spaces stay: "*.a, *.b"
// gives "*.a" and " *.b". An empty list of patterns still opens the picker.
TEST_F(ModResources, FiltersKeepOnlyNonEmptyPiecesUntrimmed) {
  struct Case {
    const char* filters;
    std::vector<std::string> patterns;
  } cases[] = {
      {",*.png,,*.jpg,", {"*.png", "*.jpg"}},
      {"*.bin", {"*.bin"}},
      {"", {}},
      {",,", {}},
      {"*.a, *.b", {"*.a", " *.b"}},
  };
  auto& r = fake_.add_resource("pkg", "feat", "pack", "Texture pack", true);
  std::snprintf(r.filter_label, sizeof r.filter_label, "Packs");
  for (const Case& c : cases) {
    std::snprintf(resource(0).filters, sizeof resource(0).filters, "%s", c.filters);
    pick(0);
    ASSERT_TRUE(g_picker.open) << c.filters;
    EXPECT_EQ(g_picker.filters, c.patterns) << c.filters;
    EXPECT_STREQ(g_picker.title, "Texture pack");
    EXPECT_EQ(g_picker.filter_label, "Packs");
    // Cancelling closes the picker, so the open check of the next case sees a new request.
    builtin_picker_finish(nullptr);
  }
}

// The kind is compared exactly, so "Folder" with a capital opens the file picker, as does an empty
// kind. Mode 2 is the folder picker and mode 0 the file picker.
TEST_F(ModResources, KindChoosesTheFolderOrTheFilePicker) {
  struct Case {
    const char* kind;
    int mode;
  } cases[] = {{"folder", 2}, {"directory", 2}, {"Folder", 0}, {"file", 0}, {"", 0}};
  fake_.add_resource("pkg", "feat", "r", "Resource", true);
  for (const Case& c : cases) {
    std::snprintf(resource(0).kind, sizeof resource(0).kind, "%s", c.kind);
    pick(0);
    EXPECT_EQ(g_picker.mode, c.mode) << '"' << c.kind << '"';
    builtin_picker_finish(nullptr);
  }
}

TEST_F(ModResources, ProviderAnswerDecidesTheLineAndTheCompletion) {
  fake_.add_resource("pkg", "feat", "data", "Extra data", true);
  pick(0);
  builtin_picker_finish("/tmp/extra.bin");
  EXPECT_STREQ(model_->mod_status, "Extra data verified. Changes apply on PLAY.");
  fake_.fail(FakeModProvider::kResourceSet);
  fake_.error = "Wrong file.";
  pick(0);
  builtin_picker_finish("/tmp/other.bin");
  EXPECT_STREQ(model_->mod_status, "Wrong file.");
  pick(0);
  builtin_picker_finish(nullptr);
  // Three picks give three completions but two provider calls, because a cancel ends before the
  // provider is asked.
  EXPECT_EQ(fake_.calls_of(FakeModProvider::kResourceSet),
            (Calls{"resource_set pkg feat data /tmp/extra.bin", "resource_set pkg feat data /tmp/other.bin"}));
  EXPECT_EQ(answers_, (std::vector<std::string>{"/tmp/extra.bin ok", "/tmp/other.bin not ok", "<none> not ok"}));
}

// A missing slot is not treated like a cancel: no picker opens and the completion is not called.
TEST_F(ModResources, WithoutResourceSetNothingIsAsked) {
  fake_.add_resource("pkg", "feat", "data", "Extra data", true);
  fake_.drop(FakeModProvider::kResourceSet);
  pick(0);
  EXPECT_FALSE(g_picker.open);
  EXPECT_TRUE(answers_.empty());
}

// An import needs a game image and a path that is short enough; a refusal leaves the job
// untouched. When it is accepted, the pick merely fills in the job and marks it as waiting to be
// spawned, and nothing goes through resource_set.
TEST_F(ModResources, ImportGoesThroughThePreparationJob) {
  auto& r = fake_.add_resource("pkg", "feat", "disc", "Game disc", true);
  r.import_via_job = 1;
  const std::string long_path = "/" + std::string(1023, 'p');  // 1,024 characters
  struct Case {
    const char* what;
    const char* rom;
    const char* patched;
    std::string picked;
    const char* status;  // null: the job is set up
  } cases[] = {
      {"no content", "", "", "/tmp/disc.iso", "Select your game image before importing content."},
      {"path of 1,024", "/roms/game.bin", "", long_path, "The selected resource path is too long or invalid."},
      {"plain content", "/roms/game.bin", "", "/tmp/disc.iso", nullptr},
      {"patched copy first", "/roms/game.bin", "/cache/game.patched.bin", "/tmp/disc.iso", nullptr},
  };
  for (const Case& c : cases) {
    g_prep_job = PrepJob{};
    // The marker value shows whether a start wrote to the job: a refused one has to leave 99 in
    // place.
    g_prep_job.kind = 99;  // untouched by a refused start
    model_->job_running = 0;
    model_->mod_status[0] = 0;
    std::snprintf(model_->rom_path, sizeof model_->rom_path, "%s", c.rom);
    std::snprintf(model_->patched_rom_path, sizeof model_->patched_rom_path, "%s", c.patched);
    answers_.clear();
    pick(0);
    builtin_picker_finish(c.picked.c_str());
    // The answer is "not ok" even when the job was set up, because the content has not been
    // imported yet at that point.
    EXPECT_EQ(answers_, std::vector<std::string>{c.picked + " not ok"}) << c.what;
    if (c.status) {
      EXPECT_STREQ(model_->mod_status, c.status) << c.what;
      EXPECT_EQ(g_prep_job.kind, 99) << c.what;
      EXPECT_FALSE(model_->job_running) << c.what;
      continue;
    }
    EXPECT_EQ(g_prep_job.kind, kPrepModImport) << c.what;
    EXPECT_EQ(g_prep_job.owner, model_.get());
    // A patched copy is used as the job's input when there is one, otherwise the plain game image.
    EXPECT_STREQ(g_prep_job.input_path, c.patched[0] ? c.patched : c.rom) << c.what;
    EXPECT_EQ(g_prep_job.resource_path, c.picked);
    EXPECT_STREQ(g_prep_job.resource_id_a, "pkg");
    EXPECT_STREQ(g_prep_job.resource_id_b, "feat");
    EXPECT_STREQ(g_prep_job.resource_id_c, "disc");
    EXPECT_EQ(g_prep_job.progress, -1.0f);
    EXPECT_EQ(g_prep_job.spawn_pending, 1);
    EXPECT_TRUE(model_->job_running);
    EXPECT_STREQ(model_->job_title, "Importing game content");
    EXPECT_STREQ(model_->job_message, "Checking your files and preparing content...");
  }
  EXPECT_EQ(fake_.call_count(FakeModProvider::kResourceSet), 0);
  // A provider without the import slot takes the picked path itself.
  fake_.drop(FakeModProvider::kPrepareJob);
  model_->job_running = 0;
  pick(0);
  builtin_picker_finish("/tmp/disc.iso");
  EXPECT_EQ(fake_.calls_of(FakeModProvider::kResourceSet), (Calls{"resource_set pkg feat disc /tmp/disc.iso"}));
}

// Resources 0 and 1 are passed over, the first because it already has a path and the second
// because it is optional. That leaves indices 2 and 3 to be asked for.
TEST_F(ModResources, PromptAsksForEachMissingRequiredResourceInTurn) {
  fake_.add_resource("pkg", "feat", "have", "Present", true, "/data/present");
  fake_.add_resource("pkg", "feat", "opt", "Optional", false);
  fake_.add_resource("pkg", "feat", "a", "First file", true);
  fake_.add_resource("pkg", "feat", "b", "Second file", true);
  prompt_missing_mod_resources(model_.get(), "pkg", "feat", 0);
  ASSERT_TRUE(g_picker.open);
  EXPECT_STREQ(g_picker.title, "First file");
  builtin_picker_finish("/tmp/a.bin");
  // The next request is made from inside builtin_picker_finish, by the completion. The finished
  // pick must therefore be closed before its completion runs, or closing it would also close the
  // new one.
  ASSERT_TRUE(g_picker.open) << "accepted: the next one is asked for at once";
  EXPECT_STREQ(g_picker.title, "Second file");
  builtin_picker_finish("/tmp/b.bin");
  EXPECT_FALSE(g_picker.open);
  EXPECT_EQ(fake_.calls_of(FakeModProvider::kResourceSet),
            (Calls{"resource_set pkg feat a /tmp/a.bin", "resource_set pkg feat b /tmp/b.bin"}));
  EXPECT_STREQ(model_->mod_status, "Second file verified. Changes apply on PLAY.");
}

TEST_F(ModResources, CancellingAPromptStopsTheChainWithAHint) {
  fake_.add_resource("pkg", "feat", "a", "First file", true);
  fake_.add_resource("pkg", "feat", "b", "Second file", true);
  prompt_missing_mod_resources(model_.get(), "pkg", "feat", 0);
  ASSERT_TRUE(g_picker.open);
  EXPECT_STREQ(g_picker.title, "First file");
  builtin_picker_finish(nullptr);
  EXPECT_FALSE(g_picker.open) << "the second is not asked for";
  EXPECT_STREQ(model_->mod_status, "First file not selected. Select it under Files before PLAY.");
  EXPECT_EQ(fake_.call_count(FakeModProvider::kResourceSet), 0);
}

// A refusal ends the chain like a cancel does, but the provider's reason stays in the status line
// and the "not selected" hint does not replace it.
TEST_F(ModResources, RefusedPromptStopsSilently) {
  fake_.add_resource("pkg", "feat", "a", "First file", true);
  fake_.add_resource("pkg", "feat", "b", "Second file", true);
  fake_.fail(FakeModProvider::kResourceSet);
  fake_.error = "Not a data file.";
  prompt_missing_mod_resources(model_.get(), "pkg", "feat", 0);
  builtin_picker_finish("/tmp/wrong.bin");
  EXPECT_FALSE(g_picker.open);
  EXPECT_STREQ(model_->mod_status, "Not a data file.");
}

TEST_F(ModResources, PromptStartsAtFirstIndexAndNeedsEveryResourceSlot) {
  fake_.add_resource("pkg", "feat", "a", "First file", true);
  fake_.add_resource("pkg", "feat", "b", "Second file", true);
  // Starting at index 1 skips the first file even though it is still missing. Index 2 is past the
  // end of the two resources, so nothing is asked.
  prompt_missing_mod_resources(model_.get(), "pkg", "feat", 1);
  EXPECT_STREQ(g_picker.title, "Second file");
  builtin_picker_finish(nullptr);
  prompt_missing_mod_resources(model_.get(), "pkg", "feat", 2);
  EXPECT_FALSE(g_picker.open);
  for (FakeModProvider::Slot slot :
       {FakeModProvider::kResourceCount, FakeModProvider::kResourceGet, FakeModProvider::kResourceSet}) {
    // A provider of its own for each round means that exactly one slot is missing at a time.
    FakeModProvider other;
    other.add_resource("pkg", "feat", "a", "First file", true);
    other.drop(slot);
    model_->mod_provider = &other.table;
    prompt_missing_mod_resources(model_.get(), "pkg", "feat", 0);
    EXPECT_FALSE(g_picker.open) << FakeModProvider::slot_name(slot);
  }
}

TEST_F(ModResources, ButtonsFollowKindPathAndRequirement) {
  fake_.add_resource("pkg", "feat", "opt", "Optional", false);  // no path: no "Clear selection"
  auto& kept = fake_.add_resource("pkg", "feat", "kept", "Kept", false, "/data/kept.bin");
  (void)kept;
  // This button is not drawn for a resource without a path, so the press has nothing to hit and
  // the provider is not called.
  press("opt", "Clear selection");
  EXPECT_EQ(fake_.call_count(FakeModProvider::kResourceSet), 0);
  press("opt", "Select file");
  EXPECT_TRUE(g_picker.open);
  EXPECT_EQ(g_picker.mode, 0);
  builtin_picker_finish(nullptr);
  press("kept", "Change file");
  EXPECT_TRUE(g_picker.open);
  builtin_picker_finish(nullptr);
  press("kept", "Clear selection");
  // Clearing is sent as a resource_set with an empty path, which is why the logged call ends in a
  // space.
  EXPECT_EQ(fake_.calls_of(FakeModProvider::kResourceSet), (Calls{"resource_set pkg feat kept "}));
  EXPECT_STREQ(model_->mod_status, "Kept selection cleared. Changes apply on PLAY.");
}

// Paths are cut to their last part, with both kinds of separator: "/packs/hd/ultra" shows as
// "ultra" and the backslash path as "track.bin". "Clear selection" is absent because the two
// resources with a path are required and the optional one has no path.
TEST_F(ModResources, FilesSectionListsEachResourceWithItsState) {
  auto& pack = fake_.add_resource("pkg", "feat", "pack", "Texture pack", true, "/packs/hd/ultra");
  std::snprintf(pack.kind, sizeof pack.kind, "folder");
  std::snprintf(pack.filter_label, sizeof pack.filter_label, "HD texture pack");
  std::snprintf(pack.status, sizeof pack.status, "Ready");
  pack.ok = 1;
  auto& opt = fake_.add_resource("pkg", "feat", "opt", "Voice data", false);
  std::snprintf(opt.description, sizeof opt.description, "Spoken lines.");
  fake_.add_resource("pkg", "feat", "data", "Track file", true, "C:\\data\\track.bin");
  const std::string text = ui_.frame_text([&] {
    draw_mod_feature_files(model_.get(), ui_.theme, *fake_.feature("pkg", "feat"));
  });
  for (const char* line : {"Files", "Texture pack", "Ready", "ultra", "Select Texture Pack Folder", "Open folder",
                           "Voice data (optional)", "Spoken lines.", "Not selected", "Select file", "Track file",
                           "track.bin", "Change file"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " in:\n" << text;
  for (const char* absent : {"/packs/hd/ultra", "data\\track", "Clear selection", "Change folder"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent;
  // No resources: no section at all.
  fake_.resources.clear();
  EXPECT_EQ(ui_.frame_text([&] { draw_mod_feature_files(model_.get(), ui_.theme, *fake_.feature("pkg", "feat")); })
                .find("Files"),
            std::string::npos);
}

// SDL_SetError stores the text and returns -1, so this one line both fails and leaves a reason.
int open_fails_with_text(const char*) { return SDL_SetError("handler crashed"); }
int open_fails_silently(const char*) {
  // Clears any text left by an earlier failure, so that the opener really fails without a reason.
  SDL_ClearError();
  return -1;
}
std::string s_opened;
int open_records(const char* url) {
  s_opened = url;
  return 0;
}

TEST_F(ModResources, OpenFolderReportsWhatHappened) {
  ScratchDir dir;
  auto& r = fake_.add_resource("pkg", "feat", "pack", "Texture pack", true, dir.root().c_str());
  std::snprintf(r.kind, sizeof r.kind, "folder");
  imcompat::g_open_url = open_records;
  press("pack", "Open folder");
  EXPECT_STREQ(model_->mod_status, "Texture pack opened.");
  EXPECT_EQ(s_opened, "file://" + dir.root());
  imcompat::g_open_url = open_fails_with_text;
  press("pack", "Open folder");
  EXPECT_STREQ(model_->mod_status, "Could not open folder: handler crashed");
  // The previous opener left "handler crashed" in SDL's error text; the generic message appears
  // because this one clears it first.
  imcompat::g_open_url = open_fails_silently;
  press("pack", "Open folder");
  EXPECT_STREQ(model_->mod_status, "The system folder opener failed.");
  // A folder that is gone: the conversion's own reason.
  std::snprintf(resource(0).path, sizeof resource(0).path, "%s", dir.at("gone").c_str());
  // The silent opener is still installed, so the reason in this message must come from turning the
  // path into a URL and not from the opener.
  press("pack", "Open folder");
  EXPECT_STREQ(model_->mod_status, "Could not open folder: No such file or directory");
}

TEST_F(ModResources, OpenFolderWithoutADesktopHandlerSaysSo) {
  ScratchDir dir;
  auto& r = fake_.add_resource("pkg", "feat", "pack", "Texture pack", true, dir.root().c_str());
  std::snprintf(r.kind, sizeof r.kind, "directory");
  const std::string saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  // The search path is reduced to the scratch folder, so the normal opener, which this test does
  // not replace, cannot find its helper program.
  setenv("PATH", dir.root().c_str(), 1);  // no xdg-open anywhere on it
  press("pack", "Open folder");
  // Restored before the check, so that the rest of the process has its normal search path whatever
  // the result.
  setenv("PATH", saved_path.c_str(), 1);
  EXPECT_STREQ(model_->mod_status, "Could not open folder: no desktop handler (xdg-open not found)");
}

}  // namespace
