// The standard in-game menu: the item catalogue and its creator, the runner's
// host items and the bridge callbacks, the settings write and the window
// helpers.
#include "runner/menu_standard.h"

#include <SDL.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runner/app_config.h"
#include "runner/frame_sound.h"
#include "runner/hotkeys.h"
#include "runner/input.h"
#include "runner/runner_game.h"
#include "runner/startup.h"
#include "runner/video.h"
#include "runtime/game_record.h"
#include "runtime/mixer.h"
#include "runtime/video_hooks.h"
#include "state/slot_file.h"

// Builds the runner's settings menu and connects it to the configuration, window, sound and save
// states. runner_menu_init gathers the runner's and the game's items, describes the menu with the
// callbacks defined here, and has the creator copy the chosen catalogue rows and those items into
// one array. The menu then calls get, set, action and save with the shared host record; the item's
// key picks the branch, and get and set pass other keys to the game's option functions. Settings
// live in g_app_config, while the record holds the window, texture and view mode. Shutdown
// detaches the input hooks before freeing the menu.
RuntimeUiServices g_runtime_ui_services;

namespace {

// ---------------------------------------------------------------------------
// Catalogue

const char* const kFullscreenChoices[] = {"Windowed", "Borderless", "Exclusive"};
// For choices without a value list, such as this one, a label's position plus the row's min is the
// stored value, so reordering labels changes what saved settings mean.
const char* const kTextureFilterChoices[] = {"Nearest", "Linear"};
const char* const kFmvFilterChoices[] = {"Nearest", "Bilinear", "Sharp", "Bicubic"};
// Indexed by view mode, not by position in the finished choice, which may leave modes out.
const char* const kViewLabelDefaults[3] = {"Native", "16:9 fixed", "Adaptive"};

// Special ranges filled from the creation record.
enum : int { kMaxFixed = 0, kMaxWindowScale = 1, kMaxResolutionScale = 2, kMaxStateSlot = 3 };

// One catalogue entry. bit is tested against the description's flags, and more than one row may
// share a bit; max_from names a limit that the creator fills in, replacing max.
struct CatalogueRow {
  int bit;
  const char* key;
  const char* section;
  uint32_t kind;
  int32_t min, max, step;
  int max_from;  // kMax*
  const char* const* labels;
  uint64_t label_count;
  const char* label;
  const char* help;
  const char* confirm;
};

// The order here is the order in which rows enter the item array. Rows with min 1 and max 0 are
// placeholders until the creator sets their limit. View mode likewise has no labels here; they
// come from the description.
constexpr CatalogueRow kCatalogue[] = {
    {0, "display.fullscreen", "Display", kRuntimeUiChoice, 0, 2, 1, kMaxFixed, kFullscreenChoices, 3, "Fullscreen",
     "Choose windowed or fullscreen output.", nullptr},
    {1, "display.window_scale", "Display", kRuntimeUiRange, 1, 0, 1, kMaxWindowScale, nullptr, 0, "Window scale",
     "Resize the window in native-size steps.", nullptr},
    {2, "display.view_mode", "Display", kRuntimeUiChoice, 0, 0, 1, kMaxFixed, nullptr, 0, "View mode",
     "Native, fixed widescreen, or live window aspect.", nullptr},
    {3, "display.widescreen_hud", "Display", kRuntimeUiToggle, 0, 1, 1, kMaxFixed, nullptr, 0, "Edge HUD",
     "Anchor status groups to widescreen edges.", nullptr},
    {19, "display.menu_dim", "Display", kRuntimeUiRange, 0, 100, 10, kMaxFixed, nullptr, 0, "Game dimming",
     "How dark the game gets behind a menu.", nullptr},
    {19, "display.menu_opacity", "Display", kRuntimeUiRange, 0, 100, 10, kMaxFixed, nullptr, 0, "Menu opacity",
     "How solid the menus' backgrounds are.", nullptr},
    {4, "graphics.integer_scale", "Graphics", kRuntimeUiToggle, 0, 1, 1, kMaxFixed, nullptr, 0, "Integer scaling",
     "Snap output to whole native-pixel multiples.", nullptr},
    {5, "graphics.linear_filter", "Graphics", kRuntimeUiToggle, 0, 1, 1, kMaxFixed, nullptr, 0, "Linear filter",
     "Smooth the final game image.", nullptr},
    {6, "graphics.texture_filter", "Graphics", kRuntimeUiChoice, 0, 1, 1, kMaxFixed, kTextureFilterChoices, 2,
     "Texture filtering", "Choose nearest or linear sampling.", nullptr},
    {16, "graphics.fmv_filter", "Graphics", kRuntimeUiChoice, 0, 3, 1, kMaxFixed, kFmvFilterChoices, 4,
     "FMV filtering", "Choose how full-motion video is scaled up.", nullptr},
    {7, "graphics.resolution_scale", "Graphics", kRuntimeUiRange, 1, 0, 1, kMaxResolutionScale, nullptr, 0,
     "Resolution scale", "Set the internal rendering resolution.", nullptr},
    {8, "graphics.color_correction", "Graphics", kRuntimeUiToggle, 0, 1, 1, kMaxFixed, nullptr, 0,
     "Color correction", "Use display-aware handheld color correction.", nullptr},
    {9, "graphics.lcd_ghosting", "Graphics", kRuntimeUiToggle, 0, 1, 1, kMaxFixed, nullptr, 0, "LCD ghosting",
     "Simulate the original LCD response.", nullptr},
    {10, "audio.enabled", "Audio", kRuntimeUiToggle, 0, 1, 1, kMaxFixed, nullptr, 0, "Audio",
     "Enable or mute game audio output.", nullptr},
    {11, "audio.volume", "Audio", kRuntimeUiRange, 0, 100, 5, kMaxFixed, nullptr, 0, "Volume",
     "Set the in-game mixer volume.", nullptr},
    {12, "system.resume", "System", kRuntimeUiAction, 0, 0, 0, kMaxFixed, nullptr, 0, "Resume game",
     "Close settings and return to the game.", nullptr},
    {21, "system.state_slot", "System", kRuntimeUiRange, 1, 0, 1, kMaxStateSlot, nullptr, 0, "State slot",
     "The slot Save state and Load state use.", nullptr},
    {13, "system.save_state", "System", kRuntimeUiAction, 0, 0, 0, kMaxFixed, nullptr, 0, "Save state",
     "Save the current state.", nullptr},
    {14, "system.load_state", "System", kRuntimeUiAction, 0, 0, 0, kMaxFixed, nullptr, 0, "Load state",
     "Load the current state slot.", nullptr},
    {20, "system.pause_in_menu", "System", kRuntimeUiToggle, 0, 1, 1, kMaxFixed, nullptr, 0, "Pause in menu",
     "Hold the game while a menu is open.", nullptr},
    {15, "system.reset", "System", kRuntimeUiAction, 0, 0, 0, kMaxFixed, nullptr, 0, "Reset game",
     "Reset the emulated machine.", nullptr},
    {17, "system.return_to_launcher", "System", kRuntimeUiAction, 0, 0, 0, kMaxFixed, nullptr, 0,
     "Return to launcher", "Close the game, open the launcher. Press twice.", "Press again for the launcher"},
    {18, "system.quit", "System", kRuntimeUiAction, 0, 0, 0, kMaxFixed, nullptr, 0, "Quit game",
     "Close the game. Press twice.", "Press again to quit"},
};

// Keeps flag bits without a row from being counted when the creator sizes its array.
constexpr uint64_t kCatalogueMask = [] {
  uint64_t m = 0;
  for (const CatalogueRow& r : kCatalogue) m |= 1ull << r.bit;
  return m;
}();

// ---------------------------------------------------------------------------
// The runner's host items

const char* const kModAspects[] = {"Adaptive", "16:9", "21:9", "32:9"};
// The game's internal-scale labels and values.
const char* const kInternalScaleLabels[] = {"1x (off)", "2x", "3x", "4x"};
// Indexed by the choice's value. runtime_ui_get maps back with its own conditions, so both have to
// change together.
constexpr int kInternalScales[] = {1, 2, 3, 4};

// The keys are what get, set and action compare against; a renamed key would fall through to the
// game's functions, or for an action be refused.
const RuntimeUiItem kRunnerItems[kRunnerMenuItemCount] = {
    {"mods.widescreen.enabled", "Mods", "Widescreen",
     "Opt-in custom scene renderer with expanded objects and screen-anchored HUD.", kRuntimeUiToggle, 0, 1, 1,
     nullptr, 0, nullptr},
    {"mods.widescreen.aspect", "Mods", "Aspect ratio", "Adaptive follows the whole window without a 32:9 cap.",
     kRuntimeUiChoice, 0, 3, 1, kModAspects, 4, nullptr},
    {"audio.bypass_filter", "Audio", "Unfiltered audio",
     "Bypass native hardware low-pass filters. A separate enhanced FM path retains its own sound.",
     kRuntimeUiToggle, 0, 1, 1, nullptr, 0, nullptr},
    {"mods.diagnostics.enabled", "Mods", "Diagnostics (bug report)",
     "Records a replay of this session under logs/ for a bug report. Off for normal play. On takes effect next "
     "launch: turn it on, restart, reproduce the problem, then attach the logs folder.",
     kRuntimeUiToggle, 0, 1, 1, nullptr, 0, nullptr},
    {"video.internal_resolution", "Video", "Internal resolution (restart)",
     "Experimental: redraws the road, cars and roadside scenery at N times the internal resolution, using the "
     "game's most detailed artwork; objects grow smoothly as they approach. HUD, sky and poles keep native "
     "detail. Applies next launch. 1x (off) restores the stock picture.",
     kRuntimeUiChoice, 0, 3, 1, kInternalScaleLabels, 4, nullptr},
    {"states.slot", "Save states", "Slot", "Separate from campaign files. Shift+F1..F9 saves; F1..F9 loads.",
     kRuntimeUiRange, 1, 9, 1, nullptr, 0, nullptr},
    {"states.save", "Save states", "Save state",
     "Capture the next completed gameplay tick in this slot (overwrites its previous quickstate).",
     kRuntimeUiAction, 0, 0, 0, nullptr, 0, nullptr},
    {"states.load", "Save states", "Load state",
     "Restore this build's quickstate. Character/mod/video setup must match. Unsaved gameplay is replaced.",
     kRuntimeUiAction, 0, 0, 0, nullptr, 0, nullptr},
};

// Its address is the user pointer of the callbacks, so it has to stay in place while the menu
// exists.
RuntimeUiHost s_runtime_ui;
RuntimeUiItem s_host_items[kRunnerHostItemMax];
// Kept for the session only; it names the file that the save and load actions use.
int s_quickstate_slot = 1;
const GameSpec* s_game = nullptr;
// A window scale chosen while the window was fullscreen: applied when it
// leaves fullscreen.
int s_scale_pending = 0;
// Why the last settings write failed: "<path>: <reason>" ("" after a good one).
char s_save_error[kRunnerPathSize + 160];
// The menu's notice box holds the failed write's message.
bool s_notice_ours = false;

// The notice box of a failed settings write: its title, and the line width
// its text is broken at (40 characters fit the narrowest game screen, 256
// pixels, at any scale).
const char kNotSavedTitle[] = "Settings";
constexpr size_t kNoticeLineMax = 40;

// Logical-size cache.
SDL_Renderer* s_logical_renderer = nullptr;
int s_logical_w = 0, s_logical_h = 0;

// Falls back to g_game_spec until runtime_ui_use_game has set a game, or after it was given null.
const GameSpec* game() { return s_game ? s_game : &g_game_spec; }

const RunnerVideoHooks* video_hooks() { return g_runner_game ? g_runner_game->video : nullptr; }

// A missing game, hook table or function counts as disabled, so callers need no checks of their
// own.
int video_enabled() {
  const RunnerVideoHooks* v = video_hooks();
  return v && v->enabled && v->enabled() ? 1 : 0;
}

void video_configure(const char* text) {
  const RunnerVideoHooks* v = video_hooks();
  if (v && v->configure) v->configure(text);
}

void widened_mode(int on, int cells) {
  if (g_runtime_ui_services.set_widened_mode) g_runtime_ui_services.set_widened_mode(on, cells);
}

// Neither key may be null; the callbacks check the item's key before they come here.
bool key_is(const RuntimeUiItem* item, const char* key) { return std::strcmp(item->key, key) == 0; }

// Settings the file has no key for: a change lasts for the session.
bool session_only(const RuntimeUiItem* item) {
  return item && item->key && (key_is(item, "states.slot") || key_is(item, "display.view_mode"));
}

// 0 windowed, 1 desktop fullscreen, 2 exclusive fullscreen.
int window_mode(SDL_Window* window) {
  const uint32_t flags = SDL_GetWindowFlags(window);
  // SDL's desktop flag contains the plain fullscreen bit, so the whole mask is compared, and
  // before the plain bit; otherwise desktop fullscreen would be taken for exclusive.
  if ((flags & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP) return 1;
  return (flags & SDL_WINDOW_FULLSCREEN) ? 2 : 0;
}

// Sizes a window for the window scale setting (as the Window scale row
// does), never larger than the usable desktop of its display, as at start-up.
void apply_window_scale(SDL_Window* window) {
  const AppConfig& c = g_app_config;
  const int scale = c.window_scale;
  // The base is 320 by 224: scale 3 asks for 960 by 672.
  int w = 320 * scale, h = 224 * scale;
  // Only the Adaptive aspect (0) takes its shape from the display; the other aspects start from
  // the plain size.
  if (video_enabled() && c.custom_widescreen && c.custom_aspect == 0) adaptive_window_size(scale, &w, &h);
  // The wanted size is kept apart because the fitting call gets w and h to write to, and the
  // message names both sizes.
  const int want_w = w, want_h = h;
  if (video_fit_window_to_desktop(window, want_w, want_h, &w, &h)) {
    int display = SDL_GetWindowDisplayIndex(window);
    SDL_Rect usable{};
    SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &usable);
    std::fprintf(stderr, "[VIDEO] window %dx%d is larger than the display's usable %dx%d; resizing to %dx%d\n",
                 want_w, want_h, usable.w, usable.h, w, h);
  }
  // Cleared so that the next return from fullscreen keeps the size the window then has instead of
  // applying the scale again.
  s_scale_pending = 0;
}

// SDL learns the window's size from the server's notices. A window manager
// that answers late (on a busy machine) can take the window into fullscreen
// after SDL has already left it: SDL then takes the fullscreen size for the
// window's own, and holds it until the window manager's answer to the leave
// comes, which may be after the frame is back. Waits (at most
// kVideoFrameWaitMs) until the size is no longer the display's, so that the
// size kept is the window's and not the fullscreen one.
void wait_for_windowed_size(SDL_Window* window) {
  SDL_Rect bounds{};
  const int display = SDL_GetWindowDisplayIndex(window);
  // Without the display's size there is nothing to compare with, so it does not wait at all.
  if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) != 0) return;
  const Uint64 until = SDL_GetTicks64() + kVideoFrameWaitMs;
  for (;;) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    // One differing dimension is enough. A window that really is as large as its display waits out
    // the full time.
    if (w != bounds.w || h != bounds.h || SDL_GetTicks64() >= until) return;
    SDL_Delay(2);
    // Lets SDL take in the window system's notices; without it the size read above might not
    // change during the wait.
    SDL_PumpEvents();
  }
}

