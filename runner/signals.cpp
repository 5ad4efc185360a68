// The runner's handlers of the signals that end it and of broken pipes,
// and its standard streams.
#include "runner/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <SDL.h>

#include <atomic>
#include <cerrno>
#include <initializer_list>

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

// Written by the handler on whichever thread takes the signal, read by the
// main thread: a lock-free atomic, which a handler may use.
static std::atomic<int> s_stop_signal;
static_assert(std::atomic<int>::is_always_lock_free);

// Only remembers the signal: the session loop, the launcher and the screens
// look at it from the main thread.
static void on_stop_signal(int sig) {
  int none = 0;
  s_stop_signal.compare_exchange_strong(none, sig, std::memory_order_relaxed);
}

static void on_broken_pipe(int) {}

void runner_install_signal_handlers() {
  // SDL would otherwise put its own handlers on SIGTERM and SIGINT in
  // SDL_Init and the default back in SDL_Quit. It only ever replaces a
  // handler at its default, and takes back only its own, so the program's
  // stay also after SDL_Quit has cleared this hint (the launcher's, before
  // the game's SDL_Init).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction current;
    if (sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    struct sigaction sa{};
    sa.sa_handler = on_stop_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(sig, &sa, nullptr);
  }
  struct sigaction pipe{};
  pipe.sa_handler = on_broken_pipe;
  sigemptyset(&pipe.sa_mask);
  pipe.sa_flags = SA_RESTART;
  sigaction(SIGPIPE, &pipe, nullptr);
}

int runner_stop_signal() { return s_stop_signal.load(std::memory_order_relaxed); }
void runner_stop_signal_reset_for_tests() { s_stop_signal.store(0, std::memory_order_relaxed); }
