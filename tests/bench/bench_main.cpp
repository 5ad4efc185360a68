// qd2-bench's main: the library's runner, and on the console a summary of the
// guest pairs (a routine run translated and on the interpreter, benchmarks
// named BM_<Name>Translated / BM_<Name>Interpreted, with or without an
// underscore before the mode) from this one run: each pair's CPU time per
// iteration (the timed call's own time for pairs timed by hand; of a repeated
// run, the fastest repetition) and their ratio, then the median and the
// lowest ratio. (With main defined here, the library's benchmark_main archive
// adds nothing.)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct PairTimes {
  double translated = 0, interpreted = 0;  // CPU ns per iteration; 0 = not run
};

// The pair and mode of a benchmark's name; false for any other benchmark.
bool split_pair(const std::string& name, std::string* pair, bool* translated) {
  static constexpr const char* kModes[] = {"Translated", "Interpreted"};
  if (name.rfind("BM_", 0) != 0) return false;
  for (int m = 0; m < 2; m++) {
    const std::string mode = kModes[m];
    if (name.size() <= 3 + mode.size() || name.compare(name.size() - mode.size(), mode.size(), mode) != 0) continue;
    std::string p = name.substr(3, name.size() - 3 - mode.size());
    if (!p.empty() && p.back() == '_') p.pop_back();
    if (p.empty()) return false;
    *pair = p;
    *translated = m == 0;
    return true;
  }
  return false;
}

class PairReporter : public benchmark::ConsoleReporter {
 public:
  PairReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred || r.iterations == 0) continue;
      std::string pair;
      bool translated;
      if (!split_pair(r.run_name.function_name, &pair, &translated)) continue;
      // A pair timed by hand (UseManualTime: the call alone, its fixture set
      // up outside the time) reports that time; the others their CPU time.
      const bool manual = r.run_name.time_type == "manual_time";
      const double ns = (manual ? r.GetAdjustedRealTime() : r.GetAdjustedCPUTime()) *
                        benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                        benchmark::GetTimeUnitMultiplier(r.time_unit);
      // Repeated (--benchmark_repetitions): the fastest repetition, as a
      // shared machine's noise only ever adds time.
      double& slot = translated ? pairs_[pair].translated : pairs_[pair].interpreted;
      if (slot == 0 || ns < slot) slot = ns;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    std::vector<std::pair<double, std::string>> ratios;
    std::string lines;
    for (const auto& [name, t] : pairs_) {
      if (t.translated <= 0 || t.interpreted <= 0) continue;
      const double ratio = t.interpreted / t.translated;
      ratios.emplace_back(ratio, name);
      char line[160];
      std::snprintf(line, sizeof line, "  %-24s %14.0f ns %14.0f ns %8.2fx\n", name.c_str(), t.translated,
                    t.interpreted, ratio);
      lines += line;
    }
    if (ratios.empty()) return ConsoleReporter::Finalize();
    std::sort(ratios.begin(), ratios.end());
    const size_t n = ratios.size();
    const double median = n % 2 ? ratios[n / 2].first : (ratios[n / 2 - 1].first + ratios[n / 2].first) / 2;
    std::FILE* out = stdout;
    std::fflush(out);
    GetOutputStream().flush();
    std::fprintf(out, "\nGuest pairs, time per iteration (CPU, or the timed call's own; this run):\n  %-24s %17s %17s %9s\n%s", "routine",
                 "translated", "interpreted", "ratio", lines.c_str());
    std::fprintf(out, "Guest pairs: %zu, median ratio %.2fx, lowest %.2fx (%s)\n", n, median, ratios[0].first,
                 ratios[0].second.c_str());
    std::fflush(out);
    ConsoleReporter::Finalize();
  }

 private:
  std::map<std::string, PairTimes> pairs_;
};

// True when the command line asks for another output format than the console.
bool other_format(int argc, char** argv) {
  for (int i = 1; i < argc; i++) {
    const char* a = argv[i];
    static constexpr char kFlag[] = "--benchmark_format=";
    if (std::strncmp(a, kFlag, sizeof kFlag - 1) == 0 && std::strcmp(a + sizeof kFlag - 1, "console") != 0)
      return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const bool plain = other_format(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (plain) {
    benchmark::RunSpecifiedBenchmarks();
  } else {
    PairReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
  }
  benchmark::Shutdown();
  return 0;
}
