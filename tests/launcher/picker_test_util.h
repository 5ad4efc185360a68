// The desktop file pickers a test has, whatever the machine has installed:
// DesktopPickers puts a scratch folder first and alone on PATH, holding only
// the fake pickers the test puts there (none: a desktop without a picker),
// and clears the variables that choose a picker or change its child, for the
// lifetime of the object. Each fake is a small shell script that records its
// arguments, one per line, in <scratch>/<name>.args and its environment, in
// the order it was passed, in <scratch>/<name>.env; then it runs the body the
// test gives. FakePickers is the fixture of the picker and routing tests.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "launcher/shell/desktop_picker.h"
#include "launcher/shell/pick_request.h"
#include "launcher_test_util.h"

class DesktopPickers {
 public:
  DesktopPickers() {
    for (const char* name : kSaved) {
      const char* v = std::getenv(name);
      if (v) saved_[name] = v;
    }
    mkdir(scratch_.at("bin").c_str(), 0755);
    setenv("PATH", scratch_.at("bin").c_str(), 1);
    for (const char* name : kSaved)
      if (std::string(name) != "PATH" && std::string(name) != "HOME") unsetenv(name);
  }
  ~DesktopPickers() {
    for (const char* name : kSaved) {
      auto it = saved_.find(name);
      if (it != saved_.end())
        setenv(name, it->second.c_str(), 1);
      else
        unsetenv(name);
    }
  }
  DesktopPickers(const DesktopPickers&) = delete;
  DesktopPickers& operator=(const DesktopPickers&) = delete;

  // A picker named `name` in `folder` (default: the PATH folder).
  void fake(const char* name, const std::string& body, const std::string& folder = "bin") {
    mkdir(scratch_.at(folder).c_str(), 0755);
    const std::string rec = scratch_.at(name);
    const std::string path = scratch_.at(folder + "/" + name);
    scratch_.put(folder + "/" + name, "#!/bin/sh\n: > '" + rec + ".ran'\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                          rec + ".args'\n/usr/bin/tr '\\0' '\\n' < /proc/$$/environ > '" + rec +
                                          ".env'\n" + body + "\n");
    chmod(path.c_str(), 0755);
  }
  bool ran(const char* name) const { return access(scratch_.at(std::string(name) + ".ran").c_str(), F_OK) == 0; }
  std::vector<std::string> lines(const std::string& file) const {
    std::vector<std::string> out;
    std::istringstream in(scratch_.get(file));
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  std::vector<std::string> args(const char* name) const { return lines(std::string(name) + ".args"); }
  std::vector<std::string> env(const char* name) const { return lines(std::string(name) + ".env"); }

  static constexpr const char* kSaved[] = {"PATH",
                                           "HOME",
                                           "XDG_SESSION_DESKTOP",
                                           "XDG_CURRENT_DESKTOP",
                                           "VANTOR_UI_BUILTIN_FILE_PICKER",
                                           "VANTOR_HOST_LD_LIBRARY_PATH",
                                           "VANTOR_APPIMAGE_PATH",
                                           "VANTOR_DISC_HINT",
                                           "LD_PRELOAD",
                                           "GTK_PATH"};
  std::map<std::string, std::string> saved_;
  ScratchDir scratch_;
};

class FakePickers : public ::testing::Test, protected DesktopPickers {
 protected:
  void SetUp() override {
    g_native_picker_failed = false;
    g_picker = BuiltinPickerState{};
    box_count_ = 0;
    g_launcher_warning_box = [](const char*, const char*) { ++box_count_; };
  }
  void TearDown() override { g_picker = BuiltinPickerState{}; }

  static inline int box_count_ = 0;
};
