// The build setting QD2_ROM_CRC32 as CMake checks it when the build is
// configured (cmake/RomCrc.cmake, run as a script): eight hexadecimal digits
// with or without "0x", or 0; anything else is refused, naming the setting.
// And scripts/build.sh after a refused value: the next build goes on.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "runner/runner_test_util.h"
#include "support/child_process.h"

#ifndef QD2_CMAKE_COMMAND
#error "QD2_CMAKE_COMMAND names the cmake program"
#endif

namespace {

// CMake wraps and indents its messages: the text as one line.
std::string one_line(const std::string& err) {
  std::string text;
  for (size_t i = 0; i < err.size(); ++i) {
    if (err[i] != '\n') {
      text += err[i];
      continue;
    }
    while (i + 1 < err.size() && err[i + 1] == ' ') ++i;
    text += ' ';
  }
  return text;
}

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
      const std::string text = one_line(r.err);
      EXPECT_NE(text.find("QD2_ROM_CRC32 must be the dump's CRC-32 as eight hexadecimal digits"), std::string::npos)
          << c.value << "\n" << r.err;
      EXPECT_NE(text.find(std::string("\"") + c.value + "\" is not"), std::string::npos) << c.value << "\n" << r.err;
    }
  }
}

// scripts/build.sh on a scratch build directory of this source tree (without
// the tests, so the configure takes a second or two). The compile step is
// left out: a stand-in for cmake first on the path records "--build" calls and
// hands everything else to the real cmake.
class BuildScript : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* source = std::getenv("QD2_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    source_ = source;
    write_file(dir_.file("cmake"), "#!/bin/sh\n"
                                   "if [ \"$1\" = --build ]; then echo \"$*\" >> \"" + dir_.file("builds") + "\"; exit 0; fi\n"
                                   "exec \"" QD2_CMAKE_COMMAND "\" \"$@\"\n");
    ASSERT_EQ(chmod(dir_.file("cmake").c_str(), 0755), 0);
  }
  // build.sh with ARGS; JOBS is QD2_JOBS when not empty.
  ChildResult build(const std::vector<std::string>& args, const std::string& jobs = "") {
    std::vector<std::string> argv = {"/bin/bash", source_ + "/scripts/build.sh"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::map<std::string, std::string> env = {{"PATH", dir_.path() + ":/usr/bin:/bin"}, {"QD2_BUILD_DIR", build_dir()}};
    if (!jobs.empty()) env["QD2_JOBS"] = jobs;
    return run_child(argv, env, dir_.path());
  }
  std::string build_dir() const { return dir_.file("build"); }
  std::string cache_file() const { return build_dir() + "/CMakeCache.txt"; }
  // The cache entry QD2_ROM_CRC32's value ("(none)" without a cache).
  std::string cached_crc() const {
    std::ifstream f(cache_file());
    if (!f) return "(none)";
    std::string line;
    while (std::getline(f, line))
      if (line.rfind("QD2_ROM_CRC32:", 0) == 0) return line.substr(line.find('=') + 1);
    return "(missing)";
  }
  // What an older configure left behind: VALUE in the cache entry.
  void put_in_cache(const std::string& value) {
    std::ifstream in(cache_file());
    std::stringstream out;
    std::string line;
    while (std::getline(in, line))
      out << (line.rfind("QD2_ROM_CRC32:", 0) == 0 ? "QD2_ROM_CRC32:STRING=" + value : line) << "\n";
    in.close();
    write_file(cache_file(), out.str());
  }
  std::string builds() const {
    std::ifstream f(dir_.file("builds"));
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }

  TempDir dir_;
  std::string source_;
};

// One build directory through a user's sequence of runs: after any refused
// value, a run without the setting (what run.sh and test.sh do) configures and
// builds with the value the directory had.
TEST_F(BuildScript, RefusedRomCrcDoesNotStopLaterBuilds) {
  const std::string no_tests = "-DQD2_BUILD_TESTS=OFF";
  const std::string how = "set it with: bash scripts/build.sh -DQD2_ROM_CRC32=XXXXXXXX";
  struct {
    const char* step;
    const char* poison;  // put in the cache first, as an older configure kept it
    std::vector<std::string> args;
    bool ok;
    std::string says;    // in standard error
    const char* cached;  // QD2_ROM_CRC32 afterwards
  } steps[] = {
      {"new directory, refused value", nullptr, {no_tests, "-DQD2_ROM_CRC32=xyz"}, false, how, "0"},
      {"the same directory without it", nullptr, {}, true, "", "0"},
      {"a good value", nullptr, {"-DQD2_ROM_CRC32=0x8135a998"}, true, "", "0x8135a998"},
      {"a refused value", nullptr, {"-DQD2_ROM_CRC32=8135a99g"}, false, "keeps QD2_ROM_CRC32=0x8135a998", "0x8135a998"},
      {"an empty value", nullptr, {"-DQD2_ROM_CRC32="}, false, how, "0x8135a998"},
      {"run.sh / test.sh afterwards", nullptr, {}, true, "", "0x8135a998"},
      {"a bad value an older configure kept", "xyz", {}, true, "resetting it to 0", "0"},
      {"an empty one", "", {}, true, "resetting it to 0", "0"},
      {"a good one kept", "0X8135A998", {}, true, "", "0X8135A998"},
      {"a bad one kept, a good one given", "12", {"-DQD2_ROM_CRC32=8135A998"}, true, "", "8135A998"},
  };
  for (auto& s : steps) {
    SCOPED_TRACE(s.step);
    if (s.poison) put_in_cache(s.poison);
    const ChildResult r = build(s.args);
    const std::string text = one_line(r.err);
    if (s.ok) {
      EXPECT_EQ(r.status, 0) << r.err;
    } else {
      EXPECT_NE(r.status, 0) << r.err;
    }
    EXPECT_NE(text.find(s.says), std::string::npos) << r.err;
    EXPECT_EQ(cached_crc(), s.cached);
  }
  // Every run that configured went on to build; the refused ones did not.
  size_t built = 0;
  for (auto& s : steps) built += s.ok;
  const std::string b = builds();
  EXPECT_EQ(size_t(std::count(b.begin(), b.end(), '\n')), built) << b;
}

// QD2_JOBS: the compile jobs of the build; anything but a count stops the
// script before it configures.
TEST_F(BuildScript, JobsSetting) {
  struct {
    const char* jobs;
    bool ok;
    const char* build_line;  // with ok
  } cases[] = {
      {"3", true, "-j 3"}, {"1", true, "-j 1"}, {"0", false, ""},   {"-2", false, ""},
      {"x", false, ""},    {"2x", false, ""},   {" 2", false, ""},  {"99999", false, ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.jobs);
    std::remove(dir_.file("builds").c_str());
    const ChildResult r = build({"-DQD2_BUILD_TESTS=OFF"}, c.jobs);
    if (c.ok) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_NE(builds().find(std::string(c.build_line) + "\n"), std::string::npos) << builds();
    } else {
      EXPECT_EQ(r.status, 2) << r.err;
      EXPECT_NE(r.err.find(std::string("QD2_JOBS must be a whole number of jobs from 1 to 9999, not \"") + c.jobs + "\""),
                std::string::npos)
          << r.err;
      EXPECT_EQ(builds(), "");
    }
  }
}

}  // namespace
