// qd2: the program's entry. It runs start-up with the facts of the linked
// game record (the expected CRC-32 of the dump, the build setting
// QD2_ROM_CRC32, is carried by the game layer's record).
#include "launcher/app/launcher_entry.h"
#include "launcher/launcher_host.h"
#include "runner/launcher_host.h"
#include "runner/runner_game.h"
#include "runner/startup.h"
#include "runtime/game_record.h"

int main(int argc, char** argv) {
  static RunnerGame from_spec;
  runner_game_from_spec(&g_game_spec, &from_spec);
  g_runner_game = &from_spec;
  RunnerStartup startup{};
  runner_launcher_host(&g_launcher_host);
  startup.launcher = run_vantor_launcher;
  return runner_main(argc, argv, &startup);
}
