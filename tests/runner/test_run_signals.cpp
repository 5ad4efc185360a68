// The runner's hang-up and broken-pipe handlers, in this process: a hang-up
// takes SIGTERM's path while a SIGTERM handler is installed (SDL's, in a run)
// and is only remembered before; a write into a pipe without a reader fails
// with EPIPE instead of ending the process. Each case restores the handlers.
// Standard streams closed at start get /dev/null (in a child process).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include <algorithm>
#include <cerrno>

#include "runner/signals.h"

namespace {

volatile sig_atomic_t g_terms;
void count_term(int) { g_terms = g_terms + 1; }

struct SavedHandlers {
  struct sigaction hup{}, term{}, pipe{};
  SavedHandlers() {
    sigaction(SIGHUP, nullptr, &hup);
    sigaction(SIGTERM, nullptr, &term);
    sigaction(SIGPIPE, nullptr, &pipe);
  }
  ~SavedHandlers() {
    sigaction(SIGHUP, &hup, nullptr);
    sigaction(SIGTERM, &term, nullptr);
    sigaction(SIGPIPE, &pipe, nullptr);
    runner_hangup_reset_for_tests();
  }
};

TEST(RunSignals, AHangupTakesTheTermPathWhenOneIsWatched) {
  struct {
    const char* what;
    bool term_watched;  // a SIGTERM handler is installed (SDL's during a run)
    int terms;          // SIGTERMs the hang-up passed on
  } cases[] = {
      {"before SDL watches SIGTERM", false, 0},
      {"while SDL watches SIGTERM", true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SavedHandlers saved;
    runner_hangup_reset_for_tests();
    g_terms = 0;
    struct sigaction term{};
    term.sa_handler = c.term_watched ? count_term : SIG_IGN;  // never the default: it would end the test
    sigemptyset(&term.sa_mask);
    sigaction(SIGTERM, &term, nullptr);
    runner_install_signal_handlers();
    ASSERT_EQ(raise(SIGHUP), 0);
    EXPECT_EQ(runner_hangup_pending(), 1);
    EXPECT_EQ(g_terms, c.terms);
  }
}

TEST(RunSignals, AHangupIgnoredFromTheStartStaysIgnored) {
  SavedHandlers saved;
  runner_hangup_reset_for_tests();
  signal(SIGHUP, SIG_IGN);
  runner_install_signal_handlers();
  ASSERT_EQ(raise(SIGHUP), 0);
  EXPECT_EQ(runner_hangup_pending(), 0);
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
