// In-game menu engine: the page list and its order, the page walk, navigation,
// value changes, confirmations, sub-page limits and the filter.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "runner/menu.h"
#include "runner/menu_draw.h"

namespace {

// A host whose values live in a map; counts its callbacks.
struct FakeHost {
  // What get reads and set writes. A key that is absent makes get fail, which tests use to stand
  // for an item without a value.
  std::map<std::string, int> values;
  // Only the presence of a key counts; the number stored with it is ignored.
  std::map<std::string, int> refuse;  // keys whose set is refused
  std::vector<std::string> actions;
  std::vector<int> notices;
  // Consulted by fake_filter only, and so without effect until a test installs that filter.
  std::vector<std::string> disabled;
  int saves = 0;
  int save_answer = kRuntimeUiSaved;  // what the save callback answers
  int action_result = 1;
};

// A null key is looked up as the empty string. On a miss the result is 0 and *value is left
// untouched.
int fake_get(void* user, const RuntimeUiItem* item, int* value) {
  auto* h = static_cast<FakeHost*>(user);
  auto it = h->values.find(item->key ? item->key : "");
  if (it == h->values.end()) return 0;
  *value = it->second;
  return 1;
}
int fake_set(void* user, const RuntimeUiItem* item, int value) {
  auto* h = static_cast<FakeHost*>(user);
  // Refuses before writing, so a test can tell a refused change from an applied one by the stored
  // value.
  if (h->refuse.count(item->key)) return 0;
  h->values[item->key] = value;
  return 1;
}
int fake_action(void* user, const RuntimeUiItem* item) {
  auto* h = static_cast<FakeHost*>(user);
  // Recorded before the result is returned, so an action that reports failure still counts as
  // called.
  h->actions.push_back(item->key ? item->key : "");
  return h->action_result;
}
int fake_filter(void* user, const RuntimeUiItem* item) {
  auto* h = static_cast<FakeHost*>(user);
  for (auto& k : h->disabled)
    if (k == item->key) return 0;
  return 1;
}
int fake_save(void* user, const RuntimeUiItem*) {
  auto* h = static_cast<FakeHost*>(user);
  // Counts each call whatever the answer, which lets tests separate "save was not called" from
  // "save did not store".
  ++h->saves;
  return h->save_answer;
}
// Appends 1 for an opening and 0 for a closing, so the list keeps the order of the events.
void fake_notify(void* user, int open) { static_cast<FakeHost*>(user)->notices.push_back(open); }
int fake_fetch(void*, const RuntimeUiItem*, char* buffer, size_t size) {
  std::snprintf(buffer, size, "hello");
  return 1;
}

// The key also serves as the label. The strings are kept as pointers and must outlive the item.
RuntimeUiItem item(const char* key, const char* section, uint32_t kind = kRuntimeUiToggle, int min = 0, int max = 1,
                   int step = 1) {
  RuntimeUiItem it{};
  it.key = key;
  it.section = section;
  it.label = key;
  it.kind = kind;
  it.min = min;
  it.max = max;
  it.step = step;
  return it;
}

// A menu over a list of items with the fake host's callbacks.
struct Menu {
  // ui keeps pointers into items, confirms, order_ and host. A Menu must therefore stay where it
  // was built, and items and confirms must not be resized afterwards; changing an entry of
  // confirms in place is fine.
  std::vector<RuntimeUiItem> items;
  std::vector<const char*> confirms;
  RuntimeUi ui{};
  FakeHost host;

  explicit Menu(std::vector<RuntimeUiItem> list, std::vector<const char*> order = {}) : items(std::move(list)) {
    order_ = std::move(order);
    // Runs parallel to items: entry i is the confirmation text of item i, and null means the
    // action runs at once.
    confirms.assign(items.size(), nullptr);
    ui.items = items.data();
    ui.item_count = items.size();
    ui.user = &host;
    ui.get = fake_get;
    ui.set = fake_set;
    ui.action = fake_action;
    ui.save = fake_save;
    ui.notify = fake_notify;
    ui.fetch_text = fake_fetch;
    ui.confirm_texts = confirms.data();
    // An empty order list is passed as null with a count of 0, so the pages keep the order in
    // which the items name them.
    ui.layout.page_order = order_.empty() ? nullptr : order_.data();
    ui.layout.page_order_count = order_.size();
    ui.dim_level = 150.0f / 255.0f;
    ui.panel_opacity = 1.0f;
    // Needs the items and the layout in place, as both shape the page list.
    EXPECT_EQ(runtime_ui_build_pages(&ui), 1);
  }
  ~Menu() { runtime_ui_free_pages(&ui); }

