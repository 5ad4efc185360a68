// Crash reports: layout, stack walk with and without symbols, the symbol file
// reader, and the persistent log that keeps every report in order.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "runtime/cpu.h"
#include "state/crash_report.h"
#include "support/shown_text.h"
#include "test_snapshot_fixture.h"

namespace {

// Compares crash report text with what a known machine state should give, and does the same for
// the symbol reader and the log. report() captures one dump as a string, and put_long() plants
// values in work RAM for the stack walk to find. RAM, registers and the symbol table are
// process-wide, so the fixture resets them before each of its tests. The log has a relative name,
// so tests that write it move into a scratch folder first and return afterwards.
std::string report(const char* reason, uint32_t addr, int is_write, uint64_t frame) {
  FILE* f = std::tmpfile();
  crash_report_dump(f, reason, addr, is_write, frame);
  std::rewind(f);
  std::string s;
  for (int c; (c = std::fgetc(f)) != EOF;) s += char(c);
  std::fclose(f);
  return s;
}

void put_long(uint32_t at, uint32_t v) {
  // The most significant byte goes first, as on the 68000: $00001208 is stored as 00 00 12 08. The
  // mask wraps the index within the 64 KB of work RAM.
  for (int i = 0; i < 4; ++i) g_ram[(at + i) & 0xFFFF] = uint8_t(v >> (24 - 8 * i));
}

class CrashReport : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(g_ram, 0, sizeof g_ram);
    std::memset(&g_cpu, 0, sizeof g_cpu);
    crash_report_set_symbols(nullptr, 0);
  }
  // Symbols set by one test must not carry over into tests outside this fixture.
  void TearDown() override { crash_report_set_symbols(nullptr, 0); }
};

const std::string kRule(73, '=');

TEST_F(CrashReport, LayoutWithoutSymbolsOrReturnAddresses) {
  // Each register repeats its own number, D3 being $33333333, so a swapped or missing register
  // shows in the text.
  for (int i = 0; i < 8; ++i) g_cpu.D[i] = 0x11111111u * uint32_t(i);
  // The stack lies in zeroed RAM, so the walk reads only zeros, which are too low to pass as
  // return addresses.
  g_cpu.A[7] = 0x00FFFE00;
  g_cpu.SR = 0x2704;
  const std::string expect =
      "\n" + kRule + "\n  CRASH REPORT  frame=42  reason: watchdog\n" + kRule +
      "\n  Last access: WRITE $A11100\n"
      "\n  Registers:\n"
      "    D0=$00000000 D1=$11111111 D2=$22222222 D3=$33333333\n"
      "    D4=$44444444 D5=$55555555 D6=$66666666 D7=$77777777\n"
      "    A0=$00000000 A1=$00000000 A2=$00000000 A3=$00000000\n"
      "    A4=$00000000 A5=$00000000 A6=$00000000 A7=$00FFFE00 (SP)\n"
      "    SR=$2704\n"
      "\n  Stack walk (A7=$FFFE00, scanning for return addresses):\n"
      "    (no plausible return addresses found in top 256 bytes)\n"
      "\n  Recent execution trail: (empty \xE2\x80\x94 rdb_on_block hooks not firing;\n"
      "                            regen with --reverse-debug to populate)\n"
      "\n  Symbol table: 0 entries loaded  (call crash_report_load_symbols at startup)\n" +
      kRule + "\n";
  // The address is passed with its high byte set, but the report must print just the low 24 bits,
  // $A11100.
  EXPECT_EQ(report("watchdog", 0xFFA11100, 1, 42), expect);
  EXPECT_NE(report("x", 0, 0, 0).find("  Last access: READ $000000\n"), std::string::npos);
}