// A window back from fullscreen: once the window manager has framed it again
// (its frame is 0 while fullscreen) and SDL has its windowed size, the scale
// chosen meanwhile is applied, or the size it had is kept with its frame on
// the usable desktop.
void window_left_fullscreen(SDL_Window* window) {
  // The size is only waited for when the wait for the frame reports success. Both come before any
  // resizing, which would otherwise start from the fullscreen size.
  if (video_wait_for_window_frame(window)) wait_for_windowed_size(window);
  if (s_scale_pending)
    apply_window_scale(window);
  else
    video_keep_window_on_desktop(window);
}

// The notice text of a failed write, broken into lines of at most
// kNoticeLineMax characters (after a "/" or a space where one falls in the
// second half of a line).
void wrap_notice(const char* text, char* out, size_t size) {
  // Writes at most size - 1 characters and the terminator; a longer text is cut. size has to be at
  // least 1.
  size_t n = 0, line = 0;
  const size_t len = std::strlen(text);
  size_t i = 0;
  // Leaves room for a line feed, one character and the terminator, so a line feed is not written
  // with nothing after it.
  while (i < len && n + 2 < size) {
    size_t take = len - i;
    if (take > kNoticeLineMax) {
      take = kNoticeLineMax;
      // Looks back from character 40 to 21. In a 60-character text with its only "/" at 30, the
      // first line takes 30 and the second the rest; with no break there, the line is cut hard at
      // 40.
      for (size_t k = kNoticeLineMax; k > kNoticeLineMax / 2; --k)
        if (text[i + k - 1] == '/' || text[i + k - 1] == ' ') {
          take = k;
          break;
        }
    }
    // Puts the line feed in front of each line but the first, so the text does not end in one.
    if (line++) out[n++] = '\n';
    for (size_t k = 0; k < take && n + 1 < size; ++k) out[n++] = text[i + k];
    i += take;
    while (i < len && text[i] == ' ') ++i;  // a break at a space drops it
  }
  out[n] = 0;
}

