// The set-up model: the BIOS check and its texts, the BIOS request with its
// refusal, confirmation and provisional switch, restore and commit, the
// finishing rule, the generate blocker and the sidecars.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "launcher/shell/setup_model.h"
#include "launcher_test_util.h"

namespace {

// A host BIOS checker whose answer the case sets; it records what it saw.
struct FakeChecker {
  int answer = 1;  // 0: the check did not run
  // Copied to the caller on each call, even when answer is 0. The "checker did not run" row relies
  // on that: its result says usable with the message "ignored", yet the model must report failure
  // with its own text.
  BiosCheckResult result{};
  std::string last_bios;
  std::string last_content;
  int calls = 0;
};

// The user pointer is the model's bios_user_data, which disc_model points at the case's
// FakeChecker. Both paths are copied into std::string members, so they must not be null; a model
// without a BIOS file or selected content has to pass an empty string. The copies let a test read
// the arguments after the call has returned.
int fake_check_ex(void* user, const char* bios, const char* content, BiosCheckResult* out) {
  auto* f = static_cast<FakeChecker*>(user);
  ++f->calls;
  f->last_bios = bios;
  f->last_content = content;
  *out = f->result;
  return f->answer;
}

// The value-initialised result leaves every field not named here at zero. The rarer flags come
// last, after the message, so verdict(0, 0, "", 1, 1) reads as not usable, no build needed, no
// text, fixed and with a warning.
BiosCheckResult verdict(int usable, int needs_build, const char* message, int fixed = 0, int warning = 0) {
  BiosCheckResult r{};
  r.usable = usable;
  r.needs_build = needs_build;
  r.fixed = fixed;
  r.warning = warning;
  copy_str(r.message, sizeof r.message, message);
  return r;
}

// A disc-console model that needs a BIOS, with the set-up block present.
std::unique_ptr<LauncherModel> disc_model(FakeChecker* checker = nullptr) {
  // The pointer to the checker is stored raw, so the FakeChecker has to outlive each model call
  // that may check the BIOS. With no checker given, bios_check_ex is left as the model was
  // created, and the tests then reach the plain check for a readable file.
  auto m = std::make_unique<LauncherModel>();
  m->profile = &kSystemProfilePsx;
  m->bios_needed = 1;
  m->setup_present = 1;
  m->disc_index = -1;
  if (checker) {
    m->bios_check_ex = fake_check_ex;
    m->bios_user_data = checker;
  }
  return m;
}

// The request stores a resolved path: RequestOutcomes passes the path as put on disk and expects
// this form back. realpath needs an existing file, so a path it cannot resolve is returned
// unchanged. Its buffer comes from malloc and is ours to free, and free accepts the null of a
// failed call.
std::string canonical(const std::string& path) {
  char* r = realpath(path.c_str(), nullptr);
  std::string out = r ? r : path;
  free(r);
  return out;
}

// Each row starts from a new model and refreshes the status once. The rows fix the order of
// precedence: no BIOS need beats everything, even a missing file; then a checker, if set, decides;
// without one, a file only has to be readable.
TEST(SetupModel, BiosCheckTable) {
  SidecarFolders folders;
  const std::string bios = folders.work.put("scph.bin", "bios");
  struct Case {
    const char* name;
    bool needed;
    bool checker;
    int answer;
    BiosCheckResult result;
    std::string path;
    const char* bios_name;
    int ok, needs_build, fixed, warning;
    std::string text;
  };
  // An empty path stands for OpenBIOS. Its default text appears when the checker is silent and no
  // bios_name is set; with the name "SCPH-1001" the text stays empty, and a message from the
  // checker, such as "Open", wins over the default. A build request is dropped for OpenBIOS:
  // verdict(1, 1, "") gives needs_build 0.
  const Case cases[] = {
      {"no BIOS needed: usable, no text", false, false, 1, {}, "", nullptr, 1, 0, 0, 0, ""},
      {"no BIOS needed, even a missing file", false, true, 0, {}, "/nonexistent/bios", nullptr, 1, 0, 0, 0, ""},
      {"OpenBIOS without checker", true, false, 1, {}, "", nullptr, 1, 0, 0, 0, "Using OpenBIOS."},
      {"readable file without checker", true, false, 1, {}, bios, nullptr, 1, 0, 0, 0, ""},
      {"missing file without checker", true, false, 1, {}, "/nonexistent/bios", nullptr, 0, 0, 0, 0,
       "BIOS file not found."},
      {"checker did not run", true, true, 0, verdict(1, 0, "ignored"), bios, nullptr, 0, 0, 0, 0,
       "BIOS verification failed."},
      {"checker: retail file to build", true, true, 1, verdict(0, 1, "retail"), bios, nullptr, 0, 1, 0, 0, "retail"},
      {"checker: fixed counts as usable", true, true, 1, verdict(0, 0, "", 1, 1), bios, nullptr, 1, 0, 1, 1, ""},
      {"OpenBIOS never needs building", true, true, 1, verdict(1, 1, ""), "", nullptr, 1, 0, 0, 0,
       "Using OpenBIOS."},
      {"OpenBIOS, usable, empty message, named BIOS: no text", true, true, 1, verdict(1, 0, ""), "", "SCPH-1001", 1,
       0, 0, 0, ""},
      {"OpenBIOS, checker's own message", true, true, 1, verdict(1, 0, "Open"), "", nullptr, 1, 0, 0, 0, "Open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeChecker checker;
    checker.answer = c.answer;
    checker.result = c.result;
    auto m = disc_model(c.checker ? &checker : nullptr);
    m->bios_needed = c.needed;
    m->bios_name = c.bios_name;
    copy_str(m->settings.bios_path, sizeof m->settings.bios_path, c.path.c_str());
    // The old text and the rejected flag below are planted so that a refresh which leaves either
    // one alone fails the row. The rows that expect an empty text would otherwise pass without the
    // refresh clearing anything.
    copy_str(m->bios_status_text, sizeof m->bios_status_text, "stale");
    m->bios_rejected = 1;
    launcher_model_refresh_bios_status(m.get());
    EXPECT_EQ(m->bios_ok, c.ok);
    EXPECT_EQ(m->bios_needs_build, c.needs_build);
    EXPECT_EQ(m->bios_fixed, c.fixed);
    EXPECT_EQ(m->bios_warning, c.warning);
    EXPECT_EQ(m->bios_rejected, 0);
    EXPECT_EQ(std::string(m->bios_status_text), c.text);
  }
}

// A filled rom_path is not enough for the content to reach the checker; rom_selected has to be set
// as well. The test goes through three states: path without selection, path with selection, and a
// new path set through the model's own function.
TEST(SetupModel, CheckerSeesTheSelectedContent) {
  FakeChecker checker;
  checker.result = verdict(1, 0, "fine");
  auto m = disc_model(&checker);
  copy_str(m->rom_path, sizeof m->rom_path, "/games/disc.cue");
  launcher_model_refresh_bios_status(m.get());
  // rom_path already holds "/games/disc.cue" here, but rom_selected is not set yet, so the BIOS is
  // checked on its own.
  EXPECT_EQ(checker.last_content, "");
  m->rom_selected = 1;
  launcher_model_refresh_bios_status(m.get());
  EXPECT_EQ(checker.last_content, "/games/disc.cue");
  // Choosing new content checks the BIOS again against it.
  launcher_model_set_rom(m.get(), "/games/other.cue");
  EXPECT_EQ(checker.last_content, "/games/other.cue");
}

TEST(SetupModel, RequestingTheCurrentBiosAgainChangesNothing) {
  SidecarFolders folders;
  // Resolved up front, so the stored path and the requested one are the same text even if the
  // scratch folder is reached through a link.
  const std::string bios = canonical(folders.work.put("scph.bin", "bios"));
  for (const std::string& current : {std::string(), bios}) {
    SCOPED_TRACE(current.empty() ? "OpenBIOS" : "a file");
    FakeChecker checker;
    checker.result = verdict(0, 0, "would refuse");
    auto m = disc_model(&checker);
    copy_str(m->settings.bios_path, sizeof m->settings.bios_path, current.c_str());
    copy_str(m->bios_status_text, sizeof m->bios_status_text, "kept");
    // A null request means OpenBIOS and matches an empty stored path. The checker is set to
    // refuse, so if the request went on to a check, "kept" would turn into "would refuse" and the
    // call count would leave zero.
    launcher_model_request_bios_path(m.get(), current.empty() ? nullptr : current.c_str());
    EXPECT_EQ(std::string(m->bios_status_text), "kept");
    EXPECT_EQ(m->bios_rejected, 0);
    EXPECT_EQ(checker.calls, 0);
    EXPECT_FALSE(file_exists(folders.work.at("rom.cfg")));
  }
}

// The outcome depends on the verdict and on whether the set-up window is open. A usable file is
// switched to at once, and a plainly unusable one is refused. A file that needs a build, or could
// not be checked, asks for confirmation when the window is closed and becomes a provisional switch
// when it is open.
TEST(SetupModel, RequestOutcomes) {
  SidecarFolders folders;
  const std::string old_bios = canonical(folders.work.put("openish.bin", "old"));
  const std::string retail = folders.work.put("retail.bin", "retail");
  const std::string retail_canonical = canonical(retail);
  struct Case {
    const char* name;
    int answer;
    BiosCheckResult result;
    bool wizard_open;
    // expected
    std::string bios_path, proposed, previous, text;
    int rejected, confirm, pending;
  };
  const std::string kRetailText =
      "This retail BIOS is not compiled into the current build. Generate & rebuild to add it (or Use OpenBIOS).";
  const Case cases[] = {
      {"usable: accepted", 1, verdict(1, 0, "good"), false, retail_canonical, "", "", "good", 0, 0, 0},
      {"unusable: refused with its message", 1, verdict(0, 0, "bad file"), false, old_bios, "", "", "bad file", 1, 0,
       0},
      {"unusable: refused with the default text", 1, verdict(0, 0, ""), false, old_bios, "", "",
       "That file is not a usable BIOS.", 1, 0, 0},
      {"retail, wizard closed: confirmation", 1, verdict(0, 1, ""), false, old_bios, retail_canonical, "", kRetailText,
       0, 1, 0},
      {"checker failure, wizard closed: confirmation", 0, verdict(1, 0, "x"), false, old_bios, retail_canonical, "",
       "BIOS verification failed.", 0, 1, 0},
      {"checker failure, wizard open: provisional switch", 0, {}, true, retail_canonical, retail_canonical, old_bios,
       "BIOS verification failed.", 0, 0, 1},
      {"retail, wizard open: the check's own text stays", 1, verdict(0, 1, "Retail SCPH"), true, retail_canonical,
       retail_canonical, old_bios, "Retail SCPH", 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeChecker checker;
    checker.answer = c.answer;
    checker.result = c.result;
    // The folder is shared by all rows and the accepted row leaves a bios.cfg behind. Without this
    // removal the next refused row would read that file and fail.
    std::remove(folders.work.at("bios.cfg").c_str());
    auto m = disc_model(&checker);
    m->setup_wizard_open = c.wizard_open;
    copy_str(m->settings.bios_path, sizeof m->settings.bios_path, old_bios.c_str());
    // The path goes in as created, while the expected values use its resolved form, so this also
    // covers the resolving done by the request.
    launcher_model_request_bios_path(m.get(), retail.c_str());
    EXPECT_EQ(std::string(m->settings.bios_path), c.bios_path);
    EXPECT_EQ(std::string(m->proposed_bios_path), c.proposed);
    EXPECT_EQ(std::string(m->previous_bios_path), c.previous);
    EXPECT_EQ(std::string(m->bios_status_text), c.text);
    EXPECT_EQ(m->bios_rejected, c.rejected);
    EXPECT_EQ(m->bios_confirm_open, c.confirm);
    EXPECT_EQ(m->bios_switch_pending, c.pending);
    // Only an accepted BIOS is stored; a pending switch writes no sidecar.
    const bool accepted = !c.rejected && !c.confirm && !c.pending;
    EXPECT_EQ(folders.work.get("bios.cfg"), accepted ? c.bios_path + "\n" : "");
  }
}

// A provisional switch has two ways out. Restore puts the previous path back, and commit keeps the
// new one; both clear the previous and proposed paths and write the surviving path to bios.cfg,
// which the pending request itself left unwritten.
TEST(SetupModel, RestoreAndCommitEndAPendingSwitch) {
  SidecarFolders folders;
  FakeChecker checker;
  checker.result = verdict(0, 1, "retail");
  const std::string old_bios = canonical(folders.work.put("old.bin", "old"));
  const std::string retail = canonical(folders.work.put("retail.bin", "retail"));
  for (bool commit : {false, true}) {
    SCOPED_TRACE(commit ? "commit" : "restore");
    auto m = disc_model(&checker);
    m->setup_wizard_open = 1;
    copy_str(m->settings.bios_path, sizeof m->settings.bios_path, old_bios.c_str());
    launcher_model_request_bios_path(m.get(), retail.c_str());
    // Stops the test here if no switch is pending, because restore and commit would then do
    // nothing and the later checks would say little about either.
    ASSERT_EQ(m->bios_switch_pending, 1);
    // A second retail request keeps the first way back.
    const std::string other = canonical(folders.work.put("other.bin", "other"));
    launcher_model_request_bios_path(m.get(), other.c_str());
    // The path goes from old.bin to retail.bin to other.bin, and previous_bios_path still names
    // old.bin. If the second request had saved the current path instead, restoring would land on
    // retail.bin, which was itself only provisional.
    EXPECT_EQ(std::string(m->previous_bios_path), old_bios);
    if (commit)
      lm_bios_commit_pending(m.get());
    else
      lm_bios_restore_pending(m.get());
    EXPECT_EQ(std::string(m->settings.bios_path), commit ? other : old_bios);
    EXPECT_EQ(m->bios_switch_pending, 0);
    EXPECT_EQ(m->previous_bios_path[0], 0);
    EXPECT_EQ(m->proposed_bios_path[0], 0);
    EXPECT_EQ(folders.work.get("bios.cfg"), (commit ? other : old_bios) + "\n");
    // Without a pending switch both do nothing.
    std::remove(folders.work.at("bios.cfg").c_str());
    // bios.cfg was just removed, so a write by either of these idle calls would bring it back and
    // show up in the check below.
    lm_bios_restore_pending(m.get());
    lm_bios_commit_pending(m.get());
    EXPECT_FALSE(file_exists(folders.work.at("bios.cfg")));
  }
}

// The path is 1 + 600 + 9 = 610 characters, above the 511 that fit beside the terminator. Cutting
// it would name a different file, so both ways in, the request and the direct setter, must leave
// the stored path as it was. The setter reports the limit in its text.
TEST(SetupModel, ABiosPathThatDoesNotFitIsRefusedNotCut) {
  SidecarFolders folders;
  auto m = disc_model();
  copy_str(m->settings.bios_path, sizeof m->settings.bios_path, "/kept/bios.bin");
  const std::string long_path = "/" + std::string(600, 'b') + "/bios.bin";
  launcher_model_request_bios_path(m.get(), long_path.c_str());
  EXPECT_EQ(std::string(m->settings.bios_path), "/kept/bios.bin");
  EXPECT_EQ(m->bios_rejected, 1);
  launcher_model_set_bios_path(m.get(), long_path.c_str());
  EXPECT_EQ(std::string(m->settings.bios_path), "/kept/bios.bin");
  EXPECT_STREQ(m->bios_status_text, "That BIOS path is too long (over 511 characters).");
}

// Three folders receive the sidecars: the working folder, the executable's folder and the folder
// of relaunch_path. The last matters because a relaunched program may read its own folder. No disc
// list is set, so disc.cfg carries the same single path as rom.cfg.
TEST(SetupModel, SidecarsInEveryFolder) {
  SidecarFolders folders;
  ScratchDir relaunch;
  auto m = disc_model();
  const std::string rom = folders.work.put("game.cue", "cue");
  const std::string bios = folders.work.put("bios.bin", "b");
  copy_str(m->rom_path, sizeof m->rom_path, rom.c_str());
  copy_str(m->settings.bios_path, sizeof m->settings.bios_path, bios.c_str());
  // Only the folder part of this path matters to the test; no file is put there under that name.
  const std::string exe = relaunch.at("game-new");
  copy_str(m->relaunch_path, sizeof m->relaunch_path, exe.c_str());
  lm_persist_setup_sidecars(m.get());
  for (const ScratchDir* dir : {&folders.work, &folders.exe, &relaunch}) {
    EXPECT_EQ(dir->get("rom.cfg"), rom + "\n");
    EXPECT_EQ(dir->get("disc.cfg"), rom + "\n");
    EXPECT_EQ(dir->get("bios.cfg"), bios + "\n");
  }
  // Without a BIOS need, bios.cfg goes; without content, rom.cfg and disc.cfg go.
  m->bios_needed = 0;
  // The BIOS path stays set, so the loss of bios.cfg comes from bios_needed alone. The sidecars of
  // the first call are still on disk, so the second call has to delete them, not merely skip
  // writing.
  m->rom_path[0] = 0;
  lm_persist_setup_sidecars(m.get());
  for (const ScratchDir* dir : {&folders.work, &folders.exe, &relaunch})
    for (const char* name : {"rom.cfg", "disc.cfg", "bios.cfg"}) EXPECT_FALSE(file_exists(dir->at(name))) << name;
}

// disc.cfg holds one path per disc. A located path goes before the configuration's default, and
// the whole list gives way to the content path when no disc is located or the text would not fit.
// The steps share one model, so each builds on the fields left by the one before.
TEST(SetupModel, DiscText) {
  SidecarFolders folders;
  const std::string second = folders.work.put("disc2.cue", "2");
  const DiscEntry discs[3] = {{1, "Disc 1", "/absent/disc1.cue"}, {2, "Disc 2", "/absent/disc2.cue"},
                              {3, "Disc 3", "/absent/disc3.cue"}};
  auto m = disc_model();
  m->disc_list = discs;
  m->disc_count = 2;
  copy_str(m->rom_path, sizeof m->rom_path, "/absent/disc1.cue");
  // Nothing located: the content path.
  lm_persist_setup_sidecars(m.get());
  EXPECT_EQ(folders.work.get("disc.cfg"), "/absent/disc1.cue\n");
  // Only the second located: the first default path, LF, the second path, LF.
  copy_str(m->disc_paths[1], sizeof m->disc_paths[1], second.c_str());
  lm_persist_setup_sidecars(m.get());
  // Disc 1 has no located path, so its default fills the first line and keeps disc 2 in second
  // place. That default does not exist on disk, which is why the ready count below is 1 and not 2.
  EXPECT_EQ(folders.work.get("disc.cfg"), "/absent/disc1.cue\n" + second + "\n");
  EXPECT_EQ(folders.exe.get("disc.cfg"), "/absent/disc1.cue\n" + second + "\n");
  EXPECT_EQ(launcher_model_discs_ready_count(m.get()), 1);
  // A list that would pass the bound is abandoned for the content path.
  m->disc_count = 3;
  // 1 + 510 makes 511 characters, the longest path that fits a 512-byte entry with its terminator.
  const std::string long_path = "/" + std::string(510, 'x');
  for (int i = 0; i < 3; ++i) copy_str(m->disc_paths[i], 512, long_path.c_str());
  copy_str(m->disc_paths[1], 512, second.c_str());
  // lm_setup_disc_text takes no size, so the buffer must be as large as the function assumes.
  char text[4160];
  lm_setup_disc_text(m.get(), text);
  // Three entries fit: two of 511 characters, the short scratch path and two line feeds. No line
  // feed follows the last path here, so the one seen at the end of disc.cfg is added when the file
  // is written.
  EXPECT_EQ(std::string(text), long_path + "\n" + second + "\n" + long_path);
  // Default paths are the configuration's and may be longer than a located one.
  const std::string very_long = "/" + std::string(1500, 'y');
  const DiscEntry long_defaults[4] = {{1, "1", very_long.c_str()}, {2, "2", very_long.c_str()},
                                      {3, "3", very_long.c_str()}, {4, "4", very_long.c_str()}};
  m->disc_list = long_defaults;
  m->disc_count = 4;
  for (auto& p : m->disc_paths) p[0] = 0;
  // One located disc keeps the rule for "nothing located" out of play. The list would be the
  // scratch path plus three defaults of 1501 characters, 4503 before the line feeds. That is more
  // than the 4160 bytes of text, so the content path comes back instead of a shortened list.
  copy_str(m->disc_paths[0], 512, second.c_str());
  lm_setup_disc_text(m.get(), text);
  EXPECT_EQ(std::string(text), "/absent/disc1.cue");
}

struct PersistLog {
  std::vector<std::string> calls;
};

// Joins the arguments into one line at once, so the log does not depend on how long the caller's
// strings live. The "|" separates the content from the BIOS.
void persist_setup(void* user, const char* rom, const char* bios) {
  static_cast<PersistLog*>(user)->calls.push_back(std::string("setup ") + rom + "|" + bios);
}
void persist_discs(void* user, const char* const* paths, int count, const char* bios) {
  std::string line = "discs";
  for (int i = 0; i < count; ++i) line += std::string(" ") + paths[i];
  static_cast<PersistLog*>(user)->calls.push_back(line + "|" + bios);
}

// With host_persists_setup set, the same persist call reports to the host and leaves the folders
// alone. The rom.cfg put there first must survive with its old text, since a model that still
// wrote or deleted sidecars would change it.
TEST(SetupModel, HostPersistedSetupTouchesNoFile) {
  SidecarFolders folders;
  folders.work.put("rom.cfg", "/previous/choice\n");
  PersistLog log;
  auto m = disc_model();
  m->host_persists_setup = 1;
  m->persist_setup = persist_setup;
  m->persist_discs = persist_discs;
  m->persist_user_data = &log;
  copy_str(m->rom_path, sizeof m->rom_path, "/games/one.cue");
  copy_str(m->settings.bios_path, sizeof m->settings.bios_path, "/bios/scph.bin");
  lm_persist_setup_sidecars(m.get());
  const DiscEntry discs[2] = {{1, "1", "/games/a.cue"}, {2, "2", "/games/b.cue"}};
  m->disc_list = discs;
  m->disc_count = 2;
  copy_str(m->disc_paths[1], 512, "/found/b.cue");
  // The first call had no disc list and went to persist_setup. With two discs it goes to
  // persist_discs instead, which gets one path per disc: the default a.cue for disc 1 and the
  // located /found/b.cue in place of disc 2's default.
  lm_persist_setup_sidecars(m.get());
  EXPECT_EQ(folders.work.get("rom.cfg"), "/previous/choice\n");
  EXPECT_FALSE(file_exists(folders.work.at("disc.cfg")));
  EXPECT_FALSE(file_exists(folders.work.at("bios.cfg")));
  EXPECT_TRUE(std::filesystem::is_empty(folders.exe.root()));
  ASSERT_EQ(log.calls.size(), 2u);
  EXPECT_EQ(log.calls[0], "setup /games/one.cue|/bios/scph.bin");
  EXPECT_EQ(log.calls[1], "discs /games/a.cue /found/b.cue|/bios/scph.bin");
}

// Each row takes a model that is ready to finish and changes one condition, so a wrong result
// points at that condition. A disc verdict of 1 or 2 passes and 3 blocks, but just for a disc
// profile; netplay adds the need for a track check.
TEST(SetupModel, FinishingRule) {
  SidecarFolders folders;
  const std::string disc = folders.work.put("game.cue", "cue");
  struct Case {
    const char* name;
    void (*change)(LauncherModel*);
    bool can;
  };
  const Case cases[] = {
      {"everything chosen", [](LauncherModel*) {}, true},
      {"a job runs", [](LauncherModel* m) { m->job_running = 1; }, false},
      {"no content", [](LauncherModel* m) { m->rom_selected = 0; }, false},
      {"BIOS not usable", [](LauncherModel* m) { m->bios_ok = 0; }, false},
      {"BIOS not usable but not needed", [](LauncherModel* m) { m->bios_ok = 0, m->bios_needed = 0; }, true},
      {"build needed and not done", [](LauncherModel* m) { m->wizard_after_job = 1; }, false},
      {"build needed and done", [](LauncherModel* m) { m->wizard_after_job = 1, m->build_done = 1; }, true},
      {"disc verdict failed", [](LauncherModel* m) { m->disc_verdict = 3; }, false},
      {"disc verdict with warnings", [](LauncherModel* m) { m->disc_verdict = 2; }, true},
      {"netplay without track check", [](LauncherModel* m) { m->netplay_enabled = 1; }, false},
      {"netplay with track check", [](LauncherModel* m) { m->netplay_enabled = 1, m->disc_tracks_ok = 1; }, true},
      {"cartridge profile ignores the disc verdict",
       [](LauncherModel* m) { m->profile = &kSystemProfileDuravur, m->disc_verdict = 3; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = disc_model();
    m->rom_selected = 1;
    copy_str(m->rom_path, sizeof m->rom_path, disc.c_str());
    m->bios_ok = 1;
    m->disc_verdict = 1;
    m->setup_wizard_open = 1;
    // Finishing has to clear this text, and a refused attempt has to leave it. finish_setup is
    // called on blocked rows too, which shows that it applies the rule itself and does not rely on
    // the caller to ask first.
    copy_str(m->status_text, sizeof m->status_text, "error");
    c.change(m.get());
    EXPECT_EQ(launcher_model_can_finish_setup(m.get()), c.can);
    launcher_model_finish_setup(m.get());
    EXPECT_EQ(m->setup_wizard_open, c.can ? 0 : 1);
    EXPECT_EQ(m->status_text[0] == 0, c.can);
    EXPECT_EQ(file_exists(folders.work.at("rom.cfg")), c.can);
    // A rom.cfg left by a row that finished would make the next blocked row look as if it had
    // written one.
    std::remove(folders.work.at("rom.cfg").c_str());
  }
}

TEST(SetupModel, FinishingRuleNeedsEveryDiscOfASet) {
  SidecarFolders folders;
  const std::string one = folders.work.put("one.cue", "1");
  // Disc 1's default path exists on disk, so it counts as located without an entry in disc_paths.
  // Disc 2's default is absent and holds the set back until a real file is entered for it.
  const DiscEntry discs[2] = {{1, "1", one.c_str()}, {2, "2", "/absent/two.cue"}};
  auto m = disc_model();
  m->rom_selected = 1;
  copy_str(m->rom_path, sizeof m->rom_path, one.c_str());
  m->bios_ok = 1;
  m->disc_verdict = 1;
  m->disc_list = discs;
  m->disc_count = 2;
  EXPECT_FALSE(launcher_model_can_finish_setup(m.get()));
  copy_str(m->disc_paths[1], 512, folders.work.put("two.cue", "2").c_str());
  EXPECT_TRUE(launcher_model_can_finish_setup(m.get()));
}

// This and the next function merely give the model's job pointers a non-null value. The blocker
// test starts no job; it sets or clears the pointers to show which kinds of preparation are on
// offer.
int fake_job(const char*, char*, int, char*, int, LauncherPrepProgressFn, void*) { return 1; }
int fake_bios_prepare(const char*, char*, int, LauncherPrepProgressFn, void*) { return 1; }

// A null result covers two situations: the button may be pressed, or the question does not arise
// because there is no set-up block, no build to do or OpenBIOS in use. A BIOS preparer lifts the
// disc conditions, so that row passes with no content selected.
TEST(SetupModel, GenerateBlocker) {
  struct Case {
    const char* name;
    void (*change)(LauncherModel*);
    const char* blocker;  // null: nothing blocks
  };
  const Case cases[] = {
      {"ready to generate", [](LauncherModel*) {}, nullptr},
      {"no set-up block", [](LauncherModel* m) { m->setup_present = 0; }, nullptr},
      {"BIOS needs no build", [](LauncherModel* m) { m->bios_needs_build = 0; }, nullptr},
      {"OpenBIOS", [](LauncherModel* m) { m->settings.bios_path[0] = 0; }, nullptr},
      {"a job runs", [](LauncherModel* m) { m->job_running = 1; }, "Wait for the current job to finish"},
      {"BIOS preparer: no disc needed", [](LauncherModel* m) { m->bios_prepare = fake_bios_prepare, m->rom_selected = 0; },
       nullptr},
      {"no disc preparation", [](LauncherModel* m) { m->disc_prepare_progress = nullptr; },
       "Generate is unavailable (project/SDK not found)"},
      {"no content", [](LauncherModel* m) { m->rom_selected = 0; }, "Select a disc image first"},
      {"unreadable content", [](LauncherModel* m) { copy_str(m->rom_size_text, 48, "--"); },
       "Select a disc image first"},
      {"set not located", [](LauncherModel* m) { m->disc_count = 2; }, "Locate every disc of the set first"},
      {"disc refused", [](LauncherModel* m) { m->disc_verdict = 3; }, "Disc image not accepted"},
      {"disc not identified", [](LauncherModel* m) { m->disc_verdict = 0; }, "Disc image not accepted"},
  };
  // Both default paths are absent, so neither disc counts as located. The list is attached in each
  // row, but the row that raises disc_count to 2 is the one that tests it.
  static const DiscEntry discs[2] = {{1, "1", "/absent/1.cue"}, {2, "2", "/absent/2.cue"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = disc_model();
    copy_str(m->settings.bios_path, 512, "/bios/retail.bin");
    m->bios_needs_build = 1;
    m->disc_prepare_progress = fake_job;
    m->rom_selected = 1;
    copy_str(m->rom_path, 512, "/games/game.cue");
    copy_str(m->rom_size_text, 48, "600.00 MB (4800 Mbit)");
    m->disc_verdict = 1;
    m->disc_list = discs;
    c.change(m.get());
    const char* got = launcher_model_setup_bios_regen_blocker(m.get());
    // EXPECT_STREQ accepts two null pointers as equal and treats null and an empty string as
    // different, so a blocker that returned "" for "nothing blocks" would fail.
    EXPECT_STREQ(got, c.blocker);
  }
}

}  // namespace
