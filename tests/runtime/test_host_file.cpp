// Text from the user's files as messages show it: whatever could steer a
// terminal is written as "\xNN", everything printable stays as it is; a
// message that shows only the start of it cuts at a whole character.
#include <gtest/gtest.h>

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

}  // namespace
