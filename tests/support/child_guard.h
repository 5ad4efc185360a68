// Whatever a test program starts (the program under test, an X server, a
// window manager) ends when the test program does, however it ends: a
// failed assertion, an abort, a crash, a sanitizer's report, exit, or a
// SIGKILL from outside. A child left running would hold what it inherited
// (CTest's output pipe among it, so CTest would wait on after its last test)
// and, stopped by SIGSTOP or blocked opening a FIFO no one reads any more,
// would never end by itself.
//
// guarded_fork() is fork() for a child that runs a program:
// - the child leads a process group of its own, so that what it starts in
//   turn ends with it;
// - forked from the main thread, the child gets SIGKILL when the test program
//   ends, whatever ends it (the kernel's parent-death signal, which fires when
//   the thread that forked ends: a child forked from another thread does
//   without it, as that thread may end before the test does);
// - the test program keeps the child's pid, and when it ends (exit, a
//   crash's signal, a sanitizer's death) kills every group it started, and
//   every child of its own besides, with SIGKILL (which ends a stopped
//   process and an open that blocks as well).
// Every handler and the death path are async-signal-safe: raw system calls
// on fixed buffers.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

// The sanitizers' runtime, where there is one, calls this as it ends the
// process on a report (which it may do without abort or exit).
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace child_guard {

inline constexpr int kSlots = 512;
inline std::atomic<pid_t> g_started[kSlots];
// The process whose children g_started names (a forked copy of a test program
// inherits the table, but not the children).
inline std::atomic<pid_t> g_owner{0};

// The parent and process group of process `pid` from /proc/PID/stat, and
// whether it still exists (a zombie counts: its pid is not free yet).
struct ProcStat {
  bool exists = false;
  pid_t ppid = 0, pgrp = 0;
};
inline ProcStat proc_stat(pid_t pid) {
  ProcStat st;
  char path[40] = "/proc/";
  char digits[16];
  int n = 0;
  for (unsigned v = unsigned(pid); n == 0 || v > 0; v /= 10) digits[n++] = char('0' + v % 10);
  size_t at = 6;
  while (n > 0) path[at++] = digits[--n];
  std::memcpy(path + at, "/stat", 6);
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return st;
  char buf[512];
  const ssize_t got = read(fd, buf, sizeof buf - 1);
  close(fd);
  if (got <= 0) return st;
  buf[got] = '\0';
  // "pid (comm) state ppid pgrp ...": the name may hold ')' and blanks.
  const char* p = nullptr;
  for (ssize_t i = got - 1; i >= 0; --i)
    if (buf[i] == ')') {
      p = buf + i + 1;
      break;
    }
  if (!p) return st;
  long fields[2] = {0, 0};
  int field = -1;  // the state comes first
  for (; *p && field < 2; ++p) {
    if (*p == ' ') {
      ++field;
      continue;
    }
    if (field >= 0 && *p >= '0' && *p <= '9') fields[field] = fields[field] * 10 + (*p - '0');
  }
  st.exists = true;
  st.ppid = pid_t(fields[0]);
  st.pgrp = pid_t(fields[1]);
  return st;
}

// SIGKILL ends a stopped process too, and one blocked opening a FIFO.
inline void kill_group_and_leader(pid_t pid) {
  kill(-pid, SIGKILL);
  kill(pid, SIGKILL);
}

// Kills everything this process started: each group guarded_fork made (when
// its leader is still this process's child, or gone: a pid still in use by
// another process is not ours), then every other child of this process.
// Nothing in a forked copy of the test program but its own children.
inline void end_all() {
  const pid_t self = getpid();
  const pid_t own_group = getpgrp();
  if (g_owner.load() == self) {
    for (std::atomic<pid_t>& slot : g_started) {
      const pid_t pid = slot.exchange(0);
      if (pid <= 0) continue;
      const ProcStat st = proc_stat(pid);
      if (st.exists && st.ppid != self) continue;  // reaped, and the pid given to another
      if (pid != own_group) kill_group_and_leader(pid);
    }
  }
  // Children forked some other way.
  const int dir = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  alignas(8) char buf[8192];
  for (;;) {
    const long got = syscall(SYS_getdents64, dir, buf, sizeof buf);
    if (got <= 0) break;
    for (long at = 0; at < got;) {
      struct Entry {
        unsigned long long ino;
        long long off;
        unsigned short reclen;
        unsigned char type;
        char name[1];
      };
      const Entry* e = reinterpret_cast<const Entry*>(buf + at);
      at += e->reclen;
      pid_t pid = 0;
      const char* c = e->name;
      for (; *c >= '0' && *c <= '9'; ++c) pid = pid * 10 + (*c - '0');
      if (*c != '\0' || pid <= 0 || pid == self) continue;
      const ProcStat st = proc_stat(pid);
      if (!st.exists || st.ppid != self) continue;
      if (st.pgrp == pid && pid != own_group)
        kill_group_and_leader(pid);
      else
        kill(pid, SIGKILL);
    }
  }
  close(dir);
}

// The signals of a crash. SIGTERM, SIGINT and the like stay as they are: SDL
// (and the program under test, run in the test program) takes them over only
// where they are at their default, and a test program they end still ends
// its children by the parent-death signal.
inline constexpr int kFatalSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGILL, SIGFPE};
inline struct sigaction g_previous[64];
inline bool g_handled[64];  // the signals on_fatal_signal took over

