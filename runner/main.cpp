// qd2: the program's entry. It names the game the runner starts (the expected
// CRC-32 of the dump is the build setting QD2_ROM_CRC32) and runs start-up.
#include "runner/runner_game.h"
#include "runner/startup.h"
#include "runtime/game_spec.h"

#ifndef QD2_ROM_CRC32
#define QD2_ROM_CRC32 0u
#endif

// Used until the game layer's record is linked (the runtime's empty default
// record has no title); the game layer's record must carry QD2_ROM_CRC32.
static const RunnerGame k_qd2_game = {
    "Quasar Drift 2",  // title
    "QD2",             // abbreviation
    "qd2vantor",       // application id
    "fit",             // default widescreen mode
    QD2_ROM_CRC32,     // expected CRC-32 of the dump
    1048576,           // dump size
    nullptr,           // options_load
    nullptr,           // options_save
    nullptr,           // mods
    nullptr,           // video
};

int main(int argc, char** argv) {
  static RunnerGame from_spec;
  if (g_game_spec.title) {
    runner_game_from_spec(&g_game_spec, &from_spec);
    g_runner_game = &from_spec;
  } else {
    g_runner_game = &k_qd2_game;
  }
  RunnerStartup startup{};
  startup.launcher = runner_launcher_standin;
  return runner_main(argc, argv, &startup);
}
