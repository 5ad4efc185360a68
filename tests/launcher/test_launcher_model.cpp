// The page switch and the model's text and file routines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "launcher/shell/launcher_model.h"
#include "launcher_test_util.h"

namespace {

// Drives the launcher model's page switch and its string and file helpers directly. The
// page-switch table shares one recorder: the hook below appends its argument to this vector, which
// is emptied before each switch so that it holds one row's notifications. The other tests work on
// local buffers or on files in a scratch folder of their own.
std::vector<int> g_mode_calls;
void on_mode_changed(int on) { g_mode_calls.push_back(on); }

// An empty calls list means the hook must stay silent. refresh_after is compared with
// connect_requested, which the loop presets to 1, so false means the switch cleared it.
struct ViewCase {
  const char* name;
  bool netplay_enabled, mode_active, callback;
  LauncherView from, to;
  std::vector<int> calls;
  bool mode_after, refresh_after;
};

// The hook hears changes of the mode, not page moves: netplay to dashboard records {0}, while
// netplay to settings records nothing and leaves the mode on. The connect request is dropped on
// leaving the netplay page itself; lobby to dashboard keeps it.
TEST(LauncherModel, SetViewTable) {
  using V = LauncherView;
  const ViewCase cases[] = {
      {"netplay back to dashboard", true, true, true, V::netplay, V::dashboard, {0}, false, false},
      {"netplay page without netplay", false, false, true, V::dashboard, V::netplay, {}, false, true},
      {"netplay page without netplay keeps the mode on", false, true, true, V::settings, V::netplay, {}, true, true},
      {"entering netplay", true, false, true, V::dashboard, V::netplay, {1}, true, true},
      {"entering the lobby", true, false, true, V::dashboard, V::lobby, {1}, true, true},
      {"mode choice while on", true, true, true, V::netplay, V::netplay_mode, {}, true, false},
      {"sign-in page", true, false, true, V::mods, V::netplay_signin, {1}, true, true},
      {"netplay to settings keeps the mode", true, true, true, V::netplay, V::settings, {}, true, false},
      {"staying on netplay keeps the refresh", true, true, true, V::netplay, V::netplay, {}, true, true},
      {"lobby to dashboard", true, true, true, V::lobby, V::dashboard, {0}, false, true},
      {"without a callback", true, true, false, V::netplay, V::dashboard, {}, false, false},
      {"dashboard with the mode off", true, false, true, V::credits, V::dashboard, {}, false, true},
  };
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto model = std::make_unique<LauncherModel>();
    std::memset(model.get(), 0, sizeof *model);
    model->netplay_enabled = c.netplay_enabled;
    model->host_notified = c.mode_active;
    // With no hook the mode flag must still change, as the "without a callback" row expects.
    model->host_netplay_hook = c.callback ? on_mode_changed : nullptr;
    model->view = static_cast<int32_t>(c.from);
    model->connect_requested = 1;
    g_mode_calls.clear();
    launcher_model_set_view(model.get(), c.to);
    EXPECT_EQ(model->view, static_cast<int32_t>(c.to));
    EXPECT_EQ(g_mode_calls, c.calls);
    EXPECT_EQ(model->host_notified != 0, c.mode_after);
    EXPECT_EQ(model->connect_requested != 0, c.refresh_after);
  }
}

// The model stores its view as an int32_t, so inserting a page ahead of one of these would shift
// its number and fail here.
TEST(LauncherModel, PageAndActionWords) {
  EXPECT_EQ(static_cast<int>(LauncherView::dashboard), 0);
  EXPECT_EQ(static_cast<int>(LauncherView::assist_tools), 5);
  EXPECT_EQ(static_cast<int>(LauncherView::netplay_signin), 9);
  EXPECT_EQ(static_cast<int>(LauncherAction::launch), 1);
  EXPECT_EQ(static_cast<int>(LauncherAction::relaunch), 3);
}

