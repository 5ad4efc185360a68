// Empty weak game record: programs that link the runtime without a game layer
// (tools, tests of other components) still link; the game layer's or a test's
// own definition replaces it.
#include "runtime/game_record.h"

extern const GameSpec g_game_spec __attribute__((weak)) = {};
