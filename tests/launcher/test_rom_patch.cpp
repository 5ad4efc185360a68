// IPS, IPS32 and BPS patches, and the patched-ROM cache.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/shell/content_select.h"
#include "launcher/shell/lm_hash.h"
#include "launcher/shell/rom_patch.h"
#include "launcher_test_util.h"

namespace {

// The pointer borrows the string's bytes, so the string must outlive its use. A temporary, as in
// the CRC calls below, lives until the end of the full expression, which is long enough.
const uint8_t* u8(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Writes the lowest `bytes` bytes of v, most significant first: be(0x100000, 3) gives 10 00 00.
// Higher bytes are dropped without notice, so be(0x1000000, 3) would give three zeros.
std::string be(uint64_t v, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out += char(v >> (8 * i));
  return out;
}
// Least significant byte first, the reverse of be(): le32(0x01020304) gives 04 03 02 01. The BPS
// footer stores its checksums this way.
std::string le32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

// One IPS record: offset, size and data; a run when `run` is set.
std::string ips(uint64_t offset, const std::string& data, int width = 3) {
  // ips(2, "XY") gives 00 00 02, 00 02, 58 59. Empty data would write size 0, which marks a run,
  // and more than 65,535 bytes would not fit the size field. IPS32 callers pass width 4.
  return be(offset, width) + be(data.size(), 2) + data;
}
// Size 0 marks the record as a run; a two-byte length and one fill byte follow. The offset is
// three bytes wide, so this helper suits "PATCH" files, and the IPS32 run further down is built by
// hand.
std::string ips_run(uint64_t offset, int length, char fill) { return be(offset, 3) + be(0, 2) + be(length, 2) + fill; }

struct IpsResult {
  bool ok;
  std::string out;
};
IpsResult apply_ips(const std::string& source, const std::string& patch) {
  uint8_t* out = nullptr;
  size_t size = 0;
  IpsResult r;
  // An empty source goes in as a null pointer with size 0, so the table also covers that form of
  // call.
  r.ok = ips_apply(source.empty() ? nullptr : u8(source), source.size(), u8(patch), patch.size(), &out, &size);
  if (r.ok) {
    // Success must hand back a buffer even when the result is empty, as with an empty source and
    // "PATCHEOF".
    EXPECT_NE(out, nullptr);
    r.out.assign(reinterpret_cast<const char*>(out), size);
  } else {
    // A refusal must leave the output pointer at the null it started with, so a caller has nothing
    // to free.
    EXPECT_EQ(out, nullptr);
  }
  // ips_apply hands ownership to the caller, and the buffer is released with free(). After a
  // refusal this is free(nullptr), which does nothing.
  std::free(out);
  return r;
}

// The refused inputs sit at the edges of the format. "PATCHEOF" is 8 bytes and passes while the 7
// bytes of "PATCHEO" fail; IPS32 has a four-byte marker, so 8 bytes are one short of its 9.
// "Offset without size" is 9 bytes long, enough for header and marker, and so has to fail while
// its record is read.
TEST(IpsApply, Table) {
  const std::string mib(1 << 20, '\x11');
  struct Case {
    const char* name;
    std::string source, patch;
    bool ok;
    std::string out;  // checked when ok and not empty-marked
  } cases[] = {
      {"PATCH + EOF returns the source", "abcdef", "PATCHEOF", true, "abcdef"},
      {"a record replaces bytes", "abcdef", "PATCH" + ips(2, "XY") + "EOF", true, "abXYef"},
      {"a run", "abcdef", "PATCH" + ips_run(1, 3, '-') + "EOF", true, "a---ef"},
      {"a record past the end leaves a zero gap", "abcd", "PATCH" + ips(6, "Z") + "EOF", true,
       std::string("abcd\0\0Z", 7)},
      {"a run past the end", "", "PATCH" + ips_run(0, 16, '\xFF') + "EOF", true, std::string(16, '\xFF')},
      {"ending at a record boundary", "abc", "PATCH" + ips(0, "q"), true, "qbc"},
      {"bytes after EOF are ignored", "abc", "PATCH" + ips(0, "q") + "EOF" + ips(1, "r"), true, "qbc"},
      {"an empty source", "", "PATCHEOF", true, ""},
      {"IPS32", "abcdef", "IPS32" + ips(4, "!!", 4) + "EEOF", true, "abcd!!"},
      {"offset without size", "abc", "PATCH" + be(1, 3) + "\x01", false, ""},
      {"data beyond the patch", "abc", "PATCH" + be(0, 3) + be(10, 2) + "xyz", false, ""},
      {"run without its fill", "abc", "PATCH" + be(0, 3) + be(0, 2) + be(4, 2), false, ""},
      {"PATCH alone", "abc", "PATCH", false, ""},
      {"shorter than header and marker", "abc", "PATCHEO", false, ""},
      {"IPS32 shorter than header and marker", "abc", "IPS32EEO", false, ""},
      {"unknown header", "abc", "PATCX" + ips(0, "q") + "EOF", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const IpsResult r = apply_ips(c.source, c.patch);
    EXPECT_EQ(r.ok, c.ok);
    if (c.ok) {
      // Output is compared for accepted patches; for refused ones apply_ips has already checked
      // that no buffer came back.
      EXPECT_EQ(r.out, c.out);
    }
  }

  // A record at 0x100000 of size 4 on 1 MiB extends the output to 1,048,580 bytes.
  const IpsResult grown = apply_ips(mib, "PATCH" + ips(0x100000, "TAIL") + "EOF");
  ASSERT_TRUE(grown.ok);
  // The record starts at 1,048,576, exactly the source length, and adds 4 bytes.
  EXPECT_EQ(grown.out.size(), 1048580u);
  // Starting one byte early shows that the last source byte survived and that no gap lies before
  // the new data.
  EXPECT_EQ(grown.out.substr(0x100000 - 1), "\x11TAIL");
  // The size says 10 but the patch pointer is null, as are both output pointers, so the call must
  // refuse before it reads or writes through them.
  EXPECT_FALSE(ips_apply(u8(mib), mib.size(), nullptr, 10, nullptr, nullptr));
}

// The limit applies to the end of a record, offset plus length, and not to its offset alone. The
// cases lie far above it, one byte above it and exactly on it.
TEST(IpsApply, OutputNeverPasses256MiB) {
  // IPS32 offsets reach 4 GiB: a record there is refused before anything is
  // allocated for it.
  EXPECT_FALSE(apply_ips("abc", "IPS32" + ips(0xFFFFFF00u, "data", 4) + "EEOF").ok);
  // A run of 2 starting one byte below the limit ends one byte past it. Its offset alone would
  // pass.
  EXPECT_FALSE(apply_ips("abc", "IPS32" + be(kLmPatchMaxBytes - 1, 4) + be(0, 2) + be(2, 2) + "x" + "EEOF").ok);
  // Exactly 256 MiB is allowed.
  const std::string edge = "IPS32" + ips(kLmPatchMaxBytes - 2, "ok", 4) + "EEOF";
  // ips_apply is called directly here; apply_ips would copy the whole 256 MiB result into a string
  // as well. The null source makes everything before the record a gap.
  uint8_t* out = nullptr;
  size_t size = 0;
  ASSERT_TRUE(ips_apply(nullptr, 0, u8(edge), edge.size(), &out, &size));
  EXPECT_EQ(size, kLmPatchMaxBytes);
  // The last three bytes are one zero from the gap and then the data. The explicit length is
  // needed because a literal starting with a zero byte would otherwise become an empty string.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out) + size - 3, 3), std::string("\0ok", 3));
  std::free(out);
}

// --- BPS ------------------------------------------------------------------------

std::string bps_number(uint64_t v) {
  // Seven bits go into each byte, lowest first, and the high bit marks the last byte. 300 leaves
  // 44 with 2 remaining, lowered to 1, so the bytes are 2C 81.
  std::string out;
  while (true) {
    const uint8_t x = v & 0x7F;
    v >>= 7;
    if (v == 0) {
      out += char(0x80 | x);
      return out;
    }
    out += char(x);
    // Taking one off at each further byte gives every value a single encoding: 128 becomes 00 80.
    // The value is not zero here, so it cannot wrap.
    --v;
  }
}
// The low two bits hold the command and the rest the length minus one: action(3, 6) is 5 * 4 + 3 =
// 23, one byte 97. Length must be at least 1, since 0 would wrap around.
std::string action(int command, uint64_t length) { return bps_number(((length - 1) << 2) | uint64_t(command)); }
// The sign sits in the lowest bit and the distance above it: offset(-10) is 10 * 2 + 1 = 21, one
// byte 95.
std::string offset(int64_t delta) { return bps_number(uint64_t(delta < 0 ? -delta : delta) << 1 | (delta < 0)); }

// "BPS1", sizes, metadata, actions, then the three CRC-32s.
std::string bps(const std::string& source, uint64_t target_size, const std::string& actions, uint32_t target_crc) {
  // The three metadata bytes "met" stand between the sizes and the actions, so a reader that fails
  // to skip them would take them for actions.
  std::string p = "BPS1" + bps_number(source.size()) + bps_number(target_size) + bps_number(3) + "met" + actions;
  // The target checksum comes from the caller, so a case can pass a false one while the rest of
  // the patch stays consistent.
  p += le32(lm_crc32(u8(source), source.size())) + le32(target_crc);
  // The last checksum covers everything before it, including the other two. It is computed after
  // any change to the actions, so malformed patches built here get past it and must fail on a
  // later check.
  return p + le32(lm_crc32(u8(p), p.size()));
}

const std::string kSource = "ABCDEFGHIJ";
// 19 bytes: 4 + 3 + 6 + 4 + 2, one part for each action below. The 6-byte copy reads from position
// 4 while writing at 7, so its second half reads bytes the same copy has just written.
const std::string kTarget = "ABCDxyzxyzxyzGHIJAB";
// SourceRead 4, TargetRead "xyz", TargetCopy 6 from 4 (overlapping), SourceCopy 4 from 6, SourceCopy 2 from 0.
const std::string kActions = action(0, 4) + action(1, 3) + "xyz" + action(3, 6) + offset(4) + action(2, 4) +
                             offset(6) + action(2, 2) + offset(-10);

// Copy offsets are relative to where the previous copy from the same side ended. The first
// SourceCopy moves from 0 to 6 and ends at 10, which is why the second needs -10 to return to 0.
std::string good_bps() { return bps(kSource, kTarget.size(), kActions, lm_crc32(u8(kTarget), kTarget.size())); }

struct BpsResult {
  bool ok;
  std::string out;
};
BpsResult apply_bps(const std::string& source, const std::string& patch) {
  uint8_t* out = nullptr;
  size_t size = 0;
  BpsResult r;
  r.ok = bps_apply(u8(source), source.size(), u8(patch), patch.size(), &out, &size);
  if (r.ok) r.out.assign(reinterpret_cast<const char*>(out), size);
  std::free(out);
  return r;
}

TEST(BpsApply, Table) {
  const uint32_t target_crc = lm_crc32(u8(kTarget), kTarget.size());
  std::string wrong_patch_crc = good_bps();
  // Flips a bit in the stored patch checksum itself; the bytes it covers stay intact.
  wrong_patch_crc.back() ^= 1;
  // bps() computes the patch checksum over the false value, so the target checksum is the one
  // thing that does not match.
  std::string wrong_target_crc = bps(kSource, kTarget.size(), kActions, target_crc ^ 1);
  // Several cases leave a later check nothing to catch. "SourceRead past the source" carries the
  // checksum of "AB" plus a zero byte, so reading a zero beyond the end would match. The extra
  // "\x80" decodes as a one-byte SourceRead after the target is already full. The short patch has
  // 18 bytes, one fewer than magic, three one-byte numbers and footer need.
  struct Case {
    const char* name;
    std::string source, patch;
    bool ok;
  } cases[] = {
      {"every action", kSource, good_bps(), true},
      {"wrong patch CRC", kSource, wrong_patch_crc, false},
      // Differs only in bytes no action reads, so only the source CRC-32 tells.
      {"for another source", "ABCDxxGHIJ", good_bps(), false},
      {"wrong target CRC", kSource, wrong_target_crc, false},
      {"actions short of the target", kSource, bps(kSource, kTarget.size() + 1, kActions, target_crc), false},
      {"bytes left before the footer", kSource, bps(kSource, kTarget.size(), kActions + "\x80", target_crc), false},
      {"TargetCopy at the write position", kSource,
       bps(kSource, 2, action(1, 1) + "a" + action(3, 1) + offset(1), lm_crc32(u8(std::string("aa")), 2)), false},
      {"SourceCopy before the source", kSource, bps(kSource, 1, action(2, 1) + offset(-1), 0), false},
      {"SourceRead past the source", "AB", bps("AB", 3, action(0, 3), lm_crc32(u8(std::string("AB\0", 3)), 3)),
       false},
      {"a target over 256 MiB", kSource, bps(kSource, kLmPatchMaxBytes + 1, action(0, 1), 0), false},
      {"too short", kSource, "BPS1" + std::string(14, '\0'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BpsResult r = apply_bps(c.source, c.patch);
    EXPECT_EQ(r.ok, c.ok);
    if (c.ok) {
      // One case succeeds, and it yields kTarget. Another accepted case with a different result
      // would need its own expected output.
      EXPECT_EQ(r.out, kTarget);
    }
  }
}

// --- The patched-ROM cache ------------------------------------------------------------

struct PatchFixture {
  // Must stay declared before `cache`, whose initializer calls it; members are initialized in
  // declaration order.
  ScratchDir dir;
  std::unique_ptr<LauncherModel> model = duravur_model(0);
  std::string cache = dir.at("cache");

  explicit PatchFixture(const std::string& rom_name = "game.smc", const std::string& patch = "PATCH" + ips(1, "Z") +
                                                                                              "EOF") {
    launcher_model_set_rom(model.get(), dir.put(rom_name, "abcdef").c_str());
    model->has_rom_patch = 1;
    // The model holds a pointer into this fixture's `cache` string, so the string must not change
    // or move while the model uses it.
    model->patch_cache_dir = cache.c_str();
    model->settings.rom_patch_enabled = 1;
    // BPS patches are stored under the name fix.ips too, so the format has to be told from the
    // content and not the extension.
    copy_str(model->settings.rom_patch_path, 512, dir.put("fix.ips", patch).c_str());
  }
  bool prepare() { return launcher_model_prepare_rom_patch(model.get()); }
  std::string status() const { return model->patch_status; }
};

std::string sha1_hex(const std::string& bytes) {
  uint8_t digest[20];
  // 20 digest bytes make 40 hex digits, plus the terminating zero.
  char hex[41];
  vantorui_sha1_compute(u8(bytes), bytes.size(), digest);
  lm_hex_lower(digest, 20, hex);
  return hex;
}

TEST(PreparePatch, WritesTheCheckedCopyUnderBothChecksums) {
  PatchFixture f;
  ASSERT_TRUE(f.prepare()) << f.status();
  // The name joins the SHA-1 of the source and that of the patch file, so a change to either leads
  // to a different cache file. The patch text must match the fixture's default.
  const std::string expected_name =
      f.cache + "/" + sha1_hex("abcdef") + "-" + sha1_hex("PATCH" + ips(1, "Z") + "EOF") + ".smc";
  EXPECT_EQ(f.status(), "Patch prepared and checksum-verified.");
  EXPECT_EQ(f.model->patched_rom_path, expected_name);
  EXPECT_EQ(file_bytes(expected_name), "aZcdef");
  EXPECT_EQ(f.model->patched_rom_sha1, sha1_hex("aZcdef"));
  EXPECT_EQ(f.model->settings.patched_sha1, sha1_hex("aZcdef"));
  EXPECT_EQ(f.model->settings.patched_from_path, std::string(f.model->rom_path));
  // Eight digits and the terminating zero; %08x keeps leading zeros.
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08x", lm_crc32(u8(std::string("aZcdef")), 6));
  EXPECT_STREQ(f.model->settings.patched_crc32, crc);
  EXPECT_STREQ(launcher_model_effective_rom_path(f.model.get()), expected_name.c_str());
  EXPECT_EQ(f.dir.get("game.smc"), "abcdef") << "the user's file is only read";
  // Exactly one entry also means that no temporary file is left beside the finished copy.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(f.cache), {}), 1);

  // A second Play rewrites the same file.
  ASSERT_TRUE(f.prepare());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(f.cache), {}), 1);
}

// The dot counts towards the extension's length: ".abcdefghijk" is 12 characters and is kept,
// ".abcdefghijkl" is 13 and gives way to ".rom".
TEST(PreparePatch, CacheNames) {
  struct Case {
    const char* name;
    std::string rom, cache_suffix, ending;
  } cases[] = {
      {"extension kept", "game.smc", "", ".smc"},
      {"no extension", "game", "", ".rom"},
      {"12 characters kept", "game.abcdefghijk", "", ".abcdefghijk"},
      {"13 characters dropped", "game.abcdefghijkl", "", ".rom"},
      {"a folder ending in a backslash gets no slash", "game.smc", "\\", ".smc"},
      {"a folder ending in a slash gets no second one", "game.smc", "/", ".smc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PatchFixture f(c.rom);
    // This string has to live past prepare(), because the model is given a pointer to its
    // characters.
    const std::string cache = f.cache + c.cache_suffix;
    f.model->patch_cache_dir = cache.c_str();
    ASSERT_TRUE(f.prepare()) << f.status();
    const std::string path = f.model->patched_rom_path;
    // The slash is expected only where the folder does not already end in a separator.
    const std::string prefix = cache + (c.cache_suffix.empty() ? "/" : "") + sha1_hex("abcdef") + "-";
    EXPECT_EQ(path.substr(0, prefix.size()), prefix);
    EXPECT_EQ(path.substr(path.size() - c.ending.size()), c.ending);
  }
}

TEST(PreparePatch, BpsThroughTheCache) {
  PatchFixture f("game.bin", good_bps());
  // The fixture wrote "abcdef" as the content, which this patch does not fit, so the file is
  // replaced with kSource and set again.
  launcher_model_set_rom(f.model.get(), f.dir.put("game.bin", kSource).c_str());
  ASSERT_TRUE(f.prepare()) << f.status();
  EXPECT_EQ(file_bytes(f.model->patched_rom_path), kTarget);

  std::string tampered = good_bps();
  tampered.back() ^= 0x80;
  f.dir.put("fix.ips", tampered);
  // Cleared so that the last check shows the refused run stored no path; the earlier success had
  // filled it.
  f.model->patched_rom_path[0] = 0;
  EXPECT_FALSE(f.prepare());
  EXPECT_EQ(f.status(), "Patch rejected: wrong source, invalid data, or checksum failure.");
  EXPECT_STREQ(f.model->patched_rom_path, "");
}

TEST(PreparePatch, Refusals) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing. Each spoils one
    // thing in a fixture that would otherwise succeed.
    void (*arrange)(PatchFixture&);
    const char* status;
  } cases[] = {
      {"no patch file", [](PatchFixture& f) { f.model->settings.rom_patch_path[0] = 0; },
       "Patch file or cache directory is unavailable."},
      {"no cache folder", [](PatchFixture& f) { f.model->patch_cache_dir = nullptr; },
       "Patch file or cache directory is unavailable."},
      {"missing patch", [](PatchFixture& f) { std::remove(f.dir.at("fix.ips").c_str()); },
       "Could not read the source ROM or patch file."},
      {"missing content", [](PatchFixture& f) { std::remove(f.dir.at("game.smc").c_str()); },
       "Could not read the source ROM or patch file."},
      {"not a patch", [](PatchFixture& f) { f.dir.put("fix.ips", "HELLO WORLD"); },
       "Patch rejected: wrong source, invalid data, or checksum failure."},
      {"a broken IPS", [](PatchFixture& f) { f.dir.put("fix.ips", std::string("PATCH\0\0\1", 8)); },
       "Patch rejected: wrong source, invalid data, or checksum failure."},
      {"another release", [](PatchFixture& f) { f.model->expected_patched_sha1 = "0123456789abcdef0123456789abcdef01234567"; },
       "This executable was built for a different patch release."},
      {"a cache path too long", [](PatchFixture& f) {
         // Static, because the model keeps the pointer after this lambda returns and prepare()
         // reads it later.
         static std::string deep;
         // The folder name, both separators, two 40-digit checksums, the dash and ".smc" already
         // come to 547 characters, before the scratch folder's own path is added.
         deep = f.cache + "/" + std::string(460, 'd');
         f.model->patch_cache_dir = deep.c_str();
       },
       "The patched-ROM cache path is too long."},
      {"a cache folder that is a file", [](PatchFixture& f) { f.dir.put("cache", "not a folder"); },
       "Could not write the patched-ROM cache."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PatchFixture f;
    c.arrange(f);
    EXPECT_FALSE(f.prepare());
    EXPECT_EQ(f.status(), c.status);
    EXPECT_STREQ(f.model->patched_rom_path, "");
    // The error code form returns false instead of throwing when the folder is missing. The &&
    // then skips the directory iterators, which would throw on a missing folder or on a plain
    // file.
    std::error_code ec;
    EXPECT_FALSE(std::filesystem::is_directory(f.cache, ec) &&
                 std::filesystem::directory_iterator(f.cache) != std::filesystem::directory_iterator())
        << "nothing was written to the cache";
  }
}

TEST(PreparePatch, NeverWritesThroughALinkAtTheCacheName) {
  PatchFixture f;
  // The first run serves to learn the cache name, which depends on both checksums.
  ASSERT_TRUE(f.prepare());
  const std::string name = f.model->patched_rom_path;
  // symlink() fails when the name exists, so the finished copy has to go first.
  std::remove(name.c_str());
  const std::string precious = f.dir.put("precious.txt", "the user's own file");
  ASSERT_EQ(symlink(precious.c_str(), name.c_str()), 0);
  f.model->patched_rom_path[0] = 0;
  EXPECT_FALSE(f.prepare());
  EXPECT_EQ(f.status(), "Could not publish the patched-ROM cache.");
  // The link leads to this file, so opening the cache name for writing in the ordinary way would
  // have replaced its text.
  EXPECT_EQ(f.dir.get("precious.txt"), "the user's own file");

  // Nor over the content itself, when the cache name happens to be it.
  std::remove(name.c_str());
  // A hard link makes the cache name and the content one and the same file. There is no symbolic
  // link to notice here, yet writing in place would change the user's ROM.
  ASSERT_EQ(link(f.dir.at("game.smc").c_str(), name.c_str()), 0);
  EXPECT_FALSE(f.prepare());
  EXPECT_EQ(f.status(), "Could not publish the patched-ROM cache.");
  EXPECT_EQ(f.dir.get("game.smc"), "abcdef");
}

}  // namespace
