/*
 * Turns a chosen path into the model's content state and keeps paths remembered in one-line
 * sidecar files. launcher_model_set_rom is the main route: it stores the path, clears the results
 * of the previous file, identifies the new one and then brings the disc set and the BIOS status in
 * line. Cartridge content is hashed and judged here, while disc content goes to identify functions
 * supplied from outside. The results live in the LauncherModel, and later steps read what earlier
 * ones wrote, so the order of steps matters. The sidecar functions work on plain paths and share
 * just the directory override.
 */
#include "launcher/shell/content_select.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "launcher/shell/lm_hash.h"
#include "launcher/shell/setup_model.h"
#include "runtime/host_file.h"
#include "state/engine_work.h"

namespace {

// Has to be at least eight bytes, because scan_content takes the header decision and the archive
// bytes from the first block alone.
constexpr size_t kReadBlock = 64 * 1024;
// Null means that the directory is asked from the system.
const char* s_exe_dir_override = nullptr;

bool empty(const char* text) { return !text || !text[0]; }

// ASCII letters only, whatever the locale.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Both kinds of slash count, so "roms\set/game.sfc" gives "game.sfc". The result points into path,
// which must not be null, and is empty when the path ends in a separator.
const char* after_last_separator(const char* path) {
  const char* base = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') base = p + 1;
  return base;
}

// Null gives false, which lets launcher_model_set_rom ask before it has looked at the path. Upper
// and lower case are equal here, so "GAME.SBI" counts too.
bool ends_with_sbi(const char* path) {
  const size_t n = path ? std::strlen(path) : 0;
  return n >= 4 && path[n - 4] == '.' && ascii_lower(path[n - 3]) == 's' &&
         ascii_lower(path[n - 2]) == 'b' && ascii_lower(path[n - 1]) == 'i';
}

// A model without a profile counts as a cartridge one, so its content is hashed and judged. A true
// answer also proves that profile is not null, which identify_disc relies on.
bool disc_based(const LauncherModel* model) { return model->profile && model->profile->disc_platform == 1; }

bool any_accepted_dump(const LauncherModel* model) {
  if (!model->known_dumps) return false;
  for (int32_t i = 0; i < model->known_dump_count; ++i)
    if (model->known_dumps[i].accepted) return true;
  return false;
}

// A list counts only when it is present and not empty. has_rom_crc32 counts by itself, even with
// the value 0, which judge_content then refuses to match.
bool expects_fingerprint_kind(const LauncherModel* model) {
  return model->has_rom_crc32 || (model->rom_sha256_list && model->rom_sha256_count > 0) ||
         (model->rom_sha1_texts && model->rom_sha1_count > 0);
}

// The fingerprints of one content file and what is needed of it afterwards.
struct ContentScan {
  uint32_t crc = 0;
  uint8_t sha256[32] = {};
  uint8_t sha1[20] = {};
  uint8_t head[8] = {};  // the file's first bytes, for the archive check
  // Set by the caller before the scan and includes a header, which data_size leaves out. For a
  // file of 524800 bytes with a 512-byte header, data_size is 524288.
  uint64_t file_size = 0;
  // Allocated by scan_content and freed by identify_file, also after a failed scan. It starts
  // null, so the free does nothing when no copy was made.
  uint8_t* data = nullptr;  // the hashed bytes, kept only for rom_describe
  uint64_t data_size = 0;
};

// Reads exactly file_size bytes in blocks, skipping a copier or NES header,
// and hashes the rest. The data is kept in memory only when `describe` wants
// it and it is at most kLmDescribeMaxBytes. False when a read falls short or
// an allocation fails.
bool scan_content(FILE* f, ContentScan* scan, bool describe) {
  uint8_t* block = static_cast<uint8_t*>(std::malloc(kReadBlock));
  if (!block) return false;
  const uint64_t size = scan->file_size;
  LmSha1 sha1;
  LmSha256 sha256;
  lm_sha1_init(&sha1);
  lm_sha256_init(&sha256);
  uint32_t crc = 0;
  uint64_t skip = 0;
  uint64_t pos = 0;
  bool ok = true;
  while (pos < size) {
    // The last block asks for exactly the bytes that are left. A file that shrank since its size
    // was taken therefore falls short and fails, and one that grew is not read past that size.
    const size_t want = size - pos < kReadBlock ? size_t(size - pos) : kReadBlock;
    if (std::fread(block, 1, want, f) != want) {
      ok = false;
      break;
    }
    if (pos == 0) {
      // Taken before any header is skipped, so the archive check sees the real start of the file.
      // A file shorter than eight bytes leaves the rest zero.
      std::memcpy(scan->head, block, want < sizeof scan->head ? want : sizeof scan->head);
      // The NES mark is tested first, so such a file loses 16 bytes even when its size would also
      // fit the copier rule. That rule goes by size alone: 524800 is 512 full kilobytes plus 512
      // bytes, so the first 512 are skipped.
      if (size > 16 && want >= 4 && std::memcmp(block, "NES\x1A", 4) == 0)
        skip = 16;
      else if (size % 1024 == 512)
        skip = 512;
      scan->data_size = size - skip;
      if (describe && scan->data_size <= kLmDescribeMaxBytes) {
        // A file of exactly 512 bytes is all header and leaves data_size 0. malloc(0) may return
        // null, which would look like a failed allocation, so one byte is asked for.
        scan->data = static_cast<uint8_t*>(std::malloc(scan->data_size ? size_t(scan->data_size) : 1));
        if (!scan->data) {
          ok = false;
          break;
        }
      }
    }
    // from is the part of this block that still belongs to the header. With a 512-byte header the
    // first block hashes 65024 bytes from offset 512 and stores them at 0, and the second starts
    // at 65536 - 512 = 65024 in the copy, so no gap appears.
    const uint64_t from = pos >= skip ? 0 : skip - pos;
    if (from < want) {
      const uint8_t* part = block + from;
      const size_t n = size_t(want - from);
      crc = lm_crc32_update(crc, part, n);
      lm_sha1_update(&sha1, part, n);
      lm_sha256_update(&sha256, part, n);
      if (scan->data) std::memcpy(scan->data + (pos + from - skip), part, n);
    }
    pos += want;
  }
  std::free(block);
  // On failure the fingerprints stay zero and data may already be allocated, so the caller must
  // not judge the scan but still has to free it.
  if (!ok) return false;
  scan->crc = crc;
  lm_sha1_final(&sha1, scan->sha1);
  lm_sha256_final(&sha256, scan->sha256);
  return true;
}

// "ZIP", "7-Zip", "RAR", "gzip" or null.
const char* archive_kind(const ContentScan& scan) {
  const uint8_t* h = scan.head;
  // The length tests keep the zero bytes after the end of a short file from being read as part of
  // a signature. The longest one compared has six bytes and fits into head.
  const uint64_t n = scan.file_size;
  if (n >= 4 && h[0] == 'P' && h[1] == 'K' &&
      ((h[2] == 3 && h[3] == 4) || (h[2] == 5 && h[3] == 6) || (h[2] == 7 && h[3] == 8)))
    return "ZIP";
  static constexpr uint8_t k7z[6] = {0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C};
  static constexpr uint8_t kRar[6] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07};
  if (n >= 6 && std::memcmp(h, k7z, 6) == 0) return "7-Zip";
  if (n >= 6 && std::memcmp(h, kRar, 6) == 0) return "RAR";
  if (n >= 2 && h[0] == 0x1F && h[1] == 0x8B) return "gzip";
  return nullptr;
}

