// The standard in-game menu and its bridge to the runner: the creator that
// turns a flags word and the host's items into a RuntimeUi, the runner's
// callbacks that read and change the real settings (g_app_config, the game
// layer's options, the video hooks, save states), the settings write after
// every accepted change, and the two window-size helpers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runner/menu.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct GameSpec;

// Bits of the creation record's flags (the standard catalogue).
enum : uint64_t {
  kUiFullscreen = 1ull << 0,
  kUiWindowScale = 1ull << 1,
  kUiViewMode = 1ull << 2,
  kUiWidescreenHud = 1ull << 3,
  kUiIntegerScale = 1ull << 4,
  kUiLinearFilter = 1ull << 5,
  kUiTextureFilter = 1ull << 6,
  kUiResolutionScale = 1ull << 7,
  kUiColorCorrection = 1ull << 8,
  kUiLcdGhosting = 1ull << 9,
  kUiAudioEnabled = 1ull << 10,
  kUiVolume = 1ull << 11,
  kUiResume = 1ull << 12,
  kUiSaveState = 1ull << 13,
  kUiLoadState = 1ull << 14,
  kUiReset = 1ull << 15,
  kUiFmvFilter = 1ull << 16,
  kUiReturnToLauncher = 1ull << 17,
  kUiQuit = 1ull << 18,
  kUiMenuLook = 1ull << 19,  // two items: dimming and opacity
  kUiPauseInMenu = 1ull << 20,
  kUiStateSlot = 1ull << 21,
};
// This runner's selection: fullscreen, window scale, linear filter, volume,
// resume, quit.
inline constexpr uint64_t kRunnerMenuFlags = 268323;
inline constexpr uint32_t kRunnerMenuViewFlags = 7;
inline constexpr int kRunnerHostItemMax = 20;
inline constexpr int kRunnerMenuItemCount = 8;
inline constexpr int kGameMenuItemMax = 12;

// Creation record of vantor_runtime_ui_create_standard.
struct RuntimeUiStandardDesc {
  const char* title;
  const char* subtitle;
  const void* reserved_a;  // not read
  const void* reserved_b;  // not read
  void* user;
  RuntimeUiGetFn get;
  RuntimeUiSetFn set;
  RuntimeUiActionFn action;
  RuntimeUiFilterFn filter;
  RuntimeUiSaveFn save;
  RuntimeUiNotifyFn notify;
  RuntimeUiFetchTextFn fetch_text;
  void* reserved_c;         // copied into the menu
  const char* platform;
  void* reserved_d;         // copied into the menu
  void* reserved_e;         // copied into the menu
  uint64_t navigation_flags;  // bit 32: the menu's filter-skip flag
  const RuntimeLayout* layout;
  uint64_t flags;           // kUi* bits
  uint32_t view_flags;      // bit 1: fixed widescreen view; bit 2: adaptive view
  uint32_t pad0_;
  const char* view_labels[3];  // Native, fixed widescreen, adaptive (null: defaults)
  int32_t window_scale_max;     // below 1: 8
  int32_t resolution_scale_max; // below 1: 8
  const RuntimeUiItem* host_items;
  uint64_t host_item_count;
  int32_t state_slot_max;       // below 1: 10
  uint32_t pad1_;
};
static_assert(offsetof(RuntimeUiStandardDesc, navigation_flags) == 128);
static_assert(offsetof(RuntimeUiStandardDesc, view_labels) == 160);
static_assert(sizeof(RuntimeUiStandardDesc) == 216);

// A new menu, or null when nothing is selected or an allocation failed.
RuntimeUi* vantor_runtime_ui_create_standard(const RuntimeUiStandardDesc* desc);
// Frees a menu made by the creator (null: nothing).
void vantor_runtime_ui_destroy(RuntimeUi* ui);

// ---------------------------------------------------------------------------
// The runner's bridge

