// Diagnostic outputs of a run: the start-up check against the run's inputs
// and the record of outputs that failed later.
#include "runner/outputs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runner/audio_capture.h"
#include "runner/cmdline.h"
#include "runner/diagnostics.h"
#include "runner/input_script.h"
#include "runner/replay_service.h"
#include "runner/script_exec.h"
#include "runner/startup.h"
#include "runtime/host_file.h"
#include "state/engine_work.h"
#include "state/evidence.h"
#include "state/replay.h"
#include "state/replay_writer.h"
#include "state/slot_file.h"
#include "state/sram.h"

// ---------------------------------------------------------------------------
// The run's files

static constexpr const char* kSlotFileWhat = "save-state slot file";
static constexpr const char* kSlotThumbWhat = "save-state thumbnail";

// A replay's side files, as the recorder names them.
struct ReplaySide {
  const char* suffix;
  const char* what;
};
static constexpr ReplaySide kReplaySides[] = {
    {"", ""},
    {".sav", " attachment file"},
    {".config.ini", " settings file"},
    {".mods.txt", " mods file"},
    {".mods.toml", " mods file"},
};

// The feedback replay this run records into.
static std::string recorded_replay_path() {
  const char* dir = runner_data_dir()[0] ? runner_data_dir() : runner_exe_dir();
  char path[kRunnerPathSize];
  duravur_replay_log_path(dir, path, sizeof path);
  return path;
}

// The feedback replay's log, its side files and the two earlier generations
// that rotation moves on.
static void add_replay_files(std::vector<RunnerFile>* out) {
  const std::string log = recorded_replay_path();
  for (int g = 0; g <= 2 && !log.empty(); ++g) {
    for (const ReplaySide& side : kReplaySides) {
      char path[kRunnerPathSize + 64];
      duravur_replay_generation_path(log.c_str(), g, side.suffix, path, sizeof path);
      out->push_back({std::string(g ? "earlier feedback replay" : "feedback replay") + side.what, path,
                      kRunnerFileCompared});
    }
  }
}

// The evidence files, read and rewritten; another build's go to ".prev.toml".
static void add_evidence_files(std::vector<RunnerFile>* out) {
  for (int n = 0; n < EVIDENCE_FILE_COUNT; ++n) {
    const std::string name = runtime_evidence_file(n)->name;
    out->push_back({"evidence file", exe_relative((name + ".toml").c_str()), kRunnerFileCompared});
    out->push_back({"earlier build's evidence file", exe_relative((name + ".prev.toml").c_str()), kRunnerFileCompared});
  }
}

std::vector<RunnerFile> runner_run_inputs(const RunnerOptions* o, const char* rom_path, const char* settings_path,
                                          const char* last_rom_path) {
  std::vector<RunnerFile> in;
  if (rom_path && *rom_path) {
    in.push_back({"cartridge dump", rom_path});
    char srm[kRunnerPathSize + 8];
    sram_file_path(rom_path, srm, sizeof srm);  // where the cartridge RAM is loaded from and stored
    if (srm[0]) in.push_back({"cartridge RAM file", srm});
  }
  if (settings_path && *settings_path) in.push_back({"settings file", settings_path});
  in.push_back({"debug.ini", exe_relative("debug.ini")});
  if (last_rom_path && *last_rom_path) in.push_back({"last-ROM file", last_rom_path});
  // The slots and their thumbnails, where the slot keys and the menu save them.
  for (int slot = 1; slot <= 9; ++slot) {
    char name[48], path[kStatePathMax + 16];
    std::snprintf(name, sizeof name, "native_save_%d.bin", slot);
    duravur_state_resolve_path(name, path, sizeof path);
    in.push_back({kSlotFileWhat, path});
    in.push_back({kSlotThumbWhat, std::string(path) + ".thumb"});
  }
  if (o->replay_diagnostic) {
    // The playback reads the log, its attachments and its mods; its settings
    // file belongs to it as well.
    for (const ReplaySide& side : kReplaySides) {
      if (std::strcmp(side.suffix, ".mods.toml") == 0) continue;
      in.push_back({std::string("replay") + side.what, std::string(o->replay_diagnostic) + side.suffix});
    }
  }
  if (o->input_script) in.push_back({"input script", o->input_script});
  in.push_back({"program", "/proc/self/exe"});
  // The feedback replays and evidence files of the data folder that this run
  // neither records nor rewrites (they are its outputs when it does): an
  // earlier run's, kept for a report, that the next --debug run carries on.
  if (!runner_replay_records(o)) add_replay_files(&in);
  if (!o->debug) add_evidence_files(&in);
  return in;
}

