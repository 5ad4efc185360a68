// The in-game settings menu engine: a flat array of items, each naming its
// page by a path ("Page", "Page/Sub", ...), walked as a tree of pages with
// seven input codes. The menu stores no values: every read and change goes
// through the host's callbacks. Main thread only.
//
// This header depends on nothing but <cstdint>, so that the game layer can
// describe its own menu items (RuntimeUiItem, RuntimeLayout) with it.
#pragma once

#include <cstddef>
#include <cstdint>

// Item kinds.
enum : uint32_t {
  kRuntimeUiToggle = 0,
  kRuntimeUiRange = 1,
  kRuntimeUiChoice = 2,
  kRuntimeUiAction = 3,
  kRuntimeUiText = 4,
};

// Input codes of vantor_runtime_ui_handle_input.
enum : int {
  kRuntimeUiMenuKey = 0,  // open or close
  kRuntimeUiBack = 1,
  kRuntimeUiUp = 2,
  kRuntimeUiDown = 3,
  kRuntimeUiLeft = 4,
  kRuntimeUiRight = 5,
  kRuntimeUiAccept = 6,
};

// One menu entry. section: page path with "/" between levels; null or empty
// means "Settings"; a path starting with "/", containing "//" or ending in "/"
// hides the item.
struct RuntimeUiItem {
  const char* key;      // what the host's callbacks switch on
  const char* section;
  const char* label;
  const char* help;     // footer text while selected (null/empty: default)
  uint32_t kind;        // kRuntimeUi*
  int32_t min;
  int32_t max;
  int32_t step;         // ranges; below 1 counts as 1
  const char* const* choice_labels;
  uint64_t choice_count;         // 0: max - min + 1
  const int32_t* choice_values;  // null: choice i has value min + i
};
static_assert(sizeof(RuntimeUiItem) == 72);
static_assert(offsetof(RuntimeUiItem, kind) == 32);
static_assert(offsetof(RuntimeUiItem, choice_labels) == 48);

// Page mapping and order given by the game record.
struct RuntimeLayout {
  const char* (*section_name)(const char* section);  // applied to every section at creation; may be null
  const char* const* page_order;                      // names of the pages to put first, in order
  uint64_t page_order_count;
};
static_assert(sizeof(RuntimeLayout) == 24);

inline constexpr int kRuntimeUiPathMax = 191;
inline constexpr int kRuntimeUiDepthMax = 8;
inline constexpr int kRuntimeUiToastMax = 47;
inline constexpr int kRuntimeUiTextMax = 128;
inline constexpr int kRuntimeUiConfirmFrames = 180;
inline constexpr int kRuntimeUiToastFrames = 90;

struct RuntimeUi;

typedef int (*RuntimeUiGetFn)(void* user, const RuntimeUiItem* item, int* value);   // 0: no value now
typedef int (*RuntimeUiSetFn)(void* user, const RuntimeUiItem* item, int value);    // non-zero: accepted
typedef int (*RuntimeUiActionFn)(void* user, const RuntimeUiItem* item);            // non-zero: done
typedef int (*RuntimeUiFilterFn)(void* user, const RuntimeUiItem* item);            // non-zero: enabled
// What the host's save did with an accepted change: stored it, failed to
// store it (the host says why), or keeps it for this session only (nothing in
// the settings file holds it).
enum : int { kRuntimeUiNotSaved = 0, kRuntimeUiSaved = 1, kRuntimeUiSessionOnly = 2 };
typedef int (*RuntimeUiSaveFn)(void* user, const RuntimeUiItem* item);
typedef void (*RuntimeUiNotifyFn)(void* user, int open);
typedef int (*RuntimeUiFetchTextFn)(void* user, const RuntimeUiItem* item, char* buffer, size_t size);

