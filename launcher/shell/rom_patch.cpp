/*
 * Applies an IPS, IPS32 or BPS patch to a ROM image in memory and stores the result as a cache
 * file. launcher_model_prepare_rom_patch reads both inputs, picks the format from the patch's
 * first bytes, compares the result's SHA-1 with the expected one if there is one, writes the file
 * and then records its path and hash in the model. ips_apply and bps_apply hand over a malloc'd
 * buffer only on success, and the caller frees it. With a non-null model, the outcome is also put
 * in patch_status.
 */
#include "launcher/shell/rom_patch.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "launcher/shell/lm_hash.h"
#include "state/engine_work.h"

namespace {

constexpr const char* kRejected = "Patch rejected: wrong source, invalid data, or checksum failure.";

// Assembled byte by byte, so neither alignment nor the machine's byte order matters.
uint32_t load_le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A growable output buffer that never passes kLmPatchMaxBytes.
struct Output {
  uint8_t* data = nullptr;
  size_t length = 0;
  size_t capacity = 0;

  // Makes the first `end` bytes addressable; new bytes between the old length
  // and `end` are zero.
  bool reach(uint64_t end) {
    if (end > kLmPatchMaxBytes) return false;
    if (end > capacity) {
      // Doubling needs a non-zero start, which ips_apply provides. From 4,096, an `end` of 10,000
      // passes 8,192 and stops at 16,384.
      uint64_t grown = capacity;
      while (grown < end) grown *= 2;
      if (grown > kLmPatchMaxBytes) grown = kLmPatchMaxBytes;
      uint8_t* bigger = static_cast<uint8_t*>(std::realloc(data, size_t(grown)));
      // A failed realloc leaves the old block valid and still in `data`, so the caller has to free
      // it.
      if (!bigger) return false;
      data = bigger;
      capacity = size_t(grown);
    }
    if (end > length) {
      std::memset(data + length, 0, size_t(end - length));
      length = size_t(end);
    }
    return true;
  }
};

// A BPS number: 7 data bits a byte, the top bit ends it, each continuation
// adds the next power of 128. At most 10 bytes; false on overflow or when
// the bytes run out before `end`.
bool bps_number(const uint8_t* patch, size_t end, size_t* pos, uint64_t* value) {
  // The bytes 0x2C 0x81 give 300: the first adds 44, then the continuation adds 128 for 172, and
  // the second adds 1 * 128.
  uint64_t data = 0;
  uint64_t shift = 1;
  for (int i = 0; i < 10; ++i) {
    if (*pos >= end) return false;
    const uint8_t x = patch[(*pos)++];
    const uint64_t part = uint64_t(x & 0x7F);
    // Dividing tests for overflow before the multiplication can wrap; a zero `part` is skipped
    // because it cannot be a divisor.
    if (part && shift > (UINT64_MAX - data) / part) return false;
    data += part * shift;
    if (x & 0x80) {
      *value = data;
      return true;
    }
    if (shift > UINT64_MAX / 128) return false;
    shift <<= 7;
    if (data > UINT64_MAX - shift) return false;
    data += shift;
  }
  return false;
}

// The content file's extension (".smc"), kept when shorter than 13
// characters including the dot, else ".rom".
const char* cache_extension(const char* rom_path) {
  // The search starts after the last separator, so a dot in a folder name is not taken:
  // "/a.b/game" yields ".rom".
  const char* base = rom_path;
  for (const char* p = rom_path; *p; ++p)
    if (*p == '/' || *p == '\\') base = p + 1;
  const char* dot = std::strrchr(base, '.');
  if (dot && std::strlen(dot) < 13) return dot;
  return ".rom";
}

}  // namespace