void clear_notice() {
  RuntimeUi* ui = s_runtime_ui.ui;
  // Texts put there by others stay. Emptying the first byte of both is enough, as the drawing code
  // tests just those.
  if (ui && s_notice_ours) ui->notice_title[0] = ui->notice_text[0] = 0;
  s_notice_ours = false;
}

// The menu's notify: the game's input is held while it is open; closing it
// also takes away a failed write's notice, which would otherwise stay over
// the game.
void runtime_ui_notify(void* user, int open) {
  // The notice goes before the input layer learns of the closing; on opening it is left alone.
  if (!open) clear_notice();
  input_gameplay_capture_changed(user, open);
}

// The input layer's view of the menu.
int hook_is_open() { return vantor_runtime_ui_is_open(s_runtime_ui.ui); }
// Safe to ask without a menu: it then answers 0.
int hook_editing_text() { return s_runtime_ui.ui && s_runtime_ui.ui->text_active ? 1 : 0; }
void hook_open() { vantor_runtime_ui_open(s_runtime_ui.ui); }
void hook_close() { vantor_runtime_ui_close(s_runtime_ui.ui); }
void hook_handle_input(int code, int pressed, int repeat) {
  vantor_runtime_ui_handle_input(s_runtime_ui.ui, code, pressed, repeat);
}
// A pad button has no row logic of its own: on the page list it enters the page, inside a page it
// acts as a fresh accept (direction +1, no repeat) on the current row.
void hook_pad_accept() {
  RuntimeUi* ui = s_runtime_ui.ui;
  if (!ui) return;
  if (ui->in_page)
    vantor_runtime_ui_adjust_current(ui, +1, 1, 0);
  else
    vantor_runtime_ui_enter_page(ui);
}
void hook_pad_back() { vantor_runtime_ui_back(s_runtime_ui.ui); }

