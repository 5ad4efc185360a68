// The mods views with the scripted fake provider, in headless frames: the
// features list (groups, order, search, visibility, selection), "Disable all"
// and its roll-back, the mods lock, the detail pane's notes, the packages
// list and its install and remove paths, Quick Mods and the launch commit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <cstring>
#include <string>
#include <vector>

#include "fake_mod_provider.h"
#include "launcher/shell/pick_request.h"
#include "launcher/views/frame.h"
#include "launcher/views/mod_pages.h"
#include "launcher_test_util.h"
#include "mod_frames.h"

namespace {

using Calls = std::vector<std::string>;
using F = FakeModProvider;

// Several tests below use provider indices directly: Alpha is 0, Bravo 1, Charlie 2, Delta 3 and
// Echo 4. The screen order differs, because the Audio group sorts before Video and so Charlie
// heads the list. Echo starts switched off and the other four start on.
class ModPages : public ::testing::Test {
 protected:
  // The member initializers have already built the model when this body runs, so it can be pointed
  // at the fake's table here. The model holds a plain pointer, so a test that swaps in its own
  // provider has to point it back.
  ModPages() {
    m_->mod_provider = &fake_.table;
    fake_.add_feature("pa", "a", "Alpha", "Video");
    fake_.add_feature("pa", "b", "Bravo", "Video");
    fake_.add_feature("pb", "c", "Charlie", "Audio");
    fake_.add_feature("pb", "d", "Delta", "Audio");
    fake_.add_feature("pb", "e", "Echo", "Audio", false);
  }
  std::string features() {
    return ui_.frame([&] { draw_mod_features(m_.get(), ui_.theme()); });
  }
  // The plain frame comes first so that the list window and its row exist before the press looks
  // them up. The ID path runs from group through package and feature id to the box, which keeps
  // features with the same name apart. The returned text comes from the press itself, so a test
  // can see what the click's own frame drew.
  std::string press_feature_box(const char* group, const char* package, const char* id) {
    features();
    return ui_.press(ModFrames::in_window("##mod_feature_list", {group, package, id, "##enabled"}),
                     [&] { draw_mod_features(m_.get(), ui_.theme()); });
  }
  // These buttons sit directly in the host window "frame" and not in the scrolling list, so the
  // label alone makes up the ID path.
  std::string press_button(const char* label) {
    features();
    return ui_.press(ModFrames::in_window("frame", {label}), [&] { draw_mod_features(m_.get(), ui_.theme()); });
  }
  // This reads the fake's own state and not the model's, so a passing check shows what the
  // provider ended up with. The feature must exist, since the looked-up pointer is dereferenced
  // straight away.
  bool enabled(const char* package, const char* id) { return fake_.feature(package, id)->enabled != 0; }

