// Hang-up and broken-pipe handling of the runner, and its standard streams.
#include "runner/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

static bool s_closed_at_start[3];

void runner_reserve_standard_streams() {
  for (int fd = 0; fd < 3; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is taken, which is fd itself while the ones
    // below it are open; dup2 covers the rest.
    const int null_fd = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null_fd < 0) continue;
    if (null_fd != fd) {
      dup2(null_fd, fd);
      close(null_fd);
    }
    s_closed_at_start[fd] = true;
  }
}

int runner_standard_stream_was_closed(int fd) { return fd >= 0 && fd < 3 && s_closed_at_start[fd] ? 1 : 0; }

static volatile sig_atomic_t s_hangup;

static void on_hangup(int) {
  const int saved = errno;
  s_hangup = 1;
  struct sigaction term;
  if (sigaction(SIGTERM, nullptr, &term) == 0) {
    const bool handled =
        (term.sa_flags & SA_SIGINFO) != 0 || (term.sa_handler != SIG_DFL && term.sa_handler != SIG_IGN);
    if (handled) raise(SIGTERM);
  }
  errno = saved;
}

static void on_broken_pipe(int) {}

void runner_install_signal_handlers() {
  struct sigaction current;
  if (sigaction(SIGHUP, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
    struct sigaction sa{};
    sa.sa_handler = on_hangup;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGHUP, &sa, nullptr);
  }
  struct sigaction pipe{};
  pipe.sa_handler = on_broken_pipe;
  sigemptyset(&pipe.sa_mask);
  pipe.sa_flags = SA_RESTART;
  sigaction(SIGPIPE, &pipe, nullptr);
}

int runner_hangup_pending() { return s_hangup ? 1 : 0; }
void runner_hangup_reset_for_tests() { s_hangup = 0; }