// Index of the known dump that names this file, or -1.
int winning_dump(const LauncherModel* model) {
  int winner = -1;
  if (!model->known_dumps) return -1;
  for (int32_t i = 0; i < model->known_dump_count; ++i) {
    const RomDumpEntry& e = model->known_dumps[i];
    // gives records that the entry names at least one fingerprint. Without it an entry with three
    // empty texts would keep same at true and match whatever file was chosen. An entry that names
    // several must agree in all of them.
    bool gives = false;
    bool same = true;
    const struct {
      const char* given;
      const char* actual;
    } kinds[] = {{e.sha256, model->rom_sha256_hex}, {e.sha1, model->rom_sha1_hex}, {e.crc32, model->rom_crc32_hex}};
    for (const auto& k : kinds) {
      if (empty(k.given)) continue;
      gives = true;
      same = same && lps_streq_ci(k.given, k.actual);
    }
    if (!gives || !same) continue;
    // The first match wins, unless it is not accepted and a later one is.
    if (winner < 0 || (!model->known_dumps[winner].accepted && e.accepted)) winner = i;
  }
  return winner;
}

// Steps 6.2 to 6.8 of the identification: fingerprints, matches and verdict.
void judge_content(LauncherModel* model, const ContentScan& scan) {
  // The texts are written first because winning_dump and the SHA-1 comparison below read them from
  // the model. SHA texts are lower case and the CRC upper case, which does not matter as
  // lps_streq_ci ignores case.
  lm_hex_lower(scan.sha256, 32, model->rom_sha256_hex);
  lm_hex_lower(scan.sha1, 20, model->rom_sha1_hex);
  std::snprintf(model->rom_crc32_hex, sizeof model->rom_crc32_hex, "%08X", scan.crc);

  // A build without an expected CRC-32 (0) verifies no file by it.
  model->rom_crc_match = model->has_rom_crc32 && model->rom_crc32 != 0 && scan.crc == model->rom_crc32;
  model->rom_sha256_match = 0;
  if (model->rom_sha256_list)
    for (int64_t i = 0; i < model->rom_sha256_count; ++i)
      if (std::memcmp(model->rom_sha256_list[i], scan.sha256, 32) == 0) model->rom_sha256_match = 1;
  model->rom_sha1_match = 0;
  if (model->rom_sha1_texts)
    for (int64_t i = 0; i < model->rom_sha1_count; ++i)
      if (!empty(model->rom_sha1_texts[i]) && lps_streq_ci(model->rom_sha1_texts[i], model->rom_sha1_hex))
        model->rom_sha1_match = 1;

  const int winner = winning_dump(model);
  const RomDumpEntry* dump = winner >= 0 ? &model->known_dumps[winner] : nullptr;
  // The name is kept for a dump that is not accepted as well, so the file can be named even when
  // the verdict is against it.
  if (dump) copy_str(model->rom_dump_name, sizeof model->rom_dump_name, dump->name);

  const bool sha256_kind = model->rom_sha256_list && model->rom_sha256_count > 0;
  const bool sha1_kind = model->rom_sha1_texts && model->rom_sha1_count > 0;
  // Each kind of fingerprint the build gives has to match, and a kind it does not give is passed
  // over. With a CRC-32 and a SHA-256 given, a file that matches just the CRC is not verified this
  // way. The first condition is needed because with no kind given the other three would be true
  // for whatever file was chosen.
  const bool expected = expects_fingerprint_kind(model) && (!model->has_rom_crc32 || model->rom_crc_match) &&
                        (!sha256_kind || model->rom_sha256_match) && (!sha1_kind || model->rom_sha1_match);
  if (expected || (dump && dump->accepted)) {
    model->rom_verdict = kRomVerdictVerified;
    return;
  }
  const char* noun = empty(model->media_noun) ? "ROM" : model->media_noun;
  char* text = model->rom_verdict_text;
  const size_t room = sizeof model->rom_verdict_text;
  // A file that a known dump names is not called an archive, whatever its first bytes are. The
  // test comes before the unchecked verdict, so an archive is pointed out even for a game that
  // gives no fingerprint.
  if (!dump) {
    if (const char* kind = archive_kind(scan)) {
      model->rom_verdict = kRomVerdictArchive;
      std::snprintf(text, room, "This is a %s archive, not a %s. Extract it first, then select the %s file that was inside.",
                    kind, noun, noun);
      return;
    }
  }
  // With nothing to compare against, a mismatch says nothing about the file. lm_rom_requirement
  // would also return an empty text here, and the sentences below would end in a gap.
  if (!expects_fingerprint_kind(model) && !any_accepted_dump(model)) {
    model->rom_verdict = kRomVerdictUnchecked;
    return;
  }
  char requirement[640];
  lm_rom_requirement(model, requirement);
  const char* game = empty(model->title) ? "This game" : model->title;
  // An accepted dump has already returned as verified, so this one is known but not accepted.
  if (dump) {
    model->rom_verdict = kRomVerdictWrongDump;
    std::snprintf(text, room, "This is %s. %s needs %s.", empty(dump->name) ? "a different ROM" : dump->name, game,
                  requirement);
    if (!empty(dump->note)) lm_appendf(text, room, " %s", dump->note);
    return;
  }
  model->rom_verdict = kRomVerdictUnknown;
  // Zero-filled first and terminated again after the call, so a describer that fills all 256 bytes
  // still leaves a text that ends. It is called only when scan_content kept the data, which it
  // does not do above kLmDescribeMaxBytes.
  char described[256] = {};
  if (model->rom_describe && scan.data &&
      model->rom_describe(model->rom_describe_user_data, scan.data, size_t(scan.data_size), described,
                          int(sizeof described)) &&
      described[0]) {
    described[sizeof described - 1] = 0;
    std::snprintf(text, room, "This file matches no known dump. %s %s needs %s.", described, game, requirement);
  } else {
    std::snprintf(text, room,
                  "This file matches no known dump: it may be another revision or region, a hack, a translation or a "
                  "bad dump. %s needs %s.",
                  game, requirement);
  }
  if (!empty(model->rom_help_note)) lm_appendf(text, room, " %s", model->rom_help_note);
}