// Takes null for parts that were not allocated, since free ignores null; the creator relies on
// this when it fails halfway.
void free_parts(RuntimeUiItem* items, const char** confirm, const char** view_labels, int32_t* view_values) {
  std::free(items);
  std::free(confirm);
  std::free(view_labels);
  std::free(view_values);
}

}  // namespace

// ---------------------------------------------------------------------------
// Creator

RuntimeUi* vantor_runtime_ui_create_standard(const RuntimeUiStandardDesc* d) {
  // Returns null for a missing description, for a menu without items and when memory runs out; in
  // each case nothing stays allocated. A returned menu is to be freed with
  // vantor_runtime_ui_destroy.
  if (!d) return nullptr;
  const uint64_t flags = d->flags & kCatalogueMask;
  // A null array counts as empty whatever its count says.
  const uint64_t host_count = d->host_items ? d->host_item_count : 0;
  // Two rows share bit 19, but popcount counts it once, so kUiMenuLook adds the second slot.
  // Another shared bit would need the same, or the fill loop below would write past the array.
  const uint64_t total = static_cast<uint64_t>(std::popcount(flags)) + ((flags & kUiMenuLook) ? 1 : 0) + host_count;
  if (total == 0) return nullptr;

  // Zeroed memory matters: fields that a catalogue row does not set, such as choice_values, have
  // to be null.
  RuntimeUiItem* items = static_cast<RuntimeUiItem*>(std::calloc(total, sizeof(RuntimeUiItem)));
  const char** confirm = nullptr;
  const char** view_labels = nullptr;
  int32_t* view_values = nullptr;
  bool failed = !items;
  // Only these two rows carry a confirmation text. The array runs parallel to the items, so it has
  // the same length and null where no confirmation is wanted.
  if (!failed && (flags & (kUiReturnToLauncher | kUiQuit))) {
    confirm = static_cast<const char**>(std::calloc(total, sizeof(const char*)));
    failed = !confirm;
  }
  uint64_t view_count = 0;
  if (!failed && (flags & kUiViewMode)) {
    // Native is included without a flag; bits 1 and 2 add the other two. Flags with only bit 2 set
    // give 2 modes with the values {0, 2}.
    view_count = 1 + ((d->view_flags >> 1) & 1) + ((d->view_flags >> 2) & 1);
    view_labels = static_cast<const char**>(std::calloc(view_count, sizeof(const char*)));
    view_values = static_cast<int32_t*>(std::calloc(view_count, sizeof(int32_t)));
    failed = !view_labels || !view_values;
    if (!failed) {
      uint64_t n = 0;
      for (int v = 0; v < 3; ++v) {
        // Skipping a mode makes positions and values differ, which is why the item needs its own
        // value list.
        if (v > 0 && !((d->view_flags >> v) & 1)) continue;
        view_values[n] = v;
        // A label missing from the description is replaced by the default of the same mode.
        view_labels[n++] = d->view_labels[v] ? d->view_labels[v] : kViewLabelDefaults[v];
      }
    }
  }
  if (failed) {
    free_parts(items, confirm, view_labels, view_values);
    return nullptr;
  }

  // Limits below 1 mean "not given" and get a default, so that max does not end up under the rows'
  // min of 1.
  const int32_t ws_max = d->window_scale_max < 1 ? 8 : d->window_scale_max;
  const int32_t rs_max = d->resolution_scale_max < 1 ? 8 : d->resolution_scale_max;
  const int32_t slot_max = d->state_slot_max < 1 ? 10 : d->state_slot_max;
  uint64_t n = 0;
  for (const CatalogueRow& row : kCatalogue) {
    // n moves only for chosen rows, so items and confirm stay in step without gaps.
    if (!(flags & (1ull << row.bit))) continue;
    RuntimeUiItem& it = items[n];
    it.key = row.key;
    it.section = row.section;
    it.label = row.label;
    it.help = row.help;
    it.kind = row.kind;
    it.min = row.min;
    it.max = row.max;
    it.step = row.step;
    it.choice_labels = row.labels;
    it.choice_count = row.label_count;
    if (row.max_from == kMaxWindowScale) it.max = ws_max;
    if (row.max_from == kMaxResolutionScale) it.max = rs_max;
    if (row.max_from == kMaxStateSlot) it.max = slot_max;
    // Replaces the empty choice of the catalogue. max becomes the last position, not the largest
    // value: modes {0, 2} give max 1.
    if (row.bit == 2) {  // the view-mode choice
      it.choice_labels = view_labels;
      it.choice_values = view_values;
      it.choice_count = view_count;
      it.max = static_cast<int32_t>(view_count) - 1;
    }
    if (row.confirm && confirm) confirm[n] = row.confirm;
    ++n;
  }
  // Host items follow the catalogue rows. Only the structures are copied; their strings and choice
  // arrays must outlive the menu.
  for (uint64_t i = 0; i < host_count; ++i) items[n++] = d->host_items[i];
  if (d->layout && d->layout->section_name)
    for (uint64_t i = 0; i < n; ++i) items[i].section = d->layout->section_name(items[i].section);
  if (n == 0) {
    free_parts(items, confirm, view_labels, view_values);
    return nullptr;
  }

  // Zeroing also gives the starting state: closed, on the page list, page and row 0, no toast and
  // no notice.
  RuntimeUi* ui = static_cast<RuntimeUi*>(std::calloc(1, sizeof(RuntimeUi)));
  if (!ui) {
    free_parts(items, confirm, view_labels, view_values);
    return nullptr;
  }
  ui->title = d->title;
  ui->subtitle = d->subtitle;
  ui->items = items;
  ui->item_count = n;
  ui->user = d->user;
  ui->get = d->get;
  ui->set = d->set;
  ui->action = d->action;
  ui->filter = d->filter;
  ui->save = d->save;
  ui->notify = d->notify;
  ui->fetch_text = d->fetch_text;
  ui->reserved[0] = d->reserved_c;
  ui->reserved[1] = d->reserved_d;
  ui->reserved[2] = d->reserved_e;
  ui->platform = d->platform;
  // Bit 32 of the navigation flags becomes bit 0 here; the other bits are dropped.
  ui->flags = static_cast<uint32_t>(d->navigation_flags >> 32) & 1u;
  // Copied by value, though the page order it points to is not.
  if (d->layout) ui->layout = *d->layout;
  // Destroying frees item_storage and not items, so this copy has to keep the pointer that calloc
  // returned.
  ui->item_storage = items;
  ui->view_mode_labels = view_labels;
  ui->view_mode_values = view_values;
  ui->confirm_texts = confirm;
  ui->dim_level = 150.0f / 255.0f;
  ui->panel_opacity = 1.0f;
  // The arrays belong to ui by now, so destroy alone cleans up; calling free_parts as well would
  // free them twice.
  if (!runtime_ui_build_pages(ui)) {
    vantor_runtime_ui_destroy(ui);
    return nullptr;
  }
  return ui;
}

