// Set-up jobs on a real worker thread: the host fakes report progress from a
// thread of their own and wait for the test before they return, so every
// step is ordered by explicit hand-overs, never by timing.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "launcher/mod_provider.h"
#include "launcher/shell/prep_job.h"
#include "launcher/shell/setup_model.h"
#include "launcher_test_util.h"

namespace {

// One host service. The worker calls it; it sends each scripted progress
// report from a thread of its own, then waits until the test has seen it
// (ack) before it goes on; finally it answers with the scripted result.
struct FakeHost {
  std::mutex mu;
  std::condition_variable cv;
  // Both counts are guarded by mu. Report i, counted from 0, raises reported to i + 1, and the
  // worker then waits until acked is above i.
  int reported = 0;
  int acked = 0;
  std::vector<std::pair<std::string, float>> reports;
  // Nonzero means success, as in the services' own return value.
  int answer = 1;
  std::string result_path;
  std::string message;
  // Written on the worker thread without mu, so a test reads it only after wait_done has seen the
  // job finish.
  std::string seen_input;
  int calls = 0;

  int run(const char* in, char* out, int out_size, char* msg, int msg_size, LauncherPrepProgressFn progress,
          void* job) {
    seen_input = in ? in : "";
    ++calls;
    for (size_t i = 0; i < reports.size(); ++i) {
      std::thread reporter([&] { progress(job, reports[i].first.c_str(), reports[i].second); });
      // Joining before reported is raised means that a test woken by wait_reported knows the
      // callback has already returned and the job record holds that report.
      reporter.join();
      std::unique_lock<std::mutex> lock(mu);
      reported = int(i) + 1;
      cv.notify_all();
      // The condition is tested before sleeping, so an ack given early is not lost. An ack of 1000
      // lets every scripted report through without a stop.
      cv.wait(lock, [&] { return acked > int(i); });
    }
    // The BIOS and toolchain services have no result path and pass null here.
    if (out) std::snprintf(out, size_t(out_size), "%s", result_path.c_str());
    std::snprintf(msg, size_t(msg_size), "%s", message.c_str());
    return answer;
  }
  // Returns once at least n reports are in, or fails after 30 seconds. ASSERT needs a void
  // function and leaves only this helper, so the calling test goes on to its next line.
  void wait_reported(int n) {
    std::unique_lock<std::mutex> lock(mu);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return reported >= n; }));
  }
  // Sets the count and does not add to it: n is the number of reports the worker may pass in
  // total.
  void ack(int n) {
    std::lock_guard<std::mutex> lock(mu);
    acked = n;
    cv.notify_all();
  }
};

// The service signatures carry no user data, so the callbacks reach their fakes through these two
// pointers, which SetUp aims at the current fixture's members.
FakeHost* s_disc = nullptr;
FakeHost* s_rebuild = nullptr;

int disc_progress(const char* in, char* out, int out_size, char* msg, int msg_size, LauncherPrepProgressFn cb,
                  void* job) {
  return s_disc->run(in, out, out_size, msg, msg_size, cb, job);
}
int disc_plain(const char* in, char* out, int out_size, char* msg, int msg_size) {
  // This service gets no callback, but run needs one. With a null job the real callback ignores
  // the report, so the job record stays unmarked.
  return s_disc->run(in, out, out_size, msg, msg_size, prep_progress_cb, nullptr);
}
int rebuild(const char* in, char* out, int out_size, char* msg, int msg_size, LauncherPrepProgressFn cb, void* job) {
  return s_rebuild->run(in, out, out_size, msg, msg_size, cb, job);
}
int bios_prepare(const char* in, char* msg, int msg_size, LauncherPrepProgressFn cb, void* job) {
  return s_rebuild->run(in, nullptr, 0, msg, msg_size, cb, job);
}
int toolchain_ensure(int mode, const char* zip, char* msg, int msg_size, LauncherPrepProgressFn cb, void* job) {
  // Both arguments are folded into one string so that seen_input can check them together: mode 0
  // with a null archive reads "0,(null)".
  const std::string args = std::to_string(mode) + "," + (zip ? zip : "(null)");
  return s_rebuild->run(args.c_str(), nullptr, 0, msg, msg_size, cb, job);
}