  ModFrames ui_;
  FakeModProvider fake_;
  // Members are destroyed in reverse order, so the model goes away before the fake whose table it
  // points at.
  std::unique_ptr<LauncherModel> m_ = duravur_model(0);
};

// The expected calls follow the provider's order (a, b, c, d), not the sorted screen order, which
// would begin with Charlie. Echo is already off and gets no call. When the third call fails, a and
// b have been switched off, so the roll-back switches b on first and then a; c never changed and
// needs no undo.
TEST_F(ModPages, DisableAllRollsBackInReverseOrderWhenASwitchFails) {
  const struct {
    // Counted from 1 over the enable calls of one case; 0 makes none of them fail.
    int failing_call;
    // The text the provider offers for the failure; an empty one makes the page fall back to its
    // default message.
    const char* error;
    Calls calls;
    const char* status;
    bool still_on;
  } cases[] = {
      {3, "Charlie is busy",
       {"feature_enable pa a 0", "feature_enable pa b 0", "feature_enable pb c 0", "feature_enable pa b 1",
        "feature_enable pa a 1"},
       "Charlie is busy", true},
      {3, "",
       {"feature_enable pa a 0", "feature_enable pa b 0", "feature_enable pb c 0", "feature_enable pa b 1",
        "feature_enable pa a 1"},
       "The mod operation failed.", true},
      {0, "",
       {"feature_enable pa a 0", "feature_enable pa b 0", "feature_enable pb c 0", "feature_enable pb d 0"},
       "All mod features disabled. Changes apply on PLAY.", false},
  };
  for (const auto& c : cases) {
    // Restores the starting state, because the cases share one provider. Everything but Echo is
    // switched on again.
    for (auto& f : fake_.features) f.enabled = f.id[0] != 'e';
    // A locked feature is left alone while the provider hides locked ones.
    fake_.add_feature("pc", "l", "Locked", "Video").locked = 1;
    fake_.table.locked_mode = 1;
    fake_.clear_calls();
    fake_.fail_on_call(F::kFeatureEnable, c.failing_call);
    fake_.error = c.error;
    // The roll-back's own calls must not replace the text of the failure.
    fake_.before_call = [&](F::Slot slot, int n) {
      // Calls 4 and 5 are the roll-back's when call 3 fails, so the fake's text changes from the
      // fourth call on. The expected status still reads "Charlie is busy", which requires the
      // failure text to be stored before the undo begins. The case with an empty text is left
      // alone so that it tests the default message.
      if (slot == F::kFeatureEnable && c.error[0] && n > c.failing_call) fake_.error = "roll-back noise";
    };
    m_->mod_status[0] = 0;
    press_button("Disable all");
    // The failing call is part of the log too, since the fake records a call even when it refuses
    // it.
    EXPECT_EQ(fake_.calls_of(F::kFeatureEnable), c.calls) << c.failing_call << c.error;
    EXPECT_STREQ(m_->mod_status, c.status);
    // Delta is left out because it is reached only when nothing fails. Charlie stays on in the
    // failing cases because its own switch was refused, while Alpha and Bravo are on again through
    // the roll-back.
    for (const char* id : {"a", "b", "c"}) EXPECT_EQ(enabled(id[0] == 'c' ? "pb" : "pa", id), c.still_on) << id;
    EXPECT_TRUE(enabled("pc", "l"));
    // Takes the locked feature out again, so the next case does not list it twice.
    fake_.features.pop_back();
  }
}

// Alpha is fetched without trouble and is on, yet no switch call is made once the second fetch
// fails. The whole list therefore has to be read before the first feature is changed, and a broken
// listing leaves nothing to roll back.
TEST_F(ModPages, DisableAllStopsWhenAFeatureCannotBeFetched) {
  fake_.fail_on_call(F::kFeatureGet, 2);
  fake_.error = "listing failed";
  // Called directly, without drawing a page, so that the second fetch counted is one of this
  // function's own.
  disable_all_mod_features(m_.get());
  EXPECT_TRUE(fake_.calls_of(F::kFeatureEnable).empty());
  EXPECT_STREQ(m_->mod_status, "listing failed");
}

// The sort keys are group, name, package id and feature id, in that order. The three Bravos in
// Video share the first two keys: pz was added before the second pa one but must come last. The
// two rows from pa look the same in the frame text, so the feature id key is checked on the
// comparison function below.
TEST_F(ModPages, GroupsSortByNameAndStayStable) {
  // An empty group is drawn as "General" but sorted by its empty name. Sorting by the drawn label
  // would put it between Audio and Video.
  fake_.add_feature("pa", "z", "Zulu", "");
  fake_.add_feature("pz", "x", "Bravo", "Video");  // same group and name: package id decides
  fake_.add_feature("pa", "y", "Bravo", "Video");  // then the id
  const std::string text = features();
  // Byte-wise: the empty group ("General") sorts first.
  EXPECT_TRUE(in_order(text, {"General", "Zulu", "Audio", "Charlie", "Delta", "Echo", "Video", "Alpha", "Bravo\npa",
                              "Bravo\npa", "Bravo\npz"}))
      << text;
  ModFeatureListItem a, b;
  std::snprintf(a.feature.group, sizeof a.feature.group, "G");
  b.feature = a.feature;
  // A comparison used for sorting must return false for equal items; answering true both ways
  // round would break the strict ordering that the standard sorts require.
  EXPECT_FALSE(mod_feature_less(a, b)) << "equal items keep their order";
  std::snprintf(b.feature.id, sizeof b.feature.id, "b");
  EXPECT_TRUE(mod_feature_less(a, b));
  // Now the two keys disagree: b has the larger feature id, but a has the larger package id ("q"
  // against an empty one). The package id is compared first, so a is no longer less.
  std::snprintf(a.feature.package_id, sizeof a.feature.package_id, "q");
  EXPECT_FALSE(mod_feature_less(a, b)) << "package id before id";
}

// A query is matched as one piece of text, ignoring case, and is not split into words: "wide
// screen" does not find "Widescreen". The tag's text counts as well, so "exp" matches with tag 1
// but not with tag 0. A query cannot run from the name into the tag, which is why "screen exp"
// fails.
TEST_F(ModPages, SearchRules) {
  VantorLauncherCModFeature f{};
  std::snprintf(f.name, sizeof f.name, "Widescreen");
  const struct {
    const char* query;
    int32_t tag;
    bool match;
  } feature_cases[] = {{"", 0, true},     {"WIDE", 0, true},  {"wide screen", 0, false},
                       {"exp", 1, true},  {"exp", 0, false},  {"developer", 2, true},
                       {"screen exp", 1, false}};
  for (const auto& c : feature_cases) {
    f.tag = c.tag;
    EXPECT_EQ(mod_feature_text_matches(c.query, f), c.match) << c.query << " " << c.tag;
  }
  VantorLauncherCModPackage p{};
  std::snprintf(p.name, sizeof p.name, "Widescreen");
  std::snprintf(p.author, sizeof p.author, "Ann");
  // For packages the author is searched as well as the name, so "ann" finds a package whose name
  // does not contain it.
  for (const auto& [q, match] : std::vector<std::pair<const char*, bool>>{
           {"WIDE", true}, {"wide screen", false}, {"ann", true}, {"bob", false}})
    EXPECT_EQ(mod_text_matches(q, p), match) << q;

  // The list: "No matching features." while something is listed, the search
  // keeps a closed header open, and clearing it restores the closed one.
  std::snprintf(m_->mod_search, sizeof m_->mod_search, "zzz");
  EXPECT_NE(features().find("No matching features."), std::string::npos);
  m_->mod_search[0] = 0;
  // The "zzz" search left no rows, so one frame with an empty search brings the group headers back
  // before one is pressed.
  features();
  // "Video" appears twice in the path, once for the group's ID scope and once for the header label
  // inside it. The press closes the group.
  ui_.press(ModFrames::in_window("##mod_feature_list", {"Video", "Video"}),
            [&] { draw_mod_features(m_.get(), ui_.theme()); });
  EXPECT_EQ(features().find("[x] Alpha"), std::string::npos) << "closed by the user";
  std::snprintf(m_->mod_search, sizeof m_->mod_search, "alp");
  EXPECT_NE(features().find("[x] Alpha"), std::string::npos) << "a search opens it";
  m_->mod_search[0] = 0;
  // The search opens the header for its own duration and must not overwrite the closed state the
  // user chose.
  EXPECT_EQ(features().find("[x] Alpha"), std::string::npos) << "the user's choice is back";
  EXPECT_NE(features().find("[x] Charlie"), std::string::npos) << "other groups stay open";
  // With nothing installed the message differs from that of a search without hits. The search is
  // empty at this point, so the text depends on the empty provider alone.
  fake_.features.clear();
  EXPECT_NE(features().find("No mod features installed."), std::string::npos);
}

// A locked feature stays listed while it is on, so that it can be switched off. Once off it is
// hidden, which means the click takes away the very row it landed on, and the selection has to
// move within the same frame.
TEST_F(ModPages, ALockedFeatureSwitchedOffDisappearsAtOnce) {
  VantorLauncherCModFeature& l = fake_.add_feature("pc", "l", "Lima", "Video");
  l.locked = 1;
  // Lima was added after the five fixture features, so its provider index is 5.
  m_->mod_feature_selected = 5;
  EXPECT_NE(features().find("Lima"), std::string::npos) << "listed while on";
  // The click's own frame already shows the detail pane without it.
  const std::string text = press_feature_box("Video", "pc", "l");
  EXPECT_EQ(fake_.calls_of(F::kFeatureEnable), (Calls{"feature_enable pc l 0"}));
  EXPECT_NE(text.find("Install or select a feature to configure it."), std::string::npos) << text;
  EXPECT_EQ(features().find("Lima"), std::string::npos);
  // The selection holds a provider index, not a row number. Charlie is the top row of the sorted
  // list, but its index is 2.
  EXPECT_EQ(m_->mod_feature_selected, 2) << "the first sorted item: Charlie";

  // With locked_mode no locked feature shows, on or off.
  fake_.feature("pc", "l")->enabled = 1;
  fake_.table.locked_mode = 1;
  EXPECT_EQ(features().find("Lima"), std::string::npos);
  // The copy still has enabled set to 1 here, so the first check covers a locked feature that is
  // on under locked_mode. Clearing enabled further down covers one that is off without
  // locked_mode, and clearing locked shows that an ordinary feature is listed even when off.
  VantorLauncherCModFeature off = *fake_.feature("pc", "l");
  EXPECT_FALSE(mod_feature_listed(&fake_.table, off));
  fake_.table.locked_mode = 0;
  off.enabled = 0;
  EXPECT_FALSE(mod_feature_listed(&fake_.table, off));
  off.locked = 0;
  EXPECT_TRUE(mod_feature_listed(&fake_.table, off));
}

// The refusal comes before the provider is called: the enable log stays empty and Charlie stays
// on. As the fake has no error text yet, the status shows the default message.
TEST_F(ModPages, TheModsLockRefusesEveryClick) {
  m_->disc_handoff = 1;
  const std::string text = press_feature_box("Audio", "pb", "c");
  EXPECT_STREQ(m_->mod_status, "The mod operation failed.");
  EXPECT_TRUE(fake_.calls_of(F::kFeatureEnable).empty());
  EXPECT_TRUE(enabled("pb", "c"));
  // The provider's own text when it has one; a missing slot refuses too.
  fake_.error = "Mods are locked while the disc is handed over.";
  change_mod_feature(m_.get(), *fake_.feature("pb", "c"), false);
  EXPECT_STREQ(m_->mod_status, "Mods are locked while the disc is handed over.");
  m_->disc_handoff = 0;
  fake_.drop(F::kFeatureEnable);
  // The status is emptied so that the text checked next has to come from this second refusal. It
  // is the same text as before because the fake still holds it, although the lock is off and the
  // cause is now the missing slot.
  m_->mod_status[0] = 0;
  change_mod_feature(m_.get(), *fake_.feature("pb", "c"), false);
  EXPECT_STREQ(m_->mod_status, "Mods are locked while the disc is handed over.");
  EXPECT_TRUE(enabled("pb", "c"));
}

// Unlike a refusal by the mods lock, this one comes from the provider, so the call does appear in
// the log. Delta keeps its old state because the fake changed nothing.
TEST_F(ModPages, AFailedSwitchShowsTheProviderText) {
  fake_.fail(F::kFeatureEnable);
  fake_.error = "Delta needs a newer game build";
  press_feature_box("Audio", "pb", "d");
  EXPECT_EQ(fake_.calls_of(F::kFeatureEnable), (Calls{"feature_enable pb d 0"}));
  EXPECT_STREQ(m_->mod_status, "Delta needs a newer game build");
  EXPECT_TRUE(enabled("pb", "d"));
  fake_.fail(F::kFeatureEnable, false);
  // Echo starts off, so the same kind of press switches it on; the box asks for the opposite of
  // the current state.
  press_feature_box("Audio", "pb", "e");
  EXPECT_TRUE(enabled("pb", "e"));
}

TEST_F(ModPages, DetailPaneShowsTagsNotesAndQuickMark) {
  // Index 2 is Charlie, which is also the selection set below, so these fields are what the detail
  // pane draws.
  VantorLauncherCModFeature& c = fake_.features[2];
  c.tag = kModTagExperimental;
  c.attention = 1;
  std::snprintf(c.status, sizeof c.status, "Needs a restart");
  std::snprintf(c.author, sizeof c.author, "Ann and Bob");
  VantorLauncherCModNote note{};
  note.level = 2;
  std::snprintf(note.text, sizeof note.text, "Conflicts with Delta");
  std::snprintf(note.resource, sizeof note.resource, "road.bin");
  std::snprintf(note.other_package, sizeof note.other_package, "pb");
  std::snprintf(note.other_feature, sizeof note.other_feature, "d");
  // The fake looks up notes by "package/feature".
  fake_.validations["pb/c"] = {note};
  m_->mod_feature_selected = 2;
  m_->quick_mods_enabled = 1;
  const std::string text = features();
  EXPECT_TRUE(in_order(text, {"Charlie", "Show in Quick Mods", "EXPERIMENTAL", "Audio", "From pb 1.0", "by: ",
                              "Ann and Bob", "Works, but has not been validated", "Needs a restart", "Validation",
                              "Conflicts with Delta", "Resource: road.bin", "Also involved: pb / d"}))
      << text;
  // Charlie is not marked yet, so pressing the box asks the provider to set the mark to 1.
  ui_.press(ModFrames::in_window("##mod_feature_detail", {"Show in Quick Mods"}),
            [&] { draw_mod_features(m_.get(), ui_.theme()); });
  EXPECT_EQ(fake_.calls_of(F::kQuickModSet), (Calls{"quick_mod_set pb c 1"}));
}

// A pick can end in three ways: installed, refused, or cancelled. A cancelled pick is a null path,
// and it must neither call the provider nor write a status line.
TEST_F(ModPages, InstallPicksAPackageFileAndReportsTheResult) {
  // Sends picks to the built-in browser, which a test can answer through builtin_picker_finish
  // without a desktop dialog.
  setenv("VANTOR_UI_BUILTIN_FILE_PICKER", "1", 1);
  const struct {
    bool fail;
    const char* path;
    const char* status;
  } cases[] = {{false, "/mods/wide.genmod", "Package installed. Changes apply when you press PLAY."},
               {true, "/mods/bad.genmod", "The mod operation failed."},
               {false, nullptr, ""}};
  for (const auto& c : cases) {
    fake_.fail(F::kPackageInstall, c.fail);
    fake_.clear_calls();
    m_->mod_status[0] = 0;
    // A fresh picker state makes sure that the open flag and the filters checked below come from
    // this press and not from the previous case.
    g_picker = BuiltinPickerState{};
    press_button("Install .genmod");
    ASSERT_TRUE(g_picker.open);
    EXPECT_EQ(g_picker.filters, (std::vector<std::string>{"*.genmod"}));
    EXPECT_EQ(g_picker.filter_label, "DuravurVantor mod package");
    builtin_picker_finish(c.path);
    EXPECT_STREQ(m_->mod_status, c.status) << (c.path ? c.path : "cancelled");
    EXPECT_EQ(fake_.calls_of(F::kPackageInstall).size(), c.path ? 1u : 0u);
  }
  unsetenv("VANTOR_UI_BUILTIN_FILE_PICKER");
  g_picker = BuiltinPickerState{};
}

// Installing needs the provider's package_install: without it neither page
// offers the button (a pick could only fail); with it both pages' button
// installs the file picked.
TEST_F(ModPages, InstallIsOfferedOnlyWithThePackageInstallSlot) {
  const auto features_page = [&] { draw_mod_features(m_.get(), ui_.theme()); };
  const auto packages_page = [&] { draw_mod_packages(m_.get(), ui_.theme()); };
  const struct {
    const char* name;
    std::function<void()> draw;
    const char* search;  // the page's search hint, drawn either way
  } pages[] = {{"features", features_page, "Search features, groups, packages..."},
               {"packages", packages_page, "Search mods and options..."}};
  setenv("VANTOR_UI_BUILTIN_FILE_PICKER", "1", 1);
  for (const auto& page : pages) {
    SCOPED_TRACE(page.name);
    // Separate providers for the two halves keep their call logs apart, and the model is pointed
    // at whichever one is being drawn.
    FakeModProvider with;
    m_->mod_provider = &with.table;
    with.add_feature("pa", "a", "Alpha", "Video");
    with.add_package("pa", "Package pa");
    std::string text = ui_.frame(page.draw);
    EXPECT_NE(text.find("Install .genmod"), std::string::npos) << text;
    m_->mod_status[0] = 0;
    g_picker = BuiltinPickerState{};
    ui_.press(ModFrames::in_window("frame", {"Install .genmod"}), page.draw);
    ASSERT_TRUE(g_picker.open);
    builtin_picker_finish("/mods/wide.genmod");
    EXPECT_EQ(with.calls_of(F::kPackageInstall), (Calls{"package_install /mods/wide.genmod"}));
    EXPECT_STREQ(m_->mod_status, "Package installed. Changes apply when you press PLAY.");

    FakeModProvider without;
    without.drop(F::kPackageInstall);
    m_->mod_provider = &without.table;
    without.add_feature("pa", "a", "Alpha", "Video");
    without.add_package("pa", "Package pa");
    // The first half has used the picker, so it is reset; otherwise the closed state checked below
    // might be a leftover.
    g_picker = BuiltinPickerState{};
    text = ui_.frame(page.draw);
    EXPECT_EQ(text.find("Install .genmod"), std::string::npos) << text;
    // The search hint proves that the page was drawn, so a missing button cannot be explained by
    // an empty frame.
    EXPECT_NE(text.find(page.search), std::string::npos) << text;
    // Pressing an ID that no item carries does nothing, so the picker has to stay closed.
    ui_.press(ModFrames::in_window("frame", {"Install .genmod"}), page.draw);
    EXPECT_FALSE(g_picker.open) << "no button to press";
  }
  unsetenv("VANTOR_UI_BUILTIN_FILE_PICKER");
  g_picker = BuiltinPickerState{};
  // Both local providers are gone by now, so the model goes back to the fixture's table.
  m_->mod_provider = &fake_.table;
}

// These four packages have ids that none of the fixture's features use, so a package here has no
// features until a test adds one. The base constructor runs first and has already attached the
// provider.
class PackagePages : public ModPages {
 protected:
  PackagePages() {
    for (const char* id : {"p0", "p1", "p2", "p3"}) fake_.add_package(id, (std::string("Package ") + id).c_str());
    fake_.packages[3].removable = 1;
  }
  std::string packages() {
    return ui_.frame([&] { draw_mod_packages(m_.get(), ui_.theme()); });
  }
};

TEST_F(PackagePages, ListsSearchesAndMovesTheSelection) {
  // Feature mode (all five feature slots): no switch, no "[enabled]".
  std::string text = packages();
  EXPECT_TRUE(in_order(text, {"Package p0\n1.0", "Package p3"})) << text;
  EXPECT_EQ(text.find("[enabled]"), std::string::npos);
  EXPECT_EQ(text.find("Enabled"), std::string::npos);
  // Taking away one of the five feature slots is enough to leave feature mode. The package rows
  // then show their own state and the detail pane gains the "Enabled" switch.
  fake_.drop(F::kFeatureSet);
  fake_.packages[1].enabled = 0;
  text = packages();
  EXPECT_TRUE(in_order(text, {"Package p0\n1.0  [enabled]", "Package p1\n1.0  [disabled]", "Enabled"})) << text;

  // A package whose every feature is locked is hidden under locked_mode; the
  // selection on it moves to the first listed package.
  fake_.add_feature("p2", "x", "Xray").locked = 1;
  fake_.table.locked_mode = 1;
  m_->mod_package_selected = 2;
  text = packages();
  EXPECT_EQ(text.find("Package p2"), std::string::npos);
  EXPECT_EQ(m_->mod_package_selected, 0);

  std::snprintf(m_->mod_search, sizeof m_->mod_search, "P3");
  text = packages();
  // The newline ties the search to a list row, where the version follows the name on the next
  // line.
  EXPECT_EQ(text.find("Package p0\n"), std::string::npos) << "a list row";
  EXPECT_NE(text.find("Package p3\n"), std::string::npos);
  std::snprintf(m_->mod_search, sizeof m_->mod_search, "nothing");
  EXPECT_NE(packages().find("No matching packages."), std::string::npos);
}

// Removing index 3 moves the selection to 2, removing index 0 leaves it at 0 instead of going to
// -1, and a refused removal leaves it where it was. The fake logs the removal but keeps its list,
// which is why the last case can select p3 again.
TEST_F(PackagePages, RemoveMovesTheSelectionBack) {
  const struct {
    int index;
    bool fail;
    int after;
    const char* status;
  } cases[] = {{3, false, 2, ""}, {0, false, 0, ""}, {3, true, 3, "The mod operation failed."}};
  for (const auto& c : cases) {
    // The fixture marks only p3 as removable, but the second case needs the button on p0.
    for (auto& p : fake_.packages) p.removable = 1;
    fake_.fail(F::kPackageRemove, c.fail);
    fake_.clear_calls();
    m_->mod_status[0] = 0;
    m_->mod_package_selected = c.index;
    packages();
    ui_.press(ModFrames::in_window("##mod_detail", {"Remove"}), [&] { draw_mod_packages(m_.get(), ui_.theme()); });
    // The first press opens a confirmation window, which is found by its title. The removal goes
    // through its own "Remove" button, whose ID starts from that window.
    ImGuiWindow* modal = ModFrames::window("Remove mod package?");
    ASSERT_NE(modal, nullptr);
    ui_.press(ModFrames::id(modal->ID, {"Remove"}), [&] { draw_mod_packages(m_.get(), ui_.theme()); });
    EXPECT_EQ(fake_.calls_of(F::kPackageRemove),
              (Calls{"package_remove p" + std::to_string(c.index) + " 1.0"}));
    EXPECT_EQ(m_->mod_package_selected, c.after) << c.index;
    EXPECT_STREQ(m_->mod_status, c.status);
  }
}

// Bob's link is stored first although Ann comes first in the author text, at offset 0 against
// Bob's 8. Drawing the links in stored order would give the wrong line.
TEST_F(PackagePages, LinksNameTheAuthorsInsideTheAuthorLine) {
  VantorLauncherCModPackage& p = fake_.packages[0];
  std::snprintf(p.author, sizeof p.author, "Ann and Bob");
  std::snprintf(p.author_links[0].name, sizeof p.author_links[0].name, "Bob");
  std::snprintf(p.author_links[0].url, sizeof p.author_links[0].url, "https://bob.example");
  std::snprintf(p.author_links[1].name, sizeof p.author_links[1].name, "Ann");
  std::snprintf(p.author_links[1].url, sizeof p.author_links[1].url, "https://ann.example");
  p.author_link_count = 2;
  std::snprintf(p.license, sizeof p.license, "MIT");
  std::snprintf(p.link_url, sizeof p.link_url, "https://example.org/p0");
  const std::string text = packages();
  // Each piece is its own item (the log puts a space between items of a
  // line): link, joining text, link; the earliest name wins whatever the
  // order of the links.
  EXPECT_TRUE(in_order(text, {"by:  Ann  and  Bob\n", "Source:  Project page", "License: MIT"})) << text;
}

// Alpha comes before Delta in the provider, but the rows follow the sorted order, so Delta is the
// first row and the one clicked below.
TEST_F(ModPages, QuickModsListsMarkedFeaturesAndTheNameSwitches) {
  fake_.features[3].quick_mod = 1;  // Delta
  fake_.features[0].quick_mod = 1;  // Alpha (Video sorts after Audio)
  auto draw = [&] { draw_quick_mods(m_.get(), ui_.theme()); };
  std::string text = ui_.frame(draw);
  EXPECT_TRUE(in_order(text, {"[x] Delta", "[x] Alpha"})) << text;
  EXPECT_EQ(text.find("Bravo"), std::string::npos);

  // The first row's name, right of its box.
  ImGuiWindow* list = ModFrames::window("##quick_mod_list");
  ASSERT_NE(list, nullptr);
  const float h = ImGui::GetFrameHeight();
  // The box is a square with sides of one frame height, so the point lies past the box and the
  // item spacing, 8 pixels into the name. With a frame height of 20 and a spacing of 8 that is 36
  // right of and 10 below the list's corner.
  const float x = list->Pos.x + h + ImGui::GetStyle().ItemSpacing.x + 8, y = list->Pos.y + h / 2;
  ui_.click(x, y, draw);
  EXPECT_EQ(fake_.calls_of(F::kFeatureEnable), (Calls{"feature_enable pb d 0"}));
  EXPECT_FALSE(enabled("pb", "d"));

  // Under the mods lock the list is greyed out and ignores clicks.
  fake_.clear_calls();
  m_->disc_handoff = 1;
  ui_.click(x, y, draw);
  // The name and the box are both tried, since either one switches the feature when the list is
  // not locked.
  ui_.press(ModFrames::in_window("##quick_mod_list", {"pb", "d", "##enabled"}), draw);
  EXPECT_TRUE(fake_.calls_of(F::kFeatureEnable).empty());
  EXPECT_STREQ(m_->mod_status, "") << "greyed out: no switch is even attempted";

  // No marked feature: no row (the eyebrow is drawn straight into the window).
  for (auto& f : fake_.features) f.quick_mod = 0;
  EXPECT_EQ(ui_.frame(draw), "");
}

// The dashboard's save panel (registry row "save") adds the Quick Mods tile
// after the memory-card tiles when the configuration asks for it.
TEST_F(ModPages, TheSavePanelShowsQuickModsWhenEnabled) {
  fake_.features[3].quick_mod = 1;  // Delta
  const PanelEntry* save = nullptr;
  // The registry ends with an entry whose id is null, so the walk needs no length.
  for (const PanelEntry* e = kPanelRegistry; e->id; ++e)
    if (std::strcmp(e->id, "save") == 0) save = e;
  ASSERT_NE(save, nullptr);
  m_->profile = &kSystemProfilePsx;  // memory cards
  auto draw = [&] { save->draw(m_.get(), &ui_.theme()); };
  // Delta is already marked, so only the configuration flag can keep it out. The memory card text
  // shows that the panel itself was drawn.
  m_->quick_mods_enabled = 0;
  std::string text = ui_.frame(draw);
  EXPECT_NE(text.find("Memory Card 2"), std::string::npos) << text;
  EXPECT_EQ(text.find("Delta"), std::string::npos) << text;
  m_->quick_mods_enabled = 1;
  text = ui_.frame(draw);
  EXPECT_NE(text.find("Delta"), std::string::npos) << text;
  EXPECT_EQ(text.find("Alpha"), std::string::npos) << text;
  EXPECT_NE(ModFrames::window("mcp2"), nullptr) << "the tile after the two card tiles";
  EXPECT_NE(ModFrames::window("##quick_mod_list"), nullptr);
}

// The result decides success, not the presence of an error text: the last commit succeeds although
// the fake still holds "disk full". Earlier failures are not remembered either, so all three
// attempts reach the provider.
TEST_F(ModPages, LaunchCommitFailsWithTheDefaultTextWhenTheProviderHasNone) {
  fake_.fail(F::kCommit);
  EXPECT_FALSE(mod_commit_launch(m_.get()));
  EXPECT_STREQ(m_->mod_status, "The mod operation failed.");
  fake_.error = "disk full";
  EXPECT_FALSE(mod_commit_launch(m_.get()));
  EXPECT_STREQ(m_->mod_status, "disk full");
  fake_.fail(F::kCommit, false);
  EXPECT_TRUE(mod_commit_launch(m_.get()));
  EXPECT_EQ(fake_.call_count(F::kCommit), 3);
}

}  // namespace

