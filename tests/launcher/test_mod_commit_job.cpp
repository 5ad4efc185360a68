// Mod preparation and the commit job with a fake provider: the worker on a
// real thread, its progress rule, error cut, cancellation through report,
// collection into the model, the preparation decisions and package listing.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "launcher/app/backend_loop.h"
#include "launcher/shell/launcher_model.h"
#include "launcher/shell/mod_commit_job.h"
#include "launcher/shell/platform_window.h"

namespace {

struct FakeProvider {
  VantorLauncherCModProvider table{};
  int prepare_answer = 0;
  uint64_t gen = 1;
  int prepares = 0;
  std::vector<float> fractions;  // the job's progress after each report
  std::vector<float> to_report;
  std::string error;
  bool wait_for_cancel = false;
  int commit_answer = 0;
};

FakeProvider* fp(void* ud) { return static_cast<FakeProvider*>(ud); }

// The callbacks are lambdas without captures because the table holds plain function pointers;
// whatever state they need comes in through user_data.
void fill(FakeProvider* p) {
  VantorLauncherCModProvider& t = p->table;
  t.user_data = p;
  // With the gate at 0, prepare_if_changed answers 0 and never reaches prepare, so tests that need
  // a job depend on this 1.
  t.prepare_gate = 1;
  t.commit = [](void*) { return 1; };
  t.generation = [](void* ud) { return fp(ud)->gen; };
  t.prepare = [](void* ud, const char*, int) { return ++fp(ud)->prepares, fp(ud)->prepare_answer; };
  // The returned pointer looks into the error string itself, so changing error invalidates it.
  t.last_error = [](void* ud) { return fp(ud)->error.c_str(); };
  t.commit_async = [](void* ud, const char*, VantorLauncherCModReportFn report, void* job) {
    FakeProvider* p = fp(ud);
    auto* j = static_cast<LauncherModCommitJob*>(job);
    for (float f : p->to_report) {
      report(job, f, "step");
      // Taken only after report has returned. The value read is what the job stored for that
      // report, not the raw fraction passed in.
      std::lock_guard<std::mutex> lock(j->mutex);
      p->fractions.push_back(j->progress);
    }
    if (p->wait_for_cancel)
      // Bounded, so a report that never answers 0 fails the test instead of hanging it.
      for (int i = 0; i < 3000 && report(job, 0.5f, "waiting") == 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return p->commit_answer;
  };
}

// Polls for at least 30 seconds before failing, so a stuck worker can't hang the run. It returns
// void because ASSERT_TRUE needs that.
void wait_done(LauncherModCommitJob& job) {
  for (int i = 0; i < 30000 && !job.done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(job.done);
}

TEST(ModCommitJob, ProgressOutsideZeroToOneShowsTheMovingBarAndLongErrorsAreCut) {
  FakeProvider p;
  fill(&p);
  // The first three must all be stored as -1. NAN needs its own entry because every ordered
  // comparison with it is false, so a check for below 0 or above 1 alone would let it through.
  p.to_report = {1.5f, -0.2f, NAN, 0.25f};
  p.error = std::string(2000, 'e');
  LauncherModPreparation prep;
  // Answer 2 means the job is armed but not running: active and start_pending are set, and the
  // worker begins only with start().
  ASSERT_EQ(prep.prepare_if_changed(&p.table, false, "/games/qd2.bin"), 2);
  EXPECT_TRUE(prep.job.active);
  EXPECT_TRUE(prep.job.start_pending);
  prep.job.start();
  wait_done(prep.job);
  // The worker fills fractions, so joining first makes the plain read below well ordered.
  prep.job.thread.join();
  EXPECT_EQ(p.fractions, (std::vector<float>{-1.0f, -1.0f, -1.0f, 0.25f}));
  EXPECT_STREQ(prep.job.message, "step");
  EXPECT_FALSE(prep.job.ok);
  // The 2000 characters are cut to 1023 plus the terminating zero.
  EXPECT_EQ(std::strlen(prep.job.error), 1023u);
}

TEST(ModCommitJob, CancelStopsTheProviderAndTheMessageReachesTheModsPage) {
  FakeProvider p;
  fill(&p);
  p.wait_for_cancel = true;
  p.commit_answer = 1;  // even a provider that claims success after a cancel
  auto model = std::make_unique<LauncherModel>();
  LauncherPlatform platform{};
  LauncherModPreparation prep;
  ASSERT_EQ(prep.prepare_if_changed(&p.table, false, "/games/qd2.bin"), 2);
  prep.job.start();
  prep.job.cancel_requested = true;
  wait_done(prep.job);
  // The cancel flag outlasts the worker: a report arriving after done is still told to stop.
  EXPECT_EQ(LauncherModCommitJob::report(&prep.job, 0.5f, "late"), 0);
  EXPECT_FALSE(launcher_commit_collect(&prep, model.get(), &platform));
  EXPECT_FALSE(prep.job.active);
  EXPECT_STREQ(model->mod_status, "Preparation canceled.");
  EXPECT_EQ(model->view, int32_t(LauncherView::mods));
  // The provider answered 1, yet no launch is requested, because the cancel outranks its result.
  EXPECT_EQ(model->action, 0);
}

TEST(ModCommitJob, CollectionOutcomes) {
  struct Case {
    const char* name;
    int commit_answer;
    bool launch_when_ready, close;
    bool ends;
    int action, view;
    const char* status;
  };
  // Columns after the name: commit answer, launch_when_ready, close_when_finished, then the
  // expected loop end, action, view and status.
  const Case cases[] = {
      {"success launches when asked", 1, true, false, false, 1, 0, ""},
      {"success without launch", 1, false, false, false, 0, 0, ""},
      {"failure shows the provider's text", 0, true, false, false, 0, 4, "disk full"},
      {"close requested ends the loop", 0, false, true, true, 0, 0, "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeProvider p;
    fill(&p);
    p.commit_answer = c.commit_answer;
    p.error = "disk full";
    auto model = std::make_unique<LauncherModel>();
    // Seeds a status so the cases can tell replaced from untouched: a failure overwrites it with
    // "disk full", while closing leaves "old" even though that commit failed too.
    std::snprintf(model->mod_status, sizeof model->mod_status, "old");
    LauncherPlatform platform{};
    LauncherModPreparation prep;
    ASSERT_EQ(prep.prepare_if_changed(&p.table, false, "/games/qd2.bin"), 2);
    prep.launch_when_ready = c.launch_when_ready;
    prep.close_when_finished = c.close;
    prep.job.start();
    wait_done(prep.job);
    EXPECT_EQ(launcher_commit_collect(&prep, model.get(), &platform), c.ends);
    EXPECT_EQ(platform.quit_requested, c.ends);
    EXPECT_EQ(model->action, c.action);
    EXPECT_EQ(model->view, c.view);
    EXPECT_STREQ(model->mod_status, c.status);
  }
}

// One preparation object is carried through all the steps, so their order matters: each answer
// depends on the path and generation remembered from earlier calls.
TEST(ModPreparation, Decisions) {
  FakeProvider p;
  fill(&p);
  LauncherModPreparation prep;
  EXPECT_EQ(prep.prepare_if_changed(&p.table, true, "/a.bin"), 0) << "over a running game";
  EXPECT_EQ(prep.prepare_if_changed(&p.table, false, ""), 0);
  p.table.prepare_gate = 0;
  EXPECT_EQ(prep.prepare_if_changed(&p.table, false, "/a.bin"), 0);
  p.table.prepare_gate = 1;
  // The calls turned away so far never asked the provider. They didn't record the path either, or
  // the next call with /a.bin would answer 0 instead of 1.
  EXPECT_EQ(p.prepares, 0);
  p.prepare_answer = 1;
  EXPECT_EQ(prep.prepare_if_changed(&p.table, false, "/a.bin"), 1);
  EXPECT_EQ(prep.prepare_if_changed(&p.table, false, "/a.bin"), 0) << "same path and generation";
  // A new generation makes the same path count as changed, so the provider is asked again; its
  // answer 7, neither 0 nor 1, comes back as 3.
  p.gen = 2;
  p.prepare_answer = 7;
  p.error = "";
  EXPECT_EQ(prep.prepare_if_changed(&p.table, false, "/a.bin"), 3);
  EXPECT_STREQ(prep.failure_text(), "The mod operation failed.");
  EXPECT_EQ(prep.prepare_if_changed(&p.table, false, "/a.bin"), 0) << "a refusal is not retried";
  // One call for generation 1 and one for generation 2; the repeats were answered from memory.
  EXPECT_EQ(p.prepares, 2);
  p.prepare_answer = 0;
  EXPECT_EQ(prep.prepare_if_changed(&p.table, false, "/b.bin"), 2);
  EXPECT_EQ(prep.job.rom_path, "/b.bin");
  EXPECT_EQ(prep.prepare_if_changed(&p.table, false, "/c.bin"), 0) << "while the job is armed";
}

TEST(ModPreparation, AThreadThatCannotStartFailsTheJob) {
  FakeProvider p;
  fill(&p);
  LauncherModPreparation prep;
  ASSERT_EQ(prep.prepare_if_changed(&p.table, false, "/a.bin"), 2);
  launcher_commit_set_thread_create_for_test([](std::thread*, LauncherModCommitJob*) { return false; });
  prep.job.start();
  // The replacement is global, so it is removed right after start() to give later tests real
  // threads again.
  launcher_commit_set_thread_create_for_test(nullptr);
  // No waiting is needed: with no thread created, start() itself marks the job done.
  EXPECT_TRUE(prep.job.done);
  EXPECT_FALSE(prep.job.ok);
  EXPECT_NE(prep.job.error[0], 0);
}

// Features per package for the listing rule: (package, locked).
struct Listed {
  std::vector<std::pair<std::string, int>> features;
};
// The feature callbacks below ignore user_data and read this pointer instead, so it must be set
// before the table is used.
Listed* s_listed = nullptr;

TEST(ModPackageListed, Table) {
  Listed l;
  s_listed = &l;
  VantorLauncherCModProvider t{};
  t.feature_count = [](void*) { return int(s_listed->features.size()); };
  t.feature_get = [](void*, int i, VantorLauncherCModFeature* out) {
    std::snprintf(out->package_id, sizeof out->package_id, "%s", s_listed->features[size_t(i)].first.c_str());
    out->locked = s_listed->features[size_t(i)].second;
    return 1;
  };
  l.features = {{"a", 1}, {"a", 1}, {"b", 1}, {"b", 0}};
  EXPECT_TRUE(launcher_mod_package_listed(&t, "a")) << "locked_mode off lists everything";
  // With locked_mode on, a package is hidden only when it has features and all are locked: "a" has
  // two locked ones, while "b" keeps one unlocked.
  t.locked_mode = 1;
  EXPECT_FALSE(launcher_mod_package_listed(&t, "a"));
  EXPECT_TRUE(launcher_mod_package_listed(&t, "b"));
  EXPECT_TRUE(launcher_mod_package_listed(&t, "c")) << "no features";
  EXPECT_TRUE(launcher_mod_package_listed(nullptr, "a"));
}

TEST(ModNoteError, ProviderTextElseTheGenericOne) {
  auto m = std::make_unique<LauncherModel>();
  // No provider is attached to the model yet, so the generic text is used.
  mod_note_error(m.get());
  EXPECT_STREQ(m->mod_status, "The mod operation failed.");
  FakeProvider p;
  fill(&p);
  p.error = std::string(400, 'x');
  m->mod_provider = &p.table;
  mod_note_error(m.get());
  // The 400 characters are cut to 255 plus the terminating zero, a shorter limit than the job's
  // own error text has.
  EXPECT_EQ(std::strlen(m->mod_status), 255u);
}

}  // namespace
