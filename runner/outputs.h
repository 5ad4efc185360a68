// The files a run writes for diagnostics (the WAV capture, the frame log, the
// yield log, traces, dumps, reports written at the end). Before the window
// opens each one is checked: it must not be a file the run reads or keeps (the
// dump, settings.ini, a replay, an input script, an earlier run's feedback
// replay and evidence ...) or another output, compared by device and inode,
// and it must be possible to create or write it. A write that fails later is
// remembered, and the run then ends with a non-zero status.
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

struct RunnerOptions;

// Status of a run whose diagnostic output could not be written in full.
inline constexpr int kOutputFailedStatus = 2;

// How the start-up check treats an output besides comparing it with the
// run's other files.
enum : int {
  kRunnerFileWritable = 0,  // must be writable now
  kRunnerFileCompared = 1,  // only compared (the replay's and the evidence's own rules apply)
};

// One file of the run and what it is ("cartridge dump", "WAV capture").
struct RunnerFile {
  std::string what;
  std::string path;
  int check = kRunnerFileWritable;
};

// The files the run reads or keeps: the dump, settings.ini, debug.ini, the
// last-ROM file, the cartridge RAM file, the save-state slots, a replay to
// play and its side files, an input script when given, the program itself,
// and the feedback replays (with their side files and earlier generations)
// and evidence files of the data folder that this run does not write itself.
// No output and no file a script writes may be one of them.
std::vector<RunnerFile> runner_run_inputs(const RunnerOptions* options, const char* rom_path,
                                          const char* settings_path, const char* last_rom_path);
// The diagnostic files the options, the settings and the environment ask
// for: the feedback replay being recorded with its side files and earlier
// generations, the evidence files of --debug, the scratch state files of a
// replay played back, and the files the options name.
std::vector<RunnerFile> runner_run_outputs(const RunnerOptions* options);

// 1 when two paths name the same file as things stand when it is asked: the
// same device and inode when both exist; when neither does yet, the same
// place where each would be made (its real folder and name, also in folders
// not made yet, through "..", repeated slashes and links to nothing yet).
int runner_same_file(const char* a, const char* b);
// 0 when the path can be written (an existing file that is not a folder and
// may be written, or a new name in a folder that may be written), else the
// errno value saying why not. Nothing is created.
int runner_output_writable(const char* path);

// Start-up check of the outputs against the inputs and one another, and of
// whether each can be written: a name that is there already must be a
// regular file (a FIFO would hold the run until something reads it). 1 when the run may go on; 0 after a message
// naming the output, and the input or the reason (the run then stops with
// status 1). A --mem-write-log is refused: this program has no memory-write
// log. A feedback replay that --debug asks for must also find its earlier
// generations to be files the recorder wrote, so that it can move them on.
int runner_outputs_check(const RunnerOptions* options, const std::vector<RunnerFile>& inputs,
                         const std::vector<RunnerFile>& outputs);

// The files the input script writes (SCREENSHOT, SAVE_STATE, DUMP_RAM,
// DUMP_VRAM), resolved by their writers' own resolver
// (input_script_output_path). None may be a file the run reads or owns: its
// inputs (the cartridge RAM file where it is really stored, the slots and
// their thumbnails, settings.ini, the feedback replays and evidence files of
// the data folder ...) and its outputs; a SAVE_STATE may name a save-state
// slot file, which is what those are for. 1 when the run may go on; 0 after a
// message naming the directive's line, its file and the file it would
// overwrite.
int runner_script_outputs_check(const std::vector<RunnerFile>& inputs, const std::vector<RunnerFile>& outputs);
// The file of the run that a script's write to path would overwrite, judged
// by what both are at the moment of the call (runner_same_file): null when
// none. The check above keeps the list; a SAVE_STATE (slot_allowed) may name
// a save-state slot file. Each writing directive asks just before it writes,
// as folders, links and the run's own files may have come since start.
const RunnerFile* runner_script_output_owner(const char* path, int slot_allowed);

// A diagnostic output that failed after start-up (a write, a close, an open
// of a file made on first use). The first one is named at the end.
void runner_output_failed(const char* what, const char* path);
int runner_outputs_failed();
// End of run: closes the pre-resample dumps and flushes every background
// capture stream, saying and recording what failed.
void runner_outputs_flush_captures();
// 0 when every output was written; otherwise prints which one was not and
// returns kOutputFailedStatus.
int runner_outputs_end_status();
void runner_outputs_reset_for_tests();