// A file larger than the game reads: judged by its size alone, without
// reading it, so a huge file never holds the window.
void judge_too_large(LauncherModel* model) {
  const char* noun = empty(model->media_noun) ? "ROM" : model->media_noun;
  const char* game = empty(model->title) ? "This game" : model->title;
  char requirement[640];
  lm_rom_requirement(model, requirement);
  char* text = model->rom_verdict_text;
  const size_t room = sizeof model->rom_verdict_text;
  // The match flags need no change, since launcher_model_set_rom has cleared them before this
  // point.
  model->rom_verdict = kRomVerdictUnknown;
  std::snprintf(text, room, "This file is too large to be a %s (%s reads at most %.2f MB), so it was not read.", noun,
                game, double(model->content_max_bytes) / 1048576.0);
  // The requirement is empty when the build names no fingerprint and no accepted dump, and then
  // the sentence is left out. A limit of 4194304 bytes is shown as 4.00 MB above.
  if (requirement[0]) lm_appendf(text, room, " %s needs %s.", game, requirement);
  if (!empty(model->rom_help_note)) lm_appendf(text, room, " %s", model->rom_help_note);
}

// Opens the content without waiting: a FIFO named as the content is opened
// without a writer and then refused by its type. -1 when it does not open.
int open_content(const char* path, struct stat* st) {
  // O_CLOEXEC keeps the descriptor from programs started later, and O_NOCTTY keeps a terminal
  // device from becoming this process's controlling terminal.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  // Mode 0 is no regular file, so a failed fstat takes the same path as a folder or pipe. The
  // descriptor is still returned because the caller has to close it.
  if (fstat(fd, st) != 0) st->st_mode = 0;
  return fd;
}

