// Real-time tests of the sound: SDL's disk sound device on an exact clock,
// and the run-queue waits of a child's threads sampled as it runs.
//
// On its own the disk device writes a period to its file and then sleeps for
// one, so it runs slow by its own work (about 1 % at 32 kHz): a test of the
// latency would measure the device, not the program. Given a FIFO for its
// file and no sleep (SDL_DISKAUDIODELAY=0), it writes as fast as the FIFO's
// reader takes, and ExactClockDevice takes one 1,024-frame period at a time
// on an exact schedule, as a sound card's clock would. (The C library
// buffers one period of the device's writes, so its callbacks come two at a
// time, every two periods.) When the device has nothing for it on time (the
// program stopped, or its sound thread starved), the schedule starts again
// from when the period arrives: a card plays silence meanwhile, and the
// program's sound follows later. A reader that woke late (this test's own
// thread starved) catches up, and says by how much it was late.
//
// Times are CLOCK_MONOTONIC_RAW seconds, the clock of SDL's performance
// counter: the program's frame statistics (wall_us) are on it too.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

inline double raw_clock_s() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC_RAW, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Sleeps until raw_clock_s() reaches t (at once when it has).
inline void sleep_until_raw(double t) {
  for (double now = raw_clock_s(); now < t; now = raw_clock_s()) {
    const double left = t - now;
    timespec ts{time_t(left), long((left - std::floor(left)) * 1e9)};
    nanosleep(&ts, nullptr);
  }
}

class ExactClockDevice {
 public:
  static constexpr size_t kPeriodBytes = 1024 * 4;  // 1,024 stereo s16 frames

  // One period as it was read.
  struct Period {
    double due;   // when the schedule wanted it
    double woke;  // when the reader woke for it
    double read;  // when it was in (later than woke: the device had nothing yet)
  };

  ExactClockDevice() = default;
  ExactClockDevice(const ExactClockDevice&) = delete;
  ExactClockDevice& operator=(const ExactClockDevice&) = delete;
  ~ExactClockDevice() { stop(); }

  // Makes the FIFO `path`, starts reading it at `rate` frames a second and
  // points the child's environment at it; "" when it did, otherwise why not.
  std::string start(const std::string& path, double rate, std::map<std::string, std::string>* env) {
    stop();
    std::filesystem::remove(path);
    if (mkfifo(path.c_str(), 0600) != 0) return "mkfifo " + path + ": " + std::strerror(errno);
    // Open for reading and writing: the open does not wait for the device,
    // and the reads never meet an end when it closes.
    fd_ = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return "open " + path + ": " + std::strerror(errno);
    fcntl(fd_, F_SETPIPE_SZ, int(kPeriodBytes));  // the device at most a period ahead in the pipe
    period_s_ = 1024.0 / rate;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      bytes_.clear();
      periods_.clear();
    }
    stop_ = false;
    (*env)["SDL_AUDIODRIVER"] = "disk";
    (*env)["SDL_DISKAUDIOFILE"] = path;
    (*env)["SDL_DISKAUDIODELAY"] = "0";
    thread_ = std::thread([this] { run(); });
    return "";
  }

  // Stops reading at once; what was read stays.
  void stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

  // Everything the device played: stereo s16 frames, interleaved.
  std::vector<int16_t> frames() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<int16_t> out(bytes_.size() / 2);
    // Before the device has written anything both buffers are empty and
    // their data() may be null, which memcpy may not be given even for no
    // bytes.
    if (!out.empty()) std::memcpy(out.data(), bytes_.data(), out.size() * 2);
    return out;
  }
  std::vector<Period> periods() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return periods_;
  }
  double period_s() const { return period_s_; }

  // The first period read at or after time t (periods().size() when none).
  static size_t period_at(const std::vector<Period>& periods, double t) {
    size_t k = 0;
    while (k < periods.size() && periods[k].read < t) ++k;
    return k;
  }
  // How late the reader woke for its periods between two times, at most, in
  // ms: this test's thread starved (the device's clock was not kept).
  static double reader_late_ms(const std::vector<Period>& periods, double from, double to) {
    double late = 0.0;
    for (const Period& p : periods)
      if (p.read >= from && p.read < to) late = std::fmax(late, (p.woke - p.due) * 1000.0);
    return late;
  }

 private:
  void run() {
    std::vector<char> buf(kPeriodBytes);
    double due = raw_clock_s();
    while (!stop_) {
      sleep_until_raw(due);
      const double woke = raw_clock_s();
      size_t got = 0;
      while (got < kPeriodBytes && !stop_) {
        const ssize_t n = read(fd_, buf.data() + got, kPeriodBytes - got);
        if (n > 0) {
          got += size_t(n);
          continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) return;
        pollfd p{fd_, POLLIN, 0};
        poll(&p, 1, 20);
      }
      if (got < kPeriodBytes) break;
      const double in = raw_clock_s();
      {
        std::lock_guard<std::mutex> lock(mutex_);
        bytes_.insert(bytes_.end(), buf.begin(), buf.end());
        periods_.push_back({due, woke, in});
      }
      // The device had nothing on time: its clock goes on from here.
      if (in - woke > 0.002) due = in;
      due += period_s_;
    }
  }

  int fd_ = -1;
  double period_s_ = 0.0;
  std::atomic<bool> stop_{true};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<char> bytes_;
  std::vector<Period> periods_;
};

