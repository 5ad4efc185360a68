// Command line, environment flags and debug.ini.
#include "runner/cmdline.h"

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runner/app_config.h"
#include "runtime/host_file.h"

void runner_options_defaults(RunnerOptions* o) {
  *o = RunnerOptions{};
  // -1 stands for "not given"; --volume stores 0 to 100, so the two cannot be confused.
  o->volume = -1;
  o->psg_vol_div = 8;
  // 0 lets runner_choose_target_fps fall back to debug.ini and then to the default rate.
  o->target_fps = 0.0;
}

// Lenient, unlike whole_int: "12abc" reads as 12 and "abc" as 0. Its callers clamp the result
// afterwards.
static int to_int(const char* s) { return (int)std::strtol(s, nullptr, 10); }

static int option_error(const char* msg) {
  std::fputs(msg, stderr);
  return 2;
}

// A whole base-10 integer (optional sign, digits, nothing after them) from lo
// to hi. Anything else is refused: "abc", "12abc", "1e3" and "" never read as
// a number.
static bool whole_int(const char* s, long lo, long hi, int* out) {
  const char* p = s;
  if (*p == '+' || *p == '-') ++p;
  // strtol would skip leading spaces and read an empty string as 0; asking for a digit here
  // refuses "", " 5" and a lone sign.
  if (*p < '0' || *p > '9') return false;
  while (*p >= '0' && *p <= '9') ++p;
  if (*p) return false;
  // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would refuse
  // a good number.
  errno = 0;
  const long v = std::strtol(s, nullptr, 10);
  // The range is checked on the long, before the cast: with bounds that fit an int, the cast
  // cannot change the value.
  if (errno == ERANGE || v < lo || v > hi) return false;
  *out = (int)v;
  return true;
}

// A decimal fraction (digits with at most one point, nothing else).
static bool decimal_fraction(const char* s, double* out) {
  const char* p = s;
  // The scan keeps out forms strtod would accept: signs, exponents, hex, "inf" and "nan". "60",
  // "60." and ".5" pass; "1e3" and "1.2.3" do not.
  bool digits = false, point = false;
  for (; *p; ++p) {
    if (*p >= '0' && *p <= '9')
      digits = true;
    else if (*p == '.' && !point)
      point = true;
    else
      return false;
  }
  // Refuses the empty string and a lone ".", which both get through the loop.
  if (!digits) return false;
  *out = std::strtod(s, nullptr);
  return true;
}

// Shared by --target-fps and debug.ini, so both take the same rates. "59.94" and "0" pass, "0.5"
// and "1000.5" are refused, and on refusal *out is left as it was.
bool runner_parse_target_fps(const char* text, double* out) {
  double v;
  // 0 means "not given"; otherwise a rate a display can be paced at.
  if (!text || !decimal_fraction(text, &v) || (v != 0.0 && (v < 1.0 || v > 1000.0))) return false;
  *out = v;
  return true;
}

// Options taking a value. Each stores the value (the text, or its number) into
// a field of RunnerOptions; `given` marks that the option was present. A
// number must be whole and within [lo, hi], else the run ends with status 2
// and a message naming the option; `what` says what the option takes. An
// option given last, without its value, ends the run the same way.
enum ArgKind { kArgInt, kArgText, kArgDouble };
// One row describes one option by byte offsets into RunnerOptions, so a single routine can fill
// fields of different types. `kind` must match the field's real type, because store_value writes
// through a cast that the compiler cannot check.
struct ValueOption {
  const char* name;
  ArgKind kind;
  size_t field;        // offset of the value
  ptrdiff_t given;     // offset of the "given" flag, or -1
  long lo, hi;         // range of an integer
  const char* what;    // what a number must be, for the message
};

