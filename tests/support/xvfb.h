// A private Xvfb for tests that need a real window.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>

// Starts a private Xvfb (it picks a free display) with one screen of the
// given size (WxHxDEPTH) and returns its pid and display name; false when
// there is none. -noreset: by default the server resets when its last client
// leaves, and a client that connects during the reset is turned away, so a
// test's second connection could fail at random.
inline bool start_xvfb(pid_t* pid_out, std::string* display, const char* screen = "1280x1024x24") {
  if (access("/usr/bin/Xvfb", X_OK) != 0) return false;
  int fds[2];
  if (pipe(fds) != 0) return false;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    const int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) dup2(devnull, 2);
    execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
          "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return false;
  }
  *pid_out = pid;
  char buf[32] = {};
  size_t got = 0;
  while (got < sizeof buf - 1) {
    const ssize_t n = read(fds[0], buf + got, sizeof buf - 1 - got);
    if (n <= 0) break;
    got += size_t(n);
    if (std::memchr(buf, '\n', got)) break;
  }
  close(fds[0]);
  if (got == 0) return false;
  *display = ":" + std::string(buf, std::strcspn(buf, "\n"));
  return true;
}