// A fatal signal: end the children, then let the signal do what it did
// before (the default, or the handler that was there, such as a
// sanitizer's): a fault happens again as the instruction is retried, a sent
// signal is sent again.
inline void on_fatal_signal(int sig, siginfo_t* info, void*) {
  const int saved_errno = errno;
  end_all();
  sigaction(sig, &g_previous[sig], nullptr);
  if (info == nullptr || info->si_code <= 0) raise(sig);
  errno = saved_errno;
}

inline void on_exit() { end_all(); }
inline void on_sanitizer_death() { end_all(); }

// Installs the ends, once per process (a forked copy keeps them: its own
// children end with it).
inline bool install() {
  g_owner.store(getpid());
  std::atexit(on_exit);
  std::at_quick_exit(on_exit);
  if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(on_sanitizer_death);
  for (int sig : kFatalSignals) {
    struct sigaction now {};
    sigaction(sig, nullptr, &now);
    // A signal this process was started ignoring (nohup's SIGHUP) stays so.
    if (!(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_IGN) continue;
    g_previous[sig] = now;
    g_handled[sig] = true;
    struct sigaction act {};
    act.sa_sigaction = on_fatal_signal;
    act.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&act.sa_mask);
    sigaction(sig, &act, nullptr);
  }
  return true;
}
inline const bool g_installed = install();

inline void remember(pid_t pid) {
  if (g_owner.load() != getpid()) {
    // A forked copy of the test program starting programs of its own.
    for (std::atomic<pid_t>& slot : g_started) slot.store(0);
    g_owner.store(getpid());
  }
  for (int pass = 0; pass < 2; ++pass)
    for (std::atomic<pid_t>& slot : g_started) {
      pid_t free_slot = 0;
      if (slot.compare_exchange_strong(free_slot, pid)) return;
      // A slot of a child that is gone (reaped) is free again.
      if (pass == 1 && !proc_stat(free_slot).exists) {
        if (slot.compare_exchange_strong(free_slot, pid)) return;
      }
    }
  // The table is full: the child still has its parent-death signal, and the
  // scan of this process's children at its end.
}

}  // namespace child_guard

// fork() for a child that runs a program: see the top of this file. In the
// child (0 returned) the process group and the parent-death signal are set;
// a child whose parent ended before it could ask for the signal ends at once.
inline pid_t guarded_fork() {
  (void)child_guard::g_installed;
  const pid_t parent = getpid();
  const bool from_main_thread = pid_t(syscall(SYS_gettid)) == parent;
  const pid_t pid = fork();
  if (pid == 0) {
    // Until it runs its program the child has the test program's handlers;
    // a signal sent to it meanwhile does what it did before they were
    // installed (the program's own are not there yet either).
    for (int sig : child_guard::kFatalSignals)
      if (child_guard::g_handled[sig]) sigaction(sig, &child_guard::g_previous[sig], nullptr);
    setpgid(0, 0);
    if (from_main_thread) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(125);
    }
    return 0;
  }
  if (pid > 0) {
    // Also from the parent, so that the group exists before anything is sent
    // to it (the child may not have run yet).
    setpgid(pid, pid);
    child_guard::remember(pid);
  }
  return pid;
}
