// The game's instruction hook reaches the actor-scene capture.
#include <gtest/gtest.h>

#include <cstdlib>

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

// In a two-player race the request sites note nothing and the dispatcher
// records no actor (it counts a native object), while the frame body and
// sprite-list sites still commit scenes.
TEST(ActorsHook, TwoPlayerRaceCommitsScenesWithoutActors) {
  const int scale = g_qd2_highres_scale, mode = g_qd2_video.mode;
  g_qd2_highres_scale = 2;
  g_qd2_video.mode = 1;
  g_qd2_actors.allowed = 1;
  qd2_actors_reset();
  g_ram[0x189E] = 0, g_ram[0x189F] = 1;
  g_ram[0x22D8] = 0, g_ram[0x22D9] = 0x7F;  // sprite_list_index
  qd2_instruction_hook(0x0067EE);
  g_cpu.D[1] = 5, g_cpu.D[2] = 0x4321, g_cpu.D[7] = 1, g_cpu.A[1] = 0xFF8000;
  qd2_instruction_hook(0x00B314);
  qd2_instruction_hook(0x00B42E);
  EXPECT_EQ(g_qd2_actors.pending.path, 0u);
  EXPECT_EQ(g_qd2_actors.pending.b314_d2, 0u);
  qd2_instruction_hook(0x00B584);
  EXPECT_EQ(g_qd2_actors.building.native_objects, 1u);
  EXPECT_EQ(g_qd2_actors.current_actor, -1);
  g_cpu.A[0] = 0xFF7800, g_cpu.A[1] = 0xFF7000, g_cpu.D[7] = 4;
  qd2_instruction_hook(0x00B5FA);
  EXPECT_EQ(g_qd2_actors.building.native_piece_count, 0u);
  qd2_instruction_hook(0x006982);
  EXPECT_EQ(g_qd2_actors.serial, 1u);
  g_ram[0x189F] = 0, g_ram[0x22D9] = 0;
  g_qd2_highres_scale = scale;
  g_qd2_video.mode = mode;
  qd2_actors_reset();
}

// QD2_ACTORS is read on first use ("0..." turns the per-actor capture off).
// Switched off at scale 2 the actor sites note nothing and record no actor,
// while the scene sites still commit the frame's pieces.
TEST(ActorsHook, ActorsSwitchedOffLeavesOnlyTheSceneSites) {
  struct Case {
    const char* env;  // null: unset
    int allowed;
  } cases[] = {{nullptr, 1}, {"", 1}, {"1", 1}, {"no", 1}, {"0", 0}, {"0abc", 0}};
  for (const Case& c : cases) {
    if (c.env) {
      setenv("QD2_ACTORS", c.env, 1);
    } else {
      unsetenv("QD2_ACTORS");
    }
    g_qd2_actors.allowed = -1;
    qd2_instruction_hook(0x00B314);
    EXPECT_EQ(g_qd2_actors.allowed, c.allowed) << (c.env ? c.env : "(unset)");
  }
  unsetenv("QD2_ACTORS");

  const int scale = g_qd2_highres_scale, mode = g_qd2_video.mode;
  g_qd2_highres_scale = 2;
  g_qd2_video.mode = 1;
  qd2_actors_reset();
  g_qd2_actors.allowed = 0;
  g_ram[0x189E] = g_ram[0x189F] = 0;         // one player
  g_ram[0x22D8] = 0, g_ram[0x22D9] = 0x7F;   // sprite_list_index
  g_ram[0x1836] = 0, g_ram[0x1837] = 200;    // clip
  qd2_instruction_hook(0x0067EE);
  g_cpu.D[0] = 20, g_cpu.D[1] = 5, g_cpu.D[2] = 0x4321, g_cpu.D[7] = 1, g_cpu.A[1] = 0xFF8000;
  qd2_instruction_hook(0x00B314);
  qd2_instruction_hook(0x00B42E);
  EXPECT_EQ(g_qd2_actors.pending.path, 0u);
  EXPECT_EQ(g_qd2_actors.pending.b314_d2, 0u);
  qd2_instruction_hook(0x00B584);
  EXPECT_EQ(g_qd2_actors.current_actor, -1);
  EXPECT_EQ(g_qd2_actors.building.actor_count, 0u);
  EXPECT_EQ(g_qd2_actors.building.native_objects, 0u);  // not an actor site: nothing counted
  // One 8x8 piece at A1 (y 0, size 0, x 0) emitted for no actor.
  g_cpu.A[0] = 0xFF7800, g_cpu.A[1] = 0xFF7000, g_cpu.D[1] = 40, g_cpu.D[2] = 50, g_cpu.D[7] = 1;
  qd2_instruction_hook(0x00B5FA);
  ASSERT_EQ(g_qd2_actors.building.native_piece_count, 1u);
  EXPECT_EQ(g_qd2_actors.building.native_pieces[0].actor, -1);
  qd2_instruction_hook(0x006982);
  EXPECT_EQ(g_qd2_actors.serial, 1u);
  g_ram[0x22D9] = 0, g_ram[0x1837] = 0;
  g_qd2_actors.allowed = 1;
  g_qd2_highres_scale = scale;
  g_qd2_video.mode = mode;
  qd2_actors_reset();
}