// Step 6: open, size text, and (cartridge profiles) the fingerprints.
void identify_file(LauncherModel* model) {
  struct stat st;
  const int fd = open_content(model->rom_path, &st);
  if (fd < 0) return;  // step 7 says why
  const bool regular = S_ISREG(st.st_mode);
  const bool disc = disc_based(model);
  FILE* f = nullptr;
  if (!regular) {
    // A folder, pipe or device has no size to read to.
    if (!disc) {
      model->rom_verdict = kRomVerdictUnreadable;
      copy_str(model->rom_verdict_text, sizeof model->rom_verdict_text, "This file could not be read.");
    }
  } else if (st.st_size > 0) {
    // One Mbit is 131072 bytes, so a file of 2097152 bytes shows "2.00 MB (16 Mbit)". The size is
    // that of the whole file, with a header if it has one.
    std::snprintf(model->rom_size_text, sizeof model->rom_size_text, "%.2f MB (%ld Mbit)",
                  double(st.st_size) / 1048576.0, long(st.st_size / 131072));
    if (!disc && model->content_max_bytes && uint64_t(st.st_size) > model->content_max_bytes) {
      judge_too_large(model);
    } else if (!disc) {
      // Non-blocking mode was needed only for the open. The file is known to be regular by now, so
      // the stream gets a descriptor in normal blocking mode.
      const int flags = fcntl(fd, F_GETFL);
      if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
      f = fdopen(fd, "rb");
      ContentScan scan;
      scan.file_size = uint64_t(st.st_size);
      if (f && scan_content(f, &scan, model->rom_describe != nullptr)) {
        judge_content(model, scan);
      } else {
        model->rom_verdict = kRomVerdictUnreadable;
        copy_str(model->rom_verdict_text, sizeof model->rom_verdict_text, "This file could not be read.");
      }
      // Runs after a good and a failed scan alike. judge_content was the last to use the data.
      std::free(scan.data);
    }
  }
  // After a successful fdopen the stream owns the descriptor and fclose closes it too. Closing
  // both would close the number twice, and it might belong to another file by then.
  if (f)
    std::fclose(f);
  else
    close(fd);
  // Every other route through an opened cartridge file has set a verdict, so none at this point
  // means a regular file of size 0. A file that did not open has returned earlier, and
  // launcher_model_set_rom words that case.
  if (!disc && model->rom_verdict == kRomVerdictNone) {
    model->rom_verdict = kRomVerdictUnreadable;
    copy_str(model->rom_verdict_text, sizeof model->rom_verdict_text, "This file is empty.");
  }
}

// A path set by the user goes before the default one. The default may be null or empty, so the
// callers test the result.
const char* disc_entry_path(const LauncherModel* model, int i) {
  if (model->disc_paths[i][0]) return model->disc_paths[i];
  return model->disc_list[i].default_path;
}

