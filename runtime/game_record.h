// The game record: everything game-specific that the runtime and the runner
// reach. The product's record is defined by the game layer; a test program
// defines its own for a homebrew cartridge. A null member is never called.
#pragma once

#include <cstddef>
#include <cstdint>

struct GameVideoHooks;
struct RuntimeUiItem;
struct RuntimeLayout;
struct VantorLauncherCModProvider;
struct GameCommand;
struct InternalScaleSpec;

// A translated guest routine: no arguments, all state in g_cpu and guest memory.
typedef void (*GuestFn)();

// One row of the dispatch table: a guest entry point and its translated function.
struct DispatchEntry {
  uint32_t address;
  GuestFn fn;
};

struct GameSpec {
  const GameVideoHooks* video;
  const char* default_widescreen_mode;
  int (*pad_trigger_bits)(int port, int left, int right);
  int player_count;
  void (*options_load)(const char* settings_path);
  int (*options_save)(const char* settings_path);
  const RuntimeUiItem* (*options_runtime_items)(int* out_count);
  const RuntimeLayout* runtime_layout;
  int (*options_runtime_get)(const char* key, int* value);
  int (*options_runtime_set)(const char* key, int value);
  VantorLauncherCModProvider* (*mods)(VantorLauncherCModProvider* provider);
  const char* state_format_id;
  size_t (*state_size)();
  int (*state_save)(void* buffer, size_t size);
  int (*state_load)(const void* buffer, size_t size, int take);
  int (*state_at_boundary_site)(uint32_t pc);
  uint32_t (*state_resume_pc)();
  const char* title;
  const char* abbreviation;
  const char* app_id;
  const uint8_t* icon_rgba;
  uint32_t icon_width, icon_height;
  uint32_t rom_crc32;
  uint32_t rom_size;
  uint32_t interpreter_floor;  // 1: dispatch misses run on the interpreter by default
  void (*entry)();             // body of the game coroutine's first run
  void (*vblank)();            // run the game's vertical-interrupt handler (until its RTE)
  void (*hblank)();            // run the game's horizontal-interrupt handler
  uint32_t resume_dispatcher_pc;
  void (*post_reset)();
  void (*post_load)();
  void (*frame_pre)();
  void (*frame_post)();
  int (*instruction_hook)(uint32_t pc);  // non-zero: the hook did the routine's work
  const GameCommand* commands;
  int command_count;
  const InternalScaleSpec* internal_scale;

  // Link-time tables reached through the record.
  const DispatchEntry* dispatch_table;  // sorted by address
  uint32_t dispatch_count;
  const uint32_t* hook_sites;  // sorted ascending
  uint32_t hook_site_count;
};

// Defined by the game layer (or a test program). The runtime carries an empty
// weak default so that programs without a game still link.
extern const GameSpec g_game_spec;
