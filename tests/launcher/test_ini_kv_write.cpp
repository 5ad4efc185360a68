// The one-line INI writer: which line a key lands on, what stays, and the
// files it must not replace.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "binds_test_util.h"
#include "launcher/shell/ini_kv_write.h"
#include "launcher_test_util.h"
#include "state/engine_work.h"
#include "support/unreadable_file.h"

namespace {

// One row of the table: the writer runs on a file holding `before`, and the result must equal
// `after` byte for byte, so line ends and empty lines count as much as the key's own line.
struct KvCase {
  const char* name;
  const char* before;  // null: no file
  const char* section;
  const char* key;
  const char* value;  // null: no value
  const char* after;
};

TEST(IniKvWrite, WritesOneLineAndKeepsTheRest) {
  // A replaced line takes the caller's spelling of the key, while a header that is found keeps the
  // file's own: `K = 1` becomes `k = v`, but `[s]` stays `[s]`. A new key goes after the section's
  // last line that isn't blank, so the empty lines before the next header stay where they were.
  const KvCase cases[] = {
      {"missing file", nullptr, "S", "k", "v", "[S]\nk = v\n"},
      {"empty file", "", "S", "k", "v", "[S]\nk = v\n"},
      {"no line end, no section", "a=1", "S", "k", "v", "a=1\n\n[S]\nk = v\n"},
      {"last line already empty", "a=1\n\n", "S", "k", "v", "a=1\n\n[S]\nk = v\n"},
      {"a line of blanks is not empty", "a=1\n  \n", "S", "k", "v", "a=1\n  \n\n[S]\nk = v\n"},
      {"header in other capitals", "[s]\nk = 1\n", "S", "k", "v", "[s]\nk = v\n"},
      {"blanks inside brackets", "[ S ]\nk = 1\n", "S", "k", "v", "[ S ]\nk = 1\n\n[S]\nk = v\n"},
      {"first of two case-variants", "[S]\nK = 1\nk = 2\n", "S", "k", "v", "[S]\nk = v\nk = 2\n"},
      {"commented line comes alive", "[S]\n#k = 1\n", "S", "k", "v", "[S]\nk = v\n"},
      {"commented with blanks", "[S]\n  #\tk = 1\n", "S", "k", "v", "[S]\nk = v\n"},
      {"active line beats comment", "[S]\n#k = 1\nk = 2\n", "S", "k", "v", "[S]\n#k = 1\nk = v\n"},
      {"double comment stays", "[S]\n##k = 1\n", "S", "k", "v", "[S]\n##k = 1\nk = v\n"},
      {"semicolon comment stays", "[S]\n;k = 1\n", "S", "k", "v", "[S]\n;k = 1\nk = v\n"},
      {"blank lines stay before next header", "[S]\nx = 1\n\n\n[T]\n", "S", "k", "v",
       "[S]\nx = 1\nk = v\n\n\n[T]\n"},
      {"empty body: after the header", "[S]\n\n[T]\n", "S", "k", "v", "[S]\nk = v\n\n[T]\n"},
      {"other section's key untouched", "[T]\nk = 1\n[S]\n", "S", "k", "v", "[T]\nk = 1\n[S]\nk = v\n"},
      {"second same-name section ignored", "[S]\na = 1\n[S]\nk = 1\n", "S", "k", "v",
       "[S]\na = 1\nk = v\n[S]\nk = 1\n"},
      {"whole key only", "[S]\npad.AB = 1\n", "S", "pad.A", "v", "[S]\npad.AB = 1\npad.A = v\n"},
      {"blanks before =", "[S]\nk \t= 1\n", "S", "k", "v", "[S]\nk = v\n"},
      {"CR LF comes back LF", "[S]\r\nk = 1\r\nz = 2\r\n", "S", "k", "v", "[S]\nk = v\nz = 2\n"},
      {"trailing CR at the very end", "[S]\nz = 2\r", "S", "k", "v", "[S]\nz = 2\nk = v\n"},
      {"null value", "[S]\nk = 1\n", "S", "k", nullptr, "[S]\nk = \n"},
      {"header without ]", "[S\nk = 1\n", "S", "k", "v", "[S\nk = v\n"},
  };
  ScratchDir dir;
  for (const KvCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.at("case.ini");
    // The rows share one file name, so the last row's output has to go first; otherwise a row with
    // a null `before` would not start from a missing file.
    std::remove(path.c_str());
    if (c.before) dir.put("case.ini", c.before);
    EXPECT_EQ(launcher_ini_kv_write(path.c_str(), c.section, c.key, c.value), 1);
    EXPECT_EQ(dir.get("case.ini"), c.after);
  }
}

TEST(IniKvWrite, CutsLongLinesAndHeaders) {
  ScratchDir dir;
  const std::string path = dir.at("long.ini");
  const std::string value(900, 'v'), section(200, 's');
  launcher_ini_kv_write(path.c_str(), section.c_str(), "k", value.c_str());
  const std::vector<std::string> lines = lines_of(dir.get("long.ini"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 95u);
  EXPECT_EQ(lines[1].size(), 767u);
}

// The cut applies to the line being written, not to lines copied from the file: this one has 3007
// characters, far past 767, and must come back unchanged.
TEST(IniKvWrite, LongLinesOfTheFileStayWhole) {
  ScratchDir dir;
  const std::string long_line = "note = " + std::string(3000, 'x');
  const std::string path = dir.put("long.ini", "[S]\n" + long_line + "\n");
  launcher_ini_kv_write(path.c_str(), "S", "k", "v");
  EXPECT_EQ(dir.get("long.ini"), "[S]\n" + long_line + "\nk = v\n");
}

TEST(IniKvWrite, AFailedWriteKeepsTheOldFileAndSaysSoOnce) {
  ScratchDir dir;
  // The padding brings the file to 5011 bytes. Changing 1 to 2 leaves that length as it is, so it
  // is the rewrite of the whole file that meets the size limit, not the edit.
  const std::string old = "[S]\nk = 1\n" + std::string(5000, '#') + "\n";
  const std::string path = dir.put("big.ini", old);
  // The helper's result holds two facts: the writer's return value plus twice the number of lines
  // on standard error. A silent failure would give 0, and one reported twice would give 4.
  const int r = write_under_size_limit([&] { return launcher_ini_kv_write(path.c_str(), "S", "k", "2"); });
  EXPECT_EQ(r, 0 + 2 * 1) << "not written, one line on standard error";
  EXPECT_EQ(dir.get("big.ini"), old);
  // Counts the folder's entries. The one expected is big.ini itself, so a temporary left behind by
  // the failed write would make it two.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.root()), {}), 1) << "no temporary left";
}

// The line names the file and the store's reason, and says once that the old
// file stays: the reason says so itself for some failures, the writer adds it
// for the others.
TEST(IniKvWrite, AFailedWriteLineSaysTheOldFileIsKeptOnce) {
  ScratchDir dir;
  const std::string old = "[S]\nk = 1\n" + std::string(5000, '#') + "\n";
  const struct {
    const char* name;
    const char* file;  // "link": a symbolic link into a missing folder
    // Creates the temporary files beforehand, so that the store finds no free name.
    bool take_temp_names;
    // The end of the expected line, after the path and a colon.
    const char* reason;
  } cases[] = {
      {"write past the size limit", "big.ini", false, "write failed: File too large; previous file kept"},
      {"every temporary name taken", "taken.ini", true,
       "cannot create a temporary file: all temporary names in use; the old file is kept"},
      {"link into a missing folder", "link", false,
       "it is a symbolic link to a missing file (No such file or directory); left untouched"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path;
    // Creating a symbolic link doesn't need its target, so the folder `missing` is never made. The
    // writer must refuse here, as it has no file behind the link to replace.
    if (std::strcmp(c.file, "link") == 0) {
      path = dir.at("link.ini");
      std::filesystem::create_symlink(dir.at("missing/settings.ini"), path);
    } else {
      path = dir.put(c.file, old);
    }
    std::string err;
    const int r = write_under_size_limit(
        [&] {
          // Takes the names for n from 0 to 15 just before the write. The files are empty, so the
          // size limit doesn't stop them from being made. If the store tried more than 16 names,
          // it would find a free one and the expected reason would not appear.
          if (c.take_temp_names)
            for (unsigned n = 0; n < 16; ++n) {
              char name[4096];
              duravur_atomic_temp_name(name, sizeof name, path.c_str(), n);
              if (FILE* f = std::fopen(name, "w")) std::fclose(f);
            }
          return launcher_ini_kv_write(path.c_str(), "S", "k", "2");
        },
        &err);
    EXPECT_EQ(r, 2) << "not written, one line";
    // Comparing the whole text, not searching in it, is what proves "once": a second remark that
    // the old file stays would make the strings differ.
    EXPECT_EQ(err, "[launcher] could not write " + path + ": " + c.reason + "\n");
  }
}

TEST(IniKvWrite, AFileThatCannotBeReadIsLeftAsItIs) {
  ScratchDir dir;
  for (Unreadable k : kUnreadableKinds) {
    SCOPED_TRACE(unreadable_name(k));
    const std::string path = dir.at("config.ini");
    ASSERT_TRUE(make_unreadable(k, path));
    testing::internal::CaptureStderr();
    // A missing file is created and gives 1, but one that exists and can't be read must give 0.
    // Treating it as empty would replace its contents with a single section.
    EXPECT_EQ(launcher_ini_kv_write(path.c_str(), "S", "k", "v"), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[launcher] " + path), std::string::npos) << err;
    EXPECT_NE(err.find(unreadable_reason(k)), std::string::npos) << err;
    EXPECT_TRUE(unreadable_unchanged(k, path));
  }
}

TEST(IniKvWrite, ReadWholeAndIeq) {
  ScratchDir dir;
  // Starts at a value no call here returns, so the 3 below must come from the call.
  size_t size = 99;
  char* data = ini_read_whole(dir.put("f", std::string("a\0b", 3)).c_str(), &size);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(size, 3u);
  // Reads one byte past `size` on purpose: the buffer must hold size + 1 bytes with a NUL last.
  // The NUL inside the data shows that the length comes from the file and not from strlen.
  EXPECT_EQ(std::string(data, size + 1), std::string("a\0b\0", 4)) << "a NUL after the bytes";
  // The caller owns the buffer and releases it with free.
  std::free(data);
  EXPECT_EQ(ini_read_whole(dir.at("absent").c_str(), &size), nullptr);
  // `size` still held 3 from the read before, so a failed read must set it to 0 itself.
  EXPECT_EQ(size, 0u);
  ASSERT_TRUE(make_unreadable(Unreadable::kFifo, dir.at("fifo")));
  EXPECT_EQ(ini_read_whole(dir.at("fifo").c_str(), &size), nullptr) << "a FIFO is refused without waiting on it";

  // `text` is counted by `length` and need not end there, while `word` ends at its NUL. That lets
  // a name be compared in place inside a line, as with the first 6 characters of `KeyMap]`.
  struct Case {
    const char* text;
    size_t length;
    const char* word;
    int equal;
  };
  // Both sides must end together: a `word` that runs on (`keymaps`) or stops early (`ke`) is not
  // equal. Letter case is ignored for ASCII only, so the bytes C4 and E4, a capital and its small
  // letter in Latin-1, stay different.
  for (const Case& c : {Case{"KeyMap]", 6, "keymap", 1}, Case{"KeyMap", 6, "keymaps", 0}, Case{"Key", 3, "ke", 0},
                        Case{"", 0, "", 1}, Case{"x", 0, "", 1}, Case{"\xC4", 1, "\xE4", 0}})
    EXPECT_EQ(ieq(c.text, c.length, c.word), c.equal) << c.text << " / " << c.word;
}

}  // namespace