namespace {

TEST_F(PackagePages, PackageOptionsOutsideFeatureModeWriteThroughThePackageSlots) {
  fake_.drop(F::kFeatureSet);  // no feature mode: packages carry switches and options
  // The package states its own option count, so it has to agree with the three options added
  // below.
  fake_.packages[0].option_count = 3;
  // A null feature id attaches the option to the package itself.
  fake_.add_option("p0", nullptr, "fast", "Fast loading", kModOptionSwitch, "true");
  fake_.add_option("p0", nullptr, "tint", "Tint", kModOptionSwitch, "false");
  // The option's group name is carried in the reserved field; "Display" comes out as the heading
  // above Big HUD.
  std::snprintf(fake_.add_option("p0", nullptr, "hud", "Big HUD", kModOptionSwitch, "false").reserved,
                sizeof(VantorLauncherCModOption::reserved), "Display");
  auto draw = [&] { draw_mod_packages(m_.get(), ui_.theme()); };
  std::string text = ui_.frame(draw);
  EXPECT_TRUE(in_order(text, {"[x] Enabled", "[x] Fast loading", "[ ] Tint", "Display", "[ ] Big HUD"})) << text;
  EXPECT_EQ(text.find("General"), std::string::npos) << "no heading for the empty group at the start";

  // Switch values are written as the words true and false, and a press sends the opposite of the
  // current one: "fast" starts as true and sends false, "tint" starts as false and sends true.
  const struct {
    const char* option;
    bool fail;
    const char* call;
    const char* status;
  } cases[] = {{"fast", false, "package_option_set p0 fast false", ""},
               {"tint", true, "package_option_set p0 tint true", "The mod operation failed."}};
  for (const auto& c : cases) {
    fake_.fail(F::kPackageOptionSet, c.fail);
    fake_.clear_calls();
    m_->mod_status[0] = 0;
    const char* label = std::strcmp(c.option, "fast") == 0 ? "Fast loading" : "Tint";
    ui_.press(ModFrames::in_window("##mod_detail", {c.option, label}), draw);
    EXPECT_EQ(fake_.calls_of(F::kPackageOptionSet), (Calls{c.call}));
    EXPECT_STREQ(m_->mod_status, c.status);
  }
  // The search finds options by their group too.
  std::snprintf(m_->mod_search, sizeof m_->mod_search, "display");
  m_->mod_package_selected = 0;
  text = ui_.frame(draw);
  EXPECT_NE(text.find("Big HUD"), std::string::npos);
  EXPECT_EQ(text.find("Tint"), std::string::npos);

  // The package switch.
  m_->mod_search[0] = 0;
  fake_.clear_calls();
  // The search had narrowed the page, so one frame without it is drawn before the package switch
  // is pressed.
  ui_.frame(draw);
  ui_.press(ModFrames::in_window("##mod_detail", {"Enabled"}), draw);
  EXPECT_EQ(fake_.calls_of(F::kPackageEnable), (Calls{"package_enable p0 0"}));
}

}  // namespace

