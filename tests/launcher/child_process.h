// Runs a piece of code in a child process with its own environment and
// returns what it wrote to standard error: for state the launcher keeps once
// per process (the desktop scale, the boot-timing switch).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Each pair sets a variable; a null value unsets it.
inline std::string stderr_of_child(const std::vector<std::pair<const char*, const char*>>& env,
                                   const std::function<void()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return "<pipe failed>";
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], 2);
    for (const auto& [k, v] : env) {
      if (v)
        setenv(k, v, 1);
      else
        unsetenv(k);
    }
    body();
    fflush(stderr);
    _exit(0);
  }
  close(fds[1]);
  std::string out;
  char buf[512];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, size_t(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return out;
}
