// Whether two paths name the same file, as things stand when it is asked:
// files that exist by device and inode; names not there yet by where each
// would be made, also below folders not made yet, through "..", doubled
// slashes and links to nothing yet.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "runner/outputs.h"
#include "runner/runner_test_util.h"

namespace {

TEST(RunnerSameFile, FilesByIdentityAndNewNamesByWhereTheyWouldBeMade) {
  TempDir dir;
  const auto f = [&](const std::string& name) { return dir.file(name); };
  write_file(f("a.bin"), "a");
  write_file(f("b.bin"), "a");
  ASSERT_EQ(link(f("a.bin").c_str(), f("hard.bin").c_str()), 0);
  std::filesystem::create_directories(f("real/deeper"));
  ASSERT_EQ(symlink("real/deeper", f("up").c_str()), 0);             // up/.. is real/
  ASSERT_EQ(symlink("logs/r", f("ahead").c_str()), 0);               // a link to a name not made yet
  ASSERT_EQ(symlink("loop2", f("loop1").c_str()), 0);
  ASSERT_EQ(symlink("loop1", f("loop2").c_str()), 0);
  struct Case {
    const char* what;
    std::string a, b;
    int same;
  } cases[] = {
      {"one file by two hard links", f("a.bin"), f("hard.bin"), 1},
      {"the same bytes in another file", f("a.bin"), f("b.bin"), 0},
      {"a file and a name not there", f("a.bin"), f("new.bin"), 0},
      {"a new name in a folder not made yet", f("logs/r"), f("logs/r"), 1},
      {"a doubled slash", f("logs//r"), f("logs/r"), 1},
      {"a trailing .", f("logs/./r"), f("logs/r"), 1},
      {".. after a folder not made yet", f("other/../logs/r"), f("logs/r"), 1},
      {".. after a link to a folder", f("up/../r"), f("real/r"), 1},
      {".. after a link is not the link's own folder", f("up/../r"), f("r"), 0},
      {"a link to a name not made yet", f("ahead"), f("logs/r"), 1},
      {"two folders not made yet", f("logs/r"), f("logs2/r"), 0},
      {"a loop of links", f("loop1/x"), f("loop2/x"), 0},
      {"an empty path", "", f("logs/r"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(runner_same_file(c.a.c_str(), c.b.c_str()), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(runner_same_file(c.b.c_str(), c.a.c_str()), c.same) << "either way round";
  }
  EXPECT_FALSE(std::filesystem::exists(f("logs"))) << "nothing is made";
}

}  // namespace