// The run-queue waits of a child's threads (the kernel's schedstat: time a
// thread could run but waited for a processor), sampled every 10 ms by a
// thread of the test while the child runs: what shows that the machine
// starved the program near a moment, as opposed to the program's own work
// taking long. A thread is chosen by name (SDL's sound thread is "SDLAudioP"
// and its device number), or as the process's main thread.
class RunQueueSampler {
 public:
  static constexpr const char* kMainThread = "";  // the thread whose id is the process's

  RunQueueSampler() = default;
  RunQueueSampler(const RunQueueSampler&) = delete;
  RunQueueSampler& operator=(const RunQueueSampler&) = delete;
  ~RunQueueSampler() { stop(); }

  void start(pid_t pid) {
    stop();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      samples_.clear();
      pid_ = pid;
    }
    stop_ = false;
    thread_ = std::thread([this, pid] {
      while (!stop_) {
        Sample s{raw_clock_s(), {}};
        std::error_code ec;
        for (const auto& t : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
          Thread th;
          std::getline(std::ifstream(t.path() / "comm"), th.name);
          double on_cpu = 0.0;
          if (std::ifstream(t.path() / "schedstat") >> on_cpu >> th.waited_ns)
            s.threads[pid_t(std::atol(t.path().filename().c_str()))] = th;
        }
        {
          std::lock_guard<std::mutex> lock(mutex_);
          samples_.push_back(std::move(s));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
  }
  void stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

  // The most that one chosen thread waited to run within `span` seconds,
  // anywhere from time a to time z (the samples around them included), in
  // ms.
  double longest_wait_ms(const std::string& who, double a, double z, double span = 0.1) const {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t first = 0, end = samples_.size();
    while (first + 1 < samples_.size() && samples_[first + 1].t <= a) ++first;
    for (size_t j = first; j < samples_.size(); ++j)
      if (samples_[j].t >= z) {
        end = j + 1;
        break;
      }
    double most = 0.0;
    for (size_t i = first; i < end; ++i)
      for (size_t k = i + 1; k < end && samples_[k].t - samples_[i].t <= span + 0.015; ++k)
        for (const auto& [tid, th] : samples_[k].threads) {
          const bool chosen = who == kMainThread ? tid == pid_ : th.name.rfind(who, 0) == 0;
          const auto before = samples_[i].threads.find(tid);
          if (chosen && before != samples_[i].threads.end())
            most = std::fmax(most, (th.waited_ns - before->second.waited_ns) / 1e6);
        }
    return most;
  }

 private:
  struct Thread {
    std::string name;
    double waited_ns = 0.0;
  };
  struct Sample {
    double t;
    std::map<pid_t, Thread> threads;
  };
  std::atomic<bool> stop_{true};
  std::thread thread_;
  mutable std::mutex mutex_;
  pid_t pid_ = -1;
  std::vector<Sample> samples_;
};

// Why the sound device's clock measured the machine between times a and z
// (empty: it did not): this test's reader woke 20 ms or more late (the
// device's clock was not kept), or the device had a period ready 10 ms or
// more after its time while the program's sound thread waited to run for
// half of that (a device late of the program's own doing is judged).
inline std::string device_starved(const std::vector<ExactClockDevice::Period>& periods, const RunQueueSampler& waits,
                                  double a, double z) {
  std::string why;
  for (const ExactClockDevice::Period& p : periods) {
    if (p.read < a || p.read >= z) continue;
    const double woke_late = (p.woke - p.due) * 1000.0, late = (p.read - p.woke) * 1000.0;
    if (woke_late >= 20.0) why += "the device's reader woke " + std::to_string(woke_late) + " ms late; ";
    if (late < 10.0) continue;
    const double waited = waits.longest_wait_ms("SDLAudio", p.woke - 0.05, p.read, p.read - p.woke + 0.05);
    if (waited >= late / 2)
      why += "the device read " + std::to_string(late) + " ms late, its thread having waited " +
             std::to_string(waited) + " ms to run; ";
  }
  return why;
}
