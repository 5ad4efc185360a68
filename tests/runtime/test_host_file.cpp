// Text from the user's files as messages show it: whatever could steer a
// terminal is written as "\xNN", everything printable stays as it is. The
// outputs' opener: regular files only, never a wait for a reader.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "runtime/host_file.h"

namespace {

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
