// Choosing and identifying the content file: verdicts and their messages,
// known dumps, the requirement phrase, discs, sidecars and path helpers.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cart_basic.h"
#include "launcher/shell/content_select.h"
#include "launcher/shell/lm_hash.h"
#include "launcher_test_util.h"

namespace {

// The file is read on the first call and kept until the process ends, so the reference stays
// valid. It is shared by the tests here; one that needs other bytes takes a copy first.
const std::string& basic_image() {
  static const std::string image = file_bytes(kCart_basic_path);
  return image;
}

// Four bytes that, appended to `data`, make its CRC-32 equal `target`: the
// register is run backwards from the target through 32 shift steps.
std::string crc_forcing_tail(const std::string& data, uint32_t target) {
  // CRC-32 inverts its register at the end, so the value to run back from is the inverted target.
  // For target 0 that is 0xFFFFFFFF.
  uint32_t reg = ~target;
  // A forward step shifts right and, if a 1 fell out, XORs in the polynomial, whose top bit is
  // set. The top bit therefore tells which way the step went: if set, the XOR is undone and the
  // lost 1 put back. From 0xFFFFFFFF the first step back gives 0x12477CDF, then 0x248EF9BF after
  // the shift.
  for (int i = 0; i < 32; ++i) reg = (reg & 0x80000000u) ? ((reg ^ 0xEDB88320u) << 1) | 1 : reg << 1;
  // The inverted CRC of the data is the register as it stands before the tail. The four bytes are
  // XORed into it ahead of the 32 steps, so the XOR of the two registers is the tail itself.
  const uint32_t x =
      reg ^ ~lm_crc32(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  // This form of CRC-32 takes its input at the low end of the register, so the lowest byte comes
  // first.
  return std::string{char(x), char(x >> 8), char(x >> 16), char(x >> 24)};
}

const char* kUnknownMessage =
    "This file matches no known dump: it may be another revision or region, a hack, a translation or a bad dump. "
    "Quasar Drift 2 needs the ROM it was built from (CRC32 %08X).";

// The CRC printed is the one the game expects, not that of the chosen file; an expected 0 reads
// "CRC32 00000000".
std::string unknown_message(uint32_t crc) {
  char text[512];
  std::snprintf(text, sizeof text, kUnknownMessage, crc);
  return text;
}

struct VerdictCase {
  const char* name;
  std::string bytes;  // file contents; "<missing>" for no file, "<folder>" for a folder
  uint32_t expected_crc;
  // The values seen in these tests: 0 nothing identified, 1 verified, 2 nothing to compare with, 3
  // a known dump that is not accepted, 4 no known dump, 5 an archive, 6 empty, missing or
  // unreadable.
  int verdict;
  std::string size_text;
  std::string message;
};

TEST(ContentSelect, VerdictTable) {
  ScratchDir dir;
  const std::string& image = basic_image();
  // The size texts below rest on this length: 1,048,576 bytes are 1.00 MB, or 8 Mbit.
  ASSERT_EQ(image.size(), 1048576u);
  std::string changed = image;
  // Flipping a single bit keeps the size, so the row can differ from the expected image by its
  // fingerprints alone.
  changed[0x1234] ^= 0x01;
  // Builds a file whose own CRC-32 is 0. With an expected CRC of 0 the two numbers are equal, yet
  // the row demands verdict 4: a zero must not pass as a match.
  const std::string zero_crc = "any bytes at all" + crc_forcing_tail("any bytes at all", 0);
  ASSERT_EQ(lm_crc32(reinterpret_cast<const uint8_t*>(zero_crc.data()), zero_crc.size()), 0u);
  const std::string nes_body(40000, 'n');
  // The header is 16 bytes, four of signature and twelve of zero, and the expected CRC is taken
  // over the 40,000 bytes after it. The row is verified only if those 16 bytes are left out of the
  // hash.
  const std::string nes = std::string("NES\x1A", 4) + std::string(12, '\0') + nes_body;
  const uint32_t nes_crc = lm_crc32(reinterpret_cast<const uint8_t*>(nes_body.data()), nes_body.size());
  const uint32_t C = kCart_basic_crc32;
  const std::string zip_msg =
      "This is a ZIP archive, not a ROM. Extract it first, then select the ROM file that was inside.";
  // Strings with explicit lengths keep zero bytes that a plain literal would end at, as in the RAR
  // signature, whose seventh byte is 0. Archives are told by their first bytes; the near misses,
  // such as 1F 8C or a lone 1F, must fall through to the ordinary "no known dump" verdict.
  const VerdictCase cases[] = {
      {"the expected image", image, C, 1, "1.00 MB (8 Mbit)", ""},
      {"behind a copier header", std::string(512, '\xEE') + image, C, 1, "1.00 MB (8 Mbit)", ""},
      {"one byte changed", changed, C, 4, "1.00 MB (8 Mbit)", unknown_message(C)},
      {"with expected CRC 0 the image is not verified", image, 0, 4, "1.00 MB (8 Mbit)", unknown_message(0)},
      {"with expected CRC 0 a file whose CRC is 0 is not verified", zero_crc, 0, 4, "0.00 MB (0 Mbit)",
       unknown_message(0)},
      {"NES header skipped", nes, nes_crc, 1, "0.04 MB (0 Mbit)", ""},
      {"zip", std::string("PK\3\4rest of the archive", 23), C, 5, "0.00 MB (0 Mbit)", zip_msg},
      {"zip spanned", std::string("PK\7\x08", 4), C, 5, "0.00 MB (0 Mbit)", zip_msg},
      {"7-Zip", std::string("7z\xBC\xAF\x27\x1C..", 8), C, 5, "0.00 MB (0 Mbit)",
       "This is a 7-Zip archive, not a ROM. Extract it first, then select the ROM file that was inside."},
      {"RAR", std::string("Rar!\x1A\x07\x00", 7), C, 5, "0.00 MB (0 Mbit)",
       "This is a RAR archive, not a ROM. Extract it first, then select the ROM file that was inside."},
      {"gzip", std::string("\x1F\x8B\x08", 3), C, 5, "0.00 MB (0 Mbit)",
       "This is a gzip archive, not a ROM. Extract it first, then select the ROM file that was inside."},
      {"a 1-byte 0x1F file is no gzip", std::string("\x1F", 1), C, 4, "0.00 MB (0 Mbit)", unknown_message(C)},
      {"1F 8C is no gzip", std::string("\x1F\x8C", 2), C, 4, "0.00 MB (0 Mbit)", unknown_message(C)},
      {"PK without the right pair", std::string("PK\3\5", 4), C, 4, "0.00 MB (0 Mbit)", unknown_message(C)},
      {"empty", "", C, 6, "--", "This file is empty."},
      {"missing", "<missing>", C, 6, "--", "This file could not be opened. It may have been moved or deleted."},
      {"a folder", "<folder>", C, 6, "--", "This file could not be read."},
  };
  int n = 0;
  for (const VerdictCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Numbered names keep the rows apart, so the "missing" row can't find a file that an earlier
    // row left behind.
    const std::string name = "f" + std::to_string(n++) + ".bin";
    if (c.bytes == "<folder>")
      mkdir(dir.at(name).c_str(), 0755);
    else if (c.bytes != "<missing>")
      dir.put(name, c.bytes);
    auto m = duravur_model(c.expected_crc);
    launcher_model_set_rom(m.get(), dir.at(name).c_str());
    EXPECT_EQ(m->rom_selected, 1);
    EXPECT_STREQ(m->rom_file_name, name.c_str());
    EXPECT_EQ(m->rom_verdict, c.verdict);
    EXPECT_EQ(m->rom_size_text, c.size_text);
    EXPECT_EQ(m->rom_verdict_text, c.message);
    EXPECT_EQ(m->rom_crc_match != 0, c.verdict == 1);
  }
}

TEST(ContentSelect, FingerprintsOfTheImage) {
  auto m = duravur_model(kCart_basic_crc32);
  launcher_model_set_rom(m.get(), kCart_basic_path);
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08X", kCart_basic_crc32);
  EXPECT_STREQ(m->rom_crc32_hex, crc);
  // The digest is computed here over the whole image in memory and compared with the one the model
  // got from the file. The SHA-256 is checked for its length alone, 64 digits.
  uint8_t digest[20];
  char sha1[41];
  vantorui_sha1_compute(reinterpret_cast<const uint8_t*>(basic_image().data()), basic_image().size(), digest);
  lm_hex_lower(digest, 20, sha1);
  EXPECT_STREQ(m->rom_sha1_hex, sha1);
  EXPECT_EQ(std::strlen(m->rom_sha256_hex), 64u);
}

// sha256_given decides whether a SHA-256 is expected at all; sha256_right then picks the matching
// or the wrong one and has no effect without it. crc_kind switches the expected CRC on, which is
// the right one in all rows.
struct Expectation {
  const char* name;
  bool crc_kind;
  std::vector<std::string> sha1_texts;
  bool sha256_right, sha256_given;
  int verdict;
};

TEST(ContentSelect, EveryGivenKindMustMatch) {
  ScratchDir dir;
  const std::string path = dir.put("game.bin", "a small file of content");
  // This model expects nothing and serves to learn the file's own digests, from which the right
  // expectations are built.
  auto probe = duravur_model(0);
  probe->has_rom_crc32 = 0;
  launcher_model_set_rom(probe.get(), path.c_str());
  const std::string sha1 = probe->rom_sha1_hex;
  std::string upper = sha1;
  // toupper is undefined for negative values, so the character goes through unsigned char first.
  for (char& ch : upper) ch = char(std::toupper((unsigned char)ch));
  uint8_t right256[1][32];
  // Two hex digits make one byte: byte i comes from the digits at 2 * i and 2 * i + 1.
  for (int i = 0; i < 32; ++i) right256[0][i] = uint8_t(std::stoi(std::string(probe->rom_sha256_hex + 2 * i, 2), 0, 16));
  const uint8_t wrong256[1][32] = {{1}};
  const uint32_t crc = uint32_t(std::stoul(probe->rom_crc32_hex, nullptr, 16));
  // A single right kind is not enough: the last row has the right CRC and is still refused for its
  // SHA-256. Within one kind a single matching entry suffices, as in {"", upper}, where the empty
  // text is no match and the second entry is.
  const Expectation cases[] = {
      {"nothing expected", false, {}, false, false, 2},
      {"SHA-1 alone, upper case", false, {"", upper}, false, false, 1},
      {"SHA-1 alone, wrong", false, {"0123"}, false, false, 4},
      {"SHA-256 alone", false, {}, true, true, 1},
      {"SHA-256 wrong", false, {}, false, true, 4},
      {"CRC and SHA-1", true, {sha1}, false, false, 1},
      {"CRC right, SHA-256 wrong", true, {}, false, true, 4},
  };
  for (const Expectation& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = duravur_model(crc);
    m->has_rom_crc32 = c.crc_kind;
    // The model gets bare pointers, so this vector and the strings behind it have to outlive the
    // launcher_model_set_rom call below.
    std::vector<const char*> texts;
    for (const std::string& t : c.sha1_texts) texts.push_back(t.c_str());
    m->rom_sha1_texts = texts.data();
    m->rom_sha1_count = int64_t(texts.size());
    if (c.sha256_given) {
      m->rom_sha256_list = c.sha256_right ? right256 : wrong256;
      m->rom_sha256_count = 1;
    }
    launcher_model_set_rom(m.get(), path.c_str());
    EXPECT_EQ(m->rom_verdict, c.verdict);
    // Verdict 2 stands for having nothing to compare with, so the two answers must agree: a
    // fingerprint is reported in all rows but the first.
    EXPECT_EQ(launcher_model_rom_has_fingerprint(m.get()), c.verdict != 2);
  }
}

TEST(ContentSelect, KnownDumps) {
  ScratchDir dir;
  const std::string path = dir.put("game.bin", "some other revision");
  auto probe = duravur_model(0);
  launcher_model_set_rom(probe.get(), path.c_str());
  const std::string crc = probe->rom_crc32_hex;
  std::string sha1 = probe->rom_sha1_hex;
  for (char& ch : sha1) ch = char(std::toupper((unsigned char)ch));

  // The fields run name, SHA-256, SHA-1, CRC-32, accepted flag, note. The European entry and the
  // two Rev entries all fit the file; the first has its SHA-1 in upper case, and the file's own is
  // lower case.
  const RomDumpEntry table[] = {
      {"Nothing given", nullptr, "", nullptr, 1, nullptr},
      {"Quasar Drift 2 (Europe)", nullptr, sha1.c_str(), crc.c_str(), 0, "The European release runs at 50 Hz."},
      {"Quasar Drift 2 (Rev A)", nullptr, nullptr, crc.c_str(), 1, nullptr},
      {"Quasar Drift 2 (Rev B)", nullptr, nullptr, crc.c_str(), 1, nullptr},
      {"Quasar Drift 2 (USA)", nullptr, "ab12", nullptr, 1, nullptr},
  };
  // first and count cut a run of entries out of the table, so the rows share it. With 1 and 3 the
  // model sees Europe, Rev A and Rev B: the accepted Rev A takes over from the refused Europe, and
  // Rev B, which fits as well, does not replace it.
  struct Case {
    const char* name;
    int first, count;
    int verdict;
    const char* dump;
    std::string message;
  } cases[] = {
      {"an entry that gives nothing never matches", 0, 1, 4, "",
       "This file matches no known dump: it may be another revision or region, a hack, a translation or a bad dump. "
       "Quasar Drift 2 needs Nothing given."},
      {"a wrong dump with its note", 1, 1, 3, "Quasar Drift 2 (Europe)",
       "This is Quasar Drift 2 (Europe). Quasar Drift 2 needs the ROM it was built from (CRC32 00000000). The "
       "European release runs at 50 Hz."},
      {"a later accepted entry replaces it", 1, 3, 1, "Quasar Drift 2 (Rev A)", ""},
      {"an accepted entry that does not match", 4, 1, 4, "",
       "This file matches no known dump: it may be another revision or region, a hack, a translation or a bad dump. "
       "Quasar Drift 2 needs Quasar Drift 2 (USA) (SHA-1 ab12)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = duravur_model(0);
    m->known_dumps = table + c.first;
    m->known_dump_count = c.count;
    launcher_model_set_rom(m.get(), path.c_str());
    EXPECT_EQ(m->rom_verdict, c.verdict);
    EXPECT_STREQ(m->rom_dump_name, c.dump);
    EXPECT_EQ(m->rom_verdict_text, c.message);
  }
}

TEST(ContentSelect, RequirementPhrase) {
  // The remaining 30 bytes are zero, which gives "ab01" followed by sixty zeros in the phrase.
  const uint8_t sha256[1][32] = {{0xAB, 0x01}};
  const char* sha1_texts[] = {"00ff"};
  const RomDumpEntry accepted[] = {
      {"First", "aa", "bb", "cc", 1, nullptr}, {nullptr, nullptr, "dd", nullptr, 1, nullptr},
      {"Third", nullptr, nullptr, "12345678", 1, nullptr}, {"Refused", "ff", nullptr, nullptr, 0, nullptr}};
  // The rows take away one source after another, which shows the order of preference: accepted
  // dumps, then SHA-256, SHA-1 and CRC-32. Inside a dump the same order holds, so "First" is named
  // by its SHA-256 although it has all three. The refused entry is never offered, and an entry
  // without a name reads "the supported ROM".
  struct Case {
    const char* name;
    int dumps, sha256s, sha1s;
    bool crc;
    std::string expected;
  } cases[] = {
      {"accepted dumps", 4, 1, 1, true,
       "First (SHA-256 aa) or the supported ROM (SHA-1 dd) or Third (CRC32 12345678)"},
      {"SHA-256", 0, 1, 1, true,
       "the ROM it was built from (SHA-256 ab01000000000000000000000000000000000000000000000000000000000000)"},
      {"SHA-1", 0, 0, 1, true, "the ROM it was built from (SHA-1 00ff)"},
      {"CRC-32", 0, 0, 0, true, "the ROM it was built from (CRC32 00C0FFEE)"},
      {"nothing", 0, 0, 0, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = duravur_model(0x00C0FFEE);
    m->has_rom_crc32 = c.crc;
    m->known_dumps = accepted;
    m->known_dump_count = c.dumps;
    m->rom_sha256_list = sha256;
    m->rom_sha256_count = c.sha256s;
    m->rom_sha1_texts = sha1_texts;
    m->rom_sha1_count = c.sha1s;
    char out[640];
    // Filling the buffer first shows whether the function ends its text itself. The "nothing" row
    // depends on it: an untouched buffer would be full of x instead of empty.
    std::memset(out, 'x', sizeof out);
    lm_rom_requirement(m.get(), out);
    EXPECT_EQ(out, c.expected);
  }
  // Appending stops at 639 characters.
  const std::string long_name(700, 'n');
  const RomDumpEntry huge[] = {{long_name.c_str(), nullptr, nullptr, "1", 1, nullptr}};
  auto m = duravur_model(0);
  m->known_dumps = huge;
  m->known_dump_count = 1;
  char out[640];
  lm_rom_requirement(m.get(), out);
  EXPECT_EQ(std::strlen(out), 639u);
}

// The callback below leaves its traces in these globals. They outlive a call, so the counter is
// set back to 0 ahead of each selection that is checked.
int g_describe_calls = 0;
size_t g_described_size = 0;
// Echoes the text passed as user data, so the expected message can show where the description is
// placed.
int describe(void* user, const uint8_t*, size_t size, char* out, int out_size) {
  ++g_describe_calls;
  g_described_size = size;
  std::snprintf(out, size_t(out_size), "%s", static_cast<const char*>(user));
  return 1;
}

TEST(ContentSelect, DescribeGetsTheDataUpTo64MiB) {
  ScratchDir dir;
  // 512 bytes of header and 1,024 of content: the callback must be told 1,024, not 1,536.
  const std::string small = dir.put("small.bin", std::string(512, 'h') + std::string(1024, 'p'));
  auto m = duravur_model(kCart_basic_crc32);
  m->rom_describe = describe;
  m->rom_describe_user_data = const_cast<char*>("Looks like a translation.");
  m->rom_help_note = "See the manual.";
  g_describe_calls = 0;
  launcher_model_set_rom(m.get(), small.c_str());
  EXPECT_EQ(g_describe_calls, 1);
  EXPECT_EQ(g_described_size, 1024u) << "the copier header is not part of the data";
  char expected[512];
  std::snprintf(expected, sizeof expected,
                "This file matches no known dump. Looks like a translation. Quasar Drift 2 needs the ROM it was built "
                "from (CRC32 %08X). See the manual.",
                kCart_basic_crc32);
  EXPECT_STREQ(m->rom_verdict_text, expected);

  // A file past 64 MiB is hashed while it is read and never handed over whole.
  const std::string big = dir.at("big.bin");
  {
    FILE* f = std::fopen(big.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // Extending an empty file leaves a hole that reads as zeros, so the file needs hardly any disk
    // space. The extra 1,024 bytes put it past the limit, and 512 would have made it look like a
    // file with a copier header.
    ASSERT_EQ(ftruncate(fileno(f), off_t(kLmDescribeMaxBytes) + 1024), 0);
    std::fclose(f);
  }
  g_describe_calls = 0;
  launcher_model_set_rom(m.get(), big.c_str());
  EXPECT_EQ(g_describe_calls, 0);
  EXPECT_EQ(m->rom_verdict, 4);
  EXPECT_STREQ(m->rom_size_text, "64.00 MB (512 Mbit)");
  EXPECT_STREQ(m->rom_crc32_hex, "F91C9FE6") << "the CRC-32 of 64 MiB + 1 KiB of zero bytes";
}

// A file far larger than the game reads is judged by its size: nothing of
// it is read or fingerprinted, so a huge file never holds the window. One of
// the largest size the game reads is read as before.
TEST(ContentSelect, AFileLargerThanTheGameReadsIsToldWithoutReadingIt) {
  ScratchDir dir;
  // Returns a value, and gtest's ASSERT macros need a void function, so failures are reported with
  // EXPECT and a null file is guarded against by hand.
  const auto sparse = [&](const char* name, uint64_t size) {
    const std::string path = dir.at(name);
    FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (f) {
      EXPECT_EQ(ftruncate(fileno(f), off_t(size)), 0);
      std::fclose(f);
    }
    return path;
  };
  // 8 MiB, 8,388,608 bytes. The limit itself is still read; one byte more is not, though both
  // sizes print as 8.00 MB.
  constexpr uint64_t kMax = 8ull << 20;
  char too_large[512];
  std::snprintf(too_large, sizeof too_large,
                "This file is too large to be a ROM (Quasar Drift 2 reads at most 8.00 MB), so it was not read. "
                "Quasar Drift 2 needs the ROM it was built from (CRC32 %08X).",
                kCart_basic_crc32);
  const struct {
    const char* name;
    uint64_t size;
    const char* size_text;
    bool read;
  } cases[] = {
      {"huge.bin", 20ull << 30, "20480.00 MB (163840 Mbit)", false},
      {"one-over.bin", kMax + 1, "8.00 MB (64 Mbit)", false},
      {"largest.bin", kMax, "8.00 MB (64 Mbit)", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = duravur_model(kCart_basic_crc32);
    m->content_max_bytes = kMax;
    launcher_model_set_rom(m.get(), sparse(c.name, c.size).c_str());
    EXPECT_EQ(m->rom_verdict, 4);
    EXPECT_STREQ(m->rom_size_text, c.size_text);
    // The CRC text is the proof that the content was or was not read: it must stay empty for a
    // file turned away by its size.
    EXPECT_EQ(m->rom_crc32_hex[0] != 0, c.read) << "fingerprinted only when read";
    EXPECT_EQ(m->rom_sha256_hex[0] != 0, c.read);
    if (c.read)
      EXPECT_EQ(std::string(m->rom_verdict_text), unknown_message(kCart_basic_crc32));
    else
      EXPECT_STREQ(m->rom_verdict_text, too_large);
  }
  // The help note follows, as after every refusal.
  auto m = duravur_model(kCart_basic_crc32);
  m->content_max_bytes = kMax;
  m->rom_help_note = "See the manual.";
  // huge.bin is still in the folder from the loop above, so it is not made again.
  launcher_model_set_rom(m.get(), dir.at("huge.bin").c_str());
  EXPECT_EQ(std::string(m->rom_verdict_text), std::string(too_large) + " See the manual.");
}

// One model goes through all the steps, and each step starts from the state the one before has
// left, so they can't be reordered freely.
TEST(ContentSelect, ChoiceRules) {
  ScratchDir dir;
  const std::string a = dir.put("a.bin", "aaaa");
  const std::string b = dir.put("b.bin", "bbbb");
  auto m = duravur_model(kCart_basic_crc32);

  launcher_model_set_rom(m.get(), nullptr);
  EXPECT_EQ(m->rom_selected, 0);
  EXPECT_STREQ(m->rom_file_name, "(none)");
  EXPECT_STREQ(m->rom_size_text, "--");
  EXPECT_EQ(m->rom_verdict, 0);

  // A new choice drops the prepared patch and everything of the last file.
  launcher_model_set_rom(m.get(), a.c_str());
  // A made-up patch path stands in for a prepared patch. The next choice names a missing file,
  // which yields no fingerprints of its own, so whatever remained in the fields would be the last
  // file's.
  copy_str(m->patched_rom_path, sizeof m->patched_rom_path, "/cache/x.bin");
  launcher_model_set_rom(m.get(), dir.at("gone.bin").c_str());
  EXPECT_STREQ(m->patched_rom_path, "");
  EXPECT_STREQ(m->rom_sha1_hex, "");
  EXPECT_STREQ(m->rom_crc32_hex, "");

  // Locked content: another file changes nothing, the same one is identified again.
  launcher_model_set_rom(m.get(), a.c_str());
  m->rom_locked = 1;
  launcher_model_set_rom(m.get(), b.c_str());
  EXPECT_EQ(m->rom_path, a);
  launcher_model_set_rom(m.get(), nullptr);
  EXPECT_EQ(m->rom_path, a);
  // Zeroing the verdict makes the second identification visible: a 4 afterwards can only come from
  // the file having been looked at again. The argument is the model's own rom_path buffer, so the
  // function must cope with source and destination being the same.
  m->rom_verdict = 0;
  launcher_model_set_rom(m.get(), m->rom_path);
  EXPECT_EQ(m->rom_path, a);
  EXPECT_EQ(m->rom_verdict, 4);
  m->rom_locked = 0;

  // An SBI file never becomes the content.
  launcher_model_set_rom(m.get(), nullptr);
  launcher_model_set_rom(m.get(), "/discs/game.SBI");
  EXPECT_EQ(m->rom_selected, 0);
  EXPECT_STREQ(m->status_text, "Select a supported disc first, then select its matching SBI file.");

  // A path as long as the system takes is kept whole.
  const std::string long_path = "/" + std::string(4094, 'p');
  launcher_model_set_rom(m.get(), long_path.c_str());
  EXPECT_EQ(std::string(m->rom_path), long_path);
  EXPECT_EQ(m->rom_verdict, 6);
  EXPECT_STREQ(launcher_model_effective_rom_path(m.get()), m->rom_path);
  // A prepared patch takes precedence over the chosen file; with an empty patched_rom_path the
  // chosen path is used.
  copy_str(m->patched_rom_path, sizeof m->patched_rom_path, "/cache/p.bin");
  EXPECT_STREQ(launcher_model_effective_rom_path(m.get()), "/cache/p.bin");
  EXPECT_STREQ(launcher_model_effective_rom_path(nullptr), "");
}

// The offer is made for the verified image and is held back once dismissed. In the last step the
// expected CRC is changed instead of the file, so the same image no longer matches and the offer
// goes away.
TEST(ContentSelect, Msu1Offer) {
  auto m = duravur_model(kCart_basic_crc32);
  m->has_msu1 = 1;
  m->msu1_patch_path = "msu1.ips";
  launcher_model_set_rom(m.get(), kCart_basic_path);
  EXPECT_EQ(m->msu1_offer, 1);
  m->msu1_offer_dismissed = 1;
  launcher_model_set_rom(m.get(), kCart_basic_path);
  EXPECT_EQ(m->msu1_offer, 0);
  m->msu1_offer_dismissed = 0;
  m->rom_crc32 = 0x12345678;
  launcher_model_set_rom(m.get(), kCart_basic_path);
  EXPECT_EQ(m->msu1_offer, 0);
}

// --- Discs --------------------------------------------------------------------

LauncherDiscIdentity g_identity;
int g_identify_calls = 0;
// Hands back whatever the test has put in g_identity. The record arrives as an untyped pointer and
// is filled as a LauncherDiscIdentity.
int identify(const char*, void* record, const SystemProfile*, int) {
  ++g_identify_calls;
  std::memcpy(record, &g_identity, sizeof g_identity);
  return 1;
}

int g_sbi_calls = 0;
// Builds the result from the disc path it is given, so the output shows which image the SBI file
// was converted against.
int sbi_convert(const char* disc, const char*, char* out, int out_size, char* message, int message_size) {
  ++g_sbi_calls;
  std::snprintf(out, size_t(out_size), "%s.converted.cue", disc);
  std::snprintf(message, size_t(message_size), "converted");
  return 1;
}

TEST(ContentSelect, DiscSetFollowsTheChoice) {
  // The numbers 0 and 7 differ from the positions 0 and 1 at disc 2, so a disc number taken from
  // the index would be noticed.
  const DiscEntry discs[] = {{0, "Disc 1", "/games/set/Disc1.cue"}, {7, "Disc 2", "/games/set/Disc2.cue"}};
  auto m = duravur_model(0);
  m->profile = &kSystemProfilePsx;
  m->disc_list = discs;
  m->disc_count = 2;
  // Starts outside the two-entry list, so the index checked below must come from the choice.
  m->disc_index = 5;
  m->region = "PAL";
  g_identify_calls = 0;

  // The same stem in another folder picks disc 2; its number comes from the list.
  launcher_model_set_rom(m.get(), "/elsewhere/DISC2.bin");
  EXPECT_EQ(m->disc_index, 1);
  EXPECT_EQ(m->settings.disc_number, 7);
  EXPECT_EQ(m->rom_verdict, 0) << "a disc is not read as a cartridge";
  EXPECT_STREQ(m->rom_size_text, "--");
  // No identification callback is set yet, so the serial is the fallback and the region is the
  // model's own.
  EXPECT_STREQ(m->disc_serial, kLmFallbackDiscSerial);
  EXPECT_STREQ(m->disc_region, "PAL");
  EXPECT_EQ(m->disc_verdict, 1);

  // An unknown file becomes the current disc's located path.
  launcher_model_set_rom(m.get(), "/other/thing.iso");
  EXPECT_EQ(m->disc_index, 1);
  EXPECT_STREQ(m->disc_paths[1], "/other/thing.iso");

  // Locating disc 1 while disc 2 is current leaves the content alone.
  launcher_model_set_disc_path(m.get(), 0, "/mine/first.cue");
  EXPECT_STREQ(m->disc_paths[0], "/mine/first.cue");
  EXPECT_STREQ(m->rom_path, "/other/thing.iso");
  // An SBI file for disc 1 is converted against its image.
  m->sbi_convert = sbi_convert;
  // This needs the step before it: the SBI file replaces nothing by itself but is converted
  // against the path located for disc 1, /mine/first.cue.
  launcher_model_set_disc_path(m.get(), 0, "/mine/first.sbi");
  EXPECT_STREQ(m->disc_paths[0], "/mine/first.cue.converted.cue");
  // Locating the current disc selects it again.
  launcher_model_set_disc_path(m.get(), 1, "/mine/second.cue");
  EXPECT_STREQ(m->rom_path, "/mine/second.cue");
  launcher_model_set_disc_path(m.get(), 2, "/mine/third.cue");  // out of range
  EXPECT_STREQ(m->rom_path, "/mine/second.cue");

  // The host's identification, with a hand-off.
  g_identity = LauncherDiscIdentity{};
  std::snprintf(g_identity.serial, sizeof g_identity.serial, "SLES-12345");
  // The title fills its field without a terminator. The model must take exactly 64 characters and
  // end the text itself; reading on would run into the next field.
  std::memset(g_identity.title, 'T', sizeof g_identity.title);  // 64 characters, not terminated
  g_identity.verdict = 2;
  g_identity.handoff = 1;
  m->disc_identify = identify;
  launcher_model_set_rom(m.get(), "/mine/second.cue");
  EXPECT_EQ(g_identify_calls, 1);
  EXPECT_STREQ(m->disc_serial, "SLES-12345");
  EXPECT_EQ(std::strlen(m->disc_title), 64u);
  EXPECT_EQ(m->disc_verdict, 2);
  EXPECT_EQ(m->disc_handoff, 1);
  // A hand-off asks the launcher to close, which the model signals through its action.
  EXPECT_EQ(m->action, static_cast<int32_t>(LauncherAction::quit));

  // Without a disc list: no current disc.
  auto cart = duravur_model(0);
  cart->disc_index = 3;
  launcher_model_set_rom(cart.get(), "/x.bin");
  EXPECT_EQ(cart->disc_index, -1);
  EXPECT_EQ(cart->settings.disc_number, 0);
}

// --- Sidecars and path helpers -----------------------------------------------------

// Runs in a scratch working folder with the program folder pointed at another.
class Sidecars : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getcwd(old_cwd_, sizeof old_cwd_), nullptr);
    mkdir(work_.at("cwd").c_str(), 0755);
    mkdir(work_.at("exe").c_str(), 0755);
    ASSERT_EQ(chdir(work_.at("cwd").c_str()), 0);
    // Kept as a member so that the text given to the override stays valid until TearDown withdraws
    // it.
    exe_dir_ = work_.at("exe");
    lm_set_running_exe_dir_override(exe_dir_.c_str());
  }
  void TearDown() override {
    lm_set_running_exe_dir_override(nullptr);
    EXPECT_EQ(chdir(old_cwd_), 0);
  }
  ScratchDir work_;
  std::string exe_dir_;
  char old_cwd_[4096];
};

// The working folder is asked first and the program folder second. The steps build on each other:
// first no sidecar exists, then the program folder's answers because the other names a missing
// file, and finally the working folder's wins once it names a real one.
TEST_F(Sidecars, CachedNameFallsBackToTheProgramFolder) {
  const std::string game = work_.put("game.bin", "g");
  const std::string other = work_.put("other.bin", "o");
  char out[1024];
  EXPECT_FALSE(lm_try_cached_rom_name("rom.cfg", out));

  lm_write_sidecar_in_dir(exe_dir_.c_str(), "rom.cfg", other.c_str());
  EXPECT_EQ(work_.get("exe/rom.cfg"), other + "\n");
  // Ends in CR LF, so the carriage return must not become part of the path either.
  work_.put("cwd/rom.cfg", work_.at("missing.bin") + "\r\n");
  ASSERT_TRUE(lm_try_cached_rom_name("rom.cfg", out));
  EXPECT_EQ(std::string(out), other) << "a line naming a missing file is skipped";

  lm_write_sidecar_in_dir("", "rom.cfg", game.c_str());  // the working folder
  ASSERT_TRUE(lm_try_cached_rom_name("rom.cfg", out));
  EXPECT_EQ(std::string(out), game);

  // Clears the program folder's sidecar through a path with a trailing slash; the one in the
  // working folder must stay.
  lm_write_sidecar_in_dir((exe_dir_ + "/").c_str(), "rom.cfg", "");
  EXPECT_FALSE(lm_path_readable(work_.at("exe/rom.cfg").c_str())) << "an empty value removes the sidecar";
  EXPECT_TRUE(lm_path_readable(work_.at("cwd/rom.cfg").c_str()));

  char dir[1024];
  ASSERT_TRUE(lm_running_exe_dir(dir));
  EXPECT_EQ(std::string(dir), exe_dir_);
}

// What `body` returns, from a child process; "<held>" when it has not
// returned within 10 seconds (the child is then killed): a call that waits
// for a FIFO's writer would otherwise hold the test for good.
std::string unless_held(const std::function<std::string()>& body) {
  // The child runs the body and sends its result through a pipe, while the parent waits for the
  // pipe to close. Whatever the body changes in memory stays in the child; the parent sees the
  // returned text alone.
  int fds[2];
  if (pipe(fds) != 0) return "<pipe failed>";
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const std::string out = body();
    const ssize_t n = write(fds[1], out.data(), out.size());
    // _exit leaves without running destructors or exit handlers, so the copied test state, scratch
    // folders included, is not cleaned up by the child.
    _exit(n == ssize_t(out.size()) ? 0 : 1);
  }
  // The parent's copy of the write end has to go: while it is open, read would never report the
  // end of the data.
  close(fds[1]);
  std::string out;
  bool ended = false;
  // Counts rounds rather than time: 100 rounds of at most 100 ms make 10 seconds. A round that
  // delivers data early counts in full too, so the wait can be shorter but not longer.
  for (int waited = 0; waited < 10000 && !ended; waited += 100) {
    pollfd pfd{fds[0], POLLIN, 0};
    if (poll(&pfd, 1, 100) <= 0) continue;
    char buf[1024];
    const ssize_t n = read(fds[0], buf, sizeof buf);
    // A read of 0 means that the child has closed its end, which happens when it exits.
    if (n <= 0)
      ended = true;
    else
      out.append(buf, size_t(n));
  }
  close(fds[0]);
  if (!ended) kill(pid, SIGKILL);
  // Collects the child in both cases, whether it ended or was killed, so that no zombie is left.
  waitpid(pid, nullptr, 0);
  return ended ? out : "<held>";
}

// A sidecar in the working folder that is no regular file (a FIFO, say from
// an unpacked archive, or a folder), or whose line is too long to be a path,
// is passed over without waiting: the program's folder is asked next. A FIFO
// named as the content is opened without waiting and told as unreadable.
TEST_F(Sidecars, OnlyARegularSidecarIsRead) {
  const std::string game = work_.put("game.bin", "g");
  // The program folder's sidecar is good throughout, so each row must end with this game, whatever
  // lies in the working folder.
  lm_write_sidecar_in_dir(exe_dir_.c_str(), "rom.cfg", game.c_str());
  const std::string pipe_path = work_.at("pipe.bin");
  ASSERT_EQ(mkfifo(pipe_path.c_str(), 0644), 0);
  // A file whose path is 1,023 characters long.
  const auto cut_names_a_file = [&] {
    std::string path = work_.at("deep");
    mkdir(path.c_str(), 0755);
    // A single name may not exceed 255 bytes on common file systems, so the length is built from
    // folders of 200 characters. The loop stops with the path between 799 and 999 long, which
    // leaves 23 to 223 characters for the file name.
    while (path.size() + 201 < 1000) {
      path += "/" + std::string(200, 'd');
      mkdir(path.c_str(), 0755);
    }
    path += "/" + std::string(1023 - path.size() - 1, 'f');
    std::ofstream(path) << "other";
    return path;
  };
  const struct {
    const char* name;
    // Runs in the parent ahead of the lookup. The FIFO and folder rows use a relative name, which
    // works because SetUp has changed the working folder.
    std::function<void()> make;  // the working folder's rom.cfg
  } cases[] = {
      {"a FIFO", [] { ASSERT_EQ(mkfifo("rom.cfg", 0644), 0); }},
      {"a folder", [] { ASSERT_EQ(mkdir("rom.cfg", 0755), 0); }},
      // Cut to 1,023 characters, the line would name this other file.
      {"a line of 1,024 characters", [&] { work_.put("cwd/rom.cfg", cut_names_a_file() + "x\n"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.make();
    EXPECT_EQ(unless_held([] {
                char out[1024];
                return lm_try_cached_rom_name("rom.cfg", out) ? std::string(out) : std::string("<none>");
              }),
              game);
    // Removes a FIFO, a folder or a file alike; the next row could not create its own rom.cfg
    // otherwise.
    std::filesystem::remove_all("rom.cfg");
  }
  // A line of 1,023 characters is a whole path.
  const std::string long_line = "/" + std::string(1022, 'r');
  work_.put("cwd/rom.cfg", long_line + "\n");
  char line[1024];
  ASSERT_TRUE(lm_read_first_line("rom.cfg", line));
  EXPECT_EQ(std::string(line), long_line);

  // The readable check accepts a FIFO without waiting on it. It is the selection that follows
  // which refuses it, with verdict 6.
  EXPECT_EQ(unless_held([&] { return std::string(lm_path_readable(pipe_path.c_str()) ? "readable" : "not"); }),
            "readable");
  EXPECT_EQ(unless_held([&] {
              auto m = duravur_model(kCart_basic_crc32);
              launcher_model_set_rom(m.get(), pipe_path.c_str());
              return std::to_string(m->rom_verdict) + " " + m->rom_verdict_text + " " + m->rom_size_text;
            }),
            "6 This file could not be read. --");
}

TEST_F(Sidecars, WriterKeepsNoTemporary) {
  // An empty name must write nothing; the count of one entry at the end covers this call as well
  // as any temporary file.
  lm_write_sidecar_in_dir(exe_dir_.c_str(), "", "x");
  lm_write_sidecar_in_dir(exe_dir_.c_str(), "disc.cfg", "/a\n/b");
  EXPECT_EQ(work_.get("exe/disc.cfg"), "/a\n/b\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(exe_dir_), {}), 1);
}

TEST(ContentSelect, RealProgramFolder) {
  // The real folder is asked for, so an override must not be in force.
  lm_set_running_exe_dir_override(nullptr);
  char dir[1024];
  ASSERT_TRUE(lm_running_exe_dir(dir));
  char self[1024];
  // readlink does not terminate its result, so one byte is held back for the zero that is added
  // below.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = 0;
  // Comparing with the slash added proves that the folder is whole and comes without a trailing
  // slash: a name cut short would not be followed by one.
  EXPECT_EQ(std::string(self).substr(0, std::strlen(dir) + 1), std::string(dir) + "/");
}

TEST(ContentSelect, PathHelpers) {
  // The stem is the last path part in lower case without its last extension. Backslashes separate
  // as well, a leading dot does not start an extension, and a path that ends in a slash gives an
  // empty stem.
  struct StemCase {
    const char* path;
    const char* stem;
  } stems[] = {{"/a/b/Game.Disc1.CUE", "game.disc1"}, {"C:\\x\\.hidden", ".hidden"}, {"noext", "noext"},
               {"/dir.d/", ""}, {"", ""}};
  for (const StemCase& c : stems) {
    char out[128];
    EXPECT_EQ(lm_path_stem(c.path, out), std::strlen(c.stem));
    EXPECT_STREQ(out, c.stem);
  }
  char out[128];
  const std::string long_name = "/" + std::string(200, 'Q') + ".bin";
  // 200 characters are cut to the 127 that fit beside the terminator, and the returned length is
  // that of the cut text.
  EXPECT_EQ(lm_path_stem(long_name.c_str(), out), 127u);
  EXPECT_EQ(out[0], 'q');

  EXPECT_TRUE(lm_same_cache_name("/a/ROM.bin", "C:\\b\\rom.BIN"));
  EXPECT_FALSE(lm_same_cache_name("/a/rom.bin", "/a/rom.bi"));
  EXPECT_TRUE(lps_streq_ci("Duravur", "DURAVUR"));
  EXPECT_FALSE(lps_streq_ci("DURA", "DURAVUR"));

  // The small buffer makes the overflow case easy to reach: "/d/rom.cfg" needs 11 bytes with its
  // terminator, while "/a/long/folder/rom.cfg" needs 23 and is refused. A name that has a folder
  // of its own is used as it is, without the directory.
  char path[16];
  EXPECT_TRUE(lm_cache_candidate_path("/d", "rom.cfg", path, sizeof path));
  EXPECT_STREQ(path, "/d/rom.cfg");
  EXPECT_TRUE(lm_cache_candidate_path("/d", "sub/rom.cfg", path, sizeof path));
  EXPECT_STREQ(path, "sub/rom.cfg");
  EXPECT_TRUE(lm_cache_candidate_path(nullptr, "rom.cfg", path, sizeof path));
  EXPECT_STREQ(path, "rom.cfg");
  EXPECT_FALSE(lm_cache_candidate_path("/a/long/folder", "rom.cfg", path, sizeof path));
  EXPECT_FALSE(lm_cache_candidate_path("/d", "", path, sizeof path));

  ScratchDir dir;
  char line[1024];
  EXPECT_TRUE(lm_read_first_line(dir.put("l", "first\r\nsecond\n").c_str(), line));
  EXPECT_STREQ(line, "first");
  // An empty first line counts as having no value, the same answer as for a file that does not
  // exist.
  EXPECT_FALSE(lm_read_first_line(dir.put("e", "\n").c_str(), line));
  EXPECT_FALSE(lm_read_first_line(dir.at("absent").c_str(), line));
}

}  // namespace