void vantor_runtime_ui_destroy(RuntimeUi* ui) {
  if (!ui) return;
  // The pages and arrays are reached through ui, so ui itself has to be freed last.
  runtime_ui_free_pages(ui);
  free_parts(ui->item_storage, ui->confirm_texts, ui->view_mode_labels, ui->view_mode_values);
  std::free(ui);
}

// ---------------------------------------------------------------------------
// Bridge

int runtime_ui_master_gain(int volume) {
  // Clamps first, so the gain lies between 0 and 256: 100 gives 256, 50 gives 128, and 5 gives 12
  // after rounding down.
  int v = volume < 0 ? 0 : volume > 100 ? 100 : volume;
  return v * 256 / 100;
}

int runtime_ui_quickstate_slot() { return s_quickstate_slot; }

// Returns 1 with the value stored, or 0 when there is none to show, which the menu draws as "?".
// Each read goes to the live setting, so changes made outside the menu show up on the next draw.
int runtime_ui_get(void* host_ptr, const RuntimeUiItem* item, int* value) {
  RuntimeUiHost* host = static_cast<RuntimeUiHost*>(host_ptr);
  if (!item || !item->key || !value) return 0;
  const AppConfig& c = g_app_config;
  if (key_is(item, "display.fullscreen")) {
    // The window's own mode: the row follows the fullscreen hotkeys and a
    // session's forced fullscreen.
    *value = host && host->window ? window_mode(host->window) : c.fullscreen;
  } else if (key_is(item, "display.window_scale")) {
    *value = c.window_scale;
  } else if (key_is(item, "graphics.linear_filter")) {
    *value = c.linear_filter;
  } else if (key_is(item, "audio.volume")) {
    *value = c.volume;
  } else if (key_is(item, "display.view_mode")) {
    *value = host ? host->view_mode : 0;
  } else if (key_is(item, "mods.widescreen.enabled")) {
    *value = video_enabled();
  } else if (key_is(item, "mods.widescreen.aspect")) {
    *value = c.custom_aspect;
  } else if (key_is(item, "video.presentation_rate")) {
    *value = c.presentation_rate == 120 ? 1 : c.presentation_rate == 144 ? 2 : c.presentation_rate == -1 ? 3 : 0;
  } else if (key_is(item, "audio.bypass_filter")) {
    *value = c.bypass_filter;
  } else if (key_is(item, "mods.diagnostics.enabled")) {
    *value = c.diagnostics;
  } else if (key_is(item, "states.slot")) {
    *value = s_quickstate_slot;
  } else if (key_is(item, "video.internal_resolution")) {
    *value = c.internal_scale == 2 ? 1 : c.internal_scale == 3 ? 2 : c.internal_scale == 4 ? 3 : 0;
  } else {
    // Catalogue keys without a branch above, such as "display.widescreen_hud", end up here too; a
    // game without the function has no value for them.
    const GameSpec* g = game();
    return g->options_runtime_get ? g->options_runtime_get(item->key, value) : 0;
  }
  return 1;
}