bool ips_apply(const uint8_t* source, size_t source_size, const uint8_t* patch, size_t patch_size, uint8_t** out,
               size_t* out_size) {
  // Requiring more than 4 bytes makes the five-byte comparisons below stay inside the patch.
  if ((source_size && !source) || !patch || patch_size <= 4 || !out || !out_size) return false;
  size_t width;
  const char* marker;
  if (std::memcmp(patch, "PATCH", 5) == 0) {
    width = 3;
    marker = "EOF";
  } else if (std::memcmp(patch, "IPS32", 5) == 0) {
    width = 4;
    marker = "EEOF";
  } else {
    return false;
  }
  const size_t marker_size = std::strlen(marker);
  if (patch_size < 5 + marker_size) return false;
  if (source_size > kLmPatchMaxBytes) return false;

  // The output starts as a copy of the source (an empty source gets room for
  // 4,096 bytes).
  Output o;
  o.capacity = source_size ? source_size : 4096;
  o.data = static_cast<uint8_t*>(std::malloc(o.capacity));
  if (!o.data) return false;
  if (source_size) std::memcpy(o.data, source, source_size);
  o.length = source_size;

  size_t pos = 5;
  bool ok = true;
  while (true) {
    // Too few bytes for another offset also end the patch successfully, with or without the
    // marker.
    if (patch_size - pos < width) break;
    // Tested before the offset is read, so an offset whose bytes spell the marker ends the patch.
    // Bytes after the marker are ignored.
    if (patch_size - pos >= marker_size && std::memcmp(patch + pos, marker, marker_size) == 0) break;
    uint64_t offset = 0;
    for (size_t i = 0; i < width; ++i) offset = offset << 8 | patch[pos++];
    if (patch_size - pos < 2) {
      ok = false;
      break;
    }
    const size_t size = size_t(patch[pos]) << 8 | patch[pos + 1];
    pos += 2;
    uint64_t end;
    const uint8_t* bytes = nullptr;
    uint8_t fill = 0;
    if (size > 0) {
      if (patch_size - pos < size) {
        ok = false;
        break;
      }
      bytes = patch + pos;
      pos += size;
      end = offset + size;
    } else {
      if (patch_size - pos < 3) {
        ok = false;
        break;
      }
      // A zero size marks a run: a big-endian count, then one fill byte. The bytes 00 05 FF write
      // five bytes of FF.
      const size_t run = size_t(patch[pos]) << 8 | patch[pos + 1];
      fill = patch[pos + 2];
      pos += 3;
      end = offset + run;
    }
    // Grows the output before writing, since realloc may move it. A record starting past the
    // current end leaves a zero-filled gap, and a run of length zero can still extend the output
    // to its offset.
    if (!o.reach(end)) {
      ok = false;
      break;
    }
    if (bytes)
      std::memcpy(o.data + offset, bytes, size);
    else
      std::memset(o.data + offset, fill, size_t(end - offset));
  }
  if (!ok) {
    std::free(o.data);
    return false;
  }
  *out = o.data;
  *out_size = o.length;
  return true;
}

