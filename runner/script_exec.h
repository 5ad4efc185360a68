// Input-script execution: loading a script at start-up and running its
// directives once per frame, after the frame was simulated, so that a
// directive acts on the state at the end of the frame it names. The held
// buttons reach the next frame's input through collect_sim_input
// (runner/input.h).
//
// "now" below is the number of frames completed, the frame just simulated
// included. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What the executor uses of other components. Members start as the
// program's own services; a null member is skipped (with a message where a
// directive asked for it). Tests replace members.
struct ScriptServices {
  int (*save_state)(const char* path);  // queue a state file for the next boundary; 0 refused
  int (*load_state)(const char* path);  // load a state file now; 0 rejected
  int (*screenshot)(const char* path);  // write a PNG of the current picture; 0 failed
  int (*option_set)(const char* key, int value);  // game options; non-zero: accepted
  void (*set_master_volume)(int vol256);          // mixer gain, 256 = unity
  int (*save_settings)();                         // settings.ini after an accepted option; 0 failed
  // How a queued save stands: -1 still queued, 1 the file landed, 0 it was
  // not written (failed, given up, dropped or replaced).
  int (*save_state_outcome)(const char* path);
  // A failed assertion's report (the crash report); the run then ends with
  // that frame, through the session's end sequence, with status 3.
  void (*fail)(const char* reason, uint32_t address, uint64_t frame);
  // Draws the picture again from the machine as it stands, after a load, so
  // that a SCREENSHOT after the load shows the loaded state.
  void (*redraw_picture)();
};
extern ScriptServices g_script_services;

// Clears every part of the script state (records, position, waits, held
// buttons, timers, pending requests, exit request); the script is inactive.
void input_script_reset();

// Loads a script file: reset, then every line through the parser. 1 when the
// whole file was accepted (the script is then active); 0 when it could not be
// opened or a line was refused (the script stays inactive).
int input_script_load(const char* path);

// Runs this frame's part of the script (nothing while inactive): expires
// timed presses, takes the outcome of a queued SAVE_STATE and executes
// directives until one stops. A DUMP_RAM, DUMP_VRAM or SCREENSHOT writes its
// file at its own line, so it holds the memory or the picture as they stand
// there: a WRITE_RAM*, a LOAD_STATE or another dump after it in the same
// frame changes nothing of it, and two of them naming one file leave the
// later line's. A load that succeeds draws the picture again from the loaded
// machine (redraw_picture), so a SCREENSHOT after it shows the loaded state.
// The script's SAVE_STATEs reach the save service one at
// a time, each once the one before it has ended, as the service holds one
// queued save; a LOAD_STATE after a SAVE_STATE waits for it in the same way,
// so that the save holds the state from before the load. A LOAD_STATE stops
// the directives: the saves and the load asked for so far are served, and
// the directives after it run only once the load is done or refused (in the
// same frame when it did not wait, else in the frame the save before it
// ended), so a WAIT after it counts from the load. A state file whose
// path cannot be made (the data folder's path leaves no room for its name) is
// refused at once with its line. Returns 1 when the script ends the run: an EXIT directive
// (input_script_exit_code() then holds its code; while a SAVE_STATE of the
// script is still queued the exit waits for it and the requests after it,
// running no further directive) or a failed assertion (after its report; the code is then
// kScriptFailedStatus and nothing more of the script runs). The session's
// end sequence follows, as for every other end of a run.
int input_script_frame(uint64_t now);

// A directive that did not do what it asked (a rejected LOAD_STATE, a dump,
// screenshot or SAVE_STATE that was not written, an OPTION whose settings
// were not saved) is reported with its line and makes the run's status 3,
// whatever the script's EXIT code.
inline constexpr int kScriptFailedStatus = 3;
int input_script_failures();

// The script's part of the end of a run, however the run ended: a SAVE_STATE
// still queued counts as not written, a LOAD_STATE still waiting behind one
// as not loaded. When the run ended before the script
// did (not by its EXIT or a failed assertion), the directives not run are
// told: how many, and the next one's file, line and name; an assertion among
// them was never checked, which fails the run as a failed assertion does.
// Returns kScriptFailedStatus after a failed directive or with an assertion
// not run, else the EXIT's code (0 without an EXIT or a script). `ends_with`
// is the status the run ends with when the script failed (the end sequence
// composes it: the run's own status may come first), named in the messages.
int input_script_finish(int ends_with = kScriptFailedStatus);
// Directives not run yet (0 without an active script).
int input_script_remaining();

// The file a SCREENSHOT, SAVE_STATE, DUMP_RAM or DUMP_VRAM directive with
// this text writes, resolved by the very function its writer resolves it
// with (a name relative to the data directory, an absolute path as given);
// "" for any other directive. The start-up check of the script's outputs
// compares exactly these paths with the run's own files.
std::string input_script_output_path(uint32_t kind, const char* text);

// State seen by the input layer and by tests.
int input_script_active();
uint8_t input_script_held_mask(int port);  // pad-word bits 0..7
int input_script_port_used(int port);
int input_script_exit_pending();
int input_script_exit_code();
// Source line of the assertion that failed and ended the run (0: none).
int input_script_failed_assertion_line();
int input_script_pc();
uint64_t input_script_wait_until();

// The byte read of the RAM directives: Z80 RAM, the cartridge-RAM window when
// mapped, else the bus without side effects.
uint8_t input_script_read8(uint32_t address);