#define OPT_FIELD(f) offsetof(RunnerOptions, f)
static constexpr const char* k_frame_count = "a frame count from 1 to 2147483647";
static constexpr const char* k_frame_number = "a frame number from 0 to 2147483647";
static constexpr const char* k_file_path = "a file path";
// Rows of text and frame-rate options leave lo and hi at 0, as they are not read for those kinds.
// Where 0 is a valid value, as for --port, the "given" flag is what tells it from an absent
// option.
static const ValueOption k_value_options[] = {
    {"--max-frames", kArgInt, OPT_FIELD(max_frames), OPT_FIELD(max_frames_given), 1, INT_MAX, k_frame_count},
    {"--framelog", kArgText, OPT_FIELD(framelog), -1, 0, 0, k_file_path},
    {"--replay-diagnostic", kArgText, OPT_FIELD(replay_diagnostic), -1, 0, 0, k_file_path},
    {"--port", kArgInt, OPT_FIELD(port), OPT_FIELD(port_given), 0, 65535, "a port number from 0 to 65535"},
    {"--target-fps", kArgDouble, OPT_FIELD(target_fps), -1, 0, 0, kTargetFpsRange},
    {"--snd-dump-frame", kArgInt, OPT_FIELD(snd_dump_frame), OPT_FIELD(snd_dump_frame_given), 0, INT_MAX,
     k_frame_number},
    {"--snd-dump-vint", kArgInt, OPT_FIELD(snd_dump_vint), OPT_FIELD(snd_dump_vint_given), 0, INT_MAX,
     "an interrupt count from 0 to 2147483647"},
    {"--script-start", kArgInt, OPT_FIELD(script_start), OPT_FIELD(script_start_given), 0, INT_MAX, k_frame_number},
    {"--script-right", kArgInt, OPT_FIELD(script_right), OPT_FIELD(script_right_given), 0, INT_MAX, k_frame_number},
    {"--mem-write-log", kArgText, OPT_FIELD(mem_write_log), -1, 0, 0, "a memory-write log file"},
    {"--wav", kArgText, OPT_FIELD(wav), -1, 0, 0, k_file_path},
    {"--hash-frames", kArgInt, OPT_FIELD(hash_frames), OPT_FIELD(hash_frames_given), 1, INT_MAX, k_frame_count},
    {"--input-script", kArgText, OPT_FIELD(input_script), -1, 0, 0, k_file_path},
    {"--exec-coverage-out", kArgText, OPT_FIELD(exec_coverage_out), -1, 0, 0, k_file_path},
    {"--pacing", kArgText, OPT_FIELD(pacing), -1, 0, 0, "a pacing mode (accurate or fiber)"},
    {"--interlace-display", kArgText, OPT_FIELD(interlace_display), -1, 0, 0,
     "an interlace display mode (tv or raw)"},
};

// The field must be an int: runner_parse_args writes 1 to it through a cast.
struct FlagOption {
  const char* name;
  size_t field;
};
static const FlagOption k_flag_options[] = {
    {"--runtime-uncapped", OPT_FIELD(runtime_uncapped)}, {"--turbo", OPT_FIELD(turbo)},
    {"--launcher", OPT_FIELD(launcher)},                 {"--no-launcher", OPT_FIELD(no_launcher)},
    {"--hash-on-mode", OPT_FIELD(hash_on_mode)},         {"--yield-log", OPT_FIELD(yield_log)},
    {"--debug", OPT_FIELD(debug)},                       {"--fresh-evidence", OPT_FIELD(fresh_evidence)},
};
#undef OPT_FIELD

// Returns the exit status 2, so a caller can print the message and end the parsing in one
// statement.
static int value_error(const char* option, const char* what, const char* value) {
  std::fprintf(stderr, "%s requires %s, not \"%s\"\n", option, what, duravur_shown_text(value).c_str());
  return 2;
}

static int missing_value(const char* option, const char* what) {
  std::fprintf(stderr, "%s requires %s\n", option, what);
  return 2;
}

// Stores the value; 2 (after the message) when a number is refused.
static int store_value(RunnerOptions* o, const ValueOption& opt, const char* value) {
  // The offsets are in bytes, so they are added to a char pointer.
  char* base = reinterpret_cast<char*>(o);
  switch (opt.kind) {
    case kArgInt: {
      int v;
      if (!whole_int(value, opt.lo, opt.hi, &v)) return value_error(opt.name, opt.what, value);
      *reinterpret_cast<int*>(base + opt.field) = v;
      break;
    }
    // The pointer is stored, not the text: it points into argv, which must live as long as the
    // options are used.
    case kArgText: *reinterpret_cast<const char**>(base + opt.field) = value; break;
    case kArgDouble: {
      double v;
      // Every kArgDouble option is checked as a frame rate; one with another range would need a
      // check of its own.
      if (!runner_parse_target_fps(value, &v)) return value_error(opt.name, opt.what, value);
      *reinterpret_cast<double*>(base + opt.field) = v;
      break;
    }
  }
  // Set only after the value was accepted, since a refused number returns earlier.
  if (opt.given >= 0) *reinterpret_cast<int*>(base + opt.given) = 1;
  return 0;
}

// --measure-runtime: digits only, 1..1,000,000.
static bool measure_count(const char* s, int* out) {
  // An empty string would pass the digit loop below, as there is nothing in it to refuse.
  if (!*s) return false;
  for (const char* p = s; *p; ++p)
    if (*p < '0' || *p > '9') return false;
  // No errno check is needed: a number too long for a long comes back as LONG_MAX, which is over
  // the upper bound.
  long v = std::strtol(s, nullptr, 10);
  if (v < 1 || v > 1000000) return false;
  *out = (int)v;
  return true;
}

