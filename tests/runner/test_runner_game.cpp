// The runner's view of the linked game record carries the game's video hooks,
// so the widescreen option reaches the game layer.
#include <gtest/gtest.h>

#include "runner/runner_game.h"
#include "runtime/game_record.h"
#include "runtime/video_hooks.h"

TEST(RunnerGame, WidescreenHooksReachTheGameLayer) {
  ASSERT_NE(g_game_spec.video, nullptr);
  RunnerGame game;
  runner_game_from_spec(&g_game_spec, &game);
  ASSERT_NE(game.video, nullptr);
  EXPECT_EQ(game.video->configure, g_game_spec.video->configure);
  EXPECT_EQ(game.video->width, g_game_spec.video->width);
  EXPECT_EQ(game.video->configure("21:9"), 1);
  EXPECT_EQ(game.video->configure("33:1"), 0);
  EXPECT_EQ(game.video->width(0, 0, 320, 224), 523);  // fixed 21:9
  EXPECT_EQ(game.video->configure("fit"), 1);
  EXPECT_EQ(game.video->width(1920, 1080, 320, 224), 398);

  GameSpec bare{};
  runner_game_from_spec(&bare, &game);
  EXPECT_EQ(game.video, nullptr);
}