TEST_F(CrashReport, StackWalkNamesCandidatesThroughTheSymbolTable) {
  // SP+0 is RAM offset $FF00 here, which leaves exactly 256 bytes up to the top. Several longs
  // below sit at offsets such as 6 and $1A, which are even but not multiples of 4, so a walk in
  // steps of four bytes would miss them.
  g_cpu.A[7] = 0xFFFF00;
  put_long(0xFF00, 0x00001000);  // exact symbol
  put_long(0xFF06, 0x00001208);  // 520 above: too far, no name
  put_long(0xFF0A, 0x00001003);  // odd: not a candidate
  put_long(0xFF0E, 0xFFFFFFFF);
  put_long(0xFF12, 0x00400000);  // above $3FFFFF
  put_long(0xFF16, 0x000001FE);  // below $000200
  put_long(0xFF1A, 0x12002010);  // high byte ignored: $002010 = main+16
  // The symbols are listed in descending order and must still resolve. Offsets print in decimal:
  // $002010 less $002000 is $10, shown as +16.
  const CrashSymbol syms[] = {{0x2000, "main"}, {0x1000, "reset"}};
  crash_report_set_symbols(syms, 2);
  const std::string r = report("stack", 0, 0, 1);
  const size_t walk = r.find("scanning for return addresses):\n");
  ASSERT_NE(walk, std::string::npos);
  // Cuts out the walk section up to its blank line, so the checks for absent addresses cannot be
  // upset by text elsewhere in the report.
  const std::string lines = r.substr(walk, r.find("\n\n", walk) - walk);
  EXPECT_NE(lines.find("    [SP+$000] $001000 reset\n"), std::string::npos) << lines;
  EXPECT_NE(lines.find("    [SP+$006] $001208\n"), std::string::npos) << lines;
  EXPECT_NE(lines.find("    [SP+$01A] $002010 main+16"), std::string::npos) << lines;
  EXPECT_EQ(lines.find("$001003"), std::string::npos);
  EXPECT_EQ(lines.find("$400000"), std::string::npos);
  EXPECT_EQ(lines.find("$0001FE"), std::string::npos);
  EXPECT_NE(r.find("  Symbol table: 2 entries loaded\n"), std::string::npos);
  // The scan ends at the top of work RAM; at most 12 lines are printed.
  g_cpu.A[7] = 0xFFFFFC;
  // These are the last four bytes of RAM, so just one long fits before the end.
  put_long(0xFFFC, 0x00001000);
  EXPECT_NE(report("top", 0, 0, 0).find("[SP+$000] $001000 reset"), std::string::npos);
  g_cpu.A[7] = 0xFF8000;
  // 64 longs of 4 bytes fill 256 bytes with plausible addresses, so only the line limit can hold
  // the count at 12.
  for (uint32_t i = 0; i < 64; ++i) put_long(0x8000 + 4 * i, 0x00003000);
  const std::string many = report("many", 0, 0, 0);
  size_t count = 0;
  // Stepping p past each match lets the next search find the following line.
  for (size_t p = 0; (p = many.find("    [SP+$", p)) != std::string::npos; ++p) ++count;
  EXPECT_EQ(count, 12u);
}

TEST_F(CrashReport, SymbolFileSkipsCommentsHeadersAndBadLines) {
  const std::string dir = statefx::scratch_dir("CrashSymbols");
  const std::string path = dir + "/annotations_from_disasm.csv";
  // Three rows count: main_loop with its surrounding blanks trimmed, zero at address 0, and reset.
  // The header, the comment, the empty line, the non-hex address and the row without a name are
  // skipped. The temporary stream closes at the end of the statement, so the file is complete
  // before it is read.
  std::ofstream(path) << "address,name,comment\n# comment\n\n  001E18,main_loop  ,x\n0,zero\n"
                         "zz,bad\n000200,reset\n300,\n";
  testing::internal::CaptureStderr();
  EXPECT_EQ(crash_report_load_symbols(path.c_str()), 3);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[crash_report] loaded 3 symbols from " + path + "\n");
  char text[128];
  // $1E20 less $1E18 gives the +8.
  format_addr(text, 0x001E20);
  EXPECT_STREQ(text, "$001E20 main_loop+8");
  format_addr(text, 0x000000);
  EXPECT_STREQ(text, "$000000 zero");
  // A file that cannot be opened returns -1 and leaves the three loaded symbols in place.
  EXPECT_EQ(crash_report_load_symbols((dir + "/absent.csv").c_str()), -1);
  EXPECT_EQ(crash_report_symbol_count(), 3);
  // A file that opens replaces the table, even when it names nothing.
  std::ofstream(dir + "/empty.csv") << "# nothing here\n";
  EXPECT_EQ(crash_report_load_symbols((dir + "/empty.csv").c_str()), 0);
  EXPECT_EQ(crash_report_symbol_count(), 0);
}

