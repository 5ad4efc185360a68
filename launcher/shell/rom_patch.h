// ROM patching: IPS, IPS32 and BPS patches applied in memory to the user's
// content, and the patched copy kept in a cache folder under a name made of
// both inputs' SHA-1s. The chosen content file is only ever read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "launcher/shell/launcher_model.h"

// No patch may produce more than this; a larger output is refused before
// anything is allocated for it. Source and patch files are read up to it too.
inline constexpr uint64_t kLmPatchMaxBytes = 256ull << 20;

// Applies an IPS ("PATCH" ... "EOF") or IPS32 ("IPS32" ... "EEOF") patch. On
// success *out is a new buffer (malloc; the caller frees it).
bool ips_apply(const uint8_t* source, size_t source_size, const uint8_t* patch, size_t patch_size, uint8_t** out,
               size_t* out_size);

// Applies a BPS patch ("BPS1"), checking the source, target and patch CRC-32s.
bool bps_apply(const uint8_t* source, size_t source_size, const uint8_t* patch, size_t patch_size, uint8_t** out,
               size_t* out_size);

// Prepares the patched copy of rom_path with the settings' rom_patch_path in
// patch_cache_dir; patch_status says how it went in every case.
bool launcher_model_prepare_rom_patch(LauncherModel* model);