struct RuntimeUi {
  const char* title;     // null: "Settings"
  const char* subtitle;
  RuntimeUiItem* items;
  uint64_t item_count;
  void* user;
  RuntimeUiGetFn get;
  RuntimeUiSetFn set;
  RuntimeUiActionFn action;
  RuntimeUiFilterFn filter;  // null: every item enabled
  RuntimeUiSaveFn save;      // after every accepted change; its answer picks the toast
  RuntimeUiNotifyFn notify;  // 1 on opening, 0 on closing
  RuntimeUiFetchTextFn fetch_text;
  void* reserved[4];         // passed through, never called
  const char* platform;      // colour theme
  uint32_t flags;            // bit 0: navigation skips rows the filter rejects
  uint32_t pad0_;
  RuntimeLayout layout;
  char** pages;              // top-level page names in display order
  uint64_t page_count;
  int32_t page;              // current (or highlighted) page
  int32_t row;               // current row inside the page
  int32_t open;
  int32_t in_page;           // 1 inside a page, 0 on the page list
  char path[kRuntimeUiPathMax + 1];  // sub-page path below the page
  int32_t depth;
  int32_t row_stack[kRuntimeUiDepthMax];
  int32_t toast_timer;       // drawn frames the toast still shows
  int32_t toast_age;
  char toast_text[kRuntimeUiToastMax + 1];  // "Saved", "Not saved", "Done" or a prompt
  RuntimeUiItem* item_storage;      // the arrays allocated at creation
  const char** view_mode_labels;
  int32_t* view_mode_values;
  const char** confirm_texts;       // one per item; null: no confirmation
  const RuntimeUiItem* pending_confirm;
  int32_t text_active;
  char text_buffer[kRuntimeUiTextMax];
  float dim_level;                  // 150/255 at creation
  float panel_opacity;              // 1.0 at creation
  char notice_title[96];
  char notice_text[324];
};
static_assert(offsetof(RuntimeUi, reserved) == 96);
static_assert(offsetof(RuntimeUi, layout) == 144);
static_assert(offsetof(RuntimeUi, path) == 200);
static_assert(offsetof(RuntimeUi, depth) == 392);
static_assert(offsetof(RuntimeUi, toast_timer) == 428);
static_assert(offsetof(RuntimeUi, item_storage) == 488);
static_assert(sizeof(RuntimeUi) == 1088);

// Feeds one key or button event. 0 when the event was not for the menu (the
// menu is closed and the event does not open it); otherwise non-zero.
int vantor_runtime_ui_handle_input(RuntimeUi* ui, int code, int pressed, int repeat);
// Changes or triggers the current row (direction -1/+1; accept 1 for the
// accept code).
void vantor_runtime_ui_adjust_current(RuntimeUi* ui, int direction, int accept, int repeat);
int vantor_runtime_ui_is_open(const RuntimeUi* ui);
void vantor_runtime_ui_close(RuntimeUi* ui);
// Opening as the menu key, Escape and the pad chord do it: row 0, path "",
// depth 0, page list; notify(1) only when the menu was closed.
void vantor_runtime_ui_open(RuntimeUi* ui);
// On the page list: enter the current page (when valid).
void vantor_runtime_ui_enter_page(RuntimeUi* ui);
// One level up: sub-page to its parent (row restored), page top to the page
// list, page list closes the menu.
void vantor_runtime_ui_back(RuntimeUi* ui);

// Puts row on the first selectable row of the current level.
void select_first_row(RuntimeUi* ui);
// The item of a row of the current level; for a sub-page row null and the
// name (cut to size - 1) in name_buffer, which is set to "" first when given.
const RuntimeUiItem* vantor_runtime_ui_page_entry(const RuntimeUi* ui, int row, char* name_buffer, size_t size);
// Walks the current level. index -1 (or past the end) only counts; otherwise
// the row's item goes to item_out or, for a sub-page row, its name (not
// terminated) and length to name_out/length_out. Returns the row count.
int page_walk(const RuntimeUi* ui, int index, const RuntimeUiItem** item_out, const char** name_out,
              size_t* length_out);

// The effective section of an item ("Settings" for null or empty) and
// whether a section is hidden (leading "/", "//" inside, trailing "/").
const char* runtime_ui_item_section(const RuntimeUiItem* item);
int runtime_ui_section_hidden(const char* section);

// Builds the page list from the items and applies the layout's page order.
// 1 on success; 0 on allocation failure (pages left empty).
int runtime_ui_build_pages(RuntimeUi* ui);
void runtime_ui_free_pages(RuntimeUi* ui);
