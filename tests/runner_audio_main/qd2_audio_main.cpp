// qd2-audio-test: the runner's start-up and session with the basic homebrew
// cartridge running on the interpreter from its own vectors, so that its tone
// goes through the whole sound path (the test record of qd2-test has no
// entry routine).
#include "cart_basic.h"
#include "runner/runner_game.h"
#include "runner/startup.h"
#include "tools/homebrew_game.h"

static GameSpec make_spec() {
  GameSpec spec = QD2_HOMEBREW_GAME_SPEC("Basic Test Cartridge", kCart_basic_crc32);
  spec.abbreviation = "QD2";
  spec.app_id = "qd2vantor";
  spec.default_widescreen_mode = "fit";
  return spec;
}

extern const GameSpec g_game_spec = make_spec();

int main(int argc, char** argv) {
  static RunnerGame game;
  runner_game_from_spec(&g_game_spec, &game);
  g_runner_game = &game;
  RunnerStartup startup{};
  startup.launcher = runner_launcher_standin;
  return runner_main(argc, argv, &startup);
}
