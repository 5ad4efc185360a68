// The game's instruction hook reaches the actor-scene capture.
#include <gtest/gtest.h>

#include "game/qd2_actors.h"
#include "game/qd2_game.h"
#include "game/qd2_video.h"
#include "runtime/cpu.h"

TEST(ActorsHook, InstructionHookFeedsTheActorSitesAtHighResolution) {
  g_ram[0x189E] = g_ram[0x189F] = 0;  // one player
  const int scale = g_qd2_highres_scale;
  g_qd2_highres_scale = 2;
  g_cpu.D[2] = 0x12345678;
  g_cpu.D[1] = 0x0000FFFE;
  qd2_instruction_hook(0x00B314);
  EXPECT_EQ(g_qd2_actors.pending.b314_d2, 0x5678);
  g_qd2_highres_scale = 1;  // inert at scale 1
  g_cpu.D[2] = 0x1111;
  qd2_instruction_hook(0x00B314);
  EXPECT_EQ(g_qd2_actors.pending.b314_d2, 0x5678);
  g_qd2_highres_scale = scale;
}