// Returns 0, or 2 after a message at the first error, when `o` keeps what was stored up to then.
// The loop stores the options one by one; rules that involve several of them wait until it has
// ended, so the order on the command line does not matter to them.
int runner_parse_args(int argc, char** argv, RunnerOptions* o, int (*configure)(const char* mode)) {
  bool benchmark_given = false, measure_given = false, widescreen_given = false;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
    // The last argument without a leading "-" wins. The value of an ignored unknown option also
    // lands here: "--foo bar" sets the path to "bar".
    if (a[0] != '-') {
      o->rom_path = a;
      continue;
    }
    if (!std::strcmp(a, "--benchmark")) {
      if (!next || !whole_int(next, 1, INT_MAX, &o->benchmark))
        return option_error("--benchmark requires a positive frame count\n");
      benchmark_given = true;
      // Steps over the value, which would otherwise be read as the ROM path.
      ++i;
      continue;
    }
    if (!std::strcmp(a, "--measure-runtime")) {
      if (!next) return option_error("--measure-runtime requires a positive frame count\n");
      if (!measure_count(next, &o->measure_runtime))
        return option_error("--measure-runtime requires 1..1000000 frames\n");
      measure_given = true;
      ++i;
      continue;
    }
    if (!std::strcmp(a, "--widescreen")) {
      if (!next) return option_error("--widescreen requires off, fit, stage, or W:H and a custom renderer\n");
      // Only stored here; `configure` judges the mode after the loop, so with several --widescreen
      // options the last one counts.
      o->widescreen = next;
      widescreen_given = true;
      ++i;
      continue;
    }
    // The "=" form; "--pacing mode" in two arguments goes through the value table. An empty mode
    // after "=" is stored as an empty string, not as "not given".
    if (!std::strncmp(a, "--pacing=", 9)) {
      o->pacing = a + 9;
      continue;
    }
    if (!std::strncmp(a, "--interlace-display=", 20)) {
      o->interlace_display = a + 20;
      continue;
    }
    if (!std::strncmp(a, "--audio-backend=", 16)) {
      std::fputs("[audio] --audio-backend is obsolete (one backend)\n", stderr);
      continue;
    }
    if (!std::strcmp(a, "--volume")) {
      static constexpr const char* k_what = "a whole number (0 to 100)";
      int v;
      if (!next) return missing_value(a, k_what);
      // A whole number that fits an int is clamped, not refused: 150 becomes 100 and -5 becomes 0,
      // while "loud" ends the run with status 2.
      if (!whole_int(next, INT_MIN, INT_MAX, &v)) return value_error(a, k_what, next);
      o->volume = v < 0 ? 0 : v > 100 ? 100 : v;
      ++i;
      continue;
    }
    if (!std::strcmp(a, "--psg-vol-div")) {
      // Out of range is refused like every other value: the line names only
      // a divisor that is applied.
      static constexpr const char* k_what = "a whole number (1 to 64)";
      int v;
      if (!next) return missing_value(a, k_what);
      if (!whole_int(next, 1, 64, &v)) return value_error(a, k_what, next);
      std::fprintf(stderr, "[audio] PSG vol div = %d\n", v);
      o->psg_vol_div = v;
      ++i;
      continue;
    }
    bool matched = false;
    for (const FlagOption& f : k_flag_options) {
      // strcmp gives 0 on a match, so any other result moves on to the next row.
      if (std::strcmp(a, f.name)) continue;
      *reinterpret_cast<int*>(reinterpret_cast<char*>(o) + f.field) = 1;
      matched = true;
      break;
    }
    if (matched) continue;
    for (const ValueOption& v : k_value_options) {
      if (std::strcmp(a, v.name)) continue;
      // Without its value the option would be dropped and the run would go on
      // as if it had not been asked for (a run that never ends, no script).
      if (!next) return missing_value(v.name, v.what);
      // The next argument is taken as the value even when it begins with "-": "--wav --turbo"
      // captures to a file named "--turbo".
      if (int status = store_value(o, v, next)) return status;
      ++i;
      break;
    }
    // Anything else beginning with "-" is ignored.
  }

  // Applied after the loop, so the benchmark's frame count replaces one from --max-frames wherever
  // that stood.
  if (benchmark_given) {
    o->max_frames = o->benchmark;
    o->turbo = 1;
    o->no_launcher = 1;
  }
  if (measure_given) {
    // o->turbo is set by --turbo and by the benchmark block above, so this check has to come
    // before turbo is cleared below.
    if (benchmark_given || o->turbo || o->max_frames_given)
      return option_error("--measure-runtime cannot combine with --benchmark, --turbo or --max-frames\n");
    // The number of frames to measure becomes the run's frame limit.
    o->max_frames = o->measure_runtime;
    o->no_launcher = 1;
    o->turbo = 0;
  }
  if (o->runtime_uncapped && !measure_given) return option_error("--runtime-uncapped requires --measure-runtime\n");
  // Last, so that `configure` is not called when an earlier rule has refused the options. A null
  // `configure` refuses any --widescreen.
  if (widescreen_given && (!configure || !configure(o->widescreen)))
    return option_error("--widescreen requires off, fit, stage, or W:H and a custom renderer\n");
  return 0;
}