bool bps_apply(const uint8_t* source, size_t source_size, const uint8_t* patch, size_t patch_size, uint8_t** out,
               size_t* out_size) {
  // The 19 bytes are the 4-byte tag, three numbers of at least one byte and the 12-byte footer;
  // anything shorter would make the footer arithmetic below wrong.
  if ((source_size && !source) || !patch || patch_size < 19 || std::memcmp(patch, "BPS1", 4) != 0 || !out ||
      !out_size)
    return false;
  const size_t footer = patch_size - 12;
  const uint32_t source_crc = load_le32(patch + footer);
  const uint32_t target_crc = load_le32(patch + footer + 4);
  const uint32_t patch_crc = load_le32(patch + footer + 8);
  // The patch checksum covers the file up to its own last four bytes, which includes the other two
  // checksums.
  if (lm_crc32(patch, patch_size - 4) != patch_crc || lm_crc32(source, source_size) != source_crc) return false;

  size_t pos = 4;
  uint64_t declared_source, target_size, metadata_size;
  if (!bps_number(patch, footer, &pos, &declared_source) || !bps_number(patch, footer, &pos, &target_size) ||
      !bps_number(patch, footer, &pos, &metadata_size))
    return false;
  // Compared with what is left instead of added to `pos`, so a huge declared size cannot wrap.
  if (metadata_size > footer - pos) return false;
  pos += size_t(metadata_size);
  if (declared_source != source_size || target_size > kLmPatchMaxBytes) return false;

  // malloc(0) may return null, which would look like a failure, so an empty target still asks for
  // one byte.
  uint8_t* target = static_cast<uint8_t*>(std::malloc(target_size ? size_t(target_size) : 1));
  if (!target) return false;
  uint64_t write = 0;
  // Both positions persist across commands; a copy moves its own one relative to where the
  // previous copy of that kind ended.
  int64_t source_rel = 0;
  int64_t target_rel = 0;
  bool ok = true;
  while (ok && write < target_size) {
    uint64_t action;
    if (!bps_number(patch, footer, &pos, &action)) {
      ok = false;
      break;
    }
    // The low two bits select the command and the rest is the length minus one: 21 is command 1
    // with length 6.
    const uint64_t command = action & 3;
    const uint64_t length = (action >> 2) + 1;
    // Checked by subtraction so it cannot wrap. It also keeps the writes below inside the target.
    if (length > target_size - write) {
      ok = false;
      break;
    }
    switch (command) {
      case 0:  // SourceRead: the source at the same position
        if (write + length > source_size) {
          ok = false;
          break;
        }
        std::memcpy(target + write, source + write, size_t(length));
        break;
      case 1:  // TargetRead: bytes of the patch
        if (length > footer - pos) {
          ok = false;
          break;
        }
        std::memcpy(target + write, patch + pos, size_t(length));
        pos += size_t(length);
        break;
      default: {  // SourceCopy, TargetCopy: from a relative position
        uint64_t data;
        if (!bps_number(patch, footer, &pos, &data) || (data >> 1) > kLmPatchMaxBytes) {
          ok = false;
          break;
        }
        // The lowest bit is the sign and the rest the distance: 6 moves forward by 3, 7 back by 3.
        const int64_t delta = (data & 1) ? -int64_t(data >> 1) : int64_t(data >> 1);
        int64_t& rel = command == 2 ? source_rel : target_rel;
        rel += delta;
        if (command == 2) {
          if (rel < 0 || uint64_t(rel) + length > source_size) {
            ok = false;
            break;
          }
          std::memcpy(target + write, source + rel, size_t(length));
          rel += int64_t(length);
        } else {
          // Byte by byte: a copy may overlap the bytes it is writing.
          if (rel < 0 || uint64_t(rel) >= write) {
            ok = false;
            break;
          }
          // Checking the start is enough, because a byte is written before the loop comes round to
          // read it. With one byte "A" written, a copy from 0 of length 4 repeats it to five.
          for (uint64_t i = 0; i < length; ++i) target[write + i] = target[rel++];
        }
        break;
      }
    }
    // The breaks above leave just the switch, so `ok` is what stops the loop.
    if (ok) write += length;
  }
  // The actions must end exactly at the footer, so leftover patch bytes are rejected even when the
  // target is complete.
  if (!ok || pos != footer || lm_crc32(target, size_t(target_size)) != target_crc) {
    std::free(target);
    return false;
  }
  *out = target;
  *out_size = size_t(target_size);
  return true;
}

