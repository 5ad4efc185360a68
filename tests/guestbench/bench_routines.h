// The glue_routines cartridge's translated routines (test_glue_routines.cpp)
// and the bench set-up shared by the tests of this program.
#pragma once

#include <cstdint>

#include "runtime/game_record.h"

extern const DispatchEntry kBenchRoutines[];
extern const uint32_t kBenchRoutineCount;
// Loads the cartridge, installs the routine table and hook sites, resets the bench.
void bench_setup();

void func_001000();
void func_001D00();
void func_002500();
