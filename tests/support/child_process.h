// Runs a program of the project as a child process for tests: exactly the
// given environment (and the sanitizers' options of the sanitizer build), the
// given working directory, standard input and output on /dev/null, standard
// error captured. Each child runs in a process group of its own and ends
// with the test program, however that ends (support/child_guard.h).
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "child_guard.h"  // beside this file: some test programs have only the source root on their include path

// "NAME=value" for each sanitizer option variable the test program has (CTest
// sets them in the sanitizer build: the leak suppressions for system
// libraries, the stack traces): a child started with an environment of its
// own needs them as much as the test program does. Empty in other builds.
inline std::vector<std::string> sanitizer_options_for_child() {
  std::vector<std::string> out;
  for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
    if (const char* v = std::getenv(name)) out.push_back(std::string(name) + "=" + v);
  return out;
}

// The argument and environment vectors for execve: args as given, env as
// "NAME=value" with the sanitizers' options added. The pointers stay valid
// as long as the record.
class ChildExec {
 public:
  ChildExec(std::vector<std::string> args, const std::map<std::string, std::string>& env) : args_(std::move(args)) {
    for (std::string& a : args_) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (const auto& [k, v] : env) env_text_.push_back(k + "=" + v);
    for (std::string& o : sanitizer_options_for_child()) env_text_.push_back(std::move(o));
    for (std::string& e : env_text_) envp.push_back(e.data());
    envp.push_back(nullptr);
  }
  ChildExec(const ChildExec&) = delete;
  ChildExec& operator=(const ChildExec&) = delete;

  // In the forked child: enters `dir`, sets the file-size limit (0: none) and
  // runs the program; status 99 when the folder cannot be entered, 98 when
  // the program cannot be run.
  [[noreturn]] void exec_in(const std::string& dir, rlim_t fsize_limit = 0) {
    if (chdir(dir.c_str()) != 0) _exit(99);
    if (fsize_limit) {
      const struct rlimit lim = {fsize_limit, fsize_limit};
      setrlimit(RLIMIT_FSIZE, &lim);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(98);
  }

  std::vector<char*> argv, envp;

 private:
  std::vector<std::string> args_, env_text_;
};

// Starts args[0] as a child in `dir` (see ChildExec::exec_in for the
// file-size limit) with standard input and output on /dev/null and standard
// error into the file `err_path`; returns its pid (-1 when fork failed).
inline pid_t start_child(std::vector<std::string> args, const std::map<std::string, std::string>& env,
                         const std::string& dir, const std::string& err_path, rlim_t fsize_limit = 0) {
  ChildExec exec(std::move(args), env);
  const pid_t pid = guarded_fork();
  if (pid == 0) {
    const int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    dup2(err_fd, 2);
    exec.exec_in(dir, fsize_limit);
  }
  return pid;
}

// Waits up to `ms` milliseconds for the child to end, without reaping it
// (waitpid still gets its status); false when it is still running then.
inline bool child_ended_within(pid_t pid, int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    siginfo_t info{};
    const int got = waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    if (got != 0 || info.si_pid == pid) return true;  // ended (or no such child)
    if (std::chrono::steady_clock::now() >= until) return false;
    usleep(10000);
  }
}

struct ChildResult {
  int status;       // exit status, -1 when the child did not exit normally
  std::string err;  // everything it wrote to standard error
  std::string out;  // its standard output, when asked for (capture_out)
};

// args[0] is the program's path. With `out_path`, standard output goes to that
// file; with `capture_out`, it is read back into `out` once the child ended.
// `fsize_limit` as for ChildExec::exec_in (standard error, a pipe, is not cut
// by it).
inline ChildResult run_child(std::vector<std::string> args, const std::map<std::string, std::string>& env,
                             const std::string& dir, const std::string& out_path = "", bool capture_out = false,
                             rlim_t fsize_limit = 0) {
  char out_template[] = "/tmp/qd2-child-out-XXXXXX";
  int capture_fd = -1;
  if (capture_out && out_path.empty()) capture_fd = mkstemp(out_template);
  ChildExec exec(std::move(args), env);
  ChildResult r;
  r.status = -1;
  int fds[2];
  if (pipe(fds) != 0) return r;
  pid_t pid = guarded_fork();
  if (pid == 0) {
    dup2(fds[1], 2);
    int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    if (!out_path.empty()) {
      const int out_fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out_fd < 0) _exit(97);
      dup2(out_fd, 1);
    }
    if (capture_fd >= 0) dup2(capture_fd, 1);
    close(fds[0]);
    exec.exec_in(dir, fsize_limit);
  }
  close(fds[1]);
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) r.err.append(buf, size_t(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (capture_fd >= 0) {
    lseek(capture_fd, 0, SEEK_SET);
    while ((n = read(capture_fd, buf, sizeof buf)) > 0) r.out.append(buf, size_t(n));
    close(capture_fd);
    unlink(out_template);
  }
  return r;
}
