// Reading the user's files within a bound, and their text as messages show
// it: whatever could steer a terminal is written as "\xNN", everything
// printable stays as it is; a message that shows only the start of it cuts at
// a whole character. The outputs' opener: regular files only, never a wait
// for a reader.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "runtime/host_file.h"
#include "tests/support/unreadable_file.h"

namespace {

// A private folder with files of given contents or (sparse) sizes.
class ReadFolder {
 public:
  ReadFolder() {
    char tmpl[] = "/tmp/qd2-read-XXXXXX";
    path_ = mkdtemp(tmpl);
  }
  ~ReadFolder() { std::filesystem::remove_all(path_); }
  std::string put(const char* name, const std::string& text) const {
    const std::string p = path_ + "/" + name;
    FILE* f = std::fopen(p.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return p;
  }
  std::string sparse(const char* name, off_t size) const {
    const std::string p = put(name, "");
    EXPECT_EQ(truncate(p.c_str(), size), 0);
    return p;
  }
  std::string at(const char* name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string too_large(const std::string& path, unsigned long long size, unsigned long long bound) {
  return "[file] " + path + ": it is " + std::to_string(size) + " bytes, more than this program reads there (" +
         std::to_string(bound) + "); it was not read\n";
}

// Whole reads and the stream over them: a file up to its bound is read
// whole; one past it (a sparse file of gigabytes costs nothing to refuse) is
// not read, with the reason in err and errno EFBIG; anything but a regular
// file is refused as the open does.
TEST(BoundedRead, FilesUpToTheBoundAreReadLargerOnesRefusedUnread) {
  ReadFolder dir;
  const std::string lines = "[meta]\nsettings_version = 2\n";
  struct Case {
    const char* what;
    std::string path;
    uint64_t bound;
    bool read;
    int error;
    std::string reason;
  } cases[] = {
      {"a small file", dir.put("small.ini", lines), 1024, true, 0, ""},
      {"a file of exactly the bound", dir.put("exact.ini", lines), lines.size(), true, 0, ""},
      {"an empty file", dir.put("empty.ini", ""), 16, true, 0, ""},
      {"one byte over", dir.put("over.ini", lines), lines.size() - 1, false, EFBIG,
       "it is " + std::to_string(lines.size()) + " bytes, more than this program reads there (" +
           std::to_string(lines.size() - 1) + "); it was not read"},
      {"a sparse 4 GiB file", dir.sparse("huge.ini", off_t(4) << 30), kReadMaxSettings, false, EFBIG,
       "it is 4294967296 bytes, more than this program reads there (1048576); it was not read"},
      {"a missing file", dir.at("absent.ini"), 16, false, ENOENT, "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string content = "left over";
    char err[200] = "x";
    errno = 0;
    testing::internal::CaptureStderr();
    const int ok = duravur_read_file_bounded(c.path.c_str(), c.bound, &content, err, sizeof err);
    const int e = errno;
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(ok, c.read ? 1 : 0);
    if (c.read) {
      EXPECT_EQ(content, c.what == std::string("an empty file") ? "" : lines);
      FILE* f = duravur_open_bounded_file(c.path.c_str(), c.bound, nullptr, 0);
      ASSERT_NE(f, nullptr);
      std::string line, all;
      bool too_long;
      while (duravur_read_whole_line(f, &line, 64, &too_long)) all += line + "\n";
      std::fclose(f);
      EXPECT_EQ(all, content);
    } else {
      EXPECT_EQ(e, c.error);
      EXPECT_EQ(std::string(err), c.reason);
      EXPECT_EQ(content, "");
      errno = 0;
      testing::internal::CaptureStderr();
      EXPECT_EQ(duravur_open_bounded_file(c.path.c_str(), c.bound, err, sizeof err), nullptr);
      EXPECT_EQ(errno, c.error);
      testing::internal::GetCapturedStderr();
    }
  }
  for (Unreadable k : kUnreadableKinds) {
    SCOPED_TRACE(unreadable_name(k));
    const std::string p = dir.at("odd.ini");
    ASSERT_TRUE(make_unreadable(k, p));
    std::string content;
    char err[200];
    EXPECT_EQ(duravur_read_file_bounded(p.c_str(), kReadMaxSettings, &content, err, sizeof err), 0);
    EXPECT_EQ(std::string(err), unreadable_reason(k));
    EXPECT_TRUE(unreadable_unchanged(k, p));
    std::filesystem::remove_all(p);
  }
}

// A file over its bound is told on standard error with its name and size,
// once however many readers ask for it; the same file at another size is
// told again, and a file within its bound is not told at all.
TEST(BoundedRead, ARefusalIsToldOnceForEachFileAndSize) {
  ReadFolder dir;
  const std::string big = dir.sparse("settings.ini", off_t(200) << 20);
  const std::string small = dir.put("debug.ini", "pacing = fiber\n");
  std::string content;
  testing::internal::CaptureStderr();
  for (int reader = 0; reader < 3; ++reader) {
    duravur_read_file_bounded(big.c_str(), kReadMaxSettings, &content, nullptr, 0);
    if (FILE* f = duravur_open_bounded_file(big.c_str(), kReadMaxSettings, nullptr, 0)) std::fclose(f);
    duravur_read_file_bounded(small.c_str(), kReadMaxSettings, &content, nullptr, 0);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), too_large(big, 200ull << 20, kReadMaxSettings));
  ASSERT_EQ(truncate(big.c_str(), off_t(300) << 20), 0);
  testing::internal::CaptureStderr();
  duravur_read_file_bounded(big.c_str(), kReadMaxSettings, &content, nullptr, 0);
  duravur_read_file_bounded(big.c_str(), kReadMaxSettings, &content, nullptr, 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), too_large(big, 300ull << 20, kReadMaxSettings));
  // Another file made where one was removed may be given its inode: it is
  // told as the new file it is.
  struct stat gone {};
  ASSERT_EQ(stat(big.c_str(), &gone), 0);
  bool same_inode = false;
  for (int tries = 0; tries < 20 && !same_inode; ++tries) {
    ASSERT_EQ(unlink(big.c_str()), 0);
    dir.sparse("settings.ini", off_t(300) << 20);
    struct stat made {};
    ASSERT_EQ(stat(big.c_str(), &made), 0);
    same_inode = made.st_ino == gone.st_ino && made.st_dev == gone.st_dev;
    if (!same_inode) {
      testing::internal::CaptureStderr();
      duravur_read_file_bounded(big.c_str(), kReadMaxSettings, &content, nullptr, 0);
      testing::internal::GetCapturedStderr();
      gone = made;
    }
  }
  if (!same_inode) GTEST_SKIP() << "the file system never gave a new file the inode of one just removed";
  testing::internal::CaptureStderr();
  duravur_read_file_bounded(big.c_str(), kReadMaxSettings, &content, nullptr, 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), too_large(big, 300ull << 20, kReadMaxSettings));
}

TEST(ShownText, ControlCharactersAreEscapedAndPrintableTextKept) {
  struct Case {
    const char* what;
    std::string text;
    std::string shown;
  } cases[] = {
      {"plain ASCII", "window_scale = 2 /a/b c.bin ~!@#$%^&*()\\", "window_scale = 2 /a/b c.bin ~!@#$%^&*()\\"},
      {"title, clear and colour sequences", "\x1b]0;owned\x07\x1b[2J\x1b[31mred",
       "\\x1b]0;owned\\x07\\x1b[2J\\x1b[31mred"},
      {"line end, carriage return, tab, backspace", "a\nb\rc\td\be", "a\\x0ab\\x0dc\\x09d\\x08e"},
      {"DEL", "x\x7fy", "x\\x7fy"},
      {"UTF-8 letters and signs", "Fahrt \xC3\xA9t\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x8F\x81",
       "Fahrt \xC3\xA9t\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x8F\x81"},
      {"C1 control in UTF-8 (CSI, OSC)", "\xC2\x9B" "31m \xC2\x9D" "0;t", "\\xc2\\x9b31m \\xc2\\x9d0;t"},
      {"bytes that are not UTF-8", "\x9b\xff\xc0\xaf", "\\x9b\\xff\\xc0\\xaf"},
      {"a sequence cut short", "\xE2\x80", "\\xe2\\x80"},
      {"an encoded surrogate", "\xED\xA0\x80", "\\xed\\xa0\\x80"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(duravur_shown_text(c.text), c.shown);
    EXPECT_EQ(duravur_shown_text(c.text.c_str()), c.shown);
  }
  EXPECT_EQ(duravur_shown_text(static_cast<const char*>(nullptr)), "");
}

// The start of shown text within a byte budget ends at a whole character:
// a UTF-8 letter or an escape that does not fit is left out whole.
TEST(ShownText, APrefixEndsAtAWholeCharacter) {
  struct Case {
    const char* what;
    std::string text;  // raw file text
    size_t max;
    std::string prefix;
  } cases[] = {
      {"fits", "abc", 3, "abc"},
      {"ASCII cut", "abcdef", 4, "abcd"},
      {"two-byte letter across the cut", "aaa\xC3\xA9" "b", 4, "aaa"},
      {"two-byte letter before the cut", "aaa\xC3\xA9" "b", 5, "aaa\xC3\xA9"},
      {"four-byte sign across the cut", "a\xF0\x9F\x8F\x81", 4, "a"},
      {"escape across the cut", "ab\x1b", 5, "ab"},
      {"escape before the cut", "ab\x1b" "c", 6, "ab\\x1b"},
      {"nothing fits", "\xC3\xA9", 1, ""},
      {"empty", "", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(duravur_shown_prefix(duravur_shown_text(c.text), c.max), c.prefix);
  }
}

// A regular file (new, emptied, appended to) is opened; a FIFO (with or
// without a reader), a device and a directory are refused at once with the
// reason, and left as they are. A developer's trace also takes a FIFO that
// is being read, and is never held by one that is not.
TEST(OutputFile, OnlyARegularFileIsOpenedAndNothingWaits) {
  char dir_template[] = "/tmp/qd2-output-file-XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  const std::string dir = dir_template, fifo = dir + "/w.fifo", file = dir + "/f.txt";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  auto write_with = [](const std::string& path, const char* mode, const char* text) {
    char why[160];
    FILE* f = duravur_open_output_file(path.c_str(), mode, why, sizeof why);
    if (!f) return std::string("refused: ") + why;
    std::fputs(text, f);
    std::fclose(f);
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  };
  EXPECT_EQ(write_with(file, "w", "first\n"), "first\n");
  EXPECT_EQ(write_with(file, "wb", "2\n"), "2\n");
  EXPECT_EQ(write_with(file, "a", "3\n"), "2\n3\n");
  EXPECT_EQ(write_with(fifo, "w", "x"), "refused: not a regular file (a FIFO)");
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(write_with(fifo, "w", "x"), "refused: not a regular file (a FIFO)");
  char byte;
  EXPECT_EQ(read(reader, &byte, 1), 0) << "nothing reached the reader";
  close(reader);
  EXPECT_EQ(write_with("/dev/full", "w", "x"), "refused: not a regular file (a character device)");
  EXPECT_EQ(write_with(dir, "w", "x"), "refused: not a regular file (a directory)");
  EXPECT_EQ(write_with(dir + "/missing/f.txt", "w", "x"), "refused: No such file or directory");
  struct stat st;
  ASSERT_EQ(stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  // A developer's trace may go to a stream someone reads, never to one
  // nobody does.
  EXPECT_EQ(duravur_open_trace_file(fifo.c_str(), "w"), nullptr);
  const int trace_reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(trace_reader, 0);
  FILE* trace = duravur_open_trace_file(fifo.c_str(), "w");
  ASSERT_NE(trace, nullptr);
  std::fputs("t\n", trace);
  std::fclose(trace);
  char got[4] = {};
  EXPECT_EQ(read(trace_reader, got, sizeof got), 2);
  EXPECT_STREQ(got, "t\n");
  close(trace_reader);
  if (FILE* f = duravur_open_trace_file(file.c_str(), "w")) {
    std::fputs("4\n", f);
    std::fclose(f);
  }
  EXPECT_EQ(write_with(file, "a", ""), "4\n") << "a trace empties its file as well";
  EXPECT_EQ(duravur_output_refused(file.c_str(), nullptr, 0), 0);
  EXPECT_EQ(duravur_output_refused((dir + "/new.txt").c_str(), nullptr, 0), 0);
  unlink(fifo.c_str());
  unlink(file.c_str());
  rmdir(dir.c_str());
}

}  // namespace