// Returns non-zero when the change is accepted. It changes the configuration in memory and applies
// it at once where possible; writing the file is left to runtime_ui_save.
int runtime_ui_set(void* host_ptr, const RuntimeUiItem* item, int value) {
  RuntimeUiHost* host = static_cast<RuntimeUiHost*>(host_ptr);
  if (!item || !item->key) return 0;
  AppConfig& c = g_app_config;
  if (key_is(item, "video.internal_resolution")) {
    if (value < 0 || value > 3) return 0;  // values index the scale table
    // The row's value is a position, not a factor: choosing 2 stores a scale of 3.
    c.internal_scale = kInternalScales[value];  // takes effect at the next launch
  } else if (key_is(item, "states.slot")) {
    if (value < 1 || value > 9) return 0;
    s_quickstate_slot = value;
  } else if (key_is(item, "audio.bypass_filter")) {
    // The setting is kept for the file, and the mixer is told separately so that the change is
    // heard now.
    c.bypass_filter = value != 0;
    mixer_set_filter_bypass(value != 0);
  } else if (key_is(item, "mods.diagnostics.enabled")) {
    c.diagnostics = value != 0;
  } else if (key_is(item, "video.presentation_rate")) {
    // This rate can be read through runtime_ui_get but is not changed from the menu.
    return 0;
  } else if (key_is(item, "mods.widescreen.enabled")) {
    c.custom_widescreen = value != 0;
    app_config_store_run_values(kRunOnlyCustomWidescreen);  // the user's choice now, not the run's
    // The aspect's name switches the renderer on, "off" switches it off.
    video_configure(c.custom_widescreen ? app_config_aspect_name(c.custom_aspect) : "off");
    // Ends the widening that the View mode row may have set up, so the two do not act together.
    widened_mode(0, 0);
  } else if (key_is(item, "mods.widescreen.aspect")) {
    if (value > 3) return 0;
    c.custom_aspect = value;
    app_config_store_run_values(kRunOnlyCustomAspect);
    // With widescreen off, the new aspect is only remembered; the renderer is told "off" again and
    // uses the choice once widescreen is turned on.
    video_configure(c.custom_widescreen ? app_config_aspect_name(c.custom_aspect) : "off");
    widened_mode(0, 0);
  } else if (std::strncmp(item->key, "mods.widescreen.", 16) == 0) {
    // Stops other widescreen keys from reaching the game's options. It must stay behind the two
    // exact keys, which share this prefix.
    return 0;
  } else if (key_is(item, "display.fullscreen")) {
    c.fullscreen = value;
    hotkeys_note_fullscreen_setting(value);
    if (host && host->window) {
      // The mode has to be read before the switch; afterwards nothing would tell whether the
      // window came from fullscreen.
      const int was = window_mode(host->window);
      SDL_SetWindowFullscreen(host->window, value == 2   ? SDL_WINDOW_FULLSCREEN
                                            : value == 1 ? SDL_WINDOW_FULLSCREEN_DESKTOP
                                                         : 0);
      // Only a real change from fullscreen to windowed restores the size; choosing Windowed again
      // leaves the window alone.
      if (was && !window_mode(host->window)) window_left_fullscreen(host->window);
    }
  } else if (key_is(item, "display.window_scale")) {
    // Stored before anything is applied, because apply_window_scale reads the scale from the
    // configuration.
    c.window_scale = value;
    if (host && host->window) {
      if (window_mode(host->window))
        s_scale_pending = 1;  // applied when the window leaves fullscreen
      else
        apply_window_scale(host->window);
    }
  } else if (key_is(item, "display.view_mode")) {
    if (host) host->view_mode = value;
    // Mode 2 widens with 0 cells and "fit", mode 1 widens with 8 cells and "off", and mode 0 turns
    // both off.
    if (value == 2) {
      widened_mode(1, 0);
      video_configure("fit");
    } else {
      widened_mode(value != 0, value == 1 ? 8 : 0);
      video_configure("off");
    }
  } else if (key_is(item, "graphics.linear_filter")) {
    c.linear_filter = value;
    // The host's video state has its own copy, which is set even when there is no texture yet.
    g_host_video.linear_filter = value;
    // The service hears of the new filter only after SDL has accepted it for the texture.
    if (host && host->texture &&
        SDL_SetTextureScaleMode(host->texture, value ? SDL_ScaleModeLinear : SDL_ScaleModeNearest) == 0 &&
        g_runtime_ui_services.texture_filtered)
      g_runtime_ui_services.texture_filtered(value != 0);
  } else if (key_is(item, "audio.volume")) {
    c.volume = value;
    app_config_store_run_values(kRunOnlyVolume);
    // The volume of 0 to 100 becomes a gain of up to 256 before the sound layer gets it.
    frame_sound_set_master_volume(runtime_ui_master_gain(value));
  } else {
    const GameSpec* g = game();
    return g->options_runtime_set ? g->options_runtime_set(item->key, value) : 0;
  }
  return 1;
}