// Both functions that index the discs take their limit from here, so a longer list is used up to
// its eighth entry and a missing one counts as 0.
int disc_count(const LauncherModel* model) {
  if (!model->disc_list || model->disc_count <= 0) return 0;
  return model->disc_count < 8 ? model->disc_count : 8;
}

// Step 9: the disc set follows the chosen file.
void follow_disc_set(LauncherModel* model) {
  const int count = disc_count(model);
  if (count == 0) {
    model->disc_index = -1;
    model->settings.disc_number = 0;
    return;
  }
  // An index left over from a longer list, or -1 from a model without discs, falls back to the
  // first disc.
  if (model->disc_index < 0 || model->disc_index >= count) model->disc_index = 0;
  if (model->rom_selected) {
    char chosen_stem[128];
    lm_path_stem(model->rom_path, chosen_stem);
    int found = -1;
    // The full path or the stem may match, so "/new/Game (Disc 2).chd" finds an entry "/old/game
    // (disc 2).cue". The first match wins: when two entries have the same stem, the lower index is
    // taken.
    for (int i = 0; i < count && found < 0; ++i) {
      const char* path = disc_entry_path(model, i);
      if (empty(path)) continue;
      char stem[128];
      lm_path_stem(path, stem);
      if (std::strcmp(path, model->rom_path) == 0 || std::strcmp(stem, chosen_stem) == 0) found = i;
    }
    // A known file moves the index to its disc. An unknown one is taken as a new path for the
    // current disc, so the set and the content stay in step.
    if (found >= 0)
      model->disc_index = found;
    else
      copy_str(model->disc_paths[model->disc_index], sizeof model->disc_paths[0], model->rom_path);
  }
  const int32_t number = model->disc_list[model->disc_index].number;
  // An entry without a number of its own counts by position, so index 1 with number 0 becomes disc
  // 2.
  model->settings.disc_number = number >= 1 ? number : model->disc_index + 1;
}

// Title and note are copied aside and given a terminator, because the record is filled by an
// outside function that may use the last byte for text.
void take_disc_identity(LauncherModel* model, const LauncherDiscIdentity& r) {
  char title[65];
  std::memcpy(title, r.title, sizeof r.title);
  title[64] = 0;
  copy_str(model->disc_serial, sizeof model->disc_serial, r.serial);
  copy_str(model->disc_region, sizeof model->disc_region, r.region);
  model->sbi_state = r.sbi_state;
  model->disc_verdict = r.verdict;
  model->disc_track_count = r.track_count;
  model->disc_header_ok = r.header_ok != 0;
  model->disc_tracks_ok = r.tracks_ok;
  copy_str(model->disc_title, sizeof model->disc_title, title);
  char note[160];
  std::memcpy(note, r.note, sizeof note);
  note[159] = 0;
  copy_str(model->disc_note, sizeof model->disc_note, note);
  // A handoff also asks the launcher to quit. Neither value is taken back here when a later disc
  // has no handoff.
  if (r.handoff) {
    model->disc_handoff = 1;
    model->action = static_cast<int32_t>(LauncherAction::quit);
  }
}

// Step 10: disc-based profiles identify the disc through the host.
void identify_disc(LauncherModel* model) {
  // Cleared first because no other branch runs when nothing is selected, and the values of the
  // previous disc would otherwise stay.
  model->disc_serial[0] = 0;
  model->disc_region[0] = 0;
  model->disc_header_ok = 0;
  model->disc_verdict = 0;
  model->disc_track_count = 0;
  model->disc_tracks_ok = 0;
  model->disc_title[0] = 0;
  model->disc_note[0] = 0;
  model->sbi_state = 0;
  if (model->rom_selected) {
    LauncherDiscIdentity record{};
    // The sources are asked in order: the model's disc_identify, then the profile's identify, then
    // fixed defaults. The first one that answers nonzero ends the search.
    if (model->disc_identify && model->disc_identify(model->rom_path, &record, model->profile, 0)) {
      take_disc_identity(model, record);
      return;
    }
    // The first function may have written part of the record before it gave up, so the second one
    // starts from a zeroed record again.
    record = LauncherDiscIdentity{};
    if (model->profile->identify && model->profile->identify(model, &record, model->profile)) {
      take_disc_identity(model, record);
      return;
    }
    // These are defaults and not a result of reading the disc. They are set when neither function
    // is present or both answer 0.
    copy_str(model->disc_serial, sizeof model->disc_serial, kLmFallbackDiscSerial);
    copy_str(model->disc_region, sizeof model->disc_region, empty(model->region) ? "NTSC-U" : model->region);
    model->disc_header_ok = 1;
    model->disc_verdict = 1;
  }
}

}  // namespace

