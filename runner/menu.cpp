// The in-game menu engine: page list, page walk and navigation.
#include "runner/menu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Runs a menu over a flat list of items whose section strings, such as "Video/Filter", act as
// paths. runtime_ui_build_pages makes a page of each distinct first component, and page_walk
// derives the rows of the current level afresh on each call, so no row list is kept that could go
// stale. vantor_runtime_ui_handle_input turns key codes into moves, and
// vantor_runtime_ui_adjust_current acts on the selected row through the callbacks. The fields
// page, in_page, path, row and depth together hold the position; pages have to be built before one
// can be entered.
const char kDefaultSection[] = "Settings";

// The sign is tested before the cast, which would turn -1 into a huge index. False also after
// runtime_ui_free_pages, which callers rely on before indexing pages.
bool page_valid(const RuntimeUi* ui) {
  return ui->page >= 0 && static_cast<uint64_t>(ui->page) < ui->page_count && ui->pages;
}

// Level path: the page name, then "/" and the sub-page path when non-empty.
// Returns its length, or -1 when it does not fit.
int level_path(const RuntimeUi* ui, char* out, size_t size) {
  // Page "Video" with path "Filter/CRT" gives "Video/Filter/CRT".
  int n = ui->path[0] ? std::snprintf(out, size, "%s/%s", ui->pages[ui->page], ui->path)
                      : std::snprintf(out, size, "%s", ui->pages[ui->page]);
  // A cut path could match the sections of another level, so page_walk shows no rows instead.
  if (n < 0 || static_cast<size_t>(n) >= size) return -1;
  return n;
}

// Compares the key text, not the pointers; a null key counts as an empty one.
bool same_key(const RuntimeUiItem* a, const RuntimeUiItem* b) {
  const char* ka = a->key ? a->key : "";
  const char* kb = b->key ? b->key : "";
  return std::strcmp(ka, kb) == 0;
}

bool item_enabled(const RuntimeUi* ui, const RuntimeUiItem* item) {
  return !ui->filter || ui->filter(ui->user, item);
}

// Empty text with 0 frames clears the toast.
void set_toast(RuntimeUi* ui, const char* text, int frames) {
  std::snprintf(ui->toast_text, sizeof ui->toast_text, "%s", text ? text : "");
  ui->toast_age = 0;
  ui->toast_timer = frames;
}

// name points into a section string and is not terminated at len. Depth and length are checked
// before anything changes, so a refused entry leaves the position intact. The row is pushed for
// leave_level to restore, and the first row is chosen last because that walks the new path.
void enter_subpage(RuntimeUi* ui, const char* name, size_t len) {
  if (ui->depth >= kRuntimeUiDepthMax) return;
  size_t cur = std::strlen(ui->path);
  size_t total = cur ? cur + 1 + len : len;
  if (total > static_cast<size_t>(kRuntimeUiPathMax)) return;
  ui->row_stack[ui->depth++] = ui->row;
  if (cur) ui->path[cur++] = '/';
  std::memcpy(ui->path + cur, name, len);
  ui->path[cur + len] = 0;
  select_first_row(ui);
}

// Goes up one step: a sub-page returns to its parent and the row that opened it ("Filter/CRT"
// becomes "Filter", then ""), a page returns to the page list, and the page list closes the menu.
void leave_level(RuntimeUi* ui) {
  if (ui->in_page && ui->path[0]) {
    char* slash = std::strrchr(ui->path, '/');
    if (slash)
      *slash = 0;
    else
      ui->path[0] = 0;
    if (ui->depth > 0)
      ui->row = ui->row_stack[--ui->depth];
    else
      ui->row = 0;
  } else if (ui->in_page) {
    ui->in_page = 0;
    ui->row = 0;
    ui->depth = 0;
  } else {
    vantor_runtime_ui_close(ui);
  }
}

}  // namespace