// Returns non-zero when the action was carried out. Keys without a branch return 0 and leave the
// menu open.
int runtime_ui_action(void* host_ptr, const RuntimeUiItem* item) {
  RuntimeUiHost* host = static_cast<RuntimeUiHost*>(host_ptr);
  if (!item || !item->key) return 0;
  RuntimeUi* ui = host ? host->ui : nullptr;
  if (key_is(item, "system.resume")) {
    vantor_runtime_ui_close(ui);
    return 1;
  }
  if (key_is(item, "system.quit")) {
    vantor_runtime_ui_close(ui);
    // Quitting goes through SDL's event queue, so the event loop ends the program in its usual way
    // and this call still returns to the menu.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    return 1;
  }
  const bool save = key_is(item, "states.save");
  if (save || key_is(item, "states.load")) {
    char name[32];
    // Slot 3 uses "native_save_3.bin"; saving and loading build the same name.
    std::snprintf(name, sizeof name, "native_save_%d.bin", s_quickstate_slot);
    int result = save ? runner_save_state_file(name) : runner_load_state_file(name);
    // On failure the menu stays open; it closes only once the request has been accepted.
    if (result == 0) return 0;
    // A queued slot save gets its thumbnail when it lands, as from the slot keys.
    if (save && g_hotkey_services.slot_saved) g_hotkey_services.slot_saved(s_quickstate_slot);
    vantor_runtime_ui_close(ui);
    return result;
  }
  return 0;
}

// Writes all settings, not just one row's. Returns 1 on success; on failure it returns 0 and
// leaves the reason in s_save_error.
int runtime_ui_save_settings() {
  // Emptied first, so that an old reason does not outlive a successful write.
  s_save_error[0] = 0;
  char path[kRunnerPathSize];
  std::snprintf(path, sizeof path, "%s", exe_relative("settings.ini"));
  // An empty path means there is no place to write to, so the write is not tried.
  if (!path[0]) {
    std::snprintf(s_save_error, sizeof s_save_error, "settings.ini: the program's folder is not known");
  } else {
    if (runner_save_settings(path)) return 1;
    // A message from the configuration writer is the more exact one; without it the failure is put
    // down to the game's options, with the path.
    if (app_config_save_error()[0])
      std::snprintf(s_save_error, sizeof s_save_error, "%s", app_config_save_error());
    else
      std::snprintf(s_save_error, sizeof s_save_error, "%s: the game's options could not be written", path);
  }
  std::fputs("[NOTE] Could not save runtime settings.ini\n", stderr);
  return 0;
}

const char* runtime_ui_save_error() { return s_save_error; }

// Called after an accepted change; the answer picks the toast. A failed write does not take the
// change back, so it still holds in memory.
int runtime_ui_save(void* host_ptr, const RuntimeUiItem* item) {
  // Comes first, so that a change the file cannot hold neither causes a write nor reports "Saved".
  if (session_only(item)) return kRuntimeUiSessionOnly;
  RuntimeUiHost* host = static_cast<RuntimeUiHost*>(host_ptr);
  RuntimeUi* ui = host ? host->ui : nullptr;
  if (runtime_ui_save_settings()) {
    // A good write makes an earlier failure's notice out of date.
    clear_notice();
    return kRuntimeUiSaved;
  }
  // The menu says so too, with the file and the reason.
  if (ui) {
    char text[sizeof s_save_error + 16];
    std::snprintf(text, sizeof text, "Not saved to %s", s_save_error);
    std::snprintf(ui->notice_title, sizeof ui->notice_title, "%s", kNotSavedTitle);
    // The drawing code breaks lines only at line feeds, so a long path would otherwise be cut at
    // the edge of the box.
    wrap_notice(text, ui->notice_text, sizeof ui->notice_text);
    // Ownership is claimed only for the runner's own menu, because that is the one clear_notice
    // empties.
    s_notice_ours = ui == s_runtime_ui.ui;
  }
  return kRuntimeUiNotSaved;
}

void runtime_ui_fullscreen_changed(int mode) {
  // Done before the comparison below, since the window needs its size back even if the setting
  // already matches.
  if (mode == 0 && s_runtime_ui.window) window_left_fullscreen(s_runtime_ui.window);
  // Avoids a needless write when the setting already says so, for instance because the menu row
  // stored it first.
  if (g_app_config.fullscreen == mode) return;
  g_app_config.fullscreen = mode;
  runtime_ui_save_settings();
}

// ---------------------------------------------------------------------------
// Start-up

void runtime_ui_use_game(const GameSpec* spec) { s_game = spec; }

// Fills out with the runner's items followed by the game's and returns how many there are. The
// array must hold kRunnerMenuItemCount plus kGameMenuItemMax entries.
int runtime_ui_build_host_items(RuntimeUiItem* out) {
  int n = 0;
  for (const RuntimeUiItem& it : kRunnerItems) out[n++] = it;
  const GameSpec* g = game();
  if (g->options_runtime_items) {
    int count = 0;
    const RuntimeUiItem* items = g->options_runtime_items(&count);
    // A count outside 1 to kGameMenuItemMax drops the game's items altogether rather than taking
    // some of them, which keeps the copy within out.
    if (items && count >= 1 && count <= kGameMenuItemMax)
      for (int i = 0; i < count; ++i) out[n++] = items[i];
  }
  return n;
}

void runtime_ui_standard_desc(RuntimeUiHost* host, const RuntimeUiItem* items, int count, RuntimeUiStandardDesc* d) {
  *d = RuntimeUiStandardDesc{};
  const GameSpec* g = game();
  // The game's own title comes first, then the runner game's; with neither, null makes the menu
  // show "Settings".
  d->title = g->title ? g->title : (g_runner_game && g_runner_game->title ? g_runner_game->title : nullptr);
  d->subtitle = "Duravur runtime settings";
  // The callbacks get this pointer back and reach the window, the texture and the menu through it.
  d->user = host;
  d->get = runtime_ui_get;
  d->set = runtime_ui_set;
  d->action = runtime_ui_action;
  d->save = runtime_ui_save;
  d->notify = runtime_ui_notify;
  d->platform = "duravur";
  d->layout = g->runtime_layout;
  d->flags = kRunnerMenuFlags;
  d->view_flags = kRunnerMenuViewFlags;
  d->host_items = items;
  d->host_item_count = static_cast<uint64_t>(count);
}