// Selects the content and refreshes what depends on it. An empty path clears the selection but
// runs through the same steps, which leaves "(none)" as the name and "--" as the size. Locked
// content still accepts its own path, and that reads and judges the file again.
void launcher_model_set_rom(LauncherModel* model, const char* path) {
  if (!model) return;
  // 1. Locked content.
  if (model->rom_locked && (!path || std::strcmp(path, model->rom_path) != 0)) return;
  // 2. A subchannel file converts the selected disc; it never becomes the content.
  if (ends_with_sbi(path)) {
    model->status_text[0] = 0;
    if (model->rom_selected && model->sbi_convert) {
      char result[512] = {};
      if (model->sbi_convert(model->rom_path, path, result, int(sizeof result), model->status_text,
                             int(sizeof model->status_text))) {
        result[sizeof result - 1] = 0;
        // The converted file goes through the whole selection like one the user chose. That call
        // clears status_text, so a message written by a successful conversion is gone afterwards,
        // while the message of a failed one stays.
        launcher_model_set_rom(model, result);
      }
      return;
    }
    copy_str(model->status_text, sizeof model->status_text,
             "Select a supported disc first, then select its matching SBI file.");
    return;
  }
  // 3. The choice; a different file invalidates a prepared patch. (The path
  // may be rom_path itself: it is copied aside first.)
  char chosen[sizeof model->rom_path];
  copy_str(chosen, sizeof chosen, path);
  model->status_text[0] = 0;
  model->rom_selected = chosen[0] != 0;
  copy_str(model->rom_path, sizeof model->rom_path, chosen);
  // launcher_model_effective_rom_path prefers this path when it is set, so leaving it would start
  // the patched form of the previous file.
  model->patched_rom_path[0] = 0;
  model->patched_rom_sha1[0] = 0;
  // 4. File name.
  copy_str(model->rom_file_name, sizeof model->rom_file_name,
           model->rom_selected ? after_last_separator(model->rom_path) : "(none)");
  // 5. Nothing of the previous file survives.
  model->rom_size_text[0] = 0;
  model->rom_crc_match = model->rom_sha256_match = model->rom_sha1_match = 0;
  // identify_file leaves this value alone when the file does not open, and the test after it
  // depends on that. Without the reset the old verdict would be shown for the new file.
  model->rom_verdict = kRomVerdictNone;
  model->rom_sha256_hex[0] = 0;
  model->rom_sha1_hex[0] = 0;
  model->rom_crc32_hex[0] = 0;
  model->rom_dump_name[0] = 0;
  model->rom_verdict_text[0] = 0;
  // 6, 7. Read and judge.
  if (model->rom_selected) {
    identify_file(model);
    if (!disc_based(model) && model->rom_verdict == kRomVerdictNone) {
      model->rom_verdict = kRomVerdictUnreadable;
      copy_str(model->rom_verdict_text, sizeof model->rom_verdict_text,
               "This file could not be opened. It may have been moved or deleted.");
    }
  }
  // 8. Size text.
  if (!model->rom_size_text[0]) copy_str(model->rom_size_text, sizeof model->rom_size_text, "--");
  // 9, 10. Discs.
  follow_disc_set(model);
  // Runs after follow_disc_set, so the profile's identify function, which receives the model,
  // finds the disc index and number up to date.
  if (disc_based(model)) identify_disc(model);
  // 11. MSU-1 offer.
  model->msu1_offer = model->has_msu1 && !empty(model->msu1_patch_path) && model->rom_selected &&
                      model->rom_crc_match && !model->msu1_offer_dismissed;
  // 12. The BIOS check reads the content path.
  if (model->bios_needed && (model->bios_check_ex || model->bios_check)) launcher_model_refresh_bios_status(model);
}

// Sets the path of one disc of the set. An index outside the set is ignored, and only a change to
// the current disc selects new content.
void launcher_model_set_disc_path(LauncherModel* model, int index, const char* path) {
  if (!model || index < 0 || index >= disc_count(model)) return;
  // Declared for the whole function because path points into it after a conversion.
  char converted[512] = {};
  if (ends_with_sbi(path)) {
    // The SBI file is converted against the image of this entry, which need not be the selected
    // content.
    const char* image = disc_entry_path(model, index);
    if (empty(image) || !model->sbi_convert) {
      copy_str(model->status_text, sizeof model->status_text,
               "Select a supported disc first, then select its matching SBI file.");
      return;
    }
    model->status_text[0] = 0;
    if (!model->sbi_convert(image, path, converted, int(sizeof converted), model->status_text,
                            int(sizeof model->status_text)))
      return;
    converted[sizeof converted - 1] = 0;
    path = converted;
  }
  // An empty path clears the entry, and disc_entry_path then gives the default again.
  copy_str(model->disc_paths[index], sizeof model->disc_paths[0], empty(path) ? "" : path);
  if (index == model->disc_index) {
    const char* effective = disc_entry_path(model, index);
    // effective may point into disc_paths, which follow_disc_set can rewrite during the call
    // below, so the text is passed as a copy.
    char chosen[512];
    copy_str(chosen, sizeof chosen, effective ? effective : "");
    launcher_model_set_rom(model, chosen);
  }
}