  std::vector<std::string> pages() const {
    std::vector<std::string> out;
    for (uint64_t i = 0; i < ui.page_count; ++i) out.push_back(ui.pages[i]);
    return out;
  }
  // Rows of the current level: "key" for an item row, "<name>" for a sub-page.
  std::vector<std::string> rows() const {
    std::vector<std::string> out;
    // With row -1 and no output pointers, page_walk only counts the rows of the current level.
    int n = page_walk(&ui, -1, nullptr, nullptr, nullptr);
    for (int r = 0; r < n; ++r) {
      char name[64];
      // Returns the item for an item row. For a sub-page row it returns null and puts the
      // sub-page's name in the buffer, so the null is what tells the two apart.
      const RuntimeUiItem* it = vantor_runtime_ui_page_entry(&ui, r, name, sizeof name);
      out.push_back(it ? std::string(it->key) : "<" + std::string(name) + ">");
    }
    return out;
  }
  int page_index(const char* name) const {
    for (uint64_t i = 0; i < ui.page_count; ++i)
      if (std::strcmp(ui.pages[i], name) == 0) return static_cast<int>(i);
    // No such page. PageWalk checks for this before using the index.
    return -1;
  }
  // Open, go to a page and enter it.
  void enter(const char* page) {
    // The menu key toggles, so the menu must be closed when enter is called; on an open menu this
    // press would close it. The page is chosen after opening and before the accept that goes into
    // it.
    vantor_runtime_ui_handle_input(&ui, kRuntimeUiMenuKey, 1, 0);
    ui.page = page_index(page);
    vantor_runtime_ui_handle_input(&ui, kRuntimeUiAccept, 1, 0);
  }
  // Sends a press, not a release; a nonzero repeat marks it as a held key.
  int key(int code, int repeat = 0) { return vantor_runtime_ui_handle_input(&ui, code, 1, repeat); }

 private:
  std::vector<const char*> order_;
};

using Rows = std::vector<std::string>;

// ---------------------------------------------------------------------------
// Page walk

struct WalkCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> items;  // key, section
  const char* page;
  const char* path;  // "" for the page's top
  Rows expected;
};

// Each case sets page and path directly and lists the rows expected at that level, so a failure
// points at the walk and not at navigation.
class PageWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(PageWalk, RowsOfTheLevel) {
  const WalkCase& c = GetParam();
  std::vector<RuntimeUiItem> list;
  for (auto& [k, s] : c.items) list.push_back(item(k, s));
  Menu m(list);
  m.ui.page = m.page_index(c.page);
  ASSERT_GE(m.ui.page, 0) << c.page;
  m.ui.in_page = 1;
  // The path is relative to the page: "B" on page A stands for the section A/B.
  std::snprintf(m.ui.path, sizeof m.ui.path, "%s", c.path);
  EXPECT_EQ(m.rows(), c.expected);
}

