// Choosing and identifying the content file: fingerprints, the known-dump
// table, archives, the verdict and its message; the disc set's located paths;
// the one-line sidecars that remember the content path; the path helpers the
// launcher shares.
#pragma once

#include <cstddef>
#include <cstdint>

#include "launcher/shell/launcher_model.h"

// rom_verdict values.
enum RomVerdict : int32_t {
  kRomVerdictNone = 0,
  kRomVerdictVerified = 1,
  kRomVerdictUnchecked = 2,
  kRomVerdictWrongDump = 3,
  kRomVerdictUnknown = 4,
  kRomVerdictArchive = 5,
  kRomVerdictUnreadable = 6,
};

// rom_describe is handed the content only up to this size; a larger file is
// hashed while it is read and never held whole.
inline constexpr uint64_t kLmDescribeMaxBytes = 64ull << 20;

// What a disc-identification service fills (272 bytes, zeroed by the caller).
struct LauncherDiscIdentity {
  char serial[16];
  char region[8];
  int32_t sbi_state;  // 0 not needed, 1 missing, 2 present
  int32_t verdict;    // 0 none, 1 verified, 2 with warnings, 3 failed
  int32_t track_count;
  int32_t header_ok;
  int32_t tracks_ok;
  int32_t handoff;  // non-zero: another program takes over this disc
  char title[64];   // need not be terminated
  char note[160];
};
static_assert(sizeof(LauncherDiscIdentity) == 272);

// The serial shown for a disc that no service identifies.
inline constexpr const char* kLmFallbackDiscSerial = "REFERENCE-DISC";

void launcher_model_set_rom(LauncherModel* model, const char* path);
void launcher_model_set_disc_path(LauncherModel* model, int index, const char* path);
bool launcher_model_rom_has_fingerprint(const LauncherModel* model);
const char* launcher_model_effective_rom_path(const LauncherModel* model);
void lm_rom_requirement(const LauncherModel* model, char out[640]);

bool lm_try_cached_rom_name(const char* name, char out[1024]);
// Writes `value` as the sidecar's one line through the safe store; an empty
// or null value removes the sidecar. The sidecars lie outside the data folder
// (the working folder, the program's folder): a link in a sidecar's place is
// never written through (standard error says so), only a regular file is
// replaced.
void lm_write_sidecar_in_dir(const char* dir, const char* name, const char* value);
bool lm_cache_candidate_path(const char* dir, const char* name, char* out, size_t size);
bool lm_read_first_line(const char* path, char out[1024]);
// The running program's folder. lm_set_running_exe_dir_override(dir) makes it
// answer `dir` instead (null restores /proc/self/exe), so tests keep sidecars
// out of the build's program folder.
bool lm_running_exe_dir(char out[1024]);
void lm_set_running_exe_dir_override(const char* dir);
size_t lm_path_stem(const char* path, char out[128]);
bool lm_same_cache_name(const char* a, const char* b);
bool lps_streq_ci(const char* a, const char* b);
