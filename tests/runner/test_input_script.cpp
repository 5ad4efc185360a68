// Input-script parser: the table of accepted lines with their records, the
// table of refused lines with their messages, and loading whole files.
#include <gtest/gtest.h>

#include <string>

#include "runner/input_script.h"
#include "runner/runner_test_util.h"
#include "runner/script_exec.h"

namespace {

// Parses one line on a fresh parser; the message printed goes to *message.
int parse_one(const std::string& text, std::string* message = nullptr, int line_number = 1) {
  // The copy gives parse_line a buffer of its own, so the caller's text stays as it was. snprintf
  // cuts at 1023 characters without a word; the longest line used here is "SAVE_STATE " with a
  // 260-character path, 271 in all.
  char buf[1024];
  std::snprintf(buf, sizeof buf, "%s", text.c_str());
  // GoogleTest allows one stderr capture at a time, so nothing that can return early may stand
  // between this call and GetCapturedStderr.
  testing::internal::CaptureStderr();
  int r = parse_line(buf, line_number);
  std::string err = testing::internal::GetCapturedStderr();
  // Replaces the earlier content, also when the line was accepted, so one string can serve several
  // calls.
  if (message) *message = err;
  return r;
}

// The expected ScriptOp fields; those a directive does not use are 0 or "". For button directives
// a is the zero-based port and mask has one bit per button, from 0x01 for Up to 0x80 for Start.
// For RAM directives a is the address and b the value.
struct Accepted {
  const char* line;
  uint32_t kind, a, b;
  uint8_t mask;
  const char* text;
};

TEST(InputScriptParser, AcceptedLinesAndTheirRecords) {
  // Two number syntaxes meet in this table. Counts, option values and exit codes follow C
  // prefixes, so 0x10 is 16 and 010 is 8. RAM addresses and values are hexadecimal with or without
  // 0x, so 1F and 0x1F are equal. A negative option value is kept as its 32-bit pattern: -3
  // becomes 0xFFFFFFFD.
  const Accepted rows[] = {
      {"WAIT 5", kScriptWait, 5, 0, 0, ""},
      {"wait 0x10", kScriptWait, 16, 0, 0, ""},
      {"WAIT 010", kScriptWait, 8, 0, 0, ""},
      {"WAIT 0", kScriptWait, 0, 0, 0, ""},
      {"  WAIT   7   # seven frames", kScriptWait, 7, 0, 0, ""},
      {"WAIT 3 extra words", kScriptWait, 3, 0, 0, ""},
      {"HOLD START", kScriptHold, 0, 0, 0x80, ""},
      {"hold start", kScriptHold, 0, 0, 0x80, ""},
      {"HOLD up", kScriptHold, 0, 0, 0x01, ""},
      {"HOLD Down", kScriptHold, 0, 0, 0x02, ""},
      {"HOLD LEFT", kScriptHold, 0, 0, 0x04, ""},
      {"HOLD RIGHT", kScriptHold, 0, 0, 0x08, ""},
      {"HOLD B", kScriptHold, 0, 0, 0x10, ""},
      {"HOLD c", kScriptHold, 0, 0, 0x20, ""},
      {"HOLD A", kScriptHold, 0, 0, 0x40, ""},
      {"RELEASE", kScriptRelease, 0, 0, 0xFF, ""},
      {"RELEASE a", kScriptRelease, 0, 0, 0x40, ""},
      {"PRESS A 3", kScriptPress, 0, 3, 0x40, ""},
      {"PRESS start 0", kScriptPress, 0, 0, 0x80, ""},
      {"ASSERT_RAM8 FF0000 1F", kScriptAssertRam8, 0xFF0000, 0x1F, 0, ""},
      {"ASSERT_RAM8 0xFF0000 0x1F", kScriptAssertRam8, 0xFF0000, 0x1F, 0, ""},
      {"assert_ram8 0Xff0010 7f", kScriptAssertRam8, 0xFF0010, 0x7F, 0, ""},
      {"WAIT_RAM8 A00010 01", kScriptWaitRam8, 0xA00010, 1, 0, ""},
      {"ASSERT_RAM16 FF1000 BEEF", kScriptAssertRam16, 0xFF1000, 0xBEEF, 0, ""},
      {"WAIT_RAM16 FF1000 0", kScriptWaitRam16, 0xFF1000, 0, 0, ""},
      {"WRITE_RAM8 FF0020 12", kScriptWriteRam8, 0xFF0020, 0x12, 0, ""},
      {"WRITE_RAM16 A00010 1234", kScriptWriteRam16, 0xA00010, 0x1234, 0, ""},
      {"WRITE_RAM32 FF0100 DEADBEEF", kScriptWriteRam32, 0xFF0100, 0xDEADBEEF, 0, ""},
      {"SCREENSHOT", kScriptScreenshot, 0, 0, 0, "screenshot.png"},
      {"SCREENSHOT shots/one.png", kScriptScreenshot, 0, 0, 0, "shots/one.png"},
      {"SAVE_STATE /tmp/a.bin", kScriptSaveState, 0, 0, 0, "/tmp/a.bin"},
      {"LOAD_STATE native_save_2.bin", kScriptLoadState, 0, 0, 0, "native_save_2.bin"},
      {"DUMP_RAM ram.bin", kScriptDumpRam, 0, 0, 0, "ram.bin"},
      {"DUMP_VRAM vram.bin", kScriptDumpVram, 0, 0, 0, "vram.bin"},
      {"OPTION audio.volume 50", kScriptOption, 0, 50, 0, "audio.volume"},
      {"OPTION race.laps -3", kScriptOption, 0, (uint32_t)-3, 0, "race.laps"},
      {"OPTION race.laps 0x20", kScriptOption, 0, 32, 0, "race.laps"},
      {"EXIT", kScriptExit, 0, 0, 0, ""},
      {"EXIT 7", kScriptExit, 7, 0, 0, ""},
      {"exit 0x7", kScriptExit, 7, 0, 0, ""},
  };
  for (const Accepted& r : rows) {
    SCOPED_TRACE(r.line);
    // Each row needs a fresh parser: records accumulate in g_input_script, and the checks below
    // expect exactly one, at ops[0].
    input_script_parser_reset("t.txt");
    // Fatal on purpose of order: without an accepted line and its record, the field checks below
    // would compare stale or empty data. A failure here also ends the loop, so later rows are not
    // tried.
    ASSERT_EQ(parse_one(r.line), 1);
    ASSERT_EQ(g_input_script.op_count, 1);
    const ScriptOp& op = g_input_script.ops[0];
    EXPECT_EQ(op.kind, r.kind);
    EXPECT_EQ(op.a, r.a);
    EXPECT_EQ(op.b, r.b);
    EXPECT_EQ(op.mask, r.mask);
    // The record carries the line number handed to parse_line, which parse_one sets to 1 by
    // default.
    EXPECT_EQ(op.line, 1);
    EXPECT_STREQ(op.text, r.text);
  }
}

// A result of 1 means the line was accepted, not that a record was added; code that counts
// directives has to look at op_count.
TEST(InputScriptParser, CommentsBlanksAndPlayerMakeNoRecord) {
  for (const char* line : {"", "   ", "\t", "# only a comment", "   # indented comment", "PLAYER 3",
                           "player 6 # port six"}) {
    SCOPED_TRACE(line);
    input_script_parser_reset("t.txt");
    EXPECT_EQ(parse_one(line), 1);
    EXPECT_EQ(g_input_script.op_count, 0);
  }
}

// The port chosen by PLAYER stays in the parser for the lines that follow, until the next PLAYER.
// Scripts count ports from 1 and records from 0, so PLAYER 2 gives a = 1 and PLAYER 4 gives a = 3.
TEST(InputScriptParser, PlayerSelectsThePortOfButtonDirectives) {
  input_script_parser_reset("t.txt");
  ASSERT_EQ(parse_one("PLAYER 2"), 1);
  ASSERT_EQ(parse_one("HOLD A"), 1);
  ASSERT_EQ(parse_one("PLAYER 4"), 1);
  ASSERT_EQ(parse_one("RELEASE"), 1);
  ASSERT_EQ(parse_one("PRESS B 2"), 1);
  EXPECT_EQ(g_input_script.ops[0].a, 1u);
  EXPECT_EQ(g_input_script.ops[1].a, 3u);
  EXPECT_EQ(g_input_script.ops[2].a, 3u);
  // Port index 1 is marked by HOLD A and index 3 by PRESS B, the line after the RELEASE.
  const uint8_t used[6] = {0, 1, 0, 1, 0, 0};
  for (int p = 0; p < 6; ++p) EXPECT_EQ(g_input_script.players_used[p], used[p]) << p;
  // RELEASE alone does not mark its port.
  input_script_parser_reset("t.txt");
  // The reset has put the parser back on the first port, so this RELEASE and the HOLD below both
  // concern index 0.
  ASSERT_EQ(parse_one("RELEASE"), 1);
  EXPECT_EQ(g_input_script.players_used[0], 0);
  ASSERT_EQ(parse_one("HOLD B"), 1);
  EXPECT_EQ(g_input_script.players_used[0], 1);
}

// The message is the whole stderr output including its newline, compared for equality, so an extra
// line printed by the parser fails the row.
struct Refused {
  const char* line;
  const char* message;
};

TEST(InputScriptParser, RefusedLinesAndTheirMessages) {
  // A wrong shape, unknown word or bad player gives the short "parse error" form; a malformed
  // number gives the form that names the script and the offending word. Both quote the line with
  // its trailing comment removed. Several rows sit just past a limit: 4294967296 is 2^32,
  // 2147483648 is one above the largest signed 32-bit value, 08 has a digit that octal lacks, and
  // 123456789 is nine hex digits.
  const Refused rows[] = {
      {"JUMP 3", "input_script: parse error at line 9: JUMP 3\n"},
      {"WAIT", "input_script: parse error at line 9: WAIT\n"},
      {"HOLD", "input_script: parse error at line 9: HOLD\n"},
      {"HOLD X", "input_script: parse error at line 9: HOLD X\n"},
      {"HOLD MODE", "input_script: parse error at line 9: HOLD MODE\n"},
      {"HOLD A+B", "input_script: parse error at line 9: HOLD A+B\n"},
      {"RELEASE Z", "input_script: parse error at line 9: RELEASE Z\n"},
      {"PRESS A", "input_script: parse error at line 9: PRESS A\n"},
      {"PRESS Y 3", "input_script: parse error at line 9: PRESS Y 3\n"},
      {"ASSERT_RAM8 FF0000", "input_script: parse error at line 9: ASSERT_RAM8 FF0000\n"},
      {"WRITE_RAM32 FF0000   # value missing", "input_script: parse error at line 9: WRITE_RAM32 FF0000\n"},
      {"SAVE_STATE", "input_script: parse error at line 9: SAVE_STATE\n"},
      {"LOAD_STATE", "input_script: parse error at line 9: LOAD_STATE\n"},
      {"DUMP_RAM", "input_script: parse error at line 9: DUMP_RAM\n"},
      {"DUMP_VRAM", "input_script: parse error at line 9: DUMP_VRAM\n"},
      {"OPTION audio.volume", "input_script: parse error at line 9: OPTION audio.volume\n"},
      {"PLAYER", "input_script: parse error at line 9: PLAYER\n"},
      {"PLAYER 7", "input_script: parse error at line 9: PLAYER 7\n"},
      {"PLAYER 0", "input_script: parse error at line 9: PLAYER 0\n"},
      {"PLAYER 10", "input_script: parse error at line 9: PLAYER 10\n"},
      {"PLAYER 1 2", "input_script: parse error at line 9: PLAYER 1 2\n"},
      {"PLAYER x", "input_script: parse error at line 9: PLAYER x\n"},
      // Numbers must parse completely: never read as 0.
      {"ASSERT_RAM8 $FF0000 1F", "input_script: t.txt line 9: '$FF0000' is not a number: ASSERT_RAM8 $FF0000 1F\n"},
      {"ASSERT_RAM8 FF0000 1G", "input_script: t.txt line 9: '1G' is not a number: ASSERT_RAM8 FF0000 1G\n"},
      {"WRITE_RAM8 0x 12", "input_script: t.txt line 9: '0x' is not a number: WRITE_RAM8 0x 12\n"},
      {"WRITE_RAM16 FF0000 123456789", "input_script: t.txt line 9: '123456789' is not a number: WRITE_RAM16 FF0000 123456789\n"},
      {"WAIT 1x", "input_script: t.txt line 9: '1x' is not a number: WAIT 1x\n"},
      {"WAIT -1", "input_script: t.txt line 9: '-1' is not a number: WAIT -1\n"},
      {"WAIT 08", "input_script: t.txt line 9: '08' is not a number: WAIT 08\n"},
      {"WAIT 4294967296", "input_script: t.txt line 9: '4294967296' is not a number: WAIT 4294967296\n"},
      {"PRESS A three", "input_script: t.txt line 9: 'three' is not a number: PRESS A three\n"},
      {"OPTION x 2147483648", "input_script: t.txt line 9: '2147483648' is not a number: OPTION x 2147483648\n"},
      {"EXIT seven", "input_script: t.txt line 9: 'seven' is not a number: EXIT seven\n"},
  };
  for (const Refused& r : rows) {
    SCOPED_TRACE(r.line);
    input_script_parser_reset("t.txt");
    std::string message;
    EXPECT_EQ(parse_one(r.line, &message, 9), 0);
    EXPECT_EQ(message, r.message);
    // A refused line must not leave a half-filled record behind.
    EXPECT_EQ(g_input_script.op_count, 0);
  }
}

TEST(InputScriptParser, NumberReaders) {
  uint32_t v = 0;
  // The second argument says whether a sign is accepted: with 1 the range reaches down to
  // -2147483648, stored as 0x80000000, and with 0 even "+5" is refused.
  EXPECT_EQ(input_script_parse_c_number("-2147483648", 1, &v), 1);
  EXPECT_EQ(v, 0x80000000u);
  EXPECT_EQ(input_script_parse_c_number("4294967295", 0, &v), 1);
  EXPECT_EQ(v, 0xFFFFFFFFu);
  EXPECT_EQ(input_script_parse_c_number("+5", 1, &v), 1);
  EXPECT_EQ(v, 5u);
  EXPECT_EQ(input_script_parse_c_number("+5", 0, &v), 0);
  EXPECT_EQ(input_script_parse_c_number("", 0, &v), 0);
  EXPECT_EQ(input_script_parse_c_number("-", 1, &v), 0);
  // Leading zeros do not count against the 32-bit limit: these sixteen digits fit, while 100000000
  // below is 2^32 and does not.
  EXPECT_EQ(input_script_parse_hex("00000000FFFFFFFF", &v), 1);
  EXPECT_EQ(v, 0xFFFFFFFFu);
  EXPECT_EQ(input_script_parse_hex("100000000", &v), 0);
  EXPECT_EQ(input_script_parse_hex("", &v), 0);
}

TEST(InputScriptParser, WordsPastTheirLimitsAreRefused) {
  input_script_parser_reset("t.txt");
  std::string long_name(64, 'W');
  EXPECT_EQ(parse_one(long_name + " 1"), 0) << "a 64-character name";
  std::string path(260, 'p');
  // An overlong path is refused rather than shortened, since a shortened one would name a
  // different file.
  EXPECT_EQ(parse_one("SAVE_STATE " + path), 0) << "a path of 260 characters would be cut";
  EXPECT_EQ(parse_one("SAVE_STATE " + path.substr(1)), 1) << "259 characters fit";
  // The refused lines above added nothing, so the accepted path is the first record although the
  // parser was not reset in between.
  EXPECT_EQ(std::string(g_input_script.ops[0].text), path.substr(1));
}

TEST(InputScriptParser, AtMost4096Records) {
  input_script_parser_reset("t.txt");
  // Fills the table exactly; the next directive is the first without room.
  for (int i = 0; i < kScriptMaxOps; ++i) ASSERT_EQ(parse_one("WAIT 1"), 1) << i;
  std::string message;
  EXPECT_EQ(parse_one("WAIT 1", &message), 0);
  EXPECT_EQ(message, "input_script: too many directives (>4096)\n");
  // The limit applies to records, not lines, so a comment is still accepted when the table is
  // full.
  EXPECT_EQ(parse_one("# still fine", &message), 1);
  EXPECT_EQ(g_input_script.op_count, kScriptMaxOps);
}

// ---------------------------------------------------------------------------
// Loading

class InputScriptLoad : public ::testing::Test {
 protected:
  // The loaded script is global state; clearing it before and after keeps one test's script out of
  // the next.
  void SetUp() override { input_script_reset(); }
  void TearDown() override { input_script_reset(); }
  int load(const std::string& content, std::string* message) {
    // The path is kept in a member because the loader's messages quote it and the tests build
    // their expected text from it. A second load in one test overwrites the same file.
    path_ = dir_.file("script.txt");
    write_file(path_, content);
    testing::internal::CaptureStderr();
    int r = input_script_load(path_.c_str());
    *message = testing::internal::GetCapturedStderr();
    return r;
  }
  TempDir dir_;
  std::string path_;
};

// An empty script counts as loaded and active, which sets it apart from a failed load, where
// input_script_active() is false.
TEST_F(InputScriptLoad, CommentsOnlyLoadsEmptyAndActive) {
  std::string message;
  EXPECT_EQ(load("# nothing\n\n   \n# more\n", &message), 1);
  EXPECT_TRUE(input_script_active());
  EXPECT_EQ(g_input_script.op_count, 0);
  EXPECT_EQ(message, "input_script: loaded 0 directives from " + path_ + "\n");
}

TEST_F(InputScriptLoad, CrlfLinesAndLineNumbers) {
  std::string message;
  EXPECT_EQ(load("# head\r\nWAIT 2\r\n\r\nEXIT 3", &message), 1);
  ASSERT_EQ(g_input_script.op_count, 2);
  EXPECT_EQ(g_input_script.ops[0].line, 2);
  EXPECT_EQ(g_input_script.ops[1].line, 4);
  EXPECT_EQ(g_input_script.ops[1].a, 3u);
}

TEST_F(InputScriptLoad, ParseErrorLeavesTheWholeScriptInactive) {
  std::string message;
  EXPECT_EQ(load("HOLD A\nWAIT 1\nHOLD X\nEXIT 1\n", &message), 0);
  EXPECT_EQ(message, "input_script: parse error at line 3: HOLD X\n");
  EXPECT_FALSE(input_script_active());
  EXPECT_EQ(input_script_frame(5), 0);
  EXPECT_EQ(input_script_held_mask(0), 0) << "lines 1 and 2 never run";
}

TEST_F(InputScriptLoad, BadNumberNamesFileAndLine) {
  std::string message;
  EXPECT_EQ(load("WAIT 1\nASSERT_RAM8 $FF0000 1F\n", &message), 0);
  EXPECT_EQ(message, "input_script: " + path_ + " line 2: '$FF0000' is not a number: ASSERT_RAM8 $FF0000 1F\n");
  EXPECT_FALSE(input_script_active());
}

TEST_F(InputScriptLoad, LineLimit) {
  std::string message;
  // 6 + 249 = 255 characters, the newline not counted. Two such lines in a row show that the end
  // of the first is not taken for a line of its own.
  const std::string fits = "WAIT 1" + std::string(249, ' ');  // 255 characters
  EXPECT_EQ(load(fits + "\n" + fits + "\n", &message), 1);
  EXPECT_EQ(g_input_script.op_count, 2);
  // 2 + 254 = 256 characters. It is a comment, so the limit holds for the raw line, before
  // comments are dropped.
  const std::string too_long = "# " + std::string(254, 'x');  // 256 characters
  EXPECT_EQ(load("WAIT 1\n" + too_long + "\nEXIT 2\n", &message), 0);
  EXPECT_EQ(message, "input_script: " + path_ + " line 2: line longer than 255 characters\n");
  EXPECT_FALSE(input_script_active());
}

TEST_F(InputScriptLoad, TooManyDirectivesStopsTheLoad) {
  std::string text;
  // One directive more than the table holds; WAIT 0 takes a record like any other.
  for (int i = 0; i < kScriptMaxOps + 1; ++i) text += "WAIT 0\n";
  std::string message;
  EXPECT_EQ(load(text, &message), 0);
  EXPECT_EQ(message, "input_script: too many directives (>4096)\n");
  EXPECT_FALSE(input_script_active());
}

TEST_F(InputScriptLoad, MissingFile) {
  // Captures by hand because load() would create the file first.
  testing::internal::CaptureStderr();
  EXPECT_EQ(input_script_load(dir_.file("absent.txt").c_str()), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "input_script: cannot open '" + dir_.file("absent.txt") + "': No such file or directory\n");
  EXPECT_FALSE(input_script_active());
}

TEST_F(InputScriptLoad, ReloadResetsEverything) {
  std::string message;
  ASSERT_EQ(load("PLAYER 3\nHOLD A\nWAIT 10\n", &message), 1);
  // Frame 1 runs HOLD A on port index 2 and then starts WAIT 10, which lasts until frame 1 + 10 =
  // 11.
  input_script_frame(1);
  EXPECT_EQ(input_script_held_mask(2), 0x40);
  EXPECT_EQ(input_script_wait_until(), 11u);
  // No reset is called between the two loads, so the loader itself has to clear the held buttons,
  // used ports, position and wait.
  ASSERT_EQ(load("HOLD B\n", &message), 1);
  EXPECT_EQ(input_script_held_mask(2), 0);
  EXPECT_EQ(input_script_port_used(2), 0);
  EXPECT_EQ(input_script_pc(), 0);
  EXPECT_EQ(input_script_wait_until(), 0u);
  // The new script has no PLAYER line, so a leftover 2 from PLAYER 3 would send its HOLD B to the
  // wrong port.
  EXPECT_EQ(g_input_script.parse_player, 0);
}

}  // namespace
