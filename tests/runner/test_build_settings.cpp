// The build setting QD2_ROM_CRC32 as CMake checks it when the build is
// configured (cmake/RomCrc.cmake, run as a script): eight hexadecimal digits
// with or without "0x", or 0; anything else is refused, naming the setting.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "runner/runner_test_util.h"
#include "support/child_process.h"

#ifndef QD2_CMAKE_COMMAND
#error "QD2_CMAKE_COMMAND names the cmake program"
#endif

namespace {

TEST(BuildSettings, RomCrcTakesEightHexDigitsWithOrWithoutPrefix) {
  const char* source = std::getenv("QD2_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  const std::string script = std::string(source) + "/cmake/RomCrc.cmake";
  TempDir dir;
  struct {
    const char* value;
    const char* digits;  // null: refused
  } cases[] = {
      {"0", "00000000"},          {"8135a998", "8135A998"},  {"0x8135a998", "8135A998"},
      {"0X8135A998", "8135A998"}, {"00000000", "00000000"},  {"FFFFFFFF", "FFFFFFFF"},
      {"8135a99", nullptr},       {"08135a998", nullptr},    {"0x8135a9981", nullptr},
      {"0x", nullptr},            {"", nullptr},             {"8135a99g", nullptr},
      {"0x0", nullptr},           {" 8135a998", nullptr},    {"8135a998u", nullptr},
      {"-8135a99", nullptr},      {"0x-8135a9", nullptr},    {"$8135A998", nullptr},
  };
  for (auto& c : cases) {
    const ChildResult r =
        run_child({QD2_CMAKE_COMMAND, std::string("-DQD2_ROM_CRC32=") + c.value, "-P", script},
                  {{"PATH", "/usr/bin:/bin"}}, dir.path());
    if (c.digits) {
      EXPECT_EQ(r.status, 0) << c.value << "\n" << r.err;
      EXPECT_EQ(r.err, std::string(c.digits) + "\n") << c.value;
    } else {
      EXPECT_NE(r.status, 0) << c.value << "\n" << r.err;
      // CMake wraps and indents the message: read it as one line.
      std::string text;
      for (size_t i = 0; i < r.err.size(); ++i) {
        if (r.err[i] != '\n') {
          text += r.err[i];
          continue;
        }
        while (i + 1 < r.err.size() && r.err[i + 1] == ' ') ++i;
        text += ' ';
      }
      EXPECT_NE(text.find("QD2_ROM_CRC32 must be the dump's CRC-32 as eight hexadecimal digits"), std::string::npos)
          << c.value << "\n" << r.err;
      EXPECT_NE(text.find(std::string("\"") + c.value + "\" is not"), std::string::npos) << c.value << "\n" << r.err;
    }
  }
}

}  // namespace
