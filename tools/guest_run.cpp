// guest-run: boots a cartridge image through the game layer (its entry
// dispatches the reset routine, interrupts enter through the RAM trampolines)
// with the game's translated routines, frame by frame, and reports as cartrun
// does. With DURAVUR_FORCE_INTERP=1 the whole guest runs on the interpreter.
// A test tool: it runs fixture images the tests build.
//   guest-run IMAGE --frames N [--png FILE] [--wav FILE] [--pad HEX] [--dump PREFIX]
// Ends with "frames=N fbhash=<hex> fps=<unthrottled frames per second>".
#include <cstdio>

#include "game/qd2_game.h"
#include "runtime/game_record.h"
#include "tools/cart_session.h"

int main(int argc, char** argv) {
  // Naming the game's entry links the game record (and its dispatch table) in.
  if (g_game_spec.entry != &qd2_entry) {
    std::fprintf(stderr, "guest-run: the game record is not linked\n");
    return 1;
  }
  static const CartSessionTool kTool = {
      "guest-run", "usage: guest-run IMAGE --frames N [--png FILE] [--wav FILE] [--pad HEX] [--dump PREFIX]", true};
  return cart_session_main(kTool, argc, argv);
}
