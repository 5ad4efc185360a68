// Input-script execution: loading, the per-frame directive run, its outputs
// and the state requests it leaves to the save and load services.
#include "runner/script_exec.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "runner/app_config.h"
#include "runner/frame_sound.h"
#include "runner/input_script.h"
#include "runner/menu_standard.h"
#include "runner/outputs.h"
#include "runner/startup.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/game_record.h"
#include "runtime/host_file.h"
#include "runtime/machine.h"
#include "state/crash_report.h"
#include "state/engine_work.h"
#include "state/replay.h"
#include "state/slot_file.h"
#include "state/sram.h"

// ---------------------------------------------------------------------------
// Default services

static int option_set_game(const char* key, int value) {
  return g_game_spec.options_runtime_set ? g_game_spec.options_runtime_set(key, value) : 0;
}

// The crash report of a failed assertion; the run then ends through the
// session's end sequence (captures finished, cartridge RAM stored, the
// replay closed) with status 3.
static void fail_default(const char* reason, uint32_t address, uint64_t frame) {
  crash_report_dump_persistent(reason, address, 0, frame);
}

static int save_state_outcome_default(const char* path) {
  char resolved[kStatePathMax + 16];
  if (!duravur_state_resolve_path(path, resolved, sizeof resolved)) return 0;  // never queued
  if (!std::strcmp(host_state_pending, resolved)) return -1;
  if (!std::strcmp(host_state_last_finished, resolved)) return host_state_last_finished_ok ? 1 : 0;
  return 0;
}

ScriptServices g_script_services = {
    runner_save_state_file,
    runner_load_state_file,
    nullptr,
    option_set_game,
    frame_sound_set_master_volume,
    runtime_ui_save_settings,
    save_state_outcome_default,
    fail_default,
    nullptr,
};

// ---------------------------------------------------------------------------
// State

static int s_pc;
static int s_active;
static uint64_t s_wait_until_frame;
static uint8_t s_held_mask[kScriptPorts];
static uint64_t s_press_until[kScriptPorts][8];
// SAVE_STATE and LOAD_STATE requests not served yet, in the script's order.
// The service queues one save at a time (a second request would replace the
// first), so each waits for the script's save before it to end; a load waits
// too, so that the save before it holds the state from before the load. A
// load is always the last of them: the directives after it run only once it
// is done or refused.
static int s_states[kScriptMaxOps];
static int s_states_next, s_states_end;
// A SAVE_STATE of the script that was queued and has not ended yet.
static char s_save_waiting[kScriptTextSize];
static int s_save_waiting_line;
static bool s_exit_wait_said;
static int s_exit_pending;
static int s_exit_code;
// Source line of the assertion that failed and ended the run (0: none).
static int s_assert_failed_line;
static int s_failures;
static int s_first_failure_line;
// The loaded file's path, for the report of directives not run.
static char s_path[kScriptTextSize];

void input_script_reset() {
  input_script_parser_reset(nullptr);
  s_pc = 0;
  s_active = 0;
  s_wait_until_frame = 0;
  std::memset(s_held_mask, 0, sizeof s_held_mask);
  std::memset(s_press_until, 0, sizeof s_press_until);
  s_states_next = s_states_end = 0;
  s_save_waiting[0] = 0;
  s_save_waiting_line = 0;
  s_exit_wait_said = false;
  s_exit_pending = 0;
  s_exit_code = 0;
  s_assert_failed_line = 0;
  s_failures = 0;
  s_first_failure_line = 0;
  s_path[0] = 0;
}

int input_script_failures() { return s_failures; }

// A directive that did not do what it asked: reported with its line; the
// run's status becomes kScriptFailedStatus.
static void directive_failed(int line, const char* fmt, ...) {
  char what[640];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(what, sizeof what, fmt, ap);
  va_end(ap);
  std::fprintf(stderr, "[input_script] line %d: %s\n", line, what);
  if (s_failures++ == 0) s_first_failure_line = line;
}