// Page building and row walking both read sections through here, so an item without one lands on
// the same "Settings" page in both.
const char* runtime_ui_item_section(const RuntimeUiItem* item) {
  return item->section && item->section[0] ? item->section : kDefaultSection;
}

// A leading, trailing or doubled slash means an empty path component, and page_walk skips such
// items. An empty section is not hidden, since it stands for the default.
int runtime_ui_section_hidden(const char* section) {
  if (!section || !section[0]) return 0;
  size_t n = std::strlen(section);
  return section[0] == '/' || section[n - 1] == '/' || std::strstr(section, "//") != nullptr;
}

// Returns index + 1 when the row is found, otherwise the number of rows, so a row exists exactly
// when the result is greater than index; -1 just counts. A sub-page row gives a null item and a
// name that points into the section string, valid for *length_out characters only. The outputs are
// left alone when the row is not found.
int page_walk(const RuntimeUi* ui, int index, const RuntimeUiItem** item_out, const char** name_out,
              size_t* length_out) {
  if (!ui || !page_valid(ui)) return 0;
  char level[kRuntimeUiPathMax + 1 + 256];
  int plen = level_path(ui, level, sizeof level);
  if (plen < 0) return 0;
  int rows = 0;
  for (uint64_t i = 0; i < ui->item_count; ++i) {
    const RuntimeUiItem* item = &ui->items[i];
    const char* sec = runtime_ui_item_section(item);
    if (runtime_ui_section_hidden(sec)) continue;
    if (std::strncmp(sec, level, plen) != 0) continue;
    const char* rest = sec + plen;
    if (*rest == 0) {
      if (rows == index) {
        if (item_out) *item_out = item;
        return rows + 1;
      }
      ++rows;
      continue;
    }
    // The prefix test alone would let "Videos" through on page "Video"; the character after the
    // prefix has to be a slash with a name behind it.
    if (*rest != '/' || rest[1] == 0) continue;
    const char* comp = rest + 1;
    size_t clen = std::strcspn(comp, "/");
    // Shown once, where the first item producing it stands.
    bool seen = false;
    // Looks back over earlier items instead of keeping a list of names: on page "Video",
    // "Video/Filter/CRT" and "Video/Filter" give a single row "Filter".
    for (uint64_t j = 0; j < i && !seen; ++j) {
      const char* s2 = runtime_ui_item_section(&ui->items[j]);
      if (runtime_ui_section_hidden(s2) || std::strncmp(s2, level, plen) != 0) continue;
      const char* r2 = s2 + plen;
      if (*r2 != '/' || r2[1] == 0) continue;
      const char* c2 = r2 + 1;
      size_t l2 = std::strcspn(c2, "/");
      seen = l2 == clen && std::memcmp(c2, comp, clen) == 0;
    }
    if (seen) continue;
    if (rows == index) {
      if (item_out) *item_out = nullptr;
      if (name_out) *name_out = comp;
      if (length_out) *length_out = clen;
      return rows + 1;
    }
    ++rows;
  }
  return rows;
}

// Null has two meanings, told apart by name_buffer: a sub-page row puts its name there, cut to
// fit, while a row that does not exist leaves it empty.
const RuntimeUiItem* vantor_runtime_ui_page_entry(const RuntimeUi* ui, int row, char* name_buffer, size_t size) {
  if (name_buffer && size) name_buffer[0] = 0;
  if (!ui || !page_valid(ui) || row < 0) return nullptr;
  const RuntimeUiItem* item = nullptr;
  const char* name = nullptr;
  size_t len = 0;
  int n = page_walk(ui, row, &item, &name, &len);
  if (row >= n) return nullptr;
  if (item) return item;
  if (name_buffer && size) {
    size_t k = len < size - 1 ? len : size - 1;
    std::memcpy(name_buffer, name, k);
    name_buffer[k] = 0;
  }
  return nullptr;
}