namespace {

// With a single version there is nothing to choose, so the press finds no combo and no popup
// opens.
TEST_F(PackagePages, VersionsAreOfferedFromTwoInstalledOnes) {
  auto draw = [&] { draw_mod_packages(m_.get(), ui_.theme()); };
  const struct {
    std::vector<std::string> versions;
    bool offered;
  } cases[] = {{{"1.0"}, false}, {{"1.0", "0.9"}, true}};
  for (const auto& c : cases) {
    fake_.versions["p0"] = c.versions;
    fake_.clear_calls();
    ui_.frame(draw);
    ui_.press(ModFrames::in_window("##mod_detail", {"##mod_version"}), draw);
    ImGuiWindow* popup = ModFrames::window("##Combo_");
    // ImGui keeps a window object after the window closes, so finding it is not enough; Active
    // tells whether it was drawn this time.
    const bool open = popup && popup->Active;
    EXPECT_EQ(open, c.offered) << c.versions.size();
    if (!open) continue;
    // Choosing the second entry (0.9) selects it.
    ImGuiID one = ImHashData(&(const int&)1, sizeof(int), popup->ID);
    ui_.press(ModFrames::id(one, {"0.9"}), draw);
    EXPECT_EQ(fake_.calls_of(F::kPackageSelectVersion), (Calls{"package_select_version p0 0.9"}));
    EXPECT_STREQ(fake_.packages[0].version, "0.9");
  }
}

}  // namespace

