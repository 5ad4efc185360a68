// Fixture helpers for the binding stores' tests: a fake host table with the
// runner's binding facts as test data, a child process that writes under a
// file-size limit, and line splitting.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "launcher/launcher_host.h"

// The Duravur defaults as the runner keeps them (player 1, player 2, pads).
inline constexpr int32_t kTestKeysP1[12] = {82, 81, 80, 79, 29, 27, 6, 40, 4, 22, 7, 42};
inline constexpr int32_t kTestKeysP2[12] = {12, 14, 13, 15, 17, 16, 54, 229, 24, 18, 19, 56};
inline constexpr int32_t kTestPadButtons[12] = {11, 12, 13, 14, 1, 0, 2, 6, 3, 9, 10, 4};

inline void fake_input_defaults(VantorLauncherHostInputDefaults* out) {
  static const char* const names[12] = {"Up", "Down", "Left", "Right", "A", "B", "C", "Start", "X", "Y", "Z", "Mode"};
  *out = VantorLauncherHostInputDefaults{};
  for (int b = 0; b < 12; ++b) {
    out->button_name[b] = names[b];
    out->key[0][b] = kTestKeysP1[b];
    out->key[1][b] = kTestKeysP2[b];
    for (int p = 0; p < kLauncherHostPorts; ++p) out->pad[p][b] = VantorLauncherHostPad{1, kTestPadButtons[b], 0};
  }
}

// "button:N", "axis:N:c", anything else none; 0 for a number that does not parse.
inline int fake_parse_pad(const char* text, VantorLauncherHostPad* out) {
  *out = VantorLauncherHostPad{};
  const auto number = [](const char* s, const char* stop_at, int32_t* v) {
    char* end = nullptr;
    const long n = std::strtol(s, &end, 10);
    if (end == s || (*end && !std::strchr(stop_at, *end))) return false;
    *v = int32_t(n);
    return true;
  };
  int32_t v;
  if (!std::strncmp(text, "button:", 7)) {
    if (!number(text + 7, "", &v)) return 0;
    *out = VantorLauncherHostPad{1, v, 0};
  } else if (!std::strncmp(text, "axis:", 5)) {
    if (!number(text + 5, ":", &v)) return 0;
    const char* last = std::strrchr(text, ':');
    *out = VantorLauncherHostPad{2, v, last[1] == '-' ? -1 : 1};
  }
  return 1;
}

// Installs the fake host's binding entries for the scope.
class FakeBindsHost {
 public:
  FakeBindsHost() : saved_(g_launcher_host) {
    g_launcher_host.input_defaults = fake_input_defaults;
    g_launcher_host.parse_pad = fake_parse_pad;
  }
  ~FakeBindsHost() { g_launcher_host = saved_; }

 private:
  VantorLauncherHost saved_;
};

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Runs `write` in a child whose files may not grow past 4 KiB; the child's
// result is (written ? 1 : 0) + 2 * (stderr lines it printed). -1 on a crash.
// With `err`, what the child wrote on standard error.
inline int write_under_size_limit(const std::function<int()>& write, std::string* err_out = nullptr) {
  int pipefd[2];
  if (pipe(pipefd) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipefd[0]);
    dup2(pipefd[1], 2);
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &lim);
    const int written = write();
    std::fflush(stderr);
    _exit(written ? 1 : 0);
  }
  close(pipefd[1]);
  std::string err;
  char buf[512];
  for (ssize_t n; (n = read(pipefd[0], buf, sizeof buf)) > 0;) err.append(buf, size_t(n));
  close(pipefd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status)) return -1;
  if (err_out) *err_out = err;
  int lines = 0;
  for (char c : err) lines += c == '\n';
  return WEXITSTATUS(status) + 2 * lines;
}
