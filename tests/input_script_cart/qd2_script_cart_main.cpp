// qd2-script-cart: the whole runner (start-up, session loop, input script)
// with a game record that runs the basic homebrew cartridge on the
// interpreter, so that scripted input reaches a running cartridge.
#include "cart_basic.h"
#include "runner/runner_game.h"
#include "runner/startup.h"
#include "tools/homebrew_game.h"

extern const GameSpec g_game_spec = QD2_HOMEBREW_GAME_SPEC("Basic Test Cartridge", kCart_basic_crc32);

int main(int argc, char** argv) {
  static RunnerGame game;
  runner_game_from_spec(&g_game_spec, &game);
  g_runner_game = &game;
  RunnerStartup startup{};
  startup.launcher = runner_launcher_standin;
  return runner_main(argc, argv, &startup);
}