// Waits until the worker has set done; a worker that never finishes fails
// the test instead of hanging it.
void wait_done() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    pthread_mutex_lock(&g_prep_lock);
    const bool done = g_prep_job.done != 0;
    // Unlocked before the ASSERT below, which returns from the function on failure and would
    // otherwise leave the lock held.
    pthread_mutex_unlock(&g_prep_lock);
    if (done) return;
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the worker never finished";
    std::this_thread::yield();
  }
}

// A disc-profile model with the set-up block and the fakes installed.
class PrepJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s_disc = &disc;
    s_rebuild = &build;
    // A new model for each test, value-initialised, so no text or flag carries over from the test
    // before.
    m = std::make_unique<LauncherModel>();
    m->profile = &kSystemProfilePsx;
    m->disc_index = -1;
    m->setup_present = 1;
    m->host_persists_setup = 1;  // the fixtures' folders are checked elsewhere
  }
  void TearDown() override {
    // No worker may outlive its fakes.
    if (m->job_running) {
      disc.ack(1000);
      build.ack(1000);
      wait_done();
      launcher_model_poll_prepare_disc(m.get());
    }
    // The thread hook is global, so a test that replaced it would otherwise make the jobs of later
    // tests fail to start.
    prep_set_thread_create_for_test(nullptr);
  }
  // Runs a job to its end and collects it.
  void finish() {
    // Both hosts are released because the helper does not know which one the job uses. The count
    // stays at 1000, so later jobs in the same test also run without stops.
    disc.ack(1000);
    build.ack(1000);
    wait_done();
    launcher_model_poll_prepare_disc(m.get());
  }
  SidecarFolders folders;
  FakeHost disc;
  FakeHost build;
  std::unique_ptr<LauncherModel> m;
};