// With bit 0 of flags set, disabled items are passed over; sub-page rows can be selected
// regardless. If no row qualifies, row stays 0.
void select_first_row(RuntimeUi* ui) {
  if (!ui) return;
  ui->row = 0;
  if (!page_valid(ui)) return;
  int n = page_walk(ui, -1, nullptr, nullptr, nullptr);
  for (int r = 0; r < n; ++r) {
    const RuntimeUiItem* item = nullptr;
    page_walk(ui, r, &item, nullptr, nullptr);
    if (!item || !(ui->flags & 1u) || item_enabled(ui, item)) {
      ui->row = r;
      return;
    }
  }
}

int vantor_runtime_ui_is_open(const RuntimeUi* ui) { return ui && ui->open ? 1 : 0; }

// On a menu already open this returns to the page list without a second notify call. The selected
// page is kept.
void vantor_runtime_ui_open(RuntimeUi* ui) {
  if (!ui) return;
  bool was_open = ui->open != 0;
  ui->row = 0;
  ui->path[0] = 0;
  ui->depth = 0;
  ui->in_page = 0;
  ui->open = 1;
  if (!was_open && ui->notify) ui->notify(ui->user, 1);
}

void vantor_runtime_ui_close(RuntimeUi* ui) {
  if (!ui) return;
  ui->text_active = 0;
  // A question still waiting for its second press is dropped with its toast, so that reopening the
  // menu cannot confirm it.
  if (ui->pending_confirm) {
    ui->toast_text[0] = 0;
    ui->toast_timer = 0;
    ui->toast_age = 0;
    ui->pending_confirm = nullptr;
  }
  if (ui->open) {
    ui->open = 0;
    ui->in_page = 0;
    ui->path[0] = 0;
    ui->depth = 0;
    // Called after the state is cleared, so a callback that queries the menu sees it closed.
    if (ui->notify) ui->notify(ui->user, 0);
  }
}

void vantor_runtime_ui_enter_page(RuntimeUi* ui) {
  if (!ui || !page_valid(ui)) return;
  ui->in_page = 1;
  ui->path[0] = 0;
  ui->depth = 0;
  select_first_row(ui);
}

void vantor_runtime_ui_back(RuntimeUi* ui) {
  if (ui) leave_level(ui);
}