// Symbol names come from a file found beside the dump or in the working
// folder: the stack walk shows them escaped (UTF-8 letters kept), and a name
// too long for the line is cut at a whole character, never inside an escape.
TEST_F(CrashReport, SymbolNamesAreShownEscapedAndCutWhole) {
  // The lengths come from the 128-byte buffer: "$000300 " takes 8 and the terminator 1, leaving
  // 119 for the name. After 117 letters two bytes remain, too few for the escape; after 118 one
  // remains, too few for the two-byte letter. Either is dropped whole.
  const std::string a117(117, 'a'), a118(118, 'a'), a200(200, 'a');
  struct Case {
    const char* what;
    std::string name;
    uint32_t address;  // the symbol is at $000300
    std::string shown;
  } cases[] = {
      {"control characters and bytes that are not UTF-8", "vint" + kHostileText, 0x000300,
       "$000300 vint" + kHostileShown},
      {"the same with an offset", "vint" + kHostileText, 0x000308, "$000308 vint" + kHostileShown + "+8"},
      {"a long plain name", a200, 0x000300, "$000300 " + a200.substr(0, 119)},
      {"a long name whose escape would be cut", a117 + "\x1b[2J", 0x000300, "$000300 " + a117},
      {"a long name whose letter would be cut", a118 + "\xc3\xa9", 0x000300, "$000300 " + a118},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CrashSymbol symbol{0x000300, c.name.c_str()};
    crash_report_set_symbols(&symbol, 1);
    char text[128];
    format_addr(text, c.address);
    EXPECT_EQ(std::string(text), c.shown);
  }
}

