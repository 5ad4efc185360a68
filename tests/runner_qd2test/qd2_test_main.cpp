// qd2-test: the runner's start-up linked to a test game record for the basic
// homebrew cartridge, whose CRC-32 is computed when the cartridge is built.
#include "cart_basic.h"
#include "runner/runner_game.h"
#include "runner/startup.h"

static const RunnerGame k_test_game = {
    "Basic Test Cartridge",  // title
    "QD2",                   // abbreviation
    "qd2vantor",             // application id
    "fit",                   // default widescreen mode
    kCart_basic_crc32,       // expected CRC-32
    1048576,                 // dump size
    nullptr,                 // options_load
    nullptr,                 // options_save
    nullptr,                 // mods
    nullptr,                 // video
};

int main(int argc, char** argv) {
  g_runner_game = &k_test_game;
  RunnerStartup startup{};
  startup.launcher = runner_launcher_standin;
  return runner_main(argc, argv, &startup);
}
