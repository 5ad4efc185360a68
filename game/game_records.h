// Records that the game record (runtime/game_record.h) points at but the
// runtime only names: the diagnostic command rows and the internal-scale
// description. (The in-game menu's item and layout records are the menu
// engine's, runner/menu.h.)
#pragma once

#include <cstddef>
#include <cstdint>

// A diagnostic command of the game record: name and handler (request id and
// request text). Each handler formats its reply into a buffer of its own.
struct GameCommand {
  const char* name;
  void (*handler)(int id, const char* request);
};

// The choices of the high-resolution internal render scale.
struct InternalScaleSpec {
  const int* values;
  const char* const* labels;
  int count;
  const char* help;        // long help (in-game menu)
  const char* help_short;  // short help (launcher)
};