// Options that 0 is a valid value for are tested by their "given" flag: --port 0 suppresses the
// launcher, while --target-fps 0 counts as not given and does not.
bool runner_options_suppress_launcher(const RunnerOptions* o) {
  return o->input_script || o->hash_on_mode || o->wav || o->mem_write_log || o->target_fps != 0.0 ||
         o->script_start_given || o->script_right_given || o->max_frames != 0 || o->hash_frames_given ||
         o->snd_dump_vint_given || o->snd_dump_frame_given || o->no_launcher || o->turbo || o->port_given ||
         o->replay_diagnostic || o->benchmark || o->measure_runtime;
}

// ---------------------------------------------------------------------------
// Environment

int env_flag(const char* name) {
  // Off when unset, empty or exactly "0". "00" counts as on here but as off in runner_env_on,
  // which looks only at the first character.
  const char* v = std::getenv(name);
  return v && *v && std::strcmp(v, "0") != 0;
}

int runner_env_on(const char* name) {
  const char* v = std::getenv(name);
  return v && *v && *v != '0';
}

// Mere presence is enough: a variable set to an empty string or to "0" counts.
int runner_env_present(const char* name) { return std::getenv(name) != nullptr; }

int runner_gamescope_session() {
  static constexpr const char* k_session_vars[] = {"SteamDeck", "SteamGamepadUI", "SteamTenfoot",
                                                   "GAMESCOPE_WAYLAND_DISPLAY", "GAMESCOPE_XWAYLAND_DISPLAY"};
  // One variable that env_flag takes as on is enough; one set to "0" does not count.
  for (const char* name : k_session_vars)
    if (env_flag(name)) return 1;
  // The variable may hold a list of names, so the name is searched for as a substring, in lower
  // case.
  const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
  return desktop && std::strstr(desktop, "gamescope") ? 1 : 0;
}

void runner_rewind_settings(int* enabled, int* depth, int* interval) {
  *enabled = g_app_config.rewind_enabled;
  *depth = g_app_config.rewind_depth;
  *interval = g_app_config.rewind_interval;
  const char* v = std::getenv("RIDEZIREZEZEV_IRIDEV");
  // The environment can only switch rewind off; any value not starting with "0" leaves the
  // configured setting.
  if (v && v[0] == '0') *enabled = 0;
  v = std::getenv("RIDEZIREZEZEV_IRIDEV_DEPTH");
  // Values from the configuration and the environment both pass the clamp at the end: a depth of
  // "1000" becomes 240, and "abc" reads as 0 and becomes 4.
  if (v && *v) *depth = to_int(v);
  v = std::getenv("RIDEZIREZEZEV_IRIDEV_INTERVAL");
  if (v && *v) *interval = to_int(v);
  *depth = *depth < 4 ? 4 : *depth > 240 ? 240 : *depth;
  *interval = *interval < 1 ? 1 : *interval > 60 ? 60 : *interval;
}

// ---------------------------------------------------------------------------
// debug.ini

static void trim(std::string& s, const char* left, const char* right) {
  // Finds the last character to keep and cuts after it. A string of nothing but trimmed characters
  // has none and is emptied.
  size_t end = s.find_last_not_of(right);
  s.erase(end == std::string::npos ? 0 : end + 1);
  size_t start = s.find_first_not_of(left);
  s.erase(0, start == std::string::npos ? s.size() : start);
}