std::vector<RunnerFile> runner_run_outputs(const RunnerOptions* o) {
  std::vector<RunnerFile> out;
  // The run's own files first, so that a clash names the option's file first.
  // (What recording needs of the replay's files is checked at the end.)
  if (runner_replay_records(o)) add_replay_files(&out);
  if (o->debug) add_evidence_files(&out);
  if (o->replay_diagnostic) {
    out.push_back({"replay scratch state file", exe_relative("replay-loaded-state.bin")});
    out.push_back({"replay scratch state file", exe_relative("replay-saved-state.bin")});
  }
  if (o->wav) out.push_back({"WAV capture", o->wav});
  if (o->framelog) out.push_back({"frame log", o->framelog});
  if (o->exec_coverage_out) out.push_back({"execution coverage file", o->exec_coverage_out});
  char path[kRunnerPathSize];
  if (runner_diag_yield_log_path(o, path, sizeof path)) out.push_back({"yield log", path});
  const char* trace = std::getenv("DURAVUR_PRESENT_TRACE");
  if (trace && *trace) out.push_back({"present trace", trace});
  if (runner_env_on("DURAVUR_FRAME_STATS")) out.push_back({"frame statistics file", std::getenv("DURAVUR_FRAME_STATS")});
  const char* shot = std::getenv("DURAVUR_SCREENSHOT_AT_EXIT");
  if (shot && *shot) out.push_back({"screenshot at exit", runner_user_path(shot)});
  // The picture of the frame the HD check reads back (written with that check only).
  const char* hd_capture = std::getenv("DURAVUR_HD_CAPTURE");
  const char* hd_verify = std::getenv("DURAVUR_HD_VERIFY_AT");
  if (hd_capture && *hd_capture && hd_verify && *hd_verify) out.push_back({"HD capture", hd_capture});
  const char* predrc = std::getenv("DURAVUR_AUDIO_PREDRC");
  if (predrc && *predrc) {
    out.push_back({"pre-resample dump", std::string(predrc) + ".fm.s16"});
    out.push_back({"pre-resample dump", std::string(predrc) + ".psg.s16"});
  }
  const char* chips = std::getenv("DURAVUR_AUDIO_CHIPDUMP");
  if (chips && *chips) {
    out.push_back({"per-chip dump", std::string(chips) + "A.wav"});
    out.push_back({"per-chip dump", std::string(chips) + "B.wav"});
  }
  const char* frames = std::getenv("DURAVUR_WINDOW_CAPTURE_FRAMES");
  const char* prefix = std::getenv("DURAVUR_WINDOW_CAPTURE_PREFIX");
  if (frames && prefix) {
    uint32_t list[64];
    const int n = parse_capture_frames(frames, list, 64);
    for (int i = 0; i < n; ++i) {
      const std::string stem = std::string(prefix) + "-" + std::to_string(list[i]);
      out.push_back({"window capture", stem + ".json"});
      out.push_back({"window capture", stem + ".png"});
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// Same file, writable

static std::string folder_of(const std::string& path) {
  const size_t cut = path.find_last_of('/');
  if (cut == std::string::npos) return ".";
  return cut == 0 ? "/" : path.substr(0, cut);
}

// Where a name that is not there yet would be made: the real path of the
// deepest folder on the way that is there, and the rest of the path as
// written ("." and ".." taken by their meaning, repeated slashes as one); a
// symbolic link to nothing yet stands for what it names. "" when no such
// path can be told (a loop of links).
static std::string future_name(const std::string& path, int links = 0) {
  if (path.empty() || links > 40) return "";
  if (char* real = realpath(path.c_str(), nullptr)) {
    std::string out = real;
    std::free(real);
    return out;
  }
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  struct stat st;
  if (lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char target[PATH_MAX];
    const ssize_t n = readlink(p.c_str(), target, sizeof target - 1);
    if (n <= 0) return "";
    target[n] = 0;
    const std::string next = target[0] == '/' ? std::string(target) : folder_of(p) + "/" + target;
    return future_name(next, links + 1);
  }
  const size_t cut = p.find_last_of('/');
  const std::string name = cut == std::string::npos ? p : p.substr(cut + 1);
  if (name.empty()) return "/";
  std::string folder = future_name(folder_of(p), links);
  if (folder.empty() || name == ".") return folder;
  if (name == "..") return folder_of(folder);
  return folder == "/" ? "/" + name : folder + "/" + name;
}

int runner_same_file(const char* a, const char* b) {
  if (!a || !b || !*a || !*b) return 0;
  struct stat sa, sb;
  const bool ea = stat(a, &sa) == 0, eb = stat(b, &sb) == 0;
  if (ea && eb) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  if (ea || eb) return 0;
  const std::string fa = future_name(a), fb = future_name(b);
  return !fa.empty() && fa == fb;
}

int runner_output_writable(const char* path) {
  if (!path || !*path) return ENOENT;
  struct stat st;
  if (stat(path, &st) == 0) {
    if (S_ISDIR(st.st_mode)) return EISDIR;
    return access(path, W_OK) == 0 ? 0 : errno;
  }
  if (errno != ENOENT) return errno;
  const std::string p = path;
  if (p.back() == '/') return ENOENT;  // a folder that is not there
  const std::string folder = folder_of(p);
  if (stat(folder.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  return access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

// The replay's files are made anew in their folder (the earlier ones are
// renamed): the folder must be writable, or missing and makeable. 0 or the
// errno value saying why not.
static int replay_folder_writable(const std::string& log) {
  const std::string folder = folder_of(log);
  struct stat st;
  if (stat(folder.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    return access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
  }
  if (errno != ENOENT) return errno;
  return runner_output_writable(folder.c_str());  // a new folder in a writable one
}

int runner_outputs_check(const RunnerOptions* o, const std::vector<RunnerFile>& inputs,
                         const std::vector<RunnerFile>& outputs) {
  if (o->mem_write_log) {
    std::fprintf(stderr, "[MEM-WRITE-LOG] failed to arm (spec=%s)\n", duravur_shown_text(o->mem_write_log).c_str());
    std::fprintf(stderr, "[startup] --mem-write-log %s cannot be written: this program has no memory-write log\n",
                 duravur_shown_text(o->mem_write_log).c_str());
    return 0;
  }
  for (size_t i = 0; i < outputs.size(); ++i) {
    const RunnerFile& out = outputs[i];
    for (const RunnerFile& in : inputs) {
      if (!runner_same_file(out.path.c_str(), in.path.c_str())) continue;
      std::fprintf(stderr, "[startup] the %s %s is the same file as the %s %s; refusing to overwrite it\n",
                   out.what.c_str(), duravur_shown_text(out.path).c_str(), in.what.c_str(),
                   duravur_shown_text(in.path).c_str());
      return 0;
    }
    for (size_t j = 0; j < i; ++j) {
      if (!runner_same_file(out.path.c_str(), outputs[j].path.c_str())) continue;
      std::fprintf(stderr, "[startup] the %s %s is the same file as the %s %s; each needs a file of its own\n",
                   out.what.c_str(), duravur_shown_text(out.path).c_str(), outputs[j].what.c_str(),
                   duravur_shown_text(outputs[j].path).c_str());
      return 0;
    }
    if (out.check == kRunnerFileCompared) continue;
    if (const int why = runner_output_writable(out.path.c_str())) {
      std::fprintf(stderr, "[startup] cannot write the %s %s: %s\n", out.what.c_str(),
                   duravur_shown_text(out.path).c_str(), std::strerror(why));
      return 0;
    }
    // A FIFO would hold the run until something reads it; a device or a
    // socket is no file to keep.
    char refused[160];
    if (duravur_output_refused(out.path.c_str(), refused, sizeof refused)) {
      std::fprintf(stderr, "[startup] cannot write the %s %s: %s\n", out.what.c_str(),
                   duravur_shown_text(out.path).c_str(), refused);
      return 0;
    }
  }
  // A replay that --debug asks for must be recordable: its folder writable,
  // and every earlier file one the recorder wrote (anything else there stays,
  // and the replay could not be written). The diagnostics setting alone
  // records when it can.
  if (o->debug && runner_replay_records(o)) {
    const std::string log = recorded_replay_path();
    if (const int e = replay_folder_writable(log)) {
      std::fprintf(stderr, "[startup] cannot write the feedback replay %s: %s\n", duravur_shown_text(log).c_str(),
                   std::strerror(e));
      return 0;
    }
    char why[1400];
    if (!duravur_replay_generations_check(log.c_str(), why, sizeof why)) {
      // What stands in the way is never touched: the user moves it.
      const bool foreign = std::strstr(why, " is not a file this recorder wrote") != nullptr;
      std::fprintf(stderr, "[startup] cannot write the feedback replay %s: %s%s\n", duravur_shown_text(log).c_str(),
                   why, foreign ? "; it is left as it is: move or rename it to record a replay" : "");
      return 0;
    }
  }
  return 1;
}

// Every file the run reads or owns, as runner_script_outputs_check took them;
// what the script writes is compared with them again when it writes.
static std::vector<RunnerFile> s_script_owned;

const RunnerFile* runner_script_output_owner(const char* path, int slot_allowed) {
  for (const RunnerFile& f : s_script_owned) {
    if (slot_allowed && f.what == kSlotFileWhat) continue;
    if (runner_same_file(path, f.path.c_str())) return &f;
  }
  return nullptr;
}

int runner_script_outputs_check(const std::vector<RunnerFile>& inputs, const std::vector<RunnerFile>& outputs) {
  s_script_owned.clear();
  if (!g_input_script.op_count) return 1;
  // Every file the run reads or owns: its inputs (the feedback replays and
  // evidence files it keeps among them) and its outputs.
  std::vector<RunnerFile>& owned = s_script_owned;
  owned = inputs;
  owned.insert(owned.end(), outputs.begin(), outputs.end());
  for (int i = 0; i < g_input_script.op_count; ++i) {
    const ScriptOp& op = g_input_script.ops[i];
    const char* name = op.kind == kScriptScreenshot  ? "SCREENSHOT"
                       : op.kind == kScriptSaveState ? "SAVE_STATE"
                       : op.kind == kScriptDumpRam   ? "DUMP_RAM"
                       : op.kind == kScriptDumpVram  ? "DUMP_VRAM"
                                                     : nullptr;
    if (!name) continue;
    // The very path the directive's writer will write.
    const std::string path = input_script_output_path(op.kind, op.text);
    if (const RunnerFile* owner = runner_script_output_owner(path.c_str(), op.kind == kScriptSaveState)) {
      const RunnerFile& f = *owner;
      std::fprintf(stderr,
                   "[startup] the input script's %s (line %d) %s is the same file as the %s %s; refusing to "
                   "overwrite it\n",
                   name, op.line, duravur_shown_text(path).c_str(), f.what.c_str(), duravur_shown_text(f.path).c_str());
      return 0;
    }
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Failures after start-up

// Each output once, in the order they failed.
static std::vector<RunnerFile> s_failed;

void runner_output_failed(const char* what, const char* path) {
  RunnerFile f{what ? what : "output", path ? path : ""};
  for (const RunnerFile& seen : s_failed)
    if (seen.what == f.what && seen.path == f.path) return;
  s_failed.push_back(f);
}

int runner_outputs_failed() { return int(s_failed.size()); }

void runner_outputs_flush_captures() {
  if (!dump_predrc_close()) std::fputs("[PREDRC] write failed\n", stderr);
  if (!duravur_host_stream_flush_all()) {
    std::fputs("[capture] final write failed\n", stderr);
    // The stream's own file has said so already when its owner closed it.
    if (!runner_outputs_failed()) runner_output_failed("background capture stream", "");
  }
}

int runner_outputs_end_status() {
  if (s_failed.empty()) return 0;
  const RunnerFile& first = s_failed.front();
  std::string name = "the " + first.what + (first.path.empty() ? "" : " " + duravur_shown_text(first.path));
  if (s_failed.size() > 1) name += " and " + std::to_string(s_failed.size() - 1) + " more output(s)";
  std::fprintf(stderr, "[diagnostics] %s %s not written in full; the run ends with status %d\n", name.c_str(),
               s_failed.size() > 1 ? "were" : "was", kOutputFailedStatus);
  return kOutputFailedStatus;
}

void runner_outputs_reset_for_tests() {
  s_failed.clear();
  s_script_owned.clear();
}