// accept is 1 for the accept key and 0 for left and right; repeat marks a held key. Sub-pages,
// actions and text fields react only to a fresh accept, while choices and numbers also follow
// direction and repeats.
void vantor_runtime_ui_adjust_current(RuntimeUi* ui, int direction, int accept, int repeat) {
  if (!ui || !page_valid(ui)) return;
  const RuntimeUiItem* item = nullptr;
  const char* name = nullptr;
  size_t len = 0;
  int n = page_walk(ui, ui->row, &item, &name, &len);
  if (ui->row < 0 || ui->row >= n) return;

  if (!item) {
    if (accept && !repeat) enter_subpage(ui, name, len);
    return;
  }
  if (!item_enabled(ui, item)) return;

  if (item->kind == kRuntimeUiAction) {
    if (!accept || repeat || !ui->action) return;
    // The position in items selects the matching entry of confirm_texts, so the two arrays have to
    // run in parallel.
    uint64_t index = static_cast<uint64_t>(item - ui->items);
    const char* confirm = ui->confirm_texts && index < ui->item_count ? ui->confirm_texts[index] : nullptr;
    if (confirm) {
      // The action runs on the second accept of the same key while the toast is still up. After
      // the toast runs out, or on another item, the question is put again.
      if (ui->pending_confirm && same_key(ui->pending_confirm, item) && ui->toast_timer != 0) {
        ui->pending_confirm = nullptr;
      } else {
        set_toast(ui, confirm, confirm[0] ? kRuntimeUiConfirmFrames : 0);
        ui->pending_confirm = item;
        return;
      }
    }
    if (ui->action(ui->user, item)) {
      set_toast(ui, "Done", kRuntimeUiToastFrames);
      ui->pending_confirm = nullptr;
    }
    return;
  }

  if (item->kind == kRuntimeUiText) {
    if (!accept || repeat) return;
    ui->text_buffer[0] = 0;
    if (ui->fetch_text && !ui->fetch_text(ui->user, item, ui->text_buffer, sizeof ui->text_buffer))
      ui->text_buffer[0] = 0;
    // Guarantees a terminator whatever the callback wrote.
    ui->text_buffer[kRuntimeUiTextMax - 1] = 0;
    ui->text_active = 1;
    return;
  }

  if (!ui->set || !ui->get) return;
  int v = 0;
  if (!ui->get(ui->user, item, &v)) return;
  int dir = direction < 0 ? -1 : 1;
  int64_t next = v;
  if (item->kind == kRuntimeUiToggle) {
    // A held key would otherwise flip the value back and forth.
    if (repeat) return;
    next = v == 0 ? 1 : 0;
  } else if (item->kind == kRuntimeUiChoice) {
    // Without an explicit count the choices are the integers min..max. The 64-bit arithmetic keeps
    // a wide range from overflowing int.
    int64_t count = item->choice_count ? static_cast<int64_t>(item->choice_count)
                                       : static_cast<int64_t>(item->max) - item->min + 1;
    // A count of 0 would divide by zero in the wrap below.
    if (count < 1) return;
    if (item->choice_values) {
      int64_t at = 0;
      for (int64_t i = 0; i < count; ++i)
        if (item->choice_values[i] == v) {
          at = i;
          break;
        }
      // Adding count before the second % keeps the index positive: with 3 choices, left from 0
      // gives (-1 + 3) % 3 = 2. A current value not in the list is treated as index 0.
      next = item->choice_values[((at + dir) % count + count) % count];
    } else {
      // With min 2 and max 5, right from 5 gives (5 - 2 + 1) % 4 = 0, back to 2.
      next = item->min + (((static_cast<int64_t>(v) - item->min + dir) % count + count) % count);
    }
  } else {
    int step = item->step < 1 ? 1 : item->step;
    next = static_cast<int64_t>(v) + dir * static_cast<int64_t>(step);
    // Numbers stop at the ends instead of wrapping: with max 10 and step 4, 9 goes to 13 and is
    // held at 10.
    if (next < item->min) next = item->min;
    if (next > item->max) next = item->max;
  }
  // At a limit nothing is set or saved and the toast stays as it is.
  if (next == v) return;
  if (!ui->set(ui->user, item, static_cast<int>(next))) return;
  ui->pending_confirm = nullptr;
  // The toast tells what became of the change: "Saved" only once it is
  // stored; a change kept for the session clears an earlier toast.
  const int saved = ui->save ? ui->save(ui->user, item) : kRuntimeUiSessionOnly;
  if (saved == kRuntimeUiSaved)
    set_toast(ui, "Saved", kRuntimeUiToastFrames);
  else if (saved == kRuntimeUiSessionOnly)
    set_toast(ui, "", 0);
  else
    set_toast(ui, "Not saved", kRuntimeUiToastFrames);
}