// Returns the new menu, or null when it could not be created; the input hooks are then left unset.
RuntimeUi* runner_menu_init(SDL_Window* window, SDL_Renderer* renderer, SDL_Texture* texture) {
  // Frees the menu of an earlier call, so initialising twice does not leak it.
  runner_menu_shutdown();
  s_runtime_ui.window = window;
  s_runtime_ui.renderer = renderer;
  s_runtime_ui.texture = texture;
  // Starts the View mode row at Adaptive when the game's widescreen video is already on, otherwise
  // at Native.
  s_runtime_ui.view_mode = video_enabled() ? 2 : 0;
  s_scale_pending = 0;
  s_notice_ours = false;
  // The fullscreen hotkeys keep the Fullscreen setting in step.
  if (!g_hotkey_services.fullscreen_changed) g_hotkey_services.fullscreen_changed = runtime_ui_fullscreen_changed;
  // The creator copies these entries, but labels and other strings are still shared with their
  // source.
  int count = runtime_ui_build_host_items(s_host_items);
  RuntimeUiStandardDesc d;
  runtime_ui_standard_desc(&s_runtime_ui, s_host_items, count, &d);
  s_runtime_ui.ui = vantor_runtime_ui_create_standard(&d);
  // The hooks go in only with a menu behind them, so that the input layer does not believe in one
  // that is not there.
  if (s_runtime_ui.ui) {
    RunnerMenuHooks& h = g_runner_menu_hooks;
    h.is_open = hook_is_open;
    h.editing_text = hook_editing_text;
    h.open = hook_open;
    h.close = hook_close;
    h.handle_input = hook_handle_input;
    h.pad_accept = hook_pad_accept;
    h.pad_back = hook_pad_back;
  }
  return s_runtime_ui.ui;
}

void runner_menu_shutdown() {
  // Removes the handler only if it is the one set by runner_menu_init; another owner's stays.
  if (g_hotkey_services.fullscreen_changed == runtime_ui_fullscreen_changed)
    g_hotkey_services.fullscreen_changed = nullptr;
  // Detached before the menu is destroyed, so that no input is sent to freed memory.
  if (s_runtime_ui.ui) g_runner_menu_hooks = RunnerMenuHooks{};
  vantor_runtime_ui_destroy(s_runtime_ui.ui);
  // With the pointer null, a second shutdown does nothing harmful, and the hooks' null checks
  // work.
  s_runtime_ui.ui = nullptr;
}

RuntimeUiHost* runtime_ui_host() { return &s_runtime_ui; }
RuntimeUi* runtime_ui_menu() { return s_runtime_ui.ui; }

// ---------------------------------------------------------------------------
// Window helpers

void adaptive_window_size_for(int scale, int display_w, int display_h, int* width, int* height) {
  // 224 lines at 16:9 are 3584 / 9 pixels wide; adding 4 rounds to the nearest. Scale 3 gives
  // 10756 / 9 = 1195.
  int64_t w = (static_cast<int64_t>(scale) * 3584 + 4) / 9;
  int64_t h = 224 * static_cast<int64_t>(scale);
  // Without a known display, the 16:9 size stands.
  if (display_w > 0 && display_h > 0) {
    if (h > display_h) h = display_h;
    // Takes the display's own shape, rounded to the nearest pixel: a height of 672 on a 2560 by
    // 1080 display gives a width of 1593.
    w = (static_cast<int64_t>(display_w) * h + display_h / 2) / display_h;
    // The lower limit comes before the display's, so on a display narrower than 320 the display's
    // width wins.
    if (w < 320) w = 320;
    if (w > display_w) w = display_w;
  }
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
}

void adaptive_window_size(int scale, int* width, int* height) {
  // Stays 0 by 0 when no display reports a usable mode, which selects the plain 16:9 size.
  int dw = 0, dh = 0;
  const int displays = SDL_GetNumVideoDisplays();
  for (int i = 0; i < displays; ++i) {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(i, &mode) == 0 && mode.w > 0 && mode.h > 0) {
      dw = mode.w;
      dh = mode.h;
      // The first display with a valid mode decides, whichever one the window is on.
      break;
    }
  }
  adaptive_window_size_for(scale, dw, dh, width, height);
}

void runtime_ui_logical_size(int width, int height, int interlaced, int tv_mode, int* out_w, int* out_h) {
  *out_w = width;
  *out_h = interlaced && height > 240 && tv_mode ? (height + 1) / 2 : height;
}

void update_render_logical_size(SDL_Renderer* renderer) {
  // The size assumed when no screen service is set.
  int w = 320, h = 224, interlaced = 0, tv = 1;
  if (g_runtime_ui_services.screen) g_runtime_ui_services.screen(&w, &h, &interlaced, &tv);
  int lw = 0, lh = 0;
  runtime_ui_logical_size(w, h, interlaced, tv, &lw, &lh);
  // Skips the SDL call while neither the renderer nor the size has changed.
  if (renderer == s_logical_renderer && lw == s_logical_w && lh == s_logical_h) return;
  // The cache is updated only on success, so a failed call is tried again next time.
  if (renderer && SDL_RenderSetLogicalSize(renderer, lw, lh) == 0) {
    s_logical_renderer = renderer;
    s_logical_w = lw;
    s_logical_h = lh;
  }
}
