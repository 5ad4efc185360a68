// The basic test cartridge run end to end on the interpreter, with a test game
// record whose state boundary is the cartridge's main-loop head
// (basic_cart_record.cpp). Shared by the snapshot, slot-file, state-hash and
// replay tests (one program: test_state) and the replay fuzz target.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/frame.h"

namespace statefx {

// Address of the cartridge's main loop (the boundary site).
uint32_t boundary_pc();
// Loads the cartridge once per process, then powers the machine on and
// restarts the game coroutine from reset. false when the cartridge is missing.
bool boot();
// Runs n frames with no buttons pressed; hashes (may be null) receives
// cosim_state_hash after each frame, pictures (may be null) an FNV-1a 64 hash
// of each frame's picture rows.
void run_frames(int n, std::vector<uint64_t>* hashes = nullptr, std::vector<uint64_t>* pictures = nullptr);
// The frame input the helpers use.
SimInput idle_input();
// Calls of the game record's post-reset hook so far.
int post_reset_calls();
// The game record's polled boundary (0 until reached) and its last resume site.
uint32_t polled_site();
// Whether the game record parks at its boundary when a save is requested.
void allow_parking(bool on);
// Puts back the process-wide counters other tests of this program read.
void settle();
// A fresh empty directory under the build tree for files of one test.
std::string scratch_dir(const char* name);

// Replay sessions of the cartridge (the replay tests and fuzz target).
// Every hook of the replay service put back to nothing; recording wanted.
void replay_reset_services();
// A fresh session: the machine booted and put back to the power-on machine
// every session of the process starts from (taken at the first call), the
// replay service started in `dir` (recording when replay is null, else
// playing it; `stop_requested` its request to end the run, may be null),
// then the cold machine stamped as start-up does. 0 when the service refused.
int replay_session_start(const std::string& dir, const char* replay, int (*stop_requested)() = nullptr);
// One session turn: an input that varies with *frame (counted up; playback
// puts the recorded input in its place), the frame, the boundary writer.
// 0 when the frame did not run.
int replay_session_step(uint32_t* frame);

}  // namespace statefx