namespace {

TEST_F(PackagePages, PackageChoiceOptionsPickThroughThePackageSlots) {
  fake_.drop(F::kFeatureSet);
  fake_.packages[0].option_count = 1;
  // The option stores the value "a", while the choices supply the label shown for it, "Arcade".
  fake_.add_option("p0", nullptr, "mode", "Mode", kModOptionChoice, "a").choice_count = 2;
  fake_.choices["p0/mode"] = {VantorLauncherCModChoice{"a", "Arcade"}, VantorLauncherCModChoice{"s", "Simulation"}};
  auto draw = [&] { draw_mod_packages(m_.get(), ui_.theme()); };
  EXPECT_NE(ui_.frame(draw).find("Arcade"), std::string::npos) << "the preview is the current choice's label";
  ui_.press(ModFrames::in_window("##mod_detail", {"mode", "##choice"}), draw);
  ImGuiWindow* popup = ModFrames::window("##Combo_");
  ASSERT_TRUE(popup && popup->Active);
  const int second = 1;
  ui_.press(ModFrames::id(ImHashData(&second, sizeof second, popup->ID), {"Simulation"}), draw);
  // The provider receives the choice's value "s", not its label "Simulation".
  EXPECT_EQ(fake_.calls_of(F::kPackageOptionSet), (Calls{"package_option_set p0 mode s"}));
}

}  // namespace
