// Command line: option errors, values, the rules after parsing, the launcher
// rule; environment flags; debug.ini with the pacing, interlace and target
// rate choices.
#include <gtest/gtest.h>

#include <initializer_list>

#include "runner/app_config.h"
#include "runner/cmdline.h"
#include "runner/runner_test_util.h"

namespace {

// Feeds tables of inputs to the runner's argument parser, its environment readers and its
// debug.ini reader, and compares the results and, in many cases, the exact text on standard error.
// Command lines go through parse(), which builds an argument vector, fills in the defaults,
// captures standard error and hands back status, text and options together. The function below is
// the configure callback it passes by default: it accepts three modes, so "stage" counts as
// refused. The environment tests change variables of the whole process and clear them at the end.
// The debug.ini test rewrites one file and reuses one DebugIni and one RunnerOptions, so its steps
// depend on their order.
int accept_known_modes(const char* mode) {
  return !std::strcmp(mode, "off") || !std::strcmp(mode, "fit") || !std::strcmp(mode, "16:9");
}

// The status and text belong to each result, but the string options in o point into static storage
// that the next parse() call overwrites. Read those before parsing again.
struct Parsed {
  int status;
  std::string err;
  RunnerOptions o;
};

// Passing nullptr for configure stands for a runner without a game layer. GoogleTest allows one
// standard error capture at a time, so this must not be called while a test is capturing.
Parsed parse(std::initializer_list<const char*> args, int (*configure)(const char*) = accept_known_modes) {
  static std::vector<std::string> storage;  // options keep pointers into argv
  // Starts each call with the program name alone, which drops the arguments of the call before.
  storage.assign(1, "qd2");
  for (const char* a : args) storage.push_back(a);
  static std::vector<char*> argv;
  argv.clear();
  // Pointers are taken only after the last string is stored: a push_back that reallocates would
  // move the strings and leave earlier pointers dangling. No null pointer ends the array, so the
  // count passed along is its only bound.
  for (std::string& s : storage) argv.push_back(s.data());
  Parsed p;
  // Options that are not on the command line must read as their defaults, so these are set before
  // the parser runs.
  runner_options_defaults(&p.o);
  testing::internal::CaptureStderr();
  p.status = runner_parse_args((int)argv.size(), argv.data(), &p.o, configure);
  p.err = testing::internal::GetCapturedStderr();
  return p;
}

TEST(Cmdline, OptionErrorsExitWithStatusTwo) {
  struct {
    // The array behind each list lives as long as the table, because the rows are initialised
    // directly with braces.
    std::initializer_list<const char*> args;
    const char* message;
  } cases[] = {
      {{"--benchmark"}, "--benchmark requires a positive frame count\n"},
      {{"--benchmark", "0"}, "--benchmark requires a positive frame count\n"},
      {{"--measure-runtime"}, "--measure-runtime requires a positive frame count\n"},
      {{"--measure-runtime", "1e3"}, "--measure-runtime requires 1..1000000 frames\n"},
      {{"--measure-runtime", ""}, "--measure-runtime requires 1..1000000 frames\n"},
      {{"--measure-runtime", "-5"}, "--measure-runtime requires 1..1000000 frames\n"},
      {{"--measure-runtime", "0"}, "--measure-runtime requires 1..1000000 frames\n"},
      {{"--measure-runtime", "1000001"}, "--measure-runtime requires 1..1000000 frames\n"},
      {{"--measure-runtime", "99999999999999999999"}, "--measure-runtime requires 1..1000000 frames\n"},
      {{"--measure-runtime", "10", "--turbo"},
       "--measure-runtime cannot combine with --benchmark, --turbo or --max-frames\n"},
      {{"--max-frames", "5", "--measure-runtime", "10"},
       "--measure-runtime cannot combine with --benchmark, --turbo or --max-frames\n"},
      {{"--benchmark", "5", "--measure-runtime", "10"},
       "--measure-runtime cannot combine with --benchmark, --turbo or --max-frames\n"},
      {{"--runtime-uncapped"}, "--runtime-uncapped requires --measure-runtime\n"},
      {{"--widescreen"}, "--widescreen requires off, fit, stage, or W:H and a custom renderer\n"},
      {{"--widescreen", "stage"}, "--widescreen requires off, fit, stage, or W:H and a custom renderer\n"},
      // Numbers must be complete and in range.
      {{"--benchmark", "1e3"}, "--benchmark requires a positive frame count\n"},
      {{"--benchmark", "-1"}, "--benchmark requires a positive frame count\n"},
      {{"--benchmark", "abc"}, "--benchmark requires a positive frame count\n"},
      {{"--benchmark", "99999999999"}, "--benchmark requires a positive frame count\n"},
      {{"--max-frames", "abc"}, "--max-frames requires a frame count from 1 to 2147483647, not \"abc\"\n"},
      {{"--max-frames", "-1"}, "--max-frames requires a frame count from 1 to 2147483647, not \"-1\"\n"},
      {{"--max-frames", "0"}, "--max-frames requires a frame count from 1 to 2147483647, not \"0\"\n"},
      {{"--max-frames", "12abc"}, "--max-frames requires a frame count from 1 to 2147483647, not \"12abc\"\n"},
      {{"--max-frames", ""}, "--max-frames requires a frame count from 1 to 2147483647, not \"\"\n"},
      {{"--max-frames", "2147483648"},
       "--max-frames requires a frame count from 1 to 2147483647, not \"2147483648\"\n"},
      {{"--target-fps", "0.001"}, "--target-fps requires 0 or a frame rate from 1 to 1000, not \"0.001\"\n"},
      {{"--target-fps", "fast"}, "--target-fps requires 0 or a frame rate from 1 to 1000, not \"fast\"\n"},
      {{"--target-fps", "1e3"}, "--target-fps requires 0 or a frame rate from 1 to 1000, not \"1e3\"\n"},
      {{"--target-fps", "-60"}, "--target-fps requires 0 or a frame rate from 1 to 1000, not \"-60\"\n"},
      {{"--target-fps", "1000.5"}, "--target-fps requires 0 or a frame rate from 1 to 1000, not \"1000.5\"\n"},
      {{"--volume", "loud"}, "--volume requires a whole number (0 to 100), not \"loud\"\n"},
      {{"--volume", "50%"}, "--volume requires a whole number (0 to 100), not \"50%\"\n"},
      {{"--psg-vol-div", "x"}, "--psg-vol-div requires a whole number (1 to 64), not \"x\"\n"},
      // Out of range is refused too, and nothing claims it was applied.
      {{"--psg-vol-div", "0"}, "--psg-vol-div requires a whole number (1 to 64), not \"0\"\n"},
      {{"--psg-vol-div", "65"}, "--psg-vol-div requires a whole number (1 to 64), not \"65\"\n"},
      {{"--psg-vol-div", "-8"}, "--psg-vol-div requires a whole number (1 to 64), not \"-8\"\n"},
      {{"--port", "65536"}, "--port requires a port number from 0 to 65535, not \"65536\"\n"},
      {{"--snd-dump-frame", "-2"}, "--snd-dump-frame requires a frame number from 0 to 2147483647, not \"-2\"\n"},
      {{"--snd-dump-vint", "3x"},
       "--snd-dump-vint requires an interrupt count from 0 to 2147483647, not \"3x\"\n"},
      {{"--script-start", "1.5"}, "--script-start requires a frame number from 0 to 2147483647, not \"1.5\"\n"},
      {{"--script-right", " 4"}, "--script-right requires a frame number from 0 to 2147483647, not \" 4\"\n"},
      {{"--hash-frames", "0"}, "--hash-frames requires a frame count from 1 to 2147483647, not \"0\"\n"},
  };
  // The rows sit on both sides of the limits: 1000001 is one above what --measure-runtime takes
  // and 2147483648 is one above the largest 32-bit int. The clash with --measure-runtime is tried
  // with the other option before it and after it.
  for (auto& c : cases) {
    Parsed p = parse(c.args);
    EXPECT_EQ(p.status, 2) << c.message;
    // Compares the whole text, so a second message or a missing newline fails the case.
    EXPECT_EQ(p.err, c.message);
  }
  // Without the game layer's configure every --widescreen fails.
  EXPECT_EQ(parse({"--widescreen", "fit"}, nullptr).status, 2);
}

// Every option that takes a value, given last without one, ends the run with
// status 2 and names the option (it is never dropped: `--max-frames` alone
// would otherwise leave a run that never ends).
TEST(Cmdline, AnOptionGivenLastWithoutItsValueIsRefused) {
  struct {
    const char* option;
    const char* message;
  } cases[] = {
      {"--max-frames", "--max-frames requires a frame count from 1 to 2147483647\n"},
      {"--framelog", "--framelog requires a file path\n"},
      {"--replay-diagnostic", "--replay-diagnostic requires a file path\n"},
      {"--port", "--port requires a port number from 0 to 65535\n"},
      {"--target-fps", "--target-fps requires 0 or a frame rate from 1 to 1000\n"},
      {"--snd-dump-frame", "--snd-dump-frame requires a frame number from 0 to 2147483647\n"},
      {"--snd-dump-vint", "--snd-dump-vint requires an interrupt count from 0 to 2147483647\n"},
      {"--script-start", "--script-start requires a frame number from 0 to 2147483647\n"},
      {"--script-right", "--script-right requires a frame number from 0 to 2147483647\n"},
      {"--mem-write-log", "--mem-write-log requires a memory-write log file\n"},
      {"--wav", "--wav requires a file path\n"},
      {"--hash-frames", "--hash-frames requires a frame count from 1 to 2147483647\n"},
      {"--input-script", "--input-script requires a file path\n"},
      {"--exec-coverage-out", "--exec-coverage-out requires a file path\n"},
      {"--pacing", "--pacing requires a pacing mode (accurate or fiber)\n"},
      {"--interlace-display", "--interlace-display requires an interlace display mode (tv or raw)\n"},
      {"--volume", "--volume requires a whole number (0 to 100)\n"},
      {"--psg-vol-div", "--psg-vol-div requires a whole number (1 to 64)\n"},
      {"--benchmark", "--benchmark requires a positive frame count\n"},
      {"--measure-runtime", "--measure-runtime requires a positive frame count\n"},
      {"--widescreen", "--widescreen requires off, fit, stage, or W:H and a custom renderer\n"},
  };
  for (auto& c : cases) {
    // Alone, and last after a ROM path and another option.
    for (Parsed p : {parse({c.option}), parse({"rom.bin", "--turbo", c.option})}) {
      // Both command lines were parsed before this body runs, and the second call has overwritten
      // the strings of the first. Only the status and the text, which each result owns, can be
      // checked here.
      EXPECT_EQ(p.status, 2) << c.option;
      EXPECT_EQ(p.err, c.message);
    }
  }
}

TEST(Cmdline, ValuesAndRules) {
  Parsed p = parse({"--measure-runtime", "1000000", "--runtime-uncapped"});
  ASSERT_EQ(p.status, 0) << p.err;
  // The count of --measure-runtime lands in max_frames, and 1000000 is the largest it takes.
  // Unlike --benchmark below, it leaves turbo off.
  EXPECT_EQ(p.o.max_frames, 1000000);
  EXPECT_EQ(p.o.no_launcher, 1);
  EXPECT_EQ(p.o.turbo, 0);

  p = parse({"--benchmark", "300"});
  ASSERT_EQ(p.status, 0);
  EXPECT_EQ(p.o.max_frames, 300);
  EXPECT_EQ(p.o.turbo, 1);
  EXPECT_EQ(p.o.no_launcher, 1);

  p = parse({"a.bin", "--volume", "150", "b.bin", "--bogus", "--target-fps", "50.5"});
  // The last path given wins. The fractional rate stands behind --bogus, so finding 50.5 shows
  // that an unknown option does not end the parsing.
  EXPECT_STREQ(p.o.rom_path, "b.bin");
  EXPECT_EQ(p.o.volume, 100);
  EXPECT_DOUBLE_EQ(p.o.target_fps, 50.5);
  // A whole number outside the range is clamped for the volume, -5 to 0 and 150 to 100, whereas
  // --psg-vol-div refuses one.
  EXPECT_EQ(parse({"--volume", "-5"}).o.volume, 0);
  // A leading plus sign is part of a valid number, though a leading blank is not.
  EXPECT_EQ(parse({"--max-frames", "+12"}).o.max_frames, 12);
  EXPECT_EQ(parse({"--max-frames", "2147483647"}).o.max_frames, 2147483647);
  EXPECT_DOUBLE_EQ(parse({"--target-fps", "1000"}).o.target_fps, 1000.0);
  // Zero is accepted on its own, although the range of rates starts at 1.
  EXPECT_DOUBLE_EQ(parse({"--target-fps", "0"}).o.target_fps, 0.0);
  EXPECT_EQ(parse({"--port", "65535"}).o.port, 65535);
  EXPECT_EQ(parse({"--hash-frames", "1"}).o.hash_frames, 1);

  EXPECT_EQ(parse({}).o.psg_vol_div, 8);
  for (int div : {1, 16, 64}) {
    // The temporary string lives until the end of this statement, which is long enough because
    // parse() copies its arguments.
    p = parse({"--psg-vol-div", std::to_string(div).c_str()});
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(p.o.psg_vol_div, div);
    // This option reports its value even on success, so standard error is not empty here.
    EXPECT_EQ(p.err, "[audio] PSG vol div = " + std::to_string(div) + "\n");
  }

  // Covers the form with an equals sign next to the form with a separate value.
  p = parse({"--pacing=accurate", "--interlace-display", "raw", "--audio-backend=sdl"});
  EXPECT_STREQ(p.o.pacing, "accurate");
  EXPECT_STREQ(p.o.interlace_display, "raw");
  EXPECT_EQ(p.err, "[audio] --audio-backend is obsolete (one backend)\n");

  p = parse({"--widescreen", "16:9", "--launcher", "--debug", "--yield-log"});
  ASSERT_EQ(p.status, 0);
  EXPECT_STREQ(p.o.widescreen, "16:9");
  EXPECT_EQ(p.o.launcher + p.o.debug + p.o.yield_log, 3);
}

TEST(Cmdline, OptionsThatKeepTheLauncherAway) {
  // Each row is parsed alone, so no option can hide behind another. A script start of 0 counts as
  // given, so the default has to be distinguishable from frame 0.
  const std::initializer_list<const char*> suppressing[] = {
      {"--input-script", "s.txt"}, {"--hash-on-mode"},           {"--wav", "o.wav"},
      {"--mem-write-log", "x"},    {"--target-fps", "30"},       {"--script-start", "0"},
      {"--script-right", "5"},     {"--max-frames", "10"},       {"--hash-frames", "1"},
      {"--snd-dump-vint", "3"},    {"--snd-dump-frame", "3"},    {"--no-launcher"},
      {"--turbo"},                 {"--port", "1"},              {"--benchmark", "2"},
      {"--measure-runtime", "2"},  {"--replay-diagnostic", "r"},
  };
  for (auto& args : suppressing) {
    Parsed p = parse(args);
    EXPECT_TRUE(runner_options_suppress_launcher(&p.o)) << *args.begin();
  }
  // A target rate of 0 leaves the launcher in place, while 30 above keeps it away.
  const std::initializer_list<const char*> neutral[] = {
      {"--launcher"}, {"--debug"}, {"--volume", "5"}, {"--target-fps", "0"}, {"rom.bin"}, {"--pacing", "fiber"}};
  for (auto& args : neutral) {
    Parsed p = parse(args);
    EXPECT_FALSE(runner_options_suppress_launcher(&p.o)) << *args.begin();
  }
}

TEST(Cmdline, EnvironmentFlags) {
  struct {
    const char* value;  // null: unset
    // The expected results of env_flag, runner_env_on and runner_env_present, in that order. They
    // differ on purpose-made values: "00" is set for the first but not on for the second, and an
    // empty string is present but neither set nor on.
    int flag, on, present;
  } cases[] = {
      {nullptr, 0, 0, 0}, {"", 0, 0, 1}, {"0", 0, 0, 1}, {"00", 1, 0, 1}, {"1", 1, 1, 1}, {"yes", 1, 1, 1},
  };
  for (auto& c : cases) {
    if (c.value)
      setenv("QD2_RUNNER_TEST_FLAG", c.value, 1);
    else
      unsetenv("QD2_RUNNER_TEST_FLAG");
    EXPECT_EQ(env_flag("QD2_RUNNER_TEST_FLAG"), c.flag) << (c.value ? c.value : "(unset)");
    EXPECT_EQ(runner_env_on("QD2_RUNNER_TEST_FLAG"), c.on) << (c.value ? c.value : "(unset)");
    EXPECT_EQ(runner_env_present("QD2_RUNNER_TEST_FLAG"), c.present);
  }
  unsetenv("QD2_RUNNER_TEST_FLAG");

  const char* session_vars[] = {"SteamDeck", "SteamGamepadUI", "SteamTenfoot", "GAMESCOPE_WAYLAND_DISPLAY",
                                "GAMESCOPE_XWAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP"};
  // The desktop running the tests may have set these, and the first check needs a session without
  // them.
  for (const char* v : session_vars) unsetenv(v);
  EXPECT_EQ(runner_gamescope_session(), 0);
  setenv("SteamDeck", "0", 1);
  EXPECT_EQ(runner_gamescope_session(), 0);
  // The name is found as one part of a colon-separated list, while SteamDeck is still "0".
  setenv("XDG_CURRENT_DESKTOP", "KDE:gamescope", 1);
  EXPECT_EQ(runner_gamescope_session(), 1);
  // Removed first, so that the next result comes from SteamDeck alone.
  unsetenv("XDG_CURRENT_DESKTOP");
  setenv("SteamDeck", "1", 1);
  EXPECT_EQ(runner_gamescope_session(), 1);
  unsetenv("SteamDeck");
}

TEST(Cmdline, RewindSettingsFromTheEnvironment) {
  reset_settings();
  unsetenv("RIDEZIREZEZEV_IRIDEV");
  unsetenv("RIDEZIREZEZEV_IRIDEV_DEPTH");
  unsetenv("RIDEZIREZEZEV_IRIDEV_INTERVAL");
  int on, depth, interval;
  runner_rewind_settings(&on, &depth, &interval);
  // With nothing set, rewind is on with a depth of 60 and an interval of 6.
  EXPECT_EQ(on, 1);
  EXPECT_EQ(depth, 60);
  EXPECT_EQ(interval, 6);
  // The word starts with the digit zero, not a letter, and still turns rewind off.
  setenv("RIDEZIREZEZEV_IRIDEV", "0ff", 1);
  setenv("RIDEZIREZEZEV_IRIDEV_DEPTH", "1000", 1);
  setenv("RIDEZIREZEZEV_IRIDEV_INTERVAL", "0", 1);
  runner_rewind_settings(&on, &depth, &interval);
  EXPECT_EQ(on, 0);
  // Numbers out of range are clamped, not refused: a depth of 1000 becomes 240 and an interval of
  // 0 becomes 1.
  EXPECT_EQ(depth, 240);
  EXPECT_EQ(interval, 1);
  unsetenv("RIDEZIREZEZEV_IRIDEV");
  unsetenv("RIDEZIREZEZEV_IRIDEV_DEPTH");
  unsetenv("RIDEZIREZEZEV_IRIDEV_INTERVAL");
}

TEST(Cmdline, DebugIniAndTheChoices) {
  TempDir dir;
  std::string ini_path = dir.file("debug.ini");
  DebugIni ini;
  // The file does not exist yet, and ini has not been initialised, so the reader itself must set
  // exists to 0.
  runner_read_debug_ini(ini_path.c_str(), &ini);
  EXPECT_EQ(ini.exists, 0);

  // Blanks and tabs around the key and the value, and the carriage return, must be trimmed. The
  // line without an equals sign and the unknown key must not stop the reader.
  write_file(ini_path, "  pacing \t=  accurate  \t\r\nnot a setting\nother=1\n");
  runner_read_debug_ini(ini_path.c_str(), &ini);
  EXPECT_EQ(ini.exists, 1);
  RunnerOptions o;
  runner_options_defaults(&o);
  testing::internal::CaptureStderr();
  EXPECT_EQ(runner_choose_pacing(&o, &ini, 0), 1);
  // Neither source names a rate, so the default applies: 60000 / 1001 is about 59.94006, printed
  // below as 59.9401.
  EXPECT_DOUBLE_EQ(runner_choose_target_fps(&o, &ini), 60000.0 / 1001.0);
  EXPECT_EQ(runner_choose_interlace(&o, &ini, 0), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[pacing] mode=accurate\n[pacer] target frame rate: 59.9401 fps\n[display] interlace_display=tv\n");

  // The command line wins over debug.ini; unknown words keep the current mode.
  write_file(ini_path, "target_fps=50\ninterlace_display=full\npacing=accurate\n");
  runner_read_debug_ini(ini_path.c_str(), &ini);
  o.pacing = "warp";
  testing::internal::CaptureStderr();
  // The file says accurate, yet the unknown word on the command line does not fall back to it: the
  // result is the mode passed in, 0, which is fiber.
  EXPECT_EQ(runner_choose_pacing(&o, &ini, 0), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[pacing] unknown mode 'warp' \u2014 using compiled default\n[pacing] mode=fiber\n");
  // No option is given here, so the word "full" in the file decides and selects 1, as raw does.
  EXPECT_EQ(runner_choose_interlace(&o, &ini, 0), 1);
  o.interlace_display = "squash";
  EXPECT_EQ(runner_choose_interlace(&o, &ini, 1), 0);
  o.interlace_display = "";
  // An empty option counts as not given, so the result is no longer the 0 that "squash" gave.
  EXPECT_EQ(runner_choose_interlace(&o, &ini, 1), 1);
  o.interlace_display = "weird";
  testing::internal::CaptureStderr();
  // An unknown word gives tv here even though 1 was passed in, unlike the pacing choice, which
  // keeps the mode it was passed.
  EXPECT_EQ(runner_choose_interlace(&o, &ini, 1), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "[display] unknown interlace_display=weird (use tv|raw); using tv\n"),
            std::string::npos);
  // The options hold no rate yet, so the file's 50 applies; once 75 is set there, it wins.
  EXPECT_DOUBLE_EQ(runner_choose_target_fps(&o, &ini), 50.0);
  o.target_fps = 75;
  EXPECT_DOUBLE_EQ(runner_choose_target_fps(&o, &ini), 75.0);

  // target_fps takes what --target-fps takes; anything else is refused with
  // the file and line, and counted (start-up then ends with status 2).
  struct {
    const char* value;
    double fps;  // -1: refused
  } rates[] = {
      {"0", 0.0},       {"1", 1.0},          {"59.94", 59.94},  {"1000", 1000.0}, {"0.0001", -1},
      {"0.5", -1},      {"1000.5", -1},      {"fast", -1},      {"1e3", -1},      {"-60", -1},
      {"", -1},         {"60 fps", -1},
  };
  for (auto& r : rates) {
    write_file(ini_path, std::string("pacing = accurate\ntarget_fps = ") + r.value + "\n");
    testing::internal::CaptureStderr();
    runner_read_debug_ini(ini_path.c_str(), &ini);
    const std::string err = testing::internal::GetCapturedStderr();
    if (r.fps < 0) {
      // The same ini is read in every round, so a count of exactly 1 also shows that each read
      // starts counting afresh.
      EXPECT_EQ(ini.refused, 1) << r.value;
      EXPECT_EQ(err, "[debug.ini] " + ini_path + ":2: target_fps = \"" + r.value +
                         "\" is refused: it takes 0 or a frame rate from 1 to 1000, as --target-fps does\n");
      EXPECT_EQ(ini.target_fps, 0.0) << r.value;
    } else {
      EXPECT_EQ(ini.refused, 0) << r.value;
      EXPECT_EQ(err, "") << r.value;
      EXPECT_DOUBLE_EQ(ini.target_fps, r.fps) << r.value;
    }
  }

  // A line longer than 255 characters is ignored whole: its tail is not a
  // key, wherever a reader might have cut it.
  write_file(ini_path, "# " + std::string(253, 'x') + "pacing=accurate\n# " + std::string(254, 'x') +
                           "interlace_display=raw\n");
  // The first line reaches 2 + 253 = 255 characters just before "pacing", the second 2 + 254 = 256
  // just before "interlace_display". A reader that cut its input at either length would take the
  // rest for a setting.
  testing::internal::CaptureStderr();
  runner_read_debug_ini(ini_path.c_str(), &ini);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[debug.ini] " + ini_path + ":1: line longer than 255 characters; ignored\n[debug.ini] " + ini_path +
                ":2: line longer than 255 characters; ignored\n");
  // The last rate round had read "accurate" into this field, so the empty string also shows that a
  // new read clears old values.
  EXPECT_STREQ(ini.pacing, "");
  EXPECT_STREQ(ini.interlace_display, "");
  // A FIFO is refused without waiting for a writer.
  std::remove(ini_path.c_str());
  // mkfifo fails on a path that exists, so the regular file is removed first.
  ASSERT_EQ(mkfifo(ini_path.c_str(), 0644), 0);
  testing::internal::CaptureStderr();
  // Opening a FIFO for reading normally blocks until a writer comes. If the reader did that, the
  // alarm signal would end the test process after 20 seconds instead of letting it hang; alarm(0)
  // cancels it.
  alarm(20);
  runner_read_debug_ini(ini_path.c_str(), &ini);
  alarm(0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[debug.ini] cannot read " + ini_path + ": not a regular file (a FIFO); ignored\n");
  // The path exists but is treated like a missing file, and ini no longer holds the 1 from earlier
  // reads.
  EXPECT_EQ(ini.exists, 0);
}

}  // namespace