// Uses the same two tests that lead judge_content to the unchecked verdict, so false means that a
// selected file cannot be verified.
bool launcher_model_rom_has_fingerprint(const LauncherModel* model) {
  return model && (expects_fingerprint_kind(model) || any_accepted_dump(model));
}

const char* launcher_model_effective_rom_path(const LauncherModel* model) {
  if (!model) return "";
  return model->patched_rom_path[0] ? model->patched_rom_path : model->rom_path;
}

// Writes what the game needs as part of a sentence. Accepted dumps come first, joined by " or ",
// and show one hash: SHA-256 before SHA-1 before CRC32. The build's own fingerprints are used only
// when no accepted dump was named, and of a list only the first entry is shown. The text stays
// empty when there is neither.
void lm_rom_requirement(const LauncherModel* model, char out[640]) {
  out[0] = 0;
  bool named = false;
  if (model->known_dumps)
    for (int32_t i = 0; i < model->known_dump_count; ++i) {
      const RomDumpEntry& e = model->known_dumps[i];
      if (!e.accepted) continue;
      lm_appendf640(out, "%s%s", named ? " or " : "", empty(e.name) ? "the supported ROM" : e.name);
      if (!empty(e.sha256))
        lm_appendf640(out, " (SHA-256 %s)", e.sha256);
      else if (!empty(e.sha1))
        lm_appendf640(out, " (SHA-1 %s)", e.sha1);
      else if (!empty(e.crc32))
        lm_appendf640(out, " (CRC32 %s)", e.crc32);
      named = true;
    }
  if (named) return;
  if (model->rom_sha256_list && model->rom_sha256_count > 0) {
    char hex[65];
    lm_hex_lower(model->rom_sha256_list[0], 32, hex);
    lm_appendf640(out, "the ROM it was built from (SHA-256 %s)", hex);
  } else if (model->rom_sha1_texts && model->rom_sha1_count > 0 && model->rom_sha1_texts[0]) {
    lm_appendf640(out, "the ROM it was built from (SHA-1 %s)", model->rom_sha1_texts[0]);
  } else if (model->has_rom_crc32) {
    lm_appendf640(out, "the ROM it was built from (CRC32 %08X)", model->rom_crc32);
  }
}

// A name that contains a separator is taken as a path of its own and dir is ignored. A result that
// does not fit gives false, because a cut path would name a different file.
bool lm_cache_candidate_path(const char* dir, const char* name, char* out, size_t size) {
  if (empty(name) || !out || size == 0) return false;
  const bool as_is = std::strchr(name, '/') || std::strchr(name, '\\') || empty(dir);
  const int n = as_is ? std::snprintf(out, size, "%s", name) : std::snprintf(out, size, "%s/%s", dir, name);
  return n > 0 && size_t(n) < size;
}

bool lm_read_first_line(const char* path, char out[1024]) {
  out[0] = 0;
  // Only a regular file of at most a path's size: a FIFO or device in a
  // sidecar's place (say, from an unpacked archive) is never waited on or
  // read, and a huge file is told and not read.
  FILE* f = path && path[0] ? duravur_open_bounded_file(path, kReadMaxPathFile, nullptr, 0) : nullptr;
  if (!f) return false;
  // An empty file or a read error gives no line, so the text is made empty and the function ends
  // with false.
  if (!std::fgets(out, 1024, f)) out[0] = 0;
  size_t n = std::strlen(out);
  // A line longer than 1,023 characters is no path: cut, it would name
  // another file. Nothing past it is read.
  bool whole = (n > 0 && out[n - 1] == '\n') || n < 1023;
  // 1023 characters without a line end fill the buffer, so one more character decides. At the end
  // of the file or before a newline the line is complete, and anything else means it goes on and
  // is refused.
  if (!whole) {
    const int next = std::fgetc(f);
    whole = next == EOF || next == '\n';
  }
  std::fclose(f);
  if (!whole) {
    out[0] = 0;
    return false;
  }
  while (n > 0 && (out[n - 1] == '\n' || out[n - 1] == '\r')) out[--n] = 0;
  return n > 0;
}