int input_script_active() { return s_active; }
uint8_t input_script_held_mask(int port) { return port >= 0 && port < kScriptPorts ? s_held_mask[port] : 0; }
int input_script_port_used(int port) {
  return port >= 0 && port < kScriptPorts ? g_input_script.players_used[port] : 0;
}
int input_script_exit_pending() { return s_exit_pending; }
int input_script_exit_code() { return s_assert_failed_line ? kScriptFailedStatus : s_exit_code; }
int input_script_failed_assertion_line() { return s_assert_failed_line; }
int input_script_pc() { return s_pc; }
uint64_t input_script_wait_until() { return s_wait_until_frame; }

// ---------------------------------------------------------------------------
// Loading

// Reads one line of any length; keeps at most size - 1 characters (no line
// feed) and reports whether more were there. 0 at the end of the file.
static int read_line(FILE* f, char* buf, size_t size, bool* too_long) {
  size_t n = 0;
  *too_long = false;
  int c;
  bool any = false;
  while ((c = std::fgetc(f)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (n + 1 < size)
      buf[n++] = (char)c;
    else
      *too_long = true;
  }
  buf[n] = 0;
  if (n > 0 && buf[n - 1] == '\r') buf[--n] = 0;
  return any ? 1 : 0;
}

int input_script_load(const char* path) {
  input_script_reset();
  input_script_parser_reset(path);
  std::snprintf(s_path, sizeof s_path, "%s", path ? path : "");
  // Only a regular file: a FIFO or a device would block start-up or never end.
  char why[160] = "no path";
  FILE* f = path ? duravur_open_bounded_file(path, kReadMaxScript, why, sizeof why) : nullptr;
  if (!f) {
    if (errno == EFBIG) return 0;  // the reader has told its name and size
    std::fprintf(stderr, "input_script: cannot open '%s': %s\n", duravur_shown_text(path ? path : "").c_str(), why);
    return 0;
  }
  // One character more than a line may have, to tell a long line apart.
  char line[kScriptLineMax + 2];
  bool too_long;
  int number = 0;
  bool ok = true;
  while (read_line(f, line, sizeof line, &too_long)) {
    ++number;
    if (too_long || std::strlen(line) > kScriptLineMax) {
      // A cut line would run its tail as another directive.
      std::fprintf(stderr, "input_script: %s line %d: line longer than %zu characters\n",
                   duravur_shown_text(path).c_str(), number, kScriptLineMax);
      ok = false;
      break;
    }
    if (!parse_line(line, number)) {
      ok = false;
      break;
    }
  }
  if (ok && std::ferror(f)) {
    std::fprintf(stderr, "input_script: read error in %s\n", duravur_shown_text(path).c_str());
    ok = false;
  }
  std::fclose(f);
  if (!ok) {
    g_input_script.op_count = 0;
    return 0;
  }
  s_active = 1;
  std::fprintf(stderr, "input_script: loaded %d directives from %s\n", g_input_script.op_count,
               duravur_shown_text(path).c_str());
  return 1;
}

// ---------------------------------------------------------------------------
// Guest memory

uint8_t input_script_read8(uint32_t address) {
  const uint32_t a = address & 0xFFFFFF;
  const DuravurBus& bus = g_machine.bus;
  if (a >= 0xA00000 && a <= 0xA01FFF) return bus.z80_ram[a & 0x1FFF];
  if (bus.sram_enabled && bus.sram_mapped && a >= bus.sram_start && a <= bus.sram_end &&
      a - bus.sram_start < kSramMaxSize)
    return bus.sram[a - bus.sram_start];
  uint16_t w = gbus_peek16(a & 0xFFFFFE);
  return (a & 1) ? uint8_t(w) : uint8_t(w >> 8);
}

static uint16_t read16(uint32_t address) { return gbus_peek16(address & 0xFFFFFF); }

// ---------------------------------------------------------------------------
// Directives

static void copy_text(char* dst, const char* src) { std::snprintf(dst, kScriptTextSize, "%s", src); }

static void clear_timers(int port, uint8_t mask) {
  for (int bit = 0; bit < 8; ++bit)
    if (mask & (1u << bit)) s_press_until[port][bit] = 0;
}

// A failed assertion: its report, then the run ends with this frame; no
// further directive runs.
static void fail(const ScriptOp& op, const char* reason, uint32_t address, uint64_t now) {
  if (g_script_services.fail) g_script_services.fail(reason, address, now);
  s_assert_failed_line = op.line;
  if (s_failures++ == 0) s_first_failure_line = op.line;
}

// An accepted option is saved at once; "ok" only when it was.
static const char* option_saved() {
  if (!g_script_services.save_settings || g_script_services.save_settings()) return "ok";
  return "applied, but settings.ini was not saved";
}

static const char* option_apply(const char* key, int value) {
  if (!key[0]) return "rejected";
  if (!std::strcmp(key, "audio.volume")) {
    // The range settings.ini takes: a value outside it would be saved and
    // then refused by the next start.
    if (value < 0 || value > 100) return "rejected";
    g_app_config.volume = value;
    app_config_store_run_values(kRunOnlyVolume);  // chosen now: stored, not the run's --volume
    if (g_script_services.set_master_volume) g_script_services.set_master_volume(value * 256 / 100);
    return option_saved();
  }
  if (g_script_services.option_set && g_script_services.option_set(key, value)) return option_saved();
  return "rejected";
}

// Directive names in the record's numbering, for the request lines and the
// report of directives not run.
static constexpr const char* k_kind_names[kScriptKindCount] = {
    "WAIT",        "HOLD",        "RELEASE",     "PRESS",       "ASSERT_RAM8", "WAIT_RAM8",
    "ASSERT_RAM16", "WAIT_RAM16", "WRITE_RAM8",  "WRITE_RAM16", "WRITE_RAM32", "SCREENSHOT",
    "SAVE_STATE",  "LOAD_STATE",  "DUMP_RAM",    "DUMP_VRAM",   "OPTION",      "EXIT"};

static void serve_output(const ScriptOp& op);

// Runs directives from s_pc until one stops; returns when the frame's part is
// done (or the run failed): false, or true when a LOAD_STATE stopped it, as
// the directives after a load run only once the load is done or refused.
static bool run_directives(uint64_t now) {
  const unsigned long long frame = (unsigned long long)now;
  while (s_active && s_pc < g_input_script.op_count) {
    const ScriptOp& op = g_input_script.ops[s_pc];
    const int port = op.a < (uint32_t)kScriptPorts ? (int)op.a : 0;
    char reason[160];
    switch (op.kind) {
      case kScriptWait:
        ++s_pc;
        s_wait_until_frame = now + op.a;
        if (s_wait_until_frame > now) return false;
        break;
      case kScriptHold:
        s_held_mask[port] |= op.mask;
        clear_timers(port, op.mask);
        ++s_pc;
        break;
      case kScriptRelease:
        s_held_mask[port] &= uint8_t(~op.mask);
        clear_timers(port, op.mask);
        ++s_pc;
        break;
      case kScriptPress:
        for (int bit = 0; bit < 8; ++bit) {
          if (!(op.mask & (1u << bit))) continue;
          if (op.b != 0) {
            s_held_mask[port] |= uint8_t(1u << bit);
            s_press_until[port][bit] = now + op.b;
          } else {
            s_held_mask[port] &= uint8_t(~(1u << bit));
            s_press_until[port][bit] = 0;
          }
        }
        ++s_pc;
        break;
      case kScriptAssertRam8: {
        uint8_t got = input_script_read8(op.a);
        if (got != uint8_t(op.b)) {
          std::snprintf(reason, sizeof reason, "input_script line %d: ASSERT_RAM8 $%06X expected $%02X got $%02X",
                        op.line, op.a & 0xFFFFFF, op.b & 0xFF, got);
          fail(op, reason, op.a & 0xFFFFFF, now);
          return false;
        }
        ++s_pc;
        break;
      }
      case kScriptWaitRam8:
        if (input_script_read8(op.a) != uint8_t(op.b)) return false;
        ++s_pc;
        break;
      case kScriptAssertRam16: {
        uint16_t got = read16(op.a);
        if (got != uint16_t(op.b)) {
          std::snprintf(reason, sizeof reason,
                        "input_script line %d: ASSERT_RAM16 $%06X expected $%04X got $%04X", op.line,
                        op.a & 0xFFFFFF, op.b & 0xFFFF, got);
          fail(op, reason, op.a & 0xFFFFFF, now);
          return false;
        }
        ++s_pc;
        break;
      }
      case kScriptWaitRam16:
        if (read16(op.a) != uint16_t(op.b)) return false;
        ++s_pc;
        break;
      case kScriptWriteRam8:
        duravur_replay_script_store(8, op.a, op.b & 0xFF);
        std::fprintf(stderr, "[input_script] WRITE_RAM8 at frame %llu ($%06X=$%02X)\n", frame, op.a, op.b & 0xFF);
        ++s_pc;
        break;
      case kScriptWriteRam16:
        duravur_replay_script_store(16, op.a, op.b & 0xFFFF);
        std::fprintf(stderr, "[input_script] WRITE_RAM16 at frame %llu ($%06X=$%04X)\n", frame, op.a,
                     op.b & 0xFFFF);
        ++s_pc;
        break;
      case kScriptWriteRam32:
        duravur_replay_script_store(32, op.a, op.b);
        std::fprintf(stderr, "[input_script] WRITE_RAM32 at frame %llu ($%06X=$%08X)\n", frame, op.a, op.b);
        ++s_pc;
        break;
      case kScriptScreenshot:
      case kScriptSaveState:
      case kScriptLoadState:
      case kScriptDumpRam:
      case kScriptDumpVram:
        std::fprintf(stderr, "[input_script] %s requested at frame %llu (path=%s)\n", k_kind_names[op.kind], frame,
                     duravur_shown_text(op.text).c_str());
        ++s_pc;
        if (op.kind == kScriptSaveState || op.kind == kScriptLoadState) {
          s_states[s_states_end++] = s_pc - 1;
          if (op.kind == kScriptLoadState) return true;
        } else {
          // Written here, from the memory and the picture as they stand at
          // this line.
          serve_output(op);
        }
        break;
      case kScriptOption: {
        const char* answer = option_apply(op.text, (int)op.b);
        const std::string key = duravur_shown_text(op.text);
        std::fprintf(stderr, "[input_script] OPTION %s=%d at frame %llu (%s)\n", key.c_str(), (int)op.b, frame, answer);
        // A rejected option (unknown name, value out of range) did not do what
        // the script asked, as a rejected LOAD_STATE did not.
        if (!std::strcmp(answer, "rejected"))
          directive_failed(op.line, "OPTION %s=%d was rejected: unknown option or value out of range", key.c_str(),
                           (int)op.b);
        else if (std::strcmp(answer, "ok"))
          directive_failed(op.line, "OPTION %s=%d: settings.ini was not saved", key.c_str(), (int)op.b);
        ++s_pc;
        break;
      }
      case kScriptExit:
        s_exit_pending = 1;
        s_exit_code = (int)op.a;
        std::fprintf(stderr, "[input_script] EXIT %d at frame %llu\n", s_exit_code, frame);
        ++s_pc;
        return false;
      default:
        ++s_pc;  // never made by the parser
        break;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------
// Outputs and state requests

std::string input_script_output_path(uint32_t kind, const char* text) {
  switch (kind) {
    case kScriptSaveState: {
      char resolved[kStatePathMax + 16];
      duravur_state_resolve_path(text, resolved, sizeof resolved);  // as runner_save_state_file does
      return resolved;
    }
    case kScriptScreenshot:  // as runner_write_screenshot_file does
    case kScriptDumpRam:
    case kScriptDumpVram:
      return runner_user_path(text);
    default:
      return "";
  }
}

// A dump is written whole through the safe store or not at all (a cut-short
// write leaves no partial file and keeps an earlier one). 1 when written;
// otherwise the failure line names the path (the script's own name for it when
// no path could be made of it) and the reason.
static int write_dump(const char* tag, const char* path, const char* request, const void* data, size_t len) {
  char why[320];
  if (path[0] && duravur_atomic_file_store_why(path, data, len, why, sizeof why)) return 1;
  if (!path[0]) std::snprintf(why, sizeof why, "no path");
  // The store's reasons for a cut-short write begin with the step that failed.
  static constexpr const char* k_while_writing[] = {"write failed", "fsync failed", "close failed", "rename failed"};
  bool writing = false;
  for (const char* w : k_while_writing)
    if (!std::strncmp(why, w, std::strlen(w))) writing = true;
  std::fprintf(stderr, "[%s] failed %s %s: %s\n", tag, writing ? "while writing" : "to open",
               duravur_shown_text(path[0] ? path : request).c_str(), why);
  return 0;
}

// 1 when the directive's file is, as things are now, one of the run's own
// files (its battery save, feedback replay, settings ...): the directive
// fails, naming both, and nothing is written. A SAVE_STATE (slot_allowed)
// may name a save-state slot file.
static int refuse_runs_own(const char* directive, const std::string& path, int line, int slot_allowed = 0) {
  const RunnerFile* owner = runner_script_output_owner(path.c_str(), slot_allowed);
  if (!owner) return 0;
  directive_failed(line, "%s %s was not written: it is the same file as the %s %s; refusing to overwrite it",
                   directive, duravur_shown_text(path).c_str(), owner->what.c_str(),
                   duravur_shown_text(owner->path).c_str());
  return 1;
}

static void serve_ram_dump(const char* request, int line) {
  const std::string resolved = input_script_output_path(kScriptDumpRam, request);
  const char* path = resolved.c_str();
  if (refuse_runs_own("DUMP_RAM", resolved, line)) return;
  if (write_dump("RAMDUMP", path, request, g_ram, kRamSize))
    std::fprintf(stderr, "[RAMDUMP] wrote %s\n", duravur_shown_text(path).c_str());
  else
    directive_failed(line, "DUMP_RAM %s was not written", duravur_shown_text(path[0] ? path : request).c_str());
}

static void serve_vram_dump(const char* request, int line) {
  const std::string resolved = input_script_output_path(kScriptDumpVram, request);
  const char* path = resolved.c_str();
  if (refuse_runs_own("DUMP_VRAM", resolved, line)) return;
  const DuravurVdp& vdp = g_machine.vdp;
  if (write_dump("VRAMDUMP", path, request, vdp.vram, sizeof vdp.vram)) {
    const unsigned plane_a = (vdp.reg[2] * 1024u) & 0xE000, plane_b = (vdp.reg[4] * 8192u) & 0xE000;
    const unsigned window = (vdp.reg[3] * 1024u) & 0xF800, sprites = (vdp.reg[5] * 512u) & 0xFFFF;
    const unsigned hscroll = (vdp.reg[13] * 1024u) & 0xFFFF;
    std::fprintf(stderr,
                 "[VRAMDUMP] wrote %s (planeA=$%04X planeB=$%04X window=$%04X sprites=$%04X hscroll=$%04X)\n",
                 duravur_shown_text(path).c_str(), plane_a, plane_b, window, sprites, hscroll);
  } else {
    directive_failed(line, "DUMP_VRAM %s was not written", duravur_shown_text(path[0] ? path : request).c_str());
  }
}

static void serve_screenshot(const ScriptOp& op) {
  const std::string shown = duravur_shown_text(op.text);
  if (refuse_runs_own("SCREENSHOT", input_script_output_path(kScriptScreenshot, op.text), op.line)) return;
  if (!g_script_services.screenshot) {
    std::fprintf(stderr, "[input_script] no screenshot writer in this program; %s not written\n", shown.c_str());
    directive_failed(op.line, "SCREENSHOT %s was not written", shown.c_str());
  } else if (!g_script_services.screenshot(op.text)) {
    directive_failed(op.line, "SCREENSHOT %s was not written", shown.c_str());
  }
}

// A state request whose file has no path (the data folder's path leaves no
// room for its name): refused at once with its line, never handed on.
static bool state_path_refused(const ScriptOp& op) {
  char resolved[kStatePathMax + 16];
  if (duravur_state_resolve_path(op.text, resolved, sizeof resolved)) return false;
  directive_failed(op.line, "%s %s refused: its path would be longer than the %zu characters a state file's path may "
                   "have",
                   k_kind_names[op.kind], duravur_shown_text(op.text).c_str(), kStatePathMax - 1);
  return true;
}

// Serves the script's state saves and loads in its order: a save is handed to
// the save service, and what follows it only once it has ended (landed or
// not).
static void serve_state_requests() {
  while (!s_save_waiting[0] && s_states_next < s_states_end) {
    const ScriptOp& op = g_input_script.ops[s_states[s_states_next++]];
    if (state_path_refused(op)) continue;
    if (op.kind == kScriptLoadState) {
      if (!g_script_services.load_state || !g_script_services.load_state(op.text))
        directive_failed(op.line, "LOAD_STATE %s was rejected; the game goes on from its own state",
                         duravur_shown_text(op.text).c_str());
      else if (g_script_services.redraw_picture)
        g_script_services.redraw_picture();  // the loaded state's picture, for what follows the load
      continue;
    }
    // Judged when the save is handed on, as the other writing directives
    // are just before they write: a folder or link made since start counts.
    if (refuse_runs_own("SAVE_STATE", input_script_output_path(kScriptSaveState, op.text), op.line, 1)) continue;
    if (g_script_services.save_state && g_script_services.save_state(op.text)) {
      // Written at the next boundary; its outcome is taken in a later frame.
      copy_text(s_save_waiting, op.text);
      s_save_waiting_line = op.line;
    } else {
      directive_failed(op.line, "SAVE_STATE %s could not be queued", duravur_shown_text(op.text).c_str());
    }
  }
}

// A LOAD_STATE of the script not done yet: it waits for the script's save
// before it, and no directive after it runs meanwhile.
static bool load_waiting() {
  return s_states_next < s_states_end && g_input_script.ops[s_states[s_states_end - 1]].kind == kScriptLoadState;
}

static void serve_output(const ScriptOp& op) {
  switch (op.kind) {
    case kScriptDumpRam:
      serve_ram_dump(op.text, op.line);
      break;
    case kScriptDumpVram:
      serve_vram_dump(op.text, op.line);
      break;
    case kScriptScreenshot:
      serve_screenshot(op);
      break;
    default:
      break;
  }
}

// Takes the outcome of the script's queued save once it has one.
static void poll_queued_save() {
  if (!s_save_waiting[0]) return;
  const int outcome = g_script_services.save_state_outcome ? g_script_services.save_state_outcome(s_save_waiting) : 1;
  if (outcome < 0) return;
  if (outcome == 0)
    directive_failed(s_save_waiting_line, "SAVE_STATE %s was not written", duravur_shown_text(s_save_waiting).c_str());
  s_save_waiting[0] = 0;
}

int input_script_frame(uint64_t now) {
  if (!s_active) return 0;
  for (int p = 0; p < kScriptPorts; ++p) {
    for (int bit = 0; bit < 8; ++bit) {
      uint64_t until = s_press_until[p][bit];
      if (until >= 1 && until <= now) {
        s_press_until[p][bit] = 0;
        s_held_mask[p] &= uint8_t(~(1u << bit));
      }
    }
  }
  poll_queued_save();
  // A load that waited for the script's save before it is done now that the
  // save has ended; the directives after it then go on from this frame.
  serve_state_requests();
  // A LOAD_STATE stops the directives: the saves and the load asked for so
  // far are served, and those after it run only once it is done or refused,
  // in this frame when it did not wait.
  if (!s_exit_pending && now >= s_wait_until_frame)
    while (!load_waiting() && run_directives(now)) serve_state_requests();
  // The saves the directives asked for after the last load (also before a
  // failed assertion).
  serve_state_requests();
  if (s_assert_failed_line) {
    s_active = 0;
    return 1;
  }
  if (s_exit_pending && s_save_waiting[0]) {
    // The exit waits for the save it would otherwise drop (the slot file
    // gives a save up after its own wait, so this wait ends too).
    if (!s_exit_wait_said)
      std::fprintf(stderr, "[input_script] EXIT waits for the queued SAVE_STATE %s\n",
                   duravur_shown_text(s_save_waiting).c_str());
    s_exit_wait_said = true;
    return 0;
  }
  return s_exit_pending;
}

int input_script_remaining() {
  if (!s_active || s_pc >= g_input_script.op_count) return 0;
  return g_input_script.op_count - s_pc;
}

// The run ended before the script did: says which directive was next and
// how many were left. 1 when an assertion is among them.
static bool report_not_run(int ends_with) {
  const int left = input_script_remaining();
  if (left == 0) return false;
  const ScriptOp& next = g_input_script.ops[s_pc];
  std::fprintf(stderr, "[input_script] the run ended with %d directive(s) of %s not run; the next was line %d: %s\n",
               left, duravur_shown_text(s_path).c_str(), next.line,
               next.kind < kScriptKindCount ? k_kind_names[next.kind] : "?");
  int assertions = 0, first = 0;
  for (int i = s_pc; i < g_input_script.op_count; ++i) {
    const ScriptOp& op = g_input_script.ops[i];
    if (op.kind != kScriptAssertRam8 && op.kind != kScriptAssertRam16) continue;
    if (assertions++ == 0) first = op.line;
  }
  if (!assertions) return false;
  std::fprintf(stderr,
               "[input_script] %d assertion(s) among them never checked (the first on line %d); the run ends with "
               "status %d\n",
               assertions, first, ends_with);
  return true;
}

int input_script_finish(int ends_with) {
  if (s_save_waiting[0]) {
    directive_failed(s_save_waiting_line, "SAVE_STATE %s was still queued when the run ended; not written",
                     duravur_shown_text(s_save_waiting).c_str());
    s_save_waiting[0] = 0;
  }
  // Saves and loads that waited behind it were never served.
  for (; s_states_next < s_states_end; ++s_states_next) {
    const ScriptOp& op = g_input_script.ops[s_states[s_states_next]];
    if (op.kind == kScriptLoadState)
      directive_failed(op.line, "LOAD_STATE %s still waited for the SAVE_STATE before it when the run ended; not "
                       "loaded",
                       duravur_shown_text(op.text).c_str());
    else
      directive_failed(op.line, "SAVE_STATE %s was still queued when the run ended; not written",
                       duravur_shown_text(op.text).c_str());
  }
  // After an EXIT or a failed assertion the rest of the script is not meant
  // to run.
  const bool unchecked = !s_exit_pending && !s_assert_failed_line && report_not_run(ends_with);
  if (s_failures)
    std::fprintf(stderr,
                 "[input_script] %d directive(s) failed (the first on line %d); the run ends with status %d\n",
                 s_failures, s_first_failure_line, ends_with);
  if (s_failures || unchecked) return kScriptFailedStatus;
  return s_exit_pending ? s_exit_code : 0;
}