// The persistent report and the symbol list's load line, with names from a
// list whose own file name and lines hold control characters: nothing raw
// reaches standard error or the log.
TEST_F(CrashReport, SymbolsFromAHostileListReachNeitherTerminalNorLogRaw) {
  const std::string dir = statefx::scratch_dir("CrashHostileSymbols");
  // The file name itself holds control characters because the load line prints the path.
  const std::string path = dir + "/" + kHostileText + ".csv";
  std::ofstream(path) << "address,name\n000300,spin" << kHostileText << "\n";
  testing::internal::CaptureStderr();
  EXPECT_EQ(crash_report_load_symbols(path.c_str()), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[crash_report] loaded 1 symbols from " + dir + "/" + kHostileShown + ".csv\n");
  g_cpu.A[7] = 0xFF8000;
  // $302 lies 2 above the symbol at $300, so the walk must print the escaped name followed by +2.
  put_long(0x8000, 0x00000302);
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  // Reports are appended, so a log from an earlier run would otherwise be read as part of this
  // one.
  std::remove("last_error.log");
  testing::internal::CaptureStderr();
  crash_report_dump_persistent("watchdog", 0x000302, 0, 9);
  const std::string err = testing::internal::GetCapturedStderr();
  std::ifstream f("last_error.log");
  const std::string log((std::istreambuf_iterator<char>(f)), {});
  std::remove("last_error.log");
  ASSERT_EQ(chdir(old), 0);
  const std::string named = "    [SP+$000] $000302 spin" + kHostileShown + "+2\n";
  EXPECT_NE(err.find(named), std::string::npos) << err;
  EXPECT_NE(log.find(named), std::string::npos) << log;
  EXPECT_EQ(first_raw_control(err), std::string::npos) << raw_control_context(err);
  EXPECT_EQ(first_raw_control(log), std::string::npos) << raw_control_context(log);
}

TEST_F(CrashReport, PersistentReportsAppendInOrder) {
  const std::string dir = statefx::scratch_dir("CrashPersistent");
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  std::remove("last_error.log");
  testing::internal::CaptureStderr();
  crash_report_dump_persistent("first failure", 0x123456, 0, 7);
  crash_report_dump_persistent("second failure", 0x654321, 1, 8);
  const std::string err = testing::internal::GetCapturedStderr();
  std::ifstream f("last_error.log");
  const std::string log((std::istreambuf_iterator<char>(f)), {});
  ASSERT_EQ(chdir(old), 0);
  // Standard error carries the bare reports, while the log puts a header before each. report() can
  // rebuild the same text here because registers and RAM have not changed since the dumps.
  EXPECT_EQ(err, report("first failure", 0x123456, 0, 7) + report("second failure", 0x654321, 1, 8));
  const size_t h1 = log.find("\n\n========== crash @ ");
  const size_t r1 = log.find("reason: first failure");
  const size_t h2 = log.find("\n\n========== crash @ ", h1 + 1);
  const size_t r2 = log.find("reason: second failure");
  ASSERT_NE(h1, std::string::npos);
  ASSERT_NE(h2, std::string::npos);
  EXPECT_LT(h1, r1);
  EXPECT_LT(r1, h2);
  EXPECT_LT(h2, r2);
  EXPECT_EQ(log.find("\n\n========== crash @ ", h2 + 1), std::string::npos);
  // h1 + 2 is past the header's two leading newlines, so the next newline ends the header line.
  // What follows must equal the report byte for byte.
  EXPECT_EQ(log.substr(log.find('\n', h1 + 2) + 1, report("first failure", 0x123456, 0, 7).size()),
            report("first failure", 0x123456, 0, 7));
}

// "last_error.log" that is a FIFO (with or without a reader), a folder or a
// link (to a file elsewhere) is left alone: the report goes to standard error
// only, nothing waits, and a link's target keeps its bytes. The alarm ends the
// test program if the report ever blocks.
TEST_F(CrashReport, ACrashLogThatIsNoRegularFileIsLeftAloneWithoutWaiting) {
  const std::string dir = statefx::scratch_dir("CrashLogNotAFile");
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  struct Case {
    const char* what;
    bool fifo;
    bool reader;
    bool link;
  } cases[] = {
      {"a FIFO nobody reads", true, false, false},
      {"a FIFO with a reader", true, true, false},
      {"a folder", false, false, false},
      {"a link to a file elsewhere", false, false, true},
  };
  const std::string target = dir + "/victim.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears whatever entry the previous case left. Removing a link does not touch its target, and
    // failures are ignored because there may be nothing to remove.
    std::remove("last_error.log");
    rmdir("last_error.log");
    if (c.fifo) {
      ASSERT_EQ(mkfifo("last_error.log", 0644), 0);
    } else if (c.link) {
      FILE* f = std::fopen(target.c_str(), "w");
      ASSERT_NE(f, nullptr);
      std::fputs("keep me\n", f);
      std::fclose(f);
      ASSERT_EQ(symlink(target.c_str(), "last_error.log"), 0);
    } else {
      ASSERT_EQ(mkdir("last_error.log", 0755), 0);
    }
    // O_NONBLOCK lets the read end open at once; a plain open would wait for a writer.
    const int reader = c.reader ? open("last_error.log", O_RDONLY | O_NONBLOCK) : -1;
    if (c.reader) {
      ASSERT_GE(reader, 0);
    }
    testing::internal::CaptureStderr();
    alarm(10);
    crash_report_dump_persistent("no log file", 0x123456, 0, 3);
    // Cancels the alarm so that it cannot end a later test.
    alarm(0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), report("no log file", 0x123456, 0, 3));
    if (reader >= 0) {
      char byte;
      // Without blocking, read gives 0 when no writer has the FIFO open and -1 when one does but
      // sent nothing. A result of 1 would mean that report bytes arrived.
      EXPECT_LE(read(reader, &byte, 1), 0) << "nothing was written into the FIFO";
      close(reader);
    }
    struct stat st;
    // lstat looks at the entry itself; stat would follow the link and hide whether it had been
    // replaced.
    ASSERT_EQ(lstat("last_error.log", &st), 0);
    EXPECT_EQ(S_ISFIFO(st.st_mode), c.fifo);
    EXPECT_EQ(S_ISLNK(st.st_mode), c.link);
    if (c.link) {
      FILE* f = std::fopen(target.c_str(), "r");
      ASSERT_NE(f, nullptr);
      char text[64] = {};
      // The text is 8 bytes long and up to 63 are read, so appended output would raise the count
      // as surely as truncation would lower it.
      EXPECT_EQ(std::fread(text, 1, sizeof text - 1, f), 8u);
      std::fclose(f);
      EXPECT_STREQ(text, "keep me\n") << "the link's target was written";
    }
  }
  std::remove("last_error.log");
  rmdir("last_error.log");
  ASSERT_EQ(chdir(old), 0);
}

// Expects the notice in place of a trace, so it holds only for builds that leave the chip trace
// out.
TEST(ChipTrace, SaysTheTraceIsNotBuiltIn) {
  testing::internal::CaptureStderr();
  chip_trace_dump();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[CHIP] trace not compiled in (build with GEN_DEV_TRACE=ON)\n");
}

}  // namespace
