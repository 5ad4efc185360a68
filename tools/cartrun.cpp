// cartrun: runs any homebrew cartridge headless on the 68000 interpreter and
// reports what the machine did.
//   cartrun CART --frames N [--png FILE] [--wav FILE] [--pad HEX]
// Ends with "frames=N fbhash=<hex> fps=<unthrottled frames per second>".
#include "tools/cart_session.h"
#include "tools/homebrew_game.h"

const GameSpec g_game_spec = QD2_HOMEBREW_GAME_SPEC("cartrun", 0);

int main(int argc, char** argv) {
  static const CartSessionTool kTool = {"cartrun", "usage: cartrun CART --frames N [--png FILE] [--wav FILE] [--pad HEX]",
                                        false};
  return cart_session_main(kTool, argc, argv);
}