// A sub-page gets one row, at the place of the first item inside it: a, b in Advanced, c, d in
// Advanced gives a, <Advanced>, c. Deeper sections show only their next component, so A/B/Deep
// seen from A/B is <Deep>. A section with an empty component, from a leading, doubled or trailing
// slash, shows nowhere. Names match by whole component, so Displays is not part of Display.
INSTANTIATE_TEST_SUITE_P(
    Menu, PageWalk,
    ::testing::Values(
        WalkCase{"SubPageWhereFirstItemStands",
                 {{"a", "Display"}, {"b", "Display/Advanced"}, {"c", "Display"}, {"d", "Display/Advanced"}},
                 "Display",
                 "",
                 {"a", "<Advanced>", "c"}},
        WalkCase{"EachSubPageOnce", {{"x", "A/B"}, {"y", "A/B"}, {"z", "A/C"}}, "A", "", {"<B>", "<C>"}},
        WalkCase{"InsideSubPage", {{"x", "A/B"}, {"y", "A/B/Deep"}, {"z", "A/C"}}, "A", "B", {"x", "<Deep>"}},
        WalkCase{"MalformedHidden",
                 {{"ok", "A"}, {"lead", "/A"}, {"double", "A//B"}, {"trail", "A/"}, {"trail2", "A/B/"}},
                 "A",
                 "",
                 {"ok"}},
        WalkCase{"NullAndEmptySectionOnSettings", {{"n", nullptr}, {"e", ""}, {"s", "Settings"}}, "Settings", "",
                 {"n", "e", "s"}},
        WalkCase{"PrefixIsNotAPage", {{"d", "Display"}, {"ds", "Displays"}, {"dx", "Display/X"}}, "Display", "",
                 {"d", "<X>"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MenuPages, OrderListMovesNamedPagesToTheFront) {
  struct Case {
    std::vector<const char*> sections;
    std::vector<const char*> order;
    std::vector<std::string> expected;
  };
  // A page is named by the first component of a section and listed once, at its first appearance:
  // B, A/x, C, A gives B, A, C. Names in the order list that no item uses, such as AUDIO in the
  // first case, add no page; pages the list doesn't name follow in their old order. A null section
  // becomes Settings before the order is applied.
  const Case cases[] = {
      {{"MODS", "VIDEO", "Extra"}, {"VIDEO", "AUDIO", "SYSTEM", "MODS", "SAVE STATES"}, {"VIDEO", "MODS", "Extra"}},
      {{"B", "A/x", "C", "A"}, {}, {"B", "A", "C"}},
      {{"Z", "Y", "X"}, {"X"}, {"X", "Z", "Y"}},
      // A null name in the order list matches an empty page name.
      {{"Q", "/hidden"}, {nullptr}, {"", "Q"}},
      {{nullptr, "Other"}, {"Other"}, {"Other", "Settings"}},
  };
  for (const Case& c : cases) {
    std::vector<RuntimeUiItem> list;
    for (const char* s : c.sections) list.push_back(item("k", s));
    Menu m(list, c.order);
    EXPECT_EQ(m.pages(), c.expected);
  }
}

TEST(MenuPages, InvalidPageHasNoRowsAndAcceptDoesNothing) {
  Menu m({item("a", "A")});
  m.key(kRuntimeUiMenuKey);
  // There is one page, so index 5 is out of range. The walk must report zero rows rather than read
  // past the page list.
  m.ui.page = 5;
  EXPECT_EQ(page_walk(&m.ui, -1, nullptr, nullptr, nullptr), 0);
  // The event is still swallowed because the menu is open; it just doesn't enter a page.
  EXPECT_EQ(m.key(kRuntimeUiAccept), 1);
  EXPECT_EQ(m.ui.in_page, 0);
  EXPECT_EQ(vantor_runtime_ui_page_entry(&m.ui, 0, nullptr, 0), nullptr);
}

TEST(MenuPages, PageEntryCutsTheNameToTheBuffer) {
  Menu m({item("a", "P/LongName")});
  m.ui.in_page = 1;
  // Filled beforehand so that the empty string expected at the end can only come from the call.
  // Five bytes hold four characters and the terminator, hence "Long".
  char buf[5] = "zzzz";
  EXPECT_EQ(vantor_runtime_ui_page_entry(&m.ui, 0, buf, sizeof buf), nullptr);
  EXPECT_STREQ(buf, "Long");
  // Row 1 doesn't exist. The result is null, as for a sub-page row, so the empty name is the only
  // sign that there is no row.
  EXPECT_EQ(vantor_runtime_ui_page_entry(&m.ui, 1, buf, sizeof buf), nullptr);
  EXPECT_STREQ(buf, "");
}

// ---------------------------------------------------------------------------
// Navigation

TEST(MenuNavigation, OpenCloseAndSwallowedEvents) {
  Menu m({item("a", "A"), item("b", "B")});
  // Closed: only a fresh menu-key press opens it.
  EXPECT_EQ(m.key(kRuntimeUiDown), 0);
  // A return of 0 means the menu did not take the event; 1 means it did.
  EXPECT_EQ(vantor_runtime_ui_handle_input(&m.ui, kRuntimeUiMenuKey, 0, 0), 0);
  // A held menu key must not open the menu. The matching check further down shows that it doesn't
  // close it either, so holding the key can't make it flicker.
  EXPECT_EQ(m.key(kRuntimeUiMenuKey, 1), 0);
  EXPECT_EQ(m.key(kRuntimeUiMenuKey), 1);
  EXPECT_EQ(vantor_runtime_ui_is_open(&m.ui), 1);
  EXPECT_EQ(m.host.notices, std::vector<int>{1});
  // A release while open is swallowed.
  EXPECT_EQ(vantor_runtime_ui_handle_input(&m.ui, kRuntimeUiDown, 0, 0), 1);
  // The release of Down was taken but moved nothing.
  EXPECT_EQ(m.ui.page, 0);
  // Menu key repeat does not close; a fresh one does.
  m.key(kRuntimeUiMenuKey, 1);
  EXPECT_EQ(m.ui.open, 1);
  m.key(kRuntimeUiMenuKey);
  EXPECT_EQ(m.ui.open, 0);
  // One notice per real change of state: the ignored repeat added none.
  EXPECT_EQ(m.host.notices, (std::vector<int>{1, 0}));
  // Back on the page list closes.
  m.key(kRuntimeUiMenuKey);
  m.key(kRuntimeUiBack);
  EXPECT_EQ(m.ui.open, 0);
  // The query, the input handler and close all have to accept a null menu.
  EXPECT_EQ(vantor_runtime_ui_is_open(nullptr), 0);
  EXPECT_EQ(vantor_runtime_ui_handle_input(nullptr, kRuntimeUiMenuKey, 1, 0), 0);
  vantor_runtime_ui_close(nullptr);
}

TEST(MenuNavigation, WrapOnPagesAndRows) {
  Menu m({item("a", "A"), item("b", "A"), item("c", "A"), item("x", "B"), item("y", "C")});
  m.key(kRuntimeUiMenuKey);
  // From page 0 of three, Up wraps to index 2, and Down from there returns to 0. Rows wrap the
  // same way below.
  m.key(kRuntimeUiUp);
  EXPECT_EQ(m.ui.page, 2);
  m.key(kRuntimeUiDown);
  EXPECT_EQ(m.ui.page, 0);
  m.key(kRuntimeUiAccept);
  EXPECT_EQ(m.ui.in_page, 1);
  m.key(kRuntimeUiUp);
  EXPECT_EQ(m.ui.row, 2);
  m.key(kRuntimeUiDown);
  EXPECT_EQ(m.ui.row, 0);
  // Back to the page list resets the row; the page index survives closing.
  m.key(kRuntimeUiDown);
  m.key(kRuntimeUiBack);
  EXPECT_EQ(m.ui.in_page, 0);
  EXPECT_EQ(m.ui.row, 0);
  // Moves to page B, and the next two presses close and reopen the menu.
  m.key(kRuntimeUiDown);
  m.key(kRuntimeUiMenuKey);
  m.key(kRuntimeUiMenuKey);
  EXPECT_EQ(m.ui.page, 1);
}

TEST(MenuNavigation, NoPagesKeepsPageZero) {
  // No items, pages or callbacks at all. Wrapping an index by a page count of zero would divide by
  // zero, so moving has to leave the page at 0.
  RuntimeUi ui{};
  vantor_runtime_ui_handle_input(&ui, kRuntimeUiMenuKey, 1, 0);
  vantor_runtime_ui_handle_input(&ui, kRuntimeUiUp, 1, 0);
  EXPECT_EQ(ui.page, 0);
  vantor_runtime_ui_handle_input(&ui, kRuntimeUiAccept, 1, 0);
  EXPECT_EQ(ui.in_page, 0);
}

TEST(MenuNavigation, SubPagesRememberTheRowAbove) {
  // Page P shows a, b and <Sub>; both s1 and s2 lie under Sub, which gives a single row.
  Menu m({item("a", "P"), item("b", "P"), item("s1", "P/Sub"), item("s2", "P/Sub/Deeper")});
  m.enter("P");
  m.key(kRuntimeUiDown);
  m.key(kRuntimeUiDown);  // row 2: <Sub>
  m.key(kRuntimeUiAccept);
  EXPECT_STREQ(m.ui.path, "Sub");
  EXPECT_EQ(m.ui.depth, 1);
  // s2 is one level further down, so here it appears as the row <Deeper>.
  EXPECT_EQ(m.rows(), (Rows{"s1", "<Deeper>"}));
  m.key(kRuntimeUiDown);
  m.key(kRuntimeUiAccept);
  EXPECT_STREQ(m.ui.path, "Sub/Deeper");
  m.key(kRuntimeUiAccept, 1);  // repeat: nothing
  m.key(kRuntimeUiBack, 1);    // repeat: nothing
  EXPECT_STREQ(m.ui.path, "Sub/Deeper");
  m.key(kRuntimeUiBack);
  EXPECT_STREQ(m.ui.path, "Sub");
  // Back restores the row that led into the level just left: 1 for <Deeper>, then 2 for <Sub>.
  // Each level keeps its own remembered row.
  EXPECT_EQ(m.ui.row, 1);
  m.key(kRuntimeUiBack);
  EXPECT_STREQ(m.ui.path, "");
  EXPECT_EQ(m.ui.row, 2);
  EXPECT_EQ(m.ui.depth, 0);
  // At the top of the page, with depth 0, Back leaves for the page list instead of shortening the
  // path.
  m.key(kRuntimeUiBack);
  EXPECT_EQ(m.ui.in_page, 0);
  // Reopening resets row, path and depth.
  m.key(kRuntimeUiMenuKey);
  m.key(kRuntimeUiMenuKey);
  EXPECT_EQ(m.ui.row, 0);
  EXPECT_STREQ(m.ui.path, "");
}

TEST(MenuNavigation, DepthAndPathLimits) {
  // Nine levels: the ninth cannot be entered.
  std::string deep = "P";
  // Gives P/L1/L2 and so on to L9. Each level holds one row, the next sub-page, so repeated
  // accepts go straight down.
  for (int i = 1; i <= 9; ++i) deep += "/L" + std::to_string(i);
  // A component long enough that the path would pass 191 characters.
  std::string wide = "Q/" + std::string(150, 'a') + "/" + std::string(41, 'b');
  Menu m({item("deep", deep.c_str()), item("wide", wide.c_str())});
  m.enter("P");
  // Nine accepts for eight possible entries: the last must leave both path and depth unchanged.
  for (int i = 0; i < 9; ++i) m.key(kRuntimeUiAccept);
  EXPECT_EQ(m.ui.depth, 8);
  EXPECT_EQ(std::string(m.ui.path), "L1/L2/L3/L4/L5/L6/L7/L8");
  // Closes the menu, because enter starts with the toggling menu key.
  m.key(kRuntimeUiMenuKey);
  m.enter("Q");
  m.key(kRuntimeUiAccept);
  EXPECT_EQ(std::strlen(m.ui.path), 150u);
  m.key(kRuntimeUiAccept);  // 150 + 1 + 41 = 192 > 191
  EXPECT_EQ(std::strlen(m.ui.path), 150u);
  EXPECT_EQ(m.ui.depth, 1);
}

TEST(MenuNavigation, FilterSkipFlag) {
  // The rows are a, b, c and <Sub>, numbered 0 to 3, with a and b rejected by the filter.
  Menu m({item("a", "P"), item("b", "P"), item("c", "P"), item("s", "P/Sub")});
  m.host.disabled = {"a", "b"};
  m.ui.filter = fake_filter;
  m.enter("P");
  EXPECT_EQ(m.ui.row, 0);  // flag clear: the filter is not consulted
  // Setting the flag doesn't move the selection by itself. Leaving and entering the page again
  // makes the menu pick its first row anew, this time past the rejected ones.
  m.ui.flags = 1;
  m.key(kRuntimeUiBack);
  m.key(kRuntimeUiAccept);
  EXPECT_EQ(m.ui.row, 2);  // first enabled
  m.key(kRuntimeUiDown);
  EXPECT_EQ(m.ui.row, 3);  // sub-page rows always stop
  m.key(kRuntimeUiDown);
  EXPECT_EQ(m.ui.row, 2);  // skips a and b
  // Everything rejected and no sub-page: the row stays, select_first_row gives 0.
  Menu all({item("a", "P"), item("b", "P")});
  all.host.disabled = {"a", "b"};
  all.ui.filter = fake_filter;
  all.ui.flags = 1;
  all.enter("P");
  EXPECT_EQ(all.ui.row, 0);
  all.key(kRuntimeUiDown);
  EXPECT_EQ(all.ui.row, 0);
  // A rejected item does not change.
  all.host.values["a"] = 0;
  // The value was set just before so that get succeeds; the filter alone is what prevents the
  // change.
  all.key(kRuntimeUiRight);
  EXPECT_EQ(all.host.values["a"], 0);
}

// ---------------------------------------------------------------------------
// Values

TEST(MenuValues, StepsTogglesChoicesRanges) {
  static const int32_t kVals[] = {10, 20, 30};
  static const char* const kLabels[] = {"x", "y", "z"};
  struct Case {
    const char* name;
    RuntimeUiItem it;
    int start;
    int code;
    int repeat;
    int expected;
    bool saved;
  };
  RuntimeUiItem vals = item("v", "P", kRuntimeUiChoice, 0, 2);
  vals.choice_values = kVals;
  vals.choice_count = 3;
  RuntimeUiItem plain = item("c", "P", kRuntimeUiChoice, 5, 7);
  plain.choice_labels = kLabels;
  // min is above max and there is no value list, so there is nothing to step to. The value stays 3
  // and no save follows.
  RuntimeUiItem empty = item("e", "P", kRuntimeUiChoice, 3, 1);  // no choices
  // A value not in the list counts as the first entry, so 25 steps right to 20. Ranges clamp
  // instead of wrapping: 98 + 5 gives 100. A step below 1 acts as 1, so 4 goes left to 3. Any
  // nonzero toggle value is on, so 5 becomes 0. Held keys step ranges and choices but not toggles,
  // which would flip back and forth.
  const Case cases[] = {
      {"toggle right", item("t", "P"), 0, kRuntimeUiRight, 0, 1, true},
      {"toggle left flips too", item("t", "P"), 1, kRuntimeUiLeft, 0, 0, true},
      {"toggle accept", item("t", "P"), 5, kRuntimeUiAccept, 0, 0, true},
      {"toggle repeat", item("t", "P"), 0, kRuntimeUiRight, 1, 0, false},
      {"toggle accept repeat", item("t", "P"), 0, kRuntimeUiAccept, 1, 0, false},
      {"choice value absent", vals, 25, kRuntimeUiRight, 0, 20, true},
      {"choice wraps down", vals, 10, kRuntimeUiLeft, 0, 30, true},
      {"choice wraps up", vals, 30, kRuntimeUiRight, 0, 10, true},
      {"choice repeat steps", vals, 10, kRuntimeUiRight, 1, 20, true},
      {"choice without values", plain, 7, kRuntimeUiRight, 0, 5, true},
      {"choice without values left", plain, 5, kRuntimeUiLeft, 0, 7, true},
      {"choice with no choices", empty, 3, kRuntimeUiRight, 0, 3, false},
      {"range at max", item("r", "P", kRuntimeUiRange, 1, 9, 1), 9, kRuntimeUiRight, 0, 9, false},
      {"range step clamps", item("r", "P", kRuntimeUiRange, 0, 100, 5), 98, kRuntimeUiRight, 0, 100, true},
      {"range step below one", item("r", "P", kRuntimeUiRange, 0, 10, -3), 4, kRuntimeUiLeft, 0, 3, true},
      {"range repeat steps", item("r", "P", kRuntimeUiRange, 0, 10, 2), 4, kRuntimeUiRight, 1, 6, true},
      {"code above accept is right", item("r", "P", kRuntimeUiRange, 0, 10, 1), 4, 9, 0, 5, true},
  };
  for (const Case& c : cases) {
    // A fresh menu and host for each case, so the save count and the toast start out empty.
    Menu m({c.it});
    m.host.values[c.it.key] = c.start;
    m.enter("P");
    m.key(c.code, c.repeat);
    EXPECT_EQ(m.host.values[c.it.key], c.expected) << c.name;
    // A key that leaves the value as it was must not save: at the maximum, Right calls no save and
    // shows no toast.
    EXPECT_EQ(m.host.saves, c.saved ? 1 : 0) << c.name;
    EXPECT_STREQ(m.ui.toast_text, c.saved ? "Saved" : "") << c.name;
    EXPECT_EQ(m.ui.toast_timer, c.saved ? 90 : 0) << c.name;
  }
}

// The toast tells what the host's save did with the change: "Saved" only
// when it was stored, "Not saved" when the write failed, nothing for a change
// kept for the session (which also clears an earlier toast), and nothing
// without a save callback.
TEST(MenuValues, ToastFollowsTheSaveAnswer) {
  struct Case {
    const char* name;
    int answer;  // -1: no save callback
    const char* toast;
    int timer;
  };
  const Case cases[] = {
      {"stored", kRuntimeUiSaved, "Saved", 90},
      {"write failed", kRuntimeUiNotSaved, "Not saved", 90},
      {"session only", kRuntimeUiSessionOnly, "", 0},
      {"no save callback", -1, "", 0},
  };
  for (const Case& c : cases) {
    Menu m({item("t", "P")});
    m.host.values["t"] = 0;
    m.host.save_answer = c.answer;
    // ui is read at the time of the key press, so the callback can be removed after construction.
    if (c.answer < 0) m.ui.save = nullptr;
    m.enter("P");
    // Planted after entering the page and before the change, so the empty cases prove that an old
    // "Saved" is cleared and not merely left unset.
    std::snprintf(m.ui.toast_text, sizeof m.ui.toast_text, "Saved");  // an earlier change's toast
    m.ui.toast_timer = 40;
    m.key(kRuntimeUiRight);
    // The value is set before save is asked, and a failed save does not roll it back.
    EXPECT_EQ(m.host.values["t"], 1) << c.name;  // applied whatever the save did
    EXPECT_EQ(m.host.saves, c.answer < 0 ? 0 : 1) << c.name;
    EXPECT_STREQ(m.ui.toast_text, c.toast) << c.name;
    EXPECT_EQ(m.ui.toast_timer, c.timer) << c.name;
  }
}

TEST(MenuValues, RefusalsAndMissingCallbacksChangeNothing) {
  Menu refused({item("t", "P")});
  refused.host.values["t"] = 0;
  refused.host.refuse["t"] = 1;
  refused.enter("P");
  refused.key(kRuntimeUiRight);
  // A refused set ends the change: there is nothing to save and nothing to announce.
  EXPECT_EQ(refused.host.saves, 0);
  EXPECT_STREQ(refused.ui.toast_text, "");

  Menu noget({item("t", "P")});  // get fails: no value
  noget.enter("P");
  noget.key(kRuntimeUiRight);
  // Uses count, since reading values["t"] would itself insert the key.
  EXPECT_EQ(noget.host.values.count("t"), 0u);

  Menu noset({item("t", "P")});
  noset.host.values["t"] = 0;
  noset.ui.set = nullptr;
  noset.enter("P");
  noset.key(kRuntimeUiRight);
  EXPECT_EQ(noset.host.values["t"], 0);

  Menu noaction({item("go", "P", kRuntimeUiAction)});
  noaction.ui.action = nullptr;
  noaction.enter("P");
  noaction.key(kRuntimeUiAccept);
  EXPECT_STREQ(noaction.ui.toast_text, "");

  // Left/right on the page list do nothing.
  Menu list({item("t", "P")});
  list.host.values["t"] = 0;
  list.key(kRuntimeUiMenuKey);
  // The press is swallowed because the menu is open, yet no row is selected on the page list, so
  // no value changes.
  EXPECT_EQ(list.key(kRuntimeUiRight), 1);
  EXPECT_EQ(list.host.values["t"], 0);
}

TEST(MenuActions, ConfirmationNeedsTwoAcceptsWhileThePromptShows) {
  Menu m({item("quit", "P", kRuntimeUiAction), item("other", "P", kRuntimeUiAction)});
  // ui.confirm_texts already points at this array, so the menu sees the new text. Item 1 keeps
  // null and needs no confirmation.
  m.confirms[0] = "Press again to quit";
  m.enter("P");
  m.key(kRuntimeUiAccept);
  EXPECT_TRUE(m.host.actions.empty());
  EXPECT_STREQ(m.ui.toast_text, "Press again to quit");
  // The prompt lasts 180 drawn frames, twice as long as the usual 90, and the confirmation is
  // valid only while that timer runs.
  EXPECT_EQ(m.ui.toast_timer, 180);
  // Held accept (repeat) does not confirm.
  m.key(kRuntimeUiAccept, 1);
  EXPECT_TRUE(m.host.actions.empty());
  // 179 drawn frames later the second accept runs it.
  uint32_t px[320 * 224];
  // Drawing is the menu's clock, one tick per rendered frame. After 179 draws the timer is 1, the
  // last moment at which the accept still confirms.
  for (int i = 0; i < 179; ++i) vantor_runtime_ui_render_argb8888(&m.ui, px, 320, 224, 320 * 4);
  EXPECT_EQ(m.ui.toast_timer, 1);
  m.key(kRuntimeUiAccept);
  EXPECT_EQ(m.host.actions, std::vector<std::string>{"quit"});
  EXPECT_STREQ(m.ui.toast_text, "Done");
  EXPECT_EQ(m.ui.toast_timer, 90);
  // Running the action ends the confirmation, so another run needs two accepts again.
  EXPECT_EQ(m.ui.pending_confirm, nullptr);

  // After the prompt ran out, the next accept shows it again.
  m.host.actions.clear();
  m.key(kRuntimeUiAccept);
  // One draw more than before brings the timer to 0. The accept that follows is treated as a first
  // press and restarts the prompt at 180.
  for (int i = 0; i < 180; ++i) vantor_runtime_ui_render_argb8888(&m.ui, px, 320, 224, 320 * 4);
  EXPECT_EQ(m.ui.toast_timer, 0);
  m.key(kRuntimeUiAccept);
  EXPECT_TRUE(m.host.actions.empty());
  EXPECT_EQ(m.ui.toast_timer, 180);

  // Closing with a pending confirmation clears the prompt; "Done" of an
  // action without confirmation survives closing.
  m.key(kRuntimeUiMenuKey);
  // A confirmation left pending over a close could let one accept run the action after reopening,
  // so closing drops it together with its text.
  EXPECT_EQ(m.ui.pending_confirm, nullptr);
  EXPECT_STREQ(m.ui.toast_text, "");
  m.enter("P");
  // Entering the page starts at row 0 again, so one Down reaches "other".
  m.key(kRuntimeUiDown);
  m.key(kRuntimeUiAccept);
  EXPECT_EQ(m.host.actions, std::vector<std::string>{"other"});
  m.key(kRuntimeUiMenuKey);
  EXPECT_STREQ(m.ui.toast_text, "Done");
  EXPECT_EQ(m.ui.toast_timer, 90);

  // An action that reports failure shows nothing.
  Menu fail({item("go", "P", kRuntimeUiAction)});
  // The action is called but reports 0, so "Done" must not appear.
  fail.host.action_result = 0;
  fail.enter("P");
  fail.key(kRuntimeUiAccept);
  EXPECT_EQ(fail.host.actions.size(), 1u);
  EXPECT_STREQ(fail.ui.toast_text, "");
}

TEST(MenuActions, EmptyConfirmationTextHasNoTimer) {
  Menu m({item("go", "P", kRuntimeUiAction)});
  // Empty is not the same as null: the action still asks for confirmation, but no timer starts.
  // The second accept therefore finds no running prompt, and the action never runs.
  m.confirms[0] = "";
  m.enter("P");
  m.key(kRuntimeUiAccept);
  EXPECT_EQ(m.ui.toast_timer, 0);
  m.key(kRuntimeUiAccept);  // timer 0: still only the prompt
  EXPECT_TRUE(m.host.actions.empty());
}

TEST(MenuText, AcceptLoadsTheEditBuffer) {
  Menu m({item("name", "P", kRuntimeUiText)});
  m.enter("P");
  // A held accept must not start editing, or the press that entered the page could open the text
  // field by itself.
  m.key(kRuntimeUiAccept, 1);
  EXPECT_EQ(m.ui.text_active, 0);
  m.key(kRuntimeUiAccept);
  EXPECT_EQ(m.ui.text_active, 1);
  // The text comes from the fetch_text callback, fake_fetch here, and is loaded when editing
  // starts.
  EXPECT_STREQ(m.ui.text_buffer, "hello");
  // Closing the menu ends the edit as well, so text input can't stay active behind a closed menu.
  vantor_runtime_ui_close(&m.ui);
  EXPECT_EQ(m.ui.text_active, 0);
}

}  // namespace