bool lm_running_exe_dir(char out[1024]) {
  out[0] = 0;
  char target[1024];
  // An empty override counts as no directory and gives false. The system is not asked in that
  // case.
  if (s_exe_dir_override) {
    copy_str(out, 1024, s_exe_dir_override);
    return out[0] != 0;
  }
  // readlink adds no terminator, so one byte is held back for it.
  const ssize_t n = readlink("/proc/self/exe", target, sizeof target - 1);
  if (n <= 0) return false;
  target[n] = 0;
  char* slash = std::strrchr(target, '/');
  if (!slash) return false;
  *slash = 0;
  copy_str(out, 1024, target);
  return true;
}

// Keeps the pointer and copies nothing, so the text must outlive its use here. Null brings back
// the real directory.
void lm_set_running_exe_dir_override(const char* dir) { s_exe_dir_override = dir; }

// Looks for a sidecar under the name as given, which for a plain name is the working directory,
// and then next to the executable. A sidecar whose file can no longer be read does not end the
// search, so the second place still gets its turn. out is written only on success.
bool lm_try_cached_rom_name(const char* name, char out[1024]) {
  char candidate[1024];
  char line[1024];
  if (lm_cache_candidate_path(nullptr, name, candidate, sizeof candidate) && lm_read_first_line(candidate, line) &&
      lm_path_readable(line)) {
    copy_str(out, 1024, line);
    return true;
  }
  char dir[1024];
  if (lm_running_exe_dir(dir) && lm_cache_candidate_path(dir, name, candidate, sizeof candidate) &&
      lm_read_first_line(candidate, line) && lm_path_readable(line)) {
    copy_str(out, 1024, line);
    return true;
  }
  return false;
}

// Writes value as the single line of the sidecar, in the form lm_read_first_line reads back. An
// empty value removes the file, so no old path is found later. Nothing is returned: a failed write
// is reported on stderr.
void lm_write_sidecar_in_dir(const char* dir, const char* name, const char* value) {
  if (empty(name)) return;
  char path[1100];
  int n;
  if (empty(dir)) {
    n = std::snprintf(path, sizeof path, "%s", name);
  } else {
    // dir is not empty here, so the index cannot go below zero. A slash is added only when dir
    // does not end in one.
    const char last = dir[std::strlen(dir) - 1];
    n = std::snprintf(path, sizeof path, "%s%s%s", dir, last == '/' || last == '\\' ? "" : "/", name);
  }
  // A path that was cut is dropped before the remove below, which would otherwise delete a file of
  // another name.
  if (n < 0 || size_t(n) >= sizeof path) return;
  if (empty(value)) {
    std::remove(path);
    return;
  }
  const size_t length = std::strlen(value);
  char* line = static_cast<char*>(std::malloc(length + 2));
  if (!line) return;
  std::memcpy(line, value, length);
  line[length] = '\n';
  if (!duravur_atomic_file_store_no_link(path, line, length + 1))
    std::fprintf(stderr, "[launcher] could not write %s: %s\n", duravur_shown_text(path).c_str(),
                 duravur_atomic_store_reason());
  std::free(line);
}

// Gives the file name in lower case without its last extension, so "/x/Game.v1.2.CUE" becomes
// "game.v1.2". A name that starts with its only dot, like ".cue", is kept whole. Longer stems are
// cut to 127 bytes, so two long names that differ only after that compare as equal.
size_t lm_path_stem(const char* path, char out[128]) {
  out[0] = 0;
  if (!path) return 0;
  const char* base = after_last_separator(path);
  size_t n = std::strlen(base);
  const char* dot = std::strrchr(base, '.');
  if (dot && dot != base) n = size_t(dot - base);
  if (n > 127) n = 127;
  for (size_t i = 0; i < n; ++i) out[i] = ascii_lower(base[i]);
  out[n] = 0;
  return n;
}

// Only the file names count, so "/a/rom.cfg" and "ROM.CFG" are the same.
bool lm_same_cache_name(const char* a, const char* b) {
  if (!a || !b) return false;
  return lps_streq_ci(after_last_separator(a), after_last_separator(b));
}

// Null is equal to nothing, not even to another null, so a missing fingerprint cannot match.
bool lps_streq_ci(const char* a, const char* b) {
  if (!a || !b) return false;
  for (; *a && *b; ++a, ++b)
    if (ascii_lower(*a) != ascii_lower(*b)) return false;
  // The loop stops at the end of the shorter text, so both have to end there: "abc" and "abcd"
  // stop at the terminator and 'd' and differ.
  return *a == *b;
}