TEST_F(PrepJobTest, AMissingServiceFailsWithItsMessage) {
  struct Case {
    int32_t kind;
    const char* status;  // where kinds 0..5 put the message
    const char* mod_status;
  };
  // The mod import reports in mod_status and leaves status_text empty. The last row shows that a
  // kind outside the known ones is handled as a disc preparation.
  const Case cases[] = {
      {kPrepDisc, "No prepare callback.", ""},
      {kPrepRebuild, "No rebuild callback.", ""},
      {kPrepToolchain, "No toolchain ensure callback.", ""},
      {kPrepFmvOptimize, "No PGO optimize callback.", ""},
      {kPrepFmvTiming, "No FMV timing optimize callback.", ""},
      {kPrepBios, "No BIOS prepare callback.", ""},
      {kPrepModImport, "", "No resource import callback."},
      {9, "No prepare callback.", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // The model is reused for each row, so an old message must not pass for a new one.
    m->status_text[0] = m->mod_status[0] = 0;
    ASSERT_TRUE(lm_prep_begin(m.get(), c.kind, "/games/x.cue", "Title", "Working"));
    // The start succeeds even without a service; the failure comes from the worker. The worker may
    // be done by now, but the flag still reads 1 because the poll is what clears it.
    EXPECT_EQ(m->job_running, 1);
    wait_done();
    launcher_model_poll_prepare_disc(m.get());
    EXPECT_EQ(m->job_running, 0);
    EXPECT_EQ(g_prep_job.ok, 0);
    EXPECT_STREQ(m->status_text, c.status);
    EXPECT_STREQ(m->mod_status, c.mod_status);
    // Collecting the job also gives up ownership of the shared record, ready for the next row.
    EXPECT_EQ(g_prep_job.owner, nullptr);
  }
}

TEST_F(PrepJobTest, ProgressReachesTheModelFromTheHostsThread) {
  const std::string long_text(300, 'p');
  // The four reports cover text with fraction, neither, fraction alone and text alone. A negative
  // fraction means that none was given.
  disc.reports = {{long_text, 0.25f}, {"", -1.0f}, {"", 0.5f}, {"second line", -0.5f}};
  disc.answer = 0;
  m->disc_prepare_progress = disc_progress;
  ASSERT_TRUE(lm_prep_begin(m.get(), kPrepDisc, "/games/x.cue", "", "Preparing"));
  EXPECT_EQ(m->job_progress, -1.0f);
  // 1. 300 characters arrive as 255.
  disc.wait_reported(1);
  // The worker is held until the ack, so no later report can overwrite this one while the model is
  // checked.
  launcher_model_poll_prepare_disc(m.get());
  EXPECT_EQ(std::string(m->job_message), long_text.substr(0, 255));
  EXPECT_FLOAT_EQ(m->job_progress, 0.25f);
  EXPECT_EQ(m->job_running, 1);
  // 2. A negative fraction and an empty text leave both as they were, but
  // the record was still marked.
  disc.ack(1);
  disc.wait_reported(2);
  pthread_mutex_lock(&g_prep_lock);
  EXPECT_EQ(g_prep_job.progress_dirty, 1);
  // The record itself takes the -1, while an empty text does not replace the stored one. It is the
  // poll that skips the negative fraction and so keeps 0.25 in the model.
  EXPECT_EQ(g_prep_job.progress, -1.0f);
  EXPECT_EQ(std::string(g_prep_job.progress_text), long_text.substr(0, 255));
  pthread_mutex_unlock(&g_prep_lock);
  launcher_model_poll_prepare_disc(m.get());
  EXPECT_FLOAT_EQ(m->job_progress, 0.25f);
  EXPECT_EQ(std::string(m->job_message), long_text.substr(0, 255));
  // 3. An empty text updates only the fraction.
  disc.ack(2);
  disc.wait_reported(3);
  launcher_model_poll_prepare_disc(m.get());
  EXPECT_FLOAT_EQ(m->job_progress, 0.5f);
  EXPECT_EQ(std::string(m->job_message), long_text.substr(0, 255));
  // 4. A text with a negative fraction.
  disc.ack(3);
  disc.wait_reported(4);
  launcher_model_poll_prepare_disc(m.get());
  EXPECT_FLOAT_EQ(m->job_progress, 0.5f);
  EXPECT_STREQ(m->job_message, "second line");
  finish();
  EXPECT_EQ(m->job_running, 0);
  // The end of the job resets the fraction to -1, the value it had before the first report. The
  // host gave no message, so the status is the default one for a disc.
  EXPECT_EQ(m->job_progress, -1.0f);
  EXPECT_STREQ(m->status_text, "Disc prepare failed.");
}

TEST_F(PrepJobTest, TheProgressCallbackIgnoresANullJob) {
  // Clears any mark left by an earlier job. No worker is running, so the lock is not needed.
  g_prep_job = PrepJob{};
  prep_progress_cb(nullptr, "text", 0.5f);
  EXPECT_EQ(g_prep_job.progress_dirty, 0);
}

TEST_F(PrepJobTest, DiscPreparationChainsTheRebuildInTheSamePoll) {
  const std::string image = folders.work.put("prepared.bin", "image");
  disc.result_path = image;
  for (bool restart : {false, true}) {
    SCOPED_TRACE(restart ? "restart after build" : "no restart");
    m->disc_prepare_progress = disc_progress;
    m->rebuild = rebuild;
    m->auto_build_after_disc = 1;
    m->restart_after_build = restart;
    // The model is reused for the second pass, so the results of the first are reset before they
    // are checked again.
    m->build_done = 0;
    m->action = 0;
    build.result_path = "/builds/new/game";
    launcher_model_start_prepare_disc(m.get(), "/games/source.cue");
    EXPECT_STREQ(m->rom_path, "/games/source.cue");
    EXPECT_STREQ(m->job_message, "Preparing disc image…");
    // Only the disc host is released here. The rebuild host has no scripted reports, so its worker
    // never stops for an ack.
    disc.ack(1000);
    wait_done();
    launcher_model_poll_prepare_disc(m.get());
    // The rebuild took over: still running, its text, on the new content.
    EXPECT_EQ(m->job_running, 1);
    // The rebuild's worker may already have finished, but its result reaches the model only at the
    // next poll, so the starting text is still there.
    EXPECT_STREQ(m->job_message, "Building game…");
    EXPECT_STREQ(m->rom_path, image.c_str());
    EXPECT_EQ(m->build_done, 0);
    finish();
    // The rebuild works on the prepared image from the first job, not on the source path the user
    // chose.
    EXPECT_EQ(build.seen_input, image);
    EXPECT_EQ(m->job_running, 0);
    EXPECT_EQ(m->build_done, 1);
    EXPECT_STREQ(m->relaunch_path, "/builds/new/game");
    EXPECT_EQ(m->action, restart ? 3 : 0);
    EXPECT_STREQ(m->job_message, restart ? "Build complete — restarting…" : "Build complete.");
  }
}

TEST_F(PrepJobTest, ResultsByKind) {
  struct Case {
    const char* name;
    int32_t kind;
    int answer;
    const char* result_path;
    const char* message;
    bool wizard_after_job;
    // expected
    const char* job_message;
    const char* status_text;
    int build_done;
    int wizard_open;
  };
  // A successful disc job without a rebuild already counts as a finished build. An empty result
  // path turns success into failure, and a failure without a host message gets the default text of
  // its kind. With wizard_after_job set, the wizard opens after the failures here and also after a
  // successful BIOS job.
  const Case cases[] = {
      {"disc ok without chain", kPrepDisc, 1, "/prepared.bin", "", false, "Disc ready.", "", 1, 0},
      {"disc ok with an empty path fails", kPrepDisc, 1, "", "", true, "", "Disc prepare failed.", 0, 1},
      {"disc failed with the host's message", kPrepDisc, 0, "", "bad track", false, "", "bad track", 0, 0},
      {"rebuild failed", kPrepRebuild, 0, "", "", true, "", "Rebuild failed.", 0, 1},
      {"optimize ok", kPrepFmvOptimize, 1, "/b/game", "", false, "FMV optimize complete.", "", 1, 0},
      {"optimize failed", kPrepFmvOptimize, 0, "", "", false, "", "FMV optimize failed.", 0, 0},
      {"timing ok", kPrepFmvTiming, 1, "/b/game", "", false, "FMV timing applied.", "", 1, 0},
      {"timing failed", kPrepFmvTiming, 0, "", "", false, "", "FMV timing apply failed.", 0, 0},
      {"BIOS ok reopens", kPrepBios, 1, "", "", true, "BIOS ready.", "", 0, 1},
      {"BIOS failed", kPrepBios, 0, "", "", false, "", "BIOS prepare failed.", 0, 0},
      {"toolchain ok", kPrepToolchain, 1, "", "", false, "Build tools ready — continue with BIOS and disc.", "", 0, 0},
      {"toolchain failed", kPrepToolchain, 0, "", "", false, "", "Toolchain install failed.", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new model for each row replaces the one from SetUp, so its basic fields are set again
    // here.
    m = std::make_unique<LauncherModel>();
    m->profile = &kSystemProfilePsx;
    m->disc_index = -1;
    m->setup_present = 1;
    m->host_persists_setup = 1;
    m->disc_prepare_progress = disc_progress;
    // The three services share one signature, so a single fake stands behind them all; which slot
    // was used shows in the final message.
    m->rebuild = m->pgo_optimize = m->fmv_timing_optimize = rebuild;
    m->bios_prepare = bios_prepare;
    m->toolchain_ensure = toolchain_ensure;
    m->wizard_after_job = c.wizard_after_job;
    m->setup_wizard_step = 0;
    FakeHost& host = c.kind == kPrepDisc ? disc : build;
    host.answer = c.answer;
    host.result_path = c.result_path;
    host.message = c.message;
    ASSERT_TRUE(lm_prep_begin(m.get(), c.kind, "/in/put", "A title", "Working"));
    finish();
    EXPECT_EQ(m->job_running, 0);
    EXPECT_STREQ(m->job_message, c.job_message);
    EXPECT_STREQ(m->status_text, c.status_text);
    EXPECT_EQ(m->build_done, c.build_done);
    EXPECT_EQ(m->setup_wizard_open, c.wizard_open);
    // Only the toolchain and BIOS results clear the title.
    EXPECT_STREQ(m->job_title, c.kind == kPrepToolchain || c.kind == kPrepBios ? "" : "A title");
    if (c.kind == kPrepToolchain) {
      EXPECT_EQ(m->toolchain_installed, c.answer);
      // Success moves the wizard from step 0 to step 1, and failure leaves it where it was.
      EXPECT_EQ(m->setup_wizard_step, c.answer ? 1 : 0);
      // The host returns no path for this kind, so the record holds "ok" as its mark of success.
      EXPECT_STREQ(g_prep_job.result_path, c.answer ? "ok" : "");
      EXPECT_EQ(build.seen_input, "0,(null)");  // an empty archive path is passed as null
    }
    if (c.kind == kPrepBios) {
      EXPECT_STREQ(g_prep_job.result_path, c.answer ? "ok" : "");
    }
  }
}

TEST_F(PrepJobTest, AKindAboveSixPreparesADisc) {
  // disc_prepare_progress stays null in this test, so the job falls back to this service.
  m->disc_prepare = disc_plain;  // the service without progress reports
  disc.result_path = "/p.bin";
  ASSERT_TRUE(lm_prep_begin(m.get(), 7, "/games/seven.cue", "", ""));
  finish();
  EXPECT_EQ(disc.calls, 1);
  EXPECT_EQ(disc.seen_input, "/games/seven.cue");
  EXPECT_STREQ(m->job_message, "Disc ready.");
}

TEST_F(PrepJobTest, AJobOfAnotherModelIsNotCollected) {
  LauncherModel other{};
  // Set by hand so that the poll cannot leave early for lack of a running job. It has to notice
  // that the record belongs to another model, and the finished job then waits for its owner.
  other.job_running = 1;
  m->rebuild = rebuild;
  ASSERT_TRUE(lm_prep_begin(m.get(), kPrepRebuild, "/in", "", ""));
  build.ack(1000);
  wait_done();
  launcher_model_poll_prepare_disc(&other);
  EXPECT_EQ(other.job_running, 1);
  EXPECT_EQ(g_prep_job.owner, m.get());
  launcher_model_poll_prepare_disc(m.get());
  EXPECT_EQ(m->job_running, 0);
}

// Returns an error number as pthread_create does and never fills in the thread handle, so there is
// nothing to join afterwards.
int failing_create(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) { return 11; }

TEST_F(PrepJobTest, AThreadThatCannotStartIsReported) {
  prep_set_thread_create_for_test(failing_create);
  m->disc_prepare_progress = disc_progress;
  launcher_model_start_prepare_disc(m.get(), "/games/a.cue");
  // The running flag and the message are taken back when the thread fails to start; otherwise the
  // model would wait for a job that does not exist.
  EXPECT_EQ(m->job_running, 0);
  EXPECT_STREQ(m->status_text, "Failed to start prepare thread.");
  EXPECT_STREQ(m->job_message, "");
  EXPECT_EQ(disc.calls, 0);
}

TEST_F(PrepJobTest, StartingADiscPreparationNeedsAServiceAPathAndNoRunningJob) {
  launcher_model_start_prepare_disc(m.get(), "/games/a.cue");
  EXPECT_EQ(m->job_running, 0);
  m->disc_prepare_progress = disc_progress;
  launcher_model_start_prepare_disc(m.get(), "");
  EXPECT_EQ(m->job_running, 0);
  m->job_running = 1;
  launcher_model_start_prepare_disc(m.get(), "/games/a.cue");
  // Still empty after three refused starts: the checks come before the path is stored.
  EXPECT_EQ(m->rom_path[0], 0);
  // Without this, TearDown would take the hand-set flag for a live job and wait for its worker.
  m->job_running = 0;
}

// The mod provider's import slot and what it was handed.
struct ImportLog {
  std::string args;
  int answer = 1;
};
int prepare_job(void* ud, const char* a, const char* b, const char* c, const char* picked, const char* rom,
                VantorLauncherCModPrepProgressFn progress, void* job, char* error, int error_size) {
  auto* log = static_cast<ImportLog*>(ud);
  // Joins the arguments in the order received, so one comparison checks both their values and
  // their positions. The last part is the size of the error buffer.
  log->args = std::string(a) + "|" + b + "|" + c + "|" + picked + "|" + rom + "|" + std::to_string(error_size);
  progress(job, "importing", 0.5f);
  if (!log->answer) std::snprintf(error, size_t(error_size), "%s", "not a texture pack");
  return log->answer;
}

TEST_F(PrepJobTest, ModImportCallsTheProvidersPrepareJob) {
  for (int answer : {1, 0}) {
    SCOPED_TRACE(answer);
    // The worker writes to this local through user_data, so the job must be finished before the
    // loop body ends.
    ImportLog log;
    log.answer = answer;
    VantorLauncherCModProvider provider{};
    provider.user_data = &log;
    provider.prepare_job = prepare_job;
    m->mod_provider = &provider;
    // The final false fills in the job record without starting the worker. The resource fields are
    // copied in afterwards and the thread is started by hand, since a running worker could read
    // them half written.
    ASSERT_TRUE(lm_prep_begin(m.get(), kPrepModImport, "/games/content.bin", "Importing", "Importing", false));
    copy_str(g_prep_job.resource_id_a, 96, "pkg");
    copy_str(g_prep_job.resource_id_b, 96, "feature");
    copy_str(g_prep_job.resource_id_c, 96, "textures");
    copy_str(g_prep_job.resource_path, 1024, "/picked/pack.zip");
    ASSERT_EQ(prep_spawn_thread(m.get()), 1);
    wait_done();
    launcher_model_poll_prepare_disc(m.get());
    EXPECT_EQ(log.args, "pkg|feature|textures|/picked/pack.zip|/games/content.bin|256");
    EXPECT_EQ(m->job_title[0], 0);
    EXPECT_EQ(m->job_message[0], 0);
    EXPECT_STREQ(m->mod_status, answer ? "Content imported. Changes apply on PLAY." : "not a texture pack");
  }
}

// lm_bios_kick_generate.
int check_retail(void*, const char*, const char*, BiosCheckResult* out) {
  // Asks for a build, so the requested BIOS becomes a pending switch that can still be undone.
  out->needs_build = 1;
  copy_str(out->message, sizeof out->message, "retail");
  return 1;
}

TEST_F(PrepJobTest, GenerateWithoutContentOrPreparerReopensTheWizardAndRestores) {
  // The host does not save the set-up here, so the check for bios.cfg at the end shows that the
  // launcher wrote nothing either.
  m->host_persists_setup = 0;
  m->bios_needed = 1;
  m->bios_check_ex = check_retail;
  m->setup_wizard_open = 1;
  const std::string retail = folders.work.put("retail.bin", "r");
  launcher_model_request_bios_path(m.get(), retail.c_str());
  ASSERT_EQ(m->bios_switch_pending, 1);
  // Sets by hand the state of an open confirmation that was reached from the wizard, with the
  // switch still pending.
  m->setup_wizard_open = 0;
  m->bios_confirm_open = 1;
  m->return_to_setup = 1;
  m->setup_wizard_step = 0;
  lm_bios_kick_generate(m.get());
  EXPECT_EQ(m->job_running, 0);
  EXPECT_EQ(m->setup_wizard_open, 1);
  EXPECT_EQ(m->setup_wizard_step, 1);
  EXPECT_EQ(m->bios_confirm_open, 0);
  EXPECT_EQ(m->bios_switch_pending, 0);
  // The path held before the request was empty, and the undone switch puts that back.
  EXPECT_EQ(m->settings.bios_path[0], 0);
  EXPECT_EQ(m->return_to_setup, 0);
  EXPECT_FALSE(file_exists(folders.work.at("bios.cfg")));
}

TEST_F(PrepJobTest, GenerateStartsTheBiosPreparationOrTheDiscChain) {
  // With a BIOS preparer: a kind-5 job on the BIOS.
  m->bios_prepare = bios_prepare;
  copy_str(m->settings.bios_path, 512, "/bios/retail.bin");
  lm_bios_kick_generate(m.get());
  EXPECT_EQ(m->job_running, 1);
  EXPECT_STREQ(m->job_title, "Prepare this BIOS");
  EXPECT_STREQ(m->job_message, "Compiling your BIOS for this build…");
  finish();
  EXPECT_EQ(build.seen_input, "/bios/retail.bin");
  // Without one, but with content and a disc preparation: the disc job.
  m->bios_prepare = nullptr;
  m->disc_prepare_progress = disc_progress;
  m->rom_selected = 1;
  copy_str(m->rom_path, 512, "/games/game.cue");
  // A path is needed for the disc job to count as successful.
  disc.result_path = "/p.bin";
  lm_bios_kick_generate(m.get());
  EXPECT_EQ(m->job_running, 1);
  EXPECT_STREQ(m->job_message, "Preparing disc image…");
  finish();
  EXPECT_EQ(disc.seen_input, "/games/game.cue");
  // Build tools missing: back to their step when the wizard should return.
  m->toolchain_present = 1;
  m->wizard_after_job = 1;
  // Content and a disc service are still there, yet no job starts: the missing build tools are
  // checked first. The wizard returns to step 0, not to step 1 as in the test above.
  lm_bios_kick_generate(m.get());
  EXPECT_EQ(m->job_running, 0);
  EXPECT_EQ(m->setup_wizard_open, 1);
  EXPECT_EQ(m->setup_wizard_step, 0);
}

}  // namespace
