// The runner's hang-up and broken-pipe handlers, in this process: a hang-up
// takes SIGTERM's path while a SIGTERM handler is installed (SDL's, in a run)
// and is only remembered before; a write into a pipe without a reader fails
// with EPIPE instead of ending the process. Each case restores the handlers.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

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

}  // namespace