// Nonzero means the menu took the key. While closed it takes only a fresh press of the menu key;
// while open it takes everything, releases included.
int vantor_runtime_ui_handle_input(RuntimeUi* ui, int code, int pressed, int repeat) {
  if (!ui) return 0;
  if (!ui->open) {
    if (code == kRuntimeUiMenuKey && pressed == 1 && !repeat) {
      vantor_runtime_ui_open(ui);
      return 1;
    }
    return 0;
  }
  if (!pressed) return 1;

  switch (code) {
    case kRuntimeUiAccept:
      if (ui->in_page) {
        vantor_runtime_ui_adjust_current(ui, +1, 1, repeat);
      } else if (!repeat && page_valid(ui)) {
        vantor_runtime_ui_enter_page(ui);
      }
      break;
    case kRuntimeUiBack:
      if (!repeat) leave_level(ui);
      break;
    case kRuntimeUiUp:
    case kRuntimeUiDown: {
      int dir = code == kRuntimeUiUp ? -1 : 1;
      if (!ui->in_page) {
        int64_t count = static_cast<int64_t>(ui->page_count);
        if (count < 1) {
          ui->page = 0;
        } else {
          // Wraps both ways: up from page 0 of 5 gives (-1 + 5) % 5 = 4.
          ui->page = static_cast<int32_t>(((static_cast<int64_t>(ui->page) + dir) % count + count) % count);
        }
        break;
      }
      if (!page_valid(ui)) break;
      int n = page_walk(ui, -1, nullptr, nullptr, nullptr);
      if (n < 1) break;
      int r = ui->row;
      // At most n steps, so the search ends even when every row is disabled; row then stays where
      // it was.
      for (int tries = 0; tries < n; ++tries) {
        r = ((r + dir) % n + n) % n;
        if (!(ui->flags & 1u)) {
          ui->row = r;
          break;
        }
        const RuntimeUiItem* item = nullptr;
        page_walk(ui, r, &item, nullptr, nullptr);
        if (!item || item_enabled(ui, item)) {
          ui->row = r;
          break;
        }
      }
      break;
    }
    case kRuntimeUiMenuKey:
      if (!repeat) vantor_runtime_ui_close(ui);
      break;
    default:  // left, right and anything above the accept code
      if (ui->in_page) vantor_runtime_ui_adjust_current(ui, code == kRuntimeUiLeft ? -1 : +1, 0, repeat);
      break;
  }
  return pressed;
}

void runtime_ui_free_pages(RuntimeUi* ui) {
  if (!ui) return;
  if (ui->pages) {
    for (uint64_t i = 0; i < ui->page_count; ++i) std::free(ui->pages[i]);
    std::free(ui->pages);
  }
  ui->pages = nullptr;
  ui->page_count = 0;
}

// The old pages are freed first, so after a failed allocation there are none and page_valid turns
// the other calls away. An empty item list counts as success with no pages.
int runtime_ui_build_pages(RuntimeUi* ui) {
  if (!ui) return 0;
  runtime_ui_free_pages(ui);
  if (!ui->item_count) return 1;
  // One slot per item is enough, since an item adds at most one page.
  char** pages = static_cast<char**>(std::calloc(ui->item_count, sizeof(char*)));
  if (!pages) return 0;
  uint64_t count = 0;
  for (uint64_t i = 0; i < ui->item_count; ++i) {
    const char* sec = runtime_ui_item_section(&ui->items[i]);
    size_t len = std::strcspn(sec, "/");
    bool seen = false;
    for (uint64_t p = 0; p < count && !seen; ++p)
      seen = std::strlen(pages[p]) == len && std::memcmp(pages[p], sec, len) == 0;
    if (seen) continue;
    char* name = static_cast<char*>(std::malloc(len + 1));
    if (!name) {
      for (uint64_t p = 0; p < count; ++p) std::free(pages[p]);
      std::free(pages);
      return 0;
    }
    std::memcpy(name, sec, len);
    name[len] = 0;
    pages[count++] = name;
  }
  // The layout's order: each listed name moves its first unplaced page to the
  // next front position; unnamed pages keep their order behind.
  uint64_t placed = 0;
  // Pages A, B, C with the order C, B become C, A, B and then C, B, A. Names without a page are
  // passed over, and the search starts at placed so that a page already positioned is not moved
  // again.
  for (uint64_t k = 0; ui->layout.page_order && k < ui->layout.page_order_count; ++k) {
    const char* want = ui->layout.page_order[k] ? ui->layout.page_order[k] : "";
    for (uint64_t j = placed; j < count; ++j) {
      if (std::strcmp(pages[j], want) != 0) continue;
      char* moving = pages[j];
      for (uint64_t m = j; m > placed; --m) pages[m] = pages[m - 1];
      pages[placed++] = moving;
      break;
    }
  }
  // From here ui owns the array and each name in it; runtime_ui_free_pages releases both.
  ui->pages = pages;
  ui->page_count = count;
  return 1;
}
