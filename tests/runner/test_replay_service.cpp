// The runner's side of the feedback replay: how a recording that stops
// reaches the player.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <string>

#include "runner/replay_service.h"
#include "runner/session.h"
#include "state/replay.h"
#include "state/slot_file.h"

namespace {

const char* notice_now() { return runner_state_notice_text(SDL_GetTicks(), nullptr); }

// The recording stops at its 64 MiB input history (hours of play): standard
// error names the file and the reason, and the window shows it once; a
// later failure of the same recording shows nothing more.
TEST(ReplayService, ARecordingThatStopsIsShownOnceInTheWindow) {
  ASSERT_EQ(runner_replay_prepare(nullptr, nullptr), 1);
  runner_state_notice("");
  g_replay.active = 1;
  g_replay.text_bytes = kReplayLogLimit - 10;  // less than a frame's input line is left
  std::snprintf(g_replay.path, sizeof g_replay.path, "logs/QD2-feedback.replay");
  testing::internal::CaptureStderr();
  EXPECT_EQ(duravur_replay_line("I 9 0 0 0 0 0 0 0 0 3 640 448 0 0 0 0 0\n"), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[feedback-replay] logs/QD2-feedback.replay: 64 MiB input history limit reached; restart the "
                     "game for another report\n"),
            std::string::npos)
      << err;
  ASSERT_NE(notice_now(), nullptr);
  EXPECT_STREQ(notice_now(), "REPLAY STOPPED: 64 MiB input history limit reached; restart the game for another report");
  EXPECT_EQ(duravur_replay_recording(), 0);

  runner_state_notice("");
  testing::internal::CaptureStderr();
  duravur_replay_fail("replay disk writer fell behind; bounded queue full");
  err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "") << "said once";
  EXPECT_EQ(notice_now(), nullptr) << "shown once";
  duravur_replay_reset_for_tests();
  g_replay_services = {};
}

}  // namespace