bool launcher_model_prepare_rom_patch(LauncherModel* model) {
  if (!model) return false;
  char* status = model->patch_status;
  const size_t room = sizeof model->patch_status;
  LauncherSettings& s = model->settings;
  if (!s.rom_patch_path[0] || !model->patch_cache_dir || !model->patch_cache_dir[0]) {
    copy_str(status, room, "Patch file or cache directory is unavailable.");
    return false;
  }
  uint8_t *source = nullptr, *patch = nullptr;
  size_t source_size = 0, patch_size = 0;
  if (lm_read_file_bounded(model->rom_path, kLmPatchMaxBytes, &source, &source_size) != LmRead::ok ||
      lm_read_file_bounded(s.rom_patch_path, kLmPatchMaxBytes, &patch, &patch_size) != LmRead::ok) {
    // If the source read fails, the patch is not read and its pointer is still null, which free
    // accepts.
    std::free(source);
    std::free(patch);
    copy_str(status, room, "Could not read the source ROM or patch file.");
    return false;
  }
  uint8_t* result = nullptr;
  size_t result_size = 0;
  bool applied = false;
  if (patch_size > 4 && (std::memcmp(patch, "PATCH", 5) == 0 || std::memcmp(patch, "IPS32", 5) == 0))
    applied = ips_apply(source, source_size, patch, patch_size, &result, &result_size);
  else if (patch_size >= 19 && std::memcmp(patch, "BPS1", 4) == 0)
    applied = bps_apply(source, source_size, patch, patch_size, &result, &result_size);
  std::free(source);
  // A patch with an unknown tag also lands here, as neither function ran, and gets the same
  // message.
  if (!applied) {
    std::free(patch);
    copy_str(status, room, kRejected);
    return false;
  }

  uint8_t digest[20];
  char patch_sha1[41], result_sha1[41];
  vantorui_sha1_compute(patch, patch_size, digest);
  lm_hex_lower(digest, 20, patch_sha1);
  std::free(patch);
  vantorui_sha1_compute(result, result_size, digest);
  lm_hex_lower(digest, 20, result_sha1);
  // Without an expected hash the result is accepted as it is. The comparison is exact, including
  // letter case.
  if (model->expected_patched_sha1 && model->expected_patched_sha1[0] &&
      std::strcmp(model->expected_patched_sha1, result_sha1) != 0) {
    std::free(result);
    copy_str(status, room, "This executable was built for a different patch release.");
    return false;
  }
  std::snprintf(s.patched_crc32, sizeof s.patched_crc32, "%08x", lm_crc32(result, result_size));

  const char* dir = model->patch_cache_dir;
  // The directory was found non-empty above, so there is a last character to read.
  const char last = dir[std::strlen(dir) - 1];
  char name[512];
  // The name joins the ROM's and the patch's hashes, as in "<dir>/<rom>-<patch>.smc", so changing
  // either input leads to a different cache file.
  const int n = std::snprintf(name, sizeof name, "%s%s%s-%s%s", dir, last == '/' || last == '\\' ? "" : "/",
                              model->rom_sha1_hex, patch_sha1, cache_extension(model->rom_path));
  // snprintf returns the length it needed, so a cut-off name is refused instead of being written
  // to the wrong place.
  if (n < 0 || size_t(n) >= sizeof name) {
    std::free(result);
    copy_str(status, room, "The patched-ROM cache path is too long.");
    return false;
  }
  // Only a cache file of our own is replaced: never a link, a folder or
  // either input.
  struct stat st;
  // lstat looks at a link itself where stat would follow it. A name that does not exist yet passes
  // this test.
  if ((lstat(name, &st) == 0 && !S_ISREG(st.st_mode)) || lm_same_file(name, model->rom_path) ||
      lm_same_file(name, s.rom_patch_path)) {
    std::free(result);
    copy_str(status, room, "Could not publish the patched-ROM cache.");
    return false;
  }
  std::error_code ignored;
  // The error is not examined here; a folder that could not be made shows up as a failed store
  // below.
  std::filesystem::create_directories(dir, ignored);
  const bool stored = duravur_atomic_file_store(name, result, result_size);
  std::free(result);
  if (!stored) {
    copy_str(status, room, "Could not write the patched-ROM cache.");
    return false;
  }
  // Recorded after the store has succeeded, so a failed write does not leave the model naming a
  // file that was not stored.
  copy_str(model->patched_rom_path, sizeof model->patched_rom_path, name);
  copy_str(model->patched_rom_sha1, sizeof model->patched_rom_sha1, result_sha1);
  copy_str(s.patched_from_path, sizeof s.patched_from_path, model->rom_path);
  copy_str(s.patched_sha1, sizeof s.patched_sha1, result_sha1);
  copy_str(status, room, "Patch prepared and checksum-verified.");
  return true;
}