// The menu host record (the user pointer of every bridge callback).
struct RuntimeUiHost {
  SDL_Window* window;
  SDL_Renderer* renderer;
  SDL_Texture* texture;  // the frame texture; follows a replaced texture
  RuntimeUi* ui;
  int32_t view_mode;     // 0 native, 1 fixed widescreen, 2 adaptive
  int32_t pad0_;
};
static_assert(sizeof(RuntimeUiHost) == 40);

// What the bridge changes in the presentation's state (the session loop fills
// these). Null members are skipped.
struct RuntimeUiServices {
  void (*set_widened_mode)(int on, int cells);  // native widened screen; cells < 1 keeps the count
  void (*texture_filtered)(int filtered);       // the frame texture's scale mode was changed
  // The game screen for the renderer's logical size; interlaced and tv_mode
  // are 0/1. Null: 320x224, progressive.
  void (*screen)(int* width, int* height, int* interlaced, int* tv_mode);
};
extern RuntimeUiServices g_runtime_ui_services;

int runtime_ui_get(void* host, const RuntimeUiItem* item, int* value);
int runtime_ui_set(void* host, const RuntimeUiItem* item, int value);
int runtime_ui_action(void* host, const RuntimeUiItem* item);
// After an accepted change: kRuntimeUiSessionOnly for a setting the file has
// no key for (the quick-state slot, the view mode); else writes settings.ini
// and answers kRuntimeUiSaved, or kRuntimeUiNotSaved after putting "Not
// saved to <path>: <reason>" in the menu's notice box (until the menu closes
// or a later write succeeds).
int runtime_ui_save(void* host, const RuntimeUiItem* item);
// The save behind runtime_ui_save: settings.ini in the runner's file
// directory, with the stored values of the settings given for this run only
// (app_config_put_stored); 1 when written, else 0 after the note.
int runtime_ui_save_settings();
// Why the last runtime_ui_save_settings failed: "<path>: <reason>"; "" after
// one that succeeded.
const char* runtime_ui_save_error();
// The fullscreen hotkeys' report (HotkeyServices::fullscreen_changed): the
// Fullscreen setting becomes the window's mode and is saved; leaving
// fullscreen applies a window scale chosen while fullscreen.
void runtime_ui_fullscreen_changed(int mode);

// Master gain of a volume setting: clamp(volume, 0, 100) * 256 / 100.
int runtime_ui_master_gain(int volume);
// The quick-state slot of the menu's Save state and Load state (1..9).
int runtime_ui_quickstate_slot();

// Start-up: fills the host record, builds the host items (the runner's eight,
// then the game's when it offers 1..12), creates the menu and plugs it into
// the input layer's menu hooks (Escape, menu keys, pad chord and navigation).
// Returns the menu (null: the game runs without one).
RuntimeUi* runner_menu_init(SDL_Window* window, SDL_Renderer* renderer, SDL_Texture* texture);
// Shutdown: frees the menu.
void runner_menu_shutdown();
RuntimeUiHost* runtime_ui_host();
RuntimeUi* runtime_ui_menu();
// The game record whose items, layout and options the menu uses (default:
// g_game_spec). Tests link one game record and pass another here.
void runtime_ui_use_game(const GameSpec* spec);
// The host items of runner_menu_init: the runner's items then the game's.
int runtime_ui_build_host_items(RuntimeUiItem* out /* kRunnerHostItemMax */);
// The creation record of runner_menu_init for a host record and host items.
void runtime_ui_standard_desc(RuntimeUiHost* host, const RuntimeUiItem* items, int count, RuntimeUiStandardDesc* out);

// Window size for the adaptive aspect at a window scale: 16:9 at 224*scale,
// then fitted to the first display with a known desktop mode.
void adaptive_window_size(int scale, int* width, int* height);
// The same with a given display size (0x0: none known).
void adaptive_window_size_for(int scale, int display_w, int display_h, int* width, int* height);
// Keeps the renderer's logical size equal to the game screen (height halved,
// rounded up, for an interlaced picture taller than 240 lines in tv mode).
void update_render_logical_size(SDL_Renderer* renderer);
// The logical size update_render_logical_size sets.
void runtime_ui_logical_size(int width, int height, int interlaced, int tv_mode, int* out_w, int* out_h);
