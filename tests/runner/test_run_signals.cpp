// The runner's signal handlers, in this process: SIGTERM, SIGINT and a
// hang-up are only remembered (the first one), also across SDL_Init and
// SDL_Quit, the launcher's and then the game's; one ignored from the start
// stays ignored; a write into a pipe without a reader fails with EPIPE
// instead of ending the process. Each case restores the handlers. Standard
// streams closed at start get /dev/null (in a child process).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include <vector>

#include <algorithm>
#include <cerrno>

#include "runner/signals.h"

namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

struct SavedHandlers {
  struct sigaction stop[3]{}, pipe{};
  SavedHandlers() {
    for (int i = 0; i < 3; ++i) sigaction(kStopSignals[i], nullptr, &stop[i]);
    sigaction(SIGPIPE, nullptr, &pipe);
  }
  ~SavedHandlers() {
    for (int i = 0; i < 3; ++i) sigaction(kStopSignals[i], &stop[i], nullptr);
    sigaction(SIGPIPE, &pipe, nullptr);
    runner_stop_signal_reset_for_tests();
  }
};

// In a child process (the default action would end this one): the handlers
// are installed, SDL is started and stopped `sdl_rounds` times (the launcher,
// then the game), and each signal of `raised` is raised in turn. Exits 0 with
// runner_stop_signal() the first of them, 10 + the round whose SDL_Init
// failed; ends by a signal where the handlers were lost.
int status_after(const std::vector<int>& raised, int sdl_rounds) {
  const pid_t pid = fork();
  if (pid == 0) {
    runner_install_signal_handlers();
    for (int round = 0; round < sdl_rounds; ++round) {
      if (SDL_Init(SDL_INIT_EVENTS) != 0) _exit(10 + round);
      SDL_Quit();
    }
    for (int sig : raised) raise(sig);
    _exit(runner_stop_signal() == raised.front() ? 0 : 1);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return status;
}

TEST(RunSignals, StopSignalsAreRememberedAndNeverEndTheProcess) {
  const struct {
    const char* what;
    std::vector<int> raised;
    int sdl_rounds;
  } cases[] = {
      {"SIGTERM before SDL", {SIGTERM}, 0},
      {"SIGINT before SDL", {SIGINT}, 0},
      {"SIGHUP before SDL", {SIGHUP}, 0},
      {"SIGTERM after SDL_Quit", {SIGTERM}, 1},
      {"SIGINT twice after SDL_Quit", {SIGINT, SIGINT}, 1},
      {"SIGHUP then SIGTERM after SDL_Quit", {SIGHUP, SIGTERM}, 1},
      {"SIGTERM after the launcher's SDL and the game's", {SIGTERM, SIGINT, SIGTERM}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int status = status_after(c.raised, c.sdl_rounds);
    ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: another signal was remembered first; 10+: SDL_Init failed";
  }
}

// In this process: a signal ignored when the program starts (nohup, a
// background job of a shell without job control) stays ignored and is not
// remembered; the others are remembered.
TEST(RunSignals, ASignalIgnoredFromTheStartStaysIgnored) {
  for (int ignored : kStopSignals) {
    SCOPED_TRACE(ignored);
    SavedHandlers saved;
    runner_stop_signal_reset_for_tests();
    signal(ignored, SIG_IGN);
    runner_install_signal_handlers();
    struct sigaction now{};
    sigaction(ignored, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    ASSERT_EQ(raise(ignored), 0);
    EXPECT_EQ(runner_stop_signal(), 0);
    for (int other : kStopSignals) {
      if (other == ignored) continue;
      ASSERT_EQ(raise(other), 0);
      EXPECT_EQ(runner_stop_signal(), other);
      runner_stop_signal_reset_for_tests();
    }
  }
}

TEST(RunSignals, AWriteWithoutAReaderFailsWithoutEndingTheProcess) {
  SavedHandlers saved;
  runner_install_signal_handlers();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  errno = 0;
  EXPECT_EQ(write(fds[1], "x", 1), -1);
  EXPECT_EQ(errno, EPIPE);
  close(fds[1]);
}

// Each closed one of descriptors 0-2 is /dev/null afterwards and is
// remembered as closed; open ones are left as they are; the next descriptor
// opened gets a number above 2.
TEST(RunSignals, ClosedStandardStreamsGetDevNull) {
  const std::vector<std::vector<int>> closed_sets = {{}, {0}, {1}, {2}, {0, 2}, {1, 2}, {0, 1, 2}};
  struct stat null_st;
  ASSERT_EQ(stat("/dev/null", &null_st), 0);
  for (const std::vector<int>& closed : closed_sets) {
    SCOPED_TRACE(::testing::PrintToString(closed));
    int marker[2];  // the open standard streams are this pipe's write end
    ASSERT_EQ(pipe(marker), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (int fd = 0; fd < 3; ++fd) dup2(marker[1], fd);
      for (int fd : closed) close(fd);
      runner_reserve_standard_streams();
      // The first fault: 10 x descriptor + 1 (not open), 2 (wrongly /dev/null
      // or not), 3 (wrongly remembered); 100 for a low number handed out.
      for (int fd = 0; fd < 3; ++fd) {
        const bool was_closed = std::find(closed.begin(), closed.end(), fd) != closed.end();
        struct stat st;
        if (fstat(fd, &st) != 0) _exit(10 * fd + 1);
        const bool is_null = S_ISCHR(st.st_mode) && st.st_rdev == null_st.st_rdev;
        if (is_null != was_closed) _exit(10 * fd + 2);
        if (runner_standard_stream_was_closed(fd) != (was_closed ? 1 : 0)) _exit(10 * fd + 3);
      }
      const int bad = open("/dev/null", O_RDONLY) < 3 ? 100 : 0;
      _exit(bad);
    }
    close(marker[1]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    close(marker[0]);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

}  // namespace