// The size counts the terminator: 4 keeps three characters of "abcdef", and 1 leaves an empty
// string. A null source also gives an empty string.
TEST(LauncherModel, CopyStrCutsAndTerminates) {
  struct Case {
    const char* src;
    size_t size;
    const char* expected;
  };
  for (const Case& c : {Case{"abcdef", 4, "abc"}, Case{"abc", 4, "abc"}, Case{"ab", 4, "ab"}, Case{nullptr, 4, ""},
                        Case{"abc", 1, ""}}) {
    char dst[8];
    // The filler makes a stray write visible at dst[c.size]; the sizes stay below 8, so that index
    // is inside the array.
    std::memset(dst, 'z', sizeof dst);
    copy_str(dst, c.size, c.src);
    EXPECT_STREQ(dst, c.expected);
    EXPECT_EQ(dst[c.size], 'z') << "wrote past the size";
  }
}

// The size is that of the whole buffer, not the room left: "ab" plus "12-xyz" needs 9 bytes with
// the terminator, so 8 bytes drop the "z".
TEST(LauncherModel, AppendfFillsTheRoomLeft) {
  char dst[8] = "ab";
  lm_appendf(dst, sizeof dst, "%d-%s", 12, "xyz");
  EXPECT_STREQ(dst, "ab12-xy");
  lm_appendf(dst, sizeof dst, "more");
  EXPECT_STREQ(dst, "ab12-xy");
  // The terminator sits at index 3, outside the stated size of 3, so the append must write
  // nothing.
  char exact[4] = "abc";
  lm_appendf(exact, 3, "x");  // the text already fills the stated size
  EXPECT_STREQ(exact, "abc");
  char requirement[640] = {};
  std::string long_text(700, 'r');
  lm_appendf640(requirement, "%s", long_text.c_str());
  EXPECT_EQ(std::strlen(requirement), 639u);
}

TEST(LauncherModel, ReadWholeFile) {
  ScratchDir dir;
  struct Case {
    const char* name;
    const char* bytes;  // null: no file
    size_t size;
    bool ok;
  };
  for (const Case& c :
       {Case{"data", "a\0b\n", 4, true}, Case{"empty", "", 0, true}, Case{"absent", nullptr, 0, false}}) {
    SCOPED_TRACE(c.name);
    const std::string path = c.bytes ? dir.put(c.name, std::string(c.bytes, c.size)) : dir.at(c.name);
    // Junk starting values prove that both outputs are set on failure too: null and 0 for the
    // absent file.
    char* data = reinterpret_cast<char*>(1);
    size_t size = 99;
    ASSERT_EQ(lm_read_whole_file(path.c_str(), &data, &size), c.ok);
    EXPECT_EQ(size, c.size);
    if (!c.ok) {
      EXPECT_EQ(data, nullptr);
      continue;
    }
    // An empty file still yields a buffer, which the caller must release with free.
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(data, size), std::string(c.bytes, c.size));
    std::free(data);
  }
}

TEST(LauncherModel, CopyFileReplacesWholeOrNotAtAll) {
  ScratchDir dir;
  const std::string from = dir.put("from.bin", std::string("\x01\x00\x02rom", 6));
  const std::string to = dir.put("to.bin", "old");
  EXPECT_TRUE(lm_copy_file(from.c_str(), to.c_str()));
  EXPECT_EQ(dir.get("to.bin"), std::string("\x01\x00\x02rom", 6));
  // Only from.bin and to.bin may remain.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.root()), {}), 2) << "no temporary left behind";

  EXPECT_FALSE(lm_copy_file(dir.at("absent.bin").c_str(), to.c_str()));
  EXPECT_EQ(dir.get("to.bin"), std::string("\x01\x00\x02rom", 6)) << "a failed copy keeps the old file";
  EXPECT_FALSE(lm_copy_file(from.c_str(), dir.at("no/such/folder/to.bin").c_str()));
  EXPECT_FALSE(lm_path_readable(dir.at("no/such/folder/to.bin").c_str()));
}

TEST(LauncherModel, PathReadable) {
  ScratchDir dir;
  EXPECT_TRUE(lm_path_readable(dir.put("here", "x").c_str()));
  EXPECT_FALSE(lm_path_readable(dir.at("absent").c_str()));
  EXPECT_FALSE(lm_path_readable(""));
  EXPECT_FALSE(lm_path_readable(nullptr));
}

}  // namespace
