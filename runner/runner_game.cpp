// The runner's view of the linked game record.
#include "runner/runner_game.h"

#include "runtime/game_record.h"
#include "runtime/video_hooks.h"

void runner_game_from_spec(const GameSpec* spec, RunnerGame* out) {
  *out = RunnerGame{};
  out->title = spec->title ? spec->title : "";
  out->abbreviation = spec->abbreviation ? spec->abbreviation : "";
  out->app_id = spec->app_id ? spec->app_id : "";
  out->default_widescreen_mode = spec->default_widescreen_mode;
  out->rom_crc32 = spec->rom_crc32;
  out->rom_size = spec->rom_size;
  out->options_load = spec->options_load;
  out->options_save = spec->options_save;
  out->mods = spec->mods;
  // The runner's view of the game's video hooks: widescreen configuration,
  // its switch and the width rule, and the frame-interpolation hooks
  // (slots 10-12) as the game offers them.
  static RunnerVideoHooks s_video;
  if (spec->video) {
    s_video = RunnerVideoHooks{spec->video->configure, spec->video->enabled, spec->video->width,
                               reinterpret_cast<void (*)(int)>(spec->video->interpolation[0]),
                               spec->video->interpolation[1], spec->video->interpolation[2]};
    out->video = &s_video;
  }
}