void runner_read_debug_ini(const char* path, DebugIni* out) {
  *out = DebugIni{};
  char why[160];
  FILE* f = path ? duravur_open_bounded_file(path, kReadMaxSettings, why, sizeof why) : nullptr;
  // With no file, `out` keeps its defaults and `exists` stays 0. A null path and a missing file
  // pass without a message, since the settings are optional.
  if (!f) {
    // A file over its bound has been told by the reader, with its size.
    if (path && errno != ENOENT && errno != EFBIG)
      std::fprintf(stderr, "[debug.ini] cannot read %s: %s; ignored\n", duravur_shown_text(path).c_str(), why);
    return;
  }
  out->exists = 1;
  std::string line;
  bool too_long;
  int line_no = 0;
  while (duravur_read_whole_line(f, &line, 255, &too_long)) {
    // Counted before the length check, so that lines skipped as too long still keep the numbers in
    // later messages right.
    ++line_no;
    if (too_long) {
      std::fprintf(stderr, "[debug.ini] %s:%d: line longer than 255 characters; ignored\n",
                   duravur_shown_text(path).c_str(), line_no);
      continue;
    }
    const size_t eq = line.find('=');
    // Blank lines and section headings have no "=" and are passed over. A line such as ";
    // pacing=fiber" is split, but its key "; pacing" matches none of the names below.
    if (eq == std::string::npos) continue;
    // Split at the first "=", so any later one stays in the value.
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    trim(key, " \t", " \t");
    // The value runs to the end of the line, so it may carry the line ending, also a "\r\n" one;
    // the key cannot.
    trim(value, " \t", " \t\r\n");
    if (key == "target_fps") {
      double v;
      // When the key is repeated, the last accepted value wins; a refused one leaves the earlier
      // value and is counted.
      if (runner_parse_target_fps(value.c_str(), &v)) {
        out->target_fps = v;
      } else {
        std::fprintf(stderr, "[debug.ini] %s:%d: target_fps = \"%s\" is refused: it takes %s, as --target-fps does\n",
                     duravur_shown_text(path).c_str(), line_no, duravur_shown_text(value).c_str(), kTargetFpsRange);
        out->refused += 1;
      }
    } else if (key == "pacing") {
      // Copied without a check, cut to the size of the field; runner_choose_pacing judges the word
      // later. An empty value counts there as not given.
      std::snprintf(out->pacing, sizeof out->pacing, "%s", value.c_str());
    } else if (key == "interlace_display") {
      std::snprintf(out->interlace_display, sizeof out->interlace_display, "%s", value.c_str());
    }
  }
  std::fclose(f);
}

int runner_choose_pacing(const RunnerOptions* o, const DebugIni* ini, int current) {
  // The command line goes before debug.ini; with neither, `current` comes back unchanged. An
  // unknown word also keeps `current`, after a message.
  const char* mode = o->pacing ? o->pacing : ini->pacing[0] ? ini->pacing : nullptr;
  if (mode) {
    if (!std::strcmp(mode, "accurate"))
      current = 1;
    else if (!std::strcmp(mode, "fiber"))
      current = 0;
    else
      std::fprintf(stderr, "[pacing] unknown mode '%s' \u2014 using compiled default\n", duravur_shown_text(mode).c_str());
  }
  std::fprintf(stderr, "[pacing] mode=%s\n", current ? "accurate" : "fiber");
  return current;
}

int runner_choose_interlace(const RunnerOptions* o, const DebugIni* ini, int current) {
  // An empty mode from the command line still hides the one in debug.ini, because only a null
  // pointer falls through. The check below then leaves `current` as it is.
  const char* mode = o->interlace_display ? o->interlace_display : ini->interlace_display;
  if (mode && *mode) {
    static constexpr const char* k_tv[] = {"tv", "original", "squash"};
    static constexpr const char* k_raw[] = {"raw", "full", "expanded"};
    // -1 marks a word found in neither list. Unlike the pacing choice, it then selects tv (0), not
    // `current`.
    int chosen = -1;
    for (const char* w : k_tv)
      if (!std::strcmp(mode, w)) chosen = 0;
    for (const char* w : k_raw)
      if (!std::strcmp(mode, w)) chosen = 1;
    if (chosen < 0) {
      std::fprintf(stderr, "[display] unknown interlace_display=%s (use tv|raw); using tv\n",
                   duravur_shown_text(mode).c_str());
      chosen = 0;
    }
    current = chosen;
  }
  std::fprintf(stderr, "[display] interlace_display=%s\n", current ? "raw" : "tv");
  return current;
}

double runner_choose_target_fps(const RunnerOptions* o, const DebugIni* ini) {
  // The command line goes before debug.ini, and 0 in either means "not given". The default is
  // 60000/1001, printed as 59.9401.
  double fps = o->target_fps > 0 ? o->target_fps : ini->target_fps > 0 ? ini->target_fps : 60000.0 / 1001.0;
  std::fprintf(stderr, "[pacer] target frame rate: %.4f fps\n", fps);
  return fps;
}
